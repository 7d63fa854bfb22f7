// Dives and leaps, the timing rule that decides when a computer fielder
// dives, the fielders a person steers, and fielding's per-tick entry points
// for the play states and the loop's periodic work.
#include <cstdlib>
#include <cstring>

#include "ballgame/actors.h"
#include "ballgame/actorsvc.h"
#include "ballgame/ball.h"
#include "ballgame/fielding.h"
#include "ballgame/gamestate.h"
#include "ballgame/movement.h"
#include "ballgame/playstate.h"
#include "ballgame/services.h"
#include "ballgame/walls.h"
#include "cmn/fixmath.h"
#include "data/nvram.h"
#include "motion/anim.h"

namespace {

// Decides when a computer fielder should dive, starts dives and leaps, turns a person's stick and
// buttons into moves, and runs fielding's work for each tick. FIELDER_DiveTiming judges a dive
// from the fielder's reach and the ball's arrival, while FIELDER_Dive and FIELDER_Leap perform the
// motion and set flags that block a second one. The tick functions rank first, then run the
// fielders' jobs, and try to take the ball after that. A stamp lets their work happen once per
// clock value, even when several callers ask.
constexpr int32_t SEQ_DIVE = 0x4a, SEQ_LEAP = 0x44;
// The held buttons a person's fielder reads: dive or leap and the base
// button on two action buttons, running for the ball's path and sprinting
// on two modifiers (the stick alone steers him).
constexpr uint32_t HELD_DIVE = 0x10, HELD_BASE = 0x40, HELD_MOVE = 0x2000, HELD_SPRINT = 0x1000;

FieldPlay &fp() { return GameArea.field; }
BallState &ball() { return GameArea.ball; }
bool moving(const FieldActor *a) { return (a->moveFlags & MOVEF_ACTIVE) && !MOVE_Arrived(a); }

// Running speed for a speed rating, as the movement code rates a runner.
int32_t speedfor(int32_t r) { return int32_t(int64_t(r) * 0x607 * 0x641f / 65536) + 0x5159e; }

// Negative means not measured yet; divelength fills it on first use and keeps it.
int32_t DiveLength = -1;
// The last reach worked out and the speed key it belongs to; -1 marks the cache as empty.
int32_t LastReachKey = -1, LastReach = 0;

// Measures how far the dive motion carries the body at full scale. The fallback of 160 also keeps
// the result above zero, which FIELDER_Dive needs because it divides by it.
int32_t divelength() {
    if (DiveLength < 0) {
        int32_t t[3] = {};
        ANIM_SequenceTravel(SEQ_DIVE, 0, 65536, t, 0);
        const int32_t zero[3] = {0, 0, 0};
        DiveLength = MOVE_Distance(zero, t);
        if (DiveLength <= 0) DiveLength = 160;
    }
    return DiveLength;
}

// Controller numbers count from 1 and 0 means none, so the index is one less. Null tells callers
// that no person steers this fielder.
const ControllerRecord *controllerof(const FieldActor *f) {
    if (!f || !f->controller || f->controller > 8) return nullptr;
    return &GameArea.controllers[f->controller - 1];
}

int32_t runspeed(FieldActor *a) {
    uint32_t keep = a->flagsB;
    int32_t s = ACTOR_RunSpeed(a);
    a->flagsB = keep;
    return s > 0 ? s : 1;
}

}  // namespace

// Maps running speed to the length of the dive: 0.9 at the speed of rating 0, 1.6 at rating 255,
// in a straight line between. A speed of -1 asks for a fixed scale of about 1.25.
int32_t FIELDER_DiveScale(int32_t speed) {
    if (speed == -1) return 0x13fff;
    int32_t s0 = speedfor(0), s1 = speedfor(255);
    int32_t x = int32_t((int64_t(speed - s0) << 16) / (s1 - s0));
    return 0xe666 + FX_Mul(0xb333, x);
}

int32_t FIELDER_DiveReach(int32_t speed) {
    // Speeds that agree after division by 256 share one cached reach, so tiny changes in speed do
    // not cause new work.
    int32_t key = speed / 256;
    if (key == LastReachKey) return LastReach;
    LastReachKey = key;
    LastReach = FX_Mul(divelength() << 16, FIELDER_DiveScale(speed)) >> 16;
    return LastReach;
}

