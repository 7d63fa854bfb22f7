// The fielders ask for the ball's landing and its predicted path all the
// time: BALL_PredictLanding (a fly ball stepped to the ground) and
// BALL_FillPath (a fresh path of a batted ball filled to its 180 ticks, two
// calls of 90 steps with wall sweeps), on a generated park.
#include <benchmark/benchmark.h>

#include <cstring>

#include "ballgame/ball.h"
#include "ballgame/gamestate.h"
#include "ballgame/walls.h"
#include "datatool.h"
#include "stadium/stadium.h"

namespace {

void park() {
    static bool loaded = false;
    if (loaded) return;
    ToolBytes objects = GEN_StadiumObjects(0), lights = GEN_StadiumLights(0);
    STADIUM_LoadImages(objects.data(), uint32_t(objects.size()), lights.data(), uint32_t(lights.size()),
                       WALL_BuildPolygon);
    BALL_SetParkPhysics(0, 2);
    loaded = true;
}

void launch(int32_t i) {
    memset(&GameArea.ball, 0, sizeof GameArea.ball);
    const int32_t at[3] = {0, 40, 0};
    BALL_LaunchBatted(at, 30 + i % 10, (10 + i % 70) * 65536 / 360, (10 + i % 30) * 65536 / 360);
}

void PredictLanding(benchmark::State &state) {
    park();
    launch(7);
    int64_t ticks = 0;
    for (auto _ : state) {
        int32_t n = BALL_PredictLanding();
        ticks += n;
        benchmark::DoNotOptimize(n);
    }
    state.counters["calls/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["ticks/call"] = double(ticks) / double(state.iterations());
}
BENCHMARK(PredictLanding);

void FillPath(benchmark::State &state) {
    park();
    int32_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        launch(i++);
        GameArea.ball.catchfound = 0;   // fill from the bat, no waiting for 6 ft
        BALL_ResetPath();
        state.ResumeTiming();
        BALL_FillPath();
        BALL_FillPath();
        benchmark::DoNotOptimize(GameArea.ball.path[179][0]);
    }
    state.counters["paths/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(FillPath);

}  // namespace
