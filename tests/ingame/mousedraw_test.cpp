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
#include "win/mouse.h"

namespace {

constexpr int32_t PNTR = 156;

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
        const float r[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        std::memcpy(t.rect, r, sizeof r);
        t.texture = reinterpret_cast<DynTexture *>(&arrow);
        GameArea.status.controllersides[1] = 0;
        GameArea.status.battingside = 1;
        GameArea.status.phase = 2;
        INPUT_ResetHooks();
        MouseHooks = {};
        MOUSE_Init();
        MOUSE_UpdateRole();
    }
    void TearDown() override {
        GameTextureTable[PNTR] = keptarrow;
        OverlayScreen::TearDown();
    }
};

TEST_F(MouseScreen, OutlinesAndBoxesByDeviceKind) {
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
    ASSERT_GE(Zone3D.count, 1);
    const Zone3DRecord &z = Zone3D.current[Zone3D.count - 1];
    EXPECT_EQ(z.minx, 9);
    EXPECT_EQ(z.miny, 19);
    EXPECT_EQ(z.maxx, 9 + 45 - 1);   // width p1.x - p0.x + 5
    EXPECT_EQ(z.maxy, 19 + 25 - 1);
    CAMERA_StaticCount() = 0;
    ZONE3D_Free();
}

TEST_F(MouseScreen, HighlightSkipsDisplayWideZonesAndDisabledOnes) {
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
    MOUSE_ClearZones();
    MOUSE_Update();
    ASSERT_EQ(MouseState.zonecount, 1);
    EXPECT_EQ(MouseState.zones[0].buttons, 0x0800u);
    EXPECT_EQ(take(), "sprite 300,200 316,216 #ffffffff\n");
}

}  // namespace
