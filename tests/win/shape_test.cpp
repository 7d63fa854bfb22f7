/*
 * Builds shapes and shape files in memory with the data tool, draws them into windows of several
 * depths and compares the resulting pixels with values worked out by hand, with stored pictures or
 * with the source art. Shape bytes are usually copied into a Block first, because unpacking and
 * size checks look up the library block that holds them. The fixture's current() then selects a
 * window of the wanted depth, a draw call fills it, and the read helpers fetch pixels from that
 * same CurrentWindow. Failure paths run under a FatalCatcher, which holds the reported message for
 * comparison.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "support/testpaths.h"
#include "cmn/bytes.h"
#include "cmn/pack.h"
#include "datatool.h"
#include "support/catcher.h"
#include "support/golden.h"
#include "support/tempfolder.h"
#include "win/display.h"
#include "win/files.h"
#include "win/fill.h"
#include "win/gfxworld.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Bytes held in a named block of the library's memory, as a loaded file is.
struct Block {
    // Owned by the Block: reserved in the constructor, given back by the destructor, so pointers
    // from shape() or locateshape() into it end with the Block's scope.
    uint8_t *data = nullptr;
    Block(const ToolBytes &bytes, const char *name = "test.fsh") {
        data = static_cast<uint8_t *>(reservememadr(name, int32_t(bytes.size()), 0));
        memcpy(data, bytes.data(), bytes.size());
    }
    ~Block() { purgememadr(data); }
    ShapeHeader *shape() const { return reinterpret_cast<ShapeHeader *>(data); }
};

// Lays each value out low byte first, so 0xFFFF0000 becomes 00 00 FF FF, which is the byte order
// of a 32-bit shape pixel.
ToolBytes le32s(std::initializer_list<uint32_t> v) {
    ToolBytes b;
    for (uint32_t x : v) {
        uint8_t w[4];
        put_le32(w, x);
        b.insert(b.end(), w, w + 4);
    }
    return b;
}
// The three readers do not check the depth: the caller must pick the one that matches the current
// window, or the bytes of neighbouring pixels get mixed. memcpy avoids a misaligned or wrongly
// typed load.
uint32_t read32(int32_t x, int32_t y) {
    uint32_t v;
    memcpy(&v, windowpixel(CurrentWindow, x, y), 4);
    return v;
}
// Widened to 32 bits so that results compare directly with unsigned literals and with the packed
// colours.
uint32_t read16(int32_t x, int32_t y) {
    uint16_t v;
    memcpy(&v, windowpixel(CurrentWindow, x, y), 2);
    return v;
}
// Three bytes are put together singly, since a 4-byte load would also take in the next pixel. The
// first byte is blue, so FF 00 00 reads as 0x0000FF.
uint32_t read24(int32_t x, int32_t y) {
    const uint8_t *p = windowpixel(CurrentWindow, x, y);
    return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

// A 16 x 16 8-bit shape whose pixel (x, y) is y * 16 + x, without a table.
ToolBytes ramp8() {
    ToolBytes px(256);
    for (int32_t i = 0; i < 256; ++i)
        px[i] = uint8_t(i);
    return TOOL_Shape(SHAPE_8, 16, 16, px);
}

struct Shapes : GfxWorld {};

// The default install's art, as the data tool turns it into shapes.
struct Art {
    // EXPECT is used in the constructor and in shape() because a fatal gtest assertion returns
    // without a value, which neither of them allows. A missing picture is therefore reported and
    // the test carries on.
    ToolImage ball, bars, field, panel;
    Art() {
        std::string e, dir = testsourcedir() + "/tools/art/";
        EXPECT_TRUE(TOOL_ReadPng(dir + "ball.png", &ball, e)) << e;
        EXPECT_TRUE(TOOL_ReadPng(dir + "bars.png", &bars, e)) << e;
        EXPECT_TRUE(TOOL_ReadPng(dir + "field.png", &field, e)) << e;
        EXPECT_TRUE(TOOL_ReadPng(dir + "panel.png", &panel, e)) << e;
    }
    static ToolBytes shape(const ToolImage &image, uint32_t type) {
        std::string e;
        ToolBytes s = TOOL_ImageToShape(image, type, e);
        EXPECT_FALSE(s.empty()) << e;
        return s;
    }
};

}  // namespace

// Looking up by name and by index differ when a name occurs twice: "ball" finds the third shape,
// whose pixel is 3, while index 0 still gives the first entry. Pixels start at byte 16 of a shape,
// after its header.
TEST_F(Shapes, DirectoryLastDuplicateWins) {
    ToolBytes a = TOOL_Shape(SHAPE_8, 1, 1, {1}), b = TOOL_Shape(SHAPE_8, 1, 1, {2}), c = TOOL_Shape(SHAPE_8, 1, 1, {3});
    Block f(TOOL_ShapeFile({{"ball", a}, {"ab", b}, {"ball", c}}), "front.fsh");
    ASSERT_EQ(checkshapefile(f.data, uint32_t(memblocksize(f.data))), 1);
    EXPECT_EQ(shapefilecount(f.data), 3);
    ShapeHeader *ball = locateshape(f.data, "ball");
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(reinterpret_cast<uint8_t *>(ball)[16], 3);
    EXPECT_EQ(reinterpret_cast<uint8_t *>(findshape(f.data, "ab"))[16], 2) << "a short name is padded, not overread";
    // Directory entries are 8 bytes, a 4-byte name and then an offset, and start at byte 16. The
    // first offset is thus at 20 and the second at 28.
    EXPECT_EQ(locateshapenum(f.data, 0), reinterpret_cast<ShapeHeader *>(f.data + get_le32(f.data + 20)));
    EXPECT_EQ(locateshapenum(f.data, 3), nullptr);
    EXPECT_EQ(locateshapenum(f.data, -1), nullptr);
    // findshape answers a missing name with null and no report, while locateshape also raises the
    // error, naming the block the file was loaded into. The count is checked between the two calls
    // to keep them apart.
    FatalCatcher catcher;
    EXPECT_EQ(findshape(f.data, "bat "), nullptr);
    EXPECT_EQ(catcher.count(), 0u);
    EXPECT_EQ(locateshape(f.data, "bat "), nullptr);
    EXPECT_EQ(catcher.last(), "locateshape - 'bat ' SHAPE NOT FOUND IN 'front.fsh'\n");
}

// Each case changes one field of a valid file, so a refusal can only come from that field. The
// unspoiled file is checked first to show that it passes.
TEST_F(Shapes, FileCheckRefusesWhatReachesOutside) {
    ToolBytes clut = TOOL_Clut(CLUT_ARGB, {0xFF000000, 0xFFFFFFFF});
    ToolBytes good = TOOL_ShapeFile({{"one ", TOOL_AttachClut(TOOL_Shape(SHAPE_8, 4, 2, Bytes(8, 1)), clut)},
                                     {"two ", TOOL_PackShape(TOOL_Shape(SHAPE_16, 3, 3, Bytes(18, 7)), PACK_LZ)}});
    ASSERT_EQ(checkshapefile(good.data(), uint32_t(good.size())), 1);
    uint32_t one = get_le32(&good[20]), two = get_le32(&good[28]);
    // The wrapping count is chosen so that 0x20000000 entries of 8 bytes come to 2^32, which is 0
    // in 32 bits and would pass a plain size comparison. In the first shape the 8 pixel bytes
    // follow the 16-byte header, so its table begins at one + 24 and the table's width is 4 bytes
    // further on. A height of 400 asks for 4 * 400 = 1600 bytes of rows.
    struct Case { const char *what; std::function<void(ToolBytes &)> spoil; } cases[] = {
        {"count past the end", [](ToolBytes &f) { put_le32(&f[8], 1000); }},
        {"count that wraps", [](ToolBytes &f) { put_le32(&f[8], 0x20000000); }},
        {"offset past the end", [](ToolBytes &f) { put_le32(&f[20], uint32_t(f.size()) - 8); }},
        {"rows past the end", [one](ToolBytes &f) { put_le16(&f[one + 6], 400); }},
        {"table past the end", [one](ToolBytes &f) { put_le16(&f[one + 16 + 8 + 4], 5000); }},
        {"attached block past the end", [one](ToolBytes &f) { f[one + 3] = 0x70; }},
        {"packed size below the rows", [two](ToolBytes &f) { put_le16(&f[two + 6], 30); }},
        {"packed bytes not packed", [two](ToolBytes &f) { f[two + 17] = 0; }},
        {"truncated", [](ToolBytes &f) { f.resize(f.size() - 20); }},
    };
    for (auto &c : cases) {
        // A fresh copy each round keeps one case's damage out of the next.
        ToolBytes f = good;
        c.spoil(f);
        EXPECT_EQ(checkshapefile(f.data(), uint32_t(f.size())), 0) << c.what;
    }
    // Twelve bytes end before the directory at byte 16, so the check has to refuse on the size
    // alone.
    EXPECT_EQ(checkshapefile(good.data(), 12), 0);
}

// Entry i of the table has i as its red, so entry 9 must come back as 0xFF090000 from the unpacked
// shape. This shows that the attached table survives each of the three packings along with the
// pixels.
TEST_F(Shapes, UnpackKeepsTheColourTable) {
    std::vector<uint32_t> colours(256);
    for (int32_t i = 0; i < 256; ++i)
        colours[i] = 0xFF000000u | uint32_t(i) << 16;
    ToolBytes plain = TOOL_AttachClut(ramp8(), TOOL_Clut(CLUT_ARGB, colours));
    for (uint32_t code : {PACK_LZ, PACK_RLE, PACK_HUFF}) {
        Block f(TOOL_ShapeFile({{"ramp", TOOL_PackShape(plain, code)}}));
        ShapeHeader *packed = locateshape(f.data, "ramp");
        ASSERT_EQ(packed->type, SHAPE_8 | SHAPE_PACKED);
        // A packed shape unpacks into a new block, which the caller must purge. An unpacked one is
        // returned as it is, so purging that result would free the caller's own shape.
        ShapeHeader *u = unpackf(packed);
        ASSERT_NE(u, nullptr) << code;
        ASSERT_NE(u, packed);
        EXPECT_STREQ(memblockname(u), "unshp");
        EXPECT_EQ(u->type, SHAPE_8);
        EXPECT_EQ(memcmp(reinterpret_cast<uint8_t *>(u) + 16, plain.data() + 16, 256), 0);
        uint32_t buffer[256];
        EXPECT_EQ(getclutptr(u, buffer)[9], 0xFF090000u);
        purgememadr(u);
    }
    Block bare(plain);
    EXPECT_EQ(unpackf(bare.shape()), bare.shape()) << "a shape that is not packed is itself";
    // Packed bytes outside any block of the library cannot be bounded.
    ToolBytes loose = TOOL_PackShape(plain, PACK_LZ);
    EXPECT_EQ(unpackf(reinterpret_cast<ShapeHeader *>(loose.data())), nullptr);
}

// The centre is mirrored as width minus centre: 3 - 1 = 2. At 24 bits whole pixels change places
// while the three bytes inside each keep their order, and each row is flipped by itself.
TEST_F(Shapes, HorizontalFlip) {
    Block s(TOOL_Shape(SHAPE_32, 3, 1, le32s({1, 2, 3}), 1, 0));
    horizflip(s.shape());
    EXPECT_EQ(Bytes(s.data + 16, s.data + 28), le32s({3, 2, 1}));
    EXPECT_EQ(s.shape()->centrex, 2);
    Block t(TOOL_Shape(SHAPE_24, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    horizflip(t.shape());
    EXPECT_EQ(Bytes(t.data + 16, t.data + 28), (Bytes{4, 5, 6, 1, 2, 3, 10, 11, 12, 7, 8, 9}));
    FatalCatcher catcher;
    Block four(TOOL_Shape(SHAPE_4, 2, 1, {0x21}));
    horizflip(four.shape());
    EXPECT_EQ(catcher.last(), "horizflip - CAN NOT FLIP 4 BIT SHAPES.\n");
    EXPECT_EQ(four.data[16], 0x21);
}

TEST_F(Shapes, CopyClipsAndConvertsPerRow) {
    Block ramp(ramp8());
    current(32, 32, 8);
    // With the origin at -8, window pixel (0, 0) shows shape pixel (8, 8), which is 8 * 16 + 8 =
    // 136. The last visible one is (7, 7), showing (15, 15) = 255.
    drawshape(ramp.shape(), -8, -8);
    EXPECT_EQ(*windowpixel(CurrentWindow, 0, 0), 8 * 16 + 8);
    EXPECT_EQ(*windowpixel(CurrentWindow, 7, 7), 255);
    EXPECT_EQ(*windowpixel(CurrentWindow, 8, 0), 0);
    EXPECT_EQ(*windowpixel(CurrentWindow, 0, 8), 0);
    // Into a 16-bit window the palette colours arrive in 5-6-5.
    current(32, 32, 16);
    // Only columns 30 and 31 of the window are hit. Pixel (31, 3) shows shape pixel (1, 1), index
    // 17.
    drawshape(ramp.shape(), 30, 2);
    EXPECT_EQ(read16(30, 2), argbto565(CurrentPalette[0], false));
    EXPECT_EQ(read16(31, 3), argbto565(CurrentPalette[17], false));
    EXPECT_EQ(read16(29, 2), 0u);
    // Drawing outside the clip leaves everything alone.
    setclip(4, 4, 8, 8);
    drawshape(ramp.shape(), 8, 4);
    drawshape(ramp.shape(), -20, 0);
    EXPECT_EQ(read16(4, 4), 0u);
}

// The sources are premultiplied: the source is added whole and the destination is scaled by 255
// minus alpha, then shifted down by 8. The depths differ in which alphas they skip or copy
// outright.
TEST_F(Shapes, AlphaThresholdsByDepth) {
    // Three pixels: alpha 0x0F, alpha 0xFC and half-transparent red.
    Block s(TOOL_Shape(SHAPE_32, 3, 1, le32s({0x0F0F0000, 0xFC00FC00, 0x80800000})));
    current(4, 1, 16);
    fillclip(0x001F);
    drawshapealpha(s.shape(), 0, 0);
    EXPECT_EQ(read16(0, 0), 0x001Fu) << "alpha below 16 is skipped";
    EXPECT_EQ(read16(1, 0), argbto565(0xFC00FC00, false)) << "alpha 252 writes the source";
    // The blue 0x1F widens to 0xF8, and 248 * 127 >> 8 = 123, which is 15 in five bits. With red
    // 0x80 as 16 in five bits the pixel is 0x800F.
    EXPECT_EQ(read16(2, 0), (0x80u >> 3) << 11 | ((0xF8 * 0x7F >> 8) >> 3));
    current(4, 1, 24);
    fillclip(0x0000FF);
    drawshapealpha(s.shape(), 0, 0);
    // Alpha 15 leaves 255 * 240 >> 8 = 239 of the blue, giving 0x0F00EF, where the 16-bit window
    // skipped the same pixel.
    EXPECT_EQ(read24(0, 0), 0x0F0000u | (0xFF * 0xF0 >> 8)) << "24 bits blend from alpha 1";
    current(4, 1, 32);
    fillclip(0x800000FF);
    drawshapealpha(s.shape(), 0, 0);
    EXPECT_EQ(read32(2, 0), 0xC080007Eu);
    EXPECT_EQ(read32(3, 0), 0x800000FFu);
    fillclip(0);
    drawshapealpha(s.shape(), 0, 0);
    EXPECT_EQ(read32(0, 0), 0x0F0F0000u) << "onto alpha 0 the source is copied";
    // A 5-6-5 shape's quick path gives what the blend through 32 bits gives.
    Bytes px(2 * 37 * 3);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = uint8_t(i % 7 == 0 ? 0 : i * 37);
    Block s16(TOOL_Shape(SHAPE_16, 37, 3, px));
    current(40, 3, 16);
    fillclip(0x1234);
    // Drawn first through the general table and saved, then again over the same fill by
    // drawshapealpha. The refill matters, since blending onto the first result would give other
    // values.
    movdfl(s16.shape(), 1, 0, &AlphaDrawTable);
    ToolImage slow = windowimage();
    fillclip(0x1234);
    drawshapealpha(s16.shape(), 1, 0);
    EXPECT_EQ(windowimage().argb, slow.argb);
    EXPECT_EQ(read16(0, 0), 0x1234u);
    // Rows longer than the conversion buffer convert in pieces, every pixel.
    Bytes wide(3 * 4000);
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = uint8_t(i / 3 * 7 + i % 3);
    Block w24(TOOL_Shape(SHAPE_24, 4000, 1, wide));
    current(4000, 1, 32);
    drawshapealpha(w24.shape(), 0, 0);
    // The sampled columns include both ends of the row and the neighbours 1599 and 1600. Pixel
    // 1600 has bytes C0 C1 C2, as 1600 * 7 is 192 modulo 256, so it must read 0xFFC2C1C0.
    for (int32_t x : {0, 1599, 1600, 3201, 3999})
        EXPECT_EQ(read32(x, 0), 0xFF000000u | uint32_t(uint8_t(x * 7 + 2)) << 16 | uint32_t(uint8_t(x * 7 + 1)) << 8 |
                                    uint8_t(x * 7)) << x;
    // An 8-bit shape into a 16-bit window goes through its table of the call.
    Block ramp(ramp8());
    current(16, 16, 16);
    drawshapealpha(ramp.shape(), 0, 0);
    EXPECT_EQ(read16(5, 0), argbto565(CurrentPalette[5], false));
}

TEST_F(Shapes, KeyFadeAndBudget) {
    Block ramp(ramp8());
    current(16, 16, 8);
    fillclip(7);
    uint32_t kept = CurrentPalette[255];
    drawshapekey(ramp.shape(), 0, 0);
    EXPECT_EQ(*windowpixel(CurrentWindow, 15, 15), 7) << "index 255 is the key";
    EXPECT_EQ(*windowpixel(CurrentWindow, 14, 15), 254);
    EXPECT_EQ(CurrentPalette[255], kept);
    // 4-bit keys are 0, and the other nibble of a byte stays.
    Block four(TOOL_Shape(SHAPE_4, 4, 1, {0x10, 0x02}));
    current(4, 1, 4);
    fillclip(0xF);
    drawshapekey(four.shape(), 0, 0);
    EXPECT_EQ(*windowpixel(CurrentWindow, 0, 0), 0x1F);
    EXPECT_EQ(*windowpixel(CurrentWindow, 2, 0), 0xF2);
    // Level 0 still blends: the destination scaled by 255/256, alpha 255.
    Block red(TOOL_Shape(SHAPE_32, 1, 1, le32s({0xFFFF0000})));
    current(1, 1, 32);
    fillclip(0x40808080);
    // At level 0 each channel becomes 128 * 255 >> 8 = 127. The second draw starts from that
    // result: at level 128 the red is 127 from the source plus 127 * 127 >> 8 = 63, which is 190
    // or 0xBE, and the others are 63 or 0x3F.
    drawshapefaded(red.shape(), 0, 0, 0);
    EXPECT_EQ(read32(0, 0), 0xFF7F7F7Fu);
    drawshapefaded(red.shape(), 0, 0, 128);
    EXPECT_EQ(read32(0, 0), 0xFFBE3F3Fu);
    // A draw into a video window re-locks after every 40000 pixels (through
    // the driver's window-select hook here); a failed re-lock stops it after
    // the rows already done.
    Window *mem = createwindow(300, 200, 16, 0);
    // The copy shares its pixels with mem, so what is drawn through the video window can be read
    // back through mem once the hook is gone.
    Window video = *mem;
    video.kind = WIN_VIDEO;
    video.surface = &video;
    static int32_t selects;
    selects = 0;
    // The first select, made by setcurrentwindow, succeeds and the next one fails. The counter is
    // static because a lambda with captures could not become the hook's function pointer.
    HalSelectWindow = [](Window *w) { return int32_t(!w || ++selects == 1); };
    ASSERT_EQ(setcurrentwindow(&video), 1);
    Bytes px(300 * 200 * 2, 0xFF);
    Block big(TOOL_Shape(SHAPE_16, 300, 200, px));
    drawshape(big.shape(), 0, 0);
    HalSelectWindow = nullptr;
    setcurrentwindow(mem);
    // At 300 pixels a row, 40000 is first passed after 134 rows (40200 pixels). Rows 0 to 133 are
    // therefore drawn and row 134 stays 0.
    EXPECT_EQ(read16(299, 133), 0xFFFFu);
    EXPECT_EQ(read16(0, 134), 0u);
    EXPECT_EQ(selects, 2);
    clearcurrentwindow();
    removewindow(mem);
}

TEST_F(Shapes, ScaledDrawing) {
    Block wide(TOOL_Shape(SHAPE_32, 64, 1, Bytes(256, 0xFF)));
    current(8, 4, 32);
    // Each half of 255 truncates to 127, so the two add up to 254, or 0xFE, in every channel.
    drawshapescaled(wide.shape(), 0, 0, 1, 1);
    // The sample falls between two pixels: two truncated halves of white.
    EXPECT_EQ(read32(0, 0), 0xFEFEFEFEu);
    EXPECT_EQ(read32(1, 1), 0xFEFEFEFEu);
    EXPECT_EQ(read32(2, 0), 0u) << "w below 2 draws 2 pixels wide";
    Block wider(TOOL_Shape(SHAPE_32, 200, 1, Bytes(800, 0xFF)));
    clearclip();
    // Shrinking 200 pixels to 2 is a scale of exactly 0.01, the limit itself. The clip is cleared
    // beforehand so that the earlier 0xFE pixels cannot be mistaken for a draw.
    drawshapescaled(wider.shape(), 0, 0, 2, 2);
    EXPECT_EQ(read32(0, 0), 0u) << "a scale of 0.01 or less draws nothing";
    // The right and bottom edges repeat the edge pixels.
    Block two(TOOL_Shape(SHAPE_32, 2, 2, le32s({0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF})));
    current(3, 3, 32);
    drawshapescaled(two.shape(), 0, 0, 3, 3);
    EXPECT_EQ(read32(0, 0), 0xFF0000FFu);
    EXPECT_EQ(read32(2, 0), 0xFF00FF00u);
    EXPECT_EQ(read32(0, 2), 0xFFFF0000u);
    EXPECT_EQ(read32(2, 2), 0xFFFFFFFFu);
    current(8, 8, 32);
    drawshapescaled(two.shape(), 0, 0, 8, 8);
    EXPECT_TRUE(matchesgolden("scaled2x2"));
}

TEST_F(Shapes, GoldenPicturesByDepth) {
    Art art;
    Block ball(Art::shape(art.ball, SHAPE_32)), bars(Art::shape(art.bars, SHAPE_8)),
        field(Art::shape(art.field, SHAPE_4)), panel(TOOL_PackShape(Art::shape(art.panel, SHAPE_16), PACK_LZ));
    // The calls overlap, so their order is part of the stored pictures. The field starts above the
    // top edge and the last ball crosses the narrowed clip, which brings clipping in at each
    // depth.
    for (int32_t bpp : {8, 15, 16, 24, 32}) {
        current(96, 64, bpp);
        fillclip(argbtopixel(0xFF204060));
        drawshape(panel.shape(), 2, 2);
        drawshape(bars.shape(), 30, 30);
        drawshapekey(field.shape(), 44, -6);
        drawshapealpha(ball.shape(), 8, 24);
        drawshapefaded(ball.shape(), 60, 40, 128);
        drawshapescaled(ball.shape(), 70, 2, 20, 12);
        setclip(0, 0, 90, 60);
        drawshapealpha(ball.shape(), 76, 46);
        EXPECT_TRUE(matchesgolden("shapes" + std::to_string(bpp))) << bpp;
    }
    current(48, 32, 4);
    drawshape(field.shape(), 0, 0);
    EXPECT_TRUE(matchesgolden("shapes4"));
}

TEST_F(Shapes, DataToolShapesDrawBackIdentically) {
    TempFolder t;
    initfiletable(0);
    std::string error;
    ASSERT_TRUE(GEN_BuildShapeFiles(testsourcedir() + "/tools/art", t.native, error)) << error;
    Art art;
    for (const char *name : {"gfxtest.fsh", "gfxtest.qfs"}) {
        void *file = loadshapefile(t.path(name).c_str(), 0);
        ASSERT_NE(file, nullptr) << name;
        // The ball, premultiplied ARGB, copies pixel for pixel.
        current(32, 32, 32);
        drawshape(locateshape(file, "ball"), 0, 0);
        for (int32_t i = 0; i < 32 * 32; ++i) {
            uint32_t c = art.ball.argb[i], a = c >> 24;
            // Premultiplying rounds to nearest: channel 200 at alpha 128 gives (25600 + 127) / 255
            // = 100. Opaque pixels pass unchanged.
            uint32_t want = a == 255 ? c : a << 24 | (((c >> 16 & 255) * a + 127) / 255) << 16 |
                                               (((c >> 8 & 255) * a + 127) / 255) << 8 | ((c & 255) * a + 127) / 255;
            ASSERT_EQ(read32(i % 32, i / 32), want) << name << " pixel " << i;
        }
        // The bars, 8-bit with their own table, read back as their colours.
        current(64, 32, 32);
        drawshape(locateshape(file, "bars"), 0, 0);
        for (int32_t i = 0; i < 64 * 32; ++i) {
            uint32_t c = art.bars.argb[i];
            ASSERT_EQ(read32(i % 64, i / 64), (c >> 24) ? c : 0u) << name << " pixel " << i;
        }
        purgememadr(file);
    }
    void *file = loadshapefile(t.path("gfxtest.fsh").c_str(), 0);
    current(40, 24, 16);
    drawshape(locateshape(file, "panl"), 0, 0);
    for (int32_t i = 0; i < 40 * 24; ++i)
        ASSERT_EQ(read16(i % 40, i / 40), argbto565(art.panel.argb[i], true)) << i;
    purgememadr(file);
    // A damaged file is refused whole.
    ToolBytes bad;
    ASSERT_TRUE(TOOL_ReadFile(t.nativepath("gfxtest.fsh").c_str(), &bad));
    // Byte 8 holds the shape count, and 99 entries reach far beyond what the directory holds.
    put_le32(&bad[8], 99);
    t.write("bad.fsh", bad);
    FatalCatcher catcher;
    EXPECT_EQ(loadshapefile(t.path("bad.fsh").c_str(), 0), nullptr);
    EXPECT_EQ(catcher.last(), "loadshapefile - BAD SHAPE FILE '" + t.path("bad.fsh") + "'\n");
    closefiletable();
}
