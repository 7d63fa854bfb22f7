/*
 * Checks, looks up, unpacks and draws shapes: small pictures stored as a header with its pixels
 * right behind it. The drawing calls pick a DrawTable, sometimes adapt a copy of it, and hand it
 * to movdfl, which unpacks, converts, clips and then runs one row routine over the visible rows.
 * What a row routine needs besides its pixels is passed in file-level variables (g_table, g_fade,
 * g_fill), so these must be set before movdfl runs. Scaled drawing goes its own way, sampling a
 * 32-bit copy pixel by pixel through the bilinear kernels. Lookups read a file's offsets unchecked
 * and rely on checkshapefile having passed it.
 */
#include "win/shape.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "cmn/abort.h"
#include "cmn/bytes.h"
#include "cmn/cpu.h"
#include "cmn/memory.h"
#include "cmn/pack.h"
#include "win/display.h"
#include "win/fill.h"
#include "win/files.h"
#include "win/palette.h"
#include "win/pixelio.h"

// Index into CopyDrawTables once decided. A mode set before the first drawshape is kept.
int32_t CopyMode = COPY_UNDECIDED;
// Pixels movdfl may write to a window with a surface before it calls relockcurrent.
int32_t PixelBudget = 40000;

namespace {

constexpr const char *SITE = "win\\shape";

inline uint32_t min255(uint32_t v) { return v > 255 ? 255 : v; }

const uint8_t *pixelsof(const ShapeHeader *s) { return reinterpret_cast<const uint8_t *>(s) + sizeof(ShapeHeader); }

// Rows of a shape of that type and width, as stored.
int64_t rowbytesof(uint32_t type, int64_t width) {
    // Drops the packed bit, so a packed shape yields the row width it has after unpacking.
    type &= 127;
    if (type == SHAPE_8)
        return width;
    int32_t s = shapedepth(type);
    if (s == 15)
        s = 16;
    // Padded types round up to whole 16-bit words, the others to whole bytes: 17 one-bit pixels
    // take (17 + 15) / 16 * 2 = 4 bytes as SHAPE_1P but (17 + 7) / 8 = 3 as SHAPE_1.
    if (type >= 64 && type <= 79)
        return (width * s + 15) / 16 * 2;
    return (width * s + 7) / 8;
}

// ---- checking a file on entry ----

// The colour-table or shape block at offset of a file of size bytes.
bool checkblock(const uint8_t *file, uint64_t size, uint64_t offset) {
    // Blocks are read through ShapeHeader, whose fields need their natural
    // alignment; the writers put every block at a multiple of four.
    if (offset + sizeof(ShapeHeader) > size || offset % alignof(ShapeHeader))
        return false;
    const uint8_t *h = file + offset;
    uint32_t type = h[0];
    uint32_t width = get_le16(h + 4), height = get_le16(h + 6);
    // Cannot wrap below zero, because the test above has already found space for the header.
    uint64_t room = size - offset - sizeof(ShapeHeader);
    // In a colour table the width field counts entries, so the block needs width times the entry
    // size.
    if (int32_t e = clutentrybytes(type))
        return uint64_t(width) * uint32_t(e) <= room;
    if (type & SHAPE_PACKED) {
        uint32_t packed = uint32_t(room > 0xFFFFFFFFu ? 0xFFFFFFFFu : room);
        // AbortOnError is cleared for this one call and then put back, so that a bad packed block
        // ends in a false result here; a size of 0 counts as failure.
        int32_t was = AbortOnError.exchange(0);
        uint32_t unpacked = unpacksize(h + sizeof(ShapeHeader), packed);
        AbortOnError.store(was);
        return unpacked && uint64_t(height) * uint64_t(rowbytesof(type, width)) <= unpacked;
    }
    // Types without a depth carry no pixels the library reads.
    return uint64_t(height) * uint64_t(rowbytesof(type, width)) <= room;
}

// Follows the attach offsets from block to block until one is 0 or a colour table is reached. The
// first block must have passed checkblock already, since its header is read here without a test.
// Each offset is unsigned and counted from its own block, so the walk only moves forward and
// cannot loop.
bool checkchain(const uint8_t *file, uint64_t size, uint64_t offset) {
    for (int32_t hop = 0; hop < SHAPE_MAXATTACH; ++hop) {
        const uint8_t *h = file + offset;
        uint32_t next = uint32_t(h[1]) | uint32_t(h[2]) << 8 | uint32_t(h[3]) << 16;
        if (!next)
            return true;
        offset += next;
        if (!checkblock(file, size, offset))
            return false;
        if (isclutype(file[offset]))
            return true;
    }
    return true;
}

// ---- copies, fills and the other row routines ----

using CopyRoutine = void (*)(const void *, void *, uint32_t);
// The order must match the CopyMode values, because Mode picks the routine here and CopyMode picks
// the table built from it.
constexpr CopyRoutine Copies[4] = {memcopy32, memcopyfpu, memcopyfild, memcopymmx};

template <int Mode, int Num, int Den>
void copybytes(const uint8_t *s, uint8_t *d, int32_t n) {
    // Num / Den is the bytes per pixel: 640 pixels at 3/1 are 1920 bytes. The product is formed in
    // 64 bits because movdfl may pass a whole picture as one row.
    Copies[Mode](s, d, uint32_t(int64_t(n) * Num / Den));
}

template <int Mode>
constexpr DrawTable copytable() {
    // Slots stand in the order of slotofdepth: 4, 8, 15, 16, 24 and 32 bits. Mode 2 lets movdfl
    // convert straight into the window, and target 0 means the window's own type.
    return {{copybytes<Mode, 1, 2>, copybytes<Mode, 1, 1>, copybytes<Mode, 2, 1>, copybytes<Mode, 2, 1>,
             copybytes<Mode, 3, 1>, copybytes<Mode, 4, 1>},
            nullptr, 2, 0};
}

// The premultiplied blend of a source colour into a 5-6-5 or 1-5-5-5 pixel.
inline uint32_t blend565(uint32_t c, uint32_t d, uint32_t inv) {
    // The source is premultiplied, so only the old pixel is weighted. With alpha 128 (inv 127),
    // source red 64 and old red 31: 31 << 3 = 248, 248 * 127 >> 8 = 123, 64 + 123 = 187, stored as
    // 187 >> 3 = 23. The clamp keeps a sum over 255 from spilling into the next field.
    uint32_t r = min255(((c >> 16) & 255) + ((((d >> 11) & 31) << 3) * inv >> 8));
    uint32_t g = min255(((c >> 8) & 255) + ((((d >> 5) & 63) << 2) * inv >> 8));
    uint32_t b = min255((c & 255) + (((d & 31) << 3) * inv >> 8));
    return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
}
inline uint32_t blend1555(uint32_t c, uint32_t d, uint32_t inv) {
    uint32_t r = min255(((c >> 16) & 255) + ((((d >> 10) & 31) << 3) * inv >> 8));
    uint32_t g = min255(((c >> 8) & 255) + ((((d >> 5) & 31) << 3) * inv >> 8));
    uint32_t b = min255((c & 255) + (((d & 31) << 3) * inv >> 8));
    return 0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
}
// The top byte of the result is 0; a caller that stores alpha has to add it.
inline uint32_t blendchannels(uint32_t c, uint32_t d, uint32_t inv) {
    uint32_t r = min255(((c >> 16) & 255) + (((d >> 16) & 255) * inv >> 8));
    uint32_t g = min255(((c >> 8) & 255) + (((d >> 8) & 255) * inv >> 8));
    uint32_t b = min255((c & 255) + ((d & 255) * inv >> 8));
    return r << 16 | g << 8 | b;
}
inline uint8_t index8(uint32_t c) {
    // The table is indexed by the colour cut to 5-5-5, so white reads entry 32767. Without a table
    // the palette is searched for each pixel.
    if (InverseTable)
        return InverseTable[((c >> 19) & 31) << 10 | ((c >> 11) & 31) << 5 | ((c >> 3) & 31)];
    return nearestcolour(c);
}

// One 16-bit window pixel from a premultiplied colour by the alpha thresholds.
inline void put16(uint8_t *d, uint32_t c) {
    uint32_t a = c >> 24;
    if (a < 16)
        return;
    // From 252 up the old pixel would add at most 2 of 255 to a channel (252 * 3 >> 8), so it is
    // not read at all. Below 16 the window keeps its pixel.
    st16(d, a >= 252 ? argbto565(c, false) : blend565(c, ld16(d), 255 - a));
}
inline void put15(uint8_t *d, uint32_t c) {
    uint32_t a = c >> 24;
    if (a < 16)
        return;
    st16(d, a >= 252 ? (0x8000 | argbto1555(c, false)) : blend1555(c, ld16(d), 255 - a));
}

// g_fade[i] is i scaled by the level in g_fadelevel. The start value -1 differs from a real level,
// so the first setfadelevel fills the table.
uint8_t g_fade[256];
int32_t g_fadelevel = -1;
const uint32_t *g_table = nullptr;   // the colour table of the colour-table routines, for one call
// The fill pattern of the current fillrect, already repeated across all 32 bits for depths up to
// 16.
uint32_t g_fill = 0;

// Alpha is scaled together with the colours, which keeps the value premultiplied. At level 128,
// 0xFF804020 becomes 0x7F402010.
inline uint32_t faded(uint32_t c) {
    return uint32_t(g_fade[c >> 24]) << 24 | uint32_t(g_fade[(c >> 16) & 255]) << 16 |
           uint32_t(g_fade[(c >> 8) & 255]) << 8 | g_fade[c & 255];
}

template <bool Fade>
void alpha8(const uint8_t *s, uint8_t *d, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        uint32_t c = ld32(s + 4 * i);
        if (Fade)
            c = faded(c);
        uint32_t a = c >> 24;
        if (!Fade && a == 0)
            continue;
        uint32_t dc = CurrentPalette[d[i]];
        if (!Fade && (dc >> 24) == 0) {
            d[i] = index8(dc);
            continue;
        }
        d[i] = index8(blendchannels(c, dc, 255 - a));
    }
}
template <bool Fade>
void alpha15(const uint8_t *s, uint8_t *d, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        put15(d + 2 * i, Fade ? faded(ld32(s + 4 * i)) : ld32(s + 4 * i));
}
template <bool Fade>
void alpha16(const uint8_t *s, uint8_t *d, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        put16(d + 2 * i, Fade ? faded(ld32(s + 4 * i)) : ld32(s + 4 * i));
}
template <bool Fade>
void alpha24(const uint8_t *s, uint8_t *d, int32_t n) {
    for (int32_t i = 0; i < n; ++i, d += 3) {
        uint32_t c = ld32(s + 4 * i);
        if (Fade)
            c = faded(c);
        uint32_t a = c >> 24;
        if (!Fade && a == 0)
            continue;
        // Put together from bytes, blue lowest, because a 3-byte pixel has no 32-bit load that
        // stays inside it.
        uint32_t dc = uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16;
        uint32_t r = blendchannels(c, dc, 255 - a);
        d[0] = uint8_t(r);
        d[1] = uint8_t(r >> 8);
        d[2] = uint8_t(r >> 16);
    }
}
template <bool Fade>
void alpha32(const uint8_t *s, uint8_t *d, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        uint32_t c = ld32(s + 4 * i);
        if (Fade)
            c = faded(c);
        uint32_t a = c >> 24, inv = 255 - a;
        uint32_t dc = ld32(d + 4 * i);
        // A faded draw leaves alpha 255 in the window whatever was there before.
        if (Fade) {
            st32(d + 4 * i, 0xFF000000u | blendchannels(c, dc, inv));
            continue;
        }
        if (a == 0)
            continue;
        uint32_t da = dc >> 24;
        // Nothing lies under an empty pixel, so the source goes in whole with its own alpha.
        if (da == 0) {
            st32(d + 4 * i, c);
            continue;
        }
        // The uncovered parts of both layers multiply: alpha 128 over alpha 128 gives 127 * 127 >>
        // 8 = 63, so the result is 192. Over alpha 255 it stays 255.
        st32(d + 4 * i, (255 - ((inv * (255 - da)) >> 8)) << 24 | blendchannels(c, dc, inv));
    }
}

