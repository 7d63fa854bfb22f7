// The runners' decisions, tick by tick: how far to lead off before the
// pitch, whether to go with it, to dive back on a throw before it, and with
// the ball in play whether to advance, hold, bluff or return (tagging up
// after a catch), slide or dive into a base, or sprint. A computer runner
// decides from timing margins: the ticks he needs to reach a base against
// the ticks the defence needs to have the ball there.
#include <cstdlib>
#include <cstring>

#include "ballgame/actors.h"
#include "ballgame/actorsvc.h"
#include "ballgame/fielding.h"
#include "ballgame/gamestate.h"
#include "ballgame/movement.h"
#include "ballgame/random.h"
#include "ballgame/runners.h"
#include "ballgame/services.h"
#include "ballgame/tuning.h"
#include "data/nvram.h"
#include "motion/anim.h"

// Each tick has two halves that must run in this order. RUNNER_Tick refreshes RunnerBlock through
// RUNNER_Assess: the runners' ticks to the next base and back, the defence's ticks to the bases,
// and whom to play on. RUNNER_Control then picks an action per slot, from commands or from the
// decision functions, and carries it out once it has been repeated often enough. If the assessment
// has not run for the current clock, RUNNER_Control still takes commands but neither decides by
// itself nor carries actions out. Slot 0 is the batter, slots 1 to 3 the runners already on base.
RunnerDecisions RunnerBlock;

namespace {

// The aggressiveness table: one value per level 0 conservative, 1 normal, 2 aggressive.
constexpr int16_t Aggression[20][3] = {
    {70, 75, 80},     {-18, -8, 0},  {45, 60, 70},  {30, 40, 55},    {22, 25, 35},
    {-3, 5, 13},      {40, 55, 60},  {10, 20, 45},  {13, 25, 38},    {20, 20, 20},
    {5, 5, 5},        {40, 40, 40},  {35, 35, 35},  {35, 35, 35},    {100, 100, 100},
    {6, 8, 14},       {-40, -24, 15}, {-50, -33, -12}, {-55, -42, -22}, {10, 7, 0},
};
enum { P0, P1, P2, P3, P4, P5, P6, P7, P8, P9, P10, P11, P12, P13, P14, P15, P16, P17, P18, P19 };

constexpr int32_t SEQ_DIVEBACK = 0x37;
constexpr int32_t PLAYPHASE_PITCH = 8, PLAYPHASE_BATTED = 0x0C;
constexpr int32_t ROSTER_DIVER = 813;
constexpr int32_t INFIELD = 1120;

RunnerDecisions &rb() { return RunnerBlock; }
GameState &g() { return GameArea; }
GameStatus &st() { return GameArea.status; }

bool out(const FieldActor *r) { return (r->flagsA & ACTA_OUT) != 0; }
bool locked(const FieldActor *r) { return (r->anim.animFlags & ANIMF_FROZEN) != 0; }
bool moving(const FieldActor *r) { return (r->moveFlags & MOVEF_ACTIVE) && !MOVE_Arrived(r); }
bool diving(const FieldActor *r) { return (r->flagsA & ACTA_DIVING) != 0; }
bool sliding(const FieldActor *r) { return (r->flagsA & ACTA_SLIDING) != 0; }
bool stealing(int32_t slot) { return slot >= 1 && slot <= 3 && g().actorplay.stealflags[slot] != 0; }
int32_t base0(const FieldActor *r) { return r->standBase <= 3 ? r->standBase : 3; }
bool batterstarting(const FieldActor *r) { return (r->flagsA & ACTA_BATTERSTART) && r->moveKind == 1; }
bool live() { return st().runnersphase == RUNPHASE_INPLAY; }

// The settings live in the game state (a restored game keeps them): two
// bits a base, first..third, in GameStatus::leadsettings and runsettings.
int32_t setting(int32_t which, int32_t slot) {
    // A slot's setting is filed under the base he runs to, so slot 0 reads bits 0 and 1, and slot
    // 1 bits 2 and 3. A stored 3 counts as level 2.
    int32_t base = slot + 1;
    if (base < 1 || base > 3) return 0;   // the runner from third keeps level 0
    int32_t v = (which ? st().runsettings : st().leadsettings) >> (2 * (base - 1)) & 3;
    return v > 2 ? 2 : v;
}
int32_t leadlevel(int32_t slot) { return setting(0, slot); }
int32_t runlevel(int32_t slot) { return setting(1, slot); }
int32_t P(int32_t row, int32_t level) { return RUNNER_Aggression(row, level); }

// Actions: 0 nothing, 1 freeze, 2 and 4 advance, 3 go back to his base, 5 bluff forward, 6 bluff
// back. The sub value picks the slide or dive that goes with it, and repeats is how many further
// ticks the same action must stand before it is carried out; 0 acts at once.
void decide(int32_t slot, int32_t action, int32_t sub, int32_t repeats) {
    rb().action[slot] = action;
    rb().sub[slot] = sub;
    rb().required[slot] = repeats;
}

bool cpurunning() {
    if (GameSetupBlock.options & 0x20) return true;
    return !Services.inputsidehuman(st().battingside & 1);
}

// His run rate (16.16 field units a tick): the rate he really runs, from his
// speed rating, cached in his record with the roster slot it belongs to.
struct RunnerRest {
    int32_t runrate;
    uint8_t rateslot;   // 1 + roster slot of the cached rate, 0 none
};
int32_t runrate(FieldActor *r) {
    RunnerRest rest;
    std::memcpy(&rest, r->runnerrest, sizeof rest);
    uint8_t slot = uint8_t(1 + ACTOR_RosterSlot(r));
    // A stored rate of 0 is never accepted, so RUNNER_ClearState forces a fresh one by zeroing the
    // record. The floor of 1 keeps the rate fit as a divisor.
    if (rest.rateslot != slot || rest.runrate <= 0) {
        rest.runrate = ACTOR_RunnerRate(r);
        if (rest.runrate <= 0) rest.runrate = 1;
        rest.rateslot = slot;
        std::memcpy(r->runnerrest, &rest, sizeof rest);
    }
    return rest.runrate;
}

int32_t ballpoint(int32_t out[3]) {
    out[0] = g().ball.pos[0];
    out[1] = 0;
    out[2] = g().ball.pos[2];
    return 1;
}

// The ball counts as in the infield: its holder near the mound, or a loose
// (or thrown) ball near it whose throw target is near it too.
bool ballinfield() {
    FieldActor *h = FIELD_Holder();
    if (h) return RUNNER_BallNearMound(h->anim.pos) != 0;
    if (g().ball.kind != BALLKIND_LOOSE) return false;
    int32_t p[3];
    ballpoint(p);
    FieldActor *t = GAME_Actor(g().throwtarget);
    return RUNNER_BallNearMound(p) && t && RUNNER_BallNearMound(t->anim.pos);
}

// A fly whose landing point lies more than 80 units beyond a foul line.
bool flyingfoul() {
    const BallState &b = g().ball;
    if (!b.airborne || b.kind != BALLKIND_BATTED) return false;
    return b.marker[0] > 80 || b.marker[2] < -80;
}

}  // namespace

