// The library's tick counters. Only the timer thread advances them; every
// other thread reads them without a lock, so they are relaxed atomics.
#pragma once
#include <atomic>
#include <cstdint>

extern std::atomic<int32_t> TIMERHZ;       // ticks per second; 0 while no timer runs
extern std::atomic<uint32_t> TimerTicks;   // the game may reset it
extern std::atomic<uint32_t> TaskTicks;    // never reset

// TIMERHZ, or the 100 assumed while no timer runs.
int32_t timerrate();
