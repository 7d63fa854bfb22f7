/*
 * Drives the game, roster and replay saves from memory to file and back. A league is built in
 * memory and written to a slot, the raw bytes of the file are checked at fixed offsets, and the
 * file is loaded over a different league to see what returns. Damaged copies of a good file are
 * loaded next, with the answer code compared and LeagueCopy showing whether memory changed. Nvram,
 * GameArea, ResumeBlock and the held snapshot are globals shared with the save code, so each test
 * starts from a SaveWorld and the order of its calls matters.
 */
#include <gtest/gtest.h>

#include "data/btree.h"
#include "world.h"

namespace {

// File offset of the season block in a game save. A playoff save keeps its bracket in the same
// bytes, so the bracket case below uses it too.
constexpr uint32_t SEASONAT = GAMESAVE_NVRAM + offsetof(NVRAM, season);

// A copy by value, so it can still be compared after another league or a load has overwritten
// Nvram.
std::vector<uint8_t> areabytes() { return LeagueCopy::bytes(Nvram, sizeof(NVRAM)); }

// Saves the league of seed into the mode's slot 0 and answers the file.
std::vector<uint8_t> savegame(const SaveWorld &w, int32_t mode, const char *file) {
    // EXPECT and not ASSERT: a failed ASSERT returns without a value, which does not compile in a
    // function that returns a vector.
    EXPECT_EQ(SAVE_Write(mode, 0, "league"), 1);
    return w.read(file);
}

// Holds all of memory but a little, so the next large reservation fails.
struct MemoryHog {
    void *block;
    // Declare a hog in an inner scope: the destructor gives the memory back, and the saves made
    // after that scope need it.
    MemoryHog() { block = reservememadr("hog", getlargestfree() - 4096, 0); }
    ~MemoryHog() { purgememadr(block); }
};

// Static because REPLAY_SetRecord is handed its address, so the record must outlive setreplay.
static ReplayRecord Record;
void setreplay(uint32_t used, uint32_t seed) {
    // The pattern covers the whole record, head included, so the sound head has to be written
    // after it.
    fillpattern(&Record, sizeof Record, seed);
    soundreplayhead(Record.head, used);
    REPLAY_SetRecord(&Record.head);
}

}  // namespace

TEST(GameSaves, RoundTripByteForByte) {
    SaveWorld w;
    std::vector<uint8_t> file = savegame(w, SAVE_SEASON, "Save/SEA00001.SAV");
    // Title at 0, version at 16, mode at 20, league area at 24, marker at 315632, game block at
    // 315636, simulator at 444928 and checksum at 553592: 553592 + 4 = 553596.
    ASSERT_EQ(file.size(), 553596u);
    EXPECT_EQ(memcmp(file.data(), "VELMOR GAME\0\0\0\0\0", 16), 0);
    EXPECT_EQ(get_le32(&file[16]), 0x101u);
    EXPECT_EQ(get_le32(&file[20]), 1u);
    EXPECT_EQ(get_le32(&file[315632]), 0u);   // no interrupted game
    // The game block opens with 20 bytes of its own (magic, 8 bytes of name, two layout words), so
    // the game area starts at 315656. It is filled even though the marker says that no game was
    // interrupted.
    EXPECT_EQ(memcmp(&file[315636 + 20], &GameArea, sizeof(GameState)), 0);
    EXPECT_EQ(memcmp(&file[444928], &SimArea, sizeof(SimState)), 0);
    EXPECT_EQ(memcmp(Nvram->festate, w.festate, FESTATE_BYTES), 0);   // the front end's state went in first
    EXPECT_EQ(memcmp(&Nvram->setup, &GameSetupBlock, sizeof(GameSetup)), 0);
    EXPECT_EQ(get_le32(&file[553592]), SAVE_Checksum(file.data(), 553592));
    // Taken after the save, because the save itself copies the front end's state and the setup
    // into Nvram. An earlier copy might not match what the load brings back.
    LeagueCopy saved;

    // Another league and a cleared front end, so that a load that did nothing would fail the
    // comparisons below.
    SaveWorld::league(2);
    memset(w.festate, 0, sizeof w.festate);
    ASSERT_EQ(SAVE_Read(SAVE_SEASON, 0), 1);
    EXPECT_EQ(areabytes(), saved.nvram);
    EXPECT_EQ(LeagueCopy::bytes(&SimArea, sizeof SimArea), saved.sim);
    EXPECT_EQ(LeagueCopy::bytes(&GameSetupBlock, sizeof GameSetupBlock), saved.setup);
    // Only the last 80 bytes of the front end's state come back.
    EXPECT_EQ(w.festate[43], 0);
    EXPECT_EQ(memcmp(w.festate + 44, Nvram->festate + 44, 80), 0);
    EXPECT_EQ(SAVE_HasSnapshot(), 0);
    EXPECT_EQ(ResumeBlock.flag, 0u);
    // The next save copies w.festate into Nvram, and the load left its first 44 bytes at zero, so
    // they are put back by hand. The game area goes into the file as well and is rebuilt from seed
    // 1. Without both steps the second file could differ from the first.
    memcpy(w.festate, Nvram->festate, sizeof w.festate);
    soundgame(GameArea, 1);
    EXPECT_EQ(savegame(w, SAVE_SEASON, "Save/SEA00001.SAV"), file);
    EXPECT_FALSE(w.exists("Save/SEA00001.SAV.~new"));
}

