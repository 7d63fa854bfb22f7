// A demo game drawn through the scene and the software driver, as the
// program plays it on a display no one watches, against the same game with
// the headless service table: drawing writes nothing the game reads, so the
// two game areas end byte for byte alike.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/dispmode.h"
#include "app/sceneapp.h"
#include "ballgame/gamestate.h"
#include "ballgame/loop.h"
#include "ballgame/random.h"
#include "ballgame/services.h"
#include "cmn/memory.h"
#include "grodx/grodex.h"
#include "grodx/hal.h"
#include "lineup/setup.h"
#include "plat/window.h"
#include "scene/camera.h"
#include "scene/scene.h"
#include "shell/paths.h"
#include "win/display.h"
#include "win/threads.h"
#include "win/window.h"
#include "gamerun.h"
#include "support/presentation.h"

namespace {

// VELMORA_TEST_DISPLAY=sdl: a real X server's window, its pixels read back.
bool onserver() {
    const char *d = std::getenv("VELMORA_TEST_DISPLAY");
    return d && std::string(d) == "sdl";
}

struct DrawnGame : ::testing::Test, GameRun {
    TempFolder art{'S'};
    int32_t frames = 0;
    void SetUp() override {
        set.write();
        for (const ToolEntry &f : GEN_CameraFiles()) set.folder.write(f.name, f.data);
        for (const ToolEntry &f : GEN_StadiumArchives()) art.write(f.name, f.data);
        std::strcpy(StadiumArtFolder1, "S:");
        initthreads();
        ASSERT_TRUE(plat_selectwindowbackend(onserver() ? "sdl" : "headless"));
        if (onserver()) ASSERT_TRUE(plat_selectdisplaybackend("sdl"));
        GRODEX_setdriverfolder(VELMORA_DRIVER_DIR);
        DisplayFlags = 20;
        DisplayPages = 2;
        ASSERT_TRUE(GRODEX_setdriver("!softtri"));
        ASSERT_EQ(inithal(), 1);
        ASSERT_EQ(initgraphics(320, 240, 16), 1);
        SoftwareWindow = createwindow(320, 240, 16, 0);
        SoftwareDisplayWindow = createwindow(320, 240, 16, 0);
        DriverKind = DRIVER_SOFTWARE;
    }
    void TearDown() override {
        SceneTrace = nullptr;
        removewindow(SoftwareWindow);
        removewindow(SoftwareDisplayWindow);
        SoftwareWindow = SoftwareDisplayWindow = nullptr;
        DriverKind = 0;
        restoregraphics();
        restorehal();
        GRODEX_closedll();
        DisplayFlags = 0;
        StadiumArtFolder1[0] = 0;
    }
    void start() {
        SETUP_StartCpuExhibition(3, 20);
        GameArea.status.demo = 1;
        GameArea.status.ballpark = 5;
        for (int32_t k = 0; k < 6; ++k) GameRandomState[size_t(k)] = 7 * 2654435761u + uint32_t(k) * 40503u + 1;
    }
};

int32_t Frames;
void countframes(const char *pass) { Frames += std::strcmp(pass, "SCENE_EndFrame") == 0; }

TEST_F(DrawnGame, ChangesNoGame) {
    // The same loop, frame after frame, with nothing drawn.
    start();
    ASSERT_TRUE(GAME_Begin(0, 0));
    while (GameArea.status.runstate == 1) {
        for (int32_t i = 0; i < 18; ++i) GAME_TimerTick();
        GAME_Frame();
    }
    const uint32_t ticks = GameArea.timing.clock;
    GAME_End(0);
    std::vector<uint8_t> headless(sizeof GameArea);
    std::memcpy(headless.data(), &GameArea, sizeof GameArea);
    EXPECT_GT(ticks, uint32_t(GAME_DEMOTICKS));

    start();
    Frames = 0;
    SceneTrace = countframes;
    EXPECT_EQ(APP_PlayDrawnGame(0, 1), ticks);
    SceneTrace = nullptr;
    // Ten ticks a frame, one frame in eight drawn.
    EXPECT_GE(Frames, int32_t(ticks / 10 / APP_UNSEENFRAMES));
    EXPECT_EQ(SceneDevice.kind, 0) << "the game mode's windows are forgotten with it";
    std::vector<uint8_t> drawn(sizeof GameArea);
    std::memcpy(drawn.data(), &GameArea, sizeof GameArea);
    // The picture runs the head-morph cues, which no logic reads.
    maskpresentationfields(headless);
    maskpresentationfields(drawn);
    size_t first = 0;
    while (first < drawn.size() && drawn[first] == headless[first]) ++first;
    EXPECT_EQ(first, drawn.size()) << "the first byte that differs";
}

}  // namespace

#include "ballgame/playstate.h"
#include "plat/display.h"
#include "support/testpaths.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The first picture shown after the pitch leaves the hand: caught at the
// start of the frame after the one that drew it, when it is on the screen.
struct FirstPitch {
    int32_t drawnphase = -1;
    bool caught = false;
    std::vector<uint32_t> argb;
    int32_t w = 0, h = 0;
};
FirstPitch Pitch;
void catchfirstpitch(const char *pass) {
    if (std::strcmp(pass, "CAMERA_ChooseMode") == 0 && !Pitch.caught && Pitch.drawnphase == int32_t(PS_PITCHINFLIGHT)) {
        if (onserver()) {
            if (!plat_ddscreenshot(&Pitch.argb, &Pitch.w, &Pitch.h)) Pitch.argb.clear();
        } else if (const uint32_t *f = plat_ddheadlessframe(&Pitch.w, &Pitch.h)) {
            Pitch.argb.assign(f, f + size_t(Pitch.w) * size_t(Pitch.h));
        }
        Pitch.caught = true;
    }
    if (std::strcmp(pass, "SCENE_EndFrame") == 0) Pitch.drawnphase = int32_t(GameArea.playstate);
}


