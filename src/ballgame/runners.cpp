// Base running: the runner table and its queries, sending runners, their
// arrival, put-outs, runs, and the runners' leaving and returning after a
// play. The decisions are runnerdecide.cpp, leads, steals, slides and dives
// runnerlead.cpp.
#include "ballgame/runners.h"

#include <cstdlib>

#include "audio/gamesound.h"
#include "ballgame/actions.h"
#include "ballgame/actors.h"
#include "ballgame/actorsvc.h"
#include "ballgame/batting.h"
#include "ballgame/eventlog.h"
#include "ballgame/fielding.h"
#include "ballgame/gamestate.h"
#include "ballgame/gamestats.h"
#include "ballgame/movement.h"
#include "ballgame/playstate.h"
#include "ballgame/random.h"
#include "ballgame/services.h"
#include "motion/anim.h"

namespace {

constexpr int32_t STAT_RUNS = 11;            // batting: runs scored
constexpr int32_t STAT_RUNSALLOWED = 49;     // pitching: runs charged
constexpr int32_t SEQ_STOPRUN = 57, SEQ_STAND = 107, SEQ_POPUP = 0x36, SEQ_OUTSTOP = 0x2f, SEQ_TROTEND = 99;
constexpr int32_t SEQ_BREAKLEAD = 0x2e, SEQ_BREAKLEADMIRROR = 0x2c;
constexpr int32_t ROSTER_COLLIDER = 802;

GameState &g() { return GameArea; }
GameStatus &st() { return GameArea.status; }

bool out(const FieldActor *r) { return (r->flagsA & ACTA_OUT) != 0; }
bool forced(const FieldActor *r) { return (r->flagsA & ACTA_FORCED) != 0; }
bool retreating(const FieldActor *r) { return (r->flagsA & RUNA_RETREAT) != 0; }
bool locked(const FieldActor *r) { return (r->anim.animFlags & ANIMF_FROZEN) != 0; }
bool moving(const FieldActor *r) { return (r->moveFlags & MOVEF_ACTIVE) && !MOVE_Arrived(r); }
// Unlike the tests above it accepts null, so the result of RUNNER_Slot can be passed straight in.
bool live(const FieldActor *r) { return r && ACTOR_Active(r) && !out(r); }

void setpace(FieldActor *r, uint32_t pace) {
    r->flagsA = (r->flagsA & ~ACTA_PACE) | (pace & 3) << ACTA_PACESHIFT;
}
void setlead(FieldActor *r, int32_t level) {
    r->flagsA = (r->flagsA & ~RUNA_LEAD) | uint32_t(level & 7) << RUNA_LEADSHIFT;
}
void setrunstate(FieldActor *r, uint32_t v) { r->flagsB = (r->flagsB & ~RUNB_RUN) | (v & 3) << RUNB_RUNSHIFT; }

// A base test at base b: the batter who counts as on first, else within 40
// units of the spot.
bool atbase(const FieldActor *r, int32_t b) { return b >= 0 && b <= 4 && ACTOR_AtBase(r, r->anim.pos, b); }

// A base without a spot counts as 16000 units away, so it is never taken for close by.
int32_t spotdistance(const FieldActor *r, int32_t b) {
    const int32_t *s = ACTOR_BaseSpot(b);
    return s ? MOVE_Distance(r->anim.pos, s) : 16000;
}

// The umpire whose animation flags the third out clears (the calling one).
UmpireActor *callingumpire() {
    uint8_t u = g().actorplay.callingumpire;
    return &g().umpires[u < 4 ? u : 0];
}

// Runs at the end of a frozen umpire animation when RUNNER_PutOut has recorded the third out. It
// removes itself as the callback along with the flags.
void clearumpflags(AnimHead *h) {
    h->endCallback = 0;
    h->animFlags = 0;
}

}  // namespace

// ---- the table ----

FieldActor *RUNNER_Slot(int32_t slot) {
    // Entries are actor offsets, with 0 for an empty slot. An index outside 0..3 also gives null,
    // so callers need just one test.
    return slot >= 0 && slot < 4 ? GAME_Actor(g().runners[slot]) : nullptr;
}

// The callbacks are installed here because the motions started below name them by index. This has
// to run before a runner is sent.
void RUNNER_InitTable() {
    for (uint32_t &r : g().runners) r = 0;
    g().playedrunner = 0;
    g().sendoffticks = 0;
    RUNNER_ClearState();
    RUNNER_InstallCallbacks();
}

// Fills the table from where the actors stand now. Between rebuilds standBase moves on while the
// slot stays, so the slot number tells which base a runner held when the table was built, and the
// comparisons of slot with standBase rely on that.
void RUNNER_BuildTable() {
    GameState &a = g();
    for (uint32_t &r : a.runners) r = 0;
    int32_t side = a.status.battingside & 1;
    for (int32_t k = 0; k < GAME_FIELDSLOTS; ++k) {
        FieldActor *r = &a.actors[side * GAME_FIELDSLOTS + k];
        // A runner put out is no longer a runner, wherever he stands.
        if (!ACTOR_Active(r) || out(r) || r->standBase > 3) continue;
        // Should two actors give the same standBase, the one later in the array takes the entry.
        a.runners[r->standBase] = GAME_ActorOffset(r);
        r->originBase = r->standBase;
    }
    FieldActor *batter = GAME_Actor(a.roles.batter);
    // Slot 0 belongs to the actor in the batter role, whatever the loop above found there.
    a.runners[0] = GAME_ActorOffset(batter);
    if (batter) {
        // The batter is charged to the pitcher he faces; a runner on base
        // keeps the pitcher who let him on.
        int8_t p = a.status.currentpitcher[side ^ 1];
        // The roster slot is packed into flagsB only when it is in range. RUNNER_ScoreRuns reads
        // it back to charge the run to this pitcher.
        if (p >= 0 && p < GAME_ROSTER)
            batter->flagsB = (batter->flagsB & ~RUNB_PITCHER) | uint32_t(p) << RUNB_PITCHERSHIFT;
    }
    for (int32_t s = 0; s < 4; ++s)
        if (FieldActor *r = RUNNER_Slot(s)) r->startBase = uint8_t(s);
}

