// Reaching the ball: who of the fielding side gets there first, whether the
// fielder who meets it holds it (the catch roll), the fumble, and the
// taking of the ball with the catch motions of the catch timers; the catch
// of a thrown ball.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "audio/gamesound.h"
#include "ballgame/actions.h"
#include "ballgame/actors.h"
#include "ballgame/actorsvc.h"
#include "ballgame/ball.h"
#include "ballgame/fielding.h"
#include "ballgame/gamestate.h"
#include "ballgame/gamestats.h"
#include "ballgame/movement.h"
#include "ballgame/playratings.h"
#include "ballgame/playstate.h"
#include "ballgame/random.h"
#include "ballgame/runners.h"
#include "ballgame/services.h"
#include "ballgame/walls.h"
#include "cmn/debug.h"
#include "cmn/fixmath.h"
#include "data/nvram.h"
#include "motion/anim.h"

namespace {

// Ranks the nine fielders by time to the ball, tests whether one is close enough to touch it, and
// rolls for whether he holds it. The ranking fills BallReachOrder and BallReachTicks.
// FIELD_TryGrabAll offers the ball to the fielders through FIELDER_GrabBall, while
// FIELDER_CatchThrow handles a throw to its receiver; both settle hold or miss in
// FIELDER_ComputeCatch. That call can itself stop, rebound or scatter the ball and clear the
// throw, so one touch must make one call. The steps share the ball, the throw target and the
// fielding record in GameArea.
FieldPlay &fp() { return GameArea.field; }
BallState &ball() { return GameArea.ball; }
uint8_t numberof(const FieldActor *a) { return a ? uint8_t(1 + (a - GameArea.actors)) : 0; }

// Asking for the speed must leave no trace, so flagsB is put back as it was before the call. The
// floor of 1 gives callers a positive speed even for an actor who cannot move.
int32_t runspeed(FieldActor *a) {
    uint32_t keep = a->flagsB;
    int32_t s = ACTOR_RunSpeed(a);
    a->flagsB = keep;
    return s > 0 ? s : 1;
}

bool moving(const FieldActor *a) { return (a->moveFlags & MOVEF_ACTIVE) && !MOVE_Arrived(a); }

// Length of the full three-axis velocity in 16.16 units per tick. The squares are taken in double
// because they would overflow 32 bits.
int32_t ballspeed() {
    const BallState &b = ball();
    double v = std::sqrt(double(b.vel[0]) * b.vel[0] + double(b.vel[1]) * b.vel[1] + double(b.vel[2]) * b.vel[2]);
    return int32_t(v);
}

// Speeds and chances here are 16.16, so ONE is one unit per tick or certainty. V20, twenty units
// per tick, parts the slow balls that are simply held from those that cost the fielder something.
constexpr int32_t ONE = 65536, V20 = 20 * ONE;

}  // namespace

// Who reaches the ball first, second and third, and when: made afresh each
// tick of a live ball before anything reads it.
uint8_t BallReachOrder[3];
// Entry k is the time of the fielder in BallReachOrder[k], whose numbers count from 1 with 0 for
// nobody. Both arrays are written together and must stay in step.
int16_t BallReachTicks[3];

int32_t FieldErrors = 1;   // the errors option; 0 switches fielding errors off
int32_t FIELD_ErrorsOn() { return FieldErrors != 0; }

// ---- ranking ----

