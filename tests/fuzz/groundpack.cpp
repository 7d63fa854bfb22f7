// fuzz-deps: scene
// A ground pack from any bytes: the check refuses it or hands back two
// images of the detail's sizes whose every pixel lies inside the file, and
// reading them all stays inside.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz.h"
#include "scene/ground.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    // A pack sits in a block of its own in the game, aligned as a block is.
    std::vector<uint32_t> aligned(size / 4 + 1);
    std::memcpy(aligned.data(), data, size);
    volatile uint32_t sum = 0;
    for (int32_t high = 0; high < 2; ++high) {
        const int32_t s = high ? 1024 : 512, t = high ? 128 : 64;
        const uint16_t *in = nullptr, *out = nullptr;
        if (!GROUND_CheckPack(aligned.data(), uint32_t(size), s, t, &in, &out)) continue;
        for (int32_t i = 0; i < s * s; ++i) sum = sum + in[i];
        for (int32_t i = 0; i < t * t; ++i) sum = sum + out[i];
    }
    return 0;
}
