// Game set-up on the generated league: every team's line-up and order, the
// designated-hitter rule of the home team's league, the pitchers' rest, the
// position values, the choice when the chart's player or the rotation's
// starter cannot play, the home-run contest and the network trade.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <set>
#include <thread>

#include "ballgame/atbat.h"
#include "ballgame/gamestate.h"
#include "comms/comms.h"
#include "data/charts.h"
#include "data/leaguefixture.h"
#include "data/nvram.h"
#include "lineup/setup.h"

namespace {

struct SetupTest : ::testing::Test {
    LeagueArea league;
    void SetUp() override {
        memset(&GameArea, 0, sizeof GameArea);
        GameSetupBlock.mode = 0;
        GameSetupBlock.gametype = GAMETYPE_EXHIBITION;
        GameSetupBlock.dhflag = 0;
    }
    void TearDown() override { SetUp(); }
    static const PlayerCard *cardof(const FieldActor &a) {
        return reinterpret_cast<const PlayerCard *>(reinterpret_cast<const uint8_t *>(&GameArea) + a.card);
    }
    static int32_t field(const PlayerCard *c, int32_t f) { return int32_t(PLAYERDB_CardField(c, f)); }
};

TEST_F(SetupTest, EveryTeamSetsUpAFullLineup) {
    for (int32_t home = 0; home < 32; ++home) {
        int32_t visitors = (home + 17) % 32;
        memset(&GameArea, 0, sizeof GameArea);
        SETUP_StartGame(home, visitors);
        const GameState &g = GameArea;
        bool dh = home <= 13 || home == 30;
        EXPECT_EQ(GameSetupBlock.dhflag, dh ? 1 : 0) << home;
        for (int32_t side = 0; side < 2; ++side) {
            int32_t team = side ? visitors : home;
            SCOPED_TRACE(testing::Message() << "team " << team);
            int32_t count = g.status.playercount[side];
            ASSERT_EQ(count, ROSTER_Count(team));
            ASSERT_GE(count, 10);
            std::set<int32_t> slots;
            for (int32_t fs = 0; fs < 10; ++fs) {
                const FieldActor &a = g.actors[side * 10 + fs];
                EXPECT_EQ(ACTOR_Side(&a), side);
                EXPECT_EQ(a.position, fs);
                int32_t slot = ACTOR_RosterSlot(&a);
                EXPECT_LT(slot, count);
                slots.insert(slot);
                EXPECT_EQ(cardof(a), &g.cards[side][slot]);
                // The pitcher's slot holds a pitcher, the fielders' slots hitters.
                if (fs < 9) {
                    EXPECT_EQ(field(cardof(a), 9) == 1, fs == 1) << fs;
                }
            }
            EXPECT_EQ(slots.size(), 10u);
            std::set<int32_t> order(g.battingorder[side], g.battingorder[side] + 10);
            EXPECT_EQ(order.size(), 10u);
            EXPECT_LT(*order.rbegin(), 10);
            bool pitcherbats = std::count(g.battingorder[side], g.battingorder[side] + 9, 1) == 1;
            EXPECT_EQ(pitcherbats, !dh);
            for (int32_t slot = 0; slot < 25; ++slot) {
                EXPECT_EQ(g.rosterids[side][slot] == 821, slot >= count) << slot;
                EXPECT_EQ(g.names[side][slot][0] != 0, slot < count) << slot;
            }
        }
    }
}

TEST_F(SetupTest, RestBringsPitchersBackTowardsTheirStamina) {
    SETUP_StartGame(3, 20);
    GameState &g = GameArea;
    int32_t slot = ACTOR_RosterSlot(&g.actors[1]);
    PitchingCard *pc = &g.pitchingcards[0][g.status.pitchermap[0][slot]];
    int32_t full = int32_t(PLAYERDB_PitchCardField(pc, 53)) * 255 / 99;
    ASSERT_GT(full, 70);
    struct Case { int32_t days, energy, after; } cases[] = {
        {1, 0, 64}, {1, full - 64, full - 1}, {1, full - 1, full}, {1, full, full},
        {2, 0, full > 128 ? 128 : full - 1},
        // From nothing the steps of 64 stop one short of full, then reach it.
        {4, 0, full > 192 ? full - 1 : full}, {5, 0, full}, {30, 0, full},
    };
    for (const Case &c : cases) {
        GameSetupInfo.restdays[0] = c.days;
        pc->energy = uint8_t(c.energy);
        pc->role |= 1;
        SETUP_PreparePitchers(0);
        EXPECT_EQ(pc->energy, c.after) << c.days << " " << c.energy;
        EXPECT_EQ(pc->role & 1, 0u);
    }
}

TEST_F(SetupTest, PositionValues) {
    GameState &g = GameArea;
    g.status.playercount[0] = 4;
    // A catcher, a second catcher, a pitcher, an outfielder.
    const int32_t natural[4] = {0, 0, 1, 7};
    for (int32_t s = 0; s < 4; ++s) {
        PlayerCard &c = g.cards[0][s];
        PLAYERDB_SetCardField(&c, 9, uint32_t(natural[s]));
        for (int32_t f : {15, 16, 17, 19, 20, 21, 22, 23}) PLAYERDB_SetCardField(&c, f, 99);   // steps of 7
    }
    g.status.pitchermap[0][2] = 0;
    PitchingCard &pc = g.pitchingcards[0][0];
    pc.energy = 100;
    pc.mask = 0x0F;                 // types 0..3 in slots 0..3
    const uint8_t ratings[4] = {99, 50, 40, 30};
    memcpy(pc.ratinga, ratings, 4);
    auto p = [&](int32_t t) { return ATBAT_PitchRatingScaled(&pc, t) / 32; };
    EXPECT_EQ(p(0), 7);
    EXPECT_EQ(p(4), 0);             // not thrown
    const int32_t batting = (5 + 4 + 5 + 2) * 7;
    EXPECT_EQ(SETUP_PositionValue(0, 0, 0), batting + 70 + 20 + (7 + 6 + 3 + 6 + 4) * 7);
    EXPECT_EQ(SETUP_PositionValue(0, 1, 0), batting + 70 + (7 + 6 + 3 + 6 + 4) * 7);   // not the first catcher
    EXPECT_EQ(SETUP_PositionValue(0, 3, 2), batting + 20 + (0 + 2 + 3 + 4 + 3) * 7);
    EXPECT_EQ(SETUP_PositionValue(0, 2, 2), -1);   // a pitcher plays nowhere else
    EXPECT_EQ(SETUP_PositionValue(0, 3, 1), -1);
    EXPECT_EQ(SETUP_PositionValue(0, 4, 2), -1);   // no player
    int32_t pitching = 70 + 20 + (2 + 2 + 2 + 0 + 1) * 7 + 100 / 2;
    int32_t p1 = p(1), p3 = p(3), p2 = p(2);
    EXPECT_EQ(SETUP_PositionValue(0, 2, 1), batting / 3 + pitching + 6 * 7 + 5 * p1 + 5 * p3);
    GameSetupBlock.dhflag = 1;   // pitchers do not bat
    EXPECT_EQ(SETUP_PositionValue(0, 2, 1), pitching + 6 * 7 + 5 * p1 + 5 * p3);
    // A weak first pitch: valued on the wider mix.
    pc.ratinga[0] = 60;
    EXPECT_EQ(SETUP_PositionValue(0, 2, 1), pitching + 3 * p(0) + 3 * p1 + 3 * p2 + 5 * p3);
    // The designated hitter by last season's record alone: a real hitter's.
    g.status.teams[0] = 5;
    g.status.playercount[0] = uint8_t(ROSTER_Count(5));
    int32_t hitter = 0;
    for (; hitter < 25; ++hitter) {
        ROSTER_DescribePlayer(5, hitter, &g.cards[0][hitter]);
        if (field(&g.cards[0][hitter], 9) != 1) break;
    }
    BattingRecord r = {};
    ROSTER_BattingSplits(5, hitter, &r, 1);
    auto stat = [&](int32_t i) { return int32_t(STATS_BattingStat(&r, i, 0)); };
    int32_t ab = stat(1), hr = stat(5), rbi = stat(10), hits = stat(2) + stat(3) + stat(4) + stat(5);
    ASSERT_GT(ab, 0);
    int32_t avg = std::min(hits * 1000 / ab, 357);
    EXPECT_EQ(SETUP_PositionValue(0, hitter, 9),
              100 * std::min(hr, 52) / 52 + 100 * std::min(rbi, 150) / 150 + 100 * avg / 357);
}

TEST_F(SetupTest, ReferenceRecordIsLastSeasonsOutsideTheRegularSeason) {
    struct Case { uint8_t mode, type; int32_t lastseason; } cases[] = {
        {0, GAMETYPE_EXHIBITION, 1}, {1, GAMETYPE_SEASON, 0}, {1, GAMETYPE_PLAYOFF, 1}, {2, GAMETYPE_PLAYOFF, 1},
    };
    // Give this season's record something of its own.
    BattingRecord mine = {};
    STATS_SetBattingRow(&mine, 5, 17, 0);
    ROSTER_StoreBatting(4, 0, &mine);
    for (const Case &c : cases) {
        GameSetupBlock.mode = c.mode;
        GameSetupBlock.gametype = c.type;
        SETUP_LoadTeam(1, 4);
        BattingRecord expect = {};
        ROSTER_BattingSplits(4, 0, &expect, c.lastseason);
        EXPECT_EQ(memcmp(&GameArea.batting[1][0].record[GAMEREC_SEASON], &expect, sizeof expect), 0)
            << int(c.mode) << " " << int(c.type);
    }
    BattingRecord last = {};
    ROSTER_BattingSplits(4, 0, &last, 1);
    EXPECT_NE(memcmp(&last, &mine, sizeof mine), 0);   // the two records differ
}

TEST_F(SetupTest, UnavailablePlayersAndATiredStarterAreReplaced) {
    const int32_t home = 20, visitors = 2;
    SETUP_StartGame(home, visitors);
    GameState &g = GameArea;
    int32_t catcher = ACTOR_RosterSlot(&g.actors[0]), starter = ACTOR_RosterSlot(&g.actors[1]);
    // The chart's catcher is hurt, the rotation's starter pitched yesterday.
    PLAYERDB_SetCardField(&g.cards[0][catcher], 25, 12);
    PitchingCard *pc = &g.pitchingcards[0][g.status.pitchermap[0][starter]];
    int32_t full = int32_t(PLAYERDB_PitchCardField(pc, 53)) * 255 / 99;
    pc->energy = uint8_t(full * 8 / 10 - 2);
    ROSTER_ExpandChart(0, home, 0);
    SETUP_BuildOrders(0);
    int32_t newcatcher = ACTOR_RosterSlot(&g.actors[0]), newstarter = ACTOR_RosterSlot(&g.actors[1]);
    EXPECT_NE(newcatcher, catcher);
    EXPECT_NE(newstarter, starter);
    EXPECT_EQ(PLAYERDB_CardField(&g.cards[0][newstarter], 9), 1u);
    EXPECT_EQ(ExpandedCharts[0].ids[0], ROSTER_PlayerAt(home, newcatcher));   // the chart takes the replacement
    uint8_t taken[25] = {};
    for (int32_t s = g.status.playercount[0]; s < 25; ++s) taken[s] = 1;
    for (int32_t fs = 2; fs < 10; ++fs) taken[ACTOR_RosterSlot(&g.actors[fs])] = 1;
    EXPECT_EQ(SETUP_BestForPosition(0, taken, 0), newcatcher);
    // Rested to 0.8 of his stamina he starts again.
    pc->energy = uint8_t((int64_t(full) * 0xCCCC >> 16) + 1);
    SETUP_BuildOrders(0);
    EXPECT_EQ(ACTOR_RosterSlot(&g.actors[1]), starter);
    // A chart naming one player twice: he plays once, the best of the rest takes the other place.
    ExpandedCharts[0].ids[3] = ExpandedCharts[0].ids[2];
    SETUP_BuildOrders(0);
    std::set<int32_t> slots;
    for (int32_t fs = 0; fs < 10; ++fs) slots.insert(ACTOR_RosterSlot(&g.actors[fs]));
    EXPECT_EQ(slots.size(), 10u);
    EXPECT_EQ(ExpandedCharts[0].ids[3], ROSTER_PlayerAt(home, ACTOR_RosterSlot(&g.actors[3])));
    // Nobody may play a position: slot 0.
    for (uint8_t &t : taken) t = 1;
    EXPECT_EQ(SETUP_BestForPosition(0, taken, 4), 0);
}

// A roster with a hole in slot 3 and the chart's catcher in slot 24, with
// the charts as filed and emptied: the 25th player is loaded and catches,
// the hole is a slot with no player that nothing ever picks, and every place
// holds a player of the team.
TEST_F(SetupTest, RosterHolesAndEmptyCharts) {
    const int32_t home = 3, visitors = 20;
    int32_t ids[10];
    ROSTER_GetChartIds(home, ids, 1);
    uint8_t t, at;
    ASSERT_TRUE(ROSTER_FindPlayer(ids[0], &t, &at));
    std::swap(Nvram->rosters[home][at], Nvram->rosters[home][24]);
    Nvram->rosters[home][3] = -1;
    for (bool emptycharts : {false, true}) {
        SCOPED_TRACE(emptycharts ? "empty charts" : "charts as filed");
        if (emptycharts)
            for (int32_t team = 0; team < NVRAM_CHARTTEAMS; ++team)
                for (int32_t i = 0; i < 10; ++i)
                    Nvram->charts[team].entry[i] = Nvram->dhcharts[team].entry[i] = CHART_Entry(CHART_EMPTYID, 0);
        memset(&GameArea, 0, sizeof GameArea);
        SETUP_StartGame(home, visitors);
        const GameState &g = GameArea;
        char name[32];
        ROSTER_NameById(ids[0], name, sizeof name);
        EXPECT_EQ(g.status.playercount[0], 25);
        EXPECT_STREQ(g.names[0][24], name);
        EXPECT_EQ(g.rosterids[0][3], 821);
        EXPECT_STREQ(g.names[0][3], "");
        if (!emptycharts) {
            EXPECT_EQ(ACTOR_RosterSlot(&g.actors[0]), 24);
        }
        for (int32_t side = 0; side < 2; ++side) {
            std::set<int32_t> slots;
            for (int32_t fs = 0; fs < 10; ++fs) {
                int32_t slot = ACTOR_RosterSlot(&g.actors[side * 10 + fs]);
                EXPECT_GE(ROSTER_PlayerAt(g.status.teams[side], slot), 0) << side << " " << fs;
                slots.insert(slot);
            }
            EXPECT_EQ(slots.size(), 10u) << side;
        }
        for (int32_t position = 0; position < SETUP_POSITIONS; ++position) {
            EXPECT_EQ(SETUP_PositionValue(0, 3, position), -1) << position;
        }
    }
}

TEST_F(SetupTest, HomeRunContest) {
    uint8_t d[SETUP_CONTESTBYTES] = {};
    d[1] = 5;                      // more than the record holds
    d[4] = 7, d[6] = 2;
    d[5] = 200, d[7] = 1;          // no such team
    SETUP_StartHomeRunContest(d);
    GameState &g = GameArea;
    EXPECT_EQ(g.contestblock.setup[1], 1);
    EXPECT_EQ(g.status.teams[1], 7);
    EXPECT_EQ(g.status.teams[0], 0);
    char name[32];
    ROSTER_PlayerName(7, 2, name, sizeof name);
    EXPECT_STREQ(g.names[0][0], name);
    for (int32_t k = 0; k < 20; ++k) {
        EXPECT_EQ(ACTOR_Side(&g.actors[k]), k / 10);
        EXPECT_EQ(ACTOR_RosterSlot(&g.actors[k]), k % 10);
        EXPECT_EQ(cardof(g.actors[k]), &g.cards[k / 10][k % 10]);
    }
    d[1] = 2, d[5] = 9, d[7] = 24;   // a slot with no player
    if (ROSTER_Count(9) <= 24) {
        SETUP_StartHomeRunContest(d);
        EXPECT_EQ(g.contestblock.setup[1], 1);
    }
    d[7] = 0;
    SETUP_StartHomeRunContest(d);
    EXPECT_EQ(g.contestblock.setup[1], 2);
    EXPECT_EQ(g.status.teams[0], 9);
    EXPECT_EQ(g.status.teams[1], 7);
}

TEST_F(SetupTest, NetworkTradeOfTheStartersHands) {
    CommsLink *a = nullptr, *b = nullptr;
    CommsLoopback *pair = COMMS_NewLoopback(&a, &b);
    int32_t fromguest = -1, fromhost = -1;
    std::thread guest([&] { SETUP_TradeValue(b, 0x01020304, &fromhost, 2000); });
    EXPECT_EQ(SETUP_TradeValue(a, 1, &fromguest, 2000), 1);
    guest.join();
    EXPECT_EQ(fromguest, 0x01020304);
    EXPECT_EQ(fromhost, 1);
    // A silent peer or a short message leaves the local value.
    int32_t kept = 7;
    EXPECT_EQ(SETUP_TradeValue(a, 1, &kept, 20), 0);
    COMMS_SendOn(b, "x", 1);
    EXPECT_EQ(SETUP_TradeValue(a, 1, &kept, 20), 0);
    EXPECT_EQ(kept, 7);
    COMMS_FreeLoopback(pair);
}

}  // namespace
