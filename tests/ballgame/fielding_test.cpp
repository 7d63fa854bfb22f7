// Fielding: the field's spots and the catch timers, the small queries and
// the throw classes, positioning, taking and leaving the field, the
// interception and the catch roll, the choice of base, the dive timing,
// tags and forces, and scripted batted balls played through the loop.
#include <vector>

#include "ballgame/actorsvc.h"
#include "ballgame/ball.h"
#include "ballgame/fielding.h"
#include "ballgame/movement.h"
#include "data/playerdb.h"
#include "cmn/fixmath.h"
#include "fieldfixture.h"

namespace {

constexpr std::array<uint32_t, 6> Seed = {0x12345678u, 0x9abcdef0u, 0x0badf00du, 0xcafef00du, 7u, 11u};

// Fielders with the ratings of good regulars at their own positions (card
// field 9: 1 pitcher .. 9 right fielder), a batter-runner of middling speed.
void ratecards() {
    static constexpr int32_t Natural[10] = {2, 1, 3, 4, 6, 5, 7, 8, 9, 0};
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t slot = 0; slot < 10; ++slot) {
            PlayerCard &c = GameArea.cards[side][slot];
            PLAYERDB_SetCardField(&c, 9, uint32_t(Natural[slot]));
            PLAYERDB_SetCardField(&c, 19, 80);   // arm
            PLAYERDB_SetCardField(&c, 20, 80);   // accuracy
            PLAYERDB_SetCardField(&c, 21, 80);   // fielding
            PLAYERDB_SetCardField(&c, 22, 60);   // speed
        }
}

struct Fielding : GameFixture {
    FieldActor *batter = nullptr;
    void begin() {
        ratecards();
        ASSERT_EQ(GAME_Begin(0, 0), 1) << ANIM_Error;
        GameState &g = GameArea;
        g.status.battingside = 1;   // the home side fields
        uint32_t *roles[9] = {&g.roles.catcher, &g.roles.pitcher, &g.roles.first,  &g.roles.second, &g.roles.shortstop,
                              &g.roles.third,   &g.roles.left,    &g.roles.centre, &g.roles.right};
        for (int32_t k = 0; k < 9; ++k) {
            *roles[k] = GAME_ActorOffset(&g.actors[k]);
            ACTOR_Place(&g.actors[k], g.homepositions[k], 159, 640);
            g.actors[k].action = FACT_STANDING;
        }
        batter = &g.actors[10];
        const int32_t plate[3] = {-48, 0, -48};
        ACTOR_Place(batter, plate, 159, 128);
        g.roles.batter = GAME_ActorOffset(batter);
        g.timing.frameTicks = 1;
        GameRandomState = Seed;
        FIELD_NewPlay();
    }
    void end() { GAME_End(0); }
};

// ---- set-up ----

