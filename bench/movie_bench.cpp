// Movie frames decoded and shown, as the player does, from an install clip
// (the stadium flight, 320 x 240) into a 16-bit memory window: at its own
// size (scale mode 0), and doubled to 640 x 480 with the rows between
// blended and widened (scale mode 3). The counter is frames a second of one
// core; 15 are needed. The yardstick is ffmpeg's MPEG-1 decoder on one
// thread, its pictures turned to rgb565 and thrown away, over an MPEG-1 file
// of the same drawn frames (I and P frames only, a key every 30 as in the
// clip); without ffmpeg on the path that row is skipped and the clip's rows
// stand alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "cmn/bytes.h"
#include "cmn/memory.h"
#include "madwriter.h"
#include "mix/mad.h"
#include "mix/yuvshow.h"
#include "ratios.h"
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

constexpr int32_t FFQUALITY = 3;   // ffmpeg's -q:v: near the clip's own PSNR at its quantiser

// The MPEG-1 file of the clip's drawn frames, made once; "" without ffmpeg.
const std::string &mpegfile() {
    static std::string path = [] {
        if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0)
            return std::string();
        std::string base = "/tmp/velmora-moviebench-" + std::to_string(getpid());
        std::string raw = base + ".rgb", mpg = base + ".mpg";
        FILE *f = std::fopen(raw.c_str(), "wb");
        if (!f)
            return std::string();
        ToolImage image;
        for (int32_t frame = 0; GEN_MovieFrame("ZZSTD.MAD", frame, &image); ++frame)
            for (uint32_t p : image.argb) {
                unsigned char rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
                std::fwrite(rgb, 1, 3, f);
            }
        std::fclose(f);
        // MPEG-1 has no 15 frames a second: the same frames at 30, which
        // changes their stamps and nothing the decoder does.
        std::string encode = "ffmpeg -loglevel error -y -f rawvideo -pix_fmt rgb24 -s 320x240 -r 30 -i " + raw +
                             " -c:v mpeg1video -g 30 -bf 0 -q:v " + std::to_string(FFQUALITY) + " " + mpg;
        int32_t made = std::system(encode.c_str());
        std::remove(raw.c_str());
        return made == 0 ? mpg : std::string();
    }();
    return path;
}

// ffmpeg decoding the whole file, its own user time per frame (from
// -benchmark, so the process's start-up is not counted as decoding).
void ffmpegmpeg1(benchmark::State &state) {
    const std::string &mpg = mpegfile();
    if (mpg.empty()) {
        state.SkipWithError("ffmpeg is not on the path");
        return;
    }
    const int32_t frames = int32_t(clip().chunks.size());
    std::string decode = "ffmpeg -benchmark -hide_banner -nostats -threads 1 -i " + mpg +
                         " -threads 1 -f rawvideo -pix_fmt rgb565 -y /dev/null 2>&1";
    for (auto _ : state) {
        double utime = -1;
        if (FILE *p = popen(decode.c_str(), "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, p))
                if (const char *u = std::strstr(line, "utime="))
                    utime = std::atof(u + 6);
            pclose(p);
        }
        if (utime <= 0) {
            state.SkipWithError("ffmpeg did not report its time");
            return;
        }
        state.SetIterationTime(utime / frames);
    }
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(ffmpegmpeg1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"showclip/scale:0", "ffmpegmpeg1/iterations:5/manual_time"}}, true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!mpegfile().empty())
        std::remove(mpegfile().c_str());
    return 0;
}
