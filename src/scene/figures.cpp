/*
 * Picks the figures to show in a frame, builds their skeletons and turns their meshes into
 * polygons for the driver. MODEL_PlayerPass comes first: it fills SceneFigures, hands out model
 * instances and puts them in SceneDrawList by distance. MODEL_DrawAll then walks the slots from
 * the farthest and empties the list, so each drawn frame needs a new pass. For each figure the
 * emitter is reset, takes the projected parts and sorts them on the flush; ModelDrawList is the
 * one shared buffer for this, so figures are finished one at a time. BatDraw carries the bat's
 * matrix from the pass to the drawing.
 */
#include "scene/figures.h"

#include <algorithm>
#include <cstring>

#include "ballgame/actors.h"
#include "ballgame/gamestate.h"
#include "ballgame/tossedbat.h"
#include "ballgame/walls.h"
#include "cmn/bytes.h"
#include "grodx/dyntexture.h"
#include "grodx/rdraw.h"
#include "grodx/rmath.h"
#include "grodx/scenecalls.h"
#include "motion/banks.h"
#include "scene/camera.h"
#include "scene/passes.h"
#include "scene/scene.h"
#include "scene/teamtex.h"
#include "scene/view.h"
#include "scene/zone3d.h"

SceneFigureRecord SceneFigures[FIGURE_COUNT];
SceneDrawListRecord SceneDrawList;
BatDrawRecord BatDraw;
ModelDrawListRecord ModelDrawList;

namespace {

int32_t submittexture(DynTexture *t) { return DTEX_settexture(t); }
void submittri(const MeshVertex *v, const uint8_t *codes) {
    static const uint32_t tri[3] = {0, 1, 2};
    rdrawtris(1, v, 3, tri, codes);
}
void submitquad(const MeshVertex *v, const uint8_t *codes) {
    static const uint32_t quad[4] = {0, 1, 2, 3};
    rdrawquadmesh(1, v, 4, quad, codes);
}

}  // namespace

ModelSubmitTable ModelSubmit = {submittexture, submittri, submitquad};

// ---- the draw list ----

void MODEL_ClearDrawList() { std::memset(&SceneDrawList, 0, sizeof SceneDrawList); }

// Each call uses up a pool entry, and a full pool drops the request. With depths 900 and 400 in
// slots 0 and 1, a new 600 stops at slot 0, takes slot 1 and pushes the 400 up to slot 2.
void MODEL_InsertByDepth(uint32_t kind, int32_t depth) {
    SceneDrawListRecord &l = SceneDrawList;
    if (l.used >= SCENE_DRAWSLOTS) return;
    SceneDrawEntry *e = &l.pool[l.used++];
    *e = {kind, depth, -1};
    // From the top slot down, deeper entries move up one place; the new one
    // goes right after the first entry at least as deep (slot 0 when none).
    int32_t at = 0;
    SceneDrawEntry *carry = nullptr;
    for (int32_t s = SCENE_DRAWSLOTS - 1; s >= 0; --s) {
        SceneDrawEntry *x = l.slot[s];
        // Entries of the same kind don't count when the place is looked for, though the shift
        // below still moves them.
        if (!x || x->kind == kind) continue;
        if (x->depth >= depth) {
            at = s + 1;
            break;
        }
    }
    // Shift the occupied slots from at upward by one, into the first free slot above.
    carry = e;
    // The swap carries each displaced entry to the next slot and ends at the first empty one, so
    // gaps left by unseen figures absorb the shift. An entry pushed out of the last slot leaves
    // the list.
    for (int32_t s = at; s < SCENE_DRAWSLOTS && carry; ++s) std::swap(carry, l.slot[s]);
}

// ---- detail ----

float MODEL_DetailDistance(float depth, const CameraRecord &cam, int32_t height) {
    const float k = float(VIEW_Truncate(float(height) * 300.0f / 240.0f));
    return cam.scaley != 0.0f ? k * depth / cam.scaley : 0.0f;
}

