// The software 3D driver loaded as the program loads it: triangles per
// second for small and large textured triangles on a 640 x 480 16-bit page,
// and the fill rate of full-screen flat and textured pairs against memset of
// the same pixels.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "grodx/cube.h"
#include "grodx/grodex.h"
#include "plat/window.h"
#include "ratios.h"
#include "win/threads.h"

namespace {

GrodexValue Texture = 0;

bool start() {
    static int ok = -1;
    if (ok >= 0) return ok;
    initthreads();
    plat_selectwindowbackend("headless");
    GRODEX_setdriverfolder(VELMORA_DRIVER_DIR);
    ok = GRODEX_setdriver("!softtri") && starthal(1);
    if (ok) {
        auto &t = GrodexDriverTable;
        t.setvideomode(1, 2, 1);
        static uint16_t texels[64 * 64];
        rcubetexture(texels);
        Texture = t.talloc(64, 64, GRODEX_TEX_565, 0, 1);
        t.tupdate(Texture, texels, nullptr);
        t.window(2);
    }
    return ok;
}

MeshVertex vertex(float x, float y, float u, float v, uint32_t colour = 0xFFFFFFFF) {
    return {x, y, 0.5f, 0.5f, colour, 0, u, v};
}

void BM_Memset(benchmark::State &state) {
    std::vector<uint16_t> page(640 * 480);
    for (auto _ : state) {
        memset(page.data(), 0x5A, page.size() * 2);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 640 * 480 * 2);
}
BENCHMARK(BM_Memset);

// Textured and lit (not white): the shaded path, exact at every pixel.
void fullscreen(benchmark::State &state, bool textured, bool shaded = false) {
    if (!start()) return state.SkipWithError("softtri not loaded");
    auto &t = GrodexDriverTable;
    t.settexture(textured ? Texture : 0);
    MeshVertex a = vertex(0, 0, 0, 0, 0xFF3060A0), b = vertex(640, 0, 4, 0, 0xFF3060A0),
               c = vertex(640, 480, 4, 3, 0xFF3060A0), d = vertex(0, 480, 0, 3, 0xFF3060A0);
    if (textured && !shaded) a.colour = b.colour = c.colour = d.colour = 0xFFFFFFFF;
    for (auto _ : state) t.drawquad(&a, &b, &c, &d);
    state.SetBytesProcessed(state.iterations() * 640 * 480 * 2);
    state.SetItemsProcessed(state.iterations() * 2);
}
void BM_FlatFullScreen(benchmark::State &state) { fullscreen(state, false); }
void BM_TexturedFullScreen(benchmark::State &state) { fullscreen(state, true); }
BENCHMARK(BM_FlatFullScreen);
BENCHMARK(BM_TexturedFullScreen);
void BM_ShadedTexturedFullScreen(benchmark::State &state) { fullscreen(state, true, true); }
BENCHMARK(BM_ShadedTexturedFullScreen);

// Triangles of about 32 pixels each, spread over the page.
void BM_SmallTextured(benchmark::State &state) {
    if (!start()) return state.SkipWithError("softtri not loaded");
    auto &t = GrodexDriverTable;
    t.settexture(Texture);
    std::vector<MeshVertex> v;
    std::vector<uint32_t> index;
    for (int i = 0; i < 1000; ++i) {
        float x = static_cast<float>((i * 37) % 630), y = static_cast<float>((i * 53) % 470);
        v.push_back(vertex(x, y, 0, 0));
        v.push_back(vertex(x + 8, y, 1, 0));
        v.push_back(vertex(x, y + 8, 0, 1));
        for (int k = 0; k < 3; ++k) index.push_back(static_cast<uint32_t>(i * 3 + k));
    }
    for (auto _ : state) t.drawtrimesh(1000, v.data(), index.data());
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SmallTextured);

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"BM_FlatFullScreen", "BM_Memset"}, {"BM_TexturedFullScreen", "BM_Memset"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    stophal(1);
    return 0;
}
