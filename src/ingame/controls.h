// The controllers' set-up at start-up (the records live with the replay's
// controller block, ingame/replay.h).
#pragma once
#include <cstdint>

#include "ingame/replay.h"


// Enumerates the joysticks and game pads once (ingame/devices.h) and fills
// the front end's controller devices: the keyboard, the mouse, then one a
// joystick.
void INPUT_InitJoysticks();
void INPUT_FillDevices(int32_t joysticks);
