// The playoff bracket: an eight-team knockout of three rounds (four series,
// two league championships, one final) over the same season block that holds
// the season, so its layout is part of the save format too. The series
// formats, the reset and the small queries the playoff code shares.
//
// Every round, series and game number read from the bracket is checked
// against the current format before it indexes a record.
#pragma once
#include <cstddef>
#include <cstdint>

#include "league/season.h"

constexpr int32_t PLAYOFF_GAMES = 41;
constexpr int32_t PLAYOFF_SLOTS = 8;
constexpr int32_t PLAYOFF_ROUNDS = 3;
constexpr int32_t PLAYOFF_FORMATS = 4;

// First word of a game: bits 0..5 team a, 6..11 team b (signed 6-bit, -1
// not known yet); 12 computer-only; 13 played; 14 series parity; 15..21 team
// a's runs; 22..28 team b's runs. Second word: bits 0..9 the winning
// pitcher's id, 10..19 the losing pitcher's.
struct PlayoffGame {
    uint32_t word;
    uint32_t pitchers;
    int32_t totals[6];            // runs b, runs a, hits b, hits a, errors b, errors a
    int32_t innings[2][25];       // team b's runs per inning, then team a's
};
static_assert(sizeof(PlayoffGame) == 232);
static_assert(offsetof(PlayoffGame, totals) == 8 && offsetof(PlayoffGame, innings) == 32);

constexpr uint32_t PGAME_CPU = 1u << 12, PGAME_PLAYED = 1u << 13, PGAME_PARITY = 1u << 14;
inline int32_t PGAME_TeamA(uint32_t w) { return int32_t(w << 26) >> 26; }
inline int32_t PGAME_TeamB(uint32_t w) { return int32_t(w << 20) >> 26; }
inline int32_t PGAME_RunsA(uint32_t w) { return int32_t(w >> 15 & 0x7F); }
inline int32_t PGAME_RunsB(uint32_t w) { return int32_t(w >> 22 & 0x7F); }

// Counts of a player in the current round: word 0 bits 0..15 points; word 1
// at-bats 0..7, hits 8..14, home runs 15..20, runs batted in 21..28; word 2
// stolen bases 0..5, outs pitched 6..12, wins 13..15, losses 16..18, saves
// 19..21, strikeouts 22..28; word 3 bits 0..6 earned runs.
struct PlayoffPlayerRecord {
    uint32_t w[4];
};
static_assert(sizeof(PlayoffPlayerRecord) == 16);

struct PlayoffBracket {
    PlayoffGame games[PLAYOFF_GAMES];
    TeamSeasonRecord slotrecords[PLAYOFF_SLOTS];   // playoff games only
    int8_t slotteams[PLAYOFF_SLOTS];               // -1 empty
    int8_t teamflags[SEASON_LEAGUETEAMS];          // 1 a user's team, 0 the computer's; -1 after a reset
    int8_t current;                                // the game being played
    int8_t champion;
    uint8_t championcpu;
    int8_t lastteama, lastteamb;
    uint8_t spare1;
    PlayoffPlayerRecord players[PLAYOFF_SLOTS][25];
    uint32_t settings;                             // PLAYOFFSET_...
    uint8_t hubgame;                               // game number of the day the hub shows
    uint8_t spare2[3];
};
static_assert(sizeof(PlayoffBracket) == NVRAM_SEASONBLOCK);
static_assert(offsetof(PlayoffBracket, slotrecords) == 0x2528 && offsetof(PlayoffBracket, slotteams) == 0x2568);
static_assert(offsetof(PlayoffBracket, teamflags) == 0x2570 && offsetof(PlayoffBracket, current) == 0x258e);
static_assert(offsetof(PlayoffBracket, champion) == 0x258f && offsetof(PlayoffBracket, championcpu) == 0x2590);
static_assert(offsetof(PlayoffBracket, lastteama) == 0x2591 && offsetof(PlayoffBracket, lastteamb) == 0x2592);
static_assert(offsetof(PlayoffBracket, players) == 0x2594 && offsetof(PlayoffBracket, settings) == 0x3214);
static_assert(offsetof(PlayoffBracket, hubgame) == 0x3218);
static_assert(offsetof(NVRAM, season) % alignof(PlayoffBracket) == 0);

// Fields of the settings word.
constexpr SeasonField PLAYOFFSET_POINTSADDED = {0, 1};
constexpr SeasonField PLAYOFFSET_CLINCH = {1, 2};      // bit 1 the first team of the game set-up, bit 2 the second
constexpr SeasonField PLAYOFFSET_DAY = {3, 8};
constexpr SeasonField PLAYOFFSET_ROUND = {11, 2};      // 0..2; 3 once the champion was shown
constexpr SeasonField PLAYOFFSET_GAMENUMBER = {13, 4};
constexpr SeasonField PLAYOFFSET_FORMAT = {17, 3};
constexpr SeasonField PLAYOFFSET_OPTION = {20, 3};
constexpr SeasonField PLAYOFFSET_INNINGS = {23, 4};    // games last 2c + 1 innings
constexpr SeasonField PLAYOFFSET_DHRULE = {27, 3};     // signed: 0 none, 1 always, else by the home team
constexpr SeasonField PLAYOFFSET_SEEDED = {31, 1};

