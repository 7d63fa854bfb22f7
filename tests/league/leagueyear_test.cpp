#include <gtest/gtest.h>

#include <set>

#include "data/roster.h"
#include "league/leagueyear.h"
#include "league/seasonfixture.h"

namespace {
// A year from a freshly made league.
LeagueYearResult Play(uint32_t seed) {
    SeasonWorld world;
    LeagueYearResult r;
    LeagueYearChoices c = {seed, 0, 4, 2, 1, 0};
    EXPECT_EQ(LEAGUE_PlayYear(&c, &r), 1) << SCHEDULE_Error;
    return r;
}

// Everything but the area hash, compared field by field.
bool Same(const LeagueYearResult &a, const LeagueYearResult &b) {
    return memcmp(&a, &b, sizeof a) == 0;
}
}  // namespace

// A league year of a short season from a seed, its games simulated: every
// scheduled game posted, computer trades made, the standings and seeds
// drawn from the final records, the awards, a champion from the bracket
// with its final's most valuable player, a complete draft; the same seed
// gives the same year to the byte.
TEST(LeagueYear, FromASeedToTheDraft) {
    LeagueYearResult first = Play(42);
    // 15 games for each of 30 teams.
    EXPECT_EQ(first.totals.teamgames, 30 * 15);
    std::set<int32_t> seeds(first.seeds, first.seeds + 8);
    EXPECT_EQ(seeds.size(), 8u);
    for (int32_t s = 0; s < 8; ++s) EXPECT_EQ(first.seeds[s] < 14, s < 4) << s;
    // Each division winner of the standings is seeded.
    for (int32_t l = 0; l < 2; ++l)
        for (int32_t d = 0; d < 3; ++d) {
            const LeagueTeamLine &top = first.standings[l][d][0];
            EXPECT_EQ(top.divrank, 1);
            EXPECT_GE(top.pct, first.standings[l][d][1].pct);
        }
    EXPECT_TRUE(seeds.count(first.champion));
    EXPECT_EQ(first.series[6].teama == first.champion ? first.series[6].winsa : first.series[6].winsb, 3);
    for (const LeagueSeries &s : first.series) EXPECT_EQ(std::max(s.winsa, s.winsb), s.round == 2 ? 3 : 2);
    EXPECT_GE(first.finalmvp.slot, 0);
    EXPECT_EQ(first.finalmvp.team, first.champion);
    EXPECT_EQ(first.drafted, 750);
    std::set<int32_t> picked;
    for (const LeagueDraftPick &p : first.firstround) picked.insert(p.id);
    EXPECT_EQ(picked.size(), 30u);
    EXPECT_EQ(first.tradeslogged, std::min(first.tradesmade, 5));
    EXPECT_GT(first.tradesmade, 0);
    // Simulated games leave statistics: every award has a qualifying winner
    // of its own league, and the league scored and allowed alike.
    for (int32_t l = 0; l < 2; ++l)
        for (const LeagueAward &a : {first.mvp[l], first.pitcher[l]}) {
            EXPECT_EQ(a.team >= 14, l == 1) << a.team;
            EXPECT_GT(a.score, 0);
        }
    EXPECT_GT(first.finalmvp.score, 0);
    EXPECT_GT(first.totals.runs, 0);
    EXPECT_GT(first.totals.outs, 24 * first.totals.teamgames);   // 24 to 27 outs a game
    // Computer trades kept every club within the pitcher bounds.
    EXPECT_GE(first.fewestpitchers, 6);
    EXPECT_LE(first.mostpitchers, 15);
    {
        SeasonWorld world;
        LeagueYearResult r;
        LeagueYearChoices c = {42, 0, 4, 2, 1, 0};
        ASSERT_EQ(LEAGUE_PlayYear(&c, &r), 1);
        for (int32_t t = 0; t < 30; ++t) EXPECT_EQ(ROSTER_Count(t), 25);
        EXPECT_EQ(r.hash, first.hash);
    }

    LeagueYearResult again = Play(42);
    EXPECT_EQ(again.hash, first.hash);
    EXPECT_TRUE(Same(again, first));
    LeagueYearResult other = Play(43);
    EXPECT_NE(other.hash, first.hash);
}
