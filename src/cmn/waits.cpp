#include "cmn/waits.h"

#include <atomic>

#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "plat/clock.h"
#include "plat/threads.h"

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

// The library has a single time-out; the main thread owns it.
std::atomic<uint32_t> g_timeout{0};
std::atomic<uint32_t> g_lastcall{0};

uint32_t nowticks() { return TimerTicks.load(relaxed); }

std::atomic<StepRoutine> g_step{nullptr};
std::atomic<uint32_t> g_stepthread{0};
}  // namespace

void setstepmode(StepRoutine step) {
    g_stepthread.store(step ? plat_currentthreadid() : 0);
    g_step.store(step);
}

int32_t stepmodeon() { return g_step.load() ? 1 : 0; }

int32_t isstepthread() { return g_step.load() && g_stepthread.load() == plat_currentthreadid() ? 1 : 0; }

void stepticks(uint32_t count) {
    if (!isstepthread())
        return;
    StepRoutine step = g_step.load();
    for (uint32_t i = 0; i < count; ++i)
        step();
}

void waitpause() {
    if (isstepthread()) {
        stepticks(1);
        return;
    }
    // Another thread in step mode sleeps on the real clock: the ticks it
    // waits for come from the stepping thread, not from time.
    if (stepmodeon())
        plat_sleep(1);
    else
        plat_clocksleep(1);
}

uint32_t getmilliseconds() { return plat_milliseconds(); }
uint32_t gettimerticks() { return nowticks(); }

uint32_t tickssincelast() {
    uint32_t now = nowticks();
    return now - g_lastcall.exchange(now, relaxed);
}

void resettimerticks() {
    TimerTicks.store(0, relaxed);
    g_lastcall.store(0, relaxed);
    g_timeout.store(0, relaxed);
}

void settimeout(uint32_t ticks) { g_timeout.store(nowticks() + ticks, relaxed); }

int32_t timeoutexpired() { return int32_t(nowticks() - g_timeout.load(relaxed)) >= 0 ? 1 : 0; }

void waittimeout() {
    int32_t remaining = int32_t(g_timeout.load(relaxed) - nowticks());
    if (remaining <= 0)
        return;
    if (TIMERHZ.load(relaxed) <= 0) {
        waitticks(uint32_t(remaining));
        return;
    }
    while (!timeoutexpired()) {
        runsystemtasks(0);
        if (!timeoutexpired())
            plat_clocksleep(1);
    }
}

int32_t waitticks(uint32_t ticks) {
    TickWait wait = startwait();
    for (;;) {
        int64_t over = int64_t(tickswaited(wait)) - ticks;
        if (over >= 0)
            return int32_t(over);
        runsystemtasks(0);
        if (int64_t(tickswaited(wait)) < ticks)
            waitpause();
    }
}

TickWait startwait() { return {nowticks(), plat_milliseconds()}; }

int32_t tickswaited(const TickWait &wait) {
    if (TIMERHZ.load(relaxed) > 0 || stepmodeon())
        return int32_t(nowticks() - wait.ticks);
    uint32_t ms = plat_milliseconds() - wait.ms;
    return int32_t(uint64_t(ms) * uint32_t(timerrate()) / 1000u);
}
