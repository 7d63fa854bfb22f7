// The player attribute database: every real player's name, body, ratings and
// last season's lines, from "zplayers.att"; the compact cards built from it;
// the built-in rosters, All-Star positions and draft template; body scale.
#pragma once
#include <bit>
#include <cstdint>

#include "data/stats.h"

static_assert(std::endian::native == std::endian::little, "cards are stored as little-endian words");

constexpr int32_t PLAYERDB_PLAYERS = 825;      // ids 0..824; 825..849 are created players
constexpr uint32_t PLAYERDB_LONG = 488;
constexpr uint32_t PLAYERDB_SHORT = 220;
constexpr int32_t PLAYERDB_ATTRS = 124;        // attributes 0..123
constexpr int32_t PLAYERDB_ROSTERS = 35;
constexpr int32_t PLAYERDB_ROSTERSIZE = 25;
constexpr int32_t PLAYERDB_BUILTINPITCHERS = 363;   // the built-in rosters' pitchers are ids 0..362

// The file's size for N long records; the only size a file with N is read at.
constexpr uint32_t PLAYERDB_FileSize(int32_t n) {
    return 4 + uint32_t(n) * PLAYERDB_LONG + uint32_t(PLAYERDB_PLAYERS - n) * PLAYERDB_SHORT;
}

// A pitcher's record; a position player's is its first 220 bytes.
struct LongPlayerRecord {
    char first[16];
    char last[16];
    uint8_t h[12];              // words H0..H2
    uint8_t rows[9][16];        // batting rows 0..8
    uint8_t d[16];              // batting and fielding, words D0..D3
    uint8_t e[16];              // second batting block, words E0..E3
    uint8_t prows[6][16];       // pitching rows 9..14
    uint8_t p[28];              // pitching block, words P0..P6
    uint8_t against[9][16];     // batting-against rows 15..23
};
static_assert(sizeof(LongPlayerRecord) == PLAYERDB_LONG);
static_assert(__builtin_offsetof(LongPlayerRecord, e) + 16 == PLAYERDB_SHORT);
static_assert(__builtin_offsetof(LongPlayerRecord, p) == 316);
static_assert(__builtin_offsetof(LongPlayerRecord, against) == 344);

struct PlayerCard {             // fields 0..45 in six words of bit fields
    uint32_t w[6];
};
static_assert(sizeof(PlayerCard) == 24);

struct PitchingCard {           // fields 46..93
    uint8_t ratinga[4];         // rating R1 of the pitch in each slot, 0 = empty
    uint8_t ratingb[4];         // R2
    uint8_t ratingc[4];         // R3
    uint8_t mask;               // bit t: pitch type t is held
    uint8_t spare[3];
    uint32_t flags;             // bit 0 field 47, bit 1 field 48
    uint8_t energy;             // field 46, lowered during play
    uint8_t spare2[3];
    uint32_t role;              // fields 49..53, 62..75
    uint32_t extra;             // fields 76, 77
};
static_assert(sizeof(PitchingCard) == 32);
static_assert(__builtin_offsetof(PitchingCard, energy) == 20);

// Loading. The file is checked whole before anything live changes: N in
// 0..825 and exactly the size N gives. 1 when loaded; 0 with the module left
// as it was and the reason in PLAYERDB_Error.
int32_t PLAYERDB_Load();
int32_t PLAYERDB_LoadBuffer(const uint8_t *bytes, uint32_t size);
void PLAYERDB_Free();
int32_t PLAYERDB_Loaded();
int32_t PLAYERDB_LongCount();            // N
extern char PLAYERDB_Error[128];

// The record of a loaded id; ids outside 0..824 give null. A short record is
// held as a long one whose pitching part is zero.
const LongPlayerRecord *PLAYERDB_Record(int32_t id);

uint32_t PLAYERDB_GetField(const LongPlayerRecord *record, int32_t attribute, uint32_t row);
void PLAYERDB_CopyRecord(int32_t id, void *buffer);   // 488 or 220 bytes
void PLAYERDB_Name(int32_t id, char *buffer, uint32_t size);
uint32_t PLAYERDB_PhotoId(int32_t id);
uint32_t PLAYERDB_PhotoFlag(int32_t id);
int32_t PLAYERDB_RosterEntry(int32_t roster, int32_t slot);
int32_t PLAYERDB_RosterCount(int32_t roster);

void PLAYERDB_BuildCard(PlayerCard *card, const LongPlayerRecord *record);
void PLAYERDB_CardOf(int32_t id, PlayerCard *card);
uint32_t PLAYERDB_CardField(const PlayerCard *card, int32_t field);
void PLAYERDB_SetCardField(PlayerCard *card, int32_t field, uint32_t value);
// The card fields of a player's ratings, 0..99 each, as the game reads them.
enum PlayerCardRating : int32_t {
    CARD_CONTACT = 15, CARD_EYE = 16, CARD_POWER = 17, CARD_BUNT = 18, CARD_ARM = 19,
    CARD_ACCURACY = 20, CARD_FIELDING = 21, CARD_SPEED = 22, CARD_REACTION = 23,
};
// The attribute a card field is built from; -1 for a field that none fills.
int32_t PLAYERDB_CardSource(int32_t field);

void PLAYERDB_BuildPitchingCard(PitchingCard *card, const LongPlayerRecord *record);
void PLAYERDB_PitchingCardOf(int32_t id, PitchingCard *card);
uint32_t PLAYERDB_PitchCardField(const PitchingCard *card, int32_t field);
int32_t PLAYERDB_PitchSlot(const PitchingCard *card, int32_t type);
uint32_t PLAYERDB_SlotRatingA(const PitchingCard *card, int32_t type);
uint32_t PLAYERDB_SlotRatingB(const PitchingCard *card, int32_t type);
uint32_t PLAYERDB_SlotRatingC(const PitchingCard *card, int32_t type);
int32_t PLAYERDB_FieldPitchType(int32_t field);      // -1 for a field that names no pitch
int32_t PLAYERDB_PitchTypeBit(uint32_t slot);

// The attributes that hold the three ratings of pitch type t.
extern const uint8_t PitchRatingAttrA[8], PitchRatingAttrB[8], PitchRatingAttrC[8];

void PLAYERDB_FillBattingRecord(BattingRecord *stats, const LongPlayerRecord *record, int32_t allrows);
void PLAYERDB_BattingRecordOf(int32_t id, BattingRecord *stats, int32_t allrows);
void PLAYERDB_FillPitchingRecord(PitchingRecord *stats, const LongPlayerRecord *record, int32_t allrows);
void PLAYERDB_PitchingRecordOf(int32_t id, PitchingRecord *stats, int32_t allrows);

// Two arrays of 25 position codes, team 30's first.
extern uint16_t AllStarPositions[2][PLAYERDB_ROSTERSIZE];
void PLAYERDB_ResetAllStarPositions();
int32_t PLAYERDB_RosterTemplate(int32_t row, int32_t column);

// Set to the player's id before PLAYERDB_BodyScale: a few players have
// fixed scales.
extern int32_t BodyScalePlayer;
void PLAYERDB_BodyScale(int32_t *scale1, int32_t *scale2, int32_t height, int32_t weight);

// Stores attribute n into a record: the data tool's writer and test fixtures
// use it; the game never writes the file. Derived and empty attributes
// store nothing.
void PLAYERDB_SetField(LongPlayerRecord *record, int32_t attribute, uint32_t row, uint32_t value);
