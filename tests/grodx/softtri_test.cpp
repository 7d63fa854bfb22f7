// The software driver loaded from the driver folder runs the display: a lit,
// textured cube spinning across the left edge and through the near plane,
// clipped by the library and rasterised by the driver, against its picture.
#include <gtest/gtest.h>

#include <cstring>

#include "driver_support.h"
#include "cmn/memory.h"
#include "grodx/cube.h"
#include "grodx/grodex.h"
#include "grodx/hal.h"
#include "grodx/rdraw.h"
#include "grodx/rmath.h"
#include "plat/display.h"
#include "plat/window.h"
#include "support/golden.h"
#include "win/display.h"
#include "win/files.h"
#include "win/threads.h"

namespace {
struct SoftDriver : testing::Test {
    void SetUp() override { startrasteriser("softtri"); }
    void TearDown() override { stoprasteriser(); }
};
}  // namespace

TEST_F(SoftDriver, SpinningCubeGolden) {
    ASSERT_EQ(initgraphics(0, 0, 0), 1);
    EXPECT_EQ(DisplayWidth.load(), 640);
    auto &t = GrodexDriverTable;
    static uint16_t texels[64 * 64];
    rcubetexture(texels);
    GrodexValue texture = t.talloc(64, 64, GRODEX_TEX_565, 0, 1);
    ASSERT_NE(texture, 0);
    t.tupdate(texture, texels, nullptr);

    ASSERT_EQ(setcurrentwindow(&LibraryWindowRecord), 1);
    t.clearwindow();
    rsetviewaspect(0, 0, 640, 480, 1.0f, 10000.0f, 0.125f);
    rsetvertexformat(0);
    t.settexture(texture);
    const float left[3] = {-3.9f, 0.4f, 5.0f}, close[3] = {1.2f, -0.3f, 1.3f};
    EXPECT_GT(rdrawcube(0.13f, left, 1.0f), 0);
    EXPECT_GT(rdrawcube(0.37f, close, 0.6f), 0);
    t.settexture(0);
    const float flat[3] = {2.5f, 1.8f, 7.0f};
    EXPECT_GT(rdrawcube(0.61f, flat, 0.7f), 0);   // untextured, lit faces only
    EXPECT_TRUE(matchesgolden("softtri-cubes"));

    // The flip shows the drawing page in window 1.
    std::vector<uint16_t> drawn(640 * 480);
    memcpy(drawn.data(), CurrentWindow.shape, drawn.size() * 2);
    pageflip();
    ASSERT_EQ(setcurrentwindow(&DisplayWindowRecord), 1);
    EXPECT_EQ(memcmp(drawn.data(), CurrentWindow.shape, drawn.size() * 2), 0);
}

// The flip asks the library to present the shown page: the display layer's
// headless screen then holds the page, and only after the flip.
TEST_F(SoftDriver, FlipPresentsThePageThroughTheDisplay) {
    ASSERT_EQ(initgraphics(0, 0, 0), 1);
    auto &t = GrodexDriverTable;
    ASSERT_EQ(setcurrentwindow(&LibraryWindowRecord), 1);
    t.clearwindow();
    MeshVertex a{100, 50, 0, 1, 0xFF00FF00, 0, 0, 0}, b{300, 50, 0, 1, 0xFF00FF00, 0, 0, 0},
        c{300, 200, 0, 1, 0xFF00FF00, 0, 0, 0}, d{100, 200, 0, 1, 0xFF00FF00, 0, 0, 0};
    t.drawquad(&a, &b, &c, &d);
    *reinterpret_cast<uint16_t *>(windowpixel(CurrentWindow, 639, 479)) = 0x001F;   // drawn by the library
    int32_t before = plat_ddheadlessframes();
    pageflip();
    ASSERT_EQ(plat_ddheadlessframes(), before + 1);
    int32_t w = 0, h = 0;
    const uint32_t *frame = plat_ddheadlessframe(&w, &h);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    EXPECT_EQ(frame[60 * 640 + 150], 0xFF00FC00u);
    EXPECT_EQ(frame[40 * 640 + 150], 0xFF000000u);
    EXPECT_EQ(frame[479 * 640 + 639], 0xFF0000F8u);

    // The next picture shows only after its own flip.
    ASSERT_EQ(setcurrentwindow(&LibraryWindowRecord), 1);
    t.clearwindow();
    t.window(0);
    EXPECT_EQ(plat_ddheadlessframe(&w, &h)[60 * 640 + 150], 0xFF00FC00u);
    pageflip();
    EXPECT_EQ(plat_ddheadlessframe(&w, &h)[60 * 640 + 150], 0xFF000000u);
    EXPECT_EQ(plat_ddheadlessframes(), before + 2);
}

