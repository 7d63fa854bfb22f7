/*
 * Draws a flat star under fielders steered by a controller and turns it with elapsed ticks.
 * RING_DrawAll scales the camera and picks the actors; RING_Draw places the shared mesh at an
 * actor's position, projects it once and draws the band, then the fill from the same vertices if
 * he holds the ball. The spin counts in Rings outlast the frame, and the mesh is built on first
 * use.
 */
#include "scene/rings.h"

#include <cmath>
#include <cstring>

#include "ballgame/actors.h"
#include "ballgame/gamestate.h"
#include "ballgame/walls.h"
#include "drivers/grodexdriver.h"
#include "grodx/dyntexture.h"
#include "scene/clip.h"
#include "scene/passes.h"
#include "scene/view.h"
#include "scene/zone3d.h"

RingState Rings;

// Points 0 to 9 are the outer outline, 10 to 19 the inner one at the same angles, and 20 is the
// centre.
const int16_t RingBand[RING_TRIANGLES][3] = {
    {0, 1, 10},   {1, 11, 10},  {1, 12, 11},  {1, 2, 12},   {2, 3, 12},   {3, 13, 12},  {3, 14, 13},
    {3, 4, 14},   {4, 5, 14},   {5, 15, 14},  {5, 16, 15},  {5, 6, 16},   {6, 7, 16},   {7, 17, 16},
    {7, 18, 17},  {7, 8, 18},   {8, 9, 18},   {9, 19, 18},  {9, 10, 19},  {9, 0, 10},
};
// The triples with two centre indexes have no area; they are kept so the
// fill walks the star in the same order as the band.
const int16_t RingFill[RING_TRIANGLES][3] = {
    {10, 11, 20}, {11, 20, 20}, {11, 20, 20}, {11, 12, 20}, {12, 13, 20}, {13, 20, 20}, {13, 20, 20},
    {13, 14, 20}, {14, 15, 20}, {15, 20, 20}, {15, 20, 20}, {15, 16, 20}, {16, 17, 20}, {17, 20, 20},
    {17, 20, 20}, {17, 18, 20}, {18, 19, 20}, {19, 20, 20}, {19, 20, 20}, {19, 10, 20},
};

namespace {

void triangles(const int16_t (*list)[3], const MeshVertex *v, const uint32_t *codes, const CameraRecord &cam,
               bool still) {
    for (int32_t t = 0; t < RING_TRIANGLES; t++) {
        // With a still view, the rectangle opened by RING_Draw grows to cover each corner, so band
        // and fill share one.
        if (still)
            for (int k = 0; k < 3; k++) ZONE3D_ExtendRect(int32_t(v[list[t][k]].x), int32_t(v[list[t][k]].y));
        CLIP_DrawIndexedPoly(3, list[t], v, codes, cam);
    }
}

void paint(MeshVertex *v, uint32_t colour) {
    for (int32_t i = 0; i < RING_POINTS; i++) {
        v[i].colour = colour;
        v[i].spare = 0xFF000000u;
    }
}

}  // namespace

void RING_BuildMesh() {
    constexpr double degree = 3.14159265358979323846 / 180.0;
    for (int32_t i = 0; i < 20; i++) {
        // Even points are tips and odd ones notches, 36 degrees apart. Point 12 is an inner tip at
        // 72 degrees with radius 44.
        const double radius = i < 10 ? (i & 1 ? 36.0 : 72.0) : (i & 1 ? 20.0 : 44.0);
        const double angle = double((i % 10) * 36) * degree;
        Rings.mesh[i][0] = float(radius * std::cos(angle));
        Rings.mesh[i][1] = 0.0f;
        Rings.mesh[i][2] = float(radius * std::sin(angle));
    }
    Rings.mesh[20][0] = Rings.mesh[20][1] = Rings.mesh[20][2] = 0.0f;
    Rings.built = 1;
}

void RING_ResetSpins() {
    for (int32_t c = 0; c < 8; c++) Rings.spin[c] = 0;
}

void RING_Draw(const CameraRecord &cam, const FieldActor &actor) {
    if (!Rings.built) RING_BuildMesh();
    if (actor.controller == 0 || actor.controller > 8) return;
    // Controllers are numbered from 1 here, with 0 for none; the mask keeps the index inside the
    // 16 spin entries.
    const int32_t c = GameArea.controllers[actor.controller - 1].index & 15;
    Rings.spin[c] += int32_t(GameArea.timing.frameTicks);
    // A tick turns the ring by a hundredth of a half turn, so 200 ticks make a full one.
    const float t = float(double(Rings.spin[c]) * 3.14159265358979323846 * 0.01);
    const float co = std::cos(t), si = std::sin(t);
    const int32_t *pos = actor.anim.pos;
    CameraRecord place{};
    // A turn about the vertical axis, enlarged three times: a tip at 72 reaches 216 model units,
    // or 54 field units.
    const float rot[9] = {3 * co, 0, 3 * si, 0, 3, 0, -3 * si, 0, 3 * co};
    std::memcpy(place.rot, rot, sizeof rot);
    place.trans[0] = 4.0f * float(pos[0]);
    place.trans[1] = 4.0f * float(FIELD_MoundHeight(pos[0], pos[2]));
    place.trans[2] = 4.0f * float(pos[2]);
    float world[RING_POINTS][3];
    VIEW_TransformPoints(RING_POINTS, &Rings.mesh[0][0], place, &world[0][0]);
    MeshVertex v[RING_POINTS] = {};
    uint32_t codes[RING_POINTS];
    VIEW_ProjectVertices(RING_POINTS, &world[0][0], cam, v, codes);
    paint(v, RING_BANDCOLOUR);
    const bool still = CAMERA_StaticCount() != 0;
    if (still) ZONE3D_NewRect();
    triangles(RingBand, v, codes, cam, still);
    if (GAME_Actor(GameArea.roles.holder) == &actor) {
        // Only the colours change; the projected positions are used again.
        paint(v, RING_FILLCOLOUR);
        triangles(RingFill, v, codes, cam, still);
    }
}

void RING_DrawAll(const CameraRecord &cam) {
    CameraRecord model = cam;
    VIEW_ScaleCamera(&model, 4.0f);
    DTEX_settexture(nullptr);
    const int32_t batting = GameArea.status.battingside & 1;
    // The actor is taken by reference because RING_Draw compares its address with the ball
    // holder's; a copy would not match.
    for (const FieldActor &a : GameArea.actors)
        if (ACTOR_Active(&a) && a.controller != 0 && ACTOR_Side(&a) != batting) RING_Draw(model, a);
}
