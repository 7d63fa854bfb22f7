// The 3D part of the start-up test picture: the display runs through the
// software 3D driver loaded from the install folder, and a spinning textured
// cube is drawn by the driver into the same page as the 2D picture, which
// the driver's page flip presents through the display layer.
#pragma once
#include <cstdint>

// Loads the driver and hands it the display (before initgraphics); false:
// no driver, said why, and the display stays the library's own.
bool DEMO3D_TakeDisplay(const char *driverfolder);
// Gives the display back (after restoregraphics); also after a failed start.
void DEMO3D_GiveBack();
bool DEMO3D_Running();
// The cube into the drawing page at x, y (the driver's display only).
void DEMO3D_Draw(int32_t frame, int32_t x, int32_t y);
