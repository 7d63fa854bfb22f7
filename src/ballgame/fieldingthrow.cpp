// The fielder with the ball: the estimates that compare a throw with a
// runner, the computer's choice of base (the double play among them), the
// holder's decision each tick, the aim at a receiver still running, the
// throwing motion and speed, the wild-throw roll, and the start of the
// throw whose release callback launches the ball.
#include <cstdlib>
#include <cstring>

#include "audio/gamesound.h"
#include "ballgame/actions.h"
#include "ballgame/actors.h"
#include "ballgame/actorsvc.h"
#include "ballgame/ball.h"
#include "ballgame/fielding.h"
#include "ballgame/gamestate.h"
#include "ballgame/movement.h"
#include "ballgame/random.h"
#include "ballgame/services.h"
#include "cmn/fixmath.h"
#include "data/nvram.h"
#include "motion/anim.h"

namespace {

FieldPlay &fp() { return GameArea.field; }
BallState &ball() { return GameArea.ball; }
// An actor whose move flag is still set but who has reached his spot counts as standing, so the
// estimates and the motion choice below don't wait for a finished move to be cleared.
bool moving(const FieldActor *a) { return (a->moveFlags & MOVEF_ACTIVE) && !MOVE_Arrived(a); }
const int32_t *spot(int32_t base) { return ACTOR_BaseSpot(base); }
int32_t lefthanded(const FieldActor *a) { return FIELD_CardValue(a, 11) == 1; }

// One row per class from FIELD_ThrowClass. The three motions each have their release delay, and
// jump and run also have a 16.16 speed factor (0x9999 is about 0.6). A motion of 0 means there is
// none for that direction, which FIELDER_Throw tests before using it; settle is added to the run
// delay when the thrower is not moving.
struct ThrowRow {
    int32_t plain, plaindelay, jump, jumpdelay, jumpspeed, run, rundelay, runspeed, settle;
};
// Row 0 answers to the class for a missing thrower or aim. Its zeros make FIELDER_Throw fall
// through to the plain motion of row 4.
constexpr ThrowRow ThrowTable[5] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0x55, 24, 0, 0, 0, 0x5b, 13, 0xa666, 4},
    {0x54, 29, 0x57, 12, 0x9999, 0x5e, 18, 0xd999, 4},
    {0x56, 21, 0x5a, 18, 0xcccc, 0x5d, 14, 0x10000, 6},
    {0x51, 14, 0x58, 9, 0xb333, 0x5c, 14, 0x11999, 3},
};

bool pitchlive() { return GameArea.timing.pitch.live != 0; }

int32_t runnerticks(FieldActor *r, int32_t base) { return FIELD_RunnerTicksToBase(r, base); }

}  // namespace

// A full turn is 1024 units, and adding 170 centres the forward sector on zero. A target 100 units
// off the facing gives 270, class 4, ahead; 256 off gives 426, a side throw, class 3 for a
// right-hander and 2 for a left-hander; 512 off gives 682, class 1, behind. The two side classes
// swap with the throwing hand, so the result can index ThrowTable directly.
int32_t FIELD_ThrowClass(const int32_t from[3], int32_t facing, const int32_t to[3], int32_t left) {
    int32_t d = (FIELD_Direction(from, to) - facing + 170) & 1023;
    if (d < 341) return 4;
    if (d <= 596) return left ? 2 : 3;
    if (d <= 766) return 1;
    return left ? 3 : 2;
}

int32_t FIELDER_ThrowClassTo(const FieldActor *t, const int32_t *to, int32_t left) {
    if (!t || !to) return 0;
    return FIELD_ThrowClass(t->anim.pos, t->anim.facing, to, left);
}

// A fielder who is not frozen in a motion may throw at once. A frozen one must have reached the
// mark in his motion for this kind of throw, where kind 1 is the hard throw and any other value
// uses mark 0.
int32_t FIELDER_CanThrow(const FieldActor *f, int32_t kind) {
    if (!f) return 0;
    if (!(f->anim.animFlags & ANIMF_FROZEN)) return 1;
    uint16_t need = kind == 1 ? MARK_THROWREADY1 : MARK_THROWREADY0;
    return (f->motionMarks & need) ? 1 : 0;
}

