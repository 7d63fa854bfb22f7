/*
 * Checks the system task table and the tick waits built on it. The tests act as the timer: they
 * move TaskTicks by hand, or put ticker in the table so that the passes themselves move the
 * counters on. The fixture empties the shared table and resets the globals before each test, so
 * slots fill from 0 in the order of the adds and the tests can index SystemTaskTable directly. Two
 * tests at the end use threads to check that a slot is neither run twice on one tick nor given to
 * two adders.
 */
#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "cmn/waits.h"
#include "plat/clock.h"
#include "support/catcher.h"

namespace {

// Stands in for the timer thread: every run moves both counters on.
std::atomic<uint32_t> tickstep{1};
uint32_t ticker(uint32_t, uint32_t) {
    TimerTicks.fetch_add(tickstep);
    // A task runs once per tick, so if this counter stood still the ticker would not be called
    // again, and a wait on TimerTicks would never end.
    TaskTicks.fetch_add(tickstep);
    return 0;
}

struct Call {
    uint32_t argument, late, tick;
};
// A task is a plain function and carries no object, so each N keeps its own static record. It
// outlives a test, hence the clearing in SetUp.
template <int N>
struct Recorder {
    static inline std::vector<Call> calls;
    static inline uint32_t result = 0;
    static uint32_t run(uint32_t argument, uint32_t late) {
        calls.push_back({argument, late, TaskTicks.load()});
        return result;
    }
};

// Each N is a function with its own address, by which the table tells routines apart; the linker
// must not fold these equal bodies.
template <int N>
uint32_t distinct(uint32_t, uint32_t) { return 0; }

int slotof(SystemTaskRoutine r) {
    for (int i = 0; i < SYSTEMTASK_SLOTS; ++i)
        if (SystemTaskTable[i].routine.load() == r)
            return i;
    return -1;
}

class SystemTasks : public ::testing::Test {
protected:
    void SetUp() override {
        for (SystemTask &t : SystemTaskTable) {
            t.routine.store(nullptr);
            t.busy.store(0);
        }
        // A tick that has not run yet, with a timer as if running.
        TaskTicks.fetch_add(1000);
        TIMERHZ.store(100);
        tickstep = 1;
        Recorder<0>::calls.clear();
        Recorder<1>::calls.clear();
        // Separate bits, so an ORed answer tells which recorders ran: 3 means both.
        Recorder<0>::result = 1;
        Recorder<1>::result = 2;
    }
    void TearDown() override {
        TIMERHZ.store(0);
        for (SystemTask &t : SystemTaskTable)
            t.routine.store(nullptr);
    }
};

}  // namespace

TEST_F(SystemTasks, AddRescheduleAndRemove) {
    uint32_t now = TaskTicks.load();
    addsystemtask(Recorder<0>::run, 4, 3);
    addsystemtask(Recorder<1>::run, 0, 0);
    ASSERT_EQ(slotof(Recorder<0>::run), 0);
    EXPECT_EQ(SystemTaskTable[0].period.load(), 4u);
    EXPECT_EQ(SystemTaskTable[0].due.load(), now + 3);
    EXPECT_EQ(slotof(Recorder<1>::run), 1);
    // Adding again reschedules in the same slot.
    addsystemtask(Recorder<0>::run, 1, 10);
    EXPECT_EQ(slotof(Recorder<0>::run), 0);
    EXPECT_EQ(SystemTaskTable[0].period.load(), 1u);
    // Counted from the current tick, not added to the old due tick.
    EXPECT_EQ(SystemTaskTable[0].due.load(), now + 10);
    EXPECT_EQ(SystemTaskTable[2].routine.load(), nullptr);
    removesystemtask(Recorder<0>::run);
    removesystemtask(distinct<99>);   // holds no slot: ignored
    EXPECT_EQ(slotof(Recorder<0>::run), -1);
    addsystemtask(distinct<1>, 0, 0);
    EXPECT_EQ(slotof(distinct<1>), 0);   // the first free slot again
}

