// Committed pages and the debugger output channel, in place of the system's
// virtual-memory and debug-string services.
#pragma once
#include <cstddef>
#include <cstdint>

uint32_t plat_pagesize();
// A committed, read-write, zero-filled block of size bytes (a whole number of
// pages), or null.
void *plat_allocpages(size_t size);
// Releases a block from plat_allocpages; null and unknown blocks are ignored.
void plat_freepages(void *block);

// The debugger's output channel. There is no debugger to listen here, so the
// text goes to stderr only when VELMORA_DEBUGGER=stderr is set; a test may
// install a hook that receives every line instead.
using PlatDebugHook = void (*)(const char *text);
void plat_debugout(const char *text);
void plat_setdebughook(PlatDebugHook hook);
