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
#include "win/pixels.h"
#include "win/window.h"

namespace {

// Time of day is 1 for day, 2 for dusk and 3 for night, as the golden name spells it. The view
// string both selects the camera and forms part of that name.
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

// Each test runs once for each driver name. The backend, driver folder and driver are chosen
// before inithal, which brings up the display through them.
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
    // The hal is shut down while the driver is still loaded, and memory is checked last, just
    // before the heap goes.
    void TearDown() override {
        StadiumArtFolder1[0] = 0;
        restorehal();
        GRODEX_closedll();
        DisplayFlags = 0;
        EXPECT_EQ(validatememory(), 1);
        deinitmem();
    }
    // The scene's device kind has to match the loaded driver: softtri takes the software road and
    // the other driver kind 5.
    int32_t kind() const { return std::string(GetParam()) == "softtri" ? SCENE_SOFTWARE : 5; }
};

INSTANTIATE_TEST_SUITE_P(Roads, ParkPictures, testing::Values("softtri", "dx6"));

// Draws a park at 320 x 240 and hands back the page as an image.
ToolImage drawpark(TempFolder &data, int32_t park, int32_t kind, int32_t timeofday, const char *view) {
    // The generated files are written to the temporary folder before the park starts, since the
    // data and stadium folders were pointed there in SetUp.
    PARKVIEW_Files(park, kind == SCENE_SOFTWARE,
                   [&](const std::string &file, const ToolBytes &bytes) { data.write(file, bytes); });
    ToolImage image;
    if (initgraphics(320, 240, 16) != 1) return image;
    auto &t = GrodexDriverTable;
    t.window(2);
    GrodexLock *lock = t.lockwindow();
    // The page's pixels are taken to follow a ShapeHeader directly, so stepping back one header
    // gives the shape. The window lies on the page itself and is used after the unlock, so the
    // page has to stay at that address.
    Window *frame = lock ? TEX_WindowOnShape(reinterpret_cast<const ShapeHeader *>(lock->pixels) - 1) : nullptr;
    if (lock) t.unlockwindow(lock);
    Window *background = createwindow(320, 240, 16, 0);
    if (frame && PARKVIEW_Start(park, kind, timeofday, frame, background)) {
        PARKVIEW_Named(park, view);
        // Every picture sees the same ticks, 1000, 1002 and 1004, so whatever moves with the clock
        // stands in the same place on each run.
        TimerTicks = 1000;
        for (int32_t i = 0; i < 3; ++i) {
            SCENE_DrawFrame();
            TimerTicks += 2;
        }
        // The image is copied out before the view stops and its windows are removed; after that
        // the page can no longer be read through the frame.
        setcurrentwindow(frame);
        image = windowimage();
        clearcurrentwindow();
        PARKVIEW_Stop();
        CAMERA_Shutdown();
    }
    removewindow(background);
    if (frame) removewindow(frame);
    restoregraphics();
    return image;
}

// All 33 parks by day from the blimp, each at half size on one sheet.
TEST_P(ParkPictures, EveryParkFromTheBlimp) {
    // Six by six gives 36 cells, so 33 parks leave the last three black. More than 36 parks would
    // write past the end of the sheet.
    constexpr int32_t COLUMNS = 6, W = 160, H = 120;
    ToolImage sheet{COLUMNS * W, 6 * H, std::vector<uint32_t>(size_t(COLUMNS * W) * 6 * H, 0xFF000000u)};
    for (int32_t park = 0; park < STADIUM_COUNT; ++park) {
        SCOPED_TRACE(park);
        const ToolImage image = drawpark(data, park, kind(), 1, "blimp");
        // The averaging below indexes with a fixed row length of 320, so an empty image from a
        // failed start must stop the test here.
        ASSERT_EQ(image.width, 320);
        // Parks fill the sheet row by row: park 8 goes to column 2 of row 1, at x = 320 and y =
        // 120.
        const int32_t x0 = park % COLUMNS * W, y0 = park / COLUMNS * H;
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) {
                uint32_t sum[3] = {0, 0, 0};
                // Averages a 2 by 2 block, with k running across and then down: sheet pixel (5, 3)
                // takes columns 10 and 11 of rows 6 and 7. Channels are summed apart so that none
                // carries into its neighbour.
                for (int32_t k = 0; k < 4; ++k) {
                    const uint32_t c = image.argb[size_t(2 * y + k / 2) * 320 + size_t(2 * x + k % 2)];
                    for (int32_t ch = 0; ch < 3; ++ch) sum[ch] += c >> (8 * ch) & 255;
                }
                sheet.argb[size_t(y0 + y) * sheet.width + size_t(x0 + x)] =
                    0xFF000000u | (sum[2] / 4) << 16 | (sum[1] / 4) << 8 | sum[0] / 4;
            }
    }
    initrow();
    Window *w = createwindow(sheet.width, sheet.height, 32, 0);
    ASSERT_NE(w, nullptr);
    // Copied a row at a time through windowpixel, so nothing is assumed about how the window
    // spaces its rows.
    for (int32_t y = 0; y < sheet.height; ++y)
        std::memcpy(windowpixel(*w, 0, y), &sheet.argb[size_t(y) * sheet.width], size_t(sheet.width) * 4);
    setcurrentwindow(w);
    EXPECT_TRUE(matchesgolden(std::string("park/every-park-blimp-") + GetParam()));
    clearcurrentwindow();
    removewindow(w);
    freerow();
}

TEST_P(ParkPictures, MatchTheirGoldenPictures) {
    for (const Picture &p : Pictures) {
        // The first entry with the software driver becomes "park/pk00-day-home-320-softtri".
        // Driver and width are in the name because each has a picture of its own.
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
        // The comparison is given only a name and reads the current window, so the frame must be
        // selected first.
        setcurrentwindow(frame);
        EXPECT_TRUE(matchesgolden(name));
        clearcurrentwindow();
        // The view was started with both windows, so it is stopped before they are removed, and
        // the graphics mode goes last.
        PARKVIEW_Stop();
        CAMERA_Shutdown();
        removewindow(background);
        removewindow(frame);
        restoregraphics();
    }
}

}  // namespace
