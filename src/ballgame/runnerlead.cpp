// The moves a runner makes off his base and back onto it: leads and fake
// steps, the start of a steal with the pitch, the reaction delays at
// contact, at a throw before the pitch and at a steal start, the feet-first
// slide, the head-first dive and the dive back, and the check that ends a
// slide or a dive on the base.
#include "ballgame/runners.h"

#include <cstdlib>

#include "ballgame/actors.h"
#include "ballgame/actorsvc.h"
#include "ballgame/atbat.h"
#include "ballgame/fielding.h"
#include "ballgame/gamestate.h"
#include "ballgame/manager.h"
#include "ballgame/movement.h"
#include "ballgame/random.h"
#include "data/playerdb.h"
#include "motion/anim.h"

namespace {

// The two lead steps are mirror twins, swapped for a mirrored animation, and both settle into the
// lead stance. That stance is what RUNNER_ExtendLead and RUNNER_ShortenLead wait for before they
// take another step.
constexpr int32_t SEQ_LEADOFF = 0x2a, SEQ_LEADSTANCE = 0x3b, SEQ_STEPFORWARD = 0x3c, SEQ_STEPBACK = 0x3a;
constexpr int32_t SEQ_DIVE = 55, SEQ_SLIDE = 56;

GameState &g() { return GameArea; }
bool onbase13(const FieldActor *r) { return r->standBase >= 1 && r->standBase <= 3; }
bool arrived(const FieldActor *r) { return MOVE_Arrived(r) != 0; }
bool batterrunning(const FieldActor *r) { return (r->flagsA & ACTA_BATTERRUN) != 0; }
int32_t level(const FieldActor *r) { return RUNNER_LeadLevel(r); }
// The level shares flagsA with other marks, so its three bits are cleared and rewritten while the
// rest stay. Callers here keep it within 0..4.
void setlevel(FieldActor *r, int32_t l) {
    r->flagsA = (r->flagsA & ~RUNA_LEAD) | uint32_t(l & 7) << RUNA_LEADSHIFT;
}
bool stance(const FieldActor *r) { return r->anim.seq == SEQ_LEADSTANCE; }
// The base number is capped at 4, so a runner on third faces home. Without a spot he keeps his
// present facing.
int32_t facingnext(const FieldActor *r) {
    const int32_t *next = ACTOR_BaseSpot(r->standBase + 1 <= 4 ? r->standBase + 1 : 4);
    return next ? MOVE_Direction(r->anim.pos, next) : ANIM_KEEPFACING;
}
int32_t reaction255(const FieldActor *r) { return FIELD_CardRating(r, 23); }
// The delay is kept in a byte. Without the lower bound a result of -1 would wrap to 255, the
// longest wait instead of none.
uint8_t clampdelay(int32_t d) { return uint8_t(d < 0 ? 0 : d > 255 ? 255 : d); }
void unlock(FieldActor *r) { r->anim.animFlags &= ~ANIMF_FROZEN; }

// The speed parameter t (16.16, 0..1): where his speed rating puts his run
// rate between the slowest and the fastest runner's.
int32_t speedparam(const FieldActor *r) { return FIELD_CardRating(r, 22) * 65536 / 255; }

// Starts a slide (56) or a head-first dive (55) into his target base when
// his distance to it is the motion's travel to within the window.
void startinto(FieldActor *r, int32_t seq) {
    // A slide or dive under way is not restarted, and a target above 4 is no base to slide into.
    if (!r || (r->flagsA & (ACTA_SLIDING | ACTA_DIVING)) || r->moveKind > 4) return;
    // The batter on his way to first runs through the base and does not slide.
    if ((r->flagsA & ACTA_BATTERSTART) || (r->standBase == 0 && r->moveKind == 1)) return;
    int32_t t = speedparam(r);
    bool slide = seq == SEQ_SLIDE;
    int32_t length = MoveSlideLength[slide ? 1 : 0];
    if (length <= 0) return;   // a motion without travel cannot reach the base
    // The motion is stretched by speed: a slide by 0.9 to 1.5, a dive by 1.0 to 1.6. With a rating
    // of 255, t is 65536 (1.0), so a slide covers one and a half times its length.
    int32_t factor = (slide ? 0xE666 : 0x10000) + ANIM_Mul16(0x9999, t);
    int32_t covers = ANIM_Mul16(length, factor);
    const int32_t *spot = ACTOR_BaseSpot(r->moveKind);
    int32_t off = MOVE_Distance(r->anim.pos, spot) - covers;
    // If the stretched motion covers 150 units, it starts at a distance of 135 to 151. Farther out
    // he keeps running and a later call can start it; closer in he stays on his feet.
    if (off < -15 || off > 1) return;
    int32_t speed = slide ? 0xCCCC + ANIM_Mul16(0x4CCC, t) : 0xA666 + ANIM_Mul16(0x2B85, t);
    // The target is carried across MOVE_Clear because RUNNER_TouchBase reads moveKind to know
    // which base the slide is for.
    uint8_t kind = r->moveKind;
    MOVE_Clear(r);
    r->moveKind = kind;
    unlock(r);
    ANIM_Start(&r->anim, seq, ANIM_KEEPFACING, 0, speed, factor);
    r->flagsA |= slide ? ACTA_SLIDING : ACTA_DIVING;
}

}  // namespace

