// Player ratings: one number, about 0..100, by which the league code compares
// players. It is worked out from statistics: each statistic becomes a step
// rating of 5-point steps between about 0 and 50, and the step ratings are
// averaged with bonuses for the outstanding ones.
#pragma once
#include <cstdint>

#include "data/playerdb.h"
#include "data/stats.h"

// The screen sequence the front end is walking, as far as ratings care: an
// exhibition rates everyone on last season's lines, and a new season (or last
// season's lines) holds back players with too few at-bats or innings.
enum : int32_t {
    RATING_SEQOTHER = 0,
    RATING_SEQEXHIBITION = 1,   // main menu, team selection
    RATING_SEQNEWSEASON = 2,    // main menu, season teams, draft order, draft, schedule, pre-game
    RATING_SEQAFTERGAME = 3,    // the sequence game mode 3 re-enters after a game
};
// The front end installs its answer; until then no sequence is current.
extern int32_t (*RATING_CurrentSequence)();

// The season's header as the season code hands it out: the four header
// bytes (days, games per team, current day counted from 0, first make-up
// day) and the settings word (innings per game in bits 13..16).
struct SeasonHeader {
    uint8_t days, games, day, makeup;
    uint32_t settings;
    uint32_t state;
};
// The season code installs its reader; until then the header is read from
// the persistent area's season block.
extern void (*RATING_SeasonHeader)(SeasonHeader *header);
inline int32_t SEASON_Innings(const SeasonHeader &h) { return int32_t(h.settings >> 13 & 0xF); }

// Weeks and the innings setting that stand for last season's lines.
constexpr int32_t RATING_LASTWEEKS = 26;
constexpr int32_t RATING_LASTINNINGS = 9;

// Step ratings of the totals rows (batting row 0, pitching row 9, batting
// against row 15). weeks is the season's day / 7 + 1; innings the innings per
// game (1, 3, 5, 7, 9).
int32_t RATING_Power(const BattingRecord *record, int32_t weeks, int32_t innings);
int32_t RATING_RunsBattedIn(const BattingRecord *record, int32_t weeks, int32_t innings);
int32_t RATING_Speed(const BattingRecord *record, int32_t weeks, int32_t innings);
int32_t RATING_Contact(const BattingRecord *record, int32_t weeks, int32_t innings);
int32_t RATING_Average(const BattingRecord *record, int32_t weeks, int32_t lastseason, int32_t innings);
int32_t RATING_Wins(const PitchingRecord *record, int32_t weeks);
int32_t RATING_Saves(const PitchingRecord *record, int32_t weeks);
int32_t RATING_Innings(const PitchingRecord *record, int32_t weeks);
int32_t RATING_BaseRunners(const PitchingRecord *record, int32_t weeks, int32_t lastseason, int32_t innings);
int32_t RATING_Control(const PitchingRecord *record, int32_t weeks, int32_t lastseason, int32_t innings);
int32_t RATING_Strikeouts(const PitchingRecord *record, int32_t weeks, int32_t lastseason, int32_t innings);

// The step ratings averaged with their bonuses (the overall rating less 50).
int32_t RATING_PitchingOf(const PitchingRecord *record, int32_t weeks, int32_t lastseason, int32_t innings);
int32_t RATING_BattingOf(const BattingRecord *record, int32_t weeks, int32_t lastseason, int32_t innings);
// A created player has no last season: his cards stand in.
int32_t RATING_CreatedPitcher(const PlayerCard *card, const PitchingCard *pitching);
int32_t RATING_CreatedBatter(const PlayerCard *card);

// A rostered player's ratings. Early in a season (day 14 or before), in an
// exhibition and after a game of game mode 3, last season's lines stand in;
// once base ratings are stored they stand in for the first two weeks and
// are averaged in afterwards.
int32_t RATING_Player(int32_t team, int32_t slot);
int32_t RATING_Pitching(int32_t team, int32_t slot);
int32_t RATING_Batting(int32_t team, int32_t slot);
// Keeps every player's overall rating as his base rating (teams 0..29 and
// 33..35), as the season's end does before it marks them valid.
void ROSTER_StoreBaseRatings();

// What a pitch of type 0..7 costs the pitcher, in 16.16 energy units; 0 for
// any other type.
int32_t RATING_PitchEnergyCost(int32_t type);
