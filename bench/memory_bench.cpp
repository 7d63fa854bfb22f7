// Reserving and purging blocks of class 0 against the runtime's allocator, on
// one generated pattern of sizes and lifetimes, from 64 to 16,384 live blocks,
// and with two threads sharing the locked class; the ratios at the end say
// how the class keeps up with malloc and free, through its index and by the
// walk of its free list that the index replaced. The paired runs time the
// class and malloc in turns, pass by pass, so that a shared machine whose
// speed drifts from second to second moves both sides of each turn alike.
// `make bench` runs the paired rows a second time with malloc's per-thread
// cache turned off (a tunable read only as the process starts), so that
// the class is also measured against one heap shared by every thread, as
// it is itself.
#include <benchmark/benchmark.h>
#include <time.h>

#include <malloc.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "cmn/memory.h"
#include "ratios.h"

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

std::vector<Step> makepattern(uint32_t live, uint32_t seed) {
    std::mt19937 random(20240601 + seed);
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

// 16,384 live blocks of this mix take about 40 MB.
constexpr uint32_t POOL = 64u << 20;

bool poolready() {
    static const bool ready = initmem(POOL) != 0;
    return ready;
}

// As objects of their own types, so that each replay calls them directly.
constexpr auto reserveclass = [](const Step &s) { return reservememadr("bench", s.size, s.type); };
constexpr auto purgeclass = [](void *p) { purgememadr(p); };
constexpr auto reservemalloc = [](const Step &s) { return malloc(size_t(s.size)); };
constexpr auto purgemalloc = [](void *p) { free(p); };

// The live set is filled before timing starts, so every timed step works on
// a class (or heap) holding the full count.
template <typename Reserve>
void fill(const std::vector<Step> &pattern, std::vector<void *> &slots, Reserve reserve) {
    for (size_t i = 0; i < slots.size(); ++i)
        slots[i] = reserve(pattern[i % pattern.size()]);
}

template <typename Purge>
void empty(std::vector<void *> &slots, Purge purge) {
    for (void *&p : slots) {
        purge(p);
        p = nullptr;
    }
}

// One pass of the pattern over a live set.
template <typename Reserve, typename Purge>
void runpattern(const std::vector<Step> &pattern, std::vector<void *> &slots, Reserve reserve, Purge purge) {
    for (const Step &s : pattern) {
        purge(slots[s.slot]);
        slots[s.slot] = reserve(s);
    }
    benchmark::DoNotOptimize(slots.data());
}

template <typename Reserve, typename Purge>
void replay(benchmark::State &state, Reserve reserve, Purge purge) {
    uint32_t live = uint32_t(state.range(0));
    std::vector<Step> pattern = makepattern(live, uint32_t(state.thread_index()));
    std::vector<void *> slots(live, nullptr);
    fill(pattern, slots, reserve);
    for (auto _ : state)
        runpattern(pattern, slots, reserve, purge);
    empty(slots, purge);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pattern.size()));
}

void BM_reservememadr(benchmark::State &state) {
    if (!poolready()) {
        state.SkipWithError("no pool");
        return;
    }
    replay(state, reserveclass, purgeclass);
    if (state.thread_index() == 0 && !validatememory())
        state.SkipWithError("class 0 corrupted");
}

// The same with the class finding its blocks by walking its free list, as
// it did before it had an index: the same blocks, found the slow way.
void BM_reservememadr_walk(benchmark::State &state) {
    if (!poolready()) {
        state.SkipWithError("no pool");
        return;
    }
    setmemclasswalk(0, 1);
    BM_reservememadr(state);
    setmemclasswalk(0, 0);
}

void BM_malloc(benchmark::State &state) {
    replay(state, reservemalloc, purgemalloc);
}

double threadseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One pass, timed.
template <typename Reserve, typename Purge>
double pass(const std::vector<Step> &pattern, std::vector<void *> &slots, Reserve reserve, Purge purge) {
    double start = threadseconds();
    runpattern(pattern, slots, reserve, purge);
    return threadseconds() - start;
}

