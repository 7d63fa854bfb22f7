/*
 * Tests the windowed text routines: finding glyphs, checking font files, building colour ramps,
 * moving the pen, clipping, and drawing at several depths. They work on shared state, TextState
 * and the current window, which calls such as setfont, textcolour and settextxy change and later
 * calls read. A test therefore selects a window before setting colours, and the fixture clears
 * that state on both sides of each test. The last test compares whole windows with stored
 * pictures, while the others check single values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cmn/bytes.h"
#include "cmn/memory.h"
#include "datatool.h"
#include "font/font.h"
#include "support/catcher.h"
#include "support/golden.h"
#include "win/draw2d.h"
#include "win/fill.h"
#include "win/palette.h"
#include "win/shape.h"
#include "win/window.h"

namespace {

struct Text : ::testing::Test {
    void SetUp() override {
        initdefaultmem();
        initrow();
        for (int32_t i = 0; i < 256; ++i)
            CurrentPalette[i] = 0xFF000000u | uint32_t(i) * 0x010101u;
        cleartextstate();
    }
    // Text drawing is ended while the window is still current; the window is then deselected
    // before the row buffer and the memory under it go.
    void TearDown() override {
        endtextdraw();
        cleartextstate();
        clearcurrentwindow();
        freerow();
        deinitmem();
    }
    // The clip is reset after the switch, so limits set for an earlier window do not carry over.
    Window *current(int32_t w, int32_t h, int32_t bpp) {
        Window *win = createwindow(w, h, bpp, 0);
        setcurrentwindow(win);
        clearclip();
        return win;
    }
};

// A font with a gap: codes 33, 40 and 300 (double-byte by its count rule no,
// by the code of its first record yes when 300 comes first).
ToolBytes gapfont(uint32_t encoding = 0) {
    // Each record gives code, width, height and advance first, so the three codes advance by 4, 5
    // and 6. The wide gaps between them make code minus first code useless as an index for all but
    // the first.
    std::vector<ToolGlyph> g = {
        {33, 3, 2, 4, 0, 0, std::vector<uint8_t>(6, 1)},
        {40, 2, 2, 5, 1, 1, std::vector<uint8_t>(4, 1)},
        {0x8260, 2, 2, 6, 0, 0, std::vector<uint8_t>(4, 1)},
    };
    return TOOL_FontFile(g, 1, 5, 3, encoding);
}

}  // namespace

TEST_F(Text, BuiltInFontAndLookup) {
    ASSERT_EQ(checkfontfile(builtinfont8(), builtinfont8size()), 1);
    setfont(builtinfont8());
    FontChar c;
    ASSERT_TRUE(getcharacter('A', &c));
    EXPECT_EQ(c.code, 'A');
    // The font starts at code 32, so 'A' (65) is glyph 33, and the cells of its single row are 8
    // wide.
    EXPECT_EQ(c.sheetx, 8 * 33);
    EXPECT_EQ(c.advance, 8);
    EXPECT_FALSE(getcharacter(143, &c));
    EXPECT_FALSE(getcharacter(31, &c));
    EXPECT_EQ(TextState.lineheight, 10);
    EXPECT_EQ(TextState.sheetdepth, 1);
    // The 3D font: same codes, a 4-bit sheet of rows of twelve.
    const uint8_t *f3 = builtinfont3d();
    EXPECT_EQ(checkfontfile(f3, get_le32(f3 + 4)), 1);
    setfont(f3);
    EXPECT_EQ(TextState.sheetdepth, 4);
    ASSERT_TRUE(getcharacter(32 + 13, &c));
    // Glyph 13 is the second in the second row of twelve, and cells are 10 by 10, so both
    // coordinates are 10.
    EXPECT_EQ(c.sheetx, 10);
    EXPECT_EQ(c.sheety, 10);
    setfont(builtinfont8());
    // A code whose direct index holds another code is found by halving.
    ToolBytes f = gapfont();
    ASSERT_EQ(checkfontfile(f.data(), uint32_t(f.size())), 1);
    setfont(f.data());
    ASSERT_TRUE(getcharacter(40, &c));
    EXPECT_EQ(c.advance, 5);
    // 34 lies between the stored codes 33 and 40, so the search narrows down to nothing and
    // reports failure.
    EXPECT_FALSE(getcharacter(34, &c));
    EXPECT_EQ(TextState.reader, readchar8);
    ToolBytes wide = gapfont(2);
    setfont(wide.data());
    EXPECT_EQ(TextState.reader, readchar16);
    const uint8_t text[] = {0x41, 0x82, 0xA0, 0x82, 0};
    const uint8_t *p = text;
    // The single byte 0x41 comes back as its double-byte form, 0x8260, while 0x82 0xA0 is already
    // a pair and is joined as it stands.
    EXPECT_EQ(readchar16(&p), 0x8260u);
    EXPECT_EQ(readchar16(&p), 0x82A0u);
    EXPECT_EQ(readchar16(&p), 0u) << "a lead byte at the end reads nothing past the string";
    EXPECT_EQ(asciitosjis(' '), 0x8140u);
    EXPECT_EQ(asciitosjis('~'), 0x8160u);
    EXPECT_EQ(asciitosjis(127), 0x81A6u);
    // Codes outside the ASCII range handled above pass through unchanged.
    EXPECT_EQ(asciitosjis(200), 200u);
    FatalCatcher catcher;
    setfont("XYZW and more");
    EXPECT_EQ(catcher.last(), "setfont - UNRECOGNIZED FONT SIGNATURE.\nFOUND XYZW. SIGNATURE SHOULD BE FNTx\n");
    EXPECT_EQ(TextState.font, wide.data()) << "the current font stays";
}

TEST_F(Text, FileCheckRefusesWhatReachesOutside) {
    ToolBytes good = gapfont();
    // The header holds the offsets of the glyph table and the sheet, so the cases can aim at
    // fields of the first glyph and of the sheet wherever the builder placed them.
    uint32_t table = get_le32(&good[20]), sheet = get_le32(&good[28]);
    struct Case { const char *what; uint32_t at, value, bytes; } cases[] = {
        {"signature", 0, 'X', 1},
        {"count past the end", 10, 5000, 2},
        {"table past the end", 20, 0xFFFFFF00, 4},
        {"sheet past the end", 28, uint32_t(good.size()) - 8, 4},
        {"glyph below the sheet", table + 6, 40, 2},
        {"glyph right of the sheet", table + 4, 800, 2},
        {"1-bit glyph off a byte", table + 4, 3, 2},
        {"sheet of 8 bits", sheet, 123, 1},
        {"sheet taller than the file", sheet + 6, 900, 2},
    };
    for (auto &c : cases) {
        // A fresh copy for each case keeps exactly one field wrong, so a refusal can only come
        // from that field.
        ToolBytes f = good;
        if (c.bytes == 1)
            f[c.at] = uint8_t(c.value);
        else if (c.bytes == 2)
            put_le16(&f[c.at], c.value);
        else
            put_le32(&f[c.at], c.value);
        EXPECT_EQ(checkfontfile(f.data(), uint32_t(f.size())), 0) << c.what;
    }
    // The sheet offset occupies bytes 28 to 31, so 31 bytes cut the header short even though the
    // data is good.
    EXPECT_EQ(checkfontfile(good.data(), 31), 0);
}

TEST_F(Text, ColourRamps) {
    current(8, 8, 16);
    setfont(builtinfont8());
    textcolour(0xFFFF, 0);
    EXPECT_EQ(TextState.colours[0], 0u);
    // The top level stops a sixteenth short of the ink: the largest 5-bit red, 0xF8 or 248, times
    // 15 / 16 is 232, or 0xE8.
    EXPECT_EQ(TextState.colours[15], argbtopixel(0xF0E8ECE8u));
    EXPECT_EQ(lerpargb(0, 0xFFFFFFFF, 0.5f), 0x80808080u);
    textoutlinecolours(0xFFFF0000, 0xFF0000FF);
    EXPECT_EQ(TextState.rampkind, 1);
    EXPECT_EQ(TextState.colours[1], 0xFF0000FFu);
    EXPECT_EQ(TextState.colours[9], 0xFFFF0000u);
    textcolour(0xFFFF0000, 0xFF0000FF);
    EXPECT_EQ(TextState.rampkind, 1) << "the same colours keep the outline ramp";
    // Alpha is scaled along with the colours: at 128 the channel 0x80 becomes 0x40 and 0xFF
    // becomes 0x80.
    EXPECT_EQ(fadeargb(0xFF804020, 128), 0x80402010u);
    FatalCatcher catcher;
    fadeargb(0, 300);
    EXPECT_EQ(catcher.last(), "fadeargb - RANGE ERROR FOR ALPHA 300. SHOULD BE 0..255\n");
}

TEST_F(Text, StringsAdvanceMeasureAndClip) {
    current(64, 24, 8);
    setfont(builtinfont8());
    textcolour(200, 0);
    settextxy(10, 2);
    fortext("AB");
    // Two glyphs of 8 move the pen from 10 to 26.
    EXPECT_EQ(TextState.textx, 26);
    int32_t x, y, w, h;
    textextents("AB", &x, &y, &w, &h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 8);
    textextents("", &x, &y, &w, &h);
    EXPECT_EQ(x | y | w | h, 0);
    EXPECT_EQ(textpixels("A B"), 24);
    // A newline goes back to where the string started, one line height down.
    settextxy(3, 0);
    fortext("A\nB");
    // The second line starts at 0 + 10, and its one glyph moves the pen from the start column 3 to
    // 11.
    EXPECT_EQ(TextState.texty, 10);
    EXPECT_EQ(TextState.textx, 11);
    // A code the font lacks draws nothing and does not advance.
    ToolBytes f = gapfont();
    setfont(f.data());
    textcolour(9, 0);
    settextxy(0, 0);
    fortext("!(!\x7f");
    // The advances are 4 + 5 + 4 = 13; the missing code 0x7f adds nothing, in measuring as in
    // drawing.
    EXPECT_EQ(TextState.textx, 13);
    EXPECT_EQ(textpixels("!\x7f"), 4);
    // A 1-bit glyph half outside the left edge changes only columns inside.
    Window *w8 = current(16, 8, 8);
    setfont(builtinfont8());
    textcolour(7, 0);
    // The glyph covers columns 0 to 7 and the clip begins at 4, so the cut falls inside a byte of
    // its 1-bit row.
    setclip(4, 0, 16, 8);
    fortextxy("#", 0, 0);
    setclip(0, 0, 16, 8);
    for (int32_t yy = 0; yy < 8; ++yy)
        for (int32_t xx = 0; xx < 4; ++xx)
            ASSERT_EQ(readpixel(xx, yy), 0u);
    EXPECT_EQ(readpixel(4, 2), 7u);   // the '#' glyph's bar
    fortextxy("A", 20, 0);
    removewindow(w8);
}

TEST_F(Text, SmoothTextAndRectangles) {
    ToolBytes smooth = GEN_SmoothFont();
    ASSERT_EQ(checkfontfile(smooth.data(), uint32_t(smooth.size())), 1);
    current(40, 20, 16);
    setfont(smooth.data());
    textcolour(0xF800, 0);
    // For a smooth font the draw data begins with sixteen 32-bit colours, one per coverage level,
    // with alpha in the top byte.
    uint32_t *ramp = reinterpret_cast<uint32_t *>(TextState.fontdraw);
    EXPECT_EQ(ramp[15] >> 24, 255u);
    fortextxy("I", 2, 1);
    bool full = false;
    for (int32_t yy = 0; yy < 20; ++yy)
        for (int32_t xx = 0; xx < 40; ++xx)
            full = full || readpixel(xx, yy) == 0xF800;
    EXPECT_TRUE(full) << "level 15 writes the foreground exactly";
    // framerect with its corners either way round draws one outline.
    current(8, 8, 8);
    framerect(5, 5, 1, 1, 3);
    std::vector<uint32_t> a;
    for (int32_t i = 0; i < 64; ++i)
        a.push_back(readpixel(i % 8, i / 8));
    clearclip();
    framerect(1, 1, 5, 5, 3);
    for (int32_t i = 0; i < 64; ++i)
        ASSERT_EQ(readpixel(i % 8, i / 8), a[size_t(i)]) << i;
    EXPECT_EQ(readpixel(3, 3), 0u);
    EXPECT_EQ(readpixel(1, 3), 3u);
    current(4, 4, 32);
    fillclip(0xFF000000);
    // The faded white is 0x80808080, its channels already scaled by alpha, so over black the blend
    // adds 0x80 to 0 and the pixel stays opaque.
    blendrect(1, 1, 2, 2, fadeargb(0xFFFFFFFF, 128));
    EXPECT_EQ(readpixel(1, 1), 0xFF808080u);
    EXPECT_EQ(readpixel(0, 0), 0xFF000000u);
}

TEST_F(Text, GoldenText) {
    ToolBytes smooth = GEN_SmoothFont();
    for (int32_t bpp : {8, 16, 32}) {
        // The window comes first in each round because argbtopixel converts to the depth of the
        // current one.
        current(200, 56, bpp);
        fillclip(argbtopixel(0xFF103050));
        setfont(builtinfont8());
        textcolour(argbtopixel(0xFFFFFFFF), argbtopixel(0xFF000000));
        fortextxy("Velmora 1-0 !?#&", 4, 2);
        textcolour(argbtopixel(0xFFFFE040), argbtopixel(0xFF602020));
        fortextboxxy("Box: {x}", 4, 12);
        setfont(smooth.data());
        textcolour(argbtopixel(0xFFFFFFFF), 0);
        fortextxy("Smooth Ag", 4, 24);
        settextsmooth(0);
        textcolour(argbtopixel(0xFF40FF40), argbtopixel(0xFF000000));
        fortextxy("plain", 120, 24);
        framerect(0, 0, 199, 55, argbtopixel(0xFFFF8000));
        // Each depth has a picture of its own, such as text-16, since the same colours round
        // differently at each.
        EXPECT_TRUE(matchesgolden("text-" + std::to_string(bpp)));
    }
}
