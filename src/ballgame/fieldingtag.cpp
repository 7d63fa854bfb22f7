// Contact plays between the fielder with the ball and the runners: force
// outs when the holder stands on a base a runner is forced to, tags when a
// runner comes within reach, slides into home, the calls that follow, and
// collisions between a runner and a fielder that can knock the ball loose.
#include <cstdlib>

#include "audio/gamesound.h"
#include "ballgame/actions.h"
#include "ballgame/actors.h"
#include "ballgame/actorsvc.h"
#include "ballgame/ball.h"
#include "ballgame/fielding.h"
#include "ballgame/gamestate.h"
#include "ballgame/gamestats.h"
#include "ballgame/movement.h"
#include "ballgame/runners.h"
#include "ballgame/random.h"
#include "motion/anim.h"
#include "motion/banks.h"

namespace {

constexpr int32_t SEQ_TAG = 112, SEQ_SLIDE1 = 55, SEQ_SLIDE2 = 56;
constexpr int32_t STAT_PUTOUT = 21, STAT_ASSIST = 22;

FieldPlay &fp() { return GameArea.field; }
// Either of the two foul flags is enough; FORCE_Check, TAG_CheckAll and TAG_OnArrival all make no
// call while one is set.
bool foul() { return GameArea.status.foul != 0 || GameArea.ball.foul != 0; }

// The holder gets the putout. The previous thrower gets an assist only if he is somebody else and
// still fielding, so a fielder who takes the ball and makes the out alone earns no assist.
void credit(FieldActor *holder) {
    STATS_AddBatting(holder, nullptr, STAT_PUTOUT);
    FieldActor *assist = GAME_Actor(GameArea.prethrower);
    if (assist && assist != holder && ACTOR_Fielding(assist)) STATS_AddBatting(assist, nullptr, STAT_ASSIST);
}

// The early frames of the tag motion don't count: it has to have reached its event frame with
// ACTA_TAGREADY still set.
bool tagging(const FieldActor *h) {
    return h->anim.seq == SEQ_TAG && h->anim.frame >= ActorTagEvent[0][1] && (h->flagsA & ACTA_TAGREADY);
}

// A target of 14 is replaced by the base the runner stands on, so the result can be compared with
// the base the holder is at.
int32_t targetbase(const FieldActor *r) {
    int32_t t = FIELD_RunnerTarget(r);
    return t == 14 ? r->standBase : t;
}

bool neartarget(const FieldActor *r, int32_t d) {
    const int32_t *s = ACTOR_BaseSpot(targetbase(r));
    return s && MOVE_Distance(r->anim.pos, s) <= d;
}

void knockloose(FieldActor *holder, FieldActor *r) {
    ACTOR_KnockBallLoose(holder, r);
}

}  // namespace

void TAG_ForceCheck(FieldActor *) { FORCE_Check(); }

// Only a holder standing on a base gets past the middle of this. The batter's safe call at first
// is settled before the force, and the force check still follows it.
void FORCE_Check() {
    GameState &g = GameArea;
    FieldActor *h = FIELD_Holder();
    if (!h || foul()) return;
    int32_t hb = FIELDER_BaseAt(h);
    FieldActor *batter = GAME_Actor(g.roles.batter);
    // ACTB_SAFECALL is both tested and set here, so repeated checks give the batter one safe call
    // at first. TAG_Resolve stays silent for a runner with ACTA_BATTERSTART, which is why the call
    // is made here.
    if (hb == 1 && batter && ACTOR_Active(batter) && !(batter->flagsB & ACTB_SAFECALL) &&
        FIELD_RunnerTarget(batter) == 1 && (batter->flagsA & ACTA_BATTERSTART) && !(batter->flagsA & ACTA_OUT)) {
        batter->flagsB |= ACTB_SAFECALL;
        UMP_Call(batter, 1, UMP_SAFE);
    }
    if (hb == FIELD_NOBASE) return;
    FieldActor *r = FIELD_RunnerForcedAt(hb);
    if (!r || (r->flagsA & ACTA_OUT) || FIELD_RunnerIsSafe(r)) return;
    UMP_Call(r, hb, UMP_OUT);
    FIELD_PutOut(r);
    fp().forceout = 1;
    PBP_SetPriority(13);
    credit(h);
    // With the holder on base 2, a standBase of 1 gives CHAIN_FORCEBEHIND and a standBase of 2
    // gives CHAIN_FORCEAT.
    ACTOR_AddToChain(h, r, r->standBase >= hb ? CHAIN_FORCEAT : CHAIN_FORCEBEHIND);
    SOUND_OnRunnerPlayA();
}

