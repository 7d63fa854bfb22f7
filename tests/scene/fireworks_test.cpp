#include "scene/fireworks.h"

#include <deque>

#include "audio/gamesound.h"
#include "cmn/random.h"
#include "effectdraw.h"
#include "win/palette.h"

namespace {

std::deque<uint32_t> Script;
uint32_t scripted() {
    if (Script.empty()) return 0;
    const uint32_t r = Script.front();
    Script.pop_front();
    return r;
}

// A u of the Part: r & 0x7FFF over 32768.
constexpr uint32_t U(float u) { return uint32_t(u * 32768.0f); }

struct Fireworks_ : EffectDraw {
    void SetUp() override {
        EffectDraw::SetUp();
        Script.clear();
        RandomSource = nullptr;
        seedrandom(7);
        std::memset(FireworkBursts, 0, sizeof FireworkBursts);
        Fireworks = {};
        FIREWORKS_BuildColours();
    }
    void TearDown() override {
        RandomSource = nullptr;
        EffectDraw::TearDown();
    }
    // One burst of n particles standing at p, all alive for life ticks.
    static FireworkBurst &still(int32_t n, const float p[3], int32_t life, int32_t trail, int32_t size) {
        FireworkBurst &b = FireworkBursts[0];
        b = {};
        b.count = n;
        b.traillength = trail;
        b.size = size;
        for (int32_t i = 0; i < n; i++) {
            for (auto &slot : b.trail) std::copy(p, p + 3, slot[i]);
            b.life[i] = life;
        }
        return b;
    }
};

TEST_F(Fireworks_, ColourTableRows) {
    EXPECT_EQ(Fireworks.colours[0][0], 0xFFF01414u);
    EXPECT_EQ(Fireworks.colours[0][1], 0xFF14F014u);
    EXPECT_EQ(Fireworks.colours[0][2], 0xFF6464FFu);
    EXPECT_EQ(Fireworks.colours[0][3], 0xFFF0F014u);
    EXPECT_EQ(Fireworks.colours[4][0], 0xFF900C0Cu);
    EXPECT_EQ(Fireworks.colours[4][1], 0xFF0C900Cu);
    EXPECT_EQ(Fireworks.colours[4][2], 0xFF3C3C99u);
    EXPECT_EQ(Fireworks.colours[4][3], 0xFF90900Cu);
}

TEST_F(Fireworks_, StartBurstDrawsInOrder) {
    struct Case {
        uint32_t count, sizedraw, change, changeu, trail;
        int32_t n, size, traillength;
        float chance;
    } cases[] = {
        {0, 3, 4, U(0.5f), 2, 33, 12 + 3, 4, 0.05f},     // low bits 00: the chance takes a draw
        {32, 15, 1, 0, 4, 97, 4 + 7, 5, 0.0f},           // 2 + 4 is held at 5
        {33 + 5, 0, 2, 0, 0, 43, 400 / 43, 2, 0.0f},     // taken as unsigned modulo 33
    };
    for (const Case &c : cases) {
        Script = {5, 7, 9, U(0.5f), U(0.0f), c.count, c.sizedraw, U(0.5f), U(0.0f), c.change};
        if ((c.change & 3) == 0) Script.push_back(c.changeu);
        Script.push_back(c.trail);
        for (int32_t i = 0; i < c.n; i++)
            for (uint32_t r : {U(0.25f), U(0.5f), U(0.0f), 0x40u + uint32_t(i)}) Script.push_back(r);
        RandomSource = scripted;
        FireworkBurst b{};
        FIREWORKS_StartBurst(&b);
        EXPECT_TRUE(Script.empty()) << c.n;
        EXPECT_EQ(b.count, c.n);
        EXPECT_EQ(b.size, c.size);
        EXPECT_EQ(b.traillength, c.traillength);
        EXPECT_FLOAT_EQ(b.changechance, c.chance);
        EXPECT_FLOAT_EQ(b.gravity, 0.1f);
        EXPECT_FLOAT_EQ(b.drag, 0.005f);
        for (auto &slot : b.trail) {
            EXPECT_FLOAT_EQ(slot[0][0], -1205.0f);
            EXPECT_FLOAT_EQ(slot[c.n - 1][1], 907.0f);
            EXPECT_FLOAT_EQ(slot[0][2], 1209.0f);
        }
        // a = pi/2, e = acos(0) = pi/2, speed = 0 x 4 + 21.5: straight along +y.
        EXPECT_NEAR(b.velocity[0][0], 0.0f, 1e-4);
        EXPECT_NEAR(b.velocity[0][1], 21.5f, 1e-4);
        EXPECT_NEAR(b.velocity[0][2], 0.0f, 1e-4);
        EXPECT_EQ(b.life[0], 64);
        EXPECT_EQ(b.life[c.n - 1], 64 + ((0x40 + c.n - 1) & 63));
    }
}

TEST_F(Fireworks_, StepMovesOnceWhateverTheTicks) {
    const float p[3] = {0, 1000, 0};
    for (int32_t ticks : {1, 4}) {
        FireworkBurst &b = still(2, p, 10, 5, 8);
        b.velocity[0][1] = 10.0f;
        b.velocity[1][1] = 10.0f;
        b.life[1] = 0;   // dead: left alone
        b.gravity = 1.0f;
        b.drag = 0.5f;
        EXPECT_EQ(FIREWORKS_Step(&b, ticks), 0);
        EXPECT_EQ(b.slot, 1);
        // Every sub-step writes from the current point: the last one's
        // velocity is the move.
        float v = 10.0f, last = v;
        for (int32_t t = 0; t < ticks; t++) last = v, v = v - 0.5f * v - 1.0f;
        EXPECT_FLOAT_EQ(b.trail[1][0][1], 1000.0f + last) << ticks;
        EXPECT_FLOAT_EQ(b.trail[1][1][1], 1000.0f);
        EXPECT_EQ(b.life[0], 10 - ticks);
        EXPECT_EQ(b.life[1], 0);
        EXPECT_FLOAT_EQ(b.velocity[0][1], v);
    }
    FireworkBurst &b = still(1, p, 3, 5, 8);
    EXPECT_EQ(FIREWORKS_Step(&b, 10), 1);   // life ran out inside the step
    EXPECT_EQ(b.life[0], 0);
    b.slot = 4;
    FIREWORKS_Step(&b, 1);
    EXPECT_EQ(b.slot, 0);
}

TEST_F(Fireworks_, TrailDepthAndSizes) {
    const CameraRecord cam = camera(0, 0, 0, 0, 0);
    int32_t x, y;
    float depth;
    struct Case {
        float z;
        int32_t life, trail;
        size_t squares;
        int32_t w;   // of the newest square, 0 not checked
    } cases[] = {
        {400, 3, 5, 3, 0}, {400, 0, 5, 0, 0}, {400, 9, 2, 2, 0},
        {3.0f, 9, 5, 0, 0},                   // at the near limit of the effect: never drawn
        {60000, 9, 1, 1, 2},                  // far: still 2 x 2
    };
    for (const Case &c : cases) {
        const float p[3] = {0, 0, c.z};
        project(cam, p[0], p[1], p[2], &x, &y, &depth);
        still(3, p, c.life, c.trail, 12);
        FireworkBursts[0].count = 1;
        Drawn.clear();
        FIREWORKS_Draw(cam, FireworkBursts[0], 1);
        ASSERT_EQ(Drawn.size(), c.squares) << c.z << " " << c.life;
        if (c.squares == 0) continue;
        const auto &q = Drawn[0].v;
        EXPECT_EQ(q[0].x, float(x));
        EXPECT_EQ(q[0].y, float(y));
        EXPECT_EQ(q[0].colour, Fireworks.colours[0][1]);
        if (c.w) EXPECT_EQ(q[2].x - q[0].x, float(c.w));
        if (c.squares > 1) {
            EXPECT_EQ(Drawn[1].v[0].colour, Fireworks.colours[1][1]);
            const int32_t w0 = int32_t(12.0f * cam.scalex / depth), w1 = int32_t(10.0f * cam.scalex / depth);
            EXPECT_EQ(q[2].x - q[0].x, float(w0));
            EXPECT_EQ(Drawn[1].v[2].x - Drawn[1].v[0].x, float(w1));
        }
    }
}

TEST_F(Fireworks_, MixedModeAndEdgesDroppedWhole) {
    const CameraRecord cam = camera(0, 0, 0, 0, 0);
    const float p[3] = {0, 0, 400};
    FireworkBurst &b = still(5, p, 9, 1, 8);
    FIREWORKS_Draw(cam, b, 4);
    ASSERT_EQ(Drawn.size(), 5u);
    for (size_t i = 0; i < 5; i++) EXPECT_EQ(Drawn[i].v[0].colour, Fireworks.colours[0][i % 4]);

    // Squares of width w at the four edges: a square touching the right or
    // bottom edge, or starting left of or above the screen, is not drawn.
    int32_t x, y;
    float depth;
    project(cam, p[0], p[1], p[2], &x, &y, &depth);
    const int32_t w = int32_t(8.0f * cam.scalex / depth), h = int32_t(8.0f * cam.scaley / depth);
    struct Case {
        int32_t sx, sy;
        bool drawn;
    } cases[] = {
        {0, 0, true}, {-1, 10, false}, {10, -1, false}, {639 - w, 10, true}, {640 - w, 10, false},
        {10, 479 - h, true}, {10, 480 - h, false},
    };
    for (const Case &c : cases) {
        // Move the particle so its corner lands on the wanted pixel.
        // (the camera looks along +z with screen y down: world y is -camera y)
        const float ox = c.sx >= 0 ? 0.5f : -0.5f, oy = c.sy >= 0 ? 0.5f : -0.5f;
        const float q[3] = {(float(c.sx) + ox - cam.centrex) * depth / cam.scalex,
                            -(float(c.sy) + oy - cam.centrey) * depth / cam.scaley, depth};
        int32_t qx, qy;
        float qd;
        project(cam, q[0], q[1], q[2], &qx, &qy, &qd);
        ASSERT_EQ(qx, c.sx);
        ASSERT_EQ(qy, c.sy);
        still(1, q, 9, 1, 8);
        Drawn.clear();
        FIREWORKS_Draw(cam, FireworkBursts[0], 0);
        EXPECT_EQ(Drawn.size(), c.drawn ? 1u : 0u) << c.sx << "," << c.sy;
    }
}

TEST_F(Fireworks_, BangOnceAndSkippedByALongFrame) {
    const CameraRecord cam = camera(0, 0, 0, 0, 0);
    const float p[3] = {0, 0, 400};
    for (int32_t b = 0; b < FIREWORK_BURSTS; b++) {
        FireworkBursts[b] = still(1, p, 1000, 2, 10);
        Fireworks.timer[b] = 1000;
    }
    Fireworks.mode[0] = 3;
    Fireworks.timer[0] = 0;
    const uint32_t before = AUDIO_EventCount;
    int bangs = 0;
    for (int i = 0; i < 20; i++) {
        const uint32_t n = AUDIO_EventCount;
        FIREWORKS_Frame(cam);
        if (AUDIO_EventCount != n) {
            bangs++;
            EXPECT_EQ(AUDIO_LastEvent, 137);
            EXPECT_EQ(i, 5);   // timer -6 on the sixth frame
            EXPECT_FLOAT_EQ(Fireworks.flash[0], 9.5f);   // the frame's own decay taken off
            EXPECT_FLOAT_EQ(Fireworks.flash[1], 9.5f);
            EXPECT_FLOAT_EQ(Fireworks.flash[2], 0.0f);
        }
    }
    EXPECT_EQ(bangs, 1);
    EXPECT_EQ(AUDIO_EventCount, before + 1);
    EXPECT_EQ(Fireworks.timer[0], -100 - 14);

    // From 0 to -100 in one frame of 100 ticks: no bang, no flash.
    Fireworks = {};
    FIREWORKS_BuildColours();
    for (int32_t b = 0; b < FIREWORK_BURSTS; b++) Fireworks.timer[b] = 1000;
    Fireworks.timer[0] = 0;
    FireworkBursts[0] = still(1, p, 1000, 2, 10);
    GameArea.timing.frameTicks = 100;
    const uint32_t n = AUDIO_EventCount;
    FIREWORKS_Frame(cam);
    EXPECT_EQ(AUDIO_EventCount, n);
    EXPECT_EQ(Fireworks.flash[0] + Fireworks.flash[1] + Fireworks.flash[2], 0.0f);
}

TEST_F(Fireworks_, RestartModesAvoidTheNextBurst) {
    // At the full restart each burst is drawn against its neighbour as it
    // stands then, so only burst 4 (drawn after 0) is sure to differ.
    const CameraRecord cam = camera(0, 0, 0, 0, 0);
    int checked = 0;
    for (uint32_t seed = 1; seed < 60; seed++) {
        seedrandom(seed);
        Fireworks.restart = 1;
        FIREWORKS_Frame(cam);
        EXPECT_EQ(Fireworks.restart, 0);
        EXPECT_EQ(Fireworks.timer[0], -1);
        EXPECT_GE(Fireworks.timer[1], 29);
        EXPECT_GE(Fireworks.timer[2], 89);
        if (FireworkBursts[4].changechance != 0 || FireworkBursts[0].changechance != 0) continue;
        EXPECT_NE(Fireworks.mode[4], Fireworks.mode[0]) << seed;
        checked++;
    }
    EXPECT_GT(checked, 10);
    // A burst that dies restarts with a mode other than the next one's.
    const float p[3] = {0, 0, 400};
    checked = 0;
    for (uint32_t seed = 1; seed < 60; seed++) {
        seedrandom(seed);
        for (int32_t b = 0; b < FIREWORK_BURSTS; b++) Fireworks.timer[b] = 1000;
        Fireworks.timer[0] = -200;
        Fireworks.mode[1] = int32_t(seed % 5);
        FireworkBursts[0] = still(1, p, 1, 2, 10);
        FIREWORKS_Frame(cam);
        EXPECT_GE(Fireworks.timer[0], 0);
        EXPECT_LE(Fireworks.timer[0], 31);
        if (FireworkBursts[0].changechance != 0) continue;
        EXPECT_NE(Fireworks.mode[0], Fireworks.mode[1]) << seed;
        checked++;
    }
    EXPECT_GT(checked, 10);
}

TEST_F(Fireworks_, FlashClampsAndDecays) {
    for (uint32_t &e : Fireworks.palette) e = 0xFF10F0FAu;
    Fireworks.flash[0] = 20.0f;
    Fireworks.flash[1] = 30.0f;
    Fireworks.flash[2] = 0.2f;
    for (int32_t b = 0; b < FIREWORK_BURSTS; b++) Fireworks.timer[b] = 1000;
    GameArea.timing.frameTicks = 2;
    FIREWORKS_Frame(camera(0, 0, 0, 0, 0));
    uint32_t now[256];
    getpalette(0, 256, now);
    EXPECT_EQ(now[7] & 0xFFFFFF, 0x24FFFAu);   // 0x10 + 20, 0xF0 + 30 held at 255, 0xFA + 0.2 truncated
    EXPECT_FLOAT_EQ(Fireworks.flash[0], 19.0f);
    EXPECT_FLOAT_EQ(Fireworks.flash[2], 0.0f);   // below 0 is 0
}

}  // namespace
