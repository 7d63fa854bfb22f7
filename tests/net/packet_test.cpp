// The reliable packet connection on the lossy test wire, in step mode: its
// frames byte for byte, the window, NAKs and resends, acknowledgements,
// refusals, closes, keep-alives, time-outs and misuse.
#include <gtest/gtest.h>

#include "cmn/crc.h"
#include "cmn/systask.h"
#include "net/packetpeers.h"
#include "support/catcher.h"

namespace {

using Reliable = PacketTest;

Bytes hex(std::initializer_list<int> values) {
    Bytes b;
    for (int v : values)
        b.push_back(uint8_t(v));
    return b;
}

// Data frames (length byte above 0) that side wrote, in order.
std::vector<Bytes> dataframes(LossyWire &wire, int32_t side) {
    std::vector<Bytes> frames;
    for (const Bytes &w : wire.writes[side])
        if (w.size() > size_t(PACKET_HEADER) && w[1] > 0)
            frames.push_back(w);
    return frames;
}

size_t countwrites(LossyWire &wire, int32_t side, uint8_t code) {
    size_t n = 0;
    for (const Bytes &w : wire.writes[side])
        if (w.size() == size_t(PACKET_HEADER) && w[2] == code)
            ++n;
    return n;
}

TEST(PacketFrames, BuildersGiveTheGoldenBytes) {
    struct Row {
        const char *name;
        Bytes built, expected;
    } rows[] = {
        {"keep-alive ack 0", reliableframe(PACKET_KEEPALIVE, 0), hex({0xFE, 0x00, 0xFB, 0x00, 0xE4, 0xD7})},
        {"close ack 0", reliableframe(PACKET_CLOSE, 0), hex({0xFE, 0x00, 0xFF, 0x00, 0xD4, 0xD6})},
        {"NAK 2 ack 0", reliableframe(2, 0), hex({0xFE, 0x00, 0x02, 0x00, 0x78, 0xE7})},
        {"abc seq 1", reliableframe(1, 0, "abc"), hex({0xFE, 0x03, 0x01, 0x00, 0xB5, 0xD9, 0x61, 0x62, 0x63})},
        {"abc unsequenced ack 7F", reliableframe(PACKET_UNSEQUENCED, 0x7F, "abc"),
         hex({0xFE, 0x03, 0xFC, 0x7F, 0xB5, 0xFE, 0x61, 0x62, 0x63})},
        {"unreliable keep-alive", unreliablecontrol(0), hex({0xFE, 0x00, 0x01, 0x74})},
        {"unreliable close", unreliablecontrol(UNRELY_CLOSE), hex({0xFE, 0xFF, 0x31, 0x44})},
        {"unreliable abc", unreliableframe("abc"), hex({0xFE, 0x03, 0x2E, 0x79, 0x61, 0x62, 0x63})},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(row.built, row.expected) << row.name;
        int32_t header = row.name[0] == 'u' ? UNRELY_HEADER : PACKET_HEADER;
        EXPECT_EQ(packetcrcvalid(row.expected.data(), header, int32_t(row.expected.size())), 1) << row.name;
        Bytes damaged = row.expected;
        damaged.back() ^= 0x10;
        EXPECT_EQ(packetcrcvalid(damaged.data(), header, int32_t(damaged.size())), 0) << row.name;
    }
    EXPECT_EQ(crcblock("123456789", 9), 0x28C4);
}

// The connection's own frames: the first data frame, the keep-alive that
// follows when nothing else goes out, and the owner's close frame.
TEST_F(Reliable, WritesTheGoldenFramesInBothModes) {
    for (bool datagram : {false, true}) {
        SCOPED_TRACE(datagram ? "datagram" : "stream");
        LossyWire &w = makewire(datagram);
        a = Peer();
        ASSERT_EQ(openheard(a, w, 0, &PacketReliableType, 128, 7), 1);
        EXPECT_TRUE(w.writes[0].empty());
        ASSERT_EQ(CONN_send(&a.c, "abc", 3), 1);
        EXPECT_EQ(w.lastwrite(0), hex({0xFE, 0x03, 0x01, 0x00, 0xB5, 0xD9, 0x61, 0x62, 0x63}));
        uint32_t sent = TimerTicks.load();
        stepticks(3);
        ASSERT_EQ(w.writes[0].size(), 2u);
        EXPECT_EQ(w.lastwrite(0), hex({0xFE, 0x00, 0xFB, 0x00, 0xE4, 0xD7}));
        EXPECT_EQ(TimerTicks.load() - sent, 3u);   // ACK delay 2 + 1
        EXPECT_EQ(CONN_close(&a.c), 1);
        EXPECT_EQ(w.lastwrite(0), hex({0xFE, 0x00, 0xFF, 0x00, 0xD4, 0xD6}));
        EXPECT_EQ(w.closes[0], 1);
        peerlist().clear();
    }
}

// The window parameter gives 2^(n-1) - 1 send buffers: that many sends
// are taken before any acknowledgement, then none until one frees a buffer.
TEST_F(Reliable, WindowLimitsUnacknowledgedSends) {
    struct Row {
        uint32_t n;
        int32_t accepted;
    } rows[] = {{7, 63}, {5, 15}, {2, 1}};
    for (bool datagram : {false, true}) {
        for (const Row &row : rows) {
            SCOPED_TRACE(testing::Message() << (datagram ? "datagram" : "stream") << " window " << row.n);
            LossyWire &w = makewire(datagram);
            w.capacity = 1 << 20;
            a = Peer();
            ASSERT_EQ(openheard(a, w, 0, &PacketReliableType, 16, row.n), 1);
            int32_t accepted = 0;
            while (accepted < 200 && CONN_send(&a.c, "x", 1))
                ++accepted;
            EXPECT_EQ(accepted, row.accepted);
            EXPECT_EQ(CONN_ready(&a.c), 0);
            inject(w, 0, reliableframe(PACKET_KEEPALIVE, 1));   // frame 1 arrived
            stepticks(1);
            EXPECT_EQ(CONN_send(&a.c, "y", 1), 1);
            EXPECT_EQ(CONN_send(&a.c, "z", 1), 0);
            EXPECT_EQ(reliable(a)->nextsend, uint32_t(row.accepted + 2));
            CONN_close(&a.c);
            peerlist().clear();
        }
    }
}

// A damaged frame is stepped over 3 bytes at a time: a frame that starts
// inside those 3 bytes is not seen, one after them is; either way the
// receiver asks again for the lowest frame it awaits.
TEST_F(Reliable, WrongCrcSkipsThreeBytesAndNaks) {
    LossyWire &w = makewire();
    ASSERT_EQ(openheard(a, w, 0, &PacketReliableType, 128, 7), 1);
    uint32_t good = reliable(a)->goodframes.load();
    Bytes inside = hex({0xFE, 0x00});   // FE 00 FE 00 FB 00: its CRC is wrong; a frame starts at byte 2
    Bytes keep = reliableframe(PACKET_KEEPALIVE, 0);
    inside.insert(inside.end(), keep.begin(), keep.end());
    inject(w, 0, inside);
    stepticks(1);
    EXPECT_EQ(reliable(a)->goodframes.load(), good);
    EXPECT_EQ(w.lastwrite(0), reliableframe(1, 0));   // NAK of 1

    Bytes after = reliableframe(1, 0, "abc");
    after[7] ^= 0xFF;   // a payload byte: the CRC fails, the frame after it is found
    Bytes next = reliableframe(1, 0, "abc");
    after.insert(after.end(), next.begin(), next.end());
    inject(w, 0, after);
    stepticks(1);
    EXPECT_EQ(a.got, std::vector<std::string>{"abc"});
}

// Frame 2 lost: 3 waits, a NAK asks for 2, and 2 then 3 arrive in order;
// a duplicate of a delivered frame is not delivered again.
TEST_F(Reliable, HoldsFramesAfterAGapAndDeliversInOrder) {
    for (bool datagram : {false, true}) {
        SCOPED_TRACE(datagram ? "datagram" : "stream");
        LossyWire &w = makewire(datagram);
        a = Peer();
        ASSERT_EQ(openheard(a, w, 0, &PacketReliableType, 128, 7), 1);
        inject(w, 0, reliableframe(1, 0, "one"));
        stepticks(1);
        inject(w, 0, reliableframe(3, 0, "three"));
        stepticks(1);
        EXPECT_EQ(a.got, std::vector<std::string>{"one"});
        EXPECT_EQ(w.lastwrite(0), reliableframe(2, 1));   // NAK 2, acknowledging 1
        inject(w, 0, reliableframe(2, 0, "two"));
        stepticks(1);
        inject(w, 0, reliableframe(1, 0, "one"));
        inject(w, 0, reliableframe(3, 0, "three"));
        stepticks(3);
        EXPECT_EQ(a.got, (std::vector<std::string>{"one", "two", "three"}));
        EXPECT_EQ(reliable(a)->nextreceive, 4u);
        CONN_close(&a.c);
        peerlist().clear();
    }
}

// A NAK brings the frame's resend forward only once its countdown is below
// ceil(resend / 2); otherwise it goes again when the countdown runs out.
TEST_F(Reliable, NakResendsOnlyAFrameSentLongEnoughAgo) {
    struct Row {
        uint32_t wait;      // ticks between the send and the NAK
        uint32_t resent;    // ticks after the NAK when frame 2 goes again
    } rows[] = {{1, 5}, {3, 3}, {4, 1}, {5, 1}};   // resend 6: countdown 5, 3, 2, 1 at the NAK
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "wait " << row.wait);
        LossyWire &w = makewire();
        a = Peer();
        ASSERT_EQ(openheard(a, w, 0, &PacketReliableType, 128, 7), 1);
        for (const char *m : {"1", "2", "3"})
            ASSERT_EQ(CONN_send(&a.c, m, 1), 1);
        stepticks(row.wait);
        inject(w, 0, reliableframe(2, 1));   // NAK 2, frame 1 acknowledged
        uint32_t at = TimerTicks.load();
        size_t before = dataframes(w, 0).size();
        uint32_t resent = 0;
        for (uint32_t t = 1; t <= 8 && !resent; ++t) {
            stepticks(1);
            std::vector<Bytes> frames = dataframes(w, 0);
            if (frames.size() > before && frames[before][2] == 2)
                resent = TimerTicks.load() - at;
        }
        EXPECT_EQ(resent, row.resent);
        CONN_close(&a.c);
        peerlist().clear();
    }
}

