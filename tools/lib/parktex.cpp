// The generated parks' textures and the software road's ground packs,
// painted texel by texel: the three tiles (stands, field, trim) with a
// playoff and a night decal, the scoreboard's face and digit strip, the
// boards' day and night pair, the lamp banks and their see-through glow,
// the dome's panels; and the infield images and outfield tiles of the
// ground sets in the ground frame the span pass reads them in.
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "cmn/bytes.h"
#include "datatool.h"
#include "parkgeom.h"
#include "parktable.h"
#include "stadium/stadium.h"

namespace {

// Paints textures in memory from colour constants and hashed noise, so the same arguments give the
// same texels on every run. Painters for park art draw into an Image, whose shape() packs it as
// 1-5-5-5; GEN_ParkShapes puts one stands tile made for the park ahead of the set that shared()
// builds once for all parks. Ground packs take another path: groundframe places home plate,
// surface sorts dirt from grass, groundimages colours the texels, and groundpack encodes them as
// 565 or 1555 and caches the result. GEN_ParkTextureList writes the flags and names that go with
// the park shapes, and its order has to agree with theirs.
constexpr uint32_t SHAPE1555 = 126, SHAPE565 = 120;

// Unsigned arithmetic wraps, so overflow here is defined and gives the same value on any platform.
// Callers take separate bit ranges of one result as independent choices.
uint32_t hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
// 0..1
double noise(int32_t x, int32_t y, uint32_t seed) { return double(hash(uint32_t(x), uint32_t(y), seed) & 0xFFFF) / 65535.0; }

struct Colour {
    double r, g, b;
};
Colour rgb(uint32_t c) { return {double(c >> 16 & 255), double(c >> 8 & 255), double(c & 255)}; }
Colour scale(Colour c, double k) { return {c.r * k, c.g * k, c.b * k}; }
// Rounds to nearest after clamping, so brightening factors above 1 may push a channel past 255
// without wrapping.
int32_t clamp8(double v) { return v < 0 ? 0 : v > 255 ? 255 : int32_t(v + 0.5); }
// The top bit is set on every painted texel, which keeps black apart from the see-through 0:
// Colour{10, 10, 10} becomes 0x8421.
uint16_t to1555(Colour c) {
    return uint16_t(0x8000 | (clamp8(c.r) >> 3) << 10 | (clamp8(c.g) >> 3) << 5 | clamp8(c.b) >> 3);
}
// No bit is left for see-through here, and green keeps six bits: Grass {62, 128, 48} gives 7, 32
// and 6, packed as 0x3C06.
uint16_t to565(Colour c) { return uint16_t((clamp8(c.r) >> 3) << 11 | (clamp8(c.g) >> 2) << 5 | clamp8(c.b) >> 3); }

// A 1-5-5-5 image; 0 is a see-through texel.
struct Image {
    int32_t w, h;
    std::vector<uint16_t> p;
    Image(int32_t width, int32_t height) : w(width), h(height), p(size_t(width) * height, 0) {}
    // Writes outside the image are dropped, so fills and text may run over an edge and are simply
    // cut off.
    void set(int32_t x, int32_t y, Colour c) {
        if (x >= 0 && y >= 0 && x < w && y < h) p[size_t(y) * w + x] = to1555(c);
    }
    // x1 and y1 are exclusive; an empty or reversed range paints nothing.
    void fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Colour c) {
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) set(x, y, c);
    }
    // Texels go out low byte first, in row order from the top. For a decal, tile and position say
    // where it lands, the position holding x in its low half and y in its high half.
    ToolBytes shape(int16_t tile = 0, uint32_t position = 0) const {
        ToolBytes b(p.size() * 2);
        for (size_t i = 0; i < p.size(); ++i) put_le16(&b[2 * i], p[i]);
        return TOOL_Shape(SHAPE1555, w, h, b, tile, 0, position);
    }
};

// ---- letters ----

