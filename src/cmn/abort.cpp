/*
 * Remembers the place of the last noted error and ends the program with a formatted message, or
 * hands that message to an installed handler.
 */
#include "cmn/abort.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

ErrorSiteRecord ErrorSite;
std::atomic<int32_t> AbortOnError{1};

namespace {
std::atomic<FatalExitHandler> g_handler{nullptr};
}

// Keeps the pointers, not copies, so both strings must outlive the record, as literals do.
void seterrorsite(const char *file, const char *function, int32_t line) {
    ErrorSite.file.store(file, std::memory_order_relaxed);
    ErrorSite.function.store(function, std::memory_order_relaxed);
    ErrorSite.line.store(line, std::memory_order_relaxed);
}

void MAIN_FatalExit(const char *format, ...) {
    char message[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    // If the handler returns, so does this function: the caller runs on, with no exit and nothing
    // written to stderr.
    if (FatalExitHandler handler = g_handler.load()) {
        handler(message);
        return;
    }
    const char *file = ErrorSite.file.load(std::memory_order_relaxed);
    const char *function = ErrorSite.function.load(std::memory_order_relaxed);
    fprintf(stderr, "velmora: fatal error in %s (%s, line %d):\n%s", function ? function : "?",
            file ? file : "?", ErrorSite.line.load(std::memory_order_relaxed), message);
    fflush(stderr);
    std::exit(1);
}

// Hands back the previous handler so that a caller can restore it.
FatalExitHandler setfatalexithandler(FatalExitHandler handler) { return g_handler.exchange(handler); }

void exitprogram() { std::exit(0); }
