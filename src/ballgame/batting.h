// Batting: the swing timing tables read from the swing motions, the contact
// box and the contact samples, the swing control of a person and of the
// computer batter, the batter's actions from coming up to the plate until
// he runs or is out, and the contact that turns a met pitch into a batted
// ball of one of six kinds.
#pragma once
#include <cstdint>

#include "ballgame/batmath.h"

struct FieldActor;
struct AnimHead;

// ---- swing timing tables (one block "SwingTimers" a game) ----

// One swing motion's timings: times in ticks and frames of its events 6
// (the bat may meet the ball), 7 (it no longer can), 8 (the computer's
// commit point), 9 (the last moment to check the swing) and 11 (the batter
// may run).
struct SwingTimer {
    uint16_t t6, t9, t8, t7, tmid;
    uint16_t f6, f7, f8, f9, f11;
    uint16_t motion;
};
static_assert(sizeof(SwingTimer) == 22);
constexpr int32_t SWING_RECORDS = 8;          // 176 bytes
constexpr int32_t SWING_BUNTRECORD = 6;

void BATTING_BuildSwingTimers();
void BATTING_FreeSwingTimers();
void BATTING_Free();
// Record k (0..7), null while the table is not built or k is out of range.
const SwingTimer *BATTING_SwingTimerRecord(int32_t k);
// The middle time of the swing kind 1..5 at height 0..2 (0 when not built).
int32_t BATTING_SwingMiddle(int32_t kind, int32_t height);
// The record index for a swing kind at the present swing height; the
// batter's FieldActor::swingTimers holds 1 + it.
int32_t BATTING_SwingRecord(int32_t kind);

// ---- the contact box and the samples ----

void BATTING_ZoneDefaults();        // the box of a plain swing, offsets 0
void BATTING_SetContactBox();
void BATTING_ClearBoxOffset();
// The swing's own timing -1..1 (16.16), 999.0 when not in the contact part
// of a swing motion.
constexpr int32_t BATTING_NOTIMING = 999 << 16;
int32_t BATTING_SwingTiming();
int32_t BATTING_TakeContact();      // 1 when a sample was taken
// Which batter's box a point is in (0 none, 1 the right-handed batter's, 2
// the left-handed one's), and the box test's bits for the mouse.
int32_t BATTING_BoxAtPoint(const int32_t point[3]);
uint32_t BATTING_BoxBits(const int32_t point[3]);
void BATTING_AimFromContact();
// The batting-aim option of the game options (the front end sets it).
extern uint8_t BattingAimOption;

// The two-sided spread of t in -1..1 (16.16) around mid toward low and high.
int32_t BATTING_Spread(int32_t t, int32_t low, int32_t high, int32_t mid);
// Where x lies from mid toward the larger (+) or the smaller (-) of a, b.
int32_t BATTING_Phase(int32_t x, int32_t a, int32_t b, int32_t mid);
// 0..3: the rounded mean of n 3-bit draws, minus 3, absolute (n at least 1).
int32_t BATTING_Deviation(int32_t n);

// The contact's samples, 16.16: lateral (0 the side nearer the batter) and
// vertical (0 the box's bottom) qualities, timing quality ((value + 1) / 2),
// the timing value -1 late .. 1 early, and the sweet-spot offset -1..1.
struct ContactSamples {
    int32_t lateral, vertical, timing;
    int32_t value, sweet;
};
extern ContactSamples BattingSamples;

// ---- swing control ----

// The controls' button bits in ControllerRecord::held / pressed that the
// batter reads: swing, bunt and power swing on three action buttons, the
// first modifier held to move in the box, the two shoulder modifiers to
// turn.
enum : uint32_t {
    BATBTN_SWING = 0x800,
    BATBTN_POWER = 0x10,
    BATBTN_BUNT = 0x40,
    BATBTN_MOVE = 0x1000,
    BATBTN_TURNLEFT = 0x200,
    BATBTN_TURNRIGHT = 0x400,
};