// 5 x 7 glyphs, a row a byte, bit 4 the left column.
struct Glyph {
    char c;
    uint8_t rows[7];
};
// Only the characters the painters use are here. A new word needs its missing letters added, or
// text() leaves gaps for them.
const Glyph Glyphs[] = {
    {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},   {'2', {14, 17, 1, 2, 4, 8, 31}},
    {'3', {30, 1, 1, 14, 1, 1, 30}},     {'4', {2, 6, 10, 18, 31, 2, 2}},  {'5', {31, 16, 30, 1, 1, 17, 14}},
    {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},    {'8', {14, 17, 17, 14, 17, 17, 14}},
    {'9', {14, 17, 17, 15, 1, 2, 12}},   {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}},
    {'E', {31, 16, 16, 30, 16, 16, 31}}, {'H', {17, 17, 17, 31, 17, 17, 17}}, {'I', {14, 4, 4, 4, 4, 4, 14}},
    {'L', {16, 16, 16, 16, 16, 16, 31}}, {'M', {17, 27, 21, 21, 17, 17, 17}}, {'O', {14, 17, 17, 17, 17, 17, 14}},
    {'P', {30, 17, 17, 30, 16, 16, 16}}, {'R', {30, 17, 17, 30, 20, 18, 17}}, {'S', {15, 16, 16, 14, 1, 1, 30}},
    {'T', {31, 4, 4, 4, 4, 4, 4}},       {'V', {17, 17, 17, 17, 17, 10, 4}},  {'Y', {17, 17, 10, 4, 4, 4, 4}},
    {'X', {17, 17, 10, 4, 10, 17, 17}},  {'!', {4, 4, 4, 4, 4, 0, 4}},
};
const Glyph *glyph(char c) {
    for (const Glyph &g : Glyphs)
        if (g.c == c) return &g;
    return nullptr;
}
// Text with its top left at (x, y), each glyph pixel sx by sy texels.
void text(Image &im, int32_t x, int32_t y, const char *s, int32_t sx, int32_t sy, Colour c) {
    // The advance sits in the loop header so that a character without a glyph still takes its six
    // columns, five of glyph and one of gap.
    for (; *s; ++s, x += 6 * sx) {
        const Glyph *g = glyph(*s);
        if (!g) continue;
        for (int32_t r = 0; r < 7; ++r)
            for (int32_t k = 0; k < 5; ++k)
                if (g->rows[r] >> (4 - k) & 1) im.fill(x + k * sx, y + r * sy, x + (k + 1) * sx, y + (r + 1) * sy, c);
    }
}
// Drops the gap after the last letter so centring comes out even: "VELMORA" at sx 4 is 7 * 24 - 4
// = 164 texels, and starts at (256 - 164) / 2 = 46. An empty string would give -sx.
int32_t textwidth(const char *s, int32_t sx) { return int32_t(std::strlen(s)) * 6 * sx - sx; }

// ---- the tiles ----

const Colour Grass{62, 128, 48}, GrassLight{82, 150, 60}, Dirt{168, 120, 78}, Track{138, 92, 66};

