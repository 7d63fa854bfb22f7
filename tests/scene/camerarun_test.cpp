#include "scene/cameragame.h"

using CameraRun = CameraGame;

namespace {

// Three fixed cameras A, B and C far apart, blending at rate 1 (20 ticks).
std::vector<CameraDef> threecameras() {
    std::vector<CameraDef> d = {CameraGame::fixed("A", 0, 100, 0), CameraGame::fixed("B", 2000, 100, 0),
                                CameraGame::fixed("C", 0, 100, 2000)};
    return d;
}

}  // namespace

TEST_F(CameraRun, ANewDefinitionBlendsInAndReversesWhenTheCameraGoesBack) {
    use(threecameras());
    CAMERA_Run(0, 1);
    EXPECT_EQ(CurrentView.eyex, 0);
    EXPECT_EQ(Camera.currentdef, 0);
    EXPECT_EQ(Camera.blendactive, 0);
    // To B: a blend starts from A, weight 0 at the first step.
    CAMERA_Run(1, 1);
    EXPECT_EQ(Camera.blendactive, 1);
    EXPECT_EQ(Camera.blendtarget, 1);
    EXPECT_EQ(CurrentView.eyex, 0);
    for (int32_t i = 0; i < 9; ++i) CAMERA_Run(1, 1);
    EXPECT_EQ(Camera.blendweight, 10 * 0xCCC);
    int32_t halfway = CurrentView.eyex;
    EXPECT_NEAR(halfway, 2000 * 9 * 0xCCC / 65536, 2);
    // Back to A half-way: the blend reverses from where it stood.
    CAMERA_Run(0, 1);
    EXPECT_EQ(Camera.blendactive, 1);
    EXPECT_EQ(Camera.currentdef, 1);
    EXPECT_EQ(Camera.blendtarget, 0);
    EXPECT_NEAR(CurrentView.eyex, 2000 - 2000 * (65536 - 10 * 0xCCC) / 65536, 2);
    for (int32_t i = 0; i < 30; ++i) CAMERA_Run(0, 1);
    EXPECT_EQ(Camera.blendactive, 0);
    EXPECT_EQ(Camera.currentdef, 0);
    EXPECT_EQ(CurrentView.eyex, 0);
}

TEST_F(CameraRun, AThirdDefinitionStopsTheBlendAndStartsAnother) {
    use(threecameras());
    CAMERA_Run(0, 1);
    for (int32_t i = 0; i < 5; ++i) CAMERA_Run(1, 1);
    ViewBlock before = CurrentView;
    CAMERA_Run(2, 1);
    EXPECT_EQ(Camera.currentdef, 1) << "the old target is where the new blend starts";
    EXPECT_EQ(Camera.blendtarget, 2);
    EXPECT_EQ(Camera.blendweight, 0xCCC);
    EXPECT_EQ(CameraPrevious.eyex, before.eyex) << "subject 28 is the view the switch left";
}

TEST_F(CameraRun, BlendRatesAndCuts) {
    struct Case { const char *what; int32_t rate, eyepart; int32_t weight; bool blends; } cases[] = {
        {"rate 0 still advances by the smallest step", 0, 1, 1, true},
        {"rate 4 in 5 steps", 4, 1, 4 * 0xCCC, true},
        {"no blend: eye and angles on without blending", 1, 2, 0, false},
        {"rate -1: none", -1, 1, 0, false},
    };
    for (const Case &c : cases) {
        std::vector<CameraDef> d = threecameras();
        d[1].blendrate = c.rate;
        d[1].eyepart = d[1].anglepart = c.eyepart;
        use(d);
        CAMERA_Run(0, 1);
        CAMERA_Run(1, 1);
        EXPECT_EQ(Camera.blendactive != 0, c.blends) << c.what;
        EXPECT_EQ(Camera.blendweight, c.weight) << c.what;
        if (!c.blends) EXPECT_EQ(CurrentView.eyex, 2000) << c.what;
    }
}

TEST_F(CameraRun, KeyedTransitionsBlendByElapsedOverDuration) {
    std::vector<CameraDef> d = files.defs;
    // Two named cameras stand in for the keys: numbers 1 and 2.
    d[0] = fixed("Pick1st", 0, 100, 0);
    d[1] = fixed("pickoff1stb", 1000, 100, 0);
    d[2] = fixed("Pick2nd", 0, 100, 3000);
    d[5] = fixed("close1stSS2nd", 0, 0, 0);
    use(d);
    CAMERA_Transition(0, 0, 0, nullptr);
    CAMERA_Transition(1, 1, 10, nullptr);
    CAMERA_Transition(1, 2, 40, nullptr);
    EXPECT_EQ(Camera.transitionactive, 1);
    CAMERA_Transition(2, 0, 10, nullptr);   // 10 of the second key's 40 ticks
    int32_t eye[3];
    CAMERA_Transition(4, 0, 0, eye);
    EXPECT_NEAR(eye[0], 250, 1);
    CAMERA_Transition(2, 0, 20, nullptr);   // stage 1 starts from the first key's 10, then 20 more
    CAMERA_Transition(4, 0, 0, eye);
    EXPECT_NEAR(eye[0], 750, 1);
    // While active the transition is every camera's target.
    CAMERA_Run(5, 1);
    EXPECT_NEAR(CurrentView.eyex, 775, 1);
    // Nine keys at most: a tenth is ignored, so the ninth is the last to show.
    CAMERA_Transition(0, 0, 0, nullptr);
    for (int32_t i = 0; i < 9; ++i) CAMERA_Transition(1, 1 + i % 2, 10, nullptr);
    CAMERA_Transition(1, 3, 10, nullptr);
    CAMERA_Transition(2, 0, 500, nullptr);
    CAMERA_Transition(4, 0, 0, eye);
    EXPECT_EQ(eye[0], 0);
    EXPECT_EQ(eye[2], 0);
    CAMERA_Transition(0, 0, 0, nullptr);
    EXPECT_EQ(Camera.transitionactive, 0);
}

TEST_F(CameraRun, NothingLoadedLeavesTheViewAlone) {
    CAMERA_FreeDefs();
    ViewBlock before = CurrentView;
    CAMERA_Run(3, 1);
    CAMERA_Select(5);
    CAMERA_Request(17, 0);
    CAMERA_RequestStep(4);
    EXPECT_EQ(memcmp(&before, &CurrentView, sizeof before), 0);
}
