// Reserving and purging blocks of class 0 against the runtime's allocator, on
// one generated pattern of sizes and lifetimes, so the two compare in one run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "cmn/memory.h"

namespace {

// Each step replaces the block in one slot of the live set: purge the old
// one, reserve a new one. Sizes are mostly small records, some buffers and
// now and then a large table, as the loaders ask for them; every other block
// is a scratch block from the high end.
struct Step {
    int32_t size;
    uint32_t slot;
    uint32_t type;
};

std::vector<Step> makepattern(uint32_t live) {
    std::mt19937 random(20240601);
    std::vector<Step> steps(8192);
    for (auto &s : steps) {
        uint32_t kind = random() % 100;
        if (kind < 70)
            s.size = int32_t(8 + random() % 248);
        else if (kind < 95)
            s.size = int32_t(256 + random() % 3840);
        else
            s.size = int32_t(4096 + random() % 61440);
        s.slot = random() % live;
        s.type = random() % 2 ? MEM_HIGH : 0;
    }
    return steps;
}

template <typename Reserve, typename Purge>
void replay(benchmark::State &state, Reserve reserve, Purge purge) {
    uint32_t live = uint32_t(state.range(0));
    std::vector<Step> steps = makepattern(live);
    std::vector<void *> slots(live, nullptr);
    for (auto _ : state) {
        for (const Step &s : steps) {
            purge(slots[s.slot]);
            slots[s.slot] = reserve(s);
        }
        benchmark::DoNotOptimize(slots.data());
    }
    for (void *&p : slots) {
        purge(p);
        p = nullptr;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(steps.size()));
}

void BM_reservememadr(benchmark::State &state) {
    initdefaultmem();
    replay(
        state, [](const Step &s) { return reservememadr("bench", s.size, s.type); },
        [](void *p) { purgememadr(p); });
    if (!validatememory())
        state.SkipWithError("class 0 corrupted");
    deinitmem();
}

void BM_malloc(benchmark::State &state) {
    replay(state, [](const Step &s) { return malloc(size_t(s.size)); }, [](void *p) { free(p); });
}

}  // namespace

BENCHMARK(BM_reservememadr)->Arg(64)->Arg(512)->Arg(2048);
BENCHMARK(BM_malloc)->Arg(64)->Arg(512)->Arg(2048);
