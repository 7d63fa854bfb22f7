// The uniform and in-game packs: for every team id of the generated league
// a home ("h"), visiting ("a") and, for the teams that have one, an
// alternate home ("i") pack with the three pages of uniform parts in the
// team's colours, the 32-bit jersey digits and letters, the back number
// plate, the cap and helmet images and the team's logo; and the in-game
// pack with the score bug's radar and runner dots painted and every other
// in-game part as a plain labelled box on its page. The pages are laid out
// by the game's own table (scene/teamlayout.h).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "cmn/bytes.h"
#include "datatool.h"
#include "league.h"
#include "scene/teamlayout.h"

namespace {

constexpr uint32_t SHAPE1555 = 126, SHAPE32 = 125;

uint16_t to1555(uint32_t rgb) {
    return uint16_t(0x8000 | (rgb >> 19 & 31) << 10 | (rgb >> 11 & 31) << 5 | (rgb >> 3 & 31));
}
uint32_t darker(uint32_t rgb) { return (rgb >> 1) & 0x7F7F7F; }

// 3 x 5 glyphs for labels and jersey marks, a row a byte, bit 2 the left column.
const uint8_t *glyph(char c) {
    static const uint8_t digits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7},
                                          {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1},
                                          {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};
    static const uint8_t letters[26][5] = {
        {2, 5, 7, 5, 5}, {6, 5, 6, 5, 6}, {3, 4, 4, 4, 3}, {6, 5, 5, 5, 6}, {7, 4, 6, 4, 7}, {7, 4, 6, 4, 4},
        {3, 4, 5, 5, 3}, {5, 5, 7, 5, 5}, {7, 2, 2, 2, 7}, {1, 1, 1, 5, 2}, {5, 5, 6, 5, 5}, {4, 4, 4, 4, 7},
        {5, 7, 7, 5, 5}, {6, 5, 5, 5, 5}, {2, 5, 5, 5, 2}, {6, 5, 6, 4, 4}, {2, 5, 5, 6, 3}, {6, 5, 6, 5, 5},
        {3, 4, 2, 1, 6}, {7, 2, 2, 2, 2}, {5, 5, 5, 5, 7}, {5, 5, 5, 5, 2}, {5, 5, 7, 7, 5}, {5, 5, 2, 5, 5},
        {5, 5, 2, 2, 2}, {7, 1, 2, 4, 7}};
    if (c >= '0' && c <= '9') return digits[c - '0'];
    if (c >= 'A' && c <= 'Z') return letters[c - 'A'];
    if (c >= 'a' && c <= 'z') return letters[c - 'a'];
    return nullptr;
}

struct TeamColours {
    uint32_t main, trim;
};