TEST(GameSaves, InterruptedGameAndTheResumeBlock) {
    SaveWorld w;
    SaveGameBlock *held = SAVEGAME_Write("etk", nullptr);
    // Changed in the held block after it was taken, so the comparison with the file shows that the
    // save writes the held game and not a fresh copy of GameArea.
    held->game.status.teams[1] = 21;
    // The block belongs to the saves from here on. SAVE_FreeSnapshot lets it go further down, and
    // after that the bytes in season are compared instead of held.
    SAVE_SetSnapshot(held);
    std::vector<uint8_t> exhibition = savegame(w, SAVE_EXHIBITION, "Save/EXH00001.SAV");
    EXPECT_EQ(get_le32(&exhibition[315632]), 0x12345679u);
    EXPECT_EQ(memcmp(&exhibition[315636], held, sizeof *held), 0);
    EXPECT_EQ(ResumeBlock.flag, 0u);
    std::vector<uint8_t> season = savegame(w, SAVE_SEASON, "Save/SEA00001.SAV");
    EXPECT_EQ(ResumeBlock.flag, 1u);
    EXPECT_EQ(memcmp(&ResumeBlock.copy, held, sizeof *held), 0);

    // Loading a season save with the game held: a new snapshot and the resume copy.
    SAVE_FreeSnapshot();
    SAVE_ClearResume();
    // Cleared so that the 21 found after the load must have come from the file.
    GameArea.status.teams[1] = 0;
    ASSERT_EQ(SAVE_Read(SAVE_SEASON, 0), 1);
    ASSERT_EQ(SAVE_HasSnapshot(), 1);
    EXPECT_EQ(memcmp(SAVE_GetSnapshot(), &season[315636], sizeof(SaveGameBlock)), 0);
    EXPECT_EQ(ResumeBlock.flag, 1u);
    EXPECT_EQ(GameArea.status.teams[1], 21);
    // An exhibition load clears the resume block; one without a game leaves
    // no snapshot.
    ASSERT_EQ(SAVE_Read(SAVE_EXHIBITION, 0), 1);
    EXPECT_EQ(ResumeBlock.flag, 0u);
    EXPECT_EQ(SAVE_HasSnapshot(), 1);
    SAVE_FreeSnapshot();
    // A playoff save is checked as a bracket, so Nvram must hold a sound one before the write.
    soundbracket(*Nvram);
    ASSERT_EQ(SAVE_Write(SAVE_PLAYOFFS, 0, "no game"), 1);
    // Set by hand so that the load has something to clear.
    ResumeBlock.flag = 1;
    ASSERT_EQ(SAVE_Read(SAVE_PLAYOFFS, 0), 1);
    EXPECT_EQ(SAVE_HasSnapshot(), 0);
    EXPECT_EQ(ResumeBlock.flag, 0u);
}