// Only an acknowledgement strictly between last ack and next send moves
// last ack; the frames up to it leave the sent queue.
TEST_F(Reliable, AcknowledgementsOutsideTheOpenRangeChangeNothing) {
    struct Row {
        uint8_t ack;
        uint32_t lastack, sent;
    } rows[] = {{0, 0, 3}, {4, 0, 3}, {0x7F, 0, 3}, {0x90, 0, 3}, {2, 2, 1}, {3, 3, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "ack " << int(row.ack));
        LossyWire &w = makewire();
        a = Peer();
        ASSERT_EQ(openheard(a, w, 0, &PacketReliableType, 128, 7), 1);
        for (const char *m : {"1", "2", "3"})
            ASSERT_EQ(CONN_send(&a.c, m, 1), 1);
        inject(w, 0, reliableframe(PACKET_KEEPALIVE, row.ack));
        stepticks(1);
        EXPECT_EQ(reliable(a)->lastack, row.lastack);
        EXPECT_EQ(qlength(&reliable(a)->sentq), row.sent);
        EXPECT_EQ(qlength(&reliable(a)->freeq), 63 - row.sent);
        CONN_close(&a.c);
        peerlist().clear();
    }
}

// A refused frame stays for the next notification and keeps its buffer, so
// the receive window is one shorter meanwhile; a frame beyond it is dropped.
TEST_F(Reliable, RefusedFrameIsOfferedAgainAndNarrowsTheWindow) {
    LossyWire &w = makewire();
    ASSERT_EQ(openheard(a, w, 0, &PacketReliableType, 128, 2), 1);   // one buffer each way
    a.refuse = 1;
    inject(w, 0, reliableframe(1, 0, "one"));
    stepticks(1);
    EXPECT_TRUE(a.got.empty());
    EXPECT_EQ(qlength(&reliable(a)->waitingq), 0u);
    inject(w, 0, reliableframe(2, 0, "two"));   // beyond the window: dropped
    stepticks(1);
    EXPECT_EQ(a.got, std::vector<std::string>{"one"});
    EXPECT_EQ(a.offers, 2);
    inject(w, 0, reliableframe(2, 0, "two"));   // its resend
    stepticks(1);
    EXPECT_EQ(a.got, (std::vector<std::string>{"one", "two"}));
}

