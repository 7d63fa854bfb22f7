/*
 * Resolves the file lines of a page into the two tables in FeFiles and points the page's images,
 * texts and grids at the entries. FE_LoadImages and FE_LoadFonts number the lines of a chain
 * first, then walk it in tree order: a line reached on the way finds or fills its table entry and
 * rewrites the matching numbers further on, and an element reached later drops its mark and uses
 * the index. A line must therefore stand before the elements that use it. The entries point into
 * the archives and the lines themselves, so the tables must not outlive them.
 */
#include "frontend/images.h"

#include <cstdio>
#include <cstring>

#include "cmn/memory.h"
#include "cmn/random.h"
#include "cmn/systask.h"
#include "font/font.h"
#include "frontend/grid.h"
#include "frontend/layout/fel.h"
#include "shell/paths.h"
#include "win/archive.h"
#include "win/files.h"
#include "win/shape.h"

FePageFiles FeFiles;
int32_t (*FeNetworkSetUp)() = nullptr;

namespace {

bool networksetup() { return FeNetworkSetUp && FeNetworkSetUp(); }

bool samename(const char *a, const char *b) { return a && b && strncmp(a, b, 16) == 0; }

// An entry of an archive held in memory, its bytes inside the archive and
// sound for what the look-up asks: a font file for font lines (whatever its
// name says), a shape file for image lines.
enum FileKind { SHAPEFILE, FONTFILE };
const void *findentry(const FeArchive &archive, const char *name, FileKind kind) {
    if (!archive.data)
        return nullptr;
    uint32_t offset = 0, size = 0;
    if (!findbigentry(archive.data, archive.size, name, -1, &offset, &size))
        return nullptr;
    // The size is compared with what is left after the offset because offset + size could wrap:
    // with a 100-byte archive, offset 40 and size 0xfffffff0 the sum would be 24 and pass, while
    // 100 - 40 = 60 rejects it. The first test keeps that subtraction from going below zero.
    if (offset > archive.size || size > archive.size - offset)
        return nullptr;
    const uint8_t *data = static_cast<const uint8_t *>(archive.data) + offset;
    // Shapes and fonts are read in place, as 32-bit words.
    if (reinterpret_cast<uintptr_t>(data) % 4) {
        fprintf(stderr, "velmora: warning: the file \"%s\" does not start on a 4-byte boundary in its archive\n", name);
        return nullptr;
    }
    if (kind == SHAPEFILE && !checkshapefile(data, size)) {
        fprintf(stderr, "velmora: warning: the image file \"%s\" is malformed; it is not drawn\n", name);
        return nullptr;
    }
    if (kind == FONTFILE && !checkfontfile(data, size)) {
        fprintf(stderr, "velmora: warning: \"%s\" is not a sound font file; it is not used\n", name);
        return nullptr;
    }
    return data;
}

void loadarchive(FeArchive &archive, const char *name) {
    archive.data = loadfileadrquiet(PATH_Data(name), 0);
    // LastLoadSize describes the load just made, so it has to be read before anything else is
    // loaded.
    archive.size = archive.data ? LastLoadSize : 0;
    if (archive.data && !bigentrycount(archive.data, archive.size)) {
        fprintf(stderr, "velmora: warning: the archive \"%s\" holds no entries\n", name);
    }
    if (!archive.data)
        fprintf(stderr, "velmora: warning: the front end's archive \"%s\" is missing\n", name);
}

void freearchive(FeArchive &archive) {
    if (archive.data)
        purgememadr(archive.data);
    archive = {};
}

// Numbers the lines of one type in a chain and its subtrees: each sibling
// chain goes on from the count its parent chain had reached where it started,
// and the parent's count does not advance through it.
void numberlines(FeElement *chain, int32_t type, int32_t n) {
    // With lines A and C in one chain and B in the subtree of an element between them, A gets 0, B
    // gets 1 and C also gets 1, since n is passed down by value.
    for (FeElement *e = chain; e; e = e->next) {
        if (e->type == type)
            e->count = uint8_t(n++);
        if (e->child && e->type != FE_OVERLAY)
            numberlines(e->child, type, n);
    }
}

// Every element from first on (siblings and their subtrees) that satisfies
// test gets rewrite applied.
template <typename Test, typename Rewrite> void rewritefrom(FeElement *first, Test test, Rewrite rewrite) {
    for (FeElement *e = first; e; e = e->next) {
        if (test(e))
            rewrite(e);
        if (e->child && e->type != FE_OVERLAY)
            rewritefrom(e->child, test, rewrite);
    }
}

const void *imagefile(int32_t index) {
    return index >= 0 && index < FeFiles.imagecount ? FeFiles.images[index].file : nullptr;
}

void resolveimageline(FeElement *line) {
    int32_t index = FE_FindImageIndex(line);
    if (index < 0) {
        index = FE_AllocImageSlot();
        if (index < 0) {
            fprintf(stderr, "velmora: warning: more than %d image files on the page; \"%.16s\" is not loaded\n",
                    FE_MAXIMAGES, line->area.filename);
            return;
        }
        char name[17];
        snprintf(name, sizeof name, "%.16s", line->area.filename);
        // The entry keeps the line's pointer, not a copy of the name, so the line must live as
        // long as the entry is in use.
        FeFiles.images[index].name = line->area.filename;
        FeFiles.images[index].file = FE_FindPageImage(name, ".fsh");
    }
    int32_t number = line->count;
    if (index == number)
        return;
    rewritefrom(
        line->next,
        [number](const FeElement *e) { return (e->type == FE_IMAGE || e->type == FE_ANIMIMAGE) && e->image == number; },
        [index, line](FeElement *e) {
            e->image = int16_t(index | FE_IMAGEMARK);
            if (e->type == FE_IMAGE)
                snprintf(e->area.image.file, sizeof e->area.image.file, "%.16s", line->area.filename);
        });
}

// Works as for image lines, except that a new name takes the next entry even when an earlier entry
// has no file. The empty extension makes FE_FindPageImage look for a font file.
void resolvefontline(FeElement *line) {
    int32_t index = FE_FindFontIndex(line);
    if (index < 0) {
        if (FeFiles.fontcount >= FE_MAXFONTS) {
            fprintf(stderr, "velmora: warning: more than %d font files on the page; \"%.16s\" is not loaded\n",
                    FE_MAXFONTS, line->area.filename);
            return;
        }
        index = FeFiles.fontcount++;
        char name[17];
        snprintf(name, sizeof name, "%.16s", line->area.filename);
        FeFiles.fonts[index].name = line->area.filename;
        FeFiles.fonts[index].file = FE_FindPageImage(name, "");
    }
    int32_t number = line->count;
    if (index == number)
        return;
    auto uses = [number](const FeElement *e) {
        if (e->type == FE_TEXT || e->type == FE_TEXTBUTTON)
            return e->font == number;
        if (e->type == FE_GRID)
            return e->area.grid.cellfont == number || e->area.grid.headerfont == number;
        return false;
    };
    rewritefrom(line->next, uses, [number, index](FeElement *e) {
        // Indices stay below FE_MAXFONTS, 16, so the mark in bit 6 neither touches them nor
        // reaches the sign bit: index 5 becomes 69.
        int8_t marked = int8_t(index | FE_FONTMARK);
        if (e->type == FE_GRID) {
            if (e->area.grid.cellfont == number)
                e->area.grid.cellfont = marked;
            if (e->area.grid.headerfont == number)
                e->area.grid.headerfont = marked;
        } else {
            e->font = marked;
        }
    });
}

// A negative number is returned as it is, because clearing the bit would alter it: -1 would become
// -65.
int8_t unmarkfont(int8_t font) { return font >= 0 ? int8_t(font & ~FE_FONTMARK) : font; }

// The screen (type 0) at or after root among its siblings, then each
// overlay in the screen's child chain and among the screen's following
// siblings: each has its own numbering from 0, and the screen's walk leaves
// overlays' subtrees to them.
template <typename Resolve> void eachchain(FeElement *root, int32_t type, bool draw, Resolve resolve) {
    // The value is not used; the call only moves the random sequence on, and it happens even when
    // no screen is found below.
    if (draw)
        getrandom();
    FeElement *screen = root;
    while (screen && screen->type != FE_SCREEN)
        screen = screen->next;
    if (!screen)
        return;
    // Numbering has to come first, since the resolving walk matches elements against each line's
    // count. The tables are not reset between chains, so an overlay naming a file the screen
    // already has reuses that entry.
    numberlines(screen->child, type, 0);
    resolve(screen->child);
    for (FeElement *chain : {screen->child, screen->next})
        for (FeElement *o = chain; o; o = o->next) {
            if (o->type != FE_OVERLAY)
                continue;
            if (networksetup())
                runsystemtasks(0);
            numberlines(o->child, type, 0);
            resolve(o->child);
        }
}

}  // namespace

