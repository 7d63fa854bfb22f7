/*
 * Turns a figure's look and part ids into buffers ready to draw. MODEL_LookOf boils an actor down
 * to a few fields, MODEL_AllocInstance picks texture records from them and claims a pool instance
 * big enough for the parts, and MODEL_TransformInstance fills that instance with skinned positions
 * and, if asked, lit colours. The morphed head is one record shared by the figures, so its shape
 * is brought up to date just before each skinning and stays that way until another figure needs a
 * different one. MODEL_ClearInUse gives back the whole pool at once.
 */
#include "scene/model.h"

#include <cstring>

#include "ballgame/gamestate.h"
#include "cmn/bytes.h"
#include "motion/banks.h"
#include "scene/scene.h"
#include "scene/teamtex.h"
#include "scene/view.h"
#include "win/window.h"

TexturePart TexturePartTable[MODEL_TEXTUREPARTS];

const int16_t TexturePartTextures[MODEL_TEXTUREPARTS] = {
    60,  60,  60,  60,  60,  59,  46,  68,  69,  37,  43,  47,  40,  56,  45,  38,  44,  42,  57,  58,  61,  62,  63,
    64,  65,  66,  67,  40,  41,  48,  49,  50,  51,  52,  53,  54,  55,  60,  60,  60,  60,  130, 129, 116, 138, 139,
    107, 113, 117, 60,  126, 115, 108, 114, 112, 127, 128, 131, 132, 133, 134, 135, 136, 137, 110, 111, 118, 119, 120,
    121, 122, 123, 124, 125, 241, 242, 243, 205, 206, 207, 157, 158, 244, 245, 141, 142, 144, 208, 209, 140, 160, 246,
};

namespace {

// Finds the class by running totals of the instance counts, 26, 44, 60 and 74: index 30 is past 26
// but below 44, so it is class 1. The pool must be laid out in class order for this to hold.
int32_t poolclass(int32_t index) {
    int32_t at = 0;
    for (int32_t c = 0; c < 4; ++c) {
        at += ModelPoolClasses[c].instances;
        if (index < at) return c;
    }
    return 3;
}

void refresh(int32_t record, int32_t uvset) {
    TexturePart &t = TexturePartTable[record];
    t.gametexture = TexturePartTextures[record];
    t.uvset = uvset;
    t.word = -1;
    const GameTexture &g = GameTextureTable[t.gametexture];
    t.image = g.shape;
    t.texture = g.texture;
    // The rectangle holds fractions of the image, so its span times the image size gives texels:
    // 0.25 to 0.75 across a 128-wide image is 64. Without an image both sizes become 0, and the
    // clamp keeps a full 256 from wrapping to 0 in the byte.
    const float w = g.shape ? float(g.shape->width) : 0.0f, h = g.shape ? float(g.shape->height) : 0.0f;
    const int32_t pw = VIEW_Truncate((g.rect[2] - g.rect[0]) * w), ph = VIEW_Truncate((g.rect[5] - g.rect[1]) * h);
    t.width = uint8_t(pw < 0 ? 0 : pw > 255 ? 255 : pw);
    t.height = uint8_t(ph < 0 ? 0 : ph > 255 ? 255 : ph);
}

struct AlignedVerts {
    int16_t v[MODEL_MAXPARTVERTS * 4];
};

}  // namespace

FigureLook MODEL_LookOf(const FieldActor *a) {
    FigureLook l = {};
    if (!a) return l;
    l.roles = a->anim.animFlags & ANIMF_ROLEBITS;
    l.side = (a->flagsA >> 7) & 1;
    l.alternate = (a->flagsB >> 21) & 1;
    // Positions of 10 and up fall back to 0, since the slot is added to a base record number and
    // each run has just ten records.
    l.slot = a->position < 10 ? a->position : 0;
    const uint32_t c = a->card;
    // The card is a byte offset into the game state, and it is read only when a whole card fits
    // inside the cards array. Otherwise the card fields keep their zeros.
    if (c >= offsetof(GameState, cards) && c + sizeof(PlayerCard) <= offsetof(GameState, cards) + sizeof GameArea.cards) {
        PlayerCard card;
        std::memcpy(&card, reinterpret_cast<const uint8_t *>(&GameArea) + c, sizeof card);
        l.cardA = card.w[1] >> 16 & 7;
        l.cardB = card.w[4] >> 30 & 3;
        l.cardH = card.w[5] >> 6 & 1;
        l.bat = int32_t(card.w[5] >> 4 & 3);
    }
    return l;
}

