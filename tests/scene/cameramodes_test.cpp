/*
 * Checks how the camera controller decides what to show: the mode it picks from the state of play,
 * and the named cameras that game code asks for on top of it. Tests set GameArea fields, call the
 * controller and read back Camera, CameraDefs and CurrentView; calls to the replay side land in
 * Scripts and Replay through GameServices. A request goes in by CAMERA_Request and becomes current
 * once CAMERA_RequestStep or CAMERA_Select has used up its delay. Home lies near the origin, first
 * base along +z and third along -x, so fair ground has x below 0 and z above 0.
 */
#include <vector>

#include "ballgame/random.h"
#include "ballgame/runners.h"
#include "scene/cameragame.h"

using CameraModes = CameraGame;
using CameraRequests = CameraGame;

namespace {

std::vector<int32_t> Scripts;
void recordscript(int32_t s) { Scripts.push_back(s); }
ReplayControl Replay;
ReplayControl *replay() { return &Replay; }

// x, y, z of home, first, second and third, with home again as row 4.
constexpr int32_t Bases[5][3] = {{-10, 0, 10}, {-20, 0, 1420}, {-1440, 0, 1440}, {-1420, 0, 20}, {-10, 0, 10}};

// One camera that closes on x = 1000 in steps of a hundredth of the way a tick.
CameraDef stepper() {
    CameraDef d = CameraGame::fixed("step", 1000, 0, 0);
    for (int32_t &m : d.motion) m = MOT_STEP;
    d.eyeaccmax[0] = 100 * 65536;
    d.eyeleasty = -100000;
    return d;
}

}  // namespace

TEST_F(CameraModes, SelectStepsByTheFrameAndTheOpeningCapsTheStep) {
    // A count of 0 still moves one tick's worth, 10 units, and during the opening a step counts
    // for three ticks at most: 10 ticks move 30, while 2 still move 20.
    struct Case { int32_t n; uint8_t opening; int32_t moved; } cases[] = {
        {0, 0, 10}, {1, 0, 10}, {10, 0, 100}, {10, 1, 30}, {2, 1, 20},
    };
    for (const Case &c : cases) {
        // Reloaded for each case so no current definition is left to blend from; the zeroed phase
        // table leads the at-bat mode to record 0, the only one.
        use({stepper()});
        Camera.mode = CAMMODE_ATBAT;
        Camera.changed = 0;
        GameArea.status.opening = c.opening;
        CurrentView.eyex = 0;
        CAMERA_Select(c.n);
        EXPECT_EQ(CurrentView.eyex, c.moved) << c.n << " " << int(c.opening);
    }
}

TEST_F(CameraModes, SetModeMarksACutAndTakesHighRequestsAsAtBat) {
    struct Case { int32_t asked, mode; } cases[] = {{13, 1}, {200, 1}, {5, 5}, {12, 12}, {2, 2}};
    for (const Case &c : cases) {
        Camera.mode = 7;
        Camera.changed = 0;
        CAMERA_SetMode(c.asked);
        EXPECT_EQ(Camera.mode, c.mode) << c.asked;
        EXPECT_EQ(Camera.changed != 0 || c.mode == 2 || c.mode == 5 || c.mode == 1, true);
    }
    GameServices s = {};
    s.replaydirstart = recordscript;
    GAME_MergeServices(&s);
    Scripts.clear();
    // Script 55 starts on the change into the mode, not on each call, so the list still has one
    // entry after the repeat.
    CAMERA_SetMode(CAMMODE_DIRECTOR);
    EXPECT_EQ(Scripts, std::vector<int32_t>{55});
    CAMERA_SetMode(CAMMODE_DIRECTOR);
    EXPECT_EQ(Scripts.size(), 1u) << "the same mode again starts nothing";
}

