// The software font renderer: the default texture operations of 3D text.
// A page is the font's own 4-bit sheet with ramps made for the current
// window's depth; each glyph quad is drawn as an unscaled rectangle of the
// sheet at its top-left corner (slant, scales, corner colours and z unused).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "cmn/abort.h"
#include "cmn/memory.h"
#include "font/font.h"
#include "font/font3d.h"
#include "win/draw2d.h"
#include "win/palette.h"
#include "win/pixels.h"
#include "win/window.h"

namespace {

struct SoftFontPage {
    int32_t width, height;
    int32_t depth;              // the window's at the last upload
    const uint8_t *pixels;      // the font's own sheet, not copied
    uint32_t *ramp;             // premultiplied ARGB, 16 entries
    uint32_t *ramp565;          // alpha on top, the premultiplied colour as 5-6-5 below
    uint8_t *blend8;            // 16 rows of 256, made for windows of 8 bits or less
};

SoftFontPage *Current = nullptr;

void *softfalloc(uint32_t bytes) {
    seterrorsite("font\\fontpc", "FONT_softfalloc", 20);
    return reservememadr("GRODEXFONT", int32_t(bytes), DefaultMemType);
}
void softfree(void *block) {
    if (block) purgememadr(block);
}

void *softallocpage(int32_t w, int32_t h) {
    auto *p = static_cast<SoftFontPage *>(softfalloc(sizeof(SoftFontPage)));
    if (!p)
        return nullptr;
    memset(p, 0, sizeof *p);
    p->width = w, p->height = h;
    p->ramp = static_cast<uint32_t *>(softfalloc(64));
    p->ramp565 = static_cast<uint32_t *>(softfalloc(64));
    if (!p->ramp || !p->ramp565) {
        softfree(p->ramp);
        softfree(p->ramp565);
        softfree(p);
        return nullptr;
    }
    return p;
}

int32_t softuploadpage(void *page, const uint8_t *pixels, const uint32_t ramp[16]) {
    auto *p = static_cast<SoftFontPage *>(page);
    if (!p)
        return 0;
    p->pixels = pixels;
    p->depth = CurrentWindow.bpp;
    for (int32_t i = 0; i < 16; ++i) {
        uint32_t e = ramp[i], a = e >> 24;
        auto pm = [&](int32_t s) { return ((((e >> s) & 255) * a + 128) / 255) << s; };
        uint32_t q = a << 24 | pm(16) | pm(8) | pm(0);
        p->ramp[i] = q;
        uint32_t r = (((q >> 16) & 255) * 31 + 128) / 255, g = (((q >> 8) & 255) * 63 + 128) / 255,
                 b = ((q & 255) * 31 + 128) / 255;
        p->ramp565[i] = a << 24 | r << 11 | g << 5 | b;
    }
    if (p->depth <= 8) {
        if (!p->blend8)
            p->blend8 = static_cast<uint8_t *>(softfalloc(4096));
        if (p->blend8)
            makeblendtable8(p->ramp, p->blend8);
    }
    return 1;
}

void softfreepage(void *page) {
    auto *p = static_cast<SoftFontPage *>(page);
    if (!p)
        return;
    if (Current == p) Current = nullptr;
    softfree(p->blend8);
    softfree(p->ramp);
    softfree(p->ramp565);
    softfree(p);
}

void softselectpage(void *page) { Current = static_cast<SoftFontPage *>(page); }

// Levels are read pixel by pixel from the glyph's own columns (rows
// (width + 1) / 2 bytes apart, high nibble first), so a glyph that starts on
// an odd column keeps its first and last columns.
void softblit(const SoftFontPage *p, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w, int32_t h) {
    const Window &win = CurrentWindow;
    if (!win.rows || !p->pixels || w <= 0 || h <= 0)
        return;
    // The rectangle stays inside the sheet.
    if (sx < 0 || sy < 0 || sx + w > p->width || sy + h > p->height)
        return;
    int32_t rowbytes = (p->width + 1) / 2;
    auto level = [&](int32_t col, int32_t row) {
        uint8_t b = p->pixels[int64_t(sy + row) * rowbytes + (sx + col) / 2];
        return uint32_t((sx + col) & 1 ? b & 15 : b >> 4);
    };
    bool inside = x >= win.minx && x < win.maxx && y >= win.miny && y < win.maxy && x + w >= win.minx &&
                  x + w < win.maxx && y + h >= win.miny && y + h < win.maxy;
    for (int32_t row = 0; row < h; ++row)
        for (int32_t col = 0; col < w; ++col) {
            uint32_t n = level(col, row);
            if (!inside) {
                if (n) blendpixel(x + col, y + row, p->ramp[n]);
                continue;
            }
            uint8_t *px = windowpixel(win, x + col, y + row);
            if (win.bpp == 16) {
                uint32_t e = p->ramp565[n], a = e >> 24;
                if (a < 16)
                    continue;
                uint16_t d;
                memcpy(&d, px, 2);
                uint32_t out = e & 0xFFFF;
                if (a < 252) {
                    uint32_t k = 255 - a;
                    uint32_t r = (((d >> 11) & 31) * k) >> 8, g = (((d >> 5) & 63) * k) >> 8, b = ((d & 31) * k) >> 8;
                    out = (e & 0xFFFF) + (r << 11) + (g << 5) + b;
                }
                d = uint16_t(out);
                memcpy(px, &d, 2);
            } else if (win.bpp == 15) {
                uint32_t e = p->ramp[n], a = e >> 24;
                if (!a)
                    continue;
                uint16_t d;
                memcpy(&d, px, 2);
                uint32_t k = 255 - a;
                auto field = [&](int32_t shift, int32_t src) {
                    uint32_t c = ((e >> src) & 255) >> 3, under = (d >> shift) & 31;
                    return std::min<uint32_t>(31, c + under * k / 255) << shift;
                };
                d = uint16_t(0x8000 | field(10, 16) | field(5, 8) | field(0, 0));
                memcpy(px, &d, 2);
            } else if (win.bpp <= 8 && p->blend8) {
                *px = p->blend8[n * 256 + *px];
            } else if (n) {
                blendpixel(x + col, y + row, p->ramp[n]);
            }
        }
}

void softdrawquadlist(int32_t quads, MeshVertex *v, const uint32_t *) {
    const SoftFontPage *p = Current;
    if (!p)
        return;
    if (CurrentWindow.bpp <= 8 && (p->depth > 8 || !p->blend8)) {
        seterrorsite("font\\fontpc", "FONT_softdrawquadlist", 60);
        MAIN_FatalExit("FONT_drawtext - 8bit draws not initialized, Must call FONT_tupdate while 8bit window is active");
        // Without the table the 8-bit pixels could only be guessed: nothing is drawn.
        return;
    }
    for (int32_t q = 0; q < quads; ++q) {
        const MeshVertex *c = v + 4 * q;
        int32_t x = int32_t(std::lround(c[0].x)), y = int32_t(std::lround(c[0].y));
        int32_t u = int32_t(std::lround(c[0].u)), t = int32_t(std::lround(c[0].v));
        int32_t w = int32_t(std::lround(c[1].u - c[0].u)), h = int32_t(std::lround(c[2].v - c[0].v));
        softblit(p, x, y, u, t, w, h);
    }
}

}  // namespace

const FontTextureOps FontSoftOps = {
    .allocpage = softallocpage,
    .uploadpage = softuploadpage,
    .freepage = softfreepage,
    .selectpage = softselectpage,
    .drawquads = softdrawquadlist,
    .alloc = softfalloc,
    .free = softfree,
};
