#include "frontend/format.h"

#include <cstdio>

namespace {

// n in units of 1 / scale, with digits figures after the point. A value of
// magnitude below small drops its leading 0 (".5", ".05"), and so does 0
// itself when shortzero is set (".000" beside "0.0"); a negative value
// is its sign and the text of its magnitude, so -5 tenths reads "-.5" rather
// than the ".-5" that formatting the signed parts separately would give.
void fraction(char *buffer, int32_t n, uint32_t scale, int32_t digits, uint32_t small, bool shortzero) {
    uint32_t m = n < 0 ? uint32_t(0) - uint32_t(n) : uint32_t(n);
    const char *sign = n < 0 ? "-" : "";
    if (m < small && (m != 0 || shortzero))
        snprintf(buffer, FE_NUMBERTEXT, "%s.%0*u", sign, digits, m);
    else
        snprintf(buffer, FE_NUMBERTEXT, "%s%u.%0*u", sign, m / scale, digits, m % scale);
}

}  // namespace

int32_t FE_SafeDiv(int32_t a, int32_t b) {
    if (b == 0) return 0;
    if (b == -1 && a == INT32_MIN) return INT32_MAX;
    return a / b;
}

void FE_FormatInt(char *buffer, int32_t n) { snprintf(buffer, FE_NUMBERTEXT, "%d", n); }
void FE_FormatTenths(char *buffer, int32_t n) { fraction(buffer, n, 10, 1, 10, false); }
void FE_FormatHundredths(char *buffer, int32_t n) { fraction(buffer, n, 100, 2, 10, false); }
void FE_FormatThousandths(char *buffer, int32_t n) { fraction(buffer, n, 1000, 3, 1000, true); }
