// Actor services, umpires, deferred actions and the animation events.
#include <algorithm>
#include <vector>

#include "ballgame/events.h"
#include "ballgame/fielding.h"
#include "fieldfixture.h"
#include "motion/banks.h"

namespace {

constexpr uint32_t TESTCALLBACK = 63;
std::vector<int32_t> Fired;   // the frame at each call
void record(AnimHead *h) { Fired.push_back(h->frame); }

// The game sound entries raised since the hook was set: the ticks in
// between raise the per-tick entries too.
std::vector<int32_t> Raised;
struct RaisedEntries {
    RaisedEntries() {
        Raised.clear();
        SOUND_EntryHook = [](int32_t entry, int32_t, const int32_t *) { Raised.push_back(entry); };
    }
    ~RaisedEntries() { SOUND_EntryHook = nullptr; }
    bool has(int32_t entry) const { return std::find(Raised.begin(), Raised.end(), entry) != Raised.end(); }
};

std::array<uint32_t, 6> advanced(std::array<uint32_t, 6> s, int32_t n) {
    for (int32_t i = 0; i < n; ++i) RAND_NextOf(s);
    return s;
}

}  // namespace

using ActorServices = FieldTest;

TEST_F(ActorServices, BaseTestsAndTimes) {
    struct Case { int32_t dx, dz, base, near; } cases[] = {
        {40, 40, 1, 1}, {41, 0, 1, 0}, {0, -41, 2, 0}, {-40, 0, 3, 1}, {0, 0, 4, 1}, {0, 0, 5, 0}, {0, 0, -1, 0}};
    for (const Case &c : cases) {
        const int32_t *b = GameArea.basespots[c.base == 4 ? 0 : (c.base >= 0 && c.base < 4 ? c.base : 0)];
        int32_t p[3] = {b[0] + c.dx, 0, b[2] + c.dz};
        EXPECT_EQ(ACTOR_NearBase(p, c.base), c.near) << c.base << " " << c.dx << "," << c.dz;
    }
    // A starting batter-runner counts as at first wherever he is.
    FieldActor &b = batter();
    EXPECT_EQ(ACTOR_AtBase(&b, b.anim.pos, 1), 0);
    b.flagsA |= ACTA_BATTERSTART;
    EXPECT_EQ(ACTOR_AtBase(&b, b.anim.pos, 1), 1);
    EXPECT_EQ(ACTOR_AtBase(&b, b.anim.pos, 2), 0);

    FieldActor &f = actor(6);
    int32_t to[3] = {f.anim.pos[0], 0, f.anim.pos[2] + 600};
    int32_t speed = ACTOR_RunSpeed(&f);
    EXPECT_EQ(ACTOR_TicksToReach(&f, to), int32_t((int64_t(600) << 16) / speed));
    // On his way there: the order's own ticks.
    MOVE_To(&f, f.anim.pos, to, MOVEK_POSITION);
    ticks(3);
    EXPECT_EQ(ACTOR_TicksToReach(&f, to), f.moveTicks);
    // Frozen in a motion: its time left is added.
    FieldActor &g = actor(5);
    ANIM_Play(&g.anim, 0x51, ANIM_KEEPFACING, 0);
    g.anim.animFlags |= ANIMF_FROZEN;
    int32_t plain = int32_t((int64_t(600) << 16) / ACTOR_RunSpeed(&g));
    int32_t there[3] = {g.anim.pos[0] + 600, 0, g.anim.pos[2]};
    EXPECT_EQ(ACTOR_TicksFrom(&g, nullptr, there), plain + ANIM_TimeLeft(&g.anim));
    EXPECT_EQ(ACTOR_TicksForDistance(&g, 600), plain + ANIM_TimeLeft(&g.anim));
    // An estimate leaves a pending top-speed override alone.
    g.flagsB |= 8;
    ACTOR_TicksFrom(&g, nullptr, there);
    EXPECT_EQ(g.flagsB & ACTB_SPEEDOVERRIDE, 8u);
    // Throws: 0 to the spot he stands on, else 0.8 x distance / (0.97 x speed).
    EXPECT_EQ(ACTOR_ThrowTicks(&f, nullptr, f.anim.pos, 0), 0);
    int32_t from[3] = {0, 0, 0}, target[3] = {0, 0, 1200};
    int32_t slowed = ANIM_Mul16(0xf851, 0x180000);
    EXPECT_EQ(ACTOR_ThrowTicks(&f, from, target, 0x180000), ANIM_Mul16(0xcccc, int32_t((int64_t(1200) << 16) / slowed)));
    // The default speed is 1.1 x his own throwing speed.
    int32_t own = FIELDER_ThrowSpeed(&f);
    EXPECT_EQ(ACTOR_ThrowTicks(&f, from, target, 0),
              ANIM_Mul16(0xcccc, int32_t((int64_t(1200) << 16) / ANIM_Mul16(0xf851, ANIM_Mul16(0x11999, own)))));
}

