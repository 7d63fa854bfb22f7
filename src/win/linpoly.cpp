/*
 * Clips polygons and lines to the rectangle in CurrentWindow, and holds the tables and span state
 * for darkening pixels and copying texels. The four polygon clippers share one edge walk, and each
 * result can feed the next clipper. The darkening table is filled by static initialisation, while
 * the reciprocals need a call of initlinpoly. For a textured span, offsetspantable fills a table,
 * setoffsetspan records it with its source, and offsetspancopy then writes the pixels.
 */
#include "win/linpoly.h"

#include <cstring>
#include <utility>
#include <vector>

#include "cmn/abort.h"
#include "win/palette.h"
#include "win/window.h"

// Holds zeros until initlinpoly has run.
float Reciprocals[1024];

namespace {

// Each entry of the default palette darkened to half its brightness and
// matched back to the nearest entry (the first of equals), so 8-bit shadows
// darken the colours the library starts with.
uint8_t g_darken[256];
// The initialiser exists for its side effect, which is filling g_darken. Another file's static
// initialiser that reads the table earlier could still see zeros.
const bool g_darkenmade = [] {
    for (int32_t i = 0; i < 256; ++i) {
        int32_t r = DefaultPalette[3 * i] / 2, g = DefaultPalette[3 * i + 1] / 2, b = DefaultPalette[3 * i + 2] / 2;
        int32_t best = 0, bestd = 1 << 30;
        for (int32_t j = 0; j < 256; ++j) {
            int32_t dr = DefaultPalette[3 * j] - r, dg = DefaultPalette[3 * j + 1] - g, db = DefaultPalette[3 * j + 2] - b;
            int32_t d = dr * dr + dg * dg + db * db;
            if (d < bestd) {
                bestd = d;
                best = j;
            }
        }
        g_darken[i] = uint8_t(best);
    }
    return true;
}();

bool g_ready = false;

// The clippers' own buffers: a clipped polygon has at most twice the points
// it came with, and the buffer grows to that before the clip.
std::vector<PolyPoint> g_clipped[4];

// Walks the closed polygon edge by edge, keeping each inside point and adding a point where an
// edge crosses the bound. The square (0,0) (10,0) (10,10) (0,10) clipped to x >= 5 becomes (5,0)
// (10,0) (10,10) (5,10). The cut runs from the inside point to the outside one whichever way the
// edge goes, so an edge shared by two polygons is cut at the same place. The returned pointer
// lasts until the next call with the same index.
template <typename Inside, typename Cut>
int32_t clipagainst(int32_t which, int32_t n, PolyPoint **points, Inside inside, Cut cut) {
    std::vector<PolyPoint> &out = g_clipped[which];
    const PolyPoint *in = *points;
    // The input may be this clipper's own earlier result.
    std::vector<PolyPoint> copy(in, in + (n > 0 ? n : 0));
    out.clear();
    out.reserve(size_t(2 * (n > 0 ? n : 0) + 1));
    for (int32_t i = 0; i < n; ++i) {
        const PolyPoint &a = copy[size_t(i)], &b = copy[size_t((i + 1) % n)];
        bool ia = inside(a), ib = inside(b);
        PolyPoint p;
        if (ia) {
            out.push_back(a);
            if (!ib && cut(a, b, &p))
                out.push_back(p);
        } else if (ib && cut(b, a, &p)) {
            out.push_back(p);
        }
    }
    *points = out.data();
    return int32_t(out.size());
}

// 0 marks a depth that offsetspancopy cannot draw.
int32_t g_bytes() {
    switch (CurrentWindow.bpp) {
    case 8: return 1;
    case 15:
    case 16: return 2;
    case 32: return 4;
    default: return 0;
    }
}

const uint8_t *g_spansource = nullptr;
const int32_t *g_spantable = nullptr;

}  // namespace

const uint8_t *const DarkenTable = g_darken;

void initlinpoly() {
    if (g_ready)
        return;
    Reciprocals[0] = 1.0f;
    for (int32_t i = 1; i < 1024; ++i)
        Reciprocals[i] = 1.0f / float(i);
    g_ready = true;
}

int32_t linpolyready() { return g_ready; }

// With a = 10, b = 20 and t = 32768 the exact 15 comes back; a step of -1 at the same t gives
// -0.5, which rounds up to 0.
int32_t fixlerp(int32_t a, int32_t b, int32_t t) {
    int64_t p = (int64_t(b) - a) * t;
    return int32_t(a + ((p + 32768) >> 16));
}

int32_t clipxpoint(const PolyPoint *in, const PolyPoint *out, int32_t bound, PolyPoint *result) {
    int64_t dx = int64_t(out->x) - in->x;
    if (dx == 0)
        return 0;
    // t in 16.16, truncated: the whole part, then the fraction from the rest.
    int64_t num = int64_t(bound) - in->x;
    // From (10,0) to (-10,20) with bound 0, num is -10 and dx is -20, so whole is 0, t is 32768
    // and y becomes 10. Splitting off the whole part keeps the shifted values small.
    int64_t whole = num / dx, rest = num % dx;
    int32_t t = int32_t((whole << 16) + (rest << 16) / dx);
    result->x = bound;
    result->y = fixlerp(in->y, out->y, t);
    // Answering 0 for the inside point itself stops clipagainst from storing that point twice.
    return result->x != in->x || result->y != in->y;
}

