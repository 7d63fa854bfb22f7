// The at-bat from the mound: the pitchers' pitch ratings, the computer's
// pitch choice and aim, the pitch clock, fatigue, and the pitch as it
// leaves the hand.
#pragma once
#include <cstdint>

struct PitchingCard;
struct PitchOrder;

// The raw rating 0..99 of the type's slot (0 for a pitch he does not
// throw); the types past the eight thrown ones (9 and up) give 99.
int32_t ATBAT_PitchRating(const PitchingCard *card, int32_t type);
int32_t ATBAT_PitchRatingScaled(const PitchingCard *card, int32_t type);   // rating x 255 / 99

constexpr uint8_t ATBAT_NOPITCH = 12;   // GameStatus::nextpitch before a choice

// The pitcher now on the mound's card (null when his slot is not valid).
PitchingCard *ATBAT_PitcherCard();
// Fatigue 16.16, 1.0 fresh, from the energy over the scaled stamina; a
// stamina of 0 gives 0 (spent) without dividing by it.
int32_t ATBAT_FatigueFactor(const PitchingCard *card);
// The type's speed range in miles per hour, fatigue and a full warm-up in.
void ATBAT_PitchSpeedRange(const PitchingCard *card, int32_t type, int32_t *lowest, int32_t *top);
void ATBAT_ResetPitchChoice();
// The pitch clock: the pitcher may release `ticks` x 30 ticks from now.
void ATBAT_SetPitchDelay(int32_t ticks);
// The computer's choice of type and aim for the count; a pitch-out order
// (GameArea.pitchorder 5) throws type 8.
void ATBAT_ChoosePitch();
// 1 when the pitcher lets the pitch go now (chosen and the clock allows it).
int32_t ATBAT_Update();
// The order handed to the ball at the release frame.
void ATBAT_ComputePitch(PitchOrder *order);
