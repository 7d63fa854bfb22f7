// 3D text: layout into quads, attributes, colour ramps and pages through a
// recording set of texture operations, and the software renderer drawing
// into memory windows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cmn/bytes.h"
#include "cmn/memory.h"
#include "datatool.h"
#include "font/font3d.h"
#include "support/catcher.h"
#include "win/draw2d.h"
#include "win/palette.h"
#include "win/pixels.h"
#include "win/window.h"

namespace {

// The texture operations are plain functions without a context argument, so what they record has
// to be static. The fixture resets all of it before each test except lastramp, which the next
// upload overwrites.
struct Recorder {
    static inline std::vector<std::string> log;
    static inline std::vector<MeshVertex> drawn;
    static inline uint32_t lastramp[16];
    static inline int32_t pages = 0;
    static inline bool refusepages = false;
};
struct RecPage {
    int32_t w, h;
};
// The request is logged before the refusal, so a test sees the attempt either way. Only pages
// really handed out are counted, which lets TearDown check that each was freed again.
void *recallocpage(int32_t w, int32_t h) {
    Recorder::log.push_back("allocpage " + std::to_string(w) + "x" + std::to_string(h));
    if (Recorder::refusepages)
        return nullptr;
    ++Recorder::pages;
    return new RecPage{w, h};
}
// Keeps a copy of the ramp, so tests can look at the colours after the call has returned; the
// return value of 1 reports success.
int32_t recupload(void *, const uint8_t *, const uint32_t ramp[16]) {
    Recorder::log.push_back("uploadpage");
    memcpy(Recorder::lastramp, ramp, sizeof Recorder::lastramp);
    return 1;
}
void recfreepage(void *p) {
    Recorder::log.push_back("freepage");
    --Recorder::pages;
    delete static_cast<RecPage *>(p);
}
void recselect(void *) { Recorder::log.push_back("selectpage"); }
// Quads are drawn as four consecutive vertices, so the index list must simply count up from 0. The
// check also covers the part added when the list grows for a long text.
void recdraw(int32_t quads, MeshVertex *v, const uint32_t *indices) {
    Recorder::log.push_back("drawquads " + std::to_string(quads));
    for (int32_t i = 0; i < quads * 4; ++i) EXPECT_EQ(indices[i], uint32_t(i));
    Recorder::drawn.assign(v, v + quads * 4);
}
void *recalloc(uint32_t bytes) { return malloc(bytes); }
void recfree(void *b) { free(b); }
// The initializer is positional, so its order must follow the members of FontTextureOps.
const FontTextureOps RecordingOps = {recallocpage, recupload, recfreepage, recselect, recdraw, recalloc, recfree};

// The recorder is installed before FONT_open, so the default font's page is already made through
// it. On the way out FONT_close must come first: the page count is checked after it, and the
// recorder has to be in place until the pages are freed.
struct Font3D : testing::Test {
    FatalCatcher catcher;
    void SetUp() override {
        Recorder::log.clear();
        Recorder::drawn.clear();
        Recorder::pages = 0;
        Recorder::refusepages = false;
        FONT_setops(&RecordingOps);
        FONT_open();
    }
    void TearDown() override {
        FONT_close();
        EXPECT_EQ(Recorder::pages, 0);
        FONT_setops(nullptr);
    }
    static FontRecord *font() { return FONT_defaultfont(); }
};

TEST_F(Font3D, CreateMakesThePageAndTheVisualAscent) {
    FontRecord *f = font();
    ASSERT_NE(f, nullptr);
    // These two entries were logged by FONT_open in SetUp, which clears the log just before.
    EXPECT_EQ(Recorder::log[0], "allocpage 120x91");
    EXPECT_EQ(Recorder::log[1], "uploadpage");
    // The file's ascent 10: the letters are 8 high, so 2 go below.
    EXPECT_EQ(f->ascent, 8);
    EXPECT_EQ(f->descent, 2);
    EXPECT_EQ(f->lineheight, 10);
    // The plain ramp of the defaults: transparent white to opaque white.
    EXPECT_EQ(Recorder::lastramp[0], 0x00FFFFFFu);
    EXPECT_EQ(Recorder::lastramp[15], 0xFFFFFFFFu);
    // Alpha rises evenly over the sixteen levels: level 5 of 15 gives 255 x 5 / 15 = 85, or 0x55.
    EXPECT_EQ(Recorder::lastramp[5] >> 24, 0x55u);

    EXPECT_EQ(FONT_create("XYZW"), nullptr);
    EXPECT_EQ(catcher.last(), "setfont - UNRECOGNIZED FONT SIGNATURE.\nFOUND XYZW. SIGNATURE SHOULD BE FNTx\n");
    // The signature alone is not enough: this file is built with a 1-bit sheet, and such a font is
    // turned down as well.
    ToolBytes onebit = TOOL_FontFile({{65, 2, 2, 3, 0, 0, {1, 1, 1, 1}}}, 1, 2, 0);
    EXPECT_EQ(FONT_create(onebit.data()), nullptr);

    Recorder::refusepages = true;
    // A refused page does not fail the creation; the font exists without one, and drawing with it
    // leaves the recorder untouched.
    FontRecord *g = FONT_create(builtinfont3d());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(FONT_updatepage(g), 0);
    EXPECT_EQ(g->page, nullptr);
    FONT_drawtext(g, 0, 0, 0, "A");   // no page: nothing drawn
    EXPECT_EQ(Recorder::drawn.size(), 0u);
    FONT_free(g);
}

TEST_F(Font3D, LayoutSpacesScalesAndExtents) {
    FontRecord *f = font();
    std::vector<MeshVertex> v(64);
    float endx = 0;
    EXPECT_EQ(FONT_buildquads(f, v.data(), 10, 0, 0, "   ", &endx), 0);
    EXPECT_FLOAT_EQ(endx, 10 + 3 * 8);

    // The return value counts vertices, four for each glyph, in the order top left, top right,
    // bottom right, bottom left. Texture coordinates are in sheet pixels, so the far corner is the
    // glyph's sheet position plus 8.
    EXPECT_EQ(FONT_buildquads(f, v.data(), 0, 0, 0.5f, "AB", &endx), 8);
    EXPECT_FLOAT_EQ(v[0].x, 0);
    EXPECT_FLOAT_EQ(v[4].x, 8);
    EXPECT_FLOAT_EQ(v[2].y, 8);
    EXPECT_FLOAT_EQ(v[0].z, 0.5f);
    EXPECT_FLOAT_EQ(v[0].q, FONT_Q);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    FontChar a;
    ASSERT_TRUE(FONT_getcharacter(f, 'A', &a));
    EXPECT_FLOAT_EQ(v[0].u, a.sheetx);
    EXPECT_FLOAT_EQ(v[2].u, a.sheetx + 8);
    EXPECT_FLOAT_EQ(v[2].v, a.sheety + 8);

    // Scales are 16.16 fixed point, so 0x20000 is 2.0 and each 8-pixel glyph becomes 16 wide.
    FONT_setattr(f, 2, 0x20000);
    EXPECT_EQ(FONT_buildquads(f, v.data(), 0, 0, 0, "AB", &endx), 8);
    EXPECT_FLOAT_EQ(v[1].x, 16);
    EXPECT_FLOAT_EQ(v[4].x, 16);
    EXPECT_FLOAT_EQ(endx, 32);
    FONT_setattr(f, 3, 0x20000);
    FONT_setattr(f, 4, 0x100000);
    // The line height is stored before vertical scaling: the 16.0 that was set, divided by the
    // scale 2.0, is kept as 8, and FONT_getattr multiplies it back to 0x100000.
    EXPECT_EQ(f->lineheight, 8);
    EXPECT_EQ(FONT_getattr(f, 4), 0x100000);
    EXPECT_EQ(FONT_getattr(f, 2), 0x20000);
    FONT_setattr(f, 0, 0);
    EXPECT_FLOAT_EQ(f->xscale, 1.0f);

    // A newline goes back to the line start, one file ascent down.
    EXPECT_EQ(FONT_buildquads(f, v.data(), 4, 0, 0, "A\nB", &endx), 8);
    EXPECT_FLOAT_EQ(v[4].x, 4);
    EXPECT_FLOAT_EQ(v[4].y, 10);

    float x, y, w, h;
    FONT_textextent(f, "A", &x, &y, &w, &h);
    EXPECT_FLOAT_EQ(w, 8);
    EXPECT_FLOAT_EQ(h, 8);
    FONT_textextent(f, "", &x, &y, &w, &h);
    EXPECT_FLOAT_EQ(w, 0);

    // Missing glyphs: nothing, or a box of a quarter by half the line height.
    FONT_setattr(f, 4, 10 << 16);
    EXPECT_EQ(FONT_buildquads(f, v.data(), 0, 0, 0, "\xf0\xf1", &endx), 0);
    // Attribute 5 turns the box on. With a line height of 10 the quarter is 2.5, cut to 2, and the
    // half is 5; the pen moves on by the box width.
    FONT_setattr(f, 5, 1);
    EXPECT_EQ(FONT_buildquads(f, v.data(), 0, 0, 0, "\xf0", &endx), 4);
    EXPECT_FLOAT_EQ(v[1].x - v[0].x, 2);
    EXPECT_FLOAT_EQ(v[2].y - v[1].y, 5);
    EXPECT_FLOAT_EQ(endx, 2);
}

TEST_F(Font3D, SlantLeansAroundTheBaseline) {
    // A glyph 8 high whose baseline lies 6 below its top.
    ToolBytes data = TOOL_FontFile({{65, 4, 8, 5, 0, 0, std::vector<uint8_t>(32, 15)}}, 4, 6, 2);
    FontRecord *f = FONT_create(data.data());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ascent, 8);   // visual: the glyph's own height
    // Creation measured the ascent from the glyph's own height, so it is replaced here to put the
    // baseline 6 below the top, leaving 2 rows under it.
    f->ascent = 6;
    FONT_setattr(f, 1, 0x4000);   // 0.25
    std::vector<MeshVertex> v(8);
    ASSERT_EQ(FONT_buildquads(f, v.data(), 0, 0, 0, "A", nullptr), 4);
    // Each corner shifts by its height above the baseline times 0.25: the top by 6 x 0.25 = 1.5,
    // the bottom by -2 x 0.25 = -0.5. The right corners are the same shifts plus the width of 4.
    EXPECT_FLOAT_EQ(v[0].x, 1.5f);
    EXPECT_FLOAT_EQ(v[1].x, 5.5f);
    EXPECT_FLOAT_EQ(v[2].x, 3.5f);
    EXPECT_FLOAT_EQ(v[3].x, -0.5f);
    FONT_free(f);
}

