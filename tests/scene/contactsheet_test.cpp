// Every camera's framing at a glance: each generated definition evaluated
// for one fixed moment (a fly to left-centre, a runner on first) and the
// field drawn through its view as lines (the foul lines, the diamond, the
// fence, the players as posts, the ball as a cross) into an 80 x 60 tile of
// one 12 x 10 sheet, compared with a golden picture. The stadium and the
// figures take the lines' place once the scene draws them.
#include <cmath>

#include "ballgame/runners.h"
#include "scene/cameragame.h"
#include "support/golden.h"
#include "win/draw2d.h"
#include "win/pixels.h"
#include "win/window.h"

namespace {

constexpr int32_t TILEW = 80, TILEH = 60, COLUMNS = 12, ROWS = 10;

struct Segment {
    float a[3], b[3];
    uint32_t colour;
};

std::vector<Segment> field() {
    std::vector<Segment> s;
    const float bases[4][3] = {{0, 0, 0}, {0, 0, 1420}, {-1420, 0, 1420}, {-1420, 0, 0}};
    for (int32_t i = 0; i < 4; ++i) {
        const float *p = bases[i], *q = bases[(i + 1) % 4];
        s.push_back({{p[0], p[1], p[2]}, {q[0], q[1], q[2]}, 0xFFE0E0E0});
    }
    s.push_back({{0, 0, 0}, {-5280, 0, 0}, 0xFFFFFFFF});
    s.push_back({{0, 0, 0}, {0, 0, 5280}, 0xFFFFFFFF});
    for (int32_t i = 0; i < 16; ++i) {   // the fence, 330 ft down the lines to 400 in centre
        auto at = [](int32_t k, float y, float out[3]) {
            double a = k * M_PI / 32, r = 5280 + 1120 * std::sin(2 * a);
            out[0] = float(-r * std::sin(a)), out[1] = y, out[2] = float(r * std::cos(a));
        };
        Segment top{{}, {}, 0xFF40C040};
        at(i, 176, top.a), at(i + 1, 176, top.b);
        s.push_back(top);
    }
    for (int32_t k = 0; k < 10; ++k) {   // the players as posts
        const FieldActor &a = GameArea.actors[k];
        float x = float(a.anim.pos[0]), z = float(a.anim.pos[2]);
        s.push_back({{x, 0, z}, {x, 110, z}, k == 9 ? 0xFFFF4040u : 0xFF4080FFu});
    }
    const int32_t *b = GameArea.ball.pos;
    float bx = float(b[0]), by = float(b[1]), bz = float(b[2]);
    s.push_back({{bx - 20, by, bz}, {bx + 20, by, bz}, 0xFFFFFF00});
    s.push_back({{bx, by - 20, bz}, {bx, by + 20, bz}, 0xFFFFFF00});
    return s;
}

void drawtile(int32_t tile, const ViewBlock &v, const std::vector<Segment> &segments) {
    int32_t ox = tile % COLUMNS * TILEW, oy = tile / COLUMNS * TILEH;
    setclip(ox, oy, ox + TILEW, oy + TILEH);
    CameraParams params = {};
    params.pitch = VIEW_AngleRadians(int16_t(v.pitch));
    params.yaw = VIEW_AngleRadians(v.yaw);
    params.eye[0] = float(v.eyex), params.eye[1] = float(v.eyey), params.eye[2] = float(v.eyez);
    params.width = TILEW, params.height = TILEH;
    params.originx = float(ox), params.originy = float(oy);
    params.halfh = VIEW_AngleRadians(v.halfh), params.halfv = VIEW_AngleRadians(v.halfv);
    CameraRecord cam;
    VIEW_SetCamera(&cam, params);
    for (const Segment &s : segments) {
        float pts[6] = {s.a[0], s.a[1], s.a[2], s.b[0], s.b[1], s.b[2]};
        int32_t screen[4];
        float depth[2];
        VIEW_ProjectPoints(2, pts, cam, screen, depth);
        if (depth[0] < VIEW_NEAR || depth[1] < VIEW_NEAR) continue;
        bool far = false;
        for (int32_t c : screen) far |= c < -4000 || c > 4000;
        if (!far) drawline(screen[0], screen[1], screen[2], screen[3], s.colour);
    }
    setclip(0, 0, TILEW * COLUMNS, TILEH * ROWS);
}

}  // namespace

struct ContactSheet : CameraGame {
    void SetUp() override {
        CameraGame::SetUp();
        RowTableWords = 14336;
        initrow();
        HalSelectWindow = nullptr;
    }
    void TearDown() override {
        clearcurrentwindow();
        freerow();
        CameraGame::TearDown();
    }
};

TEST_F(ContactSheet, EveryCameraFramesAFlyToLeftCentre) {
    GameState &g = GameArea;
    static constexpr int32_t Spots[10][3] = {{40, 0, -40},    {-684, 0, 684},  {-150, 0, 1400}, {-900, 0, 1700},
                                             {-1700, 0, 900}, {-1400, 0, 150}, {-3200, 0, 1500}, {-2600, 0, 2600},
                                             {-800, 0, 3000}, {-40, 0, 1300}};
    uint32_t *roles[9] = {&g.roles.catcher, &g.roles.pitcher, &g.roles.first, &g.roles.second, &g.roles.shortstop,
                          &g.roles.third,   &g.roles.left,    &g.roles.centre, &g.roles.right};
    for (int32_t k = 0; k < 10; ++k) {
        stand(k, Spots[k][0], 0, Spots[k][2]);
        if (k < 9) *roles[k] = offset(&g.actors[k]);
    }
    FieldActor *runner = &g.actors[9];   // the runner off first
    runner->standBase = 1;
    g.runners[1] = offset(runner);
    g.roles.batter = offset(stand(10, -20, 0, 300));
    g.roles.holder = 0;
    BallReachOrder[0] = 7, BallReachOrder[1] = 8;   // the left and centre fielders
    ball(-2900, 420, 1900);
    g.ball.catchpt[0] = -3300, g.ball.catchpt[2] = 1750;
    g.ball.marker[0] = -3300, g.ball.marker[2] = 1750;
    g.status.phase = 19;
    Window *w = createwindow(TILEW * COLUMNS, TILEH * ROWS, 32, 0);
    ASSERT_NE(w, nullptr);
    setcurrentwindow(w);
    fillclip(0xFF204020);
    std::vector<Segment> segments = field();
    ASSERT_LE(CAMERA_DefCount(), COLUMNS * ROWS);
    ViewBlock start;
    memset(&start, 0, sizeof start);
    start.yaw = 8192, start.eyex = 600, start.eyey = 300, start.eyez = -600;
    start.halfh = Lens.halfh, start.halfv = Lens.halfv;
    for (int32_t d = 0; d < CAMERA_DefCount(); ++d) {
        VIEW_Set(&start);
        CameraDefs.currentnumber = -1;
        Camera.currentdef = Camera.blendtarget = -1;
        Camera.blendactive = 0;
        Camera.changed = 1;   // a cut: every motion snaps to its target
        CAMERA_Run(d, 1);
        for (int32_t step = 0; step < 3; ++step) CAMERA_Run(d, 1);
        drawtile(d, CurrentView, segments);
    }
    EXPECT_TRUE(matchesgolden("camera-contact-sheet"));
}
