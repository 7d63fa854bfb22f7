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
