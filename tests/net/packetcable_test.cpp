// Two processes over the pty cable, on real time: this test on one end and
// velmora-packetpeer on the other, each with a packet connection on its
// serial port. The cable drops and corrupts bytes at a seeded rate; the
// reliable type still delivers everything in order, the unreliable type
// delivers a part of it, intact; an owner close reaches the peer and a cut
// cable shuts both ends down.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "cmn/memory.h"
#include "cmn/waits.h"
#include "net/farpeer.h"
#include "net/ipxdev.h"
#include "net/packet.h"
#include "plat/ptycable.h"
#include "serialwire.h"
#include "win/threads.h"
#include "win/timer.h"

namespace {

using Clock = std::chrono::steady_clock;

// The far peer, with its end of the cable as COM1.
FarPeer cablepeer(const char *path, const std::string &type, uint32_t count, int32_t timeout,
                  const char *device = "wire") {
    return FarPeer("velmora-packetpeer", {type, std::to_string(count), std::to_string(timeout), device},
                   {{"VELMORA_COM1", path}});
}

CableTally Tally;
std::atomic<int32_t> ClosedCalls{0};

int32_t receive(NetConnection *, const void *data, uint32_t length) {
    Tally.take(data, length);
    return 1;
}
void closed(NetConnection *, NetConnection *) { ClosedCalls.fetch_add(1); }

struct PacketCable : testing::Test {
    PlatPtyCable *cable = nullptr;
    NetConnection c;
    void SetUp() override {
        if (!memisinitialised())
            initdefaultmem();
        initthreads();
        Tally = CableTally();
        Tally.side = 1;
        ClosedCalls.store(0);
        memset(&c, 0, sizeof c);
        CONN_devicearea<SerialWireArea>(&c)->port = 0;
        c.receive = receive;
        c.closed = closed;
    }
    void TearDown() override {
        CONN_restore();
        stoptimer();
        if (cable)
            plat_ptycableclose(cable);
        packetlayer_timeout.store(PACKET_DEFAULTTIMEOUT);
    }
    void opencable(uint32_t drop, uint32_t corrupt) {
        PlatPtyCableFaults faults = {};
        faults.seed = 17;
        faults.drop = drop;
        faults.corrupt = corrupt;
        cable = plat_ptycableopen(&faults);
        ASSERT_NE(cable, nullptr);
        setenv("VELMORA_COM1", plat_ptycablepath(cable, 0), 1);
        inittimer(100);
    }
    // Sends count messages, waiting for room, until done and the peer's
    // count has arrived (or seconds have passed).
    void exchange(uint32_t count, uint32_t expect, double seconds) {
        uint32_t sent = 0;
        auto start = Clock::now();
        while (std::chrono::duration<double>(Clock::now() - start).count() < seconds && c.inactivity != 0) {
            // The unreliable type takes a send even when it has to drop
            // it: it goes only while the device has room.
            while (sent < count && (c.type == &PacketReliableType || CONN_ready(&c) == 1)) {
                std::string m = cablemessage(0, sent);
                if (!CONN_send(&c, m.data(), uint32_t(m.size())))
                    break;
                ++sent;
            }
            bool acknowledged = true;
            if (c.type == &PacketReliableType)
                acknowledged = qlength(&static_cast<PacketRecord *>(c.state)->sentq) == 0;
            if (sent == count && Tally.next >= expect && acknowledged)
                break;
            waitticks(1);
        }
        EXPECT_EQ(sent, count);
    }
};

TEST_F(PacketCable, ReliableCarriesEverythingOverAFaultyCable) {
    opencable(6, 6);
    FarPeer peer = cablepeer(plat_ptycablepath(cable, 1), "reliable", 2000, 400);
    ASSERT_EQ(CONN_open(&c, &PacketReliableType, &serialwire::Device, 128, 7), 1);
    EXPECT_EQ(peer.line(), "open 1");
    exchange(2000, 2000, 100);
    EXPECT_EQ(Tally.received, 2000u);
    EXPECT_EQ(Tally.bad, 0u);
    ASSERT_EQ(CONN_close(&c), 1);
    // The close frame, not the peer's time-out of 400 ticks, ended it.
    std::string report = peer.line();
    EXPECT_EQ(report.rfind("closed 1 sent 2000 received 2000 bad 0 quiet ", 0), 0u) << report;
    EXPECT_LT(atoi(report.substr(report.rfind(' ') + 1).c_str()), 300) << report;
    EXPECT_EQ(peer.end(10), 0);
    EXPECT_EQ(ClosedCalls.load(), 0);
}

TEST_F(PacketCable, UnreliableDeliversAnIntactPart) {
    opencable(6, 6);
    Tally.gaps = true;
    FarPeer peer = cablepeer(plat_ptycablepath(cable, 1), "unreliable", 2000, 400);
    ASSERT_EQ(CONN_open(&c, &PacketUnreliableType, &serialwire::Device, 128, 0), 1);
    EXPECT_EQ(peer.line(), "open 1");
    exchange(2000, 0, 60);
    waitticks(200);   // the peer's last ones
    // The type reads once a tick, so a receiver falls behind a sender that
    // fills the line and its serial ring overflows: a part arrives.
    EXPECT_LE(Tally.received, 2000u);
    EXPECT_GT(Tally.received, 200u);
    EXPECT_EQ(Tally.bad, 0u);
    ASSERT_EQ(CONN_close(&c), 1);
    std::string report = peer.line();
    unsigned closed = 0, sent = 0, received = 0, bad = 0;
    ASSERT_EQ(sscanf(report.c_str(), "closed %u sent %u received %u bad %u", &closed, &sent, &received, &bad), 4)
        << report;
    EXPECT_EQ(closed, 1u);
    EXPECT_LE(received, 2000u);
    EXPECT_GT(received, 200u);
    EXPECT_EQ(bad, 0u);
    EXPECT_EQ(peer.end(10), 0);
}

// Both ends on the game's own serial device: each open first runs the
// modem check on its line, finds no modem on a plain cable (about 3.5 s),
// and the link then carries everything as the bare wire does.
TEST_F(PacketCable, ReliableOverTheSerialDevice) {
    opencable(6, 6);
    FarPeer peer = cablepeer(plat_ptycablepath(cable, 1), "reliable", 2000, 400, "serial");
    SerialArea *line = CONN_devicearea<SerialArea>(&c);
    line->port = 0, line->speed = 13, line->data = 3;
    auto start = Clock::now();
    ASSERT_EQ(serialopenconnection(&c, 128, 7), 1);
    EXPECT_GT(std::chrono::duration<double>(Clock::now() - start).count(), 3.3);
    EXPECT_EQ(c.type, ConnPacketReliable);
    EXPECT_EQ(peer.line(), "open 1");
    exchange(2000, 2000, 100);
    EXPECT_EQ(Tally.received, 2000u);
    EXPECT_EQ(Tally.bad, 0u);
    ASSERT_EQ(CONN_close(&c), 1);
    std::string report = peer.line();
    EXPECT_EQ(report.rfind("closed 1 sent 2000 received 2000 bad 0 quiet ", 0), 0u) << report;
    EXPECT_EQ(peer.end(10), 0);
    EXPECT_EQ(ClosedCalls.load(), 0);
}

// A cut cable: each end's poll or its time-out shuts it down.
TEST_F(PacketCable, ACutCableShutsBothEndsDown) {
    for (const char *type : {"reliable", "unreliable"}) {
        SCOPED_TRACE(type);
        bool reliable = type[0] == 'r';
        packetlayer_timeout.store(100);
        opencable(0, 0);
        FarPeer peer = cablepeer(plat_ptycablepath(cable, 1), type, 20, 100);
        ASSERT_EQ(CONN_open(&c, reliable ? &PacketReliableType : &PacketUnreliableType, &serialwire::Device, 128,
                            reliable ? 7 : 0),
                  1);
        EXPECT_EQ(peer.line(), "open 1");
        exchange(20, 20, 30);
        plat_ptycablecut(cable);
        auto start = Clock::now();
        while (ClosedCalls.load() == 0 && std::chrono::duration<double>(Clock::now() - start).count() < 10)
            waitticks(1);
        EXPECT_EQ(ClosedCalls.load(), 1);
        EXPECT_EQ(c.inactivity, 0);
        std::string report = peer.line();
        unsigned closedflag = 0, sent = 0, received = 0, bad = 0;
        ASSERT_EQ(sscanf(report.c_str(), "closed %u sent %u received %u bad %u", &closedflag, &sent, &received, &bad),
                  4)
            << report;
        EXPECT_EQ(closedflag, 1u);
        EXPECT_EQ(sent, 20u);
        EXPECT_EQ(bad, 0u);
        EXPECT_EQ(Tally.bad, 0u);
        if (reliable) {
            EXPECT_EQ(received, 20u);
            EXPECT_EQ(Tally.received, 20u);
        } else {
            EXPECT_LE(received, 20u);
            EXPECT_LE(Tally.received, 20u);
        }
        EXPECT_EQ(peer.end(10), 0);
        EXPECT_EQ(CONN_close(&c), 1);
        stoptimer();
        plat_ptycableclose(cable);
        cable = nullptr;
        memset(&c, 0, sizeof c);
        CONN_devicearea<SerialWireArea>(&c)->port = 0;
        c.receive = receive;
        c.closed = closed;
        Tally = CableTally();
        Tally.side = 1;
        Tally.gaps = true;   // the unreliable type's turn
        ClosedCalls.store(0);
    }
}

}  // namespace
