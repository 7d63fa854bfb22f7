// The display run through the 3D driver: the five hooks, start-up through the
// driver, the Windows over the driver's pages, their locks and the page flip.
#pragma once
#include <cstdint>

#include "drivers/grodexdriver.h"
#include "win/window.h"

struct HalHooksRecord {
    void (*restoregraphics)();
    int32_t (*initgraphics)(int32_t width, int32_t height, int32_t depth);
    int32_t (*selectwindow)(Window *window);
    void (*pageflip)();
    void (*setupwindow)(int32_t n, void *surface, Window *window);
};
extern HalHooksRecord HalHooks;

int32_t inithal();
void restorehal();
int32_t fxinitgraphics(int32_t width, int32_t height, int32_t depth);
void hal_restoregraphics();
int32_t hal_selectwindow(Window *window);
int32_t hal_lockwindow(Window *window, int32_t n);
void hal_unlockwindow();
void hal_pageflip();
void hal_setupwindow(int32_t n, void *surface, Window *window);
void hal_setdisplaysize(int32_t width, int32_t height, int32_t depth);
int32_t hal_findmode(int32_t width, int32_t height, int32_t depth, int32_t buffers, int32_t field);
void hal_lockdisplay();
void hal_unlockdisplay();
// After the driver's mode changed while graphics is up: the display and
// library windows over its new pages, their row tables at the new pitch,
// the display size and the screen the pages are presented on. 1, or 0 when
// no screen of the new size could be had. Nothing to do while graphics is
// down or the display is the library's own.
int32_t hal_modechanged();
// The lock record held, or null.
const GrodexLock *hal_heldlock();
