#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ballgame/gamestats.h"
#include "cmn/fixmath.h"
#include "data/nvram.h"

namespace {
constexpr int32_t BATTERSLOT = 3, PITCHERSLOT = 0, PITCHERINDEX = 4;

FieldActor *actor(int32_t side, int32_t fieldslot) { return &GameArea.actors[side * GAME_FIELDSLOTS + fieldslot]; }

// A cleared game: on each side the batter is field actor 9 at roster slot 3,
// the pitcher field actor 1 at roster slot 0 pitching from pitcher slot 4,
// and three runners stand ready.
void newgame() {
    memset(&GameArea, 0, sizeof GameArea);
    LiveSplits = {};
    for (int32_t side = 0; side < GAME_SIDES; ++side) {
        ACTOR_SetSideSlot(actor(side, 9), side, BATTERSLOT);
        ACTOR_SetSideSlot(actor(side, 1), side, PITCHERSLOT);
        for (int32_t b = 0; b < 3; ++b) ACTOR_SetSideSlot(actor(side, 2 + b), side, 10 + b);
        GameArea.status.pitchermap[side][PITCHERSLOT] = PITCHERINDEX;
        GameArea.status.playercount[side] = GAME_ROSTER;
        GameArea.status.startpitcher[side] = PITCHERSLOT;
        GameArea.status.currentpitcher[side] = PITCHERSLOT;
    }
}

struct Situation {
    int32_t batterside;          // the pitcher is on the other side
    bool lefty;                  // the pitcher throws left
    uint8_t runners;             // bit 0 first, 1 second, 2 third
    uint8_t ballpark, lighting, strikes, allstar, hand;
    bool reliever;               // the fielding side's starter has left
    uint8_t gametype;
};

void situate(const Situation &s) {
    GameState &g = GameArea;
    int32_t fielding = 1 - s.batterside;
    g.roles.batter = GAME_ActorOffset(actor(s.batterside, 9));
    g.roles.pitcher = GAME_ActorOffset(actor(fielding, 1));
    PLAYERDB_SetCardField(&g.cards[fielding][PITCHERSLOT], 11, s.lefty);
    for (int32_t b = 0; b < 3; ++b)
        g.runners[b + 1] = s.runners >> b & 1 ? GAME_ActorOffset(actor(s.batterside, 2 + b)) : 0;
    g.status.battingside = uint8_t(s.batterside);
    g.status.ballpark = s.ballpark;
    g.status.strikes = s.strikes;
    g.status.battinghand = s.hand;
    g.status.currentpitcher[fielding] = int8_t(s.reliever ? 7 : PITCHERSLOT);
    GameSetupBlock.lighting = s.lighting;
    GameSetupBlock.allstar = s.allstar;
    GameSetupBlock.gametype = s.gametype;
}

// Rows of a mask: bit r for row r.
constexpr uint32_t rows(std::initializer_list<int32_t> list) {
    uint32_t m = 0;
    for (int32_t r : list) m |= 1u << r;
    return m;
}
}  // namespace

