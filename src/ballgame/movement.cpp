/*
 * Moves actors over the ground along lists of waypoints and turns their heads toward what they
 * look at. An order enters through ACTOR_MoveTo or MOVE_To, MOVE_Start turns it into waypoints
 * with a tick count for each leg, MOVE_BeginLeg picks the gait, and MOVE_Tick then advances the
 * actor until arrive closes the order. moveTicks ties these steps together: at zero or below the
 * actor counts as arrived and MOVE_Tick leaves him where he is. Speed must be known before the
 * legs are timed, and the legs timed before the run cycle starts. The head look is separate state
 * in AnimHead, stepped by its own calls.
 */
#include "ballgame/movement.h"

#include <cstring>

#include "ballgame/actions.h"
#include "ballgame/actors.h"
#include "ballgame/actorsvc.h"
#include "ballgame/ball.h"
#include "ballgame/fielding.h"
#include "ballgame/runners.h"
#include "ballgame/services.h"
#include "ballgame/tuning.h"
#include "cmn/fixmath.h"
#include "data/nvram.h"
#include "motion/banks.h"

MoveStride MoveStrides[3];
int16_t MoveSlideLength[2];

namespace {

// The park's walls as motion playback sees them (the same test stops root travel).
bool wallbetween(const int32_t a[3], const int32_t b[3]) { return AnimGame.wallcrossed && AnimGame.wallcrossed(a, b); }

// Animation sequence for each gait number. The index itself is kept in the actor's gait field, and
// MOVE_StopGait tests it, so reordering entries changes more than the motion shown.
constexpr int32_t GAITS[11] = {108, 108, 108, 108, 62, 52, 52, 53, 50, 111, 51};
constexpr int32_t WALKSPEED = 0x1f49f, TROTSPEED = 0x4b17e, TOPSPEED = 0x76e5d;
constexpr int32_t KMAX = 64 << 16;   // a run cycle plays at most 64 times its rate

// Two bits, where 1 selects the trot speed and 2 the walk speed. MOVE_BeginLeg clears them as it
// ends, so ACTOR_RunSpeed has to read them first.
int32_t pace(const FieldActor *a) { return int32_t(a->flagsA >> ACTA_PACESHIFT & 3); }

// Copies y as well as x and z. The distance and direction functions ignore y.
void storexz(int32_t out[3], const int32_t in[3]) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
}

// Rounds down, so a distance shorter than one tick's travel gives 0, which MOVE_Tick takes as the
// end of a leg. For example, 100 units at 0x20000 (2 per tick) take 50 ticks. A speed of zero or
// less counts as 1 to avoid dividing by zero.
int32_t ticksfor(int32_t distance, int32_t speed) {
    if (speed <= 0) speed = 1;
    int64_t t = (int64_t(distance) << 16) / speed;
    return t > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(t);
}

