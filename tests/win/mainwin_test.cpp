// The main window on its thread over the headless backend: the handler
// table, dispatch under WinLock, paint under SurfaceLock, focus, close and
// quit, the full-screen filters, keys, mouse and the key hook end to end.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/catcher.h"
#include "support/wait.h"
#include "win/keyboard.h"
#include "win/mainwin.h"
#include "win/mouse.h"
#include "win/threads.h"

namespace {

constexpr uint32_t WM_SYNC = 0x7F00;   // a private message the fixture waits for

std::atomic<uint32_t> SyncSeen{0};
uint32_t synchandler(WinDisplayRecord *, PlatWindow, uint32_t, uint32_t, uint32_t lparam, uint32_t *) {
    SyncSeen = lparam;
    return 1;
}

struct HeadlessWindow : testing::Test {
    uint32_t sequence = 0;
    void SetUp() override {
        ASSERT_TRUE(plat_selectwindowbackend("headless"));
        plat_headlessreset();
        ASSERT_NE(openmainwindow(640, 480, 0), 0u);
        setwinhandler(WM_SYNC, synchandler);
        initmouse();
    }
    void TearDown() override {
        applicationquitfunc = nullptr;
        AudioFocusRoutine = nullptr;
        closemainwindow();
        EXPECT_EQ(getmainwindow(), 0u);
    }
    // Feeds script lines and waits until the window thread has handled them.
    void feed(const char *script) {
        int32_t bad = 0;
        ASSERT_TRUE(plat_headlessscript(script, &bad)) << "line " << bad;
        char marker[64];
        snprintf(marker, sizeof marker, "msg 0x%x 0 %u", WM_SYNC, ++sequence);
        ASSERT_TRUE(plat_headlessscript(marker, nullptr));
        uint32_t want = sequence;
        ASSERT_TRUE(waitfor([&] { return SyncSeen == want; }));
    }
};

uint32_t nohandler(WinDisplayRecord *, PlatWindow, uint32_t, uint32_t, uint32_t, uint32_t *) { return 0; }
uint32_t otherhandler(WinDisplayRecord *, PlatWindow, uint32_t, uint32_t, uint32_t, uint32_t *) { return 1; }

TEST(WinHandlers, SortedTableOfAtMost128Pairs) {
    // Messages entered in a scrambled order are all found again by the
    // binary search, and the table stays sorted.
    for (uint32_t i = 0; i < 128; ++i)
        ASSERT_EQ(setwinhandler((i * 37) % 128 + 1000, nohandler), 1) << i;
    EXPECT_EQ(WinHandlerTable.count, 128);
    for (int32_t i = 1; i < WinHandlerTable.count; ++i)
        EXPECT_LT(WinHandlerTable.pairs[i - 1].message, WinHandlerTable.pairs[i].message);
    for (uint32_t m = 1000; m < 1128; ++m)
        EXPECT_EQ(getwinhandler(m), nohandler) << m;
    EXPECT_EQ(getwinhandler(999), nullptr);
    EXPECT_EQ(getwinhandler(1128), nullptr);
    // A 129th message is refused and leaves the table; replacing works full.
    EXPECT_EQ(setwinhandler(5000, nohandler), 0);
    EXPECT_EQ(getwinhandler(5000), nullptr);
    EXPECT_EQ(setwinhandler(1064, otherhandler), 1);
    EXPECT_EQ(getwinhandler(1064), otherhandler);
    EXPECT_EQ(WinHandlerTable.count, 128);
    // Removing: nothing to remove answers 0; a removed one is gone, the rest found.
    EXPECT_EQ(setwinhandler(5000, nullptr), 0);
    EXPECT_EQ(setwinhandler(1000, nullptr), 1);
    EXPECT_EQ(WinHandlerTable.count, 127);
    EXPECT_EQ(getwinhandler(1000), nullptr);
    for (uint32_t m = 1001; m < 1128; ++m)
        EXPECT_NE(getwinhandler(m), nullptr) << m;
    EXPECT_EQ(setwinhandler(5000, nohandler), 1);
    EXPECT_EQ(getwinhandler(5000), nohandler);
    for (uint32_t m = 1001; m < 1128; ++m)
        setwinhandler(m, nullptr);
    setwinhandler(5000, nullptr);
    EXPECT_EQ(WinHandlerTable.count, 0);
}

TEST(WinHandlers, NoWindowNoMessage) {
    EXPECT_EQ(getmainwindow(), 0u);
    EXPECT_EQ(sendwinmessage(WM_USER, 0, 0, 0), 0);
    EXPECT_EQ(sendwinmessage(WM_USER, 0, 0, 1), 0);
}

std::atomic<int> LockedElsewhere{-1};
uint32_t probehandler(WinDisplayRecord *, PlatWindow, uint32_t, uint32_t, uint32_t, uint32_t *) {
    std::thread other([] {
        PlatCritSec *section = &WinLock.load()->section;
        bool got = plat_tryentercritsec(section);
        if (got)
            plat_leavecritsec(section);
        LockedElsewhere = got ? 0 : 1;
    });
    other.join();
    return 1;
}

TEST_F(HeadlessWindow, DispatchHoldsWinLock) {
    ASSERT_EQ(setwinhandler(WM_USER + 1, probehandler), 1);
    EXPECT_EQ(sendwinmessage(WM_USER + 1, 0, 0, 0), 1);
    ASSERT_TRUE(waitfor([] { return LockedElsewhere >= 0; }));
    EXPECT_EQ(LockedElsewhere, 1);
    LockedElsewhere = -1;
    EXPECT_EQ(sendwinmessage(WM_USER + 1, 0, 0, 1), 1);   // sent without waiting
    ASSERT_TRUE(waitfor([] { return LockedElsewhere >= 0; }));
    EXPECT_EQ(LockedElsewhere, 1);
}

TEST_F(HeadlessWindow, PaintWaitsForSurfaceLock) {
    int32_t before = plat_headless().paints;
    enterlock(SurfaceLock);
    ASSERT_TRUE(plat_headlessscript("paint", nullptr));
    ASSERT_TRUE(waitfor([] { return plat_headless().scriptleft == 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(plat_headless().paints, before);
    leavelock(SurfaceLock);
    EXPECT_TRUE(waitfor([&] { return plat_headless().paints == before + 1; }));
}

std::atomic<int> AudioFocus{-1};
void audiofocus(int32_t active) { AudioFocus = active; }

TEST_F(HeadlessWindow, LosingFocusClearsKeysAndNeverEndsTheProgram) {
    setaudiofocus(audiofocus);
    feed("focus 1\nkeydown lshift\nkeydown a");
    EXPECT_EQ(AudioFocus, 1);
    EXPECT_EQ(WinDisplay.active, 1);
    EXPECT_EQ(keystate(0x2A), 1);
    EXPECT_EQ(keystate(0x1E), 1);
    int32_t cursor = plat_showcursor(true);
    plat_showcursor(false);
    feed("focus 0");
    EXPECT_EQ(AudioFocus, 0);
    EXPECT_EQ(WinDisplay.active, 0);
    EXPECT_EQ(keystate(0x2A), 0);
    EXPECT_EQ(keystate(0x1E), 0);
    EXPECT_EQ(plat_showcursor(true), cursor + 1);   // deactivation showed it once
    plat_showcursor(false);
    plat_showcursor(false);
    // Still running: the window answers messages and comes back active.
    EXPECT_NE(getmainwindow(), 0u);
    feed("minimise\nfocus 1");
    EXPECT_EQ(AudioFocus, 1);
    setaudiofocus(nullptr);
}

std::atomic<int> QuitCalls{0};
void quitfunc() { QuitCalls++; }

TEST_F(HeadlessWindow, CloseGoesToTheQuitFunctionAndTheWindowStays) {
    applicationquitfunc = quitfunc;
    feed("close");
    EXPECT_TRUE(waitfor([] { return QuitCalls == 1; }));
    feed("syscommand 0xF060");   // the close command posts a close message
    EXPECT_TRUE(waitfor([] { return QuitCalls == 2; }));
    EXPECT_NE(getmainwindow(), 0u);
}

TEST_F(HeadlessWindow, CharactersAndKeysReachTheBuffer) {
    flushkeys();
    feed("key a\nkeydown lshift\nkey b\nkeyup lshift\nkey up\nkey f1\nkey return\ntext z");
    uint32_t expected[] = {0x1E0061, 0x300042, 0x484800, 0x3B3B00, 0x1C000D, 0x00007A};
    for (uint32_t e : expected)
        EXPECT_EQ(getkey(), e);
    EXPECT_EQ(getkey(), 0u);
    // Key-state mode: raw scan codes, translated when read.
    clearkeys();
    feed("keydown lctrl\nkeydown a");
    EXPECT_EQ(getkey(), 0x1E0001u);   // ctrl-a
    feed("keyup lctrl\nkeyup a\nkeydown kp8 3");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(getkey(), 0x484800u);
    EXPECT_EQ(getkey(), 0u);
    KeyStateMode = 0;
}

TEST_F(HeadlessWindow, MouseKeptInsideInclusiveLimits) {
    EXPECT_EQ(readmouse(), 0);
    EXPECT_EQ(MouseRecord.x, 0);
    EXPECT_EQ(MouseRecord.y, 0);
    int32_t warps = plat_headless().warps;
    feed("move 100 200");
    readmouse();
    EXPECT_EQ(MouseRecord.x, 100);
    EXPECT_EQ(MouseRecord.y, 200);
    EXPECT_EQ(plat_headless().warps, warps);
    feed("move 700 480\ndown left 700 480");
    EXPECT_EQ(readmouse(), 1);
    EXPECT_EQ(MouseRecord.x, 640);   // the maximum itself is reachable
    EXPECT_EQ(MouseRecord.y, 480);
    EXPECT_GT(plat_headless().warps, warps);   // and the cursor is put back
    EXPECT_EQ(plat_headless().cursorx, WinDisplay.clientx + 640);
    feed("up left 10 10\ndown right 10 10\ndown middle 10 10");
    EXPECT_EQ(readmouse(), 6);
    // New limits that exclude the pointer pull it in at once.
    setmouselimits(20, 30, 300, 200);
    readmouse();
    EXPECT_EQ(MouseRecord.x, 20);
    EXPECT_EQ(MouseRecord.y, 30);
    EXPECT_EQ(plat_headless().cursory, WinDisplay.clienty + 30);
    setmousepos(1000, -5);
    EXPECT_EQ(MouseRecord.x, 300);
    EXPECT_EQ(MouseRecord.y, 30);
    EXPECT_EQ(plat_headless().cursorx, WinDisplay.clientx + 300);
}

std::atomic<int32_t> PressedButtons{0};
int32_t pressed(int32_t buttons) {
    PressedButtons = buttons;
    return 0;
}

TEST_F(HeadlessWindow, PressesReachTheButtonSlot) {
    setinputhandler(INPUT_BUTTONPRESS, pressed);
    feed("dblclick right 5 5");
    EXPECT_EQ(PressedButtons, 2);
    PressedButtons = 0;
    feed("up right 5 5\nmove 6 6");
    EXPECT_EQ(PressedButtons, 0);
    setinputhandler(INPUT_BUTTONPRESS, nullptr);
}

struct HookCall {
    int32_t modifier, key;
};
std::vector<HookCall> HookCalls;
int32_t hookcallback(int32_t modifier, int32_t key) {
    HookCalls.push_back({modifier, key});
    return key == 15;   // swallow Alt+Tab only
}

TEST_F(HeadlessWindow, KeyHookFiltersTheTaskSwitchKeys) {
    HookCalls.clear();
    setkeyhook(1, hookcallback);
    feed("focus 1\nkeydown lalt\nkeydown tab\nkeyup tab\nkeydown escape\nkeyup lalt\nkeydown lctrl\nkey escape\nkeyup lctrl\nkey lwin");
    ASSERT_GE(HookCalls.size(), 5u);
    EXPECT_EQ(HookCalls[0].modifier, 56);
    EXPECT_EQ(HookCalls[0].key, 15);
    // Swallowed keys never reach the handlers: Tab is not down.
    EXPECT_EQ(keystate(0x0F), 0);
    // Alt+Esc was let through by the callback.
    EXPECT_EQ(HookCalls[2].key, 1);
    EXPECT_EQ(keystate(0x01), 0);   // released by the ctrl-esc key up
    bool ctrlesc = false, win = false;
    for (auto &c : HookCalls) {
        ctrlesc = ctrlesc || (c.modifier == 29 && c.key == 1);
        win = win || (c.modifier == 0 && c.key == 91);
    }
    EXPECT_TRUE(ctrlesc);
    EXPECT_TRUE(win);
    // Without a callback every filtered key is swallowed; plain keys pass.
    setkeyhook(1, nullptr);
    flushkeys();
    feed("keydown lalt\nkeydown tab\nkeyup tab\nkeyup lalt\nkey q");
    EXPECT_EQ(keystate(0x0F), 0);
    EXPECT_EQ(getkey(), 0x100071u);
    // Inactive, the hook stays out of the way.
    feed("focus 0\nkeydown lalt\nkeydown tab");
    EXPECT_EQ(keystate(0x0F), 1);
}

TEST_F(HeadlessWindow, LibraryAnswersForSystemCommandsEraseAndPower) {
    WinHandler syscommand = getwinhandler(WM_SYSCOMMAND);
    WinHandler erase = getwinhandler(WM_ERASEBKGND);
    WinHandler power = getwinhandler(WM_POWERBROADCAST);
    ASSERT_TRUE(syscommand && erase && power);
    PlatWindow w = getmainwindow();
    uint32_t result = 7;
    // Windowed: every command reaches the default procedure.
    EXPECT_EQ(syscommand(&WinDisplay, w, WM_SYSCOMMAND, SC_SCREENSAVE, 0, &result), 0u);
    EXPECT_EQ(erase(&WinDisplay, w, WM_ERASEBKGND, 0, 0, &result), 0u);
    WinDisplay.fullscreen = 1;
    EXPECT_EQ(syscommand(&WinDisplay, w, WM_SYSCOMMAND, SC_SCREENSAVE, 0, &result), 1u);
    EXPECT_EQ(syscommand(&WinDisplay, w, WM_SYSCOMMAND, SC_MONITORPOWER, 2, &result), 1u);
    for (uint32_t pass : {SC_CLOSE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE})
        EXPECT_EQ(syscommand(&WinDisplay, w, WM_SYSCOMMAND, pass, 0, &result), 0u) << std::hex << pass;
    EXPECT_EQ(erase(&WinDisplay, w, WM_ERASEBKGND, 0, 0, &result), 1u);
    WinDisplay.fullscreen = 0;
    result = 0;
    EXPECT_EQ(power(&WinDisplay, w, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0, &result), 1u);
    EXPECT_EQ(result, BROADCAST_QUERY_DENY);
    // Another window's messages: the activation handler answers 0, handled.
    WinHandler activate = getwinhandler(WM_ACTIVATE);
    result = 7;
    EXPECT_EQ(activate(&WinDisplay, w + 100, WM_ACTIVATE, WA_INACTIVE, 0, &result), 1u);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(activate(nullptr, w, WM_ACTIVATE, WA_INACTIVE, 0, &result), 1u);
    // The system-key messages are entered separately.
    EXPECT_EQ(getwinhandler(WM_SYSKEYDOWN), getwinhandler(WM_KEYDOWN));
    EXPECT_EQ(getwinhandler(WM_SYSKEYUP), getwinhandler(WM_KEYUP));
}

TEST_F(HeadlessWindow, ReopeningReplacesOrOnlyResizes) {
    int32_t windows = plat_headless().windows;
    PlatWindow first = getmainwindow();
    EXPECT_EQ(openmainwindow(800, 600, 1), 1u);   // another mode: resized only
    EXPECT_EQ(getmainwindow(), first);
    EXPECT_EQ(plat_headless().clientwidth, 800);
    PlatWindow second = openmainwindow(320, 200, 0);
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first);
    EXPECT_EQ(plat_headless().windows, windows + 1);
    EXPECT_EQ(plat_headless().clientwidth, 320);
    EXPECT_EQ(WinDisplay.clientx, (plat_headless().screenwidth - 320) / 2);
    closemainwindow();   // the extra registration
}

TEST(FullScreenWindow, ScreenSaverOffWhileOpenAndRestoredAfter) {
    ASSERT_TRUE(plat_selectwindowbackend("headless"));
    plat_headless().screensaver = true;
    ASSERT_NE(openmainwindow(640, 480, 1), 0u);
    EXPECT_FALSE(plat_headless().screensaver);
    EXPECT_TRUE(plat_headless().fullscreen);
    EXPECT_EQ(plat_headless().clientwidth, plat_headless().screenwidth);
    // A setting change while we hold it off must not make us forget it was on.
    ASSERT_TRUE(plat_headlessscript("setting ScreenSaveActive\nsyscommand 0xF140", nullptr));
    ASSERT_TRUE(waitfor([] { return plat_headless().scriptleft == 0; }));
    closemainwindow();
    EXPECT_TRUE(plat_headless().screensaver);
}

TEST(FullScreenWindow, ClosingWithAudioFocusStillSetIsReportedAndCloses) {
    ASSERT_TRUE(plat_selectwindowbackend("headless"));
    ASSERT_NE(openmainwindow(640, 480, 0), 0u);
    FatalCatcher catcher;
    setaudiofocus(audiofocus);
    closemainwindow();
    setaudiofocus(nullptr);
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last(), "closemainwindow - YOU MUST SHUT DOWN AUDIO FIRST.  CALL SNDrestore()\n");
    EXPECT_EQ(getmainwindow(), 0u);
}

}  // namespace
