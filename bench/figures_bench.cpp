// The figures pass for 24 figures at the nearest detail set: skinning by a
// posed 20-joint skeleton, lighting (the accelerator road) or white (the
// software road), back-face culling, emission, the depth sort and the
// submission walk, with the driver's own drawing left out (the submission
// table counts). Per frame of 24; divide by 24 for a figure.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "cmn/memory.h"
#include "datatool.h"
#include "grodx/rmath.h"
#include "motion/banks.h"
#include "motion/modelfile.h"
#include "scene/figures.h"
#include "scene/scene.h"
#include "scene/view.h"

namespace {

int32_t Polys;
int32_t settexture(DynTexture *) { return 1; }
void poly(const MeshVertex *, const uint8_t *) { ++Polys; }

struct Scene {
    ToolBytes image = GEN_MainMotion({});
    AnimJointBuild builds[24];
    Scene() {
        initdefaultmem();
        MotionBanks[0].image = image.data();
        SCENE_AllocModelBuffers();
        ModelSubmit = {settexture, poly, poly};
        // Figures in a row 60 feet away, each joint turned a little.
        for (int32_t f = 0; f < 24; ++f) {
            AnimJointBuild &b = builds[f];
            b.joints = 20;
            for (int32_t j = 0; j < 20; ++j) {
                const float a = 0.1f * float(j + f), c = std::cos(a), s = std::sin(a);
                const float m[12] = {c, 0, s, 0, 1, 0, -s, 0, c, float(f - 12) * 400.0f, 200.0f + 20.0f * float(j), 3840.0f};
                std::memcpy(b.matrix[j].m, m, sizeof m);
                std::memcpy(b.rotation[j].m, m, sizeof m);
            }
        }
        const float rot[9] = {0.25f, 0, 0, 0, -0.25f, 0, 0, 0, 0.25f}, trans[3] = {0, 100, 0};
        rsetprojection(0, 0, 640, 480, 10000.0f, 0.1f, 0.075f);
        rsetcamera(rot, trans);
        rsetvertexstride(32);
    }
};

void frame(benchmark::State &state, int32_t lighting) {
    static Scene scene;
    SceneFlags.vertexcolour = lighting;
    for (auto _ : state) {
        Polys = 0;
        MODEL_ClearInUse();
        for (int32_t f = 0; f < 24; ++f) {
            const DetailSet &set = DetailSets[f < 20 ? DETAIL_FIELDING : DETAIL_UMPIRE][0];
            ModelInstance *m = MODEL_AllocInstance(set.parts, set.count, nullptr, 0, 0);
            if (!m) continue;
            m->mirror = uint32_t(f & 1);
            MODEL_TransformInstance(m, scene.builds[f], 0, -1, lighting);
            MODEL_DrawInstance(m);
        }
        benchmark::DoNotOptimize(Polys);
    }
    state.counters["polygons"] = Polys;
}

void BM_FiguresSoftwareRoad(benchmark::State &state) { frame(state, 0); }
void BM_FiguresAcceleratorRoad(benchmark::State &state) { frame(state, 1); }
BENCHMARK(BM_FiguresSoftwareRoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FiguresAcceleratorRoad)->Unit(benchmark::kMicrosecond);

}  // namespace
