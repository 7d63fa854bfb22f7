// Threads and events over pthreads. All handle bookkeeping and every wait
// share one mutex and one condition variable: the program has a few dozen
// threads and events, and one lock makes wait-for-any trivially correct.
#include "plat/threads.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

// Shared by the handle slots that name the thread and by the thread itself, so it outlives
// whichever goes first. The three flags only go from false to true, so a waiter that looks late
// still sees the change.
struct ThreadObj {
    PlatThreadProc proc = nullptr;
    void *arg = nullptr;
    uint32_t tid = 0;
    int priority = 0;
    bool started = false;      // the thread has recorded its id
    bool resumed = false;
    bool ended = false;        // signalled state of a thread handle
};

struct EventObj {
    bool manual = false;
    bool signalled = false;
};

enum class Kind : uint8_t { Free, Thread, Event };

// In use, the pointer that matches kind is set and the other is empty; plat_waitany relies on this
// when it copies both.
struct Slot {
    Kind kind = Kind::Free;
    uint16_t generation = 1;
    std::shared_ptr<ThreadObj> thread;
    std::shared_ptr<EventObj> event;
};

// Handle = generation << 16 | (slot index + 1); a closed handle's slot gets a
// new generation, so the old number no longer matches.
// The table is made once and never destroyed: library threads may still be
// closing their handles while the process runs its exit handlers.
struct HandleTable {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Slot> slots;
    // Indexes of closed slots, reused last in, first out before the table grows.
    std::vector<uint32_t> freeslots;
    uint32_t live = 0;
};
HandleTable &g_table = *new HandleTable;
std::mutex &g_mutex = g_table.mutex;
std::condition_variable &g_changed = g_table.changed;
std::vector<Slot> &g_slots = g_table.slots;
std::vector<uint32_t> &g_freeslots = g_table.freeslots;
uint32_t &g_live = g_table.live;

thread_local std::shared_ptr<ThreadObj> t_self;
thread_local uint32_t t_lasterror = 0;

uint32_t gettid32() { return static_cast<uint32_t>(syscall(SYS_gettid)); }

// Call with g_mutex held. The pointer leads into g_slots and is good only until the lock is
// released or newhandle grows the table.
Slot *lookup(PlatHandle h) {
    uint32_t index = (h & 0xFFFF);
    if (index == 0 || index > g_slots.size())
        return nullptr;
    Slot &s = g_slots[index - 1];
    // Slot 0 first gives handle 0x00010001. After a close its generation is 2, so the old number
    // fails here and the slot's next handle is 0x00020001.
    if (s.kind == Kind::Free || s.generation != (h >> 16))
        return nullptr;
    return &s;
}

PlatHandle newhandle(Kind kind) {
    uint32_t index;
    if (!g_freeslots.empty()) {
        index = g_freeslots.back();
        g_freeslots.pop_back();
    } else {
        // The low 16 bits of a handle hold index + 1, so 0xFFFF slots is the most it can name.
        if (g_slots.size() >= 0xFFFF)
            return 0;
        g_slots.emplace_back();
        index = static_cast<uint32_t>(g_slots.size() - 1);
    }
    g_slots[index].kind = kind;
    ++g_live;
    return (uint32_t(g_slots[index].generation) << 16) | (index + 1);
}

// Nice values run the other way: 5 becomes -5 and -5 becomes 5. The ends are handled apart: -15
// gives 19, the weakest nice value, and 15 gives -15.
int nicefor(int priority) {
    if (priority <= PLAT_PRIO_IDLE)
        return 19;
    if (priority >= PLAT_PRIO_TIMECRITICAL)
        return -15;
    return -priority;
}

void applypriority(uint32_t tid, int priority) {
    // Best effort: without privileges Linux refuses to raise a thread.
    if (tid != 0)
        setpriority(PRIO_PROCESS, tid, nicefor(priority));
}

// Reached from threadmain when proc returns, and from plat_exitthread. t_self is empty on a thread
// that never got a record, and then there is nothing to signal.
void markended() {
    {
        std::lock_guard lock(g_mutex);
        if (t_self) {
            t_self->ended = true;
            g_changed.notify_all();
        }
    }
    t_self.reset();
}