namespace {

// Estimates the ticks until the ball can be used at a base, taking the quicker of throwing and
// running there. A bad base or no fielder gives 1000, large enough to lose the comparisons. With
// cover set, the fielder is judged as a relay man who does not hold the ball yet, so the holder's
// pending release and speed bonuses are left out.
int32_t throwticks(FieldActor *f, const int32_t *from, int32_t base, int32_t forced, bool cover) {
    GameState &g = GameArea;
    if (!f || base < 0 || base > 4) return 1000;
    if (base == 4) base = 0;
    const int32_t *to = spot(base);
    // Here -1 means work it out: the play is a force only if the next runner not yet safe at this
    // base is flagged as forced.
    if (!cover && forced == -1) {
        FieldActor *r = FIELD_RunnerNextUnsafe(base);
        forced = r && (r->flagsA & ACTA_FORCED) ? 1 : 0;
    }
    int32_t t;
    // With a throw already under way, only the frames left before the release count, plus the
    // flight at the speed stored by FIELDER_StartThrow. That speed is kept in whole units, hence
    // the shift back to 16.16.
    if (!cover && f == FIELD_Holder() && f->anim.endCallback == CB_THROWRELEASE && f->anim.callbackFrame > 0) {
        t = ANIM_ActorFramesToTime(&f->anim, f->anim.callbackFrame - f->anim.frame) +
            ACTOR_ThrowTicks(f, from, to, int32_t(ball().throwspeed) << 16);
    } else {
        int32_t speed = 0;
        if (!cover) {
            // The holder is credited with 1.1 times his throwing speed, and a catcher with the
            // pitch live with a further 1.2.
            speed = ANIM_Mul16(FIELDER_ThrowSpeed(f), 0x11999);
            if (f == GAME_Actor(g.roles.catcher) && pitchlive()) speed = ANIM_Mul16(speed, 0x13333);
        }
        t = ACTOR_ThrowTicks(f, from, to, speed);
        // Adds the time of the throwing motion: 30 ticks normally, and from a dive 18 if the base
        // lies ahead or 25 otherwise. A man in tag posture pays nothing, and a time of zero stays
        // zero.
        if (t && !(f->flagsB & ACTB_TAGPOSTURE)) {
            if (f->action & FACT_DIVING) {
                const int32_t *p = from ? from : f->anim.pos;
                t += FIELD_ThrowClass(p, f->anim.facing, to, lefthanded(f)) == 4 ? 18 : 25;
            } else {
                t += 30;
            }
        }
    }
    int32_t run = ACTOR_TicksFrom(f, from, to);
    if (run < t) t = run;
    // Without a force the runner must be tagged, which costs 15 more ticks. A flight of 40 plus a
    // motion of 30 thus makes 70 on a force and 85 on a tag.
    if (!forced && t) t += 15;
    FieldActor *c = GAME_Actor(g.cover[base]);
    // The ball is no use before the covering man arrives, so his remaining run is the lower limit
    // when it is longer.
    if (c && c != f && moving(c) && c->moveTicks > t) t = c->moveTicks;
    return t;
}

}  // namespace

int32_t FIELDER_ThrowTicks(FieldActor *f, const int32_t *from, int32_t base, int32_t forced) {
    return throwticks(f, from, base, forced, false);
}

// Any nonzero forced becomes 1, so -1 does not ask for the lookup here as it does in
// FIELDER_ThrowTicks.
int32_t FIELDER_CoverThrowTicks(FieldActor *f, int32_t base, int32_t forced) {
    return throwticks(f, nullptr, base, forced ? 1 : 0, true);
}

// Zero means the runner is already there, either standing on the base with no target or close
// enough to it. Callers test for zero separately, because it would otherwise look like a very fast
// runner. Bad input gives 300.
int32_t FIELD_RunnerTicksToBase(FieldActor *r, int32_t base) {
    if (!r || base < 0 || base > 4) return 300;
    if (r->standBase == base && FIELD_RunnerTarget(r) == FIELD_NOBASE) return 0;
    if (ACTOR_NearBase(r->anim.pos, base)) return 0;
    return ACTOR_TicksToReach(r, spot(base));
}