// Where the at-bat camera puts the park's parts in the 320 x 240 picture,
// and how far each part's mean colour may stray from the reference's:
// enough for a display's own rounding, not for a part gone or moved.
struct Region {
    const char *name;
    int32_t x0, y0, x1, y1;
};
constexpr Region FirstPitchRegions[] = {
    {"sky", 0, 0, 320, 30},          {"stands", 0, 85, 320, 105},   {"scoreboard", 130, 55, 190, 80},
    {"left field", 0, 150, 80, 230}, {"right field", 240, 150, 320, 230},
    {"batter", 118, 128, 138, 188},  {"pitcher", 150, 122, 170, 142},
};

std::array<double, 3> meancolour(const std::vector<uint32_t> &argb, int32_t width, const Region &r) {
    std::array<double, 3> sum{};
    for (int32_t y = r.y0; y < r.y1; ++y)
        for (int32_t x = r.x0; x < r.x1; ++x)
            for (int32_t c = 0; c < 3; ++c) sum[size_t(c)] += argb[size_t(y * width + x)] >> (16 - 8 * c) & 0xFF;
    for (double &v : sum) v /= double((r.x1 - r.x0) * (r.y1 - r.y0));
    return sum;
}

int32_t whitepixels(const std::vector<uint32_t> &argb, int32_t width, const Region &r) {
    int32_t n = 0;
    for (int32_t y = r.y0; y < r.y1; ++y)
        for (int32_t x = r.x0; x < r.x1; ++x) {
            const uint32_t v = argb[size_t(y * width + x)];
            n += (v >> 16 & 0xFF) > 220 && (v >> 8 & 0xFF) > 220 && (v & 0xFF) > 220;
        }
    return n;
}

}  // namespace

TEST_F(DrawnGame, FirstPitchFrame) {
    // The program's drawn game from a fixed random state, every frame
    // drawn, about a tick a frame, until the first pitch is caught.
    start();
    Pitch = {};
    SceneTrace = catchfirstpitch;
    APP_SetSceneDevice();
    CAMERA_InstallServices();
    SCENE_InstallServices();
    ASSERT_TRUE(GAME_Begin(0, 0));
    while (GameArea.status.runstate == 1 && !Pitch.caught) {
        for (int32_t i = 0; i < 2; ++i) GAME_TimerTick();
        GAME_Frame();
    }
    GAME_End(0);
    SceneDevice = {};
    SceneTrace = nullptr;
    ASSERT_TRUE(Pitch.caught) << "no pitch was thrown";
    // A server's window may show the page enlarged: sampled back to the page.
    ASSERT_GE(Pitch.w, 320);
    ASSERT_EQ(Pitch.w * 240, Pitch.h * 320);
    ASSERT_EQ(Pitch.argb.size(), size_t(Pitch.w) * size_t(Pitch.h));
    if (Pitch.w != 320) {
        std::vector<uint32_t> page(320 * 240);
        for (int32_t y = 0; y < 240; ++y)
            for (int32_t x = 0; x < 320; ++x)
                page[size_t(y * 320 + x)] = Pitch.argb[size_t(y * Pitch.h / 240) * size_t(Pitch.w) + size_t(x * Pitch.w / 320)];
        Pitch.argb = page;
        Pitch.w = 320;
        Pitch.h = 240;
    }

    const std::string path = testsourcedir() + "/tests/lineup/golden/first-pitch.png";
    ToolImage drawn{Pitch.w, Pitch.h, Pitch.argb};
    if (std::getenv("VELMORA_UPDATE_GOLDEN") && !onserver()) {
        ASSERT_TRUE(TOOL_WritePng(path, drawn));
        return;
    }
    ToolImage golden;
    std::string error;
    ASSERT_TRUE(TOOL_ReadPng(path, &golden, error)) << error << " (VELMORA_UPDATE_GOLDEN=1 writes it)";
    ASSERT_EQ(golden.width, 320);
    ASSERT_EQ(golden.height, 240);
    // The parts must also differ from each other in the reference, or a
    // blank frame would match a blank region.
    EXPECT_GT(std::fabs(meancolour(golden.argb, 320, FirstPitchRegions[0])[1] -
                        meancolour(golden.argb, 320, FirstPitchRegions[1])[1]), 20.0);
    // The pitcher and the batter are there: the figures' near-white pixels.
    for (const ToolImage *image : {&golden, &drawn}) {
        EXPECT_GT(whitepixels(image->argb, 320, FirstPitchRegions[5]), 300);
        EXPECT_GT(whitepixels(image->argb, 320, FirstPitchRegions[6]), 10);
    }
    for (const Region &r : FirstPitchRegions) {
        const auto want = meancolour(golden.argb, 320, r), got = meancolour(drawn.argb, 320, r);
        for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 8.0) << r.name << " channel " << c;
    }
    if (::testing::Test::HasFailure()) {
        std::filesystem::create_directories(testbuilddir() + "/golden-actual");
        TOOL_WritePng(testbuilddir() + "/golden-actual/first-pitch.png", drawn);
    }
}
