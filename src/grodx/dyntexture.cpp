/*
 * Keeps each texture's image in one system memory region and lends the driver's slots to the
 * textures being drawn. Creating a texture only fills memory; slots are handed out by the upload
 * pass or on first selection. Within a type the slots then pass from the least recently used
 * texture to the one selected. Changing texels just clears the clean flag, and the next selection
 * sends them to the driver. The last four functions send the driver-style calls through this
 * manager or straight to the driver, depending on a switch.
 */
#include "grodx/dyntexture.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "cmn/abort.h"
#include "cmn/capture.h"
#include "grodx/grodex.h"
#include "plat/system.h"
#include "win/window.h"

DynTextureType DynTextureTypes[DTEX_MAXTYPES];
int32_t DynTextureTypeCount = 0;
int32_t DynTextureCount = 0;

namespace {

constexpr const char *FormatNames[DTEX_FORMATS] = {
    "TEXTURE_NA", "TEXTURE_INDEX_4", "TEXTURE_INDEX_8", "TEXTURE_ARGB_1555", "TEXTURE_RGB_565",
    "TEXTURE_RGB_888", "TEXTURE_ARGB_8888", "TEXTURE_ARGB_4444", "TEXTURE_ALPHAINTENSITY_44",
    "TEXTURE_ALPHAINDEX_88", "TEXTURE_RGB_555", ""};
// Format 11 holds 16-bit texels, as its conversions write them.
constexpr int32_t TexelBytes[DTEX_FORMATS] = {0, 1, 1, 2, 2, 3, 4, 2, 1, 2, 2, 2};
constexpr uint8_t ShapeTypes[DTEX_FORMATS] = {0x2A, 0x7A, 0x7B, 0x7E, 0x78, 0x7F, 0x7D, 0x6D, 0x6C, 0x6B, 0, 0};

using Candidates = std::array<int32_t, 8>;   // zero-ended
// Indexed by the format a texture is created with, giving driver formats in order of preference.
// ARGB_4444, for example, tries 7, then 6, then 3.
constexpr std::array<Candidates, DTEX_FORMATS> DefaultCandidates = {{
    {}, {1, 2, 4, 3, 7, 5}, {2, 4, 3, 7, 5}, {3, 7, 7, 6}, {4, 11, 5, 3, 7, 6}, {4, 11, 5, 3, 7, 6},
    {7, 6, 3}, {7, 6, 3}, {8, 7, 6, 3}, {}, {}, {},
}};

// The free space is what lies between the two cursors. A single block cannot be given back; the
// region is released as a whole.
struct TextureMemory {
    uint8_t *base = nullptr;
    size_t size = 0;
    uint8_t *bottom = nullptr;   // images grow upwards from here
    uint8_t *top = nullptr;      // records grow downwards from here
};

// uploadsended tells DTEX_tsettexture whether the first upload pass is still due, and routing
// picks between the manager and the bare driver.
struct Manager {
    TextureMemory mem;
    std::array<Candidates, DTEX_FORMATS> candidates = DefaultCandidates;
    int32_t uploadsended = 0;
    DynTextureHook hook = nullptr;
    int32_t routing = 0;
};
Manager M;

constexpr const char *Source = "grodx\\dyntexture";
// Callers still supply a result after this call, for the case where the exit routine returns.
void report(const char *function, int32_t line, const char *message) {
    seterrorsite(Source, function, line);
    MAIN_FatalExit("%s", message);
}

// Overwrites the region fields, so a region already held must be released first, as
// DTEX_settextureramsize does. On failure the fields keep their values.
bool reserveregion(uint32_t bytes) {
    void *block = plat_allocpages(bytes);
    if (!block)
        return false;
    M.mem.base = static_cast<uint8_t *>(block);
    M.mem.size = bytes;
    M.mem.bottom = M.mem.base;
    M.mem.top = M.mem.base + bytes;
    return true;
}

// The default region, a little smaller at each failure down to 512 KB.
bool reservedefault(const char *function) {
    // Steps of 256 KB from 12 MB make at most 47 attempts, the one at 512 KB included.
    for (uint32_t bytes = DTEX_DEFAULTRAM; bytes >= 0x80000; bytes -= 0x40000)
        if (reserveregion(bytes))
            return true;
    report(function, 120, "DTEX - Error cant allocate any texture memory in system\n");
    return false;
}

// Pages come from the system already committed and are touched only when
// used, so taking space is moving a cursor.
uint8_t *mallocBU(uint32_t bytes) {
    // The region is reserved on first use, so a caller that wants another size must call
    // DTEX_settextureramsize before creating textures.
    if (!M.mem.base && !reservedefault("DTEX_mallocBU"))
        return nullptr;
    // A request for exactly the free space is refused too: with 100 bytes left, 99 succeed and 100
    // fail. The block is not aligned; DTEX_create pads for that itself.
    if (bytes >= size_t(M.mem.top - M.mem.bottom)) {
        report("DTEX_mallocBU", 150,
               "DTEX - ran out of texture memory \n Increase texture memory with DTEX_settextureramsize");
        return nullptr;
    }
    uint8_t *p = M.mem.bottom;
    M.mem.bottom += bytes;
    return p;
}

uint8_t *mallocTD(uint32_t bytes) {
    if (!M.mem.base && !reservedefault("DTEX_mallocTD"))
        return nullptr;
    if (bytes >= size_t(M.mem.top - M.mem.bottom)) {
        report("DTEX_mallocTD", 170,
               "DTEX - ran out of texture memory \n Increase texture memory with DTEX_settextureramsize");
        return nullptr;
    }
    M.mem.top -= bytes;
    return M.mem.top;
}

DynTexture *malloctexture() {
    // Records are pointer-aligned below the top.
    uint32_t bytes = (sizeof(DynTexture) + 7) & ~7u;
    auto *t = reinterpret_cast<DynTexture *>(mallocTD(bytes));
    if (!t) {
        report("DTEX_malloctexture", 190, "DTEX - DTEX_malloctexture out of memory\n");
        std::exit(-1);
    }
    // Zeroed means no slot, not clean and on no usage list, which is the state upload and
    // makeresident expect of a new texture.
    memset(t, 0, sizeof *t);
    ++DynTextureCount;
    return t;
}

// mips counts the levels below the full-size one, each a quarter of the one before. A 64 x 64
// texture of 2-byte texels with 2 mips takes 8192 + 2048 + 512 = 10752 bytes.
int32_t texturebytes(int32_t size, int32_t driverformat, int32_t mips) {
    int32_t level = size * size * DTEX_texelbytes(driverformat), total = level;
    for (int32_t i = 0; i < mips; ++i) {
        level /= 4;
        total += level;
    }
    return total;
}

int32_t findtype(int32_t size, int32_t driverformat, int32_t mips) {
    // The match is on the driver's format, not the requested one, so textures created with
    // different formats share a type and its slots when the driver maps them to the same format.
    for (int32_t i = 0; i < DynTextureTypeCount; ++i) {
        const DynTextureType &t = DynTextureTypes[i];
        if (t.size == size && t.format == driverformat && t.mips == mips)
            return i;
    }
    // Types are only dropped all together by DTEX_freeall, so a full table ends the program.
    if (DynTextureTypeCount == DTEX_MAXTYPES) {
        captureprintf("[DTEXTURE] dtexture.c Error too many different texture types used\n Try using more textures "
                      "of the same width/mipmap levels/ pixel format\n");
        std::exit(-1);
    }
    DynTextureType &t = DynTextureTypes[DynTextureTypeCount];
    t = {};
    t.size = size;
    t.format = driverformat;
    t.mips = mips;
    t.bytes = texturebytes(size, driverformat, mips);
    return DynTextureTypeCount++;
}

// The format is the one the texture was created with, and the name points into the record itself,
// not to a copy.
DynTextureNote noteof(const DynTexture *t) {
    return {DynTextureTypes[t->type].size, t->format, t->name};
}
void notify(const DynTexture *loading, const DynTexture *evicted) {
    if (!M.hook)
        return;
    // The notes live on this stack frame, so the hook must copy what it wants to keep. A null
    // argument means nothing is loaded or nothing is evicted.
    DynTextureNote a{}, b{};
    if (loading) a = noteof(loading);
    if (evicted) b = noteof(evicted);
    M.hook(loading ? &a : nullptr, evicted ? &b : nullptr);
}

// The usage list runs from the oldest (least recently used) to the newest.
void unlink(DynTexture *t) {
    // Each side is patched either in the neighbour or, at an end of the list, in the type. The
    // checks against oldest and newest leave the ends alone for a texture that is not on the list.
    DynTextureType &type = DynTextureTypes[t->type];
    if (t->older) t->older->newer = t->newer;
    else if (type.oldest == t) type.oldest = t->newer;
    if (t->newer) t->newer->older = t->older;
    else if (type.newest == t) type.newest = t->older;
    t->older = t->newer = nullptr;
}
void makenewest(DynTexture *t) {
    // Overwrites both links without mending the neighbours, so a texture already on the list must
    // go through unlink first.
    DynTextureType &type = DynTextureTypes[t->type];
    t->older = type.newest;
    t->newer = nullptr;
    if (type.newest) type.newest->newer = t;
    type.newest = t;
    if (!type.oldest) type.oldest = t;
}

void driversettexture(GrodexValue handle) {
    if (GrodexDriverTable.settexture) GrodexDriverTable.settexture(handle);
}
void drivertupdate(GrodexValue handle, const DynTexture *t) {
    if (GrodexDriverTable.tupdate) GrodexDriverTable.tupdate(handle, t->texels, t->palette);
}
void drivertreset() {
    if (GrodexDriverTable.treset) GrodexDriverTable.treset();
}
GrodexValue drivertalloc(const DynTexture *t) {
    const DynTextureType &type = DynTextureTypes[t->type];
    // A driver without this entry counts as one with no slots left.
    if (!GrodexDriverTable.talloc)
        return 0;
    return GrodexDriverTable.talloc(type.size, type.size, type.format, type.palettekind, type.mips);
}

// Gives the texture a slot of its own: 0 when the driver has none left.
DynTexture *upload(DynTexture *t) {
    if (t->handle) {
        // Taking a second slot would leak the first: the texture stays where it is.
        char message[128];
        snprintf(message, sizeof message,
                 "[DTEX] Error - trying to upload a texture thats allready uploaded.\n Texture %.8s.\n", t->name);
        report("DTEX_upload", 300, message);
        return t;
    }
    // The slot is obtained before the hook is told, so a refused allocation is not announced as a
    // load.
    GrodexValue handle = drivertalloc(t);
    if (!handle)
        return nullptr;
    notify(t, nullptr);
    t->handle = handle;
    drivertupdate(handle, t);
    t->clean = 1;
    // Only textures holding a slot belong on the usage list, since makeresident takes its victim's
    // handle from there.
    makenewest(t);
    return t;
}

void reportunslotted(const char *function) {
    // Looks only at the head of each type's list, the texture DTEX_uploadall tries first. After a
    // first upload pass, a head without a handle means that its type got no slot.
    for (int32_t i = 0; i < DynTextureTypeCount; ++i)
        if (DynTextureTypes[i].list && !DynTextureTypes[i].list->handle)
            report(function, 330, "D3D Error - Not enough texture memory.\n");
}

// 0 when the texture could not be given a slot.
int32_t makeresident(DynTexture *t) {
    DynTextureType &type = DynTextureTypes[t->type];
    if (!t->handle) {
        // With two slots held by A and B, A the older, selecting C takes A's slot. Selecting A
        // again then takes B's, as B has become the oldest.
        DynTexture *victim = type.oldest;
        if (!victim) {
            // A type the driver gave no slot yet: a free slot if there is one.
            return upload(t) ? 1 : 0;
        }
        notify(t, victim);
        // The slot changes hands without a driver allocation, which works because all textures of
        // a type share size, format and mip count. It still holds the victim's texels, so t is
        // marked not clean and gets uploaded below.
        t->handle = victim->handle;
        victim->handle = 0;
        victim->clean = 0;
        unlink(victim);
        makenewest(t);
        t->clean = 0;
    } else if (type.newest != t) {
        unlink(t);
        makenewest(t);
    }
    // Also reached by a resident texture whose texels changed since its last upload. No texture is
    // selected while the slot is rewritten; DTEX_settexture selects this one afterwards.
    if (!t->clean) {
        driversettexture(0);
        drivertupdate(t->handle, t);
        t->clean = 1;
    }
    return 1;
}

}  // namespace

