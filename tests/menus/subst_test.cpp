#include "menus/subst.h"

#include <string>
#include <vector>

#include "ballgame/gamestats.h"
#include "data/nvram.h"
#include "data/playerdb.h"
#include "menufixture.h"

namespace {

std::vector<std::string> Calls;
int32_t WarmupAnswer;

// Home (side 0) fields and is the owner's; row r of each order plays
// position r, the pitcher in row 1. Slots 0..8 started (appeared); bench
// 9..12 position players, 13..16 pitchers, 17 a hole, 18 a pitcher who has
// appeared; 19 players.
struct Subst : MenuFixture {
    void SetUp() override {
        MenuFixture::SetUp();
        GameState &g = GameArea;
        for (int32_t side = 0; side < 2; ++side) {
            g.status.playercount[side] = 19;
            for (int32_t slot = 0; slot < GAME_ROSTER; ++slot) {
                g.rosterids[side][slot] = uint16_t(100 + slot);
                const uint32_t position = slot <= 8 ? uint32_t(slot) : slot <= 12 ? 7u : 1u;
                PLAYERDB_SetCardField(&g.cards[side][slot], 9, position);
                g.batting[side][slot].flags = slot <= 8 || slot == 18;
            }
            g.rosterids[side][17] = 821;
            PLAYERDB_SetCardField(&g.cards[side][17], 9, 1);   // a stale card under the hole
            for (int32_t k = 0; k < GAME_FIELDSLOTS; ++k) {
                ACTOR_SetSideSlot(&g.actors[side * 10 + k], side, k);
                g.actors[side * 10 + k].position = uint8_t(k);
                g.battingorder[side][k] = uint8_t(k);
            }
        }
        g.status.battingside = 1;
        g.status.battingindex[0] = 4;
        g.status.battingindex[1] = 6;
        Calls.clear();
        WarmupAnswer = 1;
        SubsLineup.substitute = [](int32_t side, int32_t position, int32_t slot) {
            Calls.push_back("sub " + std::to_string(side) + " " + std::to_string(position) + " " +
                            std::to_string(slot));
            return 1;
        };
        SubsLineup.swappositions = [](int32_t side, int32_t a, int32_t b) {
            Calls.push_back("swap " + std::to_string(side) + " " + std::to_string(a) + " " + std::to_string(b));
        };
        SubsLineup.swaporder = [](int32_t side, int32_t a, int32_t b) {
            Calls.push_back("order " + std::to_string(side) + " " + std::to_string(a) + " " + std::to_string(b));
        };
        SubsLineup.warmup = [](int32_t mode, int32_t side, int32_t slot) {
            Calls.push_back("warm " + std::to_string(mode) + " " + std::to_string(side) + " " + std::to_string(slot));
            return WarmupAnswer;
        };
    }
    void TearDown() override {
        SubsLineup = SubsLineupDefault;
        MenuFixture::TearDown();
    }
    // The page as the pause page opens it.
    static void fromPause() {
        open(&RosterPage);
        MENU_Tick();
    }
    static std::vector<int32_t> eligible() {
        std::vector<int32_t> v;
        for (int32_t slot = 0; slot < GAME_ROSTER; ++slot)
            if (SUBS_RosterRowEligible(slot)) v.push_back(slot);
        return v;
    }
    static SubstitutionStateRecord &S() { return SubstitutionState; }
};

}  // namespace

