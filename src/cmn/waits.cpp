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


int32_t stepmodeon() { return g_step.load() ? 1 : 0; }

int32_t isstepthread() { return g_step.load() && g_stepthread.load() == plat_currentthreadid() ? 1 : 0; }

namespace {

// The threads that take part in stepping. Each parks in its waits at a
// deadline in ticks; the stepping thread steps only while every one of them
// is parked waiting for a later tick, so what they do between their waits
// falls between the same two steps on every run.
struct StepParticipant {
    std::atomic<int32_t> used{0};
    std::atomic<int32_t> parked{0};
    std::atomic<uint32_t> deadline{0};
};
StepParticipant g_participants[STEP_PARTICIPANTS];
thread_local int32_t t_participant = -1;

// The ticks as the parked threads see them: moved on only once a step has
// run all its handlers, so no thread wakes in the middle of a step.
std::atomic<uint32_t> g_released{0};

bool ticksreached(uint32_t deadline) { return int32_t(g_released.load() - deadline) >= 0; }

// Until every participant is parked for a tick after now; a participant
// held up elsewhere for two seconds is given up on, so a test that
// misuses the scheme fails on its own checks rather than hanging here.
void settle() {
    uint32_t start = plat_milliseconds();
    for (StepParticipant &p : g_participants) {
        while (p.used.load() && !(p.parked.load() && !ticksreached(p.deadline.load())) &&
               plat_milliseconds() - start < 2000)
            plat_sleep(0);
    }
}

}  // namespace

void setstepmode(StepRoutine step) {
    g_released.store(nowticks());
    g_stepthread.store(step ? plat_currentthreadid() : 0);
    g_step.store(step);
}

int32_t stepjoin() {
    if (t_participant >= 0)
        return 1;
    for (int32_t i = 0; i < STEP_PARTICIPANTS; ++i) {
        int32_t expected = 0;
        if (g_participants[i].used.compare_exchange_strong(expected, 1)) {
            g_participants[i].parked.store(0);
            t_participant = i;
            return 1;
        }
    }
    return 0;
}

void stepleave() {
    if (t_participant < 0)
        return;
    g_participants[t_participant].parked.store(0);
    g_participants[t_participant].used.store(0);
    t_participant = -1;
}

int32_t stepparticipant() { return t_participant >= 0 ? 1 : 0; }

int32_t stepparked() {
    for (StepParticipant &p : g_participants)
        if (p.used.load() && !(p.parked.load() && !ticksreached(p.deadline.load())))
            return 0;
    return 1;
}

void stepparkuntil(uint32_t deadline) {
    if (t_participant < 0) {
        while (stepmodeon() && !ticksreached(deadline))
            plat_sleep(1);
        return;
    }
    StepParticipant &p = g_participants[t_participant];
    p.deadline.store(deadline);
    p.parked.store(1);
    while (stepmodeon() && !ticksreached(deadline))
        plat_sleep(0);
    p.parked.store(0);
}

void stepticks(uint32_t count) {
    if (!isstepthread())
        return;
    StepRoutine step = g_step.load();
    settle();
    for (uint32_t i = 0; i < count; ++i) {
        step();
        g_released.store(nowticks());
        settle();
    }
}

void waitpause() {
    if (isstepthread()) {
        stepticks(1);
        return;
    }
    // Another thread in step mode waits for the next step: its ticks come
    // from the stepping thread, not from time.
    if (stepmodeon())
        stepparkuntil(nowticks() + 1);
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
