// The play-by-play over a recording speech stream: what reaches the stream
// (event 6 offsets in order, with the tick) is turned back into clip ids by
// the fixture's offset table, whose record n points at n x 256 (odd ids in
// the phrase archive).
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/gamesound.h"
#include "ballgame/actors.h"
#include "ballgame/gamestate.h"
#include "cmn/random.h"
#include "datatool.h"
#include "gamesound/pbp.h"
#include "gamesound/pbpentries.h"
#include "gamesound/pbptables.h"

namespace {

// Checks the commentary engine from the calls that raise a line down to the offsets it hands to a
// speech stream. The Pbp fixture swaps in a stream that logs to a Speech object, loads a made-up
// offset table and replaces the random generator with scripted draws. A test typically sets a
// class, says clips, runs PBP_Update frames and compares said() with the expected clip lists.
// Later tests cover the phrase choosers and a table of entries, and the last two check the phrase
// source and a generated speech set without any stream.
struct Heard {
    int32_t code, value;
    uint32_t tick;
};
// Both the stream's log and its answers. idle set to 1 lets the engine start an utterance, and 0
// makes everything wait.
struct Speech {
    std::vector<Heard> events;
    std::vector<int32_t> volumes, autovols;
    int32_t idle = 1, stops = 0, loads = 0, releases = 0;
    // Moves only when a test moves it. PBP_Update's tick argument does not advance it, so a test
    // about expiry has to change both.
    uint32_t clock = 1000;
    // Owned here, and the load hands out a pointer into it without copying. Reallocating it while
    // the engine holds the table would leave that pointer dangling.
    std::vector<uint8_t> file;   // what the load answers
    bool missing = false;
};
// Gives the captureless stream functions a way to the running test's Speech. It is null outside a
// test, so the engine must not call the recording stream then.
Speech *S = nullptr;

std::vector<uint8_t> offsettable(int32_t clips) {
    std::vector<uint8_t> t(size_t(3 * clips));
    for (int32_t n = 0; n < clips; ++n) {
        // Bit 23 selects the phrase archive and the lower bits count 256-byte units. Clip 5
        // becomes 0x800005, stored low byte first as 05 00 80.
        uint32_t r = uint32_t(n) | (n & 1 ? 0x800000u : 0);
        t[size_t(3 * n)] = uint8_t(r), t[size_t(3 * n + 1)] = uint8_t(r >> 8), t[size_t(3 * n + 2)] = uint8_t(r >> 16);
    }
    return t;
}

// Filled by position, so the order here must follow the members of PbpStreamOps exactly.
const PbpStreamOps Recording = {
    [] { return S->idle; },
    [](int32_t code, int32_t a) { S->events.push_back({code, a, S->clock}); },
    [](int32_t v) { S->volumes.push_back(v); },
    [](int32_t, int32_t target) { S->autovols.push_back(target); },
    [] { ++S->stops; },
    [] {},
    [](uint32_t *size) -> const uint8_t * {
        // Counted before the answer is chosen, so an attempt that finds no file counts as a load
        // too.
        ++S->loads;
        *size = S->missing ? 0 : uint32_t(S->file.size());
        return S->missing ? nullptr : S->file.data();
    },
    [](const uint8_t *) { ++S->releases; },
    [] { return S->clock; },
    nullptr,
};

// The scripted generator: values in order, then 0.
std::deque<uint32_t> Script;
// Running out is not an error: a test that scripts too few draws carries on with zeros instead of
// failing here.
uint32_t scripted() {
    if (Script.empty()) return 0;
    uint32_t v = Script.front();
    Script.pop_front();
    return v;
}

// Has the same name as the engine's global state, which is why the tests write ::Pbp when they
// mean the engine.
class Pbp : public ::testing::Test {
protected:
    Speech speech;
    AudioSettings settings = {65536, 65536, 65536, 65536, 0, 0};
    AudioSettings *savedoptions = AudioOptions;
    int32_t savedon = CommentaryOn;
    void SetUp() override {
        S = &speech;
        // One record for every clip id up to the end, so an id is refused for being out of range
        // and not for a short table.
        speech.file = offsettable(PBP_ClipEnd());
        AudioOptions = &settings;
        CommentaryOn = 1;
        // Must precede the install and the load below, because the offset table is fetched through
        // this stream.
        PbpStream = Recording;
        PBP_Install();
        PBP_ResetHistories();
        PBP_LoadOffsets();
        // Drops whatever the set-up sent, so a test sees only its own events.
        speech.events.clear();
        Script.clear();
        RandomSource = scripted;
    }
    void TearDown() override {
        // Shutdown still sends a stream event and may release the table, so it has to run while
        // the recording stream and S are in place.
        PBP_Shutdown();
        PBP_Uninstall();
        PbpStream = PbpStreamDefaults;
        RandomSource = nullptr;
        AudioOptions = savedoptions;
        CommentaryOn = savedon;
        S = nullptr;
    }
    // The clip ids of each utterance handed to the stream, end marks as -1.
    std::vector<std::vector<int32_t>> said() {
        // The last element is always the utterance still being collected; each end mark closes it
        // and opens another.
        std::vector<std::vector<int32_t>> out(1);
        for (const Heard &h : speech.events) {
            if (h.code != 6) continue;
            // Tested before any decoding, since masking and shifting -1 would yield 0x7FFFFF and
            // look like a clip id.
            if (h.value == -1) {
                out.back().push_back(-1);
                out.emplace_back();
                continue;
            }
            // Undoes the engine's offset: 0x80000500 without its top bit is 0x500, and shifting
            // out the factor of 256 leaves clip 5.
            int32_t clip = int32_t((uint32_t(h.value) & 0x7FFFFFFF) >> 8);
            EXPECT_EQ((uint32_t(h.value) >> 31) != 0, (clip & 1) != 0) << "the archive bit of clip " << clip;
            out.back().push_back(clip);
        }
        // Removes the open utterance. Clips that no end mark followed go with it, so they never
        // show in a comparison.
        out.pop_back();
        return out;
    }
    // Sets the class first, because the clips said next belong to it; the closing -1 is what
    // completes the utterance and queues it.
    void utter(int32_t cls, std::vector<int32_t> clips) {
        PBP_SetPriority(cls);
        for (int32_t c : clips) PBPC_Say(c);
        PBPC_Say(-1);
    }
    // Plays everything that waits, one utterance a frame.
    void drain() {
        // The limit of 20 frames ends the loop when the engine cannot empty its queue, for
        // instance because the stream is busy or a hold is set.
        for (int32_t i = 0; i < 20 && ::Pbp.queue.used; ++i) PBP_Update(1);
    }
};

using V = std::vector<int32_t>;
using VV = std::vector<std::vector<int32_t>>;

// ---- the engine ----

TEST_F(Pbp, DecodesOffsetsSkipsBadClipsAndEndsUtterances) {
    EXPECT_EQ(PBP_ClipOffset(5), int32_t(0x80000500u));   // R x 256, bit 23 of R to bit 31
    EXPECT_EQ(PBP_ClipOffset(6), 0x600);
    utter(20, {5, PBP_ClipEnd(), -2, -7000, 6});           // past the table and negative: skipped
    drain();
    EXPECT_EQ(said(), (VV{{5, 6, -1}}));
    EXPECT_EQ(::Pbp.current, 34);

    speech.events.clear();
    // An utterance without clips queues nothing, not even its mark, and leaves the current class
    // at 34, the value it has between utterances.
    PBPC_Say(-1);   // the end mark alone
    EXPECT_EQ(::Pbp.queue.used, 0);
    EXPECT_EQ(::Pbp.current, 34);

    // 15 clips and the end mark make 16 entries: discarded whole; what is
    // said after it is a new utterance.
    utter(20, V(15, 7));
    EXPECT_EQ(::Pbp.queue.used, 0);
    // Fourteen clips and the mark make 15 entries, the longest utterance that is kept. It also
    // shows that nothing of the discarded one leaks into the next.
    utter(20, V(14, 9));
    drain();
    V fourteen(14, 9);
    fourteen.push_back(-1);
    EXPECT_EQ(said(), VV{fourteen});
}

TEST_F(Pbp, PlaysByClassOneAtATimeAndExpires) {
    // A busy stream makes all three lines wait together, so the order that follows comes from
    // their classes: 25 first, then the two of class 18 in the order they were said.
    speech.idle = 0;
    utter(18, {11});
    utter(25, {13});
    utter(18, {15});
    PBP_Update(1);
    EXPECT_TRUE(said().empty()) << "nothing starts while the stream plays";
    speech.idle = 1;
    PBP_Update(1);
    EXPECT_EQ(said(), (VV{{13, -1}})) << "one utterance a frame";
    drain();
    EXPECT_EQ(said(), (VV{{13, -1}, {11, -1}, {15, -1}}));
    // The class of the last started utterance remains here after the queue has emptied.
    EXPECT_EQ(::Pbp.playing, 18);

    // A class-14 line waits while another plays and is gone after 30 ticks.
    speech.events.clear();
    speech.idle = 0;
    utter(14, {17});
    utter(34, {19});
    // At an age of exactly 30 ticks the class-14 line is still kept: 4 entries are two lines of
    // one clip and one mark. One more tick removes it, while the class-34 line stays.
    speech.clock += 30;
    PBP_Update(30);
    EXPECT_EQ(::Pbp.queue.used, 4);
    speech.clock += 1;
    PBP_Update(1);
    speech.idle = 1;
    drain();
    EXPECT_EQ(said(), (VV{{19, -1}}));
}

// Twelve entries already wait, and the new line needs 5 more, 17 in all, which does not fit. A
// class-20 line is dropped. A class-25 line replaces the waiting line of its own class, not the
// less urgent class-10 one, leaving 8 + 5 = 13 entries.
TEST_F(Pbp, FullQueueDropsOrEvicts) {
    struct Row {
        int32_t cls;
        VV heard;
    } rows[] = {
        {20, {{21, 21, 21, -1}, {23, 23, 23, 23, 23, 23, 23, -1}}},   // less urgent than the waiting 25: dropped
        {25, {{25, 25, 25, 25, -1}, {23, 23, 23, 23, 23, 23, 23, -1}}},   // the waiting 25 makes room
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.cls);
        PBP_Reset();
        speech.events.clear();
        speech.idle = 0;
        utter(25, {21, 21, 21});             // 4 entries
        utter(10, {23, 23, 23, 23, 23, 23, 23});   // 8: 12 waiting
        // Here 25 is a clip id; the class comes from the row.
        utter(r.cls, {25, 25, 25, 25});      // 5 entries
        speech.idle = 1;
        drain();
        EXPECT_EQ(said(), r.heard);
    }
}

