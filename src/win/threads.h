// The library's threads: a start handshake so a thread's start data may live
// on its creator's stack, seven priority levels, sleeps in milliseconds and
// ticks, events and their waits, and SurfaceLock with the rule that some calls
// are refused while a display surface is locked.
#pragma once
#include <atomic>
#include <cstdint>

#include "cmn/lock.h"
#include "plat/threads.h"

// Five words by which a library thread is known. The thread closes its handle
// itself when its routine returns, so the handle is valid only while it runs;
// the id stays usable.
struct ThreadRecord {
    PlatHandle handle;
    uint32_t stacksize;     // 0: the system default
    int32_t level;          // -3..3
    uint32_t zero;
    uint32_t id;
};
static_assert(sizeof(ThreadRecord) == 20);

// setthreadpriority and isthread also take these in place of a record.
inline ThreadRecord *const THREAD_MAIN = nullptr;
inline ThreadRecord *const THREAD_CURRENT = reinterpret_cast<ThreadRecord *>(intptr_t(-1));
inline ThreadRecord *const THREAD_ANY = THREAD_CURRENT;

using ThreadRoutine = void (*)();
using ThreadParamRoutine = void (*)(void *parameter);

extern LockRecord *SurfaceLock;
// 1 while the 3D driver has its window locked (its lock notice sets it).
extern std::atomic<int32_t> SurfaceLockedFlag;
// Set by the display while its primary surface is locked.
extern std::atomic<int32_t> DisplaySurfaceLocked;

void initthreads();
PlatHandle createthread(ThreadRoutine routine, uint32_t stacksize, int32_t level, int32_t ignored,
                        ThreadRecord *record);
PlatHandle createparamthread(ThreadParamRoutine routine, void *parameter, uint32_t stacksize, int32_t level,
                             int32_t ignored, ThreadRecord *record);
[[noreturn]] void exitthread();
void setthreadpriority(ThreadRecord *record, int32_t level);
int32_t threadpriorityforlevel(int32_t level);   // the system priority a level maps to
int32_t isthread(const ThreadRecord *record);
void threadsleep(uint32_t ms);
void threadsleepticks(uint32_t ticks);

PlatHandle createevent();
PlatHandle createmanualevent();
void setevent(PlatHandle event);
void resetevent(PlatHandle event);
void seteventcallback(uintptr_t ignored, PlatHandle event);
void signalcloseevent(PlatHandle event);
void closeevent(PlatHandle event);
int32_t testevent(PlatHandle event);
PlatHandle waitevent(PlatHandle event);
PlatHandle waitevents(uint32_t count, const PlatHandle *events);
PlatHandle waitobjects(uint32_t count, const PlatHandle *handles, int32_t timeoutms);
uint32_t getsyserror();
int32_t issurfacelocked();
