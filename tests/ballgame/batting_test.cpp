// Batting on the generated motion set: the swing timing tables, the contact
// box and the samples, the batter's action chain and the swing control of a
// person and of the computer.
#include <cmath>
#include <cstddef>

#include "ballgame/atbat.h"
#include "ballgame/batting.h"
#include "ballgame/pitchcall.h"
#include "ballgame/playratings.h"
#include "data/playerdb.h"
#include "ballgame/fielding.h"
#include "ballgame/tuning.h"
#include "fieldfixture.h"

namespace {

constexpr int32_t ONE = 65536;

struct Batting : FieldTest {
    void SetUp() override {
        FieldTest::SetUp();
        BattingAimOption = 0;
        GameArea.status.battinghand = 0;
        GameArea.timing.swing = SwingState{};
        BATTING_ClearSwing();
    }
    void TearDown() override {
        BattingAimOption = 0;
        FieldTest::TearDown();
    }
    // The batter steered by controller 0 (a person) or by the computer.
    ControllerRecord &human() {
        batter().controller = 1;
        ControllerRecord &c = GameArea.controllers[0];
        c.direction = 0x400;
        return c;
    }
    PlayerCard &cardof(FieldActor &a, int32_t side, int32_t slot) {
        PlayerCard &c = GameArea.cards[side][slot];
        a.card = uint32_t(reinterpret_cast<uint8_t *>(&c) - reinterpret_cast<uint8_t *>(&GameArea));
        return c;
    }
    void box(int32_t out[6]) {
        for (int32_t k = 0; k < 6; ++k) out[k] = GameArea.timing.pitch.box[k];
    }
};

TEST_F(Batting, SwingTimersComeFromTheSwingMotionsEvents) {
    static constexpr int32_t motions[8] = {11, 8, 6, 5, 3, 0, 15, 13};
    for (int32_t k = 0; k < SWING_RECORDS; ++k) {
        const SwingTimer *r = BATTING_SwingTimerRecord(k);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->motion, motions[k]);
        // The window opens, the computer commits, it closes, the check
        // point passes, then the batter may run.
        EXPECT_LT(r->t6, r->t8) << k;
        EXPECT_LT(r->t8, r->t7) << k;
        EXPECT_LT(r->t7, r->t9) << k;
        EXPECT_LT(r->f9, r->f11) << k;
        EXPECT_EQ(r->tmid, (r->t6 + r->t7) / 2);
        EXPECT_EQ(r->f6, 12);   // the generated set's rate makes a frame a tick
        EXPECT_EQ(r->t6, r->f6);
        // The computer commits one tick before the window's middle, so a
        // pitch it judges right meets the middle of the window.
        if (k < 6) {
            EXPECT_EQ(r->t8 + 1, r->tmid) << k;
        }
    }
    EXPECT_EQ(BATTING_SwingTimerRecord(8), nullptr);
    // Kind and height choose the record; kinds 4 and 5 repeat 2 and 1.
    struct Case { int32_t kind, height, record; } cases[] = {
        {1, 0, 0}, {1, 1, 1}, {1, 2, 2}, {2, 0, 3}, {2, 2, 5}, {3, 1, 6}, {4, 1, 4}, {5, 2, 2}, {9, 1, 1},
    };
    for (const Case &c : cases) {
        GameArea.timing.swing.height = uint8_t(c.height);
        EXPECT_EQ(BATTING_SwingRecord(c.kind), c.record) << c.kind << "," << c.height;
        if (c.kind <= 5) {
            EXPECT_EQ(BATTING_SwingMiddle(c.kind, c.height), BATTING_SwingTimerRecord(c.record)->tmid);
        }
    }
    BATTING_FreeSwingTimers();
    EXPECT_EQ(BATTING_SwingTimerRecord(0), nullptr);
    EXPECT_EQ(BATTING_SwingTiming(), BATTING_NOTIMING);
    BATTING_BuildSwingTimers();
}

