// The platform display layer over its headless backend: surfaces and their
// flip chain, locks, lost memory, blits with their effects, fills, the
// palette, and the choice of backend.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "plat/display.h"

namespace {

// Opens a fresh 640x480 display at 8 bits for each test. The backend must be chosen before the
// open, since a choice is refused while a display is open.
struct PlatDisplay : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(plat_selectdisplaybackend("headless"));
        plat_ddheadlessmodes(nullptr, 0);
        ASSERT_TRUE(plat_ddopen(false));
        ASSERT_TRUE(plat_ddcooperate(0, true));
        ASSERT_EQ(plat_ddsetmode(640, 480, 8, 0), PLAT_DD_OK);
    }
    void TearDown() override { plat_ddclose(); }
    // One byte is one pixel at this depth, and rows are pitch bytes apart, which need not equal
    // the width. The lock is released before returning, so calls can be mixed freely with blits
    // and flips.
    static uint8_t at(PlatSurface s, int32_t x, int32_t y) {
        uint8_t *p;
        int32_t pitch;
        EXPECT_EQ(plat_ddlock(s, &p, &pitch), PLAT_DD_OK);
        uint8_t v = p[y * pitch + x];
        plat_ddunlock(s);
        return v;
    }
    // A failed lock leaves this helper before the write, but the calling test carries on.
    static void put(PlatSurface s, int32_t x, int32_t y, uint8_t v) {
        uint8_t *p;
        int32_t pitch;
        ASSERT_EQ(plat_ddlock(s, &p, &pitch), PLAT_DD_OK);
        p[y * pitch + x] = v;
        plat_ddunlock(s);
    }
};

}  // namespace

TEST_F(PlatDisplay, BackendChoice) {
    // The fixture's display has to go first, or every choice below would be refused for being made
    // too late.
    plat_ddclose();
    EXPECT_FALSE(plat_selectdisplaybackend("voodoo"));
    EXPECT_NE(strstr(plat_displayerror(), "voodoo names no display backend; the choices are"), nullptr)
        << plat_displayerror();
    EXPECT_FALSE(plat_ddopen(false)) << "a refused choice opens nothing";
    // An unknown name in the setting is an error too, never a silent fallback.
    setenv("VELMORA_DISPLAY", "voodoo", 1);
    // Choosing by the setting succeeds even with a bad name; the name is judged by the open that
    // follows, which fails and sets the error.
    EXPECT_TRUE(plat_selectdisplaybackend(nullptr));
    EXPECT_FALSE(plat_ddopen(false));
    EXPECT_NE(strstr(plat_displayerror(), "VELMORA_DISPLAY=voodoo names no display backend"), nullptr)
        << plat_displayerror();
    unsetenv("VELMORA_DISPLAY");
    EXPECT_TRUE(plat_selectdisplaybackend("headless"));
    EXPECT_STREQ(plat_displaybackendname(), "headless");
    ASSERT_TRUE(plat_ddopen(false));
    EXPECT_FALSE(plat_selectdisplaybackend("headless")) << "not while a display is open";
}

