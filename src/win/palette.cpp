#include "win/palette.h"

#include <array>

uint32_t CurrentPalette[256];
uint8_t *InverseTable = nullptr;

namespace {
constexpr std::array<uint8_t, 256> usablemask() {
    std::array<uint8_t, 256> m{};
    for (int i = 0; i < 254; ++i)
        m[i] = 1;
    return m;
}
}  // namespace

std::array<uint8_t, 256> InverseColourMask = usablemask();

uint8_t nearestcolour(uint32_t argb) {
    int32_t r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
    int32_t best = 99999, found = 0;
    for (int32_t i = 0; i < 256; ++i) {
        if (!InverseColourMask[i])
            continue;
        uint32_t p = CurrentPalette[i];
        int32_t dr = int32_t((p >> 16) & 255) - r, dg = int32_t((p >> 8) & 255) - g, db = int32_t(p & 255) - b;
        int32_t d = dr * dr + dg * dg + db * db;
        if (d < best) {
            best = d;
            found = i;
        }
    }
    return uint8_t(found);
}
