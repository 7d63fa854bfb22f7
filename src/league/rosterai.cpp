/*
 * Works out trades between clubs and keeps a short log of transactions. Players are sorted into
 * groups by position or pitching role, and a club's need is how far a group's strength falls short
 * of a fixed threshold. ROSTERAI_CpuMoves draws a club, takes its largest need, finds a partner
 * strong in that group and looks for a player of similar rating to send back. The proposal goes
 * into the shared record from TRADE_Record, where -1 as the first team means no trade. Nothing
 * here moves the players themselves.
 */
#include "league/rosterai.h"

#include <cstring>
#include <utility>

#include "cmn/random.h"
#include "data/ratings.h"
#include "data/roster.h"
#include "league/season.h"
#include "league/trade.h"

namespace {
constexpr int32_t SLOTS = NVRAM_SLOTS;
// The first team number of the second league; ROSTERAI_FindPartner splits the 30 teams here.
constexpr int32_t HARBOR = 14;

int32_t rating(int32_t team, int32_t slot) { return RATING_Player(team, slot); }

// Starters, relievers and outfielders are measured by the sum of three ratings, so 225 asks for an
// average of 75. The other groups are measured by a single player.
int32_t threshold(int32_t group) {
    switch (group) {
    case NEED_STARTER: return 225;
    case NEED_RELIEVER: return 200;
    case NEED_CLOSER: return 80;
    case NEED_OUTFIELD: return 225;
    case NEED_CATCHER: return 70;
    case NEED_FIRST: return 80;
    default: return 75;   // second, third, shortstop
    }
}

// Descending by value, the entries a gap apart moved only when the later
// one is strictly larger; the slots travel with their values.
void shellsort(int32_t *value, int32_t *slot, int32_t n) {
    for (int32_t gap = n / 2; gap > 0; gap /= 2)
        for (int32_t i = gap; i < n; ++i)
            for (int32_t j = i; j >= gap && value[j] > value[j - gap]; j -= gap) {
                std::swap(value[j], value[j - gap]);
                std::swap(slot[j], slot[j - gap]);
            }
}

// The group's players of a team, best first: up to 25.
int32_t ranked(int32_t team, int32_t group, int32_t *values, int32_t *slots) {
    // Both arrays need room for SLOTS entries, since nothing here limits how many players a group
    // may have.
    int32_t n = 0;
    for (int32_t s = 0; s < SLOTS; ++s)
        if (ROSTERAI_InGroup(team, s, group)) {
            values[n] = rating(team, s);
            slots[n++] = s;
        }
    shellsort(values, slots, n);
    return n;
}

int32_t idat(int32_t team, int32_t slot) { return ROSTER_PlayerAt(team, slot); }

int32_t match(int32_t a, int32_t b, int32_t sb, int32_t margin, bool guard) {
    // The group searched in club a is the one club b needs most, not the one a needs. A partner
    // without a need gets no offer.
    int32_t r = rating(b, sb), h = ROSTERAI_TeamNeeds(b);
    if (h == NEED_NONE) return -1;
    int32_t found = -1, members = 0;
    for (int32_t s = 0; s < SLOTS; ++s) {
        if (!ROSTERAI_InGroup(a, s, h)) continue;
        ++members;
        int32_t d = rating(a, s) - r;
        // Later slots replace earlier ones, so the result is the last player within the margin and
        // not the closest. With a rating of 80 and a margin of 5, ratings from 75 to 85 qualify.
        if (d >= -margin && d <= margin) found = s;
    }
    // A club never gives away its only player of the group its partner needs.
    if (guard && members == 1) return -1;
    return found;
}

// The partner's player to ask for: its best of the group, or its second
// best early in the season when the best is a star.
int32_t asked(int32_t group, int32_t b, int32_t phase) {
    int32_t s = ROSTERAI_RankedPlayer(group, b, 0);
    // If the star is the partner's sole player of the group, ROSTERAI_RankedPlayer returns the
    // same star again.
    if (s >= 0 && rating(b, s) > 85 && phase < 3) s = ROSTERAI_RankedPlayer(group, b, 1);
    return s;
}
}  // namespace

