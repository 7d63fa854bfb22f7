#include "ballgame/playratings.h"

#include "ballgame/batmath.h"
#include "ballgame/random.h"
#include "data/ratings.h"

namespace {
constexpr int32_t HARDHIT_LOW = 0x3E93E, HARDHIT_HIGH = 0x2527D2;
constexpr int32_t HARDHIT_MIN = 0x20, HARDHIT_MAX = 0x1999;
}  // namespace

uint32_t EnergyFraction;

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
    if (amount <= 0) return;
    uint32_t sum = EnergyFraction + (uint32_t(amount) & 0xFFFF);
    uint32_t whole = (uint32_t(amount) >> 16) + (sum >> 16);
    EnergyFraction = sum & 0xFFFF;
    card->energy = uint8_t(whole >= card->energy ? 0 : card->energy - whole);
}

void RATING_DrainPitchEnergy(const FieldActor *pitcher, int32_t type) {
    if (!pitcher) return;
    int32_t side = ACTOR_Side(pitcher), slot = ACTOR_RosterSlot(pitcher);
    if (slot >= GAME_ROSTER) return;
    int32_t index = GameArea.status.pitchermap[side][slot];
    if (index >= GAME_PITCHERS) return;
    ATBAT_DrainEnergy(&GameArea.pitchingcards[side][index], RATING_PitchEnergyCost(type));
}

void LINEUP_ClearCardField25() {
    for (auto &side : GameArea.cards)
        for (PlayerCard &card : side) PLAYERDB_SetCardField(&card, 25, 0);
}

void RATING_DoNothing() {}
