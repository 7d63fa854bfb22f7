#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/charts.h"
#include "data/roster.h"
#include "league/seasonfixture.h"

namespace {
std::vector<std::string> &Calls() {
    static std::vector<std::string> calls;
    return calls;
}
void Note(const std::string &s) { Calls().push_back(s); }

// Both teams of a day's first game between two Harbor League teams.
struct Pair {
    int32_t slot, a, b;
};
Pair HarborGame(int32_t day) {
    for (int32_t k = 0; k < SEASON_SLOTS; ++k) {
        ScheduledGame g = Season().days[day][k];
        if (!GAME_IsEmpty(g) && GAME_League(g) == 0 && GAME_TeamA(g) < 14) return {k, GAME_TeamA(g), GAME_TeamB(g)};
    }
    return {-1, -1, -1};
}
Pair SummitGame(int32_t day) {
    for (int32_t k = 0; k < SEASON_SLOTS; ++k) {
        ScheduledGame g = Season().days[day][k];
        if (!GAME_IsEmpty(g) && GAME_League(g) == 1) return {k, GAME_TeamA(g), GAME_TeamB(g)};
    }
    return {-1, -1, -1};
}
}  // namespace

// A 3-3 Harbor League game: one game played for each, no win or loss, both
// streaks reset, and a make-up game on a new day; a second tie between the
// same teams goes to the next new day. A Summit League tie stands.
TEST(SeasonPosting, TiesAndMakeUpGames) {
    SeasonWorld world;
    ASSERT_EQ(world.create(0, {2}), 1);
    Pair h = HarborGame(0);
    ASSERT_GE(h.slot, 0);
    Season().teams[h.a].streak = 4;
    Season().teams[h.b].streak = 2;
    EXPECT_EQ(PostSim(0, h.slot, 3, 3), 0);
    for (int32_t t : {h.a, h.b}) {
        const TeamSeasonRecord &r = Season().teams[t];
        EXPECT_EQ(r.played, 1);
        EXPECT_EQ(r.wins + r.losses, 0);
        EXPECT_EQ(r.streak, 0);
        EXPECT_EQ(r.runsscored, 3);
        EXPECT_EQ(r.runsallowed, 3);
    }
    ScheduledGame posted = Season().days[0][h.slot];
    EXPECT_TRUE(posted & GAME_PLAYED);
    EXPECT_EQ(GAME_RunsA(posted), 3);
    EXPECT_EQ(Season().daycount, 19);
    EXPECT_EQ(SlotOf(18, h.a, h.b), 0);
    ScheduledGame makeup = Season().days[18][0];
    EXPECT_EQ(bool(makeup & GAME_CPU), h.a != 2 && h.b != 2);
    EXPECT_FALSE(makeup & (GAME_PLAYED | GAME_LEAGUE | GAME_ALLSTAR));
    for (int32_t k = 1; k < 15; ++k) EXPECT_TRUE(GAME_IsEmpty(Season().days[18][k]));

    // Post the make-up itself as another tie: its own make-up needs a new day.
    EXPECT_EQ(PostSim(18, 0, 0, 0), 0);
    EXPECT_EQ(Season().daycount, 20);
    EXPECT_EQ(SlotOf(19, h.a, h.b), 0);

    Pair s = SummitGame(0);
    EXPECT_EQ(PostSim(0, s.slot, 2, 2), 0);
    EXPECT_EQ(Season().daycount, 20);
    for (int32_t d = 18; d < 20; ++d) EXPECT_EQ(SlotOf(d, s.a, s.b), -1);
    EXPECT_TRUE(GAME_League(Season().days[0][s.slot]));

    // Posting the same game again changes neither the table nor a record.
    SeasonState before = Season();
    EXPECT_EQ(PostSim(0, h.slot, 9, 0), 0);
    EXPECT_EQ(memcmp(before.days, Season().days, sizeof before.days), 0);
    EXPECT_EQ(memcmp(before.teams, Season().teams, sizeof before.teams), 0);
}

