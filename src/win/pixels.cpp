/*
 * Converts pixels, rows and whole shapes between the colour formats, and supplies the colour
 * tables and blending kernels that drawing needs. ConvertRoute gives the next format for a pair of
 * source and target kinds, and converterfor the row routine for that step; convertshapetypex
 * follows the route over several steps, while getrowconverter accepts only a single one. Both load
 * g_clut for a converter that goes from palette indices to direct colour. That table and the
 * convertedrow settings are shared globals, so one paletted conversion has to finish before
 * another is set up.
 */
#include "win/pixels.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "cmn/abort.h"
#include "cmn/bytes.h"
#include "cmn/memory.h"
#include "win/palette.h"
#include "win/pixelio.h"
#include "win/shape.h"
#include "win/window.h"

namespace {

constexpr const char *SITE = "win\\pixels";

// Bits per pixel by type; types without an entry stay 0, which getshapeclut treats as invalid. The
// 15-bit formats say 15 although a pixel takes two bytes, so size calculations have to round up to
// 16.
constexpr std::array<uint8_t, 128> depthtable() {
    std::array<uint8_t, 128> t{};
    t[SHAPE_16] = 16;
    t[SHAPE_1] = 1;
    t[SHAPE_4] = 4;
    t[SHAPE_8] = 8;
    t[SHAPE_32] = 32;
    t[SHAPE_15] = 15;
    t[SHAPE_24] = 24;
    t[SHAPE_4444] = 16;
    t[SHAPE_4P] = 4;
    t[SHAPE_8P] = 8;
    t[SHAPE_24P] = 24;
    t[SHAPE_1P] = 1;
    t[SHAPE_15X] = 15;
    t[CLUT_VGA] = 24;
    t[CLUT_RGB] = 24;
    t[CLUT_16] = 16;
    t[CLUT_ARGB] = 32;
    t[CLUT_A16] = 32;
    t[CLUT_15] = 15;
    t[CLUT_A15] = 32;
    return t;
}

constexpr std::array<uint8_t, 256> identitymap() {
    std::array<uint8_t, 256> m{};
    for (int i = 0; i < 256; ++i)
        m[i] = uint8_t(i);
    return m;
}

// The even pixel sits in the low half of the byte: 0x21 holds pixel 0 as 1 and pixel 1 as 2.
inline uint32_t nibble(const uint8_t *row, int32_t i) { return (i & 1) ? row[i >> 1] >> 4 : row[i >> 1] & 15; }

// The current paletted source's colour table, as ARGB or as 16-bit values
// of the target format; the paletted row converters read it.
uint32_t g_clut[256];

uint32_t rgbfrom(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | r << 16 | g << 8 | b; }

// The inverse table has five bits a channel, so green loses its lowest bit. Without a table each
// pixel costs a full palette search.
uint8_t index8of565(uint32_t v) {
    uint32_t r5 = v >> 11, g6 = (v >> 5) & 63, b5 = v & 31;
    if (InverseTable)
        return InverseTable[r5 << 10 | (g6 >> 1) << 5 | b5];
    return nearestcolour(rgb565toargb(v) | 0xFF000000u);
}

// ---- row converters ----
template <int Bytes>
void copyrow(const uint8_t *s, uint8_t *d, int32_t n) {
    memcpy(d, s, size_t(n) * Bytes);
}
void copy4(const uint8_t *s, uint8_t *d, int32_t n) { memcpy(d, s, size_t(n + 1) / 2); }

void c4to8(const uint8_t *s, uint8_t *d, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        d[i] = uint8_t(nibble(s, i));
}
// g_clut must already hold values of the 16-bit target, which clutformat arranges; this routine
// does not know which format it writes.
void c4to16(const uint8_t *s, uint8_t *d, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        st16(d + 2 * i, g_clut[nibble(s, i)]);
}
// Only the low four bits of each index survive. Pixels 1, 2, 3 become 0x21 and 0x03, the spare
// half of the last byte being cleared.
void c8to4(const uint8_t *s, uint8_t *d, int32_t n) {
    for (int32_t i = 0; i + 1 < n; i += 2)
        d[i >> 1] = uint8_t((s[i] & 15) | (s[i + 1] & 15) << 4);
    if (n & 1)
        d[n >> 1] = uint8_t(s[n - 1] & 15);
}
void c8to16(const uint8_t *s, uint8_t *d, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        st16(d + 2 * i, g_clut[s[i]]);
}
void c8to24(const uint8_t *s, uint8_t *d, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        st24(d + 3 * i, g_clut[s[i]]);
}
void c8to32(const uint8_t *s, uint8_t *d, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        st32(d + 4 * i, g_clut[s[i]]);
}
template <uint32_t (*F)(uint32_t)>
void c16to16(const uint8_t *s, uint8_t *d, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        st16(d + 2 * i, F(ld16(s + 2 * i)));
}
template <uint32_t (*F)(uint32_t)>
void c16to32(const uint8_t *s, uint8_t *d, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        st32(d + 4 * i, F(ld16(s + 2 * i)));
}
// These wrappers have the exact uint32_t(uint32_t) signature that c16to16 needs, since its
// template argument accepts no pointer to a function of another type.
uint32_t f1555to565(uint32_t v) { return rgb1555to565(v); }
uint32_t f565to1555(uint32_t v) { return rgb565to1555(v); }
uint32_t fswap(uint32_t v) { return swap1555(v); }
uint32_t f565to4444(uint32_t v) { return rgb565to4444(v); }
void c565to8(const uint8_t *s, uint8_t *d, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        d[i] = index8of565(ld16(s + 2 * i));
}
void c565to24(const uint8_t *s, uint8_t *d, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        st24(d + 3 * i, rgb565toargb(ld16(s + 2 * i)));
}
void c24to32(const uint8_t *s, uint8_t *d, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        st32(d + 4 * i, 0xFF000000u | ld24(s + 3 * i));
}
template <bool Keep>
void c32to565(const uint8_t *s, uint8_t *d, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        st16(d + 2 * i, argbto565(ld32(s + 4 * i), Keep));
}
template <bool Keep>
void c32to1555(const uint8_t *s, uint8_t *d, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        st16(d + 2 * i, argbto1555(ld32(s + 4 * i), Keep));
}
void c32to24(const uint8_t *s, uint8_t *d, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        st24(d + 3 * i, ld32(s + 4 * i));
}
void c32to4444(const uint8_t *s, uint8_t *d, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        st16(d + 2 * i, argbto4444(ld32(s + 4 * i)));
}

// The row converter of one route step from a source kind to the next type.
RowRoutine converterfor(int32_t kind, uint32_t next, bool keep) {
    // Kinds are the numbers shapekind returns. The same format on both sides gives a plain copy,
    // and a pair without a direct step falls out of the switch to null.
    switch (kind) {
    case 0:
        switch (next) {
        case SHAPE_4: return copy4;
        case SHAPE_8: return c4to8;
        case SHAPE_15: case SHAPE_16: return c4to16;
        }
        break;
    case 1:
        switch (next) {
        case SHAPE_4: return c8to4;
        case SHAPE_8: return copyrow<1>;
        case SHAPE_15: case SHAPE_16: case SHAPE_4444: return c8to16;
        case SHAPE_24: return c8to24;
        case SHAPE_32: return c8to32;
        }
        break;
    case 2:
        switch (next) {
        case SHAPE_16: return c16to16<f1555to565>;
        case SHAPE_15: return copyrow<2>;
        case SHAPE_32: return c16to32<rgb1555toargb>;
        case SHAPE_15X: return c16to16<fswap>;
        }
        break;
    case 3:
        switch (next) {
        case SHAPE_8: return c565to8;
        case SHAPE_15: return c16to16<f565to1555>;
        case SHAPE_16: return copyrow<2>;
        case SHAPE_24: return c565to24;
        case SHAPE_32: return c16to32<rgb565toargb>;
        case SHAPE_4444: return c16to16<f565to4444>;
        }
        break;
    case 4:
        switch (next) {
        case SHAPE_32: return c24to32;
        case SHAPE_24: return copyrow<3>;
        }
        break;
    case 5:
        switch (next) {
        case SHAPE_16: return keep ? c32to565<true> : c32to565<false>;
        case SHAPE_15: return keep ? c32to1555<true> : c32to1555<false>;
        case SHAPE_24: return c32to24;
        case SHAPE_32: return copyrow<4>;
        case SHAPE_4444: return c32to4444;
        }
        break;
    case 6:
        switch (next) {
        case SHAPE_32: return c16to32<rgb4444toargb>;
        case SHAPE_4444: return copyrow<2>;
        }
        break;
    case 7:
        switch (next) {
        case SHAPE_15: return c16to16<fswap>;
        case SHAPE_15X: return copyrow<2>;
        }
        break;
    }
    return nullptr;
}

// Turns the ARGB entries of g_clut into the 16-bit format of the next type.
void clutformat(uint32_t next, int32_t count, bool keep) {
    // For 24-bit and 32-bit targets the entries are left as ARGB. The change is made in place, so
    // g_clut has to be reloaded with ARGB before another call.
    for (int32_t i = 0; i < count; ++i) {
        uint32_t c = g_clut[i];
        if (next == SHAPE_16)
            g_clut[i] = argbto565(c, keep);
        else if (next == SHAPE_15)
            g_clut[i] = argbto1555(c, keep);
        else if (next == SHAPE_4444)
            g_clut[i] = argbto4444(c);
    }
}

// The state convertedrow runs with.
RowRoutine g_converter = nullptr;
RowRoutine g_routine = nullptr;
int32_t g_sourcebits = 8, g_middlebits = 8, g_destbits = 8;
constexpr int32_t CONVERTBUFFER = 6400;

}  // namespace

