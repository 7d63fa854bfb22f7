// The front end's half of the dirty zones and the present of a page: on the
// 2D path the library's zone manager, on the 3D-device path a copy of the
// zones from the 640 x 480 work window to the driver's page (keeping the
// library's zone lists), and during a ball game the scene's ZONE3D list.
#pragma once
#include <cstdint>

#include "win/videowin.h"

struct Window;

constexpr int32_t FE_PAGEZONES = 1000;

// The window the pages are drawn into on the 3D-device path (the page
// engine makes it); the device kind is the scene's (SceneDevice.kind).
struct FeDisplayRecord {
    Window *work;
};
extern FeDisplayRecord FeDisplay;

// In a ball game ZONE3D_Init(n), else the library's zoneinit.
void FE_ZoneInit(ZoneClearRoutine redraw, int32_t n);
// The box one pixel wider and higher as a zone; in a ball game a ZONE3D zone,
// and only while the camera's first word is non-zero.
void FE_ZoneAdd(int32_t x, int32_t y, int32_t w, int32_t h);
// Shows the frame on the path in use.
void FE_Present();
// The 3D-device path: the previous and current zones merged (each into the
// first merged zone it overlaps, else appended), copied from the work window
// to the screen, then the current zones (or the whole window while full
// redraws are due) redrawn into the work window, and the lists swapped.
void FE_ZoneFlip();
