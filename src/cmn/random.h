// The library's random generator: 192 bits of state summed with carries and
// counted up like an odometer. One shared state without a lock; its users
// run on the main thread. The ball game has its own generator.
#pragma once
#include <array>
#include <cstdint>

extern std::array<uint32_t, 6> RandomState;   // R0..R5

uint32_t getrandom();
void seedrandom(uint32_t seed);