int32_t FIELD_InterceptTime(const int64_t b[2], const int64_t v[2], const int64_t f[2], int32_t speed,
                            int32_t *mx, int32_t *mz) {
    // Solves |d + v*t| = s*t, the moment when the fielder's running circle touches the ball. With
    // the ball 100 units off, closing at 3 against a runner of 2, the quadratic is 5t² - 600t +
    // 10000 = 0, with roots 20 and 100. The earlier one wins: after 20 ticks both are 40 units
    // from where the fielder began.
    double bx = double(b[0]) / ONE, bz = double(b[1]) / ONE, vx = double(v[0]) / ONE, vz = double(v[1]) / ONE;
    double fx = double(f[0]) / ONE, fz = double(f[1]) / ONE, s = double(speed) / ONE;
    double dx = bx - fx, dz = bz - fz;
    double t = -1;
    if (dx == 0 && dz == 0) {
        t = 0;
    } else {
        double qa = vx * vx + vz * vz - s * s, qb = 2 * (dx * vx + dz * vz), qc = dx * dx + dz * dz;
        // Ball and fielder equally fast leave no square term, and dividing by 2 * qa would blow
        // up, so the linear equation is solved instead. A ball moving away then gives a negative
        // time, which is refused below.
        if (std::fabs(qa) < 1e-12) {
            if (qb != 0) t = -qc / qb;
        } else {
            double disc = qb * qb - 4 * qa * qc;
            if (disc >= 0) {
                double r = std::sqrt(disc), t1 = (-qb - r) / (2 * qa), t2 = (-qb + r) / (2 * qa);
                if (t1 > t2) std::swap(t1, t2);
                // With the roots in order, the first that is not in the past is the earliest
                // meeting. If both are negative, t stays negative and the call fails.
                t = t1 >= 0 ? t1 : t2;
            }
        }
    }
    // The cap of 30000 ticks keeps the 16.16 result inside 32 bits. On failure mx and mz are left
    // untouched, so callers must test for -1 before reading them.
    if (t < 0 || t > 30000) return -1;
    if (mx) *mx = int32_t(std::lround(bx + vx * t));
    if (mz) *mz = int32_t(std::lround(bz + vz * t));
    return int32_t(std::lround(t * ONE));
}

void FIELDER_RankForBall() {
    GameState &g = GameArea;
    const BallState &b = ball();
    int32_t aim[3];
    if (b.airborne) {
        memcpy(aim, b.catchpt, sizeof aim);
        // A recorded wall crossing replaces the catch point only when a wall really stands between
        // that point and homepositions[1]; otherwise the fielders would be ranked for a spot they
        // cannot run to.
        if (b.wallcross[0] | b.wallcross[2]) {
            if (BALL_WallBetween(b.catchpt, g.homepositions[1])) memcpy(aim, b.wallcross, sizeof aim);
        }
    } else {
        for (int32_t k = 0; k < 3; ++k) aim[k] = b.precise[k] >> 16;
        if (b.kind == BALLKIND_BATTED) {
            // A batted ball on the ground is judged 35 ticks further along its present velocity,
            // so the ranking favours fielders ahead of it over those it is leaving behind.
            aim[0] = int32_t((int64_t(b.precise[0]) + 35 * int64_t(b.vel[0])) >> 16);
            aim[2] = int32_t((int64_t(b.precise[2]) + 35 * int64_t(b.vel[2])) >> 16);
        }
    }
    int32_t ticks[9], slots[9];
    for (int32_t slot = 0; slot < 9; ++slot) {
        FieldActor *f = FIELD_Fielder(slot);
        slots[slot] = slot;
        int32_t t = -1;
        // Near a ball on the ground the true meeting time is solved for; further off, in the air,
        // or when no meeting exists, the time to run to the aim point stands in. The result is
        // rounded from 16.16 to whole ticks.
        if (!b.airborne && MOVE_Distance(f->anim.pos, aim) <= 1600) {
            const int64_t bp[2] = {b.precise[0], b.precise[2]}, bv[2] = {b.vel[0], b.vel[2]};
            const int64_t fpos[2] = {f->fixedPos[0], f->fixedPos[2]};
            int32_t r = FIELD_InterceptTime(bp, bv, fpos, runspeed(f), nullptr, nullptr);
            if (r >= 0) t = (r + 0x8000) >> 16;
        }
        if (t < 0) t = ACTOR_TicksToReach(f, aim);
        ticks[slot] = t;
    }
    for (int32_t i = 1; i < 9; ++i)   // insertion sort, quickest first
        for (int32_t j = i; j > 0 && ticks[j] < ticks[j - 1]; --j) {
            // Times and slots are swapped together, or the order would no longer match its times.
            // The strict comparison leaves equal fielders in slot order, so a tie does not flicker
            // from tick to tick.
            std::swap(ticks[j], ticks[j - 1]);
            std::swap(slots[j], slots[j - 1]);
        }
    for (int32_t k = 0; k < 3; ++k) {
        BallReachOrder[k] = numberof(FIELD_Fielder(slots[k]));
        // Clamped because the table holds 16 bits; a plain cast of a longer time would wrap
        // negative and make the slowest man look quickest.
        BallReachTicks[k] = int16_t(ticks[k] > 32767 ? 32767 : ticks[k]);
    }
}