// The stands: seats in rows with the crowd in them, concrete, roof metal.
Image standstile(const ParkLook &look, uint32_t seed) {
    Image im(256, 256);
    const Colour seat = rgb(look.seat);
    static const uint32_t shirts[8] = {0xE8E8E8, 0xC02828, 0x2848B0, 0xE0C040, 0x303030, 0x40A050, 0xE07830, 0x8050A0};
    static const uint32_t skins[4] = {0xF0C8A0, 0xC89070, 0x8C5A3C, 0xE0B088};
    for (int32_t y = 0; y < 128; ++y)
        for (int32_t x = 0; x < 256; ++x) {
            const int32_t row = y / 16, in = y % 16;
            // The top 4 texels of each 16-texel row are the concrete step, the other 12 the seats.
            // Halving x and y makes the noise grain 2 x 2 texels.
            Colour c = in < 4 ? Colour{96, 96, 96} : scale(seat, 0.8 + 0.3 * noise(x / 2, y / 2, seed));
            if (in >= 4 && x % 16 == 0) c = scale(seat, 0.55);
            im.set(x, y, c);
            (void)row;
        }
    // People: a shirt and a head in some of the seats.
    for (int32_t row = 0; row < 8; ++row)
        for (int32_t s = 0; s < 16; ++s) {
            // One hash decides everything about a seat, from different bits: the low four whether
            // it is taken, higher ones the sideways shift, shirt, skin and cap.
            const uint32_t h = hash(uint32_t(s), uint32_t(row), seed + 7);
            // A crowd of 0 leaves every seat empty and 16 fills them all; 8 fills about half.
            if (int32_t(h % 16) >= look.crowd) continue;
            // The shift is 0 to 3, so a shirt 9 wide ends at most 15 texels into its 16-texel seat
            // and never covers the neighbour.
            const int32_t x = s * 16 + 3 + int32_t(h >> 8 & 3), y = row * 16 + 2;
            const Colour shirt = rgb(shirts[h >> 12 & 7]), skin = rgb(skins[h >> 16 & 3]);
            im.fill(x, y + 7, x + 9, y + 14, shirt);
            im.fill(x + 2, y + 1, x + 7, y + 7, skin);
            if (h >> 20 & 1) im.fill(x + 1, y, x + 8, y + 2, rgb(shirts[h >> 24 & 7]));   // a cap
        }
    for (int32_t y = 128; y < 192; ++y)
        for (int32_t x = 0; x < 256; ++x) {
            double k = 0.85 + 0.15 * noise(x, y, seed + 1);
            if (y % 32 == 0) k *= 0.7;
            im.set(x, y, scale(Colour{176, 172, 164}, k));
        }
    for (int32_t y = 192; y < 256; ++y)
        for (int32_t x = 0; x < 256; ++x) {
            // One rib every 16 texels: brightness swings from 1.0 at x % 16 == 0 down to 0.5 at 8,
            // and meets itself at the tile's edge.
            const double rib = 0.75 + 0.25 * std::cos(double(x % 16) / 16 * 2 * M_PI);
            im.set(x, y, scale(Colour{120, 124, 132}, rib * (0.92 + 0.08 * noise(x, y, seed + 2))));
        }
    return im;
}

// Stripes depend on x alone, light first, each half a period wide. The period must be at least 2,
// and an image a whole number of periods wide repeats without a broken stripe.
Colour grasstexel(int32_t x, int32_t y, int32_t period, uint32_t seed) {
    const bool light = (x / (period / 2)) % 2 == 0;
    return scale(light ? GrassLight : Grass, 0.9 + 0.18 * noise(x, y, seed));
}

Image fieldtile() {
    Image im(256, 256);
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 256; ++x) {
            if (y < 128) im.set(x, y, grasstexel(x, y, 128, 11));
            else if (y < 192) im.set(x, y, scale(Dirt, 0.86 + 0.22 * noise(x, y, 12)));
            else im.set(x, y, scale(Track, 0.86 + 0.22 * noise(x, y, 13)));
        }
    return im;
}

// The wall pad fills the top half, the lettered fascia rows 128 to 191, and below it grey metal
// lies on the left and yellow on the right.
Image trimtile() {
    Image im(256, 256);
    for (int32_t y = 0; y < 128; ++y)
        for (int32_t x = 0; x < 256; ++x) {
            double k = 0.9 + 0.1 * noise(x, y, 21);
            if (x % 64 < 2) k *= 0.6;
            if (y < 6) k *= 1.25;   // the pad's rounded top
            im.set(x, y, scale(Colour{40, 92, 60}, k));
        }
    im.fill(0, 128, 256, 192, Colour{28, 40, 96});
    im.fill(0, 130, 256, 132, Colour{220, 220, 220});
    im.fill(0, 188, 256, 190, Colour{220, 220, 220});
    text(im, (256 - textwidth("VELMORA", 4)) / 2, 146, "VELMORA", 4, 4, Colour{240, 240, 240});
    for (int32_t y = 192; y < 256; ++y)
        for (int32_t x = 0; x < 256; ++x) {
            const double k = 0.85 + 0.15 * noise(x, y, 22);
            im.set(x, y, x < 128 ? scale(Colour{150, 152, 156}, k) : scale(Colour{236, 200, 40}, k));
        }
    return im;
}

