// The box score of the game in the state area, as text: the line score with
// runs, hits and errors, each side's batters and pitchers with this game's
// statistics, the decisions and the notes (extra-base hits, steals, errors,
// runners left on base). For the headless simulator and the tests; the
// in-game screens format their own.
#pragma once
#include <cstdint>
#include <string>

// The runners each side left on base, counted from the event log.
int32_t BOXSCORE_LeftOnBase(int32_t side);
std::string BOXSCORE_Text(const char *visitors = nullptr, const char *home = nullptr);   // headed by the clubs' names when given, else their numbers
