/*
 * Draws the ball's disc on the ground and, once the ball is batted, a landing mark and arrowheads
 * that lead a fielder to it. SHADOW_Pass reads the ball from GameArea and decides what is shown;
 * the GROUND_ routines build the points, project them with VIEW_ProjectVertices, colour them and
 * hand each polygon to MarkerSubmit. The same polygon goes to dirtypoly, so the software road
 * knows which pixels to copy. The sun matrices and texture classes are plain calculations that
 * stand apart from this path.
 */
#include "scene/shadow.h"

#include <cmath>

#include "ballgame/actors.h"
#include "ballgame/gamestate.h"
#include "data/nvram.h"
#include "grodx/grodex.h"
#include "grodx/scenecalls.h"
#include "scene/clip.h"
#include "scene/figures.h"
#include "scene/passes.h"
#include "scene/scene.h"
#include "scene/view.h"
#include "scene/zone3d.h"
#include "stadium/stadiumfile.h"

const char *const ShadowTextureNames[4] = {"SDW_BIG", "SDW_MED", "SDW_SML", "SDW_VSM"};

namespace {

void clippoly(int32_t n, const int16_t *indices, const MeshVertex *vertices, const uint32_t *codes,
              const CameraRecord &cam) {
    CLIP_DrawIndexedPoly(n, indices, vertices, codes, cam);
}

// While the view stands still the software road copies only dirty
// rectangles: each marker polygon grows its own.
void dirtypoly(int32_t n, const int16_t *indices, const MeshVertex *v) {
    if (CAMERA_StaticCount() == 0) return;
    ZONE3D_NewRect();
    // Projected positions are fractional and are cut to whole pixels before they grow the
    // rectangle.
    for (int32_t i = 0; i < n; ++i) ZONE3D_ExtendRect(VIEW_Truncate(v[indices[i]].x), VIEW_Truncate(v[indices[i]].y));
}

}  // namespace

// The marker routines call drawpoly without a null test, unlike the driver's settexture, so a
// replacement must be a real function.
MarkerSubmitTable MarkerSubmit = {clippoly};

// The scales are reciprocal pairs, 0.2 with 5 and 2/15 with 7.5, so fromshadow undoes toshadow for
// x and z. The y column of toshadow is zero: height is lost, and a point comes back at y = 0.
void SHADOW_SunMatrices(float a, SunMatricesRecord *out) {
    const float s = std::sin(a), c = std::cos(a);
    const float to[12] = {-0.2f * s, 0, 0.2f * c, (2.0f / 15.0f) * c, 0, (2.0f / 15.0f) * s, 0, 0, 0, 0, 0, 0};
    const float from[12] = {-5.0f * s, 7.5f * c, 0, 0, 0, 0, 5.0f * c, 7.5f * s, 0, 0, 0, 0};
    for (int32_t i = 0; i < 12; ++i) out->toshadow[i] = to[i], out->fromshadow[i] = from[i];
}

// A larger distance picks a smaller texture: 239 gives class 0, 240 gives 1, 400 gives 2 and 640
// gives 3. With batonly set, class 0 becomes 1 and the others stay.
int32_t SHADOW_TextureClass(int32_t d, int32_t batonly) {
    const int32_t k = d >= 640 ? 3 : d >= 400 ? 2 : d >= 240 ? 1 : 0;
    return batonly && k == 0 ? 1 : k;
}

// Clamping k to 0..3 first keeps the shift count valid and the result within 128..16.
int32_t SHADOW_TextureSize(int32_t k) { return 128 >> (k < 0 ? 0 : k > 3 ? 3 : k); }

// Above height 128 the radius grows by one for every 32 units: 192 gives 6 + 64 / 32 = 8.
float SHADOW_DiscRadius(int32_t height) { return height > 128 ? 6.0f + float(height - 128) / 32.0f : 6.0f; }

// A height of 1000 gives 50 + 64 = 114. The upper limit is reached at 4480; the lower one matters
// only for negative heights.
int32_t SHADOW_AidSize(int32_t height) {
    const int32_t s = height / 20 + 64;
    return s < 64 ? 64 : s > 288 ? 288 : s;
}

