// The pitch and the call: the strike-zone cell, the pitcher's fatigue and
// speed range, the contact's kinds and headings, and the calls through the
// states (ball four, strike three, a foul with two strikes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ballgame/actors.h"
#include "ballgame/atbat.h"
#include "ballgame/ball.h"
#include "ballgame/batting.h"
#include "ballgame/eventlog.h"
#include "ballgame/gamestate.h"
#include "ballgame/pitchcall.h"
#include "ballgame/playstate.h"
#include "ballgame/random.h"
#include "ballgame/services.h"
#include "ballgame/tossedbat.h"
#include "ballgame/tuning.h"
#include "audio/gamesound.h"
#include <cstdlib>
#include "data/nvram.h"
#include "data/playerdb.h"
#include "datatool.h"

namespace {

struct PitchCallTest : ::testing::Test {
    std::array<uint32_t, 6> savedrandom = GameRandomState;
    void SetUp() override {
        memset(&GameArea, 0, sizeof GameArea);
        GAME_SetServices(nullptr);
        const int16_t zone[6] = {69, 32, -16, 16, 48, -16};
        memcpy(GameArea.status.zone, zone, sizeof zone);
    }
    void TearDown() override {
        GameRandomState = savedrandom;
        memset(&GameArea, 0, sizeof GameArea);
    }
    // A plate point at lateral u (x = z = u / sqrt 2) and height y.
    static void plate(int32_t u, int32_t y) {
        int32_t x = u * 46341 / 65536;
        GameArea.ball.plate[0] = x;
        GameArea.ball.plate[2] = x;
        GameArea.ball.plate[1] = y;
    }
};

TEST_F(PitchCallTest, StrikeZoneCellColumnsAndRowsClampToTheZone) {
    struct Case { int32_t u, y; uint8_t cell; } cases[] = {
        {-16, 32, 0x00},    // the low inside corner
        {15, 68, 0xFF},     // the far high corner
        {-200, -50, 0x00},  // far outside clamps to the corner
        {300, 400, 0xFF},
        {0, 50, 0x77},      // the middle
    };
    for (const Case &c : cases) {
        plate(c.u, c.y);
        uint8_t got = PLAY_StrikeZoneCell();
        // The plate point goes through the 1/sqrt 2 scale twice: allow a unit.
        EXPECT_NEAR(got >> 4, c.cell >> 4, 1) << c.u << "," << c.y;
        EXPECT_NEAR(got & 15, c.cell & 15, 1) << c.u << "," << c.y;
    }
    // A zone of no width or height answers without dividing by zero.
    GameArea.status.zone[3] = GameArea.status.zone[2];
    GameArea.status.zone[0] = GameArea.status.zone[1];
    plate(0, 50);
    EXPECT_EQ(PLAY_StrikeZoneCell(), 0x00);
}

TEST_F(PitchCallTest, FatigueFromEnergyAndStaminaWithoutDividingByZero) {
    PitchingCard card = {};
    card.role = uint32_t(99) << 12;   // stamina 99
    card.energy = 255;
    EXPECT_GT(ATBAT_FatigueFactor(&card), 60000);
    EXPECT_LE(ATBAT_FatigueFactor(&card), 65536);
    card.energy = 0;
    int32_t spent = ATBAT_FatigueFactor(&card);
    EXPECT_NEAR(spent, 65536 - 59650, 400);   // 1 - 0.97^3
    card.role = 0;                           // stamina 0
    card.energy = 100;
    EXPECT_EQ(ATBAT_FatigueFactor(&card), 0);
    EXPECT_EQ(ATBAT_FatigueFactor(nullptr), 65536);
    // A tired arm throws slower; the range stays a range of real speeds.
    card.role = uint32_t(99) << 12;
    int32_t lo, hi, tlo, thi;
    card.energy = 255;
    ATBAT_PitchSpeedRange(&card, 0, &lo, &hi);
    card.energy = 0;
    ATBAT_PitchSpeedRange(&card, 0, &tlo, &thi);
    EXPECT_LE(lo, hi);
    EXPECT_LT(thi, hi);
    EXPECT_GE(tlo, 50);
    EXPECT_LE(hi, 120);
}

TEST_F(PitchCallTest, WarmUpAndMomentumMoveTheSpeedRange) {
    PitchingCard card = {};
    card.mask = 1;
    card.ratinga[0] = 80;
    card.ratingb[0] = 80;   // lowest
    card.ratingc[0] = 90;   // top
    card.role = uint32_t(99) << 12;
    card.energy = 252;      // his scaled stamina: fresh
    struct Case { uint32_t warm; int8_t momentum; uint32_t skill; int32_t lo, hi; } cases[] = {
        {7, 0, 0, 88, 99},     // warm: the card plus a tenth
        {31, 0, 0, 88, 99},
        {0, 0, 0, 78, 88},     // cold: a tenth off first (whole miles an hour, truncated)
        {7, 30, 2, 99, 99},    // on a roll at skill 2: the top speed every pitch
        {7, 60, 2, 99, 104},   // and beyond it
        {7, 60, 0, 88, 99},    // momentum counts at skills 0 and 1 only for a person
        {7, -60, 2, 88, 99},   // the other side's momentum does nothing for this one
    };
    for (const Case &c : cases) {
        card.role = (card.role & ~(0x1Fu << 2)) | c.warm << 2;
        GameArea.status.momentum = c.momentum;
        GameArea.status.battingside = 1;   // side 0 pitches
        GameSetupBlock.options = (GameSetupBlock.options & ~(3u << 11)) | c.skill << 11;
        int32_t lo, hi;
        ATBAT_PitchSpeedRange(&card, 0, &lo, &hi);
        EXPECT_NEAR(lo, c.lo, 1) << c.warm << " " << int(c.momentum);
        EXPECT_NEAR(hi, c.hi, 1) << c.warm << " " << int(c.momentum);
        EXPECT_LE(lo, hi);
    }
    GameSetupBlock.options &= ~(3u << 11);
}

// The generated league's pitches come at the speeds of their kind: a fresh,
// warmed-up arm throws his fastball in the 90s, his other pitches in the 70s
// and 80s, a knuckleball slower. The first generated cards drew each speed
// anywhere in 20..99, the lowest above the top as often as below it, and
// most pitches came in at the 60 mph floor, 64 or 65 mph once thrown.
TEST_F(PitchCallTest, GeneratedPitchersThrowAtTheSpeedsOfTheirPitches) {
    ToolBytes players = GEN_PlayerFile(1998);
    ASSERT_EQ(PLAYERDB_LoadBuffer(players.data(), uint32_t(players.size())), 1) << PLAYERDB_Error;
    // By pitch type: the slowest and the fastest mph any pitcher throws it
    // at, and the band the league's mean falls in.
    struct Band { int32_t slowest, fastest, meanlo, meanhi; } bands[8] = {
        {82, 101, 90, 95},   // the fastball
        {71, 86, 76, 82}, {66, 84, 71, 78}, {60, 79, 65, 72}, {75, 90, 80, 86},
        {78, 93, 83, 89}, {67, 85, 72, 79}, {78, 94, 83, 89},
    };
    double sum[8] = {};
    int32_t count[8] = {}, slowest[8], fastest[8];
    for (int32_t t = 0; t < 8; ++t) slowest[t] = 999, fastest[t] = 0;
    for (int32_t id = 0; id < PLAYERDB_LongCount(); ++id) {
        PitchingCard card = {};
        PLAYERDB_BuildPitchingCard(&card, PLAYERDB_Record(id));
        card.energy = uint8_t(PLAYERDB_PitchCardField(&card, 53) * 255 / 99);   // fresh
        card.role = (card.role & ~(0x1Fu << 2)) | 7u << 2;                      // warm
        EXPECT_TRUE(card.mask & 1) << id << " throws no fastball";
        for (int32_t t = 0; t < 8; ++t) {
            if (!(card.mask >> t & 1)) continue;
            EXPECT_LE(PLAYERDB_SlotRatingB(&card, t), PLAYERDB_SlotRatingC(&card, t)) << id << " type " << t;
            int32_t lo, hi;
            ATBAT_PitchSpeedRange(&card, t, &lo, &hi);
            slowest[t] = std::min(slowest[t], lo);
            fastest[t] = std::max(fastest[t], hi);
            sum[t] += (lo + hi) / 2.0;
            ++count[t];
        }
    }
    for (int32_t t = 0; t < 8; ++t) {
        ASSERT_GT(count[t], 10) << "type " << t;
        double mean = sum[t] / count[t];
        EXPECT_GE(slowest[t], bands[t].slowest) << "type " << t;
        EXPECT_LE(fastest[t], bands[t].fastest) << "type " << t;
        EXPECT_TRUE(mean >= bands[t].meanlo && mean <= bands[t].meanhi) << "type " << t << " mean " << mean;
    }
    // Slower pitches are slower than the same league's fastballs.
    for (int32_t t = 1; t < 8; ++t) EXPECT_LT(sum[t] / count[t], sum[0] / count[0] - 3) << "type " << t;
    PLAYERDB_Free();
}

// The pitcher map has an entry for every roster slot (0 for a position
// player): a centre fielder sent to the mound once pitched with the first
// pitcher's card, spent and cold, at 50 mph far from the plate, and walked
// every batter for ever. He pitches with no card; a pitcher with his own.
TEST_F(PitchCallTest, APositionPlayerOnTheMoundPitchesWithNoCard) {
    GameState &g = GameArea;
    g.status.playercount[0] = 10;
    g.status.battingside = 1;
    PitchingCard &spent = g.pitchingcards[0][0];
    spent.mask = 1;
    spent.ratinga[0] = 90;
    spent.role = uint32_t(80) << 12;   // stamina 80, warm-up 0
    spent.energy = 0;
    g.status.pitchermap[0][3] = 0;
    PLAYERDB_SetCardField(&g.cards[0][3], 9, 8);
    FieldActor &mound = g.actors[1];
    ACTOR_SetSideSlot(&mound, 0, 3);
    g.roles.pitcher = GAME_ActorOffset(&mound);
    EXPECT_EQ(ATBAT_PitcherCard(), nullptr);
    EXPECT_EQ(ATBAT_PitchRatingAt(0, 3, 0), 0);
    int32_t lo, hi;
    ATBAT_PitchSpeedRange(ATBAT_PitcherCard(), 0, &lo, &hi);
    EXPECT_EQ(lo, 82);   // a lob: 75 plus the game's tenth
    EXPECT_EQ(hi, 82);
    PLAYERDB_SetCardField(&g.cards[0][3], 9, 1);   // a pitcher by his card has his own
    EXPECT_EQ(ATBAT_PitcherCard(), &spent);
    EXPECT_GT(ATBAT_PitchRatingAt(0, 3, 0), 0);
}

TEST_F(PitchCallTest, AimCellsOrdersAndTheExpectedSpeed) {
    // At 3-0 on skill 2 the aim is inside with probability 9/17, else one
    // of five listed cells by the batter's hand; at other counts inside.
    for (int32_t lefty = 0; lefty < 2; ++lefty) {
        int32_t inside = 0, n = 3400;
        for (int32_t k = 0; k < n; ++k) {
            int32_t cell = ATBAT_AimCell(3, 0, lefty, 0, 2);
            if (cell < 9) ++inside;
            else if (lefty) EXPECT_TRUE(cell == 9 || (cell >= 13 && cell <= 16)) << cell;
            else EXPECT_TRUE(cell >= 9 && cell <= 13) << cell;
        }
        EXPECT_NEAR(inside, n * 9 / 17, 120);
    }
    // At other counts (or skills) the tuned share goes well outside the
    // zone, to any of the eight outer cells; the rest inside.
    int32_t outside = 0, outer[8] = {};
    const int32_t n = 4000;
    for (int32_t k = 0; k < n / 2; ++k)
        for (int32_t cell : {ATBAT_AimCell(3, 0, 0, 0, 1), ATBAT_AimCell(3, 2, 0, 0, 2)}) {
            ASSERT_GE(cell, 0);
            ASSERT_LE(cell, 16);
            if (cell >= 9) ++outside, ++outer[cell - 9];
        }
    EXPECT_NEAR(outside, int64_t(n) * BallTune.aimoutside / 32768, 120);
    for (int32_t c : outer) EXPECT_GT(c, outside / 16);
    struct Point { int32_t cell, x, y; } points[] = {
        {0, 0, 16}, {2, 11, 0}, {4, 0, -16}, {8, 0, 0}, {9, 0, 36}, {13, 0, -36}, {15, -24, 0}, {10, 16, 25},
    };
    for (const Point &p : points) {
        int32_t x, y;
        ATBAT_AimPoint(p.cell, &x, &y);
        EXPECT_NEAR(x, p.x, 1) << p.cell;
        EXPECT_NEAR(y, p.y, 1) << p.cell;
    }
    // A pitch-out is one pitch; an intentional walk is every pitch of it.
    GameArea.pitchorder = 5;
    ATBAT_ChoosePitch();
    EXPECT_EQ(GameArea.status.nextpitch, 8);
    EXPECT_EQ(GameArea.pitchorder, 0);
    GameArea.pitchorder = 7;
    ATBAT_ChoosePitch();
    ATBAT_ChoosePitch();
    EXPECT_EQ(GameArea.status.nextpitch, 8);
    EXPECT_EQ(GameArea.pitchorder, 7);
    GameArea.pitchorder = 0;
    ATBAT_ChoosePitch();
    EXPECT_LT(GameArea.status.nextpitch, 8);   // a pitcher who throws nothing throws the first of the list
    EXPECT_GE(GameArea.timing.effort, 0);
    EXPECT_LT(GameArea.timing.effort, 65536);
    // The batters expect 85 until a pitch is seen, then a running mean.
    ATBAT_ClearSpeeds();
    EXPECT_EQ(ATBAT_ExpectedSpeed(0), 85);
    ATBAT_RememberSpeed(90, 0);
    EXPECT_EQ(ATBAT_ExpectedSpeed(0), 90);
    ATBAT_RememberSpeed(80, 0);
    EXPECT_EQ(ATBAT_ExpectedSpeed(0), 88);   // 0.8 of the old at skill 0
    EXPECT_EQ(ATBAT_ExpectedSpeed(1), 85);
}

TEST_F(PitchCallTest, ContactKindsFollowTheAimAndTheVerticalSampleAndTimingSendsTheBallRound) {
    GameArea.status.battinghand = 0;
    // By the vertical aim (1 up, 2 level, 3 down): the sample inside its
    // window gives the aimed kind, below or above it the neighbours.
    struct Case { uint8_t aim; int32_t vertical; uint8_t kind; } cases[] = {
        {2, 32768, BATTED_LINE}, {2, 2000, BATTED_GROUND}, {2, 64000, BATTED_POPUP},
        {1, 32768, BATTED_FLY},  {1, 2000, BATTED_CHOPPER}, {1, 64000, BATTED_POPUP},
        {3, 32768, BATTED_GROUND}, {3, 2000, BATTED_CHOPPER}, {3, 64000, BATTED_LINE},
    };
    for (const Case &c : cases) {
        GameArea.timing.swing.verticalaim = c.aim;
        BattingSamples = {32768, c.vertical, 32768, 0, 0};
        int32_t speed, heading, elevation;
        EXPECT_EQ(BATTING_Contact(&speed, &heading, &elevation), c.kind) << int(c.aim) << " " << c.vertical;
        EXPECT_GT(speed, 0);
        EXPECT_LE(speed, 55);
        if (c.kind == BATTED_LINE && c.vertical == 32768) {
            EXPECT_GE(int16_t(elevation), 0);
            EXPECT_LE(int16_t(elevation), 4004);
            EXPECT_GE(speed, 20);
        }
        if (c.kind == BATTED_FLY) {
            EXPECT_GE(speed, 25);
        }
        // Perfect timing: a right-handed batter to left-centre (55 degrees), within the control spread.
        EXPECT_NEAR(heading, 10012, 8 * 273) << c.vertical;
    }
    GameArea.timing.swing.verticalaim = 2;
    GameArea.status.battinghand = 1;
    BattingSamples = {32768, 32768, 32768, 0, 0};
    int32_t speed, heading, elevation;
    BATTING_Contact(&speed, &heading, &elevation);
    EXPECT_NEAR(heading, 6371, 8 * 273);
    // Fully early pulls a right-handed batter's ball 115 degrees further round: foul.
    GameArea.status.battinghand = 0;
    BattingSamples = {32768, 32768, 65535, 65536, 0};
    BATTING_Contact(&speed, &heading, &elevation);
    EXPECT_NEAR(heading, 10012 + 20935, 8 * 273 + 2);
    // An open stance sends it up to 35 degrees further round.
    BattingSamples = {32768, 32768, 32768, 0, 0};
    GameArea.timing.swing.stanceangle = 100;
    BATTING_Contact(&speed, &heading, &elevation);
    EXPECT_NEAR(heading, 10012 + 6371, 8 * 273 + 2);
    GameArea.timing.swing.stanceangle = 0;
    // A bunt pushed down rolls at a fifth of the bunt speed, never below 3,
    // toward the lateral aim.
    GameArea.timing.swing.kind = 3;
    GameArea.timing.swing.verticalaim = 3;
    GameArea.timing.swing.lateralaim = 1;
    GameArea.timing.pitchMph = 90;
    for (int32_t k = 0; k < 20; ++k) {
        EXPECT_EQ(BATTING_Contact(&speed, &heading, &elevation), BATTED_BUNT);
        EXPECT_EQ(speed, 3);   // (90 / 12 + 0..5) / 5 is at most 2
        EXPECT_NEAR(int16_t(heading), 2048, (9 - 4) * 728 / 2 + 1820 + 1);
    }
    GameArea.timing.swing.kind = 1;
    // A forced fly is consumed.
    GameArea.timing.tickCommand = 3;
    EXPECT_EQ(BATTING_Contact(&speed, &heading, &elevation), BATTED_FLY);
    EXPECT_EQ(elevation, 8192);
    EXPECT_GE(speed, 60);
    EXPECT_EQ(GameArea.timing.tickCommand, 0u);
}

TEST_F(PitchCallTest, CallsCountBallsStrikesAndEndTheAtBat) {
    PLAY_InstallStates();
    GameStatus &s = GameArea.status;
    GameArea.status.outs = 0;
    // Ball four goes to the walk.
    s.balls = 3;
    PLAY_Go(PS_CALLBALL);
    PLAY_RunState();
    EXPECT_EQ(s.balls, 4);
    EXPECT_EQ(GameArea.playstate, PS_BALLFOUR);
    // Strike three swinging is an out; the tick command 2 makes it strike three at once.
    s.strikes = 0;
    s.swing = 1;
    s.atbatover = 0;
    GameArea.timing.tickCommand = 2;
    PLAY_Go(PS_CALLSTRIKE);
    PLAY_RunState();
    EXPECT_EQ(s.strikes, 3);
    EXPECT_EQ(s.strikeout, 1);
    EXPECT_EQ(s.outs, 1);
    EXPECT_EQ(GameArea.playstate, PS_AFTERCALL);
    // The play ends and is scored: the at-bat is over.
    for (int32_t t = 0; t < 2000 && GameArea.playstate != PS_NEXTPITCH; ++t) PLAY_RunState();
    EXPECT_EQ(GameArea.playstate, PS_NEXTPITCH);
    EXPECT_EQ(s.atbatover, 1);
    int32_t data;
    EXPECT_EQ(EVENTLOG_Last(&data), EVT_STRUCKSWINGING);
}

// The director's scripts the calls start: strike three (not with a runner
// going), a hit batter (with whether the bases are loaded), a throw to a base
// before the pitch; the pre-pitch state ends whatever still runs.
std::vector<std::string> Started;
TEST_F(PitchCallTest, CallsStartTheDirectorsScripts) {
    PLAY_InstallStates();
    GameServices services = {};
    services.replaydirstart = [](int32_t n) { Started.push_back("start " + std::to_string(n)); };
    services.replaydirstartat = [](int32_t n, int32_t a, int32_t) {
        Started.push_back("startat " + std::to_string(n) + " " + std::to_string(a));
    };
    services.replaydirrun = [] { Started.push_back("run"); };
    GAME_SetServices(&services);
    GameStatus &s = GameArea.status;
    struct Case { const char *what; void (*set)(); int32_t state; std::vector<std::string> want; } cases[] = {
        {"strike three", [] { GameArea.status.strikes = 2; }, PS_CALLSTRIKE, {"start 7"}},
        {"strike three with a steal", [] { GameArea.status.strikes = 2, GameArea.actorplay.stealflags[1] = 1; },
         PS_CALLSTRIKE, {}},
        {"strike one", [] { GameArea.status.strikes = 0; }, PS_CALLSTRIKE, {}},
        {"a throw to second", [] { GameArea.status.runnerselection = 2; }, PS_PICKOFF, {"start 63"}},
    };
    for (const Case &c : cases) {
        memset(&GameArea.actorplay, 0, sizeof GameArea.actorplay);
        s.pitchwait = 0;
        Started.clear();
        c.set();
        PLAY_Go(c.state);
        PLAY_RunState();
        EXPECT_EQ(Started, c.want) << c.what;
    }
    Started.clear();
    s.hitbypitch = 1;
    PLAY_CallReaction();
    s.hitbypitch = 0;
    EXPECT_EQ(Started, (std::vector<std::string>{"startat 57 0"}));
    Started.clear();
    PLAY_Go(PS_PREPITCH);
    PLAY_RunState();
    ASSERT_GE(Started.size(), 2u);
    EXPECT_EQ(Started[0], "start 1");
    EXPECT_EQ(Started[1], "run");
    GAME_SetServices(nullptr);
}

}  // namespace

