// The ball game's state area: one statically placed record that holds a game
// in progress, saved and restored whole by the in-progress and game saves.
// So that a saved area means the same in every build and a crafted save can
// point nowhere, every field that refers to something is a 32-bit offset
// from the start of the area (0 = none) or an index, read through the
// accessors below, which check it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "data/playerdb.h"
#include "data/stats.h"
#include "motion/anim.h"

constexpr int32_t GAME_SIDES = 2;
constexpr int32_t GAME_ROSTER = 25;      // roster slots per side
constexpr int32_t GAME_PITCHERS = 18;    // pitcher slots per side
constexpr int32_t GAME_FIELDSLOTS = 10;

// A player on the field: the animation head (motion/anim.h), then the ball
// game's own fields. Fields that name another record or a routine hold an
// offset into the area, an index or an id, as the area's comment says.
struct Waypoint {               // one leg of a move order
    int32_t action;
    int32_t x, y, z;            // y 999 marks the last waypoint
    int32_t kind;
    int32_t legTicks;
    int32_t facing;
};
static_assert(sizeof(Waypoint) == 28);
constexpr int32_t ACTOR_WAYPOINTS = 20;

struct FieldActor {
    AnimHead anim;
    uint32_t status;            // bit 15 side (0 home, 1 visitors), bits 16..20 roster slot, 21..23 line-up value
    uint8_t position;           // fielding slot 0..9 (catcher .. right, tenth), also the number texture
    uint8_t base;               // 1..3
    uint8_t onbase;
    uint8_t spare;
    uint32_t card;              // offset of the side's PlayerCard of the roster slot
    int32_t moveTarget[3];      // end of the move order
    int32_t velocity[3];        // 16.16 per tick
    int32_t fixedPos[3];        // 16.16 exact position
    uint32_t controller;        // 1 + controller number steering him, 0 = the computer
    int32_t runSpeed;           // 16.16 field units per tick
    int16_t gaitSeq, moveTicks;
    int16_t hurry;
    uint8_t reactDelay;
    uint8_t startBase;          // runner: the base he held when the play began
    uint8_t originBase;         // runner: the base he held when the ball was put in play
    uint8_t standBase;          // runner 0..4 (5 dugout); fielder: finished move kind, 19 moving
    uint8_t moveKind;
    uint8_t lastBase;
    uint32_t flagsA;            // the Parts' flag word A (batter, running, reach, pace, slides, out ...)
    uint32_t flagsB;            // flag word B (calls, speed override, tag posture, diving, run state ...; fielding's bits: fielding.h)
    uint8_t statLine[6];        // the statistics-line overlay's; 0xff at game start
    uint8_t spare2[2];
    uint32_t action;            // one-hot stage bits of his role; 0x200 standing, 0x8000 fallen
    int32_t alignment;
    uint16_t motionMarks;       // set by animation events, cleared at each start
    uint16_t runStart;
    uint8_t atBat;              // bit 0 stepped out this at-bat
    uint8_t moveFlags;          // order active; stop at first; trot finishing
    uint8_t flags;              // bit 4 set by a restore
    uint8_t spare3;
    uint16_t catchFirst, catchLast;   // catch window frames of the motion
    uint32_t swingTimers;       // 1 + his SwingTimers record, 0 none
    int32_t gait;               // gait of the current leg 0..10
    int32_t legStart[3];
    int32_t stagedTarget[3];
    uint32_t arriveCallback;    // id in AnimCallbacks, called once at arrival; 0 none
    int32_t legTicks;
    int32_t wayIndex, wayCount, prevLegTicks;
    Waypoint waypoints[ACTOR_WAYPOINTS];
    uint8_t runnerrest[64];     // base running's own per-runner fields
    uint8_t fieldrest[32];      // the between-pitches and alignment fields
    uint8_t rest[2148 - 1460 - 96];
};
static_assert(sizeof(FieldActor) == 2148);
static_assert(offsetof(FieldActor, status) == 744 && offsetof(FieldActor, flags) == 842);
static_assert(offsetof(FieldActor, waypoints) == 900);

