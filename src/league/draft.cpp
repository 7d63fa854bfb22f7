/*
 * Runs a player draft on the shared Draft state: the clubs' players form one rated pool, teams
 * pick in turn from a subset filtered by kind and sorted by rating, and the result is written to
 * the rosters, rotations and charts. DRAFT_Open prepares everything, and DRAFT_RunComputer picks
 * until the draft is done or a team drafting by hand is up. Picks are stored as team and slot, not
 * as player ids, so the rosters must not change between building the pool and DRAFT_Apply.
 * DRAFT_Apply comes last and turns those pairs into ids before it overwrites the rosters they
 * point into.
 */
#include "league/draft.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "cmn/random.h"
#include "data/charts.h"
#include "data/playerdb.h"
#include "data/ratings.h"

DraftState Draft;

// The rows stand in the same kind order as the positions table in DRAFT_CpuPick, and the last
// number of each row equals its index. A change of order has to be made in both.
const DraftKind DraftKinds[DRAFT_KINDS] = {
    {"C", 0x399, 0},    {"1B", 0x2e0, 1},    {"2B", 0x2e1, 2},    {"SS", 0x2e2, 3}, {"3B", 0x2e3, 4},
    {"LF", 0x2e4, 5},   {"CF", 0x2e5, 6},    {"RF", 0x2e6, 7},    {"SP", 0x2e7, 8}, {"RP", 0x2e8, 9},
    {"CP", 0x2e9, 10},  {"1B/3B", 0x2ea, 11}, {"2B/SS", 0x2eb, 12}, {"OF", 0x2ec, 13}, {"P/OF", 0x2ed, 14},
};

// DRAFT_SlotAllowed names slots of this table by number: 0..9 are the first starter, the closer
// and the eight fielders, and 24 is the last slot, a pitcher or outfielder. Moving an entry means
// changing the lists there too.
const uint8_t DraftTemplate[DRAFT_SLOTS] = {
    KIND_SP, KIND_CP, KIND_C,  KIND_1B, KIND_2B,   KIND_SS,   KIND_3B, KIND_LF, KIND_CF,
    KIND_RF, KIND_SP, KIND_RP, KIND_SP, KIND_C,    KIND_1B3B, KIND_2BSS, KIND_OF, KIND_SP,
    KIND_RP, KIND_OF, KIND_SP, KIND_RP, KIND_OF,   KIND_RP,   KIND_POF,
};

