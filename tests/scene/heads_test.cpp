// Heads and jersey backs: the composition of a face from the card, the key
// that decides when a head is drawn again, and the lettering of a back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ballgame/actors.h"
#include "ballgame/gamestate.h"
#include "motion/anim.h"
#include "scene/heads.h"
#include "scene/scene.h"
#include "win/window.h"

namespace {

std::vector<std::string> parts(const HeadLook &h) {
    std::vector<std::string> out;
    for (const char *p : h.parts)
        if (p) out.push_back(p);
    return out;
}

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
    for (uint32_t f = 0; f < 16; ++f) EXPECT_EQ(parts(HEAD_Compose(0, 1, f, 0, 3)).size(), 1 + counts[f]) << f;
}

TEST(Heads, RedrawnOnlyWhenTheKeyChanges) {
    std::memset(&GameArea, 0, sizeof GameArea);
    FieldActor &a = GameArea.actors[4];
    a.card = uint32_t(offsetof(GameState, cards) + 3 * sizeof(PlayerCard));
    GameArea.cards[0][3].w[1] = 2u << 16 | 7u << 3 | 1u;
    HEAD_CheckAppearance(4);
    SceneHeadDirty[4] = 0;
    HEAD_CheckAppearance(4);
    EXPECT_EQ(SceneHeadDirty[4], 0) << "the same look";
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
    Letters() {
        for (int32_t i = 0; i < 26; ++i) {
            shapes[i].width = uint16_t(3 + i);
            table[i] = &shapes[i];
        }
    }
};

TEST(Jerseys, NamesAreUpperCasedCutAndMirrored) {
    Letters l;
    EXPECT_EQ(LETTER_TextWidth("AB C", l.table), 4 + 5 + 4 + 6);
    EXPECT_EQ(LETTER_TextWidth("A1b", l.table), 4) << "below 'A' counts nothing; only capitals are letters";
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

TEST(Jerseys, DigitPlaces) {
    struct Case { int32_t number, mirrored, count, d0, x0, d1, x1; } cases[] = {
        {7, 0, 1, 7, 117, 0, 0}, {7, 1, 1, 7, 117, 0, 0}, {0, 0, 1, 0, 117, 0, 0},
        {42, 0, 2, 4, 108, 2, 130}, {42, 1, 2, 4, 130, 2, 104}, {99, 0, 2, 9, 108, 9, 130},
        {100, 0, 0, 0, 0, 0, 0}, {127, 1, 0, 0, 0, 0, 0}, {-1, 0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const JerseyDigits d = JERSEY_Digits(c.number, 100, c.mirrored);
        EXPECT_EQ(d.count, c.count) << c.number;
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
