/*
 * Loads the overlay fonts, picks one size by display width and writes strings with it.
 * OVERLAY_LoadFonts has to run before OVERLAY_InitFonts, which chooses the entry, uploads its
 * fonts and fills the scale and line measures in OverlayText; the drawing calls read the current
 * font from that record. Colour takes two roads: a software device swaps between separately
 * coloured fonts, other devices change an attribute of one font. Ordinals, position names and
 * point projection stand apart from the fonts.
 */
#include "ingame/overlaytext.h"

#include <cstdio>
#include <cstring>

#include "ballgame/gamestate.h"
#include "cmn/bytes.h"
#include "cmn/memory.h"
#include "font/font.h"
#include "font/font3d.h"
#include "grodx/fontdtex.h"
#include "grodx/scenecalls.h"
#include "scene/scene.h"
#include "scene/view.h"
#include "shell/paths.h"
#include "win/files.h"
#include "win/mouse.h"

OverlayFontEntry OverlayFontSet[OVERLAY_FONTSETS];
OverlayTextStateRecord OverlayText = {nullptr, 0, 1.0f, 1.0f, 0, 0, 0};
const FontTextureOps *OverlayFontOps = &FontDtexOps;
void (*OverlayTextTrace)(const char *text, int32_t x, int32_t y);
char OverlayFontError[64];

namespace {

bool software() { return SceneDevice.kind == SCENE_SOFTWARE; }

// A font file the 3D font layer can take: checked whole, with the 4-bit
// sheet FONT_create asks for (it ends the program on anything else).
bool usablefont(const void *block) {
    if (!block) return false;
    const uint32_t size = uint32_t(memblocksize(block));
    if (!checkfontfile(block, size)) return false;
    const auto *d = static_cast<const uint8_t *>(block);
    // The offset is checked against the block size before its byte is read, so a damaged offset
    // cannot lead outside the block.
    const uint32_t sheet = get_le32(d + 28);
    return sheet < size && d[sheet] == 122;
}

// An entry without a file only borrows its pointers, so freeing them here would release another
// entry's fonts twice. The block goes last because the fonts made from it need it while they live.
void freeentry(OverlayFontEntry &e) {
    if (!e.file) return;
    if (e.yellow && e.yellow != e.normal) FONT_free(e.yellow);
    if (e.grey && e.grey != e.normal) FONT_free(e.grey);
    FONT_free(e.normal);
    purgememadr(e.file);
}

bool borrowed(int32_t i) { return !OverlayFontSet[i].file; }

int32_t style() { return SceneFlags.overlaytext; }

}  // namespace

void OVERLAY_InitText() {
    OverlayText.xscale = OverlayText.yscale = 1.0f;
    OVERLAY_LoadFonts();
}

void OVERLAY_LoadFonts() {
    FONT_setops(OverlayFontOps);
    FONT_open();
    OverlayFontError[0] = 0;
    // The entries are cleared, not freed, so a second load needs OVERLAY_FreeFonts first or the
    // earlier fonts and blocks are lost.
    for (OverlayFontEntry &e : OverlayFontSet) e = {};
    for (int32_t i = 0; i < OVERLAY_FONTSETS; ++i) {
        char name[16];
        snprintf(name, sizeof name, "font%d.ffn", OVERLAY_FONTWIDTHS[i]);
        void *block = loadfileadrquiet(PATH_Data(name), 0);
        if (!usablefont(block)) {
            if (block) purgememadr(block);
            fprintf(stderr, "velmora: the in-game font %s is missing or damaged\n", name);
            snprintf(OverlayFontError, sizeof OverlayFontError, "%s", name);
            continue;
        }
        OverlayFontEntry &e = OverlayFontSet[i];
        e.file = block;
        e.normal = FONT_create(block);
        if (!e.normal) {
            purgememadr(block);
            e = {};
            snprintf(OverlayFontError, sizeof OverlayFontError, "%s", name);
            continue;
        }
        // Off the software road one font serves all three colours. On it, a colour font that
        // cannot be made falls back to the normal one.
        e.yellow = e.grey = e.normal;
        if (software()) {
            e.yellow = FONT_create(block);
            e.grey = FONT_create(block);
            if (!e.yellow) e.yellow = e.normal;
            if (!e.grey) e.grey = e.normal;
        }
    }
    // Entries without a file take the nearest loaded size, the smaller one
    // first; with none loaded, the library's default font.
    for (int32_t i = 0; i < OVERLAY_FONTSETS; ++i) {
        if (!borrowed(i)) continue;
        int32_t from = -1;
        // For a missing entry 2 the search tries 1, 3, 0 and then 4. The borrower's file stays
        // null, so a later entry never takes it as a source.
        for (int32_t d = 1; d < OVERLAY_FONTSETS && from < 0; ++d) {
            if (i - d >= 0 && !borrowed(i - d)) from = i - d;
            else if (i + d < OVERLAY_FONTSETS && !borrowed(i + d)) from = i + d;
        }
        OverlayFontEntry &e = OverlayFontSet[i];
        if (from >= 0) {
            e.normal = OverlayFontSet[from].normal;
            e.yellow = OverlayFontSet[from].yellow;
            e.grey = OverlayFontSet[from].grey;
        } else {
            e.normal = e.yellow = e.grey = FONT_defaultfont();
        }
    }
}

