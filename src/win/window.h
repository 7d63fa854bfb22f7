// Drawable windows: bitmaps of 1 to 32 bits per pixel that all 2D drawing
// goes into, addressed through row and column tables shared by windows of
// equal geometry, and the one current window whose copy the drawing reads.
#pragma once
#include <bit>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "shape headers are read in place as little-endian");

// The head of every shape and of every memory window; 16 bytes in shape
// files, little-endian.
struct ShapeHeader {
    uint8_t type;          // shape type; bit 7 set = packed
    uint8_t attach[3];     // 24-bit offset from this header to an attached block (a colour table); 0 = none
    uint16_t width;
    uint16_t height;
    int16_t centrex;
    int16_t centrey;
    uint32_t position;     // bits 0..11 x, 16..27 y, each signed 12-bit; the other bits are flags
};
static_assert(sizeof(ShapeHeader) == 16);

inline uint32_t shapeattach(const ShapeHeader *h) {
    return uint32_t(h->attach[0]) | uint32_t(h->attach[1]) << 8 | uint32_t(h->attach[2]) << 16;
}
inline void setshapeattach(ShapeHeader *h, uint32_t offset) {
    h->attach[0] = uint8_t(offset);
    h->attach[1] = uint8_t(offset >> 8);
    h->attach[2] = uint8_t(offset >> 16);
}
inline int32_t shapeposx(const ShapeHeader *h) { return int32_t(h->position << 20) >> 20; }
inline int32_t shapeposy(const ShapeHeader *h) { return int32_t(h->position << 4) >> 20; }

constexpr uint32_t WIN_ID = 0x57494E44;        // 'WIND'
constexpr uint32_t WIN_REMOVED = 0x57494E6B;   // 'WINk'
constexpr uint8_t WIN_MEMORY = 0;
constexpr uint8_t WIN_VIDEO = 255;             // 1..254 name a 3D-driver window
constexpr int32_t WIN_MAXWIDTH = 16384;
constexpr int32_t WIN_MAXHEIGHT = 16384;
constexpr int32_t WIN_MAXCREATEHEIGHT = 8192;

// The descriptor. It lives only in memory; a memory window's block holds it,
// then its ShapeHeader, then its rows.
struct Window {
    uint32_t id;
    int32_t width, height;
    int32_t minx, miny;    // clip, inclusive
    int32_t maxx, maxy;    // clip, exclusive
    uint8_t bpp;           // as asked: 1, 4, 8, 15, 16, 24 or 32
    uint8_t type;          // shape type of that depth
    uint8_t kind;          // WIN_MEMORY, WIN_VIDEO or a driver window
    uint8_t spare;
    uint8_t *shape;        // memory window: its ShapeHeader; others: the first pixel of the locked surface
    int32_t pitch;
    int32_t *rows;         // rows[y]: byte offset of row y from shape
    int32_t *columns;      // columns[x]: byte offset of pixel x within a row
    void *surface;         // the display surface of a video window, else null
};

inline uint8_t *windowpixel(const Window &w, int32_t x, int32_t y) { return w.shape + w.rows[y] + w.columns[x]; }

// What every drawing routine reads, and the display's two descriptors.
extern Window CurrentWindow;
extern Window DisplayWindowRecord;
extern Window LibraryWindowRecord;

// Library settings.
extern int32_t RowTableWords;     // size of the row-table space in words (14336)
extern uint32_t GraphicsMemType;  // memory type of the library's graphics blocks

// The 3D driver's window-select hook: when set, it releases the previous
// lock and locks the window; 1 on success.
using WindowSelectHook = int32_t (*)(Window *window);
extern WindowSelectHook HalSelectWindow;

// The shape type of a window depth, 0 for a depth no window has.
uint8_t windowtypeofdepth(int32_t bpp);
// Bytes per row of a memory window.
int32_t windowpitch(int32_t width, int32_t bpp);

// bpp 0 is the display's depth (8 without a display). report 0 keeps
// failures quiet; they answer 0 either way. The caller removes the window.
Window *createwindowadra(int32_t width, int32_t height, int32_t bpp, uint32_t type, int32_t report);
Window *createwindow(int32_t width, int32_t height, int32_t bpp, uint32_t type);   // reports by AbortOnError
Window *createwindowquiet(int32_t width, int32_t height, int32_t bpp, uint32_t type);
void removewindow(Window *window);
// Every field is tested and each bad one reported (while AbortOnError is set).
int32_t checkwindow(const Window *window);
int32_t checkwindowfield(const Window *window, int32_t value, const char *field, int32_t low, int32_t high,
                         int32_t hexadecimal);

// The row-table space. initrow forgets every table handed out before.
void initrow();
void freerow();
int32_t rowspaceexists();
// count or more entries e[i] = (base + i * step) >> shift, shared with an
// equal table already handed out; null when no chunk is large enough.
int32_t *getrows(int32_t base, int32_t step, int32_t shift, int32_t count);
void removerow(int32_t *entries);

// 1 when selected. A failed lock makes an 8 x 8 dummy current and answers 0,
// so drawing after it lands nowhere visible.
int32_t setcurrentwindow(const Window *window);
void clearcurrentwindow();
// Drawing lands in an 8 x 8 window of the display's depth, as after a failed lock.
void selectdummywindow();
void displaywindow();
void selectlibrarywindow();
Window *displaywindowadr();
Window *librarywindowadr();
void savecurrentwindow(Window saved[2]);
void restorecurrentwindow(const Window saved[2]);

// The clip of CurrentWindow only; selecting the window again restores its own.
void setclip(int32_t minx, int32_t miny, int32_t maxx, int32_t maxy);
void resetclip();
void fillclip(uint32_t value);
void clearclip();

// Descending by key, values moved with their keys; equal keys keep their order.
void shellsort(int32_t n, int32_t *keys, int32_t *values);