// Who may come in, by the row replaced, the side at bat, the designated
// hitter and the forced page.
TEST_F(Subst, Eligibility) {
    const std::vector<int32_t> pitchers = {13, 14, 15, 16}, fielders = {9, 10, 11, 12};
    std::vector<int32_t> both = fielders;
    both.insert(both.end(), pitchers.begin(), pitchers.end());
    std::sort(both.begin(), both.end());
    struct Case {
        const char *what;
        int32_t side, dh, forced, mode, row;
        std::vector<int32_t> slots;
    } cases[] = {
        {"fielding, the pitcher's row: a pitcher or a double switch", 0, 0, 0, SUBS_SUBSTITUTE, 1, both},
        {"at bat, the pitcher's row: a pinch hitter or a pitcher", 1, 0, 0, SUBS_SUBSTITUTE, 1, both},
        {"at bat with the designated hitter: pitchers only", 1, 1, 0, SUBS_SUBSTITUTE, 1, pitchers},
        {"fielding with the designated hitter: pitchers only", 0, 1, 0, SUBS_SUBSTITUTE, 1, pitchers},
        {"a fielder's row: fresh position players", 0, 0, 0, SUBS_SUBSTITUTE, 4, fielders},
        {"the designated hitter's row", 1, 1, 0, SUBS_SUBSTITUTE, 9, fielders},
        {"forced: fresh pitchers whatever the row", 0, 0, 1, SUBS_SUBSTITUTE, 4, pitchers},
        {"double switch, the new pitcher", 0, 0, 0, SUBS_NEWPITCHER, 1, pitchers},
        {"double switch, the leaving fielder's rows", 0, 0, 0, SUBS_OTHERFIELDER, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case &c : cases) {
        GameSetupBlock.dhflag = uint8_t(c.dh);
        GameArea.battingorder[1][9] = 9;
        S().side = uint8_t(c.side);
        S().forced = uint8_t(c.forced);
        S().mode = uint8_t(c.mode);
        S().replacedRow = c.row;
        EXPECT_EQ(eligible(), c.slots) << c.what;
    }
    // No fresh pitcher left: at bat the pitcher's row takes no pinch hitter
    // (he would leave the mound empty with nobody to fill it).
    GameSetupBlock.dhflag = 0;
    S() = {};
    S().side = 1;
    S().mode = SUBS_SUBSTITUTE;
    S().replacedRow = 1;
    for (int32_t slot = 13; slot <= 16; ++slot) GameArea.batting[1][slot].flags = 1;
    EXPECT_EQ(SUBS_HasFreshPitcher(), 0);
    EXPECT_EQ(eligible(), std::vector<int32_t>{});
}

TEST_F(Subst, MoundNeedsPitcher) {
    struct Case {
        int32_t side, dh, mode, moundslot, needs;
    } cases[] = {
        {1, 0, SUBS_LINEUP, 1, 0},        // at bat, his pitcher on the mound
        {1, 0, SUBS_LINEUP, 10, 1},       // a pinch hitter stands at the pitcher's place
        {1, 1, SUBS_LINEUP, 10, 0},       // never with the designated hitter
        {0, 0, SUBS_SUBSTITUTE, 1, 1},    // fielding, choosing a substitute, a fresh pitcher left
        {0, 0, SUBS_LINEUP, 10, 0},
    };
    for (const Case &c : cases) {
        GameSetupBlock.dhflag = uint8_t(c.dh);
        ACTOR_SetSideSlot(&GameArea.actors[c.side * 10 + 1], c.side, c.moundslot);
        S().side = uint8_t(c.side);
        S().mode = uint8_t(c.mode);
        EXPECT_EQ(SUBS_MoundNeedsPitcher(), c.needs) << c.side << " " << c.mode << " " << c.moundslot;
        ACTOR_SetSideSlot(&GameArea.actors[c.side * 10 + 1], c.side, 1);
    }
}

// Every transition of the page's modes, driven by the key words.
TEST_F(Subst, ModesByKeyWords) {
    fromPause();
    ASSERT_EQ(MENU_CurrentPage(), &RosterPage);
    EXPECT_EQ(S().side, 0);
    EXPECT_EQ(S().mode, SUBS_LINEUP);
    EXPECT_EQ(S().cursor, 4);   // the side's batter row
    EXPECT_EQ(RosterPage.legend, &SubsLineupFielding);
    struct Step {
        uint32_t key;
        int32_t mode, cursor;
        const MenuLegend *legend;
    } steps[] = {
        {0x0010, SUBS_ROSTER, 0, &SubsRosterLegend},
        {0x0010, SUBS_LINEUP, 4, &SubsLineupFielding},
        {0x0040, SUBS_SWAP, 5, &SubsSwapLegend},          // swap row 4 with the next row
        {0x0040, SUBS_LINEUP, 5, &SubsLineupFielding},    // swapped; the cursor stays
        {0x0800, SUBS_SUBSTITUTE, 9, &SubsSubstituteLegend},
        {0x0100, SUBS_LINEUP, 0, &SubsLineupFielding},    // cancel
        {0x0001, SUBS_LINEUP, 8, &SubsLineupFielding},    // up from row 0 wraps
        {0x0001 | 0x0001, SUBS_LINEUP, 7, &SubsLineupFielding},
        {0x1000, SUBS_LINEUP, 6, &SubsLineupOpponent},    // the other team, at its batter
        {0x0800, SUBS_LINEUP, 6, &SubsLineupOpponent},    // no substitution on his side
        {0x0040, SUBS_LINEUP, 6, &SubsLineupOpponent},
        {0x1000, SUBS_LINEUP, 4, &SubsLineupFielding},
    };
    for (const Step &s : steps) {
        EXPECT_EQ(SUBS_Keys(s.key), -1) << s.key;
        EXPECT_EQ(S().mode, s.mode) << s.key;
        EXPECT_EQ(S().cursor, s.cursor) << s.key;
        EXPECT_EQ(RosterPage.legend, s.legend) << s.key;
    }
    EXPECT_EQ(Calls, std::vector<std::string>{"swap 0 4 5"});
    // A plain substitution: row 2 (first base), the first fresh fielder.
    S().cursor = 2;
    SUBS_Keys(0x0800);
    SUBS_Keys(0x0002);
    EXPECT_EQ(S().cursor, 10);
    SUBS_Keys(0x0800);
    EXPECT_EQ(S().mode, SUBS_LINEUP);
    EXPECT_EQ(Calls.back(), "sub 0 2 10");
    // Menu button in modes 0 and 3 closes every page; back returns.
    EXPECT_EQ(SUBS_Keys(0x0100), 0);
    SUBS_Keys(0x0010);
    EXPECT_EQ(SUBS_Keys(0x0080), 0);
    EXPECT_EQ(MENU_CurrentPage(), nullptr);
}

// Fielding, the pitcher's row, a position player: the double switch, whose
// calls put the fielder in the old pitcher's batting row.
TEST_F(Subst, DoubleSwitch) {
    fromPause();
    S().cursor = 1;
    SUBS_Keys(0x0800);
    ASSERT_EQ(S().mode, SUBS_SUBSTITUTE);
    EXPECT_EQ(RosterPage.legend, &SubsSubstitutePitcher);
    EXPECT_EQ(S().columnPage, SUBS_StatusColumnPage());
    EXPECT_EQ(S().cursor, 9);
    SUBS_Keys(0x0800);   // the fielder coming in
    ASSERT_EQ(S().mode, SUBS_OTHERFIELDER);
    EXPECT_EQ(S().switchPlayer, 9);
    EXPECT_EQ(SUBS_NextRow(0), 2);   // the pitcher's row is passed over
    S().cursor = 6;                  // left field leaves
    SUBS_Keys(0x0800);
    ASSERT_EQ(S().mode, SUBS_NEWPITCHER);
    EXPECT_EQ(S().cursor, 13);
    SUBS_Keys(0x0002);
    EXPECT_EQ(S().cursor, 14);
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(SUBS_Keys(0x0800), 0);
    EXPECT_EQ(Calls, (std::vector<std::string>{"sub 0 6 9", "sub 0 1 14", "order 0 9 14"}));
    EXPECT_EQ(MENU_CurrentPage(), nullptr);   // every page closed, also when not forced
    EXPECT_EQ(S().switchPlayer, -1);
}

// At bat no swap; the pitcher and the designated hitter never swap.
TEST_F(Subst, SwapsRefused) {
    GameSetupBlock.dhflag = 1;
    GameArea.battingorder[0][9] = 9;
    fromPause();
    for (int32_t row : {1, 9}) {
        S().cursor = row;
        SUBS_Keys(0x0040);
        EXPECT_EQ(S().mode, SUBS_LINEUP) << row;
    }
    // In the swap mode the pitcher's and DH's rows are not offered.
    S().cursor = 0;
    SUBS_Keys(0x0040);
    ASSERT_EQ(S().mode, SUBS_SWAP);
    EXPECT_EQ(S().cursor, 2);
    EXPECT_EQ(SUBS_PrevRow(2), 8);
    SUBS_Keys(0x0100);
    GameArea.status.battingside = 0;
    S().cursor = 3;
    SUBS_Keys(0x0040);
    EXPECT_EQ(S().mode, SUBS_LINEUP);
    EXPECT_TRUE(Calls.empty());
    // A damaged order (a crafted save): a row naming no place is neither
    // replaced nor swapped, and two rows naming one place never swap.
    GameArea.status.battingside = 1;
    GameArea.battingorder[0][5] = 12;
    GameArea.battingorder[0][7] = 3;
    S().cursor = 5;
    SUBS_Keys(0x0800);
    EXPECT_EQ(S().mode, SUBS_LINEUP);
    S().cursor = 3;
    SUBS_Keys(0x0040);
    ASSERT_EQ(S().mode, SUBS_SWAP);
    EXPECT_EQ(S().cursor, 4);
    EXPECT_EQ(SUBS_LineupRowSelectable(5), 0);
    EXPECT_EQ(SUBS_LineupRowSelectable(7), 0);
    S().cursor = 7;
    SUBS_Keys(0x0040);
    EXPECT_TRUE(Calls.empty());
}

TEST_F(Subst, BullpenWarmups) {
    fromPause();
    SUBS_Keys(0x0010);   // the roster
    struct Case {
        int32_t side, slot, answer;
        bool called;
    } cases[] = {
        {0, 13, 1, true}, {0, 14, 0, true},   // refused: asked, but no sound (not seen here)
        {0, 18, 1, false},                    // has appeared
        {0, 9, 1, false},                     // not a pitcher
        {0, 17, 1, false},                    // the hole's stale card is not read
        {1, 13, 1, false},                    // the other side's bullpen
    };
    for (const Case &c : cases) {
        Calls.clear();
        S().side = uint8_t(c.side);
        S().cursor = c.slot;
        S().columnPage = 0;
        WarmupAnswer = c.answer;
        SUBS_Keys(0x0040);
        EXPECT_EQ(Calls.size(), c.called ? 1u : 0u) << c.slot;
        if (c.called) {
            EXPECT_EQ(Calls[0], "warm 2 0 " + std::to_string(c.slot));
            EXPECT_EQ(S().columnPage, SUBS_StatusColumnPage());
        }
    }
}

// Nobody to bring in: the message stands 120 ticks, keys ignored meanwhile.
TEST_F(Subst, NoSubstituteMessage) {
    fromPause();
    for (int32_t slot = 9; slot <= 12; ++slot) GameArea.batting[0][slot].flags = 1;
    S().cursor = 3;
    SUBS_Keys(0x0800);
    EXPECT_EQ(S().mode, SUBS_LINEUP);
    EXPECT_EQ(S().message, 2);
    EXPECT_EQ(S().cursor, 3);
    for (int32_t t = 0; t < SUBS_MESSAGETICKS; ++t) {
        SUBS_Keys(0x0002);
        ASSERT_EQ(S().message, 2) << t;
    }
    SUBS_Keys(0x0002);
    EXPECT_EQ(S().message, 0);
    EXPECT_EQ(S().cursor, 3);   // no key acted
    for (int32_t slot = 13; slot <= 16; ++slot) GameArea.batting[0][slot].flags = 1;
    S().cursor = 1;
    SUBS_Keys(0x0800);
    EXPECT_EQ(S().message, 1);
}

TEST_F(Subst, ScrollSplitsAndScope) {
    fromPause();
    SUBS_Keys(0x0010);
    GameArea.status.playercount[0] = 25;
    for (int32_t slot = 19; slot < 25; ++slot) GameArea.rosterids[0][slot] = uint16_t(100 + slot);
    // Roster mode, ten shown rows: the cursor kept five listed rows from the top.
    struct Case {
        int32_t cursor, before, after;
    } cases[] = {{3, 7, 0}, {12, 0, 7}, {24, 7, 7}, {22, 3, 3}, {18, 0, 13}};
    for (const Case &c : cases) {
        S().cursor = c.cursor;
        S().firstShown = c.before;
        SUBS_ScrollToCursor();
        EXPECT_EQ(S().firstShown, c.after) << c.cursor;   // the hole at 17 is a listed row
    }
    S().splitCounter = SUBS_SPLITS - 1;
    SUBS_Keys(0x2000);
    EXPECT_EQ(S().splitCounter, 0);
    struct Scope {
        int32_t type, from, to;
    } scopes[] = {{0, 0, 1}, {0, 1, 0}, {0, 2, 1}, {GAMETYPE_PLAYOFF, 1, 2}, {GAMETYPE_PLAYOFF, 2, 1}};
    for (const Scope &s : scopes) {
        GameSetupBlock.gametype = uint8_t(s.type);
        S().scope = s.from;
        SUBS_Keys(0x0400);
        EXPECT_EQ(S().scope, s.to);
    }
    S().scope = 0;
    S().mode = SUBS_LINEUP;
    SUBS_Keys(0x0200);   // the second scope key only in the roster modes
    EXPECT_EQ(S().scope, 0);
    // Columns step by four through 0..19.
    S().columnPage = 0;
    SUBS_Keys(0x0008);
    EXPECT_EQ(S().columnPage, 16);
    SUBS_Keys(0x0004);
    EXPECT_EQ(S().columnPage, 0);
}

// The game opens the page for a person's fielding side with no pitcher on
// the mound: only a substitution leaves it, and that closes it.
TEST_F(Subst, ForcedPage) {
    ACTOR_SetSideSlot(&GameArea.actors[1], 0, 10);   // a pinch hitter stayed at the pitcher's place
    MENU_OpenSubstitutions(0);
    MENU_Tick();
    ASSERT_EQ(MENU_CurrentPage(), &RosterPage);
    EXPECT_EQ(S().forced, 1);
    EXPECT_EQ(S().cursor, 0);
    EXPECT_EQ(GameArea.status.menuopen, 0);   // the game is not paused
    for (uint32_t key : {0x0080u, 0x0100u}) {
        EXPECT_EQ(SUBS_Keys(key), -1);
        EXPECT_EQ(MENU_CurrentPage(), &RosterPage);
    }
    S().cursor = 1;
    SUBS_Keys(0x0800);
    ASSERT_EQ(S().mode, SUBS_SUBSTITUTE);
    EXPECT_EQ(eligible(), (std::vector<int32_t>{13, 14, 15, 16}));
    SUBS_Keys(0x0100);   // back in mode 2 returns to the line-up, still forced
    EXPECT_EQ(S().mode, SUBS_LINEUP);
    EXPECT_EQ(S().forced, 1);
    // A fielder's row: the new pitcher takes the mound from it.
    S().cursor = 6;
    SUBS_Keys(0x0800);
    EXPECT_EQ(S().cursor, 13);
    EXPECT_EQ(SUBS_Keys(0x0800), 0);
    EXPECT_EQ(Calls, (std::vector<std::string>{"sub 0 6 13", "swap 0 6 1"}));
    EXPECT_EQ(S().forced, 0);
    EXPECT_EQ(MENU_CurrentPage(), nullptr);
}

// A line-up where no other row can be chosen: one lap, then the cursor stays.
TEST_F(Subst, RowWalksEndAfterOneLap) {
    S() = {};
    S().mode = SUBS_SWAP;
    for (int32_t row = 0; row < 9; ++row) GameArea.battingorder[0][row] = 1;
    S().replacedRow = 3;
    EXPECT_EQ(SUBS_NextRow(3), 3);
    EXPECT_EQ(SUBS_PrevRow(3), 3);
    S().mode = SUBS_SUBSTITUTE;
    for (int32_t slot = 0; slot < GAME_ROSTER; ++slot) GameArea.batting[0][slot].flags = 1;
    EXPECT_EQ(SUBS_NextRow(5), 5);
    EXPECT_EQ(SUBS_PrevRow(5), 5);
}
