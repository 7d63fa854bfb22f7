#include "ingame/controls.h"

#include "plat/input.h"

void INPUT_InitJoysticks() {
    int32_t joysticks = plat_joycount();
    for (int32_t i = 0; i < INPUT_CONTROLLERS; ++i)
        ControllerDevices[i] = uint8_t(i < 2 + joysticks ? i : 0);
}
