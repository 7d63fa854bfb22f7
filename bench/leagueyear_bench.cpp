// A whole league year of the generated league: a 162-game season simulated
// with the computer clubs' trades, standings, awards, the playoffs to a
// champion and a 30-team computer draft; and the draft alone. Reports
// seconds a year and seconds a draft.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "cmn/abort.h"
#include "cmn/memory.h"
#include "data/nvram.h"
#include "data/playerdb.h"
#include "datatool.h"
#include "league/draft.h"
#include "league/leagueyear.h"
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

void freshleague() {
    memset(Nvram, 0, sizeof(NVRAM));
    NVRAM_Init();
    for (int32_t dh = 0; dh < 2; ++dh) {
        ToolBytes file = GEN_LineupFile(players(), dh);
        NVRAM_ApplyLineupFile(file.data(), uint32_t(file.size()), dh);
    }
    SimHooks = {LINEUP_ManagerMoves, LINEUP_ManagerMovesAll, nullptr};
}

void BM_LeagueYear(benchmark::State &state) {
    prepare();
    uint32_t seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        freshleague();
        state.ResumeTiming();
        LeagueYearChoices c = {seed++, 3, 4, 3, 1, 0};
        LeagueYearResult r;
        if (!LEAGUE_PlayYear(&c, &r)) state.SkipWithError("no season");
        benchmark::DoNotOptimize(r.hash);
    }
}
BENCHMARK(BM_LeagueYear)->Unit(benchmark::kMillisecond);

void BM_ComputerDraft(benchmark::State &state) {
    prepare();
    freshleague();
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
