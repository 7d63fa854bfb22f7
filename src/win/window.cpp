/*
 * Creates and removes bitmap windows in memory, tests descriptors and keeps CurrentWindow, the
 * copy that drawing reads. Each window borrows a row table and a column table from one block of
 * words, where matching tables are counted rather than duplicated, so initrow has to run before a
 * window can be created. Selecting a window tests it, locks it through a private copy and only
 * then publishes that copy; a failed lock puts a small dummy there instead. Clip changes touch the
 * published copy alone.
 */
#include "win/window.h"

#include <cstdio>
#include <cstring>

#include "cmn/abort.h"
#include "cmn/memory.h"
#include "win/display.h"
#include "win/fill.h"

Window CurrentWindow;
Window DisplayWindowRecord;
Window LibraryWindowRecord;
int32_t RowTableWords = 14336;
uint32_t GraphicsMemType = 0;
WindowSelectHook HalSelectWindow = nullptr;

namespace {

constexpr const char *SITE = "win\\window";
constexpr int32_t ROWSPLIT = 8;   // a free chunk is split only when this many entries would be left over

// The row-table space: chunks of {count, refcount, count entries} tiling the
// block without gaps.
int32_t *g_rowspace = nullptr;
int32_t g_rowend = 0;   // words in use by the chunks
Window *g_dummy = nullptr;

}  // namespace

uint8_t windowtypeofdepth(int32_t bpp) {
    switch (bpp) {
    case 1: return 121;
    case 4: return 122;
    case 8: return 123;
    case 15: return 126;
    case 16: return 120;
    case 24: return 127;
    case 32: return 125;
    default: return 0;
    }
}

// Rounds the row up to whole bytes, then down to whole pixels, with 15-bit pixels stored in 16
// bits. At 1 bit a width of 10 gives 17 & ~7 = 16 bits, so 2 bytes; at 24 bits a width of 3 gives
// 72 bits, so 9 bytes.
int32_t windowpitch(int32_t width, int32_t bpp) {
    int32_t s = bpp == 15 ? 16 : bpp;
    if (s <= 0)
        return 0;
    return int32_t(((int64_t(width) * s + 7) & ~int64_t(7)) / s * s / 8);
}

