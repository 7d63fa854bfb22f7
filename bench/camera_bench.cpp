// Camera steps per second: CAMERA_Run over every generated definition, each
// blending in from the one before, with a keyed transition running beside
// them in the second case. One step is what a frame of the drawn game costs
// the camera per sixtieth of a second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "ballgame/actors.h"
#include "ballgame/gamestate.h"
#include "datatool.h"
#include "scene/camera.h"

namespace {

std::vector<CameraDef> Defs;

void setup() {
    Defs = GEN_CameraDefs();
    memset(&GameArea, 0, sizeof GameArea);
    memset(&CameraDefs, 0, sizeof CameraDefs);
    CameraDefs.currentnumber = -1;
    for (size_t i = 0; i < Defs.size(); ++i) CameraDefs.slots[i] = &Defs[i];
    Camera = CameraState{};
    CAMERA_ResetEvaluation();
    uint32_t *roles = &GameArea.roles.holder;
    for (int32_t i = 0; i < 11; ++i) {
        FieldActor &a = GameArea.actors[i];
        a.flagsA |= ACTOR_ACTIVE;
        a.anim.pos[0] = -200 * i, a.anim.pos[2] = 150 * i;
        roles[i] = GAME_ActorOffset(&a);
    }
}

void run(benchmark::State &state, bool transition) {
    setup();
    if (transition) {
        CAMERA_Transition(1, 42, 30, nullptr);
        CAMERA_Transition(1, 55, 60, nullptr);
    }
    int32_t count = int32_t(Defs.size()), n = 0, tick = 0;
    for (auto _ : state) {
        GameArea.ball.pos[0] = -(tick * 7 % 4000), GameArea.ball.pos[1] = tick % 300, GameArea.ball.pos[2] = tick * 5 % 4000;
        // Each definition for 10 steps: half of them inside the blend from the one before.
        CAMERA_Run(n, 1);
        if (++tick % 10 == 0) n = (n + 1) % count;
        benchmark::DoNotOptimize(CurrentView);
    }
    state.counters["steps/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    CAMERA_Transition(0, 0, 0, nullptr);
}

void BM_CameraStep(benchmark::State &state) { run(state, false); }
void BM_CameraStepWithTransition(benchmark::State &state) { run(state, true); }

}  // namespace

BENCHMARK(BM_CameraStep);
BENCHMARK(BM_CameraStepWithTransition);
