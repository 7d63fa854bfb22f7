// Display surfaces in place of the system's page-flipping display: the mode
// list, a primary surface with or without a flip chain, off-screen surfaces,
// locks, blits with a colour key, colour fills, the 8-bit palette and the
// capabilities. Surfaces are memory the layer owns; a backend shows the
// primary's pixels (SDL2 in a window or full screen, or headless, which only
// records what it was shown).
#pragma once
#include <cstdint>
#include <vector>

#include "plat/window.h"

using PlatSurface = uint32_t;   // 0 = none
constexpr int32_t PLAT_MAXSURFACES = 32;
constexpr int32_t PLAT_MAXMODES = 64;

enum : int32_t {
    PLAT_DD_OK = 0,
    PLAT_DD_FAILED = 1,
    PLAT_DD_LOST = 2,          // the surface's memory was taken; restore it
    PLAT_DD_NOEXCLUSIVE = 3,   // the full-screen mode cannot be set now; try later
};

struct PlatDisplayMode {
    int32_t width, height;
    int32_t bits;       // bits per pixel
    int32_t depth;      // 15 for a 16-bit mode with 5-5-5 masks, else bits
    int32_t refresh;    // 0 when not given
    int32_t pitch;
    int32_t pages;      // 1 + back buffers the mode can flip
    uint32_t flags;     // PLAT_MODE_
};
enum : uint32_t { PLAT_MODE_FLIP = 1, PLAT_MODE_MODEX = 2 };

// Capabilities, in the bits the library keeps.
enum : uint32_t {
    PLAT_CAPS_BANKSWITCHED = 0x08, PLAT_CAPS_FLIP = 0x10, PLAT_CAPS_3D = 0x20, PLAT_CAPS_BLIT = 0x40,
    PLAT_CAPS_FILL = 0x80, PLAT_CAPS_STRETCH = 0x100, PLAT_CAPS_KEYBLIT = 0x200, PLAT_CAPS_SYSBLIT = 0x400,
    PLAT_CAPS_VBLANK = 0x800,
};

enum : uint32_t { PLAT_SURF_PRIMARY = 1, PLAT_SURF_VIDEO = 2, PLAT_SURF_SYSTEM = 4, PLAT_SURF_3D = 8 };
struct PlatSurfaceDesc {
    uint32_t caps;
    int32_t width, height;   // ignored for the primary (the mode's)
    int32_t backbuffers;     // primary only: a flip chain of 1 + backbuffers pages
};

struct PlatRect {
    int32_t x, y, width, height;
};
// Blit effects.
enum : uint32_t { PLAT_BLIT_ROT90 = 1, PLAT_BLIT_ROT180 = 2, PLAT_BLIT_ROT270 = 3, PLAT_BLIT_MIRRORX = 4,
                  PLAT_BLIT_MIRRORY = 8, PLAT_BLIT_KEY = 0x10 };

// Backend choice: "sdl", "headless", or null for $VELMORA_DISPLAY, else the
// window's backend. false, with the known names in the message, for a name
// that does not exist; only while no display is open.
bool plat_selectdisplaybackend(const char *name);
const char *plat_displaybackendname();
const char *plat_displayerror();   // why the last choice failed, "" when it did not

// The display object. emulation asks for the software-only form.
bool plat_ddopen(bool emulation);
void plat_ddclose();
bool plat_ddisopen();
uint32_t plat_ddcaps();
bool plat_ddcooperate(PlatWindow window, bool fullscreen);
// Up to capacity modes into out; answers how many the display has.
int32_t plat_ddmodes(PlatDisplayMode *out, int32_t capacity);
int32_t plat_ddsetmode(int32_t width, int32_t height, int32_t bits, int32_t refresh);   // PLAT_DD_
bool plat_ddcurrentmode(PlatDisplayMode *mode);
int32_t plat_dddesktopbits();
void plat_ddrestoremode();

// Surfaces. Every call answers PLAT_DD_ codes or 0 for no surface.
PlatSurface plat_ddcreatesurface(const PlatSurfaceDesc *desc);
PlatSurface plat_ddbackbuffer(PlatSurface primary);
void plat_ddreleasesurface(PlatSurface surface);
int32_t plat_ddlock(PlatSurface surface, uint8_t **pixels, int32_t *pitch);
void plat_ddunlock(PlatSurface surface);
bool plat_ddislost(PlatSurface surface);
int32_t plat_ddrestore(PlatSurface surface);
bool plat_ddinfo(PlatSurface surface, int32_t *width, int32_t *height, int32_t *depth, int32_t *pitch);
void plat_ddsetcolourkey(PlatSurface surface, uint32_t key);
// Shows the next page of the primary's flip chain, waiting for the display.
int32_t plat_ddflip(PlatSurface primary);
int32_t plat_ddblit(PlatSurface source, const PlatRect *from, PlatSurface destination, const PlatRect *to,
                    uint32_t effects);
int32_t plat_ddfill(PlatSurface surface, const PlatRect *rect, uint32_t colour);
// Entries first.. of four bytes each: red, green, blue, flags.
void plat_ddsetpalette(int32_t first, int32_t count, const uint8_t *entries);
void plat_ddgetpalette(uint8_t entries[1024]);
// Every surface's memory is taken, as when a full-screen display loses focus.
void plat_ddlosesurfaces();

// The headless display's mode list and failures, for tests: the modes it
// offers, the ones whose set fails, and whether a set answers "try later".
void plat_ddheadlessmodes(const PlatDisplayMode *modes, int32_t count);
void plat_ddheadlessfailmode(int32_t width, int32_t height, int32_t bits);
void plat_ddheadlessnoexclusive(int32_t times);
// What the headless display showed last: frames shown so far, and the last
// frame as ARGB (width x height words), valid until the next frame.
int32_t plat_ddheadlessframes();
const uint32_t *plat_ddheadlessframe(int32_t *width, int32_t *height);

// What the SDL display's window shows, read back on the window thread: 1
// and the pixels, or 0 (another backend, or nothing shown within 2 s).
int32_t plat_ddscreenshot(std::vector<uint32_t> *argb, int32_t *width, int32_t *height);
