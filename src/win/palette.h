// The library's one 256-entry palette in ARGB form, which paletted drawing
// and colour matching read, and the inverse table from 15-bit colours to its
// nearest entries.
#pragma once
#include <array>
#include <cstdint>

extern uint32_t CurrentPalette[256];
// 32768 bytes indexed by r5 << 10 | g5 << 5 | b5, or null before one is built.
extern uint8_t *InverseTable;
// 1 for every entry colour matching may choose (all but 254 and 255).
extern std::array<uint8_t, 256> InverseColourMask;

// The index of the nearest usable palette entry (squared distance below
// 99999, the first of equal ones); 0 when none is that near.
uint8_t nearestcolour(uint32_t argb);
