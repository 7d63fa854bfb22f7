// The front end's shared art: "zcommon.big" (button looks, slider parts,
// list highlights, the nine ballpark backgrounds, team logos, rating bars,
// controller icons and the page fonts) and the placeholder image, all drawn
// here in the colours of the style source the layouts use.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "datatool.h"
#include "league.h"
#include "win/pixels.h"

namespace {

const char *const FontFolder = "/usr/share/fonts/truetype/dejavu/";

// Packs three channels into an opaque ARGB colour. Values outside 0 to 255 are clamped, so callers
// may brighten past white without one channel spilling into the next.
uint32_t rgb(int32_t r, int32_t g, int32_t b) {
    auto c = [](int32_t v) { return uint32_t(std::clamp(v, 0, 255)); };
    return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
}
// Blends all four channels linearly: t = 0 gives a, t = 1 gives b. A t above 1 overshoots; rgb()
// clamps the colour channels, but alpha has no clamp, so such a t needs a and b of equal alpha, as
// scale() arranges.
uint32_t mix(uint32_t a, uint32_t b, double t) {
    auto ch = [&](int s) { return int32_t(std::lround(((a >> s) & 255) * (1 - t) + ((b >> s) & 255) * t)); };
    uint32_t alpha = uint32_t(std::lround((a >> 24) * (1 - t) + (b >> 24) * t));
    return (alpha << 24) | (rgb(ch(16), ch(8), ch(0)) & 0xFFFFFF);
}
// Mixes from black of the same alpha towards c, so alpha is unchanged. With f = 1.2 a channel of
// 200 becomes 240, and one of 230 would reach 276 and stops at 255.
uint32_t scale(uint32_t c, double f) { return mix(c & 0xFF000000u, c, f) | (c & 0xFF000000u); }

// A picture being drawn: straight ARGB, blended "over".
struct Canvas {
    // Rows run from the top down without padding: pixel (x, y) is at y * width + x.
    ToolImage image;
    Canvas(int32_t w, int32_t h, uint32_t fill = 0) { image = {w, h, std::vector<uint32_t>(size_t(w) * h, fill)}; }
    // Writes straight to a pixel with no bounds check or blending; the caller must keep x and y
    // inside the picture. blend() is the clipped way in.
    uint32_t &at(int32_t x, int32_t y) { return image.argb[size_t(y) * image.width + x]; }
    // Pixels outside the canvas are ignored, which lets the shape routines run over the edges.
    // cover is the share of the pixel the shape fills and multiplies the colour's own alpha.
    void blend(int32_t x, int32_t y, uint32_t c, double cover = 1.0) {
        if (x < 0 || y < 0 || x >= image.width || y >= image.height || cover <= 0)
            return;
        // Straight alpha needs the weighted colour sum divided by the resulting alpha. A
        // half-transparent red on an empty pixel gives a = 0.5, da = 0, oa = 0.5, so the red stays
        // at full strength and the pixel is half transparent.
        double a = (c >> 24) / 255.0 * std::min(cover, 1.0);
        uint32_t &d = at(x, y);
        double da = (d >> 24) / 255.0, oa = a + da * (1 - a);
        // Two fully transparent layers would otherwise divide by zero below.
        if (oa <= 0)
            return;
        auto ch = [&](int s) {
            return int32_t(std::lround((((c >> s) & 255) * a + ((d >> s) & 255) * da * (1 - a)) / oa));
        };
        d = uint32_t(std::lround(oa * 255)) << 24 | (rgb(ch(16), ch(8), ch(0)) & 0xFFFFFF);
    }
    void rect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t c) {
        for (int32_t j = y; j < y + h; ++j)
            for (int32_t i = x; i < x + w; ++i)
                blend(i, j, c);
    }
    // A rounded rectangle with soft edges, filled by a vertical gradient.
    void rounded(double x0, double y0, double w, double h, double r, uint32_t top, uint32_t bottom) {
        // The extra row and column take in an edge that falls part way through a pixel; blend()
        // drops what lies off the canvas.
        for (int32_t y = int32_t(y0); y < int32_t(y0 + h + 1); ++y)
            for (int32_t x = int32_t(x0); x < int32_t(x0 + w + 1); ++x) {
                double px = x + 0.5, py = y + 0.5;
                // (cx, cy) is the nearest point of the rectangle shrunk by r on each side, so the
                // distance to it rounds the corners and keeps the sides straight. w and h must be
                // at least 2 * r, or std::clamp gets a lower bound above its upper one.
                double cx = std::clamp(px, x0 + r, x0 + w - r), cy = std::clamp(py, y0 + r, y0 + h - r);
                double d = std::hypot(px - cx, py - cy);
                // Coverage falls from 1 to 0 over one pixel around the outline. With x0 = 0 and r
                // = 6 the first column is centred at 0.5, 5.5 from the inner edge, and is fully
                // covered, so sides on whole pixels stay crisp. With x0 = 1.5 a side crosses the
                // middle of a pixel and gets half cover.
                double cover = std::clamp(r - d + 0.5, 0.0, 1.0);
                blend(x, y, mix(top, bottom, std::clamp((py - y0) / h, 0.0, 1.0)), cover);
            }
    }
    // Uses the same one-pixel edge ramp as rounded(), on the distance from the centre. The box
    // reaches a pixel further out so that the soft rim is not cut off.
    void disc(double cx, double cy, double r, uint32_t c) {
        for (int32_t y = int32_t(cy - r - 1); y <= int32_t(cy + r + 1); ++y)
            for (int32_t x = int32_t(cx - r - 1); x <= int32_t(cx + r + 1); ++x)
                blend(x, y, c, std::clamp(r - std::hypot(x + 0.5 - cx, y + 0.5 - cy) + 0.5, 0.0, 1.0));
    }
    // The bounding box is cut to the canvas first, so corners may lie far outside the picture, as
    // the near corner of the ballpark's infield does.
    void triangle(double ax, double ay, double bx, double by, double cx, double cy, uint32_t c) {
        int32_t x0 = std::max(0, int32_t(std::min({ax, bx, cx}))), x1 = std::min(image.width - 1, int32_t(std::max({ax, bx, cx})));
        int32_t y0 = std::max(0, int32_t(std::min({ay, by, cy}))), y1 = std::min(image.height - 1, int32_t(std::max({ay, by, cy})));
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x) {
                int inside = 0;
                for (int32_t s = 0; s < 16; ++s) {   // 4 x 4 samples a pixel
                    double px = x + (s % 4 + 0.5) / 4, py = y + (s / 4 + 0.5) / 4;
                    // Each value tells by its sign on which side of one edge the sample lies. A
                    // sample is inside when the signs do not disagree, so the corners may be given
                    // in either winding order, and a sample exactly on an edge counts as inside.
                    double d1 = (px - bx) * (ay - by) - (ax - bx) * (py - by);
                    double d2 = (px - cx) * (by - cy) - (bx - cx) * (py - cy);
                    double d3 = (px - ax) * (cy - ay) - (cx - ax) * (py - ay);
                    bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
                    inside += !(neg && pos);
                }
                // Coverage comes in sixteenths: 8 samples inside give half cover.
                blend(x, y, c, inside / 16.0);
            }
    }
};

