// Fielding as the loop calls it: set-up at game start, the periodic decision
// every sixth tick, the choice of fielders, the holder's throw choice and
// the cover and backup assignment on a live ball, and the data freed at the
// end.
#pragma once

void FIELD_InitPositions();     // the fielding spots
void FIELD_BuildWallTable();
void FIELD_InitCatchTimers();
void FIELD_Free();
void FIELDER_PeriodicDecision();
void FIELDER_Choose();
void FIELDER_HolderThrowChoice();
void FIELD_AssignCovers();