// 8-bit shapes into 16-bit windows, through a table of the call.
void alphaclut(const uint8_t *s, uint8_t *d, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        // Entries come from getclut16aptr: alpha in the top byte, a premultiplied 5-6-5 colour in
        // the low half.
        uint32_t e = g_table[s[i]], a = e >> 24;
        if (a < 16)
            continue;
        if (a >= 252) {
            st16(d + 2 * i, e);
            continue;
        }
        uint32_t dv = ld16(d + 2 * i), inv = 255 - a;
        // Blends in the field widths themselves, without widening to 8 bits. Source red 16 at
        // alpha 128 over red 31 gives 16 + (31 * 127 >> 8) = 31. The limits of 31 and 63 below
        // stop a sum from carrying into the neighbouring field.
        uint32_t r = ((e >> 11) & 31) + (((dv >> 11) & 31) * inv >> 8);
        uint32_t g = ((e >> 5) & 63) + (((dv >> 5) & 63) * inv >> 8);
        uint32_t b = (e & 31) + ((dv & 31) * inv >> 8);
        st16(d + 2 * i, (r > 31 ? 31 : r) << 11 | (g > 63 ? 63 : g) << 5 | (b > 31 ? 31 : b));
    }
}
// The table holds full ARGB colours that drawshapefaded has already faded, so put16 can apply its
// alpha thresholds to them directly.
void fadedclut(const uint8_t *s, uint8_t *d, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        put16(d + 2 * i, g_table[s[i]]);
}
// Index 255 is the transparent one; for the others the entry's alpha is ignored and its 5-6-5 half
// is written.
void keyclut(const uint8_t *s, uint8_t *d, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (s[i] != 255)
            st16(d + 2 * i, g_table[s[i]]);
}