// Drawn into the trim tile's fascia in the playoffs: the fascia again with
// bunting hung over it. A decal is drawn whole, so it is opaque throughout.
Image bunting() {
    // Must keep the size, ground colour and white lines of the trim tile's rows 128 to 191, since
    // it replaces that band whole.
    Image im(256, 64);
    im.fill(0, 0, 256, 64, Colour{28, 40, 96});
    im.fill(0, 2, 256, 4, Colour{220, 220, 220});
    im.fill(0, 60, 256, 62, Colour{220, 220, 220});
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 256; ++x) {
            // Each 64-texel swag is a set of rings centred 8 texels above the image, so the cloth
            // hangs as an arc reaching down to y = 47 in the middle.
            const double cx = (x % 64) - 31.5, r = std::hypot(cx, double(y) + 8);
            // Skipping y < 4 leaves the upper white line showing over the cloth.
            if (r > 56 || y < 4) continue;
            const Colour c = r < 24 ? Colour{40, 60, 170} : r < 40 ? Colour{240, 240, 240} : Colour{200, 30, 36};
            im.set(x, y, c);
        }
    return im;
}
// Drawn into the stands tile's concrete at night: a lit exit sign.
Image nightlights() {
    Image im(8, 4);
    im.fill(0, 0, 8, 4, Colour{220, 80, 50});
    im.fill(1, 1, 7, 3, Colour{255, 200, 120});
    return im;
}

// The ground's own repeating textures.
Image groundtexture(int32_t which) {
    Image im(128, 128);
    for (int32_t y = 0; y < 128; ++y)
        for (int32_t x = 0; x < 128; ++x) {
            if (which == 0) im.set(x, y, grasstexel(x, y, 128, 61));
            else im.set(x, y, scale(which == 1 ? Dirt : Track, 0.86 + 0.22 * noise(x, y, 62 + uint32_t(which))));
        }
    return im;
}

// The scoreboard: digits along the top (16 x 32 each), the face below.
Image scoreboard() {
    Image im(256, 256);
    im.fill(0, 0, 256, 64, Colour{10, 10, 10});
    const Colour lamp{250, 200, 60};
    // A digit at 2 x 4 texels a pixel is 10 by 28, so the 3-texel offset centres it across its
    // 16-texel cell and keeps it within the 32 rows.
    for (int32_t d = 0; d < 10; ++d) {
        const char s[2] = {char('0' + d), 0};
        text(im, d * 16 + 3, 3, s, 2, 4, lamp);
    }
    const Colour face{24, 72, 44}, white{236, 236, 236};
    im.fill(0, 64, 256, 224, face);
    im.fill(0, 64, 256, 68, white);
    im.fill(0, 220, 256, 224, white);
    im.fill(0, 64, 4, 224, white);
    im.fill(252, 64, 256, 224, white);
    // Cells are placed as fractions of the face, 256 wide and 160 high from row 64. The first
    // column's two cells start at 153 and 168, so its heading, drawn 10 wide from 163, sits over
    // their middle. Changing a fraction here means changing it in the cell loop below as well.
    const int32_t cols[3] = {int32_t(0.60 * 256) + 8, int32_t(0.75 * 256) + 8, int32_t(0.91 * 256)};
    const char *heads[3] = {"R", "H", "E"};
    for (int32_t k = 0; k < 3; ++k) text(im, cols[k] + (k < 2 ? 2 : -2), 74, heads[k], 2, 3, white);
    text(im, 12, 64 + int32_t(0.22 * 160) + 8, "VISITORS", 2, 2, white);
    text(im, 12, 64 + int32_t(0.53 * 160) + 8, "HOME", 2, 2, white);
    // The digit cells, dark behind the digits the polygons put there.
    for (double t : {0.22, 0.53})
        for (double s : {0.60, 0.66, 0.75, 0.81, 0.91})
            im.fill(int32_t(s * 256), 64 + int32_t(t * 160), int32_t(s * 256) + 16, 64 + int32_t(t * 160) + 32,
                    Colour{10, 10, 10});
    text(im, (256 - textwidth("VELMORA", 2)) / 2, 200, "VELMORA", 2, 2, Colour{250, 200, 60});
    return im;
}

