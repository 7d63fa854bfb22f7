/*
 * Keeps the jersey backs of the twenty actors in step with their players. HEAD_UpdateTextures runs
 * each frame: it compares a small key per actor with HeadKeyCache, and where SceneHeadDirty is
 * raised it draws the blank back, name and number into that actor's part of a texture. Drawing
 * goes to the current window, so the texture's window is made current around it. HEAD_Compose
 * separately turns card fields into an ordered list of head part names.
 */
#include "scene/heads.h"

#include <cstdio>
#include <cstring>

#include "ballgame/actors.h"
#include "ballgame/gamestate.h"
#include "motion/anim.h"
#include "scene/model.h"
#include "scene/passes.h"
#include "scene/scene.h"
#include "scene/teamtex.h"
#include "scene/textures.h"
#include "scene/view.h"
#include "win/shape.h"
#include "win/window.h"

HeadKey HeadKeyCache[20];

namespace {

const PlayerCard *cardof(const FieldActor *a) {
    const uint32_t c = a->card;
    // card is a byte offset into GameArea and is accepted only when a whole record lies within the
    // cards array. Callers must handle the null.
    if (c < offsetof(GameState, cards) || c + sizeof(PlayerCard) > offsetof(GameState, cards) + sizeof GameArea.cards)
        return nullptr;
    return reinterpret_cast<const PlayerCard *>(reinterpret_cast<const uint8_t *>(&GameArea) + c);
}

// c must be 'A' to 'Z', as it indexes the table directly. A missing table or letter counts as
// width 0.
int32_t glyphwidth(const ShapeHeader *const letters[26], char c) {
    const ShapeHeader *s = letters ? letters[c - 'A'] : nullptr;
    return s ? s->width : 0;
}

}  // namespace

HeadLook HEAD_Compose(uint32_t skinfield, uint32_t hairfield, uint32_t style, int32_t batting, int32_t slot) {
    static const char *const faces[16][2] = {
        {}, {"Hmou"}, {"Hlmu"}, {"Hgoa"}, {"Hcgo"}, {"Hsht"}, {"Hsde"}, {"Hbrd"},
        {"Hmou", "Hsht"}, {"Hsde", "Hmou"}, {"Hsde", "Hsht"}, {"Hsde", "Hgoa"}, {"Hsde", "Hcgo"}, {"Hsde", "Hlmu"},
        {"Hmou", "Hcgo"}, {},
    };
    HeadLook h = {};
    // The remainder is remapped, not used as it stands: a field of 7 gives remainder 1 and so skin
    // 2.
    static const int32_t skins[3] = {0, 2, 1};
    h.skin = skins[skinfield % 3];
    const int32_t hair = int32_t(hairfield % 6);
    h.bald = hair == 0;
    h.hairpalette = hair == 0 ? 2 : hair - 1;
    h.batting = batting;
    // Only slot 0 in the field wears the mask, so mask and batting helmet never appear together.
    h.mask = slot == 0 && !batting;
    // Parts are listed from the base head through bald and face parts to the headgear, six names
    // at most. Styles 0 and 15 add no face part.
    int32_t n = 0;
    h.parts[n++] = h.skin == 1 ? "Hblk" : "Hwht";
    if (h.bald) h.parts[n++] = "Hbld";
    for (const char *p : faces[style & 15])
        if (p) h.parts[n++] = p;
    if (h.mask) {
        h.parts[n++] = "Hms1";
        h.parts[n++] = "Hms2";
    } else if (batting) {
        h.parts[n++] = "Hhlm";
    }
    return h;
}

HeadKey HEAD_KeyOf(const FieldActor *a) {
    // Zeroed first, so an actor without a card still gets a defined key, with skin, face, hair and
    // number 0.
    HeadKey k = {};
    const PlayerCard *c = cardof(a);
    k.fielding = uint32_t(ACTOR_Side(a)) != uint32_t(GameArea.status.battingside & 1);
    if (c) {
        k.skin = c->w[1] >> 16 & 7;
        k.face = c->w[2] >> 28 & 15;
        k.hair = c->w[1] & 7;
        k.number = c->w[1] >> 3 & 0x7F;
    }
    k.lefty = (a->anim.animFlags & ANIMF_MIRROR) != 0;
    k.bat = (a->anim.animFlags & ANIMF_BAT) != 0;
    return k;
}

