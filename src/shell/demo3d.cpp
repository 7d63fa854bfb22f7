/*
 * Loads the softtri driver, draws a turning cube through GrodexDriverTable and closes the driver
 * again. Loaded guards the teardown and, together with halstarted, decides whether DEMO3D_Draw
 * does anything, so a draw before the display runs is simply skipped.
 */
#include "shell/demo3d.h"

#include <cstdio>

#include "grodx/cube.h"
#include "grodx/grodex.h"
#include "grodx/hal.h"
#include "grodx/rdraw.h"
#include "grodx/rmath.h"
#include "win/display.h"
#include "win/window.h"

namespace {
constexpr int32_t BOXW = 200, BOXH = 160;
bool Loaded = false;
GrodexValue Texture = 0;
uint16_t Texels[64 * 64];
}  // namespace

bool DEMO3D_TakeDisplay(const char *folder) {
    GRODEX_setdriverfolder(folder);
    if (!GRODEX_setdriver("softtri")) {
        fprintf(stderr, "velmora: warning: the 3D driver \"softtri\" did not load; the display is the library's own\n");
        return false;
    }
    inithal();
    Loaded = true;
    // A handle belongs to the driver that gave it out; zero makes the first draw after this load
    // upload the texture again.
    Texture = 0;
    return true;
}

void DEMO3D_GiveBack() {
    if (!Loaded)
        return;
    // Cleared so that a second call does nothing.
    Loaded = false;
    restorehal();
    GRODEX_closedll();
}

bool DEMO3D_Running() { return Loaded && halstarted(); }

void DEMO3D_Draw(int32_t frame, int32_t x, int32_t y) {
    if (!DEMO3D_Running() || DisplayDepth != 16)
        return;
    auto &t = GrodexDriverTable;
    if (!Texture) {
        rcubetexture(Texels);
        Texture = t.talloc(64, 64, GRODEX_TEX_565, 0, 1);
        t.tupdate(Texture, Texels, nullptr);
    }
    // The library's lock on the page goes first; the driver draws into it.
    clearcurrentwindow();
    t.window(2);
    // Confines the cube to its box: at 420, 300 that ends at 620, 460.
    t.clip(x, y, x + BOXW, y + BOXH);
    t.settexture(Texture);
    rsetviewaspect(x, y, BOXW, BOXH, 1.0f, 1000.0f, 0.1f);
    rsetvertexformat(0);
    const float position[3] = {0, 0, 4.0f};
    rdrawcube(static_cast<float>(frame) / 240.0f, position, 1.0f);
    // Widens the clip to the whole display again, so later driver drawing is not cut to the box.
    t.clip(0, 0, DisplayWidth.load(), DisplayHeight.load());
    t.window(0);
}