// ---- the catch roll ----

int32_t FIELD_CatchOutcome(int32_t r, int32_t p1, int32_t p2) {
    // The chances are brought to the scale of the roll: a chance of ONE becomes 32767, which no
    // roll up to 32767 can beat. Outcome 0 is held, 1 rebounds, 2 scatters and 3 leaves the ball
    // alone.
    int32_t t1 = FX_Mul(p1, 32767), t2 = FX_Mul(p2, 32767);
    if (r <= t1) return 0;
    if (r <= t2) return 1;
    // Scatter takes the band just above t2, up to about a quarter more. With t2 at 20000, a roll
    // of 24000 scales to 19199 and scatters, while 26000 scales to 20799 and misses altogether.
    // The shift needs a roll of at most 32767.
    if (FX_Mul(r << 16, 0xcccc) >> 16 <= t2) return 2;
    return 3;
}

namespace {

// Sets pastbases once for a batted ball that is not foul and lies in the quarter x <= 0, z >= 0.
// Repeated calls change nothing.
void markfair() {
    BallState &b = ball();
    if (b.kind == BALLKIND_BATTED && !b.foul && !b.pastbases && b.pos[0] <= 0 && b.pos[2] >= 0) b.pastbases = 1;
}

// True when a runner from slots 1 to 3 is live, or when the one in slot 0 is live and has a base
// to run to. Without any such runner, FIELDER_ComputeCatch lets the fielder keep the ball whatever
// the roll.
bool runnersinplay() {
    for (int32_t k = 1; k < 4; ++k)
        if (FIELD_RunnerLive(FIELD_Runner(k))) return true;
    FieldActor *br = FIELD_Runner(0);
    return FIELD_RunnerLive(br) && FIELD_RunnerTarget(br) != FIELD_NOBASE;
}

int32_t lineupindex(const FieldActor *f) { return f->position; }

}  // namespace

// The fielder falls, the ball scatters and any throw is dropped. FIELDER_GrabBall turns away a
// fielder whose reactDelay is not zero, so the 200 keeps him from picking the ball up again at
// once.
void FIELDER_Fumble(FieldActor *f) {
    if (!f) return;
    GameState &g = GameArea;
    markfair();
    BALL_Scatter();
    ACTOR_Fall(f, 4, 1);
    g.throwtarget = g.thrower = 0;
    fp().catchkind = 0;
    fp().fielderror = 2;
    f->reactDelay = 200;
}

