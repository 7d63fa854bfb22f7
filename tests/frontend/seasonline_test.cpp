#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "data/playerdb.h"
#include "frontend/statformat.h"
#include "datatool.h"

// Last season's line of every player of one generated team, as a statistics
// screen shows it. The expected lines were checked by hand against the raw
// counts (for example 132 hits in 543 at-bats read .243; 61 earned runs in
// 570 outs read 2.89; 14 wins and 3 losses 82.3; 544 outs 181.1 innings).
TEST(SeasonLine, EveryPlayerOfAGeneratedTeam) {
    // G AB H HR RBI R SB SO AVG OBP SLG; pitchers W L PCT ERA IP SV OAVG K/9.
    static const int32_t batting[] = {1, 2, 9, 3, 4, 8, 10, 18, 0, 13, 14};
    static const int32_t pitching[] = {30, 31, 32, 33, 35, 36, 43, 46};
    static const char *expected[] = {
        "Garrick Ashmore: 143 543 132 13 72 82 0 95 .243 .309 .366",
        "Bram Garstead: 145 522 136 27 115 83 3 135 .260 .324 .475",
        "Soren Corstead: 138 483 127 10 61 77 16 74 .262 .333 .397",
        "Evander Ketby: 161 644 171 19 99 95 12 122 .265 .304 .425",
        "Zane Ewby: 137 506 130 21 95 80 4 113 .256 .321 .444",
        "Dex Morholm: 139 528 139 24 106 83 9 137 .263 .318 .465",
        "Bastian Fairvane: 131 484 128 18 86 73 6 104 .264 .306 .440",
        "Dorian Ketby: 148 532 135 27 114 91 8 135 .253 .355 .471",
        "Rennick Ewridge: 147 617 150 35 142 97 2 185 .243 .313 .468",
        "Edric Ashdale: 103 267 63 5 30 39 2 49 .235 .306 .344",
        "Orrin Ashvane: 57 68 16 0 4 9 15 9 .235 .282 .279",
        "Kip Ewby: 94 263 61 10 45 35 14 64 .231 .270 .406",
        "Kellan Dalridge: 90 243 57 7 35 34 12 51 .234 .305 .382",
        "Zane Norton: 14 3 82.3 2.89 190 0 .209 6",
        "Bastian Garton: 13 5 72.2 2.63 181.1 0 .224 6",
        "Flint Dalvane: 12 4 75.0 3.31 206.2 0 .225 6",
        "Bram Ewmore: 10 4 71.4 3.29 158.2 0 .247 6",
        "Hale Ewley: 10 5 66.6 3.16 196.1 0 .230 7",
        "Hollis Fairvane: 3 18 14.2 3.20 78.2 0 .254 7",
        "Idris Garridge: 2 20 9.0 3.52 64 2 .242 7",
        "Jasper Brenby: 4 20 16.6 3.63 89.1 1 .235 7",
        "Kellan Ketley: 7 14 33.3 3.81 52 2 .235 7",
        "Lachlan Ketwick: 4 12 25.0 4.02 56 4 .250 7",
        "Fitz Ketstead: 1 18 5.2 3.53 91.2 4 .215 6",
        "Yannick Lindholm: 4 15 21.0 2.60 52 44 .216 6",
    };
    auto file = GEN_PlayerFile(1998);
    ASSERT_EQ(PLAYERDB_LoadBuffer(file.data(), uint32_t(file.size())), 1) << PLAYERDB_Error;
    const int32_t team = 4;
    ASSERT_EQ(PLAYERDB_RosterCount(team), 25);
    for (int32_t s = 0; s < PLAYERDB_RosterCount(team); ++s) {
        int32_t id = PLAYERDB_RosterEntry(team, s);
        BattingRecord b = {};
        PitchingRecord p = {};
        PlayerCard card = {};
        PLAYERDB_BattingRecordOf(id, &b, 1);
        PLAYERDB_CardOf(id, &card);
        char name[40];
        PLAYERDB_Name(id, name, sizeof name);
        std::string line = std::string(name) + ":";
        int32_t value;
        if (PLAYERDB_CardField(&card, 9) == 1) {
            PLAYERDB_PitchingRecordOf(id, &p, 1);
            for (int32_t stat : pitching) line += std::string(" ") + STAT_Format(nullptr, stat, &b, &p, &card, &value, 9);
        } else {
            for (int32_t stat : batting) line += std::string(" ") + STAT_Format(nullptr, stat, &b, nullptr, &card, &value, 0);
        }
        printf("%s\n", line.c_str());
        EXPECT_EQ(line, expected[s]);
    }
    PLAYERDB_Free();
}