const std::array<uint8_t, 128> ShapeDepthTable = depthtable();
// Rows are source kinds and columns target kinds, in the order of shapekind; an entry is the type
// to convert to next. An entry equal to the target is the last step, any other is an intermediate
// whose own row is looked up next. A new kind needs a row and a column here and its cases in
// converterfor.
const uint8_t ConvertRoute[8][8] = {
    {122, 123, 126, 120, 123, 123, 123, 126}, {122, 123, 126, 120, 127, 125, 109, 126},
    {120, 120, 126, 120, 120, 125, 125, 66},  {123, 123, 126, 120, 127, 125, 109, 126},
    {125, 125, 125, 125, 127, 125, 125, 125}, {120, 120, 126, 120, 127, 125, 109, 126},
    {125, 125, 125, 125, 125, 125, 109, 125}, {126, 126, 126, 126, 126, 126, 126, 66},
};
std::array<uint8_t, 256> RemapTable = identitymap();

// Only the low seven bits count, so a flag above them does not matter. Types that have no row in
// ConvertRoute, such as SHAPE_1 and the colour tables, give -1.
int32_t shapekind(uint32_t type) {
    switch (type & 127) {
    case SHAPE_4: case SHAPE_4P: return 0;
    case SHAPE_8: case SHAPE_8P: return 1;
    case SHAPE_15: return 2;
    case SHAPE_16: return 3;
    case SHAPE_24: case SHAPE_24P: return 4;
    case SHAPE_32: return 5;
    case SHAPE_4444: return 6;
    case SHAPE_15X: return 7;
    default: return -1;
    }
}

