// Pixel formats and shape types, the colour tables paletted shapes carry,
// and the conversions between them: single values, rows and whole shapes,
// plus the bilinear kernels of scaled drawing.
#pragma once
#include <array>
#include <cstdint>

struct ShapeHeader;

// Shape types (the low 7 bits of a ShapeHeader's type byte).
enum : uint8_t {
    SHAPE_16 = 120,     // 5-6-5
    SHAPE_1 = 121,
    SHAPE_4 = 122,      // two indices a byte, the even pixel in the low nibble
    SHAPE_8 = 123,
    SHAPE_32 = 125,     // premultiplied ARGB
    SHAPE_15 = 126,     // 1-5-5-5, bit 15 opaque
    SHAPE_24 = 127,     // blue, green, red
    SHAPE_4444 = 109,
    SHAPE_4P = 64,      // as 122, 123, 127 and 121 with rows padded to 16 bits
    SHAPE_8P = 65,
    SHAPE_15X = 66,     // 1-5-5-5 with red and blue exchanged, rows padded
    SHAPE_24P = 67,
    SHAPE_1P = 68,
    CLUT_VGA = 34,      // red, green, blue of 0..63
    CLUT_15X = 35,      // 1-5-5-5 with red and blue exchanged
    CLUT_RGB = 36,      // red, green, blue bytes
    CLUT_16 = 41,
    CLUT_ARGB = 42,
    CLUT_A16 = 44,      // alpha in 24..31, 5-6-5 in 0..15
    CLUT_15 = 45,
    CLUT_A15 = 46,      // alpha in 24..31, 5-5-5 in 0..15
    SHAPE_PACKED = 0x80,
};

// Bits per pixel of each type, 0 for no valid type.
extern const std::array<uint8_t, 128> ShapeDepthTable;
// The next type on the way from a source kind (row) to a target kind.
extern const uint8_t ConvertRoute[8][8];
// The rasteriser's index map; the identity until shape conversions change it.
extern std::array<uint8_t, 256> RemapTable;

inline int32_t shapedepth(uint32_t type) { return ShapeDepthTable[type & 127]; }
// Conversion kind 0..7 of a type, -1 for a type that cannot be converted.
int32_t shapekind(uint32_t type);
bool isclutype(uint32_t type);
// Bytes per entry of a colour table of that type, 0 for another type.
int32_t clutentrybytes(uint32_t type);

// ---- single values ----
// Inline: the row converters and blends run them once a pixel.
inline uint16_t argbto565(uint32_t c, bool keeptransparency) {
    if (keeptransparency && (c >> 24) < 64)
        return 0;
    uint32_t v = ((c >> 19) & 31) << 11 | ((c >> 10) & 63) << 5 | ((c >> 3) & 31);
    return uint16_t(keeptransparency && v == 0 ? 1 : v);   // opaque black is not the transparent 0
}
inline uint16_t argbto1555(uint32_t c, bool keeptransparency) {
    if (keeptransparency ? (c >> 24) < 64 : c == 0)
        return 0;
    return uint16_t(0x8000 | ((c >> 19) & 31) << 10 | ((c >> 11) & 31) << 5 | ((c >> 3) & 31));
}
inline uint16_t argbto4444(uint32_t c) {
    return uint16_t((c >> 28) << 12 | ((c >> 20) & 15) << 8 | ((c >> 12) & 15) << 4 | ((c >> 4) & 15));
}
// The fields shifted up without filling their low bits; the value 0 is ARGB 0.
inline uint32_t rgb565toargb(uint32_t v) {
    v &= 0xFFFF;
    return v ? 0xFF000000u | (v >> 11) << 19 | ((v >> 5) & 63) << 10 | (v & 31) << 3 : 0;
}
inline uint32_t rgb1555toargb(uint32_t v) {
    v &= 0xFFFF;
    return v ? 0xFF000000u | ((v >> 10) & 31) << 19 | ((v >> 5) & 31) << 11 | (v & 31) << 3 : 0;
}
inline uint32_t rgb4444toargb(uint32_t v) {
    v &= 0xFFFF;
    if (!v)
        return 0;
    return ((v >> 12) * 17) << 24 | (((v >> 8) & 15) * 17) << 16 | (((v >> 4) & 15) * 17) << 8 | (v & 15) * 17;
}
inline uint16_t rgb565to1555(uint32_t v) { return uint16_t(((v & 0xFFC0) >> 1) | (v & 31)); }
inline uint16_t rgb1555to565(uint32_t v) { return uint16_t(((v & 0x7FE0) << 1) | (v & 31)); }
inline uint16_t rgb565to4444(uint32_t v) {
    v &= 0xFFFF;
    return v ? uint16_t(0xF000 | (v >> 12) << 8 | ((v >> 7) & 15) << 4 | ((v >> 1) & 15)) : 0;
}
inline uint16_t swap1555(uint32_t v) {
    return uint16_t((v & 0x83E0) | ((v >> 10) & 31) | ((v & 31) << 10));
}

