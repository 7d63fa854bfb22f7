// The ballpark of the game: the stadium record chosen at game start, its
// files loaded (objects, collision quads, the wall line) and the game's wind.
#pragma once
#include <cstdint>

struct StadiumRecord;

// The wind setting (0 no wind); its settings byte is not placed yet.
extern int32_t WEATHER_WindOption;

// Reduces the stadium index modulo 33 (stored back), makes its record
// current, turns park 31 into a clear night, and loads its files and the
// wall line. When the park's files are refused the warning names them and
// the default park is loaded instead (and stored back); 0 with
// STADIUM_Error when that is refused too.
constexpr int32_t PARK_DEFAULT = 0;
int32_t PARK_Setup();
const StadiumRecord &PARK_Current();
void WEATHER_SetupWind();
void PARK_Unload();