TEST_F(Font3D, ClippingDropsOrCutsQuads) {
    FontRecord *f = font();
    // Attribute 6 switches clipping on; the rectangle given to FONT_setclip is left, top, right,
    // bottom.
    FONT_setattr(f, 6, 1);
    std::vector<MeshVertex> v(64);
    // Left at 0 on a clip rectangle at 0: every quad not at 0 is dropped.
    EXPECT_EQ(FONT_buildquads(f, v.data(), 20, 20, 0, "AB", nullptr), 0);
    FONT_setclip(f, 4, 2, 100, 100);
    ASSERT_EQ(FONT_buildquads(f, v.data(), 0, 0, 0, "AB", nullptr), 8);
    FontChar a;
    FONT_getcharacter(f, 'A', &a);
    // A's left half cut away: x and u move together.
    EXPECT_FLOAT_EQ(v[0].x, 4);
    EXPECT_FLOAT_EQ(v[0].u, a.sheetx + 4);
    EXPECT_FLOAT_EQ(v[0].y, 2);
    EXPECT_FLOAT_EQ(v[0].v, a.sheety + 2);
    EXPECT_FLOAT_EQ(v[1].u, a.sheetx + 8);   // the right side untouched
    EXPECT_FLOAT_EQ(v[4].x, 8);              // B wholly inside horizontally
    // A spans 0 to 8 and is cut at 6 together with its u, while B starts at 8 and is dropped
    // whole, leaving one quad.
    FONT_setclip(f, 0, 0, 6, 100);
    ASSERT_EQ(FONT_buildquads(f, v.data(), 0, 0, 0, "AB", nullptr), 4);   // B outside
    EXPECT_FLOAT_EQ(v[1].x, 6);
    EXPECT_FLOAT_EQ(v[1].u, a.sheetx + 6);
    FONT_setattr(f, 6, 0);
}

