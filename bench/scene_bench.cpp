// One frame of the empty park (no stands: the field, its markings and the
// sky) at 640 x 480 x 16 through the software driver loaded as the program
// loads it, with the view turning every frame and standing still, against a
// memset of the page's 614,400 bytes; each pass's share of the moving frame
// is printed after the runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ballgame/gamestate.h"
#include "cmn/memory.h"
#include "cmn/ticks.h"
#include "data/nvram.h"
#include "grodx/grodex.h"
#include "grodx/hal.h"
#include "plat/window.h"
#include "ratios.h"
#include "scene/scene.h"
#include "scene/view.h"
#include "win/display.h"
#include "win/threads.h"
#include "win/window.h"

namespace {

Window *Background, *Frame;

bool start() {
    static int ok = -1;
    if (ok >= 0) return ok;
    initthreads();
    initdefaultmem();
    plat_selectwindowbackend("headless");
    GRODEX_setdriverfolder(VELMORA_DRIVER_DIR);
    DisplayFlags = 20;
    DisplayPages = 2;
    ok = GRODEX_setdriver("!softtri") && inithal() && initgraphics(640, 480, 16);
    if (!ok) return ok;
    memset(&GameArea, 0, sizeof GameArea);
    GameSetupBlock.graphics[GFX_PLAYERDETAIL] = 2;
    GameSetupBlock.graphics[GFX_SHADOWDETAIL] = 1;
    GameSetupBlock.graphics[GFX_FILTERING] = 1;
    GameSetupBlock.timeofday = 1;
    GameSetupBlock.lighting = 2;
    TimerTicks = 1000;
    Background = createwindow(640, 480, 16, 0);
    Frame = createwindow(640, 480, 16, 0);
    SceneDevice = SceneDeviceRecord{SCENE_SOFTWARE, 0, 0, Frame, Background, nullptr, nullptr, nullptr, nullptr};
    SCENE_SetupStadium();
    return ok;
}

void view(uint16_t yaw) {
    ViewBlock v{};
    v.yaw = yaw;
    v.pitch = 65000;
    v.eyey = 160;
    v.eyez = 2400;
    v.halfh = LENS_NORMALH;
    v.halfv = LENS_HALFV;
    VIEW_Set(&v);
}

// Time from one pass's start to the next's, summed by pass.
std::map<std::string, double> Shares;
const char *Pass;
std::chrono::steady_clock::time_point PassStart;
void timepass(const char *pass) {
    auto now = std::chrono::steady_clock::now();
    if (Pass) Shares[Pass] += std::chrono::duration<double>(now - PassStart).count();
    Pass = pass;
    PassStart = now;
}

BENCHMARK(BENCH_MemsetPage)->Name("BM_Memset");

void frames(benchmark::State &state, bool moving) {
    if (!start()) return state.SkipWithError("softtri not loaded");
    uint16_t yaw = 0x8000;
    view(yaw);
    for (int32_t i = 0; i < 3; i++) SCENE_DrawFrame();   // still from here on
    if (moving) SceneTrace = timepass;
    for (auto _ : state) {
        if (moving) view(yaw += 64);
        SCENE_DrawFrame();
        TimerTicks += 2;
        timepass(nullptr);
    }
    SceneTrace = nullptr;
    Pass = nullptr;
}
void BM_MovingView(benchmark::State &state) { frames(state, true); }
void BM_StillView(benchmark::State &state) { frames(state, false); }
BENCHMARK(BM_MovingView);
BENCHMARK(BM_StillView);

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"BM_MovingView", "BM_Memset"}, {"BM_StillView", "BM_Memset"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    double total = 0;
    for (auto &s : Shares) total += s.second;
    if (total > 0) {
        printf("\nshare of the moving frame by pass (from its start to the next traced pass):\n");
        for (auto &s : Shares) printf("  %-36s %5.1f%%\n", s.first.c_str(), 100 * s.second / total);
    }
    fflush(stdout);
    if (Frame) {
        restoregraphics();
        restorehal();
        stophal(1);
    }
    return 0;
}
