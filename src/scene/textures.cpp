/*
 * Turns a park's texture list and shape pack into the StadiumTextures records, and makes the
 * windows through which shapes and textures are drawn on. STADIUM_LoadTextures copies each tile
 * into a scratch block with room for its mip levels, draws the decals that apply into the copy,
 * and only then filters the levels and hands the pixels to the texture. Images that stand alone
 * are finished at once. The windows lie over pixels they do not own, so each kind has its own
 * release: TEX_ReleaseTextureWindow for a texture, TEX_FreeMipCopy for a scratch copy.
 */
#include "scene/textures.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "cmn/bytes.h"
#include "cmn/memory.h"
#include "grodx/dyntexture.h"
#include "scene/passes.h"
#include "scene/scene.h"
#include "scene/stadiumpass.h"
#include "win/pixels.h"
#include "win/shape.h"
#include "win/window.h"

char TEX_Warning[200];
int32_t TEX_Missing;

// Counts the levels below the full-size image, so 0 means the image alone.
int32_t TEX_MipLevels(int32_t kind) { return kind == 1 || kind == 3 ? 5 : kind == 5 ? 3 : 0; }

namespace {

// The format must take two strings, park and name. TEX_Warning keeps only the latest message; each
// one also goes to stderr.
void warn(const char *format, const char *park, const char *name) {
    snprintf(TEX_Warning, sizeof TEX_Warning, format, park ? park : "?", name);
    fprintf(stderr, "%s\n", TEX_Warning);
}

// Pixels of a 16-bit image and its mip levels behind it.
uint8_t *pixelsof(Window *w) { return w->shape + sizeof(ShapeHeader); }

// Adds the full image and each level at two bytes a pixel: 64 x 64 with 3 levels is 8192 + 2048 +
// 512 + 128 = 10880 bytes.
int32_t levelbytes(int32_t width, int32_t height, int32_t levels) {
    int64_t total = 0;
    for (int32_t l = 0; l <= levels; l++) total += int64_t(width >> l) * (height >> l) * 2;
    return int32_t(total);
}

// Lays a new memory window over an existing shape without copying it. The caller keeps ownership
// of the shape, which must outlive the window; null when the size is out of range or memory runs
// out.
Window *overshape(ShapeHeader *shape, int32_t depth, int32_t pitch) {
    const int32_t width = shape->width, height = shape->height;
    if (width < 0 || width > WIN_MAXWIDTH || height < 0 || height > WIN_MAXCREATEHEIGHT) return nullptr;
    char name[48];
    snprintf(name, sizeof name, "%dx%dx%d", width, height, depth);
    auto *w = static_cast<Window *>(reservememadr(name, int32_t(sizeof(Window)), 0));
    if (!w) return nullptr;
    std::memset(w, 0, sizeof *w);
    w->id = WIN_ID;
    w->width = width;
    w->height = height;
    w->maxx = width;
    w->maxy = height;
    w->bpp = uint8_t(depth);
    w->type = windowtypeofdepth(depth);
    w->kind = WIN_MEMORY;
    w->shape = reinterpret_cast<uint8_t *>(shape);
    w->pitch = pitch;
    // A 15-bit pixel still occupies 16 bits, so the column table steps by 16.
    const int32_t bytes = depth == 15 ? 16 : depth;
    w->rows = getrows(int32_t(sizeof(ShapeHeader)), pitch, 0, height);
    w->columns = getrows(0, bytes, 3, width);
    if (!w->rows || !w->columns) {
        if (w->rows) removerow(w->rows);
        if (w->columns) removerow(w->columns);
        purgememadr(w);
        return nullptr;
    }
    return w;
}

bool istile(const char *name) {
    return std::toupper(uint8_t(name[0])) == 'T' && std::toupper(uint8_t(name[1])) == 'I' &&
           std::toupper(uint8_t(name[2])) == 'L';
}

// The variant rule: whether this image of a pair is the one used.
bool variantused(uint16_t flags, char fourth, const TextureConditions &c) {
    // The two kinds of pair number their images the opposite way: at night the '1' image is used,
    // for game type 2 the '0' image. By day a night pair therefore uses the image whose fourth
    // character is not '1'.
    if (flags & TEXF_NIGHTVARIANT) return (c.timeofday == 3) == (fourth == '1');
    return (c.gametype == 2) == (fourth == '0');
}

// A finished image: copied, filtered, handed to its texture.
DynTexture *standalone(const ShapeHeader *shape, int32_t levels, const char *name) {
    DynTexture *t = DTEX_create(shape->width, shape->height, TEXTURE_ARGB_1555, levels, name);
    if (!t) return nullptr;
    Window *copy = TEX_MipCopy(shape, levels);
    if (copy) {
        TEX_BuildMips(copy, levels);
        DTEX_update(t, pixelsof(copy), nullptr);
        TEX_FreeMipCopy(copy);
    }
    return t;
}

}  // namespace

