// A recorded play through the replay save and back: the block keeps the head
// and the ring's filled bytes, wrapped or not, and the restored replay plays
// the same frames; a tampered head is refused with the replay before it kept.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ingame/replay.h"
#include "world.h"

namespace {

// Records ticks of a field whose figures all move, keeping each frame.
std::vector<ReplaySnapshot> record(int32_t ticks, int32_t spread) {
    std::vector<ReplaySnapshot> frames;
    ReplayHead &h = *REPLAY_Current();
    REPLAY_MarkStart();
    for (int32_t t = 0; t < ticks; ++t) {
        for (int32_t i = 0; i < GAME_SIDES * GAME_FIELDSLOTS; ++i) {
            GameArea.actors[i].anim.pos[0] = (i * 31 + t * spread * (1 + i % 4)) % 4000 - 2000;
            GameArea.actors[i].anim.frame = (t + i) % 50;
        }
        GameArea.ball.pos[1] = t * spread % 300;
        uint32_t write = h.write;
        uint16_t count = h.frames;
        REPLAY_Record(1);
        if (h.write != write || h.frames != count) frames.push_back(h.work);
    }
    return frames;
}

TEST(ReplaySaves, ARecordedPlayComesBackWrappedOrNot) {
    struct Case { const char *what; int32_t ticks, spread; bool wrapped; } cases[] = {
        {"unwrapped", 200, 1, false},
        {"wrapped", 2400, 37, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SaveWorld w;
        REPLAY_SetRecord(nullptr);
        REPLAY_Create();
        std::vector<ReplaySnapshot> frames = record(c.ticks, c.spread);
        EXPECT_EQ(REPLAY_Current()->fill == REPLAY_RINGBYTES, c.wrapped);
        uint32_t fill = REPLAY_Current()->fill;
        ASSERT_EQ(SAVE_WriteReplay(0, "play"), 1);
        REPLAY_Free();

        ASSERT_EQ(SAVE_ReadReplay(0), 1);
        ReplaySaveBlock *loaded = SAVE_GetReplay();
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(SAVE_GetReplaySize(), sizeof(ReplaySaveBlock) + fill) << "a full ring keeps its capacity";
        ASSERT_EQ(SAVEGAME_RestoreReplay(loaded, SAVE_GetReplaySize()), 1);
        REPLAY_Create();   // the game's set-up keeps the loaded record
        EXPECT_EQ(REPLAY_Current(), &loaded->head);
        REPLAY_BeginPlayback();
        int32_t n = REPLAY_FrameCount();
        if (!c.wrapped) EXPECT_EQ(n, int32_t(frames.size()));
        ASSERT_GT(n, 1);
        size_t oldest = frames.size() - size_t(n);
        for (int32_t k = 0; k < n; ++k) {
            ASSERT_EQ(memcmp(&REPLAY_Current()->work, &frames[oldest + size_t(k)], sizeof(ReplaySnapshot)), 0) << k;
            if (k + 1 < n) ASSERT_EQ(REPLAY_StepForward(), 1);
        }
        REPLAY_EndPlayback();
        REPLAY_Free();
        EXPECT_EQ(SAVE_GetReplay(), loaded) << "the loaded block is the saves' to free";
        SAVE_FreeReplay();
    }
}

TEST(ReplaySaves, ATamperedHeadLeavesTheLoadedReplay) {
    SaveWorld w;
    REPLAY_SetRecord(nullptr);
    REPLAY_Create();
    record(60, 3);
    ASSERT_EQ(SAVE_WriteReplay(0, "play"), 1);
    REPLAY_Free();
    ASSERT_EQ(SAVE_ReadReplay(0), 1);
    ReplaySaveBlock *loaded = SAVE_GetReplay();
    std::vector<uint8_t> kept(reinterpret_cast<uint8_t *>(loaded), reinterpret_cast<uint8_t *>(loaded) + SAVE_GetReplaySize());
    // The same file with its director running, a cursor past the fill: the
    // flags are cleared on a load; the cursor refuses the file.
    std::vector<uint8_t> block = kept;
    auto *b = reinterpret_cast<ReplaySaveBlock *>(block.data());
    b->head.position = b->head.fill + 1;
    EXPECT_EQ(SAVEGAME_CheckReplayBlock(b, uint32_t(block.size())), 0);
    b->head.position = 0;
    b->head.control.flags = 0xFF;
    b->head.control.markwait = -13;
    ASSERT_EQ(SAVEGAME_CheckReplayBlock(b, uint32_t(block.size())), 1);
    ASSERT_EQ(SAVEGAME_RestoreReplay(b, uint32_t(block.size())), 1);
    EXPECT_EQ(REPLAY_Current()->control.flags, 0);
    EXPECT_EQ(REPLAY_Current()->control.markwait, 0);
    REPLAY_SetRecord(nullptr);
    EXPECT_EQ(memcmp(loaded, kept.data(), kept.size()), 0);
    SAVE_FreeReplay();
}

}  // namespace
