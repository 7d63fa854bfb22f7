// A front-end page run headless the way a screen runs it: the default art,
// the authored test page in a "zlayout.big" of its own, the software
// rasteriser's display in a headless window, input through the headless
// script backend and time by setting the timer's tick count. The harness
// clicks elements by name (at their box's centre), presses, holds and
// releases the left button, moves the pointer, types and waits, running one
// screen frame (poll, dispatch, update) at a time.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "cmn/memory.h"
#include "cmn/ticks.h"
#include "datatool.h"
#include "font/font.h"
#include "frontend/buttons.h"
#include "frontend/draw.h"
#include "frontend/elemops.h"
#include "frontend/images.h"
#include "frontend/input.h"
#include "frontend/layout/fel.h"
#include "frontend/page.h"
#include "frontend/pointer.h"
#include "frontend/textentry.h"
#include "frontend/zones.h"
#include "grodx/driver_support.h"
#include "plat/window.h"
#include "scene/scene.h"
#include "support/golden.h"
#include "support/testpaths.h"
#include "support/wait.h"
#include "win/keyboard.h"
#include "win/mainwin.h"
#include "win/mouse.h"
#include "win/window.h"

namespace harness {

constexpr uint32_t WM_SYNC = 0x7F01;   // a private message the harness waits for
inline std::atomic<uint32_t> SyncSeen{0};
inline uint32_t synchandler(WinDisplayRecord *, PlatWindow, uint32_t, uint32_t, uint32_t lparam, uint32_t *) {
    SyncSeen = lparam;
    return 1;
}

inline FeArchive hold(const ToolBytes &bytes) {
    void *block = reservememadr("test archive", int32_t(bytes.size()), 0);
    memcpy(block, bytes.data(), bytes.size());
    return {block, uint32_t(bytes.size())};
}

// The default install's "zcommon.big", made once for the run.
inline const ToolBytes &commonart() {
    static ToolBytes archive;
    if (archive.empty()) {
        static FrontStyle style;
        std::string error;
        EXPECT_TRUE(GEN_ReadFrontStyle(testsourcedir() + "/tools/layouts/style.inc", style, error)) << error;
        EXPECT_TRUE(GEN_CommonArchive(style, archive, error)) << error;
    }
    return archive;
}

// "zlayout.big" holding the test pages and the stand-in page, unpacked.
inline const ToolBytes &testlayouts() {
    static ToolBytes archive;
    if (archive.empty()) {
        std::vector<ToolEntry> entries;
        for (const char *path : {"tests/frontend/pages/widgets", "tools/layouts/stub"}) {
            std::string text, error;
            EXPECT_TRUE(GEN_ExpandLayout(testsourcedir() + "/" + path + ".fel", text, error)) << error;
            std::string name = strrchr(path, '/') + 1;
            entries.push_back({name + ".qfe", ToolBytes(text.begin(), text.end())});
        }
        archive = TOOL_WriteAlignedArchive(entries, 2, 4);
    }
    return archive;
}

// A 9 x 14 arrow, white with a black edge: the pointer the page draws.
inline const ToolBytes &pointershape() {
    static ToolBytes shape;
    if (shape.empty()) {
        ToolImage arrow{9, 14, std::vector<uint32_t>(9 * 14, 0)};
        for (int32_t y = 0; y < 14; ++y)
            for (int32_t x = 0; x <= y * 8 / 13; ++x)
                arrow.argb[size_t(y) * 9 + x] = x == 0 || x == y * 8 / 13 || y == 13 ? 0xFF000000 : 0xFFFFFFFF;
        std::string error;
        shape = TOOL_ImageToShape(arrow, SHAPE_32, error);
        EXPECT_FALSE(shape.empty()) << error;
    }
    return shape;
}

}  // namespace harness

struct PageHarness : ::testing::Test {
    uint32_t sequence = 0;
    uint32_t ticksperframe = 2;
    std::vector<int32_t> codes;   // what each frame's poll returned
    std::vector<std::string> activated;   // the element each frame activated
    void *pointer = nullptr;

