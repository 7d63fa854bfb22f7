// The figures: texture slots, the instance pool, the head's morph, skinning
// and lighting, polygon emission and submission, and the player pass's
// detail and visibility, on the generated figures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ballgame/actors.h"
#include "ballgame/walls.h"
#include "ballgame/gamestate.h"
#include "cmn/bytes.h"
#include "figures.h"
#include "grodx/rmath.h"
#include "grodx/scenecalls.h"
#include "motion/banks.h"
#include "scene/camera.h"
#include "scene/figures.h"
#include "scene/passes.h"
#include "scene/model.h"
#include "scene/scene.h"
#include "scene/teamtex.h"
#include "scene/view.h"
#include "scene/zone3d.h"
#include "support/motionset.h"
#include "win/mainwin.h"
#include "win/window.h"

namespace {

// Fixture for tests that need the generated figures. The motion set is loaded before the model
// buffers are allocated, and the test stops if either step yields nothing. GameArea is zeroed so
// that no actor or umpire from another test takes part. A test that reloads the set must free and
// allocate the buffers again itself, since TearDown frees whatever is there last.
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

// Starts from a zeroed look, so any field not passed here is 0. The last three arguments are the
// card values in the order A, B, H.
FigureLook look(uint32_t roles, int32_t side, int32_t alt, int32_t slot, uint32_t a, uint32_t b, uint32_t h) {
    FigureLook l = {};
    l.roles = roles, l.side = side, l.alternate = alt, l.slot = slot, l.cardA = a, l.cardB = b, l.cardH = h;
    return l;
}

// Each row lists the part records for all 14 texture slots. Slots 11 and 13 follow side and slot
// number: side 0, slot 3 gives 27 + 3 = 30 and 17 + 3 = 20, while side 1, slot 9 gives 64 + 9 = 73
// and 54 + 9 = 63. The alternate flag instead moves slots 3, 4, 5, 9 and 12 up by 37, for example
// 11 to 48. The distances 6399 and 6400 pin the boundary where a player takes the far records.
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
        // A null look asks for an umpire. Only then does the plate argument show in the rows: slot
        // 11 is 84 behind the plate and 85 on the bases. Distance makes no difference to an
        // umpire, whose row at 9000 still expects UV set 0.
        MODEL_ChooseTextureSlots(s, c.umpire ? nullptr : &c.look, c.distance, c.plate);
        for (int32_t i = 0; i < 14; ++i) EXPECT_EQ(s[i], c.slots[i]) << c.what << " slot " << i;
        EXPECT_EQ(TexturePartTable[s[3]].uvset, c.farsets) << c.what;
        EXPECT_EQ(TexturePartTable[s[12]].uvset, c.farsets) << c.what;
        EXPECT_EQ(TexturePartTable[s[11]].gametexture, TexturePartTextures[s[11]]);
        EXPECT_EQ(TexturePartTable[s[11]].word, -1);
    }
    // A part's size in texels: its rectangle's share of its page.
    ShapeHeader page = {};
    // The rectangle is four u, v corners as fractions of the page: u runs from 0.25 to 0.75 of 64
    // texels, giving 32, and v from 0.5 to 1.0 of 32, giving 16. Part 91 serves for the check
    // because slot 10 names it in every row above, umpires included.
    page.width = 64, page.height = 32;
    GameTexture &g = GameTextureTable[246];
    // The entry is global and is about to point at a local page header, so it has to be put back
    // before the test returns. The slots are chosen only after the rectangle is in place, because
    // that call works out the part's size.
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
    // Instances come back in array order, which shows that the search runs from the front and
    // takes the first free one that fits.
    for (int32_t i = 0; i < SCENE_MODELINSTANCES; ++i) ASSERT_EQ(got[i], MODEL_Instances() + i) << i;
    EXPECT_EQ(MODEL_AllocInstance(one, 1, nullptr, 0, 0), nullptr);
    // Marks the whole pool free at once; instances are not handed back one by one. Pointers
    // obtained earlier now name instances that the next allocations will reuse.
    MODEL_ClearInUse();
    // The six-part set needs the 398-vertex class; with those and the largest
    // taken, the chooser falls back to the three-part set in the 122 class.
    const DetailSet &full = DetailSets[DETAIL_FIELDING][0];
    for (int32_t i = 0; i < 16 + 14; ++i) ASSERT_NE(MODEL_AllocInstance(full.parts, full.count, nullptr, 0, 0), nullptr);
    // Smaller instances are still free at this point, as the three-part fallback below shows. The
    // null therefore means that a request is refused rather than given an instance too small for
    // its vertices.
    EXPECT_EQ(MODEL_AllocInstance(full.parts, full.count, nullptr, 0, 0), nullptr);
    const FigureLook fielder = look(ANIMF_FIELDING, 0, 0, 4, 0, 0, 0);
    ModelInstance *m = MODEL_ChooseParts(DETAIL_FIELDING, &fielder, 0, 10);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->partcount, 3u);
    EXPECT_EQ(m->capacity, 122u);
    EXPECT_EQ(m->parts[0].partid, 28);
    // A morph of -1 marks a part with no morph. The batting set below starts with the shared head,
    // whose morph is 0.
    EXPECT_EQ(m->parts[0].morph, -1);
    MODEL_ClearInUse();
    ModelInstance *head = MODEL_ChooseParts(DETAIL_BATTING, &fielder, 0, 10);
    EXPECT_EQ(head->parts[0].partid, MODEL_HEAD);
    EXPECT_EQ(head->parts[0].morph, 0);
    // Four boxes of six faces make 24 quads, so the part's polygon bytes are 24 times the size of
    // one quad.
    EXPECT_EQ(head->parts[1].polygonbytes, 4u * 6u * MODEL_QUADSIZE) << "the torso: four boxes of six quads";
}

