// The season block's checks: every block the season's own code leaves
// behind passes (after each game of a league year, in the season and in the
// playoffs), and each kind of damage a save can carry is refused by name.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "league/leagueyear.h"
#include "league/seasoncheck.h"
#include "league/seasonfixture.h"
#include "league/sim.h"

namespace {

// checkedplay takes no arguments and returns nothing, so it reports to the test through these two
// variables. The test resets both before each league year.
int32_t Checked = 0;
std::string FirstFault;
void checkedplay() {
    // The check runs after the game is simulated but before control returns to the code that
    // called the play hook, so it sees the block as it stands at that moment.
    SIM_PlayGame();
    char why[160] = "";
    // Mode 2 selects the bracket check; every other mode gets the season block check.
    bool sound = GameSetupBlock.mode == 2 ? PLAYOFF_CheckBracket(PLAYOFF_Bracket(), why, sizeof why)
                                          : SEASON_CheckBlock(SEASON_State(), why, sizeof why);
    ++Checked;
    // Only the first fault is kept, since later games may just repeat it. The mode in front, as in
    // "2: ...", tells which of the two checks refused.
    if (!sound && FirstFault.empty()) FirstFault = std::to_string(GameSetupBlock.mode) + ": " + why;
}

}  // namespace

TEST(SeasonCheck, EveryBlockALeagueYearLeavesPasses) {
    for (int32_t length : {0, 1}) {
        SeasonWorld world;
        LeagueYearResult r;
        LeagueYearChoices c = {7, length, 4, 3, 1, 0};
        // LeagueSim is global, so the whole struct is copied here and put back after the year;
        // otherwise later tests would still play through checkedplay.
        LeagueSimulator saved = LeagueSim;
        LeagueSim.play = checkedplay;
        Checked = 0;
        FirstFault.clear();
        ASSERT_EQ(LEAGUE_PlayYear(&c, &r), 1) << SCHEDULE_Error;
        LeagueSim = saved;
        // Thirty teams share each game two by two, so 162 games a team would make 30 * 162 / 2 =
        // 2430. The count must exceed this because playoff games pass through the hook too.
        EXPECT_GT(Checked, 30 * SeasonLengths[length].games / 2);
        EXPECT_EQ(FirstFault, "") << "length " << length;
    }
}

