// Movie frames decoded and shown, as the player does, from an install clip
// (the stadium flight, 320 x 240) into a 16-bit memory window: at its own
// size (scale mode 0), and doubled to 640 x 480 with the rows between
// blended and widened (scale mode 3). The counter is frames a second of one
// core; 15 are needed.
#include <benchmark/benchmark.h>

#include <vector>

#include "cmn/bytes.h"
#include "cmn/memory.h"
#include "madwriter.h"
#include "mix/mad.h"
#include "mix/yuvshow.h"
#include "win/window.h"

namespace {

struct Clip {
    ToolBytes file;
    std::vector<size_t> chunks;   // the video chunks' offsets
};
const Clip &clip() {
    static Clip c = [] {
        Clip k;
        MadClipReport r;
        GEN_Movie("ZZSTD.MAD", &k.file, &r);
        for (size_t at = 0; at + 8 <= k.file.size(); at += get_le32(&k.file[at + 4])) {
            uint32_t tag = get_le32(&k.file[at]);
            if (tag == MAD_KEY || tag == MAD_REF || tag == MAD_DROP)
                k.chunks.push_back(at);
        }
        return k;
    }();
    return c;
}

void showclip(benchmark::State &state) {
    const int32_t scale = int32_t(state.range(0));
    const Clip &c = clip();
    initdefaultmem();
    RowTableWords = 14336;
    initrow();
    Window *w = createwindow(scale ? 640 : 320, scale ? 480 : 240, 16, 0);
    setcurrentwindow(w);
    std::vector<uint32_t> buffers[2] = {std::vector<uint32_t>(MAD_BufferUnits(320, 240), 0x40404040u),
                                        std::vector<uint32_t>(MAD_BufferUnits(320, 240), 0x40404040u)};
    const int32_t rowunits = int32_t(MAD_BufferUnits(320, 16) / 48);
    size_t next = 0;
    int32_t ref = 0;
    for (auto _ : state) {
        size_t at = c.chunks[next];
        next = (next + 1) % c.chunks.size();
        uint32_t tag = get_le32(&c.file[at]), size = get_le32(&c.file[at + 4]);
        int32_t out = 1 - ref;
        MAD_StartFrame(&c.file[at + MAD_HEADER], size - MAD_HEADER, tag != MAD_KEY, c.file[at + 21]);
        const uint32_t *r = MAD_PictureStart(buffers[ref], 320);
        uint32_t *d = MAD_PictureStart(buffers[out], 320);
        for (int32_t y = 0; y < 240; y += 16)
            for (int32_t x = 0; x < 320; x += 16) {
                int32_t u = (y * rowunits * 2 + x) / 2;
                MAD_DecodeMacroblock(r + u, d + u, rowunits * 2);
            }
        if (tag != MAD_DROP)
            ref = out;
        YUV_BlitFrame(0, 0, d, 320, 240, scale, rowunits);
        benchmark::DoNotOptimize(w->shape);
    }
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    clearcurrentwindow();
    removewindow(w);
    freerow();
    deinitmem();
}
BENCHMARK(showclip)->ArgNames({"scale"})->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
