// The library's clock: a one-shot re-armed from its own callback on a due
// time kept in 16.16 milliseconds wakes the timer thread at TIMERHZ ticks a
// second. The timer thread counts TimerTicks and TaskTicks and calls up to
// eight handlers; the same firing wakes the timer service thread and the
// secondary timer, whose handlers run under LowTimerLock. The tick readers,
// the time-out and the waits are in cmn/waits.h.
#pragma once
#include <atomic>
#include <cstdint>

#include "cmn/lock.h"
#include "cmn/ticks.h"
#include "cmn/waits.h"

using TimerHandler = void (*)();
constexpr int TIMER_HANDLERS = 8;

// Holes allowed; 0 = empty. The timer thread reads the slots while other
// threads store them, one word at a time.
extern std::atomic<TimerHandler> TimerHandlerTable[TIMER_HANDLERS];
// Packed from slot 0, the first empty slot ending the list; read and written
// only under LowTimerLock, which exists while the secondary timer runs.
extern std::atomic<TimerHandler> LowTimerTable[TIMER_HANDLERS];
extern std::atomic<LockRecord *> LowTimerLock;

// 0 means 100 Hz. Failures go through the abort convention and leave
// TIMERHZ at 0.
void inittimer(int32_t frequency);
void stoptimer();
// The one-shot's callback; inittimer also calls it once to arm the first.
void timercallback();

void addtimer(TimerHandler handler);
void removetimer(TimerHandler handler);
void cleartimers();
int32_t counttimers();

// A routine run on its own thread once at start and then once per firing;
// 0 stops the thread and returns once it has ended.
void settimerservice(TimerHandler routine);

void addlowtimer(TimerHandler handler);
void removelowtimer(TimerHandler handler);
void wininittimer();
void stoplowtimer();
void wakelowtimer();

// Step mode for tests (cmn/waits.h): on, the calling thread becomes the
// stepping thread and each step advances the ticks, runs the timer handlers
// and then the secondary-timer handlers under LowTimerLock on that thread.
// The secondary timer's own thread is never woken meanwhile, as long as the
// timer itself is not running.
void settimersteps(int32_t on);
void timerstep();

// The frame-rate meter, in 16.16 frames per second over samples of a second.
void resetframerate();
int32_t measureframerate();   // one frame; answers the average of the last 8 samples
int32_t currentframerate();   // the last sample

// The schedule, for tests: the period in 16.16 ms and the due time in whole
// milliseconds.
uint32_t timerperiod();
uint32_t timerduetime();
