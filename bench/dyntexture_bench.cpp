// Dynamic textures and 3D text: selecting textures that share too few
// driver slots (each selection of a non-resident texture takes the least
// recently used slot and uploads), laying out a line of 3D text into quads,
// and the software font renderer drawing that line into a 16-bit window.
#include <benchmark/benchmark.h>

#include <vector>

#include "cmn/memory.h"
#include "font/font3d.h"
#include "grodx/dyntexture.h"
#include "grodx/grodex.h"
#include "win/window.h"

namespace {

int32_t Slots = 0, Used = 0;
uint32_t Formats[GRODEX_TEXFORMATS] = {0, 0, 0, 0, 1, 0, 1};
GrodexAbout About{};
GrodexAbout *about() {
    About.textureformats = Formats;
    return &About;
}
GrodexValue talloc(int32_t, int32_t, int32_t, int32_t, int32_t) { return Used < Slots ? ++Used : 0; }
void tupdate(GrodexValue, const void *, const void *) {}
void settexture(GrodexValue) {}
void treset() { Used = 0; }

void Selections(benchmark::State &state) {
    GrodexDriverTable = {};
    GrodexDriverTable.about = about;
    GrodexDriverTable.talloc = talloc;
    GrodexDriverTable.tupdate = tupdate;
    GrodexDriverTable.settexture = settexture;
    GrodexDriverTable.treset = treset;
    Slots = int32_t(state.range(1));
    Used = 0;
    DTEX_settextureramsize(8 << 20);
    std::vector<DynTexture *> textures;
    for (int64_t i = 0; i < state.range(0); ++i) textures.push_back(DTEX_create(64, 64, TEXTURE_RGB_565, 0, "b"));
    DTEX_uploadall();
    size_t n = 0;
    for (auto _ : state) {
        DTEX_settexture(textures[n]);
        n = (n * 7 + 3) % textures.size();
    }
    state.SetItemsProcessed(state.iterations());
    DTEX_freeall();
    GrodexDriverTable = {};
}
// 64 textures sharing 8 slots, and all resident.
BENCHMARK(Selections)->Args({64, 8})->Args({64, 64});

const char *const Line = "The pitch is in: a long drive to left, and it is gone!";

void Layout(benchmark::State &state) {
    initdefaultmem();
    FONT_setops(nullptr);
    FONT_open();
    FontRecord *f = FONT_defaultfont();
    FONT_setattr(f, 1, 0x2000);
    if (state.range(0)) {
        FONT_setattr(f, 6, 1);
        FONT_setclip(f, 10, 0, 200, 100);
    }
    std::vector<MeshVertex> v(256);
    for (auto _ : state) benchmark::DoNotOptimize(FONT_buildquads(f, v.data(), 3.5f, 20, 0, Line, nullptr));
    state.SetItemsProcessed(state.iterations() * 54);
    FONT_close();
    deinitmem();
}
BENCHMARK(Layout)->Arg(0)->Arg(1);   // characters a second, without and with clipping

void SoftwareDraw(benchmark::State &state) {
    initdefaultmem();
    initrow();
    Window *w = createwindow(640, 480, 16, 0);
    setcurrentwindow(w);
    clearclip();
    FONT_setops(nullptr);
    FONT_open();
    FontRecord *f = FONT_defaultfont();
    for (auto _ : state) FONT_drawtext(f, 10, 100, 0, Line);
    state.SetItemsProcessed(state.iterations() * 54);
    FONT_close();
    clearcurrentwindow();
    removewindow(w);
    freerow();
    deinitmem();
}
BENCHMARK(SoftwareDraw);

}  // namespace
