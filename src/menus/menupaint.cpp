/*
 * Draws the menus' text, boxes, frames and panels through a replaceable table of function
 * pointers. The MPAINT_ functions are the way in: each goes through its entry of MenuPaint, and
 * draws nothing or returns a default where the entry is null. The default entries pass boxes to
 * the HUD and draw text with the built-in 8-pixel font, whose glyphs also reach the HUD as boxes
 * one row high. The text colour travels in a file-wide variable, so it has to be set before each
 * string is drawn.
 */
#include "menus/menupaint.h"

#include <cstring>

#include "font/font.h"
#include "scene/hud.h"
#include "win/mainwin.h"
#include "win/shape.h"

namespace {

// Set before fortextxy, because the blitter is passed no colour.
uint32_t GlyphColour;

// One-bit glyphs become one box per run of set pixels in a row.
void glyphruns(int32_t x, int32_t y, const uint8_t *sheet, int32_t sx, int32_t sy, int32_t w, int32_t h,
               int32_t rowbytes) {
    if (!sheet || rowbytes <= 0) return;
    const uint8_t *pixels = sheet + sizeof(ShapeHeader);
    for (int32_t row = 0; row < h; ++row) {
        const uint8_t *src = pixels + int64_t(sy + row) * rowbytes;
        int32_t start = -1;
        // One column past the edge counts as unset and closes a run that reaches it. Bits run from
        // the high end: a byte of 0x3C opens a run at column 2, closes it at 6 and draws one box 4
        // wide.
        for (int32_t col = 0; col <= w; ++col) {
            const int32_t p = sx + col;
            const bool on = col < w && (src[p >> 3] & (0x80 >> (p & 7)));
            if (on && start < 0) start = col;
            if (!on && start >= 0) {
                HUD_FillRect(x + start, y + row, col - start, 1, GlyphColour);
                start = -1;
            }
        }
    }
}

// Runs f with the built-in font set and puts the caller's text state back afterwards. f must
// return a value, since the result is kept across the restore; that is why text returns 0.
template <typename F>
auto withfont(F f) {
    TextStateRecord keep;
    savetextstate(&keep);
    setfont(builtinfont8());
    auto r = f();
    restoretextstate(&keep);
    return r;
}

int32_t width(const char *text) {
    if (!text) return 0;
    return withfont([&] { return textpixels(text); });
}

void text(int32_t x, int32_t y, const char *t, uint32_t colour, int32_t shadow) {
    if (!t) return;
    y += (MPAINT_LinePitch() - 8) / 2;   // the 8-pixel font in the middle of its row
    withfont([&] {
        TextState.blitter = glyphruns;
        // The shadow goes first so that the coloured text lies over it.
        if (shadow) {
            GlyphColour = 0xFF000000u;
            fortextxy(t, x + 1, y + 1);
        }
        GlyphColour = colour;
        fortextxy(t, x, y);
        return 0;
    });
}

void fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) { HUD_FillRect(x, y, w, h, colour); }
// HUD_FrameRect takes the far corner, HUD_FillRect a width and height.
void frame(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t thickness) {
    HUD_FrameRect(x, y, x + w, y + h, colour, thickness);
}
void greypanel(int32_t x, int32_t y, int32_t w, int32_t h) {
    HUD_FillRect(x, y, w, h, 0xC0404040u);
    HUD_FrameRect(x, y, x + w, y + h, 0xFFC0C0C0u, 1);
}
void mark(int32_t x, int32_t y, int32_t w, int32_t h) { OVERLAY_MarkRect(x, y, w, h); }
int32_t screenwidth() { return DisplayWidth.load() > 0 ? DisplayWidth.load() : 640; }
int32_t screenheight() { return DisplayHeight.load() > 0 ? DisplayHeight.load() : 480; }
// Twice the line spacing plus the font's height, at the overlay's scale.
int32_t linepitch() {
    // Truncated, with 12 as the floor: a screen 800 wide gives 15, 1280 gives 24, and 320 gives 6,
    // raised to 12.
    const int32_t l = int32_t(12.0f * MPAINT_Scale());
    return l < 12 ? 12 : l;
}

}  // namespace

const MenuPaintOps MenuPaintDefault = {width, text, fill, frame, greypanel, mark, screenwidth, screenheight,
                                       linepitch};
// A writable copy; MenuPaintDefault stays as the set to go back to.
MenuPaintOps MenuPaint = MenuPaintDefault;

int32_t MPAINT_Width(const char *t) { return t && MenuPaint.width ? MenuPaint.width(t) : 0; }
int32_t MPAINT_ScreenWidth() { return MenuPaint.screenwidth ? MenuPaint.screenwidth() : 640; }
int32_t MPAINT_ScreenHeight() { return MenuPaint.screenheight ? MenuPaint.screenheight() : 480; }
float MPAINT_Scale() { return float(MPAINT_ScreenWidth()) / 640.0f; }
float MPAINT_VScale() { return float(MPAINT_ScreenHeight()) / 480.0f; }
int32_t MPAINT_LinePitch() { return MenuPaint.linepitch ? MenuPaint.linepitch() : 12; }
void MPAINT_Text(int32_t x, int32_t y, const char *t, uint32_t colour, int32_t shadow) {
    if (t && MenuPaint.text) MenuPaint.text(x, y, t, colour, shadow);
}
void MPAINT_TextCentred(int32_t centre, int32_t y, const char *t, uint32_t colour, int32_t shadow) {
    MPAINT_Text(centre - MPAINT_Width(t) / 2, y, t, colour, shadow);
}
void MPAINT_TextRight(int32_t right, int32_t y, const char *t, uint32_t colour, int32_t shadow) {
    MPAINT_Text(right - MPAINT_Width(t), y, t, colour, shadow);
}
void MPAINT_Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    if (MenuPaint.fill) MenuPaint.fill(x, y, w, h, colour);
}
void MPAINT_Frame(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t thickness) {
    if (MenuPaint.frame) MenuPaint.frame(x, y, w, h, colour, thickness);
}
void MPAINT_GreyPanel(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (MenuPaint.greypanel) MenuPaint.greypanel(x, y, w, h);
}
void MPAINT_Mark(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (MenuPaint.mark) MenuPaint.mark(x, y, w, h);
}
