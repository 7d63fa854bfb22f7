/*
 * Runs the program's single window in the Windows manner, with a message queue and a window
 * procedure over a backend picked from Order. Posted messages, text and requests from other
 * threads meet in one locked queue, which plat_getmessage drains on the window thread, the one
 * that called plat_createwindow. Raising, resizing, cursor and screen saver calls act at once on
 * that thread, or on any thread if the backend allows it, and otherwise travel as REQ_ messages
 * that carryout performs. Current names the live window and is 0 without one.
 */
#include "plat/window.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <mutex>

#include "plat/backend.h"
#include "plat/instance.h"
#include "plat/threads.h"
#include "plat/windowbackend.h"

namespace {

// Requests another thread makes of the window thread travel as messages in
// this range; plat_getmessage carries them out instead of answering them.
enum : uint32_t {
    REQ_RAISE = 0xFFFF0001, REQ_CLIENTRECT, REQ_CURSOR, REQ_WARP, REQ_SCREENSAVER, REQ_TEXT,
};

// sent is emptied before posted, and quit is answered only when both are empty, so messages posted
// ahead of a quit still arrive. woken lets plat_waitqueue return with no message at all.
struct Queue {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<PlatMessage> sent, posted;
    bool quit = false;
    int32_t quitcode = 0;
    bool woken = false;
};
Queue &queue() {
    static Queue q;
    return q;
}

const PlatWindowBackend *Backend = nullptr;
std::atomic<PlatWindow> Current{0};
PlatWindow LastWindow = 0;
std::atomic<uint32_t> WindowThread{0};
PlatWindowProc Proc = nullptr;
std::atomic<PlatKeyFilter> KeyFilter{nullptr};
// The cursor is shown while this is 0 or above and hidden below 0.
std::atomic<int32_t> CursorCount{0};
// Set when a key press gave no character of its own, so that text arriving after it may become
// WM_CHAR.
bool TextWanted = false;      // window thread only

// The order a window backend is looked for in; headless always starts.
const PlatWindowBackend *const Order[] = {
#ifdef VELMORA_HAVE_SDL2
    &SdlWindowBackend,
#endif
    &HeadlessWindowBackend,
};
PlatBackendChoice Choice{-1, false};
char WindowError[512];

// A failed choice leaves the headless table in place for the calls that
// need one, but no window is made until the choice is put right.
void choose(const char *name) {
    // The environment variable is passed on only when the caller gives no name.
    Choice = plat_choosebackend("window", name ? nullptr : "VELMORA_WINDOW", name, Order, WindowError,
                                sizeof WindowError);
    Backend = Choice.index >= 0 ? Order[Choice.index] : &HeadlessWindowBackend;
}

const PlatWindowBackend *backend() {
    if (!Backend) choose(nullptr);
    return Backend;
}

bool direct() { return backend()->anythread || plat_iswindowthread(); }

void request(uint32_t what, uint32_t wparam, uint32_t lparam) {
    Queue &q = queue();
    {
        std::lock_guard<std::mutex> hold(q.mutex);
        q.sent.push_back({Current.load(), what, wparam, lparam});
    }
    // plat_getmessage waits in plat_waitqueue without a window and in the backend's pump with one,
    // so both are told of the new message.
    q.ready.notify_all();
    backend()->wake();
}

// Carries out a request on the window thread; answers true when the message
// becomes a character message.
bool carryout(PlatMessage &m) {
    const PlatWindowBackend *b = backend();
    switch (m.message) {
    case REQ_RAISE: b->raise(); break;
    case REQ_CLIENTRECT:
        // Position halves are signed, size halves are not: wparam 0x0010FFF8 is x -8, y 16, and
        // lparam 0x02580320 is 800 by 600. A rectangle that comes this way has to fit 16 bits per
        // value.
        b->setclientrect(int16_t(m.wparam & 0xFFFF), int16_t(m.wparam >> 16), int32_t(m.lparam & 0xFFFF),
                         int32_t(m.lparam >> 16));
        break;
    case REQ_CURSOR: b->showcursor(m.wparam != 0); break;
    case REQ_WARP: b->warp(int32_t(m.wparam), int32_t(m.lparam)); break;
    case REQ_SCREENSAVER: b->setscreensaver(m.wparam != 0); break;
    case REQ_TEXT:
        // Text is dropped unless the last key press left TextWanted set; otherwise a key that
        // translate has already answered could give its character twice.
        if (TextWanted) {
            m.message = WM_CHAR;
            return true;
        }
        break;
    }
    return false;
}

}  // namespace