// ---- leads ----

void RUNNER_PlayLeadStep(FieldActor *r, int32_t seq, int32_t facing) {
    if (!r) return;
    // A mirrored figure has its steps exchanged and its facing turned by half a circle of 1024, so
    // 256 becomes 768.
    if (r->anim.animFlags & ANIMF_MIRROR) {
        if (facing != ANIM_KEEPFACING) facing = (facing - 512) & 1023;
        if (seq == SEQ_STEPFORWARD) seq = SEQ_STEPBACK;
        else if (seq == SEQ_STEPBACK) seq = SEQ_STEPFORWARD;
    }
    // A step still short of its last frame is left to play on. Asking for it again merely queues
    // the stance behind it once more.
    bool playing = r->anim.seq == seq && r->anim.frame < r->anim.frameTotal - 1;
    if (!playing) {
        ANIM_Play(&r->anim, seq, facing, 0);
        r->action = ACTION_STANDING;
    }
    ANIM_QueueNext(&r->anim, SEQ_LEADSTANCE, facing, ANIM_QUEUEBASE);
}

// Takes him from level 0 to 1. He must stand at rest on first, second or third, so a repeated call
// does nothing once the level is set.
void RUNNER_TakeLead(FieldActor *r) {
    if (!r) return;
    RUNNER_BatterLeftHome(r);
    if (level(r) != 0 || !onbase13(r) || !arrived(r) || batterrunning(r)) return;
    const int32_t *spot = FIELD_NextBaseSpot(r->standBase);
    if (!spot) return;
    setlevel(r, 1);
    r->flagsA = (r->flagsA & ~ACTA_PACE) | 1u << ACTA_PACESHIFT;
    ATBAT_SetPitchDelay(0);
    // RUNNER_OnArrive returns at once for RUNNER_NOARRIVE, so this move off the bag is not taken
    // for reaching the next base.
    MOVE_To(r, r->anim.pos, spot, RUNNER_NOARRIVE);
    r->moveKind = RUNNER_NOARRIVE;
    RUNNER_PlayLeadStep(r, SEQ_LEADOFF, facingnext(r));
}

void RUNNER_ExtendLead(FieldActor *r) {
    if (!r) return;
    RUNNER_BatterLeftHome(r);
    int32_t l = level(r);
    if (l == 0) {
        RUNNER_TakeLead(r);
        return;
    }
    // A step is accepted only from the stance. A call made while one is playing changes neither
    // motion nor level, so the two stay in step up to level 4.
    if (l >= 4 || !onbase13(r) || !arrived(r) || !stance(r)) return;
    RUNNER_PlayLeadStep(r, SEQ_STEPFORWARD, facingnext(r));
    ATBAT_SetPitchDelay(0);
    setlevel(r, l + 1);
}

void RUNNER_ShortenLead(FieldActor *r) {
    if (!r) return;
    RUNNER_BatterLeftHome(r);
    int32_t l = level(r);
    if (l == 0) return;
    if (l == 1) {
        // From level 1 there is no shorter lead, so he goes back to his base. The level is cleared
        // here too, because RUNNER_Advance clears it only where it reaches RUNNER_RunTo.
        RUNNER_Advance(r, r->standBase, 0);
        setlevel(r, 0);
        return;
    }
    if (!onbase13(r) || !arrived(r) || !stance(r)) return;
    RUNNER_PlayLeadStep(r, SEQ_STEPBACK, facingnext(r));
    ATBAT_SetPitchDelay(0);
    setlevel(r, l - 1);
}

