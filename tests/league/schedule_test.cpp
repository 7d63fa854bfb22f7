#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "league/seasonfixture.h"
#include "support/testpaths.h"

namespace {
ScheduleFileGame Empty() { return {-1, -1, 0, 0, 0, 0, 0, 0, 0}; }

struct Files {
    ToolBytes hl, sl;
    const uint8_t *slp() const { return sl.empty() ? hl.data() : sl.data(); }
    uint32_t slsize() const { return uint32_t(sl.empty() ? hl.size() : sl.size()); }
    int32_t check(int32_t option) const {
        return SCHEDULE_Check(option, hl.data(), uint32_t(hl.size()), slp(), slsize());
    }
};

Files Generated(int32_t option) {
    auto files = GEN_ScheduleFiles(option);
    return {files[0].data, files.size() > 1 ? files[1].data : ToolBytes()};
}
}  // namespace

// The seven generated files deal sound schedules: each team plays exactly its
// games, nobody twice a day, the All-Star game alone on the middle day with
// about half the games before it, and every team's home and away games
// within two of each other. The loader's own check agrees.
TEST(ScheduleFiles, GeneratedFilesMeetTheConstraints) {
    auto all = GEN_AllScheduleFiles();
    ASSERT_EQ(all.size(), 7u);
    const char *names[7] = {"zsn15hl.bin", "zsn15sl.bin", "zsn30hl.bin", "zsn30sl.bin",
                            "zsn60hl.bin", "zsn60sl.bin", "zssn162.bin"};
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(all[size_t(i)].name, names[i]);
    for (int32_t option = 0; option < 4; ++option) {
        const SeasonLength &L = SeasonLengths[option];
        Files f = Generated(option);
        ASSERT_EQ(f.check(option), 1) << option << ": " << SCHEDULE_Error;
        EXPECT_EQ(f.hl.size(), size_t(L.days) * 540);
        int32_t home[30] = {}, away[30] = {}, before = 0, allstarday = -1;
        for (int32_t d = 0; d < L.days; ++d) {
            uint32_t seen = 0;
            for (int32_t k = 0; k < 15; ++k) {
                ScheduleFileGame g = SCHEDULE_MergedRecord(f.hl.data(), f.slp(), d, k);
                if (g.teama < 0) continue;
                EXPECT_EQ(g.played | g.runsa | g.runsb, 0);
                if (g.allstar) {
                    allstarday = d;
                    continue;
                }
                EXPECT_FALSE(seen & (1u << g.teama | 1u << g.teamb)) << option << " day " << d;
                seen |= 1u << g.teama | 1u << g.teamb;
                ++home[g.teama];
                ++away[g.teamb];
                if (allstarday < 0) ++before;
            }
        }
        EXPECT_EQ(allstarday, L.days / 2) << option;
        EXPECT_GT(before, 15 * L.games * 2 / 5) << option;
        EXPECT_LT(before, 15 * L.games * 3 / 5) << option;
        for (int32_t t = 0; t < 30; ++t) {
            EXPECT_EQ(home[t] + away[t], L.games) << option << " team " << t;
            EXPECT_LE(std::abs(home[t] - away[t]), 2) << option << " team " << t;
        }
    }
}

// The small 15-game pair, checked by hand: day 0 pairs the first half of
// each league's teams against the second half, the home side alternating by
// slot, the Harbor League's seven games then the marker, the Summit
// League's eight from slot 0.
TEST(ScheduleFiles, FifteenGamePairDayZeroByHand) {
    Files f = Generated(0);
    for (int32_t k = 0; k < 7; ++k) {
        ScheduleFileGame g = SCHEDULE_ReadRecord(f.hl.data(), 0, k);
        EXPECT_EQ(g.teama, k % 2 ? 13 - k : k);
        EXPECT_EQ(g.teamb, k % 2 ? k : 13 - k);
        EXPECT_EQ(g.league, 0);
    }
    EXPECT_EQ(SCHEDULE_ReadRecord(f.hl.data(), 0, 7).teama, -1);
    for (int32_t k = 0; k < 8; ++k) {
        ScheduleFileGame g = SCHEDULE_ReadRecord(f.sl.data(), 0, k);
        EXPECT_EQ(g.teama, k % 2 ? 29 - k : 14 + k);
        EXPECT_EQ(g.teamb, k % 2 ? 14 + k : 29 - k);
        EXPECT_EQ(g.league, 1);
        ScheduleFileGame m = SCHEDULE_MergedRecord(f.hl.data(), f.sl.data(), 0, 7 + k);
        EXPECT_EQ(m.teama, g.teama);
    }
    ScheduleFileGame allstar = SCHEDULE_ReadRecord(f.hl.data(), 9, 0);
    EXPECT_EQ(allstar.teama, 30);
    EXPECT_EQ(allstar.teamb, 31);
    EXPECT_EQ(allstar.allstar, 1);
    for (int32_t k = 0; k < 15; ++k) EXPECT_EQ(SCHEDULE_ReadRecord(f.sl.data(), 9, k).teama, -1);
}

