// The movie frame decoder on hand-built coded pictures: intra blocks and
// their clamping, the copy modes with motion and deltas, the escape and the
// dequantisation table, the inverse transform against a double model, the
// coefficient code itself, and the guards that break a frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "madwriter.h"
#include "mix/mad.h"

namespace {

// A bordered buffer of one macroblock: 48 x 48 pixels, the macroblock at (16, 16).
constexpr int32_t W = 48, UNITS = W / 2;
struct Frame {
    std::vector<uint32_t> units = std::vector<uint32_t>(UNITS * W, 0x40404040u);
    uint32_t *mb() { return units.data() + (16 * W + 16) / 2; }
    uint32_t luma(int32_t x, int32_t y) const {   // x, y from the buffer's corner
        uint32_t u = units[y * UNITS + x / 2];
        return x & 1 ? (u >> 16) & 255 : u >> 24;
    }
    uint32_t cb(int32_t unit, int32_t y) const { return (units[y * UNITS + unit] >> 8) & 255; }
    uint32_t cr(int32_t unit, int32_t y) const { return units[y * UNITS + unit] & 255; }
};

// A reference with every stored value distinct enough to see where it came from.
Frame patterned() {
    Frame f;
    for (int32_t y = 0; y < W; ++y)
        for (int32_t u = 0; u < UNITS; ++u) {
            uint32_t l = (y * 5 + u * 6) & 127, r = (l + 3) & 127, b = (y * 3 + u) & 127, c = (y + u * 7) & 127;
            f.units[y * UNITS + u] = c | b << 8 | r << 16 | l << 24;
        }
    return f;
}

void dconly(MadBits &b, int32_t dc) {
    b.put(uint32_t(dc) & 255, 8);
    b.endblock();
}

int32_t decode(MadBits &b, int32_t inter, Frame &out, Frame *ref = nullptr, int32_t q = 4) {
    b.flush();
    b.put(0, 16);   // a spare word, as real chunks carry none: reading it is still inside
    MAD_StartFrame(b.bytes.data(), uint32_t(b.bytes.size()), inter, q);
    return MAD_DecodeMacroblock(ref ? ref->mb() : out.mb(), out.mb(), W);
}

TEST(MadDecoder, KeyMacroblocksClampTheirDc) {
    struct Case {
        int32_t dc;
        uint32_t stored;
    } cases[] = {{0, 64}, {127, 127}, {-128, 0}, {20, 74}, {-21, 53}};
    for (const Case &c : cases) {
        MadBits b;
        for (int32_t k = 0; k < 6; ++k) dconly(b, c.dc);
        Frame f;
        f.units.assign(f.units.size(), 0);
        ASSERT_EQ(decode(b, 0, f), 0);
        for (int32_t y = 16; y < 32; ++y)
            for (int32_t x = 16; x < 32; ++x) ASSERT_EQ(f.luma(x, y), c.stored) << c.dc;
        EXPECT_EQ(f.cb(8, 16), c.stored);
        EXPECT_EQ(f.cr(15, 31), c.stored);
        EXPECT_EQ(f.luma(15, 16), 0u) << "nothing is written outside the macroblock";
        EXPECT_EQ(f.luma(32, 31), 0u);
    }
}

TEST(MadDecoder, CopiesWithMotionAndDeltas) {
    struct Case {
        const char *name;
        int32_t mx, my, delta;
    } cases[] = {{"still", 0, 0, 0}, {"right 3", 3, 0, 0}, {"left 3", -3, 0, 0}, {"down 16 up", -16, 16, 0},
                 {"brighter", 1, -2, 9}, {"saturating up", 0, 0, 63}, {"saturating down", 2, 5, -64}};
    Frame ref = patterned();
    for (const Case &c : cases) {
        MadBits b;
        b.put(1, 1);   // all six copied
        b.motion(c.mx);
        b.motion(c.my);
        for (int32_t k = 0; k < 6; ++k) b.motion(c.delta < -16 ? -16 : c.delta > 16 ? 16 : c.delta);
        int32_t d = c.delta < -16 ? -16 : c.delta > 16 ? 16 : c.delta;
        Frame f;
        ASSERT_EQ(decode(b, 1, f, &ref), 0) << c.name;
        auto expect = [&](uint32_t v) {
            int32_t s = int32_t(v) - 64 + d;
            return uint32_t((s < -64 ? -64 : s > 63 ? 63 : s) + 64);
        };
        for (int32_t y = 16; y < 32; ++y)
            for (int32_t x = 16; x < 32; ++x)
                ASSERT_EQ(f.luma(x, y), expect(ref.luma(x + c.mx, y + c.my))) << c.name << " " << x << "," << y;
        // Chroma moves by whole units (mx >> 1: 3 gives 1, -3 gives -2), row by row.
        for (int32_t y = 16; y < 32; ++y)
            for (int32_t u = 8; u < 16; ++u) {
                int32_t sy = 16 + ((y - 16) / 2) * 2 + c.my, su = u + (c.mx >> 1);
                ASSERT_EQ(f.cb(u, y), expect(ref.cb(su, sy))) << c.name;
                ASSERT_EQ(f.cr(u, y), expect(ref.cr(su, sy))) << c.name;
            }
    }
}

TEST(MadDecoder, DeltasSaturateAtTheSevenBitRange) {
    Frame ref;
    ref.units.assign(ref.units.size(), 0x7F7F7F7Fu);   // every value 127
    for (int32_t d : {16, -16}) {
        Frame bright = ref;
        if (d < 0)
            bright.units.assign(bright.units.size(), 0x01010101u);
        MadBits b;
        b.put(1, 1);
        b.motion(0);
        b.motion(0);
        for (int32_t k = 0; k < 6; ++k) b.motion(d);
        Frame f;
        ASSERT_EQ(decode(b, 1, f, &bright), 0);
        EXPECT_EQ(f.luma(20, 20), d > 0 ? 127u : 0u);
        EXPECT_EQ(f.cb(9, 17), d > 0 ? 127u : 0u);
    }
}

TEST(MadDecoder, MixedModeTakesEachBlockByItsFlag) {
    Frame ref = patterned();
    MadBits b;
    b.put(1, 2);          // 01
    b.put(0x25, 6);       // blocks 0, 2 and 5 copied
    b.motion(2);
    b.motion(-1);
    for (int32_t k = 0; k < 6; ++k) {
        if (0x25 >> k & 1)
            b.motion(0);
        else
            dconly(b, 40);
    }
    Frame f;
    ASSERT_EQ(decode(b, 1, f, &ref), 0);
    EXPECT_EQ(f.luma(16, 16), ref.luma(18, 15)) << "block 0 copied";
    EXPECT_EQ(f.luma(24, 16), 84u) << "block 1 intra";
    EXPECT_EQ(f.luma(17, 27), ref.luma(19, 26)) << "block 2 copied";
    EXPECT_EQ(f.luma(31, 31), 84u) << "block 3 intra";
    EXPECT_EQ(f.cb(10, 18), 84u) << "Cb intra";
    EXPECT_EQ(f.cr(10, 18), ref.cr(11, 17)) << "Cr copied";
    // 00 in an inter frame: all intra, no motion read.
    MadBits i;
    i.put(0, 2);
    for (int32_t k = 0; k < 6; ++k) dconly(i, -40);
    ASSERT_EQ(decode(i, 1, f, &ref), 0);
    EXPECT_EQ(f.luma(31, 31), 44u);
}

TEST(MadDecoder, MotionCodeForms) {
    // 0, 10nnnn (1..16), 11nnnn (-16..-1), as bits the writer emits.
    struct Case {
        int32_t value;
        uint32_t bits;
        int32_t length;
    } cases[] = {{0, 0, 1}, {1, 0x20, 6}, {16, 0x2F, 6}, {-16, 0x30, 6}, {-1, 0x3F, 6}, {5, 0x24, 6}};
    for (const Case &c : cases) {
        MadBits w;
        w.motion(c.value);
        w.flush();
        uint32_t word = w.bytes[0] | w.bytes[1] << 8;
        EXPECT_EQ(word >> (16 - c.length), c.bits) << c.value;
        // And the decoder reads it as motion x of a copied macroblock.
        Frame ref = patterned();
        MadBits b;
        b.put(1, 1);
        b.motion(c.value);
        b.motion(0);
        for (int32_t k = 0; k < 6; ++k) b.motion(0);
        Frame f;
        ASSERT_EQ(decode(b, 1, f, &ref), 0);
        EXPECT_EQ(f.luma(20, 20), ref.luma(20 + c.value, 20)) << c.value;
    }
}

TEST(MadDecoder, DequantTableAndEscapePlacement) {
    for (int32_t q : {0, 1, 2, 8, 31, 255}) {
        MAD_StartFrame(nullptr, 0, 0, q);
        EXPECT_EQ(MAD_DequantTable()[0], 32768) << q;
    }
    MAD_StartFrame(nullptr, 0, 0, 2);
    // Entry 1 (u 0, v 1): 16 x 2 x 4096 x round(8192 / s_1), rounded off the 16 bits.
    double s1 = std::sqrt(2.0) * std::cos(M_PI / 16);
    int64_t e1 = (int64_t(16) * 2 * 4096 * std::lround(8192 / s1) + 32768) >> 16;
    EXPECT_EQ(MAD_DequantTable()[1], e1);
    EXPECT_EQ(MAD_DequantTable()[9], (int64_t(16) * 2 * 4096 * std::lround(8192 / (s1 * s1)) + 32768) >> 16);

    // Escape: level -300, run 5 after one coded coefficient at scan 1: it
    // lands at scan position 7, natural index zigzag[7] = 10, with entry[10].
    // A second block proves the sample: the transform of that lone coefficient.
    MadBits b;
    b.put(0, 8);           // DC 0
    b.pair(0, 1);          // scan 1
    b.put(MAD_ESCAPE, MAD_ESCLENGTH);
    b.put(uint32_t(-300) & 1023, 10);
    b.put(5, 6);
    b.endblock();
    for (int32_t k = 1; k < 6; ++k) dconly(b, 0);
    Frame f;
    ASSERT_EQ(decode(b, 0, f, nullptr, 3), 0);
    const int32_t *e = MAD_DequantTable();
    int32_t coef[64] = {};
    coef[MadZigzag[1]] = e[MadZigzag[1]];
    coef[MadZigzag[7]] = -300 * e[MadZigzag[7]];
    ASSERT_EQ(MadZigzag[7], 10);
    MAD_InverseDct(coef);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            int32_t s = int8_t(uint8_t(uint32_t(coef[y * 8 + x]) >> 16));
            uint32_t stored = uint32_t((s < -64 ? -64 : s > 63 ? 63 : s) + 64);
            ASSERT_EQ(f.luma(16 + x, 16 + y), stored) << x << "," << y;
        }
    // The escape's level is not a small one: the block is far from flat.
    EXPECT_NE(f.luma(16, 16), f.luma(17, 16));
}

