/*
 * Forwards the scene passes' matrix, drawing and state calls to the modules beneath with no checks
 * of its own, and keeps a reciprocal table that reads as zeros until rbuildrecips has run.
 */
#include "grodx/scenecalls.h"

#include "grodx/grodex.h"
#include "grodx/rdraw.h"
#include "grodx/rmath.h"
#include "win/display.h"

void rrotatex(const float *m, float turns, float *out) { mat3rotatex(m, turns, out); }
void rrotatey(const float *m, float turns, float *out) { mat3rotatey(m, turns, out); }
void rtransformvectors(int32_t n, const float *vectors, const float *m, float *out) {
    mat3transform(n, vectors, m, out);
}
void rscalematrix(float *m, const float *factors) { mat3scalerows(m, factors, m); }
void rdrawtris(int32_t n, const MeshVertex *vertices, int32_t nvertices, const uint32_t *triangles,
               const uint8_t *codes) {
    rdrawtrilist(n, vertices, nvertices, triangles, codes);
}
GrodexValue rgetstate(int32_t id) { return GRODEX_getstate(id); }

float RecipTable[RECIPS];
void rbuildrecips() {
    // Entry 1 doubles as the built mark: it becomes 1 / 1 = 1, so later calls return here.
    if (RecipTable[1] != 0.0f) return;
    for (int32_t i = 1; i < RECIPS; i++) RecipTable[i] = 1.0f / float(i);
}

DisplaySizeRecord DisplaySize() { return {DisplayWidth.load(), DisplayHeight.load(), DisplayDepth}; }

int32_t ShapeDrawModes[2];