void key4(const uint8_t *s, uint8_t *d, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        // Pixel 3 lies in byte 1, high nibble. The mask keeps the other pixel of the window byte,
        // and index 0 is transparent.
        uint32_t shift = (i & 1) ? 4 : 0, v = (s[i >> 1] >> shift) & 15;
        if (v)
            d[i >> 1] = uint8_t((d[i >> 1] & ~(15u << shift)) | v << shift);
    }
}
void key8(const uint8_t *s, uint8_t *d, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (s[i] != 255)
            d[i] = s[i];
}
void key16(const uint8_t *s, uint8_t *d, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (uint32_t v = ld16(s + 2 * i))
            st16(d + 2 * i, v);
}
// Every non-zero 16-bit pixel copied, four at a time where none is 0.
void opaque16(const uint8_t *s, uint8_t *d, int32_t n) {
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        uint64_t v;
        memcpy(&v, s + 2 * i, 8);
        // Non-zero when at least one of the four lanes is 0: such a lane borrows and sets its top
        // bit, while ~v drops lanes whose top bit was set to begin with. A borrow can also flag a
        // 0x0001 lane above a zero one, which does no harm because the loop below tests each pixel
        // itself.
        uint64_t zero = (v - 0x0001000100010001ull) & ~v & 0x8000800080008000ull;
        if (!zero) {
            memcpy(d + 2 * i, &v, 8);
            continue;
        }
        for (int32_t k = 0; k < 4; ++k)
            if (uint32_t p = uint32_t(v >> (16 * k)) & 0xFFFF)
                st16(d + 2 * (i + k), p);
    }
    // The last 0 to 3 pixels: for n = 10 two groups are done above and 2 pixels are left.
    key16(s + 2 * i, d + 2 * i, n - i);
}
void key24(const uint8_t *s, uint8_t *d, int32_t n) {
    for (int32_t i = 0; i < n; ++i, s += 3, d += 3)
        if (s[0] | s[1] | s[2])
            memcpy(d, s, 3);
}
// Transparency is decided by the alpha byte alone, so opaque black is drawn.
void key32(const uint8_t *s, uint8_t *d, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (s[4 * i + 3])
            memcpy(d + 4 * i, s + 4 * i, 4);
}

// The fill routines ignore the source pointer, which matters because fillrect passes a header with
// no pixels behind it.
void fill4(const uint8_t *, uint8_t *d, int32_t n) { memset(d, int(g_fill & 255), size_t(n / 2)); }
void fill8(const uint8_t *, uint8_t *d, int32_t n) { memset(d, int(g_fill & 255), size_t(n)); }
void fill16(const uint8_t *, uint8_t *d, int32_t n) { fillmemory32(d, uint32_t(n) * 2, g_fill); }
void fill24(const uint8_t *, uint8_t *d, int32_t n) {
    for (int32_t i = 0; i < n; ++i, d += 3) {
        d[0] = uint8_t(g_fill);
        d[1] = uint8_t(g_fill >> 8);
        d[2] = uint8_t(g_fill >> 16);
    }
}
void fill32(const uint8_t *, uint8_t *d, int32_t n) { fillmemory32(d, uint32_t(n) * 4, g_fill); }

// Position of a window depth in DrawTable::rows. On -1 movdfl draws nothing.
int32_t slotofdepth(int32_t bpp) {
    switch (bpp) {
    case 4: return 0;
    case 8: return 1;
    case 15: return 2;
    case 16: return 3;
    case 24: return 4;
    case 32: return 5;
    default: return -1;
    }
}

