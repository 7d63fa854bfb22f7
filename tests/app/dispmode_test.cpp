// The game's modes on both builds of the rasteriser, through the display's
// own mode switches: each size's presented screen, windows and row tables
// are rebuilt, so a square at the far corner reaches the screen and 2D
// drawing into the library window lines up with 3D drawing. With
// VELMORA_TEST_DISPLAY=sdl the same runs on a real X server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "app/dispmode.h"
#include "app/startup.h"
#include "cmn/memory.h"
#include "data/nvram.h"
#include "grodx/grodex.h"
#include "grodx/hal.h"
#include "plat/display.h"
#include "plat/window.h"
#include "win/display.h"
#include "win/files.h"
#include "win/threads.h"

namespace {

struct Road {
    const char *driver;
    int32_t kind;
};
void PrintTo(const Road &r, std::ostream *os) { *os << r.driver; }

// What the display handed the scene's window-over-a-shape service.
struct SeenHeader {
    int32_t calls = 0;
    uint8_t type = 0;
    uint16_t width = 0, height = 0;
    const uint8_t *pixels = nullptr;
} Seen;
Window *seeheader(const ShapeHeader *header, int32_t) {
    ++Seen.calls;
    // Read byte by byte: AddressSanitizer stops a read before the page's block.
    Seen.type = header->type;
    memcpy(&Seen.width, &header->width, 2);
    memcpy(&Seen.height, &header->height, 2);
    Seen.pixels = reinterpret_cast<const uint8_t *>(header + 1);
    return nullptr;
}

bool onserver() {
    const char *d = std::getenv("VELMORA_TEST_DISPLAY");
    return d && std::string(d) == "sdl";
}

// The picture on the screen, ARGB.
std::vector<uint32_t> screen(int32_t *w, int32_t *h) {
    std::vector<uint32_t> shot;
    if (onserver()) {
        if (!plat_ddscreenshot(&shot, w, h)) shot.clear();
        return shot;
    }
    const uint32_t *frame = plat_ddheadlessframe(w, h);
    if (frame) shot.assign(frame, frame + size_t(*w) * *h);
    return shot;
}

struct GameModes : testing::TestWithParam<Road> {
    DisplaySceneHooks saved{};
    void SetUp() override {
        initdefaultmem();
        initthreads();
        const char *backend = onserver() ? "sdl" : "headless";
        ASSERT_TRUE(plat_selectwindowbackend(backend));
        if (onserver()) {
            ASSERT_TRUE(plat_selectdisplaybackend("sdl"));
        }
        GRODEX_setdriverfolder(VELMORA_DRIVER_DIR);
        ASSERT_EQ(GRODEX_setdriver((std::string("!") + GetParam().driver).c_str()), 1);
        DisplayWidth = 640, DisplayHeight = 480;
        ASSERT_EQ(starthal(1), 1);
        inithal();
        ASSERT_EQ(MAIN_InitDisplay(), 1);
        ASSERT_EQ(DISPLAY_DriverShowsPages(), 1);
        DriverKind = GetParam().kind;
        DISPLAY_BuildModeList(GrodexDriverTable.about());
        saved = DisplayScene;
        DisplayScene.windowonshape = seeheader;
        Seen = {};
    }
    void TearDown() override {
        DisplayScene = saved;
        DISPLAY_SetFrontEndMode();
        applicationquitfunc = nullptr;
        restoregraphics();
        restorehal();
        GRODEX_closedll();
        DriverKind = 0;
        deinitmem();
    }
    static int32_t modeof(int32_t w, int32_t h) {
        for (int32_t i = 0; i < DisplayModeList.count; ++i)
            if (DisplayModeList.modes[i].width == w && DisplayModeList.modes[i].height == h) return i;
        return -1;
    }
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Roads, GameModes,
                         testing::Values(Road{"softtri", DRIVER_SOFTWARE}, Road{"dx6", DRIVER_D3D}),
                         [](const testing::TestParamInfo<Road> &i) { return std::string(i.param.driver); });

TEST_P(GameModes, EachSizeReachesTheScreenAndTwoDLinesUpWithThreeD) {
    struct Size {
        int32_t w, h;
    } sizes[] = {{640, 480}, {800, 600}, {1024, 768}, {320, 240}, {640, 480}};
    auto &t = GrodexDriverTable;
    for (const Size &s : sizes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        int32_t n = modeof(s.w, s.h);
        if (n < 0) {
            // The small mode is the software road's alone.
            EXPECT_TRUE(s.w == 320 && GetParam().kind != DRIVER_SOFTWARE);
            continue;
        }
        DisplayModeList.index = n;
        DisplayModeList.current = DisplayModeList.modes[n];
        ASSERT_EQ(DISPLAY_SetGameMode(), 1);
        EXPECT_EQ(DisplayWidth.load(), s.w);
        EXPECT_EQ(DisplayHeight.load(), s.h);
        EXPECT_EQ(LibraryWindowRecord.width, s.w);
        EXPECT_EQ(LibraryWindowRecord.pitch, s.w * 2);
        // The far corner: a red square in 3D, its right half filled in blue
        // through the library window, a white pixel in the very corner.
        const int32_t x0 = s.w - 60, y0 = s.h - 50;
        auto draw = [&] {
            t.window(2);
            t.clearwindow();
            MeshVertex a{float(x0), float(y0), 0.5f, 1, 0xFFFF0000, 0, 0, 0},
                b{float(x0 + 40), float(y0), 0.5f, 1, 0xFFFF0000, 0, 0, 0},
                c{float(x0 + 40), float(y0 + 40), 0.5f, 1, 0xFFFF0000, 0, 0, 0},
                d{float(x0), float(y0 + 40), 0.5f, 1, 0xFFFF0000, 0, 0, 0};
            t.drawquad(&a, &b, &c, &d);
            t.window(0);
            selectlibrarywindow();
            setclip(x0 + 20, y0, x0 + 40, y0 + 40);
            fillclip(0x001F);
            setclip(s.w - 1, s.h - 1, s.w, s.h);
            fillclip(0xFFFF);
            pageflip();
        };
        // On a server the window takes the new size when the server gets to
        // it (the software road's on its first page of the new size), which a
        // busy machine can put off past the first picture: show the picture
        // again until the screen has the mode's size.
        int32_t w = 0, h = 0;
        std::vector<uint32_t> shot;
        for (int32_t tries = 0; tries < 50; ++tries) {
            draw();
            shot = screen(&w, &h);
            if (!onserver() || (w == s.w && h == s.h)) break;
            threadsleep(100);
        }
        ASSERT_FALSE(shot.empty());
        ASSERT_EQ(w, s.w);
        ASSERT_EQ(h, s.h);
        auto at = [&](int32_t x, int32_t y) { return shot[size_t(y) * w + x] & 0xFFFFFF; };
        EXPECT_EQ(at(x0, y0), 0xF80000u);
        EXPECT_EQ(at(x0 + 19, y0 + 39), 0xF80000u);
        EXPECT_EQ(at(x0 + 20, y0), 0x0000F8u);
        EXPECT_EQ(at(x0 + 39, y0 + 39), 0x0000F8u);
        EXPECT_EQ(at(x0 + 40, y0 + 20), 0u);
        EXPECT_EQ(at(x0 + 20, y0 + 40), 0u);
        EXPECT_EQ(at(x0 - 1, y0 + 20), 0u);
        EXPECT_EQ(at(s.w - 1, s.h - 1), 0xF8FCF8u);

        // The software road's window over its page, from the header in front of it.
        if (GetParam().kind == DRIVER_SOFTWARE) {
            EXPECT_GT(Seen.calls, 0);
            EXPECT_EQ(Seen.type, 0x78);
            EXPECT_EQ(Seen.width, s.w);
            EXPECT_EQ(Seen.height, s.h);
            t.window(2);
            GrodexLock *lock = t.lockwindow();
            ASSERT_NE(lock, nullptr);
            EXPECT_EQ(Seen.pixels, lock->pixels);
            t.unlockwindow(lock);
            t.window(0);
        }
    }
}
