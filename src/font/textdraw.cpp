/*
 * Draws strings glyph by glyph into the current window and measures them with the same loop.
 * fortext reads codes through the state's reader and hands each glyph's sheet rectangle to the
 * blitter in TextState; inittextdraw picks that blitter by sheet depth and smoothing, and
 * textnextents swaps in one that just grows a bounding box. Smoothed text needs the fontdraw
 * block, a 16-entry colour ramp followed by a blend table for 8-bit windows, so inittextdraw has
 * to run first. Helpers for fading a colour and for framing and blending rectangles follow.
 */
#include <algorithm>
#include <cstring>

#include "cmn/abort.h"
#include "cmn/memory.h"
#include "font/font.h"
#include "win/draw2d.h"
#include "win/fill.h"
#include "win/palette.h"
#include "win/pixels.h"
#include "win/shape.h"
#include "win/window.h"

namespace {

const uint8_t *sheetpixels(const uint8_t *sheet) { return sheet + sizeof(ShapeHeader); }

uint32_t *drawramp() { return reinterpret_cast<uint32_t *>(TextState.fontdraw); }
// The table follows the ramp's 16 entries of 4 bytes. Without the null test a missing block would
// give address 64, which later checks would take for a table.
uint8_t *blendtable() { return TextState.fontdraw ? TextState.fontdraw + 64 : nullptr; }

void buildtextblend8() { makeblendtable8(drawramp(), blendtable()); }

// Fills the ramp premultiplied, so the blitters add an entry without scaling it again. Level 5
// gets alpha 255 * 5 / 15 = 85, and a red of 200 becomes 200 * 5 / 15 = 66.
void buildtextalpha(uint32_t foreground) {
    uint32_t *ramp = drawramp();
    if (!ramp)
        return;
    uint32_t c = getargb(foreground);
    for (uint32_t i = 0; i < 16; ++i)
        ramp[i] = (255 * i / 15) << 24 | (((c >> 16) & 255) * i / 15) << 16 | (((c >> 8) & 255) * i / 15) << 8 |
                  (c & 255) * i / 15;
    if (CurrentWindow.bpp <= 8)
        buildtextblend8();
}

// 1-bit sheets: each set bit writes the foreground in the window's pixel size.
void fortext1(int32_t x, int32_t y, const uint8_t *sheet, int32_t sx, int32_t sy, int32_t w, int32_t h,
              int32_t rowbytes) {
    const Window &win = CurrentWindow;
    int32_t bpp = win.bpp, bytes = bpp == 15 ? 2 : bpp / 8;
    if (bpp != 8 && bpp != 15 && bpp != 16 && bpp != 24 && bpp != 32) {
        ERROR_SITE("font\\textpc", "fortext1");
        MAIN_FatalExit("fortext1 - BLIT TO %d BPP NOT IMPLEMENTED.\n", bpp);
        return;
    }
    if (!win.rows)
        return;
    // Clipping works in glyph columns and rows: these are the first visible ones, while w and h
    // below become end limits, not sizes. With x = -3, minx = 0 and w = 8, columns 3 to 7 are
    // drawn.
    int32_t skipleft = x < win.minx ? win.minx - x : 0, skiptop = y < win.miny ? win.miny - y : 0;
    if (x + w > win.maxx)
        w = win.maxx - x;
    if (y + h > win.maxy)
        h = win.maxy - y;
    if (w <= skipleft || h <= skiptop)
        return;
    // Rounded down to a multiple of 8 so that bit 0 is a byte's high bit. For skipleft 10 the loop
    // starts at column 8 and passes over 8 and 9. The glyph must start on a whole sheet byte.
    int32_t from = skipleft & ~7;
    uint32_t value = TextState.foreground;
    const uint8_t *pixels = sheetpixels(sheet);
    for (int32_t row = skiptop; row < h; ++row) {
        const uint8_t *src = pixels + int64_t(sy + row) * rowbytes + (sx + from) / 8;
        uint8_t *dst = windowpixel(win, x + from, y + row);
        for (int32_t col = from; col < w; ++col) {
            int32_t bit = col - from;
            if (col < skipleft)
                continue;
            if (src[bit >> 3] & (0x80 >> (bit & 7)))
                memcpy(dst + int64_t(col - from) * bytes, &value, size_t(bytes));
        }
    }
}

inline uint32_t level4(const uint8_t *row, int32_t sx, int32_t i) {
    int32_t p = sx + i;
    return (p & 1) ? row[p >> 1] & 15 : row[p >> 1] >> 4;
}

// 4-bit sheets, smoothed: each level's ramp entry blended into the window.
void fortext4smooth(int32_t x, int32_t y, const uint8_t *sheet, int32_t sx, int32_t sy, int32_t w, int32_t h,
                    int32_t rowbytes) {
    const Window &win = CurrentWindow;
    const uint32_t *ramp = drawramp();
    if (!ramp || !win.rows)
        return;
    const uint8_t *pixels = sheetpixels(sheet);
    // Glyphs wholly inside a memory window are written directly at 16 or 8 bits; the rest go
    // through blendpixel. The strict right and bottom tests send a glyph ending exactly on maxx or
    // maxy that way too.
    bool inside = win.kind == WIN_MEMORY && x >= win.minx && x < win.maxx && y >= win.miny && y < win.maxy &&
                  x + w >= win.minx && x + w < win.maxx && y + h >= win.miny && y + h < win.maxy;
    for (int32_t row = 0; row < h; ++row) {
        const uint8_t *src = pixels + int64_t(sy + row) * rowbytes;
        for (int32_t i = 0; i < w; ++i) {
            uint32_t level = level4(src, sx, i);
            uint32_t e = ramp[level];
            if (inside && win.bpp == 16) {
                uint32_t a = e >> 24;
                if (a < 16)
                    continue;
                uint8_t *p = windowpixel(win, x + i, y + row);
                uint16_t d;
                memcpy(&d, p, 2);
                uint32_t out;
                if (a >= 252) {
                    out = argbto565(e, false);
                } else {
                    // Widens the window's 5- and 6-bit channels to 8 bits while scaling them by
                    // the uncovered share, then adds the ink. At alpha 85 a red of 31 leaves 31 *
                    // 170 >> 5 = 164; ink red 66 makes 230, stored as 28. The limit of 255 stops a
                    // custom ramp from spilling into the next channel.
                    uint32_t k = 255 - a;
                    uint32_t r = std::min<uint32_t>(255, ((e >> 16) & 255) + ((((d >> 11) & 31) * k) >> 5));
                    uint32_t g = std::min<uint32_t>(255, ((e >> 8) & 255) + ((((d >> 5) & 63) * k) >> 6));
                    uint32_t b = std::min<uint32_t>(255, (e & 255) + (((d & 31) * k) >> 5));
                    out = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
                }
                d = uint16_t(out);
                memcpy(p, &d, 2);
            } else if (inside && win.bpp == 8 && blendtable()) {
                uint8_t *p = windowpixel(win, x + i, y + row);
                *p = blendtable()[level * 256 + *p];
            } else if (level) {
                blendpixel(x + i, y + row, e);
            }
        }
    }
}

// 4-bit sheets, plain: each non-zero level in its own text colour.
void fortext4(int32_t x, int32_t y, const uint8_t *sheet, int32_t sx, int32_t sy, int32_t w, int32_t h,
              int32_t rowbytes) {
    const uint8_t *pixels = sheetpixels(sheet);
    for (int32_t row = 0; row < h; ++row) {
        const uint8_t *src = pixels + int64_t(sy + row) * rowbytes;
        for (int32_t i = 0; i < w; ++i)
            if (uint32_t level = level4(src, sx, i))
                writepixel(x + i, y + row, TextState.colours[level]);
    }
}

int32_t g_minx, g_miny, g_maxx, g_maxy;
// Has a blitter's signature so that fortext can run it in place of drawing. The bounds are shared,
// so textnextents resets them before a run.
void measure(int32_t x, int32_t y, const uint8_t *, int32_t, int32_t, int32_t w, int32_t h, int32_t) {
    g_minx = std::min(g_minx, x);
    g_miny = std::min(g_miny, y);
    g_maxx = std::max(g_maxx, x + w);
    g_maxy = std::max(g_maxy, y + h);
}

}  // namespace

