// The headless window: no display, its events taken from a script one by one
// as the window thread asks for messages.
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "plat/windowbackend.h"

namespace {

// Plays a text script as if it were a desktop. Script lines are parsed into events that wait in
// one mutex-guarded queue; each pump on the window thread takes one event, lets go of the lock and
// turns it into queued window messages. On the way it updates held keys, mouse buttons and the
// shared PlatHeadlessState, which the backend's query functions answer from and its setters write
// to. That state is made of atomics so that tests can read it from their own thread, while the
// held keys and buttons are plain variables of the window thread.
enum EventKind {
    EV_KEYDOWN, EV_KEYUP, EV_KEY, EV_TEXT, EV_MOVE, EV_DOWN, EV_UP, EV_DBLCLICK, EV_FOCUS, EV_MINIMISE,
    EV_RESTORE, EV_PAINT, EV_SIZE, EV_MOVETO, EV_CLOSE, EV_POWER, EV_SETTING, EV_SYSCOMMAND, EV_MSG,
};

// The meaning of a, b and c depends on the kind: a key event has the USB usage in a and the repeat
// count in b, a mouse button event has its MK_ bit in a and x, y in b, c. Negative coordinates are
// stored as their unsigned bit pattern and cast back on delivery.
struct Event {
    EventKind kind;
    uint32_t a, b, c;
    std::string text;
};

// The mutex guards the three other members. closesent limits the closing WM_CLOSE to one until a
// new window or a reset clears it.
struct Script {
    std::mutex mutex;
    std::deque<Event> events;
    bool closewhendone = false;
    bool closesent = false;
};
Script &script() {
    static Script s;
    return s;
}

// Held keys as the script has pressed them (window thread).
bool Shift, Ctrl, Alt;
uint32_t Buttons;   // MK_ bits

// Accepts the signed and the unsigned 32-bit range, so -1 and 0xFFFFFFFF both give 0xFFFFFFFF
// while 0x100000000 is refused. value is untouched on failure.
bool number(const std::string &word, uint32_t &value) {
    if (word.empty())
        return false;
    char *end = nullptr;
    long long v = strtoll(word.c_str(), &end, 0);
    // The whole word must be used up, so 12x fails. strtoll clamps an overflowing number to the
    // long long limits, which the range test also refuses.
    if (*end != 0 || v < -2147483648LL || v > 0xFFFFFFFFLL)
        return false;
    value = static_cast<uint32_t>(v);
    return true;
}

std::vector<std::string> words(const std::string &line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            out.push_back(line.substr(start, i - start));
    }
    return out;
}

bool button(const std::string &word, uint32_t &bit) {
    if (word == "left")
        bit = MK_LBUTTON;
    else if (word == "right")
        bit = MK_RBUTTON;
    else if (word == "middle")
        bit = MK_MBUTTON;
    else
        return false;
    return true;
}

