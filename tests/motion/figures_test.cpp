// The generated figures as the game loads them: the records fit their
// regions and the detail sets their pool classes, the head carries the face
// the morph file moves, and the morph frames step forward and back exactly.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cmn/bytes.h"
#include "figures.h"
#include "motion/banks.h"
#include "motion/modelfile.h"
#include "support/motionset.h"

namespace {

TEST(GeneratedFigures, FitTheirRegionsAndTheirPools) {
    ToolBytes image = GEN_MainMotion({});
    ASSERT_FALSE(image.empty());
    std::string error, fill;
    ASSERT_TRUE(GEN_WriteModels(image, GEN_FigureModels(), error, &fill)) << error;
    EXPECT_NE(fill.find("vertices"), std::string::npos) << fill;
    char why[160];
    ASSERT_EQ(MOTION_CheckMain(image.data(), uint32_t(image.size()), nullptr, why, sizeof why), 1) << why;
    EXPECT_GT(image.size(), size_t(MOT_QUADS)) << "the quads follow the fixed regions";
    for (int32_t kind = 0; kind < DETAIL_KINDS; ++kind) {
        EXPECT_EQ(DetailSets[kind][0].count, 6);
        EXPECT_EQ(DetailSets[kind][3].count, 1);
        for (int32_t d = 0; d < 4; ++d)
            for (int32_t p = 0; p < DetailSets[kind][d].count; ++p) {
                ModelView v;
                MOTION_Model(image.data(), int32_t(DetailSets[kind][d].parts[p] & 0x7FFF), &v);
                EXPECT_GT(v.vertices, 0u) << "kind " << kind << " set " << d << " part " << p;
            }
    }
    ModelView head;
    MOTION_Model(image.data(), MODEL_HEAD, &head);
    EXPECT_EQ(head.vertices, uint32_t(FIGURE_HEADVERTS));
    EXPECT_GE(head.triangles, uint32_t(MODEL_HEADBIASED));
    EXPECT_EQ(head.quads, 0u) << "the head is drawn from triangles only";
    // A region too small for the records fails the build with its name.
    std::vector<ToolModel> many = GEN_FigureModels();
    many[30].verts.resize(3000);
    many[30].jointverts[4] = uint16_t(many[30].jointverts[4] + 3000 - 48);
    EXPECT_FALSE(GEN_WriteModels(image, many, error));
    EXPECT_NE(error.find("vertices"), std::string::npos) << error;
}

TEST(GeneratedFigures, EveryMorphFrameMovesTheFaceAndUndoesExactly) {
    MotionSet set;
    ASSERT_EQ(set.load(), 1) << ANIM_Error;
    uint32_t size;
    const uint8_t *morph = ANIM_MorphFile(&size);
    ASSERT_EQ(MorphTable.model, MODEL_HEAD);
    ASSERT_EQ(MorphTable.set, 0);
    EXPECT_EQ(MorphTable.entry, 0);
    EXPECT_EQ(MorphTable.frame, -1);
    ASSERT_EQ(MorphTable.count, uint32_t(FIGURE_HEADVERTS));
    const uint32_t entries = MOTION_MorphEntries(morph, 0);
    ASSERT_GE(entries, 8u);
    const std::vector<uint8_t> rest(MorphTable.verts, MorphTable.verts + 8 * MorphTable.count);
    for (uint32_t e = 0; e < entries; ++e) {
        const uint32_t frames = MOTION_MorphFrames(morph, 0, e);
        EXPECT_GE(frames, 1u);
        EXPECT_LE(frames, 5u);
        for (uint32_t f = 0; f < frames; ++f) {
            std::vector<uint8_t> before(MorphTable.verts, MorphTable.verts + 8 * MorphTable.count);
            ASSERT_TRUE(MOTION_ApplyMorphFrame(morph, size, 0, e, f, MorphTable.verts, MorphTable.count, 1));
            EXPECT_NE(std::memcmp(before.data(), MorphTable.verts, before.size()), 0) << e << " " << f;
            // Only the face moves: the skull and cap after vertex 25 stay.
            EXPECT_EQ(std::memcmp(before.data() + 8 * 25, MorphTable.verts + 8 * 25, 8 * (41 - 25)), 0);
        }
        for (uint32_t f = frames; f-- > 0;)
            MOTION_ApplyMorphFrame(morph, size, 0, e, f, MorphTable.verts, MorphTable.count, -1);
        EXPECT_EQ(std::memcmp(rest.data(), MorphTable.verts, rest.size()), 0) << "entry " << e;
    }
}

// The code forms: a skip of n vertices (low byte and bits 8..14), and signed
// four-bit deltas per axis; a frame whose codes run off the file is skipped
// whole.
TEST(MorphCodes, SkipsAndSignedDeltas) {
    ToolBytes file(16 + 8 + 4, 0);
    file[0] = 1;
    put_le32(&file[8], 1);
    put_le32(&file[12], 16);
    put_le32(&file[16], 1);
    put_le32(&file[20], 24);
    put_le32(&file[24], 28);
    auto codes = [&](std::vector<uint16_t> c) {
        file.resize(28);
        for (uint16_t v : c) {
            file.push_back(uint8_t(v));
            file.push_back(uint8_t(v >> 8));
        }
    };
    // 300 vertices: skip 258 (0x0102 split over the two fields), then one
    // move of x -3, y +15, z -1, then skip the rest.
    codes({0x8000 | 0x0102, uint16_t(0x4000 | 3 << 10 | 15 << 5 | 0x10 | 1), 0x8000 | 41});
    std::vector<uint8_t> verts(8 * 300, 0);
    ASSERT_TRUE(MOTION_ApplyMorphFrame(file.data(), uint32_t(file.size()), 0, 0, 0, verts.data(), 300, 1));
    for (uint32_t v = 0; v < 300; ++v) {
        const int16_t want[3] = {int16_t(v == 258 ? -3 : 0), int16_t(v == 258 ? 15 : 0), int16_t(v == 258 ? -1 : 0)};
        for (int32_t c = 0; c < 3; ++c) ASSERT_EQ(int16_t(get_le16(&verts[8 * v + 2 * c])), want[c]) << v;
    }
    // Cut the last code off: the frame no longer covers the vertices and is skipped.
    file.resize(file.size() - 2);
    std::vector<uint8_t> same = verts;
    EXPECT_FALSE(MOTION_ApplyMorphFrame(file.data(), uint32_t(file.size()), 0, 0, 0, verts.data(), 300, 1));
    EXPECT_EQ(verts, same);
}

}  // namespace