TEST_F(ActorServices, DelaysReachPickoffsChainAndFalls) {
    auto setrating = [](FieldActor &a, int32_t shift, uint32_t v) {
        PlayerCard &c = GameArea.cards[ACTOR_Side(&a)][ACTOR_RosterSlot(&a)];
        c.w[3] = (c.w[3] & ~(0x7Fu << shift)) | v << shift;
    };
    FieldActor &r = actor(13), &f = actor(4);
    struct Case { uint32_t rating; int32_t batting, fielding; } cases[] = {
        {0, 14, ANIM_Mul16(12, 0x43333)}, {99, 14 - 7, ANIM_Mul16(12 - 7, 0x43333)}, {50, 14 - 4, ANIM_Mul16(12 - 4, 0x43333)}};
    for (const Case &c : cases) {
        setrating(r, 21, c.rating);
        setrating(f, 21, c.rating);
        ACTOR_SetReactDelays();
        EXPECT_EQ(r.reactDelay, c.batting) << c.rating;
        EXPECT_EQ(f.reactDelay, c.fielding) << c.rating;
    }
    r.startBase = 2;
    GameArea.actorplay.stealflags[2] = 1;
    GameArea.status.battedkind = 5;
    ACTOR_SetReactDelays();
    EXPECT_EQ(r.reactDelay, 0);
    EXPECT_EQ(f.reactDelay, ANIM_Mul16(12 - 4, 0x43333) >> 4);
    // The delay runs down one a tick, not below 0.
    f.reactDelay = 2;
    ticks(3);
    EXPECT_EQ(f.reactDelay, 0);
    // Reach: 7 - (r >> 6), so 4..7.
    for (auto [rating, reach] : {std::pair{0u, 7u}, {25u, 6u}, {99u, 4u}}) {
        setrating(f, 14, rating);
        ACTOR_SetReachBits(&f);
        EXPECT_EQ(f.flagsA >> ACTA_REACHSHIFT & 7, reach) << rating;
    }
    // Pick-off estimates draw four 3-bit values per base.
    auto before = GameRandomState;
    ACTOR_PickoffTimes();
    EXPECT_EQ(GameRandomState, advanced(before, 16));
    for (int32_t b = 1; b < 4; ++b) EXPECT_GT(GameArea.actorplay.pickoff[b], 0) << b;
    // The fielding chain: a repeated fielder merges, a tenth drops the first.
    ACTOR_ClearChain();
    r.standBase = 2;
    ACTOR_AddToChain(&actor(5), nullptr, CHAIN_TAG);   // no runner: no flags kept
    ACTOR_AddToChain(&actor(5), &r, CHAIN_TAG);        // runner on second
    EXPECT_EQ(GameArea.actorplay.chain[0], 5 | CHAIN_TAG | 0x2000);
    EXPECT_EQ(GameArea.actorplay.chain[1], -1);
    for (int32_t k = 0; k < 9; ++k) ACTOR_AddToChain(&actor(k % 2 ? 3 : 4), nullptr, 0);
    EXPECT_EQ(GameArea.actorplay.chain[0], 4);   // 5 went
    EXPECT_EQ(GameArea.actorplay.chain[7], 3);
    EXPECT_EQ(GameArea.actorplay.chain[8], 4);
    // Falls: once, with the dive or the fall motion.
    ACTOR_Fall(&f, 300, 1);
    EXPECT_EQ(f.anim.seq, 113);
    EXPECT_EQ(f.action, ACTION_FALLEN);
    ACTOR_Fall(&f, 100, 0);
    EXPECT_EQ(f.anim.seq, 113);
    ACTOR_Fall(&actor(3), 100, 0);
    EXPECT_EQ(actor(3).anim.seq, 63);
    EXPECT_EQ(actor(3).anim.facing, 100);
}

