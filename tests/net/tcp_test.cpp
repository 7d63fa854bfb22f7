// Stream connections on loopback, in real time: framing and the receive
// chain's say over when a message leaves the socket, the receive limit,
// callers nobody claims, sends still going out, connecting before the
// listener exists, drops and their closed lists, the start counter, and a
// long two-way run with a chain that refuses at random.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <string>
#include <thread>
#include <vector>

#include "cmn/memory.h"
#include "cmn/ticks.h"
#include "net/localaddr.h"
#include "net/tcp.h"
#include "support/testpaths.h"
#include "support/wait.h"
#include "win/threads.h"
#include "win/timer.h"

// POSIX leaves it to the program to declare this. The echo test copies it to build the environment
// of the process it starts.
extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
double secondssince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A connection and what its callbacks saw. The connection comes first, so a
// callback finds its end from the record it is given.
struct End {
    NetConnection conn{};
    std::atomic<int32_t> closedcount{0};
    // CONN_open asks for this through endabort while it waits. Setting it to 1 from any thread
    // makes the open give up and return 0.
    std::atomic<int32_t> abort{0};
    std::atomic<int32_t> refusals{0};     // the chain refuses this many offers more
    std::atomic<int32_t> offers{0};
    std::atomic<uint32_t> refuseodds{0};  // out of 256, at random
    // The seed is fixed, so the sequence of random draws is the same in each run.
    std::mt19937 random{7};
    bool replytohello = false;
    // Guards got, which the receive callback fills while the test thread reads it.
    std::mutex m;
    std::vector<std::string> got;
};
// endof casts the connection's address straight to End, which is right only while conn sits at
// offset 0. Putting a member before it stops the build here.
static_assert(offsetof(End, conn) == 0);

End *endof(NetConnection *c) { return reinterpret_cast<End *>(c); }

// Returning 0 leaves the message with the connection, to be offered again later, and returning 1
// takes it. Every call counts as an offer, but only a taken message reaches got, so offers minus
// messages gives the number of refusals.
int32_t endreceive(NetConnection *c, const void *data, uint32_t length) {
    End *e = endof(c);
    e->offers.fetch_add(1);
    if (e->refusals.load() > 0) {
        e->refusals.fetch_sub(1);
        return 0;
    }
    // The low eight random bits give 0 to 255, so odds of 64 refuse one offer in four on average.
    // With odds of 0 no number is drawn.
    if (e->refuseodds.load() && (e->random() & 255) < e->refuseodds.load())
        return 0;
    std::string text(static_cast<const char *>(data), length);
    if (e->replytohello && text == "hello") {
        // Sent from inside the chain, which holds SurfaceLock already.
        EXPECT_EQ(TCP_Send(c, "welcome", 7), 1);
    }
    std::lock_guard lock(e->m);
    e->got.push_back(std::move(text));
    return 1;
}

void endclosed(NetConnection *c, NetConnection *) { endof(c)->closedcount.fetch_add(1); }
int32_t endabort(NetConnection *c) { return endof(c)->abort.load(); }

// Sets a record up for either role. Without a peer the address stays all zero and CONN_open waits
// for a caller; with one it connects there. The memset has to come before the fields are set, and
// socket is -1 because 0 would be a valid descriptor.
void prepare(End *e, TcpInstance *instance, const TcpAddress *peer) {
    e->conn.receive = endreceive;
    e->conn.closed = endclosed;
    e->conn.waitabort = endabort;
    auto *d = CONN_devicearea<TcpDevice>(&e->conn);
    memset(d, 0, sizeof *d);
    d->socket = -1;
    d->instance = instance;
    if (peer)
        d->peer = *peer;
}

int32_t socketof(End *e) { return CONN_devicearea<TcpDevice>(&e->conn)->socket; }

size_t gotcount(End *e) {
    std::lock_guard lock(e->m);
    return e->got.size();
}