bool isclutype(uint32_t type) { return clutentrybytes(type) != 0; }

int32_t clutentrybytes(uint32_t type) {
    switch (type & 127) {
    case CLUT_VGA: case CLUT_RGB: return 3;
    case CLUT_15X: case CLUT_16: case CLUT_15: return 2;
    case CLUT_ARGB: case CLUT_A16: case CLUT_A15: return 4;
    default: return 0;
    }
}

// ---- single values ----

uint32_t getargb(uint32_t value) {
    // The meaning of value depends on the depth of the current window. With AbortOnError off, an
    // oversized value is cut to 15 or 16 bits or, for an index, answered with 0.
    int32_t bpp = CurrentWindow.bpp;
    switch (bpp) {
    case 15:
        if (value > 0xFFFF && AbortOnError.load()) {
            ERROR_SITE(SITE, "getargb");
            MAIN_FatalExit("getargb - INVALID 15 BIT COLOUR.\nCURRENT WINDOW BPP %d. REQUESTED ARGB FOR COLOUR %d "
                           "($%x).\n",
                           bpp, int32_t(value), value);
        }
        // Channels go to the top of their bytes with the low bits zero, so white 0xFFFF becomes
        // 0xFFF8F8F8. Bit 15 alone decides alpha.
        return ((value & 0x8000) ? 0xFF000000u : 0) | ((value >> 10) & 31) << 19 | ((value >> 5) & 31) << 11 |
               (value & 31) << 3;
    case 16:
        if (value > 0xFFFF && AbortOnError.load()) {
            ERROR_SITE(SITE, "getargb");
            MAIN_FatalExit("getargb - INVALID 16 BIT COLOUR.\nCURRENT WINDOW BPP %d. REQUESTED ARGB FOR COLOUR %d "
                           "($%x).\n",
                           bpp, int32_t(value), value);
        }
        // The mask keeps stray high bits out of red, which is shifted without a mask of its own.
        // These pixels carry no alpha bit, so 0 alone becomes fully transparent.
        value &= 0xFFFF;
        return (value ? 0xFF000000u : 0) | (value >> 11) << 19 | ((value >> 5) & 63) << 10 | (value & 31) << 3;
    case 24:
    case 32:
        return value;
    default:
        if (value > 255) {
            // Nothing past the palette is read.
            if (AbortOnError.load()) {
                ERROR_SITE(SITE, "getargb");
                MAIN_FatalExit("getargb - INVALID COLOUR INDEX.\nCURRENT WINDOW BPP %d. REQUESTED ARGB FOR COLOUR "
                               "INDEX %d ($%x).\n",
                               bpp, int32_t(value), value);
            }
            return 0;
        }
        return CurrentPalette[value];
    }
}

