/*
 * Checks the queued file operations, which a separate thread carries out for each device, that is,
 * for each drive. An operation is allocated, queued under a priority, waited for and finally
 * collected with FILE_completeop, which yields its answer and ends the life of its id; the calls
 * ending in "wait" do all of this in one step. To make the order of service predictable, tests
 * first hold the device's thread inside a completion routine and queue their operations behind it.
 * The remaining tests cover misuse, the fixed pool of records, atomic calls and archives searched
 * as if they were folders.
 */
#include "win/filedev.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

#include "cmn/pages.h"
#include "datatool.h"
#include "support/catcher.h"
#include "support/wait.h"
#include "win/fileworld.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes text(const std::string &s) { return Bytes(s.begin(), s.end()); }

// Holds a device's thread inside a completion routine until released, so
// operations queued meanwhile pile up in its waiting queue.
struct Blocker {
    // The flags are static because the routine is a plain function with no object to reach them
    // through. Two blockers at once would therefore disturb one another.
    static inline std::atomic<int> started{0};
    static inline std::atomic<int> release{0};
    static void routine(uint32_t, int32_t, uintptr_t) {
        started.store(1);
        waitfor([] { return release.load() != 0; });
    }
    uint32_t id = 0;
    void hold(int32_t device) {
        // The flags keep their values from an earlier use; a leftover release would let the thread
        // straight through.
        started.store(0);
        release.store(0);
        FileOp *op = FILE_allocateop(FILEOP_SYNC, 0, 0, device);
        ASSERT_NE(op, nullptr);
        // The routine is put into the record before queueing. Given afterwards with
        // FILE_callbackop, it could find the operation completed, run on the calling thread and
        // block the test itself.
        op->routine = routine;
        op->flags |= FILEOP_HASROUTINE;
        id = FILE_queueop(op);
        // Returning before the thread is inside the routine would let it serve operations that the
        // test means to pile up.
        ASSERT_TRUE(waitfor([] { return started.load() != 0; }));
    }
    void let() {
        // The release comes before the wait, since the device's thread cannot move on until it is
        // set.
        release.store(1);
        FILE_waitop(id);
        FILE_completeop(id);
    }
};

// What completion routines saw, in the order they ran.
struct Seen {
    // Routines add to the list on the device's thread while the test reads it on its own, so both
    // take this lock, and get() hands out a copy.
    static inline std::mutex lock;
    static inline std::vector<std::pair<uintptr_t, int32_t>> calls;
    static void routine(uint32_t, int32_t status, uintptr_t user) {
        std::lock_guard<std::mutex> g(lock);
        calls.emplace_back(user, status);
    }
    static std::vector<std::pair<uintptr_t, int32_t>> get() {
        std::lock_guard<std::mutex> g(lock);
        return calls;
    }
};

class FileDevices : public ::testing::Test, public FileWorld {
protected:
    int32_t device = 0;
    // The file world is started first because the drive that the tests work on belongs to it;
    // TearDown undoes the two in reverse order.
    void SetUp() override {
        start();
        ASSERT_EQ(FILE_init(0, 0), 1);
        device = drivenumber(t.path("x").c_str());
        Seen::calls.clear();
    }
    void TearDown() override {
        // FailuresAndMisuse has already shut the system down when it gets here, so a second
        // shutdown in a row has to be accepted.
        FILE_shutdown();
        EXPECT_EQ(FILE_initialised(), 0);
        stop();
    }
    // The low five bits of an id are the device and the rest is a running number: on device 20 the
    // id 116 is 3 * 32 + 20, so number 3.
    uint32_t sequenceof(uint32_t id) { return id >> 5; }
};

}  // namespace

