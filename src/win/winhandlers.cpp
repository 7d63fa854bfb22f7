// The library's own message handlers: focus, size and place, close, paint,
// the full-screen filters, the stop request, keys, mouse and power.
#include "cmn/debug.h"
#include "win/keyboard.h"
#include "win/mainwin.h"
#include "win/mouse.h"
#include "win/threads.h"

namespace {

// Handlers here that return 1 have written *result first; those that return 0 may leave it
// untouched.
#define HANDLER(name)                                                                                       \
    uint32_t name(WinDisplayRecord *display, PlatWindow window, uint32_t message, uint32_t wparam,          \
                  uint32_t lparam, uint32_t *result)
#define UNUSED_ARGS (void)message, (void)wparam, (void)lparam, (void)result

// Can run repeatedly: on a second call the platform reports the saver off, and the OR keeps the 1
// from the first.
void saveandstopsaver() {
    // Remember an enabled saver; never forget one we switched off ourselves.
    WinModule.saverwason = WinModule.saverwason || plat_screensaverenabled();
    WinModule.saversaved = 1;
    plat_setscreensaver(false);
}

HANDLER(lib_activateapp) {
    UNUSED_ARGS;
    if (!winismain(display, window))
        return 0;
    display->active = int32_t(wparam);
    debugprintf(&WindowDebugLevel, 2, "lib_activateapp (%s)\n", wparam ? "active" : "inactive");
    return 0;
}

HANDLER(lib_activate) {
    if (!winismain(display, window)) {
        *result = 0;
        return 1;
    }
    // The low word is the activation state and the high word is nonzero for a minimized window, so
    // 0x00010001, active but minimized, takes the inactive branch.
    if ((wparam & 0xFFFF) != 0 && (wparam >> 16) == 0) {
        *result = plat_defwindowproc(window, message, wparam, lparam);
        WinModule.activeflag = 1;
        // The installed flag pairs with the branch below: repeated activations install the key
        // filter once, and it is removed only if it was installed.
        if (WinModule.keyhookwanted && !WinModule.keyhookinstalled) {
            plat_setkeyfilter(lib_keyhook);
            WinModule.keyhookinstalled = 1;
        }
        if (AudioFocusRoutine)
            AudioFocusRoutine(1);
        debugprintf(&WindowDebugLevel, 2, "lib_activate (active)\n");
    } else {
        // Audio is told of the loss only after an activation was seen, so repeated inactive
        // messages call the routine once.
        if (WinModule.activeflag) {
            if (AudioFocusRoutine)
                AudioFocusRoutine(0);
            debugprintf(&WindowDebugLevel, 2, "lib_activate (inactive)\n");
            WinModule.activeflag = 0;
        }
        if (WinModule.keyhookinstalled) {
            plat_setkeyfilter(nullptr);
            WinModule.keyhookinstalled = 0;
        }
        plat_showcursor(true);
        // A key held while switching away must not stay down.
        for (auto &k : KeyStates)
            k.store(0, std::memory_order_relaxed);
        *result = plat_defwindowproc(window, message, wparam, lparam);
    }
    return 1;
}

HANDLER(lib_winchange) {
    UNUSED_ARGS;
    if (!winismain(display, window))
        return 0;
    if (!display->fullscreen) {
        int32_t x, y;
        if (plat_clientorigin(window, &x, &y)) {
            display->clientx = x;
            display->clienty = y;
        }
        if (DisplayChangeHook)
            DisplayChangeHook();
    }
    return 0;
}

HANDLER(lib_close) {
    UNUSED_ARGS;
    *result = 0;
    if (!winismain(display, window))
        return 0;
    // Closing posts the quit message and nothing more; this handler does not destroy the window
    // itself.
    plat_postquitmessage(0);
    return 1;
}

HANDLER(lib_windestroyed) {
    UNUSED_ARGS;
    if (winismain(display, window))
        debugprintf(&WindowDebugLevel, 2, "lib_windestroyed\n");
    return 0;
}

HANDLER(lib_paint) {
    UNUSED_ARGS;
    if (!winismain(display, window))
        return 0;
    if (display->fullscreen)
        plat_raisewindow(window);
    // Never paint while the main thread holds a locked surface.
    initthreads();
    enterlock(SurfaceLock);
    RepaintCounter.fetch_add(1);
    // Nothing is drawn between the two calls, but they mark the window as painted; without them
    // Windows would keep sending paint messages.
    plat_beginpaint(window);
    plat_endpaint(window);
    leavelock(SurfaceLock);
    if (!display->fullscreen && DisplayChangeHook)
        DisplayChangeHook();
    *result = 1;
    return 1;
}

HANDLER(lib_erase) {
    UNUSED_ARGS;
    // In full screen the erase is reported as done without touching the picture; a windowed
    // display answers 0.
    if (!winismain(display, window) || !display->fullscreen)
        return 0;
    *result = 1;
    return 1;
}

HANDLER(lib_setchange) {
    UNUSED_ARGS;
    *result = 0;
    if (!winismain(display, window))
        return 0;
    debugprintf(&WindowDebugLevel, 2, "lib_setchange '%s'\n", plat_settingname());
    // A changed setting may have switched the saver back on, so full screen turns it off again.
    if (display->fullscreen) {
        debugprintf(&WindowDebugLevel, 2, " disable screensaver\n");
        saveandstopsaver();
    }
    return 0;
}

HANDLER(lib_syscommand) {
    UNUSED_ARGS;
    *result = 0;
    if (!winismain(display, window))
        return 0;
    // Windows uses the low four bits of the command itself, so they are masked before the compare.
    // The four commands below pass in either mode; in full screen the others are swallowed, screen
    // saver and monitor power requests among them.
    uint32_t command = wparam & 0xFFF0;
    if (command == SC_CLOSE || command == SC_MINIMIZE || command == SC_MAXIMIZE || command == SC_RESTORE)
        return 0;
    return display->fullscreen ? 1 : 0;
}

HANDLER(lib_stopthread) {
    UNUSED_ARGS;
    *result = 0;
    if (!winismain(display, window))
        return 0;
    WinModule.stoprequest = 1;
    return 1;
}

HANDLER(lib_power) {
    UNUSED_ARGS;
    // The wparam is not looked at, so every power broadcast for the main window gets the same
    // refusal.
    if (!winismain(display, window))
        return 0;
    *result = BROADCAST_QUERY_DENY;
    return 1;
}

}  // namespace

