#include "ballgame/pitcher.h"

#include "ballgame/gamestate.h"

void PITCHER_ToMound() {}
int32_t PITCHER_ReceiveBall() { return 1; }
void PITCHER_WalkToMound() {}
void PITCHER_TakeSet() {}
void PITCHER_Reset(int32_t) {}
void FIELD_IdleFidgets() {}
int32_t PITCHER_AfterPlay() { return 1; }
void PITCHER_IdleReset() {}
int32_t PITCHER_ReactionChoice() { return 0; }
void BULLPEN_Tick() {}
void BULLPEN_SetReady(int32_t, int32_t) {}
void BULLPEN_SetWarming(int32_t, int32_t, int32_t) {}
int32_t BULLPEN_Level(int32_t, int32_t) { return -1; }
int32_t BULLPEN_Warming(int32_t, int32_t) { return -1; }
