/*
 * Reduces the keyboard, the mouse and the joysticks to one button word and one direction each.
 * INPUT_ReadButtons goes through INPUT_ReadDeviceBits, which picks the device's key or button map
 * and ORs in keys lent by the keyboard and the mouse. INPUT_ReadDirection polls no key or stick
 * itself: it works from what the last button read left in KeyboardLastRead, KeyboardBitsForMouse
 * and the axis cells, so the buttons must be read first. INPUT_SetShareMode settles who borrows,
 * and the reads use the owners it stored.
 */
#include "ingame/devices.h"

#include <cstring>

#include "ballgame/gamestate.h"
#include "cmn/fixmath.h"
#include "ingame/controls.h"
#include "ingame/lockstep.h"
#include "ingame/pad.h"
#include "win/joystick.h"
#include "win/keyboard.h"

JoystickBlock Joysticks;

namespace {

int32_t none() { return 0; }
int32_t noowner() { return -1; }
uint32_t nobits() { return 0; }
// 0x400 stands for no direction; real ones run from 0 to 0x3FF, a full turn being 0x400.
int32_t nodirection() { return 0x400; }

// Filled by position, so the order must follow the fields of InputWorld. The menu owner answers
// -1, which sideof treats as no side.
const InputWorld DefaultHooks = {none, noowner, none, none, nobits, nobits, nodirection, noowner};

struct KeyBit {
    uint8_t scan;
    uint16_t bit;
};

// Play with a menu page open; play without one skips the first entry (Enter).
const KeyBit PlayKeys[] = {
    {KEY_ENTER, 0x800}, {KEY_ESC, 0x80}, {KEY_UP, 0x1},   {KEY_RIGHT, 0x4},  {KEY_DOWN, 0x2},  {KEY_LEFT, 0x8},
    {KEY_S, 0x800},     {KEY_A, 0x10},   {KEY_D, 0x40},   {KEY_W, 0x20},     {KEY_DEL, 0x100}, {KEY_1, 0x200},
    {KEY_2, 0x400},     {KEY_3, 0x1000}, {KEY_4, 0x2000}, {KEY_END, 0x20},   {KEY_TAB, 0x20},
};
// Name text; chat text skips the first entry (Enter goes to the text box).
const KeyBit TextKeys[] = {
    {KEY_ENTER, 0x800}, {KEY_ESC, 0x80},   {KEY_UP, 0x1},   {KEY_RIGHT, 0x4}, {KEY_DOWN, 0x2},
    {KEY_LEFT, 0x8},    {KEY_DEL, 0x100},  {KEY_END, 0x20}, {KEY_TAB, 0x20},
};
// The front end's: the first key down alone. Ctrl is listed twice, so the
// second entry (0x40) is never reached from it.
const KeyBit FrontEndKeys[] = {
    {KEY_ENTER, 0x80},  {KEY_ESC, 0x100},   {KEY_UP, 0x1},       {KEY_DOWN, 0x2},  {KEY_LEFT, 0x8},
    {KEY_RIGHT, 0x4},   {KEY_CTRL, 0x800},  {KEY_1, 0x200},      {KEY_2, 0x400},   {KEY_3, 0x1000},
    {KEY_4, 0x2000},    {KEY_LSHIFT, 0x800}, {KEY_RSHIFT, 0x800}, {KEY_CTRL, 0x40}, {KEY_ALT, 0x20},
};

// Compared as prefixes, so a reported name with more text after it still gets the listed kind in
// place of the one from its button count.
const struct {
    const char *name;
    int32_t kind;
} KnownPads[] = {
    {"Microsoft SideWinder game pad", 7},
    {"Microsoft SideWinder Freestyle Pro", 7},
    {"Gravis Xterminator", 5},
    {"Logitech WingMan GamePad", 7},
};

// Indexed by up 1, down 2, right 4, left 8, and running clockwise from up. Up with right is index
// 5 and gives 0x80, an eighth of a turn; opposite keys held together give 0x400.
const int16_t FourBitDirections[16] = {0x400, 0,     0x200, 0x400, 0x100, 0x80,  0x180, 0x400,
                                       0x300, 0x380, 0x280, 0x400, 0x400, 0x400, 0x400, 0x400};

int16_t StickTable[16][16];
bool StickTableBuilt;

// Mode 0 lends keys only while a replay is shown. Mode 1 lends just bit 0x80. Mode 2 lends the
// other bits too, and the lent device's own controller then reads nothing.
int32_t ShareModeNow = 2;
int32_t KeyboardOwner = -1, MouseOwner = -1;
// 0 for play, 1 for chat text, 2 for name entry; picks the key table in INPUT_KeyboardMap.
int32_t TextModeNow;
// Bit 0x80 as last seen from the keyboard (0) and the mouse (1), kept so that a held key counts
// once.
uint32_t PreviousMenu[2];
uint32_t KeyboardBitsForMouse;
uint32_t KeyboardLastRead;

// Side 2 means the controller plays for neither team; numbers outside 0..7, such as the -1 of no
// owner, get it too.
uint8_t sideof(int32_t c) { return c >= 0 && c < 8 ? GameArea.status.controllersides[c] : 2; }
int32_t kindof(int32_t c) { return c >= 0 && c < 8 ? GameArea.controllers[c].kind : -1; }

uint32_t keymap(const KeyBit *keys, int32_t count) {
    uint32_t k = 0;
    for (int32_t i = 0; i < count; ++i)
        if (keystate(keys[i].scan)) k |= keys[i].bit;
    return k;
}

int32_t buttoncount(int32_t j) { return int32_t(Joysticks.device[j].flags >> 2 & 0xF); }

// The in-game and front-end button maps of a state word (buttons from bit 4).
uint32_t ingamebuttons(uint32_t state, int32_t buttons) {
    // The direction bits pass through unchanged. With six buttons, state 0x41 is up plus button 3
    // (bit 6), so the result is 0x1 | 0x800 = 0x801.
    uint32_t out = state & 0xF;
    auto down = [state](int32_t k) { return (state >> (3 + k) & 1) != 0; };
    if (buttons <= 3) {
        // Both buttons together make a third action, so this test must come before the single
        // ones; otherwise 0x10 and 0x20 would be set instead.
        if (down(1) && down(2)) return out | 0x40;
        if (down(1)) out |= 0x10;
        if (down(2)) out |= 0x20;
        return out;
    }
    if (buttons <= 7) {
        static const uint16_t Map[4] = {0x10, 0x20, 0x800, 0x40};
        for (int32_t k = 1; k <= 4; ++k)
            if (down(k)) out |= Map[k - 1];
        return out;
    }
    static const uint16_t Map[10] = {0x10, 0x800, 0x40, 0x20, 0x200, 0x400, 0x1000, 0x2000, 0x100, 0x80};
    // A nine-button pad uses the first eight entries; 0x100 and 0x80 need a pad with ten.
    int32_t last = buttons >= 10 ? 10 : 8;
    for (int32_t k = 1; k <= last; ++k)
        if (down(k)) out |= Map[k - 1];
    return out;
}

uint32_t frontendbuttons(uint32_t state, int32_t buttons) {
    // Same state layout as in ingamebuttons, with other meanings for the buttons. A button that
    // its branch doesn't name gives no bit: a six-button pad answers here only to buttons 1 and 4.
    uint32_t out = state & 0xF;
    auto down = [state](int32_t k) { return (state >> (3 + k) & 1) != 0; };
    if (buttons <= 3) {
        if (down(1) && down(2)) return out | 0x20;
        if (down(1)) out |= 0x10;
        if (down(2)) out |= 0x800;
    } else if (buttons <= 7) {
        if (down(1)) out |= 0x100;
        if (down(4)) out |= 0x80;
    } else if (buttons <= 9) {
        if (down(1)) out |= 0x800;
        if (down(2)) out |= 0x80;
        if (down(3)) out |= 0x40;
        if (down(4)) out |= 0x100;
    } else {
        if (down(1)) out |= 0x100;
        if (down(3)) out |= 0x80;
    }
    return out;
}

void buildsticktable() {
    for (int32_t i = 0; i < 16; ++i)
        for (int32_t j = 0; j < 16; ++j) {
            // Cell 8 is the centre, and each cell is 16 units wide. Offsets less than 37 units out
            // (37 * 37 = 1369) are the dead zone: cell (10, 9) gives 32 and 16, 1280 in squares,
            // so no direction, while (11, 8) gives 48 and has one. The mask keeps real directions
            // below 0x400.
            int32_t u = 16 * i - 128, v = 16 * j - 128;
            StickTable[i][j] =
                int16_t(u * u + v * v < 1369 ? 0x400 : (0x400 - diratan2(u, v) + 0x200) & 0x3FF);
        }
    StickTableBuilt = true;
}

bool usablejoystick(int32_t j) {
    // The records are kept by device index, so a usable record is enough:
    // a device after an unusable one stays readable.
    return Joysticks.enumerated && j >= 0 && j < Joysticks.devices && (Joysticks.device[j].flags & 1);
}

}  // namespace