// The peer's close frame shuts the connection down once; the owner's close
// then frees it without a close frame of its own.
TEST_F(Reliable, PeerCloseShutsDownOnce) {
    LossyWire &w = makewire();
    ASSERT_EQ(openheard(a, w, 0, &PacketReliableType, 128, 7), 1);
    inject(w, 0, reliableframe(PACKET_CLOSE, 0));
    inject(w, 0, reliableframe(PACKET_CLOSE, 0));
    stepticks(3);
    EXPECT_EQ(a.closedcalls, 1);
    EXPECT_EQ(a.c.inactivity, 0);
    EXPECT_EQ(CONN_shutdowncount(), 1u);
    EXPECT_EQ(w.closes[0], 1);
    EXPECT_EQ(CONN_send(&a.c, "x", 1), 0);
    size_t writes = w.writes[0].size();
    EXPECT_EQ(CONN_close(&a.c), 1);
    EXPECT_EQ(w.writes[0].size(), writes);
    EXPECT_EQ(a.c.state, nullptr);
    EXPECT_EQ(CONN_shutdowncount(), 0u);
    EXPECT_EQ(CONN_close(&a.c), 0);
}

// The owner's close: the close frame (up to four attempts a tick apart
// while the device is full), three ticks, the device closed; the far end
// hears it and shuts down.
TEST_F(Reliable, OwnerCloseSendsTheCloseFrameAndThePeerShutsDown) {
    LossyWire &w = makewire();
    auto [ra, rb] = openboth(a, b, w, &PacketReliableType, 128, 7);
    ASSERT_EQ(ra, 1);
    ASSERT_EQ(rb, 1);
    uint32_t start = TimerTicks.load();
    ASSERT_EQ(CONN_close(&a.c), 1);
    EXPECT_EQ(TimerTicks.load() - start, 3u);
    EXPECT_EQ(w.lastwrite(0), reliableframe(PACKET_CLOSE, 0));
    stepticks(2);
    EXPECT_EQ(b.closedcalls, 1);
    EXPECT_EQ(a.closedcalls, 0);
    EXPECT_EQ(CONN_shutdowncount(), 1u);

    LossyWire &full = makewire();
    Peer c;
    ASSERT_EQ(openheard(c, full, 0, &PacketReliableType, 128, 7), 1);
    full.spacelimit[0] = 0;
    start = TimerTicks.load();
    ASSERT_EQ(CONN_close(&c.c), 1);
    EXPECT_EQ(TimerTicks.load() - start, 4u + 3u);
    EXPECT_EQ(full.writes[0].size(), 0u);
    EXPECT_EQ(full.closes[0], 1);
}

