// 3D text drawn by the software driver: the font's page is a dynamic
// texture (4-4-4-4 converted for a driver that has only 8-8-8-8), its quads
// land where their extent says, in the ink's colour.
#include <gtest/gtest.h>

#include <vector>

#include "cmn/memory.h"
#include "font/font3d.h"
#include "grodx/dyntexture.h"
#include "grodx/fontdtex.h"
#include "grodx/grodex.h"
#include "plat/window.h"
#include "win/threads.h"

TEST(Font3DDriver, TextReachesTheDriversPage) {
    initdefaultmem();
    initthreads();
    ASSERT_TRUE(plat_selectwindowbackend("headless"));
    GRODEX_setdriverfolder(VELMORA_DRIVER_DIR);
    ASSERT_EQ(GRODEX_setdriver("!softtri"), 1);
    ASSERT_EQ(starthal(1), 1);
    auto &t = GrodexDriverTable;
    t.setvideomode(1, 2, 1);
    FONT_setops(&FontDtexOps);
    FONT_open();
    FontRecord *f = FONT_defaultfont();
    ASSERT_NE(f, nullptr);
    auto *page = static_cast<FontPage *>(f->page);
    EXPECT_EQ(DynTextureTypes[page->texture->type].format, TEXTURE_ARGB_8888);
    FONT_setattr(f, 8, int32_t(0xFFFF0000));   // red ink

    t.window(2);
    t.clearwindow();
    FONT_drawtext(f, 40, 30, 0.5f, "HH");
    float x, y, w, h;
    FONT_textextent(f, "HH", &x, &y, &w, &h);
    std::vector<uint16_t> pixels(100 * 60);
    t.readrect(0, 0, 100, 60, pixels.data());
    int32_t inside = 0, outside = 0;
    for (int32_t py = 0; py < 60; ++py)
        for (int32_t px = 0; px < 100; ++px) {
            uint16_t p = pixels[size_t(py) * 100 + size_t(px)];
            bool in = px >= 40 + x && px < 40 + x + w && py >= 30 + y && py < 30 + y + h;
            if (p) {
                (in ? inside : outside) += 1;
                if (in) {
                    EXPECT_EQ(p & 0x07FF, 0) << px << "," << py;   // red only
                }
            }
        }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);

    // After a reset of the driver's textures the page is made resident again.
    DTEX_reset();
    t.clearwindow();
    FONT_drawtext(f, 40, 30, 0.5f, "HH");
    t.readrect(0, 0, 100, 60, pixels.data());
    int32_t again = 0;
    for (uint16_t p : pixels) again += p != 0;
    EXPECT_EQ(again, inside);
    t.window(0);
    FONT_close();
    FONT_setops(nullptr);
    DTEX_freeall();
    stophal(1);
    GRODEX_closedll();
    deinitmem();
}
