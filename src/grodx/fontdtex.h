// The texture operations 3D text uses in the game: each font's page is a
// dynamic texture (16-bit 4-4-4-4) drawn through the 3D driver.
#pragma once
#include "font/font3d.h"
#include "grodx/dyntexture.h"

struct FontPage {
    int32_t width, height;   // the glyph sheet's
    int32_t format;          // TEXTURE_ARGB_4444
    int32_t size;            // the square texture's side
    DynTexture *texture;
};

extern const FontTextureOps FontDtexOps;