int32_t ROSTERAI_InGroup(int32_t team, int32_t slot, int32_t group) {
    if (ROSTER_PlayerAt(team, slot) < 0) return 0;
    PlayerCard card = {};
    ROSTER_DescribePlayer(team, slot, &card);
    int32_t p = int32_t(PLAYERDB_CardField(&card, 9));
    // The role is read for pitchers alone; it stays 0 for others, who have no pitching card to
    // describe.
    int32_t role = 0;
    if (p == 1) {
        PitchingCard pc = {};
        ROSTER_PitchingCard(team, slot, &pc);
        role = int32_t(PLAYERDB_PitchCardField(&pc, 62));
    }
    switch (group) {
    case NEED_STARTER: return p == 1 && role == 1;
    case NEED_RELIEVER: return p == 1 && role == 2;
    case NEED_CLOSER: return p == 1 && role == 3;
    case NEED_OUTFIELD: return p >= 6 && p <= 8;
    // These group constants are compared directly with the card's position number, so their values
    // must stay equal to it.
    case NEED_CATCHER: case NEED_FIRST: case NEED_SECOND: case NEED_SHORTSTOP: case NEED_THIRD: return p == group;
    default: return 0;
    }
}

int32_t ROSTERAI_GroupStrength(int32_t team, int32_t group) {
    int32_t values[16], n = 0;
    for (int32_t s = 0; s < SLOTS && n < 16; ++s)
        if (ROSTERAI_InGroup(team, s, group)) values[n++] = rating(team, s);
    if (group == NEED_STARTER || group == NEED_RELIEVER || group == NEED_OUTFIELD) {
        // The slots are not used afterwards; shellsort simply needs a second array to move along
        // with the values.
        int32_t slots[16] = {};
        shellsort(values, slots, n);
        int32_t sum = 0;
        // A club with fewer than three players sums what it has, so a thin group shows up as weak.
        for (int32_t k = 0; k < 3 && k < n; ++k) sum += values[k];
        return sum;
    }
    // Closers and single positions: the better of the first two found.
    if (n == 0) return 0;
    return n == 1 || values[0] >= values[1] ? values[0] : values[1];
}

int32_t ROSTERAI_Need(int32_t team, int32_t group) {
    if (group == NEED_NONE) return 0;
    // Starters rated 80, 70 and 60 sum to 210, a need of 15 against 225. A surplus is reported as
    // 0.
    int32_t need = threshold(group) - ROSTERAI_GroupStrength(team, group);
    return need > 0 ? need : 0;
}

int32_t ROSTERAI_PitcherGroupStrength(int32_t team, int32_t role) {
    static const int32_t groups[4] = {NEED_NONE, NEED_STARTER, NEED_RELIEVER, NEED_CLOSER};
    return role >= 1 && role <= 3 ? ROSTERAI_GroupStrength(team, groups[role]) : 0;
}
int32_t ROSTERAI_StarterNeed(int32_t team) { return ROSTERAI_Need(team, NEED_STARTER); }
int32_t ROSTERAI_RelieverNeed(int32_t team) { return ROSTERAI_Need(team, NEED_RELIEVER); }
int32_t ROSTERAI_CloserNeed(int32_t team) { return ROSTERAI_Need(team, NEED_CLOSER); }
int32_t ROSTERAI_OutfieldNeed(int32_t team) { return ROSTERAI_Need(team, NEED_OUTFIELD); }
int32_t ROSTERAI_NeedPos0(int32_t team) { return ROSTERAI_Need(team, NEED_CATCHER); }
int32_t ROSTERAI_NeedPos2(int32_t team) { return ROSTERAI_Need(team, NEED_FIRST); }
int32_t ROSTERAI_NeedPos3(int32_t team) { return ROSTERAI_Need(team, NEED_SECOND); }
int32_t ROSTERAI_NeedPos5(int32_t team) { return ROSTERAI_Need(team, NEED_THIRD); }
int32_t ROSTERAI_NeedPos4(int32_t team) { return ROSTERAI_Need(team, NEED_SHORTSTOP); }

int32_t ROSTERAI_TeamNeeds(int32_t team) {
    static const int32_t order[9] = {NEED_STARTER, NEED_RELIEVER, NEED_CLOSER, NEED_OUTFIELD, NEED_CATCHER,
                                     NEED_FIRST,   NEED_SECOND,   NEED_THIRD,  NEED_SHORTSTOP};
    int32_t group = NEED_NONE, best = 0;
    for (int32_t g : order) {
        int32_t need = ROSTERAI_Need(team, g);
        // Strictly larger, so equal needs go to the group listed first, and a club with no
        // shortfall returns NEED_NONE.
        if (need > best) {
            best = need;
            group = g;
        }
    }
    return group;
}