TEST_F(Pbp, FillerAfterIdleTicksAndTheHold) {
    // Stops one short of the limit, so the next update is the 900th and queues the filler. The
    // 901st starts it, as queueing and starting take separate frames.
    for (int32_t i = 0; i < 899; ++i) PBP_Update(1);
    EXPECT_EQ(::Pbp.queue.used, 0);
    PBP_Update(1);
    EXPECT_EQ(::Pbp.queue.used, 2) << "the filler line after 900 idle ticks";
    PBP_Update(1);
    EXPECT_EQ(said(), (VV{{0, -1}}));
    EXPECT_EQ(::Pbp.idle, 0) << "starting an utterance resets the count";

    PBP_SetHold();
    utter(20, {27});
    // Longer than the 900 idle ticks, so a filler would show if the hold did not stop it as well.
    for (int32_t i = 0; i < 1000; ++i) PBP_Update(1);
    EXPECT_EQ(said().size(), 1u) << "nothing starts while held, the filler neither";
    // The held line was kept and not lost: it starts on the first update after the release.
    PBP_ClearHold();
    PBP_Update(1);
    EXPECT_EQ(said().back(), (V{27, -1}));
}

TEST_F(Pbp, VolumeRulesByClass) {
    settings = {0, 32768, 65536, 65536, 1, 0};
    struct Row {
        int32_t cls, volume;
    } rows[] = {{1, 40}, {0, 9}, {2, 9}, {3, 9}, {4, 48}, {34, 48}};   // crowd 28 / 3 with 3D sound
    // Classes 0, 2 and 3 share the crowd's level, 28 / 3 = 9 in whole numbers. Class 1 lies
    // between them but has a level of its own, so the test cannot be a simple range.
    for (const Row &r : rows) EXPECT_EQ(PBP_ClassVolume(r.cls), r.volume) << r.cls;

    settings.commentary = 0;
    utter(20, {29});
    utter(3, {31});
    // The two entries are the class-3 clip and its mark; the class-20 line was refused while being
    // built.
    EXPECT_EQ(::Pbp.queue.used, 2) << "commentary proper is not built at volume 0";
    PBP_Update(1);
    EXPECT_EQ(said(), (VV{{31, -1}}));
    EXPECT_EQ(speech.volumes.back(), 9);
    for (int32_t i = 0; i < 1000; ++i) PBP_Update(1);
    EXPECT_EQ(::Pbp.queue.used, 0) << "nor the filler";

    // An utterance queued before the volume went to 0 is taken without sound.
    settings.commentary = 65536;
    // The stream is kept busy so that the line is still waiting when the volume drops. It then
    // leaves the queue on the next update, but no clip of it reaches the stream.
    speech.idle = 0;
    utter(20, {33});
    settings.commentary = 0;
    speech.idle = 1;
    PBP_Update(1);
    EXPECT_EQ(said().size(), 1u);
    EXPECT_EQ(::Pbp.queue.used, 0);

    // The audio manager's volume event reaches the commentary.
    settings.commentary = 65536;
    // Emptied so that the single value expected below can only come from the event.
    speech.volumes.clear();
    AUDIO_Event(1020, 0, 0, intptr_t(0));   // the manager's own entry
    EXPECT_EQ(speech.volumes, (V{9})) << "the playing class is 3";
}

