/*
 * Packs the coded picture's symbols into a bit stream. Callers append motion values, run/level
 * pairs and end marks, which go through put into 16-bit words; flush must come last, or a
 * part-filled word never reaches bytes.
 */
#include "madwriter.h"

#include "mix/mad.h"

namespace {
struct PairIndex {
    int16_t index[64][41];
    PairIndex() {
        // Zero is a valid code index, so unused pairs need -1.
        for (auto &r : index)
            for (auto &l : r) l = -1;
        for (int32_t i = 0; i < MAD_CODES; ++i) index[MadCodes[i].run][MadCodes[i].level] = int16_t(i);
    }
};
const PairIndex &pairs() {
    static const PairIndex p;
    return p;
}
}  // namespace

int32_t MAD_CodeIndex(int32_t run, int32_t level) {
    if (run < 0 || run > 63 || level < 1 || level > 40)
        return -1;
    return pairs().index[run][level];
}

void MadBits::put(uint32_t value, int32_t n) {
    for (int32_t i = n - 1; i >= 0; --i) {
        acc = acc << 1 | (value >> i & 1);
        if (++count == 16) {
            bytes.push_back(uint8_t(acc));
            bytes.push_back(uint8_t(acc >> 8));
            acc = 0;
            count = 0;
        }
    }
}

void MadBits::motion(int32_t value) {
    if (value == 0)
        put(0, 1);
    else if (value > 0)
        put(0x20u | uint32_t(value - 1), 6);
    else
        put(0x30u | uint32_t(value + 16), 6);
}

void MadBits::pair(int32_t run, int32_t level) {
    int32_t i = MAD_CodeIndex(run, level < 0 ? -level : level);
    if (i >= 0) {
        put(MadCodes[i].bits, MadCodes[i].length);
        put(level < 0 ? 1 : 0, 1);
        return;
    }
    put(MAD_ESCAPE, MAD_ESCLENGTH);
    // Ten-bit two's complement: -3 is written as 1021.
    put(uint32_t(level) & 1023, 10);
    put(uint32_t(run), 6);
}

void MadBits::endblock() { put(MAD_EOB, MAD_EOBLENGTH); }

void MadBits::flush() {
    if (count)
        put(0, 16 - count);
}