// Ticks until the ball comes level with P along its path over the ground. The result is negative
// when P already lies behind the ball.
int32_t FIELD_PathTicksTo(const int32_t P[3]) {
    const BallState &b = ball();
    auto D = [&](int32_t i) {
        int32_t sx = b.path[i][0] >> 16, sz = b.path[i][2] >> 16;
        // The sign tells whether P lies beyond path sample i, seen along the line from the origin
        // to that sample; zero means exactly level.
        return int64_t(P[0] - sx) * sx + int64_t(P[2] - sz) * sz;
    };
    int64_t ref = D(90);
    if (ref == 0) return 90;
    int32_t bi = 90;
    // Halving search over samples 0 to 179, starting at 90 with steps of 45, 22, 11, 5, 2 and 1.
    // It moves wherever the sign differs from that of the present sample, and an exact match
    // returns at once.
    for (int32_t c = 45; c >= 0; c /= 2) {
        int32_t up = bi + c > 179 ? 179 : bi + c;
        int64_t d = D(up);
        if (d == 0) return up;
        bool moved = false;
        if ((d < 0) != (ref < 0)) {
            bi = up;
            ref = d;
            moved = true;
        }
        if (!moved) {
            int32_t dn = bi - c < 0 ? 0 : bi - c;
            d = D(dn);
            if (d == 0) return dn;
            if ((d < 0) != (ref < 0)) {
                bi = dn;
                ref = d;
            }
        }
        // Half of 0 is 0 and still passes the loop test, so without this break the loop would
        // never end.
        if (c == 0) break;
    }
    int32_t vx = b.vel[0], vz = b.vel[2];
    // Distance over speed on the faster ground axis: 300 units at 10 per tick gives 30. Taking the
    // larger component also avoids dividing by zero; the sample found above is used only when the
    // ball has no ground speed.
    if (std::abs(vx) > std::abs(vz)) return int32_t((int64_t(P[0] - b.pos[0]) << 16) / vx);
    if (vz) return int32_t((int64_t(P[2] - b.pos[2]) << 16) / vz);
    return bi;
}

int32_t FIELDER_CanDive(const FieldActor *f) {
    if (!f || Services.inputsidehuman(ACTOR_Side(f))) return 0;   // a person's fielders dive on the button
    // 0x3851e is about 3.5 units per tick; a slower ball is not worth a dive.
    return BALL_Skill() != 0 && ball().speed >= 0x3851e ? 1 : 0;
}

// Returns how many ticks the dive needs, or 0 for no dive. A negative dist or balltime asks for
// the value to be worked out here.
int32_t FIELDER_DiveTiming(FieldActor *f, const int32_t p[3], int32_t dist, int32_t balltime) {
    if (!FIELDER_CanDive(f)) return 0;
    const BallState &b = ball();
    int32_t v = runspeed(f);
    if (v < speedfor(0)) v = speedfor(0);
    // Unless the ball is a claimed fly, only fielders within 2240 of homepositions[1] may dive.
    if (!((b.airborne && fp().claimed) || MOVE_Distance(f->anim.pos, GameArea.homepositions[1]) <= 2240)) return 0;
    if (dist < 0) dist = MOVE_Distance(f->anim.pos, p);
    int32_t bp[3] = {b.pos[0], 0, b.pos[2]};
    // Both directions are widened to 65536 steps per turn, and the fielder's is turned by a
    // quarter, so a run square across the ball's path gives a difference of 0 or half a turn.
    int32_t a1 = (MOVE_Direction(f->anim.pos, p) * 64 + 0x4000) & 0xffff, a2 = (MOVE_Direction(bp, p) * 64) & 0xffff;
    int32_t x = (a1 - a2 + 0x1555) & 0xffff;
    if (x > 0x8000) x -= 0x8000;
    // The offset of 0x1555 is 30 degrees and the limit 60, which admits runs within 30 degrees of
    // square from either side. A run straight along the ball's line gives 0x5555 and is refused.
    if (x > 0x2aaa) return 0;
    int32_t R = FIELDER_DiveReach(v);
    int32_t lo = FX_Mul(R, 0xb333), hi = FX_Mul(R, 0xf333);
    if (dist < lo || dist > hi || hi <= lo) return 0;
    // The dive must cover between 0.7 and 0.95 of his reach. With a reach of 200 that is about 140
    // to 190, and a distance halfway between gives 22 + 5 = 27 ticks. The check above keeps hi -
    // lo from being zero.
    int32_t ticks = 22 + 10 * (dist - lo) / (hi - lo);
    if (balltime < 0) balltime = b.airborne && fp().claimed ? b.countdown : FIELD_PathTicksTo(p);
    int32_t run = ACTOR_TicksForDistance(f, dist);
    // He dives only when running would arrive no sooner than the ball and enough time is left for
    // the dive, with two ticks of grace.
    if (run >= balltime && balltime >= ticks - 2) return ticks;
    return 0;
}

