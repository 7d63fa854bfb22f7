/*
 * Runs the game's display on the pages of the loaded 3D driver. inithal installs the hooks, and
 * fxinitgraphics then starts the driver, sets a video mode and describes the driver's pages as
 * windows. Pixels are reached by selecting a window, which holds one driver lock at a time in
 * HeldLock until another selection, an unlock or a page flip lets it go. For a driver that asks to
 * be presented, the flip also copies the wanted page to a screen surface kept here.
 * hal_restoregraphics undoes all this and must come before restorehal.
 */
#include "grodx/hal.h"

#include <cstdlib>
#include <cstring>

#include "cmn/abort.h"
#include "cmn/memory.h"
#include "grodx/grodex.h"
#include "win/display.h"
#include "win/files.h"
#include "win/mainwin.h"
#include "plat/display.h"

HalHooksRecord HalHooks{};

namespace {

GrodexLock *HeldLock = nullptr;
// Tells the two kinds of lock apart: set when hal_lockwindow took HeldLock, null when
// hal_lockdisplay did.
Window *LockedWindow = nullptr;
bool ExitRegistered = false;

constexpr int32_t GRAPHICS_UP = 7;

void installhooks(bool on) {
    HalHooks = on ? HalHooksRecord{hal_restoregraphics, fxinitgraphics, hal_selectwindow, hal_pageflip,
                                   hal_setupwindow}
                  : HalHooksRecord{};
    // The separate pointers must match the table, so both are changed here together; turning the
    // hooks off makes them all null.
    HalRestoreGraphics = HalHooks.restoregraphics;
    HalInitGraphics = HalHooks.initgraphics;
    HalSelectWindow = HalHooks.selectwindow;
    HalPageFlip = HalHooks.pageflip;
}

// Bytes per pixel. 15 needs its own case because 15 / 8 would give 1, while such a pixel fills 2
// bytes.
int32_t columnstep(int32_t bpp) { return bpp == 15 ? 2 : bpp / 8; }

void filltables(Window *w) {
    // Old tables are given back before new ones are made, so a window set up again must hold
    // either live tables or null, never pointers left from a row space that has been freed.
    if (w->rows) removerow(w->rows);
    if (w->columns) removerow(w->columns);
    w->rows = getrows(0, w->pitch, 0, w->height);
    w->columns = getrows(0, columnstep(w->bpp), 0, w->width);
}

// The screen a driver without one of its own is shown on: a primary surface
// of the display layer with one back page, in the main window, the size of
// the driver's pages. The page asked for is copied into the back page and
// flipped on.
struct PresentScreen {
    PlatSurface primary = 0, back = 0;
    int32_t width = 0, height = 0;
} Screen;

void closescreen() {
    if (Screen.primary)
        plat_ddreleasesurface(Screen.primary);
    Screen = PresentScreen{};
    // The mode can only be put back while the display layer is open, so this comes before the
    // close. With no screen open, the surface and mode steps are skipped.
    if (plat_ddisopen())
        plat_ddrestoremode();
    plat_ddclose();
}

bool openscreen(int32_t width, int32_t height) {
    // A screen of the right size is kept, so a repeated set-up does not tear down the surfaces or
    // set the mode again.
    if (Screen.primary && Screen.width == width && Screen.height == height)
        return true;
    closescreen();
    bool full = (DisplayFlags.load() & DISPLAY_FULLSCREEN) != 0;
    PlatWindow window = getmainwindow();
    if (!window || !plat_ddopen(false) || !plat_ddcooperate(window, full))
        return false;
    if (full && plat_ddsetmode(width, height, 16, 0) != PLAT_DD_OK) {
        closescreen();
        return false;
    }
    if (!full)
        centremainwindow(width, height);
    PlatSurfaceDesc desc{PLAT_SURF_PRIMARY, width, height, 1};
    Screen.primary = plat_ddcreatesurface(&desc);
    Screen.back = Screen.primary ? plat_ddbackbuffer(Screen.primary) : 0;
    if (!Screen.back) {
        closescreen();
        return false;
    }
    int32_t depth = 0, pitch = 0;
    plat_ddinfo(Screen.primary, &Screen.width, &Screen.height, &depth, &pitch);
    return true;
}

// One row of 5-6-5 pixels in the screen's depth.
void copyrow(uint8_t *to, int32_t depth, const uint16_t *from, int32_t n) {
    switch (depth) {
    case 16: memcpy(to, from, static_cast<size_t>(n) * 2); break;
    case 15:
        for (int32_t x = 0; x < n; ++x) {
            uint16_t p = from[x];
            // Red and green move down one bit and green loses its lowest: 0x07E0 becomes 0x03E0.
            // Blue stays where it is.
            uint16_t q = static_cast<uint16_t>((p >> 1 & 0x7FE0) | (p & 0x1F));
            memcpy(to + 2 * x, &q, 2);
        }
        break;
    case 32:
        for (int32_t x = 0; x < n; ++x) {
            uint32_t p = from[x];
            // Each channel goes to the top of its byte with the low bits left zero, and alpha is
            // full: 0xF800 becomes 0xFFF80000 and 0xFFFF becomes 0xFFF8FCF8.
            uint32_t q = 0xFF000000u | (p >> 11) << 19 | ((p >> 5) & 63) << 10 | (p & 31) << 3;
            memcpy(to + 4 * x, &q, 4);
        }
        break;
    default: break;
    }
}

// Shows driver window n: its lock, copied row by row into the back page,
// which the flip brings to the front.
void presentwindow(int32_t n) {
    auto &t = GrodexDriverTable;
    if (!Screen.primary || !t.lockwindow)
        return;
    t.window(n);
    GrodexLock *record = t.lockwindow();
    if (record) {
        uint8_t *memory = nullptr;
        int32_t pitch = 0, w = 0, h = 0, depth = 0;
        plat_ddinfo(Screen.back, &w, &h, &depth, &pitch);
        // Only 16-bit driver pages are copied, since copyrow reads 5-6-5 pixels. The display lock
        // comes last in the test, so it is taken only when there is something to copy, and it
        // supplies the pitch used below.
        if (record->pixels && grodexformatbits(record->format) == 16 &&
            plat_ddlock(Screen.back, &memory, &pitch) == PLAT_DD_OK) {
            // The smaller of the two sizes is used each way, so neither the driver's page nor the
            // back page is overrun.
            int32_t rows = record->height < h ? record->height : h;
            int32_t columns = record->width < w ? record->width : w;
            for (int32_t y = 0; y < rows; ++y)
                copyrow(memory + static_cast<size_t>(y) * pitch, depth,
                        reinterpret_cast<const uint16_t *>(record->pixels + static_cast<size_t>(y) * record->pitch),
                        columns);
            plat_ddunlock(Screen.back);
        }
        t.unlockwindow(record);
    }
    t.window(0);
    // A lost surface is restored for later flips; this frame is not copied again.
    if (plat_ddflip(Screen.primary) == PLAT_DD_LOST) {
        plat_ddrestore(Screen.primary);
        plat_ddrestore(Screen.back);
    }
}

// The display and library windows over the driver's pages, the display
// size theirs, and the screen for a driver that asks to be presented (a
// page size the driver did not give leaves none): false when no screen
// could be had.
bool setuppages() {
    hal_setupwindow(1, nullptr, &DisplayWindowRecord);
    if (DisplayPages > 1)
        hal_setupwindow(2, nullptr, &LibraryWindowRecord);
    DisplayWidth = DisplayWindowRecord.width;
    DisplayHeight = DisplayWindowRecord.height;
    DisplayDepth = DisplayWindowRecord.bpp;
    return DisplayWindowRecord.width <= 0 || DisplayWindowRecord.height <= 0 ||
           openscreen(DisplayWindowRecord.width, DisplayWindowRecord.height);
}

// Exit routines run in reverse order of registration. starthal registers its own first, so this
// one runs before it and finds the driver still up.
void restoreatexit() {
    if (exitonmainthread())
        hal_restoregraphics();
}

}  // namespace