namespace {

TEST(TossedBat, ADroppedBatFallsBouncesRestsAndGoes) {
    auto savedrandom = GameRandomState;
    memset(&GameArea, 0, sizeof GameArea);
    BAT_TossClear();
    FieldActor &batter = GameArea.actors[3];
    batter.anim.pos[1] = 48;   // no skeleton: the bat joint is the figure's point
    // Not holding the bat: no toss.
    BAT_TossStart(&batter);
    EXPECT_EQ(BAT_Record().state, 0);
    batter.anim.animFlags |= 0x40;
    BAT_TossStart(&batter);
    ASSERT_EQ(BAT_Record().state, 1);
    EXPECT_EQ(BAT_TossActor(), &batter);
    int32_t ticks = 0;
    while (BAT_Record().state == 1 && ticks < 10) BAT_TossUpdate(), ++ticks;
    EXPECT_EQ(ticks, 4);   // released after 4 ticks of an unmoving hand
    EXPECT_EQ(BAT_TossFlying(), 1);
    uint32_t clatters = SOUND_EntryCount;
    int32_t fallen = 0;
    while (BAT_Record().rest == 0 && fallen < 2000) BAT_TossUpdate(), ++fallen;
    EXPECT_LT(fallen, 2000) << "the bat never came to rest";
    EXPECT_GT(SOUND_EntryCount, clatters);
    EXPECT_EQ(BAT_Record().pos[1], 0);
    int32_t tip[3];
    BAT_TossPoint(tip);
    EXPECT_NEAR(std::abs(tip[0] - (BAT_Record().pos[0] >> 16)), 32, 1);
    for (int32_t k = 0; k < 179; ++k) BAT_TossUpdate();   // three seconds at rest
    EXPECT_EQ(BAT_Record().state, 2);
    BAT_TossUpdate();
    EXPECT_EQ(BAT_Record().state, 0);
    // A new toss waits for the last to end; clearing ends it.
    BAT_TossStart(&batter);
    EXPECT_EQ(BAT_Record().state, 1);
    BAT_TossClear();
    EXPECT_EQ(BAT_Record().state, 0);
    memset(&GameArea, 0, sizeof GameArea);
    GameRandomState = savedrandom;
}

}  // namespace