// Saturates because a long time that wrapped to a negative count would read as already arrived.
int16_t clamp16(int64_t v) { return int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

bool homeruntrot(const FieldActor *a) { return !ACTOR_Fielding(a) && GameArea.status.homerun; }

const PlayerCard *cardof(const FieldActor *a) {
    int32_t slot = ACTOR_RosterSlot(a);
    return slot < GAME_ROSTER ? &GameArea.cards[ACTOR_Side(a)][slot] : nullptr;
}

// The fallback 821 matches none of the fixed-rate ids in finishspeed, so an actor without a roster
// slot gets the ordinary calculation.
int32_t rosterid(const FieldActor *a) {
    int32_t slot = ACTOR_RosterSlot(a);
    return slot < GAME_ROSTER ? GameArea.rosterids[ACTOR_Side(a)][slot] : 821;
}

// Times each leg from the end of the one before, the first from where the actor stands. runSpeed
// must be set beforehand. With no waypoints the total is 0, which counts as arrived.
void planlegs(FieldActor *a) {
    int32_t prev[3] = {a->anim.pos[0], 0, a->anim.pos[2]};
    int64_t sum = 0;
    for (int32_t i = 0; i < a->wayCount; ++i) {
        Waypoint &w = a->waypoints[i];
        int32_t p[3] = {w.x, 0, w.z};
        int32_t d = MOVE_Distance(prev, p);
        w.legTicks = ticksfor(d, a->runSpeed);
        // A leg of any length takes at least a tick, so every order arrives.
        if (w.legTicks == 0 && d > 0) w.legTicks = 1;
        sum += w.legTicks;
        storexz(prev, p);
    }
    a->legTicks = a->wayCount > 0 ? a->waypoints[0].legTicks : 0;
    a->prevLegTicks = a->legTicks;
    a->moveTicks = clamp16(sum);
}

// Ends any order on the spot. The queued motion is dropped before ACTOR_Settle, since a fielder
// with a motion queued would not be stood.
void standat(FieldActor *a, const int32_t to[3], int32_t kind) {
    MOVE_Reset(a);
    a->moveKind = uint8_t(kind);
    storexz(a->moveTarget, to);
    a->waypoints[0] = Waypoint{0, to[0], MOVE_LASTY, to[2], kind, 0, 0};
    a->anim.queuedSeq = ANIM_NOQUEUE;
    ACTOR_Settle(a);
}

// 1 when the order needs no move of its own.
int32_t shortcut(FieldActor *a, const int32_t from[3], const int32_t to[3], int32_t kind) {
    // An inactive actor goes on to MOVE_Start, which makes him active.
    if (!ACTOR_Active(a)) return 0;
    // An order beyond the longest allowed move is swallowed here, so the actor keeps doing what he
    // was doing.
    if (MOVE_Distance(from, to) > MOVE_LONGEST) return 1;
    if (from[0] == to[0] && from[2] == to[2]) {
        if (!ACTOR_Fielding(a)) return 1;
        standat(a, to, kind);
        return 1;
    }
    // Repeating the order he is already running must not restart his legs or clear his arrival
    // callback.
    if ((a->moveFlags & MOVEF_ACTIVE) && !MOVE_Arrived(a) && a->moveTarget[0] == to[0] && a->moveTarget[2] == to[2])
        return 1;
    return (a->anim.animFlags & ANIMF_FROZEN) ? 1 : 0;
}

// Closes an order. The sequence matters: position and order state are settled first, then the
// callback runs, then any queued motion starts, and a runner's own arrival handling comes last.
void arrive(FieldActor *a, const int32_t before[3]) {
    // Onto the target, unless a wall lies between him and it.
    if (!wallbetween(before, a->moveTarget)) {
        a->anim.pos[0] = a->moveTarget[0];
        a->anim.pos[2] = a->moveTarget[2];
    }
    // MOVE_Tick derives the position from fixedPos, so a snap that skipped this would be undone on
    // the next move.
    a->fixedPos[0] = a->anim.pos[0] << 16;
    a->fixedPos[2] = a->anim.pos[2] << 16;
    // Kept in a local because the callback below may give the actor a new order, while the leave
    // test concerns the one just finished.
    int32_t kind = a->moveKind;
    for (Waypoint &w : a->waypoints) w = Waypoint{0, 0, MOVE_LASTY, 0, 0, 0, 0};
    a->waypoints[0] = Waypoint{0, a->anim.pos[0], MOVE_LASTY, a->anim.pos[2], kind, 0, 0};
    a->wayIndex = 0;
    a->wayCount = 1;
    a->moveTicks = 0;
    a->legTicks = 0;
    a->moveFlags &= uint8_t(~MOVEF_ACTIVE);
    a->velocity[0] = a->velocity[2] = 0;
    if (uint32_t id = a->arriveCallback) {
        // Cleared before the call, so that an id set by the callback itself survives.
        a->arriveCallback = 0;
        if (id < ANIM_CALLBACKS && AnimCallbacks[id]) AnimCallbacks[id](&a->anim);
    }
    if (kind == MOVEK_LEAVE) {
        a->flagsA &= ~ACTOR_ACTIVE;
        Services.releasecontroller(a);
    }
    // A fielder settles first: with a motion queued he is not stood, and the
    // queued motion (a catch, a tag) follows the run.
    bool fielding = ACTOR_Fielding(a);
    if (fielding) ACTOR_Settle(a);
    if (a->anim.queuedSeq != ANIM_NOQUEUE) {
        int32_t q = a->anim.queuedSeq;
        a->anim.queuedSeq = ANIM_NOQUEUE;
        a->anim.animFlags &= ~ANIMF_FROZEN;
        ANIM_Start(&a->anim, q, a->anim.queuedFacing, 0, ANIM_SPEED1, a->anim.queuedScale);
    }
    if (!fielding) RUNNER_Arrived(a);
}

}  // namespace

// Facing in 1024 steps to the turn. The x difference is negated to match MOVE_Tick, where a
// positive sine moves toward negative x. Coinciding points give 0.
int32_t MOVE_Direction(const int32_t a[3], const int32_t b[3]) {
    int32_t dx = b[0] - a[0], dz = b[2] - a[2];
    if (dx == 0 && dz == 0) return 0;
    return diratan2(-dx, dz) & 1023;
}

