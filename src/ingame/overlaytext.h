// The in-game fonts and the text every overlay, in-game menu and panel
// writes: five font sizes chosen by display width, the layout scale (layouts
// are made for 640 x 480), the one-line box metrics, the three text colours,
// the half-transparency rule, aligned and shadowed strings, ordinals,
// position abbreviations and field points projected to the screen. Main
// thread only.
#pragma once
#include <cstdint>

struct FontRecord;
struct FontTextureOps;

constexpr int32_t OVERLAY_FONTSETS = 5;
constexpr int32_t OVERLAY_FONTWIDTHS[OVERLAY_FONTSETS] = {320, 512, 640, 800, 1152};

struct OverlayFontEntry {
    void *file;                  // the ".ffn" block, kept while its fonts live
    FontRecord *normal;
    FontRecord *yellow, *grey;   // own fonts on the software road, else the normal one
};
extern OverlayFontEntry OverlayFontSet[OVERLAY_FONTSETS];

struct OverlayTextStateRecord {
    FontRecord *font;            // the font the OVTEXT_ calls draw with
    int32_t set;                 // 0..4
    float xscale, yscale;        // display size / 640 x 480
    int32_t lineheight, toppad;  // 2 x toppad + lineheight is the one-line box
    int32_t translucent;
};
extern OverlayTextStateRecord OverlayText;

// The texture operations the fonts are made with: the 3D driver's dynamic
// textures by default; a test may give its own (set before OVERLAY_LoadFonts).
extern const FontTextureOps *OverlayFontOps;
// Called with every string OVTEXT_Draw writes, when set (tests read the text
// layer's output through it).
extern void (*OverlayTextTrace)(const char *text, int32_t x, int32_t y);
// The name of the last font file that could not be used, "" when all were.
extern char OverlayFontError[64];

// Colours the overlays use.
enum : uint32_t {
    OVC_WHITE = 0xffffffffu, OVC_BLACK = 0xff000000u, OVC_YELLOW = 0xffffff50u, OVC_GREEN = 0xff50ff50u,
    OVC_GREY = 0xff505050u,
};

void OVERLAY_InitText();
// Loads the five files; a missing or damaged one is reported by name and
// its entry borrows the nearest loaded size (the library's default font when
// none loaded), so every entry has fonts.
void OVERLAY_LoadFonts();
void OVERLAY_FreeFonts();
void OVERLAY_InitFonts(int32_t width, int32_t height);
void OVERLAY_SetTextColour(uint32_t argb);
int32_t OVERLAY_SetTranslucent(int32_t flag);   // the previous flag; -1 only asks
uint32_t OVERLAY_ApplyTranslucency(uint32_t argb);
// The one-line box height and the bar height the panels use.
int32_t OVERLAY_BoxHeight();   // 2 x top padding + line height
int32_t OVERLAY_BarHeight();   // 26 x line height / 18

int32_t OVTEXT_Width(const char *text);
void OVTEXT_Draw(const char *text, int32_t x, int32_t y);
void OVTEXT_DrawLeft(const char *text, int32_t x, int32_t y);
void OVTEXT_DrawCentred(const char *text, int32_t x, int32_t y);
void OVTEXT_DrawRight(const char *text, int32_t x, int32_t y);
void OVTEXT_DrawShadow(const char *text, int32_t x, int32_t y);
void OVTEXT_DrawCentredShadow(const char *text, int32_t x, int32_t y);
void OVTEXT_DrawRightShadow(const char *text, int32_t x, int32_t y);

// "%d" and "ST", "ND", "RD" or "th" into buffer (at least 16 bytes).
void OVERLAY_Ordinal(char *buffer, int32_t n);
// The position abbreviation of the side's roster player (buffer of 4 bytes).
void OVERLAY_PositionText(char *buffer, int32_t side, int32_t player);
const char *OVERLAY_PositionName(int32_t code);   // 0 "C" .. 10 "PH", "-" outside
// Field points (three integers each) to the screen (two integers each)
// through the current view; at most 100 points, the count projected.
int32_t OVERLAY_ProjectPoints(int32_t n, const int32_t *points, int32_t *out);
