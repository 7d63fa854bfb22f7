// Font files: glyphs laid out on one sheet (1 or 4 bits a pixel) behind the
// header and the character records, and the smoothed font of the default
// install made from the built-in 8 x 8 glyphs.
#include <algorithm>
#include <cstring>

#include "cmn/bytes.h"
#include "datatool.h"
#include "font/font.h"

ToolBytes TOOL_FontFile(std::vector<ToolGlyph> glyphs, int32_t depth, int32_t ascent, int32_t descent,
                        uint32_t encoding) {
    if (depth != 1 && depth != 4)
        return {};
    std::sort(glyphs.begin(), glyphs.end(), [](const ToolGlyph &a, const ToolGlyph &b) { return a.code < b.code; });
    // One strip; 1-bit glyphs start on a byte, 4-bit ones on an even column.
    int32_t x = 0, height = 1;
    std::vector<int32_t> at;
    for (const ToolGlyph &g : glyphs) {
        at.push_back(x);
        x += depth == 1 ? (g.width + 7) / 8 * 8 : (g.width + 1) / 2 * 2;
        height = std::max(height, g.height);
    }
    int32_t width = std::max(x, 1), rowbytes = (width * depth + 7) / 8;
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
        put_le16(r + 6, 0);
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
                int32_t sx = at[i] + gx;
                if (depth == 1) {
                    if (level)
                        px[y * rowbytes + sx / 8] |= uint8_t(0x80 >> (sx % 8));
                } else {
                    // The left pixel of a byte is its high nibble.
                    px[y * rowbytes + sx / 2] |= uint8_t((level & 15) << ((sx & 1) ? 0 : 4));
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
