/*
 * Starts threads through a handshake on the creator's stack, and wraps priorities, sleeps, events
 * and waits around the plat_ calls. Both create functions first refuse to run while a surface flag
 * is set, then fill a StartBlock and pass it to startthread, which returns once threadentry has
 * copied what it needs. The waits all end in waitobjects, and tick sleeps go through threadsleep,
 * which chooses between system time and step time.
 */
#include "win/threads.h"

#include "cmn/abort.h"
#include "cmn/mainthread.h"
#include "cmn/ticks.h"
#include "cmn/waits.h"

LockRecord *SurfaceLock = nullptr;
std::atomic<int32_t> SurfaceLockedFlag{0};
std::atomic<int32_t> DisplaySurfaceLocked{0};

namespace {

// Lives on the creator's stack: the creator may not return before the new
// thread has copied it and cleared the handshake word.
struct StartBlock {
    // Holds the new thread's own handle until that thread has copied the block, then 0.
    std::atomic<PlatHandle> handshake;
    ThreadRecord record;
    ThreadRoutine routine;
    ThreadParamRoutine paramroutine;
    void *parameter;
};

void threadentry(void *arg) {
    auto *block = static_cast<StartBlock *>(arg);
    // Never 0 here, since the creator stores the handle before it resumes the thread.
    PlatHandle self = block->handshake.load();
    ThreadRoutine routine = block->routine;
    ThreadParamRoutine paramroutine = block->paramroutine;
    void *parameter = block->parameter;
    block->handshake.store(0);   // from here on the block may be gone
    // The create functions set one routine and leave the other null, so a null routine means the
    // parameter form.
    if (routine)
        routine();
    else
        paramroutine(parameter);
    plat_closehandle(self);
}

// Returns 0 if the system makes no thread, and the caller's record is then left untouched.
// Otherwise the thread is created suspended, so handle, record and priority are all in place
// before its first instruction.
PlatHandle startthread(StartBlock &block, uint32_t stacksize, int32_t level, ThreadRecord *record) {
    if (!MainThread.initialised.load() || !SurfaceLock)
        initthreads();
    block.record = {};
    PlatHandle h = plat_createthread(threadentry, &block, stacksize, true);
    if (h == 0)
        return 0;
    // Must come before the resume: with the word still 0 the thread would read no handle, and the
    // wait below could end before the block was copied.
    block.handshake.store(h);
    if (record) {
        *record = {h, stacksize, level, 0, plat_threadid(h)};
        setthreadpriority(record, level);
    } else {
        // A null record cannot go to setthreadpriority, which would take it for THREAD_MAIN and
        // change the main thread instead.
        plat_setthreadpriority(h, threadpriorityforlevel(level));
    }
    plat_resumethread(h);
    // A real sleep: the handshake is on the system's time even in step mode.
    while (block.handshake.load() != 0)
        plat_sleep(1);
    return h;
}

// Called before anything is created, so a refused call leaves no thread behind.
void reportlocked(const char *function) {
    if (!issurfacelocked())
        return;
    ERROR_SITE("win\\threads", function);
    MAIN_FatalExit("%s - UNLOCK DDRAW SURFACE BEFORE CALLING.\n", function);
}

}  // namespace

void initthreads() {
    static std::atomic<bool> done{false};
    // The exchange lets one caller through, so repeated calls from the other functions here cost
    // little and allocate no second lock.
    if (done.exchange(true))
        return;
    recordmainthread();
    SurfaceLock = alloclock();
}

PlatHandle createthread(ThreadRoutine routine, uint32_t stacksize, int32_t level, int32_t ignored,
                        ThreadRecord *record) {
    (void)ignored;
    reportlocked("createthread");
    StartBlock block{{0}, {}, routine, nullptr, nullptr};
    return startthread(block, stacksize, level, record);
}

PlatHandle createparamthread(ThreadParamRoutine routine, void *parameter, uint32_t stacksize, int32_t level,
                             int32_t ignored, ThreadRecord *record) {
    (void)ignored;
    reportlocked("createparamthread");
    StartBlock block{{0}, {}, nullptr, routine, parameter};
    return startthread(block, stacksize, level, record);
}

