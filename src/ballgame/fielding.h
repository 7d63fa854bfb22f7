// Fielding: the field's fixed spots and the catch timers, where the
// fielders stand between plays and how they take and leave the field, who
// reaches a ball first and whether he holds it, what the holder does with
// it and how he throws, the team's jobs on a live ball (chase, relay,
// cover, back up), tags, force outs and collisions, dives and leaps, and
// the fielders a person steers. The play states call the per-tick entry
// points; the loop calls the set-up, the free and the periodic work.
//
// Fielding's bits of the field actor (flag word B): ACTB_CAUGHT the fielder
// caught the ball in the air on this play, ACTB_GOINGFORBALL he is after the
// ball, ACTB_DIVE / ACTB_LEAP his diving stage, ACTB_CALLING he calls for a
// fly ball, ACTB_NOPLAYS he can no longer make plays on this ball, ACTB_SAFECALL
// (a runner) a safe call was made for him on this play. Action-state words
// used by fielding: 0x20 catching, 0x40 taking the ball running, 0x80 diving,
// 0x100 leaping, 0x200 standing, 0x800 the ready crouch, 0x8000 fallen, bit 3
// the dive-catch set-up at a wall.
#pragma once
#include <cstdint>

struct FieldActor;

enum : uint32_t {
    ACTB_CAUGHT = 1u << 5,
    ACTB_GOINGFORBALL = 1u << 6,
    ACTB_DIVE = 1u << 14,
    ACTB_LEAP = 1u << 15,
    ACTB_CALLING = 1u << 24,
    ACTB_NOPLAYS = 1u << 25,
    ACTB_SAFECALL = 1u << 26,
};
enum : uint32_t {
    FACT_CATCHING = 0x20, FACT_TAKING = 0x40, FACT_DIVING = 0x80, FACT_LEAPING = 0x100, FACT_STANDING = 0x200,
    FACT_READY = 0x800, FACT_FALLEN = 0x8000, FACT_WALLSETUP = 0x8,
};
// Field jobs on a live ball.
enum : int32_t {
    JOB_CHASE = 0, JOB_RELAY = 1, JOB_COVER = 2,    // 2..5 cover home, first, second, third
    JOB_BACKUP = 6,                                 // 6..9 back up home .. third
    JOB_NONE = 10, JOB_COUNT = 11,
};
constexpr int32_t FIELD_NOBASE = 19;
// A person's holder throws with these held and the stick at a base.
constexpr uint32_t THROWBTN_NORMAL = 0x800, THROWBTN_HARD = 0x10;
// Fielding's action callbacks, ids 48..51 of AnimCallbacks, installed by
// FIELD_InitCatchTimers after the action table.
enum : uint32_t { CB_FIELD_FACETARGET = 56, CB_FIELD_CLEARTAGREADY = 57 };   // clear of the batter's 48..54
void FIELDER_FaceTargetBase(FieldActor *fielder);
int32_t FIELD_ErrorsOn();
extern int32_t FieldErrors;   // the errors option (1 on)
constexpr int32_t FIELD_CUTOFF = 10;

// ---- set-up (the loop's calls) ----
void FIELD_InitPositions();
void FIELD_BuildWallTable();
void FIELD_InitCatchTimers();
void FIELD_FreeCatchTimers();
void FIELD_Free();
// One entry of the catch-timing table, per catch kind 0..13.
struct CatchTimer {
    uint16_t time0, time1, frame0, frame1, time2, frame2, time4, frame4, time5, frame5;
    uint32_t seq;
};
static_assert(sizeof(CatchTimer) == 24);
constexpr int32_t FIELD_CATCHKINDS = 14;
const CatchTimer *FIELD_CatchTimer(int32_t kind);   // null before the set-up or outside 0..13
const int32_t *FIELD_BackupSpot(int32_t base);      // 0..4, null outside
const int32_t *FIELD_NextBaseSpot(int32_t base);    // 1..3, null outside
const int32_t *FIELD_BatterSpot(int32_t lefthanded);

// ---- the loop's periodic work ----
void FIELDER_PeriodicDecision();
void FIELDER_Choose();
void FIELDER_HolderThrowChoice();
void FIELD_AssignCovers();

