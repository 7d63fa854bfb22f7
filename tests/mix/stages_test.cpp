// The stages, converters and resamplers of both sets: the converters'
// rounding and saturation, the integer stage's high-word arithmetic, the
// float stage's routines, and the resamplers' carrying across blocks (one
// long run equals the same run cut into blocks anywhere).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "mix/mixer.h"

namespace {

MixStageTableRecord stages(bool integer) {
    MixStageTableRecord t{};
    mixfillstages(&t, integer);
    return t;
}

TEST(MixConverters, RoundingAndSaturation) {
    MixStageTableRecord in = stages(true), fl = stages(false);
    struct Case {
        bool integer;
        int32_t format;   // index: 0 8 mono, 1 8 stereo, 2 16 mono, 3 16 stereo
        float l, r;
        int32_t first, second;   // expected output samples (second for stereo)
    } cases[] = {
        {true, 3, 20000, -20000, 32767, -32768},   // doubling saturates
        {true, 3, 1000, -7, 2000, -14},
        {true, 2, 20000, 20000, 32767, 0},
        {true, 2, 100, -300, -200, 0},
        {true, 0, 0, 0, 128, 0},                    // 8-bit silence
        {true, 0, 16384, 16384, 255, 0},   // saturated before the shift
        {true, 1, -16384, 300, 0, 130},
        {false, 2, 40000, 40000, 32767, 0},
        {false, 2, -3, 0, -2, 0},                   // -1.5 rounds to even
        {false, 2, 3, 0, 2, 0},                     // 1.5 rounds to even
        {false, 2, 5, 0, 2, 0},                     // 2.5 rounds to even
        {false, 3, 1.5f, -40000, 2, -32768},
        {false, 0, 256, 0, 128, 0},                 // 0.5 rounds to 0
        {false, 0, 768, 0, 130, 0},                 // 1.5 rounds to 2
        {false, 0, -70000, 0, 0, 0},                // clipped at -128
        {false, 1, 511, -32768, 129, 0},
    };
    for (const Case &c : cases) {
        uint8_t acc[16] = {};
        if (c.integer) {
            int16_t w[2] = {int16_t(c.l), int16_t(c.r)};
            memcpy(acc, w, 4);
        } else {
            float w[2] = {c.l, c.r};
            memcpy(acc, w, 8);
        }
        uint8_t out[8] = {};
        (c.integer ? in : fl).convert[c.format](1, acc, out);
        int32_t first, second = 0;
        if (c.format >= 2) {
            int16_t o[2];
            memcpy(o, out, 4);
            first = o[0];
            if (c.format == 3)
                second = o[1];
        } else {
            first = out[0];
            if (c.format == 1)
                second = out[1];
        }
        EXPECT_EQ(first, c.first) << c.integer << " " << c.format << " " << c.l;
        EXPECT_EQ(second, c.second) << c.integer << " " << c.format << " " << c.l;
    }
}

TEST(MixStages, IntegerHighWordAndSaturation) {
    MixStageTableRecord t = stages(true);
    MixStage st;
    MixMix mix;
    MixSetVolume setvol;
    // 16-bit mono at 127 and 64: (s x v256) >> 16, floor.
    t.stage[2](&st, &mix, &setvol);
    setvol(&st, 127, 64);
    int16_t src[3] = {16384, -1, 32767};
    int16_t acc[6] = {0, 0, 0, 0, 32000, -32000};
    mix(&st, 3, src, acc);
    EXPECT_EQ(acc[0], 8128);    // 16384 x 32512 >> 16
    EXPECT_EQ(acc[1], 4096);    // 16384 x 16384 >> 16
    EXPECT_EQ(acc[2], -1);      // floor of a small negative product
    EXPECT_EQ(acc[3], -1);
    EXPECT_EQ(acc[4], 32767);   // saturated
    EXPECT_EQ(acc[5], -32000 + 8191);
    // 8-bit stereo: widened by 256 first.
    t.stage[1](&st, &mix, &setvol);
    setvol(&st, 127, 0);
    int8_t s8[2] = {-128, 100};
    int16_t a8[2] = {0, 0};
    mix(&st, 1, s8, a8);
    EXPECT_EQ(a8[0], (-32768 * 32512) >> 16);
    EXPECT_EQ(a8[1], 0);
    // Frame counts that are no multiple of 4 or 8 are mixed exactly.
    t.stage[2](&st, &mix, &setvol);
    setvol(&st, 127, 127);
    std::vector<int16_t> s13(13, 1000), a13(28, 0);
    mix(&st, 13, s13.data(), a13.data());
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(a13[size_t(i)], (1000 * 32512) >> 16) << i;
    EXPECT_EQ(a13[26], 0);
}

TEST(MixStages, FloatRoutinesByVolumePair) {
    MixStageTableRecord t = stages(false);
    struct Case {
        int32_t l, r;
        float wantl, wantr;
    } cases[] = {
        {0, 0, 0.0f, 0.0f},
        {127, 127, 1000.0f, -3.0f},   // unscaled
        {127, 0, 1000.0f, 0.0f},
        {0, 127, 0.0f, -3.0f},
        {64, 127, 1000.0f * (64.0f / 127.0f), -3.0f},
        {127, 1, 1000.0f, -3.0f * (1.0f / 127.0f)},
        {30, 90, 1000.0f * (30.0f / 127.0f), -3.0f * (90.0f / 127.0f)},
    };
    for (const Case &c : cases) {
        MixStage st;
        MixMix mix;
        MixSetVolume setvol;
        t.stage[3](&st, &mix, &setvol);
        setvol(&st, c.l, c.r);
        float src[2] = {1000.0f, -3.0f}, acc[2] = {0, 0};
        mix(&st, 1, src, acc);
        EXPECT_EQ(acc[0], c.wantl) << c.l << "," << c.r;
        EXPECT_EQ(acc[1], c.wantr) << c.l << "," << c.r;
    }
}

// ---- resamplers

enum Kind { INT8, INT16, FLOATINTERP, FLOATPOINT };

struct Rig {
    Kind kind;
    int32_t channels;
    MixResampler r{};
    MixSetStep setstep;
    MixCount count;
    MixRun run;
    std::vector<float> source;   // the whole source signal, per sample
    size_t next = 0;             // next source frame to fetch