// Adds at most one event to out. A blank or comment-only line is good and adds nothing.
bool parseline(const std::string &raw, std::vector<Event> &out) {
    // Without a # find answers npos and substr keeps the whole line. The cut comes before the
    // command is known, so a text line cannot contain a # either.
    std::string line = raw.substr(0, raw.find('#'));
    std::vector<std::string> w = words(line);
    if (w.empty())
        return true;
    const std::string &cmd = w[0];
    size_t n = w.size();
    Event e{EV_MSG, 0, 0, 0, {}};
    // The name is looked up while parsing so that an unknown key fails its line; delivery finds
    // the key again by its USB usage. Only keydown takes a repeat count, held to 1..0xFFFF because
    // the lParam has 16 bits for it.
    auto key = [&](EventKind kind) {
        const PlatKeyInfo *k = n >= 2 ? plat_keybyname(w[1].c_str()) : nullptr;
        if (!k)
            return false;
        e.kind = kind;
        e.a = k->usb;
        e.b = 1;
        return n == 2 || (kind == EV_KEYDOWN && n == 3 && number(w[2], e.b) && e.b >= 1 && e.b <= 0xFFFF);
    };
    auto numbers = [&](EventKind kind, size_t count) {
        e.kind = kind;
        uint32_t *slot[3] = {&e.a, &e.b, &e.c};
        if (n != count + 1)
            return false;
        for (size_t i = 0; i < count; ++i)
            if (!number(w[i + 1], *slot[i]))
                return false;
        return true;
    };
    auto mouse = [&](EventKind kind) {
        e.kind = kind;
        return n == 4 && button(w[1], e.a) && number(w[2], e.b) && number(w[3], e.c);
    };
    bool good;
    if (cmd == "keydown")
        good = key(EV_KEYDOWN);
    else if (cmd == "keyup")
        good = key(EV_KEYUP);
    else if (cmd == "key")
        good = key(EV_KEY);
    else if (cmd == "text") {
        // Skips the word and the one separator after it and keeps the rest as it stands, further
        // blanks included: two spaces before ab give " ab". A bare text puts at one past the
        // line's end, which the size test catches before substr could throw.
        size_t at = line.find("text") + 5;
        e.kind = EV_TEXT;
        e.text = at < line.size() ? line.substr(at) : "";
        good = !e.text.empty();
    } else if (cmd == "move")
        good = numbers(EV_MOVE, 2);
    else if (cmd == "down")
        good = mouse(EV_DOWN);
    else if (cmd == "up")
        good = mouse(EV_UP);
    else if (cmd == "dblclick")
        good = mouse(EV_DBLCLICK);
    else if (cmd == "focus")
        good = numbers(EV_FOCUS, 1) && e.a <= 1;
    else if (cmd == "minimise")
        good = numbers(EV_MINIMISE, 0);
    else if (cmd == "restore")
        good = numbers(EV_RESTORE, 0);
    else if (cmd == "paint")
        good = numbers(EV_PAINT, 0);
    else if (cmd == "size")
        good = numbers(EV_SIZE, 2);
    else if (cmd == "moveto")
        good = numbers(EV_MOVETO, 2);
    else if (cmd == "close")
        good = numbers(EV_CLOSE, 0);
    else if (cmd == "power")
        good = numbers(EV_POWER, 1);
    else if (cmd == "setting") {
        e.kind = EV_SETTING;
        good = n == 2;
        if (good)
            e.text = w[1];
    } else if (cmd == "syscommand")
        good = numbers(EV_SYSCOMMAND, 1);
    else if (cmd == "msg")
        good = numbers(EV_MSG, 3) && e.a != 0 && e.a < 0xFFFF0000u;
    else
        good = false;
    if (good)
        out.push_back(std::move(e));
    return good;
}

// Held keys and locks change before the filter is asked, so a swallowed key still counts as held
// or toggled.
void sendkey(const PlatKeyInfo *k, bool down, uint32_t repeat) {
    bool washeld = false;
    if (k->vk == VK_SHIFT) {
        // The old state is read before it is overwritten, for the was-down bit. Only the three
        // modifiers are tracked: any other key's down message has that bit clear, whatever its
        // repeat count.
        washeld = Shift;
        Shift = down;
    } else if (k->vk == VK_CONTROL) {
        washeld = Ctrl;
        Ctrl = down;
    } else if (k->vk == VK_MENU) {
        washeld = Alt;
        Alt = down;
    }
    PlatHeadlessState &s = plat_headless();
    if (down && k->vk == VK_CAPITAL)
        s.locks[PLAT_CAPSLOCK] = !s.locks[PLAT_CAPSLOCK];
    if (down && k->vk == VK_NUMLOCK)
        s.locks[PLAT_NUMLOCK] = !s.locks[PLAT_NUMLOCK];
    if (down && k->vk == VK_SCROLL)
        s.locks[PLAT_SCROLLLOCK] = !s.locks[PLAT_SCROLLLOCK];
    // Alt is already false when its own release gets here, so the second test is what makes that
    // release a WM_SYSKEYUP.
    bool sys = Alt || (!down && k->vk == VK_MENU) || k->vk == 0x79;   // F10 opens the menu
    // A release has repeat count 1 and the was-down bit set. For scan code 0x1E without Alt, a
    // down with repeat 3 gives 0x001E0003 and the up gives 0xC01E0001.
    uint32_t lparam = plat_keylparam(down ? repeat : 1, k->scan, k->extended, Alt, down ? washeld : true, !down);
    if (plat_filterkey(k->vk, lparam))
        return;
    uint32_t message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    plat_queuemessage(message, k->vk, lparam);
}

