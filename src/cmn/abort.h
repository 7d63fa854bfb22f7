// The abort convention: a misused library routine records where it is and
// hands a printf-style message to the game's fatal-exit routine, which may
// return; the site then goes on with its failure value.
#pragma once
#include <atomic>
#include <cstdint>

// The last reporting site. Any thread may write it without a lock, so the
// words are relaxed atomics; nothing clears them.
struct ErrorSiteRecord {
    std::atomic<const char *> file{nullptr};       // source path without extension, "win\threads"
    std::atomic<const char *> function{nullptr};
    std::atomic<int32_t> line{0};
};
extern ErrorSiteRecord ErrorSite;

// 1 at start: run-time failures (memory, loaders, archives, packed data) are
// reported only while it is set. Misuse is reported whatever it says.
extern std::atomic<int32_t> AbortOnError;

void seterrorsite(const char *file, const char *function, int32_t line);
#define ERROR_SITE(file, function) seterrorsite((file), (function), __LINE__)

// The game's fatal-exit routine. The library only formats the message and
// passes it to the installed handler; the game installs its own at start-up
// and tests install a catcher. Without one the message goes to stderr and
// the program ends through the exit list with status 1.
void MAIN_FatalExit(const char *format, ...) __attribute__((format(printf, 1, 2)));
using FatalExitHandler = void (*)(const char *message);
FatalExitHandler setfatalexithandler(FatalExitHandler handler);   // answers the previous one

// Ends the program with status 0 through the exit list, where every library
// start-up routine registered its shut-down routine.
[[noreturn]] void exitprogram();
