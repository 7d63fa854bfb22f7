// The clock over CLOCK_MONOTONIC, and one-shot events served by one thread
// that sleeps until the earliest is due. Linux has no timer period to raise:
// its sleeps are already fine-grained, so beginning and ending a period only
// checks the value.
#include "plat/clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <time.h>

#include "plat/threads.h"

namespace {

struct OneShot {
    uint32_t id;
    uint32_t due;          // on the clock's own millisecond scale
    PlatOneShotProc proc;
    void *arg;
};

// Due order on a wrapping millisecond scale.
bool duebefore(const OneShot &a, const OneShot &b) { return int32_t(a.due - b.due) < 0; }

// Skips 0 when the counter wraps, because the setters return 0 for an event that was not armed:
// after 0xFFFFFFFF the sum is 0, and a second round gives 1.
uint32_t nextid(std::atomic<uint32_t> &counter) {
    uint32_t id;
    do
        id = counter.fetch_add(1) + 1;
    while (id == 0);
    return id;
}

// --- the system clock ---------------------------------------------------

uint32_t sys_milliseconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The cast lets the count wrap after 2^32 ms, about 49.7 days, so times are compared by signed
    // difference and not by size.
    return static_cast<uint32_t>(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

void sys_sleep(uint32_t ms) { plat_sleep(ms); }

bool sys_getcaps(uint32_t *periodmin, uint32_t *periodmax) {
    if (periodmin)
        *periodmin = 1;
    if (periodmax)
        *periodmax = 1000000;
    return true;
}

bool sys_period(uint32_t ms) { return ms >= 1; }

// The serving thread and its list live for the whole process: a callback may
// still be arming events while the program runs its exit list.
struct SysTimer {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<OneShot> armed;
    std::atomic<uint32_t> ids{0};
    bool started = false;
};

// Never deleted, so the detached serving thread cannot find its mutex or list destroyed during
// exit.
SysTimer &systimer() {
    static SysTimer *timer = new SysTimer;
    return *timer;
}

void sys_serve() {
    SysTimer &t = systimer();
    std::unique_lock<std::mutex> lock(t.mutex);
    for (;;) {
        if (t.armed.empty()) {
            t.changed.wait(lock);
            continue;
        }
        auto first = std::min_element(t.armed.begin(), t.armed.end(), duebefore);
        // The signed difference holds across the wrap: due 5 with the clock at 0xFFFFFFFB gives a
        // wait of 10.
        int32_t wait = int32_t(first->due - sys_milliseconds());
        if (wait > 0) {
            // The lock is released during the wait and the list may change, so the earliest event
            // is looked up again afterwards, whether the wait timed out or was woken.
            t.changed.wait_for(lock, std::chrono::milliseconds(wait));
            continue;
        }
        // Copied out and erased before the lock is dropped. The callback can then arm or kill
        // events without deadlock, and a kill of this id returns false from here on, even while
        // the callback is still running.
        OneShot shot = *first;
        t.armed.erase(first);
        lock.unlock();
        shot.proc(shot.id, shot.arg);
        lock.lock();
    }
}

uint32_t sys_setoneshot(uint32_t delayms, uint32_t resolutionms, PlatOneShotProc proc, void *arg) {
    (void)resolutionms;
    // A delay above 0x7FFFFFFF would come out negative in the signed comparison and count as
    // already due.
    if (!proc || delayms == 0 || delayms > 0x7FFFFFFFu)
        return 0;
    SysTimer &t = systimer();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (!t.started) {
        // The new thread blocks on the mutex held here, so it first sees the list with this event
        // in it.
        std::thread(sys_serve).detach();
        t.started = true;
    }
    uint32_t id = nextid(t.ids);
    t.armed.push_back({id, sys_milliseconds() + delayms, proc, arg});
    // The new event may be due before the one the thread is sleeping for, so it must work out its
    // wait again.
    t.changed.notify_all();
    return id;
}

bool sys_killoneshot(uint32_t id) {
    SysTimer &t = systimer();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = std::find_if(t.armed.begin(), t.armed.end(), [id](const OneShot &s) { return s.id == id; });
    if (it == t.armed.end())
        return false;
    t.armed.erase(it);
    t.changed.notify_all();
    return true;
}

const PlatClockBackend g_system = {sys_milliseconds, sys_sleep,      sys_getcaps,    sys_period,
                                   sys_period,       sys_setoneshot, sys_killoneshot};

// --- the manual clock ----------------------------------------------------

struct ManualClock {
    std::mutex mutex;
    // Atomic so that the time can be read without the mutex, which guards the armed list.
    std::atomic<uint32_t> now{0};
    std::vector<OneShot> armed;
    std::atomic<uint32_t> ids{0};
};
ManualClock g_manual;

uint32_t man_milliseconds() { return g_manual.now.load(); }

// Fires, one at a time and without the lock held, every one-shot due by the
// target time; a stalled clock stands at the target while they fire.
void man_run(uint32_t target, bool stalled) {
    std::unique_lock<std::mutex> lock(g_manual.mutex);
    if (stalled)
        g_manual.now.store(target);
    for (;;) {
        // Searched afresh each round, since a callback may arm or kill events. Advancing from 0 to
        // 30 with an event at 10 that rearms itself for 10 more fires it at 10, 20 and 30; a stall
        // to 30 fires it once, as the rearmed one is due at 40.
        auto first = std::min_element(g_manual.armed.begin(), g_manual.armed.end(), duebefore);
        if (first == g_manual.armed.end() || int32_t(first->due - target) > 0)
            break;
        OneShot shot = *first;
        g_manual.armed.erase(first);
        // Steps the clock to the event's own due time, so its callback reads that time; an overdue
        // event does not pull the clock back.
        if (!stalled && int32_t(shot.due - g_manual.now.load()) > 0)
            g_manual.now.store(shot.due);
        lock.unlock();
        shot.proc(shot.id, shot.arg);
        lock.lock();
    }
    // Another thread may have moved the clock further meanwhile; time never
    // goes back.
    if (int32_t(target - g_manual.now.load()) > 0)
        g_manual.now.store(target);
}

// Due callbacks run on the sleeping caller's thread. The real sleep is 1 however large ms is, so
// simulated time does not cost its own length.
void man_sleep(uint32_t ms) {
    plat_manualclockadvance(ms);
    plat_sleep(ms ? 1 : 0);
}

uint32_t man_setoneshot(uint32_t delayms, uint32_t resolutionms, PlatOneShotProc proc, void *arg) {
    (void)resolutionms;
    if (!proc || delayms == 0 || delayms > 0x7FFFFFFFu)
        return 0;
    // No thread serves this list: the event waits until an advance, a stall or a manual sleep
    // reaches its due time.
    std::lock_guard<std::mutex> lock(g_manual.mutex);
    uint32_t id = nextid(g_manual.ids);
    g_manual.armed.push_back({id, g_manual.now.load() + delayms, proc, arg});
    return id;
}

bool man_killoneshot(uint32_t id) {
    std::lock_guard<std::mutex> lock(g_manual.mutex);
    auto it = std::find_if(g_manual.armed.begin(), g_manual.armed.end(),
                           [id](const OneShot &s) { return s.id == id; });
    if (it == g_manual.armed.end())
        return false;
    g_manual.armed.erase(it);
    return true;
}

const PlatClockBackend g_manualbackend = {man_milliseconds, man_sleep,      sys_getcaps,    sys_period,
                                          sys_period,       man_setoneshot, man_killoneshot};

// Loaded anew on each call. Armed events stay with the clock that took them, and both clocks
// number from 1, so an id must be killed while its own clock is still selected.
std::atomic<const PlatClockBackend *> g_backend{&g_system};

const PlatClockBackend &backend() { return *g_backend.load(); }

}  // namespace

uint32_t plat_milliseconds() { return backend().milliseconds(); }
void plat_clocksleep(uint32_t ms) { backend().sleep(ms); }
bool plat_timergetcaps(uint32_t *periodmin, uint32_t *periodmax) { return backend().getcaps(periodmin, periodmax); }
bool plat_timebeginperiod(uint32_t ms) { return backend().beginperiod(ms); }
bool plat_timeendperiod(uint32_t ms) { return backend().endperiod(ms); }
uint32_t plat_timesetoneshot(uint32_t delayms, uint32_t resolutionms, PlatOneShotProc proc, void *arg) {
    return backend().setoneshot(delayms, resolutionms, proc, arg);
}
bool plat_timekilloneshot(uint32_t id) { return backend().killoneshot(id); }

const PlatClockBackend *plat_systemclock() { return &g_system; }

// Returns the former backend so that the caller can put it back; null selects the system clock.
const PlatClockBackend *plat_setclockbackend(const PlatClockBackend *b) {
    return g_backend.exchange(b ? b : &g_system);
}

const PlatClockBackend *plat_manualclock() { return &g_manualbackend; }

// Armed events are dropped without firing. The id counter runs on, so an old id does not match a
// newly armed event unless the counter wraps.
void plat_manualclockreset(uint32_t now) {
    std::lock_guard<std::mutex> lock(g_manual.mutex);
    g_manual.armed.clear();
    g_manual.now.store(now);
}

void plat_manualclockadvance(uint32_t ms) { man_run(g_manual.now.load() + ms, false); }
void plat_manualclockstall(uint32_t ms) { man_run(g_manual.now.load() + ms, true); }

uint32_t plat_manualclockarmed() {
    std::lock_guard<std::mutex> lock(g_manual.mutex);
    return static_cast<uint32_t>(g_manual.armed.size());
}