// The transform as a sum of cosines in double precision, on the same scale.
void referenceidct(const int32_t in[64], double out[64]) {
    auto gain = [](int32_t k) { return k ? 2.0 * std::cos(k * M_PI / 16) : 1.0; };
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            double s = 0;
            for (int32_t u = 0; u < 8; ++u)
                for (int32_t v = 0; v < 8; ++v)
                    s += in[u * 8 + v] * gain(u) * gain(v) * std::cos((2 * y + 1) * u * M_PI / 16) *
                         std::cos((2 * x + 1) * v * M_PI / 16);
            out[y * 8 + x] = s;
        }
}

TEST(MadDecoder, InverseTransformMatchesTheCosineSum) {
    std::mt19937 rng(77);
    MAD_StartFrame(nullptr, 0, 0, 6);
    const int32_t *e = MAD_DequantTable();
    for (int32_t trial = 0; trial < 300; ++trial) {
        int32_t in[64] = {};
        in[0] = int32_t(rng() % 256 - 128) * e[0];
        int32_t count = int32_t(rng() % 12) + 1;
        for (int32_t n = 0; n < count; ++n) {
            int32_t i = MadZigzag[1 + rng() % 63];
            in[i] = int32_t(rng() % 41) - 20;
            in[i] *= e[i] / (trial % 2 ? 1 : 8);
        }
        double ref[64];
        referenceidct(in, ref);
        int32_t out[64];
        std::memcpy(out, in, sizeof in);
        MAD_InverseDct(out);
        for (int32_t i = 0; i < 64; ++i) {
            // The samples (bits 16 and up) agree within one.
            double want = std::floor(ref[i] / 65536.0), got = std::floor(out[i] / 65536.0);
            ASSERT_LE(std::fabs(want - got), 1.0) << "trial " << trial << " sample " << i;
        }
    }
}

