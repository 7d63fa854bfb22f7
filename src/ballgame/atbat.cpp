#include "ballgame/atbat.h"

#include "audio/gamesound.h"

#include "ballgame/actors.h"
#include "ballgame/ball.h"
#include "ballgame/batting.h"
#include "ballgame/gamestate.h"
#include "ballgame/pitcher.h"
#include "ballgame/playratings.h"
#include "ballgame/random.h"
#include "ballgame/runners.h"
#include "ballgame/tuning.h"
#include "cmn/fixmath.h"
#include "data/playerdb.h"
#include "motion/anim.h"

int32_t ATBAT_PitchRating(const PitchingCard *card, int32_t type) {
    if (type >= 9) return 99;
    if (!card || type < 0) return 0;
    int32_t r = int32_t(PLAYERDB_SlotRatingA(card, type));
    return r > 99 ? 99 : r;
}

int32_t ATBAT_PitchRatingScaled(const PitchingCard *card, int32_t type) {
    return ATBAT_PitchRating(card, type) * 255 / 99;
}

namespace {

int32_t fieldingside() { return (GameArea.status.battingside ^ 1) & 1; }

// The pitching card of the man at (side, slot). The map holds an entry for
// every roster slot, but only a pitcher by his card has one of his own: a
// position player on the mound would otherwise pitch with the first
// pitcher's card (often the starter's, spent and cold: 50 mph far off the
// plate, a walk after a walk for ever). He pitches with no card.
PitchingCard *cardat(int32_t side, int32_t slot) {
    GameState &g = GameArea;
    side &= 1;
    slot %= GAME_ROSTER;
    uint32_t k = g.status.pitchermap[side][slot];
    if (k >= GAME_PITCHERS) return nullptr;
    if (slot < g.status.playercount[side] && PLAYERDB_CardField(&g.cards[side][slot], 9) > 1) return nullptr;
    return &g.pitchingcards[side][k];
}

}  // namespace

PitchingCard *ATBAT_PitcherCard() {
    const FieldActor *p = GAME_Actor(GameArea.roles.pitcher);
    return p ? cardat(ACTOR_Side(p), ACTOR_RosterSlot(p)) : nullptr;
}

int32_t ATBAT_FatigueFactor(const PitchingCard *card) {
    if (!card) return 65536;
    int32_t stamina = int32_t(PLAYERDB_PitchCardField(card, 53)) * 255 / 99;
    // A stamina of 0 (a crafted or a position player's card) tires him
    // out at once instead of dividing by it.
    if (stamina <= 0) return 0;
    int32_t f = int32_t((int64_t(card->energy) << 16) / stamina);
    if (f > 65536) f = 65536;
    int32_t x = 65536 - (f + 1966);
    if (x < 0) x = -x;
    int32_t factor = 65536 - FX_Mul(FX_Mul(x, x), x);
    return factor >= 65536 ? 65536 : factor < 0 ? 0 : factor;
}

