#include <gtest/gtest.h>

#include "cmn/bytes.h"
#include "data/roster.h"
#include "league/seasonfixture.h"

namespace {
const uint8_t *AreaBytes(uint32_t seasonoffset) {
    return reinterpret_cast<const uint8_t *>(Nvram) + offsetof(NVRAM, season) + seasonoffset;
}

int32_t ScreensFromTrades = -1, ScreensSkipDraft = -1, LeagueSavedCleared = 0;
}  // namespace

// The record lies over the persistent area's bytes at the stored offsets:
// the day table's words, a team record's fields, the header and the two
// words, as a save file carries them.
TEST(SeasonState, FieldsLieAtTheirStoredOffsets) {
    SeasonWorld world;
    ASSERT_EQ(world.create(2, {}, 1, 2), 1) << SCHEDULE_Error;
    SeasonState &s = Season();
    s.days[3][4] = 0x12345678;
    s.teams[5].runsallowed = 0xBEEF;
    s.teams[5].streak = 9;
    EXPECT_EQ(get_le32(AreaBytes(3 * 60 + 4 * 4)), 0x12345678u);
    EXPECT_EQ(get_le16(AreaBytes(0x2b5c + 5 * 8 + 4)), 0xBEEFu);
    EXPECT_EQ(*AreaBytes(0x2b5c + 5 * 8 + 7), 9);
    EXPECT_EQ(*AreaBytes(0x2c5c), 0xFF);
    EXPECT_EQ(*AreaBytes(0x2c5d), 0xFF);
    EXPECT_EQ(*AreaBytes(0x2ca4), 67);
    EXPECT_EQ(*AreaBytes(0x2ca5), 60);
    EXPECT_EQ(*AreaBytes(0x2ca6), 0);
    EXPECT_EQ(*AreaBytes(0x2ca7), 67);
    // Opening day 94, innings 3, designated-hitter rule 2, series option 2.
    EXPECT_EQ(get_le32(AreaBytes(0x2ca8)), 94u | 3u << 13 | 2u << 17 | 2u << 19);
    EXPECT_EQ(get_le32(AreaBytes(0x2cac)), 2u << 4);
    EXPECT_EQ(SCHEDULE_Innings(), 3);
    EXPECT_EQ(SCHEDULE_IsSeasonOver(), 0);
    EXPECT_EQ(SCHEDULE_BestRecordTeam(0), -1);
    EXPECT_EQ(reinterpret_cast<uint8_t *>(PLAYOFF_Bracket()), reinterpret_cast<uint8_t *>(&s));
}