// ---- queries ----
int32_t FIELDER_BaseAt(const FieldActor *actor);       // 1..4, 19 none
int32_t FIELDER_BaseAtSpot(const FieldActor *actor);   // 1..4, 19 none
int32_t FIELD_Direction(const int32_t from[3], const int32_t to[3]);
int32_t FIELDER_ThrowSpeed(const FieldActor *thrower);   // 16.16 field units a tick
void FIELD_HoldSpot(const int32_t position[3], int32_t base, int32_t out[3]);
int32_t FIELDER_Skill(const FieldActor *fielder);        // 0..255
int32_t FIELD_CardRating(const FieldActor *actor, int32_t field);   // a 0..99 card field as 0..255
int32_t FIELD_CardValue(const FieldActor *actor, int32_t field);
int32_t FIELDER_RosterId(const FieldActor *actor);       // -1 none
FieldActor *FIELD_Fielder(int32_t slot);                 // the fielding side's slot 0..9
FieldActor *FIELD_Holder();

// ---- stances and positioning ----
void FIELDER_Stand(FieldActor *fielder, int32_t facing);
void FIELDER_StandFacingBall(FieldActor *fielder);
void FIELD_PositionFielders(int32_t mode);   // 0 wind-up, 1 before a pitch, 2 ball in play, 3 runners moving
int32_t FIELDER_AllArrived();
void FIELD_AssignDefaultCovers();
void FIELD_ResetCovers();
void FIELD_TakeTheField();
int32_t FIELD_LeaveTheField(int32_t side);   // side 0, 1, 2 both; 1 when everyone has a path or is gone
int32_t FIELD_AllOffField();
int32_t FIELD_GatherWinners(int32_t side);
void FIELD_Celebrate(int32_t side);
void FIELD_IntroAnimations();
void FIELD_ReadyStance();
void FIELD_RelaxStance();
// The play machine's placing between pitches (skipfirst: the intro placed them).
void FIELD_PlaceFielders(int32_t skipfirst);

// ---- reaching the ball and the catch ----
int32_t FIELD_InterceptTime(const int64_t ball[2], const int64_t vel[2], const int64_t from[2], int32_t speed,
                            int32_t *meetx, int32_t *meetz);   // 16.16 ticks, -1 none
void FIELDER_RankForBall();
extern uint8_t BallReachOrder[3];   // 1 + actor number, 0 none
extern int16_t BallReachTicks[3];
FieldActor *FIELD_Chaser();
FieldActor *FIELD_RelayMan();
int32_t FIELDER_ComputeCatch(FieldActor *fielder, int32_t mode);   // 1 held
void FIELDER_Fumble(FieldActor *fielder);
int32_t FIELDER_CatchKind(const FieldActor *fielder, int32_t height);
int32_t FIELDER_GrabReach(const FieldActor *fielder);
void FIELDER_GrabBall(FieldActor *fielder);
void FIELD_TryGrabAll();
void FIELDER_CatchThrow();
// The catch roll's outcome against two thresholds (tests): 0 clean, 1
// rebound, 2 scatter, 3 miss.
int32_t FIELD_CatchOutcome(int32_t roll, int32_t p1, int32_t p2);

// ---- the holder and the throw ----
int32_t FIELD_ThrowClass(const int32_t from[3], int32_t facing, const int32_t to[3], int32_t lefthanded);
int32_t FIELDER_CanThrow(const FieldActor *fielder, int32_t kind);
int32_t FIELDER_ThrowTicks(FieldActor *fielder, const int32_t *from, int32_t base, int32_t forced);
int32_t FIELDER_CoverThrowTicks(FieldActor *fielder, int32_t base, int32_t forced);
int32_t FIELD_RunnerTicksToBase(FieldActor *runner, int32_t base);
int32_t FIELD_ChooseThrowBase();
void FIELDER_ThrowAim(FieldActor *thrower, FieldActor *receiver, int32_t out[3], int32_t speed, int32_t planonly);
void FIELDER_StartThrow(FieldActor *thrower, FieldActor *receiver, int32_t seq, int32_t speed, int32_t delay,
                        int32_t lookdelay, int32_t followup, int32_t motionspeed);
void FIELDER_Throw(int32_t base, int32_t running, const int32_t aim[3], FieldActor *receiver, FieldActor *thrower,
                   int32_t distance);
int32_t FIELDER_ChaseRunner(FieldActor *holder, const int32_t aim[3]);
void FIELDER_HolderDecide();
FieldActor *FIELD_Receiver(int32_t base);
// What the throw release asks: the aim at the target as the throw leaves
// the hand, and the throw's quality code (1 wild, 3 short).
void FIELDER_ThrowAim(const FieldActor *thrower, const FieldActor *target, int32_t speed, int32_t out[3]);
int32_t FIELDER_ThrowQuality();
// The speed the release launches at: the speed word of a throw fielding
// started for this thrower (used once), else his own throwing speed.
int32_t FIELDER_ReleaseSpeed(const FieldActor *thrower);

