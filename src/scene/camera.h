// The cameras of the ball game, as far as the settings reach them: each
// side's chosen camera view. The views themselves come with the scene.
#pragma once
#include <cstdint>

// The view each side chose (0..2); the ball game's cameras start from it.
extern uint8_t CameraViewChoice[2];

// Sets the side's chosen camera view; sides other than 0 and 1 are ignored.
void CAMERA_SetView(int32_t view, int32_t side);