const GrodexLock *hal_heldlock() { return HeldLock; }

int32_t inithal() {
    if (!GrodexDriverTable.about) {
        seterrorsite("grodx\\inithal", "inithal", 14);
        MAIN_FatalExit("inithal - MUST SET GRODEX DRIVER BEFORE CALLING INITHAL.\n");
    }
    installhooks(true);
    return 1;
}

void restorehal() {
    // The hooks stay in place while graphics is up, so hal_restoregraphics has to be called first.
    if (GraphicsState.load() == GRAPHICS_UP) {
        seterrorsite("grodx\\inithal", "restorehal", 29);
        MAIN_FatalExit("restorehal - DO NOT CALL WHILE GRAPHICS INITIALIZED.\n");
    }
    installhooks(false);
}

void hal_setdisplaysize(int32_t width, int32_t height, int32_t depth) {
    // One zero resets all three values: 800 x 0 x 16 becomes 640 x 480 x 16.
    if (width == 0 || height == 0 || depth == 0)
        width = 640, height = 480, depth = 16;
    DisplayWidth = width;
    DisplayHeight = height;
    DisplayDepth = depth;
    // While graphics is up the windows' tables live in the row space, so it is set up only when
    // graphics is down.
    if (GraphicsState.load() != GRAPHICS_UP)
        initrow();
}

