// The sky behind the park: a gradient from the horizon up to 18 degrees of
// elevation, the top colour above it, a horizon band down to the first row
// where ground can appear and the park's backdrop below that; nothing under
// a closed dome. Colours by the conditions index.
#pragma once
#include <cstdint>

struct SkyStateRecord {
    float horizon[3], top[3];   // red, green, blue 0..255
    int32_t dome;
    int32_t ready;              // 0: the first frame after set-up draws no sky
};
extern SkyStateRecord SkyState;

// 0xXXRRGGBB, horizon then top, by conditions index 0..5.
extern const uint32_t SkyColours[6][2];

int32_t SKY_AngleToRow(int32_t angle);
