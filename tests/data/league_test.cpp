#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "data/playerdb.h"
#include "datatool.h"
#include "shell/fixture.h"
#include "shell/lang.h"
#include "support/testpaths.h"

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

// The ratings mean what the card says they mean: read back through the card
// fields the game reads, the positions differ as in a real league, and no
// two players of the league share a name.
TEST(GeneratedLeague, RatingsByPositionAndDistinctNames) {
    for (uint32_t seed : {1998u, 7u}) {
        auto file = GEN_PlayerFile(seed);
        ASSERT_EQ(PLAYERDB_LoadBuffer(file.data(), uint32_t(file.size())), 1) << PLAYERDB_Error;
        double sum[10][46] = {};
        int count[10] = {};
        std::set<std::string> names;
        int players = 0;
        for (int32_t t = 0; t < PLAYERDB_ROSTERS; ++t) {
            if (t == 30 || t == 31) continue;
            for (int32_t s = 0; s < PLAYERDB_RosterCount(t); ++s) {
                int32_t id = PLAYERDB_RosterEntry(t, s);
                const LongPlayerRecord *r = PLAYERDB_Record(id);
                ++players;
                names.insert(std::string(r->first) + " " + r->last);
                if (id < PLAYERDB_LongCount()) continue;
                PlayerCard card = {};
                PLAYERDB_BuildCard(&card, r);
                uint32_t position = PLAYERDB_CardField(&card, 9);
                ASSERT_LT(position, 10u) << id;
                ++count[position];
                for (int32_t f = CARD_CONTACT; f <= CARD_REACTION; ++f) sum[position][f] += PLAYERDB_CardField(&card, f);
            }
        }
        EXPECT_EQ(int(names.size()), players) << "seed " << seed;
        auto mean = [&](int position, int field) { return sum[position][field] / std::max(count[position], 1); };
        // Position codes: 0 catcher, 2 first base, 4 shortstop, 7 centre field.
        struct {
            int lowpos, highpos, field, margin;
        } cases[] = {
            {0, 7, CARD_SPEED, 20},      // a catcher runs slower than a centre fielder
            {2, 4, CARD_FIELDING, 15},   // a shortstop fields better than a first baseman
            {4, 2, CARD_POWER, 15},      // a first baseman hits for more power than a shortstop
            {4, 9, CARD_POWER, 15},      // and so does the designated hitter
        };
        for (const auto &c : cases)
            EXPECT_GT(mean(c.highpos, c.field), mean(c.lowpos, c.field) + c.margin)
                << "seed " << seed << " field " << c.field << ": position " << c.highpos << " against " << c.lowpos;
        for (int p : {0, 2, 4, 7})
            for (int f = CARD_CONTACT; f <= CARD_REACTION; ++f) {
                EXPECT_GT(mean(p, f), 5.0) << "position " << p << " field " << f;
                EXPECT_LT(mean(p, f), 95.0) << "position " << p << " field " << f;
            }
    }
    PLAYERDB_Free();
}

// The default install as the data tool builds it: the game finds it through
// the registry store, reads every text and the player file through the file
// layer, and refuses a player file that is missing, too large or cut short.
TEST(GeneratedInstall, LoadsThroughTheRegistryAndTheFileLayer) {
    ScratchInstall scratch;
    std::string error;
    ASSERT_TRUE(GEN_BuildInstall(scratch.root + "/install", testsourcedir() + "/tools/text", 1998, error)) << error;
    ASSERT_EQ(PATH_ReadInstall(0), 1);
    LANG_LoadFrontEnd(LANG_SPANISH);
    LANG_LoadInGame(LANG_SPANISH);
    LANG_LoadHelp(LANG_SPANISH);
    for (const auto &t : {std::make_pair(FeTextTable, LANG_FECOUNT), std::make_pair(GameTextTable, LANG_GAMECOUNT),
                          std::make_pair(HelpTextTable, LANG_HELPCOUNT)})
        for (int32_t i = 0; i < t.second; ++i) EXPECT_STRNE(t.first[i], "E") << i;
    ASSERT_EQ(PLAYERDB_Load(), 1) << PLAYERDB_Error;
    EXPECT_EQ(PLAYERDB_LongCount(), 363);

    std::vector<uint8_t> file = GEN_PlayerFile(1998);
    std::string path = scratch.data("zplayers.att");
    auto refused = [&](const std::vector<uint8_t> *bytes) {
        std::filesystem::remove(path);
        if (bytes) TOOL_WriteFile(path.c_str(), *bytes);
        PLAYERDB_Free();
        EXPECT_EQ(PLAYERDB_Load(), 0);
        EXPECT_NE(PLAYERDB_Error[0], 0);
        EXPECT_EQ(PLAYERDB_Loaded(), 0);
    };
    refused(nullptr);
    auto longer = file;
    longer.push_back(0);
    refused(&longer);
    auto shorter = file;
    shorter.pop_back();
    refused(&shorter);
    EXPECT_EQ(validatememory(), 1);
}