TEST(MadDecoder, ZeroAcShortcutEqualsTheFullTransform) {
    // A DC-only block is filled without the transform; the same block with
    // an escaped zero coefficient goes through it. Both must agree for
    // every DC and quantiser.
    for (int32_t q : {1, 7, 31})
        for (int32_t dc = -128; dc < 128; dc += 3) {
            Frame a, b;
            MadBits short_, full;
            for (int32_t k = 0; k < 6; ++k) dconly(short_, dc);
            full.put(uint32_t(dc) & 255, 8);
            full.put(MAD_ESCAPE, MAD_ESCLENGTH);
            full.put(0, 10);
            full.put(uint32_t(dc & 31), 6);   // anywhere in the block
            full.endblock();
            for (int32_t k = 1; k < 6; ++k) dconly(full, dc);
            ASSERT_EQ(decode(short_, 0, a, nullptr, q), 0);
            ASSERT_EQ(decode(full, 0, b, nullptr, q), 0);
            ASSERT_EQ(a.units, b.units) << dc << " q " << q;
        }
    // Row-only blocks: every column pass takes the shortcut, every row is equal.
    std::mt19937 rng(5);
    for (int32_t trial = 0; trial < 50; ++trial) {
        int32_t in[64] = {};
        for (int32_t v = 0; v < 8; ++v) in[v] = int32_t(rng() % 2000000) - 1000000;
        int32_t out[64];
        std::memcpy(out, in, sizeof in);
        MAD_InverseDct(out);
        for (int32_t y = 1; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(out[y * 8 + x], out[x]);
    }
}

std::string bitsof(uint16_t bits, int32_t length) {
    std::string s;
    for (int32_t i = length - 1; i >= 0; --i) s += char('0' + (bits >> i & 1));
    return s;
}

TEST(MadCodeTable, SampleCodesPrefixFreeAndRoundTrip) {
    struct Sample {
        int32_t run, level;
        const char *bits;
    } samples[] = {{0, 1, "11"},
                   {1, 1, "011"},
                   {0, 2, "0100"},
                   {9, 1, "0000101"},
                   {0, 5, "00100110"},
                   {16, 1, "0000001000"},
                   {0, 11, "000000010000"},
                   {26, 1, "0000000011011"},
                   {0, 40, "000000000010000"},
                   {31, 1, "0000000000011011"},
                   {1, 18, "0000000000010000"}};
    for (const Sample &s : samples) {
        int32_t i = MAD_CodeIndex(s.run, s.level);
        ASSERT_GE(i, 0) << s.run << "/" << s.level;
        EXPECT_EQ(bitsof(MadCodes[i].bits, MadCodes[i].length), s.bits);
    }
    std::vector<std::string> all = {bitsof(MAD_EOB, MAD_EOBLENGTH), bitsof(MAD_ESCAPE, MAD_ESCLENGTH)};
    std::set<std::pair<int32_t, int32_t>> seen;
    for (int32_t i = 0; i < MAD_CODES; ++i) {
        all.push_back(bitsof(MadCodes[i].bits, MadCodes[i].length));
        EXPECT_TRUE(seen.insert({MadCodes[i].run, MadCodes[i].level}).second) << "pair twice: " << i;
    }
    for (size_t a = 0; a < all.size(); ++a) {
        for (size_t b = 0; b < all.size(); ++b) {
            if (a == b)
                continue;
            ASSERT_NE(all[b].rfind(all[a], 0), 0u) << all[a] << " is a prefix of " << all[b];
        }
    }
    // Every pair (and escaped ones) through the writer and back through the
    // decoder: one block per pair, its lone coefficient read back by value.
    std::vector<std::pair<int32_t, int32_t>> pairs(seen.begin(), seen.end());
    pairs.push_back({0, 41});
    pairs.push_back({40, 1});
    pairs.push_back({2, -511});
    for (auto [run, level] : pairs) {
        for (int32_t sign : {1, -1}) {
            if (run > 62)
                continue;
            MadBits b;
            b.put(0, 8);
            b.pair(run, sign * level);
            b.endblock();
            for (int32_t k = 1; k < 6; ++k) dconly(b, 0);
            Frame f;
            ASSERT_EQ(decode(b, 0, f, nullptr, 1), 0) << run << "/" << level;
            const int32_t *e = MAD_DequantTable();
            int32_t coef[64] = {};
            int32_t n = MadZigzag[1 + run];
            coef[n] = int32_t(uint32_t(int64_t(sign) * level * e[n]));
            MAD_InverseDct(coef);
            int32_t s = int8_t(uint8_t(uint32_t(coef[0]) >> 16));
            EXPECT_EQ(f.luma(16, 16), uint32_t((s < -64 ? -64 : s > 63 ? 63 : s) + 64)) << run << "/" << level;
            // The next block still decodes: the pair took exactly its bits.
            EXPECT_EQ(f.luma(24, 16), 64u) << run << "/" << level;
        }
    }
}

TEST(MadDecoder, BrokenDataStopsTheFrame) {
    struct Case {
        const char *name;
        void (*build)(MadBits &);
        bool shortchunk;
    } cases[] = {
        {"run past 64", [](MadBits &b) {
             b.put(0, 8);
             for (int32_t i = 0; i < 3; ++i) b.pair(31, 1);
             b.endblock();
         }, false},
        {"coefficient at 64", [](MadBits &b) {
             b.put(0, 8);
             b.pair(31, 1);
             b.pair(31, 1);
             b.pair(0, 1);   // scan 64
             b.endblock();
         }, false},
        {"sixteen zeros", [](MadBits &b) {
             b.put(0, 8);
             b.put(0, 16);
         }, false},
        {"data past the end", [](MadBits &b) { dconly(b, 5); dconly(b, 5); }, true},
    };
    for (const Case &c : cases) {
        MadBits b;
        c.build(b);
        for (int32_t k = 0; k < 6; ++k) dconly(b, 9);
        b.flush();
        Frame f;
        f.units.assign(f.units.size(), 0);
        uint32_t bytes = c.shortchunk ? 4 : uint32_t(b.bytes.size());
        MAD_StartFrame(b.bytes.data(), bytes, 0, 2);
        EXPECT_EQ(MAD_DecodeMacroblock(f.mb(), f.mb(), W), -1) << c.name;
        EXPECT_EQ(MAD_FrameBroken(), 1) << c.name;
        EXPECT_EQ(MAD_DecodeMacroblock(f.mb(), f.mb(), W), -1) << c.name << ": stays broken";
        for (uint32_t u : f.units) ASSERT_EQ(u, 0u) << c.name << ": nothing written";
    }
}

}  // namespace
