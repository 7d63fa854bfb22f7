// The replay director: its commands, marks and waits, the scripts it runs
// under a fixed random state (as command traces), the camera tour's trigger,
// a menu replay suspending a director replay, the commentary cues and the
// game hold.
#include <gtest/gtest.h>

#include <string>

#include "ballgame/loop.h"
#include "ballgame/random.h"
#include "ballgame/services.h"
#include "ingame/gamehold.h"
#include "replayfixture.h"

namespace {

// The hooks installed below are lambdas that capture nothing, so what they record has to live at
// file scope. Log takes one word per hook call, Trace one per script command, each followed by a
// space; the expected strings in the tests therefore end in a space. A test compares them whole,
// which checks the order of calls as well as the calls themselves.
std::string Log, Trace;
void note(const std::string &s) { Log += s + " "; }

// Puts a recording hook behind the director's outside effects on top of the base fixture's fresh
// record and cleared field. Tests either call REPLAYDIR_Command directly and read Log, or start a
// script, advance it with step() and read Trace.
struct Director : ReplayField {
    std::string trace;
    // The base has to run first: it zeroes GameArea and resets both hook tables, so hooks
    // installed before it would be lost.
    void SetUp() override {
        ReplayField::SetUp();
        Log.clear();
        // The base clears only GameArea, the hooks and the record. The network flag and the game
        // hold are put back here, so a test that stopped halfway cannot affect the next one.
        GameLoop.network = 0;
        STATLINE_ReleaseGame();
        ReplayDirHooks.cameralock = [] { note("lock"); };
        ReplayDirHooks.cameraunlock = [] { note("unlock"); };
        ReplayDirHooks.camerarequest = [](int32_t c, int32_t) { note("request" + std::to_string(c)); };
        ReplayDirHooks.cameraloadvariant = [](int32_t v) { note("variant" + std::to_string(v)); };
        ReplayDirHooks.cameratransition = [](int32_t on, int32_t c, int32_t t) {
            note("trans" + std::to_string(on) + "," + std::to_string(c) + "," + std::to_string(t));
        };
        ReplayDirHooks.camerasetparams = [](int32_t a, int32_t b) { note("params" + std::to_string(a) + "," + std::to_string(b)); };
        ReplayDirHooks.camerasaverestore = [](int32_t r) { note(r ? "camrestore" : "camsave"); };
        ReplayDirHooks.overlayfilterbegin = [] { note("filter"); };
        ReplayDirHooks.overlayfilterend = [] { note("nofilter"); };
        ReplayDirHooks.overlayfilteradd = [](int32_t o) { note("filteradd" + std::to_string(o)); };
        ReplayDirHooks.pbpremarkidle = [] { note("remark"); };
        ReplayDirHooks.pbpsethold = [] { note("pbphold"); };
        ReplayDirHooks.pbpclearhold = [] { note("pbpclear"); };
        ReplayDirHooks.pbpsayreplaystart = [] { note("sayreplay"); };
        ReplayDirHooks.pbpreplaycue = [](int32_t c) { note("cueline" + std::to_string(c)); };
        // A fixed mode, so that the end of a script can be checked for setting it again: the same
        // 4 is expected as "mode4" in the log there.
        ReplayHooks.cameramode = [] { return 4; };
        ReplayHooks.camerasetmode = [](int32_t m) { note("mode" + std::to_string(m)); };
        // The reset runs with the hooks in place and may itself write to Log, hence the second
        // clear, which lets each test start from an empty log.
        REPLAYDIR_Reset();
        Log.clear();
    }
    void TearDown() override {
        STATLINE_ReleaseGame();
        GameLoop.network = 0;
        ReplayField::TearDown();
    }
    // Points into the current record, so it may be used only between the base's SetUp and its
    // TearDown, which frees that record.
    ReplayControl &control() { return head().control; }
    bool running() { return control().flags & REPLAYDIRF_RUNNING; }
    // One logic tick of the game loop's director duty, and of a shown replay.
    void step() {
        // Viewing is read before the director's tick. A replay that a script starts in
        // REPLAYDIR_Tick therefore gets its first play tick on the next step, not on this one.
        if (GameArea.status.replayviewing) {
            ++ReplayPlayClock;
            REPLAY_PlayTick();
        }
        REPLAYDIR_Tick(1);
    }
    // Switches the command trace on; tests that don't call it leave the hook unset. A command
    // prints as its number with any arguments in brackets, such as "27 " or "6(-19,10) ", and a
    // negative command number prints as "end ".
    void tracing() {
        ReplayDirHooks.trace = [](int32_t c, const int16_t *a, int32_t n) {
            std::string s = c < 0 ? "end" : std::to_string(c);
            for (int32_t i = 0; i < n; ++i) s += (i ? "," : "(") + std::to_string(a[i]);
            Trace += (n ? s + ")" : s) + " ";
        };
        // SetUp clears Log but not Trace, so text from an earlier test is dropped here.
        Trace.clear();
    }
};

// Runs the commands one by one without a script. The cases share one record and depend on their
// order: command 2 with -1 still finds camera 18 from the case before, 28 releases what 27 held,
// and the second 24 is silent because the first has spoken.
TEST_F(Director, EveryCommand) {
    GameArea.status.battinghand = 1;
    GameArea.status.inning = 5;
    // Mode 2 clears the marks. Then -19 is set at clock 40 and -16 at 90, and the clock stops at
    // 100. Command 6 with -19,5 gives 40+5=45. Command 7 keeps the later of two such points: 45
    // against 90-80=10 gives 45, and 45 against 100-10=90 gives 90.
    REPLAYDIR_Mark(0, 2);
    head().clock = 40;
    REPLAYDIR_Mark(-19, 0);
    head().clock = 90;
    REPLAYDIR_Mark(-16, 0);
    head().clock = 100;
    // stops is the expected return value, 1 for a command that makes the script wait. log is
    // written without its final space, and a null check means that only the return value and the
    // log are tested.
    struct Case {
        int32_t cmd;
        std::vector<int16_t> args;
        int32_t stops;
        const char *log;
        bool (*check)(ReplayHead &h);
    } cases[] = {
        {0, {25}, 1, "unlock", [](ReplayHead &h) { return h.control.pausecountdown == 25; }},
        {1, {30}, 1, "lock", [](ReplayHead &h) { return h.control.pausecountdown == 30; }},
        {2, {18}, 0, "unlock request18 lock", [](ReplayHead &h) { return REPLAYDIR_CurrentCamera() == 18 && (h.control.flags & REPLAYDIRF_CAMERA); }},
        {2, {-1}, 0, "unlock", [](ReplayHead &) { return REPLAYDIR_CurrentCamera() == 18; }},
        {3, {40}, 0, "unlock request40 lock", [](ReplayHead &h) { return (h.control.flags & REPLAYDIRF_LOCKED) == REPLAYDIRF_LOCKED; }},
        {3, {-1}, 0, "unlock", [](ReplayHead &h) { return (h.control.flags & REPLAYDIRF_LOCKED) == 0; }},
        {4, {}, 0, "unlock", nullptr},
        {5, {}, 0, "lock", nullptr},
        {6, {-19, 5}, 0, "", [](ReplayHead &h) { return h.dirstart == 45; }},
        {7, {-19, 5, -16, -80}, 0, "", [](ReplayHead &h) { return h.dirstart == 45; }},
        {7, {-19, 5, -2, -10}, 0, "", [](ReplayHead &h) { return h.dirstart == 90; }},
        {10, {300}, 0, "", [](ReplayHead &h) { return h.control.slowmotion == 255; }},
        {10, {-4}, 0, "", [](ReplayHead &h) { return h.control.slowmotion == 0; }},
        {10, {64}, 0, "", [](ReplayHead &h) { return h.control.slowmotion == 64; }},
        {11, {}, 0, "unlock request35 lock", nullptr},
        {12, {3}, 0, "variant3 unlock request36 lock", nullptr},
        {13, {}, 0, "", nullptr},           // cue 0 not armed: nothing said
        {14, {}, 0, "", nullptr},
        {15, {}, 0, "", [](ReplayHead &h) { return (h.control.flags & REPLAYDIRF_LOCKED) == 0; }},
        {16, {}, 1, "lock", [](ReplayHead &h) { return h.control.pausecountdown == 30000; }},
        {17, {1}, 1, "lock", [](ReplayHead &h) { return h.control.pausecountdown == 1; }},
        {17, {0}, 0, "", nullptr},
        {18, {}, 0, "filter", nullptr},
        {19, {}, 0, "nofilter", nullptr},
        {20, {6}, 0, "filteradd6", nullptr},
        {21, {}, 0, "", nullptr},
        {22, {}, 0, "", nullptr},
        {23, {}, 0, "remark", nullptr},
        {24, {}, 0, "sayreplay", nullptr},
        {24, {}, 0, "", nullptr},           // said once
        {25, {}, 0, "", [](ReplayHead &) { return REPLAYDIR_SceneFlag() == 0; }},
        {26, {}, 0, "", [](ReplayHead &) { return REPLAYDIR_SceneFlag() == 1; }},
        {27, {}, 0, "", [](ReplayHead &) { return STATLINE_GameHeld() == 1; }},
        {28, {}, 0, "", [](ReplayHead &) { return STATLINE_GameHeld() == 0; }},
        {29, {-14}, 1, "", [](ReplayHead &h) { return h.control.markwait == -14 && h.control.markcountdown == 2000; }},
        {29, {-16}, 1, "", [](ReplayHead &h) { return (h.control.flags & REPLAYDIRF_STARTED) && h.cursor.pos == 0; }},   // script 1 begins the bank
        {30, {}, 0, "pbphold", nullptr},
        {31, {}, 0, "pbpclear", nullptr},
        {32, {120}, 1, "lock", [](ReplayHead &h) { return h.control.holdcountdown == 120 && STATLINE_GameHeld(); }},
        {33, {}, 0, "", [](ReplayHead &) { return REPLAYDIR_TakeEndFlag() == 0; }},
        {34, {61, 200}, 0, "trans1,61,200", nullptr},
        {35, {}, 0, "trans0,0,0", nullptr},
        {36, {2, 9}, 0, "params2,9", nullptr},
        {38, {}, 0, "", [](ReplayHead &) { return REPLAYDIR_CurrentCamera() == 0; }},
        {39, {}, 0, "", nullptr},
    };
    for (const Case &c : cases) {
        Log.clear();
        // Arguments that a case doesn't give are passed as zero, as command 35's "trans0,0,0"
        // shows.
        int16_t a[8] = {};
        for (size_t i = 0; i < c.args.size(); ++i) a[i] = c.args[i];
        EXPECT_EQ(REPLAYDIR_Command(c.cmd, a), c.stops) << c.cmd;
        // note() puts a space after each word, so a non-empty expectation needs one more at its
        // end, while an empty one must stay empty.
        std::string want = *c.log ? std::string(c.log) + " " : "";
        EXPECT_EQ(Log, want) << c.cmd;
        if (c.check) EXPECT_TRUE(c.check(head())) << c.cmd;
    }
    // 37 arms the tour; 8 and 9 are the director's replays (below).
    EXPECT_EQ(REPLAYDIR_Command(37, nullptr), 0);
}

TEST_F(Director, Marks) {
    head().clock = 55;
    REPLAYDIR_Mark(0, 2);
    // The stored marks are -20 to -13. An unset one reads as -1, which differs from a number
    // outside the range, which reads as 0 further down.
    for (int32_t m = -20; m <= -13; ++m) {
        EXPECT_FALSE(REPLAYDIR_IsMarked(m)) << m;
        EXPECT_EQ(REPLAYDIR_MarkValue(m), -1) << m;
    }
    // -2 is the clock and never stored; others are neither stored nor marks.
    EXPECT_EQ(REPLAYDIR_MarkValue(-2), 55);
    // The return value is the current clock even for numbers that are not stored.
    EXPECT_EQ(REPLAYDIR_Mark(-2, 1), 55);
    EXPECT_EQ(REPLAYDIR_Mark(-12, 1), 55);
    EXPECT_EQ(REPLAYDIR_MarkValue(-12), 0);
    EXPECT_EQ(REPLAYDIR_MarkValue(-21), 0);
    REPLAYDIR_Mark(-12, 0);
    REPLAYDIR_Mark(-20, 0);
    EXPECT_EQ(REPLAYDIR_MarkValue(-20), 55);
    head().clock = 70;
    EXPECT_EQ(REPLAYDIR_MarkOnce(-20), 55) << "only the first time";
    EXPECT_EQ(REPLAYDIR_MarkOnce(-13), 70);
    // Fills only the marks still unset: -20 keeps its 55, while -15 takes the present clock of 70.
    REPLAYDIR_MarkAll();
    for (int32_t m = -20; m <= -13; ++m) EXPECT_TRUE(REPLAYDIR_IsMarked(m)) << m;
    EXPECT_EQ(REPLAYDIR_MarkValue(-20), 55);
    EXPECT_EQ(REPLAYDIR_MarkValue(-15), 70);
}

// Checks both ways out of an await: the countdown running out, which goes through script 1, and
// the mark arriving, which continues with the next command.
TEST_F(Director, AMarkThatNeverComesEndsTheScriptAfter2000Ticks) {
    tracing();
    REPLAYDIR_Mark(0, 2);
    REPLAYDIR_StartAt(21, 0, 0);   // hold; await -14; release
    testing::internal::CaptureStdout();
    step();
    EXPECT_EQ(Trace, "27 29(-14) ");
    EXPECT_TRUE(STATLINE_GameHeld());
    // The tick of the await counts: 2000 in all.
    for (int32_t t = 2; t < 2000; ++t) step();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Reading the captured output also ends the capture, so a new one is needed to tie the message
    // to this single tick.
    testing::internal::CaptureStdout();
    step();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "done wait\n");
    step();
    EXPECT_FALSE(running());
    EXPECT_FALSE(STATLINE_GameHeld()) << "the end releases the game";
    EXPECT_EQ(Trace, "27 29(-14) 19 2(-1) end ") << "ended through script 1";
    // A mark that comes in time goes on with the script.
    Trace.clear();
    REPLAYDIR_Start(21);
    step();
    head().clock = 12;
    // The mark is made between two ticks, and the next tick picks it up. The trace then shows 28
    // and the script's own end, without script 1's "19 2(-1)".
    REPLAYDIR_MarkOnce(-14);
    step();
    EXPECT_EQ(Trace, "27 29(-14) 28 end ");
}