int32_t RUNNER_Aggression(int32_t row, int32_t level) {
    if (row < 0 || row >= 20) return 0;
    level = level < 0 ? 0 : level > 2 ? 2 : level;
    return Aggression[row][level];
}

void RUNNER_SetAggression(int32_t base, int32_t lead, int32_t run) {
    if (base < 1 || base > 3) return;
    int32_t sh = 2 * (base - 1);
    // Only the base's two bits change: for base 2 and level 2, 0b010101 becomes 0b011001.
    auto put = [&](uint8_t &byte, int32_t v) {
        v = v < 0 ? 0 : v > 2 ? 2 : v;
        byte = uint8_t((byte & ~(3 << sh)) | v << sh);
    };
    put(st().leadsettings, lead);
    put(st().runsettings, run);
}

void RUNNER_ClearState() {
    std::memset(&RunnerBlock, 0, sizeof RunnerBlock);
    for (int32_t b = 1; b <= 3; ++b) RUNNER_SetAggression(b, 1, 1);
    for (FieldActor &a : g().actors) std::memset(a.runnerrest, 0, sizeof a.runnerrest);
}

// ---- times ----

int32_t RUNNER_TimeForDistance(FieldActor *r, int32_t distance) {
    if (!r) return 0;
    // The distance is raised to 16.16 to match the rate: 640 units at 8 units a tick (524288) take
    // 80 ticks.
    return int32_t((int64_t(distance) << 16) / runrate(r));
}

// Gives the ticks to get back by diving, or -1 when a dive does not fit; RUNNER_TimeToBase then
// falls back on stepping or running.
int32_t RUNNER_DiveBackTime(FieldActor *r) {
    if (!r) return -1;
    int32_t length = MoveSlideLength[0];
    const int32_t *spot = ACTOR_BaseSpot(base0(r));
    if (length <= 0 || !spot) return -1;   // no dive travel: no dive back
    int32_t d = MOVE_Distance(r->anim.pos, spot) + 8;
    int32_t ratio = int32_t((int64_t(d) << 16) / length);
    // A dive is refused from 1.6 dive lengths upward, and at 136 units or less, the added 8
    // included. With a length of 400, a runner 292 units away has d 300 and a ratio of 0.75, so k
    // is 1.0; beyond 0.82 lengths k drops to 0.7.
    if (ratio >= 104857 || d <= 136) return -1;
    int32_t k = ratio <= 53739 ? 0x10000 : 45876;
    int32_t reaction = 60 - FIELD_CardRating(r, 23) / 16, frames = 14;
    if (r->anim.seq == SEQ_DIVEBACK && diving(r)) {
        reaction = 0;
        frames = 14 - r->anim.frame;
        if (frames < 0) frames = 0;
    }
    return ANIM_FramesToTime(SEQ_DIVEBACK, k, frames) + reaction;
}

