// Until fielding is built the fielders stand where they are placed.
#include "ballgame/fielding.h"

void FIELD_InitPositions() {}
void FIELD_InitCatchTimers() {}
void FIELD_Free() {}
void FIELDER_PeriodicDecision() {}
void FIELDER_Choose() {}
void FIELDER_HolderThrowChoice() {}
void FIELD_AssignCovers() {}
