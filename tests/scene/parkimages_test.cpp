// The generated parks drawn through both drivers loaded as the program
// loads them, headless, and compared with golden pictures: park 0 by day and
// by night from behind home plate, centre field, the blimp and the
// first-base stands, the dome, dusk, and one picture at 640 x 480.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ballgame/gamestate.h"
#include "cmn/memory.h"
#include "cmn/ticks.h"
#include "grodx/grodex.h"
#include "grodx/hal.h"
#include "parkview.h"
#include "plat/window.h"
#include "scene/camera.h"
#include "scene/textures.h"
#include "shell/paths.h"
#include "support/golden.h"
#include "support/tempfolder.h"
#include "win/display.h"
#include "win/shape.h"
#include "win/threads.h"
#include "win/window.h"

namespace {

struct Picture {
    int32_t park, timeofday;
    const char *view;
    int32_t width, height;
};
const Picture Pictures[] = {
    {0, 1, "home", 320, 240},      {0, 1, "centre", 320, 240}, {0, 1, "blimp", 320, 240},
    {0, 1, "firstbase", 320, 240}, {0, 3, "home", 320, 240},   {0, 3, "centre", 320, 240},
    {0, 3, "blimp", 320, 240},     {0, 3, "firstbase", 320, 240}, {8, 1, "home", 320, 240},
    {0, 2, "home", 320, 240},      {0, 1, "home", 640, 480},
};

struct ParkPictures : testing::TestWithParam<const char *> {
    TempFolder data{'P'};
    void SetUp() override {
        initdefaultmem();
        initthreads();
        ASSERT_TRUE(plat_selectwindowbackend("headless"));
        GRODEX_setdriverfolder(VELMORA_DRIVER_DIR);
        ASSERT_TRUE(GRODEX_setdriver((std::string("!") + GetParam()).c_str()));
        DisplayFlags = 20;
        DisplayPages = 2;
        ASSERT_EQ(inithal(), 1);
        std::strcpy(DataFolder, "P:");
        std::strcpy(StadiumArtFolder1, "P:");
    }
    void TearDown() override {
        StadiumArtFolder1[0] = 0;
        restorehal();
        GRODEX_closedll();
        DisplayFlags = 0;
        EXPECT_EQ(validatememory(), 1);
        deinitmem();
    }
    int32_t kind() const { return std::string(GetParam()) == "softtri" ? SCENE_SOFTWARE : 5; }
};

INSTANTIATE_TEST_SUITE_P(Roads, ParkPictures, testing::Values("softtri", "dx6"));

TEST_P(ParkPictures, MatchTheirGoldenPictures) {
    for (const Picture &p : Pictures) {
        const std::string name = std::string("park/pk") + (p.park < 10 ? "0" : "") + std::to_string(p.park) + "-" +
                                 (p.timeofday == 1 ? "day" : p.timeofday == 2 ? "dusk" : "night") + "-" + p.view +
                                 "-" + std::to_string(p.width) + "-" + GetParam();
        SCOPED_TRACE(name);
        PARKVIEW_Files(p.park, kind() == SCENE_SOFTWARE,
                       [&](const std::string &file, const ToolBytes &bytes) { data.write(file, bytes); });
        ASSERT_EQ(initgraphics(p.width, p.height, 16), 1);
        auto &t = GrodexDriverTable;
        t.window(2);
        GrodexLock *lock = t.lockwindow();
        ASSERT_NE(lock, nullptr);
        Window *frame = TEX_WindowOnShape(reinterpret_cast<const ShapeHeader *>(lock->pixels) - 1);
        t.unlockwindow(lock);
        ASSERT_NE(frame, nullptr);
        Window *background = createwindow(p.width, p.height, 16, 0);
        ASSERT_TRUE(PARKVIEW_Start(p.park, kind(), p.timeofday, frame, background)) << STADIUM_Error;
        ASSERT_TRUE(PARKVIEW_Named(p.park, p.view));
        TimerTicks = 1000;
        // The first frame after set-up draws no sky; the second is the
        // software road's still background.
        for (int32_t i = 0; i < 3; ++i) {
            SCENE_DrawFrame();
            TimerTicks += 2;
        }
        setcurrentwindow(frame);
        EXPECT_TRUE(matchesgolden(name));
        clearcurrentwindow();
        PARKVIEW_Stop();
        CAMERA_Shutdown();
        removewindow(background);
        removewindow(frame);
        restoregraphics();
    }
}

}  // namespace
