// The texture-mapped polygon: edges walked in 16.16 with u and v, each row
// drawn by one of 24 span drawers (three tables of eight kinds).
#include <algorithm>
#include <cstring>
#include <vector>

#include "cmn/abort.h"
#include "cmn/memory.h"
#include "win/linpoly.h"
#include "win/pixels.h"
#include "win/shape.h"
#include "win/window.h"

namespace {

// x and y are whole pixels, u and v are 16.16 texels. 64 bits leave room for the shifts and
// products of clipping and edge setup.
struct MapPoint {
    int64_t x, y, u, v;
};

// The span state: the texture's pixels and geometry, the span's steps.
struct SpanState {
    // Shared by all drawers and filled by linmappoly: texture and colours once per polygon, du and
    // dv once per row. Only one polygon can be drawn at a time.
    const uint8_t *texels = nullptr;
    int32_t rowbytes = 0, width = 1, height = 1;
    int64_t du = 0, dv = 0;
    uint32_t clut[256] = {};   // 8-bit texels in 16-bit windows: low 16 bits the pixel, bit 31 opaque
} S;
// Indexed by texel; each table maps the pixel already in the window to the blended one. A null
// table stores the texel itself.
const uint8_t *const *g_blend = nullptr;

inline const uint8_t *texel(int64_t u, int64_t v, int32_t bytes) {
    // The texel position stays inside the texture whatever the clipping left.
    int64_t x = std::clamp<int64_t>(u >> 16, 0, S.width - 1), y = std::clamp<int64_t>(v >> 16, 0, S.height - 1);
    return S.texels + y * S.rowbytes + x * bytes;
}

using SpanDrawer = void (*)(int32_t u, int32_t v, int32_t count, uint8_t *destination);

// Kinds 0 to 3 use the texel as it is, 4 to 6 pass it through RemapTable first, and 7 blends. The
// tests for 0xFF (skip) and 0xFE (darken what is there) see the remapped value, so a texel
// remapped to 0xFF is transparent in kinds 5 and 6. Kinds 0 and 4 write every value.
template <int Kind>
void span8(int32_t u0, int32_t v0, int32_t count, uint8_t *d) {
    int64_t u = u0, v = v0;
    for (int32_t i = 0; i < count; ++i, u += S.du, v += S.dv) {
        uint32_t t = *texel(u, v, 1);
        if constexpr (Kind >= 4 && Kind <= 6)
            t = RemapTable[t];
        if constexpr (Kind == 7) {
            const uint8_t *table = g_blend ? g_blend[t] : nullptr;
            d[i] = table ? table[d[i]] : uint8_t(t);
            continue;
        }
        if constexpr (Kind == 1 || Kind == 2 || Kind == 3 || Kind == 5 || Kind == 6)
            if (t == 0xFF)
                continue;
        if constexpr (Kind == 2 || Kind == 6)
            if (t == 0xFE) {
                d[i] = DarkenTable[d[i]];
                continue;
            }
        d[i] = uint8_t(t);
    }
}

inline uint32_t widen565(uint32_t p) { return rgb565toargb(p); }

// Kinds 0 and 4 copy every texel and kind 3 filters; the rest treat pixel value 0 as transparent.
template <int Kind>
void span16(int32_t u0, int32_t v0, int32_t count, uint8_t *d) {
    int64_t u = u0, v = v0;
    for (int32_t i = 0; i < count; ++i, u += S.du, v += S.dv) {
        if constexpr (Kind == 3) {
            // Four texels widened to ARGB through a kernel, blended as smoothed text is.
            int64_t x = std::clamp<int64_t>(u >> 16, 0, S.width - 1), y = std::clamp<int64_t>(v >> 16, 0, S.height - 1);
            // The right and lower neighbours repeat the last column or row at the texture's
            // border, so the kernel never reads past it.
            int64_t x1 = std::min<int64_t>(x + 1, S.width - 1), y1 = std::min<int64_t>(y + 1, S.height - 1);
            auto at = [&](int64_t tx, int64_t ty) {
                uint16_t p;
                memcpy(&p, S.texels + ty * S.rowbytes + tx * 2, 2);
                return widen565(p);
            };
            uint32_t block[4] = {at(x, y), at(x1, y), at(x, y1), at(x1, y1)};
            // The top three fraction bits of v and u pick one of 64 kernels: u = 0x18000 (1.5
            // texels) gives 12 & 7 = 4. The 8 is the byte distance between the block's two rows.
            uint32_t c = BilinearKernels[((v >> 13) & 7) * 8 + ((u >> 13) & 7)](
                block[0], reinterpret_cast<const uint8_t *>(block), 8, nullptr);
            uint32_t a = c >> 24;
            if (a < 16)
                continue;
            uint16_t dp;
            memcpy(&dp, d + 2 * i, 2);
            uint32_t out;
            if (a >= 252) {
                out = argbto565(c, false);
            } else {
                // The texel colour is added unscaled, so it must already carry its alpha weight;
                // only the window pixel is scaled. With a = 128, k is 127 and a full red of 31
                // adds 31 * 127 >> 5 = 123; a texel red of 100 makes 223, stored as 27.
                uint32_t k = 255 - a;
                uint32_t r = std::min<uint32_t>(255, ((c >> 16) & 255) + ((((dp >> 11) & 31) * k) >> 5));
                uint32_t g = std::min<uint32_t>(255, ((c >> 8) & 255) + ((((dp >> 5) & 63) * k) >> 6));
                uint32_t b = std::min<uint32_t>(255, (c & 255) + (((dp & 31) * k) >> 5));
                out = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
            }
            dp = uint16_t(out);
            memcpy(d + 2 * i, &dp, 2);
            continue;
        }
        uint16_t t;
        memcpy(&t, texel(u, v, 2), 2);
        if constexpr (Kind != 0 && Kind != 4)
            if (t == 0)
                continue;
        memcpy(d + 2 * i, &t, 2);
    }
}

// A false answer makes the caller draw nothing; the report is made only when AbortOnError is set.
bool goodcount(const char *name, int32_t u, int32_t v, uint8_t *d, int32_t count) {
    if (count >= 1 && count <= 8192)
        return true;
    if (AbortOnError.load()) {
        ERROR_SITE("win\\linmap16", name);
        MAIN_FatalExit("linmapuv8_16 - BAD PARMS (%lx %lx %lx %d)\n", static_cast<unsigned long>(uint32_t(u)),
                       static_cast<unsigned long>(uint32_t(v)),
                       static_cast<unsigned long>(reinterpret_cast<uintptr_t>(d)), count);
    }
    return false;
}

template <bool Keyed>
void spanclut(int32_t u0, int32_t v0, int32_t count, uint8_t *d) {
    if (!goodcount(Keyed ? "lintmapuv8_16" : "linmapuv8_16", u0, v0, d, count))
        return;
    int64_t u = u0, v = v0;
    for (int32_t i = 0; i < count; ++i, u += S.du, v += S.dv) {
        uint32_t e = S.clut[*texel(u, v, 1)];
        if (Keyed && !(e & 0x80000000u))
            continue;
        uint16_t p = uint16_t(e);
        memcpy(d + 2 * i, &p, 2);
    }
}

const SpanDrawer Span8[8] = {span8<0>, span8<1>, span8<2>, span8<3>, span8<4>, span8<5>, span8<6>, span8<7>};
const SpanDrawer Span16[8] = {span16<0>, span16<1>, span16<2>, span16<3>, span16<4>, span16<5>, span16<6>, span16<7>};
// Kinds 0 and 4 draw every texel and the others skip entries without bit 31. Remapping, darkening
// and blending have no counterpart here.
const SpanDrawer SpanClut[8] = {spanclut<false>, spanclut<true>, spanclut<true>, spanclut<true>,
                                spanclut<false>, spanclut<true>, spanclut<true>, spanclut<true>};

// Clips against one bound, interpolating u and v with the position.
template <typename Inside, typename Cut>
std::vector<MapPoint> clipmap(const std::vector<MapPoint> &in, Inside inside, Cut cut) {
    // Walks the closed outline edge by edge, keeping inside points and adding a cut wherever an
    // edge crosses the bound. The cut always gets the inside point first, so cutat never divides
    // by zero and an edge gives the same cut in either direction. The result may have fewer than
    // three points.
    std::vector<MapPoint> out;
    out.reserve(in.size() * 2 + 1);
    for (size_t i = 0; i < in.size(); ++i) {
        const MapPoint &a = in[i], &b = in[(i + 1) % in.size()];
        bool ia = inside(a), ib = inside(b);
        if (ia) {
            out.push_back(a);
            if (!ib)
                out.push_back(cut(a, b));
        } else if (ib) {
            out.push_back(cut(b, a));
        }
    }
    // A cut that lands on its inside point adds nothing new.
    out.erase(std::unique(out.begin(), out.end(),
                          [](const MapPoint &p, const MapPoint &q) { return p.x == q.x && p.y == q.y; }),
              out.end());
    // The outline is closed, so the last point may also repeat the first, which unique does not
    // compare.
    while (out.size() > 1 && out.front().x == out.back().x && out.front().y == out.back().y)
        out.pop_back();
    return out;
}

MapPoint cutat(const MapPoint &a, const MapPoint &b, int64_t bound, bool xaxis) {
    int64_t from = xaxis ? a.x : a.y, to = xaxis ? b.x : b.y;
    // The 16.16 fraction of the way from a to b. From x = 10 to -10 with bound 0 it is (-10 << 16)
    // / -20 = 32768, one half, so u going from 0 to 0x20000 is cut at 0x10000. The clipped
    // coordinate is set to the bound itself, free of rounding.
    int32_t t = int32_t(((bound - from) << 16) / (to - from));
    MapPoint p;
    p.x = xaxis ? bound : fixlerp(int32_t(a.x), int32_t(b.x), t);
    p.y = xaxis ? fixlerp(int32_t(a.y), int32_t(b.y), t) : bound;
    p.u = a.u + (((b.u - a.u) * t + 32768) >> 16);
    p.v = a.v + (((b.v - a.v) * t + 32768) >> 16);
    return p;
}

struct MapEdge {
    int64_t x = 0, dx = 0, u = 0, du = 0, v = 0, dv = 0;
    int32_t rows = 0;
};

// Gives the start values and per-row steps from a down to b. From (10,0) to (13,4) dx is 49152, so
// x runs 10, 10.75, 11.5, 12.25. A level edge has 0 rows and keeps zero steps.
MapEdge linedge(const MapPoint &a, const MapPoint &b) {
    MapEdge e;
    e.rows = int32_t(b.y - a.y);
    e.x = a.x << 16;
    e.u = a.u;
    e.v = a.v;
    if (e.rows > 0) {
        e.dx = ((b.x - a.x) << 16) / e.rows;
        e.du = (b.u - a.u) / e.rows;
        e.dv = (b.v - a.v) / e.rows;
    }
    return e;
}

}  // namespace