void *threadmain(void *p) {
    std::shared_ptr<ThreadObj> self = *static_cast<std::shared_ptr<ThreadObj> *>(p);
    // p is a heap copy made for this thread alone. It is freed before proc runs, because proc may
    // leave through plat_exitthread and not come back here.
    delete static_cast<std::shared_ptr<ThreadObj> *>(p);
    t_self = self;
    {
        std::unique_lock lock(g_mutex);
        self->tid = gettid32();
        self->started = true;
        g_changed.notify_all();
        // The creator waits for started, not for the resume, so a suspended thread already has its
        // id while parked here. A resume that came earlier is kept in the flag and lets the wait
        // pass.
        g_changed.wait(lock, [&] { return self->resumed; });
    }
    applypriority(self->tid, self->priority);
    self->proc(self->arg);
    markended();
    return nullptr;
}

}  // namespace

PlatHandle plat_createthread(PlatThreadProc proc, void *arg, uint32_t stacksize, bool suspended) {
    auto obj = std::make_shared<ThreadObj>();
    obj->proc = proc;
    obj->arg = arg;
    obj->resumed = !suspended;

    PlatHandle h;
    {
        std::lock_guard lock(g_mutex);
        // The slot is taken before the thread exists, so a full table is reported with no thread
        // to undo.
        h = newhandle(Kind::Thread);
        if (h == 0) {
            t_lasterror = EAGAIN;
            return 0;
        }
        lookup(h)->thread = obj;
    }

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Nobody joins these threads, as their end is seen through ended; detached, they give back
    // their resources by themselves.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (stacksize != 0) {
        // pthread_attr_setstacksize refuses sizes below the minimum, so a smaller request is
        // raised to it.
        size_t size = stacksize < PTHREAD_STACK_MIN ? PTHREAD_STACK_MIN : stacksize;
        pthread_attr_setstacksize(&attr, size);
    }
    pthread_t pt;
    auto *start = new std::shared_ptr<ThreadObj>(obj);
    int rc = pthread_create(&pt, &attr, threadmain, start);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        // The new thread never ran, so its copy is still the creator's to delete. plat_closehandle
        // takes g_mutex itself, so the lock must not be held here.
        delete start;
        plat_closehandle(h);
        t_lasterror = static_cast<uint32_t>(rc);
        return 0;
    }
    // The id must be known as soon as the creator has the handle.
    std::unique_lock lock(g_mutex);
    g_changed.wait(lock, [&] { return obj->started; });
    return h;
}

void plat_resumethread(PlatHandle thread) {
    std::lock_guard lock(g_mutex);
    Slot *s = lookup(thread);
    if (s && s->kind == Kind::Thread) {
        s->thread->resumed = true;
        g_changed.notify_all();
    }
}

uint32_t plat_threadid(PlatHandle thread) {
    std::lock_guard lock(g_mutex);
    Slot *s = lookup(thread);
    return (s && s->kind == Kind::Thread) ? s->thread->tid : 0;
}

uint32_t plat_currentthreadid() { return gettid32(); }

PlatHandle plat_currentthread() {
    std::lock_guard lock(g_mutex);
    // A thread not made by plat_createthread, such as the main one, gets its record on its first
    // call. Later calls share that record but take a new slot, so each handle needs its own close.
    if (!t_self) {
        t_self = std::make_shared<ThreadObj>();
        t_self->tid = gettid32();
        t_self->started = t_self->resumed = true;
    }
    PlatHandle h = newhandle(Kind::Thread);
    if (h)
        lookup(h)->thread = t_self;
    return h;
}

bool plat_setthreadpriority(PlatHandle thread, int priority) {
    uint32_t tid;
    bool resumed;
    {
        std::lock_guard lock(g_mutex);
        Slot *s = lookup(thread);
        if (!s || s->kind != Kind::Thread)
            return false;
        s->thread->priority = priority;
        // An ended thread's id may already belong to another thread, so 0 is passed on and
        // applypriority does nothing.
        tid = s->thread->ended ? 0 : s->thread->tid;
        resumed = s->thread->resumed;
    }
    // A suspended thread applies its priority itself when resumed.
    if (resumed)
        applypriority(tid, priority);
    return true;
}

int plat_getthreadpriority(PlatHandle thread) {
    std::lock_guard lock(g_mutex);
    Slot *s = lookup(thread);
    return (s && s->kind == Kind::Thread) ? s->thread->priority : 0;
}

void plat_exitthread(uint32_t code) {
    (void)code;
    markended();
    pthread_exit(nullptr);
}

