// fuzz-deps: scene
// The ball, its streak, its disc and landing mark, and the swing trail on
// random ball states, cameras and bat points: every polygon handed on has
// finite corners wherever the clip code says a corner is inside the view, and
// such corners lie inside the camera's clip rectangle. The bytes give the
// camera, then the ball (position, landing point, spin, speed, kind, flags),
// then streak centres and bat points as int16 field units.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ballgame/gamestate.h"
#include "fuzz.h"
#include "motion/modelfile.h"
#include "motion/motionfile.h"
#include "scene/balldraw.h"
#include "scene/clip.h"
#include "scene/scene.h"
#include "scene/passes.h"
#include "scene/shadow.h"
#include "scene/trail.h"
#include "scene/view.h"

namespace {

// Builds one camera and one ball state from the input, then runs the shadow, ball, streak and
// trail drawing once over them. The fields are read in a fixed order through one shared cursor,
// which yields 0 without moving when fewer than two bytes remain, so short inputs still complete
// the setup. The drawing code hands its results to callbacks set in the submit tables, and these
// abort on a bad corner, matrix or size.
int16_t word(const uint8_t *&p, const uint8_t *end) {
    int16_t v = 0;
    if (end - p >= 2) {
        std::memcpy(&v, p, 2);
        p += 2;
    }
    return v;
}

void check(bool ok) {
    if (!ok) std::abort();
}

// A non-zero code exempts the corner. The bounds allow one unit of slack: with clipminx 0, x = -1
// passes and x = -1.5 aborts.
void inside(const MeshVertex &v, uint32_t code, const CameraRecord &cam) {
    if (code) return;
    check(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.q));
    check(v.x >= cam.clipminx - 1 && v.x <= cam.clipmaxx + 1 && v.y >= cam.clipminy - 1 && v.y <= cam.clipmaxy + 1);
}

void poly(int32_t n, const int16_t *indices, const MeshVertex *v, const uint32_t *codes, const CameraRecord &cam) {
    for (int32_t i = 0; i < n; ++i) inside(v[indices[i]], codes[indices[i]], cam);
}
void quad(const int16_t *indices, const MeshVertex *v, const uint32_t *codes, const CameraRecord &cam) {
    poly(4, indices, v, codes, cam);
}
void model(const ClipModel &m, const float *matrix, const CameraRecord &, DynTexture *, uint32_t, float, float, int32_t) {
    for (int32_t i = 0; i < 12; ++i) check(std::isfinite(matrix[i]));
    check(m.nvertices <= MODEL_MAXBALLVERTS);
}
void rect(int32_t, int32_t, int32_t w, int32_t h, uint32_t) { check(w > 0 && h > 0); }
// Passes x and y through without using the camera and gives every point code 0.
void project(int32_t n, const float *points, MeshVertex *out, uint8_t *codes) {
    for (int32_t i = 0; i < n; ++i) {
        check(std::isfinite(points[3 * i]) && std::isfinite(points[3 * i + 1]) && std::isfinite(points[3 * i + 2]));
        out[i] = {points[3 * i], points[3 * i + 1], 0.5f, 1.0f, 0, 0, 0, 0};
        codes[i] = 0;
    }
}
void trailquad(const MeshVertex *v, const uint8_t *) {
    for (int32_t i = 0; i < 4; ++i) check(std::isfinite(v[i].x) && std::isfinite(v[i].y));
}
int32_t getstate(int32_t) { return 0; }
void setstate(int32_t, int32_t) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    const uint8_t *p = data, *end = data + size;
    CameraParams s{};
    s.pitch = VIEW_AngleRadians(word(p, end));
    s.yaw = VIEW_AngleRadians(word(p, end));
    for (float &e : s.eye) e = float(word(p, end));
    // The cast to unsigned keeps the remainder from going negative: a word of -1 becomes 65535,
    // leaves 1023 and gives width 1087, the largest possible.
    s.width = 64 + (uint16_t(word(p, end)) % 1024);
    s.height = 48 + (uint16_t(word(p, end)) % 768);
    s.halfh = VIEW_AngleRadians(1000 + uint16_t(word(p, end)) % 10000);
    s.halfv = VIEW_AngleRadians(1000 + uint16_t(word(p, end)) % 10000);
    CameraRecord cam;
    VIEW_SetCamera(&cam, s);
    CurrentView.yaw = uint16_t(word(p, end));
    CurrentView.pitch = uint16_t(word(p, end));

    BallState &b = GameArea.ball;
    // The ball is global, so it is cleared to keep one input's state out of the next.
    b = {};
    for (int32_t &v : b.pos) v = word(p, end);
    for (int32_t &v : b.marker) v = word(p, end);
    for (int32_t &v : b.spin) v = int32_t(word(p, end)) * 64;
    b.speed = int32_t(word(p, end)) * 16;
    // One word carries several switches: 0x2D gives kind 1, active 1, ballshadow 1, suppress 0,
    // and 1 from the shift by 5 passed to TRAIL_Draw.
    const int16_t flags = word(p, end);
    b.kind = uint8_t(flags & 3);
    b.active = (flags >> 2) & 1;
    SceneFlags.ballshadow = (flags >> 3) & 1;
    StreakRing.suppress = uint8_t((flags >> 4) & 1);

    MarkerSubmit = {poly};
    StreakSubmit = {quad};
    BallSubmit = {model, rect};
    TrailSubmit = {project, trailquad, getstate, setstate};
    SceneDevice.kind = 1;

    SHADOW_Pass(cam, 0);
    BALL_PrepareDraw();
    // A tiny ball: four corners and one triangle.
    uint8_t verts[32] = {}, tris[MODEL_TRIANGLESIZE] = {};
    // Three coordinates per vertex, low byte first, at a stride of 8 bytes: i = 4 fills bytes 10
    // and 11. The remainder keeps each within -63 to 63.
    for (int32_t i = 0; i < 12; ++i) {
        const int16_t w = int16_t(word(p, end) % 64);
        verts[8 * (i / 3) + 2 * (i % 3)] = uint8_t(w), verts[8 * (i / 3) + 2 * (i % 3) + 1] = uint8_t(w >> 8);
    }
    tris[2] = 1, tris[4] = 2;
    ModelView ball{};
    ball.vertices = 4, ball.triangles = 1, ball.verts = verts, ball.tris = tris;
    BALL_DrawModel(ball, cam, 0xFFFFFFFFu);

    BALL_StreakReset();
    // Off then on, so each input makes the switch to on whatever the previous one left.
    TRAIL_SetOn(0);
    TRAIL_SetOn(1);
    // A full round takes ten words, 20 bytes. With only 12 left, the last four trail coordinates
    // read as 0, and the loop still ends because each round consumes at least 12.
    while (end - p >= 12) {
        float c[3], pts[2][3];
        for (float &v : c) v = float(word(p, end)) * 4.0f;
        BALL_DrawStreak(c, cam, 16384, word(p, end));
        for (auto &pt : pts)
            for (float &v : pt) v = float(word(p, end)) * 4.0f;
        TRAIL_Draw(pts, flags >> 5);
    }
    SceneDevice.kind = 0;
    return 0;
}