int32_t RUNNER_TimeToBase(FieldActor *r, int32_t b) {
    if (!r || b < 0 || b > 4) return 0;
    if (r == RUNNER_Slot(0) && r->standBase == 0 && b == 1 && r->runStart == 0) return 0;
    const int32_t *spot = ACTOR_BaseSpot(b);
    int32_t d = MOVE_Distance(r->anim.pos, spot);
    if (st().runnersphase == RUNPHASE_LEADS && b == r->standBase) {
        int32_t t = RUNNER_DiveBackTime(r);
        if (t >= 0) return t;
        // Refused dives: close enough to step back, or too far off to dive,
        // when he has to run back all the way.
        if (d + 8 <= 136) return 0;
    }
    return RUNNER_TimeForDistance(r, d);
}

int32_t RUNNER_DefenceTime(int32_t b) { return b >= 0 && b <= 4 ? rb().defenceA[b] : 0; }

// Positive means he beats the ball by that many ticks: ball due in 70, 50 to run, margin 20. A
// moveKind above 4 is no base, so his own base is measured instead. The times are those of the
// last RUNNER_Assess.
int32_t RUNNER_MarginToTarget(const FieldActor *r, int32_t slot) {
    if (slot < 0) slot = RUNNER_SlotOf(r);
    if (!r || slot < 0 || slot > 3) return 600;
    int32_t t = r->moveKind <= 4 ? r->moveKind : base0(r);
    bool holds = t == r->standBase;
    return rb().defenceB[t] - (holds ? rb().timeback[slot] : rb().timenext[slot]);
}

// Two bases ahead adds the full leg between them to the time for the next: 50 ticks to second and
// 90 from there to third give 140. Bases behind him or further on give 300.
int32_t RUNNER_TimeToNamedBase(FieldActor *r, int32_t b) {
    int32_t slot = RUNNER_SlotOf(r);
    if (!r || slot > 3) return 300;
    int32_t base = r->standBase;
    if (b == base) return rb().timeback[slot];
    if (b == base + 1) return rb().timenext[slot];
    if (b == base + 2 && base + 2 <= 4)
        return rb().timenext[slot] + ACTOR_TicksFrom(r, ACTOR_BaseSpot(base + 1), ACTOR_BaseSpot(base + 2));
    return 300;
}

int32_t RUNNER_BallNearMound(const int32_t point[3]) {
    if (!point) return 0;
    return MOVE_Distance(point, g().homepositions[1]) <= INFIELD ? 1 : 0;
}

// ---- the assessment ----

void RUNNER_Tick(int32_t start) {
    RunnerDecisions &b = rb();
    if (!start && b.active) return;
    b.active = 1;
    if (b.playticks < 1 << 30) ++b.playticks;
    for (int32_t &h : b.holdadvice) h = 0;
    FieldActor *batter = RUNNER_Slot(0);
    // With two outs, a claimed ball sets this mode only if the batter is already out.
    b.tagupmode = g().field.claimed && (st().outs < 2 || (batter && out(batter))) ? 1 : 0;
    RUNNER_Assess();
}

void RUNNER_Step(int32_t everytick) { RUNNER_Tick(everytick); }