// RUNNER_NONE covers null as well as an actor who has no entry, such as one RUNNER_RemoveOut has
// dropped.
int32_t RUNNER_SlotOf(const FieldActor *r) {
    if (!r) return RUNNER_NONE;
    for (int32_t s = 0; s < 4; ++s)
        if (RUNNER_Slot(s) == r) return s;
    return RUNNER_NONE;
}

int32_t RUNNER_LeadLevel(const FieldActor *r) { return r ? int32_t(r->flagsA >> RUNA_LEADSHIFT & 7) : 0; }
int32_t RUNNER_RunState(const FieldActor *r) { return r ? int32_t(r->flagsB >> RUNB_RUNSHIFT & 3) : 0; }

// ---- queries ----

FieldActor *RUNNER_OnBase(int32_t base) {
    for (int32_t s = 0; s < 4; ++s) {
        FieldActor *r = RUNNER_Slot(s);
        if (!r || !ACTOR_Active(r) || r->standBase != base) continue;
        // Standing on the base by number is not enough: he must be near the spot or carry the mark
        // of a finished slide. RUNNER_OnBaseAny leaves this test out.
        if ((r->flagsA & ACTA_TOUCHED) || atbase(r, base)) return r;
    }
    return nullptr;
}

// A forced runner is safe only at the base he is forced to: the next one, or his own when he must
// go back. Others are safe at the base they hold or the one they run for. After that the base must
// not belong to another runner.
int32_t RUNNER_IsSafe(const FieldActor *r) {
    if (!r) return 0;
    int32_t base = r->standBase, target = r->moveKind;
    int32_t at;
    if (forced(r)) {
        at = retreating(r) ? base : base + 1;
        if (!atbase(r, at)) return 0;
    } else if (atbase(r, base)) {
        at = base;
    } else if (target <= 4 && atbase(r, target)) {
        at = target;
    } else {
        return 0;
    }
    // Two on one base: the runner from the higher slot (who began the play
    // further ahead) keeps it.
    int32_t mine = RUNNER_SlotOf(r);
    for (int32_t s = 0; s < 4; ++s) {
        FieldActor *o = RUNNER_Slot(s);
        if (!o || o == r || !live(o) || forced(o) || !atbase(o, at)) continue;
        // The batter who only counts as on first shares nothing with a real runner there.
        if (at == 1 && (o->flagsA & ACTA_BATTERSTART) && !ACTOR_NearBase(o->anim.pos, 1)) continue;
        // With slots 1 and 2 both at second, slot 2 is safe and slot 1 is not. Forced runners were
        // passed over above, since they have no claim to the base.
        return s < mine ? 1 : 0;
    }
    return 1;
}

// Does not look at ACTA_OUT or at his position, so a caller who needs a live runner tests that
// himself, as RUNNER_LeadMargin does.
FieldActor *RUNNER_OnBaseAny(int32_t base) {
    for (int32_t s = 0; s < 4; ++s) {
        FieldActor *r = RUNNER_Slot(s);
        if (r && ACTOR_Active(r) && r->standBase == base) return r;
    }
    return nullptr;
}

// The search starts at slot 0, so of several unsafe runners bound for the same base the rearmost
// is returned. Target 0 means home.
FieldActor *RUNNER_NextUnsafe(int32_t target) {
    if (target == 0) target = 4;
    for (int32_t s = 0; s < 4; ++s) {
        FieldActor *r = RUNNER_Slot(s);
        if (!r || !ACTOR_Active(r)) continue;
        if (r->moveKind == target && !RUNNER_IsSafe(r)) return r;
    }
    return nullptr;
}

// The distance is written even when nobody qualifies, and is then 16000. The same holds for a null
// point. On a tie the lower slot stays the choice.
FieldActor *RUNNER_NearestUnsafe(const int32_t point[3], int32_t *distance) {
    FieldActor *best = nullptr;
    int32_t d = 16000;
    for (int32_t s = 0; s < 4 && point; ++s) {
        FieldActor *r = RUNNER_Slot(s);
        if (!live(r) || RUNNER_IsSafe(r)) continue;
        int32_t e = MOVE_Distance(point, r->anim.pos);
        if (e < d) {
            d = e;
            best = r;
        }
    }
    if (distance) *distance = d;
    return best;
}

int32_t RUNNER_AnyOnBase() {
    for (int32_t s = 0; s < 4; ++s) {
        FieldActor *r = RUNNER_Slot(s);
        if (r && ACTOR_Active(r) && r->standBase > 0 && r->standBase <= 4) return 1;
    }
    return 0;
}

FieldActor *RUNNER_SharesBase(const FieldActor *r) {
    if (!r) return nullptr;
    // Searching from the front finds the runner with the better claim first. With slots 1 and 2 at
    // second, slot 1 is told of slot 2, while slot 2 gets null, so only the rear one has reason to
    // move.
    for (int32_t s = 3; s >= 0; --s) {
        FieldActor *o = RUNNER_Slot(s);
        if (!o || !ACTOR_Active(o) || out(o) || o->standBase != r->standBase) continue;
        return o == r ? nullptr : o;
    }
    return nullptr;
}

// A play is open while the batter runs to first, someone must go back, or a man on base is unsafe
// or bound for the next base. Runners already out do not hold it open.
int32_t RUNNER_PlayUnsettled() {
    for (int32_t s = 0; s < 4; ++s) {
        FieldActor *r = RUNNER_Slot(s);
        if (!r || !ACTOR_Active(r)) continue;
        if (s == 0 && r->standBase == 0 && r->moveKind == 1 && !out(r)) return 1;
        if (out(r)) continue;
        if (retreating(r)) return 1;
        if (r->standBase >= 1 && r->standBase <= 3 && (!RUNNER_IsSafe(r) || r->moveKind == r->standBase + 1))
            return 1;
        if (r->flagsA & ACTA_BATTERSTART) return 1;
    }
    return 0;
}

