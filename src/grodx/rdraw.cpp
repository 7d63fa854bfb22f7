/*
 * Sorts projected primitives by their clip codes: a bit shared by the corners drops one, a clear
 * OR under ClipMask passes it to a GrodexDriverTable hook, and the rest go through Clipper. The
 * clipper copies the corners into MeshClipBuffer, cuts them plane by plane, and rdrawclipped sends
 * the outcome as a triangle fan. The format, the mask, the index queue and the clip buffer are
 * shared globals, so the format and MeshViewport must be set before drawing and calls must not
 * overlap. Mesh calls batch uncut triangles and flush before returning; list and strip calls draw
 * one primitive at a time.
 */
#include "grodx/rdraw.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "grodx/grodex.h"
#include "grodx/rmath.h"

// Scratch for one clipped primitive. The next clip starts again at slot 0, so slot contents and
// indices into it do not outlast that call.
MeshVertex MeshClipBuffer[MESH_CLIPSLOTS];

namespace {

int32_t VertexFormat = 0;
// Which code bits force clipping. A bit left out of the mask can still drop a primitive when its
// corners share it, but no longer sends it to the clipper.
uint8_t ClipMask = 0xFF;

// The queued indices refer to the caller's vertex array, so triangles of two different arrays must
// not sit here together. The mesh calls therefore empty it on entry and flush it on exit.
struct IndexQueue {
    uint32_t index[MESH_INDICES];
    int32_t count = 0;   // triangles
} MeshIndexBuffer;

void flush(const MeshVertex *vertices) {
    if (MeshIndexBuffer.count && GrodexDriverTable.drawtrimesh)
        GrodexDriverTable.drawtrimesh(MeshIndexBuffer.count, vertices, MeshIndexBuffer.index);
    // Reset even when the driver has no drawtrimesh hook: the batch is then dropped, and the queue
    // cannot run over its end.
    MeshIndexBuffer.count = 0;
}

void queue(const MeshVertex *vertices, uint32_t a, uint32_t b, uint32_t c) {
    uint32_t *at = &MeshIndexBuffer.index[MeshIndexBuffer.count * 3];
    at[0] = a, at[1] = b, at[2] = c;
    ++MeshIndexBuffer.count;
    // Flushing right after the append keeps room for the next one: 665 queued triangles fill 1995
    // entries, and the next takes 1995 to 1997 and triggers the flush.
    if (MeshIndexBuffer.count * 3 > MESH_INDICES - 3)   // more than 1997 indices: 666 triangles
        flush(vertices);
}

// A channel moves from A toward B: A - trunc(t (A - B)), the byte difference signed.
inline uint32_t lerpbyte(uint32_t a, uint32_t b, float t) {
    // Truncation leans toward the start value, so direction matters: from 10 to 13 at t 0.5 the
    // step is trunc(-1.5) = -1 and gives 11, while from 13 to 10 it gives 12.
    int32_t d = static_cast<int32_t>(a & 0xFF) - static_cast<int32_t>(b & 0xFF);
    return static_cast<uint32_t>(static_cast<int32_t>(a & 0xFF) - static_cast<int32_t>(std::trunc(t * d))) & 0xFF;
}

// The format decides which channels are blended. Formats 2 and 6 blend the low byte alone and
// spread it over the three lower bytes; format 2 also forces the top byte to 0xFF, and format 4
// blends the top byte while the rest stays A's.
uint32_t newcolour(uint32_t a, uint32_t b, float t) {
    switch (VertexFormat) {
    case 2: {
        uint32_t g = lerpbyte(a, b, t);
        return 0xFF000000u | g << 16 | g << 8 | g;
    }
    case 3:
        return lerpbyte(a >> 24, b >> 24, t) << 24 | lerpbyte(a >> 16, b >> 16, t) << 16 |
               lerpbyte(a >> 8, b >> 8, t) << 8 | lerpbyte(a, b, t);
    case 4: return lerpbyte(a >> 24, b >> 24, t) << 24 | (a & 0xFFFFFF);
    case 6: {
        uint32_t g = lerpbyte(a, b, t);
        return lerpbyte(a >> 24, b >> 24, t) << 24 | g << 16 | g << 8 | g;
    }
    default: return a;   // 0 and 5: A's colour
    }
}

// Strict comparisons: a point exactly on an edge counts as inside, which lets a vertex snapped to
// a bound pass the later tests.
uint8_t screenbits(float x, float y) {
    const auto &vp = MeshViewport;
    uint8_t c = 0;
    if (y < vp.top) c |= CLIP_TOP;
    if (y > vp.bottom) c |= CLIP_BOTTOM;
    if (x < vp.left) c |= CLIP_LEFT;
    if (x > vp.right) c |= CLIP_RIGHT;
    return c;
}

constexpr int32_t MAXPOLY = 32;
// Corners in order round the outline, as slots of MeshClipBuffer, with the clip code of each
// beside it. A convex corner set gains at most one corner per plane, so four corners and six
// planes stay at ten or fewer.
struct Polygon {
    int32_t slot[MAXPOLY];
    uint8_t code[MAXPOLY];
    int32_t n = 0;
};

// Cuts one polygon against the planes in turn. Vertices stay in their slots and the passes only
// rebuild the list of slots, so a dropped corner still counts in used.
struct Clipper {
    int32_t used = 0;   // slots of MeshClipBuffer taken
    bool full = false;

