// The game sound heard: the install's generated banks and crowd file played
// through the sound library into the capture backend. A bat's crack near
// the listener is louder than far off; the crowd bed swells as the
// controller level rises.
#include <cmath>

#include "datatool.h"
#include "drivers/sounddriver.h"
#include "fakelib.h"
#include "gamesound/pbp.h"
#include "gamesound/pbpentries.h"
#include "gamesound/pbpsource.h"
#include "mix/soundplay.h"
#include "mix/crowd.h"
#include "mix/effects.h"
#include "mix/sound.h"
#include "mix/soundplay.h"
#include "support/soundlib.h"
#include "support/wait.h"
#include "win/mainwin.h"
#include "win/threads.h"
#include "win/timer.h"

namespace {

struct Heard : GameSound {
    std::vector<ToolEntry> files = GEN_SoundFiles();
    int8_t fxbank = -1, crowdbank = -1;
    void SetUp() override {
        GameSound::SetUp();
        SoundLib = SoundLibDefaults;
        SOUNDTEST_Start(VELMORA_DRIVER_DIR);
        if (HasFatalFailure()) return;
        ASSERT_GE(SNDbankadd(&fxbank, image("ZSNDBANK.GEN").data(), uint32_t(image("ZSNDBANK.GEN").size())), 0);
        ASSERT_GE(SNDbankadd(&crowdbank, image("ZSNDCRWD.GEN").data(), uint32_t(image("ZSNDCRWD.GEN").size())), 0);
        SoundRecords.effectsbank = fxbank;
    }
    void TearDown() override {
        SNDcrowdshutdown();
        SOUNDTEST_Stop();
        GameSound::TearDown();
    }
    ToolBytes &image(const std::string &name) {
        for (ToolEntry &f : files)
            if (f.name == name) return f.data;
        static ToolBytes none;
        return none;
    }
    // The root mean square of the next stretch of what the mixer plays.
    static double loudness(double seconds) {
        std::vector<int16_t> all;
        size_t want = size_t(seconds * 22050) * 2;
        waitfor([&] {
            int16_t buf[4096];
            uint32_t n = iSNDcapture(buf, sizeof buf);
            all.insert(all.end(), buf, buf + n / 2);
            return all.size() >= want;
        });
        double sum = 0;
        for (int16_t v : all) sum += double(v) * v;
        return all.empty() ? 0 : std::sqrt(sum / double(all.size()));
    }
    static void drain() {
        int16_t buf[4096];
        while (iSNDcapture(buf, sizeof buf) > 0) {
        }
    }
};

}  // namespace

TEST_F(Heard, ABatCrackNearAndFar) {
    drain();
    double quiet = loudness(0.2);
    const int32_t near[3] = {0, 0, 400}, far[3] = {0, 0, 6400};
    ASSERT_GE(SOUND_PlayAt(51, 127, near), 0);
    double close = loudness(0.2);
    drain();
    loudness(0.3);
    ASSERT_GE(SOUND_PlayAt(51, 127, far), 0);
    double distant = loudness(0.2);
    EXPECT_LT(quiet, 5.0);
    EXPECT_GT(close, 300.0);
    EXPECT_GT(distant, 20.0);
    EXPECT_GT(close, distant * 3) << close << " " << distant;
    // The umpire's "Out" is heard too.
    drain();
    loudness(0.4);
    ASSERT_GE(SOUND_PlayAt(41, 96, near), 0);
    EXPECT_GT(loudness(0.4), 200.0);
}

TEST_F(Heard, TheCrowdSwellsWithTheControllerLevel) {
    ToolBytes file = GEN_CrowdFile();
    ASSERT_EQ(CROWD_CheckFile(file.data(), uint32_t(file.size())), nullptr);
    ASSERT_EQ(SNDcrowdinit(crowdbank, file.data(), uint32_t(file.size())), 0);
    ASSERT_EQ(SNDcrowdstart(100), 0);
    SNDcrowdcontrol(0);
    waitfor([] { return CrowdEngine.smoothed == 0 && CrowdEngine.level < 120; });
    drain();
    double calm = loudness(0.5);
    SNDcrowdcontrol(511);
    waitfor([] { return CrowdEngine.smoothed == 511; });
    drain();
    double roar = loudness(0.5);
    EXPECT_GT(calm, 100.0);
    EXPECT_GT(roar, calm * 1.3) << calm << " " << roar;
}

namespace {
// The play-by-play heard: a fixture speech set of the data tool, its clips
// chosen by the engine and queued on a sound stream from the archive the
// offset names, as the audio manager queues them from the files.
std::vector<int32_t> Queued;
}  // namespace