// FreeType faces, opened once per style read.
struct Faces {
    // Started by the first face() call that needs it, so an unused Faces costs nothing.
    FT_Library library = nullptr;
    // Keyed by the bare file name. The cache belongs to this object, so a new Faces opens its
    // fonts again.
    std::vector<std::pair<std::string, FT_Face>> open;
    // Faces go before the library: FT_Done_FreeType also destroys the faces that belong to it, and
    // releasing one afterwards would touch freed memory.
    ~Faces() {
        for (auto &f : open)
            FT_Done_Face(f.second);
        if (library)
            FT_Done_FreeType(library);
    }
    // The returned face is borrowed: it stays owned by this object and must not be used after the
    // object is gone. On failure the result is null and error says why; on success error is left
    // alone.
    FT_Face face(const std::string &file, std::string &error) {
        for (auto &f : open)
            if (f.first == file)
                return f.second;
        if (!library && FT_Init_FreeType(&library)) {
            error = "FreeType does not start";
            return nullptr;
        }
        FT_Face face = nullptr;
        std::string path = FontFolder + file;
        if (FT_New_Face(library, path.c_str(), 0, &face)) {
            error = "cannot open the font " + path + " (Debian package fonts-dejavu-core)";
            return nullptr;
        }
        open.emplace_back(file, face);
        return face;
    }
};