namespace {
// Position 0 is catcher, 1 pitcher and 2..8 the other fielders in the order 1B, 2B, SS, 3B, LF,
// CF, RF. Role counts for pitchers only, 1 starter, 2 reliever, 3 closer, and is 0 for the rest.
struct Facts {
    int32_t position, role;
};

// The rosters stand still from the pool's building to the draft's
// application, so each player's position and role are read once.
struct FactCache {
    // Set by fillcache() and cleared in DRAFT_Apply before the drafting teams' rosters are
    // overwritten; a cache kept longer would describe the players who stood there before.
    bool valid;
    int8_t position[NVRAM_TEAMS][NVRAM_SLOTS], role[NVRAM_TEAMS][NVRAM_SLOTS];
} Cache;

Facts lookup(int32_t team, int32_t slot) {
    PlayerCard card = {};
    ROSTER_DescribePlayer(team, slot, &card);
    Facts f = {int32_t(PLAYERDB_CardField(&card, 9)), 0};
    if (f.position == 1) {
        PitchingCard pc = {};
        ROSTER_PitchingCard(team, slot, &pc);
        f.role = int32_t(PLAYERDB_PitchCardField(&pc, 62));
    }
    return f;
}

// Answers from the cache when it is valid and the pair lies inside it, otherwise reads the
// player's cards afresh.
Facts facts(int32_t team, int32_t slot) {
    bool inside = team >= 0 && team < NVRAM_TEAMS && slot >= 0 && slot < NVRAM_SLOTS;
    if (!Cache.valid || !inside) return lookup(team, slot);
    return {Cache.position[team][slot], Cache.role[team][slot]};
}

void fillcache() {
    for (int32_t t = 0; t < NVRAM_TEAMS; ++t)
        for (int32_t s = 0; s < NVRAM_SLOTS; ++s) {
            Facts f = lookup(t, s);
            Cache.position[t][s] = int8_t(f.position);
            Cache.role[t][s] = int8_t(f.role);
        }
    Cache.valid = true;
}

// The kind of slot a player stands for, as a non-drafting team's hole is
// filled.
int32_t kindof(const Facts &f) {
    // For pitchers, roles other than 1 and 3 count as reliever.
    switch (f.position) {
    case 0: return KIND_C;
    case 1: return f.role == 1 ? KIND_SP : f.role == 3 ? KIND_CP : KIND_RP;
    case 2: return KIND_1B;
    case 3: return KIND_2B;
    case 4: return KIND_SS;
    case 5: return KIND_3B;
    case 6: return KIND_LF;
    case 7: return KIND_CF;
    case 8: return KIND_RF;
    default: return KIND_RP;
    }
}

// The team whose turn it is. An index out of range is reset to 0 in Draft itself, so later calls
// agree on the team.
DraftTeamRecord &current() {
    if (Draft.current < 0 || Draft.current >= DRAFT_TEAMS) Draft.current = 0;
    return Draft.records[Draft.current];
}

// DRAFT_OPEN in fromteam marks a free slot; fromslot means nothing until then.
bool filled(const DraftTeamRecord &r, int32_t slot) { return r.fromteam[slot] != DRAFT_OPEN; }

void clearlog() {
    for (auto &round : Draft.log.picks)
        for (DraftPick &p : round) p = {int16_t(DRAFT_OPEN), 0, 0};
    Draft.log.round = Draft.log.pick = 0;
}

// Computer flags and caps: the teams people draft by hand, and the larger
// cap of a small exhibition draft.
void people() {
    // Needs the count and each record's team, so it runs after they are set. It also puts the full
    // cap back, so calling it once picks are made would refund what was spent.
    Draft.userdrafts = 0;
    for (int32_t i = 0; i < Draft.count; ++i) {
        DraftTeamRecord &r = Draft.records[i];
        bool team = r.team >= 0 && r.team < DRAFT_TEAMS;
        // An exhibition looks the flag up by place in the draft order, a season by team number.
        bool hand = Draft.exhibition ? Draft.manual[i] != 0 : team && Draft.users[r.team] != 0;
        r.computer = hand ? 0 : 1;
        if (hand) Draft.userdrafts = 1;
        r.cap = Draft.exhibition && Draft.count < 5 ? DRAFT_SMALLCAP : DRAFT_CAP;
    }
}

int32_t startcap() { return Draft.exhibition && Draft.count < 5 ? DRAFT_SMALLCAP : DRAFT_CAP; }
}  // namespace

// Tests a player against a kind of slot. The mixed kinds accept several positions: a third baseman
// fits both KIND_3B and KIND_1B3B.
int32_t DRAFT_Eligible(int32_t kind, int32_t team, int32_t slot) {
    Facts f = facts(team, slot);
    int32_t p = f.position;
    bool pitcher = p == 1;
    switch (kind) {
    case KIND_C: return p == 0;
    case KIND_1B: return p == 2;
    case KIND_2B: return p == 3;
    case KIND_SS: return p == 4;
    case KIND_3B: return p == 5;
    case KIND_LF: return p == 6;
    case KIND_CF: return p == 7;
    case KIND_RF: return p == 8;
    case KIND_SP: return pitcher && f.role == 1;
    case KIND_RP: return pitcher && f.role == 2;
    case KIND_CP: return pitcher && f.role == 3;
    case KIND_1B3B: return p == 2 || p == 5;
    case KIND_2BSS: return p == 3 || p == 4;
    case KIND_OF: return p >= 6 && p <= 9;
    // Closers are kept out of this slot, while starters, relievers and the three outfield
    // positions fit.
    case KIND_POF: return (pitcher && f.role != 3) || (p >= 6 && p <= 8);
    default: return 0;
    }
}

