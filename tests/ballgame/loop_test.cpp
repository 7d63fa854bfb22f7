// The loop: metering timer units into logic ticks, the frame's tick budget,
// the order of one logic tick, the command sequences, the start and the end
// of a game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/gamesound.h"
#include "ballgame/random.h"
#include "cmn/memory.h"
#include "win/timer.h"
#include "gamefixture.h"

namespace {

std::vector<std::string> Calls;
ReplayControl Replay;
int32_t Held, Paused;

}  // namespace

using GameLoopTest = GameFixture;

TEST_F(GameLoopTest, TimerUnitsBySpeedAndSlowMotion) {
    struct Case { uint32_t options; uint8_t slow; uint8_t flags; uint32_t units; } cases[] = {
        {0x00, 0, 0, 57}, {0x40, 0, 0, 60}, {0x80, 0, 0, 66}, {0xC0, 0, 0, 60},
        {0x40, 128, 1, 30}, {0x80, 64, 1, 49}, {0x40, 128, 0, 60},   // slow motion only while the replay runs
    };
    GameServices s = {};
    s.replaycontrol = [] { return &Replay; };
    GAME_SetServices(&s);
    for (const Case &c : cases) {
        GameSetupBlock.options = c.options;
        Replay.slowmotion = c.slow;
        Replay.flags = c.flags;
        EXPECT_EQ(GAME_TimerUnits(), c.units) << std::hex << c.options << " " << int(c.slow);
    }
}

TEST_F(GameLoopTest, HundredUnitsMakeATick) {
    GameTiming &t = GameArea.timing;
    // 60 units a timer tick: exactly 100 makes none, the next unit one.
    int32_t made[] = {0, 1, 1, 2, 2, 3};
    for (int32_t i = 0; i < 6; ++i) {
        GAME_TimerTick();
        EXPECT_EQ(t.pending, uint32_t(made[i])) << i;
    }
    EXPECT_EQ(t.accumulator, 60u);
    // A statistics-line pause or a game hold stops the metering.
    GameServices s = {};
    s.statlinepausestep = [](int32_t) { return Paused; };
    s.statlinegameheld = [] { return Held; };
    GAME_SetServices(&s);
    Paused = 1;
    GAME_TimerTick();
    Paused = 0;
    Held = 1;
    GAME_TimerTick();
    Held = 0;
    EXPECT_EQ(t.accumulator, 60u);
    // The game clock is not the timer's: it counts executed logic ticks.
    EXPECT_EQ(t.clock, 0u);
}

TEST_F(GameLoopTest, FramesTakeAtMostTenTicks) {
    GameTiming &t = GameArea.timing;
    t.pending = 25;
    EXPECT_EQ(GAME_TakeTicks(), 10);
    EXPECT_EQ(GAME_TakeTicks(), 0);   // the other 15 are dropped
    t.pending = 30;
    EXPECT_EQ(GAME_TakeTicks(), 5);
    // In a network game both machines run every tick: no cap; a pending
    // count behind the taken one wraps by 2^30.
    GameArea.status.network = 1;
    t.pending = 55;
    EXPECT_EQ(GAME_TakeTicks(), 25);
    t.taken = 100;
    t.pending = 90;
    EXPECT_EQ(GAME_TakeTicks(), (1 << 30) - 10);
}

TEST_F(GameLoopTest, AFrameRunsTheTicksThatCameDue) {
    ASSERT_EQ(GAME_Begin(0, 0), 1) << ANIM_Error;
    GameTiming &t = GameArea.timing;
    int32_t handled = 0;
    static int32_t *count;
    count = &handled;
    PlayStates[0] = [] { ++*count; };
    for (int32_t i = 0; i < 10; ++i) GAME_TimerTick();   // 600 units: 5 ticks
    GAME_Frame();
    EXPECT_EQ(handled, 5);
    EXPECT_EQ(t.clock, 5u);
    EXPECT_EQ(t.frameTicks, 5u);
    for (int32_t i = 0; i < 100; ++i) GAME_TimerTick();   // 60 ticks due
    GAME_Frame();
    EXPECT_EQ(handled, 15);
    EXPECT_EQ(t.clock, 15u);
    GAME_End(0);
}

