// The situation panel: it loads and stores the game on every tick, keeps
// runners where they are and stores the pitcher's energy and the
// half-inning's counts in their ranges.
#include <gtest/gtest.h>

#include "ballgame/atbat.h"
#include "menufixture.h"

namespace {

struct SituationPanel : MenuFixture {
    void SetUp() override {
        MenuFixture::SetUp();
        GameStatus &s = GameArea.status;
        s.inning = 3;
        s.battingside = 1;
        // Rows and slots are shifted against each other so that mixing them up shows: row 4 holds
        // slot 6, and row 8 wraps to slot 0.
        for (int32_t i = 0; i < GAME_FIELDSLOTS; ++i) GameArea.battingorder[1][i] = uint8_t((i + 2) % 10);
        // Packs the side into bit 15 and the slot from bit 16 up: actor 13 is side 1, slot 3,
        // which gives 0x38000.
        for (int32_t k = 0; k < 20; ++k) GameArea.actors[k].status = uint32_t(k / 10) << 15 | uint32_t(k % 10) << 16;
        MENU_Pause(0);
        SITPAGE_Open();
        MENU_Tick();
    }
    // Side 1's actors start at 10, so batter(4) is actor 16.
    static FieldActor *batter(int32_t row) { return &GameArea.actors[10 + GameArea.battingorder[1][row]]; }
};

TEST_F(SituationPanel, ASliderChangesTheGameAtOnceAndTheGameShowsOnTheNextTick) {
    ASSERT_EQ(MENU_CurrentPage(), &SituationPage);
    EXPECT_EQ(Situation.inning, 3);
    press(MB_RIGHT);
    EXPECT_EQ(GameArea.status.inning, 4);
    // A change made by the game itself must reach the panel. If the panel stored its old copy
    // before loading, the 2 would be lost.
    GameArea.status.outs = 2;
    MENU_Tick();
    EXPECT_EQ(Situation.outs, 2);
    SituationPage.selected = 1;
    press(MB_RIGHT);   // at the maximum already
    EXPECT_EQ(GameArea.status.outs, 2);
    SituationPage.selected = 4;
    // This button sends a slider to its maximum, here 100 runs, and MB_SELECT sends it to its
    // minimum.
    press(MB_SELECT2);
    EXPECT_EQ(GameArea.status.runs[1], 100);
}

TEST_F(SituationPanel, RunnersStayWhereTheyAreAndEmptyBasesStayEmpty) {
    // The runners are placed while the panel is closed, so that it has to load them when it opens.
    MENU_CloseAll();
    GameArea.runners[1] = GAME_ActorOffset(batter(4));
    GameArea.runners[3] = GAME_ActorOffset(batter(7));
    MENU_Pause(0);
    SITPAGE_Open();
    ticks(5);
    EXPECT_EQ(GameArea.runners[1], GAME_ActorOffset(batter(4)));
    EXPECT_EQ(GameArea.runners[2], 0u);
    EXPECT_EQ(GameArea.runners[3], GAME_ActorOffset(batter(7)));
    EXPECT_EQ(batter(7)->base, 3);
    EXPECT_EQ(batter(7)->onbase, 1);
    // Row 10 means no runner. The rows count from first base, so index 1 belongs to the empty
    // runners[2].
    EXPECT_EQ(Situation.runnerrows[1], 10);
}

TEST_F(SituationPanel, EnduranceAndTheHalfInningsCountsAreStoredInRange) {
    FieldActor *pitcher = &GameArea.actors[0];
    GameArea.roles.pitcher = GAME_ActorOffset(pitcher);
    PitchingCard *card = ATBAT_PitcherCard();
    ASSERT_NE(card, nullptr);
    card->energy = 128;
    SituationPage.selected = 6;
    press(MB_SELECT);
    ASSERT_EQ(MENU_CurrentPage(), &PitcherSituationPage);
    // The byte is shown as a percentage, rounded down: 12800 / 255 gives 50.
    EXPECT_EQ(Situation.endurance, 128 * 100 / 255);
    struct Case { int32_t item; uint32_t button; } cases[] = {{1, MB_SELECT2}, {2, MB_SELECT2}, {3, MB_SELECT2}};
    for (const Case &c : cases) {
        PitcherSituationPage.selected = int8_t(c.item);
        press(c.button);
    }
    EXPECT_EQ(card->energy, 255);
    EXPECT_EQ(GameArea.status.halfhits, 255);   // the slider's 500 kept in the byte
    // The half-inning's runs are kept as a difference modulo 256, so a starting value above the
    // total is valid: 0 less 1 reads as 255.
    EXPECT_EQ(uint8_t(GameArea.totals[1][0] - GameArea.status.halfstartruns), 255);
    PitcherSituationPage.selected = 1;
    press(MB_SELECT);
    EXPECT_EQ(card->energy, 0);
}

TEST_F(SituationPanel, CtrlF12OnThePausePageOpensItOnOneMachineOnly) {
    MENU_CloseAll();
    for (bool network : {false, true}) {
        GameArea.status.network = network;
        MENU_Pause(0);
        // Ctrl and F12 are down together for one tick and released for the next, so the check also
        // shows that the page stays after the release.
        KeyStates[0x1D] = KeyStates[0x58] = 1;
        MENU_Tick();
        KeyStates[0x1D] = KeyStates[0x58] = 0;
        MENU_Tick();
        EXPECT_EQ(MENU_CurrentPage(), network ? &PausePage : &SituationPage) << network;
        MENU_CloseAll();
    }
    GameArea.status.network = 0;
}

}  // namespace