// Keeps the pointer, not a copy, so the tables must outlive the drawing that uses them.
void setblendtables(const uint8_t *const *tables) { g_blend = tables; }

// Takes the texture, steps and colours from S, which linmappoly fills, so a texture must already
// be set there.
void linmapuv8_16(int32_t u, int32_t v, int32_t count, uint8_t *destination) {
    spanclut<false>(u, v, count, destination);
}
void lintmapuv8_16(int32_t u, int32_t v, int32_t count, uint8_t *destination) {
    spanclut<true>(u, v, count, destination);
}

// Returns 1 when the outline was walked to its end, 0 when refused or wholly outside the window,
// and -1 when a side turns upward; rows drawn before that stay.
int32_t linmappoly(const ShapeHeader *texture, int32_t n, const PolyPoint *tp, const PolyPoint *wp, int32_t winding,
                   int32_t kind) {
    if (!texture || n < 3 || !tp || !wp || !CurrentWindow.rows)
        return 0;
    if (!linpolyready())
        initlinpoly();
    // Keeps the index inside the eight-entry tables: kind 9 acts as 1.
    kind &= 7;
    const Window &w = CurrentWindow;
    ShapeHeader *temp = nullptr;
    const SpanDrawer *table;
    if (w.bpp == 8) {
        table = Span8;
    } else if (w.bpp == 15 || w.bpp == 16) {
        if (shapekind(texture->type) == 1 && w.bpp == 16) {
            table = SpanClut;
            uint32_t c[256];
            const uint32_t *e = getclut16aptr(texture, c);
            // Alpha 128 and above counts as opaque: 0x80001234 stays as it is, 0x7F001234 becomes
            // 0x1234 and is skipped by the keyed drawers.
            for (int32_t i = 0; i < 256; ++i)
                S.clut[i] = (e[i] & 0xFFFF) | ((e[i] >> 24) >= 128 ? 0x80000000u : 0u);
        } else {
            table = Span16;
        }
    } else {
        return 0;
    }
    if (table != SpanClut && (texture->type != w.type)) {
        temp = convertshapetype(texture, w.type);
        if (!temp)
            return 0;
        texture = temp;
    }
    // Frees the converted copy, so every return from here on must go through it.
    auto done = [&](int32_t r) {
        if (temp)
            purgememadr(temp);
        return r;
    };
    std::vector<MapPoint> p(static_cast<size_t>(n));
    int64_t minx = wp[0].x, maxx = minx, miny = wp[0].y, maxy = miny;
    for (int32_t i = 0; i < n; ++i) {
        p[size_t(i)] = {wp[i].x, wp[i].y, tp[i].x, tp[i].y};
        minx = std::min<int64_t>(minx, wp[i].x);
        maxx = std::max<int64_t>(maxx, wp[i].x);
        miny = std::min<int64_t>(miny, wp[i].y);
        maxy = std::max<int64_t>(maxy, wp[i].y);
    }
    // The window's lower bounds are inclusive and its upper ones exclusive. The clips below run
    // only for the sides the polygon crosses.
    if (miny >= w.maxy || maxy < w.miny || minx >= w.maxx || maxx < w.minx)
        return done(0);
    (void)winding;   // each row takes the chains in either order
    if (minx < w.minx)
        p = clipmap(p, [&](const MapPoint &q) { return q.x >= w.minx; },
                    [&](const MapPoint &a, const MapPoint &b) { return cutat(a, b, w.minx, true); });
    if (p.size() >= 3 && maxx >= w.maxx)
        p = clipmap(p, [&](const MapPoint &q) { return q.x < w.maxx; },
                    [&](const MapPoint &a, const MapPoint &b) { return cutat(a, b, w.maxx, true); });
    if (p.size() >= 3 && miny < w.miny)
        p = clipmap(p, [&](const MapPoint &q) { return q.y >= w.miny; },
                    [&](const MapPoint &a, const MapPoint &b) { return cutat(a, b, w.miny, false); });
    if (p.size() >= 3 && maxy >= w.maxy)
        p = clipmap(p, [&](const MapPoint &q) { return q.y < w.maxy; },
                    [&](const MapPoint &a, const MapPoint &b) { return cutat(a, b, w.maxy, false); });
    if (p.size() < 3)
        return done(0);
    S.texels = reinterpret_cast<const uint8_t *>(texture) + sizeof(ShapeHeader);
    S.rowbytes = shaperowbytes(texture);
    // At least 1, so that the clamps in the drawers have a valid range.
    S.width = std::max<int32_t>(1, texture->width);
    S.height = std::max<int32_t>(1, texture->height);
    int32_t m = int32_t(p.size()), t = 0;
    for (int32_t i = 1; i < m; ++i)
        if (p[size_t(i)].y < p[size_t(t)].y)
            t = i;
    SpanDrawer drawer = table[kind];
    auto drawspan = [&](const MapEdge &a, const MapEdge &b, int32_t y) {
        const MapEdge &l = a.x <= b.x ? a : b, &r = a.x <= b.x ? b : a;
        // Both ends are floored and the right one is exclusive: 10.75 to 20.5 fills pixels 10 to
        // 19, and a neighbour starting at 20.5 begins at 20, with no gap or overlap.
        int32_t x0 = int32_t(l.x >> 16), width = int32_t((r.x - (l.x & ~int64_t(0xFFFF))) >> 16);
        if (width <= 0 || y < w.miny || y >= w.maxy)
            return;
        // Steps come from the full width, before trimming, so the texture keeps its slope. With x0
        // = -2, minx = 0 and width 10, skip is 2, u starts two steps in and 8 pixels are drawn.
        S.du = (r.u - l.u) / width;
        S.dv = (r.v - l.v) / width;
        int32_t skip = x0 < w.minx ? w.minx - x0 : 0;
        width = std::min(width, w.maxx - x0);
        if (width - skip <= 0)
            return;
        drawer(int32_t(l.u + S.du * skip), int32_t(l.v + S.dv * skip), width - skip,
               windowpixel(w, x0 + skip, y));
    };
    auto prev = [m](int32_t i) { return (i + m - 1) % m; };
    auto next = [m](int32_t i) { return (i + 1) % m; };
    // Both chains start at the topmost point: a goes backward through the points, b forward. edges
    // is a shared budget that lets each edge be used once.
    int32_t a = t, b = t, edges = m, result = 1;
    MapEdge ea, eb;
    // Loads the chain's next edge that has rows, passing over level ones; an edge with rows left
    // is kept. It returns false when the edges are used up or the chains have met. The first round
    // passes -1 as other because both chains still stand on the same point.
    auto advance = [&](int32_t &at, MapEdge &e, bool down, int32_t other) {
        while (e.rows == 0) {
            if (edges-- <= 0 || at == other)
                return false;
            int32_t to = down ? prev(at) : next(at);
            if (p[size_t(to)].y < p[size_t(at)].y) {
                result = -1;
                return false;
            }
            e = linedge(p[size_t(at)], p[size_t(to)]);
            at = to;
        }
        return true;
    };
    int32_t y = int32_t(p[size_t(t)].y);
    bool first = true;
    while (advance(a, ea, true, first ? -1 : b) && advance(b, eb, false, first ? -1 : a)) {
        first = false;
        // Draws the rows both edges share: with 10 and 4 rows left it draws 4, then only the
        // shorter side takes a new edge. The row of the lowest point itself is not drawn.
        int32_t k = std::min(ea.rows, eb.rows);
        for (int32_t r = 0; r < k; ++r, ++y) {
            drawspan(ea, eb, y);
            ea.x += ea.dx;
            ea.u += ea.du;
            ea.v += ea.dv;
            eb.x += eb.dx;
            eb.u += eb.du;
            eb.v += eb.dv;
        }
        ea.rows -= k;
        eb.rows -= k;
        if (a == b)
            break;
    }
    return done(result);
}

