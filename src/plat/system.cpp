/*
 * Hands out anonymous memory mappings, remembering each one's size in a locked map so that it can
 * be released by address alone, and passes debug text to a hook or to stderr.
 */
#include "plat/system.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include <sys/mman.h>
#include <unistd.h>

namespace {
std::mutex g_pagesmutex;
std::map<void *, size_t> g_pageblocks;   // munmap needs the size back
std::atomic<PlatDebugHook> g_debughook{nullptr};
}  // namespace

uint32_t plat_pagesize() {
    static const uint32_t size = static_cast<uint32_t>(sysconf(_SC_PAGESIZE));
    return size;
}

void *plat_allocpages(size_t size) {
    if (size == 0)
        return nullptr;
    void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    std::lock_guard lock(g_pagesmutex);
    g_pageblocks[p] = size;
    return p;
}

void plat_freepages(void *block) {
    if (!block)
        return;
    size_t size;
    {
        std::lock_guard lock(g_pagesmutex);
        auto it = g_pageblocks.find(block);
        if (it == g_pageblocks.end())
            return;
        size = it->second;
        // The record goes before the mapping does: after munmap another thread's plat_allocpages
        // may get the same address, and a late erase would drop its new record.
        g_pageblocks.erase(it);
    }
    munmap(block, size);
}

bool plat_advisehugepages(void *block, size_t size) {
    // The start rounds up and the end down, so only whole large pages inside the block count: 6
    // MiB at address 3 MiB gives 4 to 8 MiB, while 2 MiB at address 1 MiB gives nothing and
    // answers false.
    auto start = (reinterpret_cast<uintptr_t>(block) + PLAT_LARGEPAGE - 1) & ~(PLAT_LARGEPAGE - 1);
    auto end = (reinterpret_cast<uintptr_t>(block) + size) & ~(PLAT_LARGEPAGE - 1);
    if (!block || end <= start)
        return false;
#ifdef MADV_HUGEPAGE
    return madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE) == 0;
#else
    return false;
#endif
}

void plat_debugout(const char *text) {
    if (PlatDebugHook hook = g_debughook.load(std::memory_order_relaxed)) {
        hook(text);
        return;
    }
    static const bool tostderr = [] {
        const char *v = getenv("VELMORA_DEBUGGER");
        return v && strcmp(v, "stderr") == 0;
    }();
    if (tostderr)
        fputs(text, stderr);
}

void plat_setdebughook(PlatDebugHook hook) { g_debughook.store(hook, std::memory_order_relaxed); }
