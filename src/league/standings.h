// The standings: each league's division tables and wild-card table, worked
// out from the team records of the running season whenever they are shown.
// Nothing here is stored or changes a record.
#pragma once
#include <cstdint>

#include "league/season.h"

constexpr int32_t STANDINGS_ROWS = 7;   // at most six teams and the end mark

struct StandingsEntry {
    const TeamSeasonRecord *record;   // bound by STANDINGS_Init
    int32_t team;         // -1 ends the division
    int32_t pct;          // winning percentage x 1000
    int32_t gb2;          // games behind the division leader, in half games
    int32_t divrank;      // 1 first; -1 before ranking
    int32_t wcgb2;        // wild-card games behind the wild-card leader, in half games
    int32_t wcrank;       // 1..4; -1 not among the first four
    int32_t wceligible;   // takes part in the wild-card ranking
};

struct StandingsView {
    int32_t league;       // shown league 0 or 1
    int32_t division;     // shown division 0 West, 1 Central, 2 East
    StandingsEntry entries[2][3][STANDINGS_ROWS];
};

// The first team and the team count of a league's division.
void STANDINGS_Division(int32_t league, int32_t division, int32_t *first, int32_t *count);
// The view from its template (every division in team order, then the end
// mark), with each team's record bound and its percentage and division
// games behind worked out from the season in the persistent area.
void STANDINGS_Init(StandingsView *view);
void STANDINGS_RankDivision(StandingsView *view);   // the shown league and division
void STANDINGS_RankWildCard(StandingsView *view);   // the shown league
// "3.5" for 7 half games, "3" for 6; ".538", "1.000". out holds 12 bytes.
char *STANDINGS_GamesBehindText(char *out, int32_t halfgames);
char *STANDINGS_PctText(char *out, int32_t pct);