TEST_F(Pbp, LoadResetFadeAndShutdown) {
    PBP_Shutdown();
    EXPECT_EQ(speech.events.back().code, 7);
    EXPECT_EQ(::Pbp.table, nullptr) << "cleared when freed";
    // The missing file comes first, while the shutdown has left no table, so a line heard in that
    // pass could not come from an older one.
    for (bool missing : {true, false}) {
        speech.events.clear();
        speech.missing = missing;
        // Growing from 0 fills the file with zero bytes, so every record decodes to clip 0. That
        // is why this loop counts utterances and does not compare clip ids.
        speech.file.resize(missing ? 0 : size_t(3 * PBP_ClipEnd()));
        PBP_LoadOffsets();
        utter(20, {35});
        PBP_Update(1);
        EXPECT_EQ(said().size(), missing ? 0u : 1u);
        EXPECT_EQ(speech.events.empty() ? -1 : speech.events.front().code, missing ? -1 : 5);
    }
    // A short file is no table either.
    speech.file.resize(2);
    PBP_LoadOffsets();
    EXPECT_EQ(PBP_ClipCount(), 0);
    speech.file = offsettable(PBP_ClipEnd());
    PBP_LoadOffsets();

    speech.idle = 0;
    utter(20, {37});
    PBP_SetHold();
    // One reset must do three things: empty the queue, release the hold and stop the stream once.
    PBP_Reset();
    EXPECT_EQ(::Pbp.queue.used, 0);
    EXPECT_EQ(::Pbp.hold, 0);
    EXPECT_EQ(speech.stops, 1);
    PBP_FadeOut(300, 0);
    EXPECT_EQ(speech.autovols, (V{0}));

    // With the switch off nothing is queued, and the reset sends no second stop, so the count
    // stays at 1.
    CommentaryOn = 0;
    utter(20, {39});
    PBP_Reset();
    EXPECT_EQ(::Pbp.queue.used, 0);
    EXPECT_EQ(speech.stops, 1) << "everything waits for the switch";
}

// ---- the phrase tables ----

TEST_F(Pbp, WeightedChoiceWithoutHistory) {
    // Without the scripted source the draws come from the seeded generator, which makes these
    // counts repeatable.
    RandomSource = nullptr;
    seedrandom(7);
    // Each range is a low value, a high value and a weight. The weights add up to 11, so 0 should
    // come once in 11 draws, about 1000 times in 11000; the tolerance of 120 is roughly four
    // standard deviations.
    const PhraseRange r[] = {{0, 0, 1}, {1, 1, 10}};
    int32_t zeros = 0;
    for (int32_t i = 0; i < 11000; ++i) zeros += PBP_PickWeighted(r, nullptr, 11, 0) == 0;
    EXPECT_NEAR(zeros, 1000, 120);
    // Zero totals never divide.
    EXPECT_EQ(PBP_PickWeighted(r, nullptr, 0, 0), 0);
    const PhraseRange none[] = {{3, 3, 0}};
    int8_t h[3] = {0, -1, -1};
    // With nothing to draw from, the answer is the first range's low value, with a history as well
    // as without.
    EXPECT_EQ(PBP_PickWeighted(none, h, 0, 2), 3);
}

