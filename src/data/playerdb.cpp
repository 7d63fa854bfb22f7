/*
 * Loads the player file into a fixed table and unpacks its bit fields into player cards, pitching
 * cards and statistics rows. Lookups by id pass through loaded(), so they find a record only after
 * a successful load. PLAYERDB_GetField, driven by the Attrs table, is the reading step beneath the
 * cards and statistics; its row argument selects one line of the repeated data. Cards are packed
 * words with their own field numbers, read back by separate getters. The built-in rosters and
 * draft templates are constants and need no file.
 */
#include "data/playerdb.h"

#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cmn/abort.h"
#include "cmn/bytes.h"
#include "cmn/memory.h"
#include "shell/paths.h"
#include "win/files.h"

char PLAYERDB_Error[128];
// Working copy of AllStarPositionTables, refilled by each successful load or reset, so edits made
// to it last only until then.
uint16_t AllStarPositions[2][PLAYERDB_ROSTERSIZE];
// PLAYERDB_BodyScale reads this id instead of taking it as a parameter, so it has to be set before
// that call.
int32_t BodyScalePlayer;

namespace {

// Word offsets inside a record.
enum : uint16_t {
    H0 = 32, H1 = 36, H2 = 40, D0 = 188, D1 = 192, D2 = 196, D3 = 200, E0 = 204, E1 = 208, E2 = 212, E3 = 216,
    P0 = 316, P1 = 320, P2 = 324, P3 = 328, P4 = 332, P5 = 336, P6 = 340,
};
// A_WORD attributes have one value per record and ignore the row; A_ROW and A_PROW pick the value
// by row number; A_DERIVED has no bits of its own and is computed on reading.
enum : uint8_t { A_NONE, A_WORD, A_ROW, A_PROW, A_DERIVED };

struct Attr {
    uint8_t kind;
    uint16_t offset;      // A_WORD: byte offset of the word; A_ROW/A_PROW: byte offset inside the row
    uint8_t shift;
    uint8_t width;
};

// lo and hi are inclusive bit numbers: W(H1, 21, 26) gives shift 21 and width 26 - 21 + 1 = 6, so
// values 0..63.
constexpr Attr W(uint16_t o, uint8_t lo, uint8_t hi) { return {A_WORD, o, lo, uint8_t(hi - lo + 1)}; }
constexpr Attr R(uint16_t k, uint8_t lo, uint8_t hi) { return {A_ROW, k, lo, uint8_t(hi - lo + 1)}; }
constexpr Attr PR(uint16_t k, uint8_t lo, uint8_t hi) { return {A_PROW, k, lo, uint8_t(hi - lo + 1)}; }
constexpr Attr NONE{A_NONE, 0, 0, 0};

// The position in this table is the attribute number, which CardSources and the Copy lists also
// use, so inserting or removing an entry means renumbering those. Numbers 20 and 52 are unused and
// read as 0.
constexpr Attr Attrs[PLAYERDB_ATTRS] = {
    W(H1, 21, 26), W(H1, 0, 6),   W(H0, 28, 31), W(H2, 21, 22), W(H2, 25, 25), W(H1, 14, 20),   // 0..5
    W(H0, 20, 27), W(H2, 13, 15), W(H2, 9, 12),  W(H2, 19, 20), W(H2, 5, 8),   W(H2, 0, 4),     // 6..11
    W(H1, 7, 13),  {A_DERIVED, 0, 0, 0}, W(H1, 27, 31), W(H2, 26, 26), W(H0, 0, 9), W(H0, 10, 19),  // 12..17
    W(H2, 16, 18), W(H2, 23, 24), NONE,         W(D2, 14, 20), W(D2, 21, 27), W(D3, 0, 6),     // 18..23
    W(D0, 0, 7),   W(D0, 8, 15),  W(D0, 16, 23), W(D0, 24, 31), W(D1, 0, 7),  W(D1, 8, 15),    // 24..29
    W(D2, 28, 31), W(D3, 9, 9),   W(D3, 7, 8),   W(D1, 30, 31), W(D1, 16, 22), W(D1, 23, 29),  // 30..35
    W(D2, 0, 6),   W(D2, 7, 13),  W(E0, 29, 30), W(E3, 0, 6),   W(E1, 23, 29), W(E2, 0, 6),    // 36..41
    W(E2, 7, 13),  W(E2, 14, 20), W(E2, 21, 27), W(E0, 11, 19), W(E1, 16, 22), W(E0, 0, 10),   // 42..47
    W(E0, 20, 28), W(E3, 7, 12),  W(E1, 0, 7),   W(E1, 8, 15),  NONE,          W(P0, 8, 14),   // 48..53
    W(P0, 15, 21), W(P0, 22, 28), W(P1, 0, 6),   W(P1, 7, 13),  W(P1, 14, 20), W(P1, 21, 27),  // 54..59
    W(P2, 0, 6),   W(P2, 7, 13),  W(P2, 14, 20), W(P2, 21, 27), W(P3, 0, 6),   W(P3, 7, 13),   // 60..65
    W(P3, 14, 20), W(P3, 21, 27), W(P4, 0, 6),   W(P1, 28, 29), W(P0, 29, 31), W(P4, 7, 13),   // 66..71
    W(P4, 14, 20), W(P4, 21, 27), W(P5, 0, 6),   W(P5, 7, 13),  W(P5, 14, 20), W(P6, 0, 6),    // 72..77
    W(P5, 21, 27), W(P6, 7, 13),  W(P2, 30, 30), W(P2, 31, 31), W(P2, 28, 28), W(P1, 31, 31),  // 78..83
    W(P1, 30, 30), W(P2, 29, 29), W(P3, 28, 28), W(P3, 29, 29), W(P3, 30, 30), W(P3, 31, 31),  // 84..89
    W(P4, 28, 28), W(P4, 29, 29), W(P4, 30, 30), W(P6, 14, 19), W(P6, 20, 25), R(4, 18, 25),   // 90..95
    R(0, 10, 19),  R(4, 0, 8),    R(12, 0, 6),   R(0, 27, 31),  R(12, 7, 13),  R(0, 0, 9),     // 96..101
    R(4, 9, 17),   R(12, 14, 18), R(4, 26, 31),  R(8, 16, 23),  R(8, 0, 7),    R(8, 8, 15),    // 102..107
    R(0, 20, 26),  R(8, 24, 30),  R(12, 19, 24), PR(0, 20, 25), PR(0, 26, 31), PR(4, 0, 6),    // 108..113
    PR(4, 7, 13),  PR(4, 14, 19), PR(4, 20, 24), PR(0, 0, 10),  PR(0, 11, 19), PR(12, 0, 6),   // 114..119
    W(P0, 0, 7),   PR(12, 7, 13), PR(8, 0, 12),  PR(8, 13, 25),                                // 120..123
};

uint32_t bits(uint32_t width) { return width >= 32 ? ~0u : (1u << width) - 1; }

// The word an attribute lives in, or null when the row number does not
// address a row of its kind (bit 31 of the row is ignored).
const uint8_t *attrword(const LongPlayerRecord *rec, const Attr &a, uint32_t row) {
    const uint8_t *base = reinterpret_cast<const uint8_t *>(rec);
    row &= 0x7FFFFFFF;
    // Rows form one number range over three arrays: 0..8 rows, 9..14 prows, 15..23 against. Row 17
    // with an A_ROW attribute reads against[2]; the same row with an A_PROW attribute gives null.
    switch (a.kind) {
    case A_WORD: return base + a.offset;
    case A_ROW:
        if (row <= 8) return rec->rows[row] + a.offset;
        if (row >= 15 && row <= 23) return rec->against[row - 15] + a.offset;
        return nullptr;
    case A_PROW:
        if (row >= 9 && row <= 14) return rec->prows[row - 9] + a.offset;
        return nullptr;
    default: return nullptr;
    }
}

// The loaded file, each record widened to 488 bytes so that any attribute
// read stays inside its own record.
LongPlayerRecord Players[PLAYERDB_PLAYERS];
// Ids below this count have long records; the pitching lookups by id refuse the rest.
int32_t LongCount;
bool Loaded;

// Gate for lookups by id: null until a load succeeds, after PLAYERDB_Free, and for ids outside the
// table.
const LongPlayerRecord *loaded(int32_t id) {
    return Loaded && id >= 0 && id < PLAYERDB_PLAYERS ? &Players[id] : nullptr;
}

// Built-in rosters: 25 ids each, position players first. Contiguous runs
// are written as {first, last} pairs.
struct Run { int16_t first, last; };
// Unused places stay {0, 0}. makeroster skips a run whose last is 0, so id 0 has to be part of a
// longer run such as {0, 10}.
struct RosterRuns { Run runs[4]; };
constexpr RosterRuns RosterRanges[PLAYERDB_ROSTERS] = {
    {{{363, 376}, {0, 10}}},    {{{377, 390}, {11, 21}}},   {{{391, 407}, {22, 29}}},
    {{{408, 420}, {30, 41}}},   {{{421, 433}, {42, 53}}},   {{{434, 445}, {54, 66}}},
    {{{446, 458}, {67, 78}}},   {{{459, 472}, {79, 89}}},   {{{473, 485}, {90, 101}}},
    {{{486, 499}, {102, 112}}}, {{{500, 514}, {113, 122}}}, {{{515, 528}, {123, 133}}},
    {{{529, 543}, {134, 143}}}, {{{544, 557}, {144, 154}}}, {{{558, 571}, {155, 165}}},
    {{{572, 585}, {166, 176}}}, {{{586, 599}, {177, 187}}}, {{{600, 613}, {188, 198}}},
    {{{614, 626}, {199, 210}}}, {{{627, 638}, {211, 222}, {639, 639}}},
    {{{640, 654}, {223, 232}}}, {{{655, 668}, {233, 243}}}, {{{669, 682}, {244, 254}}},
    {{{683, 697}, {255, 264}}}, {{{698, 708}, {265, 278}}}, {{{709, 722}, {279, 289}}},
    {{{723, 736}, {290, 300}}}, {{{737, 750}, {301, 311}}}, {{{751, 764}, {312, 322}}},
    {{{765, 778}, {323, 333}}}, {}, {},
    {{{779, 797}, {334, 339}}}, {{{798, 809}, {340, 349}, {810, 812}}},
    {{{813, 822}, {350, 361}, {823, 824}, {362, 362}}},
};
constexpr int16_t AllStarRosters[2][PLAYERDB_ROSTERSIZE] = {
    {408, 434, 436, 366, 440, 450, 491, 519, 400, 521, 406, 444, 526, 419, 387, 527, 445, 33, 54, 127, 148,
     115, 41, 10, 122},
    {751, 709, 699, 711, 658, 714, 578, 715, 621, 663, 581, 650, 612, 584, 595, 638, 190, 327, 177, 281, 280,
     311, 187, 210, 198},
};

struct BuiltInRoster {
    int16_t count;
    int16_t ids[PLAYERDB_ROSTERSIZE];
};

// Expands roster t at compile time, in slot order. Roster 0 takes 363..376 for slots 0..13 and
// 0..10 for slots 14..24, which makes 25.
constexpr BuiltInRoster makeroster(int32_t t) {
    BuiltInRoster r{};
    if (t == 30 || t == 31) {
        for (int32_t s = 0; s < PLAYERDB_ROSTERSIZE; ++s) r.ids[s] = AllStarRosters[t - 30][s];
        r.count = PLAYERDB_ROSTERSIZE;
        return r;
    }
    for (const Run &run : RosterRanges[t].runs)
        for (int32_t id = run.first; run.last && id <= run.last; ++id) r.ids[r.count++] = int16_t(id);
    return r;
}

constexpr auto makerosters() {
    std::array<BuiltInRoster, PLAYERDB_ROSTERS> all{};
    for (int32_t t = 0; t < PLAYERDB_ROSTERS; ++t) all[t] = makeroster(t);
    return all;
}
constexpr auto BuiltInRosters = makerosters();
// Stops the build when a roster comes up short; a 26th id would already index past ids, which
// constant evaluation rejects.
static_assert([] {
    for (const auto &r : BuiltInRosters)
        if (r.count != PLAYERDB_ROSTERSIZE) return false;
    return true;
}(), "every built-in roster holds 25 players");

constexpr uint16_t AllStarPositionTables[2][PLAYERDB_ROSTERSIZE] = {
    {0, 0, 2, 2, 3, 3, 5, 5, 4, 4, 7, 7, 7, 8, 8, 8, 8, 1, 1, 1, 1, 1, 1, 1, 1},
    {0, 0, 2, 2, 3, 5, 5, 4, 6, 6, 6, 6, 8, 8, 8, 8, 1, 1, 1, 1, 1, 1, 1, 1, 1},
};

// The computer draft's pick order per team: 1 starting pitcher, 2..9 the
// positions catcher to right field, 10 reliever, 11 closer.
constexpr int8_t RosterTemplateTable[30][PLAYERDB_ROSTERSIZE] = {
    {9, 1, 11, 1, 8, 6, 1, 3, 7, 5, 1, 3, 1, 10, 10, 10, 7, 2, 10, 7, 2, 6, 4, 4, 10},
    {5, 10, 6, 10, 2, 10, 4, 6, 1, 7, 6, 7, 4, 1, 1, 6, 9, 1, 3, 3, 2, 11, 11, 4, 8},
    {6, 10, 7, 1, 5, 1, 5, 1, 3, 9, 11, 2, 8, 11, 2, 10, 8, 10, 6, 8, 7, 8, 10, 4, 1},
    {1, 8, 1, 9, 10, 2, 11, 4, 9, 8, 1, 3, 2, 1, 9, 6, 5, 1, 7, 9, 5, 9, 6, 10, 2},
    {3, 7, 1, 1, 4, 8, 1, 11, 10, 10, 5, 1, 10, 2, 3, 6, 10, 10, 2, 4, 10, 10, 10, 9, 3},
    {2, 9, 10, 5, 5, 3, 6, 1, 1, 11, 4, 10, 5, 2, 5, 10, 2, 1, 10, 7, 1, 8, 6, 11, 1},
    {4, 7, 2, 8, 1, 1, 9, 10, 4, 7, 9, 3, 5, 1, 10, 1, 10, 11, 6, 2, 3, 5, 5, 2, 1},
    {1, 5, 2, 1, 10, 1, 7, 7, 4, 5, 11, 4, 1, 9, 4, 7, 3, 1, 2, 6, 2, 3, 6, 8, 7},
    {8, 2, 7, 1, 3, 2, 4, 10, 5, 8, 10, 1, 6, 1, 1, 5, 11, 9, 8, 2, 10, 6, 10, 10, 1},
    {9, 7, 2, 11, 10, 2, 1, 10, 1, 8, 1, 3, 4, 8, 2, 5, 10, 1, 5, 8, 6, 10, 1, 6, 3},
    {8, 9, 2, 4, 6, 1, 3, 6, 8, 1, 1, 7, 4, 10, 7, 9, 10, 6, 11, 2, 5, 1, 7, 2, 9},
    {3, 8, 5, 5, 1, 1, 1, 10, 10, 7, 9, 10, 7, 1, 10, 2, 10, 2, 6, 4, 11, 6, 8, 1, 11},
    {8, 3, 5, 11, 5, 4, 1, 8, 10, 7, 11, 1, 9, 6, 5, 6, 5, 2, 1, 7, 2, 1, 5, 8, 7},
    {3, 7, 1, 5, 4, 5, 3, 5, 7, 2, 1, 11, 2, 8, 1, 1, 9, 2, 9, 9, 10, 5, 10, 6, 1},
    {1, 8, 9, 10, 2, 9, 1, 8, 3, 7, 1, 1, 4, 1, 5, 4, 11, 2, 2, 4, 9, 11, 6, 7, 6},
    {1, 8, 6, 1, 10, 9, 5, 1, 4, 9, 5, 11, 7, 1, 10, 8, 2, 10, 5, 5, 2, 10, 3, 1, 5},
    {1, 4, 4, 1, 5, 10, 3, 6, 1, 3, 10, 2, 11, 1, 4, 8, 5, 10, 4, 6, 3, 2, 8, 9, 7},
    {2, 3, 3, 11, 6, 5, 4, 10, 11, 2, 1, 1, 10, 3, 7, 2, 4, 8, 1, 4, 4, 7, 1, 9, 1},
    {6, 9, 4, 10, 1, 9, 2, 10, 7, 1, 3, 5, 1, 2, 6, 7, 1, 8, 8, 1, 6, 10, 5, 10, 11},
    {3, 5, 2, 9, 6, 8, 2, 1, 4, 6, 9, 4, 4, 2, 7, 10, 1, 3, 8, 10, 9, 1, 1, 11, 4},
    {5, 3, 11, 9, 7, 5, 4, 6, 8, 6, 5, 1, 2, 2, 10, 10, 5, 9, 10, 8, 7, 1, 10, 1, 1},
    {4, 4, 2, 10, 5, 6, 7, 8, 2, 5, 1, 10, 1, 3, 7, 10, 3, 9, 11, 2, 1, 6, 6, 1, 7},
    {10, 1, 1, 2, 6, 11, 5, 10, 10, 2, 2, 9, 4, 1, 4, 3, 4, 4, 1, 7, 5, 8, 7, 9, 4},
    {4, 2, 6, 11, 5, 1, 9, 1, 3, 5, 7, 2, 10, 6, 1, 1, 10, 8, 1, 5, 6, 2, 4, 7, 3},
    {4, 1, 7, 1, 1, 5, 7, 6, 10, 1, 9, 4, 5, 7, 10, 7, 3, 8, 2, 1, 2, 11, 6, 7, 6},
    {3, 7, 1, 8, 10, 10, 11, 10, 1, 4, 10, 10, 2, 2, 3, 4, 5, 7, 1, 6, 9, 8, 1, 5, 8},
    {3, 3, 1, 11, 1, 1, 7, 11, 4, 9, 8, 8, 7, 9, 2, 9, 3, 6, 10, 6, 9, 1, 5, 2, 1},
    {7, 10, 4, 1, 2, 1, 2, 6, 5, 1, 11, 11, 7, 3, 9, 3, 1, 4, 5, 8, 5, 5, 10, 9, 10},
    {9, 3, 2, 6, 1, 5, 1, 4, 7, 1, 2, 1, 7, 8, 1, 10, 10, 6, 7, 11, 3, 2, 4, 5, 6},
    {1, 11, 1, 5, 3, 2, 7, 1, 1, 9, 3, 2, 4, 8, 2, 4, 1, 7, 8, 6, 8, 11, 5, 3, 8},
};

// Fields of the player card: word, lowest bit, width; width 0 for numbers
// that have no field.
struct CardField { uint8_t word, shift, width; };
// The index is the field number, and the entries are not in bit order: field 27 sits in word 1
// just above field 11. Fields sharing a word must not overlap, since the setter replaces just its
// own bits.
constexpr CardField CardFields[46] = {
    {0, 0, 4},  {0, 4, 5},   {0, 9, 7},   {0, 16, 9},  {0, 25, 7},  {1, 0, 3},   {1, 3, 7},  {1, 10, 2},  // 0..7
    {},         {1, 12, 4},  {1, 16, 3},  {1, 19, 1},  {},          {5, 0, 3},   {5, 8, 2},  {1, 25, 7},  // 8..15
    {2, 0, 7},  {2, 7, 7},   {2, 14, 7},  {2, 21, 7},  {3, 0, 7},   {3, 7, 7},   {3, 14, 7}, {3, 21, 7},  // 16..23
    {4, 0, 9},  {4, 9, 6},   {4, 15, 8},  {1, 20, 5},  {2, 28, 4},  {3, 28, 4},                         // 24..29
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},                                                          // 30..40
    {5, 3, 1},  {4, 30, 2},  {5, 4, 2},   {5, 6, 2},   {4, 23, 7},                                       // 41..45
};

