// The statistical simulator's game: the state of a season game that is
// simulated rather than played, kept whole in game saves. Its actors and
// statistics tables are laid out like the ball game's, so the statistics
// bookkeeping books into both by the same rules. Fields that refer to an
// actor are 32-bit offsets from the start of the block (0 = none).
#pragma once
#include <cstddef>
#include <cstdint>

#include "ballgame/gamestate.h"

struct SimState {
    uint8_t pitchermap[GAME_SIDES][GAME_ROSTER];       // the line-up map: roster slot to pitcher slot
    uint32_t saveflags[GAME_SIDES][GAME_PITCHERS];
    uint8_t battingorder[GAME_SIDES][GAME_FIELDSLOTS];
    uint8_t playercount[GAME_SIDES];
    uint8_t teams[GAME_SIDES];
    uint8_t startpitcher[GAME_SIDES];
    int8_t currentpitcher[GAME_SIDES];
    uint8_t savepitcher;
    uint8_t battingside;
    uint8_t inning;
    uint8_t runstate;
    uint8_t ballpark;
    uint8_t strikes;
    uint8_t battinghand;       // 1 left
    uint8_t spare1;
    int32_t runs[GAME_SIDES];
    uint32_t pitcher, batter;  // actor offsets
    uint32_t runners[4];       // RunnerTable: batter-runner, first, second, third
    int32_t basepositions[3][3];
    FieldActor actors[GAME_SIDES * GAME_FIELDSLOTS];   // side 0 slots 0..9, then side 1
    PlayerCard cards[GAME_SIDES][GAME_ROSTER];
    PitchingCard pitchingcards[GAME_SIDES][GAME_PITCHERS];
    uint8_t simstats[GAME_SIDES][GAME_ROSTER][36];     // per player; bit 0 of byte 0: has appeared
    GameBattingTable batting;  // SimBattingTable
    GamePitchingTable pitching;   // SimPitchingTable
    uint8_t rest[108664 - 108620];
};
static_assert(sizeof(SimState) == 108664);
static_assert(offsetof(SimState, batting) % 4 == 0);
static_assert(offsetof(SimState, actors) > 0);   // offset 0 stays free to mean no actor

extern SimState SimArea;

// An actor offset read from the block: the actor when it names one of the
// 20, else null.
FieldActor *SIM_Actor(uint32_t offset);
uint32_t SIM_ActorOffset(const FieldActor *actor);