TEST_F(CameraModes, ChooseModeFollowsThePlay) {
    GameStatus &s = GameArea.status;
    BallState &b = GameArea.ball;
    // The rows run in order, each on the state the one before left. The at-bat rows return 1 and
    // the others 0, while ballstage climbs from 1 to 4 as the play goes on. With phase 19, a
    // countdown of 30 is still the live mode and 10 the later one.
    struct Step { const char *what; uint8_t atbat, phase, overwall; int16_t countdown; int32_t result, mode, stage; } steps[] = {
        {"at bat", 1, 0, 0, 0, 1, CAMMODE_ATBAT, 0},
        {"still at bat", 1, 0, 0, 0, 1, CAMMODE_ATBAT, 0},
        {"the pitch is played", 0, 0, 0, 0, 0, CAMMODE_PITCHED, 1},
        {"the live ball", 0, 19, 0, 30, 0, CAMMODE_LIVE, 2},
        {"later, the ball still coming down", 0, 19, 0, 10, 0, CAMMODE_LATER, 3},
        {"over the wall", 0, 19, 1, 0, 0, CAMMODE_WALL, 4},
    };
    for (const Step &st : steps) {
        s.atbatview = st.atbat, s.phase = st.phase;
        b.overwall = st.overwall, b.countdown = st.countdown;
        EXPECT_EQ(CAMERA_ChooseMode(), st.result) << st.what;
        EXPECT_EQ(Camera.mode, st.mode) << st.what;
        EXPECT_EQ(Camera.ballstage, st.stage) << st.what;
    }
    // The director films a demo game between pitches.
    s.atbatview = 0, s.director = 1, b.overwall = 0;
    CAMERA_ChooseMode();
    EXPECT_EQ(Camera.mode, CAMMODE_DIRECTOR);
    // The held modes choose nothing and force a new choice after.
    Camera.mode = 8;
    EXPECT_EQ(CAMERA_ChooseMode(), 0);
    EXPECT_EQ(Camera.previoussituation, -1);
}

TEST_F(CameraModes, TheBehindPlateRuleAndTheZones) {
    ball(0, 0, -100);
    EXPECT_EQ(CAMERA_BehindPlate(2, 0), files.number("BehindPlate"));
    EXPECT_EQ(CAMERA_BehindPlate(5, 1), files.number("BehindPlate"));
    ball(-500, 0, 500);
    EXPECT_EQ(CAMERA_BehindPlate(2, 0), files.number("PlayHigh"));
    // from is the zone the ball was in, -1 for none. Zone 0 is the infield, 1, 2 and 3 cross the
    // outfield from the third base side to the first base side, and 4, 5 and 6 lie in foul ground.
    // At (-1689, 1689) both 0 and 2 can be the answer, and keeping the old one stops the camera
    // flicking between them.
    struct Case { int32_t x, z, from, zone; } zones[] = {
        {500, 500, -1, 6}, {-600, 600, -1, 0}, {-2000, 2000, -1, 2}, {-3500, 300, -1, 1}, {-300, 3500, -1, 3},
        {-600, -500, -1, 4}, {300, -300, -1, 5},
        // On the infield's edge the zone it was in holds.
        {-1689, 1689, 0, 0}, {-1689, 1689, 2, 2},
    };
    for (const Case &c : zones) EXPECT_EQ(CAMERA_ZoneOf(c.x, c.z, c.from), c.zone) << c.x << "," << c.z << " " << c.from;
    // The fielding choice 4 hands modes 2 to 4 to the zone cameras at once.
    GameArea.ball.landings = 1;
    ball(500, 0, 500);
    Camera.mode = CAMMODE_PITCHED;
    CAMERA_SetView(4, 1);
    CAMERA_Select(1);
    EXPECT_EQ(Camera.zone, 6);
    EXPECT_EQ(CameraDefs.currentnumber, files.number("FoulrightLocked"));
}

TEST_F(CameraModes, ReplayPagesAndTheWatchedView) {
    GameArea.status.contest = 1;
    CAMERA_StatsReset();
    std::vector<int32_t> pages;
    for (int32_t i = 0; i < 6; ++i) {
        // The first call after a reset lands on page 0, and with contest set page 4 is passed
        // over. 1 steps forward and 2 steps back, so from 0 it wraps to 5.
        CAMERA_StatsNext(1);
        pages.push_back(CAMERA_StatsPage());
    }
    EXPECT_EQ(pages, (std::vector<int32_t>{0, 1, 2, 3, 5, 0}));
    EXPECT_EQ(Camera.mode, CAMMODE_PAGES);
    CAMERA_StatsNext(2);
    EXPECT_EQ(CAMERA_StatsPage(), 5);
    CAMERA_EndStatsMode();
    EXPECT_EQ(Camera.mode, CAMMODE_IDLE);
    // Each call compares the view with the one the last call saw. Two unchanged calls bring
    // staticcount to 2, and a move of a single unit sets it back to 0.
    EXPECT_EQ(CAMERA_WatchView(1), 0);
    EXPECT_EQ(CAMERA_WatchView(1), 1);
    EXPECT_EQ(CAMERA_WatchView(1), 1);
    EXPECT_EQ(Camera.staticcount, 2);
    CurrentView.eyey += 1;
    EXPECT_EQ(CAMERA_WatchView(1), 0);
    EXPECT_EQ(Camera.staticcount, 0);
}

