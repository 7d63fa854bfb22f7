/*
 * Reads the model records of a motion image, checks them against the figure tables, turns texture
 * coordinates into floats in place and applies head-morph frames to vertices. MOTION_Model makes
 * counts and pointers out of a record, and the check, the scaling and the morph setup all go
 * through it. It tests nothing itself, so the region checks of MOTION_CheckMain have to come
 * first. MOTION_ScaleTexCoords and MOTION_ApplyMorphFrame write into the caller's bytes; a mark
 * inside the image keeps the scaling from running twice. MorphTable holds a pointer into the
 * loaded image and is refilled by MOTION_SetupMorphTable.
 */
#include "motion/modelfile.h"

#include <cstring>

#include "cmn/bytes.h"
#include "cmn/refuse.h"

// The rows follow the DETAIL_ enum, whose order matters: MOTION_CheckModels gives rows from
// DETAIL_PLATEUMPIRE on a different joint limit. Once masked with 0x7FFF, an id indexes the model
// records and arrays of MOTION_MODELS entries without a test, so it must stay below 33.
const DetailSet DetailSets[DETAIL_KINDS][4] = {
    {{6, {MODEL_MORPHED | 8, 13, 4, 3, 9, 5}}, {6, {22, 23, 19, 14, 17, 15}}, {3, {28, 27, 26}}, {1, {30}}},
    {{6, {10, 13, 4, 3, 7, 5}}, {6, {20, 23, 19, 14, 21, 15}}, {3, {28, 27, 25}}, {1, {31}}},
    {{6, {MODEL_MORPHED | 8, 13, 4, 3, 7, 5}}, {6, {22, 23, 19, 14, 21, 15}}, {3, {28, 27, 25}}, {1, {31}}},
    {{6, {10, 12, 11, 6, 9, 5}}, {6, {20, 24, 18, 16, 17, 15}}, {3, {29, 27, 26}}, {1, {32}}},
    {{6, {MODEL_MORPHED | 8, 12, 11, 6, 9, 5}}, {6, {22, 24, 18, 16, 17, 15}}, {3, {29, 27, 26}}, {1, {32}}},
};
// Indexed by detail set, not by kind: all five kinds must fit the same four limits, each summed
// over the parts of a set.
const DetailCapacity DetailCapacities[4] = {{518, 295}, {398, 259}, {122, 153}, {54, 60}};

// One row for each slot 0..13, the range MOTION_CheckMain admits. The -1 has to be written out,
// because cells left off are 0 and would count as a table index.
const int16_t TextureSlotSizes[14][4] = {
    {147, -1}, {211, -1}, {238, -1}, {37, 43, -1}, {47, -1}, {69, -1}, {205, -1},
    {241, -1}, {157, -1}, {68, -1}, {246, -1}, {40, -1}, {60, 46, -1}, {42, -1},
};

MorphTableEntry MorphTable = {-1, nullptr, 0, 0, -1, -1};

namespace {

// Bytes 0x10..0x13 of the main file are not read by anything else; the
// scaled image carries this word there.
constexpr uint32_t SCALEDMARK_AT = 0x10;
constexpr uint32_t SCALEDMARK = 0x53434c44;   // "DLCS"

uint32_t skeletonjoints(const uint8_t *image, uint32_t skeleton) {
    return get_le32(image + MOT_SKELETONS + 12 * skeleton);
}

// Adds n little-endian 16-bit counts in 32 bits; the callers pass at most 20 joints, so the sum
// cannot wrap.
uint32_t sum16(const uint8_t *p, uint32_t n) {
    uint32_t s = 0;
    for (uint32_t i = 0; i < n; ++i) s += get_le16(p + 2 * i);
    return s;
}

}  // namespace

void MOTION_Model(uint8_t *image, int32_t index, ModelView *m) {
    // The offsets in a record count from the start of their own region, not of the image, so each
    // is added to its MOT_ base. The number of blend pairs is not stored: it is the sum of the
    // blend counts.
    uint8_t *r = image + MOT_MODELS + uint32_t(index) * MODEL_RECORDSIZE;
    m->skeleton = get_le16(r);
    m->joints = skeletonjoints(image, m->skeleton);
    m->vertices = get_le16(r + 2);
    m->normals = get_le32(r + 0x0c);
    m->blends = get_le32(r + 0x18);
    m->triangles = get_le32(r + 0x24);
    m->quads = get_le32(r + 0x2c);
    m->jointverts = image + MOT_MODELJOINTVERTS + get_le32(r + 0x04);
    m->verts = image + MOT_MODELVERTS + get_le32(r + 0x08);
    m->jointnormals = image + MOT_MODELJOINTNORMALS + get_le32(r + 0x10);
    m->normaldata = image + MOT_MODELNORMALS + get_le32(r + 0x14);
    m->blendcounts = image + MOT_MODELBLENDCOUNTS + get_le32(r + 0x1c);
    m->blendpairs = image + MOT_MODELBLENDS + get_le32(r + 0x20);
    m->tris = image + MOT_TRIANGLES + get_le32(r + 0x28);
    m->quaddata = image + MOT_QUADS + get_le32(r + 0x30);
}

