// The computer clubs' roster moves: a club's 25-man roster judged by need
// groups, its biggest need, a partner in the other league that is strong
// there, and a one-for-one or two-for-two trade of players whose ratings
// roughly match. Also the log of the five latest trades. Building a move
// never changes a roster; the season's day loop decides what to do with it.
#pragma once
#include <cstdint>

#include "data/nvram.h"

// Eight signed words: team A, A's three player ids (going to B), team B,
// B's three ids (going to A). Word 0 of -1 carries no trade; an empty
// player word is -1.
struct TradeRecord {
    int16_t w[8];
};
static_assert(sizeof(TradeRecord) == sizeof(TransactionEntry));

// Need groups; the same codes name a group a club needs and a group a
// player belongs to.
enum : int32_t {
    NEED_CATCHER = 0, NEED_STARTER = 1, NEED_FIRST = 2, NEED_SECOND = 3, NEED_SHORTSTOP = 4, NEED_THIRD = 5,
    NEED_OUTFIELD = 6, NEED_RELIEVER = 9, NEED_CLOSER = 10, NEED_NONE = 11,
};

int32_t ROSTERAI_InGroup(int32_t team, int32_t slot, int32_t group);
int32_t ROSTERAI_GroupStrength(int32_t team, int32_t group);
int32_t ROSTERAI_Need(int32_t team, int32_t group);   // threshold less strength, never below 0
int32_t ROSTERAI_PitcherGroupStrength(int32_t team, int32_t role);   // role 1..3
int32_t ROSTERAI_StarterNeed(int32_t team);
int32_t ROSTERAI_RelieverNeed(int32_t team);
int32_t ROSTERAI_CloserNeed(int32_t team);
int32_t ROSTERAI_OutfieldNeed(int32_t team);
int32_t ROSTERAI_NeedPos0(int32_t team);
int32_t ROSTERAI_NeedPos2(int32_t team);
int32_t ROSTERAI_NeedPos3(int32_t team);
int32_t ROSTERAI_NeedPos5(int32_t team);
int32_t ROSTERAI_NeedPos4(int32_t team);
int32_t ROSTERAI_TeamNeeds(int32_t team);   // the group of the largest need; NEED_NONE when none

int32_t ROSTERAI_PickCpuTeam();                                   // -1 after 30 refused draws
int32_t ROSTERAI_FindPartner(int32_t team, int32_t group);        // a team of the other league
int32_t ROSTERAI_RankedPlayer(int32_t group, int32_t team, int32_t place);   // slot, -1 none of the group
int32_t ROSTERAI_IsUpgrade(int32_t teama, int32_t teamb, int32_t slotb, int32_t group);
int32_t ROSTERAI_MatchOutgoing(int32_t teama, int32_t teamb, int32_t slotb);
int32_t ROSTERAI_MatchOutgoingWide(int32_t teama, int32_t teamb, int32_t slotb);
void ROSTERAI_AddSecondPlayers(TradeRecord *record, int32_t groupa, int32_t groupb);

// One computer move into the shared record (TRADE_Record); word 0 is -1
// when none was found. The drawn team is marked moved either way.
TradeRecord *ROSTERAI_CpuMoves();
int32_t ROSTERAI_SeasonPhase();   // 1..6 over the season
// Appends a copy to the transaction log, dropping the oldest of five.
void ROSTERAI_LogTransaction(const TradeRecord *record);
int32_t ROSTERAI_LogCount();
TradeRecord ROSTERAI_LogEntry(int32_t index);   // oldest first; word 0 -1 outside the log