// Plays a lead step without touching the lead level. A runner still on the move is stopped through
// RUNNER_Freeze instead.
static void fakestep(FieldActor *r, int32_t seq) {
    if (!r) return;
    RUNNER_BatterLeftHome(r);
    if (!arrived(r)) {
        RUNNER_Freeze(r);
        return;
    }
    if (!onbase13(r) || batterrunning(r)) return;
    RUNNER_PlayLeadStep(r, seq, facingnext(r));
    uint8_t kind = r->moveKind;
    MOVE_Clear(r);
    r->moveKind = kind;
}

void RUNNER_FakeForward(FieldActor *r) { fakestep(r, SEQ_STEPFORWARD); }
void RUNNER_FakeBack(FieldActor *r) { fakestep(r, SEQ_STEPBACK); }

// Returns -99 for no runner, no lead or an out. Otherwise 112 units from the bag give (112 - 64) /
// 16 = 3, and a distance under 64 can give a negative margin.
int32_t RUNNER_LeadMargin(int32_t base) {
    if (base < 1 || base > 3) return -99;
    FieldActor *r = RUNNER_OnBaseAny(base);
    if (!r || (r->flagsA & ACTA_OUT) || level(r) == 0) return -99;
    // How far he stands off the bag, in lead steps of 16 units past the first.
    int32_t d = MOVE_Distance(r->anim.pos, ACTOR_BaseSpot(base)) - 64;
    return d / 16;
}

// ---- steals ----

void RUNNER_StealStart() {
    GameState &a = g();
    for (int32_t s = 3; s >= 1; --s) {
        FieldActor *r = RUNNER_Slot(s);
        if (!r || (r->flagsA & ACTA_OUT)) continue;
        // The player's flag or the manager's steal before the pitch stands;
        // else the manager's standing order for the runner.
        int32_t v = a.actorplay.stealflags[s];
        if (!v) v = CPUMGR_RunnerOrder(s);
        if (!v) continue;
        // The manager's order is stored beside the player's, so RUNNER_StealerBase and other
        // readers of the flags see both kinds alike.
        a.actorplay.stealflags[s] = uint8_t(v);
        // Two draws of 0 to 7 are added to 50 and the rating takes off up to 17. A rating of 255
        // waits 33 to 47, a rating of 0 waits 50 to 64.
        int32_t d = 50 + int32_t(RAND_Get() & 7);
        d += int32_t(RAND_Get() & 7);
        r->reactDelay = clampdelay(d - reaction255(r) / 15);
    }
}

// The argument is the base to be stolen, with 0 meaning home. Runners further ahead are flagged
// too until an empty slot: for base 2 with men on first and third, only slot 1 is flagged.
void RUNNER_SetStealFrom(int32_t base) {
    if (base == 0) base = 4;
    if (base <= 1 || base > 4) return;
    for (int32_t s = base - 1; s <= 3; ++s) {
        if (!RUNNER_Slot(s)) break;
        g().actorplay.stealflags[s] = 1;
    }
}

// Drops flags of value 1, as RUNNER_SetStealFrom writes them, and keeps other values.
void RUNNER_ClearPlayerSteals() {
    for (uint8_t &f : g().actorplay.stealflags)
        if (f == 1) f = 0;
}

void RUNNER_SetAdvanceLatch() { RunnerBlock.advancelatch = 1; }

// ---- reaction delays ----

void RUNNER_ContactReact() {
    for (int32_t s = 0; s < 4; ++s) {
        FieldActor *r = RUNNER_Slot(s);
        if (!r || !ACTOR_Active(r) || r->moveKind == RUNNER_FINISHED) continue;
        // The wait runs from 12 for a rating of 0 down to 5 for a rating of 255.
        r->reactDelay = clampdelay(12 - reaction255(r) / 32);
        // RUNNER_RunTo makes a locked runner wait for his animation to end, so a lead step is
        // unlocked here to let him break at once.
        if (r->anim.seq == SEQ_STEPFORWARD || r->anim.seq == SEQ_STEPBACK) unlock(r);
    }
}

