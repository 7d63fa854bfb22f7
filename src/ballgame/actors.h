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

// Flag word A (flagsA). Bits 2..7 (line-up slot, side), 8 and 21..23 stay
// over a reset; the runner code owns the bits not named here.
enum : uint32_t {
    ACTA_BATTERSTART = 1u << 0,     // the batter-runner has started (counts as at first)
    ACTA_BATTERRUN = 1u << 1,       // the batter-runner runs (no leads)
    ACTA_KEEP = 0x3Fu << 2 | ACTOR_ACTIVE | 7u << 21,
    ACTA_FORCED = 1u << 9,
    ACTA_REACHSHIFT = 21,           // 3 bits, 4..7
    ACTA_TAGREADY = 1u << 24,
    ACTA_PACESHIFT = 25,            // 2 bits: 0 run, 1 trot, 2 walk, 3 walk gait at running speed
    ACTA_PACE = 3u << 25,
    ACTA_SLIDEPENDING = 1u << 27,
    ACTA_DIVING = 1u << 28,
    ACTA_SLIDING = 1u << 29,
    ACTA_OUT = 1u << 30,
    ACTA_TOUCHED = 1u << 31,
};
// Flag word B (flagsB).
enum : uint32_t {
    ACTB_OUTCALL = 1u << 0,         // the "Out" call was shown for him on this play
    ACTB_SPEEDOVERRIDE = 0xEu,      // compared in place: 6 or 8 give the top speed
    ACTB_TAGPOSTURE = 1u << 4,      // he moves with the side-step gait
    ACTB_WALLBLOCKED = 1u << 7,     // a wall lies between him and his waypoint
    ACTB_THROWREADY = 1u << 8,
};
// moveFlags.
enum : uint8_t { MOVEF_ACTIVE = 1, MOVEF_STOPATFIRST = 2, MOVEF_TROTFINISH = 4 };
// Action-state words (one stage at a time).
enum : uint32_t {
    ACTION_STANDING = 0x200,
    ACTION_FALLEN = 0x8000,
    ACTION_HOLDSET = 1u << 18,
    ACTION_READY = 1u << 19,
    ACTION_DELIVERING = 1u << 20,
    ACTION_ATRELEASE = 1u << 21,
    ACTION_RELEASED = 1u << 22,
    ACTION_PICKOFF = 1u << 25,
    ACTION_BUSY = 1u << 26,         // also a fielder's keep-moving bit
};
// Motion marks set by the animation events.
enum : uint16_t { MARK_THROWREADY1 = 1u << 2, MARK_THROWREADY0 = 1u << 3, MARK_4 = 1u << 4, MARK_5 = 1u << 5 };
inline bool ACTOR_Fielding(const FieldActor *a) { return ACTOR_Side(a) != (GameArea.status.battingside & 1); }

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
// Forgets the matchup bank recorded in all 20 field actors, so the next
// pitcher's bank is read again (at each half-inning's end, and at the start
// of a game, whose banks are loaded afresh also when a save is resumed).
void ANIM_ClearMatchups();
