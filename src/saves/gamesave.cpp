/*
 * Saves and loads league games, rosters and replays by slot, each as one checked image. A write
 * checks the live area where it is part of the file, stages the slot entry in memory, builds the
 * image, writes the file and only then stores the directory; SlotWrite undoes the entry if an
 * earlier step fails. A read brings the whole file into a block, tests it, and only after that
 * copies it over the live state. That state is shared with the rest of the program: Nvram,
 * SimArea, GameSetupBlock, the held snapshot and ResumeBlock.
 */
#include "saves/gamesave.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "cmn/bytes.h"
#include "cmn/memory.h"
#include "data/btree.h"
#include "league/seasoncheck.h"
#include "league/simstate.h"
#include "shell/paths.h"
#include "win/files.h"

// SimState is copied raw into the space between GAMESAVE_SIM and the checksum, so a change in its
// size changes the file layout and must stop the build here.
static_assert(sizeof(SimState) == GAMESAVE_CHECKSUM - GAMESAVE_SIM);

namespace {

// Both headers are copied at their full 16 bytes, zero padding included, which puts the version
// straight after them at offset 16.
const char GameHeader[16] = "VELMOR GAME";
const char RosterHeader[16] = "VELMOR ROSTER";

// The six pieces of the area that a roster save carries.
struct Piece {
    uint32_t at, size;
};
// The order is part of the file format: the pieces are packed back to back with no offsets stored.
// The last one runs from charts up to transactions, so it also takes in whatever members lie
// between them.
constexpr Piece RosterPieces[] = {
    {offsetof(NVRAM, rosters), sizeof(NVRAM::rosters)},
    {offsetof(NVRAM, createdcards), sizeof(NVRAM::createdcards)},
    {offsetof(NVRAM, createdpitching), sizeof(NVRAM::createdpitching)},
    {offsetof(NVRAM, creatednames), sizeof(NVRAM::creatednames)},
    {offsetof(NVRAM, createdlist), sizeof(NVRAM::createdlist)},
    {offsetof(NVRAM, charts), offsetof(NVRAM, transactions) - offsetof(NVRAM, charts)},
};
constexpr uint32_t piecebytes() {
    uint32_t n = 0;
    for (Piece p : RosterPieces) n += p.size;
    return n;
}
// The pieces come to 5870 bytes, and two more bytes separate them from the checksum. Resizing a
// member listed above breaks this, and with it the reading of existing roster files.
static_assert(piecebytes() == 5870 && ROSTERSAVE_PIECES + piecebytes() + 2 == ROSTERSAVE_CHECKSUM);

// Where a roster load puts together the area it would give, to check it
// before the live area changes.
NVRAM CheckArea;

// Scatters packed pieces to their places in an NVRAM area, stepping through the source in table
// order. It tests nothing, so the source must hold all 5870 bytes.
void copypieces(uint8_t *area, const uint8_t *pieces) {
    for (Piece p : RosterPieces) {
        memcpy(area + p.at, pieces, p.size);
        pieces += p.size;
    }
}

bool slotvalid(int32_t slot) { return slot >= 0 && slot < SAVE_SLOTS; }
bool leaguemode(int32_t mode) { return mode == SAVE_EXHIBITION || mode == SAVE_SEASON || mode == SAVE_PLAYOFFS; }

// Offset 0 passes without a lookup; any other value must lead ACTOR_AtOffset to an actor. The
// const_cast only suits that function's parameter, as the result is just compared with null.
bool simoffset(const SimState &s, uint32_t offset) {
    return offset == 0 ||
           ACTOR_AtOffset(const_cast<FieldActor *>(s.actors), offsetof(SimState, actors), offset) != nullptr;
}

// Tests the ranges of a simulation state still inside a file image, before SAVE_ApplyGameImage
// copies it raw over SimArea.
bool checksim(const SimState &s) {
    const uint32_t offsets[] = {s.pitcher, s.batter, s.runners[0], s.runners[1], s.runners[2], s.runners[3]};
    for (uint32_t o : offsets)
        if (!simoffset(s, o)) return false;
    for (const FieldActor &a : s.actors)
        if (ACTOR_RosterSlot(&a) >= GAME_ROSTER || a.position >= GAME_FIELDSLOTS) return false;
    for (int32_t side = 0; side < GAME_SIDES; ++side) {
        // The player count may equal GAME_ROSTER because it is a count, while the pitchers are
        // indexes and must stay below it. The current pitcher may also be -1.
        if (s.teams[side] >= NVRAM_TEAMS || s.playercount[side] > GAME_ROSTER ||
            s.startpitcher[side] >= GAME_ROSTER || s.currentpitcher[side] < -1 ||
            s.currentpitcher[side] >= GAME_ROSTER)
            return false;
        for (uint8_t p : s.pitchermap[side])
            if (p >= GAME_PITCHERS) return false;
        for (uint8_t b : s.battingorder[side])
            if (b >= GAME_FIELDSLOTS) return false;
    }
    return s.battingside <= 1 && s.ballpark <= 32;
}

// The bytes of a file, read whole into a new block of exactly its size.
struct FileImage {
    // Owned by this struct and released on every return path of the function holding it. Copying a
    // filled FileImage would release the same block twice.
    uint8_t *bytes = nullptr;
    ~FileImage() {
        if (bytes) purgememadr(bytes);
    }
};

// Loads a file that must have exactly size bytes: 1 or its code.
int32_t loadexact(const char *path, uint32_t size, const char *blockname, FileImage *image) {
    if (!fileexists(path)) return SAVE_EMISSING;
    // The size is compared before anything is reserved, so a file of the wrong length costs no
    // memory.
    if (sizeoffilequiet(path) != size) return SAVE_EBADFILE;
    image->bytes = static_cast<uint8_t *>(SAVE_Reserve(blockname, size));
    if (!image->bytes) return SAVE_EMEMORY;
    // A failed read leaves the block in image, whose destructor releases it.
    if (!loadfileatquiet(path, image->bytes, size)) return SAVE_EREAD;
    return SAVE_OK;
}

// The steps around a save's file: the entry's number and time are chosen
// first, put back when the file cannot be written; the name and the
// directory follow the file.
struct SlotWrite {
    int32_t mode;
    SlotDirectory *dir;
    int32_t slot;
    // The entry and the directory's last value as they were before begin; fail puts both back.
    SlotEntry saved;
    uint32_t savedlast;
    void begin(uint32_t file) {
        SlotEntry &e = dir->slots[slot];
        e.file = file;
        e.time = uint32_t(time(nullptr));
    }
    // Restores the directory in memory and hands the code back, so that callers can return the
    // result directly.
    int32_t fail(int32_t code) {
        dir->slots[slot] = saved;
        dir->last = savedlast;
        return code;
    }
    // Runs once the save file is on disk. If the directory cannot be written, the entry keeps its
    // new number and time and only its name is cleared.
    int32_t finish(const char *name) {
        SlotEntry &e = dir->slots[slot];
        SAVE_SetName(&e, name);
        if (!SAVE_WriteDirectory(mode)) {
            memset(e.name, 0, sizeof e.name);
            return SAVE_EWRITE;
        }
        return SAVE_OK;
    }
};

// Slot (-4), path (-10), the directory (its read code) and free space (-5).
int32_t beginslot(int32_t mode, int32_t slot, SlotWrite *w) {
    if (!slotvalid(slot)) return SAVE_ESLOT;
    char path[SAVE_PATHSIZE];
    // Only tests that the folder's path can be built; the path itself is not used further.
    if (mode != SAVE_ROSTER && !SAVE_DirPath(mode, path)) return SAVE_ENOPATH;
    int32_t result;
    SlotDirectory *dir = SAVE_Directory(mode, &result);
    if (!dir) return result;
    if (!SAVE_HasFreeSpaceIn(mode == SAVE_REPLAY ? ReplayFolder : SaveFolder)) return SAVE_EDISK;
    // A save that its own load would refuse is not reported as saved; the
    // front end's state goes into the area first, as the save will write it.
    if (mode != SAVE_REPLAY && SAVE_FeState) memcpy(Nvram->festate, SAVE_FeState, FESTATE_BYTES);
    if (mode != SAVE_REPLAY && !NVRAM_Check(Nvram)) return SAVE_EBADFILE;
    *w = {mode, dir, slot, dir->slots[slot], dir->last};
    return SAVE_OK;
}

// The file number has to be chosen before the path, which is made from it. From begin onwards,
// every failure must leave through fail or the directory in memory would name a file that was not
// written.
int32_t writegame(int32_t mode, int32_t slot, const char *name) {
    SlotWrite w{};
    int32_t result = beginslot(mode, slot, &w);
    if (result != SAVE_OK) return result;
    w.begin(SAVE_ChooseFileNumber(w.dir, slot, mode));
    char path[SAVE_PATHSIZE];
    if (!SAVE_FilePath(mode, path, w.dir->slots[slot].file)) return w.fail(SAVE_ENOPATH);
    auto *image = static_cast<uint8_t *>(SAVE_Reserve("fesavegame", GAMESAVE_SIZE));
    if (!image) {
        // Running out of memory also lets go of the held snapshot, which the other failures here
        // leave alone.
        SAVE_FreeSnapshot();
        return w.fail(SAVE_EMEMORY);
    }
    // The checksum covers every byte before it, including those the builder does not fill, such as
    // most of the snapshot region when no snapshot is held.
    memset(image, 0, GAMESAVE_SIZE);
    SAVE_BuildGameImage(image, mode);
    uint32_t written = savefileadrquiet(path, image, GAMESAVE_SIZE);
    purgememadr(image);
    if (written != GAMESAVE_SIZE) return w.fail(SAVE_EWRITE);
    return w.finish(name);
}

int32_t writereplay(int32_t slot, const char *name) {
    SlotWrite w{};
    int32_t result = beginslot(SAVE_REPLAY, slot, &w);
    if (result != SAVE_OK) return result;
    // A replay's file number is fixed by its slot: slot 0 uses file 1, slot 1 file 2. readreplay
    // works it out the same way without the directory, so the two must agree.
    w.begin(uint32_t(slot + 1));
    char path[SAVE_PATHSIZE];
    if (!SAVE_FilePath(SAVE_REPLAY, path, uint32_t(slot + 1))) return w.fail(SAVE_ENOPATH);
    uint32_t size = 0;
    ReplaySaveBlock *block = SAVEGAME_BuildReplayBlock(name, &size);
    if (!block) return w.fail(SAVE_EWRITE);
    block->version = REPLAYSAVE_VERSION;
    // Takes the larger of twice the block's size and the encoder's own bound for that size.
    uint32_t room = std::max(2 * size, BTREE_MaxEncodedSize(size));
    auto *packed = static_cast<uint8_t *>(SAVE_Reserve("packdata", room));
    // Each step yields 0 when the one before it failed, so both blocks are released in one place.
    // With packed null, packedsize and written are both 0, which is why the test below must look
    // at packedsize as well as compare the two.
    uint32_t packedsize = packed ? BTREE_Encode(block, size, packed, room, nullptr) : 0;
    uint32_t written = packedsize ? savefileadrquiet(path, packed, packedsize) : 0;
    if (packed) purgememadr(packed);
    purgememadr(block);
    if (!packedsize || written != packedsize) return w.fail(SAVE_EWRITE);
    return w.finish(name);
}

int32_t readgame(int32_t mode, int32_t slot) {
    if (!slotvalid(slot)) return SAVE_ESLOT;
    char path[SAVE_PATHSIZE];
    if (!SAVE_DirPath(mode, path)) return SAVE_ENOPATH;
    int32_t result;
    SlotDirectory *dir = SAVE_Directory(mode, &result);
    if (!dir) return result;
    uint32_t file = dir->slots[slot].file;
    // File number 0 marks a slot with nothing saved in it.
    if (file == 0) return SAVE_EMISSING;
    if (!SAVE_FilePath(mode, path, file)) return SAVE_ENOPATH;
    if (!fileexists(path)) return SAVE_EMISSING;
    if (sizeoffilequiet(path) != GAMESAVE_SIZE) return SAVE_EBADFILE;
    // Reserved before any live state changes, so that applying the image cannot fail for want of
    // memory. SAVE_ApplyGameImage takes the block over; until then a failure has to release it
    // here.
    auto *snapshot = static_cast<SaveGameBlock *>(SAVE_Reserve("savegame", sizeof(SaveGameBlock)));
    if (!snapshot) return SAVE_EMEMORY;
    memset(snapshot, 0, sizeof *snapshot);
    FileImage image;
    result = loadexact(path, GAMESAVE_SIZE, "fesavegame", &image);
    if (result == SAVE_OK) result = SAVE_CheckGameImage(image.bytes, GAMESAVE_SIZE, mode);
    if (result != SAVE_OK) {
        purgememadr(snapshot);
        return result;
    }
    return SAVE_ApplyGameImage(image.bytes, mode, snapshot);
}

int32_t readreplay(int32_t slot) {
    if (!slotvalid(slot)) return SAVE_ESLOT;
    char path[SAVE_PATHSIZE];
    if (!SAVE_FilePath(SAVE_REPLAY, path, uint32_t(slot + 1))) return SAVE_ENOPATH;
    if (!fileexists(path)) return SAVE_EMISSING;
    // Packed replays vary in length, so there is no exact size to compare; only an empty file is
    // refused at this point.
    uint32_t size = sizeoffilequiet(path);
    if (size == 0) return SAVE_EREAD;
    FileImage packed;
    packed.bytes = static_cast<uint8_t *>(SAVE_Reserve("packdata", size));
    if (!packed.bytes || !loadfileatquiet(path, packed.bytes, size)) return SAVE_EREAD;
    // The packed bytes are needed only until they are decoded and are released on return.
    return SAVE_LoadReplayImage(packed.bytes, size);
}

}  // namespace

