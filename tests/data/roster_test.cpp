#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "data/charts.h"
#include "data/nvram.h"
#include "data/playerdb.h"
#include "data/roster.h"
#include "datatool.h"

namespace {
// The generated league in the player database and a freshly defaulted area.
struct League : ::testing::Test {
    void SetUp() override {
        static ToolBytes players = GEN_PlayerFile(1998);
        ASSERT_EQ(PLAYERDB_LoadBuffer(players.data(), uint32_t(players.size())), 1) << PLAYERDB_Error;
        memset(Nvram, 0, sizeof(NVRAM));
        NVRAM_Defaults();
    }
    void TearDown() override { PLAYERDB_Free(); }

    // Created player 825 + index at list position pos, with his own number
    // and position.
    static void create(int32_t pos, int32_t index, int32_t number, int32_t position, const char *name) {
        int32_t id = NVRAM_CREATEDFIRST + index;
        Nvram->createdlist[pos] = int16_t(id);
        PlayerCard &card = Nvram->createdcards[pos];
        card = PlayerCard{};
        PLAYERDB_SetCardField(&card, 6, uint32_t(number));
        PLAYERDB_SetCardField(&card, 9, uint32_t(position));
        Nvram->createdpitching[pos] = PitchingCard{};
        Nvram->createdpitching[pos].energy = uint8_t(100 + index);
        strcpy(Nvram->creatednames[pos], name);
    }
    static void fill(int32_t team, std::initializer_list<int32_t> ids) {
        for (int32_t s = 0; s < NVRAM_SLOTS; ++s) Nvram->rosters[team][s] = -1;
        int32_t s = 0;
        for (int32_t id : ids) Nvram->rosters[team][s++] = int16_t(id);
    }
};
}  // namespace