    MeshVertex *take() {
        if (used >= MESH_CLIPSLOTS) {
            full = true;
            return nullptr;
        }
        return &MeshClipBuffer[used++];
    }

    // Names the coordinate the bound is measured on: q, y or x.
    enum Kind { DEPTH, VERTICAL, HORIZONTAL };

    // One pass against one plane; false when fewer than three vertices are left.
    bool pass(Polygon &p, uint8_t bit, Kind kind, float bound, float depth) {
        // Built apart from p because the loop still reads p's old corners, the last one first.
        Polygon out;
        for (int32_t i = 0; i < p.n; ++i) {
            // The walk starts with the edge from the last corner to the first. For a triangle with
            // only corner 1 outside it emits slots 2, 0, new 3, new 4: rotated, but in the same
            // cyclic order, so the winding holds.
            int32_t ia = i == 0 ? p.n - 1 : i - 1;
            const MeshVertex &A = MeshClipBuffer[p.slot[ia]];
            const MeshVertex &B = MeshClipBuffer[p.slot[i]];
            uint8_t ca = p.code[ia], cb = p.code[i];
            if (!(ca & bit) && out.n < MAXPOLY) {
                out.slot[out.n] = p.slot[ia];
                out.code[out.n++] = ca;
            }
            // Equal bits mean the edge does not cross this plane. It also means the two
            // coordinates differ whenever t is computed below from matching codes, so the division
            // has a non-zero divisor.
            if (((ca ^ cb) & bit) == 0)
                continue;
            MeshVertex *v = take();
            if (!v || out.n >= MAXPOLY) {
                full = true;
                return false;
            }
            float t;
            // With one end behind the eye t leaves the range 0 to 1: A.q 0.5, B.q -0.5 and bound 1
            // give t = -0.5, a point beyond A. That is right, because on screen the edge runs
            // through infinity.
            if (kind == DEPTH) t = (A.q - bound) / (A.q - B.q);
            else if (kind == VERTICAL) t = (A.y - bound) / (A.y - B.y);
            else t = (A.x - bound) / (A.x - B.x);
            MeshVertex n{};
            n.x = A.x - t * (A.x - B.x);
            n.y = A.y - t * (A.y - B.y);
            n.z = A.z - t * (A.z - B.z);
            n.q = A.q - t * (A.q - B.q);
            n.u = A.u - t * (A.u - B.u);
            n.v = A.v - t * (A.v - B.v);
            n.colour = newcolour(A.colour, B.colour, t);
            n.spare = 0;
            uint8_t code;
            if (kind == DEPTH) {
                // The cut coordinate is set to the bound itself, so rounding cannot leave the
                // vertex slightly outside. Depth becomes 0 on the near plane and 1 on the far one.
                n.z = depth;
                n.q = bound;
                // Moving along the edge in depth can land the point anywhere on the plane, so its
                // screen bits are computed afresh instead of being taken from A.
                code = CLIP_NEAR | screenbits(n.x, n.y);
            } else if (kind == VERTICAL) {
                n.y = bound;
                // The new point has a different x from A, so bits 0x30 come from a fresh test.
                // Passing the top bound as y keeps the vertical tests quiet, and A's old bits in
                // the range 0x3C are discarded.
                code = static_cast<uint8_t>((ca & 0xC3) | bit | (screenbits(n.x, MeshViewport.top) & 0x30));
            } else {
                n.x = bound;
                // The vertical passes are done by now, so A's remaining bits are kept and only
                // 0x30 is replaced.
                code = static_cast<uint8_t>((ca & 0xCF) | bit);
            }
            *v = n;
            out.slot[out.n] = static_cast<int32_t>(v - MeshClipBuffer);
            out.code[out.n++] = code;
        }
        p = out;
        return p.n >= 3;
    }

