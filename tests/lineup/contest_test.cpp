// The home-run contest on the generated league: the simulated turns, the
// rounds and the tie extension, a person at the controls batting (and, with
// the controlled pitch, pitching) through the controller records as the
// batting and pitching code read them, and a contest saved in the middle of
// a turn and restored.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "ballgame/atbat.h"
#include "ballgame/batting.h"
#include "ballgame/contest.h"
#include "ballgame/gamestate.h"
#include "ballgame/loop.h"
#include "ballgame/manager.h"
#include "ballgame/playstate.h"
#include "ballgame/random.h"
#include "ballgame/services.h"
#include "cmn/abort.h"
#include "data/leaguefixture.h"
#include "data/nvram.h"
#include "data/playerdb.h"
#include "datatool.h"
#include "lineup/setup.h"
#include "gamerun.h"
#include "support/motionset.h"

namespace {

GameState &g() { return GameArea; }
GameStatus &st() { return GameArea.status; }
ContestState &cs() { return GameArea.contestblock.state; }
uint32_t state(uint8_t phase) { return HRD_STATEBASE + phase; }

struct ContestTest : ::testing::Test, GameRun {
    void SetUp() override {
        SETUP_StartCpuExhibition(3, 20);
        for (int32_t k = 0; k < 6; ++k) GameRandomState[size_t(k)] = 12345u + uint32_t(k) * 777u;
    }
    // Contestants batted by the computer (controller -1) or at controller k.
    void start(int32_t contestants, int32_t power, int32_t rounds, int8_t first = -1, int8_t second = -1) {
        uint8_t d[SETUP_CONTESTBYTES] = {};
        d[1] = uint8_t(contestants);
        d[4] = 7, d[6] = 2, d[5] = 9, d[7] = 3;
        d[8] = uint8_t(first);
        d[9] = uint8_t(second);
        set.write();
        memset(&GameArea, 0, sizeof GameArea);
        PLAY_InstallStates();
        SETUP_StartHomeRunContest(d);
        for (int32_t i = 0; i < contestants && power >= 0; ++i) {
            PLAYERDB_SetCardField(&g().cards[0][i], 17, uint32_t(power));
            PLAYERDB_SetCardField(&g().cards[0][i], 15, 40);
            PLAYERDB_SetCardField(&g().cards[0][i], 16, 40);
        }
        GameLoop.innings = uint8_t(rounds);
    }
    uint32_t run() { return GAME_RunHeadless(1, 200000); }
};

TEST_F(ContestTest, SimulatedChanceFromTheCard) {
    PlayerCard c = {};
    PLAYERDB_SetCardField(&c, 17, 30);
    PLAYERDB_SetCardField(&c, 15, 40);
    PLAYERDB_SetCardField(&c, 16, 40);
    EXPECT_LT(HRD_HomerChance(&c), 0);   // p = 77: never a home run
    PLAYERDB_SetCardField(&c, 17, 99);
    PLAYERDB_SetCardField(&c, 15, 99);
    int32_t q = HRD_HomerChance(&c);
    EXPECT_GT(q, 0);
    EXPECT_LE(q, 29491);
    PitchingCard p = {};
    HRD_BuildPitcherCard(&p, 3);
    EXPECT_EQ(p.mask, 1u << 3);
    EXPECT_EQ(PLAYERDB_PitchCardField(&p, 54 + 0), 0u);   // no other type
    EXPECT_EQ(PLAYERDB_SlotRatingA(&p, 3), 99u);
    EXPECT_EQ(PLAYERDB_SlotRatingC(&p, 3), 73u);
    EXPECT_EQ(HRD_PitchSpeed(0), 95);
    EXPECT_EQ(HRD_PitchSpeed(7), 91);
}

TEST_F(ContestTest, TwoComputerContestantsRunToAWinner) {
    start(2, 99, 1);   // three rounds
    uint32_t ticks = run();
    EXPECT_EQ(st().runstate, 5) << ticks;
    int32_t w = HRD_Winner();
    ASSERT_TRUE(w == 0 || w == 1);
    int32_t a = HRD_TotalHomeRuns(0), b = HRD_TotalHomeRuns(1);
    EXPECT_GT(a + b, 0);
    EXPECT_GE(HRD_TotalHomeRuns(w), HRD_TotalHomeRuns(1 - w));
    EXPECT_GE(st().inning, 3);
    if (st().inning == 3) { EXPECT_NE(a, b); }
    for (int32_t i = 0; i < 2; ++i) {
        int32_t longest = 0;
        int32_t total = HRD_Distances(i, &longest);
        if (HRD_TotalHomeRuns(i) > 0) {
            EXPECT_GE(longest, 330);
            EXPECT_GE(total, 330 * HRD_TotalHomeRuns(i));
        }
        EXPECT_LE(HRD_Streak(i), HRD_TotalHomeRuns(i));
    }
    // The scoreboard: contestant 0 as side 1.
    EXPECT_EQ(st().runs[1], a);
    EXPECT_EQ(st().runs[0], b);
}

TEST_F(ContestTest, TiesExtendButNeverForEver) {
    // Neither can hit a home run: the tie runs the extra rounds out, then
    // the longer ball decides.
    start(2, 30, 0);   // one round
    run();
    EXPECT_EQ(st().runstate, 5);
    EXPECT_EQ(HRD_TotalHomeRuns(0) + HRD_TotalHomeRuns(1), 0);
    EXPECT_EQ(st().inning, 1 + HRD_MAXEXTRA);
    int32_t w = HRD_Winner();
    ASSERT_TRUE(w == 0 || w == 1);
    EXPECT_GE(HRD_Longest(w), HRD_Longest(1 - w));
    // A lone contestant who cannot hit one bats his rounds and wins.
    start(1, 30, 1);
    run();
    EXPECT_EQ(st().runstate, 5);
    EXPECT_EQ(st().inning, 3);
    EXPECT_EQ(HRD_Winner(), 0);
}

// ---- a person at the controls ----

// One pitch as the test saw it end: whether the batter swung, whether the
// ball went over the wall, the outs of the turn before and after, and the
// pitch as thrown.
struct Pitch {
    int32_t contestant;
    bool swung, homer;
    int32_t outsbefore, outsafter;
    uint8_t type, cell;
    int32_t mph;
    uint32_t pitcher, batter;   // their controllers (1-based, 0 the computer) as the pitch flew
};

FieldActor &pitcher() { return g().actors[GAME_FIELDSLOTS + 1]; }

// Plays the contest tick by tick; before each tick `hands` sets the
// controllers' buttons. Every pitch that reaches the end of the swing is
// recorded.
std::vector<Pitch> play(const std::function<void()> &hands, uint32_t ticks = 1000000) {
    std::vector<Pitch> seen;
    bool pending = false;
    uint32_t flewpitcher = 0, flewbatter = 0;
    for (uint32_t t = 0; t < ticks && st().runstate == 1; ++t) {
        hands();
        uint32_t before = g().playstate;
        if (before == state(HRD_INFLIGHT)) {
            flewpitcher = pitcher().controller;
            const FieldActor *b = GAME_Actor(g().roles.batter);
            flewbatter = b ? b->controller : 0;
        }
        GAME_LogicTick();
        if (pending && before == state(HRD_ENDSWING)) {
            seen.back().outsafter = cs().outs;
            pending = false;
        }
        if (before != g().playstate && g().playstate == state(HRD_ENDSWING)) {
            seen.push_back({cs().current, st().swing != 0, cs().homerunflag != 0, cs().outs, 0, st().lastpitch,
                            g().timing.pitchCell, g().timing.pitchMph, flewpitcher, flewbatter});
            pending = true;
        }
    }
    return seen;
}

// A batter who swings (button held) when the pitch is `reach` units short
// of the plate, except at every `takeevery`-th pitch he sees; every second
// fair ball he puts in the air clears the wall (the generated park has none
// of its own).
struct Batter {
    int32_t reach = 200, takeevery = 3;
    int32_t pitch = 0, flights = 0;
    bool inflight = false, inair = false;
    void operator()() {
        bool flying = g().playstate == state(HRD_INFLIGHT);
        if (flying && !inflight) ++pitch;
        inflight = flying;
        bool swing = flying && g().ball.active && g().ball.pos[2] < reach && pitch % takeevery != 0;
        for (int32_t k = 0; k < 2; ++k) {
            int32_t c = cs().controller[k];
            if (c < 0 || k != cs().current) continue;
            g().controllers[c].held = swing ? uint32_t(BATBTN_SWING) : 0u;
            g().controllers[c].direction = 0x400;
        }
        BallState &b = g().ball;
        bool air = g().playstate == state(HRD_FLIGHT) && b.active && b.airborne && !b.foul;
        if (air && !inair && ++flights % 2 == 0) b.overwall = 1;
        inair = air;
    }
};

TEST_F(ContestTest, APersonBatsPitchByPitchAndOnlyHisSwingsAreOuts) {
    // A fixed type, and a new random type each pitch; both thrown by the
    // computer at full effort to the middle of the zone.
    for (uint32_t setting : {3u, 13u}) {
        SCOPED_TRACE(setting);
        start(1, 99, 0, 2);   // at controller 2
        cs().outsperturn = 6;
        cs().settings[1] = setting;
        cs().settings[2] = 0;
        ASSERT_TRUE(GAME_Begin(1, 0));
        g().timing.frameTicks = 1;
        Batter bat;
        std::vector<Pitch> seen = play(std::ref(bat));
        EXPECT_EQ(st().runstate, 5);
        ASSERT_FALSE(seen.empty());
        int32_t takes = 0, outs = 0, homers = 0;
        std::set<uint8_t> types;
        for (const Pitch &p : seen) {
            // His buttons reached the batting code through controller 2.
            EXPECT_EQ(p.batter, 3u);
            EXPECT_EQ(p.pitcher, 0u);
            // A taken pitch is no out; a swing that is not a home run is one.
            EXPECT_EQ(p.outsafter - p.outsbefore, p.swung && !p.homer ? 1 : 0) << p.swung << p.homer;
            takes += !p.swung;
            homers += p.homer;
            outs += p.swung && !p.homer;
            // The type at its fixed speed, to the middle of the zone.
            ASSERT_LT(p.type, 8);
            types.insert(p.type);
            EXPECT_EQ(p.cell, 8);
            EXPECT_NEAR(p.mph, HRD_PitchSpeed(p.type) * 11 / 10, 1);
        }
        if (setting == 3) {
            EXPECT_EQ(types, std::set<uint8_t>{3});
        } else {
            EXPECT_GE(types.size(), 3u);
        }
        EXPECT_GT(takes, 0);
        EXPECT_GT(homers, 0);
        EXPECT_EQ(outs, 6);
        EXPECT_EQ(HRD_TotalHomeRuns(0), homers);
        EXPECT_EQ(st().runs[1], homers);
        EXPECT_GE(HRD_Longest(0), 1);
        EXPECT_EQ(HRD_Winner(), 0);
        // The turn over, the figures are back with the computer.
        EXPECT_EQ(GAME_Actor(g().roles.batter)->controller, 0u);
        EXPECT_EQ(g().controllers[2].actor, 0u);
        GAME_End(0);
    }
}

TEST_F(ContestTest, APersonWhoNeverSwingsStillEndsHisTurn) {
    // Taken pitches are no outs: the pitches of a turn are bounded.
    start(2, 99, 0, 0);   // the second contestant is the computer's
    ASSERT_TRUE(GAME_Begin(1, 0));
    g().timing.frameTicks = 1;
    std::vector<Pitch> seen = play([] {});
    EXPECT_EQ(st().runstate, 5);
    EXPECT_EQ(int32_t(seen.size()), HRD_MAXSWINGS);
    EXPECT_EQ(HRD_TotalHomeRuns(0), 0);
    EXPECT_GE(HRD_Winner(), 0);
    GAME_End(0);
}

// The controlled pitch: the man on the mound is at the controls of the
// contestant who is not batting.
struct Pitcher {
    int32_t wait = 120;   // ticks he lets pass once the pitch may go
    uint16_t direction = 0x100;
    bool only0 = false;   // pitches only to contestant 0
    int32_t ticks = 0;
    void operator()() {
        for (ControllerRecord &c : g().controllers) c.pressed = 0;
        bool windup = g().playstate == state(HRD_WINDUP);
        ticks = windup ? ticks + 1 : 0;
        if (!windup || !pitcher().controller) return;
        ControllerRecord &c = g().controllers[pitcher().controller - 1];
        c.held = 0;
        c.direction = 0x400;
        if (only0 && cs().current != 0) return;
        if (ticks < wait) return;
        if (st().nextpitch == ATBAT_NOPITCH) {
            c.pressed = PITCHBTN_SLOTS[0];   // his one type button
        } else {
            c.held = PITCHBTN_RELEASEB;
            c.direction = direction;
        }
    }
};

TEST_F(ContestTest, TheControlledPitchIsThrownByTheOtherPerson) {
    start(2, 99, 0, 0, 1);   // two people, controllers 0 and 1
    cs().outsperturn = 4;
    cs().settings[1] = 14;
    cs().settings[2] = 0;
    ASSERT_TRUE(GAME_Begin(1, 0));
    g().timing.frameTicks = 1;
    Batter bat;
    bat.takeevery = 1000;
    Pitcher arm;
    arm.only0 = true;   // contestant 1 gets no pitch from him: the computer steps in
    std::vector<Pitch> seen = play([&] {
        bat();
        arm();
    });
    EXPECT_EQ(st().runstate, 5);
    std::set<uint8_t> types;
    int32_t persons = 0;
    for (const Pitch &p : seen) {
        // Each bats at his own controller; the other one is on the mound.
        EXPECT_EQ(p.batter, uint32_t(cs().controller[p.contestant] + 1));
        if (p.contestant == 0) {
            EXPECT_EQ(p.pitcher, 2u);
            EXPECT_EQ(p.cell, 2);   // button B with the direction right: inside the zone, right
            ++persons;
        } else {
            EXPECT_EQ(p.pitcher, 0u);   // he let the pitch go by: the computer threw it
        }
        // Each pitch a type of its own at that type's speed.
        ASSERT_LT(p.type, 8);
        types.insert(p.type);
        EXPECT_NEAR(p.mph, HRD_PitchSpeed(p.type) * 11 / 10, 1);
    }
    EXPECT_GE(persons, 4);
    EXPECT_GE(types.size(), 2u);
    EXPECT_GE(HRD_Winner(), 0);
    GAME_End(0);
}

// ---- a contest saved in the middle of a turn ----

// The shell's snapshot as the restore hands it back: the area, with the
// bytes the restore resets (and here the generator too, so the two runs
// draw alike).
GameState *Saved = nullptr;
std::array<uint32_t, 6> SavedRandom;

void restoresaved() {
    GameArea = *Saved;
    GameArea.status.runstate = 1;
    GameArea.status.phase = 0;
    for (FieldActor &a : GameArea.actors) a.anim.poseDirty = 1;
    GameRandomState = SavedRandom;
}

struct Result {
    std::vector<uint8_t> record;
    int32_t winner, rounds;
    size_t pitches;
    bool operator==(const Result &) const = default;
};

Result result(size_t pitches) {
    const uint8_t *r = g().contestblock.result;
    return {std::vector<uint8_t>(r, r + sizeof g().contestblock.result), HRD_Winner(), st().inning, pitches};
}

TEST_F(ContestTest, AContestRestoredMidTurnEndsAsTheStraightRun) {
    start(2, 99, 1, 0);   // three rounds; contestant 0 at controller 0, the other simulated
    cs().outsperturn = 4;
    ASSERT_TRUE(GAME_Begin(1, 0));
    g().timing.frameTicks = 1;
    Batter bat;
    // Into round 2, his third pitch in the air.
    for (int32_t t = 0; t < 400000; ++t) {
        bat();
        GAME_LogicTick();
        if (st().inning == 2 && cs().current == 0 && cs().pitches == 3 && g().playstate == state(HRD_INFLIGHT) &&
            g().ball.active)
            break;
    }
    ASSERT_EQ(g().playstate, state(HRD_INFLIGHT));
    Saved = new GameState(GameArea);
    SavedRandom = GameRandomState;
    Batter savedbat = bat;
    ContestState at = cs();
    size_t before = HRD_TotalHomeRuns(0);
    std::vector<Pitch> rest = play(std::ref(bat));
    ASSERT_EQ(st().runstate, 5);
    Result straight = result(rest.size());
    GAME_End(0);

    // A program that has just started: the contest's states are not in the
    // table until it is installed, and installing it puts them there.
    for (uint8_t p = HRD_SETUP; p <= HRD_ENDTURN; ++p) PlayStates[state(p)] = nullptr;
    PLAY_InstallStates();
    for (uint8_t p = HRD_SETUP; p <= HRD_ENDTURN; ++p) EXPECT_NE(PlayStates[state(p)], nullptr) << int(p);
    // The resume installs them itself.
    for (uint8_t p = HRD_SETUP; p <= HRD_ENDTURN; ++p) PlayStates[state(p)] = nullptr;
    memset(&GameArea, 0, sizeof GameArea);
    GameServices resume = {};
    resume.snapshotwaiting = [] { return int32_t(1); };
    resume.restoresnapshot = restoresaved;
    GAME_SetServices(&resume);
    ASSERT_TRUE(GAME_Begin(1, 0));
    GAME_SetServices(nullptr);
    // Where it stood: not started again.
    EXPECT_EQ(g().playstate, state(HRD_INFLIGHT));
    EXPECT_EQ(st().phase, HRD_INFLIGHT);
    EXPECT_EQ(st().inning, 2);
    EXPECT_EQ(cs().pitches, at.pitches);
    EXPECT_EQ(cs().outs, at.outs);
    EXPECT_EQ(size_t(HRD_TotalHomeRuns(0)), before);
    g().timing.frameTicks = 1;
    bat = savedbat;
    std::vector<Pitch> resumed = play(std::ref(bat));
    EXPECT_EQ(st().runstate, 5);
    EXPECT_TRUE(result(resumed.size()) == straight);
    EXPECT_GT(HRD_TotalHomeRuns(0), 0);
    GAME_End(0);
    delete Saved;
    Saved = nullptr;
}

}  // namespace