const char *DTEX_formatname(int32_t format) {
    return format >= 0 && format < DTEX_FORMATS ? FormatNames[format] : "";
}
int32_t DTEX_texelbytes(int32_t format) { return format >= 0 && format < DTEX_FORMATS ? TexelBytes[format] : 0; }

int32_t DTEX_driverformat(int32_t format) {
    if (format < 0 || format >= DTEX_FORMATS || !GrodexDriverTable.about)
        return 0;
    const GrodexAbout *about = GrodexDriverTable.about();
    if (!about || !about->textureformats)
        return 0;
    // Takes the first candidate whose lowest capability bit is set. A request for RGB_565 tries 4,
    // 11, 5, 3, 7 and 6, so a driver offering just 3 and 6 yields 3. For ARGB_1555 requests, a
    // candidate with capability bit 4 set is passed over.
    for (int32_t c : M.candidates[format]) {
        if (c <= 0)
            break;
        if (c >= GRODEX_TEXFORMATS)
            continue;
        uint32_t caps = about->textureformats[c];
        if (format == TEXTURE_ARGB_1555 && (caps & 4))
            continue;
        if (caps & 1)
            return c;
    }
    return 0;
}

size_t DTEX_regionsize() { return M.mem.size; }

int32_t DTEX_settextureramsize(uint32_t bytes) {
    // Records and images both live in the region, so every DynTexture pointer handed out earlier
    // is invalid after this. If the new reservation fails, the next allocation falls back to the
    // default region.
    if (M.mem.base)
        DTEX_freeall();
    return reserveregion(bytes) ? 1 : 0;
}