TEST_F(ActorServices, UmpiresStandSignalAndCall) {
    RaisedEntries raised;
    UMP_Place();
    for (int32_t u = 0; u < 4; ++u) {
        EXPECT_EQ(GameArea.umpires[u].visible, 1);
        EXPECT_EQ(GameArea.umpires[u].anim.seq, 161);
        EXPECT_EQ(GameArea.umpires[u].anim.pos[2], GameArea.umpirespots[u][2]);
    }
    UMP_SignalStart();
    EXPECT_EQ(GameArea.umpires[0].anim.seq, 166);
    EXPECT_EQ(GameArea.umpires[0].signal, 1);
    UMP_SignalEnd();
    EXPECT_EQ(GameArea.umpires[0].anim.seq, 167);
    EXPECT_EQ(GameArea.umpires[0].signal, 0);

    FieldActor &runner = actor(12);
    auto ballat = [](const int32_t *p, int32_t vx, int32_t vz) {
        GameArea.ball.precise[0] = p[0] << 16;
        GameArea.ball.precise[2] = p[2] << 16;
        GameArea.ball.vel[0] = vx;
        GameArea.ball.vel[2] = vz;
    };
    // Home again is called by the home-plate umpire; the "Out" shows at his event.
    ballat(GameArea.basespots[0], 0, 0);
    EXPECT_EQ(UMP_Call(&runner, 4, UMP_OUT), 1);
    EXPECT_EQ(GameArea.umpires[0].anim.seq, 164);
    EXPECT_EQ(GameArea.actorplay.lastcaller, 1);
    EXPECT_TRUE(runner.flagsB & ACTB_OUTCALL);
    int32_t took = ticksuntil([] { return Seen.overlays > 0; }, 100);
    EXPECT_GT(took, 0);
    EXPECT_EQ(Seen.text, "Out");
    EXPECT_TRUE(raised.has(SE_UmpireOut));
    // A safe call for the same runner at a base shows once.
    ballat(GameArea.basespots[2], 0, 0);
    EXPECT_EQ(UMP_Call(&runner, 2, UMP_SAFE), 1);
    EXPECT_EQ(GameArea.umpires[2].anim.seq, 165);
    ANIM_Play(&GameArea.umpires[2].anim, 161, ANIM_KEEPFACING, 0);
    EXPECT_EQ(UMP_Call(&runner, 2, UMP_SAFE), 0);
    EXPECT_EQ(GameArea.umpires[2].anim.seq, 161);
    UMP_ClearCallMemory();
    EXPECT_EQ(UMP_Call(&runner, 2, UMP_SAFE), 1);
    // A ball 400 away and flying away from the base: the call is not shown.
    // (Nobody holds it; its flight ticks are what the ball code says.)
    const int32_t away[3] = {GameArea.basespots[1][0], 0, GameArea.basespots[1][2] + 400};
    ballat(away, 0, 0x40000);
    ANIM_Play(&GameArea.umpires[1].anim, 161, ANIM_KEEPFACING, 0);
    EXPECT_EQ(UMP_Call(&runner, 1, UMP_OUT), 0);
    EXPECT_EQ(GameArea.umpires[1].anim.seq, 161);
    // Refused: no such base, three out, a foul.
    ballat(GameArea.basespots[1], 0, 0);
    EXPECT_EQ(UMP_Call(&runner, 5, UMP_OUT), 0);
    GameArea.status.outs = 3;
    EXPECT_EQ(UMP_Call(&runner, 1, UMP_OUT), 0);
    GameArea.status.outs = 0;
    GameArea.status.foul = 1;
    EXPECT_EQ(UMP_Call(&runner, 1, UMP_OUT), 0);
    GameArea.status.foul = 0;
    EXPECT_EQ(UMP_Call(&runner, 1, UMP_OUT), 1);
    // The "Out" text for a runner shows once a play.
    FieldActor &other = actor(14);
    int32_t shown = Seen.overlays;
    ACTOR_ShowOutCall(&other);
    ACTOR_ShowOutCall(&other);
    EXPECT_EQ(Seen.overlays, shown + 1);
    EXPECT_EQ(Seen.text, "Out");
}

