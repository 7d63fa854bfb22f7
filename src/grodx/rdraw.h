// The back half of the float 3D pipeline: primitives wholly outside one plane
// are dropped, wholly inside ones go to the driver unchanged (mesh triangles
// batched into indexed lists), the rest are clipped here and drawn as fans.
#pragma once
#include <cstdint>

#include "drivers/grodexdriver.h"

constexpr int32_t MESH_INDICES = 2000;
constexpr int32_t MESH_CLIPSLOTS = 100;
extern MeshVertex MeshClipBuffer[MESH_CLIPSLOTS];

void rsetvertexformat(int32_t format);
int32_t rvertexformat();
uint8_t rclipmask();

void rdrawtri(const MeshVertex *const v[3], const uint8_t c[3]);
void rdrawtriv(const MeshVertex *a, const MeshVertex *b, const MeshVertex *c);
void rdrawquad(const MeshVertex *const v[4], const uint8_t c[4]);
// Indices are checked against the vertex count: a triangle or quad naming a
// vertex outside the array is skipped.
void rdrawtrimesh(int32_t n, const MeshVertex *vertices, int32_t nvertices, const uint32_t *triangles,
                  const uint8_t *codes);
void rdrawquadmesh(int32_t n, const MeshVertex *vertices, int32_t nvertices, const uint32_t *quads,
                   const uint8_t *codes);
// The quad-mesh walk without drawing: 0 nothing drawn, bit 0 something, bit 1 some clipped.
int32_t rquadsinview(int32_t n, const MeshVertex *vertices, int32_t nvertices, const uint32_t *quads,
                     const uint8_t *codes);
void rdrawquadv(const MeshVertex *a, const MeshVertex *b, const MeshVertex *c, const MeshVertex *d);
// Per primitive, without batching; triangle i of a strip is vertices i, i+1, i+2.
void rdrawtrilist(int32_t n, const MeshVertex *vertices, int32_t nvertices, const uint32_t *triangles,
                  const uint8_t *codes);
void rdrawquadlist(int32_t n, const MeshVertex *vertices, int32_t nvertices, const uint32_t *quads,
                   const uint8_t *codes);
void rdrawtristrip(int32_t n, const MeshVertex *vertices, const uint8_t *codes);
void rdrawlinemesh(int32_t n, const MeshVertex *vertices, int32_t nvertices, const uint32_t *pairs,
                   const uint8_t *codes);
void rdrawline(const MeshVertex *a, const MeshVertex *b, uint8_t ca, uint8_t cb);
// Slots used, or -1 when nothing is drawn (format without a clipper, or
// fewer than three vertices left).
int32_t rdrawclipped(const MeshVertex *const *v, const uint8_t *c, uint8_t mask, int32_t n);
// Clips without drawing: the vertex count left (0 when fewer than three).
int32_t rclippolygon(const MeshVertex *const *v, const uint8_t *c, uint8_t mask, int32_t n);