// The boards: two panels side by side, lit at night.
Image ads(bool night) {
    Image im(128, 128);
    // At night the pale panel's 230 becomes 264.5 and clamps to 255; the red lettering is left
    // unscaled and keeps its colour.
    const double k = night ? 1.15 : 1.0;
    im.fill(0, 0, 64, 128, scale(Colour{230, 230, 224}, k));
    im.fill(64, 0, 128, 128, scale(Colour{30, 60, 150}, k));
    text(im, 2, 50, "VELMORA", 1, 3, Colour{200, 30, 36});
    text(im, 64 + (64 - textwidth("PLAY", 2)) / 2, 30, "PLAY", 2, 3, scale(Colour{240, 240, 240}, k));
    text(im, 64 + (64 - textwidth("BALL!", 2)) / 2, 66, "BALL!", 2, 3, scale(Colour{250, 200, 60}, k));
    return im;
}

Image lamps() {
    Image im(64, 64);
    im.fill(0, 0, 64, 64, Colour{50, 50, 56});
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 4; ++c)
            for (int32_t y = 0; y < 14; ++y)
                for (int32_t x = 0; x < 12; ++x)
                    if (std::hypot(x - 5.5, y - 6.5) < 5.5)
                        im.set(4 + c * 15 + x, 6 + r * 19 + y, Colour{255, 250, 220});
    return im;
}

// A halo of scattered texels, denser toward the middle; the rest see-through.
Image glow() {
    Image im(64, 64);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            // The 1.4 squashes the halo to about 23 texels above and below the middle against 32
            // to either side.
            const double r = std::hypot(x - 31.5, (y - 31.5) * 1.4) / 32;
            // A texel is either fully lit or see-through, so the fade is made by density: about
            // 80% lit near the middle, 20% at r = 0.5, none from r = 1.
            if (r < 1 && noise(x, y, 31) < 0.8 * (1 - r) * (1 - r)) im.set(x, y, Colour{255, 244, 200});
        }
    return im;
}

Image domepanels() {
    Image im(128, 128);
    for (int32_t y = 0; y < 128; ++y)
        for (int32_t x = 0; x < 128; ++x) {
            double k = 0.92 + 0.08 * noise(x, y, 41);
            // Seams lie only on the left and top of each 32-texel panel, so repeating the texture
            // doesn't double them at the join.
            if (x % 32 < 2 || y % 32 < 2) k *= 0.55;
            im.set(x, y, scale(Colour{214, 218, 222}, k));
        }
    return im;
}

// The name must be exactly four characters, because GEN_ParkTextureList copies four bytes and no
// terminator.
struct Entry {
    const char *name;
    uint16_t flags;
};
// The list's order makes the textures' indices (parkart.cpp): tiles first,
// decals make none, the board pair makes one.
const Entry List[] = {{"TIL0", 0},  {"TIL1", 0},  {"TIL2", 0},  {"pbnt", 16}, {"nexi", 8}, {"digs", 4},
                      {"ads0", 12}, {"ads1", 12}, {"lamp", 4},  {"glow", 2},  {"dome", 4},
                      {"gras", 4},  {"dirt", 4},  {"trak", 4}};

