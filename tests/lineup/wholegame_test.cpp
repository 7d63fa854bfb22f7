// A whole computer-against-computer game on the generated league and motion
// set, from the set-up through the real loop and play states to the last
// out: real pitches, swings and calls, the ball in play settled by the
// stand-in until fielding and running come. Played twice from one random
// state, the event logs agree byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ballgame/atbat.h"
#include "ballgame/batting.h"
#include "ballgame/eventlog.h"
#include "ballgame/actors.h"
#include "ballgame/gamestate.h"
#include "ballgame/gamestats.h"
#include "ballgame/loop.h"
#include "ballgame/pitchcall.h"
#include "ballgame/playstate.h"
#include "ballgame/random.h"
#include "ballgame/services.h"
#include "cmn/abort.h"
#include "data/leaguefixture.h"
#include "data/nvram.h"
#include "lineup/setup.h"
#include "gamerun.h"
#include "support/motionset.h"

namespace {

struct Tally {
    int32_t pitches = 0, balls = 0, strikes = 0, walks = 0, strikeouts = 0, appearances = 0, hits = 0, homers = 0,
            fouls = 0, hitbatters = 0;
    int32_t home = 0, visitors = 0, inning = 0, ticks = 0;
    bool finished = false, compacted = false;
    int32_t energybefore[2] = {}, energyafter[2] = {};
    int64_t booked[2] = {}, bookedk = 0;
    std::vector<uint8_t> log;
};

// While batting is weak games run long; a tie is called after this many innings.
constexpr uint8_t TIELIMIT = 12;

Tally playgame(uint32_t seed) {
    Tally t;
    SETUP_StartCpuExhibition(3, 20);
    GameArea.status.tielimit = TIELIMIT;
    for (int32_t k = 0; k < 6; ++k) GameRandomState[size_t(k)] = seed * 2654435761u + uint32_t(k) * 40503u + 1;
    // The starters' own cards (relievers may take the mound later).
    int32_t starters[2] = {ACTOR_RosterSlot(&GameArea.actors[1]), ACTOR_RosterSlot(&GameArea.actors[GAME_FIELDSLOTS + 1])};
    auto energy = [&](int32_t side) {
        uint32_t k = GameArea.status.pitchermap[side][starters[side] % GAME_ROSTER];
        return k < GAME_PITCHERS ? int32_t(GameArea.pitchingcards[side][k].energy) : -1;
    };
    for (int32_t side = 0; side < 2; ++side) t.energybefore[side] = energy(side);
    if (!GAME_Begin(0, 0)) return t;
    GameArea.timing.frameTicks = 1;
    for (; t.ticks < 3000000 && GameArea.status.runstate == 1; ++t.ticks) GAME_LogicTick();
    const GameStatus &s = GameArea.status;
    t.home = s.runs[0];
    t.visitors = s.runs[1];
    t.inning = s.inning;
    t.log.assign(GameArea.eventlog, GameArea.eventlog + GameArea.eventloglength);
    t.compacted = EVENTLOG_KeptFrom() != 0;
    int32_t data = 0;
    for (int32_t code = EVENTLOG_First(&data); code != EVENTLOG_END; code = EVENTLOG_Next(&data)) {
        if (code >= EVT_PITCH && code <= EVT_PITCH + 8) ++t.pitches;
        if (code == EVT_BATTER) ++t.appearances;
        if (code == EVT_WALK) ++t.walks;
        if (code == EVT_HITBYPITCH) ++t.hitbatters;
        if (code == EVT_STRUCKLOOKING || code == EVT_STRUCKSWINGING) ++t.strikeouts;
        if (code >= EVT_SINGLE && code <= EVT_HOMERUN) ++t.hits;
        if (code == EVT_HOMERUN) ++t.homers;
        if (code == EVT_FOUL) ++t.fouls;
    }
    t.finished = GameArea.status.runstate == 5;
    for (int32_t side = 0; side < 2; ++side) {
        t.booked[side] = STATS_TeamTotal(side, GAMEREC_GAME, 54, 9) + STATS_TeamTotal(side, GAMEREC_GAME, 55, 9);
        t.bookedk += STATS_TeamTotal(side, GAMEREC_GAME, 14, 15);
    }
    for (int32_t side = 0; side < 2; ++side) t.energyafter[side] = energy(side);
    GAME_End(0);
    return t;
}

struct WholeGameTest : ::testing::Test, GameRun {
    void SetUp() override { set.write(); }
};

TEST_F(WholeGameTest, NineInningsPlayTheSameTwiceFromOneRandomState) {
    Tally a = playgame(7);
    ASSERT_FALSE(a.log.empty());
    EXPECT_TRUE(a.finished) << a.ticks << " ticks";
    Tally b = playgame(7);
    EXPECT_EQ(a.log, b.log);
    EXPECT_EQ(a.home, b.home);
    EXPECT_EQ(a.visitors, b.visitors);
    // The game ran to its end: at least nine innings, a winner, the last record the game's end.
    EXPECT_GE(a.inning, 9);
    EXPECT_TRUE(a.home != a.visitors || a.inning == TIELIMIT) << a.inning;
    EXPECT_EQ(a.log.back(), EVT_GAMEOVER);
    // Plausible baseball.
    ASSERT_GT(a.appearances, 0);
    double perpa = double(a.pitches) / a.appearances;
    // Not yet real baseball's 3.9: the computer batter seldom misses, so
    // at-bats are short; the bound catches batters who never see a pitch.
    EXPECT_GE(perpa, 2.0) << a.pitches << " pitches, " << a.appearances << " appearances";
    EXPECT_LE(perpa, 5.0) << a.pitches << " pitches, " << a.appearances << " appearances";
    EXPECT_GE(a.appearances, 51);
    EXPECT_GT(a.strikeouts, 0);
    // Walks are rare with every arm warm; one game need not have one (the
    // fifty-game box scores check walks add up).
    EXPECT_GT(a.hits, 0);
    // Every pitch books a ball or a strike for its pitcher, every strikeout one strikeout.
    // (A long game's log keeps only its latest innings.)
    if (!a.compacted) {
        EXPECT_EQ(a.booked[0] + a.booked[1], a.pitches);
        EXPECT_EQ(a.bookedk, a.strikeouts);
    }
    // Every pitch cost the starters energy.
    for (int32_t side = 0; side < 2; ++side) {
        EXPECT_GE(a.energybefore[side], 0);
        EXPECT_LT(a.energyafter[side], a.energybefore[side]) << side;
    }
    RecordProperty("pitches", a.pitches);
    std::printf("game: %d-%d in %d innings, %d appearances, %d pitches, %d strikeouts, %d walks, %d hit batters, %d hits "
                "(%d home runs), %d fouls, %d ticks\n",
                a.visitors, a.home, a.inning, a.appearances, a.pitches, a.strikeouts, a.walks, a.hitbatters, a.hits,
                a.homers, a.fouls, a.ticks);
    // Another seed plays another game.
    Tally c = playgame(8);
    EXPECT_NE(a.log, c.log);
}

}  // namespace
