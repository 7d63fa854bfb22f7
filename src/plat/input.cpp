#include "plat/input.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#ifdef VELMORA_HAVE_SDL2
#include <SDL.h>
#endif

namespace {

constexpr int32_t MAXDEVICES = 16;

std::mutex JoyMutex;
bool Headless = false;
std::vector<PlatJoyCaps> FakeCaps;
std::vector<PlatJoyState> FakeStates;

#ifdef VELMORA_HAVE_SDL2
struct Device {
    SDL_Joystick *joystick;
    SDL_GameController *controller;   // null for a plain joystick
};
bool SdlOpen = false;
std::vector<Device> Devices;

uint32_t rawaxis(int16_t value) { return uint32_t(int32_t(value) + 32768); }

uint32_t hatangle(uint8_t hat) {
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return PLAT_POVCENTRED;
    }
}

// A game controller's buttons in the order the game's pad reading expects:
// four face buttons, the shoulders, back, start and the stick presses.
const SDL_GameControllerButton PadButtons[] = {
    SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_RIGHTSTICK,
};

void opensdl() {
    if (SdlOpen)
        return;
    SdlOpen = true;
    atexit(SDL_Quit);
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0)
        return;
    // The caller polls; joystick events would only crowd the window's queue.
    SDL_JoystickEventState(SDL_IGNORE);
    SDL_GameControllerEventState(SDL_IGNORE);
    int n = SDL_NumJoysticks();
    for (int i = 0; i < n && i < MAXDEVICES; ++i) {
        Device d{nullptr, nullptr};
        if (SDL_IsGameController(i)) {
            d.controller = SDL_GameControllerOpen(i);
            d.joystick = d.controller ? SDL_GameControllerGetJoystick(d.controller) : nullptr;
        } else {
            d.joystick = SDL_JoystickOpen(i);
        }
        if (d.joystick)
            Devices.push_back(d);
    }
}

bool sdlcaps(const Device &d, PlatJoyCaps *caps) {
    *caps = {};
    const char *name = d.controller ? SDL_GameControllerName(d.controller) : SDL_JoystickName(d.joystick);
    snprintf(caps->product, sizeof caps->product, "%s", name ? name : "Joystick");
    snprintf(caps->regkey, sizeof caps->regkey, "%s", "SDL");
    int axes = d.controller ? 6 : SDL_JoystickNumAxes(d.joystick);
    caps->buttons = d.controller ? 10 : uint32_t(SDL_JoystickNumButtons(d.joystick));
    if (caps->buttons > 32)
        caps->buttons = 32;
    if (axes >= 1)
        caps->xmax = 65535;
    if (axes >= 2)
        caps->ymax = 65535;
    const uint32_t more[] = {PLAT_JOYHASZ, PLAT_JOYHASR, PLAT_JOYHASU, PLAT_JOYHASV};
    for (int a = 2; a < axes && a < 6; ++a)
        caps->has |= more[a - 2];
    if (d.controller || SDL_JoystickNumHats(d.joystick) > 0)
        caps->has |= PLAT_JOYHASPOV;
    return true;
}

bool sdlread(const Device &d, PlatJoyState *s) {
    SDL_JoystickUpdate();
    if (!SDL_JoystickGetAttached(d.joystick))
        return false;
    *s = {};
    if (d.controller) {
        SDL_GameController *c = d.controller;
        for (size_t b = 0; b < sizeof PadButtons / sizeof PadButtons[0]; ++b)
            if (SDL_GameControllerGetButton(c, PadButtons[b]))
                s->buttons |= 1u << b;
        s->x = rawaxis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
        s->y = rawaxis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
        s->z = rawaxis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        s->r = rawaxis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX));
        s->u = rawaxis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
        s->v = rawaxis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        uint8_t hat = (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP) ? SDL_HAT_UP : 0) |
                      (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN) ? SDL_HAT_DOWN : 0) |
                      (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT) ? SDL_HAT_LEFT : 0) |
                      (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) ? SDL_HAT_RIGHT : 0);
        s->pov = hatangle(hat);
        return true;
    }
    SDL_Joystick *j = d.joystick;
    int buttons = SDL_JoystickNumButtons(j);
    for (int b = 0; b < buttons && b < 32; ++b)
        if (SDL_JoystickGetButton(j, b))
            s->buttons |= 1u << b;
    uint32_t *axis[6] = {&s->x, &s->y, &s->z, &s->r, &s->u, &s->v};
    int axes = SDL_JoystickNumAxes(j);
    for (int a = 0; a < 6; ++a)
        *axis[a] = a < axes ? rawaxis(SDL_JoystickGetAxis(j, a)) : 32768;
    s->pov = SDL_JoystickNumHats(j) > 0 ? hatangle(SDL_JoystickGetHat(j, 0)) : PLAT_POVCENTRED;
    return true;
}
#endif

}  // namespace

int32_t plat_joycount() {
    std::lock_guard<std::mutex> hold(JoyMutex);
    if (Headless)
        return int32_t(FakeCaps.size());
#ifdef VELMORA_HAVE_SDL2
    opensdl();
    return int32_t(Devices.size());
#else
    return 0;
#endif
}

bool plat_joycaps(int32_t device, PlatJoyCaps *caps) {
    std::lock_guard<std::mutex> hold(JoyMutex);
    if (device < 0)
        return false;
    if (Headless) {
        if (size_t(device) >= FakeCaps.size())
            return false;
        *caps = FakeCaps[size_t(device)];
        return true;
    }
#ifdef VELMORA_HAVE_SDL2
    opensdl();
    return size_t(device) < Devices.size() && sdlcaps(Devices[size_t(device)], caps);
#else
    (void)caps;
    return false;
#endif
}

bool plat_joyread(int32_t device, PlatJoyState *state) {
    std::lock_guard<std::mutex> hold(JoyMutex);
    if (device < 0)
        return false;
    if (Headless) {
        if (size_t(device) >= FakeStates.size())
            return false;
        *state = FakeStates[size_t(device)];
        return true;
    }
#ifdef VELMORA_HAVE_SDL2
    opensdl();
    return size_t(device) < Devices.size() && sdlread(Devices[size_t(device)], state);
#else
    (void)state;
    return false;
#endif
}

void plat_headlessjoysticks(int32_t count, const PlatJoyCaps *caps, const PlatJoyState *states) {
    std::lock_guard<std::mutex> hold(JoyMutex);
    Headless = true;
    if (count < 0)
        count = 0;
    if (count > MAXDEVICES)
        count = MAXDEVICES;
    FakeCaps.assign(caps, caps + count);
    FakeStates.assign(states, states + count);
}
