#include <gtest/gtest.h>

#include <cstring>

#include "cmn/random.h"
#include "data/nvram.h"
#include "league/simstats.h"
#include "lineup/lineup.h"

namespace {

// Both sides on the field in slot order, roster slots 0..9 playing field
// slots 0..9; roster slots 10..24 on the bench, 15..24 pitchers with pitcher
// slots 1..10 (slot 1 pitches first, pitcher slot 0).
template <class Area> void fillarea(Area &area, uint8_t (*pitchermap)[GAME_ROSTER]) {
    memset(&area, 0, sizeof area);
    for (int32_t side = 0; side < GAME_SIDES; ++side) {
        for (int32_t slot = 0; slot < GAME_ROSTER; ++slot) {
            int32_t position = slot < GAME_FIELDSLOTS ? slot : slot < 15 ? 2 + slot % 4 : 1;
            PLAYERDB_SetCardField(&area.cards[side][slot], 9, uint32_t(position == 9 ? 2 : position));
            pitchermap[side][slot] = uint8_t(slot == 1 ? 0 : slot >= 15 ? slot - 14 : 30);
        }
        for (int32_t k = 0; k < GAME_FIELDSLOTS; ++k) {
            FieldActor &a = area.actors[side * GAME_FIELDSLOTS + k];
            ACTOR_SetSideSlot(&a, side, k);
            a.position = uint8_t(k);
        }
    }
}

void livegame() {
    fillarea(GameArea, GameArea.status.pitchermap);
    GameArea.status.currentpitcher[0] = GameArea.status.currentpitcher[1] = 1;
    GameArea.status.playercount[0] = GameArea.status.playercount[1] = GAME_ROSTER;
}

void simgame() {
    fillarea(SimArea, SimArea.pitchermap);
    SimArea.currentpitcher[0] = SimArea.currentpitcher[1] = 1;
    SimArea.playercount[0] = SimArea.playercount[1] = GAME_ROSTER;
    SimArea.pitcher = SIM_ActorOffset(&SimArea.actors[1]);   // side 0 in the field
    memset(Nvram, 0, sizeof(NVRAM));
}

// Puts a runner of the batting side (1) on a base, standing on it.
void putrunner(int32_t base) {
    FieldActor &a = GameArea.actors[GAME_FIELDSLOTS + 2 + base];
    a.onbase = 1;
    a.base = uint8_t(base);
    for (int32_t i = 0; i < 3; ++i) a.anim.pos[i] = GameArea.basespots[base][i] = 1000 * base + i;
    GameArea.runners[base] = GAME_ActorOffset(&a);
}

void pitched(int32_t side, int32_t slot, uint32_t outs, uint32_t earned) {
    PitchingRecord &r = GameArea.pitching[side][GameArea.status.pitchermap[side][slot]].record[GAMEREC_GAME];
    STATS_SetPitchingRow(&r, 48, outs, 9);
    STATS_SetPitchingRow(&r, 49, earned, 9);
}

}  // namespace

TEST(Lineup, SetPositionLive) {
    livegame();
    GameArea.status.runstate = 1;
    EXPECT_EQ(LINEUP_SetPosition(0, 3, 3), 0);   // already there
    EXPECT_EQ(GameArea.batting[0][3].flags, 0u);

    PLAYERDB_SetCardField(&GameArea.cards[0][12], 22, 99);   // S = 255: value 7 - 3
    EXPECT_EQ(LINEUP_SetPosition(0, 3, 12), 1);
    FieldActor &a = GameArea.actors[3];
    EXPECT_EQ(ACTOR_RosterSlot(&a), 12);
    EXPECT_EQ(ACTOR_Side(&a), 0);
    EXPECT_EQ(a.status >> 21 & 7, 4u);
    EXPECT_EQ(a.card, uint32_t(reinterpret_cast<uint8_t *>(&GameArea.cards[0][12]) -
                               reinterpret_cast<uint8_t *>(&GameArea)));
    EXPECT_EQ(GameArea.batting[0][12].flags & 1, 1u);   // he has appeared
    EXPECT_EQ(STATS_BattingStat(&GameArea.batting[0][12].record[GAMEREC_GAME], 0, 0), 1u);
    EXPECT_EQ(GameArea.status.pitchingchange, 0);

    // A new pitcher: the change flag, the side's current pitcher. Before the
    // game runs no appearance is counted.
    GameArea.status.runstate = 0;
    EXPECT_EQ(LINEUP_SetPosition(1, 1, 16), 1);
    EXPECT_EQ(GameArea.status.currentpitcher[1], 16);
    EXPECT_EQ(GameArea.status.pitchingchange, 1);
    EXPECT_EQ(GameArea.batting[1][16].flags, 0u);
    EXPECT_EQ(LINEUP_SetPosition(2, 1, 16), 0);
    EXPECT_EQ(LINEUP_SetPosition(0, 10, 16), 0);
    EXPECT_EQ(LINEUP_SetPosition(0, 1, 25), 0);

    // The simulator's twin points into its own area.
    simgame();
    EXPECT_EQ(LINEUP_SimSetPosition(1, 5, 11), 1);
    EXPECT_EQ(SimArea.actors[15].card, uint32_t(reinterpret_cast<uint8_t *>(&SimArea.cards[1][11]) -
                                                reinterpret_cast<uint8_t *>(&SimArea)));
}

