// What a test that plays the ball game on the generated league holds: the
// league, the motion set, and the fatal-exit handler, services and game
// random state it puts back when it ends, with the game area cleared.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>

#include "ballgame/gamestate.h"
#include "ballgame/random.h"
#include "ballgame/services.h"
#include "cmn/abort.h"
#include "data/leaguefixture.h"
#include "support/motionset.h"

struct GameRun {
    LeagueArea league;
    MotionSet set;
    FatalExitHandler savedfatal = setfatalexithandler([](const char *) {});
    std::array<uint32_t, 6> savedrandom = GameRandomState;
    GameRun() = default;
    GameRun(const GameRun &) = delete;
    GameRun &operator=(const GameRun &) = delete;
    ~GameRun() {
        GAME_SetServices(nullptr);
        setfatalexithandler(savedfatal);
        GameRandomState = savedrandom;
        memset(&GameArea, 0, sizeof GameArea);
    }
};
