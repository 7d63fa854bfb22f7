// The SDL display end to end under SDL's dummy video driver: a 640 x 480 x 16
// display in a window, a picture drawn into its drawing page and flipped,
// and the window's pixels read back from its renderer.
#ifdef VELMORA_HAVE_SDL2
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/testpaths.h"
#include "datatool.h"
#include "plat/clock.h"
#include "support/golden.h"
#include "support/wait.h"
#include "win/mouse.h"
#include "plat/display.h"
#include "plat/window.h"
#include "win/display.h"
#include "win/gfxworld.h"
#include "win/threads.h"

// The leak suppression for SDL's per-thread state is in sdl_window_test.cpp.

namespace {
// A 640 x 480 x 16 display on the SDL window and display (flags 20: a
// window, 21: the full screen).
testing::AssertionResult opensdl(int32_t flags) {
    initdefaultmem();
    initthreads();
    if (!plat_selectwindowbackend("sdl") || !plat_selectdisplaybackend("sdl"))
        return testing::AssertionFailure() << plat_windowerror() << plat_displayerror();
    DisplayFlags = flags;
    if (initgraphics(640, 480, 16) != 1)
        return testing::AssertionFailure() << "initgraphics refused";
    return testing::AssertionSuccess();
}
}  // namespace

TEST(SdlDisplay, FlipsAPictureIntoTheWindow) {
    ASSERT_TRUE(opensdl(20));
    EXPECT_STREQ(plat_displaybackendname(), "sdl");
    EXPECT_EQ(DisplayDepth, 16);
    // Four quarters of four colours, and a stripe that moves each frame.
    uint32_t started = plat_milliseconds();
    for (int32_t frame = 0; frame < 10; ++frame) {
        selectlibrarywindow();
        ASSERT_EQ(CurrentWindow.width, 640);
        setclip(0, 0, 320, 240);
        fillclip(0xF800);
        setclip(320, 0, 640, 240);
        fillclip(0x07E0);
        setclip(0, 240, 320, 480);
        fillclip(0x001F);
        setclip(320, 240, 640, 480);
        fillclip(0xFFFF);
        setclip(frame * 10, 0, frame * 10 + 4, 8);
        fillclip(0);
        pageflip();
    }
    // Ten flips must not wait on a display that never answers; the bound is
    // loose because a loaded machine can take seconds to start the server.
    uint32_t ms = plat_milliseconds() - started;
    EXPECT_LT(ms, 30000u);
    std::vector<uint32_t> shot;
    int32_t w = 0, h = 0;
    ASSERT_EQ(plat_ddscreenshot(&shot, &w, &h), 1);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    auto at = [&](int32_t x, int32_t y) { return shot[size_t(y) * w + x] | 0xFF000000u; };
    EXPECT_EQ(at(10, 100), 0xFFF80000u);
    EXPECT_EQ(at(600, 100), 0xFF00FC00u);
    EXPECT_EQ(at(10, 400), 0xFF0000F8u);
    EXPECT_EQ(at(600, 400), 0xFFF8FCF8u);
    EXPECT_EQ(at(92, 2), 0xFF000000u) << "the last frame's stripe";
    EXPECT_EQ(at(82, 2), 0xFFF80000u);
    // The install's shapes over it: the window shows the drawing page exactly.
    std::string error;
    ToolImage ballimage;
    ASSERT_TRUE(TOOL_ReadPng(testsourcedir() + "/tools/art/ball.png", &ballimage, error)) << error;
    ToolBytes ballbytes = TOOL_ImageToShape(ballimage, SHAPE_32, error);
    auto *ball = static_cast<ShapeHeader *>(reservememadr("ball", int32_t(ballbytes.size()), 0));
    memcpy(ball, ballbytes.data(), ballbytes.size());
    selectlibrarywindow();
    resetclip();
    for (int32_t i = 0; i < 12; ++i)
        drawshapealpha(ball, 300 + i * 7, 200 + i * 5);
    drawshapescaled(ball, 20, 20, 120, 90);
    ToolImage page = windowimage();
    pageflip();
    ASSERT_EQ(plat_ddscreenshot(&shot, &w, &h), 1);
    size_t differ = 0;
    for (size_t i = 0; i < shot.size(); ++i)
        differ += (shot[i] | 0xFF000000u) != (page.argb[i] | 0xFF000000u);
    EXPECT_EQ(differ, 0u);
    purgememadr(ball);
    restoregraphics();
    EXPECT_EQ(validatememory(), 1);
    deinitmem();
}