inline int32_t ACTOR_Side(const FieldActor *a) { return int32_t(a->status >> 15 & 1); }
inline int32_t ACTOR_RosterSlot(const FieldActor *a) { return int32_t(a->status >> 16 & 0x1F); }
inline void ACTOR_SetSideSlot(FieldActor *a, int32_t side, int32_t slot) {
    a->status = (a->status & ~0x1F8000u) | uint32_t(side & 1) << 15 | uint32_t(slot & 0x1F) << 16;
}

struct UmpireActor {            // home, first, second, third
    AnimHead anim;
    uint16_t visible;           // nonzero: advanced, posed and drawn; cleared at game over
    uint16_t signal;            // 0 idle, 1 signalling
    uint8_t rest[12];
};
static_assert(sizeof(UmpireActor) == 760);

struct SpareFigure {            // stepped and posed only while active is set; nothing sets it
    AnimHead anim;
    uint8_t active;
    uint8_t rest[15];
};
static_assert(sizeof(SpareFigure) == 760);

// A player's three records in the game (GameBattingTable slot).
enum : int32_t { GAMEREC_SEASON = 0, GAMEREC_GAME = 1, GAMEREC_PLAYOFF = 2 };
struct GameBattingSlot {
    BattingRecord record[3];    // the season record, this game's, the playoff record
    uint32_t flags;             // bit 0: the player has appeared in this game
};
static_assert(sizeof(GameBattingSlot) == 628);
struct GamePitchingSlot {
    PitchingRecord record[3];
};
static_assert(sizeof(GamePitchingSlot) == 828);

using GameBattingTable = GameBattingSlot[GAME_SIDES][GAME_ROSTER];
using GamePitchingTable = GamePitchingSlot[GAME_SIDES][GAME_PITCHERS];
static_assert(sizeof(GameBattingSlot[GAME_ROSTER]) == 15700);      // the side stride
static_assert(sizeof(GamePitchingSlot[GAME_PITCHERS]) == 14904);

// Role pointers, as offsets of field actors.
struct RolePointers {
    uint32_t fielding, batting;  // first actor of each side's ten
    uint32_t holder, pitcher, batter;
    uint32_t catcher, first, second, third, shortstop, left, centre, right;
};
static_assert(sizeof(RolePointers) == 52);

// The knuckleball's wobble: direction angle, ticks to the next change,
// amplitude (16.16), index of the next of 16 random values.
struct BallWobble {
    int32_t angle, left, amplitude, index;
    uint16_t values[16];
};
static_assert(sizeof(BallWobble) == 48);

// The one ball. Points are x, y, z; "precise" values are 16.16 (65536 =
// one field unit), the rest whole field units. Velocities are per logic tick.
enum : uint8_t { BALLKIND_LOOSE = 0, BALLKIND_BATTED = 1, BALLKIND_PITCHED = 2 };
struct BallState {
    int32_t pos[3];             // precise position >> 16, rewritten after every step
    int32_t launch[3];          // where the current flight began
    int32_t catchpt[3];         // throw: its target; batted: where it comes down through 6 ft (else first touch)
    int32_t wallcross[3];       // last predicted point inside the wall before it passes over (0 none)
    int32_t marker[3];          // the landing marker, y 0
    int32_t prev[3];            // position before this tick's steps
    int32_t precise[3];         // 16.16
    int32_t vel[3];             // 16.16 per tick
    int32_t plate[3];           // where a pitch will cross the plate plane
    int32_t spin[3];            // 16.16
    int32_t speed;              // launch speed, then the current speed
    BallWobble wobble;          // knuckleball
    int16_t countdown;          // ticks to the catch point or the plate
    int16_t flighttime;         // the countdown at launch
    int16_t sincelaunch;
    int16_t distance;           // launch to target (throw), home to catch point (batted)
    int16_t throwspeed;         // the throw being made, field units per tick (set by fielding)
    uint8_t markeronwall, catchfound, active, moving, airborne, overwall;
    int16_t wallheight;         // height at which it passed over the wall
    uint8_t hitwall;
    uint8_t kind;               // BALLKIND_...
    uint8_t pastbases;          // fair beyond 90 ft: can no longer roll foul
    uint8_t foul;
    uint8_t landings;           // ground contacts, counting stops at 3
    uint8_t infieldfly;         // 0 a call is pending, 1 not (or made)
    int32_t path[180][3];       // the predicted path, 16.16 per tick
    int32_t pathbase;           // ticks since launch of sample 0
    // The prediction's own stepping state, kept here so a restored game
    // predicts on exactly.
    int32_t simprecise[3], simvel[3], simspin[3];
    int16_t simticks;
    uint8_t simwaiting, simlanded;
};
static_assert(offsetof(BallState, speed) == 120 && offsetof(BallState, countdown) == 172);
static_assert(offsetof(BallState, infieldfly) == 195 && offsetof(BallState, path) == 196);
static_assert(sizeof(BallState) == 2400);

