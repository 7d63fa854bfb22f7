// The window and its messages: one top-level window owned by one thread, a
// message queue that other threads post into, and the keyboard, mouse and
// focus events of the desktop turned into the window messages (numbers,
// wParam and lParam layouts) that the library's handlers are written against.
// Two backends, chosen at run time: SDL2 (a real window; its video, event
// pump and presentation all stay on the window thread) and headless (a
// script of messages and input events, for tests and CI).
#pragma once
#include <atomic>
#include <cstdint>

using PlatWindow = uint32_t;   // 0 = none; every new window gets a new number

// Message numbers.
enum : uint32_t {
    WM_DESTROY = 0x02, WM_MOVE = 0x03, WM_SIZE = 0x05, WM_ACTIVATE = 0x06, WM_PAINT = 0x0F, WM_CLOSE = 0x10,
    WM_QUIT = 0x12, WM_ERASEBKGND = 0x14, WM_SETTINGCHANGE = 0x1A, WM_ACTIVATEAPP = 0x1C, WM_SETCURSOR = 0x20,
    WM_KEYDOWN = 0x100, WM_KEYUP = 0x101, WM_CHAR = 0x102, WM_SYSKEYDOWN = 0x104, WM_SYSKEYUP = 0x105,
    WM_SYSCOMMAND = 0x112,
    WM_MOUSEMOVE = 0x200, WM_LBUTTONDOWN = 0x201, WM_LBUTTONUP = 0x202, WM_LBUTTONDBLCLK = 0x203,
    WM_RBUTTONDOWN = 0x204, WM_RBUTTONUP = 0x205, WM_RBUTTONDBLCLK = 0x206,
    WM_MBUTTONDOWN = 0x207, WM_MBUTTONUP = 0x208, WM_MBUTTONDBLCLK = 0x209,
    WM_POWERBROADCAST = 0x218, WM_USER = 0x400,
};
// WM_ACTIVATE low word; the high word is 1 while minimised.
enum : uint32_t { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };
// WM_SYSCOMMAND commands.
enum : uint32_t {
    SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030, SC_CLOSE = 0xF060, SC_KEYMENU = 0xF100, SC_RESTORE = 0xF120,
    SC_SCREENSAVE = 0xF140, SC_MONITORPOWER = 0xF170,
};
// Mouse message wParam.
enum : uint32_t { MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08, MK_MBUTTON = 0x10 };
// WM_POWERBROADCAST.
enum : uint32_t { PBT_APMQUERYSUSPEND = 0, PBT_APMSUSPEND = 4, BROADCAST_QUERY_DENY = 0x424D5144 };
// Virtual keys the library looks at by number.
enum : uint32_t {
    VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12,
    VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_SNAPSHOT = 0x2C, VK_LWIN = 0x5B,
    VK_RWIN = 0x5C, VK_APPS = 0x5D, VK_NUMLOCK = 0x90, VK_SCROLL = 0x91,
};

// Key message lParam: repeat count in bits 0..15, scan code 16..23, extended
// flag 24, Alt held 29, key was down 30, key going up 31.
constexpr uint32_t plat_keylparam(uint32_t repeat, uint32_t scan, bool extended, bool alt, bool wasdown, bool up) {
    return (repeat & 0xFFFF) | (scan & 0xFF) << 16 | uint32_t(extended) << 24 | uint32_t(alt) << 29 |
           uint32_t(wasdown) << 30 | uint32_t(up) << 31;
}
constexpr uint32_t plat_pointlparam(int32_t x, int32_t y) {
    return (uint32_t(x) & 0xFFFF) | (uint32_t(y) & 0xFFFF) << 16;
}

struct PlatMessage {
    PlatWindow window;
    uint32_t message;
    uint32_t wparam;
    uint32_t lparam;
};

// The window procedure: a message sent to the window from its own thread is
// handed to it at once.
using PlatWindowProc = uint32_t (*)(PlatWindow window, uint32_t message, uint32_t wparam, uint32_t lparam);

constexpr int32_t PLAT_CENTRED = INT32_MIN;   // a window origin: centred on the screen

struct PlatWindowSpec {
    const char *title;
    int32_t x, y;              // client origin on the screen, or PLAT_CENTRED (ignored in full screen)
    int32_t width, height;     // client size (full screen: the screen's)
    bool fullscreen;
    bool resizable;
    PlatWindowProc proc;
};

// Backend choice: "sdl", "headless", or null for the default, which is
// $VELMORA_WINDOW when set, else SDL when it is built in and a display is
// named by DISPLAY or WAYLAND_DISPLAY (or a driver by SDL_VIDEODRIVER), else
// headless. A name asked for (here or in VELMORA_WINDOW) must work: an
// unknown or unavailable one is an error, and plat_createwindow then fails.
// Without a name a window that cannot be made falls back to the next
// backend, headless last. Only while no window exists; false with
// plat_windowerror set for an unknown or unavailable backend.
bool plat_selectwindowbackend(const char *name);
const char *plat_windowbackendname();
// Why the last choice or plat_createwindow failed, naming the backend.
const char *plat_windowerror();
// Null while the window can be seen and used; else why not (the headless
// window, SDL on a video driver that shows nothing), for a program that must
// then end by itself.
const char *plat_windowunseen();

