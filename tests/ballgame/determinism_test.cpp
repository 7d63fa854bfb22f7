// The headless game is a pure function of its state: 10,000 logic ticks
// with every figure playing generated motions (chosen with the game's
// generator, many of them carrying the figure over the ground) end with
// the same positions and the same area, run after run.
#include <gtest/gtest.h>

#include <vector>

#include "gamefixture.h"

namespace {

// Motions with ground travel and without, the run cycles among them.
const int32_t Motions[] = {47, 55, 56, 74, 0x92, 0x41, 0x49, 0x51, 0x73, 108, 159, 0, 3, 0x2000, 0x2010, 0x8001};

void keepplaying() {
    GameState &g = GameArea;
    for (FieldActor &a : g.actors) {
        AnimHead &h = a.anim;
        if (h.seq >= 0 && !(h.animFlags & ANIMF_DONE) && !((h.animFlags & ANIMF_LOOP) && RAND_Get() < 300)) continue;
        int32_t seq = Motions[RAND_Get() % (sizeof Motions / sizeof Motions[0])];
        ANIM_PlaySpeed(&h, seq, int32_t(RAND_Get() % 1024), 0, 0x8000 + int32_t(RAND_Get() % 0x18000));
        // Keep everyone inside the park.
        for (int32_t c : {0, 2})
            if (h.pos[c] > 6000 || h.pos[c] < -6000) h.pos[c] = 0;
    }
    for (UmpireActor &u : g.umpires)
        if (u.anim.seq < 0 || (u.anim.animFlags & ANIMF_DONE)) ANIM_Play(&u.anim, 161 + int32_t(RAND_Get() % 7), 0, 0);
}

struct Result {
    std::vector<int32_t> positions;
    std::vector<uint8_t> area;
    std::array<uint32_t, 6> random;
};

void startplaying() {
    GameState &g = GameArea;
    EXPECT_EQ(GAME_Begin(0, 0), 1) << ANIM_Error;
    for (int32_t k = 0; k < 20; ++k) {
        g.actors[k].flagsA |= ACTOR_ACTIVE;
        g.actors[k].anim.pos[0] = -1440 + 160 * k;
        g.actors[k].anim.pos[2] = 1440 - 90 * k;
    }
    for (UmpireActor &u : g.umpires) u.visible = 1;
    g.roles.pitcher = GAME_ActorOffset(&g.actors[1]);
    EXPECT_EQ(ANIM_LoadMatchup(0), 1);
    PlayStates[0] = keepplaying;
    g.timing.frameTicks = 1;
}

Result snapshot() {
    GameState &g = GameArea;
    Result r;
    for (const FieldActor &a : g.actors) r.positions.insert(r.positions.end(), a.anim.pos, a.anim.pos + 3);
    for (const UmpireActor &u : g.umpires) r.positions.insert(r.positions.end(), u.anim.pos, u.anim.pos + 3);
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&g);
    r.area.assign(bytes, bytes + sizeof g);
    r.random = GameRandomState;
    return r;
}

Result run(uint32_t ticks) {
    startplaying();
    for (uint32_t i = 0; i < ticks; ++i) GAME_LogicTick();
    Result r = snapshot();
    GAME_End(0);
    return r;
}

// Where every figure's throwing hand is, from a fresh skeleton build.
std::vector<int32_t> hands() {
    std::vector<int32_t> out;
    int32_t p[3];
    for (FieldActor &a : GameArea.actors) {
        ANIM_JointPos(&a.anim, 12, p);
        out.insert(out.end(), p, p + 3);
    }
    return out;
}

}  // namespace

using Determinism = GameFixture;

TEST_F(Determinism, TenThousandTicksTwiceFromOneState) {
    GameState start = GameArea;
    auto random = GameRandomState;
    Result first = run(10000);
    GameArea = start;
    GameRandomState = random;
    Result second = run(10000);
    EXPECT_EQ(first.positions, second.positions);
    EXPECT_EQ(first.random, second.random);
    EXPECT_TRUE(first.area == second.area);
    // The figures went places: travel moved them, and not all alike.
    int32_t moved = 0;
    for (int32_t k = 0; k < 20; ++k)
        moved += first.positions[3 * k] != -1440 + 160 * k || first.positions[3 * k + 2] != 1440 - 90 * k;
    EXPECT_GE(moved, 15);
    EXPECT_NE(first.positions[0], first.positions[3]);
}

TEST_F(Determinism, AGameRestoredMidMotionCarriesOnExactly) {
    startplaying();
    for (int32_t i = 0; i < 3000; ++i) GAME_LogicTick();
    // What a save keeps: the area by value (and here the generator too, so
    // the two runs draw alike).
    GameState *saved = new GameState(GameArea);
    auto random = GameRandomState;
    for (int32_t i = 0; i < 2000; ++i) GAME_LogicTick();
    Result straight = snapshot();
    std::vector<int32_t> straighthands = hands();
    // A restore: the area back, every figure re-posed as the restore does.
    GameArea = *saved;
    delete saved;
    GameRandomState = random;
    auto repose = [](AnimHead &h) {
        h.lastSeq = h.lastFrame = -1;
        h.poseDirty = 1;
    };
    for (FieldActor &a : GameArea.actors) repose(a.anim);
    for (UmpireActor &u : GameArea.umpires) repose(u.anim);
    for (int32_t i = 0; i < 2000; ++i) GAME_LogicTick();
    Result resumed = snapshot();
    EXPECT_EQ(resumed.positions, straight.positions);
    EXPECT_EQ(resumed.random, straight.random);
    EXPECT_EQ(hands(), straighthands);
    GAME_End(0);
}