// Compares each runner's time with the throw's, where a positive margin means the ball gets there
// first. The double play is tried first, then the forced runners, then the others from the lead
// runner back. It also writes targetbase and may set hardthrow, so calling it is not a mere query.
int32_t FIELD_ChooseThrowBase() {
    GameState &g = GameArea;
    FieldPlay &p = fp();
    FieldActor *holder = FIELD_Holder();
    if (!holder) {
        p.targetbase = FIELD_NOBASE;
        return FIELD_NOBASE;
    }
    int32_t bt[5];
    int32_t quickest = 0;
    for (int32_t b = 0; b < 4; ++b) {
        bt[b] = FIELDER_ThrowTicks(holder, nullptr, b, -1);
        if (bt[b] < bt[quickest]) quickest = b;
    }
    // Home is base 0 to the throw estimates but 4 as a runner's target, so both slots hold the
    // same time.
    bt[4] = bt[0];
    bool deep = MOVE_Distance(ball().pos, g.homepositions[1]) > 1920;
    int32_t choice = FIELD_NOBASE, margin = -10000;
    bool decisive = false;
    // The double play: the lead runner at second, then the batter at first.
    FieldActor *r1 = FIELD_Runner(1), *br = FIELD_Runner(0), *c2 = GAME_Actor(g.cover[2]);
    if (FIELD_RunnerLive(r1) && FIELD_RunnerLive(br) && r1->standBase == 1 && FIELD_RunnerTarget(r1) != 14 &&
        FIELD_RunnerTarget(br) == 1 && (br->flagsA & ACTA_FORCED) && g.status.outs < 2 && c2) {
        int32_t t1 = runnerticks(r1, 2);
        int32_t m1 = t1 - bt[2];
        // The relay must beat the batter by more than 7 ticks. With 50 to second and 60 for the
        // relay, the ball is at first after 60 + 50 - 15 = 95, so a batter needing 110 leaves 15
        // and the double play is on. The lead runner may even beat the throw by up to 9 ticks.
        int32_t m2 = runnerticks(br, 1) - (FIELDER_CoverThrowTicks(c2, 1, 1) + bt[2] - 15);
        if (m2 - 7 > 0 && t1 != 0 && m1 > -10) {
            choice = 2;
            margin = m1;
            decisive = g.status.outs == 1;
        }
    }
    int32_t fchoice = FIELD_NOBASE, fmargin = -10000, fbt = 10000;
    if (choice == FIELD_NOBASE) {
        for (int32_t k = 0; k < 4 && !decisive; ++k) {
            FieldActor *r = FIELD_Runner(k);
            if (!FIELD_RunnerLive(r) || !(r->flagsA & ACTA_FORCED)) continue;
            int32_t t = FIELD_RunnerTarget(r);
            bool back = t == 14;
            int32_t b = back ? r->standBase : t;
            if (b < 1 || b > 4) continue;
            // First base gets 15 ticks off and the quickest base 10, which tilts close choices
            // towards them. A throw of 70 to first counts as 55, so a batter 60 ticks away shows a
            // margin of 5.
            int32_t ball = bt[b] - (b == 1 ? 15 : 0) - (b == quickest ? 10 : 0);
            int32_t rt = runnerticks(r, b);
            int32_t m = rt - ball;
            // Leaves out runners already there, plays lost by 40 ticks or more, and a batter going
            // to first when the ball is deep.
            if (!rt || m <= -40 || (deep && b == 1 && !back)) continue;
            if (g.status.outs == 2 && m > 40) {
                fchoice = b;
                fmargin = m;
                decisive = true;
                break;
            }
            // A wider margin or a quicker throw is enough to replace the candidate, so the stored
            // margin can go down as well as up.
            if (m > fmargin || ball < fbt) {
                fchoice = b;
                fmargin = m;
                fbt = ball;
            }
        }
        if (decisive) {
            choice = fchoice;
            margin = fmargin;
        }
    }
    if (!decisive && choice == FIELD_NOBASE) {
        int32_t schoice = FIELD_NOBASE, smargin = -10000;
        for (int32_t k = 3; k >= 0; --k) {
            FieldActor *r = FIELD_Runner(k);
            if (!FIELD_RunnerLive(r)) continue;
            int32_t t = FIELD_RunnerTarget(r);
            if (t == FIELD_NOBASE) continue;
            bool back = t == 14;
            // A runner going back, or whose target is not beyond his own base, is played at the
            // base he came from.
            int32_t b = back || t <= r->standBase ? r->standBase : t;
            if (b < 0 || b > 4) continue;
            int32_t ball = bt[b];
            if (pitchlive() && holder == GAME_Actor(g.roles.catcher)) ball -= 60;
            int32_t rt = runnerticks(r, b), m = rt - ball;
            bool safe = FIELD_RunnerIsSafe(r) || (r->flagsB & ACTB_SAFECALL);
            // A play exists if he is at the base without being safe, if the ball takes no time and
            // he is not safe, or if the throw is less than 40 ticks late.
            if ((rt == 0 && !safe) || (ball <= 0 && !FIELD_RunnerIsSafe(r)) || (rt != 0 && m > -40)) {
                schoice = b;
                smargin = m;
            } else if (b <= 3) {
                int32_t nb = b + 1;
                if (rt + runnerticks(r, nb) - bt[nb] < -40) {
                    schoice = nb;
                    smargin = bt[nb];
                }
            }
            // The lead runner's play ends the search only when it is comfortable, by over 40 ticks
            // or with a throw of 40 or less. Otherwise a trailing runner may still replace it.
            if (schoice != FIELD_NOBASE && (smargin > 40 || bt[schoice] <= 40)) break;
        }
        // The forced candidate wins only with a strictly wider margin; on a tie the play found in
        // this second pass stands.
        if (schoice != FIELD_NOBASE && !(fchoice != FIELD_NOBASE && smargin < fmargin)) {
            choice = schoice;
            margin = smargin;
        } else if (fchoice != FIELD_NOBASE) {
            choice = fchoice;
            margin = fmargin;
        }
    }
    // A close play, or a holder in tag posture, calls for the hard throw. The flag is only set
    // here and never cleared, so an earlier value survives when the test fails.
    if ((choice != FIELD_NOBASE && margin > -60 && margin < 120) || (holder->flagsB & ACTB_TAGPOSTURE))
        p.hardthrow = 1;
    p.targetbase = uint8_t(choice);
    return choice;
}

