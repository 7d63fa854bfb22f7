/*
 * Packs and unpacks statistics counters held as bit fields in little-endian words. One table gives
 * each index its word, shift and width, and both reading and writing go through it, so the two
 * stay in step. Derived indices have width 0: they are summed on reading and ignored on writing.
 * The record functions pick the part that holds the index and pass it to the single-part
 * functions, which can't check that they were given the right one.
 */
#include "data/stats.h"

#include "cmn/bytes.h"

namespace {

// A field must lie wholly inside one word, shift + width at most 32, because reads and writes
// touch a single word. Field 1 is {0, 8, 10}: bits 8 to 17 of word 0, largest value 1023.
struct StatField {
    uint8_t word;     // 32-bit word of the part
    uint8_t shift;    // lowest bit
    uint8_t width;    // 0: not stored
};

// Indexed by StatIndex. Batting-row fields (0..14), block fields (19..39) and
// pitching-row fields (41..55) share one table because no part holds two kinds.
constexpr StatField StatFields[STAT_COUNT] = {
    {0, 0, 8},  {0, 8, 10}, {1, 0, 9},  {1, 9, 7},   {0, 18, 5}, {1, 16, 7}, {1, 23, 9},  {2, 0, 5},
    {2, 5, 6},  {2, 11, 8}, {2, 19, 8}, {3, 0, 8},   {3, 8, 7},  {3, 15, 7}, {0, 23, 9},
    {}, {}, {}, {},                                                                  // 15..18 derived
    {0, 0, 9},  {0, 9, 8},  {0, 17, 11}, {1, 0, 9},  {1, 9, 8},  {3, 18, 6}, {4, 14, 10}, {3, 8, 10},
    {1, 17, 8}, {2, 0, 8},  {2, 8, 8},   {2, 16, 8}, {2, 24, 8}, {3, 0, 8},  {3, 24, 7},  {4, 0, 7},
    {4, 7, 7},  {5, 0, 10}, {5, 10, 10}, {5, 20, 10}, {6, 0, 10},
    {},                                                                              // 40 derived
    {0, 0, 6},  {0, 6, 6},  {0, 12, 7},  {0, 19, 7}, {1, 0, 7},  {0, 26, 6}, {1, 7, 5},   {1, 12, 11},
    {1, 23, 9}, {2, 0, 7},  {2, 7, 9},   {2, 16, 9}, {2, 25, 7}, {3, 0, 13}, {3, 13, 13},
    {}, {},                                                                          // 56, 57 derived
};

uint32_t getword(const void *part, uint32_t word) { return get_le32(static_cast<const uint8_t *>(part) + 4 * word); }
void putword(void *part, uint32_t word, uint32_t value) { put_le32(static_cast<uint8_t *>(part) + 4 * word, value); }

// Width 32 needs its own case, since shifting a 32-bit value by 32 is undefined in C++.
uint32_t fieldmask(const StatField &f) { return f.width == 32 ? ~0u : (1u << f.width) - 1; }

uint32_t stored(const void *part, int32_t index) {
    const StatField &f = StatFields[index];
    return getword(part, f.word) >> f.shift & fieldmask(f);
}

}  // namespace

uint32_t STATS_FieldWidth(int32_t index) {
    return index >= 0 && index < STAT_COUNT ? StatFields[index].width : 0;
}

uint32_t STATS_Get(const void *part, int32_t index) {
    switch (index) {
    case 15: return stored(part, 13) + stored(part, 12);
    case 16: return stored(part, 6) + stored(part, 1) + stored(part, 8) + stored(part, 9);
    case 17: return stored(part, 2) + stored(part, 3) + stored(part, 4) + stored(part, 5);
    // The four fields are weighted 1 to 4: with 10, 4, 1 and 3 stored, index 17 gives 18 and index
    // 18 gives 10 + 8 + 3 + 12 = 33.
    case 18: return stored(part, 2) + 2 * stored(part, 3) + 3 * stored(part, 4) + 4 * stored(part, 5);
    case 40: return stored(part, 26) + stored(part, 25);
    case 56: return stored(part, 43) + stored(part, 44);
    case 57: return stored(part, 55) + stored(part, 54);
    default: break;
    }
    if (STATS_FieldWidth(index) == 0) return 0;
    return stored(part, index);
}

