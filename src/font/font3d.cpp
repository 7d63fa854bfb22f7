/*
 * Lays strings out as textured quads cut from a 4-bit glyph sheet and hands them to a replaceable
 * table of texture operations. FONT_create builds a FontRecord that points into the caller's font
 * data, and the setters adjust its shape, colours, kerning, tabs and clipping. FONT_buildquads
 * walks the text and writes four vertices per quad; FONT_drawtext draws these at once, while
 * FONT_allocmesh keeps them for repeated FONT_drawmesh calls. Both routes end in drawquads, which
 * uploads the glyph page again if ramp colours have changed. The module state F is shared by all
 * fonts and has no locking.
 */
#include "font/font3d.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cmn/abort.h"
#include "cmn/bytes.h"
#include "win/window.h"

namespace {

struct FontModule {
    // Never null, since FONT_setops puts the soft operations back when it is given null.
    const FontTextureOps *ops = &FontSoftOps;
    bool open = false;
    FontRecord *defaultfont = nullptr;
    // Entry i always holds i. Vertices are already in drawing order, so one list serves every draw
    // and only has to be long enough.
    std::vector<uint32_t> indices;
    bool inblock = false;
    // The page selected last; it saves a selection only while inblock is true.
    void *lastpage = nullptr;
};
FontModule F;

// The message is passed as an argument to "%s", so a percent sign in it is not taken as a format.
// Callers still return a harmless result afterwards, because control may come back from here.
void report(const char *file, const char *function, int32_t line, const char *message) {
    seterrorsite(file, function, line);
    MAIN_FatalExit("%s", message);
}

// Steps through the table by 11-byte records and decodes each field by bytes, since the packed
// layout does not match FontChar in memory.
FontChar charat(const uint8_t *table, int32_t i) {
    const uint8_t *r = table + int64_t(i) * FONT_CHARBYTES;
    return {uint16_t(get_le16(r)),    r[2], r[3], uint16_t(get_le16(r + 4)), uint16_t(get_le16(r + 6)),
            int8_t(r[8]), int8_t(r[9]), int8_t(r[10])};
}

// Every type outside the listed ones counts as 4 bits; the top bit of the type is ignored.
int32_t sheetdepthof(uint32_t type) {
    switch (type & 0x7F) {
    case 1: case 0x44: case 0x56: case 0x60: case 0x79: return 1;
    default: return 4;
    }
}

// At least doubles the list so that growth stays rare: 404 wanted with 400 present gives 800. Only
// the new tail is filled, as older entries already hold their own index. Resizing may move the
// list, so its data pointer is fetched after this call.
void growindices(size_t wanted) {
    size_t n = std::max(wanted, F.indices.size() * 2);
    size_t old = F.indices.size();
    F.indices.resize(n);
    for (size_t i = old; i < n; ++i) F.indices[i] = uint32_t(i);
}

// Binary search over pairs ordered by second code, then first. Both are packed into one key, so 65
// followed by 86 looks for 0x00560041. The result is in unscaled font units, and a pair that is
// not listed gives 0.
float kernadjust(const FontRecord *f, uint32_t previous, uint32_t c) {
    int32_t low = 0, high = f->kerncount - 1;
    while (low <= high) {
        int32_t mid = (low + high) / 2;
        const KernPair &k = f->kerns[mid];
        uint32_t key = uint32_t(k.second) << 16 | k.first, want = (c & 0xFFFF) << 16 | (previous & 0xFFFF);
        if (key == want)
            return k.adjust;
        if (key < want) low = mid + 1;
        else high = mid - 1;
    }
    return 0;
}

// This order must stay the same as the packed key in kernadjust, or the search there misses pairs.
bool kernless(const KernPair &a, const KernPair &b) {
    return a.second != b.second ? a.second < b.second : a.first < b.first;
}

// A quad partly outside the clip rectangle: each vertex is clamped to it, and
// where a near edge is cut the texture coordinate moves with it.
void clipquad(const FontRecord *f, MeshVertex *q) {
    // All tests and interpolation use this untouched copy; otherwise clipping one vertex would
    // change the span used for its opposite.
    MeshVertex o[4];
    memcpy(o, q, sizeof o);
    // Moves the texture coordinate by the same fraction as the edge. With x running from -4 to 12,
    // u from 40 to 56 and a bound of 0, a quarter is cut and u becomes 44. A zero span skips the
    // division and keeps u.
    auto cutx = [&](int32_t i, int32_t opposite, float bound) {
        float span = o[opposite].x - o[i].x;
        if (span != 0)
            q[i].u = o[i].u + (bound - o[i].x) / span * (o[opposite].u - o[i].u);
        q[i].x = bound;
    };
    auto cuty = [&](int32_t i, int32_t opposite, float bound) {
        float span = o[opposite].y - o[i].y;
        if (span != 0)
            q[i].v = o[i].v + (bound - o[i].y) / span * (o[opposite].v - o[i].v);
        q[i].y = bound;
    };
    // Left vertices 0 and 3 (opposites 1 and 2), right 1 and 2.
    for (auto [i, opp] : {std::pair{0, 1}, std::pair{3, 2}}) {
        // Each vertex is tested by itself because a slanted quad has different x at top and
        // bottom. A left vertex beyond the right bound is only pulled back to it, which collapses
        // that edge without shifting the texture.
        if (o[i].x < f->clipminx) cutx(i, opp, f->clipminx);
        else if (o[i].x > f->clipmaxx) q[i].x = f->clipmaxx;
    }
    for (auto [i, opp] : {std::pair{1, 0}, std::pair{2, 3}}) {
        if (o[i].x > f->clipmaxx) cutx(i, opp, f->clipmaxx);
        else if (o[i].x < f->clipminx) q[i].x = f->clipminx;
    }
    // Top vertices 0 and 1 (opposites 3 and 2), bottom 3 and 2.
    for (auto [i, opp] : {std::pair{0, 3}, std::pair{1, 2}}) {
        // The vertical pass writes only y and v, so it combines with the x and u results already
        // stored.
        if (o[i].y < f->clipminy) cuty(i, opp, f->clipminy);
        else if (o[i].y > f->clipmaxy) q[i].y = f->clipmaxy;
    }
    for (auto [i, opp] : {std::pair{3, 0}, std::pair{2, 1}}) {
        if (o[i].y > f->clipmaxy) cuty(i, opp, f->clipmaxy);
        else if (o[i].y < f->clipminy) q[i].y = f->clipminy;
    }
}

int32_t makequad(MeshVertex *v, const FontRecord *f, float penx, float peny, float w, float h, float gx, float gy,
                 float z, float sx, float sy, float sw, float sh) {
    // base is the distance from the quad's top down to the baseline. Slant moves points in
    // proportion to their height above it, so the baseline stays put: ascent 10, gy 2, h 10 and
    // slant 0.25 give base 8, the top 2 to the right and the bottom 0.5 to the left.
    float base = float(f->ascent) * f->yscale - gy;
    float topshift = f->slant * base, bottomshift = -f->slant * (h - base);
    float left = penx + gx, top = peny + gy, bottom = top + h;
    // Vertex order is top left, top right, bottom right, bottom left; the corner colours and
    // clipquad depend on it.
    const float xs[4] = {left + topshift, left + w + topshift, left + w + bottomshift, left + bottomshift};
    const float ys[4] = {top, top, bottom, bottom};
    // Texture coordinates are in sheet pixels, not in the range 0 to 1, and are not affected by
    // the font's scales.
    const float us[4] = {sx, sx + sw, sx + sw, sx}, vs[4] = {sy, sy, sy + sh, sy + sh};
    for (int32_t i = 0; i < 4; ++i)
        v[i] = {xs[i], ys[i], z, FONT_Q, f->corners[i], 0, us[i], vs[i]};
    if (!(f->flags & FONT_CLIP))
        return 4;
    // Slant can push either end of an edge outwards, so the horizontal bounds come from all four
    // vertices.
    float minx = *std::min_element(xs, xs + 4), maxx = *std::max_element(xs, xs + 4);
    float miny = top, maxy = bottom;
    bool inside = minx >= f->clipminx && maxx <= f->clipmaxx && miny >= f->clipminy && maxy <= f->clipmaxy;
    if (inside)
        return 4;
    // The comparisons are strict, so a quad that merely touches the clip rectangle is dropped. The
    // return value 0 leaves the caller's count alone, and the next quad overwrites these four
    // vertices.
    bool overlaps = maxx > f->clipminx && minx < f->clipmaxx && maxy > f->clipminy && miny < f->clipmaxy;
    if (!overlaps)
        return 0;
    clipquad(f, v);
    return 4;
}

void drawquads(FontRecord *f, int32_t count, MeshVertex *vertices) {
    // Colour changes only mark the font; the upload waits until here, so setting several ramp
    // colours costs one upload.
    if (f->changed || !f->page)
        FONT_updatepage(f);
    // The page may still be missing if its allocation failed, in which case nothing is drawn.
    if (!f->page || count <= 0)
        return;
    if (size_t(count) > F.indices.size())
        growindices(size_t(count));
    // Outside a block the page is selected for every draw, because other code may have selected
    // something else in between.
    if (!F.inblock || F.lastpage != f->page) {
        F.ops->selectpage(f->page);
        F.lastpage = f->page;
    }
    F.ops->drawquads(count / 4, vertices, F.indices.data());
}

}  // namespace

