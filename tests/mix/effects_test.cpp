// The effect bus and its reverb: the send a voice gets from its scale, its
// level and the master level, groups, the calls' refusals, the bus at rest
// after 500 blocks without a send, the delay lines' primes and delay, the
// chain against a double model, both stage sets against each other, and the
// driver's direction vector.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cmn/cpu.h"
#include "mix/effects.h"
#include "mix/mixer.h"
#include "mix/sound.h"
#include "mix/soundplay.h"
#include "support/catcher.h"

namespace {

struct Effects : testing::Test {
    int32_t savedmmx = CpuFlags.mmx;
    void start(bool integer) {
        CpuFlags.mmx = integer ? 1 : 0;
        SndLib = SndLibState{};
        SndLib.initialised = 1;
        SndLib.maxvoices = 32;
        for (SndVoice &v : SndVoices) v = SndVoice{};
        iSNDmixinit(MIX_16STEREO, nullptr);
    }
    void TearDown() override {
        CpuFlags.mmx = savedmmx;
        for (MixVoice &v : MixVoices) v.active = 0;
        MixHooks = MixHooksRecord{};
        SNDfxsoftwaresend(1);
        SndLib = SndLibState{};
        SndFxBusLevel = 0;
    }
    // Voice n playing (state 1) with a handle, a send scale and a group, and
    // a mixer voice of a constant sample.
    std::vector<int16_t> samples = std::vector<int16_t>(200000, 8000);
    int32_t voice(int32_t n, int32_t scale, uint8_t group = 0, uint8_t state = 1) {
        SndVoice &v = SndVoices[n];
        v.state = state;
        v.handle = 0x100 | n;
        v.sendscale = uint8_t(scale);
        v.group = group;
        v.fxlevel0 = 127;
        MixStartArgs a{};
        a.channel = n;
        a.format = MIX_16MONO;
        a.compression = MIX_PCM;
        a.playtype = MIX_MEMORY;
        a.data = samples.data();
        a.databytes = uint32_t(samples.size() * 2);
        a.frames = int32_t(samples.size());
        a.left = a.right = 100;
        a.step = 0x10000;
        a.quality = 0;
        iSNDmixstart(&a);
        return v.handle;
    }
};

TEST_F(Effects, SendIsScaleTimesLevelTimesMasterLevel) {
    struct Case {
        int32_t scale, level, master, send;
    } cases[] = {{127, 127, 127, 127}, {100, 127, 127, 100}, {64, 64, 127, 32}, {127, 127, 0, 0}, {127, 1, 127, 1}};
    start(true);
    for (const Case &c : cases) {
        ASSERT_EQ(SNDfxmasterlevel(0, c.master), 0);
        int32_t h = voice(3, c.scale);
        ASSERT_EQ(SNDfxlevel(h, 0, c.level), 0);
        EXPECT_EQ(MixVoices[3].send, c.send) << c.scale << " " << c.level << " " << c.master;
        EXPECT_EQ(SndVoices[3].fxlevel0, c.level);
        // The send volume follows the voice's volume: half the targets' sum, scaled.
        EXPECT_EQ(MixVoices[3].sendvolume, 100 * c.send >> 7);
    }
}

TEST_F(Effects, AGroupChangesItsPlayingVoicesOnly) {
    start(true);
    SNDfxmasterlevel(0, 127);
    int32_t h = voice(1, 127, 3);
    voice(2, 127, 3);
    voice(5, 127, 3, 2);   // finished, held for its group
    voice(4, 127, 0);
    voice(6, 127, 2);
    ASSERT_EQ(SNDfxlevel(h, 0, 40), 0);
    struct Expect {
        int32_t voice, level;
    } expect[] = {{1, 40}, {2, 40}, {5, 127}, {4, 127}, {6, 127}};
    for (const Expect &e : expect) EXPECT_EQ(SndVoices[e.voice].fxlevel0, e.level) << e.voice;
    // Master level changes re-apply every voice's own level.
    ASSERT_EQ(SNDfxmasterlevel(0, 64), 0);
    EXPECT_EQ(MixVoices[1].send, 127 * 40 * 64 / 16129);
    EXPECT_EQ(MixVoices[4].send, 127 * 127 * 64 / 16129);
}

TEST_F(Effects, RefusalsAndReports) {
    SndLib = SndLibState{};
    EXPECT_EQ(SNDfxlevel(0x101, 0, 10), SND_NOTINIT);
    start(true);
    EXPECT_EQ(SNDfxlevel(0x155, 0, 10), SND_INVALID);
    int32_t h = voice(2, 127);
    FatalCatcher catcher;
    struct Case {
        int32_t bus, level;
        const char *message;
        int32_t stored;
    } cases[] = {{1, 50, "SNDfxlevel - BUS OF 1 OUT OF RANGE.\n", 50},
                 {0, 200, "SNDfxlevel - LEVEL OF 200 OUT OF RANGE.\n", 127},
                 {0, -3, "SNDfxlevel - LEVEL OF -3 OUT OF RANGE.\n", 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(SNDfxlevel(h, c.bus, c.level), 0) << c.message;
        EXPECT_EQ(catcher.last(), c.message);
        EXPECT_EQ(SndVoices[2].fxlevel0, c.stored) << "the call goes on";
    }
    EXPECT_EQ(SNDfxinitbus(2, 100, 13, -1, -1), SND_INVALID);
    EXPECT_EQ(catcher.last(), "SNDfxinitbus - 2 IS AN INVALID FX BUS.\n");
    SNDfxmasterlevel(0, 300);
    EXPECT_EQ(catcher.last(), "SNDfxmasterlevel - 300 IS AN INVALID LEVEL.\n");
    // Type 0 is no effect: the master level is 0 whatever was asked.
    EXPECT_EQ(SNDfxinitbus(0, 100, 0, -1, -1), 0);
    EXPECT_EQ(SndFxBuses[0].level, 0);
    EXPECT_EQ(MixHooks.block, nullptr);
    EXPECT_EQ(SNDfxinitbus(0, 100, 13, -1, -1), 0);
    EXPECT_EQ(SndFxBuses[0].level, 100);
    EXPECT_NE(MixHooks.block, nullptr);
}

TEST_F(Effects, TheBusRestsAfter500BlocksWithoutASend) {
    start(true);
    SNDfxinitbus(0, 127, 13, -1, -1);
    int32_t h = voice(0, 127);
    SNDfxlevel(h, 0, 127);
    std::vector<int16_t> out(2 * MIX_BLOCK);
    for (int32_t i = 0; i < 20; ++i) iSNDmixblock(out.data(), MIX_BLOCK);
    EXPECT_EQ(iSNDfxidle(), 1) << "a sending voice keeps the bus awake";
    iSNDmixstop(0);
    auto loud = [&] {
        iSNDmixblock(out.data(), MIX_BLOCK);
        int32_t m = 0;
        for (int16_t s : out) m = std::max(m, std::abs(int32_t(s)));
        return m;
    };
    int32_t tail = 0;
    for (int32_t i = 0; i < 498; ++i) tail = std::max(tail, loud());
    EXPECT_GT(tail, 0) << "the reverb's tail goes on after the voice";
    for (int32_t i = 0; i < 4; ++i) loud();
    EXPECT_EQ(iSNDfxidle(), SND_FXIDLEBLOCKS);
    EXPECT_EQ(loud(), 0) << "at rest the bus adds nothing";
    voice(0, 127);
    SNDfxlevel(SndVoices[0].handle, 0, 127);
    loud();
    EXPECT_LT(iSNDfxidle(), 2) << "a send wakes it";
}

void freshreverb(int32_t rate);

TEST(Reverb, PrimesByRate) {
    struct Case {
        int32_t rate;
        uint32_t primes[4];
    } cases[] = {{11025, {1103, 773, 541, 379}}, {22050, {2207, 1543, 1087, 757}}, {44100, {4421, 3089, 2161, 1523}}};
    for (const Case &c : cases) {
        iSNDreverbinit(c.rate);
        for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(iSNDreverblines()[k], c.primes[k]) << c.rate << " line " << k;
    }
    EXPECT_EQ(iSNDnextprime(10, 0.1f), 1u) << "below 2 as it is";
    EXPECT_EQ(iSNDnextprime(24, 1.0f), 29u);
    EXPECT_EQ(iSNDnextprime(29, 1.0f), 29u);
}

TEST(Reverb, TheFirstLineGivesAValueBack2205SamplesLater) {
    iSNDreverbinit(22050);
    // An all-pass of gain 0.5: the impulse passes at -0.5 at once, then
    // its stored value comes back, scaled, after the line's delay.
    std::vector<float> out;
    out.push_back(iSNDallpass(0, 1.0f));
    for (int32_t i = 1; i < 2300; ++i) out.push_back(iSNDallpass(0, 0.0f));
    EXPECT_FLOAT_EQ(out[0], -0.5f);
    int32_t first = -1;
    for (int32_t i = 1; i < int32_t(out.size()) && first < 0; ++i)
        if (out[size_t(i)] != 0)
            first = i;
    EXPECT_EQ(first, 2205);
    EXPECT_FLOAT_EQ(out[2205], 1.0f);    // the stored value itself; its feedback follows a sample later
    EXPECT_FLOAT_EQ(out[2206], -0.25f);
}

// Fresh lines and low-passes at rest: the low-passes keep their memories
// across set-ups, so a run of silence first lets them settle to 0.
void freshreverb(int32_t rate) {
    iSNDreverbinit(rate);
    std::vector<float> silence(4000, 0.0f);
    iSNDreverb(int32_t(silence.size()), silence.data());
    iSNDreverbinit(rate);
}

TEST(Reverb, ChainMatchesADoubleModel) {
    const double gains[4] = {0.5, 0.5, 0.6, 0.6};
    for (int32_t rate : {22050, 44100}) {
        freshreverb(rate);
        // The chain as described, in double precision.
        struct Model {
            std::vector<double> d;
            size_t last, read = 0, write;
            double s = 0, g;
            double run(double x) {
                if (++read >= last) read = 0;
                if (++write >= last) write = 0;
                double v = x + s, dd = d[read];
                s = g * dd;
                d[write] = v;
                return dd - g * v;
            }
        };
        Model m[4];
        for (int32_t k = 0; k < 4; ++k) {
            m[k].d.assign(iSNDreverblines()[k], 0.0);
            m[k].last = m[k].write = m[k].d.size() - 1;
            m[k].g = gains[k];
        }
        // An impulse, then noise, long enough for every line to come round.
        std::vector<float> buffer(12000, 0.0f);
        buffer[0] = 16384;
        uint32_t seed = 7;
        for (size_t i = 6000; i < buffer.size(); ++i) {
            seed = seed * 1103515245u + 12345u;
            buffer[i] = float(int32_t(seed >> 16 & 0x7FFF) - 16384);
        }
        std::vector<float> input = buffer;
        iSNDreverb(int32_t(buffer.size()), buffer.data());
        double p = 0, q = 0, worst = 0;
        for (size_t i = 0; i < input.size(); ++i) {
            double x = m[1].run(m[0].run(input[i]));
            p = 0.25 * x + 0.75 * p;
            x = m[3].run(m[2].run(p));
            q = 0.25 * x + 0.75 * q;
            worst = std::max(worst, std::fabs(q - buffer[i]) / 16384);
        }
        EXPECT_LT(worst, 1e-4) << rate;
    }
}

TEST_F(Effects, IntegerAndFloatSetsAgree) {
    // The wet part (the mix with the bus less the mix without) of each set.
    // The integer stages scale by v x 256 / 65536 and the float ones by
    // v / 127, so the sets differ by 128/127 in level; beyond that they agree
    // within a sample step.
    std::vector<int32_t> wet[2];
    for (int32_t set = 0; set < 2; ++set) {
        std::vector<int16_t> mixes[2];
        for (int32_t withbus = 0; withbus < 2; ++withbus) {
            start(set == 0);
            freshreverb(22050);
            SNDfxinitbus(0, 127, withbus ? 13 : 0, -1, -1);
            if (!withbus)
                MixHooks = MixHooksRecord{};
            int32_t h = voice(0, 127);
            SNDfxlevel(h, 0, 100);
            std::vector<int16_t> out(2 * MIX_BLOCK);
            for (int32_t b = 0; b < 40; ++b) {
                iSNDmixblock(out.data(), MIX_BLOCK);
                mixes[withbus].insert(mixes[withbus].end(), out.begin(), out.end());
            }
        }
        for (size_t i = 0; i < mixes[0].size(); ++i) wet[set].push_back(mixes[1][i] - mixes[0][i]);
    }
    ASSERT_EQ(wet[0].size(), wet[1].size());
    int32_t loudest = 0;
    for (size_t i = 0; i < wet[0].size(); ++i) {
        loudest = std::max(loudest, std::abs(wet[1][i]));
        double allowed = std::fabs(wet[1][i]) / 100.0 + 2;
        ASSERT_LE(std::abs(wet[0][i] - wet[1][i]), allowed) << i << ": " << wet[0][i] << " " << wet[1][i];
    }
    EXPECT_GT(loudest, 1000) << "the reverb is heard";
}

TEST(DirectionVector, TurnsAndElevations) {
    struct Case {
        int32_t azimuth, elevation;
        float x, y, z;
    } cases[] = {{0, 0, 0, 0, 65536}, {16384, 0, 65536, 0, 0}, {32768, 0, 0, 0, -65536}, {-16384, 0, -65536, 0, 0},
                 {0, 0x4000, 0, 65536, 0}, {8192, 0, 46341, 0, 46341}};
    for (const Case &c : cases) {
        float v[3];
        iSNDdirvector(c.azimuth, c.elevation, v);
        EXPECT_NEAR(v[0], c.x, 64) << c.azimuth << " " << c.elevation;
        EXPECT_NEAR(v[1], c.y, 64) << c.azimuth << " " << c.elevation;
        EXPECT_NEAR(v[2], c.z, 64) << c.azimuth << " " << c.elevation;
    }
}

}  // namespace
