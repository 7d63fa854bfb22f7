#include "scene/stadiumpass.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "../grodx/driver_support.h"
#include "grodx/dyntexture.h"
#include "grodx/rdraw.h"
#include "grodx/rmath.h"
#include "scene/passes.h"
#include "scene/scene.h"
#include "stadium/stadium.h"

namespace {

// Texture selections as the passes make them.
std::vector<intptr_t> Selected;
int32_t countselect(DynTexture *t) {
    Selected.push_back(reinterpret_cast<intptr_t>(t));
    return 1;
}
DynTexture *fake(int i) { return reinterpret_cast<DynTexture *>(intptr_t(0x1000 * i)); }

StadiumObject object(std::vector<float> vertices, std::vector<StadiumPolygon> polygons) {
    StadiumObject o{};
    o.vertexcount = int32_t(vertices.size() / 3);
    o.polygoncount = int32_t(polygons.size());
    o.vertices = std::move(vertices);
    o.polygons = std::move(polygons);
    return o;
}
StadiumPolygon poly(uint16_t corners, uint16_t row, uint16_t texture, std::vector<uint16_t> v) {
    StadiumPolygon p{};
    p.corners = corners;
    p.row = row;
    p.texture = texture;
    for (size_t i = 0; i < v.size(); i++) p.vertex[i] = v[i];
    return p;
}

// A square section of the given corners in (x, z), a little above the ground.
StadiumObject section(float x0, float z0, float x1, float z1) {
    StadiumObject o = object({x0, 10, z0, x1, 10, z0, x1, 10, z1, x0, 10, z1}, {poly(4, 0, 0, {0, 1, 2, 3})});
    const float box[4][2] = {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
    for (int i = 0; i < 4; i++) {
        o.box[i][0] = box[i][0];
        o.box[i][2] = box[i][1];
    }
    return o;
}

struct StadiumPasses : RecordingDriver {
    void SetUp() override {
        RecordingDriver::SetUp();
        STADIUM_FreeModel(&Stadium);
        Selected.clear();
        SceneSetTexture = countselect;
        SceneDevice.kind = 5;
        // Eye at home plate, 6 feet up, looking toward centre field (+z); the mesh layer's camera likewise.
        ViewBlock v{};
        v.eyey = 96;
        v.halfh = LENS_NORMALH;
        v.halfv = LENS_HALFV;
        VIEW_Set(&v);
        rsetvertexformat(3);
        rsetprojection(0, 0, 640, 480, 10000.0f, float(LENS_NORMALH) / 65536, float(LENS_HALFV) / 65536);
        const float rot[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, trans[3] = {0, -96, 0};
        rsetcamera(rot, trans);
        rsetvertexstride(32);
    }
    void TearDown() override {
        SceneSetTexture = DTEX_settexture;
        StadiumTextures.clear();
        STADIUM_FreeModel(&Stadium);
        StadiumRender = {};
        SceneDevice = {};
        RecordingDriver::TearDown();
    }
    void build() {
        STADIUM_BuildRenderPolygons(Stadium, LightBank{}, SceneDevice.kind == SCENE_SOFTWARE, 1, nullptr,
                                    &StadiumRender);
    }
    std::vector<std::string> draws() {
        std::vector<std::string> out;
        for (auto &l : recorder::lines())
            if (l.rfind("draw", 0) == 0) out.push_back(l.substr(0, l.find(' ')));
            else if (l.rfind("setstate 104", 0) == 0) out.push_back(l);
        return out;
    }
};

TEST_F(StadiumPasses, SectionsInsideTheViewWedge) {
    struct Case {
        const char *what;
        float x0, z0, x1, z1;
        int32_t visible;
    } cases[] = {
        {"ahead", -100, 2000, 100, 2200, 1},
        {"behind, wider than the view", -20000, -3000, 20000, -2000, 0},
        {"left and right, in front", -20000, 1000, 20000, 1200, 1},   // no corner inside, an edge crosses
        {"off to the left", -9000, 100, -8000, 300, 0},
        {"around the eye", -500, -500, 500, 500, 1},
    };
    for (int i = 0; i < 5; i++) {
        Stadium.classes[3 + i].count = 1;
        Stadium.classes[3 + i].objects[0] = section(cases[i].x0, cases[i].z0, cases[i].x1, cases[i].z1);
    }
    SCENE_SectionVisibility();
    for (int i = 0; i < 5; i++) EXPECT_EQ(SectionVisible[i], cases[i].visible) << cases[i].what;
    for (int i = 5; i < 8; i++) EXPECT_EQ(SectionVisible[i], 0);   // classes without objects
}

TEST_F(StadiumPasses, GroundPassRowsTexturesAndTriangles) {
    // Class 2: a quad on row 5 and a triangle on row 20 with texture 1, a
    // triangle on row 20 with texture 1 again; class 12: a triangle on row 5,
    // texture 2; one polygon of two corners makes nothing.
    Stadium.classes[2].count = 1;
    Stadium.classes[2].objects[0] =
        object({-100, 0, 500, 100, 0, 500, 100, 0, 700, -100, 0, 700},
               {poly(4, 5, 1, {0, 1, 2, 3}), poly(3, 20, 1, {0, 1, 2}), poly(2, 3, 1, {0, 1}), poly(3, 20, 1, {1, 2, 3})});
    Stadium.classes[12].count = 1;
    Stadium.classes[12].objects[0] = object({-50, 0, 600, 50, 0, 600, 0, 0, 650}, {poly(3, 5, 2, {0, 1, 2})});
    StadiumTextures = {{fake(1), 0, 0, 0}, {fake(2), 0, 0, 0}, {fake(3), 0, 0, 0}};
    build();
    ASSERT_EQ(StadiumRender.polygons.size(), 4u);
    SCENE_TransformStadium(CameraRecord{});
    recorder::clear();
    SCENE_DrawStadiumGround();
    // Row 20 first (two triangles of texture 1), then row 5: class 12's triangle before class 2's quad.
    EXPECT_EQ(draws(), (std::vector<std::string>{"drawtri", "drawtri", "drawtri", "drawtri", "drawtri"}));
    EXPECT_EQ(Selected, (std::vector<intptr_t>{0x2000, 0x3000, 0x2000}));   // changes only

    // A texture index past the park's textures draws untextured.
    StadiumTextures.resize(2);
    Selected.clear();
    SCENE_DrawStadiumGround();
    EXPECT_EQ(Selected, (std::vector<intptr_t>{0x2000, 0, 0x2000}));
}

TEST_F(StadiumPasses, SoftwareRoadDrawsOnlyClasses12And2) {
    SceneDevice.kind = SCENE_SOFTWARE;
    for (int c : {0, 1, 2, 12}) {
        Stadium.classes[c].count = 1;
        Stadium.classes[c].objects[0] = object({-100, 0, 500, 100, 0, 500, 0, 0, 700}, {poly(3, 0, uint16_t(c), {0, 1, 2})});
    }
    StadiumTextures.resize(13);
    for (int i = 0; i < 13; i++) StadiumTextures[size_t(i)] = {fake(i + 1), 0, 0, 0};
    build();
    EXPECT_EQ(StadiumRender.polygons.size(), 2u);
    SCENE_TransformStadium(CameraRecord{});
    SCENE_DrawStadiumGround();
    EXPECT_EQ(Selected, (std::vector<intptr_t>{0xD000, 0x3000}));
}

TEST_F(StadiumPasses, SectionPassMeshesSeeThroughAndTheViewThatStoodStill) {
    Stadium.classes[3].count = 1;
    Stadium.classes[3].objects[0] = section(-200, 1500, 200, 1600);
    Stadium.classes[3].objects[0].polygons = {poly(4, 2, 0, {0, 1, 2, 3}), poly(3, 2, 1, {0, 1, 2}),
                                              poly(3, 1, 1, {1, 2, 3})};
    Stadium.classes[11].count = 1;
    Stadium.classes[11].objects[0] = object({-10, 0, 900, 10, 0, 900, 0, 20, 900}, {poly(3, 2, 0, {0, 1, 2})});
    StadiumTextures = {{fake(1), 0, 0, 0}, {fake(2), STADIUMTEX_SEETHROUGH, 0, 0}};
    build();
    SCENE_SectionVisibility();
    ASSERT_EQ(SectionVisible[0], 1);
    SCENE_TransformStadium(CameraRecord{});
    recorder::clear();
    SCENE_DrawStadiumSections();
    // Row 2 walks its list newest first: the see-through triangle, the quad as
    // one mesh item (one driver quad), class 11's triangle with the quad's
    // texture; row 1: the second see-through triangle. State 104 follows the
    // texture only when its bit changes, and ends at 0.
    EXPECT_EQ(draws(), (std::vector<std::string>{"setstate 104 0", "setstate 104 1", "drawtri", "setstate 104 0",
                                                 "drawquad", "drawtri", "setstate 104 1", "drawtri",
                                                 "setstate 104 0"}));
    EXPECT_EQ(Selected, (std::vector<intptr_t>{0x2000, 0x1000, 0x2000}));

    // A view that did not move keeps last frame's screen corners: nothing is transformed again.
    const RenderPolygon before = StadiumRender.polygons[0];
    rsetcamera(std::array<float, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}.data(), std::array<float, 3>{50, -96, 0}.data());
    SCENE_DrawStadiumSections();
    EXPECT_EQ(StadiumRender.polygons[0].corners[0].x, before.corners[0].x);
    SCENE_TransformStadium(CameraRecord{});
    EXPECT_NE(StadiumRender.polygons[0].corners[0].x, before.corners[0].x);

    // A section out of view is neither transformed nor drawn.
    SectionVisible[0] = 0;
    StadiumRender.polygons[0].corners[0].x = -12345;
    SCENE_TransformStadium(CameraRecord{});
    EXPECT_EQ(StadiumRender.polygons[0].corners[0].x, -12345);
    recorder::clear();
    SCENE_DrawStadiumSections();
    EXPECT_TRUE(recorder::calls("drawquadmesh").empty());
}

TEST_F(StadiumPasses, StrikeZoneOutline) {
    static std::vector<std::vector<float>> lines;
    lines.clear();
    GrodexDriverTable.drawline = [](const MeshVertex *a, const MeshVertex *b) {
        lines.push_back({a->x, a->y, b->x, b->y});
    };
    CameraRecord cam;
    VIEW_SetCamera(&cam, CameraParams{0, VIEW_AngleRadians(0x2000), 0, {600, 48, -600}, 640, 480, 0, 0,
                                    VIEW_AngleRadians(LENS_NORMALH), VIEW_AngleRadians(LENS_HALFV)});
    SCENE_DrawStrikeZoneWords(StrikeZoneWords{32, 69, {-16, 16}, 0, 0, 0}, cam);
    ASSERT_EQ(lines.size(), 10u);
    // Vertical sides: the lines at each side's x, three apart by one pixel; horizontal ones two.
    std::vector<float> leftx, bottomy;
    const float x0 = lines[0][2];   // p0 is the first line's far end (lines run from the second point)
    for (auto &l : lines)
        if (l[0] == l[2] && std::abs(l[0] - x0) <= 2) leftx.push_back(l[0]);
    EXPECT_EQ(leftx.size(), 3u);
    const float y0 = lines[0][3];
    for (auto &l : lines)
        if (l[1] == l[3] && std::abs(l[1] - y0) <= 2) bottomy.push_back(l[1]);
    EXPECT_EQ(bottomy.size(), 2u);
}

}  // namespace
