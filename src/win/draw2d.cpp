/*
 * Draws pixels, lines, filled polygons and textured triangles straight into the memory of
 * CurrentWindow, inside its half-open clip rectangle. Single pixels go through the clip test and a
 * switch on the depth; polygons are clipped, split into two edge chains and handed row by row to a
 * span routine that knows the depth. The span routines take their colour from a shared variable
 * that fillpoly sets first, and textured spans likewise depend on a source and offset table set
 * just before the copy. Two drawing calls therefore must not overlap in time.
 */
#include "win/draw2d.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cmn/abort.h"
#include "win/palette.h"
#include "win/pixels.h"
#include "win/shape.h"
#include "win/window.h"

namespace {

constexpr const char *SITE = "win\\draw2d";

uint32_t g_polycolour = 0;
using SpanRoutine = void (*)(uint8_t *, int32_t);
// Indexed by fillpoly: entry 1 serves POLY_HALVE, entry 0 any other mode. Both routines must take
// a row's first byte and a pixel count.
const SpanRoutine PolySpans[2] = {fillspan, halvespan};

// The minimum edges belong to the clip rectangle and the maximum edges do not. A window without a
// row table fails the test too, so callers may compute a pixel address once it passes.
inline bool inclip(int32_t x, int32_t y) {
    const Window &w = CurrentWindow;
    return x >= w.minx && x < w.maxx && y >= w.miny && y < w.maxy && w.rows;
}

inline uint32_t min255(uint32_t v) { return v > 255 ? 255 : v; }

// One edge of a polygon walk: x in 16.16 at the current row.
struct Edge {
    // 64 bits, so that a coordinate shifted up by 16 cannot overflow.
    int64_t x = 0, slope = 0;
    int32_t rows = 0;
};

// Needs the points in downward order; a flat edge gets slope 0 rather than a division by zero.
// From (0,0) to (1,3) the slope is 65536 / 3 = 21845 per row. Polygons that share an edge compute
// the same x values for it, whichever way round they list it.
Edge makeedge(const PolyPoint &upper, const PolyPoint &lower) {
    Edge e;
    e.rows = lower.y - upper.y;
    e.x = int64_t(upper.x) << 16;
    e.slope = e.rows > 0 ? ((int64_t(lower.x) - upper.x) << 16) / e.rows : 0;
    return e;
}

}  // namespace

void writepixel(int32_t x, int32_t y, uint32_t value) {
    if (!inclip(x, y))
        return;
    uint8_t *p = windowpixel(CurrentWindow, x, y);
    switch (CurrentWindow.bpp) {
    // Two pixels share a byte: odd x is the high nibble, even x the low one, and the neighbour's
    // nibble is kept.
    case 4:
        *p = uint8_t((x & 1) ? (*p & 0x0F) | (value & 15) << 4 : (*p & 0xF0) | (value & 15));
        break;
    case 8: *p = uint8_t(value); break;
    case 15:
    case 16: {
        uint16_t v = uint16_t(value);
        memcpy(p, &v, 2);
        break;
    }
    // Copies the three low bytes of value, which relies on little-endian order; the neighbouring
    // pixel's first byte stays untouched.
    case 24: memcpy(p, &value, 3); break;
    case 32: memcpy(p, &value, 4); break;
    // An unsupported depth is fatal only while AbortOnError is set; otherwise the pixel is
    // dropped.
    default:
        if (AbortOnError.load()) {
            ERROR_SITE(SITE, "writepixel");
            MAIN_FatalExit("writepixel - INVALID CURRENTWINDOW. BPP %d\n", CurrentWindow.bpp);
        }
    }
}

uint32_t readpixel(int32_t x, int32_t y) {
    if (!inclip(x, y))
        return 0;
    const uint8_t *p = windowpixel(CurrentWindow, x, y);
    // Starts at zero because the 2 and 3 byte copies below fill only the low bytes.
    uint32_t v = 0;
    switch (CurrentWindow.bpp) {
    case 4: return (x & 1) ? *p >> 4 : *p & 15;
    case 8: return *p;
    case 15:
    case 16: memcpy(&v, p, 2); return v;
    case 24: memcpy(&v, p, 3); return v;
    case 32: memcpy(&v, p, 4); return v;
    default:
        if (AbortOnError.load()) {
            ERROR_SITE(SITE, "readpixel");
            MAIN_FatalExit("readpixel - INVALID CURRENTWINDOW. BPP %d\n", CurrentWindow.bpp);
        }
        return 0;
    }
}