// What the card builder puts in each field: an attribute, or one of the
// special sources below.
enum : int16_t { FROM_KEEP = -1, FROM_WEIGHT = -2, FROM_ZERO = -3 };
// Indexed like CardFields; a value of 0 or more is an attribute number read with row 0. FROM_KEEP
// leaves the field to the caller, which matters for 24 and 25, the kept fields that have bits.
constexpr int16_t CardSources[46] = {
    10, 11, 12, FROM_WEIGHT, 5, 7, 1, 3, FROM_KEEP, 2, 9, 4, FROM_KEEP, 18, 19, 34,
    35, 36, 37, 43, 39, 40, 41, 44, FROM_KEEP, FROM_KEEP, 0, 14, 8, 30,
    FROM_KEEP, FROM_KEEP, FROM_KEEP, FROM_KEEP, FROM_KEEP, FROM_KEEP, FROM_KEEP, FROM_KEEP, FROM_KEEP,
    FROM_KEEP, FROM_KEEP, 31, FROM_ZERO, 32, 33, 42,
};

constexpr int8_t FieldPitchTypes[8] = {7, 1, 4, 0, 3, 5, 6, 2};
constexpr int8_t SlotPitchTypes[8] = {7, 4, 3, 2, 0, 1, 6, 5};

// Fixed-point product with the bit below the kept fraction rounding up.
int32_t fixmul(int32_t a, int32_t b) { return int32_t((int64_t(a) * b + 0x8000) >> 16); }
// 16.16 quotient, cut toward zero: 0x10000 by 0x20000 gives 0x8000. A zero divisor yields 0
// instead of a trap.
int32_t fixdiv(int32_t a, int32_t b) { return b ? int32_t((int64_t(a) << 16) / b) : 0; }

}  // namespace