struct Page {
    std::vector<uint16_t> p = std::vector<uint16_t>(size_t(TEAMTEX_PAGESIZE) * TEAMTEX_PAGESIZE, 0);
    void fill(int32_t x0, int32_t y0, int32_t w, int32_t h, uint32_t rgb) {
        for (int32_t y = y0; y < y0 + h && y < TEAMTEX_PAGESIZE; ++y)
            for (int32_t x = x0; x < x0 + w && x < TEAMTEX_PAGESIZE; ++x) p[size_t(y) * TEAMTEX_PAGESIZE + x] = to1555(rgb);
    }
    void label(int32_t x, int32_t y, const char *s, uint32_t rgb) {
        for (; *s; ++s, x += 4)
            if (const uint8_t *g = glyph(*s))
                for (int32_t r = 0; r < 5; ++r)
                    for (int32_t k = 0; k < 3; ++k)
                        if (g[r] >> (2 - k) & 1) fill(x + k, y + r, 1, 1, rgb);
    }
    // A cell of the table: its colour, a darker edge and its name when it fits.
    void cell(int32_t set, int32_t row, const char *name, uint32_t rgb) {
        int32_t c[4];
        TEAMTEX_PartCell(set, row, c);
        fill(c[0], c[1], c[2], c[3], darker(rgb));
        fill(c[0] + 1, c[1] + 1, c[2] - 2, c[3] - 2, rgb);
        if (c[2] >= 18 && c[3] >= 8) label(c[0] + 2, c[1] + 2, name, darker(rgb));
    }
    // The dust's clod: soft dirt, a round patch of two browns mottled by a
    // fixed hash, its rim thinned to a dither and the corners clear, so the
    // quads the dust draws show no box.
    void dirt(int32_t set, int32_t row) {
        int32_t c[4];
        TEAMTEX_PartCell(set, row, c);
        const float cx = float(c[0]) + float(c[2]) * 0.5f, cy = float(c[1]) + float(c[3]) * 0.5f;
        const float rx = float(c[2]) * 0.5f, ry = float(c[3]) * 0.5f;
        for (int32_t y = c[1]; y < c[1] + c[3] && y < TEAMTEX_PAGESIZE; ++y)
            for (int32_t x = c[0]; x < c[0] + c[2] && x < TEAMTEX_PAGESIZE; ++x) {
                const float dx = (float(x) + 0.5f - cx) / rx, dy = (float(y) + 0.5f - cy) / ry;
                const float d = dx * dx + dy * dy;
                const uint32_t h = uint32_t(x * 73856093) ^ uint32_t(y * 19349663);
                const bool solid = d < 0.55f || (d < 1.0f && (h >> 3) % 4 < uint32_t((1.0f - d) * 8.0f));
                p[size_t(y) * TEAMTEX_PAGESIZE + x] = solid ? to1555((h >> 7) % 3 ? 0x8C6A48 : 0x6E5038) : 0;
            }
    }
    void put(int32_t x, int32_t y, uint32_t rgb) {
        if (x >= 0 && y >= 0 && x < TEAMTEX_PAGESIZE && y < TEAMTEX_PAGESIZE) p[size_t(y) * TEAMTEX_PAGESIZE + x] = to1555(rgb);
    }
    void clear(const int32_t c[4]) {
        for (int32_t y = c[1]; y < c[1] + c[3]; ++y)
            for (int32_t x = c[0]; x < c[0] + c[2]; ++x) p[size_t(y) * TEAMTEX_PAGESIZE + x] = 0;
    }
    // The score bug's radar: the field seen from above with home plate at
    // the bottom, a grass fan out to the fence, the dirt infield, its grass
    // square, chalk lines and the four bases. The diamond's corners are where
    // the runner dots land (the dots' area is the picture less 26 texels).
    void radar(int32_t set, int32_t row) {
        int32_t c[4];
        TEAMTEX_PartCell(set, row, c);
        clear(c);
        const float size = float(c[2]), half = size * 0.5f, reach = (size - 26.0f) * 0.5f;
        const float hx = half, hy = half + reach;   // home plate
        for (int32_t y = 0; y < c[3]; ++y)
            for (int32_t x = 0; x < c[2]; ++x) {
                const float dx = float(x) + 0.5f - hx, dy = hy - (float(y) + 0.5f);
                // (a, b) along the first- and third-base lines, in diamond sides.
                const float a = (dy + dx) * 0.7071f / (reach * 1.4142f), b = (dy - dx) * 0.7071f / (reach * 1.4142f);
                const float r = std::sqrt(dx * dx + dy * dy) / (reach * 1.4142f);
                if (a < -0.04f || b < -0.04f || r > 1.66f) continue;                       // foul ground: clear
                uint32_t colour = ((x / 3 + y / 3) & 1) ? 0x2E7A34 : 0x348A3A;               // mown stripes
                if (r > 1.58f) colour = 0x1C3A1E;                                           // the fence
                else if (a < 0.04f || b < 0.04f) colour = 0xF0F0F0;                         // foul lines
                else if ((a < 1.12f && b < 1.12f && r < 1.45f) && !(a > 0.14f && b > 0.14f && a < 0.9f && b < 0.9f))
                    colour = 0xA8784C;                                                      // base paths and infield dirt
                else if (std::fabs(a - 0.5f) < 0.09f && std::fabs(b - 0.5f) < 0.09f) colour = 0xA8784C;   // the mound
                put(c[0] + x, c[1] + y, colour);
            }
        // The bases, home plate last so it sits over the lines' corner.
        const float corners[4][2] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
        for (const auto &k : corners) {
            const float a = k[0], b = k[1];
            const float dx = (a - b) * reach, dy = (a + b) * reach;
            const int32_t bx = int32_t(hx + dx), by = int32_t(hy - dy);
            for (int32_t y = -1; y <= 1; ++y)
                for (int32_t x = -1; x <= 1; ++x) put(c[0] + bx + x, c[1] + by + y, 0xFFFFFF);
        }
    }
    // A runner's dot: a yellow disc with a dark rim, clear around it.
    void dot(int32_t set, int32_t row, float radius) {
        int32_t c[4];
        TEAMTEX_PartCell(set, row, c);
        clear(c);
        const float cx = float(c[2]) * 0.5f, cy = float(c[3]) * 0.5f;
        for (int32_t y = 0; y < c[3]; ++y)
            for (int32_t x = 0; x < c[2]; ++x) {
                const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy, d = std::sqrt(dx * dx + dy * dy);
                if (d <= radius) put(c[0] + x, c[1] + y, d > radius - 1.2f ? 0x302000 : d < radius * 0.45f ? 0xFFF4A0 : 0xF8D020);
            }
    }
    // The team's logo: a shield in the jersey colour, edged in the trim,
    // with the club's letters in the trim colour; clear around it.
    void logo(int32_t set, int32_t row, const char *letters, const TeamColours &t);
    ToolBytes shape() const {
        ToolBytes b(p.size() * 2);
        for (size_t i = 0; i < p.size(); ++i) put_le16(&b[2 * i], p[i]);
        return TOOL_Shape(SHAPE1555, TEAMTEX_PAGESIZE, TEAMTEX_PAGESIZE, b);
    }
};