// A hole in a roster (slot 3 empty, players up to slot 24, as a trade or a
// release leaves it): every lookup, count and walk sees the players past it;
// a miss answers 0 with outputs 0, which a find of team 0, slot 0 tells
// apart by its answer.
TEST_F(League, HolesAreWalkedPast) {
    const int32_t team = 2;
    ASSERT_EQ(ROSTER_Count(team), 25);
    // A pitcher in the 25th slot, so the rotation and the energy see him.
    int32_t p = 0;
    while (p < NVRAM_SLOTS && ROSTER_PlayerAt(team, p) >= NVRAM_PITCHERS) ++p;
    ASSERT_LT(p, 24);
    std::swap(Nvram->rosters[team][p], Nvram->rosters[team][24]);
    if (p == 3) std::swap(Nvram->rosters[team][3], Nvram->rosters[team][4]);
    const int32_t last = ROSTER_PlayerAt(team, 24), id4 = ROSTER_PlayerAt(team, 4), first = ROSTER_PlayerAt(0, 0);
    Nvram->rosters[team][3] = -1;
    Nvram->rosters[30][2] = -1;   // an All-Star squad with a hole too
    const int32_t star = ROSTER_PlayerAt(30, 7);
    Nvram->energy[last] = 0;
    NVRAM_ResetSeasonStats();
    PitchingCard card = {};
    PLAYERDB_PitchingCardOf(last, &card);
    // A number nobody else on the team wears, now his.
    int32_t number = 0;
    for (int32_t s = 0; s < 24; ++s)
        if (ROSTER_PlayerAt(team, s) >= 0 && ROSTER_Number(team, s) == number) number++, s = -1;
    Nvram->numbers[last] = int8_t(number);
    int32_t rotation[5] = {last, ROSTER_PlayerAt(team, 0), -1, -1, -1};
    ROSTER_SetRotation(team, rotation, 2);

    struct Find { const char *what; int32_t (*finder)(int32_t, uint8_t *, uint8_t *); int32_t id, found, team, slot; };
    const Find finds[] = {
        {"the 25th player", ROSTER_FindPlayer, last, 1, team, 24},
        {"the player after the hole", ROSTER_FindPlayer, id4, 1, team, 4},
        {"the 25th player, all teams", ROSTER_FindPlayerAll, last, 1, team, 24},
        {"an All-Star past his squad's hole", ROSTER_FindInExtraTeams, star, 1, 30, 7},
        {"team 0, slot 0", ROSTER_FindPlayer, first, 1, 0, 0},
        {"the empty id", ROSTER_FindPlayer, -1, 0, 0, 0},
        {"nobody", ROSTER_FindInPool, last, 0, 0, 0},
    };
    for (const Find &f : finds) {
        uint8_t t = 9, s = 9;
        EXPECT_EQ(f.finder(f.id, &t, &s), f.found) << f.what;
        EXPECT_EQ(t, f.team) << f.what;
        EXPECT_EQ(s, f.slot) << f.what;
    }
    struct Value { const char *what; int32_t got, want; };
    const Value values[] = {
        {"count", ROSTER_Count(team), 24},
        {"slots to load", ROSTER_SlotSpan(team), 25},
        {"slots to load, a team with none", ROSTER_SlotSpan(NVRAM_POOL), 0},
        {"on the team", ROSTER_IsOnTeam(last, team), 1},
        {"number taken by the 25th player", ROSTER_NumberFree(team, 0, number), 0},
        {"his energy from his card", Nvram->energy[last], card.energy},
    };
    for (const Value &v : values) EXPECT_EQ(v.got, v.want) << v.what;
    // His rotation place stands from one call to the next.
    for (int32_t call = 0; call < 3; ++call) {
        ROSTER_ValidateRotation(team);
        EXPECT_EQ(Nvram->rotations[team][0], last) << call;
        EXPECT_EQ(Nvram->rotations[team][1], rotation[1]) << call;
    }
    // All-Star players are found on their own club first; the extra squads'
    // finder looks only at teams 30 and 31.
    uint8_t at = 9, slot = 9;
    EXPECT_EQ(ROSTER_FindInExtraTeams(star, &at, &slot), 1);
    EXPECT_EQ(at, 30);
    EXPECT_EQ(ROSTER_FindPlayer(star, &at, &slot), 1);
    EXPECT_LT(at, 30);
    EXPECT_EQ(ROSTER_FindInPool(star, &at, &slot), 0);

    int32_t photoid = -1;
    EXPECT_EQ(ROSTER_FindByPhotoId(&photoid, PLAYERDB_PhotoId(500)), 1);
    EXPECT_EQ(PLAYERDB_PhotoId(photoid), PLAYERDB_PhotoId(500));
    EXPECT_LE(photoid, 500);
    EXPECT_EQ(ROSTER_FindByPhotoId(&photoid, 0xFFFFFF), 0);
    EXPECT_EQ(photoid, 0);
}