InputWorld InputHooks = DefaultHooks;
void INPUT_ResetHooks() { InputHooks = DefaultHooks; }

void INPUT_InitJoysticks() {
    if (Joysticks.enumerated) return;
    std::memset(&Joysticks, 0, sizeof Joysticks);
    // Marked before the library is asked, so a machine without joysticks isn't searched again at
    // each read.
    Joysticks.enumerated = 1;
    int32_t n = initjoystick();
    // Gives the controllers their keyboard and mouse even when the next line returns; the count
    // found replaces this at the end.
    INPUT_FillDevices(0);
    if (n <= 0) return;
    Joysticks.devices = n < JOY_MAXDEVICES ? n : JOY_MAXDEVICES;
    for (int32_t j = 0; j < Joysticks.devices; ++j) {
        char name[JOYNAME_SIZE] = {};
        int32_t buttons = 0, axes = 0;
        if (!getjoystickinfo(j, name, &buttons, &axes)) continue;
        // A device needs both an x and a y axis. One that is skipped keeps its zeroed record,
        // whose clear bit 0 marks it unusable.
        if ((axes & (JOYAXIS_X | JOYAXIS_Y)) != (JOYAXIS_X | JOYAXIS_Y)) continue;
        if (buttons < 0) buttons = 0;
        if (buttons > 10) buttons = 10;
        if (j == 3) buttons = 8;
        JoyDeviceRecord &d = Joysticks.device[j];
        // The record was zeroed above, so copying one byte less than its size leaves the name
        // terminated.
        std::strncpy(d.name, name, JOY_NAMEBYTES - 1);
        // Name and button count must be in the record before INPUT_PadClass is called, since it
        // classes the device from them. The clamp to 10 keeps the count within its four bits.
        d.flags = 1u | uint32_t(buttons) << 2;
        d.flags |= uint32_t(INPUT_PadClass(j)) << 6;
        // Full 16-bit range with the centre at 0x7FFF; the mask has one bit a button, so 6 buttons
        // give 0x3F.
        Joysticks.axis[j] = {0, 0, 0xFFFF, 0xFFFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 0x3FFF, 0x3FFF, 7, 7,
                             uint16_t((1u << buttons) - 1), 0};
        ++Joysticks.usable;
    }
    INPUT_FillDevices(Joysticks.usable);
}

