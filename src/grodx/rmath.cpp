/*
 * Turns 3D points into screen vertices with clip codes, and holds the view state and small matrix
 * helpers this needs. Setting a projection fills MeshViewport and the scales in MeshTransform;
 * rsetcamera then folds those scales into the matrix rows, so it must follow each projection
 * change. The transform calls use these rows on untransformed points, while the project calls take
 * points already in camera space and use the scales directly. Both write x, y, z and q at the
 * shared byte stride, and the codes from routcode feed the drawing calls.
 */
#include "grodx/rmath.h"

#include <cstring>

#include "cmn/memory.h"
#include "grodx/fmath.h"
#include "grodx/rdraw.h"

// The last two values are limits on q, the reciprocal of depth: near at depth 1 and far at depth
// 10000.
MeshViewportRecord MeshViewport{0, 0, 640, 480, 1.0f, 1.0f / 10000.0f};
MeshTransformRecord MeshTransform{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}, 0, 0, 1, 1, -1, 32};
MeshViewRecord MeshView;

namespace {

// Bounds are compared as the signed integers of their bit patterns: the
// same order as floats while the bound is 0 or positive, and a negative
// value always counts as below.
inline int32_t bits(float f) {
    // Copying the bytes reads the pattern without breaking the aliasing rules. 1.0f is 0x3F800000
    // and 2.0f is 0x40000000, so the integers order as the floats do.
    int32_t i;
    memcpy(&i, &f, 4);
    return i;
}

// The stride is in bytes, so vertices can sit inside larger records. The index is widened before
// the multiplication to avoid a 32-bit overflow.
inline MeshVertex *at(MeshVertex *base, int32_t i) {
    return reinterpret_cast<MeshVertex *>(reinterpret_cast<uint8_t *>(base) + static_cast<intptr_t>(i) * MeshTransform.stride);
}

inline void project(const float *p, MeshVertex *v) {
    const auto &t = MeshTransform;
    float X = t.row[0][0] * p[0] + t.row[0][1] * p[1] + t.row[0][2] * p[2] + t.row[0][3];
    float Y = t.row[1][0] * p[0] + t.row[1][1] * p[1] + t.row[1][2] * p[2] + t.row[1][3];
    float Z = t.row[2][0] * p[0] + t.row[2][1] * p[1] + t.row[2][2] * p[2] + t.row[2][3];
    // Z is depth times s, so q = s / Z is the plain reciprocal of depth: at s 0.0001 and depth
    // 100, Z is 0.01 and q is 0.01. A zero Z takes 10000 as its reciprocal instead of infinity.
    float r = bits(Z) == 0 ? 10000.0f : 1.0f / Z;
    float q = t.s * r;
    v->x = q * X;
    v->y = q * Y;
    v->z = Z;
    v->q = q;
}

// Gives the same x, y, z and q as project does for non-zero depth, but from camera-space points,
// with centre and scale applied here rather than through the rows.
inline void projectcamera(const float *p, MeshVertex *v) {
    const auto &t = MeshTransform;
    float q = bits(p[2]) == 0 ? 10000.0f : 1.0f / p[2];
    v->x = t.cx + t.sx * p[0] * q;
    v->y = t.cy + t.sy * p[1] * q;
    v->z = t.s * p[2];
    v->q = q;
}

}  // namespace

void routcode(const MeshVertex *v, uint8_t *code) {
    const auto &vp = MeshViewport;
    int32_t x = bits(v->x), y = bits(v->y), q = bits(v->q);
    uint8_t c = 0;
    if (q < 0) {
        // Behind the eye the image is mirrored: the side bits swap.
        c = CLIP_NEAR;
        if (y < bits(vp.top)) c |= CLIP_BOTTOM;
        if (y > bits(vp.bottom)) c |= CLIP_TOP;
        if (x < bits(vp.left)) c |= CLIP_RIGHT;
        if (x > bits(vp.right)) c |= CLIP_LEFT;
    } else {
        // q grows toward the eye, so a large q is too near: with a limit of 1, depth 2 gives 0.5
        // and passes, and depth 1 is already near. CLIP_FAR is not set by this function.
        if (q >= bits(vp.nearlimit)) c |= CLIP_NEAR;
        if (y < bits(vp.top)) c |= CLIP_TOP;
        if (y > bits(vp.bottom)) c |= CLIP_BOTTOM;
        if (x < bits(vp.left)) c |= CLIP_LEFT;
        if (x > bits(vp.right)) c |= CLIP_RIGHT;
    }
    *code = c;
}