int32_t RUNNER_RunnersOn() {
    for (int32_t s = 0; s < 4; ++s) {
        FieldActor *r = RUNNER_Slot(s);
        if (!live(r)) continue;
        if ((r->standBase >= 1 && r->standBase <= 3) || (r->moveKind >= 1 && r->moveKind <= 4) || retreating(r))
            return 1;
    }
    return 0;
}

// Looks at the table and not at positions, so it tells how the bases stood when the table was
// built, less entries removed since.
int32_t RUNNER_BasesLoaded() { return RUNNER_Slot(1) && RUNNER_Slot(2) && RUNNER_Slot(3) ? 1 : 0; }

int32_t RUNNER_ForcedCount() {
    int32_t n = 0;
    for (int32_t s = 0; s < 4; ++s) {
        FieldActor *r = RUNNER_Slot(s);
        if (r && forced(r) && !out(r)) ++n;
    }
    return n;
}

// Uses the same rule as RUNNER_IsSafe: the base he holds if he must go back, otherwise the next
// one.
FieldActor *RUNNER_ForcedAt(int32_t base) {
    for (int32_t s = 0; s < 4; ++s) {
        FieldActor *r = RUNNER_Slot(s);
        if (!live(r) || !forced(r)) continue;
        int32_t to = retreating(r) ? r->standBase : r->standBase + 1;
        if (to == base) return r;
    }
    return nullptr;
}

int32_t RUNNER_HolderBase() {
    FieldActor *h = FIELD_Holder();
    if (!h) return RUNNER_NONE;
    for (int32_t b = 1; b <= 4; ++b)
        if (ACTOR_AtBase(h, h->anim.pos, b)) return b;
    return RUNNER_NONE;
}

int32_t RUNNER_PathDistance(const FieldActor *r) {
    if (!r) return 0;
    const int32_t *p = r->anim.pos;
    // Gives the distance covered since home along a square path of 1440 units a side. Each leg
    // changes one coordinate: a man halfway from first to second has p[0] at -720, which gives
    // 2160. At home he gets 16000, ahead of everyone.
    switch (r->standBase) {
    case 0: return p[2];
    case 1: return 1440 - p[0];
    case 2: return 4320 - p[2];
    case 3: return p[0] + 5760;
    default: return 16000;
    }
}

int32_t RUNNER_BatterStillRunning() {
    FieldActor *b = RUNNER_Slot(0);
    if (!b || b->standBase != 0 || b->moveKind != 1) return 0;
    // A batter already out still counts until he is within 160 units of first, which lies at 1440
    // on this axis.
    if (out(b) && b->anim.pos[2] > 1280) return 0;
    return 1;
}

int32_t RUNNER_WalkDone() {
    if (st().outs >= 3) return 1;
    for (int32_t s = 0; s < 4; ++s) {
        FieldActor *r = RUNNER_Slot(s);
        if (!r || !ACTOR_Active(r) || r->standBase > 3) continue;
        // The walk is over when each runner short of home has his target equal to the base he
        // holds.
        if (r->moveKind != r->standBase) return 0;
    }
    return 1;
}

// ---- the pitch's flags and the force chain ----

void RUNNER_ClearPitchFlags() {
    // ACTA_OUT is not in this set, so a runner put out remains out when the pitch flags are
    // cleared.
    constexpr uint32_t clear = ACTA_FORCED | RUNA_LEAD | RUNA_BIT16 | RUNA_DECIDED | RUNA_SLIDEMARK | RUNA_RETREAT |
                               RUNA_TURNED | ACTA_SLIDEPENDING | ACTA_DIVING | ACTA_SLIDING | ACTA_TOUCHED;
    for (int32_t s = 0; s < 4; ++s)
        if (FieldActor *r = RUNNER_Slot(s)) {
            r->flagsA &= ~clear;
            setrunstate(r, 0);
        }
    for (uint8_t &f : g().actorplay.stealflags) f = 0;
    // The decisions of the last play end with it.
    RunnerDecisions &b = RunnerBlock;
    for (int32_t k = 0; k < 4; ++k) b.action[k] = b.lastaction[k] = b.repeats[k] = b.required[k] = b.sub[k] = 0;
    b.playticks = 0;
    b.advancelatch = 0;
}

void RUNNER_SetForces() {
    for (int32_t s = 0; s < 4; ++s)
        if (FieldActor *r = RUNNER_Slot(s)) {
            r->flagsB &= ~ACTB_SAFECALL;
            r->flagsA &= ~(RUNA_DECIDED | ACTA_TOUCHED);
        }
    // The batter must run, and the force passes up the occupied slots. With men on first and
    // third, slot 1 is forced, but the gap at slot 2 leaves the man on third free to stay.
    if (FieldActor *b = RUNNER_Slot(0)) b->flagsA |= ACTA_FORCED;
    for (int32_t s = 1; s < 4; ++s) {
        FieldActor *r = RUNNER_Slot(s);
        if (!r) break;   // an empty slot breaks the chain
        r->flagsA |= ACTA_FORCED;
    }
}

// A runner away from the base he began on gets both marks, so RUNNER_IsSafe and RUNNER_ForcedAt
// look for him at the base he holds and not the next one.
void RUNNER_MarkOffBase() {
    if (st().outs >= 3) return;
    for (int32_t s = 1; s < 4; ++s) {
        FieldActor *r = RUNNER_Slot(s);
        if (!r || out(r) || atbase(r, s)) continue;
        r->flagsA &= ~(RUNA_DECIDED | ACTA_TOUCHED);
        r->flagsA |= ACTA_FORCED | RUNA_RETREAT;
    }
}

