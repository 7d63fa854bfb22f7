// The figures on the field and their motion: the 20 field actors and 4
// umpires of the game area get their animation heads and joint arrays when
// the motion banks load, the ball game answers playback's questions (role
// bits, walls, the menu, events, the marks a start clears), and the current
// pitcher's matchup bank follows the pitcher.
#pragma once
#include <cstdint>

#include "ballgame/gamestate.h"

// The field actor a head belongs to, null for an umpire, a spare figure or
// a head outside the game area.
FieldActor *ACTOR_OfHead(AnimHead *head);
// The field actor by number 0..19 (side 0 slots 0..9, then side 1).
inline FieldActor *ACTOR_Number(int32_t k) { return k >= 0 && k < 20 ? &GameArea.actors[k] : nullptr; }
constexpr uint32_t ACTOR_ACTIVE = 1u << 8;   // flag word A: on the field
inline bool ACTOR_Active(const FieldActor *a) { return (a->flagsA & ACTOR_ACTIVE) != 0; }

// Installs the ball game's answers to motion playback (AnimGame).
void ACTOR_InstallAnimHooks();
// Sets every head to the state of no sequence: the field actors' body
// scales from their cards, 0.9 for the umpires, and reserves the joint
// arrays. False when the arrays cannot be reserved.
bool ANIM_InitActors();
// Loads the banks and sets up the actors (ANIM_LoadBanks, ANIM_InitActors):
// 1, or 0 with ANIM_Error.
int32_t GAME_LoadMotion();
// The role bits (mirror, catcher, fielding side, holder) of a field actor.
uint32_t ANIM_RoleBits(const FieldActor *actor);
// Puts them into the actor's flags now (posing does it too), except while
// the in-game menu is open.
void ANIM_SetRoleFlags(FieldActor *actor);

// Reads a bank file into slot 0..8 (bank 1..9). Slot 0 is the matchup bank
// and needs a current pitcher: it marks him waiting to go back to the
// rubber and reads nothing when id is the bank he already has. With mark set
// a replayable play starts after the load. 1 when the bank is in place.
int32_t ANIM_LoadSlotBank(int32_t mark, const char *file, int32_t id, int32_t slot);
// The current pitcher's matchup bank from his delivery numbers ("zzp0006.mot"
// with id 6 in the home-run contest).
int32_t ANIM_LoadMatchup(int32_t mark);