void RUNNER_Assess() {
    RunnerDecisions &b = rb();
    GameState &a = g();
    // Stored as clock + 1 so that a zeroed block does not pass for assessed at clock 0.
    b.assessedtick = a.timing.clock + 1;
    FIELD_EstimateBallTicks(b.defenceA, b.defenceB);
    FieldActor *claimfree = nullptr;
    (void)claimfree;
    for (int32_t k = 0; k < 4; ++k) {
        FieldActor *r = RUNNER_Slot(k);
        b.timenext[k] = b.timeback[k] = b.leg[k] = 0;
        b.gap[k] = 16000;
        if (!r || !ACTOR_Active(r) || out(r) || r->moveKind == RUNNER_FINISHED || r->standBase > 3) continue;
        int32_t base = r->standBase, lvl = runlevel(k);
        bool advancing = r->moveKind > base && r->moveKind <= 4;
        int32_t tn = RUNNER_TimeToBase(r, base + 1);
        tn -= tn < 10 ? tn : 10;
        // With the ball in play, a moving runner pays row P0, 75 ticks at level 1, for turning
        // round: here if he is not advancing, and on the way back below if he is.
        if (!advancing && moving(r) && live()) tn += P(P0, lvl);
        int32_t tb = RUNNER_TimeToBase(r, base);
        tb -= tb < 10 ? tb : 10;
        if (advancing && moving(r) && live()) tb += P(P0, lvl);
        b.timenext[k] = tn;
        b.timeback[k] = tb;
        b.leg[k] = RUNNER_TimeForDistance(r, MOVE_Distance(ACTOR_BaseSpot(base), ACTOR_BaseSpot(base + 1)));
        int32_t gapd = 16000;
        for (int32_t j = k + 1; j < 4; ++j) {
            FieldActor *n = RUNNER_Slot(j);
            if (!n || !ACTOR_Active(n) || out(n)) continue;
            gapd = RUNNER_PathDistance(n) - RUNNER_PathDistance(r);
            break;
        }
        b.gap[k] = RUNNER_TimeForDistance(r, gapd);
    }
    // Whom the defence should play on at each base.
    for (uint32_t &p : b.playat) p = 0;
    bool twoouts = st().outs == 2, claimed = a.field.claimed != 0;
    for (int32_t k = 0; k < 4; ++k) {
        FieldActor *r = RUNNER_Slot(k);
        if (!r || out(r) || !(r->flagsA & ACTA_FORCED) || r->standBase > 3) continue;
        // With fewer than two outs and a claimed ball, a forced runner is played on at the base he
        // came from. The batter has none behind him, so he is awaited at first in either case.
        int32_t at = twoouts || r->standBase == 0 || !claimed ? r->standBase + 1 : r->standBase;
        b.playat[at] = GAME_ActorOffset(r);
    }
    // Starting with the highest slot, each unforced runner is entered at the next base if it is
    // free and defenceA plus row P5 exceeds his time, otherwise at his own if that is free. Forced
    // runners were entered first and are not displaced.
    for (int32_t k = 3; k >= 0; --k) {
        FieldActor *r = RUNNER_Slot(k);
        if (!r || out(r) || (r->flagsA & ACTA_FORCED) || r->standBase > 3) continue;
        int32_t base = r->standBase;
        if (b.defenceA[base + 1] + P(P5, runlevel(k)) > b.timenext[k] && !b.playat[base + 1])
            b.playat[base + 1] = GAME_ActorOffset(r);
        else if (!b.playat[base])
            b.playat[base] = GAME_ActorOffset(r);
    }
    // Hold advice.
    FieldActor *holder = FIELD_Holder();
    bool loose = a.ball.kind == BALLKIND_BATTED && !holder;
    int32_t phase = st().phase;
    if (!(loose || phase == PLAYPHASE_PITCH || phase == PLAYPHASE_BATTED)) {
        bool infield = ballinfield();
        bool catcherholds = holder && holder == FIELD_Fielder(0);
        for (int32_t k = 0; k < 4; ++k) {
            FieldActor *r = RUNNER_Slot(k);
            if (!r || r->standBase > 3) continue;
            // Advice 1 means stay or go back. It stands for a runner who is not stealing while the
            // catcher holds a ball with battedkind 0. Otherwise, with the ball in the infield, it
            // is withdrawn when the ball would beat him back; elsewhere when he has over 5 ticks
            // to spare at the next base or under 5 at his own.
            int32_t base = r->standBase, advice = 1;
            if (st().battedkind != 0 || !catcherholds || stealing(k)) {
                if (infield) {
                    if (b.timeback[k] > b.defenceB[base]) advice = 0;
                } else if (b.defenceB[base + 1] - b.timenext[k] > P(P10, 0) ||
                           b.defenceB[base] - b.timeback[k] < P(P10, 0)) {
                    advice = 0;
                }
            }
            b.holdadvice[k] = advice;
        }
    }
    // Away from the middle of the infield the count starts over, so the 600-tick limit in
    // RUNNER_Control applies to plays where the ball stays close in.
    int32_t mid[3] = {(a.basespots[0][0] + a.basespots[2][0]) / 2, 0, (a.basespots[0][2] + a.basespots[2][2]) / 2};
    int32_t bp[3];
    ballpoint(bp);
    if (MOVE_Distance(bp, mid) > INFIELD) b.playticks = 0;
}

// ---- the decisions by phase ----

void RUNNER_DecideLead(int32_t slot, FieldActor *r) {
    RunnerDecisions &b = rb();
    int32_t lvl = leadlevel(slot), base = base0(r);
    // This is the margin left once his reaction is paid: ball due in 60, 30 to get back and a
    // rating of 320 (40 ticks) give -10. At level 1 anything above -24 lengthens the lead.
    int32_t m = b.defenceB[base] - b.timeback[slot] - (60 - FIELD_CardRating(r, 23) / 16);
    decide(slot, 0, 0, 0);
    if (m > P(P16, lvl)) {
        RUNNER_ExtendLead(r);
    } else if (m > P(P17, lvl)) {
        // Between -33 and -24 at level 1 he mostly keeps his lead: RAND_Get gives 0 to 32767, so a
        // draw up to 799 comes about once in 41. Each draw advances the shared game sequence, so
        // adding or dropping one shifts all later draws.
        if (RAND_Get() > 799) {
            if (RAND_Get() <= 149) RUNNER_ShortenLead(r);
        } else {
            RUNNER_ExtendLead(r);
        }
    } else if (m <= P(P18, lvl) - 8 || RAND_Get() < 600) {
        RUNNER_ShortenLead(r);
    } else if (RAND_Get() <= 149) {
        RUNNER_ExtendLead(r);
    }
}

