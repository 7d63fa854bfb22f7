/*
 * Answers timing and position questions for the play code and carries out the state changes that
 * go with them. Time estimates divide a distance by a 16.16 speed and add what the actor's motion
 * or the throw still costs. The fielding chain, pickoff times, umpire memory and line-up progress
 * share GameArea.actorplay, which ACTOR_ResetActors clears. That reset also fills ActorTagEvent,
 * so it has to run before ACTOR_PickoffTimes. The line-up is a state machine: LINEUP_Start sets it
 * to its first step, and LINEUP_Step is then called repeatedly until it returns 1.
 */
#include "ballgame/actorsvc.h"

#include <cstdlib>
#include <cstring>

#include "audio/gamesound.h"
#include "ballgame/actions.h"
#include "ballgame/actors.h"
#include "ballgame/ball.h"
#include "ballgame/fielding.h"
#include "ballgame/movement.h"
#include "ballgame/random.h"
#include "ballgame/overlayid.h"
#include "ballgame/services.h"
#include "motion/banks.h"

int32_t ActorTagEvent[2][2];

namespace {

constexpr int32_t SEQ_UMPIDLE = 161, SEQ_UMPOUT = 164, SEQ_UMPSAFE = 165, SEQ_UMPSIGNAL = 166, SEQ_UMPSIGNALEND = 167;
constexpr int32_t SEQ_GATHER = 99, SEQ_FALL = 63, SEQ_DIVE = 113;

const PlayerCard *cardof(const FieldActor *a) {
    int32_t slot = ACTOR_RosterSlot(a);
    return slot < GAME_ROSTER ? &GameArea.cards[ACTOR_Side(a)][slot] : nullptr;
}

// A card rating of 0..99 in seven bits of the fourth word, as 0..255.
int32_t rating(const FieldActor *a, int32_t shift) {
    const PlayerCard *card = cardof(a);
    // Scales 99 to 255, and 50 to 128. Seven bits can hold up to 127, which would give 327, hence
    // the cap below. Without a card the rating is 0.
    int32_t r = card ? int32_t(card->w[3] >> shift & 0x7F) * 255 / 99 : 0;
    return r > 255 ? 255 : r;
}

int32_t number(const FieldActor *a) { return int32_t(a - GameArea.actors); }

int32_t actorspeed(FieldActor *a) {
    // An estimate leaves the speed override for the next real leg.
    uint32_t keep = a->flagsB;
    int32_t s = ACTOR_RunSpeed(a);
    a->flagsB = keep;
    // The callers divide by this, so it must not be zero.
    return s > 0 ? s : 1;
}

int32_t addtimeleft(const FieldActor *a, int32_t t, bool own) {
    // A frozen motion has to play out before he can leave, but only an estimate from his own spot
    // counts it. Estimates of 4 ticks or less stay as they are; from 5 up the rest of the motion
    // is added.
    if (own && (a->anim.animFlags & ANIMF_FROZEN) && t > 4) t += ANIM_TimeLeft(&a->anim);
    return t;
}

const int32_t *pitcherhome() { return GameArea.homepositions[1]; }

int32_t facepitcher(const int32_t from[3]) { return MOVE_Direction(from, pitcherhome()); }

}  // namespace

const int32_t *ACTOR_BaseSpot(int32_t base) {
    if (base < 0 || base > 4) return nullptr;
    return GameArea.basespots[base == 4 ? 0 : base];
}

int32_t ACTOR_NearBase(const int32_t p[3], int32_t base) {
    const int32_t *b = ACTOR_BaseSpot(base);
    if (!b) return 0;
    // The area is a square with its edge included: an offset of 40 in both x and z is near, 41 in
    // either one is not.
    return std::abs(p[0] - b[0]) <= ACTOR_BASENEAR && std::abs(p[2] - b[2]) <= ACTOR_BASENEAR ? 1 : 0;
}

int32_t ACTOR_AtBase(const FieldActor *a, const int32_t p[3], int32_t base) {
    // A batter-runner who has started counts as at first wherever he is; the point is not looked
    // at.
    if (base == 1 && a && !ACTOR_Fielding(a) && (a->flagsA & ACTA_BATTERSTART)) return 1;
    return ACTOR_NearBase(p, base);
}