TEST_F(Director, StartOfScriptOneWhileItRunsDoesNotRecurse) {
    tracing();
    REPLAYDIR_Start(1);
    REPLAYDIR_Start(1);
    EXPECT_EQ(Trace, "") << "nothing runs until the next tick";
    step();
    EXPECT_EQ(Trace, "19 2(-1) end ");
    // Another script ends the running one through script 1 first.
    Trace.clear();
    REPLAYDIR_Start(42);   // lock; await -15; cam 0
    step();
    // No step follows, so script 1's commands must have run inside this call. Script 46's own
    // commands are absent from the trace because they wait for the next tick.
    REPLAYDIR_Start(46);
    EXPECT_EQ(Trace, "5 29(-15) 19 2(-1) end ");
}

TEST_F(Director, ParkedCommandsStayOnTheirCommand) {
    tracing();
    REPLAYDIR_Mark(0, 2);
    // Command 17's argument follows this flag: it is traced as 1 while the ball is active and as 0
    // afterwards. With 1 the command waits one tick and is run again; with 0 the script goes on to
    // 1(30) in the same tick.
    GameArea.ball.active = 1;
    REPLAYDIR_Start(16);
    // No recording: the replay is over at once and the script goes on to
    // its await.
    step();
    EXPECT_EQ(Trace, "0(20) ");
    for (int32_t t = 0; t < 20; ++t) step();
    EXPECT_EQ(Trace, "0(20) 2(20) 10(64) 6(-19,10) 8(-2,0) 29(-16) ");
    Trace.clear();
    head().clock = 80;
    REPLAYDIR_MarkOnce(-16);
    for (int32_t t = 0; t < 5; ++t) step();
    EXPECT_EQ(Trace, "17(1) 17(1) 17(1) 17(1) 17(1) ") << "while the ball is in play, a tick at a time";
    Trace.clear();
    GameArea.ball.active = 0;
    step();
    EXPECT_EQ(Trace, "17(0) 1(30) ");
    // 16 parks for 30000 ticks, then parks again.
    Trace.clear();
    // Script 16 is still running, so script 1 is traced before the new script's 27 and 16.
    REPLAYDIR_Start(60);   // hold; park
    step();
    EXPECT_EQ(Trace, "19 2(-1) end 27 16 ");
    // With its own tick, the park has used 29999 ticks after this loop. The next step is the
    // 30000th, and command 16 appears a second time.
    for (int32_t t = 1; t < 29999; ++t) step();   // its own tick counts
    EXPECT_EQ(Trace, "19 2(-1) end 27 16 ");
    step();
    EXPECT_EQ(Trace, "19 2(-1) end 27 16 16 ");
    EXPECT_TRUE(running());
}

