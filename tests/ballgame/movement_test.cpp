// Movement orders: the 8000-unit limit, standing on the spot, arrival on the
// planned tick with the callback once, the run cycle matched to the ground
// speed (and ending on the arrival tick when a motion is queued), the hurry
// gait, the wall-blocked leg, the speed rules, the built-in run paths and
// their scripted actions, and the head look.
#include "ballgame/tuning.h"
#include "fieldfixture.h"
#include "motion/banks.h"

namespace {

int32_t Arrivals;
void countarrival(AnimHead *) { ++Arrivals; }
constexpr uint32_t TESTCALLBACK = 63;

int32_t naturalspeed(int32_t seq, int32_t scale) {
    AnimSequence s;
    EXPECT_TRUE(ANIM_Lookup(seq, &s));
    return int32_t(int64_t(s.travelz) * scale / 2400 * int32_t(s.rate) / s.total);
}

int32_t FakeWallZ = 1000;
int32_t fakewall(const int32_t a[3], const int32_t b[3]) {
    return (a[2] < FakeWallZ) != (b[2] < FakeWallZ) ? 1 : 0;
}

}  // namespace

using Movement = FieldTest;

TEST_F(Movement, OrdersOfEightThousandAreTakenLongerOnesRefused) {
    FieldActor &f = actor(3);
    int32_t from[3] = {f.anim.pos[0], 0, f.anim.pos[2]};
    int32_t far[3] = {from[0] + 4800, 0, from[2] + 6400};   // exactly 8000
    MOVE_To(&f, f.anim.pos, far, MOVEK_POSITION);
    ASSERT_TRUE(f.moveFlags & MOVEF_ACTIVE);
    EXPECT_EQ(f.moveTarget[0], far[0]);
    EXPECT_GT(f.moveTicks, 0);
    ticks(3);
    int32_t left = f.moveTicks;
    int32_t farther[3] = {from[0], 0, f.anim.pos[2] + 8001};
    EXPECT_EQ(MOVE_Start(&f, f.anim.pos, farther, MOVEK_POSITION), 0);
    MOVE_To(&f, f.anim.pos, farther, MOVEK_POSITION);
    // The refused order leaves the running one as it was.
    EXPECT_EQ(f.moveTarget[0], far[0]);
    EXPECT_EQ(f.moveTarget[2], far[2]);
    EXPECT_EQ(f.moveTicks, left);
    ticks(1);
    EXPECT_LT(f.moveTicks, left);
}

TEST_F(Movement, AFielderSentToHisOwnSpotStandsAtOnce) {
    FieldActor &f = actor(4);
    ANIM_Play(&f.anim, 0x41, 0, 0);
    MOVE_To(&f, f.anim.pos, f.anim.pos, MOVEK_POSITION);
    EXPECT_TRUE(MOVE_Arrived(&f));
    EXPECT_FALSE(f.moveFlags & MOVEF_ACTIVE);
    EXPECT_EQ(f.anim.seq, 159);   // stood facing the batter, no run cycle
    EXPECT_EQ(f.anim.facing, MOVE_Direction(f.anim.pos, batter().anim.pos));
    EXPECT_EQ(f.standBase, MOVEK_POSITION);
    // A batting-side actor: nothing to do.
    FieldActor &r = actor(15);
    int32_t seq = r.anim.seq, facing = r.anim.facing;
    MOVE_To(&r, r.anim.pos, r.anim.pos, MOVEK_SECOND);
    EXPECT_EQ(r.anim.seq, seq);
    EXPECT_EQ(r.anim.facing, facing);
}