// Probes 400 units ahead at height 32. Returns 1 after making him fall, in which case the caller
// must not start another motion.
int32_t FIELDER_WallAhead(FieldActor *f) {
    if (!f) return 0;
    int32_t a[3] = {f->anim.pos[0] - ANIM_Mul16(dirsin(f->anim.facing), 400), 32,
                    f->anim.pos[2] + ANIM_Mul16(dircos(f->anim.facing), 400)};
    int32_t from[3] = {f->anim.pos[0], 32, f->anim.pos[2]};
    int32_t hit[3] = {}, normal[3] = {};
    if (!BALL_SweepCollide(from, a, hit, normal)) return 0;
    // The distance left beyond the hit tells how near the wall is: less than 80 left over means it
    // stands more than 320 away, far enough to dive.
    if (MOVE_Distance(hit, a) < 80) return 0;
    FIELDER_Fall(f, 3);
    return 1;
}

// Ignored while a dive or leap flag is set, which in this code lasts until FIELD_NewPlay clears
// them.
void FIELDER_Dive(FieldActor *f, int32_t keepfacing) {
    if (!f || (f->flagsB & (ACTB_DIVE | ACTB_LEAP))) return;
    int32_t v = runspeed(f);
    if (v < speedfor(0)) v = speedfor(0);
    int32_t facing, scale;
    int32_t ahead[3];
    if (FIELDER_RosterId(f) == 814) {
        BALL_PositionAfter(ahead, 32);
        for (int32_t &c : ahead) c >>= 16;
        facing = FIELD_Direction(f->anim.pos, ahead);
        // Roster id 814 aims at where the ball will be in 32 ticks and stretches the dive to that
        // distance plus a fifth. This branch makes no wall check and takes no account of his
        // speed.
        scale = int32_t((int64_t(MOVE_Distance(f->anim.pos, ahead)) << 16) / divelength());
        scale = FX_Mul(scale, 0x13333);
    } else {
        if (FIELDER_WallAhead(f)) return;
        BALL_PositionAfter(ahead, 22);
        for (int32_t &c : ahead) c >>= 16;
        // Other fielders look 22 ticks ahead, but only for the facing; the length of their dive
        // comes from running speed.
        facing = keepfacing ? ANIM_KEEPFACING : FIELD_Direction(f->anim.pos, ahead);
        scale = FIELDER_DiveScale(v);
    }
    MOVE_Clear(f);
    f->flagsB |= ACTB_DIVE;
    f->anim.animFlags &= ~ANIMF_FROZEN;
    ANIM_Start(&f->anim, SEQ_DIVE, facing, 0, 0, scale);
    f->action = FACT_DIVING;
}

// The feet stay where they are, so the leap gains height alone: FIELDER_GrabBall raises its window
// by 64 while this motion plays.
void FIELDER_Leap(FieldActor *f) {
    if (!f || (f->flagsB & (ACTB_DIVE | ACTB_LEAP))) return;
    MOVE_Clear(f);
    f->action = FACT_LEAPING;
    f->catchFirst = 13;
    f->catchLast = 15;
    f->flagsB |= ACTB_LEAP;
    f->anim.animFlags &= ~ANIMF_FROZEN;
    ANIM_Play(&f->anim, SEQ_LEAP, ANIM_KEEPFACING, 0);
}

