// Team play on a live ball: each fielder's catch point on the predicted
// path, the ranking of the chasers, the jobs (chase, relay, cover, back up)
// with their priorities and who takes them, the jobs carried out each
// tick, the covers for a steal, how fast the defence can get the ball to
// each base (the runners read it), where a ball leaves the infield,
// collisions between two fielders, and the home-run trot.
#include <cstdlib>
#include <cstring>

#include "audio/gamesound.h"
#include "ballgame/actors.h"
#include "ballgame/actorsvc.h"
#include "ballgame/ball.h"
#include "ballgame/fielding.h"
#include "ballgame/gamestate.h"
#include "ballgame/movement.h"
#include "ballgame/playstate.h"
#include "ballgame/random.h"
#include "ballgame/services.h"
#include "ballgame/walls.h"
#include "cmn/fixmath.h"
#include "data/nvram.h"
#include "motion/anim.h"

namespace {

FieldPlay &fp() { return GameArea.field; }
BallState &ball() { return GameArea.ball; }
// A move that is flagged active but has already arrived doesn't count, so callers are free to
// order a new one.
bool moving(const FieldActor *a) { return (a->moveFlags & MOVEF_ACTIVE) && !MOVE_Arrived(a); }
// Numbers run from 1 to 20; 0 or anything beyond gives null, which callers must test.
FieldActor *actorat(uint8_t n) { return n >= 1 && n <= 20 ? &GameArea.actors[n - 1] : nullptr; }
bool outfielder(int32_t slot) { return slot >= 6 && slot <= 8; }
bool inplaystate() { return GameArea.playstate == PS_BALLINPLAY; }
bool fieldassist() { return (GameSetupBlock.options & 3) != 0; }
bool autofield() { return (GameSetupBlock.options & 3) == 2; }

// Drops the 16 fraction bits of a path sample. The shift rounds down, so -1.5 becomes -2.
void whole(const int32_t p[3], int32_t out[3]) {
    for (int32_t k = 0; k < 3; ++k) out[k] = p[k] >> 16;
}

// The chase ranking, one per logic tick.
ChaseEntry Chase[9];
bool ChasePointMade[9];   // the catch points are searched only for the entries asked for
uint32_t ChaseClock = 0xFFFFFFFF;
bool ChaseStale = true;

// A fielder's running ticks for distances along one search: his speed and
// the rest of a frozen motion are looked up once, not at every sample.
struct Runner {
    FieldActor *f;
    int32_t speed, frozenleft;
    bool dives;
};

Runner runnerof(FieldActor *f) {
    // flagsB is put back after the speed lookup, so that merely estimating a run leaves no mark on
    // the fielder.
    uint32_t keep = f->flagsB;
    int32_t s = ACTOR_RunSpeed(f);
    f->flagsB = keep;
    int32_t left = (f->anim.animFlags & ANIMF_FROZEN) ? ANIM_TimeLeft(&f->anim) : 0;
    // The floor of 1 keeps ticksto from dividing by zero.
    return Runner{f, s > 0 ? s : 1, left, FIELDER_CanDive(f) != 0};
}

// Speed carries 16 fraction bits: 300 units at 0x30000 take 100 ticks. A frozen motion's remaining
// time is added only to runs longer than 4 ticks, and a workable dive replaces the running time
// altogether.
int32_t ticksto(const Runner &r, const int32_t p[3], int32_t k) {
    int32_t d = MOVE_Distance(r.f->anim.pos, p);
    // 100000 marks a point too far away to consider; the search in FIELDER_CatchPointOnPath tests
    // for this exact value.
    if (d > 8000) return 100000;
    int32_t t = int32_t((int64_t(d) << 16) / r.speed);
    if (t > 4) t += r.frozenleft;
    int32_t dive = r.dives ? FIELDER_DiveTiming(r.f, p, d, k) : 0;
    return dive ? dive : t;
}

}  // namespace