// Adds the bytes as unsigned values, wrapping at 32 bits: 1, 2 and 250 give 253, and a count of 0
// gives 0. Callers pass the checksum field's own offset as the count, which keeps the field out of
// its sum.
uint32_t SAVE_Checksum(const uint8_t *bytes, uint32_t count) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) sum += bytes[i];
    return sum;
}

// Fills an image the caller has already cleared. It also changes live state: ResumeBlock for a
// season or playoffs with a snapshot, and the front end's bytes in Nvram.
void SAVE_BuildGameImage(uint8_t *image, int32_t mode) {
    memcpy(image, GameHeader, sizeof GameHeader);
    put_le32(image + 16, GAMESAVE_VERSION);
    put_le32(image + GAMESAVE_MODE, uint32_t(mode));
    // The marker tells the loader whether the region holds a whole snapshot. Without one, only the
    // game member is filled, from GameArea.
    if (const SaveGameBlock *held = SAVE_GetSnapshot()) {
        put_le32(image + GAMESAVE_MARKERAT, GAMESAVE_MARKER);
        memcpy(image + GAMESAVE_SNAPSHOT, held, sizeof(SaveGameBlock));
        if (mode == SAVE_SEASON || mode == SAVE_PLAYOFFS) {
            ResumeBlock.flag = 1;
            memcpy(&ResumeBlock.copy, held, sizeof(SaveGameBlock));
        }
    } else {
        put_le32(image + GAMESAVE_MARKERAT, 0);
        memcpy(image + GAMESAVE_SNAPSHOT + offsetof(SaveGameBlock, game), &GameArea, sizeof(GameState));
    }
    // Has to come before Nvram is copied, or the file would carry the front end's earlier state.
    if (SAVE_FeState) memcpy(Nvram->festate, SAVE_FeState, FESTATE_BYTES);
    NVRAM_StoreSetup();
    memcpy(image + GAMESAVE_NVRAM, Nvram, sizeof(NVRAM));
    memcpy(image + GAMESAVE_SIM, &SimArea, sizeof(SimState));
    // Must stay last, since a byte changed after it would make the load refuse the file.
    put_le32(image + GAMESAVE_CHECKSUM, SAVE_Checksum(image, GAMESAVE_CHECKSUM));
}