// The man assigned to cover the base comes first, and the regular player of that position stands
// in when nobody is assigned. Bases 0 and 4 are both home; anything else has no receiver.
FieldActor *FIELD_Receiver(int32_t base) {
    GameState &g = GameArea;
    auto pick = [&](int32_t c, uint32_t role) {
        FieldActor *a = GAME_Actor(g.cover[c]);
        return a ? a : GAME_Actor(role);
    };
    switch (base) {
    case 0: case 4: return pick(0, g.roles.catcher);
    case 1: return pick(1, g.roles.first);
    case 2: return pick(2, g.roles.second);
    case 3: return pick(3, g.roles.third);
    default: return nullptr;
    }
}

// Finds where thrower and receiver should meet. A receiver who is standing is aimed at directly,
// and one who will finish his run before the ball comes is aimed at his destination. Otherwise the
// ball is led to a point on his path. Without planonly the receiver's own movement is changed too,
// so estimates must pass 1.
void FIELDER_ThrowAim(FieldActor *t, FieldActor *r, int32_t out[3], int32_t speed, int32_t planonly) {
    if (!r) return;
    out[0] = r->anim.pos[0];
    out[1] = 64;
    out[2] = r->anim.pos[2];
    if (!t || r == t || !moving(r)) return;
    int32_t tt = ACTOR_ThrowTicks(t, nullptr, r->moveTarget, speed);
    if (tt - 5 > r->moveTicks) {
        out[0] = r->moveTarget[0];
        out[2] = r->moveTarget[2];
        return;
    }
    // A speed of 0 stands for the thrower's normal speed. The intercept is solved with 1.3 times
    // the speed, and a negative result falls back to the receiver's destination.
    int32_t s = ANIM_Mul16(speed ? speed : FIELDER_ThrowSpeed(t), 0x14ccc);
    const int64_t bp[2] = {r->fixedPos[0], r->fixedPos[2]}, bv[2] = {r->velocity[0], r->velocity[2]};
    const int64_t from[2] = {t->fixedPos[0], t->fixedPos[2]};
    int32_t mx, mz;
    if (FIELD_InterceptTime(bp, bv, from, s, &mx, &mz) < 0) {
        out[0] = r->moveTarget[0];
        out[2] = r->moveTarget[2];
        return;
    }
    out[0] = mx;
    out[2] = mz;
    if (planonly) return;
    int32_t before = r->moveTicks;
    MOVE_Start(r, r->anim.pos, out, r->moveKind);
    // If the meeting point would take him longer than his old run, he is stopped where he is,
    // turned to the thrower, and becomes the aim himself.
    if (r->moveTicks > before) {
        out[0] = r->anim.pos[0];
        out[2] = r->anim.pos[2];
        MOVE_Clear(r);
        FIELDER_Stand(r, FIELD_Direction(r->anim.pos, t->anim.pos));
    }
}

// The release asks where the throw goes: the receiver's planned catch point.
void FIELDER_ThrowAim(const FieldActor *t, const FieldActor *r, int32_t speed, int32_t out[3]) {
    out[0] = r ? r->anim.pos[0] : 0;
    out[1] = 0;
    out[2] = r ? r->anim.pos[2] : 0;
    if (!t || !r) return;
    // Casting away const relies on planonly being 1, which returns before the receiver's move is
    // restarted or cleared.
    FIELDER_ThrowAim(const_cast<FieldActor *>(t), const_cast<FieldActor *>(r), out, speed, 1);
    out[1] = 0;
}

