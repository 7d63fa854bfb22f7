// Bitmap fonts and text: the font file with its character records and glyph
// sheet, the one text state (font, position, colours and their 16-level
// ramps), the character readers, and drawing and measuring strings into the
// current window, with the small colour and rectangle routines beside them.
#pragma once
#include <cstdint>

struct ShapeHeader;

// The font file, little-endian: "FNT" and a version letter, size, 100,
// character count (u16 at 10), 3D style bits, encoding (u16 at 14), x and y
// offsets, ascent, descent (s8 at 16..19), the character table's offset (u32
// at 20), a spare word, the glyph sheet's offset (u32 at 28).
constexpr uint32_t FONT_HEADER = 32;
constexpr uint32_t FONT_CHARBYTES = 11;

// One character record as read out of the table.
struct FontChar {
    uint16_t code;
    uint8_t width, height;
    uint16_t sheetx, sheety;
    int8_t advance, xoffset, yoffset;
};

using CharReader = uint32_t (*)(const uint8_t **text);
using GlyphBlitter = void (*)(int32_t x, int32_t y, const uint8_t *sheet, int32_t sheetx, int32_t sheety,
                              int32_t width, int32_t height, int32_t rowbytes);

struct TextStateRecord {
    int32_t textx, texty;
    int32_t fontx, fonty, ascent, descent, lineheight;
    int32_t sheetdepth, sheetrowbytes, charcount, version;
    const uint8_t *font;
    const uint8_t *chars;
    const ShapeHeader *sheet;
    int32_t smooth;
    uint32_t foreground, background;
    uint32_t colours[16];
    int32_t rampkind;        // 0 textcolour, 1 outline, 2 gradient
    int32_t customcolours;
    CharReader reader;
    GlyphBlitter blitter;
    uint8_t *fontdraw;       // the "fontdraw" block: ramp (64 bytes) and the 8-bit blend table
    int32_t fontdrawsize;
};
extern TextStateRecord TextState;
constexpr int32_t FONTDRAW_BYTES = 4160;

// 1 when the font's header, table, sheet and every glyph's rectangle lie in
// size bytes and the sheet is 1 or 4 bits deep; loaders call it on every
// font they accept.
int32_t checkfontfile(const void *font, uint32_t size);
// A font file loaded and checked: a new block the caller purges, or 0.
void *loadfontfile(const char *name, uint32_t type);

// The library's built-in 8 x 8 font (codes 32..142, 1 bit per pixel), and its size in bytes.
const uint8_t *builtinfont8();
uint32_t builtinfont8size();
// The default 3D font: the same codes on a 4-bit 120 x 91 sheet, twelve a row.
const uint8_t *builtinfont3d();

void setfont(const void *font);
// The record of the code in the current font; false when it has none.
bool getcharacter(uint32_t code, FontChar *out);
void settextxy(int32_t x, int32_t y);
void textcolour(uint32_t foreground, uint32_t background);
void textoutlinecolours(uint32_t foreground, uint32_t background);
void textgradientcolours(uint32_t foreground, uint32_t background);
void settextcolours(const uint32_t colours[16]);
void settextsmooth(int32_t flag);
int32_t gettextsmooth();
void savetextstate(TextStateRecord *buffer);
void restoretextstate(const TextStateRecord *buffer);
uint32_t readchar8(const uint8_t **text);
uint32_t readchar16(const uint8_t **text);
uint32_t asciitosjis(uint32_t code);
uint32_t lerpargb(uint32_t a, uint32_t b, float t);

// Drawing.
void fortext(const char *text);
void fortextxy(const char *text, int32_t x, int32_t y);
void fortextbox(const char *text);
void fortextboxxy(const char *text, int32_t x, int32_t y);
int32_t textnpixels(const char *text, int32_t n);
int32_t textpixels(const char *text);
void textnextents(const char *text, int32_t n, int32_t *x, int32_t *y, int32_t *width, int32_t *height);
void textextents(const char *text, int32_t *x, int32_t *y, int32_t *width, int32_t *height);
void inittextdraw();
void endtextdraw();
void preparetextcolours();
// The 8-bit blend table of a 16-entry colour ramp over the current palette
// (256 entries a level), shared by the bitmap text and the soft 3D font.
void makeblendtable8(const uint32_t *ramp, uint8_t *table);
// Clears the whole text state (the display's inittext and deinittext).
void cleartextstate();

uint32_t fadeargb(uint32_t argb, int32_t alpha);
void framerect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value);
void blendrect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t argb);
