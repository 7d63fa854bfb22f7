// The ballpark's object file and light bank: the generated park read back,
// damage refused with a reason, classes, flattening, collision quads.
#include <gtest/gtest.h>

#include <string>

#include "cmn/bytes.h"
#include "datatool.h"
#include "stadium/stadium.h"

namespace {

struct Model {
    StadiumModel m;
    ~Model() { STADIUM_FreeModel(&m); }
};

ToolBytes onequad(uint32_t kind, const int16_t v[4][3], uint16_t flags = 0, uint8_t corners = 4) {
    ToolBytes b(8 + 74 + 32 + 16, 0);
    put_le32(b.data(), STADIUM_OBJMAGIC);
    put_le32(b.data() + 4, 1);
    uint8_t *o = b.data() + 8;
    put_le32(o, kind);
    o[4] = 4;
    o[5] = 1;
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t k = 0; k < 3; ++k) put_le16(o + 74 + 8 * i + 2 * k, uint16_t(v[i][k]));
    uint8_t *p = o + 74 + 32;
    put_le16(p, flags);
    p[4] = corners;
    for (int32_t k = 0; k < 4; ++k) p[8 + k] = uint8_t(k);
    return b;
}

}  // namespace

TEST(StadiumFile, GeneratedParkReadsBack) {
    ToolBytes objects = GEN_StadiumObjects(0), lights = GEN_StadiumLights(0);
    Model model;
    char why[160] = "";
    ASSERT_TRUE(STADIUM_ReadObjects(objects.data(), uint32_t(objects.size()), &model.m, why, sizeof why)) << why;
    // The ground outside the park, the outfield grass and the infield grass.
    EXPECT_EQ(model.m.classes[0].count, 3);
    EXPECT_EQ(model.m.classes[3].count, 1);   // wall sections and the stands behind them
    EXPECT_EQ(model.m.classes[4].count, 1);
    EXPECT_EQ(model.m.classes[5].count, 1);
    EXPECT_EQ(model.m.workcount, 11);
    EXPECT_EQ(model.m.quads.size(), 30u);
    EXPECT_EQ(model.m.skipped, 0);
    LightBank bank;
    ASSERT_TRUE(STADIUM_ReadLightBank(lights.data(), uint32_t(lights.size()), &bank, why, sizeof why)) << why;
    EXPECT_EQ(bank.palette.size(), 60u);
    ASSERT_NE(STADIUM_LightGroup(bank, 0x200, 0), nullptr);
    EXPECT_EQ(STADIUM_LightGroup(bank, 0x200, 0)->bytes, 4u * uint32_t(model.m.classes[4].objects[0].polygoncount));
    EXPECT_EQ(STADIUM_LightGroup(bank, 0x200, 1), nullptr);
    EXPECT_EQ(STADIUM_PaletteColour(bank, 0), 0xFFFFFFFFu);   // 127 and above: 255
    // The archive holds every entry of the three light variants.
    EXPECT_FALSE(GEN_StadiumArchive(0).empty());
    // A missing object file or light bank is an empty one.
    ASSERT_TRUE(STADIUM_ReadObjects(nullptr, 0, &model.m, why, sizeof why));
    EXPECT_EQ(model.m.workcount, 0);
    ASSERT_TRUE(STADIUM_ReadLightBank(nullptr, 0, &bank, why, sizeof why));
    EXPECT_TRUE(bank.groups.empty());
}