void RUNNER_DecideOnPitch(int32_t slot, FieldActor *r) {
    RunnerDecisions &b = rb();
    int32_t base = base0(r), lvl = leadlevel(slot);
    int32_t m = b.defenceB[base] - b.timeback[slot];
    bool go = stealing(slot);
    // A runner goes too if a man behind him is stealing the base he stands on. This does not
    // chain: with only the man on first stealing, the man on second goes but the man on third does
    // not.
    for (int32_t j = 1; j < slot && !go; ++j) {
        FieldActor *o = RUNNER_Slot(j);
        if (o && stealing(j) && o->standBase + 1 == r->standBase) go = true;
    }
    if (go) {
        decide(slot, 2, 2, 0);
        b.playticks = 0;
        return;
    }
    FieldActor *h = FIELD_Holder();
    // The margins come from the lead level: level 1 bluffs forward above -33 and back above -42,
    // and anything worse sends him back.
    if (b.holdadvice[slot] == 1 || (b.timeback[slot] < 15 && h && h == FIELD_Fielder(0))) decide(slot, 3, 1, 3);
    else if (m > P(P17, lvl)) decide(slot, 5, 1, 1);
    else if (m > P(P18, lvl)) decide(slot, 6, 1, 1);
    else decide(slot, 3, 1, 3);
}

void RUNNER_DecidePickoff(int32_t slot, FieldActor *r) {
    // The runner on the selected base gets sub 3, which makes him dive back when the ball is due
    // less than 35 ticks after him.
    decide(slot, 3, st().runnerselection == r->standBase ? 3 : 1, 0);
    rb().playticks = 0;
}

void RUNNER_DecideHold(int32_t slot, FieldActor *) { decide(slot, 3, 0, 0); }

void RUNNER_DecideInPlay(int32_t slot, FieldActor *r) {
    if (stealing(slot)) return;
    RunnerDecisions &b = rb();
    bool f = (r->flagsA & ACTA_FORCED) != 0;
    // A computer runner drops the force while the ball may be caught or is heading foul, so that
    // he weighs his margins below instead of going straight to action 4.
    if (cpurunning() && (b.tagupmode || flyingfoul())) f = false;
    bool crowded = false;
    if (!(slot == 0 && b.tagupmode))
        for (int32_t k = 0; k < 4; ++k) {
            FieldActor *o = RUNNER_Slot(k);
            if (o && o != r && ACTOR_Active(o) && !out(o) && o->standBase == r->standBase &&
                ACTOR_AtBase(o, o->anim.pos, o->standBase))
                crowded = true;
        }
    if (crowded || f) {
        decide(slot, 4, 0, 4);
        return;
    }
    if (b.tagupmode) RUNNER_DecideTagUp(slot, r);
    else RUNNER_DecideGroundBall(slot, r);
}

void RUNNER_DecideTagUp(int32_t slot, FieldActor *r) {
    RunnerDecisions &b = rb();
    int32_t L = runlevel(slot), base = base0(r);
    int32_t A = b.defenceA[base] - b.timeback[slot];
    int32_t Bn = b.defenceA[base + 1] - b.leg[slot];
    uint32_t me = GAME_ActorOffset(r);
    b.playticks = 0;
    if (slot == 0 && b.playat[base] && b.playat[base] != me) return decide(slot, 3, 1, 0);
    if (base == 3) return decide(slot, 3, 1, 3);
    if (Bn > P(P1, L) && (!b.playat[base + 1] || b.playat[base + 1] == me) && slot != 0)
        return decide(slot, 3, 1, 3);
    if (b.defenceA[base] < 40) return decide(slot, 3, 1, 3);
    bool advancing = r->moveKind > r->standBase && r->moveKind <= 4;
    int32_t x = (r->flagsA & RUNA_TURNED) && advancing ? 0 : P(P0, L);
    // At level 1, and without the waiver of x, A above 135 runs on, above 48 bluffs forward, above
    // 32 freezes, above 25 bluffs back, and the rest returns. The first two also need over 40
    // ticks to the next base; closer than that, they end in the freeze.
    if (A > x + P(P2, L) && b.timenext[slot] > P(P11, L)) return decide(slot, 2, 1, 3);
    if (A > P(P3, L) + P(P15, L) && b.timenext[slot] > P(P11, L)) return decide(slot, 5, 1, 1);
    if (A > P(P3, L) - P(P15, L)) return decide(slot, 1, 1, 1);
    if (A <= P(P4, L)) decide(slot, 3, 0, 3);
    else decide(slot, 6, 1, 1);
}

