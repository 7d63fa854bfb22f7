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

// VGA colours, each 6-bit value times 4: red, green, blue a triplet.
extern const uint8_t DefaultPalette[768];

// Each change is handed on to an 8-bit display; other depths change only
// CurrentPalette.
void setpalette(int32_t first, int32_t count, const uint8_t *rgb);
void setpaletteargb(int32_t first, int32_t count, const uint32_t *argb);
void vgapalette(int32_t first, int32_t count, const uint8_t *rgb63);
void getpalette(int32_t first, int32_t count, uint32_t *argb);
struct DisplayRecord;
void updatedisplaypalette(DisplayRecord *display, int32_t first, int32_t count);
void setwinpalette(DisplayRecord *display);
// A new "inversetbl" block for the 256 colours, or null.
uint8_t *tgainversetable(const uint32_t *argb);
void buildinversetable();
void freeinversetable();
// Loads the colour table a shape header describes into the palette.
struct ShapeHeader;
void setclut(const ShapeHeader *shape);
