#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "data/charts.h"
#include "data/playerdb.h"
#include "data/ratings.h"
#include "league/draft.h"
#include "league/seasonfixture.h"

namespace {
std::multiset<int32_t> LeagueIds() {
    std::multiset<int32_t> ids;
    for (int32_t t = 0; t < 30; ++t)
        for (int32_t s = 0; s < 25; ++s) ids.insert(ROSTER_PlayerAt(t, s));
    return ids;
}

std::multiset<int32_t> BuiltInIds() {
    std::multiset<int32_t> ids;
    for (int32_t t = 0; t < 30; ++t)
        for (int32_t s = 0; s < PLAYERDB_RosterCount(t); ++s) ids.insert(PLAYERDB_RosterEntry(t, s));
    return ids;
}

// One record at its turn, the subset holding these ratings (teams 0, slots
// 0.., the pool the same).
DraftTeamRecord &OneRecord(std::vector<int32_t> ratings, int32_t computer) {
    Draft = {};
    Draft.count = 1;
    DRAFT_InitRecord(&Draft.records[0]);
    Draft.records[0].computer = computer;
    Draft.records[0].team = 4;
    Draft.subset.count = int32_t(ratings.size());
    for (size_t i = 0; i < ratings.size(); ++i) {
        Draft.subset.team[i] = 9;
        Draft.subset.slot[i] = int32_t(i);
        Draft.subset.rating[i] = ratings[i];
    }
    Draft.pool = Draft.subset;
    return Draft.records[0];
}
}  // namespace

// A season draft of thirty computer teams places all 750 players: every
// team ends with 25 distinct players of the built-in rosters, nobody twice,
// a rotation of its own pitchers, a line-up of its own players, and a bank
// of 200 plus what its ratings leave under the cap.
TEST(Draft, ThirtyComputerTeamsPlaceEveryPlayer) {
    SeasonWorld world;
    ASSERT_EQ(SeasonWorld::create(0), 1);
    for (int32_t cap = 0; cap < 2; ++cap) {
        GameSetupBlock.salarycap = uint8_t(cap);
        GameSetupBlock.draftorderset = 0;
        seedrandom(11);
        Draft.exhibition = 0;
        DRAFT_Open(nullptr);
        ASSERT_EQ(Draft.count, 30);
        ASSERT_EQ(Draft.pool.count, 750);
        ASSERT_EQ(DRAFT_RunComputer(), 1);
        EXPECT_EQ(Draft.pool.count, 0);
        for (int32_t i = 0; i < 30; ++i) {
            EXPECT_EQ(Draft.records[i].picks, 25);
            EXPECT_TRUE(Draft.records[i].finished);
            if (cap) {
                EXPECT_GE(Draft.records[i].cap, 0) << i;
            }
            for (int32_t r = 0; r < 25; ++r) EXPECT_EQ(Draft.log.picks[r][i].team, i);
        }
        EXPECT_EQ(Draft.log.round, 25);
        // A computer team takes its table's kinds: team 0's first pick is a right fielder.
        EXPECT_EQ(LeagueArea::position(Draft.log.picks[0][0].fromteam, Draft.log.picks[0][0].fromslot), 8);
        DRAFT_Apply();
        EXPECT_EQ(LeagueIds(), BuiltInIds());
        for (int32_t t = 0; t < 30; ++t) {
            std::set<int32_t> own;
            int32_t total = 0;
            for (int32_t s = 0; s < 25; ++s) {
                int32_t id = ROSTER_PlayerAt(t, s);
                ASSERT_TRUE(NVRAM_ValidId(id));
                own.insert(id);
                total += RATING_Player(t, s);
            }
            EXPECT_EQ(own.size(), 25u) << t;
            int32_t rotation[5], count = 0;
            ROSTER_GetRotation(t, rotation, &count);
            EXPECT_EQ(count, 5);
            for (int32_t k = 0; k < count; ++k) {
                uint8_t team = 0, slot = 0;
                ASSERT_TRUE(ROSTER_FindPlayer(rotation[k], &team, &slot)) << t;
                EXPECT_EQ(team, t);
                EXPECT_EQ(LeagueArea::position(team, slot), 1);
            }
            int32_t chart[10];
            ROSTER_GetChartIds(t, chart, 1);
            for (int32_t id : chart)
                if (id >= 0) {
                    EXPECT_TRUE(own.count(id)) << t;
                }
            EXPECT_EQ(ROSTER_TeamValue(t), total < DRAFT_CAP ? 200 + DRAFT_CAP - total : 200);
        }
        EXPECT_EQ(ROSTER_TeamValue(35), 200);
        EXPECT_EQ(GameSetupBlock.draftapplied[0], 1);
    }
    GameSetupBlock.salarycap = 0;
}