// Returns 1 when the ball is held and 0 when it is not. Two chances are built, p1 for holding it
// and p2 for the limit of a mere rebound; each difficulty multiplies them down, then one roll is
// read against both. Mode 1 marks the harder thrown catch of catch kind 1.
int32_t FIELDER_ComputeCatch(FieldActor *f, int32_t mode) {
    GameState &g = GameArea;
    BallState &b = ball();
    FieldPlay &p = fp();
    if (!f) {
        debugprintf(&LibDebugLevel, 1, "bad player pointer in FIELDER_ComputeCatch\n");
        return 0;
    }
    FieldActor *batter = GAME_Actor(g.roles.batter);
    // Two cases skip the roll and always fumble: a fielder with roster id 801, and a ball faster
    // than 0x1f49f while the batter has that id.
    if (FIELDER_RosterId(f) == 801 || (batter && FIELDER_RosterId(batter) == 801 && b.speed > 0x1f49f)) {
        FIELDER_Fumble(f);
        return 0;
    }
    int32_t v = ballspeed();
    int32_t k = FIELDER_Skill(f) * ONE / 255;
    bool batted = b.kind == BALLKIND_BATTED;
    int32_t h = ONE, p1, p2;
    if (batted) {
        // L is the reaction time a batted ball allows before it counts as an ordinary chance: 100
        // ticks at skill 0, 45 at skill 255, and 1.7 times that for the pitcher.
        int32_t L = 100 * ONE - 55 * k;
        if (f == GAME_Actor(g.roles.pitcher)) L = FX_Mul(L, 0x1b333);
        int32_t since = b.sincelaunch * ONE;
        // h climbs from 0 at launch to ONE once L has passed. At skill 255, a ball reaching him
        // after 9 ticks gives 9/45, or 0.2, and scales both chances down to a fifth.
        h = L > 0 && since < L ? int32_t((int64_t(since) << 16) / L) : ONE;
        p1 = FX_Mul(62915 + FX_Mul(2228, k), h);
        // p2 may go well above ONE for a skilled fielder, up to about 1.98. That surplus is what
        // keeps his misses mostly rebounds after the cuts below.
        p2 = FX_Mul(65470 + FX_Mul(64291, k), h);
    } else {
        p1 = 65470 + FX_Mul(66, k);
        p2 = 65470 + FX_Mul(64291, k);
    }
    if (FIELD_CardValue(f, 25) >= 11) {
        p1 = FX_Mul(p1, 62259);
        p2 = FX_Mul(p2, 64880);
    }
    bool diving = (f->flagsB & ACTB_DIVE) != 0, running = moving(f);
    // The three conditions exclude one another and the first wins: a fielder barred from plays
    // gets no p1, a dive costs 15 percent, and running costs 3 percent against a ball faster than
    // V20.
    if (f->flagsB & ACTB_NOPLAYS) {
        p1 = 0;
        p2 = FX_Mul(p2, 655);
    } else if (diving) {
        p1 = FX_Mul(p1, 0xd999);
        p2 = FX_Mul(p2, 0xd999);
    } else if (running && v > V20) {
        p1 = FX_Mul(p1, 0xf851);
        p2 = FX_Mul(p2, 0xf851);
    }
    if (batted && v > V20 && (diving || running)) {
        int32_t from = FIELD_Direction(f->anim.pos, b.launch);
        // Directions have 1024 steps to the turn. Facing the launch point gives a difference of 0
        // and a of 0 after the next line; with his back to it a is 512, and the cut reaches its
        // full 3 percent. A quarter turn costs half of that.
        int32_t a = std::abs(((from - f->anim.facing) & 1023) - 512);
        a = 512 - a;   // 0 facing the ball squarely
        int32_t m = ONE - int32_t(int64_t(1966) * a / 512);
        p1 = FX_Mul(p1, m);
        p2 = FX_Mul(p2, m);
    }
    if (v > V20 && (h < ONE || mode)) {
        // x grows from 0 at 20 units per tick to ONE at 50. At 35 it is 0.5, so gf is 0.99 - 0.245
        // = 0.745, times h. A batted ball with too little reaction time is thus cut by h a second
        // time.
        int32_t x = int32_t((int64_t(v - V20) << 16) / (30 * ONE));
        if (x > ONE) x = ONE;
        int32_t gf = FX_Mul(64880 - FX_Mul(32113, x), h);
        p1 = FX_Mul(p1, gf);
        if (mode) p1 = FX_Mul(p1, 62259);
        else p2 = FX_Mul(p2, gf);
    }
    // A slow ball wipes out every cut made above, which is why this must come after them.
    if (v < V20) p1 = p2 = ONE;
    int32_t outcome = FIELD_CatchOutcome(int32_t(RAND_Get()), p1, p2);
    // A forced outcome replaces the roll once and is then cleared, so it cannot leak into the next
    // catch. The roll is drawn either way.
    if (p.forcedoutcome == 11) outcome = 1;
    else if (p.forcedoutcome == 12) outcome = 2;
    p.forcedoutcome = 0;
    p.fielderror = 0;
    // At difficulty 0 or 1, a fielder under a controller holds every chance he had time for.
    // Standing after the forced outcome, this overrides it too.
    if (f->controller && BALL_Difficulty() <= 1 && h >= ONE) outcome = 0;
    FieldActor *target = GAME_Actor(g.throwtarget), *thrower = GAME_Actor(g.thrower);
    // A fielder barred from plays never gets the ball, not even a slow one. Leaving here also
    // means the ball is neither rebounded nor scattered; only the throw is dropped.
    if (f->flagsB & ACTB_NOPLAYS) {
        g.throwtarget = g.thrower = 0;
        p.catchkind = 0;
        return 0;
    }
    bool errors = FIELD_ErrorsOn();
    // Switching errors off saves only the catches with full reaction time. With h below ONE the
    // ball can still get away, though no error is set below.
    if (outcome == 0 || (!errors && h >= ONE) || !runnersinplay()) {
        if (!(diving && b.airborne) && !(target && thrower)) SOUND_CueBall46();
        if (batted && !b.airborne) SOUND_OnFielderCatchC();   // a batted ball fielded off the ground
        BALL_Stop(1);
        // During a throw the ball goes to the throw's target, who may not be f, and the thrower's
        // controller moves with it. Without this the person would lose control as the ball changes
        // hands.
        if (target && thrower) {
            BALL_GiveTo(target);
            ACTOR_AddToChain(target, nullptr, 0);
            target->controller = thrower->controller;
            TAG_ForceCheck(target);
        }
        return 1;
    }
    if (target && thrower) target->controller = thrower->controller;
    if (outcome == 1 && batted && b.airborne && h < ONE) {
        // The shifts by 8 shrink the components before they are squared and restore the scale
        // afterwards.
        int32_t hs = length2d(b.vel[0] >> 8, b.vel[2] >> 8) << 8;
        if (RATING_HardHitChance(f, hs)) {
            FIELDER_Fumble(f);
            return 0;
        }
    }
    if (outcome == 1) BALL_Rebound();
    else if (outcome == 2) BALL_Scatter();
    markfair();
    if (errors && (outcome == 1 || outcome == 2)) {
        SOUND_OnFielderCatchA();   // the crowd sees the error
        ACTOR_SetReactDelay(f);
        int32_t c = f->reactDelay;
        // The wait becomes a random value from half of it up to just under the whole: 20 gives 10
        // to 19. The test for more than 1 keeps the remainder from dividing by zero.
        if (c > 1) f->reactDelay = uint8_t(c / 2 + int32_t(RAND_Get()) % (c / 2));
        uint8_t kind = GameArea.status.battedkind;
        // A batted ball met before the reaction time ran out leaves fielderror at 0, so nobody is
        // blamed for it. Later tests overwrite earlier ones: an airborne ball of kind 1 or 4 ends
        // as 1 even when it scattered.
        if (!batted) p.fielderror = 4;
        else if (h >= ONE) {
            if (outcome == 2) p.fielderror = 3;
            if (b.airborne && (kind == 1 || kind == 4)) p.fielderror = 1;
            else if (kind == 2 && outcome == 2) p.fielderror = 2;
        }
    }
    g.throwtarget = g.thrower = 0;
    p.catchkind = 0;
    return 0;
}

