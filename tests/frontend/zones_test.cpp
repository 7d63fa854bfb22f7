// Dirty zones and the present of a page: the zone layer's three paths, the
// 3D-device path's one-pass merge, its full redraws at the start, and a zone
// that reaches the screen one frame after it was added, through the
// software rasteriser loaded from the driver folder.
#include <gtest/gtest.h>

#include <vector>

#include "cmn/memory.h"
#include "font/font.h"
#include "frontend/draw.h"
#include "frontend/zones.h"
#include "grodx/driver_support.h"
#include "plat/display.h"
#include "scene/camera.h"
#include "scene/scene.h"
#include "scene/zone3d.h"
#include "win/fill.h"
#include "win/pixels.h"
#include "win/videowin.h"
#include "win/window.h"

// Zones compare and print in the failures.
static bool operator==(const ZoneRect &a, const ZoneRect &b) {
    return a.minx == b.minx && a.miny == b.miny && a.maxx == b.maxx && a.maxy == b.maxy;
}
static std::ostream &operator<<(std::ostream &o, const ZoneRect &r) {
    return o << "(" << r.minx << "," << r.miny << ")-(" << r.maxx << "," << r.maxy << ")";
}

namespace {

struct Redraw {
    std::vector<ZoneRect> clips;
    uint32_t colour = 0;
};
Redraw Redraws;

// Records the clip it runs with and fills it with the current colour.
void redraw() {
    Redraws.clips.push_back({CurrentWindow.minx, CurrentWindow.miny, CurrentWindow.maxx, CurrentWindow.maxy});
    fillclip(argbtopixel(Redraws.colour));
}

struct DevicePath : ::testing::Test {
    Window *work = nullptr;
    void SetUp() override {
        startrasteriser("softtri");
        ASSERT_EQ(initgraphics(640, 480, 16), 1);
        SceneDevice = {};
        SceneDevice.kind = SCENE_SOFTWARE;
        work = createwindow(640, 480, 16, 0);
        ASSERT_NE(work, nullptr);
        FeDisplay.work = work;
        setcurrentwindow(work);
        fillclip(0);
        Redraws = {};
        FE_ZoneInit(redraw, FE_PAGEZONES);
    }
    void TearDown() override {
        zonefree();
        ZONE3D_Free();
        clearcurrentwindow();
        removewindow(work);
        FeDisplay = {};
        SceneDevice = {};
        FeInGame = 0;
        Camera = CameraState{};
        stoprasteriser();
    }
    uint32_t shown(int32_t x, int32_t y) {
        int32_t w = 0, h = 0;
        const uint32_t *frame = plat_ddheadlessframe(&w, &h);
        return frame && x < w && y < h ? frame[size_t(y) * w + x] & 0xFFFFFF : 0xDEAD;
    }
    std::vector<ZoneRect> merged() {
        return std::vector<ZoneRect>(zonelist(2), zonelist(2) + zonecount(2));
    }
};

}  // namespace

// The first two presents redraw the whole page (the zone start's counter);
// after that only the frame's zones are redrawn, each with its clip.
TEST_F(DevicePath, FirstTwoPresentsRedrawTheWholePage) {
    FE_Present();
    FE_Present();
    ASSERT_EQ(Redraws.clips.size(), 2u);
    for (const ZoneRect &c : Redraws.clips)
        EXPECT_EQ(c, (ZoneRect{0, 0, 640, 480}));
    FE_Present();
    EXPECT_EQ(Redraws.clips.size(), 2u);
    FE_ZoneAdd(10, 20, 5, 5);   // one pixel wider and higher: 10..15 x 20..25
    FE_Present();
    ASSERT_EQ(Redraws.clips.size(), 3u);
    EXPECT_EQ(Redraws.clips[2], (ZoneRect{10, 20, 16, 26}));
}

