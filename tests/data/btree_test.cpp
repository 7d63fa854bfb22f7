/*
 * Checks the byte-pair compressor against exact streams, by round trips and with damaged input. A
 * stream holds a two-byte id, the size in three bytes with the highest first, the escape value,
 * the pair count, three bytes a pair, the coded data, and the escape followed by 0 as end mark.
 * The fixture's helpers size their buffers through the library, while the limit tests call it
 * directly with sizes of their own. Each test has a fresh heap, validated before it is torn down.
 */
#include "data/btree.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

#include "cmn/memory.h"
#include "cmn/pack.h"

namespace {

using Bytes = std::vector<uint8_t>;

class BTree : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(initdefaultmem(), 0u); }
    void TearDown() override {
        EXPECT_EQ(validatememory(), 1);
        deinitmem();
    }
    static Bytes encode(const Bytes &in, const uint32_t *options = nullptr) {
        Bytes out(BTREE_MaxEncodedSize(uint32_t(in.size())));
        uint32_t n = BTREE_Encode(in.data(), uint32_t(in.size()), out.data(), uint32_t(out.size()), options);
        // A refused encode returns 0 and so gives an empty vector, which tests rule out before
        // reading header bytes.
        out.resize(n);
        return out;
    }
    static bool decodes(const Bytes &packed, const Bytes &plain) {
        Bytes out(BTREE_UnpackedSize(packed.data(), uint32_t(packed.size())));
        uint32_t n = BTREE_Decode(packed.data(), uint32_t(packed.size()), out.data(), uint32_t(out.size()));
        // The count catches a decoder that stops early; comparing the vectors also checks the size
        // in the header, from which out was made.
        return n == plain.size() && out == plain;
    }
};

// The pairs of a stream: (code, left, right) triples.
std::vector<std::array<uint8_t, 3>> pairtable(const Bytes &s) {
    std::vector<std::array<uint8_t, 3>> t;
    uint32_t p = s[5 + 1];
    for (uint32_t i = 0; i < p; i++)
        t.push_back({s[7 + 3 * i], s[8 + 3 * i], s[9 + 3 * i]});
    return t;
}

}  // namespace

TEST_F(BTree, GoldenVectors) {
    EXPECT_EQ(encode({}), (Bytes{0x46, 0xFB, 0, 0, 0, 0xFF, 0x00, 0xFF, 0x00}));
    Bytes five(5, 0x61);
    // Five equal bytes hold 4 overlapping pairs, more than 3, so FE stands for 61 61 and FE FE 61
    // expands to 2 + 2 + 1 bytes.
    EXPECT_EQ(encode(five), (Bytes{0x46, 0xFB, 0, 0, 5, 0xFF, 0x01, 0xFE, 0x61, 0x61, 0xFE, 0xFE, 0x61, 0xFF, 0x00}));
    // Four bytes give three pairs, which is not enough (a count must exceed 3).
    EXPECT_EQ(encode(Bytes(4, 0x61)), (Bytes{0x46, 0xFB, 0, 0, 4, 0xFF, 0x00, 0x61, 0x61, 0x61, 0x61, 0xFF, 0x00}));
    // Nothing pairs: the data stands unchanged apart from the escaped escape.
    Bytes all(256);
    for (int i = 0; i < 256; i++)
        all[i] = uint8_t(i);
    Bytes s = encode(all);
    EXPECT_EQ(s[6], 0);
    EXPECT_EQ(s[5], 0xFF);   // every value once: the highest goes first
    // The terms are id and size, escape and pair count, the plain values, the escaped FF and the
    // end mark.
    EXPECT_EQ(s.size(), 5 + 2 + 255 + 2 + 2u);   // 0xFF sent as FF FF
    EXPECT_EQ(s[s.size() - 4], 0xFF);
    EXPECT_EQ(s[s.size() - 3], 0xFF);
    EXPECT_TRUE(decodes(s, all));
}

