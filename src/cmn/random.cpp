#include "cmn/random.h"

std::array<uint32_t, 6> RandomState = {0xF22D0E56, 0x883126E9, 0xC624DD2F, 0x0702C49C, 0x9E353F7D, 0x6FDF3B64};

namespace {
// a + b + carry in, leaving the carry out in carry.
uint32_t addcarry(uint32_t a, uint32_t b, uint32_t &carry) {
    uint64_t sum = uint64_t(a) + b + carry;
    carry = uint32_t(sum >> 32);
    return uint32_t(sum);
}
}  // namespace

uint32_t (*RandomSource)() = nullptr;

uint32_t getrandom() {
    if (RandomSource) return RandomSource();
    auto &R = RandomState;
    uint32_t carry = 0;
    uint32_t t = addcarry(R[5], R[4], carry);
    R[4] = t;
    t = addcarry(t, R[3], carry);
    R[3] = t;
    t = addcarry(t, R[2], carry);
    R[2] = t;
    t = addcarry(t, R[1], carry);
    R[1] = t;
    t = addcarry(t, R[0], carry);
    // The counter: R5 up by one, each wrap carried into the word above; a
    // wrap out of R1 lands in the result.
    if (++R[5] == 0 && ++R[4] == 0 && ++R[3] == 0 && ++R[2] == 0 && ++R[1] == 0)
        ++t;
    R[0] = t;
    return t;
}

void seedrandom(uint32_t seed) {
    RandomState = {seed + 0xF22D0E56u, seed + 0x883126E9u, seed + 0xC624DD2Fu,
                   seed + 0x0702C49Cu, seed + 0x9E353F7Du, seed + 0x6FDF3B64u};
}