void rsetviewport(float left, float top, float width, float height, float nearlimit, float farlimit) {
    // Right and bottom are sums, not sizes, and both limits are reciprocal depths.
    MeshViewport = {left, top, left + width, top + height, nearlimit, farlimit};
    for (auto &slot : MeshClipBuffer)
        slot.spare = 0;
}

void rsetprojection(int32_t x, int32_t y, int32_t w, int32_t h, float farz, float ax, float ay) {
    rsetviewport(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h), 1.0f,
                 1.0f / farz);
    auto &t = MeshTransform;
    t.cx = static_cast<float>(x + w / 2);
    t.cy = static_cast<float>(y + h / 2);
    // Angles are in turns, so the tangent of 0.25 - ax is the cotangent of the half angle. For a
    // width of 640 at x 0 and ax 0.125 both cx and sx are 320, and a point with x equal to depth
    // lands on 640.
    t.sx = ftanturn(0.25f - ax) * (t.cx - static_cast<float>(x));
    // Negative because screen y grows downward while camera y grows upward.
    t.sy = -(ftanturn(0.25f - ay) * (t.cy - static_cast<float>(y)));
    t.s = 1.0f / farz;
}

void rviewsetup(int32_t x, int32_t y, int32_t w, int32_t h, float nearz, float farz, float ax, float ay) {
    // Runs before the clamping below, so the projection sees the angles and sizes as passed; only
    // MeshView uses the adjusted ones.
    rsetprojection(x, y, w, h, farz, ax, ay);
    if (w == 0) w = 1;
    if (h == 0) h = 1;
    // One to 89 degrees, in turns. The lower limit keeps the sines away from zero, since the focal
    // lengths divide by them.
    const float low = 1.0f / 360.0f, high = 89.0f / 360.0f;
    auto clamp = [&](float a) { return bits(a) < bits(low) ? low : bits(a) > bits(high) ? high : a; };
    ax = clamp(ax);
    ay = clamp(ay);
    auto &m = MeshView;
    fsincosturn(&ax, &m.sinax, &m.cosax);
    fsincosturn(&ay, &m.sinay, &m.cosay);
    m.tanax = ftanturn(ax);
    m.tanay = ftanturn(ay);
    m.nearz = nearz;
    m.farz = farz;
    // nearz and farz must be non-zero and different, or these reciprocals divide by zero.
    m.rnear = 1.0f / nearz;
    m.rfar = 1.0f / farz;
    m.rdepth = 1.0f / (farz - nearz);
    // Measured between pixel centres: a width of 640 at 0.125 turns gives 319.5, and with the
    // centre at 319.5 the view spans columns 0 to 639.
    m.focalx = static_cast<float>(w - 1) * m.cosax / (2 * m.sinax);
    m.focaly = static_cast<float>(h - 1) * m.cosay / (2 * m.sinay);
    m.centrex = static_cast<float>(x + (w >> 1)) - 0.5f;
    m.centrey = static_cast<float>(y + (h >> 1)) - 0.5f;
    m.left = static_cast<float>(x);
    m.top = static_cast<float>(y);
    m.right = static_cast<float>(x + w);
    m.bottom = static_cast<float>(y + h);
    // For a right side of 640 this is 639.4999, which still rounds to the last column, 639.
    m.rightedge = m.right - 0.5001f;
    m.bottomedge = m.bottom - 0.5001f;
}

