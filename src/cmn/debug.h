// Leveled debug output with its channels, and the 80 x 25 debug text console.
#pragma once
#include <cstdint>

// One level word per module; all 0, so the program prints no debug text.
extern int32_t FileDebugLevel;      // "[FILE]" lines
extern int32_t DisplayDebugLevel;   // "[INIT]" and "[DDRAW]" lines
extern int32_t WindowDebugLevel;    // "[WIND]" lines and the message trace
extern int32_t ModemDebugLevel;     // the modem dialogue

enum : int32_t { DEBUG_NOWHERE = 0, DEBUG_DEBUGGER = 1, DEBUG_STDOUT = 2, DEBUG_CONSOLE = 3 };
extern int32_t DebugChannel;        // DEBUG_STDOUT at start
extern int32_t LibDebugLevel;       // the console works while it is 2 or more

// Prints when levelvar is null or level <= *levelvar; the filter runs before
// any formatting, so a silent message costs one comparison.
void debugprintf(const int32_t *levelvar, int32_t level, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// The console: 80 x 25 cells of character + attribute x 256, kept in memory.
constexpr int32_t CONSOLE_COLUMNS = 80;
constexpr int32_t CONSOLE_ROWS = 25;
constexpr uint32_t CONSOLE_BYTES = CONSOLE_COLUMNS * CONSOLE_ROWS * 2;   // 4000
struct ConsoleState {
    uint16_t cells[CONSOLE_COLUMNS * CONSOLE_ROWS];
    uint32_t cursor;      // byte offset into cells; 1920 (row 12) at start
    int32_t scrolltop;    // first scrolling row; rows above it never move
    uint8_t attribute;    // of new characters, 7 at start
    int32_t tabwidth;     // 8 at start
    bool attrnext;        // the previous character was 14: this one is an attribute
};
extern ConsoleState Console;

void consoleprintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
void consoleprintat(int32_t column, int32_t row, const char *format, ...) __attribute__((format(printf, 3, 4)));
uint32_t consolewrite(const char *text);   // takes no lock; answers the cursor
void consoleclear();
void consolesetattr(uint8_t attribute);
void consolescroll();
