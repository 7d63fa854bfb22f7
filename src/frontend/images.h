// A page's images and fonts: the layout's image-file ("LS") and font-file
// ("LF") lines resolved into two small tables at page start, the element
// numbers rewritten into table indices, and the files found in the common
// archive, the page's own archive or the placeholder of the Art\Frontend
// folder. The common archives ("zlayout.big", "zcommon.big") are held whole
// while the front end runs.
#pragma once
#include <cstdint>

#include "frontend/layout/element.h"

constexpr int32_t FE_MAXIMAGES = 38;
constexpr int32_t FE_MAXFONTS = 16;
constexpr int32_t FE_MAXFILENAME = 15;      // name and extension of a looked-up file
constexpr int16_t FE_IMAGEMARK = 1 << 14;   // an image number already rewritten in this pass
constexpr int8_t FE_FONTMARK = 1 << 6;      // a font number already rewritten

// One entry of a page table: the file-line's name (16 characters, not
// terminated when all are used) and the file found for it, or null.
struct FePageFile {
    const char *name;
    const void *file;
};

// An archive held whole in memory.
struct FeArchive {
    void *data;
    uint32_t size;
};

struct FePageFiles {
    FePageFile images[FE_MAXIMAGES];
    int32_t imagecount;
    FePageFile fonts[FE_MAXFONTS];
    int32_t fontcount;
    FeArchive layouts;       // "zlayout.big"
    FeArchive common;        // "zcommon.big"
    FeArchive page;          // the page's own archive (the page engine sets it), or none
    void *placeholder;       // "placeholder.fsh", loaded on first use
};
extern FePageFiles FeFiles;

// While a network game is set up, file look-ups run the system tasks once
// (the link is served while the page loads). Null: no network game.
extern int32_t (*FeNetworkSetUp)();

// Clear the page state (tree, focus, tables, names, help rows), then load
// both archives from the Data folder; a missing one is said on stderr and
// the pages then find only the placeholder.
void FE_LoadCommonArchives();
// What else comes and goes with the archives (1 after the load, 0 after the
// free); the front end's stand-in pictures hang here.
extern void (*FeArchiveHook)(int32_t loaded);
// Free both archives and the placeholder and clear the page state again.
void FE_FreeCommonArchives();
// The whole page state cleared (no blocks are freed).
void FE_ClearPageState();

// A file's data by name + extension: "zcommon.big", then the page archive,
// then the placeholder; null when found nowhere or when the name does not
// fit 15 characters. With an extension (image lines: ".fsh") the entry must
// be a sound shape file, without one (font lines name the whole file) a
// sound font file; anything else counts as missing.
const void *FE_FindPageImage(const char *name, const char *extension);
// "placeholder.fsh" from the Art\Frontend folder, cached; any other name null.
const void *FE_LoadPlaceholder(const char *name);
void FE_FreePlaceholder();    // page close: the cached file freed
void FE_ClearPlaceholder();   // page load: forgotten without a free

// The entry in use whose name is the line's file name, else -1.
int32_t FE_FindImageIndex(const FeElement *line);
int32_t FE_FindFontIndex(const FeElement *line);
// The first entry in use without a file, else the next entry (the count
// grows); -1 when the table is full.
int32_t FE_AllocImageSlot();

// Resolve the page's image lines and images (one random draw first) and its
// font lines and fonts. The counts start from 0.
void FE_LoadImages(FeElement *root);
void FE_LoadFonts(FeElement *root);
void FE_LoadPageImages(FeElement *chain);
void FE_LoadPageFonts(FeElement *chain);
// The page font of an element's font number, or null.
const void *FE_PageFont(int32_t font);
