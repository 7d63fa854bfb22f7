/*
 * Draws a thrown bat as a model of its own in three steps that share TossDraw. Preparing fills the
 * record from the toss and the camera, inserting queues the bat under the stored depth, and
 * drawing turns the stored matrix into projected vertices and polygons. Preparing has to come
 * first, since the other two steps read the record and work out none of it.
 */
#include "scene/tossdraw.h"

#include <algorithm>
#include <cstring>

#include "ballgame/gamestate.h"
#include "ballgame/tossedbat.h"
#include "grodx/grodex.h"
#include "grodx/rmath.h"
#include "motion/modelfile.h"
#include "scene/balldraw.h"
#include "scene/figures.h"
#include "scene/model.h"
#include "scene/passes.h"
#include "scene/scene.h"
#include "scene/trail.h"
#include "scene/view.h"
#include "scene/zone3d.h"

TossDrawRecord TossDraw;

void MODEL_PrepareTossedBat(const CameraRecord &cam, int32_t screenheight) {
    TossDrawRecord &t = TossDraw;
    const TossedBat &b = BAT_Record();
    // The lighting copy keeps the unscaled axes; only rot takes the quarter scale for the
    // vertices.
    std::memcpy(t.light, b.orient, sizeof t.light);
    std::memcpy(t.rot, b.orient, sizeof t.rot);
    MODEL_ScaleColumns(t.rot, 0.25f, 0.25f, 0.25f);
    int32_t tip[3];
    BAT_TossPointFine(tip);
    for (int32_t k = 0; k < 3; ++k) t.trans[k] = float(tip[k]) * (1.0f / 16384.0f);
    for (int32_t i = 0; i < 3; ++i) {
        t.trail[0][i] = t.trans[i];
        // A step along the model's y axis. The columns of rot are already scaled by 0.25, so 992
        // bat units become 248 model units.
        t.trail[1][i] = t.rot[3 * i + 1] * 992.0f + t.trans[i];
    }
    // Depth of the two points in model units: the camera for points four times finer.
    CameraRecord fine = cam;
    VIEW_ScaleCamera(&fine, 4.0f);
    float view[6];
    VIEW_TransformPoints(2, &t.trail[0][0], fine, view);
    // Entries 2 and 5 are the view depths of the two trail points.
    const float depth = (view[2] + view[5]) * 0.5f;
    t.depth = VIEW_Truncate(depth);
    t.detail = VIEW_Truncate(MODEL_DetailDistance(depth, fine, screenheight)) >> 2;
}

void MODEL_InsertBat() { MODEL_InsertByDepth(DRAW_BAT, TossDraw.depth); }

void MODEL_DrawTossedBat(const FieldActor *actor) {
    ModelView bat;
    if (!actor || !MODEL_PartView(MODEL_BAT, &bat)) return;
    const TossDrawRecord &t = TossDraw;
    const bool dirty = CAMERA_StaticCount() != 0;
    if (dirty) ZONE3D_NewRect();
    GRODEX_setstatecached(2, 0);
    MODEL_ResetPolys();
    uint32_t colours[MODEL_BATNORMALS];
    const bool lit = SceneFlags.vertexcolour != 0;
    if (lit) MODEL_LightNormals(colours, bat.normaldata, std::min<uint32_t>(bat.normals, MODEL_BATNORMALS), t.light);
    // The list borrows this stack array, so the polygons using it must be flushed before the
    // function returns.
    ModelDrawList.colours = lit ? colours : nullptr;
    const FigureLook look = MODEL_LookOf(actor);
    if (TRAIL_IsOn()) TRAIL_Draw(t.trail, look.bat);
    float verts[MODEL_MAXBATVERTS * 3];
    int16_t src[MODEL_MAXBATVERTS * 4];
    const uint32_t n = std::min<uint32_t>(bat.vertices, MODEL_MAXBATVERTS);
    // A vertex is four int16 words, 8 bytes; n is already capped to the room in src and verts.
    std::memcpy(src, bat.verts, 8 * n);
    // VIEW_TransformShortVerts reads just rot and trans, so the other fields can stay 0.
    // Projection is left to rtransformpoints.
    CameraRecord matrix = {};
    std::memcpy(matrix.rot, t.rot, sizeof matrix.rot);
    std::memcpy(matrix.trans, t.trans, sizeof matrix.trans);
    VIEW_TransformShortVerts(int32_t(n), src, matrix, verts);
    ModelDrawListRecord &l = ModelDrawList;
    rtransformpoints(int32_t(n), verts, l.projected, l.codes);
    for (uint32_t i = 0; i < n; ++i) {
        if (dirty) ZONE3D_ExtendRect(VIEW_Truncate(l.projected[i].x), VIEW_Truncate(l.projected[i].y));
        if (!lit) l.projected[i].colour = 0xFFFFFFFFu;
        l.projected[i].spare = 0;
    }
    const int32_t mirror = (actor->anim.animFlags & ANIMF_MIRROR) ? 1 : 0;
    MODEL_EmitPolysFixed({mirror, 4, nullptr, bat.triangles, bat.quads, bat.tris, bat.quaddata}, MODEL_BatTexture(look.bat));
    MODEL_FlushPolys(2);
}