TEST_F(Fielding, SpotsBasesBackupsAndCatchTimers) {
    begin();
    GameState &g = GameArea;
    const int32_t home[10][2] = {{144, -144}, {-672, 672}, {-480, 2000}, {-1600, 1600}, {-2080, 1024},
                                 {-2000, 480}, {-4400, 1024}, {-3280, 3280}, {-1024, 4400}, {208, -240}};
    for (int32_t k = 0; k < 10; ++k) {
        EXPECT_EQ(g.homepositions[k][0], home[k][0]) << k;
        EXPECT_EQ(g.homepositions[k][2], home[k][1]) << k;
    }
    // Home is counted twice, so a trip round the bases ends at base 4.
    EXPECT_EQ(g.basespots[4][0], g.basespots[0][0]);
    EXPECT_EQ(g.basespots[4][2], g.basespots[0][2]);
    EXPECT_EQ(g.basespots[2][0], -1440);
    EXPECT_EQ(FIELD_BackupSpot(1)[2], 1580);
    EXPECT_EQ(FIELD_BackupSpot(4)[0], 150);
    EXPECT_EQ(FIELD_BackupSpot(5), nullptr);
    EXPECT_EQ(FIELD_NextBaseSpot(2)[2], 1344);
    EXPECT_EQ(g.dugouts[1][0], 560);
    EXPECT_EQ(FIELD_BatterSpot(1)[0], 48);
    // Standing on a base: within 40 both ways.
    FieldActor &f = g.actors[2];
    const int32_t on[3] = {-55, 0, 1450}, off[3] = {-70, 0, 1420};
    memcpy(f.anim.pos, on, sizeof on);
    EXPECT_EQ(FIELDER_BaseAt(&f), 1);
    memcpy(f.anim.pos, off, sizeof off);
    EXPECT_EQ(FIELDER_BaseAt(&f), FIELD_NOBASE);
    EXPECT_EQ(FIELDER_BaseAt(nullptr), FIELD_NOBASE);
    // The catch timers from the catch motions' events (the generated set:
    // glove open at 0, the ball secured at 8, 36 for the diving catch).
    const CatchTimer *c = FIELD_CatchTimer(2);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->seq, 0x41u);
    EXPECT_EQ(c->frame1, 8);
    EXPECT_EQ(c->time1, 8);
    EXPECT_EQ(c->frame4, 14);
    EXPECT_EQ(c->frame5, 16);
    EXPECT_EQ(FIELD_CatchTimer(0)->seq, FIELD_CatchTimer(1)->seq);
    EXPECT_EQ(FIELD_CatchTimer(9)->frame1, 36);
    EXPECT_EQ(FIELD_CatchTimer(14), nullptr);
    end();
    // Freed at the end; freeing again does nothing.
    EXPECT_EQ(FIELD_CatchTimer(2), nullptr);
    FIELD_FreeCatchTimers();
}

TEST_F(Fielding, DirectionsThrowSpeedsHoldSpotsAndThrowClasses) {
    begin();
    const int32_t o[3] = {0, 0, 0}, pz[3] = {0, 0, 100}, mx[3] = {-100, 0, 0}, mz[3] = {0, 0, -100};
    EXPECT_EQ(FIELD_Direction(o, pz), 0);
    EXPECT_EQ(FIELD_Direction(o, mx), 256);
    EXPECT_EQ(FIELD_Direction(o, mz), 512);
    EXPECT_EQ(FIELDER_ThrowSpeed(nullptr), 25 << 16);
    // Arm 80 scales to 206: 20 + 206 x 1979 / 65536 rounded.
    EXPECT_EQ(FIELDER_ThrowSpeed(&GameArea.actors[4]), (20 + 6) << 16);
    int32_t out[3];
    const int32_t far[3] = {-1440, 0, 2440}, near[3] = {-1440, 0, 1640};
    FIELD_HoldSpot(far, 2, out);
    EXPECT_EQ(out[2], 1840);
    FIELD_HoldSpot(near, 2, out);
    EXPECT_EQ(out[2], 1640);
    // Throw classes by the target's direction relative to the facing.
    struct Case { int32_t turn, left, cls; } cases[] = {
        {170, 0, 4}, {171, 0, 3}, {171, 1, 2}, {427, 0, 1}, {597, 0, 2}, {597, 1, 3}, {0, 0, 4}, {-170, 0, 4},
    };
    for (const Case &c : cases) {
        int32_t to[3] = {ANIM_Mul16(dirsin(c.turn & 1023), 1000), 0, ANIM_Mul16(dircos(c.turn & 1023), 1000)};
        int32_t facing = 0;
        int32_t d = FIELD_Direction(o, to);
        EXPECT_EQ(FIELD_ThrowClass(o, (facing + d - (c.turn & 1023)) & 1023, to, c.left), c.cls) << c.turn;
    }
    end();
}

// ---- positioning ----

