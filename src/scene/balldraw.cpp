/*
 * Draws the ball in two stages that share BallDraw. BALL_PrepareDraw turns the game's spin and
 * position into a rotation and translation, so it has to run before BALL_Draw in a frame.
 * BALL_DrawModel then puts the vertices through that matrix, measures the result on screen and
 * submits either the full model or a small rectangle. It finishes with the streak, which
 * BALL_DrawStreak builds from the recent centres held in StreakRing. BALL_ResetDraw and
 * BALL_StreakReset restart the two records separately.
 */
#include "scene/balldraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ballgame/gamestate.h"
#include "cmn/bytes.h"
#include "cmn/random.h"
#include "data/nvram.h"
#include "grodx/grodex.h"
#include "grodx/scenecalls.h"
#include "ballgame/ball.h"
#include "ballgame/walls.h"
#include "grodx/dyntexture.h"
#include "motion/modelfile.h"
#include "motion/motionfile.h"
#include "scene/hud.h"
#include "scene/model.h"
#include "scene/scene.h"
#include "scene/clip.h"
#include "scene/passes.h"
#include "scene/teamtex.h"
#include "scene/view.h"
#include "scene/zone3d.h"
#include "stadium/stadiumfile.h"

BallDrawRecord BallDraw = {{}, {}, {}, {}, -1, 16384};
StreakRingRecord StreakRing = {{}, STREAK_POINTS - 1, 0, 0};

namespace {

void clipquad(const int16_t *indices, const MeshVertex *vertices, const uint32_t *codes, const CameraRecord &cam) {
    CLIP_DrawIndexedPoly(4, indices, vertices, codes, cam);
}

// The product is built in a local array, so out may be the same matrix as a or b;
// MODEL_RotationFromAngles depends on this.
void multiply(const float a[9], const float b[9], float out[9]) {
    float r[9];
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j) r[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
    std::memcpy(out, r, sizeof r);
}

constexpr int32_t STREAKTEXTURE = 210;

}  // namespace

StreakSubmitTable StreakSubmit = {clipquad};
BallSubmitTable BallSubmit = {CLIP_DrawModel, HUD_FillRect};

namespace {

// Copying the bits through a word lets p have any alignment, as record fields are addressed by
// byte offset.
float getf(const uint8_t *p) {
    const uint32_t w = get_le32(p);
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

// The record's polygons as the clipper's rigid model, UV set 0.
int32_t clippolys(const uint8_t *data, uint32_t count, uint32_t size, int32_t corners, ClipModelPoly *out,
                  int32_t room) {
    // Stops at room, so surplus polygons are dropped rather than written past out. Corner indices
    // are packed two bytes apart, while u starts at byte 12 and v at byte 28, each 32 bytes
    // further per corner: corner 1 has u at 44 and v at 60. A triangle's fourth corner is zeroed.
    int32_t n = 0;
    for (uint32_t i = 0; i < count && n < room; ++i) {
        const uint8_t *t = data + i * size;
        ClipModelPoly &p = out[n++];
        for (int32_t k = 0; k < 4; ++k) {
            const bool used = k < corners;
            p.index[k] = used ? int16_t(get_le16(t + 2 * k)) : 0;
            p.uv[k][0] = used ? getf(t + 12 + 32 * k) : 0.0f;
            p.uv[k][1] = used ? getf(t + 28 + 32 * k) : 0.0f;
        }
    }
    return n;
}

int32_t state(int32_t id) { return int32_t(rgetstate(id)); }
void setstate(int32_t id, int32_t value) { GRODEX_setstatecached(id, value); }

}  // namespace

// A quarter turn is 2048. With a = b = 0, c = 2048 and mirror nonzero the rows are (0,0,1),
// (0,1,0), (-1,0,0); with mirror 0 the first becomes (0,0,-1), which makes the result a reflection
// and no longer a pure rotation.
void MODEL_RotationFromAngles(float out[9], int32_t a, int32_t b, int32_t c, int32_t mirror) {
    constexpr float RAD = 6.2831853071795864f / 8192.0f;
    const float ta = -float(a) * RAD, tb = -float(b) * RAD, tc = float(c) * RAD;
    const float ry[9] = {std::cos(tc), 0, std::sin(tc), 0, 1, 0, -std::sin(tc), 0, std::cos(tc)};
    const float rx[9] = {1, 0, 0, 0, std::cos(tb), -std::sin(tb), 0, std::sin(tb), std::cos(tb)};
    const float rz[9] = {std::cos(ta), -std::sin(ta), 0, std::sin(ta), std::cos(ta), 0, 0, 0, 1};
    multiply(ry, rx, out);
    multiply(out, rz, out);
    if (mirror == 0)
        for (int32_t j = 0; j < 3; ++j) out[j] = -out[j];
}

// Scales along the model's own axes, before the rotation in m applies; MODEL_ScaleRows scales the
// rotated result instead.
void MODEL_ScaleColumns(float m[9], float sx, float sy, float sz) {
    for (int32_t i = 0; i < 3; ++i) m[3 * i] *= sx, m[3 * i + 1] *= sy, m[3 * i + 2] *= sz;
}

void MODEL_ScaleRows(float m[9], float s0, float s1, float s2) {
    const float s[3] = {s0, s1, s2};
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j) m[3 * i + j] *= s[i];
}

