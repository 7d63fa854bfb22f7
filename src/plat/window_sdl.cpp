// The SDL2 window. SDL's video and its event pump belong to the window
// thread: everything here that touches them runs there (the common layer
// routes other threads' requests through the message queue).
#ifdef VELMORA_HAVE_SDL2
#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plat/displaybackend.h"
#include "plat/windowbackend.h"

namespace {

SDL_Window *Window = nullptr;
uint32_t WakeEvent = 0;             // a registered SDL event type that only ends a wait
std::atomic<bool> Minimised{false};
std::atomic<bool> Locks[3];
std::atomic<uint16_t> Mods{0};      // SDL_Keymod of the last key event
uint32_t Buttons = 0;               // MK_ bits
uint32_t LastKeyDown = 1;           // lParam of the last key-down, carried by its characters
bool Saver = true;                  // screen saver wanted on

char CreateError[256];

// SDL itself would settle for a driver that shows nothing (its offscreen
// one) when no display is there, and the program would wait for input that
// can never come: a display must be named, or a driver asked for by name.
bool asked(const char *variable) {
    const char *v = getenv(variable);
    return v && v[0];
}
bool sdl_available() { return asked("DISPLAY") || asked("WAYLAND_DISPLAY") || asked("SDL_VIDEODRIVER"); }
const char *sdl_whynot() { return "no display: DISPLAY and WAYLAND_DISPLAY are not set"; }
const char *sdl_error() { return CreateError; }

// When the X server goes, Xlib's own answer is exit() on the thread that
// found the connection broken: the exit list then runs while the other
// threads play on, and SDL's part of it waits on the dead connection for
// ever, the single-copy lock still held. The program ends at once instead,
// saying why; nothing it holds needs the exit list (saves are whole files
// renamed into place, the lock and the sound device go with the process).
char DisplayName[128];
int displaygone(void *) {
    char text[256];
    int n = snprintf(text, sizeof text, "velmora: the display %s went away (the connection to its X server is "
                     "broken); ending\n", DisplayName);
    fflush(stdout);
    if (n > 0 && write(STDERR_FILENO, text, size_t(n) < sizeof text ? size_t(n) : sizeof text - 1) < 0) {
    }
    _exit(1);
}

// SDL loads Xlib itself; its handler is set through the copy SDL loaded.
void watchdisplay() {
    const char *driver = SDL_GetCurrentVideoDriver();
    if (!driver || strcmp(driver, "x11") != 0)
        return;
    const char *name = getenv("DISPLAY");
    snprintf(DisplayName, sizeof DisplayName, "%s", name ? name : "");
    void *xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib)
        return;
    using IoHandler = int (*)(void *);
    if (auto set = reinterpret_cast<IoHandler (*)(IoHandler)>(dlsym(xlib, "XSetIOErrorHandler")))
        set(displaygone);
    dlclose(xlib);
}

