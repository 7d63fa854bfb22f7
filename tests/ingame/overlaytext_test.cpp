/*
 * Checks the overlay text layer from font choice to drawn position: which of five font sets a
 * display size selects, how colours map to fonts or tints, and where each drawer puts its text.
 * Most tests use the recording screen fixture, refit or reload the fonts as needed, and read
 * either the shared text state or the recorded lines. The ordinal and generated-font tests need no
 * screen and run without the fixture.
 */
#include "ingame/overlaytext.h"

#include <gtest/gtest.h>

#include "cmn/bytes.h"
#include "font/font.h"
#include "overlayscreen.h"

using OverlayText_ = OverlayScreen;

TEST_F(OverlayText_, ScaleSetAndMetricsByDisplay) {
    struct Case {
        int32_t w, h, set, box;
    } cases[] = {{400, 300, 0, 16}, {512, 384, 1, 20}, {640, 480, 2, 26},
                 {800, 600, 2, 32}, {1024, 768, 3, 41}, {1280, 1024, 4, 55}};
    // The expected box heights are 26 * h / 480 cut to a whole number: 600 gives 32.5, so 32, and
    // 768 gives 41.6, so 41. The font set moves in coarser steps, so 640 and 800 share set 2 while
    // their boxes differ.
    for (const Case &c : cases) {
        resize(c.w, c.h);
        EXPECT_EQ(OverlayText.set, c.set) << c.w;
        EXPECT_EQ(OverlayText.font, OverlayFontSet[c.set].normal) << c.w;
        EXPECT_EQ(OVERLAY_BoxHeight(), c.box) << c.w;
        EXPECT_GT(OverlayText.lineheight, 0) << c.w;
        EXPECT_GE(OverlayText.toppad, 0) << c.w;
    }
    resize(640, 480);
    EXPECT_EQ(OverlayText.xscale, 1.0f);
    EXPECT_EQ(OverlayText.yscale, 1.0f);
    // The attribute comes back signed, hence the cast of opaque white.
    EXPECT_EQ(FONT_getattr(OverlayText.font, 8), int32_t(0xffffffff));
    EXPECT_EQ(FONT_getattr(OverlayText.font, 9), 0);
}

// The top byte plays no part: 0xff000000 and 0x80000000 both turn grey. Black and ffff50 are the
// two special colours; any other, such as 50ff50, gives the normal text.
TEST_F(OverlayText_, ColoursByLow24BitsOnBothRoads) {
    struct Case {
        uint32_t argb, tint;
        const char *font;
    } cases[] = {{0xff000000, 0xff505050, "grey"},   {0x80000000, 0xff505050, "grey"},
                 {0xffffff50, 0xffffff00, "yellow"}, {0x80ffff50, 0xffffff00, "yellow"},
                 {0xffffffff, 0xffc8c8c8, "normal"}, {0xff50ff50, 0xffc8c8c8, "normal"}};
    // An accelerator: one font, tinted.
    for (const Case &c : cases) {
        OVERLAY_SetTextColour(c.argb);
        // The font never changes on this road; the colour sits in attribute 12.
        EXPECT_EQ(OverlayText.font, OverlayFontSet[2].normal);
        EXPECT_EQ(uint32_t(FONT_getattr(OverlayText.font, 12)), c.tint) << std::hex << c.argb;
    }
    // The software rasteriser: three prepared fonts.
    OVERLAY_FreeFonts();
    SceneDevice.kind = SCENE_SOFTWARE;
    OVERLAY_InitText();
    OVERLAY_InitFonts(640, 480);
    const OverlayFontEntry &e = OverlayFontSet[2];
    // Asserted because the comparisons below would mean nothing if two of the fonts were the same.
    ASSERT_TRUE(e.yellow != e.normal && e.grey != e.normal && e.yellow != e.grey);
    EXPECT_EQ(uint32_t(FONT_getattr(e.yellow, 8)), 0xffffff00u);
    EXPECT_EQ(uint32_t(FONT_getattr(e.grey, 8)), 0xff505050u);
    for (const Case &c : cases) {
        OVERLAY_SetTextColour(c.argb);
        const FontRecord *want = c.font[0] == 'g' ? e.grey : c.font[0] == 'y' ? e.yellow : e.normal;
        EXPECT_EQ(OverlayText.font, want) << std::hex << c.argb;
    }
}

TEST_F(OverlayText_, TranslucencyFlagAndRule) {
    // The call answers the value from before it, so switching on gives 0 and the later switch off
    // gives 1.
    EXPECT_EQ(OVERLAY_SetTranslucent(1), 0);
    EXPECT_EQ(OVERLAY_SetTranslucent(-1), 1);   // only asks
    EXPECT_EQ(OVERLAY_SetTranslucent(-1), 1);
    EXPECT_EQ(OVERLAY_ApplyTranslucency(0xff123456), 0x80123456u);
    // The alpha is replaced, not scaled, so applying the rule twice changes nothing more, and an
    // alpha of 0 becomes 0x80 as well.
    EXPECT_EQ(OVERLAY_ApplyTranslucency(OVERLAY_ApplyTranslucency(0x00abcdef)), 0x80abcdefu);
    EXPECT_EQ(OVERLAY_SetTranslucent(0), 1);
    EXPECT_EQ(OVERLAY_ApplyTranslucency(0x12345678), 0x12345678u);
}