TEST_F(ActorServices, DeferredActionsFireOnceAtTheirFrameOrAtTheEnd) {
    AnimCallbacks[TESTCALLBACK] = record;
    FieldActor &f = actor(3);
    ANIM_Play(&f.anim, 0x51, 0, 0);   // 48 frames
    Fired.clear();
    ACTION_Set(&f.anim, TESTCALLBACK, 20);
    ticks(60);
    EXPECT_EQ(Fired, std::vector<int32_t>{20});
    ANIM_Play(&f.anim, 0x51, 0, 0);
    Fired.clear();
    ACTION_Set(&f.anim, TESTCALLBACK, 0);
    ticks(47);
    EXPECT_TRUE(Fired.empty());
    ticks(20);
    EXPECT_EQ(Fired, std::vector<int32_t>{47});
    // On a motion that is done the action runs at once.
    Fired.clear();
    ACTION_Set(&f.anim, TESTCALLBACK, 10);
    EXPECT_EQ(Fired.size(), 1u);
    AnimCallbacks[TESTCALLBACK] = nullptr;
}

TEST_F(ActorServices, EveryEventReachesItsHandlerInFrameOrder) {
    // The swing's events, wrapped to record the order they arrive in.
    static std::vector<int32_t> order;
    static AnimEventHandler saved[ANIM_EVENTS];
    for (int32_t i = 0; i < ANIM_EVENTS; ++i) saved[i] = AnimEvents[i];
    AnimEvents[6] = [](FieldActor *, AnimHead *h) { order.push_back(6 * 1000 + h->frame); };
    AnimEvents[7] = [](FieldActor *, AnimHead *h) { order.push_back(7 * 1000 + h->frame); };
    AnimEvents[8] = [](FieldActor *, AnimHead *h) { order.push_back(8 * 1000 + h->frame); };
    AnimEvents[9] = [](FieldActor *, AnimHead *h) { order.push_back(9 * 1000 + h->frame); };
    AnimEvents[11] = [](FieldActor *a, AnimHead *h) {
        order.push_back(11 * 1000 + h->frame);
        saved[11](a, h);
    };
    order.clear();
    ANIM_Play(&batter().anim, 0, 0x80, 0);
    ticks(40);
    EXPECT_EQ(order, (std::vector<int32_t>{6012, 8014, 7018, 9022, 11027}));
    for (int32_t i = 0; i < ANIM_EVENTS; ++i) AnimEvents[i] = saved[i];
}

TEST_F(ActorServices, WhatEachEventDoes) {
    FieldActor &f = actor(4), &c = actor(0), &b = batter();
    AnimHead &h = f.anim;
    auto fire = [](AnimHead &head, int32_t id) { ANIM_DispatchEvent(&head, id); };
    // Marks.
    struct MarkCase { int32_t id; bool holder; uint16_t before, after; } marks[] = {
        {2, false, 0, MARK_4}, {8, false, 0, MARK_4}, {9, false, 0, MARK_5}, {14, false, 0, MARK_5},
        {0, false, MARK_4 | MARK_5, MARK_5}, {1, false, MARK_4, MARK_4}, {1, true, MARK_4, 0},
        {4, true, 0, MARK_THROWREADY1}, {4, false, 0, 0}, {5, true, 0, MARK_THROWREADY0},
        {10, false, MARK_4 | MARK_5, 0}};
    for (const MarkCase &m : marks) {
        GameArea.roles.holder = m.holder ? GAME_ActorOffset(&f) : 0;
        f.motionMarks = m.before;
        fire(h, m.id);
        EXPECT_EQ(f.motionMarks, m.after) << "event " << m.id;
    }
    GameArea.roles.holder = 0;
    f.anim.lookFlags = 4 | 3;
    fire(h, 0);
    EXPECT_EQ(f.anim.lookFlags & 7, 0);
    // Sounds: the game sound's entry of each (24 raises the actor cue, then its patch).
    struct SoundCase { int32_t id, entry; } sounds[] = {
        {15, SE_CueAnim15}, {16, SE_CueBatter61}, {17, SE_CueBatter60}, {18, SE_CueBatter59},
        {19, SE_OnBurstEffect}, {22, SE_MotionCue}, {23, SE_CueBatter46}, {24, SE_CueActor45},
        {25, SE_UmpireOut}, {28, SE_UmpireSafe}, {29, SE_CueBall46}, {30, SE_CueActor62}, {31, SE_CueActor45}};
    for (const SoundCase &s : sounds) {
        SOUND_LastEntry = -1;
        fire(h, s.id);
        EXPECT_EQ(SOUND_LastEntry, s.entry) << "event " << s.id;
    }
    fire(GameArea.umpires[1].anim, 28);
    EXPECT_EQ(Seen.text, "Safe");
    // Cues and dust.
    for (auto [id, script] : {std::pair{21, 10}, {26, 9}, {35, 12}, {36, 11}}) {
        fire(h, id);
        EXPECT_EQ(Seen.lastcue, script) << "event " << id;
    }
    fire(h, 34);
    EXPECT_EQ(Seen.lastparticle, 3);
    for (int32_t id : {37, 38, 39}) {
        Seen.lastparticle = -1;
        fire(h, id);
        EXPECT_EQ(Seen.lastparticle, 0) << "event " << id;
    }
    EXPECT_EQ(Seen.particles, 4);
    // Event 20 draws exactly once; the spare ids and ids past the table do nothing.
    auto before = GameRandomState;
    fire(h, 20);
    EXPECT_EQ(GameRandomState, advanced(before, 1));
    {
        GameState *area = new GameState(GameArea);
        uint32_t sounds0 = SOUND_EntryCount, events0 = AUDIO_EventCount;
        f.motionMarks = MARK_5;
        *area = GameArea;
        for (int32_t id : {6, 7, 13, 27, 32, 33, 40, 41, 42, 43, 44, 100, 0xFFFF}) fire(h, id);
        EXPECT_EQ(memcmp(area, &GameArea, sizeof GameArea), 0);
        EXPECT_EQ(SOUND_EntryCount, sounds0);
        EXPECT_EQ(AUDIO_EventCount, events0);
        delete area;
    }
    // The catcher holding the ball gets up.
    GameArea.roles.holder = GAME_ActorOffset(&c);
    fire(c.anim, 3);
    EXPECT_EQ(c.anim.seq, 158);
    fire(h, 3);   // not the catcher
    EXPECT_NE(f.anim.seq, 158);
    // Event 10 in the batter's motion starts the tossed bat and nothing else.
    b.motionMarks = MARK_4;
    int32_t marks0 = Seen.marks;
    GameArea.roles.holder = GAME_ActorOffset(&pitcher());
    fire(b.anim, 10);
    EXPECT_EQ(b.motionMarks, MARK_4);
    EXPECT_EQ(Seen.marks, marks0);
    // Event 12 puts only a delivering pitcher with the ball at the release point.
    pitcher().action = ACTION_READY;
    fire(pitcher().anim, 12);
    EXPECT_EQ(pitcher().action, ACTION_READY);
    pitcher().action = ACTION_DELIVERING;
    fire(f.anim, 12);
    EXPECT_EQ(pitcher().action, ACTION_DELIVERING);
    fire(pitcher().anim, 12);
    EXPECT_EQ(pitcher().action, ACTION_ATRELEASE);
}

