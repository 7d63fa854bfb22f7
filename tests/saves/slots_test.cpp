#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "world.h"

namespace {

std::vector<uint8_t> directory(uint32_t last, std::vector<std::pair<const char *, uint32_t>> entries) {
    SlotDirectory d = {};
    d.last = last;
    for (size_t i = 0; i < entries.size(); ++i) {
        snprintf(d.slots[i].name, sizeof d.slots[i].name, "%s", entries[i].first);
        d.slots[i].file = entries[i].second;
    }
    auto *b = reinterpret_cast<const uint8_t *>(&d);
    return std::vector<uint8_t>(b, b + sizeof d);
}

SlotDirectory readdirectory(const SaveWorld &w, const std::string &name) {
    SlotDirectory d = {};
    std::vector<uint8_t> bytes = w.read(name);
    EXPECT_EQ(SAVE_ParseDirectory(bytes.data(), uint32_t(bytes.size()), &d), 1) << name;
    return d;
}

}  // namespace

TEST(SaveSlots, DirectoryAndFileNamesPerMode) {
    SaveWorld w;
    struct Case { int32_t mode; const char *dir, *file; } cases[] = {
        {0, "S:\\Save\\EXHIB.DIR", "S:\\Save\\EXH00042.SAV"},
        {1, "S:\\Save\\SEASON.DIR", "S:\\Save\\SEA00042.SAV"},
        {2, "S:\\Save\\PLAYOFF.DIR", "S:\\Save\\PLY00042.SAV"},
        {4, "S:\\Replay\\REPLAY.DIR", "S:\\Replay\\REP00042.SRP"},
    };
    char path[SAVE_PATHSIZE];
    for (auto c : cases) {
        ASSERT_EQ(SAVE_DirPath(c.mode, path), 1);
        EXPECT_STREQ(path, c.dir);
        ASSERT_EQ(SAVE_FilePath(c.mode, path, 42), 1);
        EXPECT_STREQ(path, c.file);
    }
    for (int32_t mode : {3, 5, -1}) EXPECT_EQ(SAVE_DirPath(mode, path), 0) << mode;
    ASSERT_EQ(ROSTERSAVE_DirPath(path), 1);
    EXPECT_STREQ(path, "S:\\Save\\ROSTER.DIR");
    ASSERT_EQ(ROSTERSAVE_FilePath(path, 7), 1);
    EXPECT_STREQ(path, "S:\\Save\\ROS00007.SAV");
    EXPECT_TRUE(std::filesystem::is_directory(w.native("Save")) && std::filesystem::is_directory(w.native("Replay")));
    EXPECT_EQ(GameSavedFlag, 1);
    EXPECT_EQ(LeagueSavedFlag, 1);
}

TEST(SaveSlots, ListingSortsTheStoredDirectory) {
    SaveWorld w;
    SlotEntry list[SAVE_SLOTS];
    memset(list, 0xAB, sizeof list);
    EXPECT_EQ(SAVE_ListSlots(SAVE_SEASON, list, SAVE_SLOTS), 1);   // missing: 40 empty slots
    for (const SlotEntry &e : list) EXPECT_TRUE(e.name[0] == 0 && e.file == 0 && e.mode == 1);

    w.write("Save/SEASON.DIR", directory(9, {{"five", 5}, {"", 0}, {"two", 2}, {"nine", 9}}));
    w.write("Save/SEA00002.SAV", {1});
    EXPECT_EQ(SAVE_ListSlots(SAVE_SEASON, list, 4), 1);
    const char *order[] = {"two", "five", "nine", ""};
    for (int32_t i = 0; i < 4; ++i) EXPECT_STREQ(list[i].name, order[i]) << i;
    EXPECT_EQ(list[0].mode, 1u);
    // Later operations address the sorted entries.
    EXPECT_EQ(SAVE_SlotExists(SAVE_SEASON, 0), 1);
    EXPECT_EQ(SAVE_SlotExists(SAVE_SEASON, 1), 0);
    ASSERT_EQ(SAVE_Rename(SAVE_SEASON, 1, "renamed five"), 1);
    EXPECT_STREQ(readdirectory(w, "Save/SEASON.DIR").slots[1].name, "renamed five");

    // Replay slots keep their places.
    w.write("Replay/REPLAY.DIR", directory(0, {{"", 0}, {"third", 3}}));
    EXPECT_EQ(SAVE_ListSlots(SAVE_REPLAY, list, 2), 1);
    EXPECT_STREQ(list[1].name, "third");

    // A damaged directory lists as empty and is refused.
    struct Bad { const char *what; std::vector<uint8_t> bytes; } bad[] = {
        {"1,763 bytes", std::vector<uint8_t>(1763, 0)},
        {"file number 100000", directory(0, {{"x", 100000}})},
        {"last number 100000", directory(100000, {})},
    };
    for (auto &b : bad) {
        w.write("Save/EXHIB.DIR", b.bytes);
        memset(list, 0xAB, sizeof list);
        EXPECT_EQ(SAVE_ListSlots(SAVE_EXHIBITION, list, SAVE_SLOTS), -1) << b.what;
        EXPECT_EQ(list[0].file, 0u) << b.what;
        EXPECT_EQ(GameDirectory.slots[0].file, 0u) << b.what;
        // Nothing is saved over a directory that could not be read.
        EXPECT_EQ(SAVE_Write(SAVE_EXHIBITION, 0, "x"), -1) << b.what;
        EXPECT_EQ(w.read("Save/EXHIB.DIR"), b.bytes) << b.what;
    }
    // A name stored without its NUL is cut at 31 characters.
    std::vector<uint8_t> unterminated = directory(1, {{"", 1}});
    memset(unterminated.data() + 4, 'n', 32);
    w.write("Save/EXHIB.DIR", unterminated);
    ASSERT_EQ(SAVE_ListSlots(SAVE_EXHIBITION, list, 1), 1);
    EXPECT_EQ(strlen(list[0].name), 31u);
}

