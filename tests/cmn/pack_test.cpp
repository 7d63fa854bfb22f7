#include "cmn/pack.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "cmn/memory.h"
#include "datatool.h"
#include "support/catcher.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Decodes into a buffer of exactly the announced size, so a write or read
// past either end is caught by the address sanitizer.
int32_t decode(const Bytes &packed, Bytes *out) {
    PackHeader h;
    if (!packheader(packed.data(), uint32_t(packed.size()), &h))
        return PACK_BAD;
    out->assign(h.size, 0xEE);
    Bytes in(packed);   // exact-size copy
    uint32_t n = unpack(in.data(), uint32_t(in.size()), out->data(), uint32_t(out->size()));
    return n == h.size ? int32_t(n) : PACK_BAD;
}

Bytes block(std::initializer_list<int> b) {
    Bytes v;
    for (int x : b)
        v.push_back(uint8_t(x));
    return v;
}

// Generated data resembling the game's: tables of small records, runs of
// zeros, text, and noise.
Bytes gamelike(uint32_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes d;
    const char *words[] = {"pitcher ", "catcher ", "FRONT.FSH", "stadium", "inning ", "0000"};
    while (d.size() < size) {
        switch (rng() % 4) {
        case 0:
            for (int i = 0; i < 24; i++)
                d.push_back(uint8_t(i < 8 ? rng() % 100 : 0));
            break;
        case 1:
            d.insert(d.end(), 40 + rng() % 60, 0);
            break;
        case 2: {
            const char *w = words[rng() % 6];
            d.insert(d.end(), w, w + std::char_traits<char>::length(w));
            break;
        }
        default:
            for (int i = 0; i < 16; i++)
                d.push_back(uint8_t(rng()));
        }
    }
    d.resize(size);
    return d;
}

struct Quiet {
    int32_t saved = AbortOnError.exchange(0);
    ~Quiet() { AbortOnError.store(saved); }
};

}  // namespace

