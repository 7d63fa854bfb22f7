// The pitcher and the fielders between pitches. Everything the routines
// keep lives in the game area (the pitcher's action word, the status bytes),
// so a game saved between pitches plays on exactly.
#include "ballgame/pitcher.h"

#include "ballgame/actors.h"
#include "ballgame/atbat.h"
#include "ballgame/ball.h"
#include "ballgame/batting.h"
#include "ballgame/fielding.h"
#include "ballgame/gamestate.h"
#include "ballgame/movement.h"
#include "ballgame/playratings.h"
#include "ballgame/playstate.h"
#include "ballgame/random.h"
#include "ballgame/runners.h"
#include "ballgame/services.h"
#include "motion/anim.h"

namespace {

GameStatus &st() { return GameArea.status; }
FieldActor *pitcher() { return GAME_Actor(GameArea.roles.pitcher); }
FieldActor *holder() { return GAME_Actor(GameArea.roles.holder); }
int32_t fieldingside() { return (GameArea.status.battingside ^ 1) & 1; }
const int32_t *spot() { return GameArea.homepositions[1]; }

constexpr int32_t FACING_HOME = 640;
// The batter's catch mark 8, set by his motions' events: the catcher took a
// third strike that the batter may still run on.
constexpr uint16_t MARK_CATCH8 = 8;
// The batter's animation marks that let the pitcher celebrate.
constexpr uint16_t MARK_CELEBRATE = 0x10 | 0x20;
// Stages of a fielding play by the pitcher: a catch, a dive or leap, a fall,
// the ready crouch, a pick-off throw.
constexpr uint32_t FIELDPLAY = FACT_CATCHING | FACT_TAKING | FACT_DIVING | FACT_LEAPING | FACT_READY | FACT_FALLEN |
                               FACT_WALLSETUP | ACTION_PICKOFF;
// The delivery stages: a delivery that has not let the ball go, and the
// contest's pitcher, who waits at the release point.
constexpr uint32_t DELIVERY = ACTION_DELIVERING | ACTION_ATRELEASE;
// Within this many field units of his spot the walk back is over.
constexpr int32_t ONSPOT = 4;
// 0.8 of an energy point, 16.16: the cost of each warm-up step past fully warm.
constexpr int32_t WARMUP_COST = 52429;

const PlayerCard *cardof(const FieldActor *a) {
    int32_t slot = ACTOR_RosterSlot(a);
    return slot < GAME_ROSTER ? &GameArea.cards[ACTOR_Side(a)][slot] : nullptr;
}

bool onspot(const FieldActor *p) { return p->anim.pos[0] == spot()[0] && p->anim.pos[2] == spot()[2]; }
bool motiondone(const FieldActor *p) { return (p->anim.animFlags & (ANIMF_DONE | ANIMF_LOOP)) || p->anim.seq < 0; }
bool standing(const FieldActor *p) { return (p->action & (ACTION_STANDING | 0x20)) != 0; }
bool moving(const FieldActor *p) { return (p->moveFlags & MOVEF_ACTIVE) && !MOVE_Arrived(p); }

bool anyonbase() { return RUNNER_AnyOnBase() != 0; }

// The walk motion aimed at the spot: the facing that turns its ground
// travel towards the spot and the scale (16.16, of the travel at his own
// height scale) that makes it end there. 0 when there is no walk to make
// (no travel in the motion, or he is on the spot already).
int32_t aimwalk(const FieldActor *p, int32_t *facing, int32_t *scale) {
    const PlayerCard *card = cardof(p);
    int32_t righty = !card || PLAYERDB_CardField(card, 11) != 1;
    int32_t travel[3];
    ANIM_SequenceTravel(SEQ_PITCHERWALK, 0, p->anim.heightScale, travel, righty);
    const int32_t zero[3] = {0, 0, 0};
    int32_t length = MOVE_Distance(zero, travel);
    int32_t d = MOVE_Distance(p->anim.pos, spot());
    if (length <= 0 || d < ONSPOT) return 0;
    *facing = (MOVE_Direction(p->anim.pos, spot()) - MOVE_Direction(zero, travel)) & 1023;
    int64_t k = (int64_t(d) << 16) / length;
    *scale = int32_t(k > (64 << 16) ? (64 << 16) : k < 1 ? 1 : k);
    return 1;
}

// Starts the walk back; on the spot (or with a walk motion that does not
// move him) he is simply put there.
void walkback(FieldActor *p, int32_t start) {
    int32_t facing, scale;
    if (!aimwalk(p, &facing, &scale)) {
        PITCHER_ToMound();
        return;
    }
    MOVE_Clear(p);
    int32_t s = ANIM_Mul16(scale, p->anim.heightScale);
    int32_t ok = start ? ANIM_Start(&p->anim, SEQ_PITCHERWALK, facing, 0, ANIM_SPEED1, s > 0 ? s : 1)
                       : ANIM_PlayScaled(&p->anim, SEQ_PITCHERWALK, facing, 0, scale);
    if (!ok) {
        PITCHER_ToMound();
        return;
    }
    p->action = PITCHER_WALKING;
}

PitchingCard *pitchcard(int32_t side, int32_t slot) {
    if (side < 0 || side > 1 || slot < 0 || slot >= GAME_ROSTER) return nullptr;
    uint32_t k = st().pitchermap[side][slot];
    return k < uint32_t(GAME_PITCHERS) ? &GameArea.pitchingcards[side][k] : nullptr;
}
int32_t level(const PitchingCard *c) { return int32_t(c->role >> 2 & 0x1F); }
void setlevel(PitchingCard *c, int32_t v) {
    v = v < 0 ? 0 : v > BULLPEN_TOP ? BULLPEN_TOP : v;
    c->role = (c->role & ~(0x1Fu << 2)) | uint32_t(v) << 2;
}
bool warming(const PitchingCard *c) { return (c->role & 2u) != 0; }
void setwarming(PitchingCard *c, bool on) { c->role = on ? c->role | 2u : c->role & ~2u; }

int32_t rostercount(int32_t side) {
    int32_t n = st().playercount[side];
    return n < GAME_ROSTER ? n : GAME_ROSTER;
}

}  // namespace

