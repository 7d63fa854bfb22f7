// Joysticks and game pads through SDL2: every device SDL finds when the layer
// opens, game controllers read in the pad order the game expects; other
// joysticks keep SDL's own button order.
#ifdef VELMORA_HAVE_SDL2
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "plat/inputbackend.h"

namespace {

constexpr int32_t MAXDEVICES = 16;

struct Device {
    SDL_Joystick *joystick;
    SDL_GameController *controller;   // null for a plain joystick
};
bool SdlOpen = false;
// A device's number is its index here, not SDL's. A device that will not open is left out and the
// later ones move down: if SDL's 0 fails, SDL's 1 becomes device 0.
std::vector<Device> Devices;

// Shifts SDL's signed range onto 0..65535: -32768 gives 0, 0 gives 32768 and 32767 gives 65535.
// The sum is taken in 32 bits, where it cannot overflow.
uint32_t rawaxis(int16_t value) { return uint32_t(int32_t(value) + 32768); }

// Only the eight real directions have an angle. A released hat (0), or a mix such as up with down
// that the d-pad code in sdlread can build, falls to the default and reads as centred.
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

// A game controller's buttons in the order the game's ten-button pad map
// reads them: A, B, X, Y as buttons 1-4, the shoulders 5-6, the triggers
// 7-8 (pulled past half way), back 9 and start 10.
const SDL_GameControllerButton PadButtons[] = {
    SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
};
constexpr int32_t TRIGGERBUTTON = 6;   // the left trigger's bit; the right one's follows
constexpr int32_t BACKBUTTON = 8, STARTBUTTON = 9;
// SDL's trigger axis runs from 0 at rest to 32767, and the test is strictly greater: 16384 is
// still released, 16385 is pressed.
constexpr int16_t TRIGGERPULLED = 16384;

char OpenError[256];

bool sdl_available() { return true; }
const char *sdl_error() { return OpenError; }

bool sdl_open() {
    if (SdlOpen)
        return true;
    // A static initializer runs once, so SDL_Quit is registered a single time even when a failed
    // start is tried again.
    static bool quitatexit = (atexit(SDL_Quit), true);
    (void)quitatexit;
    // On failure SdlOpen stays false and OpenError keeps SDL's reason, so a later call starts
    // over.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
        snprintf(OpenError, sizeof OpenError, "SDL's joysticks cannot start: %s", SDL_GetError());
        return false;
    }
    SdlOpen = true;
    // The caller polls; joystick events would only crowd the window's queue.
    SDL_JoystickEventState(SDL_IGNORE);
    SDL_GameControllerEventState(SDL_IGNORE);
    int n = SDL_NumJoysticks();
    // The limit applies to SDL's indices, so devices that fail to open still use up places among
    // the sixteen.
    for (int i = 0; i < n && i < MAXDEVICES; ++i) {
        Device d{nullptr, nullptr};
        if (SDL_IsGameController(i)) {
            d.controller = SDL_GameControllerOpen(i);
            // The joystick belongs to the controller and is not opened a second time. A controller
            // that fails to open leaves it null, and the test below drops the device.
            d.joystick = d.controller ? SDL_GameControllerGetJoystick(d.controller) : nullptr;
        } else {
            d.joystick = SDL_JoystickOpen(i);
        }
        if (d.joystick)
            Devices.push_back(d);
    }
    return true;
}

int32_t sdl_count() { return int32_t(Devices.size()); }

bool sdlcaps(const Device &d, PlatJoyCaps *caps) {
    *caps = {};
    const char *name = d.controller ? SDL_GameControllerName(d.controller) : SDL_JoystickName(d.joystick);
    snprintf(caps->product, sizeof caps->product, "%s", name ? name : "Joystick");
    snprintf(caps->regkey, sizeof caps->regkey, "%s", "SDL");
    // A controller's counts are fixed by the layout sdlread gives it: two sticks and two triggers
    // make six axes, and the button bits end at STARTBUTTON.
    int axes = d.controller ? 6 : SDL_JoystickNumAxes(d.joystick);
    caps->buttons = d.controller ? 10 : uint32_t(SDL_JoystickNumButtons(d.joystick));
    if (caps->buttons > 32)
        caps->buttons = 32;
    if (axes >= 1)
        caps->xmax = 65535;
    if (axes >= 2)
        caps->ymax = 65535;
    // Axes 2 to 5 in the order sdlread stores them: z, r, u, v. A joystick with four axes gets
    // PLAT_JOYHASZ and PLAT_JOYHASR.
    const uint32_t more[] = {PLAT_JOYHASZ, PLAT_JOYHASR, PLAT_JOYHASU, PLAT_JOYHASV};
    for (int a = 2; a < axes && a < 6; ++a)
        caps->has |= more[a - 2];
    // A controller always has a hat, since sdlread builds one from the d-pad.
    if (d.controller || SDL_JoystickNumHats(d.joystick) > 0)
        caps->has |= PLAT_JOYHASPOV;
    return true;
}

