// Heads and jersey backs: the composition of a face from the card, the key
// that decides when a head is drawn again, and the lettering of a back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ballgame/actors.h"
#include "cmn/memory.h"
#include "ballgame/gamestate.h"
#include "motion/anim.h"
#include "scene/heads.h"
#include "scene/scene.h"
#include "scene/teamtex.h"
#include "win/draw2d.h"
#include "win/window.h"

namespace {

// Unused places in the list are null and are skipped; copying into strings makes the comparison go
// by text, not by pointer.
std::vector<std::string> parts(const HeadLook &h) {
    std::vector<std::string> out;
    for (const char *p : h.parts)
        if (p) out.push_back(p);
    return out;
}

// In these rows hair 1 to 5 gives the palette one below it, while hair 0 and 6 both give a bald
// head with palette 2. Skins 3 and 5 come out like 0 and 2, and the base part is Hblk just where
// the resulting skin is 1.
TEST(Heads, CompositionBySkinHairFaceAndSide) {
    struct Case {
        uint32_t skin, hair, face;
        int32_t batting, slot;
        int32_t wantskin, wantpalette, bald, mask;
        std::vector<std::string> parts;
    } cases[] = {
        {0, 1, 0, 0, 3, 0, 0, 0, 0, {"Hwht"}},
        {1, 2, 1, 0, 3, 2, 1, 0, 0, {"Hwht", "Hmou"}},             // skin 1 and 2 exchanged
        {2, 0, 7, 0, 3, 1, 2, 1, 0, {"Hblk", "Hbld", "Hbrd"}},     // hair 0: bald, palette 2
        {5, 6, 9, 1, 3, 1, 2, 1, 0, {"Hblk", "Hbld", "Hsde", "Hmou", "Hhlm"}},   // batting: the helmet
        {3, 5, 14, 0, 0, 0, 4, 0, 1, {"Hwht", "Hmou", "Hcgo", "Hms1", "Hms2"}},   // the fielding catcher's mask
        {3, 5, 15, 1, 0, 0, 4, 0, 0, {"Hwht", "Hhlm"}},            // the same player batting
        {0, 4, 13, 0, 5, 0, 3, 0, 0, {"Hwht", "Hsde", "Hlmu"}},
    };
    for (const Case &c : cases) {
        const HeadLook h = HEAD_Compose(c.skin, c.hair, c.face, c.batting, c.slot);
        EXPECT_EQ(h.skin, c.wantskin) << c.skin;
        EXPECT_EQ(h.hairpalette, c.wantpalette) << c.hair;
        EXPECT_EQ(h.bald, c.bald) << c.hair;
        EXPECT_EQ(h.mask, c.mask);
        EXPECT_EQ(parts(h), c.parts) << c.face;
    }
    // Every face style names its parts (none for 0 and 15).
    const size_t counts[16] = {0, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 0};
    // Skin 0 with hair 1, fielding in slot 3, adds no bald, helmet or mask part, so the list is
    // the base head plus the parts of the face. Style 9, for instance, gives 1 + 2 = 3.
    for (uint32_t f = 0; f < 16; ++f) EXPECT_EQ(parts(HEAD_Compose(0, 1, f, 0, 3)).size(), 1 + counts[f]) << f;
}

TEST(Heads, RedrawnOnlyWhenTheKeyChanges) {
    std::memset(&GameArea, 0, sizeof GameArea);
    FieldActor &a = GameArea.actors[4];
    // The card is a byte offset from the start of GameState, not a pointer; this one leads to
    // cards[0][3], which is filled next.
    a.card = uint32_t(offsetof(GameState, cards) + 3 * sizeof(PlayerCard));
    GameArea.cards[0][3].w[1] = 2u << 16 | 7u << 3 | 1u;
    // The first check only stores the key for the present look. The flag is cleared after it so
    // that the second check shows whether an unchanged look asks for a redraw.
    HEAD_CheckAppearance(4);
    SceneHeadDirty[4] = 0;
    HEAD_CheckAppearance(4);
    EXPECT_EQ(SceneHeadDirty[4], 0) << "the same look";
    // The changes pile up, as none is undone before the next. Each must therefore alter the key
    // left by the one before it; the last turns number 7 into 6 by flipping its lowest bit, bit 3
    // of the word.
    struct Change { const char *what; void (*apply)(FieldActor &); } changes[] = {
        {"a switch hitter crosses the plate", [](FieldActor &x) { x.anim.animFlags ^= ANIMF_MIRROR; }},
        {"he takes the bat", [](FieldActor &x) { x.anim.animFlags ^= ANIMF_BAT; }},
        {"the sides change", [](FieldActor &) { GameArea.status.battingside ^= 1; }},
        {"a new number", [](FieldActor &) { GameArea.cards[0][3].w[1] ^= 1u << 3; }},
    };
    for (const Change &c : changes) {
        c.apply(a);
        HEAD_CheckAppearance(4);
        EXPECT_EQ(SceneHeadDirty[4], 1) << c.what;
        SceneHeadDirty[4] = 0;
    }
    std::memset(&GameArea, 0, sizeof GameArea);
}

// Letters 'A'..'Z' of widths 3..28.
struct Letters {
    ShapeHeader shapes[26] = {};
    const ShapeHeader *table[26];
    // The table points into the object's own shapes, so a copied Letters would still refer to the
    // original. Widths run A = 3, B = 4, C = 5 and so on to Z = 28.
    Letters() {
        for (int32_t i = 0; i < 26; ++i) {
            shapes[i].width = uint16_t(3 + i);
            table[i] = &shapes[i];
        }
    }
};

TEST(Jerseys, NamesAreUpperCasedCutAndMirrored) {
    Letters l;
    // Each letter counts its width plus one column of gap and a space counts 4, so the sum is 19.
    EXPECT_EQ(LETTER_TextWidth("AB C", l.table), 4 + 5 + 4 + 6);
    EXPECT_EQ(LETTER_TextWidth("A1b", l.table), 4) << "below 'A' counts nothing; only capitals are letters";
    // With these widths "ABE ZETA" measures 17 + 4 + 64 = 85, over the 30 allowed, so the first
    // name goes. "ZETA" alone still measures 64 and is kept whole: the cut happens once and
    // promises no fit. The "Jr" goes in either case of its first letter, and mirroring reverses
    // the finished text.
    struct Case { const char *name; int32_t width, mirrored; const char *shown; } cases[] = {
        {"Ab Cd", 100, 0, "AB CD"},
        {"Ab Cd Jr", 100, 0, "AB CD"},
        {"Ab Cd jr", 100, 1, "DC BA"},
        {"Abe Zeta", 30, 0, "ZETA"},              // too wide: the last name only
        {"J\xc3\xa9r\xc3\xb4me O'Day", 200, 0, "JRME ODAY"},   // accents and marks are not drawn
        {"", 50, 0, ""},
    };
    for (const Case &c : cases) {
        char out[32];
        JERSEY_Name(c.name, c.width, c.mirrored, l.table, out);
        EXPECT_STREQ(out, c.shown) << c.name;
    }
}

// With the back at x = 100, a lone digit sits 17 in, mirrored or not. Two digits sit at 8 and 30;
// mirrored, the tens move to 30 and the ones to 4, while digit[0] remains the tens. Numbers
// outside 0 to 99 give no digits.
TEST(Jerseys, DigitPlaces) {
    struct Case { int32_t number, mirrored, count, d0, x0, d1, x1; } cases[] = {
        {7, 0, 1, 7, 117, 0, 0}, {7, 1, 1, 7, 117, 0, 0}, {0, 0, 1, 0, 117, 0, 0},
        {42, 0, 2, 4, 108, 2, 130}, {42, 1, 2, 4, 130, 2, 104}, {99, 0, 2, 9, 108, 9, 130},
        {100, 0, 0, 0, 0, 0, 0}, {127, 1, 0, 0, 0, 0, 0}, {-1, 0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const JerseyDigits d = JERSEY_Digits(c.number, 100, c.mirrored);
        EXPECT_EQ(d.count, c.count) << c.number;
        // Entries beyond the count are not compared, so the zeros in the table are only fillers.
        if (d.count > 0) {
            EXPECT_EQ(d.digit[0], c.d0) << c.number;
            EXPECT_EQ(d.x[0], c.x0) << c.number;
        }
        if (d.count > 1) {
            EXPECT_EQ(d.digit[1], c.d1) << c.number;
            EXPECT_EQ(d.x[1], c.x1) << c.number;
        }
    }
}

}  // namespace

namespace {

// A jersey drawn into a window: letters of one colour each, digits of
// another, on a blank back; the contest and the lettering flag decide what
// is drawn.
struct Back : ::testing::Test {
    std::vector<Window *> windows;
    Window *target = nullptr;
    JerseyImages saved[2];
    int32_t lettering[2];
    GameTexture blank;
    // Makes a window of one colour and records it for TearDown. The jersey tables keep pointers to
    // these shapes, so the windows have to live until the test is over. No window is current on
    // return.
    Window *make(int32_t w, int32_t h, uint32_t colour) {
        Window *x = createwindow(w, h, 32, 0);
        setcurrentwindow(x);
        fillclip(colour);
        clearcurrentwindow();
        windows.push_back(x);
        return x;
    }
    void SetUp() override {
        // TearDown leaves the memory up, so a later test in the same process finds it already
        // there.
        if (!memisinitialised()) initdefaultmem();
        RowTableWords = 14336;
        initrow();
        HalSelectWindow = nullptr;
        std::memcpy(saved, TeamJerseys, sizeof saved);
        std::memcpy(lettering, TeamLettering, sizeof lettering);
        blank = GameTextureTable[0];
        std::memset(&GameArea, 0, sizeof GameArea);
        // The colour names the glyph: letters carry their place in the alphabet, so A is 1 and O
        // is f, and digits carry 0x100 plus their value, so 4 is 104.
        for (int32_t i = 0; i < 26; ++i)
            TeamJerseys[0].letters[i] = reinterpret_cast<ShapeHeader *>(make(3, 4, 0xFF000000u | uint32_t(i + 1))->shape);
        for (int32_t i = 0; i < 10; ++i)
            TeamJerseys[0].digits[i] = reinterpret_cast<ShapeHeader *>(make(2, 3, 0xFF000100u | uint32_t(i))->shape);
        GameTextureTable[0].shape = reinterpret_cast<ShapeHeader *>(make(48, 32, 0xFFFFFFFF)->shape);
        TeamLettering[0] = 1;
        FieldActor &a = GameArea.actors[3];
        // Side 0 and slot 2 have to match the indices used for the name and the card below, or the
        // back would be lettered from empty entries.
        ACTOR_SetSideSlot(&a, 0, 2);
        std::strcpy(GameArea.names[0][2], "Bo Cab Jr");
        a.card = uint32_t(offsetof(GameState, cards) + 2 * sizeof(PlayerCard));
        // The number starts at bit 3 of this word.
        GameArea.cards[0][2].w[1] = 42u << 3;
        target = make(64, 40, 0xFF808080);
    }
    void TearDown() override {
        clearcurrentwindow();
        for (Window *w : windows) removewindow(w);
        std::memcpy(TeamJerseys, saved, sizeof saved);
        std::memcpy(TeamLettering, lettering, sizeof lettering);
        GameTextureTable[0] = blank;
        freerow();
        std::memset(&GameArea, 0, sizeof GameArea);
    }
    // The colours along a row of the drawn back, one per pixel that is not the blank's.
    std::string row(int32_t y) {
        // Each entry is the column and the colour in hex. The target's grey is not skipped, so an
        // empty result also proves that the blank back was drawn over it.
        std::string s;
        setcurrentwindow(target);
        for (int32_t x = 0; x < 48; ++x) {
            const uint32_t c = readpixel(x, y) & 0xFFFFFF;
            if (c == 0xFFFFFF) continue;
            char t[16];
            std::snprintf(t, sizeof t, "%d:%x ", x, c);
            s += t;
        }
        clearcurrentwindow();
        return s;
    }
    void draw() {
        setcurrentwindow(target);
        JERSEY_DrawBack(&GameArea.actors[3], 0, 48, 0, 0);
        clearcurrentwindow();
    }
};

TEST_F(Back, NameAndNumberInPlace) {
    draw();
    // "BO CAB" (" JR" cut): 3 + 1 a letter, 4 the space: 24 wide, centred on 24.
    EXPECT_EQ(row(6), "12:2 13:2 14:2 16:f 17:f 18:f 24:3 25:3 26:3 28:1 29:1 30:1 32:2 33:2 34:2 ");
    const std::string number = row(20);
    EXPECT_NE(number.find("8:104 "), std::string::npos) << number;    // tens at x + 8
    EXPECT_NE(number.find("30:102 "), std::string::npos) << number;   // ones at x + 30
}

TEST_F(Back, TheContestLettersOnlyTheBattingSide) {
    GameArea.status.contest = 1;
    // The player belongs to side 0, so with side 1 batting his back stays blank; the switch to
    // side 0 below brings the lettering back.
    GameArea.status.battingside = 1;
    draw();
    EXPECT_EQ(row(6), "");
    EXPECT_EQ(row(20), "");
    GameArea.status.battingside = 0;
    draw();
    EXPECT_NE(row(6), "");
}

TEST_F(Back, WithoutLetteringTheNumberMovesUp) {
    // The digits keep their columns but start higher, so the tens digit now shows in row 14, where
    // the lettered back is read at row 20.
    TeamLettering[0] = 0;
    draw();
    EXPECT_EQ(row(6), "");
    EXPECT_NE(row(14).find("8:104 "), std::string::npos) << row(14);
}

}  // namespace
