// The ball-game loop: one game runs as begin, logic ticks, end. The drawn
// game meters ticks from the 100 Hz timer (GAME_TimerTick adds 57, 60 or 66
// units a timer tick, 100 units make a tick) and runs at most 10 a frame; a
// headless run (tests, benchmarks, a demo game without a display) calls
// GAME_LogicTick itself with no timer. The game clock advances once per
// executed logic tick in both, so nothing depends on the machine's speed.
#pragma once
#include <array>
#include <cstdint>

#include "ballgame/gamestate.h"

struct CommsLink;

constexpr uint32_t GAME_TICKUNITS = 100;   // units per logic tick: the timer's rate
constexpr int32_t GAME_MAXFRAMETICKS = 10;
constexpr int32_t GAME_DEMOTICKS = 10800;

// Settings of the current game that the settings block does not place yet.
struct GameLoopSettings {
    uint8_t network;            // a network game
    uint8_t innings;            // the game plays 2 x this + 1 innings (4: nine)
    uint8_t commandlock;        // completed command sequences are ignored
    uint8_t widelens;           // the wide lens is on (lasts across games)
};
extern GameLoopSettings GameLoop;

// The whole game: begin, frames while the run state is 1, end. The shell
// reads the run state afterwards (4 left, 5 finished).
void GAME_Play(int32_t contest);
// The start of a game (set-up of the area, motion loaded, timer registered
// when timed): 1, or 0 when the motion set was refused (run state 4, the
// reason through the fatal-exit routine).
int32_t GAME_Begin(int32_t contest, int32_t timed);
// One frame of the drawn game: the ticks that came due, then the draw.
void GAME_Frame();
// One pass of the tick loop: input, the game logic, the actors' poses.
// Answers whether input was polled (a pass in a game hold polls none).
bool GAME_LogicTick();
void GAME_End(int32_t timed);
// Begin, up to ticks logic ticks while the run state is 1, end; the ticks
// run.
uint32_t GAME_RunHeadless(int32_t contest, uint32_t ticks);

// The timer handler, on the timer thread.
void GAME_TimerTick();
// Frame ticks = pending - taken (2^30 added when negative), capped at 10
// outside a network game; taken catches up.
int32_t GAME_TakeTicks();
// The timer units of one timer tick at the current speed setting and slow
// motion.
uint32_t GAME_TimerUnits();

void GAME_StepBall();
void GAME_StepActors();
void GAME_StepFielding();
// Each active figure's pose of this tick (root travel moves it).
void GAME_PoseActors();
void GAME_Tick();
int32_t GAME_InitState();
void GAME_Shutdown();
int32_t GAME_PlanarDistance(const int32_t a[3], const int32_t b[3]);

// The command sequences: a code and up to ten chords ended by 0xFFFF,
// entered while the arming chord is held.
constexpr uint32_t GAME_ARMINGCHORD = 0x0F00;
constexpr int32_t GAME_COMMANDS = 11;
struct CommandSequence {
    uint32_t code;
    uint16_t chords[11];
};
extern const CommandSequence CommandSequences[GAME_COMMANDS + 1];   // closed by code 0

// ---- network ----

constexpr uint32_t NETSYNC_SIZE = 72;
// One machine's side of the start synchronisation.
struct NetSyncWorld {
    CommsLink *link;
    std::array<uint32_t, 6> *random;
    int32_t host;
    int32_t *playerslot;          // the host sends its own; the guest takes the host's
    const uint8_t *sides;         // the host's controller sides (2 unassigned)
    uint32_t *flags;              // 8 controller flags: the host's own, applied on the guest
    uint32_t waitms;              // how long to wait for the peer
};
// Sends this machine's 'I' message and waits for the peer's: the guest takes
// the host's generator words, player slot and controller flags. 1 on success;
// 0 when the link fails, times out or the peer's values are out of range
// (the link is marked failed then): the host's player slot must be -1 or
// 0..2, each flag 0 or 1.
int32_t GAME_NetStartSyncWith(NetSyncWorld *world);
// The live game's synchronisation; the controller flags it settles (1: the
// controller's side is assigned) are kept for the controls.
int32_t GAME_NetStartSync();
extern uint32_t NetControllerFlags[8];
void GAME_NetFrame();
void GAME_NetTickClock();
void GAME_NetCheckLink();