bool sdlread(const Device &d, PlatJoyState *s) {
    // With joystick events ignored, SDL refreshes its values only on this call; without it the
    // reads below would repeat old ones.
    SDL_JoystickUpdate();
    // An unplugged device keeps its number, so the others do not shift. Its reads fail and leave
    // the caller's state untouched.
    if (!SDL_JoystickGetAttached(d.joystick))
        return false;
    *s = {};
    if (d.controller) {
        SDL_GameController *c = d.controller;
        for (size_t b = 0; b < sizeof PadButtons / sizeof PadButtons[0]; ++b)
            if (SDL_GameControllerGetButton(c, PadButtons[b]))
                s->buttons |= 1u << b;
        if (SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > TRIGGERPULLED)
            s->buttons |= 1u << TRIGGERBUTTON;
        if (SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > TRIGGERPULLED)
            s->buttons |= 1u << (TRIGGERBUTTON + 1);
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_BACK))
            s->buttons |= 1u << BACKBUTTON;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_START))
            s->buttons |= 1u << STARTBUTTON;
        s->x = rawaxis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
        s->y = rawaxis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
        // The d-pad is folded into the stick: pressed, it pushes the stick
        // fully that way.
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) s->x = 0;
        // Right is tested after left, and down after up, so the later one wins when both are held.
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) s->x = 65535;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP)) s->y = 0;
        if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) s->y = 65535;
        // The triggers are reported as axes as well as buttons. At rest z is 32768, and a full
        // pull gives 65535, so the lower half goes unused.
        s->z = rawaxis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        s->r = rawaxis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX));
        s->u = rawaxis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
        s->v = rawaxis(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        // SDL's hat values are bits, so two neighbouring directions combine: up with right makes
        // SDL_HAT_RIGHTUP, which becomes 4500.
        uint8_t hat = (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP) ? SDL_HAT_UP : 0) |
                      (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN) ? SDL_HAT_DOWN : 0) |
                      (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT) ? SDL_HAT_LEFT : 0) |
                      (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) ? SDL_HAT_RIGHT : 0);
        s->pov = hatangle(hat);
        return true;
    }
    SDL_Joystick *j = d.joystick;
    int buttons = SDL_JoystickNumButtons(j);
    // The button mask has 32 bits, and a shift by 32 or more would be undefined. sdlcaps cuts its
    // count at the same limit.
    for (int b = 0; b < buttons && b < 32; ++b)
        if (SDL_JoystickGetButton(j, b))
            s->buttons |= 1u << b;
    uint32_t *axis[6] = {&s->x, &s->y, &s->z, &s->r, &s->u, &s->v};
    int axes = SDL_JoystickNumAxes(j);
    // An axis the joystick lacks reads as centred; the zero set above would look like a stick
    // pushed fully over.
    for (int a = 0; a < 6; ++a)
        *axis[a] = a < axes ? rawaxis(SDL_JoystickGetAxis(j, a)) : 32768;
    s->pov = SDL_JoystickNumHats(j) > 0 ? hatangle(SDL_JoystickGetHat(j, 0)) : PLAT_POVCENTRED;
    return true;
}

bool sdl_caps(int32_t device, PlatJoyCaps *caps) {
    // The cast turns a negative number into a huge one, so this one comparison rejects both ends
    // of the range.
    return size_t(device) < Devices.size() && sdlcaps(Devices[size_t(device)], caps);
}
bool sdl_read(int32_t device, PlatJoyState *state) {
    return size_t(device) < Devices.size() && sdlread(Devices[size_t(device)], state);
}

}  // namespace

const PlatInputBackend SdlInputBackend = {
    .name = "sdl",
    .available = sdl_available,
    .whynot = nullptr,
    .open = sdl_open,
    .error = sdl_error,
    .count = sdl_count,
    .caps = sdl_caps,
    .read = sdl_read,
};

#endif