TEST(GameSaves, DamagedFilesAreRefusedWithTheLeagueUntouched) {
    SaveWorld w;
    // With a game held, the file carries a marker and a block that the load has to check, which
    // the snapshot cases below depend on.
    SAVE_SetSnapshot(SAVEGAME_Write("etk", nullptr));
    std::vector<uint8_t> good = savegame(w, SAVE_SEASON, "Save/SEA00001.SAV");
    ASSERT_EQ(savegame(w, SAVE_EXHIBITION, "Save/EXH00001.SAV").size(), good.size());
    // Memory must differ from the file, or a refused load that had copied something anyway would
    // go unseen.
    SaveWorld::league(5);
    struct Case {
        const char *what;
        int32_t mode;
        // What SAVE_Read answers: -8 for damage or bad contents and -11 for a wrong version. The
        // marker 0x12345678 gives -12 in a season save but -11 in an exhibition save.
        int32_t code;
        int32_t roster;   // what a roster load from the file gives: it reads only the header and the pieces
        // Cases that patch a field end with fixsum, so the checksum holds and the check on that
        // field is what refuses the file. The bit flipped at 400000 is left to the checksum, which
        // stops the roster load too, although that byte lies in the game block.
        void (*change)(std::vector<uint8_t> &);
    } cases[] = {
        {"one byte short", 1, -8, -8, [](std::vector<uint8_t> &f) { f.pop_back(); }},
        {"one byte long", 1, -8, -8, [](std::vector<uint8_t> &f) { f.push_back(0); }},
        {"mode 2 under SEA", 1, -8, -8, [](std::vector<uint8_t> &f) { put_le32(&f[20], 2), fixsum(f); }},
        {"one byte changed", 1, -8, -8, [](std::vector<uint8_t> &f) { f[400000] ^= 0x40; }},
        {"version 0x102", 1, -11, -11, [](std::vector<uint8_t> &f) { put_le32(&f[16], 0x102), fixsum(f); }},
        {"marker in a season save", 1, -12, 1, [](std::vector<uint8_t> &f) { put_le32(&f[315632], 0x12345678), fixsum(f); }},
        {"marker in an exhibition save", 0, -11, 1, [](std::vector<uint8_t> &f) {
             // The good file is a season save, so its mode word must become 0 before it can pass
             // as an exhibition save.
             put_le32(&f[20], 0), put_le32(&f[315632], 0x12345678), fixsum(f); }},
        {"roster id 900", 1, -8, -8, [](std::vector<uint8_t> &f) {
             put_le16(&f[24 + offsetof(NVRAM, rosters) + 10], 900), fixsum(f); }},
        {"rotation count 6", 1, -8, -8, [](std::vector<uint8_t> &f) {
             put_le16(&f[24 + offsetof(NVRAM, rotationcontrol)], 6), fixsum(f); }},
        {"simulator runner inside an actor", 1, -8, 1, [](std::vector<uint8_t> &f) {
             // References are byte offsets into their area. This one lies within the actors but 4
             // bytes past the start of one, so a range check alone would let it through.
             put_le32(&f[444928 + offsetof(SimState, runners)], uint32_t(offsetof(SimState, actors) + 4)), fixsum(f); }},
        {"snapshot with a bad magic", 1, -8, 1, [](std::vector<uint8_t> &f) { f[315636] ^= 1, fixsum(f); }},
        {"snapshot batter past the actors", 1, -8, 1, [](std::vector<uint8_t> &f) {
             put_le32(&f[315636 + 20 + offsetof(GameState, roles.batter)], 121000), fixsum(f); }},
        {"snapshot play state 4000", 1, -8, 1, [](std::vector<uint8_t> &f) { put_le32(&f[315656], 4000), fixsum(f); }},
        // The season block: a season that would never end, one of 214 more
        // days, a quarter of a season of random days.
        {"season today past the last day", 1, -8, 1, [](std::vector<uint8_t> &f) {
             f[SEASONAT + offsetof(SeasonState, today)] = 19, fixsum(f); }},
        {"season of 255 days", 1, -8, 1, [](std::vector<uint8_t> &f) {
             f[SEASONAT + offsetof(SeasonState, daycount)] = 255, fixsum(f); }},
        {"season of random days", 1, -8, 1, [](std::vector<uint8_t> &f) {
             // Fills 4 * 15 * 4 = 240 bytes. The value wraps at 256: i = 7 gives 270, stored as
             // 14.
             for (uint32_t i = 0; i < 4 * 15 * 4; ++i) f[SEASONAT + 540 + i] = uint8_t(i * 37 + 11);
             fixsum(f); }},
    };
    for (auto &c : cases) {
        std::vector<uint8_t> file = good;
        c.change(file);
        w.write(c.mode ? "Save/SEA00001.SAV" : "Save/EXH00001.SAV", file);
        LeagueCopy before;
        EXPECT_EQ(SAVE_Read(c.mode, 0), c.code) << c.what;
        EXPECT_EQ(before.changed(), "") << c.what;
        // ROSTERSAVE_Read counts slots from 1, so 1 here is the file that SAVE_Read calls slot 0.
        // It runs after the check for changes because a roster load that succeeds does alter the
        // league.
        EXPECT_EQ(ROSTERSAVE_Read(c.mode, 1), c.roster) << c.what;
        // Where the roster load gave 1 the league has changed, so the next case starts from a
        // fresh one.
        SaveWorld::league(5);
    }
    // A playoff save's block is a bracket: one naming a team in two slots is
    // refused, the sound one taken.
    SAVE_FreeSnapshot();
    soundbracket(*Nvram);
    ASSERT_EQ(SAVE_Write(SAVE_PLAYOFFS, 0, "bracket"), 1);
    std::vector<uint8_t> playoffs = w.read("Save/PLY00001.SAV");
    // Byte 6 takes the value of byte 0, so one team stands in two slots.
    playoffs[SEASONAT + offsetof(PlayoffBracket, slotteams) + 6] = playoffs[SEASONAT + offsetof(PlayoffBracket, slotteams)];
    fixsum(playoffs);
    w.write("Save/PLY00001.SAV", playoffs);
    SaveWorld::league(5);
    {
        LeagueCopy before;
        EXPECT_EQ(SAVE_Read(SAVE_PLAYOFFS, 0), -8);
        EXPECT_EQ(before.changed(), "");
        // The code -8 covers many faults; the text shows that the bracket check was the one that
        // refused.
        EXPECT_NE(std::string(SAVEGAME_Error).find("two bracket slots"), std::string::npos) << SAVEGAME_Error;
    }
    std::filesystem::remove(w.native("Save/SEA00001.SAV"));
    EXPECT_EQ(SAVE_Read(SAVE_SEASON, 0), -7);
    EXPECT_EQ(SAVE_Read(SAVE_SEASON, 5), -7);   // an empty slot
    EXPECT_EQ(ROSTERSAVE_Read(SAVE_SEASON, 1), -7);
}