// Finds about the first path sample the fielder can reach in time, writes it to out and returns
// his ticks, including any reaction delay left. A is taken off that delay; B is leeway that lets
// him be up to B ticks late. The path holds one sample a tick, so index i and time k move
// together.
int32_t FIELDER_CatchPointOnPath(FieldActor *f, int32_t out[3], int32_t A, int32_t B) {
    const BallState &b = ball();
    int32_t d = f->reactDelay - A;
    if (d < 0) d = 0;
    // i is the ball's place on the path now and k the ticks until it reaches sample i. If the path
    // begins later, say at 8 with 5 ticks gone, i becomes 0 and k becomes 3.
    int32_t i = b.sincelaunch - b.pathbase, k = 0;
    if (i < 0) {
        k = -i;
        i = 0;
    }
    auto sample = [&](int32_t n, int32_t p[3]) { whole(b.path[n], p); };
    int32_t p[3];
    if (i >= BALL_PATH) {
        // The ball has gone past the end of its path (it lies where it came
        // to rest): the path's last point.
        whole(b.path[BALL_PATH - 1], out);
        out[1] = 0;
        return d + ACTOR_TicksToReach(f, out);
    }
    const Runner run = runnerof(f);
    auto intime = [&](int32_t n, int32_t kk, int32_t *t) {
        sample(n, p);
        *t = ticksto(run, p, kk);
        // The leeway counts in this test only; the time returned at the end leaves B out.
        return *t + d - B <= kk;
    };
    int32_t s = 1, t = 0;
    // Strides of 1, 2, 4 and so on up to 32 run forward until a sample is in time, which saves
    // testing every one.
    while (!intime(i, k, &t)) {
        i += s;
        k += s;
        if (s < 32) s *= 2;
        if (i >= BALL_PATH) {
            // The rest point: where the path comes to an end.
            whole(b.path[BALL_PATH - 1], out);
            out[1] = 0;
            return d + ACTOR_TicksToReach(f, out);
        }
    }
    // Halving steps then walk back. If sample 10 is the first in time, the strides test 0, 1, 3, 7
    // and 15, and the way back tries 7, 11, 9 and 10 and stays on 10.
    while (s > 1) {
        int32_t h = s / 2;
        s = h;
        // A step that would leave the front of the path is skipped, and the next smaller one is
        // tried.
        if (i - h < 0) continue;
        i -= h;
        k -= h;
        int32_t tt;
        if (intime(i, k, &tt) || tt == 100000) {
            t = tt;
            continue;
        }
        i += h;
        k += h;
    }
    // The last probe may have been a rejected sample, so the time is worked out again for the one
    // settled on.
    intime(i, k, &t);
    sample(i, out);
    return d + t;
}

void FIELD_MarkChaseStale() { ChaseStale = true; }
FieldActor *FIELD_Chaser() { return GAME_Actor(GameArea.picked[0]); }
FieldActor *FIELD_RelayMan() { return GAME_Actor(GameArea.picked[1]); }

// The ranking is rebuilt once the clock has moved or FIELD_MarkChaseStale was called. The pointer
// returned is to the shared table, which the next rebuild reorders in place.
const ChaseEntry *FIELD_RankChasers() {
    if (!ChaseStale && ChaseClock == GameArea.timing.clock) return Chase;
    FieldActor *chaser = FIELD_Chaser();
    for (int32_t slot = 0; slot < 9; ++slot) {
        FieldActor *f = FIELD_Fielder(slot);
        ChaseEntry &e = Chase[slot];
        e.slot = slot;
        // The current chaser gets 10 ticks more leeway than the others, so he can be credited with
        // an earlier catch point and the job doesn't flip between two near-equal fielders.
        e.ticks = FIELDER_CatchPointOnPath(f, e.point, 10, f == chaser ? 17 : 7);
        ChasePointMade[slot] = false;
    }
    // Only a strictly smaller time moves up, so equal times stay in slot order.
    for (int32_t i = 1; i < 9; ++i)
        for (int32_t j = i; j > 0 && Chase[j].ticks < Chase[j - 1].ticks; --j) std::swap(Chase[j], Chase[j - 1]);
    ChaseStale = false;
    ChaseClock = GameArea.timing.clock;
    return Chase;
}

// k is a place in the ranking, not a slot. Ranking used lenient points; the first request for an
// entry replaces its point with one searched without leeway, while its ticks stay as ranked.
// Outside 0 to 8 the result is null.
const int32_t *FIELD_ChasePoint(int32_t k) {
    if (k < 0 || k >= 9) return nullptr;
    FIELD_RankChasers();
    if (!ChasePointMade[k]) {
        FIELDER_CatchPointOnPath(FIELD_Fielder(Chase[k].slot), Chase[k].point, 0, 0);
        ChasePointMade[k] = true;
    }
    return Chase[k].point;
}

// Fills pr by job and order with the jobs from highest to lowest priority, and returns whether
// there is no runner to play on. In that case covers and backups all stay at 0. With only a batter
// running and a man on first, covers of first and second get 80, those of third and home 10.
int32_t FIELD_JobPriorities(int32_t pr[JOB_COUNT], int32_t order[JOB_COUNT]) {
    for (int32_t j = 0; j < JOB_COUNT; ++j) pr[j] = 0;
    bool play = inplaystate();
    pr[JOB_CHASE] = play ? 100 : 0;
    pr[JOB_RELAY] = play ? 55 : 0;
    int32_t norunner = 1;
    for (int32_t k = 0; k < 4; ++k)
        if (FIELD_RunnerLive(FIELD_Runner(k))) norunner = 0;
    if (fp().noplay) norunner = 1;
    if (!norunner) {
        // Backups get their higher values only while some runner is off his base.
        bool off = false;
        for (int32_t b = 0; b <= 3; ++b) {
            FieldActor *r = nullptr;
            if (b == 0) {
                FieldActor *br = FIELD_Runner(0);
                if (GameArea.status.battedkind && FIELD_RunnerLive(br) && br->standBase == 0) r = br;
            } else {
                r = FIELD_RunnerOnBase(b);
            }
            if (r && !ACTOR_AtBase(r, r->anim.pos, b)) off = true;
        }
        if (FIELD_RunnerOnBase(3)) {
            pr[JOB_COVER + 0] = 80;
            pr[JOB_BACKUP + 0] = off ? 30 : 0;
        } else {
            pr[JOB_COVER + 0] = 10;
        }
        for (int32_t b = 1; b <= 3; ++b) {
            // A runner on the base before can come to this one, so it needs its cover at 80. For
            // first base that runner is the batter while his standBase is still 0.
            FieldActor *before = b == 1 ? nullptr : FIELD_RunnerOnBase(b - 1);
            if (b == 1) {
                FieldActor *br = FIELD_Runner(0);
                if (FIELD_RunnerLive(br) && br->standBase == 0) before = br;
            }
            if (before) {
                pr[JOB_COVER + b] = 80;
                pr[JOB_BACKUP + b] = off ? 30 : 0;
            } else if (FIELD_RunnerOnBase(b)) {
                // 56 sits just above the relay's 55, so this cover is filled before the relay. It
                // also clears the limit of 55 below which FIELD_AssignJobs takes natural covers
                // only.
                pr[JOB_COVER + b] = 56;
                pr[JOB_BACKUP + b] = off ? 1 : 0;
            } else {
                pr[JOB_COVER + b] = 10;
            }
        }
    }
    for (int32_t j = 0; j < JOB_COUNT; ++j) order[j] = j;
    // Equal priorities keep the order of their job numbers, so ties come out the same way each
    // time.
    for (int32_t i = 1; i < JOB_COUNT; ++i)
        for (int32_t j = i; j > 0 && pr[order[j]] > pr[order[j - 1]]; --j) std::swap(order[j], order[j - 1]);
    return norunner;
}

