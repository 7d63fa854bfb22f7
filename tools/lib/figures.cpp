// The generated figures, from one table of boxes per model record.
#include "figures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace {

// Stores the low byte first. Neither helper checks bounds, so the buffer must already reach past
// at + 1 here and at + 3 in put32. A signed coordinate cast to uint16_t keeps its two's complement
// bits: -30 is stored as E2 FF.
void put16(ToolBytes &b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void put32(ToolBytes &b, size_t at, uint32_t v) {
    for (int32_t i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// Texture slots the figure polygons use (the slot choice fills them per figure).
enum : int8_t {
    // Slots 0, 1 and 2 have no name here; the base, ball and bat boxes give them as plain numbers.
    // NOFACE relies on the faces being signed, since box() skips values below 0.
    NOFACE = -1, LEGS = 3, SHOES = 4, RSLEEVE = 5, ARMSKIN = 6, HAND = 7, GLOVE = 8, LSLEEVE = 9, MOUTH = 10,
    HEAD = 11, JERSEY = 12, BACK = 13,
};

// A box on a joint, in the joint's own units (quarter field units, 64 a
// foot): its corners and the slot of each face (+x, -x, +y, -y, +z front, -z back).
struct Box {
    // Indexes the per-joint count tables in done(), so it must be below the builder's joint count:
    // 0 for skeleton 2, 0 to 19 otherwise.
    int8_t joint;
    // Keep lo below hi on each axis; the corner order in box() counts on it to wind the faces
    // outward.
    int16_t lo[3], hi[3];
    int8_t faces[6];
};

// Building blocks of the parts.
#define SIX(s) {s, s, s, s, s, s}
const Box Pelvis = {0, {-30, -12, -16}, {30, 40, 16}, SIX(LEGS)};
const Box Spine = {1, {-28, 0, -16}, {28, 48, 16}, {JERSEY, JERSEY, JERSEY, JERSEY, JERSEY, BACK}};
const Box Chest = {2, {-34, 0, -18}, {34, 40, 18}, {JERSEY, JERSEY, JERSEY, JERSEY, JERSEY, BACK}};
const Box Neck = {3, {-8, 0, -8}, {8, 28, 8}, SIX(ARMSKIN)};
// Lies against the chest: its back, at z 18, is the plane of the chest's front.
const Box Protector = {2, {-30, 2, 18}, {30, 38, 24}, SIX(JERSEY)};
const Box UpperL = {5, {-9, -72, -9}, {9, 4, 9}, SIX(LSLEEVE)};
const Box UpperR = {9, {-9, -72, -9}, {9, 4, 9}, SIX(RSLEEVE)};
const Box ForeL = {6, {-7, -64, -7}, {7, 0, 7}, SIX(ARMSKIN)};
const Box ForeR = {10, {-7, -64, -7}, {7, 0, 7}, SIX(ARMSKIN)};
const Box HandL = {8, {-6, -20, -8}, {6, 0, 8}, SIX(HAND)};
const Box HandR = {12, {-6, -20, -8}, {6, 0, 8}, SIX(HAND)};
const Box GloveL = {8, {-12, -30, -8}, {12, 4, 10}, SIX(GLOVE)};
const Box ThighL = {13, {-13, -96, -13}, {13, 4, 13}, SIX(LEGS)};
const Box ThighR = {16, {-13, -96, -13}, {13, 4, 13}, SIX(LEGS)};
const Box ShinL = {14, {-10, -88, -10}, {10, 0, 10}, SIX(LEGS)};
const Box ShinR = {17, {-10, -88, -10}, {10, 0, 10}, SIX(LEGS)};
const Box ShoeL = {15, {-9, -12, -10}, {9, 2, 26}, SIX(SHOES)};
const Box ShoeR = {18, {-9, -12, -10}, {9, 2, 26}, SIX(SHOES)};
const Box Skull = {4, {-20, 0, -22}, {20, 56, 22}, SIX(HEAD)};
// One unit wider than the skull on each side and overlapping it from y 50 to 56, so the side walls
// of the two do not share a plane.
const Box Cap = {4, {-21, 50, -23}, {21, 62, 23}, SIX(HEAD)};
// The back face is left out. It would lie at z 23, in the plane of the cap's front and of most
// face features. The box still adds eight vertices, but five normals instead of six.
const Box Mask = {4, {-16, 8, 23}, {16, 44, 27}, {HEAD, HEAD, HEAD, HEAD, HEAD, NOFACE}};
const Box Base = {0, {-60, 0, -60}, {60, 12, 60}, SIX(0)};
const Box Handle = {0, {-14, 0, -14}, {14, 500, 14}, SIX(2)};
const Box Barrel = {0, {-26, 500, -26}, {26, 992, 26}, SIX(2)};
const Box Ball = {0, {-6, -6, -6}, {6, 6, 6}, SIX(1)};
#undef SIX

// One model being built: items per joint, flattened in joint order at the end.
struct Builder {
    // The polygons index this item's own vertices and normals from 0. done() shifts them once it
    // knows where the item lands in the model, so items can be added in any joint order.
    struct Item {
        int32_t joint;
        std::vector<std::array<int16_t, 3>> verts, normals;
        std::vector<ToolPoly> tris, quads;   // local indices
    };
    std::vector<Item> items;
    uint16_t skeleton = 1;
    int32_t joints = 20;

    void box(const Box &b, bool triangles) {
        Item it;
        it.joint = b.joint;
        // The bits of k choose the corner: bit 0 takes hi on x, bit 1 on y, bit 2 on z. Corner 5
        // (binary 101) is hi x, lo y, hi z. The face table below is written in these numbers, and
        // its rows follow the order of Box::faces.
        for (int32_t k = 0; k < 8; ++k)
            it.verts.push_back({k & 1 ? b.hi[0] : b.lo[0], k & 2 ? b.hi[1] : b.lo[1], k & 4 ? b.hi[2] : b.lo[2]});
        // Corners of each face, counter-clockwise seen from outside.
        static const int32_t face[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3},
                                           {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
        static const int16_t normal[6][3] = {{4096, 0, 0}, {-4096, 0, 0}, {0, 4096, 0},
                                             {0, -4096, 0}, {0, 0, 4096}, {0, 0, -4096}};
        for (int32_t f = 0; f < 6; ++f) {
            if (b.faces[f] < 0) continue;
            // Read before the push, so it is the index the new normal gets. Counting the normals
            // rather than using f keeps the indices dense when a face is skipped.
            const uint8_t n = uint8_t(it.normals.size());
            it.normals.push_back({normal[f][0], normal[f][1], normal[f][2]});
            addface(it, face[f], n, uint16_t(b.faces[f]), triangles);
        }
        items.push_back(it);
    }
    static void addface(Item &it, const int32_t *c, uint8_t n, uint16_t slot, bool triangles) {
        // Corner 0 gets the texture's left edge at 255 and corner 2 the right edge at 0. On the
        // front face, whose corners run bottom-left, bottom-right, top-right, top-left, the
        // picture stands upright with v growing downward.
        static const int32_t U[4] = {0, 255, 255, 0}, V[4] = {255, 255, 0, 0};
        if (triangles) {
            // Both halves share the diagonal from corner 0 to corner 2 and keep the quad's
            // winding, so they face the same way as the quad would.
            const int32_t order[2][3] = {{0, 1, 2}, {0, 2, 3}};
            for (const auto &o : order) {
                ToolPoly p = {};
                for (int32_t k = 0; k < 3; ++k) {
                    p.v[k] = uint16_t(c[o[k]]);
                    p.c[k] = n;
                    p.u[k] = U[o[k]];
                    p.w[k] = V[o[k]];
                }
                p.slot = slot;
                it.tris.push_back(p);
            }
        } else {
            ToolPoly p = {};
            for (int32_t k = 0; k < 4; ++k) {
                p.v[k] = uint16_t(c[k]);
                p.c[k] = n;
                p.u[k] = U[k];
                p.w[k] = V[k];
            }
            p.slot = slot;
            it.quads.push_back(p);
        }
    }
    // A flat feature on the face (a quad as two triangles, or one
    // triangle), facing front.
    void feature(std::vector<std::array<int16_t, 3>> corners, uint16_t slot) {
        Item it;
        it.joint = 4;
        it.verts = corners;
        it.normals.push_back({0, 0, 4096});
        static const int32_t quad[4] = {0, 1, 2, 3};
        // Corners are given counter-clockwise from the bottom left. Any count other than four is
        // read as a triangle, so a caller must pass exactly three or four. The triangle's corners
        // index the single normal 0 through the zeroed p.
        if (corners.size() == 4) {
            addface(it, quad, 0, slot, true);
        } else {
            ToolPoly p = {};
            for (int32_t k = 0; k < 3; ++k) {
                p.v[k] = uint16_t(k);
                p.u[k] = k == 1 ? 255 : 0;
                p.w[k] = k == 2 ? 0 : 255;
            }
            p.slot = slot;
            it.tris.push_back(p);
        }
        items.push_back(it);
    }
    ToolModel done() const {
        ToolModel m;
        m.skeleton = skeleton;
        m.jointverts.assign(size_t(joints), 0);
        m.jointnormals.assign(size_t(joints), 0);
        std::vector<size_t> order(items.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        // Vertices must end up grouped by joint, because the model records only a count per joint.
        // The sort has to be stable: face() adds its features before the skull, cap and mask,
        // which are on the same joint 4, and the morph frames address the features as vertices 0
        // to 24.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return items[a].joint < items[b].joint; });
        // Features (the face) come first among the head's triangles.
        for (size_t i : order) {
            const Item &it = items[i];
            // Taken before the inserts, so these are the indices of the item's first vertex and
            // normal. Normal indices are 8 bits wide, which limits a model to 256 normals; six
            // whole boxes use 36.
            const uint16_t v0 = uint16_t(m.verts.size());
            const uint8_t n0 = uint8_t(m.normals.size());
            m.verts.insert(m.verts.end(), it.verts.begin(), it.verts.end());
            m.normals.insert(m.normals.end(), it.normals.begin(), it.normals.end());
            m.jointverts[size_t(it.joint)] = uint16_t(m.jointverts[size_t(it.joint)] + it.verts.size());
            m.jointnormals[size_t(it.joint)] = uint16_t(m.jointnormals[size_t(it.joint)] + it.normals.size());
            for (ToolPoly p : it.tris) {
                // Only the three corners in use are shifted; the fourth stays zero.
                for (int32_t k = 0; k < 3; ++k) p.v[k] = uint16_t(p.v[k] + v0), p.c[k] = uint8_t(p.c[k] + n0);
                m.tris.push_back(p);
            }
            for (ToolPoly p : it.quads) {
                for (int32_t k = 0; k < 4; ++k) p.v[k] = uint16_t(p.v[k] + v0), p.c[k] = uint8_t(p.c[k] + n0);
                m.quads.push_back(p);
            }
        }
        return m;
    }
};

// The face, in the order the morph file addresses it: eyes 0..7 (left then
// right, corners bottom-left, bottom-right, top-right, top-left), mouth
// 8..11 (the same corners), nose 12..14, brows 15..20, brim 21..24: eleven
// triangles drawn in front of the skull.
void face(Builder &b) {
    for (int16_t sx : {int16_t(-1), int16_t(1)}) {
        // The left eye spans x -13 to -5 and the right 5 to 13. At z 23 they stand one unit in
        // front of the skull's front at 22.
        const int16_t a = int16_t(sx < 0 ? -13 : 5), c = int16_t(sx < 0 ? -5 : 13);
        b.feature({{a, 32, 23}, {c, 32, 23}, {c, 38, 23}, {a, 38, 23}}, HEAD);
    }
    b.feature({{-8, 12, 23}, {8, 12, 23}, {8, 18, 23}, {-8, 18, 23}}, MOUTH);
    b.feature({{-3, 22, 23}, {3, 22, 23}, {0, 30, 26}}, HEAD);
    b.feature({{-14, 40, 23}, {-4, 41, 23}, {-9, 44, 23}}, HEAD);
    b.feature({{4, 41, 23}, {14, 40, 23}, {9, 44, 23}}, HEAD);
    b.feature({{-16, 50, 23}, {16, 50, 23}, {16, 50, 38}, {-16, 50, 38}}, HEAD);
}

ToolModel boxes(std::initializer_list<const Box *> list, bool triangles = false, bool withface = false,
                uint16_t skeleton = 1) {
    Builder b;
    b.skeleton = skeleton;
    // Skeleton 2 has a single joint, so only boxes on joint 0 may be used with it.
    b.joints = skeleton == 2 ? 1 : 20;
    // Must run before the boxes are added, or the face loses its vertex numbers 0 to 24.
    if (withface) face(b);
    for (const Box *x : list) b.box(*x, triangles);
    return b.done();
}

// A ball: a box with its corners pulled in toward a sphere.
ToolModel ball() {
    // Built as triangles on the one-joint skeleton. Only the vertices are changed afterwards, each
    // 6 becoming 5 and each -6 becoming -5; the faces stay parallel to the axes, so the box's
    // normals still hold.
    ToolModel m = boxes({&Ball}, true, false, 2);
    for (auto &v : m.verts)
        for (int16_t &c : v) c = int16_t(c > 0 ? 5 : -5);
    return m;
}

// Morph deltas per frame: (vertex, dx, dy, dz).
struct Delta {
    uint16_t vertex;
    // framecodes() limits the summed movement to 15 units either way on each axis.
    int8_t d[3];
};
using Frame = std::vector<Delta>;
// Eye corners: bottom 0, 1 and top 2, 3 of the left eye; 4..7 the right.
const Frame BlinkDown = {{2, {0, -3, 0}}, {3, {0, -3, 0}}, {6, {0, -3, 0}}, {7, {0, -3, 0}}};
const Frame MouthDown = {{8, {0, -2, 0}}, {9, {0, -2, 0}}};
const Frame MouthUp = {{8, {0, 2, 0}}, {9, {0, 2, 0}}};
const Frame Smile = {{8, {-1, 2, 0}}, {9, {1, 2, 0}}, {10, {1, 3, 0}}, {11, {-1, 3, 0}}};
const Frame BrowsDown = {{15, {0, -1, 0}}, {16, {0, -1, 0}}, {17, {0, -2, 0}}, {18, {0, -1, 0}},
                         {19, {0, -1, 0}}, {20, {0, -2, 0}}};
const Frame BrowsUp = {{15, {0, 2, 0}}, {16, {0, 2, 0}}, {17, {0, 3, 0}}, {18, {0, 2, 0}}, {19, {0, 2, 0}},
                       {20, {0, 3, 0}}};
const Frame Squint = {{0, {0, 1, 0}}, {1, {0, 1, 0}}, {4, {0, 1, 0}}, {5, {0, 1, 0}}, {2, {0, -1, 0}},
                      {3, {0, -1, 0}}, {6, {0, -1, 0}}, {7, {0, -1, 0}}};
// Plain concatenation is enough: framecodes() sorts by vertex and adds up the deltas of a vertex
// named twice.
Frame join(Frame a, const Frame &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// The position in this list is the entry's number in the morph file. The list copies the frames
// above when it is initialised, so it must stay below them. The two blink frames add up to -6 on
// the upper corners, the full height of an eye (y 32 to 38).
const std::vector<std::vector<Frame>> MorphEntries = {
    {BlinkDown, BlinkDown},                                          // 0 blink
    {MouthDown, MouthDown, MouthDown},                               // 1 mouth open
    {Smile, Smile},                                                  // 2 smile
    {MouthDown, MouthDown, MouthUp, MouthUp},                        // 3 chew
    {MouthDown, MouthUp, MouthDown, MouthDown, MouthUp},             // 4 talk
    {BrowsDown, join(BrowsDown, MouthUp)},                           // 5 frown
    {Squint, Squint, Squint},                                        // 6 squint
    {BrowsUp, join(BrowsUp, MouthDown), join(BrowsUp, MouthDown)},   // 7 surprise
};

std::vector<uint8_t> framecodes(const Frame &f, uint32_t count) {
    // The map puts the vertices in rising order, as the codes need, and starts each sum at zero.
    std::map<uint16_t, std::array<int32_t, 3>> moved;
    for (const Delta &d : f)
        for (int32_t k = 0; k < 3; ++k) moved[d.vertex][size_t(k)] += d.d[k];
    std::vector<uint8_t> out;
    auto code = [&](uint32_t c) {
        out.push_back(uint8_t(c));
        out.push_back(uint8_t(c >> 8));
    };
    uint32_t at = 0;
    for (const auto &[v, d] : moved) {
        // Vertices come in order, so the rest are out of range as well and are dropped.
        if (v >= count) break;
        // A code with the top bit set skips that many unmoved vertices, in 15 bits. For BlinkDown
        // with 41 vertices the codes are 8002, 0260, 0260, 8002, 0260, 0260, 8021: skip 2, move 2
        // and 3, skip 2, move 6 and 7, skip the last 33.
        if (v > at) code(0x8000u | ((v - at) & 0xFF) | ((v - at) >> 8 & 0x7F) << 8);
        uint32_t c = 0;
        const int32_t shift[3] = {10, 5, 0};
        for (int32_t k = 0; k < 3; ++k) {
            // Each axis takes five bits, a sign above a 4-bit magnitude, with x highest. A y of -3
            // gives 3 << 5 plus 1 << 9, or 0260. The sign of x falls on bit 14, so bit 15 stays
            // clear and a move cannot be taken for a skip.
            const int32_t m = d[size_t(k)] < 0 ? -d[size_t(k)] : d[size_t(k)];
            c |= uint32_t(std::min(m, 15)) << shift[k] | (d[size_t(k)] < 0 ? 1u << (shift[k] + 4) : 0u);
        }
        code(c);
        at = v + 1u;
    }
    // Fills up the stream so that its skips and moves together cover exactly count vertices.
    if (at < count) code(0x8000u | ((count - at) & 0xFF) | ((count - at) >> 8 & 0x7F) << 8);
    return out;
}

}  // namespace

std::vector<ToolModel> GEN_FigureModels() {
    // The index is the record number in the file, and all 33 are filled below. Only the ball and
    // the heads of sets 1 and 2 are made of triangles; the other records use quads.
    std::vector<ToolModel> m(33);
    m[0] = boxes({&Base}, false, false, 2);
    m[1] = ball();
    m[2] = boxes({&Handle, &Barrel}, false, false, 2);
    // Detail set 1: head, torso, arms, legs, hands or glove, shoes.
    m[8] = boxes({&Skull, &Cap}, true, true);
    m[10] = boxes({&Skull, &Cap, &Mask}, true, true);
    m[13] = boxes({&Pelvis, &Spine, &Chest, &Neck});
    m[12] = boxes({&Pelvis, &Spine, &Chest, &Neck, &Protector});
    m[4] = boxes({&UpperL, &ForeL, &UpperR, &ForeR});
    m[11] = boxes({&UpperL, &ForeL, &UpperR, &ForeR});
    m[3] = boxes({&ThighL, &ShinL, &ThighR, &ShinR});
    m[6] = boxes({&ThighL, &ShinL, &ThighR, &ShinR});
    m[9] = boxes({&HandL, &HandR});
    m[7] = boxes({&GloveL, &HandR});
    m[5] = boxes({&ShoeL, &ShoeR});
    // Set 2: simpler heads and torsos.
    m[22] = boxes({&Skull, &Cap}, true);
    // No face in this set, so vertex 0 is a skull corner here and the morph vertex numbers do not
    // apply.
    m[20] = boxes({&Skull, &Cap, &Mask}, true);
    m[23] = boxes({&Pelvis, &Chest});
    m[24] = boxes({&Pelvis, &Chest, &Protector});
    m[19] = boxes({&UpperL, &ForeL, &UpperR, &ForeR});
    m[18] = boxes({&UpperL, &ForeL, &UpperR, &ForeR});
    m[14] = boxes({&ThighL, &ShinL, &ThighR, &ShinR});
    m[16] = boxes({&ThighL, &ShinL, &ThighR, &ShinR});
    m[17] = boxes({&HandL, &HandR});
    m[21] = boxes({&GloveL, &HandR});
    m[15] = boxes({&ShoeL, &ShoeR});
    // Set 3: upper body, legs, hands or glove.
    m[28] = boxes({&Skull, &Spine, &Chest, &UpperL, &UpperR});
    m[29] = boxes({&Skull, &Spine, &Chest, &UpperL, &UpperR});
    m[27] = boxes({&ThighL, &ShinL, &ThighR, &ShinR, &ShoeL, &ShoeR});
    m[26] = boxes({&HandL, &HandR});
    m[25] = boxes({&GloveL, &HandR});
    // Set 4: one part.
    m[30] = boxes({&Skull, &Chest, &Pelvis, &ThighL, &ThighR, &UpperR});
    m[31] = boxes({&Skull, &Chest, &Pelvis, &ThighL, &ThighR, &UpperL});
    m[32] = boxes({&Skull, &Chest, &Pelvis, &ThighL, &ThighR, &Protector});
    return m;
}

bool GEN_WriteModels(ToolBytes &image, const std::vector<ToolModel> &models, std::string &error, std::string *fill) {
    struct Region { const char *name; uint32_t base, end, used; };
    // The regions lie end to end, and the first starts where the 33 records of 52 bytes from
    // 0x54914 stop. Writing past an end would damage the next region, and a 34th record would
    // overwrite the first count table.
    Region jv = {"per-joint vertex counts", 0x54fc8, 0x55444, 0}, vs = {"vertices", 0x55444, 0x5956c, 0},
           jn = {"per-joint normal counts", 0x5956c, 0x599e8, 0}, ns = {"normals", 0x599e8, 0x5c5a0, 0},
           bc = {"blend counts", 0x5c5a0, 0x5c988, 0}, bp = {"influences", 0x5c988, 0x5d9fc, 0},
           tr = {"triangles", 0x5d9fc, 0xa3bc0, 0};
    if (image.size() < 0xa3bc0 || models.size() > 33) {
        error = "no main-file image to write the models into";
        return false;
    }
    // Cuts off whatever followed the fixed regions, so that the new quads start exactly at 0xa3bc0
    // and replace the old tail.
    image.resize(0xa3bc0);
    ToolBytes quads;
    std::map<std::vector<uint16_t>, uint32_t> vtables, ntables;
    auto take = [&](Region &r, size_t bytes, uint32_t *at) {
        // Offsets handed out count from the region's base, not from the start of the image. A
        // request for zero bytes succeeds and gives the current fill position, as happens for
        // models without blends.
        if (r.base + r.used + bytes > r.end) {
            error = std::string("the models' ") + r.name + " do not fit their region";
            return false;
        }
        *at = r.used;
        r.used += uint32_t(bytes);
        return true;
    };
    auto table = [&](Region &r, std::map<std::vector<uint16_t>, uint32_t> &shared, const std::vector<uint16_t> &t,
                     uint32_t *at) {
        auto found = shared.find(t);
        // Sharing is needed for the fit: thirty tables of 20 joints and three of 1 make 603
        // counts, and the region holds 574. Vertex and normal tables have separate maps because
        // their offsets belong to different regions.
        if (found != shared.end()) {
            *at = found->second;
            return true;
        }
        if (!take(r, 2 * t.size(), at)) return false;
        for (size_t i = 0; i < t.size(); ++i) put16(image, r.base + *at + 2 * i, t[i]);
        shared[t] = *at;
        return true;
    };
    for (size_t i = 0; i < models.size(); ++i) {
        const ToolModel &m = models[i];
        const size_t rec = 0x54914 + 52 * i;
        uint32_t ojv = 0, ov = 0, ojn = 0, on = 0, obc = 0, obp = 0, otr = 0;
        size_t pairs = 0;
        for (const auto &b : m.blends) pairs += b.size();
        std::vector<uint16_t> counts;
        for (const auto &b : m.blends) counts.push_back(uint16_t(b.size()));
        if (!table(jv, vtables, m.jointverts, &ojv) || !take(vs, 8 * m.verts.size(), &ov) ||
            !table(jn, ntables, m.jointnormals, &ojn) || !take(ns, 8 * m.normals.size(), &on) ||
            !take(bc, 2 * counts.size(), &obc) || !take(bp, 4 * pairs, &obp) ||
            !take(tr, 108 * m.tris.size(), &otr)) {
            // By now the image has been cut and may hold the earlier models, so after this failure
            // the caller must not use it. The size check at the top fails before anything is
            // changed.
            error += " (model " + std::to_string(i) + ")";
            return false;
        }
        // Vertices and normals take 8 bytes each, of which three 16-bit coordinates are written
        // here; the last two bytes keep what the image held.
        for (size_t k = 0; k < m.verts.size(); ++k)
            for (int32_t c = 0; c < 3; ++c) put16(image, vs.base + ov + 8 * k + 2 * size_t(c), uint16_t(m.verts[k][size_t(c)]));
        for (size_t k = 0; k < m.normals.size(); ++k)
            for (int32_t c = 0; c < 3; ++c) put16(image, ns.base + on + 8 * k + 2 * size_t(c), uint16_t(m.normals[k][size_t(c)]));
        size_t p = 0;
        for (size_t b = 0; b < m.blends.size(); ++b) {
            put16(image, bc.base + obc + 2 * b, counts[b]);
            for (const auto &[v, w] : m.blends[b]) {
                put16(image, bp.base + obp + 4 * p, v);
                put16(image, bp.base + obp + 4 * p + 2, w);
                ++p;
            }
        }
        for (size_t t = 0; t < m.tris.size(); ++t) {
            const ToolPoly &q = m.tris[t];
            // A triangle is 108 bytes: three vertex indices, the slot at 6, normal indices from 8,
            // then 32 bytes for each corner from 12, with u at their start and w 16 bytes in.
            // Corner 1 thus has u at 44 and w at 60. Bytes not named here are left as they were.
            const size_t at = tr.base + otr + 108 * t;
            for (int32_t k = 0; k < 3; ++k) {
                put16(image, at + 2 * size_t(k), q.v[k]);
                image[at + 8 + size_t(k)] = q.c[k];
                put32(image, at + 12 + 32 * size_t(k), uint32_t(q.u[k]));
                put32(image, at + 28 + 32 * size_t(k), uint32_t(q.w[k]));
            }
            put16(image, at + 6, q.slot);
        }
        // Quads are collected apart because they have no fixed region, and their total is known
        // only after the last model. The offset counts from the start of this buffer, which lands
        // at 0xa3bc0.
        const uint32_t oq = uint32_t(quads.size());
        quads.resize(quads.size() + 144 * m.quads.size(), 0);
        for (size_t t = 0; t < m.quads.size(); ++t) {
            const ToolPoly &q = m.quads[t];
            // Laid out like a triangle, but the fourth vertex index takes bytes 6 and 7, so the
            // slot moves behind the four corner blocks, to 12 + 4 * 32 = 140. The resize has
            // zeroed the remaining bytes.
            const size_t at = oq + 144 * t;
            for (int32_t k = 0; k < 4; ++k) {
                put16(quads, at + 2 * size_t(k), q.v[k]);
                quads[at + 8 + size_t(k)] = q.c[k];
                put32(quads, at + 12 + 32 * size_t(k), uint32_t(q.u[k]));
                put32(quads, at + 28 + 32 * size_t(k), uint32_t(q.w[k]));
            }
            put16(quads, at + 140, q.slot);
        }
        // The record is written after all the space is taken, so it holds final offsets. The
        // vertex count shares the first four bytes with the skeleton; the other fields are 32 bits
        // wide, the last one at 0x30.
        put16(image, rec, m.skeleton);
        put16(image, rec + 2, uint32_t(m.verts.size()));
        put32(image, rec + 0x04, ojv);
        put32(image, rec + 0x08, ov);
        put32(image, rec + 0x0c, uint32_t(m.normals.size()));
        put32(image, rec + 0x10, ojn);
        put32(image, rec + 0x14, on);
        put32(image, rec + 0x18, uint32_t(m.blends.size()));
        put32(image, rec + 0x1c, obc);
        put32(image, rec + 0x20, obp);
        put32(image, rec + 0x24, uint32_t(m.tris.size()));
        put32(image, rec + 0x28, otr);
        put32(image, rec + 0x2c, uint32_t(m.quads.size()));
        put32(image, rec + 0x30, oq);
    }
    image.insert(image.end(), quads.begin(), quads.end());
    // The limits in the text are the region sizes divided by the item sizes, such as 16680 / 8 =
    // 2085 vertices, and must be changed along with the region bounds.
    if (fill) {
        char line[400];
        std::snprintf(line, sizeof line,
                      "vertices %u/2085, normals %u/1399, triangles %u/2659, joint tables %u+%u/574 each, quads %zu",
                      vs.used / 8, ns.used / 8, tr.used / 108, jv.used / 2, jn.used / 2, quads.size() / 144);
        *fill = line;
    }
    return true;
}

ToolBytes GEN_FigureMorphFile() {
    const uint32_t n = uint32_t(MorphEntries.size()), entries = 16;
    uint32_t frames = 0;
    for (const auto &e : MorphEntries) frames += uint32_t(e.size());
    // The parts follow each other: 16 bytes of header, 8 per entry, 4 per frame, then the code
    // streams. With 8 entries and 24 frames the frame table starts at 80 and the streams at 176.
    const uint32_t tables = entries + 8 * n, streams = tables + 4 * frames;
    ToolBytes out(streams, 0);
    out[0] = 1;
    put32(out, 4, 8);
    put32(out, 8, n);
    put32(out, 12, entries);
    uint32_t k = 0;
    for (uint32_t e = 0; e < n; ++e) {
        put32(out, entries + 8 * e, uint32_t(MorphEntries[e].size()));
        // k runs on across the entries, so it is the number of the entry's first frame. Blink has
        // two frames, so entry 1 points at 80 + 4 * 2 = 88.
        put32(out, entries + 8 * e + 4, tables + 4 * k);
        for (const Frame &f : MorphEntries[e]) {
            // The current size is where this frame's codes will start, counted from the start of
            // the file, so it must be stored before they are appended. The first blink stream is
            // 14 bytes long, which puts the second at 190.
            put32(out, tables + 4 * k++, uint32_t(out.size()));
            // The 41 vertices are the 25 of the face and 8 each for skull and cap. The mask of
            // model 10 comes after them and lies outside the streams.
            const std::vector<uint8_t> codes = framecodes(f, FIGURE_HEADVERTS);
            out.insert(out.end(), codes.begin(), codes.end());
        }
    }
    return out;
}
