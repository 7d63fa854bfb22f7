// The program's one top-level window, owned by a thread of its own: the
// message loop, the sorted table of message handlers that the display, the
// sound library and the game extend, and the library's own handlers that keep
// the keyboard, mouse, focus and full-screen state.
#pragma once
#include <atomic>
#include <cstdint>

#include "cmn/lock.h"
#include "plat/window.h"

// The fields of the display record that the window layer keeps. The window
// thread writes them and the main thread reads them, so they are atomics.
struct WinDisplayRecord {
    std::atomic<PlatWindow> window{0};
    std::atomic<uint8_t> fullscreen{0};      // 1 full screen, 0 windowed
    std::atomic<int32_t> clientx{0}, clienty{0};
    std::atomic<int32_t> width{0}, height{0};
    std::atomic<int32_t> active{0};          // 1 while the application is active and the thread runs
    std::atomic<int32_t> libdisplay{0};      // 1 when the library made the display objects itself
};
extern WinDisplayRecord WinDisplay;

// The library's display flags; bit 0x20 gives a windowed main window a
// maximise box and a sizing frame.
extern std::atomic<uint32_t> DisplayFlags;
constexpr uint32_t DISPLAY_RESIZABLE = 0x20;
// The display size words (the display start-up sets them; 640 x 480 until then).
extern std::atomic<int32_t> DisplayWidth, DisplayHeight;
// Advances whenever the window must be repainted or the display changed:
// whoever keeps a picture of its own redraws it when the count moves.
extern std::atomic<uint32_t> RepaintCounter;

// A handler answers nonzero when it handled the message; the window then
// answers *result. 0 passes the message to the default procedure.
using WinHandler = uint32_t (*)(WinDisplayRecord *display, PlatWindow window, uint32_t message, uint32_t wparam,
                                uint32_t lparam, uint32_t *result);

struct WinHandlerPair {
    uint32_t message;
    WinHandler handler;
};
constexpr int32_t WIN_MAXHANDLERS = 128;
struct WinHandlerTableRecord {
    WinHandlerPair pairs[WIN_MAXHANDLERS];
    int32_t count;
};
extern WinHandlerTableRecord WinHandlerTable;

// Held by the window thread while it dispatches a message, and by whoever
// changes the handler table.
extern std::atomic<LockRecord *> WinLock;
LockRecord *createwinlock();   // WinLock, made on first use

// The window layer's own words.
struct WinModuleRecord {
    const char *title;                    // the application title, also the window's; null: "DLL"
    int32_t registrations;                // openmainwindow calls not yet closed
    int32_t handlersinstalled;
    std::atomic<int32_t> stoprequest{0};
    int32_t saversaved;                   // the screen saver was switched off by us
    int32_t saverwason;                   // and was on before
    int32_t activeflag;                   // the activation handler's
    int32_t keyhookwanted, keyhookinstalled;
    int32_t lastx, lasty;                 // client origin of the last window; PLAT_CENTRED at first
};
extern WinModuleRecord WinModule;

// The private message that stops the window thread.
constexpr uint32_t WM_STOPTHREAD = 0x466;

PlatWindow openmainwindow(int32_t width, int32_t height, int32_t fullscreen);
void closemainwindow();
int32_t setwinhandler(uint32_t message, WinHandler handler);
WinHandler getwinhandler(uint32_t message);
int32_t sendwinmessage(uint32_t message, uint32_t lparam, uint32_t wparam, int32_t nowait);
PlatWindow getmainwindow();
void movemainwindow(int32_t x, int32_t y, int32_t width, int32_t height);
void centremainwindow(int32_t width, int32_t height);
void movecursorto(WinDisplayRecord *display, int32_t x, int32_t y);
// The window procedure: the handler table, else the default procedure.
uint32_t lib_windowproc(PlatWindow window, uint32_t message, uint32_t wparam, uint32_t lparam);

// Told 1 when the window becomes active and 0 when it stops being active.
using AudioFocusFunc = void (*)(int32_t active);
void setaudiofocus(AudioFocusFunc routine);
extern AudioFocusFunc AudioFocusRoutine;

// Called for the quit message; without it the window layer ends the program
// shortly after (a system task).
extern void (*applicationquitfunc)();

// Keys that the desktop would otherwise act on inside the game's window.
using KeyHookFunc = int32_t (*)(int32_t modifierscan, int32_t key);
void setkeyhook(int32_t mode, KeyHookFunc callback);
extern int32_t KeyHookMode;
extern KeyHookFunc KeyHookCallback;
int32_t lib_keyhook(uint32_t vk, uint32_t lparam);

// Notices the display layer fills in: the display changed size or place;
// the window thread disposes of the display objects it made; the current
// drawing window is let go of (and taken back) around a cursor move or an
// exit.
extern void (*DisplayChangeHook)();
extern void (*DisposeWinDisplayHook)();
extern void *(*ReleaseCurrentWindowHook)();
extern void (*RestoreCurrentWindowHook)(void *saved);

// A handler's first check: the display record is given and the message is
// for the main window.
bool winismain(const WinDisplayRecord *display, PlatWindow window);

// The library's own handlers (installed by the first openmainwindow).
void installwinhandlers();
void windowsexittask();
