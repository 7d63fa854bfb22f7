/*
 * Keeps the save slots of the five kinds of save: the directories that list them, the paths and
 * numbers of their files, and the snapshot, replay and resume record that the saving code shares.
 * Renaming and deleting get a directory image from SAVE_Directory, change one entry and write the
 * whole image back. The game modes and replays share one image, so listing one mode drops
 * another's slots, while rosters have an image of their own. SAVE_RecoverDirectory goes round
 * these images and mends a folder from the files it finds there.
 */
#include "saves/slots.h"

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "cmn/memory.h"
#include "plat/files.h"
#include "saves/gamesave.h"
#include "shell/paths.h"
#include "win/files.h"

// Directory files are the records' own bytes, little-endian.
static_assert(std::endian::native == std::endian::little);

SlotDirectory GameDirectory;
// The mode whose slots GameDirectory holds now, or -1 for none. SAVE_WriteDirectory refuses a game
// mode other than this one, so one mode's slots cannot land in another's file.
int32_t GameDirectoryMode = -1;
SlotDirectory RosterDirectory;
ResumeRecord ResumeBlock;
int32_t GameSavedFlag;
int32_t LeagueSavedFlag;
uint8_t *SAVE_FeState;

namespace {

struct ModeInfo {
    const char *directory;
    const char *prefix;
    const char *extension;
    const char *folder;
};
// Indexed by the save mode, so the rows must stay in the order of the mode numbers. inmodefolder
// compares the folder by address, not by its text.
const ModeInfo Modes[5] = {
    {"EXHIB.DIR", "EXH", "SAV", SaveFolder},   {"SEASON.DIR", "SEA", "SAV", SaveFolder},
    {"PLAYOFF.DIR", "PLY", "SAV", SaveFolder}, {"ROSTER.DIR", "ROS", "SAV", SaveFolder},
    {"REPLAY.DIR", "REP", "SRP", ReplayFolder},
};

bool RosterDirectoryLoaded;
// This block and the loaded replay are owned here once set, and go back through purgememadr when
// they are freed or replaced.
SaveGameBlock *InterruptedSnapshot;
ReplaySaveBlock *LoadedReplay;
uint32_t LoadedReplaySize;

uint64_t diskfreespace(const char *folder) { return diskfree(folder); }
FreeSpaceRoutine FreeSpace = diskfreespace;

// snprintf returns the length it wanted without the terminator, so a result equal to the size
// already means the text was cut.
bool fits(int n, uint32_t size) { return n >= 0 && uint32_t(n) < size; }

// Paths come from the folder's builder, so saves land in the per-user folder
// wherever start-up put it.
int32_t inmodefolder(int32_t mode, const char *name, char *buffer) {
    char *path = Modes[mode].folder == ReplayFolder ? PATH_Replay(name) : PATH_Save(name);
    if (!path[0] || strlen(path) >= SAVE_PATHSIZE) return 0;
    memcpy(buffer, path, strlen(path) + 1);
    return 1;
}
int32_t dirpath(int32_t mode, char *buffer) { return inmodefolder(mode, Modes[mode].directory, buffer); }
int32_t filepath(int32_t mode, char *buffer, uint32_t file) {
    const ModeInfo &m = Modes[mode];
    char name[32];
    // The number is padded to five digits: file 42 of mode 0 is EXH00042.SAV. savenumber reads the
    // same form back, so the two must change together.
    if (file > SAVE_LASTFILE || !fits(snprintf(name, sizeof name, "%s%05u.%s", m.prefix, file, m.extension), sizeof name))
        return 0;
    return inmodefolder(mode, name, buffer);
}

bool gamemode(int32_t mode) { return mode == SAVE_EXHIBITION || mode == SAVE_SEASON || mode == SAVE_PLAYOFFS || mode == SAVE_REPLAY; }
bool slotvalid(int32_t slot) { return slot >= 0 && slot < SAVE_SLOTS; }

// A missing directory is an empty one; one of another size or that cannot
// be read is refused and leaves the image cleared.
int32_t loaddirectory(const char *path, SlotDirectory *dir) {
    memset(dir, 0, sizeof *dir);
    if (!fileexists(path)) return SAVE_OK;
    static uint8_t bytes[sizeof(SlotDirectory)];
    if (sizeoffilequiet(path) != sizeof bytes || !loadfileatquiet(path, bytes, sizeof bytes)) return SAVE_EREAD;
    return SAVE_ParseDirectory(bytes, sizeof bytes, dir);
}

void sortdirectory(SlotDirectory *dir) {
    // Free slots compare equal to each other, and the stable sort keeps them in their order.
    std::stable_sort(dir->slots, dir->slots + SAVE_SLOTS,
                     [](const SlotEntry &a, const SlotEntry &b) { return SAVE_CompareSlots(&a, &b) < 0; });
}

void copylist(const SlotDirectory &dir, SlotEntry *list, int32_t count, int32_t mode) {
    for (int32_t i = 0; i < count; ++i) {
        list[i] = dir.slots[i];
        // The mode goes into the copy alone, so in a list joined from several directories each
        // entry still tells where it came from.
        list[i].mode = uint32_t(mode);
    }
}

int32_t clampcount(int32_t count) { return count < 0 ? 0 : count > SAVE_SLOTS ? SAVE_SLOTS : count; }

bool writedirectory(const char *path, const SlotDirectory &dir) {
    return savefileadrquiet(path, &dir, sizeof dir) == sizeof dir;
}

int32_t rosterdirectory() {
    if (RosterDirectoryLoaded) return SAVE_OK;
    return ROSTERSAVE_List(nullptr, 0);
}

}  // namespace