void rsetview(int32_t x, int32_t y, int32_t w, int32_t h, float nearz, float farz, float ax, float ay) {
    MeshView.derived = 0;
    rviewsetup(x, y, w, h, nearz, farz, ax, ay);
}

void rsetviewaspect(int32_t x, int32_t y, int32_t w, int32_t h, float nearz, float farz, float ax) {
    // Scales the tangent, not the angle, by height over width: 0.125 turns at 640 by 480 gives the
    // arc tangent of 0.75, about 0.102 turns.
    float ay = fatan2turn(ftanturn(ax) * static_cast<float>(h), static_cast<float>(w));
    MeshView.derived = 1;
    rviewsetup(x, y, w, h, nearz, farz, ax, ay);
}

void rsetcamera(const float *m, const float *p) {
    auto &t = MeshTransform;
    // The columns of m produce the camera axes, as in mat3transform. p is added after the
    // rotation, so it is an offset in camera space and not the eye's position.
    const float xc[4] = {m[0], m[3], m[6], p[0]}, yc[4] = {m[1], m[4], m[7], p[1]}, zc[4] = {m[2], m[5], m[8], p[2]};
    for (int j = 0; j < 4; ++j) {
        // Mixing the depth row in with the centre lets one division by depth yield the centred
        // screen position: (x*sx + z*cx) / z = cx + sx*x / z.
        t.row[0][j] = xc[j] * t.sx + zc[j] * t.cx;
        t.row[1][j] = yc[j] * t.sy + zc[j] * t.cy;
        t.row[2][j] = zc[j] * t.s;
    }
}

// Stays in force for later calls and applies to the output and copy arrays alike.
void rsetvertexstride(int32_t bytes) { MeshTransform.stride = bytes; }

// Codes are packed one byte per point whatever the vertex stride. Only x, y, z and q of a vertex
// are written, so colour and texture coordinates set earlier survive.
void rtransformpoints(int32_t n, const float *points, MeshVertex *out, uint8_t *codes) {
    for (int32_t i = 0; i < n; ++i, points += 3) {
        MeshVertex *v = at(out, i);
        project(points, v);
        routcode(v, &codes[i]);
    }
}

void rtransformpointsnc(int32_t n, const float *points, MeshVertex *out) {
    for (int32_t i = 0; i < n; ++i, points += 3)
        project(points, at(out, i));
}

void rprojectpointsc(int32_t n, const float *points, MeshVertex *out, uint8_t *codes) {
    for (int32_t i = 0; i < n; ++i, points += 3) {
        MeshVertex *v = at(out, i);
        projectcamera(points, v);
        routcode(v, &codes[i]);
    }
}

void rprojectpoints(int32_t n, const float *points, MeshVertex *out) {
    for (int32_t i = 0; i < n; ++i, points += 3)
        projectcamera(points, at(out, i));
}

namespace {
template <bool TRANSFORM, bool CODES>
void repeated(int32_t n, const float *points, MeshVertex *out, uint8_t *codes, const int32_t *counts,
              MeshVertex *copies, uint8_t *copycodes) {
    // Runs on across points, so copies lie back to back: counts 2, 0, 1 put point 0 into copies 0
    // and 1 and point 2 into copy 2.
    int32_t next = 0;
    for (int32_t i = 0; i < n; ++i, points += 3) {
        MeshVertex *v = at(out, i);
        if (TRANSFORM) project(points, v);
        else projectcamera(points, v);
        uint8_t code = 0;
        if (CODES) routcode(v, &code), codes[i] = code;
        for (int32_t k = 0; k < counts[i]; ++k, ++next) {
            MeshVertex *c = at(copies, next);
            // Only the position is copied, which leaves a copy free to carry its own colour and
            // texture coordinates.
            c->x = v->x, c->y = v->y, c->z = v->z, c->q = v->q;
            if (CODES) copycodes[next] = code;
        }
    }
}
}  // namespace

