// The front half of the float 3D pipeline: the view, the camera joined with
// the projection into one 3 x 4 transform, points projected into MeshVertex
// records with a clip code each, and the 3 x 3 matrix routines of the view
// maths. Module state without a lock: only the main thread draws.
#pragma once
#include <cstdint>

#include "drivers/grodexdriver.h"

struct MeshViewportRecord {
    float left, top, right, bottom;
    float nearlimit, farlimit;   // q values
};
extern MeshViewportRecord MeshViewport;

struct MeshTransformRecord {
    float row[3][4];             // X, Y, Z rows: x, y, z coefficients and a constant
    float cx, cy, s, sx, sy;     // centre, depth scale, x and y scales (sy < 0)
    int32_t stride;              // output stride of the point transforms, 32 at start
};
extern MeshTransformRecord MeshTransform;

struct MeshViewRecord {
    int32_t derived = 0;         // 1: y half-angle derived from the aspect
    float cosax = 0, sinax = 0, sinay = 0, cosay = 0, tanax = 0, tanay = 0;
    float nearz = 0, farz = 0, rnear = 0, rfar = 0, rdepth = 0;
    float focalx = 0, focaly = 0;
    float centrex = 0, centrey = 0;   // centre - 0.5
    float left = 0, top = 0, rightedge = 0, bottomedge = 0;   // right and bottom - 0.5001
    float right = 0, bottom = 0;
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};   // template
};
extern MeshViewRecord MeshView;

// Clip code bits.
enum : uint8_t {
    CLIP_NEAR = 0x01, CLIP_FAR = 0x02, CLIP_TOP = 0x04, CLIP_BOTTOM = 0x08, CLIP_LEFT = 0x10, CLIP_RIGHT = 0x20,
};

void rsetview(int32_t x, int32_t y, int32_t width, int32_t height, float nearz, float farz, float ax, float ay);
void rsetviewaspect(int32_t x, int32_t y, int32_t width, int32_t height, float nearz, float farz, float ax);
void rviewsetup(int32_t x, int32_t y, int32_t width, int32_t height, float nearz, float farz, float ax, float ay);
void rsetprojection(int32_t x, int32_t y, int32_t width, int32_t height, float farz, float ax, float ay);
void rsetviewport(float left, float top, float width, float height, float nearlimit, float farlimit);
void rsetcamera(const float *m, const float *p);
void rsetvertexstride(int32_t bytes);
void rtransformpoints(int32_t n, const float *points, MeshVertex *out, uint8_t *codes);
void rtransformpointsnc(int32_t n, const float *points, MeshVertex *out);
void rprojectpointsc(int32_t n, const float *points, MeshVertex *out, uint8_t *codes);
void rprojectpoints(int32_t n, const float *points, MeshVertex *out);
// As above, and each vertex's x, y, z, q also copied counts[i] times into
// the next vertices of a second array (and its code into a second code array).
void rtransformpointsrep(int32_t n, const float *points, MeshVertex *out, const int32_t *counts, MeshVertex *copies);
void rtransformpointsrepc(int32_t n, const float *points, MeshVertex *out, uint8_t *codes, const int32_t *counts,
                          MeshVertex *copies, uint8_t *copycodes);
void rprojectpointsrep(int32_t n, const float *points, MeshVertex *out, const int32_t *counts, MeshVertex *copies);
void rprojectpointsrepc(int32_t n, const float *points, MeshVertex *out, uint8_t *codes, const int32_t *counts,
                        MeshVertex *copies, uint8_t *copycodes);
// 0 when all points lie outside one plane, 1 when all are inside, else 3.
int32_t rpointsinview(int32_t n, const float *points);
void routcode(const MeshVertex *v, uint8_t *code);
void routcodenear(const MeshVertex *v, uint8_t *code);
// 0 when nothing of the mesh would be drawn; bit 0 something would, bit 1
// some of it needs clipping.
int32_t rquadmeshinview(int32_t npoints, const float *points, const uint32_t *quads, int32_t nquads);
void rviewmatrix(float *out);

void mat3scalerows(const float *m, const float *factors, float *out);
void mat3rotatex(const float *m, float angle, float *out);
void mat3rotatey(const float *m, float angle, float *out);
void mat3rotatez(const float *m, float angle, float *out);
void mat3multiply(const float *a, const float *b, float *out);
void mat3transform(int32_t n, const float *points, const float *m, float *out);
void mat3transpose(const float *m, float *out);
void mat3transformtranslate(int32_t n, const float *points, const float *m, const float *t, float *out);
// The output steps by stride points (3 floats each).
void mat3transformtranslatestride(int32_t n, const float *points, const float *m, const float *t, float *out,
                                  int32_t stride);
void mat3tomat4(const float *m3, float *m4);
void mat3tomat4translate(const float *m3, const float *t, float *m4);
