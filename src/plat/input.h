// Joysticks and game pads: how many there are, what each one has, and its
// raw state, read on the caller's thread. Axes are raw positions 0..65535
// (32768 centred), the hat in hundredths of a degree clockwise from up, or
// PLAT_POVCENTRED. Two backends like the window's: SDL2 joysticks and game
// controllers, or a headless set of devices that tests describe.
#pragma once
#include <cstdint>

constexpr uint32_t PLAT_POVCENTRED = 0xFFFF;

enum : uint32_t {
    PLAT_JOYHASZ = 1, PLAT_JOYHASR = 2, PLAT_JOYHASU = 4, PLAT_JOYHASV = 8, PLAT_JOYHASPOV = 0x10,
};

struct PlatJoyCaps {
    char product[32];      // the device's own name
    char regkey[32];       // the driver's key under the joystick settings in the registry store
    uint32_t buttons;
    uint32_t xmin, xmax, ymin, ymax;
    uint32_t has;          // PLAT_JOYHAS bits
};

struct PlatJoyState {
    uint32_t buttons;      // bit n: button n + 1
    uint32_t x, y, z, r, u, v;
    uint32_t pov;
};

// Opens the joystick layer (first call) and answers the number of devices.
int32_t plat_joycount();
bool plat_joycaps(int32_t device, PlatJoyCaps *caps);
bool plat_joyread(int32_t device, PlatJoyState *state);

// The backend is chosen on first use: $VELMORA_INPUT ("sdl" or "headless")
// when set (an unknown or failing one leaves no devices, with a message),
// else SDL when it is built in and starts, else headless.
const char *plat_inputbackendname();
// Chooses again now: by name, or by the rule for null. false when the name
// is unknown or its backend cannot start (no devices then).
bool plat_selectinputbackend(const char *name);
const char *plat_inputerror();   // why the choice or the start failed; empty when it did not

// Headless devices (tests): makes the headless backend the one in use.
void plat_headlessjoysticks(int32_t count, const PlatJoyCaps *caps, const PlatJoyState *states);
