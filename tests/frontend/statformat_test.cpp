#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/statlines.h"
#include "frontend/statformat.h"

namespace {

constexpr uint32_t C = SPLIT_COMPLEMENT;

}  // namespace

// Every StatId through one table: the records below are small enough to
// check each expected text by hand.
TEST(StatFormat, EveryStatId) {
    // Totals: 100 at-bats, 20 singles, 5 doubles, 2 triples, 3 home runs
    // (30 hits, 48 bases), 10 walks, 2 hit by pitch, 4 sacrifices, 1
    // intentional walk, 17 runs batted in, 15 runs, 6 of 8 steals, 25
    // strikeouts, 40 games. Row 1: 30 at-bats, 9 hits; row 2: 20 at-bats,
    // 7 hits. Block: 50 putouts, 49 assists, 1 error, index 23 = 4.
    BattingRecord b = battingof({
        {0, 40, 0}, {1, 100, 0}, {2, 20, 0}, {3, 5, 0}, {4, 2, 0}, {5, 3, 0}, {6, 10, 0}, {7, 1, 0}, {8, 2, 0},
        {9, 4, 0}, {10, 17, 0}, {11, 15, 0}, {12, 6, 0}, {13, 2, 0}, {14, 25, 0},
        {1, 30, 1}, {2, 9, 1}, {1, 20, 2}, {2, 5, 2}, {5, 2, 2}, {0, 12, 3}, {1, 3, 3}, {2, 3, 3}, {6, 1, 3},
        {20, 1, 0}, {21, 50, 0}, {22, 49, 0}, {23, 4, 0},
    });
    // Pitching totals (row 9): 12 wins, 4 losses, 30 saves, 3 blown, 22
    // outs, 5 earned runs, 7 starts, 2 complete games, 1 shutout, index 53 =
    // 6; row 11 (home): 10 outs; row 10 (starter) 5 starts. Against totals
    // (row 15): 20 games, 80 at-bats, 20 singles, 4 home runs (24 hits), 9
    // walks, 3 hit batters, 2 intentional, 30 strikeouts; row 18 (home): 40
    // at-bats, 10 singles, 12 strikeouts; row 16 (left batters): 5 games,
    // 8 strikeouts.
    PitchingRecord p = pitchingof({
        {41, 12, 9}, {42, 4, 9}, {43, 30, 9}, {44, 3, 9}, {48, 22, 9}, {49, 5, 9}, {45, 7, 9}, {46, 2, 9},
        {47, 1, 9}, {53, 6, 9}, {48, 10, 11}, {45, 5, 10},
        {0, 20, 15}, {1, 80, 15}, {2, 20, 15}, {5, 4, 15}, {6, 9, 15}, {8, 3, 15}, {7, 2, 15}, {14, 30, 15},
        {1, 40, 18}, {2, 10, 18}, {14, 12, 18}, {0, 5, 16}, {14, 8, 16},
    });
    PlayerCard card = {};
    PLAYERDB_SetCardField(&card, 9, 2);
    PLAYERDB_SetCardField(&card, 3, 205);
    PLAYERDB_SetCardField(&card, 4, 74);
    PLAYERDB_SetCardField(&card, 0, 6);
    PLAYERDB_SetCardField(&card, 2, 75);
    PLAYERDB_SetCardField(&card, 27, 9);
    PLAYERDB_SetCardField(&card, 7, 1);
    PLAYERDB_SetCardField(&card, 11, 0);
    PLAYERDB_SetCardField(&card, 6, 44);
    strcpy(FeTextTable[95], "1B");
    strcpy(FeTextTable[196], "Left");
    strcpy(FeTextTable[193], "Right");

    struct Case { int32_t id; uint32_t row; const char *text; int32_t value; } cases[] = {
        {0, 0, ".300", 300}, {1, 0, "40", 40}, {2, 0, "100", 100}, {3, 0, "3", 3}, {4, 0, "17", 17},
        {5, 0, "20", 20}, {6, 0, "5", 5}, {7, 0, "2", 2}, {8, 0, "15", 15}, {9, 0, "30", 30},
        {10, 0, "6", 6}, {11, 0, "2", 2}, {12, 0, "75.0", 750},
        {13, 0, ".362", 362},            // (30 + 10 + 2) x 1000 / 116
        {14, 0, ".480", 480}, {15, 0, "48", 48}, {16, 0, "10", 10}, {17, 0, "2", 2}, {18, 0, "25", 25},
        {19, 0, ".300", 300}, {19, 3, ".300", 300},           // row 1 whatever row is given
        {20, 0, ".300", 300},                                 // 21 of 70 away from left-handers
        {21, 0, ".350", 350}, {22, 0, "50", 50}, {22, 9, "50", 50}, {22, 3, "-", -1},
        {23, 0, "4", 4}, {24, 0, "BAD", 0}, {25, 0, "1", 1}, {26, 0, "4", 4}, {27, 0, "2", 2},
        {28, 5, "20", 20}, {29, 5, "7", 7},
        {0, 3, "1.00", 1000}, {1, 3, "12", 12}, {14, 3, "1.000", 1000}, {16, C | 3, "9", 9},
        {30, 9, "12", 12}, {31, 9, "4", 4}, {32, 9, "75.0", 750},
        {33, 9, "6.14", 402152},         // 135 x 65536 / 22; 613.6 hundredths round to 614
        {34, 9, "20", 20}, {35, 9, "7.1", 22}, {35, 11, "3.1", 10}, {36, 9, "30", 30}, {37, 9, "3", 3},
        {38, 9, "30", 30}, {38, 11, "12", 12}, {38, C | 11, "18", 18}, {38, 10, "-", -1}, {38, 16, "8", 8},
        {39, 9, "3", 3}, {40, 9, "9", 9}, {41, 9, "6", 6}, {42, 9, "4", 4},
        {43, 9, ".300", 300}, {43, 11, ".250", 250}, {43, 17, "-", -1}, {43, 15, "-", -1},
        {44, 9, "29", 29},               // 24 x 27 / 22
        {44, 11, "27", 27}, {45, 9, "11", 11}, {46, 9, "36", 36},
        {46, 16, "9", 9},                // left batters over the totals' outs: 8 x 27 / 22
        {46, C | 11, "40", 40},          // 18 x 27 / 12 road outs
        {47, 9, "20", 20}, {47, 16, "20", 20}, {47, 10, "-", -1},
        {48, 9, "2", 2}, {48, 10, "2", 2}, {49, 10, "1", 1}, {50, 10, "7", 7}, {50, 9, "7", 7},
        {51, 9, "80", 80}, {52, 9, "4", 4}, {53, 9, "3", 3}, {54, 9, "2", 2}, {55, 9, "BAD", 0},
        {56, 0, "1", 1}, {56, 2, "-", -1}, {57, 0, "49", 49}, {57, 9, "49", 49},
        {58, 0, ".990", 990}, {58, 4, ".990", 990}, {59, 0, "0", 0},
        {60, 0, "1B", 2}, {61, 0, "205", 205}, {62, 0, "6'2\"", 74}, {63, 0, "23", 23}, {64, 0, "9", 9},
        {65, 0, "Left", 1}, {66, 0, "Right", 0}, {67, 0, "44", 44},
        {68, 0, "BAD", 0}, {-1, 0, "BAD", 0}, {1000, 0, "BAD", 0},
    };
    for (auto c : cases) {
        char text[STAT_TEXTSIZE];
        int32_t value = 12345;
        EXPECT_EQ(STAT_Format(text, c.id, &b, &p, &card, &value, c.row), text);
        EXPECT_STREQ(text, c.text) << "id " << c.id << " row " << std::hex << c.row;
        EXPECT_EQ(value, c.value) << "id " << c.id << " row " << std::hex << c.row;
    }
}