// The pitch in flight: what the at-bat chose, the per-pitch results and
// the steering of a live pitch, and the throw-quality code of a throw.
struct PitchState {
    uint8_t live;               // the pitch-live byte
    uint8_t zonepassed;         // the ball has been inside the strike zone
    uint8_t location;           // location code of the pitch
    uint8_t hitbypitch;         // 0 none, 1 hit, 2 close call
    uint8_t type;               // pitch type 0..7
    uint8_t rating;             // the pitcher's rating of the type
    uint8_t direction;          // computer pitcher's steering direction index 0..8
    uint8_t throwquality;       // 1 wild throw or toss, 2 capped and low or bounced, 3 capped and short
    int32_t phase;              // contact phase, 16.16
    int32_t steerlat, steervert;
    int16_t deadline;           // computer pitcher's steering deadline (countdown ticks)
    uint16_t fatigue;           // the pitcher's fatigue factor, 16.16 below 1.0
    int16_t box[6];             // contact box kept by the swing: height top, bottom, u left, right, v near, far
    int16_t offset[3];          // batter's offset in the box: u, v, height
    uint8_t carry[3];           // 8 extra fraction bits per velocity component of the steering
    uint8_t ballword;           // the game's ball-state word (6: held)
    uint8_t throwstate;         // fielding's throw state; 4 a throw has failed
    uint8_t speedvalue;         // the pitch's speed, whole field units per tick
};
static_assert(sizeof(PitchState) == 48);

constexpr int32_t LINESCORE_INNINGS = 25;
struct LineScore {
    uint8_t runs[GAME_SIDES][LINESCORE_INNINGS];
};

