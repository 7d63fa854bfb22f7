// The ball game's random generator: 192 bits of state, separate from the
// library's, so that both machines of a network game draw the same sequence
// once the host's state is copied to the guest.
#pragma once
#include <array>
#include <cstdint>

extern std::array<uint32_t, 6> GameRandomState;   // s0..s5

uint32_t RAND_Next();
// The same step on another generator's state (the network start and its tests).
uint32_t RAND_NextOf(std::array<uint32_t, 6> &state);
uint32_t RAND_Get();   // 0..32767