int32_t FIELDER_ThrowQuality() { return GameArea.timing.pitch.throwquality; }

// Starts the motion and leaves thrower, target and speed in shared state for the release callback,
// which fires after delay frames, at least 1. FIELDER_HolderDecide holds off while that callback
// is pending.
void FIELDER_StartThrow(FieldActor *t, FieldActor *r, int32_t seq, int32_t speed, int32_t delay, int32_t lookdelay,
                        int32_t followup, int32_t motionspeed) {
    GameState &g = GameArea;
    (void)lookdelay;
    t->motionMarks = 0;
    ANIM_SetLook(t, 12);
    t->anim.animFlags &= ~ANIMF_FROZEN;
    ANIM_Start(&t->anim, seq, ANIM_KEEPFACING, 0, motionspeed, 0);
    ACTION_SetFor(t, CB_THROWRELEASE, delay > 0 ? delay : 1);
    if (followup) ANIM_QueueNext(&t->anim, followup, ANIM_KEEPFACING, 0);
    g.thrower = GAME_ActorOffset(t);
    g.throwtarget = GAME_ActorOffset(r);
    ball().throwspeed = int16_t(speed >> 16);
    // Stored as index plus one, so 0 can mean that no throw is prepared.
    fp().throwby = uint8_t(1 + (t - GameArea.actors));
    t->runStart = uint16_t(delay);
    Services.mouseplay(MOUSEPLAY_THROWCHOSEN);
}

// The prepared speed can be used once: throwby is cleared whoever asks. Another actor, or a stored
// speed that is not positive, gets the normal throwing speed instead.
int32_t FIELDER_ReleaseSpeed(const FieldActor *t) {
    FieldPlay &p = fp();
    bool ours = t && p.throwby == 1 + (t - GameArea.actors) && ball().throwspeed > 0;
    p.throwby = 0;
    return ours ? int32_t(ball().throwspeed) << 16 : FIELDER_ThrowSpeed(t);
}

