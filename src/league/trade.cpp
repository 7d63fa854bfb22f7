/*
 * Judges, prices and carries out player exchanges between two teams. TRADE_Propose sorts a
 * proposal: an even one goes straight to TRADE_Execute, while an uneven one under the salary cap
 * gets a price that TRADE_Pay later collects. TRADE_ExecuteRecord instead starts from player ids
 * and looks up their present slots. Both ways end in swapslots, which exchanges the players pair
 * by pair and mends charts, rotations and stored base ratings.
 */
#include "league/trade.h"

#include <initializer_list>

#include "data/charts.h"
#include "data/ratings.h"
#include "data/roster.h"

namespace {
// Words 0 and 4 hold the teams, words 1 to 3 and 5 to 7 their players.
TradeRecord Shared = {{-1, -1, -1, -1, -1, -1, -1, -1}};

struct CostRow {
    int32_t below, cost;
};
// The first row whose bound lies above the gap gives the cost, so the bounds must rise: a gap of 4
// costs 10, a gap of 5 costs 15. From 110 on TRADE_Cost falls through to 350.
constexpr CostRow CostTable[] = {
    {5, 10},    {7, 15},    {9, 25},    {11, 35},   {13, 50},   {15, 75},   {20, 100},  {25, 125},
    {30, 150},  {35, 175},  {45, 200},  {55, 225},  {65, 250},  {75, 275},  {100, 300}, {110, 325},
};

// Counts from the front and stops at the first empty slot, so picks must be packed.
int32_t filled(const int32_t *s) {
    int32_t n = 0;
    while (n < 3 && s[n] >= 0) ++n;
    return n;
}

// The arriving player takes the leaving one's places in the team's charts
// and rotation, so neither names a player who left.
void repair(int32_t team, int32_t gone, int32_t arrived) {
    // A negative id means no player on that side, so there is nothing to replace.
    if (gone < 0 || arrived < 0) return;
    for (int32_t dh = 0; dh < 2; ++dh) {
        int32_t ids[10];
        uint8_t codes[10];
        ROSTER_GetChartIds(team, ids, dh);
        ROSTER_GetChartCodes(team, codes, dh);
        bool changed = false;
        for (int32_t &id : ids)
            if (id == gone) {
                id = arrived;
                changed = true;
            }
        // The codes go back as they were read; only the player id in a place changes.
        if (changed) ROSTER_SetChart(team, ids, codes, dh);
    }
    int32_t rotation[5] = {-1, -1, -1, -1, -1}, count = 0;
    ROSTER_GetRotation(team, rotation, &count);
    bool changed = false;
    for (int32_t k = 0; k < count && k < 5; ++k)
        if (rotation[k] == gone) {
            rotation[k] = arrived;
            changed = true;
        }
    if (changed) ROSTER_SetRotation(team, rotation, count);
    // Runs even when no place in the rotation was changed.
    ROSTER_ValidateRotation(team);
}

void swappair(int32_t a, int32_t sa, int32_t b, int32_t sb) {
    // The ids must be read before the swap; afterwards the same slots name the other team's
    // players.
    int32_t ida = ROSTER_PlayerAt(a, sa), idb = ROSTER_PlayerAt(b, sb);
    ROSTER_SwapPlayers(a, sa, b, sb);
    repair(a, ida, idb);
    repair(b, idb, ida);
    // Base ratings are stored by team and slot, so they do not move with the players. Exchanging
    // them here keeps each rating with its player.
    if (GameSetupBlock.baseratingsvalid) {
        int32_t ra = ROSTER_BaseRating(a, sa), rb = ROSTER_BaseRating(b, sb);
        ROSTER_SetBaseRating(a, sa, rb);
        ROSTER_SetBaseRating(b, sb, ra);
    }
}

void swapslots(int32_t a, const int32_t *as, int32_t b, const int32_t *bs) {
    swappair(a, as[0], b, bs[0]);
    // Only bs is tested, so both sides must have the same places filled.
    if (bs[1] >= 0) swappair(a, as[1], b, bs[1]);
    if (bs[2] >= 0) swappair(a, as[2], b, bs[2]);
}
}  // namespace

TradeRecord *TRADE_Record() { return &Shared; }

int32_t TRADE_RatingSum(int32_t team, int32_t s1, int32_t s2, int32_t s3) {
    int32_t sum = 0;
    for (int32_t s : {s1, s2, s3})
        if (s >= 0) sum += RATING_Player(team, s);
    return sum;
}

int32_t TRADE_IsEven(int32_t a, int32_t a1, int32_t a2, int32_t a3, int32_t b, int32_t b1, int32_t b2, int32_t b3) {
    const int32_t as[3] = {a1, a2, a3};
    int32_t n = filled(as);
    int32_t sa = TRADE_RatingSum(a, a1, a2, a3), sb = TRADE_RatingSum(b, b1, b2, b3);
    // The allowance grows with the number of picks on side a: one player may differ by up to 2
    // points, three by up to 8 in total.
    return sa - sb < 3 * n && sb - sa < 3 * n;
}

int32_t TRADE_Cost(int32_t gap) {
    for (const CostRow &row : CostTable)
        if (gap < row.below) return row.cost;
    return 350;
}