uint32_t mixargb(uint32_t a, int32_t aw, uint32_t b, int32_t bw) {
    // Guards the division below when both weights are zero.
    if (aw + bw == 0)
        return 0;
    uint32_t out = 0;
    for (int32_t s = 0; s < 32; s += 8) {
        // Integer division drops the fraction: three parts of 255 to one part of 0 is 765 / 4 =
        // 191.
        int32_t c = (int32_t((a >> s) & 255) * aw + int32_t((b >> s) & 255) * bw) / (aw + bw);
        out |= uint32_t(std::clamp(c, 0, 255)) << s;
    }
    return out;
}

// Records, meshes and pages go back through whichever operations are current when they are freed,
// so switch only while none made by the previous ones remain.
void FONT_setops(const FontTextureOps *ops) { F.ops = ops ? ops : &FontSoftOps; }
const FontTextureOps *FONT_getops() { return F.ops; }

void FONT_open() {
    // Opening is a flag and not a count: repeated opens do nothing, and a single FONT_close undoes
    // them all.
    if (F.open)
        return;
    F.open = true;
    F.indices.clear();
    // 400 indices cover 100 quads before the list has to grow.
    growindices(400);
    F.defaultfont = FONT_create(builtinfont3d());
}

void FONT_close() {
    if (!F.open)
        return;
    // The default font's record and page are released here, so pointers obtained from
    // FONT_defaultfont are dead afterwards. A null font, left by a failed creation, is accepted.
    FONT_free(F.defaultfont);
    F.defaultfont = nullptr;
    F.indices.clear();
    F.indices.shrink_to_fit();
    F.inblock = false;
    F.lastpage = nullptr;
    F.open = false;
}

