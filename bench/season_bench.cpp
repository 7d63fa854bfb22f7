// A whole regular season of the generated league simulated statistically
// and posted: 2,430 games of 162 a team, day by day, with the computer
// manager's pitching changes and the players' season statistics booked.
// Reports seconds a season and games a second.
#include <benchmark/benchmark.h>

#include "leaguebench.h"

#include "cmn/random.h"
#include "league/schedule.h"
#include "league/season.h"

namespace {

// A fresh league and a new 162-game season of computer teams.
bool newseason(uint32_t seed) {
    benchfreshleague();
    GameSetupBlock.mode = 1;
    GameSetupBlock.errorsoption = 1;
    seedrandom(seed);
    SeasonChoices c = {};
    c.length = 3;
    c.innings = 4;
    c.playoff = 3;
    return SEASON_Create(&c) == 1;
}

int64_t postedgames() {
    int64_t n = 0;
    for (int32_t t = 0; t < SEASON_LEAGUETEAMS; ++t) n += SEASON_State()->teams[t].played;
    return n / 2;
}

void BM_SimulatedSeason(benchmark::State &state) {
    benchprepareleague();
    uint32_t seed = 1;
    int64_t games = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bool ready = newseason(seed++);
        state.ResumeTiming();
        if (!ready) {
            state.SkipWithError("no season");
            break;
        }
        for (int32_t guard = 0; guard < 400 && !SCHEDULE_IsSeasonOver(); ++guard)
            if (SIM_PlayDay(nullptr) < 0) break;
        games += postedgames();
    }
    state.counters["games_per_s"] = benchmark::Counter(double(games), benchmark::Counter::kIsRate);
    state.counters["games_per_season"] =
        benchmark::Counter(state.iterations() ? double(games) / double(state.iterations()) : 0.0);
}
BENCHMARK(BM_SimulatedSeason)->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace
