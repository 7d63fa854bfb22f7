// The movie frame display in software: the colour tables against BT.601 per
// component over every stored value, the edge cases of the blit (depth,
// mode, alignment, clipping, too narrow a frame), the doubled modes as
// pictures, and the second pass of a large frame waiting on the lock.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mix/yuvshow.h"
#include "support/golden.h"
#include "win/display.h"
#include "win/gfxworld.h"
#include "win/yuvspans.h"

namespace {

uint32_t unit(uint32_t yl, uint32_t yr, uint32_t cb, uint32_t cr) { return cr | cb << 8 | yr << 16 | yl << 24; }

struct YuvShow : GfxWorld {
    uint16_t pixel(int32_t x, int32_t y) const {
        const uint8_t *p = windowpixel(CurrentWindow, x, y);
        return uint16_t(p[0] | p[1] << 8);
    }
    void TearDown() override {
        YuvYieldLock = yieldsurfacelock;
        GfxWorld::TearDown();
    }
};

TEST_F(YuvShow, TablesMatchBt601ForEveryStoredValue) {
    // Each component separately from the formulas, so a carry between the
    // packed fields shows as a wrong colour somewhere in the sweep.
    for (int32_t depth : {15, 16}) {
        YUV_BuildTables(depth);
        const int32_t gbits = depth == 16 ? 6 : 5, rshift = depth == 16 ? 11 : 10;
        int32_t bad = 0;
        for (int32_t y = 0; y < 128 && bad < 5; ++y)
            for (int32_t cb = 0; cb < 128; ++cb)
                for (int32_t cr = 0; cr < 128; ++cr) {
                    double b = cb - 63.5, r = cr - 63.5;
                    auto v = [](int32_t f, int32_t off) { return std::clamp(2 * f - off, 0, 255); };
                    int32_t R = v(89 + y + int32_t(std::lround(r * 1.402)), 177);
                    int32_t G = v(67 + y + int32_t(std::lround(b * -0.3441)) + int32_t(std::lround(r * -0.7141)), 133);
                    int32_t B = v(113 + y + int32_t(std::lround(b * 1.772)), 225);
                    auto round5 = [](int32_t c) { return std::min((c + 4) >> 3, 31); };
                    int32_t g = gbits == 6 ? std::min((G + 2) >> 2, 63) : round5(G);
                    uint32_t left = uint32_t(round5(R) << rshift | g << 5 | round5(B));
                    uint32_t right = uint32_t((R >> 3) << rshift | (G >> (gbits == 6 ? 2 : 3)) << 5 | B >> 3);
                    uint32_t got = framepixel(FrameColours, uint32_t(cr), uint32_t(cb), uint32_t(y));
                    if (got != (left | right << 16) && bad++ < 5)
                        ADD_FAILURE() << depth << " bits: Y " << y << " Cb " << cb << " Cr " << cr << std::hex
                                      << " got " << got << " want " << (left | right << 16);
                }
    }
}

TEST_F(YuvShow, EdgeCasesOfTheBlit) {
    struct Case {
        const char *name;
        int32_t depth, scale;
        uint32_t value;     // every unit of a 4 x 1 frame
        int32_t result;
        uint16_t left, right;
    } cases[] = {
        {"8 bits", 8, 0, unit(64, 64, 64, 64), -2, 0, 0},
        {"mode 4", 16, 4, unit(64, 64, 64, 64), -1, 0, 0},
        {"white", 16, 0, unit(127, 127, 64, 64), 0, 0xFFFF, 0xFFFF},
        {"black", 16, 0, unit(0, 0, 64, 64), 0, 0, 0},
        {"mid grey 15", 15, 0, unit(64, 64, 64, 64), 0, uint16_t(16 << 10 | 16 << 5 | 16), uint16_t(16 << 10 | 16 << 5 | 16)},
    };
    for (const Case &c : cases) {
        Window *w = current(8, 2, c.depth);
        ASSERT_NE(w, nullptr);
        std::vector<uint32_t> frame(2, c.value);
        EXPECT_EQ(YUV_BlitFrame(0, 0, frame.data(), 4, 1, c.scale), c.result) << c.name;
        if (c.depth != 8) {
            EXPECT_EQ(pixel(0, 0), c.left) << c.name;
            EXPECT_EQ(pixel(1, 0), c.right) << c.name;
            EXPECT_EQ(pixel(4, 0), 0) << c.name << ": only the frame's width";
        } else {
            EXPECT_EQ(windowpixel(*w, 0, 0)[0], 0) << c.name;
        }
        removewindow(w);
    }
}

TEST_F(YuvShow, ClippingAlignmentAndNarrowFrames) {
    // A frame of 8 pixels whose units are numbered by their luma.
    std::vector<uint32_t> frame;
    for (uint32_t u = 0; u < 4; ++u) frame.push_back(unit(20 + 20 * u, 20 + 20 * u, 64, 64));
    YUV_BuildTables(16);
    auto lumaof = [&](uint32_t n) { return uint16_t(framepixel(FrameColours, 64, 64, 20 + 20 * n) & 0xFFFF); };
    struct Case {
        const char *name;
        int32_t x, minx, width;
        int32_t firstx;        // first window pixel drawn, -1 none
        uint32_t firstunit;
    } cases[] = {
        {"inside", 2, 0, 8, 2, 0},
        {"odd x drops to even", 3, 0, 8, 2, 0},
        {"half outside the clip", -4, 0, 8, 0, 2},
        {"clip edge inside", 0, 4, 8, 4, 2},
        {"one pair left", -6, 0, 8, -1, 0},
        {"too narrow", 0, 0, 2, -1, 0},
    };
    for (const Case &c : cases) {
        current(16, 1, 16);
        setclip(c.minx, 0, 16, 1);
        EXPECT_EQ(YUV_BlitFrame(c.x, 0, frame.data(), c.width, 1, 0), 0) << c.name;
        int32_t first = -1;
        for (int32_t x = 0; x < 16 && first < 0; ++x)
            if (pixel(x, 0))
                first = x;
        EXPECT_EQ(first, c.firstx) << c.name;
        if (first >= 0) {
            EXPECT_EQ(pixel(first, 0), lumaof(c.firstunit)) << c.name;
        }
        clearcurrentwindow();
    }
    // A window whose first pixel sits 2 bytes past a word: x is made odd.
    Window *w = current(16, 1, 16);
    Window shifted = *w;
    shifted.shape += 2;
    shifted.width = 15;
    shifted.maxx = 15;
    CurrentWindow = shifted;
    EXPECT_EQ(YUV_BlitFrame(4, 0, frame.data(), 8, 1, 0), 0);
    CurrentWindow = *w;
    EXPECT_EQ(pixel(5, 0), 0) << "x 4 becomes 5 in the shifted window: pixel 6 here";
    EXPECT_EQ(pixel(6, 0), lumaof(0));
}

// A small frame of a gradient and a diagonal, for the pictures.
std::vector<uint32_t> testcard(int32_t width, int32_t height) {
    std::vector<uint32_t> f;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t u = 0; u < width / 2; ++u) {
            uint32_t l = uint32_t(u * 2 == y ? 120 : (u * 12 + y * 4) % 128);
            f.push_back(unit(l, (l + 6) & 127, uint32_t(y * 8 % 128), uint32_t(127 - u * 12 % 128)));
        }
    return f;
}

