// What the machine is: the processor's identification instruction and
// time-stamp counter, and the sizes of physical memory and the page file.
// Tests may replace the instruction and the counter with their own.
#pragma once
#include <cstdint>

// Runs the identification instruction for a leaf into eax, ebx, ecx, edx;
// false when the processor has none (a build for another architecture) or,
// for an extended leaf, when the processor does not offer it.
using PlatCpuidProc = bool (*)(uint32_t leaf, uint32_t regs[4]);
using PlatTscProc = uint64_t (*)();

bool plat_cpuid(uint32_t leaf, uint32_t regs[4]);
// The time-stamp counter; 0 on an architecture without one.
uint64_t plat_readtsc();
// Replace the instruction or the counter (null: the processor's own); each
// answers the previous routine.
PlatCpuidProc plat_setcpuid(PlatCpuidProc proc);
PlatTscProc plat_settsc(PlatTscProc proc);

// Total physical memory and total swap space in bytes, 0 when unknown.
uint64_t plat_physicalmemory();
uint64_t plat_pagefilesize();