// Text drawn onto a canvas, its left edge at x and its baseline at y.
void drawtext(Canvas &c, FT_Face face, int32_t pixels, const std::string &text, double x, double y, uint32_t colour) {
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
    // unsigned char keeps codes above 127 from turning negative.
    for (unsigned char ch : text) {
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER))
            continue;
        const FT_Bitmap &b = face->glyph->bitmap;
        // bitmap_top counts upwards from the baseline while canvas rows count downwards, hence the
        // subtraction. The rendered bytes are coverage from 0 to 255.
        for (uint32_t j = 0; j < b.rows; ++j)
            for (uint32_t i = 0; i < b.width; ++i)
                c.blend(int32_t(x) + face->glyph->bitmap_left + int32_t(i), int32_t(y) - face->glyph->bitmap_top + int32_t(j),
                        colour, b.buffer[j * uint32_t(b.pitch) + i] / 255.0);
        // Advances are in 64ths of a pixel. The pen keeps the fraction and is cut to a whole pixel
        // only when a glyph is placed, so rounding does not pile up along the text.
        x += face->glyph->advance.x / 64.0;
    }
}
// Adds up the same advances drawtext() moves by, without rendering, so the two agree on the width
// for the same face and size. Neither applies kerning.
double textwidth(FT_Face face, int32_t pixels, const std::string &text) {
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
    double w = 0;
    for (unsigned char ch : text)
        if (!FT_Load_Char(face, ch, FT_LOAD_DEFAULT))
            w += face->glyph->advance.x / 64.0;
    return w;
}

// The converter's message is dropped here, so callers get only the bytes.
ToolBytes shape(const ToolImage &image, uint32_t type) {
    std::string error;
    return TOOL_ImageToShape(image, type, error);
}

// Zero-padded to four characters, 7 becoming "0007". The callers here stay below 100; the buffer
// has room for seven characters and the terminator.
std::string framename(int32_t n) {
    char name[8];
    snprintf(name, sizeof name, "%04d", n);
    return name;
}

}  // namespace

// ---- the style ----

bool GEN_ReadFrontStyle(const std::string &path, FrontStyle &style, std::string &error) {
    ToolBytes bytes;
    if (!TOOL_ReadFile(path.c_str(), &bytes)) {
        error = "cannot read " + path;
        return false;
    }
    // Symbols are added to whatever the style already holds, and a later definition of a name
    // replaces the earlier one.
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    for (std::string line; std::getline(in, line);) {
        // Files with CRLF line ends would otherwise leave a carriage return at the end of each
        // value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The directive must begin in the first column and be followed by a space; other lines are
        // passed over without an error.
        if (line.rfind("@define ", 0) != 0)
            continue;
        std::string rest = line.substr(8);
        // The name ends at the first space and the rest is the value: "@define PANEL 40 50 60"
        // stores "40 50 60" under PANEL. A name with no value is not stored.
        size_t space = rest.find(' ');
        if (space == std::string::npos)
            continue;
        style.symbols[rest.substr(0, space)] = rest.substr(space + 1);
    }
    return true;
}

