// A season block as a new 15-game season leaves it, for the save readers'
// tests and fuzz targets: every team once a day for 15 days (the circle
// method's pairings), three days to spare, nothing played yet.
#pragma once
#include <cstring>

#include "league/season.h"

inline void soundnewseason(SeasonState &s) {
    memset(&s, 0, sizeof s);
    for (auto &day : s.days)
        for (ScheduledGame &g : day) g = GAME_EMPTY;
    for (int32_t d = 0; d < 15; ++d) {
        int32_t ring[SEASON_LEAGUETEAMS];
        ring[0] = 0;
        for (int32_t i = 1; i < SEASON_LEAGUETEAMS; ++i) ring[i] = 1 + (i - 1 + d) % (SEASON_LEAGUETEAMS - 1);
        for (int32_t k = 0; k < SEASON_SLOTS; ++k)
            s.days[d][k] = GAME_WithTeams(GAME_EMPTY, ring[k], ring[SEASON_LEAGUETEAMS - 1 - k]);
    }
    s.daycount = SeasonLengths[0].days;
    s.gamesperteam = SeasonLengths[0].games;
    s.makeupday = s.daycount;
    s.settings = SEASON_Put(SEASON_Put(0, SEASONSET_INNINGS, 9), SEASONSET_OPENINGDAY, SEASON_OPENINGDAY);
    s.bestrecord[0] = s.bestrecord[1] = -1;
    memset(s.users, 0xFF, sizeof s.users);
}