TEST_F(Batting, TheContactBoxFollowsTheAimAndShrinksForTheComputer) {
    int32_t b[6];
    // A person without the aim option: the plain box.
    ControllerRecord &c = human();
    BATTING_SetContactBox();
    box(b);
    EXPECT_EQ(b[0], 80);
    EXPECT_EQ(b[1], 25);
    EXPECT_EQ(b[2], -24);
    EXPECT_EQ(b[3], 24);
    EXPECT_EQ(b[4], 144);
    EXPECT_EQ(b[5], -128);
    // With the aim option the held direction picks a third of it.
    BattingAimOption = 1;
    struct Aim { uint16_t dir; int32_t top, bottom, left, right; } aims[] = {
        {0x400, 64, 40, -15, 15}, {0, 80, 56, -15, 15}, {0x80, 80, 56, -6, 24}, {0x200, 49, 25, -15, 15},
        {0x300, 64, 40, -24, 6},  {0x3A0, 80, 56, -24, 6},   // 0x3A0 snaps to 0x380, up and to the left
    };
    for (const Aim &a : aims) {
        c.direction = a.dir;
        BATTING_SetContactBox();
        box(b);
        EXPECT_EQ(b[0], a.top) << a.dir;
        EXPECT_EQ(b[1], a.bottom) << a.dir;
        EXPECT_EQ(b[2], a.left) << a.dir;
        EXPECT_EQ(b[3], a.right) << a.dir;
    }
    // A bunt keeps the plain box.
    GameArea.timing.swing.kind = 3;
    BATTING_SetContactBox();
    box(b);
    EXPECT_EQ(b[0], 80);
    EXPECT_EQ(b[2], -24);
    // The computer's box: 40 % as deep at the lowest skill, 90 % at skill 2
    // (and 3); narrower and lower-topped about the plain box's middle (52),
    // so it does not sink below the strike zone.
    batter().controller = 0;
    struct Cpu { uint32_t skill; int32_t nearv, farv, right, top, bottom; } cpus[] = {
        {0, 58, -51, 22, 77, 28}, {1, 101, -90, 23, 79, 26}, {2, 130, -115, 24, 79, 26}, {3, 130, -115, 24, 79, 26},
    };
    for (const Cpu &k : cpus) {
        GameSetupBlock.options = (GameSetupBlock.options & ~(3u << 11)) | k.skill << 11;
        BATTING_SetContactBox();
        box(b);
        EXPECT_EQ(b[4], k.nearv) << k.skill;
        EXPECT_EQ(b[5], k.farv) << k.skill;
        EXPECT_EQ(b[3], k.right) << k.skill;
        EXPECT_EQ(b[0], k.top) << k.skill;
        EXPECT_EQ(b[1], k.bottom) << k.skill;
    }
    GameSetupBlock.options &= ~(3u << 11);
}

TEST_F(Batting, SwingTimingRunsAcrossTheContactWindowOnly) {
    FieldActor &b = batter();
    struct Case { int32_t seq, frame, lo, hi; } cases[] = {
        {8, 11, BATTING_NOTIMING, BATTING_NOTIMING},   // before event 6
        {8, 12, -ONE, -ONE + ONE / 6},                   // the window opens: late
        {8, 15, -ONE / 6, ONE / 6},                      // the middle
        {8, 18, ONE - ONE / 6, ONE},                     // it closes: early
        {8, 19, BATTING_NOTIMING, BATTING_NOTIMING},
        {0, 15, -ONE / 6, ONE / 6},                      // a power swing too
        {15, 15, BATTING_NOTIMING, BATTING_NOTIMING},    // the bunt is timed by the swing control
        {159, 15, BATTING_NOTIMING, BATTING_NOTIMING},
    };
    for (const Case &c : cases) {
        ANIM_Play(&b.anim, c.seq, 0x80, c.frame);
        int32_t t = BATTING_SwingTiming();
        EXPECT_GE(t, c.lo) << c.seq << "@" << c.frame;
        EXPECT_LE(t, c.hi) << c.seq << "@" << c.frame;
    }
}

TEST_F(Batting, ContactSamplesMirrorForALeftHandedBatterAndOrderNineMisses) {
    GameState &g = GameArea;
    FieldActor &b = batter();
    ANIM_Play(&b.anim, 8, 0x80, 20);             // the end of the window: timing about +1
    BATTING_ZoneDefaults();
    g.timing.pitch.phase = 0;                    // the ball in the middle of the box
    // The ball at the box's left edge (u = -24), at the box's bottom.
    g.ball.pos[0] = g.ball.pos[2] = -17;         // u = -24
    g.ball.plate[1] = 25;
    struct Case { uint8_t hand; int32_t lateral; } cases[] = {{0, 0}, {1, ONE}};
    for (const Case &c : cases) {
        g.status.battinghand = c.hand;
        ASSERT_EQ(BATTING_TakeContact(), 1);
        EXPECT_NEAR(BattingSamples.lateral, c.lateral, 3000) << int(c.hand);
        EXPECT_NEAR(BattingSamples.vertical, 0, 1);
        EXPECT_EQ(BattingSamples.value, 0);
        EXPECT_EQ(BattingSamples.timing, ONE / 2);
    }
    // The bat has not come to a ball that is still ahead of it.
    ANIM_Play(&b.anim, 8, 0x80, 12);
    g.timing.pitch.phase = ONE / 2;
    EXPECT_EQ(BATTING_TakeContact(), 0);
    // Outside the box: no sample.
    ANIM_Play(&b.anim, 8, 0x80, 20);
    g.timing.pitch.phase = 4 * ONE;
    EXPECT_EQ(BATTING_TakeContact(), 0);
    // The manager's order 9: the swing always misses.
    g.timing.pitch.phase = 0;
    g.timing.swing.order = 9;
    EXPECT_EQ(BATTING_TakeContact(), 0);
}