// Ground distance, without height: offsets of 3 and 4 give 5. The sums are 64-bit because the
// squares can overflow 32 bits, and a square too large for isqrt returns the largest int, which
// fails the length limit.
int32_t MOVE_Distance(const int32_t a[3], const int32_t b[3]) {
    int64_t dx = int64_t(b[0]) - a[0], dz = int64_t(b[2]) - a[2];
    uint64_t sq = uint64_t(dx * dx + dz * dz);
    if (sq <= 0xFFFFFFFFu) return int32_t(isqrt(uint32_t(sq)));
    return 0x7FFFFFFF;   // far beyond any order's reach
}

int32_t MOVE_GaitSequence(int32_t gait) { return gait >= 0 && gait <= 10 ? GAITS[gait] : 108; }

int32_t MOVE_Arrived(const FieldActor *a) { return a->moveTicks <= 0 ? 1 : 0; }

// Stops the order where the actor stands. With moveTicks at 0 MOVE_Tick does no more moving, but
// the waypoint contents stay; MOVE_Reset wipes those too.
void MOVE_Clear(FieldActor *a) {
    a->moveTicks = 0;
    a->legTicks = a->prevLegTicks = 0;
    a->wayIndex = 0;
    a->wayCount = 1;
    a->moveFlags &= uint8_t(~MOVEF_ACTIVE);
    a->flagsA &= ~(ACTA_PACE | ACTA_SLIDEPENDING | ACTA_DIVING | ACTA_SLIDING);
    storexz(a->moveTarget, a->anim.pos);
    storexz(a->stagedTarget, a->anim.pos);
}

void MOVE_Reset(FieldActor *a) {
    MOVE_Clear(a);
    for (Waypoint &w : a->waypoints) w = Waypoint{0, 0, MOVE_LASTY, 0, 0, 0, 0};
}

void MOVE_ResetAll() {
    for (FieldActor &a : GameArea.actors) MOVE_Reset(&a);
    SCRIPT_ResetMarks();
}

// The filtered entrance: shortcut may drop or satisfy the order first. MOVE_Start skips those
// tests, except for the length limit, and so also moves a frozen actor or restarts a running
// order.
void MOVE_To(FieldActor *a, const int32_t from[3], const int32_t to[3], int32_t kind) {
    if (!a || shortcut(a, from, to, kind)) return;
    MOVE_Start(a, from, to, kind);
}

// The from point serves the length test alone; legs are measured from the actor's actual position.
// Any earlier arrival callback is cleared, so a caller that wants one must set it after this
// returns.
int32_t MOVE_Start(FieldActor *a, const int32_t from[3], const int32_t to[3], int32_t kind) {
    if (!a || MOVE_Distance(from, to) > MOVE_LONGEST) return 0;
    a->wayCount = 0;
    a->wayIndex = 0;
    storexz(a->legStart, a->anim.pos);
    storexz(a->moveTarget, to);
    a->arriveCallback = 0;
    // For these two runs the script supplies the waypoints, and the end point is taken from
    // stagedTarget in place of the caller's.
    if (kind == MOVEK_FIRST && a->standBase == 0) {
        SCRIPT_LoadRunToFirst(a, kind);
        storexz(a->moveTarget, a->stagedTarget);
    } else if (kind == MOVEK_TROT && homeruntrot(a) && a->standBase == 3 && GAME_Actor(GameArea.roles.batter) == a) {
        SCRIPT_LoadTrotFinish(a, kind);
        storexz(a->moveTarget, a->stagedTarget);
    } else {
        a->waypoints[0] = Waypoint{0, to[0], MOVE_LASTY, to[2], kind, 0, 0};
        a->wayCount = 1;
        storexz(a->stagedTarget, to);
    }
    // Each waypoint stores the facing of the leg that leads to it, which MOVE_Tick applies while
    // that leg is run.
    int32_t prev[3] = {a->anim.pos[0], 0, a->anim.pos[2]};
    for (int32_t i = 0; i < a->wayCount; ++i) {
        Waypoint &w = a->waypoints[i];
        int32_t p[3] = {w.x, 0, w.z};
        w.facing = MOVE_Direction(prev, p);
        storexz(prev, p);
    }
    if (a->anim.seq < 0) ANIM_Play(&a->anim, 108, ANIM_KEEPFACING, 0);
    a->moveFlags |= MOVEF_ACTIVE;
    a->flagsA |= ACTOR_ACTIVE;
    // Order matters: planlegs divides by runSpeed, and MOVE_RunCycle uses the moveTicks from
    // planlegs to choose its starting frame.
    a->runSpeed = ACTOR_RunSpeed(a);
    planlegs(a);
    if (!MOVE_Arrived(a)) MOVE_BeginLeg(a);
    return 1;
}