// The save bookkeeping of a pitching change: the incoming pitcher's flags
// from the lead and the runners, the outgoing one's candidacy from his outs
// and rate.
TEST(Lineup, SaveBookkeeping) {
    struct Case {
        int32_t own, opp, runners;       // runners on bases 1..runners
        uint32_t flags;                  // after entering
        uint32_t outs, earned;
        bool keeps;
    } cases[] = {
        {4, 2, 0, SAVE_CANDIDATE | SAVE_SHORT, 3, 0, true},
        {4, 2, 0, SAVE_CANDIDATE | SAVE_SHORT, 2, 0, false},
        {7, 2, 3, SAVE_CANDIDATE | SAVE_LONG, 9, 0, true},
        {7, 2, 3, SAVE_CANDIDATE | SAVE_LONG, 8, 0, false},
        {7, 2, 3, SAVE_CANDIDATE | SAVE_LONG, 9, 22, true},    // 22 / 9 = 2.44
        {7, 2, 3, SAVE_CANDIDATE | SAVE_LONG, 9, 23, false},   // 23 / 9 = 2.56
        {5, 2, 0, SAVE_CANDIDATE, 1, 5, true},
        {5, 2, 0, SAVE_CANDIDATE, 0, 0, false},
        {5, 2, 1, SAVE_CANDIDATE | SAVE_SHORT, 3, 0, true},
        {3, 3, 0, 0, 9, 0, false},
        {2, 3, 0, 0, 9, 0, false},
    };
    for (auto &c : cases) {
        livegame();
        GameArea.status.runs[0] = c.own;
        GameArea.status.runs[1] = c.opp;
        GameArea.status.battingside = 1;
        GameArea.status.savepitcher = 99;
        for (int32_t b = 1; b <= c.runners; ++b) putrunner(b);
        ASSERT_EQ(LINEUP_SetPosition(0, 1, 17), 1);   // the reliever comes in
        uint32_t &flags = GameArea.saveflags[0][GameArea.status.pitchermap[0][17]];
        EXPECT_EQ(flags, c.flags) << &c - cases;
        pitched(0, 17, c.outs, c.earned);
        ASSERT_EQ(LINEUP_SetPosition(0, 1, 18), 1);   // and leaves
        EXPECT_EQ((flags & SAVE_CANDIDATE) != 0, c.keeps) << &c - cases;
        EXPECT_EQ(GameArea.status.savepitcher, c.keeps ? 17 : 99) << &c - cases;
    }
}

TEST(Lineup, RunnersAndBattingOrder) {
    livegame();
    putrunner(2);
    EXPECT_EQ(LINEUP_RunnerOnBase(2), &GameArea.actors[GAME_FIELDSLOTS + 4]);
    EXPECT_EQ(LINEUP_RunnerOnBase(1), nullptr);
    EXPECT_EQ(LINEUP_RunnerOnBase(4), nullptr);
    GameArea.actors[GAME_FIELDSLOTS + 4].anim.pos[2] += 1;   // off the bag
    EXPECT_EQ(LINEUP_RunnerOnBase(2), nullptr);
    GameArea.actors[GAME_FIELDSLOTS + 4].anim.pos[2] -= 1;
    GameArea.actors[GAME_FIELDSLOTS + 4].onbase = 0;
    EXPECT_EQ(LINEUP_RunnerOnBase(2), nullptr);

    uint8_t order[GAME_FIELDSLOTS] = {7, 4, 3, 2, 9, 8, 5, 0, 6, 1};
    memcpy(GameArea.battingorder[1], order, sizeof order);
    GameSetupBlock.dhflag = 0;
    LINEUP_SwapOrder(1, 4, 0);
    EXPECT_EQ(GameArea.battingorder[1][1], 0);
    EXPECT_EQ(GameArea.battingorder[1][7], 4);
    LINEUP_SwapOrder(1, 6, 1);   // the tenth entry takes part only with the designated hitter
    EXPECT_EQ(GameArea.battingorder[1][8], 6);
    GameSetupBlock.dhflag = 1;
    LINEUP_SwapOrder(1, 6, 1);
    EXPECT_EQ(GameArea.battingorder[1][8], 1);
    EXPECT_EQ(GameArea.battingorder[1][9], 6);
    GameSetupBlock.dhflag = 0;
}

