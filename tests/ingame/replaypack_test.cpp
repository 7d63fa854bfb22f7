// The replay frame codec: its stored streams byte for byte, the measurement
// equal to the written size, round trips of frame-like differences, and
// streams that are cut short or run long never read or write past their ends.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "ingame/replaypack.h"

namespace {

std::vector<uint8_t> pack(const std::vector<uint8_t> &in) {
    std::vector<uint8_t> out(size_t(REPLAYPACK_Bound(int32_t(in.size()))) + 1, 0xEE);
    uint8_t *at = out.data();
    int32_t n = -1;
    REPLAYPACK_Pack(in.data(), int32_t(in.size()), &at, &n, 1);
    EXPECT_EQ(at - out.data(), n);
    out.resize(size_t(n));
    return out;
}

std::vector<uint8_t> bytes(std::initializer_list<std::pair<int, uint8_t>> runs) {
    std::vector<uint8_t> v;
    for (auto [n, b] : runs) v.insert(v.end(), size_t(n), b);
    return v;
}

TEST(ReplayPack, StoredStreams) {
    struct Case {
        const char *name;
        std::vector<uint8_t> in, out;
    } cases[] = {
        {"worked example", bytes({{10, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 0x80}, {1, 0x90}, {70, 0}}),
         {0x52, 0x21, 0x23, 0x98, 0x09, 0x07, 0xF5, 0x10}},
        {"636 zero bytes", bytes({{636, 0}}), {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7E}},
        {"one small byte", {0x05}, {0x85}},
        {"one big byte", {0x7F}, {0xC7, 0xF0}},
        {"small between bigs", {0x12, 0x05, 0x34}, {0xE1, 0x20, 0x53, 0x40}},
        {"negative smalls", {0xF8, 0xFF}, {0x98, 0xF0}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(pack(c.in), c.out) << c.name;
        std::vector<uint8_t> back(c.in.size(), 0xAA);
        const uint8_t *s = c.out.data();
        EXPECT_EQ(REPLAYPACK_Unpack(&s, c.out.data() + c.out.size(), back.data(), int32_t(back.size())),
                  int32_t(c.in.size())) << c.name;
        EXPECT_EQ(back, c.in) << c.name;
    }
}

TEST(ReplayPack, WorstFrameAndMeasurement) {
    // 636 bytes of 0x80: runs of four big bytes, nine nibbles each.
    std::vector<uint8_t> worst(636, 0x80);
    std::vector<uint8_t> out = pack(worst);
    EXPECT_EQ(out.size(), 716u);
    uint8_t *nowhere = nullptr;
    int32_t n = 0;
    REPLAYPACK_Pack(worst.data(), 636, &nowhere, &n, 0);
    EXPECT_EQ(n, 716);
    // Nothing at all for an empty count: the byte count is left alone.
    n = 99;
    uint8_t *at = out.data();
    REPLAYPACK_Pack(worst.data(), 0, &at, &n, 1);
    EXPECT_EQ(n, 99);
    EXPECT_EQ(at, out.data());
}

TEST(ReplayPack, RandomFramesRoundTrip) {
    std::mt19937 rng(55);
    for (int32_t trial = 0; trial < 400; ++trial) {
        // Mostly zero, some small moves, a few big ones, as frame differences are.
        std::vector<uint8_t> diff(size_t(trial % 7 == 0 ? 1 + rng() % 40 : 636));
        int32_t mix = int32_t(rng() % 4);
        for (uint8_t &b : diff) {
            uint32_t r = rng() % 100;
            if (r < 60 - 15 * mix) b = 0;
            else if (r < 85) b = uint8_t(int8_t(int32_t(rng() % 15) - 7));
            else b = uint8_t(rng());
        }
        std::vector<uint8_t> out = pack(diff);
        uint8_t *nowhere = nullptr;
        int32_t measured = 0;
        REPLAYPACK_Pack(diff.data(), int32_t(diff.size()), &nowhere, &measured, 0);
        ASSERT_EQ(measured, int32_t(out.size()));
        if (diff.size() == 636) ASSERT_LE(out.size(), 716u);
        std::vector<uint8_t> back(diff.size());
        const uint8_t *s = out.data();
        ASSERT_EQ(REPLAYPACK_Unpack(&s, out.data() + out.size(), back.data(), int32_t(back.size())),
                  int32_t(diff.size()));
        ASSERT_EQ(back, diff) << "trial " << trial;
        // The stream pointer stops at the byte holding the next nibble: at
        // the end, or on the completing byte of an odd stream.
        ASSERT_GE(s, out.data() + out.size() - 1);
        ASSERT_LE(s, out.data() + out.size());
    }
}

TEST(ReplayPack, CutAndOverlongStreamsStayInBounds) {
    std::vector<uint8_t> frame(636);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i * 37);
    std::vector<uint8_t> out = pack(frame);
    // Cut short: the bytes made are the stream's, the rest zero, and no read
    // passes the end (ASan would stop an overread of the exact-size copy).
    for (size_t cut : {size_t(0), size_t(1), out.size() / 2, out.size() - 1}) {
        std::vector<uint8_t> part(out.begin(), out.begin() + long(cut));
        std::vector<uint8_t> back(636, 0xAA);
        const uint8_t *s = part.data();
        int32_t made = REPLAYPACK_Unpack(&s, part.data() + part.size(), back.data(), 636);
        EXPECT_LT(made, 636) << cut;
        EXPECT_TRUE(std::equal(back.begin(), back.begin() + made, frame.begin())) << cut;
        EXPECT_TRUE(std::all_of(back.begin() + made, back.end(), [](uint8_t b) { return b == 0; })) << cut;
        EXPECT_LE(s, part.data() + part.size());
    }
    // A stream of more than asked for is cut at the count.
    std::vector<uint8_t> zeros = {0x7F, 0x7F};   // 128 zero bytes
    std::vector<uint8_t> back(10, 0xAA);
    const uint8_t *s = zeros.data();
    EXPECT_EQ(REPLAYPACK_Unpack(&s, zeros.data() + zeros.size(), back.data(), 10), 10);
    EXPECT_EQ(back, std::vector<uint8_t>(10, 0));
}

}  // namespace
