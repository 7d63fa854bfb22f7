// The computer manager's decision tables, loaded at the start of a game.
#pragma once

#include <cstdint>

void CPUMGR_LoadTables();
// A pitcher for a side whose pitcher's slot holds none; the at-bat's step.
void CPUMGR_DecideSubstitution(int32_t side);
void CPUMGR_AtBatStep();