// Translates the roster template's codes, which are numbered unlike positions: a catcher is 2 here
// but 0 there. Codes outside 1..11 give a reliever.
int32_t DRAFT_KindOfCode(int32_t code) {
    static const int32_t kinds[12] = {KIND_RP, KIND_SP, KIND_C,  KIND_1B, KIND_2B, KIND_3B,
                                      KIND_SS, KIND_LF, KIND_CF, KIND_RF, KIND_RP, KIND_CP};
    return code >= 1 && code <= 11 ? kinds[code] : KIND_RP;
}

// Besides the record this clears the pick log shared by all teams, so it belongs before the first
// pick.
void DRAFT_InitRecord(DraftTeamRecord *r) {
    memset(r, 0, sizeof *r);
    r->state = 1;
    r->computer = 1;
    r->cap = DRAFT_CAP;
    for (int32_t &t : r->fromteam) t = DRAFT_OPEN;
    clearlog();
}

void DRAFT_SetUpTeams() {
    for (DraftTeamRecord &r : Draft.records) DRAFT_InitRecord(&r);
    // An order naming a team twice or no team would let a club draft twice
    // and another not at all: an exhibition order ends at its first -1, bad
    // or repeated team; a season order must hold every team once, else the
    // draft goes in team order.
    bool seen[DRAFT_TEAMS] = {};
    // Counts the valid entries at the head of the order. In an exhibition the order 4, 9, 4 stops
    // at the repeat and leaves two teams drafting.
    int32_t n = 0;
    if (GameSetupBlock.draftorderset == 1)
        for (int32_t i = 0; i < DRAFT_TEAMS; ++i) {
            int32_t t = Draft.order.teams[i];
            if (t < 0 || t >= DRAFT_TEAMS || seen[t]) break;
            seen[t] = true;
            Draft.records[n++].team = t;
        }
    if (Draft.exhibition && GameSetupBlock.draftorderset == 1) {
        Draft.count = n;
    } else {
        Draft.count = DRAFT_TEAMS;
        // A broken season order may already have filled some records, so all of them are rewritten
        // in team order.
        if (n != DRAFT_TEAMS)
            for (int32_t i = 0; i < DRAFT_TEAMS; ++i) Draft.records[i].team = i;
    }
    people();
}

// Collects up to DRAFT_SLOTS players from each club with their ratings. The cache is filled first
// because the filters that follow ask for every candidate's position and role.
void DRAFT_BuildPool(CandidateList *pool) {
    fillcache();
    pool->count = 0;
    for (int32_t t = 0; t < DRAFT_TEAMS; ++t)
        for (int32_t p = 0; p < DRAFT_SLOTS && p < PLAYERDB_RosterCount(t); ++p) {
            uint8_t team = 0, slot = 0;
            ROSTER_FindPlayerAll(PLAYERDB_RosterEntry(t, p), &team, &slot);
            int32_t n = pool->count++;
            pool->team[n] = team;
            pool->slot[n] = slot;
            pool->rating[n] = RATING_Player(team, slot);
        }
}

// Starts the draft over but keeps each record's team, which is why DRAFT_SetUpTeams has to run
// first.
void DRAFT_Reset(CandidateList *pool, CandidateList *subset) {
    for (DraftTeamRecord &r : Draft.records) {
        int32_t team = r.team, state = 1;
        memset(&r, 0, sizeof r);
        r.team = team;
        r.state = state;
        r.cap = DRAFT_CAP;
        for (int32_t &t : r.fromteam) t = DRAFT_OPEN;
    }
    Draft.finished = 0;
    Draft.current = 0;
    DRAFT_BuildPool(pool);
    // The first template slot is a starting pitcher, so the opening list shows starters.
    DRAFT_FilterPool(KIND_SP, pool, subset);
    Draft.tickerlines = 0;
    clearlog();
    // The wipe above left computer at 0 for every record, so the flags and caps are worked out
    // again here.
    people();
}

