#include "ballgame/atbat.h"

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
