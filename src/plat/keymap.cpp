/*
 * Describes each key of the keyboard once, in a constant table, and finds a key's row by USB code,
 * by script name or by scan code. The three lookups walk the same table from the top and return
 * the first match, so the order of rows matters wherever two rows share a value. They answer with
 * a pointer into the table, which lives as long as the program and must not be freed. Nothing here
 * changes at run time, so the lookups need no lock.
 */
#include <cstring>
#include <strings.h>

#include "plat/window.h"

namespace {

// USB HID usage (the desktop's key code), set-1 scan code, extended flag,
// virtual key, US characters, script name.
const PlatKeyInfo KeyMap[] = {
    {4, 0x1E, 0, 'A', 'a', 'A', "a"},     {5, 0x30, 0, 'B', 'b', 'B', "b"},
    {6, 0x2E, 0, 'C', 'c', 'C', "c"},     {7, 0x20, 0, 'D', 'd', 'D', "d"},
    {8, 0x12, 0, 'E', 'e', 'E', "e"},     {9, 0x21, 0, 'F', 'f', 'F', "f"},
    {10, 0x22, 0, 'G', 'g', 'G', "g"},    {11, 0x23, 0, 'H', 'h', 'H', "h"},
    {12, 0x17, 0, 'I', 'i', 'I', "i"},    {13, 0x24, 0, 'J', 'j', 'J', "j"},
    {14, 0x25, 0, 'K', 'k', 'K', "k"},    {15, 0x26, 0, 'L', 'l', 'L', "l"},
    {16, 0x32, 0, 'M', 'm', 'M', "m"},    {17, 0x31, 0, 'N', 'n', 'N', "n"},
    {18, 0x18, 0, 'O', 'o', 'O', "o"},    {19, 0x19, 0, 'P', 'p', 'P', "p"},
    {20, 0x10, 0, 'Q', 'q', 'Q', "q"},    {21, 0x13, 0, 'R', 'r', 'R', "r"},
    {22, 0x1F, 0, 'S', 's', 'S', "s"},    {23, 0x14, 0, 'T', 't', 'T', "t"},
    {24, 0x16, 0, 'U', 'u', 'U', "u"},    {25, 0x2F, 0, 'V', 'v', 'V', "v"},
    {26, 0x11, 0, 'W', 'w', 'W', "w"},    {27, 0x2D, 0, 'X', 'x', 'X', "x"},
    {28, 0x15, 0, 'Y', 'y', 'Y', "y"},    {29, 0x2C, 0, 'Z', 'z', 'Z', "z"},
    {30, 0x02, 0, '1', '1', '!', "1"},    {31, 0x03, 0, '2', '2', '@', "2"},
    {32, 0x04, 0, '3', '3', '#', "3"},    {33, 0x05, 0, '4', '4', '$', "4"},
    {34, 0x06, 0, '5', '5', '%', "5"},    {35, 0x07, 0, '6', '6', '^', "6"},
    {36, 0x08, 0, '7', '7', '&', "7"},    {37, 0x09, 0, '8', '8', '*', "8"},
    {38, 0x0A, 0, '9', '9', '(', "9"},    {39, 0x0B, 0, '0', '0', ')', "0"},
    {40, 0x1C, 0, 0x0D, 0x0D, 0x0D, "return"},
    {41, 0x01, 0, 0x1B, 0x1B, 0x1B, "escape"},
    {42, 0x0E, 0, 0x08, 0x08, 0x08, "backspace"},
    {43, 0x0F, 0, 0x09, 0x09, 0x09, "tab"},
    {44, 0x39, 0, 0x20, ' ', ' ', "space"},
    {45, 0x0C, 0, 0xBD, '-', '_', "minus"},
    {46, 0x0D, 0, 0xBB, '=', '+', "equals"},
    {47, 0x1A, 0, 0xDB, '[', '{', "lbracket"},
    {48, 0x1B, 0, 0xDD, ']', '}', "rbracket"},
    {49, 0x2B, 0, 0xDC, '\\', '|', "backslash"},
    {50, 0x2B, 0, 0xDC, '\\', '|', "nonushash"},
    {51, 0x27, 0, 0xBA, ';', ':', "semicolon"},
    {52, 0x28, 0, 0xDE, '\'', '"', "apostrophe"},
    {53, 0x29, 0, 0xC0, '`', '~', "grave"},
    {54, 0x33, 0, 0xBC, ',', '<', "comma"},
    {55, 0x34, 0, 0xBE, '.', '>', "period"},
    {56, 0x35, 0, 0xBF, '/', '?', "slash"},
    {57, 0x3A, 0, 0x14, 0, 0, "capslock"},
    {58, 0x3B, 0, 0x70, 0, 0, "f1"},      {59, 0x3C, 0, 0x71, 0, 0, "f2"},
    {60, 0x3D, 0, 0x72, 0, 0, "f3"},      {61, 0x3E, 0, 0x73, 0, 0, "f4"},
    {62, 0x3F, 0, 0x74, 0, 0, "f5"},      {63, 0x40, 0, 0x75, 0, 0, "f6"},
    {64, 0x41, 0, 0x76, 0, 0, "f7"},      {65, 0x42, 0, 0x77, 0, 0, "f8"},
    {66, 0x43, 0, 0x78, 0, 0, "f9"},      {67, 0x44, 0, 0x79, 0, 0, "f10"},
    {68, 0x57, 0, 0x7A, 0, 0, "f11"},     {69, 0x58, 0, 0x7B, 0, 0, "f12"},
    {70, 0x37, 1, 0x2C, 0, 0, "printscreen"},
    {71, 0x46, 0, 0x91, 0, 0, "scrolllock"},
    {72, 0x45, 0, 0x13, 0, 0, "pause"},
    {73, 0x52, 1, 0x2D, 0, 0, "insert"},
    {74, 0x47, 1, 0x24, 0, 0, "home"},
    {75, 0x49, 1, 0x21, 0, 0, "pageup"},
    {76, 0x53, 1, 0x2E, 0, 0, "delete"},
    {77, 0x4F, 1, 0x23, 0, 0, "end"},
    {78, 0x51, 1, 0x22, 0, 0, "pagedown"},
    {79, 0x4D, 1, 0x27, 0, 0, "right"},
    {80, 0x4B, 1, 0x25, 0, 0, "left"},
    {81, 0x50, 1, 0x28, 0, 0, "down"},
    {82, 0x48, 1, 0x26, 0, 0, "up"},
    {83, 0x45, 1, 0x90, 0, 0, "numlock"},
    {84, 0x35, 1, 0x6F, '/', '/', "kpdivide"},
    {85, 0x37, 0, 0x6A, '*', '*', "kpmultiply"},
    {86, 0x4A, 0, 0x6D, '-', '-', "kpminus"},
    {87, 0x4E, 0, 0x6B, '+', '+', "kpplus"},
    {88, 0x1C, 1, 0x0D, 0x0D, 0x0D, "kpenter"},
    {89, 0x4F, 0, 0x61, '1', '1', "kp1"},  {90, 0x50, 0, 0x62, '2', '2', "kp2"},
    {91, 0x51, 0, 0x63, '3', '3', "kp3"},  {92, 0x4B, 0, 0x64, '4', '4', "kp4"},
    {93, 0x4C, 0, 0x65, '5', '5', "kp5"},  {94, 0x4D, 0, 0x66, '6', '6', "kp6"},
    {95, 0x47, 0, 0x67, '7', '7', "kp7"},  {96, 0x48, 0, 0x68, '8', '8', "kp8"},
    {97, 0x49, 0, 0x69, '9', '9', "kp9"},  {98, 0x52, 0, 0x60, '0', '0', "kp0"},
    {99, 0x53, 0, 0x6E, '.', '.', "kpperiod"},
    {100, 0x56, 0, 0xE2, '\\', '|', "nonusbackslash"},
    {101, 0x5D, 1, 0x5D, 0, 0, "menu"},
    {135, 0x73, 0, 0xC1, 0, 0, "ro"},
    {136, 0x70, 0, 0x15, 0, 0, "kana"},
    {137, 0x7D, 0, 0xDC, 0, 0, "yen"},
    {138, 0x79, 0, 0x1C, 0, 0, "henkan"},
    {139, 0x7B, 0, 0x1D, 0, 0, "muhenkan"},
    {224, 0x1D, 0, 0x11, 0, 0, "lctrl"},
    {225, 0x2A, 0, 0x10, 0, 0, "lshift"},
    {226, 0x38, 0, 0x12, 0, 0, "lalt"},
    {227, 0x5B, 1, 0x5B, 0, 0, "lwin"},
    {228, 0x1D, 1, 0x11, 0, 0, "rctrl"},
    {229, 0x36, 0, 0x10, 0, 0, "rshift"},
    {230, 0x38, 1, 0x12, 0, 0, "ralt"},
    {231, 0x5C, 1, 0x5C, 0, 0, "rwin"},
};

}  // namespace