int32_t clipypoint(const PolyPoint *in, const PolyPoint *out, int32_t bound, PolyPoint *result) {
    int64_t dy = int64_t(out->y) - in->y;
    if (dy == 0)
        return 0;
    int64_t num = int64_t(bound) - in->y;
    int64_t whole = num / dy, rest = num % dy;
    int32_t t = int32_t((whole << 16) + (rest << 16) / dy);
    result->y = bound;
    result->x = fixlerp(in->x, out->x, t);
    return result->x != in->x || result->y != in->y;
}

int32_t clippolyleft(int32_t n, PolyPoint **points) {
    int32_t c = CurrentWindow.minx;
    return clipagainst(0, n, points, [c](const PolyPoint &p) { return p.x >= c; },
                       [c](const PolyPoint &a, const PolyPoint &b, PolyPoint *o) { return clipxpoint(&a, &b, c, o); });
}
// The test excludes maxx, but cut points are placed exactly on it, so the result may hold x values
// one past the last pixel column.
int32_t clippolyright(int32_t n, PolyPoint **points) {
    int32_t c = CurrentWindow.maxx;
    return clipagainst(1, n, points, [c](const PolyPoint &p) { return p.x < c; },
                       [c](const PolyPoint &a, const PolyPoint &b, PolyPoint *o) { return clipxpoint(&a, &b, c, o); });
}
int32_t clippolytop(int32_t n, PolyPoint **points) {
    int32_t c = CurrentWindow.miny;
    return clipagainst(2, n, points, [c](const PolyPoint &p) { return p.y >= c; },
                       [c](const PolyPoint &a, const PolyPoint &b, PolyPoint *o) { return clipypoint(&a, &b, c, o); });
}
int32_t clippolybottom(int32_t n, PolyPoint **points) {
    int32_t c = CurrentWindow.maxy;
    return clipagainst(3, n, points, [c](const PolyPoint &p) { return p.y < c; },
                       [c](const PolyPoint &a, const PolyPoint &b, PolyPoint *o) { return clipypoint(&a, &b, c, o); });
}

// The ends are sorted by x and then by y, so the caller may get them back swapped. An early
// rejection leaves the arguments untouched, but a line found to miss only at the end has already
// been overwritten.
int32_t cliplinerect(int32_t *px0, int32_t *py0, int32_t *px1, int32_t *py1) {
    const Window &w = CurrentWindow;
    int64_t x0 = *px0, y0 = *py0, x1 = *px1, y1 = *py1;
    auto inside = [&](int64_t x, int64_t y) { return x >= w.minx && x < w.maxx && y >= w.miny && y < w.maxy; };
    if (inside(x0, y0) && inside(x1, y1))
        return 1;
    if ((x0 < w.minx && x1 < w.minx) || (x0 >= w.maxx && x1 >= w.maxx) || (y0 < w.miny && y1 < w.miny) ||
        (y0 >= w.maxy && y1 >= w.maxy))
        return 0;
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    if (x0 < w.minx && x0 != x1) {
        y0 += (w.minx - x0) * (y1 - y0) / (x1 - x0);
        x0 = w.minx;
    }
    // The crossing is computed at maxx, then the end is stored on the last column inside. With a
    // 10 by 10 rectangle at the origin, (0,0)-(20,20) first ends at (9,10), and the y step makes
    // that (9,9).
    if (x1 >= w.maxx && x0 != x1) {
        y1 = y0 + (w.maxx - x0) * (y1 - y0) / (x1 - x0);
        x1 = w.maxx - 1;
    }
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    if (y0 < w.miny && y0 != y1) {
        x0 += (w.miny - y0) * (x1 - x0) / (y1 - y0);
        y0 = w.miny;
    }
    if (y1 >= w.maxy && y0 != y1) {
        x1 = x0 + (w.maxy - y0) * (x1 - x0) / (y1 - y0);
        y1 = w.maxy - 1;
    }
    *px0 = int32_t(x0);
    *py0 = int32_t(y0);
    *px1 = int32_t(x1);
    *py1 = int32_t(y1);
    // A line can pass the early rejection and still miss a corner, so both ends are tested again.
    // With the same rectangle, (-8,4)-(4,-8) ends as (-4,0)-(0,-4) and answers 0.
    return inside(x0, y0) && inside(x1, y1);
}

void darkenrun8(uint8_t *pixels, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        pixels[i] = DarkenTable[pixels[i]];
}

// Only the pointers are kept, so both buffers must outlive the offsetspancopy calls that use them.
void setoffsetspan(const uint8_t *source, const int32_t *table) {
    g_spansource = source;
    g_spantable = table;
}

void offsetspantable(int32_t *out, int32_t u, int32_t v, int32_t du, int32_t dv, int32_t rowlength, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        // Entries count texels, not bytes: u = 0x18000 and v = 0x20000 with a row length of 64
        // give 2 * 64 + 1 = 129.
        out[i] = int32_t(int64_t(v >> 16) * rowlength + (u >> 16));
        u += du;
        v += dv;
    }
}

void offsetspancopy(int32_t destination, int32_t source, int32_t count) {
    int32_t b = g_bytes();
    if (!b || !g_spansource || !g_spantable || !CurrentWindow.shape)
        return;
    // The destination and source offsets are in bytes, while table entries are scaled by the pixel
    // size below. Nothing is clipped here, so the span must already lie inside the window's
    // pixels.
    uint8_t *d = CurrentWindow.shape + destination;
    const uint8_t *s = g_spansource + source;
    for (int32_t i = 0; i < count; ++i)
        memcpy(d + i * b, s + int64_t(g_spantable[i]) * b, size_t(b));
}