// Indexed by pitch type 0..7, the number that is also the type's bit in the card mask. One index
// in the A, B and C tables must describe the same type; type 0 uses attributes 74, 58 and 57.
const uint8_t PitchRatingAttrA[8] = {74, 73, 79, 76, 75, 77, 78, 72};
const uint8_t PitchRatingAttrB[8] = {58, 56, 68, 62, 60, 66, 64, 54};
const uint8_t PitchRatingAttrC[8] = {57, 55, 67, 61, 59, 65, 63, 53};

uint32_t PLAYERDB_GetField(const LongPlayerRecord *record, int32_t attribute, uint32_t row) {
    if (attribute < 0 || attribute >= PLAYERDB_ATTRS) return 0;
    const Attr &a = Attrs[attribute];
    // With attribute 10 at 4 and attribute 12 at 60 the result is 98 - 60 = 38; with attribute 10
    // at 2 it is 39.
    if (a.kind == A_DERIVED)   // attribute 13
        return (PLAYERDB_GetField(record, 10, 0) >= 3 ? 98u : 99u) - PLAYERDB_GetField(record, 12, 0);
    const uint8_t *word = attrword(record, a, row);
    if (!word) return 0;
    uint32_t v = get_le32(word) >> a.shift & bits(a.width);
    // Moving the two bits to the top and back copies the sign: a stored 3 becomes -1, returned as
    // 0xFFFFFFFF.
    if (attribute == 19) v = uint32_t(int32_t(v << 30) >> 30);   // two-bit signed, -2..1
    return v;
}