int32_t ACTOR_TicksToReach(FieldActor *a, const int32_t p[3]) { return ACTOR_TicksFrom(a, nullptr, p); }

int32_t ACTOR_TicksFrom(FieldActor *a, const int32_t *from, const int32_t to[3]) {
    bool own = !from || (from[0] == a->anim.pos[0] && from[2] == a->anim.pos[2]);
    // If he is already running to this very point, the ticks left on that leg are the answer, and
    // no new estimate is made.
    if (own && (a->moveFlags & MOVEF_ACTIVE) && !MOVE_Arrived(a) && a->moveTarget[0] == to[0] &&
        a->moveTarget[2] == to[2])
        return a->moveTicks;
    int32_t d = MOVE_Distance(own ? a->anim.pos : from, to);
    // Distance in whole units over speed in 16.16 units a tick: 640 at 0x40000 (4.0) gives 160
    // ticks. The shift is done in 64 bits because a distance above 32767 would overflow 32.
    int32_t t = int32_t((int64_t(d) << 16) / actorspeed(a));
    return addtimeleft(a, t, own);
}

int32_t ACTOR_TicksForDistance(FieldActor *a, int32_t distance) {
    int32_t t = int32_t((int64_t(distance) << 16) / actorspeed(a));
    return addtimeleft(a, t, true);
}

int32_t ACTOR_ThrowTicks(FieldActor *a, const int32_t *from, const int32_t to[3], int32_t speed) {
    const int32_t *f = from ? from : a->anim.pos;
    if (f[0] == to[0] && f[2] == to[2]) return 0;
    // Speed 0 asks for the fielder's own throw, taken at 1.1 times FIELDER_ThrowSpeed.
    if (speed == 0) speed = ANIM_Mul16(0x11999, FIELDER_ThrowSpeed(a));
    int32_t slowed = ANIM_Mul16(0xf851, speed);
    if (slowed <= 0) slowed = 1;
    int32_t d = MOVE_Distance(f, to);
    // The time is 0.8 of the distance over 0.97 of the speed: 970 units at speed 10.0 take about
    // 80 ticks. A throw more than 160 units beyond its range costs 33 ticks extra; the range uses
    // the speed before the 0.97.
    int32_t t = ANIM_Mul16(0xcccc, int32_t((int64_t(d) << 16) / slowed));
    int64_t range = int64_t(BALL_ThrowRange(speed)) + 160;
    if (d > range) t += 33;
    return t;
}

void ACTOR_InitThrowEvents() {
    const int32_t seqs[2] = {112, 110};
    for (int32_t i = 0; i < 2; ++i) {
        ActorTagEvent[i][0] = ANIM_EventTime(14, seqs[i]);
        ActorTagEvent[i][1] = ANIM_EventFrame(14, seqs[i]);
    }
}

void ACTOR_PickoffTimes() {
    FieldActor *p = GAME_Actor(GameArea.roles.pitcher);
    if (!p) return;
    const PlayerCard *card = cardof(p);
    bool left = card && PLAYERDB_CardField(card, 11) == 1;
    // Indexed by base. A left-handed pitcher swaps the sequences for first and third.
    const int32_t seqs[4] = {0x1000, left ? 148 : 149, 150, left ? 149 : 148};
    for (int32_t b = 0; b < 4; ++b) {
        int32_t jitter = -14;
        // Four draws of 0 to 7 add up to 0 to 28, so the jitter runs from -14 to 14 and centres on
        // 0.
        for (int32_t i = 0; i < 4; ++i) jitter += int32_t(RAND_Get() & 7);
        int32_t t = ACTOR_ThrowTicks(p, nullptr, GameArea.basespots[b], 0) + jitter + ANIM_EventTime(10, seqs[b]) +
                    ActorTagEvent[0][0];
        GameArea.actorplay.pickoff[b] = uint8_t(t < 0 ? 0 : t > 255 ? 255 : t);
    }
}