FreeSpaceRoutine SAVE_SetFreeSpaceRoutine(FreeSpaceRoutine routine) {
    // The previous routine is returned so that a caller can put it back later; null brings back
    // the built-in one.
    FreeSpaceRoutine previous = FreeSpace;
    FreeSpace = routine ? routine : diskfreespace;
    return previous;
}

void SAVE_Init() {
    memset(&GameDirectory, 0, sizeof GameDirectory);
    memset(&RosterDirectory, 0, sizeof RosterDirectory);
    // Marks both directories as not loaded, so the next use reads them from disk and does not take
    // the cleared images for empty directories.
    GameDirectoryMode = -1;
    RosterDirectoryLoaded = false;
    SAVE_ClearResume();
    for (const char *folder : {SaveFolder, ReplayFolder})
        if (folder[0]) plat_makedirectory(folder);
    GameSavedFlag = 1;
    LeagueSavedFlag = 1;
}

int32_t SAVE_DirPath(int32_t mode, char *buffer) { return gamemode(mode) ? dirpath(mode, buffer) : 0; }
int32_t SAVE_FilePath(int32_t mode, char *buffer, uint32_t file) {
    return gamemode(mode) ? filepath(mode, buffer, file) : 0;
}
int32_t ROSTERSAVE_DirPath(char *buffer) { return dirpath(SAVE_ROSTER, buffer); }
int32_t ROSTERSAVE_FilePath(char *buffer, uint32_t file) { return filepath(SAVE_ROSTER, buffer, file); }

int32_t SAVE_ParseDirectory(const uint8_t *bytes, uint32_t size, SlotDirectory *dir) {
    memset(dir, 0, sizeof *dir);
    if (!bytes || size != sizeof(SlotDirectory)) return SAVE_EREAD;
    // Works on a local copy and hands it over at the end, so a bad number halfway through leaves
    // dir cleared and not half filled.
    SlotDirectory d;
    memcpy(&d, bytes, sizeof d);
    if (d.last > SAVE_LASTFILE) return SAVE_EREAD;
    for (SlotEntry &e : d.slots) {
        if (e.file > SAVE_LASTFILE) return SAVE_EREAD;
        e.name[sizeof e.name - 1] = 0;
    }
    // Two entries naming one file hold one save between them: a write into
    // either would overwrite the other's, a delete leave the other naming a
    // missing file. The first keeps it; the others become free slots.
    for (int32_t i = 0; i < SAVE_SLOTS; ++i)
        for (int32_t j = 0; j < i && d.slots[i].file; ++j)
            if (d.slots[j].file == d.slots[i].file) d.slots[i] = SlotEntry{};
    *dir = d;
    return SAVE_OK;
}