DynTexture *DTEX_create(int32_t width, int32_t height, int32_t format, int32_t mips, const char *name) {
    // A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64.
    // The limit of 15 mips comes from the four bits the count gets in the header.
    if (width != height || width <= 0 || (width & (width - 1)) != 0 || width > 4096 || mips < 0 || mips > 15) {
        report("DTEX_create", 400, "dyntexture.c - DTEX_create error, texture must be square power of 2\n");
        return nullptr;
    }
    DynTexture *t = malloctexture();
    // The name field holds up to 8 characters, unterminated when full.
    if (name) {
        size_t length = strnlen(name, sizeof t->name);
        memcpy(t->name, name, length);
        memset(t->name + length, 0, sizeof t->name - length);
    }
    t->format = format;
    int32_t driverformat = DTEX_driverformat(format);
    t->type = findtype(width, driverformat, mips);
    DynTextureType &type = DynTextureTypes[t->type];
    // The 27 extra bytes cover the 16-byte header and the alignment, which moves the start by 1 to
    // 8 bytes: an address ending in 0x1000 or in 0x1005 becomes 0x1008.
    uint8_t *space = mallocBU(uint32_t(type.bytes) + 27);
    if (!space)
        return nullptr;
    t->image = reinterpret_cast<uint8_t *>((reinterpret_cast<uintptr_t>(space) + 8) & ~uintptr_t(7));
    t->texels = t->image + sizeof(ShapeHeader);
    auto *header = reinterpret_cast<ShapeHeader *>(t->image);
    memset(header, 0, sizeof *header);
    header->type = driverformat < DTEX_FORMATS ? ShapeTypes[driverformat] : 0;
    header->width = header->height = uint16_t(width);
    // The mip count goes into the top four bits.
    header->position = uint32_t(mips) << 28;
    // Decided by the driver's format: an INDEX_8 texture stored as RGB_565 has no palette here, as
    // DTEX_convert works its colours into the texels.
    if (driverformat == TEXTURE_INDEX_4 || driverformat == TEXTURE_INDEX_8) {
        t->palette = mallocBU(DTEX_PALETTEBYTES);
        if (t->palette)
            memset(t->palette, 0, DTEX_PALETTEBYTES);
    }
    // New textures go to the front of the list, so DTEX_uploadall reaches the latest ones first.
    // No driver slot is taken yet.
    t->next = type.list;
    type.list = t;
    t->serial = type.count++;
    return t;
}