Window *TEX_WindowOnShape(const ShapeHeader *shape) {
    if (!shape) return nullptr;
    int32_t depth = shapedepth(shape->type);
    if (!depth) depth = 16;
    const int32_t bytes = depth == 15 ? 16 : depth;
    // The row length is rounded up to whole bytes: 5 pixels of 4 bits are 20 bits, so 3 bytes. The
    // const is cast away because a window is writable; drawing in it changes the shape itself.
    return overshape(const_cast<ShapeHeader *>(shape), depth, (shape->width * bytes + 7) / 8);
}

// The window lies directly over the texture's own image, which starts with a shape header. Changes
// reach the texture's bookkeeping only through TEX_ReleaseTextureWindow, which marks it dirty.
Window *TEX_WindowOnTexture(DynTexture *texture) {
    uint8_t *image = nullptr;
    if (!texture || !DTEX_getinfo(texture, nullptr, &image, nullptr, nullptr, nullptr, nullptr) || !image)
        return nullptr;
    auto *shape = reinterpret_cast<ShapeHeader *>(image);
    return overshape(shape, 16, shape->width * 2);
}

void TEX_ReleaseTextureWindow(Window *window, DynTexture *texture) {
    // Cleared first so that the current window does not go on referring to one that has been
    // removed.
    clearcurrentwindow();
    removewindow(window);
    DTEX_markdirty(texture);
}

Window *TEX_MipCopy(const ShapeHeader *shape, int32_t levels) {
    if (!shape || shape->width == 0 || shape->height == 0 || (shape->type & 0x80)) return nullptr;
    const int32_t pixels = levelbytes(shape->width, shape->height, levels);
    auto *block = static_cast<uint8_t *>(reservememadr("TMPMIP", int32_t(sizeof(ShapeHeader)) + pixels + 4, 0));
    if (!block) return nullptr;
    std::memset(block, 0, sizeof(ShapeHeader) + size_t(pixels) + 4);
    // Takes the header and the full-size pixels as one run, so the source must be a 16-bit image
    // without row padding. The space for the smaller levels stays zero until TEX_BuildMips fills
    // it.
    std::memcpy(block, shape, sizeof(ShapeHeader) + size_t(shape->width) * shape->height * 2);
    // 15 bits: the decals drawn into a tile copy keep their 1-5-5-5 layout.
    Window *w = overshape(reinterpret_cast<ShapeHeader *>(block), 15, shape->width * 2);
    if (!w) purgememadr(block);
    return w;
}

// Each level is made from the one above it and written straight behind it, so the window must come
// from TEX_MipCopy with at least as many levels. It stops early once a side is below 2: 64 x 16
// yields 32 x 8, 16 x 4, 8 x 2 and 4 x 1, then ends.
void TEX_BuildMips(Window *window, int32_t levels) {
    if (!window) return;
    int32_t w = window->width, h = window->height;
    uint16_t *src = reinterpret_cast<uint16_t *>(pixelsof(window));
    for (int32_t l = 0; l < levels && w >= 2 && h >= 2; l++) {
        uint16_t *dst = src + size_t(w) * h, *out = dst;
        const int32_t dw = w / 2;
        for (int32_t y = 0; y + 1 < h; y += 2) {
            const uint16_t *top = src + size_t(y) * w, *bottom = top + w;
            for (int32_t x = 0; x < dw; x++) {
                const uint32_t a = top[2 * x], b = top[2 * x + 1], c = bottom[2 * x], d = bottom[2 * x + 1];
                // The alpha bit is taken from the top left pixel alone. Each 5-bit colour is
                // averaged by itself and rounded down: 10, 20, 12 and 22 give 64 >> 2 = 16, or (10
                // + 12) >> 1 = 11 in the last two columns.
                uint32_t pixel = a & 0x8000;
                for (int shift = 0; shift < 15; shift += 5) {
                    const uint32_t ca = a >> shift & 31, cc = c >> shift & 31;
                    // The last two of a row take the block's left column only.
                    const uint32_t v = x < dw - 2 ? (ca + (b >> shift & 31) + cc + (d >> shift & 31)) >> 2 : (ca + cc) >> 1;
                    pixel |= v << shift;
                }
                *out++ = uint16_t(pixel);
            }
        }
        src = dst;
        w /= 2;
        h /= 2;
    }
}

void TEX_FreeMipCopy(Window *window) {
    if (!window) return;
    // Read before the window goes, since the block's address is kept only there.
    uint8_t *block = window->shape;
    removewindow(window);
    purgememadr(block);
}