void HEAD_CheckAppearance(int32_t player) {
    if (player < 0 || player >= 20) return;
    const HeadKey k = HEAD_KeyOf(&GameArea.actors[player]);
    // Compares the whole key as bytes, so a change in any field raises the flag. This function
    // never lowers it; HEAD_UpdateTextures does so when it takes the redraw up.
    if (std::memcmp(&k, &HeadKeyCache[player], sizeof k) != 0) SceneHeadDirty[player] = 1;
    HeadKeyCache[player] = k;
}

// A space counts 4 and a letter its width plus 1, the same advances JERSEY_DrawBack makes; change
// both together or names will sit off centre. Two letters 7 wide with a space between measure 20.
int32_t LETTER_TextWidth(const char *text, const ShapeHeader *const letters[26]) {
    int32_t w = 0;
    for (const char *p = text; *p; ++p) {
        if (*p == ' ') w += 4;
        else if (*p >= 'A' && *p <= 'Z') w += glyphwidth(letters, *p) + 1;
    }
    return w;
}

void JERSEY_Name(const char *name, int32_t width, int32_t mirrored, const ShapeHeader *const letters[26],
                 char out[32]) {
    char s[32] = {};
    std::strncpy(s, name ? name : "", 31);
    for (char &c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    size_t n = std::strlen(s);
    // The suffix goes before the width test, since the shortening below keeps the last word: "KEN
    // SMITH JR" becomes "KEN SMITH" and, if still too wide, "SMITH" rather than "JR".
    if (n >= 3 && std::strcmp(s + n - 3, " JR") == 0) s[n -= 3] = 0;
    if (LETTER_TextWidth(s, letters) > width) {
        const char *last = std::strrchr(s, ' ');
        if (last) std::memmove(s, last + 1, std::strlen(last + 1) + 1);
    }
    // Only letters and spaces are drawn; the rest (digits, accents,
    // punctuation) is dropped here so that widths and mirroring agree.
    int32_t k = 0;
    for (const char *p = s; *p; ++p)
        if (*p == ' ' || (*p >= 'A' && *p <= 'Z')) out[k++] = *p;
    out[k] = 0;
    // Mirrored backs get the letters in reverse order, to go with the mirrored letter shapes
    // JERSEY_DrawBack picks.
    if (mirrored)
        for (int32_t i = 0, j = k - 1; i < j; ++i, --j) {
            const char t = out[i];
            out[i] = out[j];
            out[j] = t;
        }
}

JerseyDigits JERSEY_Digits(int32_t number, int32_t x, int32_t mirrored) {
    JerseyDigits d = {};
    if (number < 0 || number > 99) return d;   // the digit tables serve two digits: 100 and up show none
    if (number < 10) {
        d.count = 1;
        d.digit[0] = number;
        d.x[0] = x + 17;
        return d;
    }
    d.count = 2;
    d.digit[0] = number / 10;
    d.digit[1] = number % 10;
    // Mirroring swaps the two places: 27 puts the 2 at x + 8 and the 7 at x + 30, or mirrored the
    // 2 at x + 30 and the 7 at x + 4. A single digit stays at x + 17 either way.
    d.x[0] = mirrored ? x + 30 : x + 8;
    d.x[1] = mirrored ? x + 4 : x + 30;
    return d;
}

void JERSEY_DrawBack(const FieldActor *a, int32_t set, int32_t width, int32_t x, int32_t y) {
    set &= 1;
    const int32_t mirrored = (a->anim.animFlags & ANIMF_MIRROR) != 0;
    const GameTexture &blank = GameTextureTable[set ? TEAMTEX_SETPARTS : 0];
    // The blank goes down first and covers the previous name and number.
    if (blank.shape) drawshape(blank.shape, x, y);
    const GameStatus &s = GameArea.status;
    // In a contest, actors not on the batting side keep the blank back.
    if (s.contest && uint32_t(ACTOR_Side(a)) != uint32_t(s.battingside & 1)) return;
    const JerseyImages &j = TeamJerseys[set];
    const bool names = TeamLettering[set] != 0;
    if (names) {
        const int32_t side = ACTOR_Side(a), slot = ACTOR_RosterSlot(a);
        const char *name = slot < GAME_ROSTER ? GameArea.names[side][slot] : "";
        char raw[33] = {};
        std::memcpy(raw, name, 32);
        char text[32];
        JERSEY_Name(raw, width, mirrored, j.letters, text);
        const int32_t tw = LETTER_TextWidth(text, j.letters);
        // Half the text is capped at half the back, so a name that is still too wide starts at x
        // and never left of it. With width 48 and text 30 it starts at x + 9.
        const int32_t half = (tw / 2 < width / 2) ? tw / 2 : width / 2;
        int32_t at = x + width / 2 - half;
        for (const char *p = text; *p; ++p) {
            if (*p == ' ') {
                at += 4;
                continue;
            }
            const int32_t g = *p - 'A';
            const ShapeHeader *shape = mirrored && j.mirroredletters[g]
                                           ? reinterpret_cast<const ShapeHeader *>(j.mirroredletters[g]->shape)
                                           : j.letters[g];
            if (shape) drawshapealpha(shape, at, y + 6);
            // Advances by the plain letter's width even when the mirrored shape was drawn, to
            // agree with LETTER_TextWidth.
            at += glyphwidth(j.letters, *p) + 1;
        }
    }
    const PlayerCard *c = cardof(a);
    // Without a card the number is -1, for which JERSEY_Digits returns a count of zero.
    const JerseyDigits d = JERSEY_Digits(c ? int32_t(c->w[1] >> 3 & 0x7F) : -1, x, mirrored);
    for (int32_t i = 0; i < d.count; ++i) {
        const int32_t g = d.digit[i];
        const ShapeHeader *shape = mirrored && j.mirroreddigits[g]
                                       ? reinterpret_cast<const ShapeHeader *>(j.mirroreddigits[g]->shape)
                                       : j.digits[g];
        if (shape) drawshapekey(shape, d.x[i], y + (names ? 20 : 14));
    }
}

namespace {
bool WarnedNoHeadArt;
}

// Each frame: a player whose look changed has his jersey back drawn again
// into its part of the team page. The faces need the head art, which no
// install has yet: the head part keeps its page's image, said once.
void HEAD_UpdateTextures() {
    for (int32_t p = 0; p < 20; ++p) {
        const FieldActor &a = GameArea.actors[p];
        // An inactive actor's key is not refreshed, so a change made meanwhile is noticed once he
        // is active again.
        if (!ACTOR_Active(&a)) continue;
        HEAD_CheckAppearance(p);
        if (!SceneHeadDirty[p]) continue;
        SceneHeadDirty[p] = 0;
        if (!WarnedNoHeadArt) {
            WarnedNoHeadArt = true;
            std::fprintf(stderr, "velmora: warning: no head art; the players' faces show the blank head page\n");
        }
        const int32_t team = ACTOR_Side(&a), slot = a.position < 10 ? a.position : 0;
        // Bit 21 of flagsB dresses the actor in the other team's set, while the texture part is
        // still chosen by his own side.
        const int32_t set = (a.flagsB >> 21 & 1) ? 1 - team : team;
        GameTexture &g = GameTextureTable[TexturePartTextures[17 + MODEL_UNIFORMSET * team + slot]];
        if (!g.texture || !g.shape) continue;
        Window *w = TEX_WindowOnTexture(g.texture);
        if (!w) continue;
        Window saved[2];
        savecurrentwindow(saved);
        setcurrentwindow(w);
        // rect holds fractions of the page: on one 256 wide, 0.25 to 0.5 gives x = 64 and width
        // 64.
        const int32_t x = VIEW_Truncate(float(g.shape->width) * g.rect[0]);
        const int32_t y = VIEW_Truncate(float(g.shape->height) * g.rect[1]);
        const int32_t width = VIEW_Truncate((g.rect[2] - g.rect[0]) * float(g.shape->width));
        JERSEY_DrawBack(&a, set, width, x, y);
        // The saved window comes back before the texture's window is released, so the current
        // window is no longer the one being given up.
        restorecurrentwindow(saved);
        TEX_ReleaseTextureWindow(w, g.texture);
    }
}