TEST(Lineup, RatePlayer) {
    simgame();
    PlayerCard &card = SimArea.cards[0][11];
    PLAYERDB_SetCardField(&card, 9, 2);
    for (int32_t f = 15; f <= 23; ++f) PLAYERDB_SetCardField(&card, f, 99);   // R = 7 each
    // 4x7 + 2x7 + 2x7 + 2x7 = 70; first base weights 2, 2, 5, 3, 5 = 17 x 7.
    EXPECT_EQ(LINEUP_RatePlayer(0, 11, 2), 70 + 50 + 119);
    PLAYERDB_SetCardField(&card, 9, 5);
    EXPECT_EQ(LINEUP_RatePlayer(0, 11, 2), 70 + 119);
    PLAYERDB_SetCardField(&card, 10, 2);
    EXPECT_EQ(LINEUP_RatePlayer(0, 11, 9), 70 + 20);
    EXPECT_EQ(LINEUP_RatePlayer(0, 11, 1), -1);
    EXPECT_EQ(LINEUP_RatePlayer(0, 16, 2), -1);   // a pitcher at first base
    EXPECT_GE(LINEUP_RatePlayer(0, 16, 1), 0);
    // A roster hole loads as a blank card, which reads as a catcher: unfit
    // for every place, and never brought in, though the bench's two
    // shortstops would rate 50 above the rest.
    Nvram->rosters[SimArea.teams[0]][11] = -1;
    for (int32_t q = 0; q < GAME_FIELDSLOTS; ++q) EXPECT_EQ(LINEUP_RatePlayer(0, 11, q), -1) << q;
    ASSERT_EQ(PLAYERDB_CardField(&SimArea.cards[0][10], 9), 4u);
    Nvram->rosters[SimArea.teams[0]][10] = Nvram->rosters[SimArea.teams[0]][14] = -1;
    SimArea.inning = 3;
    PLAYERDB_SetCardField(&SimArea.cards[0][4], 25, 11);
    FieldActor *shortstop = &SimArea.actors[4];
    LINEUP_ManagerSubstitute(shortstop);
    int32_t in = ACTOR_RosterSlot(shortstop);
    EXPECT_NE(in, 4);
    EXPECT_TRUE(in != 10 && in != 11 && in != 14) << in;
}

// The computer's pitching change: a tired pitcher gives way to a reliever of
// the inning's role; closers from the eighth.
TEST(Lineup, ManagerMoves) {
    auto setup = [](uint8_t inning) {
        simgame();
        SimArea.inning = inning;
        SimArea.runstate = 1;
        PitchingCard &starter = SimArea.pitchingcards[0][0];
        PLAYERDB_SetCardField(&SimArea.cards[0][1], 9, 1);
        starter.energy = 40;
        starter.role = 0;
        // Stamina 40: S = 103, tired below 51.
        starter.role |= 40u << 12;
        for (int32_t s = 15; s < GAME_ROSTER; ++s) {
            PitchingCard &c = SimArea.pitchingcards[0][s - 14];
            c.energy = uint8_t(100 + s);
            c.role = uint32_t(s < 18 ? 2 : s < 21 ? 3 : 1) << 10;
        }
    };
    auto role = [](int32_t slot) { return PLAYERDB_PitchCardField(&SimArea.pitchingcards[0][slot - 14], 62); };
    setup(8);
    ASSERT_EQ(PLAYERDB_PitchCardField(&SimArea.pitchingcards[0][0], 53), 40u);
    ASSERT_EQ(role(15), 2u);
    ASSERT_EQ(role(19), 3u);
    ASSERT_EQ(role(22), 1u);
    LINEUP_ManagerMoves();
    int32_t in = ACTOR_RosterSlot(&SimArea.actors[1]);
    EXPECT_GE(in, 18);
    EXPECT_LE(in, 20);
    EXPECT_EQ(SimArea.currentpitcher[0], in);
    EXPECT_EQ(STATS_SimHasAppeared(0, in), 1);

    for (uint32_t seed = 0; seed < 20; ++seed) {
        setup(7);
        seedrandom(seed);
        LINEUP_ManagerMoves();
        in = ACTOR_RosterSlot(&SimArea.actors[1]);
        EXPECT_TRUE(in >= 15 && in <= 17) << in;
    }

    setup(8);
    SimArea.pitchingcards[0][0].energy = 60;   // not tired
    LINEUP_ManagerMoves();
    EXPECT_EQ(ACTOR_RosterSlot(&SimArea.actors[1]), 1);
    setup(8);
    LINEUP_SideHasController = [](int32_t side) { return int32_t(side == 0); };
    LINEUP_ManagerMoves();
    EXPECT_EQ(ACTOR_RosterSlot(&SimArea.actors[1]), 1);
    LINEUP_SideHasController = [](int32_t) { return 0; };

    // With only role-0 relievers the freshest comes in.
    setup(8);
    for (int32_t s = 15; s < GAME_ROSTER; ++s) SimArea.pitchingcards[0][s - 14].role = 0;
    SimArea.pitchingcards[0][20 - 14].energy = 250;
    LINEUP_ManagerMoves();
    EXPECT_EQ(ACTOR_RosterSlot(&SimArea.actors[1]), 20);
}

