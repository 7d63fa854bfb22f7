// Rosters and created players: every screen, the game's set-up and the
// season code reach a player through his place on a roster, (team, slot).
// This is the access layer over the roster table and the per-player stores
// of the persistent area, with the created players, trades, numbers, team
// values and base ratings.
//
// Teams outside 0..35, slots outside 0..24 and ids that a loaded area may
// hold outside 0..849 read as empty and change nothing, so no value from a
// save indexes a store unchecked.
#pragma once
#include <cstdint>

#include "data/nvram.h"

// ---- lookups ----
int32_t ROSTER_PlayerAt(int32_t team, int32_t slot);      // the id, -1 for an empty or bad slot
void ROSTER_CopyTeam(int32_t team, int16_t *buffer);      // the 25 ids
int32_t ROSTER_Count(int32_t team);                       // filled slots among all 25
// One past the last filled slot: the slots a game loads (the count falls
// short of it by the holes); 0 for an empty team.
int32_t ROSTER_SlotSpan(int32_t team);
int16_t *ROSTER_CreatedPool();                            // the 25 slots of team 35
int32_t ROSTER_IsOnTeam(int32_t id, int32_t team);        // in any of the 25 slots

// Finders answer 1 and write the team and slot where the id stands; 0 when
// the id is nowhere, with both outputs 0 (as team 0, slot 0 would be).
// A roster may hold holes (an empty slot with players after it: trades,
// signings and the draft make them), so every lookup, count and loader walks
// all 25 slots and skips the empty ones.
int32_t ROSTER_FindInPool(int32_t id, uint8_t *team, uint8_t *slot);
int32_t ROSTER_FindPlayerAll(int32_t id, uint8_t *team, uint8_t *slot);     // teams 0..29, 32..35, all slots
int32_t ROSTER_FindPlayer(int32_t id, uint8_t *team, uint8_t *slot);        // the same
int32_t ROSTER_FindInExtraTeams(int32_t id, uint8_t *team, uint8_t *slot);  // teams 30 and 31
// The first player file id 0..824 with that portrait; 1 when found, else 0
// with id 0.
int32_t ROSTER_FindByPhotoId(int32_t *id, uint32_t photo);

int32_t ROSTER_CreatedIndex(int32_t id);     // id - 825 when the id is in the created list, else -1
int32_t ROSTER_CreatedSlot(int32_t index);   // list position of id 825 + index, else -1
const char *ROSTER_CreatedName(int32_t index);

// ---- player views ----
void ROSTER_DescribePlayer(int32_t team, int32_t slot, PlayerCard *card);
void ROSTER_PitchingCard(int32_t team, int32_t slot, PitchingCard *card);
void ROSTER_LoadCardStatus(int32_t team, int32_t slot, PlayerCard *card);
void ROSTER_StoreCardStatus(int32_t team, int32_t slot, const PlayerCard *card);
void ROSTER_LoadPitcherEnergy(int32_t team, int32_t slot, PitchingCard *card);
void ROSTER_StorePitcherEnergy(int32_t team, int32_t slot, const PitchingCard *card);
uint32_t ROSTER_PhotoId(int32_t team, int32_t slot);
uint32_t ROSTER_PhotoAvailable(int32_t team, int32_t slot);
void ROSTER_NameById(int32_t id, char *buffer, uint32_t size);
void ROSTER_PlayerName(int32_t team, int32_t slot, char *buffer, uint32_t size);

// ---- season statistics ----
// lastseason 0: this season's record; else last season's from the player
// file (all rows, or only row 0 for the totals), cleared for created players.
void ROSTER_BattingSplits(int32_t team, int32_t slot, BattingRecord *record, int32_t lastseason);
void ROSTER_BattingTotals(int32_t team, int32_t slot, BattingRecord *record, int32_t lastseason);
void ROSTER_StoreBatting(int32_t team, int32_t slot, const BattingRecord *record);
// Pitchers and created players only; anyone else reads a cleared record.
void ROSTER_PitchingSplits(int32_t team, int32_t slot, PitchingRecord *record, int32_t lastseason);
void ROSTER_PitchingTotals(int32_t team, int32_t slot, PitchingRecord *record, int32_t lastseason);
void ROSTER_StorePitching(int32_t team, int32_t slot, const PitchingRecord *record);

// ---- numbers, moves and limits ----
int32_t ROSTER_Number(int32_t team, int32_t slot);
int32_t ROSTER_OwnNumber(int32_t team, int32_t slot);
int32_t ROSTER_NumberFree(int32_t team, int32_t slot, int32_t number);
void ROSTER_FixNumber(int32_t team, int32_t slot);
void ROSTER_FixAllNumbers(int32_t team);
void ROSTER_SwapPlayers(int32_t teama, int32_t slota, int32_t teamb, int32_t slotb);
int32_t ROSTER_TradeValid(int32_t teama, int32_t a1, int32_t a2, int32_t a3, int32_t teamb, int32_t b1, int32_t b2,
                          int32_t b3);
int32_t ROSTER_CountPitchers(int32_t team);
int32_t ROSTER_PitchersAboveMinimum(int32_t team);
int32_t ROSTER_PitchersBelowMaximum(int32_t team);
// Teams 0..34 from the player file's built-in rosters; the pool untouched.
void ROSTER_BuiltInTeams();
void ROSTER_ResetToBuiltIn();
void ROSTER_DeleteCreated(int32_t id);

// ---- team values, flags and base ratings ----
int32_t ROSTER_TeamValue(int32_t team);
void ROSTER_SetTeamValue(int32_t team, int32_t value);
int32_t ROSTER_TeamFlag(int32_t team);
void ROSTER_SetTeamFlag(int32_t team);
void ROSTER_ClearTeamFlags();
// Rows 0..29 the league teams, 30 and 31 teams 30/33 and 31/34, 32 teams 32
// and 35; the pool's row is indexed by created record index, not by slot.
int32_t ROSTER_BaseRating(int32_t team, int32_t slot);
void ROSTER_SetBaseRating(int32_t team, int32_t slot, int32_t value);

// The candidate list of the trade screens: three parallel arrays.
constexpr int32_t CANDIDATE_MAX = 800;
struct CandidateList {
    int32_t team[CANDIDATE_MAX];
    int32_t slot[CANDIDATE_MAX];
    int32_t rating[CANDIDATE_MAX];
    int32_t count;
};
void ROSTER_CandidateRemove(CandidateList *list, int32_t team, int32_t slot);