// The shapes every park shares, made once.
const std::vector<ToolShapeEntry> &shared() {
    static std::once_flag once;
    static std::vector<ToolShapeEntry> shapes;
    std::call_once(once, [] {
        shapes = {{"TIL1", fieldtile().shape()},
                  {"TIL2", trimtile().shape()},
                  {"pbnt", bunting().shape(2, 128u << 16)},
                  {"nexi", nightlights().shape(0, 60u | 168u << 16)},
                  {"digs", scoreboard().shape()},
                  {"ads0", ads(false).shape()},
                  {"ads1", ads(true).shape()},
                  {"lamp", lamps().shape()},
                  {"glow", glow().shape()},
                  {"dome", domepanels().shape()},
                  {"gras", groundtexture(0).shape()},
                  {"dirt", groundtexture(1).shape()},
                  {"trak", groundtexture(2).shape()}};
    });
    return shapes;
}

// ---- ground packs ----

struct GroundFrame {
    int32_t a, b;      // home plate's texel
    double scale;      // world units a texel
};
// High detail doubles home plate's texel and halves the units a texel covers, so both sizes show
// the same ground: 512 * 6.4 = 1024 * 3.2. Set 1 has home at row 463 and 5.76 units a texel in low
// detail, 926 and 2.88 in high.
GroundFrame groundframe(int32_t set, bool high) {
    int32_t sa = 0, sb = 0;
    double f = 1.0;
    if (set == 1 || set == 5 || set == 6) sb = 15, f = 0.9;
    else if (set == 7) sb = -7;
    return high ? GroundFrame{2 * sa + 512, 2 * sb + 896, f * 3.2} : GroundFrame{sa + 256, sb + 448, f * 6.4};
}

// What the field is at a world point: 0 grass, 1 infield dirt.
int32_t surface(double x, double z) {
    // MX and MZ are the point 60.5 feet from home along the line to second base, about (-684.5,
    // 684.5) units; the dirt's outer edge is a 95-foot arc round it.
    constexpr double FT = 16, MX = -60.5 * 16 / 1.4142135623730951, MZ = 60.5 * 16 / 1.4142135623730951;
    if (std::hypot(x - MX, z - MZ) > 95 * FT) return 0;
    // Feet along the first-base (u) and third-base (v) lines.
    const double u = z / FT, v = -x / FT;
    // The infield grass is a square from 4 to 86 feet along both lines with its four corners cut
    // off, leaving dirt at the bases. First base (u 90, v 0) fails u < 86 and is dirt; the middle
    // of the diamond (45, 45) passes every test and is grass.
    const bool inside = u > 4 && v > 4 && u < 86 && v < 86 && u + v > 20 && u - v < 76 && v - u < 76 && u + v < 166;
    return inside ? 0 : 1;
}

// c must hold exactly n * n colours in row order; the buffer is sized from n but the loop runs
// over c.
ToolBytes packimage(int32_t n, uint32_t type, const std::vector<Colour> &c) {
    ToolBytes b(size_t(n) * n * 2);
    for (size_t i = 0; i < c.size(); ++i) put_le16(&b[2 * i], type == SHAPE565 ? to565(c[i]) : to1555(c[i]));
    return TOOL_Shape(type, n, n, b);
}

struct GroundImages {
    std::vector<Colour> infield, tile;
};

GroundImages groundimages(int32_t set, bool high) {
    const GroundFrame g = groundframe(set, high);
    const int32_t S = high ? 1024 : 512, T = high ? 128 : 64;
    // The outfield tile: grass striped along the ground frame's x, a stripe
    // every half tile, so the infield image's grass continues it exactly.
    std::vector<Colour> tile(size_t(T) * T);
    for (int32_t j = 0; j < T; ++j)
        for (int32_t i = 0; i < T; ++i) tile[size_t(j) * T + i] = grasstexel(i, j, T, 51);
    std::vector<Colour> infield(size_t(S) * S);
    for (int32_t j = 0; j < S; ++j)
        for (int32_t i = 0; i < S; ++i) {
            // The half texel samples at texel centres. Ground-frame axes run along the image, so
            // the next line turns them 45 degrees onto the base lines: going up the image leads to
            // centre field. In set 2, low detail, texel (256, 348) gives gx 3.2 and gz -636.8,
            // about 28 feet along both lines, which is grass.
            const double gx = (i - g.a + 0.5) * g.scale, gz = (j - g.b + 0.5) * g.scale;
            const double x = (gz - gx) / 1.4142135623730951, z = -(gx + gz) / 1.4142135623730951;
            // Grass is copied from the tile rather than painted again, so noise and stripes match
            // across the border. This relies on S being a multiple of T, 8 tiles in both sizes.
            infield[size_t(j) * S + i] = surface(x, z) ? scale(Dirt, 0.86 + 0.22 * noise(i, j, 52))
                                                       : tile[size_t(j % T) * T + size_t(i % T)];
        }
    return {infield, tile};
}

