/*
 * Turns object files and light banks into the park's model, collision quads and colour groups, and
 * builds from them the polygons to draw. STADIUM_ReadObjects checks the whole file in one pass and
 * fills the model in a second, so the code after it uses the corner indices without testing them
 * again. Objects of kind 8 become collision quads for STADIUM_CollideSegment; the others are
 * copied into classes chosen by STADIUM_ClassOf. STADIUM_BuildRenderPolygons needs the model and
 * the light bank of the same park, since it pairs them by kind and by order within the kind.
 */
#include "stadium/stadiumfile.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cmn/bytes.h"
#include "cmn/refuse.h"

namespace {

int16_t i16at(const uint8_t *p) { return int16_t(get_le16(p)); }

// The field is the square with x from -1440 to 0 and z from 0 to 1440; points on its border count
// as inside.
bool outsidefield(float x, float z) { return x > 0 || x < -1440 || z < 0 || z > 1440; }

// Copies everything out of the file image, so the object outlives it. The descriptor must already
// have passed the first pass of STADIUM_ReadObjects, as no bounds are checked here.
void readobject(const StadiumDescriptor &d, StadiumObject *o) {
    o->kind = d.kind;
    o->vertexcount = d.vertices;
    o->polygoncount = d.polygons;
    o->uvcount = d.uvs;
    for (int32_t c = 0; c < 8; ++c)
        for (int32_t k = 0; k < 3; ++k) o->box[c][k] = d.box[c][k];
    o->extra.assign(d.extra, d.extra + 8 * d.extras);
    o->vertices.resize(size_t(3 * d.vertices));
    for (int32_t i = 0; i < d.vertices; ++i) {
        int32_t v[3];
        STADIUM_DescVertex(d, i, v);
        for (int32_t k = 0; k < 3; ++k) o->vertices[size_t(3 * i + k)] = float(v[k]);
    }
    o->uvs.resize(size_t(2 * d.uvs));
    for (int32_t i = 0; i < 2 * d.uvs; ++i) {
        // The file stores these as float bit patterns, so the bits are copied, not converted:
        // 0x3F800000 becomes 1.0.
        uint32_t bits = get_le32(d.uv + 4 * i);
        memcpy(&o->uvs[size_t(i)], &bits, 4);
    }
    o->polygons.resize(size_t(d.polygons));
    for (int32_t i = 0; i < d.polygons; ++i) o->polygons[size_t(i)] = STADIUM_DescPolygon(d, i);
}

}  // namespace

// Vertices lie 8 bytes apart but only the first 6 are used, as three signed 16-bit numbers.
void STADIUM_DescVertex(const StadiumDescriptor &d, int32_t i, int32_t out[3]) {
    const uint8_t *p = d.vertex + 8 * i;
    for (int32_t k = 0; k < 3; ++k) out[k] = i16at(p + 2 * k);
}

// Polygon records are 16 bytes long. A triangle's fourth vertex and uv slots are copied as they
// stand and are not checked by the first pass, so use only the first corners entries.
StadiumPolygon STADIUM_DescPolygon(const StadiumDescriptor &d, int32_t i) {
    const uint8_t *p = d.polygon + 16 * i;
    StadiumPolygon poly{};
    poly.flags = uint16_t(get_le16(p));
    poly.corners = p[4];
    poly.row = p[5];
    poly.texture = p[6];
    for (int32_t k = 0; k < 4; ++k) {
        poly.vertex[k] = p[8 + k];
        poly.uv[k] = p[12 + k];
    }
    return poly;
}

int32_t STADIUM_ClassOf(uint32_t kind) {
    switch (kind) {
    case 4: return 0;
    case 1: return 1;
    case 2: return 2;
    case 0x10000: return 11;
    case 0x20000: return 12;
    default: break;
    }
    // The eight single-bit kinds from 0x100 to 0x8000 map to classes 3 to 10: 0x800 is 0x100
    // shifted by 3, hence class 6. Kind 8 has no class and is handled before this is called.
    for (int32_t s = 0; s < 8; ++s)
        if (kind == 0x100u << s) return 3 + s;
    return -1;
}

