// Base running: the force chain and walks, who is entitled to a base, when
// a run counts, tagging up, the ground-ball and tag-up rules, leads and the
// steal start, the slide and dive windows and the pop-up after a slide.
#include <gtest/gtest.h>

#include "ballgame/eventlog.h"
#include "ballgame/fielding.h"
#include "ballgame/gamestats.h"
#include "ballgame/runners.h"
#include "ballgame/tuning.h"
#include "fieldfixture.h"

namespace {

struct RunnersTest : FieldTest {
    void SetUp() override {
        FieldTest::SetUp();
        GameArea.status.phase = 0;   // the loop runs no runner or fielder step
        GameArea.status.outs = 0;
        GameArea.status.inning = 1;
        MoveSlideLength[0] = MoveSlideLength[1] = 200;
        RUNNER_ClearState();
    }
    // The runner who began the play on base b (batting actors 11..13).
    FieldActor &onbase(int32_t b) { return actor(10 + b); }
    // Puts runners on the bases named by bits (1 first, 2 second, 4 third)
    // and rebuilds the table.
    void bases(int32_t bits) {
        for (int32_t b = 1; b <= 3; ++b) {
            FieldActor &r = onbase(b);
            if (bits & 1 << (b - 1)) {
                ACTOR_Place(&r, GameArea.basespots[b], 107, 0);
                r.standBase = r.moveKind = r.lastBase = uint8_t(b);
                r.flagsA &= ~ACTA_OUT;
            } else {
                r.flagsA &= ACTA_KEEP & ~ACTOR_ACTIVE;
                r.standBase = 5;
            }
        }
        batter().standBase = batter().moveKind = 0;
        RUNNER_BuildTable();
        RUNNER_ClearPitchFlags();
    }
    void at(FieldActor &r, int32_t x, int32_t z) {
        r.anim.pos[0] = x;
        r.anim.pos[2] = z;
    }
    bool forced(const FieldActor &r) { return (r.flagsA & ACTA_FORCED) != 0; }
};

TEST_F(RunnersTest, TheTableTakesTheBattingSideOnTheBasesAndTheBatter) {
    bases(5);
    EXPECT_EQ(RUNNER_Slot(0), &batter());
    EXPECT_EQ(RUNNER_Slot(1), &onbase(1));
    EXPECT_EQ(RUNNER_Slot(2), nullptr);
    EXPECT_EQ(RUNNER_Slot(3), &onbase(3));
    EXPECT_EQ(onbase(3).startBase, 3);
    EXPECT_EQ(RUNNER_SlotOf(&onbase(2)), RUNNER_NONE);
    EXPECT_EQ(RUNNER_BasesLoaded(), 0);
    bases(7);
    EXPECT_EQ(RUNNER_BasesLoaded(), 1);
    EXPECT_EQ(RUNNER_OnBase(2), &onbase(2));
    at(onbase(2), -1300, 1300);   // off the bag: on his base for the table, not for the base test
    EXPECT_EQ(RUNNER_OnBase(2), nullptr);
    EXPECT_EQ(RUNNER_OnBaseAny(2), &onbase(2));
    // A runner put out is no runner, though he still stands on his base
    // on his way off: the runner from first forced at second leaves the
    // table with the batter safe at first.
    bases(3);
    onbase(1).flagsA |= ACTA_OUT;
    onbase(1).standBase = 2;
    ACTOR_Place(&batter(), GameArea.basespots[1], 107, 0);
    RUNNER_BuildTable();
    EXPECT_EQ(RUNNER_Slot(2), &onbase(2));
    EXPECT_EQ(RUNNER_SlotOf(&onbase(1)), RUNNER_NONE);
    onbase(2).flagsA |= ACTA_OUT;
    RUNNER_BuildTable();
    EXPECT_EQ(RUNNER_Slot(2), nullptr);
    EXPECT_EQ(RUNNER_AnyOnBase(), 0);
}

TEST_F(RunnersTest, ARunnerReckonsWithTheSpeedHeReallyRuns) {
    // The ticks he counts on for 90 feet are the ticks his order to the
    // next base takes, whatever his speed and weight.
    struct Case { uint32_t speed, weight; } cases[] = {{0, 0}, {50, 0}, {99, 0}, {70, 12}, {99, 31}};
    for (const Case &c : cases) {
        bases(1);
        FieldActor &r = onbase(1);
        PlayerCard &card = GameArea.cards[ACTOR_Side(&r)][ACTOR_RosterSlot(&r)];
        PLAYERDB_SetCardField(&card, 22, c.speed);
        card.w[4] = (card.w[4] & ~(0x3Fu << 9)) | c.weight << 9;
        memset(r.runnerrest, 0, sizeof r.runnerrest);   // no cached rate
        int32_t reckoned = RUNNER_TimeForDistance(&r, 1440);
        MOVE_To(&r, r.anim.pos, GameArea.basespots[2], MOVEK_SECOND);
        EXPECT_EQ(reckoned, r.moveTicks) << c.speed << " " << c.weight;
        EXPECT_GT(reckoned, 0);
    }
}

TEST_F(RunnersTest, TheForceChainBreaksAtTheFirstEmptyBase) {
    struct Case { int32_t bits; bool first, second, third; };
    const Case cases[] = {
        {0, false, false, false}, {1, true, false, false}, {3, true, true, false}, {7, true, true, true},
        {5, true, false, false},  {6, false, false, false}, {4, false, false, false},
    };
    for (const Case &c : cases) {
        bases(c.bits);
        RUNNER_SetForces();
        EXPECT_TRUE(forced(batter())) << c.bits;
        EXPECT_EQ(forced(onbase(1)), c.first) << c.bits;
        EXPECT_EQ(forced(onbase(2)), c.second) << c.bits;
        EXPECT_EQ(forced(onbase(3)), c.third) << c.bits;
        EXPECT_EQ(RUNNER_ForcedCount(), 1 + c.first + c.second + c.third) << c.bits;
    }
}

TEST_F(RunnersTest, OnAWalkOnlyTheForcedRunnersMoveUp) {
    struct Case { int32_t bits; int32_t target[3]; };   // target of the runner from first, second, third
    const Case cases[] = {
        {7, {2, 3, 4}},   // bases loaded: all three advance, a run is forced in
        {5, {2, 0, 3}},   // first and third: the runner on third stays
        {2, {0, 2, 0}},   // second only: nobody is forced
        {3, {2, 3, 0}},
    };
    for (const Case &c : cases) {
        bases(c.bits);
        RUNNER_SetForces();
        RUNNER_AdvanceForced();
        for (int32_t b = 1; b <= 3; ++b) {
            if (c.bits & 1 << (b - 1)) {
                EXPECT_EQ(onbase(b).moveKind, c.target[b - 1]) << c.bits << " base " << b;
            }
        }
    }
    // The walk is done once every runner has reached his target.
    bases(7);
    RUNNER_SetForces();
    RUNNER_AdvanceForced();
    EXPECT_EQ(RUNNER_WalkDone(), 0);
    EXPECT_GE(ticksuntil([] { return RUNNER_WalkDone() == 1; }, 1500), 0);
    EXPECT_EQ(onbase(1).standBase, 2);
    EXPECT_EQ(onbase(3).standBase, 4);
    EXPECT_EQ(RUNNER_RunState(&onbase(3)), 1);
}

TEST_F(RunnersTest, OfTwoRunnersOnOneBaseTheOneWhoBeganAheadKeepsIt) {
    bases(3);
    // The runner from first stands on second on his way there; the runner
    // who began on second never left.
    at(onbase(1), GameArea.basespots[2][0], GameArea.basespots[2][2]);
    onbase(1).moveKind = 2;
    EXPECT_EQ(RUNNER_IsSafe(&onbase(2)), 1);
    EXPECT_EQ(RUNNER_IsSafe(&onbase(1)), 0);
    EXPECT_EQ(RUNNER_NextUnsafe(2), &onbase(1));
    // Forced, the runner from second must reach third to be safe.
    onbase(2).flagsA |= ACTA_FORCED;
    EXPECT_EQ(RUNNER_IsSafe(&onbase(2)), 0);
    EXPECT_EQ(RUNNER_IsSafe(&onbase(1)), 1);   // a forced runner gives way
    // Between bases nobody is safe.
    at(onbase(2), -1440, 700);
    onbase(2).flagsA &= ~ACTA_FORCED;
    EXPECT_EQ(RUNNER_IsSafe(&onbase(2)), 0);
}

TEST_F(RunnersTest, ARunCountsOnlyWhileFewerThanThreeOutsAreMadeOrForced) {
    GameState &g = GameArea;
    GameStatus &s = g.status;
    int32_t side = s.battingside & 1;
    struct Case {
        int32_t outs;
        bool batterforced, batterout, airborne, runnerforced;
        int32_t runs;
    };
    const Case cases[] = {
        {0, true, false, false, false, 1},
        {2, false, false, false, false, 1},   // the batter is safe at first: the run counts
        {2, true, false, false, false, 0},    // the force at first is still on: not yet
        {1, false, false, true, false, 0},    // a fly still in the air could be caught
        {0, false, false, false, true, 0},    // a forced runner must touch the next base first
        {3, false, false, false, false, 0},
    };
    for (const Case &c : cases) {
        bases(4);
        s.outs = uint8_t(c.outs);
        s.runs[side] = 0;
        s.runsthisplay = 0;
        g.totals[side][0] = 0;
        s.linescore.runs[side][0] = 0;
        FieldActor &r = onbase(3);
        r.standBase = r.moveKind = 4;
        r.flagsB = (r.flagsB & ~RUNB_RUN) | 1u << RUNB_RUNSHIFT;
        if (c.runnerforced) r.flagsA |= ACTA_FORCED;
        if (c.batterforced) batter().flagsA |= ACTA_FORCED;
        g.ball.airborne = c.airborne ? 1 : 0;
        int32_t before = EVENTLOG_Cursor();
        RUNNER_ScoreRuns();
        EXPECT_EQ(s.runs[side], c.runs) << c.outs << c.batterforced << c.airborne << c.runnerforced;
        EXPECT_EQ(s.linescore.runs[side][0], c.runs);
        EXPECT_EQ(g.totals[side][0], c.runs);
        EXPECT_EQ(s.runsthisplay, c.runs);
        EXPECT_EQ(RUNNER_RunState(&r), c.runs ? 2 : 1);
        EXPECT_EQ(EVENTLOG_Cursor() - before, c.runs ? 2 : 0);
        RUNNER_ScoreRuns();   // a counted run is not counted again
        EXPECT_EQ(s.runs[side], c.runs);
        g.ball.airborne = 0;
        batter().flagsA &= ~ACTA_FORCED;
    }
}

TEST_F(RunnersTest, AForceOutForTheThirdOutBeforeTheRunnerTouchesHomeTakesTheRun) {
    GameStatus &s = GameArea.status;
    int32_t side = s.battingside & 1;
    bases(4);
    s.outs = 2;
    RUNNER_SetForces();   // the batter is forced to first
    FieldActor &r = onbase(3);
    RUNNER_RunTo(&r, 3, 4, 1);
    // He crosses the plate while the batter is still on his way to first ...
    ASSERT_GE(ticksuntil([&] { return r.standBase == 4; }, 1500), 0);
    RUNNER_ScoreRuns();
    EXPECT_EQ(s.runs[side], 0);
    // ... and the batter is forced out at first: three outs, no run.
    RUNNER_PutOut(&batter());
    EXPECT_EQ(s.outs, 3);
    RUNNER_ScoreRuns();
    EXPECT_EQ(s.runs[side], 0);
    // The same play with a tag for the third out after the run: it counts.
    bases(4);
    s.outs = 2;
    s.runs[side] = 0;
    FieldActor &t = onbase(3);
    RUNNER_RunTo(&t, 3, 4, 1);
    ASSERT_GE(ticksuntil([&] { return t.standBase == 4; }, 1500), 0);
    RUNNER_ScoreRuns();
    EXPECT_EQ(s.runs[side], 1);
    RUNNER_PutOut(&batter());
    EXPECT_EQ(s.runs[side], 1);
    EXPECT_EQ(STATS_ActorStat(&t, GAMEREC_GAME, 11, 0), 1);
}

TEST_F(RunnersTest, APutOutCountsOnceAndReleasesTheRunnersBehindFromTheForce) {
    GameStatus &s = GameArea.status;
    bases(3);
    RUNNER_SetForces();
    s.outsthisplay = 0;
    RUNNER_PutOut(&onbase(1));
    RUNNER_PutOut(&onbase(1));
    EXPECT_EQ(s.outs, 1);
    EXPECT_EQ(s.outsthisplay, 1);
    EXPECT_FALSE(forced(onbase(1)));
    EXPECT_FALSE(forced(onbase(2)));   // ahead of him in the table: no longer forced
    EXPECT_TRUE(forced(batter()));     // behind him: still forced to first
    EXPECT_EQ(RUNNER_ForcedAt(1), &batter());
    EXPECT_EQ(RUNNER_ForcedCount(), 1);
    RUNNER_RemoveOut();
    EXPECT_EQ(RUNNER_Slot(1), nullptr);
}

TEST_F(RunnersTest, ARunnerOffHisBaseWhenTheFlyIsCaughtMustTagUp) {
    bases(3);
    at(onbase(1), -300, 1440);   // well off first toward second
    RUNNER_MarkOffBase();
    EXPECT_TRUE(forced(onbase(1)));
    EXPECT_TRUE(onbase(1).flagsA & RUNA_RETREAT);
    EXPECT_FALSE(onbase(2).flagsA & RUNA_RETREAT);   // on his bag
    EXPECT_EQ(RUNNER_ForcedAt(1), &onbase(1));       // forced back to first
    EXPECT_EQ(RUNNER_IsSafe(&onbase(1)), 0);
    EXPECT_EQ(RUNNER_PlayUnsettled(), 1);
    // Back on first he is neither retreating nor forced.
    RUNNER_Advance(&onbase(1), 1, 1);
    ASSERT_GE(ticksuntil([&] { return MOVE_Arrived(&onbase(1)) == 1; }, 600), 0);
    EXPECT_FALSE(onbase(1).flagsA & RUNA_RETREAT);
    EXPECT_FALSE(forced(onbase(1)));
    EXPECT_EQ(RUNNER_IsSafe(&onbase(1)), 1);
    // With three outs nobody has to go back.
    at(onbase(2), -1440, 1000);
    GameArea.status.outs = 3;
    RUNNER_MarkOffBase();
    EXPECT_FALSE(onbase(2).flagsA & RUNA_RETREAT);
}

// The decisions read the block's times; these cases set them directly.
struct DecideCase {
    const char *what;
    int32_t A1, B0, B1;          // defence times: A to the next base, B to his base and the next
    int32_t tn, tb, gap;         // his time to the next base, back, and to the runner ahead
    int32_t advice;
    int32_t action, sub, repeats;
};

TEST_F(RunnersTest, TheGroundBallRuleByTheMargins) {
    // The runner on second (slot 2, running setting 1): P5 5, P6 55, P7 20,
    // P8 25, P9 20, P15 8, P0 75 added back when he is not turned round. The
    // tuned advance margin moves the threshold; his time to the next base is
    // moved with it, so each case keeps its margin over that threshold.
    const DecideCase cases[] = {
        {"back and home free", 0, 20, 200, 25, 20, 900, 0, 3, 2, 1},
        {"the next base is open", 100, 100, 200, 100, 40, 900, 0, 2, 1, 3},
        {"advice says hold", 300, 100, 100, 100, 40, 900, 1, 3, 1, 3},
        {"far ahead of the ball", 300, 300, 100, 120, 100, 900, 0, 2, 1, 3},
        {"two runners 39 ticks apart", 100, 100, 200, 100, 40, 39, 0, 1, 1, 2},
        {"a bluff forward", 300, 220, 100, 120, 100, 900, 0, 5, 1, 3},
        {"freeze between", 300, 190, 100, 120, 100, 900, 0, 1, 1, 3},
        {"hold his base", 300, 120, 100, 120, 100, 900, 0, 3, 1, 3},
        {"late: back to the base", 300, 85, 100, 120, 100, 900, 0, 3, 1, 3},
        {"caught between, the next base behind", 300, 60, 100, 120, 100, 900, 0, 2, 2, 1},
    };
    bases(2);
    FieldActor &r = onbase(2);
    for (const DecideCase &c : cases) {
        RunnerDecisions &b = RunnerBlock;
        b.defenceA[3] = c.A1;
        b.defenceB[2] = c.B0;
        b.defenceB[3] = c.B1;
        b.timenext[2] = c.tn - BallTune.advancemargin;
        b.timeback[2] = c.tb;
        b.gap[2] = c.gap;
        b.holdadvice[2] = c.advice;
        for (uint32_t &p : b.playat) p = 0;
        b.action[2] = 0;
        GameArea.ball.pos[0] = -1400;   // the ball near him
        GameArea.ball.pos[2] = 1400;
        RUNNER_DecideGroundBall(2, &r);
        EXPECT_EQ(b.action[2], c.action) << c.what;
        EXPECT_EQ(b.sub[2], c.sub) << c.what;
        EXPECT_EQ(b.required[2], c.repeats) << c.what;
    }
}

TEST_F(RunnersTest, TheTagUpRuleByTheMargins) {
    // The runner on first (slot 1, setting 1): P1 -8, P2 60, P3 40, P4 25, P11 40, P15 8, P0 75.
    const DecideCase cases[] = {
        {"the throw beats him to second", 200, 0, 0, 100, 0, 0, 0, 3, 1, 3},
        {"the ball is near first", -100, 30, 0, 100, 30, 0, 0, 3, 1, 3},
        {"a long fly: tag and go", -100, 250, 0, 100, 100, 0, 0, 2, 1, 3},
        {"a bluff", -100, 160, 0, 100, 100, 0, 0, 5, 1, 1},
        {"freeze", -100, 140, 0, 100, 100, 0, 0, 1, 1, 1},
        {"back, no hurry", -100, 120, 0, 100, 100, 0, 0, 3, 0, 3},
        {"a step back", -100, 128, 0, 100, 100, 0, 0, 6, 1, 1},
    };
    bases(1);
    FieldActor &r = onbase(1);
    for (const DecideCase &c : cases) {
        RunnerDecisions &b = RunnerBlock;
        // A: defence A at his base (B0 here) less his time back; Bn: A at the next less his leg.
        b.defenceA[1] = c.B0;
        b.defenceA[2] = c.A1;
        b.timeback[1] = c.tb;
        b.timenext[1] = c.tn;
        b.leg[1] = 0;
        for (uint32_t &p : b.playat) p = 0;
        RUNNER_DecideTagUp(1, &r);
        EXPECT_EQ(b.action[1], c.action) << c.what;
        EXPECT_EQ(b.sub[1], c.sub) << c.what;
        EXPECT_EQ(b.required[1], c.repeats) << c.what;
    }
    // The runner on third always goes back to tag up.
    bases(4);
    RUNNER_DecideTagUp(3, &onbase(3));
    EXPECT_EQ(RunnerBlock.action[3], 3);
}

TEST_F(RunnersTest, ADecisionIsCarriedOutOnceItHasHeldItsRepeats) {
    bases(2);
    GameStatus &s = GameArea.status;
    s.runnersphase = RUNPHASE_OVER;   // the hold: his base, no repeats
    GameSetupBlock.options |= 0x20;   // the computer runs the bases
    FieldActor &r = onbase(2);
    at(r, -1300, 1100);               // off his base
    RUNNER_Control();                 // no assessment on this tick: nothing is decided
    EXPECT_EQ(RunnerBlock.action[2], 0);
    RUNNER_Tick(1);
    RUNNER_Control();
    EXPECT_EQ(RunnerBlock.action[2], 3);
    EXPECT_EQ(r.moveKind, 2);         // sent back at once
    EXPECT_EQ(r.moveFlags & MOVEF_ACTIVE, MOVEF_ACTIVE);
    // Three required repeats: carried out on the fourth call.
    s.runnersphase = RUNPHASE_INPLAY;
    RunnerBlock.playticks = 700;      // long into the play: computer runners go back
    MOVE_Clear(&r);
    r.moveFlags &= uint8_t(~MOVEF_ACTIVE);
    at(r, -1300, 1100);
    RunnerBlock.lastaction[2] = 0;
    for (int32_t call = 1; call <= 4; ++call) {
        RUNNER_Tick(1);
        RunnerBlock.playticks = 700;
        RUNNER_Control();
        EXPECT_EQ((r.moveFlags & MOVEF_ACTIVE) != 0, call == 4) << call;
    }
}

TEST_F(RunnersTest, LeadsGrowStepByStepAndShortenBackToTheBase) {
    bases(1);
    FieldActor &r = onbase(1);
    RUNNER_TakeLead(&r);
    EXPECT_EQ(RUNNER_LeadLevel(&r), 1);
    EXPECT_EQ(r.moveKind, RUNNER_NOARRIVE);
    EXPECT_EQ(r.moveTarget[0], FIELD_NextBaseSpot(1)[0]);
    ASSERT_GE(ticksuntil([&] { return MOVE_Arrived(&r) == 1; }, 300), 0);
    // Each step needs the lead stance playing; level 4 is the limit.
    for (int32_t want : {2, 3, 4, 4}) {
        r.anim.seq = 0x3b;
        RUNNER_ExtendLead(&r);
        EXPECT_EQ(RUNNER_LeadLevel(&r), want);
    }
    r.anim.seq = 0x3b;
    RUNNER_ShortenLead(&r);
    EXPECT_EQ(RUNNER_LeadLevel(&r), 3);
    r.flagsA &= ~RUNA_LEAD;
    r.flagsA |= 1u << RUNA_LEADSHIFT;
    RUNNER_ShortenLead(&r);
    EXPECT_EQ(RUNNER_LeadLevel(&r), 0);
    EXPECT_EQ(r.moveKind, 1);   // back to first
    // Without a stance playing nothing changes.
    ASSERT_GE(ticksuntil([&] { return MOVE_Arrived(&r) == 1; }, 300), 0);
    RUNNER_TakeLead(&r);
    r.anim.seq = 0x3c;
    RUNNER_ExtendLead(&r);
    EXPECT_EQ(RUNNER_LeadLevel(&r), 1);
}

TEST_F(RunnersTest, AStealGoesWithThePitchAndTheStealCommandFlagsTheRunnersBehind) {
    GameState &g = GameArea;
    bases(1);
    g.actorplay.stealflags[1] = 1;   // the manager's steal before the pitch
    RUNNER_StealStart();
    EXPECT_EQ(g.actorplay.stealflags[1], 1);
    EXPECT_GE(onbase(1).reactDelay, 50 - 17);
    EXPECT_LE(onbase(1).reactDelay, 64);
    int32_t base = 0;
    EXPECT_EQ(RUNNER_StealerBase(&base), 1);
    EXPECT_EQ(base, 2);
    // The hit-and-run sends the runner from first with no steal decision.
    bases(1);
    g.status.mgrorder = 8;
    RUNNER_StealStart();
    EXPECT_EQ(g.actorplay.stealflags[1], 1);
    g.status.mgrorder = 0;
    // The steal command: first base does nothing, home flags the runner from third only.
    struct Case { int32_t bits, base; uint8_t flags[4]; };
    const Case cases[] = {
        {7, 1, {0, 0, 0, 0}}, {7, 0, {0, 0, 0, 1}}, {7, 2, {0, 1, 1, 1}}, {5, 2, {0, 1, 0, 0}}, {3, 3, {0, 0, 1, 0}},
    };
    for (const Case &c : cases) {
        bases(c.bits);
        RUNNER_SetStealFrom(c.base);
        for (int32_t s = 1; s <= 3; ++s) EXPECT_EQ(g.actorplay.stealflags[s], c.flags[s]) << c.bits << " " << c.base;
    }
    // At contact a player's steal gives way; the manager's order 2 stays.
    g.actorplay.stealflags[1] = 1;
    g.actorplay.stealflags[2] = 2;
    RUNNER_ClearPlayerSteals();
    EXPECT_EQ(g.actorplay.stealflags[1], 0);
    EXPECT_EQ(g.actorplay.stealflags[2], 2);
    // A stealing runner goes with the pitch.
    bases(1);
    g.actorplay.stealflags[1] = 1;
    g.status.runnersphase = RUNPHASE_PITCH;
    RUNNER_DecideOnPitch(1, &onbase(1));
    EXPECT_EQ(RunnerBlock.action[1], 2);
    EXPECT_EQ(RunnerBlock.required[1], 0);
}

TEST_F(RunnersTest, SlidesAndDivesStartOnlyInsideTheirWindows) {
    bases(1);
    FieldActor &r = onbase(1);
    // Speed rating 0: a slide covers 200 x 0.9 = 180, a dive 200 x 1.0.
    struct Case { int32_t seq, distance; bool starts; };
    const Case cases[] = {
        {56, 181, true}, {56, 182, false}, {56, 165, true}, {56, 164, false},
        {55, 201, true}, {55, 202, false}, {55, 185, true}, {55, 184, false},
    };
    for (const Case &c : cases) {
        r.flagsA &= ~(ACTA_SLIDING | ACTA_DIVING);
        at(r, -1440 + c.distance, 1440);
        r.moveKind = 2;
        r.standBase = 1;
        if (c.seq == 56) RUNNER_StartSlide(&r);
        else RUNNER_StartDive(&r);
        bool started = (r.flagsA & (c.seq == 56 ? ACTA_SLIDING : ACTA_DIVING)) != 0;
        EXPECT_EQ(started, c.starts) << c.seq << " at " << c.distance;
    }
    // The dive back: refused within 136 - 8 of the base and from 1.6 dive lengths (320 - 8) on.
    const Case back[] = {{55, 128, false}, {55, 129, true}, {55, 311, true}, {55, 312, false}};
    for (const Case &c : back) {
        r.flagsA &= ~(ACTA_SLIDING | ACTA_DIVING);
        at(r, 0 - c.distance, 1440);
        r.moveKind = r.standBase = 1;
        RUNNER_StartDiveBack(&r);
        EXPECT_EQ((r.flagsA & ACTA_DIVING) != 0, c.starts) << c.distance;
        GameArea.status.runnersphase = RUNPHASE_LEADS;
        EXPECT_EQ(RUNNER_DiveBackTime(&r) >= 0, c.starts) << c.distance;
    }
    // No dive travel: no slide, no dive back, no dive-back time, and no division by it.
    MoveSlideLength[0] = MoveSlideLength[1] = 0;
    r.flagsA &= ~(ACTA_SLIDING | ACTA_DIVING);
    at(r, -200, 1440);
    RUNNER_StartDiveBack(&r);
    EXPECT_EQ(r.flagsA & ACTA_DIVING, 0u);
    EXPECT_EQ(RUNNER_DiveBackTime(&r), -1);
    EXPECT_GT(RUNNER_TimeToBase(&r, 1), 0);   // he runs back instead
}

TEST_F(RunnersTest, ADiveIntoSecondEndsInThePopUpSixTimesInEightASlideTwice) {
    bases(1);
    FieldActor &r = onbase(1);
    int32_t popups[2] = {0, 0};
    for (int32_t i = 0; i < 32; ++i) {
        bool dive = i % 2 == 0;
        at(r, -1440, 1440);
        r.standBase = 1;
        r.moveKind = 2;
        r.flagsA &= ~(ACTA_SLIDING | ACTA_DIVING | ACTA_TOUCHED);
        r.flagsA |= dive ? ACTA_DIVING : ACTA_SLIDING;
        r.anim.queuedSeq = ANIM_NOQUEUE;
        auto saved = GameRandomState;
        uint32_t draw = RAND_Get() & 7;
        GameRandomState = saved;
        RUNNER_OnArrive(&r);
        bool popup = r.anim.queuedSeq == 0x36;
        EXPECT_EQ(popup, dive ? draw < 6 : draw < 2) << i;
        popups[dive ? 0 : 1] += popup;
        EXPECT_EQ(r.standBase, 2);
        EXPECT_TRUE(r.flagsA & ACTA_TOUCHED);
    }
    EXPECT_GT(popups[0], popups[1]);
    // At first base always the stand-up motion.
    at(r, 0, 1440);
    r.standBase = 0;
    r.moveKind = 1;
    r.flagsA |= ACTA_DIVING;
    RUNNER_OnArrive(&r);
    EXPECT_EQ(r.anim.queuedSeq, 107);
}

}  // namespace