TEST(SaveSlots, FileNumbersWrapAndNeverTakeAnotherSlots) {
    SaveWorld w;
    // After 99,999 the count starts at 1; 1 and 2 are held by other slots.
    w.write("Save/EXHIB.DIR", directory(99998, {{"one", 1}, {"two", 2}, {"", 0}, {"", 0}}));
    w.write("Save/EXH00001.SAV", {1});
    ASSERT_EQ(SAVE_ListSlots(SAVE_EXHIBITION, nullptr, 0), 1);
    EXPECT_EQ(SAVE_Write(SAVE_EXHIBITION, 2, "a"), 1);
    EXPECT_EQ(GameDirectory.slots[2].file, 99999u);
    EXPECT_EQ(GameDirectory.last, 0u);
    EXPECT_EQ(SAVE_Write(SAVE_EXHIBITION, 3, "b"), 1);
    EXPECT_EQ(GameDirectory.slots[3].file, 3u);
    EXPECT_TRUE(w.exists("Save/EXH00003.SAV") && w.exists("Save/EXH99999.SAV"));
    SlotDirectory stored = readdirectory(w, "Save/EXHIB.DIR");
    EXPECT_EQ(stored.last, 3u);
    EXPECT_STREQ(stored.slots[3].name, "b");
    EXPECT_NE(stored.slots[3].time, 0u);

    // An existing file is overwritten in place; one deleted outside the game
    // gets a new number.
    EXPECT_EQ(SAVE_Write(SAVE_EXHIBITION, 3, "b again"), 1);
    EXPECT_EQ(GameDirectory.slots[3].file, 3u);
    std::filesystem::remove(w.native("Save/EXH00003.SAV"));
    EXPECT_EQ(SAVE_Write(SAVE_EXHIBITION, 3, "b new"), 1);
    EXPECT_EQ(GameDirectory.slots[3].file, 4u);
    // Replays use slot + 1 whatever the counter says.
    REPLAY_SetRecord(nullptr);
    static ReplayRecord record = {};
    soundreplayhead(record.head, 10);
    REPLAY_SetRecord(&record.head);
    EXPECT_EQ(SAVE_WriteReplay(6, "r"), 1);
    EXPECT_TRUE(w.exists("Replay/REP00007.SRP"));
}

