/*
 * Draws the building blocks of the overlays: sprites from the game texture table, bars with up to
 * three texts, team logos and framed panels. Sizes come from each part's texture and are
 * multiplied by the scales in OverlayText. Larger pieces are built from OVERLAY_Box, which only
 * fills, so they report the area they cover through OVERLAY_MarkRect themselves. Translucency is
 * shared state: some functions here restore it and others leave it off, so callers must set it
 * again where it matters.
 */
#include "ingame/overlaypanel.h"

#include <cstdlib>

#include "grodx/dyntexture.h"
#include "grodx/grodex.h"
#include "ingame/overlaytext.h"
#include "scene/hud.h"
#include "scene/scene.h"
#include "scene/teamtex.h"
#include "win/fill.h"
#include "win/window.h"

// Textures are set through this pointer, so another function can be put in place of
// DTEX_settexture.
int32_t (*OverlaySetTexture)(DynTexture *texture) = DTEX_settexture;

namespace {

const GameTexture *part(int32_t index) {
    return index >= 0 && index < TEAMTEX_PARTS ? &GameTextureTable[index] : nullptr;
}

void spritequad(const GameTexture &t, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (!t.texture) return;
    const float *r = t.rect;
    // The corners run clockwise from the top left, and rect holds their texture coordinates in the
    // same order as four pairs.
    const MeshVertex v[4] = {
        {float(x), float(y), HUD_Z, HUD_RECIP, 0xffffffffu, 0, r[0], r[1]},
        {float(x + w), float(y), HUD_Z, HUD_RECIP, 0xffffffffu, 0, r[2], r[3]},
        {float(x + w), float(y + h), HUD_Z, HUD_RECIP, 0xffffffffu, 0, r[4], r[5]},
        {float(x), float(y + h), HUD_Z, HUD_RECIP, 0xffffffffu, 0, r[6], r[7]},
    };
    OverlaySetTexture(t.texture);
    if (GrodexDriverTable.drawquad) GrodexDriverTable.drawquad(&v[0], &v[1], &v[2], &v[3]);
    OverlaySetTexture(nullptr);
}

// Line thickness, truncated after adding 0.75: a scale of 1.0 gives 1 pixel and 1.25 gives 2.
// Scales from 0.25 up always keep a visible line.
int32_t thin() { return int32_t(OverlayText.xscale + 0.75f); }
int32_t side2() { return int32_t(2.0f * OverlayText.xscale); }

// Green wins when both bits are set.
uint32_t rowcolour(int32_t flags, int32_t green, int32_t yellow) {
    if (flags & green) return OVC_GREEN;
    if (flags & yellow) return OVC_YELLOW;
    return OVC_WHITE;
}

// The top line lies one pixel above the box while the bottom line lies inside it. The panels that
// use this therefore mark an area one pixel larger on each side.
void frame(int32_t x, int32_t y, int32_t w, int32_t h) {
    const uint32_t white = OVERLAY_ApplyTranslucency(OVC_WHITE);
    OVERLAY_Box(x, y, 2, h, white);
    OVERLAY_Box(x + w - 2, y, 2, h, white);
    OVERLAY_Box(x, y - 1, w, 1, white);
    OVERLAY_Box(x, y + h - 1, w, 1, white);
}

}  // namespace

// The size is the texture's size times the share of it that the part covers: 256 wide with a span
// of 0.25 gives 64. A bad index or a part without a shape gives 0 by 0.
void OVERLAY_PartSize(int32_t index, int32_t *w, int32_t *h) {
    *w = *h = 0;
    const GameTexture *t = part(index);
    if (!t || !t->shape) return;
    *w = int32_t(float(t->shape->width) * (t->rect[2] - t->rect[0]));
    *h = int32_t(float(t->shape->height) * (t->rect[7] - t->rect[1]));
}

void OVERLAY_DrawSprite(int32_t index, int32_t x, int32_t y) {
    const GameTexture *t = part(index);
    if (!t || !t->texture) return;
    int32_t w, h;
    OVERLAY_PartSize(index, &w, &h);
    spritequad(*t, x, y, w, h);
}

