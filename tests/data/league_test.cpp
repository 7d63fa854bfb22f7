#include <gtest/gtest.h>

#include <cstring>

#include "data/playerdb.h"
#include "datatool.h"

// The generated league loads, comes out the same for one seed, and looks
// like a league: every built-in team has starters and a closer among its
// pitchers and the field covered among its hitters.
TEST(GeneratedLeague, LoadsAndIsReproducible) {
    auto a = GEN_PlayerFile(1998);
    auto b = GEN_PlayerFile(1998);
    auto c = GEN_PlayerFile(7);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    ASSERT_EQ(a.size(), 278788u);
    ASSERT_EQ(PLAYERDB_LoadBuffer(a.data(), uint32_t(a.size())), 1) << PLAYERDB_Error;

    for (int32_t t = 0; t < PLAYERDB_ROSTERS; ++t) {
        if (t == 30 || t == 31) continue;
        int roles[4] = {}, positions[10] = {};
        for (int32_t s = 0; s < PLAYERDB_RosterCount(t); ++s) {
            int32_t id = PLAYERDB_RosterEntry(t, s);
            const LongPlayerRecord *r = PLAYERDB_Record(id);
            EXPECT_EQ(PLAYERDB_GetField(r, 0, 0), uint32_t(t));
            EXPECT_GT(strlen(r->first), 0u);
            PlayerCard card = {};
            PLAYERDB_BuildCard(&card, r);
            uint32_t weight = PLAYERDB_CardField(&card, 3), height = PLAYERDB_CardField(&card, 4);
            EXPECT_TRUE(weight >= 150 && weight <= 290 && height >= 66 && height <= 80) << id;
            if (id < PLAYERDB_LongCount()) {
                PitchingCard pc = {};
                PLAYERDB_BuildPitchingCard(&pc, r);
                int32_t role = int32_t(PLAYERDB_PitchCardField(&pc, 62));
                ++roles[role];
                EXPECT_GE(std::popcount(unsigned(pc.mask)), 2) << id;
                EXPECT_TRUE(pc.mask & 1) << id;   // everyone has a fastball
            } else {
                ++positions[PLAYERDB_GetField(r, 2, 0)];
            }
        }
        EXPECT_EQ(roles[1], 5) << "team " << t;
        EXPECT_EQ(roles[3], 1) << "team " << t;
        for (int p : {0, 2, 3, 4, 5, 6, 7, 8}) EXPECT_GE(positions[p], 1) << "team " << t << " position " << p;
        EXPECT_GE(positions[0], 2) << "team " << t;
    }
    PLAYERDB_Free();
}
