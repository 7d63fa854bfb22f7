// The display modes and the driver kind as the in-game menus see them: the
// menus sit below the program, so it hands them these calls.
#include "app/dispmode.h"
#include "app/startup.h"
#include "menus/menu.h"

namespace {
int32_t modecount() { return DisplayModeList.count; }
void modesize(int32_t i, int32_t *w, int32_t *h, int32_t *depth) {
    if (i < 0 || i >= DisplayModeList.count || i >= DISPLAY_MAXMODES) return;
    const DisplayModeRecord &m = DisplayModeList.modes[i];
    *w = m.width;
    *h = m.height;
    *depth = m.depth;
}
int32_t currentmode() { return DisplayModeList.index; }
int32_t setmode(int32_t n) { return DISPLAY_SetMode(n); }
int32_t driverkind() { return DriverKind; }
}  // namespace

void APP_FillMenuWorld() {
    MenuWorld.modecount = modecount;
    MenuWorld.modesize = modesize;
    MenuWorld.currentmode = currentmode;
    MenuWorld.setmode = setmode;
    MenuWorld.driverkind = driverkind;
}