void ATBAT_PitchSpeedRange(const PitchingCard *card, int32_t type, int32_t *lowest, int32_t *top) {
    int32_t t = card && type < 8 ? int32_t(PLAYERDB_SlotRatingC(card, type)) : 0;
    int32_t l = card && type < 8 ? int32_t(PLAYERDB_SlotRatingB(card, type)) : 0;
    // A man with no pitching card (a position player) lobs it in.
    if (type > 11 || !card) t = l = 75;
    else if (t == 0 && l == 0) t = l = 110;
    // One speed missing stands for both; a card whose speeds are not
    // speeds a pitch can have is held to 60..105.
    if (t == 0) t = l;
    if (l == 0) l = t;
    t = t < 60 ? 60 : t > 105 ? 105 : t;
    l = l < 60 ? 60 : l > 105 ? 105 : l;
    if (l > t) l = t;
    // Momentum: a side on a roll throws at the top of its range and beyond
    // (every pitcher at the higher computer skills, else only a person's).
    const GameState &g = GameArea;
    const FieldActor *p = GAME_Actor(g.roles.pitcher);
    if (BALL_Skill() >= 2 || (p && p->controller)) {
        int32_t side = p ? ACTOR_Side(p) : fieldingside();
        int32_t m = side == 0 ? g.status.momentum : -g.status.momentum;
        if (m > 50) {
            l = t;
            t += 5;
        } else if (m > 20) {
            l = t;
        }
    }
    int32_t F = ATBAT_FatigueFactor(card);
    t = t - FX_Mul(t * 65536, 7864) / 65536 + FX_Mul(FX_Mul(t * 65536, 7864), F) / 65536;
    l = l - FX_Mul(l * 65536, 7864) / 65536 + FX_Mul(FX_Mul(l * 65536, 7864), F) / 65536;
    // A pitcher short of his warm-up loses up to a tenth; then every arm
    // gets the game's tenth on top of the card.
    int32_t warm = card ? int32_t(PLAYERDB_PitchCardField(card, 50)) : 7;
    if (warm < 7) {
        int32_t f = 58982 + warm * 6554 / 7;
        t = FX_Mul(t * 65536, f) / 65536;
        l = FX_Mul(l * 65536, f) / 65536;
    }
    *top = FX_Mul(t * 65536, 72089) / 65536;
    *lowest = FX_Mul(l * 65536, 72089) / 65536;
}

void ATBAT_ResetPitchChoice() {
    GameState &g = GameArea;
    const FieldActor *p = GAME_Actor(g.roles.pitcher);
    // A person keeps the type he last chose until he presses another; a
    // pitch-out is for one pitch.
    if (!p || !p->controller || g.status.nextpitch == 8) g.status.nextpitch = ATBAT_NOPITCH;
    if (!p || !p->controller) g.timing.effort = -1;
    g.timing.meterHeld = g.timing.meterTotal = 0;
    g.status.aimx = g.status.aimy = 0;
}

void ATBAT_SetPitchDelay(int32_t mode) {
    GameState &g = GameArea;
    GameTiming &t = g.timing;
    const FieldActor *p = GAME_Actor(g.roles.pitcher);
    bool human = p && p->controller;
    if (mode == 2) {
        t.pitchDeadline[1] = t.clock + 120;
        t.pitchDeadline[0] = t.clock + 60;
        return;
    }
    if (mode == 1) t.pitchDeadline[1] = t.clock + (human ? 1 : 120);
    bool runners = (g.status.bases & 7) != 0 || RUNNER_AnyOnBase();
    t.pitchDeadline[0] = t.clock + (human ? (runners ? 20 : 1) : (runners ? 180 : 80));
}

int32_t ATBAT_DeadlinePassed() {
    const GameTiming &t = GameArea.timing;
    return t.clock > t.pitchDeadline[0] || t.clock > t.pitchDeadline[1] ? 1 : 0;
}

void ATBAT_MeterTick() {
    GameState &g = GameArea;
    GameTiming &t = g.timing;
    const FieldActor *p = GAME_Actor(g.roles.pitcher);
    bool held = false;
    if (p && p->controller && p->controller <= 8)
        held = (g.controllers[p->controller - 1].held & (PITCHBTN_RELEASEA | PITCHBTN_RELEASEB)) != 0;
    if (held && t.meterHeld < 0xFFFF) ++t.meterHeld;
    if (t.meterTotal < 0xFFFF) ++t.meterTotal;
}

int32_t ATBAT_PitchRatingAt(int32_t side, int32_t slot, int32_t type) {
    GameState &g = GameArea;
    side &= 1;
    slot %= GAME_ROSTER;
    if (g.rosterids[side][slot] == 821) return 255;
    return ATBAT_PitchRatingScaled(cardat(side, slot), type);
}

