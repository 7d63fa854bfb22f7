/*
 * Checks how player records are stored, read and turned into cards and statistics, along with the
 * built-in rosters and the body scale. Records are built in memory with PLAYERDB_SetField and read
 * back either directly or through the card and record builders, so a wrong bit position shows as a
 * wrong number. The file tests share one global database: a load must succeed before records are
 * read, and PLAYERDB_Free ends its use. BodyScalePlayer and AllStarPositions are globals too, and
 * the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/playerdb.h"

namespace {

// Clears by memset so that the whole record, any padding included, is zero; some tests look at raw
// bytes instead of fields.
LongPlayerRecord blank() {
    LongPlayerRecord r;
    memset(&r, 0, sizeof r);
    return r;
}

// A file of n long records and 825 - n short ones; record id gets its id
// in attribute 1 (7 bits) and 16 (10 bits) so a misplaced record shows.
std::vector<uint8_t> fixturefile(int32_t n) {
    // The file is a four-byte count, then the records by id with no gaps, the long ones first. The
    // size follows from the count alone.
    std::vector<uint8_t> file(PLAYERDB_FileSize(n));
    memcpy(file.data(), &n, 4);
    uint8_t *p = file.data() + 4;
    for (int32_t id = 0; id < PLAYERDB_PLAYERS; ++id) {
        LongPlayerRecord r = blank();
        snprintf(r.first, sizeof r.first, "First%d", id);
        snprintf(r.last, sizeof r.last, "Last%d", id);
        PLAYERDB_SetField(&r, 16, 0, uint32_t(id));
        // Stored as id + 100, at most 924 and so within the field's limit of 1023. The offset
        // tells a stored photo id from the plain id that is returned for players past the file.
        PLAYERDB_SetField(&r, 17, 0, uint32_t(id + 100));
        if (id < n) PLAYERDB_SetField(&r, 72, 0, 40);   // a pitch held only by long records
        uint32_t length = id < n ? PLAYERDB_LONG : PLAYERDB_SHORT;
        // A short record is the first PLAYERDB_SHORT bytes of the long layout, so the same struct
        // fills both kinds.
        memcpy(p, &r, length);
        p += length;
    }
    return file;
}

// Loads a file with 363 long records before each test and frees it afterwards. The buffer is local
// to SetUp, so the tests read records after it is gone. TearDown runs even when the load assertion
// fails.
struct Loaded : ::testing::Test {
    void SetUp() override {
        auto file = fixturefile(363);
        ASSERT_EQ(PLAYERDB_LoadBuffer(file.data(), uint32_t(file.size())), 1) << PLAYERDB_Error;
    }
    void TearDown() override { PLAYERDB_Free(); }
};

// Stores (attribute, value) pairs into row 0 of a record.
void setall(LongPlayerRecord &r, std::initializer_list<std::pair<int32_t, uint32_t>> values) {
    for (auto [attribute, value] : values) PLAYERDB_SetField(&r, attribute, 0, value);
}

}  // namespace

// Every attribute lands in its own bits: storing all ones into one attribute
// and reading every other one back finds nothing else set.
TEST(PlayerAttributes, EachAttributeOwnsItsBits) {
    for (int32_t a = 0; a < PLAYERDB_ATTRS; ++a) {
        // Attribute 13 is computed from others, and 20 and 52 read as 0 whatever is stored, so
        // none of them can pass a store-and-read check.
        if (a == 13 || a == 20 || a == 52) continue;
        // Attributes from 111 up live in the pitching rows, which start at 9; read with a batting
        // row they give 0.
        uint32_t row = a >= 111 ? 9 : 0;
        LongPlayerRecord r = blank();
        PLAYERDB_SetField(&r, a, row, 0xFFFFFFFFu);
        EXPECT_NE(PLAYERDB_GetField(&r, a, row), 0u) << a;
        for (int32_t b = 0; b < PLAYERDB_ATTRS; ++b) {
            // Only 13 is left out here, because it changes with the attributes it is computed
            // from. 20 and 52 stay in and must read 0.
            if (b == a || b == 13) continue;
            EXPECT_EQ(PLAYERDB_GetField(&r, b, row), 0u) << "attribute " << a << " shows in " << b;
        }
    }
}

TEST(PlayerAttributes, StoredPlacesWidthsAndSpecialNumbers) {
    // offset is the byte position of a 32-bit word, shift the lowest bit of the attribute in it
    // and max its mask. Rows are 16 bytes apart: row 8 is at 44 + 128, and row 15 starts a second
    // block at 344. Pitching row 14 is five rows after 9, so its third word is at 220 + 80 + 8.
    // Row 0x80000003 lands where row 3 does, so the top bit of a row does not count.
    struct Case { int32_t attr; uint32_t row; uint32_t offset; uint32_t shift; uint32_t max; } cases[] = {
        {0, 0, 36, 21, 63},      {2, 0, 32, 28, 15},    {6, 0, 32, 20, 255},  {17, 0, 32, 10, 1023},
        {45, 0, 204, 11, 511},   {71, 0, 332, 7, 127},  {93, 0, 340, 14, 63}, {120, 0, 316, 0, 255},
        {96, 0, 44, 10, 1023},   {96, 8, 44 + 128, 10, 1023}, {96, 15, 344, 10, 1023},
        {96, 23, 344 + 128, 10, 1023}, {96, 0x80000003u, 44 + 48, 10, 1023},
        {117, 9, 220, 0, 2047},  {123, 14, 220 + 80 + 8, 13, 8191},
    };
    for (auto c : cases) {
        LongPlayerRecord r = blank();
        uint8_t *bytes = reinterpret_cast<uint8_t *>(&r);
        PLAYERDB_SetField(&r, c.attr, c.row, 0xFFFFFFFFu);
        uint32_t word;
        // Reads the word from the raw bytes, so the place is checked independently of
        // PLAYERDB_GetField, which could share a mistake with PLAYERDB_SetField.
        memcpy(&word, bytes + c.offset, 4);
        EXPECT_EQ(word >> c.shift & c.max, c.max) << c.attr << " row " << c.row;
        EXPECT_EQ(PLAYERDB_GetField(&r, c.attr, c.row), c.max) << c.attr;
    }
    LongPlayerRecord r = blank();
    // Attribute 13 has no bits of its own: 30 in attribute 12 with 3 in attribute 10 gives 68, and
    // lowering attribute 10 to 2 raises the result to 69.
    PLAYERDB_SetField(&r, 12, 0, 30);
    PLAYERDB_SetField(&r, 10, 0, 3);
    EXPECT_EQ(PLAYERDB_GetField(&r, 13, 0), 68u);
    PLAYERDB_SetField(&r, 10, 0, 2);
    EXPECT_EQ(PLAYERDB_GetField(&r, 13, 0), 69u);
    PLAYERDB_SetField(&r, 19, 0, 2);   // binary 10: -2
    EXPECT_EQ(int32_t(PLAYERDB_GetField(&r, 19, 0)), -2);
    memset(&r, 0xFF, sizeof r);
    // With all bits of the record set, a 0 can only come from the attribute number being turned
    // away, not from empty storage.
    for (int32_t a : {20, 52, 124, 500, -1}) EXPECT_EQ(PLAYERDB_GetField(&r, a, 0), 0u) << a;
    EXPECT_EQ(PLAYERDB_GetField(&r, 96, 10), 0u);    // a pitching row is no batting row
    EXPECT_EQ(PLAYERDB_GetField(&r, 117, 0), 0u);    // and the other way round
}

TEST(PlayerFile, SizeAndCountAreCheckedBeforeAnythingChanges) {
    auto good = fixturefile(363);
    ASSERT_EQ(PLAYERDB_LoadBuffer(good.data(), uint32_t(good.size())), 1);
    // The two ends of the range are valid files: no long records at all, and nothing but long
    // records.
    for (int32_t n : {0, 825}) {
        auto f = fixturefile(n);
        EXPECT_EQ(PLAYERDB_LoadBuffer(f.data(), uint32_t(f.size())), 1) << n;
        EXPECT_EQ(PLAYERDB_LongCount(), n);
    }
    ASSERT_EQ(PLAYERDB_LoadBuffer(good.data(), uint32_t(good.size())), 1);

    auto shorter = good;
    shorter.pop_back();
    auto longer = good;
    longer.push_back(0);
    auto negative = good;
    int32_t minus = -1;
    memcpy(negative.data(), &minus, 4);
    auto toomany = good;
    int32_t many = 826;
    memcpy(toomany.data(), &many, 4);
    auto othercount = good;
    // This count is in range by itself, but 364 long records need a bigger file than 363 do, so
    // the size has to be checked against the count.
    int32_t other = 364;   // the size says 363
    memcpy(othercount.data(), &other, 4);
    for (auto *bad : {&shorter, &longer, &negative, &toomany, &othercount}) {
        EXPECT_EQ(PLAYERDB_LoadBuffer(bad->data(), uint32_t(bad->size())), 0);
        EXPECT_NE(PLAYERDB_Error[0], 0);
    }
    // Three bytes cannot even hold the count, so the length must be tested before the count is
    // read.
    EXPECT_EQ(PLAYERDB_LoadBuffer(good.data(), 3), 0);
    // The file loaded before is still the one in use.
    EXPECT_EQ(PLAYERDB_LongCount(), 363);
    // 824 is the last id and a short record, so reading it correctly needs both the old count and
    // the old data to have survived the refused loads.
    EXPECT_EQ(PLAYERDB_GetField(PLAYERDB_Record(824), 16, 0), 824u);
    PLAYERDB_Free();
    EXPECT_EQ(PLAYERDB_Loaded(), 0);
    EXPECT_EQ(PLAYERDB_Record(0), nullptr);
}

TEST_F(Loaded, RecordsNamesAndPhotosByIdLongThenShort) {
    // Both ends of the file and both sides of the border: 362 is the last long record and 363 the
    // first short one, where the way to find a record changes.
    for (int32_t id : {0, 362, 363, 824}) {
        EXPECT_EQ(PLAYERDB_GetField(PLAYERDB_Record(id), 16, 0), uint32_t(id));
        char name[40];
        PLAYERDB_Name(id, name, sizeof name);
        EXPECT_EQ(std::string(name), "First" + std::to_string(id) + " Last" + std::to_string(id));
        EXPECT_EQ(PLAYERDB_PhotoId(id), uint32_t(id + 100));
    }
    // 830 is past the 825 players of the file, so the photo id is the id itself, not id + 100, and
    // the flag is 0.
    EXPECT_EQ(PLAYERDB_PhotoId(830), 830u);
    EXPECT_EQ(PLAYERDB_PhotoFlag(830), 0u);
    // A short record carries no pitching part, even read as a long one.
    EXPECT_EQ(PLAYERDB_GetField(PLAYERDB_Record(362), 72, 0), 40u);
    EXPECT_EQ(PLAYERDB_GetField(PLAYERDB_Record(363), 72, 0), 0u);
    uint8_t copy[PLAYERDB_LONG];
    memset(copy, 0xEE, sizeof copy);
    PLAYERDB_CopyRecord(400, copy);
    EXPECT_EQ(copy[PLAYERDB_SHORT - 1], 0);
    EXPECT_EQ(copy[PLAYERDB_SHORT], 0xEE);   // a short record copies 220 bytes
    PitchingCard card;
    memset(&card, 0x5A, sizeof card);
    PitchingCard before = card;
    PLAYERDB_PitchingCardOf(400, &card);
    // Player 400 has a short record with no pitching part, so the card must come back unchanged,
    // and a caller has to set it up beforehand.
    EXPECT_EQ(0, memcmp(&card, &before, sizeof card));
    PLAYERDB_PitchingCardOf(10, &card);
    // Attribute 72 is the one pitch rating the fixture stores, and it belongs to pitch type 7,
    // hence the single bit 0x80.
    EXPECT_EQ(card.mask, 0x80);
}

TEST(PlayerCards, BuildCardFillsItsFieldsAndKeepsTheCallersBits) {
    LongPlayerRecord r = blank();
    setall(r, {{6, 40}, {5, 74}, {2, 6}, {4, 1}, {0, 37}, {19, 3}, {42, 88}});
    PlayerCard card;
    // Starting from all ones separates the fields BuildCard writes, which take the record's values
    // or 0, from those it must leave alone, which still read as all ones.
    memset(&card, 0xFF, sizeof card);
    PLAYERDB_BuildCard(&card, &r);
    // The stored 40 comes out as 296, which is 40 + 256, while the 180 at the end of this test
    // comes out unchanged: a low stored value stands for one past the range of eight bits.
    EXPECT_EQ(PLAYERDB_CardField(&card, 3), 296u);
    EXPECT_EQ(PLAYERDB_CardField(&card, 4), 74u);
    EXPECT_EQ(PLAYERDB_CardField(&card, 9), 6u);
    EXPECT_EQ(PLAYERDB_CardField(&card, 11), 1u);
    EXPECT_EQ(PLAYERDB_CardField(&card, 26), 37u);
    // The card keeps the two bits 11 as a plain 3, where reading attribute 19 from the record as a
    // signed number would give -1.
    EXPECT_EQ(PLAYERDB_CardField(&card, 14), 3u);
    EXPECT_EQ(PLAYERDB_CardField(&card, 45), 88u);
    EXPECT_EQ(PLAYERDB_CardField(&card, 42), 0u);
    EXPECT_EQ(PLAYERDB_CardField(&card, 24), 511u);   // the persistent area's
    EXPECT_EQ(PLAYERDB_CardField(&card, 25), 63u);
    EXPECT_EQ(card.w[5] >> 10, 0x3FFFFFu);
    for (int32_t none : {8, 12, 30, 35, 40, 46, -1}) EXPECT_EQ(PLAYERDB_CardField(&card, none), 0u) << none;
    PLAYERDB_SetField(&r, 6, 0, 180);
    PLAYERDB_BuildCard(&card, &r);
    EXPECT_EQ(PLAYERDB_CardField(&card, 3), 180u);
}

TEST(PlayerCards, PitchingCardTakesTheFourBestPitchesInTypeOrder) {
    // At most four pitches are kept, and slots follow type order, not rating order. In the first
    // case five types are rated; the 10 of type 4 drops out, leaving types 0, 1, 3 and 7, so the
    // mask is 1 + 2 + 8 + 128 = 0x8B. When all eight tie at 5, the lowest four types win, giving
    // 0x0F. A rating of 0 never takes a slot.
    struct Case { uint8_t r1[8]; uint8_t mask; uint8_t slots[4]; } cases[] = {
        {{50, 70, 0, 70, 10, 0, 0, 60}, 0x8B, {50, 70, 70, 60}},
        {{0, 0, 30, 0, 0, 20, 0, 0}, 0x24, {30, 20, 0, 0}},
        {{5, 5, 5, 5, 5, 5, 5, 5}, 0x0F, {5, 5, 5, 5}},
        {{0, 0, 0, 0, 0, 0, 0, 0}, 0x00, {0, 0, 0, 0}},
    };
    for (auto &c : cases) {
        LongPlayerRecord r = blank();
        for (int32_t t = 0; t < 8; ++t) {
            PLAYERDB_SetField(&r, PitchRatingAttrA[t], 0, c.r1[t]);
            // The second and third ratings differ by type, 10 + t and 20 + t, so a rating copied
            // from the wrong type is noticed even when the first ratings tie.
            PLAYERDB_SetField(&r, PitchRatingAttrB[t], 0, 10 + t);
            PLAYERDB_SetField(&r, PitchRatingAttrC[t], 0, 20 + t);
        }
        setall(r, {{71, 99}, {69, 1}, {70, 5}, {80, 1}, {94, 33}});
        PitchingCard card;
        memset(&card, 0xFF, sizeof card);
        PLAYERDB_BuildPitchingCard(&card, &r);
        EXPECT_EQ(card.mask, c.mask);
        for (int32_t s = 0; s < 4; ++s) EXPECT_EQ(card.ratinga[s], c.slots[s]) << int(c.mask) << " slot " << s;
        for (int32_t t = 0; t < 8; ++t) {
            bool held = c.mask >> t & 1;
            // A type that is not in the mask has a negative slot, and its three ratings read as 0,
            // even though unused slots lie beside the used ones.
            EXPECT_EQ(PLAYERDB_PitchSlot(&card, t) >= 0, held) << t;
            EXPECT_EQ(PLAYERDB_SlotRatingA(&card, t), held ? c.r1[t] : 0u);
            EXPECT_EQ(PLAYERDB_SlotRatingB(&card, t), held ? 10u + t : 0u);
            EXPECT_EQ(PLAYERDB_SlotRatingC(&card, t), held ? 20u + t : 0u);
        }
        // Fields 54.., 78.., 86.. name the pitch types 7, 1, 4, 0, 3, 5, 6, 2.
        EXPECT_EQ(PLAYERDB_PitchCardField(&card, 54), PLAYERDB_SlotRatingA(&card, 7));
        EXPECT_EQ(PLAYERDB_PitchCardField(&card, 57), PLAYERDB_SlotRatingA(&card, 0));
        EXPECT_EQ(PLAYERDB_PitchCardField(&card, 79), PLAYERDB_SlotRatingC(&card, 1));
        EXPECT_EQ(PLAYERDB_PitchCardField(&card, 93), PLAYERDB_SlotRatingB(&card, 2));
        EXPECT_EQ(PLAYERDB_PitchCardField(&card, 46), 255u);
        EXPECT_EQ(PLAYERDB_PitchCardField(&card, 53), 99u);
        EXPECT_EQ(PLAYERDB_PitchCardField(&card, 62), 1u);
        EXPECT_EQ(PLAYERDB_PitchCardField(&card, 52), 5u);
        EXPECT_EQ(PLAYERDB_PitchCardField(&card, 63), 1u);
        EXPECT_EQ(PLAYERDB_PitchCardField(&card, 64), 0u);
        EXPECT_EQ(PLAYERDB_PitchCardField(&card, 77), 33u);
        EXPECT_EQ(PLAYERDB_PitchCardField(&card, 51), 0u);   // cleared
        EXPECT_EQ(PLAYERDB_PitchCardField(&card, 49), 1u);   // the caller's
        EXPECT_EQ(PLAYERDB_PitchCardField(&card, 50), 31u);
        EXPECT_EQ(PLAYERDB_PitchCardField(&card, 47), 1u);
        EXPECT_EQ(PLAYERDB_PitchCardField(&card, 94), 0u);
    }
    // The three groups of eight fields share one type order: 85 is the last of the group from 78
    // and gives 2, while 88 is the third of the group from 86 and gives 4. A field outside the
    // groups, such as 70, gives -1.
    EXPECT_EQ(PLAYERDB_FieldPitchType(54), 7);
    EXPECT_EQ(PLAYERDB_FieldPitchType(85), 2);
    EXPECT_EQ(PLAYERDB_FieldPitchType(88), 4);
    EXPECT_EQ(PLAYERDB_FieldPitchType(70), -1);
    EXPECT_EQ(PLAYERDB_PitchTypeBit(0), 7);
    EXPECT_EQ(PLAYERDB_PitchTypeBit(7), 5);
    // 8 is past the eight types and gives the same answer as 0.
    EXPECT_EQ(PLAYERDB_PitchTypeBit(8), 7);
}

TEST(PlayerCards, EnergyIsStaminaScaledTo255) {
    // The values follow stamina * 255 / 99 in whole numbers, kept in a byte: 50 gives 12750 / 99 =
    // 128, and 99 gives 255. At 127 the quotient is 327, which wraps to 327 - 256 = 71.
    for (auto [stamina, energy] : {std::pair{0u, 0u}, {50u, 128u}, {99u, 255u}, {127u, 71u}}) {
        LongPlayerRecord r = blank();
        PLAYERDB_SetField(&r, 71, 0, stamina);
        PitchingCard card = {};
        PLAYERDB_BuildPitchingCard(&card, &r);
        EXPECT_EQ(card.energy, energy) << stamina;
    }
}

TEST(PlayerStats, LastSeasonLinesGoToTheirIndices) {
    LongPlayerRecord r = blank();
    // Rows 0 to 8 are the batting lines. At-bats and home runs change with the row, so a line
    // copied to the wrong row gives a different number.
    for (uint32_t row = 0; row < 9; ++row) {
        PLAYERDB_SetField(&r, 96, row, 500 - row);   // at-bats
        PLAYERDB_SetField(&r, 100, row, 30 + row);   // home runs
        PLAYERDB_SetField(&r, 101, row, 90);         // strikeouts
        PLAYERDB_SetField(&r, 110, row, 9);          // not copied
    }
    PLAYERDB_SetField(&r, 47, 0, 1200);   // putouts
    PLAYERDB_SetField(&r, 24, 0, 17);     // fly balls to left
    for (uint32_t row = 9; row < 15; ++row) {
        PLAYERDB_SetField(&r, 111, row, 18);
        PLAYERDB_SetField(&r, 113, row, 30);
        PLAYERDB_SetField(&r, 114, row, 36);
        PLAYERDB_SetField(&r, 117, row, 600 + row);
    }
    for (uint32_t row = 15; row < 24; ++row) {
        PLAYERDB_SetField(&r, 96, row, 700 + row);
        PLAYERDB_SetField(&r, 105, row, 7);   // sacrifices: not copied against
    }
    BattingRecord b;
    // Filled with ones first, so a zero found later shows that the fill cleared the record as well
    // as copying into it.
    memset(&b, 0xFF, sizeof b);
    PLAYERDB_FillBattingRecord(&b, &r, 1);
    EXPECT_EQ(STATS_BattingStat(&b, 1, 0), 500u);
    EXPECT_EQ(STATS_BattingStat(&b, 1, 8), 492u);
    EXPECT_EQ(STATS_BattingStat(&b, 5, 3), 33u);
    EXPECT_EQ(STATS_BattingStat(&b, 14, 3), 90u);
    EXPECT_EQ(STATS_BattingStat(&b, 21, 0), 1200u);
    EXPECT_EQ(STATS_BattingStat(&b, 30, 0), 17u);
    EXPECT_EQ(STATS_Get(b.rows[0] + 16, 0), 0u);   // reserved word R4 stays clear
    PLAYERDB_FillBattingRecord(&b, &r, 0);
    // With a last argument of 0 the first row is still filled, but row 8, which held 492 a moment
    // ago, must be 0 again.
    EXPECT_EQ(STATS_BattingStat(&b, 1, 0), 500u);
    EXPECT_EQ(STATS_Get(b.rows[8], 1), 0u);

    // Not initialised here, so the 0 expected at index 9 has to come from the fill itself.
    PitchingRecord p;
    PLAYERDB_FillPitchingRecord(&p, &r, 1);
    EXPECT_EQ(STATS_PitchingStat(&p, 41, 9), 18u);
    // 6 was never stored: it equals 36 - 30, the difference between attributes 114 and 113 of that
    // row.
    EXPECT_EQ(STATS_PitchingStat(&p, 44, 12), 6u);
    EXPECT_EQ(STATS_PitchingStat(&p, 56, 12), 36u);
    EXPECT_EQ(STATS_PitchingStat(&p, 48, 14), 614u);
    EXPECT_EQ(STATS_PitchingStat(&p, 1, 23), 723u);
    EXPECT_EQ(STATS_PitchingStat(&p, 9, 15), 0u);
    // With 0 the second row of each block must be cleared again, although the call before filled
    // it, while row 15 keeps its 715.
    PLAYERDB_FillPitchingRecord(&p, &r, 0);
    EXPECT_EQ(STATS_Get(p.prows[1], 48), 0u);
    EXPECT_EQ(STATS_Get(p.rows[1], 1), 0u);
    EXPECT_EQ(STATS_PitchingStat(&p, 1, 15), 715u);
}

TEST(BuiltInRosters, TeamsHoldTheirPlayersAndAllStarsTheirPositions) {
    struct Case { int32_t team; int32_t slot; int32_t id; } cases[] = {
        {0, 0, 363},   {0, 13, 376},  {0, 14, 0},    {0, 24, 10},   {19, 24, 639}, {19, 12, 211},
        {24, 11, 265}, {30, 0, 408},  {30, 24, 122}, {31, 16, 190}, {33, 22, 810}, {34, 24, 362},
        {34, 22, 823}, {32, 19, 334}, {29, 24, 333},
    };
    for (auto c : cases) EXPECT_EQ(PLAYERDB_RosterEntry(c.team, c.slot), c.id) << c.team << "/" << c.slot;
    std::vector<int> seen(825);
    for (int32_t t = 0; t < PLAYERDB_ROSTERS; ++t) {
        EXPECT_EQ(PLAYERDB_RosterCount(t), 25);
        // The two all-star teams borrow players from the others. Without them 33 rosters of 25
        // remain, exactly 825 places, so each player of the file must turn up once.
        if (t == 30 || t == 31) continue;
        for (int32_t s = 0; s < 25; ++s) ++seen[PLAYERDB_RosterEntry(t, s)];
    }
    for (int32_t id = 0; id < 825; ++id) EXPECT_EQ(seen[id], 1) << "player " << id;
    EXPECT_EQ(PLAYERDB_RosterEntry(35, 0), -1);
    EXPECT_EQ(PLAYERDB_RosterEntry(0, 25), -1);

    // Spoils one entry so that the reset has something to restore; the tables below then have to
    // match over their full 50 bytes.
    AllStarPositions[0][0] = 9;
    PLAYERDB_ResetAllStarPositions();
    const uint16_t team30[25] = {0, 0, 2, 2, 3, 3, 5, 5, 4, 4, 7, 7, 7, 8, 8, 8, 8, 1, 1, 1, 1, 1, 1, 1, 1};
    const uint16_t team31[25] = {0, 0, 2, 2, 3, 5, 5, 4, 6, 6, 6, 6, 8, 8, 8, 8, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(0, memcmp(AllStarPositions[0], team30, sizeof team30));
    EXPECT_EQ(0, memcmp(AllStarPositions[1], team31, sizeof team31));

    const int32_t row0[10] = {9, 1, 11, 1, 8, 6, 1, 3, 7, 5};
    const int32_t row29[10] = {1, 11, 1, 5, 3, 2, 7, 1, 1, 9};
    for (int32_t c = 0; c < 10; ++c) {
        EXPECT_EQ(PLAYERDB_RosterTemplate(0, c), row0[c]);
        EXPECT_EQ(PLAYERDB_RosterTemplate(29, c), row29[c]);
    }
    // The two rows spelled out above cover only their first ten columns; this loop bounds the
    // make-up of all thirty rows over their 25 places.
    for (int32_t row = 0; row < 30; ++row) {
        int count[12] = {};
        for (int32_t c = 0; c < 25; ++c) ++count[PLAYERDB_RosterTemplate(row, c)];
        EXPECT_EQ(count[0], 0) << row;
        EXPECT_TRUE(count[11] >= 1 && count[11] <= 2) << row;
        EXPECT_TRUE(count[2] >= 2 && count[2] <= 3) << row;
        EXPECT_TRUE(count[1] >= 4 && count[1] <= 5) << row;
    }
}

TEST(BodyScale, WorkedValuesAndFixedPlayers) {
    // Scales are fixed point with 65536 as 1.0, reached at height 69 and weight 175. The first
    // scale is height over 69: 72 gives 72 * 65536 / 69 = 68385. Some players have fixed scales
    // instead: 812 gets 0x28000, which is 2.5, for a height and weight that give player 0 a scale
    // of 56987.
    struct Case { int32_t player, height, weight, s1, s2; } cases[] = {
        {0, 69, 175, 65536, 65536}, {0, 72, 200, 68385, 70781}, {0, 60, 120, 56987, 54719},
        {812, 60, 120, 0x28000, 0x3E666}, {802, 72, 200, 0x6666, 0x9999}, {821, 70, 180, 0x1CCCC, 0x1E666},
        {824, 70, 180, 0xE666, 0x4CCC},
    };
    for (auto c : cases) {
        // PLAYERDB_BodyScale takes the player from this global, not from an argument, so it must
        // be set before the call. It is put back to 0 after the loop, because a fixed player left
        // in it would change later results.
        BodyScalePlayer = c.player;
        int32_t s1 = 0, s2 = 0;
        PLAYERDB_BodyScale(&s1, &s2, c.height, c.weight);
        EXPECT_EQ(s1, c.s1) << c.height << "/" << c.weight;
        EXPECT_EQ(s2, c.s2) << c.height << "/" << c.weight;
    }
    BodyScalePlayer = 0;
}
