/*
 * Exercises the persistent area from start-up through loading and checking to scratch memory.
 * Generated player and line-up files go to disk or straight into a buffer, the NVRAM functions
 * turn them into rosters, charts and rotations, and the tests compare the result with the raw file
 * bytes. Nvram, GameSetupBlock, SetupHooks and the loaded player database are globals that outlive
 * a test, so a test fills or zeroes the parts it relies on first. Where start-up is tested, the
 * player data is loaded before the defaults, because rosters and pitcher energy are compared with
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "cmn/bytes.h"
#include "cmn/cpu.h"
#include "cmn/memory.h"
#include "data/charts.h"
#include "data/nvram.h"
#include "data/playerdb.h"
#include "data/roster.h"
#include "datatool.h"
#include "shell/fixture.h"
#include "support/testpaths.h"

namespace {
std::vector<std::pair<int32_t, int32_t>> ViewCalls, TeamCalls;
void fakesetview(int32_t view, int32_t side) { ViewCalls.emplace_back(view, side); }
// Unlike the view fake, this one also writes the team into the block, narrowed to one byte, so
// later comparisons of GameSetupBlock see the team that was asked for. The side indexes sideteam
// directly and must be 0 or 1.
void fakesetsideteam(int32_t side, int32_t team) {
    TeamCalls.emplace_back(side, team);
    GameSetupBlock.sideteam[side] = uint8_t(team);
}

// Reads the settings by byte offset instead of by member name, so a member that moves within
// GameSetup fails the test. Width 4 reads a little-endian word; any other width reads a single
// byte.
uint32_t setupvalue(uint32_t offset, uint32_t width) {
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&GameSetupBlock) + offset;
    return width == 4 ? get_le32(p) : p[0];
}
}  // namespace

// Start-up on the default install: the settings' defaults, the built-in
// rosters, an empty pool, an empty top ten, the line-up charts and rotations
// of teams 0..32 from the two files, and each pitcher's energy from his card.
TEST(PersistentArea, StartUpOnTheDefaultInstall) {
    ScratchInstall scratch;
    std::string error;
    ASSERT_TRUE(GEN_BuildInstall(scratch.root + "/install", testsourcedir() + "/tools/text", 1998, error)) << error;
    ASSERT_EQ(PATH_ReadInstall(0), 1);
    // The player file has to be in memory before NVRAM_Init runs: the expected rosters come from
    // the player database, and the expected energy from the pitchers' cards.
    ASSERT_EQ(PLAYERDB_Load(), 1) << PLAYERDB_Error;
    ViewCalls.clear();
    TeamCalls.clear();
    // The fakes go in before NVRAM_Init, since the view and team calls checked below are made
    // while it runs.
    SetupHooks = {fakesetview, fakesetsideteam};
    // Every default is set, none left to a zeroed block.
    memset(Nvram, 0, sizeof(NVRAM));
    // 0xA5 is the expected value of no field in the table below, so a setting that start-up skips
    // shows up even where its default is 0.
    memset(&GameSetupBlock, 0xA5, sizeof GameSetupBlock);
    NVRAM_Init();
    SetupHooks = {};

    // Byte offset, width and expected default. The value at 0x164 depends on the machine: it is 1
    // when CpuSpeed is nonzero and its quotient by 1,000,000 is at most 200, otherwise 0, so a
    // speed of zero gives 0.
    struct Field { uint32_t offset, width, value; } fields[] = {
        {0x00, 1, 0}, {0x01, 1, 4}, {0x04, 1, 2}, {0x05, 1, 2}, {0x07, 1, 1}, {0x08, 4, 0x9000},
        {0x0c, 4, 0x9000}, {0x10, 4, 0x9000}, {0x14, 4, 0x9000}, {0x18, 1, 1}, {0x19, 1, 0}, {0x1a, 1, 4},
        {0x1b, 1, 11}, {0x1c, 1, 17}, {0x1e, 1, 0}, {0x20, 4, 0x125}, {0x24, 4, 0x125}, {0x28, 1, 1},
        {0x29, 1, 0}, {0x2a, 1, 0}, {0x2b, 1, 0}, {0x2c, 1, 1}, {0x2d, 1, 1}, {0x30, 1, 0}, {0x31, 1, 1}, {0x36, 1, 1}, {0x37, 1, 2}, {0x38, 1, 0},
        {0x39, 1, 1}, {0x64, 1, 10}, {0x6b, 1, 0}, {0x148, 4, 2}, {0x14c, 4, 1}, {0x150, 4, 1}, {0x154, 4, 0},
        {0x158, 4, 1}, {0x15c, 4, 1}, {0x160, 4, 1}, {0x164, 4, CpuSpeed && CpuSpeed / 1000000 <= 200},
        {0x168, 4, 1}, {0x16c, 4, 0},
    };
    for (auto f : fields) EXPECT_EQ(setupvalue(f.offset, f.width), f.value) << std::hex << f.offset;
    // The vectors compare order as well as content: side 1 gets its view before side 0, while the
    // teams go to side 0 first.
    EXPECT_EQ(ViewCalls, (std::vector<std::pair<int32_t, int32_t>>{{2, 1}, {2, 0}}));
    EXPECT_EQ(TeamCalls, (std::vector<std::pair<int32_t, int32_t>>{{0, 11}, {1, 17}}));
    // The saved settings must be a byte-for-byte copy of the live block, so the copy has to be
    // taken after the last default is set.
    EXPECT_EQ(memcmp(&Nvram->setup, &GameSetupBlock, sizeof(GameSetup)), 0);

    for (int32_t t = 0; t < PLAYERDB_ROSTERS; ++t)
        for (int32_t s = 0; s < NVRAM_SLOTS; ++s)
            EXPECT_EQ(Nvram->rosters[t][s], s < PLAYERDB_RosterCount(t) ? PLAYERDB_RosterEntry(t, s) : -1);
    EXPECT_EQ(ROSTER_Count(NVRAM_POOL), 0);
    for (int32_t k = 0; k < NVRAM_CREATED; ++k) EXPECT_EQ(Nvram->createdlist[k], -1);
    // ASSERT stops at the first wrong number instead of reporting the whole array.
    for (int8_t n : Nvram->numbers) ASSERT_EQ(n, -1);
    for (const TopTenEntry &e : Nvram->topten) {
        EXPECT_STREQ(e.name, "");
        EXPECT_STREQ(e.tag, "---");
        EXPECT_EQ(e.homeruns, 0);
    }

    // Charts as the files hold them; teams 33 and 34 are not in the files
    // and stay empty.
    ToolBytes players = GEN_PlayerFile(1998), plain = GEN_LineupFile(players, 0), dh = GEN_LineupFile(players, 1);
    for (const char *warning : NVRAM_LineupWarning) EXPECT_STREQ(warning, "");
    for (int32_t t = 0; t < NVRAM_CHARTTEAMS; ++t)
        for (int32_t i = 0; i < 10; ++i) {
            // The wanted value starts as the empty entry and stays so for teams past the last file
            // record.
            uint16_t want = CHART_Entry(CHART_EMPTYID, 0), wantdh = want;
            if (t < NVRAM_FILETEAMS) {
                // A record is 54 bytes: ten 16-bit ids from byte 0, ten companion words from byte
                // 20, five rotation ids from byte 40, the rotation count at 50 and the index at
                // 52. For team 2, entry 3, the record starts at 108, the id is at 114 and its
                // companion word at 134.
                const uint8_t *r = plain.data() + t * 54, *d = dh.data() + t * 54;
                want = CHART_Entry(int32_t(get_le16(r + 2 * i)), int32_t(get_le16(r + 20 + 2 * i)));
                wantdh = CHART_Entry(int32_t(get_le16(d + 2 * i)), int32_t(get_le16(d + 20 + 2 * i)));
            }
            EXPECT_EQ(Nvram->charts[t].entry[i], want) << t << " " << i;
            EXPECT_EQ(Nvram->dhcharts[t].entry[i], wantdh) << t << " " << i;
        }
    for (int32_t t = 0; t < NVRAM_CHARTTEAMS; ++t) {
        EXPECT_EQ(ROTATION_Count(Nvram->rotationcontrol[t]), t < NVRAM_FILETEAMS ? 5 : 0) << t;
        EXPECT_EQ(ROTATION_Index(Nvram->rotationcontrol[t]), 0);
    }
    EXPECT_EQ(CHART_Id(Nvram->charts[0].entry[1]), Nvram->rotations[0][0]);   // the ace pitches
    EXPECT_EQ(NVRAM_Check(Nvram), 1) << NVRAM_Error;

    // Every rostered pitcher's energy byte is his card's; nothing else was written.
    std::vector<bool> seen(NVRAM_PITCHINGRECORDS);
    for (int32_t t = 0; t < NVRAM_TEAMS; ++t)
        for (int32_t s = 0; s < ROSTER_Count(t); ++s) {
            int32_t id = ROSTER_PlayerAt(t, s);
            // Ids from NVRAM_PITCHERS up are left out of the comparison and stay unmarked in seen,
            // so the sweep after this loop demands nothing of their energy except that it is 0.
            if (id >= NVRAM_PITCHERS) continue;
            PitchingCard card = {};
            PLAYERDB_PitchingCardOf(id, &card);
            EXPECT_EQ(Nvram->energy[id], card.energy) << id;
            // An energy of 0 would look the same as a byte that was never written, so the card's
            // value must be above 0 for the comparison to prove anything.
            EXPECT_GT(card.energy, 0);
            seen[id] = true;
        }
    // The area was zeroed before NVRAM_Init, so a nonzero byte at an unmarked index means start-up
    // wrote energy for someone who is not a rostered pitcher.
    for (int32_t i = 0; i < NVRAM_PITCHINGRECORDS; ++i) EXPECT_TRUE(seen[i] || Nvram->energy[i] == 0) << i;

    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(Nvram->season[SEASON_CLEARED + i], 0xFF);
    // The shift binds tighter than the mask, so this takes the ten bits from bit 4 up: a stored
    // 0x1240 gives 0x124, which is 292.
    EXPECT_EQ(get_le16(Nvram->season + SEASON_SETTINGSWORD) >> 4 & 0x3FF, 292u);

    // A top ten of 460 bytes is taken whole; any other size leaves the defaults.
    ToolBytes topten = GEN_TopTenFile();
    // Entries are 46 bytes, so the tenth starts at byte 414 and ends at 460, the end of the file.
    // Changing the last entry shows that the file was read to its end.
    strcpy(reinterpret_cast<char *>(topten.data()) + 9 * 46, "Orrin Ashby");
    topten[9 * 46 + 40] = 12;
    TOOL_WriteFile(scratch.data("topten.bin").c_str(), topten);
    NVRAM_Defaults();
    EXPECT_STREQ(Nvram->topten[9].name, "Orrin Ashby");
    EXPECT_EQ(Nvram->topten[9].homeruns, 12);
    // One byte either side of 460. The edited name lies within the first 459 bytes, so a loader
    // that took what fitted would show it here instead of the default.
    for (size_t size : {size_t(459), size_t(461)}) {
        ToolBytes other = topten;
        other.resize(size);
        TOOL_WriteFile(scratch.data("topten.bin").c_str(), other);
        NVRAM_Defaults();
        EXPECT_STREQ(Nvram->topten[9].name, "") << size;
        EXPECT_STREQ(Nvram->topten[9].tag, "---") << size;
    }

    // A missing line-up file keeps the charts it would have written.
    Nvram->charts[3].entry[0] = 0x1234;
    Nvram->dhcharts[3].entry[0] = 0x0567;
    // Both charts now hold marker values and just the plain file is removed. Its marker has to
    // survive the reload, while the designated-hitter marker is overwritten from the file that is
    // still there.
    std::filesystem::remove(scratch.data("zlc_vrhp.dat"));
    NVRAM_LoadLineupCharts();
    EXPECT_EQ(Nvram->charts[3].entry[0], 0x1234);
    EXPECT_NE(Nvram->dhcharts[3].entry[0], 0x0567);
    EXPECT_EQ(validatememory(), 1);
}

// A line-up file that is missing, empty, damaged or cut short at start-up
// is named in a warning with its fault, and every chart it would have
// written is empty, never player 0 of team 0; the other file is applied. The
// chart rules then give each place of a team's working chart a player of
// that team.
TEST(PersistentArea, LineupFilesMissingOrRefusedAtStartUp) {
    ScratchInstall scratch;
    ASSERT_EQ(PATH_ReadInstall(0), 1);
    ToolBytes players = GEN_PlayerFile(1998);
    ASSERT_EQ(PLAYERDB_LoadBuffer(players.data(), uint32_t(players.size())), 1) << PLAYERDB_Error;
    const ToolBytes files[2] = {GEN_LineupFile(players, 0), GEN_LineupFile(players, 1)};
    const char *names[2] = {"zlc_vrhp.dat", "zlcrhpdh.dat"};
    ToolBytes damaged = files[0], cut = files[0], empty;
    // Overwrites the id of team 5, entry 2: byte 5 * 54 + 4 = 274. The expected warning names the
    // same team, entry and player.
    put_le16(damaged.data() + 5 * 54 + 4, 900);
    // A whole file is 33 * 54 = 1782 bytes, so this one has 1781.
    cut.resize(cut.size() - 1);
    // withdh picks the file to spoil, a null bytes pointer means delete it, and says is matched as
    // a substring, which is why some entries leave out the start of the warning.
    struct Case { const char *what; int32_t withdh; const ToolBytes *bytes; const char *says; } cases[] = {
        {"missing", 0, nullptr, "the line-up file zlc_vrhp.dat is missing"},
        {"0 bytes", 0, &empty, "the line-up file zlc_vrhp.dat is refused (0 bytes where a line-up file has 1782)"},
        {"damaged", 0, &damaged, "zlc_vrhp.dat is refused (team 5 chart entry 2 names player 900, who does not exist)"},
        {"one byte short", 0, &cut, "zlc_vrhp.dat is refused (1781 bytes where a line-up file has 1782)"},
        {"designated-hitter file missing", 1, nullptr, "the line-up file zlcrhpdh.dat is missing"},
        {"designated-hitter file 0 bytes", 1, &empty, "zlcrhpdh.dat is refused (0 bytes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both good files are written back first, so damage or removal from the case before does
        // not carry over.
        for (int32_t dh = 0; dh < 2; ++dh) TOOL_WriteFile(scratch.data(names[dh]).c_str(), files[dh]);
        if (c.bytes) TOOL_WriteFile(scratch.data(names[c.withdh]).c_str(), *c.bytes);
        else std::filesystem::remove(scratch.data(names[c.withdh]));
        memset(Nvram, 0, sizeof(NVRAM));
        NVRAM_Defaults();
        EXPECT_NE(strstr(NVRAM_LineupWarning[c.withdh], c.says), nullptr) << NVRAM_LineupWarning[c.withdh];
        EXPECT_STREQ(NVRAM_LineupWarning[!c.withdh], "");
        EXPECT_EQ(NVRAM_Check(Nvram), 1) << NVRAM_Error;
        for (int32_t t = 0; t < NVRAM_CHARTTEAMS; ++t) {
            int32_t ids[10], others[10];
            // ids comes from the chart set whose file was spoiled and must be empty throughout;
            // others comes from the intact file and must match its bytes, which shows that one bad
            // file does not hold back the other.
            ROSTER_GetChartIds(t, ids, c.withdh);
            ROSTER_GetChartIds(t, others, !c.withdh);
            for (int32_t i = 0; i < 10; ++i) {
                ASSERT_EQ(ids[i], -1) << t << " " << i;
                if (t < NVRAM_FILETEAMS) {
                    ASSERT_EQ(others[i], int32_t(get_le16(files[!c.withdh].data() + t * 54 + 2 * i)));
                }
            }
            if (!c.withdh) {
                // Rotations come from the plain file alone, so losing that file leaves the control
                // word 0; losing the designated-hitter file says nothing about rotations.
                ASSERT_EQ(Nvram->rotationcontrol[t], 0) << t;
            }
        }
        // Team 33 has no record in either file, so its chart is empty even when both files are
        // good. Expanding comes before filling, and the finished chart is read from
        // ExpandedCharts[0].
        for (int32_t team : {0, 5, 20, 33}) {
            ROSTER_ExpandChart(0, team, c.withdh);
            ROSTER_FillChart(0, team);
            std::vector<int32_t> ids;
            for (int32_t i = 0; i < 10; ++i) {
                int32_t id = ExpandedCharts[0].ids[i];
                // This has to be an ASSERT: the search for the slot below ends only when it meets
                // the id, so the id must be known to be on the team.
                ASSERT_TRUE(ROSTER_IsOnTeam(id, team)) << team << " " << i;
                int32_t s = 0;
                while (ROSTER_PlayerAt(team, s) != id) ++s;
                PlayerCard card = {};
                ROSTER_DescribePlayer(team, s, &card);
                int32_t position = int32_t(PLAYERDB_CardField(&card, 9));
                // Place 1 must hold a player whose card position is 1, and no other place may hold
                // one.
                EXPECT_EQ(position == 1, i == 1) << team << " " << i;
                ids.push_back(id);
            }
            // std::unique drops only neighbouring duplicates, so the ids are sorted first; an end
            // that has not moved means ten different players.
            std::sort(ids.begin(), ids.end());
            EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << team;
        }
    }
}

// A line-up file is applied only when it is exactly 33 records long and no
// rotation count or index could run past the five rotation places; the
// designated-hitter file writes only its charts.
TEST(PersistentArea, LineupFilesAreCheckedBeforeUse) {
    ToolBytes players = GEN_PlayerFile(7), good = GEN_LineupFile(players, 0);
    memset(Nvram, 0, sizeof(NVRAM));
    // The plain file's bytes are applied as the designated-hitter file to a zeroed area, so any
    // nonzero control word would have come from rotations that should not be read.
    ASSERT_EQ(NVRAM_ApplyLineupFile(good.data(), uint32_t(good.size()), 1), 1);
    for (int32_t t = 0; t < NVRAM_CHARTTEAMS; ++t) EXPECT_EQ(Nvram->rotationcontrol[t], 0);

    std::vector<uint8_t> before(sizeof(NVRAM));
    memcpy(before.data(), Nvram, sizeof(NVRAM));
    // An offset of -1 changes the length alone; the others patch one word of a full-size file.
    // Rotation places run 0 to 4, so a count of 6 and an index of 5 are both out of range. A
    // rotation id is judged at full width: the low ten bits of 60000 are 608, a real player, yet
    // the file is refused.
    struct Case { const char *what; int32_t size; int32_t offset; uint16_t value; } cases[] = {
        {"one byte short", int32_t(LINEUP_FILESIZE) - 1, -1, 0},
        {"one byte long", int32_t(LINEUP_FILESIZE) + 1, -1, 0},
        {"empty", 0, -1, 0},
        {"six in a rotation", int32_t(LINEUP_FILESIZE), 32 * 54 + 50, 6},
        {"rotation index 5", int32_t(LINEUP_FILESIZE), 4 * 54 + 52, 5},
        {"chart id 850", int32_t(LINEUP_FILESIZE), 3 * 54 + 4, 850},
        {"chart id 1022, next to the empty entry's bits", int32_t(LINEUP_FILESIZE), 32 * 54 + 18, 0x03FE},
        {"rotation id 60000", int32_t(LINEUP_FILESIZE), 5 * 54 + 40, 60000},
    };
    for (auto c : cases) {
        ToolBytes bad = good;
        bad.resize(size_t(c.size));
        if (c.offset >= 0) put_le16(bad.data() + c.offset, c.value);
        EXPECT_EQ(NVRAM_ApplyLineupFile(bad.data(), uint32_t(bad.size()), 0), 0) << c.what;
        // A refused file must leave the area untouched to the byte, so checking has to finish
        // before the first write.
        EXPECT_EQ(memcmp(before.data(), Nvram, sizeof(NVRAM)), 0) << c.what;
        EXPECT_NE(NVRAM_Error[0], 0) << c.what;
    }
    // A chart id that names nobody is refused in the designated-hitter file
    // too, though its rotations are not read.
    ToolBytes baddh = good;
    put_le16(baddh.data() + 7 * 54 + 2, 1000);
    EXPECT_EQ(NVRAM_ApplyLineupFile(baddh.data(), uint32_t(baddh.size()), 1), 0);

    // Empty entries are taken, read back as empty and keep the area
    // loadable; a masked id that names a player is that player.
    memset(Nvram->rosters, 0xFF, sizeof Nvram->rosters);
    // -1 marks an unused place in the rosters and the created list, so the NVRAM_Check below turns
    // on the charts and rotations taken from the file.
    memset(Nvram->createdlist, 0xFF, sizeof Nvram->createdlist);
    ToolBytes holes = good;
    put_le16(holes.data() + 0, 0xFFFF);
    // Chart ids are cut to their low ten bits: 0xFF01 becomes 0x301, which is 769, while 0xFFFF
    // becomes 1023 and reads back as empty.
    put_le16(holes.data() + 2, 0xFF01);
    put_le16(holes.data() + 50, 2);
    // The count of 2 keeps the rotation itself from being empty; its first place holds nobody, and
    // the starting pitcher is expected to be -1.
    put_le16(holes.data() + 40, 0xFFFF);
    ASSERT_EQ(NVRAM_ApplyLineupFile(holes.data(), uint32_t(holes.size()), 0), 1) << NVRAM_Error;
    ASSERT_EQ(NVRAM_ApplyLineupFile(holes.data(), uint32_t(holes.size()), 1), 1) << NVRAM_Error;
    EXPECT_EQ(NVRAM_Check(Nvram), 1) << NVRAM_Error;
    int32_t ids[10];
    ROSTER_GetChartIds(0, ids, 0);
    EXPECT_EQ(ids[0], -1);
    EXPECT_EQ(ids[1], 769);
    EXPECT_EQ(ROSTER_StartingPitcher(0), -1);
    // Only the low four bits of a count or index are read.
    ToolBytes high = good;
    // 0xFFF3 keeps 3 as the count and 0x0012 keeps 2 as the index, both within the five places, so
    // the file is accepted.
    put_le16(high.data() + 50, 0xFFF3);
    put_le16(high.data() + 52, 0x0012);
    ASSERT_EQ(NVRAM_ApplyLineupFile(high.data(), uint32_t(high.size()), 0), 1);
    EXPECT_EQ(Nvram->rotationcontrol[0], ROTATION_Control(3, 2));
    EXPECT_EQ(Nvram->rotationcontrol[0] >> 8, 0);
}

// A loaded area is trusted only after every id and rotation word in it has
// been checked.
TEST(PersistentArea, CheckFindsIdsOutOfRange) {
    static NVRAM area;
    // The fill starts at the area's own address with the size of the rosters, so it relies on
    // rosters being the first member of NVRAM.
    memset(&area, 0xFF, sizeof area.rosters);
    for (int16_t &id : area.createdlist) id = -1;
    memset(area.charts, 0, sizeof area.charts);
    memset(area.dhcharts, 0, sizeof area.dhcharts);
    area.rosters[3][4] = 849;
    // 849 is the highest id accepted. The created list also has a lower bound: 824, the last
    // player of the player file, is refused there, though it is an ordinary roster id.
    area.createdlist[0] = 849;
    // Empty chart and rotation entries are sound.
    area.charts[4].entry[3] = CHART_Entry(-1, 5);
    area.rotationcontrol[4] = ROTATION_Control(2, 1);
    area.rotations[4][1] = ROTATION_EMPTY;
    ASSERT_EQ(NVRAM_Check(&area), 1) << NVRAM_Error;
    struct Case { const char *what; void (*spoil)(NVRAM &); } cases[] = {
        {"roster id 850", [](NVRAM &a) { a.rosters[7][2] = 850; }},
        {"roster id -2", [](NVRAM &a) { a.rosters[35][24] = -2; }},
        {"created list 824", [](NVRAM &a) { a.createdlist[3] = 824; }},
        {"chart id 1000", [](NVRAM &a) { a.dhcharts[34].entry[9] = CHART_Entry(1000, 2); }},
        {"chart id 850", [](NVRAM &a) { a.charts[0].entry[0] = CHART_Entry(850, 0); }},
        {"rotation of 6", [](NVRAM &a) { a.rotationcontrol[1] = ROTATION_Control(6, 0); }},
        {"rotation id 900", [](NVRAM &a) {
             a.rotationcontrol[2] = ROTATION_Control(1, 0);
             a.rotations[2][0] = 900;
         }},
    };
    for (auto c : cases) {
        static NVRAM copy;
        // Starting again from the sound area means a refusal can only come from the one thing this
        // case spoiled.
        copy = area;
        c.spoil(copy);
        EXPECT_EQ(NVRAM_Check(&copy), 0) << c.what;
        EXPECT_NE(NVRAM_Error[0], 0) << c.what;
    }
}

// Scratch blocks come from the game's own heap under a fixed name. The heap may already have been
// set up by a test that ran earlier, so it is initialised only when needed, and it is validated
// again after the block is freed.
TEST(PersistentArea, ScratchBlocksAreNamedGalloc) {
    if (!memisinitialised()) initdefaultmem();
    void *block = NVRAM_Alloc(1000);
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(memblockname(block), "galloc");
    EXPECT_EQ(memblocktype(block) & 0x10, 0x10u);
    EXPECT_EQ(NVRAM_Free(block), 1);
    EXPECT_EQ(validatememory(), 1);
}