TEST_F(PlatDisplay, FlipChainLocksAndLostMemory) {
    PlatSurfaceDesc desc{PLAT_SURF_PRIMARY, 0, 0, 1};
    PlatSurface primary = plat_ddcreatesurface(&desc);
    ASSERT_NE(primary, 0u);
    PlatSurface back = plat_ddbackbuffer(primary);
    ASSERT_NE(back, 0u);
    int32_t w, h, depth, pitch;
    ASSERT_TRUE(plat_ddinfo(primary, &w, &h, &depth, &pitch));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(depth, 8);
    uint8_t red[4] = {255, 0, 0, 0};
    // Makes index 7 red, so the pixel put on the back page can be recognised in the converted
    // frame as 0xFFFF0000.
    plat_ddsetpalette(7, 1, red);
    put(back, 3, 2, 7);
    // Only the difference is checked, so frames shown earlier do not matter.
    int32_t frames = plat_ddheadlessframes();
    ASSERT_EQ(plat_ddflip(primary), PLAT_DD_OK);
    EXPECT_EQ(plat_ddheadlessframes(), frames + 1);
    EXPECT_EQ(at(primary, 3, 2), 7) << "the back page is shown";
    int32_t fw, fh;
    const uint32_t *frame = plat_ddheadlessframe(&fw, &fh);
    ASSERT_NE(frame, nullptr);
    // The frame holds one 32-bit value per pixel with rows fw apart, so x 3, y 2 is at 2 * fw + 3.
    EXPECT_EQ(frame[2 * fw + 3], 0xFFFF0000u);
    // Lost memory refuses locks until it is restored (cleared).
    plat_ddlosesurfaces();
    uint8_t *p;
    EXPECT_EQ(plat_ddlock(primary, &p, &pitch), PLAT_DD_LOST);
    EXPECT_TRUE(plat_ddislost(primary));
    EXPECT_EQ(plat_ddrestore(primary), PLAT_DD_OK);
    // Restoring gives the memory back but not the picture: the 7 shown before now reads 0.
    EXPECT_EQ(at(primary, 3, 2), 0);
    plat_ddreleasesurface(primary);
    EXPECT_FALSE(plat_ddinfo(back, &w, &h, &depth, &pitch)) << "the flip chain goes with its primary";
}

TEST_F(PlatDisplay, BlitsWithEffectsAndFills) {
    PlatSurfaceDesc desc{PLAT_SURF_SYSTEM, 4, 2, 0};
    PlatSurface a = plat_ddcreatesurface(&desc), b = plat_ddcreatesurface(&desc);
    ASSERT_TRUE(a && b);
    // Fills a with 1 2 3 4 over 5 6 7 8, so each pixel's value tells where it came from.
    for (int32_t i = 0; i < 8; ++i)
        put(a, i % 4, i / 4, uint8_t(i + 1));
    plat_ddsetcolourkey(a, 3);
    // A background value that a does not contain shows which pixels the keyed blit skipped: only
    // the 3 at x 2, y 0.
    ASSERT_EQ(plat_ddfill(b, nullptr, 0xEE), PLAT_DD_OK);
    ASSERT_EQ(plat_ddblit(a, nullptr, b, nullptr, PLAT_BLIT_KEY), PLAT_DD_OK);
    EXPECT_EQ(at(b, 2, 0), 0xEE) << "the key is left out";
    EXPECT_EQ(at(b, 3, 0), 4);
    // Mirroring turns the top row into 4 3 2 1.
    ASSERT_EQ(plat_ddblit(a, nullptr, b, nullptr, PLAT_BLIT_MIRRORX), PLAT_DD_OK);
    EXPECT_EQ(at(b, 0, 0), 4);
    // Half a turn gives 8 7 6 5 over 4 3 2 1, so opposite corners are enough to check it.
    ASSERT_EQ(plat_ddblit(a, nullptr, b, nullptr, PLAT_BLIT_ROT180), PLAT_DD_OK);
    EXPECT_EQ(at(b, 0, 0), 8);
    EXPECT_EQ(at(b, 3, 1), 1);
    // Rectangles are x, y, width, height. The source is 1 2 over 5 6; a clockwise quarter turn
    // brings the 5 to the top left, which lands at x 2, y 0 in b.
    PlatRect from{0, 0, 2, 2}, to{2, 0, 2, 2};
    ASSERT_EQ(plat_ddblit(a, &from, b, &to, PLAT_BLIT_ROT90), PLAT_DD_OK);
    EXPECT_EQ(at(b, 2, 0), 5);
    // Reaches x 5 and y 3 on a 4 by 2 surface. Such a rectangle is refused, not clipped, for blits
    // and fills alike.
    PlatRect outside{3, 1, 2, 2};
    EXPECT_EQ(plat_ddblit(a, &outside, b, nullptr, 0), PLAT_DD_FAILED);
    EXPECT_EQ(plat_ddfill(b, &outside, 0), PLAT_DD_FAILED);
    // Modes the backend lists, and one it does not.
    PlatDisplayMode modes[PLAT_MAXMODES];
    EXPECT_GT(plat_ddmodes(modes, PLAT_MAXMODES), 0);
    EXPECT_EQ(plat_ddsetmode(333, 222, 16, 0), PLAT_DD_FAILED);
}
