/*
 * Passes sound output calls on to at most one open backend, which plat_audioopen picks from a
 * fixed table. The pointer to it is the shared state: under Guard, calls go through it, or answer
 * false, 0 or an empty string while it is null. An open first closes the former backend, then
 * checks the format, then tries one named backend or the whole table. Error keeps the latest
 * failure's text until the next open clears it.
 */
#include "plat/audio.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "plat/audiobackend.h"

namespace {

// In the order they are tried; the capture backend always opens, so it is last.
const PlatAudioBackend *const Backends[] = {
#ifdef VELMORA_HAVE_SDL2
    &SdlAudioBackend,
#endif
    &CaptureAudioBackend,
};

std::mutex Guard;
// Set only after a backend's open succeeded, so non-null means that a close is still owed.
const PlatAudioBackend *Open = nullptr;
char Error[256] = "";

const PlatAudioBackend *byname(const char *name) {
    for (const PlatAudioBackend *b : Backends)
        if (strcmp(b->name, name) == 0)
            return b;
    return nullptr;
}

void choices(char *out, size_t size) {
    out[0] = 0;
    for (const PlatAudioBackend *b : Backends) {
        if (out[0])
            strncat(out, ", ", size - strlen(out) - 1);
        // strncat's bound leaves out the terminating zero, hence the 1 taken off the room left.
        strncat(out, b->name, size - strlen(out) - 1);
    }
}

bool tryopen(const PlatAudioBackend *b, const PlatAudioFormat *fmt) {
    // Stands as the reason when available() is false, since open is then not called and sets none.
    const char *why = "not available";
    if (b->available() && b->open(fmt, &why)) {
        Open = b;
        return true;
    }
    snprintf(Error, sizeof Error, "sound output \"%s\" did not open: %s", b->name, why);
    return false;
}

}  // namespace

bool plat_audioopen(const char *name, const PlatAudioFormat *fmt) {
    std::lock_guard<std::mutex> hold(Guard);
    // Closed before the format is looked at, so a refused format also leaves nothing open.
    if (Open) {
        Open->close();
        Open = nullptr;
    }
    Error[0] = 0;
    if (!fmt || (fmt->channels != 1 && fmt->channels != 2) || (fmt->bits != 8 && fmt->bits != 16) ||
        fmt->rate < 1000 || fmt->rate > 192000) {
        snprintf(Error, sizeof Error, "sound output: unsupported format");
        return false;
    }
    if (!name || !name[0])
        name = getenv("VELMORA_AUDIO");
    if (name && name[0]) {
        const PlatAudioBackend *b = byname(name);
        if (!b) {
            char list[128];
            choices(list, sizeof list);
            snprintf(Error, sizeof Error, "sound output \"%s\" is unknown; the choices are %s", name, list);
            return false;
        }
        return tryopen(b, fmt);
    }
    for (const PlatAudioBackend *b : Backends) {
        if (tryopen(b, fmt))
            return true;
        // The last backend has no next one to announce; its failure is left in Error for the
        // caller.
        if (b != Backends[sizeof Backends / sizeof Backends[0] - 1])
            fprintf(stderr, "%s; trying the next\n", Error);
    }
    return false;
}

void plat_audioclose() {
    std::lock_guard<std::mutex> hold(Guard);
    if (Open)
        Open->close();
    Open = nullptr;
}

bool plat_audioisopen() {
    std::lock_guard<std::mutex> hold(Guard);
    return Open != nullptr;
}

const char *plat_audiobackendname() {
    std::lock_guard<std::mutex> hold(Guard);
    return Open ? Open->name : "";
}

const char *plat_audiodetail() {
    std::lock_guard<std::mutex> hold(Guard);
    return Open ? Open->detail() : "";
}

const char *plat_audioerror() { return Error; }

bool plat_audioqueue(const void *data, uint32_t bytes) {
    std::lock_guard<std::mutex> hold(Guard);
    return Open && Open->queue(data, bytes);
}

uint32_t plat_audioqueued() {
    std::lock_guard<std::mutex> hold(Guard);
    return Open ? Open->queued() : 0;
}

bool plat_audiorealtime() {
    std::lock_guard<std::mutex> hold(Guard);
    return Open && Open->realtime;
}

uint32_t plat_audiocapture(void *buffer, uint32_t maxbytes) {
    std::lock_guard<std::mutex> hold(Guard);
    return Open ? Open->capture(buffer, maxbytes) : 0;
}
