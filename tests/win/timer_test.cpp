#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "plat/clock.h"
#include "support/catcher.h"
#include "support/wait.h"
#include "win/threads.h"
#include "win/timer.h"

namespace {

// The manual clock, recording when each one-shot is armed to fire, with
// switches to make the timer services fail.
std::vector<uint32_t> armedat;
std::atomic<bool> failcaps{false}, failperiod{false};
std::atomic<int> armsleft{-1};   // arms that succeed before arming fails; -1: all

bool testcaps(uint32_t *lo, uint32_t *hi) { return !failcaps && plat_manualclock()->getcaps(lo, hi); }
bool testperiod(uint32_t ms) { return !failperiod && plat_manualclock()->beginperiod(ms); }
uint32_t testarm(uint32_t delay, uint32_t resolution, PlatOneShotProc proc, void *arg) {
    if (armsleft == 0)
        return 0;
    if (armsleft > 0)
        armsleft--;
    armedat.push_back(plat_milliseconds() + delay);
    return plat_manualclock()->setoneshot(delay, resolution, proc, arg);
}

PlatClockBackend testclock() {
    PlatClockBackend b = *plat_manualclock();
    b.getcaps = testcaps;
    b.beginperiod = testperiod;
    b.setoneshot = testarm;
    return b;
}
const PlatClockBackend TestClock = testclock();

// Fires the armed one-shot and waits for the timer thread to count it.
bool firetick() {
    uint32_t before = TimerTicks.load();
    plat_manualclockadvance(armedat.back() - plat_milliseconds());
    return waitfor([&] { return TimerTicks.load() != before; });
}

struct Timer : ::testing::Test {
    const PlatClockBackend *previous;
    uint32_t handles;
    void SetUp() override {
        initthreads();
        previous = plat_setclockbackend(&TestClock);
        plat_manualclockreset(1000);
        armedat.clear();
        failcaps = failperiod = false;
        armsleft = -1;
        handles = plat_handlecount();
    }
    void TearDown() override {
        stoptimer();
        settimerservice(nullptr);
        stoplowtimer();
        cleartimers();
        for (auto &slot : LowTimerTable)
            slot.store(nullptr);
        // Every thread ended (each closes its own handle last), every event closed.
        EXPECT_TRUE(waitfor([&] { return plat_handlecount() == handles; }));
        plat_setclockbackend(previous);
    }
};

}  // namespace