// Broken files are refused whole, each with a message naming the fault.
TEST(ScheduleFiles, BrokenFilesAreRefused) {
    struct Case {
        const char *what;
        int32_t option;
        void (*breakit)(Files &);
    } cases[] = {
        {"short file", 0, [](Files &f) { f.hl.resize(f.hl.size() - 1); }},
        {"long file", 1, [](Files &f) { f.sl.push_back(0); }},
        {"missing second file", 2, [](Files &f) { f.sl.clear(); }},
        {"team 40", 0,
         [](Files &f) {
             ScheduleFileGame g = SCHEDULE_ReadRecord(f.hl.data(), 0, 0);
             g.teamb = 40;
             SCHEDULE_WriteRecord(f.hl.data(), 0, 0, g);
         }},
        {"All-Star squad at slot 3", 3,
         [](Files &f) { SCHEDULE_WriteRecord(f.hl.data(), 5, 3, {30, 31, 0, 0, 0, 1, 0, 0, 0}); }},
        {"team twice a day", 0,
         [](Files &f) {
             ScheduleFileGame g = SCHEDULE_ReadRecord(f.hl.data(), 0, 1);
             g.teamb = 0;
             g.teama = 13;
             SCHEDULE_WriteRecord(f.hl.data(), 0, 1, g);
         }},
        {"a team short of its games", 0, [](Files &f) { SCHEDULE_WriteRecord(f.sl.data(), 0, 7, Empty()); }},
        {"game after an empty slot", 3,
         [](Files &f) {
             ScheduleFileGame g = SCHEDULE_ReadRecord(f.hl.data(), 0, 4);
             SCHEDULE_WriteRecord(f.hl.data(), 0, 4, Empty());
             SCHEDULE_WriteRecord(f.hl.data(), 1, 14, g);
         }},
        {"Harbor League team in the Summit League file", 0,
         [](Files &f) {
             ScheduleFileGame g = SCHEDULE_ReadRecord(f.sl.data(), 0, 0);
             g.teama = 3;
             SCHEDULE_WriteRecord(f.sl.data(), 0, 0, g);
         }},
        {"runs out of range", 1,
         [](Files &f) {
             ScheduleFileGame g = SCHEDULE_ReadRecord(f.hl.data(), 2, 2);
             g.runsa = 200;
             SCHEDULE_WriteRecord(f.hl.data(), 2, 2, g);
         }},
        {"All-Star game not alone", 0,
         [](Files &f) {
             ScheduleFileGame g = SCHEDULE_ReadRecord(f.sl.data(), 0, 0);
             SCHEDULE_WriteRecord(f.sl.data(), 9, 0, g);
         }},
        {"games overflow the day", 0,
         [](Files &f) { SCHEDULE_WriteRecord(f.hl.data(), 1, 7, {8, 9, 0, 0, 0, 0, 0, 0, 0}); }},
    };
    for (const Case &c : cases) {
        Files f = Generated(c.option);
        c.breakit(f);
        EXPECT_EQ(f.check(c.option), 0) << c.what;
        EXPECT_NE(SCHEDULE_Error[0], 0) << c.what;
    }
}

