#include "grodx/rmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "grodx/fmath.h"

namespace {
const float Identity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

void standardview() {
    rsetview(0, 0, 640, 480, 1.0f, 10000.0f, 0.125f, 0.1f);
    const float origin[3] = {0, 0, 0};
    rsetcamera(Identity3, origin);
    rsetvertexstride(32);
}
}  // namespace

TEST(MeshTransform, ProjectionAndCamera) {
    standardview();
    EXPECT_FLOAT_EQ(MeshTransform.cx, 320);
    EXPECT_FLOAT_EQ(MeshTransform.cy, 240);
    EXPECT_NEAR(MeshTransform.sx, 320.0f, 1e-3);   // tan(45 degrees) x 320
    EXPECT_LT(MeshTransform.sy, 0);
    EXPECT_FLOAT_EQ(MeshViewport.nearlimit, 1.0f);
    EXPECT_FLOAT_EQ(MeshViewport.farlimit, 1.0f / 10000.0f);

    // x = cx + sx xc / zc, y = cy + sy yc / zc, z = zc / far, q = 1 / zc.
    const float points[9] = {10, 20, 100, 0, 0, 0, -5, 5, -50};
    MeshVertex v[3];
    uint8_t codes[3];
    rtransformpoints(3, points, v, codes);
    EXPECT_NEAR(v[0].x, 320 + MeshTransform.sx * 10 / 100, 1e-3);
    EXPECT_NEAR(v[0].y, 240 + MeshTransform.sy * 20 / 100, 1e-3);
    EXPECT_NEAR(v[0].q, 0.01f, 1e-7);
    EXPECT_NEAR(v[0].z * 10000.0f / 10000.0f, 100.0f / 10000.0f, 1e-7);
    EXPECT_EQ(codes[0], 0);
    // On the camera plane: no division, q = 10000 x s.
    EXPECT_FLOAT_EQ(v[1].q, 10000.0f / 10000.0f);
    EXPECT_EQ(codes[1] & CLIP_NEAR, CLIP_NEAR);
    // Behind the eye: near, and the image mirrored (x left of the screen reads right).
    EXPECT_LT(v[2].q, 0);
    EXPECT_EQ(codes[2] & CLIP_NEAR, CLIP_NEAR);

    // A camera moved by p: the point at p's negation is at the centre.
    const float p[3] = {1, 2, 50};
    rsetcamera(Identity3, p);
    const float back[3] = {-1, -2, 0};
    rtransformpoints(1, back, v, codes);
    EXPECT_NEAR(v[0].x, 320, 1e-3);
    EXPECT_NEAR(v[0].y, 240, 1e-3);
    EXPECT_NEAR(v[0].q, 1.0f / 50, 1e-7);
}

TEST(MeshTransform, ClipCodes) {
    standardview();
    struct Case {
        float x, y, q;
        uint8_t code;
    } cases[] = {
        {320, 240, 0.5f, 0},
        {0, 0, 0.5f, 0},                     // exactly on the left and top bounds
        {640, 480, 0.5f, 0},                 // exactly on the right and bottom bounds
        {-0.5f, 240, 0.5f, CLIP_LEFT},
        {641, 481, 0.5f, CLIP_RIGHT | CLIP_BOTTOM},
        {320, -1, 0.5f, CLIP_TOP},
        {320, 240, 1.0f, CLIP_NEAR},         // q on the near limit
        {320, 240, 2.0f, CLIP_NEAR},
        {-10, -10, -0.5f, CLIP_NEAR | CLIP_RIGHT | CLIP_BOTTOM},   // mirrored behind the eye
        {700, 500, -0.5f, CLIP_NEAR | CLIP_LEFT | CLIP_TOP},
    };
    for (const auto &c : cases) {
        MeshVertex v{c.x, c.y, 0, c.q, 0, 0, 0, 0};
        uint8_t code = 0xFF;
        routcode(&v, &code);
        EXPECT_EQ(code, c.code) << c.x << "," << c.y << " q " << c.q;
    }
}

TEST(MeshTransform, ViewClampsAndZeroSizes) {
    rsetview(0, 0, 0, 480, 1.0f, 10000.0f, 0.0f, -0.1f);
    // The projection takes the width as given; the view uses 1 and clamps to 1 degree.
    EXPECT_FLOAT_EQ(MeshTransform.cx, 0);
    EXPECT_FLOAT_EQ(MeshViewport.right, 0);
    EXPECT_FLOAT_EQ(MeshView.right, 1);
    EXPECT_NEAR(MeshView.sinax, std::sin(6.283184714 / 360), 1e-6);
    EXPECT_NEAR(MeshView.sinay, std::sin(6.283184714 / 360), 1e-6);
    EXPECT_EQ(MeshView.derived, 0);
    rsetview(0, 0, 640, 480, 1.0f, 10000.0f, 0.3f, 0.3f);
    EXPECT_NEAR(MeshView.sinax, std::sin(6.283184714 * 89 / 360), 1e-6);
    rsetviewaspect(0, 0, 640, 480, 1.0f, 100.0f, 0.125f);
    EXPECT_EQ(MeshView.derived, 1);
    EXPECT_NEAR(MeshView.tanay, 0.75f, 1e-5);
    EXPECT_FLOAT_EQ(MeshView.rightedge, 640 - 0.5001f);
}