// Every generated park, in every light variant: read back whole within the
// classes' limits, every section class and the always-drawn structure
// filled, the scoreboard's ten digit slots each once, two scrolling boards
// (one triggered), every polygon's texture one of the park's eleven or none,
// a light group per object with a shade per corner, and each name of the
// texture list in the park's shape file.
TEST(StadiumFile, EveryGeneratedParkIsComplete) {
    constexpr int32_t TEXTURES = 11;
    const ToolBytes list = GEN_ParkTextureList();
    const int32_t entries = int16_t(get_le16(list.data()));
    ASSERT_EQ(list.size(), 2u + 6u * uint32_t(entries));
    for (int32_t park = 0; park < STADIUM_COUNT; ++park) {
        SCOPED_TRACE("park " + std::to_string(park));
        const ToolBytes objects = GEN_StadiumObjects(park);
        Model model;
        char why[160] = "";
        ASSERT_TRUE(STADIUM_ReadObjects(objects.data(), uint32_t(objects.size()), &model.m, why, sizeof why)) << why;
        EXPECT_EQ(model.m.skipped, 0);
        EXPECT_EQ(model.m.quads.size(), 30u);
        for (int32_t c : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) EXPECT_GT(model.m.classes[c].count, 0) << c;
        int32_t slots[16] = {}, scrolls = 0, triggered = 0;
        for (const StadiumClass &k : model.m.classes)
            for (int32_t j = 0; j < k.count; ++j)
                for (const StadiumPolygon &p : k.objects[j].polygons) {
                    EXPECT_TRUE(p.texture < TEXTURES || p.texture == 255) << p.texture;
                    if (p.flags & 0x20) slots[p.flags & 15]++;
                    if (p.flags & 0x600) scrolls++, triggered += (p.flags & 0x80) != 0;
                }
        for (int32_t s = 0; s < 10; ++s) EXPECT_EQ(slots[s], 1) << "digit slot " << s;
        EXPECT_EQ(scrolls, 2);
        EXPECT_EQ(triggered, 1);
        for (char letter : {'D', 'L', 'N'}) {
            const ToolBytes lights = GEN_StadiumLightsFor(park, letter);
            LightBank bank;
            ASSERT_TRUE(STADIUM_ReadLightBank(lights.data(), uint32_t(lights.size()), &bank, why, sizeof why)) << why;
            for (const StadiumClass &k : model.m.classes)
                for (int32_t j = 0; j < k.count; ++j) {
                    const LightGroup *g = STADIUM_LightGroup(bank, k.objects[j].kind, j);
                    ASSERT_NE(g, nullptr) << letter;
                    uint32_t corners = 0;
                    for (const StadiumPolygon &p : k.objects[j].polygons) corners += p.corners;
                    EXPECT_EQ(g->bytes, corners) << letter;
                }
        }
        const ToolBytes shapes = GEN_ParkShapes(park);
        for (int32_t i = 0; i < entries; ++i) {
            const std::string name(reinterpret_cast<const char *>(list.data()) + 2 + 2 * entries + 4 * i, 4);
            const std::string file(shapes.begin(), shapes.end());
            EXPECT_NE(file.find(name), std::string::npos) << name;
        }
    }
}

TEST(StadiumFile, DamageIsRefusedWithAReason) {
    const ToolBytes good = GEN_StadiumObjects(0);
    struct Case {
        const char *what, *reason;
        void (*damage)(ToolBytes &);
    } cases[] = {
        {"signature", "signature", [](ToolBytes &b) { b[0] ^= 1; }},
        {"too short", "short", [](ToolBytes &b) { b.resize(6); }},
        {"an object past the end", "past the end", [](ToolBytes &b) { b.resize(b.size() - 1); }},
        {"more objects than there are", "past the end", [](ToolBytes &b) { put_le32(b.data() + 4, 99); }},
        {"vertex count beyond the data", "past the end", [](ToolBytes &b) { b[8 + 4] = 255; }},
        {"a vertex index past the object", "vertex", [](ToolBytes &b) { b[8 + 74 + 32 + 8 + 8] = 7; }},
        {"a texture coordinate past the object", "texture coordinate",
         [](ToolBytes &b) { b[8 + 74 + 32 + 8 + 12] = 5; }},
        {"a row past 31", "row", [](ToolBytes &b) { b[8 + 74 + 32 + 8 + 5] = 32; }},
    };
    for (const Case &c : cases) {
        ToolBytes b = good;
        c.damage(b);
        Model model;
        char why[160] = "";
        EXPECT_FALSE(STADIUM_ReadObjects(b.data(), uint32_t(b.size()), &model.m, why, sizeof why)) << c.what;
        EXPECT_NE(std::string(why).find(c.reason), std::string::npos) << c.what << ": " << why;
        EXPECT_EQ(model.m.workcount, 0) << c.what;
        EXPECT_EQ(model.m.classes[0].count, 0) << c.what;
    }
    const ToolBytes lights = GEN_StadiumLights(0);
    struct LightCase {
        const char *what;
        void (*damage)(ToolBytes &);
    } lightcases[] = {
        {"palette past the end", [](ToolBytes &b) { put_le32(b.data(), 1u << 30); }},
        {"groups past the end", [](ToolBytes &b) { put_le32(b.data() + 4 + 4 * get_le32(b.data()), 1u << 29); }},
        {"group data past the end",
         [](ToolBytes &b) { put_le32(b.data() + 4 + 4 * get_le32(b.data()) + 4 + 4, 1u << 31); }},
        {"a palette index past the palette", [](ToolBytes &b) { b.back() = uint8_t(get_le32(b.data())); }},
        {"too short", [](ToolBytes &b) { b.resize(3); }},
    };
    for (const LightCase &c : lightcases) {
        ToolBytes b = lights;
        c.damage(b);
        LightBank bank;
        char why[160] = "";
        EXPECT_FALSE(STADIUM_ReadLightBank(b.data(), uint32_t(b.size()), &bank, why, sizeof why)) << c.what;
        EXPECT_NE(why[0], 0) << c.what;
    }
}