void PITCHER_ToMound() {
    FieldActor *p = pitcher();
    if (!p) return;
    p->anim.pos[0] = spot()[0];
    p->anim.pos[1] = spot()[1];
    p->anim.pos[2] = spot()[2];
    MOVE_Clear(p);
    p->action = ACTION_STANDING;
    p->anim.lookFlags &= uint8_t(~7u);
}

int32_t PITCHER_ReceiveBall() {
    GameState &g = GameArea;
    GameStatus &s = st();
    FieldActor *p = pitcher();
    if (!p) return 0;
    FieldActor *h = holder();
    FieldActor *batter = GAME_Actor(g.roles.batter);
    if (h == p) {
        s.nextpitch = ATBAT_NOPITCH;
        if (batter) batter->motionMarks &= uint16_t(~MARK_CATCH8);
        if (onspot(p)) p->anim.facing = FACING_HOME;
        p->anim.queuedSeq = ANIM_NOQUEUE;
        FIELD_IdleFidgets();
        return 1;
    }
    if (h && h == GAME_Actor(g.roles.catcher)) {
        // A dropped third strike is still being played out.
        if (s.strikes >= 3 && batter && (batter->motionMarks & MARK_CATCH8) && !(p->action & PITCHER_WALKING))
            return 0;
        if (!(p->action & (uint32_t(ACTION_RELEASED) | PITCHER_WALKING))) return 0;
        if (motiondone(p)) {
            BALL_GiveTo(p);
            walkback(p, 0);
        }
        return 0;
    }
    if (h) {
        Services.camerarequest(0, 120);   // another fielder holds it
        BALL_ClearMotion();
        BALL_GiveTo(p);
        Services.inputattachfielding(p);
        return 1;
    }
    Services.camerarequest(0, 180);   // nobody holds it
    if (!g.thrower) {
        BALL_ClearMotion();
        BALL_GiveTo(p);
        Services.inputattachfielding(p);
        p->action = ACTION_STANDING;
        return 1;
    }
    // A throw on its way: it arrives when its countdown runs out (or the
    // ball has stopped short of him).
    if (g.ball.countdown > 0 && g.ball.active) return 0;
    FieldActor *thrower = GAME_Actor(g.thrower);
    BALL_Stop(1);
    BALL_GiveTo(p);
    if (thrower && thrower->controller) p->controller = thrower->controller;
    Services.inputattachfielding(p);
    return 1;
}

