// A ball game set up for the loop's tests: the generated motion set in a
// data folder, the game area cleared with 20 players on the field (cards
// with heights and weights), the headless services and no play states.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "ballgame/actors.h"
#include "ballgame/gamestate.h"
#include "ballgame/loop.h"
#include "ballgame/playstate.h"
#include "ballgame/random.h"
#include "ballgame/services.h"
#include "cmn/abort.h"
#include "data/nvram.h"
#include "data/playerdb.h"
#include "motion/banks.h"
#include "support/motionset.h"

inline void cleargame() {
    memset(&GameArea, 0, sizeof GameArea);
    GameState &g = GameArea;
    for (int32_t k = 0; k < 20; ++k) {
        FieldActor &a = g.actors[k];
        ACTOR_SetSideSlot(&a, k / 10, k % 10);
        a.position = uint8_t(k % 10);
        PlayerCard &card = g.cards[k / 10][k % 10];
        PLAYERDB_SetCardField(&card, 4, uint32_t(66 + k % 9));   // height, inches
        PLAYERDB_SetCardField(&card, 3, uint32_t(170 + 3 * k));  // weight, pounds
    }
    g.status.battingside = 1;
    for (int32_t side = 0; side < 2; ++side) g.status.pitchermap[side][1] = 0;
    g.roles.pitcher = GAME_ActorOffset(&g.actors[1]);
    GameSetupBlock.options = 0x40;
}

struct GameFixture : ::testing::Test {
    MotionSet set;
    FatalExitHandler savedfatal = nullptr;
    std::array<uint32_t, 6> savedrandom = GameRandomState;
    void SetUp() override {
        set.write();
        cleargame();
        GAME_SetServices(nullptr);
        for (auto &p : PlayStates) p = nullptr;
        savedfatal = setfatalexithandler([](const char *) {});
    }
    void TearDown() override {
        GAME_SetServices(nullptr);
        for (auto &p : PlayStates) p = nullptr;
        ANIM_FreeJoints();
        ANIM_FreeBanks();
        setfatalexithandler(savedfatal);
        GameRandomState = savedrandom;
    }
};