TEST_F(BTree, EscapesAndCodesThatOccurLiterally) {
    // Every value occurs, so the rarest, highest one (0xFF) is the escape and
    // the next (0xFE) becomes the code of the frequent pair: both literals are
    // sent escaped.
    Bytes in(256);
    for (int i = 0; i < 256; i++)
        in[i] = uint8_t(i);
    // The run holds 19 overlapping pairs of 0x61, while neighbours in the ascending part occur
    // once each.
    in.insert(in.end(), 20, 0x61);
    Bytes s = encode(in);
    ASSERT_FALSE(s.empty());
    auto pairs = pairtable(s);
    ASSERT_FALSE(pairs.empty());
    EXPECT_EQ(pairs[0], (std::array<uint8_t, 3>{0xFE, 0x61, 0x61}));
    uint8_t e = s[5];
    EXPECT_EQ(e, 0xFF);
    bool escapedcode = false, escapedescape = false;
    for (size_t i = 7 + 3 * pairs.size(); i + 1 < s.size(); i++) {
        if (s[i] == e && s[i + 1] == pairs[0][0])
            escapedcode = true;
        if (s[i] == e && s[i + 1] == e)
            escapedescape = true;
        // The byte after an escape is data. Without this step, FF FF FE would seem to hold an
        // escaped FE.
        if (s[i] == e)
            i++;
    }
    EXPECT_TRUE(escapedcode);
    EXPECT_TRUE(escapedescape);
    EXPECT_TRUE(decodes(s, in));
}

TEST_F(BTree, RoundTrips) {
    std::mt19937 rng(11);
    std::vector<Bytes> inputs;
    inputs.push_back(Bytes(1, 0));
    // 100000 is 0x0186A0 and needs all three size bytes. A zero in the data must not end the
    // stream; it does so only after the escape.
    inputs.push_back(Bytes(100000, 0));
    Bytes noise(20000);
    for (auto &b : noise)
        b = uint8_t(rng());
    inputs.push_back(noise);
    Bytes records;
    for (int i = 0; i < 4000; i++) {
        const uint8_t r[] = {uint8_t(i % 30), 0, 0, 0, uint8_t(rng() % 8), 0x20, 0x20, uint8_t('A' + i % 26)};
        records.insert(records.end(), r, r + sizeof(r));
    }
    inputs.push_back(records);
    Bytes text;
    const char *t = "the batter swings and the ball goes deep to left field ";
    // 55 characters and the closing zero make 56 bytes a copy, and 893 copies give 50008.
    while (text.size() < 50000)
        text.insert(text.end(), t, t + 56);
    inputs.push_back(text);
    for (const Bytes &in : inputs) {
        Bytes s = encode(in);
        ASSERT_FALSE(s.empty());
        EXPECT_TRUE(decodes(s, in)) << in.size();
        // The same stream through the packed-data reader.
        Bytes out(in.size());
        EXPECT_EQ(unpack(s.data(), uint32_t(s.size()), out.data(), uint32_t(out.size())), in.size());
        EXPECT_EQ(out, in);
    }
    // Round trips alone would also pass an encoder that never pairs, so 32000 bytes of records
    // must shrink below 16000.
    EXPECT_LT(encode(records).size(), records.size() / 2);
    EXPECT_LT(encode(text).size(), text.size() / 4);
}

TEST_F(BTree, OptionsKeepControlBytesOutOfPairs) {
    Bytes in;
    for (int i = 0; i < 3000; i++) {
        // Each 'x' stands between two bytes below 32, so every adjacent pair here includes such a
        // byte and an unrestricted encoder has to use some.
        in.push_back(uint8_t(i % 5));
        in.push_back(uint8_t(i % 3));
        in.push_back('x');
    }
    uint32_t on = 1;
    Bytes with = encode(in, &on), without = encode(in);
    for (auto &p : pairtable(with))
        for (uint8_t b : p)
            EXPECT_GE(b, 32) << int(p[0]);
    bool lowused = false;
    for (auto &p : pairtable(without))
        for (uint8_t b : p)
            lowused |= b < 32;
    EXPECT_TRUE(lowused);
    EXPECT_TRUE(decodes(with, in));
}

