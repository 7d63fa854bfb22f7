// Pitches: movement by type and hand, the aim correction, the knuckleball,
// the pitch tick's zone, location code and contact phase, and steering.
#include <cmath>

#include "ballgame/ballfixture.h"
#include "cmn/fixmath.h"

namespace {

const int32_t Release[3] = {-622, 96, 622};

PitchOrder order(int32_t type, int32_t left, int32_t rating = 200, int32_t fatigue = 65536) {
    return {type, BALL_PitchSpeedValue(type == 3 ? 70 : 88), rating, fatigue, left, 5};
}

// Steps the pitch to the plate plane: where it crosses (u across, height).
void toplate(int32_t *u, int32_t *h, int32_t *ticks = nullptr) {
    BallState &b = GameArea.ball;
    int32_t n = 0;
    while (b.pos[0] - b.pos[2] < 0 && n < 200) {
        BALL_Update();
        ++n;
    }
    *u = FX_Mul(b.pos[0] + b.pos[2], 0xB504);
    *h = b.pos[1];
    if (ticks) *ticks = n;
}

}  // namespace

TEST_F(BallFixture, EveryPitchFromBothHandsArrivesNearItsTarget) {
    const int32_t target[3] = {6, 50, -6};   // u = 0, in the zone
    int32_t breakfree[2][8];
    for (int32_t left = 0; left < 2; ++left)
        for (int32_t type = 0; type < 8; ++type) {
            BALL_StartPitch(Release, target, order(type, left));
            EXPECT_EQ(GameArea.ball.kind, BALLKIND_PITCHED);
            EXPECT_EQ(GameArea.timing.pitch.live, 1);
            int32_t u, h;
            toplate(&u, &h);
            int32_t slack = type == 3 ? 40 : 20;   // the knuckleball flutters at random
            EXPECT_NEAR(u, 0, slack) << "type " << type << " left " << left;
            EXPECT_NEAR(h, target[1], slack) << "type " << type << " left " << left;
            // Without the correction the pitch would go where its spin takes it.
            breakfree[left][type] = u;
        }
    // The movement itself: a right-hander's type 4 bends one way, a
    // left-hander's the other; types 0, 2 and 7 do not change with the hand.
    auto spin = [](int32_t type, int32_t left) {
        BALL_PitchMovement(order(type, left));
        return std::array<int32_t, 3>{GameArea.ball.spin[0], GameArea.ball.spin[1], GameArea.ball.spin[2]};
    };
    EXPECT_EQ(spin(4, 0)[1], -spin(4, 1)[1]);
    EXPECT_NE(spin(4, 0)[1], 0);
    for (int32_t type : {0, 2, 7}) EXPECT_EQ(spin(type, 0), spin(type, 1)) << type;
    (void)breakfree;
}

TEST_F(BallFixture, KnuckleballWobbleAndTiredArms) {
    BALL_PitchMovement(order(3, 0, 255));
    const BallState &b = GameArea.ball;
    EXPECT_EQ(b.wobble.amplitude, 65536);
    EXPECT_EQ(b.spin[0] | b.spin[1] | b.spin[2], 0);
    PitchOrder special = order(3, 0, 10);
    special.rosterid = 810;
    BALL_PitchMovement(special);
    EXPECT_EQ(b.wobble.amplitude, 4 << 16);
    // All-zero spin with a wobble state flutters; any spin at all does not.
    BallWobble wobble = b.wobble;
    int32_t a[3] = {30 << 16, 0, -(30 << 16)}, s0[3] = {0, 0, 0};
    int32_t c[3] = {30 << 16, 0, -(30 << 16)}, s1[3] = {0, 1, 0};
    for (int32_t n = 0; n < 20; ++n) {
        BALL_AirStep(a, s0, &wobble, 2);
        BALL_AirStep(c, s1, &wobble, 2);
    }
    EXPECT_NE(a[0] + a[2], 0);   // moved across the pitching line
    EXPECT_EQ(c[0] + c[2], 0);
    // A tired pitcher loses 127 rating points of spin; it never goes negative.
    auto magnitude = [](const PitchOrder &o) {
        BALL_PitchMovement(o);
        Vec3 v = {GameArea.ball.spin[0] >> 8, GameArea.ball.spin[1] >> 8, GameArea.ball.spin[2] >> 8};
        return length3d(v) >> 8;
    };
    EXPECT_NEAR(magnitude(order(4, 0, 200, 65536)), 400 + 1600 * 200 / 255, 2);
    EXPECT_NEAR(magnitude(order(4, 0, 200, 0)), 400 + 1600 * (200 - 127) / 255, 2);
    EXPECT_EQ(magnitude(order(2, 0, 0, 0)), 0);   // 200 + 800 x (0 - 127) / 255 is below 1
}