FontRecord *FONT_defaultfont() { return F.defaultfont; }

// The font data is not copied: the record keeps pointers to its characters and sheet, so the
// caller must keep the data alive until FONT_free. Offsets are followed as they stand, which
// requires a complete font.
FontRecord *FONT_create(const void *data) {
    auto *d = static_cast<const uint8_t *>(data);
    if (!d || memcmp(d, "FNT", 3) != 0) {
        char found[5] = {};
        if (d) memcpy(found, d, 4);
        seterrorsite("font\\fontcrt", "FONT_create", 40);
        MAIN_FatalExit("setfont - UNRECOGNIZED FONT SIGNATURE.\nFOUND %4.4s. SIGNATURE SHOULD BE FNTx\n", found);
        return nullptr;
    }
    const auto *sheet = reinterpret_cast<const ShapeHeader *>(d + get_le32(d + 28));
    // The page and the renderers read the sheet as two levels a byte; a
    // 1-bit sheet would be read past its end.
    if (sheetdepthof(sheet->type) != 4) {
        report("font\\fontcrt", "FONT_create", 48, "FONT_create - font glyph sheet must be 4 bits\n");
        return nullptr;
    }
    auto *f = static_cast<FontRecord *>(F.ops->alloc(sizeof(FontRecord)));
    if (!f)
        return nullptr;
    // Zeroing leaves page null, which makes FONT_updatepage allocate one.
    memset(f, 0, sizeof *f);
    f->version = 100;
    f->xoffset = int8_t(d[16]);
    f->yoffset = int8_t(d[17]);
    f->ascent = int8_t(d[18]);
    f->descent = int8_t(d[19]);
    f->lineheight = f->ascent + f->descent;
    f->charcount = int32_t(get_le16(d + 10));
    f->data = d;
    f->chars = d + get_le32(d + 20);
    f->sheet = sheet;
    f->sheetdepth = 4;
    // Two pixels share a byte and an odd last pixel takes its own, so widths 119 and 120 both need
    // 60 bytes.
    f->rowbytes = (sheet->width + 1) / 2;
    // The same choice of reader as in setfont, so a string is split into the same codes by both
    // text systems.
    bool wide = (get_le16(d + 14) & 3) == 2 || f->charcount > 255 || get_le16(d + 32) > 255;
    f->reader = wide ? readchar16 : readchar8;
    FONT_settabs(f, 0, nullptr);
    FONT_setattr(f, 0, 0);
    for (int32_t id : {5, 6, 7}) FONT_setattr(f, id, 0);
    FONT_setattr(f, 12, int32_t(0xFFFFFFFF));
    f->rampcolours[0] = 0xFFFFFFFF;
    // Alpha 0 marks this colour as unset; FONT_buildramp then derives a replacement or uses clear.
    f->rampcolours[1] = 0x00FFFFFF;
    f->rampcolours[2] = 0xFF000000;
    f->rampcolours[3] = 0xFF000000;
    // A failure is not fatal to creation: page stays null and drawquads tries again at the first
    // draw.
    FONT_updatepage(f);
    // The first capital A..E gives the visual ascent; what the file counts
    // above it goes below the baseline, so a newline still advances the
    // file's ascent.
    for (uint32_t code = 65; code <= 69; ++code) {
        FontChar c;
        if (FONT_getcharacter(f, code, &c)) {
            // With a file ascent of 12 and an A 8 high at yoffset 1, the visual ascent is 9 and
            // descent becomes 3, so their sum is still 12. lineheight was computed earlier and
            // keeps the file's ascent plus descent.
            int32_t visual = c.height + c.yoffset;
            f->descent = f->ascent - visual;
            f->ascent = visual;
            break;
        }
    }
    return f;
}