// Where the build's merge and its edge case disagree, the day whose Harbor
// League slot 0 is empty takes all fifteen slots from the Harbor League
// file: Summit League games on such a day would be lost, so the loader
// refuses them, and the built day is empty.
TEST(ScheduleFiles, DayWithoutHarborGamesTakesTheHarborFile) {
    Files f = Generated(0);
    // Day 1 is a day off in both files; put one Summit League game on it.
    for (int32_t k = 0; k < 15; ++k) ASSERT_LT(SCHEDULE_ReadRecord(f.hl.data(), 1, k).teama, 0);
    for (int32_t k = 0; k < 15; ++k) ASSERT_LT(SCHEDULE_ReadRecord(f.sl.data(), 1, k).teama, 0);
    ScheduleFileGame game = {14, 15, 0, 0, 1, 0, 0, 0, 0};
    SCHEDULE_WriteRecord(f.sl.data(), 1, 0, game);
    for (int32_t k = 0; k < 15; ++k) EXPECT_EQ(SCHEDULE_MergedRecord(f.hl.data(), f.sl.data(), 1, k).teama, -1);
    EXPECT_EQ(f.check(0), 0);
    EXPECT_NE(strstr(SCHEDULE_Error, "day 1:"), nullptr) << SCHEDULE_Error;
}

// The shuffle swaps p[i] and p[j] exactly when the draw is 0 modulo 3,
// over every i and j of the range, j running over i too.
TEST(ScheduleBuild, ShuffleSwapsOnDrawsDivisibleByThree) {
    int32_t p[4] = {0, 1, 2, 3};
    ScriptedRandom r({1, 2, 3, 5, 4, 6, 7, 8});
    SCHEDULE_ShuffleDivision(0, 1, p);   // 4 draws: (0,0) 1, (0,1) 2, (1,0) 3 swap, (1,1) 5
    EXPECT_EQ(p[0], 1);
    EXPECT_EQ(p[1], 0);
    SCHEDULE_ShuffleDivision(0, 1, p);   // (0,0) 4, (0,1) 6 swap, (1,0) 7, (1,1) 8
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 1);
    EXPECT_TRUE(ScriptedRandom::queue().empty());
}

// The build: a two-file day holds the Harbor League's games and then the
// Summit League's, with teams moved only within their divisions; the
// All-Star day keeps 30 against 31 at slot 0; computer marks follow the user
// teams; the players' season statistics are cleared and the set-up's flags
// set.
TEST(ScheduleBuild, MergesShufflesAndMarks) {
    SeasonWorld world;
    BattingRecord stale = {};
    stale.rows[0][0] = 7;
    ROSTER_StoreBatting(3, 0, &stale);
    GameSetupBlock.allstar = 1;
    GameSetupBlock.seasonactive = 0;
    // Draws of 0 swap wherever they fall: the first division's first two
    // draws swap p[0] with itself and then with p[1].
    {
        ScriptedRandom r({0, 0});
        SeasonChoices c = {};
        c.length = 0;
        c.innings = 4;
        c.playoff = 3;
        int8_t users[] = {1};
        c.users = users;
        c.usercount = 1;
        ASSERT_EQ(SEASON_Create(&c), 1) << SCHEDULE_Error;
    }
    const SeasonState &s = Season();
    // Permutation: p[0] = 1, p[1] = 0, the rest the identity.
    Files f = Generated(0);
    for (int32_t k = 0; k < 15; ++k) {
        ScheduleFileGame m = SCHEDULE_MergedRecord(f.hl.data(), f.sl.data(), 0, k);
        ScheduledGame w = s.days[0][k];
        auto mapped = [](int32_t t) { return t == 0 ? 1 : t == 1 ? 0 : t; };
        ASSERT_EQ(GAME_TeamA(w), mapped(m.teama)) << k;
        EXPECT_EQ(GAME_TeamB(w), mapped(m.teamb)) << k;
        EXPECT_EQ(GAME_League(w), k < 7 ? 0 : 1) << k;
        bool user = GAME_TeamA(w) == 1 || GAME_TeamB(w) == 1;
        EXPECT_EQ(bool(w & GAME_CPU), !user) << k;
    }
    ScheduledGame allstar = s.days[9][0];
    EXPECT_EQ(GAME_TeamA(allstar), 30);
    EXPECT_EQ(GAME_TeamB(allstar), 31);
    EXPECT_TRUE(allstar & GAME_ALLSTAR);
    EXPECT_FALSE(allstar & GAME_CPU);
    for (int32_t k = 1; k < 15; ++k) EXPECT_TRUE(GAME_IsEmpty(s.days[9][k]));
    BattingRecord now = {};
    ROSTER_BattingSplits(3, 0, &now, 0);
    EXPECT_EQ(now.rows[0][0], 0);
    EXPECT_EQ(GameSetupBlock.allstar, 0);
    EXPECT_EQ(GameSetupBlock.seasonactive, 1);
    EXPECT_EQ(SCHEDULE_Loaded(), -1);   // the files are freed
}

