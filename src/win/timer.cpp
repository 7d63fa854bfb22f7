#include "win/timer.h"

#include <cstdlib>
#include <mutex>

#include "cmn/abort.h"
#include "plat/clock.h"
#include "win/threads.h"

std::atomic<TimerHandler> TimerHandlerTable[TIMER_HANDLERS];
std::atomic<TimerHandler> LowTimerTable[TIMER_HANDLERS];
std::atomic<LockRecord *> LowTimerLock{nullptr};

namespace {
constexpr auto relaxed = std::memory_order_relaxed;

// --- the timer ---------------------------------------------------------

std::atomic<int32_t> g_running{0};     // the frequency while running, 0 = stopped
std::atomic<int32_t> g_hold{0};        // while set, firings do not wake the timer thread
std::atomic<uint32_t> g_resolution{0};
std::atomic<PlatHandle> g_timerevent{0};
ThreadRecord g_timerthread;

// The schedule. Arming and disarming are serialised, so that a firing under
// way while stoptimer runs can neither re-arm behind its back nor start a
// second chain under a following inittimer.
std::mutex g_armlock;
uint32_t g_period = 0;      // 16.16 ms
uint32_t g_fraction = 0;    // low 16 bits of the due time
uint32_t g_duetime = 0;     // whole milliseconds on the clock's scale
uint32_t g_oneshot = 0;     // the armed one-shot's id

// --- the timer service and the secondary timer ---------------------------

std::atomic<TimerHandler> g_service{nullptr};
std::atomic<PlatHandle> g_serviceevent{0};
ThreadRecord g_servicethread;

// One run of the secondary timer, from wininittimer to stoplowtimer. A
// handler may stop the timer it runs on; the run then frees itself.
struct LowTimerRun {
    LockRecord *lock;
    PlatHandle event;
    ThreadRecord record;
    std::atomic<int32_t> stop{0};
    std::atomic<int32_t> selfstop{0};
    std::atomic<int32_t> ended{0};
};
std::atomic<LowTimerRun *> g_lowrun{nullptr};
std::atomic<PlatHandle> g_lowevent{0};

// --- the frame-rate meter (main thread) ------------------------------------

struct FrameMeter {
    int32_t frames;
    uint32_t start;          // TaskTicks at the sample start
    int32_t rate;            // 16.16 frames per second
    int32_t average;
    int32_t history[8];      // oldest first
};
FrameMeter g_meter;

// A start-up failure: no timer runs.
void startfailed(int32_t line, const char *message) {
    TIMERHZ.store(0);
    g_running.store(0);
    seterrorsite("win\\inittmr", "inittimer", line);
    MAIN_FatalExit("%s", message);
}

void exitstoptimer() { stoptimer(); }
void exitstoplowtimer() { stoplowtimer(); }

// The exit list is the run-time one; each routine goes on it once, and both
// may run again harmlessly.
void registerexit(std::atomic<bool> &registered, void (*routine)()) {
    if (!registered.exchange(true))
        std::atexit(routine);
}
std::atomic<bool> g_timerexit{false}, g_lowexit{false};

void fire(bool fromoneshot, uint32_t id);

void oneshotfired(uint32_t id, void *) { fire(true, id); }

void timerthread() {
    PlatHandle event = g_timerevent.load();
    for (;;) {
        waitevent(event);
        // However many firings signalled the event meanwhile, one tick.
        if (g_running.load() == 0 || g_timerevent.load() != event)
            break;
        TimerTicks.fetch_add(1, relaxed);
        TaskTicks.fetch_add(1, relaxed);
        for (auto &slot : TimerHandlerTable)
            if (TimerHandler handler = slot.load(relaxed))
                handler();
    }
    closeevent(event);
    // A thread left behind by an inittimer from one of its own handlers
    // leaves the new timer's words alone.
    if (g_timerevent.load() == event) {
        TIMERHZ.store(0);
        g_timerevent.store(0);
    }
}

// Wakes a thread that ends once it sees its stop condition, and waits until
// it has cleared the word holding its event, unless this is that thread.
void endthread(std::atomic<PlatHandle> &eventword, const ThreadRecord *thread) {
    PlatHandle event = eventword.load();
    if (!event)
        return;
    setevent(event);
    if (isthread(thread))
        return;
    while (eventword.load() != 0)
        plat_clocksleep(1);
}

void endtimerthread() { endthread(g_timerevent, &g_timerthread); }

// Starts a thread whose event exists before it runs, so no firing can find
// the thread without one and its stop always has something to wait for.
bool startthread(std::atomic<PlatHandle> &eventword, ThreadRoutine routine, int32_t level, ThreadRecord *record) {
    PlatHandle event = createevent();
    eventword.store(event);
    if (event && createthread(routine, 0, level, 0, record))
        return true;
    eventword.store(0);
    closeevent(event);
    return false;
}

void servicethread() {
    PlatHandle event = g_serviceevent.load();
    while (TimerHandler routine = g_service.load()) {
        routine();
        waitevent(event);
    }
    g_serviceevent.store(0);
    closeevent(event);
}

// The secondary timer's handlers in slot order, under its table lock.
void runlowhandlers(LockRecord *lock) {
    enterlock(lock);
    for (auto &slot : LowTimerTable) {
        TimerHandler handler = slot.load(relaxed);
        if (!handler)
            break;
        handler();
    }
    leavelock(lock);
}

void lowtimerthread(void *parameter) {
    auto *run = static_cast<LowTimerRun *>(parameter);
    while (!run->stop.load()) {
        waitevent(run->event);
        if (run->stop.load())
            break;
        runlowhandlers(run->lock);
    }
    if (run->selfstop.load()) {
        closeevent(run->event);
        freelock(run->lock);
        delete run;
        return;
    }
    run->ended.store(1);   // from here on stoplowtimer owns the run
}

}  // namespace