void FIELDER_Throw(int32_t base, int32_t running, const int32_t aim[3], FieldActor *r, FieldActor *t,
                   int32_t distance) {
    GameState &g = GameArea;
    FieldPlay &p = fp();
    if (!t || !r) return;
    PBP_SetPriority(13);
    PBP_SayThrow(base == 1 ? 1 : base == 2 ? 2 : base == 3 ? 3 : base == 0 ? 4 : 0);
    int32_t v = FIELDER_ThrowSpeed(t);
    int32_t range = BALL_ThrowRange(v);
    bool hard = p.hardthrow != 0;
    uint8_t &quality = g.timing.pitch.throwquality;
    bool errors = FIELD_ErrorsOn();
    bool runnerson = false;
    for (int32_t k = 1; k < 4; ++k) runnerson = runnerson || FIELD_RunnerLive(FIELD_Runner(k));
    if (hard) {
        v = ANIM_Mul16(v, 0x12666);
        int32_t a = FIELD_CardRating(t, 20);
        // A better rating lowers the chance of a wild throw: rating 0 gives 1638, rating 128 gives
        // 1638 - 753 = 885, and a throw beyond his range doubles it.
        int32_t c = 1638 - 1507 * a / 256;
        if (distance > BALL_ThrowRange(v)) c *= 2;
        // The random number is drawn first, on every hard throw, even when errors are off or the
        // bases are empty. Reordering the test would change the sequence of later rolls.
        if (int32_t(RAND_Get()) < c && errors && runnerson) {
            quality = 1;
            if (base != FIELD_NOBASE) {
                p.pendingerror = 2;
                p.pendingindex = t->position;
            }
        }
        // A second way to throw wild, for high card values only. It marks the quality but records
        // no pending error.
        if (errors && quality != 1 && FIELD_CardValue(t, 25) >= 11 && RAND_Get() < 3276) quality = 1;
    }
    (void)range;
    int32_t cls = FIELDER_ThrowClassTo(t, aim, lefthanded(t));
    const ThrowRow &row = ThrowTable[cls];
    int32_t seq = 0, delay = 0, look = 0, follow = 0, mspeed = 65536;
    bool faceTarget = true;
    bool fromtable = false;
    FieldActor *catcher = GAME_Actor(g.roles.catcher);
    if (t == catcher && pitchlive() && p.crouched && hard) {
        int32_t rr = FIELD_CardRating(t, 23);
        // Both spreads grow with the rating and can be 0, so each is tested before it is used as a
        // divisor. The motion runs at 1.2 to nearly 1.4 times normal speed.
        int32_t lr = 10 * rr / 255, sr = ANIM_Mul16(0x3333, rr * 65536 / 255);
        seq = 0x9c;
        follow = 0x9f;
        delay = 41;
        look = 10 + (lr ? int32_t(RAND_Get()) % lr : 0);
        mspeed = 0x13333 + (sr > 0 ? int32_t(RAND_Get()) % sr : 0);
        v = ANIM_Mul16(v, 0x13333);
        p.crouched = 0;
    } else if ((t->flagsB & (ACTB_DIVE | ACTB_LEAP)) && hard && row.jump && t->anim.frame == 56 && distance <= 1920) {
        MOVE_Clear(t);
        seq = row.jump;
        follow = 0x59;
        delay = row.jumpdelay;
        v = ANIM_Mul16(v, row.jumpspeed);
    } else if ((t->flagsB & ACTB_TAGPOSTURE) && moving(t) && distance <= 320) {
        // The flip on the run: the ball goes at once and he runs on.
        int32_t on[3] = {t->moveTarget[0], 0, t->moveTarget[2]};
        // No motion runs here, so the shared throw state that FIELDER_StartThrow would set is
        // filled in by hand before the release is called directly. The early return also skips the
        // MOVE_Clear below, which would stop his run.
        t->flagsB &= ~ACTB_TAGPOSTURE;
        g.thrower = GAME_ActorOffset(t);
        g.throwtarget = GAME_ActorOffset(r);
        ball().throwspeed = int16_t(v >> 16);
        p.throwby = uint8_t(1 + (t - GameArea.actors));
        ACTION_ThrowRelease(&t->anim);
        ACTOR_MoveTo(t, t->anim.pos, on, 11);
        return;
    } else if (hard && (moving(t) || t->action == FACT_TAKING)) {
        if (MOVE_Distance(t->anim.pos, GameArea.basespots[0]) <= 3200) {
            if (row.run) {
                seq = row.run;
                // A man who is not moving needs a few more frames to settle: in class 4 that is 14
                // + 3 = 17 instead of 14.
                delay = row.rundelay + (moving(t) ? 0 : row.settle);
                v = ANIM_Mul16(v, row.runspeed);
                follow = 0x30;
            }
        } else {
            seq = 0x51;
            v = ANIM_Mul16(v, 0x12666);
            delay = 14;
            fromtable = true;
        }
    } else if (hard && running) {
        seq = 0x5f;
        delay = 18;
    } else if (distance > 2400) {
        seq = 0x51;
        v = ANIM_Mul16(v, 0x12666);
        delay = 14;
        fromtable = true;
    } else if (distance < 480) {
        seq = 0x53;
        v = ANIM_Mul16(v, 0x8000);
        delay = 21;
    } else if (!hard && distance < 1120) {
        seq = 0x52;
        v = ANIM_Mul16(v, 0xc000);
        delay = 23;
        if (p.targetbase != FIELD_NOBASE) look = 7;
        fromtable = true;
    }
    // The motions marked fromtable are for a target ahead, so other directions take their own
    // plain motion and delay but keep the speed already scaled. A 2500 throw in class 3 changes
    // from 0x51 and 14 to 0x56 and 21, still at 1.15 times speed. Classes 1 to 3 are chosen for
    // his present facing, so he is not turned.
    if (row.plain && (!seq || (fromtable && cls != 4))) {
        seq = row.plain;
        delay = row.plaindelay;
        look = 0;
        faceTarget = cls == 4;
    }
    if (!seq) {   // no motion for this direction: turn square and throw
        seq = ThrowTable[4].plain;
        delay = ThrowTable[4].plaindelay;
    }
    t->anim.animFlags &= ~ANIMF_FROZEN;
    MOVE_Clear(t);
    int32_t dir = FIELD_Direction(t->anim.pos, aim);
    if (faceTarget || cls == 0) t->anim.facing = dir;
    FIELDER_StartThrow(t, r, seq, v, delay, look, follow, mspeed);
    // A receiver standing free is turned to face the throw, half a turn from its direction: 700
    // becomes 1212, which wraps to 188.
    if (!moving(r) && !(r->anim.animFlags & ANIMF_FROZEN) && r != t)
        FIELDER_Stand(r, (dir + 512) & 1023);
}

