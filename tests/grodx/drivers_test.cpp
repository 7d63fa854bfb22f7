// Both builds of the rasteriser, loaded from the driver folder as the game
// loads them: "softtri" (the software road) and "dx6" (the accelerator
// road). Every texture format the game uses reaches the page through the
// dynamic textures; the render states do what renderstates.h says on each
// road.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver_support.h"
#include "cmn/memory.h"
#include "drivers/renderstates.h"
#include "grodx/dyntexture.h"
#include "grodx/grodex.h"
#include "grodx/hal.h"
#include "plat/window.h"
#include "support/golden.h"
#include "win/display.h"
#include "win/files.h"
#include "win/threads.h"

namespace {

struct Rasteriser : testing::TestWithParam<const char *> {
    void SetUp() override { startrasteriser(GetParam()); }
    void TearDown() override {
        DTEX_freeall();
        stoprasteriser();
    }
    bool accel() const { return std::string(GetParam()) == "dx6"; }
    // The drawing page, cleared to the clear colour.
    void startpage(int32_t width = 640, int32_t height = 480) {
        ASSERT_EQ(initgraphics(width, height, 16), 1);
        ASSERT_EQ(DisplayWidth.load(), width);
        ASSERT_EQ(setcurrentwindow(&LibraryWindowRecord), 1);
        GrodexDriverTable.clearwindow();
    }
    uint16_t pixel(int32_t x, int32_t y) {
        uint16_t p = 0;
        GrodexDriverTable.readrect(x, y, 1, 1, &p);
        return p;
    }
};

MeshVertex vertex(float x, float y, float u, float v, uint32_t colour = 0xFFFFFFFF, float q = 1.0f) {
    return {x, y, 1.0f / q, q, colour, 0, u, v};
}
// A rectangle with the whole texture over it.
void quad(float x, float y, float w, float h, uint32_t colour = 0xFFFFFFFF, float q = 1.0f, float s = 1.0f) {
    MeshVertex a = vertex(x, y, 0, 0, colour, q), b = vertex(x + w, y, s, 0, colour, q),
               c = vertex(x + w, y + h, s, s, colour, q), d = vertex(x, y + h, 0, s, colour, q);
    GrodexDriverTable.drawquad(&a, &b, &c, &d);
}

uint16_t to565test(uint32_t rgb) {
    return uint16_t((rgb >> 19 & 31) << 11 | (rgb >> 10 & 63) << 5 | (rgb >> 3 & 31));
}

constexpr uint16_t Under = 0x0841;   // the page under the textures, 5-6-5
constexpr int32_t Keyed = -1;

// Four texels of a format, repeated over a 16 x 16 texture, and the 5-6-5
// pixel each must leave on a page of Under (Keyed: the page shows).
struct FormatCase {
    int32_t format;
    int32_t candidates[4];   // a forced candidate list ({0}: the driver's own table)
    uint32_t texels[4];
    int32_t pixels[4];
};
const FormatCase FormatCases[] = {
    // 1-5-5-5: the top bit is the key, whatever the colour bits say.
    {TEXTURE_ARGB_1555, {0}, {0xFC00, 0x7C00, 0x83E0, 0x0000}, {0xF800, Keyed, 0x07E0, Keyed}},
    // The same through ARGB, for a driver with neither 1-5-5-5 nor 4-4-4-4.
    {TEXTURE_ARGB_1555, {TEXTURE_ARGB_8888}, {0x801F, 0x001F, 0xFFFF, 0x8000}, {0x001F, Keyed, 0xFFFF, 0x0020}},
    {TEXTURE_RGB_565, {0}, {0xF800, 0x0000, 0x001F, 0x1234}, {0xF800, Keyed, 0x001F, 0x1234}},
    // ARGB: alpha 0 keys, any other alpha draws solid while blending is off.
    {TEXTURE_ARGB_8888, {0}, {0xFF00FF00, 0x00FFFFFF, 0x80FF0000, 0xFF000000}, {0x07E0, Keyed, 0xF800, 0x0020}},
    // 4-4-4-4 (the font pages) reaches the drivers as ARGB.
    {TEXTURE_ARGB_4444, {0}, {0xF0F0, 0x0FFF, 0x1F00, 0xF00F}, {0x07E0, Keyed, 0xF800, 0x001F}},
    // Alpha-intensity: one byte, alpha above intensity.
    {TEXTURE_ALPHAINTENSITY_44, {0}, {0xFF, 0x0F, 0xF8, 0x10}, {0xFFFF, Keyed, 0x8C51, 0x0020}},
    {TEXTURE_ALPHAINTENSITY_44, {TEXTURE_ARGB_8888}, {0xF0, 0x07, 0xFF, 0x38}, {0x0020, Keyed, 0xFFFF, 0x8C51}},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Roads, Rasteriser, testing::Values("softtri", "dx6"));
// What only the accelerator road has.
struct AccelRoad : Rasteriser {};
INSTANTIATE_TEST_SUITE_P(Accelerator, AccelRoad, testing::Values("dx6"));

// Each format uploaded through the dynamic textures lands texel for pixel,
// its first texel at the quad's corner, keyed exactly where its alpha is 0.
TEST_P(Rasteriser, EveryGameFormatReachesThePage) {
    startpage(320, 240);
    auto &t = GrodexDriverTable;
    int32_t left = 10 - 40;
    for (const FormatCase &c : FormatCases) {
        left += 40;
        SCOPED_TRACE(std::string(DTEX_formatname(c.format)) + (c.candidates[0] ? " forced" : ""));
        if (c.candidates[0]) DTEX_setformatlist(c.format, c.candidates);
        std::vector<uint8_t> image(16 * 16 * 4);
        int32_t bytes = DTEX_texelbytes(c.format);
        for (int32_t i = 0; i < 256; ++i) memcpy(&image[size_t(i) * bytes], &c.texels[(i + i / 16) % 4], bytes);
        DynTexture *texture = DTEX_create(16, 16, c.format, 0, "FMT");
        ASSERT_NE(texture, nullptr);
        EXPECT_NE(DynTextureTypes[texture->type].format, 0);
        DTEX_update(texture, image.data(), nullptr);
        std::vector<uint16_t> under(32 * 32, Under);
        t.writerect(left, 100, 32, 32, under.data());
        ASSERT_EQ(DTEX_settexture(texture), 1);
        quad(float(left + 8), 108, 16, 16);
        DTEX_settexture(nullptr);
        std::vector<uint16_t> out(32 * 32);
        t.readrect(left, 100, 32, 32, out.data());
        int32_t wrong = 0;
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x) {
                bool inside = x >= 8 && x < 24 && y >= 8 && y < 24;
                int32_t i = (y - 8) * 16 + (x - 8);
                int32_t want = inside ? c.pixels[(i + i / 16) % 4] : Keyed;
                uint16_t expect = want == Keyed ? Under : uint16_t(want);
                if (out[size_t(y) * 32 + x] != expect && wrong++ < 3)
                    ADD_FAILURE() << "at " << x - 8 << "," << y - 8 << ": " << std::hex << out[size_t(y) * 32 + x]
                                  << " drawn, " << expect << " expected";
            }
        EXPECT_EQ(wrong, 0);
        if (c.candidates[0]) {
            const int32_t back1555[] = {3, 7, 7, 6, 0}, backai[] = {8, 7, 6, 3, 0};
            DTEX_setformatlist(c.format, c.format == TEXTURE_ARGB_1555 ? back1555 : backai);
        }
    }
    EXPECT_TRUE(matchesgolden("raster-formats"));   // one picture for both roads
}

