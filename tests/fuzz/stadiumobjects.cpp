// fuzz-deps: scene ballgame stadium
// A ballpark object file from any bytes: refused with a reason or read into
// classes that hold what their counts say, with every polygon naming its
// own vertices; the wall line built from its sections stays in its table,
// and segments swept against its collision quads give hits on the quads.
// The scene then colours and links its render polygons for both device roads
// and both times of day, builds its polygon effects (every slot and scroll
// record names a quad of the set) and runs the park's passes over them.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "ballgame/walls.h"
#include "cmn/memory.h"
#include "fuzz.h"
#include "scene/passes.h"
#include "scene/polyfx.h"
#include "scene/scene.h"
#include "scene/stadiumpass.h"
#include "stadium/stadium.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    static StadiumModel model;
    char why[160] = "";
    if (!STADIUM_ReadObjects(data, uint32_t(size), &model, why, sizeof why)) {
        if (!why[0] || model.workcount || model.classes[0].count) abort();
        return 0;
    }
    if (model.workcount > STADIUM_WORKCAP) abort();
    for (const StadiumClass &c : model.classes) {
        if (c.count > STADIUM_CLASSCAP) abort();
        for (int32_t i = 0; i < c.count; ++i) {
            const StadiumObject &o = c.objects[i];
            if (o.vertices.size() != size_t(3 * o.vertexcount)) abort();
            for (const StadiumPolygon &p : o.polygons) {
                if (p.corners != 3 && p.corners != 4) continue;
                for (int32_t k = 0; k < p.corners; ++k)
                    if (p.vertex[k] >= o.vertexcount || (o.uvcount && p.uv[k] >= o.uvcount)) abort();
            }
        }
    }
    WALL_BuildPolygon(model.work, model.workcount);
    if (Wall.count < 0 || Wall.count > WALL_MAXPOINTS) abort();
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t a[3] = {0, 160, 0}, b[3] = {-9000 + 2000 * i, 100 * i - 300, 9000 - 1000 * i};
        CollisionHit hit;
        if (STADIUM_CollideSegment(model.quads, a, b, &hit) && (hit.flags & ~3u)) abort();
        WALL_DistanceAt(i * 8192);
    }
    WALL_Clear();

    if (!memisinitialised()) initdefaultmem();
    StadiumTextures = {{nullptr, 0, 64, 0}, {nullptr, STADIUMTEX_SEETHROUGH, 0, 32}};
    std::swap(Stadium, model);
    for (int32_t road = 0; road < 4; ++road) {
        SceneDevice.kind = road & 1 ? SCENE_SOFTWARE : 5;
        SCENE_RebuildStadiumPolygons(road & 1, road >> 1);
        const auto &polygons = StadiumRender.polygons;
        for (const auto &list : StadiumRender.rows)
            for (int32_t first : list)
                for (int32_t i = first, steps = 0; i >= 0; i = polygons[size_t(i)].next)
                    if (size_t(i) >= polygons.size() || ++steps > int32_t(polygons.size())) abort();
        PolyFxBlock *fx = POLYFX_Build();
        if (!fx) abort();
        for (const DigitSlot &d : fx->slots)
            if (d.polygon >= 0 && polygons[size_t(d.polygon)].type != 2) abort();
        for (int32_t i = 0; i < fx->hcount + fx->vcount; ++i)
            if (polygons[size_t(fx->hlist[i].polygon)].type != 2) abort();
        SCENE_SectionVisibility();
        SCENE_TransformStadium(CameraRecord{});
        POLYFX_Scroll(fx, 1);
        SCOREBOARD_Update(fx);
        POLYFX_Free();
    }
    std::swap(Stadium, model);
    StadiumRender = {};
    StadiumTextures.clear();
    SceneDevice = {};
    STADIUM_FreeModel(&model);
    return 0;
}