void FONT_releasepage(FontRecord *f) {
    if (!f)
        return;
    if (f->page) {
        // Forgetting the page matters because a new one could get the same address and be mistaken
        // for the page already selected.
        if (F.lastpage == f->page) F.lastpage = nullptr;
        F.ops->freepage(f->page);
    }
    f->page = nullptr;
    // The record stays usable; the next draw makes and fills a new page.
    f->changed = 1;
}

// Font data, kerning pairs and tab stops belong to the caller and are not freed. Meshes keep a
// pointer to the font, so none may be drawn after this.
void FONT_free(FontRecord *f) {
    if (!f)
        return;
    FONT_releasepage(f);
    F.ops->free(f);
}

void FONT_setattr(FontRecord *f, int32_t id, int32_t v) {
    if (!f)
        return;
    // Attributes 1 to 4 are 16.16 fixed point: 0x18000 means 1.5. The other attributes use v as it
    // is.
    float value = float(v) / 65536.0f;
    switch (id) {
    case 0:
        f->slant = 0;
        f->xscale = f->yscale = 1.0f;
        break;
    case 1: f->slant = value; break;
    case 2: f->xscale = value; break;
    case 3: f->yscale = value; break;
    // The height is given in scaled units and stored unscaled: 24 at yscale 1.5 is kept as 16. Set
    // yscale first, since a later change also changes the height that FONT_getattr reports. A zero
    // yscale stores 0 instead of dividing.
    case 4: f->lineheight = f->yscale != 0 ? int32_t(std::lround(value / f->yscale)) : 0; break;
    case 5: case 6: case 7: {
        uint8_t bit = uint8_t(1 << (id - 5));
        // Only the value exactly 1 turns the flag on; anything else clears it.
        f->flags = v == 1 ? f->flags | bit : f->flags & ~bit;
        break;
    }
    case 8: case 9: case 10: case 11:
        // Setting the same colour again does not force another page upload.
        if (f->rampcolours[id - 8] != uint32_t(v)) {
            f->rampcolours[id - 8] = uint32_t(v);
            f->changed = 1;
        }
        break;
    case 12:
        // Corner colours travel in the vertices and not in the page, so they need no upload, but
        // meshes already built keep their old ones.
        for (uint32_t &c : f->corners) c = uint32_t(v);
        break;
    case 13: case 14: case 15: case 16: f->corners[id - 13] = uint32_t(v); break;
    default: break;
    }
}

