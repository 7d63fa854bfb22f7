// The league-leader values of the coming game, taken from the season
// figures of every league player on the rosters: the ball game's
// introduction lines compare a player against them. Until the league leader
// lists exist, home runs and runs batted in are ranked here and every other
// category reads 1000, which no player reaches.
#include <algorithm>
#include <functional>

#include "data/nvram.h"
#include "data/ratings.h"
#include "data/roster.h"
#include "data/stats.h"
#include "frontend/femain.h"

namespace {
constexpr int32_t LEAGUETEAMS = 30, FIRSTOTHERLEAGUE = 14;
constexpr int32_t PERLEAGUE = 16 * PLAYERDB_ROSTERSIZE;   // the larger league's 16 teams
constexpr int16_t NOTCOMPUTED = 1000;
}  // namespace

void LEADERS_Ranks(const int32_t *values, int32_t count, int16_t out[3]) {
    int32_t sorted[PERLEAGUE];
    count = std::clamp(count, 0, PERLEAGUE);
    std::copy(values, values + count, sorted);
    std::sort(sorted, sorted + count, std::greater<int32_t>());
    const int32_t ranks[3] = {0, 9, 19};
    for (int32_t i = 0; i < 3; ++i)
        out[i] = ranks[i] < count ? int16_t(std::clamp(sorted[ranks[i]], 0, 32767)) : int16_t(0);
}

void LEADERS_BuildGameLeaders(int32_t) {
    GameSetup &g = GameSetupBlock;
    const bool season = g.gametype == GAMETYPE_SEASON;
    for (auto &league : g.leaders.value)
        for (auto &category : league) std::fill(std::begin(category), std::end(category), NOTCOMPUTED);
    SeasonHeader h = {};
    if (season) RATING_SeasonHeader(&h);
    g.seasongames = season && h.games ? h.games : 162;
    // Categories 0 and 1: home runs (5) and runs batted in (10) of the record
    // the game carries in, this season's in a season game, last season's else.
    const int32_t stats[2] = {5, 10};
    for (int32_t league = 0; league < LEADER_LEAGUES; ++league) {
        int32_t values[2][PERLEAGUE], n = 0;
        const int32_t first = league ? FIRSTOTHERLEAGUE : 0, last = league ? LEAGUETEAMS : FIRSTOTHERLEAGUE;
        for (int32_t team = first; team < last; ++team)
            for (int32_t slot = 0; slot < PLAYERDB_ROSTERSIZE && n < PERLEAGUE; ++slot) {
                if (ROSTER_PlayerAt(team, slot) < 0) continue;
                BattingRecord r = {};
                ROSTER_BattingTotals(team, slot, &r, season ? 0 : 1);
                for (int32_t c = 0; c < 2; ++c) values[c][n] = int32_t(STATS_BattingStat(&r, stats[c], SPLIT_BATTOTAL));
                ++n;
            }
        for (int32_t c = 0; c < 2; ++c) LEADERS_Ranks(values[c], n, g.leaders.value[league][c]);
    }
}
