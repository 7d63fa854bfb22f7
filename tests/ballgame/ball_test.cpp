// Ball flight, prediction and the ball in play, on a generated park.
#include <cmath>
#include <cstdlib>

#include "audio/ballsound.h"
#include "ballgame/ballfixture.h"
#include "ballgame/tuning.h"
#include "cmn/fixmath.h"

namespace {

void setball(const int32_t p[3], const int32_t v[3]) {
    BallState &b = GameArea.ball;
    for (int32_t k = 0; k < 3; ++k) {
        b.precise[k] = p[k];
        b.pos[k] = p[k] >> 16;
        b.vel[k] = v[k];
        b.spin[k] = 0;
    }
    b.moving = b.active = 1;
}

}  // namespace

TEST_F(BallFixture, ContactRollsBouncesAndStopsDead) {
    struct Case {
        const char *what;
        int32_t y, v[3];
        int32_t flags;
        double vx, vy;   // expected after the step, field units per tick
    } cases[] = {
        // Into the ground slower than 0.2: rolls, 1% lost on grass (c2 0.99).
        {"roll", 100, {10 << 16, -0x1000, 0}, CONTACT_GROUND | CONTACT_ROLL, 10 * 0.99, 0},
        // Harder: 40% of the normal speed and 90% of the tangential.
        {"bounce", 100, {4 << 16, -6 << 16, 0}, CONTACT_GROUND, 3.6, 2.4},
        // Every component below 0.2 after a contact: dead.
        {"dead", 100, {0x2000, -0x1000, 0x1000}, CONTACT_GROUND | CONTACT_ROLL, 0, 0},
        // The same ball in the air keeps moving.
        {"air", 10 << 16, {0x2000, -0x1000, 0x1000}, 0, 0x2000 / 65536.0, -0x1000 / 65536.0},
    };
    for (const Case &c : cases) {
        int32_t p[3] = {-800 << 16, c.y, 2000 << 16}, v[3] = {c.v[0], c.v[1], c.v[2]};
        EXPECT_EQ(BALL_MoveStep(p, v, nullptr, 0, 0), c.flags) << c.what;
        EXPECT_NEAR(v[0] / 65536.0, c.vx, 0.001) << c.what;
        EXPECT_NEAR(v[1] / 65536.0, c.vy, 0.001) << c.what;
        EXPECT_GE(p[1], 0) << c.what;
    }
}

TEST_F(BallFixture, DragWindAndGravity) {
    int32_t v[3] = {20 << 16, 0, 0}, s[3] = {0, 0, 0};
    BALL_AirStep(v, s, nullptr, 0);   // gravity only
    EXPECT_EQ(v[0], 20 << 16);
    EXPECT_EQ(v[1], BALL_GRAVITYTICK);
    EXPECT_EQ(BALL_GRAVITYTICK, -9320);
    v[1] = 0;
    BALL_AirStep(v, s, nullptr, 1);   // no wind: the batted ball's drag alone, about 0.6% a tick
    EXPECT_NEAR(v[0] / double(20 << 16), 1 - ParkPhysics.drag / 65536.0 * BallTune.batteddrag / 65536.0, 1e-5);
    EXPECT_EQ(ParkPhysics.drag, 194);   // park 0 by day
    GameArea.timing.windSpeed = 20 * 167563;   // 20 mph toward +z (direction 0)
    GameArea.timing.windDirection = 0;
    int32_t w[3] = {0, 0, 0};
    BALL_AirStep(w, s, nullptr, 1);
    EXPECT_GT(w[2], 0);
    EXPECT_EQ(w[0], 0);
    // Spin bends the flight; zero spin does not.
    int32_t a[3] = {0, 0, 30 << 16}, b[3] = {0, 0, 30 << 16}, spin[3] = {0, 1000 << 16, 0}, none[3] = {0, 0, 0};
    GameArea.timing.windSpeed = 0;
    BALL_AirStep(a, spin, nullptr, 1);
    BALL_AirStep(b, none, nullptr, 1);
    EXPECT_NE(a[0], b[0]);
    EXPECT_EQ(b[0], 0);
    EXPECT_LT(spin[1], 1000 << 16);   // it decays
}

