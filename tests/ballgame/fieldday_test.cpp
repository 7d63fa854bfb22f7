// A headless stretch of play done twice from one state: every fielder runs
// to a spot and back, the pitcher delivers to his release, and an umpire
// calls the runner out. Both runs end alike, down to the last byte.
#include <vector>

#include "fieldfixture.h"

namespace {

struct Outcome {
    std::vector<int32_t> ticks;      // when each step happened
    std::vector<int32_t> positions;
    std::vector<uint8_t> area;
    std::array<uint32_t, 6> random;
};

Outcome play() {
    Outcome o;
    beginfield();
    GameState &g = GameArea;
    UMP_Place();
    EXPECT_EQ(ANIM_LoadMatchup(0), 1);
    // Out to a spot 300 units toward home plate's side, then back.
    for (int32_t k = 0; k < 9; ++k) {
        FieldActor &f = g.actors[k];
        int32_t spot[3] = {FieldSpots[k][0] + 180 + 20 * k, 0, FieldSpots[k][2] - 240};
        MOVE_To(&f, f.anim.pos, spot, MOVEK_POSITION);
    }
    auto allarrived = [&] {
        for (int32_t k = 0; k < 9; ++k)
            if (!MOVE_Arrived(&g.actors[k])) return false;
        return true;
    };
    o.ticks.push_back(ticksuntil(allarrived, 1000));
    for (int32_t k = 0; k < 9; ++k) {
        FieldActor &f = g.actors[k];
        EXPECT_EQ(f.anim.pos[0], FieldSpots[k][0] + 180 + 20 * k) << k;
        MOVE_To(&f, f.anim.pos, FieldSpots[k], MOVEK_POSITION);
    }
    o.ticks.push_back(ticksuntil(allarrived, 1000));
    for (int32_t k = 0; k < 9; ++k) {
        EXPECT_EQ(g.actors[k].anim.pos[0], FieldSpots[k][0]) << k;
        EXPECT_EQ(g.actors[k].anim.pos[2], FieldSpots[k][2]) << k;
        EXPECT_EQ(g.actors[k].anim.seq, 159) << k;
    }
    // The delivery: at the release point, then the ball goes.
    FieldActor &p = g.actors[1];
    g.roles.holder = GAME_ActorOffset(&p);
    p.action = ACTION_DELIVERING;
    UMP_SignalStart();
    ANIM_Play(&p.anim, 0x1000, MOVE_Direction(p.anim.pos, g.basespots[0]), 0);
    o.ticks.push_back(ticksuntil([&] { return p.action == ACTION_ATRELEASE; }, 300));
    p.action = ACTION_RELEASED;
    o.ticks.push_back(ticksuntil([] { return Seen.marks > 0; }, 300));
    // The runner beaten to first: the first-base umpire calls him out.
    FieldActor &runner = g.actors[10];
    g.roles.holder = g.roles.first;
    g.ball.x = g.basespots[1][0] << 16;
    g.ball.z = g.basespots[1][2] << 16;
    EXPECT_EQ(UMP_Call(&runner, 1, UMP_OUT), 1);
    o.ticks.push_back(ticksuntil([] { return Seen.text == "Out"; }, 300));
    ticks(30);
    for (const FieldActor &a : g.actors) o.positions.insert(o.positions.end(), a.anim.pos, a.anim.pos + 3);
    for (const UmpireActor &u : g.umpires) o.positions.push_back(u.anim.seq);
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(&g);
    o.area.assign(bytes, bytes + sizeof g);
    o.random = GameRandomState;
    GAME_End(0);
    return o;
}

}  // namespace

using FieldDay = GameFixture;

TEST_F(FieldDay, FieldersGoAndComeBackThePitchIsReleasedAndTheRunnerCalledOutTwiceAlike) {
    GameState *start = new GameState(GameArea);
    auto random = GameRandomState;
    Outcome first = play();
    for (int32_t t : first.ticks) EXPECT_GT(t, 0);
    EXPECT_EQ(first.ticks[2], 59);   // the stage mark's frame, 58, left on the 59th tick
    EXPECT_EQ(first.ticks[3], 2);
    GameArea = *start;
    GameRandomState = random;
    Outcome second = play();
    delete start;
    EXPECT_EQ(first.ticks, second.ticks);
    EXPECT_EQ(first.positions, second.positions);
    EXPECT_EQ(first.random, second.random);
    EXPECT_TRUE(first.area == second.area);
}
