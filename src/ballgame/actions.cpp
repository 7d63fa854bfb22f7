/*
 * Turns moments in the players' animations into events of play: a ball released, a batter starting
 * to run, a runner arriving. ACTION_InstallCallbacks fills the table that ACTION_Set's ids refer
 * to, and each callback does its step and often starts the next motion with a further callback.
 * The SCRIPT functions lay out waypoint paths whose action numbers correspond to the cases of
 * SCRIPT_RunAction. Actors, roles and game status are shared through GameArea, so a callback may
 * act on the current batter or pitcher instead of the animation's owner.
 */
#include "ballgame/actions.h"

#include "audio/gamesound.h"
#include "ballgame/actors.h"
#include "ballgame/actorsvc.h"
#include "ballgame/ball.h"
#include "ballgame/batting.h"
#include "ballgame/fielding.h"
#include "ballgame/movement.h"
#include "ballgame/playstate.h"
#include "ballgame/random.h"
#include "ballgame/runners.h"
#include "ballgame/services.h"
#include "cmn/fixmath.h"

namespace {

// The park's walls as motion playback sees them (the same test stops root travel).
bool wallbetween(const int32_t a[3], const int32_t b[3]) { return AnimGame.wallcrossed && AnimGame.wallcrossed(a, b); }

constexpr int32_t SEQ_STOP = 47, SEQ_OVERRUN = 62, SEQ_ONBASE = 107, SEQ_TROTSTAR = 61;
constexpr int32_t ROSTER_TROTSTAR = 123, ROSTER_POWERSTAR = 488;

// One row of a scripted path: an action number and a position. loadpath stops after the row whose
// y equals MOVE_LASTY.
struct PathPoint { int32_t action, x, y, z; };
constexpr PathPoint RUNTOFIRST[] = {{3, -10, 0, 710}, {6, -20, 0, 1420}, {7, -20, 0, 1420},
                                    {1, -20, 0, 1420}, {0, 10, 0, 1580}, {4, 50, 999, 1740}};
constexpr PathPoint TROTFINISH[] = {{8, -10, 0, 10}, {0, -10, 999, 10}};

FieldActor *actorof(AnimHead *h) { return ACTOR_OfHead(h); }
FieldActor *role(uint32_t offset) { return GAME_Actor(offset); }

int32_t rosterid(const FieldActor *a) {
    int32_t slot = ACTOR_RosterSlot(a);
    // A slot outside the roster gives 821, which matches neither of the special ids above.
    return slot < GAME_ROSTER ? GameArea.rosterids[ACTOR_Side(a)][slot] : 821;
}

// A batter hit by a pitch is sent to first just like one with four balls.
bool ballfour() { return GameArea.status.balls >= 4 || GameArea.status.hitbypitch == 1; }
bool righthanded() { return GameArea.status.battinghand != 1; }
bool out(const FieldActor *a) { return (a->flagsA & ACTA_OUT) != 0; }

void loadpath(FieldActor *a, const PathPoint *path, int32_t count, int32_t kind) {
    int32_t n = 0;
    for (; n < count && n < ACTOR_WAYPOINTS; ++n) {
        const PathPoint &p = path[n];
        a->waypoints[n] = Waypoint{p.action, p.x, p.y, p.z, kind, 0, 0};
        // The end row is itself part of the path, so it is counted before leaving the loop.
        if (p.y == MOVE_LASTY) {
            ++n;
            break;
        }
    }
    a->wayCount = n;
    const Waypoint &last = a->waypoints[n - 1];
    a->stagedTarget[0] = last.x;
    // The last row's y can be the end mark instead of a height, so the target is put on the
    // ground.
    a->stagedTarget[1] = 0;
    a->stagedTarget[2] = last.z;
}

int32_t mirror(const FieldActor *a) { return (a->anim.animFlags & ANIMF_MIRROR) ? 1 : 0; }

void placeonfirst(FieldActor *a) {
    const int32_t *first = GameArea.basespots[1];
    ACTOR_Place(a, first, SEQ_ONBASE, MOVE_Direction(first, GameArea.homepositions[1]));
    a->flagsA &= ~ACTA_BATTERSTART;
}

// Depends on trotchoice, which SCRIPT_LoadTrotFinish picks beforehand. It must not change until
// trotcycleend plays the motion, or the distance reserved for it would belong to another sequence.
int32_t celebration(const FieldActor *a) {
    return rosterid(a) == ROSTER_TROTSTAR ? SEQ_TROTSTAR : 0x8000 + (GameArea.actorplay.trotchoice & 3);
}

// ---- the scripted actions' own callbacks ----

void overrunend(AnimHead *h) {
    FieldActor *a = actorof(h);
    if (!a) return;
    // Cleared before anything else, so that a callback installed further on is not wiped out.
    h->endCallback = 0;
    if (out(a)) {
        SCRIPT_WalkOff(a);
        return;
    }
    // Replaces the whole pace field with 1 and leaves the other flags alone; he has run past first
    // and now returns to it.
    a->flagsA = (a->flagsA & ~ACTA_PACE) | 1u << ACTA_PACESHIFT;
    MOVE_To(a, a->anim.pos, GameArea.basespots[1], MOVEK_FIRST);
    a->arriveCallback = CB_BACKONFIRST;
}

void backonfirst(AnimHead *h) {
    if (FieldActor *a = actorof(h)) SCRIPT_RunAction(a, 5);
}

void walkedend(AnimHead *h) {
    FieldActor *a = actorof(h);
    if (!a) return;
    h->endCallback = 0;
    // The arrival is recorded before placeonfirst sets his position and motion.
    RUNNER_OnArrive(a);
    placeonfirst(a);
}

void trotfinishend(AnimHead *h) {
    FieldActor *a = actorof(h);
    if (!a) return;
    h->endCallback = 0;
    // Ends the state trotcycleend began. The arrival is registered before he is sent to the
    // dugout.
    a->moveFlags &= uint8_t(~MOVEF_TROTFINISH);
    RUNNER_OnArrive(a);
    SCRIPT_WalkOff(a);
}

// Second link of the home run finish: action 8 lets the running cycle end, this plays the
// celebration, and trotfinishend follows when that ends.
void trotcycleend(AnimHead *h) {
    FieldActor *a = actorof(h);
    if (!a) return;
    h->endCallback = 0;
    a->moveFlags |= MOVEF_TROTFINISH;
    MOVE_Clear(a);
    a->anim.animFlags &= ~ANIMF_FROZEN;
    ANIM_Play(&a->anim, celebration(a), ANIM_KEEPFACING, 0);
    if (ACTOR_Side(a) == 0) SOUND_UpdateExcitement();   // the home crowd's reaction
    // Comes after ANIM_Play because ACTION_Set runs the callback at once on an animation already
    // marked done.
    ACTION_Set(h, CB_TROTFINISHEND, 0);
}

}  // namespace

