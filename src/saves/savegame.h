// The in-progress save: one block that holds a ball game left unfinished (the
// game area, the settings and a piece of the overlay state), and the replay
// save block that wraps one together with a replay record. The game area
// holds no addresses, only offsets from its own start and ids of handlers
// and callbacks, so a block means the same in every run; the two words that
// held the writer's addresses hold layout versions instead, and a block
// whose versions, offsets or ids are wrong is refused before anything of
// the running game changes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "ballgame/gamestate.h"
#include "data/nvram.h"
#include "ingame/replay.h"

constexpr uint32_t SAVEGAME_MAGIC = 0xDEADFEEB;
// Changed whenever the stored layout of the game area, or the numbering of
// its play states and animation callbacks, changes.
constexpr uint32_t SAVEGAME_AREALAYOUT = 0x47410004;   // "GA" 4: the ball record holds its flight, prediction and pitch
constexpr uint32_t SAVEGAME_IDLAYOUT = 0x49440001;     // "ID" 1

struct SaveGameBlock {
    uint32_t magic;
    char name[8];                  // at most 8 characters, NUL-padded, not terminated when 8 long
    uint32_t arealayout;
    uint32_t idlayout;
    GameState game;                // replay flag stored as 0
    GameSetup setup;
    uint8_t overlay[OVERLAY_STATEBYTES];
};
static_assert(sizeof(SaveGameBlock) == 129292);
static_assert(offsetof(SaveGameBlock, game) == 20 && offsetof(SaveGameBlock, setup) == 121468);
static_assert(offsetof(SaveGameBlock, overlay) == 129028);

constexpr uint32_t REPLAYSAVE_VERSION = 0x201;
struct ReplaySaveBlock {
    uint32_t version;
    ReplayHead head;
    SaveGameBlock game;
    // the ring bytes in use follow
};
static_assert(sizeof(ReplaySaveBlock) == 130676);
static_assert(offsetof(ReplaySaveBlock, head) == 4 && offsetof(ReplaySaveBlock, game) == 1384);
constexpr uint32_t REPLAYSAVE_MAXSIZE = sizeof(ReplaySaveBlock) + REPLAY_RINGBYTES;
// The head's ring offset once the block is the current replay: the ring
// data right behind the in-progress block.
constexpr uint32_t REPLAYSAVE_RINGOFFSET = sizeof(ReplaySaveBlock) - offsetof(ReplaySaveBlock, head);

// How many play states and animation callbacks there are; a stored id must
// be below these. The ball game and the animation code set them to the
// sizes of their tables.
extern uint32_t SAVEGAME_PlayStates;
extern uint32_t SAVEGAME_Callbacks;

// Animation words (counted from 0) that a restore treats specially.
constexpr int32_t ANIM_CALLBACK = 23;                    // a callback id, 0 = none
constexpr int32_t ANIM_RESETNEG[2] = {31, 32};           // set to -1
constexpr int32_t ANIM_RESETONE = 42;                    // set to 1
constexpr int32_t ANIM_MOTIONWORDS[5] = {33, 36, 37, 48, 49};   // the running game's kept (49: field actors)
constexpr int32_t ANIM_SKELETON = 33;                    // but for the skeleton descriptor, taken from the block when valid
constexpr uint8_t ACTOR_RESTOREDFLAG = 0x10;

// A block for a save: a failure is a result code of the caller, never a
// report that would end the program.
void *SAVE_Reserve(const char *name, uint32_t size);

// Fills the block from the live game (a new "savegame" block when null;
// null when it cannot be reserved).
SaveGameBlock *SAVEGAME_Write(const char *name, SaveGameBlock *block);
// 1 when the block is sound: magic, layout versions, every actor offset and
// every id in range. 0 with the reason in SAVEGAME_Error.
int32_t SAVEGAME_Check(const SaveGameBlock *block);
extern char SAVEGAME_Error[128];
// Restores the live game from the block: 1, or 0 when the block is null or
// not sound (nothing changed then).
int32_t SAVEGAME_Read(const SaveGameBlock *block);

// A new "savereplay" block of the current replay and a fresh in-progress
// block (null when there is no current replay or no memory) and its size.
ReplaySaveBlock *SAVEGAME_BuildReplayBlock(const char *name, uint32_t *size);
// 1 when a replay save block of size bytes is sound: its head passes
// REPLAY_CheckHead, its ring fill accounts for exactly the bytes behind the block,
// and its in-progress block passes SAVEGAME_Check. 0 otherwise.
int32_t SAVEGAME_CheckReplayBlock(const ReplaySaveBlock *block, uint32_t size);
// Restores the block's game and makes its head the current replay, its ring
// the block's ring data: 1, or 0 with nothing changed. The block must stay
// alive while the replay is shown.
int32_t SAVEGAME_RestoreReplay(ReplaySaveBlock *block, uint32_t size);
// Puts the loaded replay's entries (a replay waits; restore it) into the
// ball game's service table.
void SAVEGAME_MergeReplayServices();
