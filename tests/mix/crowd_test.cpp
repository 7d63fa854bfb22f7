// The crowd engine over the sound library and the capture backend: the
// crowd file's checks, the calls out of order, the loops started, paused
// and resumed, events and their caps, and the level's two shares.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "datatool.h"
#include "drivers/sounddriver.h"
#include "mix/crowd.h"
#include "mix/sound.h"
#include "mix/soundplay.h"
#include "support/catcher.h"
#include "support/soundlib.h"
#include "win/mainwin.h"
#include "win/threads.h"
#include "win/timer.h"

namespace {

// Two loops of a crowd bank whose volume rises with the level and whose
// bend is flat; event 0 boosts, event 1 plays patch 2 once.
ToolCrowd twoloops(uint8_t share) {
    ToolCrowd c;
    c.share = share;
    c.lowbase = 50, c.highbase = 300;
    c.patch[0] = 0, c.patch[3] = 1;
    for (int32_t i : {0, 3}) {
        // Dividing by 4 spreads the 512 levels over volumes 0 to 127, the whole positive range of
        // int8_t: level 400 gives volume 100.
        for (int32_t k = 0; k < 512; ++k) c.volume[i].push_back(int8_t(k / 4)), c.bend[i].push_back(64);
    }
    c.events[0] = {1, -1, 200, 400, 0x40000, 100};
    c.events[1] = {1, 2, 10, 20, 0x10000, 50};
    return c;
}

// The wave is a sawtooth with a period of 50 frames, from -5000 to 4800, stored low byte first.
// The loop end is the last frame itself, so 2000 frames loop over 0 to 1999.
ToolSampleData hum(int32_t frames) {
    ToolSampleData s;
    s.frames = frames;
    s.loopstart = 0, s.loopend = frames - 1;
    for (int32_t i = 0; i < frames; ++i) {
        int16_t v = int16_t((i % 50) * 200 - 5000);
        s.data.push_back(uint8_t(uint16_t(v))), s.data.push_back(uint8_t(uint16_t(v) >> 8));
    }
    return s;
}

struct Crowd : testing::Test {
    // Both images belong to the fixture, so their bytes outlast SetUp and start() and are still
    // there while TearDown shuts down the engine and the library.
    ToolBytes bankimage, file;
    int8_t bank = -1;
    void SetUp() override {
        SOUNDTEST_Start(VELMORA_DRIVER_DIR);
        if (HasFatalFailure()) return;
        std::vector<ToolPatch> patches(3);
        std::vector<ToolSampleData> samples = {hum(2000), hum(3000), hum(500)};
        for (int32_t i = 0; i < 3; ++i) patches[size_t(i)].sample(i, samples[size_t(i)]);
        samples[2].loopstart = samples[2].loopend = -1;
        // Patch 2 was filled while sample 2 still had its loop, so it is emptied and filled again
        // once the loop points are -1. That makes it the one-shot that event 1 plays.
        patches[2] = ToolPatch{};
        patches[2].sample(2, samples[2]);
        bankimage = TOOL_WriteBank(patches, samples);
        ASSERT_GE(SNDbankadd(&bank, bankimage.data(), uint32_t(bankimage.size())), 0);
    }
    void TearDown() override {
        shutdown();
        SOUNDTEST_Stop();
    }
    // Set up and started on the test's thread alone: the server's client is
    // taken out, and the test runs the engine's ticks itself.
    void start(uint8_t share, int32_t vol = 100) {
        file = TOOL_WriteCrowdFile(twoloops(share));
        ASSERT_EQ(SNDcrowdinit(bank, file.data(), uint32_t(file.size())), 0);
        // The client goes out before the start, so no tick of the server's reaches the started
        // crowd and the tick counts in the tests are exact.
        iSNDserverremove100hzclient(iSNDcrowdtick);
        ASSERT_EQ(SNDcrowdstart(vol), 0);
    }
    // The client goes back before the shut-down takes it out.
    static void shutdown() {
        // The check lets a test shut the crowd down itself before TearDown calls this again, and
        // covers tests that never set it up.
        if (CrowdEngine.state != 0) {
            iSNDserveradd100hzclient(iSNDcrowdtick);
            SNDcrowdshutdown();
        }
    }
    static void ticks(int32_t n) {
        for (int32_t i = 0; i < n; ++i) iSNDcrowdtick();
    }
};

}  // namespace

