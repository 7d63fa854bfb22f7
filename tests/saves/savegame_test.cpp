/*
 * Checks the block that holds a game in progress. SAVEGAME_Write copies the running game, its
 * setup and the overlay words into a SaveGameBlock; SAVEGAME_Read checks such a block and puts it
 * back, resetting some fields and keeping some motion words of the running game. A block that
 * fails a check must leave memory as it was and a message in SAVEGAME_Error. The restore also
 * settles controllers whose device is gone, and the last test bounds the replay block built around
 * the same game. The tests work on globals and purge the blocks they reserve.
 */
#include <gtest/gtest.h>

#include "ingame/devices.h"
#include "plat/input.h"
#include "win/joystick.h"
#include "world.h"

namespace {
// Reads word w of a figure's motion data, at byte 4 * w: word 23 is byte 92, where the callback id
// sits.
uint32_t anim(const uint8_t *a, int32_t w) { return get_le32(a + 4 * w); }
}  // namespace

TEST(InProgressSave, WriteFillsTheBlock) {
    SaveWorld w;
    GameArea.replay = 1;
    for (size_t i = 0; i < std::size(OverlayList); ++i) OverlayList[i] = uint16_t(i * 3);
    SaveGameBlock *block = SAVEGAME_Write("abcdefghij", nullptr);
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(memblockname(block), "savegame");
    EXPECT_EQ(block->magic, 0xDEADFEEBu);
    EXPECT_EQ(memcmp(block->name, "abcdefgh", 8), 0);   // 8 kept, no NUL
    EXPECT_EQ(block->game.replay, 0u);
    // The block is written with replay cleared whatever the running game has. It is set to 1 again
    // so that the whole area can be compared in one go.
    block->game.replay = 1;
    EXPECT_EQ(memcmp(&block->game, &GameArea, sizeof(GameState)), 0);
    EXPECT_EQ(memcmp(&block->setup, &GameSetupBlock, sizeof(GameSetup)), 0);
    EXPECT_EQ(memcmp(block->overlay, OverlayList, 264), 0);
    // Given a block, the write fills that one and returns it. The shorter name must also wipe the
    // letters left by the longer one.
    EXPECT_EQ(SAVEGAME_Write("etk", block), block);
    EXPECT_EQ(memcmp(block->name, "etk\0\0\0\0\0", 8), 0);
    purgememadr(block);
}

