// Movement orders and locomotion: every field actor goes somewhere through
// MOVE_To (a target, or one of the built-in run paths of waypoints), runs
// at a speed from his ratings and the options with a run cycle played so
// that its stride matches the ground speed, and is stepped along his leg
// once per logic tick before his animation advances. On arrival the
// waypoint's scripted action and the runner or fielder arrival take over.
// The head look turns the head joint toward a player, the ball or a base.
#pragma once
#include <cstdint>

struct FieldActor;
struct AnimHead;

constexpr int32_t MOVE_LONGEST = 8000;   // field units; longer orders are refused
constexpr int32_t MOVE_LASTY = 999;      // the y of a path's last waypoint

// Move kinds.
enum : uint8_t {
    MOVEK_HOME = 0, MOVEK_FIRST = 1, MOVEK_SECOND = 2, MOVEK_THIRD = 3, MOVEK_TROT = 4,
    MOVEK_LEAVE = 5, MOVEK_POSITION = 7, MOVEK_BASE = 8, MOVEK_HOLD = 9, MOVEK_GATHER = 13, MOVEK_NONE = 19,
};

// The order entry: nothing when the order needs no move (refused, already
// there, already going there, frozen), else MOVE_Start.
void MOVE_To(FieldActor *actor, const int32_t from[3], const int32_t to[3], int32_t kind);
// 1 when the order was set up; 0 for one longer than MOVE_LONGEST.
int32_t MOVE_Start(FieldActor *actor, const int32_t from[3], const int32_t to[3], int32_t kind);
void MOVE_Clear(FieldActor *actor);
void MOVE_Reset(FieldActor *actor);
void MOVE_ResetAll();
int32_t MOVE_Arrived(const FieldActor *actor);   // 1 once moveTicks is at or below 0
void MOVE_Tick(FieldActor *actor);
void MOVE_BeginLeg(FieldActor *actor);
void MOVE_RunCycle(FieldActor *actor, int32_t facing);
// The order stops; a running gait ends in the stop motion.
void MOVE_StopGait(FieldActor *actor);
void ACTOR_SetHurry(FieldActor *actor, int32_t ticks);
int32_t ACTOR_RunSpeed(FieldActor *actor);   // 16.16 field units per tick; clears the speed override
// The rate a base runner runs at his ordinary gait (no hurry, no override):
// what he reckons his times with.
int32_t ACTOR_RunnerRate(const FieldActor *actor);
// The fielding code's guarded order (the crouched catcher stands instead).
void ACTOR_MoveTo(FieldActor *actor, const int32_t from[3], const int32_t to[3], int32_t kind);
// Field direction from a to b: 1024 per turn, 0 toward +z, 256 toward -x.
int32_t MOVE_Direction(const int32_t a[3], const int32_t b[3]);
int32_t MOVE_Distance(const int32_t a[3], const int32_t b[3]);   // in x and z, field units
// The gait table: gait 0..10 to its run-cycle sequence.
int32_t MOVE_GaitSequence(int32_t gait);

// The strides of the slides 55, 56 and the stop 47 (x, z, length).
struct MoveStride { int32_t x, z, length; };
extern MoveStride MoveStrides[3];   // 55, 56, 47
void MOVE_InitStrides();
extern int16_t MoveSlideLength[2];  // lengths of 55 and 56, for the runners

// The head look.
void ANIM_SetLook(FieldActor *actor, int32_t mode);
void ANIM_SetLookHead(AnimHead *head, int32_t mode, bool fieldactor);

// As the loop calls them.
void ACTOR_ResetAll();          // the 20 actors and the umpires at game start
void MOVE_Setup();              // the strides and the action tables
void MOVE_Free();
void MOVE_LookStep(FieldActor *actor);
void MOVE_LookStepHead(AnimHead *head, bool mirrored);
