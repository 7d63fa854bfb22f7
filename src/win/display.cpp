/*
 * Opens the display, picks and sets a video mode, builds the pages that are drawn into and shown,
 * and takes it all down again. The calling thread opens the main window and sends requests to the
 * window thread, whose handlers do the platform work on LibDisplay and answer through
 * DisplayRequestPending and DisplayRequestError. preinitgraphics has to run before
 * initddrawgraphics, and the display object has to exist before a mode is set. Drawing then goes
 * through locksurface, which keeps SurfaceLock from a successful lock until unlocksurface, and
 * pageflip shows the finished page.
 */
#include "win/display.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmn/abort.h"
#include "cmn/debug.h"
#include "cmn/lock.h"
#include "cmn/mainthread.h"
#include "cmn/memory.h"
#include "cmn/systask.h"
#include "plat/threads.h"
#include "win/files.h"
#include "win/palette.h"
#include "win/shape.h"
#include "win/threads.h"
#include "win/videowin.h"
#include "win/window.h"

// The one display record; functions that take a display pointer and pass it through rec use this
// one for null.
DisplayRecord LibDisplay;
// Set by publishdisplay; setwindisplaymode also falls back on it when the platform reports no
// desktop depth.
int32_t DisplayDepth = 0;
// Both a request and a result: preinitgraphics reads the wanted page count, publishdisplay
// overwrites it with the count obtained, and the next start-up takes that as its request.
int32_t DisplayPages = 2;
uint32_t DisplayCaps = 0;
std::atomic<int32_t> DisplayChangeCount{0};
// 1 while a request waits for its answer, 0 once it is finished, -1 when the window thread
// postponed it and the sender has to send it again.
std::atomic<int32_t> DisplayRequestPending{0};
// Null for success. Just the pointer is stored, so the text must outlive the request; the texts
// set here are string literals.
std::atomic<const char *> DisplayRequestError{nullptr};
int32_t ModeXAllowed = 1;
// When set, this and the next two hooks replace the built-in path entirely: initgraphics, pageflip
// and restoregraphics call them and return without the rest of their work.
int32_t (*HalInitGraphics)(int32_t, int32_t, int32_t) = nullptr;
void (*HalPageFlip)() = nullptr;
void (*HalRestoreGraphics)() = nullptr;
void (*TextClearHook)() = nullptr;
void (*TextEndHook)() = nullptr;

namespace {

constexpr const char *SITE = "win\\display";

// Compared with turns of the wait loop, not with a clock. A plain turn sleeps 1 ms, but one on a
// postponed request sleeps 101 ms, so an inactive window is waited for far longer than 30 seconds.
constexpr uint32_t REQUESTWAITMS = 30000;   // a window thread that never answers is a failure

// Goes back to 1 in restoregraphics and before the emulation attempt, which makes
// initddrawgraphics build the window and display object again.
int32_t g_firstinit = 1;      // no display object made yet
int32_t g_registered = 0;     // restoregraphics is on the exit list
int32_t g_textstarted = 0;
int32_t g_textregistered = 0;

#define DLOG(...) debugprintf(&DisplayDebugLevel, 1, __VA_ARGS__)

DisplayRecord *rec(DisplayRecord *d) { return d ? d : &LibDisplay; }

void seterror(const char *text) { DisplayRequestError.store(text); }

void defaultchange() { DisplayChangeCount.fetch_add(1); }

}  // namespace

// A main thread id of 0 means none has been recorded yet; the caller then counts as the main
// thread, so the clean-up at exit still runs.
int32_t exitonmainthread() {
    uint32_t main = MainThread.id.load();
    return !main || main == plat_currentthreadid();
}

namespace {

// Rounds bits up to whole bytes: 8 gives 1, 15 and 16 give 2, 24 gives 3.
int32_t bytesper(int32_t depth) { return depth == 15 ? 2 : (depth + 7) / 8; }

// The exit list may run on another thread (a window system that went away
// ends the program from the window thread) while the main thread still
// draws into the surfaces: only the main thread takes the display down.
void exitrestore() {
    if (exitonmainthread())
        restoregraphics();
}
void exitdeinittext() {
    if (exitonmainthread())
        deinittext();
}

// ---- the window thread's handlers ----

uint32_t lib_initgraphics(WinDisplayRecord *, PlatWindow, uint32_t, uint32_t, uint32_t, uint32_t *result) {
    *result = 0;
    // A display cannot be set up for a window in the background, so the request is postponed;
    // sendddrawrequest sends it again once the window is active.
    if (!WinDisplay.active.load()) {
        if (plat_isminimized(WinDisplay.window.load()))
            plat_raisewindow(WinDisplay.window.load());
        DisplayRequestPending = -1;
        return 1;
    }
    // A repeated create request, such as the one for emulation, finds the old object still there;
    // it has to go before a new one is opened.
    DisplayRecord *d = &LibDisplay;
    if (d->created)
        disposewindisplay(d);
    // The error is cleared first because the two calls below report failure through it; their
    // return values do not reach the sender.
    seterror(nullptr);
    if (createwindisplay(d))
        accesswindisplay(d);
    // Stored last: the sender polls this value and reads the error text as soon as it sees 0.
    DisplayRequestPending = 0;
    return 1;
}

// Carries out one mode request: a mode index, -1 for the default mode, or -2 to give up the
// surfaces and set nothing.
uint32_t lib_setdisplaymode(WinDisplayRecord *, PlatWindow, uint32_t, uint32_t, uint32_t lparam, uint32_t *result) {
    *result = 0;
    if (!WinDisplay.active.load()) {
        DisplayRequestPending = -1;
        return 1;
    }
    DisplayRecord *d = &LibDisplay;
    int32_t mode = int32_t(lparam);
    // The old surfaces and their windows belong to the old mode, so they go before the mode
    // changes, and for -2 this is the whole job.
    releasewindisplay(d);
    if (mode == -2) {
        seterror(nullptr);
        DisplayRequestPending = 0;
        return 1;
    }
    seterror(nullptr);
    // A negative result means exclusive use was refused for now, so the request is postponed. 0 is
    // a final refusal, after which selectddrawmode tries another mode. With 1 the surfaces are
    // built.
    int32_t r = setwindisplaymode(d, mode);
    if (r < 0) {
        seterror("RETRY");
        DisplayRequestPending = -1;
    } else if (r == 0) {
        seterror("MODE");
        DisplayRequestPending = 0;
    } else if (configwindisplay(d)) {
        seterror(nullptr);
        DisplayRequestPending = 0;
    } else if (DisplayRequestError.load()) {
        DisplayRequestPending = 0;
    } else {
        seterror("RETRY");
        DisplayRequestPending = -1;
    }
    return 1;
}

// Gives disposewindisplay the argument-free form that DisposeWinDisplayHook needs; preinitgraphics
// installs it.
void disposehook() { disposewindisplay(&LibDisplay); }

}  // namespace

