// The connection layer over a fake type: the process handler's registration,
// defaults, sends and readiness, the filter chain, the process walk and the
// restore, in step mode; then opens and closes from several threads on the
// real timer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "cmn/memory.h"
#include "cmn/systask.h"
#include "net/connect.h"
#include "support/catcher.h"
#include "win/threads.h"
#include "win/timer.h"

namespace {

// Shared between the fake type's callbacks and the cases: the vectors record what the callbacks
// saw, the flags steer what they do. SetUp assigns a fresh one, so a switch set by one case cannot
// leak into the next.
struct FakeLog {
    std::vector<std::string> calls;
    std::vector<NetConnection *> processed;
    std::vector<uint8_t> sent;
    uint32_t sentword = 0;
    NetConnection *shutdownnext = nullptr;   // the process step shuts this one down
    bool failopen = false;
    bool closekeepslisted = false;
    int32_t readyanswer = 1;
};
FakeLog Log;
// One buffer stands in for the private state of each fake connection. The cases compare its
// address with null and leave its contents alone.
uint8_t FakeState[64];

// Sets state and inactivity before the failure switch is looked at, so a failed open hands back a
// half-filled record that CONN_open has to clear again.
int32_t fakeopen(NetConnection *c, const PacketDevice *, int32_t, uint32_t) {
    if (!c)
        return 123;   // the private state's size
    c->state = FakeState;
    c->inactivity = 100;
    if (Log.failopen)
        return 0;   // the layer must leave the record closed all the same
    // Reached on success alone, which is why a failed open leaves CONN_activecount at 0.
    CONN_listactive(c);
    return 1;
}

// Keeps the combined word as it arrived and copies just the bytes its masked part counts:
// 0x80000010 stores 16 bytes, while sentword still holds the flag in the top bit.
int32_t fakesend(NetConnection *, const void *data, uint32_t lengthflags) {
    Log.calls.push_back("type");
    Log.sentword = lengthflags;
    auto *bytes = static_cast<const uint8_t *>(data);
    Log.sent.assign(bytes, bytes + (lengthflags & CONN_LENGTHMASK));
    return 1;
}

int32_t fakeready(NetConnection *) { return Log.readyanswer; }

// Logs the visit before any shutdown, so the connection that shuts itself down still appears in
// processed. Clearing shutdownnext first makes the shutdown happen once, not again on a later
// tick.
void fakeprocess(NetConnection *c) {
    Log.processed.push_back(c);
    if (c == Log.shutdownnext) {
        Log.shutdownnext = nullptr;
        CONN_listshutdown(c);
        c->closed(c, c);
    }
}

// Takes the record off its list unless closekeepslisted is set, which produces the fault that
// CONN_restore must report. Nulling state and inactivity is what the cases read as closed.
int32_t fakeclose(NetConnection *c) {
    if (!Log.closekeepslisted)
        CONN_unlist(c);
    c->state = nullptr;
    c->inactivity = 0;
    return 1;
}

const ConnType FakeType = {0, fakeopen, fakesend, fakeready, fakeprocess, fakeclose};
// Null ready and process entries are allowed: CONN_ready then answers -1, and an open connection
// of this type does not register the handler.
const ConnType FakeUnprocessed = {1, fakeopen, fakesend, nullptr, nullptr, fakeclose};

// Each comparison adds 0 or 1, so the result is the number of timer slots holding the process
// handler. A count, unlike a yes or no, also exposes a double registration as 2.
int handlerslots() {
    int n = 0;
    for (auto &slot : LowTimerTable)
        n += slot.load() == CONN_processall;
    return n;
}

struct ConnStepFixture : ::testing::Test {
    void SetUp() override {
        if (!memisinitialised())
            initdefaultmem();
        Log = FakeLog{};
        // In step mode the process walk runs when a case calls stepticks, so what happens in each
        // tick is repeatable.
        settimersteps(1);
    }
    // The switch is cleared before the restore. Otherwise fakeclose would leave its records listed
    // and CONN_restore would raise its fatal error here, after the case's catcher has gone.
    void TearDown() override {
        Log.closekeepslisted = false;
        CONN_restore();
        settimersteps(0);
    }
    // The records outlive each case's body, so the restore in TearDown
    // finds nothing dangling.
    NetConnection pool[6];
    // Zeroing first leaves the callbacks and timings unset, so CONN_open fills in its defaults. Do
    // not call it on a record that is still open, since that would wipe a listed connection.
    static NetConnection *open(NetConnection *c, const ConnType *type = &FakeType) {
        memset(c, 0, sizeof *c);
        EXPECT_EQ(CONN_open(c, type, nullptr, 64, 0), 1);
        return c;
    }
};

TEST_F(ConnStepFixture, HandlerRegisteredWhileAProcessedConnectionIsOpen) {
    NetConnection &a = pool[0], &b = pool[1], &plain = pool[2];
    open(&plain, &FakeUnprocessed);
    EXPECT_EQ(handlerslots(), 0) << "a type without a process step needs no handler";
    open(&a);
    EXPECT_EQ(handlerslots(), 1);
    open(&b);
    EXPECT_EQ(handlerslots(), 1);
    EXPECT_EQ(CONN_processedcount(), 2);
    // Two processed connections share one handler. Closing the first brings the count from 2 to 1
    // and must keep the handler; the second close brings it to 0 and removes it.
    EXPECT_EQ(CONN_close(&a), 1);
    EXPECT_EQ(handlerslots(), 1);
    EXPECT_EQ(CONN_close(&b), 1);
    EXPECT_EQ(handlerslots(), 0);
    EXPECT_EQ(CONN_processedcount(), 0);
    EXPECT_EQ(CONN_close(&b), 0) << "a closed connection is not closed twice";
}

TEST_F(ConnStepFixture, FailedOpenOrNullRecordChangesNothing) {
    NetConnection &c = pool[0];
    memset(&c, 0, sizeof c);
    Log.failopen = true;
    EXPECT_EQ(CONN_open(&c, &FakeType, nullptr, 64, 0), 0);
    EXPECT_EQ(c.state, nullptr);
    EXPECT_EQ(c.inactivity, 0);
    EXPECT_EQ(handlerslots(), 0);
    EXPECT_EQ(CONN_processedcount(), 0);
    EXPECT_EQ(CONN_activecount(), 0u);

    Log.failopen = false;
    // With a null record the call is a size query: fakeopen's 123 comes back unchanged and neither
    // the handler nor the count is touched.
    EXPECT_EQ(CONN_open(nullptr, &FakeType, nullptr, 64, 0x8004), 123);
    EXPECT_EQ(handlerslots(), 0);
    EXPECT_EQ(CONN_processedcount(), 0);
}

TEST_F(ConnStepFixture, TimingDefaultsAndDoNothingCallbacks) {
    // Each timing is defaulted on its own when it is 0. The third row shows it: 0, 25, 0 becomes
    // 2, 25, 6, with the caller's 25 kept between two defaults.
    struct Case {
        uint16_t ack, nak, resend;
        uint16_t wantack, wantnak, wantresend;
    } cases[] = {{0, 0, 0, 2, 4, 6}, {9, 8, 7, 9, 8, 7}, {0, 25, 0, 2, 25, 6}};
    for (const Case &k : cases) {
        NetConnection &c = pool[0];
        memset(&c, 0, sizeof c);
        c.ackdelay = k.ack;
        c.nakrepeat = k.nak;
        c.resend = k.resend;
        c.retries = 4;
        ASSERT_EQ(CONN_open(&c, &FakeType, nullptr, 64, 0), 1);
        EXPECT_EQ(c.ackdelay, k.wantack);
        EXPECT_EQ(c.nakrepeat, k.wantnak);
        EXPECT_EQ(c.resend, k.wantresend);
        EXPECT_EQ(c.retries, 4);
        EXPECT_EQ(c.type, &FakeType);
        // These callbacks were zeroed by the memset, so being able to call them at all shows that
        // the open put do-nothing functions in their place.
        EXPECT_EQ(c.timeout(&c), 0) << "the first time-out gives up";
        EXPECT_EQ(c.waitabort(&c), 0);
        EXPECT_EQ(CONN_receive(&c, "x", 1), 0) << "an unset receive refuses";
        // The same record is used for each row, so it must be closed before the next memset clears
        // it.
        CONN_close(&c);
    }
}

TEST_F(ConnStepFixture, SendPassesLengthAndFlagsAndRefusesTheUnconnected) {
    NetConnection &c = pool[0];
    open(&c);
    uint8_t data[16];
    for (int i = 0; i < 16; ++i)
        data[i] = uint8_t(i);
    // The same 16 bytes go out with and without the top bit, to show that the flag neither changes
    // the length nor gets lost on the way to the type.
    for (uint32_t word : {0x80000010u, 0x00000010u}) {
        Log.sent.clear();
        EXPECT_EQ(CONN_send(&c, data, word), 1);
        EXPECT_EQ(Log.sentword, word);
        EXPECT_EQ(Log.sent.size(), 16u);
    }
    EXPECT_EQ(CONN_send(nullptr, data, 16), 0);
    EXPECT_EQ(CONN_ready(nullptr), 0);
    Log.readyanswer = 1;
    EXPECT_EQ(CONN_ready(&c), 1);
    Log.readyanswer = 0;
    EXPECT_EQ(CONN_ready(&c), 0);
    // Zero inactivity is what marks a record as unconnected, even though its state pointer is
    // still set. The empty call log then proves that the type was not asked to send.
    c.inactivity = 0;
    Log.calls.clear();
    EXPECT_EQ(CONN_send(&c, data, 16), 0);
    EXPECT_EQ(CONN_ready(&c), 0);
    EXPECT_TRUE(Log.calls.empty());
    c.inactivity = 1;

    NetConnection &plain = pool[1];
    open(&plain, &FakeUnprocessed);
    EXPECT_EQ(CONN_ready(&plain), -1);
}

// Filter hooks that log their passage; the newer filter adds a header
// piece on the way down and a piece of its own on the way up.
int32_t logdown(NetConnection *c, uintptr_t user, int32_t count, ConnPiece *pieces, ConnPass *pass) {
    Log.calls.push_back(std::string(1, char(user)) + "-send");
    if (user == 'B') {
        EXPECT_GE(CONN_passcapacity(pass), count + 1);
        static const uint8_t header[3] = {0xAA, 0xBB, 0xCC};
        // Source and destination overlap by all but one piece, hence memmove. The capacity check
        // above it covers the extra slot this needs at the end of the array.
        memmove(pieces + 1, pieces, sizeof(ConnPiece) * size_t(count));
        pieces[0] = {0x01000000, 3, header};
        return CONN_passdown(c, count + 1, pieces, pass);
    }
    return CONN_passdown(c, count, pieces, pass);
}

int32_t logup(NetConnection *c, uintptr_t user, int32_t count, ConnPiece *pieces, ConnPass *pass) {
    Log.calls.push_back(std::string(1, char(user)) + "-receive");
    if (user == 'B') {
        // Appended after the existing pieces, so the payload stays first and is what the receive
        // callback gets.
        pieces[count] = {0, 4, "tail"};
        return CONN_passup(c, count + 1, pieces, pass);
    }
    return CONN_passup(c, count, pieces, pass);
}

// Claims one piece more than the array can hold without writing any, so the refusal has to come
// from the count alone. The product with 0 adds nothing to the result.
int32_t overfill(NetConnection *c, uintptr_t, int32_t count, ConnPiece *pieces, ConnPass *pass) {
    return CONN_passdown(c, CONN_passcapacity(pass) + 1, pieces, pass) + 0 * count;
}

std::string Received;
// Returns 7 so that the case can see the callback's own answer come back through both filters and
// CONN_receive.
int32_t logreceive(NetConnection *, const void *data, uint32_t length) {
    Log.calls.push_back("callback");
    Received.assign(static_cast<const char *>(data), length);
    return 7;
}

TEST_F(ConnStepFixture, FiltersRunOldestFirstDownAndNewestFirstUp) {
    NetConnection &c = pool[0];
    memset(&c, 0, sizeof c);
    // Set before the open, which replaces an unset receive callback but keeps one that is there.
    c.receive = logreceive;
    ASSERT_EQ(CONN_open(&c, &FakeType, nullptr, 64, 0), 1);
    ASSERT_EQ(CONN_installfilter(&c, logdown, logup, 'A'), 1);
    ASSERT_EQ(CONN_installfilter(&c, logdown, logup, 'B'), 1);

    const uint8_t data[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(CONN_send(&c, data, 0x80000000 | 6), 1);
    EXPECT_EQ(Log.calls, (std::vector<std::string>{"A-send", "B-send", "type"}));
    // The header piece brings 3 bytes and flag 0x01000000, the caller's piece 6 bytes and
    // 0x80000000. The 9 bytes become 12, so three zero bytes end the data that fakesend sees.
    EXPECT_EQ(Log.sentword, 0x81000000u | 12) << "3 + 6 bytes rounded up to 12, flags ORed";
    EXPECT_EQ(Log.sent, (std::vector<uint8_t>{0xAA, 0xBB, 0xCC, 1, 2, 3, 4, 5, 6, 0, 0, 0}));

    Log.calls.clear();
    EXPECT_EQ(CONN_receive(&c, "payload", 7), 7);
    EXPECT_EQ(Log.calls, (std::vector<std::string>{"B-receive", "A-receive", "callback"}));
    EXPECT_EQ(Received, "payload") << "only the first piece reaches the caller";

    // A hook that hands on more pieces than the array holds is refused.
    NetConnection &d = pool[1];
    open(&d);
    ASSERT_EQ(CONN_installfilter(&d, overfill, nullptr, 0), 1);
    Log.calls.clear();
    EXPECT_EQ(CONN_send(&d, data, 6), 0);
    EXPECT_TRUE(Log.calls.empty());
}

TEST_F(ConnStepFixture, ShutDownMidWalkStopsTheWalk) {
    NetConnection *c = pool;
    for (int i = 0; i < 3; ++i)
        open(&c[i]);
    Log.shutdownnext = &c[1];
    stepticks(1);
    // The middle connection leaves the active list during its own step, so the walk ends there and
    // the third connection waits for the next tick.
    EXPECT_EQ(Log.processed, (std::vector<NetConnection *>{&c[0], &c[1]}));
    EXPECT_EQ(CONN_activecount(), 2u);
    EXPECT_EQ(CONN_shutdowncount(), 1u);
    Log.processed.clear();
    stepticks(1);
    EXPECT_EQ(Log.processed, (std::vector<NetConnection *>{&c[0], &c[2]})) << "none twice in a tick";
    EXPECT_EQ(CONN_send(&c[1], "x", 1), 1) << "still the owner's until its close";
}

TEST_F(ConnStepFixture, RestoreClosesOpenAndShutDownConnections) {
    NetConnection &a = pool[0], &b = pool[1];
    open(&a);
    open(&b);
    // Leaves one connection on each list, a shut down and b active, so that a single restore has
    // to empty both.
    Log.shutdownnext = &a;
    stepticks(1);
    ASSERT_EQ(CONN_shutdowncount(), 1u);
    CONN_restore();
    EXPECT_EQ(CONN_activecount(), 0u);
    EXPECT_EQ(CONN_shutdowncount(), 0u);
    EXPECT_EQ(a.state, nullptr);
    EXPECT_EQ(b.state, nullptr);
    EXPECT_EQ(handlerslots(), 0);

    // A close that leaves its record listed is the fatal error, for either list.
    FatalCatcher catcher;
    Log.closekeepslisted = true;
    open(&a);
    open(&b);
    // Now b is on the shut-down list and a on the active one. The first message names a, so the
    // active list is handled first, and the counts of 0 below show that the restore empties both
    // lists despite the errors.
    Log.shutdownnext = &b;
    stepticks(1);
    CONN_restore();
    ASSERT_EQ(catcher.count(), 2u);
    char expected[96];
    snprintf(expected, sizeof expected, "restorepacketlayer -- CONNECTION %08x NOT REMOVED FROM LIST BY CLOSE.\n",
             uint32_t(reinterpret_cast<uintptr_t>(&a)));
    EXPECT_EQ(catcher.messages[0], expected);
    EXPECT_EQ(CONN_activecount(), 0u);
    EXPECT_EQ(CONN_shutdowncount(), 0u);
}

// Names the connection the next process step tries to close. It is cleared before the attempt, so
// the attempt is made once.
NetConnection *CloseFromStep = nullptr;
void closingprocess(NetConnection *) {
    if (NetConnection *other = CloseFromStep) {
        CloseFromStep = nullptr;
        EXPECT_EQ(CONN_close(other), 0);
        // A record on the stack is acceptable here because the open must be refused, so nothing
        // may keep its address after the step returns.
        NetConnection spare;
        memset(&spare, 0, sizeof spare);
        EXPECT_EQ(CONN_open(&spare, &FakeUnprocessed, nullptr, 64, 0), 0);
    }
}

#ifndef NDEBUG
TEST_F(ConnStepFixture, OpenOrCloseFromAProcessStepIsReported) {
    static const ConnType closer = {0, fakeopen, fakesend, nullptr, closingprocess, fakeclose};
    FatalCatcher catcher;
    open(&pool[0], &closer);
    open(&pool[1]);
    CloseFromStep = &pool[1];
    stepticks(1);
    ASSERT_EQ(catcher.count(), 2u);
    EXPECT_EQ(catcher.messages[0], "CONN_close - CALLED FROM A PROCESS STEP, WHICH MUST NOT TAKE SURFACELOCK.\n");
    EXPECT_EQ(catcher.messages[1], "CONN_open - CALLED FROM A PROCESS STEP, WHICH MUST NOT TAKE SURFACELOCK.\n");
    EXPECT_NE(pool[1].state, nullptr) << "refused, so still open";
    EXPECT_EQ(CONN_close(&pool[1]), 1) << "from the owner's thread it closes";
}
#endif

std::atomic<int> TaskRuns{0};
uint32_t counttask(uint32_t, uint32_t) {
    TaskRuns.fetch_add(1);
    return 0;
}

TEST_F(ConnStepFixture, CloseOnTheMainThreadRunsTheSystemTasks) {
    NetConnection &a = pool[0], &b = pool[1];
    open(&a);
    open(&b);
    addsystemtask(counttask, 0, 0);
    stepticks(1);
    // Zeroed after the step, so the count that follows belongs to the close alone.
    TaskRuns.store(0);
    EXPECT_EQ(CONN_close(&a), 1);
    EXPECT_EQ(TaskRuns.load(), 1);
    stepticks(1);
    // Joined before the count is read, so the close has finished. The count staying at 1 also
    // covers the tick stepped just before.
    std::thread([&] { EXPECT_EQ(CONN_close(&b), 1); }).join();
    EXPECT_EQ(TaskRuns.load(), 1) << "another thread's close leaves them";
    removesystemtask(counttask);
}

// On the real timer, four threads open and close their own connections
// while the process handler runs; a watcher checks under SurfaceLock that
// the handler is registered exactly while the count is above 0.
TEST(ConnRealTime, OpensAndClosesFromFourThreads) {
    if (!memisinitialised())
        initdefaultmem();
    inittimer(100);
    std::atomic<bool> done{false};
    std::atomic<int> mismatches{0}, samples{0};
    // Its process step is an empty lambda instead of fakeprocess, because the handler runs on the
    // real timer and must not push into Log's vectors beside other threads. Being non-null, it
    // still counts as processed.
    static const ConnType quiet = {0, fakeopen, fakesend, nullptr, [](NetConnection *) {}, fakeclose};
    std::thread watcher([&] {
        while (!done.load()) {
            // SurfaceLock is held across both the slot count and the CONN_processedcount
            // comparison, since an open or close between the two would look like a mismatch. The
            // timer lock is taken inside it and released first.
            enterlock(SurfaceLock);
            // Loaded once into a local, so the lock that is entered is also the one that is left.
            // A null pointer means there is nothing to take.
            LockRecord *lock = LowTimerLock.load();
            if (lock)
                enterlock(lock);
            int registered = handlerslots();
            if (lock)
                leavelock(lock);
            if (registered != (CONN_processedcount() > 0 ? 1 : 0))
                mismatches.fetch_add(1);
            leavelock(SurfaceLock);
            samples.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            NetConnection c;
            for (int i = 0; i < 300; ++i) {
                memset(&c, 0, sizeof c);
                EXPECT_EQ(CONN_open(&c, &quiet, nullptr, 64, 0), 1);
                // True for 43 of the 300 rounds. These connections stay open a little longer,
                // which gives the handler and the watcher a chance to meet them.
                if (i % 7 == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                EXPECT_EQ(CONN_close(&c), 1);
            }
        });
    // The watchdog: the test's own time-out would end a deadlock too, but
    // this names it.
    auto start = std::chrono::steady_clock::now();
    for (auto &thread : threads)
        thread.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "opens and closes stalled";
    // Set after the workers are joined, so the watcher keeps sampling through the last close. The
    // sample count is checked too, because zero mismatches from zero samples would prove nothing.
    done.store(true);
    watcher.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_GT(samples.load(), 0);
    EXPECT_EQ(CONN_processedcount(), 0);
    EXPECT_EQ(handlerslots(), 0);
    stoptimer();
}

}  // namespace
