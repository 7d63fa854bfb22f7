// The questions the ball game asks of a controller record: which buttons,
// which direction, which base, which pitch, and the numbered conditions of
// the five test kinds. All are reads of GameArea's eight ControllerRecords
// and the sides the controllers play for; only INPUT_ClearEdges writes.
#pragma once
#include <cstdint>

#include "ballgame/gamestate.h"

// Logical buttons, the same for every device.
enum : uint32_t {
    PAD_UP = 0x1, PAD_DOWN = 0x2, PAD_RIGHT = 0x4, PAD_LEFT = 0x8, PAD_DIRBITS = 0xF,
    PAD_A1 = 0x10, PAD_A2 = 0x20, PAD_A3 = 0x40, PAD_A4 = 0x800,   // the four action buttons
    PAD_MENU = 0x80, PAD_FIFTH = 0x100,
    PAD_M1 = 0x200, PAD_M2 = 0x400, PAD_M3 = 0x1000, PAD_M4 = 0x2000, PAD_MODIFIERS = 0x3600,
};
constexpr int32_t PAD_NODIR = 0x400;
constexpr int32_t PAD_NOBASE = 0x13;
constexpr int32_t PAD_NOPITCH = 12;

// Test kinds of INPUT_TestKind.
enum : int32_t { TEST_GENERAL = 1, TEST_FIELDING = 2, TEST_RUNNING = 3, TEST_PITCHING = 4, TEST_BATTING = 5 };

// The 32 scheme masks of a device kind: kind 3 has its own table, every
// other kind the common one.
const uint32_t *INPUT_SchemeMasks(int32_t kind);
uint32_t INPUT_PitchButtonMask(int32_t slot);

int32_t INPUT_Dir8(int32_t d);
int32_t INPUT_DirSector(int32_t d);
int32_t INPUT_Dir4(int32_t d);

// The camera's heading the stick is turned by (the scene fills it; 0 until then).
extern int32_t (*INPUT_PadHeading)();

// The record of an actor's controller link, null for none.
ControllerRecord *INPUT_RecordOf(const FieldActor *actor);

int32_t INPUT_CtrlDir(const ControllerRecord *c);
int32_t INPUT_CtrlViewDir(const ControllerRecord *c);
int32_t INPUT_BaseHeld(const ControllerRecord *c);
int32_t INPUT_ButtonClassOf(const ControllerRecord *c);
int32_t INPUT_PitchChoiceOf(const ControllerRecord *c);
// The same over a given repertoire (n types in slot order).
int32_t INPUT_PitchChoiceFrom(const ControllerRecord *c, const int32_t types[4], int32_t n);
int32_t INPUT_ActorDir(const FieldActor *a);
int32_t INPUT_ActorDir8(const FieldActor *a);
int32_t INPUT_BaseChoice(const FieldActor *a);
int32_t INPUT_IsBaseChoice(const FieldActor *a, int32_t base);
int32_t INPUT_ButtonClass(const FieldActor *a);
int32_t INPUT_PitchChoice(const FieldActor *a);

int32_t INPUT_TestKind(const ControllerRecord *c, int32_t kind, int32_t condition);
int32_t INPUT_Test(const ControllerRecord *c, int32_t condition);
int32_t INPUT_TestFielding(const ControllerRecord *c, int32_t condition);
int32_t INPUT_TestRunning(const ControllerRecord *c, int32_t condition);
int32_t INPUT_TestPitching(const ControllerRecord *c, int32_t condition);
int32_t INPUT_TestBatting(const ControllerRecord *c, int32_t condition);
int32_t INPUT_AnySide(int32_t side, int32_t kind, int32_t condition);

int32_t INPUT_SkillLevel(const FieldActor *a);
int32_t INPUT_SideHuman(int32_t side);
int32_t INPUT_SideHasController(int32_t side);
int32_t INPUT_ActorIsHuman(const FieldActor *a);
int32_t INPUT_HeldOf(int32_t i);
int32_t INPUT_DirOf(int32_t i);
int32_t INPUT_DeviceKind(int32_t i);
int32_t INPUT_MarkerIndex(int32_t i);
uint32_t INPUT_HeldMask(uint32_t mask, int32_t i);
void INPUT_ClearEdges(ControllerRecord *c, int32_t what);

// 1 when controller i is one of this machine's (the network exchange decides).
int32_t INPUT_IsLocalController(int32_t i);