void STADIUM_FreeModel(StadiumModel *m) {
    for (StadiumClass &c : m->classes) {
        // Each slot is reset, not just the first count of them, which also releases the vectors
        // the objects own.
        for (StadiumObject &o : c.objects) o = StadiumObject{};
        c.count = 0;
    }
    memset(m->work, 0, sizeof m->work);
    m->workcount = 0;
    m->quads.clear();
    m->quads.shrink_to_fit();
    m->skipped = 0;
}

// Sets the height of vertices strictly between -limit and limit to h; with outsideonly, just those
// outside the field. With limit 16 and h -4, (50, 3, 200) drops to -4, while (-100, 3, 200) lies
// inside the field and (50, 16, 200) is at the limit, so both stay.
void STADIUM_FlattenObject(StadiumObject *o, float limit, int32_t outsideonly, float h) {
    for (int32_t i = 0; i < o->vertexcount; ++i) {
        float *v = &o->vertices[size_t(3 * i)];
        if (!(v[1] > -limit && v[1] < limit)) continue;
        if (!outsideonly || outsidefield(v[0], v[2])) v[1] = h;
    }
}

// The model is emptied first and refusals come only from the first pass, so a refused file leaves
// it empty. A null image succeeds with an empty model.
int32_t STADIUM_ReadObjects(const uint8_t *image, uint32_t size, StadiumModel *m, char *why, uint32_t whysize) {
    STADIUM_FreeModel(m);
    if (!image) return 1;
    if (size < 8) return CMN_Refuse(why, whysize, "object file of %u bytes is too short", size);
    if (get_le32(image) != STADIUM_OBJMAGIC)
        return CMN_Refuse(why, whysize, "not an object file (signature %08x)", get_le32(image));
    uint32_t count = get_le32(image + 4);
    // Offsets are 64-bit so that adding sizes taken from the file cannot wrap and slip past the
    // comparisons with size.
    uint64_t at = 8;
    // First pass: every object must lie inside the image and name only
    // vertices and texture coordinates it has.
    std::vector<StadiumDescriptor> all;
    for (uint32_t n = 0; n < count; ++n) {
        if (at + STADIUM_OBJHEADER > size)
            return CMN_Refuse(why, whysize, "object %u of %u runs past the end of the file", n, count);
        const uint8_t *h = image + at;
        StadiumDescriptor d{};
        d.kind = get_le32(h);
        d.vertices = h[4];
        d.polygons = h[5];
        d.extras = h[6];
        d.uvs = int32_t(get_le16(h + 8));
        for (int32_t c = 0; c < 8; ++c)
            for (int32_t k = 0; k < 3; ++k) d.box[c][k] = i16at(h + 10 + 8 * c + 2 * k);
        // After the header come the extras, vertices and uvs at 8 bytes each, then the polygons at
        // 16. One extra, 4 vertices, 4 uvs and 1 polygon take 8 + 32 + 32 + 16 = 88 bytes, and the
        // next object starts right behind them.
        uint64_t extra = at + STADIUM_OBJHEADER, vertex = extra + 8u * uint32_t(d.extras),
                 uv = vertex + 8u * uint32_t(d.vertices), polygon = uv + 8u * uint32_t(d.uvs),
                 end = polygon + 16u * uint32_t(d.polygons);
        if (end > size) return CMN_Refuse(why, whysize, "object %u of %u runs past the end of the file", n, count);
        d.extra = image + extra;
        d.vertex = image + vertex;
        d.uv = image + uv;
        d.polygon = image + polygon;
        for (int32_t p = 0; p < d.polygons; ++p) {
            StadiumPolygon poly = STADIUM_DescPolygon(d, p);
            if (poly.corners != 3 && poly.corners != 4) continue;   // makes nothing, names nothing
            // The row later indexes the list heads in STADIUM_BuildRenderPolygons, so it has to be
            // in range.
            if (poly.row >= STADIUM_ROWS)
                return CMN_Refuse(why, whysize, "object %u polygon %d: row %u", n, p, poly.row);
            for (int32_t k = 0; k < poly.corners; ++k) {
                if (poly.vertex[k] >= d.vertices)
                    return CMN_Refuse(why, whysize, "object %u polygon %d: vertex %u of %d", n, p, poly.vertex[k],
                                  d.vertices);
                // With no uvs the indices are ignored, because the render build then reads no
                // coordinates.
                if (d.uvs && poly.uv[k] >= d.uvs)
                    return CMN_Refuse(why, whysize, "object %u polygon %d: texture coordinate %u of %d", n, p,
                                  poly.uv[k], d.uvs);
            }
        }
        all.push_back(d);
        at = end;
    }
    for (const StadiumDescriptor &d : all) {
        if (d.kind == 8) {
            m->quads.clear();   // a later collision object replaces an earlier one
            COLLIDE_BuildQuads(d, &m->quads);
            continue;
        }
        int32_t c = STADIUM_ClassOf(d.kind);
        // An object of unknown kind or for a full class is counted in skipped and passed over; the
        // file is still accepted.
        if (c < 0 || m->classes[c].count >= STADIUM_CLASSCAP) {
            ++m->skipped;
            continue;
        }
        bool section = c >= 3 && c <= 10;
        // The room in work is tested before a class slot is taken, so a section that does not fit
        // uses up neither.
        if (section) {
            if (m->workcount >= STADIUM_WORKCAP) {
                ++m->skipped;
                continue;
            }
            // The descriptor still points at the vertices in the image, so the flattening below,
            // which alters the copied floats, does not show in it.
            m->work[m->workcount++] = d;
        }
        StadiumObject *o = &m->classes[c].objects[m->classes[c].count++];
        readobject(d, o);
        // Classes 0, 1 and 12 are levelled to height 0 everywhere. Classes 3 to 11 only have their
        // low vertices outside the field sunk to -4, and class 2 keeps its heights.
        if (c == 0 || c == 1 || c == 12) STADIUM_FlattenObject(o, 10000, 0, 0);
        else if (c >= 3) STADIUM_FlattenObject(o, 16, 1, -4);
    }
    return 1;
}