TEST_F(ActorServices, AComputerPitchersDeliveryReachesTheRelease) {
    RaisedEntries raised;
    FieldActor &p = pitcher(), &b = batter();
    ASSERT_EQ(ANIM_LoadMatchup(0), 1);
    GameArea.roles.holder = GAME_ActorOffset(&p);
    p.action = ACTION_DELIVERING;
    ANIM_Play(&p.anim, 0x1000, MOVE_Direction(p.anim.pos, GameArea.basespots[0]), 0);
    int32_t stage = ticksuntil([&] { return p.action == ACTION_ATRELEASE; }, 200);
    EXPECT_EQ(stage, ANIM_EventFrame(12, 0x1000) + 1);
    EXPECT_EQ(Seen.marks, 0);
    // The at-bat code releases at that stage; event 10 lets the ball go.
    p.action = ACTION_RELEASED;
    int32_t release = ticksuntil([&] { return Seen.marks > 0; }, 200);
    EXPECT_EQ(stage + release, ANIM_EventFrame(10, 0x1000) + 1);
    EXPECT_EQ(Seen.marks, 1);
    EXPECT_TRUE(b.motionMarks & MARK_THROWREADY0);
    EXPECT_TRUE(raised.has(SE_OnBallRelease));
    // The release point is his throwing hand, off the ground and near him.
    int32_t hand[3];
    ACTION_ReleasePoint(&p, hand);
    EXPECT_GT(hand[1], 0);
    EXPECT_LT(MOVE_Distance(hand, p.anim.pos), 100);
    ticks(100);
    EXPECT_EQ(Seen.marks, 1);
}

