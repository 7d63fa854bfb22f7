#include "scene/balldraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ballgame/gamestate.h"
#include "cmn/random.h"
#include "grodx/scenecalls.h"
#include "motion/modelfile.h"
#include "motion/motionfile.h"
#include "scene/clip.h"
#include "scene/view.h"
#include "win/mainwin.h"

namespace {

std::vector<std::vector<MeshVertex>> Quads;
void recordquad(const int16_t *indices, const MeshVertex *v, const uint32_t *, const CameraRecord &) {
    std::vector<MeshVertex> q;
    for (int32_t i = 0; i < 4; ++i) q.push_back(v[indices[i]]);
    Quads.push_back(q);
}

CameraRecord camera() {
    CameraRecord cam;
    CameraParams p = {0, 0, 0, {0, 0, -4000}, 640, 480, 0, 0, 0.5236f, 0.4014f};
    VIEW_SetCamera(&cam, p);
    return cam;
}

void apply(const float m[9], const float v[3], float out[3]) {
    for (int32_t i = 0; i < 3; ++i) out[i] = m[3 * i] * v[0] + m[3 * i + 1] * v[1] + m[3 * i + 2] * v[2];
}

TEST(BallDraw, RotationIsRyRxRzWithTheMirrorRow) {
    float m[9];
    // A quarter turn about z alone (negated): x goes to -y; the first row
    // negated without the mirror flag.
    MODEL_RotationFromAngles(m, 2048, 0, 0, 1);
    const float x[3] = {1, 0, 0};
    float o[3];
    apply(m, x, o);
    EXPECT_NEAR(o[0], 0, 1e-6);
    EXPECT_NEAR(o[1], -1, 1e-6);
    // Order: Ry(c) applied last. z through Rx(-b) then Ry(c).
    MODEL_RotationFromAngles(m, 0, 2048, 2048, 1);
    const float z[3] = {0, 0, 1};
    apply(m, z, o);   // Rx(-90) takes z to -y... then Ry leaves y alone
    EXPECT_NEAR(o[1], 1, 1e-6);
    float n[9];
    MODEL_RotationFromAngles(n, 300, 700, 1100, 0);
    MODEL_RotationFromAngles(m, 300, 700, 1100, 1);
    for (int32_t i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(n[i], i < 3 ? -m[i] : m[i]) << i;
}

TEST(BallDraw, PrepareSpinsTwitchesAndStoresOnlyTheRotationFirst) {
    GameArea.ball = {};
    GameArea.ball.active = 1;
    GameArea.ball.pos[0] = 10, GameArea.ball.pos[1] = 20, GameArea.ball.pos[2] = 30;
    BallDraw = {};
    BALL_ResetDraw();
    seedrandom(7);
    BALL_PrepareDraw();
    EXPECT_EQ(BallDraw.firstframe, 0);
    EXPECT_EQ(BallDraw.trans[0], 0.0f);   // the first frame stores the rotation only
    // No spin: the wobble moves, by at most one a frame.
    bool moved = false;
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t before[3] = {BallDraw.wobble[0], BallDraw.wobble[1], BallDraw.wobble[2]};
        BALL_PrepareDraw();
        for (int32_t k = 0; k < 3; ++k) {
            EXPECT_LE(std::abs(BallDraw.wobble[k] - before[k]), 1);
            moved |= BallDraw.wobble[k] != before[k];
        }
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(BallDraw.trans[2], 120.0f);
    // With spin the angles advance by spin x 0.00005 and the wobble rests.
    GameArea.ball.spin[1] = 40000;
    const int32_t w = BallDraw.wobble[0];
    BALL_PrepareDraw();
    EXPECT_FLOAT_EQ(BallDraw.spin[1], 2.0f);
    EXPECT_EQ(BallDraw.wobble[0], w);
    GameArea.ball = {};
}

TEST(BallDraw, StreakColourBySpeed) {
    struct Case {
        int32_t mph;
        uint32_t colour;
    } cases[] = {
        {0, 0x8000003Du},        // violet at rest: blue 61
        {70, 0x80280000u | 127}, // red 40, blue 127
        {90, 0x80000000u},       // filled below from the formula's middle
        {110, 0x80FF0000u},
        {150, 0x80FF0000u},
    };
    const float t = (90.0f / 110.0f - 7.0f / 11.0f) * 2.75f;
    cases[2].colour |= uint32_t(VIEW_Truncate(t * 214.2f + 40.8f)) << 16 | uint32_t(VIEW_Truncate(127.5f - t * 127.5f));
    for (const Case &c : cases) EXPECT_EQ(BALL_StreakColour(c.mph), c.colour) << c.mph;
}

class Streak : public ::testing::Test {
protected:
    void SetUp() override {
        saved = StreakSubmit;
        StreakSubmit = {recordquad};
        Quads.clear();
        BALL_StreakReset();
        BALL_StreakAllow();
        CurrentView = {};
    }
    void TearDown() override { StreakSubmit = saved; }
    void at(float x, float y, float z) {
        const float c[3] = {x, y, z};
        BALL_DrawStreak(c, cam, 16384, 90);
    }
    StreakSubmitTable saved;
    CameraRecord cam = camera();
};

TEST_F(Streak, FirstCallStoresAndTheRingKeepsSix) {
    at(0, 0, 0);
    EXPECT_TRUE(Quads.empty());
    EXPECT_EQ(StreakRing.filled, 1);
    at(100, 0, 0);
    EXPECT_EQ(Quads.size(), 1u);
    for (int32_t i = 2; i < 10; ++i) {
        Quads.clear();
        at(100.0f * float(i), 0, 0);
    }
    EXPECT_EQ(StreakRing.filled, STREAK_POINTS);
    EXPECT_EQ(Quads.size(), size_t(STREAK_POINTS - 1));
    BALL_StreakReset();
    Quads.clear();
    at(0, 0, 0);
    EXPECT_TRUE(Quads.empty());
}

TEST_F(Streak, CoincidingCentresDrawNothing) {
    for (int32_t i = 0; i < 4; ++i) at(5, 5, 5);
    EXPECT_TRUE(Quads.empty());
}

TEST_F(Streak, FlatSideOnUprightAlongTheSight) {
    // The eye looks along +z. A path across the view (along x) has its side
    // vector along the line of sight: the ribbon stands upright. A path
    // running away from the eye has it across the view: the ribbon lies flat.
    struct Case {
        float dx, dz;
        bool upright;
    } cases[] = {{100, 0, true}, {0, 100, false}};
    for (const Case &c : cases) {
        BALL_StreakReset();
        Quads.clear();
        at(0, 0, 0);
        at(c.dx, 0, c.dz);
        ASSERT_EQ(Quads.size(), 1u);
        const MeshVertex &a = Quads[0][0], &b = Quads[0][1];
        // Width 0.25 x 50 = 12.5 each side at the newest point.
        if (c.upright) EXPECT_NE(a.y, b.y) << c.dx;
        else EXPECT_NEAR(a.y, b.y, 1e-3) << c.dx;
        EXPECT_EQ(a.colour, BALL_StreakColour(90));
        // v by fraction: the newest point at the top, the oldest at the bottom.
        EXPECT_NE(Quads[0][0].v, Quads[0][3].v);
    }
}

// A ball of four vertices (a small square, radius r) and one triangle.
struct BallFixture {
    uint8_t verts[4 * 8] = {};
    uint8_t tris[MODEL_TRIANGLESIZE] = {};
    ModelView view{};
    explicit BallFixture(int16_t r) {
        const int16_t p[4][3] = {{int16_t(-r), 0, 0}, {r, 0, 0}, {0, r, 0}, {0, int16_t(-r), 0}};
        for (int32_t i = 0; i < 4; ++i)
            for (int32_t k = 0; k < 3; ++k) verts[8 * i + 2 * k] = uint8_t(p[i][k]), verts[8 * i + 2 * k + 1] = uint8_t(p[i][k] >> 8);
        tris[0] = 0, tris[2] = 1, tris[4] = 2;
        view.vertices = 4;
        view.triangles = 1;
        view.verts = verts;
        view.tris = tris;
    }
};

struct Drawn {
    int32_t models = 0, rects = 0;
    int32_t x = 0, y = 0, w = 0, h = 0;
    uint32_t colour = 0;
    DynTexture *texture = nullptr;
} Seen;
void countmodel(const ClipModel &m, const float *, const CameraRecord &, DynTexture *t, uint32_t, float, float, int32_t) {
    ++Seen.models;
    Seen.texture = t;
    EXPECT_EQ(m.ntriangles, 1);
}
void countrect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    ++Seen.rects;
    Seen.x = x, Seen.y = y, Seen.w = w, Seen.h = h, Seen.colour = colour;
}

TEST(BallDraw, ModelWhenLargeRectangleWhenSmallNothingOutOfView) {
    const BallSubmitTable saved = BallSubmit;
    const StreakSubmitTable savedstreak = StreakSubmit;
    BallSubmit = {countmodel, countrect};
    StreakSubmit = {recordquad};
    DisplayWidth = 1280, DisplayHeight = 960;   // scale 2 both ways
    GameArea.ball = {};
    CurrentView = {};
    const CameraRecord cam = camera();   // world units; the eye at z -4000
    const BallFixture ball(40);
    struct Case {
        float z, x;     // the ball's place in world units
        int32_t models, rects;
    } cases[] = {
        {-3900, 0, 1, 0},     // close: the model
        {60000, 0, 0, 1},     // far: the dot
        {60000, 99999, 0, 0}, // far and out of the view: nothing
    };
    for (const Case &c : cases) {
        Seen = {};
        BALL_StreakReset();
        MODEL_RotationFromAngles(BallDraw.rot, 0, 0, 0, 0);
        MODEL_ScaleRows(BallDraw.rot, 0.25f, 0.25f, 0.25f);
        BallDraw.trans[0] = c.x * 4, BallDraw.trans[1] = 0, BallDraw.trans[2] = c.z * 4;
        const intptr_t two = rgetstate(2), streak = rgetstate(104);
        BALL_DrawModel(ball.view, cam, 0x80FFFFFFu);
        EXPECT_EQ(Seen.models, c.models) << c.z;
        EXPECT_EQ(Seen.rects, c.rects) << c.z;
        EXPECT_EQ(rgetstate(2), two);
        EXPECT_EQ(rgetstate(104), streak);
        if (c.rects) {
            EXPECT_EQ(Seen.colour, 0x80E7EFE7u);
            EXPECT_EQ(Seen.w, 5);   // 2.5 scaled pixels
            EXPECT_EQ(Seen.h, 5);
            EXPECT_NEAR(Seen.x + 2.5, cam.centrex, 1.5);   // centred on the ball
        }
    }
    DisplayWidth = 0, DisplayHeight = 0;
    BallSubmit = saved;
    StreakSubmit = savedstreak;
}

}  // namespace