TEST_F(BallFixture, ThrowsArriveAndLongOnesFlyAtTwelveDegrees) {
    const int32_t from[3] = {-1800, 60, 2400}, to[3] = {-1440, 48, 0};
    BALL_Launch(from, to, 40, BALLKIND_LOOSE);
    const BallState &b = GameArea.ball;
    int32_t ticks = b.countdown;
    ASSERT_GT(ticks, 0);
    int32_t p[3] = {b.precise[0], b.precise[1], b.precise[2]}, v[3] = {b.vel[0], b.vel[1], b.vel[2]};
    for (int32_t n = 0; n < ticks; ++n) {
        BALL_MoveStep(p, v, nullptr, 0, 0);
        BALL_AirStep(v, nullptr, nullptr, 0);
    }
    EXPECT_LT(length2d((p[0] >> 16) - to[0], (p[2] >> 16) - to[2]), 48);
    EXPECT_NEAR(p[1] >> 16, to[1], 24);
    EXPECT_EQ(b.kind, BALLKIND_LOOSE);
    EXPECT_EQ(GameArea.roles.holder, 0u);
    // Out of range: the solution is capped at 12 degrees, flat flight time negative.
    int32_t h, vv;
    int32_t t = BALL_SolveThrow(6000, 0, 20, &h, &vv);
    EXPECT_LT(t, 0);
    EXPECT_NEAR(angatan2(vv >> 8, h >> 8), 0x888, 4);
    EXPECT_NEAR(FX_Mul(h, -t << 16) >> 16, BALL_ThrowRange(20 << 16), 20);
    // A capped throw that falls short is quality 3.
    GameArea.timing.pitch.throwquality = 0;
    const int32_t far[3] = {-1440 - 6000, 48, 0};
    BALL_Launch(to, far, 20, BALLKIND_LOOSE);
    EXPECT_EQ(GameArea.timing.pitch.throwquality, 3);
    // A zero-length throw takes one tick.
    BALL_Launch(to, to, 30, BALLKIND_LOOSE);
    EXPECT_EQ(GameArea.ball.countdown, 1);
}

TEST_F(BallFixture, GoldenTrajectoriesPerParkRow) {
    // Flight time (ticks to the catch point) and position after 120 ticks of
    // a fly ball, a line drive, a grounder and a throw, for each distinct row.
    struct Golden {
        int32_t row;
        int32_t r[4][4];
    } golden[] = {
        {0, {{225, -1821, 860, 2170}, {98, -2888, 17, 1667}, {9, -945, 0, 1635}, {61, -1141, 4, -118}}},
        {1, {{226, -1836, 869, 2187}, {98, -2911, 18, 1680}, {9, -949, 0, 1643}, {61, -1141, 4, -118}}},
        {2, {{223, -1795, 844, 2139}, {97, -2845, 15, 1642}, {9, -937, 0, 1621}, {61, -1141, 4, -118}}},
        {8, {{227, -1863, 885, 2219}, {98, -2973, 38, 1716}, {9, -1134, 0, 1963}, {61, -1128, 43, -100}}},
        {12, {{223, -1795, 844, 2139}, {97, -2865, 36, 1654}, {9, -1110, 0, 1921}, {61, -1128, 43, -100}}},
        {14, {{227, -1863, 885, 2219}, {98, -2953, 18, 1704}, {9, -957, 0, 1657}, {61, -1141, 4, -118}}},
        {15, {{230, -1915, 917, 2282}, {98, -3034, 18, 1751}, {9, -973, 0, 1684}, {61, -1141, 4, -118}}},
        {16, {{224, -1810, 853, 2156}, {97, -2867, 16, 1655}, {9, -941, 0, 1629}, {61, -1141, 4, -118}}},
        {31, {{270, -2530, 1298, 3014}, {104, -4055, 66, 2341}, {9, -1657, 3, 2869}, {61, -1120, 89, -89}}},
    };
    for (const Golden &g : golden) {
        BALL_SetParkPhysics(g.row, 2);
        for (int32_t kind = 0; kind < 4; ++kind) {
            memset(&GameArea.ball, 0, sizeof GameArea.ball);
            const int32_t at[3] = {0, 40, 0};
            if (kind == 0) BALL_LaunchBatted(at, 38, 40 * 65536 / 360, 30 * 65536 / 360);
            if (kind == 1) BALL_LaunchBatted(at, 40, 60 * 65536 / 360, 10 * 65536 / 360);
            if (kind == 2) BALL_LaunchBatted(at, 30, 30 * 65536 / 360, -8 * 65536 / 360);
            if (kind == 3) {
                const int32_t from[3] = {-1800, 60, 2400}, to[3] = {-1440, 48, 0};
                BALL_Launch(from, to, 40, 0);
            }
            for (int32_t n = 0; n < 120; ++n) BALL_InPlay();
            const BallState &b = GameArea.ball;
            const int32_t got[4] = {b.flighttime, b.pos[0], b.pos[1], b.pos[2]};
            for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(got[k], g.r[kind][k]) << "row " << g.row << " kind " << kind;
        }
    }
}