// Chooses gait and run cycle for the current leg. It runs when an order starts and again when a
// hurry starts or ends, but not as MOVE_Tick passes from one waypoint to the next.
void MOVE_BeginLeg(FieldActor *a) {
    if (GAME_Actor(GameArea.roles.holder) == a) TAG_ForceCheck(a);
    const Waypoint &w = a->waypoints[a->wayIndex < ACTOR_WAYPOINTS ? a->wayIndex : 0];
    int32_t wp[3] = {w.x, 0, w.z};
    // One test over the whole leg decides whether MOVE_Tick has to test every step against the
    // walls.
    if (wallbetween(a->anim.pos, wp))
        a->flagsB |= ACTB_WALLBLOCKED;
    else
        a->flagsB &= ~ACTB_WALLBLOCKED;
    a->moveKind = uint8_t(w.kind);
    int32_t gait, p = pace(a);
    if (ACTOR_Fielding(a)) {
        a->standBase = MOVEK_NONE;
        // The first condition that holds wins: hurry, then tag posture, then a set pace, then the
        // normal run.
        gait = a->hurry > 0 ? 8 : (a->flagsB & ACTB_TAGPOSTURE) ? 9 : p ? 10 : 7;
    } else if (p == 1) {
        gait = 6;
    } else if (p >= 2) {
        gait = 5;
    } else {
        gait = homeruntrot(a) ? 7 : a->hurry > 0 ? 8 : 7;
    }
    // Restarts the 16.16 position from the whole-unit one, dropping any fraction, so the two agree
    // before velocity is added.
    for (int32_t c = 0; c < 3; ++c) a->fixedPos[c] = a->anim.pos[c] << 16;
    a->gaitSeq = int16_t(GAITS[gait]);
    a->gait = gait;
    a->flagsA &= ~(ACTA_SLIDEPENDING | ACTA_DIVING | ACTA_SLIDING);
    bool there = a->anim.pos[0] == a->moveTarget[0] && a->anim.pos[2] == a->moveTarget[2] && a->anim.seq >= 0;
    if (!there && !(a->anim.animFlags & ANIMF_FROZEN)) MOVE_RunCycle(a, MOVE_Direction(a->anim.pos, a->moveTarget));
    a->flagsA &= ~ACTA_PACE;
}

// Plays the gait at the rate that matches ground speed, so the feet do not slide. natural is the
// speed the cycle covers at its own rate, and k the 16.16 playback factor: a runSpeed of twice
// natural gives 0x20000.
void MOVE_RunCycle(FieldActor *a, int32_t facing) {
    int32_t seq = a->gaitSeq;
    AnimSequence s;
    if (!ANIM_Lookup(seq, &s) || s.total <= 0) return;
    int64_t natural = int64_t(s.travelz) * a->anim.scale / 2400 * int32_t(s.rate) / s.total;
    if (natural <= 0) natural = 1;
    int64_t k = (int64_t(a->runSpeed) << 16) / natural;
    if (k > KMAX) k = KMAX;
    if (k < 1) k = 1;
    if (a->anim.queuedSeq == ANIM_NOQUEUE) {
        // The right cycle is already playing, so he is only turned; starting it again would jerk
        // the stride back to frame 0.
        if (a->anim.seq == seq && !(a->anim.animFlags & ANIMF_DONE)) {
            a->anim.facing = facing & 1023;
            return;
        }
        a->anim.animFlags &= ~ANIMF_FROZEN;
        ANIM_Start(&a->anim, seq, facing, 0, int32_t(k), ANIM_SPEED1);
        return;
    }
    // The cycle ends on the arrival tick, where the queued motion follows.
    int64_t n = (int64_t(a->moveTicks) * int32_t(s.rate) / 600) * k >> 16;
    // Counts back from the arrival. With 20 frames in the cycle and 50 left to play, 50 % 20 is 10
    // and the start is frame 9; 50 frames later the cycle stands on frame 19, its last.
    int32_t frame = s.total - int32_t(n % s.total) - 1;
    a->anim.animFlags &= ~ANIMF_FROZEN;
    ANIM_Start(&a->anim, seq, facing, frame, int32_t(k), ANIM_SPEED1);
}

// Gaits 0 to 3 keep whatever motion is playing.
void MOVE_StopGait(FieldActor *a) {
    MOVE_Clear(a);
    if (a->gait >= 4 && a->gait <= 10) ANIM_Play(&a->anim, 47, ANIM_KEEPFACING, 0);
}

