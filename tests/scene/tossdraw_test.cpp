#include "scene/tossdraw.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ballgame/gamestate.h"
#include "ballgame/tossedbat.h"
#include "scene/figures.h"
#include "scene/view.h"

namespace {

CameraRecord camera() {
    CameraRecord cam;
    CameraParams p = {0, 0, 0, {0, 0, -4000}, 640, 480, 0, 0, 0.5236f, 0.4014f};
    VIEW_SetCamera(&cam, p);
    return cam;
}

TEST(TossDraw, FollowsTheFinePointAndSortsByDepth) {
    TossedBat &b = BAT_Record();
    const TossedBat saved = b;
    b = {};
    b.state = 2;
    for (int32_t i = 0; i < 9; ++i) b.orient[i] = i % 4 == 0 ? 1.0f : 0.0f;
    const CameraRecord cam = camera();
    // A sixteenth of a field unit a step: the drawn bat moves by a quarter
    // model unit each time, never in whole-unit jumps.
    float last = 0;
    for (int32_t step = 0; step < 8; ++step) {
        b.pos[0] = 100 * 65536 + step * 4096;
        MODEL_PrepareTossedBat(cam, 480);
        if (step) EXPECT_NEAR(TossDraw.trans[0] - last, 0.25f, 1e-3) << step;
        last = TossDraw.trans[0];
    }
    int32_t tip[3];
    BAT_TossPoint(tip);
    EXPECT_EQ(tip[0], VIEW_Truncate(last / 4.0f) >> 0);   // the coarse point is the fine one >> 16
    // The rotation is the toss's at a quarter scale; the trail runs 992 bat units along y.
    EXPECT_FLOAT_EQ(TossDraw.rot[0], 0.25f);
    EXPECT_FLOAT_EQ(TossDraw.trail[1][1] - TossDraw.trail[0][1], 0.25f * 992.0f);
    // Depth and detail: 4000 field units in front is 16000 in model units.
    EXPECT_NEAR(TossDraw.depth, 16000 + 124, 130);
    EXPECT_EQ(TossDraw.detail, VIEW_Truncate(MODEL_DetailDistance(float(TossDraw.depth), [&] {
                                   CameraRecord c = cam;
                                   VIEW_ScaleCamera(&c, 4.0f);
                                   return c;
                               }(), 480)) >> 2);
    // In the draw list among the others by depth.
    MODEL_ClearDrawList();
    MODEL_InsertByDepth(DRAW_BALL, TossDraw.depth + 1000);
    MODEL_InsertBat();
    ASSERT_NE(SceneDrawList.slot[0], nullptr);
    ASSERT_NE(SceneDrawList.slot[1], nullptr);
    EXPECT_EQ(SceneDrawList.slot[0]->kind, uint32_t(DRAW_BALL));   // deeper first
    EXPECT_EQ(SceneDrawList.slot[1]->kind, uint32_t(DRAW_BAT));
    MODEL_ClearDrawList();
    b = saved;
}

}  // namespace
