/*
 * Checks the league's awards code: qualifying minimums, points per statistic, MVP and pitcher
 * scores, the search for winners, a team's split counters and the season header. The first two
 * tests pass plain numbers and compare the answers with tables. The others must create a season
 * first, then store player lines in the roster or write into the shared Season() state, which the
 * AWARDS calls read back.
 */
#include <gtest/gtest.h>

#include "data/roster.h"
#include "league/awards.h"
#include "league/seasonfixture.h"

namespace {
// Position 1 is the pitcher. A start past an earlier result finds the next batter; -1 means none
// is left.
int32_t FirstBatter(int32_t team, int32_t from = 0) {
    for (int32_t s = from; s < 25; ++s)
        if (LeagueArea::position(team, s) != 1) return s;
    return -1;
}
int32_t FirstPitcher(int32_t team) {
    for (int32_t s = 0; s < 25; ++s)
        if (LeagueArea::position(team, s) == 1) return s;
    return -1;
}

// Rows 2 to 5 are the hits by kind, so home runs count as hits too: 100 + 30 + 5 + 41 = 176 in the
// score test.
void Bat(int32_t team, int32_t slot, int32_t ab, int32_t hr, int32_t rbi) {
    BattingRecord r = {};
    STATS_SetBattingRow(&r, 1, uint32_t(ab), 0);
    STATS_SetBattingRow(&r, 2, 100, 0);
    STATS_SetBattingRow(&r, 3, 30, 0);
    STATS_SetBattingRow(&r, 4, 5, 0);
    STATS_SetBattingRow(&r, 5, uint32_t(hr), 0);
    STATS_SetBattingRow(&r, 10, uint32_t(rbi), 0);
    STATS_SetBattingRow(&r, 11, 90, 0);
    STATS_SetBattingRow(&r, 12, 12, 0);
    ROSTER_StoreBatting(team, slot, &r);
}

// With all but the outs fixed, a caller crosses the innings minimum by changing one number. The 54
// earned runs over 486 outs make the 3.00 ERA used in the expected score.
void Pitch(int32_t team, int32_t slot, int32_t outs) {
    PitchingRecord r = {};
    STATS_SetPitchingRow(&r, 41, 20, SPLIT_PITCHTOTAL);
    STATS_SetPitchingRow(&r, 42, 5, SPLIT_PITCHTOTAL);
    STATS_SetPitchingRow(&r, 46, 3, SPLIT_PITCHTOTAL);
    STATS_SetPitchingRow(&r, 47, 1, SPLIT_PITCHTOTAL);
    STATS_SetPitchingRow(&r, 48, uint32_t(outs), SPLIT_PITCHTOTAL);
    STATS_SetPitchingRow(&r, 49, 54, SPLIT_PITCHTOTAL);
    STATS_SetPitchingRow(&r, 14, 201, SPLIT_AGAINSTTOTAL);
    ROSTER_StorePitching(team, slot, &r);
}
}  // namespace

