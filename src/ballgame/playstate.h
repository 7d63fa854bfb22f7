// The play-state machine as the loop drives it: the handler table indexed by
// the state number stored in the game area (a number, never an address, so
// a saved game names only states that exist), the first state, the event
// log's game-start entry and the statistics trackers.
#pragma once
#include <cstdint>

constexpr uint32_t PLAY_STATES = 64;   // the save's bound on a stored state number
using PlayStateHandler = void (*)();
// One handler per state number; an empty entry does nothing. The play
// machine fills the table; tests may put their own handlers in.
extern PlayStateHandler PlayStates[PLAY_STATES];

// Sets the state number and the phase byte together.
void PLAY_SetState(uint32_t state, uint8_t phase);
void PLAY_Start();              // the machine at its first state
void PLAY_RunState();           // the current state's handler, once
void PLAY_ClearFlags();         // the two play flags
void EVENTLOG_Add(int32_t code);
void STATS_ResetTrackers();
// The pitch leaves the pitcher's hand at the release point (field units).
void PLAY_ReleasePitch(const int32_t release[3]);