void OVERLAY_DrawSpriteScaled(int32_t index, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (const GameTexture *t = part(index)) spritequad(*t, x, y, w, h);
}

void OVERLAY_DrawPart(int32_t index, int32_t x, int32_t y) {
    int32_t w0, h0;
    OVERLAY_PartSize(index, &w0, &h0);
    const int32_t w = int32_t(float(w0) * OverlayText.xscale), h = int32_t(float(h0) * OverlayText.yscale);
    if (w == w0 && h == h0) OVERLAY_DrawSprite(index, x, y);
    else OVERLAY_DrawSpriteScaled(index, x, y, w, h);
}

void OVERLAY_Box(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) { HUD_FillRect(x, y, w, h, colour); }

// Unlike OVERLAY_Box, this also works without a scene device, by filling through fillrect, and it
// marks its own area.
void OVERLAY_FillBox(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    if (SceneDevice.kind != SCENE_NODEVICE) HUD_FillRect(x, y, w, h, colour);
    else fillrect(x, y, w, h, colour);
    OVERLAY_MarkRect(x, y, w, h);
}

int32_t OVERLAY_Bar(int32_t x, int32_t y, int32_t width, int32_t flags) {
    // The lowest two bits have no meaning for the bar and are dropped.
    flags &= ~3;
    if (flags & ROW_NOBAR) return 0;
    const int32_t height = OVERLAY_BarHeight();
    const int32_t kept = OVERLAY_SetTranslucent(-1);
    OVERLAY_SetTranslucent(0);
    // Marked a little larger than the bar, because the bottom line starts at height - 1 and can be
    // thicker than one pixel.
    OVERLAY_MarkRect(x, y, width + side2(), height + thin());
    // Only the black inside becomes see-through; the setting is switched off again before the
    // border is drawn.
    if (flags & ROW_SEETHROUGH) OVERLAY_SetTranslucent(1);
    OVERLAY_Box(x, y, width, height, OVERLAY_ApplyTranslucency(OVC_BLACK));
    OVERLAY_SetTranslucent(0);
    const uint32_t white = OVERLAY_ApplyTranslucency(OVC_WHITE);
    OVERLAY_Box(x, y, width, thin(), white);
    OVERLAY_Box(x, y + height - 1, width, thin(), white);
    OVERLAY_Box(x, y, side2(), height, white);
    OVERLAY_Box(x + width - side2(), y, side2(), height, white);
    OVERLAY_SetTranslucent(kept);
    return 0;
}

void OVERLAY_TextRow(const char *left, const char *centre, const char *right, int32_t x, int32_t y, int32_t width,
                     int32_t extend, int32_t flags) {
    const uint32_t cl = rowcolour(flags, ROW_LEFTGREEN, ROW_LEFTYELLOW);
    const uint32_t cc = rowcolour(flags, ROW_CENTREGREEN, ROW_CENTREYELLOW);
    const uint32_t cr = rowcolour(flags, ROW_RIGHTGREEN, ROW_RIGHTYELLOW);
    // A width of 0 asks for a bar as wide as the three texts together, with no margin added.
    if (width == 0) width = OVTEXT_Width(left) + OVTEXT_Width(centre) + OVTEXT_Width(right);
    OVERLAY_Bar(x, y, width + std::abs(extend), flags);
    // A negative extend puts the extra room on the left: with x 100 and extend -60 the bar starts
    // at 100 and the text area at 160. A positive one adds room on the right and leaves the text
    // where it is.
    if (extend < 0) x -= extend;
    const int32_t ty = y + OverlayText.toppad / 2;
    const float xs = OverlayText.xscale;
    if (left) {
        OVERLAY_SetTextColour(cl);
        OVTEXT_DrawLeft(left, x + int32_t(8.0f * xs), ty);
    }
    if (centre) {
        OVERLAY_SetTextColour(cc);
        OVTEXT_DrawCentred(centre, x + width / 2, ty);
    }
    if (right) {
        OVERLAY_SetTextColour(cr);
        OVTEXT_DrawRight(right, int32_t(float(x + width) - 8.0f * xs), ty);
    }
}