void RUNNER_DecideGroundBall(int32_t slot, FieldActor *r) {
    static constexpr int32_t NearRelief[4] = {0, 0, 10, 30}, MidRelief[4] = {0, 0, 5, 12};
    RunnerDecisions &b = rb();
    int32_t L = runlevel(slot), base = base0(r);
    int32_t tn = b.timenext[slot], tb = b.timeback[slot];
    // S is his margin over the ball at the next base, R the one back at his own.
    int32_t S = b.defenceB[base + 1] - tn, R = b.defenceB[base] - tb;
    bool advancing = r->moveKind > r->standBase && r->moveKind <= 4;
    int32_t x = (r->flagsA & RUNA_TURNED) && advancing ? 0 : P(P0, L);
    // This is the margin asked for before he runs. Level 1 starts at 5 plus advancemargin, and
    // being near the next base lowers it: from third by 30 with under 40 ticks to go, and by 12
    // with under 80.
    int32_t t = P(P5, L) + BallTune.advancemargin;
    uint32_t me = GAME_ActorOffset(r);
    int32_t bp[3];
    ballpoint(bp);
    if (b.defenceB[base + 1] > b.defenceA[base + 1] && MOVE_Distance(bp, r->anim.pos) > 640) t -= P(P19, L);
    if (tn < 40) t -= NearRelief[base];
    else if (tn < 80) t -= MidRelief[base];
    // Going forward turns into a freeze when the runner ahead is less than 40 ticks away, so that
    // he does not run up on him.
    auto finish = [&]() {
        int32_t act = b.action[slot];
        if ((act == 2 || act == 5) && b.gap[slot] < 40) decide(slot, 1, 1, 2);
    };
    if (b.defenceB[base] < 30 && tb < 30) return decide(slot, 3, 2, 1);
    if (S > t && (!b.playat[base + 1] || b.playat[base + 1] == me)) {
        decide(slot, 2, 1, 3);
        b.playticks = 0;
        return finish();
    }
    if (b.holdadvice[slot] == 1 || (S > 60 && b.defenceB[base] < 70)) return decide(slot, 3, 1, 3);
    // The advance has failed its test by now, so the choice rests on how easily he gets back. At
    // level 1 with x at 75, R above 130 still goes on to draw the play out, above 95 bluffs
    // forward, above 87 freezes, above 25 bluffs back or returns, and above -20 returns.
    if (R > P(P6, L) + x) {
        decide(slot, 2, 1, 3);
        b.playticks = 0;
        return finish();
    }
    if (R > P(P7, L) + x) {
        decide(slot, 5, 1, 3);
        return finish();
    }
    if (R > P(P7, L) - P(P15, L) + x) return decide(slot, 1, 1, 3);
    if (R > P(P8, L)) {
        static constexpr int32_t PathDir[4] = {0, 256, 512, 768};
        const int32_t *spot = ACTOR_BaseSpot(base);
        bool off = spot && (spot[0] != r->anim.pos[0] || spot[2] != r->anim.pos[2]);
        // Headings run 0 to 1023 round the circle, so differences wrap: 1000 against 0 is 24, not
        // 1000. He bluffs back only within 64, about 22 degrees, of the heading listed for his
        // base.
        int32_t dir = off ? MOVE_Direction(spot, r->anim.pos) : 0;
        int32_t diff = std::abs(((dir - PathDir[base]) & 1023) > 512 ? ((dir - PathDir[base]) & 1023) - 1024
                                                                     : ((dir - PathDir[base]) & 1023));
        return decide(slot, off && diff <= 64 ? 6 : 3, 1, 3);
    }
    if (R > -P(P9, L)) return decide(slot, 3, 1, 3);
    // Here the ball beats him back by at least 20 ticks. He still goes back if his own base is the
    // near one, or if the ball would reach the next base less than 10 ticks after his own;
    // otherwise he runs on.
    if ((tn > 40 && tb < 40) || b.defenceB[base + 1] - 10 < b.defenceB[base]) return decide(slot, 3, 2, 1);
    if (batterstarting(r)) return decide(slot, 0, 1, 1);
    decide(slot, 2, 2, 1);
    finish();
}

// The last two arguments are margins in ticks: with d 35 and 30 ticks left to run, he dives if the
// ball is due in under 65. The dive is tested before the slide, and a runner heading home with the
// ball under 25 ticks behind him only hurries.
void RUNNER_SlideOrDive(int32_t slot, FieldActor *r, int32_t d, int32_t s) {
    if (!r || slot < 0 || slot > 3) return;
    RunnerDecisions &b = rb();
    int32_t base = base0(r), tn = b.timenext[slot];
    if (r->moveKind == 4 && b.defenceB[4] - 25 < tn) {
        ACTOR_SetHurry(r, 15);
        return;
    }
    int32_t next = base + 1 <= 4 ? base + 1 : 4;
    if (!diving(r) && b.defenceB[next] - d < tn) RUNNER_StartDive(r);
    else if (!sliding(r) && b.defenceB[next] - s < tn) RUNNER_StartSlide(r);
}