TEST_F(ActorServices, ThrowsAreHandedOverNearAndLaunchedFar) {
    FieldActor &ss = actor(4), &first = actor(2);
    GameState &g = GameArea;
    g.roles.holder = GAME_ActorOffset(&ss);
    g.thrower = GAME_ActorOffset(&ss);
    g.throwtarget = GAME_ActorOffset(&first);
    ss.controller = 3;
    ANIM_Play(&ss.anim, 0x51, 0, 0);
    ACTION_ThrowRelease(&ss.anim);
    EXPECT_EQ(g.roles.holder, 0u);   // in the air
    EXPECT_EQ(g.ball.moving, 1);
    // A target within reach takes the ball from the hand.
    const int32_t near[3] = {ss.anim.pos[0] + 60, 0, ss.anim.pos[2] + 30};
    ACTOR_Place(&first, near, 159, 0);
    g.roles.holder = g.thrower = GAME_ActorOffset(&ss);
    ACTOR_ClearChain();
    ACTION_ThrowRelease(&ss.anim);
    EXPECT_EQ(g.roles.holder, GAME_ActorOffset(&first));
    EXPECT_EQ(g.thrower, 0u);
    EXPECT_EQ(first.controller, 3u);
    EXPECT_EQ(g.actorplay.chain[0], 2);
    // Without a thrower nothing happens.
    g.roles.holder = GAME_ActorOffset(&first);
    ACTION_ThrowRelease(&ss.anim);
    EXPECT_EQ(g.roles.holder, GAME_ActorOffset(&first));
}

TEST_F(ActorServices, SettlingGuardedOrdersAndTheBattersRunStart) {
    FieldActor &f = actor(3), &b = batter();
    // A fielder whose action word forbids orders gets none.
    f.action = 1u << 23;
    const int32_t to[3] = {f.anim.pos[0] + 200, 0, f.anim.pos[2]};
    ACTOR_MoveTo(&f, f.anim.pos, to, MOVEK_POSITION);
    EXPECT_FALSE(f.moveFlags & MOVEF_ACTIVE);
    f.action = 0;
    ACTOR_MoveTo(&f, f.anim.pos, to, MOVEK_POSITION);
    EXPECT_TRUE(f.moveFlags & MOVEF_ACTIVE);
    // Gathering after the game: the gathering motion toward the point.
    GameArea.gathering[2] = 3000;
    f.moveKind = MOVEK_GATHER;
    f.anim.queuedSeq = ANIM_NOQUEUE;
    const int32_t here[3] = {f.anim.pos[0], 0, f.anim.pos[2]};
    MOVE_To(&f, here, here, MOVEK_GATHER);
    EXPECT_EQ(f.anim.seq, 99);
    EXPECT_EQ(f.standBase, MOVEK_GATHER);
    // A move to a base ends with that base as its kind.
    FieldActor &s = actor(4);
    MOVE_To(&s, s.anim.pos, GameArea.basespots[2], MOVEK_BASE);
    ticksuntil([&] { return MOVE_Arrived(&s) != 0; });
    EXPECT_EQ(s.standBase, 2);
    // The batter's run start: a short ball, a right-handed normal swing.
    GameArea.timing.swing.kind = 1;
    UMP_SignalStart();
    ACTION_BatterRunStart(&b.anim);
    EXPECT_EQ(b.anim.seq, 27);
    EXPECT_EQ(b.action, 0u);
    EXPECT_EQ(b.runStart, 1);
    EXPECT_EQ(GameArea.umpires[0].signal, 0);
    EXPECT_EQ(b.anim.endCallback, CB_BATTERRUN);
    // A home run: one of two run starts drawn from the generator, looking at the ball.
    GameArea.ball.catchpt[2] = 7000;   // comes down 437 ft out
    auto before = GameRandomState;
    ACTION_BatterRunStart(&b.anim);
    EXPECT_EQ(GameRandomState, advanced(before, 1));
    EXPECT_TRUE(b.anim.seq == 0x6001 || b.anim.seq == 0x6003) << b.anim.seq;
    EXPECT_TRUE(b.anim.lookFlags & 4);
    EXPECT_EQ(b.anim.lookMode, 12);
}

TEST_F(ActorServices, TheLineUpGathersIntroducesTenAndEnds) {
    LINEUP_Start(0);
    int32_t took = ticksuntil([] { return LINEUP_Step() == 1; }, 4000);
    ASSERT_GT(took, 10 * 60);
    for (int32_t i = 0; i < 10; ++i) {
        FieldActor &a = actor(i);
        EXPECT_EQ(a.moveKind, MOVEK_GATHER) << i;
        EXPECT_NEAR(a.anim.pos[2], 128 * i, 80) << i;   // the wave carries him a little
    }
    EXPECT_EQ(GameArea.roles.batter, GAME_ActorOffset(&actor(9)));
    EXPECT_EQ(GameArea.actorplay.lineupindex, 10);
}