uint32_t argbtopixel(uint32_t c) {
    int32_t bpp = CurrentWindow.bpp;
    uint32_t r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
    if (bpp <= 8) {
        if (InverseTable)
            return InverseTable[(r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)];
        return nearestcolour(c);
    }
    // A colour that is not zero gets bit 15 set, so opaque black 0xFF000000 becomes 0x8000 and
    // stays distinct from the transparent 0.
    if (bpp == 15)
        return c ? 0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3) : 0;
    if (bpp == 16)
        return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    if (bpp < 24)
        return 0;
    return c;
}

// ---- colour tables ----

const ShapeHeader *getshapeclut(const ShapeHeader *shape) {
    if (!shape)
        return nullptr;
    uint32_t type = shape->type & 127;
    if (!ShapeDepthTable[type] && !isclutype(type) && AbortOnError.load()) {
        ERROR_SITE(SITE, "getshapeclut");
        MAIN_FatalExit("getshapeclut - INVALID SHAPE TYPE ($%02x)\n", shape->type);
    }
    const ShapeHeader *at = shape;
    // Each offset counts from the header that holds it, so the pointer moves along the chain. The
    // hop limit ends a chain that loops. The shape itself is not tested, only what is attached to
    // it.
    for (int32_t hop = 0; hop < SHAPE_MAXATTACH; ++hop) {
        uint32_t offset = shapeattach(at);
        if (!offset)
            return nullptr;
        at = reinterpret_cast<const ShapeHeader *>(reinterpret_cast<const uint8_t *>(at) + offset);
        if (isclutype(at->type))
            return at;
    }
    return nullptr;
}

namespace {

// Colour-table entries as ARGB into out (count at most 256); false for a
// type no reader knows.
bool clutargb(const ShapeHeader *t, uint32_t out[256], int32_t &count) {
    const uint8_t *e = reinterpret_cast<const uint8_t *>(t) + sizeof(ShapeHeader);
    // For a colour table the width is its number of entries; those past 256 are ignored so that
    // out cannot overflow.
    count = t->width < 256 ? t->width : 256;
    uint32_t type = t->type & 127;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t c;
        switch (type) {
        case CLUT_VGA: {
            // Scales 0 to 63 onto 0 to 255 with rounding: 32 gives (8160 + 32) / 63 = 130 and 63
            // gives 255. Entry 255 gets alpha 0 and so is transparent.
            uint32_t r = (e[3 * i] * 255u + 32) / 63, g = (e[3 * i + 1] * 255u + 32) / 63,
                     b = (e[3 * i + 2] * 255u + 32) / 63;
            c = (i == 255 ? 0 : 0xFF000000u) | (r & 255) << 16 | (g & 255) << 8 | (b & 255);
            break;
        }
        case CLUT_RGB:
            c = (i == 255 ? 0 : 0xFF000000u) | uint32_t(e[3 * i]) << 16 | uint32_t(e[3 * i + 1]) << 8 | e[3 * i + 2];
            break;
        case CLUT_16: c = rgb565toargb(get_le16(e + 2 * i)); break;
        case CLUT_15: c = rgb1555toargb(get_le16(e + 2 * i)); break;
        case CLUT_15X: c = rgb1555toargb(swap1555(get_le16(e + 2 * i))); break;
        case CLUT_ARGB: c = get_le32(e + 4 * i); break;
        case CLUT_A16: {
            // The top byte is alpha and the low 16 bits the 565 colour; the alpha that
            // rgb565toargb returns is masked off so the stored one remains.
            uint32_t v = get_le32(e + 4 * i);
            c = (v & 0xFF000000u) | (rgb565toargb(v & 0xFFFF) & 0xFFFFFF);
            break;
        }
        case CLUT_A15: {
            uint32_t v = get_le32(e + 4 * i);
            c = (v & 0xFF000000u) | (rgb1555toargb((v & 0x7FFF) | 0x8000) & 0xFFFFFF);
            break;
        }
        default: return false;
        }
        out[i] = c;
    }
    return true;
}

}  // namespace

int32_t readclut(const ShapeHeader *table, uint32_t out[256]) {
    int32_t count = 0;
    memset(out, 0, 256 * sizeof(uint32_t));
    return clutargb(table, out, count) ? count : -1;
}