void rtransformpointsrep(int32_t n, const float *p, MeshVertex *out, const int32_t *counts, MeshVertex *copies) {
    repeated<true, false>(n, p, out, nullptr, counts, copies, nullptr);
}
void rtransformpointsrepc(int32_t n, const float *p, MeshVertex *out, uint8_t *codes, const int32_t *counts,
                          MeshVertex *copies, uint8_t *copycodes) {
    repeated<true, true>(n, p, out, codes, counts, copies, copycodes);
}
void rprojectpointsrep(int32_t n, const float *p, MeshVertex *out, const int32_t *counts, MeshVertex *copies) {
    repeated<false, false>(n, p, out, nullptr, counts, copies, nullptr);
}
void rprojectpointsrepc(int32_t n, const float *p, MeshVertex *out, uint8_t *codes, const int32_t *counts,
                        MeshVertex *copies, uint8_t *copycodes) {
    repeated<false, true>(n, p, out, codes, counts, copies, copycodes);
}

int32_t rpointsinview(int32_t n, const float *points) {
    const auto &t = MeshTransform;
    // With no points the first mask stays 0xFF and the result is 0, not in view.
    uint8_t all = 0xFF, any = 0;
    for (int32_t i = 0; i < n; ++i, points += 3) {
        MeshVertex v{};
        float X = t.row[0][0] * points[0] + t.row[0][1] * points[1] + t.row[0][2] * points[2] + t.row[0][3];
        float Y = t.row[1][0] * points[0] + t.row[1][1] * points[1] + t.row[1][2] * points[2] + t.row[1][3];
        float Z = t.row[2][0] * points[0] + t.row[2][1] * points[1] + t.row[2][2] * points[2] + t.row[2][3];
        v.q = t.s / Z;
        v.x = v.q * X;
        v.y = v.q * Y;
        v.z = Z;
        uint8_t c;
        routcode(&v, &c);
        all &= c;
        any |= c;
    }
    // 0 means a plane has every point outside it, 1 means all are inside. 3 is cautious: points
    // outside different planes also give it, though nothing may be visible.
    return all ? 0 : any == 0 ? 1 : 3;
}

// The near test of routcode alone. Without side bits, primitives beyond a screen edge are not
// dropped by the shared-bit test.
void routcodenear(const MeshVertex *v, uint8_t *code) {
    int32_t q = bits(v->q);
    *code = q < 0 || q >= bits(MeshViewport.nearlimit) ? CLIP_NEAR : 0;
}

int32_t rquadmeshinview(int32_t npoints, const float *points, const uint32_t *quads, int32_t nquads) {
    if (npoints <= 0)
        return 0;
    auto *vertices = static_cast<MeshVertex *>(
        reservememadr("GLmeshvert", static_cast<uint32_t>(npoints) * sizeof(MeshVertex), DefaultMemType));
    auto *codes = static_cast<uint8_t *>(reservememadr("GLmeshcodes", static_cast<uint32_t>(npoints), DefaultMemType));
    int32_t result = 0;
    if (vertices && codes) {
        // The stride is not restored afterwards, so a caller using another one must set it again.
        rsetvertexstride(32);
        rtransformpoints(npoints, points, vertices, codes);
        result = rquadsinview(nquads, vertices, npoints, quads, codes);
    }
    // Either reservation may have failed, so each is released on its own; the result is then 0.
    if (vertices) purgememadr(vertices);
    if (codes) purgememadr(codes);
    return result;
}

void rviewmatrix(float *out) {
    const auto &m = MeshView;
    float a[16], b[16];
    memcpy(a, m.matrix, sizeof a);
    memcpy(b, m.matrix, sizeof b);
    // With row vectors these terms give depth 0 at nearz and 1 at farz after division by z /
    // nearz: for 1 and 100, z = 100 gives (10000/99 - 100/99) / 100 = 1.
    a[10] = m.farz / ((m.farz - m.nearz) * m.nearz);
    a[11] = 1.0f / m.nearz;
    a[14] = -m.farz / (m.farz - m.nearz);
    a[15] = 0;
    b[0] = m.focalx;
    // The minus sign turns the upward y axis into downward screen rows.
    b[5] = -m.focaly;
    b[12] = m.centrex;
    b[13] = m.centrey;
    matrixmultiply(a, b, out);
}

