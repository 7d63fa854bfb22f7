#include "ballgame/random.h"

std::array<uint32_t, 6> GameRandomState = {0xF22D0E56, 0x883126E9, 0xC624DD2F, 0x0702C49C, 0x9E353F7D, 0x6FDF3B64};

uint32_t RAND_Next() { return RAND_NextOf(GameRandomState); }

uint32_t RAND_NextOf(std::array<uint32_t, 6> &s) {
    // Each word takes the sum of the word below it; a sum below the word
    // just added carried out (a carry-in that lands exactly on it did not).
    s[4] += s[5];
    uint32_t c = s[4] < s[5];
    for (int32_t i = 3; i >= 0; --i) {
        uint32_t b = s[i + 1];
        s[i] = s[i] + b + c;
        c = s[i] < b;
    }
    // Then the whole state counts up by one, s5 lowest.
    for (int32_t i = 5; i >= 0; --i)
        if (++s[i] != 0) break;
    return s[0];
}

uint32_t RAND_Get() { return RAND_Next() & 0x7FFF; }
