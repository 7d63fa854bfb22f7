// The SDL2 backend: a device opened for queued frames (no callback), so the
// producer decides when to mix and SDL only plays what it was given. With
// SDL_AUDIODRIVER=dummy or disk it runs without a sound card.
#ifdef VELMORA_HAVE_SDL2
#include <SDL.h>

#include "plat/audiobackend.h"

namespace {

SDL_AudioDeviceID Device = 0;
bool SubsystemUp = false;

bool available() {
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
    Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!Device) {
        *why = SDL_GetError();
        return false;
    }
    SDL_PauseAudioDevice(Device, 0);
    return true;
}

void close() {
    if (Device) {
        SDL_ClearQueuedAudio(Device);
        SDL_CloseAudioDevice(Device);
    }
    Device = 0;
    if (SubsystemUp)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SubsystemUp = false;
}

bool queue(const void *data, uint32_t bytes) { return Device && SDL_QueueAudio(Device, data, bytes) == 0; }

uint32_t queued() { return Device ? SDL_GetQueuedAudioSize(Device) : 0; }

uint32_t capture(void *, uint32_t) { return 0; }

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
};
#endif
