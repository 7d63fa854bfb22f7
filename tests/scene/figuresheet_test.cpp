// The generated figures as the emitter hands them to the driver, painted
// flat far to near into one picture and compared with a golden image, lit
// (the accelerator road's colours) and unlit (the software road's white):
// a right-handed and a left-handed batter with the bat, a fielder, the
// catcher in his mask and an umpire, then the four detail sets of a fielder
// side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ballgame/actors.h"
#include "ballgame/gamestate.h"
#include "grodx/rmath.h"
#include "grodx/scenecalls.h"
#include "motion/banks.h"
#include "scene/figures.h"
#include "scene/model.h"
#include "scene/scene.h"
#include "scene/view.h"
#include "support/golden.h"
#include "support/motionset.h"
#include "win/draw2d.h"
#include "win/linpoly.h"
#include "win/window.h"

namespace {

struct Painted {
    PolyPoint p[4];
    int32_t n;
    float depth;
    uint32_t colour;
};
std::vector<Painted> Polys;
void keep(const MeshVertex *v, int32_t n) {
    Painted p = {};
    p.n = n;
    for (int32_t k = 0; k < n; ++k) {
        p.p[k] = {int32_t(v[k].x), int32_t(v[k].y)};
        p.depth += v[k].z / float(n);
    }
    p.colour = v[0].colour;
    Polys.push_back(p);
}

struct Sheet : ::testing::Test {
    MotionSet set;
    ModelSubmitTable saved = ModelSubmit;
    PlayerLightRecord light = PlayerLight;
    void SetUp() override {
        ASSERT_EQ(set.load(), 1) << ANIM_Error;
        SCENE_AllocModelBuffers();
        std::memset(&GameArea, 0, sizeof GameArea);
        ASSERT_TRUE(ANIM_InitActors());
        RowTableWords = 14336;
        initrow();
        HalSelectWindow = nullptr;
        ModelSubmit = {[](DynTexture *) { return 1; }, [](const MeshVertex *v, const uint8_t *) { keep(v, 3); },
                       [](const MeshVertex *v, const uint8_t *) { keep(v, 4); }};
        PlayerLight = {{0.35f, 0.35f, 0.35f},
                       {{0.5f, 0.5f, -0.707f}, {-0.6f, 0.3f, -0.74f}, {0, 0, 0}},
                       {{0.7f, 0.2f, 0}, {0.7f, 0.2f, 0}, {0.7f, 0.2f, 0}}};
    }
    void TearDown() override {
        clearcurrentwindow();
        freerow();
        ModelSubmit = saved;
        PlayerLight = light;
        ANIM_FreeJoints();
        SCENE_FreeModelBuffers();
        std::memset(&GameArea, 0, sizeof GameArea);
    }
    // One figure of kind and set at x along the row at height y.
    void figure(int32_t actor, uint32_t roles, int32_t kind, int32_t set, int32_t x, int32_t z, bool bat) {
        FieldActor &a = GameArea.actors[actor];
        a.anim.animFlags = roles | (bat ? uint32_t(ANIMF_BAT) : 0u);
        a.anim.poseDirty = 1;
        SceneFigureRecord r = {};
        r.position[0] = x, r.position[1] = 48, r.position[2] = z;   // unposed: the pelvis lifted to standing height
        r.mirror = (roles & ANIMF_MIRROR) ? 1 : 0;
        ASSERT_GT(ANIM_BuildInto(&a.anim, r.position, r.mirror, &r.build), 0);
        const FigureLook look = MODEL_LookOf(&a);
        const DetailSet &s = DetailSets[kind][set];
        MODEL_ClearInUse();
        ModelInstance *m = MODEL_AllocInstance(s.parts, s.count, &look, 0, 400);
        ASSERT_NE(m, nullptr);
        m->mirror = uint32_t(r.mirror);
        MODEL_TransformInstance(m, r.build, 0, -1, SceneFlags.vertexcolour);
        if (bat) {
            MODEL_PrepareBat(r);
            MODEL_DrawBatter(m, look);
        } else {
            MODEL_DrawInstance(m);
        }
    }
    void draw(int32_t lit) {
        SceneFlags.vertexcolour = lit;
        Polys.clear();
        // A camera 30 feet in front of the row, at chest height.
        const float halfh = 0.35f, halfv = 0.18f;
        CameraParams p = {0.0f, 0.0f, 0.0f, {0.0f, 50.0f, -520.0f}, 480, 240, 0.0f, 0.0f, halfh, halfv};
        CameraRecord cam;
        VIEW_SetCamera(&cam, p);
        rsetprojection(0, 0, 480, 240, 10000.0f, halfh / 6.2831853f, halfv / 6.2831853f);
        // The mesh layer's camera as the frame makes it (y up; the projection turns it).
        static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        float rot[9], trans[3];
        rrotatex(identity, 0.0f, rot);
        rrotatey(rot, 0.0f, rot);
        const float eye[3] = {-p.eye[0], -p.eye[1], -p.eye[2]};
        rtransformvectors(1, eye, rot, trans);
        rsetcamera(rot, trans);
        rsetvertexstride(32);
        for (auto &row : MeshTransform.row)
            for (int32_t k = 0; k < 3; ++k) row[k] *= 0.25f;
        figure(12, 0, DETAIL_BATTING, 0, 128, 0, true);
        figure(13, ANIMF_MIRROR, DETAIL_BATTING, 0, 96, 0, true);
        figure(4, ANIMF_FIELDING, DETAIL_FIELDING, 0, 64, 0, false);
        figure(0, ANIMF_FIELDING | ANIMF_CATCHER, DETAIL_CATCHER, 0, 32, 0, false);
        figure(1, 0, DETAIL_UMPIRE, 0, 0, 0, false);
        for (int32_t d = 0; d < 4; ++d) figure(5 + d, ANIMF_FIELDING, DETAIL_FIELDING, d, -32 - 32 * d, 0, false);
    }
};

TEST_F(Sheet, FiguresLitAndWhite) {
    for (int32_t lit : {1, 0}) {
        Window *w = createwindow(480, 240, 32, 0);
        ASSERT_NE(w, nullptr);
        setcurrentwindow(w);
        fillclip(0xFF305030);
        draw(lit);
        ASSERT_GT(Polys.size(), 100u);
        // Far to near, as the driver's depth test would have it.
        std::stable_sort(Polys.begin(), Polys.end(), [](const Painted &a, const Painted &b) { return a.depth > b.depth; });
        for (const Painted &p : Polys) fillpoly(p.colour, p.n, p.p, 0, POLY_FILL);
        EXPECT_TRUE(matchesgolden(lit ? "figures_lit" : "figures_white"));
        clearcurrentwindow();
        removewindow(w);
    }
}

}  // namespace
