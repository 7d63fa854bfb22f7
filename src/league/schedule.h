// Schedule files and the schedule build: a season's pairings come from data
// files, one per league (one for both in the 162-game season), which the
// build deals into the day table with the teams shuffled within their
// divisions, so every season differs.
//
// A schedule file is days x 15 records of 36 bytes, nine signed 32-bit
// little-endian numbers each, without header. The files come from outside
// the program, so the loader checks them whole before anything uses them:
// the size, every record, and the schedule they deal (every day's games in
// its first slots, nobody twice on a day, each team its number of games, the
// All-Star squads only as the All-Star game at slot 0, alone on its day).
#pragma once
#include <cstdint>

#include "league/season.h"

constexpr uint32_t SCHEDULE_RECORD = 36;
constexpr uint32_t SCHEDULE_DAYBYTES = SEASON_SLOTS * SCHEDULE_RECORD;   // 540

struct ScheduleFileGame {
    int32_t teama, teamb;       // 0..29 a division slot, 30 and 31 the All-Star squads, -1 none
    int32_t flag;               // bit 0 to bit 14 (the build then marks computer games)
    int32_t played;
    int32_t league;             // 0 Harbor League, 1 Summit League
    int32_t allstar;
    int32_t unused;
    int32_t runsa, runsb;
};
static_assert(sizeof(ScheduleFileGame) == SCHEDULE_RECORD);

// Record k of day d of a file of at least (d + 1) x 540 bytes.
ScheduleFileGame SCHEDULE_ReadRecord(const uint8_t *file, int32_t day, int32_t slot);
void SCHEDULE_WriteRecord(uint8_t *file, int32_t day, int32_t slot, const ScheduleFileGame &game);

// The record that lands at (day, slot) of the day table before the shuffle:
// a Harbor League day's games first and, from the first empty record after
// slot 0, the Summit League file's games from its slot 0. A day whose
// Harbor League slot 0 is empty takes all 15 slots from the Harbor League
// file (sl is the same file as hl in the 162-game season).
ScheduleFileGame SCHEDULE_MergedRecord(const uint8_t *hl, const uint8_t *sl, int32_t day, int32_t slot);

// Checks the files of a season-length option; 1 when sound, else 0 with the
// first fault in SCHEDULE_Error. sl is ignored for option 3.
int32_t SCHEDULE_Check(int32_t option, const uint8_t *hl, uint32_t hlsize, const uint8_t *sl, uint32_t slsize);
extern char SCHEDULE_Error[160];

// Loads the option's files from the Data folder and checks them; 1 when
// loaded, else 0 with nothing loaded (files loaded before are freed first).
int32_t SCHEDULE_Load(int32_t option);
int32_t SCHEDULE_Loaded();   // the option whose files are loaded, -1 none
void SCHEDULE_Free();

// Builds the current season's day table from the loaded files and frees
// them; the season header must hold the season's days and games. Clears
// every player's season statistics. 0 (nothing changed) when nothing is
// loaded.
int32_t SCHEDULE_Build();
// The same from two checked files, which stay the caller's.
void SCHEDULE_BuildFrom(SeasonState *season, const uint8_t *hl, const uint8_t *sl);

// Shuffles p[first..last]: for every i and every j of the range, a draw of
// getrandom that is 0 modulo 3 swaps p[i] and p[j].
void SCHEDULE_ShuffleDivision(int32_t first, int32_t last, int32_t *p);

// The six divisions: Harbor League West, Central, East, then the Summit League's.
struct Division {
    int32_t first, last;
};
extern const Division Divisions[6];

// ---- the day loop ----
void SCHEDULE_SetUpGame(int32_t day, int32_t slot, int32_t simulate);
// Post the current game; 3 or 4 when the Harbor or the Summit League's best
// record has just been decided, else 0. A current game that names no game
// of the table, or one already posted, posts nothing.
int32_t SCHEDULE_PostGameResult();
int32_t SCHEDULE_PostSimResult();
void SCHEDULE_StoreGameStats();
void SCHEDULE_StoreSimStats();
int32_t SCHEDULE_AdvanceDay();   // 3 when the regular season has just ended, else 0
int32_t SCHEDULE_TeamPlaysOn(const SeasonState *season, int32_t day, int32_t team);
int32_t SCHEDULE_DaysSinceLastGame(int32_t team);
int32_t SCHEDULE_AddMakeUpGame(SeasonState *season, int32_t teama, int32_t teamb);   // 0 when no day is left
int32_t SCHEDULE_ClinchedBestRecord(int32_t league);   // -1 while nobody has clinched
int32_t SCHEDULE_LeagueBestRecord(const SeasonState *season, int32_t league);
int32_t SCHEDULE_GameDay();
int32_t SCHEDULE_Weekday();
int32_t SCHEDULE_OpeningWeekday();
// Texts of a season day (counted from opening day): the front end's date,
// and the day of the month from 1 ("%i", at most 3 bytes with its end),
// also stored through mday when given.
char *SCHEDULE_FormatDayDate(char *out, int32_t day);
char *SCHEDULE_DayOfMonthText(char *out, int32_t day, int32_t *mday);
void SCHEDULE_SetCpuOnly(int32_t day, int32_t slot, int32_t flag);
void SCHEDULE_LoadCardStatus(int32_t team, int32_t slot, PlayerCard *card);
void SCHEDULE_LoadPitcherCondition(int32_t team, int32_t slot, PitchingCard *card);
