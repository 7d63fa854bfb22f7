/*
 * Follows dust from its emitters through a pool of particle nodes to the quads that are drawn.
 * Starting an emitter takes a slot in DustEmitters and links nodes into the used list; updating
 * moves nodes and retires them by TimerTicks, and a rebuild makes the nodes again from the slots
 * alone. The tests set TimerTicks by hand, so every age is exact. Pool and slots are global, so
 * PARTICLE_Init has to run between cases.
 */
#include "scene/particles.h"

#include "cmn/ticks.h"
#include "effectdraw.h"
#include "scene/teamtex.h"

namespace {

struct Dust : EffectDraw {
    GameTexture saved{};
    void SetUp() override {
        EffectDraw::SetUp();
        saved = GameTextureTable[DUST_TEXTURE];
        // Four corner pairs going round the rectangle; the even entries are the horizontal
        // coordinates, 0.25 on the left and 0.75 on the right.
        const float rect[8] = {0.25f, 0.5f, 0.75f, 0.5f, 0.75f, 1.0f, 0.25f, 1.0f};
        std::copy(rect, rect + 8, GameTextureTable[DUST_TEXTURE].rect);
        TimerTicks = 1000;
        PARTICLE_Init();
    }
    void TearDown() override {
        PARTICLE_Init();
        GameTextureTable[DUST_TEXTURE] = saved;
        EffectDraw::TearDown();
    }
    // The height of 50 matters for what follows: a spray starts on the ground in spite of it,
    // while a puff keeps the height it is given.
    static int32_t spray(int32_t x = 0, int32_t z = 2000, float heading = 0) {
        const int32_t at[3] = {x, 50, z};
        return PARTICLE_StartEmitter(DUST_SPRAY, at, &heading);
    }
    static int32_t puff(int32_t y = 50) {
        const int32_t at[3] = {0, y, 2000};
        return PARTICLE_StartEmitter(DUST_PUFF, at, nullptr);
    }
    // The list runs newest first, and the tests index it on that basis.
    static std::vector<ParticleNode *> used() {
        std::vector<ParticleNode *> out;
        for (ParticleNode *n = Particles.used; n; n = n->next) out.push_back(n);
        return out;
    }
};

TEST_F(Dust, EmittersRefused) {
    EXPECT_EQ(spray(), 1);
    // A spray takes 8 nodes and a puff 1, so three emitters make 8 + 1 + 8 = 17, and the refused
    // fourth adds none.
    EXPECT_EQ(Particles.count, 8);
    EXPECT_EQ(puff(), 1);
    EXPECT_EQ(Particles.count, 9);
    EXPECT_EQ(spray(), 1);
    EXPECT_EQ(spray(), 0);   // a fourth while three are active
    EXPECT_EQ(Particles.count, 17);

    // The refusals in turn: an open menu, the software device, no device, and a kind that starts
    // nothing. A refusal must leave both the pool and the slot untouched.
    struct Case {
        int32_t kind;
        uint8_t menu;
        int32_t device;
    } cases[] = {{DUST_SPRAY, 1, 1}, {DUST_PUFF, 0, SCENE_SOFTWARE}, {DUST_PUFF, 0, SCENE_NODEVICE}, {1, 0, 1}};
    for (const Case &c : cases) {
        PARTICLE_Init();
        GameArea.status.menuopen = c.menu;
        SceneDevice.kind = c.device;
        const int32_t at[3] = {0, 0, 0};
        const float h = 0;
        EXPECT_EQ(PARTICLE_StartEmitter(c.kind, at, &h), 0) << c.kind << " " << c.device;
        EXPECT_EQ(Particles.count, 0);
        EXPECT_EQ(DustEmitters[0].active, 0);
    }
}

TEST_F(Dust, SprayAndPuff) {
    // 20 nodes taken: the spray gets rows 0..3 only.
    for (int32_t i = 0; i < 20; i++) ASSERT_NE(PARTICLE_Alloc(), nullptr);
    ASSERT_EQ(spray(100, 2000, 16384), 1);   // heading a quarter turn: along +z
    // The pool holds 24 nodes. A spray that finds too few still succeeds with the rows it could
    // get, and the next allocation returns null.
    EXPECT_EQ(Particles.count, 24);
    EXPECT_EQ(PARTICLE_Alloc(), nullptr);
    std::vector<ParticleNode *> n = used();
    // Newest first: rows 3, 2, 1, 0.
    EXPECT_EQ(n[0]->life, 100);
    EXPECT_EQ(n[3]->colour[1], 46);
    EXPECT_FLOAT_EQ(n[3]->position[1], 0.0f);                 // on the ground, not at the emitter's height
    EXPECT_NEAR(n[3]->position[2], 2000.0f - 16.0f, 0.1f);    // row 0: 16 back along the heading
    EXPECT_NEAR(n[0]->velocity[2], 1.027f, 0.01f);
    EXPECT_FLOAT_EQ(n[0]->velocity[1], -0.16f);
    EXPECT_EQ(n[0]->u[2], 0.75f);
    EXPECT_EQ(DustEmitters[0].start, 1000);

    PARTICLE_Init();
    ASSERT_EQ(puff(77), 1);
    ASSERT_EQ(Particles.count, 1);
    const ParticleNode &p = *Particles.used;
    EXPECT_EQ(p.kind, DUST_PUFF);
    EXPECT_EQ(p.life, 50);
    EXPECT_FLOAT_EQ(p.position[1], 77.0f);
    EXPECT_FLOAT_EQ(p.velocity[1], -0.2f);
    EXPECT_EQ(DustEmitters[0].heading, 0.0f);
}

TEST_F(Dust, UpdateByRealTime) {
    spray();
    puff();
    std::vector<ParticleNode *> n = used();
    // Copied by value, because the update moves the node in place.
    const ParticleNode before = *n[1];   // the spray's row 7
    TimerTicks = 1010;
    PARTICLE_Update();
    for (int k = 0; k < 3; k++) EXPECT_NEAR(n[1]->position[k], before.position[k] + before.velocity[k] * 10, 1e-3);
    EXPECT_NEAR(n[0]->position[1], 50.0f - 2.0f, 1e-4);   // the puff only sinks
    EXPECT_EQ(n[0]->position[0], 0.0f);
    EXPECT_EQ(n[0]->last, 1010);
    TimerTicks = 1050;   // the puff's 50 ticks are up
    PARTICLE_Update();
    // Only the puff has gone, leaving the spray's 8. Its node is back in the pool, so n[0] is not
    // read from here on.
    EXPECT_EQ(Particles.count, 8);
    TimerTicks = 1100;   // and the quick spray rows'
    PARTICLE_Update();
    // Five of the eight rows live 100 ticks and end together at 1100; the other three go on.
    EXPECT_EQ(Particles.count, 3);

    // The slots are stepped by the logic tick and free after 255.
    PARTICLE_StepEmitters();
    EXPECT_EQ(DustEmitters[0].age, 100);
    TimerTicks = 1255;
    PARTICLE_StepEmitters();
    EXPECT_EQ(DustEmitters[0].active, 0);
    EXPECT_EQ(DustEmitters[1].active, 0);
}

TEST_F(Dust, RebuildByAge) {
    struct Case {
        uint16_t kind, age;
        // A node is gone once its age reaches its life: the spray has 8 nodes at 99, 3 at 100 and
        // none at 200, and the puff ends at exactly 50.
        int32_t nodes;
    } cases[] = {{DUST_SPRAY, 0, 8}, {DUST_SPRAY, 99, 8}, {DUST_SPRAY, 100, 3}, {DUST_SPRAY, 200, 0},
                 {DUST_PUFF, 49, 1}, {DUST_PUFF, 50, 0}, {7, 0, 0}};
    for (const Case &c : cases) {
        PARTICLE_Init();
        DustEmitters[1] = DustEmitter{1, c.kind, c.age, 255, {0, 40, 2000}, 0, 0};
        PARTICLE_Rebuild();
        EXPECT_EQ(Particles.count, c.nodes) << c.kind << " " << c.age;
        // The start is worked back from the stored age, so age 99 at tick 1000 gives 901, and
        // later updates carry on from there.
        EXPECT_EQ(DustEmitters[1].start, 1000 - c.age);
        for (ParticleNode *n : used()) {
            EXPECT_EQ(n->age, c.age);
            // The rebuilt puff stands where it would have sunk to: at age 49 that is 40 - 9.8 =
            // 30.2.
            if (c.kind == DUST_PUFF) EXPECT_NEAR(n->position[1], 40.0f - 0.2f * c.age, 1e-3);
        }
    }
}

TEST_F(Dust, DrawEdgesGrowthAndFade) {
    const CameraRecord cam = camera(0, 0, 0, 0, 0);
    ParticleNode *n = PARTICLE_Alloc();
    n->kind = DUST_PUFF;
    n->life = 200;
    n->growthtime = 50;
    n->growthrate = 0.5f;
    n->inverselife = 1.0f / 200;
    n->widthfactor = n->heightfactor = 2.0f;
    n->colour[0] = 200;
    n->colour[1] = 100;
    n->colour[2] = 50;
    for (int i = 0; i < 4; i++) n->u[i] = GameTextureTable[DUST_TEXTURE].rect[i * 2];
    // Clears the earlier quads first, so Drawn holds only what this one call produced.
    auto at = [&](float x, float y, float z, int32_t age) {
        n->position[0] = x;
        n->position[1] = y;
        n->position[2] = z;
        n->age = age;
        Drawn.clear();
        PARTICLE_Draw(cam);
    };
    // Centre of the screen, 400 away: the quad stands on its point.
    at(0, 0, 400, 50);
    ASSERT_EQ(Drawn.size(), 1u);
    const float w50 = Drawn[0].v[1].x - Drawn[0].v[0].x;
    // Growth at age 50 is 1 + 0.5 * 50 = 26, doubled by the width factor and then scaled by the
    // distance of 400.
    EXPECT_NEAR(w50, 2.0f * 26.0f * cam.scalex / 400.0f, 0.01f);
    EXPECT_EQ(Drawn[0].v[2].y, 240.0f);
    // A quarter of the life has passed, so three quarters of the colour remain: 200, 100 and 50
    // become 150, 75 and 37, with 37.5 cut down. At age 150 one quarter remains.
    EXPECT_EQ(Drawn[0].v[0].colour, 0xFF000000u | 150u << 16 | 75u << 8 | 37u);
    at(0, 0, 400, 150);   // past the growth time: same size, darker
    EXPECT_FLOAT_EQ(Drawn[0].v[1].x - Drawn[0].v[0].x, w50);
    EXPECT_EQ(Drawn[0].v[0].colour, 0xFF000000u | 50u << 16 | 25u << 8 | 12u);

    // Its point on the top row: not drawn though the quad would show.
    const float top = -(0.5f - cam.centrey) * 400.0f / cam.scaley;
    // The height is the projection solved backwards, placing the point at 0.5, inside row 0.
    at(0, top, 400, 50);
    EXPECT_TRUE(Drawn.empty());
    at(0, 0, -10, 50);   // behind the eye
    EXPECT_TRUE(Drawn.empty());
    // At the left edge: squeezed to column 0, the texture whole.
    const float left = (2.0f - cam.centrex) * 400.0f / cam.scalex;
    // The point lands at column 2, so the quad's left side would start off the screen. Its corner
    // moves to 0 but keeps its texture coordinate, which squeezes the image instead of cropping
    // it.
    at(left, 0, 400, 50);
    ASSERT_EQ(Drawn.size(), 1u);
    EXPECT_EQ(Drawn[0].v[0].x, 0.0f);
    EXPECT_EQ(Drawn[0].v[0].u, 0.25f);
    EXPECT_EQ(Drawn[0].v[1].u, 0.75f);
    // The software road draws no dust.
    SceneDevice.kind = SCENE_SOFTWARE;
    at(0, 0, 400, 50);
    EXPECT_TRUE(Drawn.empty());
}

}  // namespace
