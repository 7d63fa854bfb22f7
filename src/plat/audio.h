// Sound output: one stream of mixed frames pushed to the machine's sound
// device. Two backends, chosen once per open: SDL2 (a real device, or SDL's
// dummy and disk drivers) and capture (no device: the frames are kept for
// whoever reads them, which is how tests hear the mixer).
#pragma once
#include <cstddef>
#include <cstdint>

struct PlatAudioFormat {
    int32_t rate;       // frames a second
    int32_t channels;   // 1 or 2
    int32_t bits;       // 8 (unsigned) or 16 (signed little-endian)
};

// Backend choice: the name asked for ("sdl", "capture"), else
// $VELMORA_AUDIO when set, else each available backend in order (SDL first,
// capture last), falling back with a message when one fails to open. An
// unknown name fails with a message naming the choices. false when nothing
// opened; plat_audioerror() says why.
bool plat_audioopen(const char *name, const PlatAudioFormat *fmt);
void plat_audioclose();
bool plat_audioisopen();
const char *plat_audiobackendname();   // the open backend's, else ""
// What the open backend plays through (SDL's driver, such as "pulseaudio";
// for capture whether a file gets the frames), else "".
const char *plat_audiodetail();
const char *plat_audioerror();         // the last failure's text, "" when none
// Hands frames to the device; false when nothing is open.
bool plat_audioqueue(const void *data, uint32_t bytes);
// Bytes handed over and not yet played. A backend that plays at its own
// pace (a device) reports true from plat_audiorealtime, and its producer
// keeps this between a low and a high mark; capture keeps everything.
uint32_t plat_audioqueued();
bool plat_audiorealtime();
// Capture backend: moves up to maxbytes of the kept frames out, oldest
// first, and answers how many. At most a few seconds are kept; older bytes
// are dropped first.
uint32_t plat_audiocapture(void *buffer, uint32_t maxbytes);
