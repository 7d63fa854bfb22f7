// Until base running is built nobody runs.
#include "ballgame/runners.h"

#include "ballgame/gamestate.h"

void RUNNER_InitTable() {
    for (uint32_t &r : GameArea.runners) r = 0;
}
void RUNNER_Step(int32_t) {}
void RUNNER_Decide() {}

void RUNNER_PutOut(FieldActor *) {}
void RUNNER_RunTo(FieldActor *, int32_t, int32_t, int32_t) {}
void RUNNER_Advance(FieldActor *, int32_t, int32_t) {}
void RUNNER_OnArrive(FieldActor *) {}
void RUNNER_Arrived(FieldActor *) {}
int32_t RUNNER_MarginToTarget(const FieldActor *) { return 600; }
void RUNNER_Reset() {}
void RUNNER_AtBatStep() {}