// One step of an order. The reaction delay counts down even for a standing actor, but hurry only
// while he is moving.
void MOVE_Tick(FieldActor *a) {
    int32_t step = AnimTickStep;
    if (a->reactDelay) a->reactDelay = uint8_t(a->reactDelay > step ? a->reactDelay - step : 0);
    if (MOVE_Arrived(a)) return;
    if (a->hurry) {
        a->hurry = int16_t(a->hurry - step);
        if (a->hurry <= 0) {
            // Zeroed before the two calls, as both read hurry to choose the slower speed and gait.
            a->hurry = 0;
            a->runSpeed = ACTOR_RunSpeed(a);
            MOVE_BeginLeg(a);
        }
    }
    int32_t before[3] = {a->anim.pos[0], a->anim.pos[1], a->anim.pos[2]};
    int32_t index = a->wayIndex < ACTOR_WAYPOINTS ? a->wayIndex : ACTOR_WAYPOINTS - 1;
    Waypoint &w = a->waypoints[index];
    int32_t wp[3] = {w.x, 0, w.z};
    // Steering aims afresh at the current waypoint on each tick, so rounding does not build up
    // into a miss. The facing used further down is that of the final target, until the leg's own
    // facing replaces it.
    int32_t angle = a->anim.pos[0] == w.x && a->anim.pos[2] == w.z ? 0 : angatan2(-(w.x - a->anim.pos[0]), w.z - a->anim.pos[2]);
    int32_t sn, cs;
    angsincos(angle, &sn, &cs);
    a->velocity[0] = -ANIM_Mul16(sn, a->runSpeed);
    a->velocity[1] = 0;
    a->velocity[2] = ANIM_Mul16(cs, a->runSpeed);
    int32_t face = MOVE_Direction(a->anim.pos, a->moveTarget);
    if (!(a->anim.animFlags & ANIMF_FROZEN) && (a->anim.facing != face || a->anim.seq != a->gaitSeq))
        MOVE_RunCycle(a, face);
    // Fractions gather in fixedPos; adding to the whole-unit position would lose them and slow the
    // actor.
    a->fixedPos[0] += a->velocity[0];
    a->fixedPos[2] += a->velocity[2];
    a->anim.pos[0] = a->fixedPos[0] >> 16;
    a->anim.pos[2] = a->fixedPos[2] >> 16;
    // The step crossed a wall, so it is undone and the order dropped. arrive is not reached, so no
    // arrival callback or queued motion runs from here.
    if ((a->flagsB & ACTB_WALLBLOCKED) && wallbetween(before, a->anim.pos)) {
        storexz(a->anim.pos, before);
        for (int32_t c = 0; c < 3; ++c) a->fixedPos[c] = before[c] << 16;
        MOVE_Clear(a);
        FIELDER_Stand(a, ANIM_KEEPFACING);
        return;
    }
    if (a->legTicks != 0) {
        // Remaining time is measured again from the real distance. On the last leg it is the whole
        // total; otherwise the total falls by what the leg lost: with 100 in all and a leg going
        // from 40 to 39, 99 remain.
        int32_t t = ticksfor(MOVE_Distance(a->anim.pos, wp), a->runSpeed);
        if (w.y == MOVE_LASTY)
            a->moveTicks = clamp16(t);
        else
            a->moveTicks = clamp16(int64_t(a->moveTicks) - (a->legTicks - t));
        a->legTicks = t;
        a->anim.facing = w.facing & 1023;
    }
    if (a->legTicks <= 0) {
        SCRIPT_RunAction(a, w.action);
        if (!(a->moveFlags & MOVEF_ACTIVE)) return;   // the action ended the order
        ++a->wayIndex;
        if (a->wayIndex < a->wayCount && w.y != MOVE_LASTY) {
            a->legTicks = a->waypoints[a->wayIndex].legTicks;
            a->prevLegTicks = a->legTicks;
            a->moveKind = uint8_t(a->waypoints[a->wayIndex].kind);
            // Two waypoints on the same spot give a leg of 0 ticks. Raising both counters to at
            // least 1 keeps MOVE_Arrived false, so the next tick still reaches that waypoint and
            // runs its action.
            if (a->legTicks <= 0) a->legTicks = 1;
            if (a->moveTicks <= 0) a->moveTicks = 1;
            return;
        }
        arrive(a, before);
    }
}

// Has no effect on an actor who is not moving. If he is already hurrying, just the time is
// replaced; speed and gait are worked out afresh when the hurry begins.
void ACTOR_SetHurry(FieldActor *a, int32_t ticks) {
    if (!a || MOVE_Arrived(a)) return;
    if (GAME_Actor(GameArea.roles.batter) == a && a->moveKind == MOVEK_NONE) return;
    int32_t old = a->hurry;
    a->hurry = clamp16(ticks);
    if (old == 0) {
        a->runSpeed = ACTOR_RunSpeed(a);
        MOVE_BeginLeg(a);
    }
}

