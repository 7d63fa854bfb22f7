// Drawing a page: what FE_DrawAll skips, images by their draw mode, framed
// and blended rectangles, and text placement (alignment, wrap, centring),
// with the built-in 8-pixel font.
#include <gtest/gtest.h>

#include "frontend/pagefixture.h"

namespace {

struct Draw : FrontPage {
    // The box of every pixel that is not the background.
    struct Box {
        int32_t minx = 9999, miny = 9999, maxx = -1, maxy = -1;
    };
    Box ink(uint16_t background = 0) {
        Box b;
        for (int32_t y = 0; y < 480; ++y)
            for (int32_t x = 0; x < 640; ++x)
                if (pixel(x, y) != background) {
                    b.minx = std::min(b.minx, x), b.maxx = std::max(b.maxx, x);
                    b.miny = std::min(b.miny, y), b.maxy = std::max(b.maxy, y);
                }
        return b;
    }
    void clear() {
        resetclip();
        fillclip(0);
    }
};

int32_t HookCalls = 0;
void hook(FeElement *) { ++HookCalls; }

}  // namespace

// Changed, hidden and clipped-away elements are skipped; a draw hook takes
// the place of the type's drawing.
TEST_F(Draw, DrawAllSkipsChangedHiddenAndUnclipped) {
    load("SC root,1,0,0,640,480\n"
         " LS parts\n"
         " SH plain,1,0,0,20,10,0,red ,0,0,0,256\n"
         " SH changed,1,100,0,20,10,0,red ,0,0,0,256\n"
         " SH hooked,1,200,0,20,10,0,red ,0,0,0,256\n"
         " SH away,1,300,300,20,10,0,red ,0,0,0,256\n"
         "END\n");
    for (int32_t i = 0; i < FePage.drawcount; ++i)
        FePage.drawlist[i]->flags &= ~FEF_CHANGED;
    named("changed")->flags |= FEF_CHANGED;
    named("hooked")->draw = hook;
    HookCalls = 0;
    setclip(0, 0, 300, 300);
    FE_DrawAll();
    uint16_t red = argbto565(0xFFFF0000, false);
    EXPECT_EQ(pixel(5, 5), red);
    EXPECT_EQ(pixel(105, 5), 0);
    EXPECT_EQ(pixel(205, 5), 0);
    EXPECT_EQ(HookCalls, 1);
    EXPECT_EQ(FE_IsOnScreen(named("away")), 0);
    resetclip();
    EXPECT_EQ(FE_IsOnScreen(named("away")), 1);
    // A hidden element is skipped even when it is on the list.
    named("plain")->flags &= ~FEF_SHOWN;
    clear();
    FE_DrawAll();
    EXPECT_EQ(pixel(5, 5), 0);
    EXPECT_EQ(pixel(305, 305), red);
}

// Images are centred in their box; a level below 256 fades even a stretched
// image; then stretched, alpha and opaque.
TEST_F(Draw, ImagesByDrawMode) {
    load("SC root,1,0,0,640,480\n"
         " LS parts\n"
         " SH img,1,100,100,41,31,0,red ,0,0,0,256\n"
         "END\n");
    FeElement *e = named("img");
    uint16_t red = argbto565(0xFFFF0000, false);
    struct Case {
        const char *what;
        uint32_t flags;
        int32_t level;
        int32_t minx, miny, maxx, maxy;
        bool full;   // the image's own colour, unfaded
    } cases[] = {
        {"opaque, centred", 0, 256, 110, 110, 129, 119, true},
        {"stretched", FEF_STRETCHED, 256, 100, 100, 140, 130, true},
        {"faded beats stretched", FEF_STRETCHED, 128, 110, 110, 129, 119, false},
        {"alpha", FEF_ALPHA, 256, 110, 110, 129, 119, true},
    };
    for (const Case &c : cases) {
        clear();
        e->flags = (e->flags & ~(FEF_STRETCHED | FEF_ALPHA)) | c.flags;
        e->level = int16_t(c.level);
        FE_DrawShapeElem(e);
        Box b = ink();
        EXPECT_EQ(b.minx, c.minx) << c.what;
        EXPECT_EQ(b.miny, c.miny) << c.what;
        EXPECT_EQ(b.maxx, c.maxx) << c.what;
        EXPECT_EQ(b.maxy, c.maxy) << c.what;
        EXPECT_EQ(pixel(c.minx + 1, c.miny + 1) == red, c.full) << c.what;
    }
    clear();
    e->image = -1;
    FE_DrawShapeElem(e);
    EXPECT_EQ(ink().maxx, -1);
}