// Judges an image without changing the live game; on a bad season or playoffs block it also leaves
// the reason in SAVEGAME_Error. The size is tested first because everything after it reads at
// fixed offsets.
int32_t SAVE_CheckGameImage(const uint8_t *image, uint32_t size, int32_t mode) {
    if (!image || size != GAMESAVE_SIZE) return SAVE_EBADFILE;
    if (get_le32(image + GAMESAVE_MODE) != uint32_t(mode)) return SAVE_EBADFILE;
    // Comes before the version test, so a damaged file is reported as bad and not as one of
    // another version.
    if (get_le32(image + GAMESAVE_CHECKSUM) != SAVE_Checksum(image, GAMESAVE_CHECKSUM)) return SAVE_EBADFILE;
    if (get_le32(image + 16) != GAMESAVE_VERSION) return SAVE_EVERSION;
    uint32_t marker = get_le32(image + GAMESAVE_MARKERAT);
    // Only 0 and GAMESAVE_MARKER are accepted. For any other value the code depends on the mode:
    // exhibition answers SAVE_EVERSION, the others SAVE_EMARKER.
    if (marker != 0 && marker != GAMESAVE_MARKER) return mode == SAVE_EXHIBITION ? SAVE_EVERSION : SAVE_EMARKER;
    if (!NVRAM_Check(reinterpret_cast<const NVRAM *>(image + GAMESAVE_NVRAM))) return SAVE_EBADFILE;
    if (!checksim(*reinterpret_cast<const SimState *>(image + GAMESAVE_SIM))) return SAVE_EBADFILE;
    const auto *region = reinterpret_cast<const SaveGameBlock *>(image + GAMESAVE_SNAPSHOT);
    if (marker == GAMESAVE_MARKER && !SAVEGAME_Check(region)) return SAVE_EBADFILE;
    // Without a snapshot only the status that the hubs show is taken.
    const GameStatus &s = region->game.status;
    if (s.teams[0] >= NVRAM_TEAMS || s.teams[1] >= NVRAM_TEAMS) return SAVE_EBADFILE;
    // The season block as the season's and the playoffs' own code leave it.
    const uint8_t *block = image + GAMESAVE_NVRAM + offsetof(NVRAM, season);
    char why[160];
    // The same bytes of the area are read as a SeasonState or a PlayoffBracket depending on the
    // mode; an exhibition game skips both tests.
    if (mode == SAVE_SEASON && !SEASON_CheckBlock(reinterpret_cast<const SeasonState *>(block), why, sizeof why)) {
        snprintf(SAVEGAME_Error, sizeof SAVEGAME_Error, "the season: %s", why);
        return SAVE_EBADFILE;
    }
    if (mode == SAVE_PLAYOFFS &&
        !PLAYOFF_CheckBracket(reinterpret_cast<const PlayoffBracket *>(block), why, sizeof why)) {
        snprintf(SAVEGAME_Error, sizeof SAVEGAME_Error, "the playoffs: %s", why);
        return SAVE_EBADFILE;
    }
    return SAVE_OK;
}

