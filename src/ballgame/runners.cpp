// Until base running is built nobody runs.
#include "ballgame/runners.h"

#include "ballgame/gamestate.h"

void RUNNER_InitTable() {
    for (uint32_t &r : GameArea.runners) r = 0;
}
void RUNNER_Step(int32_t) {}
void RUNNER_Decide() {}
void RUNNER_Reset() {}
void RUNNER_AtBatStep() {}