TEST_F(CameraModes, InitGameAndStartByKindOfGame) {
    GameServices s = {};
    s.replaydirstart = recordscript;
    GAME_MergeServices(&s);
    GameSetupBlock.atbatcamera = 2, GameSetupBlock.fieldcamera = 40;   // 40 is no choice: 0
    // A demo game ignores the set-up choices and takes 0 and 1, a contest has fielding choice 3,
    // and an ordinary game uses the set-up, where 40 falls back to 0. Script 48 goes with the
    // opening, 55 with the director.
    struct Case { uint8_t demo, contest; int32_t view0, view1, mode; std::vector<int32_t> scripts; uint8_t director, opening; } cases[] = {
        {1, 0, 0, 1, CAMMODE_DIRECTOR, {55}, 1, 0},
        {0, 1, 2, 3, CAMMODE_ATBAT, {}, 0, 0},
        {0, 0, 2, 0, CAMMODE_IDLE, {48}, 0, 1},
    };
    for (const Case &c : cases) {
        GameArea.status.demo = c.demo, GameArea.status.contest = c.contest;
        GameArea.status.director = c.director, GameArea.status.opening = c.opening;
        CAMERA_Shutdown();
        CAMERA_InitGame();
        EXPECT_EQ(CAMERA_GetViewChoice(0), c.view0);
        EXPECT_EQ(CAMERA_GetViewChoice(1), c.view1);
        EXPECT_EQ(CAMERA_GetView(1), c.view1 == 3 ? 1 : c.view1) << "choice 3 is the special view";
        // The starting view looks straight down from 2400 up, turned an eighth of a turn. It is
        // the same for each kind of game, and the mode stays idle until CAMERA_Start.
        EXPECT_EQ(CurrentView.yaw, 8192);
        EXPECT_EQ(CurrentView.pitch, 65536 - 16384);
        EXPECT_EQ(CurrentView.eyey, 2400);
        EXPECT_EQ(CameraDefs.currentnumber, files.number("RevSpec1"));
        EXPECT_EQ(Camera.mode, CAMMODE_IDLE);
        Scripts.clear();
        CAMERA_Start();
        EXPECT_EQ(Camera.mode, c.mode);
        EXPECT_EQ(Scripts, c.scripts);
    }
    GameArea.status.contest = 0;
}

TEST_F(CameraModes, SaveRestoreBringsBackTheCameraAroundAReplay) {
    CAMERA_Lock();
    CameraDef *def = CAMERA_LoadCurrent(3);
    def->anchor = 27;
    ViewBlock before = CurrentView;
    CAMERA_SaveRestore(0);
    EXPECT_EQ(CameraDefs.locked, 0);
    EXPECT_EQ(CameraDefs.reload, 1);
    CAMERA_LoadCurrent(9);
    CurrentView.eyex += 500;
    // Were this second save taken, it would store the moved eye and the released lock, and the
    // checks below would find x 500 too high and a lock of 0.
    CAMERA_SaveRestore(0);   // saved once only
    CAMERA_SaveRestore(1);
    EXPECT_EQ(CameraDefs.locked, 1);
    EXPECT_EQ(CameraDefs.current.anchor, 27);
    EXPECT_EQ(CurrentView.eyex, before.eyex);
    EXPECT_EQ(CameraDefs.reload, 1);
    CAMERA_Unlock();
}

TEST_F(CameraRequests, RequestsTakeTheirDelaysAndEndAtCameraZero) {
    CAMERA_Request(17, 10);
    EXPECT_EQ(Camera.source, CAMERA_SOURCE_REQUEST);
    CAMERA_Request(17, 5);
    EXPECT_EQ(Camera.requestdelay, 10) << "a shorter delay for the same camera is ignored";
    CAMERA_RequestAgain(17, 5);
    EXPECT_EQ(Camera.requestdelay, 5);
    CAMERA_RequestAgain(17, 8);
    EXPECT_EQ(Camera.requestdelay, 5) << "asking again never lengthens it";
    // Of the delay of 5, 3 ticks leave 2, so nothing changes yet; the next 2 use it up and the
    // camera takes over.
    EXPECT_EQ(CAMERA_RequestStep(3), 0);
    EXPECT_EQ(CAMERA_Current(), 0);
    EXPECT_EQ(CAMERA_RequestStep(2), 1);
    EXPECT_EQ(CAMERA_Current(), 17);
    EXPECT_EQ(CameraDefs.currentnumber, files.number("CloseHome"));
    EXPECT_EQ(CAMERA_IsRequested(), 1);
    // The current camera again does nothing, whatever the delay.
    CAMERA_Request(17, 40);
    EXPECT_EQ(Camera.requestdelay, 0);
    EXPECT_EQ(Camera.requestednamed, 17);
    // Camera 120 reads as 0, which ends the request.
    CAMERA_Request(120, 0);
    EXPECT_EQ(CAMERA_Current(), 0);
    EXPECT_EQ(CAMERA_IsRequested(), 0);
}

