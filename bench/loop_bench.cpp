// Logic ticks per second of the ball-game loop with all 24 figures (20
// players, 4 umpires) playing generated motions and no play logic yet, so
// the cost of the actors is known before the game's own work is added. A
// second case also builds every figure's skeleton each tick, as the joint
// queries of the fielding and running code will. A third has all 20 players
// running movement orders.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "ballgame/actors.h"
#include "ballgame/loop.h"
#include "ballgame/movement.h"
#include "ballgame/playstate.h"
#include "ballgame/random.h"
#include "cmn/memory.h"
#include "datatool.h"
#include "plat/files.h"
#include "shell/paths.h"

namespace {

const int32_t Motions[] = {47, 55, 56, 74, 0x92, 0x41, 0x51, 0x73, 108, 159, 0, 3, 0x2000, 0x8001};

void keepplaying() {
    for (FieldActor &a : GameArea.actors) {
        AnimHead &h = a.anim;
        if (h.seq >= 0 && !(h.animFlags & ANIMF_DONE)) continue;
        ANIM_Play(&h, Motions[RAND_Get() % (sizeof Motions / sizeof Motions[0])], int32_t(RAND_Get() % 1024), 0);
        for (int32_t c : {0, 2})
            if (h.pos[c] > 6000 || h.pos[c] < -6000) h.pos[c] = 0;
    }
    for (UmpireActor &u : GameArea.umpires)
        if (u.anim.seq < 0 || (u.anim.animFlags & ANIMF_DONE)) ANIM_Play(&u.anim, 161 + int32_t(RAND_Get() % 7), 0, 0);
}

void buildskeletons() {
    keepplaying();
    int32_t p[3];
    for (FieldActor &a : GameArea.actors) ANIM_JointPos(&a.anim, 12, p);
    for (UmpireActor &u : GameArea.umpires) ANIM_JointPos(&u.anim, 12, p);
}

bool startgame(void (*state)()) {
    static std::string folder;
    if (folder.empty()) {
        char pattern[] = "/tmp/velmora-bench-XXXXXX";
        folder = mkdtemp(pattern);
        for (const ToolEntry &f : GEN_MotionSet()) TOOL_WriteFile((folder + "/" + f.name).c_str(), f.data);
        plat_setdriveroot('B', folder.c_str());
        initdefaultmem();
        std::strcpy(DataFolder, "B:");
    }
    memset(&GameArea, 0, sizeof GameArea);
    for (int32_t k = 0; k < 20; ++k) {
        ACTOR_SetSideSlot(&GameArea.actors[k], k / 10, k % 10);
        GameArea.cards[k / 10][k % 10].w[0] = uint32_t(70) | uint32_t(190) << 7;
    }
    if (!GAME_Begin(0, 0)) return false;
    for (int32_t k = 0; k < 20; ++k) {
        GameArea.actors[k].flagsA |= ACTOR_ACTIVE;
        GameArea.actors[k].anim.pos[0] = -1440 + 160 * k;
    }
    for (UmpireActor &u : GameArea.umpires) u.visible = 1;
    GameArea.roles.pitcher = GAME_ActorOffset(&GameArea.actors[1]);
    ANIM_LoadMatchup(0);
    PlayStates[0] = state;
    GameArea.timing.frameTicks = 1;
    return true;
}

void run(benchmark::State &state, void (*handler)()) {
    if (!startgame(handler)) {
        state.SkipWithError("the motion set did not load");
        return;
    }
    for (auto _ : state) GAME_LogicTick();
    state.counters["ticks/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    GAME_End(0);
}

// Everyone on the move: each of the 20 runs to a new spot once he arrives.
void keepmoving() {
    for (FieldActor &a : GameArea.actors) {
        if (!MOVE_Arrived(&a)) continue;
        int32_t to[3] = {int32_t(RAND_Get() % 3000) - 2500, 0, int32_t(RAND_Get() % 3000)};
        MOVE_To(&a, a.anim.pos, to, MOVEK_POSITION);
    }
    for (UmpireActor &u : GameArea.umpires)
        if (u.anim.seq < 0 || (u.anim.animFlags & ANIMF_DONE)) ANIM_Play(&u.anim, 161, 0, 0);
}

void BM_LogicTicks24Actors(benchmark::State &state) { run(state, keepplaying); }
void BM_LogicTicks20Running(benchmark::State &state) { run(state, keepmoving); }
void BM_LogicTicks24ActorsWithSkeletons(benchmark::State &state) { run(state, buildskeletons); }

}  // namespace

BENCHMARK(BM_LogicTicks24Actors);
BENCHMARK(BM_LogicTicks24ActorsWithSkeletons);
BENCHMARK(BM_LogicTicks20Running);
