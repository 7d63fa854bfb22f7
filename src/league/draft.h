// The player draft: the players of the thirty built-in rosters handed out
// anew. Every drafting team fills the 25 slots of one position template,
// one pick a turn in the draft order, for 25 rounds; computer teams follow
// their row of the built-in position table and take the best eligible
// player, under the salary cap when it is on. Applying a finished draft
// turns the picks into rosters, line-ups and rotations and sets every
// team's points bank from the cap.
#pragma once
#include <cstdint>

#include "data/roster.h"

constexpr int32_t DRAFT_TEAMS = 30;
constexpr int32_t DRAFT_SLOTS = 25;
constexpr int32_t DRAFT_OPEN = 99;          // a slot not yet filled; an empty pick log entry
constexpr int32_t DRAFT_CAP = 1875;
constexpr int32_t DRAFT_SMALLCAP = 1975;    // an exhibition draft of fewer than five teams
constexpr int32_t DRAFT_RESERVE = 73;       // kept back for every slot still open after a pick

// The fifteen kinds of draft slot.
enum : int32_t {
    KIND_C, KIND_1B, KIND_2B, KIND_SS, KIND_3B, KIND_LF, KIND_CF, KIND_RF, KIND_SP, KIND_RP, KIND_CP,
    KIND_1B3B, KIND_2BSS, KIND_OF, KIND_POF, DRAFT_KINDS,
};
struct DraftKind {
    const char *label;
    int32_t text;      // front-end text of the position name
    int32_t frame;     // frame of the position logo
};
extern const DraftKind DraftKinds[DRAFT_KINDS];
extern const uint8_t DraftTemplate[DRAFT_SLOTS];   // slot to kind

// Team numbers in pick order; -1 ends a shorter list. Valid while the
// game set-up's draft-order byte is 1.
struct DraftOrder {
    int32_t teams[DRAFT_TEAMS];
};

struct DraftTeamRecord {
    int32_t state;            // 1 normal, 2 automatic (the computer picks, for a user team too)
    int32_t slotrow, slottop; // the selected slot is slottop + slotrow
    int32_t picks;            // 0..25
    int32_t poolrow, pooltop; // the selected candidate is pooltop + poolrow
    int32_t computer;         // 1 the computer drafts for the team
    int32_t finished;
    int32_t team;
    int32_t cap;              // points left under the salary cap
    int32_t fromteam[DRAFT_SLOTS];   // the drafted player's team at the draft's start; 99 open
    int32_t fromslot[DRAFT_SLOTS];
};

struct DraftPick {
    int16_t team, fromteam, fromslot;   // team 99: empty
};
struct DraftPickLog {
    DraftPick picks[DRAFT_SLOTS][DRAFT_TEAMS];
    int32_t round, pick;
};

// One visit of the draft: its records, pool, candidate subset and log.
struct DraftState {
    DraftOrder order;
    DraftTeamRecord records[DRAFT_TEAMS];
    int32_t count;            // records in use
    int32_t current;          // the record whose turn it is
    int32_t exhibition;       // only the chosen teams draft
    int32_t manual[DRAFT_TEAMS];   // exhibition: record i is drafted by hand
    int32_t users[DRAFT_TEAMS];    // season: team t is drafted by hand
    int32_t userdrafts;       // some record is a user's
    int32_t finished;
    int32_t tickerlines;
    CandidateList pool;       // every player not yet drafted
    CandidateList subset;     // the candidates for one slot kind, best first
    DraftPickLog log;
};
extern DraftState Draft;

int32_t DRAFT_Eligible(int32_t kind, int32_t team, int32_t slot);
int32_t DRAFT_KindOfCode(int32_t code);   // a position-table code 1..11 to a slot kind
void DRAFT_InitRecord(DraftTeamRecord *record);
void DRAFT_SetUpTeams();
void DRAFT_Reset(CandidateList *pool, CandidateList *subset);
// The whole pool from the thirty built-in rosters, each player where the
// roster table holds him, with his rating.
void DRAFT_BuildPool(CandidateList *pool);
void DRAFT_FilterPool(int32_t kind, const CandidateList *pool, CandidateList *subset);
void DRAFT_SortPool(int32_t count, CandidateList *list);
int32_t DRAFT_CanAfford(int32_t index);
int32_t DRAFT_SlotAllowed(int32_t slot);
enum : int32_t { DRAFT_PICKED = 0, DRAFT_NOTOPEN = 1, DRAFT_OVERCAP = 2, DRAFT_FILLED = 3 };
int32_t DRAFT_MakePick(CandidateList *pool, CandidateList *subset);
int32_t DRAFT_ChooseCandidate(const CandidateList *subset);
// The computer's pick for the current record. name gets the player's name
// (size bytes); text the ticker's position text id.
void DRAFT_CpuPick(CandidateList *pool, CandidateList *subset, int32_t *made, char *name, uint32_t size,
                   int32_t *text);
void DRAFT_LogPick(int32_t team, int32_t fromteam, int32_t fromslot);
void DRAFT_SelectSlot(int32_t slot, int32_t direction);   // 1 forward, else backward
// Opens a draft: the built-in rosters and cleared season statistics, the
// records from the order, the pool. A season draft's hand-drafted teams are
// those flagged in users (30 flags; null none): the season's user list, or
// a finished bracket's user marks when the season block holds one.
void DRAFT_Open(const int8_t *users);
// Runs the turns of every computer or automatic record in pick order until
// the draft is finished or a user's record is to pick; 1 once finished.
int32_t DRAFT_RunComputer();
int32_t DRAFT_IsDrafted(int32_t id);
void DRAFT_BuildRotation(const DraftTeamRecord *record);
void DRAFT_BuildLineup(const DraftTeamRecord *record);
void DRAFT_Apply();
int32_t DRAFT_TeamRatingTotal(int32_t team);