TEST_F(Timer, StartsAtTheAskedFrequency) {
    struct Case { int32_t asked, hz; uint32_t period; const char *report; } cases[] = {
        {0, 100, 655360, nullptr},
        {1000, 1000, 65536, nullptr},
        {60, 60, 1092266, nullptr},
        {10000, 0, 6553, "inittimer - MULTIMEDIA TIMER CANNOT SUPPORT THIS FREQUENCY.\n"},
        {-5, 100, 655360, "inittimer - BAD TIMER FREQUENCY SPECIFIED -5\n"},
        {20000, 100, 655360, "inittimer - BAD TIMER FREQUENCY SPECIFIED 20000\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked);
        FatalCatcher catcher;
        inittimer(c.asked);
        EXPECT_EQ(TIMERHZ.load(), c.hz);
        EXPECT_EQ(timerperiod(), c.period);
        if (c.report) {
            ASSERT_EQ(catcher.count(), 1u);
            EXPECT_EQ(catcher.last(), c.report);
            EXPECT_STREQ(ErrorSite.file.load(), "win\\inittmr");
            EXPECT_EQ(catcher.function(), "inittimer");
        } else {
            EXPECT_EQ(catcher.count(), 0u);
        }
        if (c.hz) {
            EXPECT_GE(TimerTicks.load(), 1u);   // inittimer saw the first tick
        }
    }
    FatalCatcher catcher;
    inittimer(-5);
    EXPECT_EQ(ErrorSite.line.load(), 296);
}

TEST_F(Timer, StartFailuresLeaveNoTimer) {
    struct Case { bool caps, period; int arms; const char *report; } cases[] = {
        {true, false, -1, "inittimer - MULTIMEDIA TIMER NOT FOUND.\n"},
        {false, true, -1, "inittimer - FAILED TO INITIALIZE MULTIMEDIA TIMER.\n"},
        {false, false, 0, "inittimer - FAILED TO INITIALIZE WINDOWS MULTIMEDIA TIMER, TRY RE-RUNNING.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.report);
        failcaps = c.caps;
        failperiod = c.period;
        armsleft = c.arms;
        FatalCatcher catcher;
        inittimer(100);
        ASSERT_EQ(catcher.count(), 1u);
        EXPECT_EQ(catcher.last(), c.report);
        EXPECT_EQ(TIMERHZ.load(), 0);
        EXPECT_TRUE(waitfor([&] { return plat_handlecount() == handles; }));   // the thread has gone
    }
}

TEST_F(Timer, LostReArmStopsSilently) {
    FatalCatcher catcher;
    inittimer(100);
    ASSERT_EQ(TIMERHZ.load(), 100);
    armsleft = 0;
    plat_manualclockadvance(50);
    EXPECT_EQ(TIMERHZ.load(), 0);
    EXPECT_TRUE(waitfor([&] { return plat_handlecount() == handles; }));
    EXPECT_EQ(catcher.count(), 0u);
}

TEST_F(Timer, SixtyHertzKeepsItsAveragePeriod) {
    inittimer(60);
    plat_manualclockadvance(1200 - plat_milliseconds());
    // Each one-shot is armed 1 ms before its due time.
    ASSERT_GE(armedat.size(), 10u);
    std::vector<uint32_t> steps = {armedat[0] + 1 - 1000};
    for (size_t i = 1; i < 9; ++i)
        steps.push_back(armedat[i] - armedat[i - 1]);
    EXPECT_EQ(steps, (std::vector<uint32_t>{16, 17, 16, 17, 17, 16, 17, 17, 16}));
    // Sixty periods take exactly a second.
    EXPECT_EQ(timerperiod(), 1092266u);
}

TEST_F(Timer, LateFiringsCatchUpOrResynchronise) {
    inittimer(100);
    uint32_t grid = timerduetime() % 10;
    // Half a second behind: caught up at 1 ms intervals, on the old grid.
    armedat.clear();
    plat_manualclockstall(500);
    plat_manualclockadvance(200);
    ASSERT_GE(armedat.size(), 60u);
    size_t ones = 0;
    while (ones + 1 < armedat.size() && armedat[ones + 1] - armedat[ones] == 1)
        ++ones;
    EXPECT_GE(ones, 50u);
    EXPECT_LE(ones, 60u);
    EXPECT_EQ(armedat.back() - armedat[armedat.size() - 2], 10u);
    EXPECT_EQ(timerduetime() % 10, grid);
    // Two seconds behind: no burst; the schedule starts again from now.
    armedat.clear();
    plat_manualclockstall(2000);
    uint32_t now = plat_milliseconds();
    plat_manualclockadvance(25);
    ASSERT_GE(armedat.size(), 3u);
    EXPECT_EQ(armedat[0], now + 1);
    EXPECT_EQ(armedat[1], now + 10);
    EXPECT_EQ(armedat[2], now + 20);
}

namespace {
std::atomic<int> handlercalls{0};
std::atomic<uint32_t> handlerthread{0};
void counthandler() {
    handlercalls++;
    handlerthread = plat_currentthreadid();
}
template <int N>
void handler() {}
}  // namespace

TEST_F(Timer, TicksAndHandlersOnTheTimerThread) {
    handlercalls = 0;
    inittimer(100);
    TimerHandlerTable[3].store(counthandler);   // holes are allowed
    uint32_t ticks = TimerTicks.load(), taskticks = TaskTicks.load();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(firetick());
    EXPECT_EQ(TimerTicks.load() - ticks, 5u);
    EXPECT_EQ(TaskTicks.load() - taskticks, 5u);
    EXPECT_EQ(handlercalls.load(), 5);
    EXPECT_NE(handlerthread.load(), plat_currentthreadid());
    // Firings that come faster than the thread runs count once each at most.
    ticks = TimerTicks.load();
    plat_manualclockadvance(300);
    EXPECT_TRUE(waitfor([&] { return TimerTicks.load() != ticks; }));
    plat_sleep(20);
    EXPECT_LE(TimerTicks.load() - ticks, 30u);
    // The game may reset TimerTicks; TaskTicks goes on.
    resettimerticks();
    taskticks = TaskTicks.load();
    ASSERT_TRUE(firetick());
    EXPECT_EQ(TimerTicks.load(), 1u);
    EXPECT_GT(TaskTicks.load(), taskticks);
    // The handlers survive a restart of the timer.
    inittimer(100);
    EXPECT_EQ(TimerHandlerTable[3].load(), counthandler);
}

TEST_F(Timer, HandlerTable) {
    FatalCatcher catcher;
    addtimer(handler<0>);
    addtimer(handler<0>);
    EXPECT_EQ(counttimers(), 1);
    addtimer(handler<1>);
    addtimer(handler<2>);
    removetimer(handler<1>);
    removetimer(handler<9>);   // holds no slot
    EXPECT_EQ(TimerHandlerTable[1].load(), nullptr);
    addtimer(handler<3>);
    EXPECT_EQ(TimerHandlerTable[1].load(), handler<3>);   // the first empty slot
    addtimer(handler<4>);
    addtimer(handler<5>);
    addtimer(handler<6>);
    addtimer(handler<7>);
    addtimer(handler<8>);
    EXPECT_EQ(counttimers(), 8);
    EXPECT_EQ(catcher.count(), 0u);
    addtimer(handler<10>);
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last(), "addtimer - LIST FULL\n");
    EXPECT_EQ(catcher.function(), "addtimer");
    for (auto &slot : TimerHandlerTable)
        EXPECT_NE(slot.load(), handler<10>);
    cleartimers();
    EXPECT_EQ(counttimers(), 0);
}

namespace {
std::atomic<int> servicecalls{0};
void service() { servicecalls++; }
}  // namespace

TEST_F(Timer, ServiceThreadRunsPerFiring) {
    servicecalls = 0;
    inittimer(100);
    settimerservice(service);
    EXPECT_TRUE(waitfor([] { return servicecalls.load() == 1; }));   // once at start
    for (int i = 0; i < 3; ++i) {
        int before = servicecalls.load();
        ASSERT_TRUE(firetick());
        EXPECT_TRUE(waitfor([&] { return servicecalls.load() > before; }));
    }
    settimerservice(nullptr);   // returns once the thread has ended
    int calls = servicecalls.load();
    ASSERT_TRUE(firetick());
    plat_sleep(10);
    EXPECT_EQ(servicecalls.load(), calls);
}

namespace {
std::atomic<int> lowcalls[3];
std::atomic<bool> holding{false}, release{false};
template <int N>
void lowhandler() {
    lowcalls[N]++;
}
void blockinghandler() {
    holding = true;
    while (!release)
        plat_sleep(1);
    holding = false;
}
void selfremover() {
    lowcalls[2]++;
    removelowtimer(selfremover);   // stops the secondary timer from its own thread
}
void wakelow(int times) {
    for (int i = 0; i < times; ++i)
        wakelowtimer();
}
}  // namespace

TEST_F(Timer, SecondaryTimerUnderItsLock) {
    for (auto &c : lowcalls)
        c = 0;
    EXPECT_EQ(LowTimerLock.load(), nullptr);
    addlowtimer(lowhandler<0>);
    ASSERT_NE(LowTimerLock.load(), nullptr);
    addlowtimer(lowhandler<1>);
    addlowtimer(lowhandler<0>);   // present once
    EXPECT_EQ(LowTimerTable[2].load(), nullptr);
    inittimer(100);
    EXPECT_TRUE(waitfor([] {
        wakelow(1);
        return lowcalls[0].load() > 0 && lowcalls[1].load() > 0;
    }));
    // The handlers run holding LowTimerLock.
    release = false;
    addlowtimer(blockinghandler);
    ASSERT_TRUE(waitfor([] {
        wakelow(1);
        return holding.load();
    }));
    EXPECT_FALSE(plat_tryentercritsec(&LowTimerLock.load()->section));
    release = true;
    ASSERT_TRUE(waitfor([] { return !holding.load(); }));
    // Removal keeps the table packed; removing the last stops the thread.
    removelowtimer(lowhandler<0>);
    EXPECT_EQ(LowTimerTable[0].load(), lowhandler<1>);
    EXPECT_EQ(LowTimerTable[1].load(), blockinghandler);
    removelowtimer(blockinghandler);
    removelowtimer(lowhandler<1>);
    EXPECT_EQ(LowTimerLock.load(), nullptr);
    // A later add starts it again; a handler may stop it from its own thread.
    addlowtimer(selfremover);
    ASSERT_NE(LowTimerLock.load(), nullptr);
    EXPECT_TRUE(waitfor([] {
        wakelow(1);
        return LowTimerLock.load() == nullptr;
    }));
    EXPECT_EQ(lowcalls[2].load(), 1);
    EXPECT_TRUE(waitfor([&] { return plat_handlecount() <= handles + 2; }));   // only the timer's left
}

TEST_F(Timer, FrameRateMeter) {
    FatalCatcher catcher;
    TIMERHZ.store(100);   // as if running; the meter reads TaskTicks only
    resetframerate();
    for (int i = 0; i < 49; ++i)
        EXPECT_EQ(measureframerate(), 0);
    TaskTicks.fetch_add(100);
    // The first sample fills the history.
    EXPECT_EQ(measureframerate(), 50 * 65536);
    for (int i = 0; i < 29; ++i)
        measureframerate();
    TaskTicks.fetch_add(150);   // a longer sample still counts its frames only
    EXPECT_EQ(measureframerate(), (7 * 50 + 30) * 65536 / 8);
    EXPECT_EQ(currentframerate(), 30 * 65536);
    EXPECT_EQ(catcher.count(), 0u);
    TIMERHZ.store(0);
    measureframerate();
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last(), "framerate - TIMERHZ NOT SET!\n");
    EXPECT_EQ(catcher.function(), "doframerate");
}

