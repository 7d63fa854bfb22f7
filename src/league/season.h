// A season in one record: the day table of scheduled games, each team's
// record, the teams people control, and the season's header, settings and
// state. It lies in the season block of the persistent area, which game
// saves store whole, so every offset below is part of the save format.
//
// Values read from the record (a loaded save may hold anything) are checked
// where they index: a team outside 0..31 has no record, a day outside the
// table or a slot above 14 names no game.
#pragma once
#include <cstddef>
#include <cstdint>

#include "data/nvram.h"
#include "data/playerdb.h"

constexpr int32_t SEASON_MAXDAYS = 185;
constexpr int32_t SEASON_SLOTS = 15;
constexpr int32_t SEASON_RECORDS = 32;      // teams 0..29 and the two All-Star squads
constexpr int32_t SEASON_USERLIST = 35;
constexpr int32_t SEASON_USERCHECKED = 30;  // entries of the user list that count
constexpr int32_t SEASON_LEAGUETEAMS = 30;
constexpr int32_t SEASON_ALLSTAR0 = 30, SEASON_ALLSTAR1 = 31;
constexpr int32_t SEASON_OPENINGDAY = 94;   // 5 April
constexpr int32_t SEASON_LENGTHS = 4;

// ---- one scheduled game: a 32-bit word ----
// bits 0..6 team A (the home team), 7..13 team B, both 7-bit signed (-1
// empty); 14 computer plays; 15 played; 16 league; 17 All-Star game; 18..24
// team A's runs; 25..31 team B's runs.
using ScheduledGame = uint32_t;
constexpr ScheduledGame GAME_CPU = 1u << 14, GAME_PLAYED = 1u << 15, GAME_LEAGUE = 1u << 16,
                        GAME_ALLSTAR = 1u << 17;
constexpr ScheduledGame GAME_EMPTY = 0x7F | 0x7Fu << 7;   // both teams -1

inline int32_t GAME_TeamA(ScheduledGame g) { return int32_t(g << 25) >> 25; }
inline int32_t GAME_TeamB(ScheduledGame g) { return int32_t(g << 18) >> 25; }
inline int32_t GAME_RunsA(ScheduledGame g) { return int32_t(g >> 18 & 0x7F); }
inline int32_t GAME_RunsB(ScheduledGame g) { return int32_t(g >> 25 & 0x7F); }
inline int32_t GAME_League(ScheduledGame g) { return int32_t(g >> 16 & 1); }
inline bool GAME_IsEmpty(ScheduledGame g) { return GAME_TeamA(g) < 0; }
inline ScheduledGame GAME_WithTeams(ScheduledGame g, int32_t a, int32_t b) {
    return (g & ~0x3FFFu) | (uint32_t(a) & 0x7F) | (uint32_t(b) & 0x7F) << 7;
}
inline ScheduledGame GAME_WithRuns(ScheduledGame g, int32_t a, int32_t b) {
    return (g & 0x3FFFFu) | (uint32_t(a) & 0x7F) << 18 | (uint32_t(b) & 0x7F) << 25;
}

// ---- one team's record ----
struct TeamSeasonRecord {
    uint8_t wins;
    uint8_t losses;
    uint16_t runsscored;
    uint16_t runsallowed;
    uint8_t played;       // ties included
    uint8_t streak;       // consecutive wins up to the last game
};
static_assert(sizeof(TeamSeasonRecord) == 8);
static_assert(offsetof(TeamSeasonRecord, runsscored) == 2 && offsetof(TeamSeasonRecord, runsallowed) == 4);
static_assert(offsetof(TeamSeasonRecord, played) == 6 && offsetof(TeamSeasonRecord, streak) == 7);

