// A play filmed headless: a ground ball to short and the throw to first on
// the laid-out field, played through the loop with the camera's service
// entries installed and its modes and requests choosing the cameras. The
// camera of every frame (definition, eye, yaw, pitch) is compared with a
// golden log, so a change to the camera code or to the camera data shows as
// a changed film. VELMORA_UPDATE_GOLDEN=1 writes the log afresh.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ballgame/ball.h"
#include "ballgame/cameradelay.h"
#include "ballgame/fieldfixture.h"
#include "ballgame/fielding.h"
#include "ballgame/runners.h"
#include "datatool.h"
#include "scene/camera.h"
#include "support/testpaths.h"

namespace {

void inplay() {
    if (FIELD_Holder()) PLAY_SetState(PS_LIVEBALL, 0x13);
}
void live() {}

}  // namespace

struct FilmedPlay : FieldTest {
    void SetUp() override {
        for (const ToolEntry &f : GEN_CameraFiles()) set.folder.write(f.name, f.data);
        FieldTest::SetUp();
    }
    void TearDown() override {
        CAMERA_Shutdown();
        FieldTest::TearDown();
    }
};

TEST_F(FilmedPlay, AGroundBallToShortAndTheThrowToFirst) {
    GameState &g = GameArea;
    CAMERA_InitGame();
    ASSERT_GT(CAMERA_DefCount(), 0);
    CAMERA_InstallServices();
    GameRandomState = {0x12345678u, 0x9abcdef0u, 0x0badf00du, 0xcafef00du, 7u, 11u};
    g.status.battingside = 1;
    FIELD_NewPlay();
    // The pitch: at bat.
    g.status.atbatview = 1;
    std::ostringstream film;
    auto frame = [&](int32_t tick) {
        CAMERA_ChooseMode();
        CAMERA_Select(1);
        film << tick << " mode " << Camera.mode << " def " << CameraDefs.currentnumber << " ("
             << (CameraDefs.currentnumber >= 0 ? CameraDefs.current.name : "-") << ") named " << CAMERA_Current()
             << " eye " << CurrentView.eyex << " " << CurrentView.eyey << " " << CurrentView.eyez << " yaw "
             << CurrentView.yaw << " pitch " << CurrentView.pitch << "\n";
    };
    for (int32_t t = 0; t < 5; ++t) frame(-5 + t);
    // The contact: a grounder toward short, the batter off to first.
    FieldActor *b = &batter();
    g.runners[0] = GAME_ActorOffset(b);
    b->standBase = 0;
    b->flagsA |= ACTA_FORCED | ACTA_BATTERRUN;
    MOVE_To(b, b->anim.pos, g.basespots[1], MOVEK_FIRST);
    g.status.battedkind = 3;
    const int32_t plate[3] = {-20, 24, 20};
    BALL_LaunchBatted(plate, 34, 11300, -700);
    CAMERA_ArmDelay();
    PlayStates[PS_BALLINPLAY] = inplay;
    PlayStates[PS_LIVEBALL] = live;
    PLAY_SetState(PS_BALLINPLAY, 0x0C);
    int32_t modes[CAMMODE_COUNT] = {}, requested = 0, ticks = 0;
    for (; ticks < 600; ++ticks) {
        GAME_LogicTick();
        frame(ticks);
        ++modes[Camera.mode];
        requested += CAMERA_IsRequested();
        if ((b->flagsA & ACTA_OUT) || (ACTOR_NearBase(b->anim.pos, 1) && FIELD_Holder() == &actor(2))) break;
    }
    for (int32_t t = 0; t < 30; ++t) {
        GAME_LogicTick();
        frame(ticks + 1 + t);
    }
    // The film went through the at-bat camera, the ball cameras and a play camera.
    EXPECT_GT(modes[CAMMODE_PITCHED] + modes[CAMMODE_LIVE] + modes[CAMMODE_LATER], 0);
    EXPECT_GT(requested, 0) << "the throw asked for its camera";
    std::string path = testsourcedir() + "/tests/scene/golden/filmedplay.txt";
    if (std::getenv("VELMORA_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << film.str();
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path << " is missing (VELMORA_UPDATE_GOLDEN=1 writes it)";
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(film.str(), golden.str()) << "VELMORA_UPDATE_GOLDEN=1 rewrites " << path;
}