int32_t FONT_getattr(FontRecord *f, int32_t id) {
    if (!f)
        return 0;
    switch (id) {
    case 1: return int32_t(std::lround(f->slant * 65536.0f));
    case 2: return int32_t(std::lround(f->xscale * 65536.0f));
    case 3: return int32_t(std::lround(f->yscale * 65536.0f));
    // Scales the stored height back up, so 16 at yscale 1.5 is reported as 24.0 in 16.16.
    case 4: return int32_t(std::lround(float(f->lineheight) * f->yscale * 65536.0f));
    case 5: case 6: case 7: return f->flags & (1 << (id - 5)) ? 1 : 0;
    case 8: case 9: case 10: case 11: return int32_t(f->rampcolours[id - 8]);
    // Only the first corner is reported, even when attributes 13 to 16 have made the four differ.
    case 12: return int32_t(f->corners[0]);
    case 13: case 14: case 15: case 16: return int32_t(f->corners[id - 13]);
    default: return 0;
    }
}

// The font keeps the caller's array and does not copy it, so it must outlive its use here and stay
// sorted. A null array or negative count leaves no pairs.
void FONT_setkerning(FontRecord *f, KernPair *pairs, int32_t count) {
    if (!f)
        return;
    if (!pairs || count < 0) count = 0;
    // Sorting happens in place in the caller's array. One that is already in order is not written
    // to.
    if (count > 1 && !std::is_sorted(pairs, pairs + count, kernless))
        qsort(pairs, size_t(count), sizeof *pairs, [](const void *a, const void *b) {
            const auto &x = *static_cast<const KernPair *>(a), &y = *static_cast<const KernPair *>(b);
            return kernless(x, y) ? -1 : kernless(y, x) ? 1 : 0;
        });
    f->kerns = pairs;
    f->kerncount = count;
    // Supplying pairs also switches attribute 7 on; to suspend kerning, clear that attribute
    // afterwards.
    FONT_setattr(f, 7, 1);
}

void FONT_getkerning(FontRecord *f, KernPair **pairs, int32_t *count) {
    if (pairs) *pairs = f ? f->kerns : nullptr;
    if (count) *count = f ? f->kerncount : 0;
}

// The array is kept by pointer. Stops are absolute x positions compared with the pen, not
// distances from the line start, and should ascend because layout takes the first one beyond the
// pen.
void FONT_settabs(FontRecord *f, int32_t count, const int32_t *tabs) {
    if (!f)
        return;
    f->tabcount = tabs && count > 0 ? count : 0;
    f->tabs = f->tabcount ? tabs : nullptr;
}

void FONT_gettabs(FontRecord *f, int32_t *count, const int32_t **tabs) {
    if (count) *count = f ? f->tabcount : 0;
    if (tabs) *tabs = f ? f->tabs : nullptr;
}

// The rectangle counts only while the clip flag is set, and it is applied when quads are built, so
// existing meshes are not clipped again.
void FONT_setclip(FontRecord *f, float minx, float miny, float maxx, float maxy) {
    if (!f)
        return;
    f->clipminx = minx, f->clipminy = miny, f->clipmaxx = maxx, f->clipmaxy = maxy;
}