int32_t OVERLAY_LogoWidth(int32_t side) {
    int32_t w, h;
    OVERLAY_PartSize(side ? OVPART_LOGO1 : OVPART_LOGO0, &w, &h);
    return int32_t(float(w) * OverlayText.xscale);
}

int32_t OVERLAY_LogoHeight(int32_t side) {
    int32_t w, h;
    OVERLAY_PartSize(side ? OVPART_LOGO1 : OVPART_LOGO0, &w, &h);
    return int32_t(float(h) * OverlayText.yscale);
}

void OVERLAY_DrawLogo(int32_t side, int32_t x, int32_t y) {
    const int32_t kept = OVERLAY_SetTranslucent(1);
    OVERLAY_DrawPart(side ? OVPART_LOGO1 : OVPART_LOGO0, x, y);
    OVERLAY_SetTranslucent(kept);
    OVERLAY_MarkRect(x, y, OVERLAY_LogoWidth(side), OVERLAY_LogoHeight(side));
}

void OVERLAY_FramedPanel(int32_t x, int32_t y, int32_t w, int32_t h) {
    OVERLAY_SetTranslucent(1);
    OVERLAY_Box(x, y, w, h, OVERLAY_ApplyTranslucency(OVC_BLACK));
    frame(x, y, w, h);
    // Translucency is left off, not restored, so a caller that had it on must set it again.
    OVERLAY_SetTranslucent(0);
    OVERLAY_MarkRect(x - 1, y - 1, w + 2, h + 2);
}

void OVERLAY_GreyPanel(int32_t x, int32_t y, int32_t w, int32_t h) {
    OVERLAY_SetTranslucent(0);
    OVERLAY_Box(x, y, w, h, OVC_GREY);
    frame(x, y, w, h);
    OVERLAY_MarkRect(x - 1, y - 1, w + 2, h + 2);
    OVERLAY_SetTranslucent(0);
}

void OVERLAY_TextPanel(int32_t x, int32_t y, const char *text, int32_t boxalign, int32_t textalign, int32_t minwidth,
                       int32_t yellow) {
    const float sx = OverlayText.xscale;
    const int32_t tw = OVTEXT_Width(text), h = OVERLAY_BarHeight(), pad = int32_t(8.0f * sx);
    OVERLAY_SetTranslucent(1);
    OVERLAY_SetTextColour(OVERLAY_ApplyTranslucency(yellow ? OVC_YELLOW : OVC_WHITE));
    // Text width plus 15 units on each side: at scale 1 a text of 100 gives 130. A minimum width
    // can only widen the panel.
    float natural = float(2 * pad + tw) + 14.0f * sx;
    if (minwidth != 0) {
        if (float(minwidth) > natural) natural = float(minwidth);
    } else {
        // The panel then fits its text exactly, so there is no spare room to align within.
        textalign = 0;
    }
    const int32_t w = int32_t(natural);
    // x is the right edge for 1, the centre for 2 and the left edge otherwise.
    const int32_t left = boxalign == 1 ? x - w : boxalign == 2 ? x - w / 2 : x;
    int32_t tx = int32_t(float(left + pad) + 7.0f * sx);
    if (textalign == 1) tx = int32_t(float(left + w - pad - tw) - 7.0f * sx);
    else if (textalign == 2) tx = left + w / 2 - tw / 2;
    // Half of the top padding is added, as in OVERLAY_TextRow, so text sits at the same height in
    // bars and panels.
    const int32_t ty = y + OverlayText.toppad / 2;
    OVERLAY_FramedPanel(left, y, w, h);
    if (text) OVTEXT_DrawLeft(text, tx, ty);
    OVERLAY_SetTranslucent(0);
}