TEST_F(Batting, BattersBoxesByPoint) {
    struct Case { int32_t u, v, box; uint32_t bits; } cases[] = {
        {-60, 0, 1, 0x01 | 0x02 | 0x20 | 0xCC}, {60, 0, 2, 0x01 | 0x10 | 0x20 | 0xCC}, {0, 0, 0, 0x01 | 0x20 | 0xCC},
        {-60, 70, 0, 0x01 | 0x02 | 0x20 | 0x88}, {-60, -40, 0, 0x01 | 0x02 | 0x20 | 0x44}, {-100, 0, 0, 0x02 | 0x20 | 0xCC},
    };
    for (const Case &c : cases) {
        // u = (x + z) / sqrt 2, v = (z - x) / sqrt 2.
        int32_t p[3] = {(c.u - c.v) * 46341 / 65536, 0, (c.u + c.v) * 46341 / 65536};
        EXPECT_EQ(BATTING_BoxAtPoint(p), c.box) << c.u << "," << c.v;
        EXPECT_EQ(BATTING_BoxBits(p), c.bits) << c.u << "," << c.v;
    }
}

TEST_F(Batting, ASwitchHitterBatsAgainstThePitchersHand) {
    GameState &g = GameArea;
    FieldActor &b = batter();
    PlayerCard &bc = cardof(b, 1, 0);
    PlayerCard &pc = cardof(pitcher(), 0, 1);
    struct Case { uint32_t bats, throws; uint8_t hand; int32_t x; } cases[] = {
        {0, 0, 0, -56}, {1, 0, 1, 56}, {2, 1, 0, -56}, {2, 0, 1, 56},
    };
    for (const Case &c : cases) {
        PLAYERDB_SetCardField(&bc, 7, c.bats);
        PLAYERDB_SetCardField(&pc, 11, c.throws);
        PLAYERDB_SetCardField(&bc, 29, 3);
        BATTING_BatterUp();
        EXPECT_EQ(g.status.battinghand, c.hand) << c.bats << "/" << c.throws;
        // The field's spot for his hand once fielding has laid it out.
        EXPECT_EQ(b.anim.pos[0] > 0, c.x > 0);
        EXPECT_EQ(b.anim.pos[0], FIELD_BatterSpot(c.hand)[0] ? FIELD_BatterSpot(c.hand)[0] : c.x);
        EXPECT_EQ(b.action, BAT_COMINGUP);
        EXPECT_EQ(b.anim.seq, 0x26);
        EXPECT_TRUE(ACTOR_Active(&b));
        EXPECT_EQ(g.timing.swing.stance, 3);
    }
}

TEST_F(Batting, TheAtBatChainsSetUpStepOutAndWait) {
    GameState &g = GameArea;
    FieldActor &b = batter();
    BATTING_BatterUp();
    b.atBat = 1;
    EXPECT_EQ(BATTING_BatterArrived(), 1);
    EXPECT_EQ(b.atBat & 1, 0);
    EXPECT_EQ(b.action, BAT_SETUP);
    EXPECT_EQ(b.anim.seq, BATTING_StanceSeq(0) - 1);
    EXPECT_EQ(BATTING_BatterReady(), 0);
    // At 0-0 a batter who has not stepped out does when the set-up ends...
    ASSERT_GE(ticksuntil([&] { return b.action != BAT_SETUP; }), 0);
    EXPECT_EQ(b.action, BAT_STEPPINGOUT);
    EXPECT_EQ(b.atBat & 1, 1);
    EXPECT_EQ(BATTING_BatterReady(), 0);
    // ... then waits, and the wait repeats; now he is ready for the pitch.
    ASSERT_GE(ticksuntil([&] { return b.action == BAT_WAITING; }), 0);
    EXPECT_EQ(b.anim.seq, BATTING_StanceSeq(3));
    EXPECT_EQ(BATTING_BatterReady(), 1);
    EXPECT_EQ(BATTING_InPlace(), 1);
    ticks(200);
    EXPECT_EQ(b.action, BAT_WAITING);
    // After one step-out he never steps out again in the at-bat.
    g.status.balls = 1;
    for (int32_t k = 0; k < 8; ++k) {
        BATTING_SetAction(7);
        ASSERT_GE(ticksuntil([&] { return b.action != BAT_SETUP; }), 0);
        EXPECT_EQ(b.action, BAT_WAITING);
    }
    // In the home-run contest he never steps out.
    b.atBat = 0;
    g.status.balls = 0;
    g.status.contest = 1;
    BATTING_SetAction(7);
    ASSERT_GE(ticksuntil([&] { return b.action != BAT_SETUP; }), 0);
    EXPECT_EQ(b.action, BAT_WAITING);
    g.status.contest = 0;
}

