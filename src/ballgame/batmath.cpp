#include "ballgame/batmath.h"

#include <cstdlib>

namespace {
int32_t unit(int64_t v) { return int32_t(v < 0 ? 0 : v > 0x10000 ? 0x10000 : v); }
}  // namespace

int32_t BATTING_Lerp(int32_t t, int32_t a, int32_t b) {
    int64_t span = int64_t(b) - a;
    return int32_t(a + ((span * unit(t) + 0x8000) >> 16));
}

int32_t BATTING_InvLerp(int32_t x, int32_t a, int32_t b) {
    // The operands are halved together until the difference fits the
    // quotient's 16-bit shift; the results depend on that lost precision.
    int64_t xx = x, aa = a, bb = b;
    while (std::llabs(xx - aa) >= 0x8000) {
        xx >>= 1;
        aa >>= 1;
        bb >>= 1;
    }
    if (aa == bb) return unit(a);
    return unit((xx - aa) * 65536 / (bb - aa));
}
