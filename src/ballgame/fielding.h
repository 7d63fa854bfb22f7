// Fielding as the loop calls it: set-up at game start, the periodic decision
// every sixth tick, the choice of fielders, the holder's throw choice and
// the cover and backup assignment on a live ball, and the data freed at the
// end.
#pragma once
#include <cstdint>

void FIELD_InitPositions();     // the fielding spots
void FIELD_BuildWallTable();
void FIELD_InitCatchTimers();
void FIELD_Free();
void FIELDER_PeriodicDecision();
void FIELDER_Choose();
void FIELDER_HolderThrowChoice();
void FIELD_AssignCovers();
// Between plays: the fielders to their spots (skipfirst leaves out the
// first step, already done by the intro), everyone of a side off the field,
// and whether everyone has left.
void FIELD_PlaceFielders(int32_t skipfirst);
void FIELD_LeaveTheField(int32_t who);   // side 0 or 1, 2 everyone
int32_t FIELD_AllOffField();
