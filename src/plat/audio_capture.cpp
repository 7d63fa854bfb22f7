// The capture backend: no device; the frames are kept in a ring for tests.
// With VELMORA_AUDIO_CAPTURE naming a file, every frame is also written
// there as it comes (raw samples in the output's format), so a test can
// listen to a whole run of the program.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plat/audiobackend.h"

namespace {

constexpr uint32_t KEEP_SECONDS = 4;

// Guarded by the common layer's lock.
std::vector<uint8_t> Ring;
uint32_t Head = 0, Count = 0;
FILE *Keep = nullptr;
char Detail[64] = "";

bool available() { return true; }

bool open(const PlatAudioFormat *fmt, const char **why) {
    const char *file = getenv("VELMORA_AUDIO_CAPTURE");
    if (file && file[0]) {
        // The first open starts the file afresh; a restart after a focus
        // change goes on writing it.
        static bool written = false;
        Keep = fopen(file, written ? "ab" : "wb");
        written = true;
        if (!Keep) {
            *why = "VELMORA_AUDIO_CAPTURE names a file that cannot be written";
            return false;
        }
        snprintf(Detail, sizeof Detail, "written to the file VELMORA_AUDIO_CAPTURE names");
    } else {
        snprintf(Detail, sizeof Detail, "kept, not heard");
    }
    Ring.assign(size_t(fmt->rate) * fmt->channels * (fmt->bits / 8) * KEEP_SECONDS, 0);
    Head = Count = 0;
    return true;
}

void close() {
    Ring.clear();
    Ring.shrink_to_fit();
    Head = Count = 0;
    if (Keep)
        fclose(Keep);
    Keep = nullptr;
    Detail[0] = 0;
}

bool queue(const void *data, uint32_t bytes) {
    if (Keep)
        fwrite(data, 1, bytes, Keep);
    const uint8_t *p = static_cast<const uint8_t *>(data);
    uint32_t size = uint32_t(Ring.size());
    if (bytes > size) {   // only the newest part fits
        p += bytes - size;
        bytes = size;
    }
    for (uint32_t i = 0; i < bytes; ++i)
        Ring[(Head + Count + i) % size] = p[i];
    Count += bytes;
    if (Count > size) {
        Head = (Head + Count - size) % size;
        Count = size;
    }
    return true;
}

uint32_t queued() { return 0; }

uint32_t capture(void *buffer, uint32_t maxbytes) {
    uint8_t *out = static_cast<uint8_t *>(buffer);
    uint32_t n = maxbytes < Count ? maxbytes : Count;
    uint32_t size = uint32_t(Ring.size());
    for (uint32_t i = 0; i < n; ++i)
        out[i] = Ring[(Head + i) % size];
    Head = size ? (Head + n) % size : 0;
    Count -= n;
    return n;
}

const char *detail() { return Detail; }

}  // namespace

const PlatAudioBackend CaptureAudioBackend = {
    .name = "capture",
    .realtime = false,
    .available = available,
    .open = open,
    .close = close,
    .queue = queue,
    .queued = queued,
    .capture = capture,
    .detail = detail,
};
