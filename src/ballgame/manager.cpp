// Until the manager is built there are no decision tables to load.
#include "ballgame/manager.h"

void CPUMGR_LoadTables() {}
void CPUMGR_DecideSubstitution(int32_t) {}
void CPUMGR_AtBatStep() {}