TEST(SeasonCheck, DamagedSeasonsAndBracketsAreRefusedByName) {
    // Both loops need this world alive: its constructor writes the schedule files into the scratch
    // install before any row creates a season.
    SeasonWorld world;
    struct Row {
        const char *what;
        std::function<void(SeasonState &)> damage;
        // Text the refusal must contain; an empty string marks the undamaged row, which must pass.
        const char *named;
    };
    const Row seasons[] = {
        {"a new season", [](SeasonState &) {}, ""},
        {"today past the last day", [](SeasonState &s) { s.today = uint8_t(s.daycount + 1); }, "today is day"},
        {"a day count of 255", [](SeasonState &s) { s.daycount = 255; }, "255 days"},
        {"fewer days than the length", [](SeasonState &s) { s.daycount = 10; }, "10 days"},
        {"a make-up day past the end", [](SeasonState &s) { s.makeupday = uint8_t(s.daycount + 3); }, "make-up"},
        {"games a team of another length", [](SeasonState &s) { s.gamesperteam = 162; }, "162 games a team"},
        {"a length option past the table", [](SeasonState &s) { s.state = SEASON_Put(s.state, SEASONSTATE_LENGTH, 6); },
         "option 6"},
        {"random schedule days",
         [](SeasonState &s) {
             // A fixed seed gives the same random words on every run. Days 0, 4, 8 and so on are
             // overwritten in every slot, so day 0 is already bad.
             uint32_t x = 99;
             for (int32_t d = 0; d < s.daycount; d += 4)
                 for (ScheduledGame &g : s.days[d]) g = x = x * 1664525u + 1013904223u;
         },
         "day 0"},
        {"a day's games emptied",
         [](SeasonState &s) {
             // Only the slots change; the block's day count and games per team stay valid, so the
             // refusal has to come from the games themselves.
             for (ScheduledGame &g : s.days[3]) g = GAME_EMPTY;
         },
         "has 14 games"},
        {"a team twice on a day",
         [](SeasonState &s) {
             // Slot 0's team A also becomes team A of slot 1, whose team B stays, so one team
             // stands in two games of the day.
             int32_t a = GAME_TeamA(s.days[2][0]);
             s.days[2][1] = GAME_WithTeams(s.days[2][1], a, GAME_TeamB(s.days[2][1]));
         },
         "plays twice"},
        {"a game against itself",
         [](SeasonState &s) { s.days[2][0] = GAME_WithTeams(s.days[2][0], 4, 4); }, "teams 4 and 4"},
        {"the All-Star game off slot 0",
         [](SeasonState &s) { s.days[5][2] |= GAME_ALLSTAR; }, "All-Star game stands at slot 2"},
        {"more games played than posted", [](SeasonState &s) { s.teams[3].played = 9; }, "team 3"},
        {"a user entry past the league", [](SeasonState &s) { s.users[4] = 40; }, "team 40"},
        {"a best record of no team", [](SeasonState &s) { s.bestrecord[1] = 33; }, "team 33"},
        {"games of four innings", [](SeasonState &s) { s.settings = SEASON_Put(s.settings, SEASONSET_INNINGS, 4); },
         "4 innings"},
    };
    char why[160];
    for (const Row &row : seasons) {
        SCOPED_TRACE(row.what);
        // Each row starts from a new season, so one row's damage can't reach the next.
        ASSERT_EQ(SeasonWorld::create(0), 1) << SCHEDULE_Error;
        row.damage(Season());
        // Clearing the text keeps an earlier row's message from satisfying the search below.
        why[0] = 0;
        EXPECT_EQ(SEASON_CheckBlock(&Season(), why, sizeof why), row.named[0] ? 0 : 1) << why;
        // An empty name is found in any string, so for the undamaged row only the return value
        // above decides.
        EXPECT_NE(std::string(why).find(row.named), std::string::npos) << why;
    }

    const struct {
        const char *what;
        std::function<void(PlayoffBracket &)> damage;
        const char *named;
    } brackets[] = {
        {"a seeded bracket", [](PlayoffBracket &) {}, ""},
        {"a format past the table", [](PlayoffBracket &b) { b.settings = SEASON_Put(b.settings, PLAYOFFSET_FORMAT, 5); },
         "format 5"},
        {"an innings code past nine innings",
         [](PlayoffBracket &b) { b.settings = SEASON_Put(b.settings, PLAYOFFSET_INNINGS, 9); }, "innings code 9"},
        {"a team in two slots", [](PlayoffBracket &b) { b.slotteams[5] = b.slotteams[1]; }, "two bracket slots"},
        {"a slot of no team", [](PlayoffBracket &b) { b.slotteams[2] = 31; }, "holds team 31"},
        {"a game of a team outside the bracket",
         [](PlayoffBracket &b) {
             // Stops at the lowest team number that has no slot in the bracket.
             int32_t out = 0;
             while (PLAYOFF_SlotOf(&b, out) >= 0) ++out;
             // The low six bits hold one team of the game; the rest of the word is kept. With out
             // = 5, a low byte of 0xC3 becomes 0xC5.
             b.games[0].word = (b.games[0].word & ~0x3Fu) | uint32_t(out);
         },
         "not in the bracket"},
        {"a current game past the format", [](PlayoffBracket &b) { b.current = 60; }, "current game 60"},
        {"a user mark of 5", [](PlayoffBracket &b) { b.teamflags[7] = 5; }, "user mark 5"},
        {"a champion of no team", [](PlayoffBracket &b) { b.champion = 44; }, "team 44"},
    };
    for (const auto &row : brackets) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(SeasonWorld::create(0), 1) << SCHEDULE_Error;
        // The bracket is seeded again from the new season for each row, then damaged in place
        // through the pointer that the check also reads.
        PLAYOFF_Seed();
        row.damage(*PLAYOFF_Bracket());
        why[0] = 0;
        EXPECT_EQ(PLAYOFF_CheckBracket(PLAYOFF_Bracket(), why, sizeof why), row.named[0] ? 0 : 1) << why;
        EXPECT_NE(std::string(why).find(row.named), std::string::npos) << why;
    }
}
