/*
 * Checks the packed statistics records at two levels: single bit fields in raw byte buffers, then
 * whole batting and pitching records, where a row call picks the buffer that an index belongs to.
 * Batting rows, the batting block and pitching rows are separate layouts that share one index
 * space, which is why the same word numbers recur in the field table. Each test builds its own
 * zeroed or patterned storage, so none depends on another having run.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "data/stats.h"

namespace {

// Assembles the word from its bytes, lowest first, so the expected masks hold whatever the host's
// byte order. The top byte is widened before its shift because a value of 128 or more would not
// fit a signed int after moving up 24 bits.
uint32_t word(const uint8_t *part, int w) {
    return part[4 * w] | part[4 * w + 1] << 8 | part[4 * w + 2] << 16 | uint32_t(part[4 * w + 3]) << 24;
}

}  // namespace

// Every stored index sits in the word and bits the record layout fixes: a
// field set to all ones lights exactly those bits and nothing else.
TEST(StatsRecord, EveryStoredFieldHasItsFixedBits) {
    // Indices 0 to 14 lie in a batting row, 19 to 39 in the block and 41 to 55 in a pitching row,
    // so fields of different groups may claim the same bits. The buffer of 28 bytes is as long as
    // the block, the largest of the three.
    struct Case { int index; int word; int shift; int width; } cases[] = {
        {0, 0, 0, 8},    {1, 0, 8, 10},   {4, 0, 18, 5},   {14, 0, 23, 9},  {2, 1, 0, 9},
        {3, 1, 9, 7},    {5, 1, 16, 7},   {6, 1, 23, 9},   {7, 2, 0, 5},    {8, 2, 5, 6},
        {9, 2, 11, 8},   {10, 2, 19, 8},  {11, 3, 0, 8},   {12, 3, 8, 7},   {13, 3, 15, 7},
        {19, 0, 0, 9},   {20, 0, 9, 8},   {21, 0, 17, 11}, {22, 1, 0, 9},   {23, 1, 9, 8},
        {27, 1, 17, 8},  {28, 2, 0, 8},   {29, 2, 8, 8},   {30, 2, 16, 8},  {31, 2, 24, 8},
        {32, 3, 0, 8},   {26, 3, 8, 10},  {24, 3, 18, 6},  {33, 3, 24, 7},  {34, 4, 0, 7},
        {35, 4, 7, 7},   {25, 4, 14, 10}, {36, 5, 0, 10},  {37, 5, 10, 10}, {38, 5, 20, 10},
        {39, 6, 0, 10},  {41, 0, 0, 6},   {42, 0, 6, 6},   {43, 0, 12, 7},  {44, 0, 19, 7},
        {46, 0, 26, 6},  {45, 1, 0, 7},   {47, 1, 7, 5},   {48, 1, 12, 11}, {49, 1, 23, 9},
        {50, 2, 0, 7},   {51, 2, 7, 9},   {52, 2, 16, 9},  {53, 2, 25, 7},  {54, 3, 0, 13},
        {55, 3, 13, 13},
    };
    for (auto c : cases) {
        uint8_t part[28] = {};
        STATS_Set(part, c.index, 0xFFFFFFFFu);
        // For index 1, width 10 and shift 8 give 0x3FF << 8 = 0x3FF00 in word 0, and the other six
        // words must stay 0.
        uint32_t expect = uint32_t(((1ull << c.width) - 1) << c.shift);
        for (int w = 0; w < 7; ++w)
            EXPECT_EQ(word(part, w), w == c.word ? expect : 0u) << "index " << c.index << " word " << w;
        EXPECT_EQ(STATS_Get(part, c.index), (1u << c.width) - 1) << c.index;
    }
}

TEST(StatsRecord, SetSaturatesAndLeavesNeighboursAlone) {
    uint8_t part[20];
    // The pattern has both ones and zeros around the field, so a neighbour bit wrongly set or
    // wrongly cleared shows up; a zeroed buffer would hide the second kind.
    memset(part, 0xA5, sizeof part);
    uint8_t before[20];
    memcpy(before, part, sizeof part);
    // 1024 is one more than ten bits hold: plain masking would store 0, while saturation stores
    // 1023.
    for (uint32_t v : {1024u, 0xFFFFFFFFu, 1023u}) {
        STATS_Set(part, 1, v);
        EXPECT_EQ(STATS_Get(part, 1), 1023u) << v;
    }
    STATS_Set(part, 1, 7);
    EXPECT_EQ(STATS_Get(part, 1), 7u);
    uint32_t outside = ~(0x3FFu << 8);
    EXPECT_EQ(word(part, 0) & outside, word(before, 0) & outside);
    EXPECT_EQ(0, memcmp(part + 4, before + 4, 16));

    uint8_t prow[16] = {};
    // Index 55 starts at bit 13, directly above index 54, so a carry out of the 13-bit field would
    // appear there.
    STATS_Set(prow, 54, 9000);
    EXPECT_EQ(STATS_Get(prow, 54), 8191u);
    EXPECT_EQ(STATS_Get(prow, 55), 0u);
}

TEST(StatsRecord, AddStopsAtZeroAndAtTheMaximum) {
    uint8_t part[20] = {};
    STATS_Add(part, 11, -1);
    EXPECT_EQ(STATS_Get(part, 11), 0u);
    STATS_Add(part, 11, 3);
    STATS_Add(part, 11, -1);
    EXPECT_EQ(STATS_Get(part, 11), 2u);
    STATS_Set(part, 0, 255);
    STATS_Add(part, 0, 1);
    EXPECT_EQ(STATS_Get(part, 0), 255u);
    STATS_Add(part, 17, 5);   // derived: nothing to add to
    EXPECT_EQ(STATS_Get(part, 17), 0u);
}

TEST(StatsRecord, DerivedIndicesAreSummedAndNeverStored) {
    uint8_t row[20] = {};
    STATS_Set(row, 2, 10);
    STATS_Set(row, 3, 3);
    STATS_Set(row, 4, 1);
    STATS_Set(row, 5, 2);
    STATS_Set(row, 12, 4);
    STATS_Set(row, 13, 2);
    STATS_Set(row, 1, 40);
    STATS_Set(row, 6, 5);
    STATS_Set(row, 8, 1);
    STATS_Set(row, 9, 2);
    uint8_t copy[20];
    memcpy(copy, row, sizeof row);
    // Writes to the sums, to the unassigned 58 and to indices outside the table must all leave the
    // row's bytes as they were.
    for (int derived : {15, 16, 17, 18, 40, 56, 57, 58, -1, 100}) STATS_Set(row, derived, 77);
    EXPECT_EQ(0, memcmp(row, copy, sizeof row));
    // The sum is 10 + 3 + 1 + 2 = 16. Below, index 15 is 4 + 2 = 6, and index 16 is 40 + 5 + 1 + 2
    // = 48.
    EXPECT_EQ(STATS_Get(row, 17), 16u);
    EXPECT_EQ(STATS_Get(row, 18), 27u);   // 10 + 2 x 3 + 3 x 1 + 4 x 2
    EXPECT_EQ(STATS_Get(row, 15), 6u);
    EXPECT_EQ(STATS_Get(row, 16), 48u);
    EXPECT_EQ(STATS_Get(row, 58), 0u);
    EXPECT_EQ(STATS_Get(row, -3), 0u);

    uint8_t block[28] = {};
    STATS_Set(block, 26, 7);
    STATS_Set(block, 25, 30);
    EXPECT_EQ(STATS_Get(block, 40), 37u);
    uint8_t prow[16] = {};
    STATS_Set(prow, 43, 30);
    STATS_Set(prow, 44, 5);
    STATS_Set(prow, 54, 1000);
    STATS_Set(prow, 55, 1800);
    EXPECT_EQ(STATS_Get(prow, 56), 35u);
    EXPECT_EQ(STATS_Get(prow, 57), 2800u);
}

TEST(StatsRecord, BattingRowsBlockAndComplement) {
    BattingRecord rec = {};
    STATS_SetBattingRow(&rec, 1, 500, 0);
    STATS_SetBattingRow(&rec, 1, 120, SPLIT_COMPLEMENT | 1);   // the setter clears the flag
    STATS_SetBattingRow(&rec, 1, 99, 9);                        // no such batting row
    STATS_SetBattingRow(&rec, 20, 12, 5);                       // the block, whatever the row
    STATS_SetBattingRow(&rec, 41, 3, 0);                        // no batting statistic
    EXPECT_EQ(STATS_Get(rec.rows[1], 1), 120u);
    EXPECT_EQ(STATS_BattingStat(&rec, 1, 1), 120u);
    EXPECT_EQ(STATS_BattingStat(&rec, 1, 12), 500u);
    // A complement is row 0 minus the named row, here 500 - 120.
    EXPECT_EQ(STATS_BattingStat(&rec, 1, SPLIT_COMPLEMENT | 1), 380u);
    EXPECT_EQ(STATS_BattingStat(&rec, 20, 7), 12u);
    EXPECT_EQ(STATS_BattingStat(&rec, 41, 0), 0u);
    EXPECT_EQ(STATS_Get(rec.block, 20), 12u);
    for (int r = 2; r < 9; ++r) EXPECT_EQ(STATS_Get(rec.rows[r], 1), 0u);
    // Complements are not clamped: a split larger than the totals wraps.
    STATS_SetBattingRow(&rec, 11, 5, 3);
    // Row 0 was never given index 11, so the result is 0 - 5 in unsigned arithmetic, 0xFFFFFFFB.
    EXPECT_EQ(STATS_BattingStat(&rec, 11, SPLIT_COMPLEMENT | 3), uint32_t(-5));
}

TEST(StatsRecord, PitchingRowsPairIndexWithRowKind) {
    PitchingRecord rec = {};
    STATS_SetPitchingRow(&rec, 48, 600, 9);
    STATS_SetPitchingRow(&rec, 48, 200, 10);
    STATS_SetPitchingRow(&rec, 6, 40, 15);
    STATS_SetPitchingRow(&rec, 6, 11, 16);
    PitchingRecord copy = rec;
    STATS_SetPitchingRow(&rec, 6, 1, 11);    // batting index, pitching row
    STATS_SetPitchingRow(&rec, 48, 1, 18);   // pitching index, batting-against row
    STATS_SetPitchingRow(&rec, 30, 1, 9);    // block index: a pitcher has no block
    EXPECT_EQ(0, memcmp(&rec, &copy, sizeof rec));
    // Index 48 is not kept in row 16, so the read falls back to the first row of its own kind, row
    // 9. Index 6 asked for in row 10 likewise reads row 15.
    EXPECT_EQ(STATS_PitchingStat(&rec, 48, 16), 600u);
    EXPECT_EQ(STATS_PitchingStat(&rec, 48, SPLIT_COMPLEMENT | 10), 400u);
    EXPECT_EQ(STATS_PitchingStat(&rec, 6, 10), 40u);
    EXPECT_EQ(STATS_PitchingStat(&rec, 6, SPLIT_COMPLEMENT | 16), 29u);
    EXPECT_EQ(STATS_PitchingStat(&rec, 30, 9), 0u);
    EXPECT_EQ(STATS_Get(rec.rows[1], 6), 11u);
    EXPECT_EQ(STATS_Get(rec.prows[1], 48), 200u);
}
