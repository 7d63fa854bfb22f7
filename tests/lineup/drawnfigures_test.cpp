// The figures drawn through a whole half-inning of the seed-7 game, frame
// by frame after every tick: the draw changes no byte of the game area, and
// the drawn game ends the half-inning with the headless game's area outside
// the presentation fields (the cue slots the picture runs).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "ballgame/actors.h"
#include "ballgame/gamestate.h"
#include "ballgame/loop.h"
#include "ballgame/random.h"
#include "ballgame/services.h"
#include "gamerun.h"
#include "grodx/rmath.h"
#include "grodx/scenecalls.h"
#include "lineup/setup.h"
#include "scene/camera.h"
#include "scene/figures.h"
#include "scene/passes.h"
#include "scene/scene.h"
#include "scene/view.h"
#include "support/presentation.h"
#include "win/mainwin.h"

namespace {

void seedgame(uint32_t seed) {
    for (int32_t k = 0; k < 6; ++k) GameRandomState[size_t(k)] = seed * 2654435761u + uint32_t(k) * 40503u + 1;
}

bool start(const GameServices *scene = nullptr) {
    SETUP_StartCpuExhibition(3, 20);
    GAME_MergeServices(scene);
    GameArea.status.tielimit = 30;
    seedgame(7);
    return GAME_Begin(0, 0) != 0;
}

int32_t Drawn;
void counttri(const MeshVertex *, const uint8_t *) { ++Drawn; }
void countquad(const MeshVertex *, const uint8_t *) { ++Drawn; }
int32_t notexture(DynTexture *) { return 1; }

// A view from high behind home plate over the whole diamond, in the scene's
// camera record and in the mesh layer.
CameraRecord overview() {
    // Home plate at the origin, centre field along (-1, 0, 1).
    const float pitch = -0.5f, yaw = 0.7853982f, halfh = 0.75f, halfv = 0.6f;
    CameraParams p = {pitch, yaw, 0.0f, {2000.0f, 2600.0f, -2000.0f}, 640, 480, 0.0f, 0.0f, halfh, halfv};
    CameraRecord cam;
    VIEW_SetCamera(&cam, p);
    rsetprojection(0, 0, 640, 480, 10000.0f, halfh / 6.2831853f, halfv / 6.2831853f);
    // The mesh layer's camera as the frame makes it (y up; the projection turns it).
    static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float rot[9], trans[3];
    rrotatex(identity, pitch / 6.2831853f, rot);
    rrotatey(rot, yaw / 6.2831853f, rot);
    const float eye[3] = {-p.eye[0], -p.eye[1], -p.eye[2]};
    rtransformvectors(1, eye, rot, trans);
    rsetcamera(rot, trans);
    rsetvertexstride(32);
    return cam;
}

TEST(DrawnFigures, AHalfInningDrawnAfterEveryTickChangesNoGame) {
    GameRun run;
    run.set.write();
    const int32_t width = DisplayWidth.load(), height = DisplayHeight.load();
    DisplayWidth = 640;
    DisplayHeight = 480;
    // Headless: the top of the first, to the tick the sides change.
    ASSERT_TRUE(start());
    GameArea.timing.frameTicks = 1;
    const uint8_t inning = GameArea.status.inning;
    uint32_t ticks = 0;
    for (; ticks < 400000 && GameArea.status.runstate == 1 && GameArea.status.inning == inning &&
           !GameArea.status.halfover;
         ++ticks)
        GAME_LogicTick();
    ASSERT_TRUE(GameArea.status.halfover || GameArea.status.inning != inning) << ticks << " ticks";
    std::vector<uint8_t> headless(sizeof GameArea);
    std::memcpy(headless.data(), &GameArea, sizeof GameArea);
    GAME_End(0);

    // Drawn: the scene's cue and texture entries, the buffers, and after
    // every tick the frame's cue step, the figure pass and the draw.
    SCENE_InstallServices();
    GameServices mine = {};
    mine.startcue = Services.startcue;
    mine.scaletexcoords = Services.scaletexcoords;
    GAME_SetServices(nullptr);
    const ModelSubmitTable saved = ModelSubmit;
    ModelSubmit = {notexture, counttri, countquad};
    SceneFlags.players = SceneFlags.figures = 1;
    SceneFlags.vertexcolour = 1;
    ASSERT_TRUE(start(&mine));
    ASSERT_NE(ModelRends, nullptr) << "the game's start made the figures' buffers";
    GameArea.timing.frameTicks = 1;
    const CameraRecord cam = overview();
    std::vector<uint8_t> before(sizeof GameArea);
    int32_t most = 0, frames = 0, missing = 0, expected = 0;
    for (uint32_t t = 0; t < ticks; ++t) {
        GAME_LogicTick();
        SCENE_UpdatePoses();
        std::memcpy(before.data(), &GameArea, sizeof GameArea);
        Drawn = 0;
        MODEL_PlayerPass(cam);
        int32_t figures = 0;
        for (const SceneFigureRecord &r : SceneFigures) figures += r.instance != nullptr;
        MODEL_DrawAll(cam);
        ASSERT_EQ(std::memcmp(before.data(), &GameArea, sizeof GameArea), 0) << "tick " << t;
        if (figures > most) most = figures;
        // Everyone on the field is drawn, but for the catcher and the plate
        // umpire while the at-bat camera looks over their shoulders.
        const bool atbat = GameArea.status.atbatview && CAMERA_Current() == 0 && !GameArea.status.menuopen;
        const FieldActor *catcher = GAME_Actor(GameArea.roles.catcher);
        for (int32_t f = 0; f < FIGURE_COUNT; ++f) {
            const bool on = f < 20 ? ACTOR_Active(&GameArea.actors[f]) : GameArea.umpires[f - 20].visible != 0;
            const bool hidden = atbat && (f == FIGURE_PLATEUMPIRE || (f < 20 && &GameArea.actors[f] == catcher));
            if (on && !hidden && !SceneFigures[f].instance) ++missing;
            if (on && !hidden) ++expected;
        }
        frames += Drawn > 0;
    }
    EXPECT_GE(most, 14) << "nine fielders, the batter and the umpires at least";
    EXPECT_GT(expected, 0);
    EXPECT_EQ(missing, 0) << "of " << expected << " figures on the field over the half-inning";
    EXPECT_GT(frames, int32_t(ticks) * 9 / 10) << "the frames with figures on the field drew them";
    std::vector<uint8_t> drawn(sizeof GameArea);
    std::memcpy(drawn.data(), &GameArea, sizeof GameArea);
    maskpresentationfields(drawn);
    maskpresentationfields(headless);
    size_t first = 0;
    while (first < drawn.size() && drawn[first] == headless[first]) ++first;
    EXPECT_EQ(first, drawn.size()) << "the first byte that differs";
    GAME_End(0);
    SCENE_FreeModelBuffers();
    ModelSubmit = saved;
    DisplayWidth = width;
    DisplayHeight = height;
}

}  // namespace
