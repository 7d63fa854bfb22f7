// The capture ring: what an entry keeps, the dump's text, the console echo,
// and recording from several threads at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "cmn/capture.h"
#include "cmn/debug.h"
#include "cmn/memory.h"
#include "cmn/ticks.h"

namespace {

// The ring, the tick count and the echo switch are process-wide, so every case drops any ring both
// before and after itself.
struct CaptureFixture : ::testing::Test {
    void SetUp() override {
        if (!memisinitialised())
            initdefaultmem();
        capturedumpfile(nullptr);   // no ring left by an earlier case
        // A fixed tick gives the dump and echo lines a known first column, 00001234.
        TimerTicks.store(0x1234);
    }
    void TearDown() override {
        capturedumpfile(nullptr);
        CaptureConsoleEcho.store(0);
    }
    // The dump's text, taken through a stream in memory.
    static std::string dump() {
        char *text = nullptr;
        size_t size = 0;
        FILE *file = open_memstream(&text, &size);
        EXPECT_EQ(capturedumpfile(file), 1);
        // The stream sets text and size only when flushed or closed, so the close must come before
        // the string is built. The buffer then belongs to the caller, who frees it.
        fclose(file);
        std::string out(text, size);
        free(text);
        return out;
    }
};

TEST_F(CaptureFixture, FullRingKeepsTheNewestOldestFirst) {
    // Room for two entries and three recorded: the third replaces the one with word 1, and the
    // dump starts at word 2.
    ASSERT_EQ(initcapture(2, 0), 1);
    for (uint32_t word : {1u, 2u, 3u}) {
        TimerTicks.store(word);
        EXPECT_EQ(capturedata("tick", &word, nullptr, 0, 0, 0), 1);
    }
    EXPECT_EQ(capturecount(), 2u);
    EXPECT_EQ(dump(), "00000002        : 00000002 ____ tick \n"
                      "00000003        : 00000003 ____ tick \n");
    EXPECT_EQ(capturecapacity(), 0u);   // the dump took the ring away
}

TEST_F(CaptureFixture, TagAndDataShareFiftyTwoBytes) {
    ASSERT_EQ(initcapture(4, 0), 1);
    uint8_t data[100];
    for (int i = 0; i < 100; ++i)
        data[i] = uint8_t(i);
    uint32_t five = 5;
    std::string longtag(60, 'T');
    // The tag is served first and cut at 52 bytes; data gets what is left. A four-byte tag leaves
    // 48 of the 100 data bytes, and the 60-byte tag leaves none. The data flag is set only when
    // data bytes were really stored, so a null pointer with length 40 counts as no data.
    struct Case {
        const char *tag;
        const void *data;
        int32_t length;
        uint32_t datalength;
        uint32_t taglength;
        uint8_t flags;
    } cases[] = {
        {"sndU", data, 100, 48, 4, CAPTURE_TAG | CAPTURE_WORD | CAPTURE_DATA},
        {longtag.c_str(), data, 10, 0, 52, CAPTURE_TAG | CAPTURE_WORD},
        {nullptr, data, -3, 0, 0, CAPTURE_WORD},      // a negative length stores nothing
        {"rcv", nullptr, 40, 0, 3, CAPTURE_TAG | CAPTURE_WORD},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(capturedata(c.tag, &five, c.data, c.length, 0, 9), 1);
        CaptureEntry e;
        // Entries are numbered from the oldest, so the one just recorded is the last.
        ASSERT_EQ(captureentry(capturecount() - 1, &e), 1);
        EXPECT_EQ(e.datalength, c.datalength) << (c.tag ? c.tag : "null");
        EXPECT_EQ(e.flags, c.flags);
        EXPECT_EQ(e.word, 5u);
        EXPECT_EQ(e.identifier, 9);
        // Data lies at the start of the text and the tag follows directly behind it.
        EXPECT_EQ(memcmp(e.text, data, e.datalength), 0);
        // The search is bounded because a tag that fills the rest of the text has no zero after
        // it.
        EXPECT_EQ(strnlen(e.text + e.datalength, CAPTURE_TEXTBYTES - e.datalength), c.taglength);
        if (c.tag)
            EXPECT_EQ(memcmp(e.text + e.datalength, c.tag, c.taglength), 0);
    }
}

TEST_F(CaptureFixture, DumpLinesAreGolden) {
    ASSERT_EQ(initcapture(8, 0), 1);
    uint32_t letters = 0x41424344, one = 1, high = 0x7F80201F;
    const uint8_t bytes[3] = {0x00, 0xAB, 0x7F};
    // The word appears in hex and again as four characters, high byte first: 0x41424344 reads
    // ABCD. Data follows the tag as hex bytes.
    capturedata("sndU", &letters, bytes, 3, 0, 7);
    // The fifth argument, when 1, puts ATTN in the line; an identifier of 0 leaves its column
    // blank.
    capturedata("open", &one, nullptr, 0, 1, 0);
    // Without a word both of its columns stay blank, so the tags still line up.
    capturedata("InvalidSerialPort", nullptr, nullptr, 0, 1, 0x2A);
    // In the character column 0x80 and 0x1F turn into underscores, while 0x20 and 0x7F are copied
    // as they are.
    capturedata(nullptr, &high, bytes, 2, 0, 0);
    capturedata("%s%n\x01", nullptr, nullptr, 0, 0, 0);   // a tag is data, never a format
    EXPECT_EQ(dump(), "00001234      07: 41424344 ABCD sndU  00 ab 7f\n"
                      "00001234 ATTN   : 00000001 ____ open \n"
                      "00001234 ATTN 2a:               InvalidSerialPort \n"
                      "00001234        : 7f80201f \x7f_ _   00 ab\n"
                      "00001234        :               %s%n_ \n");
}

TEST_F(CaptureFixture, NoRingRecordsNothing) {
    struct Case {
        const char *name;
        void (*prepare)();
    } cases[] = {
        {"never made", [] {}},
        {"dumped to a file that cannot be opened",
         [] {
             ASSERT_EQ(initcapture(4, 0), 1);
             capturedata("x", nullptr, nullptr, 0, 0, 0);
             // The dump reports failure, yet the ring is gone afterwards, as the zero capacity
             // below requires.
             EXPECT_EQ(capturedump("/nonexistent-folder/netcap.txt"), 0);
         }},
    };
    // Level and echo are both turned on so that an echo could show; otherwise the check for an
    // unmoved cursor would prove nothing.
    LibDebugLevel = 2;
    CaptureConsoleEcho.store(1);
    for (const Case &c : cases) {
        c.prepare();
        Console.cursor = 0;
        memset(Console.cells, 0, sizeof Console.cells);
        uint32_t word = 1;
        EXPECT_EQ(capturedata("late", &word, &word, 4, 0, 1), 0) << c.name;
        EXPECT_EQ(capturecapacity(), 0u) << c.name;
        EXPECT_EQ(Console.cursor, 0u) << c.name << ": the echo printed";
    }
}

TEST_F(CaptureFixture, ConsoleEchoLine) {
    ASSERT_EQ(initcapture(4, 0), 1);
    LibDebugLevel = 2;
    CaptureConsoleEcho.store(1);
    memset(Console.cells, 0, sizeof Console.cells);
    Console.cursor = 0;
    Console.scrolltop = 0;
    uint32_t word = 0xBEEF;
    uint8_t data[70] = {};
    // Only 48 bytes fit beside this tag, but the echo reports the length the caller passed, 70.
    capturedata("sndR", &word, data, 70, 1, 3);
    std::string row;
    // Cells never written hold 0 and are skipped, so each space in the expected row was really
    // printed.
    for (int column = 0; column < CONSOLE_COLUMNS; ++column)
        if (char ch = char(Console.cells[column] & 0xFF))
            row += ch;
    EXPECT_EQ(row, "00001234:[03] ATTN 0000beef                 sndR   70 bytes");
}

TEST_F(CaptureFixture, FourThreadsRecordWholeEntries) {
    struct Case {
        uint32_t capacity;
        uint32_t perthread;
    } cases[] = {{64, 10}, {100, 500}};
    // The first case records 40 entries in a ring of 64 and never wraps; the second records 2000
    // in a ring of 100 and wraps many times.
    for (const Case &c : cases) {
        ASSERT_EQ(initcapture(c.capacity, 0), 1);
        std::vector<std::thread> threads;
        for (uint8_t t = 1; t <= 4; ++t)
            threads.emplace_back([t, &c] {
                // Data, tag, word and identifier are all derived from the thread number: thread 3
                // writes bytes of 3, tag t3 and word 0x03030303. An entry mixed from two threads
                // would therefore contradict itself.
                uint8_t data[40];
                memset(data, t, sizeof data);
                char tag[3] = {'t', char('0' + t), 0};
                for (uint32_t i = 0; i < c.perthread; ++i) {
                    uint32_t word = t * 0x01010101u;
                    capturedata(tag, &word, data, sizeof data, 0, t);
                }
            });
        // All writers must have finished before the entries are counted and read.
        for (auto &thread : threads)
            thread.join();
        uint32_t expected = std::min(c.capacity, 4 * c.perthread);
        ASSERT_EQ(capturecount(), expected);
        for (uint32_t n = 0; n < expected; ++n) {
            CaptureEntry e;
            ASSERT_EQ(captureentry(n, &e), 1);
            // The order of entries between threads is not fixed, so the identifier says which
            // thread's values to expect.
            uint8_t t = e.identifier;
            ASSERT_TRUE(t >= 1 && t <= 4);
            EXPECT_EQ(e.word, t * 0x01010101u);
            EXPECT_EQ(e.datalength, 40);
            for (int i = 0; i < 40; ++i)
                ASSERT_EQ(uint8_t(e.text[i]), t) << "entry " << n;
            EXPECT_EQ(e.text[40], 't');
            EXPECT_EQ(e.text[41], char('0' + t));
            EXPECT_EQ(e.text[42], 0);
        }
        // The ring is dropped here so that the next case can make one of another capacity.
        capturedumpfile(nullptr);
    }
}

}  // namespace
