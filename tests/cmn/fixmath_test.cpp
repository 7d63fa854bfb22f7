/*
 * Checks the fixed-point maths: lookup tables, sines, arc tangents, lengths, square roots, the
 * viewport and 64-bit helpers. Values are scaled so that 65536 is 1.0, and angles come in two
 * units, directions with 1024 to the circle and finer angles with 65536. Expected results come
 * from floating point or worked numbers, with a tolerance where the tables round. The viewport is
 * a shared global, so the steps of its test build on one another and must keep their order.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "cmn/fixmath.h"

TEST(FixedTables, ExactValues) {
    // Four sine entries sit one below the floor of the exact value.
    for (int i = 0; i <= 256; ++i) {
        // 256 steps cover a quarter circle, so step i is i * pi / 512.
        int32_t expect = int32_t(std::floor(std::sin(i * M_PI / 512) * 65536));
        if (i == 105 || i == 142 || i == 144 || i == 222)
            --expect;
        EXPECT_EQ(SineTable[i], expect) << i;
        // The index is a ratio in 256ths and the result an angle, so index 256, ratio 1, is an
        // eighth of the circle: 128 of 1024.
        EXPECT_EQ(AtanTable[i], std::lround(std::atan(i / 256.0) * 1024 / (2 * M_PI))) << i;
        EXPECT_EQ(AtanTable16[i], uint32_t(std::lround(std::atan(i / 256.0) * 65536 / (2 * M_PI)))) << i;
        // The formula stops at 255. Entry 256 would come out as 256 but holds 255, so it is
        // checked on its own below.
        if (i < 256) {
            EXPECT_EQ(SqrtTable[i], int(std::floor(16 * std::sqrt(double(i))))) << i;
        }
    }
    EXPECT_EQ(SineTable[105], 39361);
    EXPECT_EQ(SineTable[142], 50145);
    EXPECT_EQ(SineTable[144], 50659);
    EXPECT_EQ(SineTable[222], 64114);
    EXPECT_EQ(SineTable[256], 65536);
    EXPECT_EQ(AtanTable[256], 128);
    EXPECT_EQ(AtanTable16[256], 8192u);
    // One entry past ratio 1 repeats the value for 45 degrees.
    EXPECT_EQ(AtanTable16[257], 8192u);
    EXPECT_EQ(SqrtTable[256], 255);
}

TEST(FixedSine, DirectionsAndAngles) {
    // Directions wrap in both senses: -256 equals 768, and 1024 + 105 equals 105. The cosine is
    // the sine table read from its other end, hence index 256 - 105.
    struct Case { int32_t d, s, c; } dirs[] = {
        {0, 0, 65536}, {256, 65536, 0}, {512, 0, -65536}, {768, -65536, 0}, {1024, 0, 65536},
        {-256, -65536, 0}, {1, 402, 65534}, {1024 + 105, 39361, SineTable[256 - 105]},
    };
    for (auto c : dirs) {
        int32_t s, co;
        dirsincos(c.d, &s, &co);
        EXPECT_EQ(s, c.s) << c.d;
        EXPECT_EQ(co, c.c) << c.d;
    }
    EXPECT_EQ(angsin(0x4000), 65536);
    // 64 fine units make one direction step, so this equals the sine of direction 1.
    EXPECT_EQ(angsin(64), 402);          // no correction on a table entry
    EXPECT_EQ(angcos(0), 65536);
    EXPECT_EQ(angsin(0x10000 + 64), 402);
    EXPECT_EQ(angsin(-0x4000), -65536);
    // Between entries the tangent correction stays within a few units of the
    // true sine and cosine all round the circle.
    for (int32_t a = -0x8000; a <= 0x8000; a += 37) {
        // The step of 37 shares no factor with 64, so the angles reach every offset between two
        // table entries.
        int32_t s, c;
        angsincos(a, &s, &c);
        double r = a * 2 * M_PI / 65536;
        EXPECT_NEAR(s, std::sin(r) * 65536, 4) << a;
        EXPECT_NEAR(c, std::cos(r) * 65536, 4) << a;
        EXPECT_EQ(s, angsin(a));
        EXPECT_EQ(c, angcos(a));
    }
}

TEST(FixedAtan, EdgesAndOctants) {
    // Results run from just above -512 to 512, and straight back is +512. The origin has no
    // direction and gives the diagonal, 128, like any pair with equal coordinates. INT32_MIN has
    // no positive counterpart in 32 bits, so taking its magnitude is the edge case here.
    struct Case { int32_t y, x, dir, ang; } cases[] = {
        {1, 0, 256, 0x4000},       {0, -1, 512, 0x8000},     {-5, -5, -384, -0x6000},
        {0, 0, 128, 0x2000},       {1, 1, 128, 0x2000},      {0, 7, 0, 0},
        {-1, 0, -256, -0x4000},    {5, -5, 384, 0x6000},     {-5, 5, -128, -0x2000},
        {INT32_MIN, 0, -256, -0x4000},
    };
    for (auto c : cases) {
        EXPECT_EQ(diratan2(c.y, c.x), c.dir) << c.y << "," << c.x;
        EXPECT_EQ(angatan2(c.y, c.x), c.ang) << c.y << "," << c.x;
    }
    // Every octant, against the exact angle.
    for (int32_t k = 0; k < 64; ++k) {
        // 64 directions, eight to an octant, each shifted by 0.37 of a step so that none falls on
        // an axis or a diagonal.
        double r = (k + 0.37) * 2 * M_PI / 64 - M_PI;
        int32_t y = int32_t(std::lround(std::sin(r) * 40000)), x = int32_t(std::lround(std::cos(r) * 40000));
        EXPECT_NEAR(diratan2(y, x), r * 512 / M_PI, 1.0) << k;
        EXPECT_NEAR(angatan2(y, x), r * 32768 / M_PI, 2.0) << k;
    }
}

TEST(FixedLength, LengthsAndNormals) {
    EXPECT_EQ(length2d(3, 4), 5);
    EXPECT_EQ(length2d(0, 100), 100);
    EXPECT_EQ(length2d(-100, 0), 100);
    EXPECT_EQ(length2d(30000, 40000), 50029);   // the tables' quantisation
    EXPECT_EQ(length2d(0, 0), 0);
    // 4 + 9 + 36 is 49, so the exact length is 7000. The two points on the next line differ by the
    // same amounts.
    EXPECT_NEAR(length3d({2000, 3000, 6000}), 7000, 7);
    EXPECT_NEAR(distance3d({1000, 1000, 1000}, {-1000, -2000, -5000}), 7000, 7);
    // Beyond the supported component range the length is still right.
    EXPECT_NEAR(length2d(300000, 400000), 500000, 500000 / 1000);
    EXPECT_NEAR(length3d({1 << 20, 1 << 20, 1 << 20}), 1816186, 1816186 / 500);

    Vec3 n;
    // A zero vector has no length to divide by; the result is the unit vector along x.
    normalise3d({0, 0, 0}, &n);
    EXPECT_EQ(n.x, 65536);
    EXPECT_EQ(n.y, 0);
    EXPECT_EQ(n.z, 0);
    // Every branch of the pre-shift, including components near the limit.
    Vec3 cases[] = {{3, 4, 0},           {0x8000, 0, 0},        {-0x9000, 0x4000, 7},
                    {0x150000, -0x30000, 0x20000}, {0x300000, 0x300000, 0}, {INT32_MAX, INT32_MIN + 1, 12345}};
    for (const Vec3 &v : cases) {
        normalise3d(v, &n);
        // Each product is widened to double first, since the squares of the larger components do
        // not fit in 32 bits.
        double len = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
        // 160 of 65536 is about a quarter of a percent.
        EXPECT_NEAR(n.x, v.x / len * 65536, 160) << v.x;
        EXPECT_NEAR(n.y, v.y / len * 65536, 160) << v.x;
        EXPECT_NEAR(n.z, v.z / len * 65536, 160) << v.x;
    }
}

TEST(FixedSqrt, ExactForEveryBoundary) {
    EXPECT_EQ(isqrt(0xFFFFFFFFu), 65535u);
    EXPECT_EQ(isqrt(65535), 255u);
    EXPECT_EQ(isqrt(65536), 256u);
    for (uint32_t n = 0; n < (1u << 18); ++n)
        ASSERT_EQ(isqrt(n), uint32_t(std::sqrt(double(n)))) << n;
    // Every square and its predecessor up to the top of the range.
    for (uint32_t k = 1; k < 65536; ++k) {
        // The largest k, 65535, has the square 4294836225, which still fits in 32 bits; 65536
        // squared would wrap to 0, so the loop ends before it. The value k * k + k lies between
        // two squares and must round down.
        ASSERT_EQ(isqrt(k * k), k) << k;
        ASSERT_EQ(isqrt(k * k - 1), k - 1) << k;
        ASSERT_EQ(isqrt(k * k + k), k) << k;
    }
}

TEST(FixedViewport, StartUpField) {
    // The origin is part of the centre, so it is zeroed before the centre is checked.
    setvieworigin(0, 0);
    setviewportdeg(30, 20, 640, 480);
    // 30 degrees is 30 * 1024 / 360 = 85.3 directions, cut to 85; 20 degrees is 56.9, cut to 56.
    EXPECT_EQ(FixedViewport.hangle, 85);
    EXPECT_EQ(FixedViewport.vangle, 56);
    EXPECT_EQ(FixedViewport.halfwidth, 320);
    EXPECT_EQ(FixedViewport.centrey, 240);
    // The scale is the half width times the cotangent of the angle, which puts a point at that
    // angle on the screen's edge. The vertical scale is negative, so up in the view is up on a
    // screen whose rows count downward.
    EXPECT_EQ(FixedViewport.hscale, int32_t(int64_t(320) * dircos(85) / dirsin(85)));
    EXPECT_EQ(FixedViewport.vscale, -int32_t(int64_t(240) * dircos(56) / dirsin(56)));
    // Moving the origin shifts the centre at once, without setting the viewport again: 320 + 10
    // and 240 + 20.
    setvieworigin(10, 20);
    EXPECT_EQ(FixedViewport.centrex, 330);
    EXPECT_EQ(FixedViewport.centrey, 260);
    // With no vertical angle it follows from the horizontal scale and aspect.
    FixedViewport.aspect = 0x8000;
    setviewport(85, 0, 640, 480);
    // An aspect of 0x8000 is one half, so the vertical scale is half the horizontal one, rounded
    // up and negated.
    EXPECT_EQ(FixedViewport.vscale, -((FixedViewport.hscale + 1) / 2));
    EXPECT_EQ(FixedViewport.vangle, diratan2(FixedViewport.vscale, 240));
    FixedViewport.aspect = 0x10000;
    setviewport(0, 0, 640, 480);   // no field of view: no division fault
    EXPECT_EQ(FixedViewport.hscale, 0);
}

TEST(Fixed64, Helpers) {
    Word64 w;
    // The largest product, 2^64 - 2^33 + 1, needs both words.
    umul64(0xFFFFFFFFu, 0xFFFFFFFFu, &w);
    EXPECT_EQ(w.low, 1u);
    EXPECT_EQ(w.high, 0xFFFFFFFEu);
    smul64(-3, 5, &w);
    EXPECT_EQ(w.low, uint32_t(-15));
    EXPECT_EQ(w.high, 0xFFFFFFFFu);
    smul64(INT32_MIN, INT32_MIN, &w);
    EXPECT_EQ(w.high, 0x40000000u);
    // The arguments are the low word, the high word and the divisor, so this divides 2^32 by 3.
    EXPECT_EQ(udiv64(0, 1, 3), 0x55555555u);
    // A zero divisor gives all ones instead of a fault.
    EXPECT_EQ(udiv64(7, 0, 0), 0xFFFFFFFFu);
    // -10 / 3 and 10 / -3 truncate toward zero; the remainder takes the
    // dividend's sign.
    Word64 minus10;
    neg64(&minus10, 10, 0);
    EXPECT_EQ(minus10.low, uint32_t(-10));
    EXPECT_EQ(minus10.high, 0xFFFFFFFFu);
    EXPECT_EQ(sdiv64(minus10.low, minus10.high, 3), -3);
    EXPECT_EQ(sdiv64(10, 0, -3), -3);
    EXPECT_EQ(sdiv64(minus10.low, minus10.high, -3), 3);
    EXPECT_EQ(srem64(minus10.low, minus10.high, 3), -1);
    EXPECT_EQ(srem64(10, 0, -3), 1);
    Word64 big = {0, 5};   // 5 x 2^32 / 7 and its remainder
    // The quotient, 3067833782, is above INT32_MAX, so both sides are compared as unsigned.
    EXPECT_EQ(uint32_t(sdiv64(big.low, big.high, 7)), uint32_t((uint64_t(5) << 32) / 7));
    EXPECT_EQ(srem64(big.low, big.high, 7), int32_t((uint64_t(5) << 32) % 7));
    // The low words overflow to 0 and carry one into the high word: 1 + 2 + 1 = 4.
    add64(&w, {0xFFFFFFFFu, 1}, {1, 2});
    EXPECT_EQ(w.low, 0u);
    EXPECT_EQ(w.high, 4u);
    neg64(&w, 0, 0);
    EXPECT_EQ(w.low, 0u);
    EXPECT_EQ(w.high, 0u);
    // The 32-bit value is sign-extended before the shift, so the high word stays all ones.
    i64shl(-1, 4, &w);
    EXPECT_EQ(w.low, 0xFFFFFFF0u);
    EXPECT_EQ(w.high, 0xFFFFFFFFu);
    // A shift beyond 32 moves everything into the high word: 3 shifted by the remaining 1 is 6.
    i64shl(3, 33, &w);
    EXPECT_EQ(w.low, 0u);
    EXPECT_EQ(w.high, 6u);
}