// Values a road takes and refuses; a refused value leaves the state as it was.
TEST_P(Rasteriser, EachRoadTakesTheValuesOfItsTable) {
    startpage();
    auto &t = GrodexDriverTable;
    struct Case {
        int32_t id;
        GrodexValue value;
        int32_t software, accel;
    } cases[] = {
        {GRODEX_STATE_CLEARCOLOUR, GrodexValue(0xFFFFFFFFu), 1, 1}, {GRODEX_STATE_BLEND, 2, 1, 1},
        {GRODEX_STATE_BLEND, 3, 0, 0},        {GRODEX_STATE_LINEDOUBLE, 3, 1, 1},
        {GRODEX_STATE_LINEDOUBLE, 4, 0, 0},   {GRODEX_STATE_LINEDOUBLE, -1, 0, 0},
        {GRODEX_STATE_DEPTH, 1, 0, 1},        {GRODEX_STATE_FILTER, 1, 0, 1},
        {GRODEX_STATE_MIPMAP, 1, 0, 1},       {GRODEX_STATE_MIPMAP, 3, 0, 0},
        {GRODEX_STATE_ADDRESS, 1, 0, 1},      {GRODEX_STATE_DEPTHFUNC, 1, 0, 1},
        {GRODEX_STATE_SURFACE, 2, 1, 1},      {GRODEX_STATE_PERSPECTIVE, 0, 1, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(t.setstate(c.id, c.value), accel() ? c.accel : c.software) << c.id << " = " << c.value;
        t.setstate(c.id, grodexstatemeaning(c.id)->initial);
    }
    // A refused depth switch leaves the software road drawing in order.
    t.setstate(GRODEX_STATE_DEPTH, 1);
    quad(10, 10, 20, 20, 0xFFFF0000, 2.0f);
    quad(10, 10, 20, 20, 0xFF0000FF, 1.0f);
    EXPECT_EQ(pixel(15, 15), accel() ? 0xF800 : 0x001F);
    t.setstate(GRODEX_STATE_DEPTH, 0);
}

// State 3 is the colour clearwindow fills with.
TEST_P(Rasteriser, ClearColourFillsThePage) {
    startpage();
    auto &t = GrodexDriverTable;
    ASSERT_EQ(t.setstate(GRODEX_STATE_CLEARCOLOUR, GrodexValue(0xFF204080u)), 1);
    t.clearwindow();
    EXPECT_EQ(pixel(0, 0), 0x2210);
    EXPECT_EQ(pixel(639, 479), 0x2210);
    t.setstate(GRODEX_STATE_CLEARCOLOUR, 0);
    t.clearwindow();
    EXPECT_EQ(pixel(320, 240), 0);
}

// State 104 over a page of red and black stripes: 1 blends a half-alpha white
// (and a texture's own alpha), 2 adds it, 0 draws it solid.
TEST_P(Rasteriser, BlendingByAlpha) {
    startpage(320, 240);
    auto &t = GrodexDriverTable;
    for (int32_t x = 0; x < 320; x += 20) quad(float(x), 0, 10, 240, 0xFFFF0000);
    struct Case {
        int32_t mode;
        uint16_t onred, onblack;
    } cases[] = {{1, 0xFC10, 0x8410}, {2, 0xFC10, 0x8410}, {0, 0xFFFF, 0xFFFF}};
    float y = 10;
    for (const Case &c : cases) {
        ASSERT_EQ(t.setstate(GRODEX_STATE_BLEND, c.mode), 1);
        quad(5, y, 300, 30, 0x80FFFFFF);
        EXPECT_EQ(pixel(6, int32_t(y) + 1), c.onred) << c.mode;
        EXPECT_EQ(pixel(16, int32_t(y) + 1), c.onblack) << c.mode;
        y += 40;
    }
    // Additive on a lighter page saturates where blending does not.
    ASSERT_EQ(t.setstate(GRODEX_STATE_BLEND, 2), 1);
    quad(5, 10, 300, 30, 0x80FFFFFF);
    EXPECT_EQ(pixel(6, 11), 0xFFFF);

    // A texture's alpha: alpha-intensity 8 of 15, intensity 15, over the stripes.
    ASSERT_EQ(t.setstate(GRODEX_STATE_BLEND, 1), 1);
    std::vector<uint8_t> ai(16 * 16, 0x8F);
    GrodexValue texture = t.talloc(16, 16, GRODEX_TEX_AI44, 0, 0);
    ASSERT_NE(texture, 0);
    t.tupdate(texture, ai.data(), nullptr);
    t.settexture(texture);
    quad(5, 130, 300, 30, 0xFFFFFFFF, 1.0f, 18.75f);
    t.settexture(0);
    t.setstate(GRODEX_STATE_BLEND, 0);
    EXPECT_EQ(pixel(16, 131), 0x8C51);   // 0x88 of white over black
    EXPECT_TRUE(matchesgolden("raster-blend"));
}

// State 708: a frame drawn into the top half is doubled over the page once
// at the flush, each mode its own way; state 0 leaves flushes alone.
TEST_P(Rasteriser, LineDoublingOfAHalfHeightFrame) {
    startpage(320, 240);
    auto &t = GrodexDriverTable;
    struct Case {
        int32_t mode;
        uint16_t second;   // the copy row of a white row
    } cases[] = {{1, 0xFFFF}, {2, 0x7BEF}, {3, 0x0000}};
    for (const Case &c : cases) {
        ASSERT_EQ(t.setstate(GRODEX_STATE_LINEDOUBLE, c.mode), 1);
        t.clip(0, 0, 320, 120);
        t.clearwindow();
        // White, red and blue rows, and a square that the clip cuts at row 120.
        quad(0, 0, 320, 1, 0xFFFFFFFF);
        quad(0, 1, 320, 1, 0xFFFF0000);
        quad(0, 119, 320, 1, 0xFF0000FF);
        quad(300, 100, 10, 100, 0xFF00FF00);
        EXPECT_EQ(pixel(305, 150), 0);
        t.flushwindow();
        t.flushwindow();   // nothing drawn since: no second doubling
        EXPECT_EQ(pixel(5, 0), 0xFFFF) << c.mode;
        EXPECT_EQ(pixel(5, 1), c.second) << c.mode;
        EXPECT_EQ(pixel(5, 2), 0xF800) << c.mode;
        EXPECT_EQ(pixel(5, 238), 0x001F) << c.mode;
        EXPECT_EQ(pixel(305, 239), c.mode == 1 ? 0x07E0 : c.mode == 2 ? 0x03E0 : 0) << c.mode;
        EXPECT_EQ(pixel(305, 200), 0x07E0) << c.mode;
        if (c.mode == 2) {
            EXPECT_TRUE(matchesgolden("raster-double"));
        }
    }
    ASSERT_EQ(t.setstate(GRODEX_STATE_LINEDOUBLE, 0), 1);
    t.clip(0, 0, 320, 240);
    quad(0, 0, 320, 1, 0xFF00FF00);
    t.flushwindow();
    EXPECT_EQ(pixel(5, 0), 0x07E0);
    EXPECT_EQ(pixel(5, 1), 0);   // the last mode's black copy row stays

    // A half-height frame drawn by the library alone, through the lock, is doubled too.
    ASSERT_EQ(t.setstate(GRODEX_STATE_LINEDOUBLE, 1), 1);
    ASSERT_EQ(setcurrentwindow(&LibraryWindowRecord), 1);
    setclip(0, 0, 320, 1);
    fillclip(0x001F);
    clearcurrentwindow();
    t.window(2);
    t.flushwindow();
    EXPECT_EQ(pixel(5, 1), 0x001F);
    t.setstate(GRODEX_STATE_LINEDOUBLE, 0);
}

// States hold across a restart of the driver (a mode change restarts it),
// so the library's cache of them stays true.
TEST_P(Rasteriser, StatesHoldAcrossARestart) {
    startpage(320, 240);
    auto &t = GrodexDriverTable;
    ASSERT_EQ(t.setstate(GRODEX_STATE_CLEARCOLOUR, GrodexValue(0xFF0000FFu)), 1);
    stophal(0);
    ASSERT_EQ(starthal(1), 1);
    t.window(2);
    t.clearwindow();
    EXPECT_EQ(pixel(10, 10), 0x001F);
    t.setstate(GRODEX_STATE_CLEARCOLOUR, 0);
}

// State 5 at 0 gives a triangle its first vertex's colour all over.
TEST_P(Rasteriser, FlatShadingTakesTheFirstVertex) {
    startpage();
    auto &t = GrodexDriverTable;
    MeshVertex a = vertex(0, 0, 0, 0, 0xFFFF0000), b = vertex(200, 0, 0, 0, 0xFF00FF00),
               c = vertex(0, 200, 0, 0, 0xFF0000FF);
    ASSERT_EQ(t.setstate(GRODEX_STATE_SHADING, 0), 1);
    t.drawtri(&a, &b, &c);
    EXPECT_EQ(pixel(150, 10), 0xF800);
    EXPECT_EQ(pixel(10, 150), 0xF800);
    ASSERT_EQ(t.setstate(GRODEX_STATE_SHADING, 1), 1);
    t.drawtri(&a, &b, &c);
    EXPECT_EQ(pixel(2, 2), 0xF800);
    EXPECT_EQ(pixel(196, 1) & 0xF800, 0u);   // green's corner
}

// The accelerator road's depth buffer: two crossing quads give one picture
// in either order; state 4 at 1 keeps the first of two at one depth, and
// state 2 lets what lies on a surface through; state 9 tests without writing.
TEST_P(AccelRoad, DepthStatesOrderThePicture) {
    startpage(320, 240);
    auto &t = GrodexDriverTable;
    ASSERT_EQ(t.setstate(GRODEX_STATE_DEPTH, 1), 1);
    // A red quad leaning away from the camera through a blue one at one depth.
    auto leaning = [] {
        MeshVertex a = vertex(40, 40, 0, 0, 0xFFFF0000, 4.0f), b = vertex(240, 40, 0, 0, 0xFFFF0000, 1.0f),
                   c = vertex(240, 160, 0, 0, 0xFFFF0000, 1.0f), d = vertex(40, 160, 0, 0, 0xFFFF0000, 4.0f);
        GrodexDriverTable.drawquad(&a, &b, &c, &d);
    };
    auto flat = [] { quad(100, 80, 180, 120, 0xFF0000FF, 2.0f); };
    // Both orders on a cleared page give one picture; the second stays drawn.
    auto eitherorder = [&] {
        std::vector<uint16_t> first(320 * 240), second(320 * 240);
        t.clearwindow();
        leaning();
        flat();
        t.readrect(0, 0, 320, 240, first.data());
        t.clearwindow();
        flat();
        leaning();
        t.readrect(0, 0, 320, 240, second.data());
        return first == second;
    };
    EXPECT_TRUE(eitherorder());
    // The next frame, drawn without a clear, starts with no depth.
    t.pageflip();
    quad(100, 80, 180, 120, 0xFF00FF00, 1.5f);
    EXPECT_EQ(pixel(110, 100), 0x07E0);
    EXPECT_TRUE(eitherorder());
    EXPECT_EQ(pixel(110, 100), 0xF800);   // red nearer on its left
    EXPECT_EQ(pixel(230, 100), 0x001F);   // blue nearer on the right
    EXPECT_TRUE(matchesgolden("raster-depth-dx6"));

    // The same with both quads textured, lit and filtered.
    const uint32_t texels[4] = {0xFFFFFFFF, 0xFFFF8080, 0xFF80FF80, 0xFF8080FF};
    GrodexValue texture = t.talloc(2, 2, GRODEX_TEX_8888, 0, 0);
    t.tupdate(texture, texels, nullptr);
    t.settexture(texture);
    ASSERT_EQ(t.setstate(GRODEX_STATE_FILTER, 1), 1);
    EXPECT_TRUE(eitherorder());
    EXPECT_EQ(pixel(110, 100) & 0x07FF, 0u);   // the red-lit quad in front
    EXPECT_EQ(pixel(230, 100) & 0xFFE0, 0u);   // the blue-lit one
    t.setstate(GRODEX_STATE_FILTER, 0);
    t.settexture(0);

    struct Case {
        int32_t func, surface, mask;
        uint16_t second, third;   // after a green quad at the blue one's depth, then a grey one there unbiased
    } cases[] = {{0, 0, 0, 0x07E0, 0x8410}, {1, 0, 0, 0x001F, 0x001F}, {1, 1, 0, 0x07E0, 0x07E0},
                 {0, 1, 0, 0x07E0, 0x07E0}, {0, 1, 1, 0x07E0, 0x8410}};
    for (const Case &c : cases) {
        t.clearwindow();
        flat();
        ASSERT_EQ(t.setstate(GRODEX_STATE_DEPTHFUNC, c.func), 1);
        ASSERT_EQ(t.setstate(GRODEX_STATE_SURFACE, c.surface), 1);
        ASSERT_EQ(t.setstate(GRODEX_STATE_DEPTHMASK, c.mask), 1);
        quad(150, 100, 40, 40, 0xFF00FF00, 2.0f);
        EXPECT_EQ(pixel(160, 110), c.second) << c.func << c.surface << c.mask;
        t.setstate(GRODEX_STATE_SURFACE, 0);
        quad(150, 100, 40, 40, 0xFF808080, 2.0f);
        EXPECT_EQ(pixel(160, 110), c.third) << c.func << c.surface << c.mask;
    }
    for (int32_t id : {GRODEX_STATE_DEPTHFUNC, GRODEX_STATE_DEPTHMASK, GRODEX_STATE_DEPTH}) t.setstate(id, 0);
}

// Bilinear filtering blends the four nearest texels; clamping keeps the
// edge texel past the texture's side where wrapping brings back the other.
TEST_P(AccelRoad, FilteringAndAddressing) {
    startpage();
    auto &t = GrodexDriverTable;
    const uint32_t texels[4] = {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF};   // black | white
    GrodexValue texture = t.talloc(2, 2, GRODEX_TEX_8888, 0, 0);
    ASSERT_NE(texture, 0);
    t.tupdate(texture, texels, nullptr);
    t.settexture(texture);
    struct Case {
        int32_t filter, address;
        int32_t x;
        uint16_t want;
    } cases[] = {
        {0, 0, 10, 0x0020}, {0, 0, 60, 0xFFFF},   // nearest: one texel each half (black kept opaque)
        {1, 0, 32, 0x8410},                      // the middle, about half of each (131 of 255)
        {1, 0, 2, 0x6B6D},                       // wrapped: the far texel comes back at the edge (108)
        {1, 1, 2, 0x0000},                       // clamped: the edge texel alone
    };
    for (const Case &c : cases) {
        ASSERT_EQ(t.setstate(GRODEX_STATE_FILTER, c.filter), 1);
        ASSERT_EQ(t.setstate(GRODEX_STATE_ADDRESS, c.address), 1);
        quad(0, 0, 64, 64);
        EXPECT_EQ(pixel(c.x, 2), c.want) << c.filter << c.address << " at " << c.x;
    }
    t.settexture(0);
    t.setstate(GRODEX_STATE_FILTER, 0);
    t.setstate(GRODEX_STATE_ADDRESS, 0);
}

// Mip levels the driver builds from level 0: a 4 x 2 texture halves to 2 x 1
// and 1 x 1, each texel the mean of those above it; drawn smaller, the level
// of about one texel a pixel shows. A receding ground plane against its picture.
TEST_P(AccelRoad, MipLevelsAndARecedingPlane) {
    startpage(320, 240);
    auto &t = GrodexDriverTable;
    // Red, green, blue, white over black, black, black, white.
    const uint32_t texels[8] = {0xFFFC0000, 0xFF00FC00, 0xFF0000FC, 0xFFFCFCFC,
                                0xFF000000, 0xFF000000, 0xFF000000, 0xFFFCFCFC};
    GrodexValue texture = t.talloc(4, 2, GRODEX_TEX_8888, 0, 5);
    ASSERT_NE(texture, 0);
    t.tupdate(texture, texels, nullptr);
    t.settexture(texture);
    ASSERT_EQ(t.setstate(GRODEX_STATE_MIPMAP, 1), 1);
    // Level 1 at two texels a pixel: (red + green + two black) / 4, (blue + white + black + white) / 4.
    MeshVertex a = vertex(10, 10, 0, 0), b = vertex(12, 10, 1, 0), c = vertex(12, 11, 1, 1), d = vertex(10, 11, 0, 1);
    t.drawquad(&a, &b, &c, &d);
    EXPECT_EQ(pixel(10, 10), to565test(0x3F3F00));
    EXPECT_EQ(pixel(11, 10), to565test(0x7E7EBD));
    // Level 2, 1 x 1, at four texels a pixel: the mean of level 1's two.
    MeshVertex e = vertex(20, 10, 0, 0), f = vertex(21, 10, 1, 0), g = vertex(21, 11, 1, 1), h = vertex(20, 11, 0, 1);
    t.drawquad(&e, &f, &g, &h);
    EXPECT_EQ(pixel(20, 10), to565test(0x5F5F5F));
    t.settexture(0);

    // A checked ground going off to the horizon: level 0 near, grey far.
    t.clearwindow();
    static uint32_t check[64 * 64];
    for (int32_t i = 0; i < 64 * 64; ++i) check[i] = ((i & 63) / 8 + i / 512) % 2 ? 0xFFE0E0E0 : 0xFF206020;
    GrodexValue ground = t.talloc(64, 64, GRODEX_TEX_8888, 0, 6);
    t.tupdate(ground, check, nullptr);
    t.settexture(ground);
    t.setstate(GRODEX_STATE_FILTER, 1);
    MeshVertex n0 = vertex(-200, 239, 0, 8, 0xFFFFFFFF, 1.0f), n1 = vertex(520, 239, 8, 8, 0xFFFFFFFF, 1.0f),
               f1 = vertex(170, 60, 8, 0, 0xFFFFFFFF, 0.02f), f0 = vertex(150, 60, 0, 0, 0xFFFFFFFF, 0.02f);
    t.drawquad(&n0, &n1, &f1, &f0);
    t.settexture(0);
    t.setstate(GRODEX_STATE_FILTER, 0);
    t.setstate(GRODEX_STATE_MIPMAP, 0);
    EXPECT_TRUE(matchesgolden("raster-mips-dx6"));
}

// A failed comparison leaves the picture drawn and, beside it, the pixels
// that differ marked in magenta over the expected picture faded.
struct GoldenHelper : Rasteriser {};
INSTANTIATE_TEST_SUITE_P(Software, GoldenHelper, testing::Values("softtri"));
TEST_P(GoldenHelper, FailedComparisonWritesADiffImage) {
    startpage(320, 240);
    const std::string folder = testbuilddir() + "/golden-actual/";
    std::filesystem::remove(folder + "raster-double.png");
    std::filesystem::remove(folder + "raster-double-diff.png");
    ::testing::AssertionResult result = matchesgolden("raster-double");   // drawn: all black
    ASSERT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("-diff.png"), std::string::npos) << result.message();
    ToolImage drawn, diff;
    std::string error;
    ASSERT_TRUE(TOOL_ReadPng(folder + "raster-double.png", &drawn, error)) << error;
    ASSERT_TRUE(TOOL_ReadPng(folder + "raster-double-diff.png", &diff, error)) << error;
    ASSERT_EQ(diff.width, 320);
    ASSERT_EQ(diff.height, 240);
    EXPECT_EQ(drawn.argb[0], 0u);   // black reads back as no colour
    EXPECT_EQ(diff.argb[0], 0xFFFF00FFu);              // white expected at the top row
    EXPECT_EQ(diff.argb[150 * 320 + 100], 0xFF000000u);   // black in both
    std::filesystem::remove(folder + "raster-double.png");
    std::filesystem::remove(folder + "raster-double-diff.png");
}

// A mode change of a driver that does not run the display (the library's
// own surfaces show it) leaves the library's windows alone.
TEST(ModeChange, LeavesTheLibrarysOwnDisplayAlone) {
    loadrasteriser("softtri");
    ASSERT_EQ(starthal(1), 1);
    ASSERT_EQ(initgraphics(640, 480, 16), 1);
    const uint8_t *shape = DisplayWindowRecord.shape;
    GrodexDriverTable.setvideomode(2, 2, 0);   // the driver's 800 x 600
    EXPECT_EQ(hal_modechanged(), 1);
    EXPECT_EQ(DisplayWindowRecord.shape, shape);
    EXPECT_EQ(DisplayWindowRecord.width, 640);
    EXPECT_EQ(DisplayWidth.load(), 640);
    restoregraphics();
    stophal(1);
    GRODEX_closedll();
    DisplayFlags = 0;
    deinitmem();
}