// A 16 x 16 jersey mark, premultiplied ARGB: the character in the trim
// colour over a transparent ground.
ToolBytes mark(char c, uint32_t rgb) {
    ToolBytes b(16 * 16 * 4, 0);
    if (const uint8_t *g = glyph(c))
        for (int32_t r = 0; r < 5; ++r)
            for (int32_t k = 0; k < 3; ++k)
                if (g[r] >> (2 - k) & 1)
                    for (int32_t y = 1 + r * 3; y < 4 + r * 3; ++y)
                        for (int32_t x = 2 + k * 4; x < 6 + k * 4; ++x) put_le32(&b[size_t(y * 16 + x) * 4], 0xFF000000u | rgb);
    return TOOL_Shape(SHAPE32, 16, 16, b);
}

// A small plain image of one colour, 16-bit.
ToolBytes plain(int32_t w, int32_t h, uint32_t rgb) {
    ToolBytes b(size_t(w) * h * 2);
    for (size_t i = 0; i < b.size(); i += 2) put_le16(&b[i], to1555(rgb));
    return TOOL_Shape(SHAPE1555, w, h, b);
}

// The teams' colours, by team id: the jersey's and the trim's.
TeamColours colours(int32_t team) {
    static const uint32_t mains[12] = {0x1E3C8C, 0x8C1E1E, 0x1E6E32, 0x2A2A6E, 0xC8781E, 0x5A1E6E,
                                       0x1E5A5A, 0x101010, 0x6E3C1E, 0x2A5A8C, 0xB02850, 0x505A64};
    static const uint32_t trims[6] = {0xF0F0F0, 0xE0C040, 0xE8E8E8, 0xC02828, 0x2848B0, 0x101010};
    return {mains[team % 12], trims[(team / 12 + team) % 6]};
}

void Page::logo(int32_t set, int32_t row, const char *letters, const TeamColours &t) {
    int32_t c[4];
    TEAMTEX_PartCell(set, row, c);
    clear(c);
    const int32_t w = c[2] - 2, h = c[3] - 2, x0 = c[0] + 1, y0 = c[1] + 1;
    const int32_t shoulder = h * 3 / 5;   // straight sides, then the point
    auto inside = [&](int32_t x, int32_t y, int32_t inset) {
        if (y < inset || y >= h - inset || x < inset || x >= w - inset) return false;
        if (y < shoulder) return true;
        // The lower part narrows to the point at the bottom middle.
        const float f = float(y - shoulder) / float(h - inset - shoulder);
        const float halfw = (float(w) * 0.5f - float(inset)) * (1.0f - f * f);
        return std::fabs(float(x) + 0.5f - float(w) * 0.5f) <= halfw;
    };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (inside(x, y, 0)) put(x0 + x, y0 + y, inside(x, y, 2) ? t.main : t.trim);
    // The club's letters, 3 x 5 glyphs drawn in blocks across the shield's
    // upper part, with a one-texel dark drop shadow.
    const int32_t n = int32_t(strlen(letters));
    if (n > 0) {
        const int32_t bw = std::max(1, (w - 8) / (4 * n - 1)), bh = std::max(1, bw + bw / 4);
        const int32_t gx = x0 + (w - (4 * n - 1) * bw) / 2, gy = y0 + (shoulder - 5 * bh) / 2 + 2;
        for (int32_t pass = 0; pass < 2; ++pass)
            for (int32_t i = 0; i < n; ++i)
                if (const uint8_t *g = glyph(letters[i]))
                    for (int32_t r = 0; r < 5; ++r)
                        for (int32_t k = 0; k < 3; ++k)
                            if (g[r] >> (2 - k) & 1)
                                for (int32_t y = 0; y < bh; ++y)
                                    for (int32_t x = 0; x < bw; ++x)
                                        put(gx + (4 * i + k) * bw + x + (pass ? 0 : 1), gy + r * bh + y + (pass ? 0 : 1),
                                            pass ? t.trim : darker(t.main));
    }
}