// The device serves priority 0 first and, within a priority, the order of
// queueing; statuses follow an operation from waiting to collected.
TEST_F(FileDevices, PriorityOrderAndStatuses) {
    EXPECT_EQ(device, 'T' - '@');
    Blocker b;
    b.hold(device);
    // The users 'a' to 'd' get these in turn, so the order of service is d (0), b (5), then a and
    // c, which share 10 and keep their order of queueing.
    const int32_t priorities[] = {10, 5, 10, 0};
    std::vector<uint32_t> ids;
    for (int i = 0; i < 4; i++) {
        uint32_t id = FILE_sync(device, priorities[i], uintptr_t('a' + i));
        ASSERT_NE(id, 0u);
        EXPECT_EQ(int32_t(id & 31), device);
        // The device's thread is still held, so the operation is waiting and the routine is kept
        // for later instead of running here.
        FILE_callbackop(id, Seen::routine);
        ids.push_back(id);
    }
    EXPECT_EQ(sequenceof(ids[1]), sequenceof(ids[0]) + 1);
    EXPECT_EQ(FILE_opstatus(ids[0]), FILE_STATUSPENDING);
    EXPECT_EQ(FILE_opuser(ids[2]), uintptr_t('c'));
    EXPECT_EQ(FILE_opdevice(ids[2]), device);
    b.let();
    // Waiting does not collect: the status and the user value stay available until
    // FILE_completeop.
    for (uint32_t id : ids)
        EXPECT_EQ(FILE_waitop(id), FILE_STATUSDONE);
    std::vector<std::pair<uintptr_t, int32_t>> want = {{'d', 1}, {'b', 1}, {'a', 1}, {'c', 1}};
    EXPECT_EQ(Seen::get(), want);

    // A routine given to a completed operation runs at once on this thread.
    Seen::calls.clear();
    FILE_callbackop(ids[0], Seen::routine);
    EXPECT_EQ(Seen::get(), (std::vector<std::pair<uintptr_t, int32_t>>{{'a', 1}}));
    for (uint32_t id : ids) {
        EXPECT_EQ(FILE_completeop(id), 0u);   // a sync answers 0
        EXPECT_EQ(FILE_opstatus(id), FILE_STATUSNONE);
        EXPECT_EQ(FILE_opuser(id), 0u);
    }
    EXPECT_EQ(FILE_waitop(0), FILE_STATUSNONE);
    // Adding 1 changes the device bits, 20 to 21, and not the running number.
    EXPECT_EQ(FILE_opstatus(ids[0] + 1), FILE_STATUSNONE);   // a device that never started
}

TEST_F(FileDevices, RequeueAndCancel) {
    t.write("data.bin", Bytes(100, 7));
    int32_t h = 0;
    ASSERT_EQ(FILE_openwait(t.path("data.bin").c_str(), FILEMODE_READONLY, 0, &h), 1);
    Blocker b;
    b.hold(device);
    uint8_t buffer[100] = {};
    uint32_t first = FILE_sync(device, 10, 'a');
    uint32_t second = FILE_sync(device, 10, 'b');
    uint32_t read = FILE_read(h, 0, buffer, 100, 20, 'r');
    uint32_t close = FILE_close(h, 30, 'c');
    for (uint32_t id : {first, second, read, close})
        FILE_callbackop(id, Seen::routine);
    // Moved from priority 10 to 1, the second sync overtakes the first, although it was queued
    // later.
    FILE_requeueop(second, 1);

    // A waiting read is cancelled at once and its routine told so; a close
    // is not cancelled.
    EXPECT_EQ(FILE_cancelop(read), 1);
    EXPECT_EQ(FILE_opstatus(read), FILE_STATUSCANCELLED);
    EXPECT_EQ(FILE_cancelop(close), 0);
    EXPECT_EQ(FILE_opstatus(close), FILE_STATUSPENDING);
    b.let();
    EXPECT_EQ(FILE_waitop(close), FILE_STATUSDONE);
    // The read comes first because its routine ran during the cancel, before the thread was
    // released. Then follow b at 1, a at 10 and the close at 30.
    std::vector<std::pair<uintptr_t, int32_t>> want = {{'r', -1}, {'b', 1}, {'a', 1}, {'c', 1}};
    EXPECT_EQ(Seen::get(), want);
    EXPECT_EQ(FILE_completeop(read), 0u);
    // The file is full of 7s, so a 0 here shows that the cancelled read did not reach the buffer.
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(FILE_completeop(close), 1u);   // the file is closed now
    EXPECT_EQ(filedrive(h), 0);
    FILE_completeop(first);
    FILE_completeop(second);
    EXPECT_EQ(FILE_cancelop(first), 0);   // collected already
}

