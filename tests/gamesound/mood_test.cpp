// The crowd's mood: the crowd start, the tick's level walk and quiet, the
// excitement target and the tension class, and the reactions.
#include "fakelib.h"

namespace {
// Crowd ticks, each 6 queue runs.
void crowdticks(int32_t n) {
    for (int32_t i = 0; i < n; ++i) SOUND_CrowdTick();
}
}  // namespace

TEST_F(GameSound, CrowdStartQueuesTheOpeningAndTheWholeGameEvents) {
    SoundData.crowdfile = new uint8_t[8];
    SoundData.crowdbankid = 4;
    SOUND_StartCrowdNow();
    ASSERT_GE(Rec.crowd.size(), 3u);
    EXPECT_EQ(Rec.crowd[0], (std::pair<std::string, int32_t>{"init", 4}));
    EXPECT_EQ(Rec.crowd[1], (std::pair<std::string, int32_t>{"start", 127}));
    EXPECT_EQ(Rec.crowd[2], (std::pair<std::string, int32_t>{"vol", 28}));   // 56 x crowd / 2
    EXPECT_EQ(CrowdMood.homeruncall, 1);
    EXPECT_EQ(CrowdMood.tension, 1);
    const Played *cheer = Rec.last(23);
    ASSERT_NE(cheer, nullptr);
    EXPECT_EQ(cheer->vol, 0);
    ASSERT_FALSE(Rec.autovols.empty());
    EXPECT_EQ(Rec.autovols[0].b, 21);   // 42 x crowd / 2
    for (SoundCallback k : {SoundCallback(SOUND_CrowdTick), SOUND_CrowdCheer, SOUND_StandOvation, SOUND_FadeOutVoice,
                            SOUND_CrowdBurst, SOUND_VendorCall})
        EXPECT_EQ(queued(k), 1);
    EXPECT_EQ(queued(SOUND_StandCheers), 2);
    EXPECT_EQ(queuedcount(), 10);
    delete[] static_cast<uint8_t *>(SoundData.crowdfile);
    SoundData.crowdfile = nullptr;
    // Without a crowd file the engine is left alone; the game's crowd goes on.
    Rec.clear();
    SOUND_ClearQueue();
    SOUND_StartCrowdNow();
    EXPECT_EQ(Rec.crowdcalls("init"), 0);
    EXPECT_EQ(queued(SOUND_CrowdTick), 1);
    // Only the first pause after the program starts pauses the engine.
    SOUND_PauseCrowdNow(200);
    SOUND_PauseCrowdNow(200);
    EXPECT_EQ(Rec.crowdcalls("pause"), 1);
}

TEST_F(GameSound, LevelWalksToTheTargetAndQuietBringsTheAnnouncer) {
    CrowdMood.target = 511;
    crowdticks(31);
    EXPECT_LT(CrowdMood.level, 511);
    crowdticks(1);
    EXPECT_EQ(CrowdMood.level, 511);   // 32 ticks up
    CrowdMood.target = 0;
    crowdticks(42);
    EXPECT_GT(CrowdMood.level, 0);
    crowdticks(1);
    EXPECT_EQ(CrowdMood.level, 0);     // 43 down
    EXPECT_EQ(Rec.crowd.back(), (std::pair<std::string, int32_t>{"control", 0}));
    size_t controls = Rec.crowd.size();
    crowdticks(3);
    EXPECT_EQ(Rec.crowd.size(), controls);   // unchanged levels are not sent
    // Past the intro, 12000 quiet runs play one announcer clip; the next waits as long again.
    clipfamilies();
    GameArea.status.phase = 3;
    CrowdMood.loopvoice = 77;
    SoundClock = 601;
    SOUND_CrowdTick();
    EXPECT_EQ(Rec.autovols.back().handle, 77);   // the loop fades after 600
    EXPECT_EQ(CrowdMood.loopvoice, 0);
    SoundClock = 12000;
    SOUND_CrowdTick();
    EXPECT_TRUE(Rec.requests.empty());
    SoundClock = 12001;
    SOUND_CrowdTick();
    EXPECT_EQ(Rec.requests.size(), 1u);
    EXPECT_EQ(lastarchive(), "ZZZ2PAA.BIG");
    finishclip();
    SoundClock = 24001;
    SOUND_CrowdTick();
    EXPECT_EQ(Rec.requests.size(), 1u);
    SoundClock = 24002;
    SOUND_CrowdTick();
    EXPECT_EQ(Rec.requests.size(), 2u);
    // During the intro the quiet never grows.
    GameArea.status.phase = 0;
    SoundClock = 90000;
    SOUND_CrowdTick();
    EXPECT_EQ(Rec.requests.size(), 2u);
}