// Must run before the ids are used: ACTION_Set silently passes over an id whose entry is empty
// when it would call it directly.
void ACTION_InstallCallbacks() {
    AnimCallbacks[CB_WALKOFF] = ACTION_WalkOff;
    AnimCallbacks[CB_BATTEROUT] = ACTION_BatterOut;
    AnimCallbacks[CB_BATTERRUN] = ACTION_BatterRun;
    AnimCallbacks[CB_BATTERRUNSTART] = ACTION_BatterRunStart;
    AnimCallbacks[CB_THROWRELEASE] = ACTION_ThrowRelease;
    AnimCallbacks[CB_BATTERTOFIRSTFORCED] = ACTION_BatterToFirstForced;
    AnimCallbacks[CB_RUNNERADVANCE] = ACTION_RunnerAdvance;
    AnimCallbacks[CB_CATCHERSTAND] = ACTION_CatcherStand;
    AnimCallbacks[CB_CLEARFLAGS] = ACTION_ClearFlags;
    AnimCallbacks[CB_PITCHRELEASE] = ACTION_PitchRelease;
    AnimCallbacks[CB_PITCHERRELEASE] = ACTION_PitcherRelease;
    AnimCallbacks[CB_OVERRUNEND] = overrunend;
    AnimCallbacks[CB_BACKONFIRST] = backonfirst;
    AnimCallbacks[CB_WALKEDEND] = walkedend;
    AnimCallbacks[CB_TROTCYCLEEND] = trotcycleend;
    AnimCallbacks[CB_TROTFINISHEND] = trotfinishend;
}
static_assert(CB_COUNT <= ANIM_CALLBACKS);