// A hook of the program's own replaces the default, so DisplayChangeCount then no longer moves
// unless that hook moves it; RepaintCounter rises either way.
void displaychanged() {
    RepaintCounter.fetch_add(1);
    if (DisplayChangeHook)
        DisplayChangeHook();
    else
        defaultchange();
}

uint8_t bpptotype(int32_t bpp) { return windowtypeofdepth(bpp); }
int32_t isdisplaymodex() { return LibDisplay.modex; }
DisplayRecord *getwindisplay() { return &LibDisplay; }
int32_t ddrawcreatecount() { return LibDisplay.createcount; }

// ---- start-up ----

int32_t preinitgraphics() {
    // Takes the flags afresh on each call, so a change to DisplayFlags has its effect at the next
    // initgraphics or setgraphicsmode.
    DisplayRecord *d = &LibDisplay;
    uint32_t flags = DisplayFlags.load();
    uint8_t wasfull = d->fullscreen;
    d->fullscreen = (flags & DISPLAY_FULLSCREEN) ? 1 : 0;
    d->singleprimary = (flags & DISPLAY_SINGLEPRIMARY) ? 1 : 0;
    d->dramback = (flags & DISPLAY_DRAMBACK) ? 1 : 0;
    d->blitback = (flags & DISPLAY_BLITBACK) ? 1 : 0;
    d->libraryback = (flags & DISPLAY_LIBRARYBACK) ? 1 : 0;
    // Clamped to 1 or 2: a DisplayPages of 0 gives 1 and one of 5 gives 2.
    d->pages = uint8_t(DisplayPages < 1 ? 1 : DisplayPages > 2 ? 2 : DisplayPages);
    initthreads();   // SurfaceLock
    // State 7 marks this block as done. restoregraphics and failed start-ups set it back to 0, so
    // the block can run more than once in a program.
    if (GraphicsState.load() != 7) {
        initrow();
        // Kept apart from GraphicsState because atexit would add the handler again on each
        // restart.
        if (!g_registered) {
            std::atexit(exitrestore);
            g_registered = 1;
        }
        if (!DisplayChangeHook)
            DisplayChangeHook = defaultchange;
        DisposeWinDisplayHook = disposehook;
        d->memtype = DefaultMemType;
        GraphicsState = 7;
    }
    clearcurrentwindow();
    // Returns 1 when full screen was switched on or off, which tells initddrawgraphics to open a
    // new window.
    return wasfull != d->fullscreen;
}

// Sends a request to the window thread and blocks until it is answered, returning null for success
// or the error text.
const char *sendddrawrequest(uint32_t message, int32_t value) {
    // Both values are set before the message goes out; set afterwards, they could overwrite an
    // answer that had already arrived.
    DisplayRequestPending = 1;
    seterror("SEND");
    clearcurrentwindow();
    if (!sendwinmessage(message, uint32_t(value), 0, 0)) {
        ERROR_SITE(SITE, "sendddrawrequest");
        MAIN_FatalExit("initgraphics - FAILED TO SEND MESSAGE TO WINDOW THREAD.\n");
        DisplayRequestPending = 0;
        return DisplayRequestError.load();
    }
    uint32_t waited = 0;
    while (DisplayRequestPending.load() != 0) {
        plat_sleep(1);
        // Keeps the system tasks going while this thread waits.
        runsystemtasks(0);
        if (DisplayRequestPending.load() == -1) {
            plat_sleep(100);
            if (WinDisplay.active.load()) {
                DLOG("[INIT] postponed, retrying\n");
                // Back to 1 before sending again, so that the old -1 is not taken for a second
                // postponement.
                DisplayRequestPending = 1;
                plat_raisewindow(WinDisplay.window.load());
                sendwinmessage(message, uint32_t(value), 0, 0);
            } else {
                DLOG("[INIT] postponed, waiting\n");
            }
        }
        // Giving up leaves the \"SEND\" text as the result, the same one a request that was never
        // answered has from the start.
        if (++waited > REQUESTWAITMS) {
            DisplayRequestPending = 0;
            seterror("SEND");
            break;
        }
    }
    const char *error = DisplayRequestError.load();
    DLOG("[INIT] message processed (%s)\n", error ? error : "okay");
    return error;
}

