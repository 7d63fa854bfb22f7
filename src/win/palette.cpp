/*
 * Holds the current 256 colours and carries changes to a paletted display. The setters clip their
 * range, store ARGB entries and call updatedisplaypalette, which copies them into the display
 * record, widens its pending range and lets setwinpalette send that range. Colour matching goes
 * the other way, from a colour to an index, by a search over the palette or through a table built
 * in advance. That table is a snapshot: the setters do not rebuild it, so buildinversetable has to
 * run again before it matches a changed palette.
 */
#include "win/palette.h"

#include <cstring>

#include "cmn/abort.h"
#include "cmn/debug.h"
#include "cmn/memory.h"
#include "plat/display.h"
#include "win/display.h"
#include "win/files.h"
#include "win/pixels.h"
#include "win/window.h"

uint32_t CurrentPalette[256];
uint8_t *InverseTable = nullptr;

namespace {

constexpr const char *SITE = "win\\palette";
int32_t PaletteDebugLevel = 0;

constexpr std::array<uint8_t, 256> usablemask() {
    std::array<uint8_t, 256> m{};
    for (int i = 0; i < 254; ++i)
        m[i] = 1;
    return m;
}

// The VGA default colours in 6-bit values: sixteen colours, sixteen greys,
// three intensities of a 24-hue wheel at three saturations, then black.
constexpr std::array<uint8_t, 768> vgadefault() {
    std::array<uint8_t, 768> p{};
    const uint8_t ega[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42}, {42, 0, 0},   {42, 0, 42},
                                {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    const uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    const uint8_t levels[9][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                                  {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                                  {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    // The hue wheel as indices into a level row: blue, magenta, red, yellow, green, cyan.
    const uint8_t wheel[24][3] = {{0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
                                  {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
                                  {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
    // The index runs on through the three loops: 16 fixed colours, 16 greys and 9 * 24 = 216 wheel
    // colours fill entries 0 to 247. The last eight stay zero from the initialiser.
    int i = 0;
    for (auto &c : ega) {
        for (int k = 0; k < 3; ++k)
            p[size_t(i * 3 + k)] = uint8_t(c[k] * 4);
        ++i;
    }
    for (uint8_t g : greys) {
        for (int k = 0; k < 3; ++k)
            p[size_t(i * 3 + k)] = uint8_t(g * 4);
        ++i;
    }
    for (auto &row : levels)
        for (auto &h : wheel) {
            for (int k = 0; k < 3; ++k)
                p[size_t(i * 3 + k)] = uint8_t(row[h[k]] * 4);
            ++i;
        }
    return p;
}
constexpr std::array<uint8_t, 768> DefaultColours = vgadefault();

// Clips through its references, so callers go on with the shortened count: first 250 with count 10
// becomes count 6. A bad start or an empty count is refused, not adjusted.
bool rangeok(int32_t &first, int32_t &count) {
    if (first < 0 || first >= 256 || count <= 0)
        return false;
    if (count > 256 - first)
        count = 256 - first;
    return true;
}

}  // namespace

std::array<uint8_t, 256> InverseColourMask = usablemask();
// The macros spell out 768 constant expressions, 12 blocks of 64, because a plain array cannot be
// initialised from a std::array.
const uint8_t DefaultPalette[768] = {
#define E(i) DefaultColours[i]
#define R8(i) E(i), E(i + 1), E(i + 2), E(i + 3), E(i + 4), E(i + 5), E(i + 6), E(i + 7)
#define R64(i) R8(i), R8(i + 8), R8(i + 16), R8(i + 24), R8(i + 32), R8(i + 40), R8(i + 48), R8(i + 56)
    R64(0), R64(64), R64(128), R64(192), R64(256), R64(320), R64(384), R64(448), R64(512), R64(576), R64(640), R64(704),
#undef R64
#undef R8
#undef E
};

uint8_t nearestcolour(uint32_t argb) {
    int32_t r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
    // The squared distance can reach 3 * 255 * 255 = 195075, so with only black entries a white
    // request finds no match and index 0 comes back.
    int32_t best = 99999, found = 0;
    for (int32_t i = 0; i < 256; ++i) {
        if (!InverseColourMask[size_t(i)])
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

void setpalette(int32_t first, int32_t count, const uint8_t *rgb) {
    if (!rangeok(first, count))
        return;
    for (int32_t i = 0; i < count; ++i)
        CurrentPalette[first + i] =
            0xFF000000u | uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    updatedisplaypalette(nullptr, first, count);
}

void setpaletteargb(int32_t first, int32_t count, const uint32_t *argb) {
    if (!rangeok(first, count))
        return;
    memmove(CurrentPalette + first, argb, size_t(count) * 4);
    updatedisplaypalette(nullptr, first, count);
}

void vgapalette(int32_t first, int32_t count, const uint8_t *rgb63) {
    if (!rangeok(first, count))
        return;
    for (int32_t i = 0; i < count; ++i) {
        // Copies the top bits into the low two so the full range is reached: 63 gives 252 | 3 =
        // 255 and 32 gives 128 | 2 = 130. The mask keeps an input above 63 out of the neighbouring
        // channel.
        auto widen = [&](int32_t k) { return uint32_t((rgb63[3 * i + k] * 4) | (rgb63[3 * i + k] >> 4)) & 255; };
        CurrentPalette[first + i] = 0xFF000000u | widen(0) << 16 | widen(1) << 8 | widen(2);
    }
    updatedisplaypalette(nullptr, first, count);
}

void getpalette(int32_t first, int32_t count, uint32_t *argb) {
    if (rangeok(first, count))
        memcpy(argb, CurrentPalette + first, size_t(count) * 4);
}

void updatedisplaypalette(DisplayRecord *display, int32_t first, int32_t count) {
    DisplayRecord *d = display ? display : &LibDisplay;
    if (GraphicsState.load() != 7 || d->bits > 8 || !rangeok(first, count))
        return;
    for (int32_t i = first; i < first + count; ++i) {
        uint32_t c = CurrentPalette[i];
        d->palette[i][0] = uint8_t(c >> 16);
        d->palette[i][1] = uint8_t(c >> 8);
        d->palette[i][2] = uint8_t(c);
        d->palette[i][3] = 0;
    }
    // The pending range is a single span over the changes not yet sent: 10 to 19 followed by 40 to
    // 49 leaves 10 to 49. The empty mark 0xFFFF needs its own test because it is larger than any
    // index.
    if (first < d->changedfirst)
        d->changedfirst = uint16_t(first);
    if (d->changedlast == 0xFFFF || first + count - 1 > d->changedlast)
        d->changedlast = uint16_t(first + count - 1);
    // setwinpalette ends fatally on a locked display, so the current window is saved and cleared
    // first and put back at the end.
    Window saved[2];
    bool released = d->locked != 0;
    if (released) {
        savecurrentwindow(saved);
        clearcurrentwindow();
    }
    setwinpalette(d);
    // Outside fullscreen setwinpalette reads the palette back after sending, and the colours may
    // differ from those requested. CurrentPalette takes them over, so matching works on what the
    // display holds; its alpha bytes stay.
    if (!d->fullscreen)
        for (int32_t i = first; i < first + count; ++i)
            CurrentPalette[i] = (CurrentPalette[i] & 0xFF000000u) | uint32_t(d->palette[i][0]) << 16 |
                                uint32_t(d->palette[i][1]) << 8 | d->palette[i][2];
    if (released)
        restorecurrentwindow(saved);
}

void setwinpalette(DisplayRecord *display) {
    DisplayRecord *d = display ? display : &LibDisplay;
    if (d->locked) {
        ERROR_SITE(SITE, "setwinpalette");
        MAIN_FatalExit("setwinpalette - SURFACE MAY NOT BE LOCKED DURING SETPALETTE.");
    }
    // Returning here leaves the pending range as it is, so a later call can still send the changes
    // once the display has a palette.
    if (!d->haspalette || d->bits > 8)
        return;
    if (d->changedlast != 0xFFFF && d->changedfirst <= d->changedlast) {
        plat_ddsetpalette(d->changedfirst, d->changedlast - d->changedfirst + 1, &d->palette[d->changedfirst][0]);
        debugprintf(&PaletteDebugLevel, 1, "[DDRAW] set entries (%d, %d); err=%d\n", d->changedfirst,
                    d->changedlast, 0);
        if (!d->fullscreen)
            plat_ddgetpalette(&d->palette[0][0]);
    }
    d->changedfirst = 256;
    d->changedlast = 0xFFFF;
}

uint8_t *tgainversetable(const uint32_t *argb) {
    // The 32768 cells are 32 * 32 * 32 colours, with a four-byte best distance for each in a
    // temporary block. If that second block fails, the first is given back. The caller owns the
    // returned table.
    auto *table = static_cast<uint8_t *>(reservememadr("inversetbl", 32768, DefaultMemType));
    if (!table)
        return nullptr;
    auto *distance = static_cast<uint32_t *>(reservememadr("inversetmp", 0x20000, DefaultMemType));
    if (!distance) {
        purgememadr(table);
        return nullptr;
    }
    for (int32_t i = 0; i < 32768; ++i)
        distance[i] = 0xFFFFFFFFu;
    memset(table, 0, 32768);
    // Entry by entry in index order; a cell takes an entry only when it is
    // strictly nearer, so equal distances keep the earlier entry. Along a
    // row of blue cells the distance grows by increments, no multiplication.
    for (int32_t i = 0; i < 256; ++i) {
        if (!InverseColourMask[size_t(i)])
            continue;
        int32_t pr = (argb[i] >> 16) & 255, pg = (argb[i] >> 8) & 255, pb = argb[i] & 255;
        for (int32_t r = 0; r < 32; ++r) {
            // Distances are measured to the middle of the eight values a cell covers: cell 31
            // stands for 248 to 255 and is compared as 252.
            int32_t dr = r * 8 + 4 - pr;
            for (int32_t g = 0; g < 32; ++g) {
                int32_t dg = g * 8 + 4 - pg;
                int32_t db = 4 - pb;
                uint32_t d = uint32_t(dr * dr + dg * dg + db * db);
                int32_t step = 16 * db + 64;   // (db + 8)^2 - db^2
                uint32_t *cell = distance + (r << 10 | g << 5);
                uint8_t *out = table + (r << 10 | g << 5);
                for (int32_t b = 0; b < 32; ++b) {
                    if (d < cell[b]) {
                        cell[b] = d;
                        out[b] = uint8_t(i);
                    }
                    // With pb 0 the blue part runs 16, 144, 400, the squares of 4, 12 and 20, from
                    // steps of 128 and 256. The step is negative while the cells still approach
                    // pb, hence the signed arithmetic.
                    d = uint32_t(int32_t(d) + step);
                    step += 128;
                }
            }
        }
    }
    purgememadr(distance);
    return table;
}

void freeinversetable() {
    if (InverseTable && memisinitialised())
        purgememadr(InverseTable);
    InverseTable = nullptr;
}

void buildinversetable() {
    freeinversetable();
    InverseTable = tgainversetable(CurrentPalette);
}

void setclut(const ShapeHeader *shape) {
    if (!shape) {
        ERROR_SITE(SITE, "setclut");
        MAIN_FatalExit("setclut - NULL SHAPE POINTER ILLEGAL\n");
        return;
    }
    uint32_t type = shape->type;
    if (!shapedepth(type & 127)) {
        ERROR_SITE(SITE, "setclut");
        MAIN_FatalExit("setclut - INVALID CLUT TYPE ($%02x)\n", type);
    }
    // The table header reuses its centre fields: centrex is the number of entries to load, centrey
    // the palette index of the first.
    int32_t count = shape->centrex, first = shape->centrey;
    // Never more entries than the table holds.
    if (count > shape->width)
        count = shape->width;
    const uint8_t *entries = reinterpret_cast<const uint8_t *>(shape) + sizeof(ShapeHeader);
    switch (type) {
    case CLUT_VGA: vgapalette(first, count, entries); return;
    case CLUT_RGB: setpalette(first, count, entries); return;
    case CLUT_15X:
    case CLUT_16:
    case CLUT_ARGB:
    case CLUT_A16:
    case CLUT_15:
    case CLUT_A15: {
        // These formats are decoded to ARGB first, so alpha from the table reaches CurrentPalette;
        // the two byte-triplet types above store alpha 255.
        uint32_t argb[256];
        readclut(shape, argb);
        setpaletteargb(first, count, argb);
        return;
    }
    default:
        ERROR_SITE(SITE, "setclut");
        MAIN_FatalExit("setclut - INVALID CLUT TYPE ($%02x)\n", type);
    }
}
