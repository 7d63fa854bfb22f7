#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "cmn/random.h"
#include "data/charts.h"
#include "data/ratings.h"
#include "leaguefixture.h"

namespace {

std::vector<int32_t> rotation(int32_t team) {
    int32_t ids[5], n;
    ROSTER_GetRotation(team, ids, &n);
    return std::vector<int32_t>(ids, ids + n);
}

// The team's pitchers in slot order.
std::vector<int32_t> pitchers(int32_t team) {
    std::vector<int32_t> ids;
    for (int32_t s = 0; s < ROSTER_Count(team); ++s)
        if (LeagueArea::position(team, s) == 1) ids.push_back(ROSTER_PlayerAt(team, s));
    return ids;
}

}  // namespace

TEST(Charts, EntriesKeepIdsAndCodesApart) {
    LeagueArea area;
    int32_t ids[10] = {1023, 0, 5, 6, 7, 8, 9, 10, 11, 1024 + 12};
    uint8_t codes[10] = {15, 0, 1, 2, 3, 4, 5, 6, 7, 0x18};
    ROSTER_SetChart(3, ids, codes, 1);
    EXPECT_EQ(Nvram->dhcharts[3].entry[0], 0x3FFF);
    EXPECT_EQ(Nvram->dhcharts[3].entry[9], (12 | 8 << 10));
    int32_t gotids[10];
    uint8_t gotcodes[10];
    ROSTER_GetChartIds(3, gotids, 1);
    ROSTER_GetChartCodes(3, gotcodes, 1);
    EXPECT_EQ(gotids[9], 12);
    EXPECT_EQ(gotcodes[9], 8);
    EXPECT_EQ(gotcodes[0], 15);
    int16_t fresh[10] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109};
    ROSTER_SetChartIds(fresh, 3, 1);
    ROSTER_GetChartIds(3, gotids, 1);
    ROSTER_GetChartCodes(3, gotcodes, 1);
    EXPECT_EQ(gotids[4], 104);
    EXPECT_EQ(gotcodes[4], 3);   // the codes stay
    ROSTER_GetChartIds(3, gotids, 0);
    EXPECT_NE(gotids[4], 104);   // the other chart is apart

    // A side's working chart: ids and codes of the chosen chart and the
    // team's rotation; the positions end with the pitcher's 1.
    ROSTER_ExpandChart(1, 3, 1);
    EXPECT_EQ(ExpandedCharts[1].ids[0], 100);
    EXPECT_EQ(ExpandedCharts[1].codes[0], 15);
    EXPECT_EQ(ExpandedCharts[1].rotationcount, int16_t(rotation(3).size()));
    EXPECT_EQ(ExpandedCharts[1].rotation[0], rotation(3)[0]);
    int32_t order[10];
    uint8_t positions[10];
    ROSTER_ChartBattingOrder(1, order);
    ROSTER_ChartPositions(1, positions);
    EXPECT_EQ(order[9], 109);
    EXPECT_EQ(positions[0], 15);
    EXPECT_EQ(positions[8], 7);
    EXPECT_EQ(positions[9], 1);

    // An empty entry reads as -1, in the stored chart and in the working
    // one; an id that names nobody is stored as empty, never as itself.
    int32_t holes[10] = {-1, 0, 5, 6, 7, 8, 9, 10, 900, 849};
    ROSTER_SetChart(3, holes, codes, 0);
    ROSTER_GetChartIds(3, gotids, 0);
    EXPECT_EQ(gotids[0], -1);
    EXPECT_EQ(gotids[8], -1);
    EXPECT_EQ(gotids[9], 849);
    ROSTER_ExpandChart(0, 3, 0);
    ROSTER_ChartBattingOrder(0, order);
    EXPECT_EQ(order[0], -1);
    EXPECT_EQ(order[8], -1);
    int16_t bad[10] = {-1, 1, 2, 3, 4, 5, 6, 7, 8, 1000};
    ROSTER_SetChartIds(bad, 3, 0);
    ROSTER_GetChartIds(3, gotids, 0);
    EXPECT_EQ(gotids[9], -1);
    EXPECT_EQ(NVRAM_Check(Nvram), 1) << NVRAM_Error;

    // Teams without charts read as zeros and take no writes.
    ROSTER_SetChart(35, ids, codes, 0);
    ROSTER_GetChartIds(-1, gotids, 0);
    EXPECT_EQ(gotids[0], 0);
}