// Ranks all nine fielders for one base by bonus minus running ticks, best first. At first base a
// pitcher 42 ticks away scores 12 - 42 = -30 and beats a first baseman 40 ticks away at 8 - 40 =
// -32.
void FIELD_RankCoversForBase(int32_t base, int32_t slots[9], int32_t ticks[9]) {
    static constexpr int32_t Bonus[4][6] = {
        {8, 4, 0, 0, 0, 0}, {0, 12, 8, -4, 0, 0}, {0, 2, 0, 8, 4, 0}, {0, 6, 0, 0, 4, 8},
    };
    // Slots 0 catcher, 1 pitcher, 2 first, 3 second, 4 shortstop, 5 third.
    int32_t score[9];
    const int32_t *spot = ACTOR_BaseSpot(base);
    FieldActor *holder = FIELD_Holder();
    for (int32_t slot = 0; slot < 9; ++slot) {
        FieldActor *f = FIELD_Fielder(slot);
        slots[slot] = slot;
        ticks[slot] = ACTOR_TicksToReach(f, spot);
        int32_t col = slot == 4 ? 4 : slot == 5 ? 5 : slot;
        int32_t bonus = slot < 6 ? Bonus[base][col] : 0;
        int32_t s = bonus - ticks[slot];
        // The 6 points for the present cover stop two close candidates from swapping the base back
        // and forth.
        if (GAME_Actor(GameArea.cover[base]) == f) s += 6;
        // A fielder under a player's control is marked down, less so if he has the ball. Any other
        // holder gains 30 when the next runner is forced, since he can make the out by stepping on
        // the base.
        if (f->controller) s -= f == holder ? 15 : 30;
        else if (f == holder) {
            FieldActor *r = FIELD_RunnerNextUnsafe(base);
            if (r && (r->flagsA & ACTA_FORCED)) s += 30;
        }
        score[slot] = s;
    }
    for (int32_t i = 1; i < 9; ++i)
        for (int32_t j = i; j > 0 && score[j] > score[j - 1]; --j) {
            // The three arrays are swapped together, so ticks[k] still belongs to slots[k] when
            // the caller reads them.
            std::swap(score[j], score[j - 1]);
            std::swap(slots[j], slots[j - 1]);
            std::swap(ticks[j], ticks[j - 1]);
        }
}

void FIELD_NearestFielders(const int32_t point[3], int32_t n, FieldActor **out) {
    int32_t d[9], s[9];
    for (int32_t slot = 0; slot < 9; ++slot) {
        s[slot] = slot;
        d[slot] = MOVE_Distance(FIELD_Fielder(slot)->anim.pos, point);
    }
    for (int32_t i = 1; i < 9; ++i)
        for (int32_t j = i; j > 0 && d[j] < d[j - 1]; --j) {
            std::swap(d[j], d[j - 1]);
            std::swap(s[j], s[j - 1]);
        }
    // out needs room for n entries, but no more than nine are ever written.
    for (int32_t k = 0; k < n && k < 9; ++k) out[k] = FIELD_Fielder(s[k]);
}

namespace {

// Home belongs to the catcher alone; the other bases accept their nearby infielders and any
// outfielder.
bool naturalcover(int32_t base, int32_t slot) {
    switch (base) {
    case 0: return slot == 0;
    case 1: return slot == 2 || slot == 1 || outfielder(slot);
    case 2: return slot == 3 || slot == 4 || outfielder(slot);
    case 3: return slot == 5 || slot == 4 || outfielder(slot);
    default: return false;
    }
}

}  // namespace

