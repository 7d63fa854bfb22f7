// The computer manager on a set-up game of the generated league: the
// decision tables' loading, the layout each rule reads (one-hot tables: a
// single entry of 100 makes exactly the entries a situation reads fire), the
// rules' own limits and the substitutions through the line-up rules.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "ballgame/atbat.h"
#include "ballgame/batting.h"
#include "ballgame/gamestate.h"
#include "ballgame/gamestats.h"
#include "ballgame/loop.h"
#include "ballgame/manager.h"
#include "ballgame/playstate.h"
#include "ballgame/random.h"
#include "ballgame/services.h"
#include "cmn/abort.h"
#include "data/leaguefixture.h"
#include "data/nvram.h"
#include "data/playerdb.h"
#include "datatool.h"
#include "lineup/setup.h"
#include "gamerun.h"
#include "support/motionset.h"

namespace {

GameState &g() { return GameArea; }
GameStatus &st() { return GameArea.status; }
FieldActor *actor(int32_t side, int32_t slot) { return &GameArea.actors[side * GAME_FIELDSLOTS + slot]; }
PlayerCard *cardof(const FieldActor *a) { return &GameArea.cards[ACTOR_Side(a)][ACTOR_RosterSlot(a)]; }
PitchingCard *pitchcardof(int32_t side, int32_t slot) {
    int32_t p = GameArea.status.pitchermap[side][slot];
    return p < GAME_PITCHERS ? &GameArea.pitchingcards[side][p] : nullptr;
}

struct ManagerTest : ::testing::Test, GameRun {
    void SetUp() override {
        SETUP_StartCpuExhibition(3, 20);
        CPUMGR_ClearTables();
        CpuMgrTally = {};
        for (int32_t k = 0; k < 6; ++k) GameRandomState[size_t(k)] = 12345u + uint32_t(k) * 777u;
        GameStatus &s = st();
        s.innings = 9;
        s.inning = 3;
        s.battingside = 1;   // the visitors (team 20) bat
        s.runstate = 1;
        PLAY_SetRoles();
        PLAY_SetBatter();
    }
    void TearDown() override { CPUMGR_ClearTables(); }
    static void situation(int32_t balls, int32_t strikes, int32_t outs, int32_t bases) {
        GameStatus &s = st();
        s.balls = uint8_t(balls);
        s.strikes = uint8_t(strikes);
        s.outs = uint8_t(outs);
        s.bases = uint8_t(bases);
    }
    // One entry of the batting team's record (or of the single record) set.
    static void onehot(int32_t table, int32_t offset, int8_t value = 100) {
        std::vector<uint8_t> bytes(CPUMGR_TableSize(table), 0);
        int32_t record = CpuMgrTableList[table].records == AIT_TEAMS ? CPUMGR_RecordOf(st().teams[1]) : 0;
        bytes[size_t(record) * CpuMgrTableList[table].record + size_t(offset)] = uint8_t(value);
        ASSERT_EQ(CPUMGR_InstallTable(table, bytes.data(), uint32_t(bytes.size())), 1);
    }
    // How often of 40 tries the decision fires.
    template <typename F> static int32_t fires(F decide) {
        int32_t n = 0;
        for (int32_t i = 0; i < 40; ++i) n += decide() ? 1 : 0;
        return n;
    }
    // The offsets of the table's record whose one-hot entry makes the
    // decision fire in the situation set up now.
    template <typename F> static std::set<int32_t> reads(int32_t table, F decide) {
        std::set<int32_t> out;
        for (int32_t o = 0; o < CpuMgrTableList[table].record; ++o) {
            onehot(table, o, 127);
            if (fires(decide) > 8) out.insert(o);
        }
        CPUMGR_InstallTable(table, nullptr, 0);
        return out;
    }
};

TEST_F(ManagerTest, TablesLoadOnlyAtTheirExactSizes) {
    std::vector<ToolEntry> tables = GEN_ManagerTables();
    ASSERT_EQ(tables.size(), size_t(AIT_TABLES));
    static constexpr uint32_t sizes[AIT_TABLES] = {510, 1050, 1170, 1110, 1110, 1140, 1110, 930, 450, 90, 108, 27};
    for (int32_t t = 0; t < AIT_TABLES; ++t) {
        EXPECT_EQ(tables[size_t(t)].name, CpuMgrTableList[t].file);
        EXPECT_EQ(tables[size_t(t)].data.size(), sizes[t]) << CpuMgrTableList[t].file;
        EXPECT_EQ(CPUMGR_TableSize(t), sizes[t]);
        set.folder.write(tables[size_t(t)].name, tables[size_t(t)].data);
    }
    EXPECT_EQ(CPUMGR_LoadTables(), AIT_TABLES);
    EXPECT_NE(CPUMGR_Entry(AIT_HOOKSTARTER, 0, 0), 0);
    // One byte short, one too many, missing: refused, the table all zeros.
    ToolBytes shortfile = tables[AIT_BUNT].data, longfile = tables[AIT_IBB].data;
    shortfile.pop_back();
    longfile.push_back(0);
    set.folder.write(CpuMgrTableList[AIT_BUNT].file, shortfile);
    set.folder.write(CpuMgrTableList[AIT_IBB].file, longfile);
    std::filesystem::remove(set.folder.nativepath(CpuMgrTableList[AIT_STEAL].file));
    EXPECT_EQ(CPUMGR_LoadTables(), AIT_TABLES - 3);
    for (int32_t t : {AIT_BUNT, AIT_IBB, AIT_STEAL})
        for (int32_t o = 0; o < CpuMgrTableList[t].record; ++o) EXPECT_EQ(CPUMGR_Entry(t, 0, o), 0);
    EXPECT_NE(std::strstr(CPUMGR_Error, "ZSTEAL.AIT"), nullptr) << CPUMGR_Error;
    EXPECT_EQ(CPUMGR_InstallTable(AIT_STEAL, tables[AIT_STEAL].data.data(), 26), 0);
    EXPECT_EQ(CPUMGR_InstallTable(AIT_TABLES, tables[AIT_STEAL].data.data(), 27), 0);
}

TEST_F(ManagerTest, TeamsReadTheirRecordsAndTheAllStarsTheMean) {
    std::vector<uint8_t> bytes(CPUMGR_TableSize(AIT_PITCHOUT));
    for (int32_t r = 0; r < 30; ++r) bytes[size_t(r) * 17] = uint8_t(r);
    ASSERT_EQ(CPUMGR_InstallTable(AIT_PITCHOUT, bytes.data(), uint32_t(bytes.size())), 1);
    EXPECT_EQ(CPUMGR_RecordOf(0), 3);
    EXPECT_EQ(CPUMGR_RecordOf(29), 21);
    std::set<int32_t> records;
    for (int32_t t = 0; t < 30; ++t) records.insert(CPUMGR_RecordOf(t));
    EXPECT_EQ(records.size(), 30u);
    for (int32_t team : {30, 31, 32, 35, 255, -1}) {
        EXPECT_EQ(CPUMGR_RecordOf(team), AIT_ALLSTAR);
        EXPECT_EQ(CPUMGR_Entry(AIT_PITCHOUT, CPUMGR_RecordOf(team), 0), 435 / 30);
    }
    // Outside the record or the table: nothing read.
    EXPECT_EQ(CPUMGR_Entry(AIT_PITCHOUT, 0, 17), 0);
    EXPECT_EQ(CPUMGR_Entry(AIT_PITCHOUT, 31, 0), 0);
    EXPECT_EQ(CPUMGR_Entry(AIT_STEAL, 1, 0), 0);
    // An All-Star side at bat decides from the mean record.
    st().teams[1] = 31;
    situation(0, 1, 0, 1);
    bytes.assign(bytes.size(), 0);
    for (int32_t r = 0; r < 30; ++r) bytes[size_t(r) * 17 + 1] = 100;
    CPUMGR_InstallTable(AIT_PITCHOUT, bytes.data(), uint32_t(bytes.size()));
    EXPECT_GT(fires(CPUMGR_PitchOut), 35);
}

TEST_F(ManagerTest, EachRuleReadsTheEntriesOfItsSituation) {
    // With all tables zero nothing fires.
    situation(1, 1, 1, 1);
    EXPECT_EQ(fires(CPUMGR_PitchOut) + fires(CPUMGR_HitAndRun) + fires(CPUMGR_Bunt) + fires([] { return CPUMGR_Steal(1); }),
              0);
    int32_t runner = CPUMGR_Bucket(50, 3), arm = CPUMGR_Bucket(PLAYERDB_CardField(cardof(actor(0, 0)), 19), 3);
    // Pitch-out, a lone runner on first, 0-1: count, runner, catcher, score.
    situation(0, 1, 0, 1);
    EXPECT_EQ(reads(AIT_PITCHOUT, CPUMGR_PitchOut), (std::set<int32_t>{1, 4 + runner, 8 + arm, 12}));
    // Never with 2 balls, nor with a runner on second.
    situation(2, 2, 0, 1);
    EXPECT_TRUE(reads(AIT_PITCHOUT, CPUMGR_PitchOut).empty());
    situation(0, 1, 0, 3);
    EXPECT_TRUE(reads(AIT_PITCHOUT, CPUMGR_PitchOut).empty());

    // Bunt, 1 out, runner on first, third inning: inning, bases+outs, score, place.
    situation(1, 0, 1, 1);
    int32_t place = st().battingindex[1] % 9;
    EXPECT_EQ(reads(AIT_BUNT, CPUMGR_Bunt), (std::set<int32_t>{1, 6 + 1 + 8, 22, 28 + place}));
    situation(1, 2, 0, 1);
    EXPECT_TRUE(reads(AIT_BUNT, CPUMGR_Bunt).count(27));
    situation(1, 0, 2, 1);
    EXPECT_TRUE(reads(AIT_BUNT, CPUMGR_Bunt).empty());   // never with 2 outs

    // Hit-and-run, 1-0, runner on first, no out: a negative count entry vetoes.
    situation(1, 0, 0, 1);
    const PlayerCard *b = cardof(GAME_Actor(g().roles.batter));
    std::set<int32_t> want = {3, 12 + CPUMGR_Bucket(PLAYERDB_CardField(b, 15), 4),
                              17 + CPUMGR_Bucket(PLAYERDB_CardField(b, 16), 4), 22 + CPUMGR_Bucket(50, 4), 27, 32};
    EXPECT_EQ(reads(AIT_HITNRUN, CPUMGR_HitAndRun), want);
    std::vector<uint8_t> full(CPUMGR_TableSize(AIT_HITNRUN), 100);
    int32_t record = CPUMGR_RecordOf(st().teams[1]);
    full[size_t(record) * 35 + 3] = uint8_t(int8_t(-1));
    CPUMGR_InstallTable(AIT_HITNRUN, full.data(), uint32_t(full.size()));
    EXPECT_EQ(fires(CPUMGR_HitAndRun), 0);
    CPUMGR_InstallTable(AIT_HITNRUN, nullptr, 0);
    // Two outs and a full count with anyone on: on, whatever the table.
    situation(3, 2, 2, 4);
    EXPECT_EQ(fires(CPUMGR_HitAndRun), 40);
    situation(3, 2, 2, 0);
    EXPECT_EQ(fires(CPUMGR_HitAndRun), 0);

    // Steal of second, 2-1, 1 out: the team part and the common part.
    situation(2, 1, 1, 1);
    int32_t carm = CPUMGR_Bucket(PLAYERDB_CardField(cardof(actor(0, 0)), 19), 5);
    EXPECT_EQ(reads(AIT_STEALTEAM, [] { return CPUMGR_Steal(1); }), (std::set<int32_t>{7, 12}));
    std::set<int32_t> common = {0, 5 + 3 + 1, 15 + carm, 21 + CPUMGR_Bucket(50, 5)};
    if (CPUMGR_BatterValue(1, ACTOR_RosterSlot(GAME_Actor(g().roles.batter))) > 300) common.insert(14);
    EXPECT_EQ(reads(AIT_STEAL, [] { return CPUMGR_Steal(1); }), common);
    // Never the runner on third, nor on 3-0, nor the runner on second with third taken.
    situation(3, 0, 0, 1);
    EXPECT_TRUE(reads(AIT_STEALTEAM, [] { return CPUMGR_Steal(1); }).empty());
    situation(0, 0, 0, 6);
    EXPECT_TRUE(reads(AIT_STEALTEAM, [] { return CPUMGR_Steal(2); }).empty());
    EXPECT_TRUE(reads(AIT_STEALTEAM, [] { return CPUMGR_Steal(3); }).empty());
    // A steal of third reads its own entry.
    situation(0, 0, 0, 2);
    EXPECT_TRUE(reads(AIT_STEALTEAM, [] { return CPUMGR_Steal(2); }).count(14));
}

TEST_F(ManagerTest, WalksPinchHittersAndHooks) {
    // The walk: 2-0, runner on second, 2 outs, ninth inning, on-deck batter
    // replaced by a weak one so the difference is large.
    situation(2, 0, 2, 2);
    st().inning = 9;
    FieldActor *ondeck = GAME_Actor(g().ondeck);
    ASSERT_NE(ondeck, nullptr);
    PlayerCard weak = *cardof(ondeck);
    for (int32_t f : {15, 16, 17}) PLAYERDB_SetCardField(cardof(ondeck), f, 0);
    int32_t d = CPUMGR_BatterValue(1, ACTOR_RosterSlot(GAME_Actor(g().roles.batter))) - 50;
    if (d >= 0) {
        int32_t k = d >= 200 ? 0 : (200 - d) / 67 + 1;
        int32_t p = PLAYERDB_CardField(cardof(GAME_Actor(g().roles.pitcher)), 11) == st().battinghand ? 0 : 1;
        auto walk = [&] { return CPUMGR_IntentionalWalk(ondeck); };
        EXPECT_EQ(reads(AIT_IBB, walk), (std::set<int32_t>{k, 4 + p, 6, 11 + 2 + 16, 35 + 2}));
        situation(0, 2, 2, 2);   // not at 0-2
        EXPECT_TRUE(reads(AIT_IBB, walk).empty());
        situation(2, 0, 2, 7);   // not with the bases loaded
        EXPECT_TRUE(reads(AIT_IBB, walk).empty());
    }
    *cardof(ondeck) = weak;

    // The pinch hitter: no one before the fifth (scaled to nine innings).
    situation(0, 0, 1, 0);
    st().runs[1] = 3;   // the batting side leads: the table decides
    int32_t bench = -1;
    for (int32_t s = 0; s < st().playercount[1]; ++s)
        if (!STATS_HasAppeared(1, s) && PLAYERDB_CardField(&g().cards[1][s], 9) != 1) bench = s;
    ASSERT_GE(bench, 0);
    for (int32_t k = 0; k < 37; ++k) {
        onehot(AIT_PINCHHIT, k, 127);
        st().inning = 4;
        ASSERT_EQ(fires([&] { return CPUMGR_PinchHit(bench); }), 0) << k;
        st().innings = 5, st().inning = 2;   // 2 of 5 is 3.6 of 9
        ASSERT_EQ(fires([&] { return CPUMGR_PinchHit(bench); }), 0) << k;
        st().innings = 9;
    }

    // Hooks: never a pitcher who allowed no hit, whatever the tables.
    situation(0, 0, 0, 0);
    for (int32_t t : {AIT_HOOKSTARTER, AIT_HOOKMIDDLE, AIT_HOOKCLOSER}) {
        std::vector<uint8_t> full(CPUMGR_TableSize(t), 100);
        CPUMGR_InstallTable(t, full.data(), uint32_t(full.size()));
    }
    st().hitsallowed[0] = 0;
    EXPECT_EQ(fires(CPUMGR_HookStarter) + fires(CPUMGR_HookMiddle) + fires(CPUMGR_HookCloser), 0);
    st().hitsallowed[0] = 1;
    EXPECT_EQ(fires(CPUMGR_HookStarter), 40);
    for (int32_t t : {AIT_HOOKSTARTER, AIT_HOOKMIDDLE, AIT_HOOKCLOSER}) CPUMGR_InstallTable(t, nullptr, 0);
    // The starter's energy index: a fresh pitcher reads entry 11, a spent one 0.
    PitchingCard *pc = ATBAT_PitcherCard();
    ASSERT_NE(pc, nullptr);
    pc->energy = 255;
    EXPECT_TRUE(reads(AIT_HOOKSTARTER, CPUMGR_HookStarter).count(11));
    pc->energy = 0;
    EXPECT_TRUE(reads(AIT_HOOKSTARTER, CPUMGR_HookStarter).count(0));
}

TEST_F(ManagerTest, PitchingChangesComeFromTheBullpen) {
    const int32_t side = 0;   // the home side is in the field
    FieldActor *mound = actor(side, 1);
    int32_t starter = ACTOR_RosterSlot(mound);
    PitchingCard *card = pitchcardof(side, starter);
    ASSERT_NE(card, nullptr);
    int32_t stamina = int32_t(PLAYERDB_PitchCardField(card, 53) * 255 / 99);
    // Above half his stamina with the hook saying no: he stays.
    card->energy = uint8_t(stamina / 2 + 1);
    CPUMGR_DecideSubstitution(side);
    EXPECT_EQ(ACTOR_RosterSlot(mound), starter);
    // Spent: a fresh reliever comes in, a pitcher who had not appeared.
    card->energy = 1;
    int32_t middle = CPUMGR_ChooseReliever(side, 2), closer = CPUMGR_ChooseReliever(side, 3);
    int32_t last = st().playercount[side] - 1;
    for (int32_t role : {-1, 1, 2, 3}) EXPECT_NE(CPUMGR_ChooseReliever(side, role), last);
    st().inning = 5;
    CPUMGR_DecideSubstitution(side);
    int32_t first = ACTOR_RosterSlot(mound);
    EXPECT_NE(first, starter);
    EXPECT_EQ(PLAYERDB_CardField(&g().cards[side][first], 9), 1u);
    if (middle >= 0 && middle < 256) { EXPECT_EQ(first, middle); }
    EXPECT_TRUE(STATS_HasAppeared(side, first));
    EXPECT_EQ(st().currentpitcher[side], first);
    EXPECT_EQ(CpuMgrTally.pitchingchanges, 1);
    // With one inning left the closer is preferred.
    pitchcardof(side, first)->energy = 1;
    st().inning = 9;
    int32_t nextcloser = CPUMGR_ChooseReliever(side, 3);
    CPUMGR_DecideSubstitution(side);
    if (nextcloser >= 0 && nextcloser < 256) { EXPECT_EQ(ACTOR_RosterSlot(mound), nextcloser); }
    (void)closer;
    // A side at the controls is left alone.
    static GameServices humans = {};
    humans.inputsidehuman = [](int32_t) { return 1; };
    GAME_SetServices(&humans);
    int32_t now = ACTOR_RosterSlot(mound);
    pitchcardof(side, now)->energy = 1;
    CPUMGR_DecideSubstitution(side);
    EXPECT_EQ(ACTOR_RosterSlot(mound), now);
    GAME_SetServices(nullptr);
    // Nobody left in the bullpen: -1, or an unavailable one flagged.
    for (int32_t s = 0; s < st().playercount[side]; ++s)
        if (PLAYERDB_CardField(&g().cards[side][s], 9) == 1) {
            if (s == 3) PLAYERDB_SetCardField(&g().cards[side][s], 25, 20);
            else if (s != now) g().batting[side][s].flags |= 1;
        }
    int32_t r = CPUMGR_ChooseReliever(side, -1);
    EXPECT_TRUE(r == -1 || r >= 256) << r;
}

TEST_F(ManagerTest, PinchHittersAndFielders) {
    // The pitcher bats late in the game with a better bat on the bench.
    const int32_t side = 1;
    FieldActor *pitcher = actor(side, 1);
    for (int32_t k = 0; k < 9; ++k) g().battingorder[side][k] = uint8_t(k);
    st().battingindex[side] = 1;
    PLAY_SetBatter();
    ASSERT_EQ(GAME_Actor(g().roles.batter), pitcher);
    int32_t before = ACTOR_RosterSlot(pitcher);
    st().inning = 8;
    st().runs[1] = 2;   // leading: the table decides
    onehot(AIT_PINCHHIT, 6 + 3);
    situation(0, 0, 0, 0);
    CPUMGR_PinchHitForPitcher();
    int32_t now = ACTOR_RosterSlot(pitcher);
    ASSERT_NE(now, before);
    EXPECT_NE(PLAYERDB_CardField(&g().cards[side][now], 9), 1u);
    EXPECT_TRUE(STATS_HasAppeared(side, now));
    EXPECT_EQ(CpuMgrTally.pinchhitters, 1);
    // The next half-inning the side brings a pitcher back to the mound.
    st().battingside = 0;
    PLAY_SetRoles();
    CPUMGR_DecideSubstitution(side);
    EXPECT_EQ(PLAYERDB_CardField(&g().cards[side][ACTOR_RosterSlot(pitcher)], 9), 1u);

    // A tired fielder (field 25 at 11 or more) always gives way.
    FieldActor *shortstop = actor(0, 4);
    int32_t own = ACTOR_RosterSlot(shortstop);
    PLAYERDB_SetCardField(&g().cards[0][own], 25, 12);
    CPUMGR_ReplaceFielder(shortstop);
    int32_t replaced = ACTOR_RosterSlot(shortstop);
    EXPECT_NE(replaced, own);
    EXPECT_NE(PLAYERDB_CardField(&g().cards[0][replaced], 9), 1u);
    EXPECT_GE(CPUMGR_PlayerValue(0, replaced, 4), 0);
    // A fresh one stays (before the sixth nobody is taken out for errors).
    CPUMGR_ReplaceFielder(actor(0, 3));
    EXPECT_EQ(CpuMgrTally.fielderchanges, 1);
    // Values: a pitcher is unfit in the field and a fielder on the mound.
    EXPECT_EQ(CPUMGR_PlayerValue(0, ACTOR_RosterSlot(actor(0, 1)), 4), -1);
    EXPECT_EQ(CPUMGR_PlayerValue(0, replaced, 1), -1);
    EXPECT_EQ(CPUMGR_PlayerValue(0, replaced, 10), -1);
}

// A roster hole (slot 12 of the home team released) loads as a slot with
// no player and a blank card, which reads as a catcher: unfit for every
// place, and a tired catcher gives way to the one fresh player left instead.
TEST_F(ManagerTest, ARosterHoleIsNeverBroughtIn) {
    const int32_t hole = 12;
    Nvram->rosters[st().teams[0]][hole] = -1;
    memset(&GameArea, 0, sizeof GameArea);
    SetUp();
    ASSERT_EQ(g().rosterids[0][hole], 821);
    for (int32_t p = 0; p < GAME_FIELDSLOTS; ++p) EXPECT_EQ(CPUMGR_PlayerValue(0, hole, p), -1) << p;
    bool onfield[GAME_ROSTER] = {};
    for (int32_t k = 0; k < GAME_FIELDSLOTS; ++k) onfield[ACTOR_RosterSlot(actor(0, k))] = true;
    ASSERT_FALSE(onfield[hole]);
    // Everyone has played but one fielder on the bench.
    int32_t spare = -1;
    for (int32_t s = 0; s < st().playercount[0]; ++s) {
        if (s == hole) continue;
        if (spare < 0 && !onfield[s] && PLAYERDB_CardField(&g().cards[0][s], 9) != 1) spare = s;
        else g().batting[0][s].flags |= 1;
    }
    ASSERT_GE(spare, 0);
    FieldActor *catcher = actor(0, 0);
    PLAYERDB_SetCardField(cardof(catcher), 25, 12);
    CPUMGR_ReplaceFielder(catcher);
    EXPECT_EQ(ACTOR_RosterSlot(catcher), spare);
}

TEST_F(ManagerTest, PinchRunnerForASlowRunnerLateInACloseGame) {
    FieldActor *runner = actor(1, 2);
    PLAYERDB_SetCardField(cardof(runner), 22, 10);
    int32_t own = ACTOR_RosterSlot(runner);
    st().inning = 5;
    EXPECT_EQ(CPUMGR_PinchRun(runner), 0);   // too early
    st().inning = 8;
    st().runs[0] = 5;                        // down by five: no
    EXPECT_EQ(CPUMGR_PinchRun(runner), 0);
    st().runs[0] = 1;
    bool fast = false;
    for (int32_t s = 0; s < st().playercount[1]; ++s)
        fast = fast || (!STATS_HasAppeared(1, s) && PLAYERDB_CardField(&g().cards[1][s], 9) != 1 &&
                        PLAYERDB_CardField(&g().cards[1][s], 22) * 255 / 99 / 32 > 2);
    EXPECT_EQ(CPUMGR_PinchRun(runner), fast ? 1 : 0);
    if (fast) { EXPECT_NE(ACTOR_RosterSlot(runner), own); }
}

TEST_F(ManagerTest, AGameWithTheDefaultTablesChangesPitchers) {
    for (const ToolEntry &t : GEN_ManagerTables()) set.folder.write(t.name, t.data);
    set.write();
    SETUP_StartCpuExhibition(3, 20);
    int32_t starters[2] = {ACTOR_RosterSlot(actor(0, 1)), ACTOR_RosterSlot(actor(1, 1))};
    for (int32_t k = 0; k < 6; ++k) GameRandomState[size_t(k)] = 7u * 2654435761u + uint32_t(k) * 40503u + 1;
    ASSERT_TRUE(GAME_Begin(0, 0));
    GameArea.timing.frameTicks = 1;
    for (int32_t t = 0; t < 3000000 && st().runstate == 1; ++t) GAME_LogicTick();
    EXPECT_EQ(st().runstate, 5);
    EXPECT_GE(CpuMgrTally.pitchingchanges, 2);
    // Bunts are offered only under a bunt order, and put in play only when offered.
    EXPECT_LE(CpuMgrTally.buntattempts, CpuMgrTally.bunts);
    EXPECT_LE(CpuMgrTally.buntsbunted, CpuMgrTally.buntattempts);
    // Every change brought a fresh pitcher: each side ends with a pitcher on
    // the mound who is no longer the starter, and every one of them appeared.
    int32_t changedsides = 0;
    for (int32_t side = 0; side < 2; ++side) {
        int32_t now = ACTOR_RosterSlot(actor(side, 1));
        EXPECT_EQ(PLAYERDB_CardField(&g().cards[side][now], 9), 1u);
        EXPECT_TRUE(STATS_HasAppeared(side, now));
        changedsides += now != starters[side];
    }
    EXPECT_GE(changedsides, 1);
    GAME_End(0);
}

// ---- the orders reach the computer batter ----

namespace {

// What each pitch of a game was: the orders the batter had at the release
// and what he did with the pitch.
struct PitchSeen {
    int32_t atbat;              // counts the batters up
    uint8_t order, orderkind, pitchorder, type;
    bool squared = false, swung = false, bunted = false, ballfour = false;
};

// A whole game on the generated league with only the given tables in the
// data folder (the others refused: all zeros), watched tick by tick.
std::vector<PitchSeen> watchgame(MotionSet &set, const std::vector<std::pair<int32_t, std::vector<int32_t>>> &tables,
                                 uint32_t maxticks, uint32_t seed = 99) {
    for (const auto &[table, offsets] : tables) {
        std::vector<uint8_t> bytes(CPUMGR_TableSize(table), 0);
        const CpuMgrTableInfo &info = CpuMgrTableList[table];
        for (int32_t r = 0; r < info.records; ++r)
            for (int32_t o : offsets) bytes[size_t(r) * info.record + size_t(o)] = 127;
        set.folder.write(info.file, bytes);
    }
    set.write();
    SETUP_StartCpuExhibition(3, 20);
    for (int32_t k = 0; k < 6; ++k) GameRandomState[size_t(k)] = seed * 2654435761u + uint32_t(k) * 40503u + 1;
    std::vector<PitchSeen> seen;
    if (!GAME_Begin(0, 0)) return seen;
    GameArea.timing.frameTicks = 1;
    int32_t atbat = 0;
    bool released = false;
    for (uint32_t t = 0; t < maxticks && st().runstate == 1; ++t) {
        int32_t state = g().playstate;
        GAME_LogicTick();
        if (g().playstate == PS_BATTERUP && state != PS_BATTERUP) ++atbat;
        const SwingState &w = g().timing.swing;
        if (st().pitchreleased && !released)
            seen.push_back({atbat, w.order, w.orderkind, g().pitchorder, st().lastpitch});
        released = st().pitchreleased != 0;
        if (!released || seen.empty()) continue;
        PitchSeen &p = seen.back();
        const FieldActor *b = GAME_Actor(g().roles.batter);
        p.squared |= (w.started && w.kind == 3) || (b && (b->action & (BAT_SQUARING | BAT_HOLDBUNT)));
        p.swung |= w.started && w.kind != 3;
        p.bunted |= st().contactkind == BATTED_BUNT;
        p.ballfour |= g().playstate == PS_BALLFOUR;
    }
    GAME_End(0);
    return seen;
}

bool buntorder(uint8_t order) { return order == MGR_SACRIFICE || order == MGR_BUNTFORHIT || order == MGR_SQUEEZE; }

}  // namespace

TEST_F(ManagerTest, ABuntOrderSquaresTheComputerBatterAndATakeOrderTakes) {
    // Bunt whenever the rules let him (no 2 outs, a runner to move up):
    // every inning and every base-out entry at 127.
    std::vector<int32_t> bunt;
    for (int32_t o = 0; o < 22; ++o) bunt.push_back(o);
    std::vector<PitchSeen> seen = watchgame(set, {{AIT_BUNT, bunt}}, 400000);
    int32_t orders = 0, squared = 0, bunted = 0, takes = 0, others = 0;
    for (const PitchSeen &p : seen) {
        if (p.type == 8) continue;
        if (buntorder(p.order)) {
            ++orders;
            EXPECT_EQ(p.orderkind, 3);
            EXPECT_FALSE(p.swung);   // he bunts or takes, never swings away
            squared += p.squared;
            bunted += p.bunted;
        } else {
            EXPECT_FALSE(p.squared) << int(p.order);
            EXPECT_FALSE(p.bunted);
            if (p.order == MGR_TAKE) {
                ++takes;
                EXPECT_FALSE(p.swung);
            } else {
                others += p.swung;
            }
        }
    }
    EXPECT_GE(orders, 10);
    // He offers at the pitches he would swing at (far ones he takes).
    EXPECT_GE(squared, 3);
    EXPECT_GE(bunted, 3);
    EXPECT_LE(bunted, squared);
    EXPECT_EQ(CpuMgrTally.buntattempts, squared);
    EXPECT_EQ(CpuMgrTally.buntsbunted, bunted);
    EXPECT_GT(others, 20);   // without an order he swings as before
    // The take order comes with a 3-0 count, which one game need not have:
    // further games are watched until one shows it.
    for (uint32_t seed = 100; takes == 0 && seed < 104; ++seed)
        for (const PitchSeen &p : watchgame(set, {{AIT_BUNT, bunt}}, 400000, seed))
            if (p.type != 8 && !buntorder(p.order) && p.order == MGR_TAKE) {
                ++takes;
                EXPECT_FALSE(p.swung);
            }
    EXPECT_GE(takes, 1);
}

TEST_F(ManagerTest, AnIntentionalWalkIsFourPitchOutsAndTheBatterNeverSwings) {
    // Walk whenever the rules let him: every count-value and base-out entry.
    std::vector<int32_t> walk = {0, 1, 2, 3};
    for (int32_t o = 11; o < 35; ++o) walk.push_back(o);
    std::vector<PitchSeen> seen = watchgame(set, {{AIT_IBB, walk}}, 250000);
    ASSERT_FALSE(seen.empty());
    int32_t walks = 0, walkedatbats = 0;
    for (size_t k = 0; k < seen.size(); ++k) {
        if (seen[k].pitchorder != MGR_WALK || (k > 0 && seen[k - 1].atbat == seen[k].atbat &&
                                               seen[k - 1].pitchorder == MGR_WALK))
            continue;
        // The first pitch of a walk: the order holds to the end of the at-bat.
        ++walkedatbats;
        size_t e = k;
        for (; e < seen.size() && seen[e].atbat == seen[k].atbat; ++e) {
            EXPECT_EQ(seen[e].pitchorder, MGR_WALK);
            EXPECT_EQ(seen[e].type, 8);
            EXPECT_FALSE(seen[e].swung || seen[e].squared);
        }
        if (e < seen.size() && seen[e - 1].ballfour) ++walks;
    }
    EXPECT_GE(walkedatbats, 5);
    EXPECT_GE(walks, walkedatbats - 2);   // a pick-off may end a half-inning during one
    // An order given as the game stopped may have had no pitch yet.
    EXPECT_GE(CpuMgrTally.walks, walkedatbats);
    EXPECT_LE(CpuMgrTally.walks, walkedatbats + 1);
}

}  // namespace
