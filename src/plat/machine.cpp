/*
 * Answers questions about the processor and the memory. The processor reads go through two atomic
 * pointers that start at the hardware routines and can be swapped at run time; the memory sizes
 * are asked of the kernel afresh on each call.
 */
#include "plat/machine.h"

#include <atomic>

#include <sys/sysinfo.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define PLAT_X86 1
#endif

namespace {

bool hw_cpuid(uint32_t leaf, uint32_t regs[4]) {
#ifdef PLAT_X86
    unsigned a, b, c, d;
    // __get_cpuid checks the leaf against the highest one of its range.
    if (!__get_cpuid(leaf, &a, &b, &c, &d))
        return false;
    regs[0] = a;
    regs[1] = b;
    regs[2] = c;
    regs[3] = d;
    return true;
#else
    (void)leaf;
    (void)regs;
    return false;
#endif
}

uint64_t hw_tsc() {
#ifdef PLAT_X86
    return __rdtsc();
#else
    return 0;
#endif
}

std::atomic<PlatCpuidProc> g_cpuid{hw_cpuid};
std::atomic<PlatTscProc> g_tsc{hw_tsc};

}  // namespace

bool plat_cpuid(uint32_t leaf, uint32_t regs[4]) { return g_cpuid.load()(leaf, regs); }
uint64_t plat_readtsc() { return g_tsc.load()(); }
// Null puts hw_cpuid back, so the stored pointer is never null and plat_cpuid calls it untested.
PlatCpuidProc plat_setcpuid(PlatCpuidProc proc) { return g_cpuid.exchange(proc ? proc : hw_cpuid); }
PlatTscProc plat_settsc(PlatTscProc proc) { return g_tsc.exchange(proc ? proc : hw_tsc); }

uint64_t plat_physicalmemory() {
    struct sysinfo si;
    if (sysinfo(&si) != 0)
        return 0;
    // The total is counted in units of mem_unit bytes: 2097152 units of 4096 make 8 GiB, which
    // needs the 64-bit product.
    return uint64_t(si.totalram) * si.mem_unit;
}

uint64_t plat_pagefilesize() {
    struct sysinfo si;
    if (sysinfo(&si) != 0)
        return 0;
    return uint64_t(si.totalswap) * si.mem_unit;
}
