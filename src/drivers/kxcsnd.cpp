// The sound driver library: plays the program's mixed frames through the
// platform's sound output. The program's timer service thread calls serve
// once per timer tick with the audio lock held; serve runs the program's
// 100 Hz server and then mixes the frames one tick of output needs (and,
// on a device, enough to keep its queue between a low and a high mark).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "drivers/sounddriver.h"
#include "plat/audio.h"

#ifndef KXCSND_VERSION
#define KXCSND_VERSION SNDDRV_VERSION
#endif

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct DriverState {
    SndRenderFunc render;
    SndServerFunc server;
    SndPrintFunc debug;
    int32_t rate, bytesperframe;
    int32_t carry;       // hundredths of a frame left over from the previous tick
    int32_t mode;        // the mode the output runs in
    bool started;
    // The output the first start found. A restart after a focus change
    // takes the same one rather than looking for a device again: a machine
    // without one would hold the window's thread in the audio libraries'
    // search every time the window came to the front.
    char backend[16];
    char output[96];
};
DriverState Drv{};

constexpr int32_t CHUNK = 1024;   // frames mixed per render call
uint8_t Buffer[CHUNK * 4];

int32_t rateofmode(int32_t mode) {
    switch (mode & SNDCAP_RATES) {
    case SNDCAP_11025: return 11025;
    case SNDCAP_16000: return 16000;
    case SNDCAP_22050: return 22050;
    case SNDCAP_32000: return 32000;
    case SNDCAP_44100: return 44100;
    }
    return 0;
}

void mix(int32_t frames) {
    while (frames > 0) {
        int32_t n = frames < CHUNK ? frames : CHUNK;
        Drv.render(Buffer, n);
        plat_audioqueue(Buffer, uint32_t(n * Drv.bytesperframe));
        frames -= n;
    }
}

}  // namespace

EXPORT int32_t iSNDdllversion() { return KXCSND_VERSION; }

EXPORT void iSNDdirectsetfunctions(SndRenderFunc render, SndFreeChanFunc, SndPrintFunc, SndPrintFunc,
                                   SndServerFunc server, SndPrintFunc debug, SndDirectionFunc, SndConvertFunc) {
    Drv.render = render;
    Drv.server = server;
    Drv.debug = debug;
    Drv.backend[0] = 0;
}

// VELMORA_AUDIO=none asks for no sound at all: no device is offered.
EXPORT int32_t iSNDdirectcaps(uint32_t) {
    const char *want = getenv("VELMORA_AUDIO");
    if (want && strcmp(want, "none") == 0)
        return 0;
    return SNDCAP_FORMATS | SNDCAP_11025 | SNDCAP_16000 | SNDCAP_22050 | SNDCAP_32000 | SNDCAP_44100;
}

EXPORT int32_t iSNDdirectstart(int32_t mode, uint32_t) {
    // Regaining focus starts the driver again; output that is running in
    // that mode already goes on as it is.
    if (Drv.started && mode == Drv.mode && plat_audioisopen())
        return 0;
    if (Drv.started)
        plat_audioclose();
    Drv.started = false;
    PlatAudioFormat fmt{};
    fmt.rate = rateofmode(mode);
    fmt.channels = (mode & (SNDCAP_8STEREO | SNDCAP_16STEREO)) ? 2 : 1;
    fmt.bits = (mode & (SNDCAP_16MONO | SNDCAP_16STEREO)) ? 16 : 8;
    if (!fmt.rate || !(mode & SNDCAP_FORMATS) || !Drv.render)
        return -1;
    if (!plat_audioopen(Drv.backend[0] ? Drv.backend : nullptr, &fmt)) {
        if (Drv.debug)
            Drv.debug("kxcsnd: %s\n", plat_audioerror());
        return -1;
    }
    snprintf(Drv.backend, sizeof Drv.backend, "%s", plat_audiobackendname());
    const char *detail = plat_audiodetail();
    snprintf(Drv.output, sizeof Drv.output, detail[0] ? "%s (%s)" : "%s", Drv.backend, detail);
    Drv.mode = mode;
    Drv.rate = fmt.rate;
    Drv.bytesperframe = fmt.channels * fmt.bits / 8;
    Drv.carry = 0;
    Drv.started = true;
    if (plat_audiorealtime()) {
        // A little silence ahead, so the first ticks' lateness is not heard.
        memset(Buffer, fmt.bits == 8 ? 0x80 : 0, sizeof Buffer);
        int32_t ahead = fmt.rate / 25;
        while (ahead > 0) {
            int32_t n = ahead < CHUNK ? ahead : CHUNK;
            plat_audioqueue(Buffer, uint32_t(n * Drv.bytesperframe));
            ahead -= n;
        }
    }
    return 0;
}

EXPORT void iSNDdirectstop() {
    if (Drv.started)
        plat_audioclose();
    Drv.started = false;
}

EXPORT int32_t iSNDdirectfxinit(int32_t, int32_t, int32_t) { return 0; }

EXPORT void iSNDdirectserve() {
    if (Drv.server)
        Drv.server();
    if (!Drv.started || !Drv.render)
        return;
    Drv.carry += Drv.rate;
    int32_t due = Drv.carry / 100;
    Drv.carry %= 100;
    if (plat_audiorealtime()) {
        int32_t queued = int32_t(plat_audioqueued() / uint32_t(Drv.bytesperframe));
        int32_t low = Drv.rate / 25, high = Drv.rate / 5;
        if (queued > high)
            due = 0;   // the device is behind the timer: let it catch up
        else if (queued + due < low)
            due = low - queued;   // it ran dry (a late tick): refill to the low mark
    }
    mix(due);
}

EXPORT int32_t iSNDdirectcreate3dbuf(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const void *) { return 0; }
EXPORT void iSNDdirectremovebuf(int32_t) {}
EXPORT int32_t iSNDdirectplay3d(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return -1; }
EXPORT void iSNDdirectpos3d(int32_t, int32_t, int32_t) {}
EXPORT void iSNDdirectvol(int32_t, int32_t) {}
EXPORT void iSNDdirectfxlevel(int32_t, int32_t) {}
EXPORT void iSNDdirectrate(int32_t, int32_t) {}
EXPORT void iSNDdirectstopbuf(int32_t) {}
EXPORT int32_t iSNDdirectmixlatency() { return 0; }
EXPORT int32_t iSNDdirectrecordstart(int32_t, int32_t, int32_t, int32_t) { return -1; }
EXPORT int32_t iSNDdirectrecordpacket(void *) { return -1; }
EXPORT void iSNDdirectrecordstop() {}

// Beyond the entry points: what the output plays through, such as
// "sdl (pulseaudio)" or "capture (kept, not heard)"; "" while stopped.
EXPORT const char *iSNDdirectoutput() { return Drv.started ? Drv.output : ""; }

EXPORT uint32_t iSNDdirectcapture(void *buffer, uint32_t bytes) { return plat_audiocapture(buffer, bytes); }
