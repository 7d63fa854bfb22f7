// Base running as the loop calls it: the runner table at game start, the
// per-tick step (argument 1 every tick of a play, 0 in the periodic live-ball
// work) and the runners' decision.
#pragma once
#include <cstdint>

void RUNNER_InitTable();
void RUNNER_Step(int32_t everytick);
void RUNNER_Decide();

// What the actors ask of base running until it is built.
struct FieldActor;
void RUNNER_PutOut(FieldActor *runner);
void RUNNER_RunTo(FieldActor *runner, int32_t from, int32_t to, int32_t how);
void RUNNER_Advance(FieldActor *runner, int32_t base, int32_t how);
void RUNNER_OnArrive(FieldActor *runner);
void RUNNER_Arrived(FieldActor *runner);                 // a batting-side order arrived
int32_t RUNNER_MarginToTarget(const FieldActor *runner);  // ticks to spare, large when unchallenged
void RUNNER_Reset();            // runners' play state for a new batter or half-inning
void RUNNER_AtBatStep();        // the runners' part of the end of an at-bat