TEST_F(BallFixture, ReboundScatterAndSpeeds) {
    const int32_t p[3] = {-1000 << 16, 0, 1000 << 16}, v[3] = {-16 << 16, 2 << 16, 8 << 16};
    setball(p, v);
    BALL_Rebound();
    EXPECT_EQ(GameArea.ball.vel[0], 2 << 16);
    EXPECT_EQ(GameArea.ball.vel[1], 1 << 16);
    EXPECT_EQ(GameArea.ball.vel[2], -1 << 16);
    for (int32_t i = 0; i < 50; ++i) {
        setball(p, v);
        BALL_Scatter();
        double g = std::hypot(GameArea.ball.vel[0] >> 16, GameArea.ball.vel[2] >> 16);
        EXPECT_LE(g, 17 * 0.75);
        EXPECT_EQ(GameArea.ball.vel[1], 1 << 16);
    }
    // A 90 mph pitch shows 90 at every difficulty; difficulty 3 reads as 2.
    for (uint32_t difficulty : {0u, 1u, 2u, 3u}) {
        GameSetupBlock.options = difficulty << 9;
        static const int32_t factor[4] = {49152, 54394, 58982, 58982};
        double perTick = 74 * 5280 * 16 / 3600.0 / 60.0 * factor[difficulty] / 65536.0;   // 90 - 16 mph
        const int32_t pv[3] = {int32_t(perTick * 65536), 0, 0};
        setball(p, pv);
        GameArea.ball.kind = BALLKIND_PITCHED;
        EXPECT_NEAR(BALL_SpeedMph(), 90, 1) << difficulty;
    }
}

TEST_F(BallFixture, PredictionMatchesTheFlight) {
    // A fly ball: the catch point is where the flight comes down through 6 ft,
    // the countdown the ticks to the ground.
    batted(36, 50, 35);
    const BallState &b = GameArea.ball;
    ASSERT_TRUE(b.catchfound);
    int32_t catchpt[3] = {b.catchpt[0], b.catchpt[1], b.catchpt[2]}, ticks = b.countdown;
    // Until it comes down the table holds the catch point.
    int32_t before[3];
    BALL_PathPointAt(0, before);
    EXPECT_EQ(before[0], catchpt[0]);
    int32_t crossed = -1, ground = -1, prevy = b.precise[1];
    for (int32_t n = 1; n < 400 && ground < 0; ++n) {
        BALL_InPlay();
        if (crossed < 0 && prevy > BALL_CATCHHEIGHT && b.precise[1] <= BALL_CATCHHEIGHT) {
            crossed = n;
            EXPECT_EQ(b.pos[0], catchpt[0]);
            EXPECT_EQ(b.pos[2], catchpt[2]);
        }
        if (b.landings) ground = n;
        prevy = b.precise[1];
    }
    EXPECT_GT(crossed, 0);
    EXPECT_EQ(ground, ticks);
    // A grounder never above 6 ft: its catch point is where it first lands, and
    // the table predicts every later tick exactly.
    memset(&GameArea.ball, 0, sizeof GameArea.ball);
    batted(30, 40, -6);
    EXPECT_FALSE(b.catchfound);
    BALL_FillPath();
    int32_t ahead[60][3];
    for (int32_t k = 0; k < 60; ++k) BALL_PathPointAt(k, ahead[k]);
    for (int32_t n = 1; n < 60; ++n) {
        BALL_InPlay();
        EXPECT_EQ(b.pos[0], ahead[n][0]) << n;
        EXPECT_EQ(b.pos[1], ahead[n][1]) << n;
        EXPECT_EQ(b.pos[2], ahead[n][2]) << n;
        int32_t now[3];
        BALL_PathPointAt(0, now);
        EXPECT_EQ(now[0], b.pos[0]) << n;
    }
    // Indices before or past the table give its first or last sample.
    int32_t first[3], last[3], low[3], high[3];
    BALL_PathPointAt(-10000, low);
    BALL_PathPointAt(10000, high);
    BALL_PathPointAt(-(b.sincelaunch - b.pathbase), first);
    BALL_PathPointAt(BALL_PATH - 1 - (b.sincelaunch - b.pathbase), last);
    EXPECT_EQ(low[0], first[0]);
    EXPECT_EQ(high[0], last[0]);
    // PositionAfter: 0 is now, n the flight's own steps.
    int32_t now[3], later[3];
    BALL_PositionAfter(now, 0);
    EXPECT_EQ(now[0], b.precise[0]);
    BALL_PositionAfter(later, 5);
    for (int32_t n = 0; n < 5; ++n) BALL_InPlay();
    EXPECT_EQ(later[0], b.precise[0]);
    EXPECT_EQ(later[2], b.precise[2]);
}