// Orders used files upwards and puts free slots last: files 0, 9, 4 become 4, 9, 0.
int32_t SAVE_CompareSlots(const SlotEntry *a, const SlotEntry *b) {
    if (a->file == b->file) return 0;
    if (a->file == 0) return 1;
    if (b->file == 0) return -1;
    return a->file < b->file ? -1 : 1;
}

int32_t SAVE_ListSlots(int32_t mode, SlotEntry *list, int32_t count) {
    count = clampcount(count);
    if (list) memset(list, 0, sizeof(SlotEntry) * size_t(count));
    memset(&GameDirectory, 0, sizeof GameDirectory);
    // Stays -1 until the load succeeds, so after a failure SAVE_WriteDirectory cannot put the
    // cleared image over the directory on disk.
    GameDirectoryMode = -1;
    char path[SAVE_PATHSIZE];
    if (!SAVE_DirPath(mode, path)) return SAVE_ENOPATH;
    int32_t result = loaddirectory(path, &GameDirectory);
    if (result != SAVE_OK) return result;
    // Replay slots keep their places: their file numbers are fixed by slot.
    if (mode != SAVE_REPLAY) sortdirectory(&GameDirectory);
    GameDirectoryMode = mode;
    if (list) copylist(GameDirectory, list, count, mode);
    return SAVE_OK;
}

int32_t ROSTERSAVE_List(SlotEntry *list, int32_t count) {
    count = clampcount(count);
    if (list) memset(list, 0, sizeof(SlotEntry) * size_t(count));
    // Dropped first, so after a failed read the next rosterdirectory call tries the disk again.
    RosterDirectoryLoaded = false;
    char path[SAVE_PATHSIZE];
    if (!ROSTERSAVE_DirPath(path)) {
        memset(&RosterDirectory, 0, sizeof RosterDirectory);
        return SAVE_ENOPATH;
    }
    int32_t result = loaddirectory(path, &RosterDirectory);
    if (result != SAVE_OK) return result;
    sortdirectory(&RosterDirectory);
    RosterDirectoryLoaded = true;
    if (list) copylist(RosterDirectory, list, count, SAVE_ROSTER);
    return SAVE_OK;
}

int32_t ROSTERSAVE_CountNamed(const SlotEntry *list, int32_t count) {
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i)
        if (list[i].name[0]) ++n;
    return n;
}

// Joins rosters and the saves of three game modes into one list. Each listing starts right behind
// the named entries of the one before and overwrites its free tail: with 3 rosters and 2
// exhibition saves, the season saves start at list[5]. Each listing clears SAVE_SLOTS entries from
// its start, so the list needs room for four times SAVE_SLOTS. On success GameDirectory is left
// holding the playoff slots.
int32_t ROSTERSAVE_ListSources(SlotEntry *list) {
    int32_t result = ROSTERSAVE_List(list, SAVE_SLOTS);
    if (result != SAVE_OK) return result;
    int32_t at = ROSTERSAVE_CountNamed(list, SAVE_SLOTS);
    for (int32_t mode : {SAVE_EXHIBITION, SAVE_SEASON, SAVE_PLAYOFFS}) {
        result = SAVE_ListSlots(mode, list + at, SAVE_SLOTS);
        if (result != SAVE_OK) return result;
        at += ROSTERSAVE_CountNamed(list + at, SAVE_SLOTS);
    }
    return SAVE_OK;
}

// Hands out the shared image, not a copy: a change to an entry shows at once and reaches the disk
// only when SAVE_WriteDirectory is called. A pointer got for one game mode shows another mode's
// slots once that mode is asked for.
SlotDirectory *SAVE_Directory(int32_t mode, int32_t *result) {
    int32_t r = SAVE_OK;
    SlotDirectory *dir = nullptr;
    if (mode == SAVE_ROSTER) {
        r = rosterdirectory();
        dir = &RosterDirectory;
    } else if (!gamemode(mode)) {
        r = SAVE_ENOPATH;
    } else {
        // Saving into one mode's slots from another mode's image would
        // write that mode's names into this mode's directory.
        if (GameDirectoryMode != mode) r = SAVE_ListSlots(mode, nullptr, 0);
        dir = &GameDirectory;
    }
    if (result) *result = r;
    return r == SAVE_OK ? dir : nullptr;
}