// Runs after the region checks of MOTION_CheckMain: every array named here
// is inside the image.
int32_t MOTION_CheckModels(const uint8_t *image, uint32_t, char *why, uint32_t whysize) {
    uint8_t *img = const_cast<uint8_t *>(image);   // MOTION_Model reads only
    // Which records figures draw, and the joints their arrays hold.
    uint32_t figurejoints[MOTION_MODELS] = {};
    bool figure[MOTION_MODELS] = {};
    // Figures from DETAIL_PLATEUMPIRE on are held to the joint count of skeleton 0, the others to
    // 20.
    const uint32_t umpirejoints = skeletonjoints(image, 0);
    for (int32_t kind = 0; kind < DETAIL_KINDS; ++kind)
        for (const DetailSet &s : DetailSets[kind])
            for (int32_t p = 0; p < s.count; ++p) {
                const uint32_t id = s.parts[p] & 0x7FFF;
                const uint32_t joints = kind >= DETAIL_PLATEUMPIRE ? umpirejoints : uint32_t(MOTION_MAXJOINTS);
                // A record shared by several kinds keeps the smallest limit. Record 5 stands in
                // all five rows, so it ends with skeleton 0's count when that is below 20.
                if (!figure[id] || joints < figurejoints[id]) figurejoints[id] = joints;
                figure[id] = true;
            }
    for (int32_t m = 0; m < MOTION_MODELS; ++m) {
        ModelView v;
        MOTION_Model(img, m, &v);
        // The joint counts split the vertex list into runs, joint by joint. A smaller sum would
        // leave vertices with no joint, a larger one would run past the list.
        if (sum16(v.jointverts, v.joints) != v.vertices)
            return CMN_Refuse(why, whysize, "model %d: %u vertices, not the sum of its joints' counts", m, v.vertices);
        if (sum16(v.jointnormals, v.joints) != v.normals)
            return CMN_Refuse(why, whysize, "model %d: %u normals, not the sum of its joints' counts", m, v.normals);
        if (figure[m] && v.joints > figurejoints[m])
            return CMN_Refuse(why, whysize, "model %d: %u joints, more than its figures' %u", m, v.joints,
                              figurejoints[m]);
        if (v.vertices > uint32_t(MODEL_MAXPARTVERTS) || v.triangles > uint32_t(MODEL_MAXPOLYS) ||
            v.quads > uint32_t(MODEL_MAXPOLYS))
            return CMN_Refuse(why, whysize, "model %d: %u vertices, %u triangles, %u quads: more than a part holds", m,
                              v.vertices, v.triangles, v.quads);
        // The ball and bat records have tighter limits than the general part limits above.
        if ((m == MODEL_BALL && v.vertices > uint32_t(MODEL_MAXBALLVERTS)) ||
            (m == MODEL_BAT && (v.vertices > uint32_t(MODEL_MAXBATVERTS) || v.normals > uint32_t(MODEL_BATNORMALS))))
            return CMN_Refuse(why, whysize, "model %d: %u vertices, %u normals: too many for it", m, v.vertices,
                              v.normals);
        // pairs is not reset between blended vertices, since their influences lie back to back.
        // With counts 2 and 3 the first vertex takes pairs 0..1 and the second pairs 2..4.
        const uint8_t *pairs = v.blendpairs;
        for (uint32_t b = 0; b < v.blends; ++b)
            for (uint32_t k = get_le16(v.blendcounts + 2 * b); k > 0; --k, pairs += 4)
                if (get_le16(pairs) >= v.vertices)
                    return CMN_Refuse(why, whysize, "model %d blended vertex %u: influence %u past the vertices", m,
                                      b, get_le16(pairs));
        // Records drawn by figures must use slot 3 or above; the upper limit of 13 was tested by
        // MOTION_CheckMain.
        const uint32_t lowslot = figure[m] ? 3 : 0;
        for (uint32_t i = 0; i < v.triangles; ++i) {
            const uint8_t *t = v.tris + i * MODEL_TRIANGLESIZE;
            // Bytes 8..10 pick one normal per corner. A record with polygons but no normals fails
            // here, as no index is below 0.
            if (t[8] >= v.normals || t[9] >= v.normals || t[10] >= v.normals || get_le16(t + 6) < lowslot)
                return CMN_Refuse(why, whysize, "model %d triangle %u: colour index or slot out of range", m, i);
        }
        for (uint32_t i = 0; i < v.quads; ++i) {
            const uint8_t *q = v.quaddata + i * MODEL_QUADSIZE;
            // A quad has a fourth index at byte 11, and its slot comes after the four 32-byte
            // corners: 0x0c + 4 * 32 = 0x8c.
            if (q[8] >= v.normals || q[9] >= v.normals || q[10] >= v.normals || q[11] >= v.normals ||
                get_le16(q + 0x8c) < lowslot)
                return CMN_Refuse(why, whysize, "model %d quad %u: colour index or slot out of range", m, i);
        }
    }
    for (int32_t kind = 0; kind < DETAIL_KINDS; ++kind)
        for (int32_t d = 0; d < 4; ++d) {
            // Every part can pass alone and the set still be too large, so the parts are added up
            // and compared with the capacity of column d.
            const DetailSet &s = DetailSets[kind][d];
            uint32_t verts = 0, colours = 0;
            for (int32_t p = 0; p < s.count; ++p) {
                ModelView v;
                MOTION_Model(img, int32_t(s.parts[p] & 0x7FFF), &v);
                verts += v.vertices;
                colours += v.normals;
            }
            if (verts > DetailCapacities[d].vertices || colours > DetailCapacities[d].colours)
                return CMN_Refuse(why, whysize, "figure kind %d detail set %d: %u vertices, %u normals past its class",
                                  kind, d + 1, verts, colours);
        }
    return 1;
}