// The merge is one pass over the previous frame's zones and then this
// frame's: a zone joins the first merged zone it overlaps (inclusive
// bounds), else it is appended; merged zones are not merged again.
TEST_F(DevicePath, OnePassMerge) {
    FE_Present();
    FE_Present();
    FE_Present();   // both lists empty now
    struct Case {
        const char *what;
        std::vector<ZoneRect> previous, current, merged;
    } cases[] = {
        {"two overlapping zones become their union", {}, {{0, 0, 9, 9}, {9, 9, 19, 19}}, {{0, 0, 19, 19}}},
        {"two apart stay apart", {}, {{0, 0, 9, 9}, {11, 0, 19, 9}}, {{0, 0, 9, 9}, {11, 0, 19, 9}}},
        {"the first overlapping zone takes it, no re-merge",
         {},
         {{0, 0, 9, 9}, {20, 0, 29, 9}, {5, 0, 24, 9}},
         {{0, 0, 24, 9}, {20, 0, 29, 9}}},
        {"last frame's zones come first", {{50, 50, 60, 60}}, {{0, 0, 9, 9}, {55, 55, 70, 70}},
         {{50, 50, 70, 70}, {0, 0, 9, 9}}},
    };
    for (const Case &c : cases) {
        ZoneManager.counts[0] = ZoneManager.counts[1] = 0;
        for (const ZoneRect &r : c.previous)
            ZoneManager.lists[1][ZoneManager.counts[1]++] = r;
        for (const ZoneRect &r : c.current)
            ZoneManager.lists[0][ZoneManager.counts[0]++] = r;
        setcurrentwindow(work);
        FE_ZoneFlip();
        EXPECT_EQ(merged(), c.merged) << c.what;
        // The lists swapped: this frame's zones are the previous ones now.
        EXPECT_EQ(zonecount(1), int32_t(c.current.size())) << c.what;
        EXPECT_EQ(zonecount(0), 0) << c.what;
    }
}

// A zone's new picture is copied one frame after it was added (the copy runs
// before the redraw), and copied again the frame after, so both display
// pages show it.
TEST_F(DevicePath, AZoneShowsOneFrameLaterOnBothPages) {
    for (int32_t i = 0; i < 3; ++i)
        FE_Present();
    EXPECT_EQ(shown(12, 22), 0u);
    Redraws.colour = 0xFFFF0000;
    FE_ZoneAdd(10, 20, 5, 5);
    FE_Present();
    EXPECT_EQ(shown(12, 22), 0u);   // redrawn into the work window only
    FE_Present();
    EXPECT_EQ(shown(12, 22), 0xF80000u);
    EXPECT_EQ(shown(30, 30), 0u);   // outside the zone nothing was copied
    FE_Present();
    EXPECT_EQ(shown(12, 22), 0xF80000u);   // the other page has it too
    FE_Present();
    EXPECT_EQ(shown(12, 22), 0xF80000u);
}

// In a ball game the zones go to ZONE3D, and only while the camera's first
// word is set.
TEST_F(DevicePath, BallGameZonesGoToTheSceneList) {
    FeInGame = 1;
    FE_ZoneInit(redraw, 500);
    ASSERT_NE(Zone3D.block, nullptr);
    EXPECT_EQ(Zone3D.capacity, 500);
    int32_t before = zonecount(0);
    Camera.staticcount = 0;
    FE_ZoneAdd(10, 20, 5, 5);
    EXPECT_EQ(Zone3D.count, 0);
    Camera.staticcount = 3;
    FE_ZoneAdd(10, 20, 5, 5);
    ASSERT_EQ(Zone3D.count, 1);
    EXPECT_EQ(Zone3D.current[0].minx, 10);
    EXPECT_EQ(Zone3D.current[0].maxx, 15);
    EXPECT_EQ(Zone3D.current[0].maxy, 25);
    EXPECT_EQ(zonecount(0), before);   // the library's list is not touched
    FeInGame = 0;
    FE_ZoneAdd(10, 20, 5, 5);
    ASSERT_EQ(zonecount(0), before + 1);
    EXPECT_EQ(zonelist(0)[before], (ZoneRect{10, 20, 15, 25}));
}