TEST_F(Heard, TheCommentarySpeaksItsClipsFromTheirArchives) {
    ToolBytes players = GEN_PlayerFile(1998);
    std::vector<int32_t> only = {PBP_GroupBase(PG_Welcome), PBP_NAMESET[0] + 321};
    std::vector<ToolEntry> set = GEN_SpeechSet(players, &only);
    ASSERT_EQ(set.size(), 3u);
    AudioSettings settings = {65536, 65536, 65536, 65536, 0, 0};
    AudioSettings *savedoptions = AudioOptions;
    AudioOptions = &settings;
    int32_t savedon = CommentaryOn;
    CommentaryOn = 1;
    Queued.clear();
    PbpStream = PbpStreamDefaults;
    PbpStream.idle = [] { return int32_t(1); };
    PbpStream.event = [](int32_t code, int32_t a) {
        if (code == 6 && a != -1) Queued.push_back(a);
    };
    PbpStream.service = [] {};
    PBP_Install();
    PBPC_UseOffsets(set[0].data.data(), uint32_t(set[0].data.size()));

    std::vector<uint8_t> memory(96 * 1024);
    SndPlayOpts o;
    SNDplaysetdef(&o);
    int32_t stream = SNDSTRM_create(&o, 4, 16, memory.data(), uint32_t(memory.size()));
    ASSERT_GE(stream, 0);
    auto hear = [&](std::vector<int32_t> clips) {
        Queued.clear();
        PBP_SetPriority(20);
        for (int32_t c : clips) PBPC_Say(c);
        PBPC_Say(-1);
        PBP_Update(1);
        drain();
        for (int32_t a : Queued) {
            const ToolBytes &archive = (uint32_t(a) >> 31) ? set[1].data : set[2].data;
            SndLockHold hold;
            EXPECT_GE(SNDSTRM_queue(stream, 0, archive.data(), uint32_t(a) & 0x7FFFFFFF, 1), 0);
        }
        std::vector<int16_t> out;
        int16_t buf[4096];
        waitfor([&] {
            iSNDstreamservice();
            for (uint32_t n; (n = iSNDcapture(buf, sizeof buf)) > 0;) out.insert(out.end(), buf, buf + n / 2);
            int32_t st[3] = {};
            SNDSTRM_status(stream, st);
            return st[0] == 0 && out.size() > 4410;
        });
        double sum = 0;
        for (int16_t v : out) sum += double(v) * v;
        return std::make_pair(out.empty() ? 0.0 : std::sqrt(sum / double(out.size())), out.size() / 2);
    };
    auto [spoken, frames] = hear({PBP_GroupBase(PG_Welcome), 0, PBP_NAMESET[0] + 321});
    EXPECT_EQ(Queued.size(), 3u);
    EXPECT_GT(spoken, 200.0) << "the welcome and the name are heard";
    EXPECT_GT(frames, size_t(22050)) << "a second or more of speech";
    auto [silent, quietframes] = hear({PBP_GroupBase(PG_Filler)});   // not in the fixture: the short silence
    EXPECT_LT(silent, 5.0);
    (void)quietframes;

    SNDSTRM_destroy(stream);
    PBP_Uninstall();
    PbpStream = PbpStreamDefaults;
    PBPC_UseOffsets(nullptr, 0);
    CommentaryOn = savedon;
    AudioOptions = savedoptions;
}

// The ball game's set-up names its park, and the game's sound rings on in
// the park's reverb after a crack has ended; with the bus off the crack
// ends in silence. The reverb is the mixer's, heard with 3D sound or
// without.
TEST_F(Heard, TheParksReverbRingsOnAfterACrack) {
    AudioStateRecord saved = AudioState;
    AudioState.soundon = 1;
    AudioState.effectshw = 0;
    const int32_t near[3] = {0, 0, 400};
    struct Case {
        int32_t park;          // -1: the bus left off
        uint8_t sound3d;
        bool rings;
    } cases[] = {{-1, 1, false}, {12, 1, true}, {5, 1, true}, {5, 0, true}, {-1, 0, false}};
    for (const Case &c : cases) {
        settings.sound3d = c.sound3d;
        if (c.park < 0) {
            SNDfxinitbus(0, 0, 0, -1, -1);
        } else {
            SOUND_SetBallpark(c.park);
            EXPECT_EQ(SndFxBuses[0].type, c.park == 12 ? 17 : 13);
        }
        drain();
        loudness(0.3);
        ASSERT_GE(SOUND_PlayAt(51, 127, near), 0);
        waitfor([] { return SNDplayingmask() == 0; });
        drain();   // what follows the crack's last sample
        double after = loudness(0.15);
        if (c.rings)
            EXPECT_GT(after, 20.0) << c.park;
        else
            EXPECT_LT(after, 2.0) << c.park << " " << int(c.sound3d);
    }
    SNDfxinitbus(0, 0, 0, -1, -1);
    AudioState = saved;
}
