// The framework's default handling by item kind and button, the walk over
// labels and disabled items, auto-repeat, the held-at-opening rule, the
// editing rules, the help box, who drives a page, and the camera keys.
#include <gtest/gtest.h>

#include "ingame/pad.h"
#include "menufixture.h"
#include "scene/camera.h"

namespace {

int32_t Value, Choice, Actions;
const char *const Texts[4] = {"a", "b", "c", "d"};
const int32_t Values[3] = {10, 20, 30};
MenuSlider Slide = {-100, 100, 5, 50, SLIDER_PLAIN, &Value};
MenuChoice Plain = {4, 0, &Choice, nullptr, Texts};
MenuChoice Mapped = {3, 0, &Choice, Values, Texts};
MenuPage Child = {1, 0, 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr, {{"child", MENU_ACTION, nullptr, nullptr}}};
MenuPage TestPage = {6, 0, 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                 {{"label", MENU_LABEL, nullptr, nullptr},
                  {"slider", MENU_SLIDER, &Slide, nullptr},
                  {"choice", MENU_CHOICE, &Plain, nullptr},
                  {"sub", MENU_SUBPAGE, &Child, nullptr},
                  {"act", MENU_ACTION, nullptr, [] { ++Actions; }},
                  {"mapped", MENU_CHOICE, &Mapped, nullptr}}};

struct Framework : MenuFixture {
    void SetUp() override {
        MenuFixture::SetUp();
        Value = 0;
        Choice = 0;
        Actions = 0;
        Plain.current = Mapped.current = 0;
        MENU_EnableItem(&TestPage, -1);
        open(&TestPage);
        MENU_Tick();
    }
    static void select(int32_t i) { TestPage.selected = int8_t(i); }
};

TEST_F(Framework, OpeningSelectsTheFirstSelectableItemAndBackAndEscapeCloseWithTheirSounds) {
    EXPECT_EQ(TestPage.selected, 1);   // the label is passed over
    struct Case { uint32_t button; int32_t item; MenuPage *after; int32_t sound; } cases[] = {
        {MB_SELECT, 3, &Child, MENU_SOUNDCHOOSE},   // a sub-page is pushed
        {MB_DOWN, 1, &TestPage, MENU_SOUNDMOVE},
        {MB_ESCAPE, 1, nullptr, MENU_SOUNDRESUME},   // closing resumes the game last
        {MB_BACK, 1, nullptr, MENU_SOUNDRESUME},     // no parent left: closes
    };
    for (const Case &c : cases) {
        open(&TestPage);
        MENU_Tick();
        select(c.item);
        press(c.button);
        EXPECT_EQ(MENU_CurrentPage(), c.after) << c.button;
        EXPECT_EQ(AUDIO_LastEvent, c.sound) << c.button;
        if (!c.after) {
            EXPECT_EQ(GameArea.status.menuopen, 0);
        }
        MENU_CloseAll();
    }
    open(&TestPage);
    select(3);
    press(MB_ENTER);
    ASSERT_EQ(MENU_CurrentPage(), &Child);
    EXPECT_EQ(Child.parent, &TestPage);
    press(MB_BACK);
    EXPECT_EQ(MENU_CurrentPage(), &TestPage);
}

TEST_F(Framework, SliderButtonsStepClampAndSetMinimumMiddleMaximum) {
    select(1);
    struct Case { uint32_t held, button; int32_t before, after; } cases[] = {
        {0, MB_RIGHT, 0, 5},          {MB_COARSE1, MB_RIGHT, 0, 50},   {MB_COARSE2, MB_LEFT, 0, -50},
        {0, MB_LEFT, -98, -100},      {MB_COARSE1, MB_RIGHT, 90, 100}, {0, MB_SELECT, 40, -100},
        {0, MB_HELP, 40, 0},          {0, MB_SELECT2, 0, 100},         {0, MB_ENTER, 0, 100},
    };
    for (const Case &c : cases) {
        Value = c.before;
        hold(0, c.held);   // the modifier first: a word of two new buttons acts as none
        MENU_Tick();
        hold(0, c.held | c.button);
        MENU_Tick();
        hold(0, 0);
        MENU_Tick();
        EXPECT_EQ(Value, c.after) << c.held << " " << c.button << " from " << c.before;
    }
    // The middle of an odd range rounds toward zero.
    MenuSlider odd = {-7, 0, 1, 1, SLIDER_PLAIN, &Value};
    MENU_SliderMiddle(&odd);
    EXPECT_EQ(Value, -3);
}

TEST_F(Framework, HalfWordSlidersKeepTheOtherHalf) {
    struct Case { uint32_t format; int32_t before; int32_t after; int32_t shown; } cases[] = {
        {SLIDER_LOWHALF, int32_t(0x1234FFFE), int32_t(0x12340003), 3},   // -2 + 5
        {SLIDER_HIGHHALF, int32_t(0xFFFE5678), int32_t(0x00035678), 3},
        {SLIDER_PLAIN, -2, 3, 3},
    };
    for (const Case &c : cases) {
        Value = c.before;
        MenuSlider s = {-100, 100, 5, 50, c.format, &Value};
        EXPECT_EQ(MENU_SliderValue(&s), -2);
        MENU_SliderUp(&s, 1);
        EXPECT_EQ(Value, c.after) << c.format;
        EXPECT_EQ(MENU_SliderValue(&s), c.shown);
    }
}

TEST_F(Framework, ChoicesWrapAndWriteTheIndexOrTheValue) {
    select(2);
    press(MB_LEFT);
    EXPECT_EQ(Choice, 3);   // from 0 back to the last
    press(MB_RIGHT);
    EXPECT_EQ(Choice, 0);
    press(MB_SELECT);
    EXPECT_EQ(Choice, 1);
    select(5);
    press(MB_RIGHT);
    EXPECT_EQ(Choice, 20);   // the value table's, current was 0 since nothing matched 1
    press(MB_RIGHT);
    press(MB_RIGHT);
    EXPECT_EQ(Choice, 10);
    // Opening finds the variable's value; a value the table lacks keeps current.
    Choice = 30;
    MENU_OpenPage(&TestPage);
    EXPECT_EQ(Mapped.current, 2);
    Choice = 99;
    MENU_OpenPage(&TestPage);
    EXPECT_EQ(Mapped.current, 2);
    EXPECT_EQ(Plain.current, 1);   // unchanged too: 99 is no index of four
}

TEST_F(Framework, UpAndDownWrapOverLabelsAndDisabledItemsAndNeverHang) {
    MENU_DisableItem(&TestPage, 5);
    select(1);
    press(MB_UP);
    EXPECT_EQ(TestPage.selected, 4);   // 0 is a label, 5 disabled
    press(MB_DOWN);
    EXPECT_EQ(TestPage.selected, 1);
    // Nothing selectable: the selection stays and buttons are still handled.
    MENU_DisableItem(&TestPage, -1);
    press(MB_DOWN);
    press(MB_UP);
    EXPECT_EQ(TestPage.selected, 1);
    EXPECT_EQ(MENU_ItemEnabled(1), 0);
    press(MB_ESCAPE);
    EXPECT_FALSE(MENU_IsOpen());
}

TEST_F(Framework, AHeldDirectionRepeatsAfterSixteenTicksThenEveryNineButNotWithLeftAndRight) {
    std::vector<int32_t> moves;
    select(1);
    hold(0, MB_DOWN);
    int32_t at = TestPage.selected;
    for (int32_t t = 1; t <= 40; ++t) {
        MENU_Tick();
        if (TestPage.selected != at) moves.push_back(t);
        at = TestPage.selected;
    }
    EXPECT_EQ(moves, (std::vector<int32_t>{1, 17, 26, 35}));
    hold(0, 0);
    MENU_Tick();
    select(1);
    Value = 0;
    hold(0, MB_LEFT | MB_RIGHT);
    ticks(60);
    EXPECT_EQ(Value, 0);   // never a single button pressed, never a repeat
    hold(0, 0);
}

TEST_F(Framework, AButtonHeldAsTheMenuOpensActsOnlyWhenPressedAgain) {
    MENU_CloseAll();
    hold(0, MB_DOWN);
    MENU_Tick();   // down is held, no menu yet
    MENU_Pause(0);
    ASSERT_EQ(MENU_CurrentPage(), &PausePage);
    const int32_t first = PausePage.selected;
    ticks(3);
    EXPECT_EQ(PausePage.selected, first);
    hold(0, 0);
    MENU_Tick();
    press(MB_DOWN);
    EXPECT_NE(PausePage.selected, first);
}

TEST_F(Framework, WhileEditingOnlyMovesAndEscapeAct) {
    MenuState.editing = 1;
    select(1);
    Value = 7;
    for (uint32_t b : {MB_RIGHT, MB_LEFT, MB_SELECT, MB_SELECT2, MB_ENTER, MB_BACK}) press(b);
    EXPECT_EQ(Value, 7);
    EXPECT_EQ(MENU_CurrentPage(), &TestPage);
    press(MB_DOWN);
    EXPECT_EQ(TestPage.selected, 2);
    press(MB_ESCAPE);
    EXPECT_FALSE(MENU_IsOpen());
}

TEST_F(Framework, TheHelpBoxTakesTheButtonsUntilItIsHidden) {
    static int32_t keycalls;
    keycalls = 0;
    static const MenuLegend legend = {1, {{"x", "x", "k", "help"}}};
    static MenuPage page = {2, 0, 1, 0, nullptr, [](uint32_t) { ++keycalls; return 1; }, nullptr, nullptr, &legend,
                            {{"a", MENU_ACTION, nullptr, nullptr}, {"b", MENU_ACTION, nullptr, nullptr}}};
    open(&page);
    MENU_Tick();
    keycalls = 0;
    press(MB_HELP);
    EXPECT_EQ(MenuState.helpShown, 1);
    EXPECT_EQ(keycalls, 0);   // neither the help tick nor the box's tick runs the handler
    keycalls = 0;
    press(MB_DOWN);
    EXPECT_EQ(page.selected, 0);
    EXPECT_EQ(keycalls, 0);
    press(MB_ESCAPE);   // hides the box, the menu stays
    EXPECT_EQ(MenuState.helpShown, 0);
    EXPECT_EQ(MENU_CurrentPage(), &page);
    // While editing the help button opens no box.
    MenuState.editing = 1;
    press(MB_HELP);
    EXPECT_EQ(MenuState.helpShown, 0);
}

TEST_F(Framework, WhoDrivesAPage) {
    // Input mode 1 on one machine: the owner's buttons when it plays a side, else anyone's.
    MenuState.owner = 0;
    MenuState.held[3] = MB_DOWN;
    EXPECT_EQ(MENU_HeldKeys(), 0u);
    ControllerSides[0] = INPUT_NOSIDE;
    EXPECT_EQ(MENU_HeldKeys(), MB_DOWN);
    // Input mode 0: an assigned controller wins over an unassigned one.
    ControllerSides[0] = INPUT_NOSIDE;
    ControllerSides[1] = 1;
    MenuState.held[0] = MB_UP;
    MenuState.held[1] = MB_DOWN;
    MenuState.held[3] = 0;
    uint32_t held = 0, pressed = 0;
    MENU_ReadAnyController(&held, &pressed);
    EXPECT_EQ(held, MB_DOWN);
    EXPECT_EQ(MENU_Owner(), 1);
    MenuState.held[0] = MenuState.held[1] = 0;
    MENU_ReadAnyController(&held, &pressed);
    EXPECT_EQ(held, 0u);
    EXPECT_EQ(MENU_Owner(), 1);   // nobody pressed: the owner stays
}

TEST_F(Framework, AMouseTargetIsTakenOnlyInsideThePage) {
    select(1);
    for (int32_t target : {-5, 6, 40, 0}) {   // 0 is the label
        GameArea.controllers[2].mousetarget = target;
        MENU_Tick();
        EXPECT_EQ(TestPage.selected, 1) << target;
    }
    GameArea.controllers[2].mousetarget = 4;
    MENU_Tick();
    EXPECT_EQ(TestPage.selected, 4);
    EXPECT_EQ(GameArea.controllers[2].mousetarget, -1);   // taken
}

TEST_F(Framework, TheVolumeSlidersPlayTheirTestPatchAndARemoteOwnerMovesNone) {
    static int32_t patch, volume;
    patch = volume = -1;
    MenuWorld.playeffect = [](int32_t p, int32_t v) { patch = p; volume = v; return 0; };
    GameSetupBlock.sfxvolume = 0x8000;
    MENU_CloseAll();
    open(&GameOptionsPage);
    MENU_Tick();
    GameOptionsPage.selected = 5;
    press(MB_RIGHT);
    EXPECT_EQ(GameSetupBlock.sfxvolume, 0x8800u);
    EXPECT_EQ(patch, 26);
    EXPECT_EQ(volume, (0x8800 * 127 + 32768) / 65536);
    // A network game whose menu owner sits at the other machine.
    GameArea.status.network = 1;
    GameLoop.network = 1;
    MenuState.owner = 0;   // the joining side's: the host's controllers are 0..2
    for (uint32_t b : {MB_RIGHT, MB_LEFT, MB_SELECT, MB_SELECT2}) press(b, 0);
    EXPECT_EQ(GameSetupBlock.sfxvolume, 0x8800u);
    GameArea.status.network = 0;
    GameLoop.network = 0;
}

TEST_F(Framework, TheCameraKeysServeTheViewSlotUnlessCtrlOrANetworkGame) {
    MENU_CloseAll();
    Camera.mode = 1;   // the at-bat camera serves view slot 0
    const int32_t slot = CAMERA_ViewSlot();
    if (slot != 0 && slot != 1) GTEST_SKIP() << "camera mode serves no view slot";
    struct Case { int32_t key; bool ctrl, network; int32_t view; } cases[] = {
        {0x3C, false, false, 1}, {0x3D, false, false, 2}, {0x3B, false, false, 0},
        {0x3D, true, false, 0},  {0x3C, false, true, 0},
    };
    for (const Case &c : cases) {
        CAMERA_SetViewReset(0, slot);
        GameArea.status.network = c.network;
        KeyStates[c.key] = 1;
        KeyStates[0x1D] = c.ctrl;
        MENU_Tick();
        KeyStates[c.key] = 0;
        KeyStates[0x1D] = 0;
        EXPECT_EQ(CAMERA_GetView(slot), c.view) << c.key << " ctrl " << c.ctrl << " net " << c.network;
    }
    GameArea.status.network = 0;
}

TEST_F(Framework, TheContestBattersControllerIsHisIndexInTheContestOnly) {
    FieldActor *batter = &GameArea.actors[3];
    GameArea.roles.batter = GAME_ActorOffset(batter);
    batter->controller = 3;
    GameArea.controllers[2].index = 0x12;
    EXPECT_EQ(MENU_ContestBatterController(), 0);
    GameArea.status.contest = 1;
    EXPECT_EQ(MENU_ContestBatterController(), 2);
    batter->controller = 0;
    EXPECT_EQ(MENU_ContestBatterController(), 0);
}

TEST(MenuPoint, InsideExcludesTheTopLeftEdges) {
    struct Case { int32_t px, py, inside; } cases[] = {{10, 10, 0}, {11, 11, 1}, {30, 40, 1}, {31, 40, 0}, {20, 41, 0}};
    for (auto c : cases) EXPECT_EQ(MENU_PointInRect(10, 10, 20, 30, c.px, c.py), c.inside) << c.px << "," << c.py;
}

}  // namespace
