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
#include "ballgame/ballfixture.h"
#include "ballgame/walls.h"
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
    EXPECT_EQ(BallReachOrder[0], 1 + 4);
    EXPECT_LE(BallReachTicks[0], BallReachTicks[1]);
    // It leaves the infield square past an infielder; a bunt never leaves
    // it and goes to the pitcher or the catcher.
    int32_t exit = FIELD_InfieldExitFielder();
    EXPECT_TRUE(exit >= 2 && exit <= 5) << exit;
    BALL_LaunchBatted(plate, 7, 9000, -900);
    ticks(4);
    exit = FIELD_InfieldExitFielder();
    EXPECT_TRUE(exit == 0 || exit == 1) << exit;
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
    g.field.forcedoutcome = 11;
    EXPECT_EQ(FIELDER_ComputeCatch(&ss, 0), 0);
    EXPECT_EQ(g.field.forcedoutcome, 0);
    EXPECT_EQ(g.field.fielderror, 4);
    EXPECT_LT(g.ball.vel[2], 0);   // it came back off him
    // A fumble: down, the ball knocked away, no plays for 200 ticks.
    FIELDER_Fumble(&ss);
    EXPECT_EQ(ss.reactDelay, 200);
    EXPECT_EQ(ss.action, ACTION_FALLEN);
    EXPECT_EQ(g.field.fielderror, 2);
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
    // The reach by the side's control skill level: the computer's is 2
    // minus its skill (a skill of 3 counts as 2), so its easiest setting
    // reaches least.
    const int32_t reach[4] = {51, 64, 70, 70};
    for (int32_t skill = 0; skill < 4; ++skill) {
        GameSetupBlock.options = (GameSetupBlock.options & ~(3u << 11)) | uint32_t(skill) << 11;
        EXPECT_EQ(FIELDER_GrabReach(&p), reach[skill]) << skill;
        EXPECT_EQ(BALL_ControlSkill(ACTOR_Side(&p)), skill >= 2 ? 0 : 2 - skill);
    }
    GameSetupBlock.options &= ~(3u << 11);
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

// The loop runs the fielders in these two phases; the states only hand over.
void inplay() {
    if (FIELD_Holder()) PLAY_SetState(PS_LIVEBALL, 0x13);
}
void live() {}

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
        if (FIELD_Chaser() && p.chaser < 0) p.chaser = FIELD_Chaser()->position;
        if (b->flagsA & ACTA_OUT) break;
        if (ACTOR_NearBase(b->anim.pos, 1) && h) break;
    }
    FieldActor *h = FIELD_Holder();
    p.holder = h ? h->position : -1;
    p.batterout = (b->flagsA & ACTA_OUT) != 0;
    p.batteronfirst = ACTOR_NearBase(b->anim.pos, 1) != 0;
    p.flycaught = g.field.flycaught != 0;
    for (int32_t k = 0; k < 9; ++k)
        if (MOVE_Distance(start[k], g.actors[k].anim.pos) > 48) p.movers.push_back(k);
    return p;
}

bool moved(const Play &p, int32_t slot) { return std::find(p.movers.begin(), p.movers.end(), slot) != p.movers.end(); }
// Drawn into the play: he moved, and not just onto his own spot while it lasted.
bool drawnin(const Play &p, int32_t slot) {
    const FieldActor &f = GameArea.actors[slot];
    const int32_t *home = GameArea.homepositions[slot];
    return moved(p, slot) && !(f.moveTarget[0] == home[0] && f.moveTarget[2] == home[2]);
}