TEST(InProgressSave, ReadRestoresAndResets) {
    SaveWorld w;
    // These four values differ from what is expected after the read, so the reset shows.
    GameArea.status.runstate = 4;
    GameArea.status.phase = 1;
    GameArea.status.network = 1;
    GameArea.status.replayviewing = 1;
    OverlayList[0] = 11;
    OverlayList[1] = 22;
    OverlayList[2] = 33;
    SaveGameBlock *block = SAVEGAME_Write("etk", nullptr);
    // Skeleton descriptors as the saved game last set them; one past the
    // three descriptors is not taken.
    for (int32_t k = 0; k < 20; ++k) put_le32(headbytes(block->game.actors[k].anim) + 4 * 33, uint32_t(k % 3));
    // The loop gave the actors 0, 1, 2, 0 and so on in word 33; 3 is the first value out of range.
    put_le32(headbytes(block->game.actors[4].anim) + 4 * 33, 3);
    // The next run: another game with its own motion data loaded.
    soundgame(GameArea, 7);
    // The live words get 1000 + k * 100 + word, so word 33 of actor 4 is 1433 and a mix-up between
    // actors or words would show.
    for (int32_t k = 0; k < 20; ++k)
        for (int32_t word : {33, 36, 37, 48, 49}) put_le32(headbytes(GameArea.actors[k].anim) + 4 * word, uint32_t(1000 + k * 100 + word));
    put_le32(headbytes(GameArea.umpires[2].anim) + 4 * 48, 4242);
    put_le32(headbytes(GameArea.umpires[2].anim) + 4 * 49, 4343);
    OverlayList[0] = OverlayList[1] = OverlayList[2] = 0;
    ASSERT_EQ(SAVEGAME_Read(block), 1);

    EXPECT_EQ(GameArea.status.runstate, 1);
    EXPECT_EQ(GameArea.status.phase, 0);
    EXPECT_EQ(GameArea.status.network, 0);
    EXPECT_EQ(GameArea.status.replayviewing, 0);
    EXPECT_EQ(GameArea.setupword, 0u);
    EXPECT_EQ(GameArea.playstate, block->game.playstate);
    EXPECT_EQ(memcmp(&GameSetupBlock, &block->setup, sizeof(GameSetup)), 0);
    EXPECT_EQ(memcmp(GameArea.cards, block->game.cards, sizeof GameArea.cards), 0);
    EXPECT_EQ(OverlayList[1], 22);   // only the second word comes back
    EXPECT_EQ(OverlayList[0] + OverlayList[2], 0);
    for (int32_t k = 0; k < 20; ++k) {
        const FieldActor &a = GameArea.actors[k];
        // Words 31 and 32 are reset to all ones and word 42 to 1, while word 23 comes from the
        // block.
        EXPECT_EQ(anim(headbytes(a.anim), 31), 0xFFFFFFFFu);
        EXPECT_EQ(anim(headbytes(a.anim), 32), 0xFFFFFFFFu);
        EXPECT_EQ(anim(headbytes(a.anim), 42), 1u);
        EXPECT_EQ(anim(headbytes(a.anim), 23), anim(headbytes(block->game.actors[k].anim), 23));
        for (int32_t word : {36, 37, 48, 49}) EXPECT_EQ(anim(headbytes(a.anim), word), uint32_t(1000 + k * 100 + word));
        // A value below 3 is taken from the block. For actor 4 the block holds 3, so the live 1433
        // stays.
        EXPECT_EQ(anim(headbytes(a.anim), 33), k == 4 ? 1000u + 4 * 100 + 33 : uint32_t(k % 3)) << k;
        EXPECT_TRUE(a.flags & 0x10);
        // The card is an offset that follows from side and roster slot, with 25 cards to a side:
        // side 1, slot 3 is card 28.
        EXPECT_EQ(a.card, offsetof(GameState, cards) + (ACTOR_Side(&a) * 25 + ACTOR_RosterSlot(&a)) * sizeof(PlayerCard));
    }
    // Umpires keep four motion words; the fifth comes from the block.
    EXPECT_EQ(anim(headbytes(GameArea.umpires[2].anim), 48), 4242u);
    EXPECT_EQ(anim(headbytes(GameArea.umpires[2].anim), 49), anim(headbytes(block->game.umpires[2].anim), 49));
    EXPECT_EQ(anim(headbytes(GameArea.figures[1].anim), 42), 1u);
    // Role references are offsets: they name this run's actors.
    FieldActor *batter = GAME_Actor(GameArea.roles.batter);
    ASSERT_NE(batter, nullptr);
    EXPECT_EQ(GameArea.roles.batter, block->game.roles.batter);
    EXPECT_EQ(GAME_Actor(GameArea.runners[1]), &GameArea.actors[3]);
    EXPECT_EQ(GAME_Actor(GameArea.runners[0]), nullptr);
    purgememadr(block);
    EXPECT_EQ(SAVEGAME_Read(nullptr), 0);
}