// The colour channels of c are expected to be multiplied by its alpha already: they are added as
// they are, and only the destination is scaled by the remaining share.
void blendpixel(int32_t x, int32_t y, uint32_t c) {
    if (!inclip(x, y))
        return;
    uint32_t a = c >> 24;
    // 16-bit memory windows are blended in place, without the pixel and palette conversions
    // further down. Alpha below 16 is treated as clear and 252 or more as opaque.
    if (CurrentWindow.bpp == 16 && CurrentWindow.kind == WIN_MEMORY) {
        if (a < 16)
            return;
        uint8_t *p = windowpixel(CurrentWindow, x, y);
        uint16_t d;
        memcpy(&d, p, 2);
        uint32_t out;
        if (a >= 252) {
            out = argbto565(c, false);
        } else {
            // With alpha 128, source red 128 and a full destination red of 31, the sum is 128 +
            // (248 * 127 >> 8) = 251, stored as 31. min255 keeps a source brighter than its alpha
            // from spilling into the next field.
            uint32_t inv = 255 - a;
            uint32_t r = min255(((c >> 16) & 255) + ((((d >> 11) & 31) << 3) * inv >> 8));
            uint32_t g = min255(((c >> 8) & 255) + ((((d >> 5) & 63) << 2) * inv >> 8));
            uint32_t b = min255((c & 255) + (((d & 31) << 3) * inv >> 8));
            out = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
        }
        d = uint16_t(out);
        memcpy(p, &d, 2);
        return;
    }
    if (a == 0)
        return;
    if (a == 255) {
        writepixel(x, y, argbtopixel(c));
        return;
    }
    uint32_t d = getargb(readpixel(x, y)), da = d >> 24;
    // The destination's weight in 16.16, with 32768 added for rounding: alpha 128 gives 32768, so
    // a channel of 200 contributes 100.
    uint32_t f = 65536 - a * 256;
    auto channel = [&](int32_t shift) {
        return min255(((((d >> shift) & 255) * f + 32768) >> 16) + ((c >> shift) & 255)) << shift;
    };
    uint32_t r = (255 - (255 - a) * (255 - da) / 255) << 24 | channel(16) | channel(8) | channel(0);
    writepixel(x, y, argbtopixel(r));
}

// Steps along the longer axis and moves on the other when the error term reaches zero. The end
// point is not drawn, so joined lines do not plot the joint twice, and a line of zero length draws
// nothing. (0,0) to (4,2) plots (0,0), (1,1), (2,1) and (3,2).
void drawline(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t value) {
    if (!cliplinerect(&x0, &y0, &x1, &y1))
        return;
    int32_t dx = x1 - x0, dy = y1 - y0;
    int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    int32_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    int32_t bpp = CurrentWindow.bpp;
    auto plot = [&](int32_t x, int32_t y) {
        if (!inclip(x, y))
            return;
        if (bpp == 8) {
            *windowpixel(CurrentWindow, x, y) = uint8_t(value);
        } else if (bpp == 15 || bpp == 16) {
            uint16_t v = uint16_t(value);
            memcpy(windowpixel(CurrentWindow, x, y), &v, 2);
        } else {
            writepixel(x, y, value);
        }
    };
    int32_t x = x0, y = y0;
    if (2 * ay < 2 * ax) {
        int32_t err = 2 * ay - ax;
        while (x != x1) {
            plot(x, y);
            if (err >= 0) {
                y += sy;
                err -= 2 * ax;
            }
            x += sx;
            err += 2 * ay;
        }
    } else {
        int32_t err = 2 * ax - ay;
        while (y != y1) {
            plot(x, y);
            if (err >= 0) {
                x += sx;
                err -= 2 * ay;
            }
            y += sy;
            err += 2 * ax;
        }
    }
}