void DTEX_convert(DynTexture *t, const void *texels, const void *palette) {
    const DynTextureType &type = DynTextureTypes[t->type];
    int32_t to = type.format, from = t->format;
    auto *out = reinterpret_cast<uint16_t *>(t->texels);
    // Counted from the stored size, mip levels included, so the source must hold all the levels as
    // well. A pair of formats without a branch below leaves the stored texels as they were.
    int32_t count = type.bytes / 2;
    auto *pal = static_cast<const uint8_t *>(palette);
    auto *src8 = static_cast<const uint8_t *>(texels);
    // Copying byte-wise lets the caller's texels start at any address.
    auto src16 = [&](int32_t i) {
        uint16_t v;
        memcpy(&v, src8 + 2 * i, 2);
        return uint32_t(v);
    };
    auto store = [&](int32_t i, uint32_t v) {
        uint16_t w = uint16_t(v);
        memcpy(out + i, &w, 2);
    };
    // Green drops its lowest bit and bit 15 is forced on: pure green 0x07E0 becomes 0x83E0.
    if (from == TEXTURE_RGB_565 && to == TEXTURE_XRGB_1555) {
        for (int32_t i = 0; i < count; ++i) {
            uint32_t s = src16(i);
            store(i, 0x8000 | ((s >> 11) & 0x1F) << 10 | ((s >> 6) & 0x1F) << 5 | (s & 0x1F));
        }
    } else if (from == TEXTURE_XRGB_1555 && to == TEXTURE_RGB_565) {
        for (int32_t i = 0; i < count; ++i) {
            uint32_t s = src16(i);
            store(i, ((s >> 10) & 0x1F) << 11 | ((s >> 4) & 0x3F) << 5 | (s & 0x1F));
        }
    } else if (from == TEXTURE_INDEX_8 && to == TEXTURE_XRGB_1555) {
        for (int32_t i = 0; i < count; ++i) {
            uint32_t v = src8[i];
            // Palette entries are 4 bytes: the first goes to blue, the second to green, the third
            // to red, and the fourth is not read. With no palette the index serves as a grey
            // level.
            if (pal) {
                const uint8_t *e = pal + 4 * v;
                store(i, 0x8000 | uint32_t(e[2] >> 3) << 10 | uint32_t(e[1] >> 3) << 5 | uint32_t(e[0] >> 3));
            } else {
                // 0x421 repeats the five bits in all three channels. Index 200 gives 25 in each,
                // or 0xE739.
                store(i, 0x8000 | (v >> 3) * 0x421);
            }
        }
    } else if (from == TEXTURE_INDEX_8 && to == TEXTURE_RGB_565) {
        for (int32_t i = 0; i < count; ++i) {
            uint32_t v = src8[i];
            if (pal) {
                const uint8_t *e = pal + 4 * v;
                store(i, uint32_t(e[0] >> 3) | uint32_t(e[1] >> 2) << 5 | uint32_t(e[2] >> 3) << 11);
            } else {
                // Green keeps six bits, so index 200 gives 25, 50 and 25, or 0xCE59.
                store(i, v >> 3 | (v >> 2) << 5 | (v >> 3) << 11);
            }
        }
    } else if (from == TEXTURE_ARGB_1555 && to == TEXTURE_ARGB_4444) {
        for (int32_t i = 0; i < count; ++i) {
            uint32_t s = src16(i);
            // The single alpha bit becomes 15 or 0, and each colour keeps its top four bits:
            // 0x7FFF becomes 0x0FFF.
            uint32_t a = s & 0x8000 ? 15 : 0;
            store(i, a << 12 | ((s >> 11) & 0xF) << 8 | ((s >> 6) & 0xF) << 4 | ((s >> 1) & 0xF));
        }
    } else if (from == TEXTURE_ARGB_4444 && to == TEXTURE_ARGB_8888) {
        // A driver without 4-4-4-4 (the software one) would otherwise get a
        // blank font page.
        auto *out32 = reinterpret_cast<uint8_t *>(t->texels);
        // Stored texels are 4 bytes here, hence a quarter of the byte count. Multiplying by 0x11
        // repeats each 4-bit value, so 0xF08C becomes 0xFF0088CC.
        for (int32_t i = 0; i < type.bytes / 4; ++i) {
            uint32_t s = src16(i), v = 0;
            for (int32_t n = 0; n < 4; ++n) v |= ((s >> (4 * n)) & 0xF) * 0x11 << (8 * n);
            memcpy(out32 + 4 * i, &v, 4);
        }
    } else if ((from == TEXTURE_ARGB_1555 || from == TEXTURE_ALPHAINTENSITY_44) && to == TEXTURE_ARGB_8888) {
        // A driver with neither the format nor 4-4-4-4 takes the full ARGB:
        // 1-5-5-5 keeps its key (alpha 0 where the top bit is clear).
        auto *out32 = reinterpret_cast<uint8_t *>(t->texels);
        // Refills the low bits from the top ones so that full stays full: 31 becomes 255, and 16
        // becomes 132.
        auto five = [](uint32_t v) { return (v << 3 | v >> 2) & 0xFF; };
        for (int32_t i = 0; i < type.bytes / 4; ++i) {
            uint32_t v;
            if (from == TEXTURE_ARGB_1555) {
                uint32_t s = src16(i);
                v = (s & 0x8000 ? 0xFF000000u : 0) | five((s >> 10) & 31) << 16 | five((s >> 5) & 31) << 8 |
                    five(s & 31);
            } else {
                // The high half is alpha and the low half intensity: 0x8F becomes 0x88FFFFFF.
                uint32_t s = src8[i], l = (s & 0xF) * 0x11;
                v = (s >> 4) * 0x11u << 24 | l << 16 | l << 8 | l;
            }
            memcpy(out32 + 4 * i, &v, 4);
        }
    } else if (from == TEXTURE_ALPHAINTENSITY_44 && to == TEXTURE_ARGB_4444) {
        for (int32_t i = 0; i < count; ++i) {
            uint32_t s = src8[i], a = s >> 4, l = s & 0xF;
            store(i, a << 12 | l << 8 | l << 4 | l);
        }
    }
}