void ACTION_Set(AnimHead *h, uint32_t id, int32_t frame) {
    if (!h) return;
    // A finished motion has no end left to wait for, so the callback runs immediately, before this
    // function returns. Otherwise it is stored, replacing any callback still pending.
    if (h->animFlags & ANIMF_DONE) {
        if (id < ANIM_CALLBACKS && AnimCallbacks[id]) AnimCallbacks[id](h);
        return;
    }
    h->callbackFrame = frame;
    h->endCallback = id;
}

void ACTION_SetFor(FieldActor *a, uint32_t id, int32_t frame) {
    if (a) ACTION_Set(&a->anim, id, frame);
}

void ACTION_WalkOff(AnimHead *h) {
    h->endCallback = 0;
    if (FieldActor *a = actorof(h)) SCRIPT_WalkOff(a);
}

void ACTION_BatterOut(AnimHead *h) {
    h->endCallback = 0;
    h->animFlags = 0;
    // Works on the current batter, whoever owns the animation; the head's own state above is reset
    // even when there is no batter.
    FieldActor *b = role(GameArea.roles.batter);
    if (!b) return;
    b->action = 0x1000;
    RUNNER_PutOut(b);
}

void ACTION_BatterRun(AnimHead *h) {
    h->endCallback = 0;
    h->animFlags = 0;
    FieldActor *b = role(GameArea.roles.batter);
    if (!b) return;
    b->anim.lookFlags &= uint8_t(~7);
    RUNNER_RunTo(b, 0, 1, 1);
    if (BATTING_SwingKind() == 3) {
        // The hurry is set after RUNNER_RunTo has already set him going, so an active leg is begun
        // again to take it into account.
        b->hurry = 20;
        if (b->moveFlags & MOVEF_ACTIVE) MOVE_BeginLeg(b);
    }
}

void ACTION_BatterRunStart(AnimHead *h) {
    h->endCallback = 0;
    FieldActor *b = role(GameArea.roles.batter);
    if (!b) return;
    int32_t kind = BATTING_SwingKind(), seq;
    bool right = righthanded();
    int32_t catchpoint[3], home[3] = {0, 0, 0};
    BALL_CatchPoint(catchpoint);
    // A ball coming down more than 6800 units from home gets one of the longer motions instead of
    // the ordinary start.
    if (MOVE_Distance(catchpoint, home) > 6800) {
        int32_t id = rosterid(b);
        if (id == ROSTER_TROTSTAR && kind == 1) {
            seq = right ? 0x6003 : 0x6002;
        } else if (id == ROSTER_POWERSTAR && kind == 2) {
            seq = right ? 0x7001 : 0x7000;
        } else {
            int32_t bank = kind == 1 ? 0x6000 : 0x7000;
            int32_t pick = int32_t(RAND_Get() & 1);
            // Odd numbers are for right-handers, even for left-handers, with two variants each.
            // Kind 1, right-handed and pick 1 gives 0x6003; kind 2, left-handed and pick 0 gives
            // 0x7000.
            seq = bank + (right ? (pick ? 3 : 1) : (pick ? 2 : 0));
        }
        ANIM_SetLook(b, 12);
    } else if (b->action & 1u << 6) {
        seq = right ? 33 : 34;
    } else {
        seq = kind == 2 ? (right ? 25 : 26) : kind == 3 ? (right ? 32 : 31) : (right ? 27 : 28);
    }
    b->anim.animFlags &= ~ANIMF_FROZEN;
    ANIM_Play(&b->anim, seq, 0x80, 0);
    UMP_SignalEnd();
    // The run itself begins when this motion ends, in ACTION_BatterRun.
    ACTION_Set(&b->anim, CB_BATTERRUN, 0);
    b->action = 0;
    b->runStart = 1;
}

