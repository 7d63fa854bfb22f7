/*
 * Starts real threads through the library and watches what they store in atomics, then checks the
 * thread records, priorities, identity queries, events and the report made when a thread is
 * created under a locked surface. Tests that depend on a new thread's progress poll with short
 * sleeps and a bounded number of rounds, so a thread that never runs ends in a failed expectation
 * and not in a hang.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "cmn/mainthread.h"
#include "cmn/ticks.h"
#include "support/catcher.h"
#include "win/threads.h"

namespace {

// Both are set to 0 before a thread is started when the test needs to tell a new result from an
// old one.
std::atomic<uint32_t> g_seenid{0};
std::atomic<int> g_value{0};

void recordid() { g_seenid = plat_currentthreadid(); }

// Reads the creator's stack-held data only through the handshake: by the time
// createparamthread returns, the thread must have taken its parameter.
void takeparameter(void *p) { g_value = *static_cast<int *>(p); }

// Takes a plain function pointer, so only lambdas without captures fit. The steady clock is not
// moved by changes to the system time, and the result is rounded down to whole milliseconds.
int64_t millisecondsof(void (*f)()) {
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST(Threads, CreateReturnsAfterTheThreadTookItsStartData) {
    initthreads();
    ThreadRecord record{};
    PlatHandle h = createthread(recordid, 0, 1, -1, &record);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(record.handle, h);
    EXPECT_EQ(record.level, 1);
    EXPECT_EQ(record.zero, 0u);
    EXPECT_NE(record.id, 0u);
    // The routine returns at once and the thread closes its own handle, but
    // the id in the record stays valid.
    for (int i = 0; i < 1000 && plat_threadid(h) != 0; ++i)
        threadsleep(1);
    EXPECT_EQ(plat_threadid(h), 0u);
    EXPECT_EQ(g_seenid.load(), record.id);

    // Each round uses a new value that is never 0: 0 can then mean that the thread has not stored
    // yet, and a value left from the round before cannot pass.
    for (int n = 0; n < 20; ++n) {
        int local = 1000 + n;
        g_value = 0;
        ASSERT_NE(createparamthread(takeparameter, &local, 65536, 0, -1, nullptr), 0u);
        local = -1;   // the thread has copied its start block by now
        for (int i = 0; i < 1000 && g_value == 0; ++i)
            threadsleep(1);
        EXPECT_EQ(g_value.load(), 1000 + n);
    }
}

// The outermost levels, -3 and 3, jump to the system's idle and time-critical values, -15 and 15.
// Levels outside that range fall back to normal, 0.
TEST(Threads, LevelsMapToSystemPriorities) {
    struct Case { int32_t level; int32_t priority; } cases[] = {
        {-3, -15}, {-2, -2}, {-1, -1}, {0, 0}, {1, 1}, {2, 2}, {3, 15}, {7, 0}, {-9, 0},
    };
    for (auto c : cases)
        EXPECT_EQ(threadpriorityforlevel(c.level), c.priority) << c.level;
}

TEST(Threads, IsThreadComparesIds) {
    initthreads();
    EXPECT_EQ(isthread(THREAD_ANY), 1);
    // The expected answer is computed, because whether this thread is the recorded main thread
    // depends on MainThread at the time of the call.
    EXPECT_EQ(isthread(THREAD_MAIN), MainThread.id.load() == plat_currentthreadid() ? 1 : 0);
    static std::atomic<int> onmain, onany, onself;
    static ThreadRecord record;
    onmain = onany = onself = -1;
    createthread([] {
        // onself is stored last and is the one polled below, so once it leaves -1 the other two
        // answers are in as well. The statics let the lambda stay free of captures.
        onmain = isthread(THREAD_MAIN);
        onany = isthread(THREAD_ANY);
        onself = isthread(&record);
    }, 0, 0, -1, &record);
    for (int i = 0; i < 1000 && onself == -1; ++i)
        threadsleep(1);
    EXPECT_EQ(onmain.load(), 0);
    EXPECT_EQ(onany.load(), 1);
    EXPECT_EQ(onself.load(), 1);
    // The same record asked from this thread gives 0, since the ids are compared and not just the
    // record's presence.
    EXPECT_EQ(isthread(&record), 0);
}

TEST(Threads, SleepInTicksUsesOneHundredHertzWithoutATimer) {
    // Without a timer rate a tick counts as 10 ms, so 5 ticks are at least 50 ms. There is no
    // upper bound, as a sleep may overrun on a busy machine.
    ASSERT_EQ(TIMERHZ.load(), 0);
    int64_t ms = millisecondsof([] { threadsleepticks(5); });
    EXPECT_GE(ms, 50);
}

TEST(Events, AutoAndManualResetAndWaits) {
    PlatHandle a = createevent();
    PlatHandle m = createmanualevent();
    EXPECT_EQ(testevent(a), 0);
    setevent(a);
    EXPECT_EQ(testevent(a), 1);
    EXPECT_EQ(testevent(a), 0);   // consumed
    setevent(m);
    EXPECT_EQ(testevent(m), 1);
    EXPECT_EQ(testevent(m), 1);   // stays signalled
    resetevent(m);
    EXPECT_EQ(testevent(m), 0);

    PlatHandle both[2] = {a, m};
    // Both events are unsignalled here: the second test of a consumed its signal and m was just
    // reset. Without that the wait would answer with a handle.
    EXPECT_EQ(waitobjects(2, both, 10), 0u);   // time-out answers 0
    seteventcallback(0, m);
    EXPECT_EQ(waitevents(2, both), m);        // the handle, not its index
    // m is a manual event, so the wait before has not used up its signal and this one returns at
    // once.
    EXPECT_EQ(waitevent(m), m);
    closeevent(a);
    closeevent(m);
    EXPECT_EQ(waitobjects(1, &a, 0), 0u);     // a closed handle is refused
}

TEST(Events, AnotherThreadWakesAWaiter) {
    static PlatHandle event;
    event = createevent();
    createthread([] {
        threadsleep(5);
        setevent(event);
    }, 0, 0, -1, nullptr);
    // The 5000 ms limit is only a safety net, as the signal is due after about 5 ms.
    EXPECT_EQ(waitobjects(1, &event, 5000), event);
    // Signal-and-close: the event is signalled for whoever already waits on
    // it, and its handle is gone afterwards.
    signalcloseevent(event);
    EXPECT_EQ(waitobjects(1, &event, 0), 0u);
}

// The report does not stop the creation: a valid handle still comes back. Either flag is enough to
// raise it, SurfaceLockedFlag in the first call and DisplaySurfaceLocked in the second, and each
// is cleared straight after its call so that it affects nothing else.
TEST(SurfaceLock, ThreadCreationIsReportedWhileASurfaceIsLockedAndGoesOn) {
    initthreads();
    ASSERT_NE(SurfaceLock, nullptr);
    FatalCatcher catcher;
    SurfaceLockedFlag = 1;
    EXPECT_EQ(issurfacelocked(), 1);
    g_seenid = 0;
    PlatHandle h = createthread(recordid, 0, 0, -1, nullptr);
    SurfaceLockedFlag = 0;
    EXPECT_NE(h, 0u);
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last(), "createthread - UNLOCK DDRAW SURFACE BEFORE CALLING.\n");
    EXPECT_STREQ(ErrorSite.file.load(), "win\\threads");
    DisplaySurfaceLocked = 1;
    createparamthread(takeparameter, &g_value, 0, 0, -1, nullptr);
    DisplaySurfaceLocked = 0;
    EXPECT_EQ(catcher.last(), "createparamthread - UNLOCK DDRAW SURFACE BEFORE CALLING.\n");
    EXPECT_EQ(issurfacelocked(), 0);
}
