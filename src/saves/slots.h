// Save slots: each kind of save has a directory file that gives 40 slots a
// name, the number of the file behind it and the time it was saved; the
// files themselves live in the per-user save and replay folders. Also the
// state the saves share with the rest of the game: the held interrupted
// game, the loaded replay, the resume block and the two "saved" flags.
#pragma once
#include <cstddef>
#include <cstdint>

#include "saves/savegame.h"

enum SaveMode : int32_t {
    SAVE_EXHIBITION = 0, SAVE_SEASON = 1, SAVE_PLAYOFFS = 2, SAVE_ROSTER = 3, SAVE_REPLAY = 4,
};

// Results of the slot operations: 1, or one of these.
enum : int32_t {
    SAVE_OK = 1,
    SAVE_EREAD = -1,
    SAVE_EWRITE = -3,
    SAVE_ESLOT = -4,
    SAVE_EDISK = -5,
    SAVE_EMEMORY = -6,
    SAVE_EMISSING = -7,
    SAVE_EBADFILE = -8,     // size, mode, checksum or contents
    SAVE_EDELETE = -9,
    SAVE_ENOPATH = -10,
    SAVE_EVERSION = -11,
    SAVE_EMARKER = -12,
};

constexpr int32_t SAVE_SLOTS = 40;
constexpr uint32_t SAVE_LASTFILE = 99999;
constexpr uint64_t SAVE_MINFREE = 20000000;
constexpr uint32_t SAVE_PATHSIZE = 256;

struct SlotEntry {
    char name[32];          // NUL-terminated; empty = a free slot
    uint32_t file;          // 1..99,999; 0 = no file
    uint32_t mode;          // set only in the copies a listing returns
    uint32_t time;          // seconds since 1970
};
static_assert(sizeof(SlotEntry) == 44);
static_assert(offsetof(SlotEntry, file) == 32 && offsetof(SlotEntry, time) == 40);

struct SlotDirectory {
    uint32_t last;          // the last file number handed out
    SlotEntry slots[SAVE_SLOTS];
};
static_assert(sizeof(SlotDirectory) == 1764);

extern SlotDirectory GameDirectory;     // of the game mode listed last
extern int32_t GameDirectoryMode;       // -1 before any listing
extern SlotDirectory RosterDirectory;

// The resume block: a flag and a copy of an in-progress block.
struct ResumeRecord {
    uint32_t flag;
    SaveGameBlock copy;
};
static_assert(sizeof(ResumeRecord) == 129296);
extern ResumeRecord ResumeBlock;

extern int32_t GameSavedFlag;
extern int32_t LeagueSavedFlag;

// The front end's state that a game save carries (124 bytes); the front end
// hands it in. While it is null the area's copy is saved and loaded as is.
constexpr uint32_t FESTATE_BYTES = 124;
constexpr uint32_t FESTATE_LOADED = 44;   // a load restores bytes 44..123
extern uint8_t *SAVE_FeState;

// Free bytes where a save is written; tests put their own in its place.
using FreeSpaceRoutine = uint64_t (*)(const char *folder);
FreeSpaceRoutine SAVE_SetFreeSpaceRoutine(FreeSpaceRoutine routine);   // null restores the disk's

void SAVE_Init();
int32_t SAVE_DirPath(int32_t mode, char *buffer);
int32_t SAVE_FilePath(int32_t mode, char *buffer, uint32_t file);
int32_t ROSTERSAVE_DirPath(char *buffer);
int32_t ROSTERSAVE_FilePath(char *buffer, uint32_t file);

// Reads a directory file's bytes: 1 with the directory, or -1 for a size
// other than 1,764 bytes or a file number out of range (dir cleared then).
// Of entries that name one file only the first keeps it; the others are
// read as free slots.
int32_t SAVE_ParseDirectory(const uint8_t *bytes, uint32_t size, SlotDirectory *dir);
int32_t SAVE_CompareSlots(const SlotEntry *a, const SlotEntry *b);

int32_t SAVE_ListSlots(int32_t mode, SlotEntry *list, int32_t count);
int32_t ROSTERSAVE_List(SlotEntry *list, int32_t count);
int32_t ROSTERSAVE_CountNamed(const SlotEntry *list, int32_t count);
int32_t ROSTERSAVE_ListSources(SlotEntry *list);   // list holds 160 entries
int32_t SAVE_SlotExists(int32_t mode, int32_t slot);
int32_t ROSTERSAVE_SlotValid(int32_t slot);
int32_t SAVE_Rename(int32_t mode, int32_t slot, const char *name);
int32_t ROSTERSAVE_Rename(int32_t slot, const char *name);
int32_t SAVE_Delete(int32_t mode, int32_t slot);
int32_t ROSTERSAVE_Delete(int32_t slot);
// 1 when the folder's volume has at least 20,000,000 free bytes.
int32_t SAVE_HasFreeSpace();          // the save folder
int32_t SAVE_HasFreeSpaceIn(const char *folder);

// The number the next save into the slot writes to: the slot's own when its
// file exists and no other slot names it, else the next number after the
// last handed out that no other slot holds and no file on disk has (after
// 99,999 the count starts again at 1). Advances the directory's counter.
uint32_t SAVE_ChooseFileNumber(SlotDirectory *dir, int32_t slot, int32_t mode);

// Puts a mode's saves in order at start-up, from one read of its folder. A
// damaged directory file (wrong size, a file number out of range), which
// every listing and save of the mode refuses with -1, is renamed beside
// itself (EXHIB.DIR to EXHIB.BAD, or .B01 .. .B99); a damaged or missing one
// is replaced by one that lists the mode's save files still there ("Recovered
// save N", replays in the slots their numbers fix as "Recovered replay N",
// the 40 most recent when there are more). Then the mode's files that no
// slot names (a save whose directory could not be written) and the new files
// of interrupted writes (".~new") are deleted. 1 with what was done in note;
// 0 when there was nothing to do; -3 when the directory cannot be moved aside
// or the new one written, -10 for a bad mode or path.
int32_t SAVE_RecoverDirectory(int32_t mode, char *note, uint32_t notesize);

SaveGameBlock *SAVE_GetSnapshot();
void SAVE_SetSnapshot(SaveGameBlock *block);
int32_t SAVE_HasSnapshot();
void SAVE_FreeSnapshot();

int32_t SAVE_ReadReplay(int32_t slot);
int32_t SAVE_WriteReplay(int32_t slot, const char *name);
ReplaySaveBlock *SAVE_GetReplay();
uint32_t SAVE_GetReplaySize();
void SAVE_FreeReplay();
// Makes a loaded replay block the loaded replay (freeing the one before).
void SAVE_SetReplay(ReplaySaveBlock *block, uint32_t size);

void SAVE_ClearResume();
void SAVE_RestoreResume();
void SAVE_ShowSnapshotStatus();
// The same from any block's game area.
void SAVE_ShowStatusOf(const SaveGameBlock *block);

void SAVE_SetGameSaved();
void SAVE_ClearGameSaved();
int32_t SAVE_IsGameSaved();
void SAVE_SetLeagueSaved();
void SAVE_ClearLeagueSaved();
int32_t SAVE_IsLeagueSaved();

// For the save writers: makes sure the mode's directory image is loaded (a
// listing of another mode may have replaced it), then answers it.
SlotDirectory *SAVE_Directory(int32_t mode, int32_t *result);
// Writes the mode's directory image: 1 or 0.
int32_t SAVE_WriteDirectory(int32_t mode);
// Puts a name into an entry, bounded and NUL-terminated.
void SAVE_SetName(SlotEntry *entry, const char *name);