// Looks for a runner caught off base, lead runner first, and sends the holder after him with the
// ball. Returns 1 when a chase begins, which tells FIELDER_HolderDecide not to throw this tick.
int32_t FIELDER_ChaseRunner(FieldActor *holder, const int32_t aim[3]) {
    if (!holder) return 0;
    FieldPlay &p = fp();
    const int32_t order[4] = {3, 2, 1, 0};
    for (int32_t k : order) {
        FieldActor *r = FIELD_Runner(k);
        if (!FIELD_RunnerLive(r)) continue;
        if (ACTOR_AtBase(r, r->anim.pos, r->standBase)) continue;
        int32_t t = FIELD_RunnerTarget(r);
        if (t == FIELD_NOBASE) continue;
        bool advancing = t != 14 && t > r->standBase;
        if (advancing && FIELDER_BaseAt(holder) == t) continue;
        if (k == 0 && r->standBase == 0 && (t == 0 || t == 4)) continue;
        int32_t target = t == 14 ? r->standBase : t;
        const int32_t *ts = spot(target);
        if (!ts) continue;
        // Compares the runner's heading with the direction to the holder in eighths of a turn.
        // Opposite directions differ by 512, giving 4 + 4 = 8 and so 0: the holder is behind the
        // runner.
        int32_t s = ((FIELD_Direction(r->anim.pos, ts) - FIELD_Direction(r->anim.pos, holder->anim.pos)) / 128 + 4) & 7;
        bool cand = target == p.targetbase || t == 14 || s == 0;
        if (!cand || (r->flagsA & ACTA_FORCED) || (r->flagsB & ACTB_SAFECALL) || r->standBase >= 4 || t == 4)
            continue;
        if (aim && MOVE_Distance(holder->anim.pos, aim) > 1600) continue;
        bool infield = holder->anim.pos[0] >= -1519 && holder->anim.pos[0] <= 80 && holder->anim.pos[2] >= -80 &&
                       holder->anim.pos[2] <= 1519;
        int32_t t1 = FIELDER_CoverThrowTicks(holder, target, 0), t2 = FIELD_RunnerTicksToBase(r, target);
        int32_t m = advancing ? 30 : 0;
        // An advancing runner needs 30 ticks more slack: with 40 for the ball, he is chased on
        // time alone only if over 90 from his base. A runner going back is chased wherever the
        // holder stands.
        if ((infield && (t2 - m > t1 + 20 || t2 < 3 || s == 0)) || t == 14) {
            Services.camerarequestagain(0, 60);
            // Tag posture drops the motion time from the estimates, makes the next choice a hard
            // throw and allows the short flip on the run.
            holder->flagsB |= ACTB_TAGPOSTURE;
            MOVE_To(holder, holder->anim.pos, r->anim.pos, t == 14 ? 14 : t);
            return 1;
        }
    }
    return 0;
}

namespace {

// The base a person's holder throws to: his throw buttons held with the
// stick at a base (right first, up second, left third, down home), -1
// without.
int32_t persontarget(const FieldActor *h) {
    if (!h->controller || h->controller > 8) return -1;
    const ControllerRecord &c = GameArea.controllers[h->controller - 1];
    if (!(c.held & (THROWBTN_NORMAL | THROWBTN_HARD)) || c.direction >= 0x400) return -1;
    static constexpr int8_t Base[4] = {2, 1, 4, 3};   // up, right, down (home), left
    // Adding 0x80 rounds the stick to the nearest quarter turn, and the mask wraps it: 0x3c0
    // becomes 0x440, then 4, then 0, which is up and so second base.
    return Base[((c.direction + 0x80) >> 8) & 3];
}

}  // namespace