int32_t ATBAT_AimCell(int32_t balls, int32_t strikes, int32_t lefty, int32_t contest, int32_t skill) {
    if (((balls == 3 && strikes < 2) || contest) && skill == 2) {
        int32_t cell = int32_t(RAND_Get() % 17);
        if (cell < 9) return cell;
        static constexpr uint8_t Left[5] = {9, 13, 14, 15, 16}, Right[5] = {9, 10, 11, 12, 13};
        int32_t k = int32_t(RAND_Get() % 5);
        return lefty ? Left[k] : Right[k];
    }
    // Now and then the computer works the edges: a pitch well off the plate.
    if (BallTune.aimoutside > 0 && int32_t(RAND_Get() % 32768) < BallTune.aimoutside)
        return 9 + int32_t(RAND_Get() % 8);
    return int32_t(RAND_Get() % 9);
}

void ATBAT_ChoosePitch() {
    GameState &g = GameArea;
    GameStatus &s = g.status;
    const FieldActor *p = GAME_Actor(g.roles.pitcher);
    int32_t side = p ? ACTOR_Side(p) : fieldingside(), slot = p ? ACTOR_RosterSlot(p) : 0;
    // A draw weighted by his ratings of the pitches in the order below; a
    // pitcher who throws none of them (a position player) throws the first.
    static constexpr uint8_t Candidates[8] = {0, 1, 2, 4, 5, 6, 3, 7};
    int32_t total = 0;
    for (uint8_t t : Candidates) total += ATBAT_PitchRatingAt(side, slot, t);
    int32_t type = Candidates[0];
    if (total > 0) {
        int32_t r = int32_t(RAND_Get() % uint32_t(total));
        for (uint8_t t : Candidates) {
            r -= ATBAT_PitchRatingAt(side, slot, t);
            if (r < 0) {
                type = t;
                break;
            }
        }
        if (ATBAT_PitchRatingAt(side, slot, type) == 0) type = Candidates[0];
    }
    // The manager's pitch-out is for one pitch; an intentional walk's for
    // every pitch of the walk.
    if (g.pitchorder == 5) {
        type = 8;
        g.pitchorder = 0;
    } else if (g.pitchorder == 7) {
        type = 8;
    }
    s.nextpitch = uint8_t(type);
    if (s.contest && p) GAME_Actor(g.roles.pitcher)->action = ACTION_ATRELEASE;
    g.timing.pitchCell = uint8_t(ATBAT_AimCell(s.balls, s.strikes, s.battinghand == 1, s.contest, BALL_Skill()));
    g.timing.effort = 2 * int32_t(RAND_Get());
    s.aimx = s.aimy = 0;
}

int32_t ATBAT_PitcherRepertoire(int32_t out[4]) {
    const PitchingCard *card = ATBAT_PitcherCard();
    int32_t n = 0;
    for (int32_t t = 0; t < 8 && n < 4; ++t)
        if (ATBAT_PitchRatingScaled(card, t) > 0) out[n++] = t;
    return n;
}

int32_t ATBAT_BaseChoice(int32_t direction) {
    if (direction < 0 || direction >= 1024) return -1;
    static constexpr int8_t Base[4] = {2, 1, 0, 3};   // up, right, down, left
    return Base[((direction + 128) >> 8) & 3];
}

int32_t ATBAT_HumanAim() {
    GameState &g = GameArea;
    const FieldActor *p = GAME_Actor(g.roles.pitcher);
    if (!p || !p->controller || p->controller > 8) return 1;
    const ControllerRecord &c = g.controllers[p->controller - 1];
    bool inside = (c.held & PITCHBTN_RELEASEB) != 0;
    if (inside || c.direction < 1024) {
        int32_t cell = c.direction < 1024 ? ((c.direction + 64) >> 7) & 7 : 8;
        g.timing.pitchCell = uint8_t(inside ? cell : cell + 9);
        return 1;
    }
    g.status.nextpitch = ATBAT_NOPITCH;   // back to choosing
    return 0;
}

