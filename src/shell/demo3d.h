// The 3D part of the start-up test picture: a spinning textured cube drawn
// through the software 3D driver loaded from the install folder, read back
// from the driver's page and keyed into the picture.
#pragma once
#include <cstdint>

bool DEMO3D_Start(const char *driverfolder);   // false: no driver, said why
void DEMO3D_Draw(int32_t frame, int32_t x, int32_t y);   // into CurrentWindow (16 bits)
void DEMO3D_Stop();
