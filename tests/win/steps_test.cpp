// Step mode: the ticks move only when the stepping thread steps, its waits
// step, and other threads' waits end when the steps reach their deadline.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "cmn/systask.h"
#include "plat/threads.h"
#include "win/threads.h"
#include "win/timer.h"

namespace {

// Atomic because handlers may run on another thread than the one reading the counts. LowThread
// shows which thread ran the low handler.
std::atomic<int> TimerRuns{0}, LowRuns{0};
std::atomic<uint32_t> LowThread{0};
void timerhandler() { TimerRuns.fetch_add(1); }
void lowhandler() {
    LowRuns.fetch_add(1);
    LowThread.store(plat_currentthreadid());
}

// Every kind of wait must advance both tick counters and run both handlers once for each tick. At
// 10 ms a tick, threadsleep(70) makes 7 steps, and a sleep of 0 still makes one.
TEST(StepMode, WaitsOnTheSteppingThreadStep) {
    settimersteps(1);
    addtimer(timerhandler);
    addlowtimer(lowhandler);
    struct Case {
        const char *name;
        void (*wait)();
        int ticks;
    } cases[] = {
        {"waitticks", [] { waitticks(5); }, 5},
        {"waitsystemtasks", [] { waitsystemtasks(3); }, 3},
        {"threadsleepticks", [] { threadsleepticks(4); }, 4},
        {"threadsleep", [] { threadsleep(70); }, 7},
        {"a yield", [] { threadsleep(0); }, 1},
    };
    for (const Case &c : cases) {
        uint32_t ticks = TimerTicks.load(), tasks = TaskTicks.load();
        TimerRuns.store(0);
        LowRuns.store(0);
        c.wait();
        // The unsigned difference stays right even if the counter wraps during the wait.
        EXPECT_EQ(TimerTicks.load() - ticks, uint32_t(c.ticks)) << c.name;
        EXPECT_EQ(TaskTicks.load() - tasks, uint32_t(c.ticks)) << c.name;
        EXPECT_EQ(TimerRuns.load(), c.ticks) << c.name;
        EXPECT_EQ(LowRuns.load(), c.ticks) << c.name;
        EXPECT_EQ(LowThread.load(), plat_currentthreadid()) << c.name;
    }
    removetimer(timerhandler);
    removelowtimer(lowhandler);
    settimersteps(0);
}

TEST(StepMode, OtherThreadsWaitForTheSteps) {
    settimersteps(1);
    // The unary plus turns both lambdas into the same function pointer type, which the braced list
    // needs to deduce one element type.
    for (auto wait : {+[] { waitticks(3); }, +[] { threadsleepticks(3); }}) {
        std::atomic<bool> returned{false};
        std::thread other([&] {
            stepjoin();
            wait();
            stepleave();
            returned.store(true);
        });
        // In 60 ms of real time six 10 ms ticks would have gone by, enough to end a wait of three
        // if the ticks ran by the clock.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_FALSE(returned.load()) << "the ticks stand still without steps";
        stepticks(3);
        other.join();
        EXPECT_TRUE(returned.load());
    }
    // Only the stepping thread steps.
    uint32_t ticks = TimerTicks.load();
    // Joined before the count is read, so an unchanged value means the call was ignored and not
    // merely late.
    std::thread([] { stepticks(5); }).join();
    EXPECT_EQ(TimerTicks.load(), ticks);
    settimersteps(0);
}

}  // namespace
