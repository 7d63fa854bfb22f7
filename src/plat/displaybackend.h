// What a display backend provides to the common display layer: its modes
// and the showing of a finished frame. Only the plat layer includes this.
#pragma once
#include "plat/display.h"

struct PlatDisplayBackend {
    const char *name;
    bool (*available)();
    const char *(*whynot)();   // null, or why the backend cannot start here
    bool (*open)(bool emulation);
    void (*close)();
    uint32_t (*caps)();
    bool (*cooperate)(PlatWindow window, bool fullscreen);
    int32_t (*modes)(PlatDisplayMode *out, int32_t capacity);
    int32_t (*setmode)(const PlatDisplayMode *mode);   // PLAT_DD_
    int32_t (*desktopbits)();
    void (*restoremode)();
    // A frame as ARGB words, width x height; the backend copies what it keeps
    // and may wait for the display's rate.
    void (*present)(const uint32_t *argb, int32_t width, int32_t height);
};
extern const PlatDisplayBackend HeadlessDisplayBackend;
#ifdef VELMORA_HAVE_SDL2
extern const PlatDisplayBackend SdlDisplayBackend;
// The SDL window of the window backend, and the display's work on the window
// thread (presenting the last frame), which the window backend's pump runs.
struct SDL_Window;
SDL_Window *plat_sdlwindow();
void plat_sdldisplaypump();
void plat_sdldisplayclose();   // before the window goes
// A point of the shown page as a point of the window (the page is scaled and
// centred to fit it); unchanged before a page was shown. Window thread.
void plat_sdlpagetowindow(int32_t *x, int32_t *y);
#endif