TEST_F(SystemTasks, SeventeenthIsRefused) {
    FatalCatcher catcher;
    // The comma fold adds in order of I, so distinct<I> lands in slot I, which the check of slot 5
    // relies on.
    [&]<int... I>(std::integer_sequence<int, I...>) { (addsystemtask(distinct<I>, 1, 1), ...); }
    (std::make_integer_sequence<int, 16>{});
    EXPECT_EQ(catcher.count(), 0u);
    addsystemtask(distinct<5>, 7, 2);   // re-adding one of the sixteen
    EXPECT_EQ(catcher.count(), 0u);
    EXPECT_EQ(SystemTaskTable[5].period.load(), 7u);
    addsystemtask(distinct<16>, 1, 1);
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last(), "addsystemtask - LIST FULL\n");
    EXPECT_STREQ(ErrorSite.file.load(), "cmn\\systask");
    EXPECT_EQ(ErrorSite.line.load(), 96);
    EXPECT_EQ(slotof(distinct<16>), -1);
}

TEST_F(SystemTasks, OncePerTickResultsOredAndLateness) {
    addsystemtask(Recorder<0>::run, 0, 0);
    addsystemtask(Recorder<1>::run, 4, 2);
    EXPECT_EQ(runsystemtasks(9), 1u);   // the second is not due yet
    EXPECT_EQ(runsystemtasks(9), 0u);   // same tick: nothing runs again
    TaskTicks.fetch_add(2);
    EXPECT_EQ(runsystemtasks(9), 3u);
    TaskTicks.fetch_add(7);             // three ticks past the next due tick
    EXPECT_EQ(runsystemtasks(5), 3u);
    ASSERT_EQ(Recorder<1>::calls.size(), 2u);
    EXPECT_EQ(Recorder<1>::calls[0].late, 0u);
    EXPECT_EQ(Recorder<1>::calls[1].late, 3u);
    EXPECT_EQ(Recorder<1>::calls[1].argument, 5u);
    // Counting from the first run as tick 0, the task was due at 6 and ran at 9. It is next due at
    // 9 + 4 = 13, not 6 + 4 = 10.
    EXPECT_EQ(SystemTaskTable[1].due.load(), TaskTicks.load() + 4);
    EXPECT_EQ(Recorder<0>::calls.size(), 3u);   // period 0: every tick it is asked on
    // Nothing to run: 0.
    Recorder<0>::result = 0;
    TaskTicks.fetch_add(1);
    EXPECT_EQ(runsystemtasks(0), 0u);
}

namespace {
std::atomic<int> inside{0}, entries{0}, overlap{0};
uint32_t waiter(uint32_t, uint32_t) {
    // fetch_add gives the value before the add, so nonzero means another run is still inside.
    if (inside.fetch_add(1) != 0)
        overlap = 1;
    entries++;
    // The wait runs the system tasks, this routine's slot among them, so only the table's own
    // guard keeps it from being entered again.
    waitticks(2);
    inside--;
    return 0;
}
}  // namespace

TEST_F(SystemTasks, WaitingTaskIsNotReentered) {
    inside = entries = overlap = 0;
    addsystemtask(ticker, 0, 0);
    addsystemtask(waiter, 0, 0);
    addsystemtask(Recorder<0>::run, 0, 0);
    runsystemtasks(0);
    EXPECT_EQ(entries.load(), 1);
    EXPECT_EQ(overlap.load(), 0);
    // The nested runs served the two ticks the waiter waited through, once each.
    auto &calls = Recorder<0>::calls;
    // Exactly two also means that the outer pass gave the recorder no third run after the waiter
    // returned.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[0].tick, calls[1].tick);
}

TEST_F(SystemTasks, WaitSystemTasks) {
    addsystemtask(Recorder<0>::run, 0, 0);
    EXPECT_EQ(waitsystemtasks(0), 0u);
    EXPECT_TRUE(Recorder<0>::calls.empty());
    // The first nonzero result ends the wait.
    EXPECT_EQ(waitsystemtasks(5), 1u);
    EXPECT_EQ(Recorder<0>::calls.size(), 1u);
    Recorder<0>::result = 0;
    addsystemtask(ticker, 0, 0);
    TaskTicks.fetch_add(1);
    uint32_t start = TimerTicks.load();
    EXPECT_EQ(waitsystemtasks(3), 0u);
    EXPECT_EQ(TimerTicks.load() - start, 3u);
}

