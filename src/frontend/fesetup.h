// The front end's game set-up, as far as the settings need it: the team of
// each side, and handing the camera and front-end services to the settings.
#pragma once
#include <cstdint>

// The team each side plays on the front end.
extern uint8_t FeSideTeam[2];

// Sets the team of a side on the front end and in the settings.
void FE_SetSideTeam(int32_t side, int32_t team);

// Gives the settings code (below the front end) the camera's and the front
// end's routines; the program calls it once before the persistent area is
// set up.
void FE_ConnectSetup();
