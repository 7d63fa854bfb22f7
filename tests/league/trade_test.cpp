#include <gtest/gtest.h>

#include <cstdlib>

#include "data/charts.h"
#include "data/ratings.h"
#include "data/roster.h"
#include "league/seasonfixture.h"
#include "league/trade.h"

namespace {
void MidSeason() {
    ASSERT_EQ(SeasonWorld::create(3), 1);
    Season().today = 10;   // last season's lines rate the players
    GameSetupBlock.baseratingsvalid = 0;
    GameSetupBlock.salarycap = 0;
    Nvram->transactioncount = 0;
}

bool Pitcher(int32_t team, int32_t slot) { return LeagueArea::position(team, slot) == 1; }

// A non-pitcher of team a and one of team b whose ratings differ by gap
// (b's the better one when gap > 0).
bool FindPair(int32_t a, int32_t b, int32_t gap, int32_t *sa, int32_t *sb, int32_t skipa = -1, int32_t skipb = -1) {
    for (int32_t i = 0; i < 25; ++i)
        for (int32_t j = 0; j < 25; ++j) {
            if (i == skipa || j == skipb || Pitcher(a, i) || Pitcher(b, j)) continue;
            if (RATING_Player(b, j) - RATING_Player(a, i) == gap) {
                *sa = i;
                *sb = j;
                return true;
            }
        }
    return false;
}
}  // namespace

TEST(Trade, CostTable) {
    struct Case {
        int32_t gap, cost;
    } cases[] = {{0, 10}, {4, 10}, {5, 15}, {6, 15}, {7, 25}, {12, 50}, {13, 75}, {14, 75}, {19, 100},
                 {44, 200}, {45, 225}, {99, 300}, {100, 325}, {109, 325}, {110, 350}, {900, 350}};
    for (const Case &c : cases) EXPECT_EQ(TRADE_Cost(c.gap), c.cost) << c.gap;
}

// What a proposal leads to: an empty side, an invalid count, an even trade
// carried out at once (logged before the swap, by ids), an uneven one
// confirmed without the cap and priced with it.
TEST(Trade, ProposalOutcomes) {
    SeasonWorld world;
    MidSeason();
    int32_t sa, sb;
    ASSERT_TRUE(FindPair(0, 14, 2, &sa, &sb));
    int32_t ida = ROSTER_PlayerAt(0, sa), idb = ROSTER_PlayerAt(14, sb);
    TradeCost cost = {};
    TradeProposal empty = {0, {-1, -1, -1}, 14, {sb, -1, -1}};
    EXPECT_EQ(TRADE_Propose(&empty, &cost), TRADE_EMPTY);
    TradeProposal twoforone = {0, {sa, (sa + 1) % 25, -1}, 14, {sb, -1, -1}};
    EXPECT_EQ(TRADE_Propose(&twoforone, &cost), TRADE_INVALID);
    EXPECT_EQ(ROSTER_PlayerAt(0, sa), ida);

    TradeProposal even = {0, {sa, -1, -1}, 14, {sb, -1, -1}};
    EXPECT_EQ(TRADE_IsEven(0, sa, -1, -1, 14, sb, -1, -1), 1);
    EXPECT_EQ(TRADE_Propose(&even, &cost), TRADE_EXECUTED);
    EXPECT_EQ(ROSTER_PlayerAt(0, sa), idb);
    EXPECT_EQ(ROSTER_PlayerAt(14, sb), ida);
    ASSERT_EQ(ROSTERAI_LogCount(), 1);
    TradeRecord logged = ROSTERAI_LogEntry(0);
    EXPECT_EQ(logged.w[0], 0);
    EXPECT_EQ(logged.w[1], ida);
    EXPECT_EQ(logged.w[2], -1);
    EXPECT_EQ(logged.w[4], 14);
    EXPECT_EQ(logged.w[5], idb);

    int32_t ta = 1, tb = 15, ua = -1, ub = -1;
    for (; ta < 14 && !FindPair(ta, tb, 6, &ua, &ub); ++ta) {
    }
    ASSERT_LT(ta, 14);
    TradeProposal uneven = {ta, {ua, -1, -1}, tb, {ub, -1, -1}};
    EXPECT_EQ(TRADE_IsEven(ta, ua, -1, -1, tb, ub, -1, -1), 0);
    EXPECT_EQ(TRADE_Propose(&uneven, &cost), TRADE_CONFIRM);
    GameSetupBlock.salarycap = 1;
    EXPECT_EQ(TRADE_Propose(&uneven, &cost), TRADE_PRICED);
    EXPECT_EQ(cost.cost, 15);
    EXPECT_EQ(cost.payer, ta);   // it receives the better player
    EXPECT_EQ(cost.other, tb);
    EXPECT_EQ(ROSTERAI_LogCount(), 1);
    GameSetupBlock.salarycap = 0;
}

// Paying: exactly the cost leaves 0; one point short refuses with nothing
// changed; the points move and their total stays.
TEST(Trade, PayingMovesPoints) {
    SeasonWorld world;
    MidSeason();
    int32_t sa, sb;
    ASSERT_TRUE(FindPair(2, 16, 8, &sa, &sb));
    TradeProposal p = {2, {sa, -1, -1}, 16, {sb, -1, -1}};
    TradeCost cost;
    TRADE_CostOf(&p, &cost);
    ASSERT_EQ(cost.cost, 25);
    ASSERT_EQ(cost.payer, 2);
    int32_t ida = ROSTER_PlayerAt(2, sa);
    ROSTER_SetTeamValue(2, 24);
    ROSTER_SetTeamValue(16, 100);
    EXPECT_EQ(TRADE_Pay(&p, &cost), 0);
    EXPECT_EQ(ROSTER_PlayerAt(2, sa), ida);
    EXPECT_EQ(ROSTER_TeamValue(2), 24);
    ROSTER_SetTeamValue(2, 25);
    EXPECT_EQ(TRADE_Pay(&p, &cost), 1);
    EXPECT_EQ(ROSTER_PlayerAt(16, sb), ida);
    EXPECT_EQ(ROSTER_TeamValue(2), 0);
    EXPECT_EQ(ROSTER_TeamValue(16), 125);
}