Window *createwindowadra(int32_t width, int32_t height, int32_t bpp, uint32_t type, int32_t reportflag) {
    if (bpp == 0)
        bpp = DisplayDepth ? DisplayDepth : 8;
    int32_t s = bpp == 15 ? 16 : bpp;
    if (width < 0 || width > WIN_MAXWIDTH || height < 0 || height > WIN_MAXCREATEHEIGHT) {
        if (reportflag) {
            ERROR_SITE(SITE, "createwindowadra");
            MAIN_FatalExit("createwindow - INVALID WINDOW DIMENSIONS\nrequested: %dx%dx%d maximum: %dx%d\n", width,
                           height, bpp, WIN_MAXWIDTH, WIN_MAXCREATEHEIGHT);
        }
        return nullptr;
    }
    uint8_t shapetype = windowtypeofdepth(bpp);
    if (!shapetype) {
        if (reportflag) {
            ERROR_SITE(SITE, "createwindowadra");
            MAIN_FatalExit("createwindow - INVALID DEPTH\nrequested: %dx%dx%d BPP MUST BE 1,4,8,15,16,24,OR 32\n",
                           width, height, bpp);
        }
        return nullptr;
    }
    int32_t pitch = windowpitch(width, bpp);
    int64_t size = int64_t(sizeof(Window)) + int64_t(sizeof(ShapeHeader)) + int64_t(pitch) * height;
    char name[48];
    snprintf(name, sizeof name, "%dx%dx%d", width, height, bpp);
    auto *block = size <= 0x7FFFFFFF ? static_cast<uint8_t *>(reservememadr(name, int32_t(size), type)) : nullptr;
    if (!block) {
        if (reportflag) {
            ERROR_SITE(SITE, "createwindowadra");
            MAIN_FatalExit("createwindowadr - OUT OF MEMORY\nrequested: %dx%dx%d bytes: %d available: %d\n", width,
                           height, bpp, int32_t(size > 0x7FFFFFFF ? 0x7FFFFFFF : size), getlargestfree());
        }
        return nullptr;
    }
    auto *w = reinterpret_cast<Window *>(block);
    auto *h = reinterpret_cast<ShapeHeader *>(block + sizeof(Window));
    // Only the two headers are cleared; the pixel rows hold whatever reservememadr left there.
    memset(w, 0, sizeof *w);
    memset(h, 0, sizeof *h);
    h->type = shapetype;
    h->width = uint16_t(width);
    h->height = uint16_t(height);
    w->id = WIN_ID;
    w->width = width;
    w->height = height;
    w->maxx = width;
    w->maxy = height;
    w->bpp = uint8_t(bpp);
    w->type = shapetype;
    w->kind = WIN_MEMORY;
    w->shape = reinterpret_cast<uint8_t *>(h);
    // Tested before getrows, which answers null both for a missing space and for a full one, while
    // the two get different reports. The block is already reserved, so each failure from here on
    // has to purge it.
    if (!g_rowspace) {
        purgememadr(block);
        if (reportflag) {
            ERROR_SITE(SITE, "createwindowadra");
            MAIN_FatalExit("createwindow - ROW TABLE MANAGER NOT INITIALIZED\ncall initrow or initgraphics first.  "
                           "requested: %dx%dx%d.\n",
                           width, height, bpp);
        }
        return nullptr;
    }
    w->pitch = pitch;
    // Offsets count from shape, which points at the ShapeHeader, so row 0 starts at byte 16. The
    // column table steps in bits and shifts by 3: at 4 bits its entries run 0, 0, 1, 1, at 24 bits
    // 0, 3, 6.
    w->rows = getrows(int32_t(sizeof(ShapeHeader)), pitch, 0, height);
    w->columns = getrows(0, s, 3, width);
    if (!w->rows || !w->columns) {
        // One table may have been granted and the other refused; its reference must go back, or
        // the chunk would stay in use.
        if (w->rows)
            removerow(w->rows);
        if (w->columns)
            removerow(w->columns);
        purgememadr(block);
        if (reportflag) {
            ERROR_SITE(SITE, "createwindowblock");
            MAIN_FatalExit("createwindowblock - OUT OF ROW SPACE\nrequested: %dx%d\n", width, height);
        }
        return nullptr;
    }
    return w;
}

Window *createwindow(int32_t width, int32_t height, int32_t bpp, uint32_t type) {
    return createwindowadra(width, height, bpp, type, AbortOnError.load());
}

Window *createwindowquiet(int32_t width, int32_t height, int32_t bpp, uint32_t type) {
    return createwindowadra(width, height, bpp, type, 0);
}

void removewindow(Window *w) {
    if (!w)
        return;
    // Lock and tables go back while the descriptor can still be read; the purge comes last because
    // the descriptor lies in the block it frees.
    if (w->surface)
        releasesurfacelock();
    if (w->rows)
        removerow(w->rows);
    if (w->columns)
        removerow(w->columns);
    w->rows = w->columns = nullptr;
    w->bpp = 0;
    w->type = 0;
    w->id = WIN_REMOVED;
    // A removed window left in CurrentWindow would still address its freed
    // rows; drawing after removal goes nowhere instead.
    if (reinterpret_cast<uint8_t *>(w) + sizeof(Window) == CurrentWindow.shape) {
        // The match relies on a memory window's shape lying directly behind its descriptor. Only
        // depth and type survive; with width and height at 0, setclip clamps every later clip to
        // nothing.
        Window keep = CurrentWindow;
        memset(&CurrentWindow, 0, sizeof CurrentWindow);
        CurrentWindow.bpp = keep.bpp;
        CurrentWindow.type = keep.type;
    }
    purgememadr(w);
}