// Small records for the edges of each rate: perfect averages lose a digit,
// zero denominators read "-" or a stated zero, and innings show thirds.
TEST(StatFormat, RateEdges) {
    struct Case { int32_t id; BattingRecord b; PitchingRecord p; const char *text; int32_t value; } cases[] = {
        {0, battingof({{1, 3, 0}, {2, 3, 0}}), {}, "1.00", 1000},
        {0, battingof({{1, 3, 0}, {2, 1, 0}}), {}, ".333", 333},
        {0, {}, {}, ".000", 0},
        {14, battingof({{1, 4, 0}, {5, 2, 0}}), {}, "2.000", 2000},
        {13, {}, {}, ".000", 0},
        {13, battingof({{1, 2, 0}, {2, 2, 0}}), {}, "1.00", 1000},
        {12, {}, {}, "0.0", 0},
        {58, {}, {}, "-", 0},
        {58, battingof({{21, 10, 0}}), {}, "1.00", 1000},
        {32, {}, pitchingof({{42, 3, 9}}), "0.0", 0},
        {33, {}, pitchingof({{48, 27, 9}}), "0.00", 1},
        {33, {}, pitchingof({{48, 27, 9}, {49, 3, 9}}), "3.00", 3 << 16},
        {33, {}, {}, "-", 0},
        {33, {}, pitchingof({{48, 3, 9}, {49, 100, 9}}), "900", 900 << 16},
        {33, {}, pitchingof({{48, 3, 9}, {49, 5, 9}}), "45.0", 45 << 16},
        {44, {}, pitchingof({{2, 5, 15}}), "0", 0},
    };
    for (auto &c : cases) {
        int32_t value = 7;
        EXPECT_STREQ(STAT_Format(nullptr, c.id, &c.b, &c.p, nullptr, &value, c.id >= 30 && c.id <= 55 ? 9 : 0),
                     c.text) << c.id;
        EXPECT_EQ(value, c.value) << c.id;
    }
    int32_t value = 0;
    const char *outs[] = {"0", ".1", ".2", "1", "1.1", "1.2"};
    for (uint32_t n = 0; n < 6; ++n) {
        PitchingRecord p = pitchingof({{48, n, 9}});
        EXPECT_STREQ(STAT_Format(nullptr, 35, nullptr, &p, nullptr, &value, 9), outs[n]);
        EXPECT_EQ(value, int32_t(n));
    }
}