// An exhibition draft of two teams: the other 28 lose the players taken
// from them and get, slot for slot, the drafting teams' undrafted players;
// every player still stands exactly once.
TEST(Draft, TwoTeamExhibitionFillsTheHoles) {
    SeasonWorld world;
    ASSERT_EQ(SeasonWorld::create(0), 1);
    GameSetupBlock.draftorderset = 1;
    Draft.exhibition = 1;
    Draft.order = {{3, 17, -1}};
    for (int32_t &m : Draft.manual) m = 0;
    seedrandom(3);
    DRAFT_Open(nullptr);
    ASSERT_EQ(Draft.count, 2);
    EXPECT_EQ(Draft.records[0].team, 3);
    EXPECT_EQ(Draft.records[1].team, 17);
    EXPECT_EQ(Draft.records[0].cap, DRAFT_SMALLCAP);
    ASSERT_EQ(DRAFT_RunComputer(), 1);
    EXPECT_EQ(Draft.pool.count, 700);
    std::vector<int32_t> taken;
    for (int32_t i = 0; i < 2; ++i)
        for (int32_t s = 0; s < 25; ++s)
            taken.push_back(ROSTER_PlayerAt(Draft.records[i].fromteam[s], Draft.records[i].fromslot[s]));
    DRAFT_Apply();
    EXPECT_EQ(LeagueIds(), BuiltInIds());
    for (int32_t s = 0; s < 25; ++s) {
        EXPECT_EQ(ROSTER_PlayerAt(3, s), taken[size_t(s)]);
        EXPECT_EQ(ROSTER_PlayerAt(17, s), taken[size_t(25 + s)]);
    }
    GameSetupBlock.draftorderset = 0;
    Draft.exhibition = 0;
}

// The cap leaves 73 points for every slot still open: 123 at most on the
// first pick. A user over it is refused; the computer takes the best
// affordable player instead.
TEST(Draft, SalaryCapOnTheFirstPick) {
    SeasonWorld world;
    ASSERT_EQ(SeasonWorld::create(0), 1);
    GameSetupBlock.salarycap = 1;
    DraftTeamRecord &user = OneRecord({124, 123, 60}, 0);
    EXPECT_EQ(DRAFT_CanAfford(0), 0);
    EXPECT_EQ(DRAFT_CanAfford(1), 1);
    EXPECT_EQ(DRAFT_MakePick(&Draft.pool, &Draft.subset), DRAFT_OVERCAP);
    EXPECT_EQ(user.picks, 0);
    user.poolrow = 1;
    EXPECT_EQ(DRAFT_MakePick(&Draft.pool, &Draft.subset), DRAFT_PICKED);
    EXPECT_EQ(user.cap, DRAFT_CAP - 123);
    EXPECT_EQ(user.fromslot[0], 1);
    EXPECT_EQ(Draft.subset.count, 2);
    EXPECT_EQ(Draft.pool.count, 2);
    EXPECT_EQ(DRAFT_MakePick(&Draft.pool, &Draft.subset), DRAFT_FILLED);   // slot 0 is taken
    DraftTeamRecord &cpu = OneRecord({124, 123, 60}, 1);
    EXPECT_EQ(DRAFT_MakePick(&Draft.pool, &Draft.subset), DRAFT_PICKED);
    EXPECT_EQ(cpu.fromslot[0], 1);
    GameSetupBlock.salarycap = 0;
    OneRecord({124}, 0);
    EXPECT_EQ(DRAFT_MakePick(&Draft.pool, &Draft.subset), DRAFT_PICKED);
}