// Makes sure a main window and a display object exist. With both there and no change between
// window and full screen, it sends nothing and returns 1.
int32_t initddrawgraphics(int32_t windowchanged) {
    DisplayRecord *d = &LibDisplay;
    const char *error = nullptr;
    int32_t first = g_firstinit;
    if (first) {
        // The handlers have to be in place before the first request is sent below.
        setwinhandler(WM_DISPLAYCREATE, lib_initgraphics);
        setwinhandler(WM_DISPLAYSETMODE, lib_setdisplaymode);
        // The first full-screen window opens at 640x480 whatever was asked for; initgraphics puts
        // the wanted size back before it looks for a mode.
        if (d->fullscreen) {
            DLOG("[INIT] first init fullscreen\n");
            d->width = 640;
            d->height = 480;
        }
    }
    if (first || windowchanged || !getmainwindow()) {
        if (getmainwindow())
            closemainwindow();
        if (!openmainwindow(d->width, d->height, d->fullscreen)) {
            error = "OPEN";
        } else {
            WinDisplay.libdisplay = 1;
            error = sendddrawrequest(WM_DISPLAYCREATE, 0);
            plat_raisewindow(getmainwindow());
        }
    }
    // g_firstinit is cleared on success alone, so a failed first start is run in full the next
    // time.
    if (first && !error) {
        setpalette(0, 256, DefaultPalette);
        g_firstinit = 0;
    }
    if (error) {
        DLOG("[INIT] initddrawgraphics failed = %s\n", error);
        return 0;
    }
    return 1;
}

// Finds and sets a mode for the size and depth in the record, loosening the demand step by step
// until one works. Returns 1 when a mode was set.
int32_t selectddrawmode(DisplayRecord *display) {
    DisplayRecord *d = rec(display);
    // In a window there is nothing to search for: setwindisplaymode leaves the mode number unused
    // and takes the desktop's depth.
    if (!d->fullscreen)
        return sendddrawrequest(WM_DISPLAYSETMODE, -1) == nullptr;
    int32_t w = d->width, h = d->height, b = d->bits;
    int32_t have = 0;
    DLOG("[INIT] searching for display mode [%dx%dx%d]\n", w, h, b);
    for (;;) {
        int32_t best = -1;
        for (int32_t i = 0; i < d->modecount; ++i) {
            const ModeRecord &m = d->modes[i];
            DLOG("[INIT]  ->mode %d of %d [%dx%dx%d]\n", i, d->modecount, m.width, m.height, m.bits);
            // The depth must match exactly and the mode must be at least as large both ways, which
            // also keeps the unsigned subtraction below from wrapping.
            if ((m.caps & MODE_FAILED) || m.bits != uint32_t(b) || m.width < uint32_t(w) || m.height < uint32_t(h))
                continue;
            // The least surplus width wins and the height plays no part. For 800x600, a 1024x768
            // mode (224 over) beats 1280x1024 (480 over); between equal widths the earlier in the
            // list stays.
            if (best < 0 || m.width - uint32_t(w) < d->modes[best].width - uint32_t(w))
                best = i;
        }
        DLOG("[INIT] search result = %d\n", best);
        if (best >= 0) {
            if (sendddrawrequest(WM_DISPLAYSETMODE, best) == nullptr) {
                have = 1;
                break;
            }
            // Takes the refused mode out of the next search. Each refusal removes one mode, so the
            // repeated searches come to an end.
            d->modes[best].caps |= MODE_FAILED;
            continue;
        }
        // Lowers the minimum, not the mode itself: 640x480 becomes 440x280, then 240x80, where the
        // width is no longer above 320. At 440x280 a 512x384 mode would match.
        if (w > 320) {
            DLOG("[INIT] try smaller\n");
            w -= 200;
            h -= 200;
            continue;
        }
        // After the sizes are used up, the search starts over once at the full size with 8 bits.
        if (b != 8) {
            DLOG("[INIT] try 8bit\n");
            b = 8;
            w = d->width;
            h = d->height;
            continue;
        }
        DLOG("[INIT] attempting default resolution\n");
        // The last resort is the default mode, 640x480 with 16 bits, which needs no match in the
        // list.
        have = sendddrawrequest(WM_DISPLAYSETMODE, -1) == nullptr;
        break;
    }
    DLOG("[INIT] havemode %d\n", have);
    if (!have)
        DLOG("[INIT] all video modes failed\n");
    return have;
}

// Copies what was really obtained, which may differ from the request. Pages are counted by the
// windows that exist, so a missing back page gives 1.
void publishdisplay() {
    DisplayRecord *d = &LibDisplay;
    DisplayWidth = d->width;
    DisplayHeight = d->height;
    DisplayDepth = d->depth;
    DisplayPages = (d->primarywindow ? 1 : 0) + (d->backwindow ? 1 : 0);
    clearcurrentwindow();
}

// Starts the display at the given size and depth and returns 1 on success. A first round in which
// no mode works is followed by a second with emulation.
int32_t initgraphics(int32_t width, int32_t height, int32_t bpp) {
    if (HalInitGraphics)
        return HalInitGraphics(width, height, bpp);
    // Width and height are replaced separately: 0 gives the 640x480 value and -1 the 1024x768 one.
    // Depths 0, -1 and 15 become 16.
    width = width == 0 ? 640 : width == -1 ? 1024 : width;
    height = height == 0 ? 480 : height == -1 ? 768 : height;
    if (bpp == 0 || bpp == -1 || bpp == 15)
        bpp = 16;
    DisplayRecord *d = &LibDisplay;
    for (int32_t attempt = 0;; ++attempt) {
        int32_t changed = preinitgraphics();
        d->width = width;
        d->height = height;
        d->bits = bpp;
        DLOG("[INIT] requested mode is %dx%dx%d\n", width, height, bpp);
        // Without a window or display object there is no second attempt; that is kept for the case
        // where all modes failed.
        if (!initddrawgraphics(changed)) {
            GraphicsState = 0;
            return 0;
        }
        // The first full-screen start has put 640x480 into the record, so the requested size is
        // written again before the search.
        d->width = width;
        d->height = height;
        DLOG("[INIT] select mode which matches %dx%dx%d\n", width, height, bpp);
        int32_t r = selectddrawmode(d);
        DLOG("[INIT] selectddrawmode return %d\n", r);
        if (r) {
            publishdisplay();
            return 1;
        }
        DLOG("[INIT] all video modes failed\n");
        if (attempt > 0) {
            GraphicsState = 0;
            return 0;
        }
        // The flag stays set in DisplayFlags, so later display objects are opened with emulation
        // as well.
        DisplayFlags.fetch_or(DISPLAY_EMULATION);
        // The emulation needs a display object of its own.
        g_firstinit = 1;
    }
}

