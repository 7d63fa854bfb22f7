// The poll and the actor links: edges, unassigned controllers, the demo,
// the menu button during a network pitch, resets, assignment, switching
// fielders and releasing the pitcher.
#include <gtest/gtest.h>

#include <cstring>

#include "ballgame/fielding.h"
#include "ballgame/loop.h"
#include "ingame/devices.h"
#include "ingame/lockstep.h"
#include "ingame/pad.h"
#include "ingame/poll.h"
#include "ingame/replay.h"
#include "win/keyboard.h"

namespace {

// Runs the poll on faked key states and follows the result from the controller records to the
// actor links. SetUp builds a small game in which side 0 fields, side 1 bats, no ball is in play
// and no controller has a team; a test then assigns the sides it needs. Controller sides decide
// who may be linked, INPUT_AssignAll makes the links, and switching or releasing changes them. The
// state is global, so SetUp rebuilds it and TearDown lets go of the keys and clears the network
// and demo flags.
struct Polling : testing::Test {
    void SetUp() override {
        for (auto &k : KeyStates) k = 0;
        std::memset(GameArea.controllers, 0, sizeof GameArea.controllers);
        std::memset(GameArea.status.controllersides, 2, 8);
        for (int32_t i = 0; i < GAME_SIDES * GAME_FIELDSLOTS; ++i) {
            FieldActor &a = GameArea.actors[i];
            a.controller = 0;
            a.position = uint8_t(i % GAME_FIELDSLOTS);
            // Actors are numbered side by side, so dividing the index by the slots per side gives
            // the side and the remainder gives the slot; actor() below is the inverse.
            ACTOR_SetSideSlot(&a, i / GAME_FIELDSLOTS, i % GAME_FIELDSLOTS);
        }
        GameArea.status.network = 0;
        GameArea.status.demo = 0;
        GameArea.status.phase = 0;
        GameArea.status.battingside = 1;
        GameArea.status.runstate = 1;
        // The roles are emptied before the pitcher and batter are set, which also leaves no ball
        // holder to take precedence when a fielder is picked.
        GameArea.roles = {};
        GameArea.roles.pitcher = GAME_ActorOffset(actor(0, 1));
        GameArea.roles.batter = GAME_ActorOffset(actor(1, 3));
        GameArea.ball.active = 0;
        std::memset(BallReachOrder, 0, sizeof BallReachOrder);
        GameLoop.network = 0;
        INPUT_ResetHooks();
        INPUT_ResetSharing();
        InputPaused = 0;
        // Clearing the memory above leaves direction 0, which is a real direction. The reset
        // stores 0x400 for none and -1 for no mouse target, so it has to come after the clearing.
        INPUT_ResetControllers();
    }
    void TearDown() override {
        for (auto &k : KeyStates) k = 0;
        GameArea.status.network = 0;
        GameArea.status.demo = 0;
    }
    static FieldActor *actor(int32_t side, int32_t slot) { return &GameArea.actors[side * GAME_FIELDSLOTS + slot]; }
    static ControllerRecord &rec(int32_t i) { return GameArea.controllers[i]; }
};

// A press is a bit held now but not at the previous poll. With the key down for four polls,
// pressed reads 0x10, 0, 0, 0 while held stays 0x10 throughout.
TEST_F(Polling, OnePressedTickPerHoldAndNoneForATapInsideATick) {
    GameArea.status.controllersides[0] = 0;
    uint32_t pressed[4];
    KeyStates[KEY_A] = 1;
    for (uint32_t &p : pressed) {
        INPUT_PollAll();
        p = rec(0).pressed;
        EXPECT_EQ(rec(0).held, 0x10u);
    }
    EXPECT_EQ(pressed[0], 0x10u);
    EXPECT_EQ(pressed[1] | pressed[2] | pressed[3], 0u);
    KeyStates[KEY_A] = 0;
    INPUT_PollAll();
    EXPECT_EQ(rec(0).pressed, 0u);   // a release gives no edge
    // Down and up between two polls: the poll never sees it.
    KeyStates[KEY_W] = 1;
    KeyStates[KEY_W] = 0;
    INPUT_PollAll();
    EXPECT_EQ(rec(0).held | rec(0).pressed, 0u);
    EXPECT_EQ(InputAnyHeld, 0);
}

// With side 2 a controller still gets its held bits and direction, but INPUT_AssignAll passes it
// over.
TEST_F(Polling, UnassignedControllerIsPolledButNeverLinkedAndEndsTheDemo) {
    KeyStates[KEY_UP] = 1;   // the keyboard, side 2
    INPUT_PollAll();
    EXPECT_EQ(rec(0).held, 0x1u);
    EXPECT_EQ(rec(0).direction, 0);
    EXPECT_EQ(InputAnyHeld, 0x1);
    INPUT_AssignAll();
    EXPECT_EQ(rec(0).actor, 0u);
    for (FieldActor &a : GameArea.actors) EXPECT_EQ(a.controller, 0u);
    EXPECT_EQ(GameArea.status.runstate, 1);
    GameArea.status.demo = 1;
    // The key has been down since the first poll, so there is no new edge here: a held button is
    // enough to end the demo. Without the demo flag the same key left runstate at 1.
    INPUT_PollAll();
    EXPECT_EQ(GameArea.status.runstate, 4);
}

TEST_F(Polling, MenuButtonPausesExceptDuringANetworkPitch) {
    struct Case { int32_t network, phase; bool pauses; } cases[] = {
        {0, 0, true}, {0, 8, true}, {1, 0, true}, {1, 8, false}, {1, 0x24, false},
    };
    for (const Case &c : cases) {
        // Starts each row unpaused with the keys up and the network off, so a pause or a key from
        // an earlier row cannot decide this one.
        SetUp();
        GameArea.status.phase = uint8_t(c.phase);
        if (c.network) {
            // This machine hosts and plays on controller 0; its record of the
            // tick holds the menu button alone.
            GameArea.status.network = 1;
            GameLoop.network = 1;
            // The rings and players are reset before the slot and the local record are filled in,
            // since a later reset could wipe them.
            INPUT_NetResetRings();
            INPUT_NetResetPlayers();
            INPUT_NetSetHost(1);
            NetRing.playerslots[0] = 0;
            NetRing.local[0] = {0, 0x80, 0x400, -1, 0, 0};
        } else {
            KeyStates[KEY_ESC] = 1;
        }
        INPUT_PollOne(&rec(0));
        // Both routes must deliver the menu bit 0x80, so a row that does not pause shows the pause
        // being withheld rather than the button being lost.
        EXPECT_EQ(rec(0).held, 0x80u);
        EXPECT_EQ(InputPaused != 0, c.pauses) << c.network << " phase " << c.phase;
    }
    // TearDown clears the network flag in GameArea but not this one, and the last row leaves it
    // set.
    GameLoop.network = 0;
}

TEST_F(Polling, ResetClearsRecordsAndLinksButNotSides) {
    GameArea.status.controllersides[3] = 1;
    ControllerRecord &c = rec(3);
    c.held = c.pressed = 0x30;
    c.direction = 0x100;
    c.mousetarget = 7;
    // A deliberately wrong index for controller 3; the reset has to rebuild it so that the low
    // four bits read 3 again.
    c.index = 0x5F;
    INPUT_Link(actor(1, 4), &c);
    INPUT_ResetControllers();
    EXPECT_EQ(c.actor, 0u);
    EXPECT_EQ(c.held | c.pressed, 0u);
    EXPECT_EQ(c.direction, 0x400);
    EXPECT_EQ(c.mousetarget, -1);
    EXPECT_EQ(INPUT_MarkerIndex(3), 3);
    EXPECT_EQ(c.index & 0xF, 3);
    EXPECT_EQ(actor(1, 4)->controller, 0u);
    // The side assignment outlives a reset, so a following INPUT_AssignAll can link the same
    // people again.
    EXPECT_EQ(GameArea.status.controllersides[3], 1);
}

// Both records point at the pitcher, but he has room for one controller number. Links are made in
// controller order, so he ends with 2 + 1 = 3.
TEST_F(Polling, TwoFieldingControllersAreOfferedTheSameActor) {
    GameArea.status.controllersides[0] = 0;   // home fields
    GameArea.status.controllersides[2] = 0;
    GameArea.status.controllersides[1] = 1;   // visitors bat
    INPUT_AssignAll();
    FieldActor *pitcher = actor(0, 1);
    EXPECT_EQ(GAME_Actor(rec(0).actor), pitcher);   // no ball in play: the pitcher
    EXPECT_EQ(GAME_Actor(rec(2).actor), pitcher);
    EXPECT_EQ(pitcher->controller, 3u);             // the second link wins
    EXPECT_EQ(GAME_Actor(rec(1).actor), actor(1, 3));
    EXPECT_EQ(actor(1, 3)->controller, 2u);
    // The ball holder goes before anyone else.
    GameArea.roles.holder = GAME_ActorOffset(actor(0, 6));
    EXPECT_EQ(INPUT_PickFielder(0), actor(0, 6));
    // Relinking the first controller leaves the pitcher with the second.
    INPUT_Link(actor(0, 6), &rec(0));
    // Leaving an actor clears his controller only if it still names the one leaving. The pitcher
    // stores 3 and controller 0 would be 1, so his link stays.
    EXPECT_EQ(pitcher->controller, 3u);
}

// The order lists one-based slots, nearest first: 6 and 8 stand for slots 5 and 7. From slot 2 the
// switch goes to 5; from 5 that entry is skipped and 7 is taken.
TEST_F(Polling, SwitchFieldersTakesTheBestPlacedFielder) {
    GameArea.status.controllersides[0] = 0;
    GameArea.ball.active = 1;
    BallReachOrder[0] = uint8_t(1 + 5);   // home slot 5 is nearest the ball
    BallReachOrder[1] = uint8_t(1 + 7);
    struct Case { uint32_t press; int32_t start, want; } cases[] = {
        {0x20, 2, 5},      // the switch button alone
        {0x24, 2, 5},      // with the stick pushed too
        {0x20, 5, 7},      // already on the nearest: the next
        {0x30, 2, 2},      // another button with it: no switch
        {0x10, 2, 2},
    };
    for (const Case &c : cases) {
        // Drops the link left by the previous row. It must come before the link and the buttons
        // are set, because it clears both.
        INPUT_ResetControllers();
        INPUT_Link(actor(0, c.start), &rec(0));
        rec(0).pressed = rec(0).held = c.press;
        INPUT_SwitchFielders();
        EXPECT_EQ(GAME_Actor(rec(0).actor), actor(0, c.want)) << std::hex << c.press << " from " << c.start;
        // The fielder left behind must lose his controller number, or two actors would claim
        // controller 0.
        if (c.want != c.start) EXPECT_EQ(actor(0, c.start)->controller, 0u);
    }
}

TEST_F(Polling, ReleasingThePitcherRestartsThePitchClock) {
    GameArea.timing.clock = 1000;
    // Runs without and then with a controller on the pitcher, so the clock must restart even when
    // there is no link to undo.
    for (bool linked : {false, true}) {
        GameArea.timing.pitchDeadline[1] = 0;
        FieldActor *pitcher = actor(0, 1);
        if (linked) INPUT_Link(pitcher, &rec(2));
        INPUT_Release(pitcher);
        EXPECT_NE(GameArea.timing.pitchDeadline[1], 0u) << linked;
        EXPECT_EQ(pitcher->controller, 0u);
        EXPECT_EQ(rec(2).actor, 0u);
    }
    // Another actor's release leaves the clock alone.
    GameArea.timing.pitchDeadline[1] = 0;
    INPUT_Link(actor(0, 4), &rec(2));
    // Releases by controller number instead of by actor, and must clear the same actor link.
    INPUT_ReleaseController(2);
    EXPECT_EQ(GameArea.timing.pitchDeadline[1], 0u);
    EXPECT_EQ(actor(0, 4)->controller, 0u);
}

TEST_F(Polling, TheFrontEndsSidesBecomeTheGames) {
    uint8_t kept[8];
    // ControllerSides belongs to the front end and SetUp does not reset it, so the test keeps a
    // copy and restores it at the end.
    std::memcpy(kept, ControllerSides, 8);
    const uint8_t sides[8] = {1, 2, 0, 2, 2, 2, 2, 2};
    std::memcpy(ControllerSides, sides, 8);
    INPUT_TakeSides();
    EXPECT_EQ(std::memcmp(GameArea.status.controllersides, sides, 8), 0);
    EXPECT_EQ(INPUT_SideHasController(0), 1);
    EXPECT_EQ(INPUT_SideHasController(1), 1);
    std::memcpy(ControllerSides, kept, 8);
}

}  // namespace
