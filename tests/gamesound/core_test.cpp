// The game sound core: the option product, volume by distance, the listener,
// the sound's own random functions, the delayed events and the play wrappers.
#include "fakelib.h"
#include "cmn/fixmath.h"
#include "win/threads.h"

namespace {
// Checks volume scaling by option and distance, direction from the listener, the random helpers,
// the delayed event queue and the play wrappers. Queue tests move time on with run and watch
// counting, which adds its first argument to Calls and returns Again, the delay until its next
// call, where 0 ends the event. Calls and Again outlive a test, so each test that queues counting
// sets them first. The wrapper tests compare what reached Rec with volumes worked out by hand.
SoundListener Listener{{0, 0, 0}, 0, 0};
// Reads Listener at each call, so a test can move the listener after the hook is installed.
void listener(SoundListener *v) { *v = Listener; }
int32_t Calls, Again;
int32_t counting(int32_t a, int32_t) {
    Calls += a;
    return Again;
}
// A second callback, distinct from counting, shows that cancelling by callback leaves other events
// queued.
int32_t other(int32_t, int32_t) { return 0; }
}  // namespace

TEST_F(GameSound, OptionProductAndDistanceVolume) {
    EXPECT_EQ(SOUND_OptionProduct(96, 0x10000), 96);
    EXPECT_EQ(SOUND_OptionProduct(1, 0x8000), 1);   // 0.5 rounds up
    // 3 x 0x5555 / 0x10000 is just under 1 and rounds to 1; cutting off the fraction would give 0.
    EXPECT_EQ(SOUND_OptionProduct(3, 0x5555), 1);
    EXPECT_EQ(SOUND_OptionProduct(127, 0), 0);
    // Up to 800 units the volume is unchanged, also for 0 and -1; beyond that it is volume x 800 /
    // distance with the fraction dropped. 127 at 80000 gives 1.27, so 1, and 100 at 160000 gives
    // 0.5, so 0.
    struct Case { int32_t volume, distance, expect; } cases[] = {
        {100, 800, 100}, {100, 1600, 50}, {100, -1, 100}, {100, 15, 100}, {100, 0, 100},
        {100, 3200, 25}, {127, 80000, 1}, {100, 160000, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AUDIO_DistanceVolume(c.volume, c.distance), c.expect) << c.distance;
}

TEST_F(GameSound, PositionFromTheListener) {
    SndPlayOpts r;
    SNDplaysetdef(&r);
    const int32_t ahead[3] = {0, 0, 1600};
    // The stand-in listener stands at home plate.
    EXPECT_EQ(SOUND_Position(&r, ahead), 1600);
    EXPECT_EQ(r.use3d, 1);
    EXPECT_EQ(r.azimuth, 0);
    SOUND_ListenerHook = listener;
    Listener = {{0, 0, -800}, 0x4000, 0};
    // From z -800 to z 1600 is 2400 units.
    EXPECT_EQ(SOUND_Position(&r, ahead), 2400);
    EXPECT_EQ(r.azimuth, 0x4000);   // the heading turns the direction
    const int32_t right[3] = {800, 0, -800};
    SOUND_Position(&r, right);
    // Angles are 16 bits wide with a full turn at 0x10000, so the sum is cut to 16 bits to wrap as
    // the code's result does.
    EXPECT_EQ(r.azimuth, uint16_t(angatan2(800, 0) + 0x4000));
    r.elevation = 77;
    SOUND_Position(&r, right);
    EXPECT_EQ(r.elevation, 77);   // not touched
}

TEST_F(GameSound, RandomFunctionsAreTheRuntimeGenerator) {
    SOUND_SeedRandom(1);
    uint32_t x = 1;
    for (int32_t i = 0; i < 5; ++i) {
        x = x * 1103515245u + 12345u;
        // The result is bits 16 to 30 of the state, a number from 0 to 32767.
        EXPECT_EQ(SOUND_Rand(), int32_t(x >> 16 & 0x7FFF));
    }
    EXPECT_EQ(SOUND_Random(0), 0);
    EXPECT_EQ(SOUND_RandomRange(5, 5), 5);
    EXPECT_EQ(SOUND_RandomInclusive(5, 5), 5);
    std::set<int32_t> negative, range, inclusive;
    // Enough draws for each value to turn up, as the sets must match exactly: a negative limit
    // works like its positive one, RandomRange leaves out its upper end and RandomInclusive keeps
    // it.
    for (int32_t i = 0; i < 400; ++i) {
        negative.insert(SOUND_Random(-3));
        range.insert(SOUND_RandomRange(3, 6));
        inclusive.insert(SOUND_RandomInclusive(3, 6));
    }
    EXPECT_EQ(negative, (std::set<int32_t>{0, 1, 2}));
    EXPECT_EQ(range, (std::set<int32_t>{3, 4, 5}));
    EXPECT_EQ(inclusive, (std::set<int32_t>{3, 4, 5, 6}));
}

TEST_F(GameSound, WeightedChoiceAndLevelRange) {
    // The first number is the row count n = 3, followed by three columns of three weights. Column
    // 0 holds 2, 2 and 6, a total of 10, so 1000 picks should give about 200 of row 0 and 600 of
    // row 2. Column 1 has weight only in row 1, and column 2 has none.
    const int32_t table[] = {3, 2, 2, 6, 0, 10, 0, 0, 0, 0};
    std::set<int32_t> seen;
    // Four counters for three rows, because a pick can also return n itself.
    int32_t counts[4] = {};
    for (int32_t i = 0; i < 1000; ++i) ++counts[SOUND_PickWeighted(table, 0)];
    EXPECT_NEAR(counts[0], 200, 60);
    EXPECT_NEAR(counts[2], 600, 80);
    for (int32_t i = 0; i < 50; ++i) EXPECT_EQ(SOUND_PickWeighted(table, 1), 1);
    for (int32_t i = 0; i < 50; ++i) EXPECT_EQ(SOUND_PickWeighted(table, 2), 3);   // none reaches: n
    // The range moves from [a, b) at a quiet crowd to [c, d) at a roaring one.
    for (auto [level, lo, hi] : {std::tuple{0, 40, 50}, {511, 30, 35}}) {
        CrowdMood.level = level;
        for (int32_t i = 0; i < 100; ++i) {
            int32_t v = SOUND_LevelRange(40, 50, 30, 35);
            EXPECT_GE(v, lo - 1);
            EXPECT_LT(v, hi);
        }
    }
}

TEST_F(GameSound, QueueRearmsFreesAndRefusesTheFortyNinth) {
    Calls = 0;
    Again = 5;
    int32_t id = SOUND_QueueEvent(2, counting, 1, 0, 1);
    ASSERT_NE(id, -1);
    run(1);
    EXPECT_EQ(Calls, 0);
    run(1);
    EXPECT_EQ(Calls, 1);   // due at 2
    run(4);
    EXPECT_EQ(Calls, 1);
    run(1);
    EXPECT_EQ(Calls, 2);   // re-armed with 5
    Again = 0;
    run(5);
    EXPECT_EQ(Calls, 3);
    EXPECT_EQ(queued(counting), 0);   // 0 freed it
    // The counting event has freed its slot, so the whole queue can be filled here; the next
    // request is refused with -1 and replaces nothing.
    for (int32_t i = 0; i < SOUND_QUEUESLOTS; ++i) ASSERT_NE(SOUND_QueueEvent(100, other, 0, 0, 0), -1);
    EXPECT_EQ(SOUND_QueueEvent(100, other, 0, 0, 0), -1);
    // The runs above add up to 1 + 1 + 4 + 1 + 5 = 12 ticks.
    EXPECT_EQ(SoundClock, 12u);
}

TEST_F(GameSound, CancelsAndFlushes) {
    Calls = 0;
    Again = 0;
    // Two in the same timer tick get different ids: the first cancel leaves the second.
    int32_t a = SOUND_QueueEvent(10, counting, 1, 0, 0), b = SOUND_QueueEvent(10, counting, 10, 0, 0);
    EXPECT_NE(a, b);
    SOUND_CancelByTime(a);
    EXPECT_EQ(queued(counting), 1);
    run(10);
    // The two events add 1 and 10, so a total of 10 shows that the second ran and the cancelled
    // first did not.
    EXPECT_EQ(Calls, 10);
    SOUND_QueueEvent(10, counting, 1, 0, 0);
    SOUND_QueueEvent(10, counting, 1, 0, 0);
    SOUND_QueueEvent(10, other, 1, 0, 0);
    SOUND_CancelByCallback(counting);
    EXPECT_EQ(queued(counting), 0);
    EXPECT_EQ(queued(other), 1);
    Again = 7;   // the result is ignored: a flushed slot is freed
    SOUND_QueueEvent(500, counting, 100, 0, 0);
    SOUND_FlushCallback(counting);
    // The flush calls the event at once, although it was due only after 500 ticks: 10 + 100 = 110.
    EXPECT_EQ(Calls, 110);
    EXPECT_EQ(queued(counting), 0);
    // A queued cancel ends a repeating event at a set time.
    int32_t r = SOUND_QueueEvent(0, counting, 1, 0, 0);
    SOUND_QueueEvent(20, SOUND_CancelByTime, r, 0, 0);
    Calls = 0;
    run(40);
    // Again is still 7 from above, so a fourth call would have come at 21, one tick after the
    // cancel.
    EXPECT_EQ(Calls, 3);   // at 0, 7, 14: cancelled at 20
    EXPECT_EQ(queued(counting), 0);
}

TEST_F(GameSound, HeldQueueRunsOnlyTheCrowdTickAndALockedSurfaceDelays) {
    Calls = 0;
    Again = 0;
    SOUND_QueueEvent(3, counting, 1, 0, 0);
    SOUND_QueueEvent(0, SOUND_CrowdTick, 0, 0, 0);
    CrowdMood.target = 100;
    CrowdMood.hold = 1;
    run(30);
    EXPECT_EQ(Calls, 0);
    // The counting event was queued first and so sits in slot 0.
    EXPECT_EQ(SoundEventQueue[0].delay, 3);   // kept its remaining delay
    EXPECT_EQ(CrowdMood.level, 80);           // ticks at 0, 6, 12, 18, 24
    CrowdMood.hold = 0;
    DisplaySurfaceLocked.store(1);
    // Five ticks use up the remaining delay of 3, but a due event stays queued while the display
    // surface is locked and runs on the first tick after the unlock.
    run(5);
    EXPECT_EQ(Calls, 0);   // due, waiting
    DisplaySurfaceLocked.store(0);
    run(1);
    EXPECT_EQ(Calls, 1);
}

TEST_F(GameSound, PlayWrappers) {
    const int32_t near[3] = {0, 0, 400}, far[3] = {0, 0, 1600};
    EXPECT_GE(SOUND_PlayAt(41, 96, near), 0);
    EXPECT_EQ(Rec.plays.back().vol, 96);
    EXPECT_EQ(Rec.plays.back().bank, 3);
    SOUND_PlayAt(41, 96, far);
    EXPECT_EQ(Rec.plays.back().vol, 48);
    SOUND_PlayAtCrowd(27, 64, near);
    EXPECT_EQ(Rec.plays.back().vol, 32);   // / 2 without 3D sound
    settings.sound3d = 1;
    SOUND_PlayAtCrowd(27, 64, near);
    // With 3D sound on, the crowd volume is divided by 3 instead of 2: 64 / 3 gives 21.
    EXPECT_EQ(Rec.plays.back().vol, 21);
    settings.sound3d = 0;
    SOUND_PlayFlat(73, 32);
    EXPECT_EQ(Rec.plays.back().use3d, 0);
    EXPECT_EQ(SOUND_PlayAmbient(127, 26), 0);
    EXPECT_EQ(Rec.plays.back().vol, 27);   // 63 x 56 / 127
    // A volume that rounds to nothing is not played.
    size_t before = Rec.plays.size();
    // A factor of 1/256 takes 96 down to 0.375, which rounds to 0 whatever the distance does.
    settings.effects = 0x100;
    const int32_t veryfar[3] = {0, 0, 60000};
    EXPECT_EQ(SOUND_PlayAt(41, 96, veryfar), -1);
    // Put back to full, so that the next refusal comes from the crowd option alone.
    settings.effects = 0x10000;
    settings.crowd = 0;
    EXPECT_EQ(SOUND_PlayAmbient(127, 26), -1);
    EXPECT_EQ(Rec.plays.size(), before);
    // The crowd voice plays even at 0, with a bend from the crowd level.
    EXPECT_EQ(SOUND_PlayCrowdVoice(-1, 5), 0);
    EXPECT_EQ(Rec.plays.size(), before + 1);
    ASSERT_FALSE(Rec.bends.empty());
    EXPECT_GE(Rec.bends.back().a, 17);
    EXPECT_LE(Rec.bends.back().a, 32);
    settings.crowd = 0x10000;
    // Nothing plays while the game is held.
    STATLINE_HoldGame();
    before = Rec.plays.size();
    EXPECT_EQ(SOUND_PlayAt(41, 96, near), -1);
    EXPECT_EQ(SOUND_PlayAtCrowd(27, 64, near), -1);
    EXPECT_EQ(SOUND_PlayFlat(73, 32), -1);
    // These wrappers return 0 when held, just as they do after a real play, so 0 does not prove
    // that a sound started. The three above return -1.
    EXPECT_EQ(SOUND_PlayAmbient(127, 26), 0);
    EXPECT_EQ(SOUND_PlayCrowdVoice(-1, 5), 0);
    EXPECT_EQ(SOUND_PlayAimed(100, 57, 0, 0, 0), 0);
    EXPECT_EQ(SOUND_PlayStandVoice(60, 26), 0);
    EXPECT_EQ(Rec.plays.size(), before);
    STATLINE_ReleaseGame();
    SOUND_PlayAimed(100, 57, 0x1234, -20, -1);
    EXPECT_EQ(Rec.positions.back().a, 0x1234);
    EXPECT_EQ(Rec.positions.back().b, -20);
}

TEST_F(GameSound, TrackedVoicesFollowTheBallEveryTick) {
    SoundRecords.tracked[0] = {200, 80};
    SoundRecords.tracked[1] = {201, 10};
    GameArea.ball.pos[2] = 1600;
    SOUND_UpdatePositionalTick();
    ASSERT_EQ(Rec.vols.size(), 2u);
    EXPECT_EQ(Rec.vols[0].a, 40);
    EXPECT_EQ(Rec.vols[1].a, 5);
    GameArea.ball.pos[2] = 800;
    GameArea.ball.pos[0] = 0;
    SOUND_UpdatePositionalTick();
    // Rec.vols is not cleared between ticks: entries 0 and 1 belong to the first tick, so 2 is the
    // first voice of the second. At 800 units it is back to its full base of 80.
    EXPECT_EQ(Rec.vols[2].a, 80);
    EXPECT_EQ(Rec.positions.size(), 4u);
    SoundRecords.tracked[1].handle = -1;
    SOUND_UpdatePositionalTick();
    // A handle of -1 is skipped, so the third tick adds one volume to the four already there.
    EXPECT_EQ(Rec.vols.size(), 5u);
}

TEST_F(GameSound, StandPointsInTheirRanges) {
    for (int32_t i = 0; i < 2000; ++i) {
        int32_t p[3];
        SOUND_RandomStandPoint(p);
        // The points lie in two overlapping strips that form an L, one along x and one along z, so
        // a point passes if it is in either.
        bool left = p[0] >= -4700 && p[0] <= 3500 && p[2] >= -3500 && p[2] <= -500;
        bool right = p[0] >= 500 && p[0] <= 3500 && p[2] >= -3500 && p[2] <= 4700;
        EXPECT_TRUE(left || right) << p[0] << "," << p[2];
        EXPECT_EQ(p[1], 0);
        SOUND_RandomNearPoint(p);
        left = p[0] >= -500 && p[0] <= 2000 && p[2] >= -2000 && p[2] <= -1000;
        right = p[0] >= 1000 && p[0] <= 2000 && p[2] >= -2000 && p[2] <= 500;
        EXPECT_TRUE(left || right) << p[0] << "," << p[2];
    }
    SOUND_PickStandPoint();
    EXPECT_GT(SoundRecords.stand.volume, 0);
    EXPECT_LE(SoundRecords.stand.volume, 64);
    EXPECT_EQ(SoundRecords.stand.elevation, 0);
    Rec.playing = 0x1FFFF | 0x80000000u;   // 17 of the first 24, one beyond
    EXPECT_EQ(SOUND_CountActiveVoices(), 17);
}
