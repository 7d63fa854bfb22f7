#include "win/async.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "cmn/mainthread.h"
#include "cmn/memory.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "datatool.h"
#include "support/catcher.h"
#include "support/wait.h"
#include "win/fileworld.h"
#include "win/threads.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes pattern(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; i++)
        b[i] = uint8_t(seed + i * 13 + (i >> 7));
    return b;
}

// Advances the task clock one tick at a time and runs the due tasks, as the
// main thread's wait loops do.
void tick(int n = 1) {
    for (int i = 0; i < n; i++) {
        TaskTicks.fetch_add(1);
        runsystemtasks(0);
    }
}

// Waits for the reader to finish a request: its status without releasing it
// is not observable, so wait until it leaves the pending queue and the
// running slot.
bool finished(uint32_t id) {
    return waitfor([id] {
        AsyncState *s = Async.load();
        auto match = [](void *e, uintptr_t k) -> int32_t { return static_cast<AsyncRequest *>(e)->id == k; };
        return !qfind(&s->pending, match, id) && s->running.load() == nullptr;
    });
}

class AsyncReader : public ::testing::Test, public FileWorld {
protected:
    void SetUp() override {
        start();
        freebefore = getlargestfree();
        initasync(20, 8192);
        ASSERT_NE(Async.load(), nullptr);
    }
    void TearDown() override {
        delasync();
        EXPECT_EQ(Async.load(), nullptr);
        EXPECT_EQ(getlargestfree(), freebefore);   // every block given back
        stop();
    }
    std::string file(const std::string &name, const Bytes &data) {
        t.write(name, data);
        return t.path(name);
    }
    int32_t freebefore = 0;
};

}  // namespace

TEST_F(AsyncReader, WholeFileLoads) {
    Bytes data = pattern(30000, 1);
    std::string name = file("speech.bin", data);

    // Into a new block: the status leaves the block to be taken.
    uint32_t id = asyncloadfile(name.c_str(), 0);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(waitfor([id] { return getasyncreadstatus(id) != 0; }));
    EXPECT_EQ(getasyncreadstatus(id), 1);
    auto *block = static_cast<uint8_t *>(getasyncreadadr(id));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(memblocksize(block), 30000);
    EXPECT_STREQ(memblockname(block), name.c_str());
    EXPECT_EQ(std::memcmp(block, data.data(), data.size()), 0);
    EXPECT_EQ(getasyncreadstatus(id), 0);
    EXPECT_EQ(getasyncreadadr(id), nullptr);
    purgememadr(block);

    // Into the caller's buffer: the status releases the request.
    Bytes buffer(30000);
    uint32_t at = asyncloadfileat(name.c_str(), buffer.data());
    EXPECT_GT(at, id);
    ASSERT_TRUE(waitfor([at] { return getasyncreadstatus(at) == 1; }));
    EXPECT_EQ(buffer, data);
    EXPECT_EQ(getasyncreadstatus(at), 0);
    uint32_t again = asyncloadfileat(name.c_str(), buffer.data());
    ASSERT_TRUE(finished(again));
    EXPECT_EQ(getasyncreadadr(again), static_cast<void *>(Async.load()));   // the marker

    // A missing file fails; the address afterwards is 0.
    FatalCatcher catcher;
    uint32_t missing = asyncloadfile(t.path("none.bin").c_str(), 0);
    ASSERT_TRUE(finished(missing));
    EXPECT_EQ(getasyncreadstatus(missing), -1);
    EXPECT_EQ(getasyncreadadr(missing), nullptr);
}