TEST_F(Pbp, WeightedChoiceWithHistory) {
    RandomSource = nullptr;
    seedrandom(11);
    // The weight counts for each value of the range, so 0 to 4 at weight 1 give the total of 5
    // passed below.
    const PhraseRange five[] = {{0, 4, 1}};
    // A leading byte and one slot for each remembered value, with -1 for an empty slot.
    int8_t h2[3] = {0, -1, -1};
    int32_t last[2] = {-1, -1};
    std::set<int32_t> seen;
    for (int32_t i = 0; i < 500; ++i) {
        int32_t v = PBP_PickWeighted(five, h2, 5, 2);
        ASSERT_NE(v, last[0]);
        ASSERT_NE(v, last[1]);
        // Keeps the test's own record of the last two values, newest first, independent of the
        // engine's history bytes.
        last[1] = last[0], last[0] = v;
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 5u);

    // A history as long as the values: a full cycle, then the first value.
    int8_t h5[6] = {0, -1, -1, -1, -1, -1};
    for (int32_t round = 0; round < 3; ++round) {
        std::set<int32_t> cycle;
        for (int32_t i = 0; i < 5; ++i) cycle.insert(PBP_PickWeighted(five, h5, 5, 5));
        // Later rounds start with a full history, so their first draw is already the restart that
        // gives 0.
        if (round == 0) {
            EXPECT_EQ(cycle.size(), 5u);
        }
        // All five values are now remembered and none is left to draw. The history starts afresh
        // with the first value, so its leading byte is 1, the first slot holds 0 and the others
        // are empty again.
        EXPECT_EQ(PBP_PickWeighted(five, h5, 5, 5), 0);
        EXPECT_EQ(h5[0], 1);
        EXPECT_EQ(h5[1], 0);
        for (int32_t k = 2; k <= 5; ++k) EXPECT_EQ(h5[k], -1);
        // the restarted history: four more, none of them 0
        for (int32_t i = 0; i < 4; ++i) EXPECT_NE(PBP_PickWeighted(five, h5, 5, 5), 0);
    }
}

TEST_F(Pbp, RandomAvoidRecentAndKeyedBlocks) {
    // The last five choices are avoided, so a range of five could be left with no candidate; -1
    // reports that.
    EXPECT_EQ(PBP_RandomAvoidRecent(5), -1);
    EXPECT_EQ(PBP_RandomAvoidRecent(0), -1);
    std::deque<int32_t> recent;
    for (int32_t i = 0; i < 200; ++i) {
        // Six candidates against five avoided values leave exactly one choice once five have been
        // made. The scripted draws are all 0 here, so a plain draw would repeat itself and fail.
        int32_t c = PBP_RandomAvoidRecent(6);
        ASSERT_GE(c, 0);
        ASSERT_LT(c, 6);
        for (int32_t r : recent) ASSERT_NE(c, r);
        recent.push_back(c);
        if (recent.size() > 5) recent.pop_front();
    }
    int32_t n = 0;
    EXPECT_EQ(PBP_KeyedStart(PbpPlayerIntroKeys, -1, &n), -1) << "the -1 keys never match";
    EXPECT_EQ(PBP_KeyedStart(PbpPlayerIntroKeys, 410, &n), 9) << "but their counts move the blocks";
    EXPECT_EQ(n, 3);
    EXPECT_EQ(PBP_PlayerIntroIndex(824), -1);
    // The chooser draws inside the player's block, here the four indexes 4 to 7, so the test
    // checks the bounds and not one value.
    int32_t i = PBP_PlayerRemarkIndex(140);
    EXPECT_TRUE(i >= 4 && i < 8) << i;
    EXPECT_EQ(PBP_BallparkRemarkIndex(28), -1) << "the park table ends at its negative key";
    i = PBP_BallparkRemarkIndex(27);
    EXPECT_TRUE(i >= 162 && i < 168) << i;
}

TEST_F(Pbp, NamesPositionsAndScores) {
    struct {
        // The answer is the id itself or 0. Plain names run from 1 to 824, but the fourth name set
        // ends at 799, so 800 and 824 differ between the two columns.
        int32_t id, has, has4;
    } ids[] = {{0, 0, 0}, {1, 1, 1}, {799, 799, 799}, {800, 800, 0}, {824, 824, 0}, {825, 0, 0}, {-1, 0, 0}};
    for (auto &r : ids) {
        EXPECT_EQ(PBP_HasNameClip(r.id), r.has) << r.id;
        EXPECT_EQ(PBP_HasNameClip4(r.id), r.has4) << r.id;
    }
    // The words do not follow the code order: code 0 is 7022 and code 1 is 7021. List 3 has the
    // same order 20 ids higher, so code 6 gives 7029 in list 1 and 7049 in list 3.
    int32_t expected[10] = {7022, 7021, 7023, 7024, 7025, 7026, 7029, 7028, 7027, 7030};
    for (int32_t code = 0; code < 10; ++code) {
        EXPECT_EQ(PBP_PositionWord(1, code), expected[code]);
        EXPECT_EQ(PBP_PositionWord(3, code), expected[code] + 20);
    }
    EXPECT_EQ(PBP_PositionWord(1, -1), -1);

    struct {
        int32_t a, b;
        // The expected clips without the end mark. For 4-0 and 11-3 only the separator 0 is said.
        V words;
    } scores[] = {{3, 3, {0, 3364, 0}}, {12, 12, {0, 3372, 0}}, {4, 0, {0}}, {11, 3, {0}}, {2, 7, {0, 3386, 0}}};
    for (auto &r : scores) {
        speech.events.clear();
        Script = {0};   // the one time in eleven
        PBP_SetPriority(9);
        // Closes its own utterance, so no end mark is said here, unlike the player calls further
        // down.
        PBP_SayScore(r.a, r.b);
        drain();
        V heard = r.words;
        heard.push_back(-1);
        EXPECT_EQ(said(), VV{heard}) << r.a << "-" << r.b;
    }
    speech.events.clear();
    Script = {5};
    PBP_SayScore(3, 1);
    EXPECT_EQ(::Pbp.queue.used, 0) << "ten times in eleven nothing";
    // The class goes back to 34 even when nothing was said, so it cannot stick to the next line.
    EXPECT_EQ(::Pbp.current, 34);
}