void PITCHER_WalkToMound() {
    if (FieldActor *p = pitcher()) walkback(p, 1);
}

void PITCHER_TakeSet() {
    GameState &g = GameArea;
    FieldActor *p = pitcher();
    if (!p || g.playstate == PS_WALK) return;
    if ((p->action & (ACTION_BUSY | ACTION_HOLDSET)) || holder() != p) return;
    if (p->anim.animFlags & ANIMF_FROZEN) return;
    if (anyonbase()) {
        st().nowindup = 1;
        if (standing(p)) ATBAT_PlayStretchSet(0);
    } else if (standing(p)) {
        ATBAT_PlayWindupSet(0);
    }
}

void PITCHER_Reset(int32_t takeset) {
    FieldActor *p = pitcher();
    if (!p || (p->action & ACTION_BUSY)) return;
    PITCHER_ToMound();
    BALL_GiveTo(p);
    if (takeset) PITCHER_TakeSet();
}

void FIELD_IdleFidgets() {
    GameState &g = GameArea;
    GameStatus &s = st();
    if (FieldActor *p = pitcher()) {
        bool contesthold = s.contest && (p->action & PITCHER_CONTESTHOLD);
        bool waiting = s.nextpitch == ATBAT_NOPITCH || (p->action & PITCHER_TORUBBER) || !motiondone(p);
        if (waiting && !contesthold) {
            if (p->action & ACTION_HOLDSET) {
                if (RAND_Get() % 32 == 0) {
                    if (s.nowindup) ATBAT_PlayStretchFidget();
                    else ATBAT_PlayWindupFidget();
                }
            } else if ((p->action & PITCHER_TORUBBER) && BATTING_BatterReady()) {
                ANIM_Play(&p->anim, SEQ_PITCHERRUBBER, FACING_HOME, 0);
                PITCHER_ToMound();
            } else if (motiondone(p) && standing(p) && !s.nowindup) {
                if (RAND_Get() % 64 == 0) ANIM_Play(&p->anim, SEQ_IDLEFIDGET, FACING_HOME, 0);
            }
        } else {
            if (contesthold) p->action = PITCHER_CONTESTHOLD;
            if (!s.nowindup && (p->action & ACTION_STANDING) && RAND_Get() % 32 == 0)
                ANIM_Play(&p->anim, SEQ_IDLEFIDGET, FACING_HOME, 0);
        }
    }
    int32_t field = fieldingside();
    for (int32_t slot = 2; slot < GAME_FIELDSLOTS; ++slot) {
        FieldActor &f = g.actors[field * GAME_FIELDSLOTS + slot];
        if (!ACTOR_Active(&f) || !MOVE_Arrived(&f) || f.anim.seq != SEQ_IDLESTAND) continue;
        if (RAND_Get() % 32 != 0) continue;
        uint32_t pick = RAND_Get() & 3;
        int32_t seq = pick < 2 ? SEQ_IDLEFIDGET : pick == 2 ? SEQ_IDLEFIDGET2 : SEQ_IDLEFIDGET3;
        int32_t speed = ANIM_SPEED1 + (int32_t(RAND_Get() % 100) - 50) * 65;
        if (ANIM_Start(&f.anim, seq, ANIM_KEEPFACING, 0, speed, f.anim.heightScale))
            ANIM_QueueNext(&f.anim, SEQ_IDLESTAND, ANIM_KEEPFACING, ANIM_QUEUEBASE);
    }
}