TEST(Draft, SlotRuleForUsers) {
    SeasonWorld world;
    DraftTeamRecord &r = OneRecord({50}, 0);
    struct Case {
        std::vector<int32_t> filled;
        int32_t slot, allowed;
    } cases[] = {
        {{}, 13, 0}, {{}, 17, 1}, {{}, 20, 1}, {{}, 12, 1}, {{0, 1, 2, 3, 4, 5, 6, 7, 8}, 13, 0},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 13, 1}, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 23, 1}, {{7, 8}, 16, 0},
        {{7, 8, 9}, 19, 1}, {{0, 1, 7, 8, 9, 10, 11, 12, 17, 18, 20, 21}, 24, 0},
        {{0, 1, 7, 8, 9, 10, 11, 12, 17, 18, 20, 21, 23}, 24, 1},
    };
    for (const Case &c : cases) {
        for (int32_t &t : r.fromteam) t = DRAFT_OPEN;
        for (int32_t s : c.filled) r.fromteam[s] = 0;
        EXPECT_EQ(DRAFT_SlotAllowed(c.slot), c.allowed) << c.slot << " after " << c.filled.size();
    }
    r.state = 2;
    for (int32_t &t : r.fromteam) t = DRAFT_OPEN;
    EXPECT_EQ(DRAFT_SlotAllowed(24), 1);
}

// Among players tied on the top rating the computer takes one of its own
// (never the subset's last entry), else a random one of the tied.
TEST(Draft, ComputerChoiceAmongTies) {
    SeasonWorld world;
    OneRecord({80, 80, 80, 70}, 1);
    Draft.subset.team[2] = 4;
    EXPECT_EQ(DRAFT_ChooseCandidate(&Draft.subset), 2);
    Draft.subset.team[2] = 9;
    {
        ScriptedRandom r({7});
        EXPECT_EQ(DRAFT_ChooseCandidate(&Draft.subset), 1);   // 7 mod 3
    }
    OneRecord({80, 80}, 1);
    Draft.subset.team[1] = 4;
    {
        ScriptedRandom r({2});
        EXPECT_EQ(DRAFT_ChooseCandidate(&Draft.subset), 0);   // the own player is the last entry
    }
    OneRecord({80, 79}, 1);
    EXPECT_EQ(DRAFT_ChooseCandidate(&Draft.subset), 0);
}

TEST(Draft, SlotSelection) {
    SeasonWorld world;
    DraftTeamRecord &r = OneRecord({50}, 0);
    for (int32_t s : {4, 5, 24}) r.fromteam[s] = 0;
    struct Case {
        int32_t from, direction, top, to, newtop;
    } cases[] = {
        {3, 1, 0, 6, 0}, {23, 1, 12, 0, 0}, {6, 0, 0, 3, 0}, {0, 0, 0, 23, 13}, {11, 1, 0, 12, 1},
    };
    for (const Case &c : cases) {
        r.slottop = c.top;
        r.slotrow = c.from - c.top;
        DRAFT_SelectSlot(c.from, c.direction);
        EXPECT_EQ(r.slottop + r.slotrow, c.to) << c.from;
        EXPECT_EQ(r.slottop, c.newtop) << c.from;
        EXPECT_GE(r.slotrow, 0);
        EXPECT_LE(r.slotrow, 11);
    }
}

// The pick order: a season order must name every team once, else the
// teams pick in team order; an exhibition order ends at its first -1, bad
// or repeated team.
TEST(Draft, PickOrder) {
    SeasonWorld world;
    GameSetupBlock.draftorderset = 1;
    struct Case {
        int32_t exhibition;
        std::vector<int32_t> order;   // the rest -1
        std::vector<int32_t> teams;   // empty: team order, 30 records
    } cases[] = {
        {0, {29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
         {29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {0, {5, 5}, {}},
        {0, {3, 40}, {}},
        {1, {3, 17}, {3, 17}},
        {1, {3, 17, 3, 9}, {3, 17}},
        {1, {-1}, {-1}},
    };
    for (const Case &c : cases) {
        Draft.exhibition = c.exhibition;
        for (int32_t i = 0; i < 30; ++i) Draft.order.teams[i] = i < int32_t(c.order.size()) ? c.order[size_t(i)] : -1;
        DRAFT_SetUpTeams();
        if (c.teams.empty()) {
            ASSERT_EQ(Draft.count, 30);
            for (int32_t i = 0; i < 30; ++i) EXPECT_EQ(Draft.records[i].team, i);
        } else if (c.teams[0] < 0) {
            EXPECT_EQ(Draft.count, 0);
        } else {
            ASSERT_EQ(Draft.count, int32_t(c.teams.size()));
            for (size_t i = 0; i < c.teams.size(); ++i) EXPECT_EQ(Draft.records[i].team, c.teams[i]);
        }
    }
    GameSetupBlock.draftorderset = 0;
    Draft.exhibition = 0;
}