    static uint8_t orcodes(const Polygon &p) {
        uint8_t m = 0;
        for (int32_t i = 0; i < p.n; ++i) m |= p.code[i];
        return m;
    }

    // The clip stages of the current format: 1 clipped, -1 fewer than three
    // vertices left, 0 culled after the near pass (format 5).
    int32_t clip(Polygon &p, const MeshVertex *const *v, const uint8_t *c, uint8_t m, int32_t n) {
        // Restarting at slot 0 puts corner i into slot i, which the slot list below relies on.
        // Both callers limit n to 4, so take cannot run out here.
        used = 0;
        for (int32_t i = 0; i < n; ++i) {
            MeshVertex *s = take();
            *s = *v[i];
            // Texture coordinates are not linear across the screen, but u*q and v*q are. They are
            // interpolated in that form, and rdrawclipped divides q out again.
            s->u *= s->q;
            s->v *= s->q;
            p.slot[i] = i;
            p.code[i] = c[i];
        }
        p.n = n;
        const auto &vp = MeshViewport;
        // The near pass comes first: corners behind the eye have mirrored screen positions and
        // must be gone before the edges are cut.
        if (m & CLIP_NEAR && !pass(p, CLIP_NEAR, DEPTH, vp.nearlimit, 0.0f)) return -1;
        if (VertexFormat == 5) {
            // What the near cut left is dropped if its corners all lie beyond one common plane;
            // otherwise it goes on uncut at the screen edges.
            uint8_t all = 0xFF;
            for (int32_t i = 0; i < p.n; ++i) all &= p.code[i];
            return all ? 0 : 1;
        }
        if (m & CLIP_FAR && !pass(p, CLIP_FAR, DEPTH, vp.farlimit, 1.0f)) return -1;
        // The caller's mask is stale after the depth passes: new corners may lie outside an edge
        // that no original corner crossed, and dropped corners no longer count.
        m = orcodes(p);
        if (m & CLIP_BOTTOM && !pass(p, CLIP_BOTTOM, VERTICAL, vp.bottom, 0)) return -1;
        if (m & CLIP_TOP && !pass(p, CLIP_TOP, VERTICAL, vp.top, 0)) return -1;
        // Recomputed once more, since the vertical cuts replace corners and can add or remove the
        // need for a side pass.
        m = orcodes(p);
        if (m & CLIP_LEFT && !pass(p, CLIP_LEFT, HORIZONTAL, vp.left, 0)) return -1;
        if (m & CLIP_RIGHT && !pass(p, CLIP_RIGHT, HORIZONTAL, vp.right, 0)) return -1;
        return 1;
    }
};

// Has to run before an index is used on the vertex or code array. The comparison is unsigned, so
// 0xFFFFFFFF fails like other large values.
bool validindex(const uint32_t *idx, int32_t count, int32_t nvertices) {
    for (int32_t i = 0; i < count; ++i)
        if (idx[i] >= static_cast<uint32_t>(nvertices)) return false;
    return true;
}

}  // namespace

void rsetvertexformat(int32_t format) {
    VertexFormat = format;
    // Format 5 is clipped against the near plane alone; primitives crossing a screen edge go to
    // the driver whole.
    ClipMask = format == 5 ? CLIP_NEAR : 0xFF;
}
int32_t rvertexformat() { return VertexFormat; }
uint8_t rclipmask() { return ClipMask; }

// Leaves u and v in the buffer still multiplied by q, so the slots are not ready to draw. A format
// 5 cull also yields 0.
int32_t rclippolygon(const MeshVertex *const *v, const uint8_t *c, uint8_t mask, int32_t n) {
    if (n < 3 || n > 4 || VertexFormat == 1 || VertexFormat < 0 || VertexFormat > 6) return 0;
    Clipper k;
    Polygon p;
    return k.clip(p, v, c, mask, n) > 0 ? p.n : 0;
}