// ---- the record ----
struct SeasonState {
    ScheduledGame days[SEASON_MAXDAYS][SEASON_SLOTS];
    TeamSeasonRecord teams[SEASON_RECORDS];
    int8_t bestrecord[2];             // per league; -1 while undecided
    uint8_t reserved1[2];
    int8_t users[SEASON_USERLIST];    // ascending, then -1
    uint8_t reserved2[33];
    uint8_t daycount;                 // 18, 35, 67 or 182, raised by make-up days up to 185
    uint8_t gamesperteam;             // 15, 30, 60 or 162
    uint8_t today;                    // from 0
    uint8_t makeupday;                // make-up games go on this day or later
    uint32_t settings;                // SEASONSET_...
    uint32_t state;                   // SEASONSTATE_...
};
constexpr uint32_t SEASON_CLEARBYTES = 0x2cb0;
static_assert(sizeof(SeasonState) == SEASON_CLEARBYTES && sizeof(SeasonState) <= NVRAM_SEASONBLOCK);
static_assert(offsetof(SeasonState, teams) == 0x2b5c && offsetof(SeasonState, bestrecord) == 0x2c5c);
static_assert(offsetof(SeasonState, reserved1) == 0x2c5e && offsetof(SeasonState, users) == 0x2c60);
static_assert(offsetof(SeasonState, reserved2) == 0x2c83 && offsetof(SeasonState, daycount) == 0x2ca4);
static_assert(offsetof(SeasonState, gamesperteam) == 0x2ca5 && offsetof(SeasonState, today) == 0x2ca6);
static_assert(offsetof(SeasonState, makeupday) == 0x2ca7 && offsetof(SeasonState, settings) == 0x2ca8);
static_assert(offsetof(SeasonState, state) == 0x2cac);
static_assert(offsetof(NVRAM, season) % alignof(SeasonState) == 0);

// Bit fields of the settings word: {shift, width}.
struct SeasonField {
    uint32_t shift, width;
};
constexpr SeasonField SEASONSET_OPENINGDAY = {0, 9};   // day of the year, 0 = 1 January
constexpr SeasonField SEASONSET_INNINGS = {13, 4};     // 1, 3, 5, 7, 9
constexpr SeasonField SEASONSET_DHRULE = {17, 2};      // signed: 0 none, 1 always, else by team A's league
constexpr SeasonField SEASONSET_PLAYOFF = {19, 4};     // series option 0..3
constexpr SeasonField SEASONSET_GAMEDAY = {23, 8};     // day of the game set up last
constexpr SeasonField SEASONSET_OPTION = {9, 4};       // handed to the game set-up
// ... and of the state word.
constexpr SeasonField SEASONSTATE_SLOT = {0, 4};       // slot of the game set up last
constexpr SeasonField SEASONSTATE_LENGTH = {4, 3};     // season-length option 0..3
constexpr SeasonField SEASONSTATE_OVER = {8, 1};       // the regular season is over
constexpr SeasonField SEASONSTATE_MONTH = {9, 4};      // of the date the hub shows
constexpr SeasonField SEASONSTATE_MDAY = {13, 6};

inline uint32_t SEASON_Get(uint32_t word, SeasonField f) { return word >> f.shift & ((1u << f.width) - 1); }
inline uint32_t SEASON_Put(uint32_t word, SeasonField f, uint32_t value) {
    uint32_t mask = ((1u << f.width) - 1) << f.shift;
    return (word & ~mask) | (value << f.shift & mask);
}

// The season lengths by option: games per team, days, and the schedule files
// of each league (the 162-game season has one file for both).
struct SeasonLength {
    uint8_t games, days;
    const char *files[2];
};
extern const SeasonLength SeasonLengths[SEASON_LENGTHS];

// The season in the persistent area (never null).
SeasonState *SEASON_State();

