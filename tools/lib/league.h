// The invented league that the default install is made of: thirty clubs
// with their cities, nicknames, abbreviations and ballparks, plus the extra
// squads of the built-in rosters.
#pragma once
#include <cstdint>

constexpr int32_t LEAGUE_TEAMS = 35;   // 30 clubs, two All-Star squads, three extra squads

struct LeagueTeam {
    const char *city;
    const char *club;
    const char *abbreviation;
    const char *ballpark;
};
extern const LeagueTeam LeagueTeams[LEAGUE_TEAMS];
