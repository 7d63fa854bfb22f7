// The driver library: loading it by name from the program's folder, the
// start-up, the hand-shake that starts and stops it on the main window's
// thread, focus changes and the shut-down.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "cmn/abort.h"
#include "cmn/debug.h"
#include "cmn/ticks.h"
#include "drivers/sounddriver.h"
#include "mix/effects.h"
#include "mix/mixer.h"
#include "mix/sound.h"
#include "win/mainwin.h"
#include "win/threads.h"
#include "win/timer.h"

SndLibState SndLib{};

namespace {

// The name list is expanded twice, here to declare one untyped pointer per entry and in
// iSNDloaddll to fill it, so an entry added to the list becomes a required symbol of the driver as
// well.
struct DriverEntries {
#define X(field, name) void *field;
    SNDDRV_ENTRY_NAMES
#undef X
};

// A non-null library means the driver is loaded. The entry table is then complete, because
// iSNDloaddll stores it only once every symbol was found, while capture and output are optional
// and may be null even then.
struct SndDriverState {
    void *library;
    DriverEntries entry;
    SndCaptureEntry capture;
    SndOutputEntry output;
    int32_t requestedmode, acceptedmode;
    uint16_t rate;
    // The window thread writes status and done while another thread polls them in handshake(),
    // hence the atomics. Status is stored first, so a waiter that sees done set reads the result
    // of the finished request.
    std::atomic<int32_t> status{0};
    std::atomic<int32_t> done{0};
    // exitregistered is never cleared, so repeated start-ups add one exit handler only. The other
    // two are cleared whenever the timer service and the focus handler are taken away.
    bool exitregistered, timerset, focusset;
};
SndDriverState Drv;

char DriverFolder[512] = "";
char DriverName[64] = "kxcsnd";

// Nothing checks the cast: F must be the exact signature of the field passed in. The version
// comparison in iSNDloaddll is what ties these types to the loaded library.
template <typename F>
F entry(void *p) {
    return reinterpret_cast<F>(p);
}

// Declared apart from its definition because GCC accepts the attribute in this position on a
// declaration but not on a definition. It lets the compiler check the arguments against the
// format.
void report(const char *function, const char *format, ...) __attribute__((format(printf, 2, 3)));
void report(const char *function, const char *format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    seterrorsite("mix\\sdriver", function, __LINE__);
    // The finished text goes through "%s", so a percent sign inside it is not read as a format a
    // second time.
    MAIN_FatalExit("%s", text);
}

// The callbacks the driver gets.
void driverabort(const char *format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ERROR_SITE("mix\\sdriver", "driver");
    MAIN_FatalExit("%s", text);
}
void driverconsole(const char *format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    consoleprintf("%s", text);
}
void driverdebug(const char *format, ...) {
    va_list args;
    va_start(args, format);
    vfprintf(stdout, format, args);
    va_end(args);
}
void driverserver() {
    // The pointer is read at each call, so the driver can keep this one callback while
    // SndLib.server is set or replaced.
    if (SndLib.server)
        SndLib.server();
}

// Each timer service tick: the driver's serve under the library lock.
void servicetick() {
    // The pointer is read once, so that the enter and the leave use the same record.
    LockRecord *lock = SndLib.lock;
    if (!lock || !Drv.entry.serve)
        return;
    enterlock(lock);
    entry<SndServeEntry>(Drv.entry.serve)();
    leavelock(lock);
}

const char *programfolder() {
    static char folder[512];
    // readlink writes no terminator, so one byte is held back for it. A result of "/opt/game/run"
    // ends up as "/opt/game".
    ssize_t n = readlink("/proc/self/exe", folder, sizeof folder - 1);
    if (n <= 0)
        return ".";
    folder[n] = 0;
    char *slash = strrchr(folder, '/');
    if (slash)
        *slash = 0;
    return folder;
}

int32_t rateofmode(int32_t mode) {
    // The whole masked value is compared, so the mode must carry exactly one rate flag. With none
    // or several the answer is 0, which messageinit refuses as SND_INVALID.
    switch (mode & SNDCAP_RATES) {
    case SNDCAP_22050: return 22050;
    case SNDCAP_16000: return 16000;
    case SNDCAP_32000: return 32000;
    case SNDCAP_44100: return 44100;
    case SNDCAP_11025: return 11025;
    }
    return 0;
}

// The window thread's half of the hand-shake: lParam 0 starts the driver,
// 1 stops it.
uint32_t messageinit(WinDisplayRecord *, PlatWindow, uint32_t, uint32_t, uint32_t lparam, uint32_t *) {
    if (lparam == 0) {
        // Each later step runs only while status is still 0, so the first failure is the one that
        // is reported.
        int32_t status = 0;
        PlatWindow window = getmainwindow();
        if (!window) {
            report("iSNDmessageinit", "iSNDmessageinit - MAIN WINDOW HANDLE IS INVALID.\n");
            status = SND_ORDER;
        } else {
            int32_t caps = entry<SndCapsEntry>(Drv.entry.caps)(window);
            // No device at all is a failure, not a start.
            if (caps <= 0)
                status = caps < 0 ? caps : SND_NODRIVER;
        }
        if (status == 0) {
            Drv.rate = uint16_t(rateofmode(Drv.requestedmode));
            if (!Drv.rate) {
                report("iSNDmessageinit", "SNDinit - NO VALID RATE PASSED IN.\n");
                status = SND_INVALID;
            }
        }
        if (status == 0) {
            if (!Drv.exitregistered) {
                Drv.exitregistered = true;
                // Only from the main thread: an exit on the service thread
                // (a fatal message while mixing) cannot wait for itself.
                std::atexit([] {
                    if (isthread(nullptr))
                        SNDrestore();
                });
            }
            // The mixer is made ready before the driver starts, because from then on the driver
            // may call iSNDmixfill, and iSNDmixblock writes nothing until an output converter has
            // been chosen.
            iSNDmixinit(Drv.requestedmode & SNDCAP_FORMATS, iSNDfreechan);
            status = entry<SndStartEntry>(Drv.entry.start)(Drv.requestedmode, window);
            if (status >= 0) {
                Drv.acceptedmode = Drv.requestedmode;
                if (!Drv.timerset) {
                    settimerservice(servicetick);
                    Drv.timerset = true;
                }
                if (!Drv.focusset) {
                    setaudiofocus(audiofocushandler);
                    Drv.focusset = true;
                }
                // Any non-negative answer from the driver counts as success and is reduced to 0.
                status = 0;
            }
        }
        Drv.status = status;
    } else {
        // The timer service and the focus handler go first, since both servicetick and
        // audiofocushandler call into the driver that is about to be stopped.
        settimerservice(nullptr);
        setaudiofocus(nullptr);
        Drv.timerset = Drv.focusset = false;
        if (Drv.entry.stop)
            entry<SndStopEntry>(Drv.entry.stop)();
        Drv.status = 0;
    }
    // Set last, as this releases the thread waiting in handshake().
    Drv.done = 1;
    return 1;
}

// Runs the hand-shake: on the window thread at once, else through the
// window's queue, waiting at most five seconds for the window thread.
int32_t handshake(uint32_t lparam) {
    // Cleared before the request goes out; a 1 left from the previous hand-shake would end the
    // wait at once.
    Drv.done = 0;
    uint32_t result = 0;
    // The window thread must not queue the request and wait, because it would be waiting for
    // itself until the time ran out.
    if (plat_iswindowthread()) {
        messageinit(&WinDisplay, getmainwindow(), SND_MESSAGE, 0, lparam, &result);
        return 1;
    }
    if (!sendwinmessage(SND_MESSAGE, lparam, 0, 0))
        return 0;
    // A steady clock keeps the limit at five seconds even if the system time is changed meanwhile.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!Drv.done.load()) {
        if (std::chrono::steady_clock::now() > until)
            return 0;
        threadsleep(0);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return 1;
}

}  // namespace

