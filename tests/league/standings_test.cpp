#include <gtest/gtest.h>

#include <string>

#include "league/seasonfixture.h"
#include "league/standings.h"

namespace {
void setrecord(int32_t team, int32_t w, int32_t l) {
    Season().teams[team] = {};
    Season().teams[team].wins = uint8_t(w);
    Season().teams[team].losses = uint8_t(l);
}

const StandingsEntry &row(const StandingsView &v, int32_t league, int32_t team) {
    for (const auto &division : v.entries[league])
        for (const StandingsEntry &e : division)
            if (e.team == team) return e;
    static StandingsEntry none = {};
    return none;
}
}  // namespace

TEST(Standings, TextForms) {
    struct Case {
        int32_t value;
        const char *gb, *pct;
    } cases[] = {
        {0, "0", ".000"}, {7, "3.5", ".007"}, {6, "3", ".006"}, {1, "0.5", ".001"},
        {50, "25", ".050"}, {538, "269", ".538"}, {1000, "500", "1.000"}, {1001, "500.5", "1.000"},
    };
    char text[12];
    for (const Case &c : cases) {
        EXPECT_STREQ(STANDINGS_GamesBehindText(text, c.value), c.gb) << c.value;
        EXPECT_STREQ(STANDINGS_PctText(text, c.value), c.pct) << c.value;
    }
}

// The template, percentages and games behind, a shared division lead
// ranked by percentage then team order, the co-leaders in the wild-card
// race and the cut at rank 4 among teams tied on wild-card games behind.
TEST(Standings, DivisionsAndWildCard) {
    SeasonWorld world;
    ASSERT_EQ(SeasonWorld::create(0), 1);
    for (int32_t t = 0; t < 30; ++t) setrecord(t, 0, 0);
    setrecord(0, 10, 5);    // West co-leaders: equal W - L, team 1 the better percentage
    setrecord(1, 8, 3);
    setrecord(2, 5, 5);
    setrecord(4, 20, 0);    // Central: sole leader with the league's best record
    for (int32_t t = 5; t <= 8; ++t) setrecord(t, 10, 10);
    setrecord(9, 15, 5);    // East: sole leader
    for (int32_t t = 10; t <= 13; ++t) setrecord(t, 10, 10);
    setrecord(20, 3, 3);    // Summit Central: everyone else 0-0, a six-way shared lead
    setrecord(19, 6, 6);

    StandingsView v;
    STANDINGS_Init(&v);
    // The template: each division in team order, the end mark after it.
    EXPECT_EQ(v.entries[0][0][4].team, -1);
    EXPECT_EQ(v.entries[1][1][5].team, 24);
    EXPECT_EQ(v.entries[1][1][6].team, -1);
    struct Pct {
        int32_t team, pct, gb2;
    } pcts[] = {{0, 666, 0}, {1, 727, 0}, {2, 500, 5}, {3, 0, 5}, {4, 1000, 0}, {5, 500, 20}, {9, 750, 0}};
    for (const Pct &p : pcts) {
        EXPECT_EQ(row(v, 0, p.team).pct, p.pct) << p.team;
        EXPECT_EQ(row(v, 0, p.team).gb2, p.gb2) << p.team;
    }

    v.league = 0;
    v.division = 0;
    STANDINGS_RankDivision(&v);
    int32_t order[] = {1, 0, 2, 3};
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(row(v, 0, order[k]).divrank, k + 1) << order[k];
    v.league = 1;
    v.division = 1;
    STANDINGS_RankDivision(&v);
    // Every team of the Summit Central shares the lead at 0 games behind; an
    // equal percentage keeps team order.
    int32_t summit[] = {19, 20, 21, 22, 23, 24};
    for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(row(v, 1, summit[k]).divrank, k + 1) << summit[k];

    v.league = 0;
    STANDINGS_RankWildCard(&v);
    struct Wild {
        int32_t team, eligible, rank, gb2;
    } wild[] = {
        {0, 1, 1, 0}, {1, 1, 2, 0},  {2, 1, 3, 5},  {3, 1, 4, 5},  {4, 0, -1, -15},
        {5, 1, -1, 5}, {8, 1, -1, 5}, {9, 0, -1, -5}, {10, 1, -1, 5},
    };
    for (const Wild &w : wild) {
        EXPECT_EQ(row(v, 0, w.team).wceligible, w.eligible) << w.team;
        EXPECT_EQ(row(v, 0, w.team).wcrank, w.rank) << w.team;
        EXPECT_EQ(row(v, 0, w.team).wcgb2, w.gb2) << w.team;
    }
}

// Five eligible teams tied for third place: the first two in division
// order get ranks 3 and 4. The league's best record a sole division leader:
// the wild-card leader shows 0 behind.
TEST(Standings, FiveWayTieCutAtRankFour) {
    SeasonWorld world;
    ASSERT_EQ(SeasonWorld::create(0), 1);
    for (int32_t t = 0; t < 30; ++t) setrecord(t, 5, 5);
    setrecord(14, 12, 2);   // West leader, the best record
    setrecord(19, 11, 3);   // Central leader
    setrecord(25, 10, 4);   // East leader
    setrecord(15, 9, 5);    // the first two wild cards
    setrecord(26, 8, 6);
    StandingsView v;
    STANDINGS_Init(&v);
    v.league = 1;
    STANDINGS_RankWildCard(&v);
    struct Wild {
        int32_t team, rank;
    } wild[] = {{15, 1}, {26, 2}, {16, 3}, {17, 4}, {18, -1}, {20, -1}, {27, -1}, {14, -1}, {19, -1}};
    for (const Wild &w : wild) EXPECT_EQ(row(v, 1, w.team).wcrank, w.rank) << w.team;
    EXPECT_EQ(row(v, 1, 15).wcgb2, 0);
    EXPECT_EQ(row(v, 1, 16).wcgb2, 4);
    EXPECT_LT(row(v, 1, 14).wcgb2, 0);
}
