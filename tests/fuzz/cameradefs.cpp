// fuzz-deps: scene
// A camera definition file and a phase file from any bytes: every record
// taken reads with its subjects and modes in range and its name ended, at
// most 120 are taken, and the checked phase table names only records that
// exist.
#include <cstdlib>
#include <cstring>

#include "fuzz.h"
#include "scene/cameradef.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    static CameraDef defs[CAMERA_MAXDEFS];
    int32_t total = 0;
    int32_t count = CAMERA_ReadDefs(data, uint32_t(size), defs, CAMERA_MAXDEFS, &total);
    if (count < 0 || count > CAMERA_MAXDEFS || size_t(total) != size / CAMERA_DEFBYTES) abort();
    if (count != (total < CAMERA_MAXDEFS ? total : CAMERA_MAXDEFS)) abort();
    for (int32_t i = 0; i < count; ++i) {
        const CameraDef &d = defs[i];
        for (int32_t s : {d.anchor, d.look1, d.look2})
            if (s < 0 || s > CAMERA_SUBJECTS) abort();
        for (int32_t m : d.eyemode)
            if (m < 0 || m >= CAMERA_EYEMODES) abort();
        if (d.yawmode < 0 || d.yawmode >= CAMERA_LOOKMODES || d.pitchmode < 0 || d.pitchmode >= CAMERA_LOOKMODES)
            abort();
        if (!memchr(d.name, 0, sizeof d.name)) abort();
    }
    int32_t words[CAMERA_PHASEWORDS];
    if (!CAMERA_ReadPhases(data, uint32_t(size), words)) {
        if (size >= size_t(CAMERA_PHASEBYTES)) abort();
        return 0;
    }
    int32_t fallback = count ? count - 1 : 0;
    CAMERA_CheckPhases(words, count, fallback);
    for (int32_t i = 1; i < CAMERA_PHASEWORDS; ++i)
        if (words[i] != fallback && (words[i] < 0 || words[i] >= count)) abort();
    return 0;
}