int32_t ROSTERAI_PickCpuTeam() {
    // Thirty independent draws that may repeat a team, so -1 can come back even though a suitable
    // club exists.
    for (int32_t k = 0; k < 30; ++k) {
        int32_t t = int32_t(getrandom() % 30u);
        if (ROSTER_TeamFlag(t)) continue;
        if (GameSetupBlock.salarycap && ROSTER_TeamValue(t) <= 0) continue;
        return t;
    }
    return -1;
}

int32_t ROSTERAI_FindPartner(int32_t team, int32_t group) {
    int32_t sums[30] = {}, teams[30];
    for (int32_t t = 0; t < 30; ++t) teams[t] = t;
    // The partner comes from the other league: a team below 14 looks among 14 to 29, the rest
    // among 0 to 13.
    int32_t first = team < HARBOR ? HARBOR : 0, end = team < HARBOR ? 30 : HARBOR;
    for (int32_t t = first; t < end; ++t)
        for (int32_t s = 0; s < SLOTS; ++s)
            if (ROSTERAI_InGroup(t, s, group)) sums[t] += rating(t, s);
    for (int32_t gap : {15, 7, 3, 1})
        for (int32_t i = gap; i < 30; ++i)
            for (int32_t j = i; j >= gap && sums[j] > sums[j - gap]; j -= gap) {
                std::swap(sums[j], sums[j - gap]);
                std::swap(teams[j], teams[j - gap]);
            }
    // One of the three strongest at random, so the same need does not always lead to the same
    // partner.
    return teams[getrandom() % 3u];
}

int32_t ROSTERAI_RankedPlayer(int32_t group, int32_t team, int32_t place) {
    int32_t values[SLOTS], slots[SLOTS];
    int32_t n = ranked(team, group, values, slots);
    if (n == 0) return -1;
    // Places run from 0 to 2, and a group that is too small gives its last player: place 2 among
    // two players returns the second.
    int32_t k = place < 0 ? 0 : place > 2 ? 2 : place;
    return slots[k < n ? k : n - 1];
}

int32_t ROSTERAI_IsUpgrade(int32_t a, int32_t b, int32_t sb, int32_t group) {
    int32_t values[SLOTS], slots[SLOTS];
    int32_t n = ranked(a, group, values, slots);
    bool third = group == NEED_STARTER || group == NEED_RELIEVER || group == NEED_OUTFIELD;
    // The newcomer is compared with the third best in groups measured by three players, and with
    // the best in the others. Against starters rated 80, 75 and 70 he needs at least 76. With too
    // few players the comparison is against 0.
    int32_t k = third ? 2 : 0, against = k < n ? values[k] : 0;
    return rating(b, sb) - against >= 6;
}

int32_t ROSTERAI_MatchOutgoing(int32_t a, int32_t b, int32_t sb) { return match(a, b, sb, 5, true); }
int32_t ROSTERAI_MatchOutgoingWide(int32_t a, int32_t b, int32_t sb) { return match(a, b, sb, 8, false); }

void ROSTERAI_AddSecondPlayers(TradeRecord *r, int32_t ga, int32_t gb) {
    // The record holds two halves of four: w[0] is one club and w[1] to w[3] its player ids, w[4]
    // the other club and w[5] to w[7] its ids.
    int32_t a = r->w[0], b = r->w[4];
    uint8_t ta = 0, a1 = 0, tb = 0, b1 = 0;
    // The record has ids but the ratings need roster slots, so both players are looked up again
    // and must still belong to the clubs named.
    bool founda = ROSTER_FindPlayer(r->w[1], &ta, &a1) && ta == a;
    bool foundb = ROSTER_FindPlayer(r->w[5], &tb, &b1) && tb == b;
    int32_t s1 = ROSTERAI_RankedPlayer(ga, a, 1), s2 = ROSTERAI_RankedPlayer(gb, b, 1);
    // A second player who is missing, or already in the trade as the first, withdraws the whole
    // proposal by setting the first team to -1.
    if (!founda || !foundb || s1 < 0 || s2 < 0 || s1 == a1 || s2 == b1) {
        r->w[0] = -1;
        return;
    }
    int32_t suma = rating(a, a1) + rating(a, s1), sumb = rating(b, b1) + rating(b, s2);
    int32_t gap = suma > sumb ? suma - sumb : sumb - suma;
    // Ratings of 82 + 70 against 75 + 60 differ by 17 and pass; a difference of 20 cancels the
    // trade.
    if (gap >= 20) {
        r->w[0] = -1;
        return;
    }
    r->w[2] = int16_t(idat(a, s1));
    r->w[3] = -1;
    r->w[6] = int16_t(idat(b, s2));
    r->w[7] = -1;
}