void ACTION_ThrowRelease(AnimHead *h) {
    FieldActor *thrower = role(GameArea.thrower), *target = role(GameArea.throwtarget);
    if (!thrower || !target) return;
    int32_t from[3], to[3];
    ANIM_JointPos(&thrower->anim, 12, from);
    int32_t speed = FIELDER_ReleaseSpeed(thrower);
    FIELDER_ThrowAim(thrower, target, speed, to);
    int32_t height = 80;
    int32_t quality = FIELDER_ThrowQuality();
    // Quality 1 moves the aim 160 units in a random direction and clears throwtarget, so the ball
    // is launched without a receiver.
    if (quality == 1) {
        int32_t a = int32_t(RAND_Get() & 1023), sn, cs;
        dirsincos(a, &sn, &cs);
        to[0] += ANIM_Mul16(sn, 160);
        to[2] += ANIM_Mul16(cs, 160);
        GameArea.throwtarget = 0;
    }
    // Replaces the height from FIELDER_ThrowAim: 80 units at full scale, less for a thrower of
    // smaller heightScale.
    to[1] = ANIM_Mul16(height, thrower->anim.heightScale);
    // The hand can reach through a wall the thrower stands against. Starting from his body
    // position, with the hand's height kept, puts the ball on his side of it.
    if (wallbetween(from, to)) {
        from[0] = thrower->anim.pos[0];
        from[2] = thrower->anim.pos[2];
    }
    h->endCallback = 0;
    thrower->flagsB &= ~ACTB_TAGPOSTURE;
    FieldActor *pitcher = role(GameArea.roles.pitcher);
    bool prepitch = GameArea.prethrower != 0 && thrower == pitcher;
    // The camera stays put for a pitcher's throw while prethrower is set and for quality 3.
    if (!prepitch && quality != 3) {
        if (pitcher != target) Services.camerarequest(20, 0);
        Services.cameraforthrow(thrower, target);
    }
    int32_t dx = to[0] - from[0], dz = to[2] - from[2];
    // A receiver less than 128 units away on both axes gets the ball directly, with no flight: 100
    // by -120 is handed over, 128 by 0 is launched. throwtarget is read again because quality 1
    // has cleared it.
    if (dx > -128 && dx < 128 && dz > -128 && dz < 128 && role(GameArea.throwtarget)) {
        BALL_GiveTo(target);
        ACTOR_AddToChain(target, nullptr, 0);
        // Control passes along with the ball, so whoever steered the thrower now steers the
        // receiver.
        target->controller = thrower->controller;
        TAG_ForceCheck(target);
        GameArea.thrower = 0;
    } else {
        BALL_Launch(from, to, speed >> 16);   // the launch takes whole units a tick
    }
    SOUND_OnThrowRelease();
}

void ACTION_BatterToFirstForced(AnimHead *h) {
    h->endCallback = 0;
    h->animFlags = 0;
    // Differs from ACTION_BatterRun in the last argument, and sets no hurry.
    if (FieldActor *b = role(GameArea.roles.batter)) RUNNER_RunTo(b, 0, 1, 2);
}

void ACTION_RunnerAdvance(AnimHead *h) {
    h->endCallback = 0;
    h->animFlags = 0;
    // Moves the animation's own actor, unlike the batter callbacks, starting from the base he
    // holds now.
    if (FieldActor *a = actorof(h)) RUNNER_Advance(a, a->base, 1);
}