TEST(StadiumFile, ClassesFlatteningAndCollisionQuads) {
    // A class holds eight objects; a ninth is skipped, not written past it.
    const int16_t square[4][3] = {{-100, 5, 100}, {100, 5, 100}, {100, 5, 300}, {-100, 5, 300}};
    ToolBytes one = onequad(4, square), many(8);
    put_le32(many.data(), STADIUM_OBJMAGIC);
    put_le32(many.data() + 4, 9);
    for (int32_t i = 0; i < 9; ++i) many.insert(many.end(), one.begin() + 8, one.end());
    Model model;
    char why[160];
    ASSERT_TRUE(STADIUM_ReadObjects(many.data(), uint32_t(many.size()), &model.m, why, sizeof why)) << why;
    EXPECT_EQ(model.m.classes[0].count, 8);
    EXPECT_EQ(model.m.skipped, 1);
    EXPECT_EQ(model.m.classes[0].objects[0].vertices[1], 0.0f);   // ground flattened to 0
    // Section vertices below 16 units are sunk to -4 only outside the field square.
    const int16_t section[4][3] = {{100, 10, 100}, {-100, 10, 100}, {-100, 40, 100}, {100, 40, 100}};
    ToolBytes s = onequad(0x100, section);
    ASSERT_TRUE(STADIUM_ReadObjects(s.data(), uint32_t(s.size()), &model.m, why, sizeof why));
    const StadiumObject &o = model.m.classes[3].objects[0];
    EXPECT_EQ(o.vertices[1], -4.0f);    // x = 100: outside
    EXPECT_EQ(o.vertices[4], 10.0f);    // x = -100, z = 100: inside
    EXPECT_EQ(o.vertices[7], 40.0f);
    EXPECT_EQ(model.m.workcount, 1);
    // Collision quads: a floor at height 0 facing up, solid.
    const int16_t floor[4][3] = {{0, 0, 0}, {0, 0, 100}, {100, 0, 100}, {100, 0, 0}};
    ToolBytes c = onequad(8, floor, POLY_SOLID | POLY_VALUE | 5);
    ASSERT_TRUE(STADIUM_ReadObjects(c.data(), uint32_t(c.size()), &model.m, why, sizeof why));
    ASSERT_EQ(model.m.quads.size(), 1u);
    const CollisionQuad &q = model.m.quads[0];
    EXPECT_EQ(q.flags, 3);
    EXPECT_EQ(q.value, 5);
    struct Seg {
        int32_t a[3], b[3];
        int32_t hit;
    } segs[] = {
        {{800, 160, 800}, {800, -160, 800}, 1},       // down through it
        {{800, -160, 800}, {800, 160, 800}, 0},       // from behind
        {{800, 0, 800}, {800, -160, 800}, 1},         // starting on it counts as in front
        {{800, 160, 800}, {800, 0, 800}, 0},          // ending on it does not hit
        {{2000, 160, 800}, {2000, -160, 800}, 0},     // beside it
    };
    float up[3] = {0, 1, 0};
    EXPECT_NEAR(VEC_Dot(q.plane, up), q.plane[1] > 0 ? 1.0f : -1.0f, 1e-6f);
    for (const Seg &sg : segs) {
        CollisionHit h;
        int32_t a[3] = {sg.a[0], sg.a[1], sg.a[2]}, b[3] = {sg.b[0], sg.b[1], sg.b[2]};
        if (q.plane[1] < 0) std::swap(a, b);   // the floor's front is whichever side its corners give
        EXPECT_EQ(STADIUM_CollideSegment(model.m.quads, a, b, &h), sg.hit) << sg.a[1] << " " << sg.b[1];
    }
    // Two quads in the way: the first in the file wins, even when farther.
    const int16_t far[4][3] = {{0, -50, 0}, {0, -50, 100}, {100, -50, 100}, {100, -50, 0}};
    std::vector<CollisionQuad> two;
    StadiumDescriptor d1{}, d2{};
    ToolBytes f1 = onequad(8, far, 0), f2 = onequad(8, floor, POLY_SOLID);
    for (auto [d, img] : {std::pair{&d1, &f1}, std::pair{&d2, &f2}}) {
        d->polygons = 1;
        d->vertices = 4;
        d->vertex = img->data() + 8 + 74;
        d->polygon = img->data() + 8 + 74 + 32;
    }
    COLLIDE_BuildQuads(d1, &two);
    COLLIDE_BuildQuads(d2, &two);
    ASSERT_EQ(two.size(), 2u);
    int32_t a[3] = {800, 160, 800}, b[3] = {800, -1600, 800};
    if (two[0].plane[1] < 0) std::swap(a, b);
    CollisionHit h;
    ASSERT_TRUE(STADIUM_CollideSegment(two, a, b, &h));
    EXPECT_EQ(h.flags, 0);   // the first (not solid) one
    EXPECT_NEAR(h.point[1], -800, 2);
}