// Copies an image over the live state with no tests of its own, so SAVE_CheckGameImage must have
// passed it first. It takes over snapshot, which may be null: the block is either handed to
// SAVE_SetSnapshot or released.
int32_t SAVE_ApplyGameImage(const uint8_t *image, int32_t mode, SaveGameBlock *snapshot) {
    memcpy(&SimArea, image + GAMESAVE_SIM, sizeof(SimState));
    SIM_AfterLoad();
    memcpy(Nvram, image + GAMESAVE_NVRAM, sizeof(NVRAM));
    // Reads the setup from the area just loaded, so it must follow that copy.
    memcpy(&GameSetupBlock, &Nvram->setup, sizeof(GameSetup));
    // Only the bytes from FESTATE_LOADED onwards are taken; those before it keep their running
    // values.
    if (SAVE_FeState)
        memcpy(SAVE_FeState + FESTATE_LOADED, Nvram->festate + FESTATE_LOADED, FESTATE_BYTES - FESTATE_LOADED);
    const auto *region = reinterpret_cast<const SaveGameBlock *>(image + GAMESAVE_SNAPSHOT);
    SAVE_ShowStatusOf(region);
    if (get_le32(image + GAMESAVE_MARKERAT) == GAMESAVE_MARKER && snapshot) {
        memcpy(snapshot, region, sizeof(SaveGameBlock));
        SAVE_SetSnapshot(snapshot);
        if (mode == SAVE_SEASON || mode == SAVE_PLAYOFFS) {
            ResumeBlock.flag = 1;
            memcpy(&ResumeBlock.copy, snapshot, sizeof(SaveGameBlock));
        } else {
            SAVE_ClearResume();
        }
        return SAVE_OK;
    }
    // With no snapshot in the file the reserved block is not needed. The previously held snapshot
    // and resume copy go too, so neither outlives the game it belonged to.
    if (snapshot) purgememadr(snapshot);
    SAVE_FreeSnapshot();
    SAVE_ClearResume();
    return SAVE_OK;
}