void DTEX_update(DynTexture *t, const void *texels, const void *palette) {
    if (!t)
        return;
    // Null texels only mark the texture changed, for a caller that wrote into the stored image
    // directly. Otherwise the source must cover all mip levels, since the plain copy takes the
    // type's full byte count.
    if (texels) {
        const DynTextureType &type = DynTextureTypes[t->type];
        if (t->format == type.format) {
            memcpy(t->texels, texels, size_t(type.bytes));
            if (palette && t->palette)
                memcpy(t->palette, palette, DTEX_PALETTEBYTES);
        } else {
            DTEX_convert(t, texels, palette);
        }
    }
    // Nothing goes to the driver here; makeresident uploads at the next selection, so several
    // updates between two draws cost one upload.
    t->clean = 0;
}

void DTEX_markdirty(DynTexture *t) {
    if (t) t->clean = 0;
}

int32_t DTEX_getinfo(DynTexture *t, int32_t *serial, uint8_t **image, uint8_t **texels, uint8_t **palette,
                     int32_t *driverformat, int32_t *format) {
    if (!t)
        return 0;
    // Any output may be null. The pointers lead into the manager's own storage and last until the
    // region is freed; after writing through them, call DTEX_markdirty.
    if (serial) *serial = t->serial;
    if (image) *image = t->image;
    if (texels) *texels = t->texels;
    if (palette) *palette = t->palette;
    if (driverformat) *driverformat = DynTextureTypes[t->type].format;
    if (format) *format = t->format;
    return 1;
}