TEST(Lineup, ManagerSubstitute) {
    simgame();
    SimArea.inning = 3;
    FieldActor *shortstop = &SimArea.actors[4];
    ASSERT_EQ(PLAYERDB_CardField(&SimArea.cards[0][10], 9), 4u);   // the bench's two shortstops
    ASSERT_EQ(PLAYERDB_CardField(&SimArea.cards[0][14], 9), 4u);
    LINEUP_ManagerSubstitute(shortstop);
    EXPECT_EQ(ACTOR_RosterSlot(shortstop), 4);   // field 25 below 11, no late-game chance
    PLAYERDB_SetCardField(&SimArea.cards[0][4], 25, 11);
    LINEUP_ManagerSubstitute(shortstop);
    // The bench's shortstops rate 50 above the rest; of two equal scores the
    // first slot stays, a later one needs a strictly higher score.
    EXPECT_EQ(ACTOR_RosterSlot(shortstop), 10);
    PLAYERDB_SetCardField(&SimArea.cards[0][10], 25, 11);
    PLAYERDB_SetCardField(&SimArea.cards[0][14], 15, 40);
    LINEUP_ManagerSubstitute(shortstop);
    EXPECT_EQ(ACTOR_RosterSlot(shortstop), 14);
    // Late in the game errors make a change likely: three this game give
    // 0xCCC in 32768 per call.
    simgame();
    SimArea.inning = 6;
    STATS_SetBattingRow(&SimArea.batting[0][4].record[GAMEREC_GAME], 20, 3, 0);
    int32_t changes = 0;
    for (int32_t i = 0; i < 400; ++i) {
        ACTOR_SetSideSlot(shortstop, 0, 4);
        LINEUP_ManagerSubstitute(shortstop);
        changes += ACTOR_RosterSlot(shortstop) != 4;
    }
    EXPECT_GT(changes, 10);
    EXPECT_LT(changes, 80);
    simgame();
    EXPECT_EQ(SimArea.currentpitcher[0], 1);

    LINEUP_ManagerMovesAll();   // nobody else is worn out
    for (int32_t k = 0; k < GAME_FIELDSLOTS; ++k)
        EXPECT_EQ(ACTOR_RosterSlot(&SimArea.actors[k]), k) << k;

    // A move is due on both sides: each worn-out fielder is replaced, the
    // pitchers are left to the pitching moves and everyone else stays.
    PLAYERDB_SetCardField(&SimArea.cards[0][4], 25, 11);
    PLAYERDB_SetCardField(&SimArea.cards[1][7], 25, 11);
    PLAYERDB_SetCardField(&SimArea.cards[0][1], 25, 11);
    LINEUP_ManagerMovesAll();
    EXPECT_EQ(ACTOR_RosterSlot(&SimArea.actors[4]), 10);
    EXPECT_NE(ACTOR_RosterSlot(&SimArea.actors[GAME_FIELDSLOTS + 7]), 7);
    EXPECT_EQ(ACTOR_RosterSlot(&SimArea.actors[1]), 1);
    for (int32_t k = 0; k < 2 * GAME_FIELDSLOTS; ++k) {
        if (k != 4 && k != GAME_FIELDSLOTS + 7) {
            EXPECT_EQ(ACTOR_RosterSlot(&SimArea.actors[k]), k % GAME_FIELDSLOTS) << k;
        }
    }
}