void ACTION_CatcherStand(AnimHead *h) {
    h->endCallback = 0;
    h->animFlags = 0;
    FIELDER_Stand(role(GameArea.roles.catcher), 0x80);
}

void ACTION_ClearFlags(AnimHead *h) { h->animFlags = 0; }

void ACTION_ReleasePoint(FieldActor *p, int32_t out[3]) {
    // The ball leaves from the throwing hand as the delivery is posed now,
    // as every other throw does; a figure without joints lets go at his
    // position, hand high.
    if (!ANIM_JointPos(&p->anim, 12, out)) {
        out[0] = p->anim.pos[0];
        out[1] = 48;
        out[2] = p->anim.pos[2];
    }
    // A hand posed near the ground (a figure scaled from a bad build) would
    // send every pitch into the dirt: every pitch a ball and no end to the
    // walks. The ball leaves no lower than a low sidearm release.
    constexpr int32_t LOWEST_RELEASE = 24;
    if (out[1] < LOWEST_RELEASE) out[1] = LOWEST_RELEASE;
}

void ACTION_PitchRelease(AnimHead *h) {
    h->endCallback = 0;
    h->callbackFrame = 0;
    // The replay mark is set even when no pitcher is found.
    Services.replaymarkstart();
    FieldActor *p = role(GameArea.roles.pitcher);
    if (!p) return;
    int32_t release[3];
    ACTION_ReleasePoint(p, release);
    PLAY_ReleasePitch(release);
}

void ACTION_PitcherRelease(AnimHead *h) {
    FieldActor *b = role(GameArea.roles.batter);
    // A batter with none of action bits 1 to 5 set is given action 0 before the ball leaves; one
    // who has already chosen keeps his choice.
    if (b && !(b->action & 0x3Eu)) BATTING_SetAction(0);
    ACTION_PitchRelease(h);
    SOUND_OnBallRelease();
    if (b) b->motionMarks |= MARK_THROWREADY0;   // the strike-out test reads it
}

// ---- scripted actions ----

void SCRIPT_RunAction(FieldActor *a, int32_t index) {
    switch (index) {
    case 1:
        a->standBase = 1;   // he has reached first
        RUNNER_OnArrive(a);
        // The choice was made earlier on the path by action 2 or 6: stop on the base, or run
        // through it with ACTA_BATTERSTART set.
        if (a->moveFlags & MOVEF_STOPATFIRST)
            placeonfirst(a);
        else
            a->flagsA |= ACTA_BATTERSTART;
        break;
    case 2:
    case 6:
        // Cleared first so that each pass decides afresh. A margin of 60 or more lets him stop on
        // first; with less he runs through, and hurries if the ball is within 800 units of the
        // base.
        a->moveFlags &= uint8_t(~MOVEF_STOPATFIRST);
        if (!out(a) && !ballfour()) {
            if (RUNNER_MarginToTarget(a) >= 60) {
                a->moveFlags |= MOVEF_STOPATFIRST;
            } else {
                // The ball's 16.16 position is cut to whole units and its height set to 0, so only
                // the distance along the ground counts.
                int32_t ball[3] = {GameArea.ball.precise[0] >> 16, 0, GameArea.ball.precise[2] >> 16};
                if (MOVE_Distance(ball, GameArea.basespots[1]) < 800) ACTOR_SetHurry(a, 30);
            }
        }
        break;
    case 3:
        if (out(a)) {
            // A batter already out gives up the rest of the path and goes straight to the overrun
            // motion, whose end sends him off.
            MOVE_Clear(a);
            SCRIPT_RunAction(a, 4);
        }
        break;
    case 4:
        a->anim.animFlags &= ~ANIMF_FROZEN;
        // A motion queued earlier must not follow in place of the overrun.
        a->anim.queuedSeq = ANIM_NOQUEUE;
        ANIM_Play(&a->anim, SEQ_OVERRUN, ANIM_KEEPFACING, 0);
        ACTION_Set(&a->anim, CB_OVERRUNEND, 0);
        break;
    case 5:
        a->flagsA &= ~ACTA_BATTERSTART;
        ANIM_Play(&a->anim, SEQ_ONBASE, 0x200, 0);
        break;
    case 7:
        // Only a walked batter stops here; others pass this point and run on.
        if (ballfour()) {
            MOVE_StopGait(a);
            ACTION_Set(&a->anim, CB_WALKEDEND, 0);
        }
        break;
    case 8:
        // A looping run has no end, so the loop is taken off and the callback comes when the
        // current cycle is complete.
        a->anim.animFlags &= ~ANIMF_LOOP;
        ACTION_Set(&a->anim, CB_TROTCYCLEEND, 0);
        break;
    default: break;
    }
}