// Wins, losses, streaks and runs of a decided game, and the make-up limit:
// with the table's 185 days used no make-up is added and the tie stays.
TEST(SeasonPosting, DecidedGamesAndTheDayLimit) {
    SeasonWorld world;
    ASSERT_EQ(world.create(3), 1);
    Pair h = HarborGame(0);
    Season().teams[h.a].streak = 2;
    EXPECT_EQ(PostSim(0, h.slot, 7, 2), 0);
    const TeamSeasonRecord &A = Season().teams[h.a], &B = Season().teams[h.b];
    EXPECT_EQ(A.wins, 1);
    EXPECT_EQ(A.losses, 0);
    EXPECT_EQ(A.streak, 3);
    EXPECT_EQ(B.losses, 1);
    EXPECT_EQ(B.streak, 0);
    EXPECT_EQ(A.runsscored, 7);
    EXPECT_EQ(A.runsallowed, 2);
    EXPECT_EQ(B.runsscored, 2);
    EXPECT_EQ(B.runsallowed, 7);

    // The same pair's make-ups take one new day each: three fit, the
    // fourth finds no day left.
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(SCHEDULE_AddMakeUpGame(&Season(), h.a, h.b), 1);
    EXPECT_EQ(Season().daycount, 185);
    EXPECT_EQ(SCHEDULE_AddMakeUpGame(&Season(), h.a, h.b), 0);
    EXPECT_EQ(Season().daycount, 185);
    int32_t d1 = 1;
    while (HarborGame(d1).slot < 0) ++d1;
    Pair h1 = HarborGame(d1);
    EXPECT_EQ(PostSim(d1, h1.slot, 1, 1), 0);
    EXPECT_EQ(Season().teams[h1.a].played, 1);
    EXPECT_EQ(Season().daycount, 185);
    // Other teams still fit on the added days.
    int32_t other = h.a == 0 || h.b == 0 ? (h.a == 1 || h.b == 1 ? 2 : 1) : 0;
    int32_t other2 = other + 1;
    while (other2 == h.a || other2 == h.b) ++other2;
    EXPECT_EQ(SCHEDULE_AddMakeUpGame(&Season(), other, other2), 1);
    EXPECT_EQ(SCHEDULE_AddMakeUpGame(&Season(), 30, 3), 0);
}

// Whatever team numbers a (crafted) scheduled game holds, posting writes no
// record outside the 32, so the bytes after them keep their values.
TEST(SeasonPosting, NeverWritesPastTheTeamRecords) {
    SeasonWorld world;
    ASSERT_EQ(world.create(0), 1);
    const int32_t teams[][2] = {{32, 5}, {63, 40}, {5, 34}, {33, 33}, {5, -3}, {31, 30}};
    for (auto &t : teams) {
        Season().days[2][0] = GAME_WithTeams(0, t[0], t[1]);
        Season().bestrecord[0] = 11;
        Season().bestrecord[1] = 12;
        uint8_t users[35];
        memcpy(users, Season().users, sizeof users);
        SeasonState before = Season();
        PostSim(2, 0, 5, 1);
        EXPECT_EQ(Season().bestrecord[0], 11) << t[0] << " " << t[1];
        EXPECT_EQ(Season().bestrecord[1], 12);
        EXPECT_EQ(memcmp(users, Season().users, sizeof users), 0);
        for (int32_t r = 0; r < 32; ++r)
            if (r != t[0] && r != t[1]) {
                EXPECT_EQ(memcmp(&before.teams[r], &Season().teams[r], 8), 0) << r;
            }
        EXPECT_EQ(Season().daycount, 18);
    }
}