// Flies straight to centre at 38.5 degrees, the centre fielder 290 ft out:
// who catches each, by how far from him it comes down and the computer's
// skill. The computer's control skill level is 2 minus its skill, so its
// easiest setting has the slowest fielders; the fielders' hurry once read
// the skill itself, and the easiest computer ran its fielders fastest.
TEST_F(Fielding, AFlyIsCaughtWhenAFielderCanGetThere) {
    struct Case { uint32_t skill; int32_t speed, lands, fromhim, catcher; } cases[] = {
        {0, 30, 186, 103, 3},   // a high fly over second: the second baseman goes back for it
        {0, 46, 293, 31, 7},    // at him
        {0, 56, 375, 93, 7},    // well over his head
        {0, 66, 457, 172, -1},  // too far for the easiest computer's fielder
        {2, 66, 457, 172, 7},   // the all-star computer's gets there
    };
    for (const Case &c : cases) {
        begin();
        GameSetupBlock.options = (GameSetupBlock.options & ~(3u << 11)) | c.skill << 11;
        GameState &g = GameArea;
        const int32_t plate[3] = {-20, 24, 20};
        BALL_LaunchBatted(plate, c.speed, 8192, 7000);
        EXPECT_NEAR(length2d(g.ball.catchpt[0], g.ball.catchpt[2]) / 16, c.lands, 12) << c.speed;
        EXPECT_NEAR(MOVE_Distance(g.actors[7].anim.pos, g.ball.catchpt) / 16, c.fromhim, 12) << c.speed;
        Play p = playball(*this, c.speed, 8192, 7000, 1);
        EXPECT_EQ(p.flycaught, c.catcher >= 0) << "skill " << c.skill << " speed " << c.speed;
        if (c.catcher >= 0) {
            EXPECT_EQ(p.firstholder, c.catcher) << "skill " << c.skill << " speed " << c.speed;
        }
        end();
    }
    GameSetupBlock.options &= ~(3u << 11);
}

TEST_F(Fielding, AGrounderToShortIsThrownToFirstInTime) {
    begin();
    Play p = playball(*this, 34, 11300, -700, 3);
    EXPECT_EQ(p.firstholder, 4) << "the shortstop fields it";
    EXPECT_TRUE(p.batterout) << p.ticks;
    EXPECT_EQ(p.holder, 2) << "the first baseman takes the throw";
    EXPECT_EQ(GameArea.field.lastout, 1 + 10);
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
    Play p = playball(*this, 40, 8192, 7000, 1);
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
    EXPECT_FALSE(drawnin(p, 6));
    EXPECT_FALSE(drawnin(p, 7));
    end();
}

}  // namespace