void inittimer(int32_t frequency) {
    stoptimer();
    if (frequency == 0)
        frequency = 100;
    if (frequency < 1 || frequency > 10000) {
        seterrorsite("win\\inittmr", "inittimer", 296);
        MAIN_FatalExit("inittimer - BAD TIMER FREQUENCY SPECIFIED %d\n", frequency);
        frequency = 100;
    }
    uint32_t period = 65536000u / uint32_t(frequency);
    {
        std::lock_guard<std::mutex> lock(g_armlock);
        g_period = period;
        g_fraction = 0;
    }
    TimerTicks.store(0, relaxed);

    uint32_t periodmin = 0, periodmax = 0;
    if (!plat_timergetcaps(&periodmin, &periodmax)) {
        startfailed(__LINE__, "inittimer - MULTIMEDIA TIMER NOT FOUND.\n");
        return;
    }
    g_resolution.store(1);
    if (period < 65536) {
        startfailed(__LINE__, "inittimer - MULTIMEDIA TIMER CANNOT SUPPORT THIS FREQUENCY.\n");
        return;
    }
    if (!startthread(g_timerevent, timerthread, 2, &g_timerthread)) {
        startfailed(__LINE__, "inittimer - FAILED TO CREATE TIMER THREAD.\n");
        return;
    }
    if (!plat_timebeginperiod(1)) {
        g_running.store(0);
        endtimerthread();
        startfailed(__LINE__, "inittimer - FAILED TO INITIALIZE MULTIMEDIA TIMER.\n");
        return;
    }
    registerexit(g_timerexit, exitstoptimer);
    TIMERHZ.store(frequency);
    g_running.store(frequency);

    bool armed;
    {
        std::lock_guard<std::mutex> lock(g_armlock);
        armed = g_oneshot != 0;
        g_duetime = plat_milliseconds();
    }
    if (!armed) {
        // The first call arms the first one-shot without counting a tick.
        int32_t hold = g_hold.exchange(1);
        timercallback();
        g_hold.store(hold);
    }

    // 5 x TIMERHZ milliseconds: a timer that lost its one-shot meanwhile
    // has cleared TIMERHZ and ends the wait at once.
    uint32_t start = plat_milliseconds();
    while (TimerTicks.load(relaxed) == 0 &&
           plat_milliseconds() - start < 5u * uint32_t(TIMERHZ.load()))
        plat_clocksleep(1);
    if (TimerTicks.load(relaxed) == 0) {
        stoptimer();
        startfailed(__LINE__, "inittimer - FAILED TO INITIALIZE WINDOWS MULTIMEDIA TIMER, TRY RE-RUNNING.\n");
    }
}