TradeRecord *ROSTERAI_CpuMoves() {
    TradeRecord *r = TRADE_Record();
    r->w[0] = r->w[4] = -1;
    int32_t phase = ROSTERAI_SeasonPhase();
    int32_t a = ROSTERAI_PickCpuTeam();
    if (a < 0) return r;
    // Set before a trade is found, so a club that ends up without one is also passed over by
    // ROSTERAI_PickCpuTeam while the flag lasts.
    ROSTER_SetTeamFlag(a);
    int32_t ga = ROSTERAI_TeamNeeds(a);
    if (ga == NEED_NONE) return r;
    int32_t b = ROSTERAI_FindPartner(a, ga);
    int32_t gb = -1;
    // For a catcher or a closer the partner's need is not asked here and gb stays -1; those trades
    // take the two-for-two path below.
    if (ga != NEED_CATCHER && ga != NEED_CLOSER) {
        gb = ROSTERAI_TeamNeeds(b);
        if (gb == NEED_NONE) return r;
    }
    bool pairs = ga == NEED_CATCHER || ga == NEED_CLOSER || gb == NEED_CATCHER || gb == NEED_CLOSER;
    int32_t sb = asked(ga, b, phase);
    if (sb < 0) return r;
    if (pairs) {
        int32_t sa = ROSTERAI_MatchOutgoingWide(a, b, sb);
        if (sa < 0) return r;
        *r = {{int16_t(a), int16_t(idat(a, sa)), -1, -1, int16_t(b), int16_t(idat(b, sb)), -1, -1}};
        // The need is asked for again because gb may be -1. ROSTERAI_MatchOutgoingWide has already
        // turned down a partner without one.
        ROSTERAI_AddSecondPlayers(r, ga, ROSTERAI_TeamNeeds(b));
        return r;
    }
    // If the player asked for is no clear improvement, the partner's best is requested instead,
    // even a star that asked() had avoided.
    if (!ROSTERAI_IsUpgrade(a, b, sb, ga)) sb = ROSTERAI_RankedPlayer(ga, b, 0);
    int32_t sa = ROSTERAI_MatchOutgoing(a, b, sb);
    if (sa < 0) {
        for (int16_t &w : r->w) w = -1;
        return r;
    }
    *r = {{int16_t(a), int16_t(idat(a, sa)), -1, -1, int16_t(b), int16_t(idat(b, sb)), -1, -1}};
    return r;
}

int32_t ROSTERAI_SeasonPhase() {
    const SeasonState *s = SEASON_State();
    static const int32_t divisor[4] = {3, 6, 11, 30};
    uint32_t option = SEASON_Get(s->state, SEASONSTATE_LENGTH);
    // The divisor grows with the season length option so that phases stretch with it. With a
    // divisor of 3, day 7 gives 7 / 3 + 1 = 3, and from day 15 on the phase stays at 6.
    int32_t phase = s->today / divisor[option < 3 ? option : 3] + 1;
    return phase > 6 ? 6 : phase;
}

void ROSTERAI_LogTransaction(const TradeRecord *record) {
    NVRAM &nv = *Nvram;
    // A loaded area may hold any count; the log never holds more than five.
    int32_t count = nv.transactioncount > TRANSACTION_ENTRIES ? TRANSACTION_ENTRIES : nv.transactioncount;
    if (count == TRANSACTION_ENTRIES) {
        // Drops the oldest entry by moving the rest down one place; the ranges overlap, which
        // memmove allows. The new entry then takes the last place.
        memmove(&nv.transactions[0], &nv.transactions[1], sizeof(TransactionEntry) * (TRANSACTION_ENTRIES - 1));
        count = TRANSACTION_ENTRIES - 1;
    }
    // Copied byte for byte, so TradeRecord and TransactionEntry must keep the same layout.
    // ROSTERAI_LogEntry depends on it in the other direction.
    memcpy(&nv.transactions[count], record, sizeof(TransactionEntry));
    nv.transactioncount = uint8_t(count + 1);
}

int32_t ROSTERAI_LogCount() {
    return Nvram->transactioncount > TRANSACTION_ENTRIES ? TRANSACTION_ENTRIES : Nvram->transactioncount;
}

TradeRecord ROSTERAI_LogEntry(int32_t index) {
    TradeRecord r;
    // An index outside the log returns this record of -1 throughout, which reads as no trade.
    for (int16_t &w : r.w) w = -1;
    if (index >= 0 && index < ROSTERAI_LogCount()) memcpy(&r, &Nvram->transactions[index], sizeof r);
    return r;
}