TEST_F(Movement, AnOrderArrivesOnItsPlannedTickWithTheRunCycleMatchedToTheSpeed) {
    AnimCallbacks[TESTCALLBACK] = countarrival;
    Arrivals = 0;
    FieldActor &f = actor(5);
    int32_t to[3] = {f.anim.pos[0] + 300, 0, f.anim.pos[2] + 400};   // 500 away
    MOVE_To(&f, f.anim.pos, to, MOVEK_POSITION);
    f.arriveCallback = TESTCALLBACK;
    int32_t planned = f.moveTicks;
    EXPECT_EQ(planned, int32_t((int64_t(500) << 16) / f.runSpeed));
    EXPECT_EQ(f.gait, 7);
    EXPECT_EQ(f.anim.seq, MOVE_GaitSequence(7));
    EXPECT_EQ(f.standBase, MOVEK_NONE);
    // Stride matches ground speed: playback speed x natural speed = run speed.
    int32_t natural = naturalspeed(f.anim.seq, f.anim.heightScale);
    EXPECT_NEAR(double(f.anim.speed) * natural / 65536.0, f.runSpeed, f.runSpeed / 100.0);
    EXPECT_EQ(f.anim.facing, MOVE_Direction(FieldSpots[5], to));
    int32_t took = ticksuntil([&] { return MOVE_Arrived(&f) != 0; });
    EXPECT_NEAR(took, planned, 1);
    EXPECT_EQ(f.anim.pos[0], to[0]);
    EXPECT_EQ(f.anim.pos[2], to[2]);
    EXPECT_FALSE(f.moveFlags & MOVEF_ACTIVE);
    EXPECT_EQ(f.anim.seq, 159);   // the fielder's arrival stands him
    ticks(5);
    EXPECT_EQ(Arrivals, 1);
    AnimCallbacks[TESTCALLBACK] = nullptr;
}

TEST_F(Movement, WithAQueuedMotionTheCycleEndsOnTheArrivalTick) {
    FieldActor &f = actor(2);
    f.anim.queuedSeq = 0x41;   // a catch waits at the end of the run
    f.anim.queuedFacing = 0;
    f.anim.queuedScale = 0x10000;
    int32_t to[3] = {f.anim.pos[0] - 357, 0, f.anim.pos[2] + 211};
    MOVE_To(&f, f.anim.pos, to, MOVEK_POSITION);
    int32_t total = ANIM_SequenceTotal(f.gaitSeq), lastframe = -1;
    ticksuntil([&] {
        if (MOVE_Arrived(&f)) return true;
        lastframe = f.anim.frame;
        return false;
    });
    EXPECT_EQ(f.anim.seq, 0x41);
    // The cycle's last frame (give or take the tick's rounding) came just before.
    EXPECT_GE(lastframe, total - 3);
}

TEST_F(Movement, HurryRunsTheSprintGaitAndRunsDownToTheNormalOne) {
    FieldActor &f = actor(7);
    int32_t to[3] = {f.anim.pos[0] + 2000, 0, f.anim.pos[2]};
    MOVE_To(&f, f.anim.pos, to, MOVEK_POSITION);
    int32_t normal = f.runSpeed;
    ACTOR_SetHurry(&f, 10);
    EXPECT_EQ(f.gait, 8);
    EXPECT_EQ(f.anim.seq, MOVE_GaitSequence(8));
    EXPECT_GT(f.runSpeed, normal);
    ticks(10);
    EXPECT_EQ(f.hurry, 0);
    EXPECT_EQ(f.gait, 7);
    EXPECT_EQ(f.runSpeed, normal);
    EXPECT_EQ(f.anim.seq, MOVE_GaitSequence(7));
}

TEST_F(Movement, AWallOnTheLegStopsHimShortAndStandsHim) {
    auto saved = AnimGame.wallcrossed;
    AnimGame.wallcrossed = fakewall;
    FieldActor &f = actor(2);   // first baseman at z 1400
    int32_t start[3] = {-150, 0, 800};
    ACTOR_Place(&f, start, 159, 0);
    int32_t to[3] = {-150, 0, 1200};
    MOVE_To(&f, f.anim.pos, to, MOVEK_POSITION);
    EXPECT_TRUE(f.flagsB & ACTB_WALLBLOCKED);
    ticksuntil([&] { return !(f.moveFlags & MOVEF_ACTIVE); }, 400);
    EXPECT_LT(f.anim.pos[2], FakeWallZ);
    EXPECT_GT(f.anim.pos[2], FakeWallZ - 20);
    EXPECT_EQ(f.moveTarget[2], f.anim.pos[2]);
    EXPECT_TRUE(MOVE_Arrived(&f));
    EXPECT_EQ(f.anim.seq, 159);
    // A leg with no wall is not marked.
    int32_t back[3] = {-150, 0, 600};
    MOVE_To(&f, f.anim.pos, back, MOVEK_POSITION);
    EXPECT_FALSE(f.flagsB & ACTB_WALLBLOCKED);
    AnimGame.wallcrossed = saved;
}