int32_t hal_findmode(int32_t width, int32_t height, int32_t depth, int32_t buffers, int32_t field) {
    if (!GrodexDriverTable.about)
        return 0;
    const GrodexAbout *about = GrodexDriverTable.about();
    if (!about || !about->modes)
        return 0;
    // Treats 15 and 16 bits as the same depth by rounding odd values up: 15 gives 16, 16 stays 16
    // and 32 stays 32.
    auto as16 = [](int32_t d) { return ((d & 0xFFFF) + 1) & ~1; };
    // Modes are numbered from 1, so entry 0 is never looked at and 0 can mean that none was found.
    // The first match wins.
    for (int32_t n = 1; n <= about->modecount; ++n) {
        const GrodexModeRecord &m = about->modes[n];
        if (m.width == width && m.height == height && as16(m.depth) == as16(depth) && m.usable &&
            m.buffers[field ? 1 : 0] > buffers)
            return n;
    }
    return 0;
}

int32_t fxinitgraphics(int32_t width, int32_t height, int32_t depth) {
    if (!memisinitialised()) {
        seterrorsite("grodx\\initgrf", "fxinitgraphics", 61);
        MAIN_FatalExit("initgraphics - INITMEM REQUIRED BEFORE INITGRAPHICS\n");
    }
    width = width == 0 ? 640 : width == -1 ? 1024 : width;
    int32_t asked = height;
    height = height == 0 ? 480 : height == -1 ? 768 : height;
    if (depth == 0 || depth == -1 || depth == 15)
        depth = 16;
    // Must come before starthal, which opens the main window at DisplayWidth by DisplayHeight.
    hal_setdisplaysize(width, height, depth);
    if (GraphicsState.load() != GRAPHICS_UP) {
        if (!starthal(DisplayFlags & 1 ? 0 : 1))
            return 0;
        // Registered once: the routine does nothing while graphics is down.
        if (!ExitRegistered) {
            ExitRegistered = true;
            atexit(restoreatexit);
        }
    }
    int32_t m = hal_findmode(width, height, depth, 2, 1);
    // A requested height of 502 or 822 takes mode 17 or 18 whatever the search found; otherwise a
    // failed search falls back to mode 1.
    if (asked == 502) m = 17;
    else if (asked == 822) m = 18;
    else if (m == 0) m = 1;
    GrodexDriverTable.setvideomode(m, 2, 1);
    for (Window *w : {&DisplayWindowRecord, &LibraryWindowRecord}) {
        if (w->rows) removerow(w->rows);
        if (w->columns) removerow(w->columns);
        w->rows = w->columns = nullptr;
    }
    // Set before the pages are set up because hal_restoregraphics does nothing unless the state is
    // up, and the failure path below depends on it.
    GraphicsState = GRAPHICS_UP;
    if (!setuppages()) {
        hal_restoregraphics();
        return 0;
    }
    return 1;
}

int32_t hal_modechanged() {
    // Only a display that runs through the driver's pages follows them.
    if (GraphicsState.load() != GRAPHICS_UP || !HalHooks.initgraphics || !GrodexDriverTable.lockwindow)
        return 1;
    // The windows' old pixels and tables belong to pages the driver has replaced.
    hal_selectwindow(nullptr);
    clearcurrentwindow();
    return setuppages() ? 1 : 0;
}

void hal_setupwindow(int32_t n, void *surface, Window *w) {
    // Video windows over display surfaces: the driver's pages are all there is.
    if (n == 0 || n == 255 || !w)
        return;
    auto &t = GrodexDriverTable;
    t.window(n);
    // The lock is held only long enough to read the page's layout. hal_lockwindow fetches the
    // pixel address and pitch again each time the window is selected.
    if (GrodexLock *record = t.lockwindow()) {
        w->shape = record->pixels;
        w->pitch = record->pitch;
        w->width = record->width;
        w->height = record->height;
        w->bpp = static_cast<uint8_t>(grodexformatbits(record->format));
        t.unlockwindow(record);
    }
    t.window(0);
    w->id = WIN_ID;
    w->minx = w->miny = 0;
    w->maxx = w->width;
    w->maxy = w->height;
    w->type = windowtypeofdepth(w->bpp);
    // hal_selectwindow later passes this number back to the driver to choose the page to lock.
    w->kind = static_cast<uint8_t>(n);
    w->surface = surface;
    filltables(w);
}

