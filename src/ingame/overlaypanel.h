// The pieces overlay panels are built from: texture parts drawn at the
// layout scale, the bar (black box, thin white outline) and the text row on
// it, team logos, the framed, grey and one-line text panels. All leave the
// translucency flag as their descriptions say. Main thread only.
#pragma once
#include <cstdint>

// Texture parts the overlays draw (GameTextureTable indices).
enum : int32_t { OVPART_LOGO0 = 39, OVPART_LOGO1 = 109, OVPART_RADAR = 143, OVPART_RUNBIG = 161, OVPART_RUNSMALL = 164 };

// Row flags of OVERLAY_Bar and OVERLAY_TextRow.
enum : int32_t {
    ROW_LEFTGREEN = 0x04, ROW_CENTREGREEN = 0x08, ROW_RIGHTGREEN = 0x10, ROW_SEETHROUGH = 0x20, ROW_NOBAR = 0x40,
    ROW_LEFTYELLOW = 0x80, ROW_CENTREYELLOW = 0x100, ROW_RIGHTYELLOW = 0x200,
};

struct DynTexture;
// Selects a part's texture for the sprite quads (DTEX_settexture; a test
// may give its own).
extern int32_t (*OverlaySetTexture)(DynTexture *texture);

// A texture part's native size; 0 x 0 for a part out of range or without a shape.
void OVERLAY_PartSize(int32_t part, int32_t *w, int32_t *h);
// The part at its native size, or stretched, colour white; nothing without a texture.
void OVERLAY_DrawSprite(int32_t part, int32_t x, int32_t y);
void OVERLAY_DrawSpriteScaled(int32_t part, int32_t x, int32_t y, int32_t w, int32_t h);
// The part at the layout scale (native pixels at scale 1).
void OVERLAY_DrawPart(int32_t part, int32_t x, int32_t y);
void OVERLAY_Box(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
// With a 3D device a filled quad, without one the window's fill; marked dirty.
void OVERLAY_FillBox(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);

int32_t OVERLAY_Bar(int32_t x, int32_t y, int32_t width, int32_t flags);
void OVERLAY_TextRow(const char *left, const char *centre, const char *right, int32_t x, int32_t y, int32_t width,
                     int32_t extend, int32_t flags);
int32_t OVERLAY_LogoWidth(int32_t side);
int32_t OVERLAY_LogoHeight(int32_t side);
void OVERLAY_DrawLogo(int32_t side, int32_t x, int32_t y);

void OVERLAY_FramedPanel(int32_t x, int32_t y, int32_t w, int32_t h);
void OVERLAY_GreyPanel(int32_t x, int32_t y, int32_t w, int32_t h);
// Box alignment 0 left edge at x, 1 right edge, 2 centre; text alignment 0
// left, 1 right, 2 centred (taken only with a minimum width).
void OVERLAY_TextPanel(int32_t x, int32_t y, const char *text, int32_t boxalign, int32_t textalign, int32_t minwidth,
                       int32_t yellow);
