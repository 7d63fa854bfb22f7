/*
 * Keeps font pages as dynamic textures and hands the 3D text code its operations through
 * FontDtexOps. A page is allocated, filled from 4-bit glyph pixels through a 16-entry colour ramp,
 * then selected and drawn. Selecting records the page and whether its texture could be set, and
 * drawing relies on that record, so a page must be selected before its quads are drawn.
 */
#include "grodx/fontdtex.h"

#include <algorithm>
#include <cstring>

#include "cmn/abort.h"
#include "cmn/memory.h"
#include "grodx/grodex.h"

namespace {

FontPage *Current = nullptr;
bool Selected = false;   // the current page's texture is resident and selected

void *dtexfalloc(uint32_t bytes) {
    seterrorsite("font\\fontdtex", "FONT_dtexfalloc", 20);
    return reservememadr("FONT_dtexfalloc", int32_t(bytes), DefaultMemType);
}
void dtexfree(void *block) {
    if (block) purgememadr(block);
}

void *dtexallocpage(int32_t w, int32_t h) {
    // The side is the smallest listed size that holds the longer edge: a 40 x 20 sheet gets 64.
    // Anything above 256 stays at 256, and dtexuploadpage cuts off what does not fit.
    int32_t largest = std::max(w, h), size = 256;
    for (int32_t s : {32, 64, 128, 256})
        if (s >= largest) {
            size = s;
            break;
        }
    DynTexture *texture = DTEX_create(size, size, TEXTURE_ARGB_4444, 0, "FONT");
    if (!texture)
        return nullptr;
    auto *page = static_cast<FontPage *>(dtexfalloc(sizeof(FontPage)));
    if (!page)
        return nullptr;
    *page = {w, h, TEXTURE_ARGB_4444, size, texture};
    return page;
}

int32_t dtexuploadpage(void *p, const uint8_t *pixels, const uint32_t ramp[16]) {
    auto *page = static_cast<FontPage *>(p);
    if (!page)
        return 0;
    int32_t size = page->size;
    auto *block = static_cast<uint16_t *>(dtexfalloc(uint32_t(size * size * 2)));
    if (!block)
        return 0;
    memset(block, 0, size_t(size) * size * 2);
    uint16_t levels[16];
    for (int32_t i = 0; i < 16; ++i) {
        uint32_t e = ramp[i];
        // Keeps the top four bits of each 8-bit channel, in the same order: 0x80FF4020 becomes
        // 0x8F42.
        levels[i] = uint16_t((e >> 28) << 12 | ((e >> 20) & 15) << 8 | ((e >> 12) & 15) << 4 | ((e >> 4) & 15));
    }
    // Two pixels share a byte, the even column in the high half, and an odd width rounds up: 5
    // pixels take 3 bytes. The row length comes from the full width even when the columns are
    // clipped.
    int32_t rowbytes = (page->width + 1) / 2;
    int32_t rows = std::min(page->height, size), cols = std::min(page->width, size);
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < cols; ++x) {
            uint8_t b = pixels[int64_t(y) * rowbytes + x / 2];
            block[y * size + x] = levels[x & 1 ? b & 15 : b >> 4];
        }
    DTEX_update(page->texture, block, nullptr);
    dtexfree(block);
    return 1;
}

void dtexfreepage(void *p) {
    // Drawing must not reach a freed page, and a null Current stops dtexdrawquads whatever
    // Selected says.
    if (Current == p) Current = nullptr;
    dtexfree(p);
}

void dtexselectpage(void *p) {
    Current = static_cast<FontPage *>(p);
    Selected = Current && DTEX_settexture(Current->texture);
}

void dtexdrawquads(int32_t quads, MeshVertex *v, const uint32_t *indices) {
    // A page whose texture found no slot is not drawn at all.
    if (!Current || !Selected || quads <= 0)
        return;
    // Texture coordinates arrive in pixels and are scaled in place to 0..1, so 32 on a 64 page
    // becomes 0.5. The caller's vertices are changed and must be filled afresh before another
    // draw.
    float scale = 1.0f / float(Current->size);
    for (int32_t i = 0; i < quads * 4; ++i) {
        v[i].u *= scale;
        v[i].v *= scale;
    }
    if (GrodexDriverTable.drawquadmesh)
        GrodexDriverTable.drawquadmesh(quads, v, indices);
}

}  // namespace

const FontTextureOps FontDtexOps = {
    .allocpage = dtexallocpage,
    .uploadpage = dtexuploadpage,
    .freepage = dtexfreepage,
    .selectpage = dtexselectpage,
    .drawquads = dtexdrawquads,
    .alloc = dtexfalloc,
    .free = dtexfree,
};