// The safe branch calls a runner once, guarded by ACTB_SAFECALL. The out branch has no such guard,
// so it must not be entered again for a runner who is already out.
void TAG_Resolve(FieldActor *r, int32_t out, int32_t base) {
    if (!r) return;
    if (!out) {
        if ((r->flagsB & ACTB_SAFECALL) || (r->flagsA & ACTA_BATTERSTART)) return;
        r->flagsB |= ACTB_SAFECALL;
        if (base == FIELD_NOBASE) base = r->standBase;
        UMP_Call(r, base, UMP_SAFE);
        return;
    }
    FIELD_PutOut(r);
    UMP_Call(r, base == FIELD_NOBASE ? targetbase(r) : base, UMP_OUT);
    PBP_SetPriority(13);
    // A pick-off's out has a reaction of its own.
    if (GameArea.status.runnersphase == RUNPHASE_PICKOFF) SOUND_OnRunnerPlayB();
    else SOUND_OnRunnerPlayC();
    FieldActor *h = FIELD_Holder();
    // An out can stand without a holder; then nobody is credited and nothing joins the chain.
    if (h) {
        credit(h);
        ACTOR_AddToChain(h, r, CHAIN_TAG);
    }
}

// With the holder away from home (base 4) this only reports the sliding flag. With him at home it
// decides afresh and rewrites the flag, so a runner whose hurry is 0 or who is already out loses
// it.
int32_t TAG_SlideDecision(FieldActor *r) {
    FieldActor *h = FIELD_Holder();
    if (!h || !r || FIELDER_BaseAt(h) != 4) return (r && (r->flagsA & ACTA_SLIDING)) ? 1 : 0;
    bool slide = FIELD_RunnerTarget(r) == 4 && !(r->flagsA & ACTA_SLIDEPENDING) && !(r->flagsA & ACTA_OUT) &&
                 r->hurry != 0;
    if (slide) r->flagsA |= ACTA_SLIDING;
    else r->flagsA &= ~ACTA_SLIDING;
    return slide ? 1 : 0;
}

// Turns a holder already in his tag motion towards the runner, one step a call. Returning 0 means
// nothing was turned, which TAG_CheckAll reads as leave to start a new tag.
int32_t TAG_TurnHolder(FieldActor *r) {
    FieldActor *h = FIELD_Holder();
    if (!h || !r) return 0;
    if (!(h->anim.seq == SEQ_TAG && h->anim.frame >= ActorTagEvent[0][1]) || !(h->flagsA & ACTA_TAGREADY) ||
        neartarget(r, 40))
        return 0;
    // A full circle is 1024, so adding 512 faces the holder against the runner's heading.
    int32_t want = (r->anim.facing + 512) & 1023;
    // Wraps the difference into -512 to 511 to turn the short way. Wanting 10 from a facing of
    // 1000 gives 34, so he steps on to 1016 rather than back through 990.
    int32_t diff = ((want - h->anim.facing + 512) & 1023) - 512;
    int32_t facing = std::abs(diff) <= 16 ? want : (h->anim.facing + (diff > 0 ? 16 : -16)) & 1023;
    int32_t left = std::abs((((want - facing) + 512) & 1023) - 512);
    if (left <= 128) h->flagsA |= ACTA_TAGREADY;
    h->anim.animFlags &= ~ANIMF_FROZEN;
    // Stepping back two frames, but not before the event frame, keeps the tag held out while he
    // turns.
    int32_t frame = h->anim.frame - 2;
    if (frame < ActorTagEvent[0][1]) frame = ActorTagEvent[0][1];
    ANIM_Play(&h->anim, SEQ_TAG, facing, frame);
    ACTION_SetFor(h, CB_FIELD_CLEARTAGREADY, 0);
    return 1;
}