int32_t MODEL_FigureKind(const FigureLook *look, int32_t plate) {
    if (!look) return plate ? DETAIL_PLATEUMPIRE : DETAIL_UMPIRE;
    if (!(look->roles & ANIMF_FIELDING)) return DETAIL_BATTING;
    return look->roles & ANIMF_CATCHER ? DETAIL_CATCHER : DETAIL_FIELDING;
}

// Sets run from 0, the most detailed, to 3. The first three are passed over once the distance
// reaches their threshold times 64; set 3 has no limit. A failed allocation falls through to the
// next set, so a short pool costs detail before it costs the figure, and null means that even set
// 3 failed.
ModelInstance *MODEL_ChooseParts(int32_t kind, const FigureLook *look, int32_t plate, int32_t distance) {
    for (int32_t d = 0; d < 4; ++d) {
        if (d < 3 && distance >= DetailThresholds[d] * 64) continue;
        const DetailSet &s = DetailSets[kind][d];
        if (ModelInstance *m = MODEL_AllocInstance(s.parts, s.count, look, plate, distance)) return m;
    }
    return nullptr;
}

// ---- the pass ----

namespace {

struct Candidate {
    int32_t figure;
    bool near;
    float detail, depth;
    bool visible;
};

AnimHead *headof(int32_t f) {
    return f < 20 ? &GameArea.actors[f].anim : &GameArea.umpires[f - 20].anim;
}

bool atbatview() {
    const GameStatus &s = GameArea.status;
    return s.atbatview && CAMERA_Current() == 0 && !s.menuopen;
}

// The frame's figure: built where drawn, from the head's present pose.
bool build(int32_t f) {
    SceneFigureRecord &r = SceneFigures[f];
    AnimHead *h = headof(f);
    r.position[0] = h->pos[0];
    r.position[2] = h->pos[2];
    // The mound's height is added to the drawn position only; the head's own position stays as the
    // logic left it.
    r.position[1] = h->pos[1] + FIELD_MoundHeight(h->pos[0], h->pos[2]);
    r.mirror = f < 20 && (h->animFlags & ANIMF_MIRROR) ? 1 : 0;
    return ANIM_BuildInto(h, r.position, r.mirror, &r.build) > 0;
}

}  // namespace

