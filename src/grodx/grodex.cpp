#include "grodx/grodex.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmn/abort.h"
#include "cmn/debug.h"
#include "cmn/lock.h"
#include "cmn/systask.h"
#include "win/display.h"
#include "win/mainwin.h"
#include "win/threads.h"

GrodexDriverTableRecord GrodexDriverTable{};

namespace {

struct SlotRecord {
    void *library;
    GrodexDriverTableRecord table;
};

struct GrodexState {
    std::array<SlotRecord, GRODEX_SLOTS> slots{};
    int32_t current = 0;
    void *library = nullptr;
    uint8_t started = 0;
    bool exitregistered = false;
    int32_t present = 0;   // the window the driver asked to be shown, 0 none
    char folder[512] = "";
} G;

uint32_t cb_runtasks() { return runsystemtasks(0); }
void *cb_mainwindow() { return reinterpret_cast<void *>(getmainwindow()); }
int32_t cb_setwinhandler(uint32_t message, void *handler) {
    return setwinhandler(message, reinterpret_cast<WinHandler>(handler));
}
void *cb_getwinhandler(uint32_t message) { return reinterpret_cast<void *>(getwinhandler(message)); }
// There is no DirectDraw object to take over here; a driver shows its pages
// itself or asks the library to present them (notify 3).
int32_t cb_setdirectdraw(void *) { return 0; }
void cb_lock(int32_t flag) {
    if (!SurfaceLock)
        SurfaceLock = alloclock();
    if (flag)
        enterlock(SurfaceLock);
    else
        leavelock(SurfaceLock);
    SurfaceLockedFlag = flag;
}
// The driver's text is only ever data, never a format.
void cb_print(int32_t channel, const char *text) {
    if (!text)
        return;
    switch (channel) {
    case 0: MAIN_FatalExit("%s", text); break;
    case 1: consoleprintf("%s", text); break;
    case 2: fputs(text, stdout); break;
    case 3: fputs(text, stderr); break;
    default: break;
    }
}
int32_t cb_notify(int32_t kind, int32_t value) {
    if (kind == GRODEX_NOTIFY_CHANGED && DisplayChangeHook) {
        DisplayChangeHook();
        return 1;
    }
    // Shown by the library after the driver's call returns, never inside it.
    if (kind == GRODEX_NOTIFY_PRESENT) {
        if (value != 1 && value != 2)
            return 0;
        G.present = value;
        return 1;
    }
    return kind;
}

uint32_t hal_servicetask(uint32_t, uint32_t) {
    if (GrodexDriverTable.setstate)
        GrodexDriverTable.setstate(GRODEX_STATE_SERVICE, 0);
    return 0;
}

// Only on the main thread: the exit list can run on the window thread while
// the main thread still draws through the driver.
void hal_atexit() {
    if (exitonmainthread())
        stophal(1);
}

int32_t slotnumber(int32_t n) { return n < 0 || n >= GRODEX_SLOTS ? 0 : n; }

// A name, never a path: the driver comes from the program's folder only.
bool barename(const char *name) {
    return name && name[0] && !strchr(name, '/') && !strchr(name, '\\') && strcmp(name, ".") && strcmp(name, "..");
}

const char *programfolder() {
    static char folder[512];
    ssize_t n = readlink("/proc/self/exe", folder, sizeof folder - 1);
    if (n <= 0)
        return ".";
    folder[n] = 0;
    if (char *slash = strrchr(folder, '/'))
        *slash = 0;
    return folder;
}

void *load(const char *name) {
    char path[1024];
    // A path cut short would name some other file.
    int n = snprintf(path, sizeof path, "%s/lib%s.so", G.folder[0] ? G.folder : programfolder(), name);
    if (n < 0 || size_t(n) >= sizeof path)
        return nullptr;
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

GrodexCallbackTable GrodexCallbacks{cb_runtasks, cb_mainwindow, cb_setwinhandler, cb_getwinhandler,
                                    cb_setdirectdraw, cb_lock, cb_print, cb_notify};

int32_t GRODEX_takepresent() {
    int32_t n = G.present;
    G.present = 0;
    return n;
}

void GRODEX_setdriverfolder(const char *folder) { snprintf(G.folder, sizeof G.folder, "%s", folder ? folder : ""); }

int32_t GRODEX_opendll(const char *name) {
    if (!barename(name))
        return 0;
    char dllname[512];
    snprintf(dllname, sizeof dllname, "%sz", name);
    void *library = load(dllname);
    if (!library) {
        char second[sizeof dllname + 2];
        snprintf(second, sizeof second, "%sa", dllname);
        library = load(second);
    }
    if (!library)
        return 0;
    G.library = library;
    auto &t = GrodexDriverTable;
#define X(field, type) t.field = reinterpret_cast<GrodexEntry<type>>(dlsym(library, "GRODEX_" #field));
    GRODEX_ENTRIES
#undef X
    if (t.setstate)
        t.setstate(GRODEX_STATE_VERSION, GRODEX_VERSION);
    if (t.about) {
        GrodexAbout *about = t.about();
        if (about && about->version != GRODEX_VERSION) {
            printf("GRODEX_opendll - DRIVER VERSION MISMATCH.\nLIBRARY WANTS 104. YOUR MODULE IS %d.\n"
                   "USING 103 WILL WORK EXCEPT FOR ABOUTDISPLAYMODES\n",
                   about->version);
            fflush(stdout);
            return 0;
        }
    }
    return 1;
}

// The live table takes slot 0's contents (all null unless slot 0 was saved)
// and the current slot keeps them; the current slot number stays, so a
// driver set after this is still saved where the last one was.
void GRODEX_closedll() {
    int32_t current = G.current;
    if (G.library)
        dlclose(G.library);
    G.library = nullptr;
    GRODEX_selectslot(0);
    G.current = current;
    GRODEX_saveslot(current);
}

int32_t GRODEX_setdriver(const char *name) {
    if (!name)
        return 0;
    if (name[0] == '!')
        ++name;
    else if (const char *env = getenv("GRODEX_DRIVERNAME"); env && env[0])
        name = env;
    if (G.current == 0)
        G.current = 1;
    GRODEX_closedll();
    return GRODEX_opendll(name);
}

void GRODEX_selectslot(int32_t n) {
    n = slotnumber(n);
    G.current = n;
    G.library = G.slots[n].library;
    GrodexDriverTable = G.slots[n].table;
}

void GRODEX_saveslot(int32_t n) {
    n = slotnumber(n);
    G.slots[n].library = G.library;
    G.slots[n].table = GrodexDriverTable;
}

int32_t GRODEX_getslot() { return G.current; }
int32_t GRODEX_slotcount() { return GRODEX_SLOTS; }
int32_t GRODEX_loaded() { return G.library != nullptr; }
int32_t halstarted() { return G.started; }

int32_t starthal(int32_t windowed) {
    int32_t width = DisplayWidth.load(), height = DisplayHeight.load();
    if (!width) width = 640;
    if (!height) height = 480;
    if (G.started)
        return 1;
    auto &t = GrodexDriverTable;
    if (!t.setstate || !t.init || !t.restore)
        return 0;   // a driver must export these three
    if (!SurfaceLock)
        SurfaceLock = alloclock();
    if (!getmainwindow() && !openmainwindow(width, height, windowed == 0 ? 1 : 0))
        return 0;
    t.setstate(GRODEX_STATE_WINDOWED, windowed);
    t.setstate(GRODEX_STATE_MAINWINDOW, static_cast<GrodexValue>(getmainwindow()));
    t.setstate(GRODEX_STATE_CALLBACKS, reinterpret_cast<GrodexValue>(&GrodexCallbacks));
    if (!t.init()) {
        closemainwindow();
        return 0;
    }
    if (t.setstate(GRODEX_STATE_SERVICE, 0))
        addsystemtask(hal_servicetask, 1, 1);
    if (!G.exitregistered) {
        G.exitregistered = true;
        atexit(hal_atexit);
    }
    G.started = 1;
    return 1;
}

int32_t stophal(int32_t close) {
    if (!G.started)
        return 0;
    auto &t = GrodexDriverTable;
    if (t.setstate && t.setstate(GRODEX_STATE_SERVICE, 0))
        removesystemtask(hal_servicetask);
    if (t.restore)
        t.restore();
    if (close)
        closemainwindow();
    G.started = 0;
    return 0;
}

// The render-state cache.
namespace {
int32_t (*CachedSetState)(int32_t, GrodexValue) = nullptr;
}  // namespace

GrodexValue GrodexStateCache[GRODEX_STATES] = {0xFFFFFFFF};
GrodexValue (*GrodexGetState)(int32_t) = GRODEX_getstate;

// Ids outside the table are passed to the driver uncached and read as 0.
GrodexValue GRODEX_getstate(int32_t id) { return id >= 0 && id < GRODEX_STATES ? GrodexStateCache[id] : 0; }

int32_t GRODEX_setstatecached(int32_t id, GrodexValue value) {
    bool inside = id >= 0 && id < GRODEX_STATES;
    if (inside && GrodexStateCache[id] == value)
        return 1;
    if (!CachedSetState)
        return 0;
    int32_t answer = CachedSetState(id, value);
    if (answer && inside)
        GrodexStateCache[id] = value;
    return answer;
}

void GRODEX_cachestates() {
    if (CachedSetState)
        return;
    CachedSetState = GrodexDriverTable.setstate;
    GrodexDriverTable.setstate = GRODEX_setstatecached;
}

void GRODEX_uncachestates() {
    if (!CachedSetState)
        return;
    GrodexDriverTable.setstate = CachedSetState;
    CachedSetState = nullptr;
}

void *GRODEX_symbol(const char *name) { return G.library ? dlsym(G.library, name) : nullptr; }