TEST(TimerRealTime, HundredHertzOnTheSystemClock) {
    initthreads();
    plat_setclockbackend(nullptr);
    uint32_t handles = plat_handlecount();
    inittimer(100);
    ASSERT_EQ(TIMERHZ.load(), 100);
    uint32_t start = TimerTicks.load(), ms = plat_milliseconds();
    plat_sleep(250);
    uint32_t ticks = TimerTicks.load() - start, elapsed = plat_milliseconds() - ms;
    // A loaded machine may lose wake-ups, never gain them.
    EXPECT_GE(ticks, 3u);
    EXPECT_LE(ticks, elapsed / 10 + 2);
    EXPECT_EQ(waitticks(0), 0);
    EXPECT_GE(waitticks(2), 0);
    stoptimer();
    EXPECT_EQ(TIMERHZ.load(), 0);
    EXPECT_TRUE(waitfor([&] { return plat_handlecount() == handles; }));
}

namespace {
void reportatexit() { fprintf(stderr, "at exit TIMERHZ %d lowlock %d\n", TIMERHZ.load(), LowTimerLock.load() != nullptr); }
}  // namespace

TEST(TimerExit, ExitListStopsTheTimers) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            plat_setclockbackend(nullptr);
            // Runs after the timers' shut-down routines, registered later.
            std::atexit(reportatexit);
            inittimer(100);
            addlowtimer(handler<0>);
            fprintf(stderr, "running TIMERHZ %d\n", TIMERHZ.load());
            exitprogram();
        },
        ::testing::ExitedWithCode(0), "running TIMERHZ 100\nat exit TIMERHZ 0 lowlock 0");
}
