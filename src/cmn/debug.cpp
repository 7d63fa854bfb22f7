/*
 * Filters debug messages by level and sends the formatted text to one channel: debugger, standard
 * output or an in-memory text console. The console's print routines take its lock, format into a
 * short buffer and pass it to consolewrite, which interprets control characters, stores cells and
 * scrolls. The lower routines take no lock themselves, because the print routines already hold it
 * when they call them.
 */
#include "cmn/debug.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cmn/lock.h"
#include "plat/system.h"

int32_t FileDebugLevel = 0;
int32_t DisplayDebugLevel = 0;
int32_t WindowDebugLevel = 0;
int32_t ModemDebugLevel = 0;
int32_t DebugChannel = DEBUG_STDOUT;
int32_t LibDebugLevel = 2;

ConsoleState Console = {{}, 1920, 0, 7, 8, false};

namespace {

constexpr uint32_t ROW_BYTES = CONSOLE_COLUMNS * 2;

LockRecord *consolelock() {
    static LockRecord *lock = alloclock();
    return lock;
}

struct ConsoleGuard {
    LockRecord *lock = consolelock();
    ConsoleGuard() { enterlock(lock); }
    ~ConsoleGuard() { leavelock(lock); }
};

uint8_t *cellbytes() { return reinterpret_cast<uint8_t *>(Console.cells); }

uint32_t scrollstart() { return static_cast<uint32_t>(Console.scrolltop) * ROW_BYTES; }

}  // namespace

void debugprintf(const int32_t *levelvar, int32_t level, const char *format, ...) {
    if (levelvar && level > *levelvar)
        return;
    if (DebugChannel == DEBUG_NOWHERE)
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    switch (DebugChannel) {
    case DEBUG_DEBUGGER:
        plat_debugout(text);
        break;
    case DEBUG_STDOUT:
        fputs(text, stdout);
        fflush(stdout);
        break;
    case DEBUG_CONSOLE:
        // The text goes in as an argument, so percent signs in it are not formatted again; the
        // console keeps its first 259 characters.
        consoleprintf("%s", text);
        break;
    default:
        break;
    }
}

void consolescroll() {
    if (Console.cursor < CONSOLE_BYTES)
        return;
    uint32_t top = scrollstart();
    // With the scrolling region down to the last row there is nothing to move, only the row to
    // clear.
    if (Console.scrolltop < CONSOLE_ROWS - 1)
        memmove(cellbytes() + top, cellbytes() + top + ROW_BYTES,
                static_cast<size_t>(CONSOLE_ROWS - 1 - Console.scrolltop) * ROW_BYTES);
    memset(cellbytes() + (CONSOLE_ROWS - 1) * ROW_BYTES, 0, ROW_BYTES);
    Console.cursor = (CONSOLE_ROWS - 1) * ROW_BYTES;
}

void consolesetattr(uint8_t attribute) { Console.attribute = attribute; }

uint32_t consolewrite(const char *text) {
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p) {
        unsigned char c = *p;
        // The pending state lives in Console, so the attribute byte may arrive in a later call;
        // even a control code is taken as an attribute here.
        if (Console.attrnext) {
            Console.attrnext = false;
            consolesetattr(c);
            continue;
        }
        if (c >= 32) {
            // Filling the last cell does not scroll; the next printable character does, so a full
            // bottom row stays visible until then.
            if (Console.cursor >= CONSOLE_BYTES)
                consolescroll();
            Console.cells[Console.cursor / 2] = static_cast<uint16_t>(Console.attribute * 256 + c);
            Console.cursor += 2;
            continue;
        }
        uint32_t rowstart = Console.cursor / ROW_BYTES * ROW_BYTES;
        switch (c) {
        case 8:
            // Backspace only moves the cursor; the cell keeps its character.
            if (Console.cursor >= 2)
                Console.cursor -= 2;
            break;
        case 9:
            if (Console.tabwidth > 1) {
                uint32_t width = static_cast<uint32_t>(Console.tabwidth);
                uint32_t column = (Console.cursor - rowstart) / 2;
                // Column 10 with width 8 goes to 16; columns 72 to 79 go to 80, the start of the
                // next row.
                Console.cursor = rowstart + (column / width + 1) * width * 2;
            }
            break;
        case 10:
            Console.cursor = rowstart + ROW_BYTES;
            if (Console.cursor >= CONSOLE_BYTES)
                consolescroll();
            break;
        case 11:
            Console.cursor = scrollstart();
            break;
        case 12:
            // This clears the fixed rows above scrolltop too, but homes the cursor below them.
            memset(Console.cells, 0, CONSOLE_BYTES);
            Console.cursor = scrollstart();
            break;
        case 14:
            Console.attrnext = true;
            break;
        default:
            break;
        }
    }
    return Console.cursor;
}

static void consolevprint(const char *format, va_list args) {
    char text[260];
    vsnprintf(text, sizeof text, format, args);
    consolewrite(text);
}

void consoleprintf(const char *format, ...) {
    if (LibDebugLevel < 2)
        return;
    ConsoleGuard guard;
    va_list args;
    va_start(args, format);
    consolevprint(format, args);
    va_end(args);
}

void consoleprintat(int32_t column, int32_t row, const char *format, ...) {
    if (LibDebugLevel < 2)
        return;
    ConsoleGuard guard;
    // A position outside the screen is ignored and printing goes on at the current cursor.
    if (column >= 0 && column < CONSOLE_COLUMNS && row >= 0 && row < CONSOLE_ROWS)
        Console.cursor = static_cast<uint32_t>(row) * ROW_BYTES + static_cast<uint32_t>(column) * 2;
    va_list args;
    va_start(args, format);
    consolevprint(format, args);
    va_end(args);
}

void consoleclear() {
    if (LibDebugLevel < 2)
        return;
    ConsoleGuard guard;
    // Unlike character 12, this leaves the cursor where it was.
    memset(Console.cells, 0, CONSOLE_BYTES);
}
