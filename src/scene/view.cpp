/*
 * Holds the current view and lens, and turns camera parameters into a record that the transform,
 * projection and picking functions take as input. World points go through the record's rotation
 * and translation into camera space, are divided by depth onto the screen, and get outcodes
 * against the record's clip limits. Picking runs the other way with a second record, built from
 * the first by VIEW_SetInverseCamera. The point functions keep no state; the view blocks, the lens
 * and the wide flag are shared globals.
 */
#include "scene/view.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "ballgame/loop.h"
#include "drivers/grodexdriver.h"

ViewBlock CurrentView;
ViewBlock StagedView;
// Starts at the normal preset so a view reset before any lens call has a
// field of view.
LensRecord Lens = {LENS_NORMALH, LENS_HALFV, int32_t((int64_t(LENS_HALFV) << 16) / LENS_NORMALH)};

// Only CurrentView has its angles wrapped; the staged copy keeps them as given. A yaw of -16384
// reads back as 49152.
void VIEW_Set(const ViewBlock *view) {
    if (view) StagedView = *view;
    CurrentView = StagedView;
    CurrentView.yaw &= 0xFFFF;
    CurrentView.pitch &= 0xFFFF;
}

// The preset has to run first, because the half angles copied below come from Lens.
void VIEW_Reset() {
    if (GameLoop.widelens) LENS_Wide();
    else LENS_Normal();
    CurrentView = ViewBlock{};
    CurrentView.halfh = Lens.halfh;
    CurrentView.halfv = Lens.halfv;
    StagedView = CurrentView;
}

// The result is not wrapped after the subtraction, so it runs from -128 to 895: yaw 0 gives -128
// and yaw 16384 gives 128.
int32_t VIEW_HeadingFromYaw(int32_t yaw) { return int32_t((uint32_t(yaw) & 0xFFFEu) >> 6) - 128; }

// Keeps the angles, their ratio and the wide flag in step. The normal preset gives 4187 * 65536 /
// 5461 = 50247, about 0.767. The view blocks are not touched; VIEW_Reset copies the half angles
// into them.
static void lens_preset(int32_t halfh, uint8_t wide) {
    Lens.halfh = halfh;
    Lens.halfv = LENS_HALFV;
    Lens.aspect = int32_t((int64_t(Lens.halfv) << 16) / halfh);
    GameLoop.widelens = wide;
}

void LENS_Normal() { lens_preset(LENS_NORMALH, 0); }
void LENS_Wide() { lens_preset(LENS_WIDEH, 1); }

void LENS_Set(int32_t wide) {
    if ((wide != 0) == (GameLoop.widelens != 0)) return;
    if (wide) LENS_Wide();
    else LENS_Normal();
}

// Scales and centre, shared by the camera and its inverse.
static void set_projection(CameraRecord *out, const CameraParams &s) {
    // A point at the half angle has x / depth = tan(halfh), so it lands half a width from the
    // centre, on the edge. The half angles must lie strictly between 0 and a quarter turn.
    out->scalex = float(s.width) / (2.0f * std::tan(s.halfh));
    out->scaley = float(s.height) / (2.0f * std::tan(s.halfv));
    out->centrex = float(s.width) * 0.5f + s.originx;
    out->centrey = float(s.height) * 0.5f + s.originy;
}

// With all angles 0 the rows are (1, 0, 0), (0, -1, 0) and (0, 0, 1). The -1 turns world y up into
// screen y down, so the projection needs no flip of its own.
void VIEW_SetCamera(CameraRecord *out, const CameraParams &s) {
    const float sp = std::sin(s.pitch), cp = std::cos(s.pitch);
    const float sy = std::sin(s.yaw), cy = std::cos(s.yaw);
    const float sr = std::sin(s.roll), cr = std::cos(s.roll);
    const float rot[9] = {
        cy * cr,                 -cy * sr,                sy,
        -sp * sy * cr - cp * sr, sp * sy * sr - cp * cr,  sp * cy,
        -cp * sy * cr + sp * sr, cp * sy * sr + sp * cr,  cp * cy,
    };
    std::memcpy(out->rot, rot, sizeof rot);
    // Chosen so that the eye itself transforms to the camera-space origin.
    for (int i = 0; i < 3; i++)
        out->trans[i] = -(rot[i * 3] * s.eye[0] + rot[i * 3 + 1] * s.eye[1] + rot[i * 3 + 2] * s.eye[2]);
    set_projection(out, s);
    out->depthscale = float(VIEW_DEPTHSCALE / double(VIEW_FAR));
    out->clipminx = s.originx;
    out->clipminy = s.originy;
    out->nearlimit = VIEW_NEAR * out->depthscale;
    out->clipmaxx = float(s.width) + s.originx;
    out->clipmaxy = float(s.height) + s.originy;
    out->farlimit = VIEW_FAR * out->depthscale;
}

