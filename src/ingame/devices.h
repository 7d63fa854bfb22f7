// The devices behind the controllers: device 0 the keyboard, 1 the mouse,
// 2 and up the joysticks and pads, each turned into the button word and
// direction the controller records carry. Joysticks are enumerated once and
// classed by name or button count; the class is the device kind that picks
// the controller's button scheme. The keyboard's and the mouse's keys can
// be lent to another controller (the share owners), so a player on a pad
// keeps the menu key when nobody plays on the keyboard.
#pragma once
#include <cstdint>

constexpr int32_t JOY_NAMEBYTES = 80;
constexpr int32_t JOY_MAXDEVICES = 16;

// Device record: flags bit 0 usable, bits 2-5 the button count 0..10,
// bits 6-13 the kind; the name as the library reports it; the state word
// (bits 0-3 the stick's direction bits, button k at bit 3 + k).
struct JoyDeviceRecord {
    uint32_t flags;
    char name[JOY_NAMEBYTES];
    uint16_t state;
    uint16_t spare;
};
static_assert(sizeof(JoyDeviceRecord) == 88);

struct JoyAxisRecord {
    int32_t xmin, ymin, xmax, ymax;
    int32_t x, y;
    int32_t xcentre, ycentre;
    int32_t xdead, ydead;
    int32_t xcell, ycell;
    uint16_t buttonmask;
    uint16_t spare;
};
static_assert(sizeof(JoyAxisRecord) == 52);

// The "JSTICKS" records: the devices the library reported, usable or not.
struct JoystickBlock {
    int32_t devices;               // n, 0 before enumeration or without any
    int32_t usable;                // the joystick count
    int32_t enumerated;
    JoyDeviceRecord device[JOY_MAXDEVICES];
    JoyAxisRecord axis[JOY_MAXDEVICES];
};
extern JoystickBlock Joysticks;

// What the controls ask of the menus, the replay viewer and the mouse, which
// are built above them; the defaults answer no menu, no replay, a mouse
// that reads nothing.
struct InputWorld {
    int32_t (*menupageopen)();
    int32_t (*menuowner)();          // controller number of the open page's owner
    int32_t (*menuinputmode)();      // the open page takes its keys from its owner
    int32_t (*replayshown)();
    uint32_t (*mousepadbits)();
    uint32_t (*mousepadbuttons)();
    int32_t (*mousepaddirection)();
    int32_t (*mousetarget)();
};
extern InputWorld InputHooks;
void INPUT_ResetHooks();

// Enumerates once; INPUT_ForgetJoysticks lets the next call enumerate again
// (tests, a device plugged in before a game).
void INPUT_InitJoysticks();
void INPUT_ForgetJoysticks();
int32_t INPUT_PadClass(int32_t j);
int32_t INPUT_DeviceClass(int32_t d);
int32_t INPUT_JoystickCount();
int32_t INPUT_DeviceAvailable(int32_t d);

void INPUT_StickBits(int32_t j, uint32_t buttons);
int32_t INPUT_StickDirection(int32_t xcell, int32_t ycell);
int32_t INPUT_FourBitDirection(uint32_t bits);

uint32_t INPUT_ReadDeviceBits(int32_t d, int32_t ingame);
uint32_t INPUT_ReadButtons(int32_t d, int32_t ingame);
int32_t INPUT_ReadDirection(int32_t d);
uint32_t INPUT_ReadKeyPart(int32_t ingame, int32_t buttons, int32_t d, int32_t part);
uint32_t INPUT_KeyboardMap(int32_t textmode, int32_t menupage);
uint32_t INPUT_FrontEndKeys();

void INPUT_SetShareMode(int32_t mode);
int32_t INPUT_ShareMode();
int32_t INPUT_ShareOwner(int32_t c, int32_t part);
int32_t INPUT_KeyboardOwner();
int32_t INPUT_MouseOwner();
int32_t INPUT_KeyboardControllerActive();
int32_t INPUT_MouseControllerActive();
void INPUT_BeginTextEntry();
void INPUT_BeginNameEntry();
void INPUT_EndTextEntry();
int32_t INPUT_TextMode();
int32_t INPUT_DirectionToMenu(int32_t i);
int32_t INPUT_GlobalNumber(int32_t c);
int32_t INPUT_LocalNumber(int32_t c);
// Share mode 2, no owners, no text entry, no menu bits remembered.
void INPUT_ResetSharing();

// Key scan codes the maps read.
enum : int32_t {
    KEY_ESC = 0x01, KEY_1 = 0x02, KEY_2 = 0x03, KEY_3 = 0x04, KEY_4 = 0x05, KEY_TAB = 0x0F, KEY_W = 0x11,
    KEY_ENTER = 0x1C, KEY_CTRL = 0x1D, KEY_A = 0x1E, KEY_S = 0x1F, KEY_D = 0x20, KEY_LSHIFT = 0x2A,
    KEY_RSHIFT = 0x36, KEY_ALT = 0x38, KEY_UP = 0x48, KEY_LEFT = 0x4B, KEY_RIGHT = 0x4D, KEY_END = 0x4F,
    KEY_DOWN = 0x50, KEY_DEL = 0x53,
};
