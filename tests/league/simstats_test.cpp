#include <gtest/gtest.h>

#include <cstring>

#include "data/nvram.h"
#include "league/simstats.h"

// The simulator books by the live game's rules into its own tables, from its
// own situation: a simulated season single with a runner on third reaches
// this game's and the season record in the rows that held, and nothing of the
// live game changes.
TEST(SimulatorStatistics, BooksIntoItsOwnTables) {
    memset(&SimArea, 0, sizeof SimArea);
    memset(&GameArea.batting, 0, sizeof GameArea.batting);
    SimSplits = {};
    FieldActor *batter = &SimArea.actors[1 * GAME_FIELDSLOTS + 9], *pitcher = &SimArea.actors[1];
    ACTOR_SetSideSlot(batter, 1, 6);
    ACTOR_SetSideSlot(pitcher, 0, 2);
    FieldActor *runner = &SimArea.actors[1 * GAME_FIELDSLOTS + 5];
    ACTOR_SetSideSlot(runner, 1, 7);
    SimArea.batter = SIM_ActorOffset(batter);
    SimArea.pitcher = SIM_ActorOffset(pitcher);
    SimArea.runners[3] = SIM_ActorOffset(runner);
    SimArea.battingside = 1;
    SimArea.ballpark = 8;   // turf
    SimArea.pitchermap[0][2] = 9;
    GameSetupBlock.gametype = GAMETYPE_SEASON;
    GameSetupBlock.lighting = 0;
    GameSetupBlock.allstar = 0;

    EXPECT_EQ(STATS_SimSplitCondition(SPLIT_HOME), 0);
    STATS_SimEvalSplits();
    EXPECT_EQ(STATS_SimCountAppearance(batter), 0);
    STATS_SimAddBatting(batter, nullptr, 2);
    STATS_SimAddPitching(pitcher, nullptr, 2);
    for (uint32_t row = 0; row <= 8; ++row) {
        uint32_t want = row == 0 || row == 2 || row == 8;
        EXPECT_EQ(STATS_SimGameStat(1, 6, GAMEREC_GAME, 2, row), int32_t(want)) << row;
        EXPECT_EQ(STATS_SimGameStat(1, 6, GAMEREC_SEASON, 2, row), int32_t(want)) << row;
        EXPECT_EQ(STATS_SimGameStat(1, 6, GAMEREC_PLAYOFF, 2, row), 0) << row;
    }
    // Rows 15 totals, 17 scoring position, 18 a home pitcher, 23 before the break.
    for (uint32_t row = 15; row <= 23; ++row)
        EXPECT_EQ(STATS_SimGameStat(0, 2, GAMEREC_GAME, 2, row), row == 15 || row == 17 || row == 18 || row == 23)
            << row;
    EXPECT_EQ(STATS_SimHasAppeared(1, 6), 1);
    EXPECT_EQ(STATS_SimGameStat(1, 6, GAMEREC_GAME, 0, 0), 1);
    // The simulator takes a counted at-bat back on this game's and the season record.
    STATS_SimAddBatting(batter, nullptr, 1);
    STATS_SimAddBattingSplits(&SimArea.batting[1][6].record[GAMEREC_GAME], 1, -1);
    STATS_SimAddBattingSplits(&SimArea.batting[1][6].record[GAMEREC_SEASON], 1, -1);
    EXPECT_EQ(STATS_SimGameStat(1, 6, GAMEREC_SEASON, 1, 0), 0);
    static const GameBattingTable empty = {};
    EXPECT_EQ(memcmp(&GameArea.batting, &empty, sizeof empty), 0);
}
