// The ball's passes without a driver: the streak of six points, the ground
// pass (the ball's disc, the landing mark and the fielder arrow) and one
// swing-trail frame of eleven quads, each up to the polygons handed on.
#include <benchmark/benchmark.h>

#include "ballgame/actors.h"
#include "ballgame/gamestate.h"
#include "scene/balldraw.h"
#include "scene/passes.h"
#include "scene/scene.h"
#include "scene/shadow.h"
#include "scene/trail.h"
#include "scene/view.h"

namespace {

// Shared by the three benchmarks and never set back, so it runs on from one to the next; handing
// it to DoNotOptimize after each loop keeps the counting from being dropped as unused.
int32_t Polys;
void poly(int32_t, const int16_t *, const MeshVertex *, const uint32_t *, const CameraRecord &) { ++Polys; }
void quad(const int16_t *, const MeshVertex *, const uint32_t *, const CameraRecord &) { ++Polys; }
// Takes n points of three floats each and passes x and y through unchanged, with a fixed depth of
// 0.5 and code 0 for each point, so the trail's timing holds no real projection. The comma keeps
// the codes store inside the loop body.
void project(int32_t n, const float *p, MeshVertex *out, uint8_t *codes) {
    for (int32_t i = 0; i < n; ++i) out[i] = {p[3 * i], p[3 * i + 1], 0.5f, 1, 0, 0, 0, 0}, codes[i] = 0;
}
void trailquad(const MeshVertex *, const uint8_t *) { ++Polys; }
int32_t getstate(int32_t) { return 0; }
void setstate(int32_t, int32_t) {}

CameraRecord camera() {
    CameraRecord cam;
    CameraParams p = {-0.45f, 0, 0, {0, 900, -900}, 640, 480, 0, 0, 0.5236f, 0.4014f};
    VIEW_SetCamera(&cam, p);
    return cam;
}

void BM_Streak(benchmark::State &state) {
    StreakSubmit = {quad};
    const CameraRecord cam = camera();
    float x = 0;
    for (auto _ : state) {
        const float c[3] = {x, 200, 1000 + x};
        BALL_DrawStreak(c, cam, 16384, 90);
        x += 40;
        // x is 40 times the calls made, so the 101st call, drawn at 4000, leaves 4040 and starts
        // over at 0. The comma puts the streak reset under the same condition, so the position
        // jumps back only together with a reset.
        if (x > 4000) x = 0, BALL_StreakReset();
    }
    benchmark::DoNotOptimize(Polys);
}
BENCHMARK(BM_Streak);

// The scene is set once before the loop, so each pass draws the same ball, mark and fielder.
// GameArea is not cleared first, and these values stay in it afterwards.
void BM_GroundPass(benchmark::State &state) {
    MarkerSubmit = {poly};
    const CameraRecord cam = camera();
    GameState &g = GameArea;
    g.ball.active = 1;
    g.ball.kind = BALLKIND_BATTED;
    g.ball.pos[0] = -600, g.ball.pos[1] = 2000, g.ball.pos[2] = 900;
    g.ball.marker[0] = 250, g.ball.marker[2] = 1000;
    g.status.phase = 12;
    g.status.battingside = 1;
    g.actors[6].flagsA |= ACTOR_ACTIVE;
    g.actors[6].controller = 1;
    g.actors[6].anim.pos[0] = 700, g.actors[6].anim.pos[2] = 300;
    SceneFlags.ballshadow = 1;
    SceneFlags.toggle[1] = 1;
    for (auto _ : state) SHADOW_Pass(cam, 0);
    benchmark::DoNotOptimize(Polys);
}
BENCHMARK(BM_GroundPass);

void BM_TrailFrame(benchmark::State &state) {
    TrailSubmit = {project, trailquad, getstate, setstate};
    SceneDevice.kind = 1;
    TRAIL_SetOn(1);
    float a = 0;
    for (auto _ : state) {
        // One end stays at x 0 while the other moves on by 1 a frame, so successive frames differ.
        const float p[2][3] = {{0, 100, 0}, {a, 100, 200}};
        TRAIL_Draw(p, 1);
        a += 1;
    }
    benchmark::DoNotOptimize(Polys);
}
BENCHMARK(BM_TrailFrame);

}  // namespace