void stoptimer() {
    if (g_running.load() != 0) {
        g_running.store(0);
        TIMERHZ.store(0);
        {
            std::lock_guard<std::mutex> lock(g_armlock);
            if (g_oneshot)
                plat_timekilloneshot(g_oneshot);
            g_oneshot = 0;
        }
        plat_timeendperiod(1);
    }
    endtimerthread();
    g_hold.store(0);
    g_resolution.store(0);
    std::lock_guard<std::mutex> lock(g_armlock);
    g_oneshot = 0;
    g_fraction = 0;
}

void timercallback() { fire(false, 0); }

namespace {
void fire(bool fromoneshot, uint32_t id) {
    {
        std::lock_guard<std::mutex> lock(g_armlock);
        // A firing taken just as stoptimer disarmed it belongs to no
        // schedule any more.
        if (fromoneshot && id != g_oneshot)
            return;
        uint32_t fraction = g_fraction + g_period;
        g_duetime += fraction >> 16;
        g_fraction = fraction & 0xFFFF;
        if (g_running.load() != 0) {
            // Armed 1 ms early and never for less than 1 ms; more than 999 ms
            // behind, the schedule starts again from now instead of bursting.
            uint32_t now = plat_milliseconds();
            int32_t delay = int32_t(g_duetime - now - 1);
            if (delay < 1) {
                if (delay < -1000)
                    g_duetime = now + 1;
                delay = 1;
            }
            g_oneshot = plat_timesetoneshot(uint32_t(delay), g_resolution.load(), oneshotfired, nullptr);
            if (g_oneshot == 0) {
                TIMERHZ.store(0);
                g_running.store(0);
                plat_timeendperiod(1);
            }
        }
    }
    PlatHandle event = g_timerevent.load();
    if (event && g_hold.load() == 0)
        setevent(event);
    if (PlatHandle service = g_serviceevent.load())
        setevent(service);
    wakelowtimer();
}
}  // namespace

void addtimer(TimerHandler handler) {
    if (!handler)
        return;
    for (auto &slot : TimerHandlerTable)
        if (slot.load() == handler)
            return;
    for (auto &slot : TimerHandlerTable) {
        if (slot.load() == nullptr) {
            slot.store(handler);
            return;
        }
    }
    ERROR_SITE("win\\inittmr", "addtimer");
    MAIN_FatalExit("addtimer - LIST FULL\n");
}

void removetimer(TimerHandler handler) {
    if (!handler)
        return;
    for (auto &slot : TimerHandlerTable) {
        TimerHandler expected = handler;
        if (slot.compare_exchange_strong(expected, nullptr))
            return;
    }
}

void cleartimers() {
    for (auto &slot : TimerHandlerTable)
        slot.store(nullptr);
}

int32_t counttimers() {
    int32_t count = 0;
    for (auto &slot : TimerHandlerTable)
        count += slot.load() != nullptr;
    return count;
}

void settimerservice(TimerHandler routine) {
    if (routine) {
        g_service.store(routine);
        if (g_serviceevent.load())
            return;
        if (!startthread(g_serviceevent, servicethread, 3, &g_servicethread))
            g_service.store(nullptr);
        return;
    }
    g_service.store(nullptr);
    endthread(g_serviceevent, &g_servicethread);
}

void wininittimer() {
    if (g_lowrun.load())
        return;
    LockRecord *lock = alloclock();
    PlatHandle event = lock ? createevent() : 0;
    auto *run = new LowTimerRun{lock, event, {}};
    if (lock)
        enterlock(lock);   // the first handler is in place before the thread can run any
    if (!lock || !event || !createparamthread(lowtimerthread, run, 0, 1, 0, &run->record)) {
        if (lock) {
            leavelock(lock);
            freelock(lock);
        }
        closeevent(event);
        delete run;
        ERROR_SITE("win\\inittmr", "wininittimer");
        MAIN_FatalExit("wininittimer - FAILED TO CREATE SECONDARY TIMER`S THREAD.\n");
        return;
    }
    g_lowevent.store(event);
    LowTimerLock.store(lock);
    g_lowrun.store(run);
    registerexit(g_lowexit, exitstoplowtimer);
    leavelock(lock);
}

