// The 3D part of the front end's stand-in picture: a spinning cube with a
// dynamic texture and a line of 3D text, drawn by the 3D driver straight
// into its drawing page, which the display's page flip then shows.
#pragma once
#include <cstdint>

// false when the display does not run through the driver (said why): the
// picture is then drawn without its 3D part.
bool DEMO3D_Start();
// Into the drawing page at x, y, after the library's 2D drawing of the frame.
void DEMO3D_Draw(int32_t frame, int32_t x, int32_t y);
void DEMO3D_Stop();