TEST(GameSaves, NoMemoryAndNoRoomToWrite) {
    SaveWorld w;
    // Written before the memory is taken, so the load below finds its file and fails on the
    // reservation with -6, not on a missing file with -7.
    ASSERT_EQ(SAVE_Write(SAVE_SEASON, 0, "kept"), 1);
    SAVE_SetSnapshot(SAVEGAME_Write("etk", nullptr));
    {
        MemoryHog hog;
        LeagueCopy before;
        EXPECT_EQ(SAVE_Read(SAVE_SEASON, 0), -6);
        EXPECT_EQ(before.changed(), "");
        EXPECT_EQ(SAVE_Write(SAVE_SEASON, 1, "x"), -6);
        EXPECT_EQ(SAVE_HasSnapshot(), 0);   // a save without memory lets the held game go
        // A failed save must not enter its slot in the directory.
        EXPECT_EQ(GameDirectory.slots[1].file, 0u);
        EXPECT_EQ(ROSTERSAVE_Read(SAVE_SEASON, 1), -6);
    }
    std::vector<uint8_t> kept = w.read("Save/SEA00001.SAV");
    SaveWorld::league(3);
    // A directory that is not empty sits on the temporary name. The save goes there first, so it
    // fails with -3 before it touches the file it would replace.
    std::filesystem::create_directories(w.native("Save/SEA00001.SAV.~new/x"));   // the new file cannot be made
    EXPECT_EQ(SAVE_Write(SAVE_SEASON, 0, "over"), -3);
    EXPECT_EQ(w.read("Save/SEA00001.SAV"), kept);
    EXPECT_STREQ(GameDirectory.slots[0].name, "kept");
}

