#include <gtest/gtest.h>

#include <cstring>

#include "win/yuvspans.h"

namespace {

// Tables that make a pixel show its three samples: field 0 carries s,
// field 1 b and field 2 a, and the output tables place each in its own byte.
void identitytables() {
    FrameColourTables &t = FrameColours;
    memset(&t, 0, sizeof t);
    for (uint32_t i = 0; i < 128; ++i) {
        t.t2[i] = i;
        t.t1[i] = i << 11;
        t.t0[i] = i << 23;
    }
    for (uint32_t i = 0; i < 512; ++i) {
        t.t6[i] = i;
        t.t5[i] = i << 8;
        t.t4[i] = i << 16;
    }
}

TEST(FrameSpans, PairsTakeTheSharedAndOwnSamples) {
    identitytables();
    const uint32_t src[2] = {0x04030201, 0x7F000010};
    uint32_t out32[4];
    yuvpairs32(src, out32, 2);
    EXPECT_EQ(out32[0], 0x010204u);   // a 1, b 2, s = byte 3
    EXPECT_EQ(out32[1], 0x010203u);   // s = byte 2
    EXPECT_EQ(out32[2], 0x10007Fu);
    uint32_t out16[2];
    yuvpairs16(src, out16, 2);
    EXPECT_EQ(out16[0], (0x010203u & 0xFFFF0000) | (0x010204u & 0xFFFF));

    const uint32_t a[1] = {0x7F7F0000}, b[1] = {0x01010000};
    yuvrowsblend32(1, a, b, out32);
    EXPECT_EQ(out32[0], 0x000040u);   // averages 0x40 in bytes 2 and 3, 0 shared
}

TEST(FrameSpans, WidenAndStretch) {
    const uint32_t src[2] = {0x40201008, 0x00000000};
    uint32_t out[4];
    yuvwiden(src, out, 2);
    EXPECT_EQ(out[0], 0x40301008u);                                   // (s2 + s3) / 2 between them
    EXPECT_EQ(out[1], uint32_t(0x04 | 0x08 << 8 | 0x10 << 16 | 0x20 << 24));   // halfway to the next word
    const uint32_t rows1[1] = {0x40201008}, rows2[1] = {0x40201008};
    uint32_t out2[2];
    yuvrowswiden(1, rows1, rows2, out2);
    EXPECT_EQ(out2[0], 0x40301008u);

    const uint32_t s[2] = {0x7F7F7F7F, 0};
    uint32_t o[2];
    yuvstretch(s, o, 2);
    EXPECT_EQ(o[0], 0xEFEFEFEFu);
    EXPECT_EQ(o[1], 0x10101010u);
    const uint32_t t[2] = {0x00000001, 0};
    yuvstretch(t, o, 2);
    EXPECT_EQ(o[0], 0x12101010u);   // byte 0's value moved to byte 3
}

}  // namespace