TEST(Rotations, CountIndexAdvanceAndValidation) {
    LeagueArea area;
    const int32_t team = 5;
    std::vector<int32_t> first = rotation(team);
    ASSERT_EQ(first.size(), 5u);
    for (int32_t i = 0; i < 5; ++i) ROSTER_AdvanceRotation(team);
    EXPECT_EQ(rotation(team), first);
    ROSTER_AdvanceRotation(team);
    EXPECT_EQ(rotation(team), (std::vector<int32_t>{first[1], first[2], first[3], first[4], first[0]}));
    EXPECT_EQ(ROSTER_StartingPitcher(team), first[1]);
    Nvram->rotationcontrol[team] = ROTATION_Control(5, 2);
    ROSTER_AdvanceRotation(team);
    EXPECT_EQ(rotation(team), (std::vector<int32_t>{first[1], first[2], first[4], first[0], first[3]}));
    EXPECT_EQ(ROSTER_StartingPitcher(team), first[4]);

    int32_t three[3] = {7, 8, 9};
    ROSTER_SetRotation(team, three, 3);
    EXPECT_EQ(rotation(team), (std::vector<int32_t>{7, 8, 9}));
    EXPECT_EQ(Nvram->rotations[team][3], first[0]);   // entries 3 and 4 as they were
    EXPECT_EQ(ROTATION_Index(Nvram->rotationcontrol[team]), 2);
    int32_t many[15] = {};
    ROSTER_SetRotation(team, many, 9);   // more than five is held as five
    EXPECT_EQ(rotation(team).size(), 5u);
    EXPECT_EQ(Nvram->rotations[team + 1][0], rotation(team + 1)[0]);

    // A pitcher who left is replaced by the team's first pitcher outside the
    // rotation; when every pitcher is in it, the entry stays and the answer
    // for a free pitcher is -1 rather than id 0 of another team.
    int32_t five[5];
    std::vector<int32_t> own = pitchers(team);
    ASSERT_GE(own.size(), 7u);
    five[0] = own[0], five[1] = own[1], five[2] = 999 % 825, five[3] = own[3], five[4] = own[4];
    ASSERT_FALSE(ROSTER_IsOnTeam(five[2], team));
    ROSTER_SetRotationFive(five, team);
    Nvram->rotationcontrol[team] = ROTATION_Control(5, 2);
    EXPECT_EQ(ROSTER_InRotation(team, own[3]), 1);
    EXPECT_EQ(ROSTER_InRotation(team, own[2]), 0);
    EXPECT_EQ(ROSTER_PickRotationPitcher(team), own[2]);
    EXPECT_EQ(ROSTER_StartingPitcher(team), own[2]);
    EXPECT_EQ(ROSTER_SlotInRotation(team, 0), ROSTER_InRotation(team, ROSTER_PlayerAt(team, 0)));

    const int32_t tiny = 34;   // a team whose only pitchers are all in its rotation
    for (int32_t s = 0; s < NVRAM_SLOTS; ++s) Nvram->rosters[tiny][s] = NVRAM_EMPTY;
    Nvram->rosters[tiny][0] = int16_t(own[0]);
    Nvram->rosters[tiny][1] = int16_t(own[1]);
    int32_t stale[3] = {own[0], own[1], own[5]};
    ROSTER_SetRotation(tiny, stale, 3);
    Nvram->rotationcontrol[tiny] = ROTATION_Control(3, 2);
    EXPECT_EQ(ROSTER_PickRotationPitcher(tiny), -1);
    // The traded pitcher's entry is emptied rather than kept: the starter of
    // this team must never be a player of another.
    EXPECT_EQ(ROSTER_StartingPitcher(tiny), -1);
    EXPECT_EQ(rotation(tiny), (std::vector<int32_t>{own[0], own[1], ROTATION_EMPTY}));
    EXPECT_EQ(NVRAM_Check(Nvram), 1) << NVRAM_Error;
    // The next pitcher who joins fills it (a hole in the roster is skipped).
    Nvram->rosters[tiny][3] = int16_t(own[6]);
    EXPECT_EQ(ROSTER_StartingPitcher(tiny), own[6]);
    EXPECT_EQ(rotation(tiny), (std::vector<int32_t>{own[0], own[1], own[6]}));
}

