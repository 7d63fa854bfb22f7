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
// The pitch clock: mode 1 at the start of each pitch (and while a menu is
// up), 0 when a runner changes his lead (the first deadline only), 2 fixed;
// the pitcher may release once either deadline has passed.
void ATBAT_SetPitchDelay(int32_t mode);
int32_t ATBAT_DeadlinePassed();
// One tick of the effort meter (the home-run contest's pitch).
void ATBAT_MeterTick();
// The computer's choice of type, aim cell and effort; a pitch-out order
// (GameArea.pitchorder 5) throws type 8 once, an intentional walk (7) for
// every pitch.
void ATBAT_ChoosePitch();
// The pitch types 0..7 the pitcher on the mound throws, in type order (at
// most 4); the count.
int32_t ATBAT_PitcherRepertoire(int32_t out[4]);
// The base a direction names for a pick-off move: up second, right first,
// down home, left third; -1 for no direction.
int32_t ATBAT_BaseChoice(int32_t direction);
// A person's aim at the release: the held direction's cell, inside the zone
// with button B, else outside it; with neither, back to choosing (0).
int32_t ATBAT_HumanAim();
// The scaled rating of a player's pitch type (255 for no player, 821).
int32_t ATBAT_PitchRatingAt(int32_t side, int32_t slot, int32_t type);
// The aim cell for the count: 0..7 the directions around the middle of the
// zone (0 up, clockwise), 8 the middle, 9..16 the same well outside it.
int32_t ATBAT_AimCell(int32_t balls, int32_t strikes, int32_t lefty, int32_t contest, int32_t skill);
// The cell's point from the middle of the zone, field units (x across, y up).
void ATBAT_AimPoint(int32_t cell, int32_t *x, int32_t *y);
// A person's pitching buttons in ControllerRecord::held / pressed, as the
// controls' button word has them: a pitch-type button pressed (slots 0..3
// on 0x800, 0x40, 0x10, 0x20), release A, release B, the throw button with a
// base direction for a pick-off.
enum : uint32_t {
    PITCHBTN_TYPE = 0x870,
    PITCHBTN_RELEASEA = 0x40,
    PITCHBTN_RELEASEB = 0x800,      // also keeps the aim inside the zone
    PITCHBTN_THROW = 0x10,          // with a base direction: a pick-off move
};
constexpr uint32_t PITCHBTN_SLOTS[4] = {0x800, 0x40, 0x10, 0x20};
// 1 when the pitcher lets the pitch go now: the batter is ready (or has
// been waited for long enough), the pitch is chosen and the clock allows it.
int32_t ATBAT_Update(int32_t batterwaited = 0);
// The order handed to the ball at the release frame.
void ATBAT_ComputePitch(PitchOrder *order);
// Each pitching side's running mean of its pitch speeds, which the batters
// come to expect: 85 until a pitch is stored; both cleared as a game starts.
void ATBAT_ClearSpeeds();
void ATBAT_RememberSpeed(int32_t mph, int32_t side);
int32_t ATBAT_ExpectedSpeed(int32_t side);

// The pitcher's delivery motions (all facing home). The wind-up style 0..12
// (7..12 when he has no wind-up of his own: the no-wind-up flag), the
// set-position style 0..5; the hold motions set the stage "holding the set"
// and, continuing, go on from the last frame of the motion now playing.
int32_t ATBAT_WindupStyle();
int32_t ATBAT_StretchStyle();
int32_t ATBAT_NoWindup();
void ATBAT_PlayStretchSet(int32_t cont);
void ATBAT_PlayWindupSet(int32_t cont);
void ATBAT_PlayStretchDelivery();
void ATBAT_PlayWindupDelivery();
void ATBAT_PlayStretchFidget();
void ATBAT_PlayWindupFidget();
