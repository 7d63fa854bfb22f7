/*
 * Plays a generated season day by day to its end from a fixed random seed, then checks its totals
 * against tolerance bands. Games played and runs come from the teams' own season records; the
 * other totals are summed player by player over the rosters. Sums become rates only after every
 * team is added, while the two reliever figures stay season maxima.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "cmn/random.h"
#include "data/roster.h"
#include "league/seasonfixture.h"
#include "league/sim.h"
#include "lineup/lineup.h"

// A whole 162-game season of the generated league, simulated with the
// computer managers: its league totals per team-game lie near a real
// season's (4.8 runs, 9 hits, a home run, 3.4 walks, 6.6 strikeouts, .266,
// 0.7 stolen bases, 0.55 errors), and no reliever is worked like a starter
// or charged with a starter's losses.
TEST(SimulatedSeason, LeagueTotalsLikeARealSeason) {
    SeasonWorld world;
    GameSetupBlock.mode = 1;
    GameSetupBlock.errorsoption = 1;
    SimHooks = {LINEUP_ManagerMoves, LINEUP_ManagerMovesAll, nullptr};
    seedrandom(1);
    SeasonChoices c = {3, 4, 3, 0, 0, 0, nullptr, 0};
    ASSERT_EQ(SEASON_Create(&c), 1) << SCHEDULE_Error;
    // The 400-day cap turns a schedule that never finishes into a failure at the check below
    // instead of an endless loop.
    for (int32_t day = 0; day < 400 && !SCHEDULE_IsSeasonOver(); ++day) ASSERT_GE(SIM_PlayDay(nullptr), 0);
    SimHooks = {};
    ASSERT_TRUE(SCHEDULE_IsSeasonOver());

    const SeasonState &s = Season();
    double teamgames = 0, runs = 0, atbats = 0, hits = 0, homers = 0, walks = 0, strikeouts = 0, steals = 0, errors = 0;
    int32_t reliefgames = 0, relieflosses = 0;
    for (int32_t t = 0; t < SEASON_LEAGUETEAMS; ++t) {
        // Each game counts once for both teams, so the divisor is team-games: thirty teams playing
        // 162 each would give 4860.
        teamgames += s.teams[t].played;
        runs += s.teams[t].runsscored;
        for (int32_t slot = 0; slot < ROSTER_Count(t); ++slot) {
            BattingRecord b = {};
            ROSTER_BattingSplits(t, slot, &b, 0);
            atbats += STATS_BattingStat(&b, 1, 0);
            // Entries 2 to 5 together make up the hits; entry 5, the home runs, is counted here
            // and again on its own below.
            for (int32_t i = 2; i <= 5; ++i) hits += STATS_BattingStat(&b, i, 0);
            homers += STATS_BattingStat(&b, 5, 0);
            walks += STATS_BattingStat(&b, 6, 0);
            strikeouts += STATS_BattingStat(&b, 14, 0);
            steals += STATS_BattingStat(&b, 12, 0);
            errors += STATS_BattingStat(&b, 20, 0);
            PitchingRecord p = {};
            ROSTER_PitchingSplits(t, slot, &p, 0);
            int32_t games = int32_t(STATS_PitchingStat(&p, 0, 9)), started = int32_t(STATS_PitchingStat(&p, 45, 9));
            // Starts must be under half of the appearances: 19 of 40 counts as a reliever, 20 of
            // 40 does not.
            if (games > 0 && 2 * started < games) {
                // The two maxima are kept separately and may belong to different pitchers.
                reliefgames = std::max(reliefgames, games);
                relieflosses = std::max(relieflosses, int32_t(STATS_PitchingStat(&p, 42, 9)));
            }
        }
    }
    ASSERT_GT(teamgames, 4800);
    struct {
        const char *what;
        double value, low, high;
    } bands[] = {
        {"runs", runs / teamgames, 4.1, 5.5},
        {"hits", hits / teamgames, 7.9, 10.1},
        {"home runs", homers / teamgames, 0.8, 1.2},
        {"walks", walks / teamgames, 2.9, 3.9},
        {"strikeouts", strikeouts / teamgames, 5.6, 7.6},
        {"batting average", hits / atbats, 0.245, 0.290},
        {"stolen bases", steals / teamgames, 0.45, 0.9},
        {"errors", errors / teamgames, 0.38, 0.72},
        {"a reliever's most games", double(reliefgames), 40, 95},
        {"a reliever's most losses", double(relieflosses), 3, 16},
    };
    // Both limits are inclusive, and a miss does not stop the loop, so one run reports every band
    // that is off.
    for (const auto &b : bands) {
        EXPECT_GE(b.value, b.low) << b.what;
        EXPECT_LE(b.value, b.high) << b.what;
    }
}
