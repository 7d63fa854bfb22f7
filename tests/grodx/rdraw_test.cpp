#include "grodx/rdraw.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "driver_support.h"
#include "grodx/rmath.h"

namespace {

struct Drawn {
    float x, y, z, q;
    uint32_t colour;
    float u, v;
    uint32_t spare;
};

std::vector<Drawn> drawnvertices() {
    std::vector<Drawn> out;
    for (auto &l : recorder::calls(" v ")) {
        Drawn d{};
        sscanf(l.c_str(), " v %f %f %f %f %x %f %f %u", &d.x, &d.y, &d.z, &d.q, &d.colour, &d.u, &d.v, &d.spare);
        out.push_back(d);
    }
    return out;
}

MeshVertex vertex(float x, float y, float q, uint32_t colour = 0xFFFFFFFF, float u = 0, float v = 0) {
    return {x, y, 0.5f, q, colour, 7, u, v};
}

struct MeshDrawing : RecordingDriver {
    void SetUp() override {
        RecordingDriver::SetUp();
        rsetviewport(0, 0, 640, 480, 1.0f, 0.0001f);
        rsetvertexformat(0);
    }
    static uint8_t code(const MeshVertex &v) {
        uint8_t c;
        routcode(&v, &c);
        return c;
    }
    void drawtri(MeshVertex a, MeshVertex b, MeshVertex c) {
        const MeshVertex *v[3] = {&a, &b, &c};
        uint8_t k[3] = {code(a), code(b), code(c)};
        rdrawtri(v, k);
    }
};

}  // namespace

TEST_F(MeshDrawing, BatchesOf666AndQuadsWhole) {
    std::vector<MeshVertex> v(2100);
    std::vector<uint8_t> codes(v.size(), 0);
    std::vector<uint32_t> tris(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        v[i] = vertex(static_cast<float>(10 + i % 100), static_cast<float>(10 + i / 100), 0.5f);
        tris[i] = static_cast<uint32_t>(i);
    }
    rdrawtrimesh(700, v.data(), static_cast<int32_t>(v.size()), tris.data(), codes.data());
    EXPECT_EQ(recorder::calls("draw"), (std::vector<std::string>{"drawtrimesh 666", "drawtrimesh 34"}));

    // Culled: all right of the screen; an index past the array is skipped.
    recorder::clear();
    std::vector<uint8_t> right(v.size(), CLIP_RIGHT);
    rdrawtrimesh(10, v.data(), static_cast<int32_t>(v.size()), tris.data(), right.data());
    const uint32_t bad[3] = {0, 1, 5000};
    rdrawtrimesh(1, v.data(), static_cast<int32_t>(v.size()), bad, codes.data());
    EXPECT_TRUE(recorder::calls("draw").empty());

    // Quads wholly inside go whole to drawquad, no triangle mesh.
    rdrawquadmesh(5, v.data(), static_cast<int32_t>(v.size()), tris.data(), codes.data());
    EXPECT_EQ(recorder::calls("draw"), std::vector<std::string>(5, "drawquad"));

    // A quad with one corner left of the screen: the half with it clipped
    // (a four-sided piece, two triangles), the inside half queued and flushed after.
    recorder::clear();
    MeshVertex q[4] = {vertex(50, 10, 0.5f), vertex(-100, 10, 0.5f), vertex(100, 100, 0.5f), vertex(10, 100, 0.5f)};
    uint8_t qc[4] = {code(q[0]), code(q[1]), code(q[2]), code(q[3])};
    const uint32_t quad[4] = {0, 1, 2, 3};
    rdrawquadmesh(1, q, 4, quad, qc);
    EXPECT_EQ(recorder::calls("draw"), (std::vector<std::string>{"drawtrimesh 2", "drawtrimesh 1"}));
    EXPECT_EQ(rquadsinview(1, q, 4, quad, qc), 3);
    EXPECT_EQ(rquadsinview(1, v.data(), 4, tris.data(), codes.data()), 1);
    EXPECT_EQ(rquadsinview(1, v.data(), 4, tris.data(), right.data()), 0);
}

TEST_F(MeshDrawing, NearAndSideClipping) {
    // One vertex behind the near limit: cut at q = 1.0 with z = 0.
    drawtri(vertex(100, 100, 0.5f), vertex(200, 100, 0.5f), vertex(150, 200, 2.0f));
    auto d = drawnvertices();
    ASSERT_EQ(recorder::calls("drawtrimesh"), (std::vector<std::string>{"drawtrimesh 2"}));
    int made = 0;
    for (auto &x : d)
        if (x.q == 1.0f) {
            ++made;
            EXPECT_EQ(x.z, 0.0f);
            EXPECT_EQ(x.spare, 0u);
        }
    EXPECT_EQ(made, 3);   // two new vertices, one shared by both fan triangles

    // Across the left edge: the new vertices lie exactly on x = 0, and u is
    // interpolated perspective-correctly (u q linear on the screen).
    recorder::clear();
    drawtri(vertex(-100, 100, 0.5f, 0xFFFFFFFF, 0, 0), vertex(100, 100, 0.1f, 0xFFFFFFFF, 1, 0),
            vertex(100, 200, 0.1f, 0xFFFFFFFF, 1, 1));
    d = drawnvertices();
    ASSERT_FALSE(d.empty());
    int onedge = 0;
    for (auto &x : d) {
        EXPECT_GE(x.x, 0.0f);
        if (x.x == 0.0f) {
            ++onedge;
            EXPECT_NEAR(x.q, 0.3f, 1e-4);
            if (x.y == 100.0f) { EXPECT_NEAR(x.u, 0.05f / 0.3f, 1e-3); }
        }
    }
    EXPECT_GE(onedge, 2);

    // Wholly right of the screen: drawn with rdrawtri it vanishes in the clipper.
    recorder::clear();
    drawtri(vertex(700, 10, 0.5f), vertex(800, 10, 0.5f), vertex(750, 90, 0.5f));
    EXPECT_TRUE(recorder::calls("draw").empty());
    // Wholly inside: drawtri unchanged.
    drawtri(vertex(10, 10, 0.5f), vertex(80, 10, 0.5f), vertex(50, 90, 0.5f));
    EXPECT_EQ(recorder::calls("draw"), (std::vector<std::string>{"drawtri 10.00,10.00 80.00,10.00 50.00,90.00"}));
}