TEST_F(GameLoopTest, OneTickInOrder) {
    ASSERT_EQ(GAME_Begin(0, 0), 1) << ANIM_Error;
    GameServices s = {};
    s.pollall = [] { Calls.push_back("poll"); };
    s.replaydirautotrigger = [] { Calls.push_back("autotrigger"); };
    s.particlestep = [] { Calls.push_back("particles"); };
    s.overlaytick = [] { Calls.push_back("overlays"); };
    s.assigncontrollers = [] { Calls.push_back("assign"); };
    s.replayrecordtick = [] { Calls.push_back("record"); };
    s.menutick = [] { Calls.push_back("menu"); };
    s.replaymenutick = [] { Calls.push_back("replaymenu"); };
    GAME_SetServices(&s);
    PlayStates[0] = [] { Calls.push_back("state"); };
    Calls.clear();
    GameArea.status.phase = 7;
    // The camera's delay, armed with its count run out, ends after the state.
    auto arm = [] {
        GameArea.cameraarmed = 1, GameArea.cameracounter = 0, GameArea.status.atbatview = 1;
    };
    arm();
    GAME_LogicTick();
    std::vector<std::string> want = {"poll", "autotrigger", "particles", "state",
                                     "overlays", "assign", "record", "menu"};
    EXPECT_EQ(Calls, want);
    EXPECT_EQ(GameArea.status.atbatview, 0);
    EXPECT_EQ(GameArea.cameraarmed, 0);
    arm();
    // With a menu open no game logic runs, and the menu clock runs.
    Calls.clear();
    GameArea.status.menuopen = 1;
    GameArea.timing.frameTicks = 1;
    GAME_LogicTick();
    want = {"poll", "autotrigger", "replaymenu", "menu"};
    EXPECT_EQ(Calls, want);
    EXPECT_EQ(GameArea.status.atbatview, 0) << "the delay runs with a menu open too";
    EXPECT_EQ(GameArea.timing.menuClock, 1u);
    GameArea.status.menuopen = 0;
    // Replay recording: every tick of phases 7..0x14, then 3 more.
    int32_t recorded = 0;
    for (uint8_t phase : {5, 7, 12, 0x14, 0x14, 0x15, 0x15, 0x15, 0x15, 0x15, 3}) {
        Calls.clear();
        GameArea.status.phase = phase;
        GAME_LogicTick();
        for (auto &c : Calls) recorded += c == "record";
    }
    EXPECT_EQ(recorded, 4 + 3);
    // The periodic fielding work runs every sixth tick.
    GameArea.timing.fieldingTicks = 0;
    for (int32_t i = 0; i < 30; ++i) {
        GAME_LogicTick();
        EXPECT_GE(GameArea.timing.fieldingTicks, 1u);
        EXPECT_LE(GameArea.timing.fieldingTicks, 6u);
    }
    GAME_End(0);
}

TEST_F(GameLoopTest, DemoEndsOnlyWhenAPlayIsOver) {
    GameArea.status.demo = 1;
    ASSERT_EQ(GAME_Begin(0, 0), 1);
    GameArea.status.phase = 0x14;
    for (int32_t i = 0; i < GAME_DEMOTICKS; ++i) GAME_LogicTick();
    EXPECT_EQ(GameArea.status.runstate, 1);
    GameArea.status.phase = 0x13;   // mid-play past the limit: goes on
    GAME_LogicTick();
    GAME_LogicTick();
    EXPECT_EQ(GameArea.status.runstate, 1);
    GameArea.status.phase = 0x14;
    GAME_LogicTick();
    EXPECT_EQ(GameArea.status.runstate, 5);
    GAME_End(0);
}

namespace {

// Holds the chord with the arming chord on controller c for one tick, then
// releases it for one tick.
void enter(int32_t c, uint32_t chord) {
    GameArea.controllers[c].held = GAME_ARMINGCHORD | chord;
    GAME_Tick();
    GameArea.controllers[c].held = GAME_ARMINGCHORD;
    GAME_Tick();
}

const CommandSequence &sequenceof(uint32_t code) {
    for (const CommandSequence &s : CommandSequences)
        if (s.code == code) return s;
    return CommandSequences[GAME_COMMANDS];
}

void enterall(int32_t c, uint32_t code, int32_t upto = 99) {
    const CommandSequence &s = sequenceof(code);
    for (int32_t i = 0; i < upto && s.chords[i] != 0xFFFF; ++i) enter(c, s.chords[i]);
}

}  // namespace