int32_t PITCHER_AfterPlay() {
    GameState &g = GameArea;
    GameStatus &s = st();
    FieldActor *p = pitcher();
    if (!p) return 1;
    if (s.outs >= 3) {
        if ((p->action & PITCHER_WALKING) && !motiondone(p)) return 0;
        p->action = ACTION_STANDING;
        return 1;
    }
    if (p->action & PITCHER_WALKING) {
        if (motiondone(p)) PITCHER_WalkToMound();
        return 0;
    }
    if (p->action & DELIVERY) {
        if (!motiondone(p)) return 0;
        PITCHER_ToMound();
        if (!s.contest) {
            BALL_GiveTo(p);
            if (s.strikes < 3) PITCHER_TakeSet();
        }
        return 1;
    }
    if (p->action & ACTION_RELEASED) {
        if (!s.pitcherreaction) {
            const FieldActor *b = GAME_Actor(g.roles.batter);
            bool celebrate = s.strikes >= 3 && b && (b->motionMarks & MARK_CELEBRATE) && (s.outs == 2 || !anyonbase());
            s.pitcherreaction = celebrate ? 2 : 1;
        }
        if (!motiondone(p)) return 0;
        if (s.pitcherreaction == 2) {
            p->anim.animFlags &= ~ANIMF_FROZEN;
            ANIM_Play(&p->anim, SEQ_PITCHERCELEBRATE + int32_t(RAND_Get() % 6), ANIM_KEEPFACING, 0);
            p->action = PITCHER_CELEBRATING;
        } else {
            ANIM_Play(&p->anim, SEQ_PITCHERREACT, ANIM_KEEPFACING, 0);
            p->action = PITCHER_REACTING;
        }
        s.pitcherreaction = 0;
        return 0;
    }
    // A fielding play, or a pitcher who ended the play away from the rubber:
    // he waits for his run to end, then walks back.
    if ((p->action & FIELDPLAY) || moving(p) || MOVE_Distance(p->anim.pos, spot()) >= ONSPOT) {
        if (moving(p) || !motiondone(p)) return 0;
        PITCHER_WalkToMound();
        return 0;
    }
    p->action = ACTION_STANDING;
    p->anim.lookFlags &= uint8_t(~7u);
    return 1;
}

void PITCHER_IdleReset() { st().pitcherreaction = 0; }
int32_t PITCHER_ReactionChoice() { return st().pitcherreaction; }

// ---- the bullpen ----

void BULLPEN_SetReady(int32_t side, int32_t rosterslot) {
    if (PitchingCard *c = pitchcard(side, rosterslot)) {
        setlevel(c, BULLPEN_READY);
        setwarming(c, false);
    }
}

void BULLPEN_SetWarming(int32_t side, int32_t rosterslot, int32_t on) {
    if (PitchingCard *c = pitchcard(side, rosterslot)) setwarming(c, on != 0);
}

int32_t BULLPEN_Level(int32_t side, int32_t rosterslot) {
    const PitchingCard *c = pitchcard(side, rosterslot);
    return c ? level(c) : -1;
}

int32_t BULLPEN_Warming(int32_t side, int32_t rosterslot) {
    const PitchingCard *c = pitchcard(side, rosterslot);
    return c ? (warming(c) ? 1 : 0) : -1;
}

void BULLPEN_Tick() {
    GameState &g = GameArea;
    GameStatus &s = st();
    if (s.contest) return;
    const FieldActor *mound = pitcher();
    for (int32_t side = 0; side < GAME_SIDES; ++side) {
        const FieldActor *slot1 = &g.actors[side * GAME_FIELDSLOTS + 1];
        int32_t current = ACTOR_RosterSlot(slot1);
        for (int32_t r = 0; r < rostercount(side); ++r) {
            if (PLAYERDB_CardField(&g.cards[side][r], 9) != 1) continue;
            PitchingCard *c = pitchcard(side, r);
            if (!c) continue;
            if (r == current) {
                if (slot1 == mound) {
                    setwarming(c, false);
                    if (level(c) < BULLPEN_READY) setlevel(c, level(c) + 1);
                } else {
                    BULLPEN_SetReady(side, r);
                }
            } else if (!warming(c)) {
                if (level(c) > 0) setlevel(c, level(c) - 1);
            } else if (side == (s.battingside & 1)) {
                setlevel(c, BULLPEN_READY);
            } else if (level(c) >= BULLPEN_TOP) {
                setwarming(c, false);
            } else {
                setlevel(c, level(c) + 1);
                if (level(c) > BULLPEN_READY) ATBAT_DrainEnergy(c, WARMUP_COST);
            }
        }
    }
}
