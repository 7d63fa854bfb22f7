// The controllers' set-up at start-up (the records live with the replay's
// controller block, ingame/replay.h).
#pragma once
#include <cstdint>

#include "ingame/replay.h"


// Enumerates the joysticks and game pads and fills the controller records'
// devices: the keyboard, the mouse, then one record a joystick.
void INPUT_InitJoysticks();
