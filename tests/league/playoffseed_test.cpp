/*
 * Checks how playoff seeding turns a season's final records into a bracket. A helper builds a
 * season and overwrites its team records, PLAYOFF_Seed reads them, and the tests then inspect the
 * bracket that PLAYOFF_Bracket returns. The season must be filled in before seeding, since both
 * steps work on shared league state. One test covers the order of four slots under ties, the other
 * the settings, flags and game records left behind.
 */
#include <gtest/gtest.h>

#include <vector>

#include "data/roster.h"
#include "league/seasonfixture.h"

namespace {
struct Team {
    int32_t team, w, l, runs, streak;
};

// A finished season with these Harbor League records (every other team
// 0-0), the users named, and a series format.
void finish(const std::vector<Team> &teams, std::vector<int8_t> users = {}, int32_t format = 3, int32_t innings = 4) {
    // A failed ASSERT returns from this helper alone, so the calling test would still go on to
    // seed.
    ASSERT_EQ(SeasonWorld::create(0, users, innings, format), 1);
    for (auto &r : Season().teams) r = {};
    for (const Team &t : teams) {
        TeamSeasonRecord &r = Season().teams[t.team];
        // Wins and losses are narrowed to 8 bits and runs to 16, so table entries must stay within
        // 255 and 65535.
        r.wins = uint8_t(t.w);
        r.losses = uint8_t(t.l);
        r.runsscored = uint16_t(t.runs);
        r.streak = uint8_t(t.streak);
    }
}
}  // namespace

// The sort keys and tie rules of the seeding, as slots 0..3 of the Harbor
// League: wild card, best other division winner, then the two others with
// the better percentage last.
TEST(PlayoffSeed, SlotsByTheTieRules) {
    SeasonWorld world;
    struct Case {
        const char *what;
        std::vector<Team> teams;
        std::vector<int8_t> users;
        // Expected teams in slot order. In the first case runner-up 5 (.650) beats 1 (.550) and 10
        // (.500) for slot 0. Winner 4 shares its division and cannot take slot 1, which goes to 0
        // (.600) ahead of 9 (.580); then 9 and 4 follow, the better one last.
        int32_t slots[4];
    } cases[] = {
        {"the wild card's division holds the best winner, who goes to slot 3",
         {{0, 60, 40, 0, 0}, {1, 55, 45, 0, 0}, {4, 70, 30, 0, 0}, {5, 65, 35, 0, 0}, {9, 58, 42, 0, 0},
          {10, 50, 50, 0, 0}},
         {},
         {5, 0, 9, 4}},
        {"winners tied for slot 1: more runs",
         {{0, 60, 40, 500, 9}, {1, 40, 60, 0, 0}, {4, 60, 40, 600, 0}, {5, 45, 55, 0, 0}, {9, 55, 45, 0, 0},
          {10, 50, 50, 0, 0}},
         {},
         {10, 4, 9, 0}},
        {"winners tied for slot 1 on runs: the longer streak",
         {{0, 60, 40, 500, 1}, {1, 40, 60, 0, 0}, {4, 60, 40, 500, 3}, {5, 45, 55, 0, 0}, {9, 55, 45, 0, 0},
          {10, 50, 50, 0, 0}},
         {},
         {10, 4, 9, 0}},
        {"winners tied on everything: the earlier division",
         {{0, 60, 40, 500, 2}, {1, 40, 60, 0, 0}, {4, 60, 40, 500, 2}, {5, 45, 55, 0, 0}, {9, 55, 45, 0, 0},
          {10, 50, 50, 0, 0}},
         {},
         {10, 0, 9, 4}},
        {"a user team ahead of a computer team on equal percentage, whatever the runs",
         {{0, 50, 50, 900, 5}, {1, 50, 50, 100, 0}, {4, 70, 30, 0, 0}, {5, 30, 70, 0, 0}, {9, 60, 40, 0, 0},
          {10, 20, 80, 0, 0}},
         {1},
         {0, 4, 1, 9}},
        {"runners-up tied for the wild card: the earlier division, whatever the runs",
         {{0, 70, 30, 0, 0}, {1, 60, 40, 100, 0}, {4, 65, 35, 0, 0}, {5, 60, 40, 900, 0}, {9, 55, 45, 0, 0},
          {10, 40, 60, 0, 0}},
         {},
         {1, 4, 9, 0}},
        {"55-45 and 99-81 are both .5500: runs decide the division",
         {{0, 55, 45, 300, 0}, {1, 99, 81, 400, 0}, {4, 80, 20, 0, 0}, {5, 10, 90, 0, 0}, {9, 70, 30, 0, 0},
          {10, 20, 80, 0, 0}},
         {},
         {0, 4, 1, 9}},
    };
    for (const Case &c : cases) {
        finish(c.teams, c.users);
        PLAYOFF_Seed();
        const PlayoffBracket *b = PLAYOFF_Bracket();
        for (int32_t s = 0; s < 4; ++s) EXPECT_EQ(b->slotteams[s], c.slots[s]) << c.what << ", slot " << s;
    }
}

