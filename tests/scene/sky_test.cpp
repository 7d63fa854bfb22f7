#include "scene/sky.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../grodx/driver_support.h"
#include "ballgame/park.h"
#include "grodx/grodex.h"
#include "scene/passes.h"
#include "scene/scene.h"
#include "stadium/stadium.h"
#include "win/mainwin.h"

namespace {

struct Band {
    float top, bottom;
    uint32_t ctop, cbottom;
    bool operator==(const Band &) const = default;
};
std::vector<Band> Bands;

struct Sky : RecordingDriver {
    void SetUp() override {
        RecordingDriver::SetUp();
        DisplayWidth = 640;
        DisplayHeight = 480;
        Bands.clear();
        GrodexDriverTable.drawquad = [](const MeshVertex *a, const MeshVertex *, const MeshVertex *c,
                                        const MeshVertex *) {
            EXPECT_FLOAT_EQ(a->z, 0.99998474f);
            Bands.push_back({a->y, c->y, a->colour, c->colour});
        };
        ViewBlock v{};
        v.halfh = LENS_NORMALH;
        v.halfv = LENS_HALFV;
        VIEW_Set(&v);
        SceneFrame.horizonrow = 300;
    }
    void TearDown() override {
        SceneDevice = {};
        RecordingDriver::TearDown();
    }
    void draw(int32_t pitch) {
        ViewBlock v = CurrentView;
        v.pitch = pitch;
        VIEW_Set(&v);
        Bands.clear();
        SKY_Draw(CameraRecord{});
    }
};

TEST_F(Sky, ColoursByConditionsAndRoof) {
    struct Case {
        int32_t conditions, roof;
        uint32_t horizon, top;
        int32_t dome;
    } cases[] = {
        {0, 0, 0xFF484848, 0xFF0A0A0A, 0}, {2, 1, 0xFFE2E4E5, 0xFF6C8AD4, 0}, {4, 0, 0xFFBD6C56, 0xFF748BC6, 0},
        {5, 0, 0xFF9D8966, 0xFF686868, 0}, {3, 2, 0xFF000000, 0xFF000000, 1},
    };
    for (const Case &c : cases) {
        SKY_Setup(c.conditions, c.roof);
        EXPECT_EQ(SKY_HorizonColour(), c.horizon) << c.conditions;
        EXPECT_EQ(SKY_TopColour(), c.top) << c.conditions;
        EXPECT_EQ(SkyState.dome, c.dome);
    }
    SKY_Setup(2, 7);   // an unknown roof changes nothing but the first-frame flag
    EXPECT_EQ(SkyState.dome, 1);
}

TEST_F(Sky, BandsByPitch) {
    SKY_Setup(2, 0);
    draw(0);
    EXPECT_TRUE(Bands.empty());   // the first frame after set-up draws no sky
    const uint32_t horizon = 0xFFE2E4E5, top = 0xFF6C8AD4, backdrop = PARK_Current().backdrop | 0xFF000000u;
    const int32_t yt = SKY_AngleToRow(-3276);
    ASSERT_EQ(SKY_AngleToRow(0), 240);

    // Level: gradient, horizon band to the ground's row, backdrop, top.
    draw(0);
    EXPECT_EQ(Bands, (std::vector<Band>{{float(yt), 240, top, horizon},
                                        {240, 300, horizon, horizon},
                                        {300, 479, backdrop, backdrop},
                                        {0, float(yt), top, top}}));

    // Far up: the horizon falls below the display, the gradient ends at the
    // last row in its colour there, and no horizon band is drawn.
    SceneFrame.horizonrow = 480;
    draw(6000);
    ASSERT_EQ(Bands.size(), 2u);
    EXPECT_EQ(Bands[0].bottom, 479);
    EXPECT_NE(Bands[0].cbottom, horizon);
    EXPECT_NE(Bands[0].cbottom, top);
    EXPECT_EQ(Bands[1].ctop, top);

    // Down past the horizon: only the backdrop below the ground's row.
    SceneFrame.horizonrow = 0;
    draw(-8000);
    EXPECT_EQ(Bands, (std::vector<Band>{{0, 479, backdrop, backdrop}}));

    // State 5 is set for the sky and given back.
    GrodexStateCache[5] = 7;   // the value last set
    recorder::clear();
    draw(0);
    EXPECT_EQ(recorder::calls("setstate 5"), (std::vector<std::string>{"setstate 5 1", "setstate 5 7"}));
    GrodexStateCache[5] = 0;
}

TEST_F(Sky, DomeDrawsNothingAndCardTwoClearsToBlack) {
    for (int32_t card : {0, 2}) {
        SceneDevice.card = card;
        SKY_Setup(2, 2);
        draw(0);
        recorder::clear();
        draw(0);
        EXPECT_TRUE(Bands.empty());
        const std::vector<std::string> black = {"setstate 3 4278190080", "clearwindow"};
        EXPECT_EQ(recorder::lines(), card == 2 ? black : std::vector<std::string>{}) << card;
    }
}

}  // namespace