// Created players: their list position holds their cards and name, their id
// their statistics; describing one gives his card with the team he stands on.
TEST_F(League, CreatedPlayersAndTheirViews) {
    create(0, 2, 44, 6, "Quill Ashdale");
    ROSTER_CreatedPool()[0] = 827;
    EXPECT_EQ(ROSTER_CreatedIndex(827), 2);
    EXPECT_EQ(ROSTER_CreatedIndex(828), -1);
    EXPECT_EQ(ROSTER_CreatedSlot(2), 0);
    EXPECT_EQ(ROSTER_CreatedSlot(3), -1);
    EXPECT_STREQ(ROSTER_CreatedName(2), "Quill Ashdale");
    EXPECT_STREQ(ROSTER_CreatedName(25), "");
    char name[40];
    ROSTER_PlayerName(NVRAM_POOL, 0, name, sizeof name);
    EXPECT_STREQ(name, "Quill Ashdale");
    EXPECT_EQ(ROSTER_PhotoAvailable(NVRAM_POOL, 0), 0u);

    PlayerCard card = {};
    ROSTER_DescribePlayer(NVRAM_POOL, 0, &card);
    EXPECT_EQ(PLAYERDB_CardField(&card, 6), 44u);
    EXPECT_EQ(PLAYERDB_CardField(&card, 9), 6u);
    EXPECT_EQ(PLAYERDB_CardField(&card, 26), 35u);
    PitchingCard pitching = {};
    ROSTER_PitchingCard(NVRAM_POOL, 0, &pitching);
    EXPECT_EQ(pitching.energy, 102);

    // His record index is 363 + 2 for pitching and energy, his id for batting.
    PitchingRecord pr = {};
    STATS_SetPitchingRow(&pr, 41, 3, 9);
    ROSTER_StorePitching(NVRAM_POOL, 0, &pr);
    EXPECT_EQ(STATS_PitchingStat(&Nvram->pitching[365], 41, 9), 3u);
    BattingRecord br = {};
    STATS_SetBattingRow(&br, 2, 7, 0);
    ROSTER_StoreBatting(NVRAM_POOL, 0, &br);
    EXPECT_EQ(STATS_BattingStat(&Nvram->batting[827], 2, 0), 7u);
    ROSTER_BattingSplits(NVRAM_POOL, 0, &br, 1);
    EXPECT_EQ(STATS_BattingStat(&br, 2, 0), 0u);   // no last season
    pitching.energy = 55;
    ROSTER_StorePitcherEnergy(NVRAM_POOL, 0, &pitching);
    EXPECT_EQ(Nvram->energy[365], 55);

    // A player file player: the override shows instead of his number, the
    // stores fill his card's fields 24 and 25, an All-Star shows his club.
    int32_t id = ROSTER_PlayerAt(4, 2);
    Nvram->numbers[id] = 0x85;
    Nvram->field24[id] = 0x1AB;
    Nvram->field25[id] = 0x2C;
    ROSTER_DescribePlayer(4, 2, &card);
    EXPECT_EQ(PLAYERDB_CardField(&card, 6), 5u);
    EXPECT_EQ(PLAYERDB_CardField(&card, 26), 4u);
    ROSTER_LoadCardStatus(4, 2, &card);
    EXPECT_EQ(PLAYERDB_CardField(&card, 24), 0x1ABu);
    EXPECT_EQ(PLAYERDB_CardField(&card, 25), 0x2Cu);
    uint8_t team, slot;
    ASSERT_EQ(ROSTER_FindPlayer(ROSTER_PlayerAt(31, 0), &team, &slot), 1);
    ROSTER_DescribePlayer(31, 0, &card);
    EXPECT_EQ(PLAYERDB_CardField(&card, 26), team);
}

// Numbers: an arriving player whose number is taken shows the next free one,
// wrapping from 98 to 0; his own number again clears the override.
TEST_F(League, NumbersStayUnique) {
    create(0, 0, 12, 6, "A");
    create(1, 1, 12, 7, "B");
    create(2, 2, 98, 6, "C");
    create(3, 3, 98, 7, "D");
    create(4, 4, 0, 8, "E");
    fill(NVRAM_POOL, {825, 827, 829});
    fill(33, {826, 828});
    ROSTER_FixAllNumbers(NVRAM_POOL);
    ROSTER_SwapPlayers(NVRAM_POOL, 2, 33, 0);   // 826 (12) arrives, 829 (0) leaves
    EXPECT_EQ(ROSTER_Number(NVRAM_POOL, 2), 13);
    EXPECT_EQ(GameSetupBlock.rosterschanged, 1);
    fill(NVRAM_POOL, {825, 827, 829});
    ROSTER_SwapPlayers(33, 0, 33, 0);
    ROSTER_SwapPlayers(NVRAM_POOL, 2, 33, 1);   // 828 (98) arrives beside 827 (98) and 825 (12)
    EXPECT_EQ(ROSTER_Number(NVRAM_POOL, 2), 0);
    EXPECT_EQ(ROSTER_NumberFree(NVRAM_POOL, 2, 12), 0);
    EXPECT_EQ(ROSTER_NumberFree(NVRAM_POOL, 0, 12), 1);
    Nvram->rosters[NVRAM_POOL][1] = -1;         // 827 leaves: 828 may wear 98 again
    ROSTER_FixNumber(NVRAM_POOL, 2);
    EXPECT_EQ(Nvram->numbers[828], -1);
    EXPECT_EQ(ROSTER_Number(NVRAM_POOL, 2), 98);
}

