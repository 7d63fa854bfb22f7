// Defensive alignments: the move tables, the automatic choices by batter
// and situation, setting the rows into the fielders' spots, and the
// changes in the field (substitutions through the line-up rules, swaps).
#include <gtest/gtest.h>

#include <vector>

#include "ballgame/actorsvc.h"
#include "ballgame/align.h"
#include "ballgame/batting.h"
#include "ballgame/manager.h"
#include "fieldfixture.h"

namespace {

TEST(AlignTables, InfieldMovesStayInTheirGroupAndLeadBack) {
    for (int32_t g : {ALIGNIF_NORMAL, ALIGNIF_DOUBLEPLAY, ALIGNIF_LINES, ALIGNIF_DRAWNIN}) {
        for (int32_t d = 0; d < 4; ++d) {
            int32_t row = ALIGN_InfieldMove(g, d);
            EXPECT_EQ(row, g + 1 + d);
            EXPECT_EQ(ALIGN_InfieldMove(row, (d + 2) % 4), g) << "back from " << row;
        }
        for (int32_t k = 0; k < 5; ++k)
            for (int32_t d = 0; d < 4; ++d) {
                int32_t to = ALIGN_InfieldMove(g + k, d);
                EXPECT_GE(to, g);
                EXPECT_LE(to, g + 4);
            }
    }
    // The defaults move as row 0; a bad row or direction goes nowhere.
    EXPECT_EQ(ALIGN_InfieldMove(21, ALIGN_DEEPER), 2);
    EXPECT_EQ(ALIGN_InfieldMove(22, ALIGN_DEEPER), 22);
    EXPECT_EQ(ALIGN_InfieldMove(3, 4), 3);
    EXPECT_EQ(ALIGN_InfieldMove(-1, 0), -1);
}

TEST(AlignTables, OutfieldMovesFollowTheGrid) {
    struct Case { int32_t row, dir, to; } cases[] = {
        {0, ALIGN_TOTHIRD, 1}, {0, ALIGN_DEEPER, 2}, {0, ALIGN_TOFIRST, 3}, {0, ALIGN_SHALLOWER, 4},
        {8, ALIGN_DEEPER, 8},  {8, ALIGN_SHALLOWER, 2}, {15, ALIGN_DEEPER, 12}, {11, ALIGN_SHALLOWER, 14},
        {16, ALIGN_DEEPER, 16},   // the ball-in-play set has no moves
        {18, ALIGN_TOFIRST, 3},   // a default moves as row 0
        {19, ALIGN_DEEPER, 19}, {4, -1, 4},
    };
    for (const Case &c : cases) EXPECT_EQ(ALIGN_OutfieldMove(c.row, c.dir), c.to) << c.row << " " << c.dir;
    for (int32_t r = 0; r < 16; ++r)
        for (int32_t d = 0; d < 4; ++d) EXPECT_LT(ALIGN_OutfieldMove(r, d), 16);
    EXPECT_EQ(ALIGN_InfieldRow(22), nullptr);
    EXPECT_EQ(ALIGN_OutfieldRow(-1), nullptr);
    EXPECT_EQ(ALIGN_OutfieldRow(16)[0][0], -1962);
}

TEST(AlignChoice, OutfieldByTheBattersHandAndPower) {
    struct Case { int32_t lefty, power, row; } cases[] = {
        {0, 128, 1}, {0, 150, 1}, {0, 151, 7}, {0, 221, 7},   // two steps deeper: 7 is the deepest there
        {0, 79, 5},  {0, 39, 13},
        {1, 128, 3}, {1, 221, 9}, {1, 79, 11}, {1, 39, 14},
    };
    for (const Case &c : cases) {
        AlignSituation s{};
        s.lefty = c.lefty;
        s.power = c.power;
        EXPECT_EQ(ALIGN_ChooseOutfield(&s), c.row) << c.lefty << " " << c.power;
    }
}

TEST(AlignChoice, InfieldByTheBatterAndTheRunners) {
    struct Case {
        const char *what;
        int32_t lefty, power, control, contact, bunter, runner, speed, outs, row;
    } cases[] = {
        {"plain", 0, 128, 128, 128, 0, 0, 0, 0, 0},
        {"power hitter deeper", 0, 200, 128, 128, 0, 0, 0, 0, 2},
        {"weak hitter shallower", 0, 90, 128, 128, 0, 0, 0, 0, 4},
        {"double-play depth", 0, 128, 128, 128, 0, 1, 0, 1, 5},
        {"two outs: normal depth", 0, 128, 128, 128, 0, 1, 0, 2, 0},
        {"fast runner: towards first, nothing more", 1, 128, 128, 32, 1, 1, 64, 0, 8},
        {"fast runner, right-handed bunter: back towards third", 0, 128, 128, 96, 1, 1, 64, 0, 5},
        {"slow runner, no contact: towards third", 0, 128, 128, 40, 0, 1, 32, 0, 6},
        {"left-handed bunter: towards first", 1, 128, 128, 96, 1, 0, 0, 0, 3},
        {"contact 2 without a bunt: straight", 0, 128, 128, 64, 0, 0, 0, 0, 0},
        {"deep and towards first", 1, 200, 128, 40, 0, 0, 0, 0, 3},
    };
    for (const Case &c : cases) {
        AlignSituation s{c.lefty, c.power, c.control, c.contact, c.bunter, c.runner, c.speed, c.outs};
        EXPECT_EQ(ALIGN_ChooseInfield(&s), c.row) << c.what;
    }
}

struct AlignTest : FieldTest {
    static inline std::vector<int32_t> Calls;
    CpuMgrLineup saved = CpuMgrHooks;
    void SetUp() override {
        FieldTest::SetUp();
        GameArea.status.battingside = 1;   // side 0 fields
        Calls.clear();
        // The line-up rules' stand-in: records the call and makes the change.
        CpuMgrHooks.substitute = [](int32_t side, int32_t slot, int32_t roster) {
            Calls.push_back(side * 10000 + slot * 100 + roster);
            FieldActor *a = &GameArea.actors[side * GAME_FIELDSLOTS + slot];
            ACTOR_SetSideSlot(a, side, roster);
            return 1;
        };
    }
    void TearDown() override {
        CpuMgrHooks = saved;
        FieldTest::TearDown();
    }
    static bool at(const int32_t *p, const int16_t q[2]) { return p[0] == q[0] && p[1] == 0 && p[2] == q[1]; }
};

TEST_F(AlignTest, TheDefaultRowsFollowTheBattingSide) {
    GameState &g = GameArea;
    g.status.battingside = 0;
    ALIGN_SetInfield(ALIGNIF_DEFAULT);
    EXPECT_EQ(ALIGN_InfieldNow(), 21);
    for (int32_t k = 0; k < 4; ++k) EXPECT_TRUE(at(g.homepositions[2 + k], ALIGN_InfieldRow(0)[k]));
    ALIGN_SetOutfield(ALIGNOF_DEFAULT, 0, 1);
    EXPECT_EQ(ALIGN_OutfieldNow(), 18);
    g.status.battingside = 1;
    ALIGN_SetInfield(ALIGNIF_DEFAULT);
    ALIGN_SetOutfield(ALIGNOF_DEFAULT, 0, 1);
    EXPECT_EQ(ALIGN_InfieldNow(), 20);
    EXPECT_EQ(ALIGN_OutfieldNow(), 17);
    for (int32_t k = 0; k < 3; ++k) EXPECT_TRUE(at(g.homepositions[6 + k], ALIGN_OutfieldRow(0)[k]));
}

TEST_F(AlignTest, ARowGoesIntoTheSpotsAndSendsTheFielders) {
    GameState &g = GameArea;
    ALIGN_SetInfield(ALIGNIF_DRAWNIN);
    EXPECT_EQ(ALIGN_InfieldNow(), 15);
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_TRUE(at(g.homepositions[2 + k], ALIGN_InfieldRow(15)[k]));
        EXPECT_TRUE(at(actor(2 + k).moveTarget, ALIGN_InfieldRow(15)[k])) << "fielder " << 2 + k;
    }
    // The outfield with hurry: the order runs at the top speed and the
    // override is gone once it is given; without the store flag the stored
    // row stays.
    ALIGN_SetOutfield(5, 0, 1);
    ALIGN_SetOutfield(ALIGNOF_INPLAY, 1, 0);
    EXPECT_EQ(ALIGN_OutfieldNow(), 5);
    for (int32_t k = 0; k < 3; ++k) {
        FieldActor &f = actor(6 + k);
        EXPECT_TRUE(at(f.moveTarget, ALIGN_OutfieldRow(16)[k]));
        EXPECT_EQ(f.flagsB & ACTB_SPEEDOVERRIDE, 0u);
    }
    int32_t fast = actor(7).runSpeed;
    ALIGN_SetOutfield(-1, 0, 0);   // back to the stored row at the usual pace
    EXPECT_TRUE(at(actor(7).moveTarget, ALIGN_OutfieldRow(5)[1]));
    EXPECT_GT(fast, actor(7).runSpeed);
    // Rows outside the tables change nothing.
    ALIGN_SetInfield(22);
    ALIGN_SetOutfield(19, 0, 1);
    EXPECT_EQ(ALIGN_InfieldNow(), 15);
    EXPECT_EQ(ALIGN_OutfieldNow(), 5);
}

