/*
 * Checks the texture mapper for polygons: which pixels it fills, what it answers for outlines it
 * does not draw, and how the last argument changes the way texels reach the window. Each test
 * builds one texture with make, selects a window with current, draws, and then reads pixels back
 * or compares with a golden image. The fixture holds a single texture pointer until TearDown, so
 * make fits one call per test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/testpaths.h"
#include "datatool.h"
#include "support/catcher.h"
#include "support/golden.h"
#include "win/draw2d.h"
#include "win/gfxworld.h"
#include "win/linpoly.h"

namespace {

struct LinMap : GfxWorld {
    ShapeHeader *texture = nullptr;
    void TearDown() override {
        if (texture)
            purgememadr(texture);
        GfxWorld::TearDown();
    }
    ShapeHeader *make(const ToolBytes &b) {
        texture = static_cast<ShapeHeader *>(reservememadr("texture", int32_t(b.size()), 0));
        memcpy(texture, b.data(), b.size());
        return texture;
    }
    // Counts pixels that are not 0, so it needs a background of 0 and texels other than 0.
    static int32_t lit() {
        int32_t n = 0;
        for (int32_t y = 0; y < CurrentWindow.height; ++y)
            for (int32_t x = 0; x < CurrentWindow.width; ++x)
                n += readpixel(x, y) != 0;
        return n;
    }
};

}  // namespace

TEST_F(LinMap, HalfOpenEdgesAndWinding) {
    ShapeHeader *t = make(TOOL_Shape(SHAPE_8, 4, 4, std::vector<uint8_t>(16, 9)));
    current(16, 16, 8);
    // Texture points are 16.16 fixed point: 0x3FFFF lies just under 4, the texture's width and
    // height.
    PolyPoint tex[] = {{0, 0}, {0x3FFFF, 0}, {0, 0x3FFFF}};
    PolyPoint tri[] = {{0, 0}, {8, 0}, {0, 8}};
    EXPECT_EQ(linmappoly(t, 3, tex, tri, 0, 0), 1);
    // Row 0 has 8 pixels and each later row one fewer: 8 + 7 + ... + 1 = 36.
    EXPECT_EQ(lit(), 36) << "rows 0..7, each short of its right edge";
    EXPECT_EQ(readpixel(8, 0), 0u);
    EXPECT_EQ(readpixel(0, 8), 0u);
    EXPECT_EQ(readpixel(7, 0), 9u);
    // Without this, the first triangle's 36 pixels would satisfy the second count even if nothing
    // were drawn.
    clearclip();
    PolyPoint back[] = {{0, 8}, {8, 0}, {0, 0}};
    PolyPoint backtex[] = {{0, 0x3FFFF}, {0x3FFFF, 0}, {0, 0}};
    EXPECT_EQ(linmappoly(t, 3, backtex, back, 0, 0), 1);
    EXPECT_EQ(lit(), 36);
    // Wholly left of the clip rectangle: nothing, 0; a concave outline: -1.
    clearclip();
    setclip(9, 0, 16, 16);
    EXPECT_EQ(linmappoly(t, 3, tex, tri, 0, 0), 0);
    setclip(0, 0, 16, 16);
    // The point (5, 3) dents the outline inwards between (10, 10) and (0, 10).
    PolyPoint concave[] = {{0, 0}, {10, 0}, {10, 10}, {5, 3}, {0, 10}};
    PolyPoint ctex[] = {{0, 0}, {0x30000, 0}, {0x30000, 0x30000}, {0x18000, 0x10000}, {0, 0x30000}};
    EXPECT_EQ(linmappoly(t, 5, ctex, concave, 0, 0), -1);
    FatalCatcher catcher;
    uint8_t d[4];
    linmapuv8_16(0, 0, 0, d);
    // rfind from position 0 tests the prefix only, leaving the parameters in the message
    // unchecked.
    EXPECT_EQ(catcher.last().rfind("linmapuv8_16 - BAD PARMS (", 0), 0u);
    std::vector<const PolyPoint *> many(65, &tri[0]);
    EXPECT_EQ(linmappolyptrs(t, 65, tex, many.data(), 0, 0), 0);
}

TEST_F(LinMap, SpanKinds) {
    // 8-bit kinds: 0xFF skipped, 0xFE darkens, the remap table applies.
    ShapeHeader *t = make(TOOL_Shape(SHAPE_8, 4, 1, {1, 0xFF, 0xFE, 3}));
    current(4, 1, 8);
    fillclip(20);
    // 0x40000 over four pixels steps one whole texel per pixel, so pixel x shows texel x.
    PolyPoint tex[] = {{0, 0}, {0x40000, 0}, {0x40000, 0xFFFF}, {0, 0xFFFF}};
    PolyPoint quad[] = {{0, 0}, {4, 0}, {4, 1}, {0, 1}};
    linmappoly(t, 4, tex, quad, 0, 2);
    EXPECT_EQ(readpixel(0, 0), 1u);
    EXPECT_EQ(readpixel(1, 0), 20u);
    EXPECT_EQ(readpixel(2, 0), DarkenTable[20]);
    RemapTable[3] = 7;
    linmappoly(t, 4, tex, quad, 0, 4);
    EXPECT_EQ(readpixel(3, 0), 7u);
    // The remap table is global, so the entry goes back to its own index.
    RemapTable[3] = 3;
    // 8-bit texels into a 16-bit window go through their colour table.
    current(4, 1, 16);
    fillclip(0x1234);
    linmappoly(t, 4, tex, quad, 0, 1);
    EXPECT_EQ(readpixel(0, 0), argbto565(CurrentPalette[1], false));
}

TEST_F(LinMap, GoldenTexturedQuads) {
    std::string error;
    ToolImage panel;
    ASSERT_TRUE(TOOL_ReadPng(testsourcedir() + "/tools/art/panel.png", &panel, error)) << error;
    ShapeHeader *t = make(TOOL_ImageToShape(panel, SHAPE_16, error));
    current(96, 64, 16);
    fillclip(0x18E3);
    PolyPoint a[] = {{4, 10}, {44, 2}, {40, 40}, {8, 56}};
    linmapshape(t, a, 0, 0);
    // This quad reaches x 100 and y 70, past the 96 x 64 window, so clipping is covered too.
    PolyPoint b[] = {{50, 4}, {100, 20}, {80, 70}, {46, 40}};
    linmapshape(t, b, 0, 3);
    EXPECT_TRUE(matchesgolden("linmap-16"));
}