TEST_F(BallFixture, ThrownBallIsAPureParabolaUntilItBounces) {
    const int32_t from[3] = {-1800, 60, 2400}, to[3] = {-1440, 48, 0};
    BALL_Launch(from, to, 40, BALLKIND_LOOSE);
    BALL_FillPath();
    const BallState &b = GameArea.ball;
    for (int32_t i = 2; i < b.countdown - 2; ++i) {
        EXPECT_EQ(b.path[i][0] - b.path[i - 1][0], b.path[i - 1][0] - b.path[i - 2][0]) << i;   // no drag
        EXPECT_EQ(b.path[i][1] - 2 * b.path[i - 1][1] + b.path[i - 2][1], BALL_GRAVITYTICK) << i;
    }
}

TEST_F(BallFixture, FairFoulAndPastTheBases) {
    struct Case {
        const char *what;
        int32_t p[3], v[3];   // whole units; velocity in 1/16 units per tick
        int32_t airborne;
        bool foul, pastbases;
    } cases[] = {
        {"stops fair short of 90 ft then rolls over the first-base line", {-10, 0, 600}, {24, 0, 0}, 0, true, false},
        {"fair past 90 ft stays fair when it rolls over the line", {-10, 0, 1500}, {24, 0, 0}, 0, false, true},
        {"lands in foul ground", {100, 200, 800}, {16, -16, 16}, 1, true, false},
        {"lands fair deep", {-2000, 200, 2000}, {-16, -16, 16}, 1, false, true},
    };
    for (const Case &c : cases) {
        memset(&GameArea.ball, 0, sizeof GameArea.ball);
        const int32_t p[3] = {c.p[0] << 16, c.p[1] << 16, c.p[2] << 16},
                      v[3] = {c.v[0] << 12, c.v[1] << 12, c.v[2] << 12};
        setball(p, v);
        GameArea.ball.kind = BALLKIND_BATTED;
        GameArea.ball.airborne = uint8_t(c.airborne);
        GameArea.ball.infieldfly = 1;
        for (int32_t n = 0; n < 400; ++n) BALL_InPlay();
        EXPECT_EQ(bool(GameArea.ball.foul), c.foul) << c.what;
        EXPECT_EQ(bool(GameArea.ball.pastbases), c.pastbases) << c.what;
    }
}