TEST_F(Font3D, ColourChangesRebuildThePageAndBlocksKeepIt) {
    FontRecord *f = font();
    Recorder::log.clear();
    FONT_setattr(f, 8, int32_t(0xFFFFFFFF));   // same ink: nothing to rebuild
    EXPECT_EQ(f->changed, 0);
    FONT_drawtext(f, 0, 0, 0, "Hi");
    std::vector<std::string> first = {"selectpage", "drawquads 2"};
    EXPECT_EQ(Recorder::log, first);
    Recorder::log.clear();
    // A new ink only marks the font as changed; the upload waits for the next draw and comes
    // before the page is selected.
    FONT_setattr(f, 8, int32_t(0xFFFF0000));
    EXPECT_EQ(f->changed, 1);
    FONT_drawtext(f, 0, 0, 0, "Hi");
    std::vector<std::string> second = {"uploadpage", "selectpage", "drawquads 2"};
    EXPECT_EQ(Recorder::log, second);
    EXPECT_EQ(Recorder::lastramp[15], 0xFFFF0000u);

    Recorder::log.clear();
    FONT_beginblock();
    // The second begin is reported but does not nest, so one FONT_endblock closes the block and
    // the next one finds nothing to end. Inside the block the page is selected once for both
    // texts.
    FONT_beginblock();
    EXPECT_EQ(catcher.last(), "FONT_beginblock: Already in a block\n");
    FONT_drawtext(f, 0, 0, 0, "a");
    FONT_drawtext(f, 0, 10, 0, "b");
    FONT_endblock();
    std::vector<std::string> block = {"selectpage", "drawquads 1", "drawquads 1"};
    EXPECT_EQ(Recorder::log, block);
    FONT_endblock();
    EXPECT_EQ(catcher.last(), "FONT_endblock: No block was begun\n");

    // A long string grows the index list.
    std::string longtext(300, 'x');
    FONT_drawtext(f, 0, 0, 0, longtext.c_str());
    // 300 glyphs need 4 indices each, 1200 in all.
    EXPECT_GE(FONT_indexcount(), 1200);
    EXPECT_EQ(Recorder::drawn.size(), 1200u);
    FONT_drawtext(f, 0, 0, 0, nullptr);
    EXPECT_EQ(catcher.last(), "FONTdrawtext - NULL string\n");

    // Meshes draw a copy and move as a whole.
    TextMesh *m = FONT_allocmesh(f, 0, 0, 0, "ab");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->count, 8);
    // The move adds to each vertex and to the stored end position: 16 + 5 = 21, and the second
    // glyph goes from 8 to 13.
    FONT_movemesh(m, 5, 1, 0);
    EXPECT_FLOAT_EQ(m->vertices[0].x, 5);
    EXPECT_FLOAT_EQ(m->endx, 21);
    FONT_drawmesh(m);
    EXPECT_FLOAT_EQ(Recorder::drawn[4].x, 13);
    FONT_freemesh(m);
    FONT_freemesh(nullptr);
    EXPECT_EQ(catcher.last(), "FONT_freemesh - NULL mesh\n");
}