void SCRIPT_LoadRunToFirst(FieldActor *a, int32_t kind) {
    loadpath(a, RUNTOFIRST, int32_t(sizeof RUNTOFIRST / sizeof RUNTOFIRST[0]), kind);
    int32_t facing = MOVE_Direction(a->anim.pos, GameArea.basespots[1]);
    // Pulls the margin check of action 6 forward, from z 1420 to 1259, so he decides before
    // reaching the base.
    a->waypoints[1].x += 5;
    a->waypoints[1].z -= 161;
    int32_t back[3];
    ANIM_SequenceTravel(SEQ_STOP, facing, a->anim.scale, back, mirror(a));
    // Backs the stopping point up by the length of the stopping motion, so that a walked batter
    // comes to rest on the base. If the motion travels 90 in z, the point moves from 1420 to 1330.
    a->waypoints[2].x -= back[0];
    a->waypoints[2].z -= back[2];
}

void SCRIPT_LoadTrotFinish(FieldActor *a, int32_t kind) {
    loadpath(a, TROTFINISH, int32_t(sizeof TROTFINISH / sizeof TROTFINISH[0]), kind);
    int32_t facing = MOVE_Direction(a->anim.pos, GameArea.basespots[0]);
    // Drawn here, before the travel is measured, so that the motion measured is the one played
    // later. The player with his own celebration uses up no random number.
    if (rosterid(a) != ROSTER_TROTSTAR) GameArea.actorplay.trotchoice = uint8_t(RAND_Get() & 3);
    int32_t travel[3];
    ANIM_SequenceTravel(celebration(a), facing, a->anim.scale, travel, mirror(a));
    // The celebration starts this much short of the plate, so its own travel carries him there.
    a->waypoints[0].x -= travel[0];
    a->waypoints[0].z -= travel[2];
    int32_t sn, cs;
    dirsincos(facing, &sn, &cs);
    // Moves the second waypoint 160 units further along his facing, beyond the plate.
    a->waypoints[1].x -= ANIM_Mul16(sn, 160);
    a->waypoints[1].z += ANIM_Mul16(cs, 160);
    // loadpath aimed at the last row; the target is now the spot where the celebration begins.
    a->stagedTarget[0] = a->waypoints[0].x;
    a->stagedTarget[2] = a->waypoints[0].z;
}

void SCRIPT_WalkOff(FieldActor *a) {
    // A frozen figure must be released first, or he would not animate on the way to his own side's
    // dugout.
    a->anim.animFlags &= ~ANIMF_FROZEN;
    MOVE_To(a, a->anim.pos, GameArea.dugouts[ACTOR_Side(a)], MOVEK_LEAVE);
}

void SCRIPT_ResetMarks() {
    // Covers all actors, not just the batter, so no mark is left from an earlier runner.
    for (FieldActor &a : GameArea.actors) a.flagsA &= ~(ACTA_BATTERSTART | ACTA_BATTERRUN);
}

void SCRIPT_ClearBatterStarting(FieldActor *a) { a->flagsA &= ~ACTA_BATTERSTART; }
