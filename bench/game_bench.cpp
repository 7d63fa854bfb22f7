// A whole headless computer-against-computer game on the generated league
// and motion set: the set-up, nine innings through the loop and the play
// states (real pitches, swings and calls; balls in play settled by the
// stand-in until fielding and running come). Reports logic ticks per second
// and games per second; real time is 60 ticks a second. The same game with
// the game sound and the commentary live, through the sound library on the
// capture backend, shows what they cost.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <cstring>
#include <string>

#include "audio/audio.h"
#include "audio/gamesound.h"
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
#include "drivers/sounddriver.h"
#include "gamesound/core.h"
#include "gamesound/events.h"
#include "gamesound/pbp.h"
#include "gamesound/pbpentries.h"
#include "gamesound/pbpsource.h"
#include "mix/sound.h"
#include "mix/soundplay.h"
#include "win/mainwin.h"
#include "win/threads.h"
#include "win/timer.h"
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

// The sound library on the capture backend with the generated effects and
// crowd banks, the game sound's entries and the commentary over an offset
// table in memory: the utterances go to the stream's queue as in the game,
// the mixer's output is drained every frame.
struct LiveSound {
    static inline std::vector<uint8_t> *Table = nullptr;   // what the commentary's load answers
    AudioSettings settings{65536, 65536, 65536, 65536, 0, 0};
    std::vector<ToolEntry> files = GEN_SoundFiles();
    std::vector<uint8_t> table;
    int8_t fxbank = -1;
    bool ok = false;
    LiveSound() {
        initthreads();
        setenv("VELMORA_AUDIO", "capture", 1);
        if (!plat_selectwindowbackend("headless") || !openmainwindow(640, 480, 0)) return;
        inittimer(100);
        SNDsetdriverfolder(VELMORA_DRIVER_DIR);
        SNDsetdrivername("kxcsnd");
        SNDsetvoices(24);
        if (SNDinit(SNDCAP_16STEREO | SNDCAP_22050, 0) != 0) return;
        for (ToolEntry &f : files)
            if (f.name == "ZSNDBANK.GEN") SNDbankadd(&fxbank, f.data.data(), uint32_t(f.data.size()));
        SoundRecords.effectsbank = fxbank;
        AudioOptions = &settings;
        CommentaryOn = 1;
        table.assign(size_t(3 * PBP_ClipEnd()), 0);
        for (int32_t n = 0; n < PBP_ClipEnd(); ++n) table[size_t(3 * n)] = uint8_t(n), table[size_t(3 * n + 1)] = uint8_t(n >> 8);
        ok = true;
    }
    void start() {
        GAMESOUND_Install();
        PbpStream = PbpStreamDefaults;
        PbpStream.idle = [] { return int32_t(1); };
        PbpStream.event = [](int32_t, int32_t) {};
        PbpStream.service = [] {};
        PbpStream.load = [](uint32_t *n) -> const uint8_t * {
            *n = uint32_t(Table->size());
            return Table->data();
        };
        PbpStream.release = [](const uint8_t *) {};
        Table = &table;
        PBP_Install();
    }
    void stop() {
        PBP_Shutdown();
        PBP_Uninstall();
        PbpStream = PbpStreamDefaults;
        SOUND_EntryHook = nullptr;
    }
    static void frame(uint32_t tick) {
        PBP_Update(1);
        if (tick % 3 == 0) SOUND_RunQueue(0, 3);
        if (tick % 60 == 0) {
            static int16_t buf[8192];
            iSNDstreamservice();
            while (iSNDcapture(buf, sizeof buf) > 0) {}
        }
    }
};

uint32_t playsounded(LiveSound &live, uint32_t seed) {
    std::memset(ControllerSides, INPUT_NOSIDE, sizeof ControllerSides);
    SETUP_StartCpuExhibition(3, 20);
    for (int32_t k = 0; k < 6; ++k) GameRandomState[size_t(k)] = seed * 2654435761u + uint32_t(k) * 40503u + 1;
    live.start();
    if (!GAME_Begin(0, 0)) return 0;
    GameArea.timing.frameTicks = 1;
    uint32_t ticks = 0;
    for (; ticks < 5000000 && GameArea.status.runstate == 1; ++ticks) {
        GAME_LogicTick();
        LiveSound::frame(ticks);
    }
    GAME_End(0);
    live.stop();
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

void BM_HeadlessGameSoundAndCommentary(benchmark::State &state) {
    prepare();
    static LiveSound live;
    if (!live.ok) {
        state.SkipWithError("the sound library did not start on the capture backend");
        return;
    }
    uint64_t ticks = 0;
    uint32_t seed = 1;
    for (auto _ : state) ticks += playsounded(live, seed++);
    state.counters["ticks_per_s"] = benchmark::Counter(double(ticks), benchmark::Counter::kIsRate);
    state.counters["games_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessGameSoundAndCommentary)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