namespace {
// The rate his speed rating gives (the pitcher's counts as the best), plus
// the bonus of his gait.
int32_t ratedspeed(const FieldActor *a, int32_t bonus) {
    const PlayerCard *card = cardof(a);
    // Scales a rating of 0 to 99 onto 0 to 255. An actor without a card gets 0, the slowest rate.
    int32_t r = GAME_Actor(GameArea.roles.pitcher) == a ? 255
                : card                                 ? int32_t(PLAYERDB_CardField(card, 22)) * 255 / 99
                                                       : 0;
    // Before the bonus this runs from about 5.08 units per tick at 0 to 7.43 at 255. The product
    // reaches some ten thousand million at 255, hence the 64-bit arithmetic.
    return int32_t(int64_t(r) * 0x607 * 0x641f / 65536) + 0x5159e + bonus;
}

// Heavy players run slower; three players of the roster run at one fixed rate.
int32_t finishspeed(const FieldActor *a, int32_t f, int32_t s) {
    if (const PlayerCard *card = cardof(a)) {
        // A six-bit field: 30 and up halves the speed, 11 to 29 leaves three quarters. This
        // applies to the trot and walk too.
        uint32_t weight = card->w[4] >> 9 & 0x3F;
        if (weight >= 30)
            s = ANIM_Mul16(s, 0x8000);
        else if (weight >= 11)
            s = ANIM_Mul16(s, 0xc000);
    }
    int32_t id = rosterid(a);
    // Returned as it is, so weight, pace, difficulty and hurry make no difference to these three.
    if (id == 813 || id == 816 || id == 819) return 0x138e38;
    return ANIM_Mul16(f, s);
}

// A runner's gait: half the rated rate, at the tuned pace.
constexpr int32_t RUNNERFACTOR = int32_t(int64_t(0x8000) * BallTune.runnerpace >> 16), RUNNERBONUS = 0x5dddd;
}  // namespace

// A set pace comes first, then a home run or speed override, then the rated speed. The bonus b is
// added to the rate before the factor f multiplies it. The call also uses up the override flag, so
// a second call can give another answer.
int32_t ACTOR_RunSpeed(FieldActor *a) {
    int32_t f = 0x10000, b = 0, s;
    int32_t p = pace(a), over = int32_t(a->flagsB & ACTB_SPEEDOVERRIDE);
    uint32_t options = GameSetupBlock.options;
    int32_t difficulty = int32_t(options >> 9 & 3), cpuskill = int32_t(options >> 11 & 3);
    bool human = a->controller != 0;
    // The hurry bonuses go by his side's control skill level (a computer
    // side's is 2 minus its skill).
    int32_t skill = BALL_ControlSkill(ACTOR_Side(a));
    if (p == 1) {
        s = TROTSPEED;
    } else if (p == 2) {
        s = WALKSPEED;
    } else if (homeruntrot(a) || over == 6 || over == 8) {
        s = TOPSPEED;
    } else {
        if (!ACTOR_Fielding(a)) {
            f = RUNNERFACTOR;
            b = RUNNERBONUS;
            if (a->hurry > 0)
                b += skill <= 1 ? 0x1907f : skill == 2 ? 0xc83f : 0;
            else if (human && difficulty == 0)
                b += 0xc83f;
        } else {
            // In 16.16 a person's fielders get 1.1, 1.05 or 1.0 by difficulty, and the computer's
            // 0.85, 0.9 or 1.0 by its skill.
            if (human)
                f = difficulty == 0 ? 0x11999 : difficulty == 1 ? 0x10ccc : 0x10000;
            else
                f = cpuskill <= 1 ? 0xd999 : cpuskill == 2 ? 0xe666 : 0x10000;
            if (a->hurry > 0) b += skill <= 1 ? 0x258bf : skill == 2 ? 0x12c5f : 0;
            if (a->position >= 6 && a->position <= 8)
                f = ANIM_Mul16(f, 0xf333);
            else if (GameArea.status.battedkind == 5)
                b += 0xaa36;
        }
        s = ratedspeed(a, b);
    }
    a->flagsB &= ~ACTB_SPEEDOVERRIDE;
    return finishspeed(a, f, s);
}

// A runner's plain rated speed, leaving out pace, hurry, home run and difficulty. Unlike
// ACTOR_RunSpeed it does not use up the speed override, so it can be asked for at any moment.
int32_t ACTOR_RunnerRate(const FieldActor *a) {
    return a ? finishspeed(a, RUNNERFACTOR, ratedspeed(a, RUNNERBONUS)) : 0;
}

void ACTOR_MoveTo(FieldActor *a, const int32_t from[3], const int32_t to[3], int32_t kind) {
    // Any one of these action bits makes him ignore the order; code that must move him regardless
    // calls MOVE_To.
    if (!a || (a->action & (1u << 18 | 1u << 23 | 1u << 24))) return;
    MOVE_To(a, from, to, kind);
}

