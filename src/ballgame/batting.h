// Batting as the game start and end call it: the swing timing tables built
// from the swing motions, the batting-zone defaults, the swing words.
#pragma once

void BATTING_BuildSwingTimers();
void BATTING_ZoneDefaults();
void BATTING_ClearSwing();
void BATTING_Free();