TEST_F(BallFixture, ZoneLocationAndContactPhase) {
    GameState &g = GameArea;
    const int16_t zone[6] = {69, 32, -16, 16, 48, -16};
    memcpy(g.status.zone, zone, sizeof zone);
    // No pitch: phase 2.0.
    BALL_Update();
    EXPECT_EQ(g.timing.pitch.phase, 2 << 16);
    const int32_t target[3] = {2, 50, -2};
    BALL_StartPitch(Release, target, order(0, 0));
    int32_t phases[200], n = 0;
    while (g.ball.pos[0] - g.ball.pos[2] < 40 && n < 200) {
        BALL_Update();
        phases[n++] = g.timing.pitch.phase;
    }
    EXPECT_EQ(phases[0], 4 << 16);            // not arrived
    EXPECT_EQ(phases[n - 1], -(4 << 16));     // past the box
    bool inside = false;
    for (int32_t i = 0; i < n; ++i)
        if (phases[i] > -(1 << 16) - 1 && phases[i] < (1 << 16) + 1) inside = true;
    EXPECT_TRUE(inside);
    EXPECT_EQ(g.timing.pitch.zonepassed, 1);
    EXPECT_EQ(g.timing.pitch.location, 10);   // through the zone: no edge or height bits
    // A pitch well outside: a location code with the height bit, no zone pass.
    g.timing.pitch.zonepassed = 0;
    const int32_t high[3] = {64, 110, 64};   // u about 90: wide, and high
    BALL_StartPitch(Release, high, order(0, 0));
    for (int32_t i = 0; i < 200 && g.ball.pos[0] - g.ball.pos[2] < 40; ++i) BALL_Update();
    EXPECT_EQ(g.timing.pitch.zonepassed, 0);
    EXPECT_EQ(g.timing.pitch.location & 0x10, 0x10);
    EXPECT_EQ(g.timing.pitch.location & 7, 4);
}

TEST_F(BallFixture, SteeringDeadlinesAndHitByPitch) {
    GameState &g = GameArea;
    // Before the pitch: two draws, a deadline and a direction index.
    auto st = GameRandomState;
    GameSetupBlock.options = 2u << 11;   // computer skill 2
    BALL_PitchSteer();
    RAND_NextOf(st);
    RAND_NextOf(st);
    EXPECT_EQ(st, GameRandomState);
    EXPECT_GE(g.timing.pitch.deadline, 25);
    EXPECT_LE(g.timing.pitch.direction, 8);
    // A computer pitcher steers with the aftertouch option on.
    GameSetupBlock.options = 2u << 11 | 0x10;
    const int32_t target[3] = {2, 50, -2};
    BALL_StartPitch(Release, target, order(0, 0));
    g.timing.pitch.deadline = 200;
    g.timing.pitch.direction = 4;   // 512: steers across the pitching line
    int32_t before[3] = {g.ball.vel[0], g.ball.vel[1], g.ball.vel[2]};
    g.roles.pitcher = GAME_ActorOffset(&g.actors[1]);
    for (int32_t i = 0; i < 5; ++i) BALL_PitchSteer();
    EXPECT_NE(g.ball.vel[0], before[0]);
    // Hit by pitch: a batter standing in the ball's way.
    FieldActor &batter = g.actors[10];
    g.roles.batter = GAME_ActorOffset(&batter);
    batter.anim.pos[0] = g.ball.pos[0] - 12;   // 12 units toward home of the ball
    batter.anim.pos[2] = g.ball.pos[2] + 12;
    g.timing.pitch.zonepassed = 0;
    BALL_PitchSteer();
    EXPECT_EQ(g.timing.pitch.hitbypitch, 1);
    g.status.swing = 1;
    BALL_PitchSteer();
    EXPECT_EQ(g.timing.pitch.hitbypitch, 0);
}

TEST_F(BallFixture, DifficultyThreeReadsTheLastRow) {
    const int32_t table[3] = {10, 20, 30};
    EXPECT_EQ(BALL_Setting3(table, 0), 10);
    EXPECT_EQ(BALL_Setting3(table, 2), 30);
    EXPECT_EQ(BALL_Setting3(table, 3), 30);
    EXPECT_EQ(BALL_Setting3(table, -1), 10);
    const int32_t target[3] = {2, 50, -2};
    GameSetupBlock.options = 2u << 9;
    BALL_StartPitch(Release, target, order(0, 0));
    int32_t speed2 = GameArea.ball.speed;
    GameSetupBlock.options = 3u << 9;
    BALL_StartPitch(Release, target, order(0, 0));
    EXPECT_EQ(GameArea.ball.speed, speed2);
    EXPECT_NEAR(BALL_SpeedMph(), 88, 2);
}