TEST(PackHeader, SizeFieldByCode) {
    FatalCatcher catcher;
    struct Case {
        Bytes bytes;
        uint32_t size;
    } cases[] = {
        {block({0x10, 0xFB, 0, 0, 9}), 9},
        {block({0x11, 0xFB, 0, 0, 9, 0, 0, 7}), 7},    // extra field first
        {block({0x4B, 0xFB, 0, 0, 9, 0, 0, 7}), 9},    // run-length ignores bit 0
        {block({0x19, 0xFB, 0, 0, 9, 0, 0, 7}), 9},    // so do colour blocks
        {block({0x47, 0xFB, 0, 0, 9, 0, 0, 7}), 7},
        {block({0x47, 0x32, 0, 0, 9, 0, 0, 7}), 9},    // byte pairs: only with 0xFB
        {block({0x31, 0x32, 0, 0, 9, 0, 0, 7}), 7},
        {block({0x11, 0xFB, 0, 0, 9}), 0},             // too short for its size field
        {block({'h', 'e', 'l', 'l', 'o'}), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(unpacksize(c.bytes.data(), uint32_t(c.bytes.size())), c.size) << int(c.bytes[0]);
    EXPECT_EQ(catcher.count(), 0u);
    // A block that looks packed but names no decoder is reported whatever
    // AbortOnError says.
    Quiet quiet;
    Bytes bad = block({0x20, 0xFB, 0, 0, 4});
    EXPECT_EQ(unpacksize(bad.data(), 5), 0u);
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last(), "unpacksize - INVALID PACK CODE (20fb)\n");
}

TEST(Unpack, InvalidCodeReportedOnlyWithAbortOnError) {
    FatalCatcher catcher;
    Bytes bad = block({0x20, 0xFB, 0, 0, 1, 0}), out(8, 0x55);
    EXPECT_EQ(unpack(bad.data(), uint32_t(bad.size()), out.data(), 8), 0u);
    ASSERT_EQ(catcher.count(), 1u);
    EXPECT_EQ(catcher.last(), "unpack - INVALID PACK CODE (20fb)\n");
    EXPECT_EQ(out, Bytes(8, 0x55));   // nothing written
    {
        Quiet quiet;
        EXPECT_EQ(unpack(bad.data(), uint32_t(bad.size()), out.data(), 8), 0u);
    }
    EXPECT_EQ(catcher.count(), 1u);
    // A known code whose header is cut short is damaged data, not a code
    // this program lacks.
    for (Bytes cut : {block({0x10, 0xFB, 0, 0}), block({0x11, 0xFB, 0, 0, 9, 0, 0}), block({0x30, 0xFB})}) {
        EXPECT_EQ(unpack(cut.data(), uint32_t(cut.size()), out.data(), 8), 0u);
        EXPECT_EQ(catcher.last(), "unpack - BAD PACKED DATA (" + std::to_string(cut[0] / 16) +
                                      std::to_string(cut[0] % 16) + "fb)\n");
    }
    EXPECT_EQ(catcher.count(), 4u);
    // A destination smaller than the announced size is refused up front.
    Bytes ok = block({0x10, 0xFB, 0, 0, 2, 0xFE, 1, 2});
    EXPECT_EQ(unpack(ok.data(), uint32_t(ok.size()), out.data(), 1), 0u);
    EXPECT_EQ(unpack(ok.data(), uint32_t(ok.size()), out.data(), 2), 2u);
}

TEST(Unpack, LzCommands) {
    struct Case {
        Bytes packed;
        Bytes plain;
    } cases[] = {
        {block({0x10, 0xFB, 0, 0, 0, 0xFC}), {}},
        {block({0x10, 0xFB, 0, 0, 1, 0xFD, 0x41}), block({0x41})},
        // one literal, then 0x00 0x00: offset 1, length 3
        {block({0x10, 0xFB, 0, 0, 4, 0x01, 0x00, 0x41, 0xFC}), block({0x41, 0x41, 0x41, 0x41})},
        // 0xE0: four literals; 0x80 0x01 0x01: copy 4 from 2 back... with b1 = 0x01
        {block({0x10, 0xFB, 0, 0, 8, 0xE0, 1, 2, 3, 4, 0x80, 0x00, 0x01, 0xFC}), block({1, 2, 3, 4, 3, 4, 3, 4})},
        // four-byte form: offset 4, length 5, then two literals at the end
        {block({0x10, 0xFB, 0, 0, 11, 0xE0, 9, 8, 7, 6, 0xC0, 0x00, 0x03, 0x00, 0xFE, 5, 5}),
         block({9, 8, 7, 6, 9, 8, 7, 6, 9, 5, 5})},
        // with the extra field
        {block({0x11, 0xFB, 0, 0, 99, 0, 0, 1, 0xFD, 7}), block({7})},
    };
    for (const Case &c : cases) {
        Bytes out;
        ASSERT_EQ(decode(c.packed, &out), int32_t(c.plain.size()));
        EXPECT_EQ(out, c.plain);
    }
}

TEST(Unpack, ColourBlocks) {
    // Two blocks side by side: red/blue interpolated, then equal colours.
    Bytes b = block({0x18, 0xFB, 0, 0, 64, 0, 0, 8,
                     0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4,
                     0x34, 0x12, 0x34, 0x12, 0xFF, 0x00, 0xAA, 0x55});
    Bytes out;
    ASSERT_EQ(decode(b, &out), 64);
    auto px = [&](int x, int y) { return uint16_t(out[(y * 8 + x) * 2] | out[(y * 8 + x) * 2 + 1] << 8); };
    EXPECT_EQ(px(0, 0), 0xF800);
    EXPECT_EQ(px(1, 0), 0x001F);
    EXPECT_EQ(px(2, 0), (20 << 11) | 10);   // two thirds red
    EXPECT_EQ(px(3, 3), (10 << 11) | 20);   // two thirds blue
    EXPECT_EQ(px(4, 0), 0);                 // equal colours: index 3 is black
    EXPECT_EQ(px(4, 1), 0x1234);
    EXPECT_EQ(px(5, 2), 0x1234);            // index 2: the average of equals
    EXPECT_EQ(px(4, 3), 0x1234 & 0xFFFF);
}

TEST(Unpack, RunLength) {
    struct Case {
        Bytes packed;
        Bytes plain;
    } cases[] = {
        {block({0x4A, 0xFB, 0, 0, 3, 0xC3, 0xA5, 0x12}), block({0xA5, 0xA1, 0xA2})},
        {block({0x4A, 0xFB, 0, 0, 7, 0x43, 9, 0x02, 1, 2, 0x82}), block({9, 9, 9, 1, 2, 9, 9})},
        {block({0x4A, 0xFB, 0, 0, 2, 0x82}), block({0, 0})},   // fill starts at 0
        {block({0x4B, 0xFB, 0, 0, 4, 0xC4, 0x30, 0x12, 0x30}), block({0x30, 0x31, 0x32, 0x33})},
    };
    for (const Case &c : cases) {
        Bytes out;
        ASSERT_EQ(decode(c.packed, &out), int32_t(c.plain.size()));
        EXPECT_EQ(out, c.plain);
    }
}

TEST(Unpack, HuffmanEscapeAndRunningSums) {
    // Escape 0x41; two codes of length 1: 0x41 -> 0, 0x42 -> 1. The stream
    // sends 0x42, then the escape byte itself (escape, number 0, bit 0, 8
    // bits), then the end (escape, number 0, bit 1).
    ToolBits bits;
    bits.put(0x41, 8);
    bits.number(2);
    bits.number(0x41);
    bits.number(0);
    bits.put(1, 1);
    bits.put(0, 1);
    bits.number(0);
    bits.put(0, 1);
    bits.put(0x41, 8);
    bits.put(0, 1);
    bits.number(0);
    bits.put(1, 1);
    bits.flush();
    Bytes packed = block({0x30, 0xFB, 0, 0, 2});
    packed.insert(packed.end(), bits.bytes.begin(), bits.bytes.end());
    Bytes out;
    ASSERT_EQ(decode(packed, &out), 2);
    EXPECT_EQ(out, block({0x42, 0x41}));

    // The stored bytes 1, 1, 1 sum once to 1, 2, 3 and twice to 1, 3, 6; with
    // 0x32 in byte 1 no sum is taken.
    Bytes ones = TOOL_PackHuff(block({1, 1, 1}), 0x30);
    struct Case {
        uint8_t code, mark;
        Bytes plain;
    } cases[] = {{0x30, 0xFB, block({1, 1, 1})}, {0x32, 0xFB, block({1, 2, 3})}, {0x34, 0xFB, block({1, 3, 6})},
                 {0x34, 0x32, block({1, 1, 1})}};
    for (const Case &c : cases) {
        Bytes p = ones;
        p[0] = c.code;
        p[1] = c.mark;
        ASSERT_EQ(decode(p, &out), 3);
        EXPECT_EQ(out, c.plain) << int(c.code);
    }
}

// Every packer's block decodes back to its input.
TEST(Unpack, RoundTripsOfEveryPacker) {
    std::mt19937 rng(7);
    Bytes noise(5000);
    for (auto &b : noise)
        b = uint8_t(rng());
    Bytes all(256 * 3);
    for (size_t i = 0; i < all.size(); i++)
        all[i] = uint8_t(i * 7);
    std::vector<Bytes> inputs = {{}, block({0x41}), Bytes(10000, 'a'), noise, all, gamelike(70000, 1),
                                 gamelike(300000, 2)};
    // Few symbols with short codes, several to a table look-up, ending at
    // every position of the last look-ups.
    for (size_t n = 2; n <= 19; n++) {
        Bytes few(n);
        for (size_t i = 0; i < n; i++)
            few[i] = "abacabad"[(i * 5 + i / 3) % 8];
        inputs.push_back(few);
    }
    using Packer = Bytes (*)(const Bytes &);
    struct Named {
        const char *name;
        Packer pack;
    } packers[] = {
        {"lz", [](const Bytes &d) { return TOOL_PackLZ(d); }},
        {"rle", [](const Bytes &d) { return TOOL_PackRLE(d); }},
        {"huff", [](const Bytes &d) { return TOOL_PackHuff(d, 0x30); }},
        {"huff1", [](const Bytes &d) { return TOOL_PackHuff(d, 0x32); }},
        {"huff2", [](const Bytes &d) { return TOOL_PackHuff(d, 0x34); }},
    };
    for (const Named &p : packers) {
        for (const Bytes &in : inputs) {
            Bytes packed = p.pack(in), out;
            ASSERT_EQ(decode(packed, &out), int32_t(in.size())) << p.name << " " << in.size();
            EXPECT_EQ(out, in) << p.name;
        }
    }
    // LZ finds the repeats of game-like data.
    Bytes g = gamelike(300000, 2);
    EXPECT_LT(TOOL_PackLZ(g).size(), g.size() / 2);
}

// Malformed streams are refused without reading past the block or writing
// past the announced size.
TEST(Unpack, MalformedStreamsRefused) {
    Quiet quiet;
    std::vector<Bytes> bad = {
        block({0x10, 0xFB, 0, 0, 1}),                               // no command at all
        block({0x10, 0xFB, 0, 0, 1, 0x00, 0x00, 0xFC}),             // copy before any output
        block({0x10, 0xFB, 0, 0, 2, 0xFD, 0x41}),                   // ends short of the size
        block({0x10, 0xFB, 0, 0, 1, 0xFE, 0x41, 0x42}),             // literals beyond the size
        block({0x10, 0xFB, 0, 0, 9, 0xE1, 1, 2, 3}),                // literals beyond the block
        block({0x10, 0xFB, 0, 0, 9, 0xFD, 1, 0x1C, 0x00, 0xFC}),    // copy beyond the size
        block({0x10, 0xFB, 0, 0, 9, 0xC0}),                         // command cut short
        block({0x4A, 0xFB, 0, 0, 5, 0x45}),                         // run without its byte
        block({0x4A, 0xFB, 0, 0, 2, 0x43, 0x41}),                   // run beyond the size
        block({0x4A, 0xFB, 0, 0, 1, 0xC0, 0x41}),                   // nibble run of 0
        block({0x4A, 0xFB, 0, 0, 4, 0x03, 0x41}),                   // literals cut short
        block({0x4A, 0xFB, 0, 0, 4, 0xC4, 0x30}),                   // nibbles cut short
        block({0x18, 0xFB, 0, 0, 64, 0, 0, 0}),                     // width 0
        block({0x18, 0xFB, 0, 0, 48, 0, 0, 6}),                     // width not a multiple of 4
        block({0x18, 0xFB, 0, 0, 40, 0, 0, 8}),                     // size not whole bands
        block({0x18, 0xFB, 0, 0, 64, 0, 0, 8, 1, 2, 3, 4, 5, 6, 7, 8}),   // blocks cut short
        block({0x30, 0xFB, 0, 0, 4}),                               // no tables
        block({0x30, 0xFB, 0, 0, 4, 0x41, 0xFF, 0xFF}),             // code lengths never complete
        block({0x46, 0xFB, 0, 0, 2, 0xFF, 0x01, 0xFE, 0xFE, 0x61, 0xFE, 0xFF, 0x00}),   // a pair naming itself
        block({0x46, 0xFB, 0, 0, 4, 0xFF, 0x02, 0xFE, 0xFD, 0x61, 0xFD, 0x62, 0x62, 0xFE, 0xFF, 0x00}),   // forward
        block({0x46, 0xFB, 0, 0, 4, 0xFF, 0x01, 0xFE, 0x61, 0x61, 0xFE, 0xFE, 0x61, 0xFF, 0x00}),   // beyond size
        block({0x46, 0xFB, 0, 0, 1, 0xFF, 0x00, 0x61}),             // no end
        block({0x46, 0xFB, 0, 0, 1, 0xFF, 0x05, 0xFE, 0x61}),       // pair table beyond the block
        block({0x46, 0xFB, 0, 0, 1, 0xFF, 0x01, 0xFF, 0x61, 0x61, 0x61, 0xFF, 0x00}),   // the escape as a code
    };
    for (const Bytes &b : bad) {
        Bytes out;
        EXPECT_EQ(decode(b, &out), PACK_BAD) << int(b[0]) << " of " << b.size() << " bytes";
    }
    // Pairs nested 30 deep would expand to 2^30 bytes; the size stops them.
    Bytes deep = block({0x46, 0xFB, 0, 0, 16, 0xFF, 30});
    for (int i = 0; i < 30; i++) {
        deep.push_back(uint8_t(0x80 + i));
        deep.push_back(uint8_t(i ? 0x80 + i - 1 : 0x61));
        deep.push_back(uint8_t(i ? 0x80 + i - 1 : 0x61));
    }
    deep.insert(deep.end(), {0x80 + 29, 0xFF, 0x00});
    Bytes out;
    EXPECT_EQ(decode(deep, &out), PACK_BAD);
}

// The Huffman decoder's fast table is 10, 12 or 14 bits wide by the block's
// size and holds up to seven bytes an entry. Data whose codes take every
// length up to the longest, with short runs (decoded by the table), long runs,
// one run longer than the running sums keep up with a vector at a time, and
// every byte value (so the escape also stands for itself), comes back at
// each width and on both sides of each width's size; a block cut in its last
// bytes, in the middle of what one look-up would take, is refused or right.
TEST(Unpack, HuffmanFastTableWidths) {
    Quiet quiet;
    std::mt19937 rng(11);
    auto skewed = [&](size_t n) {
        Bytes d;
        while (d.size() < n) {
            // Byte k half as often as byte k - 1.
            uint32_t k = uint32_t(__builtin_ctz(uint32_t(rng()) | 0x20000));
            d.push_back(uint8_t('A' + k));
            if (rng() % 48 == 0)
                d.insert(d.end(), rng() % 90, d.back());
        }
        // One run longer than the running sums follow a vector at a time.
        if (n > 100000)
            d.insert(d.begin() + n / 3, 40000, d[n / 3]);
        d.resize(n);
        for (uint32_t v = 0; v < 256; v++)
            d[rng() % n] = uint8_t(v);
        return d;
    };
    for (size_t size : {20000, 32767, 32768, 200000, 524287, 524288}) {
        Bytes in = skewed(size);
        for (uint32_t code : {0x30u, 0x32u, 0x34u}) {
            Bytes packed = TOOL_PackHuff(in, code), out;
            ASSERT_EQ(decode(packed, &out), int32_t(size)) << size << " " << code;
            EXPECT_EQ(out, in) << size << " " << code;
            if (code != 0x30 || size % 2 == 1)
                continue;
            for (size_t cut = 1; cut <= 12; cut++) {
                Bytes part(packed.begin(), packed.end() - cut);
                int32_t r = decode(part, &out);
                EXPECT_TRUE(r == PACK_BAD || out == in) << size << " cut by " << cut;
            }
        }
    }
}

// Every prefix and every single-byte change of real blocks decodes to the
// right bytes or is refused; none reaches outside its buffers.
TEST(Unpack, TruncatedAndCorruptedBlocks) {
    Quiet quiet;
    Bytes in = gamelike(3000, 3);
    std::vector<Bytes> blocks = {TOOL_PackLZ(in), TOOL_PackRLE(in), TOOL_PackHuff(in, 0x30),
                                 TOOL_PackHuff(in, 0x34)};
    for (const Bytes &full : blocks) {
        for (size_t n = 5; n < full.size(); n += 7) {
            Bytes cut(full.begin(), full.begin() + n), out;
            int32_t r = decode(cut, &out);
            EXPECT_TRUE(r == PACK_BAD || out == in) << int(full[0]) << " cut at " << n;
        }
        for (size_t i = 5; i < full.size(); i += 3) {
            Bytes bad = full, out;
            bad[i] ^= 0x5A;
            decode(bad, &out);
        }
    }
}