TEST_F(Pbp, SayingPlayers) {
    GameState &g = GameArea;
    // The test zeroes the shared GameArea, so a full copy is kept and put back at the end.
    auto saved = std::make_unique<GameState>(g);
    memset(&g, 0, sizeof g);
    g.rosterids[1][4] = 321;
    g.rosterids[0][2] = 837;   // a created player
    FieldActor &a = g.actors[1 * GAME_FIELDSLOTS + 6];
    a.flagsA |= ACTOR_ACTIVE;
    // The upper half of status is the roster slot: 4 on side 1 leads to rosterids[1][4], which is
    // player 321, so his position code is this actor's 6.
    a.status = 4u << 16;
    a.position = 6;
    FieldActor &b = g.actors[0 * GAME_FIELDSLOTS + 1];
    b.flagsA |= ACTOR_ACTIVE;
    b.status = 2u << 16;
    b.position = 1;
    EXPECT_EQ(PBP_PlayerPositionCode(321), 6);
    EXPECT_EQ(PBP_PlayerPositionCode(837), 1);
    // An inactive actor no longer counts as being on the field, which forces the fallback to the
    // batter set up below.
    b.flagsA &= ~ACTOR_ACTIVE;
    g.actors[3].flagsA |= ACTOR_ACTIVE;
    g.actors[3].position = 4;
    g.roles.batter = GAME_ActorOffset(&g.actors[3]);
    EXPECT_EQ(PBP_PlayerPositionCode(837), 4) << "off the field: the batter's";
    EXPECT_EQ(PBP_PlayerPositionCode(500), 4) << "not in the game: the batter's";

    struct Row {
        // form picks the call made in the loop. Form 0 uses mode, form 3 uses set and mode, and
        // forms 1 and 2 use neither; a 0 in a used field lets the engine draw it.
        int32_t form, id, set, mode;
        std::deque<uint32_t> script;
        int32_t clip;
    } rows[] = {
        {0, 321, 0, 1, {}, 3601 + 321},
        {0, 837, 0, 1, {}, 7025},        // no name: list 1 by the batter's position 4
        {0, 321, 0, 0, {0}, 7029},       // mode 0 drawn as 0: the position word of code 6
        {1, 321, 0, 0, {}, 3601 + 321},
        {2, 321, 0, 0, {}, 6076 + 321},
        {2, 800, 0, 0, {}, 6853},
        {3, 321, 1, 1, {}, 5251 + 321},
        {3, 321, 2, 1, {}, 4426 + 321},
        {3, 837, 1, 1, {}, 7045},        // a created player: list 3
        {3, 837, 2, 1, {}, 7035},        // list 2
        {3, 321, 0, 0, {1, 0}, 7039},    // set drawn 2, mode drawn 0: list 2's word for code 6
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.clip);
        PBP_Reset();
        speech.events.clear();
        Script = r.script;
        PBP_SetPriority(20);
        if (r.form == 0) PBP_SayPlayer(r.id, r.mode);
        if (r.form == 1) PBP_SayPlayerName(r.id);
        if (r.form == 2) PBP_SayPlayerName4(r.id);
        if (r.form == 3) PBP_SayPlayerVariant(r.id, r.set, r.mode);
        // The player calls only add clips to an open utterance, so that a name can sit inside a
        // longer line; the test has to close it.
        PBPC_Say(-1);
        drain();
        EXPECT_EQ(said(), (VV{{r.clip, -1}}));
    }
    g = *saved;
}

}  // namespace