TEST_F(Font3D, KerningAndTabs) {
    FontRecord *f = font();
    KernPair pairs[] = {{'V', 'A', -3, {}}, {'A', 'V', -2, {}}};   // out of order: sorted in place
    FONT_setkerning(f, pairs, 2);
    EXPECT_EQ(pairs[0].second, 'A');
    EXPECT_EQ(FONT_getattr(f, 7), 1);
    std::vector<MeshVertex> v(16);
    ASSERT_EQ(FONT_buildquads(f, v.data(), 0, 0, 0, "AV", nullptr), 8);
    // A advances 8, and the pair A, V draws the next glyph back by 2.
    EXPECT_FLOAT_EQ(v[4].x, 6);
    // Tab stops are distances from the line start here, not widths: A ends at 28, and the second
    // tab goes on to 40. Tabs themselves produce no quads.
    const int32_t tabs[] = {20, 40};
    FONT_settabs(f, 2, tabs);
    ASSERT_EQ(FONT_buildquads(f, v.data(), 0, 0, 0, "\tA\tB", nullptr), 8);
    EXPECT_FLOAT_EQ(v[0].x, 20);
    EXPECT_FLOAT_EQ(v[4].x, 40);
    // Pairs and stops are local arrays, so both are detached from the font before they go out of
    // scope.
    FONT_setkerning(f, nullptr, 0);
    FONT_settabs(f, 0, nullptr);
}

TEST_F(Font3D, RampsOfOutlinedAndShadowedFonts) {
    // FONT_buildramp needs only the font data and the four colours, so a bare record without a
    // page is enough.
    FontRecord f{};
    ToolBytes data = TOOL_FontFile({{65, 2, 2, 3, 0, 0, {15, 15, 15, 15}}}, 4, 2, 0);
    f.data = data.data();
    f.rampcolours[0] = 0xFFFFFFFF, f.rampcolours[1] = 0x00000000, f.rampcolours[2] = 0xFF000000;
    f.rampcolours[3] = 0xFF000000;
    // The style is the 16-bit field at offset 12 of the font file. An outlined font puts the
    // outline colour at level 1 and the full ink at level 9; the shadowed one below reaches the
    // full shadow at level 8 and blends from there to the ink at 15.
    put_le16(data.data() + 12, 2);   // outlined
    FONT_buildramp(&f);
    EXPECT_EQ(f.ramp[0], 0u);
    EXPECT_EQ(f.ramp[1], 0xFF000000u);
    EXPECT_EQ(f.ramp[9], 0xFFFFFFFFu);
    EXPECT_EQ(f.ramp[14], 0u);
    put_le16(data.data() + 12, 4);   // shadowed
    FONT_buildramp(&f);
    EXPECT_EQ(f.ramp[0], 0x00000000u);
    EXPECT_EQ(f.ramp[8], 0xFF000000u);
    EXPECT_EQ(f.ramp[15], mixargb(0xFF000000, 0, 0xFFFFFFFF, 7));
    // Equal weights give the plain average of each channel: 0x20, 0x40 and 0x60 against 0 become
    // 0x10, 0x20 and 0x30.
    EXPECT_EQ(mixargb(0xFF204060, 1, 0xFF000000, 1), 0xFF102030u);
}