TEST_F(GameLoopTest, CommandSequences) {
    // Each sequence, entered on any controller, sets its command; 2 and 3
    // are left for the pitch and the contact, the others run at once.
    for (const CommandSequence &s : CommandSequences) {
        if (!s.code) break;
        GameArea.timing.tickCommand = 0;
        SOUND_LastEntry = -1;
        int32_t c = int32_t(s.code % 8);
        enterall(c, s.code);
        GAME_Tick();   // still armed: the sequence completes
        GameArea.controllers[c].held = 0;
        GAME_Tick();
        // Commands 26..29 are the crowd's.
        if (s.code >= 26 && s.code <= 29) {
            EXPECT_EQ(SOUND_LastEntry, SE_OnTickCommand26 + int32_t(s.code) - 26) << s.code;
        }
        EXPECT_EQ(GameArea.timing.tickCommand, s.code == 2 || s.code == 3 ? s.code : 0u) << s.code;
    }
    EXPECT_EQ(GameLoop.widelens, 1);   // 72 toggled the lens
    GameLoop.widelens = 0;
    // A wrong extra button restarts that sequence only.
    GameArea.timing.tickCommand = 0;
    enterall(0, 21, 2);   // 21: 1 1 2 2 -- two chords in
    enterall(0, 22, 1);   // 22: 2 2 1 1 -- the 2 breaks 21, starts 22
    enter(0, 2);
    enter(0, 1);
    enter(0, 1);
    GAME_Tick();
    EXPECT_EQ(GameArea.timing.tickCommand, 0u);   // 22 ran
    // More than 60 ticks between chords, or letting go of the arming
    // chord, starts again.
    GameArea.timing.tickCommand = 0;
    enterall(1, 2, 7);
    for (int32_t i = 0; i < 61; ++i) GAME_Tick();
    enter(1, 4);
    GAME_Tick();
    EXPECT_EQ(GameArea.timing.tickCommand, 0u);
    // With the command lock a completed sequence does nothing and ends the
    // handling of the tick for the controllers after it.
    GameLoop.commandlock = 1;
    enterall(5, 2, 7);   // controller 5 one chord short of 2
    enterall(2, 3);
    GameArea.controllers[2].held = GAME_ARMINGCHORD;
    GameArea.controllers[5].held = GAME_ARMINGCHORD | 4;
    GAME_Tick();   // 2 completes 3 under the lock: 5's chord is not read
    EXPECT_EQ(GameArea.timing.tickCommand, 0u);
    GameLoop.commandlock = 0;
    GameArea.controllers[2].held = 0;
    GAME_Tick();   // now 5's last chord counts
    GameArea.controllers[5].held = GAME_ARMINGCHORD;
    GAME_Tick();
    GAME_Tick();
    EXPECT_EQ(GameArea.timing.tickCommand, 2u);
}

TEST_F(GameLoopTest, BeginSetsTheGameUpAndEndFreesEverything) {
    auto before = GameRandomState;
    int32_t free0 = getlargestfree();
    GameArea.status.inning = 7;
    GameArea.status.linescore.runs[0][3] = 4;
    ASSERT_EQ(GAME_Begin(0, 0), 1) << ANIM_Error;
    const GameStatus &s = GameArea.status;
    EXPECT_EQ(s.battingside, 1);
    EXPECT_EQ(s.inning, 1);
    EXPECT_EQ(s.innings, 9);
    EXPECT_EQ(s.runstate, 1);
    EXPECT_EQ(s.alignmenu[0], 8);
    EXPECT_EQ(s.zone[0], 69);
    EXPECT_EQ(s.zone[1], 32);
    EXPECT_EQ(s.zone88, 88);
    EXPECT_EQ(GameArea.aimbox[1][4], 0x10000);
    EXPECT_EQ(s.linescore.runs[0][3], 0);
    EXPECT_EQ(GameArea.actors[13].statLine[5], 0xFF);
    EXPECT_TRUE(ANIM_BanksLoaded());
    // No pitcher yet at the start: his matchup bank comes with him, once.
    EXPECT_EQ(ANIM_SequenceTotal(0x1000), 0);
    GameArea.roles.pitcher = GAME_ActorOffset(&GameArea.actors[11]);
    EXPECT_EQ(ANIM_LoadMatchup(0), 1) << ANIM_Error;
    EXPECT_EQ(ANIM_SequenceTotal(0x1000), 90);
    EXPECT_EQ(GameArea.actors[11].anim.matchupId, 6);
    EXPECT_TRUE(GameArea.actors[11].action & 0x80000000u);
    set.folder.write("zzp0006.mot", std::vector<uint8_t>(3));
    EXPECT_EQ(ANIM_LoadMatchup(0), 1);   // the same bank: not read again
    EXPECT_EQ(ANIM_SequenceTotal(0x1000), 90);
    // The generator runs on: a game start does not seed it, it only draws the
    // wind (four values for the strength, four for park 0's direction).
    for (int32_t i = 0; i < 8; ++i) RAND_NextOf(before);
    EXPECT_EQ(GameRandomState, before);
    GAME_End(0);
    EXPECT_FALSE(ANIM_BanksLoaded());
    EXPECT_EQ(getlargestfree(), free0);
    // A refused motion set: no game, run state 4, nothing left reserved.
    (*set.file("ymotdata.mot"))[SEQ_RATE + MOT_SEQUENCES] = 0;
    (*set.file("ymotdata.mot"))[SEQ_RATE + MOT_SEQUENCES + 1] = 0;
    set.write();
    EXPECT_EQ(GAME_Begin(0, 0), 0);
    EXPECT_EQ(GameArea.status.runstate, 4);
    EXPECT_EQ(getlargestfree(), free0);
}

