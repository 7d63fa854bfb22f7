/*
 * Draws packed YUV frames into the current window and remembers where the next one goes.
 * YUV_SetupDisplay stores position, size and scale; YUV_ShowFrame hands them to YUV_BlitFrame,
 * which rebuilds the shared colour tables if the window depth changed, clips in whole frame units
 * and passes rows to the span routines. Before a set-up the stored size is zero and nothing is
 * drawn.
 */
#include "mix/yuvshow.h"

#include <cmath>
#include <vector>

#include "win/display.h"
#include "win/window.h"
#include "win/yuvspans.h"

int32_t (*YuvYieldLock)() = yieldsurfacelock;

namespace {
struct DisplayState {
    int32_t x = 0, y = 0, width = 0, height = 0, scale = 0;
    int32_t method = YUV_SOFTWARE;
    int32_t builtdepth = 0;
};
DisplayState S;

// Negative values keep their low nine bits, so -1 becomes 0x1FF and adding fields modulo 512 still
// works.
uint32_t field9(int32_t v) { return uint32_t(v) & 0x1FF; }
int32_t clamp255(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
int32_t minimum(int32_t a, int32_t b) { return a < b ? a : b; }

// One component's entry: the rounded value in the low half, the truncated
// one in the high half, both in place.
uint32_t component(int32_t v, int32_t bits, int32_t shift) {
    uint32_t rounded, truncated;
    if (bits == 6) {
        // The limit is needed because rounding can overflow the field: 255 gives 257 >> 2 = 64,
        // held at 63.
        rounded = uint32_t(minimum((v + 2) >> 2, 63));
        truncated = uint32_t(v >> 2);
    } else {
        rounded = uint32_t(minimum((v + 4) >> 3, 31));
        truncated = uint32_t(v >> 3);
    }
    return rounded << shift | truncated << (shift + 16);
}
}  // namespace

void YUV_BuildTables(int32_t depth) {
    FrameColourTables &t = FrameColours;
    for (int32_t i = 0; i < 128; ++i) {
        double c = i - 63.5;
        // The offsets 89, 67 and 113 match the lowest sums of the colour terms below, so a
        // combined index stays at 0 or above. They must change together with the constants of t4
        // to t6: i = 64 gives 153, and 2 * 153 - 177 = 129.
        t.t2[i] = field9(89 + i) << 23 | field9(67 + i) << 11 | field9(113 + i);
        t.t1[i] = field9(int32_t(std::lround(c * -0.3441))) << 11 | field9(int32_t(std::lround(c * 1.772)));
        t.t0[i] = field9(int32_t(std::lround(c * 1.402))) << 23 | field9(int32_t(std::lround(c * -0.7141))) << 11;
    }
    const bool sixteen = depth == 16;
    for (int32_t f = 0; f < 512; ++f) {
        t.t4[f] = component(clamp255(2 * f - 177), 5, sixteen ? 11 : 10);
        t.t5[f] = component(clamp255(2 * f - 133), sixteen ? 6 : 5, 5);
        t.t6[f] = component(clamp255(2 * f - 225), 5, 0);
    }
    S.builtdepth = depth;
}

int32_t YUV_BlitFrame(int32_t x, int32_t y, const uint32_t *frame, int32_t width, int32_t height, int32_t scale,
                      int32_t rowunits) {
    if (scale < 0 || scale > 3)
        return -1;
    const Window &w = CurrentWindow;
    if (w.bpp != 15 && w.bpp != 16)
        return -2;
    if (S.builtdepth != w.bpp)
        YUV_BuildTables(w.bpp);
    if (!frame || width < 2 || height < 1 || !w.rows || !w.columns)
        return 0;
    if (rowunits <= 0)
        rowunits = width / 2;
    const int32_t zoom = scale ? 2 : 1, pair = 2 * zoom;
    // The row's pixel address on a 4-byte boundary, as the spans write words.
    x &= ~1;
    // If the window's first pixel lies 2 bytes past a word boundary, odd columns are the aligned
    // ones.
    if (reinterpret_cast<uintptr_t>(windowpixel(w, 0, 0)) & 2)
        x |= 1;
    int32_t firstunit = 0;
    if (x < w.minx) {
        // Rounds up to whole units, which keeps the alignment: with x = 0, minx = 5 and pair = 2,
        // three units are skipped and x becomes 6.
        int32_t skip = (w.minx - x + pair - 1) / pair;
        firstunit = skip;
        x += skip * pair;
    }
    int32_t firstrow = 0;
    if (y < w.miny) {
        firstrow = (w.miny - y + zoom - 1) / zoom;
        y += firstrow * zoom;
    }
    int32_t visible = minimum(x + (width / 2 - firstunit) * pair, w.maxx) - x;
    int32_t pairs = visible / pair;
    // Rounds up, so a doubled last row may have only its first window row inside the clip; the
    // loops below test for that.
    int32_t rows = minimum(height - firstrow, (w.maxy - y + zoom - 1) / zoom);
    if (pairs < 2 || rows < 1)
        return 0;
    auto target = [&](int32_t wy) { return reinterpret_cast<uint32_t *>(windowpixel(w, x, wy)); };
    auto source = [&](int32_t r) { return frame + (firstrow + r) * rowunits + firstunit; };
    if (scale == 0) {
        for (int32_t r = 0; r < rows; ++r) yuvpairs16(source(r), target(y + r), pairs);
        return 0;
    }
    // Doubled: the frame rows on every second window row, then (modes 2 and
    // 3) the rows between, from the two frame rows around each.
    const int32_t units = pairs;   // frame units drawn, four window pixels each
    std::vector<uint32_t> wide(scale == 3 ? size_t(units) * 2 : 0);
    for (int32_t r = 0; r < rows && y + 2 * r < w.maxy; ++r) {
        if (scale == 3) {
            yuvwiden(source(r), wide.data(), units);
            yuvpairs16(wide.data(), target(y + 2 * r), 2 * units);
        } else {
            yuvpairs32(source(r), target(y + 2 * r), units);
        }
    }
    if (scale == 1)
        return 0;
    // A 640 pixel wide picture of 120 doubled rows is exactly at the limit and does not yield. If
    // the yield answers 0, the rows between keep their old contents.
    if (int64_t(visible) * rows * 2 > YUV_SECONDPASS && !YuvYieldLock())
        return 0;
    // Each blended row needs a frame row below it, so the last one gets none.
    for (int32_t r = 0; r + 1 < rows && y + 2 * r + 1 < w.maxy; ++r) {
        uint32_t *row = target(y + 2 * r + 1);
        if (scale == 3) {
            yuvrowswiden(units, source(r), source(r + 1), wide.data());
            yuvpairs16(wide.data(), row, 2 * units);
        } else {
            yuvrowsblend32(units, source(r), source(r + 1), row);
        }
    }
    return 0;
}

void YUV_SetupDisplay(int32_t x, int32_t y, int32_t width, int32_t height, int32_t scale, int32_t) {
    S.x = x;
    S.y = y;
    S.width = width;
    S.height = height;
    S.scale = scale;
    S.method = YUV_SOFTWARE;
}

int32_t YUV_DisplayMethod() { return S.method; }

void YUV_ShowFrame(const uint32_t *frame, int32_t rowunits) {
    YUV_BlitFrame(S.x, S.y, frame, S.width, S.height, S.scale, rowunits);
}

void YUV_ReleaseSurface() {}