// An unknown symbol and an empty value both give an empty list, so callers test the number of
// words before indexing.
std::vector<std::string> FrontStyle::words(const std::string &name) const {
    std::vector<std::string> out;
    auto it = symbols.find(name);
    if (it == symbols.end())
        return out;
    std::istringstream in(it->second);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Reads three decimal numbers, red, green and blue. A word that is not a number counts as 0,
// out-of-range values are clamped by rgb(), and the result is opaque, so translucent art has to
// replace the alpha itself.
uint32_t FrontStyle::colour(const std::string &name) const {
    std::vector<std::string> w = words(name);
    if (w.size() < 3)
        return 0xFFFF00FF;   // a missing colour shows as magenta
    return rgb(std::atoi(w[0].c_str()), std::atoi(w[1].c_str()), std::atoi(w[2].c_str()));
}

// Takes the first word only; a missing symbol reads as 0, the same as a real zero.
int32_t FrontStyle::number(const std::string &name) const {
    std::vector<std::string> w = words(name);
    return w.empty() ? 0 : std::atoi(w[0].c_str());
}

// Each of these symbols holds three words: the entry name in the archive, the font file and the
// pixel size.
const char *const FrontFontSymbols[4] = {"FONTTITLE_FILE", "FONTHEAD_FILE", "FONTBODY_FILE", "FONTSMALL_FILE"};
// Each of these holds a width, a height and a word whose first letter begins the shape names.
const char *const FrontButtonSymbols[3] = {"BUTTONSMALL", "BUTTONMEDIUM", "BUTTONLARGE"};

// ---- fonts ----

ToolBytes GEN_RenderFont(const std::string &face, int32_t pixels, std::string &error) {
    Faces faces;
    FT_Face f = faces.face(face, error);
    if (!f)
        return {};
    FT_Set_Pixel_Sizes(f, 0, FT_UInt(pixels));
    // FreeType gives the descender as a negative number in 64ths of a pixel; the sign is turned so
    // that both values are positive pixel counts from the baseline.
    int32_t ascent = int32_t(f->size->metrics.ascender >> 6), descent = int32_t(-(f->size->metrics.descender >> 6));
    std::vector<ToolGlyph> glyphs;
    for (uint32_t code = 32; code < 256; ++code) {
        // Leaves out the control codes 127 to 159 and the no-break space 160, so the glyphs cover
        // 32 to 126 and 161 to 255 in rising order.
        if (code >= 127 && code < 161)
            continue;
        if (FT_Load_Char(f, code, FT_LOAD_RENDER))
            continue;
        const FT_GlyphSlot g = f->glyph;
        const FT_Bitmap &b = g->bitmap;
        // The vertical offset is measured down from the top of the line: with an ascent of 15, a
        // glyph reaching 11 above the baseline starts at row 4.
        ToolGlyph out{uint16_t(code), int32_t(b.width), int32_t(b.rows), int32_t(g->advance.x >> 6), g->bitmap_left,
                      ascent - g->bitmap_top, {}};
        if (!out.width || !out.height) {
            out.width = out.height = 1;   // a blank still advances
            out.xoffset = out.yoffset = 0;
            out.levels = {0};
        } else {
            out.levels.resize(size_t(out.width) * out.height);
            // Coverage of 0 to 255 is rounded to 16 levels, one per byte: 128 gives (1920 + 127) /
            // 255 = 8, and 255 gives 15.
            for (int32_t y = 0; y < out.height; ++y)
                for (int32_t x = 0; x < out.width; ++x)
                    out.levels[size_t(y) * out.width + x] = uint8_t((b.buffer[y * b.pitch + x] * 15 + 127) / 255);
        }
        glyphs.push_back(std::move(out));
    }
    ToolBytes font = TOOL_FontFile(glyphs, 4, ascent, descent, 0);
    if (font.empty())
        error = "the font " + face + " at " + std::to_string(pixels) + " pixels does not fit a font file";
    return font;
}

// All or nothing: the first missing symbol or failed font returns an empty list with error set,
// which is how GEN_CommonArchive() detects failure.
std::vector<ToolEntry> GEN_FrontFonts(const FrontStyle &style, std::string &error) {
    std::vector<ToolEntry> out;
    for (const char *symbol : FrontFontSymbols) {
        std::vector<std::string> w = style.words(symbol);
        if (w.size() < 3) {
            error = std::string("the style has no ") + symbol;
            return {};
        }
        ToolBytes font = GEN_RenderFont(w[1], std::atoi(w[2].c_str()), error);
        if (font.empty())
            return {};
        out.push_back({w[0], std::move(font)});
    }
    return out;
}

// ---- team art ----

// The clubs' colours: one table, shared by every picture of a club.
const TeamArt TeamArtTable[LEAGUE_TEAMS] = {
    {0xFF1B3A6B, 0xFFE8C547}, {0xFF6B1B2A, 0xFFF0F0F0}, {0xFF2A6B5E, 0xFFF2E6C8}, {0xFFB4541E, 0xFF1E1E1E},
    {0xFF4A4A52, 0xFFD23C2A}, {0xFF2E5A1C, 0xFFE0B060}, {0xFF1C4E7A, 0xFF9AD0F0}, {0xFF20203A, 0xFFB0B0C8},
    {0xFF5A3A1C, 0xFFF0E0C0}, {0xFF3C3C3C, 0xFFF2A81E}, {0xFF7A1C1C, 0xFF202020}, {0xFF1E6E8C, 0xFFFFFFFF},
    {0xFF8C5A1E, 0xFF1E3A5A}, {0xFF4E2A6B, 0xFFE0C040}, {0xFF1A1A5A, 0xFFE84A2A}, {0xFF3A5A2A, 0xFFC8A878},
    {0xFF0E5A3A, 0xFFD0E040}, {0xFF5A1E4E, 0xFFC0C0C0}, {0xFF2A4A8C, 0xFFF0F0A0}, {0xFF6E6E78, 0xFF1C2A4A},
    {0xFFC89A1E, 0xFF2A1C0E}, {0xFF1C6E4A, 0xFF6ED0A0}, {0xFF8C3A1E, 0xFFF0D0A0}, {0xFF2A3A4A, 0xFFE07A2A},
    {0xFF4A3A2A, 0xFFA0C8E8}, {0xFF3A2A5A, 0xFFF0F0F0}, {0xFFC83A2A, 0xFF1A2A4A}, {0xFF5A5A1E, 0xFFF0E8D0},
    {0xFF2A5A6E, 0xFFE8B0A0}, {0xFF1E2A3A, 0xFFE8A040}, {0xFF1E3A8C, 0xFFF0F0F0}, {0xFF8C1E1E, 0xFFF0F0F0},
    {0xFF4A3A1E, 0xFFD8C090}, {0xFF1E5A2A, 0xFFF0F0F0}, {0xFF6E4A1E, 0xFFF0E0B0},
};

// A team number outside the table does not fail: it takes the first club's colours and the label
// "?".
ToolImage GEN_TeamLogo(int32_t team, int32_t size) {
    Canvas c(size, size);
    const TeamArt &art = TeamArtTable[team >= 0 && team < LEAGUE_TEAMS ? team : 0];
    double r = size / 2.0;
    // Discs are painted from the largest inwards, so the smaller ones leave rings showing. At size
    // 64 the radii are 31.5, about 27.4 and 19.2.
    c.disc(r, r, r - 0.5, art.secondary);
    c.disc(r, r, r - size / 14.0, art.primary);
    c.disc(r, r, r - size / 5.0, scale(art.primary, 0.8));
    std::string error;
    Faces faces;
    // Without the font the logo is still returned, just without its letters; the message is not
    // passed on.
    if (FT_Face f = faces.face("DejaVuSans-Bold.ttf", error)) {
        std::string abbreviation = team >= 0 && team < LEAGUE_TEAMS ? LeagueTeams[team].abbreviation : "?";
        int32_t px = std::max(8, size * 3 / 10);
        double w = textwidth(f, px, abbreviation);
        // Centred sideways by the measured width. The baseline sits 0.36 of the text size below
        // the middle, about half the height of a capital, which centres the letters vertically.
        drawtext(c, f, px, abbreviation, r - w / 2, r + px * 0.36, art.secondary);
    }
    return c.image;
}

// ---- zcommon.big ----

namespace {

ToolBytes buttons(const FrontStyle &s) {
    std::vector<ToolShapeEntry> shapes;
    // looks and faces run in parallel, and the tests on look below rely on this order: 0 normal, 1
    // pressed, 2 hovered, 3 disabled.
    const char looks[4] = {'N', 'P', 'H', 'D'};
    const char *faces[4] = {"BUTTONFACE", "BUTTONDOWN", "BUTTONHOVER", "BUTTONOFF"};
    for (const char *symbol : FrontButtonSymbols) {
        std::vector<std::string> w = s.words(symbol);
        if (w.size() < 3)
            continue;
        // Both sides must be at least 13 pixels: the inner rectangle is 4 smaller and its radius
        // of 4.5 needs 9.
        int32_t bw = std::atoi(w[0].c_str()), bh = std::atoi(w[1].c_str());
        for (int32_t look = 0; look < 4; ++look) {
            Canvas c(bw, bh);
            uint32_t face = s.colour(faces[look]);
            uint32_t edge = look == 3 ? s.colour("DISABLED") : s.colour("BUTTONEDGE");
            if (look == 2)
                edge = s.colour("HIGHLIGHT");
            c.rounded(0, 0, bw, bh, 6, edge, scale(edge, 0.6));
            // A pressed button reverses the shading, dark above and lighter below, so it looks
            // sunk in; the other looks are lit from above.
            uint32_t top = look == 1 ? scale(face, 0.8) : mix(face, 0xFFFFFFFF, 0.25);
            uint32_t bottom = look == 1 ? mix(face, 0xFFFFFFFF, 0.15) : scale(face, 0.7);
            c.rounded(2, 2, bw - 4, bh - 4, 4.5, top, bottom);
            // Shape names are four characters, padded with a space: a third word beginning with L
            // gives "LBN ", "LBP ", "LBH " and "LBD ".
            shapes.push_back({std::string(1, w[2][0]) + "B" + looks[look] + " ", shape(c.image, SHAPE_32)});
        }
    }
    return TOOL_ShapeFile(shapes);
}

ToolBytes sliderparts(const FrontStyle &s) {
    uint32_t face = s.colour("BUTTONFACE"), edge = s.colour("BUTTONEDGE"), text = s.colour("TEXT");
    std::vector<ToolShapeEntry> shapes;
    struct Arrow {
        const char *name;
        double ax, ay, bx, by, cx, cy;
    } arrows[] = {{"ARUP", 10, 5, 15, 14, 5, 14}, {"ARDN", 5, 6, 15, 6, 10, 15},
                  {"ARLF", 5, 10, 14, 5, 14, 15}, {"ARRT", 6, 5, 15, 10, 6, 15}};
    for (const Arrow &a : arrows) {
        Canvas c(20, 20);
        c.rounded(0, 0, 20, 20, 4, edge, scale(edge, 0.6));
        c.rounded(1.5, 1.5, 17, 17, 3, mix(face, 0xFFFFFFFF, 0.2), scale(face, 0.7));
        c.triangle(a.ax, a.ay, a.bx, a.by, a.cx, a.cy, text);
        shapes.push_back({a.name, shape(c.image, SHAPE_32)});
    }
    // The tracks are 8 pixels thick within 12, leaving 2 clear on either side, and their radius of
    // 4 is half the thickness, so the ends are fully round.
    Canvas h(200, 12), v(12, 200), thumb(20, 20);
    h.rounded(0, 2, 200, 8, 4, s.colour("PANELDARK"), scale(s.colour("PANEL"), 1.2));
    v.rounded(2, 0, 8, 200, 4, s.colour("PANELDARK"), scale(s.colour("PANEL"), 1.2));
    // The smaller disc on top leaves a rim of the edge colour 2 pixels wide.
    thumb.disc(10, 10, 9.5, edge);
    thumb.disc(10, 10, 7.5, mix(face, 0xFFFFFFFF, 0.3));
    shapes.push_back({"TRKH", shape(h.image, SHAPE_32)});
    shapes.push_back({"TRKV", shape(v.image, SHAPE_32)});
    shapes.push_back({"THMB", shape(thumb.image, SHAPE_32)});
    return TOOL_ShapeFile(shapes);
}

ToolBytes highlights(const FrontStyle &s) {
    uint32_t chosen = s.colour("CHOSEN");
    std::vector<ToolShapeEntry> shapes;
    for (auto [name, w, h] : {std::tuple{"HLSM", 240, 18}, std::tuple{"HLLG", 400, 26}}) {
        Canvas c(w, h);
        // The alpha byte is cleared before the new one is put in, since colour() returns opaque
        // values and OR alone would leave them so. The bar fades from about 44% opaque at the top
        // (0x70) to 22% at the bottom (0x38).
        c.rounded(0, 0, w, h, 4, (chosen & 0xFFFFFF) | 0x70000000u, (chosen & 0xFFFFFF) | 0x38000000u);
        shapes.push_back({name, shape(c.image, SHAPE_32)});
    }
    return TOOL_ShapeFile(shapes);
}

// A ballpark seen from behind home plate at one of nine hours, from morning
// to night: sky, stands, lights, outfield grass and the infield diamond.
ToolImage ballpark(int32_t hour, const FrontStyle &s) {
    struct Sky {
        uint32_t top, horizon;
        double light;   // how lit the field is
        bool lamps;
    } const skies[9] = {
        {rgb(90, 150, 220), rgb(250, 200, 150), 0.85, false}, {rgb(60, 130, 220), rgb(170, 210, 240), 1.0, false},
        {rgb(40, 110, 210), rgb(150, 200, 240), 1.0, false},  {rgb(50, 120, 215), rgb(190, 215, 235), 0.95, false},
        {rgb(70, 100, 180), rgb(250, 170, 90), 0.8, false},   {rgb(50, 50, 120), rgb(240, 120, 70), 0.6, true},
        {rgb(20, 24, 70), rgb(110, 70, 110), 0.45, true},     {rgb(8, 10, 36), rgb(30, 40, 80), 0.4, true},
        {rgb(4, 6, 22), rgb(16, 24, 54), 0.35, true},
    };
    // Hours past the last wrap round; a negative hour would index before the table.
    const Sky &k = skies[hour % 9];
    Canvas c(640, 480);
    const int32_t horizon = 170, standtop = 120;
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x) {
            uint32_t p;
            if (y < horizon) {
                // The power holds the upper colour further down the sky: halfway to the horizon
                // only about a third of the horizon colour is mixed in.
                p = mix(k.top, k.horizon, std::pow(y / double(horizon), 1.6));
            } else {
                // Mown stripes across the outfield, darker far away.
                double depth = (y - horizon) / 310.0;
                // Stripes widen from 40 pixels at the horizon to nearly 100 at the bottom,
                // spreading from the middle column. Adding 100 keeps the value positive before it
                // is cut to an integer; otherwise -0.5 and 0.5 would both become 0 and the middle
                // stripe would be twice as wide.
                bool stripe = int32_t((x - 320) / (40 + depth * 60) + 100) % 2;
                uint32_t grass = stripe ? rgb(46, 120, 52) : rgb(40, 106, 46);
                p = scale(grass, k.light * (0.7 + 0.3 * depth));
            }
            c.at(x, y) = p;
        }
    // The stands: a dark bowl along the horizon with rows of seats.
    for (int32_t x = 0; x < 640; ++x) {
        // The top edge is at row 120 in the middle and drops to 148 at the left edge.
        double rise = standtop + 28 * std::pow(std::abs(x - 320) / 320.0, 1.5);
        // Running 6 rows past the horizon hides the line where sky meets grass. Every six rows
        // hold two light ones and four dark ones.
        for (int32_t y = int32_t(rise); y < horizon + 6; ++y) {
            uint32_t stand = (y - int32_t(rise)) % 6 < 2 ? rgb(60, 62, 72) : rgb(40, 42, 52);
            c.at(x, y) = scale(stand, k.light);
        }
    }
    // Light towers, lit at dusk and night.
    for (int32_t tower : {70, 230, 410, 570}) {
        c.rect(tower - 1, 60, 3, 70, scale(rgb(90, 90, 96), k.light));
        for (int32_t i = 0; i < 4; ++i)
            for (int32_t j = 0; j < 2; ++j) {
                // Lamps are not dimmed by k.light, so they stay bright against a night scene.
                uint32_t lamp = k.lamps ? rgb(255, 250, 220) : rgb(150, 150, 150);
                c.rect(tower - 9 + i * 5, 52 + j * 5, 4, 4, lamp);
            }
        if (k.lamps)
            c.disc(tower + 0.5, 57, 22, 0x30FFF8D0);
    }
    // The infield: a dirt diamond with its grass square and bases.
    uint32_t dirt = scale(rgb(176, 130, 86), k.light), grass = scale(rgb(56, 136, 60), k.light);
    // Two triangles sharing the edge at y = 420 form each diamond. The near corner at y = 560 lies
    // below the picture and is clipped, which is why just three bases are drawn. Dirt goes first,
    // then the smaller grass diamond over it.
    c.triangle(320, 300, 520, 420, 120, 420, dirt);
    c.triangle(320, 560, 520, 420, 120, 420, dirt);
    c.triangle(320, 330, 470, 420, 170, 420, grass);
    c.triangle(320, 510, 470, 420, 170, 420, grass);
    for (auto [x, y] : {std::pair{320, 304}, {514, 418}, {126, 418}})
        c.rect(x - 4, y - 3, 8, 6, scale(rgb(240, 240, 240), k.light));
    c.disc(320, 420, 10, scale(rgb(190, 140, 96), k.light));
    // A soft shade of the backdrop over the whole picture, so panels and
    // text stand out.
    const uint32_t backdrop = s.colour("BACKDROP");
    // Must come last to tint everything alike. Both colours are opaque, so the picture stays
    // opaque.
    for (uint32_t &p : c.image.argb)
        p = mix(p, backdrop, 0.3);
    return c.image;
}

ToolBytes backgrounds(const FrontStyle &s) {
    std::vector<ToolShapeEntry> frames;
    for (int32_t hour = 0; hour < 9; ++hour)
        frames.push_back({framename(hour), shape(ballpark(hour, s), SHAPE_16)});
    return TOOL_ShapeFile(frames);
}

ToolBytes logos() {
    std::vector<ToolShapeEntry> frames;
    // Frames 0 to 29 are the clubs of the same number; 30 to 32 repeat club 10.
    for (int32_t frame = 0; frame < 33; ++frame)
        frames.push_back({framename(frame), shape(GEN_TeamLogo(frame < 30 ? frame : 10, 64), SHAPE_32)});
    return TOOL_ShapeFile(frames);
}

ToolBytes ratingbars(const FrontStyle &s) {
    std::vector<ToolShapeEntry> frames;
    for (int32_t frame = 0; frame < 10; ++frame) {
        Canvas c(100, 10);
        c.rounded(0, 0, 100, 10, 3, s.colour("PANELDARK"), s.colour("PANELDARK"));
        // The fill grows by 10 pixels a frame, from 8 in the first to 98 in the last, which leaves
        // a 1-pixel border in the 100-pixel trough.
        double filled = 10.0 * (frame + 1) - 2;
        // Dividing by 9.0 makes the first frame exactly LABEL and the last exactly CHOSEN.
        uint32_t bar = mix(s.colour("LABEL"), s.colour("CHOSEN"), frame / 9.0);
        c.rounded(1, 1, filled, 8, 2.5, mix(bar, 0xFFFFFFFF, 0.3), bar);
        frames.push_back({framename(frame), shape(c.image, SHAPE_32)});
    }
    return TOOL_ShapeFile(frames);
}

// Controller icons: frame 5 x kind + slot for the side columns and the same
// plus 35 for the middle column; frames 30 and 31 the other machine's.
ToolBytes controllers(const FrontStyle &s) {
    std::vector<ToolShapeEntry> frames;
    std::string error;
    Faces faces;
    FT_Face f = faces.face("DejaVuSans-Bold.ttf", error);
    for (int32_t frame = 0; frame < 70; ++frame) {
        Canvas c(32, 32);
        // Frames 35 to 69 repeat the layout of 0 to 34 with another body colour, so 65 and 66 are
        // the remote icons again.
        int32_t n = frame >= 35 ? frame - 35 : frame;
        int32_t kind = n / 5, slot = n % 5;
        bool remote = n == 30 || n == 31;
        uint32_t body = remote ? s.colour("LABEL") : frame >= 35 ? s.colour("BUTTONHOVER") : s.colour("BUTTONFACE");
        // Frames 32 to 34 and 67 to 69 are left transparent but still stored, which keeps the
        // frame numbers in step.
        if (n < 32) {
            c.rounded(2, 8, 28, 16, 7, mix(body, 0xFFFFFFFF, 0.3), scale(body, 0.8));
            c.disc(9, 16, 3, s.colour("SHADOW"));
            c.disc(23, 14, 2, s.colour("CHOSEN"));
            c.disc(25, 19, 2, s.colour("FRAME"));
            // Even kinds are numbered 1 to 5 and odd kinds 6 to 10: frame 7 is kind 1, slot 2, and
            // is labelled 8.
            std::string label = remote ? std::string(n == 30 ? "A" : "B") : std::to_string(slot + 1 + 5 * (kind % 2));
            if (f)
                drawtext(c, f, 10, label, 13, 29, s.colour("TEXT"));
        }
        frames.push_back({framename(frame), shape(c.image, SHAPE_32)});
    }
    return TOOL_ShapeFile(frames);
}

}  // namespace