// Radius 6 at a detail distance of 200 gives 6 * 600 / 200 = 18 segments. GROUND_Disc sizes its
// arrays for the limit of 36, plus the centre, so the two must change together.
int32_t GROUND_DiscSegments(const CameraRecord &cam, const float centre[3], float radius, int32_t screenheight) {
    MeshVertex v;
    uint32_t code;
    VIEW_ProjectVertices(1, centre, cam, &v, &code);
    // The scaled depth back to a view depth: the detail distance there.
    const float depth = v.q != 0.0f && cam.depthscale != 0.0f ? v.z / cam.depthscale : 0.0f;
    const float d = MODEL_DetailDistance(depth, cam, screenheight);
    // Written as a negation so that NaN, like zero and negative distances, takes this exit instead
    // of reaching the division.
    if (!(d > 0.0f)) return 36;
    const float n = radius * 600.0f / d;
    return n < 6.0f ? 6 : n > 36.0f ? 36 : VIEW_Truncate(n);
}

void GROUND_Disc(const CameraRecord &cam, float x, float y, float z, float radius, uint32_t centre, uint32_t rim) {
    const float c[3] = {x, y, z};
    const int32_t n = GROUND_DiscSegments(cam, c, radius, DisplaySize().height);
    float points[37 * 3];
    points[0] = x, points[1] = y, points[2] = z;
    for (int32_t i = 0; i < n; ++i) {
        const float t = 6.2831853071795864f * float(i) / float(n);
        points[3 * (i + 1)] = x + radius * std::cos(t);
        points[3 * (i + 1) + 1] = y;
        points[3 * (i + 1) + 2] = z + radius * std::sin(t);
    }
    MeshVertex v[37];
    uint32_t codes[37];
    VIEW_ProjectVertices(n + 1, points, cam, v, codes);
    for (int32_t i = 0; i <= n; ++i) v[i].colour = i == 0 ? centre : rim, v[i].spare = 0, v[i].u = v[i].v = 0;
    if (GrodexDriverTable.settexture) GrodexDriverTable.settexture(0);
    for (int32_t i = 0; i < n; ++i) {
        // The modulo closes the fan: with n = 6 the last triangle, i = 5, uses points 0, 6 and 1.
        const int16_t tri[3] = {0, int16_t(1 + i), int16_t(1 + (i + 1) % n)};
        MarkerSubmit.drawpoly(3, tri, v, codes, cam);
        dirtypoly(3, tri, v);
    }
}

// Each quadrant is the same four quads mirrored by its signs: two form a corner bracket joined
// along the diagonal, two form arms of the centre cross. With S = 64 and w = 12 the bracket runs
// from 64 in to 42.67, and the cross reaches 21.33 from the centre.
void GROUND_LandingMarkPoints(float x, float y, float z, float S, float w, float *out) {
    static const int32_t quadrants[4][2] = {{1, -1}, {1, 1}, {-1, -1}, {-1, 1}};
    int32_t at = 0;
    for (const auto &q : quadrants) {
        const float sx = float(q[0]), sz = float(q[1]);
        auto put = [&](float a, float b) {
            out[at++] = x + sx * a;
            out[at++] = y;
            out[at++] = z + sz * b;
        };
        put(S, S), put(S - w, S - w), put(2 * S / 3, S - w), put(2 * S / 3, S);
        put(S, S), put(S - w, S - w), put(S - w, 2 * S / 3), put(S, 2 * S / 3);
        // A quadrant lays only half an arm's width, w / 2; its mirror image across the axis
        // supplies the other half.
        put(S / 3, w / 2), put(S / 3, 0), put(0, 0), put(w / 2, w / 2);
        put(w / 2, S / 3), put(0, S / 3), put(0, 0), put(w / 2, w / 2);
    }
}

void GROUND_LandingMark(const CameraRecord &cam, float x, float y, float z, float size, float width, uint32_t colour) {
    float points[SHADOW_MARKQUADS * 12];
    GROUND_LandingMarkPoints(x, y, z, size, width, points);
    MeshVertex v[SHADOW_MARKQUADS * 4];
    uint32_t codes[SHADOW_MARKQUADS * 4];
    VIEW_ProjectVertices(SHADOW_MARKQUADS * 4, points, cam, v, codes);
    for (MeshVertex &p : v) p.colour = colour, p.spare = 0, p.u = p.v = 0;
    if (GrodexDriverTable.settexture) GrodexDriverTable.settexture(0);
    for (int32_t q = 0; q < SHADOW_MARKQUADS; ++q) {
        const int16_t quad[4] = {int16_t(4 * q), int16_t(4 * q + 1), int16_t(4 * q + 2), int16_t(4 * q + 3)};
        MarkerSubmit.drawpoly(4, quad, v, codes, cam);
        dirtypoly(4, quad, v);
    }
}

