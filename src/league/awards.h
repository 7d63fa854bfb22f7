// The season awards: each league's most valuable player and best pitcher,
// by a points score from the players' season statistics, for players whose
// playing time reaches a minimum that scales with the season's games and
// innings. Also the season's header as other code reads it, and a team's
// results split by home and away and by the opponent's division. All of it
// reads the persistent area and changes nothing.
#pragma once
#include <cstdint>

#include "data/ratings.h"

// Qualifying minimums for g games per team of n innings (n 0 read as 9).
int32_t AWARDS_MinAtBats(int32_t games, int32_t innings);
int32_t AWARDS_PitcherQualifies(int32_t outs, int32_t games, int32_t innings);

// The banded points of the scores.
int32_t AWARDS_HomeRunPoints(int32_t hr);
int32_t AWARDS_RbiPoints(int32_t rbi);
int32_t AWARDS_AveragePoints(int32_t avg);   // average x 1000
int32_t AWARDS_WinPoints(int32_t w);
int32_t AWARDS_StrikeoutPoints(int32_t k);
int32_t AWARDS_SavePoints(int32_t s);
int32_t AWARDS_EraPoints(int32_t era);       // earned-run average in hundredths
int32_t AWARDS_Era(int32_t earned, int32_t outs);   // in hundredths; 0 without outs

// -1 when the player does not qualify (or, for the pitcher score, is no
// pitcher).
int32_t AWARDS_MvpScore(int32_t slot, int32_t team);
int32_t AWARDS_PitcherScore(int32_t slot, int32_t team);
// The league's winner (league 0, any other value league 1); team and slot
// -1 when nobody in the league qualifies.
void AWARDS_FindMvp(int32_t league, int32_t *team, int32_t *slot);
void AWARDS_FindBestPitcher(int32_t league, int32_t *team, int32_t *slot);

// Word 0 the four header bytes; word 1 bits 0..30 of the settings word;
// word 2 bits 0..3 the slot of the game set up last, bit 4 bit 7 of the
// state word, bit 5 the season-over bit. Other bits keep their values.
void AWARDS_GetSeasonHeader(SeasonHeader *header);

enum : int32_t {
    SPLIT_WINSHOME = 0, SPLIT_WINSAWAY = 1, SPLIT_LOSSESAWAY = 2, SPLIT_LOSSESHOME = 3,
    SPLIT_WINSVS = 4,      // 4..6 against Harbor East, Central, West; 10..12 Summit East, Central, West
    SPLIT_LOSSESVS = 7,    // 7..9 and 13..15 likewise
    SPLIT_USER = 16,
};
struct TeamSplitRecord {
    int32_t counters[17];
};
void AWARDS_TeamSplits(int32_t team, TeamSplitRecord *out);
