/*
 * Checks the drawing routines by what they leave in the current window. A test makes a zeroed
 * window of a chosen size and depth current, draws into it, then reads pixels back one at a time,
 * collects the non-zero ones, or compares the picture with a stored golden image. Clip rectangle
 * and pixel format belong to the current window, so the selection comes before clipping and
 * drawing, and the same call can give different values at different depths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "support/testpaths.h"
#include "datatool.h"
#include "support/catcher.h"
#include "support/golden.h"
#include "win/draw2d.h"
#include "win/fill.h"
#include "win/gfxworld.h"

namespace {

struct Draw2d : GfxWorld {
    // The pixels of the window that differ from 0, as "x,y" pairs.
    static std::vector<std::pair<int32_t, int32_t>> lit() {
        std::vector<std::pair<int32_t, int32_t>> out;
        // Rows run outside and columns inside, so the list is ordered by y and then x. The square
        // test relies on this when it takes front() as the top left pixel and back() as the bottom
        // right.
        for (int32_t y = 0; y < CurrentWindow.height; ++y)
            for (int32_t x = 0; x < CurrentWindow.width; ++x)
                if (readpixel(x, y))
                    out.emplace_back(x, y);
        return out;
    }
};

}  // namespace

TEST_F(Draw2d, PixelsClipAndKeepTheOtherNibble) {
    current(16, 8, 16);
    // The clip is half open: column 10 and row 6 are already outside, while the corner (2, 2) is
    // inside.
    setclip(2, 2, 10, 6);
    writepixel(10, 3, 0x1234);
    writepixel(3, 6, 0x1234);
    writepixel(2, 2, 0xBEEF);
    // The clip is opened to the whole window first, so that it has no part in what the reads below
    // return.
    setclip(0, 0, 16, 8);
    EXPECT_EQ(readpixel(10, 3), 0u);
    EXPECT_EQ(readpixel(3, 6), 0u);
    EXPECT_EQ(readpixel(2, 2), 0xBEEFu);
    EXPECT_EQ(readpixel(-1, 2), 0u);
    // Two 4-bit pixels share a byte, the left one in the low half: 0xA at x 1 and 0x3 at x 0 give
    // 0xA3. The second write has to keep the first one's half.
    current(4, 1, 4);
    writepixel(1, 0, 0xA);
    writepixel(0, 0, 0x3);
    EXPECT_EQ(*windowpixel(CurrentWindow, 0, 0), 0xA3);
    EXPECT_EQ(readpixel(1, 0), 0xAu);
    // Blended pixels: alpha 0 leaves, alpha 255 writes the colour's value.
    current(2, 1, 32);
    fillclip(0x11223344);
    blendpixel(0, 0, 0x00FFFFFF);
    EXPECT_EQ(readpixel(0, 0), 0x11223344u);
    blendpixel(1, 0, 0xFF102030);
    EXPECT_EQ(readpixel(1, 0), 0xFF102030u);
    current(1, 1, 16);
    blendpixel(0, 0, 0xFFFFFFFF);
    EXPECT_EQ(readpixel(0, 0), 0xFFFFu);
}

TEST_F(Draw2d, LinesLeaveOutTheirEndPoint) {
    current(8, 4, 8);
    drawline(0, 0, 3, 0, 9);
    EXPECT_EQ(lit(), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {1, 0}, {2, 0}}));
    clearclip();
    drawline(5, 2, 5, 2, 9);
    EXPECT_TRUE(lit().empty());
    drawline(0, 3, 7, 0, 9);   // y-minor: one pixel a column
    EXPECT_EQ(lit().size(), 7u);
    Window *w = createwindow(640, 4, 16, 0);
    setcurrentwindow(w);
    // The ends are clipped in place and are inclusive here: -5 becomes 0 and 2000 becomes 639, the
    // last column of 640.
    int32_t x0 = -5, y0 = 1, x1 = 2000, y1 = 1;
    EXPECT_EQ(cliplinerect(&x0, &y0, &x1, &y1), 1);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(x1, 639);
    x0 = -5, x1 = -1;
    EXPECT_EQ(cliplinerect(&x0, &y0, &x1, &y1), 0);
    removewindow(w);
}

TEST_F(Draw2d, PolygonsFillHalfOpenSpans) {
    current(32, 32, 16);
    PolyPoint square[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    EXPECT_EQ(fillpoly(0x0F0F, 4, square, 0, POLY_FILL), 1);
    auto cw = lit();
    ASSERT_EQ(cw.size(), 100u);
    EXPECT_EQ(cw.front(), std::make_pair(10, 10));
    EXPECT_EQ(cw.back(), std::make_pair(19, 19));
    // The same quadrilateral the other way round draws the same pixels.
    clearclip();
    PolyPoint quad[] = {{3, 2}, {28, 6}, {22, 27}, {5, 18}};
    PolyPoint back[] = {{5, 18}, {22, 27}, {28, 6}, {3, 2}};
    fillpoly(1, 4, quad, 0, POLY_FILL);
    auto one = lit();
    clearclip();
    fillpoly(1, 4, back, 0, POLY_FILL);
    EXPECT_EQ(lit(), one);
    // Mode 1 halves what it covers.
    fillclip(0xFFFF);
    // Each 5-6-5 channel is halved on its own: 31, 63, 31 become 15, 31, 15, which packs to
    // 0x7BEF.
    fillpoly(0, 4, square, 0, POLY_HALVE);
    EXPECT_EQ(readpixel(15, 15), 0x7BEFu);
    EXPECT_EQ(readpixel(5, 5), 0xFFFFu);
    // Entirely left of the clip rectangle: nothing, and 0.
    clearclip();
    setclip(8, 0, 32, 32);
    PolyPoint leftof[] = {{0, 0}, {7, 0}, {4, 9}};
    EXPECT_EQ(fillpoly(1, 3, leftof, 0, POLY_FILL), 0);
    setclip(0, 0, 32, 32);
    EXPECT_TRUE(lit().empty());
}

TEST_F(Draw2d, ClippersAndInterpolation) {
    // The third argument is a 16.16 fraction, and halves round up: 10 + 10 * 0.25 = 12.5 gives 13.
    EXPECT_EQ(fixlerp(0, 1, 0x8000), 1);
    EXPECT_EQ(fixlerp(10, 20, 0x4000), 13);
    EXPECT_EQ(fixlerp(10, 0, 0x8000), 5);
    current(100, 100, 8);
    setclip(10, 0, 100, 100);
    PolyPoint tri[] = {{0, 50}, {50, 10}, {50, 90}};
    PolyPoint *p = tri;
    // The result is read through p, which the clipper may repoint. The vertex at x 0 is cut off
    // and its two edges each gain a point on x 10, so 3 - 1 + 2 = 4.
    int32_t n = clippolyleft(3, &p);
    ASSERT_EQ(n, 4);
    int32_t onbound = 0;
    for (int32_t i = 0; i < n; ++i)
        onbound += p[i].x == 10;
    EXPECT_EQ(onbound, 2);
    // Many points clipped on every side stay within the clippers' buffers.
    std::vector<PolyPoint> star;
    // Points alternate between radius 140, outside the clip rectangle, and radius 30, inside it,
    // so all 200 edges cross its border.
    for (int32_t i = 0; i < 200; ++i) {
        double a = i * 6.283185307179586 / 200, r = (i % 2) ? 30 : 140;
        star.push_back({int32_t(50 + r * std::cos(a)), int32_t(50 + r * std::sin(a))});
    }
    setclip(5, 5, 95, 95);
    EXPECT_EQ(fillpoly(7, int32_t(star.size()), star.data(), 0, POLY_FILL), 1);
    FatalCatcher catcher;
    std::vector<const PolyPoint *> many(65, &tri[0]);
    EXPECT_EQ(fillpolyptrs(1, 65, many.data(), 0, POLY_FILL), 0);
    EXPECT_EQ(catcher.last(), "fillpolyptrs - TOO MANY POINTS (65). MAXIMUM IS 64\n");
    const PolyPoint *three[] = {&tri[0], &tri[1], &tri[2]};
    EXPECT_EQ(fillpolyptrs(1, 3, three, 0, POLY_FILL), 1);
}

TEST_F(Draw2d, GoldenPolygonsLinesAndTriangles) {
    std::string error;
    ToolImage ball;
    ASSERT_TRUE(TOOL_ReadPng(testsourcedir() + "/tools/art/panel.png", &ball, error)) << error;
    for (int32_t bpp : {8, 16, 32}) {
        current(80, 60, bpp);
        fillclip(argbtopixel(0xFF204060));
        PolyPoint star[10];
        // Ten vertices 36 degrees apart, starting straight up, with radii 26 and 10 in turn, make
        // a five-pointed star.
        for (int32_t i = 0; i < 10; ++i) {
            double a = i * 0.6283185307179586 - 1.5707963, r = (i % 2) ? 10 : 26;
            star[i] = {int32_t(30 + r * std::cos(a)), int32_t(28 + r * std::sin(a))};
        }
        fillpoly(argbtopixel(0xFFF0C020), 10, star, 0, POLY_FILL);
        PolyPoint shadow[] = {{40, 30}, {90, 20}, {70, 70}};
        fillpoly(0, 3, shadow, 0, POLY_HALVE);
        for (int32_t i = 0; i < 8; ++i)
            drawline(2, 58, 2 + i * 11, 40 - i * 5, argbtopixel(0xFFFFFFFF));
        ToolBytes bytes = TOOL_ImageToShape(ball, windowtypeofdepth(bpp), error);
        if (bpp == 8) {
            std::string e;
            bytes = TOOL_ImageToShape(ball, SHAPE_16, e);
        }
        auto *shape = static_cast<ShapeHeader *>(reservememadr("tri", int32_t(bytes.size()), 0));
        memcpy(shape, bytes.data(), bytes.size());
        ShapeHeader *own = bpp == 8 ? convertshapetype(shape, SHAPE_8) : shape;
        PolyPoint to[] = {{50, 5}, {78, 15}, {55, 40}}, from[] = {{0, 0}, {39, 0}, {0, 23}};
        drawshapetri(own, to, from);
        // Except at 8 bits own is the same block as shape, and purging both would release one
        // block twice.
        if (own != shape)
            purgememadr(own);
        purgememadr(shape);
        EXPECT_TRUE(matchesgolden("draw2d-" + std::to_string(bpp)));
    }
    // 8-bit darkening goes through the darkening table.
    current(4, 1, 8);
    fillclip(15);
    PolyPoint all[] = {{0, 0}, {4, 0}, {4, 1}, {0, 1}};
    fillpoly(0, 4, all, 0, POLY_HALVE);
    EXPECT_EQ(readpixel(0, 0), DarkenTable[15]);
    // The window was filled with 15, so if the table left 15 alone, a polygon that drew nothing
    // would pass too.
    EXPECT_NE(DarkenTable[15], 15);
}