TEST(InProgressSave, CraftedBlocksAreRefusedUntouched) {
    SaveWorld w;
    // This block is kept unchanged and copied over the other before each case, so the damage does
    // not add up.
    SaveGameBlock *good = SAVEGAME_Write("etk", nullptr);
    SaveGameBlock *block = SAVEGAME_Write("etk", nullptr);
    constexpr uint32_t first = offsetof(GameState, actors);
    // Each case breaks one rule. Offsets must fall on the start of an actor as well as in range:
    // first + 8 is inside the first actor, and first + 20 * sizeof(FieldActor) is just past the
    // last.
    struct Case { const char *what; void (*change)(SaveGameBlock &); } cases[] = {
        {"magic", [](SaveGameBlock &b) { b.magic = 0xDEADFEEC; }},
        {"area layout", [](SaveGameBlock &b) { b.arealayout ^= 1; }},
        {"id layout", [](SaveGameBlock &b) { b.idlayout = 0x00401000; }},
        {"play state past the table", [](SaveGameBlock &b) { b.game.playstate = SAVEGAME_PlayStates; }},
        {"batter inside an actor", [](SaveGameBlock &b) { b.game.roles.batter = first + 8; }},
        {"pitcher before the actors", [](SaveGameBlock &b) { b.game.roles.pitcher = 4; }},
        {"runner past the actors", [](SaveGameBlock &b) { b.game.runners[3] = first + 20 * sizeof(FieldActor); }},
        {"thrower far away", [](SaveGameBlock &b) { b.game.thrower = 0x7FFFFFF0; }},
        {"umpire list inside an umpire", [](SaveGameBlock &b) { b.game.umpirelist = offsetof(GameState, umpires) + 4; }},
        {"callback past the table", [](SaveGameBlock &b) { put_le32(headbytes(b.game.actors[5].anim) + 92, SAVEGAME_Callbacks); }},
        {"arrival callback past the table", [](SaveGameBlock &b) { b.game.actors[7].arriveCallback = SAVEGAME_Callbacks; }},
        {"controller past the eight", [](SaveGameBlock &b) { b.game.actors[8].controller = 9; }},
        {"swing record past the eight", [](SaveGameBlock &b) { b.game.actors[9].swingTimers = 9; }},
        {"figure callback", [](SaveGameBlock &b) { put_le32(headbytes(b.game.figures[1].anim) + 92, 0xFFFFFFFF); }},
        {"roster slot 25", [](SaveGameBlock &b) { ACTOR_SetSideSlot(&b.game.actors[2], 0, 25); }},
        {"team 36", [](SaveGameBlock &b) { b.game.status.teams[1] = 36; }},
        {"pitcher slot 18", [](SaveGameBlock &b) { b.game.status.pitchermap[1][24] = 18; }},
        {"batting order 10", [](SaveGameBlock &b) { b.game.battingorder[0][9] = 10; }},
        {"event log too long", [](SaveGameBlock &b) { b.game.eventloglength = 4097; }},
    };
    for (auto &c : cases) {
        memcpy(block, good, sizeof *block);
        c.change(*block);
        LeagueCopy before;
        EXPECT_EQ(SAVEGAME_Read(block), 0) << c.what;
        EXPECT_NE(SAVEGAME_Error[0], 0) << c.what;
        EXPECT_EQ(before.changed(), "") << c.what;
    }
    // The unchanged copy loads, so the cases above were refused for their change and nothing else.
    memcpy(block, good, sizeof *block);
    EXPECT_EQ(SAVEGAME_Read(block), 1);
    purgememadr(block);
    purgememadr(good);
}

