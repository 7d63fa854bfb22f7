// The mixer: start refusals, the step limit, volume ramps and stops, voices
// that run out, and that mixing in blocks of any size gives what one long
// run gives, in both sets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "cmn/cpu.h"
#include "datatool.h"
#include "mix/mixer.h"
#include "support/catcher.h"

namespace {

std::vector<int32_t> Ended;

struct Mixer : testing::Test {
    int32_t savedmmx = CpuFlags.mmx;
    void start(bool integer, int32_t format = MIX_16STEREO) {
        CpuFlags.mmx = integer ? 1 : 0;
        Ended.clear();
        iSNDmixinit(format, [](int32_t ch) { Ended.push_back(ch); });
    }
    void TearDown() override {
        CpuFlags.mmx = savedmmx;
        for (MixVoice &v : MixVoices)
            v.active = 0;
    }
    static MixStartArgs args(int32_t ch, const std::vector<int16_t> &s, uint32_t step = 0x10000, int32_t loopend = 0) {
        MixStartArgs a{};
        a.channel = ch;
        a.format = MIX_16MONO;
        a.compression = MIX_PCM;
        a.playtype = MIX_MEMORY;
        a.data = s.data();
        a.databytes = uint32_t(s.size() * 2);
        a.frames = int32_t(s.size());
        a.loopend = loopend;
        a.left = a.right = 127;
        a.step = step;
        a.quality = 50;
        return a;
    }
    static std::vector<int16_t> fill(int32_t frames) {
        std::vector<int16_t> out(size_t(frames) * 2);
        iSNDmixfill(out.data(), frames);
        return out;
    }
};

TEST_F(Mixer, RefusedStartsLeaveTheVoiceInactive) {
    start(true);
    std::vector<int16_t> s(100, 1000);
    struct Case {
        int32_t format, compression, playtype, loopend;
        const char *message;
    } cases[] = {
        {0, MIX_PCM, MIX_MEMORY, 0, "iSNDmixstart - UNSUPPORTED SAMPLE FORMAT.\n"},
        {MIX_8MONO, MIX_XA, MIX_MEMORY, 0, "iSNDmixstart - MALFORMED SAMPLE.\n"},
        {MIX_16STEREO, MIX_SPEECH, MIX_MEMORY, 0, "iSNDmixstart - MALFORMED SAMPLE.\n"},
        {MIX_16MONO, 3, MIX_MEMORY, 0, "iSNDmixstart - UNSUPPORTED COMPRESSION TYPE.\n"},
        {MIX_16MONO, MIX_PCM, 5, 0, "iSNDmixstart - UNSUPPORTED PLAY TYPE.\n"},
        {MIX_16MONO, MIX_SPEECH, MIX_MEMORY, 50, "iSNDmixstart - CODEC NOT INITED.\n"},
        {MIX_16MONO, MIX_PCM, MIX_REFILL, 0, "iSNDmixstart - CODEC NOT INITED.\n"},
    };
    for (const Case &c : cases) {
        FatalCatcher catcher;
        Ended.clear();
        MixStartArgs a = args(4, s, 0x10000, c.loopend);
        a.format = c.format;
        a.compression = c.compression;
        a.playtype = c.playtype;
        EXPECT_EQ(iSNDmixstart(&a), 0);
        ASSERT_EQ(catcher.count(), 1u) << c.message;
        EXPECT_EQ(catcher.last(), c.message);
        EXPECT_EQ(MixVoices[4].active, 0);
        EXPECT_EQ(Ended, std::vector<int32_t>{4});
    }
    FatalCatcher catcher;
    iSNDmixreinit(0);
    EXPECT_EQ(catcher.last(), "iSNDmixreinit - INVALID OUTPUT FORMAT.\n");
}

TEST_F(Mixer, StepAboveEightPlaysAtEight) {
    start(true);
    std::vector<int16_t> s(4000);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(i * 8);
    MixStartArgs a = args(0, s, 0xC0000);
    iSNDmixstart(&a);
    EXPECT_EQ(MixVoices[0].resampler.step, MIX_MAXSTEP);
    std::vector<int16_t> out = fill(4);
    // Positions 0, 8, 16, 24 at 127/128 of half scale, doubled at output.
    // (The block's last frame weighs with 65535, a unit below.)
    for (int k = 1; k < 4; ++k)
        EXPECT_NEAR(out[size_t(2 * k)], ((64 * k * 32512) >> 16) * 2, k == 3 ? 2 : 0) << k;
}

TEST_F(Mixer, VolumeRampsOneUnitAFrameAndStopFadesIntoTheNextBlock) {
    for (bool integer : {true, false}) {
        start(integer, MIX_16MONO);
        // What 16000 at volume v comes out as in each set.
        auto level = [&](int32_t v) {
            return integer ? ((16000 * v * 256) >> 16) * 2 : int32_t(std::lround(16000.0 * v / 127.0));
        };
        std::vector<int16_t> s(20000, 16000);
        MixStartArgs a = args(2, s, 0x10000, 19999);
        iSNDmixstart(&a);
        iSNDmixvol(2, 0, 0);
        std::vector<int16_t> out(256);
        iSNDmixfill(out.data(), 256);
        // 127 -> 0 lasts 127 frames: frame k is at volume 126 - k.
        for (int k = 0; k < 127; ++k) {
            EXPECT_NEAR(out[size_t(k)], level(126 - k), 1) << integer << " frame " << k;
        }
        for (int k = 127; k < 256; ++k)
            EXPECT_EQ(out[size_t(k)], 0) << k;
        // Back up, then a stop: the fade sounds at the start of the next block.
        iSNDmixvol(2, 127, 127);
        iSNDmixfill(out.data(), 256);
        EXPECT_NEAR(out[200], level(127), 1);
        iSNDmixstop(2);
        EXPECT_EQ(MixVoices[2].active, 0);
        EXPECT_EQ(Ended, std::vector<int32_t>{2});
        iSNDmixfill(out.data(), 256);
        EXPECT_NEAR(out[0], level(126), 1);
        EXPECT_GT(out[100], 0);
        EXPECT_EQ(out[127], 0);
        iSNDmixfill(out.data(), 256);
        EXPECT_EQ(out[0], 0);
    }
}

TEST_F(Mixer, ExhaustedVoiceEndsOnceAndCallsBack) {
    start(false);
    std::vector<int16_t> s(300, 1000);
    MixStartArgs a = args(7, s);
    iSNDmixstart(&a);
    fill(256);
    EXPECT_EQ(MixVoices[7].active, 1);
    fill(256);   // frames 256..299, then silence: the fetch still answered 1
    EXPECT_EQ(MixVoices[7].active, 1);
    fill(256);
    EXPECT_EQ(MixVoices[7].active, 0);
    fill(256);
    EXPECT_EQ(Ended, std::vector<int32_t>{7});
}

// A ramp signal resampled and mixed with voices of every decoder kind: the
// output of one fill of many frames equals fills of odd sizes.
std::vector<int16_t> mixrun(bool integer, const std::vector<int32_t> &sizes) {
    CpuFlags.mmx = integer ? 1 : 0;
    iSNDmixinit(MIX_16STEREO, nullptr);
    static std::vector<int16_t> pcm, tone;
    static ToolBytes xa;
    pcm.resize(30000);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t((int32_t(i) * 7) % 20000 - 10000);
    tone = TOOL_Tone(700, 22050, 30000, 9000);
    xa = TOOL_EncodeXa(tone.data(), 30000, 1);
    MixStartArgs a{};
    a.channel = 0, a.format = MIX_16MONO, a.playtype = MIX_MEMORY, a.data = pcm.data();
    a.databytes = 60000, a.frames = 30000, a.left = 100, a.right = 60, a.step = 0x8000, a.quality = 50;
    iSNDmixstart(&a);
    a.channel = 1, a.step = 0x10000 * 22050 / 44100 + 77, a.quality = 10;   // point resampler in the float set
    iSNDmixstart(&a);
    a.channel = 2, a.compression = MIX_XA, a.data = xa.data(), a.databytes = uint32_t(xa.size()), a.step = 0x17000;
    a.quality = 80;
    iSNDmixstart(&a);
    std::vector<int16_t> out;
    int32_t at = 0;
    for (int32_t n : sizes) {
        if (at == 300)
            iSNDmixvol(0, 20, 127);   // a ramp in the middle
        std::vector<int16_t> part(size_t(n) * 2);
        iSNDmixfill(part.data(), n);
        out.insert(out.end(), part.begin(), part.end());
        at += n;
    }
    for (MixVoice &v : MixVoices)
        v.active = 0;
    return out;
}

TEST_F(Mixer, ManyBlocksEqualOneLongRun) {
    // The integer interpolators weigh a block's last frame their own way,
    // a unit or two apart; every other frame is the same whatever the blocks.
    auto blockends = [](const std::vector<int32_t> &sizes) {
        std::vector<bool> end;
        for (int32_t n : sizes)
            for (int32_t k = 0; k < n; ++k)
                end.push_back(k % MIX_BLOCK == MIX_BLOCK - 1 || k == n - 1);
        return end;
    };
    const std::vector<int32_t> whole = {300, 1700}, parts = {300, 1, 255, 3, 256, 90, 512, 17, 333, 233};
    std::vector<bool> e1 = blockends(whole), e2 = blockends(parts);
    for (bool integer : {true, false}) {
        std::vector<int16_t> one = mixrun(integer, whole);
        std::vector<int16_t> many = mixrun(integer, parts);
        ASSERT_EQ(one.size(), many.size());
        for (size_t i = 0; i < one.size(); ++i) {
            if (integer && (e1[i / 2] || e2[i / 2]))
                ASSERT_NEAR(one[i], many[i], 6) << "sample " << i;
            else
                ASSERT_EQ(one[i], many[i]) << integer << " sample " << i;
        }
        int32_t loud = 0;
        for (int16_t v : one)
            loud = std::max<int32_t>(loud, std::abs(v));
        EXPECT_GT(loud, 5000);
    }
    // The two sets map loudness the same way, within rounding.
    std::vector<int16_t> i = mixrun(true, {2000}), f = mixrun(false, {2000});
    for (size_t k = 0; k < 600; k += 2)
        EXPECT_NEAR(i[k], f[k], 1500) << k;
}

}  // namespace