TEST_F(Movement, RunSpeedFromRatingsPaceOptionsAndWeight) {
    FieldActor &r = actor(12), &f = actor(3), &of = actor(7);
    auto card = [](FieldActor &a) -> PlayerCard & { return GameArea.cards[ACTOR_Side(&a)][ACTOR_RosterSlot(&a)]; };
    auto setspeed = [&](FieldActor &a, uint32_t v) { PLAYERDB_SetCardField(&card(a), 22, v); };
    auto weight = [&](FieldActor &a, uint32_t w) { card(a).w[4] = (card(a).w[4] & ~(0x3Fu << 9)) | w << 9; };
    const int32_t top = 0x76e5d, rating255 = int32_t(int64_t(255) * 0x607 * 0x641f / 65536) + 0x5159e;
    setspeed(r, 99);
    EXPECT_EQ(PLAYERDB_CardField(&card(r), 22), 99u);
    // A runner at 99 on the batting side: 0.5 x (7.43 + 5.87), at the tuned pace.
    const int32_t gait = int32_t(int64_t(0x8000) * BallTune.runnerpace >> 16);
    EXPECT_EQ(ACTOR_RunSpeed(&r), ANIM_Mul16(gait, rating255 + 0x5dddd));
    EXPECT_NEAR(ACTOR_RunSpeed(&r) / 65536.0, 0.5 * (7.43 + 5.87) * BallTune.runnerpace / 65536.0, 0.01);
    weight(r, 11);
    EXPECT_EQ(ACTOR_RunSpeed(&r), ANIM_Mul16(gait, ANIM_Mul16(rating255 + 0x5dddd, 0xc000)));
    weight(r, 30);
    EXPECT_EQ(ACTOR_RunSpeed(&r), ANIM_Mul16(gait, ANIM_Mul16(rating255 + 0x5dddd, 0x8000)));
    weight(r, 0);
    // Paces and the top-speed override (cleared once used).
    r.flagsA |= 1u << ACTA_PACESHIFT;
    EXPECT_EQ(ACTOR_RunSpeed(&r), ANIM_Mul16(0x10000, 0x4b17e));
    r.flagsA = (r.flagsA & ~ACTA_PACE) | 2u << ACTA_PACESHIFT;
    EXPECT_EQ(ACTOR_RunSpeed(&r), 0x1f49f);
    r.flagsA &= ~ACTA_PACE;
    r.flagsB |= 6;
    EXPECT_EQ(ACTOR_RunSpeed(&r), top);
    EXPECT_EQ(r.flagsB & ACTB_SPEEDOVERRIDE, 0u);
    EXPECT_NE(ACTOR_RunSpeed(&r), top);
    // Fielders run at the computer skill's factor; outfielders 0.95 of it.
    setspeed(f, 0);
    setspeed(of, 0);
    const int32_t base = 0x5159e;
    struct Case { uint32_t skill; int32_t factor; } cases[] = {{0, 0xd999}, {1, 0xd999}, {2, 0xe666}, {3, 0x10000}};
    for (const Case &c : cases) {
        GameSetupBlock.options = (GameSetupBlock.options & ~(3u << 11)) | c.skill << 11;
        EXPECT_EQ(ACTOR_RunSpeed(&f), ANIM_Mul16(c.factor, base)) << c.skill;
        EXPECT_EQ(ACTOR_RunSpeed(&of), ANIM_Mul16(ANIM_Mul16(c.factor, 0xf333), base)) << c.skill;
    }
    // A human-controlled fielder at difficulty 0 runs at 1.1.
    f.controller = 1;
    GameSetupBlock.options &= ~(3u << 9);
    EXPECT_EQ(ACTOR_RunSpeed(&f), ANIM_Mul16(0x11999, base));
    f.controller = 0;
    // The pitcher runs as a 255 whatever his card says; three players are fast.
    EXPECT_EQ(ACTOR_RunSpeed(&pitcher()), ANIM_Mul16(0x10000, rating255));
    GameArea.rosterids[0][3] = 816;
    EXPECT_EQ(ACTOR_RunSpeed(&f), 0x138e38);
}

