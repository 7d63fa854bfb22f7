// The pitcher and the fielders between pitches: the ball back to the pitcher
// and his walk to the rubber, the set or wind-up hold, the fidgets, his
// reaction after the pitch, and the bullpen's warm-up steps.
#include <gtest/gtest.h>

#include "ballgame/atbat.h"
#include "ballgame/ball.h"
#include "ballgame/batting.h"
#include "ballgame/pitcher.h"
#include "fieldfixture.h"

namespace {

struct PitcherTest : FieldTest {
    void SetUp() override {
        FieldTest::SetUp();
        GameState &g = GameArea;
        g.status.battingside = 1;   // the home side (actors 0..9) fields
        g.status.nextpitch = ATBAT_NOPITCH;
        g.status.outs = g.status.strikes = 0;
        g.status.bases = 0;
    }
    // A pitcher standing away from the rubber after his delivery, the catcher
    // holding the ball.
    void afterpitch(const int32_t at[3]) {
        FieldActor &p = pitcher();
        ACTOR_Place(&p, at, 159, 0);
        p.anim.animFlags |= ANIMF_DONE;
        p.action = ACTION_RELEASED;
        BALL_GiveTo(&actor(0));
    }
    int32_t tomound(const FieldActor &p) const { return MOVE_Distance(p.anim.pos, GameArea.homepositions[1]); }
    // Runners of the batting side on the bases of the mask (bit 0 first).
    void runners(uint8_t mask) {
        GameState &g = GameArea;
        for (int32_t b = 1; b <= 3; ++b) {
            g.runners[b] = 0;
            if (!(mask >> (b - 1) & 1)) continue;
            FieldActor &r = actor(11 + b);
            ACTOR_Place(&r, g.basespots[b], 159, 0);
            r.standBase = uint8_t(b);
            g.runners[b] = GAME_ActorOffset(&r);
        }
    }
};

TEST_F(PitcherTest, TheBallBackFromTheCatcherWalksHimToTheRubber) {
    // Near and far from the rubber: the walk motion's travel is scaled to
    // end on his spot.
    const int32_t starts[][3] = {{-600, 0, 600}, {-300, 0, 700}, {-900, 0, 300}, {-684, 0, 1100}};
    for (const auto &at : starts) {
        afterpitch(at);
        FieldActor &p = pitcher();
        EXPECT_EQ(PITCHER_ReceiveBall(), 0);   // he has it, but walks back with it first
        EXPECT_EQ(GAME_Actor(GameArea.roles.holder), &p);
        EXPECT_EQ(p.anim.seq, SEQ_PITCHERWALK);
        EXPECT_EQ(p.action, uint32_t(PITCHER_WALKING));
        EXPECT_EQ(PITCHER_AfterPlay(), 0);
        int32_t t = ticksuntil([&] { return (p.anim.animFlags & ANIMF_DONE) != 0; }, 400);
        ASSERT_GE(t, 0);
        EXPECT_LE(tomound(p), 6) << at[0] << "," << at[2];
        // The walk over: on the rubber, standing, and ready.
        EXPECT_EQ(PITCHER_AfterPlay(), 0);
        EXPECT_EQ(p.action, uint32_t(ACTION_STANDING));
        EXPECT_EQ(tomound(p), 0);
        EXPECT_EQ(PITCHER_AfterPlay(), 1);
        EXPECT_EQ(PITCHER_ReceiveBall(), 1);
        EXPECT_EQ(p.anim.facing, 640);
    }
}

TEST_F(PitcherTest, NoWalkWhenThereIsNoDistanceOrNoTravel) {
    FieldActor &p = pitcher();
    // On his spot already: the scale would be 0, which keeps the old scale
    // and walks him the whole travel away; he is put on the rubber instead.
    afterpitch(GameArea.homepositions[1]);
    PITCHER_ReceiveBall();
    EXPECT_EQ(p.action, uint32_t(ACTION_STANDING));
    EXPECT_NE(p.anim.seq, SEQ_PITCHERWALK);
    EXPECT_EQ(tomound(p), 0);
    // A walk motion that carries him nowhere (no height scale, so no
    // travel): no division by its length, he is put on his spot.
    const int32_t away[3] = {-300, 0, 300};
    afterpitch(away);
    p.anim.heightScale = 0;
    PITCHER_WalkToMound();
    EXPECT_EQ(tomound(p), 0);
    EXPECT_EQ(p.action, uint32_t(ACTION_STANDING));
}

TEST_F(PitcherTest, WhoHoldsTheBallDecidesHowItComesBack) {
    FieldActor &p = pitcher();
    FieldActor &first = actor(2);
    // A fielder hands it over at once.
    BALL_GiveTo(&first);
    EXPECT_EQ(PITCHER_ReceiveBall(), 1);
    EXPECT_EQ(GAME_Actor(GameArea.roles.holder), &p);
    // Nobody holds it and nobody threw it: straight to him.
    GameArea.roles.holder = 0;
    GameArea.thrower = 0;
    EXPECT_EQ(PITCHER_ReceiveBall(), 1);
    EXPECT_EQ(GAME_Actor(GameArea.roles.holder), &p);
    EXPECT_EQ(p.action, uint32_t(ACTION_STANDING));
    // A throw in flight arrives when its countdown runs out.
    GameArea.roles.holder = 0;
    GameArea.thrower = GAME_ActorOffset(&first);
    GameArea.ball.active = 1;
    GameArea.ball.countdown = 5;
    EXPECT_EQ(PITCHER_ReceiveBall(), 0);
    EXPECT_EQ(GameArea.roles.holder, 0u);
    GameArea.ball.countdown = 0;
    EXPECT_EQ(PITCHER_ReceiveBall(), 1);
    EXPECT_EQ(GAME_Actor(GameArea.roles.holder), &p);
    // The catcher holds it but the pitcher has not pitched: he waits.
    BALL_GiveTo(&actor(0));
    p.action = ACTION_STANDING;
    EXPECT_EQ(PITCHER_ReceiveBall(), 0);
    EXPECT_EQ(GAME_Actor(GameArea.roles.holder), &actor(0));
    // Holding it he gets no pitch chosen yet and the batter's catch mark goes.
    BALL_GiveTo(&p);
    GameArea.status.nextpitch = 3;
    batter().motionMarks = 8;
    EXPECT_EQ(PITCHER_ReceiveBall(), 1);
    EXPECT_EQ(GameArea.status.nextpitch, ATBAT_NOPITCH);
    EXPECT_EQ(batter().motionMarks, 0);
}

TEST_F(PitcherTest, SetPositionWithRunnersOnWindUpWithTheBasesEmpty) {
    struct Case { uint8_t bases; uint32_t action; bool hasball, frozen; int32_t hold; uint8_t nowindup; } cases[] = {
        {0, ACTION_STANDING, true, false, 2, 0},   // wind-up hold
        {1, ACTION_STANDING, true, false, 1, 1},   // a runner on first: the set position
        {4, 0x20, true, false, 1, 1},              // on third, from the catch stage
        {1, ACTION_BUSY, true, false, 0, 0},       // busy: nothing
        {1, ACTION_HOLDSET, true, false, 0, 0},    // already holding
        {1, ACTION_STANDING, false, false, 0, 0},  // without the ball
        {1, ACTION_STANDING, true, true, 0, 0},    // frozen
        {1, PITCHER_WALKING, true, false, 0, 1},   // walking: the flag, no hold
    };
    for (const Case &c : cases) {
        FieldActor &p = pitcher();
        ACTOR_Place(&p, GameArea.homepositions[1], 159, 640);
        p.action = c.action;
        runners(c.bases);
        GameArea.status.nowindup = 0;
        if (c.hasball) BALL_GiveTo(&p);
        else BALL_GiveTo(&actor(0));
        if (c.frozen) p.anim.animFlags |= ANIMF_FROZEN;
        PITCHER_TakeSet();
        int32_t hold = p.anim.seq == 159 ? 0 : ATBAT_NoWindup() ? 1 : 2;
        EXPECT_EQ(hold, c.hold) << int(c.bases) << " " << c.action;
        if (c.hold) {
            EXPECT_EQ(p.action, uint32_t(ACTION_HOLDSET));
        }
        EXPECT_EQ(GameArea.status.nowindup, c.nowindup) << int(c.bases) << " " << c.action;
    }
    // Nothing in the walk state.
    FieldActor &p = pitcher();
    ACTOR_Place(&p, GameArea.homepositions[1], 159, 640);
    p.action = ACTION_STANDING;
    BALL_GiveTo(&p);
    GameArea.playstate = PS_WALK;
    PITCHER_TakeSet();
    EXPECT_EQ(p.anim.seq, 159);
}

TEST_F(PitcherTest, FieldersAtTheirSpotsFidgetAndGoBackToStanding) {
    GameState &g = GameArea;
    FieldActor &second = actor(3), &runner = actor(4), &other = actor(5);
    const int32_t far[3] = {-2500, 0, 900};
    MOVE_To(&runner, runner.anim.pos, far, MOVEK_POSITION);   // still on his way
    ANIM_Play(&other.anim, 0x69, ANIM_KEEPFACING, 0);         // the ready crouch, not standing
    int32_t facing = second.anim.facing;
    bool fidgeted = false;
    for (int32_t i = 0; i < 400 && !fidgeted; ++i) {
        FIELD_IdleFidgets();
        fidgeted = second.anim.seq != 159;
    }
    ASSERT_TRUE(fidgeted);
    EXPECT_TRUE(second.anim.seq == SEQ_IDLEFIDGET || second.anim.seq == SEQ_IDLEFIDGET2 ||
                second.anim.seq == SEQ_IDLEFIDGET3);
    EXPECT_EQ(second.anim.facing, facing);
    EXPECT_EQ(second.anim.queuedSeq, 159);
    EXPECT_NEAR(second.anim.speed, 65536, 50 * 65 + 1);
    EXPECT_EQ(other.anim.seq, 0x69);
    EXPECT_NE(runner.anim.seq, SEQ_IDLEFIDGET);
    // The fidget ends back in the standing motion.
    ASSERT_GE(ticksuntil([&] { return second.anim.seq == 159; }, 200), 0);
    // The batting side's players never fidget.
    for (int32_t k = 10; k < 20; ++k) EXPECT_NE(g.actors[k].anim.seq, SEQ_IDLEFIDGET2);
}

TEST_F(PitcherTest, TheWaitingPitcherFidgetsAndTheMatchupSendsHimToTheRubber) {
    FieldActor &p = pitcher();
    ACTOR_Place(&p, GameArea.homepositions[1], 159, 100);
    p.anim.animFlags |= ANIMF_DONE;
    p.action = ACTION_STANDING;
    bool fidgeted = false;
    for (int32_t i = 0; i < 1000 && !fidgeted; ++i) {
        FIELD_IdleFidgets();
        fidgeted = p.anim.seq == SEQ_IDLEFIDGET;
    }
    EXPECT_TRUE(fidgeted);
    EXPECT_EQ(p.anim.facing, 640);
    // A new matchup bank: back to the rubber once the batter is ready.
    const int32_t off[3] = {-640, 0, 700};
    ACTOR_Place(&p, off, 159, 100);
    p.action = PITCHER_TORUBBER;
    batter().action = BAT_READY;
    FIELD_IdleFidgets();
    if (BATTING_BatterReady()) {
        EXPECT_EQ(p.anim.seq, SEQ_PITCHERRUBBER);
        EXPECT_EQ(tomound(p), 0);
        EXPECT_EQ(p.action, uint32_t(ACTION_STANDING));
    }
}

TEST_F(PitcherTest, AfterThePitchHeReactsOrCelebratesAStrikeout) {
    struct Case { uint8_t strikes, outs, bases; uint16_t marks; bool celebrate; } cases[] = {
        {3, 1, 0, 0x10, true},    // nobody on
        {3, 2, 1, 0x20, true},    // two outs
        {3, 1, 1, 0x10, false},   // a runner on and one out
        {3, 0, 0, 0, false},      // the batter's marks not set
        {2, 0, 0, 0x30, false},   // not a strikeout
    };
    for (const Case &c : cases) {
        FieldActor &p = pitcher();
        ACTOR_Place(&p, GameArea.homepositions[1], 159, 640);
        p.action = ACTION_RELEASED;
        GameArea.status.strikes = c.strikes;
        GameArea.status.outs = c.outs;
        runners(c.bases);
        batter().motionMarks = c.marks;
        EXPECT_EQ(PITCHER_AfterPlay(), 0);   // the choice is drawn, his motion still plays
        EXPECT_EQ(PITCHER_ReactionChoice(), c.celebrate ? 2 : 1);
        p.anim.animFlags |= ANIMF_DONE;
        EXPECT_EQ(PITCHER_AfterPlay(), 0);
        if (c.celebrate) {
            EXPECT_GE(p.anim.seq, SEQ_PITCHERCELEBRATE);
            EXPECT_LE(p.anim.seq, SEQ_PITCHERCELEBRATE + 5);
            EXPECT_EQ(p.action, uint32_t(PITCHER_CELEBRATING));
        } else {
            EXPECT_EQ(p.anim.seq, SEQ_PITCHERREACT);
            EXPECT_EQ(p.action, uint32_t(PITCHER_REACTING));
        }
        EXPECT_EQ(PITCHER_ReactionChoice(), 0);
        EXPECT_EQ(PITCHER_AfterPlay(), 1);
        EXPECT_EQ(p.action, uint32_t(ACTION_STANDING));
    }
    // Three outs: ready at once, unless still walking back.
    FieldActor &p = pitcher();
    GameArea.status.outs = 3;
    p.action = ACTION_RELEASED;
    EXPECT_EQ(PITCHER_AfterPlay(), 1);
    ANIM_Play(&p.anim, SEQ_PITCHERWALK, 0, 0);
    p.action = PITCHER_WALKING;
    EXPECT_EQ(PITCHER_AfterPlay(), 0);
}

TEST_F(PitcherTest, APitcherAwayFromTheRubberAfterAPlayWalksBack) {
    FieldActor &p = pitcher();
    const int32_t covering[3] = {-100, 0, 1400};   // he covered first
    ACTOR_Place(&p, covering, 159, 0);
    p.anim.animFlags |= ANIMF_DONE;
    p.action = ACTION_STANDING;
    EXPECT_EQ(PITCHER_AfterPlay(), 0);
    EXPECT_EQ(p.action, uint32_t(PITCHER_WALKING));
    int32_t t = ticksuntil([&] { return PITCHER_AfterPlay() == 1; }, 600);
    ASSERT_GE(t, 0);
    EXPECT_EQ(tomound(p), 0);
    // A delivery that never let go: back on the rubber with the ball, and
    // the hold again.
    p.action = ACTION_DELIVERING;
    p.anim.animFlags |= ANIMF_DONE;
    BALL_GiveTo(&actor(0));
    EXPECT_EQ(PITCHER_AfterPlay(), 1);
    EXPECT_EQ(GAME_Actor(GameArea.roles.holder), &p);
    EXPECT_EQ(p.action, uint32_t(ACTION_HOLDSET));
}

// ---- the bullpen ----

struct BullpenTest : PitcherTest {
    // Side 0's roster: slot 1 the pitcher on the mound (pitching card 0),
    // slots 11 and 12 relievers (cards 1 and 2); side 1's starter on card 0.
    void SetUp() override {
        PitcherTest::SetUp();
        GameState &g = GameArea;
        for (int32_t side = 0; side < 2; ++side) {
            g.status.playercount[side] = 14;
            for (int32_t r = 0; r < GAME_ROSTER; ++r) g.status.pitchermap[side][r] = 0xFF;
            g.status.pitchermap[side][1] = 0;
            PLAYERDB_SetCardField(&g.cards[side][1], 9, 1);
        }
        for (int32_t r = 11; r <= 12; ++r) {
            g.status.pitchermap[0][r] = uint8_t(r - 10);
            PLAYERDB_SetCardField(&g.cards[0][r], 9, 1);
            g.pitchingcards[0][r - 10].energy = 200;
        }
        g.roles.pitcher = GAME_ActorOffset(&g.actors[1]);
    }
};

TEST_F(BullpenTest, AWarmingRelieverReachesTheTopAndStopsByHimself) {
    GameState &g = GameArea;
    BULLPEN_SetWarming(0, 11, 1);
    int32_t steps = 0;
    while (BULLPEN_Warming(0, 11) == 1 && steps < 100) {
        BULLPEN_Tick();
        ++steps;
    }
    EXPECT_EQ(steps, 32);   // 31 steps up, then the one that stops him
    EXPECT_EQ(BULLPEN_Level(0, 11), BULLPEN_TOP);
    // Each step past fully warm costs 0.8 of his energy: 24 of them.
    EXPECT_NEAR(g.pitchingcards[0][1].energy, 200 - 19, 1);
    // No longer warming he cools down, one a step, to 0.
    for (int32_t i = 0; i < 40; ++i) BULLPEN_Tick();
    EXPECT_EQ(BULLPEN_Level(0, 11), 0);
    EXPECT_EQ(BULLPEN_Warming(0, 11), 0);
}

TEST_F(BullpenTest, TheMoundTheOtherSideAndTheBattingSide) {
    GameState &g = GameArea;
    // The pitcher on the mound warms up to 7 and no further; the other
    // side's pitcher is kept ready.
    g.pitchingcards[0][0].role |= 2u;
    for (int32_t i = 0; i < 10; ++i) BULLPEN_Tick();
    EXPECT_EQ(BULLPEN_Level(0, 1), BULLPEN_READY);
    EXPECT_EQ(BULLPEN_Warming(0, 1), 0);
    EXPECT_EQ(BULLPEN_Level(1, 1), BULLPEN_READY);
    // A reliever of the batting side warming up is simply ready.
    g.status.battingside = 0;
    BULLPEN_SetWarming(0, 12, 1);
    BULLPEN_Tick();
    EXPECT_EQ(BULLPEN_Level(0, 12), BULLPEN_READY);
    EXPECT_EQ(BULLPEN_Warming(0, 12), 1);
    // Not in the home-run contest; players without a pitching card are
    // left alone.
    g.status.contest = 1;
    BULLPEN_SetReady(0, 11);
    for (int32_t i = 0; i < 5; ++i) BULLPEN_Tick();
    EXPECT_EQ(BULLPEN_Level(0, 11), BULLPEN_READY);
    EXPECT_EQ(BULLPEN_Level(0, 5), -1);
    BULLPEN_SetReady(0, 99);
    BULLPEN_SetReady(7, 1);
}

}  // namespace