// ---- queries ----
int32_t SCHEDULE_IsUserTeam(const SeasonState *season, int32_t team);   // among the first 30 entries
int32_t SCHEDULE_UserTeamAt(int32_t index);                              // -1 outside the list
void SCHEDULE_CopyTeamRecord(int32_t team, TeamSeasonRecord *out);       // zeros for a team without one
int32_t SCHEDULE_DayCount();
void SCHEDULE_CopyDay(int32_t day, ScheduledGame *out);                  // 15 words; empty games past the table
void SCHEDULE_CopyToday(ScheduledGame *out);
int32_t SCHEDULE_Innings();
int32_t SCHEDULE_BestRecordTeam(int32_t league);
int32_t SCHEDULE_IsSeasonOver();
// The team's record, or null for a team outside 0..31.
TeamSeasonRecord *SEASON_Record(SeasonState *season, int32_t team);
// The game at (day, slot), or null outside the table.
ScheduledGame *SEASON_Game(SeasonState *season, int32_t day, int32_t slot);

// ---- a new season ----
struct SeasonChoices {
    int32_t length;            // 0..3
    int32_t innings;           // 0..4
    int32_t playoff;           // 0..3
    int32_t draft;             // a player draft precedes the season
    int32_t salarycap;
    int32_t fromtrades;        // the next season, started from the off-season trade screen
    const int8_t *users;       // the teams people picked (team-choice path), any order
    int32_t usercount;
};
// Creates the season: loads the schedule files unless they are loaded, and
// only once they are sound clears the block and builds it. 1 when created;
// 0 (with SCHEDULE_Error) and the block untouched otherwise. From the trade
// screen the user teams are those the finished playoffs mark as users, read
// before the block is cleared.
int32_t SEASON_Create(const SeasonChoices *choices);

// ---- services of the front end, the ball game and the controls ----
// These subsystems sit above this module, so the program hands their
// routines in before a season is played. While an entry is empty the season
// goes on as if the service had done nothing.
struct GameStartArgs {
    int32_t teama, teamb;      // home side 0, visitors side 1
    int32_t dhleague;          // -1: the home team's league decides
    int32_t dhrule;
    int32_t innings;
    int32_t option;            // settings bits 9..12
    int32_t last;              // -1
};
struct SeasonServices {
    void (*pickallstars)(int32_t *squad, int32_t team);   // TEAMSTATS_PickAllStars: 25 ids
    void (*loadlineup)(int32_t team, int32_t dhmode);     // ROSTERSCR_LoadLineup
    void (*storelineup)(int32_t team, int32_t dhmode);    // ROSTERSCR_StoreLineup
    void (*startinglineups)(int32_t teama, int32_t teamb);   // SETUP_StartingLineups
    void (*startgame)(const GameStartArgs *args);         // GAMESETUP_StartGame
    void (*startsimgame)(const GameStartArgs *args);      // GAMESETUP_StartSimGame
    void (*setslotside)(int32_t slot, int32_t side);      // FE_SetSlotSide
    int32_t (*deviceavailable)(int32_t device);           // INPUT_DeviceAvailable; empty = none
    void (*clearleaguesaved)();                           // SAVE_ClearLeagueSaved
    void (*recordplayoff)(int32_t simulated);             // PLAYOFF_RecordResult / RecordSimResult
    // The front end's screen sequence after a new season: skip the draft's
    // two screens (team-choice path without a draft), then the next screen.
    void (*newseasonscreens)(int32_t fromtrades, int32_t skipdraft);
    int32_t (*dayofweek)(int32_t dayofyear);              // FE_DayOfWeek; empty = (day + 5) mod 7
    void (*formatdate)(char *out, int32_t dayofyear);     // FE_FormatDate; empty = an empty text
};
extern SeasonServices SeasonHooks;

// A player's cards for a ball game as the season has left them: in a
// season game (mode 1 or 3) his card carries his stored status (the injury
// and rest fields); outside game types 0 and 4 a pitcher's card carries his
// stored energy. Otherwise the cards stay as described.
void SEASON_AdjustCard(int32_t team, int32_t slot, PlayerCard *card);
void SEASON_AdjustPitchingCard(int32_t team, int32_t slot, PitchingCard *card);