void VEC_Cross(const float a[3], const float b[3], float out[3]) {
    // The result is built in a local array first, so out may be the same array as a or b.
    float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    memcpy(out, r, sizeof r);
}
void VEC_Normalise(float v[3]) {
    double l = std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]);
    // A vector of almost no length is left as it is, which avoids dividing by zero.
    if (l < 1e-15) return;
    for (int32_t k = 0; k < 3; ++k) v[k] = float(v[k] / l);
}
float VEC_Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Appends one quad for each four-cornered polygon of d; triangles take no part in collisions. Each
// quad holds its plane and four edge planes, all as a normal and a distance, so tests need only
// dot products.
void COLLIDE_BuildQuads(const StadiumDescriptor &d, std::vector<CollisionQuad> *quads) {
    for (int32_t p = 0; p < d.polygons; ++p) {
        StadiumPolygon poly = STADIUM_DescPolygon(d, p);
        if (poly.corners != 4) continue;
        CollisionQuad q{};
        // Flag 1 marks a solid quad and flag 2 one that carries a value, which is the low 6 bits
        // of the polygon flags (0 to 63).
        q.flags = uint16_t((poly.flags & POLY_SOLID ? 1 : 0) | (poly.flags & POLY_VALUE ? 2 : 0));
        q.value = poly.flags & POLY_VALUE ? uint16_t(poly.flags & 0x3F) : 0;
        float c[4][3];
        for (int32_t k = 0; k < 4; ++k) {
            int32_t v[3];
            STADIUM_DescVertex(d, poly.vertex[k], v);
            // Collision works in sixteenths of a file unit: 100 becomes 1600. Segments must be
            // given in the same scale.
            for (int32_t i = 0; i < 3; ++i) c[k][i] = float(v[i] * 16);
        }
        float e1[3], e2[3], n[3];
        for (int32_t i = 0; i < 3; ++i) {
            e1[i] = c[2][i] - c[1][i];
            e2[i] = c[0][i] - c[1][i];
        }
        // The corner order decides which side is the front. Corners (0,0,0), (16,0,0), (16,16,0),
        // (0,16,0) give edges (0,16,0) and (-16,0,0), whose cross product (0,0,256) normalises to
        // (0,0,1).
        VEC_Cross(e1, e2, n);
        VEC_Normalise(n);
        memcpy(q.plane, n, sizeof n);
        q.plane[3] = -VEC_Dot(n, c[0]);
        for (int32_t e = 0; e < 4; ++e) {
            const float *from = c[e], *to = c[(e + 1) % 4];
            float edge[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]}, mnormal[3];
            // The edge normals lie in the quad's plane and point inward. For the same corners the
            // first edge gives (0,1,0) with distance 0, so y must be at least 0; the second gives
            // (-1,0,0) with 16, so x must be at most 16.
            VEC_Cross(n, edge, mnormal);
            VEC_Normalise(mnormal);
            memcpy(q.edges[e], mnormal, sizeof mnormal);
            q.edges[e][3] = -VEC_Dot(mnormal, from);
        }
        quads->push_back(q);
    }
}