// Looks up like getcharacter, but in this record's table and independently of TextState: first the
// slot at code - 32, then a binary search that needs ascending codes.
bool FONT_getcharacter(FontRecord *f, uint32_t code, FontChar *out) {
    if (!f)
        return false;
    if (f->version < 100) {
        report("font\\fontdraw", "FONT_getcharacter", 90, "FONTdraw - font version incorrect\n");
        return false;
    }
    int64_t direct = int64_t(code) - 32;
    if (direct >= 0 && direct < f->charcount) {
        FontChar c = charat(f->chars, int32_t(direct));
        if (c.code == code) {
            *out = c;
            return true;
        }
    }
    int32_t low = 0, high = f->charcount - 1;
    while (low <= high) {
        int32_t mid = (low + high) / 2;
        FontChar c = charat(f->chars, mid);
        if (c.code == code) {
            *out = c;
            return true;
        }
        if (code > c.code) low = mid + 1;
        else high = mid - 1;
    }
    return false;
}

// The style word comes from the font data, so the kind of ramp is fixed by the font while the four
// colours come from attributes 8 to 11. Style bit 2 takes precedence over bit 4.
void FONT_buildramp(FontRecord *f) {
    uint32_t I = f->rampcolours[0], G = f->rampcolours[1], O = f->rampcolours[2], S = f->rampcolours[3];
    uint32_t style = get_le16(f->data + 12);
    uint32_t *r = f->ramp;
    if (style & 2) {
        uint32_t X = G >> 24 ? G : 0;
        const uint32_t levels[16] = {X,
                                     O,
                                     mixargb(O, 3, X, 1),
                                     mixargb(O, 2, X, 2),
                                     mixargb(O, 1, X, 3),
                                     mixargb(X, 4, I, 1),
                                     mixargb(X, 3, I, 2),
                                     mixargb(X, 2, I, 3),
                                     mixargb(X, 1, I, 4),
                                     I,
                                     mixargb(I, 4, O, 1),
                                     mixargb(I, 3, O, 2),
                                     mixargb(I, 2, O, 3),
                                     mixargb(I, 1, O, 4),
                                     0,
                                     0};
        memcpy(r, levels, sizeof levels);
    } else if (style & 4) {
        // A clear G borrows the RGB of S with alpha 0, so the lower levels fade in opacity without
        // drifting to another hue.
        if (!(G >> 24)) G = S & 0xFFFFFF;
        for (int32_t i = 0; i < 8; ++i) {
            // Entry 0 is G, entry 8 is S and entry 15 is I, the upper half being spread over seven
            // steps to end exactly on I.
            r[i] = mixargb(G, 8 - i, S, i);
            r[8 + i] = mixargb(S, 7 - i, I, i);
        }
    } else {
        if (!(G >> 24)) G = I & 0xFFFFFF;
        for (int32_t i = 0; i < 16; ++i) r[i] = mixargb(I, i, G, 15 - i);
    }
}

int32_t FONT_updatepage(FontRecord *f) {
    if (!f)
        return 0;
    // An existing page is reused and only its contents are replaced. The result is 0 if no page
    // can be made, otherwise what uploadpage returns.
    if (!f->page) {
        f->page = F.ops->allocpage(f->sheet->width, f->sheet->height);
        if (!f->page)
            return 0;
    }
    FONT_buildramp(f);
    // The pixels start directly after the sheet's header, hence sheet + 1.
    int32_t result = F.ops->uploadpage(f->page, reinterpret_cast<const uint8_t *>(f->sheet + 1), f->ramp);
    f->changed = 0;
    return result;
}

int32_t FONT_upload(FontRecord *f) { return FONT_updatepage(f); }