void FIELDER_Steer(FieldActor *f) {
    const ControllerRecord *c = controllerof(f);
    if (!c || c->direction >= 0x400 || (f->anim.animFlags & ANIMF_FROZEN)) return;
    // The stick is cut to eighths of a turn and mirrored, as field directions run the other way
    // round. Stick 0 becomes 128, and 0x100 becomes 896.
    int32_t h = (0x480 - (c->direction & 0x380)) & 1023;
    if (f == FIELD_Holder() && (GameSetupBlock.options & 3)) {
        for (int32_t b = 1; b <= 4; ++b) {
            int32_t d = FIELD_Direction(f->anim.pos, ACTOR_BaseSpot(b));
            int32_t diff = std::abs(((d - h + 512) & 1023) - 512);
            // With the option on, a holder heading within 16 steps of a base, under 6 degrees, is
            // turned exactly onto it, which the eight stick directions alone could not manage.
            if (diff <= 16) {
                h = d;
                break;
            }
        }
    }
    int32_t to[3] = {f->anim.pos[0] - ANIM_Mul16(dirsin(h), 1024), 0, f->anim.pos[2] + ANIM_Mul16(dircos(h), 1024)};
    int32_t dir = FIELD_Direction(f->anim.pos, to);
    int32_t steps = f->wayCount - f->wayIndex;
    // The path reaches 1024 units ahead and is planned again only when he turns, stops or has
    // fewer than 30 steps left, not on each tick.
    if (dir != f->anim.facing || steps < 30 || !moving(f)) {
        int32_t at[3] = {f->anim.pos[0], f->anim.pos[1], f->anim.pos[2]};
        MOVE_To(f, f->anim.pos, to, 11);
        if (f->flagsB & ACTB_WALLBLOCKED) {
            // Against a wall, one tick of movement is tried on the real actor and then undone from
            // the copy. If x and z did not change he is made to stand, or he would run on the
            // spot.
            FieldActor saved = *f;
            MOVE_Tick(f);
            bool stuck = f->anim.pos[0] == at[0] && f->anim.pos[2] == at[2];
            *f = saved;
            if (stuck) FIELDER_Stand(f, ANIM_KEEPFACING);
        }
    }
}

// Tells whether f may threaten r with a tag: within 320 units, not forced, out or called safe, and
// with neither his standing base nor his target at 4 or above. A null runner gives 0, so callers
// may pass a failed search straight in.
int32_t FIELDER_CanTag(const FieldActor *f, const FieldActor *r) {
    if (!f || !r) return 0;
    if (MOVE_Distance(f->anim.pos, r->anim.pos) > 320) return 0;
    if (r->flagsA & (ACTA_FORCED | ACTA_OUT)) return 0;
    if (r->flagsB & ACTB_SAFECALL) return 0;
    int32_t t = FIELD_RunnerTarget(r);
    if (t == 14) t = r->standBase;
    if (r->standBase >= 4 || t >= 4) return 0;
    if (r == GAME_Actor(GameArea.roles.batter) && r->standBase == 0 && t == FIELD_NOBASE) return 0;
    return 1;
}

namespace {

int32_t basefordirection(uint16_t dir) {
    if (dir >= 0x400) return -1;
    // The stick as a compass: up second, right first, left third, down home.
    int32_t s = ((dir + 128) & 1023) / 256;
    static constexpr int32_t Base[4] = {2, 3, 4, 1};
    return Base[s];
}

FieldActor *nearestunsafe(const FieldActor *f) {
    FieldActor *best = nullptr;
    int32_t bd = 1 << 30;
    for (int32_t k = 0; k < 4; ++k) {
        FieldActor *r = FIELD_Runner(k);
        if (!FIELD_RunnerLive(r) || FIELD_RunnerIsSafe(r)) continue;
        int32_t d = MOVE_Distance(r->anim.pos, f->anim.pos);
        if (d < bd) {
            bd = d;
            best = r;
        }
    }
    return best;
}

}  // namespace