// Shell sort, highest rating first, with the three parallel arrays swapped together so that an
// index keeps naming one player. The order among equal ratings is not fixed.
void DRAFT_SortPool(int32_t count, CandidateList *l) {
    for (int32_t gap = count / 2; gap > 0; gap /= 2)
        for (int32_t i = gap; i < count; ++i)
            for (int32_t j = i; j >= gap && l->rating[j - gap] < l->rating[j]; j -= gap) {
                std::swap(l->rating[j], l->rating[j - gap]);
                std::swap(l->team[j], l->team[j - gap]);
                std::swap(l->slot[j], l->slot[j - gap]);
            }
}

void DRAFT_FilterPool(int32_t kind, const CandidateList *pool, CandidateList *subset) {
    // The size is read before subset->count is cleared, since the two lists may be the same.
    // Filtering in place works because k never passes i.
    int32_t n = pool->count < CANDIDATE_MAX ? pool->count : CANDIDATE_MAX;
    subset->count = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (!DRAFT_Eligible(kind, pool->team[i], pool->slot[i])) continue;
        int32_t k = subset->count++;
        subset->team[k] = pool->team[i];
        subset->slot[k] = pool->slot[i];
        subset->rating[k] = pool->rating[i];
    }
    // Nobody of the kind left: any player will do.
    if (subset->count == 0 && subset != pool) *subset = *pool;
    // DRAFT_ChooseCandidate and DRAFT_MakePick rely on this order: the first entry is the best and
    // the last the cheapest.
    DRAFT_SortPool(subset->count, subset);
}

// Index refers to Draft.subset, whichever list the caller holds. Without a salary cap everything
// is affordable.
int32_t DRAFT_CanAfford(int32_t index) {
    if (!GameSetupBlock.salarycap) return 1;
    if (index < 0 || index >= Draft.subset.count) return 0;
    const DraftTeamRecord &r = current();
    int32_t rating = Draft.subset.rating[index], open = DRAFT_SLOTS - r.picks;
    // The cap must cover this player plus DRAFT_RESERVE for each slot open after him: with five
    // open, the rating and four reserves. This keeps an early star from using up what the
    // remaining slots need.
    return r.cap - rating >= 0 && r.cap - (rating + DRAFT_RESERVE * (open - 1)) >= 0;
}

