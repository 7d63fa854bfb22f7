// Movie frames on the screen: the packed 7-bit YUV frame buffer converted in
// software into the current window at 15 or 16 bits a pixel, at its own size
// (scale mode 0) or doubled (1 rows apart, 2 rows blended, 3 also widened
// between pixels). The display has no video surfaces, so software is the
// only method.
#pragma once
#include <cstdint>

constexpr int32_t YUV_SOFTWARE = 2;
constexpr int32_t YUV_SECONDPASS = 153600;   // pixels drawn before the second pass yields the lock

void YUV_SetupDisplay(int32_t x, int32_t y, int32_t width, int32_t height, int32_t scale, int32_t softwareonly);
int32_t YUV_DisplayMethod();
// One frame at the set-up position; rowunits is the buffer's row in units
// (0: width / 2).
void YUV_ShowFrame(const uint32_t *frame, int32_t rowunits = 0);
void YUV_ReleaseSurface();
// The colour tables (FrameColours) for a window depth of 15 or 16.
void YUV_BuildTables(int32_t depth);
// 0; -1 for a scale mode outside 0..3; -2 for a window that is not 15 or 16
// bits a pixel. Draws into CurrentWindow within its clip.
int32_t YUV_BlitFrame(int32_t x, int32_t y, const uint32_t *frame, int32_t width, int32_t height, int32_t scale,
                      int32_t rowunits = 0);
// What the second pass of a large doubled frame calls to yield the display
// lock (tests replace it); yieldsurfacelock unless set.
extern int32_t (*YuvYieldLock)();
