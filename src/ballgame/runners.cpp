// Base running: stubs with neutral answers until each part is built.
#include "ballgame/runners.h"

#include "ballgame/gamestate.h"

RunnerDecisions RunnerBlock;

void RUNNER_InitTable() {
    for (uint32_t &r : GameArea.runners) r = 0;
}
void RUNNER_BuildTable() {}
FieldActor *RUNNER_Slot(int32_t) { return nullptr; }
FieldActor *RUNNER_OnBase(int32_t) { return nullptr; }
int32_t RUNNER_IsSafe(const FieldActor *) { return 0; }
FieldActor *RUNNER_OnBaseAny(int32_t) { return nullptr; }
FieldActor *RUNNER_NextUnsafe(int32_t) { return nullptr; }
FieldActor *RUNNER_NearestUnsafe(const int32_t *, int32_t *distance) {
    if (distance) *distance = 16000;
    return nullptr;
}
int32_t RUNNER_AnyOnBase() { return 0; }
FieldActor *RUNNER_SharesBase(const FieldActor *) { return nullptr; }
int32_t RUNNER_PlayUnsettled() { return 0; }
int32_t RUNNER_RunnersOn() { return 0; }
int32_t RUNNER_BasesLoaded() { return 0; }
int32_t RUNNER_ForcedCount() { return 0; }
FieldActor *RUNNER_ForcedAt(int32_t) { return nullptr; }
int32_t RUNNER_HolderBase() { return RUNNER_NONE; }
int32_t RUNNER_SlotOf(const FieldActor *) { return RUNNER_NONE; }
int32_t RUNNER_PathDistance(const FieldActor *) { return 0; }
int32_t RUNNER_BatterStillRunning() { return 0; }
int32_t RUNNER_WalkDone() { return 1; }
int32_t RUNNER_LeadLevel(const FieldActor *) { return 0; }
int32_t RUNNER_RunState(const FieldActor *) { return 0; }
void RUNNER_ClearPitchFlags() {}
void RUNNER_SetForces() {}
void RUNNER_MarkOffBase() {}
void RUNNER_RunTo(FieldActor *, int32_t, int32_t, int32_t) {}
void RUNNER_Advance(FieldActor *, int32_t, int32_t) {}
void RUNNER_AdvanceForced() {}
void RUNNER_OnArrive(FieldActor *) {}
void RUNNER_Arrived(FieldActor *) {}
void RUNNER_PutOut(FieldActor *) {}
void RUNNER_ScoreRuns() {}
void RUNNER_RemoveOut() {}
int32_t RUNNER_SendOffOut(int32_t) { return 0; }
int32_t RUNNER_ReturnAll() { return 1; }
int32_t RUNNER_EndPlay() { return 1; }
int32_t RUNNER_ReturnUnsafe() { return 1; }
int32_t RUNNER_StealerBase(int32_t *) { return 0; }
int32_t RUNNER_Freeze(FieldActor *) { return 0; }
void RUNNER_ScoredStop(FieldActor *) {}
void RUNNER_ScoredStopAnim(FieldActor *) {}
void RUNNER_ClearState() {}
void RUNNER_MarkPlayedRunner(FieldActor *) {}
void RUNNER_StandMotion(FieldActor *, int32_t) {}
void RUNNER_UnforceBehind(FieldActor *) {}
void RUNNER_BatterLeftHome(FieldActor *) {}
void RUNNER_KeepOnBase(FieldActor *, int32_t) {}
void RUNNER_ResumeRun(AnimHead *) {}
void RUNNER_SnapToBase(AnimHead *) {}
void RUNNER_ScoredWalkOff(AnimHead *) {}
void RUNNER_InstallCallbacks() {}
void RUNNER_Reset() {}
void RUNNER_AtBatStep() {}
void RUNNER_Tick(int32_t) {}
void RUNNER_Step(int32_t) {}
void RUNNER_Assess() {}
void RUNNER_Control() {}
void RUNNER_Decide() {}
void RUNNER_DecideLead(int32_t, FieldActor *) {}
void RUNNER_DecideOnPitch(int32_t, FieldActor *) {}
void RUNNER_DecidePickoff(int32_t, FieldActor *) {}
void RUNNER_DecideInPlay(int32_t, FieldActor *) {}
void RUNNER_DecideTagUp(int32_t, FieldActor *) {}
void RUNNER_DecideGroundBall(int32_t, FieldActor *) {}
void RUNNER_DecideHold(int32_t, FieldActor *) {}
void RUNNER_SlideOrDive(int32_t, FieldActor *, int32_t, int32_t) {}
int32_t RUNNER_TimeToBase(FieldActor *, int32_t) { return 0; }
int32_t RUNNER_DiveBackTime(FieldActor *) { return -1; }
int32_t RUNNER_TimeForDistance(FieldActor *, int32_t) { return 0; }
int32_t RUNNER_MarginToTarget(const FieldActor *, int32_t) { return 600; }
int32_t RUNNER_DefenceTime(int32_t) { return 0; }
int32_t RUNNER_TimeToNamedBase(FieldActor *, int32_t) { return 300; }
int32_t RUNNER_BallNearMound(const int32_t *) { return 0; }
int32_t RUNNER_Aggression(int32_t, int32_t) { return 0; }
void RUNNER_SetAggression(int32_t, int32_t, int32_t) {}
void RUNNER_TakeLead(FieldActor *) {}
void RUNNER_ExtendLead(FieldActor *) {}
void RUNNER_ShortenLead(FieldActor *) {}
void RUNNER_FakeForward(FieldActor *) {}
void RUNNER_FakeBack(FieldActor *) {}
void RUNNER_PlayLeadStep(FieldActor *, int32_t, int32_t) {}
void RUNNER_StealStart() {}
void RUNNER_SetStealFrom(int32_t) {}
void RUNNER_ClearPlayerSteals() {}
void RUNNER_SetAdvanceLatch() {}
void RUNNER_ContactReact() {}
void RUNNER_PickoffReact() {}
void RUNNER_StartSlide(FieldActor *) {}
void RUNNER_StartDive(FieldActor *) {}
void RUNNER_StartDiveBack(FieldActor *) {}
void RUNNER_TouchBase() {}
int32_t RUNNER_LeadMargin(int32_t) { return -99; }