void MODEL_ChooseTextureSlots(int32_t s[14], const FigureLook *look, int32_t distance, int32_t plate) {
    int32_t uv[14] = {};
    if (!look) {
        static const int32_t umpire[14] = {90, 90, 90, 89, 90, 88, 79, 76, 90, 87, 91, 85, 86, 90};
        std::memcpy(s, umpire, sizeof umpire);
        if (plate) s[11] = 84;
    } else {
        const int32_t far = distance >= MODEL_FARDETAIL ? 1 : 0;
        // The uniform records come in two runs 37 apart, and the two offsets are independent: U
        // follows the alternate bit and T the side bit. A far catcher with the alternate bit set
        // gets 15 + 37 + 1 = 53 in slot 3.
        const int32_t U = look->alternate ? MODEL_UNIFORMSET : 0, T = look->side ? MODEL_UNIFORMSET : 0;
        const int32_t n = look->slot;
        const bool catcher = look->roles & ANIMF_CATCHER, lefty = look->roles & ANIMF_MIRROR;
        const bool fielding = look->roles & ANIMF_FIELDING;
        static const int32_t bya[3] = {79, 78, 77}, fieldbya[3] = {76, 75, 74};
        s[0] = s[1] = s[2] = 0;
        s[3] = (catcher ? 15 : 9) + U + far;
        uv[3] = far;
        s[4] = 11 + U;
        s[5] = 8 + U;
        s[6] = bya[look->cardA % 3];
        if (fielding) {
            s[7] = fieldbya[look->cardA % 3];
            s[8] = look->cardH ? 81 : 80;
        } else {
            // The field can be 0 to 3 and 3 wraps to 0 for slot 7, but slot 8 tests the unwrapped
            // low bit: a value of 3 gives records 82 and 83, while 0 gives 82 and 82.
            const int32_t b = int32_t(look->cardB % 3);
            s[7] = b == 0 ? 82 : b == 1 ? 3 + U : 83;
            s[8] = look->cardB & 1 ? 83 : 82;
        }
        s[9] = 7 + U;
        s[10] = 91;
        s[11] = 27 + T + n;
        if (!far) {
            s[12] = (catcher ? 13 : lefty ? 5 : 4) + U;
        } else {
            s[12] = (catcher ? 14 : 6) + U;
            uv[12] = 1;
        }
        s[13] = 17 + T + n;
    }
    // The records are shared by all figures, so a refresh overwrites what an earlier figure wrote.
    // That does no harm because near and far choices use different records, and a given record
    // therefore gets the same uvset each time.
    for (int32_t i = 0; i < 14; ++i) refresh(s[i], uv[i]);
}

bool MODEL_PartView(uint32_t id, ModelView *out) {
    uint8_t *image = MotionBanks[0].image;
    if (!image || (id & 0x7FFF) >= uint32_t(MOTION_MODELS)) return false;
    MOTION_Model(image, int32_t(id & 0x7FFF), out);
    return true;
}

void MODEL_ClearInUse() {
    if (uint8_t *u = MODEL_InUse()) std::memset(u, 0, SCENE_MODELINSTANCES);
}