int32_t checkwindowfield(const Window *w, int32_t value, const char *field, int32_t low, int32_t high,
                         int32_t hexadecimal) {
    if (value >= low && value <= high)
        return 1;
    if (AbortOnError.load()) {
        ERROR_SITE(SITE, "checkwindowfield");
        unsigned long adr = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(w));
        if (low == high && hexadecimal)
            MAIN_FatalExit("checkwindow - BAD WINDOW FIELD '%s'.\nVALUE IS %x.  SHOULD BE %x.  %dx%dx%d @ %lx\n",
                           field, unsigned(value), unsigned(low), w->width, w->height, w->bpp, adr);
        else if (low == high)
            MAIN_FatalExit("checkwindow - BAD WINDOW FIELD '%s'.\nVALUE IS %d.  SHOULD BE %d.  %dx%dx%d @ %lx\n",
                           field, value, low, w->width, w->height, w->bpp, adr);
        else if (hexadecimal)
            MAIN_FatalExit("checkwindow - BAD WINDOW FIELD '%s'.\nVALUE IS %x.  SHOULD BE %x..%x.  %dx%dx%d @ %lx\n",
                           field, unsigned(value), unsigned(low), unsigned(high), w->width, w->height, w->bpp, adr);
        else
            MAIN_FatalExit("checkwindow - BAD WINDOW FIELD '%s'.\nVALUE IS %d.  SHOULD BE %d..%d.  %dx%dx%d @ %lx\n",
                           field, value, low, high, w->width, w->height, w->bpp, adr);
    }
    return 0;
}

int32_t checkwindow(const Window *w) {
    if (!w)
        return 0;
    int32_t ok = 1;
    ok &= checkwindowfield(w, int32_t(w->id), "id", int32_t(WIN_ID), int32_t(WIN_ID), 1);
    ok &= checkwindowfield(w, w->width, "width", 1, WIN_MAXWIDTH, 0);
    ok &= checkwindowfield(w, w->height, "height", 1, WIN_MAXHEIGHT, 0);
    ok &= checkwindowfield(w, w->bpp, "bpp", 1, 32, 0);
    ok &= checkwindowfield(w, w->type, "type", 0, 127, 1);
    ok &= checkwindowfield(w, w->minx, "minx", 0, WIN_MAXWIDTH, 0);
    ok &= checkwindowfield(w, w->maxx, "maxx", 0, WIN_MAXWIDTH, 0);
    ok &= checkwindowfield(w, w->miny, "miny", 0, WIN_MAXHEIGHT, 0);
    ok &= checkwindowfield(w, w->maxy, "maxy", 0, WIN_MAXHEIGHT, 0);
    return ok;
}

// ---- the row-table space ----

void initrow() {
    int32_t n = RowTableWords;
    if (n < 204) {
        ERROR_SITE(SITE, "initrow");
        MAIN_FatalExit("initrow - INSUFFICIENT ROW TABLE SPACE (%d)\nMUST BE AT LEAST 204.\n", n);
    }
    if (n < 2)
        n = 2;
    if (g_rowspace && memblocksize(g_rowspace) < n * 4) {
        purgememadr(g_rowspace);
        g_rowspace = nullptr;
    }
    if (!g_rowspace)
        g_rowspace = static_cast<int32_t *>(reservememadr("rowtbl", n * 4, GraphicsMemType));
    if (!g_rowspace) {
        g_rowend = 0;
        return;
    }
    // One free chunk covers everything: with 14336 words it has 14334 entries and a reference
    // count of 0.
    g_rowspace[0] = n - 2;
    g_rowspace[1] = 0;
    g_rowend = n;
}

void freerow() {
    // The dummy goes first, since removing it hands its tables back and removerow needs the space
    // for that.
    if (g_dummy && g_rowspace)
        removewindow(g_dummy);
    g_dummy = nullptr;
    if (g_rowspace)
        purgememadr(g_rowspace);
    g_rowspace = nullptr;
    g_rowend = 0;
}

int32_t rowspaceexists() { return g_rowspace != nullptr; }