// The head record's vertices as the morph leaves them.
std::vector<uint8_t> headverts() { return {MorphTable.verts, MorphTable.verts + 8 * MorphTable.count}; }
// The unmorphed head plus the given frames of entries.
std::vector<uint8_t> expected(std::vector<uint8_t> rest, std::vector<std::pair<uint32_t, uint32_t>> frames) {
    // Morph frames are steps that add up, so showing frame 3 means applying 0, 1, 2 and 3 in turn.
    // The vertices come in by value, which leaves the caller's plain head unchanged for the next
    // comparison.
    uint32_t size;
    const uint8_t *morph = ANIM_MorphFile(&size);
    for (auto [e, f] : frames) MOTION_ApplyMorphFrame(morph, size, 0, e, f, rest.data(), MorphTable.count, 1);
    return rest;
}

// MODEL_ApplyMorph edits the one head record in place and moves it from the state it last showed
// to the new one. Each step here therefore depends on the step before it, and reordering the calls
// changes what is being tested.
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
    // Entry 4 has frames 0 to 4, so asking for frame 9 stops at 4. The record must also remember 4
    // and not 9, or a later step back would undo frames that were never applied.
    MODEL_ApplyMorph(m, 4, 9);
    EXPECT_EQ(headverts(), expected(rest, {{4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}})) << "never past the last frame";
    EXPECT_EQ(MorphTable.frame, 4);
    MODEL_ApplyMorph(m, 2, 0);
    EXPECT_EQ(headverts(), expected(rest, {{2, 0}})) << "a new entry first undoes the old";
    // The previous entry still has to be undone when the new one does not exist. Otherwise the
    // face of entry 2 would stay on the shared head.
    MODEL_ApplyMorph(m, 99, 0);
    EXPECT_EQ(headverts(), rest) << "an entry the file lacks shows the plain head";
    // An instance without the morphed head leaves the record alone.
    const DetailSet &mask = DetailSets[DETAIL_CATCHER][0];
    // The record is plain again here, so if the call wrongly applied entry 1 the comparison would
    // show it.
    ModelInstance *c = MODEL_AllocInstance(mask.parts, mask.count, nullptr, 0, 0);
    MODEL_ApplyMorph(c, 1, 2);
    EXPECT_EQ(headverts(), rest);
}

// Builds 20 joints with no rotation, each moved along x by step times its number. The move sits in
// the last three of the twelve floats. With a step of 1000, joint 8 moves its vertices by 8000, so
// a vertex's shift tells which joint carried it; a step of 0 leaves all joints at the origin.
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
    // Both instances are skinned from the same head record, so each transform has to set its own
    // entry and frame before it reads the vertices. The results go to the instance's own array,
    // which is why both faces can be copied after the second transform.
    MODEL_TransformInstance(a, id, 1, 2, 0);   // mouth open
    MODEL_TransformInstance(b, id, 0, 1, 0);   // eyes closed
    std::vector<float> first(a->vertices, a->vertices + 3 * FIGURE_HEADVERTS);
    std::vector<float> second(b->vertices, b->vertices + 3 * FIGURE_HEADVERTS);
    EXPECT_NE(first, second);
    // Each face is its own entry's: a's mouth is open and its eyes are not.
    EXPECT_LT(first[3 * 8 + 1], second[3 * 8 + 1]) << "the mouth's lower corner is lower on a";
    EXPECT_LT(second[3 * 2 + 1], first[3 * 2 + 1]) << "the eye's upper corner is lower on b";
    // Transforming a again after b must undo b's closed eyes and bring back exactly the first
    // result.
    MODEL_TransformInstance(a, id, 1, 2, 0);
    EXPECT_EQ(std::vector<float>(a->vertices, a->vertices + 3 * FIGURE_HEADVERTS), first);
}