// Lifts the force from him and from the higher slots, which were forced only because he was
// coming. If slot 1 is out with the bases loaded, slots 1 to 3 are freed and the batter is not.
// Others who must go back keep theirs.
void RUNNER_UnforceBehind(FieldActor *r) {
    int32_t from = RUNNER_SlotOf(r);
    if (from == RUNNER_NONE) {
        if (r) r->flagsA &= ~ACTA_FORCED;
        return;
    }
    for (int32_t s = from; s < 4; ++s) {
        FieldActor *o = RUNNER_Slot(s);
        if (o && (o == r || !retreating(o))) o->flagsA &= ~ACTA_FORCED;
    }
}

// Changes the batter from starting to running. It does nothing for anyone else, which lets the
// lead and stop calls use it on whichever runner they get.
void RUNNER_BatterLeftHome(FieldActor *r) {
    if (!r || !(r->flagsA & ACTA_BATTERSTART)) return;
    r->flagsA &= ~ACTA_BATTERSTART;
    r->flagsA |= ACTA_BATTERRUN;
}

// ---- sending a runner ----

void RUNNER_StandMotion(FieldActor *r, int32_t base) {
    static constexpr int32_t Facing[4] = {0, 512, 768, 0};
    if (!r || base < 1 || base > 3) return;
    ANIM_QueueNext(&r->anim, SEQ_STAND, Facing[base], ANIM_QUEUEBASE);
}

// Sends him from one base to another; a higher number is an advance, anything else a return. Mode
// 2 is a forced advance, which sets the force and the pace and pushes those ahead. Mode 0 resets
// the pace on a return. The other modes leave pace and force as they are.
void RUNNER_RunTo(FieldActor *r, int32_t from, int32_t to, int32_t mode) {
    if (!r || (r->moveFlags & MOVEF_TROTFINISH)) return;
    if (to < 0 || to > RUNNER_FINISHED) return;
    r->anim.lookFlags &= uint8_t(~7);
    r->runStart = 1;
    // Read before the level is cleared below, as the choice of the break from a lead depends on
    // the old value.
    int32_t lead = RUNNER_LeadLevel(r);
    bool advancing = from < to;
    if (advancing) {
        if (mode == 2) {
            r->flagsA |= ACTA_FORCED;
            // A runner standing where he goes is pushed on ahead of him.
            if (to <= 3)
                for (int32_t s = 0; s < 4; ++s) {
                    // The push repeats up the bases: a batter forced to first moves the man there
                    // to second, who moves the man on second to third. The target rises each time
                    // and the search stops beyond third, so it ends.
                    FieldActor *o = RUNNER_Slot(s);
                    if (o && o != r && ACTOR_Active(o) && !out(o) && o->standBase == to)
                        RUNNER_RunTo(o, to, to + 1, 2);
                }
        }
        // A runner already sliding into this base is left to finish. Sending him again would
        // interfere with the slide.
        if (mode != 2 && r->moveKind == to && !MOVE_Arrived(r) && (r->flagsA & (ACTA_SLIDING | ACTA_DIVING))) {
            if (to < 4) RUNNER_StandMotion(r, to);
            return;
        }
        r->standBase = uint8_t(from);
        setlead(r, 0);
        if (mode == 2) setpace(r, 1);
    } else {
        if (mode == 0) setpace(r, 1);
        setlead(r, 0);
    }
    if (locked(r)) {
        // A slide, a dive or a fall plays to its end, and he goes on from there.
        r->anim.animFlags &= ~ANIMF_LOOP;
        r->moveKind = uint8_t(to);
        r->base = uint8_t(to);
        // RUNNER_ResumeRun takes its target from moveKind, so the target is stored before the
        // callback is set.
        ACTION_SetFor(r, advancing ? uint32_t(CB_RUNNER_RESUME) : uint32_t(CB_RUNNERADVANCE), 0);
    } else if (advancing && to == RUNNER_FINISHED) {
        r->moveKind = uint8_t(to);
        if (!atbase(r, 0) && !atbase(r, 4)) SCRIPT_WalkOff(r);
    } else if (advancing && lead > 0) {
        // He first breaks out of his lead stance, in the version that suits the mirroring, and the
        // run itself starts from the callback when that motion ends.
        int32_t seq = (r->anim.animFlags & ANIMF_MIRROR) ? SEQ_BREAKLEAD : SEQ_BREAKLEADMIRROR;
        r->moveKind = uint8_t(to);
        r->base = uint8_t(to);
        ANIM_Play(&r->anim, seq, ANIM_KEEPFACING, 0);
        ACTION_SetFor(r, CB_RUNNERADVANCE, 0);
    } else {
        // Targets beyond home have no spot of their own, so he runs to home while moveKind keeps
        // the real target.
        const int32_t *spot = ACTOR_BaseSpot(to > 4 ? 4 : to);
        MOVE_To(r, r->anim.pos, spot, to);
        r->moveKind = uint8_t(to);
    }
    if (to < 4) RUNNER_StandMotion(r, to);
}

void RUNNER_ResumeRun(AnimHead *h) {
    h->endCallback = 0;
    FieldActor *r = ACTOR_OfHead(h);
    if (!r) return;
    // The lock has to go first, or RUNNER_RunTo would take the locked branch again and wait for an
    // animation that is over.
    r->anim.animFlags &= ~ANIMF_FROZEN;
    r->flagsA &= ~(ACTA_DIVING | ACTA_SLIDING);
    RUNNER_Advance(r, r->moveKind, 2);
}

// Stops a runner between bases if he is at least 240 units from his target. A return of 0 means he
// was not moving or is too close and runs on. The batter bound for first gives 1 but keeps
// running.
int32_t RUNNER_Freeze(FieldActor *r) {
    if (!r) return 0;
    RUNNER_BatterLeftHome(r);
    int32_t t = r->moveKind;
    if (!moving(r) || t < 1 || t > 4 || spotdistance(r, t) < 240) return 0;
    if (r->standBase == 0 && t == 1) return 1;   // the batter runs on to first
    MOVE_Clear(r);
    ANIM_Play(&r->anim, SEQ_STOPRUN, ANIM_KEEPFACING, 0);
    return 1;
}

