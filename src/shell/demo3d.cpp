#include "shell/demo3d.h"

#include <cstdio>
#include <cstring>

#include "grodx/cube.h"
#include "grodx/grodex.h"
#include "grodx/rdraw.h"
#include "grodx/rmath.h"
#include "win/window.h"

namespace {
constexpr int32_t BOXW = 200, BOXH = 160;
bool Running = false;
GrodexValue Texture = 0;
uint16_t Box[BOXW * BOXH];
uint16_t Texels[64 * 64];
}  // namespace

bool DEMO3D_Start(const char *folder) {
    GRODEX_setdriverfolder(folder);
    if (!GRODEX_setdriver("softtri") || !starthal(1)) {
        fprintf(stderr, "velmora: warning: the 3D driver \"softtri\" did not start\n");
        return false;
    }
    auto &t = GrodexDriverTable;
    t.setvideomode(1, 2, 1);
    rcubetexture(Texels);
    Texture = t.talloc(64, 64, GRODEX_TEX_565, 0, 1);
    t.tupdate(Texture, Texels, nullptr);
    Running = true;
    printf("velmora: 3D driver softtri started\n");
    return true;
}

void DEMO3D_Draw(int32_t frame, int32_t x, int32_t y) {
    if (!Running || CurrentWindow.bpp != 16)
        return;
    auto &t = GrodexDriverTable;
    t.window(2);
    t.clearwindow();
    t.settexture(Texture);
    rsetviewaspect(0, 0, BOXW, BOXH, 1.0f, 1000.0f, 0.1f);
    rsetvertexformat(0);
    const float position[3] = {0, 0, 4.0f};
    rdrawcube(static_cast<float>(frame) / 240.0f, position, 1.0f);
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
    stophal(0);
    GRODEX_closedll();
}
