// Font files: glyphs laid out on one sheet (1 or 4 bits a pixel) behind the
// header and the character records, and the smoothed font of the default
// install made from the built-in 8 x 8 glyphs.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "cmn/bytes.h"
#include "datatool.h"
#include "font/font.h"

ToolBytes TOOL_FontFile(std::vector<ToolGlyph> glyphs, int32_t depth, int32_t ascent, int32_t descent,
                        uint32_t encoding, int32_t wrap) {
    if (depth != 1 && depth != 4)
        return {};
    std::sort(glyphs.begin(), glyphs.end(), [](const ToolGlyph &a, const ToolGlyph &b) { return a.code < b.code; });
    // One strip, or rows no wider than wrap; 1-bit glyphs start on a byte,
    // 4-bit ones on an even column.
    int32_t x = 0, rowtop = 0, rowheight = 0, widest = 0;
    std::vector<int32_t> at, row;
    for (const ToolGlyph &g : glyphs) {
        int32_t step = depth == 1 ? (g.width + 7) / 8 * 8 : (g.width + 1) / 2 * 2;
        if (wrap > 0 && x > 0 && x + step > wrap) {
            rowtop += rowheight;
            x = rowheight = 0;
        }
        at.push_back(x);
        row.push_back(rowtop);
        x += step;
        widest = std::max(widest, x);
        rowheight = std::max(rowheight, g.height);
    }
    int32_t height = std::max(rowtop + rowheight, 1);
    int32_t width = std::max(widest, 1), rowbytes = (width * depth + 7) / 8;
    uint32_t table = FONT_HEADER, sheet = (table + uint32_t(glyphs.size()) * FONT_CHARBYTES + 3) & ~3u;
    ToolBytes f(sheet + 16 + size_t(rowbytes) * height, 0);
    memcpy(f.data(), "FNTF", 4);
    put_le32(&f[4], uint32_t(f.size()));
    put_le16(&f[8], 100);
    put_le16(&f[10], uint32_t(glyphs.size()));
    put_le16(&f[14], encoding);
    f[18] = uint8_t(int8_t(ascent));
    f[19] = uint8_t(int8_t(descent));
    put_le32(&f[20], table);
    put_le32(&f[28], sheet);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const ToolGlyph &g = glyphs[i];
        uint8_t *r = &f[table + i * FONT_CHARBYTES];
        put_le16(r, g.code);
        r[2] = uint8_t(g.width);
        r[3] = uint8_t(g.height);
        put_le16(r + 4, uint32_t(at[i]));
        put_le16(r + 6, uint32_t(row[i]));
        r[8] = uint8_t(int8_t(g.advance));
        r[9] = uint8_t(int8_t(g.xoffset));
        r[10] = uint8_t(int8_t(g.yoffset));
    }
    for (uint32_t p = table + uint32_t(glyphs.size()) * FONT_CHARBYTES; p < sheet; ++p)
        f[p] = 0xAD;
    uint8_t *h = &f[sheet];
    h[0] = depth == 1 ? 121 : 122;
    put_le16(h + 4, uint32_t(width));
    put_le16(h + 6, uint32_t(height));
    uint8_t *px = h + 16;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const ToolGlyph &g = glyphs[i];
        for (int32_t y = 0; y < g.height; ++y)
            for (int32_t gx = 0; gx < g.width; ++gx) {
                uint32_t level = g.levels[size_t(y) * g.width + gx];
                int32_t sx = at[i] + gx, sy = row[i] + y;
                if (depth == 1) {
                    if (level)
                        px[sy * rowbytes + sx / 8] |= uint8_t(0x80 >> (sx % 8));
                } else {
                    // The left pixel of a byte is its high nibble.
                    px[sy * rowbytes + sx / 2] |= uint8_t((level & 15) << ((sx & 1) ? 0 : 4));
                }
            }
    }
    return f;
}

