/*
 * Reads and edits the rosters and player data kept in the shared Nvram block, addressing a player
 * by team and slot. Most calls first turn that pair into an id with ROSTER_PlayerAt, which gives
 * NVRAM_EMPTY for a bad pair, a hole or an invalid id, and then do nothing or return a neutral
 * value. Built-in players' cards and last season's lines come from the player database, created
 * players' cards from Nvram. Numbers, card status and current batting lines are indexed by id, but
 * created cards and names by position in the created list, so the two indexes must not be mixed.
 * Moving a player changes only the roster cells, after which his shirt number is settled again.
 */
#include "data/roster.h"

#include <cstring>
#include <iterator>
#include <utility>

namespace {
bool goodteam(int32_t team) { return team >= 0 && team < NVRAM_TEAMS; }
bool goodslot(int32_t team, int32_t slot) { return goodteam(team) && slot >= 0 && slot < NVRAM_SLOTS; }

// The stored cards of a created player sit at his position in the list.
PlayerCard *createdcard(int32_t id) {
    // Null when the id is not in the created list, so callers must test the result before copying.
    int32_t pos = ROSTER_CreatedSlot(id - NVRAM_CREATEDFIRST);
    return pos < 0 ? nullptr : &Nvram->createdcards[pos];
}
PitchingCard *createdpitching(int32_t id) {
    int32_t pos = ROSTER_CreatedSlot(id - NVRAM_CREATEDFIRST);
    return pos < 0 ? nullptr : &Nvram->createdpitching[pos];
}

// Searches the teams in order, each over all 25 slots: trades, signings,
// releases and the draft leave holes with players after them, and a search
// that stopped at a hole would lose those players.
int32_t find(int32_t id, const int32_t *teams, int32_t count, uint8_t *team, uint8_t *slot) {
    *team = *slot = 0;
    // Holes hold this same value, so searching for it would report the first hole as a player. On
    // this and any other miss team and slot are 0, which also names a real slot; only the return
    // value tells them apart.
    if (id == NVRAM_EMPTY) return 0;
    for (int32_t i = 0; i < count; ++i)
        for (int32_t s = 0; s < NVRAM_SLOTS; ++s) {
            if (Nvram->rosters[teams[i]][s] == id) {
                *team = uint8_t(teams[i]);
                *slot = uint8_t(s);
                return 1;
            }
        }
    return 0;
}
// Teams 30 and 31 are left out, so looking up a player seen there gives the other team he stands
// on. ROSTER_DescribePlayer relies on this.
constexpr int32_t SearchTeams[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                   17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 32, 33, 34, 35};
constexpr int32_t ExtraTeams[] = {30, 31};
constexpr int32_t PoolTeam[] = {NVRAM_POOL};

// Gives 0 for a player found nowhere, the same answer as for one on team 0.
int32_t findteam(int32_t id) {
    uint8_t team, slot;
    ROSTER_FindPlayer(id, &team, &slot);
    return team;
}

// An empty slot leaves the zeroed card untouched, so callers that count positions skip empty slots
// first.
int32_t position(int32_t team, int32_t slot) {
    PlayerCard card = {};
    ROSTER_DescribePlayer(team, slot, &card);
    return int32_t(PLAYERDB_CardField(&card, 9));
}

// The base-rating cell of a slot, or null.
uint8_t *baserating(int32_t team, int32_t slot) {
    if (!goodslot(team, slot)) return nullptr;
    if (team < 30) return &Nvram->baseratings[team][slot];
    // The pool is keyed by the player's created index, not his slot, so his rating stays with him
    // when he changes slots there. This test must come before the table below, which has entries
    // for teams 30..34 only.
    if (team == NVRAM_POOL) {
        int32_t index = ROSTER_CreatedIndex(ROSTER_PlayerAt(team, slot));
        return index < 0 ? nullptr : &Nvram->baseratings[32][index];
    }
    // Teams 30 and 33 share row 30, teams 31 and 34 share row 31, and team 32 shares row 32 with
    // the pool; a write through one is seen through the other.
    static constexpr int32_t Rows[] = {30, 31, 32, 30, 31};   // teams 30..34
    return &Nvram->baseratings[Rows[team - 30]][slot];
}
}  // namespace

// ---- lookups ----

