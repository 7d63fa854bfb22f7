// The head-morph cues: starting a cue, the commands a cue script gives its
// slot (select, count up and down, wait, sound, show, end), the slots kept
// across a replay, and the built-in "MODELS" scripts on the generated head.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "ballgame/actors.h"
#include "ballgame/gamestate.h"
#include "ballgame/random.h"
#include "cmn/random.h"
#include "motion/anim.h"
#include "motion/modelfile.h"
#include "scene/cue.h"
#include "support/motionset.h"
#include "tokscript/tokscript.h"

namespace {

// A morph file of one set whose entries have the given frame counts; every
// frame's single code skips the whole head.
ToolBytes morphfile(const std::vector<uint32_t> &frames) {
    const uint32_t n = uint32_t(frames.size()), entries = 16;
    uint32_t total = 0;
    for (uint32_t f : frames) total += f;
    const uint32_t tables = entries + 8 * n, streams = tables + 4 * total;
    ToolBytes out(streams + 2 * total, 0);
    auto put32 = [&](uint32_t at, uint32_t v) { std::memcpy(out.data() + at, &v, 4); };
    out[0] = 1;
    put32(4, 8);
    put32(8, n);
    put32(12, entries);
    for (uint32_t e = 0, k = 0; e < n; ++e) {
        put32(entries + 8 * e, frames[e]);
        put32(entries + 8 * e + 4, tables + 4 * k);
        for (uint32_t f = 0; f < frames[e]; ++f, ++k) {
            put32(tables + 4 * k, streams + 2 * k);
            out[streams + 2 * k] = 0xFF;
            out[streams + 2 * k + 1] = 0xFF;
        }
    }
    return out;
}

const uint8_t Args[] = {2, 1, 1, 1, 1, 1, 0, 0};

struct Cues : ::testing::Test {
    MotionSet set;
    AnimHead h{};
    std::vector<int16_t> tokens;
    TokScriptBank bank{};
    std::vector<int32_t> sounds;
    static Cues *current;
    void SetUp() override {
        *set.file("yMdlAnim.ma") = morphfile({5, 3, 1});
        ASSERT_EQ(set.load(), 1) << ANIM_Error;
        h.cue.cueSet = 8;
        h.cue.cueStep = -1;
        current = this;
        CueSound = [](int32_t p) { current->sounds.push_back(p); };
    }
    void TearDown() override { CueSound = nullptr; }
    // One script of client commands as the slot's script.
    void script(std::vector<uint16_t> t) {
        tokens.assign(t.begin(), t.end());
        tokens.push_back(int16_t(TOK_END));
        ASSERT_EQ(TOKSCRIPT_RegisterBank(&bank, tokens.data(), uint32_t(tokens.size()), "CUETEST", Args, sizeof Args), 1);
        TokScriptCursor c;
        TOKSCRIPT_Restart(&c, &bank);
        std::memcpy(h.cue.cueCursor, &c, sizeof c);
        h.cue.cueState = CUE_READ;
    }
    void frame(int32_t n = 1) {
        for (int32_t i = 0; i < n; ++i) ANIM_RunCueBank(&h, 0x10000, &bank);
    }
    int32_t framesuntilread() {
        int32_t n = 0;
        do {
            frame();
            ++n;
        } while (h.cue.cueState != CUE_READ && n < 1000);
        return n;
    }
};
Cues *Cues::current;

TEST_F(Cues, StartAnswersOnlyTheHeadSet) {
    struct Case { int32_t id, set; int32_t result; } cases[] = {
        {8, 8, 1}, {0x8008, 8, 1}, {7, 8, -1}, {7, 7, -1}, {8, -1, -1},
    };
    for (const Case &c : cases) {
        AnimHead a{};
        a.cue.cueSet = c.set;
        const AnimHead before = a;
        EXPECT_EQ(ANIM_StartCue(&a, c.id, 2), c.result) << c.id << " " << c.set;
        if (c.result < 0) EXPECT_EQ(std::memcmp(&a, &before, sizeof a), 0);
    }
}

TEST_F(Cues, SelectClampsTheRate) {
    auto frames = [&](uint16_t rate) {
        h = AnimHead{};
        h.cue.cueSet = 8;
        script({0, 0, rate, 1, 4});
        frame();   // reads the select and the count up
        EXPECT_EQ(h.cue.cueState, CUE_UP);
        return framesuntilread();
    };
    EXPECT_EQ(frames(1), frames(2));
    EXPECT_LT(frames(3), frames(2));
    EXPECT_EQ(frames(50), frames(20));
    EXPECT_GT(frames(10), frames(20));
    EXPECT_EQ(h.cue.cueStep, 4);
}

TEST_F(Cues, CountingUpAndDown) {
    // Up to the entry's last frame, then down to none.
    script({0, 0, 20, 1, 0xFFFE, 4, 0xFFFE});
    frame();
    EXPECT_EQ(h.cue.cueTarget, 4);
    framesuntilread();
    EXPECT_EQ(h.cue.cueStep, 4);
    frame();
    EXPECT_EQ(h.cue.cueState, CUE_DOWN);
    EXPECT_EQ(h.cue.cueTarget, -1);
    std::vector<int32_t> seen;
    while (h.cue.cueState == CUE_DOWN) {
        frame();
        seen.push_back(h.cue.cueStep);
    }
    EXPECT_EQ(seen.back(), -1);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i], seen[i - 1]);
    // Down from no frame starts at the entry's last frame; a target above the step is lowered to it.
    h = AnimHead{};
    h.cue.cueSet = 8;
    script({0, 1, 20, 4, 1});
    frame();
    EXPECT_EQ(h.cue.cueState, CUE_DOWN);
    EXPECT_EQ(h.cue.cueStep, 2);
    EXPECT_EQ(h.cue.cueTarget, 1);
    h = AnimHead{};
    h.cue.cueSet = 8;
    script({0, 1, 20, 5, 0, 4, 9});
    frame();
    EXPECT_EQ(h.cue.cueTarget, 0);
}