TEST_F(PitchCallTest, ContactSamplesGiveBattedBallsOfEveryKindAtTheirDistances) {
    // A level-swinging batter of middling ratings against a 90 mph pitch,
    // met at the middle of every window with perfect timing: the aim alone
    // chooses the kind, and the ball carries as far as that kind should.
    BALL_SetParkPhysics(0, 2);
    GameArea.status.battinghand = 0;
    GameArea.timing.pitchMph = 90;
    struct Case { uint8_t aim; uint8_t kind; int32_t nearft, farft; } cases[] = {
        {1, BATTED_FLY, 200, 420},      // a fly ball to the outfield
        {2, BATTED_LINE, 80, 380},      // a line drive over the infield
        {3, BATTED_GROUND, 0, 45},      // a grounder: first bounce in the infield grass
        {4, BATTED_POPUP, 0, 200},      // a pop-up comes down near the infield
        {6, BATTED_CHOPPER, 0, 15},     // a chopper is driven into the ground
    };
    const std::array<uint32_t, 6> seed = GameRandomState;
    for (const Case &c : cases) {
        for (int32_t k = 0; k < 8; ++k) {
            memset(&GameArea.ball, 0, sizeof GameArea.ball);
            GameArea.ball.pos[1] = 40;
            GameArea.timing.swing.kind = 1;
            GameArea.timing.swing.verticalaim = c.aim;
            BattingSamples = {32768, 32768, 32768, 0, 0};
            BATTING_ContactLaunch();
            EXPECT_EQ(GameArea.status.contactkind, c.kind) << int(c.aim);
            int32_t feet = GameArea.ball.distance / 16;
            EXPECT_GE(feet, c.nearft) << int(c.aim) << " try " << k;
            EXPECT_LE(feet, c.farft) << int(c.aim) << " try " << k;
        }
    }
    // The contact gives the ball its own spin: a fly keeps backspin that
    // lifts it, whatever spin the pitch had brought to the plate (the
    // pitch's spin, reversed by the bat, would make it dive).
    auto fly = [&](int32_t pitchspin) {
        GameRandomState = seed;
        memset(&GameArea.ball, 0, sizeof GameArea.ball);
        GameArea.ball.pos[1] = 40;
        GameArea.ball.spin[0] = GameArea.ball.spin[2] = pitchspin;
        GameArea.timing.swing.kind = 1;
        GameArea.timing.swing.verticalaim = 1;
        BattingSamples = {32768, 32768, 32768, 0, 0};
        BATTING_ContactLaunch();
        return int32_t(GameArea.ball.distance);
    };
    int32_t clean = fly(0);
    EXPECT_EQ(fly(3000 << 16), clean);
    EXPECT_EQ(fly(-3000 << 16), clean);
    EXPECT_NE(GameArea.ball.spin[0] | GameArea.ball.spin[2], 0);
    // The computer's control skill level is 2 minus its skill: at its
    // easiest (level 2) a fly loses its speed quality twice over and falls
    // shorter than the same swing's at the all-star setting (level 0).
    GameSetupBlock.options = (GameSetupBlock.options & ~(3u << 11)) | 2u << 11;
    int32_t allstar = fly(0);
    GameSetupBlock.options &= ~(3u << 11);
    EXPECT_LT(fly(0), allstar);
    EXPECT_GT(allstar / 16, 240);
    // A forced fly (the test command) carries over the wall.
    memset(&GameArea.ball, 0, sizeof GameArea.ball);
    GameArea.ball.pos[1] = 40;
    GameArea.timing.tickCommand = 3;
    BATTING_ContactLaunch();
    EXPECT_EQ(GameArea.status.contactkind, BATTED_FLY);
    EXPECT_GT(GameArea.ball.distance / 16, 400);
}