const FieldActor *GROUND_ArrowFielder() {
    const GameState &g = GameArea;
    if (g.status.phase != 12) return nullptr;
    // The fielding side is the one not batting: battingside 0 gives side 1, anything else side 0.
    const int32_t side = g.status.battingside ? 0 : 1;
    const FieldActor *taken = nullptr;
    for (int32_t k = 0; k < 9; ++k) {
        const FieldActor &a = g.actors[side * GAME_FIELDSLOTS + k];
        if ((a.flagsA & ACTOR_ACTIVE) && a.controller) taken = &a;
    }
    return taken;
}

int32_t GROUND_ArrowPoints(const float f[3], const float t[3], float *out) {
    float d[3] = {t[0] - f[0], 0.0f, t[2] - f[2]};
    const float length = std::sqrt(d[0] * d[0] + d[2] * d[2]);
    // The negated test rejects NaN as well as short distances. At exactly 256 the largest head's
    // base is still 0.9 * 256 - 1.5 * 128 = 38.4 units ahead of the fielder, so no head reaches
    // behind him.
    if (!(length >= 256.0f) || !std::isfinite(length)) return 0;
    VEC_Normalise(d);
    const float n[3] = {d[2], 0.0f, -d[0]};
    static const float along[3] = {0.9f, 0.6f, 0.3f}, half[3] = {128, 64, 32};
    for (int32_t h = 0; h < 3; ++h) {
        const float px = f[0] + along[h] * (t[0] - f[0]), pz = f[2] + along[h] * (t[2] - f[2]);
        const float w = half[h];
        float *o = out + 9 * h;
        o[0] = px, o[1] = 0, o[2] = pz;
        // The base corners lie 1.5 w behind the tip and w to either side. From the origin to x =
        // 1000 the first head has its tip at x = 900 and its base at x = 708, z = -128 and 128.
        o[3] = px + w * n[0] - 1.5f * w * d[0], o[4] = 0, o[5] = pz + w * n[2] - 1.5f * w * d[2];
        o[6] = px - w * n[0] - 1.5f * w * d[0], o[7] = 0, o[8] = pz - w * n[2] - 1.5f * w * d[2];
    }
    return 3;
}

void GROUND_FielderArrow(const CameraRecord &cam, const float target[3]) {
    const FieldActor *a = GROUND_ArrowFielder();
    if (!a) return;
    // The fielder's own height is replaced by 0, so the arrow stays flat on the field when he
    // leaves the ground.
    const float f[3] = {float(a->anim.pos[0]), 0.0f, float(a->anim.pos[2])};
    float points[27];
    const int32_t heads = GROUND_ArrowPoints(f, target, points);
    for (int32_t h = 0; h < heads; ++h) {
        MeshVertex v[3];
        uint32_t codes[3];
        VIEW_ProjectVertices(3, points + 9 * h, cam, v, codes);
        for (MeshVertex &p : v) p.colour = SHADOW_ARROWCOLOUR, p.spare = 0, p.u = p.v = 0;
        if (GrodexDriverTable.settexture) GrodexDriverTable.settexture(0);
        static const int16_t tri[3] = {0, 1, 2};
        dirtypoly(3, tri, v);
        MarkerSubmit.drawpoly(3, tri, v, codes, cam);
    }
}

void SHADOW_Pass(const CameraRecord &cam, int32_t) {
    const BallState &b = GameArea.ball;
    if (!b.active) return;
    // The ball's disc and the aids are drawn whether figure shadows are on or not.
    GROUND_Disc(cam, float(b.pos[0]), 0.0f, float(b.pos[2]), SHADOW_DiscRadius(b.pos[1]), SHADOW_DISCCOLOUR,
                SHADOW_DISCCOLOUR);
    const bool menu = SceneHooks.menuisopen && SceneHooks.menuisopen();
    // A null menu hook counts as a closed menu. The aids need all three conditions; after that the
    // mark and the arrow each have their own switch.
    if (menu || b.kind != BALLKIND_BATTED || GameSetupBlock.nofieldingaid) return;
    // The mark sits at the marker position but takes its size from the ball's present height, so
    // it shrinks towards 64 as the ball comes down.
    if (SceneFlags.ballshadow)
        GROUND_LandingMark(cam, float(b.marker[0]), 0.0f, float(b.marker[2]), float(SHADOW_AidSize(b.pos[1])), 12.0f,
                           SHADOW_MARKCOLOUR);
    const float target[3] = {float(b.marker[0]), 0.0f, float(b.marker[2])};
    if (SceneFlags.toggle[1]) GROUND_FielderArrow(cam, target);
}
