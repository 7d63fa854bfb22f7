// MENU_Pause's entry rules and timing, and the option pages it leads to:
// the camera views, the gameplay and game options, quitting and leaving
// the program.
#include <gtest/gtest.h>

#include <set>

#include "data/options.h"
#include "menufixture.h"
#include "saves/slots.h"
#include "scene/camera.h"

namespace {

// Gathers the greyed items into a set, so a case compares a page's whole rule at once: an item
// disabled too many fails just like one too few.
std::set<int32_t> disabled(const MenuPage &page) {
    std::set<int32_t> out;
    for (int32_t i = 0; i < page.count; ++i)
        if (page.items[i].kind & MENU_DISABLED) out.insert(i);
    return out;
}

// The hooks installed in SetUp capture nothing, so the values they report have to live outside the
// fixture.
int32_t Lockstep, HasPlay;

struct Pausing : MenuFixture {
    void SetUp() override {
        MenuFixture::SetUp();
        Lockstep = 0;
        HasPlay = 1;
        MenuWorld.lockstepmode = [] { return Lockstep; };
        MenuWorld.replayhasplay = [] { return HasPlay; };
        // The saved flag and the announcer option outlive a test, so they are cleared both here
        // and in TearDown.
        SAVE_ClearGameSaved();
        OPTION_AnnouncerOff() = 0;
    }
    void TearDown() override {
        SAVE_ClearGameSaved();
        OPTION_AnnouncerOff() = 0;
        MenuFixture::TearDown();
    }
};

TEST_F(Pausing, TheEntryRulesFollowTheGamesSituation) {
    using S = std::set<int32_t>;
    // The four sets hold the item indexes expected to be disabled on each page; an empty set means
    // that every item can be chosen.
    struct Case {
        const char *name;
        bool network, saved, announceroff, live;
        int32_t lockstep, hasplay, contest;   // contest: 0 none, else its mode
        S pause, gameplay, gameoptions, quit;
    } cases[] = {
        {"one machine, live, nothing recorded", false, false, false, true, 0, 0, 0, {0, 1, 2, 9}, {}, {3, 4}, {1, 2, 4}},
        {"one machine, between plays, saved", false, true, false, false, 0, 1, 0, {2}, {}, {3, 4}, {3, 4, 5}},
        {"network, live, lockstep 2", true, false, false, true, 2, 1, 0, {1, 3, 9, 11}, {0, 1, 2, 3, 5}, {3, 4}, {1, 2, 4}},
        {"network, between plays, lockstep 1", true, false, false, false, 1, 1, 0, {11}, {3, 5}, {3, 4}, {1, 2}},
        {"contest mode 1 between pitches", false, false, true, false, 0, 1, 1, {2, 3, 4, 9}, {1, 2, 4, 9, 10}, {6}, {1, 2}},
        {"contest mode 2", false, false, false, false, 0, 1, 2, {2, 3, 9}, {1, 10}, {3, 4}, {1, 2}},
    };
    for (const Case &c : cases) {
        // The previous case left the pause page open; each case has to enter through MENU_Pause
        // from a closed menu.
        MENU_CloseAll();
        // The network flag exists in both GameArea and GameLoop, and the two are kept equal here.
        GameArea.status.network = c.network;
        GameLoop.network = c.network;
        // Phase 0x0C stands for a live play and 6 for a break between plays, as the case names
        // say.
        GameArea.status.phase = c.live ? 0x0C : 6;
        GameArea.status.contest = c.contest != 0;
        GameArea.contestblock.state.mode = uint8_t(c.contest);
        Lockstep = c.lockstep;
        HasPlay = c.hasplay;
        if (c.saved) SAVE_SetGameSaved();
        else SAVE_ClearGameSaved();
        OPTION_AnnouncerOff() = c.announceroff;
        MENU_Pause(-1);
        ASSERT_EQ(MENU_CurrentPage(), &PausePage) << c.name;
        EXPECT_EQ(disabled(PausePage), c.pause) << c.name;
        // Only the pause page has been opened, so MENU_Pause itself must have set the items of the
        // three pages behind it.
        EXPECT_EQ(disabled(PlayOptionsPage), c.gameplay) << c.name;
        EXPECT_EQ(disabled(GameOptionsPage), c.gameoptions) << c.name;
        EXPECT_EQ(disabled(QuitPage), c.quit) << c.name;
        EXPECT_EQ(GameArea.status.menuopen, 1);
        // The highlight starts on the first item that is not disabled: with {0, 1, 2, 9} disabled
        // that is item 3, with {11} it is item 0.
        int32_t first = 0;
        while (c.pause.count(first)) ++first;
        EXPECT_EQ(PausePage.selected, first) << c.name;
    }
    GameArea.status.network = 0;
    GameLoop.network = 0;
    GameArea.status.contest = 0;
}

TEST_F(Pausing, APauseWhileTheBallFliesOpensAsItLandsAndADemoNeverPauses) {
    // With the ball in flight MENU_Pause only leaves a request, and the first MENU_Tick after the
    // flag drops opens the page.
    GameArea.status.ballphysics = 1;
    MENU_Pause(0);
    EXPECT_FALSE(MENU_IsOpen());
    ticks(5);
    EXPECT_FALSE(MENU_IsOpen());
    GameArea.status.ballphysics = 0;
    MENU_Tick();
    EXPECT_EQ(MENU_CurrentPage(), &PausePage);
    // The request must be used up by the opening, or it could open the page again after it is
    // closed.
    EXPECT_EQ(MenuState.pauseRequested, 0);
    MENU_CloseAll();
    GameArea.status.demo = 1;
    MENU_Pause(0);
    // The tick shows that a demo drops the pause altogether instead of putting it off as a flying
    // ball does.
    MENU_Tick();
    EXPECT_FALSE(MENU_IsOpen());
    EXPECT_EQ(GameArea.status.menuopen, 0);
}

TEST_F(Pausing, TheViewPageSwitchesTheCameraAsTheHighlightMoves) {
    CAMERA_SetView(2, 1);
    MENU_Pause(0);
    PausePage.selected = 4;   // the slot-1 view page
    press(MB_SELECT);
    ASSERT_EQ(MENU_CurrentPage(), &ViewPageSlot1);
    EXPECT_EQ(ViewPageSlot1.selected, 0);   // value 2 is the first item's
    // Holding the button and ticking once puts exactly one tick between the input and the checks.
    // Up from item 0 wraps to item 3, whose view value is 4.
    hold(0, MB_UP);
    MENU_Tick();
    EXPECT_EQ(ViewPageSlot1.selected, 3);
    EXPECT_EQ(CAMERA_GetViewChoice(1), 4);   // in the same tick
    EXPECT_EQ(GameSetupBlock.cameraview[1], 4);
    hold(0, 0);
    MENU_Tick();
    press(MB_ENTER);
    EXPECT_EQ(MENU_CurrentPage(), &PausePage);
}

TEST_F(Pausing, AGameplayOptionShowsTheMatchingPresetInTheSameTick) {
    // Starting from a known preset makes the later change to custom visible.
    OPTIONS_ApplyPreset(0);
    ASSERT_EQ(GameSetupBlock.preset, 0);
    open(&PlayOptionsPage);
    MENU_Tick();
    PlayOptionsPage.selected = 5;   // game speed, bits 6-7
    const uint32_t before = GameSetupBlock.options;
    press(MB_RIGHT);
    EXPECT_NE(GameSetupBlock.options, before);
    // The speed field is masked out on both sides: 0xC0 covers bits 6 and 7, so a step that
    // carried into a neighbouring option would fail here.
    EXPECT_EQ(GameSetupBlock.options & ~0xC0u, before & ~0xC0u);   // the other bits stay
    EXPECT_EQ(GameSetupBlock.preset, OPTIONS_CUSTOM);
    EXPECT_EQ(MenuOptions.preset, OPTIONS_CUSTOM);
    // Choosing a preset replaces the bits.
    PlayOptionsPage.selected = 0;
    press(MB_RIGHT);   // custom wraps to preset 0
    EXPECT_EQ(GameSetupBlock.preset, 0);
    EXPECT_EQ(GameSetupBlock.options, OptionPresetTable[0].options);
    // The page's own copy is unpacked again as well. The shift is done before the mask, so option
    // bits of 0x80 give a field value of 2.
    EXPECT_EQ(MenuOptions.fields[4], int32_t(OptionPresetTable[0].options >> 6 & 3));
}

TEST_F(Pausing, TheGameOptionsAreAppliedOnlyForALocalOwner) {
    OPTION_ContestOption() = 0;
    OPTION_BattingInterface() = 0;
    open(&GameOptionsPage);
    MENU_Tick();
    // Taken just before the press, so that the difference below counts only the events which the
    // press caused.
    const uint32_t events = AUDIO_EventCount;
    press(MB_RIGHT);   // item 0
    EXPECT_EQ(OPTION_ContestOption(), 1);
    EXPECT_EQ(AUDIO_LastEvent, 1021);   // 1020, 1022, then 1021
    EXPECT_GE(AUDIO_EventCount - events, 3u);
    // The owner at the other machine: item 0 falls back, item 2 is kept.
    GameLoop.network = GameArea.status.network = 1;
    MenuState.owner = 0;
    // A step left would move the option away from 1; finding 1 afterwards shows that the change
    // was not applied.
    press(MB_LEFT);
    EXPECT_EQ(OPTION_ContestOption(), 1);
    GameOptionsPage.selected = 2;
    press(MB_RIGHT);
    EXPECT_EQ(OPTION_BattingInterface(), 1);
    GameLoop.network = GameArea.status.network = 0;
}

TEST_F(Pausing, QuittingKeepsOrDropsTheInterruptedGame) {
    // The saved flag reads the other way round from what one may expect: discarding through item 5
    // sets it, while keeping through item 4 leaves it clear, so that the end of the game still has
    // something to store.
    struct Case { bool discard; int32_t saved; } cases[] = {{false, 0}, {true, 1}};
    for (const Case &c : cases) {
        SAVE_ClearGameSaved();
        // The case before left runstate at 4, so a running game has to be set up again.
        GameArea.status.runstate = 1;
        GameArea.status.phase = 6;   // between plays: keeping the game is offered
        MENU_Pause(0);
        PausePage.selected = 10;
        press(MB_SELECT);
        ASSERT_EQ(MENU_CurrentPage(), &QuitPage);
        EXPECT_EQ(QuitPage.selected, 3);   // not saved: the keep-playing entry
        QuitPage.selected = int8_t(c.discard ? 5 : 4);
        press(MB_SELECT);
        EXPECT_FALSE(MENU_IsOpen());
        EXPECT_EQ(GameArea.status.runstate, 4);
        EXPECT_EQ(GameArea.status.menuopen, 0);
        EXPECT_EQ(SAVE_IsGameSaved(), c.saved) << c.discard;
    }
}

TEST_F(Pausing, ExitToDesktopEndsTheProgramCleanly) {
    // The statement runs in a child process, so the exit does not end the test program and none of
    // the menu changes reach later tests.
    EXPECT_EXIT(
        {
            MENU_Pause(0);
            MENU_OpenPage(&ExitPage);
            MenuState.firstTick = 1;
            MENU_Tick();
            ExitPage.selected = 3;
            press(MB_SELECT);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