int32_t SAVE_WriteDirectory(int32_t mode) {
    char path[SAVE_PATHSIZE];
    if (mode == SAVE_ROSTER) return ROSTERSAVE_DirPath(path) && writedirectory(path, RosterDirectory) ? 1 : 0;
    if (mode != GameDirectoryMode || !SAVE_DirPath(mode, path)) return 0;
    return writedirectory(path, GameDirectory) ? 1 : 0;
}

void SAVE_SetName(SlotEntry *entry, const char *name) {
    memset(entry->name, 0, sizeof entry->name);
    // Copies at most one byte less than the field, so the cleared last byte ends a name that is
    // too long.
    if (name) memcpy(entry->name, name, strnlen(name, sizeof entry->name - 1));
}

namespace {
bool heldbyother(const SlotDirectory *dir, int32_t slot, uint32_t file) {
    for (int32_t i = 0; i < SAVE_SLOTS; ++i)
        if (i != slot && dir->slots[i].file == file) return true;
    return false;
}
}  // namespace

// Gives the file number for a save into the slot. A slot whose file exists and is shared with no
// other slot keeps its number, so the save replaces that file; otherwise the search goes on from
// dir->last, which moves along with it. The slot must already be known to be valid. The number is
// returned but not stored in the entry, so the caller has to do that.
uint32_t SAVE_ChooseFileNumber(SlotDirectory *dir, int32_t slot, int32_t mode) {
    SlotEntry &entry = dir->slots[slot];
    char path[SAVE_PATHSIZE];
    if (entry.file != 0 && !heldbyother(dir, slot, entry.file) && filepath(mode, path, entry.file) && fileexists(path))
        return entry.file;
    // A number another slot holds would overwrite that slot's save; so would
    // a file on disk that no slot names (a directory kept aside as damaged
    // still names it). Past a full round only the slots count.
    for (uint32_t tries = 0;; ++tries) {
        uint32_t n = dir->last + 1;
        if (n > SAVE_LASTFILE) n = 1;
        // Taking SAVE_LASTFILE leaves last at 0, so the next try is 1. The test above is for a
        // last equal to SAVE_LASTFILE, which SAVE_ParseDirectory accepts.
        dir->last = n > SAVE_LASTFILE - 1 ? 0 : n;
        if (heldbyother(dir, slot, n)) continue;
        if (tries < SAVE_LASTFILE && filepath(mode, path, n) && fileexists(path)) continue;
        return n;
    }
}