// Window thread only.
PlatWindow plat_createwindow(const PlatWindowSpec *desc);   // 0 on failure
void plat_destroywindow(PlatWindow window);
// Takes the next message, waiting for one: sent messages first, then posted
// ones and the desktop's events. false for the quit message (its code in
// wparam).
bool plat_getmessage(PlatMessage *message);
// Character messages for a key-down message (the desktop's text input).
void plat_translatemessage(const PlatMessage *message);
uint32_t plat_defwindowproc(PlatWindow window, uint32_t message, uint32_t wparam, uint32_t lparam);
void plat_postquitmessage(int32_t code);
void plat_beginpaint(PlatWindow window);
void plat_endpaint(PlatWindow window);

// Any thread.
bool plat_postmessage(PlatWindow window, uint32_t message, uint32_t wparam, uint32_t lparam);
// Handed to the window procedure at once on the window thread; from another
// thread queued ahead of posted messages, and the caller does not wait.
bool plat_sendnotifymessage(PlatWindow window, uint32_t message, uint32_t wparam, uint32_t lparam);
PlatWindow plat_currentwindow();
bool plat_iswindowthread();
void plat_raisewindow(PlatWindow window);
bool plat_isminimized(PlatWindow window);
void plat_setclientrect(PlatWindow window, int32_t x, int32_t y, int32_t width, int32_t height);
bool plat_clientorigin(PlatWindow window, int32_t *x, int32_t *y);   // client (0, 0) on the screen
void plat_screensize(int32_t *width, int32_t *height);
// The cursor's display count: shown while it is 0 or more. Answers the new count.
int32_t plat_showcursor(bool show);
void plat_setcursorpos(int32_t x, int32_t y);   // screen coordinates
// The name of the setting a WM_SETTINGCHANGE is about (the message's lParam
// text), valid until the next such message.
const char *plat_settingname();
void plat_setsettingname(const char *name);
bool plat_screensaverenabled();
void plat_setscreensaver(bool enabled);

// Keyboard.
enum : int32_t { PLAT_CAPSLOCK = 0, PLAT_NUMLOCK = 1, PLAT_SCROLLLOCK = 2 };
bool plat_lockstate(int32_t lock);
// The desktop's own lock state cannot be set from a program here; this sets
// the state the window reports and the next key messages carry.
void plat_setlockstate(int32_t lock, bool on);
bool plat_keyheld(uint32_t vk);   // VK_SHIFT, VK_CONTROL or VK_MENU
void plat_keyboardtype(int32_t *type, int32_t *subtype);
// Sees every key event before it becomes a message (the window thread's
// key-hook stand-in); a nonzero answer swallows the key. wparam is the
// virtual key and lparam as in the key messages.
using PlatKeyFilter = int32_t (*)(uint32_t vk, uint32_t lparam);
void plat_setkeyfilter(PlatKeyFilter filter);

// The key map between the desktop's key codes, PC set-1 scan codes with the
// extended flag, and virtual keys.
struct PlatKeyInfo {
    uint16_t usb;        // USB HID usage (= SDL scancode)
    uint8_t scan;        // set-1 scan code
    uint8_t extended;    // 1 for the E0-prefixed keys
    uint8_t vk;          // virtual key of the key messages
    char normal, shifted;   // US layout characters, 0 for none
    const char *name;    // the headless script's name
};
const PlatKeyInfo *plat_keybyusb(uint32_t usb);
const PlatKeyInfo *plat_keybyname(const char *name);
const PlatKeyInfo *plat_keybyscan(uint32_t scan, bool extended);

// The headless backend's script, one event a line:
//   keydown NAME [REPEAT] | keyup NAME | key NAME | text CHARS
//   move X Y | down B X Y | up B X Y | dblclick B X Y     (B: left, right, middle)
//   focus 0|1 | minimise | restore | paint | size W H | moveto X Y | close
//   power EVENT | setting NAME | syscommand CMD | msg MSG WPARAM LPARAM
// Numbers are decimal or 0x hexadecimal; # starts a comment. Events are
// taken one by one as the window thread asks for messages. Answers false, and
// adds nothing, when a line is malformed (its number in *badline).
bool plat_headlessscript(const char *script, int32_t *badline);
// Drops the events not yet taken and the close-when-done wish.
void plat_headlessreset();
// When the script has run out, deliver one WM_CLOSE (a headless run that
// ends by itself) instead of waiting for posted messages.
void plat_headlessclosewhendone(bool close);

// What the headless backend was asked to do, for tests.
struct PlatHeadlessState {
    std::atomic<int32_t> windows{0};      // made so far
    std::atomic<int32_t> raises{0};
    std::atomic<int32_t> paints{0};       // begin/end pairs
    std::atomic<int32_t> warps{0};
    std::atomic<int32_t> cursorx{0}, cursory{0};   // last cursor position set (screen)
    std::atomic<int32_t> clientx{0}, clienty{0}, clientwidth{0}, clientheight{0};
    std::atomic<bool> fullscreen{false};
    std::atomic<bool> minimised{false};
    std::atomic<bool> screensaver{true};
    std::atomic<bool> locks[3]{};
    std::atomic<int32_t> keyboardtype{4}, keyboardsubtype{0};
    std::atomic<int32_t> screenwidth{1024}, screenheight{768};
    std::atomic<int32_t> scriptleft{0};   // events not yet taken
};
PlatHeadlessState &plat_headless();