namespace {

constexpr int32_t PITCHOUT_COST = 0x1CCCC;   // 1.8 energy units

// A person on the mound: the type from his type buttons, then the release
// with button A (full effort) or B (three quarters, inside the zone), or a
// pick-off move toward the base his direction names (home: a pitch-out).
int32_t humanupdate(FieldActor *p, const ControllerRecord &c) {
    GameState &g = GameArea;
    GameStatus &s = g.status;
    auto pickoff = [&]() {
        int32_t base = ATBAT_BaseChoice(c.direction);
        if (!(c.held & PITCHBTN_THROW) || base < 0) return 0;
        p->action = ACTION_PICKOFF;
        s.nextpitch = 8;
        if (base != 0) {
            s.runnerselection = uint8_t(base);
            return 0;
        }
        ATBAT_DrainEnergy(ATBAT_PitcherCard(), PITCHOUT_COST);
        g.timing.pitchCell = uint8_t(s.battinghand == 1 ? 15 : 11);
        return 1;
    };
    if (s.nextpitch == ATBAT_NOPITCH) {
        uint32_t pressed = (c.pressed | c.held) & PITCHBTN_TYPE;
        int32_t list[4], n = ATBAT_PitcherRepertoire(list);
        for (int32_t k = 0; k < 4 && pressed; ++k)
            if (pressed & PITCHBTN_SLOTS[k] && k < n) {
                s.nextpitch = uint8_t(list[k]);
                break;
            }
        return pickoff();
    }
    if (c.held & (PITCHBTN_RELEASEA | PITCHBTN_RELEASEB)) {
        // A tip on holding the runners is heard to its end before the pitch goes.
        if (!PBP_TipFinished(3)) return 0;
        g.timing.effort = (c.held & PITCHBTN_RELEASEA) ? 65535 : 49152;
        if (s.nextpitch == 8) {
            ATBAT_DrainEnergy(ATBAT_PitcherCard(), PITCHOUT_COST);
            g.timing.pitchCell = uint8_t(s.battinghand == 1 ? 15 : 11);
            return 1;
        }
        if (!ATBAT_HumanAim()) return 0;
        p->anim.lookFlags &= uint8_t(~7);
        return 1;
    }
    return pickoff();
}

}  // namespace

int32_t ATBAT_Update(int32_t batterwaited) {
    GameState &g = GameArea;
    if (!batterwaited && !BATTING_BatterReady()) {
        g.status.newpitcher = 0;
        BULLPEN_Tick();
        return 0;
    }
    FieldActor *p = GAME_Actor(g.roles.pitcher);
    if (p && p->action == ACTION_BUSY) return 0;
    if (!ATBAT_DeadlinePassed()) return 0;
    int32_t released;
    if (p && p->controller && p->controller <= 8) {
        // The person pitching hears the pre-pitch tip out before he may choose.
        if (!PBP_TipFinished(2)) return 0;
        released = humanupdate(p, g.controllers[p->controller - 1]);
    } else {
        if (g.status.nextpitch == ATBAT_NOPITCH) ATBAT_ChoosePitch();
        released = 1;
    }
    if (!released) return 0;
    // The release: each pitch costs the arm its type's energy.
    g.status.newpitcher = 0;
    RATING_DrainPitchEnergy(p, g.status.nextpitch);
    BULLPEN_Tick();
    return 1;
}

void ATBAT_AimPoint(int32_t cell, int32_t *x, int32_t *y) {
    static constexpr int32_t Dir[9][2] = {{0, 65536}, {46340, 46340}, {65536, 0}, {46340, -46340}, {0, -65536},
                                          {-46340, -46340}, {-65536, 0}, {-46340, 46340}, {0, 0}};
    int32_t radius = 11;
    if (cell >= 9) {
        radius = 24;
        cell -= 9;
    }
    if (cell < 0 || cell > 8) cell = 8;
    *x = FX_Mul(radius * 65536, Dir[cell][0]) >> 16;
    *y = FX_Mul(FX_Mul(radius * 65536, Dir[cell][1]), 98304) >> 16;
}