// Makes teams drafting by hand fill their main positions before the bench. Computer teams and
// those in state 2 may use any slot.
int32_t DRAFT_SlotAllowed(int32_t slot) {
    const DraftTeamRecord &r = current();
    if (r.computer || r.state == 2) return 1;
    if (slot < 0 || slot >= DRAFT_SLOTS) return 0;
    auto all = [&r](std::initializer_list<int32_t> slots) {
        for (int32_t s : slots)
            if (!filled(r, s)) return false;
        return true;
    };
    switch (slot) {
    // The backup infielders and catcher and the later relievers wait until slots 0..9 are full.
    case 13: case 14: case 15: case 18: case 21: case 23: return all({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Extra outfielders need only the three starting outfielders.
    case 16: case 19: case 22: return all({7, 8, 9});
    // The last slot waits for the three starting outfielders and all ten pitcher slots.
    case 24: return all({0, 1, 7, 8, 9, 10, 11, 12, 17, 18, 20, 21, 23});
    default: return 1;
    }
}

// Puts the candidate under the current team's pool cursor into the slot under its slot cursor.
// Nothing changes unless it returns DRAFT_PICKED. A computer team over its cap gets another
// candidate, while a hand-drafting one gets DRAFT_OVERCAP and chooses again.
int32_t DRAFT_MakePick(CandidateList *pool, CandidateList *subset) {
    DraftTeamRecord &r = current();
    int32_t s = r.slottop + r.slotrow, c = r.pooltop + r.poolrow;
    if (r.picks >= DRAFT_SLOTS || s < 0 || s >= DRAFT_SLOTS || filled(r, s)) return DRAFT_FILLED;
    if (!DRAFT_SlotAllowed(s)) return DRAFT_NOTOPEN;
    if (c < 0 || c >= subset->count) return DRAFT_FILLED;
    if (GameSetupBlock.salarycap && !DRAFT_CanAfford(c)) {
        if (!r.computer && r.state != 2) return DRAFT_OVERCAP;
        // The best affordable candidate; with none the cheapest there is,
        // so a computer team always completes its roster.
        int32_t k = 0;
        while (k < subset->count && !DRAFT_CanAfford(k)) ++k;
        // The list falls in rating, so the first affordable entry is the best one and the last
        // entry the cheapest. That last resort can take a computer team's cap below zero.
        c = k < subset->count ? k : subset->count - 1;
    }
    // Team, slot and rating are all read before the removals, which can change what index c names.
    int32_t team = subset->team[c], slot = subset->slot[c];
    r.fromteam[s] = team;
    r.fromslot[s] = slot;
    r.cap -= subset->rating[c];
    ROSTER_CandidateRemove(subset, team, slot);
    // When both names mean one list, the player is already gone from it.
    if (pool != subset) ROSTER_CandidateRemove(pool, team, slot);
    DRAFT_LogPick(r.team, team, slot);
    ++r.picks;
    return DRAFT_PICKED;
}

// Returns an index among the candidates tied for the top rating; an empty list gives 0. A tied
// player of the picking team found by the loop comes first, otherwise chance decides: ratings 90,
// 90, 90, 85 give one of 0..2.
int32_t DRAFT_ChooseCandidate(const CandidateList *subset) {
    int32_t n = subset->count;
    if (n <= 0) return 0;
    int32_t top = subset->rating[0], tied = 1;
    while (tied < n && subset->rating[tied] == top) ++tied;
    for (int32_t i = 1; i < tied && i < n - 1; ++i)
        if (subset->team[i] == current().team) return i;
    if (tied >= 2) return int32_t(getrandom() % uint32_t(tied));
    return 0;
}

void DRAFT_CpuPick(CandidateList *pool, CandidateList *subset, int32_t *made, char *name, uint32_t size,
                   int32_t *text) {
    DraftTeamRecord &r = current();
    *made = 0;
    // The kind comes from the team's own roster template at its number of picks so far, not from
    // DraftTemplate.
    int32_t kind = DRAFT_KindOfCode(PLAYERDB_RosterTemplate(r.team, r.picks));
    DRAFT_FilterPool(kind, pool, subset);
    // A mixed kind shows its first position: 1B/3B gives 2, 2B/SS gives 3, OF gives 6 and P/OF
    // gives 1.
    static const int32_t positions[DRAFT_KINDS] = {0, 2, 3, 4, 5, 6, 7, 8, 1, 1, 1, 2, 3, 6, 1};
    if (text) *text = 0x5d + positions[kind];
    // A team in state 2 always takes the top candidate, without the preference for its own players
    // or the random choice.
    r.poolrow = r.state == 2 ? 0 : DRAFT_ChooseCandidate(subset);
    r.pooltop = 0;
    int32_t s = r.slottop + r.slotrow;
    int32_t c = r.poolrow;
    int32_t team = c < subset->count ? subset->team[c] : 0, slot = c < subset->count ? subset->slot[c] : 0;
    int32_t result = DRAFT_MakePick(pool, subset);
    if (r.picks >= DRAFT_SLOTS) r.finished = 1;
    if (result != DRAFT_PICKED) return;
    // Moves the cursor to the next open slot; left where it is, the team's next pick would find
    // the slot filled.
    DRAFT_SelectSlot(s, 1);
    if (name && size) ROSTER_PlayerName(team, slot, name, size);
    *made = 1;
}

void DRAFT_LogPick(int32_t team, int32_t fromteam, int32_t fromslot) {
    DraftPickLog &log = Draft.log;
    // Once all rounds are logged, further picks are dropped.
    if (log.round < 0 || log.round >= DRAFT_SLOTS || log.pick < 0 || log.pick >= DRAFT_TEAMS) return;
    log.picks[log.round][log.pick] = {int16_t(team), int16_t(fromteam), int16_t(fromslot)};
    // A round ends after Draft.count picks, so with four teams the pick at index 3 opens the next
    // round.
    if (log.pick >= Draft.count - 1) {
        ++log.round;
        log.pick = 0;
    } else {
        ++log.pick;
    }
}

// Moves the cursor to the nearest open slot in the given direction, wrapping round the roster: 1
// goes forward, any other value back. With no other slot open the cursor stays.
void DRAFT_SelectSlot(int32_t slot, int32_t direction) {
    DraftTeamRecord &r = current();
    int32_t next = -1;
    if (direction == 1) {
        for (int32_t s = slot + 1; s < DRAFT_SLOTS && next < 0; ++s)
            if (!filled(r, s)) next = s;
        for (int32_t s = 0; s < DRAFT_SLOTS && next < 0; ++s)
            if (s != slot && !filled(r, s)) next = s;
    } else {
        for (int32_t s = slot - 1; s >= 0 && next < 0; --s)
            if (!filled(r, s)) next = s;
        for (int32_t s = DRAFT_SLOTS - 1; s > slot && next < 0; --s)
            if (!filled(r, s)) next = s;
    }
    if (next < 0) return;
    // Keep the slot in the 12 visible rows of the team grid.
    if (next < r.slottop) {
        r.slottop = next;
        r.slotrow = 0;
    } else if (next > r.slottop + 11) {
        // Scrolls by the distance moved, at most to 13, where rows 13..24 show. With top 0, going
        // from slot 11 to 12 gives top 1 and row 11.
        r.slottop += next - slot;
        if (r.slottop > 13) r.slottop = 13;
        if (r.slottop < next - 11) r.slottop = next - 11;
        r.slotrow = next - r.slottop;
    } else {
        r.slotrow = next - r.slottop;
    }
}

// A null list or a value of 0 or less leaves a team to the computer.
void DRAFT_Open(const int8_t *users) {
    for (int32_t t = 0; t < DRAFT_TEAMS; ++t) Draft.users[t] = users && users[t] > 0;
    // The rosters have to be reset before DRAFT_Reset builds the pool from them.
    ROSTER_ResetToBuiltIn();
    NVRAM_ResetSeasonStats();
    GameSetupBlock.baseratingsvalid = 0;
    DRAFT_SetUpTeams();
    DRAFT_Reset(&Draft.pool, &Draft.subset);
}

// Returns 1 when every team has finished. It returns 0 when a hand-drafting team is up, leaving
// Draft.current on it, or when the loop limit of twice the possible picks runs out.
int32_t DRAFT_RunComputer() {
    for (int32_t guard = 0; guard < DRAFT_TEAMS * DRAFT_SLOTS * 2; ++guard) {
        bool all = true;
        for (int32_t i = 0; i < Draft.count; ++i) all = all && Draft.records[i].finished;
        if (all) {
            Draft.finished = 1;
            return 1;
        }
        DraftTeamRecord &r = current();
        if (!r.finished) {
            // State 2 makes a hand-drafted team pick automatically too.
            if (!r.computer && r.state != 2) return 0;
            int32_t made = 0;
            DRAFT_CpuPick(&Draft.pool, &Draft.subset, &made, nullptr, 0, nullptr);
            // A pick that cannot be made (the pool ran dry) ends the team's draft.
            if (!made) r.finished = 1;
        }
        // Each round runs through the teams in the same order, without turning round at the end.
        Draft.current = Draft.count ? (Draft.current + 1) % Draft.count : 0;
    }
    return 0;
}

// Compares player ids looked up through the rosters, so the answer holds only while the slots the
// picks point to are unchanged.
int32_t DRAFT_IsDrafted(int32_t id) {
    // Empty slots carry negative ids, which must not count as drafted.
    if (id < 0) return 0;
    for (int32_t i = 0; i < Draft.count; ++i) {
        const DraftTeamRecord &r = Draft.records[i];
        for (int32_t s = 0; s < DRAFT_SLOTS; ++s)
            if (filled(r, s) && ROSTER_PlayerAt(r.fromteam[s], r.fromslot[s]) == id) return 1;
    }
    return 0;
}

namespace {
// One team's picks with ids, facts and ratings already looked up, so it stays usable after the
// rosters change.
struct Drafted {
    int32_t id[DRAFT_SLOTS];
    Facts facts[DRAFT_SLOTS];
    int32_t rating[DRAFT_SLOTS];
};

Drafted drafted(const DraftTeamRecord &r) {
    Drafted d;
    for (int32_t s = 0; s < DRAFT_SLOTS; ++s) {
        bool f = filled(r, s);
        d.id[s] = f ? ROSTER_PlayerAt(r.fromteam[s], r.fromslot[s]) : -1;
        // Position -1 matches no position code, so open slots drop out of the searches below.
        d.facts[s] = f ? facts(r.fromteam[s], r.fromslot[s]) : Facts{-1, 0};
        d.rating[s] = f ? RATING_Player(r.fromteam[s], r.fromslot[s]) : 0;
    }
    return d;
}

// The first five drafted starters go in by slot order, not by rating. With three of them and
// relievers rated 80 and 75, those two become fourth and fifth. Places still open stay -1.
void rotation(int32_t team, const Drafted &d) {
    int32_t ids[5] = {-1, -1, -1, -1, -1}, n = 0;
    bool used[DRAFT_SLOTS] = {};
    for (int32_t s = 0; s < DRAFT_SLOTS && n < 5; ++s)
        if (d.id[s] >= 0 && d.facts[s].position == 1 && d.facts[s].role == 1) {
            ids[n++] = d.id[s];
            used[s] = true;
        }
    // Fewer than five starters: the best relievers start, then any pitcher.
    for (int32_t pass = 0; pass < 2 && n < 5; ++pass)
        while (n < 5) {
            int32_t best = -1;
            for (int32_t s = 0; s < DRAFT_SLOTS; ++s)
                if (d.id[s] >= 0 && !used[s] && d.facts[s].position == 1 && (pass || d.facts[s].role == 2) &&
                    (best < 0 || d.rating[s] > d.rating[best]))
                    best = s;
            if (best < 0) break;
            used[best] = true;
            ids[n++] = d.id[best];
        }
    ROSTER_SetRotationFive(ids, team);
}

// Fills ids 0..8 by position code and 9 with the designated hitter. Each position takes its first
// drafted player in slot order.
void lineup(int32_t team, const Drafted &d) {
    int16_t ids[10];
    bool used[DRAFT_SLOTS] = {};
    for (int32_t code = 0; code < 9; ++code) {
        ids[code] = -1;
        for (int32_t s = 0; s < DRAFT_SLOTS; ++s)
            if (d.id[s] >= 0 && !used[s] && d.facts[s].position == code) {
                ids[code] = int16_t(d.id[s]);
                used[s] = true;
                break;
            }
    }
    auto bestbatter = [&]() {
        int32_t best = -1;
        for (int32_t s = 0; s < DRAFT_SLOTS; ++s)
            if (d.id[s] >= 0 && !used[s] && d.facts[s].position != 1 && d.rating[s] > 0 &&
                (best < 0 || d.rating[s] > d.rating[best]))
                best = s;
        return best;
    };
    // The hitter is chosen before the empty positions are filled, so he is the best batter left
    // over from the first pass.
    int32_t dh = bestbatter();
    ids[9] = int16_t(dh >= 0 ? d.id[dh] : -1);
    if (dh >= 0) used[dh] = true;
    // A position nobody was drafted for goes to the best batter left.
    for (int32_t code = 0; code < 9; ++code) {
        // The pitcher's place is never given to a batter.
        if (ids[code] >= 0 || code == 1) continue;
        int32_t s = bestbatter();
        if (s < 0) break;
        ids[code] = int16_t(d.id[s]);
        used[s] = true;
    }
    ROSTER_SetChartIds(ids, team, 0);
    ROSTER_SetChartIds(ids, team, 1);
}
}  // namespace

void DRAFT_BuildRotation(const DraftTeamRecord *r) { rotation(r->team, drafted(*r)); }
void DRAFT_BuildLineup(const DraftTeamRecord *r) { lineup(r->team, drafted(*r)); }

int32_t DRAFT_TeamRatingTotal(int32_t team) {
    int32_t sum = 0;
    for (int32_t s = 0; s < NVRAM_SLOTS; ++s)
        if (ROSTER_PlayerAt(team, s) >= 0) sum += RATING_Player(team, s);
    return sum;
}

// Works in a strict order: look up all picks, find and fill the holes of the other teams, then
// overwrite the drafting teams' rosters. Writing any roster earlier would make the remaining picks
// point at the wrong players.
void DRAFT_Apply() {
    static Drafted picks[DRAFT_TEAMS];
    bool drafting[DRAFT_TEAMS] = {};
    for (int32_t i = 0; i < Draft.count; ++i) {
        const DraftTeamRecord &r = Draft.records[i];
        picks[i] = drafted(r);
        if (r.team >= 0 && r.team < DRAFT_TEAMS) drafting[r.team] = true;
        rotation(r.team, picks[i]);
        lineup(r.team, picks[i]);
    }

    // Teams that did not draft lose the players taken from them and get,
    // slot for slot, the best undrafted player of the same kind.
    struct Hole {
        int32_t team, slot, kind;
    };
    static Hole holes[DRAFT_TEAMS * DRAFT_SLOTS];
    int32_t nholes = 0;
    for (int32_t t = 0; t < DRAFT_TEAMS; ++t) {
        if (drafting[t]) continue;
        for (int32_t s = 0; s < NVRAM_SLOTS; ++s) {
            // A team that did not draft keeps its undrafted players, so its slots leave the pool.
            // Filling a hole then takes only from drafting teams, whose rosters are still
            // unchanged.
            ROSTER_CandidateRemove(&Draft.pool, t, s);
            int32_t id = ROSTER_PlayerAt(t, s);
            // Holes are only noted here and filled later, because DRAFT_IsDrafted still reads the
            // old rosters.
            if (id >= 0 && DRAFT_IsDrafted(id)) holes[nholes++] = {t, s, kindof(facts(t, s))};
        }
    }
    for (int32_t h = 0; h < nholes; ++h) {
        // Filtered again for each hole, as the previous one used up a player; the first entry is
        // the best left.
        DRAFT_FilterPool(holes[h].kind, &Draft.pool, &Draft.subset);
        if (Draft.subset.count == 0) break;
        int32_t team = Draft.subset.team[0], slot = Draft.subset.slot[0];
        Nvram->rosters[holes[h].team][holes[h].slot] = int16_t(ROSTER_PlayerAt(team, slot));
        ROSTER_CandidateRemove(&Draft.subset, team, slot);
        ROSTER_CandidateRemove(&Draft.pool, team, slot);
    }

    // The filters above were the last to need the old facts.
    Cache.valid = false;
    for (int32_t i = 0; i < Draft.count; ++i) {
        int32_t team = Draft.records[i].team;
        if (team < 0 || team >= DRAFT_TEAMS) continue;
        for (int32_t s = 0; s < DRAFT_SLOTS; ++s) Nvram->rosters[team][s] = int16_t(picks[i].id[s]);
    }
    // Drafting teams go first and the others second, after all rosters are in place.
    for (int32_t pass = 0; pass < 2; ++pass)
        for (int32_t t = 0; t < DRAFT_TEAMS; ++t) {
            if (drafting[t] != (pass == 0)) continue;
            ROSTER_FixAllNumbers(t);
            ROSTER_ValidateRotation(t);
        }
    GameSetupBlock.draftapplied[0] = GameSetupBlock.draftapplied[1] = 1;

    int32_t cap = startcap();
    for (int32_t t = 0; t < NVRAM_TEAMS; ++t) {
        int32_t total = t == NVRAM_POOL ? cap : DRAFT_TeamRatingTotal(t);
        // Cap a team did not use adds to its value: a total 50 below the cap gives 250, and one at
        // or above it 200. The pool counts as exactly at the cap.
        ROSTER_SetTeamValue(t, total < cap ? 200 + (cap - total) : 200);
    }
}
