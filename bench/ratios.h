// A console reporter that also prints, once every benchmark has run, how
// fast each benchmark ran beside the one it is measured against: the
// yardstick's time divided by its own, so above 1 means faster. Runs with
// more than one thread compare wall time (the threads share the work), the
// others CPU time; with --benchmark_repetitions, medians. A benchmark that
// measures its ratio itself (timing both sides in turns) reports it as the
// counter "ratio", printed as it stands.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct RatioPair {
    std::string name;        // the benchmark, as reported
    std::string yardstick;   // the one it is measured against
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // wall: compare wall time throughout (a peer that draws on a thread of
    // its own spends CPU time where the calling thread's clock misses it).
    explicit RatioReporter(std::vector<RatioPair> pairs, bool wall = false) : pairs_(std::move(pairs)), wall_(wall) {}

    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the median stands for the benchmark.
        for (const Run &r : runs) {
            if (r.error_occurred || r.iterations <= 0)
                continue;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median")
                continue;
            std::string name = r.run_type == Run::RT_Aggregate ? r.run_name.str() : r.benchmark_name();
            times_[name] = wall_ || r.threads > 1 ? r.GetAdjustedRealTime() : r.GetAdjustedCPUTime();
            auto ratio = r.counters.find("ratio");
            if (ratio != r.counters.end())
                ownratio(r.run_name.function_name + "/" + r.run_name.args, ratio->second.value);
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-48s %-32s %s\n", "benchmark", "against", "speed ratio");
        for (const RatioPair &p : pairs_) {
            auto a = times_.find(p.name), b = times_.find(p.yardstick);
            if (a == times_.end() || b == times_.end() || a->second <= 0)
                continue;
            std::printf("%-48s %-32s %.2f\n", p.name.c_str(), p.yardstick.c_str(), b->second / a->second);
        }
        for (const auto &[name, ratio] : own_)
            std::printf("%-48s %-32s %.2f\n", name.c_str(), "(both in turns)", ratio);
    }

private:
    // Kept in the order the benchmarks ran; a later run of the same name
    // (the median after the repetitions) takes the place of the earlier.
    void ownratio(const std::string &name, double ratio) {
        for (auto &entry : own_)
            if (entry.first == name) {
                entry.second = ratio;
                return;
            }
        own_.emplace_back(name, ratio);
    }

    std::vector<RatioPair> pairs_;
    bool wall_ = false;
    std::map<std::string, double> times_;
    std::vector<std::pair<std::string, double>> own_;
};

// Runs the registered benchmarks with the reporter; the pairs come last so
// that they can name what registration made.
// The yardstick of the drawing benchmarks: a 640 x 480 16-bit page filled
// by memset.
inline void BENCH_MemsetPage(benchmark::State &state) {
    std::vector<uint16_t> page(640 * 480);
    for (auto _ : state) {
        memset(page.data(), 0x5A, page.size() * 2);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 640 * 480 * 2);
}

inline int runwithratios(int argc, char **argv, const std::vector<RatioPair> &pairs) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(pairs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