void RUNNER_PickoffReact() {
    FieldActor *p = GAME_Actor(g().roles.pitcher);
    const PlayerCard *card = p && ACTOR_RosterSlot(p) < GAME_ROSTER
                                 ? &g().cards[ACTOR_Side(p)][ACTOR_RosterSlot(p)]
                                 : nullptr;
    bool left = card && PLAYERDB_CardField(card, 11) == 1;
    for (int32_t s = 1; s < 4; ++s) {
        FieldActor *r = RUNNER_Slot(s);
        if (!r || !ACTOR_Active(r)) continue;
        // A draw above 5 counts as 0, so 5 draws in 64 add an extra 1 to 5. The second draw then
        // adds 0 to 3.
        int32_t d = int32_t(RAND_Get() & 63);
        if (d > 5) d = 0;
        d += int32_t(RAND_Get() & 3);
        d += 60 - reaction255(r) / 16 - 4;
        // At first a left-handed pitcher shortens the wait further, at third a right-handed one.
        // Without a card both bases get the larger deduction. On second, a rating of 240 gives 60
        // - 15 - 4 - 12 = 29 before the random part.
        switch (r->standBase) {
        case 1: d -= 2 + (!card || left ? 2 : 0); break;
        case 2: d -= 12; break;
        case 3: d -= 3 + (!card || !left ? 2 : 0); break;
        default: break;
        }
        r->reactDelay = clampdelay(d);
        r->flagsB &= ~ACTB_SAFECALL;
        int32_t q = r->anim.seq;
        if (q == SEQ_STEPBACK || q == SEQ_LEADSTANCE || q == SEQ_STEPFORWARD) unlock(r);
    }
}

// ---- slides and dives ----

void RUNNER_StartSlide(FieldActor *r) { startinto(r, SEQ_SLIDE); }
void RUNNER_StartDive(FieldActor *r) { startinto(r, SEQ_DIVE); }

void RUNNER_StartDiveBack(FieldActor *r) {
    if (!r || (r->flagsA & (ACTA_SLIDING | ACTA_DIVING))) return;
    int32_t length = MoveSlideLength[0];
    // A runner standing off with a lead has no base as his target, so he dives for the base he
    // holds.
    const int32_t *spot = ACTOR_BaseSpot(r->moveKind <= 4 ? r->moveKind : r->standBase);
    if (length <= 0 || !spot) return;   // no travel: no dive can be scaled to the distance
    // Here the motion is scaled to the distance, not the distance awaited. With a length of 200
    // and 192 units to go, d is 200 and the ratio 1.0. Ratios of 1.6 and more are refused, as are
    // distances of 128 units or less. The 64-bit shift keeps a large distance from overflowing.
    int32_t d = MOVE_Distance(r->anim.pos, spot) + 8;
    int32_t ratio = int32_t((int64_t(d) << 16) / length);
    if (ratio >= 104857 || d <= 136) return;
    uint8_t kind = r->moveKind;
    MOVE_Clear(r);
    r->moveKind = kind;
    unlock(r);
    // Up to a ratio of 0.82 the dive plays at full speed; a longer one is slowed to 0.7.
    ANIM_Start(&r->anim, SEQ_DIVE, ANIM_KEEPFACING, 0, ratio <= 53739 ? 0x10000 : 45876, ratio);
    r->flagsA |= ACTA_DIVING;
}

void RUNNER_TouchBase() {
    for (int32_t s = 0; s < 4; ++s) {
        FieldActor *r = RUNNER_Slot(s);
        if (!r || !(r->flagsA & (ACTA_SLIDING | ACTA_DIVING)) || r->moveKind > 4) continue;
        int32_t t = r->moveKind;
        const int32_t *spot = ACTOR_BaseSpot(t);
        bool touched = ACTOR_AtBase(r, r->anim.pos, t) != 0;
        bool diving = (r->flagsA & ACTA_DIVING) != 0;
        // The pair of joints tested depends on the motion. Either one within 20 units of the spot
        // on both ground axes is a touch, and height is not compared.
        const int32_t joints[2] = {diving ? 12 : 18, diving ? 8 : 15};
        for (int32_t j = 0; j < 2 && !touched; ++j) {
            int32_t p[3];
            if (!ANIM_JointPos(&r->anim, joints[j], p)) continue;
            touched = std::abs(p[0] - spot[0]) <= 20 && std::abs(p[2] - spot[2]) <= 20;
        }
        if (!touched) continue;
        // The slide marks are cleared after the call because RUNNER_OnArrive reads them to choose
        // the tag play and the snap to the base. Cleared first, this would pass for an arrival on
        // foot.
        RUNNER_OnArrive(r);
        r->flagsA &= ~(ACTA_SLIDING | ACTA_DIVING);
    }
}