namespace {

void unsupported(const char *function, const char *message, uint32_t type) {
    // Returns normally when AbortOnError is off, so a caller has to leave its buffer in a defined
    // state; the callers here leave it zeroed.
    if (AbortOnError.load()) {
        ERROR_SITE(SITE, function);
        MAIN_FatalExit(message, type);
    }
}

}  // namespace

const uint32_t *getclutptr(const ShapeHeader *shape, uint32_t buffer[256]) {
    // The result is either CurrentPalette itself or the caller's buffer, so it must not outlive
    // the buffer, and in the first case later palette changes show through it.
    const ShapeHeader *t = getshapeclut(shape);
    if (!t)
        return CurrentPalette;
    // Always a full copy: a table of fewer than 256 entries must not let an
    // index read past its end, nor an odd offset read a word unaligned.
    memset(buffer, 0, 256 * sizeof(uint32_t));
    int32_t count;
    if (!clutargb(t, buffer, count)) {
        memset(buffer, 0, 256 * sizeof(uint32_t));
        unsupported("getclutptr", "getclutptr - UNSUPPORTED CLUT TYPE 0x%x\n", t->type);
    }
    if ((t->type & 127) != CLUT_ARGB && count < 256)
        buffer[255] = 0;
    return buffer;
}

const uint16_t *getclut16ptr(const ShapeHeader *shape, uint16_t buffer[256]) {
    const ShapeHeader *t = getshapeclut(shape);
    if (!t) {
        for (int32_t i = 0; i < 256; ++i)
            buffer[i] = argbto565(CurrentPalette[i], true);
        return buffer;
    }
    memset(buffer, 0, 256 * sizeof(uint16_t));
    const uint8_t *e = reinterpret_cast<const uint8_t *>(t) + sizeof(ShapeHeader);
    int32_t count = t->width < 256 ? t->width : 256;
    switch (t->type & 127) {
    case CLUT_16:
        for (int32_t i = 0; i < count; ++i)
            buffer[i] = uint16_t(get_le16(e + 2 * i));
        return buffer;
    case CLUT_A16:
        for (int32_t i = 0; i < count; ++i)
            buffer[i] = uint16_t(get_le32(e + 4 * i));
        break;
    case CLUT_15:
        for (int32_t i = 0; i < count; ++i)
            buffer[i] = rgb1555to565(get_le16(e + 2 * i));
        break;
    case CLUT_A15:
        for (int32_t i = 0; i < count; ++i)
            buffer[i] = rgb1555to565(get_le32(e + 4 * i));
        break;
    case CLUT_15X:
        for (int32_t i = 0; i < count; ++i)
            buffer[i] = swap1555(get_le16(e + 2 * i));
        break;
    case CLUT_VGA:
    case CLUT_RGB:
    case CLUT_ARGB: {
        uint32_t argb[256] = {};
        clutargb(t, argb, count);
        for (int32_t i = 0; i < count; ++i)
            buffer[i] = argbto565(argb[i], true);
        break;
    }
    default: unsupported("getclut16ptr", "getclut16ptr - UNSUPPORTED CLUT TYPE 0x%x\n", t->type);
    }
    buffer[255] = count == 256 ? buffer[255] : 0;
    return buffer;
}

