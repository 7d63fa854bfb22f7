/*
 * Tests a heap that carves blocks out of fixed ranges, together with copy and fill routines, by
 * comparing exact offsets, header fields and report texts. Most heap tests use a fixture that
 * builds a 4096-byte class in a table slot, works on it through the slot number and, at teardown,
 * deletes it and checks how many error reports arrived. A shared checker walks the blocks and the
 * free list after changes, so a test can state one result and leave the general structure to it.
 * Other tests replay the same requests in two classes with different search methods, or use the
 * default pool. AbortOnError and MemClassTable are global, so a test that alters them puts them
 * back before the next one runs.
 */
#include "cmn/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/catcher.h"

namespace {

constexpr int32_t SLOT = 5;
constexpr uint32_t RANGE = 4096;
// Over a 64-aligned range with granularity 8, alignment 32 and a 16-byte
// trailer, the free space starts at 112 (data at 128) and the last boundary
// block sits at 4096 - 48.
constexpr uint32_t FREESTART = 112;
constexpr uint32_t LASTSTART = RANGE - 48;
// Room in the single free block of a fresh class, not counting that block's own 16-byte header:
// 4048 - 112 - 16 = 3920.
constexpr uint32_t FRESHFREE = LASTSTART - FREESTART - 16;

std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Builds the expected report texts that contain run-time addresses. The attribute on the
// declaration lets the compiler check the arguments against the format. Text beyond 1023
// characters would be cut off, which the short messages here don't reach.
std::string format(const char *fmt, ...) {
    char text[1024];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return text;
}

// Yields the exact type that %lx expects, so an address can go through format's variable
// arguments.
unsigned long address(const void *p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); }

// A block's header lies directly in front of its data, so one MemBlock back from the data pointer
// is the header. This holds for free blocks too, which is why tests go on using header() after a
// purge, as long as the block wasn't merged into one before it.
MemBlock *header(void *data) { return static_cast<MemBlock *>(data) - 1; }
bool sig(const MemBlock *b, const char *two) { return b->signature[0] == two[0] && b->signature[1] == two[1]; }

// Walks a class in memory and on its free list and checks that both agree:
// neighbours link both ways, free blocks are never adjacent, their sizes fill
// the gap to the next block, and the list holds exactly them in address order.
void expectsound(MemClass *c) {
    // The class structure is itself the data of the first boundary block, so the range begins one
    // 16-byte header before it. The links in headers and in the free list are offsets from this
    // base, not pointers.
    auto *base = reinterpret_cast<uint8_t *>(c) - 16;
    auto at = [&](uint32_t off) { return reinterpret_cast<MemBlock *>(base + off); };
    std::vector<uint32_t> freeblocks;
    uint32_t prev = MEM_NONE;
    bool prevfree = false;
    uint32_t off = c->first;
    for (;;) {
        MemBlock *b = at(off);
        ASSERT_EQ(b->prev, prev) << off;
        bool isfree = sig(b, "FB");
        if (isfree) {
            ASSERT_FALSE(prevfree) << "adjacent free blocks at " << off;
            ASSERT_TRUE(b->flags & MB_FREE);
            // The size of a free block is its whole room up to the next header. For a block in use
            // it is the size asked for, which is why only free blocks are checked this way.
            ASSERT_EQ(b->size, b->next - off - 16);
            freeblocks.push_back(off);
        } else {
            ASSERT_TRUE(sig(b, "MB")) << off;
        }
        prevfree = isfree;
        if (b->next == MEM_NONE)
            break;
        // Offsets must rise strictly; this also keeps the walk from looping for ever on a damaged
        // link.
        ASSERT_GT(b->next, off);
        prev = off;
        off = b->next;
    }
    ASSERT_EQ(off, c->last);
    std::vector<uint32_t> listed;
    // The free list is a ring closed by a sentinel block inside the class structure. Its offset
    // counts from the base, hence the 16 for the header in front of the class.
    uint32_t head = 16 + offsetof(MemClass, head);
    uint32_t back = head;
    for (uint32_t f = c->freelist.nextfree; f != head;) {
        // A free block keeps its list links in its own data area, right behind the header.
        auto *links = reinterpret_cast<MemFreeLinks *>(base + f + 16);
        ASSERT_EQ(links->prevfree, back);
        listed.push_back(f);
        back = f;
        f = links->nextfree;
        // Stops a list that runs in a circle without coming back to the sentinel: it can't hold
        // more entries than the free blocks met in memory.
        ASSERT_LE(listed.size(), freeblocks.size());
    }
    ASSERT_EQ(c->freelist.prevfree, back);
    // The memory walk collected offsets in rising order, so equal vectors prove both the same
    // members and the address order of the list.
    EXPECT_EQ(listed, freeblocks);
}

// Gives a test a fresh class in slot 5 over its own range. The catcher collects error reports, and
// a test that provokes some must set expectedreports to their number, because TearDown compares
// the two. Leaving it at 0 thus also asserts that the test stayed silent.
struct SmallClass : testing::Test {
    alignas(64) uint8_t range[RANGE];
    MemClass *cls = nullptr;
    uint32_t created = 0;
    FatalCatcher catcher;

    void SetUp() override {
        // A known filler makes bytes the heap didn't write recognisable; the test of the zero word
        // relies on reading 0xAAAAAAAA back.
        memset(range, 0xAA, sizeof range);
        // The numbers are granularity 8, alignment 32 and trailer size 16; the four flags turn on
        // the guard, the file and line record, names and the lock.
        created = creatememclass(SLOT, "TEST", range, RANGE, 8, 32, 16, 1, 1, 1, 1);
        cls = MemClassTable[SLOT];
    }
    void TearDown() override {
        deletememclass(SLOT);
        EXPECT_EQ(catcher.count(), expectedreports) << (catcher.count() ? catcher.last() : "");
    }
    size_t expectedreports = 0;

    // Gives the offset of the block's header, not of the data passed in, so that results compare
    // directly with next and prev fields.
    uint32_t offsetof_(void *data) { return static_cast<uint32_t>(reinterpret_cast<uint8_t *>(header(data)) - range); }
    MemBlock *blockat(uint32_t offset) { return reinterpret_cast<MemBlock *>(range + offset); }
    void *reserve(int32_t size, uint32_t bits = 0, const char *name = nullptr) {
        return reservememadr(name, size, SLOT | bits);
    }
    // Takes all remaining free room so that only chosen free blocks exist.
    void *fillrest() {
        int32_t largest = getlargestfreeinclass(SLOT);
        // The request needs 16 more bytes for its trailer, so 16 of the room are spare. That is
        // too little to be split off, and the block takes the whole free room with no remnant.
        return largest ? reserve(largest - 32) : nullptr;
    }
};

