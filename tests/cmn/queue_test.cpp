/*
 * Checks the linked queue and the lock pool by driving their calls and comparing results with
 * hand-worked orders. Most queue tests start from a fixture holding an initialised queue and six
 * items, link them in, then read the chain from the head as a list of ids. The other tests set up
 * their own queues, including one left uninitialised on purpose. The pool tests take and return
 * lock records directly, first on one thread and then on four.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "cmn/queue.h"
#include "plat/system.h"
#include "support/catcher.h"

namespace {

// The link has to stay the first member: ids() casts a link pointer straight back to its Item,
// which works only at offset zero.
struct Item {
    QueueLink link;
    uint32_t priority;
    int id;
};

uint32_t itempriority(void *element, uintptr_t) { return static_cast<Item *>(element)->priority; }

// Walks the next pointers itself and takes no lock, so no other thread may be changing the queue
// meanwhile.
std::vector<int> ids(Queue &q) {
    std::vector<int> out;
    for (QueueLink *e = q.head; e; e = e->next)
        out.push_back(reinterpret_cast<Item *>(e)->id);
    return out;
}

struct QueueFixture : ::testing::Test {
    Queue q{};
    Item items[6];
    void SetUp() override {
        qinit(&q, itempriority, 0);
        for (int i = 0; i < 6; ++i)
            items[i] = Item{{nullptr}, 0, i};
    }
    // Runs before the fixture's members are destroyed, so items a test left linked are still alive
    // here.
    void TearDown() override { qfree(&q); }
};

}  // namespace

TEST_F(QueueFixture, InsertPutsANewElementBeforeEqualOnes) {
    items[0].priority = 5;
    items[1].priority = 3;
    items[2].priority = 5;
    qinsert(&q, &items[0]);
    qinsert(&q, &items[1]);
    qinsert(&q, &items[2]);
    // Smaller priorities sit nearer the head: 5 gives {0}, 3 goes in front for {1, 0}, and the
    // second 5 lands before its equal for {1, 2, 0}.
    EXPECT_EQ(ids(q), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(q.tail, &items[0].link);
    EXPECT_EQ(qlength(&q), 3u);
    EXPECT_EQ(qlowpriority(&q), 3u);
    EXPECT_EQ(qfindpriority(&q, 5), &items[2]);
    EXPECT_EQ(qfindpriority(&q, 4), nullptr);
    EXPECT_EQ(qfetchpriority(&q, 5), &items[2]);
    EXPECT_EQ(items[2].link.next, nullptr);
    EXPECT_EQ(ids(q), (std::vector<int>{1, 0}));
}

TEST_F(QueueFixture, PushBottomPopAndPopLast) {
    qpush(&q, &items[0]);
    qpush(&q, &items[1]);
    qbottom(&q, &items[2]);
    qpush(&q, nullptr);
    EXPECT_EQ(ids(q), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(qpoplast(&q), &items[2]);
    EXPECT_EQ(q.tail, &items[0].link);
    EXPECT_EQ(qpop(&q), &items[1]);
    EXPECT_EQ(qpop(&q), &items[0]);
    EXPECT_EQ(q.head, nullptr);
    EXPECT_EQ(q.tail, nullptr);
    // An empty pop still marks the queue changed.
    q.flags &= ~QUEUE_CHANGED;
    EXPECT_EQ(qpop(&q), nullptr);
    EXPECT_TRUE(q.flags & QUEUE_CHANGED);
    // Cleared again so that the next check sees the bit set by qpoplast and not the one left by
    // qpop.
    q.flags &= ~QUEUE_CHANGED;
    EXPECT_EQ(qpoplast(&q), nullptr);
    EXPECT_TRUE(q.flags & QUEUE_CHANGED);
}

TEST_F(QueueFixture, FindsFetchesAndPositions) {
    for (int i = 0; i < 4; ++i) {
        items[i].priority = 10 * (i + 1);
        qinsert(&q, &items[i]);
    }
    auto isid = [](void *e, uintptr_t key) -> int32_t { return static_cast<Item *>(e)->id == int(key); };
    EXPECT_EQ(qfind(&q, isid, 2), &items[2]);
    EXPECT_EQ(qfind(&q, nullptr, 2), nullptr);
    EXPECT_EQ(qfindindex(&q, 3), &items[3]);
    EXPECT_EQ(qfindindex(&q, 4), nullptr);
    EXPECT_EQ(qposition(&q, &items[2]), 2);
    // Not in the queue, priority 15: the walk stops at the element of priority 20.
    items[4].priority = 15;
    EXPECT_EQ(qposition(&q, &items[4]), -1);
    // The index counts from the element after the given one: 0 would be items[1], so 1 is
    // items[2]. The queue is then {0, 1, 3}.
    EXPECT_EQ(qfetchnext(&q, &items[0], 1), &items[2]);
    EXPECT_EQ(qfetchnext(&q, &items[3], 0), nullptr);
    EXPECT_EQ(qfetch(&q, isid, 1), &items[1]);
    EXPECT_EQ(qfetchindex(&q, 1), &items[3]);
    EXPECT_EQ(ids(q), (std::vector<int>{0}));
    EXPECT_EQ(qremove(&q, &items[0]), 1);
    EXPECT_EQ(qremove(&q, &items[0]), 0);
    EXPECT_EQ(qlength(&q), 0u);
    // An empty queue answers the largest 32-bit value, the same as an element of that priority
    // would.
    EXPECT_EQ(qlowpriority(&q), 0xFFFFFFFFu);
}

TEST(Queue, WithoutAPriorityRoutineInsertOrdersByAddress) {
    Queue q{};
    qinit(&q, nullptr, 0);
    Item items[4];
    // Array addresses rise with the index, so address order shows up as id order however the
    // insertions are shuffled.
    for (int i : {2, 0, 3, 1}) {
        items[i] = Item{{nullptr}, 0, i};
        qinsert(&q, &items[i]);
    }
    EXPECT_EQ(ids(q), (std::vector<int>{0, 1, 2, 3}));
    qfree(&q);
}

TEST_F(QueueFixture, IterateAnswersMinusOneOrTheCountVisited) {
    for (int i = 0; i < 3; ++i)
        qbottom(&q, &items[i]);
    // Static, so the lambda can reach it without a capture; it is reset by hand because it keeps
    // its value if the test runs again.
    static int calls;
    calls = 0;
    EXPECT_EQ(qiterate(&q, [](void *, uintptr_t) -> int32_t { return ++calls, 1; }, 0), -1);
    EXPECT_EQ(calls, 3);
    // Stopping on the second element counts it.
    EXPECT_EQ(qiterate(&q, [](void *e, uintptr_t) -> int32_t { return static_cast<Item *>(e)->id != 1; }, 0), 2);
    // A routine may unlink its own element; the walk then ends.
    static Queue *queue;
    queue = &q;
    // The answer is the count 1, not -1, although the routine returned nonzero: elements 1 and 2
    // were never visited.
    EXPECT_EQ(qsafeiterate(&q, [](void *e, uintptr_t) -> int32_t { qremove(queue, e); return 1; }, 0), 1);
    EXPECT_EQ(ids(q), (std::vector<int>{1, 2}));
}

TEST_F(QueueFixture, IterateKeepsAChangeMadeBeforeItStarted) {
    qbottom(&q, &items[0]);   // sets the changed bit
    ASSERT_TRUE(q.flags & QUEUE_CHANGED);
    qiterate(&q, [](void *, uintptr_t) -> int32_t { return 1; }, 0);
    EXPECT_TRUE(q.flags & QUEUE_CHANGED);
}

TEST(Queue, UninitialisedQueueIsReportedWhateverTheAbortSwitch) {
    FatalCatcher catcher;
    int32_t saved = AbortOnError.exchange(0);
    Queue q{};
    Item item{{nullptr}, 0, 0};
    qpush(&q, &item);
    EXPECT_EQ(qpop(&q), nullptr);
    // Restored before the first ASSERT, which returns from the test on failure and would leave the
    // switch at 0 for later tests.
    AbortOnError = saved;
    ASSERT_EQ(catcher.count(), 2u);
    char expected[64];
    // The message carries only the low 32 bits of the queue's address, hence the narrowing cast.
    snprintf(expected, sizeof expected, "qpush - UNINITIALIZED QUEUE %08x USED.\n",
             static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&q)));
    EXPECT_EQ(catcher.messages[0], expected);
    EXPECT_EQ(catcher.messages[1].rfind("qpop - ", 0), 0u);
    EXPECT_EQ(q.head, nullptr);
}

TEST(Queue, PeerQueuesShareOneLock) {
    Queue a{}, b{};
    qinit(&a, nullptr, 0);
    qinitpeer(&b, nullptr, 0, &a);
    EXPECT_EQ(a.lock, b.lock);
    EXPECT_FALSE(b.flags & QUEUE_OWNSLOCK);
    // The borrower goes first, so the tag can show the lock still in use before its owner, a, is
    // freed.
    qfree(&b);   // does not free a's lock
    EXPECT_EQ(b.lock, nullptr);
    EXPECT_NE(a.lock->tag, LOCK_FREE_TAG);
    qfree(&a);
}

TEST(LockPool, RefillsAPageAtATimeAndReusesRecords) {
    // The pool starts with 32 records asked for, which the page allocator
    // raises to a whole page; after that a refill takes what a page holds.
    const uint32_t perpage = plat_pagesize() / sizeof(LockRecord);
    std::vector<LockRecord *> locks;
    uint32_t before = lockpoolrecords();
    // Earlier tests may already have filled the pool, so the loop runs until the record count
    // grows and more than two pages' worth of locks are held.
    while (lockpoolrecords() == before || locks.size() < 2 * perpage + 1)
        locks.push_back(alloclock());
    for (LockRecord *l : locks)
        ASSERT_NE(l, nullptr);
    EXPECT_EQ(lockpoolrefillcount(), perpage);
    EXPECT_EQ(lockpoolrecords() % perpage, 0u);
    LockRecord *last = locks.back();
    locks.pop_back();
    freelock(last);
    EXPECT_EQ(last->tag, LOCK_FREE_TAG);
    EXPECT_EQ(alloclock(), last);   // the freed record comes back first
    // Put back in the list so that the loop below returns it exactly once.
    locks.push_back(last);
    for (LockRecord *l : locks)
        freelock(l);
    freelock(nullptr);
}

TEST(LockPool, LocksAreReentrantAndSafeAcrossThreads) {
    LockRecord *lock = alloclock();
    enterlock(lock);
    enterlock(lock);
    leavelock(lock);
    leavelock(lock);
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // The counter is a plain int, so only the shared lock keeps the 4 x 1000 increments
            // from being lost. Taking and returning a private record outside that lock makes the
            // threads compete for the pool as well.
            for (int i = 0; i < 1000; ++i) {
                LockRecord *mine = alloclock();
                enterlock(lock);
                ++counter;
                leavelock(lock);
                freelock(mine);
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(counter, 4000);
    freelock(lock);
}