void STATS_Set(void *part, int32_t index, uint32_t value) {
    if (STATS_FieldWidth(index) == 0) return;
    const StatField &f = StatFields[index];
    uint32_t mask = fieldmask(f);
    // Clears only this field's bits, so the neighbours sharing the word survive the write.
    uint32_t word = getword(part, f.word) & ~(mask << f.shift);
    // A value the field cannot hold saturates at the field's maximum: a
    // counter that wrapped would show a season's total as a handful.
    uint32_t kept = value > mask ? mask : value;
    putword(part, f.word, word | kept << f.shift);
}

void STATS_Add(void *part, int32_t index, int32_t delta) {
    if (STATS_FieldWidth(index) == 0) return;
    // Summed in 64 bits so a negative delta shows as a negative sum: 3 stored with delta -5 gives
    // -2, which is written as 0.
    int64_t sum = int64_t(stored(part, index)) + delta;
    STATS_Set(part, index, sum < 0 ? 0 : uint32_t(sum > 0xFFFFFFFFll ? 0xFFFFFFFFll : sum));
}

void STATS_SetBattingRow(BattingRecord *record, int32_t index, uint32_t value, uint32_t row) {
    row &= ~SPLIT_COMPLEMENT;
    // The row is checked before the index, so even a block field, which has no rows, is written
    // only when row is 0 to 8.
    if (row >= 9) return;
    if (index >= 0 && index <= 18)
        STATS_Set(record->rows[row], index, value);
    else if (index >= 19 && index <= 40)
        STATS_Set(record->block, index, value);
}

// Index and row must belong to the same kind, 41..57 with rows 9..14 or 0..18 with rows 15..23;
// any other pair changes nothing.
void STATS_SetPitchingRow(PitchingRecord *record, int32_t index, uint32_t value, uint32_t row) {
    row &= ~SPLIT_COMPLEMENT;
    if (index >= 41 && index <= 57 && row >= 9 && row <= 14)
        STATS_Set(record->prows[row - 9], index, value);
    else if (index >= 0 && index <= 18 && row >= 15 && row <= 23)
        STATS_Set(record->rows[row - 15], index, value);
}

uint32_t STATS_BattingStat(const BattingRecord *record, int32_t index, uint32_t row) {
    if (index >= 19 && index <= 40) return STATS_Get(record->block, index);
    if (index < 0 || index > 18) return 0;
    uint32_t r = row & ~SPLIT_COMPLEMENT;
    // An unknown row reads as the totals, whereas the setter drops it.
    if (r >= 9) r = 0;
    uint32_t value = STATS_Get(record->rows[r], index);
    // With 30 in the totals and 12 in row 1, the complement of row 1 reads 18. The subtraction is
    // unsigned, so it relies on a split not exceeding its total.
    if (row & SPLIT_COMPLEMENT) return STATS_Get(record->rows[0], index) - value;
    return value;
}

uint32_t STATS_PitchingStat(const PitchingRecord *record, int32_t index, uint32_t row) {
    uint32_t r = row & ~SPLIT_COMPLEMENT;
    if (index >= 41 && index <= 57) {
        // Each kind falls back to its own totals row, 9 here and 15 below.
        if (r < 9 || r > 14) r = 9;
        uint32_t value = STATS_Get(record->prows[r - 9], index);
        if (row & SPLIT_COMPLEMENT) return STATS_Get(record->prows[0], index) - value;
        return value;
    }
    if (index >= 0 && index <= 18) {
        if (r < 15 || r > 23) r = 15;
        uint32_t value = STATS_Get(record->rows[r - 15], index);
        if (row & SPLIT_COMPLEMENT) return STATS_Get(record->rows[0], index) - value;
        return value;
    }
    return 0;
}