// The software renderer: into 16- and 8-bit memory windows.
struct SoftFont : testing::Test {
    FatalCatcher catcher;
    void SetUp() override {
        // Memory has to be up before the row buffer and the windows are made, and TearDown undoes
        // the steps in reverse.
        initdefaultmem();
        initrow();
        // A grey palette, entry i having all three channels at i, so brightness and index agree in
        // 8-bit windows.
        for (int32_t i = 0; i < 256; ++i) CurrentPalette[i] = 0xFF000000u | uint32_t(i) * 0x010101u;
        // With no operations installed, text goes through the software renderer into the current
        // window.
        FONT_setops(nullptr);
    }
    void TearDown() override {
        clearcurrentwindow();
        freerow();
        deinitmem();
    }
    Window *current(int32_t w, int32_t h, int32_t bpp) {
        Window *win = createwindow(w, h, bpp, 0);
        setcurrentwindow(win);
        clearclip();
        return win;
    }
    // Copies the two bytes out, since a byte pointer into the window may not be read directly as a
    // 16-bit object.
    static uint16_t pixel16(int32_t x, int32_t y) {
        uint16_t p;
        memcpy(&p, windowpixel(CurrentWindow, x, y), 2);
        return p;
    }
};

TEST_F(SoftFont, DrawsGlyphsUnscaledAtTheirCorner) {
    Window *win = current(64, 32, 16);
    FONT_open();
    FontRecord *f = FONT_defaultfont();
    ASSERT_NE(f, nullptr);
    FONT_setattr(f, 2, 0x20000);   // scales are not used by this renderer
    FONT_drawtext(f, 2, 2, 0, "|");
    // The built-in '|' is a column of full coverage: white on black.
    int32_t lit = 0, maxx = 0;
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 64; ++x)
            if (pixel16(x, y) == 0xFFFF) {
                ++lit;
                maxx = std::max(maxx, x);
            }
    EXPECT_GT(lit, 4);
    EXPECT_LT(maxx, 2 + 8);   // its own 8 columns, not 16

    // Touching the right edge: drawn through blendpixel, still clipped.
    FONT_setattr(f, 2, 0x10000);
    // W starts at 58 and is 8 wide, so its last two columns fall beyond the 64 of the window.
    FONT_drawtext(f, 58, 2, 0, "W");
    EXPECT_NE(pixel16(59, 4) | pixel16(60, 4) | pixel16(61, 4), 0);
    FONT_close();
    removewindow(win);
}

TEST_F(SoftFont, EightBitNeedsAnUploadAtThatDepth) {
    Window *w16 = current(32, 32, 16);
    FONT_open();
    FontRecord *f = FONT_defaultfont();
    // The font was opened with the 16-bit window current, so nothing has been prepared for 8-bit
    // drawing when the first text comes.
    Window *w8 = current(32, 32, 8);
    buildinversetable();
    FONT_drawtext(f, 0, 0, 0, "A");
    EXPECT_EQ(catcher.last(),
              "FONT_drawtext - 8bit draws not initialized, Must call FONT_tupdate while 8bit window is active");
    // Taken after the expected report, so an unchanged count shows that the draw following
    // FONT_updatepage raised no further one.
    size_t reports = catcher.count();
    FONT_updatepage(f);
    FONT_drawtext(f, 0, 0, 0, "|");
    EXPECT_EQ(catcher.count(), reports);
    int32_t lit = 0;
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) lit += *windowpixel(CurrentWindow, x, y) != 0;
    EXPECT_GT(lit, 4);
    FONT_close();
    freeinversetable();
    // The 8-bit window is still current, so it is deselected before being removed.
    clearcurrentwindow();
    removewindow(w8);
    removewindow(w16);
}

}  // namespace
