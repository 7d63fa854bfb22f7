#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../grodx/driver_support.h"
#include "ballgame/gamestate.h"
#include "ballgame/loop.h"
#include "ballgame/services.h"
#include "cmn/memory.h"
#include "cmn/ticks.h"
#include "data/nvram.h"
#include "grodx/hal.h"
#include "grodx/scenecalls.h"
#include "scene/hud.h"
#include "scene/modelpool.h"
#include "scene/passes.h"
#include "scene/scene.h"
#include "scene/zone3d.h"
#include "datatool.h"
#include "scene/camera.h"
#include "shell/paths.h"
#include "support/tempfolder.h"
#include "support/testpaths.h"
#include "win/display.h"
#include "win/window.h"

namespace {

// The frame's passes and the driver's calls in one log, in the order made.
std::string Order;
// A pass's run of drawing calls is one line with its count: the order is
// what is compared here, the passes' own output in their tests.
void flushdriver() {
    int32_t draws = 0;
    auto end = [&] {
        if (draws) Order += "draws " + std::to_string(draws) + "\n";
        draws = 0;
    };
    for (const std::string &l : recorder::lines()) {
        if (l.rfind("draw", 0) == 0 || l.rfind(" v ", 0) == 0) {
            draws += l.rfind("draw", 0) == 0;
            continue;
        }
        end();
        Order += l + "\n";
    }
    end();
    recorder::clear();
}
void tracepass(const char *pass) {
    flushdriver();
    Order += std::string("> ") + pass + "\n";
}

::testing::AssertionResult matchestext(const std::string &name, const std::string &text) {
    const std::string path = testsourcedir() + "/tests/scene/golden/" + name + ".txt";
    if (std::getenv("VELMORA_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
        return ::testing::AssertionSuccess();
    }
    std::ifstream in(path);
    if (!in) return ::testing::AssertionFailure() << path << " missing (VELMORA_UPDATE_GOLDEN=1 writes it)";
    std::stringstream golden;
    golden << in.rdbuf();
    if (golden.str() == text) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << " differs; drawn:\n" << text;
}

struct SceneFrame_ : RecordingDriver {
    Window *background = nullptr, *frame = nullptr;
    TempFolder data{'C'};   // the install's camera files, which the scene's set-up loads
    void SetUp() override {
        for (const ToolEntry &f : GEN_CameraFiles()) data.write(f.name, f.data);
        std::strcpy(DataFolder, "C:");
        initdefaultmem();
        RecordingDriver::SetUp();
        DisplayFlags = 20;
        DisplayPages = 2;
        ASSERT_EQ(inithal(), 1);
        ASSERT_EQ(initgraphics(640, 480, 16), 1);
        std::memset(&GameArea, 0, sizeof GameArea);
        // The director's mode leaves the view where the tests put it.
        GameArea.status.director = 1;
        GameSetupBlock.graphics[GFX_PLAYERDETAIL] = 2;
        GameSetupBlock.graphics[GFX_SHADOWDETAIL] = 1;
        GameSetupBlock.graphics[GFX_LINEDOUBLE] = 0;
        GameSetupBlock.graphics[GFX_FILTERING] = 1;
        GameSetupBlock.timeofday = 1;
        GameSetupBlock.lighting = 2;
        TimerTicks = 1000;
        Order.clear();
    }
    void start(int32_t kind) {
        if (kind == SCENE_SOFTWARE) {
            background = createwindow(640, 480, 16, 0);
            frame = createwindow(640, 480, 16, 0);
        }
        SceneDevice = SceneDeviceRecord{kind, 0, 0, frame, background, nullptr, nullptr, nullptr, nullptr};
        SCENE_SetupStadium();
        ViewBlock v{};
        v.yaw = 0x8000;
        v.pitch = 65000;
        v.eyey = 160;
        v.eyez = 2400;
        v.halfh = LENS_NORMALH;
        v.halfv = LENS_HALFV;
        VIEW_Set(&v);
        recorder::clear();
    }
    void TearDown() override {
        SceneTrace = nullptr;
        SCENE_Shutdown();
        CAMERA_Shutdown();
        SceneDevice = {};
        SceneWindows = {};
        if (background) removewindow(background);
        if (frame) removewindow(frame);
        restoregraphics();
        restorehal();
        RecordingDriver::TearDown();
        DisplayFlags = 0;
        EXPECT_EQ(validatememory(), 1);
        deinitmem();
    }
    void frames(int32_t n) {
        for (int32_t i = 0; i < n; i++) {
            Order += "== frame " + std::to_string(i) + "\n";
            SCENE_DrawFrame();
            TimerTicks += 2;
            flushdriver();
        }
    }
};

// Three frames of a still view: moved (count 0), just stopped (1), still (2).
TEST_F(SceneFrame_, OrderOfThePassesOnBothRoads) {
    for (int32_t kind : {int32_t(SCENE_SOFTWARE), 5}) {
        start(kind);
        SceneTrace = tracepass;
        frames(3);
        SceneTrace = nullptr;
        EXPECT_TRUE(matchestext("frame_kind" + std::to_string(kind), Order));
        Order.clear();
        SCENE_Shutdown();
        if (background) removewindow(background);
        if (frame) removewindow(frame);
        background = frame = nullptr;
    }
}

TEST_F(SceneFrame_, FirstFrameMeasuresAHundredAndStepsTheCameraOnce) {
    start(5);
    SceneTrace = tracepass;
    frames(1);
    EXPECT_EQ(SceneFrame.rate, 100.0f);
    EXPECT_FLOAT_EQ(SceneFrame.scale, 0.6f);
    size_t steps = 0;
    for (size_t at = 0; (at = Order.find("> CAMERA_Select", at)) != std::string::npos; at++) steps++;
    EXPECT_EQ(steps, 1u);
    // Then 2 ticks a frame: 50 frames a second.
    frames(1);
    EXPECT_EQ(SceneFrame.rate, 50.0f);
    EXPECT_FLOAT_EQ(SceneFrame.scale, 1.2f);
    // A network game steps the camera per tick instead.
    GameArea.status.network = 1;
    Order.clear();
    frames(1);
    EXPECT_EQ(Order.find("> CAMERA_Select"), std::string::npos);
}

TEST_F(SceneFrame_, StillViewOnTheSoftwareRoadDrawsTheBackgroundTwice) {
    start(SCENE_SOFTWARE);
    SceneTrace = tracepass;
    struct Expect {
        bool background, copied, fullflip;
    } expect[] = {{true, false, true}, {true, true, false}, {false, false, false}, {false, false, false}};
    for (const Expect &e : expect) {
        Order.clear();
        frames(1);
        EXPECT_EQ(Order.find("> SCENE_DrawStadiumSections") != std::string::npos, e.background) << Order;
        EXPECT_EQ(Order.find("> copybackground") != std::string::npos, e.copied) << Order;
        EXPECT_EQ(Order.find("pageflip") != std::string::npos && Order.find("> ZONE3D_Flush") == std::string::npos,
                  e.fullflip)
            << Order;
    }
    // Moving again redraws at once.
    ViewBlock v = CurrentView;
    v.yaw += 10;
    VIEW_Set(&v);
    Order.clear();
    frames(1);
    EXPECT_NE(Order.find("> SCENE_DrawStadiumSections"), std::string::npos);
}

TEST_F(SceneFrame_, LineDoubleForcesOneRedrawAndKeepsOverlaysFullHeight) {
    start(SCENE_SOFTWARE);
    frames(3);   // still now
    GameSetupBlock.graphics[GFX_LINEDOUBLE] = 2;
    SCENE_SetDetailLevels();
    EXPECT_EQ(SceneWindows.halfheight, 1);
    SceneTrace = tracepass;
    Order.clear();
    frames(1);
    EXPECT_NE(Order.find("> SCENE_DrawStadiumSections"), std::string::npos);   // the forced redraw
    // Full height from the overlays on; the end of the frame halves it again.
    const size_t full = Order.find("setstate 708 0\nclip 0 0 640 480"), overlays = Order.find("> CHAT_Overlay");
    const size_t end = Order.find("> SCENE_EndFrame"), half = Order.find("setstate 708 2\nclip 0 0 640 240", end);
    ASSERT_NE(full, std::string::npos) << Order;
    EXPECT_LT(full, overlays);
    EXPECT_NE(half, std::string::npos) << Order;
    EXPECT_EQ(SceneWindows.halfheight, 1);
    // Then the background twice more at most: count 1 draws and copies, count 2 does not.
    Order.clear();
    frames(1);
    EXPECT_NE(Order.find("> copybackground"), std::string::npos) << Order;
    Order.clear();
    frames(1);
    EXPECT_EQ(Order.find("> SCENE_DrawStadiumSections"), std::string::npos) << Order;
}

TEST_F(SceneFrame_, DetailLevelsAndRenderStates) {
    struct Case {
        uint32_t detail, shadow;
        int32_t t[3];
        int32_t flag;
    } cases[] = {{0, 0, {10, 25, 80}, 0}, {1, 1, {30, 60, 100}, 1}, {2, 1, {60, 100, 150}, 1}, {7, 0, {60, 100, 150}, 0}};
    start(5);
    for (const Case &c : cases) {
        GameSetupBlock.graphics[GFX_PLAYERDETAIL] = c.detail;
        GameSetupBlock.graphics[GFX_SHADOWDETAIL] = c.shadow;
        SCENE_SetDetailLevels();
        EXPECT_EQ(std::vector<int32_t>(DetailThresholds, DetailThresholds + 3), std::vector<int32_t>(c.t, c.t + 3));
        EXPECT_EQ(SceneFlags.shadow, c.flag);
    }

    struct Road {
        int32_t kind;
        std::vector<std::string> states;
    } roads[] = {
        {4, {"setstate 4 0", "setstate 5 0", "setstate 6 0", "setstate 7 0", "setstate 9 0", "setstate 11 0",
             "setstate 13 0", "setstate 10 0", "setstate 2 0"}},
        {5, {"setstate 4 0", "setstate 5 0", "setstate 6 1", "setstate 7 1", "setstate 9 0", "setstate 11 0",
             "setstate 13 1", "setstate 10 2", "setstate 104 0"}},
        {0, {}},
    };
    for (const Road &r : roads) {
        SceneDevice.kind = r.kind;
        recorder::clear();
        SCENE_DefaultRenderStates();
        EXPECT_EQ(recorder::calls("setstate"), r.states) << r.kind;
    }
}

TEST_F(SceneFrame_, TrilinearFallsBackWhenTheDriverRefusesIt) {
    GameSetupBlock.graphics[GFX_FILTERING] = 2;
    start(5);
    recorder::set("refuse", 3);
    SceneTrace = tracepass;
    frames(1);
    // Before each stadium pass: 3 refused, then 1; after it 0.
    const std::string around = "setstate 11 3\nsetstate 11 1\nsetstate 13 1\nsetstate 8 0\n";
    // The ground pass leaves the depth buffer out of its one plane.
    EXPECT_NE(Order.find(around + "> SCENE_DrawStadiumGround\nsetstate 6 0\nsetstate 6 1\nsetstate 11 0\n"),
              std::string::npos)
        << Order;
    EXPECT_NE(Order.find(around + "> SCENE_DrawStadiumSections\nsetstate 104 0\nsetstate 11 0\n"), std::string::npos)
        << Order;
    recorder::set("refuse", -1);
}

TEST_F(SceneFrame_, LightingAndLightProgress) {
    struct Case {
        uint8_t timeofday;
        float sun, ambient0, light1x;
    } cases[] = {{1, 0.625f, 0.46f, 0.86f}, {2, 0.5f, 0.64f, 0.0f}, {3, 0.5f, 0.46f, 0.86f}};
    for (const Case &c : cases) {
        GameSetupBlock.timeofday = c.timeofday;
        SceneDevice.kind = 5;
        SCENE_Init();
        EXPECT_EQ(SceneFrame.sunangles[0], c.sun);
        EXPECT_EQ(PlayerLight.ambient[0], c.ambient0);
        EXPECT_EQ(PlayerLight.direction[1][0], c.light1x);
        SCENE_Shutdown();
    }
    // Option 0 keeps the light block and takes the day's sun.
    PlayerLight.ambient[0] = 0.123f;
    GameSetupBlock.timeofday = 0;
    SCENE_Init();
    EXPECT_EQ(PlayerLight.ambient[0], 0.123f);
    EXPECT_EQ(SceneFrame.sunangles[0], 0.625f);
    SCENE_Shutdown();

    start(5);
    struct Progress {
        uint32_t ticks;
        int32_t progress, step;
    } progress[] = {{0, 0, 0}, {1537, 1024, 0}, {1535, 0, 0}, {98304, 65536, 1}, {98306, 0, 0}};
    for (const Progress &p : progress) {
        GameArea.timing.clock = p.ticks;
        frames(1);
        EXPECT_EQ(SceneFrame.lightprogress, p.progress) << p.ticks;
        EXPECT_EQ(SceneFrame.lightstep, p.step) << p.ticks;
    }
    // The software road has none.
    SCENE_Shutdown();
    start(SCENE_SOFTWARE);
    GameArea.timing.clock = 98304;
    frames(1);
    EXPECT_EQ(SceneFrame.lightprogress, 0);
}

TEST_F(SceneFrame_, HorizonRow) {
    start(5);
    struct Case {
        int32_t pitch;
        int32_t low, high;   // the row lies in [low, high]
    } cases[] = {
        {0, 243, 246},        // level: the far ground points sit just below the centre
        {-8000, 0, 0},        // down steeply: even the far points project above the top
        {12000, 480, 480},    // far up: no ground point in view, the display height stays
    };
    for (const Case &c : cases) {
        CameraRecord cam;
        VIEW_SetCamera(&cam, CameraParams{VIEW_AngleRadians(c.pitch), 0, 0, {0, 60, -200}, 640, 480, 0, 0,
                                        VIEW_AngleRadians(LENS_NORMALH), VIEW_AngleRadians(LENS_HALFV)});
        SCENE_HorizonRow(cam);
        EXPECT_GE(SceneFrame.horizonrow, c.low) << c.pitch;
        EXPECT_LE(SceneFrame.horizonrow, c.high) << c.pitch;
    }
}

TEST_F(SceneFrame_, SkyOffClearsToTheMeanColour) {
    start(SCENE_SOFTWARE);   // the software road has no sky pass
    frames(1);
    const uint32_t a = SKY_HorizonColour(), b = SKY_TopColour();
    uint32_t mean = 0xFF000000u;
    for (int s = 0; s < 24; s += 8) mean |= (((a >> s & 0xFF) + (b >> s & 0xFF)) / 2) << s;
    EXPECT_NE(Order.find("setstate 3 " + std::to_string(int64_t(mean)) + "\nclearwindow\n"), std::string::npos)
        << Order;
}

TEST_F(SceneFrame_, ModelBuffersAndTheServices) {
    const int32_t before = getlargestfree();
    SCENE_AllocModelBuffers();
    ASSERT_NE(ModelRends, nullptr);
    EXPECT_STREQ(memblockname(ModelRends), "ModelRends");
    EXPECT_STREQ(memblockname(ModelBuffers), "MdlBuf");
    const ModelInstance *m = MODEL_Instances();
    // Class by class: 26 of 54 vertices, 18 of 122, 16 of 398, 14 of 518.
    const int32_t first[4] = {0, 26, 44, 60};
    const uint32_t capacity[4] = {54, 122, 398, 518};
    for (int k = 0; k < 4; k++) EXPECT_EQ(m[first[k]].capacity, capacity[k]);
    EXPECT_EQ(m[73].capacity, 518u);
    EXPECT_EQ(m[1].vertices, m[0].vertices + 54 * 3);
    EXPECT_EQ(m[0].parts[5].partid, -1);
    // The last instance's colours end at the block's end.
    EXPECT_EQ(reinterpret_cast<const uint8_t *>(m[73].colours + 295),
              static_cast<const uint8_t *>(ModelBuffers) + memblocksize(ModelBuffers));
    SCENE_FreeModelBuffers();
    EXPECT_EQ(ModelRends, nullptr);
    EXPECT_EQ(getlargestfree(), before);

    GAME_SetServices(nullptr);
    SCENE_InstallServices();
    GameLoop.widelens = 1;
    Services.lens(1);   // the loop toggles the flag first and asks for the preset
    EXPECT_EQ(Lens.halfh, LENS_WIDEH);
    Services.lens(0);
    EXPECT_EQ(Lens.halfh, LENS_NORMALH);
    EXPECT_EQ(Services.drawframe != HeadlessServices.drawframe, true);
    GAME_SetServices(nullptr);
}

TEST_F(SceneFrame_, DirtyRectanglesOnTheSoftwareRoad) {
    start(SCENE_SOFTWARE);
    // The background holds one colour, the screen window none yet.
    setcurrentwindow(background);
    fillclip(0x1234);
    clearcurrentwindow();
    ZONE3D_Reset();
    ZONE3D_AddRect(10, 20, 5, 5);
    ASSERT_EQ(Zone3D.count, 1);
    const Zone3DRecord z = Zone3D.current[0];
    EXPECT_EQ(std::vector<int32_t>({z.minx, z.miny, z.maxx, z.maxy}), std::vector<int32_t>({10, 20, 14, 24}));

    // Stamped at half height: rows 40 up to 50 are copied.
    SceneWindows.halfheight = 1;
    ZONE3D_AddRect(100, 20, 2, 5);
    SceneWindows.halfheight = 0;
    ZONE3D_Flush();
    auto pixel = [&](int32_t x, int32_t y) { return *reinterpret_cast<const uint16_t *>(windowpixel(*frame, x, y)); };
    struct Probe {
        int32_t x, y;
        bool copied;
    } probes[] = {{10, 20, true}, {14, 24, true}, {15, 20, false}, {10, 25, false}, {9, 19, false},
                  {100, 40, true}, {101, 49, true}, {100, 50, false}, {100, 39, false}, {100, 20, false}};
    for (const Probe &p : probes) EXPECT_EQ(pixel(p.x, p.y) == 0x1234, p.copied) << p.x << "," << p.y;
    // The flushed list is the previous one now, the current one empty.
    EXPECT_EQ(Zone3D.count, 0);
    EXPECT_EQ(Zone3D.previouscount, 2);

    // A full list grows its last zone instead of writing past the end.
    ZONE3D_Init(2);
    ZONE3D_AddRect(0, 0, 1, 1);
    ZONE3D_AddRect(5, 5, 1, 1);
    ZONE3D_AddRect(50, 60, 1, 1);
    EXPECT_EQ(Zone3D.count, 2);
    EXPECT_EQ(Zone3D.current[1].maxx, 50);
    EXPECT_EQ(Zone3D.current[1].minx, 5);
    EXPECT_EQ(Zone3D.current[0].maxx, 0);

    // Marks from the overlays count only while the view is still.
    ZONE3D_Reset();
    CAMERA_StaticCount() = 0;
    OVERLAY_MarkRect(1, 1, 4, 4);
    EXPECT_EQ(Zone3D.count, 0);
    CAMERA_StaticCount() = 3;
    OVERLAY_End2D();
    OVERLAY_Begin2D(7, 8);
    OVERLAY_Begin2D(3, 30);
    ASSERT_EQ(Zone3D.count, 1);
    EXPECT_EQ(std::vector<int32_t>({Zone3D.current[0].minx, Zone3D.current[0].miny, Zone3D.current[0].maxx,
                                    Zone3D.current[0].maxy}),
              std::vector<int32_t>({3, 8, 7, 30}));
}

TEST_F(SceneFrame_, OnTheAcceleratorRoadOnlyFlushAndResetAct) {
    start(5);
    EXPECT_EQ(Zone3D.block, nullptr);   // never made
    ZONE3D_Init(10);
    ZONE3D_AddRect(1, 2, 3, 4);
    ZONE3D_NewRect();
    EXPECT_EQ(Zone3D.block, nullptr);
    EXPECT_EQ(Zone3D.count, 0);
    recorder::clear();
    ZONE3D_Flush();
    EXPECT_EQ(recorder::lines(), std::vector<std::string>{"pageflip"});
}

TEST_F(SceneFrame_, FlatPrimitives) {
    start(5);
    recorder::clear();
    HUD_Line(0, 10, 20, 479, 0xFF00FF00);
    HUD_Line(0, 10, 20, 480, 0xFF00FF00);   // at the display height: nothing
    HUD_Line(0, 500, 20, 10, 0xFF00FF00);
    EXPECT_EQ(recorder::calls("drawline"), std::vector<std::string>{"drawline 20.00 479.00 0.00 10.00"});

    // The frame's bars, read from the driver's quads.
    static std::vector<std::vector<float>> quads;
    quads.clear();
    GrodexDriverTable.drawquad = [](const MeshVertex *a, const MeshVertex *b, const MeshVertex *c,
                                    const MeshVertex *d) {
        quads.push_back({a->x, a->y, b->x, b->y, c->x, c->y, d->x, d->y});
        EXPECT_EQ(a->z, HUD_Z);
        EXPECT_EQ(d->q, HUD_RECIP);
        EXPECT_EQ(c->spare, 0u);
    };
    HUD_FrameRect(100, 50, 20, 10, 0xFFFFFFFF, 10);   // reversed corners
    const auto reversed = quads;
    quads.clear();
    HUD_FrameRect(20, 10, 100, 50, 0xFFFFFFFF, 10);
    EXPECT_EQ(quads, reversed);
    ASSERT_EQ(quads.size(), 4u);
    // Top, right, bottom, left bars; 10 thick on an 80 x 40 frame.
    EXPECT_EQ(quads[0], (std::vector<float>{20, 10, 100, 10, 100, 20, 20, 20}));
    EXPECT_EQ(quads[1], (std::vector<float>{90, 10, 100, 10, 100, 50, 90, 50}));
    EXPECT_EQ(quads[2], (std::vector<float>{20, 40, 100, 40, 100, 50, 20, 50}));
    EXPECT_EQ(quads[3], (std::vector<float>{20, 10, 30, 10, 30, 50, 20, 50}));
    // Thicker than the frame is narrow: bars as thick as the narrow side.
    quads.clear();
    HUD_FrameRect(0, 0, 4, 20, 0xFFFFFFFF, 10);
    EXPECT_EQ(quads[1], (std::vector<float>{0, 0, 4, 0, 4, 20, 0, 20}));
    quads.clear();
    HUD_Quad(1, 2, 3, 4, 5, 6, 7, 8, 0xFF000000);
    EXPECT_EQ(quads[0], (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
}

}  // namespace