TEST_F(Movement, TheBatterRunsThroughFirstTurnsBackAndStandsOnTheBag) {
    FieldActor &b = batter();
    MOVE_To(&b, b.anim.pos, GameArea.basespots[1], MOVEK_FIRST);
    ASSERT_EQ(b.wayCount, 6);
    EXPECT_EQ(b.waypoints[5].y, MOVE_LASTY);
    EXPECT_EQ(b.moveTarget[0], 50);
    EXPECT_EQ(b.moveTarget[2], 1740);
    EXPECT_EQ(b.waypoints[1].x, -15);
    EXPECT_EQ(b.waypoints[1].z, 1420 - 161);
    // Each leg faces from the point before it.
    EXPECT_EQ(b.waypoints[0].facing, MOVE_Direction(b.legStart, std::array<int32_t, 3>{-10, 0, 710}.data()));
    // Running through: nobody asks him to stop at the bag.
    ticksuntil([&] { return b.wayIndex >= 3; }, 1000);
    b.moveFlags &= uint8_t(~MOVEF_STOPATFIRST);
    int32_t took = ticksuntil([&] { return b.anim.seq == 62; }, 1000);
    ASSERT_GE(took, 0);
    EXPECT_EQ(b.anim.pos[0], 50);
    EXPECT_EQ(b.anim.pos[2], 1740);
    EXPECT_TRUE(b.flagsA & ACTA_BATTERSTART);
    // After the turn he trots back and stands on first.
    took = ticksuntil([&] { return b.anim.seq == 107; }, 1000);
    ASSERT_GE(took, 0);
    EXPECT_EQ(b.anim.pos[0], GameArea.basespots[1][0]);
    EXPECT_EQ(b.anim.pos[2], GameArea.basespots[1][2]);
    EXPECT_EQ(b.anim.facing, 0x200);
    EXPECT_FALSE(b.flagsA & ACTA_BATTERSTART);
}

TEST_F(Movement, AWalkedBatterStopsAtTheEndOfHisCycleAndStandsOnFirst) {
    GameArea.status.balls = 4;
    FieldActor &b = batter();
    MOVE_To(&b, b.anim.pos, GameArea.basespots[1], MOVEK_FIRST);
    int32_t took = ticksuntil([&] { return b.anim.seq == 107; }, 1500);
    ASSERT_GE(took, 0);
    EXPECT_FALSE(b.moveFlags & MOVEF_ACTIVE);
    EXPECT_EQ(b.anim.pos[2], GameArea.basespots[1][2]);
    EXPECT_EQ(b.anim.facing, MOVE_Direction(GameArea.basespots[1], GameArea.homepositions[1]));
}

TEST_F(Movement, AHomeRunTrotFinishesAtHomeWithACelebrationAndAWalkOff) {
    FieldActor &b = batter();
    GameArea.status.homerun = 1;
    ACTOR_Place(&b, GameArea.basespots[3], 159, 0);
    b.standBase = 3;
    auto before = GameRandomState;
    MOVE_To(&b, b.anim.pos, GameArea.basespots[0], MOVEK_TROT);
    EXPECT_NE(GameRandomState, before);   // the celebration was drawn
    ASSERT_EQ(b.wayCount, 2);
    EXPECT_EQ(b.runSpeed, 0x76e5d);
    int32_t cel = 0x8000 + GameArea.actorplay.trotchoice;
    EXPECT_EQ(b.moveTarget[0], b.waypoints[0].x);
    int32_t took = ticksuntil([&] { return b.anim.seq == cel; }, 1000);
    ASSERT_GE(took, 0);
    EXPECT_TRUE(b.moveFlags & MOVEF_TROTFINISH);
    took = ticksuntil([&] { return !ACTOR_Active(&b); }, 2000);
    ASSERT_GE(took, 0);
    EXPECT_FALSE(b.moveFlags & MOVEF_TROTFINISH);
    EXPECT_EQ(b.anim.pos[0], GameArea.dugouts[1][0]);
    EXPECT_EQ(b.anim.pos[2], GameArea.dugouts[1][2]);
}