TEST_F(GameSound, ExcitementFromTheSituation) {
    GameArea.status.inning = 3;
    GameArea.status.innings = 9;
    GameArea.status.battingside = 1;
    struct Case { uint8_t type; int32_t target; } types[] = {{0, 186}, {1, 53}, {2, 186}, {3, 266}, {5, 266}, {6, 106}};
    for (const Case &c : types) {
        GameSetupBlock.gametype = c.type;
        SOUND_UpdateExcitementNow();
        EXPECT_EQ(CrowdMood.target, c.target) << int(c.type);
    }
    GameSetupBlock.gametype = 1;
    GameArea.status.inning = 9;   // 160: base of type 1 at the end
    struct Mo { int8_t momentum; int32_t add; } moods[] = {{60, 64}, {30, 32}, {0, 0}, {-30, -32}, {-60, -64}, {51, 64}, {50, 32}};
    for (const Mo &m : moods) {
        GameArea.status.momentum = m.momentum;
        SOUND_UpdateExcitementNow();
        EXPECT_EQ(CrowdMood.target, 160 + m.add) << int(m.momentum);
    }
    GameArea.status.momentum = 0;
    GameArea.status.battingside = 0;
    GameArea.status.strikes = 2;
    GameArea.status.outs = 1;
    SOUND_UpdateExcitementNow();
    EXPECT_EQ(CrowdMood.target, 160 + 128 + 48);
    GameSetupBlock.gametype = 6;
    GameArea.status.inning = 12;
    GameArea.status.momentum = 100;
    SOUND_UpdateExcitementNow();
    EXPECT_EQ(CrowdMood.target, 511);   // clamped (the base caps at 320)
    SOUND_BaseExcitement();
    EXPECT_EQ(CrowdMood.target, 160 * 12 / 9);
}

TEST_F(GameSound, TensionClassTable) {
    struct Case { int32_t inning, innings, home, visitors, tension; } cases[] = {
        {9, 9, 3, 3, 10}, {1, 9, 0, 0, 3}, {2, 9, 0, 9, 2}, {3, 9, 7, 0, 2},
        {10, 9, 0, 2, 8}, {12, 9, 0, 9, 8}, {10, 9, 1, 2, 9}, {11, 9, 4, 4, 10}, {10, 9, 9, 0, 10},
        {4, 4, 0, 0, 10}, {1, 4, 0, 0, 6}, {7, 9, 2, 1, 7}, {8, 9, 0, 3, 6}, {5, 9, 4, 0, 4},
    };
    for (const Case &c : cases) {
        GameArea.status.inning = uint8_t(c.inning);
        GameArea.status.innings = uint8_t(c.innings);
        GameArea.status.runs[0] = c.home;
        GameArea.status.runs[1] = c.visitors;
        EXPECT_EQ(SOUND_TensionClass(), c.tension) << c.inning << "/" << c.innings << " " << c.home << "-" << c.visitors;
    }
}

