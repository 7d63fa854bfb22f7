/*
 * Draws the stadium from render polygons and outlines the strike zone.
 * SCENE_RebuildStadiumPolygons builds the polygons from Stadium; then, for each view,
 * SCENE_SectionVisibility marks the sections in sight, SCENE_TransformStadium writes screen
 * positions and outcodes into StadiumRender, and the two draw routines walk its row lists. That
 * order matters: the transform and the section draw both rely on SectionVisible, and drawing uses
 * whatever positions the transform last stored. The strike zone takes a separate path, projecting
 * its own four corners and drawing lines.
 */
#include "scene/stadiumpass.h"

#include <cmath>
#include <cstring>

#include "ballgame/gamestate.h"
#include "cmn/fixmath.h"
#include "grodx/dyntexture.h"
#include "drivers/renderstates.h"
#include "grodx/grodex.h"
#include "grodx/rdraw.h"
#include "grodx/rmath.h"
#include "scene/hud.h"
#include "scene/passes.h"
#include "scene/scene.h"
#include "scene/zone3d.h"
#include "stadium/stadium.h"

std::vector<StadiumTexture> StadiumTextures;
int32_t SectionVisible[8];
// Every texture change here goes through this pointer without a null test, so it must stay set. A
// null texture is a valid argument and is what an index outside StadiumTextures produces.
int32_t (*SceneSetTexture)(DynTexture *texture) = DTEX_settexture;

namespace {

constexpr int32_t SCRATCH = 512;
// Holds one object's projected vertices at a time and is overwritten by the next, so the results
// are copied into the polygons at once. An object with more than 512 vertices is not drawn.
MeshVertex Scratch[SCRATCH];
uint8_t ScratchCodes[SCRATCH];

bool software() { return SceneDevice.kind == SCENE_SOFTWARE; }

const StadiumTexture *texture(uint16_t index) {
    return index < StadiumTextures.size() ? &StadiumTextures[index] : nullptr;
}

int32_t seethrough(uint16_t index) {
    const StadiumTexture *t = texture(index);
    return t && (t->flags & STADIUMTEX_SEETHROUGH) ? 1 : 0;
}

void corners(const RenderPolygon &p, int32_t n, MeshVertex *v) {
    for (int32_t i = 0; i < n; i++) {
        const RenderCorner &c = p.corners[i];
        v[i] = MeshVertex{c.x, c.y, c.depth, c.rhw, c.colour, c.unused, c.u, c.v};
    }
}

void select(uint16_t index) { SceneSetTexture(texture(index) ? texture(index)->texture : nullptr); }

// The polygons of a row list, drawn as the ground pass draws them.
void drawground(int32_t first, int32_t *current) {
    // The list is linked by index; a negative or out-of-range index ends it. The caller keeps
    // current across lists, so a texture is selected only when it changes.
    auto &polygons = StadiumRender.polygons;
    for (int32_t i = first; i >= 0 && size_t(i) < polygons.size(); i = polygons[size_t(i)].next) {
        const RenderPolygon &p = polygons[size_t(i)];
        if (p.type != 1 && p.type != 2) continue;
        if (p.texture != *current) {
            *current = p.texture;
            select(p.texture);
        }
        MeshVertex v[4];
        corners(p, p.type == 2 ? 4 : 3, v);
        const MeshVertex *a[3] = {&v[0], &v[1], &v[2]};
        const uint8_t ca[3] = {p.outcodes[0], p.outcodes[1], p.outcodes[2]};
        rdrawtri(a, ca);
        if (p.type == 2) {
            // The second half shares the diagonal between corners 2 and 0 and keeps the same
            // turning direction; the outcodes must follow the same corner order.
            const MeshVertex *b[3] = {&v[2], &v[3], &v[0]};
            const uint8_t cb[3] = {p.outcodes[2], p.outcodes[3], p.outcodes[0]};
            rdrawtri(b, cb);
        }
    }
}

// Works as drawground does, but also keeps the driver's see-through state in step with the
// texture. The caller's clear holds the value last sent, so the state is set only when the flag
// differs between textures.
void drawsection(int32_t first, int32_t *current, int32_t *clear) {
    static const uint32_t quad[4] = {0, 1, 2, 3};
    auto &polygons = StadiumRender.polygons;
    for (int32_t i = first; i >= 0 && size_t(i) < polygons.size(); i = polygons[size_t(i)].next) {
        const RenderPolygon &p = polygons[size_t(i)];
        if (p.type != 1 && p.type != 2) continue;
        if (p.texture != *current) {
            *current = p.texture;
            const int32_t bit = seethrough(p.texture);
            if (bit != *clear) {
                if (GrodexDriverTable.setstate) GrodexDriverTable.setstate(SCENE_STATE_SEETHROUGH, bit);
                *clear = bit;
            }
            select(p.texture);
        }
        MeshVertex v[4];
        if (p.type == 1) {
            corners(p, 3, v);
            const MeshVertex *a[3] = {&v[0], &v[1], &v[2]};
            rdrawtri(a, p.outcodes);
        } else {
            corners(p, 4, v);
            rdrawquadmesh(1, v, 4, quad, p.outcodes);
        }
    }
}

}  // namespace

