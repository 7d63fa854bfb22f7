// The millisecond clock and the one-shot timer event the library's timer is
// built on. Everything goes through a replaceable backend, so a test can run
// the timer on a clock that moves only when told to.
#pragma once
#include <cstdint>

// Called on the backend's timer thread (the manual clock: on the thread that
// moves the clock) with the id plat_timesetoneshot answered.
using PlatOneShotProc = void (*)(uint32_t id, void *arg);

struct PlatClockBackend {
    uint32_t (*milliseconds)();          // monotonic, wraps after 49.7 days
    void (*sleep)(uint32_t ms);          // 0 yields
    bool (*getcaps)(uint32_t *periodmin, uint32_t *periodmax);
    bool (*beginperiod)(uint32_t ms);
    bool (*endperiod)(uint32_t ms);
    // Fires proc once, delayms from now; 0 when the event cannot be armed.
    uint32_t (*setoneshot)(uint32_t delayms, uint32_t resolutionms, PlatOneShotProc proc, void *arg);
    // Disarms an event that has not fired; false when it is unknown or has
    // already been taken for firing (a callback under way is not waited for).
    bool (*killoneshot)(uint32_t id);
};

uint32_t plat_milliseconds();
void plat_clocksleep(uint32_t ms);
bool plat_timergetcaps(uint32_t *periodmin, uint32_t *periodmax);
bool plat_timebeginperiod(uint32_t ms);
bool plat_timeendperiod(uint32_t ms);
uint32_t plat_timesetoneshot(uint32_t delayms, uint32_t resolutionms, PlatOneShotProc proc, void *arg);
bool plat_timekilloneshot(uint32_t id);

// The system clock and its one-shot thread; the default backend.
const PlatClockBackend *plat_systemclock();
// Installs a backend (null: the system clock) and answers the previous one.
const PlatClockBackend *plat_setclockbackend(const PlatClockBackend *backend);

// A clock for tests. Its time moves only through the calls below, and its
// one-shots fire on the thread that moves it, each at its own due time. Its
// sleep moves the clock by the time asked (and yields for a real
// millisecond, so other threads keep pace), so a loop that sleeps to wait
// for the timer drives it as it would drive the system clock.
const PlatClockBackend *plat_manualclock();
// Sets the time and drops every armed one-shot.
void plat_manualclockreset(uint32_t now);
// Moves the time on by ms, firing each one-shot that falls due on the way
// at its due time, in due order, including those armed by the callbacks.
void plat_manualclockadvance(uint32_t ms);
// Moves the time on by ms as if the process had been stalled: one-shots due
// meanwhile fire late, at the new time.
void plat_manualclockstall(uint32_t ms);
uint32_t plat_manualclockarmed();   // one-shots armed and not yet fired