// Two slots naming one file hold one save: the directory is repaired as it
// is read, so neither a write nor a delete of one slot reaches the other's.
TEST(SaveSlots, SlotsThatShareAFileAreRepaired) {
    SaveWorld w;
    w.write("Save/EXHIB.DIR", directory(7, {{"first", 7}, {"second", 7}, {"third", 3}, {"fourth", 3}}));
    w.write("Save/EXH00007.SAV", {7});
    w.write("Save/EXH00003.SAV", {3});
    SlotDirectory parsed;
    std::vector<uint8_t> bytes = w.read("Save/EXHIB.DIR");
    ASSERT_EQ(SAVE_ParseDirectory(bytes.data(), uint32_t(bytes.size()), &parsed), 1);
    EXPECT_STREQ(parsed.slots[0].name, "first");
    EXPECT_TRUE(parsed.slots[1].name[0] == 0 && parsed.slots[1].file == 0);
    EXPECT_EQ(parsed.slots[2].file, 3u);
    EXPECT_EQ(parsed.slots[3].file, 0u);

    // Sorted: third (3), first (7), then the free slots.
    ASSERT_EQ(SAVE_ListSlots(SAVE_EXHIBITION, nullptr, 0), 1);
    ASSERT_STREQ(GameDirectory.slots[1].name, "first");
    EXPECT_EQ(SAVE_Write(SAVE_EXHIBITION, 2, "new"), 1);
    EXPECT_EQ(GameDirectory.slots[2].file, 8u);
    EXPECT_EQ(w.read("Save/EXH00007.SAV"), std::vector<uint8_t>{7});
    EXPECT_EQ(SAVE_Delete(SAVE_EXHIBITION, 2), 1);
    EXPECT_TRUE(w.exists("Save/EXH00007.SAV") && w.exists("Save/EXH00003.SAV"));

    // An image that still holds a shared number (built in memory) never
    // writes over the other slot's file.
    GameDirectory.slots[3].file = 7;
    uint32_t n = SAVE_ChooseFileNumber(&GameDirectory, 3, SAVE_EXHIBITION);
    EXPECT_NE(n, 7u);
    EXPECT_NE(n, 3u);
}

// A damaged directory is refused with the listing's code; the way on keeps
// it beside itself and starts an empty one, and new saves never take the
// numbers of the files it still names.
TEST(SaveSlots, ADamagedDirectoryIsKeptAsideAndANewOneStarted) {
    SaveWorld w;
    char note[512];
    EXPECT_EQ(SAVE_RecoverDirectory(SAVE_SEASON, note, sizeof note), 0);   // missing
    ASSERT_EQ(SAVE_Write(SAVE_SEASON, 0, "sound"), 1);
    EXPECT_EQ(SAVE_RecoverDirectory(SAVE_SEASON, note, sizeof note), 0);   // sound
    EXPECT_EQ(note[0], 0);

    std::vector<uint8_t> damaged = directory(2, {{"a", 1}, {"b", 2}});
    damaged.pop_back();
    w.write("Save/SEASON.DIR", damaged);
    w.write("Save/SEA00002.SAV", {2});
    EXPECT_EQ(SAVE_ListSlots(SAVE_SEASON, nullptr, 0), -1);
    EXPECT_EQ(SAVE_Write(SAVE_SEASON, 0, "x"), -1);
    ASSERT_EQ(SAVE_RecoverDirectory(SAVE_SEASON, note, sizeof note), 1);
    EXPECT_NE(strstr(note, "SEASON.DIR"), nullptr) << note;
    EXPECT_NE(strstr(note, "1763 bytes"), nullptr) << note;
    EXPECT_NE(strstr(note, "SEASON.BAD"), nullptr) << note;
    EXPECT_EQ(w.read("Save/SEASON.BAD"), damaged);

    // The saves still there are listed again: the sound one written above
    // loads from its new slot.
    EXPECT_NE(strstr(note, "a new one lists the 2 save files there"), nullptr) << note;
    SlotEntry list[SAVE_SLOTS];
    EXPECT_EQ(SAVE_ListSlots(SAVE_SEASON, list, SAVE_SLOTS), 1);
    EXPECT_STREQ(list[0].name, "Recovered save 1");
    EXPECT_EQ(list[0].file, 1u);
    EXPECT_STREQ(list[1].name, "Recovered save 2");
    EXPECT_EQ(list[1].file, 2u);
    EXPECT_EQ(list[2].file, 0u);
    EXPECT_EQ(SAVE_Read(SAVE_SEASON, 0), 1);
    EXPECT_EQ(SAVE_Read(SAVE_SEASON, 1), -8);   // listed, and refused as what it is
    ASSERT_EQ(SAVE_Write(SAVE_SEASON, 2, "after"), 1);
    EXPECT_EQ(GameDirectory.slots[2].file, 3u);   // 1 and 2 are on disk
    EXPECT_EQ(w.read("Save/SEA00002.SAV"), std::vector<uint8_t>{2});

    // A second damaged one goes beside the first; a number out of range is
    // damage too.
    w.write("Save/SEASON.DIR", directory(0, {{"far", 100000}}));
    ASSERT_EQ(SAVE_RecoverDirectory(SAVE_SEASON, note, sizeof note), 1);
    EXPECT_TRUE(w.exists("Save/SEASON.BAD") && w.exists("Save/SEASON.B01"));
    EXPECT_EQ(SAVE_RecoverDirectory(9, note, sizeof note), -10);

    // Replays keep their fixed numbers: the new directory lists the files
    // that are still there in their own slots, so no replay save goes over one.
    w.write("Replay/REPLAY.DIR", std::vector<uint8_t>(10, 1));
    w.write("Replay/REP00003.SRP", {3});
    ASSERT_EQ(SAVE_RecoverDirectory(SAVE_REPLAY, note, sizeof note), 1);
    EXPECT_NE(strstr(note, "a new one lists the 1 save file there"), nullptr) << note;
    SlotEntry replays[SAVE_SLOTS];
    ASSERT_EQ(SAVE_ListSlots(SAVE_REPLAY, replays, SAVE_SLOTS), 1);
    EXPECT_STREQ(replays[2].name, "Recovered replay 3");
    EXPECT_EQ(replays[2].file, 3u);
    EXPECT_EQ(replays[0].file, 0u);
    EXPECT_EQ(SAVE_SlotExists(SAVE_REPLAY, 2), 1);
}