namespace {

// What one read of a mode's folder finds: its save files (number and time
// of last change) and the files a write left unfinished.
struct FoundFile {
    uint32_t file;
    uint32_t time;
};
struct FolderScan {
    const ModeInfo *mode;
    std::vector<FoundFile> files;
    std::vector<std::string> unfinished;
};

// "EXH00042.SAV" in any case: the number, else 0.
uint32_t savenumber(const ModeInfo &m, const char *name, size_t length) {
    size_t prefix = strlen(m.prefix), extension = strlen(m.extension);
    // Three letters, five digits, a dot and three letters make 12 characters, so EXH42.SAV fails
    // by its length alone. Five digits stay below 100,000 and cannot overflow. EXH00000.SAV also
    // gives 0 and so counts as no save.
    if (length != prefix + 6 + extension || strncasecmp(name, m.prefix, prefix) != 0 || name[prefix + 5] != '.' ||
        strncasecmp(name + prefix + 6, m.extension, extension) != 0)
        return 0;
    uint32_t n = 0;
    for (size_t i = prefix; i < prefix + 5; ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        n = n * 10 + uint32_t(name[i] - '0');
    }
    return n;
}

void scanentry(const char *name, int64_t, int64_t changed, void *context) {
    auto *scan = static_cast<FolderScan *>(context);
    size_t length = strlen(name);
    const char tail[] = ".~new";
    const size_t taillength = sizeof tail - 1;
    // A name with this tail ends here either way. It is noted as unfinished only if the part
    // before the tail is a save or the directory of this mode, so what another mode or program
    // left in the folder is not touched.
    if (length > taillength && strcmp(name + length - taillength, tail) == 0) {
        size_t stem = length - taillength;
        if (savenumber(*scan->mode, name, stem) ||
            (stem == strlen(scan->mode->directory) && strncasecmp(name, scan->mode->directory, stem) == 0))
            scan->unfinished.push_back(name);
        return;
    }
    // A time that does not fit 32 bits becomes 0 and so ranks as the oldest.
    if (uint32_t n = savenumber(*scan->mode, name, length))
        scan->files.push_back({n, changed > 0 && changed <= int64_t(UINT32_MAX) ? uint32_t(changed) : 0u});
}

bool named(const SlotDirectory &dir, uint32_t file) {
    for (const SlotEntry &e : dir.slots)
        if (e.file == file) return true;
    return false;
}

// A directory listing the files found. Replay files sit in the slot their
// number fixes; other saves take the slots in turn, the most recent first
// when there are more than the slots hold.
SlotDirectory rebuilt(int32_t mode, std::vector<FoundFile> files, int32_t *listed) {
    SlotDirectory fresh = {};
    *listed = 0;
    for (const FoundFile &f : files) fresh.last = std::max(fresh.last, f.file);
    if (mode == SAVE_REPLAY) {
        fresh.last = 0;
        for (const FoundFile &f : files) {
            // Replay file n belongs in slot n - 1, so a number outside 1 to SAVE_SLOTS has no
            // place in the directory.
            if (f.file < 1 || f.file > uint32_t(SAVE_SLOTS)) continue;
            SlotEntry &e = fresh.slots[f.file - 1];
            snprintf(e.name, sizeof e.name, "Recovered replay %u", f.file);
            e.file = f.file;
            e.time = f.time;
            ++*listed;
        }
        return fresh;
    }
    // Sorts twice. Newest first, with the higher number ahead on equal times, lets the cut keep
    // the latest saves; then by number, the order SAVE_CompareSlots gives. Files cut here are
    // named by no slot, so SAVE_RecoverDirectory goes on to delete them with the other orphans.
    std::sort(files.begin(), files.end(), [](const FoundFile &a, const FoundFile &b) {
        return a.time != b.time ? a.time > b.time : a.file > b.file;
    });
    if (files.size() > size_t(SAVE_SLOTS)) files.resize(size_t(SAVE_SLOTS));
    std::sort(files.begin(), files.end(), [](const FoundFile &a, const FoundFile &b) { return a.file < b.file; });
    for (const FoundFile &f : files) {
        SlotEntry &e = fresh.slots[(*listed)++];
        snprintf(e.name, sizeof e.name, "Recovered save %u", f.file);
        e.file = f.file;
        e.time = f.time;
    }
    return fresh;
}

// Appends to a note, "; " between parts.
void addnote(char *note, uint32_t notesize, const char *format, ...) __attribute__((format(printf, 3, 4)));
void addnote(char *note, uint32_t notesize, const char *format, ...) {
    if (!note || !notesize) return;
    size_t at = strlen(note);
    // The separator goes in only if its three bytes, terminator included, fit, so the note stays a
    // proper string even when no text fits behind it.
    if (at && at + 2 < notesize) {
        memcpy(note + at, "; ", 3);
        at += 2;
    }
    if (at + 1 >= notesize) return;
    va_list args;
    va_start(args, format);
    vsnprintf(note + at, notesize - at, format, args);
    va_end(args);
}

}  // namespace

