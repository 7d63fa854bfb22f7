// The game event log: record lengths and walks, the searches, the seek to
// an inning, the compaction of a full log, a player's last at-bat and the
// two ratings over the halves of the side batting.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ballgame/eventlog.h"
#include "ballgame/gamestate.h"

namespace {

struct EventLogTest : ::testing::Test {
    void SetUp() override {
        memset(&GameArea, 0, sizeof GameArea);
        EVENTLOG_Reset();
        at(1, 1);
    }
    static void at(int32_t inning, int32_t battingside) {
        GameArea.status.inning = uint8_t(inning);
        GameArea.status.battingside = uint8_t(battingside);
    }
    static void add(std::initializer_list<int32_t> bytes) {
        for (int32_t b : bytes) EVENTLOG_Add(b);
    }
    // The marker that closes the half now batting, and the next half.
    static void endhalf(int32_t visitors = 0, int32_t home = 0) {
        GameStatus &s = GameArea.status;
        add({EVT_HALFINNING, 2 * s.inning - 2 + (s.battingside == 0), visitors, home});
        if (s.battingside == 1) s.battingside = 0;
        else s.battingside = 1, ++s.inning;
    }
    // Every record from the first, as codes.
    static std::vector<int32_t> walk() {
        std::vector<int32_t> codes;
        int32_t data = 0;
        for (int32_t c = EVENTLOG_First(&data); c != EVENTLOG_END; c = EVENTLOG_Next(&data)) codes.push_back(c);
        return codes;
    }
};

TEST_F(EventLogTest, RecordsWalkByTheirLengths) {
    struct Case { int32_t code, length; } cases[] = {
        {0x00, 2}, {0x01, 1}, {0x1F, 1}, {0x20, 2}, {0x5F, 2}, {0x60, 1}, {0x83, 1},
        {0x90, 3}, {0x95, 3}, {0x9F, 3}, {0xA0, 1}, {0xA1, 4}, {0xA2, 1}, {0xFF, 1},
    };
    for (const Case &c : cases) EXPECT_EQ(EVENTLOG_RecordLength(c.code), c.length) << std::hex << c.code;

    int32_t data = 7;
    EXPECT_EQ(EVENTLOG_First(&data), EVENTLOG_END);
    EXPECT_EQ(EVENTLOG_Next(&data), EVENTLOG_END);
    EXPECT_EQ(EVENTLOG_Last(&data), EVENTLOG_END);
    EXPECT_EQ(data, 7);

    add({EVT_GAMESTART, EVT_BATTER, 0x83, 0x95, 0x5C, 7, 0x83, EVT_HALFINNING, 0, 1, 0, EVT_RUN, 0x81});
    EXPECT_EQ(walk(), (std::vector<int32_t>{0xA0, 0x00, 0x95, 0x83, 0xA1, 0x22}));
    EXPECT_EQ(EVENTLOG_Cursor(), 11);
    EXPECT_EQ(EVENTLOG_Last(&data), EVT_RUN);
    EXPECT_EQ(EVENTLOG_Byte(data), 0x81);
    EXPECT_EQ(EVENTLOG_Byte(13), 0xFF);   // beyond the bytes in use
    EXPECT_EQ(EVENTLOG_Next(&data), EVENTLOG_END);
    EXPECT_EQ(EVENTLOG_Cursor(), 11);

    // A log the area cleared (never reset) ends the same way after a record
    // with data bytes, and a length past the buffer reads as the buffer.
    memset(&GameArea, 0, sizeof GameArea);
    add({EVT_GAMESTART, EVT_BATTER, 0x05});
    EVENTLOG_Last(&data);
    EXPECT_EQ(EVENTLOG_Next(&data), EVENTLOG_END);
    GameArea.eventloglength = 60000;
    EXPECT_EQ(EVENTLOG_Last(&data), 0x00);   // zero bytes: new-batter records to the end
    EXPECT_LT(data, EVENTLOG_SIZE + 1);
}

TEST_F(EventLogTest, SearchesForwardAndBackFromTheCursor) {
    add({EVT_GAMESTART, EVT_BATTER, 1, EVT_STRIKE, EVT_BATTER, 2, EVT_BALL, EVT_BATTER, 3, EVT_WALK});
    int32_t data = 0;
    ASSERT_EQ(EVENTLOG_FindFirst(EVT_BATTER, &data), 1);
    EXPECT_EQ(EVENTLOG_Byte(data), 1);
    ASSERT_EQ(EVENTLOG_FindNext(EVT_BATTER, &data), 1);
    EXPECT_EQ(EVENTLOG_Byte(data), 2);
    // From the second new-batter record, the one before it, though a later one follows.
    ASSERT_EQ(EVENTLOG_FindLast(EVT_BATTER, &data), 1);
    EXPECT_EQ(EVENTLOG_Byte(data), 1);
    EXPECT_EQ(EVENTLOG_FindLast(EVT_BATTER, &data), 0);
    EXPECT_EQ(EVENTLOG_Cursor(), 1);
    EXPECT_EQ(EVENTLOG_FindNext(EVT_HITBYPITCH, &data), 0);
    EXPECT_EQ(EVENTLOG_Cursor(), 1);
    // With the cursor at the end, the last one of the log.
    EVENTLOG_SetCursor(10);
    ASSERT_EQ(EVENTLOG_FindLast(EVT_BATTER, &data), 1);
    EXPECT_EQ(EVENTLOG_Byte(data), 3);
}

TEST_F(EventLogTest, SeekInningFindsTheHalfOfTheSideBatting) {
    add({EVT_GAMESTART});
    for (int32_t half = 0; half < 16; ++half) {
        add({EVT_BATTER, half, EVT_OTHEROUT});
        endhalf();
    }
    ASSERT_EQ(GameArea.status.inning, 9);
    struct Case { int32_t battingside, inning, index; } cases[] = {
        {1, 5, 7},     // top of the ninth: the marker that closed inning 4
        {0, 5, 8},     // bottom: the one that closed the top of the fifth
        {1, 1, -1},    // the game-start record
        {0, 1, 0},
        {1, 4, 5}, {1, 7, 11}, {0, 8, 14}, {1, 9, 15},   // past the remembered markers of innings 3 and 6
    };
    for (const Case &c : cases) {
        GameArea.status.battingside = uint8_t(c.battingside);
        ASSERT_EQ(EVENTLOG_SeekInning(c.inning), 1) << c.inning;
        int32_t p = EVENTLOG_Cursor();
        if (c.index < 0) {
            EXPECT_EQ(EVENTLOG_Byte(p), EVT_GAMESTART);
        } else {
            EXPECT_EQ(EVENTLOG_Byte(p), EVT_HALFINNING);
            EXPECT_EQ(EVENTLOG_Byte(p + 1), c.index) << c.inning << " " << c.battingside;
        }
    }
    GameArea.status.battingside = 0;
    EXPECT_EQ(EVENTLOG_SeekInning(9), 0);   // the top of the ninth has not ended
    // The inning of a record: from the marker before it, else the one after.
    EVENTLOG_SeekInning(5);
    int32_t data;
    EVENTLOG_Next(&data);
    EXPECT_EQ(EVENTLOG_InningOf(), 5);
    EVENTLOG_SetCursor(1);
    EXPECT_EQ(EVENTLOG_InningOf(), 1);
}

TEST_F(EventLogTest, AFullLogDropsItsOldestWholeInning) {
    add({EVT_GAMESTART});
    // 50 batters and a marker a half: 208 bytes an inning.
    while (GameArea.eventloglength + 104 <= EVENTLOG_SIZE) {
        for (int32_t i = 0; i < 50; ++i) add({EVT_BATTER, i});
        endhalf(GameArea.status.inning, 0);
    }
    while (GameArea.eventloglength < EVENTLOG_SIZE) add({EVT_STRIKE});
    ASSERT_EQ(GameArea.status.inning, 20);
    ASSERT_EQ(GameArea.status.battingside, 0);
    EVENTLOG_Add(EVT_BALL);   // the 4097th byte
    EXPECT_EQ(EVENTLOG_KeptFrom(), 2);
    EXPECT_EQ(GameArea.eventloglength, EVENTLOG_SIZE - 1 - 2 * 104 + 1);
    EXPECT_EQ(GameArea.eventlog[EVENTLOG_SIZE - 1], 0xFF);
    int32_t data;
    EXPECT_EQ(EVENTLOG_Last(&data), EVT_BALL);
    // Record by record: batters of inning 2 first, then the markers from index 2 on.
    std::vector<int32_t> codes = walk();
    ASSERT_GT(codes.size(), 50u);
    EXPECT_EQ(codes[0], EVT_BATTER);
    EXPECT_EQ(EVENTLOG_FindFirst(EVT_HALFINNING, &data), 1);
    EXPECT_EQ(EVENTLOG_Byte(data), 2);
    GameArea.status.battingside = 1;
    EXPECT_EQ(EVENTLOG_SeekInning(1), 0);
    ASSERT_EQ(EVENTLOG_SeekInning(2), 1);
    EXPECT_EQ(EVENTLOG_Cursor(), 0);
    ASSERT_EQ(EVENTLOG_SeekInning(4), 1);
    EXPECT_EQ(EVENTLOG_Byte(EVENTLOG_Cursor() + 1), 5);

    // With no marker the whole log goes, and a record cut in two is not
    // half kept: its data byte would read as a code.
    EVENTLOG_Reset();
    at(1, 1);
    while (GameArea.eventloglength < EVENTLOG_SIZE - 1) add({EVT_STRIKE});
    add({EVT_BATTER, 9});
    EXPECT_EQ(GameArea.eventloglength, 0);
    EXPECT_EQ(EVENTLOG_KeptFrom(), 2);
    add({EVT_WALK});
    EXPECT_EQ(walk(), std::vector<int32_t>{EVT_WALK});
}

TEST_F(EventLogTest, LastAtBatOfAPlayer) {
    FieldActor &a = GameArea.actors[13];
    ACTOR_SetSideSlot(&a, 1, 4);
    EXPECT_EQ(EVENTLOG_PlayerByte(&a), 0x84);
    EXPECT_EQ(EVENTLOG_LastAtBatCode(&a), EVENTLOG_END);   // empty log
    add({EVT_GAMESTART, EVT_BATTER, 0x84, 0x91, 100, 3, EVT_STRIKE, EVT_STOLESECOND, 0x83, EVT_DOUBLE,
         EVT_BATTER, 0x85, EVT_FLYOUT});
    endhalf();
    add({EVT_BATTER, 0x02});
    int32_t code = 0, inning = 0;
    ASSERT_EQ(EVENTLOG_LastAtBat(&a, &code, &inning), 1);
    EXPECT_EQ(code, EVT_DOUBLE);
    EXPECT_EQ(inning, 1);
    add({EVT_BATTER, 0x84, EVT_BALL});
    EXPECT_EQ(EVENTLOG_LastAtBat(&a, &code, &inning), 0);   // his at-bat goes on: the end of the log
    EXPECT_EQ(code, EVENTLOG_END);
    ACTOR_SetSideSlot(&a, 0, 4);
    EXPECT_EQ(EVENTLOG_LastAtBatCode(&a), EVENTLOG_END);   // no record of his
}

TEST_F(EventLogTest, RatingsCountTheHalvesOfTheSideBatting) {
    add({EVT_GAMESTART});
    // Top 1: strike, ball and single on pitches of type 3 and 1.
    add({EVT_BATTER, 0x80, 0x93, 90, 4, EVT_STRIKE, 0x91, 80, 4, EVT_BALL, 0x93, 90, 4, EVT_SINGLE});
    endhalf();
    add({EVT_BATTER, 0x00, 0x93, 90, 4, EVT_BALL, 0x93, 90, 4, EVT_BALL, EVT_BALL, EVT_BALL, EVT_WALK});
    endhalf();
    // Top 2: foul, ball, strikeout swinging.
    add({EVT_BATTER, 0x81, 0x93, 90, 4, EVT_FOUL, 0x93, 90, 4, EVT_BALL, 0x93, 90, 4, EVT_STRUCKSWINGING});
    ASSERT_EQ(GameArea.status.inning, 2);
    // Type 3 in the visitors' halves: 85 +1 -15 = 71 -> 71/2 = 35, restart 75; +0 -3 +5 = 77;
    // (35 + 77) * 100 / 150.
    EXPECT_EQ(EVENTLOG_InningsRating(1, 3), 74);
    EXPECT_EQ(EVENTLOG_InningsRating(0, 3), 87 * 100 / 150);   // the current inning's weight all the same
    EXPECT_EQ(EVENTLOG_InningsRating(2, 3), 0);    // not fewer than the inning
    EXPECT_EQ(EVENTLOG_InningsRating(1, 12), 0);   // no pitch type
    EXPECT_EQ(EVENTLOG_InningsRating(1, 5), (85 / 2 + 80) * 100 / 150);   // nothing rated: 85, then 80
    // Strikes of the visitors' halves: strike, ball, ball, single / foul, ball, (strikeout not counted).
    EXPECT_EQ(EVENTLOG_StrikeRate(1), 3 * 100 / 5);
    EXPECT_EQ(EVENTLOG_StrikeRate(2), 0);
    // The home team's halves: only the bottom of the first, walk counted as a strike.
    endhalf();
    ASSERT_EQ(GameArea.status.battingside, 0);
    EXPECT_EQ(EVENTLOG_StrikeRate(1), 1 * 100 / 5);
    // A half with no counted pitch.
    add({EVT_BATTER, 0x01, EVT_STRUCKLOOKING});
    EXPECT_EQ(EVENTLOG_StrikeRate(0), 1);
    int32_t cursor = EVENTLOG_Cursor();
    EVENTLOG_StrikeRate(1);
    EVENTLOG_InningsRating(1, 3);
    EXPECT_EQ(EVENTLOG_Cursor(), cursor);
}

TEST_F(EventLogTest, RatingWeightKeepsGrowingInExtraInnings) {
    add({EVT_GAMESTART});
    for (int32_t half = 0; half < 2 * 14; ++half) endhalf();
    ASSERT_EQ(GameArea.status.inning, 15);
    // Nothing rated: each older inning adds less, under a weight that
    // keeps growing past the ninth, so the rating stays a percentage.
    int32_t last = 0;
    for (int32_t back = 0; back < 16; ++back) {
        int32_t r = EVENTLOG_InningsRating(back, 3);
        if (back == 15) {   // not fewer than the inning
            EXPECT_EQ(r, 0);
            break;
        }
        EXPECT_GE(r, last) << back;
        EXPECT_LE(r, 100);
        last = r;
    }
    EXPECT_EQ(EVENTLOG_InningsRating(0, 3), 85 * 100 / 327);
}

}  // namespace