namespace {

// ---- tags, forces and collisions ----

// A runner of the visitors on a base, running for target with an order.
FieldActor *runner(int32_t k, int32_t base, int32_t target, bool forced) {
    GameState &g = GameArea;
    FieldActor *r = &g.actors[10 + k];
    ACTOR_Place(r, g.basespots[base], 159, 0);
    r->standBase = uint8_t(base);
    r->moveKind = uint8_t(target);
    if (forced) r->flagsA |= ACTA_FORCED;
    g.runners[k] = GAME_ActorOffset(r);
    return r;
}

TEST_F(Fielding, ForceOutsTagOutsAndTheRunnerWhoGotThereFirst) {
    begin();
    GameState &g = GameArea;
    PlayStates[PS_LIVEBALL] = live;
    PLAY_SetState(PS_LIVEBALL, 0x13);
    FieldActor &ss = g.actors[4];
    // The shortstop with the ball on second: the forced runner from first
    // is out there the moment the holder's foot is on the bag.
    FieldActor *r1 = runner(1, 1, MOVEK_SECOND, true);
    const int32_t halfway[3] = {-700, 0, 1430};
    ACTOR_Place(r1, halfway, 159, 256);
    ACTOR_Place(&ss, g.basespots[2], 159, 0);
    BALL_GiveTo(&ss);
    FORCE_Check();
    EXPECT_TRUE(r1->flagsA & ACTA_OUT);
    EXPECT_EQ(g.field.forceout, 1);
    EXPECT_EQ(g.field.lastout, 1 + 11);
    // A forced runner who reached the base first is not called out.
    FIELD_NewPlay();
    FieldActor *r2 = runner(2, 2, MOVEK_THIRD, true);
    ACTOR_Place(r2, g.basespots[3], 159, 0);
    ACTOR_Place(&g.actors[5], g.basespots[3], 159, 0);
    BALL_GiveTo(&g.actors[5]);
    FORCE_Check();
    EXPECT_FALSE(r2->flagsA & ACTA_OUT);
    // A runner who is not forced is tagged when he comes within reach.
    FIELD_NewPlay();
    FieldActor *r3 = runner(3, 2, MOVEK_THIRD, false);
    const int32_t off[3] = {-1430, 0, 600};
    ACTOR_Place(r3, off, 159, 512);
    MOVE_To(r3, r3->anim.pos, g.basespots[3], MOVEK_THIRD);
    BALL_GiveTo(&g.actors[5]);
    int32_t t = ticksuntil([&] { return (r3->flagsA & ACTA_OUT) != 0; }, 200);
    EXPECT_GT(t, 0);
    bool tagged = false;
    for (int16_t c : g.actorplay.chain) tagged = tagged || (c != -1 && (c & 0xFF) == 5 && (c & CHAIN_TAG));
    EXPECT_TRUE(tagged);
    end();
}

TEST_F(Fielding, SpecialRostersAndCollisionChances) {
    begin();
    GameState &g = GameArea;
    FieldActor &f = g.actors[5];
    FieldActor *r = runner(3, 2, MOVEK_THIRD, false);
    PlayerCard &fc = g.cards[0][5], &rc = g.cards[1][3];
    struct Case { int32_t field21, f3, r3, chance; } cases[] = {
        {99, 200, 200, 10},   // 255: a sure fielder
        {80, 200, 200, 12},   // 206
        {30, 200, 200, 20},   // 77
        {55, 200, 200, 18},   // 141
        {65, 200, 200, 15},   // 167
        {65, 240, 200, 10},   // a heavy fielder
        {65, 160, 240, 25},   // a light fielder, a heavy runner
        {99, 240, 160, 0},    // never below 0
    };
    for (const Case &c : cases) {
        PLAYERDB_SetCardField(&fc, 21, uint32_t(c.field21));
        PLAYERDB_SetCardField(&fc, 3, uint32_t(c.f3));
        PLAYERDB_SetCardField(&rc, 3, uint32_t(c.r3));
        EXPECT_EQ(COLLIDE_Chance(r, &f), c.chance) << c.field21 << " " << c.f3 << " " << c.r3;
    }
    // The runner who always knocks the ball loose: safe on arrival.
    g.rosterids[1][3] = 802;
    EXPECT_EQ(COLLIDE_Chance(r, &f), 100);
    ACTOR_Place(&f, g.basespots[3], 159, 0);
    BALL_GiveTo(&f);
    ACTOR_Place(r, g.basespots[3], 159, 0);
    TAG_OnArrival(r);
    EXPECT_FALSE(r->flagsA & ACTA_OUT);
    EXPECT_TRUE(r->flagsB & ACTB_SAFECALL);
    EXPECT_EQ(FIELD_Holder(), nullptr) << "the ball is loose";
    EXPECT_EQ(f.action, ACTION_FALLEN);
    // Anyone else arriving at a holder who is not tagging is safe too.
    g.rosterids[1][3] = 0;
    FIELD_NewPlay();
    ACTOR_Place(&f, g.basespots[3], 159, 0);
    f.action = 0;
    BALL_GiveTo(&f);
    TAG_OnArrival(r);
    EXPECT_FALSE(r->flagsA & ACTA_OUT);
    end();
}

// ---- the holder's decision ----

TEST_F(Fielding, TheDoublePlayGoesToSecondFirst) {
    begin();
    GameState &g = GameArea;
    FieldActor *b = batter;
    g.runners[0] = GAME_ActorOffset(b);
    b->standBase = 0;
    b->flagsA |= ACTA_FORCED;
    const int32_t up[3] = {-20, 0, 200};
    ACTOR_Place(b, up, 159, 0);
    MOVE_To(b, b->anim.pos, g.basespots[1], MOVEK_FIRST);
    FieldActor *r1 = runner(1, 1, MOVEK_SECOND, true);
    MOVE_To(r1, r1->anim.pos, g.basespots[2], MOVEK_SECOND);
    g.cover[2] = g.roles.second;
    FieldActor &ss = g.actors[4];
    const int32_t at[3] = {-1700, 0, 1100};
    ACTOR_Place(&ss, at, 159, 0);
    BALL_GiveTo(&ss);
    EXPECT_EQ(FIELD_ChooseThrowBase(), 2);
    // With two outs there is no double play: the sure out at first.
    g.status.outs = 2;
    EXPECT_NE(FIELD_ChooseThrowBase(), 2);
    // No holder: no target.
    g.roles.holder = 0;
    EXPECT_EQ(FIELD_ChooseThrowBase(), FIELD_NOBASE);
    // Nobody to throw out, the ball near the mound: back to the pitcher.
    g.status.outs = 0;
    g.runners[0] = g.runners[1] = 0;
    FieldActor &third = g.actors[5];
    const int32_t near[3] = {-900, 0, 700};
    ACTOR_Place(&third, near, 159, 0);
    BALL_GiveTo(&third);
    PlayStates[PS_LIVEBALL] = live;
    PLAY_SetState(PS_LIVEBALL, 0x13);
    int32_t t = ticksuntil([&] { return FIELD_Holder() == &g.actors[1]; }, 300);
    EXPECT_GT(t, 0) << "the pitcher gets the ball back";
    EXPECT_EQ(g.field.hardthrow, 0);
    end();
}

TEST_F(Fielding, ADeepBallSendsARelayManAndTheBackups) {
    begin();
    GameState &g = GameArea;
    FieldActor *b = batter;
    g.runners[0] = GAME_ActorOffset(b);
    b->flagsA |= ACTA_FORCED;
    MOVE_To(b, b->anim.pos, g.basespots[1], MOVEK_FIRST);
    g.status.battedkind = 1;
    const int32_t plate[3] = {-20, 24, 20};
    BALL_LaunchBatted(plate, 50, 9000, 5000);   // deep to left-centre
    PlayStates[PS_BALLINPLAY] = nullptr;
    PLAY_SetState(PS_BALLINPLAY, 0x0C);
    ticks(3);
    int32_t pr[JOB_COUNT], order[JOB_COUNT], job[9], cp[3] = {}, rp[3] = {};
    EXPECT_EQ(FIELD_JobPriorities(pr, order), 0);
    EXPECT_EQ(pr[JOB_CHASE], 100);
    EXPECT_EQ(pr[JOB_COVER + 1], 80);
    EXPECT_EQ(order[0], JOB_CHASE);
    FIELD_AssignJobs(pr, order, 0, job, cp, rp);
    int32_t chaser = -1, relay = -1;
    for (int32_t s = 0; s < 9; ++s) {
        if (job[s] == JOB_CHASE) chaser = s;
        if (job[s] == JOB_RELAY) relay = s;
    }
    EXPECT_TRUE(chaser >= 6 && chaser <= 8) << chaser;
    EXPECT_TRUE(relay >= 6 && relay <= 8 && relay != chaser) << relay;
    // The relay point is 480 beyond the catch point on the line from home.
    const int32_t home[3] = {0, 0, 0};
    EXPECT_NEAR(MOVE_Distance(home, rp) - MOVE_Distance(home, cp), 480, 3);
    EXPECT_EQ(job[2], JOB_COVER + 1) << "the first baseman covers first";
    // With the no-play flag no base is covered or backed up.
    g.field.noplay = 1;
    EXPECT_EQ(FIELD_JobPriorities(pr, order), 1);
    for (int32_t j = JOB_COVER; j < JOB_NONE; ++j) EXPECT_EQ(pr[j], 0) << j;
    end();
}

// ---- dives and the person's fielder ----

TEST_F(Fielding, DiveWindowsAndTheStick) {
    begin();
    GameState &g = GameArea;
    GameSetupBlock.options |= 3u << 11;   // the highest computer skill
    FieldActor &f = g.actors[4];
    PLAYERDB_SetCardField(&g.cards[0][4], 22, 0);
    const int32_t at[3] = {-1000, 0, 1000};
    ACTOR_Place(&f, at, 159, 0);
    const int32_t plate[3] = {-20, 24, 20};
    BALL_LaunchBatted(plate, 30, 11000, -700);
    int32_t R = FIELDER_DiveReach(int32_t(int64_t(0) * 0x607 * 0x641f / 65536) + 0x5159e);
    int32_t lo = ANIM_Mul16(R, 0xb333), hi = ANIM_Mul16(R, 0xf333);
    // The ball comes across his run: from +x toward the point ahead of him.
    for (int32_t d : {lo, hi}) {
        const int32_t p[3] = {f.anim.pos[0], 0, f.anim.pos[2] + d};
        g.ball.pos[0] = p[0] + 300;
        g.ball.pos[2] = p[2];
        int32_t run = ACTOR_TicksForDistance(&f, d);
        int32_t expect = d == lo ? 22 : 32;
        EXPECT_EQ(FIELDER_DiveTiming(&f, p, d, expect - 1 <= run ? expect - 1 : run), run >= expect - 1 ? expect : 0)
            << d << " run " << run;
        // Out of the window or along the ball's line: no dive.
        EXPECT_EQ(FIELDER_DiveTiming(&f, p, hi + 4, expect), 0);
        g.ball.pos[0] = p[0];
        g.ball.pos[2] = p[2] + 300;
        EXPECT_EQ(FIELDER_DiveTiming(&f, p, d, expect - 1), 0);
    }
    // The stick: nothing without a direction; a holder's stick within 16 of
    // first base's direction sends him straight at the bag.
    f.controller = 1;
    GameSetupBlock.options = (GameSetupBlock.options & ~3u) | 1u;
    ControllerRecord &c = g.controllers[0];
    c.direction = 0x400;
    FIELDER_Steer(&f);
    EXPECT_FALSE(f.moveFlags & MOVEF_ACTIVE);
    // The stick pointing along +x (sector 0x180): a fielder without the
    // ball runs that way; the holder, with first base 13 off that line,
    // runs straight at the bag.
    const int32_t beside[3] = {-1000, 0, 1340};
    ACTOR_Place(&f, beside, 159, 0);
    c.direction = 0x180;
    FIELDER_Steer(&f);
    ASSERT_TRUE(f.moveFlags & MOVEF_ACTIVE);
    EXPECT_EQ(FIELD_Direction(f.anim.pos, f.moveTarget), 768);
    ACTOR_Place(&f, beside, 159, 0);
    BALL_GiveTo(&f);
    int32_t tofirst = FIELD_Direction(f.anim.pos, g.basespots[1]);
    ASSERT_NEAR(tofirst, 781, 2);
    FIELDER_Steer(&f);
    ASSERT_TRUE(f.moveFlags & MOVEF_ACTIVE);
    EXPECT_NEAR(FIELD_Direction(f.anim.pos, f.moveTarget), tofirst, 1);
    end();
}

}  // namespace

