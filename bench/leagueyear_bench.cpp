// A whole league year of the generated league: a 162-game season simulated
// with the computer clubs' trades, standings, awards, the playoffs to a
// champion and a 30-team computer draft; and the draft alone. Reports
// seconds a year and seconds a draft.
#include <benchmark/benchmark.h>

#include "leaguebench.h"

#include "league/draft.h"
#include "league/leagueyear.h"
#include "league/season.h"

namespace {

void BM_LeagueYear(benchmark::State &state) {
    benchprepareleague();
    uint32_t seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        benchfreshleague();
        state.ResumeTiming();
        LeagueYearChoices c = {seed++, 3, 4, 3, 1, 0};
        LeagueYearResult r;
        if (!LEAGUE_PlayYear(&c, &r)) state.SkipWithError("no season");
        benchmark::DoNotOptimize(r.hash);
    }
}
BENCHMARK(BM_LeagueYear)->Unit(benchmark::kMillisecond);

void BM_ComputerDraft(benchmark::State &state) {
    benchprepareleague();
    benchfreshleague();
    SeasonChoices c = {};
    c.length = 0;
    c.innings = 4;
    SEASON_Create(&c);
    for (auto _ : state) {
        Draft.exhibition = 0;
        DRAFT_Open(nullptr);
        DRAFT_RunComputer();
        DRAFT_Apply();
    }
}
BENCHMARK(BM_ComputerDraft)->Unit(benchmark::kMillisecond);

}  // namespace