void mousebutton(const Event &e, uint32_t first) {
    // The button messages are numbered in threes (down, up, double click) for left, right and
    // middle, so middle up is 0x202 + 6 = 0x208.
    uint32_t offset = e.a == MK_LBUTTON ? 0 : e.a == MK_RBUTTON ? 3 : 6;
    // Buttons changes before the message is built: a press carries its own bit in wParam, a
    // release does not. A double click leaves the button held until an up event.
    if (e.kind == EV_DOWN || e.kind == EV_DBLCLICK)
        Buttons |= e.a;
    else
        Buttons &= ~e.a;
    plat_queuemessage(first + offset, Buttons, plat_pointlparam(int32_t(e.b), int32_t(e.c)));
}

// Runs on the window thread with the script lock released. Where an event changes the shared
// state, that happens before its message is queued, so the handler finds the new state.
void deliver(const Event &e) {
    PlatHeadlessState &s = plat_headless();
    switch (e.kind) {
    case EV_KEYDOWN: sendkey(plat_keybyusb(e.a), true, e.b); break;
    case EV_KEYUP: sendkey(plat_keybyusb(e.a), false, 1); break;
    case EV_KEY:
        sendkey(plat_keybyusb(e.a), true, 1);
        sendkey(plat_keybyusb(e.a), false, 1);
        break;
    case EV_TEXT:
        // Text goes straight to WM_CHAR, one message a byte, past the key messages and the key
        // filter. The unsigned type keeps bytes above 0x7F from being sign-extended in wParam.
        for (unsigned char c : e.text)
            plat_queuemessage(WM_CHAR, c, 1);
        break;
    case EV_MOVE: plat_queuemessage(WM_MOUSEMOVE, Buttons, plat_pointlparam(int32_t(e.a), int32_t(e.b))); break;
    case EV_DOWN: mousebutton(e, WM_LBUTTONDOWN); break;
    case EV_UP: mousebutton(e, WM_LBUTTONUP); break;
    case EV_DBLCLICK: mousebutton(e, WM_LBUTTONDBLCLK); break;
    case EV_FOCUS:
        // The two messages come in mirrored order: the application is activated before its window,
        // and the window deactivated before the application.
        if (e.a) {
            plat_queuemessage(WM_ACTIVATEAPP, 1, 0);
            plat_queuemessage(WM_ACTIVATE, WA_ACTIVE, 0);
        } else {
            plat_queuemessage(WM_ACTIVATE, WA_INACTIVE, 0);
            plat_queuemessage(WM_ACTIVATEAPP, 0, 0);
        }
        break;
    case EV_MINIMISE:
        s.minimised = true;
        plat_queuemessage(WM_ACTIVATE, WA_INACTIVE | 0x10000, 0);
        // A wParam of 1 means minimised, with a size of 0. The stored client size is left alone so
        // that a later restore can report it.
        plat_queuemessage(WM_SIZE, 1, 0);
        break;
    case EV_RESTORE:
        s.minimised = false;
        plat_queuemessage(WM_SIZE, 0, plat_pointlparam(s.clientwidth, s.clientheight));
        break;
    case EV_PAINT: plat_queuemessage(WM_PAINT, 0, 0); break;
    case EV_SIZE:
        s.clientwidth = int32_t(e.a);
        s.clientheight = int32_t(e.b);
        plat_queuemessage(WM_SIZE, 0, plat_pointlparam(int32_t(e.a), int32_t(e.b)));
        break;
    case EV_MOVETO:
        s.clientx = int32_t(e.a);
        s.clienty = int32_t(e.b);
        plat_queuemessage(WM_MOVE, 0, plat_pointlparam(int32_t(e.a), int32_t(e.b)));
        break;
    case EV_CLOSE: plat_queuemessage(WM_CLOSE, 0, 0); break;
    case EV_POWER: plat_queuemessage(WM_POWERBROADCAST, e.a, 0); break;
    case EV_SETTING:
        // The message carries no text in its lParam, so the name must be in place before the
        // message is queued.
        plat_setsettingname(e.text.c_str());
        plat_queuemessage(WM_SETTINGCHANGE, 0, 0);
        break;
    case EV_SYSCOMMAND: plat_queuemessage(WM_SYSCOMMAND, e.a, 0); break;
    case EV_MSG: plat_queuemessage(e.a, e.b, e.c); break;
    }
}

