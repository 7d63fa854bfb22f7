// The ball game's stadium reverb: bus 0 at full level, the enclosed parks'
// type for 12, 13, 21 and 27 and the open parks' for the rest; the mixer's
// reverb stays heard unless the driver does effects of its own.
#include <gtest/gtest.h>

#include "audio/audio.h"
#include "mix/effects.h"
#include "mix/mixer.h"
#include "mix/sound.h"

namespace {

TEST(StadiumReverb, TypeByParkAndWhoPlaysIt) {
    SndLib = SndLibState{};
    SndLib.initialised = 1;
    iSNDmixinit(MIX_16STEREO, nullptr);
    AudioStateRecord saved = AudioState;
    struct Case {
        int32_t stadium, effectshw, type, softwaresend;
    } cases[] = {{12, 0, 17, 1}, {13, 0, 17, 1}, {21, 0, 17, 1}, {27, 0, 17, 1},
                 {0, 0, 13, 1},  {20, 0, 13, 1}, {32, 0, 13, 1}, {27, 1, 17, 0}};
    for (const Case &c : cases) {
        SNDfxsoftwaresend(1);
        AudioState.soundon = 1;
        AudioState.effectshw = c.effectshw;
        AUDIO_SetStadiumReverb(c.stadium);
        EXPECT_EQ(SndFxBuses[0].type, c.type) << c.stadium;
        EXPECT_EQ(SndFxBuses[0].level, 127) << c.stadium;
        EXPECT_NE(MixHooks.block, nullptr) << c.stadium;
        EXPECT_EQ(SNDfxsoftwaresendon(), c.softwaresend) << c.stadium;
    }
    // Without sound nothing is set up.
    SndFxBuses[0] = SndFxBus{};
    AudioState.soundon = 0;
    AUDIO_SetStadiumReverb(12);
    EXPECT_EQ(SndFxBuses[0].type, 0);
    AudioState = saved;
    MixHooks = MixHooksRecord{};
    SNDfxsoftwaresend(1);
    SndLib = SndLibState{};
}

}  // namespace
