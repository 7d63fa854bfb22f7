// A fly ball played headless from contact to the catch with the ground pass
// and the streak drawn every frame through counting tables: the disc and the
// streak show while the ball is live, the landing mark while it flies, and
// the mark is gone once a fielder holds it (the disc follows the ball on).
#include <gtest/gtest.h>

#include "ballgame/ball.h"
#include "ballgame/fieldfixture.h"
#include "ballgame/fielding.h"
#include "ballgame/playstate.h"
#include "scene/balldraw.h"
#include "scene/passes.h"
#include "scene/scene.h"
#include "scene/shadow.h"
#include "scene/view.h"

namespace {

struct Frame {
    int32_t discs = 0, marks = 0, streaks = 0;
} Now;
void poly(int32_t n, const int16_t *indices, const MeshVertex *v, const uint32_t *, const CameraRecord &) {
    const uint32_t c = v[indices[0]].colour;
    if (n == 3 && c == SHADOW_DISCCOLOUR) ++Now.discs;
    if (n == 4 && c == SHADOW_MARKCOLOUR) ++Now.marks;
}
void streak(const int16_t *, const MeshVertex *, const uint32_t *, const CameraRecord &) { ++Now.streaks; }

void inplay() {
    if (FIELD_Holder()) PLAY_SetState(PS_LIVEBALL, 0x13);
}
void live() {}

struct FlyBall : FieldTest {};

TEST_F(FlyBall, ItsMarksComeAndGoWithIt) {
    GameState &g = GameArea;
    const MarkerSubmitTable savedmarker = MarkerSubmit;
    const StreakSubmitTable savedstreak = StreakSubmit;
    MarkerSubmit = {poly};
    StreakSubmit = {streak};
    GameServices s{};
    s.ballshadow = [](int32_t x, int32_t y, int32_t z) { SCENE_SetBallShadow(x || y || z); };
    GAME_MergeServices(&s);
    SceneFlags.ballshadow = 0;
    CameraRecord cam;
    CameraParams p = {-0.3f, 0, 0, {0, 600, -1200}, 640, 480, 0, 0, 0.9f, 0.7f};
    VIEW_SetCamera(&cam, p);

    g.status.battingside = 1;
    FIELD_NewPlay();
    g.status.battedkind = 1;
    const int32_t plate[3] = {-20, 24, 20};
    BALL_LaunchBatted(plate, 30, 11300, 9000);
    const auto savedinplay = PlayStates[PS_BALLINPLAY], savedlive = PlayStates[PS_LIVEBALL];
    PlayStates[PS_BALLINPLAY] = inplay;
    PlayStates[PS_LIVEBALL] = live;
    PLAY_SetState(PS_BALLINPLAY, 0x0C);
    BALL_StreakReset();
    int32_t flying = 0, marked = 0, streaked = 0, after = 0, ticks = 0;
    bool held = false;
    for (; ticks < 900 && after < 20; ++ticks) {
        GAME_LogicTick();
        Now = {};
        SHADOW_Pass(cam, 0);
        if (g.ball.active) {
            const float c[3] = {float(g.ball.pos[0]) * 4, float(g.ball.pos[1]) * 4, float(g.ball.pos[2]) * 4};
            BALL_DrawStreak(c, cam, 16384, 90);
        } else {
            BALL_StreakReset();
        }
        held |= FIELD_Holder() != nullptr;
        if (!held) {
            if (g.ball.airborne) {
                ++flying;
                marked += Now.marks == SHADOW_MARKQUADS;
            }
            EXPECT_GE(Now.discs, 6) << ticks;
            streaked += Now.streaks > 0;
        } else {
            ++after;
            // Caught: the landing mark is gone (the disc follows the ball
            // wherever the fielder takes or throws it).
            EXPECT_EQ(Now.marks, 0) << "held, tick " << ticks;
        }
    }
    EXPECT_TRUE(held) << "nobody caught it in " << ticks << " ticks";
    EXPECT_GT(flying, 30);
    EXPECT_GE(marked, flying - 1);   // from the first airborne step on
    EXPECT_GT(streaked, flying / 2);
    PlayStates[PS_BALLINPLAY] = savedinplay;
    PlayStates[PS_LIVEBALL] = savedlive;
    MarkerSubmit = savedmarker;
    StreakSubmit = savedstreak;
    SceneFlags.ballshadow = 0;
}

}  // namespace