// Sets a mode by its index in the mode list, without the search that initgraphics makes.
int32_t setgraphicsmode(int32_t mode) {
    int32_t changed = preinitgraphics();
    if (!initddrawgraphics(changed)) {
        GraphicsState = 0;
        return 0;
    }
    // Checked after initddrawgraphics because that call may have just filled the list. An index
    // outside it becomes -1, the default mode.
    if (mode < 0 || mode >= LibDisplay.modecount)
        mode = -1;
    const char *error = sendddrawrequest(WM_DISPLAYSETMODE, mode);
    publishdisplay();
    return !error && GraphicsState.load() == 7;
}

// With the window closed, initddrawgraphics finds none and builds window and display object again.
// currentmode survives the teardown, so the same mode index is asked for.
int32_t reinitdisplay() {
    closemainwindow();
    return setgraphicsmode(LibDisplay.currentmode);
}

// Takes the display down and can be called again: each step first checks that there is something
// to release.
void restoregraphics() {
    if (HalRestoreGraphics) {
        HalRestoreGraphics();
        return;
    }
    DLOG("[INIT] restoring graphics\n");
    clearcurrentwindow();
    if (getmainwindow())
        closemainwindow();
    // A window thread that is gone leaves the display objects to us.
    if (LibDisplay.created)
        disposewindisplay(&LibDisplay);
    // A start-up that failed leaves the row space behind too.
    if (GraphicsState.load() == 7 || rowspaceexists()) {
        freerow();
        GraphicsState = 0;
    }
    // The next start must register the handlers and create the display object anew.
    g_firstinit = 1;
    DLOG("[INIT] restore completed\n");
}

// ---- the window thread's display work ----

int32_t createwindisplay(DisplayRecord *display) {
    DisplayRecord *d = rec(display);
    bool ok = false;
    // Hardware is tried first unless emulation was asked for; emulation is also the fallback when
    // hardware will not open. createcount counts the attempts, failed ones included.
    if (!(DisplayFlags.load() & DISPLAY_EMULATION)) {
        DLOG("[DDRAW] create default HAL\n");
        ok = plat_ddopen(false);
        d->createcount++;
    }
    if (!ok) {
        DLOG("[DDRAW] create HEL\n");
        ok = plat_ddopen(true);
        d->createcount++;
    }
    if (!ok) {
        seterror("FAILED DirectDrawCreate");
        return 0;
    }
    d->created = 1;
    DisplayCaps = plat_ddcaps();
    return 1;
}

// Ties the display object to the main window and builds the list of modes. Rebuilding the list
// also drops the MODE_FAILED marks of earlier searches.
int32_t accesswindisplay(DisplayRecord *display) {
    DisplayRecord *d = rec(display);
    if (!d->created) {
        seterror("DIRECTDRAW IS NOT INITIALIZED");
        return 0;
    }
    PlatWindow window = getmainwindow();
    if (!window) {
        seterror("GDI WINDOW DOES NOT EXIST.");
        return 0;
    }
    if (!plat_ddcooperate(window, d->fullscreen != 0)) {
        seterror("FAILED TO SetCooperativeLevel");
        return 0;
    }
    PlatDisplayMode all[PLAT_MAXMODES];
    int32_t count = plat_ddmodes(all, PLAT_MAXMODES);
    DLOG("[DDRAW] Counting DDraw modes: %d modes\n", count);
    if (count < 0) {
        seterror("COULD NOT ENUMERATE DISPLAY MODES");
        return 0;
    }
    // The platform may report more modes than the array holds; the copy below must stay within it.
    if (count > PLAT_MAXMODES) {
        DLOG("[DDRAW] DirectDraw lied too badly about the number of modes, must abort search.\n");
        count = PLAT_MAXMODES;
    }
    if (d->modes)
        purgememadr(d->modes);
    // Room for at least 16 records, so that a count of 0 does not ask for an empty block.
    int32_t capacity = count > 16 ? count : 16;
    d->modes = static_cast<ModeRecord *>(reservememadr("DDRAWMODES", int32_t(sizeof(ModeRecord)) * capacity,
                                                       DefaultMemType));
    if (!d->modes) {
        // The count goes to 0 with the pointer null, so a search over the list does not touch it.
        d->modecount = 0;
        seterror("FAILED TO ALLOCATE MEMORY FOR MODE LIST");
        return 0;
    }
    for (int32_t i = 0; i < count; ++i) {
        const PlatDisplayMode &m = all[i];
        ModeRecord &r = d->modes[i];
        r.width = uint32_t(m.width);
        r.height = uint32_t(m.height);
        r.refresh = uint32_t(m.refresh);
        // Each mode starts from the capabilities of the whole display, which createwindisplay
        // stored, and adds its own Mode X and flip bits.
        r.caps = DisplayCaps | ((m.flags & PLAT_MODE_MODEX) ? 4u : 0u) | ((m.flags & PLAT_MODE_FLIP) ? 0x10u : 0u);
        r.pages = uint16_t(m.pages);
        r.bits = uint8_t(m.bits);
        r.depth = uint8_t(m.depth);
        DLOG("[DDRAW] %c %4dx%4dx%2d(%2d) [%4d] %1d pg %c%c 4cc=%08x\n", ' ', m.width, m.height, m.bits, m.depth,
             m.pitch, m.pages, (m.flags & PLAT_MODE_FLIP) ? 'F' : 'D', (m.flags & PLAT_MODE_MODEX) ? 'X' : 'N', 0);
    }
    d->modecount = count;
    return 1;
}