// The class and malloc, each with its own live set of the same pattern, one
// pass each a turn, the order swapped every turn. The counter "ratio" is the
// median over the turns of malloc's time over the class's (above 1: the
// class is faster); "class" and "malloc" are the median nanoseconds of a
// purge and a reservation.
void BM_paired(benchmark::State &state) {
    if (!poolready()) {
        state.SkipWithError("no pool");
        return;
    }
    uint32_t live = uint32_t(state.range(0));
    std::vector<Step> pattern = makepattern(live, 0);
    std::vector<void *> ours(live), theirs(live);
    // The turns' records are made before the live sets, so that they do
    // not grow among malloc's blocks while it is timed.
    std::vector<double> ratios, classtimes, malloctimes;
    for (auto *v : {&ratios, &classtimes, &malloctimes})
        v->reserve(size_t(state.max_iterations));
    fill(pattern, ours, reserveclass);
    fill(pattern, theirs, reservemalloc);
    bool classfirst = true;
    for (auto _ : state) {
        double c, m;
        if (classfirst) {
            c = pass(pattern, ours, reserveclass, purgeclass);
            m = pass(pattern, theirs, reservemalloc, purgemalloc);
        } else {
            m = pass(pattern, theirs, reservemalloc, purgemalloc);
            c = pass(pattern, ours, reserveclass, purgeclass);
        }
        classfirst = !classfirst;
        if (c > 0) {
            ratios.push_back(m / c);
            classtimes.push_back(c);
            malloctimes.push_back(m);
        }
    }
    empty(ours, purgeclass);
    empty(theirs, purgemalloc);
    if (!validatememory()) {
        state.SkipWithError("class 0 corrupted");
        return;
    }
    if (ratios.empty())
        return;
    state.counters["ratio"] = median(ratios);
    state.counters["class"] = median(classtimes) * 1e9 / double(pattern.size());
    state.counters["malloc"] = median(malloctimes) * 1e9 / double(pattern.size());
}

constexpr int64_t LIVE[] = {64, 256, 1024, 4096, 16384};
constexpr int64_t SHARED = 4096;   // blocks per thread when two share the class
constexpr int64_t WALKED = 4096;   // the walk beyond this takes minutes

void registerall() {
    for (int64_t n : LIVE) {
        benchmark::RegisterBenchmark("BM_reservememadr", BM_reservememadr)->Arg(n);
        benchmark::RegisterBenchmark("BM_malloc", BM_malloc)->Arg(n);
        if (n <= WALKED)
            benchmark::RegisterBenchmark("BM_reservememadr_walk", BM_reservememadr_walk)->Arg(n);
    }
    benchmark::RegisterBenchmark("BM_reservememadr", BM_reservememadr)->Arg(SHARED)->Threads(2)->UseRealTime();
    benchmark::RegisterBenchmark("BM_malloc", BM_malloc)->Arg(SHARED)->Threads(2)->UseRealTime();
    // Enough turns for a steady median: each is two passes of 8,192 steps.
    for (int64_t n : LIVE)
        benchmark::RegisterBenchmark("BM_paired", BM_paired)->Arg(n)->MinTime(2.0);
}

}  // namespace

int main(int argc, char **argv) {
    // malloc gives the top of its heap back to the system after a large
    // free only while nothing else lies above it, so with a few live blocks
    // its speed would depend on where the benchmark's own records happen to
    // lie (a system call every few steps, or none). It is held to keeping
    // its heap, as a program with other allocations finds it; the class
    // never gives memory back either.
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    registerall();
    std::vector<RatioPair> pairs;
    for (int64_t n : LIVE)
        pairs.push_back({"BM_reservememadr/" + std::to_string(n), "BM_malloc/" + std::to_string(n)});
    for (int64_t n : LIVE)
        if (n <= WALKED)
            pairs.push_back({"BM_reservememadr_walk/" + std::to_string(n), "BM_malloc/" + std::to_string(n)});
    std::string shared = "/";
    shared += std::to_string(SHARED);
    shared += "/real_time/threads:2";
    pairs.push_back({"BM_reservememadr" + shared, "BM_malloc" + shared});
    int result = runwithratios(argc, argv, pairs);
    deinitmem();
    return result;
}
