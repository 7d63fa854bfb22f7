// The reliable connection under a bad wire, in step mode: loss,
// duplication, reordering, corrupted bytes and garbage bursts, messages of
// 1..128 random bytes both ways at once. Every message arrives once, in
// order, intact, and a seed repeats its run byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cmn/capture.h"
#include "net/packetpeers.h"
#include "support/catcher.h"

namespace {

// Each end's arrivals are checked against the other end's messages, so both lists must be filled
// before the first frame travels.
struct SoakSide {
    std::vector<std::string> messages;   // what this side sends, in order
    size_t sent = 0;
    size_t arrived = 0;                  // of the peer's messages
    size_t wrong = 0;                    // arrivals that were not the next expected one
};

SoakSide g_sides[2];

// Stands in for peerreceive and accepts every message. The device area gives the side, which
// selects both the counters and the peer's list to compare with.
int32_t soakreceive(NetConnection *c, const void *data, uint32_t length) {
    int32_t side = CONN_devicearea<LossyArea>(c)->side;
    SoakSide &me = g_sides[side];
    const SoakSide &peer = g_sides[1 - side];
    std::string got(static_cast<const char *>(data), length);
    // The bounds test comes first, so an arrival beyond the peer's last message counts as wrong
    // and never indexes past the list.
    if (me.arrived >= peer.messages.size() || got != peer.messages[me.arrived])
        ++me.wrong;
    // This advances after a wrong arrival too, so one lost or repeated message shifts the later
    // comparisons: wrong can be far larger than the number of real slips.
    ++me.arrived;
    return 1;
}

// The rates are parts of 65536: 6554 / 65536 is 10 %, and 66 / 65536 is about 0.1 %.
LossyFaults badwire(uint32_t seed) {
    LossyFaults f;
    f.seed = seed;
    f.loss = 6554;        // 10 %
    f.duplicate = 3277;   // 5 %
    f.reorder = 6554;
    f.corrupt = 66;       // one byte in 1,000
    f.garbage = 655;      // a burst before one write in 100
    f.delay = 1;
    return f;
}

std::vector<std::string> randommessages(uint32_t seed, size_t count) {
    // The shifts and xors below would keep a zero state at zero for ever. The factor is odd, so
    // only a seed + 7 that wraps to 0 could give one.
    uint64_t state = 0xD1B54A32D192ED03ull * (seed + 7);
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return uint32_t(state >> 16);
    };
    std::vector<std::string> out(count);
    for (auto &m : out) {
        // Never empty, and at most the 128 that run() passes to the opens: a draw of 300 gives 300
        // % 128 + 1 = 45 bytes.
        m.resize(1 + next() % 128);
        for (auto &ch : m)
            ch = char(next());
    }
    return out;
}

struct SoakRun {
    bool complete = false;
    uint32_t ticks = 0;
    size_t wrong[2] = {0, 0};
    uint32_t nextreceive[2] = {0, 0};
    size_t arrived[2] = {0, 0};
    std::vector<uint8_t> log[2];
    size_t fatals = 0;
};

struct Soak : PacketTest {
    // Plays one whole exchange and copies its results out, since the next run overwrites g_sides
    // and replaces the wire.
    SoakRun run(uint32_t seed, bool datagram, size_t count) {
        FatalCatcher fatal;
        SoakRun result;
        // SetUp does this once per test, but a test makes several runs, and each must start from
        // the same tick to be repeatable.
        TimerTicks.store(0);
        LossyWire &w = makewire(datagram, badwire(seed), badwire(seed + 1000));
        for (int s = 0; s < 2; ++s) {
            g_sides[s] = SoakSide();
            // Seed 3 draws from 6 and 7, seed 4 from 8 and 9, so no two sides share a message
            // stream.
            g_sides[s].messages = randommessages(seed * 2 + uint32_t(s), count);
        }
        a = Peer();
        b = Peer();
        uint32_t options = datagram ? 5 : 7;
        EXPECT_EQ(openheard(a, w, 0, &PacketReliableType, 128, options), 1);
        EXPECT_EQ(openheard(b, w, 1, &PacketReliableType, 128, options), 1);
        // Each open installs peerreceive through peerattach, so the swap has to follow both. No
        // message has been sent yet, so none is missed.
        a.c.receive = b.c.receive = soakreceive;
        Peer *ends[2] = {&a, &b};
        // The limit turns a stalled link into a run with complete still false.
        for (uint32_t tick = 0; tick < 200000; ++tick) {
            for (int s = 0; s < 2; ++s) {
                SoakSide &me = g_sides[s];
                // A refused send leaves sent alone, so the same message is offered again after the
                // next tick.
                while (me.sent < me.messages.size() &&
                       CONN_send(&ends[s]->c, me.messages[me.sent].data(), uint32_t(me.messages[me.sent].size())))
                    ++me.sent;
            }
            stepticks(1);
            if (g_sides[0].arrived >= count && g_sides[1].arrived >= count) {
                result.complete = true;
                break;
            }
            if (a.c.inactivity == 0 || b.c.inactivity == 0)
                break;
        }
        result.ticks = TimerTicks.load();
        for (int s = 0; s < 2; ++s) {
            result.wrong[s] = g_sides[s].wrong;
            result.arrived[s] = g_sides[s].arrived;
            // Read through the connection's state, hence before the closes below.
            result.nextreceive[s] = reliable(*ends[s])->nextreceive;
            result.log[s] = w.log[s];
        }
        result.fatals = fatal.count();
        CONN_close(&a.c);
        CONN_close(&b.c);
        peerlist().clear();
        return result;
    }