// Returns 1 when the mode is set, 0 when it is refused and -1 when it should be tried again. A
// mode of -2 must not get here; lib_setdisplaymode deals with it first.
int32_t setwindisplaymode(DisplayRecord *display, int32_t mode) {
    DisplayRecord *d = rec(display);
    DLOG("[DDRAW] set display mode (%d)\n", mode);
    if (!d->fullscreen) {
        int32_t w = d->width, h = d->height;
        // A last position below -5000 on either axis is not used to place the window; it is
        // centred instead.
        if (WinModule.lastx < -5000 || WinModule.lasty < -5000)
            centremainwindow(w, h);
        else
            movemainwindow(WinDisplay.clientx.load(), WinDisplay.clienty.load(), w, h);
        // The windowed primary is the client area itself: drawing starts at its origin.
        d->clientx = 0;
        d->clienty = 0;
        int32_t bits = plat_dddesktopbits();
        d->bits = bits > 0 ? bits : DisplayDepth;
        d->depth = uint8_t(d->bits);
        return 1;
    }
    if (!d->modes) {
        DLOG("[DDRAW] ddraw modes not initialized\n");
        return 0;
    }
    int32_t w, h, b, refresh = 0;
    if (mode == -1) {
        DLOG("[DDRAW] trying for default display mode\n");
        w = 640;
        h = 480;
        b = 16;
    } else {
        // An index past the end falls back to the first mode in the list.
        if (mode >= d->modecount)
            mode = 0;
        const ModeRecord &m = d->modes[mode];
        w = int32_t(m.width);
        h = int32_t(m.height);
        b = m.bits;
        refresh = int32_t(m.refresh);
        DLOG("[DDRAW] mode parameters = %d x %d x %d\n", w, h, b);
    }
    // Blacks out the palette during the switch; configwindisplay loads the real colours again.
    // Before the first configuration haspalette is 0 and this is skipped.
    if (d->haspalette) {
        uint8_t black[1024] = {};
        plat_ddsetpalette(0, 256, black);
    }
    int32_t r = plat_ddsetmode(w, h, b, refresh);
    DLOG("[DDRAW] IDirectDraw2_SetDisplayMode (err=%d)\n", r);
    if (r == PLAT_DD_NOEXCLUSIVE)
        return -1;
    PlatDisplayMode got{};
    // A reported success is not enough: the depth in force must be the one asked for. A listed
    // mode is marked failed, while the default, -1, has no record to mark.
    if (r != PLAT_DD_OK || !plat_ddcurrentmode(&got) || got.bits != b) {
        if (mode >= 0)
            d->modes[mode].caps |= MODE_FAILED;
        return 0;
    }
    // A mode larger than asked for shows the asked size in its middle.
    int32_t wantw = d->width, wanth = d->height;
    // Asked for 640x480 and given 800x600, the origin is (800 - 640) / 2 = 80 and (600 - 480) / 2
    // = 60. The record then keeps 640x480 as its size.
    d->clientx = got.width > wantw ? (got.width - wantw) / 2 : 0;
    d->clienty = got.height > wanth ? (got.height - wanth) / 2 : 0;
    // A smaller mode shrinks the picture to what the screen can show.
    if (got.width <= wantw)
        d->width = got.width;
    if (got.height <= wanth)
        d->height = got.height;
    d->bits = got.bits;
    d->depth = uint8_t(got.depth);
    d->currentmode = mode;
    DLOG("[DDRAW] setdisplaymode requested %dx%dx%d, and got %dx%dx%d\n", w, h, b, got.width, got.height, got.bits);
    return 1;
}

// Creates a surface, checks that it can be locked and sets its colour key; returns 0 on failure.
// bits appears in the log alone, and format must not be above 0.
PlatSurface makesurface(DisplayRecord *display, int32_t width, int32_t height, int32_t bits, int32_t backbuffers,
                        int32_t format, uint32_t caps) {
    DisplayRecord *d = rec(display);
    (void)bits;
    if (format > 0) {
        ERROR_SITE(SITE, "makesurface");
        MAIN_FatalExit("makesurface - ALTERNATIVE TEXTURE FORMATS NOT YET SUPPORTED.\n");
    }
    PlatSurfaceDesc desc{caps, width, height, backbuffers};
    DLOG("[DDRAW] CreateSurface(%dx%dx%d %d pages)\n", width, height, bits, backbuffers + 1);
    PlatSurface s = plat_ddcreatesurface(&desc);
    if (!s) {
        DLOG("[DDRAW] CreateSurface err=%x\n", 1);
        return 0;
    }
    // A test lock proves the memory can be reached.
    enterlock(SurfaceLock);
    uint8_t *memory;
    int32_t pitch;
    int32_t r = plat_ddlock(s, &memory, &pitch);
    if (r == PLAT_DD_OK)
        plat_ddunlock(s);
    leavelock(SurfaceLock);
    // A Mode X display is let off this check; otherwise a surface that cannot be locked is of no
    // use and is released.
    if (r != PLAT_DD_OK && !d->modex) {
        DLOG("[DDRAW] CreateSurface LOCK failure (%x)\n", r);
        plat_ddreleasesurface(s);
        return 0;
    }
    int32_t w, h, depth;
    // The transparent colour is index 0xFF for depths up to 8 bits and the value 0 above that.
    if (plat_ddinfo(s, &w, &h, &depth, &pitch))
        plat_ddsetcolourkey(s, depth <= 8 ? 0xFF : 0);
    return s;
}