// Leaves the driver's lock held on success, until hal_unlockwindow. Any earlier lock must already
// be released, because HeldLock is overwritten here; hal_selectwindow sees to that.
int32_t hal_lockwindow(Window *w, int32_t n) {
    auto &t = GrodexDriverTable;
    t.window(n);
    HeldLock = t.lockwindow();
    if (!HeldLock)
        return 0;
    w->shape = HeldLock->pixels;
    w->pitch = HeldLock->pitch;
    LockedWindow = w;
    return 1;
}

void hal_unlockwindow() {
    auto &t = GrodexDriverTable;
    if (LockedWindow && HeldLock) {
        t.unlockwindow(HeldLock);
        HeldLock = nullptr;
        LockedWindow = nullptr;
    } else if (HeldLock) {
        // The lock came from hal_lockdisplay, so the tables it made for CurrentWindow have to go
        // too.
        hal_unlockdisplay();
    }
    LockedWindow = nullptr;
    if (t.window)
        t.window(0);
}

// Releases whatever was locked before locking anything new, so a null window simply lets go. A
// kind other than memory or video is a driver page number; a memory or video window is locked only
// if it has a surface, and otherwise succeeds at once.
int32_t hal_selectwindow(Window *w) {
    if (HeldLock)
        hal_unlockwindow();
    releasesurfacelock();
    if (!w)
        return 1;
    if (w->kind != WIN_MEMORY && w->kind != WIN_VIDEO)
        return hal_lockwindow(w, w->kind);
    if (w->surface)
        return lockwindowsurface(w);
    return 1;
}

void hal_pageflip() {
    hal_unlockwindow();
    GrodexDriverTable.pageflip();
    // The driver may ask for a window during its flip. The request is only stored then and is
    // acted on here, after the call has returned.
    if (int32_t n = GRODEX_takepresent())
        presentwindow(n);
}

void hal_restoregraphics() {
    if (GraphicsState.load() != GRAPHICS_UP)
        return;
    // The lock is released while the driver still runs, and the screen is closed before stophal
    // closes the main window it was opened on.
    hal_selectwindow(nullptr);
    closescreen();
    GRODEX_takepresent();
    stophal(1);
    GraphicsState = 0;
    // The row space goes with the display, and with it the pages' tables.
    freerow();
    // These tables went with the row space; left set, they would be removed a second time at the
    // next fxinitgraphics.
    for (Window *w : {&DisplayWindowRecord, &LibraryWindowRecord})
        w->rows = w->columns = nullptr;
}

// Locks whichever page the driver has selected and rebuilds CurrentWindow from nothing to describe
// it, using the display's size and depth. If the driver gives no lock, CurrentWindow is left
// untouched.
void hal_lockdisplay() {
    GrodexLock *record = GrodexDriverTable.lockwindow();
    if (!record)
        return;
    HeldLock = record;
    LockedWindow = nullptr;
    Window &w = CurrentWindow;
    memset(&w, 0, sizeof w);
    w.id = WIN_ID;
    w.width = DisplayWidth;
    w.height = DisplayHeight;
    w.maxx = w.width;
    w.maxy = w.height;
    w.bpp = static_cast<uint8_t>(DisplayDepth);
    w.type = windowtypeofdepth(DisplayDepth);
    w.kind = 1;
    w.shape = record->pixels;
    w.pitch = record->pitch;
    w.rows = getrows(0, w.pitch, 0, w.height);
    w.columns = getrows(0, columnstep(w.bpp), 0, w.width);
}

// Does nothing when no lock is held. The table pointers are cleared after removal so that they
// cannot be removed twice.
void hal_unlockdisplay() {
    if (!HeldLock)
        return;
    GrodexDriverTable.unlockwindow(HeldLock);
    HeldLock = nullptr;
    if (CurrentWindow.rows) removerow(CurrentWindow.rows);
    if (CurrentWindow.columns) removerow(CurrentWindow.columns);
    CurrentWindow.rows = CurrentWindow.columns = nullptr;
}
