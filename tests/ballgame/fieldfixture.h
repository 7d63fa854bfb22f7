// A ball game begun on a laid-out field: bases, fielding spots, umpire spots
// and dugouts, the home side's ten fielding at their spots standing, the
// visitors' ten at the dugout side, a batter at the plate, and services that
// count what the actors show (overlays, replay marks, cues, particles).
#pragma once
#include <string>
#include <vector>

#include "audio/gamesound.h"
#include "ballgame/actions.h"
#include "ballgame/actorsvc.h"
#include "ballgame/movement.h"
#include "gamefixture.h"

struct Shown {
    int32_t marks = 0, overlays = 0, particles = 0, lastparticle = -1, cues = 0, lastcue = -1;
    std::string text;
};
inline Shown Seen;

inline const GameServices &countingservices() {
    static GameServices s = [] {
        GameServices g{};
        g.replaymarkstart = [] { ++Seen.marks; };
        g.overlaytext = [](int32_t, const char *t) {
            ++Seen.overlays;
            Seen.text = t;
        };
        g.particlestart = [](int32_t kind, const int32_t[3], int32_t) {
            ++Seen.particles;
            Seen.lastparticle = kind;
        };
        g.startcue = [](AnimHead *, int32_t, int32_t script) {
            ++Seen.cues;
            Seen.lastcue = script;
        };
        return g;
    }();
    return s;
}

inline const int32_t FieldSpots[10][3] = {{40, 0, -40},     {-684, 0, 684},   {-150, 0, 1400}, {-900, 0, 1700},
                                          {-1700, 0, 900},  {-1400, 0, 150},  {-3000, 0, 800}, {-2600, 0, 2600},
                                          {-800, 0, 3000},  {200, 0, -200}};

// Begins the game and lays out the field.
inline void beginfield() {
    ASSERT_EQ(GAME_Begin(0, 0), 1) << ANIM_Error;
    GameState &g = GameArea;
    const int32_t bases[5][3] = {{0, 0, 0}, {0, 0, 1440}, {-1440, 0, 1440}, {-1440, 0, 0}, {-684, 0, 684}};
    memcpy(g.basespots, bases, sizeof bases);
    memcpy(g.homepositions, FieldSpots, sizeof FieldSpots);
    const int32_t umps[4][3] = {{60, 0, -60}, {80, 0, 1500}, {-1600, 0, 1600}, {-1500, 0, -80}};
    memcpy(g.umpirespots, umps, sizeof umps);
    const int32_t dugouts[2][3] = {{400, 0, 900}, {-900, 0, -400}};
    memcpy(g.dugouts, dugouts, sizeof dugouts);
    uint32_t *roles[10] = {&g.roles.catcher, &g.roles.pitcher, &g.roles.first, &g.roles.second, &g.roles.shortstop,
                           &g.roles.third,   &g.roles.left,    &g.roles.centre, &g.roles.right, nullptr};
    for (int32_t k = 0; k < 10; ++k) {
        if (roles[k]) *roles[k] = GAME_ActorOffset(&g.actors[k]);
        ACTOR_Place(&g.actors[k], FieldSpots[k], 159, 0);
        const int32_t bench[3] = {-900 - 40 * k, 0, -500};
        ACTOR_Place(&g.actors[10 + k], bench, 159, 0);
    }
    const int32_t plate[3] = {-20, 0, 0};
    ACTOR_Place(&g.actors[10], plate, 159, 0x80);
    g.roles.batter = GAME_ActorOffset(&g.actors[10]);
    g.timing.frameTicks = 1;
    Seen = Shown{};
    GAME_SetServices(&countingservices());
}

inline void ticks(int32_t n) {
    for (int32_t i = 0; i < n; ++i) GAME_LogicTick();
}

// Ticks until the condition holds, at most limit; the ticks taken, -1 when it never did.
template <typename F>
int32_t ticksuntil(F cond, int32_t limit = 2000) {
    for (int32_t i = 0; i < limit; ++i) {
        if (cond()) return i;
        GAME_LogicTick();
    }
    return cond() ? limit : -1;
}

struct FieldTest : GameFixture {
    void SetUp() override {
        GameFixture::SetUp();
        beginfield();
    }
    void TearDown() override {
        GAME_End(0);
        GameFixture::TearDown();
    }
    FieldActor &actor(int32_t k) { return GameArea.actors[k]; }
    FieldActor &batter() { return GameArea.actors[10]; }
    FieldActor &pitcher() { return GameArea.actors[1]; }
};
