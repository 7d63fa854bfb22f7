/*
 * Adds a textured cube and a line of 3D text to the 2D picture through the loaded 3D driver.
 * DEMO3D_Start builds the texture and opens the font, DEMO3D_Draw renders one frame inside a
 * clipped box, and DEMO3D_Stop releases both; the Running flag makes drawing and stopping do
 * nothing unless the start succeeded.
 */
#include "frontend/standin3d.h"

#include <cstdio>

#include "font/font3d.h"
#include "grodx/cube.h"
#include "grodx/dyntexture.h"
#include "grodx/fontdtex.h"
#include "grodx/grodex.h"
#include "grodx/hal.h"
#include "grodx/rdraw.h"
#include "grodx/rmath.h"
#include "win/display.h"
#include "win/window.h"

namespace {
constexpr int32_t BOXW = 200, BOXH = 160;
bool Running = false;
DynTexture *CubeTexture = nullptr;
// Sized for the 64 by 64 texture created below, one 16-bit RGB 565 texel each.
uint16_t Texels[64 * 64];
}  // namespace

bool DEMO3D_Start() {
    // The driver is the display's: chosen, loaded and started at start-up.
    if (!GRODEX_loaded() || !halstarted() || !HalHooks.initgraphics) {
        fprintf(stderr, "velmora: warning: the display does not run through the 3D driver; the stand-in picture "
                        "has no cube and no 3D text\n");
        return false;
    }
    auto &t = GrodexDriverTable;
    rcubetexture(Texels);
    CubeTexture = DTEX_create(64, 64, TEXTURE_RGB_565, 0, "cube");
    DTEX_update(CubeTexture, Texels, nullptr);
    DTEX_uploadall();
    // The font's texture operations are installed before the font is opened, and removed only
    // after it is closed.
    FONT_setops(&FontDtexOps);
    FONT_open();
    if (FontRecord *f = FONT_defaultfont()) {
        FONT_setattr(f, 8, int32_t(0xFFFFE060));
        FONT_setattr(f, 3, 0x18000);   // taller letters
    }
    Running = true;
    printf("velmora: 3D driver %s draws the cube and 3D text into its page through %d dynamic texture types\n",
           t.about ? t.about()->name : "?", DynTextureTypeCount);
    return true;
}

void DEMO3D_Draw(int32_t frame, int32_t x, int32_t y) {
    // Driver and depth are tested again on each frame, so a display that changed after the start
    // is skipped.
    if (!Running || !HalHooks.initgraphics || !halstarted() || DisplayDepth != 16)
        return;
    auto &t = GrodexDriverTable;
    // The library's lock on the page goes first; the driver draws into the
    // same page, over the 2D picture, inside the box.
    clearcurrentwindow();
    t.window(2);
    t.clip(x, y, x + BOXW, y + BOXH);
    DTEX_settexture(CubeTexture);
    rsetviewaspect(x, y, BOXW, BOXH, 1.0f, 1000.0f, 0.1f);
    rsetvertexformat(0);
    const float position[3] = {0, 0, 4.0f};
    rdrawcube(static_cast<float>(frame) / 240.0f, position, 1.0f);
    if (FontRecord *f = FONT_defaultfont()) {
        // The slant climbs from 0 at frame 0 to 32 * 512 = 16384 at frame 32, then falls to 512 at
        // frame 63 and starts over.
        FONT_setattr(f, 1, (frame % 64 < 32 ? frame % 32 : 32 - frame % 32) * 512);   // a slant that rocks
        FONT_drawtext(f, static_cast<float>(x + 40), static_cast<float>(y + 140), 0.5f, "3D text");
    }
    // Widens the clip from the box to the whole display again, so later drawing is not cut to it.
    t.clip(0, 0, DisplayWidth.load(), DisplayHeight.load());
    t.window(0);
}

void DEMO3D_Stop() {
    if (!Running)
        return;
    Running = false;
    FONT_close();
    FONT_setops(nullptr);
    DTEX_freeall();
    // DTEX_freeall has released the texture, so the pointer must not outlive it.
    CubeTexture = nullptr;
}