// ---- taking the ball ----

int32_t FIELDER_CatchKind(const FieldActor *f, int32_t h) {
    if (!f) return 4;
    if (moving(f)) return 4;
    int32_t k = 4;
    // The ready stance is tested last and overrides standing. A ball at height 120 gives kind 4 to
    // a standing fielder but kind 8 to a ready one. A moving or null fielder gets 4.
    if (f->action & FACT_STANDING) k = h >= 144 ? 5 : h <= 64 ? 3 : 4;
    if (f->action & FACT_READY) k = h >= 112 ? 8 : h <= 48 ? 6 : 7;
    return k;
}

int32_t FIELDER_GrabReach(const FieldActor *f) {
    if (FIELDER_RosterId(f) == 808) return 240;
    static constexpr int32_t Factor[3] = {0x11999, 0x10000, 0xcccc};
    int32_t level = f ? BALL_ControlSkill(ACTOR_Side(f)) : 1;
    // The base reach of 64 units is scaled by 1.1, 1.0 or 0.8 through the side's control setting,
    // giving about 70, 64 or 51.
    return FX_Mul(64, BALL_Setting3(Factor, level));
}

namespace {

void takingmotion(FieldActor *f) {
    BallState &b = ball();
    if (f->anim.animFlags & ANIMF_FROZEN) return;
    int32_t y = b.pos[1];
    if (moving(f)) {
        int32_t seq;
        MOVE_Clear(f);
        if (y > 80) seq = 0x50;
        else if (y >= 64) seq = 0x2f;
        else seq = b.speed < 0x258bf && f->wayIndex < f->wayCount ? 0x4e : 0x4f;
        ANIM_Play(&f->anim, seq, ANIM_KEEPFACING, 0);
        f->action = seq == 0x2f ? FACT_STANDING : FACT_TAKING;
        if (seq != 0x2f) ANIM_SetLook(f, 12);
    } else {
        int32_t facing = FIELD_Direction(f->anim.pos, b.launch);
        int32_t hx = std::abs(b.vel[0]), hz = std::abs(b.vel[2]);
        int32_t seq;
        // A ball below 80 and under 5 units per tick on both ground axes is simply picked up.
        // Otherwise the height and stance choose the catch timer, so the kind must be read before
        // action is overwritten below.
        if (y < 80 && hx < 5 * ONE && hz < 5 * ONE) seq = 0x40;
        else {
            const CatchTimer *c = FIELD_CatchTimer(FIELDER_CatchKind(f, y));
            seq = c ? int32_t(c->seq) : 0x40;
        }
        MOVE_Clear(f);
        ANIM_Play(&f->anim, seq, facing, 0);
        f->action = FACT_CATCHING;
        ANIM_SetLook(f, 12);
    }
    ACTION_SetFor(f, CB_FIELD_FACETARGET, 0);
}

}  // namespace