namespace {

// ---- the entries ----

int32_t base(int32_t g) { return PBP_GroupBase(g); }
// At namespace scope so that the captureless started hook can write to it.
std::vector<int32_t> StartedClasses;

TEST_F(Pbp, RaisedEntriesSayTheirClips) {
    // One entry raised on a fresh engine. clips leaves out the end mark, which the loop adds:
    // PE_SayRunScored with 3 and a draw of 1 must be heard as the PG_RunScoredOne clip followed by
    // -1.
    struct Row {
        int32_t entry;
        V args;
        int32_t cls;
        std::deque<uint32_t> script;   // the generator's draws; 0 after them
        V clips;                       // empty: nothing is queued
    } rows[] = {
        {PE_SayFielderChase, {1}, 14, {}, {0, base(PG_ChaseSecond)}},
        {PE_SayFielderChase, {7}, 14, {}, {0}},
        {PE_SayFielder, {321}, 29, {}, {7022, 3601 + 321}},
        {PE_SayFielder, {830}, 29, {}, {7022}},
        {PE_SayError, {1, 321, 1}, 26, {}, {base(PG_ErrorWords) + 2, 7042}},
        {PE_SayError, {1, 321, 0}, 26, {3}, {base(PG_ErrorWords) + 5}},
        {PE_SayError, {2, 321, 0}, 26, {1}, {base(PG_ErrorWords) + 1, 7042}},
        {PE_SayBattingLine, {2, 321, 1, 0, 5, 2, 1, 0}, 25, {}, {base(PG_StealWords) + 1, 4426 + 321, 0}},
        {PE_SayBattingLine, {2, 321, 9, 0, 5, 2, 1, 0}, 25, {}, {base(PG_StealWords) + 4, 4426 + 321, 0}},
        {PE_SayBattingLine, {3, 321, 0, 2, 5, 0, 0, 0}, 25, {}, {base(PG_CaughtWords) + 2, 5251 + 321, base(PG_CaughtTail)}},
        {PE_SayBattingLine, {0, 321, 0, 2, 5, 0, 0, 0}, 25, {}, {}},
        {PE_SayRunnersLeft, {0, 0, 0, 1, 1, 1}, 5, {}, {base(PG_LeftGameOver)}},
        {PE_SayRunnersLeft, {1, 1, 1, 0, 0, 0}, 5, {}, {base(PG_LeftLoaded)}},
        {PE_SayRunnersLeft, {0, 1, 1, 0, 0, 0}, 5, {}, {base(PG_LeftSecondThird)}},
        {PE_SayRunnersLeft, {1, 0, 1, 0, 0, 0}, 5, {}, {base(PG_LeftTwo)}},
        {PE_SayRunnersLeft, {0, 0, 1, 0, 0, 0}, 5, {}, {base(PG_LeftThird)}},
        {PE_SayRunnersLeft, {0, 1, 0, 0, 0, 0}, 5, {}, {base(PG_LeftSecond)}},
        {PE_SayRunnersLeft, {1, 0, 0, 0, 0, 0}, 5, {}, {base(PG_LeftFirst)}},
        {PE_SayRunnersLeft, {0, 0, 0, 1, 0, 0}, 5, {}, {base(PG_LeftNoneSide1)}},
        {PE_SayRunnersLeft, {0, 0, 0, 1, 1, 0}, 5, {1}, {base(PG_LeftNoneFlag)}},
        {PE_SayRunnersLeft, {0, 0, 0, 0, 0, 0}, 5, {}, {base(PG_LeftNoneNoFlag)}},
        {PE_SayRunnerHolds, {1, 0, 0, 0, 0}, 25, {}, {base(PG_HoldsReached)}},
        {PE_SayRunnerHolds, {0, 0, 0, 1, 1}, 25, {}, {}},
        {PE_SayRunnerHolds, {0, 1, 0, 1, 1}, 25, {1}, {base(PG_HoldsTwoOut) + 6}},
        {PE_SayRunnerHolds, {0, 1, 0, 1, 0}, 25, {4}, {base(PG_HoldsTwoOut) + 4}},
        {PE_SayRunnerHolds, {0, 1, 0, 0, 0}, 25, {}, {base(PG_HoldsOne)}},
        {PE_SayBatterSafe, {}, 25, {}, {base(PG_BatterSafe)}},
        {PE_SayRunnerMoves, {1}, 25, {}, {base(PG_RunnerMovesSet)}},
        {PE_SayRunnerMoves, {0}, 25, {}, {base(PG_RunnerMovesClear)}},
        {PE_SayRunnersAdvance, {0}, 25, {}, {}},
        {PE_SayRunnersAdvance, {1}, 25, {1, 0}, {base(PG_RunnersAdvance)}},   // the second drawn again
        {PE_SayRunnersAdvance, {2}, 25, {1}, {base(PG_RunnersAdvance) + 1}},
        {PE_SayPitcherChange, {0}, 20, {}, {0, base(PG_PitcherChangeLong), 0}},
        {PE_SayPitcherChange, {0}, 20, {2}, {0, base(PG_PitcherChangeShort), 0}},
        {PE_SayOutsAndRunners, {1, 0, 0, 0}, 5, {}, {base(PG_OutsAndRunners) + 7}},
        {PE_SayOutsAndRunners, {3, 1, 0, 0}, 5, {}, {base(PG_OutsThree)}},
        {PE_SayOutsAndRunners, {0, 1, 1, 1}, 5, {}, {base(PG_OutsAndRunners) + 3}},
        {PE_SayOutsAndRunners, {2, 0, 0, 1}, 5, {3}, {base(PG_OutsAndRunners) + 15}},
        {PE_SayOutsAndRunners, {0, 0, 0, 1}, 5, {3, 1}, {base(PG_OutsThirdShort) + 1}},
        {PE_SayOutsAndRunners, {1, 1, 0, 1}, 5, {0, 1}, {base(PG_OutsAndRunners) + 12}},
        {PE_SayOutsAndRunners, {1, 0, 1, 1}, 5, {0, 0}, {base(PG_OutsAndRunners) + 9}},
        {PE_SayScore, {2, 7}, 6, {}, {0, 3386, 0}},
        {PE_SayHomeRunCall, {1, 5, 0}, 27, {}, {base(PG_HomeRunLoaded)}},
        {PE_SayHomeRunCall, {0, 5, 1}, 27, {}, {base(PG_HomeRunVisitors)}},
        {PE_SayHomeRunCall, {0, 5, 0}, 27, {1}, {base(PG_HomeRunHomeB) + 5}},
        {PE_SayHomeRunRemark, {1, 1, 450, 1}, 26, {}, {base(PG_HRError)}},
        {PE_SayHomeRunRemark, {-1, 0, 380, 1}, 26, {}, {base(PG_HRSitMinus)}},
        {PE_SayHomeRunRemark, {0, 0, 380, 1}, 26, {}, {base(PG_HRSit0Side0)}},
        {PE_SayHomeRunRemark, {0, 0, 380, 0}, 26, {}, {base(PG_HRSit0Side1)}},
        {PE_SayHomeRunRemark, {1, 0, 401, 1}, 26, {}, {base(PG_LongBall)}},
        {PE_SayHomeRunRemark, {1, 0, 400, 1}, 26, {}, {base(PG_HRSit1Other)}},
        {PE_SayGameSummary, {3, 7, 5, 3, 0, 0, 9}, 29, {}, {2568, base(PG_FinalTeamScoreFirst) + 26 * 11 + 5, base(PG_FinalTeamScoreSecond) + 12 * 11 + 3, 0, 0, base(PG_Closing)}},
        {PE_SayClosing, {}, 29, {}, {base(PG_Closing)}},
        {PE_SayGroundRuleDouble, {}, 27, {}, {base(PG_GroundRuleDouble)}},
        {PE_SayGameStart, {4, 1}, 23, {}, {0, base(PG_ParkOpeners) + 4, base(PG_GameStartOne), 0}},
        {PE_SayGameStart, {-1, 7}, 23, {}, {0, base(PG_GameStartThree), 0}},
        {PE_SayGameStart, {4, 3}, 23, {1}, {0, base(PG_ParkPairs) + 9, base(PG_GameStartThree), 0}},
        {PE_SayGameStart, {4, 2}, 23, {}, {0, 0}},
        {PE_SayAttendance, {1, 3}, 23, {}, {0, base(PG_AttendBothBig), 0}},
        {PE_SayAttendance, {0, 2}, 23, {}, {0, base(PG_AttendNight), 0}},
        {PE_SayAttendance, {1, 1}, 23, {}, {0, base(PG_AttendDayBig), 0}},
        {PE_SayFiller, {}, 23, {}, {base(PG_Filler)}},
        {PE_SayBallpark, {7}, 24, {}, {0, 10516, 0}},
        {PE_SayBallpark, {-3}, 24, {}, {0, 0}},
        {PE_SayWelcome, {}, 30, {}, {base(PG_Welcome)}},
        {PE_SayPitchNumber, {}, 18, {}, {base(PG_PitchNumber)}},
        {PE_SayHalfInningClip, {}, 29, {}, {356}},
        {PE_SayInningEnd, {7, 9}, 28, {}, {0, base(PG_InningSeven), base(PG_InningMiddle), 0}},
        {PE_PickRemarkBits, {}, 20, {}, {}},
        {PE_SayThrow, {1}, 13, {}, {base(PG_ThrowWords)}},
        {PE_SayThrow, {1}, 13, {4}, {base(PG_ThrowWords) + 5}},   // 4 is left out of first base's words
        {PE_SayThrow, {4}, 13, {}, {base(PG_ThrowWords) + 31}},
        {PE_SayThrow, {9}, 13, {}, {base(PG_ThrowWords) + 26}},
        {PE_SayBattedBall, {0, 321}, 12, {}, {base(PG_CatchWords) + 4, 7032}},
        {PE_SayBattedBall, {1, 321}, 19, {}, {base(PG_CatchWords) + 3, 7032}},
        {PE_SayBattedBall, {1, 321}, 19, {2}, {base(PG_CatchWords) + 9}},
        {PE_SayStatOverlay, {0, 321, 5, 0}, 20, {}, {base(PG_TeamWords) + 5}},
        {PE_SayStatOverlay, {56, 321, 5, 0}, 20, {1}, {base(PG_SubNewPitcher), 0}},
        {PE_SayStatOverlay, {13, 321, 5, 1}, 20, {}, {base(PG_SubPinchHitPitcher)}},
        {PE_SayStatOverlay, {10, 321, 5, 1}, 20, {}, {base(PG_SubPinchRunner)}},
        {PE_SayStatOverlay, {3, 321, 5, 1}, 20, {}, {base(PG_SubPairs)}},
        {PE_SayStatOverlay, {3, 321, 5, 1}, 20, {1, 1}, {base(PG_SubPairs) + 3}},
        {PE_SayStatOverlayTeam, {50, 321, 5, 0}, 20, {}, {base(PG_SubCodeWords), 3601 + 321}},
        {PE_SayStatOverlayTeam, {50, 321, 5, 0}, 20, {3}, {base(PG_SubPitcherWords) + 1, 3601 + 321}},
        {PE_SayStatOverlayTeam, {13, 321, 5, 1}, 20, {}, {base(PG_SubCodeWords) + 11, 3601 + 321}},
        {PE_SayStatOverlayTeam, {3, 830, 5, 0}, 20, {}, {base(PG_SubCodeWords) + 16}},
        {PE_SayStatOverlayTeam, {3, 321, 5, 0}, 20, {4}, {base(PG_SubCodeWords) + 16}},   // one time in five
        {PE_SayStatOverlayTeam, {14, 321, 5, 0}, 20, {}, {}},
        {PE_SayRunScored, {1}, 6, {}, {base(PG_RunScoredOne)}},
        {PE_SayRunScored, {3}, 6, {}, {base(PG_RunScoredMore)}},
        {PE_SayRunScored, {3}, 6, {1}, {base(PG_RunScoredOne)}},
        {PE_SayRunnerOnFirst, {}, 18, {}, {base(PG_RunnerOnFirst)}},
        {PE_SayCornersOccupied, {}, 18, {}, {base(PG_CornersOccupied)}},
    };
    PBP_StartedHook = [](int32_t cls, const int32_t *, int32_t) { StartedClasses.push_back(cls); };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << "entry " << r.entry << " row clips " << r.clips.size());
        PBP_Reset();
        // Without this, a phrase spoken by an earlier row could be barred by its history, and the
        // same draw would choose another clip.
        PBP_ResetHistories();
        speech.events.clear();
        StartedClasses.clear();
        Script = r.script;
        int32_t args[16] = {};
        for (size_t k = 0; k < r.args.size(); ++k) args[k] = r.args[k];
        // Catches a row whose argument count does not match the entry. The unused rest of args is
        // 0, so a wrong count could otherwise go unnoticed.
        ASSERT_EQ(int32_t(r.args.size()), PbpEntryArgs[r.entry]);
        PBP_SetPriority(r.cls);
        PBP_Entry(r.entry, args);
        // The entry must finish its utterance itself, and that includes rows that say nothing.
        EXPECT_EQ(::Pbp.current, 34);
        drain();
        if (r.clips.empty()) {
            EXPECT_TRUE(said().empty());
            continue;
        }
        V heard = r.clips;
        heard.push_back(-1);
        EXPECT_EQ(said(), VV{heard});
        // The hook has to report exactly one start, under the class set before the entry.
        EXPECT_EQ(StartedClasses, V{r.cls});
    }
    PBP_StartedHook = nullptr;
}