// The All-Star game: set up as 30 against 31 with its squads, the game type
// and the after-All-Star flag; its result touches only the two squads' wins
// and streaks and no player statistics.
TEST(SeasonPosting, AllStarGame) {
    SeasonWorld world;
    ASSERT_EQ(world.create(0), 1);
    Calls().clear();
    SeasonHooks.pickallstars = [](int32_t *squad, int32_t team) {
        Note("pick " + std::to_string(team));
        for (int32_t i = 0; i < 25; ++i) squad[i] = ROSTER_PlayerAt(team == 30 ? 3 : 20, i);
    };
    SeasonHooks.startinglineups = [](int32_t a, int32_t b) { Note("lineups " + std::to_string(a) + std::to_string(b)); };
    SeasonHooks.startsimgame = [](const GameStartArgs *g) { Note("sim " + std::to_string(g->teama)); };
    SeasonHooks.startgame = [](const GameStartArgs *g) {
        Note("game " + std::to_string(g->teama) + " " + std::to_string(g->teamb) + " dh " +
             std::to_string(g->dhrule) + " innings " + std::to_string(g->innings));
    };
    GameSetupBlock.allstar = 0;
    SCHEDULE_SetUpGame(9, 0, 0);
    EXPECT_EQ(GameSetupBlock.gametype, GAMETYPE_ALLSTAR);
    EXPECT_EQ(GameSetupBlock.allstar, 1);
    EXPECT_EQ(ROSTER_PlayerAt(30, 0), ROSTER_PlayerAt(3, 0));
    EXPECT_EQ((Calls()), (std::vector<std::string>{"pick 30", "pick 31", "lineups 3031", "game 30 31 dh -2 innings 9"}));

    GameArea.status.runs[0] = 4;
    GameArea.status.runs[1] = 6;
    GameArea.status.teams[0] = 30;
    GameArea.status.teams[1] = 31;
    GameArea.status.playercount[0] = 25;
    BattingRecord marked = {};
    marked.rows[0][3] = 0x55;
    GameArea.batting[0][0].record[0] = marked;
    EXPECT_EQ(SCHEDULE_PostGameResult(), 0);
    EXPECT_EQ(Season().teams[30].wins, 0);
    EXPECT_EQ(Season().teams[31].wins, 1);
    EXPECT_EQ(Season().teams[31].streak, 1);
    EXPECT_EQ(Season().teams[30].played + Season().teams[31].played + Season().teams[31].losses, 0);
    BattingRecord now = {};
    ROSTER_BattingSplits(30, 0, &now, 0);
    EXPECT_EQ(now.rows[0][3], 0);
    memset(&GameArea.batting, 0, sizeof GameArea.batting);
}

