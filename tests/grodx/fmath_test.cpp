/*
 * Checks the float helpers against values worked out by hand: angles measured in turns, where 0.25
 * is a right angle, and 4 x 4 matrices stored row by row. Results that should match exactly are
 * compared byte for byte, the others within a tolerance.
 */
#include "grodx/fmath.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(FloatRoutines, TurnsAndArctangent) {
    EXPECT_FLOAT_EQ(fsinturn(0.25f), 1.0f);
    EXPECT_FLOAT_EQ(fcosturn(0.5f), -1.0f);
    float t = 0.125f, s, c;
    fsincosturn(&t, &s, &c);
    EXPECT_NEAR(s, 0.70710678f, 1e-6);
    EXPECT_NEAR(c, 0.70710678f, 1e-6);
    EXPECT_NEAR(ftanturn(0.125f), 1.0f, 1e-5);
    // The arguments are y, then x. Angles below the x axis come out negative, so straight down is
    // -0.25, not 0.75.
    EXPECT_FLOAT_EQ(fatan2turn(1, 0), 0.25f);
    EXPECT_FLOAT_EQ(fatan2turn(0, -1), 0.5f);
    EXPECT_FLOAT_EQ(fatan2turn(-1, 0), -0.25f);
    EXPECT_FLOAT_EQ(fdiv(1, 4), 0.25f);
    EXPECT_FLOAT_EQ(frecip(8), 0.125f);
    EXPECT_FLOAT_EQ(fsqrt(9), 3.0f);
}

TEST(FloatRoutines, MatricesInPlaceAndPoints) {
    float a[16], b[16], out[16], inplace[16];
    for (int i = 0; i < 16; ++i)
        a[i] = static_cast<float>(i + 1), b[i] = static_cast<float>((i * 7) % 5 - 2);
    matrixmultiply(a, b, out);
    EXPECT_FLOAT_EQ(out[0], a[0] * b[0] + a[1] * b[4] + a[2] * b[8] + a[3] * b[12]);
    memcpy(inplace, a, sizeof a);
    // The output may be either input, so no element may be overwritten while it is still needed.
    matrixmultiply(inplace, b, inplace);
    EXPECT_EQ(memcmp(inplace, out, sizeof out), 0);
    memcpy(inplace, b, sizeof b);
    matrixmultiply(a, inplace, inplace);
    EXPECT_EQ(memcmp(inplace, out, sizeof out), 0);

    matrixtranspose(a, inplace);
    matrixtranspose(inplace, inplace);
    EXPECT_EQ(memcmp(inplace, a, sizeof a), 0);

    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float points[6] = {1, -2, 3, 0.5f, 7, -9};
    float moved[6];
    transformpoints(2, points, identity, moved);
    EXPECT_EQ(memcmp(moved, points, sizeof points), 0);

    // Translating by v before the matrix: the point (0,0,0) lands where v would.
    const float v[3] = {1, 2, 3};
    float m[16];
    matrixtranslate(a, v, m);
    float origin[3] = {0, 0, 0}, p1[3], p2[3];
    transformpoints(1, origin, m, p1);
    transformpoints(1, v, a, p2);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(p1[i], p2[i]);

    const float scale[4] = {2, 0, 1, -1};
    // Each row has its own factor: a[1] = 2 doubles to 4, row 1 vanishes, and a[15] = 16 becomes
    // -16.
    matrixscalerows(a, scale, m);
    EXPECT_FLOAT_EQ(m[1], 4);
    EXPECT_FLOAT_EQ(m[5], 0);
    EXPECT_FLOAT_EQ(m[15], -16);
}
