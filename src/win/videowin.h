// Video windows: descriptors over display surfaces (no pixels of their own),
// and the zone manager that shows a frame by copying only the rectangles
// that changed in it or in the frame before.
#pragma once
#include <cstdint>

#include "win/window.h"

constexpr int32_t VIDWIN_MAXWIDTH = 2400;
constexpr int32_t VIDWIN_MAXHEIGHT = 1600;
constexpr int32_t VIDWIN_DISPLAY = -1;   // makevideowindow targets: the display window's descriptor,
constexpr int32_t VIDWIN_LIBRARY = -2;   // the library window's; any other value is a memory type

int32_t initvideowindow(Window *window, int32_t width, int32_t height, int32_t pitch, int32_t bpp, uint8_t *pixels,
                        void *surface);
Window *makevideowindow(int32_t width, int32_t height, int32_t pitch, int32_t bpp, int32_t target, uint8_t *pixels,
                        void *surface);
// After each lock: the pixels, and a new row table when the pitch changed.
void updatevideowindow(Window *window, int32_t pitch, uint8_t *pixels);
void removevideowindow(Window *window);
Window *videowindowdefadr(int32_t width, int32_t height, int32_t bpp, int32_t target);
void movevideowindow(Window *source, Window *destination, int32_t x, int32_t y, int32_t keyed);
void fillvideowindow(Window *window, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
void setwindowclip(Window *window, int32_t minx, int32_t miny, int32_t maxx, int32_t maxy);

// Zones: inclusive rectangles.
struct ZoneRect {
    int32_t minx, miny, maxx, maxy;
};
using ZoneClearRoutine = void (*)();
void zoneinit(ZoneClearRoutine clear, int32_t n);
void zonefree();
void zonenew();
void zoneadd(int32_t x, int32_t y);
void zonerect(int32_t x, int32_t y, int32_t w, int32_t h);
void zoneflip();
int32_t zoneintersect(ZoneRect *out, const ZoneRect *a, const ZoneRect *b);
void zoneaddpiece(const ZoneRect *r);
void zonemerge();
// The zone manager's lists, which the front end's own copy path shares.
struct ZoneManagerState {
    ZoneRect *block = nullptr;   // "KXZone %d": three lists of n
    int32_t n = 0;
    ZoneRect *lists[3] = {};     // this frame, last frame, merged
    int32_t counts[3] = {};
    int32_t growing = -1;        // index in this frame's list
    ZoneClearRoutine clear = nullptr;
    int32_t clearsdue = 0;       // full redraws still due (2 after zoneinit)
    int32_t registered = 0;
    int32_t dropped = 0;
};
extern ZoneManagerState ZoneManager;
// The lists, for tests: 0 this frame, 1 last frame, 2 merged.
int32_t zonecount(int32_t list);
const ZoneRect *zonelist(int32_t list);
// Zones and pieces a full list could not take since zoneinit.
int32_t zonesdropped();
