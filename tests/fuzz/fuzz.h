// Shared set-up of the fuzz targets: failures are refused quietly, and a
// report that would end the program returns instead, as the game's may.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cmn/abort.h"
#include "cmn/pack.h"

inline void fuzzquiet() {
    AbortOnError.store(0);
    setfatalexithandler([](const char *) {});
}

// The destination a target gives a decoder: the announced size, but not
// more than this, so one input cannot take all the memory or time.
constexpr uint32_t FUZZ_MAXOUT = 1u << 16;

using FuzzDecoder = int32_t (*)(const void *, uint32_t, void *, uint32_t);

// Runs one packed-data decoder on an input whose header names one of its
// codes (a code may be given more than once).
inline int fuzzdecoder(const uint8_t *data, size_t size, FuzzDecoder decoder, uint32_t code, uint32_t code2,
                       uint32_t code3) {
    fuzzquiet();
    PackHeader h;
    if (!packheader(data, uint32_t(size), &h) || (h.code != code && h.code != code2 && h.code != code3))
        return 0;
    std::vector<uint8_t> out(h.size < FUZZ_MAXOUT ? h.size : FUZZ_MAXOUT);
    decoder(data, uint32_t(size), out.data(), uint32_t(out.size()));
    return 0;
}