void INPUT_ForgetJoysticks() {
    std::memset(&Joysticks, 0, sizeof Joysticks);
    StickTableBuilt = false;
}

int32_t INPUT_PadClass(int32_t j) {
    if (j < 0 || j >= JOY_MAXDEVICES) return 0;
    const JoyDeviceRecord &d = Joysticks.device[j];
    for (const auto &p : KnownPads)
        if (std::strncmp(d.name, p.name, std::strlen(p.name)) == 0) return p.kind;
    // Unknown names go by count: up to 3 buttons is kind 3, 4 to 7 kind 2, 8 or 9 kind 1, and 10
    // kind 6.
    int32_t b = buttoncount(j);
    return b <= 3 ? 3 : b <= 7 ? 2 : b <= 9 ? 1 : 6;
}

int32_t INPUT_DeviceClass(int32_t d) {
    INPUT_InitJoysticks();
    // Kind 0 is the keyboard and 4 the mouse; the sharing code tests controllers against these two
    // numbers.
    if (d == 0) return 0;
    if (d == 1) return 4;
    int32_t j = d - 2;
    // A device past the records the library reported reads as a keyboard
    // kind; it is never available, so no controller reads it.
    if (!Joysticks.devices || j < 0 || j >= Joysticks.devices) return 0;
    return int32_t(Joysticks.device[j].flags >> 6 & 0xFF);
}

int32_t INPUT_JoystickCount() { return Joysticks.usable; }

int32_t INPUT_DeviceAvailable(int32_t d) {
    if (d == 0 || d == 1) return 1;
    if (d < 2 || d > 7) return 0;
    // A running network game leaves the keyboard, the mouse and the first joystick.
    if (INPUT_NetRunning() && d >= 3) return 0;
    INPUT_InitJoysticks();
    if (!usablejoystick(d - 2)) return 0;
    if (INPUT_NetSetUp() && !INPUT_IsHostController(d - 2)) return 0;
    return 1;
}