int32_t rdrawclipped(const MeshVertex *const *v, const uint8_t *c, uint8_t mask, int32_t n) {
    if (n < 3 || n > 4 || VertexFormat == 1 || VertexFormat < 0 || VertexFormat > 6) return -1;
    Clipper k;
    Polygon p;
    // Passes on 0 for a format 5 cull and -1 when too few corners remain; nothing is drawn in
    // either case.
    if (int32_t r = k.clip(p, v, c, mask, n); r <= 0) return r;
    for (int32_t i = 0; i < p.n; ++i) {
        // A slot occurs once in the outline, so q is divided out exactly once.
        MeshVertex &s = MeshClipBuffer[p.slot[i]];
        s.u /= s.q;
        s.v /= s.q;
    }
    uint32_t index[(MAXPOLY - 2) * 3];
    // Fan round the first corner: slots 2, 0, 3, 4 become the triangles 2-0-3 and 2-3-4.
    for (int32_t k2 = 1; k2 + 1 < p.n; ++k2) {
        index[(k2 - 1) * 3] = static_cast<uint32_t>(p.slot[0]);
        index[(k2 - 1) * 3 + 1] = static_cast<uint32_t>(p.slot[k2]);
        index[(k2 - 1) * 3 + 2] = static_cast<uint32_t>(p.slot[k2 + 1]);
    }
    if (GrodexDriverTable.drawtrimesh)
        GrodexDriverTable.drawtrimesh(p.n - 2, MeshClipBuffer, index);
    return k.used;
}

void rdrawtri(const MeshVertex *const v[3], const uint8_t c[3]) {
    // There is no shared-bit test here; the callers in this file do it first.
    uint8_t m = static_cast<uint8_t>((c[0] | c[1] | c[2]) & ClipMask);
    if (m == 0) {
        if (GrodexDriverTable.drawtri) GrodexDriverTable.drawtri(v[0], v[1], v[2]);
    } else {
        rdrawclipped(v, c, m, 3);
    }
}

void rdrawtriv(const MeshVertex *a, const MeshVertex *b, const MeshVertex *c) {
    const MeshVertex *v[3] = {a, b, c};
    uint8_t codes[3];
    for (int i = 0; i < 3; ++i) routcode(v[i], &codes[i]);
    if (codes[0] & codes[1] & codes[2]) return;
    rdrawtri(v, codes);
}

void rdrawquad(const MeshVertex *const v[4], const uint8_t c[4]) {
    if (c[0] & c[1] & c[2] & c[3]) return;
    if (((c[0] | c[1] | c[2] | c[3]) & ClipMask) == 0) {
        if (GrodexDriverTable.drawquad) GrodexDriverTable.drawquad(v[0], v[1], v[2], v[3]);
        return;
    }
    // The quad is split along the diagonal 0-2, both halves keeping its winding. Each half is
    // tested anew, since one can be wholly outside or need no clipping while the other is cut.
    const int halves[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const auto &h : halves) {
        const MeshVertex *tv[3] = {v[h[0]], v[h[1]], v[h[2]]};
        uint8_t tc[3] = {c[h[0]], c[h[1]], c[h[2]]};
        if (tc[0] & tc[1] & tc[2]) continue;
        rdrawtri(tv, tc);
    }
}

void rdrawtrimesh(int32_t n, const MeshVertex *vertices, int32_t nvertices, const uint32_t *tris,
                  const uint8_t *codes) {
    MeshIndexBuffer.count = 0;
    for (int32_t i = 0; i < n; ++i, tris += 3) {
        if (!validindex(tris, 3, nvertices)) continue;
        uint8_t c0 = codes[tris[0]], c1 = codes[tris[1]], c2 = codes[tris[2]];
        if (c0 & c1 & c2) continue;
        uint8_t m = static_cast<uint8_t>((c0 | c1 | c2) & ClipMask);
        if (m == 0) {
            queue(vertices, tris[0], tris[1], tris[2]);
            continue;
        }
        // Clipped triangles are drawn at once while up to 200 earlier ones may still wait in the
        // queue, so drawing order can differ from list order.
        if (MeshIndexBuffer.count > 200) flush(vertices);
        const MeshVertex *v[3] = {&vertices[tris[0]], &vertices[tris[1]], &vertices[tris[2]]};
        const uint8_t c[3] = {c0, c1, c2};
        rdrawclipped(v, c, m, 3);
    }
    flush(vertices);
}