void TEX_RequestSlots() {
    const int32_t levels = TEX_MipLevels(SceneDevice.kind);
    // The level count comes from the same rule STADIUM_LoadTextures uses to create its textures.
    for (int32_t size : {256, 64, 32}) DTEX_requestslotcount(0, 100, size, TEXTURE_ARGB_1555, 0, levels);
    for (int32_t size : {256, 128, 64, 32, 16}) DTEX_requestslotcount(0, 100, size, TEXTURE_ARGB_1555, 0, 0);
    for (int32_t size : {256, 128}) DTEX_requestslotcount(1, 100, size, TEXTURE_ARGB_4444, 0, 0);
    DTEX_uploadall();
}

void TEX_Free() { StadiumTextures.clear(); }

// The list is a 16-bit count, then that many 16-bit flags, then as many 4-character names: 3
// entries have flags at byte 2, names at byte 8 and take 20 bytes. Returns the number of records,
// 0 without a list, -1 when the list is refused.
int32_t STADIUM_LoadTextures(const uint8_t *list, uint32_t listsize, const void *shapes,
                             const TextureConditions &c) {
    StadiumTextures.clear();
    TEX_Warning[0] = 0;
    TEX_Missing = 0;
    if (!list || listsize < 2) return 0;   // no list: a park without textures
    // Read as signed, so a count of 0x8000 or more turns negative and is refused below.
    const int32_t n = int16_t(get_le16(list));
    if (n < 0 || n > TEX_MAXENTRIES || uint64_t(listsize) < 2 + uint64_t(n) * 6) {
        snprintf(TEX_Warning, sizeof TEX_Warning, "park %s: its texture list is refused (%d entries in %u bytes)",
                 c.park ? c.park : "?", n, listsize);
        fprintf(stderr, "%s\n", TEX_Warning);
        return -1;
    }
    const int32_t levels = TEX_MipLevels(c.kind);
    Window *work[TEX_MAXTILES] = {};
    // Maps a tile's number to its place in StadiumTextures.
    size_t tiletexture[TEX_MAXTILES] = {};
    int32_t tiles = 0;
    for (int32_t i = 0; i < n; i++) {
        const uint16_t flags = get_le16(list + 2 + 2 * i);
        char name[5] = {};
        std::memcpy(name, list + 2 + 2 * n + 4 * i, 4);
        const ShapeHeader *shape = shapes ? findshape(shapes, name) : nullptr;
        if (!shape) {
            TEX_Missing++;
            warn("park %s: the texture shape \"%s\" is missing", c.park, name);
            continue;
        }
        StadiumTexture record{nullptr, flags, shape->width, shape->height};
        const bool variant = flags & (TEXF_NIGHTVARIANT | TEXF_PLAYOFFVARIANT);
        if (istile(name)) {
            // Tiles come first and in order: a tile's digit is its place.
            const int32_t d = name[3] - '0';
            // A negative digit also fails here, because tiles is never below 0.
            if (d != tiles || d >= TEX_MAXTILES) {
                warn("park %s: the tile \"%s\" is out of order", c.park, name);
                continue;
            }
            work[d] = TEX_MipCopy(shape, levels);
            // The texture is created without pixels; they follow in the last loop, once the decals
            // are in the copy.
            record.texture = DTEX_create(shape->width, shape->height, TEXTURE_ARGB_1555, levels, name);
            tiletexture[tiles++] = StadiumTextures.size();
            StadiumTextures.push_back(record);
        } else if (flags & (TEXF_SEETHROUGH | TEXF_ALONE)) {
            if (!variant && (flags & TEXF_NOTHING)) continue;
            // Only the chosen image of a pair gets a record, so the records after the pair keep
            // the same index under either condition.
            if (variant && !variantused(flags, name[3], c)) continue;
            record.texture = standalone(shape, levels, name);
            StadiumTextures.push_back(record);
        } else if (variant) {
            // A decal, drawn into its tile at night or in the playoffs.
            const bool now = flags & TEXF_NIGHTVARIANT ? c.timeofday == 3 : c.gametype == 2;
            // A decal carries its tile's number in centrex. The tile must come earlier in the
            // list, and this is checked even when the decal is not to be drawn.
            const int32_t tile = shape->centrex;
            if (tile < 0 || tile >= tiles || !work[tile]) {
                warn("park %s: the decal \"%s\" names no loaded tile", c.park, name);
                continue;
            }
            if (now && setcurrentwindow(work[tile])) {
                drawshapepos(shape);
                // Leaves no current window pointing at the work copy, which is freed below.
                clearcurrentwindow();
            }
        }
    }
    for (int32_t t = 0; t < tiles; t++) {
        if (!work[t]) continue;
        // Filtered only now, so that the decals show in the smaller levels too.
        TEX_BuildMips(work[t], levels);
        if (DynTexture *texture = StadiumTextures[tiletexture[t]].texture) DTEX_update(texture, pixelsof(work[t]), nullptr);
        TEX_FreeMipCopy(work[t]);
    }
    return int32_t(StadiumTextures.size());
}