// Per round: series, games per series, first game record, wins needed.
struct PlayoffFormat {
    uint8_t series[PLAYOFF_ROUNDS];
    uint8_t games[PLAYOFF_ROUNDS];
    uint8_t first[PLAYOFF_ROUNDS];
    uint8_t wins[PLAYOFF_ROUNDS];
    uint8_t records;               // game records used
};
extern const PlayoffFormat PlayoffFormats[PLAYOFF_FORMATS];

PlayoffBracket *PLAYOFF_Bracket();
// The format made current by the last selection (format 3 before any).
const PlayoffFormat *PLAYOFF_CurrentFormat();

void PLAYOFF_Reset(PlayoffBracket *bracket);
void PLAYOFF_SelectFormat(PlayoffBracket *bracket);
void PLAYOFF_ClearPlayerRecords(PlayoffBracket *bracket);
void PLAYOFF_ClearPlayerRecord(PlayoffPlayerRecord *record);

// The current round, 3 read as 2.
int32_t PLAYOFF_Round(const PlayoffBracket *bracket);
// Home pattern value of a game record in its round: 0 team a hosts, 1 team
// b; 0 for a record outside the round.
int32_t PLAYOFF_HostFlag(int32_t round, int32_t record);
int32_t PLAYOFF_SeriesBase();                              // series before the current round
int32_t PLAYOFF_FirstGameOfSeries(int32_t round, int32_t series);   // series counted over all rounds; -1 none
void PLAYOFF_SeriesWins(int32_t *winsa, int32_t *winsb, const PlayoffBracket *bracket, int32_t round,
                        int32_t series);
void PLAYOFF_NextGameNumber(int32_t *number);             // 0 when no game waits
int32_t PLAYOFF_GameNumberDone(int32_t number);
int32_t PLAYOFF_RoundPending(const PlayoffBracket *bracket);   // -1 when a game of the round waits, else 0
// Record of game k of series s (counted within round r) in the current
// format, or -1 when the format has no such game.
int32_t PLAYOFF_Record(int32_t round, int32_t series, int32_t k);

// ---- seeding ----
// Turns the finished season in the block into a bracket: three division
// winners and a wild card per league in slots 0..7, the first round's game
// records, the season's settings and user teams, and every player's season
// statistics cleared so the playoffs count from zero.
void PLAYOFF_Seed();
// Seeding's percentage: wins x 10000 / games decided, 0 without any.
int32_t PLAYOFF_SeedPct(const TeamSeasonRecord &record);

// ---- games and series ----
// The front end's stadium choice; empty: nothing is chosen.
struct PlayoffServices {
    void (*setuserteam)(int32_t team);   // FE_SetUserTeam
};
extern PlayoffServices PlayoffHooks;

// Sets up the game at this record as the current game (a ball game, or a
// simulated one). The game set-up's first team is the home side, chosen by
// the record's host flag.
void PLAYOFF_StartGame(PlayoffBracket *bracket, const PlayoffGame *record, int32_t index);
void PLAYOFF_StartSimGame(PlayoffBracket *bracket, const PlayoffGame *record, int32_t index);
// The current game's number in its series, clinch flags and playoff day.
void PLAYOFF_UpdateDay();
// The game set-up's first and second team of a record by its host flag.
void PLAYOFF_GameTeams(const PlayoffBracket *bracket, int32_t index, int32_t *first, int32_t *second);
// Records the finished ball game (or simulated game) into the current game
// record, the slots' playoff records and, in the final, the players' counts.
void PLAYOFF_RecordResult(PlayoffBracket *bracket);
void PLAYOFF_RecordSimResult(PlayoffBracket *bracket);
// Adds the finished game's per-player counts to the final's records, once
// per game (the points-added mark).
void PLAYOFF_AddPlayerGame(PlayoffBracket *bracket, int32_t simulated);
// Marks every record of a series of the current round played once either
// team has the wins it needs; 1 when the series is complete.
int32_t PLAYOFF_CloseSeries(PlayoffBracket *bracket, int32_t series);
// 0 while the round has games to play; 1 after advancing; 2 after the final.
int32_t PLAYOFF_EndRound();
void PLAYOFF_AdvanceRound();
void PLAYOFF_DecideChampion();
// The champion's bracket slot and the roster slot of the final's most
// valuable player.
void PLAYOFF_FindMvp(int32_t *slot, int32_t *rosterslot);
// Bracket slot of a team, -1 when it holds none.
int32_t PLAYOFF_SlotOf(const PlayoffBracket *bracket, int32_t team);
// Connects the season's posting after the regular season to the recording.
void PLAYOFF_Connect();