TEST_F(MeshDrawing, VertexFormats) {
    // Format 5 clips only the near plane: half off the left edge goes unclipped.
    rsetvertexformat(5);
    EXPECT_EQ(rclipmask(), CLIP_NEAR);
    drawtri(vertex(-50, 10, 0.5f), vertex(80, 10, 0.5f), vertex(50, 90, 0.5f));
    EXPECT_EQ(recorder::calls("draw").size(), 1u);
    EXPECT_EQ(recorder::calls("drawtri").size(), 1u);

    // Format 1 has no clipper: nothing drawn.
    recorder::clear();
    rsetvertexformat(1);
    drawtri(vertex(-50, 10, 0.5f), vertex(80, 10, 0.5f), vertex(50, 90, 0.5f));
    EXPECT_TRUE(recorder::calls("draw").empty());
    const MeshVertex a = vertex(-50, 10, 0.5f);
    const MeshVertex *v[3] = {&a, &a, &a};
    const uint8_t c[3] = {CLIP_LEFT, 0, 0};
    EXPECT_EQ(rdrawclipped(v, c, CLIP_LEFT, 3), -1);
    rsetvertexformat(7);
    EXPECT_EQ(rdrawclipped(v, c, CLIP_LEFT, 3), -1);

    // The colour of a vertex made halfway along an edge from A to B, by format.
    struct Case {
        int32_t format;
        uint32_t made;
    } cases[] = {
        {0, 0xFF102030}, {2, 0xFF787878}, {3, 0x80586878}, {4, 0x80102030}, {6, 0x80787878},
    };
    for (const auto &k : cases) {
        recorder::clear();
        rsetvertexformat(k.format);
        // A at x = -100 (outside), B at x = 100: the edge B -> A and A -> C each cross x = 0 at t = 0.5.
        drawtri(vertex(-100, 100, 0.5f, 0xFF102030), vertex(100, 100, 0.5f, 0x00A0B0C0),
                vertex(100, 300, 0.5f, 0x00A0B0C0));
        bool found = false;
        for (auto &x : drawnvertices())
            if (x.x == 0.0f && x.y == 100.0f) {
                found = true;
                // A - trunc(t (A - B)) per byte, A the outside end: alpha 0xFF - 127 = 0x80.
                EXPECT_EQ(x.colour, k.made) << k.format << " " << std::hex << x.colour;
            }
        EXPECT_TRUE(found) << k.format;
    }
}

TEST_F(MeshDrawing, Lines) {
    MeshVertex a = vertex(10, 10, 0.5f), b = vertex(100, 50, 0.5f);
    rdrawline(&a, &b, 0, 0);
    MeshVertex c = vertex(-90, 10, 0.5f), d = vertex(110, 10, 0.5f);
    rdrawline(&c, &d, code(c), code(d));
    MeshVertex e = vertex(-90, 10, 0.5f), f = vertex(-10, 10, 0.5f);
    rdrawline(&e, &f, code(e), code(f));
    EXPECT_EQ(recorder::calls("draw"), (std::vector<std::string>{"drawline 10.00 10.00 100.00 50.00",
                                                                 "drawline 0.00 10.00 110.00 10.00"}));
}

TEST_F(MeshDrawing, ListsStripsAndLineMeshes) {
    MeshVertex v[5] = {vertex(10, 10, 0.5f), vertex(20, 10, 0.5f), vertex(10, 20, 0.5f), vertex(20, 20, 0.5f),
                       vertex(-10, 30, 0.5f)};
    uint8_t c[5];
    for (int i = 0; i < 5; ++i) c[i] = code(v[i]);
    // Strip: every other triangle turned, one winding for all.
    rdrawtristrip(2, v, c);
    EXPECT_EQ(recorder::calls("draw"), (std::vector<std::string>{"drawtri 10.00,10.00 20.00,10.00 10.00,20.00",
                                                                 "drawtri 10.00,20.00 20.00,10.00 20.00,20.00"}));
    recorder::clear();
    const uint32_t tris[6] = {0, 1, 2, 1, 3, 4};
    rdrawtrilist(2, v, 5, tris, c);
    EXPECT_EQ(recorder::calls("draw").size(), 2u);
    EXPECT_EQ(recorder::calls("drawtrimesh").size(), 1u);   // the one across the left edge
    recorder::clear();
    const uint32_t quads[4] = {0, 1, 3, 2};
    rdrawquadlist(1, v, 5, quads, c);
    rdrawquadv(&v[0], &v[1], &v[3], &v[4]);   // half clipped: one half unclipped, one through the clipper
    EXPECT_EQ(recorder::calls("draw"), (std::vector<std::string>{"drawquad", "drawtri 10.00,10.00 20.00,10.00 20.00,20.00",
                                                                 "drawtrimesh 2"}));
    recorder::clear();
    const uint32_t pairs[4] = {0, 3, 4, 9};
    rdrawlinemesh(2, v, 5, pairs, c);
    EXPECT_EQ(recorder::calls("draw").size(), 1u);
}
