// The devices behind the controllers over headless joysticks and the key
// states: classing, the stick's cells and bits, the key maps of each text
// mode, a few-button stick with the keyboard lent to it, the menu bit once,
// the share owners and the network numbering.
#include <gtest/gtest.h>

#include <cstring>

#include "ballgame/loop.h"
#include "ingame/devices.h"
#include "ingame/lockstep.h"
#include "ingame/pad.h"
#include "ingame/poll.h"
#include "plat/input.h"
#include "win/keyboard.h"

namespace {

struct Devices : testing::Test {
    PlatJoyCaps caps[6] = {};
    PlatJoyState states[6] = {};
    void SetUp() override {
        for (auto &k : KeyStates) k = 0;
        std::memset(GameArea.controllers, 0, sizeof GameArea.controllers);
        std::memset(GameArea.status.controllersides, 2, 8);
        GameArea.status.network = 0;
        GameLoop.network = 0;
        INPUT_ResetHooks();
        INPUT_ResetSharing();
        INPUT_NetResetPlayers();
        INPUT_NetSetHost(0);
    }
    void TearDown() override {
        for (auto &k : KeyStates) k = 0;
        plat_headlessjoysticks(0, nullptr, nullptr);
        INPUT_ForgetJoysticks();
        GameLoop.network = 0;
        GameArea.status.network = 0;
    }
    void stick(int32_t j, const char *name, uint32_t buttons) {
        caps[j] = {};
        std::snprintf(caps[j].product, sizeof caps[j].product, "%s", name);
        caps[j].buttons = buttons;
        caps[j].xmax = caps[j].ymax = 65535;
        states[j] = {0, 0x7FFF, 0x7FFF, 0, 0, 0, 0, PLAT_POVCENTRED};
    }
    void plug(int32_t n) {
        plat_headlessjoysticks(n, caps, states);
        INPUT_ForgetJoysticks();
        INPUT_InitJoysticks();
    }
    void press(std::initializer_list<int32_t> keys) {
        for (auto &k : KeyStates) k = 0;
        for (int32_t k : keys) KeyStates[k] = 1;
    }
};

TEST_F(Devices, JoysticksAreClassedByNameElseButtonCount) {
    stick(0, "Gravis Xterminator Digital Pad", 10);   // the known name and more words
    stick(1, "gravis xterminator", 10);               // other letter case: by its buttons
    stick(2, "Stick", 2);
    stick(3, "Stick", 12);                            // device 3 always gets 8 buttons
    stick(4, "Stick", 5);
    stick(5, "No Y axis", 4);
    caps[5].ymax = 0;
    plug(6);
    struct Case { int32_t device, kind, buttons; bool usable; } cases[] = {
        {0, 5, 10, true}, {1, 6, 10, true}, {2, 3, 2, true}, {3, 1, 8, true}, {4, 2, 5, true}, {5, 0, 0, false},
    };
    for (const Case &c : cases) {
        const JoyDeviceRecord &d = Joysticks.device[c.device];
        EXPECT_EQ(int32_t(d.flags & 1), c.usable ? 1 : 0) << c.device;
        if (!c.usable) continue;
        EXPECT_EQ(int32_t(d.flags >> 6 & 0xFF), c.kind) << c.device;
        EXPECT_EQ(int32_t(d.flags >> 2 & 0xF), c.buttons) << c.device;
        EXPECT_EQ(INPUT_DeviceClass(2 + c.device), c.kind) << c.device;
        EXPECT_EQ(Joysticks.axis[c.device].buttonmask, (1u << c.buttons) - 1) << c.device;
    }
    EXPECT_EQ(INPUT_JoystickCount(), 5);
    EXPECT_EQ(INPUT_DeviceClass(0), 0);
    EXPECT_EQ(INPUT_DeviceClass(1), 4);
    // Plugged in means available; the one without a Y axis is not.
    EXPECT_EQ(INPUT_DeviceAvailable(2), 1);
    EXPECT_EQ(INPUT_DeviceAvailable(6), 1);
    EXPECT_EQ(INPUT_DeviceAvailable(7), 0);
    // A network game set up lends only the host's controllers 0..2 to pads.
    GameLoop.network = 1;
    EXPECT_EQ(INPUT_DeviceAvailable(4), 1);
    EXPECT_EQ(INPUT_DeviceAvailable(5), 0);
    GameArea.status.network = 1;
    EXPECT_EQ(INPUT_DeviceAvailable(3), 0);
    EXPECT_EQ(INPUT_DeviceAvailable(2), 1);
    EXPECT_EQ(INPUT_DeviceAvailable(1), 1);
}

TEST_F(Devices, StickReadsCellsDirectionsAndBits) {
    stick(0, "Pad", 10);
    plug(1);
    struct Case { uint32_t x, y; uint32_t bits; int32_t lo, hi; } cases[] = {
        {0x7FFF, 0x7FFF, 0, 0x400, 0x400},     // centred: nothing
        {0, 0x7FFF, PAD_LEFT, 0x2F0, 0x320},   // full left: near 0x300
        {0xFFFF, 0x7FFF, PAD_RIGHT, 0xD0, 0x130},
        {0x7FFF, 0, PAD_UP, 0x3D0, 0x3FF},     // up, a little off the quarter
        {0x7FFF, 0xFFFF, PAD_DOWN, 0x1D0, 0x230},
        {0x3FFF, 0x7FFF, PAD_LEFT, 0, 0x400},  // the thresholds
        {0x4000, 0x7FFF, 0, 0, 0x400},
        {0xBFFE, 0x7FFF, 0, 0, 0x400},
        {0xBFFF, 0x7FFF, PAD_RIGHT, 0, 0x400},
        {0x7FFF, 0xBFFF, PAD_DOWN, 0, 0x400},
    };
    for (const Case &c : cases) {
        states[0].x = c.x;
        states[0].y = c.y;
        plat_headlessjoysticks(1, caps, states);
        EXPECT_EQ(INPUT_ReadDeviceBits(2, 1) & PAD_DIRBITS, c.bits) << std::hex << c.x << " " << c.y;
        int32_t d = INPUT_ReadDirection(2);
        EXPECT_GE(d, c.lo) << std::hex << c.x << " " << c.y;
        EXPECT_LE(d, c.hi) << std::hex << c.x << " " << c.y;
    }
    // The ten-button map: A B X Y, shoulders and triggers, back, start.
    struct Button { int32_t k; uint32_t ingame, frontend; } buttons[] = {
        {1, 0x10, 0x100}, {2, 0x800, 0}, {3, 0x40, 0x80}, {4, 0x20, 0}, {5, 0x200, 0}, {6, 0x400, 0},
        {7, 0x1000, 0}, {8, 0x2000, 0}, {9, 0x100, 0}, {10, 0x80, 0},
    };
    states[0].x = states[0].y = 0x7FFF;
    for (const Button &b : buttons) {
        states[0].buttons = 1u << (b.k - 1);
        plat_headlessjoysticks(1, caps, states);
        EXPECT_EQ(INPUT_ReadDeviceBits(2, 1), b.ingame) << "button " << b.k;
        EXPECT_EQ(INPUT_ReadDeviceBits(2, 0), b.frontend) << "button " << b.k;
    }
}

TEST_F(Devices, KeyboardMapsOfEachTextMode) {
    struct Case { std::initializer_list<int32_t> keys; int32_t textmode, menu; uint32_t want; } cases[] = {
        {{KEY_ENTER}, 0, 0, 0},
        {{KEY_ENTER}, 0, 1, 0x800},
        {{KEY_A, KEY_S, KEY_D, KEY_W}, 0, 0, 0x870},
        {{KEY_1, KEY_2, KEY_3, KEY_4, KEY_DEL}, 0, 0, 0x3700},
        {{KEY_UP, KEY_LEFT}, 0, 0, 0x9},
        {{KEY_TAB}, 0, 0, 0x20},
        {{KEY_A, KEY_W, KEY_1}, 1, 0, 0},     // chat: letters and digits give nothing
        {{KEY_ENTER}, 1, 0, 0},               // Enter is the text box's
        {{KEY_ESC}, 1, 0, 0x80},
        {{KEY_END, KEY_DOWN}, 1, 0, 0x22},
        {{KEY_ENTER, KEY_A}, 2, 0, 0x800},    // names: Enter, no letters
    };
    for (const Case &c : cases) {
        press(c.keys);
        EXPECT_EQ(INPUT_KeyboardMap(c.textmode, c.menu), c.want) << "text mode " << c.textmode << " menu " << c.menu;
    }
    // The front end takes the first key down of its list alone; Ctrl is
    // listed twice and so always reads 0x800.
    struct Front { std::initializer_list<int32_t> keys; uint32_t want; } front[] = {
        {{KEY_ENTER, KEY_ESC}, 0x80}, {{KEY_ESC, KEY_UP}, 0x100}, {{KEY_CTRL}, 0x800},
        {{KEY_ALT}, 0x20}, {{KEY_RSHIFT}, 0x800}, {{KEY_A}, 0},
    };
    for (const Front &f : front) {
        press(f.keys);
        EXPECT_EQ(INPUT_FrontEndKeys(), f.want);
    }
}

TEST_F(Devices, TwoButtonStickWithTheKeyboardLentToIt) {
    stick(0, "Two", 2);
    plug(1);
    GameArea.status.controllersides[2] = 0;   // the stick plays, the keyboard does not
    INPUT_SetDeviceKind(2, INPUT_DeviceClass(2));
    INPUT_SetShareMode(2);
    EXPECT_EQ(INPUT_KeyboardOwner(), 2);
    states[0].buttons = 3;
    plat_headlessjoysticks(1, caps, states);
    EXPECT_EQ(INPUT_ReadDeviceBits(2, 1), 0x40u);   // both buttons: 0x40 alone
    states[0].buttons = 0;
    plat_headlessjoysticks(1, caps, states);
    press({KEY_D});
    EXPECT_EQ(INPUT_ReadDeviceBits(2, 1), 0x20u);   // D acts as W
    press({KEY_S});
    EXPECT_EQ(INPUT_ReadDeviceBits(2, 1), 0x10u);   // S as A
    EXPECT_EQ(INPUT_ReadDeviceBits(0, 1), 0u);      // the keyboard itself reads nothing now
    // Esc held while shared: the menu bit on the first read only.
    press({KEY_ESC});
    EXPECT_EQ(INPUT_ReadDeviceBits(2, 1), 0x80u);
    EXPECT_EQ(INPUT_ReadDeviceBits(2, 1), 0u);
    press({});
    INPUT_ReadDeviceBits(2, 1);
    press({KEY_ESC});
    EXPECT_EQ(INPUT_ReadDeviceBits(2, 1), 0x80u);
    // Share mode 1 lends only the menu key; share mode 0 nothing.
    INPUT_SetShareMode(1);
    press({KEY_D, KEY_UP});
    EXPECT_EQ(INPUT_ReadDeviceBits(2, 1), 0u);
    INPUT_SetShareMode(0);
    EXPECT_EQ(INPUT_KeyboardOwner(), -1);
    EXPECT_EQ(INPUT_ReadDeviceBits(2, 1), 0u);
    EXPECT_EQ(INPUT_ReadButtons(0, 1), 0x41u);   // back on the keyboard
    EXPECT_EQ(INPUT_ReadDirection(0), 0);
    // With the keyboard playing too, it keeps its own keys.
    GameArea.status.controllersides[0] = 1;
    INPUT_SetShareMode(2);
    EXPECT_EQ(INPUT_KeyboardOwner(), -1);
}

TEST_F(Devices, NetworkNumbering) {
    struct Case { int32_t network, host, c, global, local; } cases[] = {
        {0, 0, 1, 1, 1}, {0, 0, 4, 4, 4}, {1, 1, 2, 2, 2}, {1, 1, 5, 5, 5},
        {1, 0, 1, 3, -1}, {1, 0, 0, -1, -1}, {1, 0, 3, -1, 1}, {1, 0, 4, -1, -1},
    };
    for (const Case &c : cases) {
        GameLoop.network = uint8_t(c.network);
        INPUT_NetSetHost(c.host);
        INPUT_NetResetPlayers();
        NetRing.playerslots[0] = 1;
        EXPECT_EQ(INPUT_GlobalNumber(c.c), c.global) << c.network << c.host << " " << c.c;
        EXPECT_EQ(INPUT_LocalNumber(c.c), c.local) << c.network << c.host << " " << c.c;
    }
}

}  // namespace
