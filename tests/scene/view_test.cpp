/*
 * Checks the camera arithmetic from angles and eye position to screen pixels and back, then the
 * view and lens globals. Most camera tests build a CameraRecord with VIEW_SetCamera from params()
 * and compare its results with values worked out by hand or with a second road through the code.
 * The inverse record is made from a finished camera record, so VIEW_SetCamera has to run first.
 * The block and lens tests write CurrentView, StagedView, Lens and GameLoop, and each sets the
 * values it depends on before it checks them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>

#include "ballgame/loop.h"
#include "drivers/grodexdriver.h"
#include "scene/view.h"

namespace {

constexpr float DEG = float(std::numbers::pi / 180.0);

// Takes the angles in degrees and converts them to radians. The last two fields are half angles,
// 30 degrees across and 23 down, so a point 30 degrees off the axis lands on the side edge of the
// picture.
CameraParams params(float pitchdeg, float yawdeg, float rolldeg, float ex, float ey, float ez, int32_t w = 640,
                int32_t h = 480, float ox = 0, float oy = 0) {
    return CameraParams{pitchdeg * DEG, yawdeg * DEG, rolldeg * DEG, {ex, ey, ez}, w, h, ox, oy, 30 * DEG, 23 * DEG};
}

TEST(ViewCamera, RecordFromTheViewTable) {
    // The third case has a window moved by (16, 8): both clip limits and the centre have to move
    // with it, giving a centre of (336, 128) for 640 by 240.
    struct Case {
        float yawdeg;
        int32_t w, h;
        float ox, oy;
    } cases[] = {{0, 640, 480, 0, 0}, {90, 320, 240, 0, 0}, {-135, 640, 240, 16, 8}};
    for (const Case &c : cases) {
        CameraRecord r;
        VIEW_SetCamera(&r, params(0, c.yawdeg, 0, 100, 200, -300, c.w, c.h, c.ox, c.oy));
        const float sy = std::sin(c.yawdeg * DEG), cy = std::cos(c.yawdeg * DEG);
        // At pitch 0: camera x = (cos yaw, 0, sin yaw), camera y down, view (-sin yaw, 0, cos yaw).
        const float rows[9] = {cy, 0, sy, 0, -1, 0, -sy, 0, cy};
        for (int i = 0; i < 9; i++) EXPECT_NEAR(r.rot[i], rows[i], 1e-6) << c.yawdeg << " word " << i;
        // The translation is the eye turned by the rotation and negated, which puts the eye itself
        // at the camera's origin.
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(r.trans[i], -(rows[i * 3] * 100 + rows[i * 3 + 1] * 200 + rows[i * 3 + 2] * -300), 1e-3);
        // Half the width over the tangent of the half angle: 320 / tan 30 is about 554.3 pixels
        // for a point as far to the side as it is deep.
        EXPECT_NEAR(r.scalex, c.w / (2 * std::tan(30 * DEG)), 1e-3);
        EXPECT_NEAR(r.scaley, c.h / (2 * std::tan(23 * DEG)), 1e-3);
        EXPECT_FLOAT_EQ(r.centrex, c.w * 0.5f + c.ox);
        EXPECT_FLOAT_EQ(r.centrey, c.h * 0.5f + c.oy);
        EXPECT_FLOAT_EQ(r.clipminx, c.ox);
        EXPECT_FLOAT_EQ(r.clipminy, c.oy);
        EXPECT_FLOAT_EQ(r.clipmaxx, c.w + c.ox);
        EXPECT_FLOAT_EQ(r.clipmaxy, c.h + c.oy);
        // Depth 80000 is scaled to 0.98998, which is also the far limit, and the near limit is
        // depth 16 on the same scale. The limits therefore compare with scaled depths, not with
        // field units.
        EXPECT_FLOAT_EQ(r.depthscale, float(0.9899848935683224 / 80000.0));
        EXPECT_FLOAT_EQ(r.nearlimit, 16.0f * r.depthscale);
        EXPECT_FLOAT_EQ(r.farlimit, 0.9899848935683224f);
    }
}

TEST(ViewCamera, RotationStaysOrthonormalWithPitchAndRoll) {
    const float angles[][3] = {{10, 20, 0}, {-35, 170, 5}, {80, -60, -30}, {0, 0, 45}};
    for (auto &a : angles) {
        CameraRecord r;
        VIEW_SetCamera(&r, params(a[0], a[1], a[2], 0, 0, 0));
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) {
                float dot = 0;
                // Row i times row j must be 1 for the same row and 0 for two different ones.
                for (int k = 0; k < 3; k++) dot += r.rot[i * 3 + k] * r.rot[j * 3 + k];
                EXPECT_NEAR(dot, i == j ? 1.0f : 0.0f, 1e-5) << a[0] << "," << a[1] << "," << a[2];
            }
        // Camera y points down the screen, so the axes are left-handed.
        const float *m = r.rot;
        // With all angles 0 the rows are (1,0,0), (0,-1,0) and (0,0,1), whose determinant is -1.
        // Pitch, yaw and roll must not change that sign.
        const float det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                          m[2] * (m[3] * m[7] - m[4] * m[6]);
        EXPECT_NEAR(det, -1.0f, 1e-5);
    }
}

TEST(ViewProject, ScreenPositionsDepthsAndOutcodes) {
    // Eye 50 feet behind home plate, 6 feet up, looking toward centre field (+z).
    CameraRecord r;
    // With no turn, depth is simply z + 800, so a point at z = 200 is 1000 deep and one at z =
    // -792 is 8 deep, inside the near limit.
    VIEW_SetCamera(&r, params(0, 0, 0, 0, 96, -800));
    const float cx = r.centrex, cy = r.centrey;
    struct Case {
        float p[3];
        float depth;
        float sx, sy;
        uint32_t code;
    } cases[] = {
        {{0, 96, 200}, 1000, cx, cy, 0},                                        // dead ahead
        {{100, 96, 200}, 1000, cx + r.scalex * 0.1f, cy, 0},                     // right of centre
        {{0, 196, 200}, 1000, cx, cy - r.scaley * 0.1f, 0},                      // higher is up the screen
        {{-2000, 96, 200}, 1000, cx - r.scalex * 2, cy, VIEW_OUTLEFT},
        {{2000, 96, 200}, 1000, cx + r.scalex * 2, cy, VIEW_OUTRIGHT},
        {{0, 2096, 200}, 1000, cx, cy - r.scaley * 2, VIEW_OUTTOP},
        {{0, -1904, 200}, 1000, cx, cy + r.scaley * 2, VIEW_OUTBOTTOM},
        {{0, 96, -792}, 8, cx, cy, VIEW_OUTNEAR},                                // nearer than 16
        {{0, 96, 80000}, 80800, cx, cy, VIEW_OUTFAR},
        // Behind the eye at the centre: near, and every side test reversed.
        {{0, 96, -1800}, -1000, cx, cy, 0x1F},
        // Behind and to the right: the mirrored point lies left of the clip minimum.
        {{5000, 96, -1800}, -1000, cx - r.scalex * 5, cy, VIEW_OUTNEAR | VIEW_OUTRIGHT | VIEW_OUTTOP | VIEW_OUTBOTTOM},
    };
    for (const Case &c : cases) {
        int32_t screen[2];
        float depth;
        uint32_t code;
        // Every case goes through both the integer and the vertex road, which must agree on the
        // outcode. Positions are exact integers here, cut by the same conversion as int32_t().
        VIEW_ClipCodes(1, c.p, r, screen, &depth, &code);
        EXPECT_NEAR(depth, c.depth, 1e-2) << c.p[0] << "," << c.p[1] << "," << c.p[2];
        EXPECT_EQ(screen[0], int32_t(c.sx)) << c.p[0] << "," << c.p[1] << "," << c.p[2];
        EXPECT_EQ(screen[1], int32_t(c.sy)) << c.p[0] << "," << c.p[1] << "," << c.p[2];
        EXPECT_EQ(code, c.code) << c.p[0] << "," << c.p[1] << "," << c.p[2];

        // Colour and u are filled beforehand because the projection may write only the position,
        // depth and q words of a vertex.
        MeshVertex v{};
        v.colour = 0xFF123456;
        v.u = 0.25f;
        uint32_t vcode;
        VIEW_ProjectVertices(1, c.p, r, &v, &vcode);
        EXPECT_NEAR(v.x, c.sx, 1e-2);
        EXPECT_NEAR(v.y, c.sy, 1e-2);
        // z is the depth on the record's scale: 1000 gives about 0.012375. q goes with 1 / z, so
        // it falls as the point moves away, and it is negative behind the eye.
        EXPECT_FLOAT_EQ(v.z, depth * r.depthscale);
        EXPECT_FLOAT_EQ(v.q, 1.52590219e-05f / v.z);
        EXPECT_EQ(vcode, c.code);
        EXPECT_EQ(v.colour, 0xFF123456u);   // the caller's words stay
        EXPECT_EQ(v.u, 0.25f);
    }
}

TEST(ViewProject, ScreenIntegersTruncateTowardZeroAndNeverOverflow) {
    CameraRecord r;
    VIEW_SetCamera(&r, params(0, 0, 0, 0, 0, 0, 640, 480, -1000, -1000));   // centre at (-680, -760)
    const float pts[] = {
        0, 0, 1000,          // centre, negative: truncates toward zero
        0, 0, 0,             // depth 0: not guarded, but defined
        1e30f, 0, 1e-3f,     // far off the int range
    };
    int32_t screen[6];
    float depth[3];
    VIEW_ProjectPoints(3, pts, r, screen, depth);
    EXPECT_EQ(screen[0], -680);
    EXPECT_EQ(screen[1], -760);
    // This point is the eye itself, so x is 0 over depth 0 and has no real quotient. The result is
    // pinned to INT32_MIN so that it does not depend on the platform's conversion.
    EXPECT_EQ(screen[2], INT32_MIN);
    // 1e30 over a depth of 0.001 is far beyond 32 bits and must stop at the largest integer
    // instead of wrapping.
    EXPECT_EQ(screen[4], INT32_MAX);

    // Rows 0 and 1 only, no projection, truncated toward zero.
    const float p[] = {-10.75f, 3.5f, 99, 2.25f, -0.5f, 7};
    int32_t ints[4];
    VIEW_TransformToInts(2, p, r, ints);
    EXPECT_EQ(ints[0], -10);
    // Camera y runs downward, so 3.5 becomes -3.5 and is cut to -3; rounding down would give -4.
    // The second point's -0.5 becomes 0.5 and then 0.
    EXPECT_EQ(ints[1], -3);
    EXPECT_EQ(ints[2], 2);
    EXPECT_EQ(ints[3], 0);
}

TEST(ViewTransform, InverseUndoesTheCameraAndShortVertsMatchFloats) {
    const float angles[][3] = {{0, 0, 0}, {-12, 37, 0}, {25, -150, 10}, {-89, 300, -20}};
    const float world[] = {0, 0, 0, 1400, 20, 2600, -3000, 500, 100, 16, -16, 32767};
    for (auto &a : angles) {
        const CameraParams s = params(a[0], a[1], a[2], -120, 80, -900);
        CameraRecord cam, inv;
        VIEW_SetCamera(&cam, s);
        // The inverse needs the parameters as well as the finished camera, and both must describe
        // the same view.
        VIEW_SetInverseCamera(cam, &inv, s);
        EXPECT_EQ(inv.scalex, cam.scalex);
        EXPECT_EQ(inv.centrey, cam.centrey);
        float c[12], back[12];
        VIEW_TransformPoints(4, world, cam, c);
        VIEW_InverseTransformPoints(4, c, inv, back);
        // The points reach out to 32767, where floats are coarse, so the way there and back is
        // allowed an error of 0.05.
        for (int i = 0; i < 12; i++) EXPECT_NEAR(back[i], world[i], 0.05f) << a[0] << "," << a[1] << " word " << i;

        // Short vertices take four words each and the fourth is not a coordinate. It holds values
        // such as 0x7777 here so that reading it by mistake would show in the results.
        const int16_t shorts[] = {0, 0, 0, 0x7777, 1400, 20, 2600, -1, -3000, 500, 100, 12345, 16, -16, 32767, 0};
        float cs[12];
        VIEW_TransformShortVerts(4, shorts, cam, cs);
        // Equality is exact because every 16-bit integer has an exact float, so both calls start
        // from the same numbers.
        for (int i = 0; i < 12; i++) EXPECT_EQ(cs[i], c[i]);
    }
}

TEST(ViewTransform, ScaledRecordTakesPointsInSmallerUnits) {
    CameraRecord base, scaled;
    VIEW_SetCamera(&base, params(-8, 20, 0, 30, 100, -700));
    scaled = base;
    VIEW_ScaleCamera(&scaled, 4.0f);
    const float p[] = {120, 40, 900};
    // The same point in units a quarter the size. The scaled record has to cancel the factor of 4
    // in the depth as well as in the position, or z and the outcodes would differ.
    const float p4[] = {480, 160, 3600};
    MeshVertex a{}, b{};
    uint32_t ca, cb;
    VIEW_ProjectVertices(1, p, base, &a, &ca);
    VIEW_ProjectVertices(1, p4, scaled, &b, &cb);
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
    EXPECT_NEAR(a.z, b.z, 1e-7);
    EXPECT_EQ(ca, cb);
}

TEST(ViewPick, ScreenToGround) {
    struct Case {
        float pitchdeg;
        int16_t sx, sy;
        int32_t result;
        float z;   // where the ray meets the ground, eye at z = -1600, 160 up
    } cases[] = {
        {-10, 320, 240, 1, -1600 + 160 / std::tan(10 * DEG)},   // the centre of a view tilted down
        {-45, 320, 240, 1, -1600 + 160},
        {0, 320, 100, -1, 0},                                    // above the horizon
        {0, 320, 240, -1, 0},                                    // along the ground
        {20, 320, 240, -1, 0},                                   // looking up
    };
    for (const Case &c : cases) {
        const CameraParams s = params(c.pitchdeg, 0, 0, 0, 160, -1600);
        CameraRecord cam, inv;
        VIEW_SetCamera(&cam, s);
        VIEW_SetInverseCamera(cam, &inv, s);
        // Filled with 7 so that the exact 0 expected for y shows that the pick wrote it.
        float out[3] = {7, 7, 7};
        ASSERT_EQ(VIEW_ScreenToGround(inv, c.sx, c.sy, out), c.result) << c.pitchdeg << " " << c.sy;
        // Where the ray misses the ground there is no point to compare, so only the result of -1
        // is checked.
        if (c.result != 1) continue;
        EXPECT_NEAR(out[0], 0, 0.05);
        EXPECT_EQ(out[1], 0);
        EXPECT_NEAR(out[2], c.z, 0.5);
    }

    // The picked point projects back onto the pixel it came from.
    const CameraParams s = params(-25, 40, 0, 300, 400, -1200);
    CameraRecord cam, inv;
    VIEW_SetCamera(&cam, s);
    VIEW_SetInverseCamera(cam, &inv, s);
    float ground[3];
    ASSERT_EQ(VIEW_ScreenToGround(inv, 100, 400, ground), 1);
    int32_t screen[2];
    float depth;
    VIEW_ProjectPoints(1, ground, cam, screen, &depth);
    // One pixel of slack, since projecting cuts the position to a whole pixel.
    EXPECT_NEAR(screen[0], 100, 1);
    EXPECT_NEAR(screen[1], 400, 1);
}

TEST(ViewBlock, SetKeepsTheLowSixteenBitsAndTheStagedCopy) {
    ViewBlock v{};
    v.yaw = 70000;
    v.pitch = -1;
    v.eyex = 123456;
    v.velz = -5;
    VIEW_Set(&v);
    // Only the low 16 bits of an angle count: 70000 - 65536 is 4464, and -1 becomes 65535. The eye
    // position and velocity below are not cut.
    EXPECT_EQ(CurrentView.yaw, 4464);
    EXPECT_EQ(CurrentView.pitch, 65535);
    EXPECT_EQ(CurrentView.eyex, 123456);
    EXPECT_EQ(CurrentView.velz, -5);
    EXPECT_EQ(StagedView.yaw, 70000);   // the staging copy keeps what was given

    CurrentView.eyex = 0;               // the camera wrote the view directly
    // A null pointer applies the staged copy again. The direct write to eyex is lost, and the
    // staged yaw of 70000 is cut to 4464 once more.
    VIEW_Set(nullptr);
    EXPECT_EQ(CurrentView.eyex, 123456);
    EXPECT_EQ(CurrentView.yaw, 4464);
}

TEST(ViewLens, PresetsResetAndTheUnchangedRequest) {
    struct Case {
        void (*preset)();
        int32_t halfh;
        uint8_t wide;
    } cases[] = {{LENS_Wide, 0x1ABA, 1}, {LENS_Normal, 0x1555, 0}};
    for (const Case &c : cases) {
        c.preset();
        EXPECT_EQ(Lens.halfh, c.halfh);
        EXPECT_EQ(Lens.halfv, 0x105B);
        // The aspect is a ratio with 16 fraction bits, so the shift comes before the division:
        // 40105 for the wide lens and 50247 for the normal one.
        EXPECT_EQ(Lens.aspect, (0x105B << 16) / c.halfh);
        EXPECT_EQ(GameLoop.widelens, c.wide);
    }

    // Lens is normal now: asking for normal again changes nothing.
    Lens.halfh = 1234;
    LENS_Set(0);
    EXPECT_EQ(Lens.halfh, 1234);
    LENS_Set(1);
    EXPECT_EQ(Lens.halfh, 0x1ABA);
    Lens.halfh = 1234;
    LENS_Set(1);
    EXPECT_EQ(Lens.halfh, 1234);

    // A reset takes the wide flag's preset and clears everything else.
    CurrentView.yaw = 99;
    CurrentView.vely = 7;
    // The flag is written directly, without LENS_Set, so the reset has to choose the preset from
    // the flag alone.
    GameLoop.widelens = 1;
    VIEW_Reset();
    EXPECT_EQ(CurrentView.halfh, 0x1ABA);
    EXPECT_EQ(CurrentView.halfv, 0x105B);
    EXPECT_EQ(CurrentView.yaw, 0);
    EXPECT_EQ(CurrentView.vely, 0);
    EXPECT_EQ(StagedView.halfh, 0x1ABA);
    GameLoop.widelens = 0;
    VIEW_Reset();
    EXPECT_EQ(CurrentView.halfh, 0x1555);
}

TEST(ViewHeading, FromYaw) {
    struct Case {
        int32_t yaw, heading;
    } cases[] = {{0, -128}, {1, -128}, {0x40, -127}, {0x2000, 0}, {0x4000, 128}, {0xFFFF, 895}, {70000, -59}};
    for (const Case &c : cases) EXPECT_EQ(VIEW_HeadingFromYaw(c.yaw), c.heading) << c.yaw;
}

}  // namespace