void inittextdraw() {
    TextStateRecord &t = TextState;
    if (!t.fontdraw) {
        t.fontdraw = static_cast<uint8_t *>(reservememadr("fontdraw", FONTDRAW_BYTES, DefaultMemType));
        if (!t.fontdraw) {
            ERROR_SITE("font\\textpc", "inittextdraw");
            return;
        }
        memset(t.fontdraw, 0, FONTDRAW_BYTES);
        t.fontdrawsize = FONTDRAW_BYTES;
    }
    preparetextcolours();
    t.blitter = t.sheetdepth == 1 ? fortext1 : t.smooth ? fortext4smooth : fortext4;
}

void endtextdraw() {
    // The pointers are cleared even when the memory manager is already down. With a null blitter
    // fortext still moves the pen but draws nothing.
    if (TextState.fontdraw && memisinitialised())
        purgememadr(TextState.fontdraw);
    TextState.fontdraw = nullptr;
    TextState.fontdrawsize = 0;
    TextState.blitter = nullptr;
}

void preparetextcolours() {
    TextStateRecord &t = TextState;
    // Custom colours become the ramp as they stand, so smoothed text treats them as premultiplied.
    // The 8-bit table also depends on the palette and matches the one current when it was built.
    if (t.customcolours) {
        if (t.fontdraw) {
            memcpy(t.fontdraw, t.colours, 64);
            if (CurrentWindow.bpp <= 8)
                buildtextblend8();
        }
    } else if (t.smooth && t.sheetdepth == 4) {
        buildtextalpha(t.foreground);
    }
}