// Hands out jobs in priority order, at most one to a fielder, so a man taken for an urgent job is
// gone for later ones. Mode 0 deals with every kind; any other mode fills only the covers and
// leaves picked, catchpt and relaypt untouched.
void FIELD_AssignJobs(const int32_t pr[JOB_COUNT], const int32_t order[JOB_COUNT], int32_t mode, int32_t job[9],
                      int32_t catchpt[3], int32_t relaypt[3]) {
    GameState &g = GameArea;
    FieldPlay &p = fp();
    const BallState &b = ball();
    for (int32_t s = 0; s < 9; ++s) job[s] = JOB_NONE;
    bool late = false;
    int32_t chaserslot = -1;
    FieldActor *holder = FIELD_Holder();
    for (int32_t n = 0; n < JOB_COUNT; ++n) {
        int32_t j = order[n];
        if (pr[j] == 0 || j == JOB_NONE) continue;
        if (j == JOB_CHASE && mode == 0) {
            const ChaseEntry *c = FIELD_RankChasers();
            // landing is the ticks until a ball in the air comes down, and 0 for one on the
            // ground.
            int32_t landing = b.airborne ? b.countdown : 0;
            int32_t pick = -1;
            bool deepof = false;
            if (b.airborne) {
                for (int32_t k = 0; k < 9 && pick < 0; ++k) {
                    // For a ball in the air a controlled fielder other than the pitcher comes
                    // first, even if he is up to 35 ticks late.
                    FieldActor *f = FIELD_Fielder(c[k].slot);
                    if (job[c[k].slot] == JOB_NONE && f->controller && c[k].slot != 1 && c[k].ticks <= landing + 35)
                        pick = k;
                }
                // On a deep ball an outfielder who gets there by the landing is preferred to a
                // faster-ranked infielder.
                if (pick < 0 && b.distance > 2160)
                    for (int32_t k = 0; k < 9 && pick < 0; ++k)
                        if (job[c[k].slot] == JOB_NONE && outfielder(c[k].slot) && c[k].ticks <= landing) {
                            pick = k;
                            deepof = true;
                        }
            }
            for (int32_t k = 0; k < 9 && pick < 0; ++k)
                if (job[c[k].slot] == JOB_NONE) pick = k;
            if (pick < 0) continue;
            chaserslot = c[pick].slot;
            job[chaserslot] = JOB_CHASE;
            memcpy(catchpt, FIELD_ChasePoint(pick), 3 * sizeof(int32_t));
            FieldActor *f = FIELD_Fielder(chaserslot);
            g.picked[0] = GAME_ActorOffset(f);
            // late lets the relay below go out even on a short ball. On the ground landing is 0,
            // so a chase of 0 ticks or more counts as late.
            late = c[pick].ticks > landing - 15;
            if (b.airborne) {
                int32_t need = deepof ? 61 : 81;
                // With 50 ticks to landing, 40 flown and the chaser needing 55, 50 >= 45 and 90 >=
                // 81 hold, so the catch is claimed. A deep outfielder needs a whole flight of only
                // 61.
                p.claimed = landing >= c[pick].ticks - 10 && landing + b.sincelaunch >= need ? 1 : 0;
            }
            if (!holder) ANIM_SetLook(f, 12);
        } else if (j == JOB_RELAY && mode == 0) {
            // The relay builds on the chase's slot and catch point, so it depends on the chase
            // being dealt with first; its 100 against 55 sees to that.
            if (!(b.distance > 2240 || late) || chaserslot < 0) continue;
            const ChaseEntry *c = FIELD_RankChasers();
            for (int32_t k = 0; k < 9; ++k) {
                if (job[c[k].slot] != JOB_NONE || !outfielder(c[k].slot)) continue;
                job[c[k].slot] = JOB_RELAY;
                const int32_t home[3] = {0, 0, 0};
                int32_t d = MOVE_Distance(home, catchpt);
                // At home plate there is no direction to extend and d would divide by zero. 339 on
                // each axis makes the same distance of about 480 along the diagonal.
                if (d == 0) {
                    relaypt[0] = catchpt[0] - 339;
                    relaypt[2] = catchpt[2] + 339;
                } else {   // 480 farther out on the line from home plate
                    // With a catch point of x -1200, z 1600 and d 2000, the additions are -288 and
                    // 384, giving a relay point of -1488, 1984.
                    relaypt[0] = catchpt[0] + int32_t(int64_t(catchpt[0]) * 480 / d);
                    relaypt[2] = catchpt[2] + int32_t(int64_t(catchpt[2]) * 480 / d);
                }
                relaypt[1] = 0;
                g.picked[1] = GAME_ActorOffset(FIELD_Fielder(c[k].slot));
                break;
            }
        } else if (j >= JOB_COVER && j < JOB_COVER + 4) {
            int32_t base = j - JOB_COVER, slots[9], ticks[9];
            FIELD_RankCoversForBase(base, slots, ticks);
            for (int32_t k = 0; k < 9; ++k) {
                FieldActor *f = FIELD_Fielder(slots[k]);
                if (job[slots[k]] != JOB_NONE) continue;
                // A holder more than 34 ticks away isn't sent to cover, and the next in the
                // ranking is tried.
                if (f == holder && ticks[k] > 34) continue;
                if (pr[j] <= 55 && !naturalcover(base, slots[k])) continue;
                job[slots[k]] = j;
                break;
            }
        } else if (j >= JOB_BACKUP + 1 && j < JOB_BACKUP + 4 && mode == 0) {
            int32_t slot = j == JOB_BACKUP + 1 ? 8 : j == JOB_BACKUP + 2 ? 7 : 6;
            if (job[slot] == JOB_NONE) job[slot] = j;
        }
    }
    // A pitcher still without a job backs up first when the ball lies on the side where -x < z and
    // the first baseman needs over 60 ticks more than he does to reach the base.
    if (mode == 0 && job[1] == JOB_NONE && -b.pos[0] < b.pos[2] && (!b.airborne || b.distance < 2240)) {
        FieldActor *first = FIELD_Fielder(2), *pitcher = FIELD_Fielder(1);
        if (ACTOR_TicksToReach(first, g.basespots[1]) - ACTOR_TicksToReach(pitcher, g.basespots[1]) > 60)
            job[1] = JOB_BACKUP + 1;
    }
}