TEST_F(AsyncReader, SegmentLoads) {
    Bytes data = pattern(5000, 9);
    std::string name = file("bank.dat", data);
    ASSERT_EQ(setasyncfile(name.c_str()), 1);
    uint8_t head[16] = {}, piece[100] = {};
    uint32_t h = asyncloadhead(head, sizeof head);
    uint32_t p = asyncloadsegment(1234, piece, sizeof piece);
    uint32_t past = asyncloadsegment(4950, piece, sizeof piece);   // beyond the segment's end
    for (uint32_t id : {h, p, past})
        ASSERT_TRUE(finished(id));
    EXPECT_EQ(getasyncreadstatus(h), 1);
    EXPECT_EQ(getasyncreadadr(p), nullptr);   // a segment load answers 0, and is released
    EXPECT_EQ(getasyncreadstatus(p), 0);
    EXPECT_EQ(std::memcmp(head, data.data(), sizeof head), 0);
    EXPECT_EQ(std::memcmp(piece, data.data() + 1234, sizeof piece), 0);
    EXPECT_EQ(getasyncreadstatus(past), -1);

    // A file that shrank under the reader gives a short read: not done.
    std::filesystem::resize_file(t.nativepath("bank.dat"), 2000);
    std::vector<uint8_t> all(5000);
    uint32_t shortread = asyncloadsegment(0, all.data(), 5000);
    ASSERT_TRUE(finished(shortread));
    EXPECT_EQ(getasyncreadstatus(shortread), -1);

    // The segment may be an entry of the current archive; offsets count
    // from the entry's start.
    t.write("sfx.big", TOOL_WriteArchive({{"pad.bin", Bytes(77, 1)}, {"hit.bin", data}}, BIG_BIGF));
    ASSERT_NE(setbig(t.path("sfx.big").c_str()), nullptr);
    setasyncfile("hit.bin");
    uint32_t e = asyncloadsegment(1234, piece, sizeof piece);
    ASSERT_TRUE(finished(e));
    EXPECT_EQ(getasyncreadstatus(e), 1);
    EXPECT_EQ(std::memcmp(piece, data.data() + 1234, sizeof piece), 0);

    // Without a segment file a segment load fails.
    setasyncfile(nullptr);
    uint32_t none = asyncloadhead(head, sizeof head);
    ASSERT_TRUE(finished(none));
    EXPECT_EQ(getasyncreadstatus(none), -1);
    setbig(nullptr);   // its header buffer
}

TEST_F(AsyncReader, FixedRequests) {
    // Unclaimed requests keep their records: the 41st of 20 pairs gets none.
    std::vector<uint32_t> ids;
    uint8_t byte;
    for (int i = 0; i < 40; i++)
        ids.push_back(asyncloadhead(&byte, 1));
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0u), 0);
    EXPECT_EQ(asyncloadhead(&byte, 1), 0u);
    EXPECT_EQ(setasyncfile(nullptr), 0);
    ASSERT_TRUE(finished(ids.back()));
    EXPECT_EQ(getasyncreadstatus(ids[0]), -1);
    EXPECT_NE(asyncloadhead(&byte, 1), 0u);
}

namespace {
struct Called {
    static inline std::vector<uint32_t> ids;
    static inline std::vector<void *> blocks;
    static inline std::vector<int32_t> statuses;
    static inline bool onmain = true;
    static void takeblock(uint32_t id) {
        ids.push_back(id);
        onmain = onmain && isthread(THREAD_MAIN);
        blocks.push_back(getasyncreadadr(id));
    }
    static void askstatus(uint32_t id) {
        ids.push_back(id);
        statuses.push_back(getasyncreadstatus(id));
    }
    static void ignore(uint32_t id) { ids.push_back(id); }
};
}  // namespace

// Routines run on the main thread from the pump, a system task every 4 ticks.
TEST_F(AsyncReader, RoutinesRunFromThePump) {
    int found = 0;
    for (const SystemTask &task : SystemTaskTable)
        if (task.routine.load() == asyncpump) {
            EXPECT_EQ(task.period.load(), ASYNC_PUMPPERIOD);
            found++;
        }
    EXPECT_EQ(found, 1);
    tick(4);   // past the first delay

    Called::ids.clear();
    Called::blocks.clear();
    Called::statuses.clear();
    Bytes data = pattern(1000, 3);
    std::string name = file("clip.bin", data);
    Bytes buffer(1000);
    FatalCatcher catcher;
    uint32_t a = asyncloadfilecallback(name.c_str(), 0, Called::takeblock);
    uint32_t b = asyncloadfileatcallback(name.c_str(), buffer.data(), Called::askstatus);
    uint32_t c = asyncloadfilecallback(t.path("none.bin").c_str(), 0, Called::askstatus);
    uint32_t d = asyncloadfilecallback(name.c_str(), 0, Called::ignore);
    for (uint32_t id : {a, b, c, d})
        ASSERT_TRUE(finished(id));
    EXPECT_TRUE(Called::ids.empty());
    EXPECT_EQ(getasyncreadstatus(a), 0);   // waiting for the pump, not yet done
    tick(4);
    EXPECT_EQ(Called::ids, (std::vector<uint32_t>{a, b, c, d}));
    EXPECT_TRUE(Called::onmain);
    ASSERT_EQ(Called::blocks.size(), 1u);
    ASSERT_NE(Called::blocks[0], nullptr);
    EXPECT_EQ(std::memcmp(Called::blocks[0], data.data(), 1000), 0);
    purgememadr(Called::blocks[0]);
    EXPECT_EQ(Called::statuses, (std::vector<int32_t>{1, -1}));
    EXPECT_EQ(buffer, data);
    EXPECT_EQ(getasyncreadstatus(b), 0);   // released after its routine
    // d's block is kept for its owner until it takes it.
    EXPECT_EQ(getasyncreadstatus(d), 1);
    void *kept = getasyncreadadr(d);
    EXPECT_NE(kept, nullptr);
    purgememadr(kept);
}