int32_t *getrows(int32_t base, int32_t step, int32_t shift, int32_t count) {
    if (!g_rowspace || count < 0)
        return nullptr;
    // The walk notes the first free chunk that is large enough but keeps looking, so a live table
    // that can be shared wins over free space met earlier.
    int32_t freeat = -1;
    int32_t second = int32_t(int64_t(base) + (step >> shift));
    for (int32_t at = 0; at < g_rowend; at += g_rowspace[at] + 2) {
        int32_t n = g_rowspace[at];
        if (n < count)
            continue;
        int32_t *e = g_rowspace + at + 2;
        if (g_rowspace[at + 1] > 0) {
            // Only the first two entries are compared: a chunk filled for a
            // taller window of the same geometry serves every shorter one.
            if (e[0] == base && (n < 2 || e[1] == second)) {
                g_rowspace[at + 1]++;
                return e;
            }
        } else if (freeat < 0) {
            freeat = at;
        }
    }
    if (freeat < 0)
        return nullptr;
    int32_t n = g_rowspace[freeat];
    // A split turns two spare entries into the new chunk's header. With 100 free entries and a
    // count of 20, 100 >= 28, so 20 are handed out and 78 stay free; a chunk of 25 would go out
    // whole.
    if (n >= count + ROWSPLIT) {
        g_rowspace[freeat] = count;
        g_rowspace[freeat + 2 + count] = n - count - 2;
        g_rowspace[freeat + 3 + count] = 0;
        n = count;
    }
    g_rowspace[freeat + 1] = 1;
    int32_t *e = g_rowspace + freeat + 2;
    // All n entries are filled, surplus included, because the search above offers the chunk to
    // later requests for up to n.
    for (int32_t i = 0; i < n; ++i)
        e[i] = int32_t((int64_t(base) + int64_t(i) * step) >> shift);
    return e;
}

void removerow(int32_t *entries) {
    if (!g_rowspace || !entries || entries < g_rowspace + 2 || entries >= g_rowspace + g_rowend) {
        ERROR_SITE(SITE, "removerow");
        MAIN_FatalExit("removewindow - ROW SPACE CORRUPTED\n");
        return;
    }
    int32_t here = int32_t(entries - g_rowspace) - 2;
    // Chunks store no link backwards, so the walk starts at the front. It finds the predecessor
    // and also proves that entries is the start of a chunk, not a spot inside one.
    int32_t prev = -1, at = 0;
    while (at < here) {
        prev = at;
        at += g_rowspace[at] + 2;
    }
    if (at != here || g_rowspace[here + 1] <= 0) {
        ERROR_SITE(SITE, "removerow");
        MAIN_FatalExit("removewindow - ROW SPACE CORRUPTED\n");
        return;
    }
    if (--g_rowspace[here + 1] > 0)
        return;
    // The following chunk is taken in first, so that a free predecessor then absorbs both. With
    // free neighbours of 10 and 30 around 20 entries, 20 grows to 52 and 10 to 64, the old headers
    // becoming entries.
    int32_t next = here + g_rowspace[here] + 2;
    if (next < g_rowend && g_rowspace[next + 1] == 0)
        g_rowspace[here] += g_rowspace[next] + 2;
    if (prev >= 0 && g_rowspace[prev + 1] == 0)
        g_rowspace[prev] += g_rowspace[here] + 2;
}

// ---- the current window ----

int32_t setcurrentwindow(const Window *w) {
    // A descriptor that fails the test changes nothing: the previous window and its lock stay.
    // Only a failed lock further down switches to the dummy. Null skips the test and means
    // deselect.
    int32_t ok = w ? checkwindow(w) : 1;
    if (!ok)
        return 0;
    // The descriptor may be a saved copy; lock through a copy of our own.
    Window chosen;
    if (w)
        chosen = *w;
    if (HalSelectWindow)
        ok = HalSelectWindow(w ? &chosen : nullptr);
    else if (w)
        ok = lockwindowsurface(&chosen);
    else
        releasesurfacelock();
    // With nothing selected, depth, type, kind and column table still answer for the display;
    // shape and rows are null and the clip is empty.
    if (!w) {
        const Window &d = DisplayWindowRecord;
        memset(&CurrentWindow, 0, sizeof CurrentWindow);
        CurrentWindow.bpp = d.bpp;
        CurrentWindow.type = d.type;
        CurrentWindow.kind = d.kind;
        CurrentWindow.columns = d.columns;
        return ok;
    }
    if (ok) {
        // Published only after the lock, so whatever the lock wrote into the copy reaches drawing
        // and the caller's descriptor stays untouched.
        CurrentWindow = chosen;
        return ok;
    }
    selectdummywindow();
    return 0;
}