void MODEL_PlayerPass(const CameraRecord &view) {
    MODEL_ClearDrawList();
    MODEL_ClearInUse();
    BatDraw.prepared = 0;
    // With the list already cleared, nulling the instances here means that every early return
    // below leaves nothing of the previous frame to draw.
    for (SceneFigureRecord &r : SceneFigures) r.instance = nullptr;
    if (!MODEL_Instances() || !MotionBanks[0].image) return;
    Candidate c[FIGURE_COUNT];
    float points[FIGURE_COUNT * 3];
    int32_t n = 0;
    for (int32_t f = 0; f < FIGURE_COUNT; ++f) {
        const bool on = f < 20 ? ACTOR_Active(&GameArea.actors[f]) : GameArea.umpires[f - 20].visible != 0;
        if (!on || !build(f)) continue;
        for (int32_t k = 0; k < 3; ++k) points[3 * n + k] = float(SceneFigures[f].position[k]) * 4.0f;
        c[n++] = {f, false, 0, 0, false};
    }
    if (n == 0) return;
    CameraRecord cam = view;
    VIEW_ScaleCamera(&cam, 4.0f);
    float viewpts[FIGURE_COUNT * 3];
    VIEW_TransformPoints(n, points, cam, viewpts);
    const int32_t height = DisplaySize().height;
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        const float d = MODEL_DetailDistance(viewpts[3 * i + 2], view, height);
        if (d <= FIGURE_TOONEAR) continue;
        c[kept] = c[i];
        c[kept].detail = d;
        c[kept].depth = viewpts[3 * i + 2];
        c[kept].near = d <= FIGURE_NEAR;
        ++kept;
    }
    n = kept;
    // Farthest first.
    int32_t order[FIGURE_COUNT];
    for (int32_t i = 0; i < n; ++i) order[i] = i;
    // Depths are truncated, so figures less than one unit apart can tie, and the stable sort then
    // keeps them in index order.
    std::stable_sort(order, order + n,
                     [&](int32_t a, int32_t b) { return VIEW_Truncate(c[a].depth) > VIEW_Truncate(c[b].depth); });
    const bool atbat = atbatview();
    const FieldActor *catcher = GAME_Actor(GameArea.roles.catcher), *batter = GAME_Actor(GameArea.roles.batter);
    for (int32_t i = 0; i < n; ++i) {
        Candidate &k = c[i];
        const int32_t f = k.figure;
        const bool isbatter = f < 20 && &GameArea.actors[f] == batter;
        if (atbat && ((f < 20 && &GameArea.actors[f] == catcher) || f == FIGURE_PLATEUMPIRE)) continue;
        const SceneFigureRecord &r = SceneFigures[f];
        // A cheap box test spares most off-screen figures the joint test. The box reaches 64 field
        // units sideways, 128 up and 32 down. Near figures and the batter in the at-bat view skip
        // it.
        if (!k.near && !(atbat && isbatter)) {
            float box[8 * 3];
            for (int32_t b = 0; b < 8; ++b) {
                box[3 * b] = 4.0f * float(r.position[0] + (b & 1 ? 64 : -64));
                box[3 * b + 1] = 4.0f * float(r.position[1] + (b & 2 ? 128 : -32));
                box[3 * b + 2] = 4.0f * float(r.position[2] + (b & 4 ? 64 : -64));
            }
            int32_t screen[16];
            float depth[8];
            uint32_t codes[8];
            VIEW_ClipCodes(8, box, cam, screen, depth, codes);
            uint32_t all = ~0u;
            for (uint32_t code : codes) all &= code;
            // A bit common to all eight codes means the whole box lies beyond one edge of the
            // view; corners outside different edges prove nothing.
            if (all) continue;
        }
        float joints[MOTION_MAXJOINTS * 3];
        for (int32_t j = 0; j < r.build.joints; ++j)
            for (int32_t x = 0; x < 3; ++x) joints[3 * j + x] = r.build.matrix[j].m[9 + x];
        int32_t screen[MOTION_MAXJOINTS * 2];
        float depth[MOTION_MAXJOINTS];
        uint32_t codes[MOTION_MAXJOINTS];
        VIEW_ClipCodes(r.build.joints, joints, cam, screen, depth, codes);
        for (int32_t j = 0; j < r.build.joints; ++j) k.visible |= codes[j] == 0;
    }
    // Nearest first, so a short pool leaves the farthest without.
    for (int32_t p = n - 1; p >= 0; --p) {
        Candidate &k = c[order[p]];
        if (!k.visible) continue;
        const int32_t f = k.figure;
        SceneFigureRecord &r = SceneFigures[f];
        const FigureLook look = MODEL_LookOf(f < 20 ? &GameArea.actors[f] : nullptr);
        const int32_t plate = f == FIGURE_PLATEUMPIRE;
        const int32_t d = VIEW_Truncate(k.detail);
        ModelInstance *m = MODEL_ChooseParts(MODEL_FigureKind(f < 20 ? &look : nullptr, plate), f < 20 ? &look : nullptr,
                                             plate, d);
        if (!m) continue;
        r.instance = m;
        r.detail = d;
        m->mirror = uint32_t(r.mirror);
        SceneDrawEntry *e = &SceneDrawList.pool[SceneDrawList.used++];
        *e = {f < 20 ? DRAW_PLAYER : DRAW_UMPIRE, r.position[2], f};
        // The slot is the figure's rank p, not the next free one, so skipped figures leave gaps.
        // The 24 figures can't fill the 27 slots. The entry's depth is the field z, which is what
        // MODEL_InsertByDepth later compares with.
        SceneDrawList.slot[p] = e;
        // Coming from the nearest, the first figure with an instance, a bat and the bat's joint
        // fills the one BatDraw record; later ones leave it alone.
        if (f < 20 && (headof(f)->animFlags & ANIMF_BAT) && !BatDraw.prepared) MODEL_PrepareBat(r);
        m->detail = d >> 2;
        const AnimCueSlot &cue = headof(f)->cue;
        MODEL_TransformInstance(m, r.build, cue.cueScript, cue.cueStep, SceneFlags.vertexcolour);
    }
}

