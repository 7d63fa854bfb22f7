// Joysticks, read directly on the caller's thread: the device count, each
// device's name (from the registry store's joystick settings, else its own
// product name), buttons and axes, raw positions, and a pad's directions and
// buttons as one bit set.
#pragma once
#include <cstdint>

extern int32_t JoystickCount;

// Axis flags of getjoystickinfo.
enum : int32_t {
    JOYAXIS_X = 1, JOYAXIS_Y = 2, JOYAXIS_Z = 4, JOYAXIS_R = 8, JOYAXIS_U = 0x10, JOYAXIS_V = 0x20, JOYAXIS_POV = 0x40,
};
// readjoypad bits.
enum : uint32_t { JOYPAD_UP = 1, JOYPAD_DOWN = 2, JOYPAD_RIGHT = 4, JOYPAD_LEFT = 8 };
constexpr uint32_t JOYNAME_SIZE = 256;

int32_t initjoystick();
int32_t getjoystickinfo(int32_t device, char *name, int32_t *buttons, int32_t *axes);
int32_t readjoystick(int32_t device, uint32_t *buttons, uint32_t *x, uint32_t *y, uint32_t *z, uint32_t *r,
                     uint32_t *u, uint32_t *v, uint32_t *pov);
uint32_t readjoypad(int32_t device);
