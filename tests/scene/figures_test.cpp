// The figures: texture slots, the instance pool, the head's morph, skinning
// and lighting, polygon emission and submission, and the player pass's
// detail and visibility, on the generated figures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ballgame/actors.h"
#include "ballgame/gamestate.h"
#include "cmn/bytes.h"
#include "figures.h"
#include "grodx/rmath.h"
#include "grodx/scenecalls.h"
#include "motion/banks.h"
#include "scene/camera.h"
#include "scene/figures.h"
#include "scene/model.h"
#include "scene/scene.h"
#include "scene/teamtex.h"
#include "scene/view.h"
#include "support/motionset.h"
#include "win/mainwin.h"
#include "win/window.h"

namespace {

struct Figures : ::testing::Test {
    MotionSet set;
    void SetUp() override {
        ASSERT_EQ(set.load(), 1) << ANIM_Error;
        SCENE_AllocModelBuffers();
        ASSERT_NE(ModelRends, nullptr);
        std::memset(&GameArea, 0, sizeof GameArea);
        SceneFlags.vertexcolour = 0;
        SceneFlags.figures = 1;
    }
    void TearDown() override { SCENE_FreeModelBuffers(); }
};

FigureLook look(uint32_t roles, int32_t side, int32_t alt, int32_t slot, uint32_t a, uint32_t b, uint32_t h) {
    FigureLook l = {};
    l.roles = roles, l.side = side, l.alternate = alt, l.slot = slot, l.cardA = a, l.cardB = b, l.cardH = h;
    return l;
}

TEST(TextureSlots, RecordsByRoleSideDistanceAndCard) {
    struct Case {
        const char *what;
        FigureLook look;
        bool umpire;
        int32_t distance, plate;
        int32_t slots[14];
        int32_t farsets;   // UV set of slots 3 and 12
    } cases[] = {
        {"batter", look(0, 0, 0, 3, 1, 1, 0), false, 100, 0, {0, 0, 0, 9, 11, 8, 78, 3, 83, 7, 91, 30, 4, 20}, 0},
        {"batting B 0 and 2", look(0, 0, 0, 3, 0, 2, 0), false, 100, 0, {0, 0, 0, 9, 11, 8, 79, 83, 82, 7, 91, 30, 4, 20}, 0},
        {"left-handed, alternate", look(ANIMF_MIRROR, 0, 1, 0, 2, 0, 0), false, 6399, 0,
         {0, 0, 0, 46, 48, 45, 77, 82, 82, 44, 91, 27, 42, 17}, 0},
        {"far fielder", look(ANIMF_FIELDING, 1, 0, 9, 4, 0, 1), false, 6400, 0,
         {0, 0, 0, 10, 11, 8, 78, 75, 81, 7, 91, 73, 6, 63}, 1},
        {"far catcher, alternate", look(ANIMF_FIELDING | ANIMF_CATCHER, 1, 1, 0, 5, 0, 0), false, 9000, 0,
         {0, 0, 0, 53, 48, 45, 77, 74, 80, 44, 91, 64, 51, 54}, 1},
        {"near catcher", look(ANIMF_FIELDING | ANIMF_CATCHER, 0, 0, 0, 0, 0, 0), false, 10, 0,
         {0, 0, 0, 15, 11, 8, 79, 76, 80, 7, 91, 27, 13, 17}, 0},
        {"plate umpire", {}, true, 9000, 1, {90, 90, 90, 89, 90, 88, 79, 76, 90, 87, 91, 84, 86, 90}, 0},
        {"base umpire", {}, true, 100, 0, {90, 90, 90, 89, 90, 88, 79, 76, 90, 87, 91, 85, 86, 90}, 0},
    };
    for (const Case &c : cases) {
        int32_t s[14];
        MODEL_ChooseTextureSlots(s, c.umpire ? nullptr : &c.look, c.distance, c.plate);
        for (int32_t i = 0; i < 14; ++i) EXPECT_EQ(s[i], c.slots[i]) << c.what << " slot " << i;
        EXPECT_EQ(TexturePartTable[s[3]].uvset, c.farsets) << c.what;
        EXPECT_EQ(TexturePartTable[s[12]].uvset, c.farsets) << c.what;
        EXPECT_EQ(TexturePartTable[s[11]].gametexture, TexturePartTextures[s[11]]);
        EXPECT_EQ(TexturePartTable[s[11]].word, -1);
    }
    // A part's size in texels: its rectangle's share of its page.
    ShapeHeader page = {};
    page.width = 64, page.height = 32;
    GameTexture &g = GameTextureTable[246];
    const GameTexture saved = g;
    g.shape = &page;
    const float rect[8] = {0.25f, 0.5f, 0.75f, 0.5f, 0.75f, 1.0f, 0.25f, 1.0f};
    std::memcpy(g.rect, rect, sizeof rect);
    int32_t s[14];
    MODEL_ChooseTextureSlots(s, nullptr, 0, 0);
    EXPECT_EQ(TexturePartTable[91].width, 32);
    EXPECT_EQ(TexturePartTable[91].height, 16);
    EXPECT_EQ(TexturePartTable[91].image, &page);
    g = saved;
}

TEST_F(Figures, PoolClassesFirstFitAndTheLowerSetWhenFull) {
    // One-part sets (48 vertices) fill the smallest class first, then the next.
    const uint32_t one[1] = {30};
    std::vector<ModelInstance *> got;
    for (int32_t i = 0; i < SCENE_MODELINSTANCES; ++i) got.push_back(MODEL_AllocInstance(one, 1, nullptr, 0, 0));
    for (int32_t i = 0; i < SCENE_MODELINSTANCES; ++i) ASSERT_EQ(got[i], MODEL_Instances() + i) << i;
    EXPECT_EQ(MODEL_AllocInstance(one, 1, nullptr, 0, 0), nullptr);
    MODEL_ClearInUse();
    // The six-part set needs the 398-vertex class; with those and the largest
    // taken, the chooser falls back to the three-part set in the 122 class.
    const DetailSet &full = DetailSets[DETAIL_FIELDING][0];
    for (int32_t i = 0; i < 16 + 14; ++i) ASSERT_NE(MODEL_AllocInstance(full.parts, full.count, nullptr, 0, 0), nullptr);
    EXPECT_EQ(MODEL_AllocInstance(full.parts, full.count, nullptr, 0, 0), nullptr);
    const FigureLook fielder = look(ANIMF_FIELDING, 0, 0, 4, 0, 0, 0);
    ModelInstance *m = MODEL_ChooseParts(DETAIL_FIELDING, &fielder, 0, 10);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->partcount, 3u);
    EXPECT_EQ(m->capacity, 122u);
    EXPECT_EQ(m->parts[0].partid, 28);
    EXPECT_EQ(m->parts[0].morph, -1);
    MODEL_ClearInUse();
    ModelInstance *head = MODEL_ChooseParts(DETAIL_BATTING, &fielder, 0, 10);
    EXPECT_EQ(head->parts[0].partid, MODEL_HEAD);
    EXPECT_EQ(head->parts[0].morph, 0);
    EXPECT_EQ(head->parts[1].polygonbytes, 4u * 6u * MODEL_QUADSIZE) << "the torso: four boxes of six quads";
}