TEST_F(SmallClass, LayoutOfAFreshClass) {
    EXPECT_EQ(created, FRESHFREE);
    ASSERT_EQ(cls, reinterpret_cast<MemClass *>(range + 16));
    EXPECT_STREQ(cls->name, "TEST");
    EXPECT_EQ(cls->last, LASTSTART);
    EXPECT_TRUE(sig(&cls->head, "SB"));
    // The sentinel carries the largest int32_t as its size, far above what a real block in this
    // range can have.
    EXPECT_EQ(cls->head.size, 2147483647u);
    EXPECT_EQ(cls->options, uint32_t(SLOT) | MB_NAMED | MB_GUARD | MB_FILELINE);
    EXPECT_NE(cls->lock, nullptr);

    MemBlock *first = blockat(0);
    EXPECT_TRUE(sig(first, "MB"));
    EXPECT_EQ(first->flags, cls->options | MB_BOUNDARY);
    EXPECT_EQ(first->size, 64u);
    EXPECT_EQ(first->next, FREESTART);
    EXPECT_STREQ(memblockname(first + 1), "TEST LOW");

    MemBlock *space = blockat(FREESTART);
    EXPECT_TRUE(sig(space, "FB"));
    EXPECT_EQ(space->size, FRESHFREE);
    EXPECT_EQ(cls->freelist.nextfree, FREESTART);
    // With a single free block both ends of the ring point to it.
    EXPECT_EQ(cls->freelist.prevfree, FREESTART);

    MemBlock *last = blockat(LASTSTART);
    EXPECT_EQ(last->flags, cls->options | MB_BOUNDARY | MEM_HIGH);
    EXPECT_EQ(last->size, 0u);
    EXPECT_EQ(last->next, MEM_NONE);
    EXPECT_STREQ(memblockname(last + 1), "TEST HIGH");
    EXPECT_EQ(getlargestfreeinclass(SLOT), int32_t(FRESHFREE));
    expectsound(cls);
}