TEST_F(Pbp, BranchesThatMatter) {
    // The distance words: only past 400 ft, and only on the one-in-four draw.
    struct {
        int32_t feet;
        std::deque<uint32_t> script;
        // A draw of 3 leads to a distance word, 7175 for 515 ft and 7179 for 600 ft. Other draws
        // lead to the contest phrases, and 590 and 600 also add the PG_LongBall clip.
        V clips;
    } distances[] = {
        {400, {1}, {base(PG_ContestNine)}},
        {515, {3}, {7175}},
        {600, {3}, {7179, base(PG_LongBall)}},
        {590, {0, 2}, {base(PG_ContestThree), 4426 + 321, base(PG_LongBall)}},
    };
    for (auto &d : distances) {
        SCOPED_TRACE(d.feet);
        PBP_ResetHistories();
        speech.events.clear();
        Script = d.script;
        PBP_SetPriority(12);
        // A mark of 1000 is far from every distance in the rows, so no mark clips mix into these
        // results.
        PBP_SayContestDistance(321, d.feet, 1000);
        drain();
        V heard = d.clips;
        heard.push_back(-1);
        EXPECT_EQ(said(), VV{heard});
    }
    // A close mark speaks its clips.
    PBP_ResetHistories();
    speech.events.clear();
    PBP_SayContestDistance(321, 420, 380);
    drain();
    EXPECT_EQ(said(), (VV{{base(PG_ContestNine), base(PG_ContestMarkBeyond), -1}}));

    // The middle-inning remark of a nine-inning game: after the third and seventh only.
    for (int32_t inning = 1; inning <= 12; ++inning)
        EXPECT_EQ(PBP_MiddleInningTest(inning, 9), inning == 3 || inning == 7) << inning;
    struct {
        int32_t innings;
        // The innings after which the remark is due. Every inning from 1 to 12 is tried for each
        // length, so innings past the end of a short game must answer no too.
        V middle;
    } games[] = {{3, {2}}, {5, {3}}, {7, {3, 5}}, {4, {3}}, {12, {7}}};
    for (auto &g : games)
        for (int32_t inning = 1; inning <= 12; ++inning)
            EXPECT_EQ(PBP_MiddleInningTest(inning, g.innings) != 0,
                      std::find(g.middle.begin(), g.middle.end(), inning) != g.middle.end())
                << inning << " of " << g.innings;

    // The run tip's inning test: of {0, 1, 2, 3, 100}, the values above the inning pass.
    for (int32_t inning = 0; inning <= 4; ++inning) {
        int32_t passed = 0;
        for (uint32_t v = 0; v < 5; ++v) {
            // The draw is the index into the five values, so the loop meets each of them once.
            Script = {v};
            passed += PBP_TipRun(inning, 0);
        }
        // At inning 1 the values 2, 3 and 100 pass, which makes 3; from inning 3 on only 100 is
        // left.
        EXPECT_EQ(passed, inning == 0 ? 4 : inning == 1 ? 3 : inning == 2 ? 2 : 1) << inning;
    }
    // Index 4 draws 100, which passes at any inning in this test, so a 0 here can only come from
    // the base index. The same draw with base index 3 answers 1.
    Script = {4};
    EXPECT_EQ(PBP_TipRun(1, 1), 0) << "base index 1 says nothing";
    Script = {4};
    EXPECT_EQ(PBP_TipRun(1, 3), 1);
}

}  // namespace