void ACTOR_SetReactDelay(FieldActor *a) {
    int32_t r = rating(a, 21), d;
    if (!ACTOR_Fielding(a)) {
        uint8_t base = a->startBase;
        // The rating step r >> 5 is 0 to 7, so a runner waits 14 down to 7 ticks, or none if the
        // steal flag of his start base is set. The test on base keeps the index inside the four
        // flags.
        d = base < 4 && GameArea.actorplay.stealflags[base] ? 0 : 14 - (r >> 5);
    } else {
        // The factor is 4.2, so a fielder waits from about 50 ticks at the lowest rating to about
        // 21 at the highest.
        d = ANIM_Mul16(12 - (r >> 5), 0x43333);
    }
    // This kind cuts the delay to a sixteenth: 50 becomes 3, and a runner's 14 becomes 0.
    if (GameArea.status.battedkind == 5) d >>= 4;
    a->reactDelay = uint8_t(d < 0 ? 0 : d > 255 ? 255 : d);
}

void ACTOR_SetReactDelays() {
    for (FieldActor &a : GameArea.actors) ACTOR_SetReactDelay(&a);
}

void ACTOR_SetReachBits(FieldActor *a) {
    // The rating's top two bits give 0 to 3, so the best fielders get 4 and the lowest rated get
    // 7.
    uint32_t bits = uint32_t(7 - (rating(a, 14) >> 6));
    a->flagsA = (a->flagsA & ~(7u << ACTA_REACHSHIFT)) | (bits & 7) << ACTA_REACHSHIFT;
}

void ACTOR_ResetActors() {
    for (FieldActor &a : GameArea.actors) {
        a.velocity[0] = a.velocity[1] = a.velocity[2] = 0;
        MOVE_Clear(&a);
        a.hurry = 0;
        a.standBase = 0;
        a.moveKind = MOVEK_POSITION;
        a.flagsA &= ACTA_KEEP;
        a.flagsB &= 0x1Fu << 9 | 3u << 20;   // the pitcher he faced, the head and uniform bits
        ACTOR_SetReachBits(&a);
    }
    for (UmpireActor &u : GameArea.umpires) u.visible = 0;
    ActorPlayState &p = GameArea.actorplay;
    memset(&p, 0, sizeof p);
    // An empty chain entry is -1, not 0, so the cleared memory has to be filled again here.
    for (int16_t &c : p.chain) c = -1;
    ACTOR_InitThrowEvents();
}

void ACTOR_Place(FieldActor *a, const int32_t point[3], int32_t seq, int32_t facing) {
    a->flagsA |= ACTOR_ACTIVE;
    a->anim.pos[0] = point[0];
    a->anim.pos[1] = point[1];
    a->anim.pos[2] = point[2];
    // The 16.16 position must agree with the whole one: 5 is stored as 0x50000.
    for (int32_t c = 0; c < 3; ++c) a->fixedPos[c] = point[c] << 16;
    MOVE_Clear(a);
    if (seq >= 0) {
        a->anim.animFlags &= ~ANIMF_FROZEN;
        ANIM_Play(&a->anim, seq, facing, 0);
    } else if (facing != ANIM_KEEPFACING) {
        // A negative sequence leaves the motion alone and changes only the facing, wrapped to 1024
        // steps a turn.
        a->anim.facing = facing & 1023;
    }
}

void ACTOR_ClearTagReady() {
    for (FieldActor &a : GameArea.actors)
        if (ACTOR_Fielding(&a)) a.flagsA &= ~ACTA_TAGREADY;
}

