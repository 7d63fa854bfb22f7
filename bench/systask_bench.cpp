// The cost of one run of a full system-task table, which every wait loop
// pays once a tick, and of the library's random generator beside the
// standard library's Mersenne twister on the same count of values.
#include <random>
#include <utility>

#include <benchmark/benchmark.h>

#include "cmn/random.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"

namespace {

template <int N>
uint32_t task(uint32_t argument, uint32_t late) {
    benchmark::DoNotOptimize(argument + late);
    return 1u << N;
}

void BM_RunSystemTasks16(benchmark::State &state) {
    [&]<int... I>(std::integer_sequence<int, I...>) { (addsystemtask(task<I>, 0, 0), ...); }
    (std::make_integer_sequence<int, 16>{});
    for (auto _ : state) {
        TaskTicks.fetch_add(1, std::memory_order_relaxed);   // a new tick, so every task is due
        benchmark::DoNotOptimize(runsystemtasks(0));
    }
    [&]<int... I>(std::integer_sequence<int, I...>) { (removesystemtask(task<I>), ...); }
    (std::make_integer_sequence<int, 16>{});
}
BENCHMARK(BM_RunSystemTasks16);

void BM_RunSystemTasksSameTick(benchmark::State &state) {
    // A wait loop called again within one tick: the cheap early return.
    for (auto _ : state)
        benchmark::DoNotOptimize(runsystemtasks(0));
}
BENCHMARK(BM_RunSystemTasksSameTick);

void BM_GetRandom(benchmark::State &state) {
    seedrandom(12345);
    for (auto _ : state)
        for (int64_t i = 0; i < state.range(0); ++i)
            benchmark::DoNotOptimize(getrandom());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GetRandom)->Arg(1024);

void BM_Mt19937(benchmark::State &state) {
    std::mt19937 generator(12345);
    for (auto _ : state)
        for (int64_t i = 0; i < state.range(0); ++i)
            benchmark::DoNotOptimize(generator());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Mt19937)->Arg(1024);

}  // namespace