void DTEX_requestslotcount(int32_t level, int32_t count, int32_t size, int32_t format, int32_t, int32_t mips) {
    if (level < 0 || level > 2) {
        report("DTEX_requestslotcount", 560, "DTEX_requestslotcount - requested an illegal level\n");
        return;
    }
    // Adds the type if it does not exist yet, so counts can be requested before any texture is
    // created. Such a type also uses up one of the 16 entries.
    DynTextureTypes[findtype(size, DTEX_driverformat(format), mips)].requested[level] = count;
}

int32_t DTEX_uploadall() {
    DynTexture *cursor[DTEX_MAXTYPES];
    bool done[DTEX_MAXTYPES] = {};
    for (int32_t i = 0; i < DynTextureTypeCount; ++i)
        cursor[i] = DynTextureTypes[i].list;
    // Level -1 gives each type one slot, levels 0 to 2 add the requested counts, and later levels
    // add one per type. With 5 textures and requests of 2, 1 and 0, the levels up to 2 upload 1 +
    // 2 + 1 + 0 = 4, and level 3 the fifth.
    int32_t level = -1, pass = 0;
    bool outofmemory = false;
    auto alldone = [&] {
        for (int32_t i = 0; i < DynTextureTypeCount; ++i)
            if (!done[i]) return false;
        return true;
    };
    while (!outofmemory && !alldone()) {
        bool uploaded = false;
        for (int32_t i = 0; i < DynTextureTypeCount; ++i) {
            if (done[i])
                continue;
            if (!cursor[i] || outofmemory) {
                done[i] = true;
                continue;
            }
            int32_t slots = level >= 0 && level <= 2 ? DynTextureTypes[i].requested[level] : 1;
            // A type gets at most one slot per pass, so types take turns and a shortage does not
            // fall wholly on the last ones.
            if (slots > pass) {
                if (!upload(cursor[i]))
                    outofmemory = true;
                cursor[i] = cursor[i]->next;
                uploaded = true;
            }
        }
        ++pass;
        // A pass without an upload means that this level's counts are met. Each later level moves
        // every unfinished type on by one texture, so the loop ends even if the driver never runs
        // out.
        if (!uploaded) {
            ++level;
            pass = 0;
        }
    }
    M.uploadsended = 1;
    if (outofmemory)
        reportunslotted("DTEX_uploadall");
    return level;
}