// Returns 1 when it changed something on disk, 0 when there was nothing to do, and an error code
// when it had to stop; the note tells what was done. A damaged directory is moved aside, a new one
// written, and only then are leftover files deleted, so an early stop deletes nothing.
int32_t SAVE_RecoverDirectory(int32_t mode, char *note, uint32_t notesize) {
    if (note && notesize) note[0] = 0;
    char path[SAVE_PATHSIZE], kept[SAVE_PATHSIZE];
    if (mode < SAVE_EXHIBITION || mode > SAVE_REPLAY || !dirpath(mode, path)) return SAVE_ENOPATH;
    const ModeInfo &m = Modes[mode];
    FolderScan scan{&m, {}, {}};
    // Read once, before anything is renamed or written; the rebuild and the clean-up both go by
    // this scan.
    if (m.folder[0]) plat_readfolder(m.folder, scanentry, &scan);
    SlotDirectory dir;
    bool present = fileexists(path) != 0;
    bool sound = loaddirectory(path, &dir) == SAVE_OK;
    int32_t done = 0;
    char shown[PLAT_MAXPATH];
    snprintf(shown, sizeof shown, "%s", plat_shownpath(path));

    if (!sound) {
        // Taken now, because after the rename below the file is no longer at this path.
        int64_t size = int64_t(sizeoffilequiet(path));
        // EXHIB.DIR is kept as EXHIB.BAD, or EXHIB.B01 .. B99 when that exists.
        size_t stem = strcspn(m.directory, ".");
        bool found = false;
        char keptname[32];
        for (int32_t k = 0; k < 100 && !found; ++k) {
            if (k == 0)
                snprintf(keptname, sizeof keptname, "%.*s.BAD", int(stem), m.directory);
            else
                snprintf(keptname, sizeof keptname, "%.*s.B%02d", int(stem), m.directory, k);
            found = inmodefolder(mode, keptname, kept) && !fileexists(kept);
        }
        // With all 100 names taken the damaged file stays where it is, and an older kept copy is
        // not overwritten.
        if (!found || !plat_filerename(path, kept)) return SAVE_EWRITE;
        char why[64];
        if (size != int64_t(sizeof(SlotDirectory)))
            snprintf(why, sizeof why, "%lld bytes where it has %u", static_cast<long long>(size),
                     uint32_t(sizeof(SlotDirectory)));
        else
            snprintf(why, sizeof why, "unreadable, or a file number above %u", SAVE_LASTFILE);
        addnote(note, notesize, "the save directory %s was damaged (%s); it is kept as %s", shown, why,
                plat_shownpath(kept));
        done = 1;
    }
    // A directory that is damaged or gone lists nothing, while the saves it
    // named are still there: a new one lists the files the folder holds.
    if (!sound || (!present && !scan.files.empty())) {
        int32_t listed = 0;
        dir = rebuilt(mode, scan.files, &listed);
        // With no save to list nothing is written, because loaddirectory treats a missing
        // directory as an empty one.
        if (listed && !writedirectory(path, dir)) return SAVE_EWRITE;
        if (sound)
            addnote(note, notesize, "the save directory %s is missing; a new one lists the %d save file%s there", shown,
                    listed, listed == 1 ? "" : "s");
        else if (listed)
            addnote(note, notesize, "a new one lists the %d save file%s there", listed, listed == 1 ? "" : "s");
        else
            addnote(note, notesize, "an empty one is started");
        done = 1;
        // The image in memory may still hold the old slots; dropping it makes the next use read
        // the new directory.
        if (mode == SAVE_ROSTER) {
            memset(&RosterDirectory, 0, sizeof RosterDirectory);
            RosterDirectoryLoaded = false;
        } else if (GameDirectoryMode == mode || GameDirectoryMode < 0) {
            memset(&GameDirectory, 0, sizeof GameDirectory);
            GameDirectoryMode = -1;
        }
    }
    // A save whose directory could not be written (a full disk) is named by
    // no slot, so nothing can load it; an interrupted write leaves its new
    // file beside the old one. Neither is any use; both take room.
    int32_t orphans = 0, unfinished = 0;
    char file[SAVE_PATHSIZE];
    // By now dir is either the directory as read or the one rebuilt from this scan. Run against
    // the cleared image of a failed load, this loop would delete every save found in the folder.
    for (const FoundFile &f : scan.files)
        if (!named(dir, f.file) && filepath(mode, file, f.file) && filedelete(file)) ++orphans;
    for (const std::string &name : scan.unfinished)
        if (inmodefolder(mode, name.c_str(), file) && filedelete(file)) ++unfinished;
    if (orphans)
        addnote(note, notesize, "%d save file%s in %s that no slot of %s names %s removed", orphans,
                orphans == 1 ? "" : "s", plat_shownpath(m.folder), m.directory, orphans == 1 ? "was" : "were");
    if (unfinished)
        addnote(note, notesize, "%d unfinished save file%s (.~new) in %s %s removed", unfinished,
                unfinished == 1 ? "" : "s", plat_shownpath(m.folder), unfinished == 1 ? "was" : "were");
    return done || orphans || unfinished ? 1 : 0;
}