// Returns whether the fielder is close enough to matter, not whether he moved. A nonzero second,
// as for the relay, rules out a dive.
int32_t FIELDER_GoForBall(FieldActor *f, int32_t second, const int32_t point[3]) {
    if (!f) return 0;
    const BallState &b = ball();
    int32_t d = MOVE_Distance(f->anim.pos, point);
    int32_t close = d < 160 || (f->controller && !fieldassist() && b.kind == BALLKIND_BATTED);
    // Within 16 he has arrived and is turned to the ball, unless he is in the middle of a catch, a
    // pickup or one of these motions, which standing would cut off.
    if (d <= 16) {
        if (!(f->action & (FACT_CATCHING | FACT_TAKING)) && f->anim.seq != 0x43 && f->anim.seq != 0x42 &&
            f->anim.seq != 0x46 && f->anim.seq != 0x40)
            FIELDER_StandFacingBall(f);
    } else if (!f->controller || autofield()) {
        int32_t dive = second ? 0 : FIELDER_DiveTiming(f, point, d, -1);
        if (dive) FIELDER_Dive(f, 0);
        else if (!(moving(f) && f->moveTarget[0] == point[0] && f->moveTarget[2] == point[2]))
            ACTOR_MoveTo(f, f->anim.pos, point, 11);
    }
    f->flagsB |= ACTB_GOINGFORBALL;
    ANIM_SetLook(f, 12);
    return close;
}

// Deals the jobs out and then carries them out slot by slot. Frozen fielders, the thrower, the
// throw's target and anyone steered by a player are left alone, though automatic fielding takes
// over a controlled man while the ball is in play.
void FIELD_RunJobs() {
    GameState &g = GameArea;
    FieldPlay &p = fp();
    int32_t pr[JOB_COUNT], order[JOB_COUNT], job[9], catchpt[3] = {}, relaypt[3] = {};
    int32_t norunner = FIELD_JobPriorities(pr, order);
    FIELD_AssignJobs(pr, order, 0, job, catchpt, relaypt);
    FieldActor *target = GAME_Actor(g.throwtarget), *thrower = GAME_Actor(g.thrower), *holder = FIELD_Holder();
    for (int32_t slot = 0; slot < 9; ++slot) {
        FieldActor *f = FIELD_Fielder(slot);
        if (!ACTOR_Active(f) || (f->anim.animFlags & ANIMF_FROZEN) || f == target || f == thrower) continue;
        if (f->controller && !(autofield() && inplaystate())) continue;
        if (f->reactDelay && (f->action & FACT_FALLEN)) continue;
        if (f->reactDelay > 100) continue;   // recovering from a fumble
        int32_t jb = job[slot];
        if (f == holder) {
            int32_t tb = p.targetbase;
            // Home is 4 as a throwing target but 0 among the covers, hence the second comparison.
            // A holder with a target base moves only if his job is to cover that very base.
            bool covering = jb >= JOB_COVER && jb < JOB_COVER + 4 &&
                            (jb - JOB_COVER == tb || (tb == 4 && jb == JOB_COVER));
            if (tb != FIELD_NOBASE && !covering) continue;
        }
        if (jb == JOB_CHASE) {
            if (holder) continue;
            ACTOR_SetHurry(f, 10);
            FIELDER_GoForBall(f, 0, catchpt);
        } else if (jb == JOB_RELAY) {
            ACTOR_SetHurry(f, 10);
            FIELDER_GoForBall(f, 1, relaypt);
        } else if (jb >= JOB_COVER && jb < JOB_COVER + 4) {
            int32_t base = jb - JOB_COVER;
            // While a pitch is live a cover already set is kept and only an empty one is filled.
            if (!g.timing.pitch.live || !g.cover[base]) g.cover[base] = GAME_ActorOffset(f);
            const int32_t *s = ACTOR_BaseSpot(base);
            if (!ACTOR_NearBase(f->anim.pos, base) && !(moving(f) && f->moveTarget[0] == s[0] && f->moveTarget[2] == s[2]))
                ACTOR_MoveTo(f, f->anim.pos, s, MOVEK_BASE);
        } else if (jb >= JOB_BACKUP && jb < JOB_BACKUP + 4) {
            const int32_t *s = FIELD_BackupSpot(jb - JOB_BACKUP);
            if (MOVE_Distance(f->anim.pos, s) > 16 && !(moving(f) && f->moveTarget[0] == s[0] && f->moveTarget[2] == s[2]))
                ACTOR_MoveTo(f, f->anim.pos, s, MOVEK_BASE);
        } else {
            // With no runner left to play on, outfielders stop where they are instead of running
            // back to their positions.
            if (norunner && outfielder(slot)) {
                if (!moving(f) && f->action != FACT_STANDING) FIELDER_StandFacingBall(f);
            } else {
                const int32_t *s = g.homepositions[slot];
                if (MOVE_Distance(f->anim.pos, s) > 16 && !(moving(f) && f->moveTarget[0] == s[0] && f->moveTarget[2] == s[2]))
                    ACTOR_MoveTo(f, f->anim.pos, s, 12);
            }
        }
    }
}

