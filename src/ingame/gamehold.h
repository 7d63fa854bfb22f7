// The game hold: while it is set the game's tick adds no game time, the loop
// polls no controllers and the game sound plays nothing. The replay
// director's commands and the end of its scripts set and release it; the
// game's start releases it. The flag is read by the 100 Hz tick on the timer
// thread, so it is one atomic word written by the main thread only.
#pragma once
#include <cstdint>

void STATLINE_HoldGame();
void STATLINE_ReleaseGame();
int32_t STATLINE_GameHeld();   // 1 while held
// Puts the hold's entries into the ball game's service table (after the
// game's set-up, which puts back the headless defaults).
void STATLINE_MergeHoldServices();