// The bat hangs on the last of the MOTION_MAXJOINTS joints, so a shorter skeleton leaves prepared
// at 0 and no bat is drawn from it. The rotation is kept twice: unscaled for lighting the normals,
// and times 0.25 for taking bat units into model units.
void MODEL_PrepareBat(const SceneFigureRecord &r) {
    BatDrawRecord &b = BatDraw;
    const int32_t j = MOTION_MAXJOINTS - 1;
    if (r.build.joints <= j) return;
    std::memcpy(b.light, r.build.rotation[j].m, sizeof b.light);
    for (int32_t i = 0; i < 9; ++i) b.rot[i] = r.build.rotation[j].m[i] * 0.25f;
    std::memcpy(b.trans, r.build.matrix[j].m + 9, sizeof b.trans);
    for (int32_t i = 0; i < 3; ++i) {
        b.trail[0][i] = b.trans[i];
        // The far trail point is (0, 992, 0) in bat units taken through the matrix: 992 x 0.25 =
        // 248 model units from the joint along the second axis.
        b.trail[1][i] = b.rot[3 * i + 1] * 992.0f + b.trans[i];
    }
    b.prepared = 1;
}

// ---- emission ----

void MODEL_ResetPolys() { ModelDrawList.ntris = ModelDrawList.nquads = ModelDrawList.nentries = 0; }

// For a(0,0), b(10,0), c(0,10) the area is 100, so the triangle is dropped plain and kept
// mirrored. Mirroring reverses the winding, hence the opposite sign; a zero area passes both ways.
bool MODEL_FacesViewer(const MeshVertex &a, const MeshVertex &b, const MeshVertex &c, int32_t mirror) {
    const float area = (c.y - a.y) * (b.x - a.x) - (b.y - a.y) * (c.x - a.x);
    return mirror ? area >= 0.0f : area <= 0.0f;
}

