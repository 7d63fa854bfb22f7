/*
 * Draws flat screen-space shapes as untextured vertices at one shared depth and hands them to the
 * driver table. Boxes, frames and loose vertex lists all end in the same quad helper, while
 * triangles and lines follow its pattern themselves. The overlay marks are separate: drawing a
 * shape here records no dirty rectangle, so a caller has to mark its own area.
 */
#include "scene/hud.h"

#include <algorithm>
#include <utility>

#include "grodx/dyntexture.h"
#include "grodx/grodex.h"
#include "grodx/scenecalls.h"
#include "scene/passes.h"
#include "scene/zone3d.h"

namespace {

MeshVertex flat(int32_t x, int32_t y, uint32_t colour) {
    return MeshVertex{float(x), float(y), HUD_Z, HUD_RECIP, colour, 0, 0.0f, 0.0f};
}

void quad(const MeshVertex v[4]) {
    // Cleared first so that a texture left selected by earlier drawing can't show through the flat
    // colour; a null driver entry draws nothing.
    DTEX_settexture(nullptr);
    if (GrodexDriverTable.drawquad) GrodexDriverTable.drawquad(&v[0], &v[1], &v[2], &v[3]);
    DTEX_settexture(nullptr);
}

bool still() { return CAMERA_StaticCount() != 0; }

}  // namespace

void HUD_FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    const MeshVertex v[4] = {flat(x, y, colour), flat(x + w, y, colour), flat(x + w, y + h, colour),
                             flat(x, y + h, colour)};
    quad(v);
}

void HUD_FrameRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour, int32_t thickness) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    // The thickness is held to the smaller side so that a bar is never thicker than the frame:
    // corners (10, 10) and (50, 20) with thickness 15 give w 40, h 10 and t 10, a solid box.
    const int32_t w = std::max(1, x1 - x0), h = std::max(1, y1 - y0);
    const int32_t t = std::min({thickness, w, h});
    HUD_FillRect(x0, y0, w, t, colour);
    HUD_FillRect(x1 - t, y0, t, h, colour);
    HUD_FillRect(x0, y1 - t, w, t, colour);
    HUD_FillRect(x0, y0, t, h, colour);
}

void HUD_Quad(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
              uint32_t colour) {
    const MeshVertex v[4] = {flat(x0, y0, colour), flat(x1, y1, colour), flat(x2, y2, colour), flat(x3, y3, colour)};
    quad(v);
}

void HUD_Triangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
    const MeshVertex v[3] = {flat(x0, y0, colour), flat(x1, y1, colour), flat(x2, y2, colour)};
    DTEX_settexture(nullptr);
    if (GrodexDriverTable.drawtri) GrodexDriverTable.drawtri(&v[0], &v[1], &v[2]);
    DTEX_settexture(nullptr);
}

void HUD_Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    const int32_t height = DisplaySize().height;
    // A line with either end too low is dropped whole, not clipped; the other three screen edges
    // aren't tested.
    if (y0 >= height || y1 >= height) return;
    const MeshVertex a = flat(x1, y1, colour), b = flat(x0, y0, colour);
    DTEX_settexture(nullptr);
    if (GrodexDriverTable.drawline) GrodexDriverTable.drawline(&a, &b);
    DTEX_settexture(nullptr);
}

void HUD_DrawVerts(MeshVertex *vertices, int32_t count, uint32_t colour) {
    for (int32_t i = 0; i < count; i++) {
        vertices[i].z = HUD_Z;
        vertices[i].q = HUD_RECIP;
        vertices[i].colour = colour;
        vertices[i].spare = 0;
    }
    // The vertices are rewritten in the caller's array even when there are too few to draw.
    if (count >= 4) quad(vertices);
}

void OVERLAY_MarkRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (still()) ZONE3D_AddRect(x, y, w, h);
}
void OVERLAY_Begin2D(int32_t x, int32_t y) {
    if (still()) ZONE3D_ExtendRect(x, y);
}
void OVERLAY_End2D() {
    if (still()) ZONE3D_NewRect();
}