struct GameStatus {
    uint8_t network;
    uint8_t phase;
    uint8_t teams[GAME_SIDES];   // home (side 0), visitors (side 1)
    uint8_t pendingbaseplay;
    uint8_t inning;
    uint8_t innings;
    uint8_t tielimit;
    LineScore linescore;
    uint8_t controllersides[8];
    uint8_t playercount[GAME_SIDES];
    uint8_t pitchermap[GAME_SIDES][GAME_ROSTER];   // roster slot to pitcher slot 0..17
    uint8_t zone88;
    uint8_t atbatview;           // the at-bat camera shows: set before each pitch, cleared as the ball is played
    int16_t zone[6];
    uint16_t pitchcount[GAME_SIDES];
    uint8_t nextpitch, lastpitch;
    uint8_t swing, strikecalled, ballcalled, hitbypitch, foul, strikeout;
    uint8_t homerun;             // the play's home-run flag
    uint8_t groundruledouble, runnerselection, throwpending, fieldingresult, contactkind, firstcontrol;
    uint8_t battingside;         // 1 visitors, 0 home
    uint8_t runnersphase;
    uint8_t runstate;            // 0 not running, 1 playing, 4 left, 5 finished
    uint8_t battingindex[GAME_SIDES];
    uint8_t menuopen, replayviewing;
    uint8_t alignmenu[2];
    uint8_t strikes, balls, outs;
    uint8_t atbatover;
    uint8_t battinghand;         // 1 left
    uint8_t newpitcher;
    uint8_t demo, contest, gameover, weekday;
    // Bytes of the batting, pitching and fielding code.
    uint8_t startpitcher[GAME_SIDES];    // roster slot of each side's starter, fixed at set-up
    int8_t currentpitcher[GAME_SIDES];   // roster slot of the pitcher now in the game
    uint8_t battedkind;                  // the play's batted-ball kind; 1 fly ball, 4 pop-up
    uint8_t directioncounted;            // cleared before each pitch
    uint8_t pitchingchange;
    uint8_t savepitcher;
    uint8_t ballpark;                    // 0..32
    uint8_t director;                    // the replay director films the whole game (a demo game)
    int32_t runs[GAME_SIDES];            // runs totals
    uint8_t ballphysics;                 // set: the ball flies (pitch, batted ball); clear: it is played
    uint8_t playflags[2];                // the play machine's two flags, cleared as a game starts
    // Bytes of the play machine.
    uint8_t halfinning;                  // set as a half-inning starts
    uint8_t battersthishalf;             // batters up this half-inning; bit 7: one reached on a batted ball
    uint8_t halfover;                    // the half-inning is over, the sides change
    uint8_t atbatouts;                   // outs when the at-bat began
    uint8_t tiedlast;                    // the bottom of the last regulation inning ended tied
    int16_t atbatlead;                   // home minus visitors' runs when the at-bat began
    uint8_t newbatterswing;              // the swing code's new-batter flag
    int8_t momentum;
    // Bytes of the pitch and the call.
    uint8_t bases;                       // the stand-in play's runners: bit 0 first, 1 second, 2 third
    uint8_t pitchreleased;               // the pitch has left the pitcher's hand
    uint16_t pitchwait;                  // ticks the pitch state has waited (release, plate, settling)
    uint8_t swingplan;                   // the computer batter: 0 take, 1 swing, 2 bunt
    uint8_t contactquality;              // 0..255 of the swing that met the ball
    int8_t aimx, aimy;                   // the computer pitcher's aim offsets
    // Bytes of the computer manager (manager.h).
    uint8_t hitsallowed[GAME_SIDES];     // hits off each side's current pitcher; 0 when a new one comes in
    uint8_t halfhits;                    // hits of this half-inning
    uint8_t halfstartruns;               // low byte of the batting side's runs as the half-inning began
    uint8_t mgrorder;                    // the batting side's order for the coming pitch (MGR_...)
    uint8_t mgrswing;                    // swing kind: 1 normal, 2 power, 3 bunt
    uint8_t mgraimv, mgraimh;            // the computer batter's aim: vertical 1..3, lateral 1..8
    int16_t expectedspeed[GAME_SIDES];   // running mean of each pitching side's pitch speed, mph; -1 none yet
    uint8_t nowindup;                    // the pitcher's wind-up style came from his set-position styles
    // Bytes of base running (runners.h): the play's counters the scorer reads.
    uint8_t outsthisplay;                // outs made on this play
    uint8_t runsthisplay;                // runs scored on this play
    uint8_t runneradvanced;              // a runner other than the batter reached a new base
    uint8_t runscored;                   // a run scored on this play
    uint8_t leadsettings;                // runners' lead settings of first..third, 2 bits a base (0..2)
    uint8_t runsettings;                 // their running settings, likewise
    uint8_t platebatter;                 // 1 + actor number of the batter whose at-bat the runners last set up
    uint8_t opening;                     // the opening sequence of a normal game runs; over at the first half-inning
    // Bytes of the ball in play and the end of a play (playend.h). The
    // counters are of logic ticks and stop at their top; two-byte values are
    // kept low byte first, the room being at an odd offset.
    uint8_t foulticks;                   // since the ball was judged foul
    uint8_t liveballend;                 // toward the end of a live ball; each runner's arrival clears it
    uint8_t idleholder;                  // a fielder has held the ball with nothing to do
    uint8_t settleticks;                 // the field settling after the play
    uint8_t trotticks[2];                // the home-run trot
    uint8_t deadballadvance;             // a thrown ball left the park: every runner gets a base
    uint8_t playwatch;                   // the camera's watch on the play (1 watching the catcher)
    uint8_t ballremark[2];               // the ball-in-play remark for the commentary
    // Bytes of the scoring of a play and the pitchers of record (gamestats.h).
    uint8_t potentialwinner[GAME_SIDES]; // per side its pitcher when it last went ahead by one run; '?' none
    uint8_t potentialloser[GAME_SIDES];  // per side its pitcher charged when the other side went ahead by one
    uint8_t savebyte[GAME_SIDES];        // 1 the current pitcher came in with a save chance; bit 1 the lead was lost
    uint8_t decision[3];                 // winning pitcher's slot, winning side, losing pitcher's slot ('?' none)
    uint8_t bullpen[GAME_SIDES][2];      // roster slots warming up, 0xff empty
    uint8_t changeremark;                // the pitching-change remark was given this game
    // Bytes of the pitcher between pitches and the alignments (align.h, pitcher.h).
    uint8_t infieldrow;                  // the stored infield alignment row 0..21
    uint8_t outfieldrow;                 // the stored outfield alignment row 0..18
    uint8_t pitcherreaction;             // the strikeout reaction drawn: 0 not yet, 1 plain, 2 celebrate
};
static_assert(offsetof(GameStatus, atbatlead) % 2 == 0);
static_assert(offsetof(GameStatus, runs) == 180);
static_assert(offsetof(GameStatus, foulticks) == 229 && offsetof(GameStatus, potentialwinner) == 239);
static_assert(sizeof(GameStatus) == 256);