TEST_F(Figures, SkinningByJointRunsAndBlendsInListOrder) {
    // The hands part with two blended vertices: v0 takes half of v8's
    // place, then v1 half of v0's new one.
    std::vector<ToolModel> models = GEN_FigureModels();
    // Each blend lists vertex and weight pairs, and a weight of 16384 counts as one half. The
    // first vertex named is the one that gets written.
    models[9].blends = {{{0, 16384}, {8, 16384}}, {{1, 16384}, {0, 16384}}};
    ToolBytes image = GEN_MainMotion({});
    std::string error;
    ASSERT_TRUE(GEN_WriteModels(image, models, error)) << error;
    *set.file("ymotdata.mot") = image;
    // The buffers belong to the models loaded before, so they are freed ahead of the reload and
    // allocated again once the changed file is in. The instance must come from the new buffers.
    SCENE_FreeModelBuffers();
    ASSERT_EQ(set.load(), 1) << ANIM_Error;
    SCENE_AllocModelBuffers();
    const uint32_t parts[1] = {9};
    ModelInstance *m = MODEL_AllocInstance(parts, 1, nullptr, 0, 0);
    ASSERT_NE(m, nullptr);
    MODEL_TransformInstance(m, identity(1000), 0, -1, 0);
    ModelView v;
    ASSERT_TRUE(MODEL_PartView(9, &v));
    // Source vertices are 8-byte records that begin with x, y and z as little-endian 16-bit
    // values. The cast to int16_t keeps negative coordinates negative.
    auto src = [&](uint32_t i, int32_t c) { return float(int16_t(get_le16(v.verts + 8 * i + 2 * c))); };
    // Vertices 0..7 on joint 8 (left hand), 8..15 on joint 12: each moved by its joint's matrix.
    for (uint32_t i = 2; i < 16; ++i) {
        const float shift = i < 8 ? 8000.0f : 12000.0f;
        EXPECT_FLOAT_EQ(m->vertices[3 * i], src(i, 0) + shift) << i;
        EXPECT_FLOAT_EQ(m->vertices[3 * i + 1], src(i, 1)) << i;
    }
    // Half of a shift of 8000 and half of 12000 move v0 by 10000. v1 then mixes its own 8000 with
    // that result and moves by 9000; had it read v0 from before the blend, it would move by only
    // 8000.
    const float v0 = 0.5f * (src(0, 0) + 8000.0f) + 0.5f * (src(8, 0) + 12000.0f);
    EXPECT_FLOAT_EQ(m->vertices[0], v0);
    EXPECT_FLOAT_EQ(m->vertices[3], 0.5f * (src(1, 0) + 8000.0f) + 0.5f * v0) << "the second blend reads the first's output";
}

// For each channel the light colours, weighted by how far the normal faces each light, are summed
// and clamped at 0, then ambient is added and the total capped at 1. It is scaled by 255 and
// truncated, so 0.5 gives 7F. In the third row red is 0.5 - 0.25 = 0.25, or 3F. In the fourth the
// light's -1 becomes 0 before ambient adds 0.2, or 33; adding ambient first would leave black.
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
                // The two arrays are indexed in opposite order: direction by light and then axis,
                // colour by channel and then light.
                PlayerLight.direction[l][k] = c.dir[l][k];
                PlayerLight.colour[k][l] = c.colour[l][k];
            }
        uint8_t n[8] = {};
        // Normals are signed 16-bit values in which 4096 stands for length 1, stored in 8-byte
        // records like the vertices.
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
    // Each row is multiplied with the normal, so the third row turns +x into +z and the light
    // falls on it fully. Read the other way round, the matrix would give -z and the result would
    // be opaque black.
    const float turn[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    uint32_t out = 0;
    MODEL_LightNormals(&out, n, 1, turn);
    EXPECT_EQ(out, 0xFFFFFFFFu);
    PlayerLight = saved;
}

}  // namespace