void TRADE_CostOf(const TradeProposal *p, TradeCost *out) {
    int32_t sa = TRADE_RatingSum(p->teama, p->a[0], p->a[1], p->a[2]);
    int32_t sb = TRADE_RatingSum(p->teamb, p->b[0], p->b[1], p->b[2]);
    // The side giving up the lower sum pays. Sums of 250 for teama and 262 for teamb leave a gap
    // of 12, so teama pays 50. At equal sums teama is named payer.
    bool apays = sb >= sa;
    out->payer = apays ? p->teama : p->teamb;
    out->other = apays ? p->teamb : p->teama;
    out->cost = TRADE_Cost(apays ? sb - sa : sa - sb);
}

int32_t TRADE_Propose(const TradeProposal *p, TradeCost *cost) {
    // Picks are packed from the first, so an empty first slot means an empty side.
    if (p->a[0] < 0 || p->b[0] < 0) return TRADE_EMPTY;
    if (!ROSTER_TradeValid(p->teama, p->a[0], p->a[1], p->a[2], p->teamb, p->b[0], p->b[1], p->b[2]))
        return TRADE_INVALID;
    if (TRADE_IsEven(p->teama, p->a[0], p->a[1], p->a[2], p->teamb, p->b[0], p->b[1], p->b[2])) {
        TRADE_Execute(p->teama, p->a[0], p->a[1], p->a[2], p->teamb, p->b[0], p->b[1], p->b[2]);
        return TRADE_EXECUTED;
    }
    if (!GameSetupBlock.salarycap) return TRADE_CONFIRM;
    // cost is written on this path alone; after any other result the caller must not read it.
    TRADE_CostOf(p, cost);
    return TRADE_PRICED;
}

int32_t TRADE_Pay(const TradeProposal *p, const TradeCost *cost) {
    // Both values are read before the players move, and the new ones are worked out from these
    // readings.
    int32_t payer = ROSTER_TeamValue(cost->payer), other = ROSTER_TeamValue(cost->other);
    // A payer may spend down to exactly 0. The test comes before any change, so a refusal leaves
    // everything as it was.
    if (payer - cost->cost < 0) return 0;
    TRADE_Execute(p->teama, p->a[0], p->a[1], p->a[2], p->teamb, p->b[0], p->b[1], p->b[2]);
    ROSTER_SetTeamValue(cost->payer, payer - cost->cost);
    ROSTER_SetTeamValue(cost->other, other + cost->cost);
    return 1;
}

void TRADE_Execute(int32_t a, int32_t a1, int32_t a2, int32_t a3, int32_t b, int32_t b1, int32_t b2, int32_t b3) {
    const int32_t as[3] = {a1, a2, a3}, bs[3] = {b1, b2, b3};
    TradeRecord &r = Shared;
    r.w[0] = int16_t(a);
    r.w[4] = int16_t(b);
    // The record must be filled before swapslots, or it would name the players who arrived instead
    // of those who left.
    for (int32_t k = 0; k < 3; ++k) {
        r.w[1 + k] = int16_t(ROSTER_PlayerAt(a, as[k]));
        r.w[5 + k] = int16_t(ROSTER_PlayerAt(b, bs[k]));
    }
    ROSTERAI_LogTransaction(&r);
    swapslots(a, as, b, bs);
}

namespace {
// The record's slots. A player who has moved since the record was built is
// not traded from wherever he stands now: false drops the whole record.
bool recordslots(const TradeRecord *r, int32_t *as, int32_t *bs) {
    int32_t a = r->w[0], b = r->w[4];
    if (a < 0 || b < 0) return false;
    // An empty entry is accepted as slot -1; a player who is not found, or stands on another team,
    // fails the record.
    auto slotof = [](int32_t id, int32_t team, int32_t *slot) {
        if (id < 0) {
            *slot = -1;
            return true;
        }
        uint8_t t = 0, s = 0;
        if (!ROSTER_FindPlayer(id, &t, &s) || t != team) return false;
        *slot = s;
        return true;
    };
    for (int32_t k = 0; k < 3; ++k)
        if (!slotof(r->w[1 + k], a, &as[k]) || !slotof(r->w[5 + k], b, &bs[k])) return false;
    // The first pair is required, and the loop below wants later places filled on both sides or on
    // neither, which swapslots relies on.
    if (as[0] < 0 || bs[0] < 0) return false;
    for (int32_t k = 1; k < 3; ++k)
        if ((bs[k] >= 0) != (as[k] >= 0)) return false;
    return true;
}
}  // namespace

int32_t TRADE_RecordValid(const TradeRecord *r) {
    int32_t as[3], bs[3];
    if (!recordslots(r, as, bs)) return 0;
    return ROSTER_TradeValid(r->w[0], as[0], as[1], as[2], r->w[4], bs[0], bs[1], bs[2]);
}

int32_t TRADE_ExecuteRecord(const TradeRecord *r) {
    int32_t as[3], bs[3];
    // All the slots are looked up before the first swap, so a failure leaves the rosters
    // untouched. The pitcher bounds are not tested here; TRADE_RecordValid does that.
    if (!recordslots(r, as, bs)) return 0;
    swapslots(r->w[0], as, r->w[4], bs);
    return 1;
}