TEST_F(FileDevices, BlockingWrappersMoveDataInChunks) {
    Bytes data(20000);
    // i * 7 alone repeats every 256 bytes, which would make the data at 0 and at 8192 equal.
    // Adding i >> 8 makes them differ by 32, so a chunk that lands in the wrong place is noticed.
    for (size_t i = 0; i < data.size(); i++)
        data[i] = uint8_t(i * 7 + (i >> 8));
    std::string name = t.path("out.bin");
    int32_t h = 0;
    ASSERT_EQ(FILE_openwait(name.c_str(), FILEMODE_CREATE, 0, &h), 1);
    ASSERT_NE(h, 0);
    // The two syncs bracket the write, and the distance between their running numbers tells how
    // many operations it queued: 8192 + 8192 + 3616 bytes are three, and the closing sync is the
    // fourth.
    uint32_t before = FILE_sync(device, 0, 0);
    FILE_waitop(before);
    FILE_completeop(before);
    EXPECT_EQ(FILE_writewait(h, 0, data.data(), uint32_t(data.size()), 5), 20000u);
    uint32_t after = FILE_sync(device, 0, 0);
    EXPECT_EQ(sequenceof(after), sequenceof(before) + 4);   // three chunks of at most 8192 bytes
    FILE_waitop(after);
    FILE_completeop(after);
    EXPECT_EQ(FILE_sizewait(h, 0), 20000u);

    Bytes back(20000);
    EXPECT_EQ(FILE_readwait(h, 0, back.data(), 20000, 5), 20000u);
    EXPECT_EQ(back, data);
    // Reading past the end stops at the end.
    Bytes tail(9000, 0xEE);
    // 20000 - 12000 leaves 8000 bytes to read. The byte after them must keep its 0xEE, which shows
    // that the buffer is not touched past the count returned.
    EXPECT_EQ(FILE_readwait(h, 12000, tail.data(), 9000, 5), 8000u);
    EXPECT_TRUE(std::equal(tail.begin(), tail.begin() + 8000, data.begin() + 12000));
    EXPECT_EQ(tail[8000], 0xEE);
    EXPECT_EQ(FILE_setendwait(h, 1000, 0), 1u);
    EXPECT_EQ(FILE_sizewait(h, 0), 1000u);
    EXPECT_EQ(FILE_closewait(h, 0), 1u);
    // The size is also taken from the disk itself, independently of the calls under test.
    EXPECT_EQ(std::filesystem::file_size(t.nativepath("out.bin")), 1000u);

    // Create fails on an existing file; create with truncate replaces it.
    EXPECT_EQ(FILE_openwait(name.c_str(), FILEMODE_CREATE, 0, &h), 0);
    // h still held the closed file's handle before the call, so the failed open must have set it
    // to 0.
    EXPECT_EQ(h, 0);
    ASSERT_EQ(FILE_openwait(name.c_str(), FILEMODE_CREATE | FILEMODE_TRUNCATE, 0, &h), 1);
    EXPECT_EQ(FILE_sizewait(h, 0), 0u);
    EXPECT_EQ(FILE_closewait(h, 0), 1u);

    EXPECT_EQ(FILE_existswait(name.c_str(), 0), 1u);
    EXPECT_EQ(FILE_deletewait(name.c_str(), 0), 1u);
    EXPECT_EQ(FILE_existswait(name.c_str(), 0), 0u);
    // Deleting a file that is no longer there answers 0; it is an ordinary failure.
    EXPECT_EQ(FILE_deletewait(name.c_str(), 0), 0u);
    EXPECT_EQ(FILE_openwait(name.c_str(), FILEMODE_READONLY, 0, &h), 0);
}

// The routine runs on the device's thread, never on the caller's.
TEST_F(FileDevices, CompletionRunsOnTheDeviceThread) {
    static std::atomic<uint32_t> thread{0};
    // Starting from the caller's own id makes the test fail if the routine does not run at all.
    thread.store(plat_currentthreadid());
    FileOp *op = FILE_allocateop(FILEOP_SYNC, 0, 0, device);
    // Set before queueing, because a routine handed to an operation that has already completed
    // runs on the calling thread.
    op->routine = [](uint32_t, int32_t, uintptr_t) { thread.store(plat_currentthreadid()); };
    op->flags |= FILEOP_HASROUTINE;
    uint32_t second = FILE_queueop(op);
    FILE_waitop(second);
    EXPECT_NE(thread.load(), plat_currentthreadid());
    FILE_completeop(second);
}