// Writes in place and cuts the value to the field's width instead of clamping: 70 in a six-bit
// field is stored as 6. Attribute 13 has no word, so setting it does nothing.
void PLAYERDB_SetField(LongPlayerRecord *record, int32_t attribute, uint32_t row, uint32_t value) {
    if (attribute < 0 || attribute >= PLAYERDB_ATTRS) return;
    const Attr &a = Attrs[attribute];
    uint8_t *word = const_cast<uint8_t *>(attrword(record, a, row));
    if (!word) return;
    uint32_t mask = bits(a.width) << a.shift;
    put_le32(word, (get_le32(word) & ~mask) | (value << a.shift & mask));
}

// Expects a little-endian count n, then PLAYERDB_PLAYERS records, the first n long and the rest
// short. The checks come before the first copy, so a rejected buffer leaves the earlier table and
// the loaded state as they were.
int32_t PLAYERDB_LoadBuffer(const uint8_t *bytes, uint32_t size) {
    if (size < 4) {
        snprintf(PLAYERDB_Error, sizeof PLAYERDB_Error, "file of %u bytes has no record count", size);
        return 0;
    }
    int32_t n = int32_t(get_le32(bytes));
    if (n < 0 || n > PLAYERDB_PLAYERS) {
        snprintf(PLAYERDB_Error, sizeof PLAYERDB_Error, "record count %d is outside 0..%d", n, PLAYERDB_PLAYERS);
        return 0;
    }
    // The size has to match exactly, which is what keeps p inside the buffer through the loop.
    if (size != PLAYERDB_FileSize(n)) {
        snprintf(PLAYERDB_Error, sizeof PLAYERDB_Error, "%u bytes where %d long records need %u", size, n,
                 PLAYERDB_FileSize(n));
        return 0;
    }
    const uint8_t *p = bytes + 4;
    for (int32_t id = 0; id < PLAYERDB_PLAYERS; ++id) {
        uint32_t length = id < n ? PLAYERDB_LONG : PLAYERDB_SHORT;
        // Clearing first gives the tail of a short record zeros, even when an earlier load left a
        // long one there.
        memset(&Players[id], 0, sizeof Players[id]);
        memcpy(&Players[id], p, length);
        // Names are shown with "%s": a name that fills its 16 bytes ends
        // at the last one.
        Players[id].first[15] = 0;
        Players[id].last[15] = 0;
        p += length;
    }
    LongCount = n;
    Loaded = true;
    PLAYERDB_Error[0] = 0;
    PLAYERDB_ResetAllStarPositions();
    return 1;
}