ModelInstance *MODEL_AllocInstance(const uint32_t *parts, int32_t count, const FigureLook *look, int32_t plate,
                                   int32_t distance) {
    ModelInstance *pool = MODEL_Instances();
    uint8_t *inuse = MODEL_InUse();
    if (!pool || count < 1 || count > 6) return nullptr;
    int32_t slots[14];
    MODEL_ChooseTextureSlots(slots, look, distance, plate);
    ModelPartEntry entry[6];
    uint32_t verts = 0, colours = 0;
    for (int32_t i = 0; i < count; ++i) {
        ModelView v;
        if (!MODEL_PartView(parts[i], &v)) return nullptr;
        // A part counts as morphed only when its id carries the flag and it is the very model the
        // morph table holds; MODEL_ApplyMorph later looks for this 0 to decide whether to work at
        // all.
        const bool morphed = (parts[i] & MODEL_MORPHED) && int32_t(parts[i] & 0x7FFF) == MorphTable.model;
        entry[i] = {MotionBanks[0].image + MOT_MODELS + (parts[i] & 0x7FFF) * MODEL_RECORDSIZE,
                    v.triangles * MODEL_TRIANGLESIZE + v.quads * MODEL_QUADSIZE, int32_t(parts[i] & 0x7FFF),
                    morphed ? 0 : -1};
        verts += v.vertices;
        colours += v.normals;
    }
    // The colours are checked as well as the vertices: a set of few vertices
    // and many normals would overrun a small instance's colour buffer.
    for (int32_t k = 0; k < SCENE_MODELINSTANCES; ++k) {
        ModelInstance &m = pool[k];
        if (inuse[k] || m.capacity < verts || uint32_t(ModelPoolClasses[poolclass(k)].colours) < colours) continue;
        inuse[k] = 1;
        m.partcount = uint32_t(count);
        // Unused entries are reset too, as the instance may still hold parts of the figure that
        // had it before.
        for (int32_t i = 0; i < 6; ++i) m.parts[i] = i < count ? entry[i] : ModelPartEntry{nullptr, 0, -1, -1};
        std::memcpy(m.slots, slots, sizeof slots);
        return &m;
    }
    return nullptr;
}

// The head's vertices are changed in place by adding or taking back one frame's changes at a time,
// and the table remembers which entry and frame they now stand at, with -1 for the unmorphed head.
// Writing those vertices or the table's state elsewhere would break the count.
void MODEL_ApplyMorph(ModelInstance *inst, int32_t entry, int32_t frame) {
    uint32_t size = 0;
    const uint8_t *morph = ANIM_MorphFile(&size);
    MorphTableEntry &t = MorphTable;
    if (!morph || t.model < 0 || t.set < 0) return;
    bool any = false;
    for (uint32_t p = 0; p < inst->partcount; ++p) any |= inst->parts[p].morph >= 0;
    if (!any) return;
    // A shown entry the file lacks shows the unmorphed head.
    if (entry < 0 || uint32_t(entry) >= MOTION_MorphEntries(morph, t.set)) {
        entry = t.entry;
        frame = -1;
    }
    const int32_t last = int32_t(MOTION_MorphFrames(morph, t.set, uint32_t(entry))) - 1;
    if (frame > last) frame = last;
    if (frame < -1) frame = -1;
    if (entry == t.entry && frame == t.frame) return;
    if (entry != t.entry) {
        // The old entry is unwound, last frame first, before its number is replaced, because only
        // its own frames can undo it. Going from entry 2 frame 3 to entry 5 frame 1 takes back 3,
        // 2, 1, 0 of entry 2 and then adds 0 and 1 of entry 5.
        for (int32_t f = t.frame; f >= 0; --f)
            MOTION_ApplyMorphFrame(morph, size, t.set, t.entry, uint32_t(f), t.verts, t.count, -1);
        t.frame = -1;
        t.entry = uint16_t(entry);
    }
    for (int32_t f = t.frame + 1; f <= frame; ++f)
        MOTION_ApplyMorphFrame(morph, size, t.set, t.entry, uint32_t(f), t.verts, t.count, 1);
    for (int32_t f = t.frame; f > frame; --f)
        MOTION_ApplyMorphFrame(morph, size, t.set, t.entry, uint32_t(f), t.verts, t.count, -1);
    t.frame = int16_t(frame);
}

void MODEL_MatMul3(const float *a, const float *b, float *out) {
    // Built in a local array so that out may be the same matrix as a or b.
    float r[9];
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j) r[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
    std::memcpy(out, r, sizeof r);
}