// A simulated season game brings both line-ups up to date (designated hitter
// by team A's league), varies both sides' charts, goes to the simulator, and
// gives the one user team's side the mouse's slot when a mouse is there.
// Its result stores the players' season statistics.
TEST(SeasonPosting, SimulatedGameSetUpAndStatistics) {
    SeasonWorld world;
    ASSERT_EQ(world.create(0, {20}), 1);
    Calls().clear();
    SeasonHooks.loadlineup = [](int32_t t, int32_t dh) { Note("load " + std::to_string(t) + "/" + std::to_string(dh)); };
    SeasonHooks.storelineup = [](int32_t t, int32_t dh) {
        Note("store " + std::to_string(t) + "/" + std::to_string(dh));
    };
    SeasonHooks.startsimgame = [](const GameStartArgs *g) {
        Note("sim " + std::to_string(g->teama) + " " + std::to_string(g->teamb) + " " + std::to_string(g->dhleague));
    };
    SeasonHooks.deviceavailable = [](int32_t device) { return int32_t(device == 1); };
    SeasonHooks.setslotside = [](int32_t slot, int32_t side) {
        Note("slot " + std::to_string(slot) + " side " + std::to_string(side));
    };
    int32_t day = 0, slot = -1;
    for (; day < 18 && slot < 0; ++day)
        for (int32_t k = 0; k < 15; ++k)
            if (!GAME_IsEmpty(Season().days[day][k]) && GAME_TeamB(Season().days[day][k]) == 20) slot = k;
    --day;
    ASSERT_GE(slot, 0);
    int32_t a = GAME_TeamA(Season().days[day][slot]);
    SCHEDULE_SetUpGame(day, slot, 1);
    std::string A = std::to_string(a);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"load " + A + "/0", "store " + A + "/0", "load 20/0", "store 20/0",
                                                 "sim " + A + " 20 -1", "slot 1 side 1"}));
    EXPECT_EQ(GameSetupBlock.gametype, GAMETYPE_SEASON);
    EXPECT_EQ(SEASON_Get(Season().settings, SEASONSET_GAMEDAY), uint32_t(day));
    EXPECT_EQ(SEASON_Get(Season().state, SEASONSTATE_SLOT), uint32_t(slot));

    memset(&SimArea, 0, sizeof SimArea);
    SimArea.runs[0] = 2;
    SimArea.runs[1] = 5;
    SimArea.teams[0] = uint8_t(a);
    SimArea.teams[1] = 20;
    int32_t n = ROSTER_Count(20);
    SimArea.playercount[1] = uint8_t(n);
    for (int32_t s = 0, p = 0; s < n; ++s) {
        ROSTER_DescribePlayer(20, s, &SimArea.cards[1][s]);
        SimArea.batting[1][s].record[0].rows[0][1] = uint8_t(s + 1);
        SimArea.pitchermap[1][s] = 18;   // names no pitcher slot
        if (PLAYERDB_CardField(&SimArea.cards[1][s], 9) != 1 || p >= 18) continue;
        SimArea.pitchermap[1][s] = uint8_t(p);
        SimArea.pitching[1][p++].record[0].prows[0][2] = uint8_t(s + 1);
    }
    int32_t rotation[5], count = 0;
    ROSTER_GetRotation(a, rotation, &count);
    int32_t index = ROTATION_Index(Nvram->rotationcontrol[a]);
    EXPECT_EQ(SCHEDULE_PostSimResult(), 0);
    int32_t after[5];
    ROSTER_GetRotation(a, after, &count);
    if (index < count) {
        EXPECT_EQ(after[count - 1], rotation[index]);   // the starter went to the end
    }
    int32_t pitchers = 0;
    for (int32_t s = 0; s < n; ++s) {
        BattingRecord b = {};
        ROSTER_BattingSplits(20, s, &b, 0);
        EXPECT_EQ(b.rows[0][1], s + 1) << s;
        PitchingRecord p = {};
        ROSTER_PitchingSplits(20, s, &p, 0);
        bool pitcher = SimArea.pitchermap[1][s] < 18;
        pitchers += pitcher;
        EXPECT_EQ(p.prows[0][2], pitcher ? s + 1 : 0) << s;
    }
    EXPECT_GT(pitchers, 5);
}

