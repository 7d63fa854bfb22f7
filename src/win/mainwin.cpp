/*
 * Runs the main window on a thread of its own and routes its messages through a sorted handler
 * table. openmainwindow records the wanted size and mode, starts the thread and goes through a
 * handshake with it before using the window. The thread then dispatches messages under WinLock
 * until a stop request or the loss of the window ends its loop. closemainwindow posts the stop
 * message and, unless it runs on the window thread, waits for that loop to finish. Waiting callers
 * keep running system tasks where these are built in.
 */
#include "win/mainwin.h"

#include <mutex>

#include "cmn/abort.h"
#include "cmn/debug.h"
#include "win/keyboard.h"
#include "win/threads.h"

#if __has_include("cmn/systask.h")
#include "cmn/systask.h"
#define WIN_HAVE_SYSTASK 1
#endif

WinDisplayRecord WinDisplay;
std::atomic<uint32_t> DisplayFlags{0};
std::atomic<int32_t> DisplayWidth{640}, DisplayHeight{480};
std::atomic<uint32_t> RepaintCounter{0};
WinHandlerTableRecord WinHandlerTable{};
std::atomic<LockRecord *> WinLock{nullptr};
WinModuleRecord WinModule{nullptr, 0, 0, {0}, 0, 0, 0, 0, 0, PLAT_CENTRED, PLAT_CENTRED};
AudioFocusFunc AudioFocusRoutine = nullptr;
void (*applicationquitfunc)() = nullptr;
int32_t KeyHookMode = 0;
KeyHookFunc KeyHookCallback = nullptr;
void (*DisplayChangeHook)() = nullptr;
void (*DisposeWinDisplayHook)() = nullptr;
void *(*ReleaseCurrentWindowHook)() = nullptr;
void (*RestoreCurrentWindowHook)(void *saved) = nullptr;