void mat3scalerows(const float *m, const float *f, float *out) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i * 3 + j] = m[i * 3 + j] * f[i];
}

namespace {
void rotaterows(const float *m, float angle, float *out, int keep, int a, int b, bool plusfirst) {
    float s, c, t[9];
    fsincosturn(&angle, &s, &c);
    // Working from a copy allows out to be the same matrix as m.
    memcpy(t, m, sizeof t);
    for (int j = 0; j < 3; ++j) {
        float ra = t[a * 3 + j], rb = t[b * 3 + j];
        out[keep * 3 + j] = t[keep * 3 + j];
        if (plusfirst) {   // a' = c a + s b; b' = c b - s a
            out[a * 3 + j] = c * ra + s * rb;
            out[b * 3 + j] = c * rb - s * ra;
        } else {           // a' = c a - s b; b' = s a + c b
            out[a * 3 + j] = c * ra - s * rb;
            out[b * 3 + j] = s * ra + c * rb;
        }
    }
}
}  // namespace

void mat3rotatex(const float *m, float angle, float *out) { rotaterows(m, angle, out, 0, 1, 2, true); }
// Rows are named 0 and 2 here, against the cycle 1-2, 2-0, 0-1, so the opposite sign form is
// needed to turn the same way as the other two.
void mat3rotatey(const float *m, float angle, float *out) { rotaterows(m, angle, out, 1, 0, 2, false); }
void mat3rotatez(const float *m, float angle, float *out) { rotaterows(m, angle, out, 2, 0, 1, true); }

void mat3multiply(const float *a, const float *b, float *out) {
    // The temporary lets out be a or b. With row vectors the product applies a first and then b.
    float t[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
    memcpy(out, t, sizeof t);
}

void mat3transform(int32_t n, const float *p, const float *m, float *out) {
    for (int32_t i = 0; i < n; ++i, p += 3, out += 3) {
        // Reading the point first allows transforming in place, but out must not overlap m.
        float x = p[0], y = p[1], z = p[2];
        out[0] = x * m[0] + y * m[3] + z * m[6];
        out[1] = x * m[1] + y * m[4] + z * m[7];
        out[2] = x * m[2] + y * m[5] + z * m[8];
    }
}

void mat3transpose(const float *m, float *out) {
    float t[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t[j * 3 + i] = m[i * 3 + j];
    memcpy(out, t, sizeof t);
}

// The stride counts triples of floats: 2 advances out by six. In-place use works only with stride
// 1, since a wider one overwrites points not yet read.
void mat3transformtranslatestride(int32_t n, const float *p, const float *m, const float *t, float *out,
                                  int32_t stride) {
    for (int32_t i = 0; i < n; ++i, p += 3, out += 3 * stride) {
        float x = p[0], y = p[1], z = p[2];
        out[0] = x * m[0] + y * m[3] + z * m[6] + t[0];
        out[1] = x * m[1] + y * m[4] + z * m[7] + t[1];
        out[2] = x * m[2] + y * m[5] + z * m[8] + t[2];
    }
}

void mat3transformtranslate(int32_t n, const float *p, const float *m, const float *t, float *out) {
    mat3transformtranslatestride(n, p, m, t, out, 1);
}

void mat3tomat4(const float *m3, float *m4) {
    const float zero[3] = {0, 0, 0};
    mat3tomat4translate(m3, zero, m4);
}

// m4 must not overlap m3: the zero written to element 3 would destroy m3's second row before it is
// read.
void mat3tomat4translate(const float *m3, const float *t, float *m4) {
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m4[i * 4 + j] = m3[i * 3 + j];
        m4[i * 4 + 3] = 0;
    }
    m4[12] = t[0], m4[13] = t[1], m4[14] = t[2], m4[15] = 1;
}
