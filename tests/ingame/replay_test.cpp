// The replay record: recording a play every second tick into the ring,
// playing it back frame by frame in both directions and with the keys, the
// ring's wrap, a director's replay between two times, and the game's own
// state put back whole when a replay ends.
#include <gtest/gtest.h>

#include <cstring>

#include "audio/gamesound.h"
#include "cmn/bytes.h"
#include "cmn/memory.h"
#include "replayfixture.h"

namespace {

using ReplayRecording = ReplayField;

// Records plays through the fixture and checks the ring, the playback and the restored game
// against the snapshots in frames. The first frame is stored whole and later ones as packets of
// differences, with the length at both ends so that the ring can be walked either way. A test
// starts with REPLAY_MarkStart, plays some ticks, and brackets viewing with REPLAY_BeginPlayback
// and REPLAY_EndPlayback, the latter returning both the newest frame and the live game. The
// header's work snapshot is the current frame in recording and playback alike, which is why so
// many checks compare it with frames.
TEST_F(ReplayRecording, EverySecondTickFromTheRelease) {
    EXPECT_STREQ(memblockname(REPLAY_Current()), "replay");
    EXPECT_EQ(head().capacity, REPLAY_RINGBYTES);
    EXPECT_EQ(head().ring, offsetof(ReplayRecord, ring));
    REPLAY_MarkStart();
    play(1);
    EXPECT_EQ(head().frames, 0) << "one tick is not yet a frame";
    play(1);
    EXPECT_EQ(head().frames, 1);
    EXPECT_EQ(head().fill, 0u) << "the first frame is kept whole";
    // The counter is not reset by the first frame: the next tick records,
    // then every second one.
    play(1);
    // The fill after the third tick is the baseline: the fourth tick must leave it alone and the
    // fifth must add a packet. Frames therefore fall on ticks 2, 3 and 5.
    uint32_t first = head().fill;
    EXPECT_GE(first, uint32_t(REPLAY_MINPACKET));
    play(1);
    EXPECT_EQ(head().fill, first);
    play(1);
    EXPECT_GT(head().fill, first);
    EXPECT_EQ(frames.size(), 3u);
    // A frame with no change is 10 packed bytes and four length bytes.
    uint32_t before = head().fill;
    // Comparing the work frame with itself gives a packet without differences, the smallest one
    // possible.
    REPLAY_WriteDelta(&head().work, &head().work);
    EXPECT_EQ(head().fill - before, 14u);
    // The lengths are stored high byte first. Counting back from the write position in a 14-byte
    // packet, byte 1 is the low half of the trailing length, byte 13 the low half of the leading
    // one and byte 14 its high half, which is 0.
    EXPECT_EQ(REPLAY_ByteBack(1), 14);
    EXPECT_EQ(REPLAY_ByteBack(13), 14);
    EXPECT_EQ(REPLAY_ByteBack(14), 0);
    // The release empties it again.
    REPLAY_MarkStart();
    EXPECT_EQ(head().fill, 0u);
    EXPECT_EQ(head().frames, 0);
    EXPECT_EQ(REPLAY_FrameCount(), 0);
}

// Checks some entries by member name and others at fixed byte offsets, so moving a member of the
// snapshot fails here even if writer and reader still agree with each other.
TEST_F(ReplayRecording, FramesAndFigureEntriesHoldTheField) {
    place(9, 1);
    GameState &g = GameArea;
    g.actors[4].status |= REPLAY_PLAYERFLAGBIT;
    g.actors[4].action = 0x1235;
    g.actors[4].flags = 0x10;
    g.umpires[2].visible = 1;
    g.umpires[2].anim.facing = 700;
    g.controllers[1].actor = GAME_ActorOffset(&g.actors[13]);
    ReplaySnapshot s;
    REPLAY_CaptureFrame(&s);
    const auto *b = reinterpret_cast<const uint8_t *>(&s);
    const ReplayFigure &f = s.figures[4];
    EXPECT_EQ(f.x, int16_t(g.actors[4].anim.pos[0]));
    EXPECT_EQ(f.z, int16_t(g.actors[4].anim.pos[2]));
    // The frame keeps only the low byte of the action, so 0x1235 is stored as 0x35.
    EXPECT_EQ(f.action, 0x35);
    EXPECT_EQ(f.state, 0x10);
    EXPECT_EQ(f.facing, uint16_t(g.actors[4].anim.facing | REPLAY_FIGUREFLAG));
    // Twenty figures of 18 bytes come first and the umpires follow, so umpire 2 starts at 360 + 36
    // = 396 and the facing word lies 12 bytes into the entry. The flag in it comes from visible
    // here, but from the status bit for a player.
    EXPECT_EQ(get_le16(b + 20 * 18 + 2 * 18 + 12), 700 | REPLAY_FIGUREFLAG) << "umpire 2's facing word";
    // The record holds an actor offset but the frame holds a one-byte actor number, here 13, with
    // a separate marker for none because 0 is a valid actor.
    EXPECT_EQ(b[0x1E4 + 1], 13);
    EXPECT_EQ(b[0x1E4 + 0], REPLAY_NOACTOR);
    EXPECT_EQ(int32_t(get_le32(b + 0x1F4)), g.ball.pos[0]);
    EXPECT_EQ(get_le32(b + 0x214), 0xFFFFFFFFu) << "no sound queued";
}

TEST_F(ReplayRecording, PlaybackWalksEveryFrameAndPutsTheGameBack) {
    REPLAY_MarkStart();
    play(40);
    const int32_t n = int32_t(frames.size());
    // Forty ticks give a frame at tick 2 and one at each odd tick from 3 to 39, 20 in all. This is
    // an assertion because the checks below index frames with the count.
    ASSERT_EQ(n, 20);
    GameState live = GameArea;
    ReplaySnapshot newest = head().work;

    // The second round fails if the first leaves the read position or the work frame somewhere
    // other than where recording had them.
    for (int32_t round = 0; round < 2; ++round) {
        SCOPED_TRACE(round ? "a second replay of the same play" : "the first replay");
        REPLAY_BeginPlayback();
        EXPECT_EQ(GameArea.status.replayviewing, 2);
        EXPECT_EQ(REPLAY_FrameCount(), n);
        EXPECT_EQ(REPLAY_PlayPosition(), 1);
        EXPECT_TRUE(same(head().work, frames[0]));
        // Forward through every frame: the figures stand as recorded.
        for (int32_t k = 0; k < n; ++k) {
            ASSERT_EQ(REPLAY_PlayPosition(), k + 1);
            ASSERT_TRUE(same(head().work, frames[size_t(k)])) << "frame " << k;
            // Stepping changes only the work frame; restoring is what writes it into GameArea,
            // where the next checks read it.
            REPLAY_RestoreFrame(&head().work);
            ASSERT_EQ(GameArea.actors[7].anim.pos[0], frames[size_t(k)].figures[7].x);
            ASSERT_EQ(GameArea.ball.pos[0], frames[size_t(k)].ballpos[0]);
            // Stepping past the newest frame answers 0 and must leave the position there.
            EXPECT_EQ(REPLAY_StepForward(), k + 1 < n ? 1 : 0);
        }
        // Back a few, then the end: the newest frame and the live game again.
        EXPECT_EQ(REPLAY_StepBack(), 1);
        // Moves off the newest frame on purpose, so that ending the replay has to find its own way
        // back to it.
        EXPECT_EQ(REPLAY_StepBack(), 1);
        REPLAY_EndPlayback();
        EXPECT_EQ(GameArea.status.replayviewing, 0);
        EXPECT_EQ(head().behind, 0);
        EXPECT_TRUE(same(head().work, newest));
        for (int32_t i = 0; i < GAME_SIDES * GAME_FIELDSLOTS; ++i) {
            EXPECT_EQ(GameArea.actors[i].anim.pos[0], live.actors[i].anim.pos[0]) << i;
            EXPECT_EQ(GameArea.actors[i].anim.seq, live.actors[i].anim.seq) << i;
        }
        EXPECT_EQ(memcmp(GameArea.ball.pos, live.ball.pos, sizeof live.ball.pos), 0);
    }
    // Recording goes on from the newest frame.
    play(4);
    // Four more ticks add two frames. If playback had disturbed the write position or the work
    // frame, the new differences would not decode to the last recorded frame.
    REPLAY_BeginPlayback();
    EXPECT_EQ(REPLAY_FrameCount(), n + 2);
    while (REPLAY_StepForward()) {}
    EXPECT_TRUE(same(head().work, frames.back()));
    REPLAY_EndPlayback();
}

// Once the ring is full, new packets overwrite old ones, so the first frame can no longer be the
// start. Playback has to rebuild the oldest frame whose packet is still complete and go forward
// from there.
TEST_F(ReplayRecording, AWrappedRingPlaysFromItsOldestWholePacket) {
    REPLAY_MarkStart();
    play(2400, 37);
    ASSERT_EQ(head().fill, REPLAY_RINGBYTES) << "the ring did not wrap";
    REPLAY_BeginPlayback();
    int32_t shown = REPLAY_FrameCount();
    ASSERT_LT(shown, int32_t(frames.size()));
    ASSERT_GT(shown, 100);
    // The frames that survive are the last ones recorded. If 1200 were made and 500 can be shown,
    // the first shown would be number 700.
    size_t oldest = frames.size() - size_t(shown);
    EXPECT_TRUE(same(head().work, frames[oldest]));
    EXPECT_EQ(REPLAY_StepBack(), 0) << "stepping back stops at the fill";
    // Starts at 1 because playback already stands on the oldest frame.
    for (int32_t k = 1; k < shown; ++k) {
        ASSERT_EQ(REPLAY_StepForward(), 1);
        ASSERT_TRUE(same(head().work, frames[oldest + size_t(k)])) << k;
    }
    REPLAY_EndPlayback();
}

TEST_F(ReplayRecording, ControllersAreLinkedBothWaysAndTheShadowComesBack) {
    REPLAY_MarkStart();
    GameState &g = GameArea;
    play(6);
    // A frame's controllers: 0 on actor 12, 3 on actor 5, the rest none.
    g.controllers[0].actor = GAME_ActorOffset(&g.actors[2]);
    g.actors[2].controller = 1;
    ReplaySnapshot s = head().work;
    memset(s.controllers, REPLAY_NOACTOR, sizeof s.controllers);
    s.controllers[0] = 12, s.controllers[3] = 5;
    // The sequence is stored in 16 bits; 0xFFFF must be sign-extended back to -1, not read as
    // 65535.
    s.figures[6].seq = 0xFFFF;
    REPLAY_RestoreFrame(&s);
    EXPECT_EQ(g.controllers[0].actor, GAME_ActorOffset(&g.actors[12]));
    EXPECT_EQ(g.controllers[3].actor, GAME_ActorOffset(&g.actors[5]));
    EXPECT_EQ(g.controllers[1].actor, 0u);
    // Actors store the controller number plus one, so controllers 0 and 3 appear as 1 and 4.
    EXPECT_EQ(g.actors[12].controller, 1u);
    EXPECT_EQ(g.actors[5].controller, 4u);
    EXPECT_EQ(g.actors[2].controller, 0u) << "the old link is cleared";
    EXPECT_EQ(g.actors[6].anim.seq, -1) << "no sequence stays none";
    // Playback shows the ball's shadow under the ball and the frames' links;
    // the end puts the game's own back.
    for (FieldActor &a : g.actors) a.controller = 0;
    for (ControllerRecord &c : g.controllers) c.actor = 0;
    g.controllers[0].actor = GAME_ActorOffset(&g.actors[2]);
    g.actors[2].controller = 1;
    // Arbitrary marker values that playback overwrites, so finding 77 and 88 afterwards proves
    // that they were saved and put back.
    g.ball.marker[0] = 77, g.ball.marker[2] = 88;
    REPLAY_BeginPlayback();
    REPLAY_PlayTick();
    // Viewing is 2 just after playback begins, and the first tick turns it into 1.
    EXPECT_EQ(GameArea.status.replayviewing, 1);
    EXPECT_EQ(g.ball.marker[0], g.ball.pos[0]);
    EXPECT_EQ(g.ball.marker[1], 0);
    EXPECT_EQ(g.controllers[0].actor, 0u) << "the frames were recorded with no controller";
    REPLAY_EndPlayback();
    EXPECT_EQ(g.ball.marker[0], 77);
    EXPECT_EQ(g.ball.marker[2], 88);
    EXPECT_EQ(g.controllers[0].actor, GAME_ActorOffset(&g.actors[2]));
    EXPECT_EQ(g.actors[2].controller, 1u);
}

// A walk through the ring trusts the lengths stored in it, so a bad one has to stop the walk
// before anything is decoded. 13 is one below the smallest packet of 14 bytes.
TEST_F(ReplayRecording, APacketLengthOutsideItsBoundsEndsTheWalk) {
    REPLAY_MarkStart();
    play(10);
    ReplaySnapshot before = head().work;
    struct Case { const char *what; uint16_t length; } cases[] = {
        {"zero", 0}, {"three", 3}, {"below the smallest frame", 13}, {"past the largest frame", 721},
        {"past the fill", 0x7FFF},
    };
    for (const Case &c : cases) {
        // The newest packet's trailing length, then its leading one.
        uint8_t *ring = reinterpret_cast<uint8_t *>(REPLAY_Current()) + head().ring;
        // write points just past the newest packet, so the two bytes before it are that packet's
        // trailing length, high byte first.
        uint32_t w = head().write;
        uint8_t keep[2] = {ring[w - 2], ring[w - 1]};
        // Splits the length by hand: 721 is 0x2D1 and is stored as 0x02, 0xD1.
        ring[w - 2] = uint8_t(c.length >> 8), ring[w - 1] = uint8_t(c.length);
        testing::internal::CaptureStdout();
        EXPECT_EQ(REPLAY_StepBack(), 0) << c.what;
        std::string out = testing::internal::GetCapturedStdout();
        if (c.length < 0x7FFF) {
            EXPECT_EQ(out, "error: illegal packet size in replay!\n") << c.what;
        }
        // A refused step must leave the frame and the position as they were, or the next step
        // would apply differences to the wrong frame.
        EXPECT_TRUE(same(head().work, before)) << c.what;
        EXPECT_EQ(head().position, 0u) << c.what;
        // The trailing length is repaired before going on, because REPLAY_ByteBack(1) below reads
        // it to find the front of the packet.
        ring[w - 2] = keep[0], ring[w - 1] = keep[1];
        // The reader refuses it from the leading side too.
        ReplaySnapshot s = head().work;
        uint32_t l = uint32_t(REPLAY_ByteBack(1));
        uint32_t lead = w - l;
        uint8_t keep2 = ring[lead];
        ring[lead] = uint8_t(c.length >> 8), ring[lead + 1] = uint8_t(c.length);
        testing::internal::CaptureStdout();
        EXPECT_EQ(REPLAY_ReadPacket(&s, l, -1), 0) << c.what;
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(same(s, before)) << c.what;
        ring[lead] = keep2, ring[lead + 1] = uint8_t(l);
    }
    REPLAY_BeginPlayback();
    // Reaching the full count again shows that both lengths were put back after each case and that
    // the refusals did no lasting harm to the ring.
    EXPECT_EQ(REPLAY_FrameCount(), int32_t(frames.size()));
    REPLAY_EndPlayback();
}

TEST_F(ReplayRecording, ADirectedReplayShowsItsStartToItsEnd) {
    REPLAY_MarkStart();
    play(16);
    // Frames at clocks 2, 3, 5, 7, 9, 11, 13, 15.
    ASSERT_EQ(frames.size(), 8u);
    ASSERT_EQ(frames[3].clock, 7u);
    // The two calls together make a window from clock 7 to clock 11. After the second one the
    // replay is already under way and stands on the frame of clock 7.
    REPLAY_SetDirectorWindow(0, 11, 0);
    REPLAY_SetDirectorWindow(1, 0, 7);
    EXPECT_EQ(head().playmode, REPLAYPLAY_DIRECTED);
    EXPECT_EQ(head().dirstart, 6);
    std::vector<uint32_t> shown = {head().work.clock};
    // The limit of 40 ticks keeps the test from running forever if the replay does not end by
    // itself.
    for (int32_t t = 0; t < 40 && GameArea.status.replayviewing; ++t) {
        // Directed play is paced by this clock, which the test has to advance itself.
        ++ReplayPlayClock;
        REPLAY_PlayTick();
        // A frame can stay up for several ticks, so only changes are noted. Viewing is checked
        // first because ending the replay brings back the newest frame, clock 15, which was not
        // part of the show.
        if (GameArea.status.replayviewing && shown.back() != head().work.clock) shown.push_back(head().work.clock);
    }
    EXPECT_EQ(shown, (std::vector<uint32_t>{7, 9, 11})) << "from the start time to the end time";
    EXPECT_EQ(GameArea.status.replayviewing, 0);
    EXPECT_EQ(head().behind, 0);
    // One replay at a time.
    REPLAY_BeginPlayback();
    // A directed replay asked for while another is being viewed is refused with 0.
    EXPECT_EQ(REPLAY_BeginDirected(11), 0);
    REPLAY_EndPlayback();
}

TEST_F(ReplayRecording, TheKeysStepJumpPlayAndPause) {
    REPLAY_MarkStart();
    play(20);
    ASSERT_EQ(frames.size(), 10u);
    // Static because the hooks are captureless lambdas; the counters are cleared below since
    // statics keep their values if the test is repeated.
    static uint32_t Pressed, Held;
    static int32_t Paused, Toggles, Views, Button;
    Toggles = Views = Paused = 0;
    ReplayHooks.menupressed = [] { return Pressed; };
    ReplayHooks.menuheld = [] { return Held; };
    ReplayHooks.menureplaypaused = [] { return Paused; };
    ReplayHooks.menutogglereplaypause = [] { ++Toggles; };
    ReplayHooks.camerastatsnext = [](int32_t) { ++Views; };
    ReplayHooks.menusetreplaybutton = [](int32_t a) { Button = a; };
    REPLAY_BeginPlayback();
    constexpr uint32_t J = 0x000C;   // both jump keys
    // The rows form one session, each starting where the one before ended, so their order matters.
    // Pressing step again turns it fast: the position goes 1, 2, 3 and then by twos to 5 and 7.
    // Step values 1 and 2 are forward and fast forward, 3 and 4 the same backward, and an action
    // of -1 means no button is shown for that tick.
    struct Row { const char *what; uint32_t pressed, held; int32_t paused, position, mode, step, action; } rows[] = {
        {"step forward", 0x0040, 0x0040, 0, 2, 0, 1, -1},
        {"again: fast", 0x0040, 0x0040, 0, 3, 0, 2, -1},
        {"fast: two at a time", 0x0040, 0x0040, 0, 5, 0, 2, -1},
        {"held fast", 0, 0x0040, 0, 7, 0, 2, -1},
        {"let go", 0, 0, 0, 7, 0, 0, -1},
        {"step back", 0x0010, 0x0010, 0, 6, 0, 3, -1},
        {"again: fast back", 0x0010, 0x0010, 0, 5, 0, 4, -1},
        {"held fast back", 0, 0x0010, 0, 3, 0, 4, -1},
        {"let go back", 0, 0, 0, 3, 0, 0, -1},
        {"jump to the newest", J | 0x0010, 0, 0, 10, 0, 0, 5},
        {"jump to the oldest, no pause", J | 0x0020, 0, 0, 1, 0, 0, 6},
        {"play", 0x0800, 0, 0, 2, 1, 0, 1},
        {"playing waits for the clock", 0, 0, 0, 2, 1, 0, -1},
        {"stop", 0x0800, 0, 0, 2, 0, 0, 0},
        {"toggle backward play", J | 0x0040, 0, 0, 1, 2, 0, 2},
        {"backward play stops at the oldest", 0, 0, 0, 1, 0, 0, -1},
        {"toggle forward play", J | 0x0800, 0, 0, 2, 1, 0, 1},
        {"toggle it off", J | 0x0800, 0, 0, 2, 0, 0, 1},
        {"jump key 7", J | 0x1000, 0, 0, 2, 0, 0, 7},
        {"jump key 10", J | 0x0080, 0, 0, 2, 0, 0, 10},
        {"next view", 0x0100, 0, 0, 2, 0, 0, 9},
        {"pause", 0x0020, 0, 0, 2, 0, 0, -1},
        {"paused: no steps", 0x0040, 0x0040, 1, 2, 0, 0, -1},
        {"paused: the pause key still works", 0x0020, 0, 1, 2, 0, 0, -1},
    };
    for (const Row &r : rows) {
        Pressed = r.pressed, Held = r.held, Paused = r.paused;
        // The play clock is not advanced in this loop, so a playing row moves only on the tick
        // that starts it and the next row stays at frame 2.
        REPLAY_PlayTick();
        EXPECT_EQ(REPLAY_PlayPosition(), r.position) << r.what;
        EXPECT_EQ(head().playmode, r.mode) << r.what;
        EXPECT_EQ(head().stepmode, r.step) << r.what;
        EXPECT_EQ(Button, r.action) << r.what;
    }
    // One toggle comes from the pause key while running and one while paused; the step key pressed
    // during the pause must do nothing.
    EXPECT_EQ(Toggles, 2);
    EXPECT_EQ(Views, 1);
    REPLAY_EndPlayback();
}

// Uses no fixture, so it sets up the memory manager and clears GameArea itself. The record is
// static, not taken from the memory manager, so freeing the replay may only forget it.
TEST(ReplayLife, ALoadedRecordIsNotFreedAndGetsNoSecondBlock) {
    if (!memisinitialised()) initdefaultmem();
    memset(&GameArea, 0, sizeof GameArea);
    static ReplayRecord loaded;
    memset(&loaded, 0, sizeof loaded);
    // The header finds its ring by offset rather than by pointer, so a record that did not come
    // from REPLAY_Create needs the offset and capacity filled in first.
    loaded.head.ring = uint32_t(offsetof(ReplayRecord, ring));
    loaded.head.capacity = REPLAY_RINGBYTES;
    REPLAY_SetRecord(&loaded.head, sizeof loaded, 1);
    int32_t free = getlargestfree();
    REPLAY_Create();
    EXPECT_EQ(REPLAY_Current(), &loaded.head);
    // An unchanged largest free block shows that REPLAY_Create kept the given record and allocated
    // nothing.
    EXPECT_EQ(getlargestfree(), free);
    EXPECT_EQ(GameArea.replay, 1u);
    // Its frames' sound slots came from a file: they are not played.
    ReplaySnapshot s{};
    // One real sound code and one empty slot, so there is something to play if the loaded record
    // were treated like a recorded one.
    s.soundcode[0] = 5, s.soundcode[1] = -1;
    uint32_t events = AUDIO_EventCount;
    REPLAY_PlaySounds(&s);
    EXPECT_EQ(AUDIO_EventCount, events);
    REPLAY_Free();
    EXPECT_EQ(REPLAY_Current(), nullptr);
    EXPECT_EQ(GameArea.replay, 0u);
}

TEST_F(ReplayRecording, QueuedSoundsGoIntoTheNextFrame) {
    REPLAY_MarkStart();
    play(3);
    // Ticks 1 to 3 have recorded their frames, so these sounds wait through tick 4 and go into the
    // frame of tick 5.
    REPLAY_QueueSound(40, 1, 2, 3);
    REPLAY_QueueSound(41, 4, 5, 6);
    REPLAY_QueueSound(42, 0, 0, 0);   // both slots taken: dropped
    play(2);
    EXPECT_EQ(head().work.soundcode[0], 40);
    EXPECT_EQ(head().work.soundc[1], 6);
    EXPECT_EQ(head().soundcode[0], -1) << "the queue is emptied";
    play(2);
    // The following frame must be silent; a queue that was not emptied would repeat the sounds in
    // each frame.
    EXPECT_EQ(head().work.soundcode[0], -1);
    REPLAY_BeginPlayback();
    uint32_t events = AUDIO_EventCount;
    int32_t last = -1;
    while (REPLAY_StepForward()) {
        uint32_t before = AUDIO_EventCount;
        REPLAY_PlaySounds(&head().work);
        // Notes the event only on frames that played something. Two events in total, ending with
        // 41, mean that both slots were played once and in slot order.
        if (AUDIO_EventCount != before) last = AUDIO_LastEvent;
    }
    EXPECT_EQ(AUDIO_EventCount - events, 2u);
    EXPECT_EQ(last, 41);
    REPLAY_EndPlayback();
}

}  // namespace