// A fielder running at the wall takes the set-up at the wall instead of a
// plain dive when it is within 320 of him.
TEST_F(BallFixture, AFielderFacingTheWallTakesTheWallSetUp) {
    FieldActor &f = GameArea.actors[7];
    const int32_t heading = 8192;   // straightaway centre
    int32_t wall = WALL_DistanceAt(heading);
    ASSERT_LT(wall, 7000);
    // The gaps keep clear of the line's own rounding (about 20 units here).
    struct Case { int32_t gap, taken; } cases[] = {{260, 1}, {200, 1}, {360, 0}, {600, 0}};
    for (const Case &c : cases) {
        memset(&f, 0, sizeof f);
        int32_t d = wall - c.gap;
        f.anim.pos[0] = FX_Mul(-angsin(heading), d * 65536) >> 16;
        f.anim.pos[2] = FX_Mul(angcos(heading), d * 65536) >> 16;
        f.anim.facing = 128;
        f.anim.seq = -1;
        EXPECT_EQ(FIELDER_WallAhead(&f), c.taken) << c.gap;
        EXPECT_EQ(f.action == FACT_WALLSETUP, c.taken == 1) << c.gap;
        if (c.taken) {
            EXPECT_EQ(f.catchFirst, 36);
            EXPECT_EQ(f.catchLast, 46);
        }
    }
    EXPECT_EQ(FIELDER_WallAhead(nullptr), 0);
}