void MODEL_LightNormals(uint32_t *out, const uint8_t *normals, uint32_t count, const float rotation[9]) {
    float d[9], r[9];
    // Rotation, light directions and light colours are folded into one matrix, so each normal
    // needs a single multiplication to give its red, green and blue.
    MODEL_MatMul3(&PlayerLight.direction[0][0], rotation, d);
    MODEL_MatMul3(&PlayerLight.colour[0][0], d, r);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t *n = normals + 8 * i;
        const float v[3] = {float(int16_t(get_le16(n))) / 4096.0f, float(int16_t(get_le16(n + 2))) / 4096.0f,
                            float(int16_t(get_le16(n + 4))) / 4096.0f};
        uint32_t word = 0xFF000000u;
        for (int32_t c = 0; c < 3; ++c) {
            float x = r[3 * c] * v[0] + r[3 * c + 1] * v[1] + r[3 * c + 2] * v[2];
            // The floor applies to the sum of the lights, before the ambient part is added: a sum
            // of -0.3 with ambient 0.25 gives 0.25, stored as 63. The ceiling keeps a channel from
            // spilling into its neighbour in the packed word.
            if (x < 0.0f) x = 0.0f;
            x += PlayerLight.ambient[c];
            if (x > 1.0f) x = 1.0f;
            word |= uint32_t(int32_t(x * 255.0f)) << (16 - 8 * c);
        }
        out[i] = word;
    }
}

void MODEL_TransformInstance(ModelInstance *inst, const AnimJointBuild &build, int32_t entry, int32_t frame,
                             int32_t lighting) {
    MODEL_ApplyMorph(inst, entry, frame);
    float *out = inst->vertices;
    uint32_t *colours = inst->colours;
    for (uint32_t p = 0; p < inst->partcount; ++p) {
        ModelView v;
        if (!MODEL_PartView(uint32_t(inst->parts[p].partid), &v)) continue;
        if (v.joints > uint32_t(build.joints)) {
            // Checked at load for every figure; a build short of joints draws the part collapsed.
            std::memset(out, 0, sizeof(float) * 3 * v.vertices);
        } else {
            // A separate cursor walks the joints' runs, because out must stay at the part's first
            // vertex: the blend indices below count from there.
            float *o = out;
            const uint8_t *src = v.verts;
            for (uint32_t j = 0; j < v.joints; ++j) {
                const uint32_t n = get_le16(v.jointverts + 2 * j);
                if (n == 0) continue;
                AlignedVerts a;
                std::memcpy(a.v, src, 8 * n);
                CameraRecord m = {};
                std::memcpy(m.rot, build.matrix[j].m, sizeof m.rot);
                // Each joint matrix is nine rotation floats followed by three of translation.
                std::memcpy(m.trans, build.matrix[j].m + 9, sizeof m.trans);
                VIEW_TransformShortVerts(int32_t(n), a.v, m, o);
                o += 3 * n;
                src += 8 * n;
            }
            // Blended vertices in list order: each reads the outputs as they stand,
            // earlier blends included.
            const uint8_t *pair = v.blendpairs;
            for (uint32_t b = 0; b < v.blends; ++b) {
                const uint32_t k = get_le16(v.blendcounts + 2 * b);
                if (k == 0) continue;
                float sum[3] = {};
                // The first pair names the target as well as a source, so the sum is completed
                // before it is stored. Pairs (7, 16384) and (12, 16384) weigh one half each and
                // move vertex 7 midway between 7 and 12.
                const uint32_t target = get_le16(pair);
                for (uint32_t i = 0; i < k; ++i, pair += 4) {
                    const float w = float(get_le16(pair + 2)) / 32768.0f;
                    const float *s = out + 3 * get_le16(pair);
                    for (int32_t c = 0; c < 3; ++c) sum[c] += w * s[c];
                }
                std::memcpy(out + 3 * target, sum, sizeof sum);
            }
            // Without lighting the colour buffer keeps whatever it held. The normals use the
            // build's separate rotations, not the joint matrices that placed the vertices.
            if (lighting) {
                const uint8_t *nsrc = v.normaldata;
                uint32_t *c = colours;
                for (uint32_t j = 0; j < v.joints; ++j) {
                    const uint32_t n = get_le16(v.jointnormals + 2 * j);
                    if (n == 0) continue;
                    MODEL_LightNormals(c, nsrc, n, build.rotation[j].m);
                    c += n;
                    nsrc += 8 * n;
                }
            }
        }
        // Both cursors move by the part's full counts, even if it was collapsed or left unlit, so
        // the next part starts at its expected place.
        out += 3 * v.vertices;
        colours += v.normals;
    }
}
