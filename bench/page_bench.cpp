// A front-end page's frame: the test page redrawn and shown whole against a
// frame in which one button look changed, on the 2D path (the library's zone
// manager on the headless display) and on the 3D-device path (the work
// window's zones copied to the software rasteriser's page). The speed ratio
// of the one-button frame against the full one should stay above 10.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "cmn/memory.h"
#include "datatool.h"
#include "font/font.h"
#include "frontend/draw.h"
#include "frontend/elemdirty.h"
#include "frontend/elemops.h"
#include "frontend/images.h"
#include "frontend/layout/fel.h"
#include "frontend/pageview.h"
#include "frontend/zones.h"
#include "grodx/grodex.h"
#include "grodx/hal.h"
#include "plat/window.h"
#include "ratios.h"
#include "scene/scene.h"
#include "win/display.h"
#include "win/threads.h"
#include "win/window.h"

namespace {

ToolBytes Common;
std::string Layout;

bool prepare() {
    if (!Common.empty())
        return true;
    std::string error;
    FrontStyle style;
    if (!GEN_ReadFrontStyle(std::string(VELMORA_SOURCE_DIR) + "/tools/layouts/style.inc", style, error) ||
        !GEN_CommonArchive(style, Common, error) ||
        !GEN_ExpandLayout(std::string(VELMORA_SOURCE_DIR) + "/tests/frontend/pages/testpage.fel", Layout, error)) {
        fprintf(stderr, "page_bench: %s\n", error.c_str());
        return false;
    }
    return true;
}

// The display for a path, the page opened on it and its first frames shown.
struct PageRun {
    Window *work = nullptr;
    bool device;
    explicit PageRun(bool device3d) : device(device3d) {
        initdefaultmem();
        initthreads();
        plat_selectwindowbackend("headless");
        if (device) {
            GRODEX_setdriverfolder(VELMORA_DRIVER_DIR);
            GRODEX_setdriver("!softtri");
            inithal();
        }
        DisplayFlags = 20;
        DisplayPages = 2;
        initgraphics(640, 480, 16);
        cleartextstate();
        FeArchiveHook = nullptr;
        FE_ClearPageState();
        SceneDevice = {};
        if (device) {
            SceneDevice.kind = SCENE_SOFTWARE;
            work = createwindow(640, 480, 16, 0);
            FeDisplay.work = work;
            setcurrentwindow(work);
        } else {
            selectlibrarywindow();
        }
        void *block = reservememadr("zcommon", int32_t(Common.size()), 0);
        memcpy(block, Common.data(), Common.size());
        FeFiles.common = {block, uint32_t(Common.size())};
        char why[256];
        FE_OpenPageView(Layout.data(), uint32_t(Layout.size()), "testpage.fel", why, sizeof why);
        for (int32_t i = 0; i < FePage.drawcount; ++i)
            FePage.drawlist[i]->flags &= ~FEF_CHANGED;
        FE_ZoneInit(FE_DrawAll, FE_PAGEZONES);
        for (int32_t i = 0; i < 3; ++i)
            frame();
    }
    void frame() {
        if (!device)
            selectlibrarywindow();
        FE_Present();
    }
    ~PageRun() {
        FE_ClosePageView();
        FE_FreeCommonArchives();
        zonefree();
        clearcurrentwindow();
        if (work)
            removewindow(work);
        FeDisplay = {};
        SceneDevice = {};
        cleartextstate();
        restoregraphics();
        if (device) {
            restorehal();
            GRODEX_closedll();
        }
        DisplayFlags = 0;
        deinitmem();
    }
};

void BM_PageFull(benchmark::State &state) {
    if (!prepare())
        return state.SkipWithError("no art");
    PageRun run(state.range(0) != 0);
    for (auto _ : state) {
        FE_ZoneAdd(0, 0, 639, 479);
        run.frame();
    }
}

void BM_PageButton(benchmark::State &state) {
    if (!prepare())
        return state.SkipWithError("no art");
    PageRun run(state.range(0) != 0);
    FeElement *look = FE_FindByName(FePage.root, "PLAYN");
    for (auto _ : state) {
        FE_SetDirtyElem(look);
        FE_FlushDirty();
        run.frame();
    }
}

}  // namespace

BENCHMARK(BM_PageFull)->ArgName("device")->Arg(0)->Arg(1);
BENCHMARK(BM_PageButton)->ArgName("device")->Arg(0)->Arg(1);

int main(int argc, char **argv) {
    return runwithratios(argc, argv,
                         {{"BM_PageButton/device:0", "BM_PageFull/device:0"},
                          {"BM_PageButton/device:1", "BM_PageFull/device:1"}});
}