// A starting batter and a runner at rest are sent at once. One between bases is stopped first and
// goes to the new base when the stop motion ends.
void RUNNER_Advance(FieldActor *r, int32_t base, int32_t mode) {
    if (!r) return;
    bool starting = (r->flagsA & ACTA_BATTERSTART) != 0;
    if (starting) {
        RUNNER_RunTo(r, r->standBase, base, mode);
        if (base != 1) SCRIPT_ClearBatterStarting(r);
        return;
    }
    if (MOVE_Arrived(r)) {
        RUNNER_RunTo(r, r->standBase, base, mode);
        return;
    }
    if (base < 1 || base > 4 || r->moveKind == base) return;
    // Within 240 units of his old target the order is dropped and he completes that run. The new
    // target is stored after the stop because RUNNER_Freeze measures to the old one.
    if (RUNNER_Freeze(r)) {
        r->moveKind = uint8_t(base);
        r->base = uint8_t(base);
        ACTION_SetFor(r, CB_RUNNERADVANCE, 0);
    }
}

void RUNNER_AdvanceForced() {
    if (st().outs >= 3) return;
    // The force chain of ball four: every runner behind whom the bases are
    // full to him moves up one.
    bool chain = true;
    for (int32_t s = 1; s < 4; ++s) {
        FieldActor *r = RUNNER_Slot(s);
        if (!r) chain = false;
        if (!r || out(r) || r->standBase != s || !MOVE_Arrived(r)) continue;
        if (r->moveKind != r->standBase) continue;   // already sent
        // With men on first and third, the first goes to second. The empty slot 2 breaks the
        // chain, so the man on third is sent to third, his own base.
        RUNNER_Advance(r, chain ? s + 1 : s, 0);
    }
}

// ---- arrival ----

void RUNNER_SnapToBase(AnimHead *h) {
    static constexpr int32_t Facing[5] = {0, 256, 512, 768, 896};
    h->endCallback = 0;
    FieldActor *r = ACTOR_OfHead(h);
    if (!r) return;
    // He is placed on standBase, not on moveKind, so the arrival must have recorded the new base
    // before this callback runs.
    int32_t b = r->standBase <= 4 ? r->standBase : 4;
    const int32_t *s = ACTOR_BaseSpot(b);
    r->anim.pos[0] = s[0];
    r->anim.pos[2] = s[2];
    // The position is held twice, in whole units and in 16.16. Both are written so that they agree
    // when he next moves.
    r->fixedPos[0] = s[0] << 16;
    r->fixedPos[2] = s[2] << 16;
    r->anim.facing = Facing[b];
    // The mark stood in for his position while the slide left him off the spot. Now that he is on
    // it, the distance test is enough.
    r->flagsA &= ~ACTA_TOUCHED;
}

// Settles everything that depends on reaching a target. The old base stays in standBase until step
// 8, because the steps before it compare the two to tell a return from an advance. A runner taking
// a lead, or one in a finishing trot, is ignored.
void RUNNER_OnArrive(FieldActor *r) {
    if (!r || r->moveKind == RUNNER_NOARRIVE || (r->moveFlags & MOVEF_TROTFINISH)) return;
    GameStatus &s = st();
    int32_t target = r->moveKind;
    bool slidedive = (r->flagsA & (ACTA_SLIDING | ACTA_DIVING)) != 0;
    // 1. Contact at the base.
    if (slidedive) {
        TAG_OnArrival(r);
    } else if (FieldActor *h = FIELD_Holder(); (r->flagsA & RUNA_SLIDEMARK) && h) {
        COLLIDE_RunnerFielder(r, h);
    } else if (target == 4 && (r->hurry != 0 || FIELDER_RosterId(r) == ROSTER_COLLIDER)) {
        // If nobody holds the ball, the actor the throw is meant for takes the holder's place.
        // There is contact only if he is near home.
        FieldActor *f = h ? h : GAME_Actor(g().throwtarget);
        if (f && ACTOR_NearBase(f->anim.pos, 4)) COLLIDE_RunnerFielder(r, f);
    }
    // 2. Marks.
    r->flagsA &= ~(RUNA_SLIDEMARK | ACTA_SLIDEPENDING | ACTA_TOUCHED);
    if (s.runnersphase != RUNPHASE_INPLAY) r->flagsA &= ~RUNA_DECIDED;
    int32_t slot = RUNNER_SlotOf(r);
    // Reaching a base uses up his steal order, except during the leads phase, where the flag is
    // kept.
    if (s.runnersphase != RUNPHASE_LEADS && slot >= 1 && slot <= 3) g().actorplay.stealflags[slot] = 0;
    r->flagsB &= ~ACTB_SAFECALL;
    if (target == RUNNER_TROTEND) {
        ANIM_Play(&r->anim, SEQ_TROTEND, MOVE_Direction(r->anim.pos, g().basespots[0]), 0);
        return;
    }
    // 3. Leaving a base clears its pick-off attempt.
    if (r->standBase >= 1 && r->standBase <= 3 && target != r->standBase) g().actorplay.pickoff[r->standBase] = 0;
    // 4. Out: he walks off.
    if (out(r)) {
        // An out runner still has his base recorded, but he leaves before step 6, so no run is
        // marked for him.
        if (target <= 4) r->standBase = uint8_t(target);
        if (target == 4) RUNNER_ScoredStop(r);
        return;
    }
    // 5. The end of a slide or a dive.
    if (slidedive) {
        // A slide can end with him short of the spot. This mark lets RUNNER_OnBase count him as
        // there until RUNNER_SnapToBase moves him onto it.
        r->flagsA |= ACTA_TOUCHED;
        ACTION_SetFor(r, CB_RUNNER_SNAP, 0);
        int32_t b = target;
        if (b == 2 || b == 3) {
            int32_t d = int32_t(RAND_Get() & 7);
            // With d from 0 to 7, a dive is followed by the pop-up motion 6 times in 8, a slide 2
            // times in 8. At first and home he simply stands.
            bool popup = (r->flagsA & ACTA_DIVING) ? d < 6 : d < 2;
            if (popup) ANIM_QueueNext(&r->anim, SEQ_POPUP, ANIM_KEEPFACING, ANIM_QUEUEBASE);
            else RUNNER_StandMotion(r, b);
        } else {
            RUNNER_StandMotion(r, b);
        }
    }
    // 6. Home: his run is to be counted.
    if (s.outs < 3 && target == 4 && RUNNER_RunState(r) == 0) setrunstate(r, 1);
    if (target > 4) return;
    if (target == r->standBase) {
        // 7. He came back.
        if (retreating(r) && !(slot != RUNNER_NONE && r->standBase > slot)) r->flagsA &= ~RUNA_RETREAT;
        // The duty to go back ends only at a base no further than his slot. Slot 2 returning to
        // third still has to go on to second and keeps his force.
        if (!retreating(r)) {
            r->flagsA &= ~ACTA_FORCED;
            if (s.battedkind != 0 && slot != RUNNER_NONE && r->standBase <= slot) {
                bool full = true;
                // Once the ball has been hit he is forced again if every slot behind him holds a
                // live runner. For slot 2 that means slots 0 and 1; if first is empty he may stay.
                for (int32_t k = 0; k < slot; ++k) full = full && live(RUNNER_Slot(k));
                if (full) r->flagsA |= ACTA_FORCED;
            }
        }
        return;
    }
    // 8. A new base.
    r->standBase = uint8_t(target);
    r->lastBase = uint8_t(target);
    // The batter reaching base does not count as a runner having advanced.
    if (slot != 0) s.runneradvanced = 1;
    if (target == 4) SOUND_OnFieldPlay();   // a run comes home
    if (target == 4 && !retreating(r)) RUNNER_ScoredStop(r);
    // One who must still go back keeps his force even at home. RUNNER_ScoreRuns skips forced
    // runners, so his run is not counted.
    if (!retreating(r)) r->flagsA &= ~ACTA_FORCED;
}

