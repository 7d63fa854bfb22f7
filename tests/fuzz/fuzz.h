// Shared set-up of the fuzz targets: failures are refused quietly, and a
// report that would end the program returns instead, as the game's may.
#pragma once
#include <cstddef>
#include <cstdint>

#include "cmn/abort.h"

inline void fuzzquiet() {
    AbortOnError.store(0);
    setfatalexithandler([](const char *) {});
}

// The destination a target gives a decoder: the announced size, but not
// more than this, so one input cannot take all the memory.
constexpr uint32_t FUZZ_MAXOUT = 1u << 16;