TEST_F(SmallClass, ZeroByteBlockHasRoomForEightAndItsGuardAtTheFirstByte) {
    ERROR_SITE("tests\\memory", "zeroblock");
    // The site's line is read back from ErrorSite because reserving records the file and line held
    // there, and the test wants the same number without writing it out.
    int32_t line = ErrorSite.line.load();
    uint8_t *p = static_cast<uint8_t *>(reserve(0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(offsetof_(p), FREESTART);
    EXPECT_EQ(memblocksize(p), 0);
    // With size 0 the guard word follows zero data bytes, so it sits at the data pointer itself.
    EXPECT_EQ(memcmp(p, "BEND", 4), 0);
    // 8 bytes of room and a 16-byte trailer: the next block starts 24 bytes on.
    EXPECT_EQ(header(p)->next, FREESTART + 16 + 24);
    EXPECT_EQ(memblockname(p), nullptr);
    EXPECT_STREQ(memblockfile(p), "tests\\memory");
    EXPECT_EQ(memblockline(p), line);
    EXPECT_EQ(validatememclass(SLOT), 1);
    expectsound(cls);
}

TEST_F(SmallClass, NamesTypeBitsAndTheZeroWord) {
    // Both blocks are 20 bytes long, so that their trailers can be read at the same distance: one
    // with the zero word requested, one without.
    void *named = reserve(20, 0x1000 | MEM_ZEROWORD, "players");
    void *plain = reserve(20, 0x2000);
    ASSERT_TRUE(named && plain);
    EXPECT_STREQ(memblockname(named), "players");
    EXPECT_EQ(memblocktype(named), uint32_t(SLOT) | 0x1000 | MEM_ZEROWORD | MB_NAMED | MB_GUARD | MB_FILELINE);
    EXPECT_EQ(memblocktype(plain), uint32_t(SLOT) | 0x2000 | MB_GUARD | MB_FILELINE);
    EXPECT_EQ(memblockname(plain), nullptr);
    uint32_t word;
    // The last four bytes of the 16-byte trailer start 12 behind the data's end. Without
    // MEM_ZEROWORD they are left untouched and still show the filler from SetUp.
    memcpy(&word, static_cast<uint8_t *>(named) + 20 + 12, 4);
    EXPECT_EQ(word, 0u);
    memcpy(&word, static_cast<uint8_t *>(plain) + 20 + 12, 4);
    EXPECT_EQ(word, 0xAAAAAAAAu);
    // Free and boundary bits in a caller's type never reach the block.
    void *odd = reserve(20, MB_FREE | MB_BOUNDARY);
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(memblocktype(odd) & (MB_FREE | MB_BOUNDARY), 0u);
    EXPECT_EQ(purgememadr(odd), 1);
    expectsound(cls);
}

TEST(MemClassNames, AClassWithoutNamesKeepsNone) {
    alignas(64) uint8_t range[1024];
    // A trailer of 4 bytes has room for the guard word and nothing else, so neither a name nor a
    // file may be recorded, whatever the caller passes.
    ASSERT_NE(creatememclass(6, "NONAME", range, sizeof range, 8, 8, 4, 1, 0, 0, 0), 0u);
    void *p = reservememadr("ignored", 10, 6);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(memblockname(p), nullptr);
    EXPECT_EQ(memblocktype(p), 6u | MB_GUARD);
    EXPECT_EQ(memblockfile(p), nullptr);
    EXPECT_EQ(MemClassTable[6]->lock, nullptr);
    EXPECT_EQ(purgememadr(p), 1);
    EXPECT_EQ(deletememclass(6), 1);
}

TEST_F(SmallClass, PurgeBetweenTwoFreeBlocksLeavesOneSpanningAllThree) {
    // Each block's room is size plus 16-byte trailer plus name with its terminator, rounded up to
    // 8. So a, c and d take 56 bytes and b takes 40 + 16 + 7 = 63, rounded to 64. With headers
    // they start at 112, 184, 264 and 336.
    void *a = reserve(40);
    void *b = reserve(40, 0, "middle");
    void *c = reserve(40);
    void *d = reserve(40);
    ASSERT_TRUE(a && b && c && d);
    // Purging a and c first leaves two separate holes, since b stands between them and d keeps c
    // from joining the space above.
    EXPECT_EQ(purgememadr(a), 1);
    EXPECT_EQ(purgememadr(c), 1);
    expectsound(cls);
    EXPECT_EQ(purgememadr(b), 1);
    MemBlock *merged = header(a);
    EXPECT_TRUE(sig(merged, "FB"));
    EXPECT_EQ(merged->next, offsetof_(d));
    // Only one header is subtracted, because those of b and c have become part of the room: 336 -
    // 112 - 16 = 208.
    EXPECT_EQ(merged->size, offsetof_(d) - offsetof_(a) - 16);
    expectsound(cls);
    // Purging the last block in use gives back the whole fresh space.
    EXPECT_EQ(purgememadr(d), 1);
    EXPECT_EQ(getlargestfreeinclass(SLOT), int32_t(FRESHFREE));
    expectsound(cls);
}

TEST_F(SmallClass, HighEndTakesTheTopAndTheFreeBlockKeepsItsStart) {
    // The room needed is 100 + 16 = 116, rounded to 120, plus a 16-byte header. The block
    // therefore starts at 4048 - 136 = 3912, which is 3800 above the free block and so a multiple
    // of 8.
    void *p = reserve(100, MEM_HIGH);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(header(p)->next, LASTSTART);
    EXPECT_EQ(header(p)->prev, FREESTART);
    EXPECT_EQ((offsetof_(p) - FREESTART) % 8, 0u);
    EXPECT_TRUE(sig(blockat(FREESTART), "FB"));
    EXPECT_EQ(blockat(FREESTART)->next, offsetof_(p));
    void *low = reserve(100);
    EXPECT_EQ(offsetof_(low), FREESTART);
    expectsound(cls);
}

TEST(MemClassHighEnd, TopBlockStartsOnTheGranularityWhenTheSpaceIsUneven) {
    // 4092 bytes leave a free space of 4 more than a multiple of 8; the top
    // block still starts a multiple of 8 above the free block, so its data
    // stays 8-aligned and the odd bytes go with the block.
    alignas(64) uint8_t range[4092];
    uint32_t free = creatememclass(6, "ODD", range, sizeof range, 8, 32, 16, 1, 1, 1, 0);
    // The test has a point only while the free space is uneven; if the layout changed so that it
    // came out as a multiple of 8, this stops the test instead of letting it pass for nothing.
    ASSERT_EQ(free % 8, 4u);
    auto *p = static_cast<uint8_t *>(reservememadr(nullptr, 100, 6 | MEM_HIGH));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    EXPECT_EQ((reinterpret_cast<uint8_t *>(header(p)) - range - FREESTART) % 8, 0u);
    expectsound(MemClassTable[6]);
    EXPECT_EQ(purgememadr(p), 1);
    // The odd bytes that went with the block come back on purge; none are lost to rounding.
    EXPECT_EQ(uint32_t(getlargestfreeinclass(6)), free);
    deletememclass(6);
}

TEST_F(SmallClass, LargestFitOfEqualBlocksTakesTheFirstMetInWalkOrder) {
    // The two small blocks keep the holes left by x and y apart from each other and from the rest,
    // so that exactly two free blocks of equal size remain to choose between.
    void *x = reserve(100);
    void *s1 = reserve(8);
    void *y = reserve(100);
    void *s2 = reserve(8);
    ASSERT_NE(fillrest(), nullptr);
    EXPECT_EQ(getlargestfreeinclass(SLOT), 0);
    ASSERT_TRUE(x && s1 && y && s2);
    uint32_t xoff = offsetof_(x), yoff = offsetof_(y);
    purgememadr(x);
    purgememadr(y);
    ASSERT_EQ(blockat(xoff)->size, blockat(yoff)->size);

    void *low = reserve(8, MEM_LARGEST);
    EXPECT_EQ(offsetof_(low), xoff);
    // The first hole must be whole again before the second search, otherwise y's hole would simply
    // be the larger one and the choice would prove nothing about order.
    purgememadr(low);
    void *high = reserve(8, MEM_LARGEST | MEM_HIGH);
    // From the high end y's hole is met first and cut at its top. Its room is 120 and the new
    // block takes 24 plus a header, so the block starts 96 above y's old start and ends right at
    // s2.
    EXPECT_GT(offsetof_(high), yoff);
    EXPECT_EQ(header(high)->next, offsetof_(s2));
    expectsound(cls);
}

TEST_F(SmallClass, SpareUpToSixtyFourStaysWithTheBlock) {
    // Block sizes move in steps of the granularity, so 64 and 72 are the two
    // spares on either side of the threshold.
    struct Case { uint32_t spare; bool split; } cases[] = {{64, false}, {72, true}, {56, false}};
    for (auto k : cases) {
        void *hole = reserve(400);
        // The wall keeps the hole from merging with the large free space behind it, which would
        // change the room being measured.
        void *wall = reserve(8);
        ASSERT_TRUE(hole && wall);
        purgememadr(hole);
        uint32_t room = header(hole)->size;
        // need = size + 16 (trailer), in steps of 8
        void *p = reserve(int32_t(room - k.spare - 16));
        ASSERT_EQ(p, hole);
        if (k.split) {
            EXPECT_NE(header(p)->next, offsetof_(wall)) << k.spare;
            EXPECT_EQ(blockat(header(p)->next)->size, k.spare - 16);
        } else {
            EXPECT_EQ(header(p)->next, offsetof_(wall)) << k.spare;
        }
        expectsound(cls);
        purgememadr(p);
        // With both blocks purged the class is one free block again, so the next case starts from
        // the same layout.
        purgememadr(wall);
    }
}

TEST_F(SmallClass, ResizeToMinusOneGrowsOverTheFreeBlockBehind) {
    void *a = reserve(100, 0, "alpha");
    ASSERT_NE(a, nullptr);
    // What a named block needs beyond its data: the 16-byte trailer and "alpha" with its
    // terminator.
    uint32_t overhead = 16 + 6;
    EXPECT_EQ(resizememadr(a, -1), a);
    EXPECT_EQ(header(a)->next, LASTSTART);
    // The block takes everything up to the high boundary block: 4048 - 112 - 16 - 22 = 3898 bytes
    // of data. Trailer and name have to move to the new end, which the name check and the
    // validation confirm.
    EXPECT_EQ(uint32_t(memblocksize(a)), LASTSTART - offsetof_(a) - 16 - overhead);
    EXPECT_STREQ(memblockname(a), "alpha");
    EXPECT_EQ(getlargestfreeinclass(SLOT), 0);
    EXPECT_EQ(validatememclass(SLOT), 1);
    expectsound(cls);
}

TEST_F(SmallClass, ResizeToMinusOneBeforeABlockInUseTakesItsOwnRoom) {
    void *a = reserve(100, 0, "alpha");
    void *b = reserve(30);
    ASSERT_TRUE(a && b);
    // The first request was rounded up, 100 + 22 = 122 to 128, so even without a free neighbour
    // the block can gain 128 - 22 = 106 bytes of data.
    uint32_t room = offsetof_(b) - offsetof_(a) - 16;
    EXPECT_EQ(resizememadr(a, -1), a);
    EXPECT_EQ(header(a)->next, offsetof_(b));
    EXPECT_EQ(uint32_t(memblocksize(a)), room - 16 - 6);
    EXPECT_STREQ(memblockname(a), "alpha");
    EXPECT_EQ(validatememclass(SLOT), 1);
    expectsound(cls);
}

TEST_F(SmallClass, ResizeShrinksAndGrowsInPlaceKeepingTheData) {
    auto *a = static_cast<uint8_t *>(reserve(1000, 0, "data"));
    void *b = reserve(30);
    ASSERT_TRUE(a && b);
    // The factor 7 makes neighbouring bytes differ, so data that had been shifted would be
    // noticed.
    for (int i = 0; i < 1000; ++i)
        a[i] = uint8_t(i * 7);
    EXPECT_EQ(resizememadr(a, 10), a);
    EXPECT_EQ(memblocksize(a), 10);
    // The cut-off tail must become a free block that ends at b; growing again then takes room back
    // out of it.
    MemBlock *behind = blockat(header(a)->next);
    EXPECT_TRUE(sig(behind, "FB"));
    EXPECT_EQ(behind->next, offsetof_(b));
    expectsound(cls);
    EXPECT_EQ(resizememadr(a, 500), a);
    EXPECT_EQ(memblocksize(a), 500);
    // Only the first 10 bytes are promised after the shrink. The trailer, the name and the new
    // free block's header have since been written over the bytes behind them.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(a[i], uint8_t(i * 7));
    EXPECT_STREQ(memblockname(a), "data");
    EXPECT_EQ(validatememclass(SLOT), 1);
    expectsound(cls);
}

TEST_F(SmallClass, BadResizeValueLeavesTheBlockAsItWas) {
    void *a = reserve(100);
    ASSERT_NE(a, nullptr);
    // A copy of the header, not of the pointer, so that a change to size, links or flags shows up
    // in the comparison below.
    MemBlock before = *header(a);
    // Of the negative sizes only -1 has a meaning, the largest possible size. Another one is
    // reported, yet the answer is still the block and not null.
    EXPECT_EQ(resizememadr(a, -5), a);
    expectedreports = 1;
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last(), "resize - BAD RESIZE VALUE -5\n");
    // Not even the free block behind it was taken in.
    EXPECT_EQ(memcmp(&before, header(a), sizeof before), 0);
    expectsound(cls);
}

TEST_F(SmallClass, OneByteOverrunBreaksTheGuard) {
    auto *p = static_cast<uint8_t *>(reserve(10, 0, "victim"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(validatememclass(SLOT), 1);
    EXPECT_EQ(catcher.count(), 0u);
    // The data ends at index 9, so this hits the first letter of the guard word and turns BEND
    // into XEND, as the report quotes.
    p[10] = 'X';
    EXPECT_EQ(validatememclass(SLOT), 0);
    expectedreports = 1;
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last(), format("validatemem - SENTINEL CORRUPTED.  BLOCK 'victim' ADR 0x%lx, LENGTH 10\n"
                                     "Sentinel ADR 0x%lx, VALUE 'XEND'\n",
                                     address(p), address(p + 10)));
    // Checking the whole memory covers this class too, so the same damage is reported a second
    // time.
    EXPECT_EQ(validatememory(), 0);
    expectedreports = 2;
    // With the guard restored the class validates again, and no third report is added to the two
    // TearDown expects.
    p[10] = 'B';
    EXPECT_EQ(validatememclass(SLOT), 1);
}

TEST_F(SmallClass, OutOfMemoryAndNegativeSizeReportAndChangeNothing) {
    // The type printed in a report holds the slot number and the placement bits: 5 alone gives
    // 0005, and with MEM_HIGH and MEM_LARGEST it becomes 0035. The second case asks for one byte
    // more than the 3920 that are free.
    struct Case { const char *name; int32_t size; uint32_t bits; std::string message; } cases[] = {
        {"huge", 100000, 0, "reservememadr - OUT OF MEMORY\nrequested 'huge': 100000\navailable: 3920. type 0005\n"},
        {"top", 3921, MEM_HIGH | MEM_LARGEST,
         "reservememadr - OUT OF MEMORY\nrequested 'top': 3921\navailable: 3920. type 0035\n"},
        {"neg", -4, 0,
         "reservememadr - INVALID SIZE REQUESTED\nrequested 'neg': -4\navailable: 3920. type 0005 MB_LOW\n"},
    };
    ASSERT_EQ(FRESHFREE, 3920u);
    for (auto &k : cases) {
        // Reports are dropped before each case, so the catcher holds just the last one when the
        // loop ends. That is why expectedreports is 1 and not 3.
        catcher.messages.clear();
        EXPECT_EQ(reserve(k.size, k.bits, k.name), nullptr);
        ASSERT_EQ(catcher.count(), 1u);
        EXPECT_EQ(catcher.last(), k.message);
        EXPECT_EQ(catcher.function(), "reservememadr");
        EXPECT_EQ(getlargestfreeinclass(SLOT), int32_t(FRESHFREE));
    }
    expectedreports = 1;
    // Without AbortOnError the failure is silent.
    AbortOnError = 0;
    EXPECT_EQ(reserve(100000), nullptr);
    AbortOnError = 1;
    EXPECT_EQ(catcher.count(), 1u);
    // The largest block that fits is still handed out.
    EXPECT_NE(reserve(int32_t(FRESHFREE) - 16), nullptr);
    EXPECT_EQ(getlargestfreeinclass(SLOT), 0);
    expectsound(cls);
}

TEST_F(SmallClass, PurgeOfWhatIsNotABlockAnswersZeroAndTouchesNothing) {
    auto *a = static_cast<uint8_t *>(reserve(64));
    void *b = reserve(64);
    ASSERT_TRUE(a && b);
    // Purging null counts as success and makes no report. The indexes into catcher.messages below
    // depend on that.
    EXPECT_EQ(purgememadr(nullptr), 1);

    // A header look-alike inside a block's data: signature and flags fit,
    // but the neighbours do not name it.
    MemBlock fake = *header(a);
    fake.prev = offsetof_(a);
    fake.size = 0;
    memcpy(a + 16, &fake, sizeof fake);
    int32_t outside = 0;
    std::vector<uint8_t> before(range, range + RANGE);
    // In order: the data behind the look-alike, a misaligned address inside a block, the data of
    // the low and of the high boundary block, a variable outside the range, and an address so
    // small that no header fits before it.
    void *bogus[] = {a + 32, a + 4, range + 16, range + LASTSTART + 16, &outside, reinterpret_cast<void *>(8)};
    for (void *p : bogus) {
        EXPECT_EQ(purgememadr(p), 0) << p;
        // The whole range is compared after each refusal, so even a single byte written to a
        // wrongly accepted header would show.
        EXPECT_TRUE(std::equal(before.begin(), before.end(), range)) << p;
    }
    expectedreports = std::size(bogus);
    EXPECT_EQ(catcher.count(), expectedreports);
    // The fourth report belongs to the high boundary block. Although its header is signed MB, the
    // message shows a blank signature and 0x00 for it.
    EXPECT_EQ(catcher.messages[3],
              format("purgememadr - NOT A MEMBLOCK.  BLOCK @ 0x%08lx, SIGNATURE '  ' (0x00)\n", address(range + LASTSTART + 16)));

    // A second purge of a block finds it free; one merged away finds it gone.
    EXPECT_EQ(purgememadr(b), 1);
    EXPECT_EQ(purgememadr(b), 0);
    // The number puts the first letter in the high byte: F is 0x46 and B is 0x42, giving 0x4642.
    EXPECT_EQ(catcher.last(), format("purgememadr - NOT A MEMBLOCK.  BLOCK @ 0x%08lx, SIGNATURE 'FB' (0x4642)\n", address(b)));
    EXPECT_EQ(purgememadr(a), 1);
    // Purging a merged it with the free space that began at b, so b's old header now lies inside a
    // larger free block and must not be taken for one.
    EXPECT_EQ(purgememadr(b), 0);
    expectedreports += 2;
    EXPECT_EQ(getlargestfreeinclass(SLOT), int32_t(FRESHFREE));
    expectsound(cls);
}

TEST_F(SmallClass, ResizeOfWhatIsNotABlockAnswersZero) {
    auto *a = static_cast<uint8_t *>(reserve(64));
    int32_t outside = 0;
    // Unlike a refused purge, a refused resize answers null and makes no report; TearDown checks
    // this because expectedreports stays 0.
    EXPECT_EQ(resizememadr(a + 8, 10), nullptr);
    EXPECT_EQ(resizememadr(&outside, 10), nullptr);
    EXPECT_EQ(resizememadr(nullptr, 10), nullptr);
    EXPECT_EQ(memblocksize(a), 64);
    expectsound(cls);
}

// Random reserves, purges and resizes from both ends keep the class sound
// and every block's bytes its own.
TEST_F(SmallClass, RandomUseKeepsTheClassSound) {
    struct Live { uint8_t *data; int32_t size; uint8_t tag; };
    std::vector<Live> live;
    // A fixed seed makes the sequence repeat exactly, so a step number in a failure message is
    // enough to find the case again.
    std::mt19937 random(1234);
    // Every live block is filled with its own tag, so a block that overlaps another, or an
    // allocator write into live data, turns up as a foreign byte.
    auto check = [&](const Live &l) {
        for (int32_t i = 0; i < l.size; ++i)
            if (l.data[i] != l.tag)
                return false;
        return true;
    };
    for (int step = 0; step < 3000; ++step) {
        uint32_t op = random() % 4;
        if (op <= 1 || live.empty()) {
            int32_t size = int32_t(random() % 200);
            uint32_t bits = (random() % 2 ? MEM_HIGH : 0) | (random() % 3 == 0 ? MEM_LARGEST : 0);
            // The range is small enough to run full, and a failed reservation is a normal result
            // here. Reports are switched off just for this call, so those from purges and resizes
            // still count.
            AbortOnError = 0;
            auto *p = static_cast<uint8_t *>(reserve(size, bits, random() % 2 ? "r" : nullptr));
            AbortOnError = 1;
            if (!p)
                continue;
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
            Live l{p, size, uint8_t(step)};
            memset(p, l.tag, size);
            live.push_back(l);
        } else {
            size_t i = random() % live.size();
            ASSERT_TRUE(check(live[i])) << step;
            if (op == 2) {
                ASSERT_EQ(purgememadr(live[i].data), 1);
                live.erase(live.begin() + i);
            } else {
                int32_t size = random() % 8 == 0 ? -1 : int32_t(random() % 300);
                ASSERT_EQ(resizememadr(live[i].data, size), live[i].data);
                int32_t now = memblocksize(live[i].data);
                if (size >= 0) {
                    // A block that can't grow far enough in place gets what room there is, so the
                    // new size may be below the request but not above it. For -1 there is no bound
                    // to check.
                    ASSERT_LE(now, size);
                }
                // Only bytes present both before and after the resize are defined, so the check
                // covers the smaller size. Afterwards the tag is written over the full new size.
                live[i].size = std::min(now, live[i].size);
                ASSERT_TRUE(check(live[i])) << step;
                memset(live[i].data, live[i].tag, now);
                live[i].size = now;
            }
        }
        ASSERT_NO_FATAL_FAILURE(expectsound(cls)) << step;
        ASSERT_EQ(validatememclass(SLOT), 1) << step;
    }
    for (auto &l : live) {
        ASSERT_TRUE(check(l));
        ASSERT_EQ(purgememadr(l.data), 1);
    }
    // Once the last block is purged, merging must have restored the single fresh free block; a
    // lost byte or a missed merge would make this smaller.
    EXPECT_EQ(getlargestfreeinclass(SLOT), int32_t(FRESHFREE));
}

// Two classes over equal ranges, one finding its blocks through its index and
// one by walking its free list, replay the same long random sequence of
// reservations, purges and resizes; every answer must be the same offset, and
// both classes the same blocks, free list and largest free room throughout.
// Each setting stresses another path: class 0's, one whose blocks can be too
// small for the index, and a coarse granularity that rounds high-end splits.
TEST(MemIndexAgainstWalk, EveryAnswerMatchesTheListWalk) {
    struct Setting {
        uint32_t range, granularity, alignment, trailer;
        int32_t guard, fileline, names;
        int32_t maxsize;
    };
    const Setting settings[] = {
        {1u << 20, 8, 32, 16, 1, 1, 1, 4000},
        {1u << 18, 4, 4, 0, 0, 0, 0, 40},
        {1u << 18, 4, 8, 4, 1, 0, 0, 600},
        {1u << 20, 128, 64, 16, 1, 1, 1, 3000},
        // Big enough for the index's deepest tree, whose upper entries
        // go stale as blocks shrink and are put right by the searches.
        {24u << 20, 8, 32, 16, 1, 1, 1, 50000},
    };
    constexpr int32_t INDEXED = 6, WALKED = 7;
    FatalCatcher catcher;
    // Requests that don't fit are part of the sequence and must fail alike in both classes, so
    // reports are off for the whole replay.
    AbortOnError = 0;
    for (const Setting &s : settings) {
        SCOPED_TRACE(s.granularity * 100 + s.trailer);
        // The 64 extra bytes let the base move up to a multiple of 64. The step is between 1 and
        // 64 bytes, so the range still ends inside the vector. Equal alignment matters, since
        // otherwise the two layouts could differ for reasons unrelated to the search.
        std::vector<uint8_t> one(s.range + 64), two(s.range + 64);
        uint8_t *base[2] = {one.data() + (64 - reinterpret_cast<uintptr_t>(one.data()) % 64),
                            two.data() + (64 - reinterpret_cast<uintptr_t>(two.data()) % 64)};
        const int32_t slot[2] = {INDEXED, WALKED};
        for (int k = 0; k < 2; ++k)
            ASSERT_NE(creatememclass(slot[k], "DIFF", base[k], s.range, s.granularity, s.alignment, s.trailer,
                                     s.guard, s.fileline, s.names, 0),
                      0u);
        // Has to come before the first reservation, so that the whole sequence in this class is
        // answered by walking the list.
        setmemclasswalk(WALKED, 1);
        std::mt19937 random(s.granularity * 31 + s.trailer);
        std::vector<uint32_t> live;   // offsets of blocks in use, the same in both
        auto data = [&](int k, uint32_t offset) { return base[k] + offset; };
        // Compares the two classes completely: largest free room, each block header, the list's
        // ends and the links of each free block. The links are offsets, so they can be compared
        // byte by byte although the ranges lie at different addresses.
        auto compare = [&](int step) {
            MemClass *c[2] = {MemClassTable[INDEXED], MemClassTable[WALKED]};
            ASSERT_EQ(getlargestfreeinclass(INDEXED), getlargestfreeinclass(WALKED)) << step;
            for (uint32_t off = c[0]->first;;) {
                auto *a = reinterpret_cast<MemBlock *>(base[0] + off);
                auto *b = reinterpret_cast<MemBlock *>(base[1] + off);
                // Alike but for the class number in the flags.
                ASSERT_EQ(memcmp(a->signature, b->signature, 2), 0) << step << " block at " << off;
                ASSERT_EQ(a->flags & ~MEM_CLASSMASK, b->flags & ~MEM_CLASSMASK) << step << " block at " << off;
                ASSERT_EQ(a->size, b->size) << step << " block at " << off;
                ASSERT_EQ(a->next, b->next) << step << " block at " << off;
                ASSERT_EQ(a->prev, b->prev) << step << " block at " << off;
                if (a->next == MEM_NONE)
                    break;
                off = a->next;
            }
            ASSERT_EQ(memcmp(&c[0]->freelist, &c[1]->freelist, sizeof c[0]->freelist), 0) << step;
            uint32_t head = 16 + offsetof(MemClass, head);
            for (uint32_t f = c[0]->freelist.nextfree; f != head;) {
                ASSERT_EQ(memcmp(base[0] + f + 16, base[1] + f + 16, sizeof(MemFreeLinks)), 0) << step;
                f = reinterpret_cast<MemFreeLinks *>(base[0] + f + 16)->nextfree;
            }
            // The two classes could agree and both be wrong, so one of them is also checked for
            // soundness on its own; equality carries the result over to the other.
            ASSERT_NO_FATAL_FAILURE(expectsound(c[0])) << step;
        };
        for (int step = 0; step < 12000; ++step) {
            uint32_t op = random() % 8;
            // Grow towards a full class, then drain, so both crowded and
            // sparse lists are replayed.
            bool filling = (step / 3000) % 2 == 0;
            if (live.empty() || op < (filling ? 5u : 3u)) {
                int32_t size = random() % 16 == 0 ? s.maxsize * 4 : int32_t(random() % uint32_t(s.maxsize));
                // The range also has to hold headers and boundary blocks, so a request as large as
                // the range can't be met and tests the failing path.
                if (random() % 200 == 0)
                    size = int32_t(s.range);   // fails in both
                uint32_t bits = (random() % 2 ? MEM_HIGH : 0) | (random() % 5 == 0 ? MEM_LARGEST : 0);
                const char *name = random() % 2 ? "block" : nullptr;
                void *a = reservememadr(name, size, uint32_t(INDEXED) | bits);
                void *b = reservememadr(name, size, uint32_t(WALKED) | bits);
                ASSERT_EQ(a == nullptr, b == nullptr) << step;
                if (a) {
                    uint32_t offset = uint32_t(static_cast<uint8_t *>(a) - base[0]);
                    ASSERT_EQ(static_cast<uint8_t *>(b) - base[1], ptrdiff_t(offset)) << step;
                    live.push_back(offset);
                }
            } else {
                size_t i = random() % live.size();
                if (op < 7) {
                    ASSERT_EQ(purgememadr(data(0, live[i])), 1);
                    ASSERT_EQ(purgememadr(data(1, live[i])), 1);
                    // The order of the live offsets doesn't matter, so the last one fills the gap.
                    // That is cheap, and both classes still see the same sequence.
                    live[i] = live.back();
                    live.pop_back();
                } else {
                    int32_t size = random() % 6 == 0 ? -1 : int32_t(random() % uint32_t(s.maxsize * 2));
                    ASSERT_EQ(resizememadr(data(0, live[i]), size), data(0, live[i]));
                    ASSERT_EQ(resizememadr(data(1, live[i]), size), data(1, live[i]));
                }
            }
            // A full comparison walks every block, so it runs only at intervals; the offsets
            // returned are compared at every step.
            if (step % 97 == 0) {
                ASSERT_NO_FATAL_FAILURE(compare(step));
            }
        }
        ASSERT_NO_FATAL_FAILURE(compare(-1));
        // Switching the walked class to its index builds the index from its
        // list; it then chooses as before.
        setmemclasswalk(WALKED, 0);
        for (int i = 0; i < 200; ++i) {
            uint32_t bits = i % 2 ? MEM_HIGH : MEM_LARGEST;
            void *a = reservememadr(nullptr, 16 + i, uint32_t(INDEXED) | bits);
            void *b = reservememadr(nullptr, 16 + i, uint32_t(WALKED) | bits);
            // Failure counts as offset -1, so the two must also run out of room at the same
            // request.
            ASSERT_EQ(a ? static_cast<uint8_t *>(a) - base[0] : -1, b ? static_cast<uint8_t *>(b) - base[1] : -1);
        }
        ASSERT_NO_FATAL_FAILURE(compare(-2));
        EXPECT_EQ(validatememclass(INDEXED), 1);
        // The classes have to leave the table before the next round, because the vectors holding
        // their memory are released at the end of this one.
        deletememclass(INDEXED);
        deletememclass(WALKED);
    }
    AbortOnError = 1;
}

// The random replay rarely leaves the block that fits deep among small free
// blocks at the very end of the list it is searched from, which is where an
// indexed search starts. Here, in each direction, the first stretch of the
// list holds more small free blocks than are looked at before the index is
// asked, then the first that fits, then more small ones (enough to keep the
// index awake), and far beyond them the rest of the class.
TEST(MemIndexAgainstWalk, TheFirstFitBehindSmallBlocksAtTheListsEnd) {
    constexpr uint32_t range = 4u << 20;
    constexpr int32_t INDEXED = 6, WALKED = 7;
    std::vector<uint8_t> one(range + 64), two(range + 64);
    uint8_t *base[2] = {one.data() + (64 - reinterpret_cast<uintptr_t>(one.data()) % 64),
                        two.data() + (64 - reinterpret_cast<uintptr_t>(two.data()) % 64)};
    // With MEM_HIGH the blocks are laid down from the top, so block 0 is then the first one met
    // from that end. The same purge pattern thus gives the mirrored case.
    for (uint32_t direction : {0u, MEM_HIGH}) {
        SCOPED_TRACE(direction);
        const int32_t slot[2] = {INDEXED, WALKED};
        for (int k = 0; k < 2; ++k)
            ASSERT_NE(creatememclass(slot[k], "END", base[k], range, 8, 8, 0, 0, 0, 0, 0), 0u);
        setmemclasswalk(WALKED, 1);
        // Every other block is purged, so the free ones never touch; block
        // 10 is the one with room for the request below.
        std::vector<void *> blocks[2];
        // Blocks 0, 2, 4, 6 and 8 become five holes of 24 bytes in front of block 10, and another
        // 144 small holes follow behind it.
        for (int32_t i = 0; i < 300; ++i)
            for (int k = 0; k < 2; ++k)
                blocks[k].push_back(reservememadr(nullptr, i == 10 ? 200 : 24, uint32_t(slot[k]) | direction));
        for (int k = 0; k < 2; ++k)
            for (size_t i = 0; i < blocks[k].size(); i += 2)
                ASSERT_EQ(purgememadr(blocks[k][i]), 1);
        void *a = reservememadr(nullptr, 100, uint32_t(INDEXED) | direction);
        void *b = reservememadr(nullptr, 100, uint32_t(WALKED) | direction);
        // From the high end the block is cut at its top.
        auto *fit = static_cast<uint8_t *>(blocks[1][10]);
        ASSERT_NE(b, nullptr);
        // Block 10 has 200 bytes of room and the request needs 104. From the low end the data
        // starts at fit; from the high end it starts at fit + 200 - 104 = fit + 96. Both lie
        // within the old block, so either direction passes only if block 10 was chosen.
        EXPECT_TRUE(b >= fit && b < fit + 200);
        EXPECT_EQ(static_cast<uint8_t *>(a) - base[0], static_cast<uint8_t *>(b) - base[1]);
        deletememclass(INDEXED);
        deletememclass(WALKED);
    }
}

TEST(MemClassTableSlots, RangeErrorsAndTheLowestFreeSlot) {
    FatalCatcher catcher;
    alignas(64) uint8_t range[512];
    // The two values lie just outside the valid slots on either side: 16 is already too high and
    // -1 is too low.
    for (int32_t n : {16, -1}) {
        EXPECT_EQ(creatememclass(n, "X", range, sizeof range, 8, 8, 16, 1, 1, 1, 0), 0u);
        EXPECT_EQ(catcher.last(),
                  format("creatememclass - CLASS NUMBER OF %d IS OUT OF RANGE. SHOULD BE 0..16\n", n));
    }
    // Too small a range for the two boundary blocks and a free block.
    EXPECT_EQ(creatememclass(7, "X", range, 160, 8, 8, 16, 1, 1, 1, 0), 0u);
    EXPECT_EQ(MemClassTable[7], nullptr);

    MemClass *saved[MEM_CLASSES];
    // The test rewrites the global table and has to put it back, since other tests find their
    // classes through it.
    std::copy(std::begin(MemClassTable), std::end(MemClassTable), saved);
    for (auto &slot : MemClassTable)
        slot = nullptr;
    // Slot 0 is empty at this point too, but the search for a free slot doesn't offer it.
    EXPECT_EQ(getfreememclass(), 1);
    // Only whether a slot is null matters to the search, so a pointer that isn't null is enough to
    // mark it taken.
    MemClassTable[1] = saved[0] ? saved[0] : reinterpret_cast<MemClass *>(range);
    MemClassTable[2] = MemClassTable[1];
    EXPECT_EQ(getfreememclass(), 3);
    // Drops the reports from the calls above, so that the count below covers only the failed
    // search.
    catcher.messages.clear();
    for (int i = 1; i < MEM_CLASSES; ++i)
        MemClassTable[i] = MemClassTable[1];
    // With slots 1 to 15 taken the answer is 16, which is not a valid slot but the sign of
    // failure, and it comes with a report.
    EXPECT_EQ(getfreememclass(), 16);
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last(), "getfreememclass - NO FREE CLASSES.  16 IS MAXIMUM\n");
    std::copy(std::begin(saved), std::end(saved), MemClassTable);
}

// --- class 0 -------------------------------------------------------------------------

struct DefaultClass : testing::Test {
    uint32_t free = 0;
    void SetUp() override { free = initdefaultmem(); }
    void TearDown() override { deinitmem(); }
};

TEST_F(DefaultClass, RamOverSixteenMegabytes) {
    ASSERT_TRUE(memisinitialised());
    MemClass *c = MemClassTable[0];
    ASSERT_NE(c, nullptr);
    // Slots 0 and 1 share one class, which is why the next free slot is 2.
    EXPECT_EQ(MemClassTable[1], c);
    EXPECT_STREQ(c->name, "RAM");
    EXPECT_EQ(c->granularity, 8u);
    EXPECT_EQ(c->alignment, 32u);
    EXPECT_EQ(c->trailersize, 16u);
    EXPECT_EQ(c->options, MB_NAMED | MB_GUARD | MB_FILELINE);
    EXPECT_NE(c->lock, nullptr);
    EXPECT_EQ(reinterpret_cast<uint8_t *>(c) - 16, MemPool);
    // The pool is 64-aligned: the first data at 128, the last boundary block 48 from the end.
    EXPECT_EQ(free, 16777216u - 48 - 128);
    EXPECT_EQ(getlargestfree(), int32_t(free));
    EXPECT_EQ(getfreememclass(), 2);
    expectsound(c);
}

TEST_F(DefaultClass, EveryBlockIsEightAlignedAndTheFirstThirtyTwo) {
    void *first = reservememadr("first", 1, 0);
    // The class alignment of 32 is checked for the first block only; later ones are promised just
    // the granularity of 8.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 32, 0u);
    std::vector<void *> blocks;
    for (int32_t size = 0; size < 70; ++size)
        for (uint32_t type : {0u, MEM_HIGH, MEM_LARGEST, 1u})
            blocks.push_back(reservememadr(size % 3 ? "b" : nullptr, size, type));
    // Purging every third block opens holes of many sizes between live blocks, so the requests
    // below are also tried against used space and not only the large free block.
    for (size_t i = 0; i < blocks.size(); i += 3)
        purgememadr(blocks[i]);
    for (int32_t size = 0; size < 40; ++size) {
        void *p = reservememadr(nullptr, size * 5, size % 2 ? MEM_HIGH : 0);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << size;
    }
    for (void *p : blocks)
        ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    expectsound(MemClassTable[0]);
}

TEST_F(DefaultClass, TypeOneLandsInClassZero) {
    auto *pool = static_cast<uint8_t *>(MemPool);
    void *p = reservememadr("one", 1000, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_GE(static_cast<uint8_t *>(p), pool);
    EXPECT_LT(static_cast<uint8_t *>(p), pool + 16777216);
    // The block remembers the class number it was asked for, 1, although its memory comes from the
    // class shared with slot 0.
    EXPECT_EQ(memblocktype(p) & MEM_CLASSMASK, 1u);
    EXPECT_STREQ(memblockname(p), "one");
    EXPECT_LT(getlargestfreeinclass(0), int32_t(free));
    EXPECT_EQ(purgememadr(p), 1);
    EXPECT_EQ(getlargestfreeinclass(0), int32_t(free));
    EXPECT_EQ(validatememory(), 1);
}

TEST_F(DefaultClass, DeletingTheAliasKeepsClassZero) {
    EXPECT_EQ(deletememclass(1), 1);
    // The first call cleared the slot, so a second finds nothing to delete and answers 0, while
    // the shared class lives on through slot 0.
    EXPECT_EQ(deletememclass(1), 0);
    ASSERT_NE(MemClassTable[0], nullptr);
    EXPECT_STREQ(MemClassTable[0]->name, "RAM");
    void *p = reservememadr("still", 10, 0);
    EXPECT_EQ(purgememadr(p), 1);
}

TEST_F(DefaultClass, DeinitAndReinitLeaveNoSlotOnFreedMemory) {
    deinitmem();
    EXPECT_FALSE(memisinitialised());
    EXPECT_EQ(MemClassTable[0], nullptr);
    EXPECT_EQ(MemClassTable[1], nullptr);
    EXPECT_EQ(initdefaultmem(), free);
    // A second initialisation on top of the first must give the same free room, so it starts a
    // fresh class and doesn't use up any of the existing one.
    EXPECT_EQ(initdefaultmem(), free);
    EXPECT_NE(reservememadr("again", 10, 0), nullptr);
}

TEST_F(DefaultClass, ThreadsReserveAndPurgeTogether) {
    // Each thread has its own generator and purges only blocks it reserved itself, so the class is
    // the only thing they share. It holds at most 32 blocks at a time, which keeps the pool far
    // from full.
    auto worker = [](uint32_t seed) {
        std::mt19937 random(seed);
        std::vector<void *> mine;
        for (int i = 0; i < 4000; ++i) {
            if (mine.size() < 32 && random() % 3) {
                mine.push_back(reservememadr("t", int32_t(random() % 500), random() % 2 ? MEM_HIGH : 0));
            } else if (!mine.empty()) {
                size_t k = random() % mine.size();
                purgememadr(mine[k]);
                mine.erase(mine.begin() + k);
            }
        }
        for (void *p : mine)
            purgememadr(p);
    };
    std::thread a(worker, 1), b(worker, 2);
    a.join();
    b.join();
    EXPECT_EQ(validatememory(), 1);
    // If the two threads had corrupted a link or lost a merge, the pool wouldn't come back as one
    // free block of the original size.
    EXPECT_EQ(getlargestfree(), int32_t(free));
    expectsound(MemClassTable[0]);
}

// --- copies and fills -----------------------------------------------------------------

TEST(MemCopy, EveryMemberCopiesEveryAlignmentAndLength) {
    using Copy = void (*)(const void *, void *, uint32_t);
    struct Member { const char *name; Copy copy; } members[] = {
        {"memcopy32", memcopy32}, {"memcopyfpu", memcopyfpu}, {"memcopyfild", memcopyfild},
        {"memcopymmx", memcopymmx}, {"movememory", movememory},
    };
    // The longest copy ends at 7 + 390 = 397, inside the 400 source bytes and well before the end
    // of the target. The filler around the copied part therefore shows a write on either side.
    alignas(16) uint8_t source[400], target[420], expect[420];
    for (int i = 0; i < 400; ++i)
        source[i] = uint8_t(i * 37 + 11);
    for (auto m : members)
        for (uint32_t from = 0; from < 8; ++from)
            for (uint32_t to = 0; to < 8; ++to)
                for (uint32_t n : {0u, 1u, 2u, 3u, 5u, 7u, 8u, 9u, 15u, 31u, 32u, 33u, 127u, 128u, 129u, 200u, 390u}) {
                    memset(target, 0xEE, sizeof target);
                    memset(expect, 0xEE, sizeof expect);
                    memcpy(expect + to, source + from, n);
                    m.copy(source + from, target + to, n);
                    ASSERT_EQ(memcmp(target, expect, sizeof target), 0) << m.name << " " << from << " " << to << " " << n;
                }
}

TEST(MemCopy, MovememoryHandlesOverlapBothWays) {
    alignas(16) uint8_t buffer[600], expect[600];
    // A positive shift puts the destination above the source, where copying forwards would
    // overwrite bytes not yet read; a negative one is the mirrored case. Sizes smaller than the
    // shift don't overlap and must work as well.
    for (int shift : {1, -1, 3, -3, 8, -8, 13, -13})
        for (uint32_t n : {1u, 7u, 40u, 300u}) {
            for (int i = 0; i < 600; ++i)
                buffer[i] = expect[i] = uint8_t(i);
            uint8_t *from = buffer + 100, *to = buffer + 100 + shift;
            // The reference result comes from memmove on a second buffer with the same contents,
            // as it is defined for overlapping ranges.
            memmove(expect + 100 + shift, expect + 100, n);
            movememory(from, to, n);
            ASSERT_EQ(memcmp(buffer, expect, sizeof buffer), 0) << shift << " " << n;
        }
}

TEST(MemFill, PatternsOfEachWidthFillExactlyTheirRange) {
    alignas(16) uint8_t buffer[128];
    for (uint32_t at = 0; at < 8; ++at)
        for (uint32_t n = 0; n <= 80; ++n) {
            memset(buffer, 0xEE, sizeof buffer);
            fillmemory(buffer + at, n, 0x5A);
            for (uint32_t i = 0; i < sizeof buffer; ++i)
                ASSERT_EQ(buffer[i], (i >= at && i < at + n) ? 0x5A : 0xEE) << at << " " << n << " " << i;

            memset(buffer, 0xEE, sizeof buffer);
            clearmemory(buffer + at, n);
            for (uint32_t i = 0; i < sizeof buffer; ++i)
                ASSERT_EQ(buffer[i], (i >= at && i < at + n) ? 0 : 0xEE) << at << " " << n << " " << i;

            // The wider patterns are tested here only on addresses and lengths that are multiples
            // of their width, where the expected bytes follow directly from the index. The next
            // test takes odd destinations for the 32-bit fill.
            if (at % 2 == 0 && n % 2 == 0) {
                memset(buffer, 0xEE, sizeof buffer);
                // The length counts bytes, not elements, as for the other fills. The low byte of
                // the pattern comes first in memory, so even indexes hold 0x34 and odd ones 0x12.
                fillmemory16(buffer + at, n, 0x1234);
                for (uint32_t i = 0; i < sizeof buffer; ++i)
                    ASSERT_EQ(buffer[i], (i >= at && i < at + n) ? (i % 2 ? 0x12 : 0x34) : 0xEE) << at << " " << n;
            }
            if (at % 4 == 0 && n % 4 == 0) {
                memset(buffer, 0xEE, sizeof buffer);
                fillmemory32(buffer + at, n, 0x44332211);
                // The bytes 0x11, 0x22, 0x33 and 0x44 are multiples of 0x11, so the index modulo 4
                // gives the expected one.
                for (uint32_t i = 0; i < sizeof buffer; ++i)
                    ASSERT_EQ(buffer[i], (i >= at && i < at + n) ? 0x11 * (i % 4 + 1) : 0xEE) << at << " " << n;
            }
        }
}

TEST(MemFill, PatternStaysInPhaseWithMultiplesOfFourAtOddDestinations) {
    alignas(16) uint8_t buffer[128];
    for (uint32_t at : {1u, 2u, 3u, 5u, 6u, 7u})
        for (uint32_t n : {3u, 9u, 20u, 45u, 70u}) {
            memset(buffer, 0xEE, sizeof buffer);
            fillmemory32(buffer + at, n, 0x44332211);
            for (uint32_t i = 0; i < sizeof buffer; ++i) {
                if (i < at || i >= at + n) {
                    ASSERT_EQ(buffer[i], 0xEE) << at << " " << n << " " << i;
                    continue;
                }
                // Whole words on multiples of 4 carry the pattern in phase;
                // the partial stores at either end start with its low bytes.
                uint32_t word = i & ~3u;
                if (word >= at && word + 4 <= at + n)
                    ASSERT_EQ(buffer[i], 0x11 * (i % 4 + 1)) << at << " " << n << " " << i;
                else
                    ASSERT_TRUE(buffer[i] == 0x11 || buffer[i] == 0x22) << at << " " << n << " " << i;
            }
        }
    // A one-byte destination offset: a byte, then two, then whole words.
    memset(buffer, 0, sizeof buffer);
    fillmemory32(buffer + 1, 11, 0x44332211);
    // Index 1 gets the single byte, 2 and 3 the pair, and 4 to 11 two whole words. The zeros at 0
    // and 12 show that the fill stayed within its 11 bytes.
    const uint8_t expect[] = {0, 0x11, 0x11, 0x22, 0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33, 0x44, 0};
    EXPECT_EQ(memcmp(buffer, expect, sizeof expect), 0);
}

}  // namespace