// A scripted sequence of plays. Each play takes one snapshot of the
// situation and books one batting and one pitching statistic; each lands in
// this game's record, in the season record in a season game and the playoff
// record in a playoff game, and in exactly the split rows whose conditions
// held when the snapshot was taken.
TEST(GameStatistics, ScriptedPlaysBookTheRightRecordsAndRows) {
    struct Play {
        const char *what;
        Situation s;
        int32_t batindex;
        uint32_t batrows;
        int32_t pitchindex;
        uint32_t pitchrows;
    } plays[] = {
        {"season single: runner on second, home batter, right-hander, grass, day, one strike",
         {0, false, 0b010, 0, 2, 1, 0, 0, false, GAMETYPE_SEASON},
         2, rows({0, 2, 3, 5, 6, 8}), 2, rows({15, 17, 20, 21, 23})},
        {"exhibition home run: loaded, visitor against a lefty, turf, night, two strikes, after the break",
         {1, true, 0b111, 2, 0, 2, 1, 1, false, GAMETYPE_EXHIBITION},
         5, rows({0, 1, 2, 4, 7}), 5, rows({15, 16, 17, 18, 19, 22})},
        {"playoff walk: bases empty, home batter, turf, day with clouds, the starter's win",
         {0, false, 0, 12, 3, 0, 0, 0, false, GAMETYPE_PLAYOFF},
         6, rows({0, 3, 6, 8}), 41, rows({9, 10, 13, 14})},
        {"season putout and a reliever's out: dusk, turf, after the break",
         {1, false, 0b100, 20, 4, 0, 1, 0, true, GAMETYPE_SEASON},
         21, rows({0}), 48, rows({9, 11})},
        {"All-Star double: only this game's record",
         {0, true, 0b001, 5, 2, 2, 0, 1, false, GAMETYPE_ALLSTAR},
         3, rows({0, 1, 3, 5, 6, 7, 8}), 3, rows({15, 16, 20, 21, 22, 23})},
    };
    newgame();
    for (const Play &p : plays) {
        situate(p.s);
        STATS_EvalSplits();
        // What changes after the snapshot does not reach this play's rows.
        GameArea.status.strikes = uint8_t(2 - p.s.strikes);
        GameSetupBlock.lighting = uint8_t(p.s.lighting ^ 2);
        const FieldActor *batter = GAME_Actor(GameArea.roles.batter), *pitcher = GAME_Actor(GameArea.roles.pitcher);
        STATS_AddBatting(batter, nullptr, p.batindex);
        STATS_AddPitching(pitcher, nullptr, p.pitchindex);

        int32_t also = p.s.gametype == GAMETYPE_SEASON ? GAMEREC_SEASON
                     : p.s.gametype == GAMETYPE_PLAYOFF ? GAMEREC_PLAYOFF : -1;
        int32_t fielding = 1 - p.s.batterside;
        const GameBattingSlot &bs = GameArea.batting[p.s.batterside][BATTERSLOT];
        const GamePitchingSlot &ps = GameArea.pitching[fielding][PITCHERINDEX];
        for (int32_t u = 0; u < 3; ++u) {
            bool booked = u == GAMEREC_GAME || u == also;
            if (p.batindex >= 19) {
                EXPECT_EQ(STATS_BattingStat(&bs.record[u], p.batindex, 0), booked ? 1u : 0u) << p.what << " sub " << u;
            } else {
                for (uint32_t r = 0; r <= 8; ++r)
                    EXPECT_EQ(STATS_BattingStat(&bs.record[u], p.batindex, r), booked && (p.batrows >> r & 1) ? 1u : 0u)
                        << p.what << " sub " << u << " row " << r;
            }
            uint32_t first = p.pitchindex >= 41 ? 9 : 15, last = p.pitchindex >= 41 ? 14 : 23;
            for (uint32_t r = first; r <= last; ++r)
                EXPECT_EQ(STATS_PitchingStat(&ps.record[u], p.pitchindex, r), booked && (p.pitchrows >> r & 1) ? 1u : 0u)
                    << p.what << " sub " << u << " row " << r;
        }
    }
    // Nothing reached the other side's pitcher slots or another batter.
    for (int32_t side = 0; side < GAME_SIDES; ++side)
        for (int32_t k = 0; k < GAME_PITCHERS; ++k)
            if (k != PITCHERINDEX) {
                static const GamePitchingSlot empty = {};
                EXPECT_EQ(memcmp(&GameArea.pitching[side][k], &empty, sizeof empty), 0) << side << " " << k;
            }
    EXPECT_EQ(STATS_BattingStat(&GameArea.batting[0][0].record[1], 2, 0), 0u);
    // The readers by side and slot: this game's singles of the home batter,
    // the home pitcher's home runs against through the line-up map, and a
    // pitching index asked with a batting row reads 0.
    EXPECT_EQ(STATS_GameStat(0, BATTERSLOT, GAMEREC_GAME, 2, 0), 1);
    EXPECT_EQ(STATS_GameStat(0, PITCHERSLOT, GAMEREC_GAME, 5, 15), 1);
    EXPECT_EQ(STATS_GameStat(1, PITCHERSLOT, GAMEREC_GAME, 48, 0), 0);
    EXPECT_EQ(STATS_GameStat(0, PITCHERSLOT, GAMEREC_GAME, 48, 9), 1);
    EXPECT_EQ(STATS_TeamTotal(0, GAMEREC_GAME, 48, 9), 1);
    EXPECT_EQ(STATS_TeamTotal(0, GAMEREC_GAME, 3, 0), 1);
    EXPECT_EQ(STATS_GameStat(0, BATTERSLOT, 3, 2, 0), 0);   // no fourth record
}