// An unshaded textured square of 72 pixels mapped to 72 texels: each pixel
// shows its own texel (wrapping past 64), whole sub-spans and the row's
// short last one alike, and transparent texels keep the page's pixel.
TEST_F(SoftDriver, UnshadedTexelsLandWhereTheyBelong) {
    ASSERT_EQ(initgraphics(0, 0, 0), 1);
    auto &t = GrodexDriverTable;
    static uint16_t texels[64 * 64];
    rcubetexture(texels);
    for (int i = 0; i < 64 * 64; i += 7) texels[i] = 0;
    GrodexValue texture = t.talloc(64, 64, GRODEX_TEX_565, 0, 1);
    t.tupdate(texture, texels, nullptr);
    t.window(2);
    t.clearwindow();
    MeshVertex a{0, 0, 0, 1, 0xFF102030, 0, 0, 0}, b{100, 0, 0, 1, 0xFF102030, 0, 0, 0},
        c{100, 100, 0, 1, 0xFF102030, 0, 0, 0}, d{0, 100, 0, 1, 0xFF102030, 0, 0, 0};
    t.drawquad(&a, &b, &c, &d);
    const uint16_t under = 0x1106;   // the flat colour's 5-6-5
    t.settexture(texture);
    const float s = 72.0f / 64.0f;
    MeshVertex e{8, 8, 0, 1, 0xFFFFFFFF, 0, 0, 0}, f{80, 8, 0, 1, 0xFFFFFFFF, 0, s, 0},
        g{80, 80, 0, 1, 0xFFFFFFFF, 0, s, s}, k{8, 80, 0, 1, 0xFFFFFFFF, 0, 0, s};
    t.drawquad(&e, &f, &g, &k);
    std::vector<uint16_t> out(100 * 100);
    t.readrect(0, 0, 100, 100, out.data());
    int wrong = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            bool inside = x >= 8 && x < 80 && y >= 8 && y < 80;
            uint16_t texel = inside ? texels[((y - 8) & 63) * 64 + ((x - 8) & 63)] : 0;
            uint16_t want = inside && texel ? texel : under;
            wrong += out[y * 100 + x] != want;
        }
    EXPECT_EQ(wrong, 0);
    t.settexture(0);
    t.window(0);
}

TEST_F(SoftDriver, EdgesAndClip) {
    ASSERT_EQ(initgraphics(0, 0, 0), 1);
    auto &t = GrodexDriverTable;
    t.window(2);
    t.clearwindow();
    // Two triangles sharing an edge cover each pixel once: a square of 10..19.
    MeshVertex a{10, 10, 0, 1, 0xFFFF0000, 0, 0, 0}, b{20, 10, 0, 1, 0xFFFF0000, 0, 0, 0},
        c{20, 20, 0, 1, 0xFFFF0000, 0, 0, 0}, d{10, 20, 0, 1, 0xFFFF0000, 0, 0, 0};
    t.drawquad(&a, &b, &c, &d);
    std::vector<uint16_t> out(30 * 30);
    t.readrect(0, 0, 30, 30, out.data());
    int count = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
            EXPECT_EQ(out[y * 30 + x], inside ? 0xF800 : 0) << x << "," << y;
            count += out[y * 30 + x] != 0;
        }
    EXPECT_EQ(count, 100);
    // The clip rectangle bounds drawing.
    t.clearwindow();
    t.clip(0, 0, 15, 15);
    t.drawquad(&a, &b, &c, &d);
    t.readrect(0, 0, 30, 30, out.data());
    EXPECT_EQ(out[14 * 30 + 14], 0xF800);
    EXPECT_EQ(out[15 * 30 + 15], 0);
    t.clip(0, 0, 640, 480);
    t.window(0);
}