void decidecopymode() {
    if (CopyMode == COPY_UNDECIDED)
        CopyMode = CpuFlags.mmx ? COPY_MMX : COPY_FPU;
}

// The shape row table of scaled drawing.
int32_t g_rowoffsets[SHAPE_ROWTABLE];
// g_rowoffsets is valid for its first g_rowtablecount rows and only for this row width; -1 matches
// no shape.
int32_t g_rowtablebytes = -1;
int32_t g_rowtablecount = 0;

}  // namespace

const DrawTable CopyDrawTables[4] = {copytable<0>(), copytable<1>(), copytable<2>(), copytable<3>()};
// Target SHAPE_32 makes movdfl bring other types to 32 bits first, since these routines read 4
// bytes a pixel. The empty first slot means nothing is drawn in 4-bit windows.
const DrawTable AlphaDrawTable = {
    {nullptr, alpha8<false>, alpha15<false>, alpha16<false>, alpha24<false>, alpha32<false>}, nullptr, 3, SHAPE_32};
const DrawTable FadedDrawTable = {
    {nullptr, alpha8<true>, alpha15<true>, alpha16<true>, alpha24<true>, alpha32<true>}, nullptr, 3, SHAPE_32};
// With target 0 the rows arrive in the window's own format, so source and destination pixels have
// the same size in these routines. Fills rely on the same rule.
const DrawTable KeyDrawTable = {{key4, key8, key16, key16, key24, key32}, nullptr, 0, 0};
const DrawTable FillDrawTable = {{fill4, fill8, fill16, fill16, fill24, fill32}, nullptr, 0, 0};

// ---- files ----

int32_t checkshapefile(const void *file, uint32_t size) {
    auto *f = static_cast<const uint8_t *>(file);
    if (!f || size < SHAPEFILE_HEADER)
        return 0;
    // Held in 64 bits so that a huge count cannot wrap the directory size below the file size.
    uint64_t count = get_le32(f + 8);
    if (SHAPEFILE_HEADER + count * SHAPEFILE_ENTRY > size)
        return 0;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t offset = get_le32(f + SHAPEFILE_HEADER + i * SHAPEFILE_ENTRY + 4);
        // The order matters: checkchain reads the header at offset, which checkblock has to find
        // inside the file first.
        if (!checkblock(f, size, offset) || !checkchain(f, size, offset))
            return 0;
    }
    return 1;
}

void *loadshapefile(const char *name, uint32_t type) {
    void *file = loadpackadr(name, type);
    if (!file)
        return nullptr;
    // The size of the memory block is the limit for all offsets. A file that fails is released
    // here, so the caller gets either a checked file or null.
    if (!checkshapefile(file, uint32_t(memblocksize(file)))) {
        purgememadr(file);
        if (AbortOnError.load()) {
            ERROR_SITE(SITE, "loadshapefile");
            MAIN_FatalExit("loadshapefile - BAD SHAPE FILE '%s'\n", name);
        }
        return nullptr;
    }
    return file;
}

// Reads the header without a null test, so the file must be loaded.
int32_t shapefilecount(const void *file) { return int32_t(get_le32(static_cast<const uint8_t *>(file) + 8)); }

ShapeHeader *findshape(const void *file, const char *name) {
    auto *f = static_cast<const uint8_t *>(file);
    if (!f || !name)
        return nullptr;
    // The name is compared as four bytes; a shorter text is padded with NULs
    // rather than read past its end.
    uint8_t key[4] = {0, 0, 0, 0};
    for (int32_t i = 0; i < 4 && name[i]; ++i)
        key[i] = uint8_t(name[i]);
    uint32_t count = get_le32(f + 8);
    // Runs from the last entry to the first, so among equal names the later entry wins; a count of
    // 0 skips the loop. The result points into the file block and lives only as long as that does.
    for (uint32_t i = count; i-- > 0;) {
        const uint8_t *e = f + SHAPEFILE_HEADER + uint64_t(i) * SHAPEFILE_ENTRY;
        if (memcmp(e, key, 4) == 0)
            return reinterpret_cast<ShapeHeader *>(const_cast<uint8_t *>(f) + get_le32(e + 4));
    }
    return nullptr;
}

ShapeHeader *locateshape(const void *file, const char *name) {
    ShapeHeader *s = findshape(file, name);
    if (!s && AbortOnError.load()) {
        // The file's block name is looked up just for the message, with an empty text if there is
        // none.
        void *block = file ? findmemblock(file) : nullptr;
        const char *blockname = block ? memblockname(block) : nullptr;
        char key[5] = {0, 0, 0, 0, 0};
        for (int32_t i = 0; name && i < 4 && name[i]; ++i)
            key[i] = name[i];
        ERROR_SITE(SITE, "locateshape");
        MAIN_FatalExit("locateshape - '%-4.4s' SHAPE NOT FOUND IN '%s'\n", key, blockname ? blockname : "");
    }
    return s;
}

ShapeHeader *locateshapenum(const void *file, int32_t n) {
    auto *f = static_cast<const uint8_t *>(file);
    // As unsigned, a negative n becomes a huge number and fails the same test: -1 is 4294967295.
    if (!f || uint32_t(n) >= get_le32(f + 8))
        return nullptr;
    return reinterpret_cast<ShapeHeader *>(const_cast<uint8_t *>(f) +
                                           get_le32(f + SHAPEFILE_HEADER + uint64_t(n) * SHAPEFILE_ENTRY + 4));
}

int32_t shaperowbytes(const ShapeHeader *shape) {
    if ((shape->type & SHAPE_PACKED) && AbortOnError.load()) {
        ERROR_SITE(SITE, "shaperowbytes");
        MAIN_FatalExit("shaperowbytes - PACKED SHAPES NOT SUPPORTED. PACKTYPE %02x\n", pixelsof(shape)[0]);
    }
    return int32_t(rowbytesof(shape->type, shape->width));
}