// The split conditions with the actors missing, the negations, and codes
// without a meaning.
TEST(GameStatistics, SplitConditions) {
    newgame();
    situate({0, false, 0, 0, 2, 0, 0, 0, false, GAMETYPE_EXHIBITION});
    constexpr uint32_t NOT = SPLIT_COMPLEMENT;
    struct Case { const char *what; uint32_t pitcher, batter; uint32_t code; int32_t holds; } cases[] = {
        {"home: no batter, visiting pitcher", 1, 2, 3, 1},
        {"home: no batter, home pitcher", 0, 2, 3, 0},
        {"away: no batter, home pitcher", 0, 2, 3 | NOT, 1},
        {"home: the batter's side before the pitcher's", 0, 1, 3, 0},
        {"pitcher home: neither actor", 2, 2, 11, 0},
        {"pitcher away: neither actor", 2, 2, 11 | NOT, 0},
        {"pitcher home: no pitcher, visiting batter", 2, 1, 18, 1},
        {"vs left with no pitcher", 2, 1, 1, 0},
        {"vs right with no pitcher", 2, 1, 1 | NOT, 0},
        {"totals", 2, 2, 15, 1},
        {"not the totals", 2, 2, 9 | NOT, 0},
        {"not with runners in scoring position", 2, 2, 2 | NOT, 0},
        {"code 24", 2, 2, 24, 0},
        {"code 24 negated", 2, 2, 24 | NOT, 0},
    };
    // pitcher/batter: 0 a home actor, 1 a visiting one, 2 none
    for (auto c : cases) {
        GameArea.roles.pitcher = c.pitcher == 2 ? 0 : GAME_ActorOffset(actor(int32_t(c.pitcher), 1));
        GameArea.roles.batter = c.batter == 2 ? 0 : GAME_ActorOffset(actor(int32_t(c.batter), 9));
        EXPECT_EQ(STATS_SplitCondition(c.code), c.holds) << c.what;
    }
    // An offset that names no field actor counts as no actor.
    GameArea.roles.pitcher = GAME_ActorOffset(actor(1, 1)) + 4;
    GameArea.roles.batter = 0;
    EXPECT_EQ(STATS_SplitCondition(3), 0);
    GameArea.status.ballpark = 200;
    EXPECT_EQ(STATS_SplitCondition(5), 0);
    EXPECT_EQ(STATS_SplitCondition(5 | NOT), 0);

    // The starter split evaluated for either side.
    GameArea.status.battingside = 1;
    GameArea.status.currentpitcher[0] = 5;
    STATS_EvalSplits();
    EXPECT_EQ(STATS_SplitActive(SPLIT_STARTER), 0);
    STATS_EvalStarterSplit(0);
    EXPECT_EQ(STATS_SplitActive(SPLIT_STARTER), 1);
    EXPECT_EQ(GameArea.status.battingside, 1);

    // The snapshot holds until it is dropped; the next count then takes a
    // new one (a new game, a new pitch, a resumed save).
    GameArea.status.strikes = 2;
    STATS_EvalSplits();
    GameArea.status.strikes = 0;
    EXPECT_EQ(STATS_SplitActive(SPLIT_TWOSTRIKES), 1);
    STATS_ForgetSplits();
    EXPECT_EQ(STATS_SplitActive(SPLIT_TWOSTRIKES), 0);
    GameArea.status.strikes = 2;
    EXPECT_EQ(STATS_SplitActive(SPLIT_TWOSTRIKES), 0);
}