namespace {

float getf(const uint8_t *p) {
    const uint32_t w = get_le32(p);
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

struct Texturing {
    DynTexture *texture;
    int32_t uvset;
    float du, dv;
};

// A fixed index of 0 or more bypasses the slots, which may then be null. Otherwise the polygon's
// slot number picks the texture part, with numbers from 14 up falling back to slot 0. The first
// two rect values become the UV offset.
Texturing texturing(const PolyBatch &b, uint32_t slot, int32_t fixed) {
    if (fixed >= 0) {
        const GameTexture &g = GameTextureTable[fixed];
        return {g.texture, 0, g.rect[0], g.rect[1]};
    }
    const TexturePart &t = TexturePartTable[b.slots[slot < 14 ? slot : 0]];
    const GameTexture &g = GameTextureTable[t.gametexture];
    return {t.texture, t.uvset & 3, g.rect[0], g.rect[1]};
}

// Needs projected, codes and colours set up for this very part. Accepted polygons are copied whole
// into tris or quads, so the next part may overwrite the projected buffer before the flush. Once a
// buffer is full the remaining polygons are left out.
void emit(const PolyBatch &b, int32_t fixed) {
    ModelDrawListRecord &l = ModelDrawList;
    const MeshVertex *pv = l.projected;
    for (uint32_t i = 0; i < b.triangles && l.ntris < MODEL_MAXPOLYS && l.nentries < MODEL_SORTMAX; ++i) {
        const uint8_t *t = b.tris + i * MODEL_TRIANGLESIZE;
        const uint32_t v[3] = {get_le16(t), get_le16(t + 2), get_le16(t + 4)};
        if (l.codes[v[0]] & l.codes[v[1]] & l.codes[v[2]]) continue;
        if (!MODEL_FacesViewer(pv[v[0]], pv[v[1]], pv[v[2]], b.mirror)) continue;
        ModelPolyRecord &r = l.tris[l.ntris];
        const Texturing tx = texturing(b, get_le16(t + 6), fixed);
        float q = 0;
        for (int32_t k = 0; k < 3; ++k) {
            r.v[k] = pv[v[k]];
            if (l.colours) r.v[k].colour = l.colours[t[8 + k]];
            // A corner takes 32 bytes from offset 12: four u floats, then four v floats, one for
            // each UV set. Corner 1 with set 2 reads u at 12 + 32 + 8 = 52 and v at 68.
            r.v[k].u = getf(t + 12 + 32 * k + 4 * tx.uvset) + tx.du;
            r.v[k].v = getf(t + 28 + 32 * k + 4 * tx.uvset) + tx.dv;
            r.codes[k] = l.codes[v[k]];
            q += pv[v[k]].q;
        }
        r.texture = tx.texture;
        // The key is the mean q in ten-thousandths, and higher keys are submitted first. A bias of
        // 4 thus weighs as much as 0.0004 of q.
        l.keys[l.nentries] = VIEW_Truncate(q / 3.0f * 10000.0f) + b.bias;
        l.values[l.nentries++] = l.ntris++;
    }
    for (uint32_t i = 0; i < b.quads && l.nquads < MODEL_MAXPOLYS && l.nentries < MODEL_SORTMAX; ++i) {
        const uint8_t *t = b.quaddata + i * MODEL_QUADSIZE;
        const uint32_t v[4] = {get_le16(t), get_le16(t + 2), get_le16(t + 4), get_le16(t + 6)};
        if (l.codes[v[0]] & l.codes[v[1]] & l.codes[v[2]] & l.codes[v[3]]) continue;
        // A mirrored quad is judged by corners 0, 2, 3 and a plain one by 0, 1, 2; that one
        // triangle decides for the whole quad.
        const bool faces = b.mirror ? MODEL_FacesViewer(pv[v[0]], pv[v[2]], pv[v[3]], 1)
                                    : MODEL_FacesViewer(pv[v[0]], pv[v[1]], pv[v[2]], 0);
        if (!faces) continue;
        ModelPolyRecord &r = l.quads[l.nquads];
        const Texturing tx = texturing(b, get_le16(t + 0x8c), fixed);
        float q = 0;
        for (int32_t k = 0; k < 4; ++k) {
            r.v[k] = pv[v[k]];
            if (l.colours) r.v[k].colour = l.colours[t[8 + k]];
            r.v[k].u = getf(t + 12 + 32 * k + 4 * tx.uvset) + tx.du;
            r.v[k].v = getf(t + 28 + 32 * k + 4 * tx.uvset) + tx.dv;
            r.codes[k] = l.codes[v[k]];
            q += pv[v[k]].q;
        }
        r.texture = tx.texture;
        l.keys[l.nentries] = VIEW_Truncate(q / 4.0f * 10000.0f) + b.bias;
        // Quads are stored as -(index + 1), so quad 0 becomes -1 and can't be mistaken for
        // triangle 0; the flush undoes this.
        l.values[l.nentries++] = -(l.nquads++ + 1);
    }
}

// While the view stands still the software road copies only dirty
// rectangles: a figure's starts one and grows by every projected vertex.
bool DirtyRect;
void startdirty(bool on) {
    DirtyRect = on && CAMERA_StaticCount() != 0;
    if (DirtyRect) ZONE3D_NewRect();
}

// Projects n transformed vertices into the emitter's buffer.
void project(int32_t n, const float *verts, uint32_t colour) {
    // The colour source must be set before this call: when it is null every vertex gets the flat
    // colour here, otherwise emit looks up a colour for each corner.
    ModelDrawListRecord &l = ModelDrawList;
    if (n > MODEL_MAXPARTVERTS) n = MODEL_MAXPARTVERTS;
    rtransformpoints(n, verts, l.projected, l.codes);
    if (DirtyRect)
        for (int32_t i = 0; i < n; ++i) ZONE3D_ExtendRect(VIEW_Truncate(l.projected[i].x), VIEW_Truncate(l.projected[i].y));
    if (!l.colours)
        for (int32_t i = 0; i < n; ++i) l.projected[i].colour = colour;
    for (int32_t i = 0; i < n; ++i) l.projected[i].spare = 0;
}

void emitinstance(const ModelInstance *m) {
    const float *verts = m->vertices;
    const uint32_t *colours = m->colours;
    const bool lit = SceneFlags.vertexcolour != 0;
    for (uint32_t p = 0; p < m->partcount; ++p) {
        ModelView v;
        if (!MODEL_PartView(uint32_t(m->parts[p].partid), &v)) continue;
        ModelDrawList.colours = lit ? colours : nullptr;
        project(int32_t(v.vertices), verts, 0xFFFFFFFFu);
        if (m->parts[p].partid == MODEL_HEAD) {
            // The face's first triangles in front of the skull; the head's
            // fixed count is cut to what the record has.
            const uint32_t biased = std::min<uint32_t>(v.triangles, MODEL_HEADBIASED);
            const uint32_t rest = std::min<uint32_t>(v.triangles, MODEL_HEADTRIANGLES) - biased;
            MODEL_EmitPolys({int32_t(m->mirror), 4, m->slots, biased, 0, v.tris, nullptr});
            MODEL_EmitPolys({int32_t(m->mirror), 0, m->slots, rest, 0, v.tris + biased * MODEL_TRIANGLESIZE, nullptr});
        } else {
            MODEL_EmitPolys({int32_t(m->mirror), 0, m->slots, v.triangles, v.quads, v.tris, v.quaddata});
        }
        // The parts' vertices and colours lie end to end, three floats a vertex and one colour a
        // normal, so both pointers must advance by this part's full counts.
        verts += 3 * v.vertices;
        colours += v.normals;
    }
}

}  // namespace

void SCENE_CameraJoint(const FieldActor *actor, int32_t out[3], int32_t *poseyaw, int32_t *posepitch) {
    constexpr int32_t HEADJOINT = 4;
    static AnimJointBuild b;
    const AnimHead *h = &actor->anim;
    const int32_t mirror = h->player && (h->animFlags & ANIMF_MIRROR) ? 1 : 0;
    if (ANIM_BuildInto(h, h->pos, mirror, &b) > HEADJOINT &&
        uint32_t(HEADJOINT) < ANIM_SkeletonJoints(int32_t(h->skeleton))) {
        // Matrix translations are in model units; the shift by 2 brings them to field units, so
        // 290 becomes 72.
        for (int32_t i = 0; i < 3; ++i) out[i] = int32_t(b.matrix[HEADJOINT].m[9 + i]) >> 2;
        *poseyaw = b.angles[HEADJOINT].a[2];
        *posepitch = b.angles[HEADJOINT].a[1];
        return;
    }
    out[0] = h->pos[0], out[1] = h->pos[1] + 72, out[2] = h->pos[2];
    *poseyaw = *posepitch = 0;
}

void MODEL_EmitPolys(const PolyBatch &b) { emit(b, -1); }
void MODEL_EmitPolysFixed(const PolyBatch &b, int32_t gametexture) {
    emit(b, gametexture >= 0 && gametexture < TEAMTEX_PARTS ? gametexture : 0);
}

// Sorting an index array leaves keys and values untouched, and the stable sort submits equal keys
// in the order they were emitted.
void MODEL_FlushPolys(int32_t mode) {
    ModelDrawListRecord &l = ModelDrawList;
    int32_t order[MODEL_SORTMAX];
    for (int32_t i = 0; i < l.nentries; ++i) order[i] = i;
    std::stable_sort(order, order + l.nentries, [&](int32_t a, int32_t b) { return l.keys[a] > l.keys[b]; });
    if (mode != 2) return;
    DynTexture *last = nullptr;
    bool any = false;
    for (int32_t i = 0; i < l.nentries; ++i) {
        const int32_t value = l.values[order[i]];
        const ModelPolyRecord &r = value >= 0 ? l.tris[value] : l.quads[-(value + 1)];
        // A texture is set only when it changes. The any flag is needed because the first texture
        // may itself be null, the starting value of last.
        if (!any || r.texture != last) {
            if (ModelSubmit.settexture) ModelSubmit.settexture(r.texture);
            last = r.texture;
            any = true;
        }
        if (value >= 0) {
            if (ModelSubmit.drawtri) ModelSubmit.drawtri(r.v, r.codes);
        } else if (ModelSubmit.drawquad) {
            ModelSubmit.drawquad(r.v, r.codes);
        }
    }
}

void MODEL_DrawInstance(const ModelInstance *m) {
    startdirty(SceneDevice.kind == SCENE_SOFTWARE);
    MODEL_ResetPolys();
    emitinstance(m);
    MODEL_FlushPolys(2);
    DirtyRect = false;
}

int32_t MODEL_BatTexture(int32_t field) { return field == 0 ? 240 : field == 1 ? 238 : 239; }

void MODEL_LightRigid(uint32_t *out, const ModelView &v, const float *rotation) {
    MODEL_LightNormals(out, v.normaldata, std::min<uint32_t>(v.normals, MODEL_BATNORMALS), rotation);
}

// Body and bat share one list and one flush, so their polygons are sorted against each other; a
// flush of its own would put the bat wholly after the body. With no prepared matrix or no bat mesh
// the body is drawn alone.
void MODEL_DrawBatter(const ModelInstance *m, const FigureLook &look) {
    ModelView bat;
    if (!BatDraw.prepared || !MODEL_PartView(MODEL_BAT, &bat)) {
        MODEL_DrawInstance(m);
        return;
    }
    startdirty(true);   // the batter's rectangle whatever the device (the zones act on the software road only)
    MODEL_ResetPolys();
    emitinstance(m);
    uint32_t colours[MODEL_BATNORMALS];
    const bool lit = SceneFlags.vertexcolour != 0;
    if (lit) MODEL_LightRigid(colours, bat, BatDraw.light);
    ModelDrawList.colours = lit ? colours : nullptr;
    float verts[MODEL_MAXBATVERTS * 3];
    int16_t src[MODEL_MAXBATVERTS * 4];
    const uint32_t n = std::min<uint32_t>(bat.vertices, MODEL_MAXBATVERTS);
    std::memcpy(src, bat.verts, 8 * n);
    CameraRecord matrix = {};
    std::memcpy(matrix.rot, BatDraw.rot, sizeof matrix.rot);
    std::memcpy(matrix.trans, BatDraw.trans, sizeof matrix.trans);
    VIEW_TransformShortVerts(int32_t(n), src, matrix, verts);
    project(int32_t(n), verts, 0xFFFFFFFFu);
    MODEL_EmitPolysFixed({int32_t(m->mirror), 4, nullptr, bat.triangles, bat.quads, bat.tris, bat.quaddata},
                         MODEL_BatTexture(look.bat));
    MODEL_FlushPolys(2);
    DirtyRect = false;
}

void MODEL_DrawAll(const CameraRecord &) {
    if (!MODEL_Instances()) return;
    // Model units in: the mesh layer's camera rows take a quarter.
    const MeshTransformRecord saved = MeshTransform;
    for (auto &row : MeshTransform.row)
        for (int32_t k = 0; k < 3; ++k) row[k] *= 0.25f;
    for (SceneDrawEntry *e : SceneDrawList.slot) {
        if (!e || !SceneFlags.figures) continue;
        if (e->kind != DRAW_PLAYER && e->kind != DRAW_UMPIRE) continue;
        const SceneFigureRecord &r = SceneFigures[e->figure];
        if (!r.instance) continue;
        if (e->kind == DRAW_PLAYER && (GameArea.actors[e->figure].anim.animFlags & ANIMF_BAT) && !BAT_TossFlying()) {
            MODEL_DrawBatter(r.instance, MODEL_LookOf(&GameArea.actors[e->figure]));
        } else {
            MODEL_DrawInstance(r.instance);
        }
    }
    MeshTransform = saved;
    MODEL_ClearDrawList();
}