void FIELD_HumanFielders() {
    GameState &g = GameArea;
    FieldActor *target = GAME_Actor(g.throwtarget), *thrower = GAME_Actor(g.thrower);
    bool inplay = g.playstate == PS_BALLINPLAY;
    for (int32_t slot = 0; slot < 9; ++slot) {
        FieldActor *f = FIELD_Fielder(slot);
        const ControllerRecord *c = controllerof(f);
        // The two ends of a throw are left alone, since steering would pull them out of the motion
        // that FIELDER_CatchThrow has timed.
        if (!c || (f->anim.animFlags & ANIMF_FROZEN) || f == target || f == thrower) continue;
        uint32_t held = c->held;
        if (inplay) {
            // A loose ball the camera is not following brings the mode cameras back.
            int32_t camera = Services.cameracurrent();
            if (!FIELD_Holder() && camera != 0 && camera != 20) Services.camerarequestagain(0, 0);
            // The base button outranks the run button. Without a stick direction, or when he is
            // already near that base, it starts no move.
            if (held & HELD_BASE) {
                int32_t b = basefordirection(c->direction);
                if (b >= 1 && !ACTOR_NearBase(f->anim.pos, b)) MOVE_To(f, f->anim.pos, ACTOR_BaseSpot(b), MOVEK_BASE);
            } else if (held & HELD_MOVE) {
                int32_t pt[3];
                FIELDER_CatchPointOnPath(f, pt, 0, 0);
                int32_t a = FIELD_Direction(f->anim.pos, pt);
                const int32_t home[3] = {0, 0, 0};
                bool assist = (GameSetupBlock.options & 3) && !BALL_WallBetween(ball().catchpt, home);
                bool steer = (c->kind == 4 && c->direction < 0x400) || !assist ||
                             ((int32_t(c->direction & 0x380) - a) & 1023) >= 256;
                if (steer) FIELDER_Steer(f);
                else {
                    ACTOR_MoveTo(f, f->anim.pos, pt, 11);
                    // Cleared and decided anew on each tick, so he stops calling once he is no
                    // longer within 240 units of the catch point.
                    f->flagsB &= ~ACTB_CALLING;
                    if (ball().airborne && MOVE_Distance(f->anim.pos, ball().catchpt) <= 240 && !(a > 512 && a < 768))
                        f->flagsB |= ACTB_CALLING;
                }
                ANIM_SetLook(f, 12);
                f->flagsB |= ACTB_GOINGFORBALL;
            } else if ((GameSetupBlock.options & 3) != 2 && !moving(f) && f->action != FACT_STANDING) {
                FIELDER_StandFacingBall(f);
            }
            if (held & HELD_SPRINT) ACTOR_SetHurry(f, 10);
            if (held & HELD_DIVE) {
                // Tested after the move above, so pressing run and dive together gives a dive
                // rather than a leap. At difficulty 0 he is turned toward the ball; otherwise he
                // dives the way he faces.
                if (moving(f)) FIELDER_Dive(f, BALL_Difficulty() == 0 ? 0 : 1);
                else FIELDER_Leap(f);
            }
            continue;
        }
        if (!(held & (HELD_BASE | HELD_MOVE))) {
            // Letting go of the buttons stops only a run of kind 11, the kind that FIELDER_Steer
            // starts; other moves carry on.
            if (moving(f) && f->moveKind == 11) {
                if (f == FIELD_Holder()) FIELDER_Stand(f, ANIM_KEEPFACING);
                else FIELDER_StandFacingBall(f);
                f->flagsB &= ~ACTB_TAGPOSTURE;
            }
            continue;
        }
        if (f == FIELD_Holder() && Services.cameracurrent() != 0) Services.camerarequestagain(0, 30);
        if (!(held & HELD_BASE)) {
            FieldActor *r = nearestunsafe(f);
            // The posture is dropped first and set again only if a tag is possible now, so it
            // cannot outlast the runner who caused it.
            f->flagsB &= ~ACTB_TAGPOSTURE;
            if (FIELDER_CanTag(f, r)) f->flagsB |= ACTB_TAGPOSTURE;
            FIELDER_Steer(f);
        } else {
            int32_t b = basefordirection(c->direction);
            if (b < 1) continue;
            f->flagsB &= ~ACTB_TAGPOSTURE;
            FieldActor *r = FIELD_RunnerNextUnsafe(b);
            if (FIELDER_CanTag(f, r)) f->flagsB |= ACTB_TAGPOSTURE;
            if (!ACTOR_NearBase(f->anim.pos, b)) MOVE_To(f, f->anim.pos, ACTOR_BaseSpot(b), MOVEK_BASE);
        }
    }
}

// ---- per-tick entry points ----

void FIELD_NewPlay() {
    FieldPlay &p = fp();
    // The crouch must survive the wipe. The wipe also zeroes playstart, so a caller that tracks
    // the play has to set it afterwards.
    uint8_t crouched = p.crouched;
    memset(&p, 0, sizeof p);
    p.crouched = crouched;
    p.targetbase = FIELD_NOBASE;
    GameArea.picked[0] = GameArea.picked[1] = 0;
    for (int32_t slot = 0; slot < 9; ++slot) {
        FieldActor *f = FIELD_Fielder(slot);
        f->flagsB &= ~(ACTB_CAUGHT | ACTB_GOINGFORBALL | ACTB_DIVE | ACTB_LEAP | ACTB_CALLING | ACTB_NOPLAYS);
    }
    // Safe calls are cleared on all actors, since runners carry them as well as fielders.
    for (FieldActor &a : GameArea.actors) a.flagsB &= ~ACTB_SAFECALL;
    FIELD_MarkChaseStale();
}

