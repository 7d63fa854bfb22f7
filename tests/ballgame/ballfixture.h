// The ball on its own: a cleared game area, a generated park's objects and
// wall line loaded from memory, the park's physics, no wind.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "ballgame/ball.h"
#include "ballgame/gamestate.h"
#include "ballgame/park.h"
#include "ballgame/random.h"
#include "ballgame/walls.h"
#include "data/nvram.h"
#include "datatool.h"
#include "stadium/stadium.h"

inline void BALLTEST_LoadPark(int32_t park) {
    ToolBytes objects = GEN_StadiumObjects(park), lights = GEN_StadiumLights(park);
    ASSERT_TRUE(STADIUM_LoadImages(objects.data(), uint32_t(objects.size()), lights.data(), uint32_t(lights.size()),
                                   WALL_BuildPolygon))
        << STADIUM_Error;
}

// What became of a batted ball.
enum BallOutcome { OUT_FAIR, OUT_FOUL, OUT_WALL, OUT_HOMERUN };

struct BallFixture : ::testing::Test {
    GameSetup savedsetup = GameSetupBlock;
    std::array<uint32_t, 6> savedrandom = GameRandomState;
    void SetUp() override {
        memset(&GameArea, 0, sizeof GameArea);
        GameSetupBlock.options = 0;
        BALL_Reset();
        BALL_SetParkPhysics(0, 2);
        BALLTEST_LoadPark(0);
    }
    void TearDown() override {
        PARK_Unload();
        GameSetupBlock = savedsetup;
        GameRandomState = savedrandom;
    }
    // Flies the ball with the in-play tick until it stops (at most ticks).
    int32_t fly(int32_t ticks = 3000) {
        int32_t n = 0;
        for (; n < ticks && GameArea.ball.moving; ++n) {
            BALL_InPlay();
            const BallState &b = GameArea.ball;
            if (abs(b.vel[0]) < 0x3333 && abs(b.vel[2]) < 0x3333 && !b.airborne && b.pos[1] <= 20) break;
        }
        return n;
    }
    BallOutcome outcome() const {
        const BallState &b = GameArea.ball;
        if (b.overwall && !b.foul) return OUT_HOMERUN;
        if (b.foul) return OUT_FOUL;
        if (b.hitwall) return OUT_WALL;
        return OUT_FAIR;
    }
    void batted(int32_t speed, int32_t degrees, int32_t elevation) {
        const int32_t at[3] = {0, 40, 0};
        GameArea.status.battedkind = elevation > 20 ? 1 : 0;
        BALL_LaunchBatted(at, speed, degrees * 65536 / 360, elevation * 65536 / 360);
    }
};