    Rig(Kind k, int32_t ch, uint32_t step, size_t frames) : kind(k), channels(ch) {
        MixStageTableRecord t = stages(k == INT8 || k == INT16);
        int32_t f = (k == INT8 ? 0 : 2) + (ch == 2 ? 1 : 0);
        (k == FLOATPOINT ? t.plain[f] : t.quality[f])(&r, &setstep, &count, &run);
        setstep(&r, step);
        for (size_t i = 0; i < frames * size_t(ch); ++i) {
            double v = std::sin(double(i) * 0.37) * (k == INT8 ? 120 : 30000);
            source.push_back(float(std::lround(v)));
        }
    }
    int32_t bytes() const { return kind == INT8 ? 1 : kind == INT16 ? 2 : 4; }
    // One block: fetch what count asks for, run it, answer the output as floats.
    std::vector<float> block(int32_t n) {
        alignas(16) uint8_t area[16 + 2100 * 8] = {};
        uint8_t *src = area + 16;
        int32_t need = count(&r, n);
        EXPECT_GE(need, 0);
        for (int32_t i = 0; i < need * channels; ++i) {
            float v = next * channels + size_t(i) < source.size() ? source[next * channels + size_t(i)] : 0.0f;
            if (kind == INT8)
                src[i] = uint8_t(int8_t(v));
            else if (kind == INT16) {
                int16_t w = int16_t(v);
                memcpy(src + 2 * i, &w, 2);
            } else
                memcpy(src + 4 * i, &v, 4);
        }
        next += size_t(need);
        alignas(16) uint8_t outbuf[256 * 8];
        void *out = outbuf;
        run(&r, n, src, &out);
        std::vector<float> o;
        const uint8_t *p = static_cast<const uint8_t *>(out);
        for (int32_t i = 0; i < n * channels; ++i) {
            if (kind == INT8)
                o.push_back(float(int8_t(p[i])));
            else if (kind == INT16) {
                int16_t w;
                memcpy(&w, p + 2 * i, 2);
                o.push_back(float(w));
            } else {
                float w;
                memcpy(&w, p + 4 * i, 4);
                o.push_back(w);
            }
        }
        return o;
    }
};

// What output frame k of one continuous resampling is, computed directly
// from its position k x step; last says the frame ends its block.
float reference(const Rig &g, uint32_t step, int64_t k, int32_t c, bool last) {
    if (step == 0x10000)
        return g.source[size_t(k) * g.channels + c];
    int64_t pos = k * int64_t(step);
    int64_t i = pos >> 16;
    uint32_t f = uint32_t(pos & 0xFFFF);
    int32_t s0 = int32_t(g.source[size_t(i) * g.channels + c]), s1 = int32_t(g.source[size_t(i + 1) * g.channels + c]);
    int32_t w0 = 65535 - int32_t(f), w1 = int32_t(f);
    switch (g.kind) {
    case FLOATPOINT: return g.source[size_t(i) * g.channels + c];
    case FLOATINTERP:
        return float(s0) * (1.0f - float(f) * 0.000015258f) + float(s1) * (float(f) * 0.000015258f);
    case INT8:
        if (!last)
            return float(int8_t(uint8_t(uint32_t((s0 * 256 * (w0 >> 1) + s1 * 256 * (w1 >> 1)) >> 23))));
        return float(int8_t(uint8_t(uint32_t(((int64_t(s0 * 256) * w0 >> 16) + (int64_t(s1 * 256) * w1 >> 16)) >> 8))));
    case INT16:
        if (!last)
            return float(int16_t(uint16_t(uint32_t((s0 * (w0 >> 1) + s1 * (w1 >> 1)) >> 15))));
        return float(int16_t(uint16_t(uint32_t((int64_t(s0) * w0 >> 16) + (int64_t(s1) * w1 >> 16)))));
    }
    return 0;
}

TEST(MixResamplers, OneContinuousResamplingAcrossBlocks) {
    const uint32_t steps[] = {0x8000, 0xBAE1, 0x10000, 0x15EB8, 0x2E666, 0x80000, 0x5000};
    const int32_t blocks[] = {256, 1, 7, 100, 255, 3, 256, 64, 2, 129, 256, 30};
    for (Kind kind : {INT8, INT16, FLOATINTERP, FLOATPOINT})
        for (int32_t ch : {1, 2})
            for (uint32_t step : steps) {
                Rig g(kind, ch, step, 20000);
                int64_t k = 0;
                for (int32_t n : blocks) {
                    std::vector<float> out = g.block(n);
                    for (int32_t j = 0; j < n; ++j)
                        for (int32_t c = 0; c < ch; ++c)
                            ASSERT_EQ(out[size_t(j * ch + c)], reference(g, step, k + j, c, j == n - 1))
                                << "kind " << kind << " ch " << ch << " step " << step << " frame " << k + j;
                    k += n;
                }
                // Nothing was fetched twice and nothing skipped: the source
                // consumed is what the positions reached.
                if (step != 0x10000) {
                    int64_t need = (k * int64_t(step)) >> 16;
                    EXPECT_GE(int64_t(g.next) + 8, need) << kind << " " << step;
                    EXPECT_LE(int64_t(g.next), need + 2) << kind << " " << step;
                }
            }
}

TEST(MixResamplers, StepClassesAndCounts) {
    MixStageTableRecord t = stages(true);
    MixResampler r;
    MixSetStep setstep;
    MixCount count;
    MixRun run;
    t.quality[2](&r, &setstep, &count, &run);
    // Pass-through: count is the frames asked for and run hands the source on.
    EXPECT_EQ(count(&r, 256), 256);
    int16_t src[300] = {};
    void *out = nullptr;
    run(&r, 10, src, &out);
    EXPECT_EQ(out, static_cast<void *>(src));
    // The first block with nothing carried: ((n - 1) step + phase) >> 16, +1, +1.
    setstep(&r, 0x8000);
    EXPECT_EQ(count(&r, 256), ((255 * 0x8000) >> 16) + 2);
    alignas(16) int16_t area[8 + 300] = {};
    int16_t outbuf[256];
    out = outbuf;
    run(&r, 5, area + 8, &out);   // positions 0, .5, 1, 1.5, 2: ends at 2.5
    EXPECT_EQ(r.phase, 0x8000u);
    EXPECT_TRUE(r.hascarried);
    // A change within the class keeps the phase; into another class resets it.
    setstep(&r, 0x9000);
    EXPECT_EQ(r.phase, 0x8000u);
    setstep(&r, 0x10000);
    EXPECT_EQ(r.phase, 0u);
    EXPECT_FALSE(r.hascarried);
    // Downsampling keeps the frames to skip and asks for them.
    setstep(&r, 0x30000);
    EXPECT_EQ(count(&r, 4), ((3 * 0x30000) >> 16) + 2);
    out = outbuf;
    run(&r, 4, area + 8, &out);   // used 0..10, next position 12
    EXPECT_EQ(r.overhang, 2);
    EXPECT_EQ(count(&r, 1), 0 + 1 + 0 + 2);
}

}  // namespace