int32_t SAVE_SlotExists(int32_t mode, int32_t slot) {
    // A slot out of range gives SAVE_ESLOT and not 0, so callers should compare the result with 1.
    if (!slotvalid(slot)) return SAVE_ESLOT;
    SlotDirectory *dir = gamemode(mode) ? SAVE_Directory(mode, nullptr) : nullptr;
    char path[SAVE_PATHSIZE];
    if (!dir || dir->slots[slot].file == 0 || !SAVE_FilePath(mode, path, dir->slots[slot].file)) return 0;
    return fileexists(path) ? 1 : 0;
}

int32_t ROSTERSAVE_SlotValid(int32_t slot) {
    if (!slotvalid(slot) || rosterdirectory() != SAVE_OK) return 0;
    char path[SAVE_PATHSIZE];
    uint32_t file = RosterDirectory.slots[slot].file;
    if (file == 0 || !ROSTERSAVE_FilePath(path, file) || !fileexists(path)) return 0;
    // Goes by the size alone, the value of ROSTERSAVE_SIZE; the contents are not looked at here.
    return sizeoffilequiet(path) == 5896 ? 1 : 0;
}

namespace {
int32_t renameslot(int32_t mode, int32_t slot, const char *name) {
    int32_t result;
    SlotDirectory *dir = SAVE_Directory(mode, &result);
    if (!dir) return result;
    SlotEntry &entry = dir->slots[slot];
    char old[sizeof entry.name];
    memcpy(old, entry.name, sizeof old);
    SAVE_SetName(&entry, name);
    if (!SAVE_WriteDirectory(mode)) {
        // Puts the old name back, so the image in memory still agrees with the directory on disk.
        memcpy(entry.name, old, sizeof old);
        return SAVE_EWRITE;
    }
    return SAVE_OK;
}

// Deletes the file before it frees the entry, so a file that will not go keeps its slot. A slot
// that is already free still has its name cleared and the directory written. writefailure is the
// code for a directory that cannot be written, which differs between game and roster saves.
int32_t deleteslot(int32_t mode, int32_t slot, int32_t writefailure) {
    int32_t result;
    SlotDirectory *dir = SAVE_Directory(mode, &result);
    if (!dir) return result;
    SlotEntry &entry = dir->slots[slot];
    char path[SAVE_PATHSIZE];
    // Anything on disk under the file's name counts: what cannot be deleted
    // must not be dropped from the directory.
    char stored[SAVE_PATHSIZE];
    if (entry.file != 0 && filepath(mode, path, entry.file) && plat_findfirst(path, stored, sizeof stored) &&
        !filedelete(path))
        return SAVE_EDELETE;
    memset(entry.name, 0, sizeof entry.name);
    entry.file = 0;
    return SAVE_WriteDirectory(mode) ? SAVE_OK : writefailure;
}
}  // namespace

int32_t SAVE_Rename(int32_t mode, int32_t slot, const char *name) {
    char path[SAVE_PATHSIZE];
    if (!slotvalid(slot)) return SAVE_ESLOT;
    // The path itself is not used; the call turns away modes without a game directory, SAVE_ROSTER
    // among them.
    if (!SAVE_DirPath(mode, path)) return SAVE_ENOPATH;
    return renameslot(mode, slot, name);
}

int32_t ROSTERSAVE_Rename(int32_t slot, const char *name) {
    if (!slotvalid(slot)) return SAVE_ESLOT;
    return renameslot(SAVE_ROSTER, slot, name);
}

int32_t SAVE_Delete(int32_t mode, int32_t slot) {
    char path[SAVE_PATHSIZE];
    if (!slotvalid(slot)) return SAVE_ESLOT;
    if (!SAVE_DirPath(mode, path)) return SAVE_ENOPATH;
    return deleteslot(mode, slot, SAVE_EWRITE);
}

