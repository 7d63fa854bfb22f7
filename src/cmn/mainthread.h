// The main thread's record: the first thread that starts the library is the
// one that runs the game, and later checks ("is this the main thread?") ask it.
#pragma once
#include <atomic>
#include <cstdint>

#include "plat/threads.h"

struct MainThreadRecord {
    std::atomic<uint32_t> id{0};
    std::atomic<PlatHandle> handle{0};     // a real handle, not a pseudo one
    std::atomic<bool> initialised{false};
};
extern MainThreadRecord MainThread;

// Records the calling thread once; later calls do nothing.
void recordmainthread();
