// The game's sound start before a ball game.
#pragma once

// The crowd and its banks are not built yet: the game's sound events stay
// silent, so this loads nothing.
void SOUND_LoadBanks();