void RUNNER_Arrived(FieldActor *r) {
    if (!r || RUNNER_SlotOf(r) == RUNNER_NONE) return;
    RUNNER_OnArrive(r);
}

// ---- outs ----

void RUNNER_ScoredWalkOff(AnimHead *h) {
    h->endCallback = 0;
    h->animFlags &= ~ANIMF_FROZEN;
    if (FieldActor *r = ACTOR_OfHead(h)) SCRIPT_WalkOff(r);
}

// Takes a runner who is done off the field. If an animation holds him, it plays out first and
// RUNNER_ScoredWalkOff sends him off at its end.
void RUNNER_ScoredStop(FieldActor *r) {
    if (!r || r->standBase > 4) return;
    MOVE_Clear(r);
    if (locked(r)) {
        ACTION_SetFor(r, CB_RUNNER_WALKOFF, 0);
        return;
    }
    SCRIPT_WalkOff(r);
    r->moveKind = RUNNER_FINISHED;
}

// Here the running motion is cut short by the stop motion, and the walk off follows from its
// callback. RUNNER_PutOut uses it for runners who are sliding or moving.
void RUNNER_ScoredStopAnim(FieldActor *r) {
    if (!r || r->standBase > 4) return;
    MOVE_Clear(r);
    r->anim.animFlags &= ~(ANIMF_FROZEN | ANIMF_LOOP);
    ANIM_Play(&r->anim, SEQ_OUTSTOP, ANIM_KEEPFACING, 0);
    ACTION_SetFor(r, CB_RUNNER_WALKOFF, 0);
}

void RUNNER_PutOut(FieldActor *r) {
    // A second call for the same runner ends here, so one man cannot add two outs.
    if (!r || out(r)) return;
    GameState &a = g();
    GameStatus &s = a.status;
    ACTOR_ShowOutCall(r);
    r->flagsA |= ACTA_OUT;
    FieldActor *holder = FIELD_Holder();
    int32_t hb = FIELDER_BaseAtSpot(holder);
    // The call is made for the base the ball holder stands on, else the base the runner was
    // heading for, else the one he last held.
    UMP_Call(r, hb == FIELD_NOBASE ? (r->moveKind <= 4 ? r->moveKind : r->standBase) : hb, UMP_OUT);
    // A batter struck out leaves play at once and is made inactive. He forced nobody ahead of him,
    // so the force chain is left alone.
    if (r == RUNNER_Slot(0) && s.strikeout) {
        r->hurry = 0;
        setpace(r, 2);
        SCRIPT_WalkOff(r);
        r->flagsA &= ~ACTOR_ACTIVE;
    } else {
        // A batter retired on his way to first is not stopped and runs on. RUNNER_SendOffOut
        // passes over him for the same reason.
        bool tofirst = r->standBase == 0 && r->moveKind == 1;
        if (!tofirst) {
            if (locked(r) || (moving(r) && r->moveKind != RUNNER_FINISHED)) RUNNER_ScoredStopAnim(r);
            else SCRIPT_WalkOff(r);
        }
        RUNNER_UnforceBehind(r);
        SOUND_OnFieldPlayB();   // the crowd on a runner put out
    }
    Services.releasecontroller(r);
    if (s.outs < 255) ++s.outs;
    if (s.outsthisplay < 255) ++s.outsthisplay;
    // The test is for exactly 3 after counting, so a further out on the same play does not repeat
    // this.
    if (s.outs == 3 && !PLAY_IsGameOver()) {
        UmpireActor *u = callingumpire();
        if (u->anim.animFlags & ANIMF_FROZEN) ANIM_SetCallback(&u->anim, CB_RUNNER_UMPCLEAR, 0);
        else u->anim.animFlags = 0;
    }
}