TEST_F(CameraRequests, LocksPermissionsCutsAndMissingNames) {
    CAMERA_Lock();
    CAMERA_Request(5, 0);
    EXPECT_EQ(Camera.source, 0) << "a locked camera ignores requests";
    CAMERA_Unlock();
    // A replay running without the permission bit keeps the requested camera.
    GameServices s = {};
    s.replaycontrol = replay;
    GAME_MergeServices(&s);
    Replay.flags = 1;
    CAMERA_Request(5, 0);
    CAMERA_RequestStep(1);
    CAMERA_Request(8, 0);
    EXPECT_EQ(Camera.requestednamed, 5);
    Replay.flags = 1 | REPLAYF_CAMREQUEST;
    CAMERA_Request(8, 0);
    EXPECT_EQ(Camera.requestednamed, 8);
    // The services still point at Replay, so a flag of 1 left on would refuse the requests that
    // follow.
    Replay.flags = 0;
    // The cut option: the requested camera cuts in instead of blending.
    GameSetupBlock.cameracut = 1;
    CAMERA_RequestStep(1);
    CAMERA_Request(12, 0);
    CAMERA_RequestStep(1);
    EXPECT_EQ(Camera.blendactive, 0);
    EXPECT_EQ(Camera.currentdef, files.number("Close3rd"));
    GameSetupBlock.cameracut = 0;
    CAMERA_Request(10, 0);
    CAMERA_RequestStep(1);
    EXPECT_EQ(Camera.blendactive, 1) << "without the option it blends";
    // A name the file lacks cancels the request.
    std::vector<CameraDef> d = files.defs;
    // Record 16 is CloseHome, which camera 17 looks up by name; the request is dropped when the
    // step finds no match.
    strcpy(d[16].name, "renamed");
    use(d);
    CAMERA_Request(17, 0);
    EXPECT_EQ(CAMERA_RequestStep(1), 0);
    EXPECT_EQ(CAMERA_IsRequested(), 0);
    EXPECT_EQ(CAMERA_Current(), 0);
}

TEST_F(CameraRequests, TheThrowCameraByBaseAndThrower) {
    GameState &g = GameArea;
    memcpy(g.basespots, Bases, sizeof Bases);
    // For second and third the thrower's place picks one of four cameras: infield, first base side
    // of the outfield, centre, third base side. Thus (-500, 3000) gives 9 for second and 13 for
    // third. Home has 17 and 16 for the two sides, and first has 5 to 7.
    struct Case { int32_t base; int32_t x, z; uint8_t battedkind; int32_t camera; } cases[] = {
        {1, -300, 300, 0, 7}, {1, -1400, 1500, 5, 7}, {1, -1300, 1600, 0, 5}, {1, -1400, 1000, 0, 6},
        {2, -1000, 1000, 0, 8}, {2, -500, 3000, 0, 9}, {2, -2500, 2500, 0, 10}, {2, -3000, 500, 0, 11},
        {3, -1000, 1000, 0, 12}, {3, -500, 3000, 0, 13}, {3, -2500, 2500, 0, 14}, {3, -3000, 500, 0, 15},
        {4, -500, 3000, 0, 17}, {4, -3000, 500, 0, 16},
    };
    for (const Case &c : cases) {
        memset(g.actors, 0, sizeof g.actors);
        Camera.source = Camera.currentnamed = Camera.requestednamed = Camera.requestdelay = 0;
        g.status.battedkind = c.battedkind;
        FieldActor *thrower = stand(3, c.x, 0, c.z);
        const int32_t *spot = Bases[c.base == 4 ? 0 : c.base];
        FieldActor *target = stand(4, spot[0], 0, spot[2]);
        FieldActor *runner = stand(10, -3000, 0, -3000);
        // The runner has left the base before this one and is still moving; his slot in runners is
        // the number of the base he left.
        runner->standBase = uint8_t(c.base - 1), runner->moveKind = uint8_t(c.base);
        runner->moveFlags = MOVEF_ACTIVE, runner->moveTicks = 30;
        memcpy(runner->moveTarget, spot, sizeof runner->moveTarget);
        for (uint32_t &r : g.runners) r = 0;
        g.runners[c.base - 1] = offset(runner);
        CAMERA_ForThrow(thrower, target);
        EXPECT_EQ(Camera.requestednamed, c.camera) << c.base << " " << c.x << "," << c.z;
        EXPECT_EQ(Camera.requestdelay, 5);
        // Nothing without a runner bound for the base, or with the target at no base.
        Camera.requestednamed = Camera.requestdelay = 0;
        // Each condition is broken alone: first the runner is not bound for the base, then he is
        // again but the target stands 500 units off it.
        runner->moveKind = 0;
        CAMERA_ForThrow(thrower, target);
        EXPECT_EQ(Camera.requestednamed, 0);
        runner->moveKind = uint8_t(c.base);
        target->anim.pos[0] += 500;
        CAMERA_ForThrow(thrower, target);
        EXPECT_EQ(Camera.requestednamed, 0);
    }
    CAMERA_ForThrow(nullptr, nullptr);
}

