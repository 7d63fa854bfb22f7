/*
 * Fills the main thread's record once, storing initialised last so that whoever reads true finds
 * id and handle set.
 */
#include "cmn/mainthread.h"

#include <mutex>

MainThreadRecord MainThread;

void recordmainthread() {
    static std::once_flag once;
    std::call_once(once, [] {
        MainThread.id.store(plat_currentthreadid());
        MainThread.handle.store(plat_currentthread());
        MainThread.initialised.store(true);
    });
}