int32_t ROSTERSAVE_Delete(int32_t slot) {
    if (!slotvalid(slot)) return SAVE_ESLOT;
    int32_t result = deleteslot(SAVE_ROSTER, slot, SAVE_EDELETE);
    // With the write failure passed above, a roster directory that cannot be read or written is
    // reported as a failed delete.
    return result == SAVE_EREAD ? SAVE_EDELETE : result;
}

int32_t SAVE_HasFreeSpaceIn(const char *folder) { return FreeSpace(folder) >= SAVE_MINFREE ? 1 : 0; }
int32_t SAVE_HasFreeSpace() { return SAVE_HasFreeSpaceIn(SaveFolder); }

// ---- shared state ----

SaveGameBlock *SAVE_GetSnapshot() { return InterruptedSnapshot; }
// Takes over the block and frees the one held before. The comparison keeps a block that is set a
// second time from being freed while it is still in use.
void SAVE_SetSnapshot(SaveGameBlock *block) {
    if (InterruptedSnapshot && InterruptedSnapshot != block) purgememadr(InterruptedSnapshot);
    InterruptedSnapshot = block;
}
int32_t SAVE_HasSnapshot() { return InterruptedSnapshot ? 1 : 0; }
void SAVE_FreeSnapshot() {
    if (InterruptedSnapshot) purgememadr(InterruptedSnapshot);
    InterruptedSnapshot = nullptr;
}

int32_t SAVE_ReadReplay(int32_t slot) { return SAVE_Read(SAVE_REPLAY, slot); }
int32_t SAVE_WriteReplay(int32_t slot, const char *name) { return SAVE_Write(SAVE_REPLAY, slot, name); }
ReplaySaveBlock *SAVE_GetReplay() { return LoadedReplay; }
uint32_t SAVE_GetReplaySize() { return LoadedReplay ? LoadedReplaySize : 0; }
void SAVE_FreeReplay() {
    if (LoadedReplay) {
        // The current replay may be the head inside this block, so it is let go before the memory
        // is; otherwise it would point into freed memory.
        if (REPLAY_Current() == &LoadedReplay->head) REPLAY_SetRecord(nullptr);
        purgememadr(LoadedReplay);
    }
    LoadedReplay = nullptr;
    LoadedReplaySize = 0;
}
void SAVE_SetReplay(ReplaySaveBlock *block, uint32_t size) {
    if (LoadedReplay != block) SAVE_FreeReplay();
    LoadedReplay = block;
    LoadedReplaySize = block ? size : 0;
}

void SAVE_ClearResume() { memset(&ResumeBlock, 0, sizeof ResumeBlock); }

// Does nothing unless a snapshot is held. With the flag set, the resume copy goes over the
// snapshot in place, so its address stays the same; with the flag clear there is nothing to go
// back to, and the snapshot is freed.
void SAVE_RestoreResume() {
    if (!InterruptedSnapshot) return;
    if (ResumeBlock.flag) {
        memcpy(InterruptedSnapshot, &ResumeBlock.copy, sizeof(SaveGameBlock));
        SAVE_ShowSnapshotStatus();
    } else {
        SAVE_FreeSnapshot();
    }
}

// Brings over the teams, the inning and the runs and leaves the rest of the live status alone, so
// the score of a held game can be shown without restoring that game.
void SAVE_ShowStatusOf(const SaveGameBlock *block) {
    if (!block) return;
    const GameStatus &from = block->game.status;
    GameStatus &to = GameArea.status;
    to.teams[0] = from.teams[0];
    to.teams[1] = from.teams[1];
    to.inning = from.inning;
    to.runs[0] = from.runs[0];
    to.runs[1] = from.runs[1];
}
void SAVE_ShowSnapshotStatus() { SAVE_ShowStatusOf(InterruptedSnapshot); }

void SAVE_SetGameSaved() { GameSavedFlag = 1; }
void SAVE_ClearGameSaved() { GameSavedFlag = 0; }
int32_t SAVE_IsGameSaved() { return GameSavedFlag; }
void SAVE_SetLeagueSaved() { LeagueSavedFlag = 1; }
void SAVE_ClearLeagueSaved() { LeagueSavedFlag = 0; }
int32_t SAVE_IsLeagueSaved() { return LeagueSavedFlag; }