bool MOTION_TexCoordsScaled(const uint8_t *image) { return get_le32(image + SCALEDMARK_AT) == SCALEDMARK; }

void MOTION_ScaleTexCoords(uint8_t *image, TextureExtent size) {
    if (!image || MOTION_TexCoordsScaled(image)) return;
    struct Poly { uint8_t *p; uint32_t slot; };
    for (int32_t m = 0; m < MOTION_MODELS; ++m) {
        ModelView v;
        MOTION_Model(image, m, &v);
        const uint32_t total = v.triangles + v.quads;
        for (uint32_t i = 0; i < total; ++i) {
            // One index covers both lists: values below v.triangles are triangles, the rest are
            // quads counted from i - v.triangles.
            const Poly poly = i < v.triangles ? Poly{v.tris + i * MODEL_TRIANGLESIZE, get_le16(v.tris + i * MODEL_TRIANGLESIZE + 6)}
                                              : Poly{v.quaddata + (i - v.triangles) * MODEL_QUADSIZE,
                                                     get_le16(v.quaddata + (i - v.triangles) * MODEL_QUADSIZE + 0x8c)};
            const uint32_t corners = i < v.triangles ? 3 : 4;
            // Sets must be done in rising order, because each pass hands the raw integers on
            // before overwriting them. For slot 3, {37, 43, -1}, pass 0 copies set 0 to set 1 and
            // scales set 0 by entry 37; pass 1 copies the still raw set 1 to set 2 and scales set
            // 1 by entry 43; then -1 ends it and set 2 keeps integers.
            for (int32_t k = 0; k < 4 && TextureSlotSizes[poly.slot][k] >= 0; ++k) {
                float w = 0, h = 0;
                const bool known = size && size(TextureSlotSizes[poly.slot][k], &w, &h);
                for (uint32_t c = 0; c < corners; ++c) {
                    // Each corner takes 32 bytes: four u words, then four v words 16 bytes later.
                    uint8_t *u = poly.p + 0x0c + 32 * c, *vv = poly.p + 0x1c + 32 * c;
                    const int32_t iu = int32_t(get_le32(u + 4 * k)), iv = int32_t(get_le32(vv + 4 * k));
                    // Set 3 has no successor: the word after its u is the v of set 0.
                    if (k < 3) {
                        put_le32(u + 4 * (k + 1), uint32_t(iu));
                        put_le32(vv + 4 * (k + 1), uint32_t(iv));
                    }
                    // With a width of 64, 128 becomes 0.5 * 64 = 32; with no known size it becomes
                    // 0.5.
                    const float fu = known ? float(iu) / 256.0f * w : float(iu) / 256.0f;
                    const float fv = known ? float(iv) / 256.0f * h : float(iv) / 256.0f;
                    uint32_t bu, bv;
                    // The float's bits replace the integer in the same four bytes, written through
                    // the byte helper because the place may be unaligned.
                    std::memcpy(&bu, &fu, 4);
                    std::memcpy(&bv, &fv, 4);
                    put_le32(u + 4 * k, bu);
                    put_le32(vv + 4 * k, bv);
                }
            }
        }
    }
    // Written last; without it a second call would read the float bits as integers and scale them
    // again.
    put_le32(image + SCALEDMARK_AT, SCALEDMARK);
}