int32_t INPUT_FourBitDirection(uint32_t bits) { return FourBitDirections[bits & 0xF]; }

int32_t INPUT_StickDirection(int32_t xcell, int32_t ycell) {
    // Built on first use; the clamps below keep any cell number inside the table.
    if (!StickTableBuilt) buildsticktable();
    xcell = xcell < 0 ? 0 : xcell > 15 ? 15 : xcell;
    ycell = ycell < 0 ? 0 : ycell > 15 ? 15 : ycell;
    return StickTable[xcell][ycell];
}

void INPUT_StickBits(int32_t j, uint32_t buttons) {
    if (j < 0 || j >= JOY_MAXDEVICES) return;
    JoyAxisRecord &a = Joysticks.axis[j];
    // Button 1 lands on bit 4, above the four direction bits.
    uint32_t state = (buttons & a.buttonmask) << 4;
    // Left is the lowest quarter of the range and right the highest. For 0..0xFFFF that means x up
    // to 16383 and x above 49150. An axis whose range is no wider than twice its dead value gives
    // no bits.
    if (a.xmax - a.xmin > 2 * a.xdead) {
        int32_t sum = a.xmin + a.xmax;
        if (a.x <= sum >> 2) state |= PAD_LEFT;
        else if (a.x > (sum >> 1) + (sum >> 2)) state |= PAD_RIGHT;
    }
    if (a.ymax - a.ymin > 2 * a.ydead) {
        int32_t sum = a.ymin + a.ymax;
        if (a.y <= sum >> 2) state |= PAD_UP;
        else if (a.y > (sum >> 1) + (sum >> 2)) state |= PAD_DOWN;
    }
    // The top four bits of a 16-bit reading pick one of 16 cells for INPUT_StickDirection.
    a.xcell = a.x >> 12;
    a.ycell = a.y >> 12;
    Joysticks.device[j].state = uint16_t(state);
}

uint32_t INPUT_KeyboardMap(int32_t textmode, int32_t menupage) {
    constexpr int32_t play = int32_t(sizeof PlayKeys / sizeof PlayKeys[0]);
    constexpr int32_t text = int32_t(sizeof TextKeys / sizeof TextKeys[0]);
    // Starting one entry in is what drops Enter, so Enter must stay first in both tables.
    if (textmode == 1) return keymap(TextKeys + 1, text - 1);
    if (textmode == 2) return keymap(TextKeys, text);
    return menupage ? keymap(PlayKeys, play) : keymap(PlayKeys + 1, play - 1);
}

uint32_t INPUT_FrontEndKeys() {
    // Table order is priority: with Up and Left both held, only Up's bit comes back.
    for (const KeyBit &k : FrontEndKeys)
        if (keystate(k.scan)) return k.bit;
    return 0;
}

uint32_t INPUT_ReadKeyPart(int32_t ingame, int32_t buttons, int32_t d, int32_t part) {
    if (!ingame) return INPUT_FrontEndKeys();
    // Part 0 is the keyboard and part 1 the mouse. Device d gets the part's bits if it is that
    // device or its borrower, else nothing.
    int32_t owner = part == 0 ? KeyboardOwner : MouseOwner;
    uint32_t k;
    if (part == 0 && (d == 0 || d == owner))
        k = INPUT_KeyboardMap(TextModeNow, InputHooks.menupageopen());
    else if (part == 1 && (d == 1 || d == owner))
        k = InputHooks.mousepadbits();
    else
        return 0;
    // While a part is lent to a controller above 0, its own device loses bit 0x80, so the press
    // reaches the borrower alone.
    if (d == part) {
        if (owner > 0) k &= ~0x80u;
    } else if (ShareModeNow == 1) {
        k &= 0x80u;
    }
    // Reports the bit only when it goes down: reads of 0x80, 0x80, 0 return 0x80, 0, 0. The memory
    // belongs to the part and not the reader, so the first to read a press takes it.
    uint32_t menu = k & 0x80u;
    if (menu && PreviousMenu[part]) k &= ~0x80u;
    PreviousMenu[part] = menu;
    // Nonzero only for joystick readers. Pads of up to three buttons have their own keys folded
    // onto two actions, 0x40 to 0x20 and 0x800 to 0x10.
    if (buttons) {
        if (ShareModeNow == 1 && INPUT_KeyboardControllerActive()) k &= ~PAD_DIRBITS;
        if (buttons <= 3) {
            if (k & 0x40u) k = (k & ~0x40u) | 0x20u;
            if (k & 0x800u) k = (k & ~0x800u) | 0x10u;
        }
    }
    return k;
}