    void SetUp() override {
        startrasteriser("softtri");
        ASSERT_EQ(initgraphics(640, 480, 16), 1);
        ASSERT_NE(getmainwindow(), 0u);
        setwinhandler(harness::WM_SYNC, harness::synchandler);
        FeArchiveHook = nullptr;
        FE_ClearPageState();
        cleartextstate();
        FeInGame = 0;
        SceneDevice = {};
        SceneDevice.kind = SCENE_SOFTWARE;
        FeFiles.common = harness::hold(harness::commonart());
        FeFiles.layouts = harness::hold(harness::testlayouts());
        const ToolBytes &p = harness::pointershape();
        pointer = reservememadr("test pointer", int32_t(p.size()), 0);
        memcpy(pointer, p.data(), p.size());
        FE_SetPointerShape(pointer);
        TimerTicks = 1000;
        FE_InitInput();
        FeSoundLog = {};
        feed("focus 1\nmove 600 470");
    }
    void TearDown() override {
        if (FePage.root) {
            FE_EndPage();
            FE_ClosePage();
        }
        FE_SetPointerShape(nullptr);
        purgememadr(pointer);
        FE_FreeCommonArchives();
        zonefree();
        clearcurrentwindow();
        FeDisplay = {};
        SceneDevice = {};
        FeNames = nullptr;
        FeWindowActive = nullptr;
        endtextdraw();
        cleartextstate();
        plat_headlessreset();
        stoprasteriser();
    }

    // Script lines handled by the window thread before this returns.
    void feed(const std::string &script) {
        int32_t bad = 0;
        ASSERT_TRUE(plat_headlessscript(script.c_str(), &bad)) << "line " << bad << " of " << script;
        char marker[64];
        snprintf(marker, sizeof marker, "msg 0x%x 0 %u", harness::WM_SYNC, ++sequence);
        ASSERT_TRUE(plat_headlessscript(marker, nullptr));
        uint32_t want = sequence;
        ASSERT_TRUE(waitfor([&] { return harness::SyncSeen == want; }));
    }

    // Loads and starts a test page; rows of table bound.
    void open(FeNameEntry *table, const char *layout = "widgets.fel") {
        ASSERT_EQ(FE_LoadPage(table, nullptr, layout), 1);
        FE_StartPage();
    }
    FeElement *named(const char *name) { return FE_FindByName(FePage.root, name); }

    // One screen frame: poll, dispatch, update; the clock moves on.
    int32_t frame() {
        int32_t code = FE_PollInput();
        FE_Dispatch(code);
        codes.push_back(code);
        if (FeFocus.lastactivated)
            activated.emplace_back(FeFocus.lastactivated->name);
        FE_UpdatePage();
        TimerTicks += ticksperframe;
        return code;
    }
    // Frames until n timer ticks have passed.
    void wait(uint32_t ticks) {
        uint32_t until = TimerTicks + ticks;
        while (int32_t(until - TimerTicks) > 0)
            frame();
    }
    void centre(const char *name, int32_t *x, int32_t *y) {
        FeElement *e = named(name);
        ASSERT_NE(e, nullptr) << name;
        *x = e->x + e->w / 2;
        *y = e->y + e->h / 2;
    }
    void move(int32_t x, int32_t y) { feed("move " + std::to_string(x) + " " + std::to_string(y)); }
    void moveto(const char *name) {
        int32_t x = 0, y = 0;
        centre(name, &x, &y);
        move(x, y);
    }
    void press(int32_t x, int32_t y) { feed("down left " + std::to_string(x) + " " + std::to_string(y)); }
    void release(int32_t x, int32_t y) { feed("up left " + std::to_string(x) + " " + std::to_string(y)); }
    // A frame with the pointer resting on the point, then a press and
    // release within one frame, the frame that sees the press and the one
    // that registers its click (the screen asks its queries then); the
    // codes of the last two.
    int32_t clickat(int32_t x, int32_t y) {
        move(x, y);
        frame();
        press(x, y);
        release(x, y);
        int32_t a = frame();
        int32_t b = frame();
        return a | b;
    }
    int32_t click(const char *name) {
        int32_t x = 0, y = 0;
        centre(name, &x, &y);
        return clickat(x, y);
    }
    void type(const std::string &text) { feed("text " + text); }
    void key(const char *name) { feed(std::string("key ") + name); }
    // The picture on the display's page once the zones have settled.
    ::testing::AssertionResult looks(const char *golden) {
        for (int32_t i = 0; i < 3; ++i)
            FE_UpdatePage();
        clearcurrentwindow();
        setcurrentwindow(&DisplayWindowRecord);
        auto result = matchesgolden(golden, "tests/frontend/golden");
        clearcurrentwindow();
        return result;
    }
    int32_t sounds(int32_t code) const {
        int32_t n = 0;
        for (int32_t i = 0; i < FeSoundLog.count && i < FE_SOUNDLOG; ++i)
            n += FeSoundLog.codes[i] == code;
        return n;
    }
};
