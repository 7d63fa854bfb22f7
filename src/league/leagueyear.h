// A league year without screens: a season simulated day by day with the
// computer clubs' trades, the standings and awards at its end, the playoffs
// seeded and simulated to a champion and its most valuable player, then a
// player draft. What the season hub, the awards screen, the playoff hub and
// the draft screen do for people, done for the computer, so the whole year
// can be run from a seed, tested and watched.
#pragma once
#include <cstdint>

#include "league/season.h"

struct LeagueYearChoices {
    uint32_t seed;
    int32_t length;      // season-length option 0..3 (15, 30, 60, 162 games)
    int32_t innings;     // innings option 0..4
    int32_t playoff;     // series format 0..3
    int32_t cputrades;
    int32_t salarycap;
};

struct LeagueTeamLine {
    int32_t team;
    TeamSeasonRecord record;
    int32_t pct, gb2, divrank, wcrank;
};
struct LeagueAward {
    int32_t team, slot, id, score;   // team -1: nobody qualified
};
struct LeagueSeries {
    int32_t round, teama, teamb, winsa, winsb;
};
struct LeagueDraftPick {
    int32_t team, id, fromteam, rating;
};
struct LeagueTotals {
    int64_t teamgames, atbats, runs, hits, homeruns, walks, strikeouts, earnedruns, outs;
};
struct LeagueYearResult {
    LeagueTeamLine standings[2][3][6];   // each division in rank order; team -1 past its end
    int32_t wildcard[2][4];              // teams ranked 1..4, -1 empty
    LeagueAward mvp[2], pitcher[2];
    LeagueTotals totals;
    int32_t tradesmade;                  // computer trades carried out
    struct Trade {
        int32_t day;
        int16_t w[8];                    // as the transaction log keeps it: team A, its ids, team B, its ids
    } trades[64];                        // the first 64 of them
    int32_t tradeslogged;                // entries in the transaction log at the season's end
    int32_t fewestpitchers, mostpitchers;   // on any club at the season's end
    int32_t seeds[8];                    // bracket slots after seeding
    LeagueSeries series[7];
    int32_t champion;
    LeagueAward finalmvp;                // score: the final's points
    LeagueDraftPick firstround[30];
    int32_t drafted;                     // players placed by the draft
    uint64_t hash;                       // of the persistent area after the draft
};

// The simulator of one game: the game set-up of a simulated game (the home
// side first) and the game played into the simulator's state. The
// statistical simulator's own by default.
struct LeagueSimulator {
    void (*start)(const GameStartArgs *args);
    void (*play)();
};
extern LeagueSimulator LeagueSim;

// Plays the year on the persistent area as it stands (player file loaded,
// line-up charts applied, schedule files reachable). 1 when played; 0 when
// the season could not be created (SCHEDULE_Error says why).
int32_t LEAGUE_PlayYear(const LeagueYearChoices *choices, LeagueYearResult *result);
// One regular-season day: every unplayed game simulated and posted, the day
// advanced, the computer teams' trade turn. 3 once the season is over.
int32_t LEAGUE_PlayDay(LeagueYearResult *result);
// The computer clubs' trade turn after a day (what the season hub does):
// 1 when a trade between two computer clubs was carried out.
int32_t LEAGUE_TradeTurn();
// The playoffs on a seeded bracket, game by game, to the champion.
void LEAGUE_PlayPlayoffs();
uint64_t LEAGUE_AreaHash();