bool hl_available() { return true; }
const char *hl_error() { return ""; }

// Resets geometry, held keys and buttons for the new window but keeps waiting events and the
// close-when-done wish, so a script may be loaded before the window is made.
bool hl_create(const PlatWindowSpec *desc) {
    PlatHeadlessState &s = plat_headless();
    s.windows++;
    s.fullscreen = desc->fullscreen;
    s.minimised = false;
    if (desc->fullscreen) {
        s.clientx = 0;
        s.clienty = 0;
        // Atomics cannot be assigned from one another, so the value is loaded first.
        s.clientwidth = s.screenwidth.load();
        s.clientheight = s.screenheight.load();
    } else {
        s.clientwidth = desc->width;
        s.clientheight = desc->height;
        // A 640 x 480 window centred on the 1024 x 768 screen starts at (192, 144); one larger
        // than the screen gets a negative origin.
        s.clientx = desc->x == PLAT_CENTRED ? (s.screenwidth - desc->width) / 2 : desc->x;
        s.clienty = desc->y == PLAT_CENTRED ? (s.screenheight - desc->height) / 2 : desc->y;
    }
    Shift = Ctrl = Alt = false;
    Buttons = 0;
    Script &sc = script();
    std::lock_guard<std::mutex> hold(sc.mutex);
    sc.closesent = false;
    return true;
}

void hl_destroy() {}

// Does one thing a call: delivers one event, or sends the closing WM_CLOSE, or waits up to waitms.
// The messages of one event can thus be handled before the next event changes the state.
void hl_pump(uint32_t waitms) {
    Script &sc = script();
    std::unique_lock<std::mutex> hold(sc.mutex);
    if (!sc.events.empty()) {
        Event e = std::move(sc.events.front());
        sc.events.pop_front();
        // Counts events taken, not handled: at 0 the last event's messages may still be waiting.
        plat_headless().scriptleft = int32_t(sc.events.size());
        // Delivery can reach the key filter, and the mutex is not recursive: a filter that adds to
        // the script would deadlock if the lock were still held.
        hold.unlock();
        deliver(e);
        return;
    }
    // Events added after the close was sent are still delivered, but running out again sends no
    // second WM_CLOSE.
    if (sc.closewhendone && !sc.closesent) {
        sc.closesent = true;
        hold.unlock();
        plat_queuemessage(WM_CLOSE, 0, 0);
        return;
    }
    // The wait must not hold the lock, or no other thread could add the events that end it.
    hold.unlock();
    plat_waitqueue(waitms);
}

void hl_wake() { plat_wakequeue(); }
void hl_raise() { plat_headless().raises++; }
bool hl_minimised() { return plat_headless().minimised; }

void hl_setclientrect(int32_t x, int32_t y, int32_t width, int32_t height) {
    PlatHeadlessState &s = plat_headless();
    s.clientx = x;
    s.clienty = y;
    s.clientwidth = width;
    s.clientheight = height;
}

bool hl_clientorigin(int32_t *x, int32_t *y) {
    *x = plat_headless().clientx;
    *y = plat_headless().clienty;
    return true;
}

void hl_screensize(int32_t *width, int32_t *height) {
    *width = plat_headless().screenwidth;
    *height = plat_headless().screenheight;
}

void hl_showcursor(bool shown) { (void)shown; }

void hl_warp(int32_t x, int32_t y) {
    PlatHeadlessState &s = plat_headless();
    s.cursorx = x;
    s.cursory = y;
    s.warps++;
}

bool hl_screensaver() { return plat_headless().screensaver; }
void hl_setscreensaver(bool enabled) { plat_headless().screensaver = enabled; }
// lock indexes the array unchecked and must be one of the three PLAT_ lock numbers.
bool hl_lockstate(int32_t lock) { return plat_headless().locks[lock]; }
void hl_setlockstate(int32_t lock, bool on) { plat_headless().locks[lock] = on; }

bool hl_keyheld(uint32_t vk) {
    return vk == VK_SHIFT ? Shift : vk == VK_CONTROL ? Ctrl : vk == VK_MENU ? Alt : false;
}

void hl_keyboardtype(int32_t *type, int32_t *subtype) {
    *type = plat_headless().keyboardtype;
    *subtype = plat_headless().keyboardsubtype;
}