namespace {

// Tries the requested memory first, then either kind, then the opposite kind, and at last a single
// surface without a flip chain.
PlatSurface makeprimarysurface(DisplayRecord *d, uint32_t caps) {
    // The chain length counts the primary too, so 2 means one back buffer.
    int32_t back = d->flipchain - 1;
    DLOG("[DDRAW] trying for requested backsurface\n");
    PlatSurface s = makesurface(d, d->width, d->height, d->bits, back, 0, caps);
    if (!s) {
        DLOG("[DDRAW] trying for any backsurface\n");
        s = makesurface(d, d->width, d->height, d->bits, back, 0, caps & ~(PLAT_SURF_VIDEO | PLAT_SURF_SYSTEM));
    }
    if (!s) {
        DLOG("[DDRAW] trying for other kind of backsurface\n");
        uint32_t other = (caps & PLAT_SURF_VIDEO) ? PLAT_SURF_SYSTEM : PLAT_SURF_VIDEO;
        s = makesurface(d, d->width, d->height, d->bits, back, 0,
                        (caps & ~(PLAT_SURF_VIDEO | PLAT_SURF_SYSTEM)) | other);
    }
    if (!s && d->flipchain > 1) {
        DLOG("[DDRAW] trying for nonflipping surface\n");
        // Written to the record so that configwindisplay makes a separate back surface and
        // pageflip copies instead of flipping.
        d->flipchain = 1;
        s = makesurface(d, d->width, d->height, d->bits, 0, 0, caps & ~(PLAT_SURF_VIDEO | PLAT_SURF_SYSTEM));
    }
    return s;
}

}  // namespace

// Builds the surfaces and their windows for the mode just set. On failure it leaves an error text
// and returns 0.
int32_t configwindisplay(DisplayRecord *display) {
    DisplayRecord *d = rec(display);
    DLOG("[DDRAW] configwindisplay\n");
    // Held through the whole build. makesurface enters the same lock again on this thread, so the
    // lock has to allow nesting.
    enterlock(SurfaceLock);
    // Releasing a locked surface here would take the memory away from code that may still be
    // drawing into it.
    if (d->locked) {
        ERROR_SITE(SITE, "configwindisplay");
        MAIN_FatalExit("initgraphics - CONFIG DISPLAY WHILE SURFACE LOCKED, PLEASE REPORT.\n");
    }
    // Comes before flipchain is worked out again, because the release reads the old value to
    // decide who owns the back surface.
    releasewindisplay(d);
    uint32_t caps = plat_ddcaps();
    if (d->pages == 0)
        d->pages = 1;
    if (d->pages > 2) {
        leavelock(SurfaceLock);
        seterror("ONLY 1 OR 2 VIDEO PAGES SUPPORTED.");
        return 0;
    }
    d->hwflip = (caps & PLAT_CAPS_FLIP) ? 1 : 0;
    d->bankswitched = (caps & PLAT_CAPS_BANKSWITCHED) ? 1 : 0;
    uint32_t primarycaps = PLAT_SURF_PRIMARY;
    bool noflipchain = (DisplayFlags.load() & DISPLAY_NOFLIPCHAIN) != 0;
    // Flipping needs two pages, full screen and none of the flags that ask for another kind of
    // back page; anything else gets a chain of 1.
    d->flipchain = uint8_t(d->pages == 2 && d->fullscreen && !noflipchain && !d->dramback && !d->blitback &&
                                   !d->libraryback
                               ? 2
                               : 1);
    // This choice overrides the page count and the library back page, and rules out a flip chain.
    if (d->singleprimary) {
        d->libraryback = 0;
        d->dramback = 1;
        d->pages = 2;
        d->flipchain = 1;
        primarycaps |= PLAT_SURF_3D | PLAT_SURF_SYSTEM;
    } else if (d->libraryback) {
        d->blitback = 1;
        d->dramback = 1;
    }
    // At this point a chain of 2 has no dramback or blitback, so it goes to system memory when the
    // display is bank-switched and cannot flip, and to video memory otherwise.
    if (d->flipchain > 1)
        primarycaps |= ((!d->hwflip && d->bankswitched) || ((d->dramback || d->blitback) && !d->singleprimary))
                           ? PLAT_SURF_SYSTEM
                           : PLAT_SURF_VIDEO;
    d->haspalette = 1;
    plat_ddsetpalette(0, 256, &d->palette[0][0]);
    // The whole palette has just been sent, and a first entry of 256 lies past the last one, so
    // nothing is left marked as changed.
    d->changedfirst = 256;
    d->changedlast = 0xFFFF;
    d->modex = 0;
    DLOG("[DDRAW] Requested config: %s, %s\n", d->libraryback ? "LIBMEM" : d->dramback ? "DRAM" : "VRAM",
         d->flipchain > 1 ? "pageflip" : "doublebuffer");
    d->primary = makeprimarysurface(d, primarycaps);
    if (!d->primary) {
        leavelock(SurfaceLock);
        seterror("FAILED TO CREATE PRIMARY SURFACE");
        return 0;
    }
    int32_t w, h, depth, pitch;
    plat_ddinfo(d->primary, &w, &h, &depth, &pitch);
    d->depth = uint8_t(depth);
    // In a window the size of the surface counts, not the size asked for.
    if (!d->fullscreen) {
        d->width = w;
        d->height = h;
    }
    // This back buffer belongs to the primary's chain and is not released on its own.
    if (d->flipchain > 1) {
        d->back = plat_ddbackbuffer(d->primary);
    } else if (!d->libraryback && d->pages > 1) {
        // Video memory is tried first unless a flag rules it out; system memory follows if there
        // is no back surface yet. With libraryback set neither is made, and the library window
        // below becomes the second page.
        if (!d->dramback && !d->blitback) {
            DLOG("[DDRAW] make backbuffer VRAM surface\n");
            d->back = makesurface(d, d->width, d->height, depth, 0, 0, PLAT_SURF_VIDEO);
        }
        if (!d->back) {
            DLOG("[DDRAW] make backbuffer DRAM surface\n");
            d->back = makesurface(d, d->width, d->height, depth, 0, 0, PLAT_SURF_SYSTEM);
        }
    }
    // The display window shows the primary; the library window is the page
    // drawn into when there is a second one.
    d->primarywindow = makevideowindow(d->width, d->height, pitch, depth, -1, nullptr, surfaceword(d->primary));
    if (d->back) {
        int32_t bw, bh, bd, bp;
        plat_ddinfo(d->back, &bw, &bh, &bd, &bp);
        d->backwindow = makevideowindow(d->width, d->height, bp, bd, -2, nullptr, surfaceword(d->back));
    } else if (d->pages > 1) {
        DLOG("[DDRAW] attempting to use library window\n");
        d->backwindow = createwindow(d->width, d->height, depth, d->memtype);
        if (d->backwindow)
            LibraryWindowRecord = *d->backwindow;
    }
    DLOG("[DDRAW] New video mode: %3dx%3dx%2d(%2d) [%4d] %1dpg %c%c%c%c\n", w, h, d->bits, depth, pitch, d->pages,
         d->flipchain > 1 ? 'F' : ' ', d->blitback ? 'B' : ' ', d->back ? (d->dramback ? 'D' : 'V') : 'L',
         d->modex ? 'X' : ' ');
    leavelock(SurfaceLock);
    // Called after the lock is left, so that a change hook does not run inside this function's
    // hold on it.
    displaychanged();
    return 1;
}