// ---- control ----

namespace {

void carryout(int32_t slot, FieldActor *r, bool cpu) {
    RunnerDecisions &b = rb();
    int32_t base = base0(r), tb = b.timeback[slot];
    switch (b.action[slot]) {
    case 1: RUNNER_Freeze(r); break;
    case 2:
    case 4:
        RUNNER_Advance(r, base + 1, 1);
        if (!cpu) break;
        if (b.sub[slot] == 1) {
            RUNNER_SlideOrDive(slot, r, P(P12, 0), P(P14, 0));
        } else if (b.sub[slot] == 2) {
            RUNNER_SlideOrDive(slot, r, P(P14, 0), 10000);
            if (!diving(r) && !sliding(r)) r->flagsA |= ACTA_SLIDEPENDING;
            ACTOR_SetHurry(r, 15);
        }
        break;
    case 3:
        if (!batterstarting(r)) {
            // Back from a lead the way he came: his lead is no longer a target.
            RUNNER_Advance(r, base, 1);
        }
        if (b.sub[slot] == 1) {
            if (cpu && !diving(r) && b.defenceB[base] - P(P13, 0) < tb) RUNNER_StartDive(r);
        } else if (b.sub[slot] == 2) {
            if (cpu) {
                if (!diving(r)) RUNNER_StartDive(r);
                if (!diving(r) && !sliding(r)) r->flagsA |= ACTA_SLIDEPENDING;
                ACTOR_SetHurry(r, 15);
            }
        } else if (b.sub[slot] == 3) {
            if (!diving(r) && b.defenceB[base] - 35 < tb) RUNNER_StartDiveBack(r);
        }
        break;
    case 5:
    case 6:
        if (!ACTOR_AtBase(r, r->anim.pos, r->standBase)) {
            if (b.action[slot] == 5) RUNNER_FakeForward(r);
            else RUNNER_FakeBack(r);
            // RUNNER_Control skips a frozen runner, so leaving the flag set would shut him out of
            // further decisions.
            r->anim.animFlags &= ~ANIMF_FROZEN;
        }
        break;
    default: break;
    }
}

}  // namespace

