// Game, roster and replay saves: the files that carry a league from one run
// of the program to the next. Every reader checks a whole file (its size,
// mode, checksum, version, snapshot marker and the records inside it) before
// it replaces anything, so a refused file leaves the league as it was; every
// writer writes a new file beside the old one and renames it over it.
#pragma once
#include <cstdint>

#include "saves/slots.h"

// Game save file (modes 0..2).
constexpr uint32_t GAMESAVE_VERSION = 0x101;
constexpr uint32_t GAMESAVE_MARKER = 0x12345679;   // an in-progress block follows
constexpr uint32_t GAMESAVE_MODE = 20;
constexpr uint32_t GAMESAVE_NVRAM = 24;
constexpr uint32_t GAMESAVE_MARKERAT = GAMESAVE_NVRAM + sizeof(NVRAM);            // 315,632
constexpr uint32_t GAMESAVE_SNAPSHOT = GAMESAVE_MARKERAT + 4;                     // 315,636
constexpr uint32_t GAMESAVE_SIM = GAMESAVE_SNAPSHOT + sizeof(SaveGameBlock);      // 444,928
constexpr uint32_t GAMESAVE_CHECKSUM = GAMESAVE_SIM + 108664;                     // 553,592
constexpr uint32_t GAMESAVE_SIZE = GAMESAVE_CHECKSUM + 4;
static_assert(GAMESAVE_MARKERAT == 315632 && GAMESAVE_SIM == 444928 && GAMESAVE_SIZE == 553596);

// Roster save file (mode 3).
constexpr uint32_t ROSTERSAVE_VERSION = 0x301;
constexpr uint32_t ROSTERSAVE_PIECES = 20;      // the six pieces of the area, one after the other
constexpr uint32_t ROSTERSAVE_CHECKSUM = 5892;
constexpr uint32_t ROSTERSAVE_SIZE = 5896;

// The byte sum of a run, in 32 bits.
uint32_t SAVE_Checksum(const uint8_t *bytes, uint32_t count);

// Fills a cleared image of GAMESAVE_SIZE bytes from the live league as a save
// of the mode writes it (including the copies into the area that a save
// makes, and the resume block of a season or playoff save).
void SAVE_BuildGameImage(uint8_t *image, int32_t mode);
// 1 when the image may be loaded as a save of the mode, else its code:
// -8 size, mode or checksum, -11 version (or an unknown snapshot marker in an
// exhibition save), -12 an unknown marker in a season or playoff save, -8
// for an area, simulator block or in-progress block that is not sound, and
// for a season save whose season (a playoff save whose bracket) is not one
// the league's code could have left (the reason in SAVEGAME_Error). The
// image must be 4-byte aligned.
int32_t SAVE_CheckGameImage(const uint8_t *image, uint32_t size, int32_t mode);
// Loads a checked image: the area, the settings, the simulator block, the
// front end's state, the held snapshot (taking the given cleared "savegame"
// block, or purging it) and the resume block. 1.
int32_t SAVE_ApplyGameImage(const uint8_t *image, int32_t mode, SaveGameBlock *snapshot);

// Fills a cleared roster image of ROSTERSAVE_SIZE bytes from the area.
void ROSTERSAVE_BuildImage(uint8_t *image);
// Loads the rosters, created players and charts from a roster image (mode 3)
// or a game image (modes 0..2) after checking it and the area it would
// give: 1, -8, -11, or -10 for another mode.
int32_t ROSTERSAVE_LoadImage(const uint8_t *bytes, uint32_t size, int32_t mode);

// Unpacks and checks a replay file's bytes and makes the result the loaded
// replay: 1, -1 (not a stream, no memory), -11 (first word not 0x201) or -8
// (a block that is not sound).
int32_t SAVE_LoadReplayImage(const uint8_t *packed, uint32_t size);

int32_t SAVE_Write(int32_t mode, int32_t slot, const char *name);
int32_t SAVE_Read(int32_t mode, int32_t slot);
int32_t ROSTERSAVE_Write(int32_t slot, const char *name);
int32_t ROSTERSAVE_Read(int32_t mode, uint32_t file);
