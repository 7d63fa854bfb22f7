#include "frontend/format.h"

#include <cstdio>
#include <cstdlib>

namespace {

// A negative value is written as its sign and the text of its magnitude, so
// -5 tenths reads "-.5" rather than the ".-5" that formatting the signed
// parts separately would give.
uint32_t signprefix(char *&buffer, int32_t n) {
    if (n >= 0) return uint32_t(n);
    *buffer++ = '-';
    return uint32_t(0) - uint32_t(n);
}

}  // namespace

int32_t FE_SafeDiv(int32_t a, int32_t b) {
    if (b == 0) return 0;
    if (b == -1 && a == INT32_MIN) return INT32_MAX;
    return a / b;
}

void FE_FormatInt(char *buffer, int32_t n) { snprintf(buffer, FE_NUMBERTEXT, "%d", n); }

void FE_FormatTenths(char *buffer, int32_t n) {
    uint32_t m = signprefix(buffer, n);
    if (m != 0 && m < 10)
        snprintf(buffer, FE_NUMBERTEXT - 1, ".%u", m);
    else
        snprintf(buffer, FE_NUMBERTEXT - 1, "%u.%u", m / 10, m % 10);
}

void FE_FormatHundredths(char *buffer, int32_t n) {
    uint32_t m = signprefix(buffer, n);
    if (m != 0 && m < 10)
        snprintf(buffer, FE_NUMBERTEXT - 1, ".%02u", m);
    else
        snprintf(buffer, FE_NUMBERTEXT - 1, "%u.%02u", m / 100, m % 100);
}

void FE_FormatThousandths(char *buffer, int32_t n) {
    uint32_t m = signprefix(buffer, n);
    if (m < 1000)
        snprintf(buffer, FE_NUMBERTEXT - 1, ".%03u", m);
    else
        snprintf(buffer, FE_NUMBERTEXT - 1, "%u.%03u", m / 1000, m % 1000);
}
