// fuzz-deps: scene
// A park's texture list and shape file from any bytes: the first two bytes
// give the list's length, the list follows and the rest is the shape file
// (used only when the shape file check accepts it, as the load does). The
// load refuses the list or makes at most 101 textures, never more than the
// list has entries, each of the device's mip levels.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cmn/bytes.h"
#include "grodx/dyntexture.h"
#include "scene/stadiumpass.h"
#include "scene/textures.h"
#include "texturefuzz.h"
#include "win/shape.h"
#include "win/window.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzztextures();
    if (size < 2) return 0;
    const uint32_t listsize = get_le16(data) <= size - 2 ? get_le16(data) : uint32_t(size - 2);
    const uint8_t *list = data + 2, *shapes = list + listsize;
    const uint32_t shapesize = uint32_t(size - 2 - listsize);
    // The shape file sits in a block of its own in the game, aligned as a block is.
    std::vector<uint32_t> aligned((shapesize + 3) / 4 + 1);
    std::memcpy(aligned.data(), shapes, shapesize);
    const void *file = shapesize && checkshapefile(aligned.data(), shapesize) ? aligned.data() : nullptr;
    for (int32_t kind : {4, 5}) {
        const int32_t n = STADIUM_LoadTextures(list, listsize, file, TextureConditions{kind, 3 - kind % 2 * 2, 2, "fuzz"});
        if (n > TEX_MAXENTRIES || n < -1) abort();
        if (n >= 0 && listsize >= 2 && n > int16_t(get_le16(list))) abort();
        for (const StadiumTexture &t : StadiumTextures)
            if (t.texture && DynTextureTypes[t.texture->type].mips != TEX_MipLevels(kind)) abort();
        StadiumTextures.clear();
        DTEX_freeall();
    }
    return 0;
}