const uint32_t *getclut16aptr(const ShapeHeader *shape, uint32_t buffer[256]) {
    // Each result word carries alpha in the top byte and a 565 colour in the low 16 bits. Except
    // for CLUT_A16 tables, the colour is multiplied by its alpha here.
    const ShapeHeader *t = getshapeclut(shape);
    uint32_t argb[256] = {};
    int32_t count = 256;
    if (!t) {
        memcpy(argb, CurrentPalette, sizeof argb);
    } else if ((t->type & 127) == CLUT_A16) {
        // Entries of this type already have that layout and are taken as stored, without the
        // multiplication.
        memset(buffer, 0, 256 * sizeof(uint32_t));
        const uint8_t *e = reinterpret_cast<const uint8_t *>(t) + sizeof(ShapeHeader);
        count = t->width < 256 ? t->width : 256;
        for (int32_t i = 0; i < count; ++i)
            buffer[i] = get_le32(e + 4 * i);
        return buffer;
    } else if (!clutargb(t, argb, count)) {
        memset(buffer, 0, 256 * sizeof(uint32_t));
        unsupported("getclut16aptr", "getclut16aptr - UNSUPPORTED CLUT TYPE 0x%x\n", t->type);
        return buffer;
    } else if (count < 256) {
        argb[255] = 0;
    }
    for (int32_t i = 0; i < 256; ++i) {
        uint32_t c = argb[i], a = c >> 24;
        // For 0x80FF0000 alpha is 128, red becomes 255 * 128 / 255 = 128, then 16 in five bits,
        // and the word is 0x80008000.
        uint32_t r = ((c >> 16) & 255) * a / 255, g = ((c >> 8) & 255) * a / 255, b = (c & 255) * a / 255;
        buffer[i] = a << 24 | (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    }
    return buffer;
}

void rgbtoargb(const uint8_t *rgb, uint32_t *argb, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        argb[i] = rgbfrom(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
}

void argbtorgb(const uint32_t *argb, uint8_t *rgb, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        rgb[3 * i] = uint8_t(argb[i] >> 16);
        rgb[3 * i + 1] = uint8_t(argb[i] >> 8);
        rgb[3 * i + 2] = uint8_t(argb[i]);
    }
}

void argbtorgb63(const uint32_t *argb, uint8_t *rgb, int32_t count) {
    // The shift is 16, 8 and 0 for red, green and blue, and adding 128 rounds: 128 gives (8064 +
    // 128) / 255 = 32 and 255 gives 63.
    for (int32_t i = 0; i < count; ++i)
        for (int32_t k = 0; k < 3; ++k)
            rgb[3 * i + k] = uint8_t((((argb[i] >> (16 - 8 * k)) & 255) * 63 + 128) / 255);
}

// ---- rows ----

RowRoutine getrowconverter(const ShapeHeader *shape, uint32_t target, bool keep) {
    int32_t sk = shapekind(shape->type), tk = shapekind(target);
    if (sk < 0 || tk < 0)
        return nullptr;
    // A row routine can be handed out only when the route reaches the target in one step; null
    // says that intermediate shapes would be needed.
    uint32_t next = ConvertRoute[sk][tk];
    if (next != (target & 127))
        return nullptr;
    RowRoutine converter = converterfor(sk, next, keep);
    if (converter && shapedepth(shape->type) <= 8 && shapedepth(next) > 8) {
        // getclutptr may return this local buffer, so the colours are copied to g_clut, where they
        // serve the converter until the next paletted setup overwrites them.
        uint32_t buffer[256];
        memcpy(g_clut, getclutptr(shape, buffer), sizeof g_clut);
        clutformat(next, 256, keep);
    }
    return converter;
}

void setconvertedrow(RowRoutine converter, RowRoutine routine, int32_t sourcebits, int32_t middlebits,
                     int32_t destinationbits) {
    // Must run before convertedrow, which calls both routines without a null test. The bit counts
    // step the pointers and size the pieces, so they have to be storage sizes: a 15-bit pixel
    // counts as 16, since 15 would advance too little.
    g_converter = converter;
    g_routine = routine;
    g_sourcebits = sourcebits;
    g_middlebits = middlebits;
    g_destbits = destinationbits;
}

void convertedrow(const uint8_t *source, uint8_t *destination, int32_t count) {
    alignas(16) uint8_t buffer[CONVERTBUFFER];
    // Long rows go through the buffer in pieces of whole bytes on every side.
    int32_t piece = CONVERTBUFFER * 8 / (g_middlebits < 8 ? 8 : g_middlebits);
    // An even count lets a 4-bit row advance by whole bytes. For a 24-bit middle format 51200 / 24
    // = 2133 becomes 2132, which is 1066 bytes of 4-bit pixels. Only the last piece can be odd.
    piece &= ~1;
    while (count > 0) {
        int32_t n = count < piece ? count : piece;
        g_converter(source, buffer, n);
        g_routine(buffer, destination, n);
        source += int64_t(n) * g_sourcebits / 8;
        destination += int64_t(n) * g_destbits / 8;
        count -= n;
    }
}

// ---- whole shapes ----

ShapeHeader *convertshapetypex(const ShapeHeader *shape, uint32_t target, bool uselibrary, bool keep) {
    // Each step makes a new shape and frees the intermediate before it, until the route arrives at
    // the target. The result is a new block even if the type is unchanged, and the caller has to
    // purge it. Null comes back for a null shape, a failed unpacking or allocation or, with
    // AbortOnError off, an impossible conversion.
    if (!shape)
        return nullptr;
    // The unpacked copy lives to the end: its colour table serves every
    // step, since the intermediate shapes carry none.
    ShapeHeader *unpacked = nullptr, *owned = nullptr;
    const ShapeHeader *source = shape;
    if (shape->type & SHAPE_PACKED) {
        unpacked = unpackf(shape);
        if (!unpacked)
            return nullptr;
        source = unpacked;
    }
    const ShapeHeader *palette = source;
    auto release = [&] {
        if (owned)
            purgememadr(owned);
        owned = nullptr;
    };
    // The exits after unpacking go through here, so that the unpacked copy is freed on success and
    // failure alike.
    auto finish = [&](ShapeHeader *result) {
        if (unpacked)
            purgememadr(unpacked);
        return result;
    };
    int32_t sk = shapekind(source->type), tk = shapekind(target);
    if (sk < 0 || tk < 0) {
        if (AbortOnError.load()) {
            ERROR_SITE(SITE, "convertshapetypex");
            if (sk < 0)
                MAIN_FatalExit("convertshapedepth - INVALID SOURCE SHAPE TYPE ($%02x)\n", source->type);
            else
                MAIN_FatalExit("convertshapedepth - INVALID DESTINATION SHAPE TYPE SPECIFIED ($%02x)\n", target);
        }
        return finish(nullptr);
    }
    // Ten steps are a bound against a route that circles; a pair without a converter leaves the
    // loop earlier.
    for (int32_t step = 0; step < 10; ++step) {
        uint32_t next = ConvertRoute[sk][tk];
        RowRoutine converter = next ? converterfor(sk, next, keep) : nullptr;
        if (!converter)
            break;
        int32_t sd = shapedepth(source->type), nd = shapedepth(next);
        // Indices turn into colours at this step, so g_clut is loaded just before: from the
        // library palette through RemapTable or from the shape's own table. Only the 16 or 256
        // entries that the source depth can address are put into the target format.
        if (sd <= 8 && nd > 8) {
            int32_t entries = 1 << sd;
            if (uselibrary) {
                for (int32_t i = 0; i < 256; ++i)
                    g_clut[i] = CurrentPalette[RemapTable[i]];
            } else {
                uint32_t buffer[256];
                memcpy(g_clut, getclutptr(palette, buffer), sizeof g_clut);
            }
            clutformat(next, entries, keep);
        }
        int32_t ns = nd == 15 ? 16 : nd;
        // Rows are rounded up to whole bytes: five 4-bit pixels take (20 + 7) / 8 = 3. The size is
        // computed in 64 bits and checked before it is narrowed; its 20 extra bytes are the
        // 16-byte header and the four-byte end mark.
        int64_t rowbytes = (int64_t(source->width) * ns + 7) / 8;
        int64_t size = int64_t(source->height) * rowbytes + 20;
        char name[32];
        snprintf(name, sizeof name, "%dto%d", sd, nd);
        auto *block = size <= 0x7FFFFFFF ? static_cast<uint8_t *>(reservememadr(name, int32_t(size), 0)) : nullptr;
        if (!block) {
            release();
            return finish(nullptr);
        }
        auto *result = reinterpret_cast<ShapeHeader *>(block);
        memset(result, 0, sizeof *result);
        result->type = uint8_t(next);
        result->width = source->width;
        result->height = source->height;
        result->centrex = source->centrex;
        result->centrey = source->centrey;
        result->position = source->position & 0x0FFF0FFF;
        // A mark directly behind the last row; if a converter writes too far, the comparison after
        // the loop can detect it.
        uint8_t *sentinel = block + 16 + source->height * rowbytes;
        memcpy(sentinel, "CSHP", 4);
        const uint8_t *srow = reinterpret_cast<const uint8_t *>(source) + sizeof(ShapeHeader);
        int32_t srcbytes = shaperowbytes(source);
        for (int32_t y = 0; y < source->height; ++y)
            converter(srow + int64_t(y) * srcbytes, block + 16 + y * rowbytes, source->width);
        if (memcmp(sentinel, "CSHP", 4) != 0 && AbortOnError.load()) {
            ERROR_SITE(SITE, "convertshapetypex");
            MAIN_FatalExit("convshp - SENTINAL CORRUPTED. %dx%dx%d->%dx%dx%d\n", source->width, source->height, sd,
                           result->width, result->height, nd);
        }
        // The previous intermediate was the source of this step and can go only now that its rows
        // have been read. The new shape then becomes the source, and on the last step it is
        // returned without being released.
        release();
        owned = result;
        source = result;
        sk = shapekind(next);
        if (next == (target & 127))
            return finish(result);
    }
    if (AbortOnError.load()) {
        ERROR_SITE(SITE, "convertshapetypex");
        MAIN_FatalExit("convertshapetype - UNABLE TO CONVERT TO TARGET SHAPE TYPE.\nInitial shape type ($%02x). "
                       "Target shape type ($%02x)\n",
                       shape->type, target);
    }
    release();
    return finish(nullptr);
}

ShapeHeader *convertshapetype(const ShapeHeader *shape, uint32_t target) {
    return convertshapetypex(shape, target, false, true);
}

ShapeHeader *convertshapedepth(const ShapeHeader *shape, int32_t bpp) {
    return convertshapetypex(shape, windowtypeofdepth(bpp), false, true);
}

void blend4to8(const uint8_t *table, const uint8_t *source, uint8_t *destination, int32_t bytesperrow,
               int32_t height, int32_t sourceskip, int32_t destinationskip) {
    // The table holds 256 results for each of 16 source colours, indexed by the pixel already
    // there. Byte 0x3A over pixels 10 and 20 reads table[778] and table[2580]. The high half comes
    // first here, unlike in nibble. Each source byte writes two pixels, and both skips count from
    // the end of the row.
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t i = 0; i < bytesperrow; ++i) {
            uint32_t b = *source++;
            destination[0] = table[(b >> 4) * 256 + destination[0]];
            destination[1] = table[(b & 15) * 256 + destination[1]];
            destination += 2;
        }
        source += sourceskip;
        destination += destinationskip;
    }
}