void FE_ClearPageState() {
    FEL_FreeTree();
    FePage.root = nullptr;
    FePage.drawcount = 0;
    FeFocus = FeFocusState{};
    FeNames = nullptr;
    // The common archives and the placeholder outlive a page, so they are carried over the reset.
    // The page archive's pointer is dropped without a free here, so its owner has to keep its own
    // copy of it.
    void *placeholder = FeFiles.placeholder;
    FeArchive layouts = FeFiles.layouts, common = FeFiles.common;
    FeFiles = FePageFiles{};
    FeFiles.placeholder = placeholder;
    FeFiles.layouts = layouts;
    FeFiles.common = common;
}

void FE_LoadCommonArchives() {
    FE_GridInstall();
    FE_ClearPageState();
    // Freeing what is already there lets the function be called again without leaking. The page
    // state is cleared before this because its tables may point into the common archive.
    freearchive(FeFiles.layouts);
    freearchive(FeFiles.common);
    loadarchive(FeFiles.layouts, "zlayout.big");
    loadarchive(FeFiles.common, "zcommon.big");
    if (FeArchiveHook)
        FeArchiveHook(1);
}

void FE_FreeCommonArchives() {
    freearchive(FeFiles.layouts);
    freearchive(FeFiles.common);
    FE_FreePlaceholder();
    FE_ClearPageState();
    if (FeArchiveHook)
        FeArchiveHook(0);
}