void fortext(const char *text) {
    if (!text) {
        ERROR_SITE("font\\textfor", "fortext");
        MAIN_FatalExit("fortext - STRING IS NULL\n");
        return;
    }
    TextStateRecord &t = TextState;
    if (!t.font || !t.reader)
        return;
    int32_t penx = t.textx + t.fontx, peny = t.texty + t.fonty, linestart = t.textx;
    FontChar space{};
    int32_t spaceadvance = getcharacter(32, &space) ? space.advance : 0;
    const uint8_t *p = reinterpret_cast<const uint8_t *>(text);
    while (uint32_t code = t.reader(&p)) {
        if (code == 10) {
            peny += t.ascent + t.descent;
            penx = linestart;
        } else if (code <= 32) {
            penx += spaceadvance;
        } else {
            FontChar c;
            if (!getcharacter(code, &c))
                continue;
            if (t.blitter)
                t.blitter(penx + c.xoffset, peny + c.yoffset, reinterpret_cast<const uint8_t *>(t.sheet), c.sheetx,
                          c.sheety, c.width, c.height, t.sheetrowbytes);
            penx += c.advance;
        }
    }
    // Stored without the font offset, which the next call adds again, so a second string continues
    // where this one ended.
    t.textx = penx - t.fontx;
    t.texty = peny - t.fonty;
}

void fortextxy(const char *text, int32_t x, int32_t y) {
    settextxy(x, y);
    fortext(text);
}

// n counts characters as the reader decodes them, not bytes. A line feed does not start a new line
// here; it adds width only if the font has a glyph for it.
int32_t textnpixels(const char *text, int32_t n) {
    if (!text) {
        ERROR_SITE("font\\textpix", "textnpixels");
        MAIN_FatalExit("textnpixels - STRING IS NULL\n");
        return 0;
    }
    if (!TextState.reader)
        return 0;
    const uint8_t *p = reinterpret_cast<const uint8_t *>(text);
    int32_t width = 0;
    for (int32_t i = 0; i < n; ++i) {
        uint32_t code = TextState.reader(&p);
        if (!code)
            break;
        FontChar c;
        if (getcharacter(code, &c))
            width += c.advance;
    }
    return width;
}

int32_t textpixels(const char *text) { return textnpixels(text, 256); }