TEST_F(Fielding, PositioningForRunnersModesAndRecovery) {
    begin();
    GameState &g = GameArea;
    FieldActor *runner = &g.actors[11];
    ACTOR_Place(runner, g.basespots[1], 159, 0);
    runner->standBase = 1;
    runner->moveKind = MOVEK_NONE;
    g.runners[1] = GAME_ActorOffset(runner);
    // A runner on first: the nearer of the second baseman and shortstop
    // plays within 400 of second. At the default spots that is the second
    // baseman, already within 400: nobody moves in. In mode 1 the first
    // baseman holds the runner on.
    FIELD_PositionFielders(1);
    FieldActor &second = g.actors[3], &ss = g.actors[4], &first = g.actors[2];
    EXPECT_FALSE(second.moveFlags & MOVEF_ACTIVE);
    EXPECT_FALSE(ss.moveFlags & MOVEF_ACTIVE);
    // Played deep, the second baseman moves in to 400 from second.
    const int32_t deep[3] = {-1900, 0, 2000};
    memcpy(g.homepositions[3], deep, sizeof deep);
    MOVE_Clear(&first);
    FIELD_PositionFielders(1);
    EXPECT_TRUE(second.moveFlags & MOVEF_ACTIVE);
    EXPECT_FALSE(ss.moveFlags & MOVEF_ACTIVE);
    EXPECT_NEAR(MOVE_Distance(second.moveTarget, g.basespots[2]), 400, 2);
    EXPECT_EQ(first.moveKind, MOVEK_HOLD);
    EXPECT_EQ(first.moveTarget[2], g.basespots[1][2]);
    // Mode 2: the basemen cover their bases, the pitcher and outfielders stay.
    for (int32_t k = 0; k < 9; ++k) MOVE_Clear(&g.actors[k]);
    g.actors[5].reactDelay = 150;   // the third baseman recovers from a fumble
    FIELD_PositionFielders(2);
    EXPECT_EQ(second.moveTarget[0], g.basespots[2][0]);
    EXPECT_EQ(second.moveKind, MOVEK_SECOND);
    EXPECT_FALSE(g.actors[5].moveFlags & MOVEF_ACTIVE);
    for (int32_t k : {1, 6, 7, 8}) EXPECT_FALSE(g.actors[k].moveFlags & MOVEF_ACTIVE) << k;
    EXPECT_FALSE(g.actors[0].moveFlags & MOVEF_ACTIVE);   // no runner on third
    EXPECT_EQ(FIELDER_AllArrived(), 0);
    ticks(600);
    EXPECT_EQ(FIELDER_AllArrived(), 1);
    // Mode 3 with runners on first and second: the covers of first, second
    // and third each get one order.
    g.actors[5].reactDelay = 0;
    FieldActor *r2 = &g.actors[12];
    ACTOR_Place(r2, g.basespots[2], 159, 0);
    r2->standBase = 2;
    g.runners[2] = GAME_ActorOffset(r2);
    FIELD_ResetCovers();
    EXPECT_EQ(GAME_Actor(g.cover[1]), &first);
    EXPECT_EQ(GAME_Actor(g.cover[2]), &second);
    EXPECT_EQ(GAME_Actor(g.cover[3]), &g.actors[5]);
    EXPECT_EQ(g.cover[0], 0u);
    for (int32_t k = 0; k < 9; ++k) ACTOR_Place(&g.actors[k], g.homepositions[k], 159, 640);
    FIELD_PositionFielders(3);
    EXPECT_EQ(first.moveKind, MOVEK_FIRST);
    EXPECT_EQ(second.moveKind, MOVEK_SECOND);
    EXPECT_EQ(g.actors[5].moveKind, MOVEK_THIRD);
    EXPECT_FALSE(ss.moveFlags & MOVEF_ACTIVE);
    end();
}

TEST_F(Fielding, TakingAndLeavingTheField) {
    begin();
    GameState &g = GameArea;
    FIELD_TakeTheField();
    for (int32_t k = 0; k < 9; ++k) {
        FieldActor &f = g.actors[k];
        // Side 0 comes out of its dugout moved along +x.
        EXPECT_GE(f.anim.pos[0], g.dugouts[0][0]) << k;
        EXPECT_LT(f.anim.pos[0], g.dugouts[0][0] + 400) << k;
        EXPECT_EQ(f.moveTarget[0], g.homepositions[k][0]) << k;
        EXPECT_EQ(f.moveKind, MOVEK_POSITION) << k;
    }
    EXPECT_GT(ticksuntil([] { return FIELDER_AllArrived() == 1; }, 1500), 0);
    for (int32_t k = 0; k < 9; ++k) EXPECT_EQ(g.actors[k].anim.pos[2], g.homepositions[k][2]) << k;
    // Leaving: every one of side 0 gets an exit order.
    EXPECT_EQ(FIELD_LeaveTheField(0), 1);
    for (int32_t k = 0; k < 9; ++k) EXPECT_EQ(g.actors[k].moveKind, MOVEK_LEAVE) << k;
    EXPECT_EQ(g.actors[10].moveKind == MOVEK_LEAVE, false);
    // One who cannot get a path (already at his exit) keeps it unfinished.
    MOVE_Clear(&g.actors[4]);
    g.actors[4].moveKind = MOVEK_LEAVE;
    EXPECT_EQ(FIELD_LeaveTheField(0), 0);
    end();
}