int32_t PLAYERDB_Load() {
    const char *path = PATH_Data("zplayers.att");
    uint32_t size = sizeoffilequiet(path);
    if (size > PLAYERDB_FileSize(PLAYERDB_PLAYERS)) {
        snprintf(PLAYERDB_Error, sizeof PLAYERDB_Error, "%s is larger than a player file can be", path);
        return 0;
    }
    void *block = size ? loadfileadrquiet(path, 0) : nullptr;
    if (!block) {
        snprintf(PLAYERDB_Error, sizeof PLAYERDB_Error, "cannot read %s", path);
        return 0;
    }
    int32_t ok = PLAYERDB_LoadBuffer(static_cast<const uint8_t *>(block), LastLoadSize);
    purgememadr(block);
    return ok;
}

// Drops access, not memory: Players is static and keeps its bytes, but loaded() returns null until
// the next load.
void PLAYERDB_Free() {
    Loaded = false;
    LongCount = 0;
}

int32_t PLAYERDB_Loaded() { return Loaded; }
int32_t PLAYERDB_LongCount() { return LongCount; }
const LongPlayerRecord *PLAYERDB_Record(int32_t id) { return loaded(id); }

// The buffer needs PLAYERDB_LONG bytes for ids below LongCount and PLAYERDB_SHORT for the others.
// Without a record it is left untouched.
void PLAYERDB_CopyRecord(int32_t id, void *buffer) {
    if (const LongPlayerRecord *r = loaded(id)) memcpy(buffer, r, id < LongCount ? PLAYERDB_LONG : PLAYERDB_SHORT);
}