// Arming is a state and not a count, and saying a cue uses it up: the second command 13 finds
// nothing to say.
TEST_F(Director, ACueArmedTwiceIsSaidOnce) {
    REPLAYDIR_CommentCue(0, 0);
    REPLAYDIR_CommentCue(0, 0);
    REPLAYDIR_Command(13, nullptr);
    REPLAYDIR_Command(13, nullptr);
    EXPECT_EQ(Log, "cueline0 ");
    // Cue 1 only from the fourth inning; 2 disarms all; n is clamped to 3.
    Log.clear();
    GameArea.status.inning = 3;
    // Cue 1 is refused in inning 3 but stays armed, so the same command says it in inning 4
    // without arming it again.
    REPLAYDIR_CommentCue(0, 1);
    REPLAYDIR_Command(14, nullptr);
    GameArea.status.inning = 4;
    REPLAYDIR_Command(14, nullptr);
    REPLAYDIR_CommentCue(0, 1);
    REPLAYDIR_CommentCue(2, 0);
    REPLAYDIR_Command(14, nullptr);
    // The log check below covers these two calls as well: neither may add a line.
    REPLAYDIR_CommentCue(0, 9);
    REPLAYDIR_CommentCue(1, 3);
    EXPECT_EQ(Log, "cueline1 ");
}

