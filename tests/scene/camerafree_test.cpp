/*
 * Steers the fly camera and the replay walkabout by hand, mostly one CAMERA_Select(1) at a time,
 * and checks where the view ends up. Input comes from Keys and Buttons, which the controller reads
 * through the CameraKey and CameraButtons hooks once a test has pointed them here. Both outlive a
 * test, so they are emptied after use and the hooks put back. Angles are in 65536ths of a turn,
 * with yaw 0 facing +z.
 */
#include <set>

#include "ballgame/walls.h"
#include "scene/cameragame.h"

using CameraFree = CameraGame;

namespace {

std::set<int32_t> Keys;
int32_t key(int32_t code) { return Keys.count(code) ? 1 : 0; }
uint32_t Buttons;
uint32_t buttons() { return Buttons; }

}  // namespace

TEST_F(CameraFree, TheFlyCameraTurnsMovesAndZoomsAndTheOneKeyMakesItFiner) {
    auto savedkey = CameraKey;
    CameraKey = key;
    Camera.freecamera = 1;
    CAMERA_Select(1);
    ASSERT_EQ(Camera.mode, CAMMODE_FLY);
    // Key 2 is the finer one: a turn drops from 512 to 64, a move from 64 to 16. Rows give the
    // change from the start view, so {3, 72} takes pitch 1000 to 488.
    struct Case { std::set<int32_t> keys; int32_t yaw, pitch, dx, dy, dz; } cases[] = {
        {{3, 77}, 512, 0, 0, 0, 0},        {{3, 77, 2}, 64, 0, 0, 0, 0},
        {{3, 72}, 0, -512, 0, 0, 0},       {{3, 80, 2}, 0, 64, 0, 0, 0},
        {{72}, 0, 0, 0, 0, 64},            {{72, 2}, 0, 0, 0, 0, 16},
        {{77}, 0, 0, 64, 0, 0},            {{5}, 0, 0, 0, -64, 0},
        {{4, 2}, 0, 0, 0, 16, 0},
    };
    for (const Case &c : cases) {
        CameraFlyView.yaw = 0, CameraFlyView.pitch = 1000;
        CameraFlyView.eyex = CameraFlyView.eyey = CameraFlyView.eyez = 500;
        Camera.changed = 0;
        Keys = c.keys;
        CAMERA_Select(1);
        EXPECT_EQ(CurrentView.yaw, c.yaw & 0xFFFF);
        EXPECT_EQ(CurrentView.pitch, (1000 + c.pitch) & 0xFFFF);
        EXPECT_EQ(CurrentView.eyex - 500, c.dx);
        EXPECT_EQ(CurrentView.eyey - 500, c.dy);
        EXPECT_EQ(CurrentView.eyez - 500, c.dz);
    }
    // Zoom stops at 0.02 and 4.0.
    Keys = {7, 75};
    for (int32_t i = 0; i < 100; ++i) CAMERA_Select(1);
    EXPECT_EQ(CameraFlyZoom, 0x51E);
    Keys = {7, 77};
    for (int32_t i = 0; i < 300; ++i) CAMERA_Select(1);
    EXPECT_EQ(CameraFlyZoom, 0x40000);
    EXPECT_EQ(CurrentView.halfh, Lens.halfh * 4);
    // The switch off: back to idle.
    Keys.clear();
    Camera.freecamera = 0;
    CAMERA_Select(1);
    EXPECT_EQ(Camera.mode, CAMMODE_IDLE);
    CameraKey = savedkey;
}

// Puts the controller straight into the walkabout, page 5 of the replay pages, with no walls and
// no button held. menuopen has to stay 1 while walking, as a step with it at 0 drops the mode to
// idle.
struct CameraWalk : CameraFree {
    void SetUp() override {
        CameraFree::SetUp();
        saved = CameraButtons;
        CameraButtons = buttons;
        Buttons = 0;
        GameArea.status.menuopen = 1;   // the replay is being shown
        Camera.mode = CAMMODE_PAGES;
        Camera.page = 5;
        WALL_Clear();
    }
    void TearDown() override {
        WALL_Clear();
        CameraButtons = saved;
        CameraFree::TearDown();
    }
    uint32_t (*saved)() = nullptr;
    void step(uint32_t held, int32_t times = 1) {
        Buttons = held;
        for (int32_t i = 0; i < times; ++i) CAMERA_Select(1);
        Buttons = 0;
    }
};