// The crowd's word on a called pitch: a strikeout is tense with men on base
// past the second inning while the momentum runs with the batting side
// (beyond +10 for the home side, -10 for the visitors), else swinging or
// plain.
TEST_F(PitchCallTest, TheCallsCrowdReactionByKind) {
    FieldActor &r = GameArea.actors[5];
    struct Case {
        int32_t balls, strikeout, swing, inning, side, momentum, onbase, entry;
    } cases[] = {
        {4, 0, 0, 5, 0, 0, 1, SE_OnWalk},
        {0, 1, 1, 3, 0, 11, 2, SE_OnStrikeoutTense},
        {0, 1, 0, 9, 1, -11, 3, SE_OnStrikeoutTense},
        {0, 1, 1, 3, 0, 10, 2, SE_OnStrikeoutSwinging},     // momentum not beyond 10
        {0, 1, 0, 3, 1, 20, 2, SE_OnStrikeout},             // it runs with the fielding side
        {0, 1, 0, 2, 0, 40, 2, SE_OnStrikeout},             // the second inning
        {0, 1, 1, 5, 0, 40, 0, SE_OnStrikeoutSwinging},     // nobody on
        {0, 1, 1, 5, 0, 40, 4, SE_OnStrikeoutSwinging},     // a runner who has scored is not on base
    };
    for (const Case &c : cases) {
        GameStatus &s = GameArea.status;
        s.balls = uint8_t(c.balls), s.strikeout = uint8_t(c.strikeout), s.swing = uint8_t(c.swing);
        s.inning = uint8_t(c.inning), s.battingside = uint8_t(c.side), s.momentum = int8_t(c.momentum);
        r.flagsA = c.onbase ? ACTOR_ACTIVE : 0;
        r.standBase = uint8_t(c.onbase);
        GameArea.runners[1] = GAME_ActorOffset(&r);
        PLAY_CallReaction();
        EXPECT_EQ(SOUND_LastEntry, c.entry) << c.strikeout << " " << c.inning << " " << c.momentum << " " << c.onbase;
    }
}