TEST_F(Batting, AReadyBatterReactsToThePitchByItsAimCell) {
    GameState &g = GameArea;
    FieldActor &b = batter();
    BATTING_BatterUp();
    struct Case { uint32_t action; uint8_t cell; int32_t seq; uint32_t after; } cases[] = {
        {BAT_READY, 12, 0x24, BAT_TAKING}, {BAT_READY, 9, 0x24, BAT_TAKING}, {BAT_READY, 3, 0x23, BAT_REACTING},
        {BAT_READY, 8, 0x23, BAT_REACTING}, {BAT_SWINGING, 3, -1, BAT_SWINGING}, {BAT_WAITING, 12, -1, BAT_WAITING},
        {BAT_HOLDBUNT, 12, -1, BAT_HOLDBUNT},
    };
    for (const Case &c : cases) {
        ANIM_Play(&b.anim, 159, 0x80, 0);
        b.action = c.action;
        g.timing.pitchCell = c.cell;
        BATTING_PitchReaction();
        EXPECT_EQ(b.action, c.after) << int(c.cell);
        EXPECT_EQ(b.anim.seq, c.seq < 0 ? 159 : c.seq) << int(c.cell);
    }
    // The reaction ends back in the set-up.
    b.action = BAT_READY;
    g.timing.pitchCell = 2;
    BATTING_PitchReaction();
    ASSERT_GE(ticksuntil([&] { return b.action == BAT_SETUP; }), 0);
}

TEST_F(Batting, ABuntIsPulledBackOnlyOnceSquaredAndActionZeroWaits) {
    GameState &g = GameArea;
    FieldActor &b = batter();
    BATTING_BatterUp();
    BATTING_SetAction(1);
    EXPECT_EQ(b.action, BAT_SQUARING);
    EXPECT_EQ(b.anim.seq, 15);
    EXPECT_EQ(b.swingTimers, uint32_t(1 + SWING_BUNTRECORD));
    BATTING_SetAction(3);   // still squaring: no pull-back yet
    EXPECT_EQ(b.action, BAT_SQUARING);
    BATTING_SetAction(0);   // no ready stance while bunting
    EXPECT_EQ(b.action, BAT_SQUARING);
    // The squaring ends: he holds the bunt while the pitch is live.
    g.ball.active = 1;
    ASSERT_GE(ticksuntil([&] { return b.action == BAT_HOLDBUNT; }), 0);
    EXPECT_EQ(b.anim.seq, 13);
    // The catcher has the ball: he pulls it back and recovers into the wait.
    g.ball.active = 0;
    g.roles.holder = g.roles.catcher;
    BATTING_SetAction(3);
    EXPECT_EQ(b.action, BAT_PULLBACK);
    EXPECT_EQ(b.anim.seq, 14);
    ASSERT_GE(ticksuntil([&] { return b.action == BAT_WAITING; }), 0);
}

TEST_F(Batting, ASwingingStrikeoutPlaysTheReactionThenTheBatterIsOut) {
    GameState &g = GameArea;
    FieldActor &b = batter();
    BATTING_BatterUp();
    g.timing.swing.kind = 1;
    BATTING_SetAction(4);
    EXPECT_EQ(b.action, BAT_SWINGING);
    EXPECT_EQ(b.anim.seq, 8);   // the middle-height normal swing
    g.status.strikes = 3;
    g.status.strikeout = 1;
    ASSERT_GE(ticksuntil([&] { return b.action == BAT_STRUCKOUT; }), 0);
    EXPECT_GE(b.anim.seq, 0x9000);
    EXPECT_LE(b.anim.seq, 0x9003);
    ASSERT_GE(ticksuntil([&] { return b.action == BAT_OUT; }), 0);
    // Without a strikeout the swing follows through and sets up again.
    BATTING_BatterUp();
    g.status.strikes = 1;
    g.status.strikeout = 0;
    g.timing.swing.kind = 2;
    BATTING_SetAction(4);
    EXPECT_EQ(b.anim.seq, 3);
    ASSERT_GE(ticksuntil([&] { return b.action == BAT_CHECKED; }), 0);
    EXPECT_EQ(b.anim.seq, 2);   // the power follow-through
    ASSERT_GE(ticksuntil([&] { return b.action == BAT_SETUP; }), 0);
}