// Runs the holder's tick: choose a base, find the receiver, then run to the base himself, chase a
// runner, throw, or hand the ball over. The order matters, since the choice fills targetbase and
// hardthrow, which the later steps read and a person's buttons may overrule.
void FIELDER_HolderDecide() {
    GameState &g = GameArea;
    FieldPlay &p = fp();
    FieldActor *h = FIELD_Holder();
    if (!h || ball().active || g.status.outs > 2) return;
    ANIM_SetLook(h, 11);
    // A throw whose release is still to come is not decided again.
    if (GAME_Actor(g.thrower) == h && h->anim.endCallback == CB_THROWRELEASE) return;
    if (!FIELDER_CanThrow(h, 0) && !FIELDER_CanThrow(h, 1)) return;
    g.timing.pitch.throwquality = 0;
    bool human = h->controller != 0;
    if (h->flagsB & ACTB_CAUGHT) {
        if (h != GAME_Actor(g.roles.catcher) && !moving(h) && RAND_Get() < 4915) {
            ANIM_Play(&h->anim, 0x63, ANIM_KEEPFACING, 0);
            h->action = FACT_CATCHING;
        }
        h->flagsB &= ~ACTB_CAUGHT;
    }
    int32_t target = FIELD_ChooseThrowBase();
    if (human) {
        // A person throws with the throw button (hard: the second one) and
        // the stick at a base; without them he has until the play state's
        // limit, then the computer's choice is made for him.
        int32_t base = persontarget(h);
        if (base >= 0) {
            target = base;
            p.targetbase = uint8_t(base);
            p.hardthrow = (GameArea.controllers[h->controller - 1].held & THROWBTN_HARD) ? 1 : 0;
        } else {
            // The count stops at 0xFFFF so it cannot wrap and give the person his waiting time
            // again.
            if (p.humantimer < 0xFFFF) ++p.humantimer;
            if (p.humantimer <= 180) return;
        }
    }
    if (target == FIELD_NOBASE && (h->anim.animFlags & ANIMF_FROZEN)) return;
    FIELD_UpdateCovers();
    FieldActor *r = nullptr;
    FieldActor *pitcher = GAME_Actor(g.roles.pitcher);
    if (target <= 4) {
        r = FIELD_Receiver(target);
    } else if (target == FIELD_NOBASE) {
        if (MOVE_Distance(ball().pos, g.homepositions[1]) <= 1920) {
            p.hardthrow = 0;
            r = pitcher;
        } else {
            FieldActor *near[3] = {};
            FIELD_NearestFielders(g.basespots[2], 3, near);
            int32_t hd = MOVE_Distance(h->anim.pos, g.basespots[2]);
            int32_t best = 1 << 30;
            for (FieldActor *n : near) {
                if (!n || n == h) continue;
                // A relay man must be nearer to second than 0.6 of the holder's distance: from
                // 3000 away, he must be within about 1800. Among those, the one closest to the
                // holder is taken, and the pitcher if there is none.
                if (MOVE_Distance(n->anim.pos, g.basespots[2]) >= ANIM_Mul16(hd, 0x9999)) continue;
                int32_t d = MOVE_Distance(n->anim.pos, h->anim.pos);
                if (d < best) {
                    best = d;
                    r = n;
                }
            }
            if (!r) r = pitcher;
            p.targetbase = FIELD_CUTOFF;
        }
    } else {
        return;
    }
    if (r == h) r = pitcher;
    if (!r) return;
    int32_t aim[3];
    FIELDER_ThrowAim(h, r, aim, 0, 1);
    if (!human && target < 4) {
        const int32_t *b = spot(target);
        int32_t own = ACTOR_TicksToReach(h, b);
        int32_t theirs = ACTOR_TicksToReach(r, b) + ACTOR_ThrowTicks(h, nullptr, aim, 0);
        // The computer's holder keeps the ball when he can reach the base no later than receiver
        // and throw together: 40 against 10 + 35 runs. The move is ordered only if he is not
        // already there or on his way, so it is not restarted each tick.
        if (own <= theirs && FIELD_RunnerNextUnsafe(target)) {
            if (!ACTOR_NearBase(h->anim.pos, target) &&
                !(moving(h) && h->moveTarget[0] == b[0] && h->moveTarget[2] == b[2]))
                MOVE_To(h, h->anim.pos, b, MOVEK_BASE);
            return;
        }
    }
    if (!human && FIELDER_ChaseRunner(h, aim)) return;
    // The pitcher replaces a holder chosen as his own receiver, so a pitcher with the ball can
    // still end up here with nobody to throw to.
    if (r == h) return;
    if (!FIELDER_CanThrow(h, p.hardthrow)) return;
    int32_t d = MOVE_Distance(h->anim.pos, r->anim.pos);
    // Within 80 units the ball is handed over without a throw. The thrower is set for the handover
    // and the force check, then cleared, and control passes to the receiver with the ball.
    if (d > 80) {
        FieldActor *first = FIELD_Runner(1);
        bool runthrow = target == 1 && FIELDER_BaseAt(h) == 2 && g.status.battedkind != 0 && first &&
                        MOVE_Distance(first->anim.pos, h->anim.pos) <= 320;
        FIELDER_Throw(target, runthrow, aim, r, h, MOVE_Distance(h->anim.pos, aim));
        return;
    }
    h->flagsB &= ~ACTB_TAGPOSTURE;
    g.thrower = GAME_ActorOffset(h);
    BALL_GiveTo(r);
    ACTOR_AddToChain(r, nullptr, 0);
    r->controller = h->controller;
    TAG_ForceCheck(r);
    g.thrower = 0;
}