void plat_sleep(uint32_t ms) {
    if (ms == 0) {
        sched_yield();
        return;
    }
    // 1500 ms splits into 1 s and 500000000 ns. nanosleep writes the time left back into ts, so a
    // sleep cut short by a signal goes on with the rest and does not start over.
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

PlatHandle plat_createevent(bool manualreset, bool initialstate) {
    std::lock_guard lock(g_mutex);
    PlatHandle h = newhandle(Kind::Event);
    if (h == 0) {
        t_lasterror = EAGAIN;
        return 0;
    }
    auto ev = std::make_shared<EventObj>();
    ev->manual = manualreset;
    ev->signalled = initialstate;
    lookup(h)->event = ev;
    return h;
}

bool plat_setevent(PlatHandle event) {
    std::lock_guard lock(g_mutex);
    Slot *s = lookup(event);
    if (!s || s->kind != Kind::Event)
        return false;
    s->event->signalled = true;
    // Waiters for different objects share one condition variable, so notify_one could pick a
    // thread that waits for something else and leave the right one asleep.
    g_changed.notify_all();
    return true;
}

bool plat_resetevent(PlatHandle event) {
    std::lock_guard lock(g_mutex);
    Slot *s = lookup(event);
    if (!s || s->kind != Kind::Event)
        return false;
    s->event->signalled = false;
    return true;
}

bool plat_closehandle(PlatHandle handle) {
    std::lock_guard lock(g_mutex);
    Slot *s = lookup(handle);
    if (!s)
        return false;
    s->kind = Kind::Free;
    // This drops only the slot's references: a running thread and a wait in plat_waitany hold
    // their own.
    s->thread.reset();
    s->event.reset();
    // Generation 0 is skipped on wrap-around: 0xFFFF is followed by 1.
    s->generation = static_cast<uint16_t>(s->generation == 0xFFFF ? 1 : s->generation + 1);
    g_freeslots.push_back((handle & 0xFFFF) - 1);
    --g_live;
    return true;
}

// What a wait holds on to: a handle closed while someone waits on it (the
// signal-and-close of a completion) still ends that wait.
struct Waited {
    std::shared_ptr<ThreadObj> thread;
    std::shared_ptr<EventObj> event;
};

// Looks for a signalled object, consuming an auto-reset event; called with
// g_mutex held.
static int scansignalled(const std::vector<Waited> &objects) {
    for (size_t i = 0; i < objects.size(); ++i) {
        const Waited &w = objects[i];
        if (w.event && w.event->signalled) {
            if (!w.event->manual)
                w.event->signalled = false;
            return static_cast<int>(i);
        }
        if (w.thread && w.thread->ended)
            return static_cast<int>(i);
    }
    return PLAT_WAIT_TIMEOUT;
}

int plat_waitany(uint32_t count, const PlatHandle *handles, uint32_t timeoutms) {
    if (count == 0 || count > PLAT_MAXIMUM_WAIT || handles == nullptr)
        return PLAT_WAIT_FAILED;
    // Fixed once, so wake-ups meant for other objects do not stretch the time-out. With timeoutms
    // 0 it has passed by the time of the wait, which turns the call into a poll.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutms);
    std::unique_lock lock(g_mutex);
    std::vector<Waited> objects(count);
    for (uint32_t i = 0; i < count; ++i) {
        Slot *s = lookup(handles[i]);
        // One bad handle fails the whole wait before the first scan, so no auto-reset event has
        // been consumed by then.
        if (!s)
            return PLAT_WAIT_FAILED;
        objects[i] = {s->thread, s->event};
    }
    for (;;) {
        int found = scansignalled(objects);
        if (found != PLAT_WAIT_TIMEOUT)
            return found;
        if (timeoutms == PLAT_WAIT_INFINITE)
            g_changed.wait(lock);
        else if (g_changed.wait_until(lock, deadline) == std::cv_status::timeout)
            return scansignalled(objects);   // the change may have come with the time-out
    }
}

uint32_t plat_handlecount() {
    std::lock_guard lock(g_mutex);
    return g_live;
}

uint32_t plat_lasterror() { return t_lasterror; }
void plat_setlasterror(uint32_t code) { t_lasterror = code; }

void plat_initcritsec(PlatCritSec *cs) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    // Recursive, so the owner may enter again; it has to leave as many times as it entered before
    // another thread gets in.
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&cs->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}

// The section must not be held by then: destroying a locked mutex is undefined.
void plat_deletecritsec(PlatCritSec *cs) { pthread_mutex_destroy(&cs->mutex); }
