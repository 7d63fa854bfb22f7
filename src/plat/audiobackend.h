// What a sound output backend provides to the common layer. Only the plat
// layer includes this.
#pragma once
#include "plat/audio.h"

struct PlatAudioBackend {
    const char *name;
    bool realtime;                 // plays at the device's pace
    bool (*available)();
    // false with a reason in *why (a static text or one the backend keeps)
    bool (*open)(const PlatAudioFormat *fmt, const char **why);
    void (*close)();
    bool (*queue)(const void *data, uint32_t bytes);
    uint32_t (*queued)();
    uint32_t (*capture)(void *buffer, uint32_t maxbytes);   // 0 where nothing is kept
    const char *(*detail)();       // what plays the frames, "" when nothing more is known
};
extern const PlatAudioBackend CaptureAudioBackend;
#ifdef VELMORA_HAVE_SDL2
extern const PlatAudioBackend SdlAudioBackend;
#endif