TEST(CrowdFile, ChecksBeforeUse) {
    ToolBytes good = TOOL_WriteCrowdFile(twoloops(50));
    EXPECT_EQ(CROWD_CheckFile(good.data(), uint32_t(good.size())), nullptr);
    // Each case changes a fresh copy of the good file, and fault is only a piece of the expected
    // message. The curve cases hit tables of four bytes per loop: 296 + 12 is loop 3 in the volume
    // table, 328 is loop 0 in the bend table. Start event 5 is in range but not defined, while 16
    // is past the last event.
    struct Case {
        const char *name;
        std::function<void(ToolBytes &)> spoil;
        std::string fault;
    } cases[] = {
        {"short", [](ToolBytes &b) { b.resize(300); }, "shorter"},
        {"magic", [](ToolBytes &b) { b[0] = 'X'; }, "not a crowd file"},
        {"version", [](ToolBytes &b) { b[4] = 1; }, "version 2"},
        {"share", [](ToolBytes &b) { b[7] = 101; }, "share"},
        {"start event", [](ToolBytes &b) { b[6] = 5; }, "start event"},
        {"start event range", [](ToolBytes &b) { b[6] = 16; }, "start event"},
        {"volume curve", [](ToolBytes &b) { b[296 + 12 + 2] = 0x10; }, "volume curve of loop 3"},
        {"bend curve", [](ToolBytes &b) { b[328 + 3] = 0x80; }, "bend curve of loop 0"},
        {"cut short", [](ToolBytes &b) { b.resize(b.size() - 1); }, "curve"},
    };
    for (const Case &c : cases) {
        ToolBytes b = good;
        c.spoil(b);
        const char *why = CROWD_CheckFile(b.data(), uint32_t(b.size()));
        ASSERT_NE(why, nullptr) << c.name;
        EXPECT_NE(std::string(why).find(c.fault), std::string::npos) << c.name << ": " << why;
    }
    // A loop without a patch needs no curves.
    ToolCrowd none;
    // The start event has to be a defined one even when there are no loops, so event 0 is defined
    // here. The 360 bytes end right after the bend table: 328 + 8 * 4.
    none.events[0].defined = 1;
    ToolBytes bare = TOOL_WriteCrowdFile(none);
    EXPECT_EQ(bare.size(), 360u);
    EXPECT_EQ(CROWD_CheckFile(bare.data(), 360), nullptr);
}

TEST_F(Crowd, CallsOutOfOrderAreReported) {
    FatalCatcher catcher;
    EXPECT_EQ(SNDcrowdstart(100), SND_ORDER);
    EXPECT_EQ(catcher.last(), "SNDcrowdstart - CALLED OUT OF ORDER.\n");
    EXPECT_EQ(SNDcrowdevent(0), SND_ORDER);
    EXPECT_EQ(SNDcrowdpause(10), SND_ORDER);
    EXPECT_EQ(catcher.last(), "SNDcrowdpause - CALLED OUT OF ORDER.\n");
    EXPECT_EQ(SNDcrowdresume(10), SND_ORDER);
    EXPECT_EQ(catcher.last(), "SNDcrowdresume - CALLED OUT OF ORDER.\n");
    EXPECT_EQ(SNDcrowdstop(), SND_ORDER);
    ToolBytes bad = TOOL_WriteCrowdFile(twoloops(50));
    bad[0] = 'Q';
    EXPECT_EQ(SNDcrowdinit(bank, bad.data(), uint32_t(bad.size())), SND_INVALID);
    EXPECT_EQ(catcher.last(), "SNDcrowdinit - CROWD FILE ID INCORRECT.\n");
    // The first byte is put right again so that the check gets past the id and stops at the
    // version.
    bad[0] = 'C', bad[4] = 3;
    EXPECT_EQ(SNDcrowdinit(bank, bad.data(), uint32_t(bad.size())), SND_INVALID);
    EXPECT_EQ(catcher.last(), "SNDcrowdinit - CROWD FILE VERSION INCORRECT.\n");
    EXPECT_EQ(CrowdEngine.state, 0);   // a bad file leaves the crowd silent
    start(50);
    ToolBytes again = TOOL_WriteCrowdFile(twoloops(50));
    EXPECT_EQ(SNDcrowdinit(bank, again.data(), uint32_t(again.size())), SND_ORDER);
    EXPECT_EQ(catcher.last(), "SNDcrowdinit - CROWD ALREADY SET UP.\n");
    // Each value refused from here on, apart from the undefined event 7, is the first one past its
    // range: events end at 15, levels at 511 and volumes at 127.
    EXPECT_EQ(SNDcrowdevent(16), SND_INVALID);
    EXPECT_EQ(catcher.last(), "SNDcrowdevent - CROWD EVENT 16 OUT OF RANGE.\n");
    EXPECT_EQ(SNDcrowdevent(7), SND_INVALID);   // not defined: no message
    EXPECT_EQ(SNDcrowdcontrol(512), SND_INVALID);
    EXPECT_EQ(catcher.last(), "SNDcrowdcontrol - controllerlevel OF 512 OUT OF RANGE.\n");
    EXPECT_EQ(SNDcrowdvol(128), SND_INVALID);
    EXPECT_EQ(catcher.last(), "SNDcrowdvol - VOL OF 128 OUT OF RANGE.\n");
}