// For nine innings the at-bat minimum is 3.1 per game, rounded down (15 games: 46.5 becomes 46);
// it is 1 per game for 1 or 3 innings and 2 for 5 or 7. The outs minimum is games times innings
// over 3: 162 * 7 / 3 = 378.
TEST(Awards, QualifyingMinimums) {
    struct Case {
        int32_t games, ab9, ab1, ab5, outs[5];
    } cases[] = {
        {15, 46, 15, 30, {5, 15, 25, 35, 45}},
        {30, 93, 30, 60, {10, 30, 50, 70, 90}},
        {60, 186, 60, 120, {20, 60, 100, 140, 180}},
        {162, 502, 162, 324, {54, 162, 270, 378, 486}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(AWARDS_MinAtBats(c.games, 9), c.ab9);
        EXPECT_EQ(AWARDS_MinAtBats(c.games, 1), c.ab1);
        EXPECT_EQ(AWARDS_MinAtBats(c.games, 3), c.ab1);
        EXPECT_EQ(AWARDS_MinAtBats(c.games, 5), c.ab5);
        EXPECT_EQ(AWARDS_MinAtBats(c.games, 7), c.ab5);
        for (int32_t k = 0; k < 5; ++k) {
            int32_t n = 2 * k + 1;
            // One out short must fail and the exact number pass, which pins the threshold from
            // both sides.
            EXPECT_FALSE(AWARDS_PitcherQualifies(c.outs[k] - 1, c.games, n)) << c.games << " " << n;
            EXPECT_TRUE(AWARDS_PitcherQualifies(c.outs[k], c.games, n)) << c.games << " " << n;
        }
        EXPECT_TRUE(AWARDS_PitcherQualifies(c.outs[4], c.games, 0));
    }
}

TEST(Awards, BandEdges) {
    using Band = int32_t (*)(int32_t);
    // Values sit on both sides of the points where a rate changes. Averages are in thousandths and
    // ERAs in hundredths. A lower ERA earns more: 1 point per hundredth below 5.00, 3 below 3.00
    // and 10 below 2.00, hence 500 + 200 * 10 = 2500 at zero.
    struct Case {
        const char *what;
        Band band;
        int32_t value, points;
    } cases[] = {
        {"hr", AWARDS_HomeRunPoints, 30, 0},     {"hr", AWARDS_HomeRunPoints, 31, 1},
        {"hr", AWARDS_HomeRunPoints, 40, 10},    {"hr", AWARDS_HomeRunPoints, 41, 11},
        {"hr", AWARDS_HomeRunPoints, 50, 25},    {"hr", AWARDS_HomeRunPoints, 51, 27},
        {"hr", AWARDS_HomeRunPoints, 60, 45},    {"hr", AWARDS_HomeRunPoints, 61, 50},
        {"rbi", AWARDS_RbiPoints, 99, 99},       {"rbi", AWARDS_RbiPoints, 100, 100},
        {"rbi", AWARDS_RbiPoints, 139, 159},     {"rbi", AWARDS_RbiPoints, 140, 161},
        {"avg", AWARDS_AveragePoints, 250, 0},   {"avg", AWARDS_AveragePoints, 251, 1},
        {"avg", AWARDS_AveragePoints, 300, 50},  {"avg", AWARDS_AveragePoints, 301, 51},
        {"avg", AWARDS_AveragePoints, 325, 87},  {"avg", AWARDS_AveragePoints, 326, 90},
        {"w", AWARDS_WinPoints, 15, 15},         {"w", AWARDS_WinPoints, 16, 16},
        {"w", AWARDS_WinPoints, 19, 21},         {"w", AWARDS_WinPoints, 20, 31},
        {"k", AWARDS_StrikeoutPoints, 150, 150}, {"k", AWARDS_StrikeoutPoints, 151, 151},
        {"k", AWARDS_StrikeoutPoints, 200, 225}, {"k", AWARDS_StrikeoutPoints, 201, 227},
        {"k", AWARDS_StrikeoutPoints, 250, 325}, {"k", AWARDS_StrikeoutPoints, 251, 328},
        {"k", AWARDS_StrikeoutPoints, 300, 475}, {"k", AWARDS_StrikeoutPoints, 301, 480},
        {"sv", AWARDS_SavePoints, 20, 20},       {"sv", AWARDS_SavePoints, 21, 20},
        {"sv", AWARDS_SavePoints, 30, 33},       {"sv", AWARDS_SavePoints, 31, 35},
        {"sv", AWARDS_SavePoints, 40, 53},       {"sv", AWARDS_SavePoints, 41, 60},
        {"sv", AWARDS_SavePoints, 50, 105},      {"sv", AWARDS_SavePoints, 51, 110},
        {"era", AWARDS_EraPoints, 600, 0},       {"era", AWARDS_EraPoints, 500, 0},
        {"era", AWARDS_EraPoints, 499, 1},       {"era", AWARDS_EraPoints, 301, 199},
        {"era", AWARDS_EraPoints, 300, 200},     {"era", AWARDS_EraPoints, 200, 500},
        // Below 2.00 the points go on from 500, not from 1,500.
        {"era", AWARDS_EraPoints, 199, 510},     {"era", AWARDS_EraPoints, 0, 2500},
    };
    for (const Case &c : cases) EXPECT_EQ(c.band(c.value), c.points) << c.what << " " << c.value;
    // Runs times 2700 over outs: 54 * 2700 / 486 = 300. No outs gives 0, not a division by zero.
    EXPECT_EQ(AWARDS_Era(54, 486), 300);
    EXPECT_EQ(AWARDS_Era(10, 90), 300);
    EXPECT_EQ(AWARDS_Era(1, 0), 0);
}

// Scores at the 162-game, nine-inning minimums, a non-pitcher's pitching
// score, and the winner search's ties and empty leagues.
TEST(Awards, ScoresAndWinners) {
    SeasonWorld world;
    // 3 selects the 162-game season, hence the minimums of 502 at-bats and 486 outs below.
    ASSERT_EQ(SeasonWorld::create(3), 1);
    int32_t b = FirstBatter(1), p = FirstPitcher(2);
    Bat(1, b, 501, 41, 140);
    EXPECT_EQ(AWARDS_MvpScore(b, 1), -1);
    Bat(1, b, 502, 41, 140);
    // hits 176 of 502: .350 gives 138; 41 HR 11; 140 RBI 161; 12 SB; 90 runs.
    EXPECT_EQ(AWARDS_MvpScore(b, 1), 11 + 161 + 138 + 12 + 90);
    Pitch(2, p, 485);
    EXPECT_EQ(AWARDS_PitcherScore(p, 2), -1);
    Pitch(2, p, 486);
    // 20-5: 31 + 800; 201 K 227; 162 innings; 3 CG, 1 SHO; ERA 3.00 200.
    EXPECT_EQ(AWARDS_PitcherScore(p, 2), 31 + 227 + 162 + 800 + 3 + 1 + 200);
    EXPECT_EQ(AWARDS_PitcherScore(b, 1), -1);

    int32_t team, slot;
    AWARDS_FindMvp(0, &team, &slot);
    EXPECT_EQ(team, 1);
    EXPECT_EQ(slot, b);
    // An equal score on a later team loses; on the same team a lower slot wins.
    Bat(3, FirstBatter(3), 502, 41, 140);
    // early repeats the scan that found b, so the two are equal; late is the next batter, whose
    // tied score must not displace b.
    int32_t early = FirstBatter(1), late = FirstBatter(1, b + 1);
    Bat(1, late, 502, 41, 140);
    AWARDS_FindMvp(0, &team, &slot);
    EXPECT_EQ(team, 1);
    EXPECT_EQ(slot, std::min(early, b));
    AWARDS_FindBestPitcher(0, &team, &slot);
    EXPECT_EQ(team, 2);
    EXPECT_EQ(slot, p);
    // Nobody qualifies in the Summit League: no award.
    AWARDS_FindMvp(1, &team, &slot);
    EXPECT_EQ(team, -1);
    EXPECT_EQ(slot, -1);
    AWARDS_FindBestPitcher(7, &team, &slot);
    EXPECT_EQ(team, -1);
}

TEST(Awards, TeamSplits) {
    SeasonWorld world;
    ASSERT_EQ(SeasonWorld::create(0, {3}), 1);
    SeasonState &s = Season();
    // Emptying the generated schedule leaves the games written below as the whole input.
    for (auto &day : s.days)
        for (ScheduledGame &g : day) g = GAME_EMPTY;
    auto game = [](int32_t a, int32_t b, int32_t ra, int32_t rb, bool played) {
        return GAME_WithRuns(GAME_WithTeams(0, a, b) | (played ? GAME_PLAYED : 0), ra, rb);
    };
    s.days[0][0] = game(3, 20, 5, 2, true);    // a home win against the Summit Central
    s.days[0][1] = game(9, 3, 4, 4, true);     // an away tie: a loss, against the Harbor East
    s.days[1][0] = game(3, 0, 1, 6, true);     // a home loss against the Harbor West
    s.days[1][1] = game(3, 1, 9, 0, false);    // not played
    s.days[2][0] = game(27, 3, 1, 2, true);    // an away win against the Summit East
    s.days[2][2] = game(0, 3, 9, 0, true);     // past the day's first empty slot
    s.days[3][0] = game(3, 14, 9, 0, true);    // after the current day
    // Today itself counts, so days 0 to 2 supply four games: a home win, a home loss, an away win
    // and an away loss, each against a different division.
    s.today = 2;
    TeamSplitRecord r;
    AWARDS_TeamSplits(3, &r);
    int32_t expect[17] = {1, 1, 1, 1, 0, 0, 0, 1, 0, 1, 1, 1, 0, 0, 0, 0, 1};
    for (int32_t k = 0; k < 17; ++k) EXPECT_EQ(r.counters[k], expect[k]) << k;
    // Team 4 has no games and r still holds team 3's counts, so the zeros show that the call
    // resets the record.
    AWARDS_TeamSplits(4, &r);
    for (int32_t k = 0; k < 17; ++k) EXPECT_EQ(r.counters[k], 0) << k;
}

TEST(Awards, SeasonHeader) {
    SeasonWorld world;
    ASSERT_EQ(SeasonWorld::create(1), 1);
    SeasonState &s = Season();
    s.today = 12;
    // All ones here against a zero header show that bit 31 is not carried over.
    s.settings = 0xFFFFFFFFu;
    s.state = SEASON_Put(SEASON_Put(0, SEASONSTATE_SLOT, 9), SEASONSTATE_OVER, 1) | 1u << 7;
    SeasonHeader h;
    h.settings = 0;
    // The low six bits start clear and the rest set: the call must put slot 9 and two flags into
    // the low six and keep the others.
    h.state = 0xFFFFFFC0u;
    AWARDS_GetSeasonHeader(&h);
    EXPECT_EQ(h.days, 35);
    EXPECT_EQ(h.games, 30);
    EXPECT_EQ(h.day, 12);
    EXPECT_EQ(h.makeup, s.makeupday);
    EXPECT_EQ(h.settings, 0x7FFFFFFFu);
    EXPECT_EQ(h.state, 0xFFFFFFC0u | 9u | 1u << 4 | 1u << 5);
}