TEST_F(Batting, AHitBatterReactsByThePitchsHeight) {
    GameState &g = GameArea;
    FieldActor &b = batter();
    // A pitch well above the zone's top.
    g.ball.precise[0] = -20 << 16;
    g.ball.precise[2] = 20 << 16;
    g.ball.precise[1] = 120 << 16;
    g.ball.vel[0] = 1 << 16;
    g.ball.vel[2] = -(1 << 16);
    struct Case { uint8_t hand; int32_t seq, other; } cases[] = {{0, 0x14, 0x15}, {1, 0x13, 0x16}};
    for (const Case &c : cases) {
        BATTING_BatterUp();
        g.status.battinghand = c.hand;
        g.timing.pitch.hitbypitch = 1;
        BATTING_HitByPitch();
        EXPECT_TRUE(b.anim.seq == c.seq || b.anim.seq == c.other) << b.anim.seq;
        EXPECT_EQ(b.action, BAT_HIT);
        EXPECT_EQ(b.anim.endCallback, CB_BATTERTOFIRSTFORCED);
    }
    // A close call: the flinch, and the code is spent.
    BATTING_BatterUp();
    g.timing.pitch.hitbypitch = 2;
    BATTING_HitByPitch();
    EXPECT_EQ(b.anim.seq, 0x10);
    EXPECT_EQ(b.action, BAT_REACTING);
    EXPECT_EQ(g.timing.pitch.hitbypitch, 0);
}

TEST_F(Batting, APersonSwingsChecksAndBunts) {
    GameState &g = GameArea;
    FieldActor &b = batter();
    ControllerRecord &c = human();
    BATTING_BatterUp();
    BATTING_SetAction(0);
    ASSERT_EQ(b.action, BAT_READY);
    g.ball.active = 1;
    g.ball.countdown = 200;
    g.timing.pitch.phase = 4 * ONE;
    // Nothing pressed: nothing happens.
    EXPECT_EQ(BATTING_Swing(), 0);
    EXPECT_EQ(g.timing.swing.started, 0);
    // The swing button starts a normal swing.
    c.held = BATBTN_SWING;
    EXPECT_EQ(BATTING_Swing(), 0);
    EXPECT_EQ(g.timing.swing.kind, 1);
    EXPECT_EQ(b.action, BAT_SWINGING);
    EXPECT_EQ(g.status.swing, 1);
    // Let go before the check point: the swing is checked at event 9.
    c.held = 0;
    const SwingTimer *r = BATTING_SwingTimerRecord(int32_t(b.swingTimers) - 1);
    ASSERT_NE(r, nullptr);
    int32_t n = 0;
    while (b.action == BAT_SWINGING && n < 60) {
        BATTING_Swing();
        ANIM_Advance(&b.anim);
        ++n;
    }
    EXPECT_EQ(b.action, BAT_CHECKED);
    EXPECT_EQ(b.anim.seq, 10);
    EXPECT_EQ(g.timing.swing.started, 0);
    EXPECT_EQ(g.status.swing, 0);
    EXPECT_EQ(b.anim.endCallback, CB_BAT_RECOVERY);
    // The bunt button squares; held 12 ticks with the ball in the box it
    // meets the ball with timing 0.
    BATTING_BatterUp();
    BATTING_SetAction(0);
    BATTING_ClearSwing();
    c.held = BATBTN_BUNT;
    BATTING_Swing();
    EXPECT_EQ(b.action, BAT_SQUARING);
    g.timing.pitch.phase = 4 * ONE;
    for (int32_t k = 0; k < 11; ++k) EXPECT_EQ(BATTING_Swing(), 0);
    g.timing.pitch.phase = ONE / 4;
    EXPECT_EQ(BATTING_Swing(), 1);
    EXPECT_EQ(BattingSamples.value, 0);
    // Letting go of it pulls the bunt back once squared.
    BATTING_BatterUp();
    BATTING_SetAction(1);
    ticksuntil([&] { return b.action == BAT_HOLDBUNT; });
    c.held = 0;
    g.ball.countdown = 200;
    g.timing.pitch.phase = 4 * ONE;   // the ball is not in the box: nothing to meet
    EXPECT_EQ(BATTING_Swing(), 0);
    EXPECT_EQ(b.action, BAT_PULLBACK);
}

