// Polygons that straddle the view volume are cut against its six planes
// (Sutherland-Hodgman, one plane after another, only the planes the
// polygon crosses) before they reach the driver, which draws only what it
// is given; the result goes out as a fan of quads and at most one
// triangle. Also a rigid model drawn whole with one texture. Main thread.
#pragma once
#include <cstdint>

#include "drivers/grodexdriver.h"

struct CameraRecord;

constexpr int32_t CLIP_MAXVERTS = 20;   // a triangle or quad against six planes needs at most 10

int32_t CLIP_Inside(uint32_t plane, float value, const MeshVertex &v);
void CLIP_Intersect(uint32_t plane, float value, const MeshVertex &a, const MeshVertex &b, MeshVertex *out,
                    const CameraRecord &cam);
// One plane: the count out (at most CLIP_MAXVERTS kept).
int32_t CLIP_AgainstPlane(uint32_t plane, float value, const MeshVertex *in, int32_t n, MeshVertex *out,
                          const CameraRecord &cam);
// The channels of a and b weighted, each rounded half up.
uint32_t CLIP_BlendColour(uint32_t a, float wa, uint32_t b, float wb);
// Clips n vertices against the planes in the code bits into out (at least
// CLIP_MAXVERTS): the count left, 0 when fewer than three.
int32_t CLIP_Polygon(int32_t n, const MeshVertex *const *v, uint32_t codes, const CameraRecord &cam,
                     MeshVertex *out);

void CLIP_DrawIndexed(int32_t n, const int16_t *indices, const MeshVertex *vertices);
void CLIP_DrawSeq(int32_t n, const MeshVertex *vertices);
void CLIP_DrawPoly(int32_t n, const int16_t *indices, const MeshVertex *vertices, uint32_t codes,
                   const CameraRecord &cam);
void CLIP_DrawPolySeq(int32_t n, const MeshVertex *vertices, uint32_t codes, const CameraRecord &cam);
void CLIP_DrawIndexedPoly(int32_t n, const int16_t *indices, const MeshVertex *vertices, const uint32_t *codes,
                          const CameraRecord &cam);
// The fan of a clipped polygon: quads (v0, vi, vi+1, vi+2), then one triangle.
void CLIP_DrawFan(int32_t n, const MeshVertex *v);

// A rigid model: vertices of four int16 words, then its triangles and quads
// with the texture coordinates of each corner.
struct ClipModelPoly {
    int16_t index[4];
    float uv[4][2];
};
struct ClipModel {
    int32_t nvertices;
    const int16_t *vertices;
    int32_t ntriangles;
    const ClipModelPoly *triangles;
    int32_t nquads;
    const ClipModelPoly *quads;
};
struct DynTexture;
// The model by the 3 x 4 matrix (rotation rows, then translation) with one
// colour and the texture part's u and v offsets; with dirty set and the view
// still, each drawn polygon grows a new dirty rectangle. Models of more than
// CLIP_MODELVERTS vertices, or polygons naming a vertex outside the model,
// are not drawn.
constexpr int32_t CLIP_MODELVERTS = 512;
void CLIP_DrawModel(const ClipModel &model, const float *matrix, const CameraRecord &cam, DynTexture *texture,
                    uint32_t colour, float uoffset, float voffset, int32_t dirty);