// A game resumed from a save: the banks are read afresh, so the pitcher's
// matchup bank is read although the save records it as his; he stays as he
// stood (no walk back to the rubber), and a half-inning's end forgets every
// recorded bank, so the other side's pitcher reads his own again.
GameState *SavedArea = nullptr;
TEST_F(GameLoopTest, AResumedGameReadsThePitchersBankAndLeavesHimAsHeStood) {
    ASSERT_EQ(GAME_Begin(0, 0), 1) << ANIM_Error;
    GameArea.roles.pitcher = GAME_ActorOffset(&GameArea.actors[11]);
    ASSERT_EQ(ANIM_LoadMatchup(0), 1) << ANIM_Error;
    GameArea.actors[11].action = ACTION_STANDING;
    SavedArea = new GameState(GameArea);
    GAME_End(0);

    GameServices s = {};
    s.snapshotwaiting = [] { return int32_t(1); };
    s.restoresnapshot = [] { GameArea = *SavedArea; };
    GAME_SetServices(&s);
    ASSERT_EQ(GAME_Begin(0, 0), 1) << ANIM_Error;
    GAME_SetServices(nullptr);
    EXPECT_EQ(ANIM_SequenceTotal(0x1000), 90);
    EXPECT_EQ(GameArea.actors[11].anim.matchupId, 6);
    EXPECT_EQ(GameArea.actors[11].action, ACTION_STANDING);
    // A live game's load still sends him back.
    GameArea.actors[11].anim.matchupId = 0;
    ASSERT_EQ(ANIM_LoadMatchup(1), 1);
    EXPECT_TRUE(GameArea.actors[11].action & 0x80000000u);

    GameArea.actors[3].anim.matchupId = 42;
    PLAY_HalfInningEnd();
    for (const FieldActor &a : GameArea.actors) EXPECT_EQ(a.anim.matchupId, 0);
    GAME_End(0);
    delete SavedArea;
    SavedArea = nullptr;
}

TEST_F(GameLoopTest, PlanarDistance) {
    struct Case { int32_t a[3], b[3]; int32_t d; } cases[] = {
        {{0, 0, 0}, {48, 999, 64}, 5},
        {{-16, 0, 0}, {0, 0, 0}, 1},
        {{1 << 20, 0, 0}, {-(1 << 20), 0, 1 << 20}, 146542},
    };
    for (const Case &c : cases) EXPECT_EQ(GAME_PlanarDistance(c.a, c.b), c.d);
}

TEST_F(GameLoopTest, GeneratorRunsOnAcrossGames) {
    auto start = GameRandomState;
    PlayStates[0] = [] { RAND_Get(); };
    EXPECT_EQ(GAME_RunHeadless(0, 50), 50u);
    auto after = GameRandomState;
    EXPECT_NE(after, start);
    EXPECT_EQ(GAME_RunHeadless(0, 50), 50u);
    // The second game drew its wind and 50 after the first game's wind and 50.
    std::array<uint32_t, 6> check = start;
    uint32_t last = 0;
    for (int32_t i = 0; i < 116; ++i) last = RAND_NextOf(check);
    EXPECT_EQ(check, GameRandomState);
    EXPECT_EQ(last, GameRandomState[0]);
    // The 1001st value from the program's start state.
    std::array<uint32_t, 6> fresh = {0xF22D0E56, 0x883126E9, 0xC624DD2F, 0x0702C49C, 0x9E353F7D, 0x6FDF3B64};
    for (int32_t i = 0; i < 1001; ++i) last = RAND_NextOf(fresh);
    EXPECT_EQ(last, 0x13f37ea5u);
    EXPECT_EQ(fresh[5], 0x6fdf3f4du);
    // The counter's carry runs up through the words.
    std::array<uint32_t, 6> wrap = {0, 0, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF};
    RAND_NextOf(wrap);
    EXPECT_EQ(wrap[5], 0u);
    EXPECT_EQ(wrap[4], 0xFFFFFFFFu);   // s4 + s5 carried into s3, then the count wrapped both
}

TEST_F(GameLoopTest, PlayOnTheTimerRunsTicksUntilTheGameEnds) {
    inittimer(100);
    ASSERT_EQ(TIMERHZ.load(), 100);
    int32_t handlers = counttimers();
    PlayStates[0] = [] {
        if (GameArea.timing.clock >= 30) GameArea.status.runstate = 5;
    };
    GAME_Play(0);
    EXPECT_EQ(GameArea.status.runstate, 5);
    EXPECT_EQ(GameArea.timing.clock, 30u);   // executed ticks, however the frames fell
    EXPECT_GE(GameArea.timing.pending, 30u);
    EXPECT_EQ(counttimers(), handlers);      // the handler is gone again
    EXPECT_FALSE(ANIM_BanksLoaded());
    stoptimer();
}