// Refreshes who covers which base without moving anybody, since mode 1 gives out covers alone. A
// base that finds no taker keeps its old cover.
void FIELD_UpdateCovers() {
    int32_t pr[JOB_COUNT], order[JOB_COUNT], job[9], c[3], r[3];
    FIELD_JobPriorities(pr, order);
    FIELD_AssignJobs(pr, order, 1, job, c, r);
    bool done[4] = {};
    for (int32_t slot = 0; slot < 9; ++slot) {
        int32_t j = job[slot];
        if (j >= JOB_COVER && j < JOB_COVER + 4 && !done[j - JOB_COVER]) {
            GameArea.cover[j - JOB_COVER] = GAME_ActorOffset(FIELD_Fielder(slot));
            done[j - JOB_COVER] = true;
        }
    }
}

// Sends a cover only to a base a stealing runner is making for. At second the quicker of slots 3
// and 4 goes, and a tie goes to slot 4; third always gets slot 5.
void FIELD_CoverSteal() {
    GameState &g = GameArea;
    FieldActor *r2 = FIELD_RunnerNextUnsafe(2);
    if (r2 && r2->startBase < 4 && g.actorplay.stealflags[r2->startBase]) {
        FieldActor *sb = FIELD_Fielder(3), *ss = FIELD_Fielder(4);
        FieldActor *c = ACTOR_TicksToReach(sb, g.basespots[2]) < ACTOR_TicksToReach(ss, g.basespots[2]) ? sb : ss;
        ACTOR_MoveTo(c, c->anim.pos, g.basespots[2], MOVEK_BASE);
        g.cover[2] = GAME_ActorOffset(c);
    }
    FieldActor *r3 = FIELD_RunnerNextUnsafe(3);
    if (r3 && r3->startBase < 4 && g.actorplay.stealflags[r3->startBase]) {
        FieldActor *c = FIELD_Fielder(5);
        ACTOR_MoveTo(c, c->anim.pos, g.basespots[3], MOVEK_BASE);
        g.cover[3] = GAME_ActorOffset(c);
    }
}

