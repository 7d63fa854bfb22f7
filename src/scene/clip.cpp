/*
 * Cuts projected polygons to the view volume and hands the pieces to the driver as quads and
 * triangles. The draw calls gather a polygon's corners, CLIP_Polygon runs them through the planes
 * named in the outcode bits, and CLIP_DrawFan sends what is left. Polygons wholly inside skip the
 * cutting, and those wholly beyond one plane are dropped where per-vertex codes are at hand.
 * CLIP_DrawModel does the same for a whole model after transforming and projecting its vertices.
 * Work buffers are static, so calls must not overlap.
 */
#include "scene/clip.h"

#include <cmath>
#include <cstring>

#include "grodx/dyntexture.h"
#include "grodx/grodex.h"
#include "scene/passes.h"
#include "scene/view.h"
#include "scene/zone3d.h"

// A vertex exactly on the plane counts as inside, so touching a limit causes no cut. An unknown
// plane bit passes everything.
int32_t CLIP_Inside(uint32_t plane, float value, const MeshVertex &v) {
    switch (plane) {
    case VIEW_OUTLEFT: return v.x >= value;
    case VIEW_OUTRIGHT: return v.x <= value;
    case VIEW_OUTTOP: return v.y >= value;
    case VIEW_OUTBOTTOM: return v.y <= value;
    case VIEW_OUTNEAR: return v.z >= value;
    case VIEW_OUTFAR: return v.z <= value;
    default: return 1;
    }
}

// Works on the four bytes one by one, so no channel carries into the next. Bytes 10 and 20
// weighted 0.25 and 0.75 give 17.5, stored as 18.
uint32_t CLIP_BlendColour(uint32_t a, float wa, uint32_t b, float wb) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        float c = float(a >> shift & 0xFF) * wa + float(b >> shift & 0xFF) * wb + 0.5f;
        // A degenerate edge (a corner at the eye) can give a weight that is no
        // number; keep the channel a byte whatever the weights.
        c = !(c >= 0.0f) ? 0.0f : c > 255.0f ? 255.0f : c;
        out |= uint32_t(c) << shift;
    }
    return out;
}

void CLIP_Intersect(uint32_t plane, float value, const MeshVertex &a, const MeshVertex &b, MeshVertex *out,
                    const CameraRecord &cam) {
    const float cx = cam.centrex, cy = cam.centrey;
    // Multiplying the offset from the centre by depth undoes the perspective divide. An edge is
    // linear in these values and in z, but not in screen x and y against depth.
    const float xa = (a.x - cx) * a.z, xb = (b.x - cx) * b.z;
    const float ya = (a.y - cy) * a.z, yb = (b.y - cy) * b.z;
    float t, z;
    // The result is built in a local copy and stored last, after both ends have been read.
    MeshVertex v = a;
    if (plane == VIEW_OUTLEFT || plane == VIEW_OUTRIGHT || plane == VIEW_OUTTOP || plane == VIEW_OUTBOTTOM) {
        const bool sides = plane == VIEW_OUTLEFT || plane == VIEW_OUTRIGHT;
        const float k = value - (sides ? cx : cy);
        const float la = sides ? xa : ya, lb = sides ? xb : yb;
        // Solves for the t where the undivided offset equals k times the depth. With k 10, offsets
        // 20 and 0 and depths 1 and 3, the denominator is 40 and t is 0.25; there the offset is 15
        // and the depth 1.5, which is 10 on screen.
        const float denominator = k * b.z - k * a.z - (lb - la);
        t = denominator != 0.0f ? (la - k * a.z) / denominator : 0.0f;
        z = (1 - t) * a.z + t * b.z;
        if (sides) {
            // Set to the limit itself rather than computed, so rounding cannot leave the new
            // corner just outside the plane that made it.
            v.x = value;
            v.y = z != 0.0f ? ((1 - t) * ya + t * yb) / z + cy : cy;
        } else {
            v.y = value;
            v.x = z != 0.0f ? ((1 - t) * xa + t * xb) / z + cx : cx;
        }
    } else {
        // Near and far cut on depth directly: from depth 2 to 6 with the limit at 3, t is 0.25.
        // Equal depths take t as 0, which is corner a.
        t = b.z != a.z ? (value - a.z) / (b.z - a.z) : 0.0f;
        z = value;
        v.x = value != 0.0f ? ((1 - t) * xa + t * xb) / value + cx : cx;
        v.y = value != 0.0f ? ((1 - t) * ya + t * yb) / value + cy : cy;
    }
    v.z = z;
    v.q = z != 0.0f ? VIEW_RECIPSCALE / z : 0.0f;
    // The same t serves texture and colour. As it was found before the perspective divide, the
    // texture does not slide along the cut edge.
    v.u = (1 - t) * a.u + t * b.u;
    v.v = (1 - t) * a.v + t * b.v;
    v.colour = CLIP_BlendColour(a.colour, 1 - t, b.colour, t);
    v.spare = CLIP_BlendColour(a.spare, 1 - t, b.spare, t);
    *out = v;
}