// ---- reaching the ball and the catch ----

TEST_F(Fielding, InterceptionAndTheRanking) {
    begin();
    const int64_t b[2] = {int64_t(100) << 16, int64_t(200) << 16}, v[2] = {0, int64_t(4) << 16};
    int32_t mx = 0, mz = 0;
    // A fielder at the ball's start meets it there at once.
    EXPECT_EQ(FIELD_InterceptTime(b, v, b, 6 << 16, &mx, &mz), 0);
    EXPECT_EQ(mx, 100);
    EXPECT_EQ(mz, 200);
    // Ahead of the ball on its line, twice its speed: he meets it at 100 / (4 + 8).
    const int64_t f[2] = {int64_t(100) << 16, int64_t(300) << 16};
    int32_t t = FIELD_InterceptTime(b, v, f, 8 << 16, &mx, &mz);
    EXPECT_NEAR(t, (100 << 16) / 12, 2);
    EXPECT_NEAR(mz, 233, 1);
    // Behind a ball that runs away faster than he can: never.
    const int64_t behind[2] = {int64_t(100) << 16, int64_t(100) << 16};
    EXPECT_EQ(FIELD_InterceptTime(b, v, behind, 3 << 16, nullptr, nullptr), -1);
    // A grounder toward the shortstop ranks him first.
    const int32_t plate[3] = {-20, 8, 20};
    GameArea.status.battedkind = 3;
    BALL_LaunchBatted(plate, 34, 11300, -900);
    PlayStates[PS_BALLINPLAY] = nullptr;
    PLAY_SetState(PS_BALLINPLAY, 0x0C);
    ticks(15);   // on the ground: the ranking meets the rolling ball
    FIELDER_RankForBall();
    EXPECT_EQ(GameArea.status.field.reach[0], 1 + 4);
    EXPECT_LE(GameArea.status.field.reachticks[0], GameArea.status.field.reachticks[1]);
    end();
}

