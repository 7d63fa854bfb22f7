// The display as the windows and shapes see it: its depth and mode, and the
// surface lock that a video window holds while it is current.
#pragma once
#include <cstdint>

#include "win/mainwin.h"   // DisplayWidth, DisplayHeight, DisplayFlags, DisplayChangeHook

struct Window;

extern int32_t DisplayDepth;   // bits per pixel of the display, 0 before one is set
extern int32_t DisplayPages;

int32_t isdisplaymodex();

// Locks the window's surface (a surface already locked succeeds at once,
// another one is unlocked first); a window without a surface only releases
// whatever is locked. 1 on success.
int32_t lockwindowsurface(Window *window);
void releasesurfacelock();
// Lets waiting threads past the surface lock between long runs of drawing;
// 0 when the surface could not be locked again.
int32_t relockcurrent();
