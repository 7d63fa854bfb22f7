/*
 * Exercises the fatal-error convention, level-filtered debug printing, the text console and the
 * page allocator. The code under test keeps its state in process-wide globals such as Console,
 * DebugChannel, LibDebugLevel and ErrorSite. Console tests therefore start from a fixture that
 * resets the screen, while a test that changes a channel or level saves the old value first and
 * writes it back afterwards. Console output is checked by reading the character cells directly,
 * and debugger output by collecting it through a hook.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cmn/debug.h"
#include "cmn/pages.h"
#include "plat/system.h"
#include "support/catcher.h"

namespace {

// Puts the console back in its start state around each test.
struct ConsoleFixture : ::testing::Test {
    void SetUp() override {
        memset(Console.cells, 0, sizeof Console.cells);
        // The cursor is a byte offset with 160 bytes to a row, so 1920 is column 0 of row 12. That
        // is why several tests look for their output in row 12.
        Console.cursor = 1920;
        Console.scrolltop = 0;
        Console.attribute = 7;
        Console.tabwidth = 8;
        Console.attrnext = false;
    }
    static uint16_t cell(int column, int row) { return Console.cells[row * CONSOLE_COLUMNS + column]; }
    // The remainder drops the row and the halving turns bytes into cells: 1926 % 160 is 6, which
    // is column 3.
    static int column() { return static_cast<int>(Console.cursor % 160 / 2); }
};

// The hook receives nothing but the text, so what it collects has to live in a global; clear it
// before each message to be checked.
std::string g_debugger;
void capturedebugger(const char *text) { g_debugger += text; }

}  // namespace

TEST(AbortConvention, SiteAndMessageReachTheHandlerWhichMayReturn) {
    FatalCatcher catcher;
    ERROR_SITE("cmn\\systask", "addsystemtask");
    // With the catcher in place this call returns, and the checks below can run. The handler gets
    // the text already formatted.
    MAIN_FatalExit("%s - LIST FULL\n", "addtimer");
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last(), "addtimer - LIST FULL\n");
    EXPECT_STREQ(ErrorSite.file.load(), "cmn\\systask");
    EXPECT_EQ(catcher.function(), "addsystemtask");
    EXPECT_GT(ErrorSite.line.load(), 0);
}

TEST(AbortConvention, WithoutAHandlerTheMessageGoesToStderrAndTheProgramFails) {
    // The statement runs in a child process, so its exit does not end the test run. The last
    // argument is a pattern matched against the child's stderr.
    EXPECT_EXIT(MAIN_FatalExit("reservememadr - OUT OF MEMORY\n"), ::testing::ExitedWithCode(1),
                "reservememadr - OUT OF MEMORY");
}

TEST(DebugPrintf, LevelsAndChannels) {
    int32_t saved = DebugChannel;
    plat_setdebughook(capturedebugger);
    DebugChannel = DEBUG_DEBUGGER;
    // A message prints when the level word is at least the message's level: 2 against 3 is silent,
    // 3 against 3 prints. A null level word prints at any level, as the 16 shows.
    struct Case { int32_t variable; bool null; int32_t level; bool prints; } cases[] = {
        {2, false, 3, false}, {3, false, 3, true}, {0, true, 16, true}, {-1, false, 0, false}, {5, false, -2, true},
    };
    for (const Case &c : cases) {
        g_debugger.clear();
        debugprintf(c.null ? nullptr : &c.variable, c.level, "[FILE] line %d\n", c.level);
        EXPECT_EQ(!g_debugger.empty(), c.prints) << c.variable << " " << c.level;
        if (c.prints) {
            EXPECT_EQ(g_debugger, "[FILE] line " + std::to_string(c.level) + "\n");
        }
    }
    // Channel 0 is nowhere, even for a message without a level word.
    DebugChannel = DEBUG_NOWHERE;
    g_debugger.clear();
    debugprintf(nullptr, 0, "lost\n");
    EXPECT_TRUE(g_debugger.empty());
    DebugChannel = saved;
    plat_setdebughook(nullptr);
}

TEST_F(ConsoleFixture, DebugPrintfOnTheConsoleChannelWritesCells) {
    int32_t saved = DebugChannel;
    DebugChannel = DEBUG_CONSOLE;
    // One formatting pass turns this into "%d is not reformatted". A second pass over the result
    // would read %d as a conversion and look for an argument that was never passed.
    debugprintf(nullptr, 0, "%%d is not reformatted");
    DebugChannel = saved;
    EXPECT_EQ(cell(0, 12) & 0xFF, '%');
    EXPECT_EQ(cell(1, 12) & 0xFF, 'd');
}

TEST_F(ConsoleFixture, AttributeEscapeTakesTheNextByte) {
    // The byte after \x0e becomes the attribute and takes up no cell, so B lands in column 1. The
    // literal is split because B is a hex digit and would otherwise join the \x1f escape.
    consolewrite("A\x0e\x1f" "B");
    EXPECT_EQ(cell(0, 12), 0x0700 | 'A');
    EXPECT_EQ(cell(1, 12), 0x1F00 | 'B');
    EXPECT_EQ(Console.attribute, 0x1F);
}

TEST_F(ConsoleFixture, ControlCharacters) {
    Console.cursor = 160 * 3 + 2 * 3;   // column 3, row 3
    // A tab goes to the next multiple of the tab width: 3 moves to 8, and 8, already a stop, moves
    // on to 16.
    consolewrite("\t");
    EXPECT_EQ(column(), 8);
    consolewrite("\t");
    EXPECT_EQ(column(), 16);
    consolewrite("\b");
    EXPECT_EQ(column(), 15);
    consolewrite("\n");
    EXPECT_EQ(Console.cursor, 160u * 4);
    // With two fixed rows, home is the start of row 2, byte 2 * 160 = 320.
    Console.scrolltop = 2;
    consolewrite("\v");
    EXPECT_EQ(Console.cursor, 320u);
    consolewrite("x\f");
    EXPECT_EQ(Console.cursor, 320u);
    EXPECT_EQ(cell(0, 2), 0);   // the form feed cleared the screen
    Console.cursor = 0;
    consolewrite("\b\x01\x07");
    EXPECT_EQ(Console.cursor, 0u);   // backspace stops at the first cell; other controls show nothing
    EXPECT_EQ(cell(0, 0), 0);
}

TEST_F(ConsoleFixture, ScrollingKeepsTheFixedRows) {
    Console.scrolltop = 2;
    // Output starts inside the fixed rows: being fixed keeps them from scrolling, not from being
    // written.
    Console.cursor = 0;
    consolewrite("row0\nrow1\n");
    for (int i = 2; i < 25; ++i)
        consolewrite(("line" + std::to_string(i) + "\n").c_str());
    // 25 newlines: the last one scrolled once, so line2 moved out of row 2.
    EXPECT_EQ(cell(0, 0) & 0xFF, 'r');
    EXPECT_EQ(cell(3, 1) & 0xFF, '1');
    EXPECT_EQ(cell(4, 2) & 0xFF, '3');   // "line3" is now in row 2
    EXPECT_EQ(cell(5, 23) & 0xFF, '4');  // "line24" in row 23
    EXPECT_EQ(cell(0, 24), 0);
    EXPECT_EQ(Console.cursor, 3840u);
    consolewrite("z");
    EXPECT_EQ(cell(0, 24) & 0xFF, 'z');
}

TEST_F(ConsoleFixture, FillingTheLastCellScrollsBeforeTheNextCharacter) {
    // 3998 is 24 * 160 + 158, the last cell of the bottom row. The a written there moves up to row
    // 23, and b opens the fresh row.
    Console.cursor = 3998;
    consolewrite("ab");
    EXPECT_EQ(cell(79, 23) & 0xFF, 'a');
    EXPECT_EQ(cell(0, 24) & 0xFF, 'b');
}

TEST_F(ConsoleFixture, PrintAtMovesOnlyToPositionsOnTheScreen) {
    consoleprintat(5, 1, "%d", 42);
    EXPECT_EQ(cell(5, 1) & 0xFF, '4');
    // Column 80 is off the screen, so the cursor stays where "42" left it, at column 7, and x is
    // printed there.
    consoleprintat(80, 1, "x");
    EXPECT_EQ(cell(7, 1) & 0xFF, 'x');
    int32_t saved = LibDebugLevel;
    LibDebugLevel = 1;
    consoleprintf("ignored");
    EXPECT_EQ(cell(8, 1), 0);
    LibDebugLevel = saved;
}

TEST(PageAllocator, RoundsToWholePagesAndReportsTheSize) {
    // The count is read as the bytes wanted and written back as the bytes given, so one byte comes
    // back as a full page.
    uint32_t count = 1;
    void *block = allocpages(&count);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(count, plat_pagesize());
    static_cast<uint8_t *>(block)[count - 1] = 1;   // committed and writable
    freepages(block);
    count = plat_pagesize() + 1;
    block = allocpages(&count);
    EXPECT_EQ(count, 2 * plat_pagesize());
    freepages(block);
}