TEST_F(AsyncReader, Cancel) {
    Bytes data = pattern(3000, 5);
    std::string name = file("a.bin", data);
    // Holding the drive's lock keeps the reader inside its first request.
    int32_t held = 0;
    ASSERT_EQ(fileopen(t.path("a.bin").c_str(), FILE_OPENREAD, 0, &held), 1);
    filelock(held);
    uint32_t running = asyncloadfile(name.c_str(), 0);
    ASSERT_TRUE(waitfor([] { return Async.load()->running.load() != nullptr; }));
    uint32_t pending = asyncloadfile(name.c_str(), 0);
    cancelasyncload(pending);
    EXPECT_EQ(Async.load()->running.load()->id, running);   // left alone
    fileunlock(held);
    ASSERT_TRUE(finished(running));
    EXPECT_EQ(getasyncreadstatus(pending), 0);
    // A finished request's block goes with it.
    cancelasyncload(running);
    EXPECT_EQ(getasyncreadstatus(running), 0);

    // Cancelling the running request waits until the reader let go of it.
    filelock(held);
    uint32_t third = asyncloadfile(name.c_str(), 0);
    ASSERT_TRUE(waitfor([] { return Async.load()->running.load() != nullptr; }));
    std::thread canceller([third] { cancelasyncload(third); });
    ASSERT_TRUE(waitfor([] { return Async.load()->running.load()->kind.load() == ASYNC_FAILED; }));
    fileunlock(held);
    canceller.join();
    EXPECT_EQ(getasyncreadstatus(third), 0);
    EXPECT_EQ(getasyncreadadr(third), nullptr);
    fileclose(held);
}

// delasync gives back unclaimed blocks and name copies (checked on tear-down).
TEST_F(AsyncReader, StopFreesEverything) {
    std::string name = file("b.bin", pattern(4096, 2));
    uint32_t kept = asyncloadfile(name.c_str(), 0);
    ASSERT_TRUE(finished(kept));
    for (int i = 0; i < 5; i++)
        asyncloadfile(name.c_str(), 0);
    delasync();
    for (const SystemTask &task : SystemTaskTable)
        EXPECT_NE(task.routine.load(), asyncpump);
    initasync(2, 0);   // restarts; the fixture stops it again
    initasync(1, 0);   // a second start stops the first
    EXPECT_EQ(Async.load()->requests, 2u);
}

TEST(AsyncMisuse, Reports) {
    FatalCatcher catcher;
    ASSERT_EQ(Async.load(), nullptr);
    struct Case {
        void (*call)();
        const char *message;
    };
    const Case cases[] = {
        {[] { EXPECT_EQ(asyncloadfile("x", 0), 0u); }, "asyncloadfile - MUST CALL initasync FIRST\n"},
        {[] { EXPECT_EQ(asyncloadfileat("x", nullptr), 0u); }, "asyncloadfile - MUST CALL initasync FIRST\n"},
        {[] { EXPECT_EQ(setasyncfile("x"), 0); }, "setasyncfile - MUST CALL initasync FIRST\n"},
        {[] { EXPECT_EQ(asyncloadsegment(0, nullptr, 1), 0u); }, "asyncloadsegment - MUST CALL initasync FIRST\n"},
        {[] { cancelasyncload(1); }, "cancelasyncload - MUST CALL initasync FIRST\n"},
        {[] { EXPECT_EQ(getasyncreadadr(1), nullptr); }, "getasyncreadblock - MUST CALL initasync FIRST\n"},
        {[] { EXPECT_EQ(getasyncreadstatus(1), 0); }, "getasyncreadstatus - MUST CALL initasync FIRST\n"},
        {[] { EXPECT_EQ(asyncloadchunk(0, nullptr, 1), 0u); }, "asyncloadchunk - NOT YET IMPLEMENTED.\n"},
    };
    for (const Case &c : cases) {
        c.call();
        EXPECT_EQ(catcher.last(), c.message);
    }

    // Start and stop go on after reporting a locked surface.
    ASSERT_NE(initdefaultmem(), 0u);
    SurfaceLockedFlag.store(1);
    initasync(1, 0);
    EXPECT_NE(std::find(catcher.messages.begin(), catcher.messages.end(),
                        std::string("initasync - DO NOT CALL WITH SURFACE LOCKED\n")),
              catcher.messages.end());
    EXPECT_NE(Async.load(), nullptr);
    delasync();
    EXPECT_EQ(catcher.last(), "delasync - DO NOT CALL WITH SURFACE LOCKED\n");
    SurfaceLockedFlag.store(0);
    EXPECT_EQ(Async.load(), nullptr);
    deinitmem();
}
