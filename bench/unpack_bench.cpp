// Unpack throughput of the LZ and Huffman decoders on a few megabytes of
// generated game-like data, beside zlib's inflate of the same bytes.
#include <benchmark/benchmark.h>
#include <random>
#include <vector>
#include <zlib.h>

#include "cmn/pack.h"
#include "datatool.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Player records, texts, runs of zeros (padding and empty table slots) and
// 16-bit pixels with smooth gradients, in the proportions of a data folder.
const Bytes &gamedata() {
    static const Bytes data = [] {
        std::mt19937 rng(1998);
        Bytes d;
        const char *words[] = {"Pitcher ", "Catcher ", "Shortstop ", "Left field ", "Home run! ", "Strike three "};
        while (d.size() < (4u << 20)) {
            switch (rng() % 5) {
            case 0:   // a 24-byte record of small ratings
                for (int i = 0; i < 24; i++)
                    d.push_back(uint8_t(i < 16 ? 30 + rng() % 70 : 0));
                break;
            case 1:
                for (int i = 0; i < 6; i++) {
                    const char *w = words[rng() % 6];
                    while (*w)
                        d.push_back(uint8_t(*w++));
                }
                break;
            case 2:
                d.insert(d.end(), 16 + rng() % 200, 0);
                break;
            default: {   // a row of pixels
                uint32_t c = rng() & 0xFFFF, step = rng() % 3;
                for (int i = 0; i < 64; i++, c += step) {
                    d.push_back(uint8_t(c));
                    d.push_back(uint8_t(c >> 8));
                }
            }
            }
        }
        d.resize(4u << 20);
        return d;
    }();
    return data;
}

void decodeloop(benchmark::State &state, const Bytes &packed) {
    Bytes out(gamedata().size());
    for (auto _ : state) {
        uint32_t n = unpack(packed.data(), uint32_t(packed.size()), out.data(), uint32_t(out.size()));
        benchmark::DoNotOptimize(n);
        if (n != out.size())
            state.SkipWithError("unpack failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
    state.counters["ratio"] = double(packed.size()) / double(out.size());
}

void BM_UnpackLZ(benchmark::State &state) {
    static const Bytes packed = TOOL_PackLZ(gamedata());
    decodeloop(state, packed);
}

void BM_UnpackHuffman(benchmark::State &state) {
    static const Bytes packed = TOOL_PackHuff(gamedata(), 0x30);
    decodeloop(state, packed);
}

void BM_ZlibInflate(benchmark::State &state) {
    static const Bytes packed = [] {
        const Bytes &d = gamedata();
        uLongf n = compressBound(uLong(d.size()));
        Bytes p(n);
        compress2(p.data(), &n, d.data(), uLong(d.size()), 6);
        p.resize(n);
        return p;
    }();
    Bytes out(gamedata().size());
    for (auto _ : state) {
        uLongf n = uLongf(out.size());
        int r = uncompress(out.data(), &n, packed.data(), uLong(packed.size()));
        benchmark::DoNotOptimize(r);
        if (r != Z_OK || n != out.size())
            state.SkipWithError("inflate failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
    state.counters["ratio"] = double(packed.size()) / double(out.size());
}

}  // namespace

BENCHMARK(BM_UnpackLZ)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnpackHuffman)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);