// Gives up the windows and surfaces but keeps the display object and the mode list. The fields are
// cleared, so a second call finds nothing to do.
void releasewindisplay(DisplayRecord *display) {
    DisplayRecord *d = rec(display);
    // An open surface lock also holds SurfaceLock, and unlocksurface gives back both before the
    // surface goes.
    if (d->locked)
        unlocksurface(d);
    if (d->primarywindow)
        removevideowindow(d->primarywindow);
    if (d->backwindow) {
        // The back page is either a view of a surface or a library window with memory of its own,
        // and each has its own way of removal.
        if (d->backwindow->kind == WIN_VIDEO)
            removevideowindow(d->backwindow);
        else
            removewindow(d->backwindow);
    }
    d->primarywindow = d->backwindow = nullptr;
    // In a flip chain the back buffer goes with the primary; releasing it here as well would
    // release it twice.
    if (d->back && d->flipchain <= 1)
        plat_ddreleasesurface(d->back);
    if (d->primary)
        plat_ddreleasesurface(d->primary);
    d->primary = d->back = 0;
}

// The surfaces go first, then the desktop mode is restored, and the display object is closed last,
// since the first two steps still need it.
void disposewindisplay(DisplayRecord *display) {
    DisplayRecord *d = rec(display);
    enterlock(SurfaceLock);
    releasewindisplay(d);
    plat_ddrestoremode();
    plat_ddclose();
    if (d->modes)
        purgememadr(d->modes);
    d->modes = nullptr;
    d->modecount = 0;
    d->created = 0;
    d->haspalette = 0;
    leavelock(SurfaceLock);
}

// ---- locks ----

int32_t lockandrestore(DisplayRecord *display, PlatSurface surface, uint8_t **memory, int32_t *pitch) {
    int32_t r = plat_ddlock(surface, memory, pitch);
    if (r != PLAT_DD_LOST || !display)
        return r;
    DLOG("[DDRAW] SURFACE LOST, RESTORING\n");
    plat_ddrestore(surface);
    // The other page may have been lost at the same time, so both are looked at, not just the one
    // being locked.
    for (PlatSurface s : {display->primary, display->back})
        if (s && plat_ddislost(s))
            plat_ddrestore(s);
    r = plat_ddlock(surface, memory, pitch);
    DLOG("[DDRAW] relock = %x\n", r);
    if (r != PLAT_DD_OK) {
        DLOG("[DDRAW] restore failed, reiniting\n");
        return r;
    }
    // The restored surfaces no longer hold the picture, so the palette is sent again and a repaint
    // is announced.
    plat_ddsetpalette(0, 256, &display->palette[0][0]);
    DLOG("[DDRAW] restore done\n");
    // locksurface calls this with SurfaceLock held, so a change hook must not wait for a thread
    // that needs that lock.
    displaychanged();
    return r;
}

// One surface at most is locked at a time. Success leaves SurfaceLock held, so the same thread has
// to call unlocksurface; failure leaves nothing held.
int32_t locksurface(DisplayRecord *display, PlatSurface surface, Window *window) {
    DisplayRecord *d = rec(display);
    // Already locked: the window passed in is not updated again.
    if (surface && surface == d->locked)
        return 1;
    if (d->locked)
        unlocksurface(d);
    // A null surface means just letting go of the old one, and that counts as success.
    if (!surface)
        return 1;
    enterlock(SurfaceLock);
    uint8_t *memory = nullptr;
    int32_t pitch = 0;
    int32_t r;
    // A full-screen program in the background does not touch its surfaces; a code other than
    // PLAT_DD_OK sends it down the failure path.
    if (d->fullscreen && (!WinDisplay.active.load() || plat_isminimized(WinDisplay.window.load())))
        r = 0xEACBAD;
    else
        r = lockandrestore(d, surface, &memory, &pitch);
    if (r != PLAT_DD_OK) {
        // Logs the first of a run of failures and counts the rest, so that drawing in the
        // background does not flood the log.
        if (!d->lockfailures++)
            DLOG("[DDRAW] locksurface - FAILED TO LOCK SURFACE (%08x)\n", r);
        d->locked = 0;
        d->lockedmemory = nullptr;
        leavelock(SurfaceLock);
        return 0;
    }
    if (d->lockfailures) {
        DLOG("[DDRAW] locksurface - RESTORED\n");
        d->lockfailures = 0;
    }
    d->locked = surface;
    d->lockedmemory = memory;
    d->lockedbanked = 0;
    DisplaySurfaceLocked.store(1, std::memory_order_relaxed);
    if (window) {
        // With origin 80,60, a pitch of 1600 and 16 bits, the window starts 60 * 1600 + 80 * 2 =
        // 96,160 bytes into the surface.
        uint8_t *pixels = memory;
        // The picture sits at the client origin of the pages it is shown
        // from (a full-screen mode larger than asked for centres it).
        if (surface == d->primary || (d->flipchain > 1 && surface == d->back))
            pixels += d->clienty * pitch + d->clientx * bytesper(d->depth);
        updatevideowindow(window, pitch, pixels);
    }
    return 1;
}

