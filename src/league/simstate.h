// The statistical simulator's game: the state of a season game that is
// simulated rather than played, kept whole in game saves. Its actors and
// statistics tables are laid out like the ball game's, so the statistics
// bookkeeping books into both by the same rules. Fields that refer to an
// actor are 32-bit offsets from the start of the block (0 = none).
#pragma once
#include <cstddef>
#include <cstdint>

#include "ballgame/gamestate.h"

constexpr int32_t SIM_INNINGRUNS = 25;   // innings whose runs are kept one by one
constexpr uint8_t SIM_CUTSHORT = 4;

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
    char names[GAME_SIDES][GAME_ROSTER][32];
    uint16_t photoids[GAME_SIDES][GAME_ROSTER];
    // ---- the game under way ----
    uint32_t fieldingbase, battingbase;   // first actor of the side in the field, at bat
    uint32_t ondeck;
    uint32_t scoring;          // the runner who has just crossed home (the fifth base slot)
    uint8_t totals[GAME_SIDES][4];        // runs, hits, errors, unused
    uint8_t inningruns[GAME_SIDES][SIM_INNINGRUNS];
    uint8_t orderindex[GAME_SIDES];       // batting-order position 0..8
    uint8_t innings;           // scheduled
    uint8_t outs;
    uint8_t status;            // SIM_CUTSHORT when the game was cut short
    uint8_t paflags[2];        // cleared before every plate appearance
    uint8_t winningpitcher, losingpitcher;   // roster slots, 0xff none
    uint8_t simulating;
    uint8_t weekday;           // 7 outside a season game
    uint8_t setupbyte;         // 0xff once the set-up has run
    uint16_t gameday;
    uint8_t restdays[GAME_SIDES];
    uint8_t unearned[GAME_SIDES];         // runs scored that were not earned
    uint8_t spare2[2];
    GameBattingTable batting;  // SimBattingTable
    GamePitchingTable pitching;   // SimPitchingTable
    uint8_t rest[45];
};
static_assert(sizeof(SimState) == 108664);
static_assert(offsetof(SimState, batting) == 47408 && offsetof(SimState, pitching) == 78808);
static_assert(offsetof(SimState, fieldingbase) == 47312 && offsetof(SimState, inningruns) == 47336);
static_assert(offsetof(SimState, actors) > 0);   // offset 0 stays free to mean no actor

extern SimState SimArea;

// An actor offset read from the block: the actor when it names one of the
// 20, else null.
FieldActor *SIM_Actor(uint32_t offset);
uint32_t SIM_ActorOffset(const FieldActor *actor);

// After a block was loaded from a save: the progress callback (a module
// value, never part of the block) is cleared. The block stays byte for byte
// as loaded: its actor offsets are read only through SIM_Actor, which
// answers null for one that names none of the 20.
void SIM_AfterLoad();
