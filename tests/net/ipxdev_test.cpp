/*
 * Exercises the IPX packet device on a fake in-memory transport, then on the real one between two
 * services, and last the opening of a serial connection. In the first group a write ends up in Out
 * and a read draws from Inbox, so a test queues packets, calls the device and looks at both. These
 * vectors and the Idle flag are globals, which the fixture resets before each test. The
 * two-station test sends numbered messages both ways, and its receive callbacks check their order
 * through atomics.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "cmn/capture.h"
#include "ipxsupport.h"
#include "net/ipxdev.h"
#include "net/packet.h"
#include "support/wait.h"
#include "win/timer.h"

namespace {

// A transport that records what goes out and hands in what a test queued.
struct Sent {
    uint8_t type;
    std::string data;
};
std::vector<Sent> Out;
struct In {
    NetAddress from;
    uint8_t type;
    std::string data;
};
std::vector<In> Inbox;
int32_t Idle = 1;

// An empty packet still reports 1, so a result of 0 can't come from this transport. Null data is
// swapped for an empty literal, which gives the string a valid pointer to start from.
int32_t fsend(void *, const NetAddress *, uint8_t type, const void *data, int32_t length) {
    Out.push_back({type, std::string(static_cast<const char *>(data ? data : ""), size_t(length))});
    return length ? length : 1;
}
int32_t fsame(void *, const NetAddress *a, const NetAddress *b) { return ipx_sameaddress(nullptr, a, b); }
// On entry from and type act as a filter, on return they describe what was delivered. A packet of
// the asked type is passed over when another station sent it, while a packet of a different type
// is handed in whoever sent it. The oldest match goes first.
int32_t freceive(void *, NetAddress *from, uint8_t *type, void *buffer, int32_t length) {
    for (size_t i = 0; i < Inbox.size(); ++i) {
        if (Inbox[i].type == *type && !fsame(nullptr, &Inbox[i].from, from))
            continue;
        *from = Inbox[i].from;
        *type = Inbox[i].type;
        // A packet longer than the buffer is cut, and its tail is gone because the whole entry is
        // erased.
        int32_t n = std::min(length, int32_t(Inbox[i].data.size()));
        memcpy(buffer, Inbox[i].data.data(), size_t(n));
        Inbox.erase(Inbox.begin() + long(i));
        return n;
    }
    *type = 0;
    // Type 0 tells an empty inbox from an empty packet, which returns 0 as well but leaves its own
    // type set.
    return 0;
}
int32_t fflush(void *, const NetAddress *, uint8_t) { return 1; }
int32_t fidle(void *) { return Idle; }
int32_t fcount(void *) { return int32_t(Inbox.size()); }

NetTransport Fake = [] {
    NetTransport t{};
    t.name = "fake";
    t.sameaddress = fsame;
    t.send = fsend;
    t.receive = freceive;
    t.flush = fflush;
    t.sendidle = fidle;
    t.receivedcount = fcount;
    return t;
}();

// Stations differ in the first argument only: station(3) is 0x7F000003, which is 127.0.0.3.
NetAddress station(int n) {
    NetAddress a;
    ipx_makeaddress(0x7F000000u + uint32_t(n), 0x4000, &a);
    return a;
}

struct Device : testing::Test {
    NetService s{};
    int instance = 0;
    void SetUp() override {
        if (!memisinitialised())
            initdefaultmem();
        initthreads();
        s.serviceclass = &GatheringClass;
        s.transport = &Fake;
        s.instance = &instance;
        s.open = 1;
        Out.clear();
        Inbox.clear();
        Idle = 1;
    }
    // Wipes the whole record, so anything else a test sets in it, such as inactivity or waitabort,
    // has to come after this call.
    void attach(NetConnection &c, int peer) {
        memset(&c, 0, sizeof c);
        IpxArea *a = CONN_devicearea<IpxArea>(&c);
        a->peer = station(peer);
        a->service = &s;
    }
};

void notify(NetConnection *) {}

TEST_F(Device, ConnectionRequestOnEveryFifthWriteUntilThePeerIsHeard) {
    NetConnection c;
    attach(c, 3);
    ASSERT_EQ(IpxDevice.open(&c, notify), -1);
    std::string types;
    for (int i = 1; i <= 15; ++i) {
        Out.clear();
        ASSERT_EQ(IpxDevice.write(&c, "d", 1), 1);
        // A write that is due a request sends two packets, 'q' ahead of the data; the others send
        // the data alone and count as '.'.
        types += Out.size() == 2 && Out[0].type == 'q' ? 'q' : '.';
        EXPECT_EQ(Out.back().type, '=');
    }
    EXPECT_EQ(types, "....q....q....q");
    // Station 4's packet is queued first, so the read has to step over it to reach the 4 bytes
    // from station 3.
    Inbox.push_back({station(4), '=', "not ours"});
    Inbox.push_back({station(3), '=', "data"});
    char buffer[64];
    EXPECT_EQ(IpxDevice.read(&c, buffer, sizeof buffer), 4);
    EXPECT_EQ(CONN_devicearea<IpxArea>(&c)->state, 1);
    EXPECT_EQ(Inbox.size(), 1u);   // the other station's data waits for its own connection
    Out.clear();
    for (int i = 0; i < 10; ++i)
        IpxDevice.write(&c, "d", 1);
    // At one request in five, ten writes would have made twelve packets; exactly ten shows the
    // requests have stopped.
    EXPECT_EQ(Out.size(), 10u);
    IpxDevice.close(&c);
}

TEST_F(Device, ARefusalShutsTheConnectionThroughItsKeepFlag) {
    NetConnection c;
    attach(c, 3);
    IpxDevice.open(&c, notify);
    // The refusal carries no data, so read returns 0 just as on a quiet line. Only the fall of
    // inactivity from 50 to 0 shows it.
    c.inactivity = 50;
    Inbox.push_back({station(3), '!', ""});
    char buffer[8];
    EXPECT_EQ(IpxDevice.read(&c, buffer, sizeof buffer), 0);
    EXPECT_EQ(c.inactivity, 0);
    IpxDevice.close(&c);
}

TEST_F(Device, RouteTableCloseMovesLaterEntriesUpAndFillsAt128) {
    // The route table keeps pointers to these records, so they must stay in place while open.
    static NetConnection c[IPX_ROUTES + 1];
    int32_t before = ipxroutecount();
    ASSERT_EQ(before, 0);
    for (int i = 0; i < 3; ++i) {
        attach(c[i], 10 + i);
        ASSERT_NE(IpxDevice.open(&c[i], notify), 0);
    }
    EXPECT_EQ(s.connections.load(), 3u);
    NetConnection stranger;
    attach(stranger, 99);
    // Closing a connection that was never opened returns 1 and must leave both the table and the
    // service's count alone.
    EXPECT_EQ(IpxDevice.close(&stranger), 1);
    EXPECT_EQ(ipxroutecount(), 3);
    EXPECT_EQ(s.connections.load(), 3u);
    IpxDevice.close(&c[0]);
    ASSERT_EQ(ipxroutecount(), 2);
    EXPECT_EQ(ipxroute(0)->connection, &c[1]);
    EXPECT_EQ(ipxroute(1)->connection, &c[2]);
    EXPECT_EQ(CONN_devicearea<IpxArea>(&c[0])->state, 0);
    // Two entries are held, and i from 3 to 128 adds 126 more, which fills the 128.
    for (int i = 3; i <= IPX_ROUTES; ++i) {
        attach(c[i], 10 + i);
        EXPECT_EQ(IpxDevice.open(&c[i], notify) != 0, i < IPX_ROUTES + 1) << i;
    }
    EXPECT_EQ(ipxroutecount(), IPX_ROUTES);
    attach(c[0], 5);
    EXPECT_EQ(IpxDevice.open(&c[0], notify), 0);   // the 129th
    // c[0] is left out because its open was refused. The service's count reaching 0 shows that the
    // refused open left nothing counted.
    for (int i = 1; i <= IPX_ROUTES; ++i)
        IpxDevice.close(&c[i]);
    EXPECT_EQ(ipxroutecount(), 0);
    EXPECT_EQ(s.connections.load(), 0u);
}

TEST_F(Device, WriteSpaceAndPoll) {
    NetConnection c;
    attach(c, 3);
    EXPECT_EQ(IpxDevice.poll(&c), 0);   // closed
    IpxDevice.open(&c, notify);
    EXPECT_EQ(IpxDevice.writespace(&c), 258);
    Idle = 0;
    // A busy transport leaves no write space, yet poll still answers 1; poll drops to 0 once the
    // service is no longer open.
    EXPECT_EQ(IpxDevice.writespace(&c), 0);
    EXPECT_EQ(IpxDevice.poll(&c), 1);
    s.open = 0;
    EXPECT_EQ(IpxDevice.poll(&c), 0);
    s.open = 1;
    IpxDevice.close(&c);
    NetService none{};
    attach(c, 3);
    CONN_devicearea<IpxArea>(&c)->service = &none;
    EXPECT_EQ(IpxDevice.open(&c, notify), 0);
}

TEST_F(Device, OpenConnectionRaisesThePacketSizeAndSetsTheTiming) {
    // A null connection only asks for the size, so 128 raised to the minimum must give the same
    // answer as the minimum itself.
    EXPECT_EQ(NET_openconnection(nullptr, 128, 5, &s), NET_openconnection(nullptr, IPX_MINPAYLOAD, 5, &s));
    NetConnection c;
    attach(c, 3);
    settimersteps(1);
    c.waitabort = [](NetConnection *) { return 1; };   // no peer: give the open up at once
    NET_openconnection(&c, 128, 5, &s);
    EXPECT_EQ(c.ackdelay, 3);
    EXPECT_EQ(c.nakrepeat, 6);
    EXPECT_EQ(c.resend, 6);
    EXPECT_EQ(c.retries, 0);
    EXPECT_EQ(CONN_devicearea<IpxArea>(&c)->service, &s);
    CONN_close(&c);
    settimersteps(0);
    EXPECT_EQ(ipxroutecount(), 0);
}

// Two stations in one process, each with its own IPX service, a reliable
// connection each way over UDP loopback on the real timer.
struct Stations : IpxTest {
    NetService a{}, b{};
    void SetUp() override {
        IpxTest::SetUp();
        NET_resetregistry();
        ipx_forgetregistration();
        ASSERT_NE(IPX_RegisterDriver(nullptr), nullptr);
        inittimer(100);
    }
    // The services go while the timer still runs, and the base class comes last so that its guard
    // check covers the closing traffic too.
    void TearDown() override {
        NET_killservice(&a);
        NET_killservice(&b);
        stoptimer();
        NET_resetregistry();
        ipx_forgetregistration();
        IpxTest::TearDown();
    }
};

std::atomic<uint32_t> NextA{0}, NextB{0}, Disorder{0};
// Resumes from the number that arrived, so a gap counts once: with 5 expected and 7 received,
// Disorder grows by one and 8 is next.
int32_t receiveinorder(NetConnection *c, const void *data, uint32_t length, std::atomic<uint32_t> &next) {
    (void)c;
    uint32_t n = 0;
    if (length != 4) {
        Disorder.fetch_add(1);
        return 1;
    }
    memcpy(&n, data, 4);
    if (n != next.load())
        Disorder.fetch_add(1);
    next.store(n + 1);
    return 1;
}

TEST_F(Stations, TwoThousandReliableMessagesEachWay) {
    const NetGameId game = {7, 7, 7, {7}};
    ipxstation(2);
    ASSERT_EQ(NET_initservice(&a, nullptr, &game, &IpxTransport.id, 0, "a", "VLMRPC"), 8192);
    ipxstation(3);
    ASSERT_EQ(NET_initservice(&b, nullptr, &game, &IpxTransport.id, 0, "b", "VLMRPC"), 8192);
    static NetConnection ca, cb;
    memset(&ca, 0, sizeof ca);
    memset(&cb, 0, sizeof cb);
    CONN_devicearea<IpxArea>(&ca)->peer = b.own.address;
    CONN_devicearea<IpxArea>(&cb)->peer = a.own.address;
    ca.receive = [](NetConnection *c, const void *d, uint32_t l) { return receiveinorder(c, d, l, NextA); };
    cb.receive = [](NetConnection *c, const void *d, uint32_t l) { return receiveinorder(c, d, l, NextB); };
    NextA = NextB = Disorder = 0;
    std::atomic<int32_t> rb{0};
    // Each open waits for its peer, so the two have to run at the same time.
    std::thread far([&] { rb = NET_openconnection(&cb, 128, 5, &b); });
    int32_t ra = NET_openconnection(&ca, 128, 5, &a);
    far.join();
    ASSERT_NE(ra, 0);
    ASSERT_NE(rb.load(), 0);
    constexpr uint32_t Count = 2000;
    uint32_t sa = 0, sb = 0;
    auto start = std::chrono::steady_clock::now();
    // The time limit turns a lost message into failed counts below instead of an endless loop.
    while ((NextA.load() < Count || NextB.load() < Count) &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        // A refused send leaves sa as it was, so the same number is tried again after the sleep.
        while (sa < Count && CONN_send(&ca, &sa, 4))
            ++sa;
        while (sb < Count && CONN_send(&cb, &sb, 4))
            ++sb;
        threadsleep(1);
    }
    EXPECT_EQ(sa, Count);
    EXPECT_EQ(sb, Count);
    EXPECT_EQ(NextA.load(), Count);
    EXPECT_EQ(NextB.load(), Count);
    // The counts alone would also reach 2000 if only number 1999 arrived; no disorder means that
    // none was missed or repeated.
    EXPECT_EQ(Disorder.load(), 0u);
    EXPECT_EQ(CONN_devicearea<IpxArea>(&ca)->state, 1);
    CONN_close(&ca);
    CONN_close(&cb);
    EXPECT_EQ(a.connections.load() + b.connections.load(), 0u);
}

}  // namespace

namespace {

TEST(SerialDeviceOpen, TimingSizeAndAMissingPort) {
    if (!memisinitialised())
        initdefaultmem();
    EXPECT_EQ(serialopenconnection(nullptr, 128, 7), CONN_open(nullptr, ConnPacketReliable, &SerialDevice, 128, 7));
    EXPECT_GT(serialopenconnection(nullptr, 128, 7), 0);
    ASSERT_EQ(initcapture(64, 0), 1);
    PacketCaptureLevel.store(1);
    static NetConnection c;
    memset(&c, 0, sizeof c);
    CONN_devicearea<SerialArea>(&c)->port = 40;   // no such port
    EXPECT_EQ(serialopenconnection(&c, 128, 7), 0);
    PacketCaptureLevel.store(0);
    // The timing is filled in even though the open failed.
    EXPECT_EQ(c.ackdelay, 6);
    EXPECT_EQ(c.nakrepeat, 10);
    EXPECT_EQ(c.resend, 10);
    EXPECT_EQ(c.retries, 3);
    bool found = false;
    for (uint32_t i = 0; i < capturecount(); ++i) {
        CaptureEntry e;
        captureentry(i, &e);
        // The message text sits behind datalength bytes of data in the same buffer.
        found |= std::string(e.text + e.datalength) == "InvalidSerialPort";
    }
    EXPECT_TRUE(found);
}

}  // namespace