TEST_F(FileDevices, FailuresAndMisuse) {
    FatalCatcher catcher;
    uint8_t buffer[16];
    // A bad handle fails the operation.
    uint32_t id = FILE_read(~5, 0, buffer, 16, 0, 0);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(FILE_waitop(id), FILE_STATUSFAILED);
    EXPECT_EQ(FILE_completeop(id), 0u);

    // An unknown type is reported and does nothing.
    FileOp *op = FILE_allocateop(11, 0, 'u', device);
    ASSERT_NE(op, nullptr);
    id = FILE_queueop(op);
    // The operation may or may not have completed by now. The routine is called in both cases, and
    // the check of Seen further down finds it once, with status 0.
    FILE_callbackop(id, Seen::routine);
    EXPECT_NE(FILE_waitop(id), FILE_STATUSPENDING);
    EXPECT_EQ(catcher.last(), "FILE_devicethread - UNKNOWN TYPE OF OPERATION 11.\n");
    EXPECT_EQ(FILE_completeop(id), 0u);

    struct Case {
        int32_t priority, device;
        bool queued;
        const char *message;
    };
    // A priority out of range is reported but still yields a record, keeping the low 8 bits: 300
    // becomes 44 and -1 becomes 255. A device out of range yields no record, as it could not be
    // held in the id's five bits.
    const Case cases[] = {
        {300, device, true, "FILE_allocateop - INVALID PRIORITY (300), MUST BE [0..255].\n"},
        {-1, device, true, "FILE_allocateop - INVALID PRIORITY (-1), MUST BE [0..255].\n"},
        {0, 32, false, "FILE_allocateop - INVALID DEVICE (32), MUST BE [0..31].\n"},
        {0, -1, false, "FILE_allocateop - INVALID DEVICE (-1), MUST BE [0..31].\n"},
    };
    for (const Case &c : cases) {
        FileOp *o = FILE_allocateop(FILEOP_SYNC, c.priority, 0, c.device);
        EXPECT_EQ(o != nullptr, c.queued) << c.message;
        EXPECT_EQ(catcher.last(), c.message);
        // A record that was handed out is queued and collected, which is how it gets back to the
        // pool.
        if (o) {
            EXPECT_EQ(o->priority, uint8_t(c.priority));   // the low 8 bits
            uint32_t i = FILE_queueop(o);
            FILE_waitop(i);
            FILE_completeop(i);
        }
    }
    // A well-formed id for this device whose running number has not been used.
    EXPECT_EQ(FILE_completeop(12345 * 32 + device), 0u);
    EXPECT_EQ(catcher.last(), "FILE_completeop - OPERATION NOT FOUND IN COMPLETED LIST.\n");
    FILE_callbackop(12345 * 32 + device, Seen::routine);
    EXPECT_EQ(catcher.last(), "FILE_callbackop - UNKNOWN FILEOP.\n");
    // The answer is 0 and not the function's 1, so the function was not called.
    EXPECT_EQ(FILE_atomic([](uint32_t, uintptr_t) { return 1u; }, 40, 0, 0), 0u);
    EXPECT_EQ(catcher.last(), "FILE_atomic - CALLED WITH ILLEGAL FILE DEVICE (40).\n");
    // The one entry is from the unknown type above; the routine offered for the unknown id was not
    // run.
    EXPECT_EQ(Seen::get(), (std::vector<std::pair<uintptr_t, int32_t>>{{'u', 0}}));

    FILE_shutdown();
    EXPECT_EQ(FILE_allocateop(FILEOP_SYNC, 0, 0, 0), nullptr);
    EXPECT_EQ(catcher.last(), "FILE_allocateop - FILE SYSTEM NOT INITIALIZED, CALL FILE_init().\n");
    EXPECT_EQ(FILE_open("T:\\x", FILEMODE_READONLY, 0, 0), 0u);
    // The message names FILE_allocateop although FILE_open was called, since opening allocates its
    // record there.
    EXPECT_EQ(catcher.last(), "FILE_allocateop - FILE SYSTEM NOT INITIALIZED, CALL FILE_init().\n");
    EXPECT_EQ(FILE_atomic([](uint32_t, uintptr_t) { return 1u; }, 0, 0, 0), 0u);
    EXPECT_EQ(catcher.last(), "FILE_atomic - FILE SYSTEM NOT INITIALIZED, CALL FILE_init().\n");
}