void unlocksurface(DisplayRecord *display) {
    DisplayRecord *d = rec(display);
    if (!d->locked)
        return;
    // The record is cleared before SurfaceLock is left, so the next thread to enter does not find
    // a stale surface or address.
    plat_ddunlock(d->locked);
    d->locked = 0;
    d->lockedmemory = nullptr;
    DisplaySurfaceLocked.store(0, std::memory_order_relaxed);
    leavelock(SurfaceLock);
}

// Lets waiting threads have SurfaceLock for a moment, then takes the same surface back. Returns 1
// if its memory is still at the same address, and 0 otherwise or when nothing was locked.
int32_t relocksurface(DisplayRecord *display) {
    DisplayRecord *d = rec(display);
    if (!d->locked)
        return 0;
    PlatSurface s = d->locked;
    uint8_t *before = d->lockedmemory;
    plat_ddunlock(s);
    leavelock(SurfaceLock);
    enterlock(SurfaceLock);
    uint8_t *memory = nullptr;
    int32_t pitch;
    // Windows hold pointers into the old memory, so a lock at another address is as useless as
    // none.
    if (plat_ddlock(s, &memory, &pitch) != PLAT_DD_OK || memory != before) {
        if (memory)
            plat_ddunlock(s);
        d->locked = 0;
        d->lockedmemory = nullptr;
        DisplaySurfaceLocked.store(0, std::memory_order_relaxed);
        leavelock(SurfaceLock);
        DLOG("relocksurface failed\n");
        // The current window would still point into memory that is no longer locked, so drawing is
        // sent to the dummy window.
        selectdummywindow();
        return 0;
    }
    return 1;
}

// Renews the lock under the current window; on 0 the caller can no longer count on its pixel
// pointers. A window that is not on a video surface needs no lock and gives 1.
int32_t relockcurrent() {
    if (CurrentWindow.kind != WIN_VIDEO)
        return 1;
    // With a window hook in place, the window is dropped and selected again, and the result tells
    // whether it came back valid with its pixels at the same address.
    if (HalSelectWindow) {
        Window saved[2];
        savecurrentwindow(saved);
        clearcurrentwindow();
        restorecurrentwindow(saved);
        return CurrentWindow.id == WIN_ID && CurrentWindow.shape == saved[0].shape;
    }
    return surfaceof(CurrentWindow.surface) == LibDisplay.locked ? relocksurface(&LibDisplay) : 0;
}

int32_t yieldsurfacelock() { return relockcurrent(); }

// A null window releases the surface now locked and returns 1.
int32_t lockwindowsurface(Window *window) {
    return locksurface(&LibDisplay, window ? surfaceof(window->surface) : 0, window);
}

void releasesurfacelock() { unlocksurface(&LibDisplay); }

void pageflip() {
    clearcurrentwindow();
    if (HalPageFlip) {
        HalPageFlip();
        return;
    }
    DisplayRecord *d = &LibDisplay;
    enterlock(SurfaceLock);
    // A lost primary skips this flip; it is restored when a surface is next locked through
    // lockandrestore.
    if (!d->primary || plat_ddislost(d->primary) || !d->backwindow) {
        leavelock(SurfaceLock);
        return;
    }
    if (d->flipchain > 1) {
        plat_ddflip(d->primary);
    } else if (d->back) {
        // The copy goes to the client origin, which centres the picture in a mode larger than
        // asked for.
        PlatRect to{d->clientx, d->clienty, d->width, d->height};
        plat_ddblit(d->back, nullptr, d->primary, &to, 0);
    } else if (d->modex) {
        ERROR_SITE(SITE, "pageflip");
        MAIN_FatalExit("pageflip - NO BACKSURFACE AND DISPLAY IS MODEX.\n");
    } else {
        // The second page is a library window here, so its pixels are drawn as a shape into the
        // display window.
        Window *back = d->backwindow;
        setcurrentwindow(&DisplayWindowRecord);
        drawshape(reinterpret_cast<ShapeHeader *>(back->shape), 0, 0);
        clearcurrentwindow();
    }
    leavelock(SurfaceLock);
}

int32_t blitsurface(PlatSurface source, const PlatRect *from, PlatSurface destination, const PlatRect *to,
                    uint32_t effects) {
    return plat_ddblit(source, from, destination, to, effects) == PLAT_DD_OK;
}

int32_t fillsurface(PlatSurface surface, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) {
    PlatRect r{x, y, width, height};
    return plat_ddfill(surface, &r, colour) == PLAT_DD_OK;
}

// The address is given for the surface locked at the moment and is null for others; on failure all
// results are zero or null.
int32_t getsurfaceinfo(PlatSurface surface, int32_t *width, int32_t *height, int32_t *depth, int32_t *pitch,
                       uint8_t **memory) {
    *width = *height = *depth = *pitch = 0;
    *memory = nullptr;
    if (!plat_ddinfo(surface, width, height, depth, pitch))
        return 0;
    *memory = surface == LibDisplay.locked ? LibDisplay.lockedmemory : nullptr;
    return 1;
}

// ---- the bitmap text state ----

void inittext() {
    // Calls after the first do nothing until deinittext has run.
    if (g_textstarted)
        return;
    if (TextClearHook)
        TextClearHook();
    g_textstarted = 1;
    // Text can be started and ended many times, but the exit handler is registered once.
    if (!g_textregistered) {
        std::atexit(exitdeinittext);
        g_textregistered = 1;
    }
}

// Runs the end hook before the clear hook, and does nothing when text was not started, so the call
// at exit may follow an explicit one.
void deinittext() {
    if (!g_textstarted)
        return;
    if (TextEndHook)
        TextEndHook();
    if (TextClearHook)
        TextClearHook();
    g_textstarted = 0;
}

int32_t textstarted() { return g_textstarted; }