// The accumulated spin, rotation and translation are left as they were.
void BALL_ResetDraw() {
    std::memset(BallDraw.wobble, 0, sizeof BallDraw.wobble);
    BallDraw.firstframe = -1;
    BallDraw.streakwidth = 16384;
}

void BALL_PrepareDraw() {
    BallDrawRecord &d = BallDraw;
    const BallState &b = GameArea.ball;
    // Runs before the active test, so the angles go on accumulating while the ball is inactive. A
    // spin of 20,000 adds 1 unit, 1/8192 of a turn, per call.
    for (int32_t k = 0; k < 3; ++k) d.spin[k] += float(b.spin[k]) * 0.00005f;
    if (!b.active) return;
    float rot[9];
    // This tests the accumulated angles, not the current spin: a ball that has turned and then
    // stops spinning holds its orientation instead of twitching.
    if (d.spin[0] != 0.0f || d.spin[1] != 0.0f || d.spin[2] != 0.0f) {
        MODEL_RotationFromAngles(rot, VIEW_Truncate(d.spin[0]), VIEW_Truncate(d.spin[1]), VIEW_Truncate(d.spin[2]), 0);
    } else {
        // A ball without spin still twitches, from the library generator so
        // the game's own sequence is never drawn from.
        for (int32_t &w : d.wobble) w += int32_t(getrandom() % 3) - 1;
        MODEL_RotationFromAngles(rot, d.wobble[0], d.wobble[1], d.wobble[2], 0);
    }
    MODEL_ScaleRows(rot, 0.25f, 0.25f, 0.25f);
    std::memcpy(d.rot, rot, sizeof rot);
    // The first active call after a reset updates only the rotation; trans keeps its earlier value
    // until the next active call. Inactive calls return above and do not use up the flag.
    if (d.firstframe < 0) {
        d.firstframe = 0;
        return;
    }
    for (int32_t k = 0; k < 3; ++k) d.trans[k] = float(b.pos[k]) * 4.0f;
}

// Two linear ramps meet at 70 mph (7/11 of 110), where red is about 40 and blue about 127. At 90
// mph t is 0.5, giving red about 147 and blue about 63; from 110 up it is pure red. Green stays 0
// and alpha is 0x80.
uint32_t BALL_StreakColour(int32_t mph) {
    const float f = float(mph) / 110.0f;
    int32_t red, blue;
    if (f <= 7.0f / 11.0f) {
        const float s = f * 11.0f / 7.0f;
        red = VIEW_Truncate(s * 40.8f);
        blue = VIEW_Truncate(s * 66.3f + 61.2f);
    } else if (f < 1.0f) {
        const float t = (f - 7.0f / 11.0f) * 2.75f;
        red = VIEW_Truncate(t * 214.2f + 40.8f);
        blue = VIEW_Truncate(127.5f - t * 127.5f);
    } else {
        red = 255, blue = 0;
    }
    // A negative speed would make red negative, and its sign bits would spill into the alpha byte
    // when shifted.
    red = red < 0 ? 0 : red > 255 ? 255 : red;
    blue = blue < 0 ? 0 : blue > 255 ? 255 : blue;
    return 0x80000000u | uint32_t(red) << 16 | uint32_t(blue);
}