TEST_F(OverlayText_, DrawersByStyleLevel) {
    // Measured rather than written down, so the expected positions follow the generated font.
    const int32_t w = OVTEXT_Width("Ab");
    ASSERT_GT(w, 0);
    EXPECT_EQ(OVTEXT_Width(nullptr), 0);
    EXPECT_EQ(OVTEXT_Width(""), 0);
    auto run = [] {
        OVTEXT_DrawLeft("Ab", 100, 10);
        OVTEXT_DrawCentred("Ab", 100, 20);
        OVTEXT_DrawRight("Ab", 100, 30);
        OVTEXT_DrawShadow("Ab", 100, 40);
        OVTEXT_DrawCentredShadow("Ab", 100, 50);
        OVTEXT_DrawRightShadow("Ab", 100, 60);
    };
    const std::string t = " #ffffffff 'Ab'\n";
    auto at = [&](int32_t x, int32_t y) { return "text " + std::to_string(x) + "," + std::to_string(y) + t; };
    SceneFlags.overlaytext = 0;
    run();
    // At level 0 the six styled drawers leave no line, so this is the one text found by take().
    OVTEXT_Draw("Ab", 5, 6);   // whatever the level
    EXPECT_EQ(take(), at(5, 6));
    SceneFlags.overlaytext = 1;
    run();
    EXPECT_EQ(take(), at(100, 10) + at(100 - w / 2, 20) + at(100 - w, 30) + at(100, 40) + at(100 - w / 2, 50) +
                          at(100 - w, 60));
    SceneFlags.overlaytext = 2;
    run();
    // At level 2 the shadow copy comes first, two pixels right and down, and the text is drawn
    // over it. Both lines record the same colour, so only position and order tell them apart. The
    // other three drawers act as at level 1.
    EXPECT_EQ(take(), at(100, 10) + at(100 - w / 2, 20) + at(100 - w, 30) + at(102, 42) + at(100, 40) +
                          at(102 - w / 2, 52) + at(100 - w / 2, 50) + at(102 - w, 62) + at(100 - w, 60));
}

TEST(OverlayOrdinal, SuffixesAsWritten) {
    struct Case {
        int32_t n;
        const char *text;
    } cases[] = {{1, "1ST"},   {2, "2ND"},   {3, "3RD"},   {4, "4th"},     {11, "11th"},   {12, "12th"},
                 {13, "13th"}, {21, "21ST"}, {22, "22ND"}, {101, "101ST"}, {111, "111th"}, {0, "0th"}};
    // The last two digits decide: 11 to 13 take "th", and so does 111, while 101 ends in 01 and
    // takes "ST".
    for (const Case &c : cases) {
        char b[16];
        OVERLAY_Ordinal(b, c.n);
        EXPECT_STREQ(b, c.text);
    }
}

TEST_F(OverlayText_, PositionTextFromTheField) {
    // Side 0's actor 3 holds roster slot 7 at the mound; slot 7's card is an outfielder.
    PLAYERDB_SetCardField(&GameArea.cards[0][7], 9, 6);
    PLAYERDB_SetCardField(&GameArea.cards[0][8], 9, 1);
    // Every actor is first moved to slot 24, so slots 7, 8 and 9 are held just by the actors
    // placed below, and slot 10 by none.
    for (int32_t k = 0; k < 20; ++k) ACTOR_SetSideSlot(&GameArea.actors[k], k / 10, 24);
    ACTOR_SetSideSlot(&GameArea.actors[3], 0, 7);
    GameArea.actors[3].position = 1;
    ACTOR_SetSideSlot(&GameArea.actors[4], 0, 8);
    GameArea.actors[4].position = 1;
    ACTOR_SetSideSlot(&GameArea.actors[5], 0, 9);
    GameArea.actors[5].position = 4;
    char b[4];
    OVERLAY_PositionText(b, 0, 7);
    EXPECT_STREQ(b, "PH");   // a position player at the mound
    OVERLAY_PositionText(b, 0, 8);
    // Same spot as slot 7, but this card carries 1, a pitcher.
    EXPECT_STREQ(b, "P");
    OVERLAY_PositionText(b, 0, 9);
    EXPECT_STREQ(b, "SS");
    OVERLAY_PositionText(b, 0, 10);
    EXPECT_STREQ(b, "-");    // on no actor
    OVERLAY_PositionText(b, 2, 7);
    // There is no side 2, and the answer is the dash instead of a read past the sides.
    EXPECT_STREQ(b, "-");
    GameArea.status.contest = 1;   // the contest reads the roster entry
    OVERLAY_PositionText(b, 0, 7);
    // The card's 6 decides now, though the actor at the mound still gave "PH" for the same slot
    // above.
    EXPECT_STREQ(b, "LF");
}

