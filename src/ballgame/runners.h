// Base running as the loop calls it: the runner table at game start, the
// per-tick step (argument 1 every tick of a play, 0 in the periodic live-ball
// work) and the runners' decision.
#pragma once
#include <cstdint>

void RUNNER_InitTable();
void RUNNER_Step(int32_t everytick);
void RUNNER_Decide();
void RUNNER_Reset();            // runners' play state for a new batter or half-inning
void RUNNER_AtBatStep();        // the runners' part of the end of an at-bat