namespace {

// ---- the phrase source and the speech set ----

TEST(PbpTables, TheSourceHoldsEveryShapeAndEveryClipHasWords) {
    char fault[200] = "";
    EXPECT_TRUE(PBP_CheckSource(fault, sizeof fault)) << fault;
    for (int32_t g = 0; g < PG_COUNT; ++g) {
        // Above 0 this is the number of remembered values, and the group needs one byte more than
        // that. With 0 no history is kept.
        int32_t n = PbpSource[g].history;
        EXPECT_EQ(PBP_HistoryBytes(g), n > 0 ? 1 + n : 0) << PbpSource[g].name;
        const PbpGroupTable &t = PBP_Group(g);
        if (n < 0) continue;
        int32_t values = 0;
        // Both ends of a range count, so 0 to 4 is five values.
        for (int32_t i = 0; i < t.nranges; ++i) values += t.ranges[i].hi - t.ranges[i].lo + 1;
        EXPECT_EQ(values, PbpSource[g].count) << PbpSource[g].name;
    }
    ToolBytes players = GEN_PlayerFile(1998);
    std::set<int32_t> sayable = {PBP_NONAME4};
    for (int32_t g = 0; g < PG_COUNT; ++g)
        for (int32_t v = 0; v < PbpSource[g].count; ++v) sayable.insert(PBP_GroupBase(g) + v);
    // The first three name sets reach 824 and the fourth only 799, the same limits the name tests
    // use.
    for (int32_t set = 0; set < 4; ++set)
        for (int32_t id = 1; id <= (set == 3 ? 799 : 824); ++id) sayable.insert(PBP_NAMESET[set] + id);
    for (int32_t clip : sayable) {
        ASSERT_LT(clip, PBP_ClipEnd());
        // Clip 0 is the silent separator, so no words are asked of it.
        if (clip != 0) {
            EXPECT_FALSE(GEN_ClipWords(players, clip).empty()) << clip;
        }
    }
    // A space in the words shows that the clip speaks more than one word.
    EXPECT_EQ(GEN_ClipWords(players, PBP_NAMESET[0] + 321).find(' ') != std::string::npos, true);
}

TEST(PbpTables, AFixtureSpeechSetPointsEveryClipAtAStream) {
    ToolBytes players = GEN_PlayerFile(1998);
    // The separator, one phrase and one name: the smallest choice that puts spoken clips into both
    // archives.
    V only = {0, PBP_GroupBase(PG_Welcome), PBP_NAMESET[0] + 321};
    std::vector<ToolEntry> files = GEN_SpeechSet(players, &only);
    ASSERT_EQ(files.size(), 3u);
    const ToolBytes &table = files[0].data, &phrases = files[1].data, &names = files[2].data;
    EXPECT_EQ(files[0].name, "Audio/Speech/YYYYPBYP.OFF");
    ASSERT_EQ(table.size(), size_t(3 * PBP_ClipEnd()));
    auto at = [&](int32_t clip) {
        // Reads the 24-bit record low byte first, the layout the engine decodes.
        uint32_t r = uint32_t(table[size_t(3 * clip)]) | uint32_t(table[size_t(3 * clip + 1)]) << 8 |
                     uint32_t(table[size_t(3 * clip + 2)]) << 16;
        return r;
    };
    std::set<uint32_t> distinct;
    for (int32_t clip = 0; clip < PBP_ClipEnd(); ++clip) {
        uint32_t r = at(clip);
        const ToolBytes &archive = r & 0x800000u ? phrases : names;
        size_t offset = size_t(r & 0x7FFFFF) * 256;
        // Leaves room for the four bytes compared next, so a bad record fails here before anything
        // is read past the archive.
        ASSERT_LT(offset + 4, archive.size()) << clip;
        // Every clip id, spoken or not, must point at the start of a stream, so that no id can
        // send the player into the middle of one.
        ASSERT_EQ(memcmp(archive.data() + offset, "SCHl", 4), 0) << clip;
        distinct.insert(r);
    }
    // Bit 23 is clear for the name and set for the welcome, which places them in different
    // archives.
    EXPECT_EQ(at(PBP_NAMESET[0] + 321) & 0x800000u, 0u) << "names in the second archive";
    EXPECT_NE(at(PBP_GroupBase(PG_Welcome)) & 0x800000u, 0u);
    // the separator is the silence every unused clip shares; two spoken clips besides
    EXPECT_EQ(distinct.size(), 3u);
}

}  // namespace