// The home-run contest's running state (contest.h), inside the block so a
// saved contest goes on where it stood.
struct ContestState {
    uint8_t mode;               // 2: outs end a turn and rounds repeat; 1: every swing counts, one round
    uint8_t contestants;        // 1 or 2
    uint8_t outsperturn;        // outs (or swings) that end a turn
    int8_t controller[2];       // the controller batting for each, -1 the computer
    uint8_t homerunflag;        // this swing's ball went over the wall
    uint8_t outflag;            // this swing is an out
    uint8_t winner;             // 1 + the winner once the contest is decided, 0 before
    uint16_t current;           // the contestant now batting
    uint16_t lastdistance;      // feet
    uint16_t streak, outs;      // of the turn
    uint16_t flightticks;       // ticks since the batted ball stopped
    uint16_t endticks;          // ticks since the turn ended
    uint32_t turnhomeruns;
    uint32_t settings[3];       // the spare value, the pitch type (0..7, 13 random, 14 controlled), the hand
    uint8_t lasthand;           // the pitcher's hand of the last pitch (2 none yet)
    uint8_t extrarounds;        // rounds played past the set number to break a tie
    uint16_t pitches;           // pitches of the turn at the controls
};
static_assert(sizeof(ContestState) == 40);

struct ContestBlock {
    uint8_t setup[16];          // byte 1 contestants; 4 + i team, 6 + i slot, 8 + i signed entry flag
    // The result: u16 at 8 + 2i home runs, at 12 + 2i the longest and at
    // 16 + 2i the best streak, u32 at 20 + 4i the total distance (feet).
    uint8_t result[32];
    char names[2][32];
    ContestState state;
    uint8_t rest[144 - 40];
};
static_assert(sizeof(ContestBlock) == 256);

// The timing and play counters. The first five are shared with the timer
// thread: read and written only through GAME_Counter (atomic references).
// One of the 8 controllers, as the loop reads it; the controls fill it.
struct ControllerRecord {
    uint32_t actor;             // offset of the controlled field actor, 0 none
    uint32_t pressed;           // button bits pressed since the last poll
    uint32_t held;              // button bits held
    uint16_t direction;         // 0..0x3ff, 0x400 none
    uint16_t kind;              // device kind, 4 a pointing device
    uint16_t index;             // bits 0-3 the controller number, bits 4-7 its marker picture
    uint16_t spare;
    int32_t mousetarget;        // the mouse's pick, -1 none
    uint8_t netbyte;            // the network set-up byte, kept across a network deal
    uint8_t rest[64 - 25];
};
static_assert(sizeof(ControllerRecord) == 64);
static_assert(offsetof(ControllerRecord, direction) == 12 && offsetof(ControllerRecord, index) == 16);
static_assert(offsetof(ControllerRecord, mousetarget) == 20 && offsetof(ControllerRecord, netbyte) == 24);