// More saves than slots, the directory gone: the most recent forty are
// listed, and the new directory's counter goes past every file there.
TEST(SaveSlots, AMissingDirectoryIsRebuiltFromTheMostRecentFiles) {
    SaveWorld w;
    for (uint32_t n = 1; n <= 42; ++n) {
        char name[32];
        snprintf(name, sizeof name, "Save/exh%05u.sav", n * 10);
        w.write(name, {uint8_t(n)});
        // File 10 is the newest, then 420 down to 20: 20 and 30 are dropped.
        std::filesystem::last_write_time(w.native(name), std::filesystem::file_time_type::clock::now() -
                                                             std::chrono::hours(n == 1 ? 0 : 100 - n));
    }
    char note[512];
    ASSERT_EQ(SAVE_RecoverDirectory(SAVE_EXHIBITION, note, sizeof note), 1);
    EXPECT_NE(strstr(note, "is missing; a new one lists the 40 save files there"), nullptr) << note;
    EXPECT_NE(strstr(note, ("2 save files in " + w.native("Save") + " that no slot of EXHIB.DIR names were removed").c_str()),
              nullptr) << note;
    SlotEntry list[SAVE_SLOTS];
    ASSERT_EQ(SAVE_ListSlots(SAVE_EXHIBITION, list, SAVE_SLOTS), 1);
    EXPECT_EQ(list[0].file, 10u);
    EXPECT_EQ(list[1].file, 40u);
    EXPECT_EQ(list[39].file, 420u);
    EXPECT_FALSE(w.exists("Save/exh00020.sav"));
    EXPECT_FALSE(w.exists("Save/exh00030.sav"));
    EXPECT_EQ(readdirectory(w, "Save/EXHIB.DIR").last, 420u);
    EXPECT_EQ(SAVE_RecoverDirectory(SAVE_EXHIBITION, note, sizeof note), 0);
}

// A save made while the directory cannot be written (a full disk) is named
// by no slot; an interrupted write leaves its ".~new" file. The next start
// removes both and touches nothing else.
TEST(SaveSlots, OrphanedAndUnfinishedSavesAreRemovedAtStart) {
    SaveWorld w;
    soundbracket(*Nvram);   // a playoff save holds a bracket
    ASSERT_EQ(SAVE_Write(SAVE_PLAYOFFS, 0, "kept"), 1);
    std::filesystem::create_directories(w.native("Save/PLAYOFF.DIR.~new"));   // the directory write fails
    EXPECT_EQ(SAVE_Write(SAVE_PLAYOFFS, 1, "orphan"), -3);
    std::filesystem::remove(w.native("Save/PLAYOFF.DIR.~new"));
    EXPECT_TRUE(w.exists("Save/PLY00002.SAV"));
    w.write("Save/PLY00001.SAV.~new", {1});
    w.write("Save/PLAYOFF.DIR.~new", {1});
    w.write("Save/SEA00009.SAV.~new", {1});   // another mode's: left to it
    w.write("Save/notes.txt", {1});
    char note[512];
    ASSERT_EQ(SAVE_RecoverDirectory(SAVE_PLAYOFFS, note, sizeof note), 1);
    EXPECT_NE(strstr(note, ("1 save file in " + w.native("Save") + " that no slot of PLAYOFF.DIR names was removed").c_str()),
              nullptr) << note;
    EXPECT_NE(strstr(note, "2 unfinished save files (.~new)"), nullptr) << note;
    EXPECT_FALSE(w.exists("Save/PLY00002.SAV"));
    EXPECT_FALSE(w.exists("Save/PLY00001.SAV.~new"));
    EXPECT_FALSE(w.exists("Save/PLAYOFF.DIR.~new"));
    EXPECT_TRUE(w.exists("Save/PLY00001.SAV"));
    EXPECT_TRUE(w.exists("Save/SEA00009.SAV.~new"));
    EXPECT_TRUE(w.exists("Save/notes.txt"));
    EXPECT_EQ(SAVE_Read(SAVE_PLAYOFFS, 0), 1);
    EXPECT_EQ(SAVE_RecoverDirectory(SAVE_PLAYOFFS, note, sizeof note), 0);
}