// Expects a point already on the quad's plane, since distance from the plane is not tested. Points
// exactly on an edge count as inside.
int32_t COLLIDE_InsideQuad(const float p[3], const CollisionQuad &q) {
    for (const float *e : q.edges)
        if (VEC_Dot(e, p) + e[3] < 0) return 0;
    return 1;
}

// Finds a quad that the segment crosses from front to back: a on or before the plane, b behind it.
// Crossings from behind are ignored. The first match in list order is answered, which need not be
// the one nearest to a.
int32_t STADIUM_CollideSegment(const std::vector<CollisionQuad> &quads, const int32_t a[3], const int32_t b[3],
                               CollisionHit *hit) {
    float fa[3] = {float(a[0]), float(a[1]), float(a[2])}, fb[3] = {float(b[0]), float(b[1]), float(b[2])};
    for (const CollisionQuad &q : quads) {
        float da = VEC_Dot(q.plane, fa) + q.plane[3];
        if (da < 0) continue;
        float db = VEC_Dot(q.plane, fb) + q.plane[3];
        if (db >= 0) continue;
        // da is at least 0 and db below 0, so the divisor is positive. With da 30 and db -10, t is
        // 0.75, three quarters of the way from a to b.
        float t = da / (da - db), p[3];
        for (int32_t k = 0; k < 3; ++k) p[k] = fa[k] + (fb[k] - fa[k]) * t;
        if (!COLLIDE_InsideQuad(p, q)) continue;
        if (hit) {
            hit->flags = q.flags;
            hit->value = q.value;
            for (int32_t k = 0; k < 3; ++k) {
                // The normal is stored with 16 fraction bits, so 0.5 becomes 32768; the point is
                // cut to whole units.
                hit->normal[k] = int32_t(q.plane[k] * 65536.0f);
                hit->point[k] = int32_t(p[k]);
            }
        }
        return 1;
    }
    return 0;
}

int32_t STADIUM_ReadLightBank(const uint8_t *image, uint32_t size, LightBank *bank, char *why, uint32_t whysize) {
    *bank = LightBank{};
    if (!image) return 1;
    if (size < 4) return CMN_Refuse(why, whysize, "light bank of %u bytes is too short", size);
    // The layout is a palette count, 4 bytes per entry, a group count, 8 bytes per group (kind and
    // byte count), then the bytes of all groups in a row.
    uint64_t n = get_le32(image), at = 4 + 4 * n;
    if (at + 4 > size) return CMN_Refuse(why, whysize, "palette of %llu entries runs past the end", (unsigned long long)n);
    uint64_t m = get_le32(image + at);
    at += 4;
    if (at + 8 * m > size) return CMN_Refuse(why, whysize, "%llu groups run past the end", (unsigned long long)m);
    uint64_t total = 0;
    // The group table has been checked against size by now, so this reads inside the image, and
    // the 64-bit sum cannot wrap.
    for (uint64_t g = 0; g < m; ++g) total += get_le32(image + at + 8 * g + 4);
    uint64_t data = at + 8 * m;
    if (data + total > size) return CMN_Refuse(why, whysize, "group data runs past the end");
    for (uint64_t i = 0; i < total; ++i)
        if (image[data + i] >= n)
            return CMN_Refuse(why, whysize, "palette index %u of %llu", image[data + i], (unsigned long long)n);
    bank->palette.assign(image + 4, image + 4 + 4 * n);
    bank->data.assign(image + data, image + data + total);
    uint64_t offset = 0;
    for (uint64_t g = 0; g < m; ++g) {
        LightGroup group{get_le32(image + at + 8 * g), get_le32(image + at + 8 * g + 4), nullptr};
        // The groups point into bank->data, which must not be resized from here on.
        group.data = bank->data.data() + offset;
        offset += group.bytes;
        bank->groups.push_back(group);
    }
    return 1;
}