ToolBytes GEN_SmoothFont() {
    const uint8_t *font = builtinfont8();
    uint32_t sheet = get_le32(font + 28);
    const uint8_t *bits = font + sheet + 16;
    int32_t rowbytes = int32_t(get_le16(font + sheet + 4)) / 8;
    std::vector<ToolGlyph> glyphs;
    for (uint32_t code = 32; code < 127; ++code) {
        int32_t cell = int32_t(code - 32);
        auto ink = [&](int32_t x, int32_t y) {
            return x >= 0 && x < 8 && y >= 0 && y < 8 && (bits[y * rowbytes + cell] & (0x80 >> x));
        };
        // Twice the size, each pixel's coverage from the ink around it.
        ToolGlyph g{uint16_t(code), 12, 16, 12, 0, 0, std::vector<uint8_t>(12 * 16)};
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 12; ++x) {
                int32_t sx = x / 2 + 1, sy = y / 2, sum = 0;
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx)
                        sum += ink(sx + ((x & 1) ? (dx > 0 ? 1 : 0) : (dx < 0 ? -1 : 0)), sy + ((y & 1) ? (dy > 0 ? 1 : 0) : (dy < 0 ? -1 : 0))) ? (dx == 0 && dy == 0 ? 4 : 1) : 0;
                uint32_t level = ink(sx, sy) ? 15 : std::min(10, sum * 2);
                g.levels[size_t(y) * 12 + x] = uint8_t(level);
            }
        glyphs.push_back(std::move(g));
    }
    return TOOL_FontFile(glyphs, 4, 14, 4, 0);
}

// ---- the in-game fonts ----
//
// One face at five sizes: the built-in 8 x 8 letters resampled with 4 x 4
// coverage per pixel, and the picture glyphs drawn from shapes on a unit
// square. The glyph height of each size is the one number to tune here.
const int32_t GEN_InGameFontHeights[5] = {8, 12, 14, 17, 22};