// What is shown when a record is missing, and the split-less marker.
TEST(StatFormat, MissingRecordsAndSplitlessLines) {
    int32_t value = 5;
    EXPECT_STREQ(STAT_Format(nullptr, 30, nullptr, nullptr, nullptr, &value, 9), "-");
    EXPECT_EQ(value, -1);
    EXPECT_STREQ(STAT_Format(nullptr, 41, nullptr, nullptr, nullptr, &value, 9), "0");
    EXPECT_EQ(value, 0);
    EXPECT_STREQ(STAT_Format(nullptr, 2, nullptr, nullptr, nullptr, &value, 3), "0");
    EXPECT_STREQ(STAT_Format(nullptr, 0, nullptr, nullptr, nullptr, &value, 0), ".000");
    EXPECT_STREQ(STAT_Format(nullptr, 61, nullptr, nullptr, nullptr, &value, 0), "0");

    BattingRecord marked = battingof({{2, 511, 0}, {1, 900, 0}, {0, 150, 0}, {0, 70, 1}});
    EXPECT_STREQ(STAT_Format(nullptr, 0, &marked, nullptr, nullptr, &value, 1), "-");
    EXPECT_EQ(value, -1);
    EXPECT_STREQ(STAT_Format(nullptr, 1, &marked, nullptr, nullptr, &value, 1), "70");
    EXPECT_STREQ(STAT_Format(nullptr, 24, &marked, nullptr, nullptr, &value, 1), "BAD");
    EXPECT_STREQ(STAT_Format(nullptr, 0, &marked, nullptr, nullptr, &value, 0), ".567");
    EXPECT_STREQ(STAT_Format(nullptr, 57, &marked, nullptr, nullptr, &value, 1), "-");   // by its own rule
    EXPECT_STREQ(STAT_Format(nullptr, 58, &marked, nullptr, nullptr, &value, 1), "-");
    EXPECT_EQ(value, 0);
}

// A front-end text of full length fits the module buffer used for a null
// output whole.
TEST(StatFormat, LongestTextFitsTheModuleBuffer) {
    std::string longest(LANG_ENTRYSIZE - 1, 'w');
    strcpy(FeTextTable[93], longest.c_str());
    PlayerCard card = {};
    int32_t value = 1;
    EXPECT_EQ(std::string(STAT_Format(nullptr, 60, nullptr, nullptr, &card, &value, 0)), longest);
    EXPECT_EQ(value, 0);
    FeTextTable[93][0] = 0;
}