// The head record's vertices as the morph leaves them.
std::vector<uint8_t> headverts() { return {MorphTable.verts, MorphTable.verts + 8 * MorphTable.count}; }
// The unmorphed head plus the given frames of entries.
std::vector<uint8_t> expected(std::vector<uint8_t> rest, std::vector<std::pair<uint32_t, uint32_t>> frames) {
    uint32_t size;
    const uint8_t *morph = ANIM_MorphFile(&size);
    for (auto [e, f] : frames) MOTION_ApplyMorphFrame(morph, size, 0, e, f, rest.data(), MorphTable.count, 1);
    return rest;
}

TEST_F(Figures, TheHeadMorphStepsBetweenShownStates) {
    const DetailSet &s = DetailSets[DETAIL_BATTING][0];
    ModelInstance *m = MODEL_AllocInstance(s.parts, s.count, nullptr, 0, 0);
    ASSERT_NE(m, nullptr);
    const std::vector<uint8_t> rest = headverts();
    MODEL_ApplyMorph(m, 0, -1);
    EXPECT_EQ(headverts(), rest) << "the applied state moves nothing";
    MODEL_ApplyMorph(m, 4, 3);
    EXPECT_EQ(headverts(), expected(rest, {{4, 0}, {4, 1}, {4, 2}, {4, 3}}));
    MODEL_ApplyMorph(m, 4, 1);
    EXPECT_EQ(headverts(), expected(rest, {{4, 0}, {4, 1}})) << "stepping back";
    MODEL_ApplyMorph(m, 4, 9);
    EXPECT_EQ(headverts(), expected(rest, {{4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}})) << "never past the last frame";
    EXPECT_EQ(MorphTable.frame, 4);
    MODEL_ApplyMorph(m, 2, 0);
    EXPECT_EQ(headverts(), expected(rest, {{2, 0}})) << "a new entry first undoes the old";
    MODEL_ApplyMorph(m, 99, 0);
    EXPECT_EQ(headverts(), rest) << "an entry the file lacks shows the plain head";
    // An instance without the morphed head leaves the record alone.
    const DetailSet &mask = DetailSets[DETAIL_CATCHER][0];
    ModelInstance *c = MODEL_AllocInstance(mask.parts, mask.count, nullptr, 0, 0);
    MODEL_ApplyMorph(c, 1, 2);
    EXPECT_EQ(headverts(), rest);
}

