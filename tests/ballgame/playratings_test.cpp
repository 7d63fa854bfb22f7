#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ballgame/batmath.h"
#include "ballgame/playratings.h"
#include "ballgame/random.h"

TEST(GameRandom, SequenceFromTheStartState) {
    auto saved = GameRandomState;
    EXPECT_EQ(RAND_Next(), 0x559A51EDu);
    EXPECT_EQ(RAND_Next(), 0x274EA7F5u);
    EXPECT_EQ(RAND_Get(), 0xE827F7E0u & 0x7FFF);
    GameRandomState = saved;
}

TEST(BattingMath, LerpAndInverse) {
    struct Case { int32_t t, a, b, v; } lerps[] = {
        {0x8000, 0, 0x10000, 0x8000}, {-5, 10, 20, 10}, {0x20000, 10, 20, 20}, {0x8000, 0, 3, 2},   // 1.5 rounds up
        {0x8000, 3, 0, 2}, {0x4000, -0x10000, 0x10000, -0x8000},
    };
    for (auto c : lerps) EXPECT_EQ(BATTING_Lerp(c.t, c.a, c.b), c.v) << c.t << " " << c.a << " " << c.b;
    struct Inv { int32_t x, a, b, v; } invs[] = {
        {5, 0, 10, 0x8000}, {-5, 0, 10, 0}, {50, 0, 10, 0x10000}, {7, 7, 7, 7}, {0x20000, 0x20000, 0x20000, 0x10000},
        {0x150000, 0x100000, 0x200000, 0x5000},   // halved until the difference fits
        {0x3E93E, 0x3E93E, 0x2527D2, 0},
    };
    for (auto c : invs) EXPECT_EQ(BATTING_InvLerp(c.x, c.a, c.b), c.v) << c.x << " " << c.a << " " << c.b;
}

// The misplay chance runs from 33 to 685 in 32768 between 3.91 and 37.16;
// below 3.91 it never fires and draws nothing.
TEST(HardHit, ThresholdAndDraw) {
    EXPECT_EQ(RATING_HardHitThreshold(0x3E93D), 0);
    EXPECT_EQ(RATING_HardHitThreshold(0x3E93E), 32);
    EXPECT_EQ(RATING_HardHitThreshold(0x2527D2), 684);
    EXPECT_EQ(RATING_HardHitThreshold(0x7FFFFFFF), 684);
    int32_t mid = RATING_HardHitThreshold((0x3E93E + 0x2527D2) / 2);
    EXPECT_GT(mid, 340);
    EXPECT_LT(mid, 376);

    auto saved = GameRandomState;
    for (int32_t i = 0; i < 50; ++i) EXPECT_EQ(RATING_HardHitChance(nullptr, 0x3E93D), 0);
    EXPECT_EQ(GameRandomState, saved);
    for (int32_t i = 0; i < 200; ++i) {
        auto before = GameRandomState;
        int32_t draw = int32_t(RAND_Get());
        GameRandomState = before;
        EXPECT_EQ(RATING_HardHitChance(nullptr, 0x2527D2), draw <= 684 ? 1 : 0);
    }
    GameRandomState = saved;
}

// Each pitch costs the pitcher on the mound its type's energy; fractions
// carry over, the energy stops at 0, and unknown types cost nothing.
TEST(PitchEnergy, DrainsThePitcherOnTheMound) {
    memset(&GameArea, 0, sizeof GameArea);
    FieldActor &pitcher = GameArea.actors[10 + 1];
    ACTOR_SetSideSlot(&pitcher, 1, 7);
    GameArea.status.pitchermap[1][7] = 4;
    PitchingCard &card = GameArea.pitchingcards[1][4];
    card.energy = 100;
    // The fraction kept below the energy byte: 100 - 2.6 leaves 97 and 0.4.
    RATING_DrainPitchEnergy(&pitcher, 6);    // 2.6
    EXPECT_EQ(card.energy, 97);
    // The carried fraction is the area's: an area put back as it was (a
    // saved game resumed) drains on as it would have.
    std::vector<uint8_t> saved(sizeof GameArea);
    memcpy(saved.data(), &GameArea, sizeof GameArea);
    RATING_DrainPitchEnergy(&pitcher, 6);    // 5.2 in all: 94.8
    EXPECT_EQ(card.energy, 94);
    memcpy(&GameArea, saved.data(), sizeof GameArea);
    RATING_DrainPitchEnergy(&pitcher, 6);
    EXPECT_EQ(card.energy, 94);
    RATING_DrainPitchEnergy(&pitcher, 9);
    EXPECT_EQ(card.energy, 94);
    RATING_DrainPitchEnergy(&pitcher, 1);    // 6.7 in all: 93.3
    EXPECT_EQ(card.energy, 93);
    card.energy = 1;
    RATING_DrainPitchEnergy(&pitcher, 5);
    EXPECT_EQ(card.energy, 0);
    GameArea.status.pitchermap[1][7] = 200;  // a map byte naming no pitcher changes nothing
    GameArea.pitchingcards[1][0].energy = 50;
    RATING_DrainPitchEnergy(&pitcher, 5);
    EXPECT_EQ(GameArea.pitchingcards[1][0].energy, 50);

    for (auto &side : GameArea.cards)
        for (PlayerCard &c : side) {
            PLAYERDB_SetCardField(&c, 25, 63);
            PLAYERDB_SetCardField(&c, 24, 300);
        }
    LINEUP_ClearCardField25();
    for (auto &side : GameArea.cards)
        for (PlayerCard &c : side) {
            EXPECT_EQ(PLAYERDB_CardField(&c, 25), 0u);
            EXPECT_EQ(PLAYERDB_CardField(&c, 24), 300u);
        }
}
