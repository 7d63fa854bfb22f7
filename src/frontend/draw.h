// Drawing a page's elements into the current window, and the thin layer over
// the library's 2D routines that the front end and its screens call. The
// zone manager runs FE_DrawAll once per dirty zone with the clip set to it;
// elements outside the clip are skipped, so a frame costs what changed.
#pragma once
#include <cstdint>

#include "frontend/layout/element.h"

// The in-game flag: set while a ball game runs. The in-game menus then use
// this drawing, which must not change the game's fonts or text colours, and
// the zones go to the ball game's own list.
extern int32_t FeInGame;

constexpr int32_t FE_WRAPLINES = 4;        // lines a wrapped text shows
constexpr int32_t FE_LINECHARS = 255;      // characters of one wrapped line
constexpr int32_t FE_MAXWORDS = 128;       // words a wrap considers

int32_t FE_TextWidth(const char *text);                // the current font's extents
void FE_SetFont(const void *font);                     // nothing in a ball game, or when current
void FE_SetTextColour(uint32_t foreground, uint32_t background);   // pixel values; nothing in a ball game
void FE_BlendRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb);   // by the colour's alpha
void FE_FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pixel);
void FE_FrameRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t pixel);  // (x, y) .. (x + w - 1, y + h - 1)
// 1 when the box clipped to the current window's clip keeps a positive size.
int32_t FE_IsOnScreen(const FeElement *e);

// The redraw callback: every element of the draw list not changed, shown
// and on screen, by its draw hook or by type, in list order.
void FE_DrawAll();
void FE_DrawShapeElem(const FeElement *e);
void FE_DrawRectElem(const FeElement *e);
// Text in a box: one line at the top, or wrapped to four lines centred
// vertically; align 0 left, 1 centred, 2 right (others left).
void FE_DrawText(const char *text, int32_t x, int32_t y, int32_t w, int32_t h, int32_t align, int32_t wrap,
                 int32_t spacing);
// The height of a line of the current font, measured on a fixed sample.
int32_t FE_LineHeight();