TEST_F(AlignTest, TheAutomaticChoicesReadTheLiveBatter) {
    GameState &g = GameArea;
    PlayerCard &c = g.cards[1][0];   // the batter, actor 10
    PLAYERDB_SetCardField(&c, 17, 90);   // power 231 scaled
    PLAYERDB_SetCardField(&c, 16, 50);
    PLAYERDB_SetCardField(&c, 15, 50);
    PLAYERDB_SetCardField(&c, 7, 1);     // bats left
    ALIGN_AutoOutfield(1);
    EXPECT_EQ(ALIGN_OutfieldNow(), 9);
    ALIGN_AutoInfield(1);
    EXPECT_EQ(ALIGN_InfieldNow(), 2);
    FieldActor &r = actor(12);           // a runner on first, nobody out
    ACTOR_Place(&r, g.basespots[1], 159, 0);
    r.standBase = 1;
    g.runners[1] = GAME_ActorOffset(&r);
    ALIGN_AutoInfield(0);                // without apply: the stored row again
    EXPECT_EQ(ALIGN_InfieldNow(), 2);
    ALIGN_AutoInfield(1);
    EXPECT_EQ(ALIGN_InfieldNow(), 7);
}

TEST_F(AlignTest, SubstitutionGoesThroughTheLineUpRulesAndRefusesBadSlots) {
    GameState &g = GameArea;
    g.status.playercount[0] = 20;
    g.rosterids[0][15] = 821;
    FieldActor &p = actor(1);
    // Already there: nothing, and the rules are not asked.
    EXPECT_EQ(ALIGN_Substitute(0, 1, 1), 0);
    EXPECT_TRUE(Calls.empty());
    // Roster slots that name no player, bad sides and places: the manager's
    // flagged fallback (slot + 256) among them.
    const int32_t bad[][3] = {{0, 1, 256 + 12}, {0, 1, -1}, {0, 1, 25}, {0, 1, 20}, {0, 1, 15},
                              {2, 1, 12},       {-1, 1, 12}, {0, 10, 12}, {0, -1, 12}};
    for (const auto &b : bad) EXPECT_EQ(ALIGN_Substitute(b[0], b[1], b[2]), 0) << b[0] << " " << b[1] << " " << b[2];
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(ACTOR_RosterSlot(&p), 1);
    // A real change: through the rules, then the card, reach bits and build.
    g.cards[0][12].w[3] |= 99u << 14;   // the reach rating
    PLAYERDB_SetCardField(&g.cards[0][12], 4, 80);
    int32_t height = p.anim.heightScale;
    EXPECT_EQ(ALIGN_Substitute(0, 1, 12), 1);
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0], 112);
    EXPECT_EQ(ACTOR_RosterSlot(&p), 12);
    EXPECT_EQ(p.card, uint32_t(reinterpret_cast<uint8_t *>(&g.cards[0][12]) - reinterpret_cast<uint8_t *>(&g)));
    EXPECT_EQ(p.flagsA >> ACTA_REACHSHIFT & 7, 4u);   // 7 - 255 / 64
    EXPECT_NE(p.anim.heightScale, height);
    // Without the line-up rules the change is made here.
    CpuMgrHooks.substitute = nullptr;
    EXPECT_EQ(ALIGN_PutInPlayer(0, 1, 13), 1);
    EXPECT_EQ(ACTOR_RosterSlot(&p), 13);
}