void SNDsetdriverfolder(const char *folder) {
    // A null folder is stored as an empty string, for which iSNDloaddll uses programfolder(). A
    // change has no effect on a driver that is already loaded.
    snprintf(DriverFolder, sizeof DriverFolder, "%s", folder ? folder : "");
}

void SNDsetdrivername(const char *name) { snprintf(DriverName, sizeof DriverName, "%s", name ? name : ""); }

// Loads the driver once; further calls answer 0 without doing anything. Every failure closes the
// library again and leaves Drv untouched, so a later call starts afresh.
int32_t iSNDloaddll() {
    if (Drv.library)
        return 0;
    // A name is a name, never a path: the driver comes from the program's folder only.
    bool named = DriverName[0] && !strchr(DriverName, '/') && !strchr(DriverName, '\\');
    // Large enough for the longest parts: 511 characters of folder, 4 for "/lib", 63 of name, 3
    // for ".so" and the terminator make 582.
    char path[640];
    snprintf(path, sizeof path, "%s/lib%s.so", DriverFolder[0] ? DriverFolder : programfolder(), DriverName);
    // RTLD_NOW makes an unresolved symbol fail here instead of at its first call in the middle of
    // playing; RTLD_LOCAL keeps the driver's names out of later symbol lookups.
    void *library = named ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (!library) {
        fprintf(stderr, "[SND] %s: %s\n", path, named ? dlerror() : "not a driver name");
        report("iSNDloaddll",
               "iSNDloaddll - COULDN'T LOAD/FIND KXCSND.DLL. THIS SHOULD BE IN THE SAME DIRECTORY AS THE GAME.\n");
        return SND_NODRIVER;
    }
    // The version is asked for before anything else is called, since the other signatures can be
    // relied on only when it matches.
    auto version = reinterpret_cast<SndDllVersionEntry>(dlsym(library, "iSNDdllversion"));
    if (!version) {
        dlclose(library);
        report("iSNDloaddll", "iSNDloaddll - COULDN'T FIND iSNDdllversion.\n");
        return SND_NODRIVER;
    }
    int32_t found = version();
    // Only an exact match passes, so a higher minor number is refused too. The message prints the
    // high and low halves: 0x00020005 would read 2.5.
    if (found != SNDDRV_VERSION) {
        dlclose(library);
        report("iSNDloaddll", "iSNDloaddll - KXCSND.DLL VERSION MISMATCH. REQUIRED %i.%i, FOUND %i.%i.\n",
               SNDDRV_VERSION >> 16, SNDDRV_VERSION & 0xFFFF, found >> 16, found & 0xFFFF);
        return SND_VERSION;
    }
    auto setfunctions = reinterpret_cast<SndSetFunctionsEntry>(dlsym(library, "iSNDdirectsetfunctions"));
    DriverEntries e{};
    bool complete = setfunctions != nullptr;
// Every symbol is looked up even after one has failed; a single null is enough to leave complete
// false.
#define X(field, name)                                                                                      \
    e.field = dlsym(library, name);                                                                         \
    complete = complete && e.field != nullptr;
    SNDDRV_ENTRY_NAMES
#undef X
    if (!complete) {
        dlclose(library);
        report("iSNDloaddll",
               "iSNDloaddll - COULDN'T LOAD/FIND KXCSND.DLL. THIS SHOULD BE IN THE SAME DIRECTORY AS THE GAME.\n");
        return SND_NODRIVER;
    }
    // The driver receives its callbacks before Drv.library is set, and so before any entry in the
    // table can be called through Drv.
    setfunctions(iSNDmixfill, iSNDfreechan, driverabort, driverconsole, driverserver, driverdebug, iSNDdirvector,
                 iSNDconvertsample);
    Drv.library = library;
    Drv.entry = e;
    // A driver without these two still loads; iSNDcapture and SNDoutputname test for null.
    Drv.capture = reinterpret_cast<SndCaptureEntry>(dlsym(library, "iSNDdirectcapture"));
    Drv.output = reinterpret_cast<SndOutputEntry>(dlsym(library, "iSNDdirectoutput"));
    return 0;
}

