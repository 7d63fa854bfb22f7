/*
 * Checks the hardware layer's handling of display modes, windows, locks and page flips against a
 * recording driver, which logs each driver call as a line of text. Tests clear the log, make one
 * library call and compare the lines that follow, so both the calls and their order count. The
 * fixture brings up memory, driver and hooks in that order, and each display test then starts
 * graphics itself.
 */
#include "grodx/hal.h"

#include <gtest/gtest.h>

#include "cmn/memory.h"
#include "driver_support.h"
#include "support/catcher.h"
#include "win/display.h"
#include "win/files.h"

namespace {

struct HalDisplay : RecordingDriver {
    void SetUp() override {
        initdefaultmem();
        RecordingDriver::SetUp();
        DisplayFlags = 20;
        DisplayPages = 2;
        ASSERT_EQ(inithal(), 1);
    }
    void TearDown() override {
        // Graphics must go down while the hooks are still installed, since restorehal sets them to
        // null.
        restoregraphics();
        restorehal();
        RecordingDriver::TearDown();
        // These globals outlive the test, and one test sets DisplayPages to 1, so both are put
        // back for the next.
        DisplayFlags = 0;
        DisplayPages = 2;
        // The heap can only be checked before deinitmem; a test must have removed its own windows
        // by now.
        EXPECT_EQ(validatememory(), 1);
        deinitmem();
    }
};

}  // namespace

TEST(Hal, InitWithoutDriverReportsAndInstalls) {
    // With the driver closed, inithal still returns 1 and fills the hooks; the missing driver
    // shows only as one caught message.
    GRODEX_closedll();
    FatalCatcher catcher;
    EXPECT_EQ(inithal(), 1);
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last(), "inithal - MUST SET GRODEX DRIVER BEFORE CALLING INITHAL.\n");
    EXPECT_EQ(HalInitGraphics, fxinitgraphics);
    EXPECT_EQ(HalSelectWindow, hal_selectwindow);
    restorehal();
    EXPECT_EQ(HalInitGraphics, nullptr);
    EXPECT_EQ(HalHooks.pageflip, nullptr);
    EXPECT_EQ(catcher.count(), 1u);
}

TEST_F(HalDisplay, ModeChoice) {
    struct Case {
        int32_t w, h, d;
        const char *set;
    } cases[] = {
        {0, 0, 0, "setvideomode 1 2 1"},
        {-1, -1, 15, "setvideomode 3 2 1"},     // 1024 x 768, 15 counting as 16
        {800, 600, 16, "setvideomode 2 2 1"},
        {640, 502, 16, "setvideomode 17 2 1"},
        {640, 822, 16, "setvideomode 18 2 1"},
        {800, 600, 32, "setvideomode 1 2 1"},   // no match
    };
    for (const auto &c : cases) {
        // Clearing on every pass leaves only the last initgraphics in the log for the init check
        // after the loop.
        recorder::clear();
        ASSERT_EQ(initgraphics(c.w, c.h, c.d), 1);
        EXPECT_EQ(recorder::calls("setvideomode"), std::vector<std::string>{c.set}) << c.w << "x" << c.h;
        EXPECT_EQ(GraphicsState.load(), 7);
    }
    // Started once: the later calls set modes only.
    EXPECT_TRUE(recorder::calls("init").empty());
    // The display is the driver's window 1 as locked.
    EXPECT_EQ(DisplayWidth.load(), 640);
    EXPECT_EQ(DisplayDepth, 16);
    EXPECT_EQ(DisplayWindowRecord.kind, 1);
    EXPECT_EQ(LibraryWindowRecord.kind, 2);
    // Offsets are in bytes: a row is 640 pixels of 2 bytes, 1280, and column 5 starts at 10.
    EXPECT_EQ(LibraryWindowRecord.rows[3], 3 * 1280);
    EXPECT_EQ(LibraryWindowRecord.columns[5], 10);

    recorder::clear();
    restoregraphics();
    EXPECT_EQ(recorder::calls("restore"), std::vector<std::string>{"restore"});
    EXPECT_EQ(GraphicsState.load(), 0);
    EXPECT_EQ(getmainwindow(), 0u);
    recorder::clear();
    hal_restoregraphics();   // twice: nothing
    EXPECT_TRUE(recorder::lines().empty());
}

TEST_F(HalDisplay, OnePageSetsUpOnlyTheDisplayWindow) {
    DisplayPages = 1;
    // Wiped first, so a kind of 0 afterwards proves initgraphics left the record alone.
    LibraryWindowRecord = Window{};
    ASSERT_EQ(initgraphics(0, 0, 0), 1);
    EXPECT_FALSE(recorder::calls("window 1").empty());
    EXPECT_TRUE(recorder::calls("window 2").empty());
    EXPECT_EQ(LibraryWindowRecord.kind, 0);
}

TEST_F(HalDisplay, LocksAndFlips) {
    ASSERT_EQ(initgraphics(0, 0, 0), 1);
    recorder::clear();
    ASSERT_EQ(setcurrentwindow(&LibraryWindowRecord), 1);
    EXPECT_EQ(recorder::lines(), (std::vector<std::string>{"window 2", "lockwindow 2"}));
    ASSERT_NE(hal_heldlock(), nullptr);
    EXPECT_EQ(CurrentWindow.shape, hal_heldlock()->pixels);
    EXPECT_EQ(issurfacelocked(), 1);   // the driver brackets its lock with the callback
    *reinterpret_cast<uint16_t *>(windowpixel(CurrentWindow, 5, 3)) = 0xF800;
    // Written through the window and read back through the lock at index 3 * 640 + 5 = 1925,
    // showing both reach the same memory.
    EXPECT_EQ(reinterpret_cast<const uint16_t *>(hal_heldlock()->pixels)[3 * 640 + 5], 0xF800);

    // A memory window without a surface: the driver lock goes, the selection succeeds.
    Window *memory = createwindow(16, 16, 16, 0);
    ASSERT_NE(memory, nullptr);
    recorder::clear();
    EXPECT_EQ(setcurrentwindow(memory), 1);
    EXPECT_EQ(recorder::lines(), (std::vector<std::string>{"unlockwindow", "window 0"}));
    EXPECT_EQ(hal_heldlock(), nullptr);
    EXPECT_EQ(issurfacelocked(), 0);

    // Locks the page again so that the flip has something to release.
    ASSERT_EQ(setcurrentwindow(&LibraryWindowRecord), 1);
    recorder::clear();
    pageflip();
    // The flip clears the current window first, then releases whatever is held.
    EXPECT_EQ(recorder::lines(), (std::vector<std::string>{"unlockwindow", "window 0", "window 0", "pageflip"}));

    // No lock record: the selection fails and drawing lands in the dummy.
    recorder::set("lock", 0);
    EXPECT_EQ(setcurrentwindow(&LibraryWindowRecord), 0);
    // Width 8 tells the dummy from the 640-wide page and the 16-wide memory window.
    EXPECT_EQ(CurrentWindow.width, 8);
    recorder::set("lock", 1);
    removewindow(memory);
}
