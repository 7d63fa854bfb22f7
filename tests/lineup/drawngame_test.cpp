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

struct DrawnGame : ::testing::Test, GameRun {
    TempFolder art{'S'};
    int32_t frames = 0;
    void SetUp() override {
        set.write();
        for (const ToolEntry &f : GEN_CameraFiles()) set.folder.write(f.name, f.data);
        for (const ToolEntry &f : GEN_StadiumArchives()) art.write(f.name, f.data);
        std::strcpy(StadiumArtFolder1, "S:");
        initthreads();
        ASSERT_TRUE(plat_selectwindowbackend("headless"));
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