// With a seeded generator each division's teams stay in their division,
// every team keeps its number of games, and the 162-game season is dealt
// exactly as the file stands.
TEST(ScheduleBuild, ShuffleStaysInDivisionsAndSkips162) {
    SeasonWorld world;
    for (int32_t option : {2, 3}) {
        seedrandom(99);
        SeasonChoices c = {option, 4, 3, 0, 0, 0, nullptr, 0};
        ASSERT_EQ(SEASON_Create(&c), 1) << SCHEDULE_Error;
        Files f = Generated(option);
        const SeasonLength &L = SeasonLengths[option];
        int32_t games[30] = {};
        bool moved = false;
        for (int32_t d = 0; d < L.days; ++d)
            for (int32_t k = 0; k < 15; ++k) {
                ScheduledGame w = Season().days[d][k];
                ScheduleFileGame m = SCHEDULE_MergedRecord(f.hl.data(), f.slp(), d, k);
                if (GAME_IsEmpty(w) || (w & GAME_ALLSTAR)) continue;
                ++games[GAME_TeamA(w)];
                ++games[GAME_TeamB(w)];
                for (const Division &dv : Divisions)
                    if (m.teama >= dv.first && m.teama <= dv.last) {
                        EXPECT_GE(GAME_TeamA(w), dv.first);
                        EXPECT_LE(GAME_TeamA(w), dv.last);
                    }
                moved |= GAME_TeamA(w) != m.teama;
                if (option == 3) {
                    EXPECT_EQ(GAME_TeamA(w), m.teama);
                }
            }
        EXPECT_EQ(moved, option != 3);
        for (int32_t t = 0; t < 30; ++t) EXPECT_EQ(games[t], L.games) << option << " " << t;
    }
}

// Loading from the install: a missing or cut file loads nothing and leaves
// the current season as it was.
TEST(ScheduleLoad, FromTheDataFolderAndRefusals) {
    SeasonWorld world;
    ASSERT_EQ(world.create(1), 1);
    SeasonState before = Season();
    ASSERT_EQ(SCHEDULE_Load(3), 1) << SCHEDULE_Error;
    EXPECT_EQ(SCHEDULE_Loaded(), 3);
    SCHEDULE_Free();
    EXPECT_EQ(SCHEDULE_Loaded(), -1);

    std::filesystem::resize_file(world.install.data("zsn60sl.bin"), 540 * 66);
    EXPECT_EQ(SCHEDULE_Load(2), 0);
    EXPECT_EQ(SCHEDULE_Loaded(), -1);
    SeasonChoices c = {2, 4, 3, 0, 0, 0, nullptr, 0};
    EXPECT_EQ(SEASON_Create(&c), 0);
    EXPECT_NE(strstr(SCHEDULE_Error, "zsn60sl.bin"), nullptr) << SCHEDULE_Error;
    std::filesystem::remove(world.install.data("zsn15hl.bin"));
    c.length = 0;
    EXPECT_EQ(SEASON_Create(&c), 0);
    EXPECT_EQ(memcmp(&before, &Season(), sizeof before), 0);
}

// The default install carries the seven files, and every length loads from it.
TEST(ScheduleLoad, TheDefaultInstallCarriesTheFiles) {
    LeagueArea league;
    ScratchInstall scratch;
    std::string error;
    ASSERT_TRUE(GEN_BuildInstall(scratch.root + "/install", testsourcedir() + "/tools/text", 1998, error)) << error;
    ASSERT_EQ(PATH_ReadInstall(0), 1);
    for (int32_t option = 0; option < 4; ++option) {
        EXPECT_EQ(SCHEDULE_Load(option), 1) << option << ": " << SCHEDULE_Error;
        EXPECT_EQ(SCHEDULE_Loaded(), option);
    }
    SCHEDULE_Free();
}
