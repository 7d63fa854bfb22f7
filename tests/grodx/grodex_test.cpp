#include "grodx/grodex.h"

#include <gtest/gtest.h>

#include "cmn/systask.h"
#include "driver_support.h"
#include "support/catcher.h"
#include "support/wait.h"
#include "win/display.h"
#include "win/timer.h"

TEST(DriverLoading, NamesOverridesAndVersion) {
    GRODEX_setdriverfolder(VELMORA_DRIVER_DIR);
    unsetenv("GRODEX_DRIVERNAME");
    // Only bare names inside the driver folder.
    for (const char *bad : {"", "../grodx/gxrec", "/tmp/gxrec", "gx\\rec", "..", "nosuchdriver"})
        EXPECT_EQ(GRODEX_setdriver(bad), 0) << bad;
    EXPECT_FALSE(GRODEX_loaded());

    // The old copy exists only under the second name, name + "a": found, then refused.
    testing::internal::CaptureStdout();
    EXPECT_EQ(GRODEX_setdriver("gxold"), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("DRIVER VERSION MISMATCH.\nLIBRARY WANTS 104. YOUR MODULE IS 103."), std::string::npos) << out;
    EXPECT_TRUE(GRODEX_loaded());   // left loaded with its entry points
    EXPECT_NE(GrodexDriverTable.init, nullptr);

    // The variable replaces a plain name, never a "!" one.
    setenv("GRODEX_DRIVERNAME", "gxold", 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(GRODEX_setdriver("gxrec"), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(GRODEX_setdriver("!gxrec"), 1);
    unsetenv("GRODEX_DRIVERNAME");
    EXPECT_EQ(GRODEX_getslot(), 1);
    // The first call after loading tells the driver the interface version.
    ASSERT_NE(GRODEX_symbol("GRODEXREC_log"), nullptr);
    EXPECT_EQ(recorder::lines().at(0), "setstate 31 104");
    EXPECT_EQ(GrodexDriverTable.about()->version, 104);

    // Slots: 9 acts on slot 0; unloading leaves every entry point null.
    GRODEX_saveslot(3);
    GRODEX_selectslot(9);
    EXPECT_EQ(GRODEX_getslot(), 0);
    EXPECT_EQ(GrodexDriverTable.init, nullptr);
    GRODEX_selectslot(3);
    EXPECT_NE(GrodexDriverTable.init, nullptr);
    GRODEX_closedll();
    EXPECT_FALSE(GRODEX_loaded());
    EXPECT_EQ(GrodexDriverTable.drawtri, nullptr);
    EXPECT_EQ(GrodexDriverTable.setstate, nullptr);
    EXPECT_EQ(GRODEX_slotcount(), 8);
}

TEST_F(RecordingDriver, StartStopAndService) {
    // Never started: nothing reaches the driver.
    EXPECT_EQ(stophal(1), 0);
    EXPECT_TRUE(recorder::lines().empty());

    recorder::set("init", 0);
    EXPECT_EQ(starthal(1), 0);
    EXPECT_FALSE(halstarted());
    EXPECT_EQ(getmainwindow(), 0u);   // closed again

    recorder::set("init", 1);
    recorder::set("service", 1);
    recorder::clear();
    ASSERT_EQ(starthal(1), 1);
    std::vector<std::string> expect = {"setstate 18 1", "setstate 25 window", "setstate 19 table", "init",
                                       "setstate 37 0"};
    EXPECT_EQ(recorder::lines(), expect);
    EXPECT_NE(getmainwindow(), 0u);
    recorder::clear();
    EXPECT_EQ(starthal(1), 1);
    EXPECT_TRUE(recorder::lines().empty());

    // The driver asked to be polled: the system task polls it.
    inittimer(100);
    EXPECT_TRUE(waitfor([] {
        runsystemtasks(0);
        return !recorder::calls("setstate 37").empty();
    }));
    stoptimer();

    recorder::clear();
    EXPECT_EQ(stophal(1), 0);
    EXPECT_EQ(recorder::lines(), (std::vector<std::string>{"setstate 37 0", "restore"}));
    EXPECT_FALSE(halstarted());
    EXPECT_EQ(getmainwindow(), 0u);
    recorder::clear();
    runsystemtasks(0);
    EXPECT_TRUE(recorder::lines().empty());
}

namespace {
int HookCalls = 0;
}

TEST_F(RecordingDriver, Callbacks) {
    ASSERT_EQ(starthal(1), 1);
    auto *cb = reinterpret_cast<GrodexCallbackTable *(*)()>(GRODEX_symbol("GRODEXREC_callbacks"))();
    ASSERT_EQ(cb, &GrodexCallbacks);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(cb->mainwindow()), getmainwindow());

    FatalCatcher catcher;
    cb->print(0, "driver says %s%n\n");   // text, never a format
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last(), "driver says %s%n\n");
    testing::internal::CaptureStdout();
    cb->print(2, "to stdout %d\n");
    cb->print(9, "nowhere\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "to stdout %d\n");

    cb->lock(1);
    EXPECT_EQ(issurfacelocked(), 1);
    cb->lock(0);
    EXPECT_EQ(issurfacelocked(), 0);

    auto saved = DisplayChangeHook;
    DisplayChangeHook = [] { ++HookCalls; };
    EXPECT_NE(cb->notify(2, 0), 0);
    EXPECT_EQ(HookCalls, 1);
    EXPECT_EQ(cb->notify(5, 0), 5);
    DisplayChangeHook = nullptr;
    EXPECT_EQ(cb->notify(2, 0), 2);
    DisplayChangeHook = saved;

    EXPECT_EQ(cb->setwinhandler(0x7777, nullptr), 0);   // nothing to remove
    EXPECT_EQ(cb->getwinhandler(0x7777), nullptr);
    cb->runtasks();
}

TEST_F(RecordingDriver, StateCache) {
    EXPECT_EQ(GRODEX_getstate(0), GrodexValue{0xFFFFFFFF});
    int32_t (*own)(int32_t, GrodexValue) = GrodexDriverTable.setstate;
    GRODEX_cachestates();
    GRODEX_cachestates();   // keeps the driver's entry from the first call
    EXPECT_EQ(GrodexDriverTable.setstate, GRODEX_setstatecached);
    EXPECT_EQ(GrodexDriverTable.setstate(2, 7), 1);
    EXPECT_EQ(GrodexDriverTable.setstate(2, 7), 1);
    EXPECT_EQ(recorder::calls("setstate 2 ").size(), 1u);
    EXPECT_EQ(GrodexGetState(2), 7);

    recorder::set("refuse", 9);
    EXPECT_EQ(GrodexDriverTable.setstate(5, 9), 0);
    EXPECT_EQ(GrodexDriverTable.setstate(5, 9), 0);
    EXPECT_EQ(recorder::calls("setstate 5 9").size(), 2u);   // not cached, so it reaches the driver again
    EXPECT_EQ(GRODEX_getstate(5), 0);
    recorder::set("refuse", -1);

    EXPECT_EQ(GrodexDriverTable.setstate(0, 3), 1);
    EXPECT_EQ(GRODEX_getstate(0), 3);
    // Ids outside the table reach the driver every time and read 0.
    EXPECT_EQ(GrodexDriverTable.setstate(5000, 1), 1);
    EXPECT_EQ(GrodexDriverTable.setstate(5000, 1), 1);
    EXPECT_EQ(recorder::calls("setstate 5000").size(), 2u);
    EXPECT_EQ(GRODEX_getstate(5000), 0);
    EXPECT_EQ(GRODEX_getstate(-1), 0);

    GRODEX_uncachestates();
    EXPECT_EQ(GrodexDriverTable.setstate, own);
    GrodexStateCache[0] = 0xFFFFFFFF;
    GrodexStateCache[2] = 0;
}