TEST_F(CameraWalk, TheFocusStopsAtAFence) {
    // A fence across the field at x = -1500.
    Wall.count = 1;
    Wall.segments[0] = {{-1500, -3000, 200, 0}, {-1500, 3000, 200, 0}};
    CameraWalkView.yaw = 16384;   // forward is toward -x
    // A step is 80 units, so 20 free steps would cover 1600; the focus halts 60 short of the
    // fence.
    step(WALK_FORWARD, 20);
    EXPECT_EQ(Camera.walkfocus[0], -1440);
    EXPECT_EQ(Camera.walkfocus[2], 720);
    // With the wall gone the walk goes on, held by the walkabout's own edge.
    WALL_Clear();
    CameraWalkView.yaw = 49152;   // toward +x
    step(WALK_FORWARD, 40);
    EXPECT_EQ(Camera.walkfocus[0], 80);
}

TEST_F(CameraWalk, TheEyeNeverGoesBelowEighty) {
    CameraWalkView.pitch = 1000;   // a view looking up would put the eye under the focus
    int32_t distance = Camera.walkdistance;
    step(WALK_DISTANCE | WALK_BACK);
    EXPECT_EQ(Camera.walkdistance, distance) << "undone";
    EXPECT_GE(CurrentView.eyey, 0);
    // 1821 below level, about 10 degrees down, so the eye stands above the focus and has room to
    // back off by 80.
    CameraWalkView.pitch = 63715;
    step(WALK_DISTANCE | WALK_BACK);
    EXPECT_EQ(Camera.walkdistance, distance + 80);
    EXPECT_GE(CurrentView.eyey, 80);
    step(WALK_TURN | WALK_BACK, 200);   // turning can never raise the look above level
    // Pitch wraps at 65536, so an upward look such as 1000 would fail here.
    EXPECT_GE(CurrentView.pitch, 0xB556);
    EXPECT_GE(CurrentView.eyey, 80);
    step(WALK_DISTANCE | WALK_FORWARD, 40);
    EXPECT_EQ(Camera.walkdistance, 320);
    step(WALK_DISTANCE | WALK_RIGHT, 60);
    EXPECT_EQ(Camera.walkzoom, 0x18000);
}

TEST_F(CameraWalk, TheFocusAttachesWithin75AndLetsGoAsItWalksOff) {
    struct Case { int32_t gap; bool attached; } cases[] = {{75, true}, {76, false}, {0, true}};
    for (const Case &c : cases) {
        memset(GameArea.actors, 0, sizeof GameArea.actors);
        Camera.walkattached = 0;
        // Put back for each case, since attaching moves the focus: a gap of 75 leaves it at x =
        // -645.
        Camera.walkfocus[0] = -720, Camera.walkfocus[2] = 720;
        stand(7, -720 + c.gap, 0, 720);
        step(0);
        EXPECT_EQ(Camera.walkattached != 0, c.attached) << c.gap;
        if (c.attached) EXPECT_EQ(Camera.walkfocus[0], -720 + c.gap) << "the focus goes to him";
    }
    // The last case had gap 0, so he stands exactly at the focus and one step of 80 passes the 75
    // limit.
    CameraWalkView.yaw = 0;   // forward is +z
    step(WALK_FORWARD);
    EXPECT_EQ(Camera.walkattached, 0) << "80 units off, he is let go";
    EXPECT_EQ(Camera.walkfocus[2], 800);
}

TEST_F(CameraWalk, TheReplayOverReturnsToIdle) {
    GameArea.status.menuopen = 0;
    step(WALK_FORWARD);
    EXPECT_EQ(Camera.mode, CAMMODE_IDLE);
}