// Paints with g_polycolour, so that must be set first. It does no clipping: the caller passes a
// run that already lies inside the window. Depths without a case leave the row as it is.
void fillspan(uint8_t *d, int32_t count) {
    switch (CurrentWindow.bpp) {
    case 8: memset(d, int(g_polycolour & 255), size_t(count)); break;
    case 15:
    case 16:
        for (int32_t i = 0; i < count; ++i) {
            uint16_t v = uint16_t(g_polycolour);
            memcpy(d + 2 * i, &v, 2);
        }
        break;
    case 32:
        for (int32_t i = 0; i < count; ++i)
            memcpy(d + 4 * i, &g_polycolour, 4);
        break;
    default: break;
    }
}

void halvespan(uint8_t *d, int32_t count) {
    switch (CurrentWindow.bpp) {
    case 8: darkenrun8(d, count); break;
    case 15:
    case 16: {
        // After the shift, each field's lowest bit has moved into the top of the field below, and
        // the mask removes it. In 5-6-5, 0xFFFF becomes 0x7FFF and then 0x7BEF, which is 15, 31,
        // 15.
        uint16_t mask = CurrentWindow.bpp == 15 ? 0x3DEF : 0x7BEF;
        for (int32_t i = 0; i < count; ++i) {
            uint16_t v;
            memcpy(&v, d + 2 * i, 2);
            v = uint16_t((v >> 1) & mask);
            memcpy(d + 2 * i, &v, 2);
        }
        break;
    }
    case 32:
        for (int32_t i = 0; i < count; ++i) {
            uint32_t v;
            memcpy(&v, d + 4 * i, 4);
            v = (v >> 1) & 0x7F7F7F7F;
            memcpy(d + 4 * i, &v, 4);
        }
        break;
    default: break;
    }
}

