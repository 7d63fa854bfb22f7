// The calls the batter's actions make to the swing trail: recording starts
// with a swing and stops when the bat comes back, is checked, is tossed, or
// the batter sets off running.
#include <gtest/gtest.h>

#include "ballgame/ball.h"
#include "ballgame/batting.h"
#include "ballgame/events.h"
#include "ballgame/tossedbat.h"
#include "fieldfixture.h"

namespace {

struct TrailCalls {
    int32_t starts = 0, stops = 0;
};
// Kept outside the fixture because the capture-less lambdas installed as services cannot reach its
// members; it therefore outlives each test and has to be zeroed.
TrailCalls Calls;

struct BatterTrail : FieldTest {
    void SetUp() override {
        FieldTest::SetUp();
        GameArea.timing.swing = SwingState{};
        BATTING_ClearSwing();
        GameServices s{};
        s.trailstart = [] { ++Calls.starts; };
        s.trailstop = [] { ++Calls.stops; };
        // Merging replaces just the two trail entries and keeps whatever services were set before.
        GAME_MergeServices(&s);
        BATTING_BatterUp();
        // Cleared last, so that calls made while the batter comes up are not counted.
        Calls = {};
    }
};

TEST_F(BatterTrail, SwingStartsItAndEachWayOutStopsIt) {
    BATTING_SetAction(4);
    EXPECT_EQ(Calls.starts, 1);
    EXPECT_EQ(Calls.stops, 0);
    struct Way {
        const char *name;
        void (*run)(FieldTest &);
    } ways[] = {
        {"stance", [](FieldTest &) { BATTING_SetAction(0); }},
        {"step out", [](FieldTest &) { BATTING_SetAction(7); }},
        {"wait", [](FieldTest &) { BATTING_SetAction(13); }},
        {"toss", [](FieldTest &t) {
             t.batter().anim.animFlags |= ANIMF_BAT;
             BAT_TossStart(&t.batter());
         }},
        {"run start", [](FieldTest &t) { AnimEvents[11](&t.batter(), &t.batter().anim); }},
    };
    // No new swing is started between the ways, so each must make its own stop call whatever
    // action the one before left behind.
    for (const Way &w : ways) {
        Calls = {};
        w.run(*this);
        EXPECT_EQ(Calls.stops, 1) << w.name;
        EXPECT_EQ(Calls.starts, 0) << w.name;
    }
}

TEST_F(BatterTrail, ACheckedSwingStopsIt) {
    GameState &g = GameArea;
    FieldActor &b = batter();
    // Controller numbers count from one here: 1 goes with controllers[0].
    b.controller = 1;
    ControllerRecord &c = g.controllers[0];
    c.direction = 0x400;
    BATTING_SetAction(0);
    g.ball.active = 1;
    g.ball.countdown = 200;
    g.timing.pitch.phase = 4 * 65536;
    c.held = BATBTN_SWING;
    BATTING_Swing();
    ASSERT_EQ(b.action, BAT_SWINGING);
    EXPECT_EQ(Calls.starts, 1);
    // From here just the calls made after the button is released count.
    Calls = {};
    c.held = 0;
    // The limit of 60 passes makes a swing that is never checked fail the assertion below instead
    // of looping forever.
    for (int32_t n = 0; b.action == BAT_SWINGING && n < 60; ++n) {
        BATTING_Swing();
        ANIM_Advance(&b.anim);
    }
    ASSERT_EQ(b.action, BAT_CHECKED);
    EXPECT_EQ(Calls.stops, 1);
}

}  // namespace
