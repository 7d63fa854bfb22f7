// 3D text: strings laid out as textured quads, one a glyph, with the font's
// 4-bit glyph sheet as one texture page. Pages are handled through a
// replaceable set of texture operations: the software renderer here by
// default, the dynamic textures of the 3D layer in the game.
#pragma once
#include <cstddef>
#include <cstdint>

#include "drivers/grodexdriver.h"
#include "font/font.h"

struct FontTextureOps {
    void *(*allocpage)(int32_t sheetwidth, int32_t sheetheight);                  // page or 0
    int32_t (*uploadpage)(void *page, const uint8_t *pixels, const uint32_t ramp[16]);   // nonzero on success
    void (*freepage)(void *page);
    void (*selectpage)(void *page);
    void (*drawquads)(int32_t quads, MeshVertex *vertices, const uint32_t *indices);   // may rewrite u and v
    void *(*alloc)(uint32_t bytes);
    void (*free)(void *block);
};

// One kerning pair: the previous character, this one, the adjustment in pixels.
struct KernPair {
    uint16_t first, second;
    int8_t adjust;
    uint8_t spare[3];
};
static_assert(sizeof(KernPair) == 8);

enum : uint8_t { FONT_MISSINGBOX = 1, FONT_CLIP = 2, FONT_KERNING = 4 };

// In memory only: made and freed through the current texture operations.
struct FontRecord {
    int32_t xoffset, yoffset;
    int32_t sheetdepth;
    int32_t ascent, descent;   // the visual ascent above the baseline and what lies below
    int32_t lineheight;
    int32_t charcount;
    int32_t rowbytes;
    int32_t version;
    const uint8_t *data;
    const uint8_t *chars;
    const ShapeHeader *sheet;
    CharReader reader;
    int32_t kerncount;
    KernPair *kerns;           // the caller's table, kept alive by the caller
    int32_t tabcount;
    const int32_t *tabs;
    void *page;
    uint8_t changed;           // 1: the page must be rebuilt before the next draw
    uint32_t corners[4];       // top-left, top-right, bottom-right, bottom-left
    uint32_t rampcolours[4];   // ink, background, outline, shadow
    uint32_t ramp[16];
    float slant, xscale, yscale;
    uint8_t flags;
    float clipminx, clipmaxx, clipminy, clipmaxy;
};

struct TextMesh {
    FontRecord *font;
    int32_t count;             // vertices
    MeshVertex *vertices;
    float x, y, z;
    float endx;
};

constexpr int32_t FONT_QUADVERTICES = 4;
constexpr float FONT_Q = 0.99999f;

extern const FontTextureOps FontSoftOps;

void FONT_setops(const FontTextureOps *ops);   // before any font is made
const FontTextureOps *FONT_getops();
void FONT_open();
void FONT_close();
FontRecord *FONT_defaultfont();   // the built-in 3D font once open, else 0
// A font over checked font data (the data stays the caller's), or 0.
FontRecord *FONT_create(const void *data);
void FONT_free(FontRecord *font);
void FONT_setattr(FontRecord *font, int32_t id, int32_t value);   // value 16.16
int32_t FONT_getattr(FontRecord *font, int32_t id);
void FONT_setkerning(FontRecord *font, KernPair *pairs, int32_t count);
void FONT_getkerning(FontRecord *font, KernPair **pairs, int32_t *count);
void FONT_settabs(FontRecord *font, int32_t count, const int32_t *tabs);
void FONT_gettabs(FontRecord *font, int32_t *count, const int32_t **tabs);
void FONT_setclip(FontRecord *font, float minx, float miny, float maxx, float maxy);
bool FONT_getcharacter(FontRecord *font, uint32_t code, FontChar *out);
void FONT_drawtext(FontRecord *font, float x, float y, float z, const char *text);
void FONT_drawtextf(FontRecord *font, float x, float y, float z, const char *format, ...)
    __attribute__((format(printf, 5, 6)));
TextMesh *FONT_allocmesh(FontRecord *font, float x, float y, float z, const char *text);
void FONT_movemesh(TextMesh *mesh, float x, float y, float z);
void FONT_drawmesh(TextMesh *mesh);
void FONT_freemesh(TextMesh *mesh);
void FONT_beginblock();
void FONT_endblock();
void FONT_textextent(FontRecord *font, const char *text, float *x, float *y, float *width, float *height);
int32_t FONT_updatepage(FontRecord *font);   // 0 when no page could be had
// Makes the font's page resident (built when missing) and clears its changed mark.
int32_t FONT_upload(FontRecord *font);
void FONT_releasepage(FontRecord *font);

// Pieces the renderers and the tests reach.
int32_t FONT_buildquads(FontRecord *font, MeshVertex *vertices, float x, float y, float z, const char *text,
                        float *endx);
void FONT_buildramp(FontRecord *font);
uint32_t mixargb(uint32_t a, int32_t aw, uint32_t b, int32_t bw);
int32_t FONT_indexcount();
