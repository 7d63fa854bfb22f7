/*
 * Checks how pixels are stored, encoded and converted: the depth and kind of shape types, packing
 * between ARGB and the narrower formats, colour tables, whole-shape conversion, and the bilinear
 * and 4-bit blending routines. Shapes are built as plain bytes and copied by ShapeBlock into the
 * library's memory, where the readers and converters work on them. Results of convertshapetype are
 * separate blocks that the test purges itself. Several calls depend on global state, namely the
 * current window's depth and CurrentPalette, so that state is set before the call under test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "datatool.h"
#include "support/catcher.h"
#include "win/gfxworld.h"

namespace {

struct Pixels : GfxWorld {};

using Bytes = std::vector<uint8_t>;

// A shape block in the library's memory, as a file would be loaded.
struct ShapeBlock {
    ShapeHeader *shape = nullptr;
    // The bytes are copied, so a temporary may be passed in.
    explicit ShapeBlock(const ToolBytes &bytes) {
        shape = static_cast<ShapeHeader *>(reservememadr("testshape", int32_t(bytes.size()), 0));
        memcpy(shape, bytes.data(), bytes.size());
    }
    // The block has one owner: a copied ShapeBlock would purge the same memory twice. Locals in a
    // test body are destroyed before the fixture's TearDown runs.
    ~ShapeBlock() { purgememadr(shape); }
};

// Reads 32-bit pixel i, counted from the end of the 16-byte header. There is no range check, and
// memcpy avoids any demand on alignment.
uint32_t px32(const ShapeHeader *s, int32_t i) {
    uint32_t v;
    memcpy(&v, reinterpret_cast<const uint8_t *>(s) + 16 + 4 * i, 4);
    return v;
}

}  // namespace

TEST_F(Pixels, DepthTableAndKinds) {
    // Kind is the index used by ConvertRoute, and -1 marks a type with no place there, such as
    // 1-bit type 121, which still has a depth. Types 64, 65 and 67 share depth and kind with 122,
    // 123 and 127, but 66 has a kind of its own although its depth equals that of 126.
    struct Case { uint32_t type; int32_t depth, kind; } cases[] = {
        {120, 16, 3}, {121, 1, -1}, {122, 4, 0}, {123, 8, 1}, {125, 32, 5}, {126, 15, 2}, {127, 24, 4},
        {109, 16, 6}, {64, 4, 0},   {65, 8, 1},  {66, 15, 7}, {67, 24, 4},  {68, 1, -1}, {34, 24, -1},
        {35, 0, -1},  {36, 24, -1}, {41, 16, -1}, {42, 32, -1}, {44, 32, -1}, {45, 15, -1}, {46, 32, -1},
        {0, 0, -1},   {124, 0, -1},
    };
    for (auto c : cases) {
        EXPECT_EQ(shapedepth(c.type), c.depth) << c.type;
        EXPECT_EQ(shapekind(c.type), c.kind) << c.type;
    }
    // Type 35 has depth 0 like the unknown types, so a depth of 0 alone does not rule out a colour
    // table.
    EXPECT_TRUE(isclutype(35));
}

TEST_F(Pixels, GetArgbByWindowDepth) {
    // In 16 bits only the value 0 is transparent, while in 15 bits the top bit is the alpha. The
    // palette is a 6 x 6 x 6 cube indexed by 36r + 6g + b in steps of 51, so index 7 is green 51
    // and blue 51.
    struct Case { int32_t bpp; uint32_t value, argb; } cases[] = {
        {16, 0, 0x00000000}, {16, 0xFFFF, 0xFFF8FCF8}, {15, 0x8000, 0xFF000000}, {15, 0x7FFF, 0x00F8F8F8},
        {24, 0x123456, 0x123456}, {32, 0x80402010, 0x80402010}, {8, 7, 0xFF000000 | 1 * 51 << 0 | 1 * 51 << 8},
    };
    for (auto c : cases) {
        Window *w = createwindow(4, 4, c.bpp, 0);
        setcurrentwindow(w);
        EXPECT_EQ(getargb(c.value), c.argb) << c.bpp << " " << c.value;
        removewindow(w);
    }
    Window *w = createwindow(4, 4, 8, 0);
    setcurrentwindow(w);
    FatalCatcher catcher;
    EXPECT_EQ(getargb(256), 0u) << "nothing past the palette is read";
    EXPECT_EQ(catcher.last(), "getargb - INVALID COLOUR INDEX.\nCURRENT WINDOW BPP 8. REQUESTED ARGB FOR COLOUR INDEX "
                              "256 ($100).\n");
    removewindow(w);
}

TEST_F(Pixels, EncodingRules) {
    // With the flag set, alpha counts: opaque black becomes 1 because 0 means transparent, and an
    // alpha of 0x30 gives 0. With the flag clear, alpha is ignored.
    EXPECT_EQ(argbto565(0xFF000000, true), 1);
    EXPECT_EQ(argbto1555(0xFF000000, true), 0x8000);
    EXPECT_EQ(argbto565(0x30FFFFFF, true), 0);
    EXPECT_EQ(argbto1555(0x30FFFFFF, true), 0);
    EXPECT_EQ(argbto565(0x30FFFFFF, false), 0xFFFF);
    EXPECT_EQ(argbto1555(0x30FFFFFF, false), 0xFFFF);
    EXPECT_EQ(argbto1555(0, false), 0);
    EXPECT_EQ(argbto4444(0x80F0A050), 0x8FA5);
    // Each 4-bit channel is repeated to fill its byte, so 8 becomes 0x88 and the round trip from
    // 0x80F0A050 is not exact.
    EXPECT_EQ(rgb4444toargb(0x8FA5), 0x88FFAA55u);
    EXPECT_EQ(rgb565toargb(0), 0u);
    EXPECT_EQ(rgb565toargb(0xF800), 0xFFF80000u);
    EXPECT_EQ(rgb1555toargb(0x7C00), 0xFFF80000u);
    EXPECT_EQ(rgb565to1555(0xFFFF), 0x7FFF);
    // Green grows from 5 to 6 bits with a 0 at the bottom: 31 becomes 62, hence 0xFFDF and not
    // 0xFFFF.
    EXPECT_EQ(rgb1555to565(0xFFFF), 0xFFDF);
    EXPECT_EQ(rgb565to4444(0xFFFF), 0xFFFF);
    EXPECT_EQ(rgb565to4444(0), 0);
    // Red and blue change places and the top bit stays: blue 31 moves to the red field, 0x8000 +
    // 0x7C00.
    EXPECT_EQ(swap1555(0x801F), 0xFC00);
    // argbtopixel by depth
    struct Case { int32_t bpp; uint32_t argb, pixel; } cases[] = {
        {15, 0xFF000000, 0x8000}, {15, 0, 0}, {16, 0xFFFFFFFF, 0xFFFF}, {32, 0x12345678, 0x12345678},
        {8, 0xFF333333, 43},
    };
    for (auto c : cases) {
        Window *w = createwindow(2, 2, c.bpp, 0);
        setcurrentwindow(w);
        EXPECT_EQ(argbtopixel(c.argb), c.pixel) << c.bpp;
        removewindow(w);
    }
}

TEST_F(Pixels, ColourTables) {
    // A short table leaves entry 255 transparent black; 8-bit colour tables
    // of each type read to the same ARGB.
    std::vector<uint32_t> colours = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    for (uint32_t type : {CLUT_ARGB, CLUT_RGB, CLUT_16, CLUT_A16}) {
        ToolBytes s = TOOL_AttachClut(TOOL_Shape(SHAPE_8, 1, 1, {0}), TOOL_Clut(type, colours));
        ShapeBlock b(s);
        ASSERT_NE(getshapeclut(b.shape), nullptr);
        uint32_t buffer[256];
        // White here makes sure that the 0 expected in entry 255 cannot have come from the
        // palette.
        CurrentPalette[255] = 0xFFFFFFFF;
        const uint32_t *t = getclutptr(b.shape, buffer);
        EXPECT_EQ(t[255], 0u) << type;
        // The 16-bit tables keep 5 bits of red, so 0xFF reads back as 0xF8.
        uint32_t expect1 = type == CLUT_16 || type == CLUT_A16 ? 0xFFF80000 : 0xFFFF0000;
        EXPECT_EQ(t[1], expect1) << type;
        EXPECT_EQ(t[200], 0u) << type;
        uint16_t b16[256];
        EXPECT_EQ(getclut16ptr(b.shape, b16)[3], 0x001F) << type;
        EXPECT_EQ(getclut16ptr(b.shape, b16)[0], type == CLUT_A16 ? 0 : 1) << type;
        uint32_t b16a[256];
        // The alpha sits in the top byte and the 5-6-5 colour in the low half.
        EXPECT_EQ(getclut16aptr(b.shape, b16a)[2], 0xFF0007E0u) << type;
    }
    // The VGA table widens 0..63 and a full table's entry 255 is transparent.
    ToolBytes vga(16 + 256 * 3, 0);
    vga[0] = CLUT_VGA;
    vga[4] = 0;   // width 256
    vga[5] = 1;
    vga[16] = 63;
    vga[17] = 32;
    vga[18] = 1;
    vga[16 + 255 * 3] = 63;
    ShapeBlock v(TOOL_AttachClut(TOOL_Shape(SHAPE_8, 1, 1, {0}), vga));
    uint32_t buffer[256];
    const uint32_t *t = getclutptr(v.shape, buffer);
    // Each 6-bit value v widens as (v << 2) | (v >> 4): 63 gives 0xFF, 32 gives 0x82 and 1 gives
    // 0x04.
    EXPECT_EQ(t[0], 0xFFFF8204u);
    EXPECT_EQ(t[255], 0x00FF0000u);
    // No table: the palette itself.
    ShapeBlock bare(TOOL_Shape(SHAPE_8, 1, 1, {0}));
    EXPECT_EQ(getclutptr(bare.shape, buffer), CurrentPalette);
    FatalCatcher catcher;
    ToolBytes odd = TOOL_Shape(38, 2, 1, {0, 0, 0, 0});
    odd[0] = CLUT_15X;   // accepted by the readers
    ShapeBlock x(TOOL_AttachClut(TOOL_Shape(SHAPE_8, 1, 1, {0}), odd));
    EXPECT_NE(getclutptr(x.shape, buffer), CurrentPalette);
    EXPECT_EQ(catcher.count(), 0u);
}

TEST_F(Pixels, WholeShapeConversions) {
    // A 4-bit shape reaches 32 bits through 8 bits, its colours from its table.
    std::vector<uint32_t> colours = {0, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    // The low nibble is the left pixel, so bytes 0x21, 0x03 hold indices 1, 2, 3.
    ShapeBlock four(TOOL_AttachClut(TOOL_Shape(SHAPE_4, 3, 1, {0x21, 0x03}, 5, 6, 0xF0123456),
                                    TOOL_Clut(CLUT_ARGB, colours)));
    ShapeHeader *c = convertshapetype(four.shape, SHAPE_32);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type, SHAPE_32);
    // The block carries the name of the last step, which shows that the route passed through 8
    // bits.
    EXPECT_STREQ(memblockname(c), "8to32");
    EXPECT_EQ(px32(c, 0), 0xFFFF0000u);
    EXPECT_EQ(px32(c, 1), 0xFF00FF00u);
    EXPECT_EQ(px32(c, 2), 0xFF0000FFu);
    EXPECT_EQ(c->centrex, 5);
    // Each half keeps its low 12 bits: 0xF012 becomes 0x012 and 0x3456 becomes 0x456.
    EXPECT_EQ(c->position, 0x00120456u) << "only the x and y fields are taken";
    EXPECT_EQ(memcmp(reinterpret_cast<uint8_t *>(c) + 16 + 12, "CSHP", 4), 0);
    purgememadr(c);
    // 32 bits to 8 goes through 5-6-5; the nearest palette colours come out.
    ToolBytes argb(16);
    uint32_t px[4] = {0xFFFF0000, 0xFF000000, 0xFFFFFFFF, 0xFF0000FF};
    memcpy(argb.data(), px, 16);
    ShapeBlock deep(TOOL_Shape(SHAPE_32, 4, 1, argb));
    EXPECT_EQ(ConvertRoute[5][1], SHAPE_16);
    ShapeHeader *e = convertshapetype(deep.shape, SHAPE_8);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(memblockname(e), "16to8");
    const uint8_t *idx = reinterpret_cast<uint8_t *>(e) + 16;
    EXPECT_EQ(idx[0], 180);   // 5 * 36: red
    EXPECT_EQ(idx[1], 0);
    EXPECT_EQ(idx[2], 215);
    EXPECT_EQ(idx[3], 5);
    purgememadr(e);
    // 1-bit shapes and colour tables cannot be converted.
    FatalCatcher catcher;
    ShapeBlock one(TOOL_Shape(SHAPE_1, 8, 1, {0xAA}));
    EXPECT_EQ(convertshapetype(one.shape, SHAPE_32), nullptr);
    EXPECT_EQ(catcher.last(), "convertshapedepth - INVALID SOURCE SHAPE TYPE ($79)\n");
    EXPECT_EQ(convertshapetype(deep.shape, CLUT_ARGB), nullptr);
    EXPECT_EQ(catcher.last(), "convertshapedepth - INVALID DESTINATION SHAPE TYPE SPECIFIED ($2a)\n");
}

TEST_F(Pixels, EveryRouteEndsAtItsTarget) {
    uint32_t types[] = {SHAPE_4, SHAPE_8, SHAPE_15, SHAPE_16, SHAPE_24, SHAPE_32, SHAPE_4444, SHAPE_15X};
    int32_t bits[] = {4, 8, 16, 16, 24, 32, 16, 16};
    for (int32_t from = 0; from < 8; ++from) {
        int32_t rowbytes = (5 * bits[from] + 7) / 8;
        if (types[from] == SHAPE_15X)
            rowbytes = 10;
        ToolBytes pixels(size_t(rowbytes) * 2, 0x5A);
        ShapeBlock s(TOOL_Shape(types[from], 5, 2, pixels));
        for (int32_t to = 0; to < 8; ++to) {
            // A conversion to the same type must give a new block as well, since c is purged here
            // and s purges its own later.
            ShapeHeader *c = convertshapetype(s.shape, types[to]);
            ASSERT_NE(c, nullptr) << types[from] << "->" << types[to];
            EXPECT_EQ(c->type, types[to]);
            EXPECT_EQ(c->width, 5);
            purgememadr(c);
        }
    }
    // By now each block made in the loops has been purged, so this looks at the heap after all 64
    // conversions.
    EXPECT_EQ(validatememory(), 1);
}

TEST_F(Pixels, BilinearKernels) {
    // Two 32-bit pixels to a row, hence the row length of 8 bytes passed to the kernels.
    uint32_t block[4] = {0x01010101, 0x01010101, 0, 0};
    auto *p = reinterpret_cast<const uint8_t *>(block);
    EXPECT_EQ(BilinearKernels[4](block[0], p, 8, nullptr), 0u) << "each half is truncated before adding";
    uint32_t w[4] = {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF};
    p = reinterpret_cast<const uint8_t *>(w);
    EXPECT_EQ(BilinearKernels[0](w[0], p, 8, nullptr), 0xFF000000u);
    // The index is eighths down times 8 plus eighths across. Half of each takes a quarter of all
    // four pixels, and 255 / 4 truncates to 0x3F.
    EXPECT_EQ(BilinearKernels[4 * 8 + 4](w[0], p, 8, nullptr), 0x3F3F3F3Fu);
    // The right neighbour weighs 7/8: 0xFF - 0x1F = 0xE0 in red, with 0x1F left of the first
    // pixel's alpha.
    EXPECT_EQ(BilinearKernels[7](w[0], p, 8, nullptr), 0x1FE00000u) << "7/8 is the pixel less its eighth";
    // The paletted half looks every pixel up first.
    uint8_t idx[4] = {1, 2, 3, 4};
    uint32_t table[256] = {};
    table[1] = 0x80808080;
    table[2] = 0x40404040;
    table[3] = 0;
    table[4] = 0;
    // Kernels from 64 on take palette indices, so the first argument is index 1 and a row is 2
    // bytes. Half of 0x80 plus half of 0x40 is 0x60.
    EXPECT_EQ(BilinearKernels[64 + 4](1, idx, 2, table), 0x60606060u);
    // No channel ever carries into the next.
    uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    p = reinterpret_cast<const uint8_t *>(white);
    // Truncation may cost a white channel up to 7, which sets the bound at 0xF8.
    for (int32_t e = 0; e < 64; ++e) {
        uint32_t r = BilinearKernels[e](white[0], p, 8, nullptr);
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_GE((r >> (8 * k)) & 255, 0xF8u) << e;
    }
}

TEST_F(Pixels, Blend4to8) {
    uint8_t table[16 * 256];
    // Row 0 of the table returns the destination unchanged, which makes source colour 0
    // transparent.
    for (int32_t c = 0; c < 16; ++c)
        for (int32_t d = 0; d < 256; ++d)
            table[c * 256 + d] = uint8_t(c == 0 ? d : 100 + c);
    uint8_t src[] = {0xF0, 0x0A, 0x11, 0x00};
    uint8_t dst[10];
    for (int32_t i = 0; i < 10; ++i)
        dst[i] = uint8_t(i);
    // The width counts source bytes, two pixels each, with the high nibble first, unlike the 4-bit
    // shapes above. The last argument skips one destination byte after each row, so dst[4] and
    // dst[9] keep their values.
    blend4to8(table, src, dst, 2, 2, 0, 1);
    EXPECT_EQ(Bytes(dst, dst + 10), (Bytes{115, 1, 2, 110, 4, 101, 101, 7, 8, 9}));
}
