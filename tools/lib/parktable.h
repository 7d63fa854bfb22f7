// The one table of the generated ballparks' dimensions, by stadium index.
#pragma once
#include <cstdint>

struct ParkDimensions {
    int16_t leftline, leftcentre, centre, rightcentre, rightline;   // feet from home to the fence
    int16_t wallfeet16;          // outfield wall height in field units (1/16 ft)
    int16_t foulfeet;            // foul ground beside the lines, feet
    int16_t backstop;            // home plate to the backstop, feet
};
extern const ParkDimensions ParkTable[33];

// How each generated park looks, beside its dimensions: the seats' colour,
// whether the stands behind the infield have an upper deck, the light
// towers round the park (none under a dome) and the crowd's density.
struct ParkLook {
    uint32_t seat;               // 0xRRGGBB
    uint8_t upperdeck;           // 0 or 1
    uint8_t towers;              // 0, 4 or 6
    uint8_t crowd;               // people in 16 seats, 0..16
    uint8_t lowerrows;           // depth of the lower deck in tens of feet (4..8)
};
extern const ParkLook ParkLooks[33];