TEST_F(Director, TheEndOfAScriptPutsEverythingBack) {
    REPLAY_MarkStart();
    REPLAYDIR_Mark(0, 2);
    // Marks the start before the 20 recorded ticks, which gives the script a stretch from -19 to
    // the present clock to replay.
    REPLAYDIR_MarkOnce(-19);
    play(20);
    REPLAYDIR_Start(29);   // sceneon; slow 64; start -19+0; cam 38; replay -2+0; ...
    step();
    EXPECT_EQ(GameArea.status.replayviewing, 1);
    EXPECT_EQ(head().playmode, REPLAYPLAY_DIRECTED);
    EXPECT_EQ(control().slowmotion, 64);
    EXPECT_EQ(REPLAYDIR_SceneFlag(), 1);
    // Takes the hold directly, so that the release checked below has something to undo.
    STATLINE_HoldGame();
    Log.clear();
    // Ends the script within this call; no step is needed before the checks.
    REPLAYDIR_StartEnd();
    // The first two words are what commands 19 and 2(-1) of script 1 log. The rest is the general
    // clean-up, which unlocks and removes the filter once more.
    EXPECT_EQ(Log, "nofilter unlock trans0,0,0 unlock nofilter pbpclear mode4 ");
    EXPECT_EQ(GameArea.status.replayviewing, 0) << "the script's replay ends with it";
    EXPECT_EQ(control().slowmotion, 0);
    EXPECT_EQ(control().flags & (REPLAYDIRF_RUNNING | REPLAYDIRF_LOCKED), 0);
    // The OR is zero only if all three countdown and wait fields are zero.
    EXPECT_EQ(control().markwait | control().pausecountdown | control().holdcountdown, 0);
    EXPECT_EQ(REPLAYDIR_SceneFlag(), 0);
    EXPECT_FALSE(STATLINE_GameHeld());
    EXPECT_EQ(REPLAYDIR_TakeEndFlag(), 1);
}