void TAG_CheckAll() {
    FieldActor *h = FIELD_Holder();
    if (!h || foul()) return;
    int32_t hb = FIELDER_BaseAt(h);
    FieldActor *batter = GAME_Actor(GameArea.roles.batter);
    for (int32_t k = 0; k < 4; ++k) {
        FieldActor *r = FIELD_Runner(k);
        if (!r || !ACTOR_Active(r) || (r->flagsA & ACTA_OUT) || r->standBase > 3) continue;
        int32_t tb = targetbase(r);
        if (r == batter && FIELD_RunnerTarget(r) == FIELD_NOBASE) continue;
        bool safe = FIELD_RunnerIsSafe(r) || (r->flagsA & ACTA_TOUCHED);
        int32_t dx = std::abs(r->anim.pos[0] - h->anim.pos[0]), dz = std::abs(r->anim.pos[2] - h->anim.pos[2]);
        // w stays -1 for a runner who isn't sliding, so the waiting logic below passes him
        // straight to the reach test.
        int32_t w = -1;
        if (r->anim.seq == SEQ_SLIDE1 || r->anim.seq == SEQ_SLIDE2) {
            AnimSequence s;
            int32_t rate = ANIM_Lookup(r->anim.seq, &s) && s.rate ? s.rate : 600;
            // Converts the frames left before frame 19 or 21 of the slide into ticks: at frame 9
            // of SEQ_SLIDE1 with a rate of 300, 10 * 600 / 300 = 20 ticks. A failed lookup or a
            // zero rate counts as 600, one frame a tick.
            w = ((r->anim.seq == SEQ_SLIDE1 ? 19 : 21) - r->anim.frame) * 600 / rate;
            if (w < 0) w = 0;
        }
        // The slide is still too far from its contact frame to start a tag, so the holder at most
        // keeps turning.
        if (w > ActorTagEvent[0][0] + 18) {
            if (hb == tb) TAG_TurnHolder(r);
            continue;
        }
        // TAG_TurnHolder acts as well as answers, and short-circuiting runs it only for a slide
        // still under way into the holder's own base.
        bool pending = w > 0 && hb == tb && TAG_TurnHolder(r) == 0;
        // An unforced runner sliding in gets the tag motion started against him; no call is made
        // for him this time round, even if the motion could not be played.
        if (!(r->flagsA & ACTA_FORCED) && pending && !(h->flagsA & ACTA_TAGREADY) && !neartarget(r, 40)) {
            if (hb == tb && h->anim.seq != SEQ_TAG) {
                if ((h->anim.animFlags & ANIMF_FROZEN) && (h->action & 0x20)) h->anim.animFlags &= ~ANIMF_FROZEN;
                if (ANIM_Play(&h->anim, SEQ_TAG, (r->anim.facing + 512) & 1023, 0)) {
                    h->flagsA |= ACTA_TAGREADY;
                    ACTION_SetFor(h, CB_FIELD_CLEARTAGREADY, 0);
                }
            }
            continue;
        }
        // Reach is a square, under 48 on x and on z separately; height is ignored.
        if (dx >= 48 || dz >= 48) continue;
        if (!safe) {
            // While the runner slides into home the call is put off and his hurry grows by 4 on
            // each check.
            if (TAG_SlideDecision(r)) {
                if (!(r->flagsA & ACTA_TOUCHED)) r->hurry = int16_t(r->hurry + 4);
            } else if ((r->flagsA & ACTA_TOUCHED) || (r->flagsA & ACTA_BATTERSTART)) {
                TAG_Resolve(r, 0, hb);
            } else if (FIELDER_RosterId(r) == 802) {
                ACTOR_Fall(h, h->anim.facing, 1);
                knockloose(h, r);
                TAG_Resolve(r, 0, hb);
            } else {
                TAG_Resolve(r, 1, hb);
            }
        } else {
            // Even a safe runner gets no call at home until he has touched it, as long as he is
            // sliding or hurrying.
            if (hb == 4 && ((r->flagsA & ACTA_SLIDING) || r->hurry) && !(r->flagsA & ACTA_TOUCHED)) {
                r->hurry = int16_t(r->hurry + 4);
                continue;
            }
            TAG_Resolve(r, 0, hb);
        }
    }
}

