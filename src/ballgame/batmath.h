// The batting code's 16.16 interpolation, shared by every rule that turns a
// measure into a chance or a factor.
#pragma once
#include <cstdint>

// a + (b - a) x t, t clamped to 0..1.0 first; the product rounds half up.
int32_t BATTING_Lerp(int32_t t, int32_t a, int32_t b);
// (x - a) / (b - a) clamped to 0..1.0; a (clamped) when a equals b.
int32_t BATTING_InvLerp(int32_t x, int32_t a, int32_t b);