// While suppressed, BALL_DrawModel does not feed the ring either, so its old centres remain and
// would join the next ribbon unless BALL_StreakReset is called too.
void BALL_StreakSuppress() { StreakRing.suppress = 1; }
void BALL_StreakAllow() { StreakRing.suppress = 0; }
void BALL_StreakReset() {
    StreakRing.newest = STREAK_POINTS - 1;
    StreakRing.filled = 0;
}

void BALL_DrawStreak(const float centre[3], const CameraRecord &cam, int32_t width, int32_t mph) {
    StreakRingRecord &r = StreakRing;
    // Repairs the indices before they address the arrays below.
    if (r.newest < 0 || r.newest >= STREAK_POINTS) r.newest = STREAK_POINTS - 1;
    if (r.filled < 0 || r.filled > STREAK_POINTS) r.filled = 0;
    const int32_t k0 = r.newest;
    std::memcpy(r.centre[k0], centre, sizeof r.centre[k0]);
    auto advance = [&] { r.newest = r.newest == 0 ? STREAK_POINTS - 1 : r.newest - 1; };
    // One point makes no segment, so the first call only stores it. Every later call has filled at
    // 2 or more, which slot[1] and cum[n - 1] need.
    if (r.filled == 0) {
        for (auto &c : r.centre) std::memcpy(c, centre, sizeof c);
        r.filled = 1;
        advance();
        return;
    }
    if (r.filled < STREAK_POINTS) ++r.filled;
    const int32_t n = r.filled;
    float cum[STREAK_POINTS] = {};
    int32_t slot[STREAK_POINTS];
    for (int32_t i = 0; i < n; ++i) {
        // The ring is written downwards, so counting up from k0 goes from newest to oldest: k0 = 4
        // with three points would visit 4, 5, 0.
        slot[i] = (k0 + i) % STREAK_POINTS;
        if (i == 0) continue;
        const float *a = r.centre[slot[i - 1]], *b = r.centre[slot[i]];
        const float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        cum[i] = cum[i - 1] + std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    }
    const float total = cum[n - 1];
    float dir[3] = {r.centre[slot[1]][0] - r.centre[k0][0], r.centre[slot[1]][1] - r.centre[k0][1],
                    r.centre[slot[1]][2] - r.centre[k0][2]};
    VEC_Normalise(dir);
    // Horizontal and at right angles to the path; its y of 0 is why the dot product with the view
    // below leaves y out.
    const float side[3] = {-dir[2], 0.0f, dir[0]};
    // A path of no length, a direction too short to have been normalised,
    // or a non-finite point: nothing to draw this frame.
    const float unit = dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2];
    // The negated comparisons also catch NaN, which fails every ordering test. The new centre is
    // already stored, so the ring must still advance.
    if (!(total > 0.0f) || !std::isfinite(total) || !(unit > 0.5f)) {
        advance();
        return;
    }
    const uint32_t colour = BALL_StreakColour(mph);
    // The default width 16384 is 0.25, giving an offset of 12.5 to each side at the ball.
    const float w = float(width) / 65536.0f * 50.0f;
    const float yaw = VIEW_AngleRadians(CurrentView.yaw), pitch = VIEW_AngleRadians(CurrentView.pitch);
    const float view[3] = {-std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch)};
    // Near 1 when the camera looks along side, where a horizontal ribbon would be seen edge-on.
    // The offset therefore shifts from sideways to vertical as a grows: side (1,0,0), h = 12.5 and
    // a = 0.2 give (10, 2.5, 0).
    const float a = std::fabs(side[0] * view[0] + side[2] * view[2]);
    float verts[STREAK_POINTS * 2][3] = {};
    float frac[STREAK_POINTS] = {};
    for (int32_t i = 0; i < n; ++i) {
        const int32_t k = slot[i];
        // 1 at the ball and 0 at the oldest point, so the ribbon tapers to nothing. Distances 0,
        // 30 and 50 give 1, 0.4 and 0. Indexed by ring slot, like the vertex pairs, not by age.
        frac[k] = (total - cum[i]) / total;
        const float h = w * frac[k];
        const float o[3] = {side[0] * h * (1 - a), h * a, side[2] * h * (1 - a)};
        for (int32_t x = 0; x < 3; ++x) {
            verts[2 * k][x] = r.centre[k][x] + o[x];
            verts[2 * k + 1][x] = r.centre[k][x] - o[x];
        }
    }
    MeshVertex projected[STREAK_POINTS * 2];
    uint32_t codes[STREAK_POINTS * 2];
    // Projects all twelve vertices even when fewer points are filled; the rest are zeros that no
    // quad refers to.
    VIEW_ProjectVertices(STREAK_POINTS * 2, &verts[0][0], cam, projected, codes);
    const GameTexture &t = GameTextureTable[STREAKTEXTURE];
    if (t.texture) DTEX_settexture(t.texture);
    const float left = t.rect[0], right = t.rect[2], top = t.rect[1], bottom = t.rect[5];
    for (MeshVertex &v : projected) v.colour = colour, v.spare = 0;
    for (int32_t i = 0; i + 1 < n; ++i) {
        const int32_t k = slot[i], m = slot[i + 1];
        projected[2 * k].u = projected[2 * m].u = left;
        projected[2 * k + 1].u = projected[2 * m + 1].u = right;
        projected[2 * k].v = projected[2 * k + 1].v = top + frac[k] * (bottom - top);
        projected[2 * m].v = projected[2 * m + 1].v = top + frac[m] * (bottom - top);
        // The corners go round the outline; listing both pairs in the same order would cross the
        // quad over itself.
        const int16_t quad[4] = {int16_t(2 * k), int16_t(2 * k + 1), int16_t(2 * m + 1), int16_t(2 * m)};
        StreakSubmit.drawquad(quad, projected, codes, cam);
        if (CAMERA_StaticCount() != 0) {
            ZONE3D_NewRect();
            for (int16_t q : quad) ZONE3D_ExtendRect(VIEW_Truncate(projected[q].x), VIEW_Truncate(projected[q].y));
        }
    }
    advance();
}

