// Batting as the game start and end call it: the swing timing tables built
// from the swing motions, the batting-zone defaults, the swing words.
#pragma once

void BATTING_BuildSwingTimers();
void BATTING_ZoneDefaults();
void BATTING_ClearSwing();
void BATTING_Free();

// The batter's next action (swing code); the swing kind of the at-bat
// (1 normal, 2 power, 3 bunt).
#include <cstdint>
void BATTING_SetAction(int32_t action);
int32_t BATTING_SwingKind();