// Appearances count a game once; a taken-back count stops at 0 and a count
// at the field's maximum stays there.
TEST(GameStatistics, AppearancesAndLimits) {
    newgame();
    situate({0, false, 0, 0, 2, 0, 0, 0, false, GAMETYPE_SEASON});
    STATS_EvalSplits();
    const FieldActor *batter = actor(0, 9);
    EXPECT_EQ(STATS_CountAppearance(batter), 0);
    EXPECT_EQ(STATS_CountAppearance(batter), 1);
    EXPECT_EQ(STATS_HasAppeared(0, BATTERSLOT), 1);
    EXPECT_EQ(STATS_GameStat(0, BATTERSLOT, GAMEREC_GAME, 0, 0), 1);
    EXPECT_EQ(STATS_GameStat(0, BATTERSLOT, GAMEREC_SEASON, 0, 0), 1);
    STATS_ClearAppearance(0, BATTERSLOT);
    EXPECT_EQ(STATS_HasAppeared(0, BATTERSLOT), 0);

    BattingRecord &r = GameArea.batting[0][BATTERSLOT].record[GAMEREC_GAME];
    STATS_AddBattingSplits(&r, 7, -1);
    EXPECT_EQ(STATS_BattingStat(&r, 7, 0), 0u);
    uint32_t max = (1u << STATS_FieldWidth(7)) - 1;
    STATS_SetBattingRow(&r, 7, max, 0);
    STATS_AddBattingSplits(&r, 7, 1);
    EXPECT_EQ(STATS_BattingStat(&r, 7, 0), max);

    // A slot given without an actor; a pitcher whose line-up map entry is
    // out of range books nothing.
    GameBattingSlot loose = {};
    STATS_AddBatting(nullptr, &loose, 2);
    EXPECT_EQ(STATS_BattingStat(&loose.record[GAMEREC_GAME], 2, 0), 1u);
    EXPECT_EQ(STATS_BattingStat(&loose.record[GAMEREC_SEASON], 2, 0), 1u);
    GameArea.status.pitchermap[1][PITCHERSLOT] = 18;
    GamePitchingTable before;
    memcpy(&before, &GameArea.pitching, sizeof before);
    STATS_AddPitching(actor(1, 1), nullptr, 2);
    EXPECT_EQ(memcmp(&before, &GameArea.pitching, sizeof before), 0);
}

TEST(GameStatistics, RatesAndTheirText) {
    struct Avg { int64_t n, d; int32_t value; const char *text; } avgs[] = {
        {1, 3, 333, ".333"}, {3, 3, 1000, "1.00"}, {5, 0, 0, "-"}, {0, 4, 0, ".000"}, {7, 2, 3500, "3.50"},
        {3000000000LL, 4000000000LL, 750, ".750"},   // team sums past 31 bits
    };
    for (auto a : avgs) {
        char text[16];
        EXPECT_EQ(STATS_FormatAverage(a.n, a.d, text), a.value) << a.n << "/" << a.d;
        EXPECT_STREQ(text, a.text);
    }
    EXPECT_EQ(STATS_FormatAverage(1, 3, nullptr), 333);
    struct Rate { int64_t n, d; int32_t value; const char *text; } rates[] = {
        {81, 9, 9 << 16, "9.00"}, {100, 3, 2184533, "33.3"}, {5000, 3, 109226666, "1666"}, {27, 0, 0, "-"},
        {54000, 18000, 3 << 16, "3.00"},   // a team's earned runs x 27 past 32767
        {1, 3, 21845, "0.33"},
    };
    for (auto r : rates) {
        char text[16];
        EXPECT_EQ(STATS_FormatRate(r.n, r.d, text), r.value) << r.n << "/" << r.d;
        EXPECT_STREQ(text, r.text);
    }

    // The player rates read the right indices.
    newgame();
    situate({0, false, 0, 0, 2, 0, 0, 0, false, GAMETYPE_EXHIBITION});
    STATS_EvalSplits();
    const FieldActor *batter = actor(0, 9), *pitcher = actor(1, 1);
    for (int32_t index : {1, 1, 1, 1, 1, 2, 5})   // five at-bats: a single, a home run, three outs
        STATS_AddBatting(batter, nullptr, index);
    for (int32_t index : {48, 48, 48, 49}) STATS_AddPitching(pitcher, nullptr, index);
    char text[16];
    EXPECT_EQ(STATS_BattingAverage(0, BATTERSLOT, text, GAMEREC_GAME, 0), 400);
    EXPECT_STREQ(text, ".400");
    EXPECT_EQ(STATS_Slugging(0, BATTERSLOT, text, GAMEREC_GAME, 0), 1000);
    EXPECT_EQ(STATS_HitsForAtBats(batter, text), 5);
    EXPECT_STREQ(text, "2-5");
    EXPECT_EQ(STATS_Era(1, PITCHERSLOT, text, GAMEREC_GAME, 9), 9 << 16);
    EXPECT_STREQ(text, "9.00");
    EXPECT_EQ(STATS_WinRate(1, PITCHERSLOT, text, GAMEREC_GAME, 9), 0);
    EXPECT_STREQ(text, "-");
}