void DTEX_endupload() {
    // Lets a caller that has done its own uploading keep DTEX_tsettexture from starting a full
    // pass.
    M.uploadsended = 1;
    reportunslotted("DTEX_endupload");
}

int32_t DTEX_settexture(DynTexture *t) {
    if (!t) {
        driversettexture(0);
        return 1;
    }
    if (!makeresident(t)) {
        driversettexture(0);
        return 0;
    }
    // The handle is read after makeresident, which may just have given the texture a slot.
    driversettexture(t->handle);
    return 1;
}

void DTEX_makeoldest(DynTexture *t) {
    if (!t || !t->handle)
        return;
    DynTextureType &type = DynTextureTypes[t->type];
    if (type.oldest == t)
        return;
    // Puts a resident texture first in line for eviction, so the type's next load takes its slot.
    // Nothing is released now.
    unlink(t);
    t->newer = type.oldest;
    t->older = nullptr;
    if (type.oldest) type.oldest->older = t;
    type.oldest = t;
    if (!type.newest) type.newest = t;
}

void DTEX_reset() {
    // The driver's slots are gone after this, so each handle and usage link is cleared, while
    // images and records stay. Clearing uploadsended makes the next routed selection run the
    // upload pass again.
    drivertreset();
    for (int32_t i = 0; i < DynTextureTypeCount; ++i) {
        DynTextureType &type = DynTextureTypes[i];
        for (DynTexture *t = type.list; t; t = t->next) {
            t->handle = 0;
            t->clean = 0;
            t->older = t->newer = nullptr;
        }
        type.newest = type.oldest = nullptr;
    }
    M.uploadsended = 0;
}

void DTEX_freetexturemem() {
    if (M.mem.base)
        plat_freepages(M.mem.base);
    // Back to the empty state, so the next allocation reserves a region again. The type lists
    // point into the released memory and must be cleared with it, as DTEX_freeall does.
    M.mem = {};
}

void DTEX_freeall() {
    drivertreset();
    DTEX_freetexturemem();
    for (auto &t : DynTextureTypes) t = {};
    DynTextureTypeCount = 0;
    DynTextureCount = 0;
    // The hook and the routing switch are settings, not state: they stay.
    M.uploadsended = 0;
}

