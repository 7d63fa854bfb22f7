// Trades: whether a proposed exchange of one to three players a side is
// allowed and even, what an uneven one costs when the salary cap is on,
// carrying trades out with each player's stored base rating, and each
// team's points bank.
#pragma once
#include <cstdint>

#include "league/rosterai.h"

// The shared record of the last trade or computer move (never null).
TradeRecord *TRADE_Record();

int32_t TRADE_RatingSum(int32_t team, int32_t s1, int32_t s2, int32_t s3);   // empty slots (-1) count 0
int32_t TRADE_IsEven(int32_t teama, int32_t a1, int32_t a2, int32_t a3, int32_t teamb, int32_t b1, int32_t b2,
                     int32_t b3);
int32_t TRADE_Cost(int32_t gap);   // points for a gap between the two rating sums

// A proposal of the trade screen: each side's team and up to three slots,
// packed from the first, -1 empty.
struct TradeProposal {
    int32_t teama, a[3];
    int32_t teamb, b[3];
};
// Cost of an uneven proposal: the payer receives the better side.
struct TradeCost {
    int32_t cost, payer, other;
};
void TRADE_CostOf(const TradeProposal *p, TradeCost *out);

// What a proposal leads to.
enum : int32_t {
    TRADE_EMPTY = 0,      // a side has no pick: refused with a sound
    TRADE_INVALID = 1,    // the invalid-trade dialog
    TRADE_EXECUTED = 2,   // even: carried out at once, at no cost
    TRADE_CONFIRM = 3,    // uneven without the salary cap: confirmation first
    TRADE_PRICED = 4,     // uneven with the cap: the cost dialog, cost in *cost
};
int32_t TRADE_Propose(const TradeProposal *p, TradeCost *cost);
// The cost dialog accepted: 1 when the payer can pay (the trade is carried
// out and the points move), 0 when it cannot (nothing changes).
int32_t TRADE_Pay(const TradeProposal *p, const TradeCost *cost);

// Logs the trade, then swaps the pairs (a1, b1) and, where set, (a2, b2),
// (a3, b3); once base ratings are stored each player keeps his own.
void TRADE_Execute(int32_t teama, int32_t a1, int32_t a2, int32_t a3, int32_t teamb, int32_t b1, int32_t b2,
                   int32_t b3);
// 1 when every player of the record stands on the team it names and the
// exchange keeps both teams within the pitcher bounds.
int32_t TRADE_RecordValid(const TradeRecord *record);
// Carries out a record by player ids, unlogged. 1 when done; 0 (and nothing
// changed) when a player no longer stands on the team the record names.
int32_t TRADE_ExecuteRecord(const TradeRecord *record);