// Trades keep both teams between 6 and 15 pitchers; teams 33 to 35 count
// ten of every position; the given slots must pair up.
TEST_F(League, TradeLimits) {
    // Pitchers are ids below 363, hitters above.
    fill(1, {0, 1, 2, 3, 4, 5, 400, 401, 402, 403, 404});
    fill(2, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 410, 411});
    ASSERT_EQ(ROSTER_CountPitchers(1), 6);
    ASSERT_EQ(ROSTER_CountPitchers(2), 15);
    EXPECT_EQ(ROSTER_PitchersAboveMinimum(1), 0);
    EXPECT_EQ(ROSTER_PitchersBelowMaximum(1), 9);
    EXPECT_EQ(ROSTER_PitchersAboveMinimum(2), 9);
    EXPECT_EQ(ROSTER_PitchersBelowMaximum(2), 0);
    struct Case { const char *what; int32_t ta, a1, a2, a3, tb, b1, b2, b3, valid; } cases[] = {
        {"pitcher for hitter leaves five", 1, 0, -1, -1, 2, 15, -1, -1, 0},
        {"hitter for pitcher", 1, 6, -1, -1, 2, 0, -1, -1, 1},
        {"hitter for hitter", 1, 6, 7, -1, 2, 15, 16, -1, 1},
        {"pitcher for pitcher", 1, 0, -1, -1, 2, 0, -1, -1, 1},
        {"sixteen pitchers", 2, 15, -1, -1, 1, 0, -1, -1, 0},
        {"two for one", 1, 6, 7, -1, 2, 0, -1, -1, 0},
        {"nobody", 1, -1, -1, -1, 2, -1, -1, -1, 0},
        {"pool counts ten of each", 1, 6, -1, -1, 35, 0, -1, -1, 1},
        {"pool gives a pitcher for one", 2, 0, -1, -1, 35, 0, -1, -1, 1},
    };
    create(0, 0, 1, 1, "P");
    fill(NVRAM_POOL, {825});
    for (auto c : cases)
        EXPECT_EQ(ROSTER_TradeValid(c.ta, c.a1, c.a2, c.a3, c.tb, c.b1, c.b2, c.b3), c.valid) << c.what;
}

// Deleting a created player clears every store of his and turns his ids in
// the transaction log into 999; a player who stands nowhere leaves team 0,
// slot 0's base rating alone.
TEST_F(League, DeleteCreated) {
    create(0, 4, 20, 1, "Gone");
    fill(NVRAM_POOL, {829});
    Nvram->field24[829] = 5;
    Nvram->field25[829] = 6;
    STATS_SetBattingRow(&Nvram->batting[829], 2, 9, 0);
    STATS_SetPitchingRow(&Nvram->pitching[367], 41, 2, 9);
    Nvram->energy[367] = 77;
    ROSTER_SetBaseRating(NVRAM_POOL, 0, 66);
    EXPECT_EQ(Nvram->baseratings[32][4], 66);
    for (TransactionEntry &e : Nvram->transactions)
        for (uint16_t &w : e.w) w = 829;
    ROSTER_DeleteCreated(829);
    EXPECT_EQ(Nvram->field24[829], 0);
    EXPECT_EQ(Nvram->field25[829], 0);
    EXPECT_EQ(STATS_BattingStat(&Nvram->batting[829], 2, 0), 0u);
    EXPECT_EQ(STATS_PitchingStat(&Nvram->pitching[367], 41, 9), 0u);
    EXPECT_EQ(Nvram->energy[367], 0);
    EXPECT_EQ(Nvram->baseratings[32][4], 0);
    for (const TransactionEntry &e : Nvram->transactions) {
        const uint16_t want[8] = {829, 999, 999, 999, 829, 999, 999, 999};
        for (int32_t w = 0; w < 8; ++w) EXPECT_EQ(e.w[w], want[w]) << w;
    }
    ROSTER_SetBaseRating(0, 0, 50);
    fill(NVRAM_POOL, {});
    ROSTER_DeleteCreated(829);
    EXPECT_EQ(ROSTER_BaseRating(0, 0), 50);
}