AnimJointBuild identity(float step) {
    AnimJointBuild b = {};
    b.joints = 20;
    for (int32_t j = 0; j < 20; ++j) {
        float m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, step * float(j), 0, 0};
        std::memcpy(b.matrix[j].m, m, sizeof m);
        std::memcpy(b.rotation[j].m, m, sizeof m);
    }
    return b;
}

TEST_F(Figures, TwoFiguresOnTheSharedHeadEachShowTheirOwnFace) {
    const DetailSet &s = DetailSets[DETAIL_BATTING][0];
    ModelInstance *a = MODEL_AllocInstance(s.parts, s.count, nullptr, 0, 0);
    ModelInstance *b = MODEL_AllocInstance(s.parts, s.count, nullptr, 0, 0);
    const AnimJointBuild id = identity(0);
    MODEL_TransformInstance(a, id, 1, 2, 0);   // mouth open
    MODEL_TransformInstance(b, id, 0, 1, 0);   // eyes closed
    std::vector<float> first(a->vertices, a->vertices + 3 * FIGURE_HEADVERTS);
    std::vector<float> second(b->vertices, b->vertices + 3 * FIGURE_HEADVERTS);
    EXPECT_NE(first, second);
    // Each face is its own entry's: a's mouth is open and its eyes are not.
    EXPECT_LT(first[3 * 8 + 1], second[3 * 8 + 1]) << "the mouth's lower corner is lower on a";
    EXPECT_LT(second[3 * 2 + 1], first[3 * 2 + 1]) << "the eye's upper corner is lower on b";
    MODEL_TransformInstance(a, id, 1, 2, 0);
    EXPECT_EQ(std::vector<float>(a->vertices, a->vertices + 3 * FIGURE_HEADVERTS), first);
}