// SCENE_TransformStadium finds these polygons by their position in the list, so softwaredevice
// must agree with the road that later draws, and the list must be rebuilt when the stadium's
// objects change.
void SCENE_RebuildStadiumPolygons(int32_t softwaredevice, int32_t night) {
    STADIUM_BuildRenderPolygons(Stadium, StadiumLights, softwaredevice, night, seethrough, &StadiumRender);
}

// Works in plan, on x and z only. Three lines pass through the eye: the two edges of the
// horizontal field of view and one square to the view direction. Angles run 65536 to the turn, so
// 16384 is a quarter. Each class from 3 to 10 is judged by the box of its first object, and an
// empty class stays hidden.
void SCENE_SectionVisibility() {
    std::memset(SectionVisible, 0, sizeof SectionVisible);
    const int64_t ex = int64_t(CurrentView.eyex) * 16, ez = int64_t(CurrentView.eyez) * 16;
    const int32_t angles[3] = {CurrentView.yaw + CurrentView.halfh, CurrentView.yaw - CurrentView.halfh + 32768,
                               CurrentView.yaw + 16384};
    int64_t c[3], s[3], d[3];
    for (int i = 0; i < 3; i++) {
        int32_t sine, cosine;
        angsincos(angles[i] & 0xFFFF, &sine, &cosine);
        c[i] = cosine;
        s[i] = sine;
        d[i] = -(c[i] * ex + s[i] * ez);
    }
    auto behind = [&](int i, int64_t x, int64_t z) { return c[i] * x + s[i] * z + d[i] < 0; };
    for (int32_t cls = 3; cls <= 10; cls++) {
        const StadiumClass &k = Stadium.classes[cls];
        if (k.count < 1) continue;
        int32_t code[4];
        bool visible = false;
        for (int i = 0; i < 4 && !visible; i++) {
            const int64_t x = int64_t(std::lround(k.objects[0].box[i][0])) * 16;
            const int64_t z = int64_t(std::lround(k.objects[0].box[i][2])) * 16;
            // Being behind the eye is tested first and hides the other codes; 0 means the corner
            // is inside the view, which settles the class at once.
            code[i] = behind(2, x, z) ? 4 : behind(0, x, z) ? 1 : behind(1, x, z) ? 2 : 0;
            visible = code[i] == 0;
        }
        // Reaching this point means the loop ran to its end, so all four codes are filled in.
        if (!visible) {
            static const int edges[4][2] = {{3, 0}, {2, 1}, {1, 0}, {3, 2}};
            for (auto &e : edges) {
                const int32_t a = code[e[0]], b = code[e[1]];
                // A side counts when its ends lie beyond opposite edges of the view: codes 1 and 2
                // share no bit and lack the 4, so a wide stand that fills the screen with both
                // corners outside is kept. Codes 1 and 1, or any pair with a 4, do not count.
                if ((a & b) == 0 && ((a | b) & 4) == 0) visible = true;
            }
        }
        SectionVisible[cls - 3] = visible ? 1 : 0;
    }
}

// Walks classes, objects and polygons in step with the render list, with cursor as the only link
// between them. Hidden sections must therefore still advance it. Their old positions remain, which
// does no harm because the section draw tests the same flags. Colours and texture coordinates are
// left as they were built.
void SCENE_TransformStadium(const CameraRecord &) {
    auto &polygons = StadiumRender.polygons;
    size_t cursor = 0;
    // The software road leaves out classes 0 and 1, here and in the ground draw, so its polygon
    // list has to start at class 2.
    for (int32_t cls = software() ? 2 : 0; cls < STADIUM_CLASSES; cls++) {
        const StadiumClass &k = Stadium.classes[cls];
        const bool skip = cls >= 3 && cls <= 10 && !SectionVisible[cls - 3];
        for (int32_t j = 0; j < k.count && j < STADIUM_CLASSCAP; j++) {
            const StadiumObject &o = k.objects[j];
            const bool fits = o.vertexcount > 0 && o.vertexcount <= SCRATCH &&
                              o.vertices.size() >= size_t(o.vertexcount) * 3;
            if (!skip && fits) rtransformpoints(o.vertexcount, o.vertices.data(), Scratch, ScratchCodes);
            for (const StadiumPolygon &sp : o.polygons) {
                if (sp.corners != 3 && sp.corners != 4) continue;   // made no render polygon
                if (cursor >= polygons.size()) return;
                RenderPolygon &p = polygons[cursor++];
                if (skip || p.type == 0) continue;
                const int32_t n = p.type == 2 ? 4 : 3;
                for (int32_t i = 0; i < n; i++) {
                    RenderCorner &c = p.corners[i];
                    if (!fits || p.vertex[i] >= o.vertexcount) {
                        p.outcodes[i] = 0x3F;   // never drawn
                        continue;
                    }
                    const MeshVertex &v = Scratch[p.vertex[i]];
                    p.outcodes[i] = ScratchCodes[p.vertex[i]];
                    c.x = v.x;
                    c.y = v.y;
                    c.depth = v.z;
                    c.rhw = v.q;
                }
            }
        }
    }
}

