// One frame of the empty park (park 0 by day with its stands, scoreboard,
// towers and field, no players) at 640 x 480 x 16 through each driver
// loaded as the program loads it, the software road and the accelerator
// road, with the view turning every frame and standing still, against a
// memset of the page's 614,400 bytes; each pass's share of the moving frame
// on each road is printed after the runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ballgame/gamestate.h"
#include "cmn/memory.h"
#include "cmn/ticks.h"
#include "datatool.h"
#include "grodx/grodex.h"
#include "grodx/hal.h"
#include "parkview.h"
#include "plat/files.h"
#include "plat/window.h"
#include "ratios.h"
#include "scene/camera.h"
#include "scene/scene.h"
#include "scene/textures.h"
#include "scene/view.h"
#include "shell/paths.h"
#include "win/display.h"
#include "win/shape.h"
#include "win/threads.h"
#include "win/window.h"

namespace {

// Road names the driver now running and is empty when there is none; start, stop and timepass go
// by it. Folder is the temporary directory with the park's files, made once and deleted at the end
// of main.
std::string Folder, Road;
Window *Background, *Frame;

// Takes things down in the reverse of the order start builds them: view and camera, then the
// windows, then graphics, and the driver's library last. With Road empty it does nothing, so start
// and main can call it whatever ran before.
void stop() {
    if (Road.empty()) return;
    PARKVIEW_Stop();
    CAMERA_Shutdown();
    if (Background) removewindow(Background);
    if (Frame) removewindow(Frame);
    Background = Frame = nullptr;
    restoregraphics();
    restorehal();
    GRODEX_closedll();
    Road.clear();
}

// Asking for the road already running keeps it, so repeated entries into one benchmark do not
// rebuild the park. Another road stops the first before it loads.
bool start(const std::string &road) {
    if (road == Road) return true;
    stop();
    static bool once = false;
    if (!once) {
        once = true;
        initthreads();
        initdefaultmem();
        plat_selectwindowbackend("headless");
        char pattern[] = "/tmp/velmora-bench-XXXXXX";
        // mkdtemp writes the chosen name over the X's, so pattern holds the real path from here
        // on.
        if (!mkdtemp(pattern)) return false;
        Folder = pattern;
        plat_setdriveroot('P', pattern);
        std::strcpy(DataFolder, "P:");
        std::strcpy(StadiumArtFolder1, "P:");
        PARKVIEW_Files(0, true, [](const std::string &name, const ToolBytes &bytes) {
            TOOL_WriteFile((Folder + "/" + name).c_str(), bytes);
        });
    }
    GRODEX_setdriverfolder(VELMORA_DRIVER_DIR);
    DisplayFlags = 20;
    DisplayPages = 2;
    // The order matters: the driver is chosen first, then the layer over it starts, then the 640 x
    // 480 page. The first failure ends the chain.
    if (!GRODEX_setdriver(("!" + road).c_str()) || !inithal() || !initgraphics(640, 480, 16)) return false;
    auto &t = GrodexDriverTable;
    t.window(2);
    if (GrodexLock *lock = t.lockwindow()) {
        // Stepping back by one ShapeHeader gives the header that lies directly before the locked
        // pixels, so the frame's window is laid on the driver's own page.
        Frame = TEX_WindowOnShape(reinterpret_cast<const ShapeHeader *>(lock->pixels) - 1);
        t.unlockwindow(lock);
    }
    Background = createwindow(640, 480, 16, 0);
    // Both roads begin at the same tick, and each timed frame moves it on by 2.
    TimerTicks = 1000;
    if (!PARKVIEW_Start(0, road == "softtri" ? SCENE_SOFTWARE : 5, 1, Frame, Background)) return false;
    Road = road;
    return true;
}

// Time from one pass's start to the next's, summed by road and pass.
std::map<std::string, double> Shares;
std::string Pass;
std::chrono::steady_clock::time_point PassStart;
// Charges the time since the last call to the pass that call named. Calls for A at 0 ms, B at 2 ms
// and null at 5 ms give A 2 ms and B 3 ms. The null at the end of a frame closes its last pass, so
// time between frames is charged to none.
void timepass(const char *pass) {
    auto now = std::chrono::steady_clock::now();
    if (!Pass.empty()) Shares[Road + " " + Pass] += std::chrono::duration<double>(now - PassStart).count();
    Pass = pass ? pass : "";
    PassStart = now;
}

BENCHMARK(BENCH_MemsetPage)->Name("BM_Memset");

void frames(benchmark::State &state, const char *road, bool moving) {
    if (!start(road)) return state.SkipWithError("the driver or the park did not start");
    int32_t turn = 0;
    PARKVIEW_Named(0, "home");
    for (int32_t i = 0; i < 3; i++) SCENE_DrawFrame();   // still from here on
    // Set only after the three untimed frames, so the shares hold timed moving frames alone. In
    // the still runs Pass stays empty and timepass adds nothing.
    if (moving) SceneTrace = timepass;
    for (auto _ : state) {
        // The turn is raised before it is used, so the first timed frame already has a new view.
        if (moving) PARKVIEW_Circle(turn += 64);
        SCENE_DrawFrame();
        TimerTicks += 2;
        timepass(nullptr);
    }
    SceneTrace = nullptr;
    Pass.clear();
}
void BM_MovingView_Software(benchmark::State &state) { frames(state, "softtri", true); }
void BM_StillView_Software(benchmark::State &state) { frames(state, "softtri", false); }
void BM_MovingView_Accelerator(benchmark::State &state) { frames(state, "dx6", true); }
void BM_StillView_Accelerator(benchmark::State &state) { frames(state, "dx6", false); }
BENCHMARK(BM_MovingView_Software);
BENCHMARK(BM_StillView_Software);
BENCHMARK(BM_MovingView_Accelerator);
BENCHMARK(BM_StillView_Accelerator);

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"BM_MovingView_Software", "BM_Memset"},
                            {"BM_StillView_Software", "BM_Memset"},
                            {"BM_MovingView_Accelerator", "BM_Memset"},
                            {"BM_StillView_Accelerator", "BM_Memset"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The last road is still running here, since start stops a road only to change it. It has to
    // go before the folder it was loaded from is deleted.
    stop();
    for (const char *road : {"softtri", "dx6"}) {
        double total = 0;
        // The keys are road, space, pass. The space in the prefix keeps one road's name from
        // matching a longer name that begins the same way.
        for (auto &s : Shares)
            if (s.first.rfind(std::string(road) + " ", 0) == 0) total += s.second;
        // A road left out by a benchmark filter has no shares; skipping it also avoids a division
        // by zero.
        if (total <= 0) continue;
        printf("\nshare of the moving frame by pass on %s (from its start to the next traced pass):\n", road);
        for (auto &s : Shares)
            if (s.first.rfind(std::string(road) + " ", 0) == 0)
                printf("  %-36s %5.1f%%\n", s.first.c_str() + std::strlen(road) + 1, 100 * s.second / total);
    }
    fflush(stdout);
    // With an error code remove_all reports a failure there and does not throw, so a leftover
    // folder does not change the exit status.
    std::error_code ec;
    if (!Folder.empty()) std::filesystem::remove_all(Folder, ec);
    return 0;
}