bool plat_selectwindowbackend(const char *name) {
    // The backend must not change under a live window, which only the backend that made it can
    // serve.
    if (Current.load())
        return false;
    choose(name);
    return Choice.index >= 0;
}

const char *plat_windowerror() { return WindowError; }

const char *plat_windowbackendname() { return backend()->name; }

const char *plat_windowunseen() { return backend()->unseen(); }

PlatWindow plat_createwindow(const PlatWindowSpec *desc) {
    if (Current.load() || !desc || desc->width <= 0 || desc->height <= 0)
        return 0;
    // Set before the backend starts, so that direct and plat_iswindowthread already answer true
    // for this thread inside create. Both failure returns below set it back to 0.
    WindowThread.store(plat_currentthreadid());
    Proc = desc->proc;
    {
        Queue &q = queue();
        std::lock_guard<std::mutex> hold(q.mutex);
        q.sent.clear();
        q.posted.clear();
    }
    // Called for its side effect: the first use makes the choice that Choice.index reports.
    backend();
    if (Choice.index < 0) {
        WindowThread.store(0);
        return 0;
    }
    // A backend asked for by name must start; one found by looking falls
    // back to the next in order, with a word on why.
    while (!Backend->create(desc)) {
        snprintf(WindowError, sizeof WindowError, "the %s window cannot be opened: %s", Backend->name,
                 Backend->error()[0] ? Backend->error() : "the backend refused it");
        // With SDL2 built in and no name asked for, a failed SDL window at index 0 leads to the
        // headless one at index 1. If that fails too, next is 2, past the end, and the call
        // answers 0 with the reason left in WindowError.
        int32_t next = Choice.index + 1;
        while (!Choice.asked && next < int32_t(std::size(Order)) && !Order[next]->available()) ++next;
        if (Choice.asked || next >= int32_t(std::size(Order))) {
            WindowThread.store(0);
            return 0;
        }
        fprintf(stderr, "velmora: %s; using the %s window instead\n", WindowError, Order[next]->name);
        Choice.index = next;
        Backend = Order[next];
    }
    WindowError[0] = 0;
    // Handles count up, so one kept from a destroyed window does not match its successor. 0 means
    // no window and is skipped on wrap-around.
    PlatWindow w = ++LastWindow;
    if (w == 0)
        w = ++LastWindow;
    // Until this store Current is 0, so plat_callwindowproc and plat_queuemessage do nothing while
    // the backend creates the window.
    Current.store(w);
    // Cursor calls made without a window may have changed the count without reaching the backend,
    // so the new window is told the result.
    backend()->showcursor(CursorCount.load() >= 0);
    return w;
}

void plat_destroywindow(PlatWindow window) {
    if (window == 0 || window != Current.load())
        return;
    // Current must still name the window here, or plat_callwindowproc would skip the procedure. A
    // quit posted while WM_DESTROY is handled survives the clearing below, since it is a flag
    // outside the two lists.
    plat_callwindowproc(WM_DESTROY, 0, 0);
    backend()->destroy();
    Current.store(0);
    Queue &q = queue();
    std::lock_guard<std::mutex> hold(q.mutex);
    q.sent.clear();
    q.posted.clear();
}

bool plat_getmessage(PlatMessage *message) {
    Queue &q = queue();
    for (;;) {
        // A second copy asks whether this one still runs its window.
        plat_answerraise();
        bool got = false;
        {
            // The lock covers only the taking of a message. Requests and pumping run without it,
            // because whatever they queue takes the same mutex, which is not recursive.
            std::lock_guard<std::mutex> hold(q.mutex);
            if (!q.sent.empty()) {
                *message = q.sent.front();
                q.sent.pop_front();
                got = true;
            } else if (!q.posted.empty()) {
                *message = q.posted.front();
                q.posted.pop_front();
                got = true;
            } else if (q.quit) {
                // Quit is answered once; a later call waits for messages again.
                q.quit = false;
                *message = {Current.load(), WM_QUIT, uint32_t(q.quitcode), 0};
                return false;
            }
        }
        if (!got) {
            // The short wait brings the loop back to plat_answerraise even when no message
            // arrives.
            if (Current.load())
                backend()->pump(50);
            else
                plat_waitqueue(50);
            continue;
        }
        // A request that was carried out is nothing for the caller, so the loop goes on; text that
        // has become WM_CHAR passes through and is returned.
        if (message->message >= REQ_RAISE && !carryout(*message))
            continue;
        // Drops messages left from a window destroyed since, and text queued while there was none.
        if (message->window != Current.load() || message->window == 0)
            continue;
        // A new key press ends the claim of the one before; plat_translatemessage sets the flag
        // again if this key gives no character either.
        if (message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN)
            TextWanted = false;
        return true;
    }
}