// ---- bilinear kernels ----

namespace {

// A weight in eighths of a whole pixel, built from its halves, quarters and
// eighths, each truncated by channel so no channel carries into the next.
template <int W>
inline uint32_t weighted(uint32_t p) {
    // The masks clear the bits that slide in from the channel above. A channel of 255 gives 127,
    // 63 and 31; weight 7 is 255 - 31 = 224, and no byte can borrow because its eighth is never
    // larger than itself.
    const uint32_t half = (p >> 1) & 0x7F7F7F7F, quarter = (p >> 2) & 0x3F3F3F3F, eighth = (p >> 3) & 0x1F1F1F1F;
    if constexpr (W == 0)
        return 0;
    else if constexpr (W == 1)
        return eighth;
    else if constexpr (W == 2)
        return quarter;
    else if constexpr (W == 3)
        return quarter + eighth;
    else if constexpr (W == 4)
        return half;
    else if constexpr (W == 5)
        return half + eighth;
    else if constexpr (W == 6)
        return half + quarter;
    else if constexpr (W == 7)
        return p - eighth;
    else
        return p;
}

// Weights of p00, p10, p01, p11 by row fv and column fu.
constexpr uint16_t KernelWeights[64] = {
    8000, 7100, 6200, 5300, 4400, 3500, 2600, 1700,   //
    7010, 6110, 5210, 4310, 4400, 3401, 2501, 1601,   //
    6020, 5120, 4220, 4211, 3311, 2411, 2402, 1502,   //
    5030, 4130, 4121, 3221, 2222, 2312, 1412, 1403,   //
    4040, 4040, 3131, 2222, 2222, 2222, 1313, 404,    //
    3050, 3041, 2141, 2132, 2222, 1223, 1214, 314,    //
    2060, 2051, 2042, 1142, 1133, 1124, 224,  215,    //
    1070, 1061, 1052, 1043, 44,   134,  125,  116,
};

// E picks a weight set whose four decimal digits are eighths: E 9 is 6110, so 6, 1, 1 and 0. The
// digits of each set add up to 8, so the truncated parts fit in a channel without overflow.
template <int E, bool Paletted>
uint32_t kernel(uint32_t first, const uint8_t *p, int32_t rowbytes, const uint32_t *table) {
    constexpr int W00 = KernelWeights[E] / 1000, W10 = KernelWeights[E] / 100 % 10, W01 = KernelWeights[E] / 10 % 10,
                  W11 = KernelWeights[E] % 10;
    constexpr int B = Paletted ? 1 : 4;
    auto at = [&](int32_t offset) { return Paletted ? table[p[offset]] : ld32(p + offset); };
    uint32_t r = weighted<W00>(Paletted ? table[first & 255] : first);
    // A neighbour of weight 0 is not read, so a pixel exactly on the grid, set 0, uses only first
    // and needs no memory beyond the edge of the shape.
    if constexpr (W10 != 0)
        r += weighted<W10>(at(B));
    if constexpr (W01 != 0)
        r += weighted<W01>(at(rowbytes));
    if constexpr (W11 != 0)
        r += weighted<W11>(at(rowbytes + B));
    return r;
}

// Positions 0 to 63 are the direct-colour kernels and 64 to 127 the paletted ones, with E as fv *
// 8 + fu. Position 73 is therefore the paletted kernel with fv 1 and fu 1.
template <size_t... I>
constexpr std::array<BilinearKernel, 128> kernels(std::index_sequence<I...>) {
    return {kernel<int(I % 64), (I >= 64)>...};
}

}  // namespace

const std::array<BilinearKernel, 128> BilinearKernels = kernels(std::make_index_sequence<128>{});