void DTEX_printinfo() {
    captureprintf("Dynamic Texture manager current info\n");
    captureprintf("------------------------------------\n\n");
    int64_t all = 0, loaded = 0;
    for (int32_t i = 0; i < DynTextureTypeCount; ++i) {
        const DynTextureType &type = DynTextureTypes[i];
        captureprintf("Texture Slot Type %d Info \n", i);
        captureprintf("Number textures in this list %d \n", type.count);
        captureprintf("Width %d Format %s ClutType %d Size in Bytes %d Mips %d\n", type.size,
                      DTEX_formatname(type.format), type.palettekind, type.bytes, type.mips);
        captureprintf("-------------------------------------------------------\n");
        int32_t resident = 0;
        for (const DynTexture *t = type.list; t; t = t->next) {
            captureprintf("Texture number %d name %.8s currently %s", t->serial, t->name,
                          t->handle ? "In VRAM\n" : "Not In VRAM\n");
            resident += t->handle != 0;
        }
        // Slots pass from texture to texture, so the number of textures with a handle is also the
        // number of slots the type holds. Palettes and headers are not in the byte totals.
        int64_t bytes = int64_t(type.bytes) * type.count, inmem = int64_t(type.bytes) * resident;
        captureprintf("Total VRAM Slots of this type %d\n", resident);
        captureprintf("Total RAM for this type %lld currently loaded in video mem %lld\n", (long long)bytes,
                      (long long)inmem);
        captureprintf("-------------------------------------------------------\n\n");
        all += bytes;
        loaded += inmem;
    }
    captureprintf("Total RAM overall %lld currently loaded in video mem %lld\n", (long long)all, (long long)loaded);
}

void DTEX_sethook(DynTextureHook hook) { M.hook = hook; }

void DTEX_setformatlist(int32_t format, const int32_t *list) {
    if (format < 0 || format >= DTEX_FORMATS || !list)
        return;
    Candidates c{};
    // Stops after seven entries, so the eighth stays zero and ends the list. Existing textures
    // keep their driver format, as the list is consulted only when a texture is created or slots
    // are requested.
    for (size_t i = 0; i + 1 < c.size() && list[i]; ++i) c[i] = list[i];
    M.candidates[format] = c;
}

// Replaces just the first choice; with flag 0 the default list becomes 4, 4, 3, 7, 5.
void DTEX_usepaletted(int32_t flag) { M.candidates[TEXTURE_INDEX_8][0] = flag ? TEXTURE_INDEX_8 : TEXTURE_RGB_565; }

// While routing is on, the values handed out are DynTexture pointers, otherwise the driver's own
// handles. A value from one mode must not be used in the other.
void DTEX_enable() { M.routing = 1; }
void DTEX_disable() { M.routing = 0; }

GrodexValue DTEX_talloc(int32_t width, int32_t height, int32_t format, int32_t palettekind, int32_t mips) {
    // The palette kind is dropped on this path, and a failed creation comes back as 0.
    if (M.routing)
        return reinterpret_cast<GrodexValue>(DTEX_create(width, height, format, mips, "GRODEX"));
    return GrodexDriverTable.talloc ? GrodexDriverTable.talloc(width, height, format, palettekind, mips) : 0;
}

void DTEX_tupdate(GrodexValue texture, const void *texels, const void *palette) {
    if (M.routing)
        DTEX_update(reinterpret_cast<DynTexture *>(texture), texels, palette);
    else if (GrodexDriverTable.tupdate)
        GrodexDriverTable.tupdate(texture, texels, palette);
}

int32_t DTEX_tsettexture(GrodexValue texture) {
    if (M.routing) {
        // The upload pass waits for the first selection, when the textures and slot requests made
        // before it are known.
        if (!M.uploadsended)
            DTEX_uploadall();
        DTEX_settexture(reinterpret_cast<DynTexture *>(texture));
    } else {
        driversettexture(texture);
    }
    return 1;
}

void DTEX_treset() {
    // A routed reset destroys the textures themselves, unlike DTEX_reset, so values from
    // DTEX_talloc must not be used afterwards.
    if (M.routing)
        DTEX_freeall();
    else
        drivertreset();
}