ShapeHeader *unpackf(const ShapeHeader *shape) {
    if (!shape)
        return nullptr;
    // An unpacked shape comes back as itself, not as a copy. Callers may purge the result only
    // when the shape they passed was packed, as movdfl does.
    if (!(shape->type & SHAPE_PACKED))
        return const_cast<ShapeHeader *>(shape);
    // The packed bytes run at most to the end of the block holding the shape.
    auto *at = reinterpret_cast<const uint8_t *>(shape);
    auto *block = static_cast<const uint8_t *>(findmemblock(shape));
    if (!block)
        return nullptr;
    int64_t room = int64_t(memblocksize(block)) - (at - block) - int64_t(sizeof(ShapeHeader));
    if (room <= 0)
        return nullptr;
    const uint8_t *packed = pixelsof(shape);
    uint32_t size = unpacksize(packed, uint32_t(room));
    int64_t need = int64_t(shape->height) * rowbytesof(shape->type, shape->width);
    // Fewer bytes than the rows need would let drawing read past the new block.
    if (!size || size < need)
        return nullptr;
    // The colour table is copied behind the pixels: an offset back to the
    // old place might not fit 24 bits, or point backwards.
    const ShapeHeader *clut = getshapeclut(shape);
    int64_t clutbytes = clut ? int64_t(sizeof(ShapeHeader)) + int64_t(clut->width) * clutentrybytes(clut->type) : 0;
    // Rounded up to a multiple of four for the alignment of the table's header: 1002 becomes 1004.
    int64_t clutat = (int64_t(sizeof(ShapeHeader)) + size + 3) & ~int64_t(3);
    // The attach field has 24 bits. A table that would lie beyond its reach is left out, and the
    // shape comes back without one.
    if (clut && clutat > 0xFFFFFF)
        clutbytes = 0;
    int64_t total = clutbytes ? clutat + clutbytes : int64_t(sizeof(ShapeHeader)) + size;
    if (total > 0x7FFFFFFF)
        return nullptr;
    auto *out = static_cast<uint8_t *>(reservememadr("unshp", int32_t(total), 0));
    if (!out)
        return nullptr;
    memcpy(out, shape, sizeof(ShapeHeader));
    auto *h = reinterpret_cast<ShapeHeader *>(out);
    h->type &= 127;
    // The copied offset belongs to the old block and would point to a wrong place in this one.
    setshapeattach(h, 0);
    if (unpack(packed, uint32_t(room), out + sizeof(ShapeHeader), size) != size) {
        purgememadr(out);
        return nullptr;
    }
    if (clutbytes) {
        // Clears the up to 3 padding bytes between pixels and table.
        memset(out + sizeof(ShapeHeader) + size, 0, size_t(clutat - int64_t(sizeof(ShapeHeader)) - size));
        memcpy(out + clutat, clut, size_t(clutbytes));
        // Only this one table is copied, so its own link to further blocks must end here.
        setshapeattach(reinterpret_cast<ShapeHeader *>(out + clutat), 0);
        setshapeattach(h, uint32_t(clutat));
    }
    return h;
}

void horizflip(ShapeHeader *shape) {
    if (shape->type & SHAPE_PACKED) {
        if (AbortOnError.load()) {
            ERROR_SITE(SITE, "horizflip");
            MAIN_FatalExit("horizflip - CAN NOT FLIP PACKED SHAPES. PACKTYPE %02x\n", pixelsof(shape)[0]);
        }
        return;
    }
    int32_t depth = shapedepth(shape->type);
    // Pixels are swapped as whole bytes, which does not work where several share a byte. A type
    // without a depth is turned away here too.
    if (depth < 8) {
        if (AbortOnError.load()) {
            ERROR_SITE(SITE, "horizflip");
            MAIN_FatalExit("horizflip - CAN NOT FLIP %d BIT SHAPES.\n", depth);
        }
        return;
    }
    int32_t b = (depth == 15 ? 16 : depth) / 8;
    int32_t rowbytes = shaperowbytes(shape);
    uint8_t *rows = reinterpret_cast<uint8_t *>(shape) + sizeof(ShapeHeader);
    for (int32_t y = 0; y < shape->height; ++y) {
        // The two pointers move towards each other and stop when they meet, so a middle pixel
        // stays and a width of 0 swaps nothing.
        uint8_t *l = rows + int64_t(y) * rowbytes, *r = l + int64_t(shape->width - 1) * b;
        for (; l < r; l += b, r -= b)
            for (int32_t k = 0; k < b; ++k)
                std::swap(l[k], r[k]);
    }
    // The centre is mirrored with the picture: 3 in a width of 10 becomes 7.
    shape->centrex = int16_t(shape->width - shape->centrex);
}

// ---- drawing ----