TEST_F(Fielding, TheCatchRollItsOutcomesFumblesAndKinds) {
    begin();
    GameState &g = GameArea;
    // The outcome table: clean up to T1, rebound up to T2, scatter while
    // 0.8 r stays within T2, else a miss.
    struct Case { int32_t r, p1, p2, outcome; } cases[] = {
        {100, 0x8000, 0xC000, 0}, {16383, 0x8000, 0xC000, 0}, {16400, 0x8000, 0xC000, 1},
        {24575, 0x8000, 0xC000, 1}, {30000, 0x8000, 0xC000, 2}, {32767, 0x4000, 0x6000, 3},
    };
    for (const Case &c : cases) EXPECT_EQ(FIELD_CatchOutcome(c.r, c.p1, c.p2), c.outcome) << c.r;
    // A slow ball is always held by a fielder who can make plays.
    FieldActor &ss = g.actors[4];
    const int32_t at[3] = {ss.anim.pos[0], 20, ss.anim.pos[2]};
    for (int32_t i = 0; i < 20; ++i) {
        BALL_Reset(at, 1);
        g.ball.vel[2] = 10 << 16;
        g.ball.kind = BALLKIND_LOOSE;
        EXPECT_EQ(FIELDER_ComputeCatch(&ss, 0), 1) << i;
    }
    EXPECT_EQ(FIELDER_ComputeCatch(nullptr, 0), 0);
    // A forced outcome overrides the roll once: a rebound with runners on.
    FieldActor *runner = &g.actors[11];
    ACTOR_Place(runner, g.basespots[1], 159, 0);
    runner->standBase = 1;
    g.runners[1] = GAME_ActorOffset(runner);
    BALL_Reset(at, 1);
    g.ball.vel[2] = 30 << 16;
    g.ball.kind = BALLKIND_LOOSE;
    g.status.field.forcedoutcome = 11;
    EXPECT_EQ(FIELDER_ComputeCatch(&ss, 0), 0);
    EXPECT_EQ(g.status.field.forcedoutcome, 0);
    EXPECT_EQ(g.status.field.fielderror, 4);
    EXPECT_LT(g.ball.vel[2], 0);   // it came back off him
    // A fumble: down, the ball knocked away, no plays for 200 ticks.
    FIELDER_Fumble(&ss);
    EXPECT_EQ(ss.reactDelay, 200);
    EXPECT_EQ(ss.action, ACTION_FALLEN);
    EXPECT_EQ(g.status.field.fielderror, 2);
    // Catch kinds by stance and height.
    FieldActor &p = g.actors[1];
    p.action = FACT_STANDING;
    EXPECT_EQ(FIELDER_CatchKind(&p, 150), 5);
    EXPECT_EQ(FIELDER_CatchKind(&p, 64), 3);
    EXPECT_EQ(FIELDER_CatchKind(&p, 100), 4);
    p.action = FACT_READY;
    EXPECT_EQ(FIELDER_CatchKind(&p, 112), 8);
    EXPECT_EQ(FIELDER_CatchKind(&p, 48), 6);
    EXPECT_EQ(FIELDER_CatchKind(&p, 80), 7);
    // The reach by the computer's skill level.
    const int32_t reach[3] = {70, 64, 51};
    for (int32_t level = 0; level < 3; ++level) {
        GameSetupBlock.options = (GameSetupBlock.options & ~(3u << 11)) | uint32_t(level) << 11;
        EXPECT_EQ(FIELDER_GrabReach(&p), reach[level]) << level;
    }
    end();
}

// ---- dives ----

TEST_F(Fielding, DiveTimingAndScale) {
    begin();
    GameState &g = GameArea;
    EXPECT_EQ(FIELDER_DiveScale(-1), 0x13fff);
    EXPECT_EQ(FIELDER_DiveScale(0x5159e), 0xe666);
    FieldActor &ss = g.actors[4];
    // A hard grounder across his path.
    const int32_t plate[3] = {-20, 8, 20};
    g.status.battedkind = 3;
    BALL_LaunchBatted(plate, 40, 11600, -900);
    GameSetupBlock.options |= 3u << 11;
    int32_t R = FIELDER_DiveReach(0x5159e > ss.runSpeed ? 0x5159e : ss.runSpeed);
    (void)R;
    // The lowest computer skill never dives.
    GameSetupBlock.options &= ~(3u << 11);
    const int32_t pt[3] = {ss.anim.pos[0] + 120, 0, ss.anim.pos[2] - 120};
    EXPECT_EQ(FIELDER_DiveTiming(&ss, pt, -1, 30), 0);
    // A ball he can run to is never dived for.
    GameSetupBlock.options |= 3u << 11;
    EXPECT_EQ(FIELDER_DiveTiming(&ss, pt, -1, 500), 0);
    end();
}

// ---- scripted batted balls ----

struct Play {
    int32_t ticks = 0;
    bool batterout = false, batteronfirst = false, flycaught = false;
    int32_t firstholder = -1, holder = -1, chaser = -1;
    std::vector<int32_t> movers;   // fielders who moved, in slot order
};

void inplay() {
    FIELD_BallInPlayTick();
    if (FIELD_Holder()) PLAY_SetState(PS_LIVEBALL, 0x13);
}
void live() { FIELD_LiveBallTick(); }