// Returns 0 when there is nothing to draw and 1 once the rows have been walked, even if no span
// was wide enough to paint.
int32_t fillpoly(uint32_t value, int32_t n, const PolyPoint *points, int32_t winding, int32_t mode) {
    if (n < 3 || !points || !CurrentWindow.rows)
        return 0;
    if (!linpolyready())
        initlinpoly();
    SpanRoutine span = PolySpans[mode == POLY_HALVE ? 1 : 0];
    g_polycolour = value;
    const Window &w = CurrentWindow;
    int32_t left = points[0].x, right = left, top = points[0].y, bottom = top;
    for (int32_t i = 1; i < n; ++i) {
        left = std::min(left, points[i].x);
        right = std::max(right, points[i].x);
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    if (top >= w.maxy || bottom < w.miny || left >= w.maxx || right < w.minx)
        return 0;
    if (winding == 0)
        for (int32_t i = 0; i + 2 < n && winding == 0; ++i) {
            int64_t k = (int64_t(points[i].x) - points[i + 1].x) * (int64_t(points[i + 2].y) - points[i + 1].y) -
                        (int64_t(points[i + 2].x) - points[i + 1].x) * (int64_t(points[i].y) - points[i + 1].y);
            winding = k > 0 ? 1 : k < 0 ? -1 : 0;
        }
    PolyPoint *p = const_cast<PolyPoint *>(points);
    // A side is clipped only if the original bounds cross it. Those bounds are not refreshed after
    // a pass, which can cost a needless pass but not miss one. Fewer than three points left means
    // no area.
    if (left < w.minx && (n = clippolyleft(n, &p)) < 3)
        return 0;
    if (right >= w.maxx && (n = clippolyright(n, &p)) < 3)
        return 0;
    if (top < w.miny && (n = clippolytop(n, &p)) < 3)
        return 0;
    if (bottom >= w.maxy && (n = clippolybottom(n, &p)) < 3)
        return 0;
    // The clippers may leave p at another array and n changed, so the walk indexes a copy taken
    // after the last pass.
    std::vector<PolyPoint> poly(p, p + n);
    int32_t t = 0;
    for (int32_t i = 1; i < n; ++i)
        if (poly[size_t(i)].y < poly[size_t(t)].y)
            t = i;
    // Two chains down from the top vertex, one by falling and one by rising
    // index; each edge covers its upper row and not its lower one.
    int32_t a = t, b = t, edges = n;
    auto prev = [n](int32_t i) { return (i + n - 1) % n; };
    auto next = [n](int32_t i) { return (i + 1) % n; };
    Edge ea, eb;
    // Moves a chain on to its next edge with height, skipping flat ones. Both chains draw on the
    // same budget of n edges, so a polygon lying wholly on one row still ends.
    auto advance = [&](int32_t &at, Edge &e, bool down) {
        while (e.rows == 0) {
            if (edges-- <= 0)
                return false;
            int32_t to = down ? prev(at) : next(at);
            if (poly[size_t(to)].y < poly[size_t(at)].y)
                return false;   // the chain turns upwards: the walk is over
            e = makeedge(poly[size_t(at)], poly[size_t(to)]);
            at = to;
        }
        return true;
    };
    int32_t y = poly[size_t(t)].y;
    while (advance(a, ea, true) && advance(b, eb, false)) {
        // Both edges stay straight for the shorter of the two heights, so that many rows need no
        // new edge. The triangle (0,0), (4,0), (0,4) gives runs of 4, 3, 2 and 1 pixels on rows 0
        // to 3.
        int32_t k = std::min(ea.rows, eb.rows);
        for (int32_t r = 0; r < k; ++r, ++y) {
            int32_t xl = int32_t(ea.x >> 16), xr = int32_t(eb.x >> 16);
            // Either chain may be the left one, depending on the order of the points.
            if (xl > xr)
                std::swap(xl, xr);
            xl = std::max(xl, w.minx);
            xr = std::min(xr, w.maxx);
            if (xr > xl && y >= w.miny && y < w.maxy)
                span(windowpixel(w, xl, y), xr - xl);
            ea.x += ea.slope;
            eb.x += eb.slope;
        }
        ea.rows -= k;
        eb.rows -= k;
        // Both chains have reached the same bottom vertex, so neither has rows left.
        if (a == b)
            break;
    }
    return 1;
}

int32_t fillpolyptrs(uint32_t value, int32_t n, const PolyPoint *const *points, int32_t winding, int32_t mode) {
    if (n < 0 || n > POLY_MAXPOINTERS) {
        if (AbortOnError.load()) {
            ERROR_SITE(SITE, "fillpolyptrs");
            MAIN_FatalExit("fillpolyptrs - TOO MANY POINTS (%d). MAXIMUM IS %d\n", n, POLY_MAXPOINTERS);
        }
        return 0;
    }
    PolyPoint copy[POLY_MAXPOINTERS];
    // fillpoly wants the points side by side, so they are gathered here; the limit checked above
    // keeps them within the array. Counts below three pass through and fillpoly returns 0.
    for (int32_t i = 0; i < n; ++i)
        copy[i] = *points[i];
    return fillpoly(value, n, copy, winding, mode);
}

void drawshapetri(const ShapeHeader *shape, const PolyPoint window[3], const PolyPoint texture[3]) {
    if (!shape || !CurrentWindow.rows)
        return;
    int32_t texel = shapedepth(shape->type);
    // 15 / 8 would give one byte, hence the special case. 4-bit and 24-bit windows yield 0 and 3,
    // which match no texel size and are refused below.
    int32_t wbytes = CurrentWindow.bpp == 15 ? 2 : CurrentWindow.bpp / 8;
    texel = texel == 32 ? 4 : texel == 15 || texel == 16 ? 2 : 1;
    // The texels are copied as they are: the shape must be of the window's depth.
    if ((shape->type & 127) != CurrentWindow.type || texel != wbytes || (shape->type & SHAPE_PACKED))
        return;
    int32_t sw = shape->width, sh = shape->height;
    for (int32_t i = 0; i < 3; ++i)
        if (texture[i].x < 0 || texture[i].x >= sw || texture[i].y < 0 || texture[i].y >= sh)
            return;
    struct P {
        int64_t x, y, u, v;
    } p[3];
    // The added half puts each corner at the centre of its pixel or texel: 10 becomes 10.5 in
    // 16.16.
    for (int32_t i = 0; i < 3; ++i)
        p[i] = {int64_t(window[i].x) * 65536 + 32768, int64_t(window[i].y) * 65536 + 32768,
                int64_t(texture[i].x) * 65536 + 32768, int64_t(texture[i].y) * 65536 + 32768};
    std::sort(p, p + 3, [](const P &a, const P &b) { return a.y < b.y; });
    const P &top = p[0], &mid = p[1], &bot = p[2];
    if (bot.y - top.y < 65536)
        return;
    auto along = [](const P &a, const P &b, int64_t y, int64_t P::*f) {
        return b.y == a.y ? a.*f : a.*f + (b.*f - a.*f) * (y - a.y) / (b.y - a.y);
    };
    // The point on the long edge level with the middle corner; the distance between the two is the
    // triangle's widest row.
    int64_t xlong = along(top, bot, mid.y, &P::x), ulong = along(top, bot, mid.y, &P::u),
            vlong = along(top, bot, mid.y, &P::v);
    int64_t wdt = mid.x - xlong, aw = wdt < 0 ? -wdt : wdt;
    // Under one pixel the steps below would divide by almost nothing; the upper limit keeps the
    // offset table to at most 1537 entries.
    if (aw < 65536 || aw >= int64_t(1536) * 65536)
        return;
    // The texture step per pixel to the right is the same over the whole triangle, so one table
    // serves each row. 64 texels across 128 pixels give 32768, half a texel. If the middle corner
    // lies left, numerator and divisor both change sign.
    int32_t du = int32_t(((mid.u - ulong) << 16) / wdt), dv = int32_t(((mid.v - vlong) << 16) / wdt);
    int32_t count = int32_t(aw >> 16) + 2;
    std::vector<int32_t> table(static_cast<size_t>(count));
    offsetspantable(table.data(), 32768, 32768, du, dv, sw, count);
    const uint8_t *pixels = reinterpret_cast<const uint8_t *>(shape) + sizeof(ShapeHeader);
    setoffsetspan(pixels, table.data());
    const Window &w = CurrentWindow;
    for (int32_t half = 0; half < 2; ++half) {
        const P &s0 = half ? mid : top, &s1 = half ? bot : mid;
        int32_t y0 = int32_t(s0.y >> 16), y1 = int32_t(s1.y >> 16);
        for (int32_t y = std::max(y0, w.miny); y < std::min(y1, w.maxy); ++y) {
            int64_t yy = int64_t(y) << 16;
            int64_t xa = along(top, bot, yy, &P::x), xb = along(s0, s1, yy, &P::x);
            bool longleft = xa <= xb;
            int64_t xl = longleft ? xa : xb, xr = longleft ? xb : xa;
            const P &e0 = longleft ? top : s0, &e1 = longleft ? bot : s1;
            int64_t u = along(e0, e1, yy, &P::u), v = along(e0, e1, yy, &P::v);
            int32_t x0 = int32_t(xl >> 16), x1 = int32_t(xr >> 16);
            // Pixels cut off at the left skip as many table entries, so the texture does not
            // slide: with x0 at -5 and minx at 0, drawing starts from entry 5.
            int32_t cut = 0;
            if (x0 < w.minx) {
                cut = w.minx - x0;
                x0 = w.minx;
            }
            x1 = std::min(x1, w.maxx);
            int32_t width = std::min(x1 - x0, count - cut);
            if (width <= 0 || cut >= count)
                continue;
            int64_t first = (v >> 16) * sw + (u >> 16);
            // The texel path is straight, so both ends inside the shape keep
            // every texel of the span inside it; otherwise the span is left out.
            auto inside = [&](int32_t i) {
                int64_t tu = (u >> 16) + ((32768 + int64_t(i) * du) >> 16);
                int64_t tv = (v >> 16) + ((32768 + int64_t(i) * dv) >> 16);
                return tu >= 0 && tu < sw && tv >= 0 && tv < sh;
            };
            if (!inside(cut) || !inside(cut + width - 1))
                continue;
            int32_t destination = w.rows[y] + w.columns[x0];
            setoffsetspan(pixels + first * texel, table.data() + cut);
            offsetspancopy(destination, 0, width);
        }
    }
    // The table is local to this call, so the span state must not keep pointing at it.
    setoffsetspan(nullptr, nullptr);
}