int32_t linmapshape(const ShapeHeader *shape, const PolyPoint points[4], int32_t winding, int32_t kind) {
    if (!shape)
        return 0;
    // One below the full size, so the far corner still falls in the last texel: width 64 gives
    // 4194303, and >> 16 that is 63. Sizes must stay below 32768 to fit 32 bits.
    int32_t w = shape->width * 65536 - 1, h = shape->height * 65536 - 1;
    PolyPoint tex[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    return linmappoly(shape, 4, tex, points, winding, kind);
}

int32_t linmappolyptrs(const ShapeHeader *texture, int32_t n, const PolyPoint *texturepoints,
                       const PolyPoint *const *points, int32_t winding, int32_t kind) {
    if (n < 0 || n > 64) {
        if (AbortOnError.load()) {
            ERROR_SITE("win\\linpoly", "linmappolyptrs");
            MAIN_FatalExit("linmappolyptrs - TOO MANY POINTS (%d). MAXIMUM IS 64\n", n);
        }
        return 0;
    }
    PolyPoint copy[64];
    // linmappoly wants the points side by side, so they are gathered here; each of the n pointers
    // must be valid. Counts below 3 pass through and are refused there.
    for (int32_t i = 0; i < n; ++i)
        copy[i] = *points[i];
    return linmappoly(texture, n, texturepoints, copy, winding, kind);
}