void OVERLAY_FreeFonts() {
    for (OverlayFontEntry &e : OverlayFontSet) freeentry(e);
    for (OverlayFontEntry &e : OverlayFontSet) e = {};
    OverlayText.font = nullptr;
    FONT_close();
}

void OVERLAY_InitFonts(int32_t width, int32_t height) {
    setmouselimits(0, 0, width, height);
    OverlayText.xscale = float(width) * 0.0015625f;
    OverlayText.yscale = float(height) * 0.0020833334f;
    // The limits are not the widths in the file names: 640 and 800 both take set 2, 1024 takes 3
    // and 1280 takes 4.
    OverlayText.set = width <= 400 ? 0 : width <= 512 ? 1 : width <= 800 ? 2 : width <= 1152 ? 3 : 4;
    OverlayFontEntry &e = OverlayFontSet[OverlayText.set];
    OverlayText.font = e.normal;
    FONT_setattr(e.normal, 8, int32_t(0xffffffff));
    FONT_setattr(e.normal, 9, 0);
    FONT_upload(e.normal);
    if (software()) {
        // A fallback pointer is the normal font itself; colouring it here would turn the ordinary
        // white text yellow.
        if (e.yellow != e.normal) {
            FONT_setattr(e.yellow, 8, int32_t(0xffffff00));
            FONT_setattr(e.yellow, 9, 0);
            FONT_upload(e.yellow);
        }
        if (e.grey != e.normal) {
            FONT_setattr(e.grey, 8, int32_t(0xff505050));
            FONT_setattr(e.grey, 9, 0);
            FONT_upload(e.grey);
        }
    }
    float w = 0, h = 0;
    if (e.normal) FONT_textextent(e.normal, "TEST STRING", nullptr, nullptr, &w, &h);
    const int32_t l = int32_t(h), b = int32_t(26.0f * OverlayText.yscale);
    // With 480 lines b is 26; a measured height of 17 gives a padding of 4 and a line height of
    // 18, not 17. The odd pixel goes to the line, so OVERLAY_BoxHeight gives back exactly b.
    OverlayText.toppad = (b - l) / 2;
    OverlayText.lineheight = b - 2 * OverlayText.toppad;
}

// The alpha byte is ignored, and a colour other than black or yellow, green included, gives the
// normal text colour. Black comes out as dark grey 0x505050. The choice stays in force for later
// strings.
void OVERLAY_SetTextColour(uint32_t argb) {
    const uint32_t low = argb & 0xffffff;
    const bool black = low == (OVC_BLACK & 0xffffff), yellow = low == (OVC_YELLOW & 0xffffff);
    const OverlayFontEntry &e = OverlayFontSet[OverlayText.set];
    if (software()) {
        OverlayText.font = black ? e.grey : yellow ? e.yellow : e.normal;
        return;
    }
    FONT_setattr(OverlayText.font, 12, int32_t(black ? 0xff505050u : yellow ? 0xffffff00u : 0xffc8c8c8u));
}

int32_t OVERLAY_SetTranslucent(int32_t flag) {
    const int32_t previous = OverlayText.translucent;
    if (flag != -1) OverlayText.translucent = flag;
    return previous;
}

uint32_t OVERLAY_ApplyTranslucency(uint32_t argb) {
    return OverlayText.translucent ? (argb & 0xffffff) | 0x80000000u : argb;
}

int32_t OVERLAY_BoxHeight() { return 2 * OverlayText.toppad + OverlayText.lineheight; }
int32_t OVERLAY_BarHeight() { return 26 * OverlayText.lineheight / 18; }

// Measures with the current font and drops the fraction. Without a font the width is 0, so the
// aligned calls pass x on unchanged.
int32_t OVTEXT_Width(const char *text) {
    if (!text || !OverlayText.font) return 0;
    float w = 0, h = 0;
    FONT_textextent(OverlayText.font, text, nullptr, nullptr, &w, &h);
    return int32_t(w);
}

void OVTEXT_Draw(const char *text, int32_t x, int32_t y) {
    if (!text) return;
    // The trace comes before the font test, so a test sees the string even when no font is set.
    if (OverlayTextTrace) OverlayTextTrace(text, x, y);
    if (OverlayText.font) FONT_drawtext(OverlayText.font, float(x), float(y), 0.5f, text);
}