// Side 2 means that a controller plays for neither team. One whose joystick is missing is set to
// 2. If the keyboard, controller 0 here, was playing, it moves to the side left empty: sides 0 and
// 1 become 1 and 2. An idle keyboard stays idle.
TEST(InProgressSave, ControllersWhoseDeviceWentAway) {
    SaveWorld w;
    SaveGameBlock *block = SAVEGAME_Write("etk", nullptr);
    block->game.status.network = 0;   // the devices are asked before the restore clears it
    struct Case {
        const char *what;
        uint8_t sides[3], devices[3];
        uint8_t want[3];
    } cases[] = {
        {"unplugged joystick, keyboard idle", {2, 1, 0}, {0, 2, 1}, {2, 2, 0}},
        {"unplugged joystick, keyboard plays", {0, 1, 2}, {0, 3, 1}, {1, 2, 2}},
        {"plugged joystick keeps its side", {2, 0, 2}, {0, 4, 0}, {2, 0, 2}},
    };
    // Three joysticks reported, only the third usable (the others have no
    // axes): device 4 alone is plugged in.
    PlatJoyCaps caps[3] = {};
    PlatJoyState states[3] = {};
    for (PlatJoyCaps &c : caps) c = {"Stick", "SDL", 4, 0, 0, 0, 0, 0};
    // Joystick devices count from 2, so the stick at index 2 is device 4, while devices 2 and 3
    // are reported but have no range to use.
    caps[2].xmax = caps[2].ymax = 65535;
    plat_headlessjoysticks(3, caps, states);
    INPUT_ForgetJoysticks();
    INPUT_InitJoysticks();   // as at start-up, before the controllers are set
    for (auto &c : cases) {
        memset(ControllerSides, 2, sizeof ControllerSides);
        memset(ControllerDevices, 0, sizeof ControllerDevices);
        memcpy(ControllerSides, c.sides, 3);
        memcpy(ControllerDevices, c.devices, 3);
        ASSERT_EQ(SAVEGAME_Read(block), 1);
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(ControllerSides[i], c.want[i]) << c.what << " controller " << i;
        // Controller 1 has device 2, 3 and 4 in the three rows, so scheme 1 is expected each time,
        // plugged in or not.
        EXPECT_EQ(ControllerSchemes[1], c.devices[1] >= 2 ? 1 : 0) << c.what;
    }
    // The device rules themselves: in a running network game only the
    // host's devices count.
    struct Device { int32_t device, network, want; } devices[] = {
        {0, 1, 1}, {1, 0, 1}, {4, 0, 1}, {4, 1, 0}, {2, 0, 0}, {5, 0, 0}, {-1, 0, 0},
    };
    for (auto d : devices) {
        GameArea.status.network = uint8_t(d.network);
        EXPECT_EQ(INPUT_DeviceAvailable(d.device), d.want) << d.device << " network " << d.network;
    }
    GameArea.status.network = 0;
    // The sticks are taken away first and then forgotten, after which device 4 must no longer
    // count as available.
    plat_headlessjoysticks(0, nullptr, nullptr);
    INPUT_ForgetJoysticks();
    EXPECT_EQ(INPUT_DeviceAvailable(4), 0);
    memset(ControllerSides, 2, sizeof ControllerSides);
    purgememadr(block);
}

TEST(InProgressSave, ReplayBlockRingIsBoundedByItsRecord) {
    SaveWorld w;
    static ReplayRecord record;
    fillpattern(&record, sizeof record, 5);
    // A record is 1380 bytes of head and 101020 of ring, 102400 in all. Both 1380 + 101021 and
    // 102390 + 11 end at 102401, one byte too far, and 1000 lies inside the head.
    struct Case { uint32_t ring, used; bool built; } cases[] = {
        {1380, 0, true}, {1380, 101020, true}, {1380, 101021, false}, {1000, 10, false}, {102390, 11, false},
    };
    for (auto c : cases) {
        soundreplayhead(record.head, c.used);
        // Written after the sound head, which sets a ring offset of its own.
        record.head.ring = c.ring;
        REPLAY_SetRecord(&record.head);
        uint32_t size = 0;
        ReplaySaveBlock *block = SAVEGAME_BuildReplayBlock("rep", &size);
        EXPECT_EQ(block != nullptr, c.built) << c.ring << " " << c.used;
        if (!block) continue;
        // 4 bytes of version, 1380 of head and 129292 of game block make 130676, and the used ring
        // bytes follow.
        EXPECT_EQ(size, 130676u + c.used);
        EXPECT_STREQ(memblockname(block), "savereplay");
        EXPECT_EQ(SAVEGAME_CheckReplayBlock(block, size), 1);
        // The length must match exactly: one byte less or more is refused.
        EXPECT_EQ(SAVEGAME_CheckReplayBlock(block, size - 1), 0);
        EXPECT_EQ(SAVEGAME_CheckReplayBlock(block, size + 1), 0);
        purgememadr(block);
    }
    // The record belongs to this test, so the pointer to it is dropped at the end.
    REPLAY_SetRecord(nullptr);
}