void movdfl(const ShapeHeader *shape, int32_t x, int32_t y, const DrawTable *table) {
    if (!shape || !table)
        return;
    ShapeHeader *temp = nullptr;
    // Packed shapes are drawn from an unpacked copy; no row routine reads
    // packed bytes as pixels.
    if (shape->type & SHAPE_PACKED) {
        temp = unpackf(shape);
        if (!temp)
            return;
        shape = temp;
    }
    // Each return from here on goes through this, so the temporary shape is released on early
    // exits as well.
    auto done = [&] {
        if (temp)
            purgememadr(temp);
    };
    if (!shapedepth(shape->type)) {
        if (AbortOnError.load()) {
            ERROR_SITE(SITE, "movdfl");
            MAIN_FatalExit("movdfl - INVALID SHAPE TYPE ($%02x)\n", shape->type);
        }
        return done();
    }
    uint32_t target = table->target ? uint32_t(table->target) : CurrentWindow.type;
    if (!target) {
        if (AbortOnError.load()) {
            ERROR_SITE(SITE, "movdfl");
            MAIN_FatalExit("movdfl - INVALID TARGET (WINDOW) TYPE %d\n", int32_t(target));
        }
        return done();
    }
    // A routine in table->all reads the shape's own type, so no conversion is looked up for it.
    // Otherwise a differing type needs a converter.
    RowRoutine routine = table->all, converter = nullptr;
    if (!routine && shape->type != target) {
        converter = getrowconverter(shape, target, table->mode != 2);
        // In mode 2 the converter's output already is the finished window row, so it becomes the
        // row routine. Other modes must still combine its output with the window and keep it as a
        // first step.
        if (converter && table->mode == 2) {
            routine = converter;
            converter = nullptr;
        } else if (!converter) {
            // No single step leads to the target, so the whole shape is converted. An earlier
            // temporary is purged only afterwards, because it is the source of this conversion.
            ShapeHeader *whole = convertshapetypex(shape, target, table->mode == 1, table->mode != 2);
            if (!whole)
                return done();
            if (temp)
                purgememadr(temp);
            temp = whole;
            shape = whole;
        }
    }
    // Taken only now, since the shape may have been replaced above.
    int32_t s = shapedepth(shape->type);
    if (s == 15)
        s = 16;
    int64_t rowbytes = rowbytesof(shape->type, shape->width);
    const Window &win = CurrentWindow;
    const uint8_t *source = pixelsof(shape);
    int32_t w = shape->width, h = shape->height;
    // Clipping moves the source start but leaves rowbytes alone, so later rows still line up. At y
    // = -5 with miny 0, five rows are skipped and h drops by 5. The difference is taken in 64 bits
    // so that extreme positions do not overflow.
    if (y < win.miny) {
        int64_t skip = int64_t(win.miny) - y;
        if (skip >= h)
            return done();
        source += skip * rowbytes;
        h -= int32_t(skip);
        y = win.miny;
    }
    if (x < win.minx) {
        int64_t skip = int64_t(win.minx) - x;
        if (skip >= w)
            return done();
        source += skip * s / 8;
        w -= int32_t(skip);
        x = win.minx;
    }
    // maxx and maxy are the first column and row outside the window.
    if (int64_t(x) + w > win.maxx)
        w = int32_t(int64_t(win.maxx) - x);
    if (int64_t(y) + h > win.maxy)
        h = int32_t(int64_t(win.maxy) - y);
    int32_t slot = slotofdepth(win.bpp);
    if (w <= 0 || h <= 0 || slot < 0 || !win.rows)
        return done();
    if (!routine)
        routine = table->rows[slot];
    if (!routine)
        return done();
    int32_t dbits = win.bpp == 15 ? 16 : win.bpp;
    if (converter) {
        int32_t middle = shapedepth(target);
        // convertedrow takes its two steps and the pixel sizes from this call, so it has to come
        // before the first row.
        setconvertedrow(converter, routine, s, middle == 15 ? 16 : middle, dbits);
        routine = convertedrow;
    }
    uint8_t *destination = windowpixel(win, x, y);
    if (win.surface) {
        int32_t count = 0;
        for (int32_t row = 0; row < h; ++row) {
            routine(source + row * rowbytes, destination + int64_t(row) * win.pitch, w);
            count += w;
            // With a budget of 40000 and rows of 640 pixels, the relock comes after row 63 (40320
            // pixels). If it fails, the remaining rows are not drawn.
            if (count > PixelBudget) {
                count = 0;
                if (!relockcurrent())
                    break;
            }
        }
    } else if (!converter && w == shape->width && rowbytes * 8 == int64_t(w) * s &&
               int64_t(win.pitch) * 8 == int64_t(w) * dbits) {
        // Here the rows lie end to end in both source and window, with no clipped columns or
        // padding, so one call can treat them as a single row: 320 by 200 becomes 64000 pixels.
        routine(source, destination, w * h);
    } else {
        for (int32_t row = 0; row < h; ++row)
            routine(source + row * rowbytes, destination + int64_t(row) * win.pitch, w);
    }
    done();
}

void drawshape(const ShapeHeader *shape, int32_t x, int32_t y) {
    // Must come first, as CopyMode is used as an index on the next line.
    decidecopymode();
    movdfl(shape, x, y, &CopyDrawTables[CopyMode]);
}

void drawshapepos(const ShapeHeader *shape) { drawshape(shape, shapeposx(shape), shapeposy(shape)); }
void drawshapecentre(const ShapeHeader *shape, int32_t x, int32_t y) {
    // Puts the shape's centre on x, y: with x = 100 and centrex = 20 the left edge is at 80. The
    // shape must not be null here, though drawshape itself accepts null.
    drawshape(shape, x - shape->centrex, y - shape->centrey);
}

void drawshapealpha(const ShapeHeader *shape, int32_t x, int32_t y) {
    // A copy, because the special cases below change it for this call only.
    DrawTable t = AlphaDrawTable;
    uint32_t table[256];
    if (shapekind(shape->type) == 1 && CurrentWindow.bpp == 16) {
        // The colour table is converted once, so each pixel costs a lookup instead of a conversion
        // to 32 bits. With t.all set, the target merely has to be non-zero.
        g_table = getclut16aptr(shape, table);
        t.all = alphaclut;
        t.target = SHAPE_8;
    } else if (shape->type == SHAPE_16 && CurrentWindow.bpp == 16) {
        // A 5-6-5 pixel reaches the blend as opaque, or as transparent for
        // 0, and comes back unchanged: the draw is a copy of the non-zero
        // pixels, done without the round trip through 32 bits.
        t.all = opaque16;
        t.target = SHAPE_16;
    }
    movdfl(shape, x, y, &t);
    // g_table may point at the local array, which ends with this call.
    g_table = nullptr;
}