// The computer's variation draws from the library generator: one seed gives
// one chart, changed entries take unused players of the entry's position (or
// of its group) and the codes never move.
TEST(Charts, ComputerVariationFromTheLibraryGenerator) {
    LeagueArea area;
    const int32_t team = 7;
    ROSTER_ExpandChart(0, team, 0);
    const ExpandedChart before = ExpandedCharts[0];
    auto vary = [&](uint32_t seed) {
        ExpandedCharts[0] = before;
        seedrandom(seed);
        ROSTER_VaryCpuChart(0, team);
        return ExpandedCharts[0];
    };
    int32_t changed = 0;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        ExpandedChart a = vary(seed), b = vary(seed);
        ASSERT_EQ(memcmp(&a, &b, sizeof a), 0);
        EXPECT_EQ(memcmp(a.codes, before.codes, sizeof a.codes), 0);
        EXPECT_EQ(memcmp(a.rotation, before.rotation, sizeof a.rotation), 0);
        std::set<int32_t> seen(a.ids, a.ids + 10);
        EXPECT_EQ(seen.size(), 10u) << seed;
        for (int32_t i = 0; i < 9; ++i) {
            if (a.ids[i] == before.ids[i]) continue;
            ++changed;
            uint8_t t, s;
            ASSERT_TRUE(ROSTER_FindPlayer(a.ids[i], &t, &s));
            ASSERT_EQ(t, team);
            int32_t p = LeagueArea::position(t, s);
            if (i == 1) {
                EXPECT_EQ(p, 1);
                EXPECT_FALSE(ROSTER_InRotation(team, a.ids[i]));
                EXPECT_TRUE(LeagueArea::role(t, s) == 1 || LeagueArea::role(t, s) == 2);
            } else if (p != i) {
                EXPECT_TRUE(i >= 2 && i <= 5 ? p >= 2 && p <= 5 : i >= 6 && p >= 6 && p <= 9) << i << " " << p;
            }
            for (int32_t j = 0; j < before.rotationcount; ++j) EXPECT_NE(a.ids[i], before.rotation[j]);
            for (int32_t j = 0; j < 10; ++j) EXPECT_TRUE(j == i || a.ids[i] != before.ids[j]);
        }
    }
    // About one entry in seven, and the pitcher's in two, is drawn for a change.
    EXPECT_GT(changed, 100);
    EXPECT_LT(changed, 600);

    // A hole in the roster is nobody, not a catcher with a blank card.
    Nvram->rosters[team][2] = NVRAM_EMPTY;
    for (uint32_t seed = 1; seed <= 499; ++seed)
        for (int16_t id : vary(seed).ids) ASSERT_NE(id, NVRAM_EMPTY) << seed;
}

TEST(Charts, AllStarBuilders) {
    LeagueArea area;
    // Take each league team's slots 0 and 1, then slot 12 of teams 0..4:
    // catchers, first basemen and pitchers from everywhere.
    int32_t ids[NVRAM_SLOTS];
    for (int32_t i = 0; i < 10; ++i) ids[i] = ROSTER_PlayerAt(i, 0);
    for (int32_t i = 10; i < 20; ++i) ids[i] = ROSTER_PlayerAt(i - 10, 1);
    for (int32_t i = 20; i < 25; ++i) ids[i] = ROSTER_PlayerAt(i - 20, 13 + i - 20);
    GameSetupBlock.rosterschanged = 0;
    ROSTER_SetAllStarRoster(ids, 31);
    EXPECT_EQ(GameSetupBlock.rosterschanged, 1);
    for (int32_t i = 0; i < NVRAM_SLOTS; ++i) {
        EXPECT_EQ(ROSTER_PlayerAt(31, i), ids[i]);
        uint8_t t, s;
        ASSERT_TRUE(ROSTER_FindPlayer(ids[i], &t, &s));
        EXPECT_EQ(AllStarPositions[1][i], LeagueArea::position(t, s)) << i;
    }

    ROSTER_SetAllStarCharts(ids, 31);
    int32_t chart[10], dh[10];
    ROSTER_GetChartIds(31, chart, 0);
    ROSTER_GetChartIds(31, dh, 1);
    EXPECT_EQ(std::vector<int32_t>(chart, chart + 10), std::vector<int32_t>(dh, dh + 10));
    for (int32_t p = 0; p < 9; ++p) {
        auto first = std::find_if(ids, ids + 25, [&](int32_t id) {
            uint8_t t, s;
            return ROSTER_FindInExtraTeams(id, &t, &s) && LeagueArea::position(t, s) == p;
        });
        if (first != ids + 25) {
            EXPECT_EQ(chart[p], *first) << p;
        }
    }
    // Entry 9: the best-rated batter left over.
    int32_t best = -1, bestrating = 0;
    for (int32_t i = 0; i < NVRAM_SLOTS; ++i) {
        if (std::find(chart, chart + 9, ids[i]) != chart + 9 || AllStarPositions[1][i] == 1) continue;
        int32_t r = RATING_Player(31, i);
        if (r > bestrating) bestrating = r, best = ids[i];
    }
    ASSERT_NE(best, -1);
    EXPECT_EQ(chart[9], best);

    ROSTER_SetAllStarRotation(ids, 31);
    std::vector<int32_t> expect;
    for (int32_t i = 0; i < NVRAM_SLOTS && expect.size() < 5; ++i) {
        uint8_t t, s;
        ROSTER_FindPlayer(ids[i], &t, &s);
        if (LeagueArea::position(t, s) == 1 && LeagueArea::role(t, s) == 1) expect.push_back(ids[i]);
    }
    EXPECT_FALSE(expect.empty());
    EXPECT_EQ(rotation(31), expect);
}