// Measures how far three sequences carry an actor, so it needs the animation data to be available.
// The first two lengths are also kept as 16-bit slide lengths and copied into the game area.
void MOVE_InitStrides() {
    const int32_t seqs[3] = {55, 56, 47};
    for (int32_t i = 0; i < 3; ++i) {
        MoveStride &m = MoveStrides[i];
        ANIM_SequenceOffset(seqs[i], &m.x, &m.z);
        int32_t zero[3] = {0, 0, 0}, p[3] = {m.x, 0, m.z};
        m.length = MOVE_Distance(zero, p);
    }
    MoveSlideLength[0] = clamp16(MoveStrides[0].length);
    MoveSlideLength[1] = clamp16(MoveStrides[1].length);
    GameArea.actorplay.slidelength[0] = MoveSlideLength[0];
    GameArea.actorplay.slidelength[1] = MoveSlideLength[1];
}

void ACTOR_ResetAll() { ACTOR_ResetActors(); }

void MOVE_Setup() {
    MOVE_InitStrides();
    ACTION_InstallCallbacks();
    EVENTS_Install();
}

void MOVE_Free() {}

// ---- the head look ----

namespace {

int32_t wrap(int32_t a) { return a & 8191; }
// The turn from a to b, in 8192 steps, always 0 to 8191: from 8000 to 100 it is 292, not -7900.
// Values of 4096 or more mean the other way round is shorter.
int32_t ccw(int32_t a, int32_t b) { return (b - a) & 8191; }
int32_t dir8(const int32_t a[3], const int32_t b[3]) {
    int32_t dx = b[0] - a[0], dz = b[2] - a[2];
    if (dx == 0 && dz == 0) return 0;
    return wrap(angatan2(-dx, dz) >> 3);
}

// The look target of the mode, false for none.
bool looktarget(AnimHead *h, int32_t out[3]) {
    const RolePointers &r = GameArea.roles;
    const uint32_t players[10] = {r.catcher, r.pitcher, r.first, r.second, r.shortstop,
                                  r.third,   r.left,    r.centre, r.right, r.batter};
    int32_t mode = h->lookMode;
    if (mode >= 0 && mode <= 9) {
        const FieldActor *p = GAME_Actor(players[mode]);
        if (!p) return false;
        storexz(out, p->anim.pos);
    } else if (mode == 12) {
        out[0] = GameArea.ball.precise[0] >> 16;
        out[1] = GameArea.ball.precise[1] >> 16;
        out[2] = GameArea.ball.precise[2] >> 16;
    } else if (mode >= 13 && mode <= 16) {
        // Modes 13 to 15 look at base spots 1 to 3, and 16 at spot 0.
        storexz(out, GameArea.basespots[mode == 16 ? 0 : mode - 12]);
    } else if (mode == 17) {
        storexz(out, h->lookTarget);
    } else {
        return false;
    }
    // Remembering the point lets mode 17 go on looking at the last place another mode found.
    storexz(h->lookTarget, out);
    return true;
}

AnimJointAngles *headjoint(AnimHead *h) {
    int32_t n = 0;
    AnimJointAngles *j = ANIM_RunAngles(h->jointAngles, &n);
    return j && n > 4 ? &j[4] : nullptr;
}

}  // namespace

// Modes 10 and 11 both end the look, but 11 also puts back the joint angles that MOVE_LookStepHead
// saved, unless the -9999 marker is there. The actor holding the ball cannot watch it, so mode 12
// becomes 11 for him.
void ANIM_SetLookHead(AnimHead *h, int32_t mode, bool fieldactor) {
    if (mode > 17) mode = 10;
    if (fieldactor && mode == 12) {
        FieldActor *a = ACTOR_OfHead(h);
        if (a && GAME_Actor(GameArea.roles.holder) == a) mode = 11;
    }
    if (mode == 10 || mode == 11) {
        h->lookFlags &= uint8_t(~7);
        h->lookMode = 11;
        AnimJointAngles *j = headjoint(h);
        if (mode == 11 && j && h->headAngles[0] != -9999) {
            for (int32_t c = 0; c < 3; ++c) j->a[c] = h->headAngles[c];
            h->poseDirty = 1;
        }
        return;
    }
    h->lookMode = mode;
    // The starting angle is taken only when a look begins. Switching targets in mid-look keeps
    // headBase, so the head turns on from where it is.
    if (!(h->lookFlags & 4)) {
        if (AnimJointAngles *j = headjoint(h))
            for (int32_t c = 0; c < 3; ++c) h->headBase[c] = j->a[c];
        h->lookFlags |= 4;
        h->lookTick = 0;
    }
}

