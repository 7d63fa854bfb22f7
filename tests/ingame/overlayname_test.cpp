#include "ingame/overlayname.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ballgame/gamestate.h"
#include "ballgame/gamestats.h"

namespace {
// One pixel a character: a text fits a limit when it is shorter.
int32_t chars(const char *t) { return int32_t(strlen(t)); }
}  // namespace

TEST(NameAbbreviate, FittingSteps) {
    struct Case {
        const char *name;
        int32_t limit, force;
        const char *out;
    } cases[] = {
        {"John Smith", 20, 0, "John Smith"},
        {"John Smith", 10, 0, "J. Smith"},
        {"John Smith", 8, 0, "Smith"},
        {"John Smith", 20, 1, "Smith"},      // force shortens a name that fits
        {"John Smith", 4, 0, "Smi"},
        {"Ken Griffin JR", 14, 0, "K. Griffin JR"},
        {"Ken Griffin JR", 12, 0, "Griffin JR"},
        {"Ken Griffin JR", 10, 0, "Griffin"},
        {"Ken Griffin Jr.", 8, 0, "Griffin"},
        {"Ken Griffin jr", 7, 0, "Griffi"},
        {"Ken Griffin JR", 20, 1, "Griffin JR"},
        {"Madonnaxyz", 5, 0, "Mado"},         // a single word loses letters
        {"Madonna", 1, 0, ""},
        {"Madonna", 0, 0, ""},                // nothing fits
        {"", 5, 1, ""},
    };
    for (const Case &c : cases) {
        char out[32];
        EXPECT_STREQ(NAME_Abbreviate(out, sizeof out, c.name, c.limit, chars, c.force), c.out)
            << c.name << " " << c.limit;
    }
}

TEST(NameAbbreviate, KeepsToBothBuffers) {
    char out[4];
    std::memset(out, 'x', sizeof out);
    NAME_Abbreviate(out, sizeof out, "John Smith", 100, chars, 0);
    EXPECT_STREQ(out, "Joh");
    // A 32-byte field without its NUL is read up to its end.
    char field[NAME_LENGTH + 8];
    std::memset(field, 'A', sizeof field);
    field[3] = ' ';
    char big[64];
    EXPECT_EQ(std::string(NAME_Abbreviate(big, sizeof big, field, 1000, chars, 0)), std::string(field, NAME_LENGTH));
}

TEST(StatLine, ItemsInOrderAndCut) {
    struct Case {
        int32_t counts[STATLINE_ITEMS];   // HR 3B 2B 1B RBI SB R walks HbP K
        int32_t limit, pixels, shortform;
        const char *line;
    } cases[] = {
        {{1, 0, 2, 0, 0, 0, 0, 0, 0, 0}, 64, 200, 0, "Homerun, 2 doubles"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 2, 0}, 64, 200, 0, "2 hit by pitchs"},
        {{0, 0, 0, 0, 2, 1, 3, 2, 0, 1}, 64, 200, 0, "2 RBI, SB, 3 runs, 2 walks, strikeout"},
        {{1, 0, 1, 1, 1, 0, 0, 0, 0, 0}, 12, 200, 1, "HR, 2B, 1B"},   // RBI would make 15
        {{2, 0, 0, 0, 0, 0, 2, 2, 2, 2}, 64, 200, 1, "2 HR, 2 R, 2 BoB, 2 HbP, 2 K"},
        {{1, 0, 2, 0, 0, 0, 0, 0, 0, 0}, 64, 8, 0, "Homerun"},       // the pixel width cuts too
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 64, 200, 0, ""},
        {{0, 3, 0, 0, 0, 0, 0, 0, 0, 0}, 2, 200, 1, ""},             // the first item does not fit
    };
    for (const Case &c : cases) {
        char out[65];
        STATLINE_BuildFromCounts(c.counts, out, sizeof out, c.limit, c.pixels, c.shortform, chars);
        EXPECT_STREQ(out, c.line);
    }
}

TEST(StatLine, AddItemAnswers) {
    char line[16] = "HR";
    EXPECT_EQ(STATLINE_AddGameItem(line, sizeof line, 0, "2B", 0, 12, 100, chars), 1);
    EXPECT_STREQ(line, "HR");
    EXPECT_EQ(STATLINE_AddGameItem(line, sizeof line, 3, "double", 1, 12, 100, chars), 0);
    EXPECT_STREQ(line, "HR");   // unchanged
    EXPECT_EQ(STATLINE_AddGameItem(line, sizeof line, 1, "2B", 0, 12, 100, chars), 1);
    EXPECT_STREQ(line, "HR, 2B");
    // A limit beyond the buffer still ends at the buffer.
    EXPECT_EQ(STATLINE_AddGameItem(line, sizeof line, 1, "walk walk walk", 0, 100, 100, chars), 0);
    EXPECT_STREQ(line, "HR, 2B");
}

TEST(StatLine, GameLineCountsBothWalks) {
    std::memset(&GameArea, 0, sizeof GameArea);
    GameBattingSlot &slot = GameArea.batting[1][4];
    STATS_AddBatting(nullptr, &slot, 6);
    STATS_AddBatting(nullptr, &slot, 7);
    STATS_AddBatting(nullptr, &slot, 5);
    ASSERT_EQ(STATS_GameStat(1, 4, 1, 6, 0), 1);
    char out[65];
    STATLINE_BuildGameLine(1, 4, out, sizeof out, 64, 500, 0, chars);
    EXPECT_STREQ(out, "Homerun, 2 walks");
    std::memset(&GameArea, 0, sizeof GameArea);
}