int32_t ROSTER_PlayerAt(int32_t team, int32_t slot) {
    if (!goodslot(team, slot)) return NVRAM_EMPTY;
    int32_t id = Nvram->rosters[team][slot];
    return NVRAM_ValidId(id) ? id : NVRAM_EMPTY;
}

void ROSTER_CopyTeam(int32_t team, int16_t *buffer) {
    // The buffer needs room for NVRAM_SLOTS entries; holes are copied as NVRAM_EMPTY, so positions
    // match the slots.
    for (int32_t s = 0; s < NVRAM_SLOTS; ++s) buffer[s] = int16_t(ROSTER_PlayerAt(team, s));
}

int32_t ROSTER_Count(int32_t team) {
    int32_t count = 0;
    for (int32_t s = 0; s < NVRAM_SLOTS; ++s) count += ROSTER_PlayerAt(team, s) != NVRAM_EMPTY;
    return count;
}

// One past the last occupied slot, holes included: players in slots 0, 1 and 5 give a span of 6
// but a ROSTER_Count of 3. Loops over a team's players need the span, since the count would stop
// short of slot 5.
int32_t ROSTER_SlotSpan(int32_t team) {
    for (int32_t s = NVRAM_SLOTS; s > 0; --s)
        if (ROSTER_PlayerAt(team, s - 1) != NVRAM_EMPTY) return s;
    return 0;
}

// Points at the live roster row, so writes through it skip the slot checks, the number fixing and
// the rosterschanged mark.
int16_t *ROSTER_CreatedPool() { return Nvram->rosters[NVRAM_POOL]; }

int32_t ROSTER_IsOnTeam(int32_t id, int32_t team) {
    // Without the test for an empty id, any team with a hole would match.
    if (!goodteam(team) || id == NVRAM_EMPTY) return 0;
    for (int32_t s = 0; s < NVRAM_SLOTS; ++s)
        if (Nvram->rosters[team][s] == id) return 1;
    return 0;
}

int32_t ROSTER_FindInPool(int32_t id, uint8_t *team, uint8_t *slot) { return find(id, PoolTeam, 1, team, slot); }
int32_t ROSTER_FindPlayerAll(int32_t id, uint8_t *team, uint8_t *slot) {
    return find(id, SearchTeams, int32_t(std::size(SearchTeams)), team, slot);
}
int32_t ROSTER_FindPlayer(int32_t id, uint8_t *team, uint8_t *slot) { return ROSTER_FindPlayerAll(id, team, slot); }
int32_t ROSTER_FindInExtraTeams(int32_t id, uint8_t *team, uint8_t *slot) {
    return find(id, ExtraTeams, 2, team, slot);
}

// Only database players are searched, and the lowest id wins when several share a photo. A miss
// sets id to 0, which is itself a player, so test the return value.
int32_t ROSTER_FindByPhotoId(int32_t *id, uint32_t photo) {
    for (int32_t i = 0; i < PLAYERDB_PLAYERS; ++i)
        if (PLAYERDB_PhotoId(i) == photo) {
            *id = i;
            return 1;
        }
    *id = 0;
    return 0;
}

// Gives the offset of the id itself, while ROSTER_CreatedSlot gives its place in the list. If the
// list starts with NVRAM_CREATEDFIRST + 2, this returns 2 for that id and ROSTER_CreatedSlot(2)
// returns 0.
int32_t ROSTER_CreatedIndex(int32_t id) {
    if (!NVRAM_IsCreatedId(id)) return -1;
    for (int16_t listed : Nvram->createdlist)
        if (listed == id) return id - NVRAM_CREATEDFIRST;
    return -1;
}

int32_t ROSTER_CreatedSlot(int32_t index) {
    if (index < 0 || index >= NVRAM_CREATED) return -1;
    for (int32_t k = 0; k < NVRAM_CREATED; ++k)
        if (Nvram->createdlist[k] == NVRAM_CREATEDFIRST + index) return k;
    return -1;
}

// The name is returned in place, not copied, so it changes when the stored name does. An unlisted
// index gives an empty string.
const char *ROSTER_CreatedName(int32_t index) {
    int32_t pos = ROSTER_CreatedSlot(index);
    if (pos < 0) return "";
    char *name = Nvram->creatednames[pos];
    name[sizeof Nvram->creatednames[pos] - 1] = 0;   // a loaded name may lack its end
    return name;
}

// ---- player views ----