void VIEW_SetInverseCamera(const CameraRecord &source, CameraRecord *out, const CameraParams &s) {
    // The transpose undoes the rotation; the middle column is negated because
    // the inverse transform takes camera y pointing up the screen.
    float rot[9];
    // Built in a local array, so out may be the source record itself.
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) rot[r * 3 + c] = source.rot[c * 3 + r] * (c == 1 ? -1.0f : 1.0f);
    std::memcpy(out->rot, rot, sizeof rot);
    for (int i = 0; i < 3; i++) out->trans[i] = -source.trans[i];
    set_projection(out, s);
}

// Rotation and screen scales stay, because the unit cancels in x / depth. The near and far limits
// stay too: with s = 4 a near point at 64 fine units scales to the same value as 16 did before.
void VIEW_ScaleCamera(CameraRecord *record, float s) {
    for (float &t : record->trans) t *= s;
    record->depthscale /= s;
}

int32_t VIEW_Truncate(float value) {
    if (!std::isfinite(value)) return INT32_MIN;
    // As a float this constant rounds up to 2147483648, so the test catches exactly the values too
    // large to convert.
    if (value >= 2147483647.0f) return INT32_MAX;
    if (value <= -2147483648.0f) return INT32_MIN;
    return int32_t(value);
}

// Writes c while still reading p, so the two must not overlap.
static inline void camera_space(const float *p, const CameraRecord &cam, float *c) {
    for (int i = 0; i < 3; i++) c[i] = cam.rot[i * 3] * p[0] + cam.rot[i * 3 + 1] * p[1] + cam.rot[i * 3 + 2] * p[2] + cam.trans[i];
}

// A point exactly on a limit counts as inside. Behind the eye a point can carry opposite bits
// together: in a 640 by 480 window at origin 0, (300, 200) at depth -50 gets all four side bits
// and the near bit, 31.
uint32_t VIEW_OutCode(const CameraRecord &cam, float x, float y, float depth) {
    uint32_t code = 0;
    if (depth >= 0.0f) {
        if (x < cam.clipminx) code |= VIEW_OUTLEFT;
        if (x > cam.clipmaxx) code |= VIEW_OUTRIGHT;
        if (y < cam.clipminy) code |= VIEW_OUTTOP;
        if (y > cam.clipmaxy) code |= VIEW_OUTBOTTOM;
    } else {
        // Behind the eye the projection mirrors through the centre.
        if (x > cam.clipminx) code |= VIEW_OUTLEFT;
        if (x < cam.clipmaxx) code |= VIEW_OUTRIGHT;
        if (y > cam.clipminy) code |= VIEW_OUTTOP;
        if (y < cam.clipmaxy) code |= VIEW_OUTBOTTOM;
    }
    const float scaled = depth * cam.depthscale;
    if (scaled < cam.nearlimit) code |= VIEW_OUTNEAR;
    if (scaled > cam.farlimit) code |= VIEW_OUTFAR;
    return code;
}

static inline void project(const float *c, const CameraRecord &cam, float *sx, float *sy) {
    *sx = cam.scalex * c[0] / c[2] + cam.centrex;
    *sy = cam.scaley * c[1] / c[2] + cam.centrey;
}

void VIEW_ProjectPoints(int32_t n, const float *points, const CameraRecord &cam, int32_t *screen, float *depth) {
    for (int32_t i = 0; i < n; i++) {
        float c[3], x, y;
        camera_space(points + i * 3, cam, c);
        project(c, cam, &x, &y);
        screen[i * 2] = VIEW_Truncate(x);
        screen[i * 2 + 1] = VIEW_Truncate(y);
        depth[i] = c[2];
    }
}

