// The graphics options page: the working copy applied at once, the
// presets, the items the driver offers, a remote owner's change taken
// back, and the display-mode list.
#include <gtest/gtest.h>

#include "menufixture.h"
#include "scene/scene.h"

namespace {


// Drives the graphics options page and its display-mode list through the pause menu, against a
// stubbed driver. The stub lambdas capture nothing, so they share these globals with the tests:
// Modes and Current are what the driver reports, and Switched records the mode asked for, -1 until
// then. The tests press buttons and compare the stored settings, and in places the working copy,
// with what they expect.
int32_t Modes, Current, Switched;

struct Graphics : MenuFixture {
    void SetUp() override {
        MenuFixture::SetUp();
        for (uint32_t &g : GameSetupBlock.graphics) g = 0;
        Modes = 3;
        Current = 1;
        Switched = -1;
        MenuWorld.driverkind = [] { return 4; };
        MenuWorld.modecount = [] { return Modes; };
        MenuWorld.modesize = [](int32_t i, int32_t *w, int32_t *h, int32_t *d) {
            *w = 320 + 80 * i;
            *h = 200 + 60 * i;
            *d = 16;
        };
        MenuWorld.currentmode = [] { return Current; };
        MenuWorld.setmode = [](int32_t m) { Switched = m; return 1; };
        // The stubs come first, because MENU_Pause settles from the driver kind which graphics
        // items are disabled. Item 8 of the pause page leads to the graphics options.
        MENU_Pause(0);
        PausePage.selected = 8;
        press(MB_SELECT);
    }
};

TEST_F(Graphics, AChoiceIsAppliedInTheSameTick) {
    ASSERT_EQ(MENU_CurrentPage(), &GraphicsOptionsPage);
    std::memset(SceneHeadDirty, 0, 20);
    GraphicsOptionsPage.selected = 1;
    // One tick with the button held instead of press(), whose second tick would hide a change
    // applied a tick late.
    hold(0, MB_RIGHT);
    MENU_Tick();
    EXPECT_EQ(GameSetupBlock.graphics[GFX_PLAYERDETAIL], 1u);
    EXPECT_EQ(SceneHeadDirty[0], 1);   // every head is made again
    hold(0, 0);
    MENU_Tick();
}

TEST_F(Graphics, ThePresetsSetAllSixValues) {
    struct Case { int32_t item; uint32_t values[6]; } cases[] = {
        {8, {0, 0, 0, 1, 1, 0}}, {9, {1, 1, 1, 1, 1, 1}}, {10, {2, 1, 1, 1, 1, 1}},
    };
    for (const Case &c : cases) {
        GraphicsOptionsPage.selected = int8_t(c.item);
        press(MB_SELECT);
        // Lists the settings in the order of a case's values. Items 9 and 10 differ in player
        // detail alone, 1 against 2.
        const int32_t fields[6] = {GFX_PLAYERDETAIL, GFX_SHADOWDETAIL, GFX_SKYDETAIL,
                                   GFX_LINEDOUBLE, GFX_FILTERING, GFX_BALLTRAIL};
        for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(GameSetupBlock.graphics[fields[i]], c.values[i]) << c.item << " " << i;
        EXPECT_EQ(GfxWorking.playerdetail, int32_t(c.values[0]));
    }
}

TEST_F(Graphics, TheDriverDecidesWhichItemsShowAndSkyDetailNeverDoes) {
    auto hidden = [] {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < GraphicsOptionsPage.count; ++i)
            if (GraphicsOptionsPage.items[i].kind & MENU_DISABLED) out.push_back(i);
        return out;
    };
    EXPECT_EQ(hidden(), (std::vector<int32_t>{3, 5}));   // the software rasteriser: no filtering
    MENU_CloseAll();
    MenuWorld.driverkind = [] { return 1; };
    MENU_Pause(0);
    EXPECT_EQ(hidden(), (std::vector<int32_t>{3, 4}));   // hardware: no line doubling
}

TEST_F(Graphics, ARemoteOwnersChangeIsTakenBack) {
    GameLoop.network = GameArea.status.network = 1;
    MenuState.owner = 0;   // the other machine's controller
    GraphicsOptionsPage.selected = 1;
    press(MB_RIGHT);
    press(MB_SELECT2);   // a preset? no: item 1 is a choice
    EXPECT_EQ(GameSetupBlock.graphics[GFX_PLAYERDETAIL], 0u);
    EXPECT_EQ(GfxWorking.playerdetail, 0);
    // This preset stores 2 for player detail when it takes effect, so a 0 afterwards shows that it
    // did not stay.
    GraphicsOptionsPage.selected = 10;
    press(MB_SELECT);
    EXPECT_EQ(GameSetupBlock.graphics[GFX_PLAYERDETAIL], 0u);
    GameLoop.network = GameArea.status.network = 0;
}

TEST_F(Graphics, TheModeListFillsAtMostFifteenEntriesAndHighlightsTheCurrentMode) {
    // The list holds up to 15 modes behind one entry that is not a mode, hence the + 1 in the
    // counts and the selection: current mode 14 is item 15. Of 40 modes, 15 are listed.
    struct Case { int32_t modes, current, shown; } cases[] = {{3, 1, 3}, {15, 14, 15}, {40, 2, 15}};
    for (const Case &c : cases) {
        Modes = c.modes;
        Current = c.current;
        MENU_CloseAll();
        MENU_Pause(0);
        PausePage.selected = 8;
        press(MB_SELECT);
        GraphicsOptionsPage.selected = 0;
        press(MB_SELECT);
        ASSERT_EQ(MENU_CurrentPage(), &DisplayModePage);
        EXPECT_EQ(GfxModeCount, c.shown);
        EXPECT_EQ(DisplayModePage.count, c.shown + 1);
        EXPECT_EQ(DisplayModePage.selected, c.current + 1) << c.modes;
        EXPECT_STREQ(GfxModes[0].caption, " 320x 200");
        int32_t enabled = 0;
        for (int32_t i = 0; i < DisplayModePage.count; ++i) enabled += !(DisplayModePage.items[i].kind & MENU_DISABLED);
        EXPECT_EQ(enabled, c.shown + 1);
    }
    // The last case left item 3 (mode 2) selected. Up moves to item 2, which is mode 1, and
    // selecting it switches the mode and returns to the options page.
    press(MB_UP);
    press(MB_SELECT);
    EXPECT_EQ(Switched, 1);
    EXPECT_EQ(MENU_CurrentPage(), &GraphicsOptionsPage);
}

}  // namespace