// 16-bit pair counters wrap: 65538 pairs (a, b) count as 2 and 65537 pairs
// (b, a) as 1, so nothing pairs.
TEST_F(BTree, PairCountersWrap) {
    Bytes in;
    for (int i = 0; i < 65538; i++) {
        in.push_back('a');
        in.push_back('b');
    }
    Bytes s = encode(in);
    EXPECT_EQ(s[6], 0);
    EXPECT_EQ(s.size(), in.size() + 9);
    EXPECT_TRUE(decodes(s, in));
}

TEST_F(BTree, EncoderLimits) {
    Bytes in(1000, 'q');
    Bytes out(10);
    // The framing alone takes 9 of the 10 bytes and one pair needs 3 more, so nothing fits.
    EXPECT_EQ(BTREE_Encode(in.data(), uint32_t(in.size()), out.data(), uint32_t(out.size()), nullptr), 0u);
    // One more than 0xFFFFFF, the largest size three bytes can hold.
    Bytes big(0x1000000);
    Bytes dst(16);
    EXPECT_EQ(BTREE_Encode(big.data(), uint32_t(big.size()), dst.data(), uint32_t(dst.size()), nullptr), 0u);
    // The total size differs from the part encoded: the 0x47FB form.
    BTreeEncoder state;
    Bytes stream(64);
    BTreeOutput o{stream.data(), 0, uint32_t(stream.size())};
    Bytes five(5, 0x61);
    ASSERT_EQ(BTREE_EncodeStream(&state, {five.data(), 5}, &o, 500, nullptr), 1);
    stream.resize(o.count);
    EXPECT_EQ(stream[0], 0x47);
    EXPECT_EQ(BTREE_ReadBE(stream.data() + 2, 3), 500u);
    // The header gives the total of 500, yet the size to decode is that of the part.
    EXPECT_EQ(BTREE_UnpackedSize(stream.data(), uint32_t(stream.size())), 5u);
    EXPECT_TRUE(decodes(stream, five));
}

TEST_F(BTree, DecoderRefusesBadStreams) {
    Bytes good = encode(Bytes(5, 0x61)), out(64);
    auto dec = [&](const Bytes &s, uint32_t room) {
        return BTREE_Decode(s.data(), uint32_t(s.size()), out.data(), room);
    };
    EXPECT_EQ(dec(good, 5), 5u);
    EXPECT_EQ(dec(good, 4), 0u);   // does not fit
    EXPECT_EQ(BTREE_Decode(nullptr, 0, out.data(), 64), 0u);
    // FE stands for FE 61, which contains itself and would expand without end.
    Bytes self = {0x46, 0xFB, 0, 0, 2, 0xFF, 0x01, 0xFE, 0xFE, 0x61, 0xFE, 0xFF, 0x00};
    EXPECT_EQ(dec(self, 64), 0u);
    // FE stands for FD 61, but FD is defined only in the row after it.
    Bytes fwd = {0x46, 0xFB, 0, 0, 4, 0xFF, 0x02, 0xFE, 0xFD, 0x61, 0xFD, 0x62, 0x62, 0xFE, 0xFF, 0x00};
    EXPECT_EQ(dec(fwd, 64), 0u);
    Bytes longer = good;
    longer[4] = 4;   // declares fewer bytes than the codes expand to
    EXPECT_EQ(dec(longer, 64), 0u);
    // Every shorter prefix, up to the 14 bytes that lack only the final 0 of the end mark.
    for (size_t n = 0; n < good.size(); n++) {
        Bytes cut(good.begin(), good.begin() + n);
        EXPECT_EQ(dec(cut, 64), 0u) << n;
    }
    // Any id but 0x47FB reads as the 0x46FB form.
    Bytes other = good;
    other[0] = 0x12;
    other[1] = 0x34;
    EXPECT_EQ(dec(other, 64), 5u);
}