int32_t CLIP_AgainstPlane(uint32_t plane, float value, const MeshVertex *in, int32_t n, MeshVertex *out,
                          const CameraRecord &cam) {
    int32_t count = 0;
    // Needed before the last vertex is read as the start of the closing edge.
    if (n <= 0) return 0;
    const MeshVertex *previous = &in[n - 1];
    int32_t previousin = CLIP_Inside(plane, value, *previous);
    for (int32_t i = 0; i < n && count < CLIP_MAXVERTS; i++) {
        const MeshVertex &current = in[i];
        const int32_t currentin = CLIP_Inside(plane, value, current);
        // The crossing goes out before the current corner, which keeps the outline in order. A
        // square with one corner outside gives three kept corners and two crossings, five in all.
        if (currentin != previousin) CLIP_Intersect(plane, value, *previous, current, &out[count++], cam);
        if (currentin && count < CLIP_MAXVERTS) out[count++] = current;
        previous = &current;
        previousin = currentin;
    }
    return count;
}

int32_t CLIP_Polygon(int32_t n, const MeshVertex *const *v, uint32_t codes, const CameraRecord &cam,
                     MeshVertex *out) {
    // Shared by all calls. Each plane's result is built here and copied back to out, because a
    // pass cannot write over the corners it is still reading.
    static MeshVertex buffer[CLIP_MAXVERTS];
    if (n < 3 || n > CLIP_MAXVERTS) return 0;
    for (int32_t i = 0; i < n; i++) out[i] = *v[i];
    struct Plane {
        uint32_t bit;
        // Depth limits come first, so when their bits are set the side planes, which divide by
        // depth, meet corners already cut to the depth range.
        float value;
    } const planes[6] = {{VIEW_OUTNEAR, cam.nearlimit}, {VIEW_OUTFAR, cam.farlimit},   {VIEW_OUTLEFT, cam.clipminx},
                         {VIEW_OUTRIGHT, cam.clipmaxx}, {VIEW_OUTTOP, cam.clipminy}, {VIEW_OUTBOTTOM, cam.clipmaxy}};
    for (const Plane &p : planes) {
        if (!(codes & p.bit)) continue;
        n = CLIP_AgainstPlane(p.bit, p.value, out, n, buffer, cam);
        std::memcpy(out, buffer, sizeof(MeshVertex) * size_t(n));
        if (n < 3) return 0;
    }
    // A corner exactly in the eye's plane has no screen position; such a
    // sliver is dropped rather than handing the driver a non-finite value.
    for (int32_t i = 0; i < n; i++)
        if (!std::isfinite(out[i].x) || !std::isfinite(out[i].y) || !std::isfinite(out[i].z) || !std::isfinite(out[i].q) ||
            !std::isfinite(out[i].u) || !std::isfinite(out[i].v))
            return 0;
    return n;
}

namespace {

void drawtri(const MeshVertex *a, const MeshVertex *b, const MeshVertex *c) {
    // The driver may leave this entry empty, and then nothing is drawn.
    if (GrodexDriverTable.drawtri) GrodexDriverTable.drawtri(a, b, c);
}
void drawquad(const MeshVertex *a, const MeshVertex *b, const MeshVertex *c, const MeshVertex *d) {
    if (GrodexDriverTable.drawquad) GrodexDriverTable.drawquad(a, b, c, d);
}

}  // namespace

void CLIP_DrawFan(int32_t n, const MeshVertex *v) {
    if (n < 3) return;
    int32_t i = 1;
    // Each quad shares its last corner with the next piece. Five corners give quad 0 1 2 3 and
    // triangle 0 3 4; six give quads 0 1 2 3 and 0 3 4 5 with no triangle.
    for (; i + 2 < n; i += 2) drawquad(&v[0], &v[i], &v[i + 1], &v[i + 2]);
    if (i + 1 < n) drawtri(&v[0], &v[i], &v[i + 1]);
}

// Takes three or four corners; any other count draws nothing. No clipping is done, so the corners
// must already be inside the view.
void CLIP_DrawIndexed(int32_t n, const int16_t *indices, const MeshVertex *vertices) {
    if (n == 3) drawtri(&vertices[indices[0]], &vertices[indices[1]], &vertices[indices[2]]);
    else if (n == 4) drawquad(&vertices[indices[0]], &vertices[indices[1]], &vertices[indices[2]], &vertices[indices[3]]);
}

void CLIP_DrawSeq(int32_t n, const MeshVertex *vertices) {
    if (n == 3) drawtri(&vertices[0], &vertices[1], &vertices[2]);
    else if (n == 4) drawquad(&vertices[0], &vertices[1], &vertices[2], &vertices[3]);
}