void ATBAT_ComputePitch(PitchOrder *o) {
    GameState &g = GameArea;
    const PitchingCard *card = ATBAT_PitcherCard();
    const FieldActor *pitcher = GAME_Actor(g.roles.pitcher);
    int32_t type = g.status.nextpitch;
    if (type > 8) type = 0;
    int32_t lowest, top;
    ATBAT_PitchSpeedRange(card, type, &lowest, &top);
    int32_t ax, ay;
    ATBAT_AimPoint(g.timing.pitchCell, &ax, &ay);
    // The effort: the computer's drawn fraction; a person's from the meter,
    // or beyond the top when he still holds a release button at the end.
    int32_t p = g.timing.effort;
    if (p == -1) {
        const ControllerRecord *c = nullptr;
        if (pitcher && pitcher->controller && pitcher->controller <= 8) c = &g.controllers[pitcher->controller - 1];
        uint32_t held = g.timing.meterHeld, total = g.timing.meterTotal;
        if (c && (c->held & (PITCHBTN_RELEASEA | PITCHBTN_RELEASEB)) && held == total) p = 78643;
        else p = total ? int32_t((uint64_t(held) << 16) / total) : 0;
    }
    int32_t mph = lowest + (FX_Mul((top - lowest) * 65536, p > 65536 ? 65536 : p < 0 ? 0 : p) >> 16);
    g.timing.pitchMph = mph;
    g.timing.ballSpeed = (mph - 16) * 25 >> 6;
    ATBAT_RememberSpeed(mph, pitcher ? ACTOR_Side(pitcher) : fieldingside());
    int32_t rating = pitcher ? ATBAT_PitchRatingAt(ACTOR_Side(pitcher), ACTOR_RosterSlot(pitcher), type)
                             : ATBAT_PitchRatingScaled(card, type);
    int32_t fatigue = ATBAT_FatigueFactor(card);
    // The scatter around the aim: a good pitch of a fresh, warm arm stays close.
    int32_t q = int32_t((int64_t(rating) * rating * 65536) / (255 * 255));
    int32_t warm = card ? int32_t(PLAYERDB_PitchCardField(card, 50)) : 7;
    if (warm < 7) q = q * warm / 7;
    int32_t e = 24 - (FX_Mul(21 * 65536, q) >> 16);
    e += FX_Mul(65536 - fatigue, (e + 24) * 65536) >> 16;
    if (p > 65536) e = 2 * e + 56;
    if (e < 1) e = 1;
    int32_t d = int32_t(RAND_Get() % uint32_t(e)), a = int32_t(RAND_Get() & 1023);
    g.timing.targetX = int16_t(ax + (FX_Mul(d * 65536, dircos(a)) >> 16));
    g.timing.targetY = int16_t(ay + 2 + (FX_Mul(d * 65536, dirsin(a)) >> 16));
    o->type = type & 7;
    o->speed = BALL_PitchSpeedValue(mph);
    o->rating = rating > 255 ? 255 : rating;
    o->fatigue = fatigue;
    o->lefthanded = 0;
    o->rosterid = pitcher ? g.rosterids[ACTOR_Side(pitcher) & 1][ACTOR_RosterSlot(pitcher) % GAME_ROSTER] : 0;
}

void ATBAT_ClearSpeeds() { GameArea.status.expectedspeed[0] = GameArea.status.expectedspeed[1] = -1; }

void ATBAT_RememberSpeed(int32_t mph, int32_t side) {
    int16_t &slot = GameArea.status.expectedspeed[side & 1];
    if (slot < 0) {
        slot = int16_t(mph);
        return;
    }
    // The older pitches weigh more at the lower skills (a setting of 3
    // remembers as 2 does).
    static constexpr int32_t Keep[3] = {52428, 45875, 39321};
    int32_t skill = BALL_Skill();
    int32_t k = Keep[skill > 2 ? 2 : skill];
    slot = int16_t((int64_t(slot) * k + int64_t(mph) * (65536 - k) + 32768) >> 16);
}

