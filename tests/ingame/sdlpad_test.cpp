// A game controller and a plain joystick through SDL's own virtual devices:
// the pad's buttons come out in the ten-button order (A, B, X, Y, the
// shoulders, the triggers, back, start), its d-pad as the stick, and the
// poll puts the button words and directions into the controller records.
#include <gtest/gtest.h>

#include <cstring>

#include "ballgame/gamestate.h"
#include "ingame/devices.h"
#include "ingame/poll.h"
#include "plat/input.h"
#include "plat/window.h"

#ifdef VELMORA_HAVE_SDL2
#include <SDL.h>

#include <cstdlib>

#include "support/wait.h"
#include "win/keyboard.h"
#include "win/mainwin.h"

// SDL keeps per-thread error state for the window thread it did not create.
extern "C" const char *__lsan_default_suppressions() { return "leak:libSDL2\n"; }

namespace {

void pushkey(uint32_t type, SDL_Scancode scancode) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

// Key events into a real SDL window (the dummy driver) reach the keyboard
// controller's record as the map's bits and the arrows' direction.
TEST(SdlPads, InjectedKeysFillTheKeyboardRecord) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(plat_selectwindowbackend("sdl"));
    PlatWindow window = openmainwindow(320, 240, 0);
    ASSERT_NE(window, 0u);
    std::memset(GameArea.controllers, 0, sizeof GameArea.controllers);
    std::memset(GameArea.status.controllersides, 2, 8);
    GameArea.status.controllersides[0] = 0;
    plat_headlessjoysticks(0, nullptr, nullptr);   // no pads: SDL's joysticks stay for the other test
    INPUT_ForgetJoysticks();
    INPUT_ResetSharing();
    INPUT_ResetControllers();
    struct Case { SDL_Scancode key; int32_t scan; uint32_t held; int32_t direction; } cases[] = {
        {SDL_SCANCODE_S, 0x1F, 0x800, 0x400},
        {SDL_SCANCODE_RIGHT, 0x4D, 0x804, 0x100},
        {SDL_SCANCODE_UP, 0x48, 0x805, 0x80},
    };
    for (const Case &c : cases) {
        pushkey(SDL_KEYDOWN, c.key);
        ASSERT_TRUE(waitfor([&] { return keystate(c.scan) == 1; })) << c.scan;
        INPUT_PollAll();
        EXPECT_EQ(GameArea.controllers[0].held, c.held) << c.scan;
        EXPECT_EQ(GameArea.controllers[0].direction, c.direction) << c.scan;
    }
    EXPECT_EQ(GameArea.controllers[0].pressed, 0x1u);   // only the key that went down last
    for (const Case &c : cases) pushkey(SDL_KEYUP, c.key);
    ASSERT_TRUE(waitfor([] { return keystate(0x1F) == 0 && keystate(0x48) == 0 && keystate(0x4D) == 0; }));
    INPUT_PollAll();
    EXPECT_EQ(GameArea.controllers[0].held, 0u);
    EXPECT_EQ(GameArea.controllers[0].direction, 0x400);
    closemainwindow();
}

TEST(SdlPads, VirtualControllerAndStickFillTheRecords) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    int pad = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                        SDL_CONTROLLER_BUTTON_MAX, 0);
    int stick = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 2, 0);
    ASSERT_GE(pad, 0) << SDL_GetError();
    ASSERT_GE(stick, 0) << SDL_GetError();
    ASSERT_TRUE(plat_selectinputbackend("sdl")) << plat_inputerror();
    INPUT_ForgetJoysticks();
    INPUT_InitJoysticks();
    ASSERT_EQ(plat_joycount(), 2);
    SDL_Joystick *p = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(pad));
    SDL_Joystick *s = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(stick));
    ASSERT_TRUE(p && s);
    EXPECT_EQ(INPUT_DeviceClass(2), 6);   // a game controller: ten buttons
    EXPECT_EQ(INPUT_DeviceClass(3), 3);   // two buttons
    EXPECT_EQ(INPUT_DeviceAvailable(3), 1);

    std::memset(GameArea.controllers, 0, sizeof GameArea.controllers);
    INPUT_ResetControllers();
    struct Case { int button, axis; int16_t value; uint32_t held; int32_t lo, hi; } cases[] = {
        {SDL_CONTROLLER_BUTTON_A, -1, 0, 0x10, 0x400, 0x400},
        {SDL_CONTROLLER_BUTTON_B, -1, 0, 0x800, 0x400, 0x400},
        {SDL_CONTROLLER_BUTTON_X, -1, 0, 0x40, 0x400, 0x400},
        {SDL_CONTROLLER_BUTTON_Y, -1, 0, 0x20, 0x400, 0x400},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, -1, 0, 0x200, 0x400, 0x400},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, -1, 0, 0x400, 0x400, 0x400},
        {-1, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, 0x1000, 0x400, 0x400},
        {-1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, 0x2000, 0x400, 0x400},
        {SDL_CONTROLLER_BUTTON_BACK, -1, 0, 0x100, 0x400, 0x400},
        {SDL_CONTROLLER_BUTTON_START, -1, 0, 0x80, 0x400, 0x400},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, -1, 0, 0x8, 0x2F0, 0x330},
        {-1, SDL_CONTROLLER_AXIS_LEFTY, -32768, 0x1, 0, 0x30},   // SDL centres on 32768: straight up
    };
    for (const Case &c : cases) {
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) SDL_JoystickSetVirtualButton(p, b, 0);
        for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) SDL_JoystickSetVirtualAxis(p, a, 0);
        if (c.button >= 0) SDL_JoystickSetVirtualButton(p, c.button, 1);
        if (c.axis >= 0) SDL_JoystickSetVirtualAxis(p, c.axis, c.value);
        INPUT_PollAll();
        const ControllerRecord &r = GameArea.controllers[2];
        EXPECT_EQ(r.held, c.held) << "button " << c.button << " axis " << c.axis;
        EXPECT_GE(r.direction, c.lo) << "button " << c.button << " axis " << c.axis;
        EXPECT_LE(r.direction, c.hi) << "button " << c.button << " axis " << c.axis;
    }
    // The plain stick keeps SDL's order: both its buttons at once read 0x40.
    SDL_JoystickSetVirtualButton(s, 0, 1);
    SDL_JoystickSetVirtualButton(s, 1, 1);
    SDL_JoystickSetVirtualAxis(s, 0, 32767);
    INPUT_PollAll();
    EXPECT_EQ(GameArea.controllers[3].held, 0x44u);
    EXPECT_GE(GameArea.controllers[3].direction, 0xD0);
    EXPECT_LE(GameArea.controllers[3].direction, 0x130);

    SDL_JoystickDetachVirtual(stick);
    SDL_JoystickDetachVirtual(pad);
    plat_headlessjoysticks(0, nullptr, nullptr);
    INPUT_ForgetJoysticks();
}

}  // namespace
#endif
