// Once a logic tick the eight controller records are refreshed from their
// devices (or, in a network game, from the lockstep rings), and the
// controllers are linked to the field actors they move: the batter for the
// batting side, a fielder for the fielding side. A link is set and cleared
// on both ends together: the record's actor and the actor's controller.
#pragma once
#include <cstdint>

#include "ballgame/gamestate.h"

// The OR of the eight held and pressed words, rebuilt by every poll.
extern uint16_t InputAnyHeld, InputAnyPressed;
// What the poll asks of the pause menu and the mouse (stand-ins until the
// menus and the mouse are built: the menu button toggles a plain pause).
extern void (*INPUT_OpenPause)(int32_t controller);
extern void (*INPUT_MouseTick)();
// The plain pause the stand-in toggles.
extern int32_t InputPaused;

void INPUT_PollAll();
uint32_t INPUT_PollOne(ControllerRecord *c);
uint32_t INPUT_ReadDevice(ControllerRecord *c);
int32_t INPUT_MouseTarget(int32_t i);
int32_t INPUT_TakeMouseTarget(int32_t i);
void INPUT_ResetControllers();
void INPUT_ApplySchemes();
void INPUT_SetDeviceKind(int32_t i, int32_t kind);
int32_t INPUT_Attach(FieldActor *actor, ControllerRecord *c);
void INPUT_Link(FieldActor *actor, ControllerRecord *c);
void INPUT_Release(FieldActor *actor);
void INPUT_ReleaseController(int32_t i);
FieldActor *INPUT_PickFielder(int32_t i);
void INPUT_AssignAll();
void INPUT_AttachToFieldingSide(FieldActor *actor);
void INPUT_AttachToBattingSide(FieldActor *actor);
void INPUT_SwitchFielders();
// The front end's sides become the game's, once, as the game is set up.
void INPUT_TakeSides();