void PLAYERDB_Name(int32_t id, char *buffer, uint32_t size) {
    const LongPlayerRecord *r = loaded(id);
    if (!size) return;
    if (!r) {
        buffer[0] = 0;
        return;
    }
    snprintf(buffer, size, "%s %s", r->first, r->last);
}

uint32_t PLAYERDB_PhotoId(int32_t id) {
    // Ids past the table are their own photo id; a negative id falls through to loaded() and gives
    // 0.
    if (id >= PLAYERDB_PLAYERS) return uint32_t(id);
    const LongPlayerRecord *r = loaded(id);
    return r ? PLAYERDB_GetField(r, 17, 0) : 0;
}

uint32_t PLAYERDB_PhotoFlag(int32_t id) {
    const LongPlayerRecord *r = loaded(id);
    return r ? PLAYERDB_GetField(r, 15, 0) : 0;
}

int32_t PLAYERDB_RosterEntry(int32_t roster, int32_t slot) {
    if (roster < 0 || roster >= PLAYERDB_ROSTERS || slot < 0 || slot >= PLAYERDB_ROSTERSIZE) return -1;
    return BuiltInRosters[roster].ids[slot];
}

int32_t PLAYERDB_RosterCount(int32_t roster) {
    return roster >= 0 && roster < PLAYERDB_ROSTERS ? BuiltInRosters[roster].count : 0;
}

uint32_t PLAYERDB_CardField(const PlayerCard *card, int32_t field) {
    if (field < 0 || field > 45 || CardFields[field].width == 0) return 0;
    const CardField &f = CardFields[field];
    return card->w[f.word] >> f.shift & bits(f.width);
}

void PLAYERDB_SetCardField(PlayerCard *card, int32_t field, uint32_t value) {
    if (field < 0 || field > 45 || CardFields[field].width == 0) return;
    const CardField &f = CardFields[field];
    uint32_t mask = bits(f.width) << f.shift;
    card->w[f.word] = (card->w[f.word] & ~mask) | (value << f.shift & mask);
}

// Rewrites only the fields that have a source, so the card needs defined contents beforehand:
// fields 24 and 25 and the bits outside the fields keep their values.
void PLAYERDB_BuildCard(PlayerCard *card, const LongPlayerRecord *record) {
    for (int32_t field = 0; field <= 45; ++field) {
        int16_t from = CardSources[field];
        if (from == FROM_KEEP || CardFields[field].width == 0) continue;
        uint32_t v;
        if (from == FROM_WEIGHT) {
            v = PLAYERDB_GetField(record, 6, 0);
            // Attribute 6 has eight bits, too few for weights above 255, so a stored value under
            // 100 stands for 256 more: 4 means 260, while 180 stays 180. The result, 100..355,
            // fits the nine bits of field 3.
            if (v < 100) v += 256;
        } else if (from == FROM_ZERO) {
            v = 0;
        } else {
            v = PLAYERDB_GetField(record, from, 0);
        }
        PLAYERDB_SetCardField(card, field, v);
    }
}

// Field 3 gives -1 as well, because its value is adjusted on the way and isn't a straight copy of
// attribute 6.
int32_t PLAYERDB_CardSource(int32_t field) {
    if (field < 0 || field >= int32_t(std::size(CardSources))) return -1;
    return CardSources[field] >= 0 ? CardSources[field] : -1;
}

void PLAYERDB_CardOf(int32_t id, PlayerCard *card) {
    if (const LongPlayerRecord *r = loaded(id)) PLAYERDB_BuildCard(card, r);
}