// Gathers the pieces from the live area in table order. Bytes it does not write, such as the two
// before the checksum, still count in the sum, so the caller clears the image first.
void ROSTERSAVE_BuildImage(uint8_t *image) {
    memcpy(image, RosterHeader, sizeof RosterHeader);
    put_le32(image + 16, ROSTERSAVE_VERSION);
    uint8_t *at = image + ROSTERSAVE_PIECES;
    const uint8_t *area = reinterpret_cast<const uint8_t *>(Nvram);
    for (Piece p : RosterPieces) {
        memcpy(at, area + p.at, p.size);
        at += p.size;
    }
    put_le32(image + ROSTERSAVE_CHECKSUM, SAVE_Checksum(image, ROSTERSAVE_CHECKSUM));
}

// Takes rosters from a roster file or out of a full game save, in which case the rest of that save
// is ignored. Both ways end in the same packed form, and Nvram stays untouched unless every test
// passes.
int32_t ROSTERSAVE_LoadImage(const uint8_t *bytes, uint32_t size, int32_t mode) {
    const uint8_t *pieces;
    if (!bytes) return SAVE_EBADFILE;
    if (mode == SAVE_ROSTER) {
        if (size != ROSTERSAVE_SIZE) return SAVE_EBADFILE;
        if (get_le32(bytes + ROSTERSAVE_CHECKSUM) != SAVE_Checksum(bytes, ROSTERSAVE_CHECKSUM)) return SAVE_EBADFILE;
        if (get_le32(bytes + 16) != ROSTERSAVE_VERSION) return SAVE_EVERSION;
        pieces = bytes + ROSTERSAVE_PIECES;
    } else if (leaguemode(mode)) {
        if (size != GAMESAVE_SIZE || get_le32(bytes + GAMESAVE_MODE) != uint32_t(mode)) return SAVE_EBADFILE;
        if (get_le32(bytes + GAMESAVE_CHECKSUM) != SAVE_Checksum(bytes, GAMESAVE_CHECKSUM)) return SAVE_EBADFILE;
        if (get_le32(bytes + 16) != GAMESAVE_VERSION) return SAVE_EVERSION;
        // Gathered into the roster file's order, so one routine applies both.
        static uint8_t gathered[ROSTERSAVE_SIZE];
        uint8_t *at = gathered;
        // The offsets in the table are relative to the area, which starts at GAMESAVE_NVRAM within
        // a game image.
        for (Piece p : RosterPieces) {
            memcpy(at, bytes + GAMESAVE_NVRAM + p.at, p.size);
            at += p.size;
        }
        pieces = gathered;
    } else {
        return SAVE_ENOPATH;
    }
    // The pieces are tried on a copy of the live area, so NVRAM_Check sees them together with the
    // parts that stay. Only when it accepts the result are they copied into Nvram.
    memcpy(&CheckArea, Nvram, sizeof CheckArea);
    copypieces(reinterpret_cast<uint8_t *>(&CheckArea), pieces);
    if (!NVRAM_Check(&CheckArea)) return SAVE_EBADFILE;
    copypieces(reinterpret_cast<uint8_t *>(Nvram), pieces);
    return SAVE_OK;
}