// The colour of a uniform part: jersey parts the team's, trousers white at
// home and grey away (the alternate home in the trim colour), socks and
// the logo the trim, shoes black, heads skin.
uint32_t partcolour(const char *part, const TeamColours &t, char kind) {
    const std::string p(part, 4);
    if (p == "shoe") return 0x181818;
    if (p == "HEAD") return 0xE0B088;
    if (p.rfind("leg", 0) == 0) return kind == 'a' ? 0xA0A0A8 : kind == 'i' ? t.trim : 0xF0F0F0;
    if (p.rfind("sleg", 0) == 0 || p.rfind("slgc", 0) == 0 || p == "LOGO") return t.trim;
    return kind == 'i' ? t.trim ^ 0x202020 : t.main;
}

bool hasalternate(int32_t team) {
    static const int32_t teams[] = {0, 1, 2, 4, 5, 7, 8, 9, 12, 13, 14, 16, 17, 19, 21, 22, 23, 26, 28};
    for (int32_t t : teams)
        if (t == team) return true;
    return false;
}

ToolBytes uniformpack(int32_t team, char kind) {
    const TeamColours t = colours(team);
    const int32_t set = kind == 'a' ? TEAMTEX_VISITORS : TEAMTEX_HOME;
    Page pages[3];
    std::vector<ToolShapeEntry> shapes;
    for (int32_t row = 0; row < TEAMTEX_SETPARTS; ++row) {
        int32_t place = 0, count = 0;
        const int32_t page = TEAMTEX_PartPage(set, row, &place, &count);
        if (page < 0) continue;
        if (!strncmp(TEAMTEX_UniformParts[row], "LOGO", 4)) pages[page].logo(set, row, LeagueTeams[team].abbreviation, t);
        else pages[page].cell(set, row, TEAMTEX_UniformParts[row], partcolour(TEAMTEX_UniformParts[row], t, kind));
    }
    for (int32_t k = 0; k < 3; ++k) shapes.push_back({std::string("TIL") + char('0' + k), pages[k].shape()});
    for (int32_t d = 0; d < 10; ++d) shapes.push_back({std::string("N0") + char('0' + d) + " ", mark(char('0' + d), t.trim)});
    for (char c = 'A'; c <= 'Z'; ++c) shapes.push_back({std::string(3, c) + " ", mark(c, t.trim)});
    shapes.push_back({"bac0", plain(16, 16, t.main)});
    shapes.push_back({"!hat", plain(16, 16, kind == 'i' ? t.trim : t.main)});
    shapes.push_back({"!hel", plain(16, 16, t.main)});
    return TOOL_ShapeFile(shapes);
}

}  // namespace

std::vector<ToolEntry> GEN_TeamPacks() {
    std::vector<ToolEntry> out;
    char name[32];
    for (int32_t team = 0; team < LEAGUE_TEAMS; ++team)
        for (char kind : {'h', 'a', 'i'}) {
            if (kind == 'i' && !hasalternate(team)) continue;
            snprintf(name, sizeof name, "xytm%02d%c.qfs", int(team), kind);
            out.push_back({name, uniformpack(team, kind)});
        }
    return out;
}

ToolEntry GEN_InGamePack() {
    Page pages[3];
    static const uint32_t colours[8] = {0xD0D0D0, 0xC0A060, 0x80A0C0, 0xA0C080, 0xC08080, 0xB0B0E0, 0xE0E0A0, 0x909090};
    for (int32_t row = 0; row < TEAMTEX_PARTS - 2 * TEAMTEX_SETPARTS; ++row) {
        int32_t place = 0, count = 0;
        const int32_t page = TEAMTEX_PartPage(TEAMTEX_INGAME, row, &place, &count);
        const char *part = TEAMTEX_InGameParts[row];
        const std::string p(part, 4);
        // The chalk, base and ball white; the rest a colour by its name.
        const uint32_t colour = p == "chlk" || p == "base" || p == "ball" ? 0xF4F4F4 : colours[(part[0] + part[1]) % 8];
        if (p == "clod") pages[page].dirt(TEAMTEX_INGAME, row);
        else if (p == "radr") pages[page].radar(TEAMTEX_INGAME, row);
        else if (p == "runB") pages[page].dot(TEAMTEX_INGAME, row, 4.5f);
        else if (p == "runS") pages[page].dot(TEAMTEX_INGAME, row, 3.0f);
        else pages[page].cell(TEAMTEX_INGAME, row, part, colour);
    }
    std::vector<ToolShapeEntry> shapes;
    for (int32_t k = 0; k < 3; ++k) shapes.push_back({std::string("TIL") + char('0' + k), pages[k].shape()});
    return {"xingame.qfs", TOOL_ShapeFile(shapes)};
}
