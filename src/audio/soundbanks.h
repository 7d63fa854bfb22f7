// The game's sound start before a ball game.
#pragma once

// Seeds the sound's random generator and starts the game sound (its banks,
// clip tables, crowd file and queue) when the game sound is present.
void SOUND_LoadBanks();