TEST_F(Cues, WaitsSoundsShowsAndEnds) {
    script({3, 17, 5, 2, 2, 40, 5, 1});
    frame();
    EXPECT_EQ(sounds, std::vector<int32_t>{17});
    EXPECT_EQ(h.cue.cueStep, 2);
    EXPECT_EQ(h.cue.cueState, CUE_WAIT);
    frame(2);   // 40 less 20 a frame reaches 0, not below it
    EXPECT_EQ(h.cue.cueState, CUE_WAIT);
    frame();
    EXPECT_EQ(h.cue.cueState, CUE_READ);
    frame();
    EXPECT_EQ(h.cue.cueStep, 1);
    EXPECT_EQ(h.cue.cueState, CUE_READ) << "the end token leaves the slot reading";

    struct Case { std::vector<uint16_t> tokens; } ending[] = {
        {{0, 3, 10}},        // select past the set's entries
        {{5, 3}},            // show past them
        {{5, 0xFFFE}},       // below -1
        {{6}},               // no such command
    };
    for (const Case &c : ending) {
        h = AnimHead{};
        h.cue.cueSet = 8;
        h.cue.cueStep = -1;
        script(c.tokens);
        frame();
        EXPECT_EQ(h.cue.cueState, CUE_ENDED) << c.tokens[0];
        TokScriptCursor cur;
        std::memcpy(&cur, h.cue.cueCursor, sizeof cur);
        EXPECT_EQ(cur.pos, TOKSCRIPT_EMPTY);
    }
    // Hidden slots show no frame; a negative set is off.
    h.cue.cueState = CUE_HIDDEN;
    h.cue.cueStep = 3;
    frame();
    EXPECT_EQ(h.cue.cueStep, -1);
    h.cue.cueSet = -1;
    h.cue.cueState = CUE_HIDDEN;
    h.cue.cueStep = 3;
    frame();
    EXPECT_EQ(h.cue.cueStep, 3);
}

TEST_F(Cues, AReplayGivesBackWhatEachActorShowed) {
    std::memset(&GameArea, 0, sizeof GameArea);
    for (int32_t i = 0; i < 20; ++i) {
        GameArea.actors[i].anim.cue.cueScript = int16_t(i % 3);
        GameArea.actors[i].anim.cue.cueStep = int16_t(i % 5 - 1);
    }
    for (int32_t u = 0; u < 4; ++u) GameArea.umpires[u].anim.cue.cueScript = int16_t(u);
    std::vector<uint8_t> before(sizeof GameArea);
    std::memcpy(before.data(), &GameArea, sizeof GameArea);
    ANIM_SaveReplayState();
    for (FieldActor &a : GameArea.actors) a.anim.cue.cueScript = 7, a.anim.cue.cueStep = 9;
    for (UmpireActor &u : GameArea.umpires) u.anim.cue.cueScript = 7;
    ANIM_RestoreReplayState();
    for (int32_t i = 0; i < 20; ++i) {
        EXPECT_EQ(GameArea.actors[i].anim.cue.cueScript, i % 3);
        EXPECT_EQ(GameArea.actors[i].anim.cue.cueStep, i % 5 - 1);
    }
    for (int32_t u = 0; u < 4; ++u) EXPECT_EQ(GameArea.umpires[u].anim.cue.cueScript, u);
}

// Every script of the built-in bank, started on a field actor and run for a
// while on the generated morph file: the slot keeps to the file's entries and
// never ends in an error, and only the library's generator is drawn.
TEST(ModelsBank, EveryScriptRunsOnTheGeneratedHead) {
    MotionSet set;
    ASSERT_EQ(set.load(), 1) << ANIM_Error;
    const TokScriptBank *bank = MODEL_RegisterScripts();
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->scripts, 12);
    EXPECT_EQ(MODEL_RegisterScripts(), bank) << "registered once";
    uint32_t size;
    const uint8_t *morph = ANIM_MorphFile(&size);
    const uint32_t entries = MOTION_MorphEntries(morph, 0);
    ASSERT_GE(entries, 8u);
    const std::array<uint32_t, 6> game = GameRandomState;
    const std::array<uint32_t, 6> library = RandomState;
    for (int32_t script = 1; script <= bank->scripts; ++script) {
        AnimHead h{};
        h.cue.cueSet = 8;
        h.cue.cueStep = -1;
        ASSERT_EQ(ANIM_StartCue(&h, 8, script), 1);
        bool moved = false;
        for (int32_t f = 0; f < 1500; ++f) {
            ANIM_RunCue(&h, 0x10000);
            ASSERT_NE(h.cue.cueState, CUE_ENDED) << "script " << script << " frame " << f;
            ASSERT_LT(uint32_t(h.cue.cueScript), entries);
            ASSERT_GE(h.cue.cueStep, -1);
            moved |= h.cue.cueStep >= 0;
        }
        EXPECT_TRUE(moved) << "script " << script << " shows a frame";
    }
    EXPECT_EQ(GameRandomState, game);
    EXPECT_NE(RandomState, library);
}

}  // namespace