// Decodes and checks a replay, then makes it the current one. Each failure after the block is
// reserved must release it; on success it is handed to SAVE_SetReplay and not released here.
int32_t SAVE_LoadReplayImage(const uint8_t *packed, uint32_t size) {
    uint32_t unpacked = BTREE_UnpackedSize(packed, size);
    if (unpacked == 0) return SAVE_EREAD;
    // The unpacked size comes from the file's data, so it is limited before it decides how much to
    // reserve.
    if (unpacked > REPLAYSAVE_MAXSIZE) return SAVE_EBADFILE;
    auto *block = static_cast<uint8_t *>(SAVE_Reserve("replayrestore", unpacked));
    if (!block) return SAVE_EREAD;
    if (BTREE_Decode(packed, size, block, unpacked) != unpacked) {
        purgememadr(block);
        return SAVE_EREAD;
    }
    // The length test must come first: a block of 3 bytes is too short to hold a version, and
    // get_le32 would read past its end.
    if (unpacked < 4 || get_le32(block) != REPLAYSAVE_VERSION) {
        purgememadr(block);
        return SAVE_EVERSION;
    }
    auto *replay = reinterpret_cast<ReplaySaveBlock *>(block);
    if (!SAVEGAME_CheckReplayBlock(replay, unpacked)) {
        purgememadr(block);
        return SAVE_EBADFILE;
    }
    SAVE_SetReplay(replay, unpacked);
    SAVE_ClearResume();
    return SAVE_OK;
}