// Finds the key by the scan code and extended flag in the lParam, not by wParam, and answers 0 for
// no character. Shift, Ctrl and Caps Lock count as they are now, not as they were when the key
// message was queued.
uint32_t hl_translate(const PlatMessage *m) {
    const PlatKeyInfo *k = plat_keybyscan((m->lparam >> 16) & 0xFF, (m->lparam >> 24) & 1);
    if (!k || !k->normal)
        return 0;
    bool letter = k->normal >= 'a' && k->normal <= 'z';
    if (Ctrl)
        return letter ? uint32_t(k->normal & 0x1F) : 0;
    // Caps Lock inverts Shift for letters only: both together give a lower-case a, while the 1 key
    // stays 1 under Caps Lock alone.
    bool upper = Shift != (letter && plat_headless().locks[PLAT_CAPSLOCK]);
    return uint8_t(upper ? k->shifted : k->normal);
}

// Only the minimised flag follows the command; no WM_SIZE is queued, unlike the script's minimise
// and restore.
void hl_syscommand(uint32_t command) {
    if (command == SC_MINIMIZE)
        plat_headless().minimised = true;
    else if (command == SC_RESTORE)
        plat_headless().minimised = false;
}

void hl_paint() { plat_headless().paints++; }

const char *hl_unseen() { return "the window is headless"; }

}  // namespace

const PlatWindowBackend HeadlessWindowBackend = {
    .name = "headless",
    .anythread = true,
    .available = hl_available,
    .whynot = nullptr,
    .create = hl_create,
    .error = hl_error,
    .destroy = hl_destroy,
    .pump = hl_pump,
    .wake = hl_wake,
    .raise = hl_raise,
    .minimised = hl_minimised,
    .setclientrect = hl_setclientrect,
    .clientorigin = hl_clientorigin,
    .screensize = hl_screensize,
    .showcursor = hl_showcursor,
    .warp = hl_warp,
    .screensaver = hl_screensaver,
    .setscreensaver = hl_setscreensaver,
    .lockstate = hl_lockstate,
    .setlockstate = hl_setlockstate,
    .keyheld = hl_keyheld,
    .keyboardtype = hl_keyboardtype,
    .translate = hl_translate,
    .syscommand = hl_syscommand,
    .paint = hl_paint,
    .unseen = hl_unseen,
};

PlatHeadlessState &plat_headless() {
    static PlatHeadlessState s;
    return s;
}

// Parses everything before touching the queue, so one bad line leaves the queue as it was. Line
// numbers start at 1, and a null text is an empty script that succeeds.
bool plat_headlessscript(const char *text, int32_t *badline) {
    std::vector<Event> parsed;
    int32_t lineno = 0;
    const char *p = text ? text : "";
    while (*p) {
        const char *end = strchr(p, '\n');
        size_t length = end ? size_t(end - p) : strlen(p);
        std::string line(p, length);
        ++lineno;
        // Drops the carriage return of a CRLF line, which would otherwise stick to the last word
        // and spoil it.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!parseline(line, parsed)) {
            if (badline)
                *badline = lineno;
            return false;
        }
        // Steps over the newline too; a last line without one stops at the terminator.
        p += end ? length + 1 : length;
    }
    Script &sc = script();
    {
        std::lock_guard<std::mutex> hold(sc.mutex);
        for (auto &e : parsed)
            sc.events.push_back(std::move(e));
        plat_headless().scriptleft = int32_t(sc.events.size());
    }
    // Wakes a pump waiting on an empty script, after the lock is released so that it can take the
    // events at once.
    plat_wakequeue();
    return true;
}

// Messages already queued stay, and so do the counters, geometry and locks in PlatHeadlessState;
// only scriptleft returns to 0.
void plat_headlessreset() {
    Script &sc = script();
    std::lock_guard<std::mutex> hold(sc.mutex);
    sc.events.clear();
    sc.closewhendone = false;
    sc.closesent = false;
    plat_headless().scriptleft = 0;
}

void plat_headlessclosewhendone(bool close) {
    Script &sc = script();
    {
        std::lock_guard<std::mutex> hold(sc.mutex);
        sc.closewhendone = close;
    }
    // An idle pump must come back from its wait to notice the new wish.
    plat_wakequeue();
}
