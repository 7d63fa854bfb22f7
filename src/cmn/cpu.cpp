#include "cmn/cpu.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cmn/abort.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "cmn/waits.h"
#include "plat/machine.h"

CpuFlagsRecord CpuFlags;
uint64_t CpuSpeed = 0;

namespace {

// Of the passes after the first (which starts cold), the second-smallest
// nonzero count, or the only nonzero one.
uint64_t pickcount(const uint64_t (&counts)[5]) {
    uint64_t smallest = 0, second = 0;
    for (int i = 1; i < 5; ++i) {
        uint64_t c = counts[i];
        if (c == 0)
            continue;
        if (smallest == 0 || c < smallest) {
            second = smallest;
            smallest = c;
        } else if (second == 0 || c < second) {
            second = c;
        }
    }
    return second ? second : smallest;
}

// Processors without a time-stamp counter: fixed integer divisions counted
// over a quarter of a second. The system tasks run between batches, so the
// loop ends whichever way the ticks are driven.
uint64_t loopestimate() {
    volatile uint32_t dividend = 0x5555AAAA, divisor = 33, sink = 0;
    uint32_t quarter = uint32_t(timerrate()) / 4;
    uint64_t counts[5];
    for (uint64_t &count : counts) {
        waitticks(1);
        count = 0;
        TickWait wait = startwait();
        while (tickswaited(wait) < int32_t(quarter)) {
            for (int k = 0; k < 4096; ++k)
                sink = dividend / divisor;
            count += 4096;
            runsystemtasks(0);
        }
    }
    (void)sink;
    return loopclockrate(pickcount(counts) * 4);
}

double snapcost(double k, double m, double weight) { return k >= m ? (k - m) * weight : (m - k) * weight * 8; }

}  // namespace

void identifycpu() {
    CpuFlags = {};
    uint32_t r[4];
    // Without the instruction the processor predates every one this program
    // can run on; the division test that told a Cyrix apart has no meaning
    // here, so the Cyrix flag stays 0 as well.
    if (!plat_cpuid(0, r))
        return;
    CpuFlags.identification = 1;
    memcpy(CpuFlags.vendor + 0, &r[1], 4);
    memcpy(CpuFlags.vendor + 4, &r[3], 4);
    memcpy(CpuFlags.vendor + 8, &r[2], 4);
    CpuFlags.vendor[12] = 0;
    CpuFlags.intel = strcmp(CpuFlags.vendor, "GenuineIntel") == 0;
    CpuFlags.amd = strcmp(CpuFlags.vendor, "AuthenticAMD") == 0;
    CpuFlags.cyrix = strcmp(CpuFlags.vendor, "CyrixInstead") == 0;
    bool have = (CpuFlags.amd && plat_cpuid(0x80000001u, r)) || plat_cpuid(1, r);
    if (have) {
        CpuFlags.family = int32_t((r[0] >> 8) & 15);
        CpuFlags.model = int32_t((r[0] >> 4) & 15);
        CpuFlags.stepping = int32_t(r[0] & 15);
        CpuFlags.pentium = CpuFlags.family >= 5;
        CpuFlags.family6 = CpuFlags.family >= 6;
        CpuFlags.mmx = (r[3] >> 23) & 1;
        CpuFlags.tsc = (r[3] >> 4) & 1;
    }
    if (const char *ismmx = getenv("ISMMX"))
        CpuFlags.mmx = int32_t(strtol(ismmx, nullptr, 10));
}

uint64_t Btimerdts() {
    if (TIMERHZ.load(std::memory_order_relaxed) <= 0) {
        ERROR_SITE("cmn\\cpu", "Btimerdts");
        MAIN_FatalExit("getcpuspeed - INITTIMER REQUIRED TO DETERMINE CLOCK RATE\n");
    }
    // A fifth of a second per pass, each starting on a tick edge. With no
    // timer the waits count the assumed rate on the millisecond clock.
    uint32_t fifth = uint32_t(timerrate()) / 5;
    uint64_t counts[5];
    for (uint64_t &count : counts) {
        waitticks(1);
        uint64_t start = plat_readtsc();
        waitticks(fifth);
        count = plat_readtsc() - start;
    }
    return pickcount(counts) * 5;
}

uint64_t loopclockrate(uint64_t loopspersecond) {
    // Each factor is a calibration machine's clock in MHz over its loops per second.
    double factor;
    if (CpuFlags.family6)
        factor = 233 * 1.7743360390183594e-7;
    else if (CpuFlags.pentium)
        factor = 90 * 6.382602557253541e-7;
    else if (CpuFlags.cyrix)
        factor = 166 * 3.451746652841271e-7;
    else
        factor = 33 * 1.7696985141611276e-6;
    return uint64_t(double(loopspersecond) * factor * 1000000.0);
}

uint32_t snapcpuspeed(uint32_t mhz) {
    double m = mhz;
    double k30 = 30 * std::nearbyint(m / 30);
    double k33 = std::nearbyint(std::nearbyint(m * 0.03) * 33.333333);
    double k37 = std::nearbyint(std::nearbyint(m / 37.5) * 37.5);
    double first = snapcost(k33, m, 1.0) <= snapcost(k30, m, 1.1) ? k33 : k30;
    double result = snapcost(first, m, 1.0) <= snapcost(k37, m, 1.2) ? first : k37;
    return uint32_t(result);
}

uint64_t getcpuspeed() {
    if (!CpuFlags.tsc)
        identifycpu();
    if (TIMERHZ.load(std::memory_order_relaxed) <= 0) {
        ERROR_SITE("cmn\\cpu", "getcpuspeed");
        MAIN_FatalExit("getcpuspeed - INITTIMER MUST BE INITIALIZED TO MEASURE CPU PERFORMANCE\n");
    }
    uint64_t cycles = CpuFlags.tsc ? Btimerdts() : loopestimate();
    CpuSpeed = uint64_t(snapcpuspeed(saturate32(cycles / 1000000))) * 1000000;
    return CpuSpeed;
}

uint32_t saturate32(uint64_t value) { return value > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(value); }
uint32_t getphysicalmemory() { return saturate32(plat_physicalmemory()); }
uint32_t getpagefilesize() { return saturate32(plat_pagefilesize()); }