// Fills ticks for the defence to get the ball to each base. Where the ball must first be reached,
// t holds the throw alone and w adds the time to reach it; otherwise they are equal. The return
// value tells which case applied, and 12 means none did, with all times 0.
int32_t FIELD_EstimateBallTicks(int32_t t[5], int32_t w[5]) {
    GameState &g = GameArea;
    FieldPlay &p = fp();
    const BallState &b = ball();
    FieldActor *holder = FIELD_Holder(), *target = GAME_Actor(g.throwtarget);
    FieldActor *catcher = GAME_Actor(g.roles.catcher);
    int32_t result = 12;
    auto fill = [&](int32_t v) {
        for (int32_t k = 0; k < 5; ++k) t[k] = w[k] = v;
    };
    fill(0);
    if (inplaystate() && !holder) {
        FieldActor *c = FIELD_Chaser();
        if (!c) {
            const ChaseEntry *e = FIELD_RankChasers();
            c = FIELD_Fielder(e[0].slot);
            g.picked[0] = GAME_ActorOffset(c);
            if (!holder) ANIM_SetLook(c, 12);
            result = 1;
        } else {
            result = 2;
        }
        int32_t pt[3];
        int32_t reach = FIELDER_CatchPointOnPath(c, pt, 10, 7);
        // A claimed fly can't be caught before it comes down. A chaser there in 30 ticks with the
        // ball 45 away counts as 45, and a throw of 25 then makes w 70.
        if (p.claimed && b.airborne && reach < b.countdown) reach = b.countdown;
        for (int32_t k = 0; k < 4; ++k) {
            t[k] = FIELDER_ThrowTicks(c, pt, k, -1);
            w[k] = t[k] + reach;
        }
    } else if (g.status.phase == 0x13) {
        if (!holder && !target) {
            const ChaseEntry *e = FIELD_RankChasers();
            FieldActor *c = FIELD_Fielder(e[0].slot);
            for (int32_t k = 0; k < 4; ++k) {
                t[k] = FIELDER_ThrowTicks(c, FIELD_ChasePoint(0), k, -1);
                w[k] = t[k] + e[0].ticks;
            }
            result = 3;
        } else if (!holder && target) {
            int32_t arrival = b.countdown;
            for (int32_t k = 0; k < 4; ++k) {
                // A target at the base, or due there before the ball, finishes the play on
                // arrival; otherwise his own onward throw is added.
                bool there = ACTOR_NearBase(target->anim.pos, k) ||
                             (moving(target) && ACTOR_NearBase(target->moveTarget, k) && target->moveTicks < arrival);
                t[k] = w[k] = there ? arrival : FIELDER_CoverThrowTicks(target, k, 1) + arrival;
            }
            result = 4;
        } else {
            for (int32_t k = 0; k < 4; ++k) {
                FieldActor *c = GAME_Actor(g.cover[k]);
                int32_t run = ACTOR_TicksToReach(holder, ACTOR_BaseSpot(k));
                if (!c || c == holder) t[k] = run;
                else {
                    int32_t th = FIELDER_ThrowTicks(holder, nullptr, k, -1), cr = ACTOR_TicksToReach(c, ACTOR_BaseSpot(k));
                    // The throw is no use until the cover is there, so the slower of the two
                    // counts, set against the holder running himself. A throw of 20, a cover at 35
                    // and a run of 60 give 35.
                    int32_t m = th > cr ? th : cr;
                    t[k] = run < m ? run : m;
                }
                w[k] = t[k];
            }
            result = 5;
        }
    } else if (b.active && b.kind == BALLKIND_PITCHED && catcher) {
        for (int32_t k = 0; k < 4; ++k)
            t[k] = w[k] = b.countdown + ACTOR_ThrowTicks(catcher, nullptr, ACTOR_BaseSpot(k), 0);
        result = 6;
    } else if (holder && holder == GAME_Actor(g.roles.pitcher) && catcher && !b.active) {
        int32_t held = g.timing.meterHeld;
        for (int32_t k = 0; k < 4; ++k) {
            // The part of the 80 ticks not yet used up is still to come, and never less than 0.
            // With 50 held, 30 remain, plus the fixed 30 and the catcher's throw.
            int32_t extra = 80 - held;
            t[k] = w[k] = ACTOR_ThrowTicks(catcher, nullptr, ACTOR_BaseSpot(k), 0) + (extra > 0 ? extra : 0) + 30;
        }
        result = 7;
    } else if (p.noplay) {
        // 5000 ticks for every base makes the defence look far too slow to threaten anyone.
        fill(5000);
        result = 9;
    } else if (holder) {
        for (int32_t k = 0; k < 4; ++k) t[k] = w[k] = FIELDER_ThrowTicks(holder, nullptr, k, -1);
        result = 10;
    } else if (target) {
        for (int32_t k = 0; k < 4; ++k) t[k] = w[k] = FIELDER_CoverThrowTicks(target, k, 1) + b.countdown;
        result = 11;
    }
    // Home is repeated at index 4, so it can be looked up as base 0 or base 4.
    t[4] = t[0];
    w[4] = w[0];
    return result;
}

// Names the infielder nearest to where the ball's path leaves the infield square. If it doesn't
// cross within the path, the choice is between pitcher and catcher, with a tie going to the
// catcher.
int32_t FIELD_InfieldExitFielder() {
    const BallState &b = ball();
    auto outside = [&](int32_t i) { return (b.path[i][0] >> 16) < -1440 || (b.path[i][2] >> 16) > 1440; };
    int32_t i = b.sincelaunch - b.pathbase;
    if (i < 0) i = 0;
    int32_t s = 32, last = i;
    bool state = false;
    while (s != 0 && i >= 0 && i < BALL_PATH) {
        last = i;
        bool o = outside(i);
        // Each time the ball changes sides the step turns round and halves, until 1 becomes 0.
        // From 0, with sample 40 the first outside, it tests 32, 64, 48, 32, 40, 36, 38, 40 and
        // 39, and 39 is kept.
        if (o != state) s = -s / 2;
        state = o;
        i += s;
    }
    if (s == 0 && i >= 0 && i < BALL_PATH) {
        int32_t p[3];
        whole(b.path[last], p);
        int32_t best = 2, bd = 1 << 30;
        for (int32_t slot = 2; slot <= 5; ++slot) {
            int32_t d = MOVE_Distance(FIELD_Fielder(slot)->anim.pos, p);
            if (d < bd) {
                bd = d;
                best = slot;
            }
        }
        return best;
    }
    int32_t n = 120 - b.sincelaunch;
    if (n < 0) n = 0;
    int32_t p[3];
    whole(b.path[n], p);
    int32_t dp = MOVE_Distance(FIELD_Fielder(1)->anim.pos, p), dc = MOVE_Distance(FIELD_Fielder(0)->anim.pos, p);
    return dp < dc ? 1 : 0;
}