// ARGB of a value of the current window's depth. An index outside the
// palette is reported and reads as 0.
uint32_t getargb(uint32_t value);
// A value of the current window's depth for an ARGB colour.
uint32_t argbtopixel(uint32_t argb);

// ---- colour tables ----
// The shape's attached colour table, or null.
const ShapeHeader *getshapeclut(const ShapeHeader *shape);
// 256 ARGB entries: the palette, the table itself (type 42) or buffer.
const uint32_t *getclutptr(const ShapeHeader *shape, uint32_t buffer[256]);
const uint16_t *getclut16ptr(const ShapeHeader *shape, uint16_t buffer[256]);
const uint32_t *getclut16aptr(const ShapeHeader *shape, uint32_t buffer[256]);

// The entries of a colour-table block itself as ARGB (at most 256, the rest
// 0): how many, or -1 for a type no reader knows.
int32_t readclut(const ShapeHeader *table, uint32_t out[256]);

// Triplets to ARGB with alpha 255, and back.
void rgbtoargb(const uint8_t *rgb, uint32_t *argb, int32_t count);
void argbtorgb(const uint32_t *argb, uint8_t *rgb, int32_t count);
void argbtorgb63(const uint32_t *argb, uint8_t *rgb, int32_t count);

// ---- rows and shapes ----
using RowRoutine = void (*)(const uint8_t *source, uint8_t *destination, int32_t count);

// A converter straight from the shape's type to target, or null when the
// route needs more than one step. For paletted sources going deeper it
// fills the converted colour table first.
RowRoutine getrowconverter(const ShapeHeader *shape, uint32_t target, bool keeptransparency);
// The row routine that runs the converter set by setconvertedrow into a
// buffer and then the row routine from it, in pieces for long rows.
void convertedrow(const uint8_t *source, uint8_t *destination, int32_t count);
void setconvertedrow(RowRoutine converter, RowRoutine routine, int32_t sourcebits, int32_t middlebits,
                     int32_t destinationbits);

// A new shape block of the target type (the caller purges it), or null.
ShapeHeader *convertshapetypex(const ShapeHeader *shape, uint32_t target, bool uselibrarypalette,
                               bool keeptransparency);
ShapeHeader *convertshapetype(const ShapeHeader *shape, uint32_t target);
ShapeHeader *convertshapedepth(const ShapeHeader *shape, int32_t bpp);

// Two 4-bit coverages a source byte (the first in the high nibble) over two
// 8-bit pixels: each becomes table[coverage * 256 + pixel].
void blend4to8(const uint8_t *table, const uint8_t *source, uint8_t *destination, int32_t bytesperrow,
               int32_t height, int32_t sourceskip, int32_t destinationskip);

// Bilinear kernels, entry fv * 8 + fu by the eighths of the sample position:
// 0..63 on 32-bit pixels, 64..127 on 8-bit pixels through table.
using BilinearKernel = uint32_t (*)(uint32_t first, const uint8_t *pixel, int32_t rowbytes, const uint32_t *table);
extern const std::array<BilinearKernel, 128> BilinearKernels;
