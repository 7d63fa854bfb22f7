// Three small pieces of ball-game arithmetic kept with the ratings: the
// chance that a hard-hit ball is misplayed, what each pitch costs the
// pitcher, and the reset of the cards' status field.
#pragma once
#include <cstdint>

#include "ballgame/gamestate.h"

// The misplay threshold out of 32768 at a ball speed (16.16 field units per
// tick): 0 below 3.91 (no draw is made), 32 at 3.91, up to 684 from 37.16.
int32_t RATING_HardHitThreshold(int32_t speed);
// 1 when the ball is misplayed; draws RAND_Get only from speed 3.91 up.
int32_t RATING_HardHitChance(const FieldActor *fielder, int32_t speed);

// Lowers a pitcher's energy byte (PitchingCard byte 20) by a 16.16 amount,
// never below 0; the fraction carries over in one value for all pitchers,
// kept in the game area (GameState::energyfraction) so that a restored game
// drains as the game it was saved from.
void ATBAT_DrainEnergy(PitchingCard *card, int32_t amount);

// The pitch's cost for the pitcher on the mound, at the release.
void RATING_DrainPitchEnergy(const FieldActor *pitcher, int32_t type);
// Clears field 25 of both sides' 25 in-game cards.
void LINEUP_ClearCardField25();
void RATING_DoNothing();