uint32_t INPUT_ReadDeviceBits(int32_t d, int32_t ingame) {
    INPUT_InitJoysticks();
    if (d < 0 || d >= 5) return 0;
    if (INPUT_NetRunning() && d >= 3) return 0;
    if (!ingame) {
        // Reading for the front end ends a loan of the keyboard.
        KeyboardOwner = -1;
        if (d == 0) return INPUT_FrontEndKeys();
        if (d == 1) return 0;
    }
    if (ingame && d == 0) {
        if (ShareModeNow == 2 && KeyboardOwner > 0) return 0;
        return INPUT_ReadKeyPart(1, 0, 0, 0) | INPUT_ReadKeyPart(1, 0, 0, 1);
    }
    if (ingame && d == 1) {
        if (ShareModeNow == 2 && MouseOwner != -1) return 0;
        uint32_t k = INPUT_ReadKeyPart(1, 0, 1, 0);
        // Arrow keys borrowed by the mouse's player are kept for INPUT_ReadDirection.
        KeyboardBitsForMouse = k & PAD_DIRBITS;
        return k | InputHooks.mousepadbuttons();
    }
    int32_t j = d - 2;
    if (!usablejoystick(j)) return 0;
    JoyAxisRecord &a = Joysticks.axis[j];
    uint32_t buttons = 0, x = 0, y = 0;
    uint32_t state = 0;
    // A failed read counts as no buttons and no stick bits, but lent keys below still get through.
    if (readjoystick(j, &buttons, &x, &y, nullptr, nullptr, nullptr, nullptr, nullptr)) {
        a.x = int32_t(x > 0xFFFF ? 0xFFFF : x);
        a.y = int32_t(y > 0xFFFF ? 0xFFFF : y);
        INPUT_StickBits(j, buttons);
        state = Joysticks.device[j].state;
    }
    int32_t count = buttoncount(j);
    if (!ingame) return frontendbuttons(state, count);
    // A pad without buttons passes 1, because 0 would make INPUT_ReadKeyPart take it for the
    // keyboard or the mouse.
    return ingamebuttons(state, count) | INPUT_ReadKeyPart(1, count ? count : 1, d, 0) |
           INPUT_ReadKeyPart(1, count ? count : 1, d, 1);
}

uint32_t INPUT_ReadButtons(int32_t d, int32_t ingame) {
    uint32_t k = INPUT_ReadDeviceBits(d, ingame);
    if (d == 0) KeyboardLastRead = k;
    return k;
}

int32_t INPUT_ReadDirection(int32_t d) {
    if (d == 0) return INPUT_FourBitDirection(KeyboardLastRead);
    if (d == 1) {
        int32_t m = InputHooks.mousepaddirection();
        // The mouse's own direction wins; borrowed arrow keys count only while it has none.
        if (m == 0x400 && (KeyboardBitsForMouse & PAD_DIRBITS)) return INPUT_FourBitDirection(KeyboardBitsForMouse);
        return m;
    }
    int32_t j = d - 2;
    if (!usablejoystick(j)) return 0x400;
    return INPUT_StickDirection(Joysticks.axis[j].xcell, Joysticks.axis[j].ycell);
}

// ---- sharing ----

int32_t INPUT_KeyboardControllerActive() {
    if (!INPUT_NetSetUp()) {
        int32_t open = InputHooks.menupageopen();
        // During name entry in mode 2 the keyboard counts as in use even when controller 0 has no
        // side, unless another controller owns the open page.
        if (TextModeNow == 2 && ShareModeNow == 2) return !open || InputHooks.menuowner() == 0;
        if (open && InputHooks.menuowner() != 0) return 0;
        return sideof(0) != 2;
    }
    if (INPUT_NetIsHost()) return sideof(0) != 2;
    // On the joining machine the player is controller 3, so its kind tells whether the keyboard is
    // his.
    return kindof(3) == 0 && sideof(3) != 2;
}

