// Single pixels, blended pixels, lines, flat and darkened polygons and the
// affinely textured triangle, drawn into the current window and clipped to
// its clip rectangle.
#pragma once
#include <cstdint>

#include "win/linpoly.h"

struct ShapeHeader;

void writepixel(int32_t x, int32_t y, uint32_t value);
uint32_t readpixel(int32_t x, int32_t y);   // 0 outside the clip rectangle
void blendpixel(int32_t x, int32_t y, uint32_t argb);
// The end point is not drawn.
void drawline(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t value);

enum : int32_t { POLY_FILL = 0, POLY_HALVE = 1 };
constexpr int32_t POLY_MAXPOINTERS = 64;
// 0 when nothing was drawn. winding 0 takes it from the points.
int32_t fillpoly(uint32_t value, int32_t n, const PolyPoint *points, int32_t winding, int32_t mode);
// At most 64 points given by pointers; more are refused (reported).
int32_t fillpolyptrs(uint32_t value, int32_t n, const PolyPoint *const *points, int32_t winding, int32_t mode);
void fillspan(uint8_t *destination, int32_t count);
void halvespan(uint8_t *destination, int32_t count);
// The shape's triangle of three shape points onto three window points.
void drawshapetri(const ShapeHeader *shape, const PolyPoint window[3], const PolyPoint texture[3]);