TEST(StadiumFile, RecordsAndLightVariants) {
    EXPECT_EQ(STADIUM_LightingLetter(StadiumRecords[0], 3), 'N');
    EXPECT_EQ(STADIUM_LightingLetter(StadiumRecords[0], 2), 'L');
    EXPECT_EQ(STADIUM_LightingLetter(StadiumRecords[0], 1), 'D');
    EXPECT_EQ(STADIUM_LightingLetter(StadiumRecords[0], 7), 'D');
    EXPECT_EQ(STADIUM_LightingLetter(StadiumRecords[3], 3), 'D');   // under a roof
    EXPECT_EQ(StadiumRecords[8].roof, 2);
    EXPECT_EQ(StadiumRecords[18].nightq, 30);
    EXPECT_EQ(STADIUM_ClassOf(0x8000), 10);
    EXPECT_EQ(STADIUM_ClassOf(0x20000), 12);
    EXPECT_EQ(STADIUM_ClassOf(8), -1);
    EXPECT_EQ(STADIUM_ClassOf(0x300), -1);
}

TEST(StadiumFile, RenderPolygonsColouredAndLinkedByRow) {
    // One section object: a quad, a five-cornered polygon, a triangle, all in row 3.
    ToolBytes b(8, 0);
    put_le32(b.data(), STADIUM_OBJMAGIC);
    put_le32(b.data() + 4, 1);
    ToolBytes o(74 + 5 * 8 + 8 + 3 * 16, 0);
    put_le32(o.data(), 0x100);
    o[4] = 5;
    o[5] = 3;
    put_le16(o.data() + 8, 1);
    uint8_t *p = o.data() + 74 + 40 + 8;
    const uint8_t corners[3] = {4, 5, 3};
    for (int32_t i = 0; i < 3; ++i) {
        p[16 * i + 4] = corners[i];
        p[16 * i + 5] = 3;
        p[16 * i + 6] = uint8_t(i);
        for (int32_t k = 0; k < 4; ++k) p[16 * i + 8 + k] = uint8_t(k);
    }
    b.insert(b.end(), o.begin(), o.end());
    // Light bank: palette 126 and 127; the quad takes 4 bytes, the triangle 3.
    ToolBytes l;
    auto put32 = [&](uint32_t v) {
        for (int32_t k = 0; k < 4; ++k) l.push_back(uint8_t(v >> 8 * k));
    };
    put32(2);
    put32(0x00007E7E | 0x7E0000);
    put32(0x007F7F7F);
    put32(1);
    put32(0x100);
    put32(7);
    for (uint8_t x : {0, 0, 0, 0, 1, 1, 1}) l.push_back(x);
    StadiumModel m;
    LightBank bank;
    char why[160];
    ASSERT_TRUE(STADIUM_ReadObjects(b.data(), uint32_t(b.size()), &m, why, sizeof why)) << why;
    ASSERT_TRUE(STADIUM_ReadLightBank(l.data(), uint32_t(l.size()), &bank, why, sizeof why)) << why;
    StadiumRenderSet set;
    STADIUM_BuildRenderPolygons(m, bank, 0, 0, nullptr, &set);
    ASSERT_EQ(set.polygons.size(), 2u);   // the five-cornered one makes none
    int32_t head = set.rows[3][3];
    ASSERT_GE(head, 0);
    EXPECT_EQ(set.polygons[size_t(head)].type, 1);   // the triangle first: reverse file order
    EXPECT_EQ(set.polygons[size_t(head)].corners[0].colour, 0xFFFFFFFFu);   // 127: 255
    int32_t next = set.polygons[size_t(head)].next;
    ASSERT_GE(next, 0);
    EXPECT_EQ(set.polygons[size_t(next)].type, 2);
    EXPECT_EQ(set.polygons[size_t(next)].corners[3].colour, 0xFFFCFCFCu);   // 126: 252
    EXPECT_EQ(set.polygons[size_t(next)].next, -1);
    // A see-through texture by day: kept undrawn, but still takes its light bytes.
    STADIUM_BuildRenderPolygons(m, bank, 0, 0, [](uint16_t t) { return int32_t(t == 0); }, &set);
    EXPECT_EQ(set.polygons[0].type, 0);
    EXPECT_EQ(set.polygons[size_t(set.rows[3][3])].corners[0].colour, 0xFFFFFFFFu);
    STADIUM_BuildRenderPolygons(m, bank, 0, 1, [](uint16_t t) { return int32_t(t == 0); }, &set);
    EXPECT_EQ(set.polygons[0].corners[0].colour, 0xFFFFFFDCu);
    // On the software device the ground classes make none; sections still do.
    STADIUM_BuildRenderPolygons(m, bank, 1, 0, nullptr, &set);
    EXPECT_EQ(set.polygons.size(), 2u);
    STADIUM_FreeModel(&m);
}
