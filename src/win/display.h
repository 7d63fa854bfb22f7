// The display when no 3D driver has taken it: a mode searched and set
// through the window thread, a primary surface with a back page, video
// windows over them, locks held under SurfaceLock, page flips, blits and
// fills. The surfaces come from the platform display layer.
#pragma once
#include <atomic>
#include <cstdint>

#include "plat/display.h"
#include "win/mainwin.h"   // DisplayWidth, DisplayHeight, DisplayFlags, DisplayChangeHook

struct Window;

// DisplayFlags bits.
enum : uint32_t {
    DISPLAY_FULLSCREEN = 0x01, DISPLAY_DRAMBACK = 0x02, DISPLAY_BLITBACK = 0x04, DISPLAY_LIBRARYBACK = 0x08,
    DISPLAY_SINGLEPRIMARY = 0x10, DISPLAY_NOFLIPCHAIN = 0x40, DISPLAY_EMULATION = 0x80,
};
// The private messages of the display requests.
constexpr uint32_t WM_DISPLAYCREATE = 1124;
constexpr uint32_t WM_DISPLAYSETMODE = 1125;
constexpr uint32_t MODE_FAILED = 0x80000000u;

// One display mode as the library keeps it.
struct ModeRecord {
    uint32_t width, height, refresh;
    uint32_t caps;       // DisplayCaps, 4 ModeX, 0x10 flipping, MODE_FAILED once a set failed
    uint16_t pages;
    uint8_t bits, depth;
};
static_assert(sizeof(ModeRecord) == 20);

// The display record (the window-side fields are in WinDisplay). Lives only
// in memory; surfaces are handles of the platform layer.
struct DisplayRecord {
    int32_t created;             // the display object exists
    int32_t modecount, currentmode;
    ModeRecord *modes;           // "DDRAWMODES"
    int32_t width, height, bits;
    uint32_t memtype;
    int32_t haspalette;
    uint8_t palette[256][4];     // red, green, blue, flags
    uint16_t changedfirst, changedlast;   // 256 and 0xFFFF: nothing changed
    uint8_t blitback, dramback, libraryback, pages;
    PlatSurface locked;
    uint8_t *lockedmemory;
    uint8_t lockedbanked;
    PlatSurface primary, back;
    Window *primarywindow, *backwindow;
    uint8_t depth, fullscreen, singleprimary, modex, hwflip, bankswitched, flipchain;
    int32_t clientx, clienty;
    int32_t createcount;
    int32_t lockfailures;        // failed locks in a row
};
extern DisplayRecord LibDisplay;

extern int32_t DisplayDepth;     // 0 before a display is set
extern int32_t DisplayPages;     // 2 at start
extern uint32_t DisplayCaps;
extern std::atomic<int32_t> DisplayChangeCount;
extern std::atomic<int32_t> DisplayRequestPending;
extern std::atomic<const char *> DisplayRequestError;
extern int32_t ModeXAllowed;

// The 3D driver's display hooks, when it has taken the display.
extern int32_t (*HalInitGraphics)(int32_t width, int32_t height, int32_t bpp);
extern void (*HalPageFlip)();
extern void (*HalRestoreGraphics)();

int32_t initgraphics(int32_t width, int32_t height, int32_t bpp);
int32_t preinitgraphics();
int32_t initddrawgraphics(int32_t windowchanged);
int32_t selectddrawmode(DisplayRecord *display);
const char *sendddrawrequest(uint32_t message, int32_t value);
void restoregraphics();
int32_t setgraphicsmode(int32_t mode);
int32_t reinitdisplay();
void publishdisplay();
// 1 on the main thread (or before one is known): the exit routines of the
// display, text and zones take their blocks down only there, since the exit
// list can run on the window thread while the main thread still draws.
int32_t exitonmainthread();
// Called whenever the display's contents were lost or replaced.
void displaychanged();

// Window thread.
int32_t createwindisplay(DisplayRecord *display);
int32_t accesswindisplay(DisplayRecord *display);
int32_t setwindisplaymode(DisplayRecord *display, int32_t mode);
int32_t configwindisplay(DisplayRecord *display);
void releasewindisplay(DisplayRecord *display);
void disposewindisplay(DisplayRecord *display);

// Main thread: locks hold SurfaceLock until the unlock.
int32_t locksurface(DisplayRecord *display, PlatSurface surface, Window *window);
void unlocksurface(DisplayRecord *display);
int32_t relocksurface(DisplayRecord *display);
int32_t relockcurrent();
// Gives the display surface's lock up and takes it again when the current
// window holds it; non-zero on success, and for a window that holds none.
int32_t yieldsurfacelock();
int32_t lockandrestore(DisplayRecord *display, PlatSurface surface, uint8_t **memory, int32_t *pitch);
// setcurrentwindow's lock: the window's surface, or release for a memory window.
int32_t lockwindowsurface(Window *window);
void releasesurfacelock();
void pageflip();

PlatSurface makesurface(DisplayRecord *display, int32_t width, int32_t height, int32_t bits, int32_t backbuffers,
                        int32_t format, uint32_t caps);
int32_t blitsurface(PlatSurface source, const PlatRect *from, PlatSurface destination, const PlatRect *to,
                    uint32_t effects);
int32_t fillsurface(PlatSurface surface, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
int32_t getsurfaceinfo(PlatSurface surface, int32_t *width, int32_t *height, int32_t *depth, int32_t *pitch,
                       uint8_t **memory);
DisplayRecord *getwindisplay();
int32_t ddrawcreatecount();
uint8_t bpptotype(int32_t bpp);
int32_t isdisplaymodex();

// The bitmap text state that goes with the display: started once, ended by
// deinittext (also from the exit list). The text module fills the hooks.
extern void (*TextClearHook)();
extern void (*TextEndHook)();
void inittext();
void deinittext();
int32_t textstarted();

// Surfaces are kept in Window::surface as their handle.
inline void *surfaceword(PlatSurface s) { return reinterpret_cast<void *>(uintptr_t(s)); }
inline PlatSurface surfaceof(const void *word) { return PlatSurface(reinterpret_cast<uintptr_t>(word)); }