TEST_F(BallFixture, TheWallFaceTheStandsAndLandings) {
    // Straight at the centre-field wall (400 ft), 10 ft up: off the face.
    const double a = 45 * M_PI / 180;
    auto launch = [&](int32_t height) {
        memset(&GameArea.ball, 0, sizeof GameArea.ball);
        const int32_t p[3] = {int32_t(-std::sin(a) * 6200) << 16, height << 16, int32_t(std::cos(a) * 6200) << 16};
        const int32_t v[3] = {int32_t(-std::sin(a) * 30 * 65536), 0x1C00, int32_t(std::cos(a) * 30 * 65536)};
        setball(p, v);
        GameArea.ball.kind = BALLKIND_BATTED;
        GameArea.ball.airborne = 1;
        GameArea.ball.infieldfly = 1;
    };
    BallSounds = {};
    launch(160);
    for (int32_t n = 0; n < 20; ++n) BALL_InPlay();
    EXPECT_TRUE(GameArea.ball.hitwall);
    EXPECT_FALSE(GameArea.ball.overwall);
    EXPECT_FALSE(GameArea.ball.airborne);
    EXPECT_LT(length2d(GameArea.ball.pos[0], GameArea.ball.pos[2]), 6400);
    EXPECT_GT(GameArea.ball.vel[0], 0);   // coming back
    EXPECT_EQ(BallSounds.wall, 1u);
    // 12 ft: over it, and it comes to rest in the stands.
    launch(192);
    for (int32_t n = 0; n < 200 && GameArea.ball.moving; ++n) BALL_InPlay();
    EXPECT_TRUE(GameArea.ball.overwall);
    EXPECT_FALSE(GameArea.ball.hitwall);
    EXPECT_FALSE(GameArea.ball.moving);
    EXPECT_GE(GameArea.ball.wallheight, 176);
    // A bouncing grounder counts three landings and no more sounds.
    BallSounds = {};
    batted(40, 45, 20);
    for (int32_t n = 0; n < 600; ++n) BALL_InPlay();
    EXPECT_EQ(GameArea.ball.landings, 3);
    EXPECT_LE(BallSounds.landing, 2u);
}

TEST_F(BallFixture, FailedThrowAndTheHeldBall) {
    GameArea.thrower = GAME_ActorOffset(&GameArea.actors[3]);
    GameArea.throwtarget = GAME_ActorOffset(&GameArea.actors[4]);
    const int32_t p[3] = {-1000 << 16, 100 << 16, 1000 << 16}, v[3] = {0, -1 << 16, 1 << 16};
    setball(p, v);
    GameArea.timing.pitch.throwquality = 3;
    BALL_InPlay();
    EXPECT_EQ(GameArea.thrower, 0u);
    EXPECT_EQ(GameArea.throwtarget, 0u);
    EXPECT_EQ(GameArea.timing.pitch.throwstate, 4);
    FieldActor &holder = GameArea.actors[5];
    holder.anim.pos[0] = -300;
    holder.anim.pos[2] = 700;
    BALL_GiveTo(&holder);
    BALL_ClearMotion();
    BALL_CarryHeld();
    EXPECT_EQ(GameArea.ball.pos[0], -300);
    EXPECT_EQ(GameArea.ball.pos[1], 48);
    EXPECT_EQ(GameArea.ball.pos[2], 700);
    EXPECT_EQ(GameArea.ball.vel[0], 0);
    EXPECT_EQ(GameArea.ball.marker[2], 700);
    EXPECT_EQ(GameArea.timing.pitch.ballword, 6);
}

namespace {
int32_t FlyCalls;
}

TEST_F(BallFixture, InfieldFlyCall) {
    BALL_InfieldFlyCall = [](FieldActor *) { ++FlyCalls; };
    // The speed of a pop-up coming down about 100 ft out.
    auto popup = [&](int32_t feet, int32_t kind) {
        for (int32_t speed = 10; speed < 60; ++speed) {
            memset(&GameArea.ball, 0, sizeof GameArea.ball);
            const int32_t at[3] = {0, 40, 0};
            GameArea.status.battedkind = uint8_t(kind);
            BALL_LaunchBatted(at, speed, 40 * 65536 / 360, 75 * 65536 / 360);
            if (length2d(GameArea.ball.catchpt[0], GameArea.ball.catchpt[2]) >= feet * 16) return;
        }
        FAIL() << "no pop-up reaches " << feet << " ft";
    };
    struct Case {
        const char *what;
        int32_t outs;
        bool first, second;
        int32_t feet, kind;
        bool call;
    } cases[] = {
        {"one out, first and second, 100 ft", 1, true, true, 100, 4, true},
        {"two outs", 2, true, true, 100, 4, false},
        {"only a runner on first", 1, true, false, 100, 4, false},
        {"150 ft out", 0, true, true, 150, 4, false},
        {"a line drive", 0, true, true, 100, 2, false},
    };
    for (const Case &c : cases) {
        GameArea.status.outs = uint8_t(c.outs);
        GameArea.runners[1] = c.first ? GAME_ActorOffset(&GameArea.actors[11]) : 0;
        GameArea.runners[2] = c.second ? GAME_ActorOffset(&GameArea.actors[12]) : 0;
        FlyCalls = 0;
        popup(c.feet, c.kind);
        EXPECT_EQ(GameArea.ball.infieldfly, c.call ? 0 : 1) << c.what;
        int32_t calledat = -1;
        for (int32_t n = 0; n < 600 && GameArea.ball.airborne; ++n) {
            BALL_InPlay();
            if (FlyCalls && calledat < 0) {
                calledat = n;
                EXPECT_TRUE(GameArea.ball.airborne) << c.what;
                EXPECT_GE(2 * length2d(GameArea.ball.pos[0], GameArea.ball.pos[2]),
                          length2d(GameArea.ball.marker[0], GameArea.ball.marker[2]));
            }
        }
        EXPECT_EQ(FlyCalls, c.call ? 1 : 0) << c.what;
    }
    BALL_InfieldFlyCall = [](FieldActor *) {};
}