TEST_F(GameSound, ReactionsPlayAndQueueTheirSteps) {
    struct Case {
        const char *name;
        SoundCallback reaction;
        std::vector<int32_t> patches;    // played at once
        std::vector<SoundCallback> queued;
        int32_t control;                 // SNDcrowdcontrol(1) expected
    } cases[] = {
        {"A", SOUND_CrowdReactA, {5, 6}, {SOUND_CrowdSet7_8, SOUND_CrowdSet5_6}, 0},
        {"C", SOUND_CrowdReactC, {14}, {SOUND_CrowdSet15_16}, 1},
        {"D", SOUND_CrowdReactD, {5, 6}, {SOUND_CrowdEvent}, 0},
        {"E", SOUND_CrowdReactE, {11, 14}, {SOUND_CrowdSet11, SOUND_CrowdSet11}, 0},
        {"F", SOUND_CrowdReactF, {15, 16, 14}, {SOUND_CrowdSet15_16, SOUND_CrowdSet15_16}, 1},
        {"Cheer", SOUND_CrowdCheer, {5, 6}, {SOUND_CrowdSet5_6}, 0},
        {"Stir", SOUND_CrowdStir, {5, 6}, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rec.clear();
        SOUND_ClearQueue();
        CrowdMood.loopvoice = 0;
        c.reaction(0, 0);
        for (int32_t p : c.patches) EXPECT_EQ(Rec.count(p), 1) << p;
        for (SoundCallback k : c.queued) EXPECT_GE(queued(k), 1);
        EXPECT_EQ(queuedcount(), int32_t(c.queued.size()));
        EXPECT_EQ(Rec.crowdcalls("control"), c.control);
    }
    // B: one of the two sets; G: the prompt runs while its flag is 1.
    Rec.clear();
    SOUND_ClearQueue();
    CrowdMood.loopvoice = 0;
    SOUND_CrowdReactB();
    EXPECT_EQ(Rec.count(15) + Rec.count(17), 1);
    EXPECT_EQ(Rec.count(14), 1);
    SOUND_ClearQueue();
    SOUND_CrowdReactG();
    EXPECT_EQ(CrowdMood.prompt, 1);
    EXPECT_EQ(Rec.count(9), 1);
    EXPECT_EQ(queued(SOUND_CrowdPrompt), 1);
    run(300);
    EXPECT_GE(Rec.crowdcalls("event"), 1);   // the prompt ran and re-armed
    EXPECT_EQ(queued(SOUND_CrowdPrompt), 1);
    CrowdMood.prompt = 0;
    run(100);
    EXPECT_EQ(queued(SOUND_CrowdPrompt), 0);
    // The loop voice starts only once.
    CrowdMood.loopvoice = 0;
    Rec.clear();
    SOUND_CrowdLoopStart();
    SOUND_CrowdLoopStart();
    EXPECT_EQ(Rec.count(14), 1);
    EXPECT_NE(CrowdMood.loopvoice, 0);
}

TEST_F(GameSound, SetsAreSkippedWithSeventeenVoices) {
    Rec.playing = 0x1FFFF;
    SOUND_CrowdSet5_6(-1);
    SOUND_CrowdSet9_10(-1);
    SOUND_StandApplause();
    SOUND_CrowdLoopStart();
    EXPECT_TRUE(Rec.plays.empty());
    Rec.playing = 0xFFFF;
    SOUND_CrowdSet5_6(-1);
    EXPECT_EQ(Rec.plays.size(), 2u);
}

TEST_F(GameSound, RhythmsRepeatUntilCancelled) {
    SOUND_CrowdChant();
    EXPECT_EQ(CrowdMood.rhythmvolume, 28);
    run(499);
    EXPECT_EQ(queued(SOUND_CrowdRhythm), 1);
    int32_t rounds = Rec.count(9);
    EXPECT_GE(rounds, 2);
    EXPECT_EQ(Rec.count(10), rounds);
    EXPECT_EQ(CrowdMood.rhythmvolume, std::max(21, 28 - 2 * rounds));   // lowered by 2 a round, never below 21
    run(1);
    EXPECT_EQ(queued(SOUND_CrowdRhythm), 0);   // stopped at 500
    // With the queue full for the cancel, the rhythm stops at once.
    SOUND_ClearQueue();
    for (int32_t i = 0; i < SOUND_QUEUESLOTS - 1; ++i) SOUND_QueueEvent(10000, SOUND_CrowdStir, 0, 0, 0);
    SOUND_CrowdChant();
    EXPECT_EQ(queued(SOUND_CrowdRhythm), 0);
    EXPECT_EQ(queuedcount(), SOUND_QUEUESLOTS - 1);
    // The timed rhythm ends in a swell.
    SOUND_ClearQueue();
    CrowdMood.level = 0;
    SOUND_CrowdRhythm11();
    run(299);
    EXPECT_EQ(queued(SOUND_CrowdRhythm), 1);
    EXPECT_EQ(Rec.count(11), Rec.count(12));
    run(1);
    EXPECT_EQ(queued(SOUND_CrowdRhythm), 0);
    EXPECT_EQ(queued(SOUND_RhythmSwell), 0);   // ran at 300
}

TEST_F(GameSound, OvationsBurstsAndClaps) {
    SOUND_StandOvation();
    int32_t n = queued(SOUND_StandApplause) + queued(SOUND_StandApplauseFade);
    EXPECT_GE(n, 5);
    EXPECT_LE(n, 7);
    run(1000);
    EXPECT_EQ(Rec.count(27), n);
    EXPECT_EQ(queuedcount(), 0);
    // A burst repeats at a delay that shrinks as the crowd roars.
    for (auto [level, lo, hi] : {std::tuple{0, 1600 + 16400 * 511 / 512, 24000}, {511, 1600, 12000}}) {
        CrowdMood.level = level;
        SOUND_ClearQueue();
        int32_t again = SOUND_CrowdBurst();
        EXPECT_GE(again, lo);
        EXPECT_LE(again, hi);
        EXPECT_GE(Rec.count(26), 1);
    }
    // The claps' fixed pattern: nine claps, not twice running.
    GameArea.status.battingside = 1;
    int32_t patterns = 0;
    for (int32_t i = 0; i < 300; ++i) {
        bool before = CrowdMood.clapspattern;
        SOUND_ClearQueue();
        SOUND_StandClaps(0, 0);
        int32_t claps = queued(SOUND_StandVoice26);
        if (claps == 0) continue;   // one time in three only the stand point moves
        if (CrowdMood.clapspattern) {
            EXPECT_FALSE(before);
            EXPECT_EQ(claps, 9);
            ++patterns;
        } else {
            EXPECT_TRUE(claps >= 3 && claps <= 7) << claps;
        }
    }
    EXPECT_GT(patterns, 10);
    // Cheer keys weighted 2, 2 and 6 out of 10.
    int32_t keys[128] = {};
    for (int32_t i = 0; i < 1000; ++i) ++keys[SOUND_PickCheerKey()];
    EXPECT_NEAR(keys[56], 200, 60);
    EXPECT_NEAR(keys[60], 200, 60);
    EXPECT_NEAR(keys[63], 600, 70);
}
