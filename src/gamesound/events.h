// The game event sounds: what each call of the ball game plays (effects at a
// place in the ballpark), how it moves the crowd's mood and which reactions
// and ballpark clips it asks for. The ball game reaches them through the
// audio module's entries; GAMESOUND_Install fills that hook.
#pragma once
#include <cstdint>

void GAMESOUND_Install();     // once at start-up: the entry hook and the clip-cancel hook
void GAMESOUND_Uninstall();   // back to silence (tests)
// After the game's set-up: the hold's service entries.
void GAMESOUND_MergeServices();
// Runs one entry as the audio module's hook does.
void GAMESOUND_Entry(int32_t entry, int32_t value, const int32_t *point);

// The commentary's game-statistic queries the crowd reads.
enum : int32_t { PBP_STATHITS = 0, PBP_STATATBATS = 1, PBP_STATRUNS = 2 };
int32_t PBP_BatterGameStat(int32_t which = PBP_STATHITS);
int32_t PBP_PitchSituation();