TEST_F(Batting, AFinishedPowerSwingIsEarlyAndASwingBeforeEventSixAtThePlateIsLate) {
    GameState &g = GameArea;
    FieldActor &b = batter();
    BATTING_BatterUp();
    g.ball.active = 1;
    g.ball.countdown = 100;
    SwingState &w = g.timing.swing;
    w.kind = 2;
    w.started = 1;
    BATTING_SetAction(4);
    const SwingTimer *r = BATTING_SwingTimerRecord(int32_t(b.swingTimers) - 1);
    ASSERT_NE(r, nullptr);
    w.ticks = uint8_t(r->t7 + 1);
    g.timing.pitch.phase = 4 * ONE;   // the ball has not come yet
    BATTING_Swing();
    EXPECT_EQ(BattingSamples.value, ONE);
    // Late: the ball reaches the plate while the swing is short of event 6.
    w.ticks = 1;
    g.ball.countdown = 0;
    EXPECT_EQ(BATTING_Swing(), -1);
    EXPECT_EQ(BattingSamples.value, -ONE);
    EXPECT_EQ(g.status.swing, 1);
}

TEST_F(Batting, TheComputerTakesUnderOrderTenAndFarPitchesRarelyTempt) {
    GameState &g = GameArea;
    FieldActor &b = batter();
    auto pitchat = [&](int32_t u, int32_t height) {
        BATTING_ClearSwing();
        b.action = BAT_READY;
        g.ball.active = 1;
        g.ball.countdown = 20;
        g.throwtarget = g.roles.catcher;
        g.status.lastpitch = 0;
        g.timing.pitch.hitbypitch = 0;
        BATTING_ZoneDefaults();
        BATTING_SetContactBox();
        // 12 units in front of the box's middle, coming in at 16 a tick.
        int32_t v = (g.timing.pitch.box[4] + g.timing.pitch.box[5]) / 2 + 12 * 16;
        int32_t x = (u - v) * 46341 / 65536, z = (u + v) * 46341 / 65536;
        g.ball.pos[0] = x;
        g.ball.pos[2] = z;
        g.ball.pos[1] = height;
        g.ball.vel[0] = 16 * 46341;
        g.ball.vel[2] = -16 * 46341;
        g.ball.vel[1] = 0;
        return BATTING_StartSwing();
    };
    int32_t middle = 0, far = 0;
    for (int32_t k = 0; k < 200; ++k) {
        middle += pitchat(0, 50 + 12 * 12 * 9320 / 65536 / 2);
        far += pitchat(60, 50);
    }
    EXPECT_GT(middle, 180);   // a pitch down the middle is nearly always swung at
    EXPECT_LT(far, 10);
    // Two strikes at skill 2 swing at a pitch off the plate more often.
    GameSetupBlock.options = (GameSetupBlock.options & ~(3u << 11)) | 2u << 11;
    int32_t plain = 0, twostrikes = 0;
    for (int32_t k = 0; k < 400; ++k) {
        g.status.strikes = 0;
        plain += pitchat(22, 50);
        g.status.strikes = 2;
        twostrikes += pitchat(22, 50);
    }
    EXPECT_GT(twostrikes, plain + 40);
    // How often a pitch 14 units off the middle is swung at (contact step 4
    // of the card-less batter: threshold 14 x 950 x the tuned 1.4, times 1.5
    // at the lower control levels, the harder computer settings): the
    // easiest computer is the least choosy.
    g.status.strikes = 0;
    ASSERT_EQ(BallTune.takethreshold, 91750);
    struct Choosy { uint32_t skill; int32_t lo, hi; } choosy[] = {
        {0, 145, 200},   // 1 - 18620/32768 = 43 % of 400
        {1, 35, 85},     // 1 - 27930/32768 = 15 %
        {2, 35, 85},
        {3, 35, 85},
    };
    for (const Choosy &k : choosy) {
        GameSetupBlock.options = (GameSetupBlock.options & ~(3u << 11)) | k.skill << 11;
        int32_t swung = 0;
        for (int32_t n = 0; n < 400; ++n) swung += pitchat(14, 50 + 12 * 12 * 9320 / 65536 / 2);
        EXPECT_GE(swung, k.lo) << k.skill;
        EXPECT_LE(swung, k.hi) << k.skill;
    }
    GameSetupBlock.options &= ~(3u << 11);
    g.status.strikes = 0;
    // The manager's order 10 takes every pitch.
    g.timing.swing.order = 10;
    for (int32_t k = 0; k < 20; ++k) EXPECT_EQ(pitchat(0, 50), 0);
}

using Pitching = FieldTest;

