// Line-ups and substitutions once a game is under way: who plays where, the
// batting order, the save bookkeeping of a pitching change, and the computer
// manager of simulated games. The live game and the simulator keep the same
// items in their own areas; every operation here runs on either.
#pragma once
#include <cstdint>

#include "ballgame/gamestate.h"
#include "ballgame/gamestats.h"

// SaveFlags bits of a pitcher.
enum : uint32_t { SAVE_CANDIDATE = 1u << 0, SAVE_SHORT = 1u << 2, SAVE_LONG = 1u << 3 };

// What the line-up code reads and writes of one game area.
struct LineupWorld {
    const uint8_t *base;                        // the area: card offsets count from here
    FieldActor *actors;                         // 20: side 0 slots 0..9, then side 1
    FieldActor *(*actor)(uint32_t offset);      // a stored actor offset, null for none
    PlayerCard (*cards)[GAME_ROSTER];
    PitchingCard (*pitchingcards)[GAME_PITCHERS];
    uint8_t (*pitchermap)[GAME_ROSTER];
    uint32_t (*saveflags)[GAME_PITCHERS];       // a SaveFlags byte per pitcher, 4 bytes apart
    uint8_t *savepitcher;
    uint8_t *pitchingchange;                    // null where the area has none
    int8_t *currentpitcher;                     // per side
    int32_t (*runs)(int32_t side);
    const uint8_t *battingside;
    const uint8_t *running;                     // non-zero while the game is being played
    const uint32_t *runners;                    // RunnerTable: batter-runner, first, second, third
    const int32_t (*(*bases)())[3];             // positions of bases 1..3
    uint8_t (*battingorder)[GAME_FIELDSLOTS];
    StatsWorld *stats;
    int32_t (*countappearance)(const FieldActor *actor);
};
extern LineupWorld LiveLineup;
extern LineupWorld SimLineup;

// The in-game controls' answer to whether a person controls a side; the
// computer manager leaves such a side alone. Until the controls install it
// no side is controlled.
extern int32_t (*LINEUP_SideHasController)(int32_t side);

int32_t LINEUP_WorldSetPosition(LineupWorld *w, int32_t side, int32_t fieldslot, int32_t rosterslot);
void LINEUP_WorldPitcherChanged(LineupWorld *w, FieldActor *pitcher);
void LINEUP_WorldCheckSave(LineupWorld *w, int32_t side, int32_t slot);
void LINEUP_WorldMarkSaveSituation(LineupWorld *w, int32_t side, int32_t slot);
FieldActor *LINEUP_WorldRunnerOnBase(LineupWorld *w, int32_t base);
void LINEUP_WorldUpdateActorRating(LineupWorld *w, FieldActor *actor);

// The live game.
int32_t LINEUP_SetPosition(int32_t side, int32_t fieldslot, int32_t rosterslot);   // 0 when unchanged
void LINEUP_SwapOrder(int32_t side, int32_t x, int32_t y);
void LINEUP_PitcherChanged(FieldActor *pitcher);
void LINEUP_CheckSave(int32_t side, int32_t slot);
void LINEUP_MarkSaveSituation(int32_t side, int32_t slot);
FieldActor *LINEUP_RunnerOnBase(int32_t base);
void LINEUP_UpdateActorRating(FieldActor *actor);

// The simulator.
int32_t LINEUP_SimSetPosition(int32_t side, int32_t fieldslot, int32_t rosterslot);
void LINEUP_SimPitcherChanged(FieldActor *pitcher);
void LINEUP_SimCheckSave(int32_t side, int32_t slot);
void LINEUP_SimMarkSaveSituation(int32_t side, int32_t slot);
FieldActor *LINEUP_SimRunnerOnBase(int32_t base);
int32_t LINEUP_RatePlayer(int32_t side, int32_t slot, int32_t position);   // -1 when unfit
void LINEUP_ManagerMoves();
void LINEUP_ManagerMovesAll();
void LINEUP_ManagerSubstitute(FieldActor *actor);