void SCENE_DrawStadiumGround() {
    // The order within a row is the painting order: with depth off, a later class covers an
    // earlier one.
    static const int32_t all[4] = {0, 1, 12, 2}, soft[2] = {12, 2};
    const int32_t *classes = software() ? soft : all;
    const int32_t count = software() ? 2 : 4;
    int32_t current = -1;
    // The ground's layers lie in one plane and are painted in row order:
    // the depth buffer, which would let them fight, is left out of them.
    auto &d = GrodexDriverTable;
    if (!software() && d.setstate) d.setstate(GRODEX_STATE_DEPTH, 0);
    for (int32_t row = STADIUM_ROWS - 1; row >= 0; row--)
        for (int32_t i = 0; i < count; i++) drawground(StadiumRender.rows[classes[i]][row], &current);
    if (!software() && d.setstate) d.setstate(GRODEX_STATE_DEPTH, 1);
}

void SCENE_DrawStadiumSections() {
    // Puts the driver in the state that clear = 0 stands for, since drawsection sends only changes
    // from it.
    if (GrodexDriverTable.setstate) GrodexDriverTable.setstate(SCENE_STATE_SEETHROUGH, 0);
    int32_t current = -1, clear = 0;
    for (int32_t row = STADIUM_ROWS - 1; row >= 0; row--) {
        for (int32_t cls = 3; cls <= 10; cls++)
            if (SectionVisible[cls - 3]) drawsection(StadiumRender.rows[cls][row], &current, &clear);
        // Class 11 has no visibility flag: it is transformed every time and drawn after the
        // sections of the same row.
        drawsection(StadiumRender.rows[11][row], &current, &clear);
    }
    if (clear && GrodexDriverTable.setstate) GrodexDriverTable.setstate(SCENE_STATE_SEETHROUGH, 0);
}

// The far and near limits become their mean, so the zone is drawn as one upright rectangle: 100
// and 141 give 120.
StrikeZoneWords SCENE_StrikeZoneWords() {
    const int16_t *z = GameArea.status.zone;   // top, bottom, left, right, far, near
    return StrikeZoneWords{z[1], z[0], {z[2], z[3]}, 0, int16_t((z[4] + z[5]) / 2), 0};
}

void SCENE_DrawStrikeZone(const CameraRecord &cam) { SCENE_DrawStrikeZoneWords(SCENE_StrikeZoneWords(), cam); }

void SCENE_DrawStrikeZoneWords(const StrikeZoneWords &z, const CameraRecord &cam) {
    // Diamond to field axes: x = (u + v) / sqrt 2, z = (u - v) / sqrt 2, as a
    // 16.16 product rounded to the unit.
    auto rotate = [](int32_t value) { return float((int64_t(value) * 46340 + 32768) >> 16); };
    // Corners 0 and 1 are the bottom, 2 and 3 the top, going round the rectangle; the line pairs
    // and the rectangle at the end depend on this numbering.
    const int32_t lateral[4] = {z.edge[0], z.edge[1], z.edge[1], z.edge[0]};
    const int32_t height[4] = {z.bottom, z.bottom, z.top, z.top};
    float points[12];
    for (int i = 0; i < 4; i++) {
        const int32_t u = lateral[i] - z.lateral, v = z.depth;
        points[i * 3] = rotate(u + v);
        points[i * 3 + 1] = float(height[i] + z.height);
        points[i * 3 + 2] = rotate(u - v);
    }
    int32_t p[8];
    float depth[4];
    VIEW_ProjectPoints(4, points, cam, p, depth);
    constexpr uint32_t blue = 0xFF0000AA;
    auto line = [&](int a, int ax, int ay, int b, int bx, int by) {
        HUD_Line(p[a * 2] + ax, p[a * 2 + 1] + ay, p[b * 2] + bx, p[b * 2 + 1] + by, blue);
    };
    line(0, 0, 0, 1, 0, 0);
    line(2, 0, 0, 1, 0, 0);
    line(2, 0, 0, 3, 0, 0);
    line(0, 0, 0, 3, 0, 0);
    // These lines thicken the outline by one pixel, moving corner 0 by +1, +1 and corner 2 by -1,
    // -1. The last two calls add a third pixel to the sides only.
    line(0, 1, 1, 1, -1, 1);
    line(2, -1, -1, 1, -1, 1);
    line(2, -1, -1, 3, 1, -1);
    line(0, 1, 1, 3, 1, -1);
    line(2, -2, -1, 1, -2, 1);
    line(0, 2, 1, 3, 2, -1);
    // The rectangle spans corners 0 and 2 with a small margin. Corners at (300, 200) and (340,
    // 260) give origin (298, 199), width 45 and height 63.
    if (software() && CAMERA_StaticCount() > 0)
        ZONE3D_AddRect(p[0] - 2, p[1] - 1, p[4] + 5 - p[0], p[5] + 3 - p[1]);
}