// The USB code is the one column of codes with no repeats, so it tells apart keys that share a
// virtual key: 224 is the left control and 228 the right, both with 0x11.
const PlatKeyInfo *plat_keybyusb(uint32_t usb) {
    for (auto &k : KeyMap)
        if (k.usb == usb)
            return &k;
    // The codes have gaps, such as 102 to 134, and a key in one of them gets null, which the
    // caller must be ready for.
    return nullptr;
}

// Case is ignored, so "Return" finds "return", but the whole name must match. Keypad keys have
// names of their own: "1" is the key in the top row and "kp1" the one on the keypad. The name must
// not be null, as strcasecmp reads it at once.
const PlatKeyInfo *plat_keybyname(const char *name) {
    for (auto &k : KeyMap)
        if (strcasecmp(k.name, name) == 0)
            return &k;
    return nullptr;
}

// The scan code alone is not enough, because many keys share one and differ only in the extended
// flag: 0x47 is keypad 7 without it and Home with it. The scan code is passed without any prefix,
// and the flag separately. 0x2B without the flag stands in two rows, "backslash" and "nonushash";
// the first is returned, so a trip from USB code 50 to scan code and back ends at 49.
const PlatKeyInfo *plat_keybyscan(uint32_t scan, bool extended) {
    for (auto &k : KeyMap)
        if (k.scan == scan && (k.extended != 0) == extended)
            return &k;
    // A known scan code with the wrong flag also ends here: 0x1E has only a plain row, so asking
    // for it as extended gives null.
    return nullptr;
}
