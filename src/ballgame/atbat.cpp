#include "ballgame/atbat.h"

#include "ballgame/actors.h"
#include "ballgame/ball.h"
#include "ballgame/gamestate.h"
#include "ballgame/playratings.h"
#include "ballgame/random.h"
#include "cmn/fixmath.h"
#include "data/playerdb.h"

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

}  // namespace

PitchingCard *ATBAT_PitcherCard() {
    GameState &g = GameArea;
    const FieldActor *p = GAME_Actor(g.roles.pitcher);
    if (!p) return nullptr;
    int32_t side = ACTOR_Side(p) & 1, slot = ACTOR_RosterSlot(p) % GAME_ROSTER;
    uint32_t k = g.status.pitchermap[side][slot];
    if (k >= GAME_PITCHERS) return nullptr;
    return &g.pitchingcards[side][k];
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
    if (type > 11) t = l = 75;
    else if (t == 0 && l == 0) t = l = 110;
    // One speed missing stands for both; a card whose speeds are not
    // speeds a pitch can have is held to 60..105.
    if (t == 0) t = l;
    if (l == 0) l = t;
    t = t < 60 ? 60 : t > 105 ? 105 : t;
    l = l < 60 ? 60 : l > 105 ? 105 : l;
    if (l > t) l = t;
    int32_t F = ATBAT_FatigueFactor(card);
    t = t - FX_Mul(t * 65536, 7864) / 65536 + FX_Mul(FX_Mul(t * 65536, 7864), F) / 65536;
    l = l - FX_Mul(l * 65536, 7864) / 65536 + FX_Mul(FX_Mul(l * 65536, 7864), F) / 65536;
    *top = FX_Mul(t * 65536, 72089) / 65536;
    *lowest = FX_Mul(l * 65536, 72089) / 65536;
}

void ATBAT_ResetPitchChoice() {
    GameArea.status.nextpitch = ATBAT_NOPITCH;
    GameArea.status.aimx = GameArea.status.aimy = 0;
}

void ATBAT_SetPitchDelay(int32_t ticks) {
    GameTiming &t = GameArea.timing;
    t.pitchDeadline[fieldingside()] = t.clock + uint32_t(ticks < 0 ? 0 : ticks) * 30;
}

void ATBAT_ChoosePitch() {
    GameState &g = GameArea;
    GameStatus &s = g.status;
    if (g.pitchorder == 5) {
        s.nextpitch = 8;
        s.aimx = s.aimy = 0;
        return;
    }
    const PitchingCard *card = ATBAT_PitcherCard();
    // A draw weighted by the ratings of the pitches he throws; the
    // fastball when he throws none.
    int32_t total = 0, weights[8];
    for (int32_t t = 0; t < 8; ++t) {
        int32_t r = ATBAT_PitchRating(card, t);
        weights[t] = r > 0 ? r + (t == 0 ? 40 : 0) : 0;
        total += weights[t];
    }
    int32_t type = 0;
    if (total > 0) {
        int32_t d = int32_t(RAND_Get() % uint32_t(total));
        for (type = 0; type < 7 && d >= weights[type]; ++type) d -= weights[type];
    }
    s.nextpitch = uint8_t(type);
    // The aim: over the plate when behind in the count, on the edges when
    // ahead; the rating narrows the miss.
    int32_t r = ATBAT_PitchRating(card, type);
    int32_t wide = s.balls >= 3 ? 10 : s.strikes >= 2 ? 24 : 17;
    int32_t miss = 12 - r / 10;
    if (miss < 2) miss = 2;
    int32_t ax = int32_t(RAND_Get() % uint32_t(2 * wide + 1)) - wide + int32_t(RAND_Get() % uint32_t(2 * miss + 1)) - miss;
    // The pitch drops about 14 units below a straight aim on its way in.
    int32_t ay = int32_t(RAND_Get() % uint32_t(2 * (wide + 8) + 1)) - wide - 8 - 14;
    s.aimx = int8_t(ax < -60 ? -60 : ax > 60 ? 60 : ax);
    s.aimy = int8_t(ay < -60 ? -60 : ay > 60 ? 60 : ay);
}

int32_t ATBAT_Update() {
    GameState &g = GameArea;
    if (g.status.nextpitch == ATBAT_NOPITCH) ATBAT_ChoosePitch();
    if (g.timing.clock < g.timing.pitchDeadline[fieldingside()]) return 0;
    // The release: each pitch costs the arm its type's energy.
    g.status.newpitcher = 0;
    RATING_DrainPitchEnergy(GAME_Actor(g.roles.pitcher), g.status.nextpitch);
    return 1;
}

void ATBAT_ComputePitch(PitchOrder *o) {
    GameState &g = GameArea;
    const PitchingCard *card = ATBAT_PitcherCard();
    int32_t type = g.status.nextpitch;
    if (type > 8) type = 0;
    int32_t lowest, top;
    ATBAT_PitchSpeedRange(card, type, &lowest, &top);
    // The computer's effort: most pitches near the top of his range.
    int32_t p = 45875 + int32_t(RAND_Get() % 19661u);
    int32_t mph = lowest + FX_Mul((top - lowest) * 65536, p) / 65536;
    int32_t rating = ATBAT_PitchRatingScaled(card, type);
    int32_t fatigue = ATBAT_FatigueFactor(card);
    // The scatter around the aim: a good pitch of a fresh arm stays close.
    int32_t q = int32_t((int64_t(rating) * rating * 65536) / (255 * 255));
    int32_t e = 24 - FX_Mul(21 * 65536, q) / 65536;
    e += FX_Mul(65536 - fatigue, (e + 24) * 65536) / 65536;
    if (e < 1) e = 1;
    int32_t d = int32_t(RAND_Get() % uint32_t(e)), a = int32_t(RAND_Get() & 1023);
    g.timing.targetX = int16_t(g.status.aimx + FX_Mul(d * 65536, dircos(a)) / 65536);
    g.timing.targetY = int16_t(g.status.aimy + 2 + FX_Mul(d * 65536, dirsin(a)) / 65536);
    const FieldActor *pitcher = GAME_Actor(g.roles.pitcher);
    o->type = type & 7;
    o->speed = BALL_PitchSpeedValue(mph);
    o->rating = rating;
    o->fatigue = fatigue;
    o->lefthanded = 0;
    o->rosterid = pitcher ? g.rosterids[ACTOR_Side(pitcher) & 1][ACTOR_RosterSlot(pitcher) % GAME_ROSTER] : 0;
    g.timing.pitchMph = mph;
}
