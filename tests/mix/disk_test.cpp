// A generated tone through the whole road to a real output backend: the
// library mixes it, the driver library hands it to SDL, and SDL's disk
// driver writes what it would have played to a file that the test reads back.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "datatool.h"
#include "drivers/sounddriver.h"
#include "mix/mixer.h"
#include "mix/sound.h"
#include "support/tempfolder.h"
#include "win/mainwin.h"
#include "win/threads.h"
#include "win/timer.h"

// SDL keeps a few small blocks of its audio set-up until the process ends.
extern "C" const char *__lsan_default_suppressions() { return "leak:libSDL2\n"; }

namespace {

TEST(SdlDiskAudio, ToneComesOutOfTheDevice) {
    TempFolder folder;
    std::string file = folder.nativepath("out.raw");
    setenv("VELMORA_AUDIO", "sdl", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    initthreads();
    ASSERT_TRUE(plat_selectwindowbackend("headless"));
    ASSERT_NE(openmainwindow(640, 480, 0), 0u);
    inittimer(100);
    SNDsetdriverfolder(VELMORA_DRIVER_DIR);
    ASSERT_EQ(SNDinit(SNDCAP_16STEREO | SNDCAP_22050, 0), 0);

    std::vector<int16_t> tone = TOOL_Tone(441, 22050, 2000, 12000);
    {
        SndLockHold hold;
        SndChannels[0] = SndChannel{22050, 16, 1, 0, SND_MIXPAN, 1, 0, 0, 0, 0, 2000};
        MixStartArgs a{};
        a.channel = 0, a.format = MIX_16MONO, a.playtype = MIX_MEMORY, a.data = tone.data();
        a.databytes = 4000, a.frames = 2000, a.loopend = 1999, a.left = a.right = 127;
        a.step = iSNDpitchstep(0x1000, 22050, iSNDoutputrate());
        a.quality = 50;
        iSNDmixstart(&a);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(SNDrestore(), 0);
    stoptimer();
    closemainwindow();

    std::ifstream in(file, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> s(raw.size() / 2);
    memcpy(s.data(), raw.data(), s.size() * 2);
    ASSERT_GT(s.size(), 22050u / 2) << "less than half a second was written";
    // Left side: find the tone, then count its rising zero crossings over a second's worth.
    size_t first = 0;
    while (first < s.size() && s[first] == 0)
        first += 2;
    ASSERT_LT(first + 22050, s.size());
    int32_t crossings = 0, loud = 0;
    for (size_t i = first + 2; i < first + 22050; i += 2) {   // 11025 frames: half a second
        if (s[i - 2] < 0 && s[i] >= 0)
            ++crossings;
        loud = std::max<int32_t>(loud, std::abs(s[i]));
        EXPECT_EQ(s[i], s[i + 1]);
    }
    EXPECT_NEAR(crossings, 220, 2);   // 441 Hz for half a second
    EXPECT_NEAR(loud, 12000, 250);
    unsetenv("VELMORA_AUDIO");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