const void *FE_FindPageImage(const char *name, const char *extension) {
    char file[FE_MAXFILENAME + 1];
    // An image line's name may have 11 characters, as ".fsh" takes four of the 15;
    // "placeholder.fsh" fills them exactly.
    if (!name || !extension || strlen(name) + strlen(extension) > FE_MAXFILENAME) {
        fprintf(stderr, "velmora: warning: the file name \"%s%s\" is longer than %d characters\n", name ? name : "",
                extension ? extension : "", FE_MAXFILENAME);
        return nullptr;
    }
    snprintf(file, sizeof file, "%s%s", name, extension);
    if (networksetup())
        runsystemtasks(0);
    // Font lines give the whole name (no extension added); image lines get ".fsh".
    FileKind kind = extension[0] ? SHAPEFILE : FONTFILE;
    if (const void *d = findentry(FeFiles.common, file, kind))
        return d;
    if (const void *d = findentry(FeFiles.page, file, kind))
        return d;
    // FE_LoadPlaceholder accepts one name only, so a missing image of any other name ends in null,
    // as a missing font does.
    return kind == SHAPEFILE ? FE_LoadPlaceholder(file) : nullptr;
}

const void *FE_LoadPlaceholder(const char *name) {
    if (!name || strcmp(name, "placeholder.fsh") != 0)
        return nullptr;
    if (!FeFiles.placeholder) {
        void *file = loadfileadrquiet(PATH_Frontend(name), 0);
        if (file && !checkshapefile(file, LastLoadSize)) {
            fprintf(stderr, "velmora: warning: \"%s\" in the Art\\Frontend folder is malformed\n", name);
            purgememadr(file);
            file = nullptr;
        }
        FeFiles.placeholder = file;
    }
    return FeFiles.placeholder;
}