TEST_F(OverlayText_, ProjectPointsAtMostAHundred) {
    ViewBlock v{};
    v.eyey = 100;
    v.eyez = -1000;
    v.halfh = LENS_NORMALH;
    v.halfv = LENS_HALFV;
    VIEW_Set(&v);
    // Room for 121 results though 100 are expected, so a write past the limit lands on the marked
    // pair and is seen.
    int32_t points[3 * 120] = {}, out[2 * 121];
    for (int32_t i = 0; i < 120; ++i) points[3 * i + 2] = 100 * i;
    out[200] = out[201] = 12345;
    EXPECT_EQ(OVERLAY_ProjectPoints(120, points, out), 100);
    EXPECT_EQ(out[200], 12345);   // nothing written past 100 points
    EXPECT_EQ(out[201], 12345);
    // The eye and the points share x = 0, so the column is half of 640.
    EXPECT_EQ(out[0], 320);       // a point straight ahead is at the centre column
    EXPECT_EQ(OVERLAY_ProjectPoints(0, points, out), 0);
}

TEST_F(OverlayText_, MissingOrDamagedFontFallsBackByName) {
    OVERLAY_FreeFonts();
    // Begins like a font file but has no valid body, so both kinds of failure are covered: a
    // damaged file here and an absent one below.
    data.write("font640.ffn", std::string("FNTF broken"));
    std::remove(data.nativepath("font800.ffn").c_str());
    testing::internal::CaptureStderr();
    OVERLAY_InitText();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("font640.ffn"), std::string::npos);
    EXPECT_NE(err.find("font800.ffn"), std::string::npos);
    EXPECT_EQ(OverlayFontSet[2].file, nullptr);
    EXPECT_EQ(OverlayFontSet[2].normal, OverlayFontSet[1].normal);   // the nearest, the smaller first
    // Set 2 has no file of its own either, so set 3 goes on to the larger neighbour.
    EXPECT_EQ(OverlayFontSet[3].normal, OverlayFontSet[4].normal);
    OVERLAY_InitFonts(640, 480);
    EXPECT_GT(OVTEXT_Width("TEST"), 0);
    OVERLAY_FreeFonts();
    // With these gone too, no file is left to load, and each set falls back to the built-in
    // default font.
    for (int32_t w : {320, 512, 1152}) std::remove(data.nativepath("font" + std::to_string(w) + ".ffn").c_str());
    testing::internal::CaptureStderr();
    OVERLAY_InitText();
    // Ends the capture; the messages themselves are not compared this time.
    testing::internal::GetCapturedStderr();
    for (const OverlayFontEntry &e : OverlayFontSet) EXPECT_EQ(e.normal, FONT_defaultfont());
    OVERLAY_InitFonts(640, 480);
    EXPECT_GT(OVTEXT_Width("TEST"), 0);
}

// The five generated fonts: whole files the check takes, every code the
// overlays write, sheets the 3D driver's font page holds, sizes growing
// with the design width.
TEST(InGameFonts, GeneratedSetIsComplete) {
    const std::vector<ToolEntry> fonts = GEN_InGameFonts();
    ASSERT_EQ(fonts.size(), 5u);
    int32_t previous = 0;
    for (int32_t i = 0; i < 5; ++i) {
        const ToolEntry &f = fonts[size_t(i)];
        EXPECT_EQ(f.name, "font" + std::to_string(OVERLAY_FONTWIDTHS[i]) + ".ffn");
        // Asserted, because the reads below follow offsets taken from the file itself.
        ASSERT_EQ(checkfontfile(f.data.data(), uint32_t(f.data.size())), 1) << f.name;
        const uint32_t sheet = get_le32(&f.data[28]);
        EXPECT_EQ(f.data[sheet], 122) << f.name;   // 4 bits a pixel
        EXPECT_LE(get_le16(&f.data[sheet + 4]), 256u) << f.name;
        EXPECT_LE(get_le16(&f.data[sheet + 6]), 256u) << f.name;
        std::vector<uint32_t> codes;
        for (uint32_t c = 0x20; c <= 0x7e; ++c) codes.push_back(c);
        // The picture characters; together with the printable codes and 0x90 to 0x99 they make 95
        // + 7 + 10 = 112 codes.
        for (uint32_t c : {0x80u, 0x84u, 0x85u, 0x86u, 0x87u, 0x88u, 0x89u}) codes.push_back(c);
        for (uint32_t c = 0x90; c <= 0x99; ++c) codes.push_back(c);
        std::vector<uint32_t> held;
        const uint32_t table = get_le32(&f.data[20]);
        // The glyph count is the 16-bit value at byte 10 and the table starts at the offset stored
        // at byte 20. Entries are 11 bytes long with the code in the first two, so glyph 2 is read
        // at table + 22.
        for (uint32_t k = 0; k < get_le16(&f.data[10]); ++k) held.push_back(get_le16(&f.data[table + 11 * k]));
        // Comparing the whole lists also rules out extra codes and a different order.
        EXPECT_EQ(held, codes) << f.name;
        EXPECT_GT(GEN_InGameFontHeights[i], previous);
        previous = GEN_InGameFontHeights[i];
    }
}