// The pitch in flight as the batter meets it, each tick: 0 nothing yet, -1
// it reached the catcher untouched, 1 contact (the caller runs the contact).
int32_t BATTING_Swing();
int32_t BATTING_StartSwing();
int32_t BATTING_SwingKind();
int32_t BATTING_MomentumStep(int32_t step);
// The computer batter's perceived speed of a pitch (16.16 field units a
// tick): fooled by a pitch faster or slower than his side has been seeing.
int32_t BATTING_CpuTiming(int32_t step, int32_t speed);
void BATTING_SwingHeight();
void BATTING_ResetSwing();
void BATTING_MoveInBox();
int32_t BATTING_PlateHeight();
void BATTING_ClearSwing();          // the per-pitch swing bytes
// The computer manager's orders for the coming pitch (GameStatus::mgrorder,
// mgrswing, mgraimv, mgraimh) become the batter's: the order (9 always
// misses, 10 takes), its swing kind (3 squares to bunt), the aim and the
// hit-and-run. For a side a person bats for (computer 0) they are cleared:
// his own buttons decide.
void BATTING_TakeOrders(int32_t computer);

// ---- batter actions ----

// The batter's action word (FieldActor::action).
enum : uint32_t {
    BAT_READY = 0x1, BAT_SQUARING = 0x2, BAT_HOLDBUNT = 0x4, BAT_PULLBACK = 0x8, BAT_SWINGING = 0x10,
    BAT_CHECKED = 0x20, BAT_TAKING = 0x40, BAT_SETUP = 0x80, BAT_HIT = 0x400, BAT_COMINGUP = 0x800,
    BAT_OUT = 0x1000, BAT_WAITING = 0x2000, BAT_STEPPINGOUT = 0x4000, BAT_REACTING = 0x8000,
    BAT_STRUCKOUT = 0x10000, BAT_CONTACT = 0x40000,
};
// The batter's callbacks, by id in AnimCallbacks (a range the other
// actions leave free).
enum : uint32_t {
    CB_BAT_BACKTOSTANCE = 48, CB_BAT_STEPOUTCHOICE, CB_BAT_WAITENDED, CB_BAT_RECOVERY, CB_BAT_BUNT,
    CB_BAT_PULLBACK, CB_BAT_SWINGENDED, CB_BAT_LAST = CB_BAT_SWINGENDED,
};
void BATTING_InstallCallbacks();

void BATTING_SetAction(int32_t kind);
void BATTING_BatterUp();
int32_t BATTING_BatterArrived();
int32_t BATTING_BatterReady();
int32_t BATTING_InPlace();
void BATTING_PitchReaction();
int32_t BATTING_SettleAfterPitch();
void BATTING_HitByPitch();
int32_t BATTING_StruckOut();
// The stance sequence of a row (0 ready, 1 set-up, 2 recovery, 3 wait) for
// the at-bat's stance index; the stance facing.
int32_t BATTING_StanceSeq(int32_t row);
int32_t BATTING_StanceFacing();

// ---- contact ----

// Batted-ball kinds (GameStatus::contactkind, 0 before the contact).
enum : uint8_t {
    BATTED_NONE = 0, BATTED_FLY, BATTED_LINE, BATTED_GROUND, BATTED_POPUP, BATTED_BUNT, BATTED_CHOPPER,
};

// Judges the samples against the batter's windows and chooses kind, speed
// (whole field units a tick), heading (65536ths of a turn from the first-base
// line toward third) and elevation.
void BATTING_Windows(int32_t *lateral, int32_t *vertical, int32_t *timing);
uint8_t BATTING_Contact(int32_t *speed, int32_t *heading, int32_t *elevation);
// The batted ball's spin (GameArea.ball.spin) from the launch elevation and
// heading: back- or topspin by the elevation's distance from the aim, side
// spin by the batter's power and where across the bat the ball was met.
void BATTING_BattedSpin(int32_t elevation, int32_t heading);
// The whole contact: the kind chosen and the ball launched from the plate.
void BATTING_ContactLaunch();
