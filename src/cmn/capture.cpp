#include "cmn/capture.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {
std::atomic<CaptureSink> Sink{nullptr};
}

void captureprintf(const char *format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (CaptureSink sink = Sink.load()) {
        sink(text);
        return;
    }
    fputs(text, stdout);
    fflush(stdout);
}

CaptureSink setcapturesink(CaptureSink sink) { return Sink.exchange(sink); }
