/*
 * Checks handles to threads and events: how they are created, waited on, signalled and closed, and
 * how thread priority is kept. A closed handle must fail in every call, even after a new one is
 * made, and waits report the lowest signalled index.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "plat/threads.h"

TEST(PlatThreads, HandlesAreRefusedOnceClosedAndThreadsSignalWhenTheyEnd) {
    uint32_t before = plat_handlecount();
    // Static, so the lambda can use it without a capture and still convert to a plain function
    // pointer.
    static std::atomic<bool> go{false};
    go = false;
    PlatHandle t = plat_createthread([](void *) {
        while (!go)
            plat_sleep(1);
    }, nullptr, 0, true);
    ASSERT_NE(t, 0u);
    EXPECT_NE(plat_threadid(t), 0u);   // known before the thread is resumed
    // A live handle times out here; after the close the same wait fails instead.
    EXPECT_EQ(plat_waitany(1, &t, 0), PLAT_WAIT_TIMEOUT);
    plat_resumethread(t);
    go = true;
    EXPECT_EQ(plat_waitany(1, &t, 5000), 0);
    EXPECT_TRUE(plat_closehandle(t));
    EXPECT_FALSE(plat_closehandle(t));
    EXPECT_EQ(plat_waitany(1, &t, 0), PLAT_WAIT_FAILED);
    // A new handle in the same slot does not answer to the old number.
    PlatHandle e = plat_createevent(false, true);
    EXPECT_NE(e, t);
    EXPECT_FALSE(plat_setevent(t));
    plat_closehandle(e);
    EXPECT_EQ(plat_handlecount(), before);
}

TEST(PlatThreads, WaitAnyPrefersTheFirstSignalledAndChecksItsArguments) {
    PlatHandle e[3] = {plat_createevent(false, false), plat_createevent(true, true), plat_createevent(false, true)};
    EXPECT_EQ(plat_waitany(3, e, 0), 1);
    EXPECT_EQ(plat_waitany(3, e, 0), 1);   // manual reset stays signalled
    plat_resetevent(e[1]);
    // This wait uses up the auto-reset event, so the next one times out.
    EXPECT_EQ(plat_waitany(3, e, 0), 2);
    EXPECT_EQ(plat_waitany(3, e, 0), PLAT_WAIT_TIMEOUT);
    EXPECT_EQ(plat_waitany(0, e, 0), PLAT_WAIT_FAILED);
    // The array holds three handles, so the count must be refused before any are read.
    EXPECT_EQ(plat_waitany(PLAT_MAXIMUM_WAIT + 1, e, 0), PLAT_WAIT_FAILED);
    for (PlatHandle h : e)
        plat_closehandle(h);
}

TEST(PlatThreads, PriorityIsRecordedEvenWhenTheSystemRefusesIt) {
    PlatHandle self = plat_currentthread();
    plat_setthreadpriority(self, 2);
    EXPECT_EQ(plat_getthreadpriority(self), 2);
    plat_setthreadpriority(self, 0);
    plat_closehandle(self);
}
