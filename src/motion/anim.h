// Motion playback: the animation head every figure on the field begins with,
// starting sequences on it, advancing them once per logic tick (events, end
// callbacks, queued sequences), evaluating the pose of a frame from the keys
// (root travel moves the figure), and the skeleton build whose joint
// positions the game logic asks for. All of it runs on the main thread,
// inside the logic tick; drawing keeps its own copies and never calls the
// operations that change a head.
#pragma once
#include <cstddef>
#include <cstdint>

#include "motion/motionfile.h"

// animFlags bits.
enum : uint32_t {
    ANIMF_LOOP = 1u << 0,
    ANIMF_TRAVEL = 1u << 1,
    ANIMF_DONE = 1u << 2,
    ANIMF_INPLACE = 1u << 3,
    ANIMF_FROZEN = 1u << 4,
    ANIMF_BAT = 1u << 6,
    ANIMF_MIRROR = 1u << 9,
    ANIMF_CATCHER = 1u << 10,
    ANIMF_FIELDING = 1u << 11,
    ANIMF_HOLDER = 1u << 12,
    ANIMF_ROLEBITS = 0xFu << 9,
    ANIMF_SEQUENCEBITS = 0x1FFu | 0x7u << 13,   // copied from the record's flag word
};

// The figure kinds a head belongs to, and the joint runs of the "AnimAngles"
// arrays: 20 field actors, then the 4 umpires.
constexpr int32_t ANIM_FIELDACTORS = 20;
constexpr int32_t ANIM_UMPIRES = 4;
constexpr int32_t ANIM_FIGURES = 2;
constexpr int32_t ANIM_RUNS = ANIM_FIELDACTORS + ANIM_UMPIRES;
constexpr uint32_t ANIM_NORUN = 0xFFFFFFFF;

// The head-morph cue slot.
struct AnimCueSlot {
    int32_t cueSet;
    int32_t preview[2];
    int16_t cueScript, cueStep;
    int16_t cueSavedScript, cueSavedStep;
    uint32_t cueCursor[4];      // token-script cursor
    uint8_t cueState;
    int8_t cueTarget;
    uint16_t cueRate;
    int32_t cueTimer;           // 16.16
    int32_t cueAcc;             // 16.16
};
static_assert(sizeof(AnimCueSlot) == 48);

// The shared head. It lives inside the saved game area, so nothing in it is
// an address: the figure words name the record by number, the callback by
// its id in AnimCallbacks, the skeleton by its descriptor, the joint arrays
// by the run in "AnimAngles", the events by an index into the sequence's
// list. A restore re-poses every figure (lastSeq, lastFrame -1, poseDirty 1)
// and the word positions of those fields are part of the saved layout.
struct AnimHead {
    uint32_t player;            // 1 + field-actor number for a field actor, else 0
    uint32_t umpire;            // 1 + umpire number for an umpire, else 0
    uint32_t figure;            // 1 + figure number for a spare figure, else 0
    uint32_t animFlags;
    int32_t seq;                // -1 none
    int32_t facing;             // 0..1023
    int32_t frame;
    int32_t framePos;           // 16.16
    AnimCueSlot cue;
    uint32_t spare0[2];
    int32_t callbackFrame;      // frame of the deferred action, 0 at the end, -1 none
    uint32_t endCallback;       // id in AnimCallbacks, 0 none
    int32_t queuedSeq, queuedFacing, queuedScale;   // 9999 none; scale 16.16
    int32_t speed;              // 16.16
    int32_t girthScale, heightScale;
    int32_t scale;              // 16.16 travel scale
    int32_t lastSeq, lastFrame;
    uint32_t skeleton;          // descriptor 0..2
    int16_t rootOffset[3];      // 1/128 field unit
    int16_t spare1;
    uint32_t jointAngles, jointPos;   // joint run in "AnimAngles", ANIM_NORUN none
    uint32_t instance[2];       // the scene's; the logic never reads them
    uint32_t spare2[2];
    int32_t poseDirty;
    int32_t builtFacing;
    int32_t builtPos[3];
    int32_t builtMirror;
    uint32_t jointMatrix, jointRotation;   // joint run, as jointAngles
    uint8_t blendFlags;         // bit 1 between keys, bit 7 steps computed
    uint8_t spare3;
    int16_t frameTotal;
    int16_t keyIndex;           // last decoded key, -1 none
    uint16_t stepCount, stepLimit;
    int16_t rootStep[3];
    int16_t keyRoot[3];
    int16_t spare4;
    int16_t jointSteps[MOTION_MAXJOINTS][3];
    int16_t keyAngles[MOTION_MAXJOINTS][3];
    int32_t keyFrame;           // frame at which the last decoded key ends
    int32_t travelPos[2];       // 16.16 x and z
    int32_t travelStep[2];
    uint16_t matchupId;
    uint8_t lookFlags;          // bit 2 the head follows headAngles
    uint8_t spare5;
    int16_t headAngles[4];      // -9999 in any of the first three: no look target
    int16_t headBase[3];
    int16_t spare6;
    int32_t lookTarget[3];
    int32_t lookMode, lookTick;
    uint16_t eventNext;         // index of the next pending event of the sequence
    uint16_t eventCount;        // events left
    int32_t pos[3];             // field units
    int32_t keyStart;           // frame at which the last decoded key starts
    int32_t keyEndPos[2];       // with travel: x and z where the last decoded key ends
    uint32_t starts;            // counts starts, so an event that restarts the figure stops the rest
    // The key cache belongs to this sequence and was last evaluated at this
    // frame. They are kept apart from lastSeq/lastFrame, which a restore
    // clears to re-pose the figure: the cache, and so the pose and any root
    // travel, carry on exactly where the saved game was.
    int32_t cacheSeq, cacheFrame;
    int16_t startAngles[MOTION_MAXJOINTS][3];   // the pose a key's steps start from
    int16_t startRoot[3];
    uint8_t rest[744 - 690];
};
static_assert(sizeof(AnimHead) == 744);
// Word positions the in-progress save's restore relies on.
static_assert(offsetof(AnimHead, endCallback) == 4 * 23);
static_assert(offsetof(AnimHead, lastSeq) == 4 * 31 && offsetof(AnimHead, lastFrame) == 4 * 32);
static_assert(offsetof(AnimHead, skeleton) == 4 * 33 && offsetof(AnimHead, poseDirty) == 4 * 42);
static_assert(offsetof(AnimHead, jointAngles) == 4 * 36 && offsetof(AnimHead, jointPos) == 4 * 37);
static_assert(offsetof(AnimHead, jointMatrix) == 4 * 48 && offsetof(AnimHead, jointRotation) == 4 * 49);

