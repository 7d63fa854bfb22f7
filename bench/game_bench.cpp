// A whole headless computer-against-computer game on the generated league
// and motion set: the set-up, nine innings through the loop and the play
// states (real pitches, swings and calls; balls in play settled by the
// stand-in until fielding and running come). Reports logic ticks per second
// and games per second; real time is 60 ticks a second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "ballgame/gamestate.h"
#include "ballgame/loop.h"
#include "ballgame/playstate.h"
#include "ballgame/random.h"
#include "ballgame/services.h"
#include "cmn/abort.h"
#include "cmn/memory.h"
#include "data/nvram.h"
#include "data/playerdb.h"
#include "datatool.h"
#include "ingame/controlsvc.h"
#include "ingame/replay.h"
#include "scriptedplayer.h"
#include "lineup/setup.h"
#include "plat/files.h"
#include "shell/paths.h"

namespace {

void prepare() {
    static bool ready = false;
    if (ready) return;
    ready = true;
    char pattern[] = "/tmp/velmora-bench-XXXXXX";
    static std::string folder = mkdtemp(pattern);
    for (const ToolEntry &f : GEN_MotionSet()) TOOL_WriteFile((folder + "/" + f.name).c_str(), f.data);
    plat_setdriveroot('B', folder.c_str());
    if (!memisinitialised()) initdefaultmem();
    std::strcpy(DataFolder, "B:");
    static ToolBytes players = GEN_PlayerFile(1998);
    PLAYERDB_LoadBuffer(players.data(), uint32_t(players.size()));
    NVRAM_Init();
    for (int32_t dh = 0; dh < 2; ++dh) {
        ToolBytes file = GEN_LineupFile(players, dh);
        NVRAM_ApplyLineupFile(file.data(), uint32_t(file.size()), dh);
    }
    setfatalexithandler([](const char *) {});
}

// A computer game, or (person) one with the controls in and a scripted
// person on the keyboard playing the home side.
uint32_t playgame(uint32_t seed, bool person = false) {
    std::memset(ControllerSides, INPUT_NOSIDE, sizeof ControllerSides);
    if (person) ControllerSides[0] = 0;
    SETUP_StartCpuExhibition(3, 20);
    if (person) INPUT_InstallServices();
    for (int32_t k = 0; k < 6; ++k) GameRandomState[size_t(k)] = seed * 2654435761u + uint32_t(k) * 40503u + 1;
    if (!GAME_Begin(0, 0)) return 0;
    GameArea.timing.frameTicks = 1;
    ScriptedPlayer player{0, 0};
    uint32_t ticks = 0;
    for (; ticks < 5000000 && GameArea.status.runstate == 1; ++ticks) {
        if (person) player();
        GAME_LogicTick();
    }
    ScriptedPlayer::clear();
    GAME_End(0);
    return ticks;
}

void BM_HeadlessGame(benchmark::State &state) {
    prepare();
    uint64_t ticks = 0;
    uint32_t seed = 1;
    for (auto _ : state) ticks += playgame(seed++);
    state.counters["ticks_per_s"] = benchmark::Counter(double(ticks), benchmark::Counter::kIsRate);
    state.counters["games_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["x_realtime"] = benchmark::Counter(double(ticks) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessGame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_HeadlessGameScriptedSide(benchmark::State &state) {
    prepare();
    uint64_t ticks = 0;
    uint32_t seed = 1;
    for (auto _ : state) ticks += playgame(seed++, true);
    state.counters["ticks_per_s"] = benchmark::Counter(double(ticks), benchmark::Counter::kIsRate);
    state.counters["games_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["x_realtime"] = benchmark::Counter(double(ticks) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessGameScriptedSide)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