void ROSTER_DescribePlayer(int32_t team, int32_t slot, PlayerCard *card) {
    int32_t id = ROSTER_PlayerAt(team, slot);
    // The card is left as it was for an empty slot, which is why callers pass a zeroed one.
    if (id == NVRAM_EMPTY) return;
    if (NVRAM_IsCreatedId(id)) {
        const PlayerCard *stored = createdcard(id);
        *card = stored ? *stored : PlayerCard{};
        PLAYERDB_SetCardField(card, 26, uint32_t(findteam(id)));
    } else {
        PLAYERDB_CardOf(id, card);
        // A player viewed through team 30 or 31 is shown with the team found by the search, not
        // the one he is viewed on.
        PLAYERDB_SetCardField(card, 26, uint32_t(team == 30 || team == 31 ? findteam(id) : team));
    }
    // A stored -1 means he wears the number on his own card; anything else replaces it, cut to 7
    // bits.
    if (Nvram->numbers[id] != -1) PLAYERDB_SetCardField(card, 6, uint32_t(Nvram->numbers[id]) & 0x7F);
}

void ROSTER_PitchingCard(int32_t team, int32_t slot, PitchingCard *card) {
    int32_t id = ROSTER_PlayerAt(team, slot);
    if (id == NVRAM_EMPTY) return;
    if (NVRAM_IsCreatedId(id)) {
        const PitchingCard *stored = createdpitching(id);
        *card = stored ? *stored : PitchingCard{};
    } else {
        PLAYERDB_PitchingCardOf(id, card);
    }
}

// Call this after ROSTER_DescribePlayer, which replaces a created player's whole card and would
// overwrite the two fields set here. They live apart from the cards because they are kept for each
// id, built-in or created.
void ROSTER_LoadCardStatus(int32_t team, int32_t slot, PlayerCard *card) {
    int32_t id = ROSTER_PlayerAt(team, slot);
    if (id == NVRAM_EMPTY) return;
    PLAYERDB_SetCardField(card, 24, Nvram->field24[id] & 0x1FF);
    PLAYERDB_SetCardField(card, 25, Nvram->field25[id] & 0x3F);
}

void ROSTER_StoreCardStatus(int32_t team, int32_t slot, const PlayerCard *card) {
    int32_t id = ROSTER_PlayerAt(team, slot);
    if (id == NVRAM_EMPTY) return;
    Nvram->field24[id] = uint16_t(PLAYERDB_CardField(card, 24));
    Nvram->field25[id] = uint8_t(PLAYERDB_CardField(card, 25));
}

// A player without a pitcher index leaves the card's energy alone. Load it after
// ROSTER_PitchingCard, which can replace the whole card.
void ROSTER_LoadPitcherEnergy(int32_t team, int32_t slot, PitchingCard *card) {
    int32_t index = NVRAM_PitcherIndex(ROSTER_PlayerAt(team, slot));
    if (index >= 0) card->energy = Nvram->energy[index];
}

void ROSTER_StorePitcherEnergy(int32_t team, int32_t slot, const PitchingCard *card) {
    int32_t index = NVRAM_PitcherIndex(ROSTER_PlayerAt(team, slot));
    if (index >= 0) Nvram->energy[index] = card->energy;
}

uint32_t ROSTER_PhotoId(int32_t team, int32_t slot) { return PLAYERDB_PhotoId(ROSTER_PlayerAt(team, slot)); }

uint32_t ROSTER_PhotoAvailable(int32_t team, int32_t slot) {
    int32_t id = ROSTER_PlayerAt(team, slot);
    return id == NVRAM_EMPTY || NVRAM_IsCreatedId(id) ? 0 : PLAYERDB_PhotoFlag(id);
}

void ROSTER_NameById(int32_t id, char *buffer, uint32_t size) {
    // With no room even for the terminator, nothing may be written.
    if (size == 0) return;
    if (!NVRAM_IsCreatedId(id)) {
        PLAYERDB_Name(id, buffer, size);
        return;
    }
    buffer[0] = 0;
    // strncat adds its terminator after at most size - 1 characters, so a long name is cut to fit
    // and still ends properly.
    strncat(buffer, ROSTER_CreatedName(id - NVRAM_CREATEDFIRST), size - 1);
}

void ROSTER_PlayerName(int32_t team, int32_t slot, char *buffer, uint32_t size) {
    ROSTER_NameById(ROSTER_PlayerAt(team, slot), buffer, size);
}