void CLIP_DrawPoly(int32_t n, const int16_t *indices, const MeshVertex *vertices, uint32_t codes,
                   const CameraRecord &cam) {
    const MeshVertex *v[CLIP_MAXVERTS];
    // The count must be checked before the pointer array is filled, as it has room for
    // CLIP_MAXVERTS.
    if (n < 3 || n > CLIP_MAXVERTS) return;
    for (int32_t i = 0; i < n; i++) v[i] = &vertices[indices[i]];
    MeshVertex out[CLIP_MAXVERTS];
    CLIP_DrawFan(CLIP_Polygon(n, v, codes, cam, out), out);
}

void CLIP_DrawPolySeq(int32_t n, const MeshVertex *vertices, uint32_t codes, const CameraRecord &cam) {
    const MeshVertex *v[CLIP_MAXVERTS];
    if (n < 3 || n > CLIP_MAXVERTS) return;
    for (int32_t i = 0; i < n; i++) v[i] = &vertices[i];
    MeshVertex out[CLIP_MAXVERTS];
    CLIP_DrawFan(CLIP_Polygon(n, v, codes, cam, out), out);
}

void CLIP_DrawIndexedPoly(int32_t n, const int16_t *indices, const MeshVertex *vertices, const uint32_t *codes,
                          const CameraRecord &cam) {
    // A bit left in all means every corner is beyond the same plane, so nothing can show. Two
    // corners off the left and one off the right leave all at 0 and any with both bits, so the
    // polygon is clipped.
    uint32_t all = ~0u, any = 0;
    for (int32_t i = 0; i < n; i++) {
        all &= codes[indices[i]];
        any |= codes[indices[i]];
    }
    if (all) return;
    if (!any) CLIP_DrawIndexed(n, indices, vertices);
    else CLIP_DrawPoly(n, indices, vertices, any, cam);
}

void CLIP_DrawModel(const ClipModel &model, const float *matrix, const CameraRecord &cam, DynTexture *texture,
                    uint32_t colour, float uoffset, float voffset, int32_t dirty) {
    static float world[CLIP_MODELVERTS * 3];
    static MeshVertex vertices[CLIP_MODELVERTS];
    static uint32_t codes[CLIP_MODELVERTS];
    if (model.nvertices <= 0 || model.nvertices > CLIP_MODELVERTS) return;
    // The model's own frame to the world, then the camera.
    for (int32_t i = 0; i < model.nvertices; i++) {
        // Vertices are four words apart, but the transform uses the first three.
        const int16_t *p = model.vertices + i * 4;
        for (int r = 0; r < 3; r++)
            world[i * 3 + r] = matrix[r * 4] * p[0] + matrix[r * 4 + 1] * p[1] + matrix[r * 4 + 2] * p[2] + matrix[r * 4 + 3];
    }
    // Projects every vertex once; the polygons then share the positions and codes.
    VIEW_ProjectVertices(model.nvertices, world, cam, vertices, codes);
    for (int32_t i = 0; i < model.nvertices; i++) {
        vertices[i].colour = colour;
        vertices[i].spare = 0;
    }
    const bool marking = dirty && CAMERA_StaticCount() != 0;
    // One rectangle is opened per model, before any polygon can extend it.
    if (marking) ZONE3D_NewRect();
    DTEX_settexture(texture);
    auto polygons = [&](int32_t count, const ClipModelPoly *list, int32_t n) {
        for (int32_t p = 0; p < count; p++) {
            const ClipModelPoly &poly = list[p];
            bool valid = true;
            // Indices are checked before they are used to read the codes or write texture
            // coordinates.
            for (int32_t k = 0; k < n; k++) valid &= poly.index[k] >= 0 && poly.index[k] < model.nvertices;
            if (!valid) continue;
            uint32_t all = ~0u, any = 0;
            for (int32_t k = 0; k < n; k++) {
                all &= codes[poly.index[k]];
                any |= codes[poly.index[k]];
            }
            if (all) continue;
            for (int32_t k = 0; k < n; k++) {
                MeshVertex &v = vertices[poly.index[k]];
                // Texture coordinates belong to the polygon's corner, not the vertex, so a shared
                // vertex is rewritten before each draw.
                v.u = poly.uv[k][0] + uoffset;
                v.v = poly.uv[k][1] + voffset;
            }
            if (!any) CLIP_DrawIndexed(n, poly.index, vertices);
            else CLIP_DrawPoly(n, poly.index, vertices, any, cam);
            if (marking)
                for (int32_t k = 0; k < n; k++)
                    ZONE3D_ExtendRect(VIEW_Truncate(vertices[poly.index[k]].x), VIEW_Truncate(vertices[poly.index[k]].y));
        }
    };
    polygons(model.ntriangles, model.triangles, 3);
    polygons(model.nquads, model.quads, 4);
}