// An area that its own load would refuse is never reported as saved: the
// save fails with the load's code and writes nothing.
TEST(GameSaves, AnAreaTheLoadWouldRefuseIsNotSaved) {
    SaveWorld w;
    Nvram->rotationcontrol[4] = ROTATION_Control(1, 0);
    // With this control word set, 60000 in the first entry is refused. ROTATION_EMPTY in the same
    // place is accepted below, so this entry alone causes the -8.
    Nvram->rotations[4][0] = 60000;
    EXPECT_EQ(SAVE_Write(SAVE_SEASON, 0, "lost"), -8);
    EXPECT_EQ(ROSTERSAVE_Write(0, "lost"), -8);
    EXPECT_FALSE(w.exists("Save/SEA00001.SAV") || w.exists("Save/ROS00001.SAV"));
    Nvram->rotations[4][0] = ROTATION_EMPTY;
    EXPECT_EQ(SAVE_Write(SAVE_SEASON, 0, "kept"), 1);
    EXPECT_EQ(SAVE_Read(SAVE_SEASON, 0), 1);
}

TEST(RosterSaves, RoundTripAndOnlyTheRosterPieces) {
    SaveWorld w;
    ASSERT_EQ(ROSTERSAVE_Write(0, "mine"), 1);
    std::vector<uint8_t> file = w.read("Save/ROS00001.SAV");
    // Rosters start at 20, the created list at 4020 and the charts at 4070. The 1820 bytes of
    // charts end at 5890, two zero bytes follow, and the last 4 bytes make 5896.
    ASSERT_EQ(file.size(), 5896u);
    EXPECT_EQ(memcmp(file.data(), "VELMOR ROSTER\0\0\0", 16), 0);
    EXPECT_EQ(get_le32(&file[16]), 0x301u);
    EXPECT_EQ(memcmp(&file[20], Nvram->rosters, 1800), 0);
    EXPECT_EQ(memcmp(&file[4020], Nvram->createdlist, 50), 0);
    EXPECT_EQ(memcmp(&file[4070], Nvram->charts, 1820), 0);
    EXPECT_EQ(get_le16(&file[5890]), 0u);
    std::vector<uint8_t> saved = areabytes();

    // A new league, but the same season statistics: a load brings back the
    // pieces and nothing else.
    SaveWorld::league(4);
    memcpy(Nvram->batting, saved.data() + offsetof(NVRAM, batting), sizeof Nvram->batting);
    ASSERT_EQ(ROSTERSAVE_Read(SAVE_ROSTER, 1), 1);
    std::vector<uint8_t> after = areabytes();
    EXPECT_EQ(memcmp(Nvram->rosters, saved.data() + offsetof(NVRAM, rosters), 1800), 0);
    EXPECT_EQ(memcmp(Nvram->charts, saved.data() + offsetof(NVRAM, charts), 1820), 0);
    // The season block is not a roster piece, so it must still be that of league 4.
    EXPECT_NE(memcmp(Nvram->season, saved.data() + offsetof(NVRAM, season), sizeof Nvram->season), 0);
    // Writing the loaded pieces again must give the same file, which also covers the pieces not
    // compared one by one above.
    ASSERT_EQ(ROSTERSAVE_Write(0, "mine"), 1);
    EXPECT_EQ(w.read("Save/ROS00001.SAV"), file);

    // From a game save: the same pieces, the statistics stay.
    ASSERT_EQ(SAVE_Write(SAVE_EXHIBITION, 0, "game"), 1);
    std::vector<uint8_t> game = areabytes();
    SaveWorld::league(6);
    std::vector<uint8_t> six = areabytes();
    ASSERT_EQ(ROSTERSAVE_Read(SAVE_EXHIBITION, 1), 1);
    EXPECT_EQ(memcmp(Nvram->createdcards, game.data() + offsetof(NVRAM, createdcards), 600), 0);
    EXPECT_EQ(memcmp(Nvram->batting, six.data() + offsetof(NVRAM, batting), sizeof Nvram->batting), 0);
}

