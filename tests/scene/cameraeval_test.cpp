/*
 * Checks how a camera definition becomes a view: a subject number is resolved to a point, eye,
 * look and field of view targets are derived from it, values move toward those targets, and the
 * result is limited or blended. The cases place players and the ball in GameArea, take a
 * definition, mostly from fixed(), overwrite the members under test, and call either one stage or
 * CAMERA_EvaluateDef for the whole path. Camera.changed marks a cut: evaluating with it set
 * remembers the tracked subjects and rewrites the cut motion types, so the flag must be set before
 * the call. Angles run 65536 to a turn, and 65536 also stands for one in factors and speeds.
 */
#include <cmath>

#include "cmn/fixmath.h"
#include "scene/cameragame.h"

namespace {

// Kept at file scope because the service hands out a pointer to it; a case steers the replay by
// changing its flags between calls.
ReplayControl Replay;
ReplayControl *replay() { return &Replay; }

// Distance over the ground: y is left out, so a difference in height does not count.
int32_t distance2d(const int32_t a[3], const int32_t b[3]) { return length2d(a[0] - b[0], a[2] - b[2]); }

}  // namespace

using CameraSubjects = CameraGame;
using CameraEvaluation = CameraGame;
using CameraMotionTypes = CameraGame;

TEST_F(CameraSubjects, EachSubjectResolvesToItsPointOrNone) {
    GameState &g = GameArea;
    ball(100, 50, 200);
    for (int32_t i = 0; i < 3; ++i) g.ball.catchpt[i] = 10 + i, g.ball.marker[i] = 20 + i, g.dugouts[0][i] = 30 + i;
    g.homepositions[9][0] = 999;   // the field before the dugouts is not read
    // The order here is the order of the subject numbers: entry i is subject 4 + i, so the holder
    // is 4 and the man on deck 16. Moving an entry would break the table below.
    uint32_t *roles[] = {&g.roles.holder, &g.roles.pitcher, &g.roles.batter, &g.roles.catcher, &g.roles.first,
                         &g.roles.second, &g.roles.third, &g.roles.left, &g.roles.centre, &g.roles.right,
                         &g.throwtarget, &g.thrower, &g.ondeck};
    for (int32_t i = 0; i < 13; ++i) *roles[i] = offset(stand(i, 1000 + i, 0, i));   // subjects 4..16
    // These entries are actor numbers plus one, with 0 for nobody. 14 therefore names actor 13,
    // expected at x 1013 as subject 17, and the 0 leaves subject 19 without a point.
    BallReachOrder[0] = 14, BallReachOrder[1] = 15, BallReachOrder[2] = 0;
    stand(13, 1013, 0, 13);
    stand(14, 1014, 0, 14);
    g.prethrower = offset(stand(15, 1015, 0, 15));
    g.controllers[0].actor = offset(stand(16, 1016, 0, 16));
    g.roles.shortstop = offset(stand(17, 1017, 0, 17));
    CAMERA_ChooseMode();   // refreshes the ball's ground point
    CameraPrevious.eyex = 7, CameraPrevious.eyey = 8, CameraPrevious.eyez = 9;
    // Players stand at y 0 but resolve to y 72, the height of the joint and not of the feet.
    // Subject 1 is the ball itself at y 50, while 21 is the ground below it at y 0. Numbers 0 and
    // 29 lie just outside the valid range.
    struct Case { int32_t subject; bool exists; int32_t x, y, z; } cases[] = {
        {0, false, 0, 0, 0},         {1, true, 100, 50, 200},     {2, true, 10, 11, 12},
        {3, true, 0, 0, 0},          {4, true, 1000, 72, 0},      {5, true, 1001, 72, 1},
        {6, true, 1002, 72, 2},      {7, true, 1003, 72, 3},      {8, true, 1004, 72, 4},
        {9, true, 1005, 72, 5},      {10, true, 1006, 72, 6},     {11, true, 1007, 72, 7},
        {12, true, 1008, 72, 8},     {13, true, 1009, 72, 9},     {14, true, 1010, 72, 10},
        {15, true, 1011, 72, 11},    {16, true, 1012, 72, 12},    {17, true, 1013, 72, 13},
        {18, true, 1014, 72, 14},    {19, false, 0, 0, 0},        {20, true, 1015, 72, 15},
        {21, true, 100, 0, 200},     {22, true, 20, 21, 22},      {23, false, 0, 0, 0},
        {24, false, 0, 0, 0},        {25, true, 30, 31, 32},      {26, true, 1016, 72, 16},
        {27, true, 1017, 72, 17},    {28, true, 7, 8, 9},         {29, false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        int32_t p[3] = {-1, -1, -1};
        int32_t *got = CAMERA_SubjectPoint(c.subject, p);
        // Existence is asserted first, so the coordinates are compared only for subjects that have
        // a point.
        ASSERT_EQ(got != nullptr, c.exists) << c.subject;
        if (!got) continue;
        EXPECT_EQ(p[0], c.x) << c.subject;
        EXPECT_EQ(p[1], c.y) << c.subject;
        EXPECT_EQ(p[2], c.z) << c.subject;
    }
    // A player off the field is no subject.
    g.actors[1].flagsA &= ~ACTOR_ACTIVE;
    // The pitcher's role still refers to actor 1; clearing his active flag alone must make the
    // subject vanish.
    int32_t p[3];
    EXPECT_EQ(CAMERA_SubjectPoint(SUBJ_PITCHER, p), nullptr);
}

TEST_F(CameraSubjects, TheReplayHoldKeepsAStillPlayerAndLetsHimGoAtFiveUnits) {
    GameArea.roles.batter = offset(stand(2, 0, 0, 0));
    GameServices s = {};
    s.replaycontrol = replay;
    GAME_MergeServices(&s);
    // The hold applies only while its flag is set, and the last part of this case clears it and
    // keeps the 1.
    Replay.flags = 1 | REPLAYF_HOLD;
    int32_t p[3];
    int32_t heldat = -1;
    // The batter drifts one unit a frame until the hold takes effect. The exact frame is left open
    // between 6 and 7, and the loop gives up after 12.
    for (int32_t frame = 0; frame < 12 && heldat < 0; ++frame) {
        GameArea.actors[2].anim.pos[0] = frame;   // moving one unit a frame counts as still
        CAMERA_SubjectPoint(SUBJ_BATTER, p);
        if (CameraHeld) heldat = frame;
    }
    ASSERT_GE(heldat, 6);
    EXPECT_LE(heldat, 7);
    int32_t x = GameArea.actors[2].anim.pos[0];
    // The drift is measured from the held point. If the hold began at x 7, a player at 11 is still
    // reported at 7, and at 12 he is reported where he is and the hold ends.
    GameArea.actors[2].anim.pos[0] = x + 4;
    CAMERA_SubjectPoint(SUBJ_BATTER, p);
    EXPECT_EQ(p[0], x) << "still held within five units";
    GameArea.actors[2].anim.pos[0] = x + 5;
    CAMERA_SubjectPoint(SUBJ_BATTER, p);
    EXPECT_EQ(p[0], x + 5);
    EXPECT_EQ(CameraHeld, 0);
    Replay.flags = 1;   // the hold off: the point as it is
    GameArea.actors[2].anim.pos[0] = x + 6;
    CAMERA_SubjectPoint(SUBJ_BATTER, p);
    EXPECT_EQ(p[0], x + 6);
}

TEST_F(CameraEvaluation, EyeTargetsByMode) {
    GameState &g = GameArea;
    // The pitcher's joint is at (-640, 0, 640), so adding (5, 6, 7) gives (-635, 6, 647). In the
    // capped case the ball is about 40000 units from him, yet the eye stops 2080 away. Without a
    // holder the anchor falls back to the origin and not to the ball.
    struct Case {
        const char *what;
        int32_t mode, anchor, k;
        int32_t value[3], ball[3];
        int32_t expect[3];
        int32_t fromanchor;   // horizontal distance from the anchor, -1 not checked
    } cases[] = {
        {"fixed", 0, 0, 65536, {5, 6, 7}, {0, 0, 0}, {5, 6, 7}, -1},
        {"ball plus", 1, 0, 65536, {5, 6, 7}, {100, 10, 200}, {105, 16, 207}, -1},
        {"anchor plus", 6, SUBJ_PITCHER, 65536, {5, 6, 7}, {0, 0, 0}, {-635, 6, 647}, -1},
        {"toward a far ball, capped", 8, SUBJ_PITCHER, 0, {0, 0, 0}, {-640 - 28284, 0, 640 + 28284}, {0, 0, 0}, 2080},
        {"holder missing: the origin", 6, SUBJ_HOLDER, 65536, {0, 0, 0}, {500, 0, 500}, {0, 0, 0}, -1},
    };
    g.roles.pitcher = offset(stand(1, -640, -72, 640));   // his joint at (-640, 0, 640)
    for (const Case &c : cases) {
        CameraDef d = fixed("t", 0, 0, 0);
        d.anchor = c.anchor;
        for (int32_t i = 0; i < 3; ++i) d.eyemode[i] = c.mode, d.eyevalue[i] = c.value[i], d.eyefactor[i] = c.k;
        ball(c.ball[0], c.ball[1], c.ball[2]);
        int32_t eye[3];
        CAMERA_EyeTarget(&d, eye);
        if (c.fromanchor >= 0) {
            const int32_t anchor[3] = {-640, 0, 640};
            EXPECT_NEAR(distance2d(eye, anchor), c.fromanchor, 2) << c.what;
            // A point 2080 units away on the far side would pass the distance check too, so the
            // eye must also be nearer the ball than the anchor is.
            EXPECT_LT(distance2d(eye, g.ball.pos), distance2d(anchor, g.ball.pos)) << c.what << ": toward the ball";
        } else {
            EXPECT_EQ(eye[0], c.expect[0]) << c.what;
            EXPECT_EQ(eye[1], c.expect[1]) << c.what;
            EXPECT_EQ(eye[2], c.expect[2]) << c.what;
        }
    }
}

TEST_F(CameraEvaluation, TwoSubjectTrackingTurnsAtMostSoFarFromTheFirst) {
    GameState &g = GameArea;
    // Standing at y -72 puts the joint at y 0, level with the eye at the origin.
    g.roles.first = offset(stand(4, 0, -72, 1000));       // straight ahead along +z
    g.roles.third = offset(stand(6, -20000, -72, 1000));  // far to the left
    g.roles.second = offset(stand(5, 20000, -72, 1000));  // far to the right
    CameraDef d = fixed("t", 0, 0, 0);
    d.look1 = SUBJ_FIRST, d.look2 = SUBJ_THIRD;
    d.yawmode = d.pitchmode = 3;
    ViewBlock v = CurrentView;
    v.eyex = v.eyey = v.eyez = 0;
    // The pair of subjects is taken over at a cut, so the flag is set again each time look2 or a
    // position changes, before evaluating.
    Camera.changed = 1;
    CAMERA_EvaluateDef(&d, &v, 1);   // the cut remembers both
    int32_t look[2];
    CAMERA_LookTarget(&d, &v, look);
    // The midpoint (-10000, 1000) lies about 15340 units round from straight ahead, so the turn
    // away from the first subject is cut to 7000. Left is positive, and the man on the right gives
    // -7000.
    EXPECT_EQ(look[0], 7000);   // heading of R1 is 0; the midpoint lies further round
    d.look2 = SUBJ_SECOND;
    Camera.changed = 1;
    CAMERA_EvaluateDef(&d, &v, 1);
    CAMERA_LookTarget(&d, &v, look);
    EXPECT_EQ(look[0], -7000);
    // Subjects close together are looked at between them.
    g.actors[6].anim.pos[0] = -200;
    d.look2 = SUBJ_THIRD;
    Camera.changed = 1;
    CAMERA_EvaluateDef(&d, &v, 1);
    CAMERA_LookTarget(&d, &v, look);
    // With third at x -200 the midpoint is (-100, 1000), about 1040 units round. That is inside
    // the limit, so the look goes exactly between the two.
    EXPECT_EQ(look[0], angatan2(100, 1000));
}

TEST_F(CameraEvaluation, AnchorPoseAnglesOfAMirroredActor) {
    CameraJoint = [](const FieldActor *a, int32_t out[3], int32_t *yaw, int32_t *pitch) {
        out[0] = a->anim.pos[0], out[1] = 72, out[2] = a->anim.pos[2];
        *yaw = 3000, *pitch = 2500;
    };
    FieldActor *a = stand(3, 0, 0, 0);
    GameArea.roles.catcher = offset(a);
    a->anim.facing = 256;
    CameraDef d = fixed("t", 0, 0, 0);
    d.anchor = SUBJ_CATCHER;
    d.yawmode = d.pitchmode = 11;
    d.yawvalue = 100, d.pitchvalue = 50;
    ViewBlock v = CurrentView;
    // The joint gives 8 x 3000 - 16384 = 7616 and the facing takes off 64 x 768 = 49152. With the
    // offset of 100 that makes -41436 plain and -56668 mirrored. Mirroring negates the joint's
    // part alone, and the yaw comes back without being wrapped into one turn.
    struct Case { bool mirror; int32_t yaw; } cases[] = {
        {false, 8 * 3000 - 16384 - 64 * (1024 - 256) + 100},
        {true, -(8 * 3000 - 16384) - 64 * (1024 - 256) + 100},
    };
    for (const Case &c : cases) {
        a->anim.animFlags = c.mirror ? ANIMF_MIRROR : 0;
        int32_t look[2];
        CAMERA_LookTarget(&d, &v, look);
        EXPECT_EQ(look[0], c.yaw) << c.mirror;
        // Mirroring leaves the pitch alone: 20000 - 16384 + 50 = 3666 both times.
        EXPECT_EQ(look[1], 8 * 2500 - 16384 + 50) << c.mirror;
    }
    a->flagsA = 0;   // no anchor: both 0
    int32_t look[2];
    CAMERA_LookTarget(&d, &v, look);
    EXPECT_EQ(look[0], 0);
    EXPECT_EQ(look[1], 0);
}

TEST_F(CameraEvaluation, TheBandsKeepTheAngles) {
    // Hard band lo 60000, hi 5000 (wrapping through 0); the ball puts the look
    // target at the angle given, the eye is fixed and snaps.
    struct Case { int32_t lo, hi, angle, expect; } hard[] = {
        {60000, 5000, 62000, 62000}, {60000, 5000, 2000, 2000}, {60000, 5000, 30000, 5000},
        {60000, 5000, 36000, 60000}, {1000, 9000, 20000, 9000}, {1000, 9000, 50000, 1000}, {7, 7, 30000, 30000},
    };
    // An angle outside the band goes to the nearer end. From 30000 it is 25000 back to 5000 but
    // 30000 on to 60000, so 5000 wins; from 36000 the other end is nearer. Equal ends, as in 7 and
    // 7, mean no band at all.
    for (const Case &c : hard) {
        CameraDef d = fixed("t", 0, 0, 0);
        d.yawmode = 0;
        d.yawvalue = c.angle;
        d.bandlo[0] = c.lo, d.bandhi[0] = c.hi;
        ViewBlock v = CurrentView;
        CAMERA_EvaluateDef(&d, &v, 1);
        EXPECT_EQ(v.yaw, c.expect) << c.lo << ".." << c.hi << " " << c.angle;
    }
    // Soft band: strength s pulls toward the middle, fully at the ends.
    struct Soft { int32_t angle, strength, expect; } soft[] = {
        {9000, 1000, 8000}, {1000, 1000, 2000}, {5000, 1000, 5000}, {6000, 1000, 5500},
    };
    ball(0, 0, 0);
    // The middle is 5000 and each half is 4000 wide. At 9000 the full strength of 1000 gives 8000.
    // At 6000, a quarter of the way out, the pull is already 500, so it does not grow in
    // proportion to the distance.
    for (const Soft &c : soft) {
        CameraDef d = fixed("t", 0, 0, 0);
        d.yawmode = 6;
        d.yawvalue = c.strength;
        d.bandlo[0] = 1000, d.bandhi[0] = 9000;
        d.look1 = SUBJ_BALL;
        ViewBlock v = CurrentView;
        v.eyex = v.eyey = v.eyez = 0;
        d.eyepart = 0;
        // Puts the current eye on a circle of 10000 around the ball so that the ball is seen at
        // exactly the wanted heading; 9000 gives about (7597, -6503). The eye in v starts on the
        // ball itself and has no heading to offer, so the angle has to come from CurrentView.
        CurrentView.eyex = int32_t(std::lround(std::sin(c.angle * 2 * M_PI / 65536) * 10000));
        CurrentView.eyez = -int32_t(std::lround(std::cos(c.angle * 2 * M_PI / 65536) * 10000));
        CurrentView.eyey = 0;
        CAMERA_EvaluateDef(&d, &v, 1);
        // On that circle one unit of position is about one unit of angle, so rounding the eye to
        // whole units shifts the result slightly.
        EXPECT_NEAR(v.yaw, c.expect, 12) << c.angle;
    }
}

TEST_F(CameraEvaluation, ZoomFramesAClosePlayerAsIfAtTheNearestDistance) {
    GameArea.roles.batter = offset(stand(2, 0, -72, 50));
    CameraDef d = fixed("t", 0, 0, 0);
    d.look1 = SUBJ_BATTER;
    d.yawmode = d.pitchmode = 7;
    // The batter is 50 units away, nearer than the 200 given here, so the angle is that of 100 at
    // 200 (about 4836 units) and not of 100 at 50 (about 11550).
    d.lookpoint[0] = 100, d.lookpoint[1] = 200, d.lookpoint[2] = 1000;
    ViewBlock v = CurrentView;
    v.eyex = v.eyey = v.eyez = 0;
    int32_t fov[2];
    CAMERA_FieldOfView(&d, &v, fov);
    EXPECT_EQ(fov[0], angatan2(100, 200));
    // The second angle is the first times the aspect in 16.16, rounded to nearest by 0x8000. The
    // 64-bit product keeps it from overflowing.
    EXPECT_EQ(fov[1], int32_t((int64_t(fov[0]) * Lens.aspect + 0x8000) >> 16));
    // Other yaw modes take the lens times the zoom.
    d.yawmode = 2;
    d.zoom = 32768;
    CAMERA_FieldOfView(&d, &v, fov);
    // A zoom of 32768 is one half; the added 1 rounds an odd lens angle up.
    EXPECT_EQ(fov[0], (Lens.halfh + 1) / 2);
}

TEST_F(CameraMotionTypes, EachTypeMovesAsItShould) {
    // In the approach rows the first two limits bound the acceleration and the last two the speed.
    // From rest, an acceleration of 100 meets the speed limit of 10 and moves 10, while an
    // acceleration of 1 moves 1. A step stops at its target, so 3 toward a target 1 away moves 1,
    // and n ticks multiply it: 10 over 2 gives 20. Hold ignores both the target and the velocity
    // it is given.
    struct Case {
        const char *what;
        CameraMotion m;
        int32_t value, velocity, target, n;
        int32_t expect;
    } cases[] = {
        {"snap", {MOT_SNAP, 0, 0, 0, 0}, 0, 5, 100, 1, 100},
        {"spring without damping or stiffness never moves", {MOT_SPRING, 0, 0, 0, 0}, 0, 0, 1000, 10, 0},
        {"unlimited approach arrives in one step", {MOT_APPROACH, 65536, 65536 * 2, -1000 * 65536, 1000 * 65536}, 0, 0, 5000, 1, 5000},
        {"limited approach is held to its speed", {MOT_APPROACH, -100 * 65536, 100 * 65536, -10 * 65536, 10 * 65536}, 0, 0, 5000, 1, 10},
        {"limited approach is held to its acceleration", {MOT_APPROACH, -65536, 65536, -10 * 65536, 10 * 65536}, 0, 0, 5000, 1, 1},
        {"proportional step of 3 toward a target 1 away", {MOT_STEP, 0, 3 * 65536, 0, 0}, 0, 0, 1, 1, 1},
        {"proportional step of 10 over 2 ticks", {MOT_STEP, 0, 10 * 65536, 0, 0}, 0, 0, 100, 2, 20},
        {"hold", {MOT_HOLD, 0, 0, 0, 0}, 7, 3, 100, 1, 7},
    };
    for (const Case &c : cases) {
        int32_t value = c.value, velocity = c.velocity;
        CAMERA_MoveValue(c.m, &value, &velocity, c.target, c.n);
        EXPECT_EQ(value, c.expect) << c.what;
    }
    // A spring settles on its target without running away.
    CameraMotion spring = {MOT_SPRING, 0, 50 * 65536, 0, 500 * 65536};
    int32_t value = 0, velocity = 0;
    // The velocity carries over from call to call, so value and velocity have to be kept together
    // between ticks.
    for (int32_t i = 0; i < 200; ++i) CAMERA_MoveValue(spring, &value, &velocity, 1000, 1);
    EXPECT_NEAR(value, 1000, 5);
}

TEST_F(CameraMotionTypes, ACutSnapsTheCutTypesOnceThenTheyMove) {
    CameraDef d = fixed("t", 1000, 200, 1000);
    d.motion[0] = MOT_CUTSPRING, d.motion[1] = MOT_CUTAPPROACH, d.motion[2] = MOT_ONCEHOLD;
    d.motion[3] = MOT_ONCESTEP, d.motion[4] = MOT_SNAP;
    // The y axis may gain and move at most one unit a tick, so reaching 200 in the first call can
    // only be the cut's snap.
    d.eyeaccmax[1] = d.eyevelmax[1] = 65536;
    d.eyevelmin[1] = -65536;
    ViewBlock v = CurrentView;
    v.eyex = v.eyey = v.eyez = 0;
    Camera.changed = 1;
    CAMERA_EvaluateDef(&d, &v, 1);
    EXPECT_EQ(v.eyex, 1000);
    EXPECT_EQ(v.eyey, 200);
    EXPECT_EQ(v.eyez, 1000);
    const int32_t after[5] = {MOT_SPRING, MOT_APPROACH, MOT_HOLD, MOT_STEP, MOT_SNAP};
    // Evaluating writes the follow-on type back into the definition, so it has to be a copy that
    // may be changed. Plain MOT_SNAP has no follow-on and stays.
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(d.motion[i], after[i]) << i;
    // Without a cut the rewritten types move: the held z stays put.
    Camera.changed = 0;
    // Both targets move after the cut and v keeps the eye it reached. The held z ignores its new
    // target, while y starts from 200 toward 300.
    d.eyevalue[2] = 3000;
    d.eyevalue[1] = 300;
    CAMERA_EvaluateDef(&d, &v, 1);
    EXPECT_EQ(v.eyez, 1000);
    EXPECT_EQ(v.eyey, 201);   // an approach of one unit a tick
}

TEST_F(CameraMotionTypes, TheEyeStaysInsideItsRegion) {
    // Centre at home, radius 1100, depth 880, x at least -4200, z at most 4200.
    CameraDef d = files.defs[size_t(files.number("BehindPlate"))];
    // The first point is about 1414 units from home, beyond the radius of 1100, and still stays:
    // radius and depth do not bind over fair ground. A fence limit changes only the coordinate
    // that passed it.
    struct Case { const char *what; int32_t x, z, ex, ez; } cases[] = {
        {"fair ground stays", -1000, 1000, -1000, 1000},
        {"beyond the left fence comes back", -6000, 2000, -4200, 2000},
        {"beyond the right fence comes back", -2000, 6000, -2000, 4200},
    };
    for (const Case &c : cases) {
        ViewBlock v = CurrentView;
        v.eyex = c.x, v.eyey = 100, v.eyez = c.z;
        CAMERA_LimitEye(&d, &v);
        EXPECT_EQ(v.eyex, c.ex) << c.what;
        EXPECT_EQ(v.eyez, c.ez) << c.what;
    }
    // Deep behind the plate: held to the depth, and beside it to the radius.
    ViewBlock v = CurrentView;
    v.eyex = 3000, v.eyey = 100, v.eyez = -3000;
    CAMERA_LimitEye(&d, &v);
    // (3000, -3000) lies straight behind the plate, opposite fair ground, about 4240 units out. It
    // is drawn in to the depth of 880.
    EXPECT_NEAR(length2d(v.eyex, v.eyez), 880, 2);
    v.eyex = -400, v.eyey = 10, v.eyez = -3000;   // far into the third-base stands
    CAMERA_LimitEye(&d, &v);
    // The bound works out as -1210000 / 800 = -1512, less one for rounding, so z must come up from
    // -3000 to -1513 or higher.
    EXPECT_GE(v.eyez, -1100 * 1100 / (2 * 400) - 1);
    EXPECT_EQ(v.eyey, 30) << "kept above the grass";
}

TEST(CameraBlend, AnglesGoTheShorterWayAndTheRestIsWeighted) {
    ViewBlock a = {}, b = {};
    a.yaw = 65000, b.yaw = 500;
    a.pitch = 100, b.pitch = 300;
    a.eyex = 1000, b.eyex = 0;
    ViewBlock out;
    CAMERA_Blend(&a, &b, &out, 32768);
    // From 65000 to 500 the short way is 1036 units through 0, and half of that is 518, giving
    // 65518. A plain average would be 32750, facing nearly the opposite way.
    EXPECT_NEAR(out.yaw, 65518, 1);
    EXPECT_EQ(out.pitch, 200);
    EXPECT_EQ(out.eyex, 500);
    // The weight belongs to the first view: 65536 gives all of a, 0 all of b.
    CAMERA_Blend(&a, &b, &out, 65536);
    EXPECT_EQ(out.yaw, 65000);
    CAMERA_Blend(&a, &b, &out, 0);
    EXPECT_EQ(out.yaw, 500);
}
