/*
 * Checks the front end's overflow-proof integer division and its number-to-text functions against
 * tables of inputs and exact results.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "frontend/format.h"

TEST(FrontEndFormat, SafeDivTruncatesAndNeverTraps) {
    // Plain C++ division is undefined for a zero divisor and for INT_MIN / -1, whose quotient
    // 2147483648 does not fit; the table expects 0 and INT_MAX.
    struct Case { int32_t a, b, q; } cases[] = {
        {7, 2, 3}, {-7, 2, -3}, {7, -2, -3}, {5, 0, 0}, {0, 0, 0}, {INT_MIN, -1, INT_MAX}, {INT_MIN, 1, INT_MIN},
    };
    for (auto c : cases) EXPECT_EQ(FE_SafeDiv(c.a, c.b), c.q) << c.a << "/" << c.b;
}

TEST(FrontEndFormat, NumberTexts) {
    using Fn = void (*)(char *, int32_t);
    // Numbers count the smallest unit, so 987 tenths read 98.7. A zero whole part is usually
    // dropped (.5, .05), yet 50 hundredths keep it: 0.50.
    struct Case { Fn fn; int32_t n; const char *text; } cases[] = {
        {FE_FormatInt, 0, "0"}, {FE_FormatInt, -42, "-42"}, {FE_FormatInt, INT_MIN, "-2147483648"},
        {FE_FormatTenths, 0, "0.0"}, {FE_FormatTenths, 5, ".5"}, {FE_FormatTenths, 10, "1.0"},
        {FE_FormatTenths, 987, "98.7"}, {FE_FormatTenths, -5, "-.5"}, {FE_FormatTenths, -15, "-1.5"},
        {FE_FormatHundredths, 0, "0.00"}, {FE_FormatHundredths, 5, ".05"}, {FE_FormatHundredths, 50, "0.50"},
        {FE_FormatHundredths, 125, "1.25"}, {FE_FormatHundredths, -5, "-.05"},
        {FE_FormatThousandths, 0, ".000"}, {FE_FormatThousandths, 333, ".333"},
        {FE_FormatThousandths, 1000, "1.000"}, {FE_FormatThousandths, 2000, "2.000"},
        {FE_FormatThousandths, -250, "-.250"},
        {FE_FormatThousandths, INT_MIN, "-2147483.648"}, {FE_FormatTenths, INT_MIN, "-214748364.8"},
    };
    for (auto c : cases) {
        char buffer[FE_NUMBERTEXT + 8];
        // No zero byte is left beforehand, so the terminator must come from the function.
        memset(buffer, 'x', sizeof buffer);
        c.fn(buffer, c.n);
        EXPECT_STREQ(buffer, c.text) << c.n;
        // Strictly less, so the terminator fits in FE_NUMBERTEXT too.
        EXPECT_LT(strlen(buffer), FE_NUMBERTEXT);
    }
}
