#include <gtest/gtest.h>

#include "cmn/random.h"

TEST(Random, SeedAndGoldenValues) {
    seedrandom(0);
    EXPECT_EQ(RandomState, (std::array<uint32_t, 6>{0xF22D0E56, 0x883126E9, 0xC624DD2F, 0x0702C49C, 0x9E353F7D,
                                                    0x6FDF3B64}));
    EXPECT_EQ(getrandom(), 0x559A51EDu);
    EXPECT_EQ(getrandom(), 0x274EA7F5u);
    // The seed sums wrap.
    seedrandom(0x20000000);
    EXPECT_EQ(RandomState[0], 0x122D0E56u);
    // The same seed gives the same sequence.
    seedrandom(77);
    uint32_t first[4];
    for (uint32_t &v : first)
        v = getrandom();
    seedrandom(77);
    for (uint32_t v : first)
        EXPECT_EQ(getrandom(), v);
}

TEST(Random, CounterCarriesIntoTheResult) {
    // The sums leave R4..R1 at 0xFFFFFFFF, so the counter's wrap out of R5
    // runs through every word and adds one to the result.
    RandomState = {5, 0, 0, 0, 0, 0xFFFFFFFF};
    EXPECT_EQ(getrandom(), 5u);   // 0xFFFFFFFF + 5, plus the wrap
    EXPECT_EQ(RandomState, (std::array<uint32_t, 6>{5, 0, 0, 0, 0, 0}));
}

// A source put in front of the generator answers instead of it and leaves
// the generator's state alone; taking it away resumes the sequence.
TEST(Random, SourceInFrontOfTheGenerator) {
    seedrandom(5);
    auto state = RandomState;
    uint32_t expected = getrandom();
    RandomState = state;
    RandomSource = [] { return 42u; };
    EXPECT_EQ(getrandom(), 42u);
    EXPECT_EQ(RandomState, state);
    RandomSource = nullptr;
    EXPECT_EQ(getrandom(), expected);
}
