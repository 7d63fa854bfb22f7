#include "scene/polyfx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ballgame/gamestate.h"
#include "cmn/memory.h"
#include "scene/passes.h"
#include "scene/scene.h"
#include "scene/stadiumpass.h"
#include "stadium/stadium.h"

namespace {

constexpr uint16_t DIGIT = 1 << 5, HSCROLL = 1 << 9, VSCROLL = 1 << 10, TRIGGERED = 1 << 7, NOFX = 1 << 3;

struct PolygonEffects : testing::Test {
    void SetUp() override {
        initdefaultmem();
        StadiumRender = {};
        for (auto &c : StadiumRender.rows)
            for (int32_t &r : c) r = -1;
        std::memset(&GameArea.totals, 0, sizeof GameArea.totals);
        // Texture 0: the digit strip, 256 texels wide; texture 1: a board 64 x 32; 2 has no width.
        StadiumTextures = {{nullptr, 0, 256, 16}, {nullptr, 0, 64, 32}, {nullptr, 0, 0, 0}};
        SceneFrame.scale = 1.0f;
        SceneDevice.kind = 5;
    }
    void TearDown() override {
        POLYFX_Free();
        StadiumTextures.clear();
        StadiumRender = {};
        SceneDevice = {};
        EXPECT_EQ(validatememory(), 1);
        deinitmem();
    }
    int32_t add(uint16_t flags, uint16_t texture, int32_t type = 2, int32_t cls = 11, int32_t row = 0) {
        RenderPolygon p{};
        p.type = type;
        p.flags = flags;
        p.texture = texture;
        for (int i = 0; i < 4; i++) {
            p.corners[i].u = i < 2 ? 1.0f : 0.0f;
            p.corners[i].v = i == 0 || i == 3 ? 0.0f : 1.0f;
        }
        const int32_t index = int32_t(StadiumRender.polygons.size());
        p.next = StadiumRender.rows[cls][row];
        StadiumRender.rows[cls][row] = index;
        StadiumRender.polygons.push_back(p);
        return index;
    }
    float u(int32_t polygon, int corner) { return StadiumRender.polygons[size_t(polygon)].corners[corner].u; }
    float v(int32_t polygon, int corner) { return StadiumRender.polygons[size_t(polygon)].corners[corner].v; }
};

TEST_F(PolygonEffects, BuildCollectsSlotsAndScrolls) {
    std::vector<int32_t> digits;
    for (uint16_t slot = 0; slot <= 10; slot++) digits.push_back(add(DIGIT | slot, 0));
    add(DIGIT | 12, 0);                      // no such slot
    add(DIGIT | 3, 0, 1);                    // a triangle takes no part
    const int32_t h = add(HSCROLL | 3 << 11, 1), hv = add(HSCROLL | VSCROLL, 1), vt = add(VSCROLL | TRIGGERED, 1);
    add(NOFX | HSCROLL, 1);                  // bit 3: no effect
    ASSERT_NE(POLYFX_Build(), nullptr);
    EXPECT_STREQ(memblockname(PolyFx), "polyFX");
    for (int s = 0; s <= 10; s++) EXPECT_EQ(PolyFx->slots[s].polygon, digits[size_t(s)]) << s;
    EXPECT_FLOAT_EQ(PolyFx->slots[0].scale, 1.0f / 256);   // one texel of the strip; a digit is 16
    EXPECT_EQ(PolyFx->slots[10].scale, 0.0f);
    EXPECT_EQ(PolyFx->countdown, 500);
    ASSERT_EQ(PolyFx->hcount, 2);
    ASSERT_EQ(PolyFx->vcount, 1);
    // Row lists run newest first: the later horizontal scroll comes first.
    EXPECT_EQ(PolyFx->hlist[0].polygon, hv);
    EXPECT_EQ(PolyFx->hlist[1].polygon, h);
    EXPECT_FLOAT_EQ(PolyFx->hlist[1].speed, 4.0f / 64);   // (n + 1) texels of the width
    EXPECT_EQ(PolyFx->vlist[0].polygon, vt);
    EXPECT_FLOAT_EQ(PolyFx->vlist[0].speed, 0.05f);

    // A park with no flagged polygons: empty lists, no slots, only the countdown runs.
    StadiumRender = {};
    for (auto &c : StadiumRender.rows)
        for (int32_t &r : c) r = -1;
    add(0, 1);
    ASSERT_NE(POLYFX_Build(), nullptr);
    EXPECT_EQ(PolyFx->hcount + PolyFx->vcount, 0);
    for (const DigitSlot &s : PolyFx->slots) EXPECT_EQ(s.polygon, -1);
    SceneFrame.scale = 3.0f;
    SCOREBOARD_Frame();
    EXPECT_EQ(PolyFx->countdown, 497);
}

TEST_F(PolygonEffects, ScoreboardDigits) {
    std::vector<int32_t> p;
    for (uint16_t slot = 0; slot <= 9; slot++) p.push_back(add(DIGIT | slot, slot == 9 ? 2 : 0));
    POLYFX_Build();
    const float w = 16.0f / 256;   // one digit of 16 texels, in texture units
    // The first frame writes every present digit: all totals 0.
    SCOREBOARD_Frame();
    for (int s = 0; s <= 8; s++) {
        EXPECT_FLOAT_EQ(u(p[size_t(s)], 0), w) << s;
        EXPECT_FLOAT_EQ(u(p[size_t(s)], 2), 0) << s;
    }
    EXPECT_FLOAT_EQ(u(p[9], 0), 1.0f);   // no texture width: left as loaded

    struct Case {
        int side, what;
        uint8_t value;
        int ones, tens, onesdigit, tensdigit;
    } cases[] = {{0, 0, 123, 1, 0, 3, 2}, {1, 1, 7, 7, 6, 7, 0}, {0, 2, 4, 8, -1, 4, 0}, {1, 0, 45, 3, 2, 5, 4}};
    for (const Case &c : cases) {
        GameArea.totals[c.side][c.what] = c.value;
        SCOREBOARD_Update(PolyFx);
        EXPECT_FLOAT_EQ(u(p[size_t(c.ones)], 2), float(c.onesdigit) * w) << int(c.value);
        EXPECT_FLOAT_EQ(u(p[size_t(c.ones)], 0), float(c.onesdigit + 1) * w) << int(c.value);
        if (c.tens >= 0) {
            EXPECT_FLOAT_EQ(u(p[size_t(c.tens)], 2), float(c.tensdigit) * w) << int(c.value);
        }
    }
    // An unchanged total writes nothing.
    StadiumRender.polygons[size_t(p[1])].corners[2].u = 9;
    SCOREBOARD_Update(PolyFx);
    EXPECT_EQ(u(p[1], 2), 9.0f);
}

TEST_F(PolygonEffects, ScrollsByTheCountdown) {
    const int32_t t = add(HSCROLL | TRIGGERED, 1), c = add(VSCROLL | 1 << 11, 1);
    POLYFX_Build();
    // The countdown runs out: the triggered board moves 0.5 over 20 frames at scale 1, then stops.
    PolyFx->countdown = 1;
    const float start = u(t, 0);
    for (int f = 0; f < 19; f++) SCOREBOARD_Frame();
    EXPECT_LT(u(t, 0), start + 0.5f - 0.01f);
    SCOREBOARD_Frame();
    EXPECT_NEAR(u(t, 0), start + 0.5f, 1e-5);
    for (int f = 0; f < 10; f++) SCOREBOARD_Frame();
    EXPECT_NEAR(u(t, 0), start + 0.5f, 1e-5);
    // The continuous board moves (n + 1) / height x 0.5 a frame: 30 frames so far.
    EXPECT_NEAR(v(c, 1), 1.0f + 30 * (2.0f / 32) * 0.5f, 1e-4);

    // Above 60 frames a second the countdown stands still.
    SceneFrame.scale = 0.9f;
    const int32_t left = PolyFx->countdown;
    SCOREBOARD_Frame();
    EXPECT_EQ(PolyFx->countdown, left);

    // The software road changes digits but scrolls nothing.
    SceneDevice.kind = SCENE_SOFTWARE;
    SceneFrame.scale = 1.0f;
    const float before = v(c, 1);
    SCOREBOARD_Frame();
    EXPECT_EQ(v(c, 1), before);
}

}  // namespace