TEST_F(Crowd, StartEventsAndCaps) {
    start(50);
    // The state numbers seen in these tests are 0 for not set up, 1 for set up but stopped, 2 for
    // playing, 3 for paused and 4 for fading out towards the pause.
    EXPECT_EQ(CrowdEngine.state, 2);
    EXPECT_GE(CrowdEngine.loops[0], 0);
    EXPECT_EQ(CrowdEngine.loops[1], -1);
    EXPECT_GE(CrowdEngine.loops[3], 0);
    // Two loops sound, but the count reaches to the highest slot with a patch: slot 3 makes it 4,
    // with slots 1 and 2 left at -1.
    EXPECT_EQ(CrowdEngine.used, 4);
    EXPECT_EQ(CrowdEngine.phase, 0);   // the start event was raised
    // Targets, excitement and volume carry 16 fraction bits; the 200 comes from event 0.
    EXPECT_EQ(CrowdEngine.target, 200 << 16);
    ticks(60);
    EXPECT_GT(CrowdEngine.level, 0);
    // The low five bits of a loop's handle pick its bit in the mask of playing voices.
    EXPECT_NE(SNDplayingmask() & (1u << (CrowdEngine.loops[0] & 31)), 0u);
    // An event whose cap is not above the excitement plays only its patch.
    int32_t target = CrowdEngine.target, phase = CrowdEngine.phase;
    int32_t voices = __builtin_popcount(SNDplayingmask());
    ASSERT_GT(CrowdEngine.excitement, 20 << 16);
    EXPECT_EQ(SNDcrowdevent(1), 0);
    EXPECT_EQ(CrowdEngine.target, target);
    EXPECT_EQ(CrowdEngine.phase, phase);
    EXPECT_EQ(__builtin_popcount(SNDplayingmask()), voices + 1);
    EXPECT_EQ(SNDcrowdstop(), 0);
    EXPECT_EQ(CrowdEngine.state, 1);
    EXPECT_EQ(CrowdEngine.loops[0], -1);
}

TEST_F(Crowd, PauseOverTwoHundredTicksStopsTheLoopsAndResumeFadesIn) {
    start(50, 100);
    ASSERT_EQ(SNDcrowdpause(200), 0);
    EXPECT_EQ(CrowdEngine.state, 4);
    ticks(199);
    EXPECT_EQ(CrowdEngine.state, 4);
    EXPECT_GE(CrowdEngine.loops[0], 0);
    // Together with the 199 ticks before, this makes 201, one more than the fade length, so the
    // test does not depend on which of the last two ticks ends the fade.
    ticks(2);
    EXPECT_EQ(CrowdEngine.state, 3);
    EXPECT_EQ(CrowdEngine.loops[0], -1);
    EXPECT_EQ(CrowdEngine.volume, 0);
    // While paused a new volume is only kept for the resume.
    EXPECT_EQ(SNDcrowdvol(80), 0);
    EXPECT_EQ(CrowdEngine.volume, 0);
    ASSERT_EQ(SNDcrowdresume(100), 0);
    EXPECT_EQ(CrowdEngine.state, 2);
    EXPECT_GE(CrowdEngine.loops[0], 0);
    // Half of the 100 ticks should bring the volume to about half of 80, hence the bounds of 30
    // and 50 around 40.
    ticks(50);
    EXPECT_GT(CrowdEngine.volume, 30 << 16);
    EXPECT_LT(CrowdEngine.volume, 50 << 16);
    // After 110 ticks the fade is over and must rest exactly on the 80 set during the pause, not
    // on the 100 given at the start.
    ticks(60);
    EXPECT_EQ(CrowdEngine.volume, 80 << 16);
}

TEST_F(Crowd, ControllerSharesOfNoneAndAll) {
    for (uint8_t share : {uint8_t(0), uint8_t(100)}) {
        SCOPED_TRACE(int(share));
        start(share);
        SNDcrowdcontrol(400);
        ticks(150);
        int32_t excitement = CrowdEngine.excitement >> 16;
        // The level is a whole number while the excitement has 16 fraction bits, hence the shift
        // above. With share 0 the controller has no effect on the level, and with share 100 it
        // alone decides it.
        EXPECT_EQ(CrowdEngine.level, share == 0 ? excitement : 400);
        EXPECT_EQ(CrowdEngine.smoothed, 400);
        // The next round calls SNDcrowdinit again, which is refused with SND_ORDER unless the
        // state is back at 0.
        shutdown();
        EXPECT_EQ(CrowdEngine.state, 0);
    }
}