// The per-tick entry points run once a logic tick, whoever else calls them
// besides the loop (a play state may call them too).
uint32_t InPlayTick = 0, LiveTick = 0;

// After a reset both stamps read as never run, so the next call works even at a clock value
// already used.
void FIELD_ResetTicks() { InPlayTick = LiveTick = 0; }

namespace {
// Returns true once per clock value and stamps it. Each entry point has its own stamp, so one does
// not block the other.
bool oncethistick(uint32_t &last) {
    uint32_t now = GameArea.timing.clock + 1;   // 0 stays "never"
    if (last == now) return false;
    last = now;
    return true;
}
}  // namespace

void FIELD_BallInPlayTick() {
    if (!oncethistick(InPlayTick)) return;
    // A new batted ball starts the play's fielding record afresh.
    const BallState &b = ball();
    // The launch time stays the same while a ball is live: clock 510 less 10 ticks and 511 less 11
    // both give 500. A different value therefore means a new hit.
    uint32_t start = GameArea.timing.clock - uint32_t(b.sincelaunch);
    if (b.kind == BALLKIND_BATTED && start != fp().playstart) {
        FIELD_NewPlay();
        // Stored after FIELD_NewPlay, which has just zeroed it; set earlier, it would be lost and
        // the record wiped again on the next tick.
        fp().playstart = start;
    }
    FIELD_MarkChaseStale();
    // The ranking comes before the jobs so that they see this tick's order, and the grab comes
    // last so that it tests the positions after the moves.
    FIELDER_RankForBall();
    if (!FIELD_Holder()) {
        FIELD_RunJobs();
        FIELD_Collide();
        FIELD_HumanFielders();
        FIELD_TryGrabAll();
    }
}

// A thrown ball that nobody holds and nobody can still catch (no receiver,
// or it has reached him and gone on past) got away: the fielders go after it
// as after a batted ball (the play state returns to the ball in play).
void FIELD_LooseBallCheck() {
    GameState &g = GameArea;
    const BallState &b = g.ball;
    if (g.playstate != PS_LIVEBALL || FIELD_Holder() || !b.active || b.overwall || b.kind != BALLKIND_LOOSE) return;
    FieldActor *target = GAME_Actor(g.throwtarget);
    // The throw is still alive while the countdown runs, or while the ball lies within
    // FIELD_LOOSEREACH of the receiver.
    if (target && (b.countdown > 0 || MOVE_Distance(target->anim.pos, b.pos) <= FIELD_LOOSEREACH)) return;
    // Dropping the throw lets FIELD_LiveBallTick start the chase in the same tick, as that tests
    // for a missing target right afterwards.
    g.throwtarget = g.thrower = 0;
    g.field.catchkind = 0;
    g.field.fielderror = 4;
}

void FIELD_LiveBallTick() {
    if (!oncethistick(LiveTick)) return;
    FIELD_MarkChaseStale();
    FieldActor *h = FIELD_Holder();
    if (!h) {
        FIELDER_CatchThrow();
        FIELD_LooseBallCheck();
        // The holder is looked up afresh, because the catch just above may have succeeded.
        if (!FIELD_Holder() && !GAME_Actor(GameArea.throwtarget)) {
            FIELDER_RankForBall();
            FIELD_RunJobs();
            FIELD_TryGrabAll();
        }
    }
    // The holder's foot on the bag counts from the tick he reaches it, not
    // only when his run ends there.
    FORCE_Check();
    // Also true for a ball taken earlier in this same tick, so the new holder decides without
    // losing a tick.
    if (FIELD_Holder()) {
        FIELDER_HolderDecide();
        FIELD_RunJobs();
    }
    TAG_CheckAll();
    // Comes last, so a person's buttons have the final word over moves given by the jobs.
    FIELD_HumanFielders();
}

void FIELD_PitchTick() { FIELD_HumanFielders(); }

// The loop's periodic work: the ranking and the covers stay current for
// the runners' decisions between the play states' own calls.
void FIELDER_PeriodicDecision() { FIELD_MarkChaseStale(); }
void FIELDER_Choose() {
    // With no active ball the old ranking is left standing rather than cleared.
    if (GameArea.ball.active) FIELDER_RankForBall();
}
void FIELDER_HolderThrowChoice() {
    if (FIELD_Holder()) FIELD_ChooseThrowBase();
}
void FIELD_AssignCovers() { FIELD_AssignDefaultCovers(); }