void BALL_DrawModel(const ModelView &ball, const CameraRecord &world, uint32_t colour) {
    const BallState &b = GameArea.ball;
    const bool menu = SceneHooks.menuisopen && SceneHooks.menuisopen();
    if (b.overwall || menu) {
        const int32_t eye[3] = {CurrentView.eyex, CurrentView.eyey, CurrentView.eyez};
        int32_t hit[3], normal[3];
        const int32_t code = BALL_SweepCollide(eye, b.pos, hit, normal);
        // Returning here skips the streak too, so a hidden frame adds no centre to the ring.
        if ((code & 0x7F) == CONTACT_WALLFACE || (code & (CONTACT_SOLID | CONTACT_SOFT))) return;
    }
    const int32_t saved2 = state(2);
    // The draw matrix gives model units: a camera for points four times finer.
    CameraRecord cam = world;
    VIEW_ScaleCamera(&cam, 4.0f);
    const int32_t n = int32_t(std::min<uint32_t>(ball.vertices, MODEL_MAXBALLVERTS));
    float points[(MODEL_MAXBALLVERTS + 1) * 3];
    // Point 0 is the ball's centre and the vertices follow from 1. The centre also places the
    // small rectangle and is the position handed to the streak.
    for (int32_t r = 0; r < 3; ++r) points[r] = BallDraw.trans[r];
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t *v = ball.verts + 8 * i;
        const float p[3] = {float(int16_t(get_le16(v))), float(int16_t(get_le16(v + 2))), float(int16_t(get_le16(v + 4)))};
        for (int32_t r = 0; r < 3; ++r)
            points[3 * (i + 1) + r] =
                BallDraw.rot[3 * r] * p[0] + BallDraw.rot[3 * r + 1] * p[1] + BallDraw.rot[3 * r + 2] * p[2] + BallDraw.trans[r];
    }
    MeshVertex projected[MODEL_MAXBALLVERTS + 1];
    uint32_t codes[MODEL_MAXBALLVERTS + 1];
    VIEW_ProjectVertices(n + 1, points, cam, projected, codes);
    float minx = projected[0].x, maxx = minx, miny = projected[0].y, maxy = miny;
    for (int32_t i = 1; i <= n; ++i) {
        minx = std::min(minx, projected[i].x), maxx = std::max(maxx, projected[i].x);
        miny = std::min(miny, projected[i].y), maxy = std::max(maxy, projected[i].y);
    }
    const DisplaySizeRecord screen = DisplaySize();
    const float sx = float(screen.width) / 640.0f, sy = float(screen.height) / 480.0f;
    // The limit follows the display size: 2.5 pixels at 640 x 480, 5 at 1280 x 960. Exceeding it
    // in one direction is enough.
    if (maxx - minx > 2.5f * sx || maxy - miny > 2.5f * sy) {
        // Static storage is refilled on each call and the submitted model points into it, so its
        // contents last only until the next ball is drawn this way.
        static int16_t verts[MODEL_MAXBALLVERTS * 4];
        static ClipModelPoly tris[MODEL_MAXPOLYS], quads[MODEL_MAXPOLYS];
        std::memcpy(verts, ball.verts, size_t(8 * n));
        ClipModel model = {n, verts, 0, tris, 0, quads};
        model.ntriangles = clippolys(ball.tris, ball.triangles, MODEL_TRIANGLESIZE, 3, tris, MODEL_MAXPOLYS);
        model.nquads = clippolys(ball.quaddata, ball.quads, MODEL_QUADSIZE, 4, quads, MODEL_MAXPOLYS);
        float matrix[12];
        // Packs the same rotation and translation used for the size test into three rows of four,
        // translation last.
        for (int32_t r = 0; r < 3; ++r) {
            for (int32_t c = 0; c < 3; ++c) matrix[4 * r + c] = BallDraw.rot[3 * r + c];
            matrix[4 * r + 3] = BallDraw.trans[r];
        }
        const GameTexture &t = GameTextureTable[BALL_TEXTURE];
        // The rectangle needs only the centre's code to be 0; otherwise neither form is drawn,
        // though the streak below still is.
        BallSubmit.model(model, matrix, cam, t.texture, colour, t.rect[0], t.rect[1], 1);
    } else if (codes[0] == 0) {
        const int32_t w = VIEW_Truncate(2.5f * sx), h = VIEW_Truncate(2.5f * sy);
        const int32_t x = VIEW_Truncate(projected[0].x - 1.25f * sx), y = VIEW_Truncate(projected[0].y - 1.25f * sy);
        if (CAMERA_StaticCount() != 0) ZONE3D_AddRect(x, y, w + 1, h + 1);
        setstate(2, 0);
        // At least one pixel each way, since 2.5 * sx falls below 1 on displays under 256 wide.
        // Only the alpha comes from colour.
        BallSubmit.rect(x, y, w < 1 ? 1 : w, h < 1 ? 1 : h, (colour & 0xFF000000u) | BALL_DOTRGB);
        setstate(2, saved2);
    }
    // Both states are put back afterwards, so later drawing sees the values it had before the
    // ball.
    if (!GameSetupBlock.noballstreak && !StreakRing.suppress) {
        const int32_t saved104 = state(104);
        setstate(2, 0);
        setstate(104, 1);
        BALL_DrawStreak(points, cam, BallDraw.streakwidth, BALL_SpeedMph());
        setstate(104, saved104);
        setstate(2, saved2);
    }
}

void BALL_Draw(const CameraRecord &cam, uint32_t colour) {
    ModelView ball;
    // Without a ball model the streak is not drawn or advanced either.
    if (!MODEL_PartView(MODEL_BALL, &ball)) return;
    BALL_DrawModel(ball, cam, colour);
}
