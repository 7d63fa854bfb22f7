// The pitchers' pitch ratings as the at-bat and the line-up choices read them.
#pragma once
#include <cstdint>

struct PitchingCard;

// The raw rating 0..99 of the type's slot (0 for a pitch he does not
// throw); the types past the eight thrown ones (9 and up) give 99.
int32_t ATBAT_PitchRating(const PitchingCard *card, int32_t type);
int32_t ATBAT_PitchRatingScaled(const PitchingCard *card, int32_t type);   // rating x 255 / 99
