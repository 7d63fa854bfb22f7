#include "win/display.h"

#include "win/threads.h"
#include "win/window.h"

int32_t DisplayDepth = 0;
int32_t DisplayPages = 0;

namespace {
void *g_locked = nullptr;   // the surface held locked, or null
}

int32_t isdisplaymodex() { return 0; }

int32_t lockwindowsurface(Window *window) {
    void *surface = window ? window->surface : nullptr;
    if (surface && surface == g_locked)
        return 1;
    releasesurfacelock();
    if (!surface)
        return 1;
    g_locked = surface;
    DisplaySurfaceLocked.store(1, std::memory_order_relaxed);
    return 1;
}

void releasesurfacelock() {
    if (!g_locked)
        return;
    g_locked = nullptr;
    DisplaySurfaceLocked.store(0, std::memory_order_relaxed);
}

int32_t relockcurrent() { return CurrentWindow.surface ? (g_locked == CurrentWindow.surface) : 1; }