bool GEN_CommonArchive(const FrontStyle &style, ToolBytes &archive, std::string &error) {
    std::vector<ToolEntry> entries = {
        {"buttons.fsh", buttons(style)},     {"sliders.fsh", sliderparts(style)}, {"hilite.fsh", highlights(style)},
        {"backgrnd.fsh", backgrounds(style)}, {"teamlogo.fsh", logos()},          {"ratebar.fsh", ratingbars(style)},
        {"controls.fsh", controllers(style)},
    };
    // The drawing routines report no errors of their own, so an empty shape file is the sign of
    // failure here.
    for (const ToolEntry &e : entries)
        if (e.data.empty()) {
            error = "cannot draw " + e.name;
            return false;
        }
    std::vector<ToolEntry> fonts = GEN_FrontFonts(style, error);
    // error has already been filled in by GEN_FrontFonts().
    if (fonts.empty())
        return false;
    for (ToolEntry &f : fonts)
        entries.push_back(std::move(f));
    archive = TOOL_WriteAlignedArchive(entries, 2, 4);
    if (archive.empty()) {
        error = "the front end's art does not fit an archive";
        return false;
    }
    return true;
}

ToolBytes GEN_PlaceholderImage(const FrontStyle &style) {
    Canvas c(64, 64);
    // Checks of 8 pixels, starting with PANELDARK in the top left corner; the 2-pixel frame is
    // then painted over their outer edge.
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            c.at(x, y) = ((x / 8 + y / 8) % 2) ? style.colour("PANEL") : style.colour("PANELDARK");
    c.rect(0, 0, 64, 2, style.colour("FRAME"));
    c.rect(0, 62, 64, 2, style.colour("FRAME"));
    c.rect(0, 0, 2, 64, style.colour("FRAME"));
    c.rect(62, 0, 2, 64, style.colour("FRAME"));
    return TOOL_ShapeFile({{"PHLD", shape(c.image, SHAPE_16)}});
}