TEST_F(Pitching, ThePitchClockHoldsTheComputerLongerWithRunnersOn) {
    GameState &g = GameArea;
    struct Case { uint32_t controller; uint8_t bases; int32_t first, second, wait; } cases[] = {
        {0, 0, 80, 120, 81}, {0, 1, 180, 120, 121}, {1, 0, 1, 1, 2}, {1, 4, 20, 1, 2},
    };
    for (const Case &c : cases) {
        pitcher().controller = c.controller;
        g.status.bases = c.bases;
        g.timing.clock = 500;
        ATBAT_SetPitchDelay(1);
        EXPECT_EQ(g.timing.pitchDeadline[0], 500u + uint32_t(c.first));
        EXPECT_EQ(g.timing.pitchDeadline[1], 500u + uint32_t(c.second));
        int32_t n = 0;
        while (!ATBAT_DeadlinePassed() && n < 400) ++g.timing.clock, ++n;
        EXPECT_EQ(n, c.wait) << c.controller << " " << int(c.bases);
        // A lead change moves only the first deadline.
        ATBAT_SetPitchDelay(0);
        EXPECT_EQ(g.timing.pitchDeadline[1], 500u + uint32_t(c.second));
    }
    pitcher().controller = 0;
    g.status.bases = 0;
    // The meter counts held ticks of a person's release buttons.
    pitcher().controller = 1;
    ATBAT_ResetPitchChoice();
    g.controllers[0].held = PITCHBTN_RELEASEA;
    ATBAT_MeterTick();
    ATBAT_MeterTick();
    g.controllers[0].held = 0;
    ATBAT_MeterTick();
    EXPECT_EQ(g.timing.meterHeld, 2);
    EXPECT_EQ(g.timing.meterTotal, 3);
    pitcher().controller = 0;
}

TEST_F(Pitching, APersonChoosesAimsReleasesAndPicksOff) {
    GameState &g = GameArea;
    FieldActor &p = pitcher();
    PitchingCard &card = g.pitchingcards[0][0];
    card.mask = 0b101;   // types 0 and 2
    card.ratinga[0] = 80;
    card.ratinga[1] = 70;
    card.energy = 100;
    p.controller = 1;
    ControllerRecord &c = g.controllers[0];
    c.direction = 0x400;
    g.timing.clock = 1000;   // past both deadlines
    int32_t list[4];
    ASSERT_EQ(ATBAT_PitcherRepertoire(list), 2);
    EXPECT_EQ(list[1], 2);
    g.status.nextpitch = ATBAT_NOPITCH;
    EXPECT_EQ(ATBAT_Update(1), 0);   // nothing chosen yet
    EXPECT_EQ(g.status.nextpitch, ATBAT_NOPITCH);
    c.pressed = PITCHBTN_SLOTS[1];   // the second type button
    EXPECT_EQ(ATBAT_Update(1), 0);
    EXPECT_EQ(g.status.nextpitch, 2);
    c.pressed = 0;
    // Release B with a direction: inside the zone in that direction.
    struct Case { uint32_t held; uint16_t dir; int32_t released; int32_t cell; } cases[] = {
        {PITCHBTN_RELEASEB, 0x100, 1, 2}, {PITCHBTN_RELEASEB, 0x400, 1, 8}, {PITCHBTN_RELEASEA, 0x200, 1, 13},
        {PITCHBTN_RELEASEA, 0x3C0, 1, 9},   // 0x3C0 is nearer up than up-left
    };
    for (const Case &k : cases) {
        g.status.nextpitch = 2;
        c.held = k.held;
        c.direction = k.dir;
        EXPECT_EQ(ATBAT_Update(1), k.released) << k.held << " " << k.dir;
        EXPECT_EQ(g.timing.pitchCell, k.cell) << k.held << " " << k.dir;
    }
    EXPECT_EQ(g.timing.effort, 65535);   // button A: full effort
    // Release A with no direction gives no aim: back to choosing.
    g.status.nextpitch = 2;
    c.held = PITCHBTN_RELEASEA;
    c.direction = 0x400;
    EXPECT_EQ(ATBAT_Update(1), 0);
    EXPECT_EQ(g.status.nextpitch, ATBAT_NOPITCH);
    // A pick-off move toward home is a pitch-out released at once for 1.8.
    GameArea.energyfraction = 0;
    card.energy = 100;
    c.held = PITCHBTN_THROW;
    c.direction = 0x200;
    EXPECT_EQ(ATBAT_Update(1), 1);
    EXPECT_EQ(g.status.nextpitch, 8);
    EXPECT_EQ(g.timing.pitchCell, 11);
    EXPECT_EQ(card.energy, 98);
    EXPECT_EQ(GameArea.energyfraction, 0x10000u - 0xCCCC);
    // Toward first: the runner there is chosen and no pitch is released.
    g.status.nextpitch = ATBAT_NOPITCH;
    g.status.runnerselection = 19;
    c.direction = 0x100;
    EXPECT_EQ(ATBAT_Update(1), 0);
    EXPECT_EQ(g.status.runnerselection, 1);
    EXPECT_EQ(p.action, ACTION_PICKOFF);
    // The throw starts once the fielders are in place and the clock allows.
    EXPECT_EQ(PLAY_PickoffCheck(), 1);
    EXPECT_EQ(g.throwtarget, g.roles.first);
    EXPECT_EQ(p.anim.seq, 148);
    EXPECT_EQ(p.anim.endCallback, CB_THROWRELEASE);
    GameArea.energyfraction = 0;
}