void drawshapefaded(const ShapeHeader *shape, int32_t x, int32_t y, int32_t level) {
    level = level < 0 ? 0 : level > 255 ? 255 : level;
    DrawTable t = FadedDrawTable;
    uint32_t buffer[256], table[256];
    if (shapekind(shape->type) == 1 && CurrentWindow.bpp == 16) {
        const uint32_t *clut = getclutptr(shape, buffer);
        for (int32_t i = 0; i < 256; ++i) {
            uint32_t c = clut[i];
            // Level 255 leaves the colours untouched; the formula would turn 255 into 254.
            if (level < 255)
                c = ((c >> 24) * level >> 8) << 24 | (((c >> 16) & 255) * level >> 8) << 16 |
                    (((c >> 8) & 255) * level >> 8) << 8 | ((c & 255) * level >> 8);
            table[i] = c;
        }
        g_table = table;
        t.all = fadedclut;
        t.target = SHAPE_8;
    } else {
        // Without a ready table the row routines fade each pixel through g_fade, which must match
        // this level before they run.
        setfadelevel(level);
    }
    movdfl(shape, x, y, &t);
    g_table = nullptr;
}

void drawshapefadedpos(const ShapeHeader *shape, int32_t level) {
    drawshapefaded(shape, shapeposx(shape), shapeposy(shape), level);
}
void drawshapefadedcentre(const ShapeHeader *shape, int32_t x, int32_t y, int32_t level) {
    drawshapefaded(shape, x - shape->centrex, y - shape->centrey, level);
}

void drawshapekey(const ShapeHeader *shape, int32_t x, int32_t y) {
    int32_t key = shapekind(shape->type) == 0 ? 0 : 255;
    uint32_t kept = CurrentPalette[key];
    // The key colour becomes ARGB 0 for the length of the draw, so a conversion through the
    // palette sees it as transparent. It has to happen before the table is fetched below, and the
    // old entry is put back after movdfl.
    CurrentPalette[key] = 0;
    DrawTable t = KeyDrawTable;
    uint32_t table[256];
    if (shapekind(shape->type) == 1 && CurrentWindow.bpp == 16) {
        g_table = getclut16aptr(shape, table);
        t.all = keyclut;
        t.target = SHAPE_8;
    }
    movdfl(shape, x, y, &t);
    g_table = nullptr;
    CurrentPalette[key] = kept;
}

void drawshapekeypos(const ShapeHeader *shape) { drawshapekey(shape, shapeposx(shape), shapeposy(shape)); }

void setfadelevel(int32_t level) {
    // Rebuilds the table only for a new level. At level 128 the value 200 becomes 100; levels from
    // 0 to 256 keep the results within a byte.
    if (level == g_fadelevel)
        return;
    g_fadelevel = level;
    for (int32_t i = 0; i < 256; ++i)
        g_fade[i] = uint8_t((i * level) >> 8);
}

// Needs an earlier setfadelevel. Source and destination may be the same pixel.
void fadepixel(const uint8_t *source, uint8_t *destination) {
    for (int32_t k = 0; k < 4; ++k)
        destination[k] = g_fade[source[k]];
}

void blendpixel8(uint8_t *pixel, uint32_t c) {
    uint32_t a = c >> 24;
    if (a == 0)
        return;
    if (a == 255) {
        *pixel = index8(c);
        return;
    }
    // The weight of the old pixel in 65536ths; the factor 257 maps alpha 255 to 65535. At alpha
    // 128 it is 32640, so an old channel of 200 gives (200 * 32640 + 32768) >> 16 = 100, the 32768
    // rounding to nearest.
    uint32_t f = 65536 - a * 257, d = CurrentPalette[*pixel];
    auto channel = [&](int32_t shift) {
        return min255(((((d >> shift) & 255) * f + 32768) >> 16) + ((c >> shift) & 255)) << shift;
    };
    *pixel = index8(0xFF000000u | channel(16) | channel(8) | channel(0));
}

int32_t initshaperowtbl(const ShapeHeader *shape) {
    if (shape->height > SHAPE_ROWTABLE) {
        if (AbortOnError.load()) {
            ERROR_SITE(SITE, "initshaperowtbl");
            MAIN_FatalExit("initshaperowtbl - SHAPE TOO TALL %d. MAX IS %d.\n", shape->height, SHAPE_ROWTABLE);
        }
        return 0;
    }
    int32_t rowbytes = shaperowbytes(shape);
    // Rows already filled for the same width are kept: after a shape of 100 rows, one of 150 adds
    // only rows 100 to 149. Another width starts again from row 0.
    if (rowbytes != g_rowtablebytes) {
        g_rowtablebytes = rowbytes;
        g_rowtablecount = 0;
    }
    for (; g_rowtablecount < shape->height; ++g_rowtablecount)
        g_rowoffsets[g_rowtablecount] = g_rowtablecount * rowbytes;
    return 1;
}

namespace {

// A premultiplied colour blended into a 24- or 32-bit pixel.
void blenddeep(uint8_t *p, uint32_t c, int32_t bpp) {
    uint32_t a = c >> 24;
    if (a == 0)
        return;
    if (a == 255) {
        if (bpp == 32)
            st32(p, c);
        else
            memcpy(p, &c, 3);
        return;
    }
    uint32_t d = bpp == 32 ? ld32(p) : (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16);
    // A 24-bit pixel has no alpha and counts as 0; the alpha worked out below is then dropped, as
    // only three bytes are stored.
    uint32_t da = bpp == 32 ? d >> 24 : 0;
    uint32_t f = 65536 - a * 256;
    auto channel = [&](int32_t shift) {
        return min255(((((d >> shift) & 255) * f + 32768) >> 16) + ((c >> shift) & 255)) << shift;
    };
    uint32_t r = (255 - (255 - a) * (255 - da) / 255) << 24 | channel(16) | channel(8) | channel(0);
    if (bpp == 32)
        st32(p, r);
    else
        memcpy(p, &r, 3);
}

}  // namespace