// As many records as fit in the pages asked for 64 operations; one more
// allocation than that is refused.
TEST_F(FileDevices, FixedPool) {
    uint32_t bytes = 64 * sizeof(FileOp);
    // allocpages raises bytes to the size it really provides. That figure is all the test needs,
    // so the pages are freed at once and the number of records is worked out from it.
    void *p = allocpages(&bytes);
    freepages(p);
    uint32_t records = bytes / uint32_t(sizeof(FileOp));
    EXPECT_EQ(FILE_poolrecords(), records);
    std::vector<FileOp *> ops;
    // Nothing is queued in this loop, so no record can return to the pool before it is empty.
    for (uint32_t i = 0; i < records; i++) {
        FileOp *op = FILE_allocateop(FILEOP_SYNC, 0, 0, device);
        ASSERT_NE(op, nullptr) << i;
        ops.push_back(op);
    }
    FatalCatcher catcher;
    EXPECT_EQ(FILE_allocateop(FILEOP_SYNC, 0, 0, device), nullptr);
    EXPECT_EQ(catcher.last(), "FILE_allocateop - NO FREE OPS LEFT TO ALLOCATE.\n");
    // Queueing, waiting and collecting hands the records back, and the allocation after the loop
    // shows that they can be used again.
    for (FileOp *op : ops) {
        uint32_t id = FILE_queueop(op);
        FILE_waitop(id);
        FILE_completeop(id);
    }
    FileOp *again = FILE_allocateop(FILEOP_SYNC, 0, 0, device);
    ASSERT_NE(again, nullptr);
    uint32_t id = FILE_queueop(again);
    FILE_waitop(id);
    FILE_completeop(id);
}

namespace {
// Carries results out of the function given to FILE_atomic, which is a lambda without captures and
// so can reach only static data.
struct AtomicProbe {
    static inline uint32_t inner = 0;
    static inline int32_t lowstatus = 0;
    static inline int32_t highstatus = 0;
    static inline int32_t device = 0;
    static inline uint32_t high = 0;
};
}  // namespace

// While an atomic call holds the device at a priority, operations of a
// higher number wait and a nested call at a higher number is refused.
TEST_F(FileDevices, AtomicLowersTheCeiling) {
    FatalCatcher catcher;
    AtomicProbe::device = device;
    uint32_t answer = FILE_atomic(
        [](uint32_t priority, uintptr_t argument) -> uint32_t {
            EXPECT_EQ(priority, 10u);
            // The sync at 20 is queued before the one at 3, yet has to wait: 20 is above the
            // ceiling of 10 and 3 is below it.
            uint32_t high = AtomicProbe::high = FILE_sync(AtomicProbe::device, 20, 0);
            uint32_t low = FILE_sync(AtomicProbe::device, 3, 0);
            AtomicProbe::lowstatus = FILE_waitop(low);
            // Looked at after the low one has finished, so the device's thread was running and
            // still left this one alone.
            AtomicProbe::highstatus = FILE_opstatus(high);
            FILE_completeop(low);
            // Refused at 20 while the device is held at 10: the answer is 0, not the function's
            // 99. At 5 the next call is let in, and its function receives its own priority.
            AtomicProbe::inner = FILE_atomic([](uint32_t, uintptr_t) { return 99u; }, AtomicProbe::device, 20, 0);
            uint32_t nested = FILE_atomic([](uint32_t p, uintptr_t) { return p; }, AtomicProbe::device, 5, 0);
            EXPECT_EQ(nested, 5u);
            return uint32_t(argument);
        },
        device, 10, 42);
    EXPECT_EQ(answer, 42u);
    EXPECT_EQ(AtomicProbe::lowstatus, FILE_STATUSDONE);
    EXPECT_EQ(AtomicProbe::highstatus, FILE_STATUSPENDING);
    EXPECT_EQ(AtomicProbe::inner, 0u);
    EXPECT_EQ(catcher.last(), "FILE_atomic - CALLED AT PRIORITY (20) LOWER THAN CURRENT DEVICE PRIORITY (10).\n");
    // Released, the held operation runs.
    EXPECT_EQ(FILE_waitop(AtomicProbe::high), FILE_STATUSDONE);
    FILE_completeop(AtomicProbe::high);
}

