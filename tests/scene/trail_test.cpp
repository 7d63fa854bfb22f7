/*
 * Checks the bat trail by putting recording functions in place of the drawing ones and reading
 * back the quads they receive. The fixture installs the recorders and clears the shared trail
 * state before each test, and puts the old table and device back afterwards. Each call of frame()
 * hands TRAIL_Draw one knob and tip sample, with x equal to the frame number, so a vertex's x
 * tells which frame it came from.
 */
#include "scene/trail.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "scene/scene.h"

namespace {

struct Recorded {
    std::vector<std::vector<MeshVertex>> quads;
    std::vector<int32_t> state104;     // the value in force at each quad
    std::map<int32_t, int32_t> states;
};
Recorded Rec;

// x and y pass through unchanged and the codes are zero, so the tests can compare quad corners
// with the samples directly.
void project(int32_t n, const float *points, MeshVertex *out, uint8_t *codes) {
    for (int32_t i = 0; i < n; ++i) out[i] = {points[3 * i], points[3 * i + 1], 0.5f, 1.0f, 0, 0, 0, 0}, codes[i] = 0;
}
void drawquad(const MeshVertex *v, const uint8_t *) {
    Rec.quads.emplace_back(v, v + 4);
    // The state has to be noted while the quad is drawn, because TRAIL_Draw has put the old value
    // back by the time it returns.
    Rec.state104.push_back(Rec.states[104]);
}
int32_t getstate(int32_t id) { return Rec.states[id]; }
void setstate(int32_t id, int32_t value) { Rec.states[id] = value; }

class Trail : public ::testing::Test {
protected:
    void SetUp() override {
        saved = TrailSubmit;
        device = SceneDevice.kind;
        TrailSubmit = {project, drawquad, getstate, setstate};
        SceneDevice.kind = 1;
        Rec = {};
        // 7 is neither of the values the trail sets (0 or 1), so finding it again after a draw
        // proves it was restored.
        Rec.states[104] = 7;
        TrailState = {};
    }
    void TearDown() override {
        TrailSubmit = saved;
        SceneDevice.kind = device;
    }
    // One frame of the swing: the bat a little further round.
    void frame(int32_t i, int32_t kind = 1) {
        const float p[2][3] = {{float(i), 0, 0}, {float(i), 100, 0}};
        TRAIL_Draw(p, kind);
    }
    TrailSubmitTable saved;
    int32_t device;
};

TEST_F(Trail, GrowsOneQuadAFrameUpToElevenAndRestoresState104) {
    TRAIL_Start();
    frame(0);
    EXPECT_TRUE(Rec.quads.empty());
    frame(1);
    ASSERT_EQ(Rec.quads.size(), 1u);
    // Knob now, tip now, tip before, knob before; knobs uncoloured.
    EXPECT_EQ(Rec.quads[0][0].x, 1.0f);
    EXPECT_EQ(Rec.quads[0][1].y, 100.0f);
    EXPECT_EQ(Rec.quads[0][2].x, 0.0f);
    EXPECT_EQ(Rec.quads[0][0].colour, 0u);
    EXPECT_EQ(Rec.quads[0][3].colour, 0u);
    EXPECT_EQ(Rec.states[104], 7);
    for (int32_t i = 2; i < 20; ++i) {
        Rec.quads.clear();
        frame(i);
    }
    // Eleven quads need twelve samples: after frame 19 these are frames 19 down to 8.
    EXPECT_EQ(Rec.quads.size(), 11u);
    // The newest quad starts at the newest sample; the oldest ends 11 frames back.
    EXPECT_EQ(Rec.quads.front()[0].x, 19.0f);
    EXPECT_EQ(Rec.quads.back()[3].x, 8.0f);
    EXPECT_EQ(Rec.states[104], 7);
}

TEST_F(Trail, StopKeepsSamplesAndStartClearsThem) {
    TRAIL_Start();
    for (int32_t i = 0; i < 4; ++i) frame(i);
    TRAIL_Stop();
    EXPECT_EQ(TRAIL_IsOn(), 0u);
    EXPECT_EQ(TrailState.earlier, 4);
    // The samples go when the trail turns from off to on, not when it stops.
    TRAIL_SetOn(1);
    EXPECT_EQ(TrailState.earlier, 0);
    frame(9);
    EXPECT_EQ(TrailState.earlier, 1);
    TRAIL_Start();    // already on: nothing cleared
    EXPECT_EQ(TrailState.earlier, 1);
}

TEST_F(Trail, FadeTableKeepsItsOddSteps) {
    EXPECT_EQ(TrailFade[6], 0.499f);
    EXPECT_EQ(TrailFade[9], 0.749f);
    EXPECT_EQ(TrailFade[0], 0.0f);
}

TEST_F(Trail, ColourAndState104ByBatKind) {
    struct Case {
        int32_t kind, state104;
        uint32_t full;    // the tip colour at fade 1
    } cases[] = {
        {0, 0, 0x26232323u},    // faint grey
        {1, 1, 0xFF755B23u},    // brown
        {2, 1, 0xFF773100u},    // red-brown
        {5, 1, 0xFF773100u},    // the card's field modulo 3
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TRAIL_TipColour(c.kind, 1.0f), c.full) << c.kind;
        // Turning it off and on drops the previous case's samples, so the two frames below give
        // exactly one quad.
        TRAIL_SetOn(0);
        TRAIL_SetOn(1);
        Rec.quads.clear();
        Rec.state104.clear();
        frame(0, c.kind);
        frame(1, c.kind);
        ASSERT_EQ(Rec.state104.size(), 1u);
        EXPECT_EQ(Rec.state104[0], c.state104) << c.kind;
        // With two samples the newer tip takes TrailFade[1] and the older TrailFade[0], which is
        // 0.
        EXPECT_EQ(Rec.quads[0][1].colour, TRAIL_TipColour(c.kind, TrailFade[1])) << c.kind;
        EXPECT_EQ(Rec.quads[0][2].colour, TRAIL_TipColour(c.kind, TrailFade[0])) << c.kind;
    }
}

TEST_F(Trail, SoftwareRoadDrawsNothing) {
    SceneDevice.kind = SCENE_SOFTWARE;
    TRAIL_Start();
    for (int32_t i = 0; i < 3; ++i) frame(i);
    EXPECT_TRUE(Rec.quads.empty());
    // On this device the samples are not even stored, so the count stays 0 after three frames.
    EXPECT_EQ(TrailState.earlier, 0);
}

}  // namespace