// The clinch: the first team whose worst case beats every other team's best
// case; a posting answers 3 or 4 once, later postings of that league 0. The
// league's best record at the season's end: wins minus losses, then run
// difference, then the lower team number.
TEST(SeasonPosting, ClinchAndBestRecord) {
    SeasonWorld world;
    ASSERT_EQ(world.create(0), 1);
    SeasonState &s = Season();
    for (int32_t t = 0; t < 30; ++t) s.teams[t] = {5, 5, 40, 40, 10, 0};
    s.teams[4] = {12, 0, 60, 20, 12, 12};   // 3 left: at worst 9; others at best 5
    EXPECT_EQ(SCHEDULE_ClinchedBestRecord(0), 4);
    s.teams[7] = {10, 1, 0, 0, 11, 0};      // 4 left: at best 13 > 9
    EXPECT_EQ(SCHEDULE_ClinchedBestRecord(0), -1);
    EXPECT_EQ(SCHEDULE_ClinchedBestRecord(1), -1);
    EXPECT_EQ(SCHEDULE_ClinchedBestRecord(2), -1);

    s.teams[7] = {5, 5, 40, 40, 10, 0};
    s.teams[20] = {14, 0, 0, 0, 14, 0};     // clinched the Summit League
    Pair g = SummitGame(0);
    int32_t first = PostSim(0, g.slot, 1, 0);
    EXPECT_EQ(first, 4);
    EXPECT_EQ(s.bestrecord[1], 20);
    Pair h = HarborGame(0);
    EXPECT_EQ(PostSim(0, h.slot, 2, 1), 3);
    EXPECT_EQ(s.bestrecord[0], 4);
    Pair g2 = SummitGame(2);
    EXPECT_EQ(PostSim(2, g2.slot, 1, 0), 0);

    for (int32_t t = 0; t < 30; ++t) s.teams[t] = {1, 3, 10, 10, 4, 0};
    s.teams[6] = {5, 2, 30, 20, 7, 0};
    s.teams[2] = {4, 1, 30, 21, 5, 0};   // the same margin, a smaller run difference
    EXPECT_EQ(SCHEDULE_LeagueBestRecord(&s, 0), 6);
    s.teams[2].runsallowed = 19;         // 11 > 10
    EXPECT_EQ(SCHEDULE_LeagueBestRecord(&s, 0), 2);
    s.teams[2].runsallowed = 20;         // a full tie: the lower number
    EXPECT_EQ(SCHEDULE_LeagueBestRecord(&s, 0), 2);
    s.teams[15] = {9, 0, 0, 0, 9, 0};
    EXPECT_EQ(SCHEDULE_LeagueBestRecord(&s, 1), 15);
}

// Rest days, the game day by mode, the day's end and the season's: the
// current day only rises, the first make-up day follows it, and the last
// day settles both best records and ends the regular season once.
TEST(SeasonDays, RestDaysGameDayAndTheSeasonEnd) {
    SeasonWorld world;
    ASSERT_EQ(world.create(0), 1);
    SeasonState &s = Season();
    EXPECT_EQ(SCHEDULE_DaysSinceLastGame(3), 1);   // day 0
    Pair h = HarborGame(0);
    s.today = 1;
    EXPECT_EQ(SCHEDULE_DaysSinceLastGame(h.a), 1);   // played yesterday
    // Day 1 is a day off; with the team's day-2 game taken out it last
    // played three days before day 3.
    EXPECT_FALSE(SCHEDULE_TeamPlaysOn(&s, 1, h.a));
    for (ScheduledGame &g : s.days[2])
        if (!GAME_IsEmpty(g) && (GAME_TeamA(g) == h.a || GAME_TeamB(g) == h.a)) g = GAME_EMPTY;
    s.today = 3;
    EXPECT_EQ(SCHEDULE_DaysSinceLastGame(h.a), 3);
    GameSetupBlock.mode = 0;
    EXPECT_EQ(SCHEDULE_DaysSinceLastGame(h.a), 1);
    EXPECT_EQ(SCHEDULE_GameDay(), 1);
    GameSetupBlock.mode = 1;
    GameSetupBlock.gametype = GAMETYPE_SEASON;
    EXPECT_EQ(SCHEDULE_GameDay(), 3);
    EXPECT_EQ(SCHEDULE_Weekday(), (94 + 3 + 5) % 7);
    EXPECT_EQ(SCHEDULE_OpeningWeekday(), (94 + 5) % 7);
    // Opening day is 5 April; day 26 is 1 May.
    char text[8];
    int32_t mday = 0;
    EXPECT_STREQ(SCHEDULE_DayOfMonthText(text, 0, &mday), "5");
    EXPECT_EQ(mday, 5);
    EXPECT_STREQ(SCHEDULE_DayOfMonthText(text, 25, nullptr), "30");
    EXPECT_STREQ(SCHEDULE_DayOfMonthText(text, 26, &mday), "1");
    SeasonHooks.formatdate = [](char *out, int32_t doy) { snprintf(out, 8, "d%d", doy); };
    EXPECT_STREQ(SCHEDULE_FormatDayDate(text, 3), "d97");

    s.today = 0;
    s.makeupday = 0;
    for (int32_t t = 0; t < 30; ++t) s.teams[t] = {0, 0, 0, 0, 0, 0};
    s.teams[9] = {3, 0, 5, 1, 3, 3};
    s.teams[27] = {2, 0, 5, 1, 2, 2};
    s.bestrecord[1] = 25;
    for (int32_t d = 1; d < 18; ++d) {
        EXPECT_EQ(SCHEDULE_AdvanceDay(), 0) << d;
        EXPECT_EQ(s.today, d);
        EXPECT_EQ(s.makeupday, d);
    }
    EXPECT_EQ(SCHEDULE_IsSeasonOver(), 0);
    EXPECT_EQ(SCHEDULE_AdvanceDay(), 3);
    EXPECT_EQ(SCHEDULE_IsSeasonOver(), 1);
    EXPECT_EQ(s.bestrecord[0], 9);
    EXPECT_EQ(s.bestrecord[1], 25);   // settled before, kept
    EXPECT_EQ(SCHEDULE_AdvanceDay(), 0);
    EXPECT_EQ(s.today, 18);
    // Once the regular season is over a posting goes to the playoffs.
    static int32_t playoffposts = 0;
    SeasonHooks.recordplayoff = [](int32_t simulated) { playoffposts += simulated ? 10 : 1; };
    Pair late = HarborGame(4);
    TeamSeasonRecord before = s.teams[late.a];
    EXPECT_EQ(PostSim(4, late.slot, 5, 0), 0);
    EXPECT_EQ(SCHEDULE_PostGameResult(), 0);
    EXPECT_EQ(playoffposts, 11);
    EXPECT_EQ(memcmp(&before, &s.teams[late.a], sizeof before), 0);
    EXPECT_FALSE(s.days[4][late.slot] & GAME_PLAYED);
    GameSetupBlock.mode = 2;
    PLAYOFF_Bracket()->settings = SEASON_Put(PLAYOFF_Bracket()->settings, PLAYOFFSET_DAY, 75);
    EXPECT_EQ(SCHEDULE_GameDay(), 275);
    GameSetupBlock.mode = 1;
}

