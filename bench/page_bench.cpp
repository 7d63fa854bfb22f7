// A front-end page's frame: the test page redrawn and shown whole against a
// frame in which one button look changed, on the 2D path (the library's zone
// manager on the headless display) and on the 3D-device path (the work
// window's zones copied to the software rasteriser's page). The speed ratio
// of the one-button frame against the full one should stay above 10. The
// display's present of the whole screen, the same for every frame, is not
// part of it.
#include <benchmark/benchmark.h>

#include <algorithm>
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
    bool device, redrawonly;
    // path 0: 2D, 1: 3D device, 2: 2D without the library's copy to the display
    explicit PageRun(int64_t path) : device(path == 1), redrawonly(path == 2) {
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
        if (device || redrawonly) {
            SceneDevice.kind = device ? SCENE_SOFTWARE : SCENE_NODEVICE;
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
    // The front end's part of a frame: the zones copied to the display and
    // redrawn. The display's own present of the whole screen (the headless
    // backend converts every pixel of the page) is the same for any frame
    // and left out.
    void frame() {
        if (redrawonly) {
            // What the zone manager's redraw step runs: the page drawn
            // under each of the frame's zones (into a memory page).
            setcurrentwindow(work);
            for (int32_t i = 0; i < zonecount(0); ++i) {
                const ZoneRect &z = zonelist(0)[i];
                setclip(z.minx, z.miny, std::min(z.maxx, 639) + 1, std::min(z.maxy, 479) + 1);
                FE_DrawAll();
            }
            ZoneManager.counts[0] = 0;
            return;
        }
        if (device) {
            setcurrentwindow(work);
            FE_ZoneFlip();
        } else {
            selectlibrarywindow();
            zoneflip();
        }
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
    PageRun run(state.range(0));
    for (auto _ : state) {
        FE_ZoneAdd(0, 0, 639, 479);
        run.frame();
    }
}

void BM_PageButton(benchmark::State &state) {
    if (!prepare())
        return state.SkipWithError("no art");
    PageRun run(state.range(0));
    FeElement *look = FE_FindByName(FePage.root, "PLAYN");
    for (auto _ : state) {
        FE_SetDirtyElem(look);
        FE_FlushDirty();
        run.frame();
    }
}

}  // namespace

// path 0: the 2D path; 1: the 3D-device path; 2: the 2D path's redraw alone.
BENCHMARK(BM_PageFull)->ArgName("path")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_PageButton)->ArgName("path")->Arg(0)->Arg(1)->Arg(2);

int main(int argc, char **argv) {
    return runwithratios(argc, argv,
                         {{"BM_PageButton/path:0", "BM_PageFull/path:0"},
                          {"BM_PageButton/path:1", "BM_PageFull/path:1"},
                          {"BM_PageButton/path:2", "BM_PageFull/path:2"}});
}
