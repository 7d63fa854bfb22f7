// fuzz-deps: motion datatool
// "yMdlAnim.ma" from any bytes, applied to the generated head: a file the
// check accepts has every frame of every entry applied and undone on the
// head record, which must come back as it was (a frame whose codes run off
// the file is skipped both ways).
#include <cstdlib>
#include <cstring>
#include <vector>

#include "datatool.h"
#include "fuzz.h"
#include "motion/modelfile.h"
#include "motion/motionfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    if (size > (1u << 16)) return 0;
    std::vector<uint8_t> morph(data, data + size);
    char why[120];
    if (!MOTION_CheckMorph(morph.data(), uint32_t(size), why, sizeof why)) return 0;
    static const ToolBytes base = GEN_MainMotion({});
    std::vector<uint8_t> image(base);
    MOTION_SetupMorphTable(image.data(), morph.data(), uint32_t(size));
    const MorphTableEntry t = MorphTable;
    if (t.set < 0) return 0;
    const std::vector<uint8_t> rest(t.verts, t.verts + 8 * t.count);
    const uint32_t entries = MOTION_MorphEntries(morph.data(), t.set);
    for (uint32_t e = 0; e < entries && e < 64; ++e) {
        const uint32_t frames = MOTION_MorphFrames(morph.data(), t.set, e);
        for (uint32_t f = 0; f < frames && f < 64; ++f)
            MOTION_ApplyMorphFrame(morph.data(), uint32_t(size), t.set, e, f, t.verts, t.count, 1);
        for (uint32_t f = frames < 64 ? frames : 64; f-- > 0;)
            MOTION_ApplyMorphFrame(morph.data(), uint32_t(size), t.set, e, f, t.verts, t.count, -1);
        if (std::memcmp(rest.data(), t.verts, rest.size()) != 0) abort();
    }
    MOTION_SetupMorphTable(nullptr, nullptr, 0);
    return 0;
}
