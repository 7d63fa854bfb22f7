// The front end's number texts: every statistic, rate and count that a screen
// shows is written by one of these, so all screens agree on how .300 or 7.1
// look. Each writes at most FE_NUMBERTEXT bytes, its NUL included.
#pragma once
#include <cstdint>

constexpr uint32_t FE_NUMBERTEXT = 16;

// a / b truncated toward zero; 0 when b is 0 (and for the one quotient that
// does not fit, INT32_MIN / -1, which reads as INT32_MAX).
int32_t FE_SafeDiv(int32_t a, int32_t b);

void FE_FormatInt(char *buffer, int32_t n);
// n tenths: ".5", "1.5", "0.0".
void FE_FormatTenths(char *buffer, int32_t n);
// n hundredths: ".05", "0.50", "1.25", "0.00".
void FE_FormatHundredths(char *buffer, int32_t n);
// n thousandths: ".000", ".333", "2.000".
void FE_FormatThousandths(char *buffer, int32_t n);
