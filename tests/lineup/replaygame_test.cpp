// Whole computer games with the replay director: it stages each play the
// same way in every run, and every replay shows the frames the recorder took.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/replaywire.h"
#include "ballgame/boxscore.h"
#include "ballgame/gamestate.h"
#include "ballgame/loop.h"
#include "ballgame/random.h"
#include "ballgame/services.h"
#include "datatool.h"
#include "ingame/replay.h"
#include "ingame/replaydir.h"
#include "lineup/setup.h"
#include "scene/camera.h"
#include "scene/scene.h"
#include "gamerun.h"

namespace {

constexpr uint32_t TICKLIMIT = 2000000;
constexpr uint8_t PHASE_PLAYOVER = 0x14;

int32_t Replays;
struct Course {
    std::vector<uint8_t> area;
    std::string box;
    int32_t replays = 0;      // director replays begun
    int32_t shown = 0;        // ticks a replay was shown
    uint32_t ticks = 0;
};

struct DirectedGame : ::testing::Test, GameRun {
    void SetUp() override {
        set.write();
        for (const ToolEntry &f : GEN_CameraFiles()) set.folder.write(f.name, f.data);
    }
    void TearDown() override {
        ReplayHooks = {};
        ReplayDirHooks = {};
        CameraReplayState = [] { return 0; };
        SceneHooks.replaydirtakeendflag = nullptr;
        CAMERA_Shutdown();
    }
    // The golden game with the director and the cameras' service entries;
    // each runs after every tick.
    Course play(void (*each)() = nullptr) {
        SETUP_StartCpuExhibition(3, 20);
        GameArea.status.tielimit = 30;
        for (int32_t k = 0; k < 6; ++k) GameRandomState[size_t(k)] = 7 * 2654435761u + uint32_t(k) * 40503u + 1;
        CAMERA_InitGame();
        GAME_SetServices(nullptr);
        APP_WireReplay();
        CAMERA_InstallServices();
        Replays = 0;
        ReplayDirHooks.trace = [](int32_t c, const int16_t *, int32_t) { Replays += c == 8 || c == 9; };
        Course out;
        EXPECT_TRUE(GAME_Begin(0, 0));
        GameArea.timing.frameTicks = 1;
        for (; out.ticks < TICKLIMIT && GameArea.status.runstate == 1; ++out.ticks) {
            GAME_LogicTick();
            out.shown += GameArea.status.replayviewing != 0;
            if (each) each();
        }
        EXPECT_EQ(GameArea.status.runstate, 5) << "the game did not end";
        out.area.assign(reinterpret_cast<uint8_t *>(&GameArea), reinterpret_cast<uint8_t *>(&GameArea) + sizeof GameArea);
        out.box = BOXSCORE_Text();
        out.replays = Replays;
        GAME_End(0);
        return out;
    }
    static size_t firstdifference(const Course &a, const Course &b) {
        size_t i = 0;
        while (i < a.area.size() && a.area[i] == b.area[i]) ++i;
        return i;
    }
};

TEST_F(DirectedGame, TheSameInEveryRun) {
    Course a = play(), b = play();
    EXPECT_GT(a.replays, 10) << "the director showed the plays again";
    EXPECT_GT(a.shown, 500);
    EXPECT_EQ(a.ticks, b.ticks);
    EXPECT_EQ(a.replays, b.replays);
    EXPECT_EQ(a.box, b.box);
    EXPECT_EQ(firstdifference(a, b), a.area.size()) << "the first byte that differs";
}

// Every frame the recorder takes is kept; at the end of each play the
// replay from the pause menu walks them all, and the figures stand where
// they stood.
std::vector<ReplaySnapshot> Frames;
uint32_t LastWrite;
uint16_t LastCount;
int32_t Checked, Mismatched;
void watch() {
    const ReplayHead *h = REPLAY_Current();
    const GameState &g = GameArea;
    if (!h || g.status.replayviewing) return;
    if (h->frames == 0) Frames.clear();
    else if (LastCount == 0 && h->frames == 1) Frames.push_back(h->work);
    else if (h->write != LastWrite) Frames.push_back(h->work);
    LastWrite = h->write, LastCount = h->frames;
    static uint8_t lastphase;
    bool over = g.status.phase == PHASE_PLAYOVER && lastphase != PHASE_PLAYOVER;
    lastphase = g.status.phase;
    if (!over || Frames.size() < 2 || h->fill == h->capacity || (h->control.flags & REPLAYDIRF_RUNNING)) return;
    REPLAY_BeginPlayback();
    ReplayHead *r = REPLAY_Current();
    bool good = REPLAY_FrameCount() == int32_t(Frames.size());
    for (size_t k = 0; good && k < Frames.size(); ++k) {
        REPLAY_RestoreFrame(&r->work);
        good = memcmp(&r->work, &Frames[k], sizeof r->work) == 0 &&
               GameArea.actors[3].anim.pos[0] == Frames[k].figures[3].x &&
               GameArea.ball.pos[2] == Frames[k].ballpos[2];
        if (k + 1 < Frames.size() && !REPLAY_StepForward()) good = false;
    }
    REPLAY_EndPlayback();
    ++Checked;
    Mismatched += !good;
    // Whatever the menu replay changed is put back.
    good = memcmp(&r->work, &Frames.back(), sizeof r->work) == 0;
    Mismatched += !good;
}

TEST_F(DirectedGame, EveryPlayReplaysAsRecorded) {
    Frames.clear();
    LastWrite = 0, LastCount = 0, Checked = Mismatched = 0;
    play(watch);
    EXPECT_GT(Checked, 30);
    EXPECT_EQ(Mismatched, 0);
}

}  // namespace
