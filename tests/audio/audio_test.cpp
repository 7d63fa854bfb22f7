// The audio manager over the sound library, the driver's capture backend
// and the install's generated sound files: start-up, the front-end bank and
// its click, the menu music from the music folder, the volume formulas and
// the bank and stream bookkeeping.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "audio/audio.h"
#include "cmn/bytes.h"
#include "cmn/memory.h"
#include "datatool.h"
#include "mix/sound.h"
#include "mix/soundplay.h"
#include "support/catcher.h"
#include "support/tempfolder.h"
#include "support/wait.h"
#include "win/async.h"
#include "win/filedev.h"
#include "win/files.h"
#include "win/mainwin.h"
#include "win/threads.h"
#include "win/timer.h"

namespace {

// The generated sound files, made once: synthesis is slow under the sanitizers.
const std::vector<ToolEntry> &soundfiles() {
    static const std::vector<ToolEntry> files = GEN_SoundFiles();
    return files;
}

struct Manager : testing::Test {
    TempFolder t;
    AudioSettings settings{65536, 65536, 65536, 65536, 0, 1};
    AudioSettings *saved = AudioOptions;
    void SetUp() override {
        initthreads();
        ASSERT_NE(initdefaultmem(), 0u);
        initfiletable(0);
        ASSERT_EQ(FILE_init(0, 0), 1);
        setenv("VELMORA_AUDIO", "capture", 1);
        ASSERT_TRUE(plat_selectwindowbackend("headless"));
        ASSERT_NE(openmainwindow(640, 480, 0), 0u);
        inittimer(100);
        SNDsetdriverfolder(VELMORA_DRIVER_DIR);
        for (const ToolEntry &f : soundfiles())
            t.write((f.name.find(".ASF") != std::string::npos ? "Music/" : "Sfx/") + f.name, f.data);
        AUDIO_SetFolders(t.path("Sfx").c_str(), t.path("Music").c_str(), t.path("Speech").c_str());
        AudioOptions = &settings;
        CommentaryOn = 1;
        AudioState = AudioStateRecord{0, 0, 0, -1, nullptr, -1, 0, 0, {}, {}, nullptr, 0, -1, nullptr, -1, -1};
    }
    void TearDown() override {
        AUDIO_Event(2);
        AUDIO_Event(4);
        SNDrestore();
        delasync();
        stoptimer();
        AudioFocusRoutine = nullptr;
        closemainwindow();
        FILE_shutdown();
        closefiletable();
        deinitmem();
        AudioOptions = saved;
    }
    // Loudest sample captured over a while, running the manager's service.
    static int32_t loudness(int32_t ticks) {
        int32_t loud = 0;
        uint32_t until = TimerTicks.load() + uint32_t(ticks);
        int16_t buf[4096];
        while (TimerTicks.load() < until) {
            AUDIO_Service();
            for (uint32_t n; (n = iSNDcapture(buf, sizeof buf)) > 0;)
                for (uint32_t i = 0; i < n / 2; ++i)
                    loud = std::max<int32_t>(loud, std::abs(buf[i]));
            waitticks(1);
        }
        return loud;
    }
};

TEST_F(Manager, ClicksAndMenuMusicFromTheInstall) {
    AUDIO_Init();
    ASSERT_EQ(AudioState.soundon, 1);
    EXPECT_EQ(SndLib.maxvoices, 24);
    EXPECT_EQ(AudioState.play.fxlevel0, 0);
    AUDIO_Event(3, 1);   // the front-end bank
    ASSERT_GE(AudioState.bank, 0);
    EXPECT_NE(AudioState.bankcopy, nullptr);
    EXPECT_LT(loudness(10), 50);   // nothing plays yet
    AUDIO_Event(1007);   // select: a two-note click of a quarter second
    EXPECT_GT(loudness(40), 2000);
    EXPECT_EQ(SNDplayingmask(), 0u);   // and it is over
    // The menu music: the stream opens and the first track plays.
    AUDIO_Event(1015);
    EXPECT_EQ(AUDIO_SpeechStreamOpen(), 1);
    EXPECT_EQ(AudioState.menumusic, 1);
    EXPECT_EQ(settings.musictrack, 2);   // bit 0 was 1: "ZXMENU.ASF", and the toggle moved on
    EXPECT_GT(loudness(60), 2000);
    EXPECT_EQ(AUDIO_SpeechIdle(), 0);   // a request is queued
    settings.commentary = 0;
    EXPECT_EQ(AUDIO_SpeechIdle(), -1);
    // Closing fades for two seconds' worth at most and frees the buffer.
    uint32_t before = TimerTicks.load();
    AUDIO_Event(1016);
    EXPECT_LT(TimerTicks.load() - before, 400u);
    EXPECT_EQ(AUDIO_SpeechStreamOpen(), 0);
    EXPECT_EQ(AudioState.streambuffer, nullptr);
    // Freeing the bank twice removes nothing else: the field says none.
    AUDIO_Event(4);
    EXPECT_EQ(AudioState.bank, -1);
    int8_t other = -1;
    ToolBytes effects = soundfiles()[1].data;   // the library writes the patch flags
    EXPECT_GE(SNDbankadd(&other, effects.data(), uint32_t(effects.size())), 0);
    AUDIO_Event(4);
    EXPECT_EQ(iSNDvalidbank(other), 0);
    cSNDbankremove(other);
}

TEST_F(Manager, TheTracksAlternateAndAMissingOneIsSkipped) {
    AUDIO_Init();
    settings.musictrack = 0;   // "ZXMENU2.ASF" first
    std::remove(t.nativepath("Music/ZXMENU.ASF").c_str());
    AUDIO_Event(1015);
    EXPECT_EQ(settings.musictrack, 1);
    int32_t status[3];
    SNDSTRM_status(AudioState.stream, status);
    EXPECT_EQ(status[0], 1);
    // Next turn: the missing track queues nothing, the toggle still moves.
    AUDIO_Event(1015);
    EXPECT_EQ(settings.musictrack, 2);
    SNDSTRM_status(AudioState.stream, status);
    EXPECT_EQ(status[0], 0);
}

// A damaged or empty bank file is named with its fault and left out; the
// rest of the sound goes on.
TEST_F(Manager, ADamagedOrEmptyBankIsNamedAndLeftOut) {
    AUDIO_Init();
    ToolBytes damaged = soundfiles()[0].data;
    damaged[4] = 3;   // the version
    struct Case {
        ToolBytes bytes;
        const char *fault;
    } cases[] = {{damaged, "its version 3 is not one this game reads (2 or 4)"}, {{}, "it is empty, 0 bytes"}};
    for (const Case &c : cases) {
        t.write("Sfx/ZSNDFRNT.GEN", c.bytes);
        FatalCatcher catcher;
        testing::internal::CaptureStderr();
        AUDIO_Event(3, 1);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(catcher.count(), 0u) << c.fault;
        EXPECT_EQ(AudioState.bank, -1) << c.fault;
        EXPECT_EQ(said, "velmora: warning: the sound bank " + t.nativepath("Sfx/ZSNDFRNT.GEN") + " is refused (" +
                            c.fault + "); its sounds are left out\n");
        AUDIO_Event(1007);   // no click to play, and nothing breaks
    }
    AUDIO_Event(1015);
    EXPECT_GT(loudness(60), 2000);   // the music plays all the same
}

// Every one-shot sound of the generated banks ends in silence, so none
// clicks where it stops (a looped one runs on into its start).
TEST(GeneratedSounds, OneShotSamplesEndInSilence) {
    int32_t checked = 0;
    for (const ToolEntry &f : soundfiles()) {
        if (f.name.find(".GEN") == std::string::npos)
            continue;
        const uint8_t *image = f.data.data(), *end = image + get_le32(image + 8);
        for (uint32_t i = 0; i < get_le16(image + 6); ++i) {
            uint32_t at = 12 + 4 * i, offset = get_le32(image + at);
            if (!offset)
                continue;
            const uint8_t *p = image + at + offset + 4;
            SndTag tag;
            while (iSNDnexttag(&p, end, &tag) != 0xFF) {
                if (tag.tag != 0xFD)
                    continue;
                SndSample s;
                iSNDreadsample(p, end, &s);
                if (s.loopend >= 0)
                    continue;
                ASSERT_EQ(s.bits, 16);
                const uint8_t *data = image + s.dataoffset;
                int32_t peak = 0, tail = 0;
                for (int32_t n = 0; n < s.count; ++n) {
                    int32_t v = std::abs(int16_t(get_le16(data + 2 * n)));
                    peak = std::max(peak, v);
                    if (n >= s.count - 22)   // the last millisecond
                        tail = std::max(tail, v);
                }
                EXPECT_LE(tail, peak / 100) << f.name << " patch " << i;
                ++checked;
            }
        }
    }
    EXPECT_GE(checked, 10);
}

TEST(AudioVolumes, Formulas) {
    AudioSettings s{65536, 65536, 65536, 65536, 0, 0};
    AudioSettings *saved = AudioOptions;
    AudioOptions = &s;
    EXPECT_EQ(AUDIO_EffectsVolume(64), 64);
    EXPECT_EQ(AUDIO_MusicVolume(), 70 * 5 / 8);
    EXPECT_EQ(AUDIO_CommentaryVolume(), 48);
    EXPECT_EQ(AUDIO_CrowdVolume(), 28);
    s.sound3d = 1;
    EXPECT_EQ(AUDIO_CrowdVolume(), 18);
    s = {32768, 13107, 1000, 0, 0, 0};
    EXPECT_EQ(AUDIO_EffectsVolume(64), (1000 * 64) >> 16);
    EXPECT_EQ(AUDIO_MusicVolume(), 35 * 5 / 8);
    EXPECT_EQ(AUDIO_CommentaryVolume(), 0);
    EXPECT_EQ(AUDIO_CrowdVolume(), ((13107 * 56) >> 16) / 2);
    AudioOptions = saved;
}

TEST(AudioManager, NoDeviceLeavesSoundOff) {
    initthreads();
    setenv("VELMORA_AUDIO", "none", 1);
    ASSERT_TRUE(plat_selectwindowbackend("headless"));
    ASSERT_NE(openmainwindow(640, 480, 0), 0u);
    SNDsetdriverfolder(VELMORA_DRIVER_DIR);
    AudioState.soundon = 0;
    AUDIO_Init();
    EXPECT_EQ(AudioState.soundon, 0);
    AUDIO_Event(1007);   // nothing plays and nothing breaks
    AUDIO_Event(1015);
    EXPECT_EQ(AUDIO_SpeechStreamOpen(), 0);
    EXPECT_EQ(AUDIO_ClipBankRequest("X:\\none.big", nullptr), -1);
    iSNDunloaddll();
    closemainwindow();
    unsetenv("VELMORA_AUDIO");
}

}  // namespace