// ---- season statistics ----

namespace {
// The record is always written, zeroed for an empty slot or a created player's last season.
// allrows matters only for lines built from the database; the current season's record is copied
// whole.
void batting(int32_t team, int32_t slot, BattingRecord *record, int32_t lastseason, int32_t allrows) {
    int32_t id = ROSTER_PlayerAt(team, slot);
    if (id == NVRAM_EMPTY || (lastseason && NVRAM_IsCreatedId(id)))
        *record = BattingRecord{};
    else if (!lastseason)
        *record = Nvram->batting[id];
    else
        PLAYERDB_BattingRecordOf(id, record, allrows);
}

void pitching(int32_t team, int32_t slot, PitchingRecord *record, int32_t lastseason, int32_t allrows) {
    int32_t id = ROSTER_PlayerAt(team, slot);
    // A negative index covers empty slots as well as players who have no pitching lines, and both
    // read as zeros.
    int32_t index = NVRAM_PitcherIndex(id);
    if (index < 0 || (lastseason && NVRAM_IsCreatedId(id)))
        *record = PitchingRecord{};
    else if (!lastseason)
        *record = Nvram->pitching[index];
    else
        PLAYERDB_PitchingRecordOf(id, record, allrows);
}
}  // namespace

void ROSTER_BattingSplits(int32_t team, int32_t slot, BattingRecord *record, int32_t lastseason) {
    batting(team, slot, record, lastseason, 1);
}
void ROSTER_BattingTotals(int32_t team, int32_t slot, BattingRecord *record, int32_t lastseason) {
    batting(team, slot, record, lastseason, 0);
}
void ROSTER_StoreBatting(int32_t team, int32_t slot, const BattingRecord *record) {
    int32_t id = ROSTER_PlayerAt(team, slot);
    if (id != NVRAM_EMPTY) Nvram->batting[id] = *record;
}
void ROSTER_PitchingSplits(int32_t team, int32_t slot, PitchingRecord *record, int32_t lastseason) {
    pitching(team, slot, record, lastseason, 1);
}
void ROSTER_PitchingTotals(int32_t team, int32_t slot, PitchingRecord *record, int32_t lastseason) {
    pitching(team, slot, record, lastseason, 0);
}
void ROSTER_StorePitching(int32_t team, int32_t slot, const PitchingRecord *record) {
    int32_t index = NVRAM_PitcherIndex(ROSTER_PlayerAt(team, slot));
    if (index >= 0) Nvram->pitching[index] = *record;
}

// ---- numbers, moves and limits ----

int32_t ROSTER_Number(int32_t team, int32_t slot) {
    PlayerCard card = {};
    ROSTER_DescribePlayer(team, slot, &card);
    return int32_t(PLAYERDB_CardField(&card, 6));
}

// The number on the player's own card, without the override that ROSTER_Number applies.
// ROSTER_FixNumber needs both: this one as its first choice and the worn ones to find clashes.
int32_t ROSTER_OwnNumber(int32_t team, int32_t slot) {
    int32_t id = ROSTER_PlayerAt(team, slot);
    if (id == NVRAM_EMPTY) return 0;
    PlayerCard card = {};
    if (NVRAM_IsCreatedId(id)) {
        if (const PlayerCard *stored = createdcard(id)) card = *stored;
    } else {
        PLAYERDB_CardOf(id, &card);
    }
    return int32_t(PLAYERDB_CardField(&card, 6));
}

int32_t ROSTER_NumberFree(int32_t team, int32_t slot, int32_t number) {
    for (int32_t s = 0; s < NVRAM_SLOTS; ++s)
        if (s != slot && ROSTER_PlayerAt(team, s) != NVRAM_EMPTY && ROSTER_Number(team, s) == number) return 0;
    return 1;
}

void ROSTER_FixNumber(int32_t team, int32_t slot) {
    int32_t id = ROSTER_PlayerAt(team, slot);
    if (id == NVRAM_EMPTY) return;
    // Starts from his own number rather than the one he wears now, so a player who once had to
    // change gets his own back when it is free. The search climbs and wraps after 98: an own
    // number of 97, with 97 and 98 taken, becomes 0.
    int32_t own = ROSTER_OwnNumber(team, slot), n = own;
    // Numbers 0..98 outnumber a roster, so a free one turns up within 99 steps.
    for (int32_t tries = 0; tries < 99 && !ROSTER_NumberFree(team, slot, n); ++tries) n = n >= 98 ? 0 : n + 1;
    // Storing -1 for his own number keeps the override cell meaning "no change".
    Nvram->numbers[id] = int8_t(n == own ? -1 : n);
}

