#include "ballgame/playratings.h"

#include "ballgame/batmath.h"
#include "ballgame/random.h"
#include "data/ratings.h"

namespace {
constexpr int32_t HARDHIT_LOW = 0x3E93E, HARDHIT_HIGH = 0x2527D2;
constexpr int32_t HARDHIT_MIN = 0x20, HARDHIT_MAX = 0x1999;
}  // namespace

int32_t RATING_HardHitThreshold(int32_t speed) {
    if (speed < HARDHIT_LOW) return 0;
    int32_t t = BATTING_InvLerp(speed, HARDHIT_LOW, HARDHIT_HIGH);
    int32_t u = int32_t((int64_t(t) * HARDHIT_MAX + 0x8000) >> 16);
    return BATTING_Lerp(u, HARDHIT_MIN, HARDHIT_MAX);
}

int32_t RATING_HardHitChance(const FieldActor *, int32_t speed) {
    if (speed < HARDHIT_LOW) return 0;
    return int32_t(RAND_Get()) <= RATING_HardHitThreshold(speed);
}

void ATBAT_DrainEnergy(PitchingCard *card, int32_t amount) {
    if (!card || amount <= 0) return;
    // The energy with the carried fraction below it, less the amount, never
    // below 0; what is left under a whole unit carries to the next drain.
    uint32_t value = (uint32_t(card->energy) << 16) + GameArea.energyfraction;
    value = value > uint32_t(amount) ? value - uint32_t(amount) : 0;
    card->energy = uint8_t(value >> 16);
    GameArea.energyfraction = uint16_t(value & 0xFFFF);
}

void RATING_DrainPitchEnergy(const FieldActor *pitcher, int32_t type) {
    if (!pitcher) return;
    int32_t side = ACTOR_Side(pitcher), slot = ACTOR_RosterSlot(pitcher);
    if (slot >= GAME_ROSTER) return;
    int32_t index = GameArea.status.pitchermap[side][slot];
    if (index >= GAME_PITCHERS) return;
    // A position player on the mound has no pitching card to tire.
    if (slot < GameArea.status.playercount[side & 1] && PLAYERDB_CardField(&GameArea.cards[side & 1][slot], 9) > 1)
        return;
    ATBAT_DrainEnergy(&GameArea.pitchingcards[side][index], RATING_PitchEnergyCost(type));
}

void LINEUP_ClearCardField25() {
    for (auto &side : GameArea.cards)
        for (PlayerCard &card : side) PLAYERDB_SetCardField(&card, 25, 0);
}

void RATING_DoNothing() {}