TEST_F(AlignTest, ANewBatterIsPutInTheBoxAndTheAlignmentsRedone) {
    GameState &g = GameArea;
    PLAYERDB_SetCardField(&g.cards[1][13], 17, 99);   // a slugger, right-handed
    batter().action = BAT_READY;
    ALIGN_SetOutfield(0, 0, 1);
    EXPECT_EQ(ALIGN_Substitute(1, 0, 13), 1);
    EXPECT_EQ(ACTOR_RosterSlot(&batter()), 13);
    EXPECT_TRUE(batter().action & (BAT_COMINGUP | BAT_SETUP)) << batter().action;   // in the box again
    EXPECT_EQ(ALIGN_OutfieldNow(), 7);
    // A fielder's change moves no alignment.
    EXPECT_EQ(ALIGN_Substitute(0, 6, 14), 1);
    EXPECT_EQ(ALIGN_OutfieldNow(), 7);
}

TEST_F(AlignTest, SwappedPlayersKeepTheirPlacesFiguresAndBattingSpots) {
    GameState &g = GameArea;
    for (int32_t i = 0; i < 9; ++i) g.battingorder[0][i] = uint8_t(i);
    FieldActor &x = actor(2), &y = actor(5);
    g.controllers[0].actor = GAME_ActorOffset(&x);
    x.controller = 1;
    uint32_t xplayer = x.anim.player, yplayer = y.anim.player, xjoints = x.anim.jointAngles;
    ALIGN_SwapPositions(0, 2, 5);
    // The third baseman's record now stands in slot 2 and walks to the
    // first baseman's spot; each record keeps its own figure number.
    EXPECT_EQ(ACTOR_RosterSlot(&x), 5);
    EXPECT_EQ(ACTOR_RosterSlot(&y), 2);
    EXPECT_EQ(x.position, 2);
    EXPECT_EQ(y.position, 5);
    EXPECT_EQ(x.anim.player, xplayer);
    EXPECT_EQ(y.anim.player, yplayer);
    EXPECT_EQ(x.anim.jointAngles, xjoints);
    EXPECT_EQ(g.controllers[0].actor, GAME_ActorOffset(&y));
    EXPECT_EQ(y.controller, 1u);
    EXPECT_EQ(x.moveTarget[0], FieldSpots[2][0]);
    EXPECT_EQ(x.moveTarget[2], FieldSpots[2][2]);
    EXPECT_EQ(y.moveTarget[0], FieldSpots[5][0]);
    EXPECT_EQ(g.battingorder[0][2], 5);
    EXPECT_EQ(g.battingorder[0][5], 2);
    EXPECT_EQ(x.card, uint32_t(reinterpret_cast<uint8_t *>(&g.cards[0][5]) - reinterpret_cast<uint8_t *>(&g)));
    // Batting-order entries by roster slot; a player not on the field
    // changes nothing.
    ALIGN_SwapBattingOrder(0, 5, 7);   // the players in slots 2 (batting sixth) and 7 (eighth)
    EXPECT_EQ(g.battingorder[0][5], 7);
    EXPECT_EQ(g.battingorder[0][7], 2);
    ALIGN_SwapBattingOrder(0, 5, 20);
    EXPECT_EQ(g.battingorder[0][5], 7);
    ALIGN_SwapPositions(0, 2, 10);
    ALIGN_SwapPositions(3, 2, 5);
    EXPECT_EQ(ACTOR_RosterSlot(&x), 5);
}