TEST_F(Director, AMenuReplaySuspendsADirectorReplayAndResumesIt) {
    REPLAY_MarkStart();
    play(300);   // past 255 ticks: the resume start keeps all 16 bits
    REPLAYDIR_Mark(0, 2);
    // The clock is set by hand to give a replay from 270 to 299. Every position in it is above
    // 255, so a resume start cut to 8 bits would show; the ASSERT_GT below makes sure of that.
    head().clock = 270;
    REPLAYDIR_MarkOnce(-19);
    head().clock = 299;
    REPLAYDIR_Start(12);   // slow 64; start -19+0; replay -2+0; ...
    step();
    ASSERT_EQ(head().playmode, REPLAYPLAY_DIRECTED);
    for (int32_t t = 0; t < 6; ++t) step();
    uint32_t at = head().work.clock;
    ASSERT_GT(at, 255u);
    Log.clear();
    REPLAY_BeginPlayback();
    // State 2 means a director replay was being shown and has to be started again; state 1, tested
    // further down, means that only the script was interrupted.
    EXPECT_EQ(REPLAYDIR_SuspendState(), 2);
    EXPECT_EQ(uint32_t(REPLAYDIR_ResumeStart()), at);
    EXPECT_FALSE(running());
    EXPECT_EQ(head().playmode, REPLAYPLAY_STOPPED) << "the menu's replay is shown";
    // The menu's replay sets 2 here, where a director replay sets 1.
    EXPECT_EQ(GameArea.status.replayviewing, 2);
    REPLAY_EndPlayback();
    EXPECT_EQ(REPLAYDIR_SuspendState(), 0);
    EXPECT_TRUE(running());
    EXPECT_EQ(head().playmode, REPLAYPLAY_DIRECTED) << "the director's replay starts again";
    // The replay restarts one tick before the point where it was interrupted: suspended at 275, it
    // would start from 274.
    EXPECT_EQ(head().dirstart, at - 1);
    EXPECT_NE(Log.find("camsave"), std::string::npos);
    EXPECT_NE(Log.find("camrestore"), std::string::npos);
    // Suspended with no replay shown: the script only pauses.
    REPLAYDIR_StartEnd();
    REPLAYDIR_Start(42);
    step();
    REPLAY_BeginPlayback();
    EXPECT_EQ(REPLAYDIR_SuspendState(), 1);
    REPLAY_EndPlayback();
    EXPECT_EQ(REPLAYDIR_SuspendState(), 0);
    EXPECT_TRUE(running());
    // The await survives the interruption: script 42 is still waiting for the same mark.
    EXPECT_EQ(control().markwait, -15);
}