TEST_F(Figures, SkinningByJointRunsAndBlendsInListOrder) {
    // The hands part with two blended vertices: v0 takes half of v8's
    // place, then v1 half of v0's new one.
    std::vector<ToolModel> models = GEN_FigureModels();
    models[9].blends = {{{0, 16384}, {8, 16384}}, {{1, 16384}, {0, 16384}}};
    ToolBytes image = GEN_MainMotion({});
    std::string error;
    ASSERT_TRUE(GEN_WriteModels(image, models, error)) << error;
    *set.file("ymotdata.mot") = image;
    SCENE_FreeModelBuffers();
    ASSERT_EQ(set.load(), 1) << ANIM_Error;
    SCENE_AllocModelBuffers();
    const uint32_t parts[1] = {9};
    ModelInstance *m = MODEL_AllocInstance(parts, 1, nullptr, 0, 0);
    ASSERT_NE(m, nullptr);
    MODEL_TransformInstance(m, identity(1000), 0, -1, 0);
    ModelView v;
    ASSERT_TRUE(MODEL_PartView(9, &v));
    auto src = [&](uint32_t i, int32_t c) { return float(int16_t(get_le16(v.verts + 8 * i + 2 * c))); };
    // Vertices 0..7 on joint 8 (left hand), 8..15 on joint 12: each moved by its joint's matrix.
    for (uint32_t i = 2; i < 16; ++i) {
        const float shift = i < 8 ? 8000.0f : 12000.0f;
        EXPECT_FLOAT_EQ(m->vertices[3 * i], src(i, 0) + shift) << i;
        EXPECT_FLOAT_EQ(m->vertices[3 * i + 1], src(i, 1)) << i;
    }
    const float v0 = 0.5f * (src(0, 0) + 8000.0f) + 0.5f * (src(8, 0) + 12000.0f);
    EXPECT_FLOAT_EQ(m->vertices[0], v0);
    EXPECT_FLOAT_EQ(m->vertices[3], 0.5f * (src(1, 0) + 8000.0f) + 0.5f * v0) << "the second blend reads the first's output";
}

TEST(Lighting, SummedChannelsClampedThenAmbientThenCapped) {
    struct Case {
        const char *what;
        float ambient[3];
        float dir[2][3];
        float colour[2][3];   // per light
        int16_t normal[3];
        uint32_t want;
    } cases[] = {
        {"facing the light", {0, 0, 0}, {{0, 0, 1}, {0, 0, 0}}, {{1, 0.5f, 0}, {0, 0, 0}}, {0, 0, 4096}, 0xFFFF7F00},
        {"facing away, no ambient: opaque black", {0, 0, 0}, {{0, 0, 1}, {0, 0, 0}}, {{1, 1, 1}, {0, 0, 0}}, {0, 0, -4096}, 0xFF000000},
        {"a light behind takes from the other", {0, 0, 0}, {{0, 0, 1}, {0, 0, -1}}, {{0.5f, 0.5f, 0.5f}, {0.25f, 0, 0}},
         {0, 0, 4096}, 0xFF3F7F7F},
        {"ambient after the clamp", {0.2f, 0.2f, 0.2f}, {{0, 0, 1}, {0, 0, 0}}, {{1, 1, 1}, {0, 0, 0}}, {0, 0, -4096}, 0xFF333333},
        {"capped at one", {0.5f, 0, 0}, {{0, 0, 1}, {0, 0, 0}}, {{1, 0, 0}, {0, 0, 0}}, {0, 0, 4096}, 0xFFFF0000},
    };
    const PlayerLightRecord saved = PlayerLight;
    for (const Case &c : cases) {
        PlayerLight = {};
        std::memcpy(PlayerLight.ambient, c.ambient, sizeof c.ambient);
        for (int32_t l = 0; l < 2; ++l)
            for (int32_t k = 0; k < 3; ++k) {
                PlayerLight.direction[l][k] = c.dir[l][k];
                PlayerLight.colour[k][l] = c.colour[l][k];
            }
        uint8_t n[8] = {};
        for (int32_t k = 0; k < 3; ++k) put_le16(n + 2 * k, uint16_t(c.normal[k]));
        const float rot[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        uint32_t out = 0;
        MODEL_LightNormals(&out, n, 1, rot);
        EXPECT_EQ(out, c.want) << c.what;
    }
    // The joint's rotation turns the normal before it is lit.
    PlayerLight = {};
    PlayerLight.direction[0][2] = 1;
    PlayerLight.colour[0][0] = PlayerLight.colour[1][0] = PlayerLight.colour[2][0] = 1;
    uint8_t n[8] = {};
    put_le16(n, 4096);   // +x, turned onto +z
    const float turn[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    uint32_t out = 0;
    MODEL_LightNormals(&out, n, 1, turn);
    EXPECT_EQ(out, 0xFFFFFFFFu);
    PlayerLight = saved;
}

}  // namespace
