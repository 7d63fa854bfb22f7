// Base running: the batting side's runners. Which players are on the bases
// (the runner table, GameState::runners: slot 0 the batter-runner, 1..3 the
// runners who began the play on first, second and third), where each is
// going, who is forced, out or safe, and when a run counts; sending runners
// from base to base and their arrival; the runners' decisions tick by tick
// (how far to lead off, whether to steal, go, hold, bluff or return, tag up,
// slide or dive) from timing margins against the defence; leads, steals,
// slides, dives and the dive back.
//
// Bases: 0 home (the batter's box), 1 first, 2 second, 3 third, 4 home
// again (he has scored). Targets beyond: 5 finished (he leaves the play), 13
// the end of a home-run trot, 14 an arrival that is not processed.
// A runner's base is FieldActor::standBase, his target moveKind.
#pragma once
#include <cstdint>

struct FieldActor;
struct AnimHead;

// Runner bits of flag word A (actors.h names the shared ones: ACTA_FORCED,
// ACTA_BATTERSTART, ACTA_BATTERRUN, ACTA_SLIDEPENDING, ACTA_DIVING,
// ACTA_SLIDING, ACTA_OUT, ACTA_TOUCHED). The safe-call mark is fielding's
// ACTB_SAFECALL of flag word B.
constexpr uint32_t RUNA_LEADSHIFT = 10;            // 3 bits: lead level 0 on the base, 1..4 steps off
constexpr uint32_t RUNA_LEAD = 7u << 10;
constexpr uint32_t RUNA_RETREAT = 1u << 13;        // he must get back to his base (tag-up after a catch)
constexpr uint32_t RUNA_TURNED = 1u << 14;         // he has turned round toward his base on this play
constexpr uint32_t RUNA_BIT16 = 1u << 16;          // the batter was sent back to the box (cleared with the pitch flags)
constexpr uint32_t RUNA_DECIDED = 1u << 18;        // a decision was taken for him on this play
constexpr uint32_t RUNA_SLIDEMARK = 1u << 19;      // he slides into home against a holder standing there
// Runner bits of flag word B.
constexpr uint32_t RUNB_PITCHERSHIFT = 9;          // 5 bits: roster slot of the pitcher charged with him
constexpr uint32_t RUNB_PITCHER = 0x1Fu << 9;
constexpr uint32_t RUNB_RUNSHIFT = 17;             // 2 bits: 0 none, 1 crossed home, 2 counted
constexpr uint32_t RUNB_RUN = 3u << 17;
constexpr int32_t RUNNER_FINISHED = 5, RUNNER_TROTEND = 13, RUNNER_NOARRIVE = 14;
constexpr int32_t RUNNER_NONE = 0x13;   // no base, not in the table
// Running phase (GameStatus::runnersphase).
constexpr uint8_t RUNPHASE_LEADS = 0, RUNPHASE_PITCH = 1, RUNPHASE_PICKOFF = 2, RUNPHASE_INPLAY = 3, RUNPHASE_OVER = 4;

// ---- the table and its queries ----
void RUNNER_InitTable();                 // game start: the table emptied
void RUNNER_BuildTable();
FieldActor *RUNNER_Slot(int32_t slot);   // table slot 0..3, null when empty or outside
FieldActor *RUNNER_OnBase(int32_t base);
int32_t RUNNER_IsSafe(const FieldActor *runner);
FieldActor *RUNNER_OnBaseAny(int32_t base);
FieldActor *RUNNER_NextUnsafe(int32_t target);   // 0 counts as 4
FieldActor *RUNNER_NearestUnsafe(const int32_t point[3], int32_t *distance);   // 16000 when none
int32_t RUNNER_AnyOnBase();
FieldActor *RUNNER_SharesBase(const FieldActor *runner);
int32_t RUNNER_PlayUnsettled();
int32_t RUNNER_RunnersOn();
int32_t RUNNER_BasesLoaded();
int32_t RUNNER_ForcedCount();
FieldActor *RUNNER_ForcedAt(int32_t base);
int32_t RUNNER_HolderBase();             // 1..4, RUNNER_NONE
int32_t RUNNER_SlotOf(const FieldActor *runner);   // 0..3, RUNNER_NONE
int32_t RUNNER_PathDistance(const FieldActor *runner);
int32_t RUNNER_BatterStillRunning();
int32_t RUNNER_WalkDone();
int32_t RUNNER_LeadLevel(const FieldActor *runner);
int32_t RUNNER_RunState(const FieldActor *runner);