TEST_F(Director, TheCameraTourWhileAPersonPitches) {
    // Static because the hook and the input lambdas capture nothing and could not reach an
    // ordinary local.
    static int32_t Mouse[2];
    Mouse[0] = Mouse[1] = 5;
    ReplayDirHooks.mouseraw = [](int32_t *x, int32_t *y) { *x = Mouse[0], *y = Mouse[1]; };
    GameState &g = GameArea;
    // The pitcher's role is held as an offset to an actor, so the controller set on actor 1
    // decides whether a person pitches: 1 here, 0 for the computer at the end.
    g.roles.pitcher = GAME_ActorOffset(&g.actors[1]);
    g.actors[1].controller = 1;
    g.status.phase = 6;
    tracing();
    struct Case { const char *what; bool network; void (*input)(); } cases[] = {
        {"a held button", false, [] { GameArea.controllers[2].held = 0x40; }},
        {"a direction", false, [] { GameArea.controllers[0].direction = 0x100; }},
        {"the mouse moves", false, [] { Mouse[0] = 6; }},
        {"a network game: any input", true, [] { GameArea.controllers[2].held = 0x40; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GameLoop.network = c.network;
        // Puts every input back to rest before the trigger, since the case before left its own
        // input set. Direction 0x400 is the resting value, the same one the base fixture uses.
        for (ControllerRecord &r : g.controllers) r.held = 0, r.direction = 0x400;
        Mouse[0] = Mouse[1] = 5;
        Trace.clear();
        REPLAYDIR_AutoTrigger();
        EXPECT_TRUE(REPLAYDIR_Triggered());
        // In a network game the trigger is set but no script starts, so the two states have to be
        // checked separately.
        EXPECT_EQ(running(), !c.network) << "the tour runs offline only";
        step();
        REPLAYDIR_AutoTrigger();   // no input yet: the tour goes on
        EXPECT_TRUE(REPLAYDIR_Triggered());
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The pause length after "0(" is left open, and the empty prefix of the network case
        // matches anything.
        EXPECT_EQ(Trace.rfind(c.network ? "" : "19 2(-1) 0(", 0), 0u) << Trace;
        c.input();
        REPLAYDIR_AutoTrigger();
        EXPECT_FALSE(REPLAYDIR_Triggered());
        EXPECT_FALSE(running());
        // This holds in the network case too: although no tour was running, the input still takes
        // the director through its end.
        EXPECT_NE(Trace.find("end"), std::string::npos);
    }
    // A computer pitcher, or a phase past the wind-up, gets no tour.
    GameLoop.network = 0;
    // Clears the last case's input, so that the computer pitcher is the only reason left for the
    // trigger to stay off.
    for (ControllerRecord &r : g.controllers) r.held = 0, r.direction = 0x400;
    Mouse[0] = 5;
    g.actors[1].controller = 0;
    REPLAYDIR_AutoTrigger();
    EXPECT_FALSE(REPLAYDIR_Triggered());
    EXPECT_FALSE(running());
}

TEST_F(Director, TheHoldStopsTheGamesTime) {
    // Starts from the default services before the replay's are merged in, so that nothing set
    // earlier has a part in the result.
    GAME_SetServices(nullptr);
    REPLAY_MergeServices();
    GameTiming &t = GameArea.timing;
    uint32_t pending = t.pending;
    REPLAYDIR_Command(27, nullptr);
    // Timer ticks during the hold must not add to the pending time. After the release the same 50
    // ticks must raise it, though the test leaves open by how much.
    for (int32_t i = 0; i < 50; ++i) GAME_TimerTick();
    EXPECT_EQ(t.pending, pending);
    REPLAYDIR_Command(28, nullptr);
    for (int32_t i = 0; i < 50; ++i) GAME_TimerTick();
    EXPECT_GT(t.pending, pending);
    // The base's TearDown doesn't touch the services, so they are put back here for the tests that
    // follow.
    GAME_SetServices(nullptr);
}

}  // namespace
