#include "scene/clip.h"

#include <gtest/gtest.h>

#include <vector>

#include "../grodx/driver_support.h"
#include "cmn/memory.h"
#include "scene/passes.h"
#include "scene/scene.h"
#include "scene/view.h"
#include "scene/zone3d.h"

namespace {

// What the driver is handed: one entry per call, its corners' x, y.
std::vector<std::vector<float>> Drawn;
void capture(std::initializer_list<const MeshVertex *> v) {
    std::vector<float> c;
    for (const MeshVertex *m : v) {
        c.push_back(m->x);
        c.push_back(m->y);
    }
    Drawn.push_back(c);
}

struct Clipper : RecordingDriver {
    CameraRecord cam;
    void SetUp() override {
        RecordingDriver::SetUp();
        Drawn.clear();
        GrodexDriverTable.drawtri = [](const MeshVertex *a, const MeshVertex *b, const MeshVertex *c) {
            capture({a, b, c});
        };
        GrodexDriverTable.drawquad = [](const MeshVertex *a, const MeshVertex *b, const MeshVertex *c,
                                        const MeshVertex *d) { capture({a, b, c, d}); };
        // The eye at the origin looking along +z, 640 x 480.
        VIEW_SetCamera(&cam, CameraParams{0, 0, 0, {0, 0, 0}, 640, 480, 0, 0, VIEW_AngleRadians(LENS_NORMALH),
                                        VIEW_AngleRadians(LENS_HALFV)});
    }
    // Screen vertices made straight from screen positions and camera depths.
    MeshVertex at(float x, float y, float depth, uint32_t colour = 0xFF808080) const {
        const float z = depth * cam.depthscale;
        return MeshVertex{x, y, z, VIEW_RECIPSCALE / z, colour, 0, x / 640, y / 480};
    }
};

TEST_F(Clipper, PolygonsAgainstThePlanes) {
    struct Case {
        const char *what;
        std::vector<MeshVertex> v;
        std::vector<size_t> drawn;   // corners per driver call
    };
    const Case cases[] = {
        {"inside", {at(100, 100, 500), at(200, 100, 500), at(150, 200, 500)}, {3}},
        // A corner behind the near plane: the triangle becomes a quad, one call.
        {"one behind", {at(300, 200, 500), at(340, 200, 500), at(320, 250, 8)}, {4}},
        // A diamond over the top-left corner crosses two planes: a hexagon, two quads.
        {"hexagon", {at(-40, 60, 500), at(60, -40, 500), at(160, 60, 500), at(60, 160, 500)}, {4, 4}},
        // Every corner left of the view: dropped with one AND.
        {"all left", {at(-50, 100, 500), at(-10, 100, 500), at(-30, 300, 500)}, {}},
        // An edge lying on the left plane is inside: nothing is cut.
        {"edge on plane", {at(0, 100, 500), at(0, 200, 500), at(50, 150, 500)}, {3}},
    };
    for (const Case &c : cases) {
        Drawn.clear();
        const int32_t n = int32_t(c.v.size());
        std::vector<uint32_t> codes;
        for (const MeshVertex &m : c.v) codes.push_back(VIEW_OutCode(cam, m.x, m.y, m.z / cam.depthscale));
        if (std::string(c.what) == "edge on plane") codes[0] = codes[1] = VIEW_OUTLEFT;   // tested, not outside
        const int16_t index[4] = {0, 1, 2, 3};
        CLIP_DrawIndexedPoly(n, index, c.v.data(), codes.data(), cam);
        ASSERT_EQ(Drawn.size(), c.drawn.size()) << c.what;
        for (size_t i = 0; i < Drawn.size(); i++) {
            EXPECT_EQ(Drawn[i].size() / 2, c.drawn[i]) << c.what;
            for (size_t k = 0; k < Drawn[i].size(); k += 2) {
                EXPECT_GE(Drawn[i][k], -0.01f) << c.what;
                EXPECT_GE(Drawn[i][k + 1], -0.01f) << c.what;
            }
        }
        if (std::string(c.what) == "edge on plane")
            EXPECT_EQ(Drawn[0], (std::vector<float>{0, 100, 0, 200, 50, 150}));
    }
}

TEST_F(Clipper, NewVerticesInterpolateEveryField) {
    // An edge from x = -100 to x = 100 at one depth meets the left plane halfway.
    const MeshVertex a = at(-100, 100, 400, 0xFF000000), b = at(100, 300, 400, 0xFF0000FE);
    MeshVertex m;
    CLIP_Intersect(VIEW_OUTLEFT, 0, a, b, &m, cam);
    EXPECT_FLOAT_EQ(m.x, 0);
    EXPECT_NEAR(m.y, 200, 1e-3);
    EXPECT_FLOAT_EQ(m.z, a.z);
    EXPECT_FLOAT_EQ(m.q, VIEW_RECIPSCALE / a.z);
    EXPECT_NEAR(m.u, 0, 1e-6);
    EXPECT_EQ(m.colour, 0xFF00007Fu);
    // Near plane: depth exactly the limit, the lateral values perspective-correct.
    const MeshVertex c = at(320 + 100, 240, 8), d = at(320 + 10, 240, 80);
    CLIP_Intersect(VIEW_OUTNEAR, cam.nearlimit, c, d, &m, cam);
    EXPECT_FLOAT_EQ(m.z, cam.nearlimit);
    // Camera-space x is 100 x 8 and 10 x 80 (both 800): it stays 800 at depth 16.
    EXPECT_NEAR((m.x - 320) * 16, 800, 0.05);
}

TEST(ClipColour, ChannelsRoundHalfUp) {
    struct Case {
        uint32_t a;
        float wa;
        uint32_t b;
        float wb;
        uint32_t out;
    } cases[] = {
        {0x01010101, 0.5f, 0x02020202, 0.5f, 0x02020202},
        {0xFF000000, 0.25f, 0x00FF0000, 0.75f, 0x40BF0000},
        {0x12345678, 1.0f, 0xFFFFFFFF, 0.0f, 0x12345678},
        {0x00000000, 0.5f, 0x00000001, 0.5f, 0x00000001},
    };
    for (const Case &c : cases) EXPECT_EQ(CLIP_BlendColour(c.a, c.wa, c.b, c.wb), c.out) << std::hex << c.a;
}

TEST_F(Clipper, FanIsQuadsThenOneTriangle) {
    struct Case {
        int32_t n;
        std::vector<size_t> calls;
    } cases[] = {{2, {}}, {3, {3}}, {4, {4}}, {5, {4, 3}}, {6, {4, 4}}, {7, {4, 4, 3}}, {10, {4, 4, 4, 4}}};
    MeshVertex v[10];
    for (int i = 0; i < 10; i++) v[i] = at(float(i), float(i * 2), 100);
    for (const Case &c : cases) {
        Drawn.clear();
        CLIP_DrawFan(c.n, v);
        ASSERT_EQ(Drawn.size(), c.calls.size()) << c.n;
        for (size_t i = 0; i < Drawn.size(); i++) {
            EXPECT_EQ(Drawn[i].size() / 2, c.calls[i]) << c.n;
            EXPECT_EQ(Drawn[i][0], 0.0f);   // every piece starts at the first corner
        }
    }
}

TEST_F(Clipper, ModelWithItsDirtyRectangle) {
    SceneDevice.kind = SCENE_SOFTWARE;
    initdefaultmem();
    ZONE3D_Init(8);
    // A square 2 units wide, 100 units ahead, plus a polygon naming a vertex it does not have.
    const int16_t verts[] = {-1, -1, 0, 0, 1, -1, 0, 0, 1, 1, 0, 0, -1, 1, 0, 0};
    const ClipModelPoly quads[] = {
        {{0, 1, 2, 3}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {{0, 1, 2, 9}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
    };
    const ClipModel model{4, verts, 0, nullptr, 2, quads};
    const float matrix[12] = {10, 0, 0, 0, 0, 10, 0, 0, 0, 0, 1, 100};
    for (int32_t still : {0, 1}) {
        Drawn.clear();
        ZONE3D_Reset();
        CAMERA_StaticCount() = still;
        CLIP_DrawModel(model, matrix, cam, nullptr, 0xFFFFFFFF, 0.5f, 0.25f, 1);
        ASSERT_EQ(Drawn.size(), 1u);   // the bad polygon is skipped
        EXPECT_EQ(Zone3D.count, still) << still;
    }
    // The rectangle covers the square's projected corners.
    const float half = cam.scalex * 10 / 100;
    EXPECT_EQ(Zone3D.current[0].minx, VIEW_Truncate(320 - half));
    EXPECT_EQ(Zone3D.current[0].maxx, VIEW_Truncate(320 + half));
    CAMERA_StaticCount() = 0;
    ZONE3D_Free();
    SceneDevice = {};
    deinitmem();
}

}  // namespace
