// Deferred actions and scripted actions. ACTION_Set is the one way an action
// waits for a motion: it runs when the actor's motion passes a frame, or at
// its end (frame 0). The callbacks are named by id in AnimCallbacks (the
// saved game holds ids, never addresses). Scripted actions are what the
// waypoints of the built-in run paths do: the batter-runner's run to first
// (stopping on the bag or running through it) and the home-run trot's finish.
#pragma once
#include <cstdint>

struct AnimHead;
struct FieldActor;

// Callback ids in AnimCallbacks (1..63).
enum : uint32_t {
    CB_WALKOFF = 1,
    CB_BATTEROUT,
    CB_BATTERRUN,
    CB_BATTERRUNSTART,
    CB_THROWRELEASE,
    CB_BATTERTOFIRSTFORCED,
    CB_RUNNERADVANCE,
    CB_CATCHERSTAND,
    CB_CLEARFLAGS,
    CB_PITCHRELEASE,
    CB_PITCHERRELEASE,
    CB_OVERRUNEND,       // scripted action 4: the turn-back motion ended
    CB_BACKONFIRST,      // scripted action 4: the return to first arrived (action 5)
    CB_WALKEDEND,        // scripted action 7: the stop motion ended
    CB_TROTCYCLEEND,     // scripted action 8: the last run cycle ended
    CB_TROTFINISHEND,    // scripted action 8: the celebration ended
    CB_COUNT,
};

void ACTION_InstallCallbacks();
void ACTION_Set(AnimHead *actor, uint32_t callback, int32_t frame);
void ACTION_SetFor(FieldActor *actor, uint32_t callback, int32_t frame);

// The callbacks, callable directly too.
void ACTION_WalkOff(AnimHead *h);
void ACTION_BatterOut(AnimHead *h);
void ACTION_BatterRun(AnimHead *h);
void ACTION_BatterRunStart(AnimHead *h);
void ACTION_ThrowRelease(AnimHead *h);
void ACTION_BatterToFirstForced(AnimHead *h);
void ACTION_RunnerAdvance(AnimHead *h);
void ACTION_CatcherStand(AnimHead *h);
void ACTION_ClearFlags(AnimHead *h);
void ACTION_PitchRelease(AnimHead *h);
void ACTION_PitcherRelease(AnimHead *h);
// The point the pitch leaves from: the pitcher's throwing hand (joint 12)
// as posed at the release frame.
void ACTION_ReleasePoint(FieldActor *pitcher, int32_t out[3]);

// Scripted actions 0..8; other indices do nothing.
void SCRIPT_RunAction(FieldActor *actor, int32_t index);
void SCRIPT_LoadRunToFirst(FieldActor *actor, int32_t kind);
void SCRIPT_LoadTrotFinish(FieldActor *actor, int32_t kind);
void SCRIPT_WalkOff(FieldActor *actor);
void SCRIPT_ResetMarks();
void SCRIPT_ClearBatterStarting(FieldActor *actor);

// The animation events' table (events.cpp).
void EVENTS_Install();