void FE_FreePlaceholder() {
    if (FeFiles.placeholder)
        purgememadr(FeFiles.placeholder);
    FeFiles.placeholder = nullptr;
}

void FE_ClearPlaceholder() { FeFiles.placeholder = nullptr; }

int32_t FE_FindImageIndex(const FeElement *line) {
    for (int32_t i = 0; line && i < FeFiles.imagecount; ++i)
        if (samename(FeFiles.images[i].name, line->area.filename))
            return i;
    return -1;
}

int32_t FE_FindFontIndex(const FeElement *line) {
    for (int32_t i = 0; line && i < FeFiles.fontcount; ++i)
        if (samename(FeFiles.fonts[i].name, line->area.filename))
            return i;
    return -1;
}

int32_t FE_AllocImageSlot() {
    for (int32_t i = 0; i < FeFiles.imagecount; ++i)
        if (!FeFiles.images[i].file)
            return i;
    if (FeFiles.imagecount >= FE_MAXIMAGES)
        return -1;
    return FeFiles.imagecount++;
}

void FE_LoadPageImages(FeElement *chain) {
    for (FeElement *e = chain; e; e = e->next) {
        if (e->type == FE_IMAGELINE && e->area.filename[0]) {
            resolveimageline(e);
        } else if (e->type == FE_IMAGE && e->image >= 0 && e->area.image.shape[0]) {
            // The line that rewrote this image was visited earlier, so stripping the mark leaves
            // the plain table index, such as 16387 to 3.
            e->image = int16_t(e->image & ~FE_IMAGEMARK);
            const void *file = imagefile(e->image);
            e->shape = file ? findshape(file, e->area.image.shape) : nullptr;
        } else if (e->type == FE_ANIMIMAGE && e->image >= 0) {
            e->image = int16_t(e->image & ~FE_IMAGEMARK);
            const void *file = imagefile(e->image);
            // The value is the number of a shape within the file and must lie below the file's
            // count; otherwise the element gets no shape.
            e->shape = file && e->value >= 0 && e->value < shapefilecount(file) ? locateshapenum(file, e->value)
                                                                                : nullptr;
        }
        if (e->child && e->type != FE_OVERLAY)
            FE_LoadPageImages(e->child);
    }
}

void FE_LoadPageFonts(FeElement *chain) {
    for (FeElement *e = chain; e; e = e->next) {
        if (e->type == FE_FONTLINE && e->area.filename[0]) {
            resolvefontline(e);
        } else if (e->type == FE_TEXT || e->type == FE_TEXTBUTTON) {
            e->font = unmarkfont(e->font);
        } else if (e->type == FE_GRID) {
            e->area.grid.cellfont = unmarkfont(e->area.grid.cellfont);
            e->area.grid.headerfont = unmarkfont(e->area.grid.headerfont);
        }
        if (e->child && e->type != FE_OVERLAY)
            FE_LoadPageFonts(e->child);
    }
}

void FE_LoadImages(FeElement *root) { eachchain(root, FE_IMAGELINE, true, FE_LoadPageImages); }
void FE_LoadFonts(FeElement *root) { eachchain(root, FE_FONTLINE, false, FE_LoadPageFonts); }

// A font whose file was not found keeps its entry, so a number within range can still give null.
const void *FE_PageFont(int32_t font) {
    return font >= 0 && font < FeFiles.fontcount ? FeFiles.fonts[font].file : nullptr;
}