bool sdl_create(const PlatWindowSpec *desc) {
    // SDL keeps hints and event bookkeeping until it is quit as a whole.
    static bool quitatexit = (atexit(SDL_Quit), true);
    (void)quitatexit;
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    CreateError[0] = 0;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        snprintf(CreateError, sizeof CreateError, "SDL's video cannot start: %s", SDL_GetError());
        return false;
    }
    const char *driver = SDL_GetCurrentVideoDriver();
    if (!asked("SDL_VIDEODRIVER") && driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0)) {
        snprintf(CreateError, sizeof CreateError, "SDL reaches no display, only its %s driver", driver);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    if (WakeEvent == 0)
        WakeEvent = SDL_RegisterEvents(1);
    uint32_t flags = SDL_WINDOW_SHOWN;
    if (desc->fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    else if (desc->resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    int x = desc->x == PLAT_CENTRED ? int(SDL_WINDOWPOS_CENTERED) : desc->x;
    int y = desc->y == PLAT_CENTRED ? int(SDL_WINDOWPOS_CENTERED) : desc->y;
    int width = desc->width, height = desc->height;
    // A full-screen window is made the screen's size. The size asked for was
    // found before the video started (so it is the 640 x 480 default), and a
    // display without a window manager keeps the window at the size it was
    // made while SDL takes it for the screen's: the picture, scaled for the
    // screen, would show only its top-left part.
    SDL_DisplayMode screen;
    if (desc->fullscreen && SDL_GetDesktopDisplayMode(0, &screen) == 0) {
        x = y = 0;
        width = screen.w;
        height = screen.h;
    }
    Window = SDL_CreateWindow(desc->title ? desc->title : "", x, y, width, height, flags);
    if (!Window) {
        snprintf(CreateError, sizeof CreateError, "SDL cannot make the window: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    watchdisplay();
    SDL_StartTextInput();
    SDL_Keymod mod = SDL_GetModState();
    Mods = uint16_t(mod);
    Locks[PLAT_CAPSLOCK] = (mod & KMOD_CAPS) != 0;
    Locks[PLAT_NUMLOCK] = (mod & KMOD_NUM) != 0;
    Locks[PLAT_SCROLLLOCK] = (mod & KMOD_SCROLL) != 0;
    Minimised = false;
    Buttons = 0;
    if (Saver)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
    return true;
}

void sdl_destroy() {
    if (Window) {
        plat_sdldisplayclose();
        SDL_StopTextInput();
        SDL_DestroyWindow(Window);
        Window = nullptr;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

uint32_t mkbuttons(uint32_t state) {
    uint32_t mk = 0;
    if (state & SDL_BUTTON_LMASK)
        mk |= MK_LBUTTON;
    if (state & SDL_BUTTON_RMASK)
        mk |= MK_RBUTTON;
    if (state & SDL_BUTTON_MMASK)
        mk |= MK_MBUTTON;
    return mk;
}

void keyevent(const SDL_KeyboardEvent &e) {
    const PlatKeyInfo *k = plat_keybyusb(uint32_t(e.keysym.scancode));
    if (!k)
        return;
    bool down = e.type == SDL_KEYDOWN;
    uint16_t mod = e.keysym.mod;
    Mods = mod;
    if (down && !e.repeat) {
        if (k->vk == VK_CAPITAL)
            Locks[PLAT_CAPSLOCK] = !Locks[PLAT_CAPSLOCK];
        else if (k->vk == VK_NUMLOCK)
            Locks[PLAT_NUMLOCK] = !Locks[PLAT_NUMLOCK];
        else if (k->vk == VK_SCROLL)
            Locks[PLAT_SCROLLLOCK] = !Locks[PLAT_SCROLLLOCK];
    }
    bool alt = (mod & KMOD_ALT) != 0 || (down && k->vk == VK_MENU);
    bool sys = alt || (!down && k->vk == VK_MENU) || k->vk == 0x79;   // F10 opens the menu
    uint32_t lparam = plat_keylparam(1, k->scan, k->extended, alt, down ? e.repeat != 0 : true, !down);
    if (plat_filterkey(k->vk, lparam))
        return;
    uint32_t message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    if (down)
        LastKeyDown = lparam;
    plat_queuemessage(message, k->vk, lparam);
}

void mousebutton(const SDL_MouseButtonEvent &e) {
    uint32_t bit, offset;
    switch (e.button) {
    case SDL_BUTTON_LEFT: bit = MK_LBUTTON, offset = 0; break;
    case SDL_BUTTON_RIGHT: bit = MK_RBUTTON, offset = 3; break;
    case SDL_BUTTON_MIDDLE: bit = MK_MBUTTON, offset = 6; break;
    default: return;
    }
    uint32_t message;
    if (e.type == SDL_MOUSEBUTTONDOWN) {
        Buttons |= bit;
        message = (e.clicks >= 2 && e.clicks % 2 == 0) ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    } else {
        Buttons &= ~bit;
        message = WM_LBUTTONUP;
    }
    plat_queuemessage(message + offset, Buttons, plat_pointlparam(e.x, e.y));
}

void windowevent(const SDL_WindowEvent &e) {
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: plat_queuemessage(WM_CLOSE, 0, 0); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        plat_queuemessage(WM_ACTIVATEAPP, 1, 0);
        plat_queuemessage(WM_ACTIVATE, WA_ACTIVE | (Minimised ? 0x10000u : 0u), 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        plat_queuemessage(WM_ACTIVATE, WA_INACTIVE, 0);
        plat_queuemessage(WM_ACTIVATEAPP, 0, 0);
        break;
    case SDL_WINDOWEVENT_EXPOSED: plat_queuemessage(WM_PAINT, 0, 0); break;
    case SDL_WINDOWEVENT_MOVED: plat_queuemessage(WM_MOVE, 0, plat_pointlparam(e.data1, e.data2)); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        plat_queuemessage(WM_SIZE, 0, plat_pointlparam(e.data1, e.data2));
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        Minimised = true;
        plat_queuemessage(WM_SIZE, 1, 0);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        Minimised = false;
        break;
    default: break;
    }
}

void translate(const SDL_Event &e) {
    switch (e.type) {
    case SDL_QUIT: plat_queuemessage(WM_CLOSE, 0, 0); break;
    case SDL_WINDOWEVENT: windowevent(e.window); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: keyevent(e.key); break;
    case SDL_TEXTINPUT:
        for (const char *c = e.text.text; *c; ++c)
            if (uint8_t(*c) < 0x80)
                plat_queuetext(uint8_t(*c), LastKeyDown);
        break;
    case SDL_MOUSEMOTION:
        plat_queuemessage(WM_MOUSEMOVE, mkbuttons(e.motion.state), plat_pointlparam(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: mousebutton(e.button); break;
    default: break;
    }
}

void sdl_pump(uint32_t waitms) {
    // A frame the display finished is shown from here: the renderer belongs
    // to the window's thread.
    plat_sdldisplaypump();
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, int(waitms)))
        return;
    translate(e);
    while (SDL_PollEvent(&e))
        translate(e);
    plat_sdldisplaypump();
}

void sdl_wake() {
    if (WakeEvent == 0 || WakeEvent == uint32_t(-1))
        return;
    SDL_Event e{};
    e.type = WakeEvent;
    SDL_PushEvent(&e);
}

void sdl_raise() {
    if (Window)
        SDL_RaiseWindow(Window);
}

bool sdl_minimised() { return Minimised; }

void sdl_setclientrect(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!Window)
        return;
    SDL_SetWindowSize(Window, width, height);
    SDL_SetWindowPosition(Window, x, y);
}

bool sdl_clientorigin(int32_t *x, int32_t *y) {
    if (!Window)
        return false;
    int wx, wy;
    SDL_GetWindowPosition(Window, &wx, &wy);
    *x = wx;
    *y = wy;
    return true;
}

void sdl_screensize(int32_t *width, int32_t *height) {
    SDL_DisplayMode mode;
    int display = Window ? SDL_GetWindowDisplayIndex(Window) : 0;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0) {
        *width = mode.w;
        *height = mode.h;
    } else {
        *width = 640;
        *height = 480;
    }
}

void sdl_showcursor(bool shown) {
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

void sdl_warp(int32_t x, int32_t y) {
    if (!Window)
        return;
    // The caller's point is on the page, which the renderer scales to the
    // window: the cursor goes where that page point is shown.
    int wx, wy;
    SDL_GetWindowPosition(Window, &wx, &wy);
    int32_t px = x - wx, py = y - wy;
    plat_sdlpagetowindow(&px, &py);
    SDL_WarpMouseInWindow(Window, px, py);
}

bool sdl_screensaver() { return Saver; }

void sdl_setscreensaver(bool enabled) {
    Saver = enabled;
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    if (enabled)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

bool sdl_lockstate(int32_t lock) { return Locks[lock]; }

void sdl_setlockstate(int32_t lock, bool on) {
    Locks[lock] = on;
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    static const SDL_Keymod bits[3] = {KMOD_CAPS, KMOD_NUM, KMOD_SCROLL};
    SDL_Keymod mod = SDL_GetModState();
    SDL_SetModState(SDL_Keymod(on ? (mod | bits[lock]) : (mod & ~bits[lock])));
}

bool sdl_keyheld(uint32_t vk) {
    uint16_t mod = Mods;
    return vk == VK_SHIFT ? (mod & KMOD_SHIFT) != 0 : vk == VK_CONTROL ? (mod & KMOD_CTRL) != 0
                                                : vk == VK_MENU ? (mod & KMOD_ALT) != 0 : false;
}

void sdl_keyboardtype(int32_t *type, int32_t *subtype) {
    // The desktop does not say; an enhanced 101/102-key keyboard.
    *type = 4;
    *subtype = 0;
}

uint32_t sdl_translate(const PlatMessage *m) {
    const PlatKeyInfo *k = plat_keybyscan((m->lparam >> 16) & 0xFF, (m->lparam >> 24) & 1);
    if (!k)
        return 0;
    // Control characters come from no text input: make them here.
    if (k->normal == 0x0D || k->normal == 0x1B || k->normal == 0x08 || k->normal == 0x09)
        return uint8_t(k->normal);
    if ((Mods & KMOD_CTRL) && k->normal >= 'a' && k->normal <= 'z')
        return uint32_t(k->normal & 0x1F);
    return 0;
}

void sdl_syscommand(uint32_t command) {
    if (!Window)
        return;
    if (command == SC_MINIMIZE)
        SDL_MinimizeWindow(Window);
    else if (command == SC_MAXIMIZE)
        SDL_MaximizeWindow(Window);
    else if (command == SC_RESTORE)
        SDL_RestoreWindow(Window);
}

void sdl_paint() {}

// SDL's dummy and offscreen drivers draw into memory and bring no input.
const char *sdl_unseen() {
    static char why[96];
    const char *driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    if (!driver || (strcmp(driver, "dummy") != 0 && strcmp(driver, "offscreen") != 0))
        return nullptr;
    snprintf(why, sizeof why, "SDL's %s video driver shows the window to no one", driver);
    return why;
}

}  // namespace

SDL_Window *plat_sdlwindow() { return Window; }

const PlatWindowBackend SdlWindowBackend = {
    .name = "sdl",
    .anythread = false,
    .available = sdl_available,
    .whynot = sdl_whynot,
    .create = sdl_create,
    .error = sdl_error,
    .destroy = sdl_destroy,
    .pump = sdl_pump,
    .wake = sdl_wake,
    .raise = sdl_raise,
    .minimised = sdl_minimised,
    .setclientrect = sdl_setclientrect,
    .clientorigin = sdl_clientorigin,
    .screensize = sdl_screensize,
    .showcursor = sdl_showcursor,
    .warp = sdl_warp,
    .screensaver = sdl_screensaver,
    .setscreensaver = sdl_setscreensaver,
    .lockstate = sdl_lockstate,
    .setlockstate = sdl_setlockstate,
    .keyheld = sdl_keyheld,
    .keyboardtype = sdl_keyboardtype,
    .translate = sdl_translate,
    .syscommand = sdl_syscommand,
    .paint = sdl_paint,
    .unseen = sdl_unseen,
};

#endif