namespace {

ThreadRecord WinThread;
std::atomic<PlatHandle> StartEvent{0};     // published by the window thread during its start
// Set by the window thread when no window could be made, so that openmainwindow stops waiting for
// an event that will not come.
std::atomic<int32_t> StartFailed{0};
// Stays 1 until the window thread has made its last change to the shared state; both opening and
// closing wait on it.
std::atomic<int32_t> ThreadRunning{0};

#ifdef WIN_HAVE_SYSTASK
// The system task form, whatever the task table's routine type is.
template <typename F>
struct TaskForm;
// Takes the routine type from the first parameter of addsystemtask, so run always has the
// signature the task table expects. R(0) also compiles when the routine returns void.
template <typename Ret, typename R, typename... A, typename... P>
struct TaskForm<Ret (*)(R (*)(A...), P...)> {
    static R run(A...) {
        windowsexittask();
        return R(0);
    }
};
using ExitTask = TaskForm<decltype(&addsystemtask)>;
#endif

// Every wait of the window layer keeps the system tasks running.
void winwait() {
#ifdef WIN_HAVE_SYSTASK
    runsystemtasks(0);
#endif
    threadsleep(0);
}

// Orders by the wrapped signed difference, so 0x466 against 0x7FFFFFFF gives -2147482521 and sorts
// first. The order is consistent only while the compared messages lie less than 0x80000000 apart.
int32_t compare(uint32_t a, uint32_t b) { return int32_t(a - b); }

// Index of the message's pair, or -1.
int32_t findpair(uint32_t message) {
    int32_t low = 0, high = WinHandlerTable.count - 1;
    while (low <= high) {
        int32_t mid = (low + high) / 2;
        int32_t c = compare(WinHandlerTable.pairs[mid].message, message);
        if (c == 0)
            return mid;
        if (c < 0)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return -1;
}

// An insertion sort suits the way setwinhandler uses it: one entry at a time is out of place in a
// table that is otherwise sorted.
void sorttable() {
    WinHandlerPair *p = WinHandlerTable.pairs;
    for (int32_t i = 1; i < WinHandlerTable.count; ++i) {
        WinHandlerPair item = p[i];
        int32_t j = i - 1;
        while (j >= 0 && compare(p[j].message, item.message) > 0) {
            p[j + 1] = p[j];
            --j;
        }
        p[j + 1] = item;
    }
}

const char *classname() { return WinModule.title ? WinModule.title : "DLL"; }

// Runs on the window thread and reads the size and mode that openmainwindow stored before starting
// it. A full-screen window takes the size of the screen, not the requested one.
PlatWindow createmainwindow() {
    PlatWindowSpec desc{};
    desc.title = classname();
    desc.proc = lib_windowproc;
    desc.fullscreen = WinDisplay.fullscreen != 0;
    if (desc.fullscreen) {
        desc.x = desc.y = 0;
        plat_screensize(&desc.width, &desc.height);
    } else {
        desc.x = WinModule.lastx;
        desc.y = WinModule.lasty;
        desc.width = WinDisplay.width;
        desc.height = WinDisplay.height;
        desc.resizable = (DisplayFlags.load() & DISPLAY_RESIZABLE) != 0;
    }
    debugprintf(&WindowDebugLevel, 6, "[WIND] creating new window @ %d,%d size=%dx%d\n", desc.x, desc.y,
                desc.width, desc.height);
    PlatWindow window = plat_createwindow(&desc);
    if (!window)
        return 0;
    debugprintf(&WindowDebugLevel, 6, "[WIND] created new window\n");
    // Keeps the show count from dropping below -1: from 0 the hide gives -1 and stands, while from
    // -1 it gives -2 and is undone.
    if (desc.fullscreen && plat_showcursor(false) < -1)
        plat_showcursor(true);
    if (!ScanRemapTable) {
        setlockkey(0, 0);
        setlockkey(1, 0);
        setlockkey(2, 0);
    }
    return window;
}

// With system tasks the exit is queued and runs later from runsystemtasks, outside the message
// loop.
void addexittask() {
#ifdef WIN_HAVE_SYSTASK
    addsystemtask(&ExitTask::run, 1, 10);
#else
    // No system tasks to defer it to: end at once.
    windowsexittask();
#endif
}

// The order matters: display objects go while their window still exists, the client origin is read
// before the window is destroyed, and the handle is cleared last because the message loop and
// closemainwindow watch it.
void stopwindow(PlatWindow window) {
    WinModule.stoprequest = 0;
    if (WinDisplay.libdisplay && DisposeWinDisplayHook) {
        debugprintf(&WindowDebugLevel, 4, "Dispose library DirectDraw\n");
        DisposeWinDisplayHook();
    }
    debugprintf(&WindowDebugLevel, 4, "Destroy window\n");
    int32_t x, y;
    // Remembering the place lets createmainwindow open the next windowed window where this one
    // stood. Full-screen windows leave the old position alone.
    if (!WinDisplay.fullscreen && plat_clientorigin(window, &x, &y)) {
        WinModule.lastx = x;
        WinModule.lasty = y;
    }
    plat_destroywindow(window);
    WinDisplay.window = 0;
}

void mainwindowthread() {
    ThreadRunning = 1;
    PlatWindow window = createmainwindow();
    if (!window) {
        StartFailed = 1;
        ThreadRunning = 0;
        return;
    }
    PlatHandle event = createevent();
    // Publishing the event tells openmainwindow that a window exists; the thread then waits until
    // it is signalled.
    StartEvent = event;
    waitevent(event);
    closeevent(event);
    WinDisplay.window = window;
    WinModule.stoprequest = 0;
    // Must follow the store of WinDisplay.window, since openmainwindow takes the cleared event as
    // leave to read the handle.
    StartEvent = 0;
    debugprintf(&WindowDebugLevel, 4, "[WIND] starting message loop\n");

    if (WinDisplay.fullscreen) {
        plat_raisewindow(window);
        WinDisplay.clientx = 0;
        WinDisplay.clienty = 0;
    } else {
        int32_t x = 0, y = 0;
        plat_clientorigin(window, &x, &y);
        WinDisplay.clientx = x;
        WinDisplay.clienty = y;
    }
    plat_raisewindow(window);
    WinDisplay.active = 1;

    while (WinDisplay.window == window) {
        PlatMessage m;
        // A false answer stands for the quit message. It does not end the loop by itself, which
        // goes on until the window is gone.
        if (!plat_getmessage(&m)) {
            if (applicationquitfunc) {
                debugprintf(&WindowDebugLevel, 1, "quit message recieved - calling applicationquitfunc\n");
                applicationquitfunc();
            } else {
                debugprintf(&WindowDebugLevel, 1, "quit message recieved - installing windowsexittask\n");
                addexittask();
            }
            continue;
        }
        // Can be loaded directly because openmainwindow creates the lock before it starts this
        // thread. lib_windowproc enters the same lock again on this thread, so the lock has to
        // allow nested entry.
        LockRecord *lock = WinLock.load();
        enterlock(lock);
        if (!KeyStateMode && !extendedkeycode(m.message, m.wparam))
            plat_translatemessage(&m);
        lib_windowproc(m.window, m.message, m.wparam, m.lparam);
        leavelock(lock);

        // The request is acted on only after the message is finished and this loop's hold on the
        // lock is released, so no handler is still running on a window being destroyed.
        if (WinModule.stoprequest)
            stopwindow(window);
        else if (plat_currentwindow() != window)
            WinDisplay.window = 0;   // the default procedure destroyed it
        if (WinDisplay.window != window)
            break;
        if (WinDisplay.fullscreen) {
            // An inactive full-screen window is brought back to the front after each message
            // unless it is minimised.
            if (!WinDisplay.active) {
                if (!plat_isminimized(window))
                    plat_raisewindow(window);
            } else if (!issurfacelocked()) {
                // Hide it once; counting it further down would keep it
                // hidden after the next deactivation shows it.
                if (plat_showcursor(false) < -1)
                    plat_showcursor(true);
            }
        }
    }
    // Has to come before ThreadRunning is cleared: openmainwindow may be waiting to set active to
    // 1 for a new window, and a late 0 would overwrite that.
    WinDisplay.active = 0;
    debugprintf(&WindowDebugLevel, 4, "message loop terminated\n");
    ThreadRunning = 0;
}

}  // namespace

LockRecord *createwinlock() {
    static std::once_flag once;
    std::call_once(once, [] { WinLock = alloclock(); });
    return WinLock.load();
}

// The test against 0 matters while no window is open, when a handle of 0 would otherwise equal the
// record's own 0.
bool winismain(const WinDisplayRecord *display, PlatWindow window) {
    return display && window != 0 && window == display->window.load();
}

PlatWindow openmainwindow(int32_t width, int32_t height, int32_t fullscreen) {
    createwinlock();
    debugprintf(&WindowDebugLevel, 4, "[WIND] openmainwindow(%d,%d,%d)\n", width, height, fullscreen);
    WinModule.registrations++;
    // Handlers go in before the thread starts, so they are in place for the messages sent while
    // the first window is being created.
    if (!WinModule.handlersinstalled) {
        initkeybuffer(KEYBUFFER_MAX);
        installwinhandlers();
        WinModule.handlersinstalled = 1;
    }
    // Reduced to 0 or 1 because it is compared with the stored mode; any other nonzero value would
    // look like a different mode.
    fullscreen = fullscreen ? 1 : 0;
    if (WinDisplay.window && WinDisplay.fullscreen != fullscreen) {
        centremainwindow(width, height);
        return 1;
    }
    // The old window goes before the new thread starts: the desktop's video
    // belongs to one thread at a time.
    if (WinDisplay.window) {
        closemainwindow();
        // closemainwindow has just taken one registration off, and this puts it back. With one
        // window open the count goes from 1 to 2, down to 1 and back to 2.
        WinModule.registrations++;
    }
    WinDisplay.fullscreen = uint8_t(fullscreen);
    WinDisplay.active = 1;
    WinDisplay.width = width;
    WinDisplay.height = height;
    // Both handshake words are reset before the thread exists, so a result from an earlier start
    // cannot be taken for this one.
    StartFailed = 0;
    StartEvent = 0;
    if (!createthread(mainwindowthread, 0, 1, 0, &WinThread)) {
        WinModule.registrations--;
        WinDisplay.active = 0;
        return 0;
    }
    while (!StartEvent && !StartFailed)
        winwait();
    if (StartFailed) {
        debugprintf(&WindowDebugLevel, 1, "[WIND] openmainwindow - no window could be made\n");
        // The failed thread must be finished before returning, or a quick second attempt could
        // have its state changed by the first.
        while (ThreadRunning)
            winwait();
        WinModule.registrations--;
        WinDisplay.active = 0;
        return 0;
    }
    setevent(StartEvent);
    // Waits for the thread to clear the event, after which WinDisplay.window is valid.
    while (StartEvent)
        winwait();
    if (fullscreen) {
        // The earlier setting is kept so that closemainwindow turns the screen saver on again only
        // if it was on before.
        WinModule.saverwason = plat_screensaverenabled();
        WinModule.saversaved = 1;
        plat_setscreensaver(false);
    } else {
        plat_raisewindow(WinDisplay.window);
        centremainwindow(width, height);
        WinModule.saversaved = 0;
    }
    return WinDisplay.window;
}

// Without an open window this only lowers the registration count, which never goes below 0. On the
// window thread it returns while the window still exists.
void closemainwindow() {
    if (WinDisplay.window) {
        debugprintf(&WindowDebugLevel, 4, "[WIND] closemainwindow\n");
        if (AudioFocusRoutine) {
            ERROR_SITE("win\\startup", "closemainwindow");
            MAIN_FatalExit("closemainwindow - YOU MUST SHUT DOWN AUDIO FIRST.  CALL SNDrestore()\n");
        }
        if (WinModule.saversaved && WinModule.saverwason)
            plat_setscreensaver(true);
        WinModule.saversaved = 0;
        debugprintf(&WindowDebugLevel, 4, "[WIND] stopping main window thread\n");
        sendwinmessage(WM_STOPTHREAD, 0, 0, 0);
        // The window thread cannot wait for itself; its loop ends after this
        // message.
        if (!plat_iswindowthread()) {
            // Waiting for the handle alone would be too early, since the thread clears it before
            // its last writes.
            while (WinDisplay.window || ThreadRunning)
                winwait();
            debugprintf(&WindowDebugLevel, 4, "[WIND] main window has closed\n");
        }
    }
    if (WinModule.registrations > 0)
        WinModule.registrations--;
}

// A null handler removes the entry and answers 0 if there was none. Replacing a handler needs no
// new slot, so it works even when the table is full.
int32_t setwinhandler(uint32_t message, WinHandler handler) {
    LockRecord *lock = createwinlock();
    enterlock(lock);
    int32_t answer = 1;
    int32_t at = findpair(message);
    if (!handler) {
        if (at < 0) {
            answer = 0;
        } else {
            // Gives the entry a message that sorts behind lower ones, then drops the last slot.
            // Removing 9 from 5, 9, 12 leaves 5, 12, 0x7FFFFFFF with a count of 2. The sort must
            // run before the count drops, or the entry would not reach the end.
            WinHandlerTable.pairs[at].message = 0x7FFFFFFF;
            sorttable();
            WinHandlerTable.count--;
        }
    } else if (at >= 0) {
        WinHandlerTable.pairs[at].handler = handler;
    } else if (WinHandlerTable.count >= WIN_MAXHANDLERS) {
        answer = 0;
    } else {
        WinHandlerTable.pairs[WinHandlerTable.count++] = {message, handler};
        sorttable();
    }
    leavelock(lock);
    return answer;
}

WinHandler getwinhandler(uint32_t message) {
    LockRecord *lock = createwinlock();
    enterlock(lock);
    int32_t at = findpair(message);
    WinHandler handler = at >= 0 ? WinHandlerTable.pairs[at].handler : nullptr;
    leavelock(lock);
    return handler;
}

// Finds and calls the handler while holding the lock, but lets go of its own hold before the
// default procedure. A handler that answers nonzero without writing a result makes the window
// answer 0.
uint32_t lib_windowproc(PlatWindow window, uint32_t message, uint32_t wparam, uint32_t lparam) {
    // Messages the system hands over directly (WM_DESTROY) come outside the
    // dispatch: take WinLock here too, so no one changes the table meanwhile.
    LockRecord *lock = createwinlock();
    enterlock(lock);
    int32_t at = findpair(message);
    WinHandler handler = at >= 0 ? WinHandlerTable.pairs[at].handler : nullptr;
    debugprintf(&WindowDebugLevel, handler ? 3 : 4, "MSG=%08x [%1x %08x %08x] %c\n", message, handler ? 1 : 0,
                wparam, lparam, handler ? '*' : ' ');
    uint32_t result = 0;
    bool handled = handler && handler(&WinDisplay, window, message, wparam, lparam, &result) != 0;
    leavelock(lock);
    return handled ? result : plat_defwindowproc(window, message, wparam, lparam);
}

// lparam comes before wparam here, the reverse of the platform calls below. The answer tells only
// whether the message was accepted for delivery, and is 0 when no window is open.
int32_t sendwinmessage(uint32_t message, uint32_t lparam, uint32_t wparam, int32_t nowait) {
    PlatWindow window = WinDisplay.window;
    debugprintf(&WindowDebugLevel, 3, "sendwinmessage(%08x, %08x, %08x, %d)\n", message, lparam, wparam, nowait);
    if (!window)
        return 0;
    bool ok = nowait ? plat_sendnotifymessage(window, message, wparam, lparam)
                     : plat_postmessage(window, message, wparam, lparam);
    if (!ok)
        debugprintf(&WindowDebugLevel, 3, "sendwinmessage = %d\n", int32_t(getsyserror() & 0xFFFF));
    return ok ? 1 : 0;
}

void setaudiofocus(AudioFocusFunc routine) { AudioFocusRoutine = routine; }

PlatWindow getmainwindow() { return WinDisplay.window; }

// Positions the client area, not the outer frame, and does nothing for a full-screen window.
void movemainwindow(int32_t x, int32_t y, int32_t width, int32_t height) {
    PlatWindow window = WinDisplay.window;
    if (!window || WinDisplay.fullscreen)
        return;
    plat_setclientrect(window, x, y, width, height);
    WinDisplay.clientx = x;
    WinDisplay.clienty = y;
    WinDisplay.width = width;
    WinDisplay.height = height;
}

void centremainwindow(int32_t width, int32_t height) {
    int32_t sw = 0, sh = 0;
    plat_screensize(&sw, &sh);
    // On a 1920 by 1080 screen a 640 by 480 window lands at 640,300. A window larger than the
    // screen gets a negative origin.
    movemainwindow((sw - width) / 2, (sh - height) / 2, width, height);
}

// Takes a position relative to the client area; the cursor stays put if the window's origin cannot
// be read.
void movecursorto(WinDisplayRecord *display, int32_t x, int32_t y) {
    int32_t ox = 0, oy = 0;
    if (!display || !plat_clientorigin(display->window, &ox, &oy))
        return;
    plat_setcursorpos(ox + x, oy + y);
}

void setkeyhook(int32_t mode, KeyHookFunc callback) {
    KeyHookMode = mode;
    KeyHookCallback = callback;
    // The filter is installed once, after the mode and callback are stored, so its first call
    // already sees them. Later calls only swap those two.
    if (!WinModule.keyhookwanted) {
        WinModule.keyhookwanted = 1;
        plat_setkeyfilter(lib_keyhook);
        WinModule.keyhookinstalled = 1;
    }
}

// Answers 0 for keys it leaves alone. With a nonzero mode and Alt down, only the combinations in
// the first branch count, so Alt with a Windows key answers 0. Ctrl+Alt+Escape reports 56 and 1 in
// that mode, but 29 and 1 when the mode is 0.
int32_t lib_keyhook(uint32_t vk, uint32_t lparam) {
    if (!WinDisplay.active)
        return 0;
    int32_t modifier, key;
    bool alt = (lparam >> 29) & 1;
    bool ctrl = plat_keyheld(VK_CONTROL);
    if (KeyHookMode && alt) {
        if (vk == VK_TAB)
            modifier = 56, key = 15;
        else if (vk == VK_ESCAPE)
            modifier = 56, key = 1;
        else if (vk == VK_SPACE && ctrl)
            modifier = 56, key = 57;
        else
            return 0;
    } else if (ctrl) {
        if (vk != VK_ESCAPE)
            return 0;
        modifier = 29, key = 1;
    } else if (vk == VK_LWIN || vk == VK_RWIN || vk == VK_APPS || vk == VK_SNAPSHOT) {
        // These keys are reported with modifier 0 and their virtual key code, unlike the other
        // branches, which pass fixed numbers.
        modifier = 0, key = int32_t(vk);
    } else {
        return 0;
    }
    KeyHookFunc callback = KeyHookCallback;
    if (callback)
        return callback(modifier, key) ? 1 : 0;
    // Without a callback a matched key still counts as taken.
    return 1;
}

void windowsexittask() {
    debugprintf(&WindowDebugLevel, 1, "System task forcing exit.\n");
    if (ReleaseCurrentWindowHook)
        ReleaseCurrentWindowHook();
#ifdef WIN_HAVE_SYSTASK
    // Removed before exiting so that system tasks run during the exit cannot start it again.
    removesystemtask(&ExitTask::run);
#endif
    exitprogram();
}
