// What the library learns about the processor and the machine at start-up:
// the flags that choose code paths elsewhere (MMX routines, the overlapping
// memory copy, the profiling counters), the clock rate, and memory sizes.
#pragma once
#include <cstdint>

struct CpuFlagsRecord {
    int32_t identification;   // the identification instruction exists
    int32_t pentium;          // family 5 or later
    int32_t family6;          // family 6 or later
    int32_t mmx;              // feature bit 23, or the "ISMMX" environment variable
    int32_t tsc;              // feature bit 4: the time-stamp counter
    int32_t cyrix;
    int32_t intel;            // vendor marks
    int32_t amd;
    char vendor[13];
    int32_t family, model, stepping;
};
extern CpuFlagsRecord CpuFlags;
// The clock in Hz from getcpuspeed. 64-bit, so a clock beyond 4294 MHz
// does not wrap.
extern uint64_t CpuSpeed;

void identifycpu();
uint64_t getcpuspeed();
uint64_t Btimerdts();   // time-stamp counter cycles per second, measured against the timer
// Hz for a count of the estimate's division loops per second, by the
// calibration of the processor's class (processors without a time-stamp
// counter).
uint64_t loopclockrate(uint64_t loopspersecond);
// The measured MHz snapped to the nearest 30, 33.3 or 37.5 MHz step, a step
// below the measurement costing eight times one above it.
uint32_t snapcpuspeed(uint32_t mhz);

// Sizes in bytes, saturated at 0xFFFFFFFF: a machine with more memory than
// 32 bits can count reads as 4 GB less one byte, never as a wrapped value.
uint32_t getphysicalmemory();
uint32_t getpagefilesize();
uint32_t saturate32(uint64_t value);