Play playball(Fielding &fx, int32_t speed, int32_t heading, int32_t elevation, uint8_t kind) {
    Play p;
    GameState &g = GameArea;
    FieldActor *b = fx.batter;
    g.runners[0] = GAME_ActorOffset(b);
    b->standBase = 0;
    b->flagsA |= ACTA_FORCED | ACTA_BATTERRUN;
    MOVE_To(b, b->anim.pos, g.basespots[1], MOVEK_FIRST);
    g.status.battedkind = kind;
    const int32_t plate[3] = {-20, 24, 20};
    BALL_LaunchBatted(plate, speed, heading, elevation);
    PlayStates[PS_BALLINPLAY] = inplay;
    PlayStates[PS_LIVEBALL] = live;
    PLAY_SetState(PS_BALLINPLAY, 0x0C);
    int32_t start[9][3];
    for (int32_t k = 0; k < 9; ++k) memcpy(start[k], g.actors[k].anim.pos, sizeof start[k]);
    for (; p.ticks < 900; ++p.ticks) {
        GAME_LogicTick();
        FieldActor *h = FIELD_Holder();
        if (h && p.firstholder < 0) p.firstholder = h->position;
        if (g.status.field.chaser && p.chaser < 0) p.chaser = g.actors[g.status.field.chaser - 1].position;
        if (b->flagsA & ACTA_OUT) break;
        if (ACTOR_NearBase(b->anim.pos, 1) && h) break;
    }
    FieldActor *h = FIELD_Holder();
    p.holder = h ? h->position : -1;
    p.batterout = (b->flagsA & ACTA_OUT) != 0;
    p.batteronfirst = ACTOR_NearBase(b->anim.pos, 1) != 0;
    p.flycaught = g.status.field.flycaught != 0;
    for (int32_t k = 0; k < 9; ++k)
        if (MOVE_Distance(start[k], g.actors[k].anim.pos) > 48) p.movers.push_back(k);
    return p;
}

bool moved(const Play &p, int32_t slot) { return std::find(p.movers.begin(), p.movers.end(), slot) != p.movers.end(); }

TEST_F(Fielding, AGrounderToShortIsThrownToFirstInTime) {
    begin();
    Play p = playball(*this, 34, 11300, -700, 3);
    EXPECT_EQ(p.firstholder, 4) << "the shortstop fields it";
    EXPECT_TRUE(p.batterout) << p.ticks;
    EXPECT_EQ(p.holder, 2) << "the first baseman takes the throw";
    EXPECT_EQ(GameArea.status.field.lastout, 1 + 10);
    EXPECT_TRUE(moved(p, 4));
    EXPECT_FALSE(moved(p, 7)) << "the centre fielder has no play";
    // The chain: the shortstop, then the first baseman with the force at first.
    EXPECT_EQ(GameArea.actorplay.chain[0] & 0xFF, 4);
    EXPECT_EQ(GameArea.actorplay.chain[1] & 0xFF, 2);
    EXPECT_TRUE(GameArea.actorplay.chain[1] & CHAIN_FORCEBEHIND);   // he never reached it
    end();
}

TEST_F(Fielding, AFlyToCentreIsCaught) {
    begin();
    Play p = playball(*this, 42, 8192, 7000, 1);
    EXPECT_EQ(p.chaser, 7);
    EXPECT_TRUE(p.flycaught);
    EXPECT_EQ(p.firstholder, 7);
    EXPECT_TRUE(p.batterout);
    EXPECT_TRUE(moved(p, 7));
    end();
}

TEST_F(Fielding, ALineDriveInTheGapIsAHit) {
    begin();
    Play p = playball(*this, 46, 11000, 1700, 2);
    EXPECT_FALSE(p.flycaught);
    EXPECT_FALSE(p.batterout) << p.ticks;
    EXPECT_TRUE(p.batteronfirst);
    EXPECT_TRUE(p.firstholder == 6 || p.firstholder == 7) << p.firstholder;
    EXPECT_TRUE(moved(p, 6) || moved(p, 7));
    end();
}

TEST_F(Fielding, ABuntIsFieldedInFrontAndThrownToFirst) {
    begin();
    Play p = playball(*this, 9, 9000, -800, 5);
    EXPECT_TRUE(p.firstholder == 0 || p.firstholder == 1 || p.firstholder == 5) << p.firstholder;
    EXPECT_TRUE(p.batterout) << p.ticks;
    EXPECT_TRUE(moved(p, 8)) << "the right fielder backs up first";
    EXPECT_FALSE(moved(p, 6));
    EXPECT_FALSE(moved(p, 7));
    end();
}

}  // namespace