TEST(RosterSaves, DamagedFilesAreRefused) {
    SaveWorld w;
    ASSERT_EQ(ROSTERSAVE_Write(0, "mine"), 1);
    std::vector<uint8_t> good = w.read("Save/ROS00001.SAV");
    SaveWorld::league(8);
    struct Case { const char *what; int32_t code; void (*change)(std::vector<uint8_t> &); } cases[] = {
        {"one byte short", -8, [](std::vector<uint8_t> &f) { f.pop_back(); }},
        {"one byte changed", -8, [](std::vector<uint8_t> &f) { f[100] ^= 1; }},
        {"version 0x302", -11, [](std::vector<uint8_t> &f) { put_le32(&f[16], 0x302), fixsum(f); }},
        {"created id 5", -8, [](std::vector<uint8_t> &f) { put_le16(&f[4020], 5), fixsum(f); }},
        {"chart id 1000", -8, [](std::vector<uint8_t> &f) { put_le16(&f[4070], 1000), fixsum(f); }},
    };
    for (auto &c : cases) {
        std::vector<uint8_t> file = good;
        c.change(file);
        w.write("Save/ROS00001.SAV", file);
        LeagueCopy before;
        EXPECT_EQ(ROSTERSAVE_Read(SAVE_ROSTER, 1), c.code) << c.what;
        EXPECT_EQ(before.changed(), "") << c.what;
        // The slot check goes by length here: files damaged at full length still give 1, and the
        // one cut to 5895 bytes gives 0.
        EXPECT_EQ(ROSTERSAVE_SlotValid(0), file.size() == 5896 ? 1 : 0) << c.what;
    }
    // Slot 2 has no file, and 0, below the first slot, gives the same -7. A number as large as
    // 100000 has the code -10.
    EXPECT_EQ(ROSTERSAVE_Read(SAVE_ROSTER, 2), -7);
    EXPECT_EQ(ROSTERSAVE_Read(SAVE_ROSTER, 0), -7);
    EXPECT_EQ(ROSTERSAVE_Read(SAVE_ROSTER, 100000), -10);
}