// The kinds differ in who plays the motion. Kind 3 starts it here, while kind 15 only sets the
// action and returns a sequence the caller must play. Other kinds return -1 and change nothing.
int32_t FIELDER_Fall(FieldActor *f, int32_t kind) {
    if (!f) return -1;
    if (kind == 3) {
        MOVE_Clear(f);
        f->anim.animFlags &= ~ANIMF_FROZEN;
        ANIM_Play(&f->anim, 0x49, ANIM_KEEPFACING, 0);
        // Frames 36 to 46 are the stretch of this motion in which a catch can be made.
        f->catchFirst = 36;
        f->catchLast = 46;
        f->flagsB |= ACTB_DIVE | ACTB_LEAP;
        f->action = FACT_WALLSETUP;
        ANIM_SetLook(f, 12);
        return 0x49;
    }
    if (kind == 15) {
        // The catcher gets 0x71 without a random draw; anyone else gets 0x71 on an odd draw and
        // 0x3f on an even one.
        int32_t seq = f == GAME_Actor(GameArea.roles.catcher) || (RAND_Get() & 1) ? 0x71 : 0x3f;
        f->action = FACT_FALLEN;
        return seq;
    }
    return -1;
}

// Checks only the first two fielders in BallReachOrder. They must be unfrozen, away from the
// bases, clear of the wall and within 32 of each other on both axes.
void FIELD_Collide() {
    FieldPlay &p = fp();
    FieldActor *a = actorat(BallReachOrder[0]), *b = actorat(BallReachOrder[1]);
    if (!a || !b || (a->anim.animFlags & ANIMF_FROZEN) || (b->anim.animFlags & ANIMF_FROZEN)) return;
    if (FIELDER_RosterId(a) == 809 || FIELDER_RosterId(b) == 809) {
        // The count grows on each check with this roster id among the two, and at 61 he falls on
        // his own and it starts over.
        if (++p.collidecount > 60) {
            p.collidecount = 0;
            FieldActor *who = FIELDER_RosterId(a) == 809 ? a : b;
            int32_t seq = FIELDER_Fall(who, 15);
            MOVE_Clear(who);
            who->anim.animFlags = 0;
            ANIM_Play(&who->anim, seq, ANIM_KEEPFACING, 0);
            who->action = FACT_FALLEN;
            return;
        }
    }
    // Fielders legitimately meet at a base, so nobody is knocked down when either one is within
    // 128 of it.
    for (int32_t base = 0; base < 4; ++base) {
        const int32_t *s = ACTOR_BaseSpot(base);
        if (MOVE_Distance(a->anim.pos, s) < 128 || MOVE_Distance(b->anim.pos, s) < 128) return;
    }
    if (std::abs(a->anim.pos[0] - b->anim.pos[0]) >= 32 || std::abs(a->anim.pos[2] - b->anim.pos[2]) >= 32) return;
    const int32_t home[3] = {0, 0, 0};
    for (FieldActor *f : {a, b}) {
        // Tests a point 160 farther out on both axes; a wall between it and home means the fielder
        // is close to the fence, and the collision is dropped.
        int32_t beside[3] = {f->anim.pos[0] - 160, f->anim.pos[1], f->anim.pos[2] + 160};
        if (BALL_WallBetween(home, beside)) return;
    }
    MOVE_Clear(a);
    MOVE_Clear(b);
    int32_t fa = (a->anim.facing + 28) & 1023, fb = (b->anim.facing - 28) & 1023;
    if (fa == fb) fb = (fb + 1) % 8;
    a->anim.animFlags &= ~ANIMF_FROZEN;
    b->anim.animFlags &= ~ANIMF_FROZEN;
    ANIM_Play(&a->anim, 0x71, fa, 0);
    int32_t sb = (b->flagsB & ACTB_DIVE) ? 0x71 : FIELDER_Fall(b, 15);
    ANIM_Play(&b->anim, sb > 0 ? sb : 0x71, fb, 0);
    a->action = b->action = FACT_FALLEN;
    PBP_SetPriority(15);
    SOUND_CueBall46();
    FieldActor *holder = FIELD_Holder();
    // If draws run from 0 to 32767, the holder loses the ball about three times in eight.
    if ((holder == a || holder == b) && RAND_Get() < 12287) {
        int32_t from[3] = {holder->anim.pos[0], 48, holder->anim.pos[2]};
        // The toss takes the whole part of his running speed, or 4 if that is 0. Multiplying by 64
        // turns a circle of 1024 into one of 65536, so a facing of 256 becomes 16384.
        BALL_TossRandom(from, holder->runSpeed >> 16 ? holder->runSpeed >> 16 : 4, holder->anim.facing * 64);
    }
}

// Everyone walks back to his position except slot 6, who stays and watches the ball; frozen
// fielders are left to finish their motion.
void FIELD_TrotPositions() {
    for (int32_t slot = 0; slot < 9; ++slot) {
        FieldActor *f = FIELD_Fielder(slot);
        if (f->anim.animFlags & ANIMF_FROZEN) continue;
        if (slot == 6) {
            FIELDER_StandFacingBall(f);
            continue;
        }
        ACTOR_MoveTo(f, f->anim.pos, GameArea.homepositions[slot], 12);
    }
}
