/*
 * Feeds hand-built contest blocks into a table of ten entries and compares the resulting order as
 * one line of text. The table is kept worst to best: entries gather at its end, and inserting a
 * better one pushes the lower ones towards index 0, where the lowest falls out. The insertion test
 * carries one table through all its steps, so each expected line depends on the insertions before
 * it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cmn/bytes.h"
#include "data/topten.h"

namespace {

struct Result { uint32_t hr, k2, k3, k4; };

struct Contest {
    uint8_t setup[16] = {};
    uint8_t result[32] = {};
    uint8_t names[2 * TOPTEN_NAMESIZE] = {};
};

// The blocks have room for two results: team bytes start at 4 and slot bytes at 6, so a third team
// would land on the first slot. The count in setup[1] is written last, from the number of results
// placed.
Contest contestof(std::initializer_list<Result> results) {
    Contest c;
    int32_t i = 0;
    for (auto r : results) {
        c.setup[4 + i] = uint8_t(3 + i);
        c.setup[6 + i] = uint8_t(10 + i);
        put_le16(c.result + 8 + 2 * i, r.hr);
        put_le16(c.result + 12 + 2 * i, r.k2);
        put_le16(c.result + 16 + 2 * i, r.k3);
        put_le32(c.result + 20 + 4 * i, r.k4);
        snprintf(reinterpret_cast<char *>(c.names + TOPTEN_NAMESIZE * i), TOPTEN_NAMESIZE, "Hitter %d", i);
        ++i;
    }
    c.setup[1] = uint8_t(i);
    return c;
}

void rostername(int32_t team, int32_t slot, char *buffer, uint32_t size) {
    snprintf(buffer, size, "Team %d Slot %d", team, slot);
}

// Walks from index 0 upwards, so the best entry is printed last; an empty name marks a free place
// and prints as a dot.
std::string ranking(const TopTenEntry *table) {
    std::string s;
    for (int32_t i = 0; i < TOPTEN_ENTRIES; ++i)
        s += table[i].name[0] ? std::to_string(table[i].homeruns) + "/" + std::to_string(table[i].key2) + " " : ". ";
    return s;
}

}  // namespace

TEST(TopTen, InsertionOrderAndTies) {
    TopTenEntry table[TOPTEN_ENTRIES] = {};
    EXPECT_EQ(TOPTEN_HasEntriesTable(table), 0);
    Contest none = contestof({{0, 9, 0, 0}});
    TOPTEN_InsertTable(table, none.result, none.setup, nullptr, rostername);
    EXPECT_EQ(ranking(table), ". . . . . . . . . . ");   // no home run, no entry

    Contest first = contestof({{5, 1, 2, 0x12345678}});
    TOPTEN_InsertTable(table, first.result, first.setup, nullptr, rostername);
    EXPECT_EQ(ranking(table), ". . . . . . . . . 5/1 ");
    EXPECT_EQ(TOPTEN_HasEntriesTable(table), 1);
    TopTenEntry e;
    // Rank 0 is the best entry, which the table keeps at index 9. Without contest names the text
    // comes from the roster callback, given team 3 and slot 10.
    ASSERT_EQ(TOPTEN_GetTable(table, 0, &e), 1);
    EXPECT_STREQ(e.name, "Team 3 Slot 10");
    EXPECT_STREQ(e.tag, "---");
    EXPECT_EQ(e.team, 3);
    EXPECT_EQ(e.counter3, 2);
    // The entry keeps the low 16 bits of 0x12345678.
    EXPECT_EQ(e.value4, 0x5678);

    // Two equal results of one contest: the first processed ranks higher,
    // and both rank below the equal result already there.
    Contest twins = contestof({{5, 1, 0, 0}, {5, 1, 0, 0}});
    TOPTEN_InsertTable(table, twins.result, twins.setup, twins.names, rostername);
    EXPECT_EQ(ranking(table), ". . . . . . . 5/1 5/1 5/1 ");
    EXPECT_STREQ(table[8].name, "Hitter 0");
    EXPECT_STREQ(table[7].name, "Hitter 1");

    // A higher second key goes above, a non-entered contestant is skipped.
    Contest better = contestof({{5, 2, 0, 0}, {9, 0, 0, 0}});
    // Entry bytes start at 8, so 9 belongs to the second contestant, whose 9 home runs would
    // otherwise lead the table.
    better.setup[9] = 0xFF;
    TOPTEN_InsertTable(table, better.result, better.setup, nullptr, rostername);
    EXPECT_EQ(ranking(table), ". . . . . . 5/1 5/1 5/1 5/2 ");

    // Four entries are present, and these six fill the last free places.
    for (uint32_t hr = 6; hr < 12; ++hr) {
        Contest c = contestof({{hr, 0, 0, 0}});
        TOPTEN_InsertTable(table, c.result, c.setup, nullptr, rostername);
    }
    EXPECT_EQ(ranking(table), "5/1 5/1 5/1 5/2 6/0 7/0 8/0 9/0 10/0 11/0 ");
    // Equal results rank below those already there, so a tie with the lowest entry of a full table
    // would come eleventh and is dropped.
    Contest tied = contestof({{5, 1, 0, 0}});
    TOPTEN_InsertTable(table, tied.result, tied.setup, nullptr, rostername);
    EXPECT_EQ(ranking(table), "5/1 5/1 5/1 5/2 6/0 7/0 8/0 9/0 10/0 11/0 ");
    // This one goes below the existing 5/2 but above every 5/1, and so pushes the lowest 5/1 out.
    Contest edge = contestof({{5, 2, 0, 0}});
    TOPTEN_InsertTable(table, edge.result, edge.setup, nullptr, rostername);
    EXPECT_EQ(ranking(table), "5/1 5/1 5/2 5/2 6/0 7/0 8/0 9/0 10/0 11/0 ");
    Contest top = contestof({{30, 0, 0, 0}});
    TOPTEN_InsertTable(table, top.result, top.setup, nullptr, rostername);
    EXPECT_EQ(ranking(table), "5/1 5/2 5/2 6/0 7/0 8/0 9/0 10/0 11/0 30/0 ");
    EXPECT_EQ(TOPTEN_GetTable(table, 10, &e), 0);
    EXPECT_EQ(TOPTEN_GetTable(table, -1, &e), 0);
}

// Texts of a table read from a file may fill their fields; what comes out
// is always terminated, and a contest name without a NUL is cut.
TEST(TopTen, TextsStayInsideTheirFields) {
    TopTenEntry table[TOPTEN_ENTRIES];
    memset(table, 'A', sizeof table);
    for (auto &t : table) t.homeruns = 50;
    TopTenEntry e;
    ASSERT_EQ(TOPTEN_GetTable(table, 3, &e), 1);
    EXPECT_EQ(strlen(e.name), 31u);
    EXPECT_EQ(strlen(e.tag), 3u);
    EXPECT_EQ(e.team, 0x41);

    TopTenEntry fresh[TOPTEN_ENTRIES] = {};
    Contest c = contestof({{4, 0, 0, 0}});
    memset(c.names, 'N', sizeof c.names);
    TOPTEN_InsertTable(fresh, c.result, c.setup, c.names, rostername);
    EXPECT_EQ(std::string(fresh[9].name), std::string(31, 'N'));
    // Only the two results in the block may be read; the second has no home runs, so a single 4/0
    // joins the one already entered.
    c.setup[1] = 200;   // more contestants than the block holds
    TOPTEN_InsertTable(fresh, c.result, c.setup, c.names, rostername);
    EXPECT_EQ(ranking(fresh), ". . . . . . . . 4/0 4/0 ");
}