TEST(ReplaySaves, RoundTripAndRestore) {
    SaveWorld w;
    setreplay(5000, 3);
    ASSERT_EQ(SAVE_WriteReplay(0, "homer"), 1);
    std::vector<uint8_t> packed = w.read("Replay/REP00001.SRP");
    ASSERT_GT(packed.size(), 9u);
    EXPECT_EQ(packed[1], 0xFB);
    uint32_t size = BTREE_UnpackedSize(packed.data(), uint32_t(packed.size()));
    // Unpacked, the block is 4 bytes of version, 1380 of head, the game block from 1384 and the
    // ring from 130676. Just the used part of the ring is kept: 130676 + 5000 = 135676.
    ASSERT_EQ(size, 130676u + 5000);
    std::vector<uint8_t> block(size);
    ASSERT_EQ(BTREE_Decode(packed.data(), uint32_t(packed.size()), block.data(), size), size);
    EXPECT_EQ(get_le32(block.data()), 0x201u);
    EXPECT_EQ(memcmp(&block[4], &Record.head, sizeof(ReplayHead)), 0);
    EXPECT_EQ(memcmp(&block[1384 + 4], "homer\0\0\0", 8), 0);
    EXPECT_EQ(memcmp(&block[130676], Record.ring, 5000), 0);

    // Loading it leaves the running game alone until the ball game shows it.
    REPLAY_SetRecord(nullptr);
    ResumeBlock.flag = 1;
    LeagueCopy before;
    ASSERT_EQ(SAVE_ReadReplay(0), 1);
    EXPECT_EQ(ResumeBlock.flag, 0u);
    ReplaySaveBlock *loaded = SAVE_GetReplay();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(SAVE_GetReplaySize(), size);
    EXPECT_EQ(memcmp(loaded, block.data(), size), 0);
    EXPECT_EQ(memcmp(&GameArea, before.game.data(), sizeof GameArea), 0);

    soundgame(GameArea, 9);
    ASSERT_EQ(SAVEGAME_RestoreReplay(loaded, SAVE_GetReplaySize()), 1);
    // The restored replay uses the head inside the loaded block, not a copy, so the block must
    // stay until the replay is done with.
    EXPECT_EQ(REPLAY_Current(), &loaded->head);
    ASSERT_NE(REPLAY_Ring(), nullptr);
    EXPECT_EQ(memcmp(REPLAY_Ring(), Record.ring, 5000), 0);
    EXPECT_EQ(GameArea.replay, 1u);
    EXPECT_EQ(GameArea.status.teams[0], before.game[offsetof(GameState, status) + offsetof(GameStatus, teams)]);
    // Saved again from the restored replay: the same ring and head (the game
    // area differs by what a restore resets).
    ASSERT_EQ(SAVE_WriteReplay(0, "homer"), 1);
    std::vector<uint8_t> again(size);
    std::vector<uint8_t> packedagain = w.read("Replay/REP00001.SRP");
    ASSERT_EQ(BTREE_Decode(packedagain.data(), uint32_t(packedagain.size()), again.data(), size), size);
    EXPECT_EQ(memcmp(&again[130676], &block[130676], 5000), 0);
    // The head as it was, but for the director's state, which a load clears.
    EXPECT_EQ(memcmp(&again[4], &block[4], offsetof(ReplayHead, cursor)), 0);
    EXPECT_EQ(memcmp(&again[4 + offsetof(ReplayHead, frames)], &block[4 + offsetof(ReplayHead, frames)],
                     offsetof(ReplayHead, playmode) - offsetof(ReplayHead, frames)), 0);
    EXPECT_EQ(memcmp(&again[4 + offsetof(ReplayHead, sincelast)], &block[4 + offsetof(ReplayHead, sincelast)], 4), 0);
    // The current record lies in the block freed here, so REPLAY_Current has to become null with
    // it.
    SAVE_FreeReplay();
    EXPECT_EQ(REPLAY_Current(), nullptr);

    REPLAY_SetRecord(nullptr);
    EXPECT_EQ(SAVE_WriteReplay(1, "none"), -3);   // nothing to save
    EXPECT_EQ(GameDirectory.slots[1].file, 0u);
}

