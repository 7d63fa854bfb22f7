// The computer manager's decision tables, loaded at the start of a game.
#pragma once

void CPUMGR_LoadTables();