// Added archives: "archive|entry" looks only in that archive; a bare name
// tries the disk first, then every archive in the order they were added.
TEST_F(FileDevices, AddedArchives) {
    // Both archives hold menu.fsh with different text, so the contents tell which one was
    // searched; only.fsh is in the second alone.
    t.write("a.big", TOOL_WriteArchive({{"menu.fsh", text("from a")}}, BIG_COMPACT));
    t.write("b.big", TOOL_WriteArchive({{"menu.fsh", text("from b")}, {"only.fsh", text("only b")}}, BIG_BIGF));
    auto cwd = std::filesystem::current_path();
    // Bare names are looked up on disk in the current directory, so it is moved to the test's
    // folder and put back at the end.
    std::filesystem::current_path(t.native);
    std::string a = t.path("a.big"), b = t.path("b.big");
    int32_t ida = 0, idb = 0;
    ASSERT_EQ(FILE_addbigwait(a.c_str(), 0, 0, &ida), 1);
    ASSERT_EQ(FILE_addbigwait(b.c_str(), 0, 0, &idb), 1);
    EXPECT_LT(ida, 0);
    // Archive ids are negative and count downwards.
    EXPECT_EQ(idb, ida - 1);
    int32_t missing = 0;
    EXPECT_EQ(FILE_addbigwait(t.path("none.big").c_str(), 0, 0, &missing), 0);
    EXPECT_EQ(missing, 0);

    // Opens the name, reads up to 31 bytes and closes it again, so no handle is left open on an
    // archive that is removed later. A failed open gives "(none)", which none of the entries
    // contains.
    auto contents = [](const std::string &name, uint32_t mode) -> std::string {
        int32_t h = 0;
        if (!FILE_openwait(name.c_str(), mode, 0, &h))
            return "(none)";
        char buffer[32] = {};
        uint32_t n = FILE_readwait(h, 0, buffer, sizeof buffer - 1, 0);
        FILE_closewait(h, 0);
        return std::string(buffer, n);
    };
    struct Case {
        std::string name;
        uint32_t mode;
        std::string want;
    };
    const Case cases[] = {
        {"menu.fsh", FILEMODE_READONLY, "from a"},
        {b + "|menu.fsh", FILEMODE_READONLY, "from b"},
        {a + "|only.fsh", FILEMODE_READONLY, "(none)"},
        {"T:\\B.BIG|menu.fsh", FILEMODE_READONLY, "(none)"},   // the archive's name exactly
        {"only.fsh", FILEMODE_READONLY, "only b"},
        {"menu.fsh", 0, "(none)"},   // read-write opens never search archives
    };
    for (const Case &c : cases)
        EXPECT_EQ(contents(c.name, c.mode), c.want) << c.name;
    EXPECT_EQ(FILE_existswait("only.fsh", 0), 1u);

    // A loose file now hides both archives for the bare name, while a name with an archive in
    // front still goes to that archive.
    t.write("menu.fsh", "loose");
    EXPECT_EQ(contents("menu.fsh", FILEMODE_READONLY), "loose");
    EXPECT_EQ(contents(a + "|menu.fsh", FILEMODE_READONLY), "from a");
    // Taken away again, or the bare name would keep finding the loose file after the first archive
    // is removed.
    std::filesystem::remove(t.nativepath("menu.fsh"));

    EXPECT_EQ(FILE_removebigwait(ida, 0), 1u);
    EXPECT_EQ(FILE_removebigwait(ida, 0), 0u);
    // With the first archive gone the same bare name falls through to the second.
    EXPECT_EQ(contents("menu.fsh", FILEMODE_READONLY), "from b");
    std::filesystem::current_path(cwd);
    // b stays added: shutting down takes it off and closes its file.
}

// Starting a device's thread while a surface is locked is reported; the
// device still starts.
TEST_F(FileDevices, StartWithSurfaceLocked) {
    FatalCatcher catcher;
    SurfaceLockedFlag.store(1);
    // This is the first operation queued for the device in this test, so it is the one that starts
    // the thread.
    uint32_t id = FILE_sync(device, 0, 0);
    // The flag is global and would otherwise still be set when later tests start their threads.
    SurfaceLockedFlag.store(0);
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last(), "createparamthread - UNLOCK DDRAW SURFACE BEFORE CALLING.\n");
    EXPECT_EQ(FILE_waitop(id), FILE_STATUSDONE);
    FILE_completeop(id);
}

// A cancelled open answers no handle.
TEST_F(FileDevices, CancelledOpen) {
    // The file exists, so the open would have succeeded if it had run; the 0 below is due to the
    // cancelling.
    t.write("c.bin", "c");
    Blocker b;
    // With the thread held, the open is still waiting when it is cancelled.
    b.hold(device);
    uint32_t open = FILE_open(t.path("c.bin").c_str(), FILEMODE_READONLY, 0, 0);
    EXPECT_EQ(FILE_cancelop(open), 1);
    b.let();
    EXPECT_EQ(FILE_waitop(open), FILE_STATUSCANCELLED);
    EXPECT_EQ(FILE_completeop(open), 0u);
}