// A scheduled game's word: the teams as 7-bit signed numbers, an empty slot
// whenever team A's bits are all set, whatever the other bits hold.
TEST(SeasonState, ScheduledGameWords) {
    struct Case {
        uint32_t word;
        int32_t a, b, runsa, runsb;
        bool empty;
    } cases[] = {
        {0x0000'0000, 0, 0, 0, 0, false},
        {GAME_WithRuns(GAME_WithTeams(0, 29, 14), 127, 5), 29, 14, 127, 5, false},
        {GAME_EMPTY, -1, -1, 0, 0, true},
        {0xFFFF'FFFF, -1, -1, 127, 127, true},
        {0x7F | 3u << 7 | GAME_PLAYED, -1, 3, 0, 0, true},
        {GAME_WithTeams(GAME_CPU | GAME_ALLSTAR, 30, 31), 30, 31, 0, 0, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GAME_TeamA(c.word), c.a) << std::hex << c.word;
        EXPECT_EQ(GAME_TeamB(c.word), c.b) << std::hex << c.word;
        EXPECT_EQ(GAME_RunsA(c.word), c.runsa) << std::hex << c.word;
        EXPECT_EQ(GAME_RunsB(c.word), c.runsb) << std::hex << c.word;
        EXPECT_EQ(GAME_IsEmpty(c.word), c.empty) << std::hex << c.word;
    }
}

// The four lengths: games and days from the table, the header's counters,
// the user list in ascending order (duplicates and non-league teams dropped)
// and the computer marks of every game.
TEST(SeasonCreate, FourLengthsAndTheUserList) {
    SeasonWorld world;
    struct Case {
        int32_t option, games, days;
    } cases[] = {{0, 15, 18}, {1, 30, 35}, {2, 60, 67}, {3, 162, 182}};
    for (const Case &c : cases) {
        ASSERT_EQ(world.create(c.option, {17, 3, 30, 17, -1}), 1) << SCHEDULE_Error;
        const SeasonState &s = Season();
        EXPECT_EQ(s.gamesperteam, c.games);
        EXPECT_EQ(s.daycount, c.days);
        EXPECT_EQ(SCHEDULE_DayCount(), c.days);
        EXPECT_EQ(s.today, 0);
        EXPECT_EQ(s.makeupday, c.days);
        EXPECT_EQ(SEASON_Get(s.state, SEASONSTATE_LENGTH), uint32_t(c.option));
        EXPECT_EQ(SCHEDULE_UserTeamAt(0), 3);
        EXPECT_EQ(SCHEDULE_UserTeamAt(1), 17);
        for (int32_t i = 2; i < 35; ++i) EXPECT_EQ(SCHEDULE_UserTeamAt(i), -1) << i;
        int32_t games = 0;
        for (int32_t d = 0; d < c.days; ++d) {
            ScheduledGame day[15];
            SCHEDULE_CopyDay(d, day);
            for (ScheduledGame w : day) {
                if (GAME_IsEmpty(w)) continue;
                ++games;
                bool user = GAME_TeamA(w) == 3 || GAME_TeamB(w) == 3 || GAME_TeamA(w) == 17 || GAME_TeamB(w) == 17;
                EXPECT_EQ(bool(w & GAME_CPU), !user && !(w & GAME_ALLSTAR));
            }
        }
        EXPECT_EQ(games, 15 * c.games + 1) << c.option;
    }
}

// Nobody at the controls: 35 entries of -1 and every game but the All-Star
// game a computer game. Only the first 30 entries of the list count; days
// past the table copy as empty games.
TEST(SeasonCreate, NobodyControlsATeam) {
    SeasonWorld world;
    ASSERT_EQ(world.create(0), 1);
    SeasonState &s = Season();
    for (int8_t t : s.users) EXPECT_EQ(t, -1);
    for (int32_t d = 0; d < s.daycount; ++d)
        for (ScheduledGame w : s.days[d])
            if (!GAME_IsEmpty(w)) {
                EXPECT_EQ(bool(w & GAME_CPU), !(w & GAME_ALLSTAR));
            }
    s.users[30] = 5;
    EXPECT_EQ(SCHEDULE_IsUserTeam(&s, 5), 0);
    s.users[29] = 5;
    EXPECT_EQ(SCHEDULE_IsUserTeam(&s, 5), 1);
    ScheduledGame day[15];
    SCHEDULE_CopyDay(18, day);
    for (ScheduledGame w : day) EXPECT_TRUE(GAME_IsEmpty(w));
    SCHEDULE_CopyDay(-1, day);
    for (ScheduledGame w : day) EXPECT_TRUE(GAME_IsEmpty(w));
    TeamSeasonRecord r = {1, 2, 3, 4, 5, 6};
    SCHEDULE_CopyTeamRecord(32, &r);
    EXPECT_EQ(r.wins + r.losses + r.played, 0);
}

// The two paths: the team-choice screen's (salary-cap points, the league
// marked unsaved, the draft screens skipped without a draft) and the trade
// screen's next season, whose people are the finished playoffs' users even
// though their marks lie inside the cleared bytes.
TEST(SeasonCreate, TeamChoiceAndNextSeasonPaths) {
    SeasonWorld world;
    SeasonHooks.newseasonscreens = [](int32_t fromtrades, int32_t skipdraft) {
        ScreensFromTrades = fromtrades;
        ScreensSkipDraft = skipdraft;
    };
    SeasonHooks.clearleaguesaved = [] { ++LeagueSavedCleared; };
    ROSTER_SetTeamValue(7, 0);
    int8_t users[] = {2};
    SeasonChoices c = {1, 4, 3, 0, 1, 0, users, 1};
    ASSERT_EQ(SEASON_Create(&c), 1);
    EXPECT_EQ(ROSTER_TeamValue(7), 200);
    EXPECT_EQ(LeagueSavedCleared, 1);
    EXPECT_EQ(ScreensFromTrades, 0);
    EXPECT_EQ(ScreensSkipDraft, 1);

    PLAYOFF_Reset(PLAYOFF_Bracket());
    for (int32_t t = 0; t < 30; ++t) PLAYOFF_Bracket()->teamflags[t] = 0;
    PLAYOFF_Bracket()->teamflags[4] = 1;
    PLAYOFF_Bracket()->teamflags[20] = 1;
    GameSetupBlock.mode = 2;
    GameSetupBlock.gametype = GAMETYPE_PLAYOFF;
    SeasonChoices next = {3, 4, 3, 0, 0, 1, nullptr, 0};
    ASSERT_EQ(SEASON_Create(&next), 1);
    EXPECT_EQ(SCHEDULE_UserTeamAt(0), 4);
    EXPECT_EQ(SCHEDULE_UserTeamAt(1), 20);
    EXPECT_EQ(SCHEDULE_UserTeamAt(2), -1);
    EXPECT_EQ(GameSetupBlock.mode, 1);
    EXPECT_EQ(GameSetupBlock.gametype, GAMETYPE_SEASON);
    EXPECT_EQ(ScreensFromTrades, 1);
    EXPECT_EQ(LeagueSavedCleared, 1);
    SeasonChoices bad = {4, 4, 3, 0, 0, 0, nullptr, 0};
    EXPECT_EQ(SEASON_Create(&bad), 0);
}