// ---- team play ----
int32_t FIELDER_CatchPointOnPath(FieldActor *fielder, int32_t out[3], int32_t recovery, int32_t lead);
void FIELD_MarkChaseStale();
struct ChaseEntry { int32_t slot, ticks, point[3]; };
const ChaseEntry *FIELD_RankChasers();        // nine entries, quickest first (points: FIELD_ChasePoint)
const int32_t *FIELD_ChasePoint(int32_t k);   // entry k's catch point, searched with no allowances
int32_t FIELD_JobPriorities(int32_t priority[JOB_COUNT], int32_t order[JOB_COUNT]);
void FIELD_AssignJobs(const int32_t priority[JOB_COUNT], const int32_t order[JOB_COUNT], int32_t mode,
                      int32_t job[9], int32_t catchpt[3], int32_t relaypt[3]);
void FIELD_RankCoversForBase(int32_t base, int32_t slots[9], int32_t ticks[9]);
void FIELD_NearestFielders(const int32_t point[3], int32_t n, FieldActor **out);
void FIELD_RunJobs();
int32_t FIELDER_GoForBall(FieldActor *fielder, int32_t second, const int32_t point[3]);
void FIELD_UpdateCovers();
void FIELD_CoverSteal();
int32_t FIELD_EstimateBallTicks(int32_t ticks[5], int32_t withchase[5]);
int32_t FIELD_InfieldExitFielder();
void FIELD_Collide();
int32_t FIELDER_Fall(FieldActor *fielder, int32_t kind);
void FIELD_TrotPositions();

// ---- dives, leaps and the person's fielder ----
int32_t FIELDER_DiveScale(int32_t speed);
int32_t FIELDER_DiveReach(int32_t speed);
int32_t FIELD_PathTicksTo(const int32_t point[3]);
int32_t FIELDER_CanDive(const FieldActor *fielder);   // the side and the skill let him dive by himself
int32_t FIELDER_DiveTiming(FieldActor *fielder, const int32_t point[3], int32_t distance, int32_t balltime);
int32_t FIELDER_WallAhead(FieldActor *fielder);
void FIELDER_Dive(FieldActor *fielder, int32_t keepfacing);
void FIELDER_Leap(FieldActor *fielder);
void FIELDER_Steer(FieldActor *fielder);
int32_t FIELDER_CanTag(const FieldActor *fielder, const FieldActor *runner);
void FIELD_HumanFielders();

// ---- tags, forces, collisions ----
void TAG_ForceCheck(FieldActor *holder);   // the force check (the movement and throw code call it)
void FORCE_Check();
void TAG_CheckAll();
void TAG_OnArrival(FieldActor *runner);
void TAG_Resolve(FieldActor *runner, int32_t out, int32_t base);
int32_t TAG_SlideDecision(FieldActor *runner);
int32_t TAG_TurnHolder(FieldActor *runner);
void COLLIDE_RunnerFielder(FieldActor *runner, FieldActor *fielder);
int32_t COLLIDE_Chance(const FieldActor *runner, const FieldActor *fielder);

// ---- the runners as fielding reads them ----
// Runner table entries 0 batter-runner, 1..3 the runners on first..third.
// A runner's base is standBase, his target base moveKind (14 going back).
FieldActor *FIELD_Runner(int32_t k);
int32_t FIELD_RunnerLive(const FieldActor *r);            // active and not out
FieldActor *FIELD_RunnerOnBase(int32_t base);             // the live runner whose base it is
FieldActor *FIELD_RunnerForcedAt(int32_t base);           // the live runner forced to it
FieldActor *FIELD_RunnerNextUnsafe(int32_t base);         // heading for it and not safe there
int32_t FIELD_RunnerIsSafe(const FieldActor *r);          // standing on his target base
int32_t FIELD_RunnerTarget(const FieldActor *r);          // 1..4, 14, 19
void FIELD_PutOut(FieldActor *runner);                    // the out and its record on the play

// ---- per-tick entry points for the play states ----
void FIELD_BallInPlayTick();   // a batted ball not yet held
void FIELD_LiveBallTick();     // the live ball after a fielder has it
// A thrown ball past its receiver (farther than this from him once it has
// arrived), or with none, is loose and is chased again.
constexpr int32_t FIELD_LOOSEREACH = 160;
void FIELD_LooseBallCheck();
void FIELD_PitchTick();        // the pitch in flight
void FIELD_NewPlay();          // clears the play's fielding record (each pitch)
void FIELD_ResetTicks();       // game start: the once-a-tick guards of the two ticks above
