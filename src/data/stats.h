// Statistics records: every counted statistic of a player, packed into
// unsigned bit fields of little-endian words. The records are stored whole in
// the persistent area and in save files, so every size and bit is fixed.
#pragma once
#include <cstdint>

struct BattingRecord {          // batting, base running and fielding
    uint8_t block[28];          // words B0..B6: fielding, spray chart, catcher (no split rows)
    uint8_t rows[9][20];        // rows 0..8: totals, then the splits; words R0..R4
};
static_assert(sizeof(BattingRecord) == 208);

struct PitchingRecord {         // pitching and what batters did against the pitcher
    uint8_t prows[6][16];       // rows 9..14: words P0..P3
    uint8_t rows[9][20];        // rows 15..23, laid out like batting rows
};
static_assert(sizeof(PitchingRecord) == 276);
static_assert(__builtin_offsetof(PitchingRecord, rows) == 96);

constexpr int32_t STAT_COUNT = 58;          // StatIndex 0..57
constexpr uint32_t SPLIT_COMPLEMENT = 0x80000000u;   // totals minus the named row

// SplitRow numbers.
enum : uint32_t {
    SPLIT_BATTOTAL = 0, SPLIT_VSLEFT = 1, SPLIT_SCORING = 2, SPLIT_HOME = 3, SPLIT_LOADED = 4,
    SPLIT_GRASS = 5, SPLIT_DAY = 6, SPLIT_TWOSTRIKES = 7, SPLIT_PREALLSTAR = 8,
    SPLIT_PITCHTOTAL = 9, SPLIT_STARTER = 10, SPLIT_PHOME = 11, SPLIT_PGRASS = 12, SPLIT_PDAY = 13,
    SPLIT_PPREALLSTAR = 14,
    SPLIT_AGAINSTTOTAL = 15, SPLIT_ALEFTBATTER = 16, SPLIT_ASCORING = 17, SPLIT_AHOME = 18,
    SPLIT_ALOADED = 19, SPLIT_AGRASS = 20, SPLIT_ADAY = 21, SPLIT_ATWOSTRIKES = 22,
    SPLIT_APREALLSTAR = 23,
};

// One part at a time: a 20-byte batting row, the 28-byte block or a 16-byte
// pitching row; the caller passes the part that holds the index.
uint32_t STATS_Get(const void *part, int32_t index);
void STATS_Set(void *part, int32_t index, uint32_t value);

// Adds a signed delta to a stored field: the sum stops at the field's
// maximum going up and at 0 going down, so taking back a count that was
// never made leaves 0 instead of a full field.
void STATS_Add(void *part, int32_t index, int32_t delta);

// Field width of a stored index, 0 for derived or unknown ones.
uint32_t STATS_FieldWidth(int32_t index);

void STATS_SetBattingRow(BattingRecord *record, int32_t index, uint32_t value, uint32_t row);
void STATS_SetPitchingRow(PitchingRecord *record, int32_t index, uint32_t value, uint32_t row);
uint32_t STATS_BattingStat(const BattingRecord *record, int32_t index, uint32_t row);
uint32_t STATS_PitchingStat(const PitchingRecord *record, int32_t index, uint32_t row);