namespace {
// A ball position whose angle from the first-base line is exactly the
// angle: the angle grows with y = -x at a fixed z in front of the plate, and
// falls with z at a fixed y towards third base.
bool pointat(int32_t angle, int32_t *x, int32_t *z) {
    bool alongy = angle < 0x3000;
    int32_t lo = -(1 << 23), hi = 1 << 23;
    auto at = [&](int32_t v) { return alongy ? angatan2(v, 1 << 20) : -angatan2(1 << 20, v); };
    int32_t want = alongy ? angle : -angle;
    while (lo < hi) {   // the first v whose angle reaches the one wanted
        int32_t mid = lo + (hi - lo) / 2;
        if (at(mid) < want) lo = mid + 1; else hi = mid;
    }
    *x = alongy ? -lo : -(1 << 20);
    *z = alongy ? 1 << 20 : lo;
    return at(lo) == want;
}
}  // namespace

// The spray chart: the sector by the ball's angle (left from 0x2AAA, centre
// from 0x1555), fly balls and home runs in their own columns, once a pitch.
TEST(GameStatistics, SprayChart) {
    struct Case { int32_t angle; uint8_t kind, homerun; int32_t index; } cases[] = {
        {0x2AAA, 0, 0, 27}, {0x2AA9, 0, 0, 28}, {0x1555, 1, 0, 31}, {0x1554, 4, 0, 32},
        {0x4000, 2, 1, 33}, {0, 0, 0, 29}, {0x3000, 1, 1, 33}, {-0x100, 0, 0, -1}, {0x4100, 0, 0, -1},
    };
    for (auto c : cases) {
        newgame();
        situate({0, false, 0, 0, 2, 0, 0, 0, false, GAMETYPE_EXHIBITION});
        STATS_EvalSplits();
        ASSERT_TRUE(pointat(c.angle, &GameArea.ball.precise[0], &GameArea.ball.precise[2])) << std::hex << c.angle;
        GameArea.ball.kind = 1;
        GameArea.status.battedkind = c.kind;
        GameArea.status.homerun = c.homerun;
        STATS_CountBallInPlay();
        STATS_CountBallInPlay();
        for (int32_t index = 27; index <= 35; ++index)
            EXPECT_EQ(STATS_GameStat(0, BATTERSLOT, GAMEREC_GAME, index, 0), index == c.index ? 1 : 0)
                << std::hex << c.angle << " " << std::dec << index;
        EXPECT_EQ(GameArea.status.directioncounted, c.index >= 0 ? 1 : 0);
    }
    newgame();
    GameArea.ball.kind = 2;
    GameArea.ball.precise[2] = 1 << 20;
    STATS_CountBallInPlay();
    EXPECT_EQ(GameArea.status.directioncounted, 0);
}
