// The season block of a loaded save, checked before the league takes it: a
// season (season saves) or a playoff bracket (playoff saves) must be one the
// season's own code could have left there. The day and bracket code already
// index nothing outside their records whatever the bytes; these checks are
// for a block that would index safely and still play wrongly (a day past the
// season's end, a day count the schedule never had, days of random games).
#pragma once
#include <cstdint>

#include "league/playoff.h"
#include "league/season.h"

// 1 when sound, else 0 with the first fault in why.
//
// A season: its length option and games per team as a length of the table;
// between that length's days and the 185 make-up days allow; today and the
// make-up day within them; on every day the games the schedule check
// allows (teams of the league, nobody twice, the All-Star squads only as the
// All-Star game alone at slot 0); every team at least its season's games;
// the records, user list, best records and settings in their ranges.
int32_t SEASON_CheckBlock(const SeasonState *season, char *why, uint32_t whysize);
// A bracket: a format, round and innings code of the table; the slots'
// teams distinct teams of the league; the format's games naming only the
// bracket's teams; the current game, the hub's game, the champion and the
// user marks in their ranges.
int32_t PLAYOFF_CheckBracket(const PlayoffBracket *bracket, char *why, uint32_t whysize);
