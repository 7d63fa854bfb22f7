// fuzz-deps: ballgame stadium
// A ballpark object file from any bytes: refused with a reason or read into
// classes that hold what their counts say, with every polygon naming its
// own vertices; the wall line built from its sections stays in its table,
// and segments swept against its collision quads give hits on the quads.
#include <cstdlib>
#include <cstring>

#include "ballgame/walls.h"
#include "fuzz.h"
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
    STADIUM_FreeModel(&model);
    return 0;
}