// Runs fortext from 0, 0 with measure as the blitter, then puts position and blitter back. The box
// takes in the origin, and the width reaches at least to the final pen position, so trailing
// spaces count: a glyph ending at 10 with an advance of 12 measures 12.
void textnextents(const char *text, int32_t n, int32_t *x, int32_t *y, int32_t *width, int32_t *height) {
    TextStateRecord &t = TextState;
    int32_t keepx = t.textx, keepy = t.texty;
    GlyphBlitter keep = t.blitter;
    t.textx = t.texty = 0;
    g_minx = g_miny = g_maxx = g_maxy = 0;
    // At most 256 characters (bytes) are measured.
    char buffer[257];
    int32_t m = 0;
    n = std::min(n, 256);
    while (text && m < n && text[m]) {
        buffer[m] = text[m];
        ++m;
    }
    buffer[m] = 0;
    t.blitter = measure;
    if (m)
        fortext(buffer);
    *x = g_minx;
    *y = g_miny;
    *width = std::max(g_maxx - g_minx, t.textx);
    *height = g_maxy - g_miny;
    t.textx = keepx;
    t.texty = keepy;
    t.blitter = keep;
}

void textextents(const char *text, int32_t *x, int32_t *y, int32_t *width, int32_t *height) {
    textnextents(text, 256, x, y, width, height);
}

void fortextbox(const char *text) {
    TextStateRecord saved;
    savetextstate(&saved);
    settextsmooth(0);
    textcolour(saved.foreground, saved.background);
    int32_t x, y, w, h;
    textextents(text, &x, &y, &w, &h);
    fillrect(TextState.textx + x, TextState.texty + y, w, h, TextState.background);
    // Restored before drawing, so the text itself gets the caller's smoothing and colours over the
    // filled box.
    restoretextstate(&saved);
    fortext(text);
}

void fortextboxxy(const char *text, int32_t x, int32_t y) {
    settextxy(x, y);
    fortextbox(text);
}

// Scales alpha along with the colour, which keeps a premultiplied colour consistent. At alpha 128
// a channel of 255 becomes (32640 + 128) / 255 = 128.
uint32_t fadeargb(uint32_t argb, int32_t alpha) {
    if (alpha < 0 || alpha > 255) {
        ERROR_SITE("cmn\\fadeargb", "fadeargb");
        MAIN_FatalExit("fadeargb - RANGE ERROR FOR ALPHA %d. SHOULD BE 0..255\n", alpha);
    }
    uint32_t out = 0;
    for (int32_t s = 0; s < 32; s += 8)
        out |= (uint32_t((int64_t((argb >> s) & 255) * alpha + 128) / 255) & 255) << s;
    return out;
}

void framerect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value) {
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    // Both corners are inclusive, and the sides leave out the top and bottom rows so no corner is
    // filled twice: rows 10 to 14 give sides of 3 pixels.
    int32_t w = x2 - x1 + 1, inner = y2 - y1 - 1;
    fillrect(x1, y1, w, 1, value);
    fillrect(x2, y1 + 1, 1, inner, value);
    fillrect(x1, y1 + 1, 1, inner, value);
    fillrect(x1, y2, w, 1, value);
}

void blendrect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t argb) {
    Window saved[2];
    savecurrentwindow(saved);
    Window *w = createwindow(width, height, 32, 0);
    if (!w)
        return;
    setcurrentwindow(w);
    fillclip(argb);
    // The caller's window must be current again before the shape is drawn, and the temporary
    // window has to live until then because it holds the pixels.
    restorecurrentwindow(saved);
    drawshapealpha(reinterpret_cast<ShapeHeader *>(w->shape), x, y);
    removewindow(w);
}

void makeblendtable8(const uint32_t *ramp, uint8_t *table) {
    if (!ramp || !table)
        return;
    for (int32_t i = 0; i < 16; ++i) {
        uint32_t e = ramp[i], a = e >> 24;
        for (int32_t j = 0; j < 256; ++j) {
            // An entry with zero alpha keeps the pixel's own index, with no trip through the
            // colour match that could return a different one.
            if (!a) {
                table[i * 256 + j] = uint8_t(j);
                continue;
            }
            uint32_t p = CurrentPalette[j];
            auto ch = [&](int32_t s) {
                return std::min<uint32_t>(255, ((p >> s) & 255) * (255 - a) / 255 + ((e >> s) & 255)) << s;
            };
            table[i * 256 + j] = uint8_t(argbtopixel(a << 24 | ch(16) | ch(8) | ch(0)));
        }
    }
}