// ---- runs ----

void RUNNER_ScoreRuns() {
    GameState &a = g();
    GameStatus &s = a.status;
    FieldActor *batter = RUNNER_Slot(0);
    // Everyone still forced could yet be put out, so he counts as an out in advance. With two outs
    // and the batter not yet at first, 2 + 1 = 3 and the runs wait. Once he arrives his force is
    // lifted, and a later call with n at 2 counts them.
    int32_t n = s.outs + RUNNER_ForcedCount();
    // A strikeout whose batter is not yet out could still bring one more.
    if (s.strikeout && batter && !out(batter)) ++n;
    if (n >= 3) return;
    // A ball still in the air could yet be caught, a foul brings everyone back.
    if (!s.homerun && (a.ball.airborne || a.ball.foul)) return;
    int32_t side = s.battingside & 1;
    for (int32_t k = 0; k < 4; ++k) {
        FieldActor *r = RUNNER_Slot(k);
        // State 1, set on reaching home, means a run to be counted. It becomes 2 below, so
        // repeated calls, as from RUNNER_EndPlay, add each run once.
        if (!r || forced(r) || r->standBase < 4 || out(r) || RUNNER_RunState(r) != 1) continue;
        STATS_AddBatting(r, nullptr, STAT_RUNS);
        if (s.runsthisplay < 255) ++s.runsthisplay;
        s.runs[side] += 1;
        // Runs in innings past the end of the line score are left out of it but still count in the
        // totals.
        if (s.inning >= 1 && s.inning <= LINESCORE_INNINGS) {
            uint8_t &l = s.linescore.runs[side][s.inning - 1];
            if (l < 255) ++l;
        }
        if (a.totals[side][0] < 255) ++a.totals[side][0];
        int32_t field = side ^ 1;
        // This is the pitcher recorded when the runner came to bat, so a run let on by roster slot
        // 5 is charged to slot 5 even after a change. If he has no entry in the map, the present
        // pitcher is charged.
        int32_t pslot = int32_t(r->flagsB >> RUNB_PITCHERSHIFT & 0x1F);
        uint8_t mapped = pslot < GAME_ROSTER ? s.pitchermap[field][pslot] : 0xFF;
        int32_t charged = pslot;
        if (mapped < GAME_PITCHERS) {
            STATS_AddPitching(nullptr, &a.pitching[field][mapped], STAT_RUNSALLOWED);
        } else if (FieldActor *p = GAME_Actor(a.roles.pitcher)) {
            STATS_AddPitching(p, nullptr, STAT_RUNSALLOWED);
            charged = ACTOR_RosterSlot(p);
        }
        // The pitchers of record follow the score.
        STATS_TrackLead(charged);
        // The event and the player are two entries in a row, so their order matters.
        EVENTLOG_Add(EVT_RUN);
        EVENTLOG_Add(EVENTLOG_PlayerByte(r));
        setrunstate(r, 2);
        s.runscored = 1;
        if (!s.homerun) {
            PBP_SetPriority(6);
            PBP_SayRunScored(s.runs[side]);
        }
    }
}

// After this RUNNER_SlotOf no longer finds the runner, and his slot counts as a gap in the force
// chain.
void RUNNER_RemoveOut() {
    for (int32_t s = 0; s < 4; ++s) {
        FieldActor *r = RUNNER_Slot(s);
        if (r && out(r)) g().runners[s] = 0;
    }
}

// ---- after the play ----

int32_t RUNNER_SendOffOut(int32_t force) {
    // Time adds up until 20 ticks are reached, and the remainder is kept. At 6 ticks a call, the
    // fourth reaches 24, does the work and leaves 4. A forced call neither waits nor deducts.
    // Calls that merely wait return 0.
    GameState &a = g();
    uint32_t t = a.sendoffticks + a.timing.frameTicks;
    a.sendoffticks = uint16_t(t > 0xFFFF ? 0xFFFF : t);
    if (!force) {
        if (a.sendoffticks < 20) return 0;
        a.sendoffticks = uint16_t(a.sendoffticks - 20);
    }
    int32_t busy = 0;
    for (int32_t k = 0; k < 4; ++k) {
        FieldActor *r = RUNNER_Slot(k);
        if (!r || !ACTOR_Active(r) || !out(r)) continue;
        if (r->standBase == 0 && r->moveKind == 1) continue;   // the batter out on his way to first
        if (r->standBase == 1 && r->moveKind == 1) continue;
        if (k == 0 && a.status.strikeout) continue;
        // A runner in a locked motion is not sent off yet, but he is reported as busy so that the
        // caller knows to ask again.
        if (locked(r)) {
            busy = 1;
            continue;
        }
        if (r->moveKind != RUNNER_FINISHED) SCRIPT_WalkOff(r);
        if (!MOVE_Arrived(r)) busy = 1;
    }
    return busy;
}

// Brings all live runners back to the base of their slot and returns 1 once they are there. It is
// meant to be called repeatedly. With three outs there is nothing to restore.
int32_t RUNNER_ReturnAll() {
    GameState &a = g();
    if (a.status.outs >= 3) return 1;
    int32_t done = 1;
    for (int32_t k = 0; k < 4; ++k) {
        FieldActor *r = RUNNER_Slot(k);
        if (!r || !ACTOR_Active(r) || out(r)) continue;
        const int32_t *spot = k == 0 ? FIELD_BatterSpot(a.status.battinghand == 1) : ACTOR_BaseSpot(k);
        // The batter must stand exactly on his spot in the box; for the others the looser base
        // test is enough.
        bool there = k == 0 ? r->anim.pos[0] == spot[0] && r->anim.pos[2] == spot[2] : atbase(r, k);
        if (there) {
            // The batter sent back to the box takes up his stance again.
            if (k == 0 && (r->flagsA & RUNA_BIT16)) {
                r->flagsA &= ~RUNA_BIT16;
                BATTING_SetAction(7);
            }
            // The slot number undoes any base he had gained during the play.
            r->standBase = uint8_t(k);
            continue;
        }
        done = 0;
        // A runner already heading there is not given the move again, which would restart it on
        // each call.
        bool heading = moving(r) && r->moveTarget[0] == spot[0] && r->moveTarget[2] == spot[2];
        if (!heading) {
            MOVE_To(r, r->anim.pos, spot, k);
            // The mark records that the batter was sent back, so his stance is taken up once, on
            // arrival, and not for a batter who never left.
            if (k == 0) r->flagsA |= RUNA_BIT16;
            else RUNNER_StandMotion(r, k);
        }
    }
    return done;
}