// The codes come from the truncated integers, so x = -0.5 becomes 0 and counts as inside a left
// limit of 0, where VIEW_ProjectVertices would set the left bit.
void VIEW_ClipCodes(int32_t n, const float *points, const CameraRecord &cam, int32_t *screen, float *depth,
                    uint32_t *codes) {
    VIEW_ProjectPoints(n, points, cam, screen, depth);
    for (int32_t i = 0; i < n; i++)
        codes[i] = VIEW_OutCode(cam, float(screen[i * 2]), float(screen[i * 2 + 1]), depth[i]);
}

void VIEW_ProjectVertices(int32_t n, const float *points, const CameraRecord &cam, MeshVertex *out,
                          uint32_t *codes) {
    for (int32_t i = 0; i < n; i++) {
        float c[3];
        camera_space(points + i * 3, cam, c);
        MeshVertex &v = out[i];
        project(c, cam, &v.x, &v.y);
        v.z = c[2] * cam.depthscale;
        // Divides by the scaled depth just stored, so z has to be written first; a depth of 0 is
        // not caught here.
        v.q = VIEW_RECIPSCALE / v.z;
        codes[i] = VIEW_OutCode(cam, v.x, v.y, c[2]);
    }
}

// A parallel projection: there is no divide by depth, and the depth row is not computed.
void VIEW_TransformToInts(int32_t n, const float *points, const CameraRecord &cam, int32_t *out) {
    for (int32_t i = 0; i < n; i++) {
        const float *p = points + i * 3;
        for (int r = 0; r < 2; r++)
            out[i * 2 + r] = VIEW_Truncate(cam.rot[r * 3] * p[0] + cam.rot[r * 3 + 1] * p[1] + cam.rot[r * 3 + 2] * p[2] +
                                           cam.trans[r]);
    }
}

// Each point passes through a local, so out may be the same array as points.
void VIEW_TransformPoints(int32_t n, const float *points, const CameraRecord &cam, float *out) {
    for (int32_t i = 0; i < n; i++) {
        float c[3];
        camera_space(points + i * 3, cam, c);
        std::memcpy(out + i * 3, c, sizeof c);
    }
}

void VIEW_InverseTransformPoints(int32_t n, const float *points, const CameraRecord &inverse, float *out) {
    for (int32_t i = 0; i < n; i++) {
        const float *c = points + i * 3;
        // Undoes c = R * p + t: the record's translation is already negated, so adding it
        // subtracts t. The sign change on y cancels the negated middle column, so this works only
        // with records from VIEW_SetInverseCamera.
        const float v[3] = {c[0] + inverse.trans[0], -(c[1] + inverse.trans[1]), c[2] + inverse.trans[2]};
        float w[3];
        for (int r = 0; r < 3; r++) w[r] = inverse.rot[r * 3] * v[0] + inverse.rot[r * 3 + 1] * v[1] + inverse.rot[r * 3 + 2] * v[2];
        std::memcpy(out + i * 3, w, sizeof w);
    }
}

void VIEW_TransformShortVerts(int32_t n, const int16_t *verts, const CameraRecord &cam, float *out) {
    for (int32_t i = 0; i < n; i++) {
        const float p[3] = {float(verts[i * 4]), float(verts[i * 4 + 1]), float(verts[i * 4 + 2])};
        camera_space(p, cam, out + i * 3);
    }
}

// Takes the eye and a point 100 units deep on the sight line back to world space, then follows
// that line to y = 0. The 100 drops out when the direction is normalised. On -1, out is left
// unwritten.
int32_t VIEW_ScreenToGround(const CameraRecord &inverse, int16_t sx, int16_t sy, float out[3]) {
    const float cam[6] = {
        0.0f, 0.0f, 0.0f,
        (float(sx) - inverse.centrex) * 100.0f / inverse.scalex, (float(sy) - inverse.centrey) * 100.0f / inverse.scaley,
        100.0f,
    };
    float w[6];
    VIEW_InverseTransformPoints(2, cam, inverse, w);
    const float d[3] = {w[3] - w[0], w[4] - w[1], w[5] - w[2]};
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Written as a negated test so that a NaN length is refused as well.
    if (!(len > 0.0f)) return -1;
    const float dy = d[1] / len;
    if (dy == 0.0f) return -1;
    // Distance along the line to the ground: an eye at height 80 with dy = -0.5 gives 160. A
    // negative result means the ground lies behind the eye.
    const float t = -w[1] / dy;
    if (!(t >= 0.0f)) return -1;
    out[0] = w[0] + t * d[0] / len;
    out[1] = 0.0f;
    out[2] = w[2] + t * d[2] / len;
    return 1;
}
