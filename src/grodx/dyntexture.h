// Dynamic textures: more textures than fit in the 3D driver's memory. Every
// texture keeps its image in the system texture region; textures of one
// size, format and mip count form a type that owns a fixed set of driver
// slots, and selecting a texture makes it resident in one of them, taking
// the slot of the type's least recently used texture.
#pragma once
#include <cstddef>
#include <cstdint>

#include "drivers/grodexdriver.h"

// Texture formats, shared with the driver.
enum : int32_t {
    TEXTURE_NA = 0, TEXTURE_INDEX_4 = 1, TEXTURE_INDEX_8 = 2, TEXTURE_ARGB_1555 = 3, TEXTURE_RGB_565 = 4,
    TEXTURE_RGB_888 = 5, TEXTURE_ARGB_8888 = 6, TEXTURE_ARGB_4444 = 7, TEXTURE_ALPHAINTENSITY_44 = 8,
    TEXTURE_ALPHAINDEX_88 = 9, TEXTURE_RGB_555 = 10,
    TEXTURE_XRGB_1555 = 11,   // 5-5-5 with bit 15 always set
    DTEX_FORMATS = 12,
};

constexpr uint32_t DTEX_DEFAULTRAM = 0xC00000;   // 12 MB
constexpr int32_t DTEX_MAXTYPES = 16;
constexpr int32_t DTEX_PALETTEBYTES = 1024;

// In memory only: nothing here is stored, so the links are plain pointers.
struct DynTexture {
    DynTexture *next;          // next texture of the same type (newer first)
    int32_t type;
    DynTexture *older, *newer; // neighbours on the type's usage list while resident
    GrodexValue handle;        // driver slot, 0 = not resident
    uint8_t *image;            // 8-byte aligned: a ShapeHeader, then the texels
    uint8_t *texels;           // image + 16
    uint8_t *palette;          // 1024 bytes for driver formats 1 and 2, else null
    int32_t serial;            // position in the type's creation order
    int32_t clean;             // 1 when the driver slot holds the current texels
    int32_t format;            // as created
    char name[8];              // not terminated when 8 characters long
};

struct DynTextureType {
    int32_t count;             // textures of the type
    int32_t mips;
    int32_t format;            // the driver format
    int32_t palettekind;       // always 0
    int32_t size;              // width = height
    int32_t bytes;             // per texture, mip levels included
    int32_t requested[3];      // slot counts asked for at priority levels 0..2
    DynTexture *list;          // all textures, newest first
    DynTexture *newest;        // most recently used resident texture
    DynTexture *oldest;        // least recently used resident texture
};

extern DynTextureType DynTextureTypes[DTEX_MAXTYPES];
extern int32_t DynTextureTypeCount;
extern int32_t DynTextureCount;

// What the load notification hook is told of a texture.
struct DynTextureNote {
    int32_t size;
    int32_t format;
    const char *name;   // up to 8 characters, not terminated when 8 long
};
using DynTextureHook = void (*)(const DynTextureNote *loading, const DynTextureNote *evicted);

int32_t DTEX_settextureramsize(uint32_t bytes);   // 1, or 0 when no region could be reserved
DynTexture *DTEX_create(int32_t width, int32_t height, int32_t format, int32_t mips, const char *name);
void DTEX_update(DynTexture *texture, const void *texels, const void *palette);
void DTEX_markdirty(DynTexture *texture);
int32_t DTEX_getinfo(DynTexture *texture, int32_t *serial, uint8_t **image, uint8_t **texels, uint8_t **palette,
                     int32_t *driverformat, int32_t *format);
void DTEX_requestslotcount(int32_t level, int32_t count, int32_t size, int32_t format, int32_t unused, int32_t mips);
int32_t DTEX_uploadall();   // the last priority level reached
void DTEX_endupload();
// Makes the texture resident and selects it; null selects no texture. 1, or
// 0 when the texture's type has no slot at all and none could be had: then
// no texture is selected and the caller should skip the draw.
int32_t DTEX_settexture(DynTexture *texture);
void DTEX_makeoldest(DynTexture *texture);
void DTEX_reset();
void DTEX_freeall();
void DTEX_freetexturemem();
void DTEX_printinfo();
void DTEX_sethook(DynTextureHook hook);
void DTEX_setformatlist(int32_t format, const int32_t *list);   // zero-ended, at most 7 kept
void DTEX_usepaletted(int32_t flag);
void DTEX_enable();
void DTEX_disable();

// The driver's texture entry points, routed through the manager while it is
// enabled, else passed straight to the driver.
GrodexValue DTEX_talloc(int32_t width, int32_t height, int32_t format, int32_t palettekind, int32_t mips);
void DTEX_tupdate(GrodexValue texture, const void *texels, const void *palette);
int32_t DTEX_tsettexture(GrodexValue texture);
void DTEX_treset();

// Pieces the tests reach.
int32_t DTEX_driverformat(int32_t format);   // first supported candidate, 0 for none
const char *DTEX_formatname(int32_t format);
int32_t DTEX_texelbytes(int32_t format);
void DTEX_convert(DynTexture *texture, const void *texels, const void *palette);
size_t DTEX_regionsize();   // bytes reserved, 0 for none