TEST_F(Pitching, TheComputerPicksOffTheLeadRunnerMoreThanTheOthers) {
    auto before = GameRandomState;
    const int32_t none[3] = {-99, -99, -99};
    EXPECT_EQ(PLAY_CpuPickoffChoice(none, 200, 2), 19);
    EXPECT_EQ(GameRandomState, before);   // no runner, no draw
    struct Case { int32_t lead[3]; int32_t rating, skill, base, expected; } cases[] = {
        {{8, -99, -99}, 200, 2, 1, 4000},    // the lead runner with all his lead
        {{8, -99, -99}, 100, 2, 1, 8000},    // a poor pick-off arm throws over twice as often
        {{-8, -99, -99}, 200, 2, 1, 400},
        {{8, -99, -99}, 200, 0, 1, 1200},
        {{8, 8, -99}, 200, 2, 1, 2000},      // not the lead runner: half
    };
    for (const Case &c : cases) {
        int32_t n = 6000, hits = 0;
        for (int32_t k = 0; k < n; ++k) hits += PLAY_CpuPickoffChoice(c.lead, c.rating, c.skill) == c.base;
        double expect = double(n) * c.expected / 32768;
        EXPECT_NEAR(hits, expect, 4 * std::sqrt(expect) + 5) << c.base << " " << c.expected;
    }
}

TEST_F(Pitching, DeliveryStylesComeFromTheCardsFlags) {
    GameState &g = GameArea;
    PitchingCard &card = g.pitchingcards[0][0];
    auto flag = [](int32_t field) { return 1u << (19 + field - 63); };
    struct Case { uint32_t flags; int32_t windup, stretch, nowindup, hold, delivery; } cases[] = {
        {0, 0, 0, 0, 0x80, 0x81},
        {flag(70), 2, 0, 0, 0x82, 0x83},                  // wind-up style 3
        {flag(68) | flag(72), 0, 0, 0, 0x80, 0x81},       // the first set flag wins
        {flag(65), 10, 2, 1, 0x76, 0x77},                 // no wind-up: set-position style 3 stands in
        {flag(75), 7, 5, 1, 0x76, 0x77},                  // the sixth set-position style
    };
    for (const Case &c : cases) {
        card.role = c.flags;
        EXPECT_EQ(ATBAT_WindupStyle(), c.windup) << c.flags;
        EXPECT_EQ(ATBAT_NoWindup(), c.nowindup) << c.flags;
        EXPECT_EQ(ATBAT_StretchStyle(), c.stretch) << c.flags;
        ATBAT_PlayWindupSet(0);
        EXPECT_EQ(pitcher().anim.seq, c.hold);
        EXPECT_EQ(pitcher().action, ACTION_HOLDSET);
        EXPECT_EQ(pitcher().anim.facing, 0x280);
        ATBAT_PlayWindupDelivery();
        EXPECT_EQ(pitcher().anim.seq, c.delivery);
    }
    // A hold that is already playing goes on from its last frame.
    card.role = 0;
    ATBAT_PlayStretchSet(0);
    ticks(5);
    ATBAT_PlayStretchSet(1);
    EXPECT_EQ(pitcher().anim.seq, 0x72);
    EXPECT_EQ(pitcher().anim.frame, pitcher().anim.frameTotal - 1);
}

TEST_F(Pitching, TheManagersRulesGiveThePitchOrder) {
    GameState &g = GameArea;
    struct Case { int32_t pitchout, walk; uint8_t order; } cases[] = {{0, 0, 0}, {1, 0, 5}, {0, 1, 7}, {1, 1, 7}};
    static int32_t PitchOut, Walk;
    PLAY_PitchOutRule = [] { return PitchOut; };
    PLAY_WalkRule = [] { return Walk; };
    for (const Case &c : cases) {
        PitchOut = c.pitchout;
        Walk = c.walk;
        PLAY_CpuPitchOrder();
        EXPECT_EQ(g.pitchorder, c.order);
    }
    // Without the seams the manager's own tables decide: none are loaded here.
    PLAY_PitchOutRule = nullptr;
    PLAY_WalkRule = nullptr;
    g.pitchorder = 0;
    PLAY_CpuPitchOrder();
    EXPECT_EQ(g.pitchorder, 0);
}

}  // namespace