// ---- what playback asks of the game ----

// Deferred actions and end callbacks, by id (0 = none); the ball game fills
// the table with its actions at start-up. An id with no routine does nothing.
constexpr uint32_t ANIM_CALLBACKS = 64;
using AnimCallback = void (*)(AnimHead *actor);
extern AnimCallback AnimCallbacks[ANIM_CALLBACKS];

// The game's answers to playback. Every entry may be null: then no event
// handler runs, no wall stops travel, the menu is closed, the role bits stay.
struct AnimHooks {
    void (*event)(AnimHead *actor, int32_t id);        // one frame event, in order
    int32_t (*menuopen)();
    int32_t (*wallcrossed)(const int32_t from[3], const int32_t to[3]);
    uint32_t (*rolebits)(const AnimHead *actor);       // ANIMF_ROLEBITS of a field actor
    void (*queuedstart)(AnimHead *actor, int32_t seq); // after a queued sequence started
    void (*look)(AnimHead *actor);                     // the look step, when the look bit is set
    void (*clearmarks)(AnimHead *actor);               // a field actor's motion marks, at each start
};
extern AnimHooks AnimGame;
// The tick step R of an advance: the loop keeps it at 1 inside logic ticks.
extern int32_t AnimTickStep;

// ---- the joint arrays ----

// One joint's entries in the four "AnimAngles" arrays.
struct AnimJointAngles { int16_t a[4]; };      // three angles, 8192 per turn
struct AnimJointPos { int16_t p[4]; };         // quarter field units
struct AnimJointMatrix { float m[12]; };       // 3 x 3 rows, then the position

// Reserves "AnimAngles" with runs of 20 joints for the field actors and
// umpirejoints for each umpire; false when it cannot be reserved.
bool ANIM_ReserveJoints(int32_t umpirejoints);
void ANIM_FreeJoints();
// The first entry of a run and its joint count; null and 0 for ANIM_NORUN
// or a run the arrays do not hold.
AnimJointAngles *ANIM_RunAngles(uint32_t run, int32_t *joints);
AnimJointPos *ANIM_RunPos(uint32_t run);
AnimJointMatrix *ANIM_RunMatrix(uint32_t run);
AnimJointMatrix *ANIM_RunRotation(uint32_t run);
uint32_t ANIM_PlayerRun(int32_t actor);     // field actor 0..19
uint32_t ANIM_UmpireRun(int32_t umpire);    // umpire 0..3

// Sets a head to the state of no sequence: identity words, scales (16.16),
// the joint run, every motion field at its start value.
void ANIM_ResetHead(AnimHead *h, uint32_t player, uint32_t umpire, uint32_t figure, int32_t heightscale,
                    int32_t girthscale, uint32_t run);