void installwinhandlers() {
    // Windows sends a double click in place of the second button press, so it shares the press
    // handler. Keys struck with Alt held arrive as the SYSKEY messages and share the plain key
    // handlers.
    static const WinHandlerPair handlers[] = {
        {WM_ACTIVATEAPP, lib_activateapp}, {WM_ACTIVATE, lib_activate},
        {WM_SIZE, lib_winchange},          {WM_MOVE, lib_winchange},
        {WM_CLOSE, lib_close},             {WM_DESTROY, lib_windestroyed},
        {WM_PAINT, lib_paint},             {WM_ERASEBKGND, lib_erase},
        {WM_SETTINGCHANGE, lib_setchange}, {WM_SYSCOMMAND, lib_syscommand},
        {WM_STOPTHREAD, lib_stopthread},   {WM_CHAR, lib_char},
        {WM_KEYDOWN, lib_keydown},         {WM_SYSKEYDOWN, lib_keydown},
        {WM_KEYUP, lib_keyup},             {WM_SYSKEYUP, lib_keyup},
        {WM_LBUTTONDOWN, lib_mbutton},     {WM_RBUTTONDOWN, lib_mbutton},
        {WM_MBUTTONDOWN, lib_mbutton},     {WM_LBUTTONDBLCLK, lib_mbutton},
        {WM_RBUTTONDBLCLK, lib_mbutton},   {WM_MBUTTONDBLCLK, lib_mbutton},
        {WM_LBUTTONUP, lib_mouse},         {WM_RBUTTONUP, lib_mouse},
        {WM_MBUTTONUP, lib_mouse},         {WM_MOUSEMOVE, lib_mouse},
        {WM_POWERBROADCAST, lib_power},
    };
    for (const auto &h : handlers)
        setwinhandler(h.message, h.handler);
}