void plat_translatemessage(const PlatMessage *message) {
    // Alt combinations make no characters for the window.
    if (message->message != WM_KEYDOWN)
        return;
    uint32_t c = backend()->translate(message);
    if (c) {
        Queue &q = queue();
        std::lock_guard<std::mutex> hold(q.mutex);
        // Put at the front so that the character follows its key at once, ahead of posted messages
        // that were already waiting.
        q.posted.push_front({message->window, WM_CHAR, c, message->lparam});
    } else {
        TextWanted = true;
    }
}

uint32_t plat_defwindowproc(PlatWindow window, uint32_t message, uint32_t wparam, uint32_t lparam) {
    (void)lparam;
    if (window == 0 || window != Current.load())
        return 0;
    switch (message) {
    case WM_CLOSE:
        plat_destroywindow(window);
        break;
    case WM_SYSCOMMAND:
        // The low four bits are masked off before the compare, so 0xF063 counts as 0xF060. A close
        // goes back through the queue as WM_CLOSE and comes out of plat_getmessage before anything
        // is destroyed.
        if ((wparam & 0xFFF0) == SC_CLOSE)
            plat_postmessage(window, WM_CLOSE, 0, 0);
        else
            backend()->syscommand(wparam & 0xFFF0);
        break;
    default:
        break;
    }
    return 0;
}

void plat_postquitmessage(int32_t code) {
    Queue &q = queue();
    {
        std::lock_guard<std::mutex> hold(q.mutex);
        q.quit = true;
        q.quitcode = code;
    }
    q.ready.notify_all();
    backend()->wake();
}

void plat_beginpaint(PlatWindow window) { (void)window; }
void plat_endpaint(PlatWindow window) {
    if (window && window == Current.load())
        backend()->paint();
}

bool plat_postmessage(PlatWindow window, uint32_t message, uint32_t wparam, uint32_t lparam) {
    // Numbers from REQ_RAISE up are refused, so that a caller's message cannot be taken for an
    // internal request.
    if (window == 0 || window != Current.load() || message >= REQ_RAISE)
        return false;
    Queue &q = queue();
    {
        std::lock_guard<std::mutex> hold(q.mutex);
        q.posted.push_back({window, message, wparam, lparam});
    }
    q.ready.notify_all();
    backend()->wake();
    return true;
}

bool plat_sendnotifymessage(PlatWindow window, uint32_t message, uint32_t wparam, uint32_t lparam) {
    if (window == 0 || window != Current.load() || message >= REQ_RAISE)
        return false;
    // On the window thread the procedure has run by the time this returns. From another thread the
    // message waits in sent, ahead of all posted ones, and the caller does not wait for it.
    if (plat_iswindowthread()) {
        if (Proc)
            Proc(window, message, wparam, lparam);
        return true;
    }
    Queue &q = queue();
    {
        std::lock_guard<std::mutex> hold(q.mutex);
        q.sent.push_back({window, message, wparam, lparam});
    }
    q.ready.notify_all();
    backend()->wake();
    return true;
}

PlatWindow plat_currentwindow() { return Current.load(); }

bool plat_iswindowthread() {
    // 0 means that no window has been made yet or that the last attempt failed. The id stays set
    // after plat_destroywindow.
    uint32_t id = WindowThread.load();
    return id != 0 && id == plat_currentthreadid();
}

void plat_raisewindow(PlatWindow window) {
    if (window == 0 || window != Current.load())
        return;
    if (direct())
        backend()->raise();
    else
        request(REQ_RAISE, 0, 0);
}

bool plat_isminimized(PlatWindow window) { return window && window == Current.load() && backend()->minimised(); }

void plat_setclientrect(PlatWindow window, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (window == 0 || window != Current.load() || width <= 0 || height <= 0)
        return;
    if (direct()) {
        backend()->setclientrect(x, y, width, height);
    } else {
        request(REQ_CLIENTRECT, plat_pointlparam(x, y), plat_pointlparam(width, height));
    }
}

