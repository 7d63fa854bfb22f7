// Until fielding is built the fielders stand where they are placed.
#include "ballgame/fielding.h"

void FIELD_InitPositions() {}
void FIELD_BuildWallTable() {}
void FIELD_InitCatchTimers() {}
void FIELD_Free() {}
void FIELDER_PeriodicDecision() {}
void FIELDER_Choose() {}
void FIELDER_HolderThrowChoice() {}
void FIELD_AssignCovers() {}
void FIELD_PlaceFielders(int32_t) {}
void FIELD_LeaveTheField(int32_t) {}
// Nobody walks yet, so nobody is kept waiting for the field to clear.
int32_t FIELD_AllOffField() { return 1; }