int32_t INPUT_MouseControllerActive() {
    if (!INPUT_NetSetUp()) {
        if (sideof(1) == 2) return 0;
        return !InputHooks.menupageopen() || InputHooks.menuowner() == 1;
    }
    if (INPUT_NetIsHost()) return sideof(1) != 2;
    return kindof(3) == 4 && sideof(3) != 2;
}

int32_t INPUT_ShareOwner(int32_t c, int32_t part) {
    // A device whose own player is active is not lent. The tests below run from the most
    // particular case to the general one, and the first that applies decides.
    if (part == 0 ? INPUT_KeyboardControllerActive() : INPUT_MouseControllerActive()) return -1;
    bool offline = !INPUT_NetSetUp();
    int32_t open = InputHooks.menupageopen(), owner = InputHooks.menuowner();
    if (offline && open && sideof(owner) == 2 && ShareModeNow == 2) return owner == c ? c : -1;
    if (InputHooks.replayshown()) return owner == INPUT_GlobalNumber(c) ? c : -1;
    if (ShareModeNow == 0) return -1;
    if (open && InputHooks.menuinputmode() && owner == INPUT_GlobalNumber(c)) return c == part ? -1 : c;
    if (offline) {
        // The first controller with a side borrows, the device's own excepted: if only controller
        // 2 has one, it gets both the keyboard and the mouse.
        for (int32_t i = 0; i < 5; ++i)
            if (i != part && sideof(i) != 2) return i;
        return -1;
    }
    if (INPUT_NetIsHost()) {
        // The host looks at controllers 0 to 2, first for one with a side, then for one merely
        // present.
        for (int32_t i = 0; i < 3; ++i)
            if (i != part && sideof(i) != 2) return i;
        for (int32_t i = 0; i < 3; ++i)
            if (i != part && INPUT_ControllerPresent(i)) return i;
        return -1;
    }
    if (kindof(3) == (part == 0 ? 0 : 4)) return -1;
    return INPUT_NetPlayerSlot(0);
}

void INPUT_SetShareMode(int32_t mode) {
    // The mode must be stored before the searches, as INPUT_ShareOwner reads it.
    ShareModeNow = mode;
    KeyboardOwner = MouseOwner = -1;
    // Controllers 2 to 4 are asked before 0 and 1, and the first answer other than -1 ends the
    // search. Those already playing on the device in question are passed over.
    static const int32_t Order[5] = {2, 3, 4, 0, 1};
    for (int32_t c : Order) {
        if (!INPUT_IsLocalController(c) || kindof(c) == 0) continue;
        KeyboardOwner = INPUT_ShareOwner(INPUT_LocalNumber(c), 0);
        if (KeyboardOwner != -1) break;
    }
    for (int32_t c : Order) {
        if (!INPUT_IsLocalController(c) || kindof(c) == 4) continue;
        MouseOwner = INPUT_ShareOwner(INPUT_LocalNumber(c), 1);
        if (MouseOwner != -1) break;
    }
}

int32_t INPUT_ShareMode() { return ShareModeNow; }
int32_t INPUT_KeyboardOwner() { return KeyboardOwner; }
int32_t INPUT_MouseOwner() { return MouseOwner; }
void INPUT_BeginTextEntry() { TextModeNow = 1; }
void INPUT_BeginNameEntry() { TextModeNow = 2; }
void INPUT_EndTextEntry() { TextModeNow = 0; }
int32_t INPUT_TextMode() { return TextModeNow; }
int32_t INPUT_DirectionToMenu(int32_t) { return 1; }

void INPUT_ResetSharing() {
    ShareModeNow = 2;
    KeyboardOwner = MouseOwner = -1;
    TextModeNow = 0;
    PreviousMenu[0] = PreviousMenu[1] = 0;
    KeyboardBitsForMouse = KeyboardLastRead = 0;
}

int32_t INPUT_GlobalNumber(int32_t c) {
    if (!INPUT_NetSetUp() || INPUT_NetIsHost()) return c;
    // Only the joining machine renumbers. If its player sits in local slot 2, 2 becomes 3 here and
    // INPUT_LocalNumber turns 3 back into 2.
    return c == INPUT_NetPlayerSlot(0) ? 3 : -1;
}

int32_t INPUT_LocalNumber(int32_t c) {
    if (!INPUT_NetSetUp() || INPUT_NetIsHost()) return c;
    return c >= 3 ? INPUT_NetPlayerSlot(c - 3) : -1;
}
