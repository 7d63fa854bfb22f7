// Fielding as the loop calls it: set-up at game start, the periodic decision
// every sixth tick, the choice of fielders, the holder's throw choice and
// the cover and backup assignment on a live ball, and the data freed at the
// end.
#pragma once
#include <cstdint>

void FIELD_InitPositions();     // the fielding spots
void FIELD_BuildWallTable();
void FIELD_InitCatchTimers();
void FIELD_Free();
void FIELDER_PeriodicDecision();
void FIELDER_Choose();
void FIELDER_HolderThrowChoice();
void FIELD_AssignCovers();

// What the actors ask of fielding until it is built: a fielder stood at a
// facing (1024 keeps his), stood facing the ball, the throw's speed and aim,
// and the force check of the holder (tag plays).
#include <cstdint>
struct FieldActor;
void FIELDER_Stand(FieldActor *fielder, int32_t facing);
void FIELDER_StandFacingBall(FieldActor *fielder);
int32_t FIELDER_ThrowSpeed(const FieldActor *thrower);
void FIELDER_ThrowAim(const FieldActor *thrower, const FieldActor *target, int32_t speed, int32_t out[3]);
void TAG_ForceCheck(FieldActor *holder);
// The quality code of the throw being made (1 wild, 3 no camera), 0 normal.
int32_t FIELDER_ThrowQuality();

// Between plays: the fielders to their spots (skipfirst leaves out the
// first step, already done by the intro), everyone of a side off the field,
// and whether everyone has left.
void FIELD_PlaceFielders(int32_t skipfirst);
void FIELD_LeaveTheField(int32_t who);   // side 0 or 1, 2 everyone
int32_t FIELD_AllOffField();
