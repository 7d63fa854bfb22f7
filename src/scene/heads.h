// The players' faces and jersey backs: what each head shows (skin, hair,
// face style, helmet or mask) and when it must be drawn again, and the
// lettering of a jersey back (name and number, mirrored for left-handed
// players). The keys and dirty marks live in the scene's records, never in
// the game area.
#pragma once
#include <cstdint>

struct FieldActor;
struct ShapeHeader;
struct Window;

// What a head shows, from the card and the side.
struct HeadLook {
    int32_t skin;                // 0..2, with 1 and 2 exchanged from the card
    int32_t hairpalette;         // 0..4
    int32_t bald;
    int32_t batting;
    int32_t mask;                // the fielding catcher
    const char *parts[6];        // drawn in order, null ending
};
// skinfield, hairfield and face style as the card holds them.
HeadLook HEAD_Compose(uint32_t skinfield, uint32_t hairfield, uint32_t facestyle, int32_t batting, int32_t slot);

// The seven words a head was last drawn with.
struct HeadKey {
    uint32_t fielding, skin, face, hair, number, lefty, bat;
};
HeadKey HEAD_KeyOf(const FieldActor *actor);
extern HeadKey HeadKeyCache[20];
// Marks the head dirty (SceneHeadDirty) when the key changed; stores it.
void HEAD_CheckAppearance(int32_t player);

// Jersey lettering.
int32_t LETTER_TextWidth(const char *text, const ShapeHeader *const letters[26]);
// The name as the jersey shows it: upper-cased, " JR" cut, cut to the last
// name when wider than width, reversed when mirrored; only 'A'..'Z' and
// space are kept.
void JERSEY_Name(const char *name, int32_t width, int32_t mirrored, const ShapeHeader *const letters[26],
                 char out[32]);
// The digits' places: count 0 (no number, 100 and up), 1 or 2.
struct JerseyDigits {
    int32_t count;
    int32_t digit[2], x[2];
};
JerseyDigits JERSEY_Digits(int32_t number, int32_t x, int32_t mirrored);
// Draws the back into the current window at (x, y) from side's images.
void JERSEY_DrawBack(const FieldActor *actor, int32_t set, int32_t width, int32_t x, int32_t y);