    void expectexact(const SoakRun &r, size_t count) {
        EXPECT_TRUE(r.complete) << "after " << r.ticks << " ticks: " << r.arrived[0] << " and " << r.arrived[1];
        EXPECT_EQ(r.fatals, 0u);
        for (int s = 0; s < 2; ++s) {
            EXPECT_EQ(r.wrong[s], 0u) << "side " << s;
            EXPECT_EQ(r.arrived[s], count) << "side " << s;
            // The sequence starts at 1: 20000 deliveries leave nextreceive at 20001.
            EXPECT_EQ(r.nextreceive[s] - 1, r.arrived[s]) << "side " << s;
        }
    }
};

constexpr size_t SoakMessages = 20000;

TEST_F(Soak, TenSeedsOnTheStream) {
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        expectexact(run(seed, false, SoakMessages), SoakMessages);
    }
}

TEST_F(Soak, TenSeedsOnDatagrams) {
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        expectexact(run(seed, true, SoakMessages), SoakMessages);
    }
}

// The same seed gives the same wire and the same capture, entry for entry.
TEST_F(Soak, SameSeedSameWireAndCapture) {
    ASSERT_EQ(initcapture(4096, 0), 1);
    PacketCaptureLevel.store(3);
    // Each run's connections take the next identifiers: counted from the
    // run's first, they match.
    auto entries = [] {
        std::vector<std::string> out;
        CaptureEntry e;
        uint8_t first = 0;
        for (uint32_t i = 0; captureentry(i, &e); ++i) {
            if (i == 0)
                first = e.identifier;
            // The subtraction wraps in eight bits: with a first identifier of 254, identifier 1
            // becomes 3.
            e.identifier = uint8_t(e.identifier - first);
            out.emplace_back(reinterpret_cast<const char *>(&e), sizeof e);
        }
        return out;
    };
    for (bool datagram : {false, true}) {
        capturedump("/dev/null");
        ASSERT_EQ(initcapture(4096, 0), 1);
        SoakRun first = run(3, datagram, 1000);
        std::vector<std::string> firstcapture = entries();
        capturedump("/dev/null");
        ASSERT_EQ(initcapture(4096, 0), 1);
        SoakRun second = run(3, datagram, 1000);
        expectexact(first, 1000);
        // Two empty captures would also compare equal, so the first must hold something.
        EXPECT_GT(firstcapture.size(), 1000u);
        EXPECT_EQ(first.log[0], second.log[0]);
        EXPECT_EQ(first.log[1], second.log[1]);
        EXPECT_TRUE(entries() == firstcapture);
    }
    PacketCaptureLevel.store(0);
    capturedump("/dev/null");
}

// More seeds, for a run of its own (its CTest entry sets VELMORA_SOAK_SEEDS).
TEST_F(Soak, ManySeeds) {
    const char *env = getenv("VELMORA_SOAK_SEEDS");
    if (!env)
        GTEST_SKIP() << "VELMORA_SOAK_SEEDS unset";
    uint32_t seeds = uint32_t(strtoul(env, nullptr, 10));
    // Starts after the ten seeds of the tests above; a setting of 5 runs 11 to 15, each on both
    // wires.
    for (uint32_t seed = 11; seed < 11 + seeds; ++seed) {
        for (bool datagram : {false, true}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << (datagram ? " datagram" : " stream"));
            expectexact(run(seed, datagram, SoakMessages), SoakMessages);
        }
    }
}

}  // namespace