TEST_F(Movement, DirectionsAndTheHeadLook) {
    const int32_t o[3] = {0, 0, 0};
    struct Case { int32_t x, z, dir; } cases[] = {{0, 100, 0}, {-100, 0, 256}, {0, -100, 512}, {100, 0, 768}, {-100, 100, 128}};
    for (const Case &c : cases) {
        int32_t p[3] = {c.x, 0, c.z};
        EXPECT_EQ(MOVE_Direction(o, p), c.dir) << c.x << "," << c.z;
    }
    // The ball holder asked to look at the ball stops looking instead.
    FieldActor &f = actor(4);
    GameArea.roles.holder = GAME_ActorOffset(&f);
    ANIM_SetLook(&f, 13);
    EXPECT_TRUE(f.anim.lookFlags & 4);
    ANIM_SetLook(&f, 12);
    EXPECT_FALSE(f.anim.lookFlags & 4);
    EXPECT_EQ(f.anim.lookMode, 11);
    // Looking at third from the shortstop's spot: the yaw steps toward it
    // 0xb6 at a time, settles, and the pitch stays within its limits.
    GameArea.roles.holder = 0;
    ANIM_Play(&f.anim, 159, 0, 0);
    ANIM_SetLook(&f, 15);
    std::vector<int32_t> yaws;
    for (int32_t i = 0; i < 60; ++i) {
        ticks(1);
        yaws.push_back(f.anim.headBase[2]);
        if (i == 0) continue;   // the look starts on the next clock
        EXPECT_GE(f.anim.headBase[0], 0x14e3);
        EXPECT_LE(f.anim.headBase[0], 0x1b8e);
    }
    int32_t steps = 0;
    for (size_t i = 1; i < yaws.size(); ++i) {
        int32_t d = (yaws[i] - yaws[i - 1]) & 8191;
        EXPECT_TRUE(d == 0 || d == 0xb6 || d == 8192 - 0xb6 || i == 1) << i << " " << d;
        steps += d != 0;
    }
    EXPECT_GT(steps, 0);
    EXPECT_EQ(yaws[58], yaws[59]);
    ANIM_SetLook(&f, 10);
    EXPECT_FALSE(f.anim.lookFlags & 4);
}

TEST_F(Movement, TheGaitFollowsSidePaceHurryAndPosture) {
    struct Case { int32_t actor; uint32_t pace; int16_t hurry; bool tag; int32_t gait; } cases[] = {
        {3, 0, 0, false, 7}, {3, 0, 5, false, 8}, {3, 0, 0, true, 9}, {3, 1, 0, false, 10}, {3, 2, 5, true, 8},
        {13, 0, 0, false, 7}, {13, 0, 5, false, 8}, {13, 1, 0, false, 6}, {13, 2, 0, false, 5}, {13, 3, 5, false, 5}};
    for (const Case &c : cases) {
        FieldActor &a = actor(c.actor);
        MOVE_Clear(&a);
        a.hurry = c.hurry;
        a.flagsA = (a.flagsA & ~ACTA_PACE) | c.pace << ACTA_PACESHIFT;
        a.flagsB = c.tag ? a.flagsB | ACTB_TAGPOSTURE : a.flagsB & ~ACTB_TAGPOSTURE;
        const int32_t to[3] = {a.anim.pos[0] + 500, 0, a.anim.pos[2] + 100};
        MOVE_To(&a, a.anim.pos, to, MOVEK_POSITION);
        EXPECT_EQ(a.gait, c.gait) << c.actor << " pace " << c.pace << " hurry " << c.hurry << " tag " << c.tag;
        EXPECT_EQ(a.gaitSeq, MOVE_GaitSequence(c.gait));
        EXPECT_EQ(a.anim.seq, MOVE_GaitSequence(c.gait));
        EXPECT_EQ(a.flagsA & ACTA_PACE, 0u);   // the pace is used up by the leg
        a.hurry = 0;
        a.flagsB &= ~ACTB_TAGPOSTURE;
    }
}
