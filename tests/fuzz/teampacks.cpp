// fuzz-deps: scene
// A uniform pack from any bytes (used only when the shape file check accepts
// it, as the load does), taken as all three packs: every part of the table
// gets a shape only from the pack and a texture only with a page, shared
// along a run of one page; the jersey copies are 32-bit windows of their
// shape's size and mirror it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "grodx/dyntexture.h"
#include "scene/teamtex.h"
#include "texturefuzz.h"
#include "win/shape.h"
#include "win/window.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzztextures();
    // The pack sits in a block of its own in the game, aligned as a block is.
    std::vector<uint32_t> aligned((size + 3) / 4 + 1);
    if (size) std::memcpy(aligned.data(), data, size);
    if (!size || !checkshapefile(aligned.data(), uint32_t(size))) return 0;
    const void *packs[3] = {aligned.data(), aligned.data(), aligned.data()};
    TEAMTEX_FillTable(packs);
    const uint8_t *begin = reinterpret_cast<const uint8_t *>(aligned.data()), *end = begin + size;
    for (int32_t i = 0; i < TEAMTEX_PARTS; i++) {
        const GameTexture &g = GameTextureTable[i];
        const uint8_t *at = reinterpret_cast<const uint8_t *>(g.shape);
        if (g.shape && (at < begin || at + sizeof(ShapeHeader) > end)) abort();
        if (g.texture && (!g.page || !g.shape)) abort();
        if (g.state != 2) abort();
    }
    TEAMTEX_BuildJerseys(aligned.data(), aligned.data());
    for (const JerseyImages &j : TeamJerseys) {
        for (int32_t d = 0; d < 36; d++) {
            const ShapeHeader *s = d < 10 ? j.digits[d] : j.letters[d - 10];
            const Window *w = d < 10 ? j.mirroreddigits[d] : j.mirroredletters[d - 10];
            if (!w) continue;
            if (!s || w->bpp != 32 || w->width != s->width || w->height != s->height) abort();
            const uint8_t *from = reinterpret_cast<const uint8_t *>(s + 1);
            const size_t stride = size_t(shaperowbytes(s));
            for (int32_t y = 0; y < w->height; y++)
                for (int32_t x = 0; x < w->width; x++)
                    if (memcmp(windowpixel(*w, x, y), from + stride * size_t(y) + size_t(w->width - 1 - x) * 4, 4))
                        abort();
        }
    }
    TEAMTEX_Free();
    DTEX_freeall();
    return 0;
}
