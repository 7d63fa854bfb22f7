// The unreliable packet connection on the lossy test wire, in step mode:
// damaged and over-long frames stepped over, the close frame, a full
// device, keep-alives, and both ends opening for real.
#include <gtest/gtest.h>

#include "net/packetpeers.h"
#include "support/catcher.h"

namespace {

using Unreliable = PacketTest;

// Appends the parts in order, so one write to the wire can hold damage and good frames together.
Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// What reaches the receiver after some bytes of damage: a frame starting
// 2 bytes in is found, since a bad frame is stepped over 2 bytes at a time
// and an over-long length byte is skipped without waiting for its bytes.
TEST_F(Unreliable, DamageIsSteppedOverTwoBytesAtATime) {
    // In the "length FE" row the good frame's own first byte is read as a length of 254. The
    // search has to go on from that byte, or "abc" would be lost. In "length 251", 0xFB is one
    // above the largest payload of 250.
    struct Row {
        const char *name;
        Bytes bytes;
        std::vector<std::string> delivered;
    } rows[] = {
        {"wrong CRC", joined({{0xFE, 0x03}, unreliableframe("abc")}), {"abc"}},
        {"length 251", joined({{0xFE, 0xFB}, unreliableframe("abc")}), {"abc"}},
        {"length FE", joined({{0xFE}, unreliableframe("abc")}), {"abc"}},
        {"leading junk", joined({{0x00, 0x12, 0x34}, unreliableframe("x"), {0x55}, unreliableframe("yz")}), {"x", "yz"}},
        {"damaged payload", [] {
             Bytes f = unreliableframe("abc");
             // The payload begins at index 4, after the start byte, the length and two check
             // bytes, so this flips a bit of 'b' and the check fails.
             f[5] ^= 1;
             return joined({f, unreliableframe("ok")});
         }(), {"ok"}},
        {"close with a wrong CRC", joined({{0xFE, 0xFF, 0x31, 0x45}, unreliableframe("on")}), {"on"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        LossyWire &w = makewire();
        a = Peer();
        ASSERT_EQ(openheard(a, w, 0, &PacketUnreliableType, 250, 0), 1);
        inject(w, 0, row.bytes);
        stepticks(2);
        EXPECT_EQ(a.got, row.delivered);
        // Damage costs only the bad frame; the connection itself must stay open.
        EXPECT_NE(a.c.inactivity, 0);
        CONN_close(&a.c);
        peerlist().clear();
    }
}

TEST_F(Unreliable, DatagramsCountOnlyTheirFirstFrame) {
    LossyWire &w = makewire(true);
    ASSERT_EQ(openheard(a, w, 0, &PacketUnreliableType, 128, 0), 1);
    // On the stream wire above, "x" and "yz" in one write both arrive. Here what follows the first
    // frame of a datagram is dropped, and the next datagram starts afresh.
    inject(w, 0, joined({unreliableframe("one"), unreliableframe("two")}));
    inject(w, 0, unreliableframe("three"));
    stepticks(3);
    EXPECT_EQ(a.got, (std::vector<std::string>{"one", "three"}));
}

TEST_F(Unreliable, PeerCloseShutsDownOnce) {
    for (bool datagram : {false, true}) {
        SCOPED_TRACE(datagram ? "datagram" : "stream");
        LossyWire &w = makewire(datagram);
        a = Peer();
        ASSERT_EQ(openheard(a, w, 0, &PacketUnreliableType, 128, 0), 1);
        // These four bytes are the close frame, with 0xFF in the place of the length. It is sent
        // twice to check that the second one does not run the closed callback again.
        inject(w, 0, {0xFE, 0xFF, 0x31, 0x44});
        inject(w, 0, {0xFE, 0xFF, 0x31, 0x44});
        stepticks(3);
        EXPECT_EQ(a.closedcalls, 1);
        EXPECT_EQ(w.closes[0], 1);
        EXPECT_EQ(CONN_shutdowncount(), 1u);
        // The peer has closed already, so the owner's close must not write a close frame of its
        // own; the number of writes has to stay the same.
        size_t writes = w.writes[0].size();
        EXPECT_EQ(CONN_close(&a.c), 1);
        EXPECT_EQ(w.writes[0].size(), writes);
        peerlist().clear();
    }
}

// A full device drops the frame and still takes the send; with nothing
// sent, a keep-alive goes every ACK delay + 1 ticks.
TEST_F(Unreliable, FullDeviceAndKeepAlives) {
    LossyWire &w = makewire();
    ASSERT_EQ(openheard(a, w, 0, &PacketUnreliableType, 128, 0), 1);
    ASSERT_EQ(CONN_send(&a.c, "abc", 3), 1);
    // The layout on the wire is 0xFE, the payload length, two check bytes and the payload, so
    // three bytes of data take seven.
    EXPECT_EQ(w.lastwrite(0), Bytes({0xFE, 0x03, 0x2E, 0x79, 0x61, 0x62, 0x63}));
    // Room for three bytes is less than the seven this frame needs. The send below still returns
    // 1, but the number of writes stays at 1. A limit of -1 lifts the restriction.
    w.spacelimit[0] = 3;
    EXPECT_EQ(CONN_ready(&a.c), 0);
    EXPECT_EQ(CONN_send(&a.c, "abc", 3), 1);
    EXPECT_EQ(w.writes[0].size(), 1u);
    w.spacelimit[0] = -1;
    EXPECT_EQ(CONN_ready(&a.c), 1);
    std::vector<uint32_t> at;
    uint32_t start = TimerTicks.load();
    // Steps one tick at a time and notes when something is written. The frames must be empty ones,
    // with length 0, and come at ticks 3, 6, 9 and 12, which fits a delay of 2 plus 1.
    for (int t = 0; t < 12; ++t) {
        size_t before = w.writes[0].size();
        stepticks(1);
        if (w.writes[0].size() > before) {
            EXPECT_EQ(w.lastwrite(0), Bytes({0xFE, 0x00, 0x01, 0x74}));
            at.push_back(TimerTicks.load() - start);
        }
    }
    EXPECT_EQ(at, (std::vector<uint32_t>{3, 6, 9, 12}));
}

TEST_F(Unreliable, OwnerCloseReachesThePeerAndSilenceShutsDown) {
    for (bool datagram : {false, true}) {
        SCOPED_TRACE(datagram ? "datagram" : "stream");
        LossyWire &w = makewire(datagram);
        a = Peer();
        b = Peer();
        auto [ra, rb] = openboth(a, b, w, &PacketUnreliableType, 128, 0);
        ASSERT_EQ(ra, 1);
        ASSERT_EQ(rb, 1);
        ASSERT_EQ(CONN_send(&a.c, "hi", 2), 1);
        stepticks(1);
        EXPECT_EQ(b.got, std::vector<std::string>{"hi"});
        uint32_t start = TimerTicks.load();
        ASSERT_EQ(CONN_close(&a.c), 1);
        // The owner's close does not return at once: three ticks pass inside it, and the last
        // thing it writes is the close frame.
        EXPECT_EQ(TimerTicks.load() - start, 3u);
        EXPECT_EQ(w.lastwrite(0), Bytes({0xFE, 0xFF, 0x31, 0x44}));
        stepticks(1);
        EXPECT_EQ(b.closedcalls, 1);
        CONN_close(&b.c);
        peerlist().clear();
    }
    // With the limit at 8 ticks, seven silent ones leave the connection open. The eighth shuts it
    // down and runs both the timeout and the closed callback.
    packetlayer_timeout.store(8);
    LossyWire &w = makewire();
    a = Peer();
    ASSERT_EQ(openheard(a, w, 0, &PacketUnreliableType, 128, 0), 1);
    stepticks(7);
    EXPECT_EQ(a.closedcalls, 0);
    stepticks(1);
    EXPECT_EQ(a.closedcalls, 1);
    EXPECT_EQ(a.timeoutcalls, 1);
}

TEST_F(Unreliable, OpenMisuse) {
    // Keeps the text of a fatal error for the checks below, so the test goes on after each misuse.
    FatalCatcher fatal;
    LossyWire &w = makewire();
    // A copy, so the limits set here do not touch the wire's own device. A frame of 132 less its
    // four bytes of overhead leaves 128, so a packet size of 129 is one too many.
    PacketDevice limited = *w.device();
    limited.maxframe = 132;
    limited.minpayload = 100;
    // Without a connection the call opens nothing and returns the memory it needs. The record's
    // size is rounded up to a multiple of 8 first, so 100 would count as 104.
    EXPECT_EQ(unreliable_openconnection(nullptr, w.device(), 128, 0), int32_t(((sizeof(UnrelyRecord) + 7) & ~size_t(7)) + 508));
    EXPECT_EQ(unreliable_openconnection(nullptr, &limited, 129, 0), 0);
    EXPECT_EQ(fatal.last(), "openpacketconnection - PACKETSIZE IS GREATER THAN TRANSPORT LAYER`S MAXIMUM\n");
    EXPECT_EQ(unreliable_openconnection(nullptr, w.device(), 251, 0), 0);
    EXPECT_EQ(fatal.last(), "openpacketconnaction - MAXIMUM SUPPORTED PACKET SIZE IS 250.\n");
    ASSERT_EQ(openheard(a, w, 0, &PacketUnreliableType, 20, 0), 1);
    EXPECT_EQ(static_cast<UnrelyRecord *>(a.c.state)->maxpayload, 20);
    Bytes large(21, 'x');
    // The limit is the 20 given at the open and not the general 250, so 21 bytes are refused.
    EXPECT_EQ(CONN_send(&a.c, large.data(), 21), 0);
    EXPECT_EQ(fatal.last(), "sendpacket - TOO MUCH DATA TO FIT INTO ONE PACKET.\n");
    // The connection is still open, so a second open has to fail and leave it as it is; the close
    // below still needs it.
    EXPECT_EQ(CONN_open(&a.c, &PacketUnreliableType, w.device(), 20, 0), 0);
    EXPECT_EQ(fatal.last(), "openpacketconnection - CALLED WITH AN ACTIVE PKTCONN.\n");
    CONN_close(&a.c);
    Peer c;
    peerattach(c, w, 0);
    // Gives up at the first question, so the open fails without a peer. It must then leave no
    // state behind, and the closed callback must be the peer's own.
    c.c.waitabort = [](NetConnection *) -> int32_t { return 1; };
    EXPECT_EQ(CONN_open(&c.c, &PacketUnreliableType, &limited, 20, 0), 0);
    EXPECT_EQ(c.c.state, nullptr);
    EXPECT_EQ(c.c.closed, &peerclosed);
}

}  // namespace