TEST(SaveSlots, EveryOperationRefusesABadSlotOrMode) {
    SaveWorld w;
    for (int32_t slot : {-1, 40}) {
        EXPECT_EQ(SAVE_SlotExists(0, slot), -4);
        EXPECT_EQ(SAVE_Rename(0, slot, "x"), -4);
        EXPECT_EQ(ROSTERSAVE_Rename(slot, "x"), -4);
        EXPECT_EQ(SAVE_Delete(0, slot), -4);
        EXPECT_EQ(ROSTERSAVE_Delete(slot), -4);
        EXPECT_EQ(ROSTERSAVE_SlotValid(slot), 0);
        for (int32_t mode : {0, 1, 2, 4}) {
            EXPECT_EQ(SAVE_Write(mode, slot, "x"), -4);
            EXPECT_EQ(SAVE_Read(mode, slot), -4);
        }
        EXPECT_EQ(ROSTERSAVE_Write(slot, "x"), -4);
    }
    for (int32_t mode : {3, 5}) {
        EXPECT_EQ(SAVE_ListSlots(mode, nullptr, 0), -10);
        EXPECT_EQ(SAVE_Rename(mode, 0, "x"), -10);
        EXPECT_EQ(SAVE_Delete(mode, 0), -10);
        EXPECT_EQ(SAVE_Write(mode, 0, "x"), -10);
        EXPECT_EQ(SAVE_Read(mode, 0), -10);
        EXPECT_EQ(ROSTERSAVE_Read(mode + 2, 1), -10);
    }
    EXPECT_TRUE(std::filesystem::is_empty(w.native("Save")));
}

TEST(SaveSlots, RenameAndDeleteWriteTheDirectoryOrUndo) {
    SaveWorld w;
    ASSERT_EQ(SAVE_Write(SAVE_PLAYOFFS, 0, "old"), 1);
    ASSERT_EQ(ROSTERSAVE_Write(0, "roster"), 1);
    EXPECT_EQ(ROSTERSAVE_SlotValid(0), 1);
    EXPECT_EQ(ROSTERSAVE_Rename(0, "roster two"), 1);
    EXPECT_STREQ(readdirectory(w, "Save/ROSTER.DIR").slots[0].name, "roster two");

    // A directory that cannot be written keeps the old name in memory too.
    std::filesystem::rename(w.native("Save"), w.native("Gone"));
    EXPECT_EQ(SAVE_Rename(SAVE_PLAYOFFS, 0, "new"), -3);
    EXPECT_STREQ(GameDirectory.slots[0].name, "old");
    EXPECT_EQ(SAVE_Write(SAVE_PLAYOFFS, 1, "x"), -3);
    EXPECT_EQ(GameDirectory.slots[1].file, 0u);
    EXPECT_EQ(ROSTERSAVE_Delete(0), -9);   // its file is gone with the folder: only the write fails
    std::filesystem::rename(w.native("Gone"), w.native("Save"));
    EXPECT_STREQ(readdirectory(w, "Save/PLAYOFF.DIR").slots[0].name, "old");

    // A file that cannot be deleted; then one already gone.
    ASSERT_EQ(SAVE_ListSlots(SAVE_PLAYOFFS, nullptr, 0), 1);
    std::filesystem::remove(w.native("Save/PLY00001.SAV"));
    w.write("Save/PLY00001.SAV/inside", {1});
    EXPECT_EQ(SAVE_Delete(SAVE_PLAYOFFS, 0), -9);
    EXPECT_STREQ(GameDirectory.slots[0].name, "old");
    std::filesystem::remove_all(w.native("Save/PLY00001.SAV"));
    EXPECT_EQ(SAVE_Delete(SAVE_PLAYOFFS, 0), 1);
    SlotDirectory stored = readdirectory(w, "Save/PLAYOFF.DIR");
    EXPECT_TRUE(stored.slots[0].name[0] == 0 && stored.slots[0].file == 0);
}