// ---- playback ----

constexpr int32_t ANIM_KEEPFACING = 1024;
constexpr int32_t ANIM_SPEED1 = 0x10000;
constexpr int32_t ANIM_QUEUEBASE = 0x3e80000;   // queue factor meaning exactly the height scale

// Starts a sequence (facing 1024, frame < 0, speed <= 0, scale <= 0 keep the
// present value). Does nothing while frozen, and for an id that names no
// loaded sequence, one with no frames, or one whose joints do not fit the
// head's run. 1 when it started.
int32_t ANIM_Start(AnimHead *h, int32_t seq, int32_t facing, int32_t frame, int32_t speed, int32_t scale);
int32_t ANIM_Play(AnimHead *h, int32_t seq, int32_t facing, int32_t frame);
int32_t ANIM_PlaySpeed(AnimHead *h, int32_t seq, int32_t facing, int32_t frame, int32_t speed);
int32_t ANIM_PlayScaled(AnimHead *h, int32_t seq, int32_t facing, int32_t frame, int32_t factor);
void ANIM_QueueNext(AnimHead *h, int32_t seq, int32_t facing, int32_t factor);
void ANIM_SetFrame(AnimHead *h, int32_t frame);
// Installs a deferred action: callback id at frame (0 = at the end).
void ANIM_SetCallback(AnimHead *h, uint32_t id, int32_t frame);

// One logic tick of the head's sequence: frame events in order, the end
// callback, the queued sequence.
void ANIM_Advance(AnimHead *h);
// Evaluates the pose of the present frame when sequence or frame changed
// (root travel moves pos unless a wall is crossed or the menu is open), then
// the look step.
void ANIM_UpdatePose(AnimHead *h);
// Builds the skeleton at position with the mirror flag: 1 when joint data
// changed, 0 when nothing moved or the head has no joints.
int32_t ANIM_JointPoints(AnimHead *h, const int32_t position[3], int32_t mirror);
// Places only the given joints (and their ancestors) where a full build would,
// for a caller that reads a few joints and then changes the pose: the head is
// left marked dirty, so the next full build starts afresh.
void ANIM_JointPointsFor(AnimHead *h, const int32_t position[3], int32_t mirror, const int32_t *wanted,
                         int32_t count);
// The joint's world position in field units after updating the pose and
// building the skeleton; angles (three i16) on request. False for a joint the
// head's skeleton lacks (out is then the head's position).
bool ANIM_JointWorld(AnimHead *h, int32_t joint, int32_t out[3], int16_t *angles);
bool ANIM_JointPos(AnimHead *h, int32_t joint, int32_t out[3]);
// A skeleton built from the head's present pose into buffers of the caller's,
// leaving the head and the logic's joint arrays as they are (the picture
// builds its figures where it draws them): the joint count, 0 when the head
// has no joints.
struct AnimJointBuild {
    int32_t joints;
    AnimJointAngles angles[MOTION_MAXJOINTS];
    AnimJointPos pos[MOTION_MAXJOINTS];
    AnimJointMatrix matrix[MOTION_MAXJOINTS];
    AnimJointMatrix rotation[MOTION_MAXJOINTS];
};
int32_t ANIM_BuildInto(const AnimHead *h, const int32_t position[3], int32_t mirror, AnimJointBuild *out);
// The joint from the last build, without posing or building again.
bool ACTOR_JointPosBuilt(const AnimHead *h, int32_t joint, int32_t out[3]);

// ---- timing, on the 600 base ----
int32_t ANIM_FramesToTime(int32_t seq, int32_t factor, int32_t n);
int32_t ANIM_ActorFramesToTime(const AnimHead *h, int32_t n);
int32_t ANIM_TimeLeft(const AnimHead *h);
int32_t ANIM_EventFrame(int32_t id, int32_t seq);    // 0 when the sequence has no such event
int32_t ANIM_EventTime(int32_t id, int32_t seq);
int32_t ANIM_TimeToEvent(const AnimHead *h, int32_t id, int32_t seq);
// The whole sequence's ground travel turned to facing and scaled (x negated
// when mirrored); y 0.
void ANIM_SequenceTravel(int32_t seq, int32_t facing, int32_t scale, int32_t out[3], int32_t mirror);
void ANIM_SequenceOffset(int32_t seq, int32_t *x, int32_t *z);

// 16.16 product rounded to nearest (bit 15 of the dropped part rounds up).
inline int32_t ANIM_Mul16(int32_t a, int32_t b) {
    int64_t p = int64_t(a) * b;
    return int32_t((p >> 16) + ((p >> 15) & 1));
}