int32_t ATBAT_ExpectedSpeed(int32_t side) {
    int32_t v = GameArea.status.expectedspeed[side & 1];
    return v < 0 ? 85 : v;
}

// ---- the pitcher's delivery motions ----

namespace {

constexpr uint16_t StretchHold[6] = {0x72, 0x74, 0x76, 0x78, 0x7a, 0x76};
constexpr uint16_t WindupHold[13] = {0x80, 0x84, 0x82, 0x84, 0x7c, 0x80, 0x7e, 0x76, 0x72, 0x74, 0x76, 0x78, 0x7a};
constexpr uint16_t StretchDelivery[6] = {0x73, 0x75, 0x77, 0x79, 0x7b, 0x77};
constexpr uint16_t WindupDelivery[13] = {0x81, 0x85, 0x83, 0x85, 0x7d, 0x81, 0x7f, 0x77, 0x73, 0x75, 0x77, 0x79, 0x7b};
constexpr uint16_t WindupFidget[13] = {0x8f, 0x90, 0x91, 0x90, 0x8c, 0x8f, 0x8e, 0x8a, 0x86, 0x87, 0x8a, 0x89, 0x8b};
constexpr uint16_t StretchFidget[6] = {0x86, 0x87, 0x8a, 0x89, 0x8b, 0x8a};

FieldActor *mound() { return GAME_Actor(GameArea.roles.pitcher); }

void playon(int32_t seq, bool cont, bool hold) {
    FieldActor *p = mound();
    if (!p) return;
    int32_t frame = cont ? p->anim.frameTotal - 1 : 0;
    ANIM_Play(&p->anim, seq, 0x280, frame < 0 ? 0 : frame);
    if (hold) p->action = ACTION_HOLDSET;
}

}  // namespace

int32_t ATBAT_WindupStyle() {
    const PitchingCard *c = ATBAT_PitcherCard();
    GameArea.status.nowindup = 0;
    if (!c) return 0;
    for (int32_t f = 68; f <= 74; ++f)
        if (PLAYERDB_PitchCardField(c, f)) return f - 68;
    int32_t style = -1;
    for (int32_t f = 63; f <= 67 && style < 0; ++f)
        if (PLAYERDB_PitchCardField(c, f)) style = 8 + f - 63;
    if (style < 0 && PLAYERDB_PitchCardField(c, 75)) style = 7;
    if (style < 0) return 0;
    GameArea.status.nowindup = 1;   // no wind-up: the set-position style stands in
    return style;
}

int32_t ATBAT_StretchStyle() {
    const PitchingCard *c = ATBAT_PitcherCard();
    if (!c) return 0;
    for (int32_t f = 63; f <= 67; ++f)
        if (PLAYERDB_PitchCardField(c, f)) return f - 63;
    return PLAYERDB_PitchCardField(c, 75) ? 5 : 0;
}

void ATBAT_PlayStretchSet(int32_t cont) { playon(StretchHold[ATBAT_StretchStyle()], cont != 0, true); }
void ATBAT_PlayWindupSet(int32_t cont) { playon(WindupHold[ATBAT_WindupStyle()], cont != 0, true); }
void ATBAT_PlayStretchDelivery() { playon(StretchDelivery[ATBAT_StretchStyle()], false, false); }
void ATBAT_PlayWindupDelivery() { playon(WindupDelivery[ATBAT_WindupStyle()], false, false); }
void ATBAT_PlayStretchFidget() { playon(StretchFidget[ATBAT_StretchStyle()], false, false); }
void ATBAT_PlayWindupFidget() { playon(WindupFidget[ATBAT_WindupStyle()], false, false); }

int32_t ATBAT_NoWindup() { return GameArea.status.nowindup; }