// Sets that share a frame share their packs: each made once.
ToolBytes groundpack(int32_t set, bool high, bool is565) {
    static std::mutex lock;
    static std::map<std::tuple<int32_t, int32_t, double, bool, bool>, ToolBytes> made;
    const GroundFrame g = groundframe(set, high);
    // Keyed by frame rather than set number: sets 2, 3 and 4 share one frame, 1, 5 and 6 another,
    // and 7 has its own. Comparing the scale exactly works because equal frames come from the same
    // arithmetic.
    const auto key = std::make_tuple(g.a, g.b, g.scale, high, is565);
    // Held while painting too, so a second caller wanting the same pack waits for it instead of
    // making it again.
    std::lock_guard<std::mutex> hold(lock);
    auto at = made.find(key);
    if (at != made.end()) return at->second;
    const GroundImages images = groundimages(set, high);
    const int32_t S = high ? 1024 : 512, T = high ? 128 : 64;
    const uint32_t type = is565 ? SHAPE565 : SHAPE1555;
    ToolBytes pack = TOOL_ShapeFile({{"infl", packimage(S, type, images.infield)}, {"outf", packimage(T, type, images.tile)}});
    made.emplace(key, pack);
    return pack;
}

}  // namespace

// Layout: a 16-bit count, then 16-bit flags for all entries, then the four-letter names, low bytes
// first. With 14 entries that is 2 + 28 + 56 = 86 bytes.
ToolBytes GEN_ParkTextureList() {
    ToolBytes b;
    constexpr size_t N = sizeof List / sizeof List[0];
    b.resize(2);
    put_le16(b.data(), N);
    for (const Entry &e : List) {
        b.push_back(uint8_t(e.flags));
        b.push_back(uint8_t(e.flags >> 8));
    }
    for (const Entry &e : List) b.insert(b.end(), e.name, e.name + 4);
    return b;
}

// park indexes ParkLooks unchecked and must be 0 to 32. It also seeds the noise, so two parks with
// the same look still get different crowds.
ToolBytes GEN_ParkShapes(int32_t park) {
    std::vector<ToolShapeEntry> shapes = {{"TIL0", standstile(ParkLooks[park], uint32_t(park) * 7 + 3).shape()}};
    for (const ToolShapeEntry &s : shared()) shapes.push_back(s);
    return TOOL_ShapeFile(shapes);
}

ToolEntry GEN_GroundPack(int32_t set, int32_t high, int32_t is565) {
    char name[32];
    // Set 3 in high detail and 565 is named "fld565_3.qfs"; in low detail and 1555,
    // "sld555_3.qfs".
    snprintf(name, sizeof name, "%sld%s_%d.qfs", high ? "f" : "s", is565 ? "565" : "555", set);
    return {name, groundpack(set, high != 0, is565 != 0)};
}

// Returns 28 entries, seven sets by two sizes by two formats, though only 12 distinct packs are
// painted behind them.
std::vector<ToolEntry> GEN_GroundPacks() {
    std::vector<ToolEntry> out;
    for (int32_t set = 1; set <= 7; ++set)
        for (bool high : {false, true})
            for (bool is565 : {true, false}) out.push_back(GEN_GroundPack(set, high, is565));
    return out;
}
