/*
 * Checks the league leader thresholds in two steps: the ranking of a plain list of figures, then
 * the build that fills GameSetupBlock from stored batting records and the season header. The
 * second test swaps the header hook for its own and must put it back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../data/leaguefixture.h"
#include "data/ratings.h"
#include "data/stats.h"
#include "frontend/femain.h"

TEST(Leaders, RanksOfACategory) {
    struct Case {
        std::vector<int32_t> values;
        // A rank beyond the end of the list gives 0. For 1 to 21 in falling order the tenth is 21
        // - 9 = 12 and the twentieth 21 - 19 = 2; 40000 is held to 32767, the int16_t maximum.
        int16_t first, tenth, twentieth;
    } cases[] = {
        {{}, 0, 0, 0},
        {{3, 9, 1}, 9, 0, 0},   // fewer than ten players
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}, 21, 12, 2},
        {{40000, 5, 5, 5, 5, 5, 5, 5, 5, 5}, 32767, 5, 0},
    };
    for (const Case &c : cases) {
        int16_t out[3];
        LEADERS_Ranks(c.values.data(), int32_t(c.values.size()), out);
        EXPECT_EQ(out[0], c.first);
        EXPECT_EQ(out[1], c.tenth);
        EXPECT_EQ(out[2], c.twentieth);
    }
}

// From the season figures of the rosters: each league's own players, home
// runs and runs batted in ranked, 1000 everywhere else, the season's games.
TEST(Leaders, BuiltFromTheRosters) {
    LeagueArea league;
    // Static, so the lambda below can use it without a capture.
    static SeasonHeader header;
    header = {};
    header.games = 60;
    auto kept = RATING_SeasonHeader;
    RATING_SeasonHeader = [](SeasonHeader *h) { *h = header; };
    GameSetupBlock.gametype = GAMETYPE_SEASON;
    for (int32_t team = 0; team < 30; ++team)
        for (int32_t slot = 0; slot < 25; ++slot) {
            if (ROSTER_PlayerAt(team, slot) < 0) continue;
            BattingRecord r = {};
            STATS_SetBattingRow(&r, 5, team == 20 && slot == 3 ? 50u : 0u, 0);
            // Teams below 14 count as league 0, the others as league 1.
            STATS_SetBattingRow(&r, 10, team < 14 ? uint32_t(slot) : 1u, 0);
            ROSTER_StoreBatting(team, slot, &r);
        }
    LEADERS_BuildGameLeaders(1);
    const LeaderThresholds &t = GameSetupBlock.leaders;
    EXPECT_EQ(GameSetupBlock.seasongames, 60);
    EXPECT_EQ(t.value[1][0][0], 50);
    // Only one player has 50, so the tenth place is 0.
    EXPECT_EQ(t.value[1][0][1], 0);
    EXPECT_EQ(t.value[0][0][0], 0);
    EXPECT_EQ(t.value[0][1][0], 24);   // the highest slot of a full roster
    EXPECT_EQ(t.value[1][1][2], 1);
    for (int32_t l = 0; l < 2; ++l)
        for (int32_t c = 2; c < LEADER_CATEGORIES; ++c) EXPECT_EQ(t.value[l][c][0], 1000);
    // Outside a season the header's 60 games are ignored, though the hook is still in place.
    GameSetupBlock.gametype = GAMETYPE_EXHIBITION;
    LEADERS_BuildGameLeaders(1);
    EXPECT_EQ(GameSetupBlock.seasongames, 162);
    RATING_SeasonHeader = kept;
}
