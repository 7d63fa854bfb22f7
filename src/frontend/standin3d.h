// The 3D part of the front end's stand-in picture: a spinning cube with a
// dynamic texture and a line of 3D text, drawn by the 3D driver into its
// drawing page, read back and keyed into the picture.
#pragma once
#include <cstdint>

bool DEMO3D_Start(const char *driverfolder);   // false: no driver, said why
void DEMO3D_Draw(int32_t frame, int32_t x, int32_t y);   // into CurrentWindow (16 bits)
void DEMO3D_Stop();