// ---- sending, arriving, outs and runs ----
void RUNNER_ClearPitchFlags();
void RUNNER_SetForces();
void RUNNER_MarkOffBase();
// mode: 0 return at a trot, 1 run, 2 forced on (pushes a runner ahead), 3 the
// end-of-play trot.
void RUNNER_RunTo(FieldActor *runner, int32_t from, int32_t to, int32_t mode);
void RUNNER_Advance(FieldActor *runner, int32_t base, int32_t mode);
void RUNNER_AdvanceForced();
void RUNNER_OnArrive(FieldActor *runner);
void RUNNER_Arrived(FieldActor *runner);   // a batting-side move order arrived
void RUNNER_PutOut(FieldActor *runner);
void RUNNER_ScoreRuns();
void RUNNER_RemoveOut();
int32_t RUNNER_SendOffOut(int32_t force);
int32_t RUNNER_ReturnAll();
int32_t RUNNER_EndPlay();
int32_t RUNNER_ReturnUnsafe();
int32_t RUNNER_StealerBase(int32_t *base);
int32_t RUNNER_Freeze(FieldActor *runner);
void RUNNER_ScoredStop(FieldActor *runner);
void RUNNER_ScoredStopAnim(FieldActor *runner);
void RUNNER_ClearState();
void RUNNER_MarkPlayedRunner(FieldActor *runner);
void RUNNER_StandMotion(FieldActor *runner, int32_t base);
void RUNNER_UnforceBehind(FieldActor *runner);
void RUNNER_BatterLeftHome(FieldActor *runner);
void RUNNER_KeepOnBase(FieldActor *runner, int32_t slot);
// Deferred actions (AnimCallbacks ids, runners.cpp installs them).
void RUNNER_ResumeRun(AnimHead *head);
void RUNNER_SnapToBase(AnimHead *head);
void RUNNER_ScoredWalkOff(AnimHead *head);
void RUNNER_InstallCallbacks();
constexpr uint32_t CB_RUNNER_RESUME = 58, CB_RUNNER_SNAP = 59, CB_RUNNER_WALKOFF = 60, CB_RUNNER_UMPCLEAR = 61;

// The play states' calls: a new batter or half-inning, and the end of an at-bat.
void RUNNER_Reset();
void RUNNER_AtBatStep();

// ---- decisions ----
// start 1 every logic tick of a play (wind-up to play over), 0 from the
// six-tick step of the live ball.
void RUNNER_Tick(int32_t start);
void RUNNER_Step(int32_t everytick);     // the loop's name for RUNNER_Tick
void RUNNER_Assess();
void RUNNER_Control();
void RUNNER_Decide();                    // the loop's periodic call: RUNNER_Control
void RUNNER_DecideLead(int32_t slot, FieldActor *runner);
void RUNNER_DecideOnPitch(int32_t slot, FieldActor *runner);
void RUNNER_DecidePickoff(int32_t slot, FieldActor *runner);
void RUNNER_DecideInPlay(int32_t slot, FieldActor *runner);
void RUNNER_DecideTagUp(int32_t slot, FieldActor *runner);
void RUNNER_DecideGroundBall(int32_t slot, FieldActor *runner);
void RUNNER_DecideHold(int32_t slot, FieldActor *runner);
void RUNNER_SlideOrDive(int32_t slot, FieldActor *runner, int32_t dive, int32_t slide);
int32_t RUNNER_TimeToBase(FieldActor *runner, int32_t base);
int32_t RUNNER_DiveBackTime(FieldActor *runner);   // -1 when no dive back is possible
int32_t RUNNER_TimeForDistance(FieldActor *runner, int32_t distance);
int32_t RUNNER_MarginToTarget(const FieldActor *runner, int32_t slot = -1);   // ticks to spare
int32_t RUNNER_DefenceTime(int32_t base);
int32_t RUNNER_TimeToNamedBase(FieldActor *runner, int32_t base);
int32_t RUNNER_BallNearMound(const int32_t point[3]);

// The decision block (module state; RUNNER_ClearState empties it at game start).
struct RunnerDecisions {
    int32_t allcommand, hurrycommand;
    int32_t basecommand[5];
    int32_t divecommand, slidecommand;
    int32_t holdadvice[4];
    int32_t tagupmode, active;
    int32_t defenceA[5], defenceB[5];
    int32_t timenext[4], timeback[4], leg[4], gap[4];
    int32_t action[4], lastaction[4], repeats[4], required[4], sub[4];
    int32_t playticks;
    int32_t advancelatch;
    uint32_t assessedtick;               // 1 + the game clock of the last assessment, 0 none
    uint32_t playat[5];                  // the runner to play on at each base (actor offsets)
    uint8_t leadsetting[5], runsetting[5];   // aggressiveness by base: 0 conservative, 1 normal, 2 aggressive
};
extern RunnerDecisions RunnerBlock;
int32_t RUNNER_Aggression(int32_t row, int32_t level);   // P0..P19
void RUNNER_SetAggression(int32_t base, int32_t lead, int32_t run);

// ---- leads, steals, slides and dives ----
void RUNNER_TakeLead(FieldActor *runner);
void RUNNER_ExtendLead(FieldActor *runner);
void RUNNER_ShortenLead(FieldActor *runner);
void RUNNER_FakeForward(FieldActor *runner);
void RUNNER_FakeBack(FieldActor *runner);
void RUNNER_PlayLeadStep(FieldActor *runner, int32_t seq, int32_t facing);
void RUNNER_StealStart();
void RUNNER_SetStealFrom(int32_t base);
void RUNNER_ClearPlayerSteals();
void RUNNER_SetAdvanceLatch();
void RUNNER_ContactReact();
void RUNNER_PickoffReact();
void RUNNER_StartSlide(FieldActor *runner);
void RUNNER_StartDive(FieldActor *runner);
void RUNNER_StartDiveBack(FieldActor *runner);
void RUNNER_TouchBase();
// The lead of the runner on base 1..3 in ticks to spare getting back (the
// pick-off choice reads it), -99 when nobody leads off there.
int32_t RUNNER_LeadMargin(int32_t base);