void ROSTER_FixAllNumbers(int32_t team) {
    // When two teammates share an own number and wear it, the lower slot is fixed first and gives
    // way; the later one then finds the number free and keeps it.
    for (int32_t s = 0; s < NVRAM_SLOTS; ++s) ROSTER_FixNumber(team, s);
}

void ROSTER_SwapPlayers(int32_t teama, int32_t slota, int32_t teamb, int32_t slotb) {
    if (!goodslot(teama, slota) || !goodslot(teamb, slotb)) return;
    // Either cell may be empty, so this also moves a player into a hole. Both cells change before
    // any number is fixed, because each check looks at the team as it now stands.
    std::swap(Nvram->rosters[teama][slota], Nvram->rosters[teamb][slotb]);
    ROSTER_FixNumber(teama, slota);
    ROSTER_FixNumber(teamb, slotb);
    GameSetupBlock.rosterschanged = 1;
}

int32_t ROSTER_TradeValid(int32_t teama, int32_t a1, int32_t a2, int32_t a3, int32_t teamb, int32_t b1, int32_t b2,
                          int32_t b3) {
    const int32_t as[3] = {a1, a2, a3}, bs[3] = {b1, b2, b3};
    int32_t na = 0, nb = 0;
    while (na < 3 && as[na] >= 0) ++na;
    while (nb < 3 && bs[nb] >= 0) ++nb;
    // Each list ends at its first negative slot, and both sides must give the same number of
    // players, one to three.
    if (na != nb || na < 1 || !goodteam(teama) || !goodteam(teamb)) return 0;
    int32_t counts[2][9] = {};
    const int32_t teams[2] = {teama, teamb};
    for (int32_t side = 0; side < 2; ++side) {
        int32_t team = teams[side];
        // Teams from 33 up have no pitcher limits: a start of 10 can shift by at most 3, to 7..13,
        // which always passes the final test.
        if (team >= 33) {
            for (int32_t &c : counts[side]) c = 10;
            continue;
        }
        for (int32_t s = 0; s < NVRAM_SLOTS; ++s) {
            if (ROSTER_PlayerAt(team, s) == NVRAM_EMPTY) continue;
            int32_t p = position(team, s);
            if (p < 9) ++counts[side][p];
        }
    }
    // Applies the trade to the counts only; no roster changes. A team with 6 pitchers that gives
    // one for a fielder drops to 5 and the trade is refused.
    for (int32_t k = 0; k < na; ++k) {
        int32_t pa = position(teama, as[k]), pb = position(teamb, bs[k]);
        if (pa < 9) --counts[0][pa], ++counts[1][pa];
        if (pb < 9) --counts[1][pb], ++counts[0][pb];
    }
    // Only position 1, the pitchers, is limited, to 6..15 on each side after the trade.
    for (auto &c : counts)
        if (c[1] < 6 || c[1] > 15) return 0;
    return 1;
}

int32_t ROSTER_CountPitchers(int32_t team) {
    int32_t pitchers = 0;
    for (int32_t s = 0; s < NVRAM_SLOTS; ++s)
        if (ROSTER_PlayerAt(team, s) != NVRAM_EMPTY && position(team, s) == 1) ++pitchers;
    return pitchers;
}

// Uses the same minimum of 6 as ROSTER_TradeValid, and the function below the same maximum of 15;
// change them together.
int32_t ROSTER_PitchersAboveMinimum(int32_t team) {
    int32_t n = ROSTER_CountPitchers(team) - 6;
    return n > 0 ? n : 0;
}

int32_t ROSTER_PitchersBelowMaximum(int32_t team) {
    int32_t n = 15 - ROSTER_CountPitchers(team);
    return n > 0 ? n : 0;
}

void ROSTER_BuiltInTeams() {
    for (int32_t t = 0; t < PLAYERDB_ROSTERS; ++t) {
        int32_t count = PLAYERDB_RosterCount(t);
        // Slots past the built-in count are emptied too, so no earlier player is left behind.
        for (int32_t s = 0; s < NVRAM_SLOTS; ++s)
            Nvram->rosters[t][s] = int16_t(s < count ? PLAYERDB_RosterEntry(t, s) : NVRAM_EMPTY);
    }
}

