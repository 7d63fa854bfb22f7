// A checker's refusal of a file or block: the reason written into the
// caller's buffer (when it gave one) and 0, the value every checker returns
// for "refused", so a check can end with one call.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <cstdio>

__attribute__((format(printf, 3, 4))) inline int32_t CMN_Refuse(char *why, uint32_t size, const char *format, ...) {
    if (why && size) {
        va_list args;
        va_start(args, format);
        vsnprintf(why, size, format, args);
        va_end(args);
    }
    return 0;
}