namespace {

// The defence's ticks to each base, as the runners read them.
TEST_F(Fielding, TheDefencesTicksToEachBaseBySituation) {
    begin();
    GameState &g = GameArea;
    int32_t t[5], w[5];
    // Nobody holds it, nothing flies, outside a play: zeros (situation 12).
    PLAY_SetState(PS_PREPITCH, 4);
    g.roles.holder = 0;
    EXPECT_EQ(FIELD_EstimateBallTicks(t, w), 12);
    for (int32_t k = 0; k < 5; ++k) EXPECT_EQ(t[k], 0) << k;
    // A holder outside a play: his throw ticks; home again copies home.
    BALL_GiveTo(&g.actors[4]);
    EXPECT_EQ(FIELD_EstimateBallTicks(t, w), 10);
    EXPECT_EQ(t[2], FIELDER_ThrowTicks(&g.actors[4], nullptr, 2, -1));
    EXPECT_EQ(t[4], t[0]);
    g.field.noplay = 1;
    g.roles.holder = 0;
    EXPECT_EQ(FIELD_EstimateBallTicks(t, w), 9);
    EXPECT_EQ(t[1], 5000);
    g.field.noplay = 0;
    // A batted ball: the first chaser is chosen, and the ticks with the
    // chase are the longer ones.
    g.status.battedkind = 3;
    const int32_t plate[3] = {-20, 24, 20};
    BALL_LaunchBatted(plate, 34, 11300, -700);
    PlayStates[PS_BALLINPLAY] = nullptr;
    PLAY_SetState(PS_BALLINPLAY, 0x0C);
    g.picked[0] = 0;
    EXPECT_EQ(FIELD_EstimateBallTicks(t, w), 1);
    EXPECT_NE(FIELD_Chaser(), nullptr);
    for (int32_t k = 0; k < 4; ++k) EXPECT_GE(w[k], t[k]) << k;
    EXPECT_EQ(FIELD_EstimateBallTicks(t, w), 2);
    // The live ball with a holder and a cover at first: the quicker of his
    // own run and the throw the cover waits for.
    PLAY_SetState(PS_LIVEBALL, 0x13);
    BALL_ClearMotion();
    BALL_GiveTo(&g.actors[4]);
    g.cover[1] = g.roles.first;
    EXPECT_EQ(FIELD_EstimateBallTicks(t, w), 5);
    int32_t run = ACTOR_TicksToReach(&g.actors[4], g.basespots[1]);
    EXPECT_LE(t[1], run);
    end();
}

// A catch in the air of a foul fly is an out as well, booked as a putout.
TEST_F(Fielding, AFoulFlyCaughtIsAnOut) {
    begin();
    Play p = playball(*this, 30, -4000, 12000, 4);   // a pop-up behind the first-base line
    EXPECT_TRUE(p.flycaught);
    EXPECT_TRUE(p.batterout);
    EXPECT_TRUE(p.firstholder == 0 || p.firstholder == 2) << p.firstholder;
    end();
}

}  // namespace