// Rectangles: filled by level (opaque, blended, none); the frame's top and
// bottom edges are frame-rows thick and its sides frame-columns thick.
TEST_F(Draw, RectanglesFillAndFrame) {
    // RT name,shown,x,y,w,h,filled,fill,framed,rows,columns,frame,selectable,bits,level
    load("SC root,1,0,0,640,480\n"
         " RT r,1,10,10,30,20,1,0 0 255,1,3,1,255 255 255,0,0,256\n"
         "END\n");
    FeElement *e = named("r");
    FE_DrawRectElem(e);
    uint16_t white = 0xFFFF, blue = argbto565(0xFF0000FF, false);
    struct Probe {
        int32_t x, y;
        uint16_t pixel;
    } probes[] = {
        {20, 10, white}, {20, 12, white}, {20, 13, blue}, {20, 29, white}, {20, 27, white}, {20, 26, blue},
        {10, 20, white}, {11, 20, blue},  {39, 20, white}, {38, 20, blue},  {40, 20, 0},    {20, 30, 0},
    };
    for (const Probe &p : probes)
        EXPECT_EQ(pixel(p.x, p.y), p.pixel) << p.x << "," << p.y;
    clear();
    e->flags &= ~FEF_FRAMED;
    e->level = 128;
    FE_DrawRectElem(e);
    uint16_t half = pixel(20, 20);
    EXPECT_NE(half, 0);
    EXPECT_NE(half, blue);
    EXPECT_LT(half & 31, 20);   // about half of full blue (31)
    EXPECT_GT(half & 31, 12);
    clear();
    e->level = 0;
    FE_DrawRectElem(e);
    EXPECT_EQ(ink().maxx, -1);
}

// Text placement with 8-pixel characters: the three alignments, the
// in-game centring, an unwrapped text at the top of its box, a wrapped one
// centred vertically, and a fifth line dropped.
TEST_F(Draw, TextAlignmentAndWrap) {
    // Where the glyphs' ink lies against the text's position.
    fortextxy("HH", 100, 100);
    const Box ref = ink();
    ASSERT_GE(ref.maxx, 0);
    struct Case {
        const char *what;
        const char *text;
        int32_t w, h, align, wrap, spacing, ingame;
        int32_t x, y, lasty;   // where the first line starts, and the last line's top
    } cases[] = {
        {"left", "HH", 41, 40, 0, 0, 0, 0, 100, 100, 100},
        {"right", "HH", 41, 40, 2, 0, 0, 0, 125, 100, 100},
        {"centred", "HH", 41, 40, 1, 0, 0, 0, 112, 100, 100},
        {"centred, a pixel wider than the text", "HH", 17, 40, 1, 0, 0, 0, 100, 100, 100},
        {"centred in a ball game", "HH", 41, 40, 1, 0, 0, 1, 114, 100, 100},
        {"above 2 is left", "HH", 41, 40, 3, 0, 0, 0, 100, 100, 100},
        {"wrapped: two lines centred", "HH HH", 24, 40, 0, 1, 2, 0, 100, 111, 121},
        {"wrapped: five lines show four", "HH HH HH HH HH", 24, 40, 0, 1, 0, 0, 100, 104, 128},
        {"wrapped: taller than the box stands at the top", "HH HH HH", 24, 10, 0, 1, 0, 0, 100, 100, 116},
    };
    for (const Case &c : cases) {
        clear();
        FeInGame = c.ingame;
        FE_DrawText(c.text, 100, 100, c.w, c.h, c.align, c.wrap, c.spacing);
        FeInGame = 0;
        Box b = ink();
        EXPECT_EQ(b.minx - ref.minx, c.x - 100) << c.what;
        EXPECT_EQ(b.miny - ref.miny, c.y - 100) << c.what;
        EXPECT_EQ(b.maxy - ref.maxy, c.lasty - 100) << c.what;
    }
    clear();
    FE_DrawText("", 100, 100, 40, 40, 0, 1, 0);   // no line: nothing drawn
    EXPECT_EQ(ink().maxx, -1);
}

// In a ball game the front end leaves the game's font and text colours.
TEST_F(Draw, NoFontOrColourChangesInABallGame) {
    ToolBytes other = fixturefiles()[2].data;
    FeInGame = 1;
    const uint8_t *before = TextState.font;
    FE_SetFont(other.data());
    FE_SetTextColour(1, 2);
    EXPECT_EQ(TextState.font, before);
    EXPECT_NE(TextState.foreground, 1u);
    FeInGame = 0;
    FE_SetTextColour(1, 2);
    EXPECT_EQ(TextState.foreground, 1u);
    EXPECT_EQ(FE_TextWidth("abc"), 24);
}

// A text button's colour follows its state: 0 normal, 1 pressed, 2
// highlighted, 3 disabled, anything else normal.
TEST_F(Draw, TextButtonColourByState) {
    load("SC root,1,0,0,640,480\n"
         " LF mono.ffn\n"
         " TB b,1,0,0,64,16,0,0,0,HHHH,0,255 0 0,0 255 0,0 0 255,255 255 0,1\n"
         "END\n");
    FeElement *b = named("b");
    b->flags &= ~FEF_CHANGED;
    struct Case {
        int16_t state;
        uint32_t colour;
    } cases[] = {{0, 0xFFFF0000}, {1, 0xFF00FF00}, {2, 0xFF0000FF}, {3, 0xFFFFFF00}, {7, 0xFFFF0000}, {-1, 0xFFFF0000}};
    for (const Case &c : cases) {
        clear();
        b->value = c.state;
        FE_DrawAll();
        bool found = false;
        for (int32_t y = 0; y < 16 && !found; ++y)
            for (int32_t x = 0; x < 64 && !found; ++x)
                found = pixel(x, y) == argbto565(c.colour, false);
        EXPECT_TRUE(found) << c.state;
    }
}