void iSNDunloaddll() {
    if (!Drv.library)
        return;
    dlclose(Drv.library);
    Drv.library = nullptr;
    // The pointers refer to code that dlclose may have unmapped. Nulling them turns the
    // iSNDdriver... wrappers below into no-ops.
    Drv.entry = {};
    Drv.capture = nullptr;
    Drv.output = nullptr;
}

// Loads the driver if needed and leaves it loaded. Any load failure, a version mismatch included,
// is answered as SND_NODRIVER.
int32_t SNDcaps(int32_t) {
    if (iSNDloaddll() < 0)
        return SND_NODRIVER;
    PlatWindow window = getmainwindow();
    if (!window) {
        report("SNDcaps", "SNDcaps - MAIN WINDOW HANDLE IS INVALID.\n");
        return SND_ORDER;
    }
    int32_t caps = entry<SndCapsEntry>(Drv.entry.caps)(window);
    // Only a positive answer is marked with the extra 0x10000; 0 and the driver's negative codes
    // pass through unchanged.
    return caps > 0 ? caps + 0x10000 : caps;
}

int32_t SNDsetvoices(int32_t count) {
    if (SndLib.initialised) {
        report("SNDsetvoices", "SNDsetvoices - DO NOT CALL WHILE LIBRARY INITIALIZED.\n");
        return 0;
    }
    // A refused count leaves the earlier setting in place. Zero can never be stored here, which
    // matters because SNDinit reads 0 as "not set" and chooses 16.
    if (count < 1 || count > SND_VOICES) {
        report("SNDsetvoices", "SNDsetvoices - MAX VOICES OUT OF RANGE.\n");
        return 0;
    }
    SndLib.maxvoices = uint8_t(count);
    return 0;
}