namespace {

MeshVertex at(float x, float y, float q = 0.001f) {
    MeshVertex v = {};
    v.x = x, v.y = y, v.q = q, v.colour = 0xFF102030;
    return v;
}

// The sign of the triangle's area on screen decides whether it is kept, and the mirror flag swaps
// the sign that counts as facing. For the first row the area is 0 x 0 - 10 x 10 = -100. An area of
// exactly 0 passes both ways, so edge-on triangles are not dropped here.
TEST(Emission, BackFacesByScreenAreaAndMirror) {
    struct Case { MeshVertex a, b, c; bool kept, keptmirrored; } cases[] = {
        {at(0, 0), at(0, 10), at(10, 0), true, false},    // area -100
        {at(0, 0), at(10, 0), at(0, 10), false, true},    // area +100
        {at(0, 0), at(5, 5), at(10, 10), true, true},     // no area: kept either way
        {at(3, 3), at(3, 3), at(3, 3), true, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MODEL_FacesViewer(c.a, c.b, c.c, 0), c.kept);
        EXPECT_EQ(MODEL_FacesViewer(c.a, c.b, c.c, 1), c.keptmirrored);
    }
}

// Driver calls of a flush, counted.
std::vector<std::string> Calls;
int32_t countsettexture(DynTexture *t) {
    // The pointer is logged as a decimal number, so the made-up address 0x100 appears as "texture
    // 256" in the expected calls.
    Calls.push_back("texture " + std::to_string(reinterpret_cast<uintptr_t>(t)));
    return 1;
}
void counttri(const MeshVertex *v, const uint8_t *) {
    char line[80];
    std::snprintf(line, sizeof line, "tri %08x %g", v[0].colour, double(v[0].u));
    Calls.push_back(line);
}
void countquad(const MeshVertex *, const uint8_t *) { Calls.push_back("quad"); }

// Fixture that replaces the submit calls with recorders and fills two texture parts by hand. The
// old table is saved when the fixture is constructed, before SetUp overwrites it. No motion set is
// loaded, so tests write the projected vertices themselves.
struct Emit : ::testing::Test {
    ModelSubmitTable saved = ModelSubmit;
    std::vector<uint8_t> tris;
    int32_t slots[14] = {};
    void SetUp() override {
        ModelSubmit = {countsettexture, counttri, countquad};
        Calls.clear();
        MODEL_ResetPolys();
        ModelDrawList.colours = nullptr;
        // The draw list is global, and clip codes left over from another test could cull this
        // test's triangles before they are counted.
        std::memset(ModelDrawList.codes, 0, sizeof ModelDrawList.codes);
        // Slots 3 and 4 name parts on two textures, the second on UV set 1.
        for (int32_t k = 0; k < 14; ++k) slots[k] = 0;
        slots[3] = 9, slots[4] = 10;
        TexturePartTable[9] = {37, 0, 0, 0, nullptr, reinterpret_cast<DynTexture *>(0x100), -1};
        TexturePartTable[10] = {43, 1, 0, 0, nullptr, reinterpret_cast<DynTexture *>(0x200), -1};
        // The part's left edge is added to the corner's u. Slot 3 reads UV set 0, whose u is 1,
        // and gives 1.5; slot 4 reads set 1, whose u is 2, and gives 2.25. The logged u therefore
        // shows both the set and the page offset used.
        GameTextureTable[37].rect[0] = 0.5f;
        GameTextureTable[43].rect[0] = 0.25f;
    }
    void TearDown() override {
        ModelSubmit = saved;
        GameTextureTable[37].rect[0] = GameTextureTable[43].rect[0] = 0;
    }
    // A triangle on projected vertices a, b, c with slot s; u of set k = k + 1.
    void tri(uint16_t a, uint16_t b, uint16_t c, uint16_t slot, uint8_t colour = 0) {
        // A triangle record holds three vertex indices in bytes 0 to 5, the texture slot in bytes
        // 6 and 7 and the corners' colour indices in bytes 8 to 10. From byte 12 each corner has
        // 32 bytes, which begin with its u for the four UV sets.
        size_t at = tris.size();
        tris.resize(at + MODEL_TRIANGLESIZE, 0);
        uint8_t *t = tris.data() + at;
        put_le16(t, a), put_le16(t + 2, b), put_le16(t + 4, c), put_le16(t + 6, slot);
        t[8] = t[9] = t[10] = colour;
        for (int32_t k = 0; k < 3; ++k)
            for (int32_t set = 0; set < 4; ++set) {
                const float u = float(set + 1);
                uint32_t w;
                std::memcpy(&w, &u, 4);
                put_le32(t + 12 + 32 * k + 4 * set, w);
            }
    }
    // The batch points straight into the tris vector, so it has to be built after the last call to
    // tri, which may move the storage.
    PolyBatch batch(int32_t bias, int32_t mirror = 0) {
        return {mirror, bias, slots, uint32_t(tris.size() / MODEL_TRIANGLESIZE), 0, tris.data(), nullptr};
    }
};

TEST_F(Emit, KeysSortTexturesChangeOnlyWhenNeededAndOnlyModeTwoDraws) {
    // Four facing triangles at depths giving keys 10, 20, 30, 40; textures A, A, B, A by key.
    const float q[4] = {0.001f, 0.002f, 0.003f, 0.004f};
    for (int32_t i = 0; i < 4; ++i) {
        ModelDrawList.projected[3 * i] = at(0, 0, q[i]);
        ModelDrawList.projected[3 * i + 1] = at(0, 10, q[i]);
        ModelDrawList.projected[3 * i + 2] = at(10, 0, q[i]);
    }
    tri(0, 1, 2, 3);    // key 10, A
    tri(3, 4, 5, 4);    // key 20, B
    tri(6, 7, 8, 3);    // key 30, A
    tri(9, 10, 11, 3);  // key 40, A
    // The same corners in the opposite order have a positive area, so this one never reaches the
    // list and four entries remain.
    tri(0, 2, 1, 3);    // faces away: dropped
    MODEL_EmitPolys(batch(0));
    ASSERT_EQ(ModelDrawList.nentries, 4);
    EXPECT_EQ(ModelDrawList.keys[0], 10);
    EXPECT_EQ(ModelDrawList.keys[3], 40);
    // Mode 1 draws nothing and also leaves the entries in place, since the mode 2 flush after it
    // still finds all four.
    MODEL_FlushPolys(1);
    EXPECT_TRUE(Calls.empty()) << "only mode 2 draws";
    MODEL_FlushPolys(2);
    // Nearest first; u = the slot's set plus the part's place on its page.
    const std::vector<std::string> want = {"texture 256", "tri ff102030 1.5", "tri ff102030 1.5", "texture 512",
                                           "tri ff102030 2.25", "texture 256", "tri ff102030 1.5"};
    // The order follows falling keys: 40 and 30 share texture A, 20 needs B and 10 needs A again.
    // That makes three texture calls for four triangles; depth order is kept even where grouping
    // by texture would save a change.
    EXPECT_EQ(Calls, want);
}

TEST_F(Emit, BiasMirrorColoursAndClipCodes) {
    for (int32_t i = 0; i < 3; ++i) ModelDrawList.projected[i] = at(float(i == 2) * 10, float(i == 1) * 10, 0.00390625f);
    tri(0, 1, 2, 3, 1);
    MODEL_EmitPolys(batch(4));
    ASSERT_EQ(ModelDrawList.nentries, 1);
    EXPECT_EQ(ModelDrawList.keys[0], 39 + 4);   // 1/256 x 10000, truncated, plus the bias
    // Mirrored, the same triangle faces away.
    MODEL_ResetPolys();
    MODEL_EmitPolys(batch(0, 1));
    EXPECT_EQ(ModelDrawList.nentries, 0);
    // Lit: each corner takes its colour index's colour.
    const uint32_t lit[2] = {0xFF000000, 0xFFABCDEF};
    // With a colour array set, the triangle's colour index 1 picks the second entry, which
    // replaces the vertex's own ff102030.
    ModelDrawList.colours = lit;
    MODEL_EmitPolys(batch(0));
    MODEL_FlushPolys(2);
    EXPECT_EQ(Calls.back(), "tri ffabcdef 1.5");
    // All three corners outside one plane: culled before anything else.
    MODEL_ResetPolys();
    ModelDrawList.codes[0] = ModelDrawList.codes[1] = ModelDrawList.codes[2] = CLIP_LEFT;
    MODEL_EmitPolys(batch(0));
    EXPECT_EQ(ModelDrawList.nentries, 0);
}

TEST_F(Emit, TheBatTakesItsTextureFromTheCard) {
    // The card's values do not map in order, 0 taking the highest texture, and 3 shares the
    // texture of 2.
    struct Case { int32_t field, texture; } cases[] = {{0, 240}, {1, 238}, {2, 239}, {3, 239}};
    for (const Case &c : cases) EXPECT_EQ(MODEL_BatTexture(c.field), c.texture) << c.field;
}

}  // namespace