// With nothing to send a keep-alive goes every ACK delay + 1 ticks, and
// every tick while the device has no room for it.
TEST_F(Reliable, KeepAliveTiming) {
    LossyWire &w = makewire();
    ASSERT_EQ(openheard(a, w, 0, &PacketReliableType, 128, 7), 1);
    stepticks(30);
    EXPECT_EQ(countwrites(w, 0, PACKET_KEEPALIVE), 10u);
    w.spacelimit[0] = 0;
    stepticks(10);
    w.spacelimit[0] = -1;
    size_t before = w.writes[0].size();
    stepticks(1);
    EXPECT_EQ(w.writes[0].size(), before + 1);
    stepticks(3);
    EXPECT_EQ(w.writes[0].size(), before + 2);
}

// The resend budget: on the tick of a new acknowledgement one due frame
// goes, then two on the next tick without one, then three.
TEST_F(Reliable, ResendBudgetGrowsTickByTick) {
    LossyWire &w = makewire();
    ASSERT_EQ(openheard(a, w, 0, &PacketReliableType, 16, 7), 1);
    a.c.ackdelay = 50;
    w.spacelimit[0] = 0;
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(CONN_send(&a.c, "m", 1), 1);
    EXPECT_TRUE(dataframes(w, 0).empty());
    inject(w, 0, reliableframe(PACKET_KEEPALIVE, 1));
    w.spacelimit[0] = -1;
    std::vector<size_t> pertick;
    for (int t = 0; t < 4; ++t) {
        size_t before = dataframes(w, 0).size();
        stepticks(1);
        pertick.push_back(dataframes(w, 0).size() - before);
    }
    EXPECT_EQ(reliable(a)->lastack, 1u);
    EXPECT_EQ(pertick, (std::vector<size_t>{1, 2, 3, 1}));
    std::vector<Bytes> frames = dataframes(w, 0);
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i][2], uint8_t(i + 2));
}

