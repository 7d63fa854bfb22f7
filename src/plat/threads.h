// Threads, events and re-entrant critical sections over POSIX: the kernel
// services the library's thread layer was written against. Threads and
// events are known by 32-bit handles, so a stale handle is refused instead
// of followed.
#pragma once
#include <cstdint>
#include <pthread.h>
#include <sys/single_threaded.h>

using PlatHandle = uint32_t;            // 0 = none
using PlatThreadProc = void (*)(void *arg);

// System priority values the library's levels map onto (idle .. time-critical).
constexpr int PLAT_PRIO_IDLE = -15;
constexpr int PLAT_PRIO_TIMECRITICAL = 15;

// Creates a thread that runs proc(arg). A suspended thread waits for
// plat_resumethread, so its creator can set the priority first. stacksize 0
// takes the system default. Returns its handle, or 0 when the system refuses.
PlatHandle plat_createthread(PlatThreadProc proc, void *arg, uint32_t stacksize, bool suspended);
void plat_resumethread(PlatHandle thread);
uint32_t plat_threadid(PlatHandle thread);   // 0 for a handle that is not a thread
uint32_t plat_currentthreadid();
// A real handle of the calling thread (the system's DuplicateHandle of the
// pseudo handle): valid until closed, signalled when the thread ends.
PlatHandle plat_currentthread();
// Asks for a system priority; Linux lowers a thread without privileges but may
// refuse to raise it. The requested value is what plat_getthreadpriority
// answers either way.
bool plat_setthreadpriority(PlatHandle thread, int priority);
int plat_getthreadpriority(PlatHandle thread);
[[noreturn]] void plat_exitthread(uint32_t code);
void plat_sleep(uint32_t ms);
// True while the process has never had a second thread (it stays false once
// one has been started, even after it ends). A lock that only this process's
// threads take can be skipped while it holds: no other thread exists to race.
inline bool plat_singlethreaded() { return __libc_single_threaded != 0; }

// Events: auto-reset ones are consumed by the wait that sees them.
PlatHandle plat_createevent(bool manualreset, bool initialstate);
bool plat_setevent(PlatHandle event);
bool plat_resetevent(PlatHandle event);
// Closes an event or thread handle; a thread keeps running without it.
bool plat_closehandle(PlatHandle handle);
// Waits for any one of count handles (events or threads, a thread being
// signalled once it has ended). Answers the index of the signalled one,
// PLAT_WAIT_TIMEOUT, or PLAT_WAIT_FAILED for a bad handle or count.
constexpr uint32_t PLAT_WAIT_INFINITE = 0xFFFFFFFFu;
constexpr int PLAT_WAIT_TIMEOUT = -1;
constexpr int PLAT_WAIT_FAILED = -2;
constexpr uint32_t PLAT_MAXIMUM_WAIT = 64;
int plat_waitany(uint32_t count, const PlatHandle *handles, uint32_t timeoutms);
// Number of live handles of any kind; tests use it to find leaks.
uint32_t plat_handlecount();

// The calling thread's last system error code (errno of the last failed
// platform call made on this thread).
uint32_t plat_lasterror();
void plat_setlasterror(uint32_t code);

// A re-entrant critical section. It lives inside records the library lays
// out itself (the lock pool), so it is a plain struct, initialised in place.
struct PlatCritSec {
    pthread_mutex_t mutex;
};
void plat_initcritsec(PlatCritSec *cs);
void plat_deletecritsec(PlatCritSec *cs);
// Entering and leaving are inline: the memory classes take a section on every
// reservation and purge, where a call layer costs as much as the lock itself.
inline void plat_entercritsec(PlatCritSec *cs) { pthread_mutex_lock(&cs->mutex); }
inline bool plat_tryentercritsec(PlatCritSec *cs) { return pthread_mutex_trylock(&cs->mutex) == 0; }
inline void plat_leavecritsec(PlatCritSec *cs) { pthread_mutex_unlock(&cs->mutex); }
