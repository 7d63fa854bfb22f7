/*
 * Checks the ground shadows and ball aids: first the pure geometry and size functions against
 * worked numbers, then the choice of the fielder the arrow belongs to, then the whole pass. The
 * pass test swaps the entry in MarkerSubmit for a recorder that appends to Polys, so it can count
 * polygons and read their colours without a driver. The game state, scene flags and submit table
 * are globals, so tests that change them put values back at the end.
 */
#include "scene/shadow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ballgame/actors.h"
#include "ballgame/gamestate.h"
#include "scene/passes.h"
#include "scene/scene.h"
#include "scene/view.h"

namespace {

struct Poly {
    std::vector<MeshVertex> v;
};
std::vector<Poly> Polys;
// Resolves the indices here and copies the vertices by value, so a recorded polygon does not
// depend on the caller's arrays after the call.
void recordpoly(int32_t n, const int16_t *indices, const MeshVertex *v, const uint32_t *, const CameraRecord &) {
    Poly p;
    for (int32_t i = 0; i < n; ++i) p.v.push_back(v[indices[i]]);
    Polys.push_back(p);
}

CameraRecord camera() {
    CameraRecord cam;
    CameraParams p = {-0.5f, 0, 0, {0, 2000, -3000}, 640, 480, 0, 0, 0.5236f, 0.4014f};
    VIEW_SetCamera(&cam, p);
    return cam;
}

TEST(Shadow, SunMatricesAreInverse) {
    SunMatricesRecord m;
    for (float a : {0.0f, 0.7f, 2.5f}) {
        SHADOW_SunMatrices(a, &m);
        const float p[3] = {123, 45, -67};
        const float u = m.toshadow[0] * p[0] + m.toshadow[1] * p[1] + m.toshadow[2] * p[2];
        const float v = m.toshadow[3] * p[0] + m.toshadow[4] * p[1] + m.toshadow[5] * p[2];
        // At angle 0 this reduces to 0.2 times z, so the point's z of -67 gives u = -13.4.
        EXPECT_NEAR(u, 0.2f * (-std::sin(a) * p[0] + std::cos(a) * p[2]), 1e-3);
        // Back to the ground: the height drops out.
        EXPECT_NEAR(m.fromshadow[0] * u + m.fromshadow[1] * v, p[0], 1e-2) << a;
        EXPECT_NEAR(m.fromshadow[6] * u + m.fromshadow[7] * v, p[2], 1e-2) << a;
    }
}

TEST(Shadow, TextureClassDiscAndAidSizes) {
    struct Class {
        // The pairs sit on either side of each limit: 240, 400 and 640 already belong to the next
        // class. With detail 0, batonly raises the class from 0 to 1.
        int32_t detail, batonly, k;
    } classes[] = {{0, 0, 0}, {0, 1, 1}, {239, 0, 0}, {240, 0, 1}, {399, 0, 1}, {400, 0, 2}, {639, 0, 2}, {640, 0, 3}};
    for (const Class &c : classes) EXPECT_EQ(SHADOW_TextureClass(c.detail, c.batonly), c.k) << c.detail;
    EXPECT_STREQ(ShadowTextureNames[SHADOW_TextureClass(639, 0)], "SDW_SML");
    EXPECT_STREQ(ShadowTextureNames[SHADOW_TextureClass(640, 0)], "SDW_VSM");
    EXPECT_EQ(SHADOW_TextureSize(0), 128);
    EXPECT_EQ(SHADOW_TextureSize(3), 16);

    // The radius stays at 6 up to height 128, then grows by 1 for every 32 above it, so 160 gives
    // 7. The aid sizes fit 64 plus a twentieth of the height, cut to a whole number: 128 gives 64
    // + 6 = 70. At 9000 that would be 514, but the expected size stops at 288.
    struct Size {
        int32_t height;
        float radius;
        int32_t aid;
    } sizes[] = {{-50, 6, 64}, {0, 6, 64}, {128, 6, 70}, {160, 7, 72}, {2000, 6 + 1872 / 32.0f, 164}, {9000, 6 + 8872 / 32.0f, 288}};
    for (const Size &s : sizes) {
        EXPECT_FLOAT_EQ(SHADOW_DiscRadius(s.height), s.radius) << s.height;
        EXPECT_EQ(SHADOW_AidSize(s.height), s.aid) << s.height;
    }
}

TEST(Shadow, DiscSegmentsBySizeAndBehindTheEye) {
    const CameraRecord cam = camera();
    const float near[3] = {0, 0, -2600}, far[3] = {0, 0, 20000}, behind[3] = {0, 0, -5000};
    // The eye is at z = -3000, so this point lies behind it and gets the full 36 segments; the
    // distant small disc gets the minimum of 6.
    EXPECT_EQ(GROUND_DiscSegments(cam, behind, 6, 480), 36);
    EXPECT_EQ(GROUND_DiscSegments(cam, far, 6, 480), 6);
    const int32_t n = GROUND_DiscSegments(cam, near, 60, 480);
    EXPECT_GT(n, 6);
    EXPECT_LE(n, 36);
}

TEST(Shadow, LandingMarkIsSixteenQuadsOfBracketsAndCross) {
    // Each quad takes 12 floats: four corners of x, y and z.
    float p[SHADOW_MARKQUADS * 12];
    GROUND_LandingMarkPoints(1000, 0, 500, 90, 12, p);
    float minx = 1e9f, maxx = -1e9f;
    for (int32_t i = 0; i < SHADOW_MARKQUADS * 4; ++i) {
        EXPECT_EQ(p[3 * i + 1], 0.0f);
        minx = std::min(minx, p[3 * i]), maxx = std::max(maxx, p[3 * i]);
    }
    EXPECT_EQ(minx, 1000 - 90.0f);
    EXPECT_EQ(maxx, 1000 + 90.0f);
    // The first quad: the bracket's arm along x in the (+x, -z) quadrant.
    EXPECT_EQ(p[0], 1090.0f);
    // Corner 0 is (1090, 410) and corner 2 is (1060, 422), so this arm is 30 long and 12 thick,
    // the last argument.
    EXPECT_EQ(p[2], 410.0f);
    EXPECT_EQ(p[6], 1060.0f);
    EXPECT_EQ(p[8], 500 - 78.0f);
}

TEST(Shadow, FielderArrowHasThreeHeadsBeyond256) {
    float p[27];
    const float f[3] = {0, 0, 0};
    struct Case {
        float tx, tz;
        // Exactly 256 already gives all three heads, and two coinciding points give none.
        int32_t heads;
    } cases[] = {{0, 0, 0}, {255, 0, 0}, {0, 256, 3}, {1000, 0, 3}};
    for (const Case &c : cases) {
        const float t[3] = {c.tx, 0, c.tz};
        EXPECT_EQ(GROUND_ArrowPoints(f, t, p), c.heads) << c.tx << " " << c.tz;
    }
    const float t[3] = {1000, 0, 0};
    GROUND_ArrowPoints(f, t, p);
    // The first tip lies 100 short of the target and the others follow 300 apart, each head half
    // as wide as the one before. Head 0 has its barbs at 900 - 192 = 708.
    const float tips[3] = {900, 600, 300}, half[3] = {128, 64, 32};
    for (int32_t h = 0; h < 3; ++h) {
        EXPECT_FLOAT_EQ(p[9 * h], tips[h]);
        // The barbs sit 1.5 W behind the tip, W either side.
        EXPECT_FLOAT_EQ(p[9 * h + 3], tips[h] - 1.5f * half[h]);
        EXPECT_FLOAT_EQ(std::fabs(p[9 * h + 5] - p[9 * h + 8]), 2 * half[h]);
    }
}

TEST(Shadow, ArrowFielderIsTheLastControlledOneInPhaseTwelve) {
    GameState &g = GameArea;
    static GameState saved;
    // The whole state is copied because the test edits the shared one in place.
    saved = g;
    g.status.battingside = 1;   // the home side fields
    g.status.phase = 12;
    g.actors[3].flagsA |= ACTOR_ACTIVE, g.actors[3].controller = 1;
    g.actors[5].flagsA |= ACTOR_ACTIVE, g.actors[5].controller = 2;
    g.actors[9].flagsA |= ACTOR_ACTIVE, g.actors[9].controller = 3;   // the tenth is not a fielder
    EXPECT_EQ(GROUND_ArrowFielder(), &g.actors[5]);
    g.actors[5].flagsA &= ~ACTOR_ACTIVE;
    EXPECT_EQ(GROUND_ArrowFielder(), &g.actors[3]);
    g.status.phase = 11;
    EXPECT_EQ(GROUND_ArrowFielder(), nullptr);
    g = saved;
}

TEST(Shadow, PassDrawsDiscAndMarkEvenWithShadowsOff) {
    const MarkerSubmitTable saved = MarkerSubmit;
    MarkerSubmit = {recordpoly};
    const CameraRecord cam = camera();
    GameArea.ball = {};
    SceneFlags.shadow = 0;
    SHADOW_Pass(cam, 0);
    EXPECT_TRUE(Polys.empty());   // no ball launched
    GameArea.ball.active = 1;
    GameArea.ball.kind = BALLKIND_BATTED;
    GameArea.ball.pos[2] = 1000;
    GameArea.ball.pos[1] = 400;
    GameArea.ball.marker[2] = 2000;
    SceneFlags.ballshadow = 0;
    SHADOW_Pass(cam, 0);
    const size_t disc = Polys.size();
    EXPECT_GE(disc, 6u);
    EXPECT_LE(disc, 36u);
    for (const Poly &p : Polys) {
        ASSERT_EQ(p.v.size(), 3u);
        EXPECT_EQ(p.v[0].colour, SHADOW_DISCCOLOUR);
    }
    Polys.clear();
    SceneFlags.ballshadow = 1;
    SHADOW_Pass(cam, 0);
    // Ball and camera are unchanged, so the disc repeats its triangle count and the surplus is the
    // mark alone.
    ASSERT_EQ(Polys.size(), disc + SHADOW_MARKQUADS);
    EXPECT_EQ(Polys.back().v.size(), 4u);
    EXPECT_EQ(Polys.back().v[0].colour, SHADOW_MARKCOLOUR);
    Polys.clear();
    GameArea.ball.kind = BALLKIND_PITCHED;   // aids for a batted ball only
    SHADOW_Pass(cam, 0);
    EXPECT_EQ(Polys.size(), disc);
    Polys.clear();
    GameArea.ball = {};
    SceneFlags.ballshadow = 0;
    MarkerSubmit = saved;
}

}  // namespace