namespace {

TEST_F(Fielding, AFlipOnTheRunAndAHandOverAtTheBag) {
    begin();
    GameState &g = GameArea;
    FieldActor &ss = g.actors[4], &sb = g.actors[3];
    // The flip: a holder in tag posture running past a receiver 200 away
    // lets the ball go at once and runs on.
    const int32_t from[3] = {-1300, 0, 1300}, to[3] = {-1300, 0, 2000};
    ACTOR_Place(&ss, from, 159, 0);
    MOVE_To(&ss, ss.anim.pos, to, 11);
    ss.flagsB |= ACTB_TAGPOSTURE;
    BALL_GiveTo(&ss);
    ACTOR_Place(&sb, g.basespots[2], 159, 0);
    int32_t aim[3] = {sb.anim.pos[0], 64, sb.anim.pos[2]};
    FIELDER_Throw(2, 0, aim, &sb, &ss, MOVE_Distance(ss.anim.pos, aim));
    EXPECT_NE(FIELD_Holder(), &ss);
    EXPECT_TRUE(ss.moveFlags & MOVEF_ACTIVE);
    EXPECT_FALSE(ss.flagsB & ACTB_TAGPOSTURE);
    // The hand-over: nobody to throw out and the pitcher within 80: the
    // ball is handed to him, not thrown.
    FIELD_NewPlay();
    BALL_ClearMotion();
    FieldActor &p = g.actors[1];
    const int32_t beside[3] = {p.anim.pos[0] - 50, 0, p.anim.pos[2] + 20};
    ACTOR_Place(&ss, beside, 159, 0);
    BALL_GiveTo(&ss);
    PLAY_SetState(PS_LIVEBALL, 0x13);
    FIELDER_HolderDecide();
    EXPECT_EQ(FIELD_Holder(), &p);
    EXPECT_FALSE(g.ball.active) << "handed, not thrown";
    EXPECT_EQ(g.thrower, 0u);
    // At the bag with a forced runner coming, the shortstop a few steps
    // away runs to the base himself rather than throw to it.
    FieldActor *r1 = runner(1, 1, MOVEK_SECOND, true);
    const int32_t halfway[3] = {-700, 0, 1430};
    ACTOR_Place(r1, halfway, 159, 256);
    const int32_t near2[3] = {-1440, 0, 1500};
    ACTOR_Place(&ss, near2, 159, 0);
    BALL_GiveTo(&ss);
    FIELDER_HolderDecide();
    EXPECT_EQ(FIELD_Holder(), &ss);
    EXPECT_EQ(ss.moveKind, MOVEK_BASE);
    EXPECT_EQ(ss.moveTarget[2], g.basespots[2][2]);
    ticks(30);
    EXPECT_TRUE(r1->flagsA & ACTA_OUT) << "forced at second";
    end();
}

}  // namespace