// Writes vertices into v and returns how many. Each code read consumes at least one byte and
// yields at most one quad, so room for four vertices per byte of text is enough. endx, if given,
// receives the final pen position.
int32_t FONT_buildquads(FontRecord *f, MeshVertex *v, float x, float y, float z, const char *text, float *endx) {
    float linestart = std::nearbyint(x);
    float penx = x + float(f->xoffset) * f->xscale, peny = y + float(f->yoffset) * f->yscale;
    FontChar space{};
    float spaceadvance = FONT_getcharacter(f, 32, &space) ? float(space.advance) : 0.0f;
    int32_t count = 0;
    uint32_t previous = 0;
    const auto *p = reinterpret_cast<const uint8_t *>(text);
    for (;;) {
        uint32_t c = f->reader(&p);
        if (c == 0) {
            if (endx) *endx = penx;
            return count;
        }
        if (c == 10) {
            // After FONT_create has found a capital, ascent plus descent equals the file's ascent,
            // so that is the line step.
            peny += float(f->ascent + f->descent) * f->yscale;
            penx = linestart;
        } else if (c == 9 && f->tabcount) {
            // Takes the first stop beyond the pen: with stops 50 and 100 and the pen at 60, it
            // moves to 100. Past the last stop the pen stays where it is. Without stops, a tab
            // falls through and advances like a space.
            for (int32_t i = 0; i < f->tabcount; ++i)
                if (float(f->tabs[i]) > penx) {
                    penx = float(f->tabs[i]);
                    break;
                }
        } else if (c <= 32) {
            // With readchar16 a space arrives as 0x8140, so it is handled as a glyph below and not
            // here.
            penx += spaceadvance * f->xscale;
        } else {
            FontChar g;
            if (FONT_getcharacter(f, c, &g)) {
                // The adjustment moves the pen before the glyph is placed, so it shifts this glyph
                // and everything after it on the line.
                if (f->flags & FONT_KERNING && f->kerncount)
                    penx += kernadjust(f, previous, c) * f->xscale;
                count += makequad(v + count, f, penx, peny, g.width * f->xscale, g.height * f->yscale,
                                  g.xoffset * f->xscale, g.yoffset * f->yscale, z, g.sheetx, g.sheety, g.width,
                                  g.height);
                penx += g.advance * f->xscale;
            } else if (f->flags & FONT_MISSINGBOX) {
                // The box stretches the whole sheet over a quarter by half of the line height, 4
                // by 8 for a height of 16. Without the flag, an unknown code is skipped and the
                // pen does not move.
                int32_t w = f->lineheight / 4, h = f->lineheight / 2;
                count += makequad(v + count, f, penx, peny, float(w), float(h), 0, 0, z, 0, 0,
                                  float(f->sheet->width - 1), float(f->sheet->height - 1));
                penx += f->xscale * float(w);
            }
        }
        // Spaces and newlines count as previous too, so a pair is not kerned across them.
        previous = c;
    }
}

void FONT_drawtext(FontRecord *f, float x, float y, float z, const char *text) {
    if (!text) {
        report("font\\fontdraw", "FONT_drawtext", 200, "FONTdrawtext - NULL string\n");
        return;
    }
    if (!f)
        return;
    size_t length = strlen(text);
    if (length * 4 > F.indices.size())
        growindices(length * 4);
    // The four spare vertices keep the buffer non-empty for an empty string.
    std::vector<MeshVertex> vertices(length * 4 + 4);
    int32_t count = FONT_buildquads(f, vertices.data(), x, y, z, text, nullptr);
    drawquads(f, count, vertices.data());
}

void FONT_drawtextf(FontRecord *f, float x, float y, float z, const char *format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // vsnprintf returns the full length it needed, so 600 means the text was cut to 511 characters
    // plus the terminator.
    if (n > 511)
        report("font\\fontdraw", "FONT_drawtextf", 230, "FONT_drawtextf - string too long, max 511 characters\n");
    // What fits is drawn.
    FONT_drawtext(f, x, y, z, text);
}

