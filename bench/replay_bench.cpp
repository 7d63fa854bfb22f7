// The replay's costs: packing and unpacking 636-byte frame differences
// (frames a second), and the recorder's logic tick with all 24 figures
// moving.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "ballgame/gamestate.h"
#include "cmn/memory.h"
#include "ingame/replay.h"
#include "ingame/replaypack.h"

namespace {

// Frame differences as play makes them: mostly zero, small moves, a few
// big changes.
std::vector<uint8_t> frame(uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> d(636);
    for (uint8_t &b : d) {
        uint32_t r = rng() % 100;
        // Of the values r can take, 0 to 69 give a zero byte, 70 to 91 a move from -7 to 7 kept as
        // a two's complement byte (-1 is stored as 0xFF), and 92 to 99 any byte at all.
        b = r < 70 ? 0 : r < 92 ? uint8_t(int8_t(int32_t(rng() % 15) - 7)) : uint8_t(rng());
    }
    return d;
}

void BM_Pack(benchmark::State &state) {
    std::vector<uint8_t> d = frame(1), out(size_t(REPLAYPACK_Bound(636)));
    for (auto _ : state) {
        // The packer gets both by address, so they are set anew for every pass; each one then
        // packs to the start of out, which holds the bound for one frame.
        uint8_t *at = out.data();
        int32_t n = 0;
        REPLAYPACK_Pack(d.data(), 636, &at, &n, 1);
        benchmark::DoNotOptimize(n);
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Pack);

void BM_Unpack(benchmark::State &state) {
    std::vector<uint8_t> d = frame(2), out(size_t(REPLAYPACK_Bound(636))), back(636);
    uint8_t *at = out.data();
    int32_t n = 0;
    // Packed once, ahead of the timed loop; n is then the packed length and marks the end of the
    // input below.
    REPLAYPACK_Pack(d.data(), 636, &at, &n, 1);
    for (auto _ : state) {
        const uint8_t *s = out.data();
        benchmark::DoNotOptimize(REPLAYPACK_Unpack(&s, out.data() + n, back.data(), 636));
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Unpack);

void BM_RecordTick(benchmark::State &state) {
    // The benchmark library may enter this function several times with growing iteration counts,
    // so the memory is set up only when that has not been done.
    if (!memisinitialised()) initdefaultmem();
    memset(&GameArea, 0, sizeof GameArea);
    REPLAY_Create();
    REPLAY_MarkStart();
    int32_t t = 0;
    for (auto _ : state) {
        ++t;
        for (int32_t i = 0; i < GAME_SIDES * GAME_FIELDSLOTS; ++i) {
            // Sides move by 1, 2 or 3 a tick according to the slot, and the frame number goes
            // round from 0 to 39, so each recorded tick differs from the last.
            GameArea.actors[i].anim.pos[0] += 1 + i % 3;
            GameArea.actors[i].anim.frame = t % 40;
        }
        for (UmpireActor &u : GameArea.umpires) u.anim.pos[2] += 1;
        GameArea.ball.pos[0] += 7;
        REPLAY_Record(1);
    }
    REPLAY_Free();
    state.counters["ticks/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecordTick);

}  // namespace