TEST_F(AlignTest, TheMenusOpenOnlyForAControllerOfTheirSide) {
    GameState &g = GameArea;
    ALIGN_CloseMenus();
    ALIGN_Menu();
    RUNMENU_Menu();
    EXPECT_EQ(g.status.alignmenu[0], ALIGN_MENUCLOSED);
    EXPECT_EQ(g.status.alignmenu[1], ALIGN_MENUCLOSED);
    // Controller 2 plays the fielding side and holds the menu open, pressing
    // "infield deeper" and "double-play depth".
    static int32_t presses;
    presses = 0;
    auto savedtest = ALIGN_ControllerTest;
    ALIGN_ControllerTest = [](int32_t c, int32_t cond) {
        if (c != 2) return 0;
        if (cond == 7) return 1;
        if (cond == 18 || cond == 13) return ++presses, 1;
        return 0;
    };
    memset(g.status.controllersides, 2, sizeof g.status.controllersides);
    g.status.controllersides[2] = 0;
    ALIGN_SetInfield(0);
    ALIGN_Menu();
    EXPECT_EQ(g.status.alignmenu[0], 2);
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(ALIGN_InfieldNow(), 5);   // deeper from 0, then the group's straight row
    ALIGN_ControllerTest = [](int32_t, int32_t) { return 0; };
    ALIGN_Menu();
    EXPECT_EQ(g.status.alignmenu[0], ALIGN_MENUCLOSED);
    ALIGN_ControllerTest = savedtest;
}

}  // namespace