// Judges the moment a runner reaches his base. He is out only if the holder stands on that same
// base with the tag motion past its event frame; otherwise he is safe.
void TAG_OnArrival(FieldActor *r) {
    FieldActor *h = FIELD_Holder();
    if (!h || !r || foul() || (r->flagsA & ACTA_OUT)) return;
    int32_t hb = FIELDER_BaseAt(h);
    if (hb != targetbase(r)) return;
    int32_t id = FIELDER_RosterId(r);
    if (id == 802) {
        ACTOR_Fall(h, h->anim.facing, 1);
        knockloose(h, r);
        TAG_Resolve(r, 0, hb);
        return;
    }
    // The startBase test also keeps the index into stealflags within range. Unlike the case above,
    // the holder loses the ball without falling.
    if (id == 812 && hb == 4 && r->startBase < 4 && GameArea.actorplay.stealflags[r->startBase]) {
        knockloose(h, r);
        TAG_Resolve(r, 0, hb);
        return;
    }
    TAG_Resolve(r, tagging(h) ? 1 : 0, hb);
}

// Gives a percentage. A fielder rated 160 starts at 15; his card value of 220 takes off 3 and a
// runner's 240 adds 5, making 17. The tables can yield 0 to 30, and only roster id 802 gets 100.
int32_t COLLIDE_Chance(const FieldActor *r, const FieldActor *f) {
    int32_t s = FIELD_CardRating(f, 21);
    int32_t c = s > 230 ? 10 : s > 200 ? 12 : s < 100 ? 20 : s < 150 ? 18 : 15;
    auto adj = [](int32_t v) { return v > 230 ? 5 : v > 210 ? 3 : v >= 180 ? 0 : v >= 170 ? -3 : -5; };
    c -= adj(FIELD_CardValue(f, 3));
    c += adj(FIELD_CardValue(r, 3));
    c = c < 0 ? 0 : c > 100 ? 100 : c;
    if (FIELDER_RosterId(r) == 802) c = 100;
    return c;
}

void COLLIDE_RunnerFielder(FieldActor *r, FieldActor *f) {
    if (!r || !f) return;
    int32_t c = COLLIDE_Chance(r, f);
    bool holds = FIELD_Holder() == f, target = GAME_Actor(GameArea.throwtarget) == f;
    ACTOR_Fall(f, 256, 1);
    ACTOR_Fall(r, 768, 0);
    if (holds) {
        // A chance of 17 becomes a threshold of 5570, and a draw below it frees the ball and makes
        // the runner safe. Otherwise the holder keeps it and the runner is out.
        if (int32_t(RAND_Get()) < c * 32767 / 100) {
            knockloose(f, r);
            TAG_Resolve(r, 0, targetbase(r));
        } else {
            TAG_Resolve(r, 1, targetbase(r));
        }
    } else if (target) {
        GameArea.timing.pitch.throwquality = 1;
        fp().catchkind = 0;
    }
}