namespace {

// A person's holder throws where his stick points once a throw button is
// held; without one the decision waits for him.
TEST_F(Fielding, APersonsHolderThrowsToTheBaseHisStickNames) {
    struct Case { uint32_t held; uint16_t dir; int32_t base; bool hard; } cases[] = {
        {0x800, 0x100, 1, false},   // right: first
        {0x10, 0x000, 2, true},     // up: second, the hard throw
        {0x800, 0x400, -1, false},  // no direction: he still decides
        {0, 0x100, -1, false},      // no button
    };
    for (const Case &c : cases) {
        begin();
        GameState &g = GameArea;
        FieldActor &ss = g.actors[4];
        const int32_t spot[3] = {-1300, 0, 1100};
        ACTOR_Place(&ss, spot, 159, 0);
        ACTOR_Place(GAME_Actor(g.roles.first), g.basespots[1], 159, 0);
        ACTOR_Place(GAME_Actor(g.roles.second), g.basespots[2], 159, 0);
        BALL_GiveTo(&ss);
        ss.controller = 1;
        g.controllers[0].held = c.held;
        g.controllers[0].direction = c.dir;
        PLAY_SetState(PS_LIVEBALL, 0x13);
        FIELDER_HolderDecide();
        if (c.base < 0) {
            EXPECT_EQ(FIELD_Holder(), &ss) << c.held << " " << c.dir;
            EXPECT_EQ(g.field.humantimer, 1) << c.held << " " << c.dir;
        } else {
            EXPECT_EQ(g.field.targetbase, c.base) << c.held << " " << c.dir;
            EXPECT_EQ(g.field.hardthrow, c.hard ? 1 : 0) << c.held << " " << c.dir;
            EXPECT_EQ(GAME_Actor(g.thrower), &ss) << c.held << " " << c.dir;
        }
        end();
    }
}

// A person's fielder is left to the person unless auto-fielding is on.
TEST_F(Fielding, APersonsFielderRunsOnlyWithAutoFielding) {
    for (uint32_t option : {0u, 2u}) {
        begin();
        GameState &g = GameArea;
        FieldActor &ss = g.actors[4];
        ss.controller = 1;
        GameSetupBlock.options = (GameSetupBlock.options & ~3u) | option;
        g.status.battedkind = 3;
        const int32_t plate[3] = {-20, 24, 20};
        BALL_LaunchBatted(plate, 34, 11300, -700);
        PlayStates[PS_BALLINPLAY] = nullptr;
        PLAY_SetState(PS_BALLINPLAY, 0x0C);
        int32_t start[3];
        memcpy(start, ss.anim.pos, sizeof start);
        ticks(20);
        int32_t moved = MOVE_Distance(start, ss.anim.pos);
        if (option == 2) EXPECT_GT(moved, 20) << "auto-fielding";
        else EXPECT_EQ(moved, 0) << "left to the person";
        end();
        cleargame();
        ratecards();
    }
}

}  // namespace

namespace {

// A hard throw leaves the hand at the speed the throw was planned with.
TEST_F(Fielding, AHardThrowLeavesAtItsOwnSpeed) {
    begin();
    GameState &g = GameArea;
    FieldActor &ss = g.actors[4], &first = g.actors[2];
    ACTOR_Place(&first, g.basespots[1], 159, 0);
    BALL_GiveTo(&ss);
    g.field.hardthrow = 1;
    int32_t aim[3] = {first.anim.pos[0], 64, first.anim.pos[2]};
    FIELDER_Throw(1, 0, aim, &first, &ss, MOVE_Distance(ss.anim.pos, aim));
    int32_t word = g.ball.throwspeed;
    EXPECT_GT(word << 16, FIELDER_ThrowSpeed(&ss)) << "1.15 times his own";
    PlayStates[PS_LIVEBALL] = nullptr;
    PLAY_SetState(PS_LIVEBALL, 0x13);
    EXPECT_GT(ticksuntil([&] { return g.ball.active != 0; }, 120), 0);
    EXPECT_EQ(g.ball.speed, word);
    EXPECT_EQ(g.field.throwby, 0);
    // A throw fielding did not start (a pick-off) keeps his own speed.
    EXPECT_EQ(FIELDER_ReleaseSpeed(&ss), FIELDER_ThrowSpeed(&ss));
    end();
}

}  // namespace