void FIELDER_FaceTargetBase(FieldActor *f) {
    if (!f) return;
    int32_t t = fp().targetbase;
    // Only targets up to 4 have a spot on the field; for a higher value he stands as he faces.
    const int32_t *spot = t <= 4 ? ACTOR_BaseSpot(t) : nullptr;
    FIELDER_Stand(f, spot ? FIELD_Direction(f->anim.pos, spot) : ANIM_KEEPFACING);
}

void FIELDER_GrabBall(FieldActor *f) {
    GameState &g = GameArea;
    BallState &b = ball();
    FieldPlay &p = fp();
    if (!f) {
        debugprintf(&LibDebugLevel, 1, "bad player pointer in FIELDER_GrabBall\n");
        return;
    }
    // A fielder still waiting out his delay, or a ball that is over the wall or not active, ends
    // the attempt before anything is changed.
    if (!b.active || f->reactDelay || b.overwall) return;
    int32_t reach = FIELDER_GrabReach(f);
    int32_t height = b.pos[1];
    // The window for a touch is a height from 0 to 127, and each posture shifts it by lowering the
    // ball's height. In motion 0x44 a ball between 64 and 191 can be reached.
    if (f->anim.seq == 0x44) height -= 64;
    if (f->flagsB & ACTB_DIVE) {
        // The first 13 frames of the dive cannot catch. After them the window hangs on joint 8:
        // the ball must be below it by at most 128 units.
        if (f->anim.seq == 0x4a && f->anim.frame < 13) return;
        int32_t glove[3];
        if (ANIM_JointPos(&f->anim, 8, glove)) height -= glove[1] - 128;
        if (FIELDER_RosterId(f) == 814) reach = 160;
    }
    if ((f->action & FACT_WALLSETUP) && f->anim.frame >= f->catchFirst && f->anim.frame <= f->catchLast)
        height -= 128;
    int32_t dx = std::abs(b.pos[0] - f->anim.pos[0]), dz = std::abs(b.pos[2] - f->anim.pos[2]);
    if (dx < reach && dz < reach && height >= 0 && height < 128) {
        p.countedinplay = 1;
        // Read before the roll, because both the hit and the miss below must judge the ball as it
        // arrived.
        bool air = b.airborne != 0;
        if (!FIELDER_ComputeCatch(f, 0)) {
            if (air && FIELD_ErrorsOn()) {
                p.pendingerror = 1;
                p.pendingindex = uint8_t(lineupindex(f));
            } else if (p.fielderror != 4) {
                // After a failed try at a ball on the ground, only error 4 survives; any other
                // code is cleared here.
                p.fielderror = 0;
            }
            return;
        }
        ACTOR_AddToChain(f, nullptr, 0);
        SOUND_OnFielderGrab();
        // The first fielder to handle a batted ball is named.
        const int16_t *chain = g.actorplay.chain;
        // The fielder was added to the chain just above, so a chain holding one entry with his
        // position means nobody touched the ball before him.
        if (!g.status.contest && b.kind == BALLKIND_BATTED && !b.foul && chain[0] != -1 && chain[1] == -1 &&
            (chain[0] & 0xFF) == f->position) {
            PBP_SetPriority(19);
            PBP_SayBattedBall(1, FIELDER_RosterId(f));
        }
        if (air) {
            p.claimed = 0;
            b.airborne = 0;
            if (moving(f) && !(f->anim.animFlags & ANIMF_FROZEN)) {
                ANIM_SetLook(f, 12);
                MOVE_Clear(f);
                ANIM_Play(&f->anim, 0x4f, ANIM_KEEPFACING, 0);
                f->action = FACT_TAKING;
            }
            FieldActor *batter = GAME_Actor(g.roles.batter);
            if (batter && b.kind == BALLKIND_BATTED) {   // fair or foul, a catch in the air is an out
                FIELD_PutOut(batter);
                ACTOR_AddToChain(f, batter, CHAIN_FORCEAT);
                STATS_AddBatting(f, nullptr, 21);
                // A different fielder recorded in prethrower, if he is still in the field, is
                // credited beside the one who made the catch.
                FieldActor *assist = GAME_Actor(g.prethrower);
                if (assist && assist != f && ACTOR_Fielding(assist)) STATS_AddBatting(assist, nullptr, 22);
            }
            p.flycaught = 1;
            f->flagsB |= ACTB_CAUGHT;
            // A catch in the air wipes out an error left pending by a failed attempt before it.
            p.pendingerror = 0;
            SOUND_OnFielderCatchB();
        }
        p.claimed = 0;
        BALL_GiveTo(f);
        TAG_ForceCheck(f);
        Services.inputattachfielding(f);
        if (b.foul) b.pastbases = 0;
        else markfair();
        FIELD_ChooseThrowBase();
        takingmotion(f);
        return;
    }
    // Under a fly ball: wait for it, then reach up for it.
    if (b.airborne && MOVE_Distance(f->anim.pos, b.catchpt) <= 15 && !(f->anim.animFlags & ANIMF_FROZEN) &&
        !moving(f)) {
        int32_t left = b.countdown;
        if (f->anim.seq != 0x43 && f->anim.seq != 0x42 && f->anim.seq != 0x46 && f->anim.seq != 0x40)
            FIELDER_StandFacingBall(f);
        if (left > 102) return;
        int64_t vy = b.vel[1], y = b.precise[1];
        // Height when the countdown ends, from y + v*t + g*t²/2 in 64 bits, since the products
        // outgrow 32. It tells a catch at the waist from one overhead before the ball is there.
        int64_t at = y + vy * left + int64_t(BALL_GRAVITYTICK) * left * left / 2;
        int32_t facing = FIELD_Direction(f->anim.pos, b.launch);
        uint8_t kind = GameArea.status.battedkind;
        int32_t seq = -1;
        if ((at >> 16) < 64 && kind != 1 && kind != 4) {
            // A low ball gets its motion in the last 11 ticks. A high one passes through stages:
            // 0x43 from 102 to 95 ticks, nothing new until 29, then 0x42, and 0x46 from 23 down.
            if (left <= 11) seq = 0x40;
            else if (left <= 17) ANIM_SetLook(f, 12);
        } else if (left >= 95) seq = 0x43;
        else if (left >= 24 && left <= 29) seq = 0x42;
        else if (left <= 23) seq = 0x46;
        // The same stage holds for several ticks, and without the check on seq the motion would
        // start again on each one.
        if (seq >= 0 && f->anim.seq != seq) {
            ANIM_Play(&f->anim, seq, facing, 0);
            f->action = FACT_CATCHING;
            ANIM_SetLook(f, 12);
        }
    }
}

