// What the mouse draws on the overlay screen: outlines and boxes for each
// kind of 3D device with their dirty rectangles, the highlight round the
// zone under the pointer, the pointer cut at the display's edges, the menu
// label and the cases in which the frame draws nothing.
#include <gtest/gtest.h>

#include "ingame/devices.h"
#include "ingame/mouse.h"
#include "overlayscreen.h"
#include "scene/camera.h"
#include "scene/zone3d.h"
#include "ballgame/runners.h"
#include "cmn/ticks.h"
#include "win/mouse.h"

namespace {

// Index of the GameTextureTable entry that the fixture below swaps for its own 16 x 16 texture, so
// the sprite lines expected in these tests have a known size.
constexpr int32_t PNTR = 156;

// Fixture for a 640 x 480 screen with the mouse on the fielding side. It borrows an entry of the
// global texture table, and tests read what was drawn through take(), which returns the text
// recorded since the previous call and empties it. That is why a bare take() often stands before
// the call under test.
struct MouseScreen : OverlayScreen {
    ShapeHeader arrow{};
    GameTexture keptarrow;
    void SetUp() override {
        OverlayScreen::SetUp();
        keptarrow = GameTextureTable[PNTR];
        arrow.width = 16;
        arrow.height = 16;
        GameTexture &t = GameTextureTable[PNTR];
        t.shape = &arrow;
        // Texture corners in the order top left, top right, bottom right, bottom left. They span
        // the whole texture, so an uncut pointer covers the full 16 pixels each way.
        const float r[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        std::memcpy(t.rect, r, sizeof r);
        // Only the address matters here: arrow is a ShapeHeader, so nothing may read through this
        // pointer as a DynTexture.
        t.texture = reinterpret_cast<DynTexture *>(&arrow);
        // Side 0 while side 1 bats puts the mouse in the field. RunPanel changes this to 1 to make
        // it bat, and a value of 2 leaves it without a side.
        GameArea.status.controllersides[1] = 0;
        GameArea.status.battingside = 1;
        GameArea.status.phase = 2;
        INPUT_ResetHooks();
        MouseHooks = {};
        MOUSE_Init();
        // Must follow the status fields above, because the role is worked out from them at this
        // call. A test that changes controllersides has to call it again.
        MOUSE_UpdateRole();
    }
    void TearDown() override {
        // The table outlives the fixture, and its entry still points at the member arrow, so the
        // saved entry goes back before the object is destroyed.
        GameTextureTable[PNTR] = keptarrow;
        OverlayScreen::TearDown();
    }
};

TEST_F(MouseScreen, OutlinesAndBoxesByDeviceKind) {
    // Corners run clockwise from the top left with y growing downwards, giving a rectangle 40 wide
    // and 20 high.
    const int32_t p[4][2] = {{10, 20}, {50, 20}, {50, 40}, {10, 40}};
    struct Case {
        int32_t kind;
        const char *outline, *box;
    };
    // Lines are reported end first (the HUD line runs from its second point).
    const Case cases[] = {
        {1,
         "line 50,20 10,20 #ffff5050\nline 50,40 50,20 #ffff5050\nline 10,40 50,40 #ffff5050\n"
         "line 10,19 10,40 #ffff5050\n",
         "line 50,20 10,20 #ffff5050\nline 50,40 50,20 #ffff5050\nline 10,40 50,40 #ffff5050\n"
         "line 10,19 10,40 #ffff5050\nbox 10,20 49,39 #ff102030\n"},
        {2, "box 10,19 50,20 #ffff5050\nbox 49,19 50,40 #ffff5050\nbox 10,39 50,40 #ffff5050\nbox 10,19 11,40 #ffff5050\n",
         "box 10,19 50,20 #ffff5050\nbox 49,19 50,40 #ffff5050\nbox 10,39 50,40 #ffff5050\nbox 10,19 11,40 #ffff5050\n"
         "box 11,20 49,39 #ff102030\n"},
        {4,
         "line 50,20 10,20 #ffff5050\nline 50,41 50,20 #ffff5050\nline 10,40 50,40 #ffff5050\n"
         "line 10,19 10,40 #ffff5050\n",
         "line 50,20 10,20 #ffff5050\nline 50,41 50,20 #ffff5050\nline 10,40 50,40 #ffff5050\n"
         "line 10,20 10,40 #ffff5050\nbox 11,21 50,40 #ff102030\n"},
    };
    // Kind 2 draws each edge as a filled box one pixel thick, the others use lines. The box call
    // repeats the outline and then fills the inside, and the fill's corners differ by kind: 10,20
    // to 49,39 for kind 1, 11,20 to 49,39 for kind 2 and 11,21 to 50,40 for kind 4.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        SceneDevice.kind = c.kind;
        take();
        MOUSE_DrawOutline(p, MOUSE_HIGHLIGHT);
        EXPECT_EQ(take(), c.outline);
        MOUSE_DrawBox(p, MOUSE_HIGHLIGHT, 0xff102030u);
        EXPECT_EQ(take(), c.box);
    }
}

TEST_F(MouseScreen, OutlinesReportTheirBoxAsDirty) {
    SceneDevice.kind = SCENE_SOFTWARE;
    ZONE3D_Init(8);
    CAMERA_StaticCount() = 1;
    const int32_t p[4][2] = {{10, 20}, {50, 20}, {50, 40}, {10, 40}};
    MOUSE_DrawOutline(p, MOUSE_HIGHLIGHT);
    // Stops the test on an empty list, where count - 1 would index before the first record.
    ASSERT_GE(Zone3D.count, 1);
    const Zone3DRecord &z = Zone3D.current[Zone3D.count - 1];
    // The dirty box starts one pixel outside the top left corner, and its maxima are inclusive.
    // Across, 50 - 10 + 5 = 45 pixels from 9 end at 53; down, 40 - 20 + 5 = 25 pixels from 19 end
    // at 43.
    EXPECT_EQ(z.minx, 9);
    EXPECT_EQ(z.miny, 19);
    EXPECT_EQ(z.maxx, 9 + 45 - 1);   // width p1.x - p0.x + 5
    EXPECT_EQ(z.maxy, 19 + 25 - 1);
    CAMERA_StaticCount() = 0;
    ZONE3D_Free();
}

TEST_F(MouseScreen, HighlightSkipsDisplayWideZonesAndDisabledOnes) {
    // The pointer lies inside the three zones added below, so which one gets the outline depends
    // on the skipping rules and not on position. Only the 30 x 30 zone at 90,90 qualifies, hence
    // the outline to 120,120.
    MouseState.shown = {100, 100};
    MOUSE_AddZone(1, 0x400, 0, 90, 640, 20, 1, 0);   // as wide as the display
    const int32_t off = MOUSE_AddZone(1, 0x400, 95, 95, 10, 10, 1, 0);
    MOUSE_AddZone(1, 0x400, 90, 90, 30, 30, 1, 0);
    MOUSE_DisableZone(off);
    take();
    MOUSE_DrawZoneHighlight();
    EXPECT_EQ(take(),
              "line 120,90 90,90 #ffff5050\nline 120,120 120,90 #ffff5050\nline 90,120 120,120 #ffff5050\n"
              "line 90,89 90,120 #ffff5050\n");
    MouseState.shown = {5, 100};   // over the wide zone alone
    MOUSE_DrawZoneHighlight();
    EXPECT_EQ(take(), "");
}

TEST_F(MouseScreen, PointerIsCutAtTheRightAndBottomEdges) {
    MouseState.shown = {100, 200};
    take();
    MOUSE_DrawPointer();
    EXPECT_EQ(take(), "sprite 100,200 116,216 #ffffffff\n");
    // A full pointer would reach 648,492. Its top left corner stays put and the far corner is cut
    // to 640,480, leaving a sprite 8 wide and 4 high.
    MouseState.shown = {632, 476};
    MOUSE_DrawPointer();
    EXPECT_EQ(take(), "sprite 632,476 640,480 #ffffffff\n");
    MOUSE_SetMarker(1, 2);   // the ground marker stands for it
    MOUSE_DrawPointer();
    EXPECT_EQ(take(), "");
}

TEST_F(MouseScreen, TheMenuLabelTurnsALeftClickIntoTheMenuButton) {
    MouseState.shown = {4, 478};
    MouseRecord.buttons = 0;
    MOUSE_Update();
    const std::string drawn = take();
    EXPECT_NE(drawn.find("T436"), std::string::npos) << drawn;
    EXPECT_TRUE(MouseState.flags & MF_OVERLABEL);
    EXPECT_GT(MOUSE_RawX(), 4);   // the pointer is pulled in so the label fits
    // The zone step relies on the over-label flag left by the MOUSE_Update above, so the frame has
    // to be drawn before the click is processed.
    MouseRecord.buttons = 1;
    MOUSE_ProcessZones();
    EXPECT_EQ(MOUSE_PadButtons(), 0x0080u);
    MouseRecord.buttons = 0;
    // Away from the corner only the pointer is drawn, and the flag goes.
    MouseState.shown = {300, 200};
    MOUSE_Update();
    EXPECT_EQ(take(), "sprite 300,200 316,216 #ffffffff\n");
    EXPECT_FALSE(MouseState.flags & MF_OVERLABEL);
}

TEST_F(MouseScreen, FramesThatDrawNothingAndTheIntroClickZone) {
    MouseState.shown = {300, 200};
    GameArea.status.demo = 1;
    take();
    MOUSE_Update();
    EXPECT_EQ(take(), "");
    GameArea.status.demo = 0;
    GameArea.status.controllersides[1] = 2;   // the mouse has no side
    MOUSE_UpdateRole();
    MOUSE_Update();
    EXPECT_EQ(take(), "");
    GameArea.status.controllersides[1] = 0;
    MOUSE_UpdateRole();
    GameArea.status.phase = 0;   // the game's introduction: a click anywhere skips
    // Starts from an empty zone list, so the single zone counted below is the one MOUSE_Update
    // adds itself.
    MOUSE_ClearZones();
    MOUSE_Update();
    ASSERT_EQ(MouseState.zonecount, 1);
    EXPECT_EQ(MouseState.zones[0].buttons, 0x0800u);
    EXPECT_EQ(take(), "sprite 300,200 316,216 #ffffffff\n");
}

// The base-running panel on a 640 x 480 display: the diagram is 64 x 64, so
// with the batter in the left box it stands at (548, 34), centre (580, 66).
struct RunPanel : MouseScreen {
    ShapeHeader marks[2]{};
    GameTexture keptmarks[2];
    // Texture table entries replaced by the two 8 x 8 marks; keptmarks holds the originals in the
    // same order.
    static constexpr int32_t markparts[2] = {146, 148};
    void SetUp() override {
        MouseScreen::SetUp();
        for (int32_t i = 0; i < 2; ++i) {
            GameTexture &t = GameTextureTable[markparts[i]];
            keptmarks[i] = t;
            marks[i].width = marks[i].height = 8;
            t.shape = &marks[i];
            const float r[8] = {0, 0, 1, 0, 1, 1, 0, 1};
            std::memcpy(t.rect, r, sizeof r);
            t.texture = reinterpret_cast<DynTexture *>(&marks[i]);
        }
        GameArea.status.controllersides[1] = 1;   // the mouse bats
        GameArea.status.phase = 6;
        // The base SetUp worked out the role with the mouse fielding, so it is computed again now
        // that the mouse bats.
        MOUSE_UpdateRole();
    }
    void TearDown() override {
        for (int32_t i = 0; i < 2; ++i) GameTextureTable[markparts[i]] = keptmarks[i];
        MouseScreen::TearDown();
    }
    // One frame's zones, then one zone step with these buttons.
    static int32_t click(int32_t x, int32_t y, int32_t buttons) {
        // The order matters: the pointer is placed first, old zones are cleared so they don't pile
        // up, and drawing the panel registers the zones that MOUSE_ProcessZones then tests. The
        // resulting pad buttons and direction stay readable after the return, although the mouse
        // buttons are released again.
        MouseState.shown = {x, y};
        MOUSE_ClearZones();
        MOUSE_DrawRunPanel();
        MouseRecord.buttons = buttons;
        const int32_t r = MOUSE_ProcessZones();
        MouseRecord.buttons = 0;
        return r;
    }
};

TEST_F(RunPanel, PlacedBesideTheBattersBox) {
    MOUSE_PlaceRunPanel();
    EXPECT_EQ(MouseState.panel[0], 548);
    EXPECT_EQ(MouseState.panel[1], 34);
    GameArea.status.battinghand = 1;
    MOUSE_PlaceRunPanel();
    // The mirrored place: 640 - 548 - 64 = 28 leaves the same margin on the left as before on the
    // right.
    EXPECT_EQ(MouseState.panel[0], 28);
    resize(800, 600);
    MOUSE_PlaceRunPanel();
    // The panel scales with the display, here by 1.25: 28 becomes 35, 34 becomes 42.5 and is cut
    // to 42, and the side of 64 becomes 80.
    EXPECT_EQ(MouseState.panel[0], 35);
    EXPECT_EQ(MouseState.panel[1], 42);
    EXPECT_EQ(MouseState.panel[2], 80);
    EXPECT_EQ(MOUSE_AddRunButton(1, 0x400, 1, 0, 4), 0);   // no such slot
    EXPECT_EQ(MouseState.zonecount, 0);
}

TEST_F(RunPanel, ButtonsDuringThePlay) {
    MouseState.mode = 56;
    GameArea.status.runnersphase = RUNPHASE_INPLAY;
    struct Case {
        const char *name;
        int32_t x, y, buttons;
        uint32_t want;
        int32_t direction;
    };
    // Second is 0x000, first 0x100, home 0x200 and third 0x300, while 0x400 means no direction. A
    // right click gives the clicked base's own direction plus button 0x0020, except on home. A
    // left click gives a direction without a button, and on first it gives second's 0x000.
    const Case cases[] = {
        {"left on first runs to second", 606, 63, 1, 0, 0x000},
        {"left on second: its own direction", 579, 36, 1, 0, 0x000},
        {"left on third", 551, 63, 1, 0, 0x300},
        {"left on home", 580, 97, 1, 0, 0x200},
        {"right on third sends him back", 551, 63, 2, 0x0020, 0x300},
        {"right on first", 606, 63, 2, 0x0020, 0x100},
        {"right on home gives nothing", 580, 97, 2, 0, 0x400},
        {"ADV", 555, 37, 1, 0x0200, 0x400},
        {"RET", 617, 37, 1, 0x0400, 0x400},
        {"left outside the panel", 100, 300, 1, 0x0810, 0x400},
        {"right outside the panel", 100, 300, 2, 0x0840, 0x400},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Held state outlasts a click, so it is cleared to let each row start as a fresh press.
        MouseState.releasemask = 0;
        MouseState.heldzone = MouseState.selectedzone = -1;
        EXPECT_EQ(click(c.x, c.y, c.buttons), 2);
        EXPECT_EQ(MOUSE_PadButtons(), c.want);
        EXPECT_EQ(MOUSE_PadDirection(), c.direction);
    }
    // The left-button bases light up under the pointer; the words turn yellow.
    take();
    MouseState.shown = {606, 63};
    MOUSE_ClearZones();
    MOUSE_DrawRunPanel();
    const std::string drawn = take();
    EXPECT_NE(drawn.find("sprite 589,48 597,56"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("'ADV'"), std::string::npos) << drawn;
    EXPECT_EQ(MouseState.zonecount, 12);
}

TEST_F(RunPanel, BothButtonsBeforeThePlayHoldTheSendOrder) {
    MouseState.mode = 51;
    GameArea.status.runnersphase = RUNPHASE_LEADS;
    // Buttons value 3 is left (1) and right (2) together. On second this gives third's direction
    // 0x300 with button 0x0020, where a left click during the play gave second's own.
    EXPECT_EQ(click(579, 36, 3), 2);
    EXPECT_EQ(MOUSE_PadButtons(), 0x0020u);
    EXPECT_EQ(MOUSE_PadDirection(), 0x300);
    EXPECT_EQ(MouseState.releasemask, 3u);
    EXPECT_EQ(MouseState.heldzone, 3);
    EXPECT_EQ(click(579, 36, 3), 2);   // still down over it: still given
    EXPECT_EQ(MOUSE_PadButtons(), 0x0020u);
    // Clears the hold by hand, as the next clicks must count as new presses and not as the order
    // still being held.
    MouseState.releasemask = 0;
    MouseState.heldzone = -1;
    EXPECT_EQ(click(606, 63, 1), 2);   // left on first: the runner there goes
    EXPECT_EQ(MOUSE_PadButtons(), 0u);
    EXPECT_EQ(MOUSE_PadDirection(), 0x000);
    EXPECT_EQ(click(606, 63, 2), 2);
    EXPECT_EQ(MOUSE_PadDirection(), 0x100);
    // Not batting, or a replay: no panel.
    GameArea.status.controllersides[1] = 0;
    MOUSE_UpdateRole();
    MOUSE_ClearZones();
    MOUSE_DrawRunPanel();
    EXPECT_EQ(MouseState.zonecount, 0);
}

TEST_F(RunPanel, TheHitLeadsToThePanelHalfASecondAfterTheButtonsRise) {
    MouseState.mode = 54;
    GameArea.status.phase = 8;
    TimerTicks = 1000;
    MouseRecord.buttons = 1;
    MOUSE_BatTick();
    EXPECT_EQ(MOUSE_Mode(), 54);
    // Mode 54 lasts while the button is down; the first tick with it up moves to 55, with the
    // clock at 1000.
    MouseRecord.buttons = 0;
    MOUSE_BatTick();
    EXPECT_EQ(MOUSE_Mode(), 55);
    TimerTicks = 1000 + 50;
    MOUSE_BatTick();
    EXPECT_EQ(MOUSE_Mode(), 55);
    // The wait must exceed 50 ticks: at 1050 the mode is still 55, at 1051 it becomes 56, the mode
    // in which the panel's play buttons are tested above.
    TimerTicks = 1000 + 51;
    MOUSE_BatTick();
    EXPECT_EQ(MOUSE_Mode(), 56);
    GameArea.status.phase = 0x14;   // the play is over
    MOUSE_BatTick();
    EXPECT_EQ(MOUSE_Mode(), 0);
}

}  // namespace