// The full screen scales the 640 x 480 page up (1.6 times on a 1024 x 768
// screen): a cursor placed on the page lands where that page point is
// shown, and on a server the motion it makes reads back as the point placed.
TEST(SdlDisplay, TheCursorGoesWhereItsPagePointIsShown) {
    ASSERT_TRUE(opensdl(21));
    for (int32_t frame = 0; frame < 3; ++frame) {
        selectlibrarywindow();
        fillclip(0);
        pageflip();
    }
    int32_t sw = 0, sh = 0;
    plat_screensize(&sw, &sh);
    initmouse();
    setmousepos(320, 240);
    int wx = -1, wy = -1;
    EXPECT_TRUE(waitfor([&] {
        SDL_GetMouseState(&wx, &wy);
        return wx == sw / 2 && wy == sh / 2;
    })) << "the cursor is at " << wx << "," << wy << " of a " << sw << "x" << sh << " window";
    // SDL's dummy driver gives the window no mouse focus, so its renderer
    // leaves the motion unscaled: the point read back is checked on a server.
    if (strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
        // On a busy machine the server's motion can come before the window
        // has the mouse focus that scales it: wait for the scaled one.
        EXPECT_TRUE(waitfor([&] {
            readmouse();
            return MouseRecord.x == 320 && MouseRecord.y == 240;
        })) << "the mouse reads " << MouseRecord.x << "," << MouseRecord.y;
    }
    restoregraphics();
    deinitmem();
}

// Full screen on a real X server without a window manager: the whole page
// fills the screen, not only its top-left part. What the renderer holds is
// not what the server shows, so the screen is read from the server itself
// (ImageMagick's import); without an X server or import there is nothing
// to look at.
TEST(SdlDisplay, FullScreenShowsTheWholePageOnTheServer) {
    const char *display = getenv("DISPLAY");
    const char *driver = getenv("SDL_VIDEODRIVER");
    if (!display || !display[0] || !driver || strcmp(driver, "x11") != 0 || system("command -v import >/dev/null") != 0)
        GTEST_SKIP() << "needs an X server and ImageMagick's import";
    ASSERT_TRUE(opensdl(21));
    for (int32_t frame = 0; frame < 20; ++frame) {
        selectlibrarywindow();
        setclip(0, 0, 320, 240);
        fillclip(0xF800);
        setclip(320, 240, 640, 480);
        fillclip(0xFFFF);
        setclip(320, 0, 640, 240);
        fillclip(0x001F);
        setclip(0, 240, 320, 480);
        fillclip(0x07E0);
        resetclip();
        pageflip();
        threadsleep(20);
    }
    int32_t sw = 0, sh = 0;
    plat_screensize(&sw, &sh);
    // One pixel of the screen near each corner, as "#RRGGBB".
    auto pixel = [](int32_t x, int32_t y) {
        std::string command = "import -window root -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
                              " -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-Fa-f]\\{6\\}' | head -1";
        std::string out;
        if (FILE *p = popen(command.c_str(), "r")) {
            char line[64];
            while (fgets(line, sizeof line, p)) out += line;
            pclose(p);
        }
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        return out;
    };
    EXPECT_EQ(pixel(sw / 8, sh / 8), "#F80000");
    EXPECT_EQ(pixel(sw - sw / 8, sh - sh / 8), "#F8FCF8") << "the page's bottom-right corner on a " << sw << "x" << sh
                                                         << " screen";
    EXPECT_EQ(pixel(sw - sw / 8, sh / 8), "#0000F8");
    EXPECT_EQ(pixel(sw / 8, sh - sh / 8), "#00FC00");
    restoregraphics();
    deinitmem();
}
#endif