// The swing control's bytes (batting.cpp): the swing of the pitch in flight,
// the computer's plan, the aims, and the at-bat's stance.
struct SwingState {
    uint8_t kind;               // 0 none, 1 normal, 2 power, 3 bunt
    uint8_t started;            // a swing has started this pitch
    uint8_t ticks;              // ticks since it started
    uint8_t height;             // 0 low, 1 middle, 2 high
    uint8_t order;              // the computer manager's batting order for the pitch: 9 always misses, 10 takes
    uint8_t orderkind;          // the swing kind of that order (0: a normal swing)
    uint8_t lead;               // ticks taken off the computer batter's planned start
    uint8_t verticalaim;        // 1 up, 2 level, 3 down, 4 under the ball
    int8_t lateralaim;          // 1 toward the first-base line .. 4 the middle .. 7 the third-base line
    uint8_t stance;             // the at-bat's stance index 0..12
    int16_t stanceangle;        // the at-bat's stance angle, 1024ths of a turn
    uint8_t hitandrun;          // the at-bat's hit-and-run byte
    uint8_t decided;            // the computer batter has made his one swing-or-take draw
    uint8_t spare[2];
};
static_assert(sizeof(SwingState) == 16);

struct GameTiming {
    uint32_t accumulator;       // timer units, written by the timer handler
    uint32_t pending;           // logic ticks made so far
    uint32_t taken;             // pending ticks already handed to frames
    uint32_t frameTicks;        // ticks of this frame; 1 inside the tick loop
    uint32_t clock;             // the game clock: one per executed logic tick
    uint32_t demoTicks;
    uint32_t menuClock;
    uint32_t pitchDeadline[2];  // the pitch clock's first and second deadline (game clock)
    int32_t pitchMph;
    int32_t ballSpeed;
    uint8_t pitchCell;          // 0..17
    uint8_t spare1;
    int16_t targetX, targetY;
    uint16_t meterHeld, meterTotal;
    int16_t spare2;
    int32_t effort;             // 16.16, -1 from the meter
    SwingState swing;
    int32_t windDirection;
    int32_t windSpeed;          // 16.16
    uint32_t tickCommand;       // 0 none
    uint32_t fieldingTicks;
    uint16_t playTimers[8];
    uint32_t idlePitchTicks;    // ticks in a row waiting for the pitch
    PitchState pitch;
};
static_assert(sizeof(GameTiming) == 160);

// The actor services' part of a play: the fielders who handled the ball
// (slot in the low byte and flag bits, -1 after the last), the pick-off
// estimates per base, the batting side's steal flags per base, the last
// runner each umpire called safe (1 + actor number), the calling umpire, the
// end-of-game line-up's progress and the trot finish chosen for the batter.
struct ActorPlayState {
    int16_t chain[9];
    int16_t slidelength[2];     // ground travel of the two slides
    uint8_t pickoff[4];
    uint8_t stealflags[4];
    uint8_t umpiresafe[4];
    uint8_t callingumpire;      // 0..3, the home-plate umpire by default
    uint8_t lastcaller;         // 1 + the umpire who last showed a call
    uint8_t lineupside, lineupstep, lineupindex, lineuptimer;
    uint8_t trotchoice;         // bank 8 celebration 0..3
    uint8_t spare;
};
static_assert(sizeof(ActorPlayState) == 42);

// Fielding's record of the play in progress (fielding.h), in the room the
// field spots leave; the chaser and the relay man are the two picked
// fielders (GameState::picked).
struct FieldPlay {
    uint32_t playstart;         // game clock at which the batted ball of this play was hit
    uint8_t targetbase;         // 0..4, 10 the cut-off man, 19 none
    uint8_t hardthrow;          // throw as hard as possible (wild throws possible)
    uint8_t forcedoutcome;      // 0, 11 rebound, 12 scatter: the next catch roll's outcome
    uint8_t fielderror;         // 0 none, 1..4 by kind (the scorer reads it)
    uint8_t pendingerror;       // 1 a missed catch, 2 a throwing error
    uint8_t pendingindex;       // line-up index charged with it
    uint8_t catchkind;          // 0 none, 1..13 a catch-timer entry, 14 the target reaches it running
    uint8_t flycaught, claimed, noplay, forceout;
    uint8_t crouched;           // the catcher is in his crouch
    uint8_t collidecount;       // the tripping player's counter
    uint8_t countedinplay;      // the ball in play was counted for the statistics
    uint8_t outs;               // outs fielding made on this play
    uint8_t lastout;            // 1 + actor number of the last runner fielding put out
    uint16_t humantimer;        // ticks a person's holder has had the ball
    uint8_t throwby;            // 1 + actor number whose throw fielding started (its speed word holds)
    uint8_t spare;
};
static_assert(sizeof(FieldPlay) == 24);

