// Writing ".MAD" movies: the coded picture's bit writer, and the encoder that
// turns RGB frames and a sound track into a movie file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "datatool.h"

// Bits into 16-bit little-endian words, each filled from its top bit.
struct MadBits {
    ToolBytes bytes;
    uint32_t acc = 0;
    int32_t count = 0;
    void put(uint32_t value, int32_t n);   // n = 0..16
    void motion(int32_t value);            // -16..16
    // A run/level pair: its code and sign, or the escape for pairs the
    // code has not (level -512..511, run 0..63).
    void pair(int32_t run, int32_t level);
    void endblock();
    void flush();                          // pads the last word with zeros
};
// The code index of a run/level pair (level > 0), or -1 when it needs the escape.
int32_t MAD_CodeIndex(int32_t run, int32_t level);
