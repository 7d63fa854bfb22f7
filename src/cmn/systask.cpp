#include "cmn/systask.h"

#include "cmn/abort.h"
#include "cmn/ticks.h"
#include "cmn/waits.h"
#include "plat/clock.h"

SystemTask SystemTaskTable[SYSTEMTASK_SLOTS];

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

std::atomic<uint32_t> g_lastrun{0};   // TaskTicks of the last run
std::atomic<int32_t> g_adding{0};     // addsystemtask calls in progress
}  // namespace

void addsystemtask(SystemTaskRoutine routine, uint32_t period, uint32_t delay) {
    if (!routine)
        return;
    int32_t skip = g_adding.fetch_add(1);
    // A routine already entered is rescheduled in its own slot (the last such
    // slot when there are several). Its busy flag is left alone: a task that
    // reschedules itself while it runs must not become enterable again.
    SystemTask *own = nullptr;
    for (SystemTask &task : SystemTaskTable)
        if (task.routine.load() == routine)
            own = &task;
    if (own) {
        own->period.store(period, relaxed);
        own->due.store(TaskTicks.load(relaxed) + delay, relaxed);
        g_adding.fetch_sub(1);
        return;
    }
    // Otherwise the first free slot after skipping one per concurrent adder.
    // Claiming the slot's busy flag first keeps runners and other adders out
    // until its words are complete.
    bool entered = false;
    for (int pass = 0; pass < 2 && !entered; ++pass) {
        for (SystemTask &task : SystemTaskTable) {
            if (task.routine.load() != nullptr)
                continue;
            if (pass == 0 && skip > 0) {
                --skip;
                continue;
            }
            uint32_t idle = 0;
            if (!task.busy.compare_exchange_strong(idle, 1))
                continue;
            if (task.routine.load() != nullptr) {
                task.busy.store(0);
                continue;
            }
            task.period.store(period, relaxed);
            task.due.store(TaskTicks.load(relaxed) + delay, relaxed);
            task.routine.store(routine);
            task.busy.store(0);
            entered = true;
            break;
        }
    }
    if (!entered) {
        seterrorsite("cmn\\systask", "addsystemtask", 96);
        MAIN_FatalExit("addsystemtask - LIST FULL\n");
    }
    g_adding.fetch_sub(1);
}

void removesystemtask(SystemTaskRoutine routine) {
    if (!routine)
        return;
    for (SystemTask &task : SystemTaskTable) {
        SystemTaskRoutine expected = routine;
        if (task.routine.compare_exchange_strong(expected, nullptr))
            return;
    }
}

uint32_t runsystemtasks(uint32_t argument) {
    uint32_t now = TaskTicks.load(relaxed);
    uint32_t last = g_lastrun.load();
    // One run per tick, however many wait loops on however many threads ask;
    // a thread that read the ticks before another claimed a later one does
    // not move the last run back.
    if (int32_t(now - last) <= 0 || !g_lastrun.compare_exchange_strong(last, now))
        return 0;
    uint32_t result = 0;
    for (SystemTask &task : SystemTaskTable) {
        if (task.routine.load() == nullptr)
            continue;
        if (int32_t(now - task.due.load(relaxed)) < 0)
            continue;
        uint32_t idle = 0;
        if (!task.busy.compare_exchange_strong(idle, 1))
            continue;
        // Removed, or removed and replaced, while the flag was being won.
        SystemTaskRoutine routine = task.routine.load();
        uint32_t due = task.due.load(relaxed);
        if (routine && int32_t(now - due) >= 0) {
            result |= routine(argument, now - due);
            task.due.store(TaskTicks.load(relaxed) + task.period.load(relaxed), relaxed);
        }
        task.busy.store(0);
    }
    return result;
}

uint32_t waitsystemtasks(uint32_t ticks) {
    TickWait wait = startwait();
    while (tickswaited(wait) < int64_t(ticks)) {
        if (uint32_t result = runsystemtasks(0))
            return result;
        if (tickswaited(wait) < int64_t(ticks))
            waitpause();
    }
    return 0;
}
