// The library's own rasteriser pieces that the 2D primitives use: its
// tables, the polygon clippers against the current clip rectangle, line
// clipping, the darkening of 8-bit runs and the offset spans of the
// textured triangle. Coordinates are whole pixels or 16.16 fixed point.
#pragma once
#include <cstdint>

struct PolyPoint {
    int32_t x, y;
};

// 256 indices of darker colours of the default palette, one a colour.
extern const uint8_t *const DarkenTable;
extern float Reciprocals[1024];   // entry 0 = 1, entry i = 1 / i

void initlinpoly();
int32_t linpolyready();

// Each clips the polygon against one bound of the clip rectangle and points
// *points at the result (a buffer of the clipper's own, grown as needed, so
// the results can feed each other); answers the new count.
int32_t clippolyleft(int32_t n, PolyPoint **points);
int32_t clippolyright(int32_t n, PolyPoint **points);
int32_t clippolytop(int32_t n, PolyPoint **points);
int32_t clippolybottom(int32_t n, PolyPoint **points);
// The intersection of inside -> outside with x = bound (y = bound); 0 when
// it is the inside point itself.
int32_t clipxpoint(const PolyPoint *inside, const PolyPoint *outside, int32_t bound, PolyPoint *out);
int32_t clipypoint(const PolyPoint *inside, const PolyPoint *outside, int32_t bound, PolyPoint *out);
// a + (b - a) * t / 65536, rounded half up, with a 64-bit product.
int32_t fixlerp(int32_t a, int32_t b, int32_t t);
// Clips the line in place; 1 when something is left.
int32_t cliplinerect(int32_t *x0, int32_t *y0, int32_t *x1, int32_t *y1);
void darkenrun8(uint8_t *pixels, int32_t count);

// Offset spans: pixel i takes the texel at source + table[i].
void setoffsetspan(const uint8_t *source, const int32_t *table);
void offsetspantable(int32_t *out, int32_t u, int32_t v, int32_t du, int32_t dv, int32_t rowlength, int32_t count);
// The opaque span: destination offset from the window's pixels, source
// offset from the span source, count; texel size by the window's depth.
void offsetspancopy(int32_t destination, int32_t source, int32_t count);

// Texture-mapped polygons. Texture points are 16.16 texel positions, window
// points whole pixels; the span kind picks the drawer (copy, keyed, remapped,
// darkening, blend tables, bilinear; see the drawers). 1 when drawn, 0 when
// clipped away or nothing drawn, -1 when the edges are not monotone.
struct ShapeHeader;
int32_t linmappoly(const ShapeHeader *texture, int32_t n, const PolyPoint *texturepoints, const PolyPoint *points,
                   int32_t winding, int32_t kind);
int32_t linmapshape(const ShapeHeader *shape, const PolyPoint points[4], int32_t winding, int32_t kind);
// At most 64 points by pointer; more are refused (reported).
int32_t linmappolyptrs(const ShapeHeader *texture, int32_t n, const PolyPoint *texturepoints,
                       const PolyPoint *const *points, int32_t winding, int32_t kind);
// 256 tables of 256 bytes by texel value (null for none) for span kind 7.
void setblendtables(const uint8_t *const *tables);
// The 8-bit-into-16-bit drawers: count outside 1..8192 is reported and draws nothing.
void linmapuv8_16(int32_t u, int32_t v, int32_t count, uint8_t *destination);
void lintmapuv8_16(int32_t u, int32_t v, int32_t count, uint8_t *destination);