// What seeding leaves: the settings from the season, the user flags, the
// first round's records of the format (teams, computer-only bit, parity),
// nothing beyond them, and every season statistic cleared.
TEST(PlayoffSeed, BracketFromTheSeason) {
    SeasonWorld world;
    struct Case {
        // Here records is the length of one first-round series, so series s starts at game s *
        // records.
        int32_t format, innings, records;
    } cases[] = {{0, 0, 1}, {2, 2, 3}, {3, 4, 5}};
    for (const Case &c : cases) {
        finish({{0, 60, 40, 0, 0}, {4, 70, 30, 0, 0}, {9, 58, 42, 0, 0}, {14, 50, 0, 0, 0}}, {4, 20}, c.format,
               c.innings);
        // Nonzero marks are planted after the season is built, so the zero checks below can pass
        // only if seeding clears them.
        Nvram->batting[17].rows[0][3] = 0x55;
        Nvram->pitching[300].prows[0][0] = 0x55;
        PLAYOFF_Seed();
        const PlayoffBracket *b = PLAYOFF_Bracket();
        EXPECT_EQ(SEASON_Get(b->settings, PLAYOFFSET_SEEDED), 1u);
        EXPECT_EQ(SEASON_Get(b->settings, PLAYOFFSET_FORMAT), uint32_t(c.format));
        EXPECT_EQ(SEASON_Get(b->settings, PLAYOFFSET_INNINGS), uint32_t(c.innings));
        EXPECT_EQ(SEASON_Get(b->settings, PLAYOFFSET_ROUND), 0u);
        EXPECT_EQ(PLAYOFF_CurrentFormat(), &PlayoffFormats[c.format]);
        // Flags are indexed by team number, not slot, so team 20 must be flagged whether or not it
        // is seeded.
        for (int32_t t = 0; t < 30; ++t) EXPECT_EQ(b->teamflags[t], t == 4 || t == 20 ? 1 : 0) << t;
        for (int32_t s = 0; s < 4; ++s)
            for (int32_t k = 0; k < c.records; ++k) {
                uint32_t w = b->games[s * c.records + k].word;
                // Series s pairs slots 2s and 2s + 1, with the odd slot as team a: series 2 is
                // slot 5 against slot 4.
                int32_t tb = b->slotteams[2 * s], ta = b->slotteams[2 * s + 1];
                EXPECT_EQ(PGAME_TeamA(w), ta);
                EXPECT_EQ(PGAME_TeamB(w), tb);
                bool user = ta == 4 || tb == 4 || ta == 20 || tb == 20;
                // One user team on either side is enough to clear the computer-only bit in every
                // game of the series.
                EXPECT_EQ((w & PGAME_CPU) != 0, !user) << s;
                EXPECT_EQ((w & PGAME_PARITY) != 0, s < 2) << s;
                EXPECT_EQ(w & PGAME_PLAYED, 0u);
            }
        // First record past the four opening series, 4, 12 or 20 by format; -1 means no team yet.
        EXPECT_EQ(PGAME_TeamA(b->games[4 * c.records].word), -1);
        EXPECT_EQ(Nvram->batting[17].rows[0][3], 0);
        EXPECT_EQ(Nvram->pitching[300].prows[0][0], 0);
    }
}