TEST(ReplaySaves, DamagedFilesAreRefused) {
    SaveWorld w;
    setreplay(300, 4);
    ASSERT_EQ(SAVE_WriteReplay(0, "good"), 1);
    std::vector<uint8_t> packed = w.read("Replay/REP00001.SRP");
    uint32_t size = BTREE_UnpackedSize(packed.data(), uint32_t(packed.size()));
    std::vector<uint8_t> block(size);
    ASSERT_EQ(BTREE_Decode(packed.data(), uint32_t(packed.size()), block.data(), size), size);
    ASSERT_EQ(SAVE_ReadReplay(0), 1);   // a replay already loaded stays when another is refused
    // The buffer starts at the largest size the encoder may need, and the length that BTREE_Encode
    // returns then cuts it down.
    auto pack = [](std::vector<uint8_t> b) {
        std::vector<uint8_t> out(BTREE_MaxEncodedSize(uint32_t(b.size())));
        out.resize(BTREE_Encode(b.data(), uint32_t(b.size()), out.data(), uint32_t(out.size()), nullptr));
        return out;
    };
    // Changes one word of the head, which starts after the 4 bytes of version, in a copy of the
    // good block.
    auto head32 = [&](size_t at, uint32_t v) {
        auto b = block;
        put_le32(&b[4 + at], v);
        return pack(b);
    };
    // The code tells the stage: -1 when the stream cannot be unpacked, -11 for the version, -8
    // when the unpacked block fails a check. The good ring has fill and write both at 300, so a
    // fill of 301 or a write of 299 is enough to be refused.
    struct Case { const char *what; int32_t code; std::vector<uint8_t> file; } cases[] = {
        {"empty file", -1, {}},
        {"cut stream", -1, std::vector<uint8_t>(packed.begin(), packed.end() - 3)},
        {"not a stream", -1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"version 0x200", -11, [&] { auto b = block; put_le32(b.data(), 0x200); return pack(b); }()},
        {"ring count one more", -8, head32(offsetof(ReplayHead, fill), 301)},
        {"ring count past a record", -8, [&] { auto b = block; put_le32(&b[4 + offsetof(ReplayHead, fill)], 101021);
             // Fill, write and block length agree on 101021 here, so what refuses the file is the
             // ring's limit of 101020 bytes.
             put_le32(&b[4 + offsetof(ReplayHead, write)], 101021); b.resize(130676 + 101021); return pack(b); }()},
        // The head's own words: only our ring layout, and every count and
        // cursor inside it.
        {"ring offset elsewhere", -8, head32(offsetof(ReplayHead, ring), 1384)},
        {"ring capacity", -8, head32(offsetof(ReplayHead, capacity), 101021)},
        {"write position past the capacity", -8, head32(offsetof(ReplayHead, write), 101020)},
        {"write position off the fill", -8, head32(offsetof(ReplayHead, write), 299)},
        {"playback cursor past the fill", -8, head32(offsetof(ReplayHead, position), 301)},
        {"packets behind past the frames", -8, [&] { auto b = block; put_le16(&b[4 + offsetof(ReplayHead, behind)], 2);
             put_le16(&b[4 + offsetof(ReplayHead, frames)], 1); return pack(b); }()},
        {"controller entry 20", -8, [&] { auto b = block; b[4 + offsetof(ReplayHead, work.controllers) + 3] = 20; return pack(b); }()},
        {"short block", -8, [&] { auto b = block; b.resize(1000); return pack(b); }()},
        {"bad layout word", -8, [&] { auto b = block; b[1384 + 12] ^= 1; return pack(b); }()},
        {"callback id 64", -8, [&] { auto b = block; put_le32(&b[1384 + 20 + offsetof(GameState, umpires) + 92], 64); return pack(b); }()},
    };
    ReplaySaveBlock *loaded = SAVE_GetReplay();
    for (auto &c : cases) {
        // Slot 1 is the file numbered 00002, so the good replay in slot 0 is not overwritten.
        w.write("Replay/REP00002.SRP", c.file);
        LeagueCopy before;
        EXPECT_EQ(SAVE_ReadReplay(1), c.code) << c.what;
        EXPECT_EQ(before.changed(), "") << c.what;
        EXPECT_EQ(SAVE_GetReplay(), loaded) << c.what;
    }
    EXPECT_EQ(SAVE_ReadReplay(2), -7);
}
