#include "frontend/standin3d.h"

#include <cstdio>
#include <cstring>

#include "font/font3d.h"
#include "grodx/cube.h"
#include "grodx/dyntexture.h"
#include "grodx/fontdtex.h"
#include "grodx/grodex.h"
#include "grodx/rdraw.h"
#include "grodx/rmath.h"
#include "win/window.h"

namespace {
constexpr int32_t BOXW = 200, BOXH = 160;
bool Running = false;
bool OwnDriver = false;   // loaded here, not by the display choice
DynTexture *CubeTexture = nullptr;
uint16_t Box[BOXW * BOXH];
uint16_t Texels[64 * 64];
}  // namespace

bool DEMO3D_Start(const char *folder) {
    if (!GRODEX_loaded()) {
        GRODEX_setdriverfolder(folder);
        if (!GRODEX_setdriver("softtri")) {
            fprintf(stderr, "velmora: warning: the 3D driver \"softtri\" did not load\n");
            return false;
        }
        OwnDriver = true;
    }
    if (!halstarted() && !starthal(1)) {
        fprintf(stderr, "velmora: warning: the 3D driver did not start\n");
        return false;
    }
    auto &t = GrodexDriverTable;
    t.setvideomode(1, 2, 1);
    rcubetexture(Texels);
    CubeTexture = DTEX_create(64, 64, TEXTURE_RGB_565, 0, "cube");
    DTEX_update(CubeTexture, Texels, nullptr);
    DTEX_uploadall();
    FONT_setops(&FontDtexOps);
    FONT_open();
    if (FontRecord *f = FONT_defaultfont()) {
        FONT_setattr(f, 8, int32_t(0xFFFFE060));
        FONT_setattr(f, 3, 0x18000);   // taller letters
    }
    Running = true;
    printf("velmora: 3D driver %s started; cube and 3D text through %d dynamic texture types\n",
           t.about ? t.about()->name : "?", DynTextureTypeCount);
    return true;
}

void DEMO3D_Draw(int32_t frame, int32_t x, int32_t y) {
    if (!Running || CurrentWindow.bpp != 16)
        return;
    auto &t = GrodexDriverTable;
    t.window(2);
    t.clearwindow();
    DTEX_settexture(CubeTexture);
    rsetviewaspect(0, 0, BOXW, BOXH, 1.0f, 1000.0f, 0.1f);
    rsetvertexformat(0);
    const float position[3] = {0, 0, 4.0f};
    rdrawcube(static_cast<float>(frame) / 240.0f, position, 1.0f);
    if (FontRecord *f = FONT_defaultfont()) {
        FONT_setattr(f, 1, (frame % 64 < 32 ? frame % 32 : 32 - frame % 32) * 512);   // a slant that rocks
        FONT_drawtext(f, 40, 140, 0.5f, "3D text");
    }
    t.readrect(0, 0, BOXW, BOXH, Box);
    t.window(0);
    for (int32_t r = 0; r < BOXH; ++r)
        for (int32_t c = 0; c < BOXW; ++c) {
            int32_t px = x + c, py = y + r;
            uint16_t p = Box[r * BOXW + c];
            if (p && px >= CurrentWindow.minx && px < CurrentWindow.maxx && py >= CurrentWindow.miny &&
                py < CurrentWindow.maxy)
                memcpy(windowpixel(CurrentWindow, px, py), &p, 2);
        }
}

void DEMO3D_Stop() {
    if (!Running)
        return;
    Running = false;
    FONT_close();
    FONT_setops(nullptr);
    DTEX_freeall();
    CubeTexture = nullptr;
    if (OwnDriver) {
        stophal(0);
        GRODEX_closedll();
        OwnDriver = false;
    }
}