// Replays branch off first because leaguemode does not include them. SAVE_ROSTER ends in
// SAVE_ENOPATH here, as rosters go through ROSTERSAVE_Write. When slot and mode are both bad, the
// slot's code is given.
int32_t SAVE_Write(int32_t mode, int32_t slot, const char *name) {
    if (mode == SAVE_REPLAY) return writereplay(slot, name);
    if (!slotvalid(slot)) return SAVE_ESLOT;
    if (!leaguemode(mode)) return SAVE_ENOPATH;
    return writegame(mode, slot, name);
}

int32_t SAVE_Read(int32_t mode, int32_t slot) {
    if (mode == SAVE_REPLAY) return readreplay(slot);
    if (!slotvalid(slot)) return SAVE_ESLOT;
    if (!leaguemode(mode)) return SAVE_ENOPATH;
    return readgame(mode, slot);
}

// Goes through its own steps instead of beginslot, reserving the image before it touches the
// directory, so that running out of memory leaves no entry to restore.
int32_t ROSTERSAVE_Write(int32_t slot, const char *name) {
    if (!slotvalid(slot)) return SAVE_ESLOT;
    if (!SAVE_HasFreeSpace()) return SAVE_EDISK;
    FileImage image;
    image.bytes = static_cast<uint8_t *>(SAVE_Reserve("feroster", ROSTERSAVE_SIZE));
    if (!image.bytes) return SAVE_EMEMORY;
    memset(image.bytes, 0, ROSTERSAVE_SIZE);
    int32_t result;
    SlotDirectory *dir = SAVE_Directory(SAVE_ROSTER, &result);
    if (!dir) return result;
    // The load repeats this check on the area it puts together, so an area that fails it is not
    // written.
    if (!NVRAM_Check(Nvram)) return SAVE_EBADFILE;
    // The old entry and last value must be copied before begin and the choice of a file number, or
    // fail would have nothing earlier to restore.
    SlotWrite w = {SAVE_ROSTER, dir, slot, dir->slots[slot], dir->last};
    w.begin(SAVE_ChooseFileNumber(dir, slot, SAVE_ROSTER));
    char path[SAVE_PATHSIZE];
    if (!ROSTERSAVE_FilePath(path, dir->slots[slot].file)) return w.fail(SAVE_EWRITE);
    ROSTERSAVE_BuildImage(image.bytes);
    if (savefileadrquiet(path, image.bytes, ROSTERSAVE_SIZE) != ROSTERSAVE_SIZE) return w.fail(SAVE_EWRITE);
    return w.finish(name);
}

// Takes a file number, not a slot, and does not consult the directory. The path is built before
// the number is tested, so an unsuitable mode answers SAVE_ENOPATH even when file is 0.
int32_t ROSTERSAVE_Read(int32_t mode, uint32_t file) {
    char path[SAVE_PATHSIZE];
    bool built = mode == SAVE_ROSTER ? ROSTERSAVE_FilePath(path, file) : leaguemode(mode) && SAVE_FilePath(mode, path, file);
    if (!built) return SAVE_ENOPATH;
    if (file == 0 || file > SAVE_LASTFILE) return SAVE_EMISSING;
    FileImage image;
    // For a league mode the whole game save is loaded, because its checksum can only be tested
    // over the full image.
    uint32_t size = mode == SAVE_ROSTER ? ROSTERSAVE_SIZE : GAMESAVE_SIZE;
    int32_t result = loadexact(path, size, mode == SAVE_ROSTER ? "feroster" : "fesavegame", &image);
    if (result != SAVE_OK) return result;
    return ROSTERSAVE_LoadImage(image.bytes, size, mode);
}