// The mesh fixes layout, slant, scales, corner colours and clipping at this moment. Ramp colours
// are not fixed, since they reach the glyphs through the font's page at draw time. The caller
// releases it with FONT_freemesh.
TextMesh *FONT_allocmesh(FontRecord *f, float x, float y, float z, const char *text) {
    if (!text) {
        report("font\\fontdraw", "FONT_allocmesh", 250, "FONTallocmesh - NULL string\n");
        return nullptr;
    }
    if (!f)
        return nullptr;
    size_t length = strlen(text);
    if (length * 4 > F.indices.size())
        growindices(length * 4);
    auto *mesh = static_cast<TextMesh *>(F.ops->alloc(sizeof(TextMesh)));
    if (!mesh)
        return nullptr;
    auto *v = static_cast<MeshVertex *>(F.ops->alloc(uint32_t((length + 1) * 4 * sizeof(MeshVertex))));
    if (!v) {
        // Gives the first block back, so a failed second allocation leaves nothing behind.
        F.ops->free(mesh);
        return nullptr;
    }
    *mesh = {f, 0, v, x, y, z, 0};
    mesh->count = FONT_buildquads(f, v, x, y, z, text, &mesh->endx);
    return mesh;
}

void FONT_movemesh(TextMesh *m, float x, float y, float z) {
    if (!m) {
        report("font\\fontdraw", "FONT_movemesh", 280, "FONT_movemesh - NULL mesh\n");
        return;
    }
    // Shifts the vertices by the difference from the stored position without laying the text out
    // again, so tab positions and clipped edges stay as built.
    float dx = x - m->x, dy = y - m->y, dz = z - m->z;
    for (int32_t i = 0; i < m->count; ++i) {
        m->vertices[i].x += dx;
        m->vertices[i].y += dy;
        m->vertices[i].z += dz;
    }
    m->endx += dx;
    m->x = x, m->y = y, m->z = z;
}

// The mesh's font must still exist, because its page is refreshed here if the ramp has changed
// since the mesh was built.
void FONT_drawmesh(TextMesh *m) {
    if (!m) {
        report("font\\fontdraw", "FONT_drawmesh", 300, "FONT_drawmesh - NULL mesh\n");
        return;
    }
    // A copy: drawing may rewrite the texture coordinates.
    std::vector<MeshVertex> copy(m->vertices, m->vertices + m->count);
    drawquads(m->font, m->count, copy.data());
}

void FONT_freemesh(TextMesh *m) {
    if (!m) {
        report("font\\fontdraw", "FONT_freemesh", 310, "FONT_freemesh - NULL mesh\n");
        return;
    }
    // The vertices go first because their pointer is stored in the mesh. The font is left alone.
    F.ops->free(m->vertices);
    F.ops->free(m);
}

void FONT_beginblock() {
    if (F.inblock) {
        report("font\\fontdraw", "FONT_beginblock", 320, "FONT_beginblock: Already in a block\n");
        return;
    }
    F.inblock = true;
    // Clearing lastpage forces the first draw to select its page. Later draws on the same page
    // skip that, so nothing else may change the selected page inside the block.
    F.lastpage = nullptr;
}

void FONT_endblock() {
    if (!F.inblock)
        report("font\\fontdraw", "FONT_endblock", 330, "FONT_endblock: No block was begun\n");
    // Runs after the error report as well, so the flag ends up false either way.
    F.inblock = false;
}

void FONT_textextent(FontRecord *f, const char *text, float *x, float *y, float *width, float *height) {
    // Bounds start at the origin and only widen, so the box always includes the starting point.
    // Null or empty text, or a failed mesh, gives all zeros.
    float minx = 0, miny = 0, maxx = 0, maxy = 0;
    if (f && text && text[0]) {
        if (TextMesh *m = FONT_allocmesh(f, 0, 0, 0, text)) {
            for (int32_t i = 0; i < m->count; ++i) {
                minx = std::min(minx, m->vertices[i].x);
                maxx = std::max(maxx, m->vertices[i].x);
                miny = std::min(miny, m->vertices[i].y);
                maxy = std::max(maxy, m->vertices[i].y);
            }
            // The pen position counts advance beyond the last quad, such as trailing spaces:
            // vertices from -1 to 20 and a pen at 24 give x -1 and width 25.
            maxx = std::max(maxx, m->endx);
            FONT_freemesh(m);
        }
    }
    if (x) *x = minx;
    if (y) *y = miny;
    if (width) *width = maxx - minx;
    if (height) *height = maxy - miny;
}

int32_t FONT_indexcount() { return int32_t(F.indices.size()); }
