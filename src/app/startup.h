// The program's entry and start-up: one running copy, the install's folders,
// the library, the texts, the machine checks, the 3D driver and the display,
// the legal and title pictures and the front end's data, then the mode loop.
// Also the application hooks the library calls back (quit, activation,
// cursor).
#pragma once
#include <cstdint>

#include "plat/window.h"
#include "win/mainwin.h"

constexpr const char APP_TITLE[] = "Velmora";

extern int32_t FullScreenFlag;
extern int32_t HighDetailFlag;
extern int32_t DeactivatedFlag;

// The machine as the checks see it; tests put values of their own here.
struct AppMachineRecord {
    int32_t (*desktopdepth)();                      // bits per pixel, 0 when unknown
    int32_t (*directxversion)(int32_t *major, int32_t *minor);   // 1 when known
    uint64_t (*diskfree)();                         // free bytes on the current drive
    uint64_t (*physicalmemory)();
    uint64_t (*pagefile)();                         // what the system may commit: memory and swap
};
extern AppMachineRecord AppMachine;
void APP_DefaultMachine();

// 0 when start-up stopped (its message shown); otherwise the mode loop runs
// until the program ends through an exit path.
int32_t MAIN_GameMain();

// 0: the only copy; a running copy that answers ends this one; 1 (said why)
// when the copy holding the lock does not answer.
int32_t APP_CheckSingleInstance(const char *title);
int32_t APP_CheckDesktopDepth();                      // 1 go on, 0 stop
int32_t APP_CheckDirectX();
int32_t APP_CheckDiskSpace(uint64_t minimum);
int32_t APP_CheckMemory();                            // physical memory and the page file; 1 go on
int32_t APP_ShowNotInstalled();
uint64_t APP_TotalPageFile();
int32_t MAIN_InitDisplay();                           // 1 when graphics came up
void APP_SetHighDetail();                             // HighDetailFlag from the machine's memory
void MAIN_ResetGameFlags();
int32_t MAIN_SwallowSystemKey(int32_t modifierscan, int32_t key);
void MAIN_ReinstallKeyHook();
void APP_InstallHooks();
uint32_t APP_OnSetCursor(WinDisplayRecord *display, PlatWindow window, uint32_t message, uint32_t wparam,
                         uint32_t lparam, uint32_t *result);
uint32_t APP_OnActivateApp(WinDisplayRecord *display, PlatWindow window, uint32_t message, uint32_t wparam,
                           uint32_t lparam, uint32_t *result);
int32_t APP_IsActive();
void APP_QueueQuit();
void APP_CheckLostFocus();
void APP_HideCursor();
// Brings the window to the front when another copy asked for it; the frame
// loops call it with APP_CheckLostFocus.
void APP_ServiceRaise();
void SHELL_DoNothing();
void SHELL_DoNothingArg(...);
int32_t SHELL_ReturnOne();

// The registry's driver and card names: 1 with the text, 0 when missing.
int32_t APP_RegDriverName(char *buffer, uint32_t size);
int32_t APP_Reg3DCard(char *buffer, uint32_t size);

// Shows a start-up message box with the application title.
int32_t APP_Message(const char *text, int32_t buttons);