void ACTOR_Settle(FieldActor *a) {
    // 19 means no base. The search starts at 1, so home is found as 4.
    int32_t base = 19;
    for (int32_t b = 1; b <= 4 && base == 19; ++b)
        if (ACTOR_AtBase(a, a->anim.pos, b)) base = b;
    int32_t kind = a->moveKind;
    // An order to a base becomes the base he really reached. If he is near none, the order's kind
    // stays and is stored in standBase as well.
    if (kind == MOVEK_BASE && base != 19) kind = base == 4 ? MOVEK_HOME : base;
    a->moveKind = uint8_t(kind);
    a->standBase = uint8_t(kind);
    if (GAME_Actor(GameArea.roles.holder) == a) TAG_ForceCheck(a);
    if (kind == MOVEK_GATHER) {
        ANIM_Play(&a->anim, SEQ_GATHER, MOVE_Direction(a->anim.pos, GameArea.gathering), 0);
        return;
    }
    if (GAME_Actor(GameArea.throwtarget) == a) {
        FIELDER_StandFacingBall(a);
        return;
    }
    const int32_t *home = GameArea.homepositions[0];
    if (GAME_Actor(GameArea.roles.catcher) == a && a->anim.pos[0] == home[0] && a->anim.pos[2] == home[2]) {
        FIELDER_Stand(a, 0x80);
        return;
    }
    // The stands below are only a default; a motion already queued is left to follow.
    if (a->anim.queuedSeq != ANIM_NOQUEUE) return;
    const FieldActor *batter = GAME_Actor(GameArea.roles.batter);
    if ((kind == MOVEK_POSITION || kind == MOVEK_BASE || kind == MOVEK_HOLD) && batter)
        FIELDER_Stand(a, MOVE_Direction(a->anim.pos, batter->anim.pos));
    else
        FIELDER_StandFacingBall(a);
}

void ACTOR_ClearChain() {
    for (int16_t &c : GameArea.actorplay.chain) c = -1;
}

void ACTOR_AddToChain(const FieldActor *fielder, const FieldActor *runner, int32_t flags) {
    if (!fielder) return;
    int16_t *chain = GameArea.actorplay.chain;
    int32_t bits = 0;
    if (runner) {
        int32_t base = runner->standBase;
        // The low byte holds the position, bits 8 to 10 the CHAIN flags and bits 11 to 14 the
        // runner's base. Position 4 with a runner at base 1 and CHAIN_FORCEAT gives 0x1404. Bit 15
        // stays clear, so these bits cannot turn an entry into the -1 that ends the chain.
        if (base >= 0 && base <= 3) bits = 0x800 << base;
        bits |= flags & 0x700;
    }
    int32_t n = 0;
    while (n < ACTOR_CHAIN && chain[n] != -1) ++n;
    // Only a repeat by the last fielder is merged. Positions 6, 4, 6 make three entries, while 6,
    // 4, 4 make two.
    if (n > 0 && (chain[n - 1] & 0xFF) == fielder->position) {
        chain[n - 1] = int16_t(chain[n - 1] | bits);
        return;
    }
    if (n == ACTOR_CHAIN) {   // the oldest entry goes
        memmove(chain, chain + 1, (ACTOR_CHAIN - 1) * sizeof chain[0]);
        n = ACTOR_CHAIN - 1;
    }
    chain[n] = int16_t(fielder->position | bits);
    if (n + 1 < ACTOR_CHAIN) chain[n + 1] = -1;
}

void ACTOR_Fall(FieldActor *a, int32_t facing, int32_t dive) {
    // A second call during a fall must not start the motion again.
    if (a->action & ACTION_FALLEN) return;
    a->anim.animFlags &= ~ANIMF_FROZEN;
    MOVE_Clear(a);
    a->flagsB &= ~ACTB_TAGPOSTURE;
    ANIM_Play(&a->anim, dive ? SEQ_DIVE : SEQ_FALL, facing, 0);
    a->action = ACTION_FALLEN;
}

void ACTOR_KnockBallLoose(FieldActor *holder, FieldActor *other) {
    int32_t from[3] = {holder->anim.pos[0], 80, holder->anim.pos[2]};
    // The holder's height is replaced by 80, and the other actor's speed loses its fraction before
    // doubling. The factor 64 turns 1024 steps a circle into 65536, so facing 256 becomes 16384.
    BALL_TossRandom(from, 2 * (other->runSpeed >> 16), (other->anim.facing & 1023) * 64);
}

// ---- umpires ----