// Picks the four best-rated pitch types, then stores them in rising type order, the order
// PLAYERDB_PitchSlot relies on. With types 0, 2 and 4 rated 60, 80 and 70 and the others 0, the
// mask becomes 0x15 and slots 0..2 hold 60, 80 and 70.
void PLAYERDB_BuildPitchingCard(PitchingCard *card, const LongPlayerRecord *record) {
    uint32_t rating[8];
    int32_t order[8];
    for (int32_t t = 0; t < 8; ++t) {
        rating[t] = PLAYERDB_GetField(record, PitchRatingAttrA[t], 0);
        order[t] = t;
    }
    // Highest rating first; a swap only when the first is strictly lower,
    // so equal ratings keep the lower pitch type first.
    for (int32_t i = 1; i < 8;) {
        if (i > 0 && rating[order[i - 1]] < rating[order[i]]) {
            int32_t x = order[i - 1];
            order[i - 1] = order[i];
            order[i] = x;
            // Steps back so the moved entry is compared with its new neighbour; the i > 0 test
            // above turns the walk round at the front.
            --i;
        } else {
            ++i;
        }
    }
    for (int32_t i = 1; i < 4; ++i)
        for (int32_t j = i; j > 0 && order[j - 1] > order[j]; --j) {
            int32_t x = order[j - 1];
            order[j - 1] = order[j];
            order[j] = x;
        }
    card->mask = 0;
    int32_t slot = 0;
    for (int32_t k = 0; k < 4; ++k) {
        int32_t t = order[k];
        // slot does not run ahead of k, so clearing place k can't erase a rating already packed;
        // it zeroes the places left over when a type is unrated.
        card->ratinga[k] = 0;
        if (rating[t] == 0) continue;
        card->ratinga[slot] = uint8_t(rating[t]);
        card->ratingb[slot] = uint8_t(PLAYERDB_GetField(record, PitchRatingAttrB[t], 0));
        card->ratingc[slot] = uint8_t(PLAYERDB_GetField(record, PitchRatingAttrC[t], 0));
        card->mask |= uint8_t(1u << t);
        ++slot;
    }
    uint32_t stamina = PLAYERDB_GetField(record, 71, 0);
    card->energy = uint8_t(stamina * 255 / 99);
    uint32_t role = card->role & 0x7Eu;   // fields 49 and 50 belong to the caller
    role |= PLAYERDB_GetField(record, 70, 0) << 7;
    role |= PLAYERDB_GetField(record, 69, 0) << 10;
    role |= stamina << 12;
    // Thirteen one-bit attributes, 80..92, take bits 19..31; PLAYERDB_PitchCardField reads them
    // back as fields 63..75.
    for (int32_t i = 0; i < 13; ++i) role |= PLAYERDB_GetField(record, 80 + i, 0) << (19 + i);
    card->role = role;
    card->extra = PLAYERDB_GetField(record, 93, 0) | PLAYERDB_GetField(record, 94, 0) << 6;
}

void PLAYERDB_PitchingCardOf(int32_t id, PitchingCard *card) {
    if (const LongPlayerRecord *r = loaded(id); r && id < LongCount) PLAYERDB_BuildPitchingCard(card, r);
}

int32_t PLAYERDB_PitchSlot(const PitchingCard *card, int32_t type) {
    if (type < 0 || type > 7 || !(card->mask >> type & 1)) return -1;
    // Slots are packed in type order, so the number of mask bits below this type is its slot. With
    // mask 0x15, type 4 has bits 0 and 2 below it and gets slot 2.
    return std::popcount(uint32_t(card->mask & ((1u << type) - 1)));
}

uint32_t PLAYERDB_SlotRatingA(const PitchingCard *card, int32_t type) {
    int32_t s = PLAYERDB_PitchSlot(card, type);
    return s < 0 ? 0 : card->ratinga[s];
}
uint32_t PLAYERDB_SlotRatingB(const PitchingCard *card, int32_t type) {
    int32_t s = PLAYERDB_PitchSlot(card, type);
    return s < 0 ? 0 : card->ratingb[s];
}
uint32_t PLAYERDB_SlotRatingC(const PitchingCard *card, int32_t type) {
    int32_t s = PLAYERDB_PitchSlot(card, type);
    return s < 0 ? 0 : card->ratingc[s];
}

int32_t PLAYERDB_FieldPitchType(int32_t field) {
    // Tests the highest block first: field 79 gives 79 - 78 = 1, which is type 1. Numbers between
    // the blocks, such as 62 with 62 - 54 = 8, fall outside 0..7 and give -1.
    int32_t i = field >= 86 ? field - 86 : field >= 78 ? field - 78 : field - 54;
    return i >= 0 && i < 8 ? FieldPitchTypes[i] : -1;
}

int32_t PLAYERDB_PitchTypeBit(uint32_t slot) { return slot > 7 ? 7 : SlotPitchTypes[slot]; }

// The blocks aren't in A, B, C order: 78..85 read rating C and 86..93 rating B.
uint32_t PLAYERDB_PitchCardField(const PitchingCard *card, int32_t field) {
    if (field >= 54 && field <= 61) return PLAYERDB_SlotRatingA(card, PLAYERDB_FieldPitchType(field));
    if (field >= 78 && field <= 85) return PLAYERDB_SlotRatingC(card, PLAYERDB_FieldPitchType(field));
    if (field >= 86 && field <= 93) return PLAYERDB_SlotRatingB(card, PLAYERDB_FieldPitchType(field));
    if (field >= 63 && field <= 75) return card->role >> (19 + field - 63) & 1;
    switch (field) {
    case 46: return card->energy;
    case 47: return card->flags & 1;
    case 48: return card->flags >> 1 & 1;
    case 49: return card->role >> 1 & 1;
    case 50: return card->role >> 2 & 0x1F;
    case 51: return card->role & 1;
    case 52: return card->role >> 7 & 7;
    case 53: return card->role >> 12 & 0x7F;
    case 62: return card->role >> 10 & 3;
    case 76: return card->extra & 0x3F;
    case 77: return card->extra >> 6 & 0x3F;
    default: return 0;
    }
}

