// Flat elements drawn through the 3D driver after the scene: filled boxes,
// frames, quads, triangles and lines as screen-space polygons, and the
// dirty-rectangle marks that tell the software road where they went. Each
// primitive leaves the driver with no texture selected. Main thread only.
#pragma once
#include <cstdint>

#include "drivers/grodexdriver.h"

// The depth and reciprocal every flat vertex carries.
constexpr float HUD_Z = 0.9999847412109375f;           // bits 0x3f7fff00
constexpr float HUD_RECIP = 1.5259021893143654e-05f;   // bits 0x37800080

void HUD_FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
void HUD_FrameRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int32_t thickness);
void HUD_Quad(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
              uint32_t colour);
void HUD_Triangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
// From (x1, y1) to (x0, y0); nothing when either y is at or below the display height.
void HUD_Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);
// Fills z, reciprocal, colour and second colour of the first count vertices
// and draws the first four as a quad.
void HUD_DrawVerts(MeshVertex *vertices, int32_t count, uint32_t colour);

// While the view stands still (the static-view count is nonzero) these
// mark the software road's dirty rectangles; otherwise the whole frame is
// drawn anyway and they do nothing.
void OVERLAY_MarkRect(int32_t x, int32_t y, int32_t w, int32_t h);
void OVERLAY_Begin2D(int32_t x, int32_t y);
void OVERLAY_End2D();
