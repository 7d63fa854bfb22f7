#include "scene/ground.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../grodx/driver_support.h"
#include "ballgame/park.h"
#include "scene/clip.h"
#include "scene/passes.h"
#include "scene/scene.h"
#include "scene/stadiumpass.h"
#include "stadium/stadium.h"

namespace {

TEST(Ground, SetupColoursEveryPark) {
    GROUND_Setup();
    for (const StadiumRecord &r : StadiumRecords) {
        EXPECT_EQ(r.backdrop, 0xFF507048u) << r.code;
        EXPECT_EQ(r.groundtint, 0xFFA87040u) << r.code;
    }
}

TEST(Ground, BlendAndMarkingColoursByLightProgress) {
    struct Blend {
        uint32_t c, t;
        int32_t k;
        uint32_t out;
    } blends[] = {
        {0xC8C8C8, 0xFFA87040, 0, 0xC8C8C8},
        {0xC8C8C8, 0xFFA87040, 0x10000, 0xA87040},
        {0xC8C8C8, 0xFFA87040, 0x8000, 0xB89C84},   // halfway, rounded
        {0xFF102030, 0x00000000, 0x8000, 0x081018},
    };
    for (const Blend &b : blends) EXPECT_EQ(GROUND_BlendColour(b.c, b.t, b.k), b.out) << std::hex << b.c;

    GROUND_Setup();
    struct Case {
        int32_t k, progress;
        uint32_t c0, c1;
    } cases[] = {
        {5, 0, 0xFFC8C8C8, 0xFFC8C8C8},       // opaque at the start of a game
        {0, 0, 0xFFF0F0F0, 0xFFF0F0F0},       // home plate
        {0, 0x10000, 0x33F0F0F0, 0x33F0F0F0}, // alpha falls towards 51
        {2, 0x10000, 0x33000000 | GROUND_BlendColour(0xC8C8C8, GROUND_TINT, 0xCCCC),
         0x33000000 | GROUND_BlendColour(0xC8C8C8, GROUND_TINT, 0xE666)},
        {3, 0x10000, 0x33000000 | GROUND_BlendColour(0xC8C8C8, GROUND_TINT, 0xE666),
         0x33000000 | GROUND_BlendColour(0xC8C8C8, GROUND_TINT, 0xCCCC)},
        {8, 0x10000, 0x33C8C8C8, 0x33000000 | GROUND_BlendColour(0xC8C8C8, GROUND_TINT, 0xCCCC)},
    };
    for (const Case &c : cases) {
        uint32_t out[4];
        GROUND_MarkingColours(c.k, c.progress, out);
        EXPECT_EQ(out[0], c.c0) << c.k << " " << c.progress;
        EXPECT_EQ(out[3], c.c0) << c.k;
        EXPECT_EQ(out[1], c.c1) << c.k;
        EXPECT_EQ(out[2], c.c1) << c.k;
    }
}

TEST(Ground, FoulLinesAreSixtyNineQuadsCutAtHome) {
    float third[GROUND_FOULQUADS * 12], first[GROUND_FOULQUADS * 12];
    GROUND_FoulLine(0, third);
    GROUND_FoulLine(1, first);
    // The slanted cut of the first quad, at the home-plate end.
    EXPECT_EQ(third[0], -396 - 14.0f);
    EXPECT_EQ(third[9], -396 + 10.0f);
    EXPECT_EQ(first[2], 397 - 10.0f);
    EXPECT_EQ(first[11], 397 + 14.0f);
    for (int q = 1; q < GROUND_FOULQUADS; q++) {
        // Each quad starts where the last ended, 320 on, and keeps its 26 width.
        EXPECT_EQ(third[q * 12], third[(q - 1) * 12 + 3]);
        EXPECT_EQ(third[q * 12 + 11] - third[q * 12 + 2], 26.0f);
        EXPECT_EQ(first[q * 12 + 2], first[(q - 1) * 12 + 5]);
        EXPECT_EQ(first[q * 12 + 6] - first[q * 12], 26.0f);
    }
    EXPECT_EQ(third[(GROUND_FOULQUADS - 1) * 12 + 3], -(396.0f + 320 * GROUND_FOULQUADS));
}

// The markings drawn from above home plate: what the driver gets.
struct Markings : RecordingDriver {
    static inline std::vector<std::vector<float>> drawn;
    void SetUp() override {
        RecordingDriver::SetUp();
        drawn.clear();
        GrodexDriverTable.drawtri = [](const MeshVertex *a, const MeshVertex *b, const MeshVertex *c) {
            drawn.push_back({a->x, a->y, b->x, b->y, c->x, c->y});
        };
        GrodexDriverTable.drawquad = [](const MeshVertex *a, const MeshVertex *b, const MeshVertex *c,
                                        const MeshVertex *d) {
            drawn.push_back({a->x, a->y, b->x, b->y, c->x, c->y, d->x, d->y});
            EXPECT_GE(a->colour >> 24, 51u);
        };
        GROUND_Setup();
        SceneFrame.lightprogress = 0;
    }
    void TearDown() override {
        GroundArt = {};
        RecordingDriver::TearDown();
    }
};

TEST_F(Markings, PlateBoxesLinesAndBases) {
    // High over home plate looking straight down, first base to the right.
    CameraRecord cam;
    VIEW_SetCamera(&cam, CameraParams{VIEW_AngleRadians(-16384), VIEW_AngleRadians(0x2000), 0, {0, 6000, 0}, 640, 480,
                                    0, 0, VIEW_AngleRadians(LENS_NORMALH), VIEW_AngleRadians(LENS_HALFV)});
    // A one-quad base model, so each base is one more driver quad.
    const int16_t verts[] = {-30, 0, -30, 0, 30, 0, -30, 0, 30, 0, 30, 0, -30, 0, 30, 0};
    const ClipModelPoly quad[] = {{{0, 1, 2, 3}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}}};
    const ClipModel base{4, verts, 0, nullptr, 1, quad};
    GroundArt.basemodel = &base;
    recorder::clear();
    GROUND_DrawMarkings(cam);
    // Home plate's triangle is its first three points: (-93, 0), (0, 94), (0, 0) in quarter units.
    int32_t screen[6];
    float depth[3];
    const float plate[9] = {-93 / 4.0f, 0, 0, 0, 0, 94 / 4.0f, 0, 0, 0};
    VIEW_ProjectPoints(3, plate, cam, screen, depth);
    bool found = false;
    for (auto &d : drawn)
        if (d.size() == 6 && std::abs(d[0] - screen[0]) <= 1 && std::abs(d[3] - screen[3]) <= 1 &&
            std::abs(d[5] - screen[5]) <= 1)
            found = true;
    EXPECT_TRUE(found);
    // The three bases, between states 2 on and off; markings between 104 on and off.
    const auto states = recorder::calls("setstate");
    EXPECT_EQ(states, (std::vector<std::string>{"setstate 104 1", "setstate 104 0", "setstate 2 1", "setstate 2 0"}));
    size_t before = drawn.size();
    GroundArt.basemodel = nullptr;
    drawn.clear();
    GROUND_DrawMarkings(cam);
    EXPECT_EQ(drawn.size(), before - 3);   // no base shape: no bases
}

}  // namespace