// Silence: the time-out callback's answer reloads the count, 0 shuts the
// connection down; a poll of 0 shuts it down at the next tick.
TEST_F(Reliable, SilenceAndACutLineShutDown) {
    packetlayer_timeout.store(10);
    LossyWire &w = makewire();
    a.timeouts = {5, 0};
    ASSERT_EQ(openheard(a, w, 0, &PacketReliableType, 128, 7), 1);
    w.spacelimit[0] = 0;   // nothing of ours matters here
    uint32_t start = TimerTicks.load();
    for (int i = 0; i < 40 && a.closedcalls == 0; ++i)
        stepticks(1);
    EXPECT_EQ(TimerTicks.load() - start, 15u);
    EXPECT_EQ(a.timeoutcalls, 2);
    EXPECT_EQ(a.closedcalls, 1);
    CONN_close(&a.c);

    LossyWire &cut = makewire();
    Peer c;
    ASSERT_EQ(openheard(c, cut, 0, &PacketReliableType, 128, 7), 1);
    cut.cut = true;
    stepticks(1);
    EXPECT_EQ(c.closedcalls, 1);
    EXPECT_EQ(c.c.inactivity, 0);
    EXPECT_EQ(CONN_close(&c.c), 1);
}

// 200 frames through a clean wire: the 200th carries 72 on the wire while
// the counters go on past 128.
TEST_F(Reliable, SequenceWrapsOnTheWireOnly) {
    LossyWire &w = makewire();
    auto [ra, rb] = openboth(a, b, w, &PacketReliableType, 32, 7);
    ASSERT_EQ(ra + rb, 2);
    int32_t sent = 0;
    for (int t = 0; t < 400 && sent < 200; ++t) {
        while (sent < 200 && CONN_send(&a.c, std::to_string(sent).c_str(), uint32_t(std::to_string(sent).size())))
            ++sent;
        stepticks(1);
    }
    stepticks(10);
    ASSERT_EQ(b.got.size(), 200u);
    EXPECT_EQ(b.got[199], "199");
    bool found = false;
    for (const Bytes &f : dataframes(w, 0))
        if (std::string(f.begin() + PACKET_HEADER, f.end()) == "199")
        {
            found = true;
            EXPECT_EQ(f[2], 72);
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(reliable(b)->nextreceive, 201u);
    EXPECT_EQ(reliable(a)->nextsend, 201u);
}

// Unsequenced frames: written at once or dropped, never queued; taken into
// the buffer only by a connection opened to accept them.
TEST_F(Reliable, UnsequencedFrames) {
    LossyWire &w = makewire();
    ASSERT_EQ(openheard(a, w, 0, &PacketReliableType, 128, 7 | PACKET_ACCEPTUNSEQUENCED), 1);
    inject(w, 0, reliableframe(PACKET_UNSEQUENCED, 0x7F, "abc"));
    stepticks(1);
    EXPECT_EQ(a.got, std::vector<std::string>{"abc"});
    EXPECT_EQ(reliable(a)->lastack, 0u);
    ASSERT_EQ(CONN_send(&a.c, "xyz", 3 | CONN_UNSEQUENCED), 1);
    EXPECT_EQ(w.lastwrite(0), reliableframe(PACKET_UNSEQUENCED, 0, "xyz"));
    w.spacelimit[0] = 0;
    EXPECT_EQ(CONN_send(&a.c, "xyz", 3 | CONN_UNSEQUENCED), 0);
    EXPECT_EQ(qlength(&reliable(a)->sentq), 0u);
    EXPECT_EQ(reliable(a)->nextsend, 1u);
    CONN_close(&a.c);

    LossyWire &plain = makewire(true);
    Peer c;
    ASSERT_EQ(openheard(c, plain, 0, &PacketReliableType, 128, 7), 1);
    inject(plain, 0, reliableframe(PACKET_UNSEQUENCED, 0, "abc"));
    stepticks(1);
    EXPECT_TRUE(c.got.empty());
    CONN_close(&c.c);
}

TEST_F(Reliable, BothEndsOpenOnTwoThreads) {
    for (bool datagram : {false, true}) {
        LossyWire &w = makewire(datagram);
        a = Peer();
        b = Peer();
        auto [ra, rb] = openboth(a, b, w, &PacketReliableType, 128, 5);
        EXPECT_EQ(ra, 1);
        EXPECT_EQ(rb, 1);
        EXPECT_GT(a.c.inactivity, PACKET_DEFAULTTIMEOUT - 10);   // counting down since its open
        EXPECT_LE(b.c.inactivity, PACKET_DEFAULTTIMEOUT);
        ASSERT_EQ(CONN_send(&b.c, "hello", 5), 1);
        stepticks(2);
        EXPECT_EQ(a.got, std::vector<std::string>{"hello"});
        CONN_close(&a.c);
        CONN_close(&b.c);
        peerlist().clear();
    }
}

uint32_t abandoningtask(uint32_t, uint32_t) { return 0x80000000u; }
int32_t abortnow(NetConnection *) { return 1; }

// A failed open restores the closed callback, frees only a block it made
// itself and leaves the record closed.
TEST_F(Reliable, AbandonedOpens) {
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        LossyWire &w = makewire();
        a = Peer();
        peerattach(a, w, 0);
        void *own = nullptr;
        if (way == 0)
            a.c.waitabort = abortnow;
        if (way == 1)
            addsystemtask(abandoningtask, 0, 0);
        if (way == 2) {
            a.c.waitabort = abortnow;
            own = reservememadr("mine", packet_openconnection(nullptr, w.device(), 128, 7), DefaultMemType);
            a.c.state = own;
        }
        EXPECT_EQ(CONN_open(&a.c, &PacketReliableType, w.device(), 128, 7), 0);
        removesystemtask(abandoningtask);
        EXPECT_EQ(a.c.state, nullptr);
        EXPECT_EQ(a.c.inactivity, 0);
        EXPECT_EQ(a.c.closed, &peerclosed);
        EXPECT_EQ(w.closes[0], 1);
        EXPECT_EQ(CONN_activecount(), 0u);
        if (own) {
            EXPECT_GT(memblocksize(own), 0);
            purgememadr(own);
        }
        peerlist().clear();
    }
}