// Reduces the wanted flags to one format, one rate and perhaps 3D, all supported by the driver.
// The answer is 0 when that cannot be done.
int32_t iSNDverifymode(int32_t flags, int32_t) {
    int32_t caps = SNDcaps(0);
    if (caps < 0)
        return 0;
    // -1 asks for whatever the driver offers, except 3D, which has to be requested by its flag.
    if (flags == -1)
        flags = caps & ~SNDCAP_3D;
    int32_t m = flags & caps;
    if (!(m & SNDCAP_FORMATS)) {
        report("iSNDverifymode", "SNDinit - NO FORMAT FLAG WAS SET, OR FORMAT IS NOT SUPPORTED BY HARDWARE.\n");
        return 0;
    }
    if (!(m & SNDCAP_RATES)) {
        report("iSNDverifymode", "SNDinit - NO RATE FLAG WAS SET, OR RATE IS NOT SUPPORTED BY HARDWARE.\n");
        return 0;
    }
    // Both lists are in order of preference and the first match wins. If 16-bit stereo and mono
    // are possible at 22050 and 44100, the mode becomes 16-bit stereo at 22050.
    int32_t mode = 0;
    for (int32_t f : {SNDCAP_16STEREO, SNDCAP_8STEREO, SNDCAP_16MONO, SNDCAP_8MONO})
        if (m & f) {
            mode = f;
            break;
        }
    for (int32_t r : {SNDCAP_22050, SNDCAP_32000, SNDCAP_16000, SNDCAP_44100, SNDCAP_11025, SNDCAP_RATE0})
        if (m & r) {
            mode |= r;
            break;
        }
    if ((flags & SNDCAP_3D) && (caps & SNDCAP_3D))
        mode |= SNDCAP_3D;
    return mode;
}

int32_t iSNDinit(int32_t mode) {
    int32_t loaded = iSNDloaddll();
    if (loaded < 0)
        return loaded;
    if (TIMERHZ.load() == 0) {
        report("iSNDinit", "SNDinit - KXC TIMER MUST BE INITIALIZED BEFORE SNDINIT.\n");
        return SND_ORDER;
    }
    if (!getmainwindow()) {
        report("iSNDinit", "SNDinit - MAIN WINDOW MUST BE PRESENT BEFORE SNDINIT AND FOR DURATION OF ALL AUDIO USE.\n");
        return SND_ORDER;
    }
    // messageinit takes the mode from Drv and not from the message, so it must be stored, and the
    // handler installed, before the hand-shake begins.
    Drv.requestedmode = mode;
    setwinhandler(SND_MESSAGE, messageinit);
    if (!handshake(0))
        return SND_ORDER;
    return Drv.status;
}

int32_t SNDinit(int32_t flags, int32_t ignored) {
    if (SndLib.initialised)
        return 0;
    if (SndLib.maxvoices == 0)
        SndLib.maxvoices = 16;
    SndLib.server = iSNDserver;
    // Needed before the driver starts, because servicetick skips its work while there is no lock.
    if (!SndLib.lock)
        SndLib.lock = alloclock();
    SndLib.serverticks = 0;
    SndLib.spare = 0;
    SndLib.mastervolume = 127;
    for (SndVoice &v : SndVoices)
        v = SndVoice{};
    for (SndChannel &c : SndChannels)
        c = SndChannel{};
    // A mode of 0 is not tested here; it travels on to messageinit, where it yields no rate and
    // the start is refused.
    int32_t mode = iSNDverifymode(flags, ignored);
    int32_t status = iSNDinit(mode);
    if (status < 0) {
        // After a hand-shake that timed out, the window thread may still have completed the start.
        // So everything is undone here, the hooks before the library they call into.
        if (Drv.timerset || Drv.focusset) {
            settimerservice(nullptr);
            setaudiofocus(nullptr);
            Drv.timerset = Drv.focusset = false;
        }
        if (Drv.entry.stop)
            entry<SndStopEntry>(Drv.entry.stop)();
        iSNDunloaddll();
        freelock(SndLib.lock);
        SndLib.lock = nullptr;
        return status;
    }
    SndLib.initialised = 1;
    // An effect bus set up before the start is built now, for the rate in force.
    iSNDfxlibrarystarted();
    return 0;
}

