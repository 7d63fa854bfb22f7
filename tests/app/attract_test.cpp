// The attract sequence plays its movie clip into the display and then the
// demo game: a 15-second clip of 225 frames on the manual clock, every
// frame shown and none dropped; a missing clip returns at once, without a
// game. A frame caught on the screen (the headless display's last frame,
// or with VELMORA_TEST_DISPLAY=sdl a screenshot of a real X server) matches
// the clip's own decode, turned to colour by the BT.601 formulas, within the
// 16-bit display's rounding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/modeloop.h"
#include "app/startup.h"
#include "audio/movie.h"
#include "cmn/cpu.h"
#include "cmn/memory.h"
#include "grodx/grodex.h"
#include "grodx/hal.h"
#include "madwriter.h"
#include "plat/clock.h"
#include "plat/display.h"
#include "plat/window.h"
#include "support/tempfolder.h"
#include "win/display.h"
#include "win/filedev.h"
#include "win/files.h"
#include "win/threads.h"

namespace {

bool onserver() {
    const char *d = std::getenv("VELMORA_TEST_DISPLAY");
    return d && std::string(d) == "sdl";
}

constexpr int32_t CAUGHT = 100;   // the frame caught on the screen
int32_t Shows = 0, Games = 0;
std::vector<uint32_t> Screen;
int32_t ScreenW = 0, ScreenH = 0;

void showandcatch(const uint32_t *picture, int32_t rowunits, uint32_t time) {
    MovieDisplayOutput.show(picture, rowunits, time);
    if (Shows++ != CAUGHT) return;
    if (onserver()) {
        if (!plat_ddscreenshot(&Screen, &ScreenW, &ScreenH)) Screen.clear();
        return;
    }
    const uint32_t *frame = plat_ddheadlessframe(&ScreenW, &ScreenH);
    if (frame) Screen.assign(frame, frame + size_t(ScreenW) * ScreenH);
}

struct AttractMovie : testing::Test {
    TempFolder t;
    MainLoopServices savedloop{};
    const PlatClockBackend *previous = nullptr;
    uint64_t savedspeed = CpuSpeed;
    void SetUp() override {
        initdefaultmem();
        initthreads();
        ASSERT_TRUE(plat_selectwindowbackend(onserver() ? "sdl" : "headless"));
        if (onserver()) {
            ASSERT_TRUE(plat_selectdisplaybackend("sdl"));
        }
        GRODEX_setdriverfolder(VELMORA_DRIVER_DIR);
        ASSERT_EQ(GRODEX_setdriver("!softtri"), 1);
        DisplayWidth = 640, DisplayHeight = 480;
        ASSERT_EQ(starthal(1), 1);
        inithal();
        ASSERT_EQ(MAIN_InitDisplay(), 1);
        initfiletable(0);
        ASSERT_EQ(FILE_init(0, 0), 1);
        previous = plat_setclockbackend(plat_manualclock());
        plat_manualclockreset(1000);
        CpuSpeed = 100000000;   // quality 1: doubled, the frame rows on every second screen row
        savedloop = MainLoop;
        MainLoop.playgame = [](int32_t) { ++Games; };
        MainFadeTicks = 0;
        MovieOutput = MovieDisplayOutput;
        MovieOutput.show = showandcatch;
        Shows = Games = 0;
        Screen.clear();
        MOVIE_SetFolder(t.path("").c_str());
    }
    void TearDown() override {
        MOVIE_SetFolder("");
        MovieOutput = MovieDisplayOutput;
        MainLoop = savedloop;
        MainFadeTicks = 300;
        CpuSpeed = savedspeed;
        plat_setclockbackend(previous);
        FILE_shutdown();
        closefiletable();
        applicationquitfunc = nullptr;
        restoregraphics();
        restorehal();
        GRODEX_closedll();
        deinitmem();
    }
};

}  // namespace

TEST_F(AttractMovie, TheClipPlaysIntoTheDisplayThenTheDemoGame) {
    // Missing: back to the front end without a game.
    EXPECT_EQ(MAIN_RunAttract(1), 1);
    EXPECT_EQ(MovieLast.result, 1);
    EXPECT_EQ(Games, 0);

    MadEncodeOptions o;
    std::vector<int16_t> sound(size_t(22050) * 15, 0);
    for (size_t i = 0; i < sound.size(); ++i) sound[i] = int16_t((i % 100) * 200 - 10000);
    ToolBytes clip = MAD_FixtureMovie(64, 48, 225, o, &sound);
    t.write(MovieClipNames[0], clip);
    EXPECT_EQ(MAIN_RunAttract(1), 0) << "the demo game ended normally";
    EXPECT_EQ(AttractClipIndex, 0);
    EXPECT_EQ(MovieLast.result, 0);
    EXPECT_EQ(MovieLast.shown, 225);
    EXPECT_EQ(MovieLast.droppedlate + MovieLast.droppedtokey + MovieLast.broken, 0);
    EXPECT_EQ(Games, 1);

    // The caught frame against the clip's own decode: the 64 x 48 picture
    // doubled about the screen's centre, each pixel twice across.
    ASSERT_EQ(ScreenW, 640);
    ASSERT_EQ(ScreenH, 480);
    ASSERT_EQ(Screen.size(), size_t(640 * 480));
    std::vector<MadPicture> frames = MAD_DecodeMovie(clip, 64, 48);
    ASSERT_GT(frames.size(), size_t(CAUGHT));
    const MadPicture &p = frames[CAUGHT];
    const int32_t x0 = 320 - 64, y0 = 240 - 48;
    int32_t worst = 0, far = 0;
    for (int32_t r = 0; r < 48; ++r)
        for (int32_t c = 0; c < 64; ++c) {
            int32_t y = p.y[size_t(r * 64 + c)];
            double b = p.cb[size_t((r / 2) * 32 + c / 2)] - 63.5, cr = p.cr[size_t((r / 2) * 32 + c / 2)] - 63.5;
            auto v = [](double f, int32_t off) { return std::clamp(int32_t(std::lround(2 * f)) - off, 0, 255); };
            int32_t want[3] = {v(89 + y + cr * 1.402, 177), v(67 + y - b * 0.3441 - cr * 0.7141, 133),
                               v(113 + y + b * 1.772, 225)};
            for (int32_t k = 0; k < 2; ++k) {
                uint32_t got = Screen[size_t(y0 + 2 * r) * 640 + size_t(x0 + 2 * c + k)];
                int32_t have[3] = {int32_t(got >> 16 & 255), int32_t(got >> 8 & 255), int32_t(got & 255)};
                for (int32_t i = 0; i < 3; ++i) {
                    int32_t d = std::abs(have[i] - want[i]);
                    worst = std::max(worst, d);
                    far += d > 12;
                }
            }
        }
    EXPECT_EQ(far, 0) << "the worst channel is " << worst << " away";
    // Outside the picture the screen is black.
    EXPECT_EQ(Screen[size_t(10 * 640 + 10)] & 0xFFFFFF, 0u);
}