// Sizes are adjusted or refused at open; misuse is reported with the
// connection's own texts and opens or sends nothing.
TEST_F(Reliable, SizesAndMisuse) {
    FatalCatcher fatal;
    LossyWire &w = makewire();
    PacketDevice limited = *w.device();
    limited.maxframe = 258;
    limited.minpayload = 173;
    struct Row {
        int32_t size;
        const PacketDevice *device;
        uint32_t options;
        int32_t payload;      // 0: refused
        const char *message;
    } rows[] = {
        {5, w.device(), 7, 6, nullptr},
        {251, w.device(), 7, 0, "openpacketconnaction - MAXIMUM SUPPORTED PACKET SIZE IS 250.\n"},
        {253, &limited, 7, 0, "openpacketconnaction - MAXIMUM SUPPORTED PACKET SIZE IS 250.\n"},
        {128, &limited, 7, 173, nullptr},
        {128, w.device(), 1, 0, "openpacketconnection - INVALID wndsize (1).\n"},
        {128, w.device(), 8, 0, "openpacketconnection - INVALID wndsize (8).\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.size);
        fatal.messages.clear();
        a = Peer();
        peerattach(a, w, 0);
        inject(w, 0, reliableframe(PACKET_KEEPALIVE, 0));
        int32_t opened = CONN_open(&a.c, &PacketReliableType, row.device, row.size, row.options);
        EXPECT_EQ(opened, row.payload ? 1 : 0);
        if (row.payload) {
            EXPECT_EQ(reliable(a)->maxpayload, row.payload);
        }
        if (row.message) {
            EXPECT_EQ(fatal.messages, std::vector<std::string>{row.message});
        } else {
            EXPECT_TRUE(fatal.messages.empty());
        }
        CONN_close(&a.c);
        peerlist().clear();
    }
    LossyWire &big = makewire();
    PacketDevice small = *big.device();
    small.maxframe = 100;
    fatal.messages.clear();
    EXPECT_EQ(packet_openconnection(nullptr, &small, 95, 7), 0);
    EXPECT_EQ(fatal.last(), "openpacketconnection - PACKETSIZE IS GREATER THAN TRANSPORT LAYER`S MAXIMUM\n");

    packetlayer_timeout.store(0);
    a = Peer();
    peerattach(a, big, 0);
    EXPECT_EQ(CONN_open(&a.c, &PacketReliableType, big.device(), 128, 7), 0);
    EXPECT_EQ(fatal.last(), "packetlayer_timeout - MUST BE NONZERO\n");
    EXPECT_EQ(big.opened[0], 0);
    packetlayer_timeout.store(PACKET_DEFAULTTIMEOUT);

    ASSERT_EQ(openheard(a, big, 0, &PacketReliableType, 128, 7), 1);
    EXPECT_EQ(CONN_open(&a.c, &PacketReliableType, big.device(), 128, 7), 0);
    EXPECT_EQ(fatal.last(), "openpacketconnection - CALLED WITH AN ACTIVE PKTCONN.\n");
    EXPECT_NE(a.c.state, nullptr);   // the open connection is untouched
    EXPECT_EQ(CONN_activecount(), 1u);
    size_t writes = big.writes[0].size();
    Bytes large(251, 'x');
    EXPECT_EQ(packet_sendconnection(&a.c, large.data(), 251), 0);
    EXPECT_EQ(fatal.last(), "sendpacket - TOO MUCH DATA TO FIT INTO ONE PACKET.\n");
    reliable(a)->nextsend = 0xFFFFFFFFu;
    EXPECT_EQ(CONN_send(&a.c, "x", 1), 0);
    EXPECT_EQ(fatal.last(),
              "sendpacket - SORRY, TOO MANY PACKETS HAVE BEEN SENT DURING THIS CONNECTION. (WOW!)\n");
    EXPECT_EQ(big.writes[0].size(), writes);
    EXPECT_EQ(qlength(&reliable(a)->freeq), 63u);
}

TEST_F(Reliable, StatusTextAndSequenceListings) {
    LossyWire &w = makewire();
    ASSERT_EQ(openheard(a, w, 0, &PacketReliableType, 128, 2), 1);
    CONN_send(&a.c, "x", 1);
    char text[400] = {};
    EXPECT_GT(packetstatustext(&a.c, text, sizeof text), 0);
    EXPECT_STREQ(text, "nextsend 00000002\nlastack  00000000\nnumfree  00000000\nnumsent  00000001\n"
                       "nextrecv 00000001\nnextwait 00000002\nnumwait  00000001\nnumokay  00000000\n");
    char list[40] = {};
    packetsequencelist(&a.c, 0, list, sizeof list);
    EXPECT_STREQ(list, "00000001\n");
    char tiny[12] = {};
    packetstatustext(&a.c, tiny, sizeof tiny);
    EXPECT_EQ(strlen(tiny), sizeof tiny - 1);
}

}  // namespace