namespace {
// The quad-mesh walk; draw false only counts what would be drawn.
int32_t quadwalk(int32_t n, const MeshVertex *vertices, int32_t nvertices, const uint32_t *quads,
                 const uint8_t *codes, bool draw) {
    // Clipped halves set bits only when draw is false; the drawing caller ignores the result.
    int32_t result = 0;
    if (draw) MeshIndexBuffer.count = 0;
    for (int32_t i = 0; i < n; ++i, quads += 4) {
        if (!validindex(quads, 4, nvertices)) continue;
        uint8_t c[4] = {codes[quads[0]], codes[quads[1]], codes[quads[2]], codes[quads[3]]};
        if (c[0] & c[1] & c[2] & c[3]) continue;
        if (((c[0] | c[1] | c[2] | c[3]) & ClipMask) == 0) {
            result |= 1;
            if (draw && GrodexDriverTable.drawquad)
                GrodexDriverTable.drawquad(&vertices[quads[0]], &vertices[quads[1]], &vertices[quads[2]],
                                           &vertices[quads[3]]);
            continue;
        }
        const int halves[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (const auto &h : halves) {
            uint32_t i0 = quads[h[0]], i1 = quads[h[1]], i2 = quads[h[2]];
            uint8_t tc[3] = {c[h[0]], c[h[1]], c[h[2]]};
            if (tc[0] & tc[1] & tc[2]) continue;
            uint8_t m = static_cast<uint8_t>((tc[0] | tc[1] | tc[2]) & ClipMask);
            const MeshVertex *tv[3] = {&vertices[i0], &vertices[i1], &vertices[i2]};
            if (m == 0) {
                result |= 1;
                if (draw) queue(vertices, i0, i1, i2);
            } else if (draw) {
                // Same trade as in rdrawtrimesh with a smaller limit: at most four queued
                // triangles are left waiting when a clipped one is drawn.
                if (MeshIndexBuffer.count > 4) flush(vertices);
                rdrawclipped(tv, tc, m, 3);
            } else if (rclippolygon(tv, tc, m, 3) >= 3) {
                result |= 3;
            }
        }
    }
    if (draw) flush(vertices);
    return result;
}
}  // namespace

void rdrawquadmesh(int32_t n, const MeshVertex *vertices, int32_t nvertices, const uint32_t *quads,
                   const uint8_t *codes) {
    quadwalk(n, vertices, nvertices, quads, codes, true);
}

int32_t rquadsinview(int32_t n, const MeshVertex *vertices, int32_t nvertices, const uint32_t *quads,
                     const uint8_t *codes) {
    return quadwalk(n, vertices, nvertices, quads, codes, false);
}

// Lines ignore VertexFormat and ClipMask: a set bit at either end leads to clipping.
void rdrawline(const MeshVertex *a, const MeshVertex *b, uint8_t ca, uint8_t cb) {
    auto &t = GrodexDriverTable;
    if (!t.drawline) return;
    if ((ca | cb) == 0) {
        t.drawline(a, b);
        return;
    }
    if (ca & cb) return;
    // The ends are moved in local copies, so the caller's vertices stay unchanged. Only the first
    // 24 bytes are copied; the rest remains zero.
    MeshVertex e[2]{};
    memcpy(&e[0], a, 24);
    memcpy(&e[1], b, 24);
    uint8_t c[2] = {ca, cb};
    const auto &vp = MeshViewport;
    auto recode = [&](int i) {
        const MeshVertex &v = e[i];
        uint8_t s = 0;
        // Here a point on an edge counts as outside, unlike in screenbits. Clipping it again moves
        // it by nothing, and a moved line lying along one edge is dropped.
        if (v.y <= vp.top) s |= CLIP_TOP;
        if (v.y >= vp.bottom) s |= CLIP_BOTTOM;
        if (v.x <= vp.left) s |= CLIP_LEFT;
        if (v.x >= vp.right) s |= CLIP_RIGHT;
        c[i] = static_cast<uint8_t>((c[i] & 0x03) | s);
    };
    // Behind the near limit: move the end onto it.
    for (int i = 0; i < 2; ++i) {
        if (!(c[i] & CLIP_NEAR)) continue;
        MeshVertex &A = e[i], &B = e[1 - i];
        // At most one end has the near bit, as a shared one returned earlier. The moved end keeps
        // its own colour.
        float k = (A.q - vp.nearlimit) / (A.q - B.q);
        A.x -= k * (A.x - B.x);
        A.y -= k * (A.y - B.y);
        A.z = 0;
        A.q = vp.nearlimit;
        c[i] &= static_cast<uint8_t>(~CLIP_NEAR);
        recode(i);
        if (c[0] & c[1]) return;
    }
    for (int i = 0; i < 2; ++i) {
        MeshVertex &A = e[i], &B = e[1 - i];
        if (c[i] & (CLIP_LEFT | CLIP_RIGHT)) {
            float edge = c[i] & CLIP_LEFT ? vp.left : vp.right;
            // With left 0, A (-10, 0) and B (10, 20) the fraction is 0.5 and A.y becomes 10. Equal
            // x would divide by zero, so y is then left alone.
            if (A.x != B.x) A.y -= (A.x - edge) / (A.x - B.x) * (A.y - B.y);
            A.x = edge;
            // The cut changed y, so the vertical bits are renewed before the next loop uses them;
            // both ends may now be above or below.
            recode(i);
            if (c[0] & c[1]) return;
        }
    }
    for (int i = 0; i < 2; ++i) {
        MeshVertex &A = e[i], &B = e[1 - i];
        if (c[i] & (CLIP_TOP | CLIP_BOTTOM)) {
            float edge = c[i] & CLIP_TOP ? vp.top : vp.bottom;
            // No recoding is needed after this: x moves between two ends that are already within
            // the sides.
            if (A.y != B.y) A.x -= (A.y - edge) / (A.y - B.y) * (A.x - B.x);
            A.y = edge;
        }
    }
    t.drawline(&e[0], &e[1]);
}

void rdrawquadv(const MeshVertex *a, const MeshVertex *b, const MeshVertex *c, const MeshVertex *d) {
    const MeshVertex *v[4] = {a, b, c, d};
    uint8_t k[4];
    for (int i = 0; i < 4; ++i) routcode(v[i], &k[i]);
    rdrawquad(v, k);
}

void rdrawtrilist(int32_t n, const MeshVertex *vertices, int32_t nvertices, const uint32_t *tris,
                  const uint8_t *codes) {
    // Without the queue, triangles reach the driver in list order.
    for (int32_t i = 0; i < n; ++i, tris += 3) {
        if (!validindex(tris, 3, nvertices)) continue;
        const uint8_t c[3] = {codes[tris[0]], codes[tris[1]], codes[tris[2]]};
        if (c[0] & c[1] & c[2]) continue;
        const MeshVertex *v[3] = {&vertices[tris[0]], &vertices[tris[1]], &vertices[tris[2]]};
        rdrawtri(v, c);
    }
}

void rdrawquadlist(int32_t n, const MeshVertex *vertices, int32_t nvertices, const uint32_t *quads,
                   const uint8_t *codes) {
    for (int32_t i = 0; i < n; ++i, quads += 4) {
        if (!validindex(quads, 4, nvertices)) continue;
        const uint8_t c[4] = {codes[quads[0]], codes[quads[1]], codes[quads[2]], codes[quads[3]]};
        const MeshVertex *v[4] = {&vertices[quads[0]], &vertices[quads[1]], &vertices[quads[2]], &vertices[quads[3]]};
        rdrawquad(v, c);
    }
}

// Every other triangle of a strip is turned so that all keep one winding.
void rdrawtristrip(int32_t n, const MeshVertex *vertices, const uint8_t *codes) {
    for (int32_t i = 0; i < n; ++i) {
        int32_t a = i, b = i + 1, c = i + 2;
        // Triangle 1 is sent as vertices 2, 1, 3. No index check is made here, so the caller must
        // supply n + 2 vertices and codes.
        if (i & 1) std::swap(a, b);
        const uint8_t k[3] = {codes[a], codes[b], codes[c]};
        if (k[0] & k[1] & k[2]) continue;
        const MeshVertex *v[3] = {&vertices[a], &vertices[b], &vertices[c]};
        rdrawtri(v, k);
    }
}

void rdrawlinemesh(int32_t n, const MeshVertex *vertices, int32_t nvertices, const uint32_t *pairs,
                   const uint8_t *codes) {
    for (int32_t i = 0; i < n; ++i, pairs += 2)
        if (validindex(pairs, 2, nvertices))
            rdrawline(&vertices[pairs[0]], &vertices[pairs[1]], codes[pairs[0]], codes[pairs[1]]);
}
