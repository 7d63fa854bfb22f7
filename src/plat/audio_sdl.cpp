// The SDL2 backend: a device opened for queued frames (no callback), so the
// producer decides when to mix and SDL only plays what it was given. With
// SDL_AUDIODRIVER=dummy or disk it runs without a sound card.
#ifdef VELMORA_HAVE_SDL2
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plat/audiobackend.h"

namespace {

SDL_AudioDeviceID Device = 0;
bool SubsystemUp = false;
char Detail[64] = "";

// The audio libraries under SDL (ALSA's above all) print their own
// complaints to stderr when they find no device: a machine without sound
// would greet its user with a page of them. While SDL looks for a device,
// stderr goes to a scratch file; afterwards what others wrote there meanwhile
// is passed on, and the libraries' lines only when VELMORA_AUDIO_DEBUG is set.
struct QuietStderr {
    int saved = -1;
    FILE *scratch = nullptr;
    QuietStderr() {
        const char *debug = getenv("VELMORA_AUDIO_DEBUG");
        if (debug && debug[0] && strcmp(debug, "0") != 0)
            return;
        scratch = tmpfile();
        if (!scratch)
            return;
        fflush(stderr);
        saved = dup(2);
        if (saved < 0 || dup2(fileno(scratch), 2) < 0) {
            if (saved >= 0)
                ::close(saved);
            saved = -1;
            fclose(scratch);
            scratch = nullptr;
        }
    }
    ~QuietStderr() {
        if (saved < 0)
            return;
        fflush(stderr);
        dup2(saved, 2);
        ::close(saved);
        rewind(scratch);
        char line[1024];
        while (fgets(line, sizeof line, scratch))
            if (strncmp(line, "ALSA lib ", 9) != 0)
                fputs(line, stderr);
        fclose(scratch);
    }
};

bool available() {
    QuietStderr quiet;
    if (!SubsystemUp && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
        SubsystemUp = true;
    return SubsystemUp;
}

bool open(const PlatAudioFormat *fmt, const char **why) {
    SDL_AudioSpec want{}, have{};
    want.freq = fmt->rate;
    want.format = fmt->bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = uint8_t(fmt->channels);
    want.samples = 512;
    want.callback = nullptr;   // queued
    {
        QuietStderr quiet;
        Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    if (!Device) {
        static char reason[256];
        snprintf(reason, sizeof reason, "%s", SDL_GetError());
        *why = reason;
        // Taken down again: SDL's device watch would go on asking the
        // audio libraries (and they on complaining) for as long as it ran.
        QuietStderr quiet;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SubsystemUp = false;
        return false;
    }
    const char *driver = SDL_GetCurrentAudioDriver();
    snprintf(Detail, sizeof Detail, "%s", driver ? driver : "");
    SDL_PauseAudioDevice(Device, 0);
    return true;
}

void close() {
    if (Device) {
        SDL_ClearQueuedAudio(Device);
        SDL_CloseAudioDevice(Device);
    }
    Device = 0;
    Detail[0] = 0;
    if (SubsystemUp)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SubsystemUp = false;
}

bool queue(const void *data, uint32_t bytes) { return Device && SDL_QueueAudio(Device, data, bytes) == 0; }

uint32_t queued() { return Device ? SDL_GetQueuedAudioSize(Device) : 0; }

uint32_t capture(void *, uint32_t) { return 0; }

const char *detail() { return Detail; }

}  // namespace

const PlatAudioBackend SdlAudioBackend = {
    .name = "sdl",
    .realtime = true,
    .available = available,
    .open = open,
    .close = close,
    .queue = queue,
    .queued = queued,
    .capture = capture,
    .detail = detail,
};
#endif
