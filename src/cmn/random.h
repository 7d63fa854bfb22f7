// The library's random generator: 192 bits of state summed with carries and
// counted up like an odometer. One shared state without a lock; its users
// run on the main thread. The ball game has its own generator.
#pragma once
#include <array>
#include <cstdint>

extern std::array<uint32_t, 6> RandomState;   // R0..R5

// Tests put a source of their own in front of the generator (a scripted
// queue of values); while it is set getrandom answers what it answers and
// the generator's state stays as it was.
extern uint32_t (*RandomSource)();

uint32_t getrandom();
void seedrandom(uint32_t seed);
