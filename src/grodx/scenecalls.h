// The mesh layer's calls under the names the scene passes use, with the
// display size and the two shape-drawing mode words the frame clears for
// the model pass. Thin calls over rmath, rdraw and the state cache.
#pragma once
#include <cstdint>

#include "drivers/grodexdriver.h"

// Angles in turns; source and destination may be the same matrix.
void rrotatex(const float *m, float turns, float *out);
void rrotatey(const float *m, float turns, float *out);
void rtransformvectors(int32_t n, const float *vectors, const float *m, float *out);
// Each row of the matrix times its factor, in place.
void rscalematrix(float *m, const float *factors);
// Triangles of three indices each, culled and clipped per their codes.
void rdrawtris(int32_t n, const MeshVertex *vertices, int32_t nvertices, const uint32_t *triangles,
               const uint8_t *codes);
// The value last set for the state (the cache), 0 when never set.
GrodexValue rgetstate(int32_t id);

// 1 / i for i in 0..RECIPS-1 (entry 0 holds 0), built on the first call.
constexpr int32_t RECIPS = 4096;
void rbuildrecips();
extern float RecipTable[RECIPS];

struct DisplaySizeRecord {
    int32_t width, height, depth;
};
DisplaySizeRecord DisplaySize();

// Saved, set to 0 and restored around the model pass.
extern int32_t ShapeDrawModes[2];