void RUNNER_Control() {
    RunnerDecisions &b = rb();
    GameState &a = g();
    GameStatus &s = a.status;
    RUNNER_TouchBase();
    bool cpu = cpurunning();
    // The commands of this call: the controls fill the block's command fields
    // and they hold for one call.
    int32_t all = b.allcommand, hurry = b.hurrycommand, dive = b.divecommand, slide = b.slidecommand;
    int32_t per[5];
    std::memcpy(per, b.basecommand, sizeof per);
    b.allcommand = b.hurrycommand = b.divecommand = b.slidecommand = 0;
    std::memset(b.basecommand, 0, sizeof b.basecommand);
    // Commands are 1 advance, 2 return and 3 steal; the first two can address all runners or one
    // base, the steal just one base.
    bool advancecmd = all == 1 || per[1] == 1 || per[2] == 1 || per[3] == 1 || per[4] == 1;
    // Outside the lead phase a set latch swallows advance commands, and the first call without one
    // releases it. An advance held on from earlier therefore counts only after it has been let go.
    if (s.runnersphase != RUNPHASE_LEADS && b.advancelatch) {
        if (advancecmd) {
            if (all == 1) all = 0;
            for (int32_t &p : per)
                if (p == 1) p = 0;
        } else {
            b.advancelatch = 0;
        }
    }
    int32_t phase = s.runnersphase;
    // Decisions only on a tick the assessment has run: the times they read are
    // this tick's, and a game restored between pitches decides as the straight
    // run does.
    bool assessed = b.assessedtick == a.timing.clock + 1;
    for (int32_t k = 0; k < 4; ++k) {
        FieldActor *r = RUNNER_Slot(k);
        if (!r || !ACTOR_Active(r) || out(r) || locked(r)) continue;
        // This freezes at the base he held before the ball went up, which the return command below
        // relies on. A batter's 0 is stored as 1.
        if (!a.ball.airborne && !(r->flagsA & RUNA_RETREAT)) r->originBase = uint8_t(r->standBase ? r->standBase : 1);
        if (r->flagsA & RUNA_RETREAT) {
            RUNNER_KeepOnBase(r, k);
            continue;
        }
        if (r->standBase > 3) continue;
        int32_t base = r->standBase;
        if (base >= 1 && phase != RUNPHASE_OVER && !cpu) {
            bool adv = all == 1 || per[base] == 1;
            bool ret = all == 2 || per[base] == 2 || (a.ball.airborne && per[base - 1] == 2);
            if (per[base] == 3 && k >= 1) a.actorplay.stealflags[k] = 1;
            if (adv) {
                if (phase == RUNPHASE_LEADS) {
                    RUNNER_ExtendLead(r);
                } else if ((all == 1 || !RUNNER_SharesBase(r)) && (phase != RUNPHASE_PICKOFF || r->reactDelay == 0)) {
                    // A commanded action needs no repeats, and RUNA_DECIDED keeps the automatic
                    // choice further down from replacing it.
                    decide(k, 2, 0, 0);
                    r->flagsA |= RUNA_DECIDED;
                    if (phase == RUNPHASE_PITCH && k >= 1) a.actorplay.stealflags[k] = 1;
                }
            } else if (ret) {
                if (phase == RUNPHASE_LEADS) {
                    RUNNER_ShortenLead(r);
                } else {
                    // Stepping standBase back makes action 3 aim one base further back: a runner
                    // from first who stands on second during a fly goes from 2 to 1 and is sent to
                    // first.
                    if (ACTOR_AtBase(r, r->anim.pos, base) && r->originBase < base) r->standBase = uint8_t(base - 1);
                    decide(k, 3, 0, 0);
                    r->flagsA |= RUNA_DECIDED;
                    if (phase == RUNPHASE_PITCH && k >= 1) a.actorplay.stealflags[k] = 0;
                }
            }
        }
        // The batter decides nothing until he has set off for first.
        if (k == 0 && (phase != RUNPHASE_INPLAY || r->runStart == 0)) continue;
        if ((r->flagsA & RUNA_DECIDED) || r->reactDelay != 0 || !assessed) continue;
        if (cpu && b.playticks > 600) {
            decide(k, 3, 1, 3);
            continue;
        }
        switch (phase) {
        case RUNPHASE_LEADS:
            if (cpu && base >= 1) RUNNER_DecideLead(k, r);
            break;
        case RUNPHASE_PITCH:
            if ((cpu || stealing(k)) && base >= 1) RUNNER_DecideOnPitch(k, r);
            break;
        case RUNPHASE_PICKOFF:
            if (base >= 1) RUNNER_DecidePickoff(k, r);
            break;
        case RUNPHASE_INPLAY:
            // A human side's runners are moved automatically in play only when forced.
            if (cpu || (r->flagsA & ACTA_FORCED)) RUNNER_DecideInPlay(k, r);
            break;
        case RUNPHASE_OVER:
            if (cpu) RUNNER_DecideHold(k, r);
            break;
        default: break;
        }
    }
    // Carrying the decisions out.
    if (assessed) {
        for (int32_t k = 0; k < 4; ++k) {
            FieldActor *r = RUNNER_Slot(k);
            if (!r || !ACTOR_Active(r) || out(r)) continue;
            // These marks hold for one tick; carryout sets the pending slide again if it is still
            // due.
            r->flagsA &= ~(RUNA_SLIDEMARK | ACTA_SLIDEPENDING);
            if (locked(r)) continue;
            if (FIELDER_RosterId(r) == ROSTER_DIVER) RUNNER_StartDive(r);
            if (dive) RUNNER_StartDive(r);
            else if (stealing(k) && !slide) RUNNER_StartDive(r);
            else if (slide) RUNNER_StartSlide(r);
            if (hurry && !(r->flagsA & ACTA_BATTERSTART)) ACTOR_SetHurry(r, 15);
            int32_t act = b.action[k];
            if (act == 0) continue;
            // With required 3, a new action sets the count to 0 and is carried out on the fourth
            // tick in a row. Action 0 leaves the count alone.
            if (act == b.lastaction[k]) {
                if (b.repeats[k] < 1 << 20) ++b.repeats[k];
            } else {
                b.repeats[k] = 0;
                b.lastaction[k] = act;
            }
            if (b.repeats[k] >= b.required[k]) carryout(k, r, cpu);
        }
    }
    // A runner leaving his base after a catch has tagged up.
    uint8_t &fly = a.field.flycaught;
    // Bit 0x80 records the tag-up, and once it is set the search is skipped. The runner must be
    // within 8 units of the bag on both axes and already heading for the next base.
    if (live() && fly && !(fly & 0x80) && s.outs < 3) {
        for (int32_t k = 0; k < 4; ++k) {
            FieldActor *r = RUNNER_Slot(k);
            if (!r || out(r) || r->lastBase != r->standBase || r->moveKind != r->standBase + 1) continue;
            const int32_t *spot = ACTOR_BaseSpot(r->standBase);
            if (spot && std::abs(r->anim.pos[0] - spot[0]) <= 8 && std::abs(r->anim.pos[2] - spot[2]) <= 8) {
                fly |= 0x80;
                break;
            }
        }
    }
    RUNNER_ScoreRuns();
}

// The loop's periodic call: the decisions run in RUNNER_Control, which the
// play states call every tick.
void RUNNER_Decide() {}
