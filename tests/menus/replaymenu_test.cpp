// Viewing the instant replay from the pause page, the replay panel's
// buttons, and saving the replay to a slot under a typed name.
#include <gtest/gtest.h>

#include "menufixture.h"
#include "saves/slots.h"
#include "saves/world.h"

namespace {

struct ReplayMenu : MenuFixture {
    // A save world fills the area with a pattern; the controllers and the
    // status the menus read start idle again.
    void idle() {
        std::memset(&GameArea.status, 0, sizeof GameArea.status);
        GameArea.status.runstate = 1;
        for (ControllerRecord &c : GameArea.controllers) {
            c = {};
            c.direction = 0x400;
            c.mousetarget = -1;
        }
        MenuState = {};
        MENU_Init();
    }
};

int32_t Remarks, Buffered;

TEST_F(ReplayMenu, StartingTheReplayClosesThePagesWithoutResumingTheSound) {
    struct Case { int32_t buffered; int32_t remarks; } cases[] = {{-1, 0}, {3, 1}, {5, 0}, {200, 0}};
    for (const Case &c : cases) {
        Remarks = 0;
        Buffered = c.buffered;
        MenuWorld.speechbufferedms = [] { return Buffered; };
        MenuWorld.replayremark = [] { ++Remarks; };
        MENU_Pause(0);
        AUDIO_LastEvent = -1;
        MENU_StartReplay();
        EXPECT_FALSE(MENU_IsOpen());
        EXPECT_EQ(GameArea.status.menuopen, 0);
        EXPECT_EQ(GameArea.status.replayviewing, 1);
        EXPECT_EQ(MenuState.replayFromMenu, 1);
        EXPECT_EQ(MenuState.repeatMask, 0x5Fu);
        EXPECT_NE(AUDIO_LastEvent, MENU_SOUNDRESUME);
        EXPECT_EQ(Remarks, c.remarks) << c.buffered;
        // The exit button brings the pause page back and ends the viewing.
        MENU_SetReplayButton(RB_EXIT);
        MENU_Tick();
        MENU_SetReplayButton(0);
        int32_t t = 0;
        while (!MENU_IsOpen() && t < 20) {
            MENU_Tick();
            ++t;
        }
        EXPECT_EQ(MENU_CurrentPage(), &PausePage);
        EXPECT_GE(t, 3);
        EXPECT_EQ(GameArea.status.replayviewing, 0);
        EXPECT_EQ(MenuState.replayFromMenu, 0);
        EXPECT_EQ(MenuState.repeatMask, 15u);
        MENU_CloseAll();
    }
}

TEST_F(ReplayMenu, TheCurrentButtonFollowsThePlaybackState) {
    static int32_t mode, speed;
    MenuWorld.replaymode = [] { return mode; };
    MenuWorld.replayspeed = [] { return speed; };
    struct Case { int32_t mode, speed, paused, button; } cases[] = {
        {1, 0, 0, 1}, {2, 3, 0, 2}, {0, 0, 0, 0}, {0, 0, 1, 8}, {0, 1, 0, 3}, {0, 2, 0, 3},
        {0, 3, 0, 4}, {5, 4, 0, 4}, {5, 9, 0, 6},   // an unknown pair keeps the button
    };
    for (const Case &c : cases) {
        ReplayCurrentButton = 6;
        mode = c.mode;
        speed = c.speed;
        MenuState.helpShown = c.paused;
        MENU_SetReplayButton(-1);
        EXPECT_EQ(ReplayCurrentButton, c.button) << c.mode << "/" << c.speed;
    }
    MENU_SetReplayButton(9);
    EXPECT_EQ(ReplayCurrentButton, 9);
    MENU_SetReplayButton(40);   // no such button
    EXPECT_EQ(ReplayCurrentButton, 9);
    MenuState.helpShown = 0;
}

TEST_F(ReplayMenu, TheSaveButtonOpensTheSlotPageAFewTicksLaterAndANamedReplayIsStored) {
    SaveWorld world;
    idle();
    static ReplayRecord record;
    record.head.ring = sizeof(ReplayHead);
    record.head.capacity = REPLAY_RINGBYTES;
    record.head.fill = record.head.write = 600;
    for (uint32_t i = 0; i < 600; ++i) record.ring[i] = uint8_t(i * 7);
    REPLAY_SetRecord(&record.head);
    MENU_Pause(0);
    ASSERT_EQ(PausePage.items[0].kind & MENU_DISABLED, 0u);   // a play is recorded
    press(MB_SELECT);   // item 0: view the replay
    ASSERT_EQ(GameArea.status.replayviewing, 1);
    MENU_SetReplayButton(RB_SAVE);
    MENU_Tick();
    MENU_SetReplayButton(0);
    int32_t t = 0;
    while (!MENU_IsOpen() && t < 20) {
        MENU_Tick();
        ++t;
    }
    ASSERT_EQ(MENU_CurrentPage(), &SlotPage);
    EXPECT_EQ(SlotPage.selected, 1);
    EXPECT_EQ(GameArea.status.replayviewing, 0);
    MENU_Tick();
    EXPECT_STREQ(SlotTitle, "REPLAY SAVE ( 1 )");
    EXPECT_STREQ(SlotNames[0], "\tEmpty Slot\t");
    // Up on the first row with the window at the top does nothing.
    press(MB_UP);
    EXPECT_EQ(SlotPage.selected, 1);
    EXPECT_EQ(MenuState.slotTop, 0);
    press(MB_DOWN);
    press(MB_DOWN);
    EXPECT_STREQ(SlotTitle, "REPLAY SAVE ( 3 )");
    press(MB_SELECT);
    ASSERT_EQ(MENU_CurrentPage(), &SlotEditPage);
    EXPECT_EQ(MenuState.editing, 1);
    EXPECT_STREQ(SlotNames[2], "_");
    // One key a tick; the rest of the buffer is dropped.
    type("Hz");
    MENU_Tick();
    EXPECT_STREQ(SlotNames[2], "H_");
    type("om");
    MENU_Tick();
    key(8);
    MENU_Tick();
    key(8);
    MENU_Tick();
    key(8);
    MENU_Tick();   // backspace on an empty name does nothing
    EXPECT_STREQ(SlotNames[2], "_");
    for (char ch : std::string("Homer's\x7F shot")) {
        key(uint8_t(ch));
        MENU_Tick();
    }
    EXPECT_STREQ(SlotNames[2], "Homer's shot_");   // DEL is no character of a name
    press(MB_ENTER);
    EXPECT_EQ(MENU_CurrentPage(), &SlotPage);
    EXPECT_EQ(MenuState.editing, 0);
    EXPECT_STREQ(SlotNames[2], "Homer's shot");
    EXPECT_EQ(SAVE_SlotExists(SAVE_REPLAY, 2), 1);
    // The replay comes back from its slot.
    MENU_CloseAll();
    REPLAY_SetRecord(nullptr);
    ASSERT_EQ(SAVE_ReadReplay(2), 1);
    ASSERT_NE(SAVE_GetReplay(), nullptr);
    EXPECT_EQ(SAVE_GetReplay()->head.fill, 600u);
    EXPECT_EQ(std::memcmp(reinterpret_cast<const uint8_t *>(SAVE_GetReplay()) + sizeof(ReplaySaveBlock), record.ring, 600), 0);
}

TEST_F(ReplayMenu, TheSlotWindowStopsAtItsEndsAndEscapeDropsAName) {
    SaveWorld world;
    idle();
    open(&SlotPage);
    MENU_Tick();
    SlotPage.selected = 10;
    for (int32_t i = 0; i < 35; ++i) press(MB_DOWN);
    EXPECT_EQ(MenuState.slotTop, 30);
    EXPECT_EQ(SlotPage.selected, 10);
    EXPECT_STREQ(SlotTitle, "REPLAY SAVE ( 40 )");
    press(MB_SELECT);
    ASSERT_EQ(MENU_CurrentPage(), &SlotEditPage);
    EXPECT_EQ(SlotEditPage.selected, 10);
    type("x");
    MENU_Tick();
    press(MB_ESCAPE);
    EXPECT_EQ(MENU_CurrentPage(), &SlotPage);
    EXPECT_STREQ(SlotNames[9], "\tEmpty Slot\t");
    EXPECT_EQ(SAVE_SlotExists(SAVE_REPLAY, 39), 0);
    EXPECT_EQ(MenuState.editing, 0);
}

TEST_F(ReplayMenu, ANameIsLimitedTo29CharactersAndTheScreensWidth) {
    PaintRecorder::install();   // 8 pixels a character
    struct Case { int32_t screen, chars; } cases[] = {{500, 10}, {640, 16}, {1024, 24}, {1280, 29}};
    for (const Case &c : cases) {
        PaintRecorder::width() = c.screen;
        MenuState.slotTop = 0;
        MenuState.slotChosen = 0;
        std::strcpy(SlotNames[0], "\tEmpty Slot\t");
        open(&SlotEditPage);
        MENU_Tick();
        for (int32_t i = 0; i < 40; ++i) {
            key('W');
            MENU_Tick();
        }
        EXPECT_EQ(int32_t(std::strlen(SlotNames[0])), c.chars + 1) << c.screen;   // and the cursor
        MenuState.editing = 0;
        MENU_CloseAll();
    }
}

}  // namespace
