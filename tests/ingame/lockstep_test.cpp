// Two machines' exchanges in one process over a loopback link with faults:
// each has its own ring and its own timer, both run the logic ticks the
// counters allow and log the controller words each tick reads. The logs
// must agree tick for tick, and no machine may run ahead of what both
// machines' records cover.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ballgame/loop.h"
#include "comms/comms.h"
#include "ingame/lockstep.h"
#include "ingame/poll.h"

namespace {

struct Peer {
    NetInputRing ring;
    NetExchangeWorld world{};
    uint32_t samples = 0;
    uint32_t seed = 0;
    uint32_t ticks = 0;
    std::vector<uint32_t> log;   // per tick: the host player's word, the joiner's

    static NetSample sample(int32_t, void *context) {
        auto *p = static_cast<Peer *>(context);
        uint32_t n = ++p->samples * 2654435761u ^ p->seed;
        return {uint16_t(n >> 7 & 0x3FFF), uint16_t(n >> 3 & 0x7FF), int32_t(n & 0xF) - 1};
    }
    void start(CommsLink *link, int32_t host, int32_t held) {
        std::memset(static_cast<void *>(&ring), 0, sizeof ring);
        INPUT_NetResetRingsOf(&ring);
        for (int32_t &s : ring.playerslots) s = -1;
        ring.host = host;
        ring.heldmode = held;
        ring.playerslots[0] = 0;   // each machine's player is its controller 0
        if (!host) ring.playerslots[1 + 3] = ring.playerslots[1 + 0] = 0;
        world = {&ring, link, sample, this};
        seed = host ? 0x1234 : 0xBEEF;
        samples = ticks = 0;
        log.clear();
        ring.started = 1;
    }
    void timer() { INPUT_NetTimerTickOn(&world, 1); }
    // The logic ticks the counters allow now.
    void run() {
        while (ticks < INPUT_NetTickTargetOf(&ring)) {
            NetSample a = INPUT_NetReadOf(&ring, 0, -1), b = INPUT_NetReadOf(&ring, 3, -1);
            log.push_back(uint32_t(a.held) << 16 | b.held);
            log.push_back(uint32_t(a.direction) << 16 | b.direction);
            INPUT_NetCountTickOn(&ring);
            ++ticks;
        }
    }
    int32_t least() const { return ring.sent < ring.received ? ring.sent.load() : ring.received.load(); }
};

struct Lockstep : testing::Test {
    CommsLink *a = nullptr, *b = nullptr;
    CommsLoopback *pair = nullptr;
    Peer host, join;
    void SetUp() override { pair = COMMS_NewLoopback(&a, &b); }
    void TearDown() override { COMMS_FreeLoopback(pair); }
    void start(int32_t held) {
        host.start(a, 1, held);
        join.start(b, 0, held);
    }
    // Both timers tick (the joiner's every other tick when slow), each
    // machine runs what it may; the tick bound is checked all along.
    void step(bool joinslow = false, uint32_t n = 1) {
        for (uint32_t k = 0; k < n; ++k) {
            static uint32_t beat;
            host.timer();
            if (!joinslow || ++beat % 2) join.timer();
            host.run();
            join.run();
            for (Peer *p : {&host, &join})
                ASSERT_LE(p->ticks, 3u * uint32_t(p->least())) << (p == &host ? "host" : "joiner");
        }
    }
    void agree() {
        size_t n = std::min(host.log.size(), join.log.size());
        ASSERT_GT(n, 0u);
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(host.log[i], join.log[i]) << "tick " << i / 2;
    }
};

TEST_F(Lockstep, PlainExchangeAgreesTickForTickUnderFaults) {
    struct Case { const char *what; CommsFaults host, join; bool slow; } cases[] = {
        {"clean", {}, {}, false},
        {"delayed", {3, 0, 0, 0}, {1, 0, 0, 0}, false},
        {"slow joiner", {}, {}, true},
        {"short sends", {0, 0, 5, 0}, {0, 0, 2, 0}, false},
    };
    for (const Case &c : cases) {
        TearDown();
        SetUp();
        COMMS_SetLoopbackFaults(pair, 0, c.host);
        COMMS_SetLoopbackFaults(pair, 1, c.join);
        start(0);
        step(c.slow, 2000);
        // 2000 timer ticks make 380 exchange steps: about 1140 ticks, half
        // that when the joiner's timer runs at half speed.
        EXPECT_GT(host.ticks, 500u) << c.what;
        EXPECT_GT(join.ticks, 500u) << c.what;
        agree();
        EXPECT_EQ(COMMS_LinkLostOn(a), 0) << c.what;
        // Each record number drives three ticks, in order on both sides.
        int32_t last = host.ring.sent - 1;
        EXPECT_EQ(host.ring.local[last % NET_RINGSIZE].number, last) << c.what;
        EXPECT_EQ(host.ring.remote[(host.ring.received - 1) % NET_RINGSIZE].number, host.ring.received - 1) << c.what;
    }
}

TEST_F(Lockstep, StalledPeerLeavesTheOtherAtMostFourAhead) {
    for (int32_t held : {0, 1}) {
        TearDown();
        SetUp();
        start(held);
        step(false, 300);
        uint32_t before = host.ticks;
        COMMS_SetLoopbackFaults(pair, 1, {0, 1, 0, 0});   // the joiner's sends stop
        step(false, 600);
        int32_t ahead = host.ring.sent - host.ring.received;
        EXPECT_EQ(ahead, held ? 2 : 4) << "held " << held;
        EXPECT_EQ(host.ticks, 3u * uint32_t(host.ring.available.load())) << "held " << held;
        EXPECT_LT(host.ticks - before, 30u) << "held " << held;
        COMMS_SetLoopbackFaults(pair, 1, {});
        step(false, 600);
        EXPECT_GT(host.ticks, before + 100) << "held " << held;
        agree();
    }
}

TEST_F(Lockstep, WrongLengthOrNumberFailsTheLink) {
    start(0);
    step(false, 100);
    COMMS_SetLoopbackFaults(pair, 0, {0, 0, 0, 1});
    step(false, 100);
    EXPECT_EQ(COMMS_LinkLostOn(b), 1);
    uint32_t ticks = join.ticks;
    step(false, 100);
    EXPECT_EQ(join.ticks, ticks);   // a lost link builds and runs nothing more
    agree();

    TearDown();
    SetUp();
    start(0);
    NetInputRecord forged = {7, 0x10, 0x400, -1, 0, 0};   // record 0 expected
    ASSERT_EQ(COMMS_SendInputOn(a, &forged, sizeof forged), sizeof forged);
    join.timer();
    for (int32_t k = 0; k < 10; ++k) join.timer();
    EXPECT_EQ(COMMS_LinkLostOn(b), 1);
    EXPECT_EQ(join.ring.received, 0);
}

TEST_F(Lockstep, ARecordOfTheWrongNumberReadsTheMenuButton) {
    start(0);
    host.ring.local[0] = {0, 0x30, 0x100, 5, 0, 0};
    host.ring.remote[0] = {9, 0x30, 0x100, 5, 0, 0};
    NetSample own = INPUT_NetReadOf(&host.ring, 0, -1);
    EXPECT_EQ(own.held, 0x30);
    EXPECT_EQ(own.mouse, 5);
    NetSample peer = INPUT_NetReadOf(&host.ring, 3, 4);
    EXPECT_EQ(peer.held, 0x80);
    EXPECT_EQ(peer.direction, 0x400);
    host.ring.remote[0].number = -1;   // a void record reads as it stands
    EXPECT_EQ(INPUT_NetReadOf(&host.ring, 3, 4).held, 0x30);
    // A controller without a player index reads nothing and keeps its pick.
    NetSample none = INPUT_NetReadOf(&host.ring, 5, 4);
    EXPECT_EQ(none.held, 0);
    EXPECT_EQ(none.mouse, 4);
}

// The hold waits step both machines' timers, as the timer thread would.
struct Holds : Lockstep {
    static void both(void *context) {
        auto *t = static_cast<Holds *>(context);
        t->step();
    }
    NetHoldWorld holdof(Peer &p, CommsLink *link) { return {&p.ring, link, both, this, 5000}; }
};

TEST_F(Holds, AHeldPitchKeepsBothMachinesInStep) {
    start(1);
    step(false, 200);
    // The host's player pitches (controller 0), the joiner's bats (3).
    NetHoldWorld hosthold = holdof(host, a), joinhold = holdof(join, b);
    INPUT_NetHoldForPitchOn(&hosthold, 0, 3);
    EXPECT_EQ(host.ring.noholdhere.load(), 1);   // a local pitcher holds nothing
    INPUT_NetHoldForPitchOn(&joinhold, 0, 3);
    EXPECT_EQ(join.ring.holding.load(), 1);      // the remote pitcher's machine holds
    step(false, 300);
    EXPECT_EQ(COMMS_LinkLostOn(a), 0);
    INPUT_NetSyncWaitOn(&hosthold);              // no hold here: no wait
    EXPECT_EQ(host.ring.holdrequested, 0);
    INPUT_NetSyncWaitOn(&joinhold);
    EXPECT_EQ(join.ring.holding.load(), 0);
    step(false, 400);
    EXPECT_GT(host.ticks, 400u);   // of at most about 510 in 900 timer ticks
    EXPECT_GT(join.ticks, 400u);
    agree();
}

TEST_F(Holds, HoldWaitsEndWhenTheExchangeStopsOrTheLinkIsLost) {
    start(1);
    NetHoldWorld joinhold = holdof(join, b);
    join.ring.started = 0;
    EXPECT_EQ(INPUT_NetHoldBeginOn(&joinhold), 0);
    join.ring.started = 1;
    join.ring.holding = 1;
    COMMS_SetLinkErrorOn(a);
    EXPECT_EQ(INPUT_NetHoldReleaseOn(&joinhold), 0);
}

TEST_F(Lockstep, BarrierDropsOtherMessagesAndTimesOut) {
    const uint8_t chat[4] = {'C', 'h', 'i', 0}, mark[2] = {'J', 0};
    COMMS_SendOn(a, chat, 4);
    COMMS_SendOn(a, mark, 2);
    auto nowait = [](void *) {};
    EXPECT_EQ(INPUT_NetBarrierOn(b, 0, nowait, nullptr, 1000), 1);
    uint8_t left[8];
    EXPECT_EQ(COMMS_ReceiveOn(a, left, sizeof left), 2u);   // the joiner's own J went out
    EXPECT_EQ(COMMS_PeekOn(b, left, sizeof left), 0u);      // the chat line was dropped
    // No answer: the short wait gives up quietly, the long one fails the link.
    EXPECT_EQ(INPUT_NetBarrierOn(b, 1, nowait, nullptr, 20), 0);
    EXPECT_EQ(COMMS_LinkLostOn(b), 0);
    EXPECT_EQ(INPUT_NetBarrierOn(b, 0, nowait, nullptr, 20), 0);
    EXPECT_EQ(COMMS_LinkLostOn(b), 1);
}

struct LiveNet : testing::Test {
    void SetUp() override {
        std::memset(GameArea.controllers, 0, sizeof GameArea.controllers);
        std::memset(GameArea.status.controllersides, 2, 8);
        INPUT_NetResetRings();
        INPUT_NetResetPlayers();
    }
    void TearDown() override {
        GameLoop.network = 0;
        GameArea.status.network = 0;
        INPUT_NetSetHost(0);
    }
    static uint8_t *sides() { return GameArea.status.controllersides; }
};

TEST_F(LiveNet, SpeedsClampToTheirTable) {
    struct Case { int32_t index, step, rate; } cases[] = {{-5, 10, 50}, {0, 10, 50}, {1, 13, 52}, {2, 19, 57},
                                                         {3, 30, 60}, {9, 30, 60}};
    for (const Case &c : cases) {
        INPUT_NetSetSpeed(c.index);
        EXPECT_EQ(NetRing.step, c.step) << c.index;
        EXPECT_EQ(NetRing.rate, c.rate) << c.index;
    }
    INPUT_NetResetBlock();
    EXPECT_EQ(NetRing.step, 19);
    EXPECT_EQ(NetRing.rate, 57);
}

TEST_F(LiveNet, JoinerDealsItsPlayerToControllerThreeAndBack) {
    GameLoop.network = 1;
    INPUT_NetSetHost(0);
    sides()[1] = 0;   // the joiner plays on its mouse controller for the home side
    INPUT_NetSetPlayer(1);
    EXPECT_EQ(INPUT_NetPlayerSlot(0), 1);
    sides()[2] = 1;
    INPUT_NetSetPlayer(2);                 // one player a machine: the first stays
    EXPECT_EQ(INPUT_NetPlayerSlot(0), 1);
    sides()[2] = 2;
    GameArea.controllers[1].kind = 4;
    GameArea.controllers[1].netbyte = 0x5A;
    GameArea.controllers[3].kind = 2;      // what the joiner's controller 3 was
    sides()[3] = 1;
    GameArea.controllers[3].netbyte = 0x33;
    int32_t hostplayer = 2;
    ASSERT_EQ(INPUT_NetDealJoin(&hostplayer), 1);
    const uint8_t want[8] = {2, 2, 1, 0, 2, 2, 2, 2};
    EXPECT_EQ(std::memcmp(sides(), want, 8), 0);
    EXPECT_EQ(GameArea.controllers[3].netbyte, 0x5A);
    EXPECT_EQ(GameArea.controllers[2].netbyte, 0x33);
    EXPECT_EQ(GameArea.controllers[2].kind, 2);
    EXPECT_EQ(INPUT_NetPlayerIndex(3), 0);
    EXPECT_EQ(INPUT_NetPlayerIndex(2), 0);
    EXPECT_EQ(INPUT_NetPlayerIndex(0), -1);
    const int32_t present[8] = {0, 0, 1, 1, 0, 0, 0, 0};
    INPUT_NetApplyPresence(present);
    EXPECT_EQ(GameArea.controllers[2].index >> 4, 0);
    EXPECT_EQ(GameArea.controllers[5].index >> 4, 1);
    GameArea.status.network = 1;
    EXPECT_EQ(INPUT_ControllerPresent(3), 1);
    EXPECT_EQ(INPUT_ControllerPresent(4), 0);
    EXPECT_EQ(INPUT_IsLocalController(3), 1);
    EXPECT_EQ(INPUT_IsLocalController(2), 0);
    EXPECT_EQ(INPUT_IsNetDevice(3), 1);
    // The end: the joiner's own controller takes controller 3's side back.
    INPUT_NetRestoreSides();
    const uint8_t back[8] = {2, 1, 2, 2, 2, 2, 2, 2};
    EXPECT_EQ(std::memcmp(sides(), back, 8), 0);
    EXPECT_EQ(INPUT_NetPlayerSlot(4), -1);
    EXPECT_EQ(INPUT_NetPlayerSlot(0), 1);
}

TEST_F(LiveNet, ADealWithoutAPlayerOrWithABadHostNumberFailsTheLink) {
    CommsLink *a, *b;
    CommsLoopback *pair = COMMS_NewLoopback(&a, &b);
    CommsLink *kept = CommsCurrent;
    struct Case { int32_t own, host, ok; } cases[] = {{-1, 0, 0}, {3, 0, 0}, {1, 3, 0}, {1, -2, 0}, {1, -1, 1}, {0, 2, 1}};
    for (const Case &c : cases) {
        COMMS_FreeLoopback(pair);
        pair = COMMS_NewLoopback(&a, &b);
        CommsCurrent = b;
        std::memset(sides(), 2, 8);
        INPUT_NetResetPlayers();
        NetRing.playerslots[0] = c.own;
        EXPECT_EQ(INPUT_NetDealJoin(&c.host), c.ok) << c.own << " " << c.host;
        EXPECT_EQ(COMMS_LinkLostOn(b), 1 - c.ok) << c.own << " " << c.host;
        EXPECT_EQ(NetRing.playerslots[4], c.ok ? 0 : -1) << c.own << " " << c.host;   // nothing dealt when refused
    }
    CommsCurrent = kept;
    COMMS_FreeLoopback(pair);
}

TEST_F(LiveNet, CountsAndTargetFollowTheRate) {
    GameArea.status.network = 1;
    NetRing.available = 2;
    INPUT_NetSetTickTarget();
    EXPECT_EQ(GameArea.timing.pending, 6u);
    for (int32_t k = 0; k < 5; ++k) INPUT_NetCountTick();
    EXPECT_EQ(NetRing.consumed, 1);
    EXPECT_EQ(INPUT_NetTickReady(), 1);
    INPUT_NetCountTick();
    EXPECT_EQ(NetRing.consumed, 2);
    EXPECT_EQ(INPUT_NetTickReady(), 0);
    GameArea.status.network = 0;
    INPUT_NetCountTick();
    EXPECT_EQ(NetRing.pollcount, 6);
    EXPECT_EQ(INPUT_NetTickReady(), 1);
}

}  // namespace