// Base ratings travel with the players once stored; before, each slot
// keeps its own. The arriving player takes the leaver's chart entries.
TEST(Trade, BaseRatingsAndCharts) {
    SeasonWorld world;
    MidSeason();
    for (int32_t stored = 0; stored < 2; ++stored) {
        GameSetupBlock.baseratingsvalid = uint8_t(stored);
        int32_t a = 3 + stored, b = 17 + stored, sa = -1, sb = -1;
        int32_t chart[10];
        ROSTER_GetChartIds(a, chart, 0);
        // A charted non-pitcher of a, any non-pitcher of b.
        for (int32_t s = 0; s < 25 && sa < 0; ++s)
            for (int32_t id : chart)
                if (id == ROSTER_PlayerAt(a, s) && !Pitcher(a, s)) sa = s;
        for (int32_t s = 0; s < 25 && sb < 0; ++s)
            if (!Pitcher(b, s)) sb = s;
        ASSERT_GE(sa, 0);
        ROSTER_SetBaseRating(a, sa, 41);
        ROSTER_SetBaseRating(b, sb, 77);
        int32_t ida = ROSTER_PlayerAt(a, sa), idb = ROSTER_PlayerAt(b, sb);
        TRADE_Execute(a, sa, -1, -1, b, sb, -1, -1);
        EXPECT_EQ(ROSTER_BaseRating(a, sa), stored ? 77 : 41);
        EXPECT_EQ(ROSTER_BaseRating(b, sb), stored ? 41 : 77);
        ROSTER_GetChartIds(a, chart, 0);
        bool gone = true, arrived = false;
        for (int32_t id : chart) {
            gone = gone && id != ida;
            arrived = arrived || id == idb;
        }
        EXPECT_TRUE(gone);
        EXPECT_TRUE(arrived);
    }
}

// A record whose player has moved since it was built is dropped whole; a
// sound one is carried out without logging.
TEST(Trade, ExecuteRecordChecksWherePlayersStand) {
    SeasonWorld world;
    MidSeason();
    int32_t a1 = ROSTER_PlayerAt(5, 0), a2 = ROSTER_PlayerAt(5, 1), b1 = ROSTER_PlayerAt(20, 0),
            b2 = ROSTER_PlayerAt(20, 1), other = ROSTER_PlayerAt(6, 0);
    TradeRecord stale = {{5, int16_t(other), -1, -1, 20, int16_t(b1), -1, -1}};
    EXPECT_EQ(TRADE_ExecuteRecord(&stale), 0);
    EXPECT_EQ(ROSTER_PlayerAt(20, 0), b1);
    EXPECT_EQ(ROSTER_PlayerAt(6, 0), other);
    TradeRecord none = {{-1, int16_t(a1), -1, -1, 20, int16_t(b1), -1, -1}};
    EXPECT_EQ(TRADE_ExecuteRecord(&none), 0);
    TradeRecord two = {{5, int16_t(a1), int16_t(a2), -1, 20, int16_t(b1), int16_t(b2), -1}};
    EXPECT_EQ(TRADE_ExecuteRecord(&two), 1);
    EXPECT_EQ(ROSTER_PlayerAt(5, 0), b1);
    EXPECT_EQ(ROSTER_PlayerAt(5, 1), b2);
    EXPECT_EQ(ROSTER_PlayerAt(20, 0), a1);
    EXPECT_EQ(ROSTER_PlayerAt(20, 1), a2);
    EXPECT_EQ(ROSTERAI_LogCount(), 0);
}

// A computer move is checked like a user's trade: the pitcher bounds, and
// players standing where the record says.
TEST(Trade, RecordValidity) {
    SeasonWorld world;
    MidSeason();
    int32_t pitcher = -1, batter = -1;
    for (int32_t s = 0; s < 25; ++s) {
        if (Pitcher(0, s) && pitcher < 0) pitcher = s;
        if (!Pitcher(14, s) && batter < 0) batter = s;
    }
    ASSERT_GE(pitcher, 0);
    // Team 0 keeps exactly six pitchers.
    int32_t kept = 0;
    for (int32_t s = 0; s < 25; ++s)
        if (Pitcher(0, s) && ++kept > 6) Nvram->rosters[0][s] = -1;
    ASSERT_EQ(ROSTER_CountPitchers(0), 6);
    int16_t p = int16_t(ROSTER_PlayerAt(0, pitcher)), b = int16_t(ROSTER_PlayerAt(14, batter));
    TradeRecord five = {{0, p, -1, -1, 14, b, -1, -1}};
    EXPECT_EQ(TRADE_RecordValid(&five), 0);
    int32_t own = -1;
    for (int32_t s = 0; s < 25 && own < 0; ++s)
        if (ROSTER_PlayerAt(0, s) >= 0 && !Pitcher(0, s)) own = s;
    TradeRecord even = {{0, int16_t(ROSTER_PlayerAt(0, own)), -1, -1, 14, b, -1, -1}};
    EXPECT_EQ(TRADE_RecordValid(&even), 1);
    TradeRecord moved = {{1, int16_t(ROSTER_PlayerAt(0, own)), -1, -1, 14, b, -1, -1}};
    EXPECT_EQ(TRADE_RecordValid(&moved), 0);
}