void stoplowtimer() {
    LowTimerRun *run = g_lowrun.exchange(nullptr);
    if (!run)
        return;
    LowTimerLock.store(nullptr);
    g_lowevent.store(0);
    run->stop.store(1);
    if (isthread(&run->record)) {
        run->selfstop.store(1);
        return;
    }
    setevent(run->event);
    while (!run->ended.load())
        plat_clocksleep(1);
    closeevent(run->event);
    freelock(run->lock);
    delete run;
}

void wakelowtimer() {
    if (PlatHandle event = g_lowevent.load())
        setevent(event);
}

void addlowtimer(TimerHandler handler) {
    if (!handler)
        return;
    if (!LowTimerLock.load())
        wininittimer();
    LockRecord *lock = LowTimerLock.load();
    if (!lock)
        return;
    enterlock(lock);
    for (auto &slot : LowTimerTable) {
        TimerHandler present = slot.load(relaxed);
        if (present == handler)
            break;
        if (!present) {
            slot.store(handler, relaxed);
            break;
        }
    }
    leavelock(lock);
}

void removelowtimer(TimerHandler handler) {
    LockRecord *lock = LowTimerLock.load();
    if (!lock || !handler)
        return;
    enterlock(lock);
    for (int i = 0; i < TIMER_HANDLERS; ++i) {
        if (LowTimerTable[i].load(relaxed) != handler)
            continue;
        for (int j = i; j + 1 < TIMER_HANDLERS; ++j)
            LowTimerTable[j].store(LowTimerTable[j + 1].load(relaxed), relaxed);
        LowTimerTable[TIMER_HANDLERS - 1].store(nullptr, relaxed);
        break;
    }
    bool empty = LowTimerTable[0].load(relaxed) == nullptr;
    leavelock(lock);
    // Stopped outside the lock: the secondary thread may be waiting for it.
    if (empty)
        stoplowtimer();
}

void timerstep() {
    TimerTicks.fetch_add(1, relaxed);
    TaskTicks.fetch_add(1, relaxed);
    for (auto &slot : TimerHandlerTable)
        if (TimerHandler handler = slot.load(relaxed))
            handler();
    if (LockRecord *lock = LowTimerLock.load())
        runlowhandlers(lock);
}

void settimersteps(int32_t on) { setstepmode(on ? timerstep : nullptr); }

void resetframerate() { g_meter = {0, TaskTicks.load(relaxed), 0, 0, {}}; }

int32_t measureframerate() {
    FrameMeter &m = g_meter;
    m.frames += 1;
    int32_t elapsed = int32_t(TaskTicks.load(relaxed) - m.start);
    int32_t hz = TIMERHZ.load(relaxed);
    if (hz == 0) {
        ERROR_SITE("win\\inittmr", "doframerate");
        MAIN_FatalExit("framerate - TIMERHZ NOT SET!\n");
    }
    if (elapsed >= hz || elapsed < 0) {
        // The frames of the sample, not divided by its length.
        m.rate = int32_t(uint32_t(m.frames) * 65536u);
        if (m.average == 0)
            for (int32_t &h : m.history)
                h = m.rate;
        int64_t sum = m.rate;
        for (int i = 0; i < 7; ++i) {
            m.history[i] = m.history[i + 1];
            sum += m.history[i];
        }
        m.history[7] = m.rate;
        m.average = int32_t(sum / 8);
        m.start = TaskTicks.load(relaxed);
        m.frames = 0;
    }
    return m.average;
}

int32_t currentframerate() { return g_meter.rate; }

uint32_t timerperiod() {
    std::lock_guard<std::mutex> lock(g_armlock);
    return g_period;
}

uint32_t timerduetime() {
    std::lock_guard<std::mutex> lock(g_armlock);
    return g_duetime;
}
