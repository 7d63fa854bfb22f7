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
// Asks the system to back the 2 MiB-aligned stretches of a block with large
// pages, which spares the address translation of a heap whose blocks are
// spread over many megabytes. Only a hint: false where the system will not,
// and the block is the same either way.
constexpr size_t PLAT_LARGEPAGE = size_t(2) << 20;
bool plat_advisehugepages(void *block, size_t size);

// The debugger's output channel. There is no debugger to listen here, so the
// text goes to stderr only when VELMORA_DEBUGGER=stderr is set; a test may
// install a hook that receives every line instead.
using PlatDebugHook = void (*)(const char *text);
void plat_debugout(const char *text);
void plat_setdebughook(PlatDebugHook hook);