void exitthread() { plat_exitthread(0); }

// Level 0 and any level outside -3..3 give priority 0.
int32_t threadpriorityforlevel(int32_t level) {
    switch (level) {
    case -3: return PLAT_PRIO_IDLE;
    case -2: return -2;
    case -1: return -1;
    case 1: return 1;
    case 2: return 2;
    case 3: return PLAT_PRIO_TIMECRITICAL;
    default: return 0;
    }
}

void setthreadpriority(ThreadRecord *record, int32_t level) {
    initthreads();
    int32_t priority = threadpriorityforlevel(level);
    if (record == THREAD_MAIN) {
        plat_setthreadpriority(MainThread.handle.load(), priority);
    } else if (record == THREAD_CURRENT) {
        // This handle is closed again after use, unlike the one in a record, which belongs to the
        // running thread.
        PlatHandle self = plat_currentthread();
        plat_setthreadpriority(self, priority);
        plat_closehandle(self);
    } else {
        plat_setthreadpriority(record->handle, priority);
    }
}

int32_t isthread(const ThreadRecord *record) {
    initthreads();
    if (record == THREAD_ANY)
        return 1;
    // Compares ids because the handle in a record is closed once its thread's routine returns.
    uint32_t id = record == THREAD_MAIN ? MainThread.id.load() : record->id;
    return id == plat_currentthreadid() ? 1 : 0;
}

void threadsleep(uint32_t ms) {
    if (!stepmodeon()) {
        plat_sleep(ms);
        return;
    }
    // In step mode a sleep is counted in the steps' ticks: the stepping
    // thread takes them (at least one, so a yielding loop moves on) and a
    // participant parks for them. Any other thread keeps the system's
    // time, so the library's own threads never wait on the steps.
    uint32_t ticks = uint32_t(uint64_t(ms) * uint32_t(timerrate()) / 1000u);
    if (isstepthread())
        stepticks(ticks ? ticks : 1);
    else if (stepparticipant())
        stepparkuntil(TimerTicks.load(std::memory_order_relaxed) + (ticks ? ticks : 1));
    else
        plat_sleep(ms);
}

void threadsleepticks(uint32_t ticks) {
    // Rounds down to whole milliseconds: at a rate of 60, one tick becomes 16 ms.
    threadsleep(static_cast<uint32_t>(uint64_t(ticks) * 1000 / static_cast<uint32_t>(timerrate())));
}

PlatHandle createevent() { return plat_createevent(false, false); }
PlatHandle createmanualevent() { return plat_createevent(true, false); }
void setevent(PlatHandle event) { plat_setevent(event); }
void resetevent(PlatHandle event) { plat_resetevent(event); }
void seteventcallback(uintptr_t ignored, PlatHandle event) {
    (void)ignored;
    plat_setevent(event);
}
void signalcloseevent(PlatHandle event) {
    // Signal first, as the handle is no longer usable after the close.
    plat_setevent(event);
    plat_closehandle(event);
}
void closeevent(PlatHandle event) { plat_closehandle(event); }
// A timeout of 0 polls without blocking.
int32_t testevent(PlatHandle event) { return waitobjects(1, &event, 0) == event ? 1 : 0; }
PlatHandle waitevent(PlatHandle event) {
    waitobjects(1, &event, -1);
    return event;
}
PlatHandle waitevents(uint32_t count, const PlatHandle *events) { return waitobjects(count, events, -1); }

// Returns the handle that ended the wait, or 0 on a timeout or failure. Any negative timeout waits
// without limit.
PlatHandle waitobjects(uint32_t count, const PlatHandle *handles, int32_t timeoutms) {
    uint32_t timeout = timeoutms < 0 ? PLAT_WAIT_INFINITE : static_cast<uint32_t>(timeoutms);
    int index = plat_waitany(count, handles, timeout);
    return index >= 0 ? handles[index] : 0;
}

uint32_t getsyserror() { return plat_lasterror(); }

int32_t issurfacelocked() {
    return (DisplaySurfaceLocked.load(std::memory_order_relaxed) || SurfaceLockedFlag.load(std::memory_order_relaxed))
               ? 1
               : 0;
}
