// The front end's game set-up, as far as the settings need it: the team of
// each side, and handing the camera and front-end services to the settings.
#pragma once
#include <cstdint>

// The team each side plays on the front end.
extern uint8_t FeSideTeam[2];

// Sets the team of a side on the front end and in the settings.
void FE_SetSideTeam(int32_t side, int32_t team);

// Assigns a controller slot 0..7 to side 0, side 1 or 2 (none: the
// computer plays that side); anything else changes nothing.
void FE_SetSlotSide(int32_t slot, int32_t side);
// The weekday 0..6 of a day of the year.
int32_t FE_DayOfWeek(int32_t dayofyear);

// Gives the settings code (below the front end) the camera's and the front
// end's routines; the program calls it once before the persistent area is
// set up.
void FE_ConnectSetup();