void drawshapescaled(const ShapeHeader *shape, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!shape)
        return;
    ShapeHeader *temp = nullptr;
    // The kernels work on plain 32-bit pixels, so other types, packed ones included, are sampled
    // from a converted copy that done releases.
    if (shape->type != SHAPE_32) {
        temp = convertshapedepth(shape, 32);
        if (!temp)
            return;
        shape = temp;
    }
    auto done = [&] {
        if (temp)
            purgememadr(temp);
    };
    int32_t sw = shape->width, sh = shape->height;
    if (sw == 0 || sh == 0)
        return done();
    int64_t scale = (int64_t(w) << 16) / sw;
    // Scales are 16.16 fixed point, and about one hundredth or less draws nothing: a width of 1
    // from 100 gives 655 and returns.
    if (std::llabs(scale) <= 655)
        return done();
    // The steps below divide by w - 1 and h - 1, so both must be at least 2.
    if (w < 2)
        w = 2;
    if (h < 2)
        h = 2;
    if (!initshaperowtbl(shape))
        return done();
    int64_t vscale = (int64_t(h) << 16) / sh;
    if (vscale == 0)
        return done();
    auto startof = [](int64_t sc) {
        // Half a source step less half a pixel puts the first sample at the centre of the area it
        // stands for. At half size the step is 131072 and the start 32768, midway between pixels 0
        // and 1. When enlarging, the start would be negative and becomes 0.
        int64_t step = (int64_t(1) << 32) / sc;
        int64_t start = step / 2 - 32768;
        return start < 0 ? int64_t(0) : start;
    };
    int64_t ustart = startof(scale), vstart = startof(vscale);
    // Spreads the samples evenly between equal margins: from 100 to 50 pixels it is 98 * 65536 /
    // 49 = 131072, giving the positions 0.5, 2.5 and so on to 98.5.
    int64_t ustep = ((int64_t(sw - 1) << 16) - 2 * ustart) / (w - 1);
    int64_t vstep = ((int64_t(sh - 1) << 16) - 2 * vstart) / (h - 1);
    const Window &win = CurrentWindow;
    int32_t x0 = x, y0 = y, x1 = int32_t(std::min<int64_t>(int64_t(x) + w, win.maxx)),
            y1 = int32_t(std::min<int64_t>(int64_t(y) + h, win.maxy));
    int64_t u0 = ustart, v = vstart;
    if (x0 < win.minx) {
        // Skipped columns still advance the sample position, so a clipped picture does not shift
        // or change scale.
        u0 += ustep * (win.minx - x0);
        x0 = win.minx;
    }
    if (y0 < win.miny) {
        v += vstep * (win.miny - y0);
        y0 = win.miny;
    }
    int32_t bpp = win.bpp;
    if (x0 >= x1 || y0 >= y1 || !win.rows || (bpp != 8 && bpp != 15 && bpp != 16 && bpp != 24 && bpp != 32))
        return done();
    const uint8_t *pixels = pixelsof(shape);
    int32_t rowbytes = g_rowtablebytes;
    int32_t bytes = bpp == 15 ? 2 : bpp / 8;
    auto clampto = [](int64_t value, int32_t top) {
        int32_t i = int32_t(value >> 16);
        return i < 0 ? 0 : i > top ? top : i;
    };
    for (int32_t py = y0; py < y1; ++py, v += vstep) {
        int32_t iv = clampto(v, sh - 1);
        const uint8_t *row = pixels + g_rowoffsets[iv];
        uint8_t *d = windowpixel(win, x0, py);
        int64_t u = u0;
        for (int32_t px = x0; px < x1; ++px, u += ustep, d += bytes) {
            int32_t iu = clampto(u, sw - 1);
            const uint8_t *p = row + iu * 4;
            // Bits 13 to 15 are the eighths of each position: v at 0.25 and u at 0.5 give 2 * 8 +
            // 4 = 20.
            BilinearKernel k = BilinearKernels[((v >> 13) & 7) * 8 + ((u >> 13) & 7)];
            uint32_t c;
            if (iu + 1 < sw && iv + 1 < sh) {
                c = k(ld32(p), p, rowbytes, nullptr);
            } else {
                // At the right and bottom edges the neighbours repeat the
                // edge instead of reaching past the shape.
                int32_t ru = iu + 1 < sw ? 4 : 0, dv = iv + 1 < sh ? rowbytes : 0;
                // A 2 by 2 copy of the neighbours, passed to the kernel with a row width of 8
                // bytes.
                uint8_t block[16];
                memcpy(block, p, 4);
                memcpy(block + 4, p + ru, 4);
                memcpy(block + 8, p + dv, 4);
                memcpy(block + 12, p + dv + ru, 4);
                c = k(ld32(block), block, 8, nullptr);
            }
            switch (bpp) {
            case 8: blendpixel8(d, c); break;
            case 15: put15(d, c); break;
            case 16: put16(d, c); break;
            default: blenddeep(d, c, bpp); break;
            }
        }
    }
    done();
}

// ---- fills ----

void fillrect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t value) {
    if (width <= 0 || height <= 0 || !CurrentWindow.type)
        return;
    switch (CurrentWindow.bpp) {
    // Repeats the value over 32 bits, because the fill routines write whole bytes or 32-bit units:
    // 4-bit 5 becomes 0x55555555, 16-bit 0x1234 becomes 0x12341234.
    case 4: g_fill = (value & 15) * 0x11111111u; break;
    case 8: g_fill = (value & 255) * 0x01010101u; break;
    case 15:
    case 16: g_fill = (value & 0xFFFF) * 0x10001u; break;
    default: g_fill = value; break;
    }
    // A header without pixels lets movdfl do the clipping and relocking. Its type equals the
    // window's, so no conversion tries to read the missing pixels.
    ShapeHeader h{};
    h.type = CurrentWindow.type;
    // The header fields have 16 bits; a larger size is capped rather than cut to its low bits.
    h.width = uint16_t(width > 65535 ? 65535 : width);
    h.height = uint16_t(height > 65535 ? 65535 : height);
    movdfl(&h, x, y, &FillDrawTable);
}