namespace {

using Coverage = bool (*)(float x, float y, int32_t code);

// A built-in glyph's pixel (column and row 0..7).
bool source(int32_t code, int32_t sx, int32_t sy) {
    const uint8_t *font = builtinfont8();
    uint32_t sheet = get_le32(font + 28);
    const uint8_t *bits = font + sheet + 16;
    int32_t rowbytes = int32_t(get_le16(font + sheet + 4)) / 8;
    if (code < 32 || code > 126 || sx < 0 || sx > 7 || sy < 0 || sy > 7) return false;
    return bits[sy * rowbytes + (code - 32)] & (0x80 >> sx);
}

// The letter being drawn covers source columns [Left, Left + Span) over
// the fraction Ink of its cell; the rest of the cell is the gap after it.
int32_t Left = 1, Span = 6;
float Ink = 1.0f;

bool letterink(float x, float y, int32_t code) {
    if (x >= Ink) return false;
    return source(code, Left + int32_t(x / Ink * float(Span)), int32_t(y * 8.0f));
}

// The ink columns of a built-in glyph: false for a blank one.
bool inkcolumns(int32_t code, int32_t *left, int32_t *right) {
    *left = 8;
    *right = -1;
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            if (source(code, x, y)) {
                *left = std::min(*left, x);
                *right = std::max(*right, x);
            }
    return *right >= 0;
}

bool inside(float x, float y, float x0, float y0, float x1, float y1) { return x >= x0 && x < x1 && y >= y0 && y < y1; }

// A triangle pointing up, turned a quarter at a time (0 up, 1 down, 2 right, 3 left).
bool arrow(float x, float y, int32_t turn) {
    float px = x - 0.5f, py = y - 0.5f;
    if (turn == 1) py = -py;
    if (turn == 2) std::swap(px, py), py = -py;
    if (turn == 3) std::swap(px, py);
    // Tip at the top, base across the lower part.
    const float t = (py + 0.4f) / 0.75f;   // 0 at the tip, 1 at the base
    return t >= 0.0f && t <= 1.0f && std::abs(px) <= 0.42f * t;
}

bool pictureink(float x, float y, int32_t code) {
    const bool cap = inside(x, y, 0.05f, 0.1f, 0.95f, 0.9f), hole = inside(x, y, 0.16f, 0.21f, 0.84f, 0.79f);
    switch (code) {
    case 0x80: return cap && !hole;                                              // a key
    case 0x84: return cap && !(hole && !inside(x, y, 0.3f, 0.62f, 0.7f, 0.72f));   // the space bar
    case 0x85: return cap && !(hole && !inside(x, y, 0.45f, 0.3f, 0.55f, 0.7f));   // the enter key
    case 0x86: return arrow(x, y, 0);
    case 0x87: return arrow(x, y, 1);
    case 0x88: return arrow(x, y, 2);
    case 0x89: return arrow(x, y, 3);
    default: break;
    }
    if (code < 0x90 || code > 0x99) return false;
    // The pad's buttons in their numbering: A, B, X and Y round with their
    // letter cut out, the shoulders low bars and the triggers tall blocks
    // marked L and R, back and start small discs with an arrow cut out.
    auto letter = [&](int32_t c, float x0, float y0, float w, float h) {
        const float gx = (x - x0) / w, gy = (y - y0) / h;
        return gx >= 0 && gx < 1 && gy >= 0 && gy < 1 && source(c, 1 + int32_t(gx * 6.0f), int32_t(gy * 8.0f));
    };
    const float dx = x - 0.5f, dy = y - 0.5f, r = dx * dx + dy * dy;
    const int32_t button = code - 0x90;
    if (button < 4) return r <= 0.23f && !letter("ABXY"[button], 0.25f, 0.22f, 0.5f, 0.56f);
    const char side = button % 2 ? 'R' : 'L';
    if (button < 6) return inside(x, y, 0.05f, 0.3f, 0.95f, 0.75f) && !letter(side, 0.32f, 0.36f, 0.36f, 0.34f);
    if (button < 8) return inside(x, y, 0.18f, 0.05f, 0.82f, 0.95f) && !letter(side, 0.3f, 0.25f, 0.4f, 0.5f);
    const bool cut = button == 8 ? arrow(x, y, 3) : arrow(x, y, 2);
    return r <= 0.16f && !(cut && r <= 0.06f);
}

ToolGlyph drawglyph(int32_t code, int32_t width, int32_t height, Coverage ink) {
    ToolGlyph g{uint16_t(code), width, height, width, 0, 0, std::vector<uint8_t>(size_t(width) * height)};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            int32_t hits = 0;
            for (int32_t sy = 0; sy < 4; ++sy)
                for (int32_t sx = 0; sx < 4; ++sx)
                    hits += ink((float(x) + (float(sx) + 0.5f) / 4.0f) / float(width),
                                (float(y) + (float(sy) + 0.5f) / 4.0f) / float(height), code);
            g.levels[size_t(y) * width + x] = uint8_t(hits == 0 ? 0 : std::min(15, hits));
        }
    return g;
}

}  // namespace

std::vector<ToolEntry> GEN_InGameFonts() {
    static const int32_t widths[5] = {320, 512, 640, 800, 1152};
    std::vector<ToolEntry> out;
    for (int32_t i = 0; i < 5; ++i) {
        // Letters as wide as their ink (a source pixel is h / 8 wide) and a
        // gap; the space three eighths of the height.
        const int32_t h = GEN_InGameFontHeights[i], gap = std::max(1, h / 8);
        std::vector<ToolGlyph> glyphs;
        for (int32_t code = 0x20; code <= 0x7e; ++code) {
            int32_t left, right;
            if (!inkcolumns(code, &left, &right)) {
                Left = 0, Span = 1, Ink = 0.0f;
                glyphs.push_back(drawglyph(code, std::max(2, h * 3 / 8), h, letterink));
                continue;
            }
            const int32_t ink = std::max(1, ((right - left + 1) * h + 4) / 8);
            Left = left, Span = right - left + 1, Ink = float(ink) / float(ink + gap);
            glyphs.push_back(drawglyph(code, ink + gap, h, letterink));
        }
        for (int32_t code : {0x80, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89})
            glyphs.push_back(drawglyph(code, h, h, pictureink));
        for (int32_t code = 0x90; code <= 0x99; ++code) glyphs.push_back(drawglyph(code, h, h, pictureink));
        out.push_back({"font" + std::to_string(widths[i]) + ".ffn",
                       TOOL_FontFile(glyphs, 4, h - h / 8, h / 4, 0, 256)});
    }
    return out;
}