int32_t RUNNER_EndPlay() {
    int32_t all = 1;
    for (int32_t k = 0; k < 4; ++k) {
        FieldActor *r = RUNNER_Slot(k);
        if (!r || !ACTOR_Active(r)) continue;
        if (!locked(r)) r->flagsA &= ~(ACTA_SLIDING | ACTA_DIVING);
        // Whoever has arrived is sent one base further on each call until he is finished. Mode 3
        // does this without a force and without a change of pace.
        if (MOVE_Arrived(r) && r->moveKind != RUNNER_FINISHED && !(r->moveFlags & MOVEF_TROTFINISH)) {
            int32_t from = r->standBase > 4 ? 4 : r->standBase;
            RUNNER_RunTo(r, from, from + 1, 3);
        }
        if (r->moveKind != RUNNER_FINISHED) all = 0;
    }
    // Scoring is tried again on each call, because a run held back by an open force may count by
    // now.
    RUNNER_ScoreRuns();
    return all;
}

// Returns 1 when nobody is between bases. A batter on a strikeout keeps it at 0 until he is out.
int32_t RUNNER_ReturnUnsafe() {
    GameStatus &s = st();
    if (s.foul || s.outs >= 3) return 1;
    int32_t settled = 1;
    for (int32_t k = 0; k < 4; ++k) {
        FieldActor *r = RUNNER_Slot(k);
        if (!live(r)) continue;
        if (k == 0 && s.strikeout) {
            settled = 0;
            continue;
        }
        if (r->moveKind == r->standBase || r->moveKind == RUNNER_FINISHED) continue;
        settled = 0;
        // An unsafe runner goes back to the last base he held. The batter before first has none to
        // return to and is left to run.
        if (!RUNNER_IsSafe(r) && r->standBase >= 1 && r->standBase <= 3) RUNNER_Advance(r, r->standBase, 1);
    }
    return settled;
}

int32_t RUNNER_StealerBase(int32_t *base) {
    if (st().foul) return 0;
    for (int32_t s = 1; s < 4; ++s)
        if (RUNNER_Slot(s) && g().actorplay.stealflags[s]) {
            // The lowest flagged slot is reported, and the base is the one he is stealing: slot 1
            // gives 2, slot 3 gives 4 for home.
            if (base) *base = s + 1;
            return 1;
        }
    return 0;
}

void RUNNER_MarkPlayedRunner(FieldActor *r) {
    GameState &a = g();
    // The first runner marked stays until the entry is cleared, so later plays on other runners do
    // not replace him.
    if (!r || a.playedrunner) return;
    FieldActor *h = FIELD_Holder();
    bool catcher = h && h == FIELD_Fielder(0);
    // While the catcher has the ball, only a runner from third is recorded.
    if (catcher && r->standBase != 3) return;
    a.playedrunner = GAME_ActorOffset(r);
}

void RUNNER_KeepOnBase(FieldActor *r, int32_t slot) {
    if (!r || slot < 0 || slot > 3) return;
    r->flagsA |= ACTOR_ACTIVE;
    if (r->moveKind == slot || (r->flagsA & (ACTA_SLIDING | ACTA_DIVING))) return;
    // RUNNER_Freeze turns down targets above 4, so such a move is cleared here before he is sent.
    if (r->moveKind > 4) MOVE_Clear(r);
    // The base drops by one per call: slot 1 standing at 3 is sent to 2.
    if (r->standBase > slot) r->standBase = uint8_t(r->standBase - 1);
    RUNNER_Advance(r, r->standBase, 1);
}

// ---- the play states' calls ----

void RUNNER_Reset() {
    // A batter at the plate whose at-bat goes on (or begins) carries nothing
    // over from his last time on the bases or from a play that did not end
    // his at-bat; the batter just struck out stays out.
    GameState &a = g();
    GameStatus &s = a.status;
    FieldActor *b = GAME_Actor(a.roles.batter);
    // The index is stored plus one, leaving 0 to mean no batter.
    uint8_t id = uint8_t(b ? 1 + (b - a.actors) : 0);
    bool fresh = id != s.platebatter || (!s.atbatover && !s.strikeout);
    if (b && fresh && b->standBase == 0) {
        b->flagsA &= ~(ACTA_OUT | ACTA_FORCED | RUNA_RETREAT | RUNA_LEAD | RUNA_DECIDED | RUNA_SLIDEMARK);
        b->flagsB &= ~(RUNB_RUN | ACTB_OUTCALL);
    }
    s.platebatter = id;
    // The table is built first because RUNNER_ClearPitchFlags reaches the runners through its
    // slots.
    RUNNER_BuildTable();
    RUNNER_ClearPitchFlags();
}

void RUNNER_AtBatStep() { RUNNER_BuildTable(); }

void RUNNER_InstallCallbacks() {
    AnimCallbacks[CB_RUNNER_RESUME] = RUNNER_ResumeRun;
    AnimCallbacks[CB_RUNNER_SNAP] = RUNNER_SnapToBase;
    AnimCallbacks[CB_RUNNER_WALKOFF] = RUNNER_ScoredWalkOff;
    AnimCallbacks[CB_RUNNER_UMPCLEAR] = clearumpflags;
}
static_assert(CB_RUNNER_UMPCLEAR < ANIM_CALLBACKS);