// Loading the season's card fields only in season mode, the pitcher's
// condition outside exhibition and All-Star games; the computer mark of an
// unplayed game follows the calendar's switch, a played one keeps its mark.
TEST(SeasonDays, CardLoadsAndComputerMarks) {
    SeasonWorld world;
    ASSERT_EQ(world.create(0, {1}), 1);
    Pair h = HarborGame(0);
    SCHEDULE_SetCpuOnly(0, h.slot, 1);
    EXPECT_TRUE(Season().days[0][h.slot] & GAME_CPU);
    SCHEDULE_SetCpuOnly(0, h.slot, 0);
    EXPECT_FALSE(Season().days[0][h.slot] & GAME_CPU);
    PostSim(0, h.slot, 1, 0);
    SCHEDULE_SetCpuOnly(0, h.slot, 1);
    EXPECT_FALSE(Season().days[0][h.slot] & GAME_CPU);
    SCHEDULE_SetCpuOnly(200, 0, 1);   // outside the table: nothing

    PitchingCard card = {};
    ROSTER_PitchingCard(1, 0, &card);
    PitchingCard stored = card;
    stored.energy = 77;
    ROSTER_StorePitcherEnergy(1, 0, &stored);
    for (uint8_t type : {GAMETYPE_EXHIBITION, GAMETYPE_ALLSTAR, GAMETYPE_SEASON}) {
        GameSetupBlock.gametype = type;
        PitchingCard c = card;
        c.energy = 5;
        SCHEDULE_LoadPitcherCondition(1, 0, &c);
        EXPECT_EQ(c.energy, type == GAMETYPE_SEASON && NVRAM_PitcherIndex(ROSTER_PlayerAt(1, 0)) >= 0 ? 77 : 5);
    }
}