// A plain socket connected to the port, standing for a peer of another make.
int rawconnect(uint32_t port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    // The port needs htons, but NET_LoopbackAddress already returns network byte order and is
    // stored as it is.
    to.sin_addr.s_addr = NET_LoopbackAddress();
    if (connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A frame is a two-byte body length, high byte first, then the body; the length leaves out its own
// two bytes. A length of 1025 goes out as 04 01 followed by 1025 fill bytes.
void rawframe(int fd, uint32_t length, uint8_t fill) {
    std::vector<uint8_t> bytes(length + 2, fill);
    bytes[0] = uint8_t(length >> 8);
    bytes[1] = uint8_t(length);
    ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
}

// Whether the far end closed the raw socket within the time (a reset when
// it left bytes unread).
bool rawsees_close(int fd, double seconds) {
    // Splits the time into whole seconds and microseconds: 2.5 becomes 2 and 500000. When it runs
    // out recv fails with an error other than ECONNRESET, so the answer is false. A time of 0
    // would mean waiting without limit.
    timeval t{int(seconds), int((seconds - int(seconds)) * 1e6)};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    char byte;
    ssize_t n = recv(fd, &byte, 1, 0);
    return n == 0 || (n < 0 && errno == ECONNRESET);
}

// Runs a listening instance and a joining one in the same process, so the global connection counts
// cover both ends.
struct TcpStreams : ::testing::Test {
    TcpInstance *host = nullptr;
    TcpInstance *join = nullptr;
    void SetUp() override {
        if (!memisinitialised())
            initdefaultmem();
        initthreads();
        inittimer(100);
        // The loopback address is set before any instance opens, so the sockets opened below
        // already work with it.
        ASSERT_EQ(NET_SetLoopback("127.0.0.1"), 1);
        ASSERT_EQ(TCP_Start(), TCP_LARGESTBODY);
        host = TCP_OpenSocket(0, nullptr, nullptr, nullptr);
        join = TCP_OpenSocket(0, nullptr, nullptr, nullptr);
        ASSERT_TRUE(host && join);
    }
    // Connections go before the instances they belong to, and the instances before the stop that
    // pairs with SetUp's start. A test may have closed host itself and left it null.
    void TearDown() override {
        CONN_restore();
        TCP_CloseSocket(host);
        TCP_CloseSocket(join);
        TCP_Stop();
        stoptimer();
        NET_SetLoopback(nullptr);
    }
    TcpAddress hostaddress() {
        TcpAddress a{};
        EXPECT_EQ(TCP_AddressFromText(join, "127.0.0.1", TCP_Port(host), &a), 1);
        return a;
    }
    // The host answers on another thread while the joiner connects.
    void connectpair(End *h, End *j, int32_t size = 128) {
        prepare(h, host, nullptr);
        TcpAddress to = hostaddress();
        prepare(j, join, &to);
        std::atomic<int32_t> answered{-1};
        std::thread answer([&] { answered.store(CONN_open(&h->conn, ConnStream, nullptr, size, 0)); });
        ASSERT_EQ(CONN_open(&j->conn, ConnStream, nullptr, size, 0), 1);
        answer.join();
        ASSERT_EQ(answered.load(), 1);
        // inactivity is 1 on an open connection and 0 once it has been dropped; the tests below
        // use it to tell the two apart.
        ASSERT_EQ(h->conn.inactivity, 1);
        // Answering leaves the family at 0, as prepare set it, so the record has not turned into
        // one that connects.
        ASSERT_EQ(CONN_devicearea<TcpDevice>(&h->conn)->peer.family, 0);
    }
};

TEST_F(TcpStreams, AddressesFromAndToText) {
    struct Case {
        const char *text;
        uint32_t port;
        int32_t result;
        const char *dotted;
        uint32_t portout;
    } cases[] = {
        {"", 5000, 0, nullptr, 0},
        {"host.", 5000, 0, nullptr, 0},
        {"127.0.0.", 5000, 0, nullptr, 0},
        {"localhost", 5000, 1, "127.0.0.1", 5000},
        {"127.0.0.1", 0, 1, "127.0.0.1", TCP_Port(host)},
        {"127.0.0.5", 10001, 1, "127.0.0.5", 10001},
    };
    for (const Case &c : cases) {
        TcpAddress a;
        // Filled with junk so that a field the call fails to set cannot pass for a proper zero.
        memset(&a, 0xEE, sizeof a);
        ASSERT_EQ(TCP_AddressFromText(host, c.text, c.port, &a), c.result) << c.text;
        if (!c.result)
            continue;
        EXPECT_EQ(a.family, TCP_CONNECTTO);
        char text[NET_ADDRESSTEXT];
        uint32_t port = 0;
        EXPECT_EQ(TCP_AddressToText(&a, text, &port), 1);
        EXPECT_STREQ(text, c.dotted) << c.text;
        EXPECT_EQ(port, c.portout) << c.text;
        TcpAddress same = a;
        same.tag[0] ^= 1;   // beyond the compared bytes
        EXPECT_EQ(TCP_SameAddress(&a, &same), 1);
        same.port ^= 1;
        EXPECT_EQ(TCP_SameAddress(&a, &same), 0);
    }
}

TEST_F(TcpStreams, PortZeroIsTheSystemsAndTheLocalAddressIsTheBoundOne) {
    // Both instances asked for port 0, so the system picked a free port for each and the two must
    // differ.
    ASSERT_NE(TCP_Port(host), 0u);
    EXPECT_NE(TCP_Port(host), TCP_Port(join));
    TcpAddress local{};
    ASSERT_EQ(TCP_LocalSocketAddress(host, &local), 1);
    // The address holds its port in network byte order, while TCP_Port returns it in host order.
    EXPECT_EQ(ntohs(local.port), TCP_Port(host));
    EXPECT_EQ(local.ip, NET_LoopbackAddress());
    // A second listener on a port in use fails whole.
    EXPECT_EQ(TCP_OpenSocket(TCP_Port(host), nullptr, nullptr, nullptr), nullptr);
    // 70000 does not fit in 16 bits. Cut down it would become 4464, a usable port, so the call has
    // to refuse it and not truncate it.
    EXPECT_EQ(TCP_OpenSocket(70000, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(TcpStreams, StartsAndStopsAreCounted) {
    // The fixture has started the layer already, so the checks compare with this count and not
    // with 0.
    int32_t before = TCP_StartCount();
    EXPECT_EQ(TCP_Start(), TCP_LARGESTBODY);
    EXPECT_EQ(TCP_StartCount(), before + 1);
    EXPECT_EQ(TCP_Stop(), 1);
    EXPECT_EQ(TCP_StartCount(), before);
    // Undoes the starts that remain, so that the next stop finds nothing to undo and must return 0
    // without taking the count below zero.
    while (TCP_StartCount() > 0)
        EXPECT_EQ(TCP_Stop(), 1);
    EXPECT_EQ(TCP_Stop(), 0) << "the last stop has cleaned up";
    EXPECT_EQ(TCP_StartCount(), 0);
    TCP_Start();   // the fixture's own, for its stop
}

TEST_F(TcpStreams, BackToBackMessagesEachTakenOnlyWhenTheChainTakesIt) {
    End h, j;
    connectpair(&h, &j);
    EXPECT_EQ(CONN_activecount(), 2u);
    // The first message is refused three times and taken on the fourth offer. The second waits
    // behind it, so a refusal delays the stream but neither loses nor reorders anything.
    h.refusals.store(3);
    ASSERT_EQ(CONN_send(&j.conn, "first", 5), 1);
    // A send is refused while an earlier message is still going out, so the test waits for ready
    // before it sends the next one.
    ASSERT_TRUE(waitfor([&] { return CONN_ready(&j.conn) == 1; }));
    ASSERT_EQ(CONN_send(&j.conn, "second!", 7), 1);
    ASSERT_TRUE(waitfor([&] { return gotcount(&h) == 2; }));
    EXPECT_EQ(h.offers.load(), 5) << "three refusals of the first, then each once";
    {
        std::lock_guard lock(h.m);
        EXPECT_EQ(h.got, (std::vector<std::string>{"first", "second!"}));
    }
    // The chain's reply goes out under the lock it runs under.
    h.replytohello = true;
    ASSERT_EQ(CONN_send(&j.conn, "hello", 5), 1);
    ASSERT_TRUE(waitfor([&] { return gotcount(&j) == 1; }));
    std::lock_guard lock(j.m);
    EXPECT_EQ(j.got[0], "welcome");
}

TEST_F(TcpStreams, LengthAboveTheLimitDropsTheConnectionOnce) {
    // The limit is the smaller of the size given to CONN_open and 1024: at size 128 a length of
    // 129 drops the connection, and at size 2048 a length of 1025 does.
    struct Case {
        int32_t size;
        uint32_t length;
        bool drops;
    } cases[] = {{128, 128, false}, {128, 129, true}, {2048, 1024, false}, {2048, 1025, true}, {2048, 65535, true}};
    for (const Case &c : cases) {
        End h;
        prepare(&h, host, nullptr);
        std::atomic<int32_t> answered{-1};
        std::thread answer([&] { answered.store(CONN_open(&h.conn, ConnStream, nullptr, c.size, 0)); });
        int fd = rawconnect(TCP_Port(host));
        answer.join();
        ASSERT_EQ(answered.load(), 1);
        rawframe(fd, c.length, 0x5A);
        if (c.drops) {
            ASSERT_TRUE(waitfor([&] { return h.closedcount.load() == 1; })) << c.size << " " << c.length;
            EXPECT_EQ(gotcount(&h), 0u);
            EXPECT_EQ(h.conn.inactivity, 0);
            // A dropped connection stays on the shutdown list until its owner calls CONN_close;
            // the count must be 0 again after that.
            EXPECT_EQ(CONN_shutdowncount(), 1u);
            EXPECT_TRUE(rawsees_close(fd, 2));
        } else {
            ASSERT_TRUE(waitfor([&] { return gotcount(&h) == 1; })) << c.size << " " << c.length;
            EXPECT_EQ(h.got[0].size(), c.length);
        }
        EXPECT_EQ(CONN_close(&h.conn), 1);
        // The owner's own close does not run the closed callback, so the count stays 1 after a
        // drop and 0 without one.
        EXPECT_EQ(h.closedcount.load(), c.drops ? 1 : 0);
        EXPECT_EQ(CONN_shutdowncount(), 0u);
        EXPECT_EQ(CONN_activecount(), 0u);
        close(fd);
    }
}

// Given to TCP_OpenSocket as the say over new callers; 0 turns every caller away.
int32_t refuseall(void *, const TcpAddress *) { return 0; }

TEST_F(TcpStreams, UnclaimedCallerDroppedAfterFourSecondsRefusedOneAtOnce) {
    int fd = rawconnect(TCP_Port(host));
    ASSERT_GE(fd, 0);
    auto start = Clock::now();
    // waiting is 0 or above once the instance holds a caller that no open has claimed.
    ASSERT_TRUE(waitfor([&] { return host->waiting >= 0; }));
    // The two waits bracket the four seconds: nothing within the first 2.5, then the close within
    // 4 more. The 3.5 checked below leaves slack for when the clock was started.
    EXPECT_FALSE(rawsees_close(fd, 2.5)) << "kept while its time runs";
    EXPECT_TRUE(rawsees_close(fd, 4));
    EXPECT_GE(secondssince(start), 3.5);
    close(fd);

    TcpInstance *strict = TCP_OpenSocket(0, nullptr, refuseall, nullptr);
    ASSERT_NE(strict, nullptr);
    fd = rawconnect(TCP_Port(strict));
    EXPECT_TRUE(rawsees_close(fd, 1));
    close(fd);
    TCP_CloseSocket(strict);
}

TEST_F(TcpStreams, SendWhileAMessageGoesOutIsRefusedAndTheThreadFinishesIt) {
    End h, j;
    connectpair(&h, &j, 1024);
    // A small send buffer fills after a few messages, so that one soon goes out only in part.
    int small = 4096;
    setsockopt(socketof(&j), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    h.refusals.store(1 << 30);   // nothing leaves the host's socket for now
    std::vector<uint8_t> message(1024);
    int32_t taken = 0;
    // Sends until a message is stuck halfway, which clears ready. The upper bound ends the loop if
    // that never happens. The first byte carries the low eight bits of the count of messages
    // taken, and the count grows only when a send returns 1.
    for (int i = 0; i < 100000 && CONN_ready(&j.conn) == 1; ++i) {
        message[0] = uint8_t(taken);
        taken += CONN_send(&j.conn, message.data(), uint32_t(message.size()));
    }
    ASSERT_EQ(CONN_ready(&j.conn), 0) << "a message went out in part";
    EXPECT_EQ(TCP_Send(&j.conn, "late", 4), 0);
    EXPECT_EQ(TCP_Send(&j.conn, message.data(), 1025), 0) << "above the limit";
    // Once the host takes messages again its socket drains, and the rest of the stuck message goes
    // out with no further send from here.
    h.refusals.store(0);
    ASSERT_TRUE(waitfor([&] { return CONN_ready(&j.conn) == 1; }));
    ASSERT_TRUE(waitfor([&] { return gotcount(&h) == size_t(taken); }));
    // Gives anything sent by the two refused calls time to arrive, so that the exact count below
    // would show it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::lock_guard lock(h.m);
    ASSERT_EQ(h.got.size(), size_t(taken)) << "the refused sends sent nothing";
    // Both sides are cut to eight bits because the marker wraps: message 256 carries 0 again.
    for (int32_t i = 0; i < taken; ++i)
        ASSERT_EQ(uint8_t(h.got[i][0]), uint8_t(i));
}

TEST_F(TcpStreams, ConnectRetriesARefusalUntilTheListenerAppears) {
    // The port is noted before the host closes, so the joiner can call a port that refuses now and
    // is opened again later.
    uint32_t port = TCP_Port(host);
    TCP_CloseSocket(host);
    host = nullptr;
    End j;
    TcpAddress to{};
    ASSERT_EQ(TCP_AddressFromText(join, "127.0.0.1", port, &to), 1);
    prepare(&j, join, &to);
    End h;
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        host = TCP_OpenSocket(port, nullptr, nullptr, nullptr);
        if (!host)
            return;
        prepare(&h, host, nullptr);
        CONN_open(&h.conn, ConnStream, nullptr, 128, 0);
    });
    auto start = Clock::now();
    EXPECT_EQ(CONN_open(&j.conn, ConnStream, nullptr, 128, 0), 1);
    late.join();
    ASSERT_NE(host, nullptr);
    // The listener comes after 300 ms. The clock starts slightly after that thread does, so the
    // bound is a little lower.
    EXPECT_GE(secondssince(start), 0.25);
    EXPECT_EQ(h.conn.inactivity, 1);

    // With nobody to come, a wait-abort ends it and leaves the record closed.
    End lone;
    // Nothing is expected to listen on port 1, so each attempt is refused until the abort is set
    // after 100 ms.
    ASSERT_EQ(TCP_AddressFromText(join, "127.0.0.1", 1, &to), 1);
    prepare(&lone, join, &to);
    std::thread giveup([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        lone.abort.store(1);
    });
    EXPECT_EQ(CONN_open(&lone.conn, ConnStream, nullptr, 128, 0), 0);
    giveup.join();
    EXPECT_EQ(lone.conn.state, nullptr);
    EXPECT_EQ(socketof(&lone), -1);
    // An answer with no caller gives up the same way.
    End idle;
    prepare(&idle, host, nullptr);
    // Set before the open, so the wait for a caller ends without a second thread.
    idle.abort.store(1);
    EXPECT_EQ(CONN_open(&idle.conn, ConnStream, nullptr, 128, 0), 0);
    EXPECT_EQ(idle.conn.state, nullptr);
}

TEST_F(TcpStreams, ClosingTheInstanceDropsItsConnectionsFirst) {
    End h, j;
    connectpair(&h, &j);
    TCP_CloseSocket(host);
    host = nullptr;
    // Checked without waiting: the host's connection must be dropped by the time TCP_CloseSocket
    // returns. The far end learns of it only through its socket, so that check waits.
    EXPECT_EQ(h.closedcount.load(), 1);
    EXPECT_EQ(h.conn.inactivity, 0);
    EXPECT_TRUE(waitfor([&] { return j.closedcount.load() == 1; })) << "the far end sees the stream go";
    EXPECT_EQ(CONN_close(&h.conn), 1) << "and the close touches no freed instance";
    EXPECT_EQ(CONN_close(&j.conn), 1);
}

TEST_F(TcpStreams, PeerCloseOrResetClosesOnceAndWaitsForTheClose) {
    enum { CLOSE, RESET, PARTFRAME };
    for (int how : {CLOSE, RESET, PARTFRAME}) {
        End h;
        prepare(&h, host, nullptr);
        std::atomic<int32_t> answered{-1};
        std::thread answer([&] { answered.store(CONN_open(&h.conn, ConnStream, nullptr, 128, 0)); });
        int fd = rawconnect(TCP_Port(host));
        answer.join();
        ASSERT_EQ(answered.load(), 1);
        rawframe(fd, 3, 'x');
        ASSERT_TRUE(waitfor([&] { return gotcount(&h) == 1; }));
        if (how == RESET) {
            // Lingering with a time of zero makes close send a reset, where it would otherwise end
            // the stream in order.
            linger hard{1, 0};
            setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        }
        // Announces nine bytes but sends four, so the stream ends in the middle of a frame. That
        // has to count as a close like the others.
        if (how == PARTFRAME)
            ASSERT_EQ(send(fd, "\x00\x09part", 6, MSG_NOSIGNAL), 6);
        close(fd);
        ASSERT_TRUE(waitfor([&] { return h.closedcount.load() == 1; })) << how;
        // Time for a wrong second callback to show up before the count is checked again.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_EQ(h.closedcount.load(), 1);
        EXPECT_EQ(CONN_shutdowncount(), 1u);
        EXPECT_EQ(CONN_activecount(), 0u);
        EXPECT_NE(h.conn.state, nullptr) << "kept until its owner closes it";
        // Once the connection has been dropped, a result of 1 does not mean that anything was
        // sent.
        EXPECT_EQ(TCP_Send(&h.conn, "x", 1), 1) << "found by nobody, refused by nothing";
        EXPECT_EQ(CONN_close(&h.conn), 1);
        EXPECT_EQ(CONN_shutdowncount(), 0u);
        EXPECT_EQ(TCP_Close(&h.conn), 0) << "on neither list";
    }
}

TEST_F(TcpStreams, TenThousandEachWayThroughAChainThatRefusesAtRandom) {
    End h, j;
    connectpair(&h, &j);
    // Odds of 64 in 256 refuse a quarter of the offers, so 10000 messages need about 13300 offers
    // in each direction.
    h.refuseodds.store(64);
    j.refuseodds.store(64);
    constexpr int32_t COUNT = 10000;
    auto sender = [](End *e) {
        for (int32_t i = 0; i < COUNT; ++i) {
            char text[16];
            int n = snprintf(text, sizeof text, "%d", i);
            // A return of 0 means the message was not taken, so the same text is tried again.
            // Moving on would leave a gap in the numbers compared below.
            while (CONN_send(&e->conn, text, uint32_t(n)) == 0)
                std::this_thread::yield();
        }
    };
    // Both directions run at once, so each connection sends and receives at the same time.
    std::thread a(sender, &h), b(sender, &j);
    a.join();
    b.join();
    for (End *e : {&h, &j}) {
        ASSERT_TRUE(waitfor([&] { return gotcount(e) == COUNT; })) << gotcount(e);
        std::lock_guard lock(e->m);
        for (int32_t i = 0; i < COUNT; ++i)
            ASSERT_EQ(e->got[i], std::to_string(i));
    }
    EXPECT_GT(h.offers.load(), COUNT) << "some offers were refused";
}

}  // namespace

namespace {

// Another process on its own loopback address connects to this one's
// listener and sends back what it gets; ended by its id if it outlives the test.
TEST_F(TcpStreams, AnotherProcessConnectsAndEchoes) {
    std::string program = testbuilddir() + "/tests/net/velmora-streampeer";
    constexpr int32_t COUNT = 300;
    std::vector<std::string> args = {program, std::to_string(TCP_Port(host)), std::to_string(COUNT), "20"};
    // posix_spawn wants a null-ended array of pointers. They point into the strings of args, which
    // must not change until the call is done.
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The new value goes in first and an inherited one is left out, so the child sees the name
    // only once. 21 is the length of the name with its equals sign.
    std::vector<std::string> env = {"VELMORA_NET_LOOPBACK=127.0.0.2"};
    for (char **e = environ; *e; ++e)
        if (strncmp(*e, "VELMORA_NET_LOOPBACK=", 21) != 0)
            env.emplace_back(*e);
    // Built only when env is complete, since growing the vector could move the strings these
    // pointers refer to.
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);

    End h;
    prepare(&h, host, nullptr);
    ASSERT_EQ(CONN_open(&h.conn, ConnStream, nullptr, 128, 0), 1);
    char text[NET_ADDRESSTEXT];
    TCP_AddressToText(&CONN_devicearea<TcpDevice>(&h.conn)->peer, text, nullptr);
    EXPECT_STREQ(text, "127.0.0.1") << "the peer connects from any address, bound to none";
    for (int32_t i = 0; i < COUNT; ++i) {
        std::string m = "echo " + std::to_string(i);
        while (!CONN_send(&h.conn, m.data(), uint32_t(m.size())))
            std::this_thread::yield();
    }
    EXPECT_TRUE(waitfor([&] { return gotcount(&h) == COUNT; })) << gotcount(&h);
    int status = 0;
    // Allows about five seconds. waitpid returns 0 while the child runs. Once this loop has
    // collected the child, the call below fails instead of returning 0, so the kill is skipped and
    // status keeps the exit result.
    for (int i = 0; i < 5000 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        // Collects the killed child so that it does not remain as a zombie.
        waitpid(pid, &status, 0);
        FAIL() << "the peer did not finish";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::lock_guard lock(h.m);
    // The check on the count above does not end the test, so the loop is also bounded by what
    // really arrived.
    for (int32_t i = 0; i < COUNT && i < int32_t(h.got.size()); ++i)
        ASSERT_EQ(h.got[size_t(i)], "echo " + std::to_string(i));
}

}  // namespace
