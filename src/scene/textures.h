// The park's textures from its texture list (".3tx") and shape file:
// tiles with decals drawn into them, stand-alone textures and variants by
// time of day or game type, each with box-filtered mip levels when the
// device wants them; the windows over shapes and textures the head and
// shadow code draw into; and the request of driver texture slots.
#pragma once
#include <cstdint>

struct ShapeHeader;
struct Window;
struct DynTexture;

constexpr int32_t TEX_MAXENTRIES = 101;
constexpr int32_t TEX_MAXTILES = 9;

// Entry flag bits of the texture list.
enum : uint16_t {
    TEXF_SEETHROUGH = 2, TEXF_ALONE = 4, TEXF_NIGHTVARIANT = 8, TEXF_PLAYOFFVARIANT = 16, TEXF_NOTHING = 32,
};

// Mip levels by 3D device kind: 1 and 3 five, 5 three, others none.
int32_t TEX_MipLevels(int32_t kind);

// What the list's variants and decals depend on.
struct TextureConditions {
    int32_t kind;                // 3D device kind
    int32_t timeofday;           // 3 night
    int32_t gametype;            // 2 playoffs
    const char *park;            // named in the warnings
};

// Builds StadiumTextures from the list and the shape file (checked by the
// caller with checkshapefile): the texture count, or -1 when the list is
// refused (N outside 0..101 or the list shorter than its N entries; the
// reason in TEX_Warning). A shape missing from the file, a tile out of
// order and a decal naming a tile that is not there are written to
// TEX_Warning and stderr and make no texture; loading goes on.
int32_t STADIUM_LoadTextures(const uint8_t *list, uint32_t listsize, const void *shapes,
                             const TextureConditions &conditions);
extern char TEX_Warning[200];
extern int32_t TEX_Missing;   // shapes named in the list and missing from the file, last load

// A window over the shape's own pixels (0 for a width outside 0..16384, a
// height outside 0..8192, or no row tables); removewindow frees it.
Window *TEX_WindowOnShape(const ShapeHeader *shape);
Window *TEX_WindowOnTexture(DynTexture *texture);
// Removes the window and marks the texture for uploading again.
void TEX_ReleaseTextureWindow(Window *window, DynTexture *texture);
// A "TMPMIP" block holding a copy of the shape and room for L levels
// behind it, with a window over the copy.
Window *TEX_MipCopy(const ShapeHeader *shape, int32_t levels);
void TEX_BuildMips(Window *window, int32_t levels);
void TEX_FreeMipCopy(Window *window);