TEST_F(CameraRequests, TheFielderVariantAvoidsOccupiedBasesAndDrawsTheSameWithoutTheCamera) {
    GameState &g = GameArea;
    memcpy(g.basespots, Bases, sizeof Bases);
    for (int32_t b = 1; b <= 2; ++b) {
        FieldActor *r = stand(10 + b, Bases[b][0], 0, Bases[b][2]);
        r->standBase = uint8_t(b);
        g.runners[b] = offset(r);
    }
    ASSERT_TRUE(RUNNER_OnBase(1) && RUNNER_OnBase(2));
    std::vector<std::array<uint32_t, 6>> states;
    for (int32_t pass = 0; pass < 2; ++pass) {
        // The second pass lacks the camera's record but starts from the same random state. Both
        // passes have to end on the same state, so that a missing record does not shift what the
        // game draws next.
        if (pass == 1) {
            std::vector<CameraDef> d = files.defs;
            strcpy(d[size_t(files.number("FaceFld1"))].name, "gone");
            use(d);
        }
        GameRandomState = {1, 2, 3, 4, 5, 6};
        for (int32_t n = 0; n < 24; ++n) {
            CAMERA_LoadVariant(n);
            if (pass == 1) continue;
            int32_t s = CameraDefs.current.anchor;
            EXPECT_NE(s, SUBJ_FIRST) << n;
            EXPECT_NE(s, SUBJ_SECOND) << n;
            EXPECT_EQ(CameraDefs.current.look1, s);
            // Remainders 2 to 5 name a fixed fielder; -1 marks the two where only the ban on first
            // and second is checked.
            const int32_t expect[6] = {-1, -1, SUBJ_THIRD, SUBJ_LEFT, SUBJ_CENTRE, SUBJ_SHORTSTOP};
            if (expect[n % 6] >= 0) EXPECT_EQ(s, expect[n % 6]) << n;
        }
        states.push_back(GameRandomState);
    }
    EXPECT_EQ(states[0], states[1]);
    EXPECT_NE(states[0], (std::array<uint32_t, 6>{1, 2, 3, 4, 5, 6}));
}

TEST_F(CameraRequests, SetParamsTunesTheCurrentNamedCamera) {
    CAMERA_Request(17, 0);
    CAMERA_RequestStep(1);
    CAMERA_SetParams(7, 9);
    for (int32_t a : CameraDefs.current.eyeaccmax) EXPECT_EQ(a, 7 << 16);
    EXPECT_EQ(CameraDefs.current.angaccmax[0], 9 << 16);
    EXPECT_EQ(CameraDefs.current.angaccmax[1], 9 << 16);
    EXPECT_STREQ(CameraDefs.current.name, "CloseHome");
}

TEST_F(CameraModes, TheDispatcherRunsARequestedCameraFirstUnlessAMenuIsOpen) {
    Camera.mode = CAMMODE_ATBAT;
    CAMERA_Request(5, 0);
    CAMERA_Select(1);
    EXPECT_EQ(CameraDefs.currentnumber, files.number("Close1st")) << "the request before the mode";
    // An in-game menu holds the request back and the mode camera shows.
    GameArea.status.menuopen = 1;
    CAMERA_Select(1);
    EXPECT_EQ(CameraDefs.currentnumber, files.number("AtBatCatcher"));
    // Unless the replay being shown lets it through.
    CameraReplayState = [] { return 7; };
    CAMERA_Select(1);
    EXPECT_EQ(CameraDefs.currentnumber, files.number("Close1st"));
    CameraReplayState = [] { return 0; };
    GameArea.status.menuopen = 0;
    // Camera 0 hands the camera back to the mode.
    CAMERA_Request(0, 0);
    CAMERA_Select(1);
    EXPECT_EQ(CameraDefs.currentnumber, files.number("AtBatCatcher"));
}
