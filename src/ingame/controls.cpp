#include "ingame/controls.h"

// The controllers' devices: the keyboard, the mouse, then one a joystick.
void INPUT_FillDevices(int32_t joysticks) {
    for (int32_t i = 0; i < INPUT_CONTROLLERS; ++i)
        ControllerDevices[i] = uint8_t(i < 2 + joysticks ? i : 0);
}