struct GameState {
    uint32_t playstate;         // play-state number
    uint32_t setupword;
    uint32_t replay;            // stored as 0
    RolePointers roles;
    uint32_t throwtarget, thrower, ondeck, prethrower;
    uint32_t picked[2];
    uint32_t cover[4];
    int32_t gathering[3];
    uint32_t umpirelist;
    uint32_t runners[4];        // RunnerTable: batter-runner, first, second, third
    int32_t homepositions[10][3];
    int32_t dugouts[2][3];
    int32_t fixedspots[6][3];   // side pairs: the contest's spots, a spare pair, the batter spots
    FieldPlay field;
    int32_t basespots[5][3];    // home plate, first, second, third, home again (a trip ends at 4)
    int32_t umpirespots[4][3];
    int32_t pitchtarget[3];
    uint8_t aimblock[64];
    uint8_t pitchorder;
    uint8_t spare1[3];
    int32_t aimbox[2][6];
    FieldActor actors[GAME_SIDES * GAME_FIELDSLOTS];   // side 0 slots 0..9, then side 1
    UmpireActor umpires[4];
    SpareFigure figures[2];
    uint8_t tossedbat[128];
    ControllerRecord controllers[8];
    // Team blocks, side 0 first in each.
    PlayerCard cards[GAME_SIDES][GAME_ROSTER];
    PitchingCard pitchingcards[GAME_SIDES][GAME_PITCHERS];
    GameBattingTable batting;
    GamePitchingTable pitching;
    char names[GAME_SIDES][GAME_ROSTER][32];
    uint16_t rosterids[GAME_SIDES][GAME_ROSTER];   // 821 = no player
    uint32_t saveflags[GAME_SIDES][GAME_PITCHERS];
    BallState ball;
    uint8_t totals[GAME_SIDES][4];                 // runs, hits, errors, home runs
    GameTiming timing;
    uint8_t battingorder[GAME_SIDES][GAME_FIELDSLOTS];
    uint8_t spare2[4];
    GameStatus status;
    ContestBlock contestblock;
    uint8_t eventlog[4096];
    uint16_t eventloglength;
    uint8_t tail[13];
    uint8_t cameraarmed;        // the camera's delayed action waits (after contact or a called strike)
    int8_t cameracounter;       // its ticks left
    uint8_t camerarestart;
    ActorPlayState actorplay;
    uint32_t previousbatter;    // offset of the batter before this one in the half-inning
    uint32_t playedrunner;      // offset of the runner the fielders went after on this pitch, 0 none
    uint16_t sendoffticks;      // ticks toward the next walk-off of the runners who are out
    uint16_t energyfraction;    // the fraction under a whole energy unit every pitcher's drain carries
};
static_assert(sizeof(GameState) == 121448);
static_assert(offsetof(GameState, actors) > 0);   // offset 0 stays free to mean no actor
static_assert(offsetof(GameState, previousbatter) % 4 == 0);
static_assert(offsetof(GameState, energyfraction) == sizeof(GameState) - 2);
static_assert(offsetof(GameState, batting) % 4 == 0 && offsetof(GameState, pitching) % 4 == 0);

// An actor offset of an area whose 20 field actors start at byte first:
// the actor when the offset names one, else null (0 names none).
FieldActor *ACTOR_AtOffset(FieldActor *actors, uint32_t first, uint32_t offset);
uint32_t ACTOR_OffsetOf(const FieldActor *actors, uint32_t first, const FieldActor *actor);

// The live game's state area.
extern GameState GameArea;

// An actor offset read from the area: the actor when it names one of the 20
// field actors, else null.
FieldActor *GAME_Actor(uint32_t offset);
uint32_t GAME_ActorOffset(const FieldActor *actor);   // 0 for null or a foreign record