void FIELD_TryGrabAll() {
    for (int32_t slot = 0; slot < 9; ++slot) {
        FieldActor *f = FIELD_Fielder(slot);
        if (!ACTOR_Active(f)) continue;
        if (!(f->flagsB & ACTB_THROWREADY)) f->anim.lookFlags &= uint8_t(~7);
        else ANIM_SetLook(f, 12);
        // Checked for every slot, so the first fielder in slot order to take the ball ends the
        // round and no second one can roll for it.
        if (FIELD_Holder()) return;
        FIELDER_GrabBall(f);
    }
}

// ---- catching a throw ----

void FIELDER_CatchThrow() {
    GameState &g = GameArea;
    BallState &b = ball();
    FieldPlay &p = fp();
    FieldActor *target = GAME_Actor(g.throwtarget), *thrower = GAME_Actor(g.thrower);
    if (FIELD_Holder() || !b.active || !target || b.kind != BALLKIND_LOOSE) return;
    int32_t arrival = b.countdown;
    if (p.catchkind == 0) {
        int32_t k = FIELDER_CatchKind(target, b.catchpt[1]);
        if (GameArea.timing.pitch.live && thrower == GAME_Actor(g.roles.catcher) && b.catchpt[1] < 32) {
            k = 6;
        } else if (thrower && MOVE_Distance(thrower->anim.pos, target->anim.pos) > 320) {
            int32_t base = FIELDER_BaseAtSpot(target);
            FieldActor *r = base != FIELD_NOBASE ? FIELD_RunnerNextUnsafe(base) : nullptr;
            bool forced = r && (r->flagsA & ACTA_FORCED);
            // throwquality must be read here, as it is reset further down. For a throw longer than
            // 320, quality 2 gives kind 1 when the runner is forced and 3 when he is not.
            if (g.timing.pitch.throwquality == 2) k = forced ? 1 : 3;
            else if (forced) k = 2;
        }
        const CatchTimer *c = FIELD_CatchTimer(k);
        int32_t t1 = c ? c->time1 : 8;
        if (arrival > t1) return;
        uint8_t &q = g.timing.pitch.throwquality;
        if (q == 2) q = 0;
        else if (q) {
            q = 0;
            p.fielderror = 4;
            return;
        }
        if (!moving(target) && !(target->anim.animFlags & ANIMF_FROZEN)) {
            int32_t facing = thrower ? FIELD_Direction(target->anim.pos, thrower->anim.pos) : ANIM_KEEPFACING;
            // A motion begun late starts partway in, so that the catching frame still meets the
            // ball: with time1 at 12 and 9 ticks left, it starts at 3.
            int32_t start = t1 - arrival;
            ANIM_Play(&target->anim, c ? int32_t(c->seq) : 0x45, facing, start < 0 ? 0 : start);
            target->action = FACT_CATCHING;
            p.catchkind = uint8_t(k);
        } else if (moving(target) && target->moveTicks < arrival &&
                   MOVE_Distance(target->anim.pos, b.pos) <= 64) {
            p.catchkind = 14;
        } else if (moving(target)) {
            p.catchkind = 14;   // he takes it on the run where it meets him
        }
        return;
    }
    bool tryit = false;
    if (p.catchkind == 14) {
        int32_t dx = std::abs(b.pos[0] - target->anim.pos[0]), dz = std::abs(b.pos[2] - target->anim.pos[2]);
        tryit = dx < FIELDER_GrabReach(target) && dz < FIELDER_GrabReach(target) && b.pos[1] < 128;
    } else {
        const CatchTimer *c = FIELD_CatchTimer(p.catchkind);
        // The frame alone decides here, without a distance test, because the start was timed to
        // the ball. If some other motion has replaced the catch, the ball must be within 64 units
        // instead.
        tryit = c && target->anim.seq == int32_t(c->seq) && target->anim.frame >= c->frame1;
        if (!tryit && c && target->anim.seq != int32_t(c->seq)) {
            int32_t dx = std::abs(b.pos[0] - target->anim.pos[0]), dz = std::abs(b.pos[2] - target->anim.pos[2]);
            tryit = dx < 64 && dz < 64;
        }
    }
    if (!tryit) return;
    int32_t mode = p.catchkind == 1 ? 1 : 0;
    if (!FIELDER_ComputeCatch(target, mode)) {
        if (!GameArea.status.contest) PBP_SetPriority(19);
        // Back to 0, so that a leftover kind cannot skip the waiting stage of the next throw.
        p.catchkind = 0;
        return;
    }
    p.catchkind = 0;
    g.thrower = 0;
    FIELD_ChooseThrowBase();
}