TEST(SaveSlots, FreeSpaceIsCountedIn64Bits) {
    SaveWorld w;
    struct Case { uint64_t free; int32_t has; } cases[] = {
        {19999999, 0}, {20000000, 1}, {(1ull << 32) + 5, 1}, {0, 0},
    };
    for (auto c : cases) {
        WorldFreeBytes = c.free;
        EXPECT_EQ(SAVE_HasFreeSpace(), c.has) << c.free;
    }
    WorldFreeBytes = 19999999;
    EXPECT_EQ(SAVE_Write(SAVE_EXHIBITION, 0, "x"), -5);
    EXPECT_EQ(SAVE_WriteReplay(0, "x"), -5);
    EXPECT_EQ(ROSTERSAVE_Write(0, "x"), -5);
    EXPECT_TRUE(std::filesystem::is_empty(w.native("Save")));
    // The real volume answers through the file layer.
    SAVE_SetFreeSpaceRoutine(nullptr);
    EXPECT_EQ(SAVE_HasFreeSpace(), diskfree(SaveFolder) >= 20000000 ? 1 : 0);
}

TEST(SaveSlots, RosterSourcesFollowEachOther) {
    SaveWorld w;
    w.write("Save/ROSTER.DIR", directory(2, {{"r1", 1}, {"r2", 2}}));
    w.write("Save/EXHIB.DIR", directory(1, {{"e1", 1}}));
    w.write("Save/PLAYOFF.DIR", directory(3, {{"p3", 3}, {"p2", 2}}));
    SlotEntry list[160];
    ASSERT_EQ(ROSTERSAVE_ListSources(list), 1);
    struct Want { const char *name; uint32_t mode; } want[] = {
        {"r1", 3}, {"r2", 3}, {"e1", 0}, {"p2", 2}, {"p3", 2}, {"", 2},
    };
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_STREQ(list[i].name, want[i].name) << i;
        EXPECT_EQ(list[i].mode, want[i].mode) << i;
    }
    w.write("Save/SEASON.DIR", {1, 2, 3});
    EXPECT_EQ(ROSTERSAVE_ListSources(list), -1);
}

TEST(SaveSlots, SnapshotResumeAndFlags) {
    SaveWorld w;
    EXPECT_EQ(SAVE_HasSnapshot(), 0);
    SaveGameBlock *block = SAVEGAME_Write("etk", nullptr);
    ASSERT_NE(block, nullptr);
    block->game.status.teams[0] = 12;
    block->game.status.inning = 7;
    block->game.status.runs[1] = 5;
    SAVE_SetSnapshot(block);
    EXPECT_EQ(SAVE_GetSnapshot(), block);
    SAVE_ShowSnapshotStatus();
    EXPECT_EQ(GameArea.status.teams[0], 12);
    EXPECT_EQ(GameArea.status.inning, 7);
    EXPECT_EQ(GameArea.status.runs[1], 5);

    // With the resume flag set, the resume copy goes back into the snapshot;
    // with it clear the snapshot is let go.
    ResumeBlock.flag = 1;
    memcpy(&ResumeBlock.copy, block, sizeof *block);
    ResumeBlock.copy.game.status.inning = 3;
    SAVE_RestoreResume();
    EXPECT_EQ(SAVE_GetSnapshot()->game.status.inning, 3);
    EXPECT_EQ(GameArea.status.inning, 3);
    SAVE_ClearResume();
    EXPECT_EQ(ResumeBlock.flag, 0u);
    SAVE_RestoreResume();
    EXPECT_EQ(SAVE_HasSnapshot(), 0);

    SAVE_ClearGameSaved();
    SAVE_ClearLeagueSaved();
    EXPECT_EQ(SAVE_IsGameSaved() + SAVE_IsLeagueSaved(), 0);
    SAVE_SetGameSaved();
    SAVE_SetLeagueSaved();
    EXPECT_EQ(SAVE_IsGameSaved() + SAVE_IsLeagueSaved(), 2);
}