bool plat_clientorigin(PlatWindow window, int32_t *x, int32_t *y) {
    if (window == 0 || window != Current.load())
        return false;
    return backend()->clientorigin(x, y);
}

void plat_screensize(int32_t *width, int32_t *height) { backend()->screensize(width, height); }

int32_t plat_showcursor(bool show) {
    int32_t count = show ? ++CursorCount : --CursorCount;
    // Only the step between -1 and 0 changes what is seen: hiding twice goes 0, -1, -2 and acts on
    // the first call, and of two shows after that only the second, from -1 to 0, acts.
    if ((show && count == 0) || (!show && count == -1)) {
        if (direct())
            backend()->showcursor(show);
        else if (Current.load())
            request(REQ_CURSOR, show, 0);
    }
    return count;
}

void plat_setcursorpos(int32_t x, int32_t y) {
    if (direct())
        backend()->warp(x, y);
    else if (Current.load())
        request(REQ_WARP, uint32_t(x), uint32_t(y));
}

namespace {
char SettingName[64];
}
const char *plat_settingname() { return SettingName; }
// The name is copied and cut at 63 characters, and null gives an empty one. A pointer taken
// earlier from plat_settingname shows the new text.
void plat_setsettingname(const char *name) { snprintf(SettingName, sizeof SettingName, "%s", name ? name : ""); }

bool plat_screensaverenabled() { return backend()->screensaver(); }

void plat_setscreensaver(bool enabled) {
    if (direct())
        backend()->setscreensaver(enabled);
    else if (Current.load())
        request(REQ_SCREENSAVER, enabled, 0);
}

bool plat_lockstate(int32_t lock) { return lock >= 0 && lock <= 2 && backend()->lockstate(lock); }
void plat_setlockstate(int32_t lock, bool on) {
    if (lock >= 0 && lock <= 2)
        backend()->setlockstate(lock, on);
}
bool plat_keyheld(uint32_t vk) { return backend()->keyheld(vk); }
void plat_keyboardtype(int32_t *type, int32_t *subtype) { backend()->keyboardtype(type, subtype); }
void plat_setkeyfilter(PlatKeyFilter filter) { KeyFilter.store(filter); }

// Unlike plat_postmessage, this does not check the message number and wakes only a waiter in
// plat_waitqueue, not the backend. Without a window the message is dropped.
void plat_queuemessage(uint32_t message, uint32_t wparam, uint32_t lparam) {
    PlatWindow w = Current.load();
    if (!w)
        return;
    Queue &q = queue();
    {
        std::lock_guard<std::mutex> hold(q.mutex);
        q.posted.push_back({w, message, wparam, lparam});
    }
    q.ready.notify_all();
}

void plat_queuetext(uint32_t character, uint32_t lparam) {
    Queue &q = queue();
    std::lock_guard<std::mutex> hold(q.mutex);
    // Queued as a request, so whether the text becomes WM_CHAR is decided when plat_getmessage
    // takes it out, behind the keys posted before it.
    q.posted.push_back({Current.load(), REQ_TEXT, character, lparam});
}

void plat_waitqueue(uint32_t waitms) {
    Queue &q = queue();
    std::unique_lock<std::mutex> hold(q.mutex);
    // The flag in the condition keeps a wake that comes before the wait from being lost; several
    // wakes ahead of one wait count as one.
    q.ready.wait_for(hold, std::chrono::milliseconds(waitms),
                     [&] { return !q.sent.empty() || !q.posted.empty() || q.quit || q.woken; });
    q.woken = false;
}

void plat_wakequeue() {
    Queue &q = queue();
    {
        std::lock_guard<std::mutex> hold(q.mutex);
        q.woken = true;
    }
    q.ready.notify_all();
}

int32_t plat_filterkey(uint32_t vk, uint32_t lparam) {
    PlatKeyFilter f = KeyFilter.load();
    return f ? f(vk, lparam) : 0;
}

uint32_t plat_callwindowproc(uint32_t message, uint32_t wparam, uint32_t lparam) {
    PlatWindow w = Current.load();
    // Runs the procedure on the calling thread, past the queue, and answers 0 when there is no
    // window or no procedure.
    return (w && Proc) ? Proc(w, message, wparam, lparam) : 0;
}