void ANIM_SetLook(FieldActor *a, int32_t mode) {
    if (a) ANIM_SetLookHead(&a->anim, mode, true);
}

void MOVE_LookStep(FieldActor *a) {
    if (a) MOVE_LookStepHead(&a->anim, (a->anim.animFlags & ANIMF_MIRROR) != 0);
}

void MOVE_LookStepHead(AnimHead *h, bool mirrored) {
    if (!(h->lookFlags & 4)) return;
    AnimJointAngles *j4 = headjoint(h);
    if (!j4) return;
    uint32_t clock = GameArea.timing.clock;
    bool menu = Services.menuisopen() != 0;
    if (h->lookTick == 0) h->lookTick = int32_t(clock);
    if (uint32_t(h->lookTick) != clock) {
        // The first step, and any repeat within the same clock value, just reapplies the present
        // angles, so the turning speed does not depend on how often this is called. An open menu
        // goes on to the full calculation.
        h->lookTick = int32_t(clock);
    } else if (!menu) {
        j4->a[0] = h->headBase[0];
        j4->a[2] = h->headBase[2];
        return;
    }
    int32_t target[3];
    if (!looktarget(h, target)) return;
    // Only the neck, head and shoulders are read, and the pose changes below.
    static const int32_t read[] = {3, 4, 6, 10};
    ANIM_JointPointsFor(h, h->pos, mirrored ? 1 : 0, read, 4);
    int32_t j3[3], jh[3], j6[3], j10[3];
    if (!ACTOR_JointPosBuilt(h, 3, j3) || !ACTOR_JointPosBuilt(h, 4, jh) || !ACTOR_JointPosBuilt(h, 6, j6) ||
        !ACTOR_JointPosBuilt(h, 10, j10))
        return;
    int32_t m = mirrored ? 1 : 0;
    int32_t A = dir8(j3, m ? j10 : j6), B = dir8(j3, m ? j6 : j10);
    // The body direction halves the angle between the shoulders: B at 1000 and A at 5096 give d
    // 4096 and body 3048. The head's range, E to X, is as wide as d and is shifted by how far the
    // body is turned from the actor's facing.
    int32_t d = ccw(B, A), body = wrap(B + d / 2);
    int32_t e0 = wrap(0x800 - d / 2), x0 = wrap(e0 + d);
    int32_t diff = x0 - e0;
    int32_t m0 = wrap(e0 + (diff >= 0 ? diff / 2 : -((-diff + 1) / 2)));
    int32_t s = ccw(8 * h->facing, body);
    if (m) s = -s;
    int32_t E = wrap(e0 + s), X = wrap(x0 + s), M = wrap(m0 + s);
    int32_t t = ccw(body, dir8(jh, target));
    int32_t G = wrap(m ? M - t : M + t);
    // Offsets from the range's start E: g is the wanted yaw, x the range's end and hh the point
    // opposite its middle, which decides the nearer limit for a target out of range.
    int32_t g = wrap(G - E), x = wrap(X - E), hh = wrap(M - E + 0x1000);
    int32_t yaw = h->headBase[2];
    int32_t y = wrap(yaw - E), delta = ccw(y, g);
    if (g <= x) {
        // Within 0x70 steps, about 5 degrees, the head stays still, which prevents trembling
        // around the target. Otherwise it turns 0xb6, about 8 degrees, the shorter way; with a
        // menu open it goes straight there.
        if (delta >= 0x71 && delta <= 0x1f8f) yaw = menu ? G : delta >= 0x1000 ? yaw - 0xb6 : yaw + 0xb6;
    } else if (g < hh) {
        yaw = menu || y + 0xb6 > x ? X : yaw + 0xb6;
    } else {
        yaw = menu || y - 0xb6 >= hh ? E : yaw - 0xb6;
    }
    h->headBase[2] = int16_t(wrap(yaw));
    int32_t level = MOVE_Distance(jh, target);
    int32_t p = (angatan2(target[1] - jh[1], level) >> 3) - 0x800;
    if (p < 0) p += 0x2000;
    // A level target gives 0x1800, and the limits allow about 35 degrees on the low side and 40 on
    // the high side. A target 45 degrees up gives 7168 and is held at 7054. Pitch is set at once,
    // unlike yaw.
    p = p < 0x14e3 ? 0x14e3 : p > 0x1b8e ? 0x1b8e : p;
    h->headBase[0] = int16_t(p);
    // Saved before the joint is overwritten, because ANIM_SetLookHead restores these when the look
    // ends.
    for (int32_t c = 0; c < 4; ++c) h->headAngles[c] = j4->a[c];
    j4->a[0] = h->headBase[0];
    j4->a[2] = h->headBase[2];
    h->poseDirty = 1;
}