namespace {

// The pass on a cleared game with figures standing on a line in front of a
// camera at the origin looking down +z.
struct Pass : Figures {
    int32_t width = 0, height = 0;
    int32_t savedthresholds[3];
    CameraRecord cam;
    void SetUp() override {
        Figures::SetUp();
        ASSERT_TRUE(ANIM_InitActors());
        // Display size and detail thresholds are globals shared with other tests, so they are
        // saved here and put back in TearDown.
        width = DisplayWidth.load(), height = DisplayHeight.load();
        DisplayWidth = 640, DisplayHeight = 480;
        std::memcpy(savedthresholds, DetailThresholds, sizeof savedthresholds);
        // At the height of the unposed skeleton's joints (its pelvis on the ground).
        CameraParams p = {0.0f, 0.0f, 0.0f, {0.0f, 20.0f, 0.0f}, 640, 480, 0.0f, 0.0f, 0.6f, 0.45f};
        VIEW_SetCamera(&cam, p);
    }
    void TearDown() override {
        DisplayWidth = width, DisplayHeight = height;
        std::memcpy(DetailThresholds, savedthresholds, sizeof savedthresholds);
        // Teardown runs in the reverse order of setup: the joints go before the base fixture frees
        // the model buffers.
        ANIM_FreeJoints();
        Figures::TearDown();
    }
    void stand(int32_t i, int32_t z, uint32_t roles = ANIMF_FIELDING) {
        FieldActor &a = GameArea.actors[i];
        a.flagsA |= ACTOR_ACTIVE;
        a.anim.pos[0] = 0, a.anim.pos[1] = 0, a.anim.pos[2] = z;
        // Replaces all the role flags, so a second call for the same actor drops those of the
        // first.
        a.anim.animFlags = roles;
        a.anim.poseDirty = 1;
    }
    // The depth giving detail distance d for this camera.
    float depthfor(float d) const { return d * cam.scaley / 600.0f / 4.0f; }
};

TEST_F(Pass, DetailDistanceDropsTheTooNearAndPicksTheSets) {
    // Thresholds are compared after multiplying by 64, so the steps fall at 3840, 6400 and 9600.
    // Distance 3839 takes the first set, 3841 the second, 6500 the third and 9700 the one-part
    // set. The figure at 79 is too near and gets no instance at all.
    DetailThresholds[0] = 60, DetailThresholds[1] = 100, DetailThresholds[2] = 150;
    struct Case { float d; int32_t parts; } cases[] = {
        {79.0f, 0}, {200.0f, 6}, {3839.0f, 6}, {3841.0f, 6}, {6500.0f, 3}, {9700.0f, 1},
    };
    // 3841 is past T1 x 64 but before T2 x 64: the second set, also six parts.
    for (int32_t i = 0; i < 6; ++i) stand(i + 2, int32_t(std::lround(depthfor(cases[i].d))));
    MODEL_PlayerPass(cam);
    for (int32_t i = 0; i < 6; ++i) {
        const SceneFigureRecord &r = SceneFigures[i + 2];
        if (!cases[i].parts) {
            EXPECT_EQ(r.instance, nullptr) << cases[i].d;
            continue;
        }
        ASSERT_NE(r.instance, nullptr) << cases[i].d;
        EXPECT_EQ(int32_t(r.instance->partcount), cases[i].parts) << cases[i].d;
        // Figures stand at whole-number depths, so the distance the pass works out can differ
        // slightly from the one asked for.
        EXPECT_NEAR(float(r.detail), cases[i].d, 24.0f);
        EXPECT_EQ(r.instance->detail, r.detail >> 2);
    }
    EXPECT_EQ(SceneFigures[3].instance->parts[0].partid, MODEL_HEAD);
    EXPECT_EQ(SceneFigures[5].instance->parts[0].partid, 22) << "the second set's head";
    // Thresholds of 0: every figure gets its one-part set.
    DetailThresholds[0] = DetailThresholds[1] = DetailThresholds[2] = 0;
    MODEL_PlayerPass(cam);
    // Starts at 1 because the figure at distance 79 is left out whatever the thresholds are.
    for (int32_t i = 1; i < 6; ++i) EXPECT_EQ(SceneFigures[i + 2].instance->partcount, 1u);
    // The draw list holds them by depth, the farthest in the lowest slot.
    int32_t last = INT32_MAX, entries = 0;
    for (int32_t s = 0; s < SCENE_DRAWSLOTS; ++s)
        if (SceneDrawList.slot[s]) {
            EXPECT_LE(SceneDrawList.slot[s]->depth, last);
            last = SceneDrawList.slot[s]->depth;
            ++entries;
        }
    // Six figures less the one too near make five. The pass has run twice by now, so this also
    // shows that the entries of the first run do not pile up.
    EXPECT_EQ(entries, 5);
}

TEST_F(Pass, TheAtBatViewLeavesOutTheCatcherAndThePlateUmpire) {
    stand(0, 300, ANIMF_FIELDING | ANIMF_CATCHER);
    stand(12, 250, 0);
    GameArea.umpires[0].visible = 1;
    GameArea.umpires[0].anim.pos[2] = 320;
    GameArea.umpires[0].anim.poseDirty = 1;
    // The pass is told who the catcher and batter are through these role offsets, in addition to
    // the actors' own flags.
    GameArea.roles.catcher = GAME_ActorOffset(&GameArea.actors[0]);
    GameArea.roles.batter = GAME_ActorOffset(&GameArea.actors[12]);
    for (uint8_t atbat : {uint8_t(0), uint8_t(1)}) {
        GameArea.status.atbatview = atbat;
        MODEL_PlayerPass(cam);
        // The two are left out only when the at-bat flag is set and the current camera is number
        // 0; with any other camera they must still be there.
        EXPECT_EQ(SceneFigures[0].instance != nullptr, !atbat || CAMERA_Current() != 0);
        EXPECT_EQ(SceneFigures[FIGURE_PLATEUMPIRE].instance != nullptr, !atbat || CAMERA_Current() != 0);
        EXPECT_NE(SceneFigures[12].instance, nullptr);
    }
    // A figure behind the camera is not drawn.
    stand(12, -400, 0);
    GameArea.status.atbatview = 0;
    MODEL_PlayerPass(cam);
    EXPECT_EQ(SceneFigures[12].instance, nullptr);
}

TEST_F(Pass, DrawingChangesNoGameAndFillsTheDrawList) {
    for (int32_t i = 0; i < 20; ++i) stand(i, 300 + 40 * i, i == 12 ? ANIMF_BAT : ANIMF_FIELDING);
    for (int32_t u = 0; u < 4; ++u) {
        GameArea.umpires[u].visible = 1;
        GameArea.umpires[u].anim.pos[2] = 1200 + 100 * u;
    }
    const ModelSubmitTable saved = ModelSubmit;
    // Static because the lambdas below become plain function pointers and cannot capture a local.
    // It is set to 0 separately so that a repeated run starts afresh.
    static int32_t polys;
    polys = 0;
    ModelSubmit = {[](DynTexture *) { return 1; }, [](const MeshVertex *, const uint8_t *) { ++polys; },
                   [](const MeshVertex *, const uint8_t *) { ++polys; }};
    // The projection takes its half angles as fractions of a full turn, hence the division by two
    // pi. The values 0.6 and 0.45 match the camera record of the fixture, and the -20 in the
    // translation matches its eye height.
    rsetprojection(0, 0, 640, 480, 10000.0f, 0.6f / 6.2831853f, 0.45f / 6.2831853f);
    const float rot[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, trans[3] = {0, -20, 0};   // the frame's: y up
    rsetcamera(rot, trans);
    // Copied once all figures are placed, and compared after both the pass and the drawing, so a
    // write to the game by either one fails the test.
    std::vector<uint8_t> before(sizeof GameArea);
    std::memcpy(before.data(), &GameArea, sizeof GameArea);
    MODEL_PlayerPass(cam);
    int32_t drawn = 0;
    for (const SceneFigureRecord &r : SceneFigures) drawn += r.instance != nullptr;
    EXPECT_EQ(drawn, 24);
    EXPECT_EQ(BatDraw.prepared, 1) << "the bat holder's bat";
    // The software road with the view standing still: a dirty rectangle per figure.
    const int32_t kind = SceneDevice.kind;
    SceneDevice.kind = SCENE_SOFTWARE;
    ZONE3D_Init(64);
    ZONE3D_Reset();
    // A static count above 0 means the view is standing still, which is the state in which the
    // draw records its rectangles. It has to be set before MODEL_DrawAll.
    CAMERA_StaticCount() = 1;
    MODEL_DrawAll(cam);
    EXPECT_GT(polys, 24 * 10);
    // One rectangle for each of the 20 actors and 4 umpires; the bat adds none of its own.
    EXPECT_EQ(Zone3D.count, 24);
    for (int32_t i = 0; i < Zone3D.count; ++i) EXPECT_LT(Zone3D.current[i].minx, Zone3D.current[i].maxx) << i;
    CAMERA_StaticCount() = 0;
    ZONE3D_Free();
    SceneDevice.kind = kind;
    EXPECT_EQ(std::memcmp(before.data(), &GameArea, sizeof GameArea), 0);
    ModelSubmit = saved;
}

TEST_F(Pass, TheCamerasJointIsTheHeadJointAsTheLogicWouldBuildIt) {
    stand(3, 500);
    AnimHead &h = GameArea.actors[3].anim;
    h.facing = 300;
    h.player = 1;
    // The pose is built first so that the head has a run of joint angles, which the lines below
    // then overwrite with known values.
    ANIM_UpdatePose(&h);
    int32_t joints = 0;
    AnimJointAngles *angles = ANIM_RunAngles(h.jointAngles, &joints);
    ASSERT_GT(joints, 4);
    angles[4].a[0] = 100, angles[4].a[1] = 700, angles[4].a[2] = -1200;
    for (int32_t j = 0; j < 4; ++j) angles[j].a[0] = 600;   // the ancestors lean: the head stands off the upright line
    for (bool mirrored : {false, true}) {
        h.animFlags = ANIMF_FIELDING | (mirrored ? ANIMF_MIRROR : 0u);
        h.poseDirty = 0;
        std::vector<uint8_t> area(sizeof GameArea), run(sizeof(AnimJointAngles) * size_t(joints));
        std::memcpy(area.data(), &GameArea, area.size());
        std::memcpy(run.data(), angles, run.size());
        int32_t out[3], yaw = 0, pitch = 0;
        SCENE_CameraJoint(&GameArea.actors[3], out, &yaw, &pitch);
        // Checked before ANIM_JointWorld is called, so any change found can only come from
        // SCENE_CameraJoint.
        EXPECT_EQ(std::memcmp(area.data(), &GameArea, area.size()), 0) << "the head and its build words";
        EXPECT_EQ(std::memcmp(run.data(), angles, run.size()), 0);
        // The logic's own build of the same pose.
        int32_t want[3];
        int16_t wanted[3];
        ASSERT_TRUE(ANIM_JointWorld(&h, 4, want, wanted));
        EXPECT_EQ(out[0], want[0]) << mirrored;
        EXPECT_EQ(out[1], want[1]) << mirrored;
        EXPECT_EQ(out[2], want[2]) << mirrored;
        // The logic returns its angles as three words; yaw is the third and pitch the second.
        EXPECT_EQ(yaw, wanted[2]);
        EXPECT_EQ(pitch, wanted[1]);
        EXPECT_GT(out[1], h.pos[1]) << "the head stands above the feet";
    }
    // A head with no joint run, and one on the one-joint skeleton: chest
    // height over the position, no pose words.
    for (uint32_t skeleton : {1u, 2u}) {
        FieldActor bare = {};
        bare.anim.skeleton = skeleton;
        // Skeleton 1 gets the index that means no run, while skeleton 2 gets run 0 and is turned
        // down because it has a single joint.
        bare.anim.jointAngles = skeleton == 1 ? UINT32_MAX : 0u;
        bare.anim.pos[0] = 10, bare.anim.pos[1] = 5, bare.anim.pos[2] = -20;
        // Yaw and pitch start at 1 so that the zeros expected below prove they were written. The
        // height is the position's 5 plus 72, or 77.
        int32_t out[3], yaw = 1, pitch = 1;
        SCENE_CameraJoint(&bare, out, &yaw, &pitch);
        EXPECT_EQ(out[0], 10) << skeleton;
        EXPECT_EQ(out[1], 77) << skeleton;
        EXPECT_EQ(out[2], -20) << skeleton;
        EXPECT_EQ(yaw, 0) << skeleton;
        EXPECT_EQ(pitch, 0) << skeleton;
    }
}

}  // namespace