void audiofocushandler(int32_t active) {
    // Runs on the window thread, which never holds a drawing surface: the
    // main thread may hold one at that moment, which is no misuse of sound,
    // so the library's lock is taken without the surface check.
    struct FocusHold {
        FocusHold() {
            if (SndLib.lock) enterlock(SndLib.lock);
            SndLib.lockdepth++;
        }
        // Releases the lock on every way out, including the early returns below.
        ~FocusHold() { iSNDleaveaudio(); }
    } hold;
    if (!Drv.library)
        return;
    if (active) {
        PlatWindow window = getmainwindow();
        if (!window) {
            report("audiofocushandler", "audiofocushandler - MAIN WINDOW HANDLE IS INVALID.\n");
            return;
        }
        // Uses the mode of the last successful start. The mixer is not set up again, so its voices
        // carry on from where they stood.
        entry<SndStartEntry>(Drv.entry.start)(Drv.acceptedmode, window);
    } else {
        entry<SndStopEntry>(Drv.entry.stop)();
    }
}

int32_t SNDrestore() {
    if (!SndLib.initialised)
        return SND_NOTINIT;
    // The hooks and SNDstopall run while the library still counts as initialised and its lock
    // exists, since sound functions refuse to work afterwards.
    if (SndLib.crowdhook)
        SndLib.crowdhook();
    if (SndLib.streamhook)
        SndLib.streamhook();
    SNDstopall();
    if (SndLib.bankhook)
        SndLib.bankhook(-1);
    // Not under the lock: the window thread waits for the service thread,
    // which may be waiting for the lock.
    int32_t status = 0;
    if (getmainwindow() && handshake(1)) {
        status = Drv.status;
    } else {
        // With no window, or no answer from its thread, the same stop is carried out directly on
        // this thread.
        settimerservice(nullptr);
        setaudiofocus(nullptr);
        Drv.timerset = Drv.focusset = false;
        if (Drv.entry.stop)
            entry<SndStopEntry>(Drv.entry.stop)();
    }
    setwinhandler(SND_MESSAGE, nullptr);
    iSNDunloaddll();
    Drv.rate = 0;
    Drv.acceptedmode = 0;
    SndLib.initialised = 0;
    // Freed only after the timer service is gone and the driver is unloaded, as servicetick takes
    // this lock.
    freelock(SndLib.lock);
    SndLib.lock = nullptr;
    SndLib.lockdepth = 0;
    SndLib.clientcount = 0;
    for (SndClient &c : SndLib.clients)
        c = nullptr;
    return status;
}

// Zero until a start has chosen a rate and again after SNDrestore; iSNDplatformfxinit then falls
// back to 22050.
int32_t iSNDoutputrate() { return Drv.rate; }
int32_t iSNDacceptedmode() { return Drv.acceptedmode; }

uint32_t iSNDcapture(void *buffer, uint32_t bytes) {
    SndLockHold hold;
    return Drv.capture ? Drv.capture(buffer, bytes) : 0;
}

const char *SNDoutputname() {
    if (!SndLib.initialised || !Drv.output)
        return "";
    SndLockHold hold;
    const char *name = Drv.output();
    // Callers never get a null pointer; an unknown name is an empty string.
    return name ? name : "";
}

// This and the wrappers below do nothing while no driver is loaded, so the mixer and effect code
// can call them at any time.
void iSNDdriverstopbuf(int32_t channel) {
    if (Drv.entry.stopbuf)
        entry<SndStopBufEntry>(Drv.entry.stopbuf)(channel);
}
int32_t iSNDdriverfxinit(int32_t type, int32_t value1, int32_t value2) {
    return Drv.entry.fxinit ? entry<SndFxInitEntry>(Drv.entry.fxinit)(type, value1, value2) : 0;
}
void iSNDdriverfxlevel(int32_t channel, int32_t send) {
    if (Drv.entry.fxlevel)
        entry<SndChannelValueEntry>(Drv.entry.fxlevel)(channel, send);
}
void iSNDdrivervol(int32_t channel, int32_t volume) {
    if (Drv.entry.vol)
        entry<SndChannelValueEntry>(Drv.entry.vol)(channel, volume);
}
void iSNDdriverpos3d(int32_t channel, int32_t azimuth, int32_t elevation) {
    if (Drv.entry.pos3d)
        entry<SndPos3dEntry>(Drv.entry.pos3d)(channel, azimuth, elevation);
}
void iSNDdriverrate(int32_t channel, int32_t frequency) {
    if (Drv.entry.rate)
        entry<SndChannelValueEntry>(Drv.entry.rate)(channel, frequency);
}
