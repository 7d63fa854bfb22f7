// A whole regular season of the generated league simulated statistically
// and posted: 2,430 games of 162 a team, day by day, with the computer
// manager's pitching changes and the players' season statistics booked.
// Reports seconds a season and games a second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "cmn/abort.h"
#include "cmn/memory.h"
#include "cmn/random.h"
#include "data/nvram.h"
#include "data/playerdb.h"
#include "datatool.h"
#include "league/schedule.h"
#include "league/season.h"
#include "league/sim.h"
#include "lineup/lineup.h"
#include "plat/files.h"
#include "shell/paths.h"

namespace {

ToolBytes &players() {
    static ToolBytes p = GEN_PlayerFile(1998);
    return p;
}

void prepare() {
    static bool ready = false;
    if (ready) return;
    ready = true;
    char pattern[] = "/tmp/velmora-bench-XXXXXX";
    static std::string folder = mkdtemp(pattern);
    for (const ToolEntry &f : GEN_AllScheduleFiles()) TOOL_WriteFile((folder + "/" + f.name).c_str(), f.data);
    plat_setdriveroot('B', folder.c_str());
    if (!memisinitialised()) initdefaultmem();
    std::strcpy(DataFolder, "B:");
    PLAYERDB_LoadBuffer(players().data(), uint32_t(players().size()));
    setfatalexithandler([](const char *) {});
}

// A fresh league and a new 162-game season of computer teams.
bool newseason(uint32_t seed) {
    memset(Nvram, 0, sizeof(NVRAM));
    NVRAM_Init();
    for (int32_t dh = 0; dh < 2; ++dh) {
        ToolBytes file = GEN_LineupFile(players(), dh);
        NVRAM_ApplyLineupFile(file.data(), uint32_t(file.size()), dh);
    }
    GameSetupBlock.mode = 1;
    GameSetupBlock.errorsoption = 1;
    SimHooks = {LINEUP_ManagerMoves, LINEUP_ManagerMovesAll, nullptr};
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
    prepare();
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