void UMP_Place() {
    for (int32_t u = 0; u < 4; ++u) {
        UmpireActor &ump = GameArea.umpires[u];
        ump.visible = 1;
        for (int32_t c = 0; c < 3; ++c) ump.anim.pos[c] = GameArea.umpirespots[u][c];
        ump.anim.animFlags = 0;
        ump.signal = 0;
        ANIM_Play(&ump.anim, SEQ_UMPIDLE, facepitcher(ump.anim.pos), 0);
    }
}

void UMP_SignalStart() {
    UmpireActor &u = GameArea.umpires[GameArea.actorplay.callingumpire & 3];
    if (u.signal == 1) return;
    ANIM_Play(&u.anim, SEQ_UMPSIGNAL, facepitcher(u.anim.pos), 0);
    u.signal = 1;
}

void UMP_SignalEnd() {
    UmpireActor &u = GameArea.umpires[GameArea.actorplay.callingumpire & 3];
    // While the opening signal is still frozen, nothing changes and signal stays 1, so the call
    // has to be repeated until it takes effect.
    if (u.signal != 1 || (u.anim.animFlags & ANIMF_FROZEN)) return;
    ANIM_Play(&u.anim, SEQ_UMPSIGNALEND, facepitcher(u.anim.pos), 0);
    u.signal = 0;
}

void UMP_ClearCallMemory() { memset(GameArea.actorplay.umpiresafe, 0, sizeof GameArea.actorplay.umpiresafe); }

int32_t UMP_Call(FieldActor *a, int32_t base, int32_t kind) {
    GameStatus &s = GameArea.status;
    if (!a || base < 0 || base > 4 || s.outs >= 3 || s.foul) return 0;
    int32_t u = base == 4 ? 0 : base;
    if (kind == UMP_SAFE) {
        uint8_t &last = GameArea.actorplay.umpiresafe[u];
        // Stored as the number plus one, so that 0 means nobody yet. A repeated safe call for the
        // same actor at this base is refused until another actor's call or UMP_ClearCallMemory
        // replaces the entry. An unseen call is remembered too, as the distance test comes later.
        if (last == number(a) + 1) return 0;
        last = uint8_t(number(a) + 1);
    }
    const BallState &ball = GameArea.ball;
    // With no holder, the ball is also looked at up to 60 ticks ahead. At x 100 and 2.5 units a
    // tick, 20 ticks put it at 150; height is ignored.
    int32_t n = 0;
    if (!GAME_Actor(GameArea.roles.holder)) {
        n = BALL_FlightTicks();
        n = n < 0 ? 0 : n > 60 ? 60 : n;
    }
    int32_t now[3] = {ball.precise[0] >> 16, 0, ball.precise[2] >> 16};
    int32_t ahead[3] = {int32_t((int64_t(ball.precise[0]) + int64_t(n) * ball.vel[0]) >> 16), 0,
                        int32_t((int64_t(ball.precise[2]) + int64_t(n) * ball.vel[2]) >> 16)};
    const int32_t *spot = ACTOR_BaseSpot(base);
    int32_t d1 = MOVE_Distance(ahead, spot), d2 = MOVE_Distance(now, spot);
    // Spoken before the distance test, so the announcer says it even if the umpire makes no
    // gesture. Bases 1 to 4 are passed as 0 to 3.
    if (kind == UMP_SAFE && base >= 1) {
        PBP_SetPriority(14);
        PBP_SaySafeAtBase(base - 1);
    }
    if (!(d1 < 32 || d2 < 320)) return 0;
    UmpireActor &ump = GameArea.umpires[u];
    GameArea.actorplay.lastcaller = uint8_t(u + 1);
    ump.signal = 0;
    ump.anim.animFlags &= ~ANIMF_FROZEN;
    int32_t started = ANIM_Play(&ump.anim, kind == UMP_OUT ? SEQ_UMPOUT : SEQ_UMPSAFE, ANIM_KEEPFACING, 0);
    // Setting the flag keeps ACTOR_ShowOutCall from putting up its text for the same out.
    if (kind == UMP_OUT && started) a->flagsB |= ACTB_OUTCALL;
    return 1;
}