const LightGroup *STADIUM_LightGroup(const LightBank &bank, uint32_t kind, int32_t j) {
    // j counts down only on groups of the right kind, thanks to the order of the && operands. With
    // kinds 1, 4, 4, asking for kind 4 and j 1 finds the third group.
    for (const LightGroup &g : bank.groups)
        if (g.kind == kind && j-- == 0) return &g;
    return nullptr;
}

// Doubles the first three palette bytes into red, green and blue, with 127 and above giving 255;
// the fourth byte is ignored. Bytes 64, 127, 10 give 0xFF80FF14. An index past the palette gives
// opaque black.
uint32_t STADIUM_PaletteColour(const LightBank &bank, uint8_t index) {
    if (size_t(index) * 4 + 3 > bank.palette.size()) return 0xFF000000u;
    uint32_t colour = 0xFF000000u;
    for (int32_t k = 0; k < 3; ++k) {
        uint32_t x = bank.palette[size_t(index) * 4 + size_t(k)];
        colour |= (x >= 127 ? 255u : 2 * x) << (16 - 8 * k);
    }
    return colour;
}

namespace {

void colourpolygon(RenderPolygon *r, const StadiumObject &o, int32_t j, uint32_t offset, const LightBank &bank,
                   int32_t corners) {
    const LightGroup *g = STADIUM_LightGroup(bank, o.kind, j);
    if (!g) return;   // no group: the corners keep their colour
    // A group shorter than the object's corners colours as many as it has bytes for; the rest keep
    // their colour.
    for (int32_t i = 0; i < corners; ++i)
        if (offset + uint32_t(i) < g->bytes) r->corners[i].colour = STADIUM_PaletteColour(bank, g->data[offset + uint32_t(i)]);
}

}  // namespace

// Rebuilds the whole set: one flat list of polygons, plus a linked list for each class and row
// that runs through next and ends at -1. A software device leaves out classes 0 and 1. A null
// seethrough treats no texture as see-through.
void STADIUM_BuildRenderPolygons(const StadiumModel &model, const LightBank &bank, int32_t softwaredevice,
                                 int32_t night, int32_t (*seethrough)(uint16_t texture), StadiumRenderSet *out) {
    int32_t first = softwaredevice ? 2 : 0;
    out->polygons.clear();
    for (auto &c : out->rows)
        for (int32_t &r : c) r = -1;
    for (int32_t c = first; c < STADIUM_CLASSES; ++c)
        for (int32_t j = 0; j < model.classes[c].count; ++j) {
            const StadiumObject &o = model.classes[c].objects[j];
            // Light bytes run on through an object's polygons, one per corner: after a quad and a
            // triangle the next polygon starts at 7. Hidden polygons must advance it too, or those
            // behind them would take the wrong colours.
            uint32_t offset = 0;
            for (const StadiumPolygon &p : o.polygons) {
                if (p.corners != 3 && p.corners != 4) continue;   // no render polygon, no light bytes
                RenderPolygon r{};
                r.flags = p.flags;
                r.type = p.corners == 4 ? 2 : 1;
                r.next = -1;
                bool clear = seethrough && seethrough(p.texture);
                // By day a see-through polygon goes into the flat list but is linked into no row.
                // By night it is linked, with one fixed colour in place of the bank's.
                if (clear && !night) {
                    r.type = 0;   // kept, never drawn
                    offset += p.corners;
                    out->polygons.push_back(r);
                    continue;
                }
                r.texture = p.texture;
                r.row = p.row;
                for (int32_t i = 0; i < p.corners; ++i) {
                    r.vertex[i] = p.vertex[i];
                    if (o.uvcount) {
                        r.corners[i].u = o.uvs[size_t(2 * p.uv[i])];
                        r.corners[i].v = o.uvs[size_t(2 * p.uv[i] + 1)];
                    }
                }
                colourpolygon(&r, o, j, offset, bank, p.corners);
                if (clear)
                    for (RenderCorner &k : r.corners) k.colour = 0xFFFFFFDCu;
                offset += p.corners;
                int32_t index = int32_t(out->polygons.size());
                // New polygons go to the head of their row's list, so the last one added is met
                // first: after 5 and then 9, the row holds 9, whose next is 5.
                r.next = out->rows[c][r.row];
                out->rows[c][r.row] = index;
                out->polygons.push_back(r);
            }
        }
}