void ROSTER_ResetToBuiltIn() {
    PLAYERDB_ResetAllStarPositions();
    // Bytes of 0xFF read as -1, which gives each player his own number back.
    memset(Nvram->numbers, 0xFF, sizeof Nvram->numbers);
    ROSTER_BuiltInTeams();
    int16_t *pool = Nvram->rosters[NVRAM_POOL];
    for (int32_t s = 0; s < NVRAM_SLOTS && pool[s] != NVRAM_EMPTY; ++s) pool[s] = Nvram->createdlist[s];
    GameSetupBlock.rosterschanged = 0;
}

// Clears what is stored under the id but leaves his roster cell and his created-list entry. Call
// it while he still has both: the base rating is found through his slot and, in the pool, through
// the list.
void ROSTER_DeleteCreated(int32_t id) {
    if (!NVRAM_IsCreatedId(id)) return;
    int32_t k = id - NVRAM_CREATEDFIRST;
    NVRAM &nv = *Nvram;
    nv.field24[id] = 0;
    nv.field25[id] = 0;
    nv.batting[id] = BattingRecord{};
    // Created players' pitching lines and energies follow the NVRAM_PITCHERS built-in ones, so k =
    // 2 uses entry NVRAM_PITCHERS + 2.
    nv.pitching[NVRAM_PITCHERS + k] = PitchingRecord{};
    nv.energy[NVRAM_PITCHERS + k] = 0;
    // Only a player who stands somewhere has a base rating to clear; a miss
    // must not clear team 0, slot 0's.
    uint8_t team, slot;
    if (ROSTER_FindPlayerAll(id, &team, &slot))
        if (uint8_t *rating = baserating(team, slot)) *rating = 0;
    // Six words of each entry are compared with the id; a match is replaced by the deleted mark,
    // so the log no longer points at an id without its player.
    for (TransactionEntry &e : nv.transactions)
        for (int32_t w : {1, 2, 3, 5, 6, 7})
            if (e.w[w] == id) e.w[w] = TRANSACTION_DELETED;
}

// ---- team values, flags and base ratings ----

int32_t ROSTER_TeamValue(int32_t team) { return goodteam(team) ? Nvram->teamvalues[team] : 0; }
void ROSTER_SetTeamValue(int32_t team, int32_t value) {
    if (goodteam(team)) Nvram->teamvalues[team] = int16_t(value);
}
int32_t ROSTER_TeamFlag(int32_t team) { return team >= 0 && team < 30 ? Nvram->teamflags[team] : 0; }
void ROSTER_SetTeamFlag(int32_t team) {
    if (team >= 0 && team < 30) Nvram->teamflags[team] = 1;
}
void ROSTER_ClearTeamFlags() { memset(Nvram->teamflags, 0, sizeof Nvram->teamflags); }

// A slot with no cell gives 0, the same as a cleared rating.
int32_t ROSTER_BaseRating(int32_t team, int32_t slot) {
    const uint8_t *rating = baserating(team, slot);
    return rating ? *rating : 0;
}

void ROSTER_SetBaseRating(int32_t team, int32_t slot, int32_t value) {
    if (uint8_t *rating = baserating(team, slot)) *rating = uint8_t(value);
}

void ROSTER_CandidateRemove(CandidateList *list, int32_t team, int32_t slot) {
    // Limits the count to the arrays' size, so a larger stored count cannot take the loops past
    // their ends.
    int32_t count = list->count < CANDIDATE_MAX ? list->count : CANDIDATE_MAX;
    for (int32_t i = 0; i < count; ++i) {
        if (list->team[i] != team || list->slot[i] != slot) continue;
        // Closes the gap in all three arrays together, so that each rating stays with its player
        // and the order holds. Removing entry 1 of 4 moves entries 2 and 3 down, clears entry 3
        // and leaves a count of 3.
        for (int32_t j = i; j + 1 < count; ++j) {
            list->team[j] = list->team[j + 1];
            list->slot[j] = list->slot[j + 1];
            list->rating[j] = list->rating[j + 1];
        }
        list->team[count - 1] = list->slot[count - 1] = list->rating[count - 1] = 0;
        list->count = count - 1;
        return;
    }
}