// Clears the record, then copies row 0, or rows 0..8 with allrows. Attributes 95..109 vary with
// the row; the others in the list sit in fixed words, so the same value is handed over for each
// row.
void PLAYERDB_FillBattingRecord(BattingRecord *stats, const LongPlayerRecord *record, int32_t allrows) {
    struct Copy { int8_t index; int8_t attr; };
    static constexpr Copy copies[] = {
        {0, 95},  {1, 96},  {2, 97},  {3, 98},  {4, 99},  {5, 100}, {14, 101}, {6, 102}, {7, 103},
        {8, 104}, {9, 105}, {10, 106}, {11, 107}, {12, 108}, {13, 109}, {22, 48}, {21, 47}, {20, 46},
        {19, 45}, {24, 49}, {25, 50}, {26, 51}, {27, 27}, {28, 28}, {29, 29}, {30, 24}, {31, 25},
        {32, 26}, {33, 21}, {34, 22}, {35, 23},
    };
    memset(stats, 0, sizeof *stats);
    uint32_t rows = allrows ? 9 : 1;
    for (uint32_t r = 0; r < rows; ++r)
        for (const Copy &c : copies) STATS_SetBattingRow(stats, c.index, PLAYERDB_GetField(record, c.attr, r), r);
}

void PLAYERDB_BattingRecordOf(int32_t id, BattingRecord *stats, int32_t allrows) {
    if (const LongPlayerRecord *r = loaded(id)) PLAYERDB_FillBattingRecord(stats, r, allrows);
}

// Rows 9..14 feed the pitching list and rows 15..23 the against list, numbered as in
// PLAYERDB_GetField. Without allrows, rows 9 and 15 alone are copied.
void PLAYERDB_FillPitchingRecord(PitchingRecord *stats, const LongPlayerRecord *record, int32_t allrows) {
    struct Copy { int8_t index; int8_t attr; };
    static constexpr Copy pitching[] = {
        {41, 111}, {42, 112}, {43, 113}, {50, 119}, {53, 121}, {54, 122}, {55, 123},
        {45, 120}, {46, 115}, {47, 116}, {48, 117}, {49, 118},
    };
    static constexpr Copy against[] = {
        {0, 95}, {1, 96}, {2, 97}, {3, 98}, {4, 99}, {5, 100}, {14, 101}, {6, 102}, {7, 103}, {8, 104},
        {10, 106}, {11, 107}, {12, 108}, {13, 109},
    };
    memset(stats, 0, sizeof *stats);
    uint32_t last = allrows ? 14 : 9;
    for (uint32_t r = 9; r <= last; ++r) {
        for (const Copy &c : pitching) STATS_SetPitchingRow(stats, c.index, PLAYERDB_GetField(record, c.attr, r), r);
        // Blown saves are the opportunities not saved; a record with more
        // saves than chances saturates the field as any other bad count.
        STATS_SetPitchingRow(stats, 44, PLAYERDB_GetField(record, 114, r) - PLAYERDB_GetField(record, 113, r), r);
    }
    last = allrows ? 23 : 15;
    for (uint32_t r = 15; r <= last; ++r)
        for (const Copy &c : against) STATS_SetPitchingRow(stats, c.index, PLAYERDB_GetField(record, c.attr, r), r);
}

void PLAYERDB_PitchingRecordOf(int32_t id, PitchingRecord *stats, int32_t allrows) {
    if (const LongPlayerRecord *r = loaded(id); r && id < LongCount) PLAYERDB_FillPitchingRecord(stats, r, allrows);
}

void PLAYERDB_ResetAllStarPositions() { memcpy(AllStarPositions, AllStarPositionTables, sizeof AllStarPositions); }

int32_t PLAYERDB_RosterTemplate(int32_t row, int32_t column) {
    // No entry of the table is 0, so that value can mark a bad index.
    if (row < 0 || row >= 30 || column < 0 || column >= PLAYERDB_ROSTERSIZE) return 0;
    return RosterTemplateTable[row][column];
}

// Works out two 16.16 scale factors, 0x10000 being 1.0. Height 69 with weight 175 is the reference
// build and comes out as 1.0 for both.
void PLAYERDB_BodyScale(int32_t *scale1, int32_t *scale2, int32_t height, int32_t weight) {
    // These ids take fixed factors and ignore height and weight; for 812 they are 2.5 and 3.9.
    switch (BodyScalePlayer) {
    case 802: *scale1 = 0x6666; *scale2 = 0x9999; return;
    case 812: *scale1 = 0x28000; *scale2 = 0x3E666; return;
    case 821: *scale1 = 0x1CCCC; *scale2 = 0x1E666; return;
    case 824: *scale1 = 0xE666; *scale2 = 0x4CCC; return;
    default: break;
    }
    if (height <= 0) height = 69;   // no body to scale: the average build
    int32_t s1 = int32_t((int64_t(height) << 16) / 69);
    // Weight relative to the reference, divided by relative height; the next line keeps about 0.8
    // of its distance from 1.0. Weight 210 at height 69 gives 1.2, then 1.16.
    int32_t w = int32_t((int64_t(69) * weight << 16) / (int64_t(175) * height));
    w = 0x10000 + fixmul(0xCCCC, w - 0x10000);
    int32_t q = fixdiv(w, s1);
    int32_t x;
    // Two curves that meet at 1.0. Above it, x grows more and more slowly toward 2.25: q = 1.16
    // gives t of about 1.43 and x of about 1.16.
    if (q > 0x10000) {
        int32_t t = 0x14000 + fixmul(0x12666, q - 0x10000);
        x = 0x24000 - fixdiv(0x19000, t);
    } else {
        // q is at most 0x10000 here, so the divisor is -0x6000 or lower and can't be zero. At q =
        // 0x10000 the quotient is -0x6000 and x is 0x10000, matching the other curve.
        x = 0xA000 - 0x24000000 / (q - 0x16000);
    }
    *scale1 = s1;
    *scale2 = fixmul(s1, x);
}
