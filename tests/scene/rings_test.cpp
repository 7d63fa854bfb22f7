#include "scene/rings.h"

#include <cmath>

#include "ballgame/actors.h"
#include "ballgame/walls.h"
#include "effectdraw.h"

namespace {

// Straight down onto the mound from high above.
constexpr float MOUNDX = -684, MOUNDZ = 684;

struct Rings_ : EffectDraw {
    CameraRecord cam{};
    void SetUp() override {
        EffectDraw::SetUp();
        Rings = {};
        cam = camera(-1.5707963f, 0, MOUNDX, 3000, MOUNDZ);
        GameArea.status.battingside = 1;   // the visitors bat: side 0 fields
        for (int32_t c = 0; c < 8; c++) GameArea.controllers[c].index = uint16_t(c);
    }
    FieldActor &fielder(int32_t slot, int32_t side, uint32_t controller, float x = MOUNDX, float z = MOUNDZ) {
        FieldActor &a = GameArea.actors[side * GAME_FIELDSLOTS + slot];
        ACTOR_SetSideSlot(&a, side, slot);
        a.flagsA |= ACTOR_ACTIVE;
        a.controller = controller;
        a.anim.pos[0] = int32_t(x);
        a.anim.pos[2] = int32_t(z);
        return a;
    }
    static uint32_t offset(const FieldActor &a) {
        return uint32_t(reinterpret_cast<const uint8_t *>(&a) - reinterpret_cast<const uint8_t *>(&GameArea));
    }
    size_t colour(uint32_t c) const {
        size_t n = 0;
        for (const DrawnPoly &p : Drawn) n += p.v[0].colour == c;
        return n;
    }
};

TEST_F(Rings_, MeshPoints) {
    RING_BuildMesh();
    struct Case {
        int32_t point;
        float radius, degrees;
    } cases[] = {{0, 72, 0}, {1, 36, 36}, {4, 72, 144}, {9, 36, 324}, {10, 44, 0}, {13, 20, 108}, {18, 44, 288}, {20, 0, 0}};
    for (const Case &c : cases) {
        const float a = c.degrees * 3.14159265f / 180.0f;
        EXPECT_NEAR(Rings.mesh[c.point][0], c.radius * std::cos(a), 1e-3) << c.point;
        EXPECT_EQ(Rings.mesh[c.point][1], 0.0f);
        EXPECT_NEAR(Rings.mesh[c.point][2], c.radius * std::sin(a), 1e-3) << c.point;
    }
    // The band pairs the outline with the inner star; the fill fans the
    // inner star to the centre.
    for (const auto &t : RingBand)
        for (int16_t i : t) EXPECT_LT(i, 20);
    for (const auto &t : RingFill) {
        EXPECT_GE(t[0], 10);
        EXPECT_EQ(t[2], 20);
    }
}

TEST_F(Rings_, OnlyTheFieldingSidesSteeredFielders) {
    struct Case {
        int32_t side;
        uint32_t controller;
        bool active, holder;
        size_t band, fill;
    } cases[] = {
        {0, 1, true, false, 20, 0},
        {0, 2, true, true, 20, 20},   // holding the ball: the star is filled (degenerate triples reach the driver too)
        {1, 1, true, false, 0, 0},    // a batting-side man steered by a person: a batter or runner
        {0, 0, true, true, 0, 0},     // the computer's fielder
        {0, 1, false, false, 0, 0},   // off the field
    };
    for (const Case &c : cases) {
        std::memset(GameArea.actors, 0, sizeof GameArea.actors);
        FieldActor &a = fielder(3, c.side, c.controller);
        if (!c.active) a.flagsA &= ~ACTOR_ACTIVE;
        GameArea.roles.holder = c.holder ? offset(a) : 0;
        Drawn.clear();
        RING_DrawAll(cam);
        EXPECT_EQ(colour(RING_BANDCOLOUR), c.band) << c.side << " " << c.controller;
        EXPECT_EQ(colour(RING_FILLCOLOUR), c.fill) << c.side << " " << c.controller;
        for (const DrawnPoly &p : Drawn) EXPECT_EQ(p.v[0].spare, 0xFF000000u);
    }
}

TEST_F(Rings_, SpinBelongsToTheController) {
    fielder(3, 0, 2);
    fielder(4, 0, 2, MOUNDX + 300, MOUNDZ);   // a second fielder on the same controller
    fielder(5, 0, 3, MOUNDX - 300, MOUNDZ);
    GameArea.timing.frameTicks = 5;
    RING_DrawAll(cam);
    RING_DrawAll(cam);
    EXPECT_EQ(Rings.spin[1], 20);   // two frames, two actors
    EXPECT_EQ(Rings.spin[2], 10);
    // 1.8 degrees a tick: at 10 ticks tip 0 has turned 18 degrees. Looking
    // straight down, screen x follows world x and screen y world z.
    const DrawnPoly &tip = Drawn[Drawn.size() - 20];   // the last ring's first band triangle
    // tip 0 minus inner tip 10, the two projection scales taken out
    const float dx = (tip.v[0].x - tip.v[2].x) / cam.scalex, dy = (tip.v[0].y - tip.v[2].y) / cam.scaley;
    EXPECT_NEAR(std::fabs(std::atan2(dy, dx)) * 180.0f / 3.14159265f, 18.0f, 0.1f);
    RING_ResetSpins();
    EXPECT_EQ(Rings.spin[1], 0);
}

TEST_F(Rings_, FollowsTheMound) {
    const int32_t h = FIELD_MoundHeight(int32_t(MOUNDX), int32_t(MOUNDZ));
    ASSERT_GT(h, 0);
    FieldActor &a = fielder(1, 0, 1);
    GameArea.roles.holder = offset(a);
    // From the side, so height shows as screen rows.
    cam = camera(0, 0, MOUNDX, 0, MOUNDZ - 2000);
    RING_DrawAll(cam);
    ASSERT_EQ(Drawn.size(), 40u);
    const MeshVertex &centre = Drawn[20].v[2];
    int32_t sx, sy, gx, gy;
    float d;
    project(cam, MOUNDX, float(h), MOUNDZ, &sx, &sy, &d);
    project(cam, MOUNDX, 0, MOUNDZ, &gx, &gy, &d);
    EXPECT_NEAR(centre.y, float(sy), 1.0f);
    EXPECT_GT(std::fabs(float(sy - gy)), 2.0f);
}

}  // namespace