void ACTOR_ShowOutCall(FieldActor *a) {
    if (!a || (a->flagsB & ACTB_OUTCALL)) return;
    a->flagsB |= ACTB_OUTCALL;
    Services.overlaytext(OVL_CALL, "Out");
}

// ---- the end-of-game line-up ----

void LINEUP_Start(int32_t side) {
    ActorPlayState &p = GameArea.actorplay;
    p.lineupside = uint8_t(side & 1);
    p.lineupstep = 0;
    p.lineupindex = 0;
    p.lineuptimer = 0;
}

int32_t LINEUP_Step() {
    ActorPlayState &p = GameArea.actorplay;
    FieldActor *side = &GameArea.actors[(p.lineupside & 1) * GAME_FIELDSLOTS];
    switch (p.lineupstep) {
    case 0: {
        GameArea.roles.batter = GAME_ActorOffset(side);
        // A kind of MOVEK_GATHER means ordered, not arrived. One call gives the orders, a later
        // one finds them all given, and the next step waits for the arrivals.
        bool all = true;
        for (int32_t i = 0; i < GAME_FIELDSLOTS; ++i) all = all && side[i].moveKind == MOVEK_GATHER;
        if (all) {
            p.lineupstep = 1;
            break;
        }
        for (int32_t i = 0; i < GAME_FIELDSLOTS; ++i) {
            FieldActor &a = side[i];
            if (a.moveKind == MOVEK_GATHER) continue;
            a.anim.animFlags &= ~ANIMF_FROZEN;
            // The men line up along z, 128 units apart: slot 3 goes to z 384.
            const int32_t to[3] = {0, 0, 128 * i};
            MOVE_To(&a, a.anim.pos, to, MOVEK_GATHER);
            if (!(a.moveFlags & MOVEF_ACTIVE)) a.moveKind = MOVEK_GATHER;   // refused: counted as there
        }
        break;
    }
    case 1: {
        for (int32_t i = 0; i < GAME_FIELDSLOTS; ++i)
            if (!MOVE_Arrived(&side[i])) return 0;
        for (int32_t i = 0; i < GAME_FIELDSLOTS; ++i) side[i].anim.facing = 256;
        p.lineupstep = 2;
        break;
    }
    case 2:
        SOUND_UpdateExcitement();
        p.lineuptimer = 60;
        p.lineupindex = 0;
        p.lineupstep = 3;
        Services.replaydirstart(68);
        break;
    default: {
        if (Services.menuisopen()) return 0;
        // The pause counts calls of this function and stands still while the menu is open.
        if (p.lineuptimer > 0) {
            --p.lineuptimer;
            return 0;
        }
        if (AUDIO_SpeechIdle() == 0) return 0;   // a line is still being said
        // Tested after the pause and the speech check, so the last man's introduction ends before
        // the line-up reports that it is over.
        if (p.lineupindex >= GAME_FIELDSLOTS) return 1;
        FieldActor &a = side[p.lineupindex];
        GameArea.roles.batter = GAME_ActorOffset(&a);
        PBP_SetPriority(29);
        int32_t slot = ACTOR_RosterSlot(&a);
        PBP_SayPlayerIntro(slot < GAME_ROSTER ? GameArea.rosterids[p.lineupside & 1][slot] : 821);
        SOUND_UpdateExcitement();
        int32_t x, z;
        ANIM_SequenceOffset(74, &x, &z);
        int32_t zero[3] = {0, 0, 0}, v[3] = {x, 0, z};
        int32_t length = MOVE_Distance(zero, v);
        // Stretches the offset of sequence 74 to 160 units: a length of 80 gives 2.0. A zero
        // length keeps the normal scale and avoids dividing by zero.
        int32_t scale = length > 0 ? int32_t((int64_t(160) << 16) / length) : ANIM_SPEED1;
        a.anim.animFlags &= ~ANIMF_FROZEN;
        ANIM_Start(&a.anim, 0x8000, 256, 0, ANIM_SPEED1, scale);
        ANIM_QueueNext(&a.anim, 108, 256, ANIM_QUEUEBASE);
        ++p.lineupindex;
        p.lineuptimer = 60;
        break;
    }
    }
    return 0;
}
