// The ball: its flight one logic tick at a time (ground, mound and wall
// contact, drag toward the wind, spin, the knuckleball's wobble, gravity),
// launches as a throw, a batted ball or a pitch, the predicted path the
// fielders read, the ball-in-play tick with fair and foul and the
// infield-fly call, and the pitch tick. Units: field units of 1/16 foot,
// home plate at the origin, y up, first base along +z, third along -x;
// precise values 16.16, velocities per tick (60 ticks a second), angles
// 65536 to the turn. The state lives in GameArea.ball and GameArea.timing.pitch.
#pragma once
#include <cstdint>

struct FieldActor;
struct BallState;

// 16.16 product rounded by the discarded part's top bit.
inline int32_t FX_Mul(int32_t a, int32_t b) { return int32_t((int64_t(a) * b + 0x8000) >> 16); }

constexpr int32_t BALL_GRAVITY = -33554432;              // -512 field units/s^2, 16.16
constexpr int32_t BALL_GRAVITYTICK = BALL_GRAVITY / 3600; // -9320 per tick^2
constexpr int32_t BALL_CATCHHEIGHT = 0x600000;           // 6 ft, 16.16
constexpr int32_t BALL_PATH = 180;

// Contact bits of BALL_MoveStep.
enum : int32_t {
    CONTACT_WALLFACE = 0x01, CONTACT_OVERWALL = 0x02, CONTACT_ROLL = 0x20, CONTACT_GROUND = 0x40,
    CONTACT_SOLID = 0x80, CONTACT_SOFT = 0x100,
};

// The park's surface and air: ground normal and tangential terms, rolling
// factor, drag (16.16).
struct ParkPhysicsRow {
    int32_t c0, c1, c2, d1, d2;
};
constexpr int32_t PARK_PHYSICSROWS = 36;
extern const ParkPhysicsRow ParkPhysicsTable[PARK_PHYSICSROWS];
struct ParkPhysicsRecord {
    int32_t c0, c1, c2, drag;
};
extern ParkPhysicsRecord ParkPhysics;
// Copies the park's row; night games (conditions 0, 1) use d2 as the drag.
void BALL_SetParkPhysics(int32_t park, int32_t conditions);

// Difficulty (gameplay bits 9-10) and computer skill (bits 11-12) hold 0..3;
// the tables have three entries, so every read goes through this clamp.
int32_t BALL_Setting3(const int32_t (&table)[3], int32_t setting);
int32_t BALL_Difficulty();
int32_t BALL_Skill();
// The control skill level 0..2 of a side, which the fielders' reach and
// hurry, the runners' hurry and the computer batter read: a side a person
// plays has his difficulty; the computer's side 2 minus the computer skill,
// so its easiest setting plays like a person's hardest (level 2) and its
// hardest like a person's easiest (level 0; a skill of 3 counts as 2).
int32_t BALL_ControlSkill(int32_t side);

// ---- state and flight ----
void BALL_Reset();                               // the ball block at game start
void BALL_Reset(const int32_t point[3], int32_t active);
void BALL_GiveTo(FieldActor *actor);
void BALL_ClearMotion();
void BALL_Stop(int32_t withsound);
// speed in whole field units a tick (0 means 5)
void BALL_Launch(const int32_t from[3], const int32_t to[3], int32_t speed, int32_t kind = 0);
void BALL_LaunchBatted(const int32_t point[3], int32_t speed, int32_t heading, int32_t elevation);
void BALL_TossRandom(const int32_t from[3], int32_t speed, int32_t heading);
void BALL_Rebound();
void BALL_Scatter();
// live: the real ball (stops it, sounds); else a prediction's copy.
int32_t BALL_MoveStep(int32_t p[3], int32_t v[3], int32_t s[3], int32_t walltest, int32_t live);
// mode 0 gravity only, 1 batted (wind, drag, spin), 2 pitch (with the pitch's gravity).
struct BallWobble;
void BALL_AirStep(int32_t v[3], int32_t s[3], BallWobble *wobble, int32_t mode);
int32_t BALL_Bounce(int32_t v[3], const int32_t n[3], int32_t *s, const int32_t c[4]);
void BALL_Reflect(int32_t v[3], const int32_t *n, int32_t a, int32_t b);
int32_t BALL_SolveThrow(int32_t distance, int32_t rise, int32_t speed, int32_t *h, int32_t *v);
int32_t BALL_ThrowArrival(const int32_t target[3], int32_t limit, int32_t *ticks);
int32_t BALL_ThrowRange(int32_t speed);   // speed 16.16 per tick: the capped throw's flat range
void BALL_UpdateSpeed();
int32_t BALL_SpeedMph();

// ---- prediction ----
int32_t BALL_PredictLanding();
void BALL_UpdateLandingMark(int32_t resweep);
void BALL_ResetPath();
void BALL_FillPath();
void BALL_PathPointAt(int32_t n, int32_t out[3]);
void BALL_PositionAfter(int32_t out[3], int32_t n);

// ---- the ball in play ----
void BALL_InPlay();
void BALL_CarryHeld();        // a held ball sits 3 ft up at the holder
void BALL_SettleInfieldFly();
// The umpire's infield-fly call puts the batter out; the runners connect it.
extern void (*BALL_InfieldFlyCall)(FieldActor *batter);

// ---- pitches ----
// What the at-bat code hands over with a pitch.
struct PitchOrder {
    int32_t type;               // 0..7
    int32_t speed;              // whole field units per tick: (mph - 16) x 25 / 64
    int32_t rating;             // the pitcher's rating of the type, 0..255
    int32_t fatigue;            // 16.16, 1.0 rested
    int32_t lefthanded;
    int32_t rosterid;
};
int32_t BALL_PitchSpeedValue(int32_t mph);
void BALL_StartPitch(const int32_t release[3], const int32_t target[3], const PitchOrder &order);
void BALL_PitchMovement(const PitchOrder &order);
int32_t BALL_PitchSimTo(const int32_t aim[3], int32_t out[3]);
int32_t BALL_PlateCrossing(int32_t out[3]);
void BALL_Update();
void BALL_PitchSteer();
// The batter's pitch reaction, called when the location is known; none by default.
extern void (*BALL_PitchReaction)();

// The ticks a flying ball has left to its catch point (0 while held or lying)
// and where it comes down.
int32_t BALL_FlightTicks();
void BALL_CatchPoint(int32_t out[3]);

// ---- tossed bat ----
void BAT_TossClear();
void BAT_TossUpdate();
void BAT_TossStart(FieldActor *batter);   // the bat leaves the batter's hands
