// The keyboard: a ring of key events filled by the window thread's key
// handlers, a state byte per scan code, and the five tables that turn scan
// codes into the library's 16-bit key codes, which game and front-end code
// compare against. A key code is a character (0x01..0x7F) or an extended code
// with 0 in the low byte (0x4800 cursor up); 0 means no key.
#pragma once
#include <atomic>
#include <cstdint>

#include "cmn/lock.h"
#include "plat/window.h"

struct WinDisplayRecord;

// 1 while the key with that scan code (after remapping) is down.
extern std::atomic<uint8_t> KeyStates[128];

// Entries: byte 0 extended flag, byte 1 scan code, bytes 2..3 key code
// (0: translate the scan code when read). The ring keeps one slot free, so it
// holds size - 1 entries; a new entry that fills it drops the oldest.
constexpr int32_t KEYBUFFER_MAX = 32;
struct KeyBufferRecord {
    uint32_t entries[KEYBUFFER_MAX];
    int32_t read, write;
    int32_t size;          // 1..32; 0 until the buffer is made
    LockRecord *lock;
};
extern KeyBufferRecord KeyBuffer;

// 1: key-down messages enter the buffer as raw scan codes and make no
// characters.
extern std::atomic<int32_t> KeyStateMode;
extern int32_t CapsLockState;
extern const uint8_t KeyTables[5][91];   // normal, shift, caps, ctrl, alt
extern const uint8_t *ScanRemapTable;    // null, or applied to every scan code from a key message
extern const uint8_t JapaneseScanRemap[128];
extern int32_t BreakKeyEnabled;          // 1 at start
extern uint8_t BreakScanCode;            // 0x45

// Makes the buffer's lock (once) and empties the buffer with the given size.
void initkeybuffer(int32_t size);

uint32_t nextkey();
uint32_t readkey();
using KeyReader = uint32_t (*)();
void setkeyreader(KeyReader routine);
uint32_t getkey();
void putkey(uint32_t code, uint32_t scan, uint32_t extended);
void flushkeys();
void clearkeys();
int32_t keystate(int32_t scan);
uint32_t translatescan(uint32_t scan);
uint32_t keyscancode(uint32_t code);
uint32_t extendedkeycode(uint32_t message, uint32_t vk);
void setlockkey(int32_t key, int32_t state);   // 0 Caps Lock, 1 Num Lock, 2 Scroll Lock
void numlockoff();
int32_t checkkeyboardtype();
uint32_t hotkeydispatch(uint32_t code);
// The key-read slot routine: the routine setkeyreader installed, readkey at first.
int32_t defaultkeyslot(int32_t argument);

// Hot keys: entries 1..64 pick a routine; 0 passes the key. The program
// registers none.
constexpr int32_t HOTKEY_ROUTINES = 64;
using HotKeyRoutine = void (*)(uint32_t code);
extern uint8_t HotKeyChars[128];
extern uint8_t HotKeyExtended[133];
extern HotKeyRoutine HotKeyRoutines[HOTKEY_ROUTINES];

// The window thread's key handlers.
uint32_t lib_keydown(WinDisplayRecord *display, PlatWindow window, uint32_t message, uint32_t wparam,
                     uint32_t lparam, uint32_t *result);
uint32_t lib_keyup(WinDisplayRecord *display, PlatWindow window, uint32_t message, uint32_t wparam,
                   uint32_t lparam, uint32_t *result);
uint32_t lib_char(WinDisplayRecord *display, PlatWindow window, uint32_t message, uint32_t wparam,
                  uint32_t lparam, uint32_t *result);
