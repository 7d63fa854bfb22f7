/*
 * Defines the shared tick counters and the rate used without a timer.
 */
#include "cmn/ticks.h"

std::atomic<int32_t> TIMERHZ{0};
std::atomic<uint32_t> TimerTicks{0};
std::atomic<uint32_t> TaskTicks{0};

int32_t timerrate() {
    int32_t hz = TIMERHZ.load(std::memory_order_relaxed);
    return hz > 0 ? hz : 100;
}