namespace {

float uof(const uint8_t *poly, int32_t corner, int32_t set) {
    const uint32_t w = get_le32(poly + 12 + 32 * corner + 4 * set);
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

// Set k's integers go to set k + 1 before set k is scaled by its table
// entry's size; slots with one size scale set 0 only; a second call on the
// same image changes nothing.
TEST(TexCoords, ScaledOncePerImageBySetAndSlot) {
    ToolBytes image = GEN_MainMotion({});
    ModelView legs, shoes;
    MOTION_Model(image.data(), 3, &legs);    // slot 3: sized by entries 37 and 43
    MOTION_Model(image.data(), 5, &shoes);   // slot 4: entry 47 only
    ASSERT_EQ(get_le16(legs.quaddata + 0x8c), 3u);
    ASSERT_EQ(get_le16(shoes.quaddata + 0x8c), 4u);
    const int32_t u0 = int32_t(get_le32(legs.quaddata + 12 + 32 * 1));   // corner 1, set 0: 255
    ASSERT_EQ(u0, 255);
    auto size = [](int32_t index, float *w, float *h) {
        *w = index == 37 ? 0.5f : index == 43 ? 0.25f : 0.125f;
        *h = index == 37 ? 0.75f : index == 43 ? 0.375f : 0.0625f;
        return true;
    };
    EXPECT_FALSE(MOTION_TexCoordsScaled(image.data()));
    MOTION_ScaleTexCoords(image.data(), size);
    EXPECT_TRUE(MOTION_TexCoordsScaled(image.data()));
    EXPECT_FLOAT_EQ(uof(legs.quaddata, 1, 0), 255.0f / 256.0f * 0.5f);
    EXPECT_FLOAT_EQ(uof(legs.quaddata, 1, 1), 255.0f / 256.0f * 0.25f) << "set 1 from set 0's integers";
    EXPECT_EQ(int32_t(get_le32(legs.quaddata + 12 + 32 * 1 + 8)), 255) << "set 2 holds the integers, unscaled";
    EXPECT_FLOAT_EQ(uof(shoes.quaddata, 1, 0), 255.0f / 256.0f * 0.125f);
    EXPECT_EQ(int32_t(get_le32(shoes.quaddata + 12 + 32 * 1 + 4)), 255) << "one size: set 1 keeps the copy";
    const ToolBytes once = image;
    MOTION_ScaleTexCoords(image.data(), size);
    EXPECT_EQ(image, once);
}

}  // namespace