TEST_F(YuvShow, DoubledModesAsPictures) {
    std::vector<uint32_t> frame = testcard(16, 8);
    for (int32_t scale : {0, 1, 2, 3}) {
        current(32, 16, 16);
        EXPECT_EQ(YUV_BlitFrame(0, 0, frame.data(), 16, 8, scale), 0);
        EXPECT_TRUE(matchesgolden("yuv-scale" + std::to_string(scale)));
        // Mode 1 leaves the rows between; modes 2 and 3 fill them (mode 0 draws row 1 itself).
        EXPECT_EQ(pixel(31, 14) != 0, scale > 0) << scale;
        EXPECT_EQ(pixel(3, 1) != 0, scale != 1) << scale;
        clearcurrentwindow();
    }
}

int32_t Yields = 0;
int32_t refuse() { return ++Yields, 0; }

TEST_F(YuvShow, SecondPassOfALargeFrameWaitsOnTheLock) {
    // 280 x 138 doubled is 154,560 pixels, past the limit; 280 x 136 doubled
    // is 152,320, inside it. A refused yield skips the rows between.
    YuvYieldLock = refuse;
    struct Case {
        int32_t height;
        int32_t yields;
        bool between;
    } cases[] = {{136, 0, true}, {138, 1, false}};
    for (const Case &c : cases) {
        Yields = 0;
        std::vector<uint32_t> frame(140 * size_t(c.height), unit(100, 100, 64, 64));
        current(560, 2 * c.height, 16);
        EXPECT_EQ(YUV_BlitFrame(0, 0, frame.data(), 280, c.height, 2), 0);
        EXPECT_EQ(Yields, c.yields) << c.height;
        EXPECT_NE(pixel(10, 0), 0);
        EXPECT_EQ(pixel(10, 1) != 0, c.between) << c.height;
        clearcurrentwindow();
    }
}

}  // namespace