TEST_F(SystemTasks, TickWaitsAndTimeOut) {
    EXPECT_EQ(waitticks(0), 0);
    addsystemtask(ticker, 0, 0);
    EXPECT_EQ(waitticks(1), 0);
    tickstep = 3;
    EXPECT_EQ(waitticks(1), 2);   // overshot by two
    tickstep = 1;

    TimerTicks.store(0xFFFFFFFEu);   // the time-out compares across the wrap
    // The deadline wraps to 1, numerically below the current count, so a plain comparison would
    // call it expired at once.
    settimeout(3);
    EXPECT_EQ(timeoutexpired(), 0);
    waittimeout();
    EXPECT_EQ(timeoutexpired(), 1);
    EXPECT_EQ(TimerTicks.load(), 1u);

    // Called only to set the mark that the next call measures from.
    tickssincelast();
    waitticks(2);
    EXPECT_EQ(tickssincelast(), 2u);
    EXPECT_EQ(tickssincelast(), 0u);
    resettimerticks();
    EXPECT_EQ(gettimerticks(), 0u);
    // The deadline was tick 1 and the counter now reads 0, yet the time-out stays expired.
    EXPECT_EQ(timeoutexpired(), 1);
}

TEST_F(SystemTasks, WithoutTimerWaitsCountTheClock) {
    // No timer: the ticks stand still, and the waits count 10 ms a tick on
    // the millisecond clock instead of hanging.
    TIMERHZ.store(0);
    // A manual clock makes the waited time exact: 3, 2 and 1 ticks take it from 5000 to 5030, 5050
    // and 5060.
    const PlatClockBackend *previous = plat_setclockbackend(plat_manualclock());
    plat_manualclockreset(5000);
    EXPECT_EQ(waitticks(3), 0);
    EXPECT_EQ(plat_milliseconds(), 5030u);
    settimeout(2);
    waittimeout();
    EXPECT_EQ(plat_milliseconds(), 5050u);
    EXPECT_EQ(waitsystemtasks(1), 0u);
    EXPECT_EQ(plat_milliseconds(), 5060u);
    plat_setclockbackend(previous);
}

namespace {
std::atomic<int> runningnow[2];
std::atomic<int> clash{0};
std::vector<uint32_t> seen[2];
// N is also the slot number, so guarded<N> must sit in slot N. seen[N] has no lock and relies on a
// slot running in one thread at a time, the rule that clash checks.
template <int N>
uint32_t guarded(uint32_t, uint32_t late) {
    if (runningnow[N].fetch_add(1) != 0)
        clash = 1;
    // The tick this run was claimed for: its slot's due tick plus lateness.
    seen[N].push_back(SystemTaskTable[N].due.load() + late);
    runningnow[N]--;
    return 0;
}
}  // namespace

TEST_F(SystemTasks, TwoThreadsRunAtOnce) {
    clash = 0;
    seen[0].clear();
    seen[1].clear();
    addsystemtask(guarded<0>, 0, 0);
    addsystemtask(guarded<1>, 0, 0);
    std::atomic<bool> done{false};
    std::atomic<int> started{0};
    auto runner = [&] {
        started++;
        while (!done.load())
            runsystemtasks(0);
    };
    std::thread a(runner), b(runner);
    while (started.load() < 2)
        std::this_thread::yield();
    for (int i = 0; i < 3000; ++i) {
        TaskTicks.fetch_add(1);
        std::this_thread::yield();
    }
    done = true;
    a.join();
    b.join();
    EXPECT_EQ(clash.load(), 0);
    for (auto &ticks : seen) {
        // Ticks may pass unserved while the runners are busy, so some runs are asked for, not
        // 3000.
        EXPECT_FALSE(ticks.empty());
        std::set<uint32_t> unique(ticks.begin(), ticks.end());
        EXPECT_EQ(unique.size(), ticks.size());   // never twice on one tick
    }
}

TEST_F(SystemTasks, ConcurrentAddersTakeDifferentSlots) {
    std::atomic<int> go{0};
    std::thread a([&] {
        while (!go.load()) {
        }
        [&]<int... I>(std::integer_sequence<int, I...>) { (addsystemtask(distinct<100 + I>, 0, 0), ...); }
        (std::make_integer_sequence<int, 8>{});
    });
    std::thread b([&] {
        while (!go.load()) {
        }
        [&]<int... I>(std::integer_sequence<int, I...>) { (addsystemtask(distinct<200 + I>, 0, 0), ...); }
        (std::make_integer_sequence<int, 8>{});
    });
    go = 1;
    a.join();
    b.join();
    std::set<SystemTaskRoutine> routines;
    for (SystemTask &t : SystemTaskTable)
        routines.insert(t.routine.load());
    EXPECT_EQ(routines.size(), 16u);
    // Two adders sharing a slot would leave 15 routines and a null, still 16 different values, so
    // the size check alone would not notice.
    EXPECT_EQ(routines.count(nullptr), 0u);
}