// Base-rating rows: the league teams by team, the extra squads sharing rows
// 30..32, the pool by created record index.
TEST_F(League, BaseRatingRowsAndTeamValues) {
    create(5, 7, 1, 6, "Pool");
    fill(NVRAM_POOL, {832});
    struct Case { int32_t team, slot, row, column; } cases[] = {
        {0, 0, 0, 0}, {29, 24, 29, 24}, {30, 3, 30, 3}, {31, 3, 31, 3}, {32, 3, 32, 3},
        {33, 5, 30, 5}, {34, 6, 31, 6}, {35, 0, 32, 7},
    };
    int32_t value = 1;
    for (auto c : cases) {
        ROSTER_SetBaseRating(c.team, c.slot, value);
        EXPECT_EQ(Nvram->baseratings[c.row][c.column], value) << c.team;
        EXPECT_EQ(ROSTER_BaseRating(c.team, c.slot), value) << c.team;
        ++value;
    }
    EXPECT_EQ(ROSTER_BaseRating(35, 1), 0);   // an empty pool slot has no row entry
    ROSTER_SetTeamValue(35, -300);
    EXPECT_EQ(ROSTER_TeamValue(35), -300);
    ROSTER_SetTeamFlag(29);
    EXPECT_EQ(ROSTER_TeamFlag(29), 1);
    ROSTER_SetTeamFlag(30);
    EXPECT_EQ(ROSTER_TeamFlag(30), 0);
    ROSTER_ClearTeamFlags();
    EXPECT_EQ(ROSTER_TeamFlag(29), 0);

    CandidateList list = {};
    for (int32_t i = 0; i < 4; ++i) list.team[i] = i, list.slot[i] = 2, list.rating[i] = 10 * i;
    list.count = 4;
    ROSTER_CandidateRemove(&list, 1, 2);
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(list.team[1], 2);
    EXPECT_EQ(list.rating[2], 30);
    EXPECT_EQ(list.team[3], 0);
    ROSTER_CandidateRemove(&list, 9, 9);
    EXPECT_EQ(list.count, 3);
}

// The reset to the built-in rosters refills the pool from the created list
// up to the pool's first empty slot and clears every override.
TEST_F(League, ResetToBuiltIn) {
    create(0, 0, 1, 6, "A");
    create(1, 1, 2, 6, "B");
    create(2, 2, 3, 6, "C");
    fill(NVRAM_POOL, {826, 825});
    fill(5, {825});
    Nvram->numbers[3] = 7;
    GameSetupBlock.rosterschanged = 1;
    ROSTER_ResetToBuiltIn();
    EXPECT_EQ(ROSTER_PlayerAt(5, 0), PLAYERDB_RosterEntry(5, 0));
    EXPECT_EQ(ROSTER_PlayerAt(NVRAM_POOL, 0), 825);
    EXPECT_EQ(ROSTER_PlayerAt(NVRAM_POOL, 1), 826);
    EXPECT_EQ(ROSTER_PlayerAt(NVRAM_POOL, 2), -1);
    EXPECT_EQ(Nvram->numbers[3], -1);
    EXPECT_EQ(GameSetupBlock.rosterschanged, 0);
}

// Ids that a loaded area holds out of range read as empty slots: nothing is
// indexed with them, and the season reset passes them by.
TEST_F(League, IdsOutOfRangeReadAsEmpty) {
    Nvram->rosters[6][0] = 2000;
    Nvram->rosters[6][1] = -7;
    Nvram->rosters[35][0] = 849;   // a created id that is not in the list
    EXPECT_EQ(ROSTER_PlayerAt(6, 0), -1);
    EXPECT_EQ(ROSTER_PlayerAt(6, 1), -1);
    EXPECT_EQ(ROSTER_PlayerAt(99, 0), -1);
    EXPECT_EQ(ROSTER_PlayerAt(6, 25), -1);
    PlayerCard card = {};
    card.w[1] = 0xABCD;
    ROSTER_DescribePlayer(6, 0, &card);
    EXPECT_EQ(card.w[1], 0xABCDu);
    ROSTER_DescribePlayer(35, 0, &card);   // no stored card: a cleared one
    EXPECT_EQ(card.w[1], 0u);
    BattingRecord br = {};
    ROSTER_StoreBatting(6, 0, &br);
    ROSTER_FixNumber(6, 0);
    uint8_t team, slot;
    EXPECT_EQ(ROSTER_FindPlayerAll(2000, &team, &slot), 1);   // the raw id is still there to be found
    NVRAM_ResetSeasonStats();
    EXPECT_EQ(NVRAM_Check(Nvram), 0);
}