TEST(MeshTransform, Mat3RoutinesInPlace) {
    float m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9}, out[9], in[9];
    for (auto rotate : {mat3rotatex, mat3rotatey, mat3rotatez}) {
        rotate(m, 0.1f, out);
        memcpy(in, m, sizeof m);
        rotate(in, 0.1f, in);
        EXPECT_EQ(memcmp(in, out, sizeof out), 0);
    }
    // A quarter turn about x: r1' = r2, r2' = -r1.
    mat3rotatex(Identity3, 0.25f, out);
    EXPECT_NEAR(out[5], 1, 1e-6);
    EXPECT_NEAR(out[7], -1, 1e-6);
    mat3multiply(m, Identity3, out);
    EXPECT_EQ(memcmp(m, out, sizeof out), 0);
    memcpy(in, m, sizeof m);
    mat3multiply(in, in, in);
    EXPECT_FLOAT_EQ(in[0], 1 * 1 + 2 * 4 + 3 * 7);
    const float factors[3] = {2, 1, 0};
    mat3scalerows(m, factors, out);
    EXPECT_FLOAT_EQ(out[2], 6);
    EXPECT_FLOAT_EQ(out[8], 0);
    const float p[3] = {1, 1, 1};
    float q[3];
    mat3transform(1, p, m, q);
    EXPECT_FLOAT_EQ(q[0], 12);
    mat3transpose(m, out);
    EXPECT_FLOAT_EQ(out[1], 4);
}

#include "cmn/memory.h"

TEST(MeshTransform, FamilyAndMeshInView) {
    standardview();
    const float points[9] = {0, 0, 10, 100, 0, 10, 0, 0, -5};
    MeshVertex out[3], copies[6];
    uint8_t codes[3], copycodes[6];
    const int32_t counts[3] = {2, 0, 1};
    rtransformpointsrepc(3, points, out, codes, counts, copies, copycodes);
    EXPECT_EQ(copies[0].x, out[0].x);
    EXPECT_EQ(copies[1].q, out[0].q);
    EXPECT_EQ(copies[2].q, out[2].q);   // the point with no copies adds none
    EXPECT_EQ(copycodes[2], codes[2]);
    EXPECT_EQ(codes[1], CLIP_RIGHT);
    uint8_t c;
    routcodenear(&out[1], &c);
    EXPECT_EQ(c, 0);   // right of the screen, but only the near bit counts
    routcodenear(&out[2], &c);
    EXPECT_EQ(c, CLIP_NEAR);
    // Camera-space points projected directly land where the transform put them.
    MeshVertex direct[3];
    rprojectpoints(3, points, direct);
    EXPECT_NEAR(direct[1].x, out[1].x, 1e-3);

    EXPECT_EQ(rpointsinview(1, points), 1);
    EXPECT_EQ(rpointsinview(2, points), 3);
    EXPECT_EQ(rpointsinview(1, points + 3), 0);

    // A mesh of one quad inside, then one across the left edge, then one wholly right.
    initdefaultmem();
    const float quad[12] = {-1, -1, 10, 1, -1, 10, 1, 1, 10, -1, 1, 10};
    const float across[12] = {-30, -1, 10, 1, -1, 10, 1, 1, 10, -30, 1, 10};
    const float right[12] = {30, -1, 10, 40, -1, 10, 40, 1, 10, 30, 1, 10};
    const uint32_t indices[4] = {0, 1, 2, 3};
    EXPECT_EQ(rquadmeshinview(4, quad, indices, 1), 1);
    EXPECT_EQ(rquadmeshinview(4, across, indices, 1), 3);
    EXPECT_EQ(rquadmeshinview(4, right, indices, 1), 0);
    EXPECT_EQ(validatememory(), 1);
    deinitmem();

    float m4[16];
    const float t[3] = {5, 6, 7};
    mat3tomat4translate(Identity3, t, m4);
    const float expect[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    EXPECT_EQ(memcmp(m4, expect, sizeof m4), 0);
    float moved[6] = {};
    mat3transformtranslatestride(1, t, Identity3, t, moved, 2);
    EXPECT_FLOAT_EQ(moved[0], 10);
}

TEST(MeshTransform, ViewMatrix) {
    rsetview(0, 0, 640, 480, 2.0f, 100.0f, 0.125f, 0.1f);
    float m[16];
    rviewmatrix(m);
    EXPECT_FLOAT_EQ(m[0], MeshView.focalx);
    EXPECT_FLOAT_EQ(m[5], -MeshView.focaly);
    EXPECT_FLOAT_EQ(m[10], 100.0f / (98.0f * 2.0f));
    EXPECT_FLOAT_EQ(m[11], 0.5f);
    EXPECT_FLOAT_EQ(m[8], 0.5f * MeshView.centrex);   // 1/near times the centre row of the second matrix
    EXPECT_FLOAT_EQ(m[14], -100.0f / 98.0f);
    EXPECT_FLOAT_EQ(m[15], 0.0f);
    EXPECT_FLOAT_EQ(MeshView.centrex, 319.5f);
}