void selectdummywindow() {
    // Created on first need and kept until freerow. If it cannot be had, or its id shows it was
    // removed, the current window becomes all zeros.
    if (!g_dummy)
        g_dummy = createwindow(8, 8, DisplayDepth ? DisplayDepth : 8, GraphicsMemType);
    if (g_dummy && g_dummy->id == WIN_ID)
        CurrentWindow = *g_dummy;
    else
        memset(&CurrentWindow, 0, sizeof CurrentWindow);
}

void clearcurrentwindow() { setcurrentwindow(nullptr); }

void displaywindow() {
    if (int32_t m = isdisplaymodex()) {
        ERROR_SITE(SITE, "displaywindow");
        MAIN_FatalExit("displaywindow - DOES NOT WORK IN THIS DISPLAY MODE (isdisplaymodex()=%d)\n", m);
    }
    setcurrentwindow(&DisplayWindowRecord);
}

void selectlibrarywindow() { setcurrentwindow(&LibraryWindowRecord); }
Window *displaywindowadr() { return &DisplayWindowRecord; }
Window *librarywindowadr() { return &LibraryWindowRecord; }

// These are plain copies that take no lock and no table reference, so the saved window must still
// exist when it is restored.
void savecurrentwindow(Window saved[2]) {
    saved[0] = CurrentWindow;
    saved[1] = DisplayWindowRecord;
}

void restorecurrentwindow(const Window saved[2]) {
    // Silenced because the copy may date from a time when nothing was selected. Its id is then 0,
    // the test fails without a report, and CurrentWindow stays as it is.
    int32_t was = AbortOnError.exchange(0);
    setcurrentwindow(&saved[0]);
    AbortOnError.store(was);
    DisplayWindowRecord = saved[1];
}

void setclip(int32_t minx, int32_t miny, int32_t maxx, int32_t maxy) {
    // The upper edges are exclusive, so width itself is allowed: on a window 640 wide, -5 to 700
    // becomes 0 to 640. Nothing here orders minx before maxx.
    auto fit = [](int32_t v, int32_t limit) { return v < 0 ? 0 : v > limit ? limit : v; };
    CurrentWindow.minx = fit(minx, CurrentWindow.width);
    CurrentWindow.miny = fit(miny, CurrentWindow.height);
    CurrentWindow.maxx = fit(maxx, CurrentWindow.width);
    CurrentWindow.maxy = fit(maxy, CurrentWindow.height);
}

void resetclip() { setclip(0, 0, CurrentWindow.width, CurrentWindow.height); }

void fillclip(uint32_t value) {
    fillrect(CurrentWindow.minx, CurrentWindow.miny, CurrentWindow.maxx - CurrentWindow.minx,
             CurrentWindow.maxy - CurrentWindow.miny, value);
}

void clearclip() { fillclip(0); }

void shellsort(int32_t n, int32_t *keys, int32_t *values) {
    if (n <= 1)
        return;
    // Each gap is three times the last plus 1: 1, 4, 13, 40, up to 797161. Sorting starts from the
    // largest gap below n, so 20 items are passed with gaps 13, 4 and 1.
    int32_t gaps[14];
    int32_t g = 1;
    for (int32_t i = 0; i < 13; ++i) {
        gaps[i] = g;
        g = g * 3 + 1;
    }
    gaps[13] = 2147483647;
    int32_t top = 0;
    while (top + 1 < 13 && gaps[top + 1] < n)
        ++top;
    for (int32_t k = top; k >= 0; --k) {
        int32_t gap = gaps[k];
        for (int32_t i = gap; i < n; ++i) {
            // The pair is lifted out, smaller keys move one gap to the right, and the pair drops
            // into the hole. The last pass has gap 1, a plain insertion sort, which settles the
            // final order.
            int32_t key = keys[i], value = values[i];
            int32_t j = i - gap;
            while (j >= 0 && key > keys[j]) {
                keys[j + gap] = keys[j];
                values[j + gap] = values[j];
                j -= gap;
            }
            keys[j + gap] = key;
            values[j + gap] = value;
        }
    }
}
