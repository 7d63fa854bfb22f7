// The ball's ground marks, its streaks and the swing trail as their drawers
// hand them on, painted flat in call order into one picture and compared
// with a golden image: the disc under a high ball, the landing mark with the
// fielder arrow running to it, streaks at 60, 90 and 110 mph, and a swing's
// trail over six frames.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ballgame/actors.h"
#include "ballgame/gamestate.h"
#include "cmn/memory.h"
#include "scene/balldraw.h"
#include "scene/passes.h"
#include "scene/scene.h"
#include "scene/shadow.h"
#include "scene/trail.h"
#include "scene/view.h"
#include "support/golden.h"
#include "win/draw2d.h"
#include "win/linpoly.h"
#include "win/window.h"

namespace {

CameraRecord Cam;

void paint(int32_t n, const MeshVertex *const *v, uint32_t colour) {
    PolyPoint p[4];
    for (int32_t k = 0; k < n; ++k) p[k] = {int32_t(v[k]->x), int32_t(v[k]->y)};
    fillpoly(colour | 0xFF000000u, n, p, 0, POLY_FILL);
}
void marker(int32_t n, const int16_t *indices, const MeshVertex *v, const uint32_t *codes, const CameraRecord &) {
    const MeshVertex *c[4];
    for (int32_t k = 0; k < n; ++k) {
        if (codes[indices[k]]) return;   // the sheet keeps every mark inside the view
        c[k] = &v[indices[k]];
    }
    paint(n, c, v[indices[0]].colour);
}
void streak(const int16_t *indices, const MeshVertex *v, const uint32_t *codes, const CameraRecord &cam) {
    marker(4, indices, v, codes, cam);
}
void project(int32_t n, const float *points, MeshVertex *out, uint8_t *codes) {
    uint32_t c[2 * TRAIL_SAMPLES];
    VIEW_ProjectVertices(n, points, Cam, out, c);
    for (int32_t i = 0; i < n; ++i) codes[i] = uint8_t(c[i] != 0);
}
void trailquad(const MeshVertex *v, const uint8_t *) {
    const MeshVertex *c[4] = {&v[0], &v[1], &v[2], &v[3]};
    paint(4, c, v[1].colour);   // the tip's colour, so the fade shows
}
int32_t getstate(int32_t) { return 0; }
void setstate(int32_t, int32_t) {}

TEST(GroundSheet, MarksStreaksAndTrail) {
    const MarkerSubmitTable savedmarker = MarkerSubmit;
    const StreakSubmitTable savedstreak = StreakSubmit;
    const TrailSubmitTable savedtrail = TrailSubmit;
    const int32_t device = SceneDevice.kind;
    static GameState saved;
    saved = GameArea;
    MarkerSubmit = {marker};
    StreakSubmit = {streak};
    TrailSubmit = {project, trailquad, getstate, setstate};
    SceneDevice.kind = 1;

    initdefaultmem();
    initrow();
    HalSelectWindow = nullptr;
    Window *w = createwindow(480, 240, 32, 0);
    ASSERT_NE(w, nullptr);
    setcurrentwindow(w);
    fillclip(0xFF305030);
    // From behind home, high, looking out at the field.
    CameraParams p = {-0.45f, 0, 0, {0, 900, -900}, 480, 240, 0, 0, 0.6f, 0.3f};
    VIEW_SetCamera(&Cam, p);
    CurrentView = {};

    GameState &g = GameArea;
    g.ball = {};
    g.ball.active = 1;
    g.ball.kind = BALLKIND_BATTED;
    g.ball.pos[0] = -600, g.ball.pos[1] = 4000, g.ball.pos[2] = 900;   // a high fly: a wide disc and mark
    g.ball.marker[0] = 250, g.ball.marker[2] = 1000;
    g.status.phase = 12;
    g.status.battingside = 1;
    g.actors[6].flagsA |= ACTOR_ACTIVE;
    g.actors[6].controller = 1;
    g.actors[6].anim.pos[0] = 700, g.actors[6].anim.pos[2] = 300;
    SceneFlags.ballshadow = 1;
    SceneFlags.toggle[1] = 1;
    SHADOW_Pass(Cam, 0);

    const int32_t speeds[3] = {60, 90, 110};
    for (int32_t s = 0; s < 3; ++s) {
        BALL_StreakReset();
        for (int32_t i = 0; i < 6; ++i) {
            const float c[3] = {-400.0f + 60.0f * float(i), 60.0f + 90.0f * float(s), 100.0f + 20.0f * float(i)};
            BALL_DrawStreak(c, Cam, 16384 * 4, speeds[s]);   // four times the width, to be seen at this size
        }
    }
    TRAIL_SetOn(0);
    TRAIL_SetOn(1);
    for (int32_t f = 0; f < 6; ++f) {
        const float a = -0.6f + 0.35f * float(f);
        const float pts[2][3] = {{-100, 300, 350}, {-100 + 250 * std::sin(a), 300 + 30 * float(f), 350 - 250 * std::cos(a)}};
        TRAIL_Draw(pts, 1);
    }
    EXPECT_TRUE(matchesgolden("groundsheet"));
    clearcurrentwindow();
    removewindow(w);
    freerow();
    deinitmem();

    GameArea = saved;
    SceneFlags.ballshadow = 0;
    SceneFlags.toggle[1] = 1;
    TRAIL_SetOn(0);
    BALL_StreakReset();
    SceneDevice.kind = device;
    MarkerSubmit = savedmarker;
    StreakSubmit = savedstreak;
    TrailSubmit = savedtrail;
}

}  // namespace