void OVTEXT_DrawLeft(const char *text, int32_t x, int32_t y) {
    // Style 0 silences the aligned and shadowed calls; OVTEXT_Draw itself does not look at the
    // style.
    if (style() == 0) return;
    OVTEXT_Draw(text, x, y);
}
void OVTEXT_DrawCentred(const char *text, int32_t x, int32_t y) {
    if (style() == 0) return;
    OVTEXT_Draw(text, x - OVTEXT_Width(text) / 2, y);
}
void OVTEXT_DrawRight(const char *text, int32_t x, int32_t y) {
    if (style() == 0) return;
    OVTEXT_Draw(text, x - OVTEXT_Width(text), y);
}

namespace {
void shadowed(const char *text, int32_t x, int32_t y) {
    // From style 2 up the string is written twice, first two pixels right and down and then in its
    // place, so the trace sees it twice as well.
    if (style() >= 2) OVTEXT_Draw(text, x + 2, y + 2);
    OVTEXT_Draw(text, x, y);
}
}  // namespace

void OVTEXT_DrawShadow(const char *text, int32_t x, int32_t y) {
    if (style() == 0) return;
    shadowed(text, x, y);
}
void OVTEXT_DrawCentredShadow(const char *text, int32_t x, int32_t y) {
    if (style() == 0) return;
    shadowed(text, x - OVTEXT_Width(text) / 2, y);
}
void OVTEXT_DrawRightShadow(const char *text, int32_t x, int32_t y) {
    if (style() == 0) return;
    shadowed(text, x - OVTEXT_Width(text), y);
}

void OVERLAY_Ordinal(char *buffer, int32_t n) {
    // The remainder is negated rather than n, which would overflow for the smallest integer. 112
    // leaves 12, whose tens digit 1 keeps "th"; 22 gives "22ND".
    const int32_t m = n < 0 ? -(n % 100) : n % 100;
    const char *suffix = "th";
    if (m / 10 != 1) {
        switch (m % 10) {
        case 1: suffix = "ST"; break;
        case 2: suffix = "ND"; break;
        case 3: suffix = "RD"; break;
        default: break;
        }
    }
    snprintf(buffer, 16, "%d%s", n, suffix);
}

const char *OVERLAY_PositionName(int32_t code) {
    static const char *const names[11] = {"C", "P", "1B", "2B", "SS", "3B", "LF", "CF", "RF", "DH", "PH"};
    return code >= 0 && code <= 10 ? names[code] : "-";
}

void OVERLAY_PositionText(char *buffer, int32_t side, int32_t player) {
    snprintf(buffer, 4, "-");
    if (side < 0 || side > 1 || player < 0 || player >= GAME_ROSTER) return;
    const GameState &g = GameArea;
    const int32_t rosterpos = int32_t(PLAYERDB_CardField(&g.cards[side][player], 9));
    if (g.status.contest) {
        snprintf(buffer, 4, "%s", OVERLAY_PositionName(rosterpos));
        return;
    }
    for (int32_t k = 0; k < GAME_FIELDSLOTS; ++k) {
        const FieldActor &a = g.actors[side * GAME_FIELDSLOTS + k];
        if (ACTOR_Side(&a) != side || ACTOR_RosterSlot(&a) != player) continue;
        int32_t code = a.position;
        // Code 1 shows as "P" only when the card's position is 1 too; another player there shows
        // as "PH".
        if (code == 1 && rosterpos != 1) code = 10;
        snprintf(buffer, 4, "%s", OVERLAY_PositionName(code));
        return;
    }
}

int32_t OVERLAY_ProjectPoints(int32_t n, const int32_t *points, int32_t *out) {
    if (n <= 0) return 0;
    // The local arrays hold 100 points, so extra ones are dropped; callers must go by the returned
    // count, not their own.
    if (n > 100) n = 100;
    const ViewBlock &v = CurrentView;
    const DisplaySizeRecord d = DisplaySize();
    const CameraParams params = {VIEW_AngleRadians(v.pitch), VIEW_AngleRadians(v.yaw), 0.0f,
                                 {float(v.eyex), float(v.eyey), float(v.eyez)}, d.width, d.height, 0.0f, 0.0f,
                                 VIEW_AngleRadians(v.halfh), VIEW_AngleRadians(v.halfv)};
    CameraRecord cam;
    VIEW_SetCamera(&cam, params);
    float p[300], depth[100];
    for (int32_t i = 0; i < 3 * n; ++i) p[i] = float(points[i]);
    VIEW_ProjectPoints(n, p, cam, out, depth);
    return n;
}