TEST_F(BallFixture, AHundredBattedBallsAcrossTheField) {
    int32_t counts[4] = {0, 0, 0, 0};
    for (int32_t i = 0; i < 100; ++i) {
        memset(&GameArea.ball, 0, sizeof GameArea.ball);
        // The model's batted speeds 18..42, as the tuned launch gives them.
        int32_t heading = -30 + (i * 37) % 151, elevation = -5 + (i * 7) % 56;
        int32_t speed = (18 + (i * 13) % 25) * BallTune.launchspeed / 65536;
        batted(speed, heading, elevation);
        fly();
        BallOutcome o = outcome();
        ++counts[o];
        // Foul exactly when it first came down (or left the park) outside the lines short of 90 ft.
        if (heading < -2 || heading > 92) {
            EXPECT_EQ(o, OUT_FOUL) << i;
        }
        if (o == OUT_HOMERUN) {
            EXPECT_GE(speed, 33 * BallTune.launchspeed / 65536) << i;
        }
    }
    EXPECT_GE(counts[OUT_FAIR], 30);
    EXPECT_GE(counts[OUT_FOUL], 25);
    EXPECT_GE(counts[OUT_WALL], 3);
    EXPECT_GE(counts[OUT_HOMERUN], 2);
    EXPECT_LE(counts[OUT_HOMERUN], 15);
}

TEST_F(BallFixture, LandingMarkerGoesOntoTheWall) {
    batted(58, 45, 35);   // over the centre-field wall
    const BallState &b = GameArea.ball;
    EXPECT_GT(length2d(b.catchpt[0], b.catchpt[2]), 6400);
    EXPECT_TRUE(b.markeronwall);
    EXPECT_NEAR(length2d(b.marker[0], b.marker[2]), 6400, 32);
    EXPECT_NE(b.wallcross[0] | b.wallcross[2], 0);
    EXPECT_LT(length2d(b.wallcross[0], b.wallcross[2]), 6400);
    // Each tick of the flight keeps it there.
    for (int32_t n = 0; n < 30; ++n) BALL_InPlay();
    EXPECT_NEAR(length2d(b.marker[0], b.marker[2]), 6400, 32);
    // A short fly ball's marker is where it will come down.
    batted(30, 45, 35);
    EXPECT_FALSE(b.markeronwall);
    EXPECT_EQ(b.wallcross[0] | b.wallcross[2], 0);
}

TEST_F(BallFixture, ARestoredFlightCarriesOnExactly) {
    // Everything the flight and its prediction need is in the area: a copy
    // taken mid-flight and put back flies and predicts the same.
    batted(40, 50, 28);
    for (int32_t n = 0; n < 37; ++n) BALL_InPlay();
    const BallState saved = GameArea.ball;
    const PitchState savedpitch = GameArea.timing.pitch;
    BallState straight[80];
    for (BallState &s : straight) {
        BALL_InPlay();
        s = GameArea.ball;
    }
    GameArea.ball = saved;
    GameArea.timing.pitch = savedpitch;
    for (const BallState &s : straight) {
        BALL_InPlay();
        ASSERT_EQ(memcmp(&s, &GameArea.ball, sizeof s), 0);
    }
}