int32_t MOTION_FindModelAnim(const uint8_t *morph, uint32_t size, int32_t id) {
    if (!morph || size < 4 || id != MODEL_HEAD) return -1;
    // The count byte is signed, so 0 and values from 0x80 up both give -1.
    return int8_t(morph[0]) > 0 ? 0 : -1;
}

uint32_t MOTION_MorphEntries(const uint8_t *morph, int32_t set) {
    // Set -1 yields 0 entries without touching morph, so callers can pass the result of
    // MOTION_FindModelAnim directly. The set is not compared with the file's set count.
    return set < 0 ? 0 : get_le32(morph + 4 + 12 * uint32_t(set) + 4);
}

uint32_t MOTION_MorphFrames(const uint8_t *morph, int32_t set, uint32_t entry) {
    if (entry >= MOTION_MorphEntries(morph, set)) return 0;
    return get_le32(morph + get_le32(morph + 4 + 12 * uint32_t(set) + 8) + 8 * entry);
}

bool MOTION_ApplyMorphFrame(const uint8_t *morph, uint32_t size, int32_t set, uint32_t entry, uint32_t frame,
                            uint8_t *verts, uint32_t count, int32_t sign) {
    // Also turns away set -1 and a bad entry, since both have 0 frames.
    if (frame >= MOTION_MorphFrames(morph, set, entry)) return false;
    const uint8_t *e = morph + get_le32(morph + 4 + 12 * uint32_t(set) + 8) + 8 * entry;
    const uint32_t start = get_le32(morph + get_le32(e + 4) + 4 * frame);
    // First the walk alone: the codes that use up the vertices must lie in the file.
    uint32_t at = start;
    // A code with bit 15 set skips as many vertices as its low 15 bits say: 0x8102 skips 258. Any
    // other code moves one vertex. A skip of 0 uses up none, but at still advances, so the size
    // test ends the loop.
    for (uint32_t v = 0; v < count; at += 2) {
        if (uint64_t(at) + 2 > size) return false;
        const uint32_t code = get_le16(morph + at);
        v += code & 0x8000 ? ((code & 0xFF) | (code >> 8 & 0x7F) << 8) : 1;
    }
    at = start;
    for (uint32_t v = 0; v < count; at += 2) {
        const uint32_t code = get_le16(morph + at);
        if (code & 0x8000) {
            v += (code & 0xFF) | (code >> 8 & 0x7F) << 8;
            continue;
        }
        // Each axis has four bits of size and a sign bit above them, giving -15..15. 0x4423
        // decodes to -1, 1, 3.
        const int32_t d[3] = {int32_t(code >> 10 & 15) * (code & 0x4000 ? -1 : 1),
                              int32_t(code >> 5 & 15) * (code & 0x200 ? -1 : 1),
                              int32_t(code & 15) * (code & 0x10 ? -1 : 1)};
        // The last two of the eight bytes are left alone. Sums keep their low 16 bits, so taking a
        // frame away undoes adding it even when a value wrapped.
        uint8_t *p = verts + 8 * v;
        for (int32_t k = 0; k < 3; ++k)
            put_le16(p + 2 * k, uint16_t(int16_t(int32_t(int16_t(get_le16(p + 2 * k))) + sign * d[k])));
        ++v;
    }
    return true;
}

void MOTION_SetupMorphTable(uint8_t *image, const uint8_t *morph, uint32_t morphsize) {
    // Cleared first, so a null image leaves no pointer to an earlier one.
    MorphTable = {-1, nullptr, 0, 0, -1, -1};
    if (!image) return;
    ModelView v;
    MOTION_Model(image, MODEL_HEAD, &v);
    // verts points into the image, which must therefore outlive this entry. A null morph file
    // still gives a usable vertex list, with set -1.
    MorphTable = {MODEL_HEAD, v.verts, v.vertices, 0, -1, MOTION_FindModelAnim(morph, morphsize, MODEL_HEAD)};
}
