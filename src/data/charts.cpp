/*
 * Keeps the lineup charts and pitching rotations stored for the teams in Nvram, and a working copy
 * for each of two sides in ExpandedCharts. ROSTER_ExpandChart loads a side's copy first;
 * ROSTER_VaryCpuChart and ROSTER_FillChart then change the lineup in that copy, and the batting
 * order and positions are read from it. Setters write to the stored data, and checking a rotation
 * may rewrite it as well. The All-Star functions derive a roster, charts and a rotation from a
 * list of player ids.
 */
#include "data/charts.h"

#include <cstring>

#include "cmn/random.h"
#include "data/ratings.h"
#include "data/roster.h"

ExpandedChart ExpandedCharts[2];

namespace {

constexpr int32_t ROTATION_MAX = 5;

LineupChart *chart(int32_t team, int32_t withdh) {
    if (team < 0 || team >= NVRAM_CHARTTEAMS) return nullptr;
    return withdh ? &Nvram->dhcharts[team] : &Nvram->charts[team];
}

bool goodteam(int32_t team) { return team >= 0 && team < NVRAM_CHARTTEAMS; }

// Limits the stored count on reading as ROSTER_SetRotation does on writing, so loops stay within
// the team's own five entries.
int32_t rotationcount(int32_t team) {
    int32_t n = ROTATION_Count(Nvram->rotationcontrol[team]);
    return n < ROTATION_MAX ? n : ROTATION_MAX;
}

// Field 9 of the card is the position, 1 for a pitcher.
int32_t position(int32_t team, int32_t slot) {
    PlayerCard card = {};
    ROSTER_DescribePlayer(team, slot, &card);
    return int32_t(PLAYERDB_CardField(&card, 9));
}

int32_t pitchingrole(int32_t team, int32_t slot) {
    PitchingCard card = {};
    ROSTER_PitchingCard(team, slot, &card);
    return int32_t(PLAYERDB_PitchCardField(&card, 62));
}

// The id bits an entry stores for an id: a player's, else those of the
// empty entry, so the area never holds an id that no save check accepts.
int32_t chartid(int32_t id) {
    int32_t bits = id & 0x3FF;
    return CHART_GoodId(bits) ? bits : CHART_EMPTYID;
}

ExpandedChart *side(int32_t s) { return s == 0 || s == 1 ? &ExpandedCharts[s] : nullptr; }

// A player is described where he plays: an All-Star at his own team's slot
// for his card, at the All-Star slot for the position he plays there.
int32_t ownposition(int32_t id) {
    uint8_t t, s;
    if (!ROSTER_FindPlayer(id, &t, &s)) return -1;
    return position(t, s);
}

}  // namespace

// Answers ten zeros for a team that has no chart.
void ROSTER_GetChartIds(int32_t team, int32_t *ids, int32_t withdh) {
    const LineupChart *c = chart(team, withdh);
    for (int32_t i = 0; i < 10; ++i) ids[i] = c ? CHART_Player(c->entry[i]) : 0;
}

void ROSTER_GetChartCodes(int32_t team, uint8_t *codes, int32_t withdh) {
    const LineupChart *c = chart(team, withdh);
    for (int32_t i = 0; i < 10; ++i) codes[i] = c ? uint8_t(CHART_Code(c->entry[i])) : 0;
}

void ROSTER_SetChart(int32_t team, const int32_t *ids, const uint8_t *codes, int32_t withdh) {
    if (LineupChart *c = chart(team, withdh))
        for (int32_t i = 0; i < 10; ++i) c->entry[i] = CHART_Entry(chartid(ids[i]), codes[i]);
}

// Replaces the players but keeps each entry's stored code, where ROSTER_SetChart writes both.
void ROSTER_SetChartIds(const int16_t *ids, int32_t team, int32_t withdh) {
    if (LineupChart *c = chart(team, withdh))
        for (int32_t i = 0; i < 10; ++i) c->entry[i] = CHART_Entry(chartid(ids[i]), CHART_Code(c->entry[i]));
}

// An unknown side or team leaves the copy as it was. Rotation entries past the count keep what
// they held before, so readers have to go by rotationcount.
void ROSTER_ExpandChart(int32_t s, int32_t team, int32_t withdh) {
    ExpandedChart *e = side(s);
    const LineupChart *c = chart(team, withdh);
    if (!e || !c) return;
    for (int32_t i = 0; i < 10; ++i) {
        e->ids[i] = int16_t(CHART_Player(c->entry[i]));
        e->codes[i] = int16_t(CHART_Code(c->entry[i]));
    }
    int32_t n = rotationcount(team);
    e->rotationcount = int16_t(n);
    e->rotationindex = int16_t(ROTATION_Index(Nvram->rotationcontrol[team]));
    for (int32_t i = 0; i < n; ++i) e->rotation[i] = Nvram->rotations[team][i];
}

void ROSTER_ChartBattingOrder(int32_t s, int32_t *ids) {
    const ExpandedChart *e = side(s);
    for (int32_t i = 0; i < 10; ++i) ids[i] = e ? e->ids[i] : 0;
}

void ROSTER_ChartPositions(int32_t s, uint8_t *positions) {
    const ExpandedChart *e = side(s);
    for (int32_t i = 0; i < 9; ++i) positions[i] = e ? uint8_t(e->codes[i]) : 0;
    // The tenth place is position 1, the pitcher's, whatever the codes hold, and for an unknown
    // side too.
    positions[9] = 1;
}

void ROSTER_GetRotation(int32_t team, int32_t *ids, int32_t *count) {
    *count = 0;
    if (!goodteam(team)) return;
    *count = rotationcount(team);
    for (int32_t i = 0; i < *count; ++i) ids[i] = Nvram->rotations[team][i];
}

void ROSTER_SetRotation(int32_t team, const int32_t *ids, int32_t count) {
    if (!goodteam(team)) return;
    // Past five the count would name entries that belong to the next team.
    int32_t n = count & 0xF;
    if (n > ROTATION_MAX) n = ROTATION_MAX;
    uint16_t &control = Nvram->rotationcontrol[team];
    // The count is the low 4 bits of the control word, and the rest is kept: 0x0023 with a count
    // of 4 becomes 0x0024. Only 4 bits of the argument are used, so 7 is cut to 5 but 16 becomes
    // 0.
    control = uint16_t((control & ~0xFu) | uint32_t(n));
    for (int32_t i = 0; i < n; ++i)
        Nvram->rotations[team][i] = NVRAM_ValidId(ids[i]) ? uint16_t(ids[i]) : ROTATION_EMPTY;
}

void ROSTER_SetRotationFive(const int32_t *ids, int32_t team) { ROSTER_SetRotation(team, ids, ROTATION_MAX); }

int32_t ROSTER_InRotation(int32_t team, int32_t id) {
    if (!goodteam(team)) return 0;
    for (int32_t i = 0; i < rotationcount(team); ++i)
        if (Nvram->rotations[team][i] == id) return 1;
    return 0;
}

int32_t ROSTER_SlotInRotation(int32_t team, int32_t slot) {
    int32_t id = ROSTER_PlayerAt(team, slot);
    return id >= 0 ? ROSTER_InRotation(team, id) : 0;
}

// Both scan every slot and skip the empty ones: ROSTER_Count counts the
// filled slots, so with a hole the first that many slots would miss the last
// players and take the hole for one.
int32_t ROSTER_PickRotationPitcher(int32_t team) {
    if (!goodteam(team)) return -1;
    for (int32_t s = 0; s < NVRAM_SLOTS; ++s) {
        int32_t id = ROSTER_PlayerAt(team, s);
        // Takes the first free pitcher in slot order, without comparing ratings.
        if (id >= 0 && position(team, s) == 1 && !ROSTER_InRotation(team, id)) return id;
    }
    return -1;
}

void ROSTER_ValidateRotation(int32_t team) {
    if (!goodteam(team)) return;
    for (int32_t i = 0; i < rotationcount(team); ++i) {
        uint16_t &entry = Nvram->rotations[team][i];
        if (entry != ROTATION_EMPTY && ROSTER_IsOnTeam(entry, team)) continue;
        // A pitcher who left keeps no place: the entry waits empty for the
        // next pitcher who is free rather than start for another team.
        int32_t id = ROSTER_PickRotationPitcher(team);
        // Stored at once, so the search for the next entry finds him in the rotation and does not
        // give him a second turn.
        entry = id >= 0 ? uint16_t(id) : ROTATION_EMPTY;
    }
}

// Repairs the stored rotation before reading it, so merely asking can change Nvram. Answers -1
// when the index lies past the count or the entry is still empty.
int32_t ROSTER_StartingPitcher(int32_t team) {
    if (!goodteam(team)) return -1;
    ROSTER_ValidateRotation(team);
    int32_t index = ROTATION_Index(Nvram->rotationcontrol[team]);
    if (index >= rotationcount(team) || Nvram->rotations[team][index] == ROTATION_EMPTY) return -1;
    return Nvram->rotations[team][index];
}

void ROSTER_AdvanceRotation(int32_t team) {
    if (!goodteam(team)) return;
    int32_t n = rotationcount(team), index = ROTATION_Index(Nvram->rotationcontrol[team]);
    if (index >= n) return;
    uint16_t *r = Nvram->rotations[team];
    // The index stays and the entries move: at index 0, 10 11 12 13 14 becomes 11 12 13 14 10,
    // which puts the next pitcher at the index. Entries before the index keep their places.
    uint16_t moved = r[index];
    memmove(&r[index], &r[index + 1], sizeof(uint16_t) * uint32_t(n - 1 - index));
    r[n - 1] = moved;
}

// Changes only entries 0 to 8, and no codes: a newcomer takes over the code of the player he
// replaces.
void ROSTER_VaryCpuChart(int32_t s, int32_t team) {
    ExpandedChart *e = side(s);
    if (!e || !goodteam(team)) return;
    const int32_t n = NVRAM_SLOTS;
    bool used[NVRAM_SLOTS] = {};
    int32_t pos[NVRAM_SLOTS], ids[NVRAM_SLOTS];
    int32_t rotation = e->rotationcount < 0 ? 0 : e->rotationcount > ROTATION_MAX ? ROTATION_MAX : e->rotationcount;
    for (int32_t k = 0; k < n; ++k) {
        ids[k] = ROSTER_PlayerAt(team, k);
        // A hole in the roster is nobody: never a candidate.
        used[k] = ids[k] == NVRAM_EMPTY;
        pos[k] = used[k] ? -1 : position(team, k);
        for (int32_t i = 0; i < 10; ++i) used[k] |= e->ids[i] == ids[k];
        for (int32_t i = 0; i < rotation; ++i) used[k] |= e->rotation[i] == ids[k];
    }
    for (int32_t i = 0; i < 9; ++i) {
        int32_t candidates[NVRAM_SLOTS], count = 0;
        for (int32_t k = 0; k < n; ++k) {
            if (used[k] || pos[k] != i || ids[k] == e->ids[i]) continue;
            // The pitcher's place tests the stored rotation besides the side's copy, and accepts
            // pitching roles 1 and 2 only.
            if (i == 1 && (ROSTER_InRotation(team, ids[k]) || (pitchingrole(team, k) != 1 && pitchingrole(team, k) != 2)))
                continue;
            candidates[count++] = k;
        }
        // One chance in 2 for the pitcher's place, one in 7 for the others. The number is drawn
        // before count is looked at, so a place without candidates uses one as well.
        if (getrandom() % (i == 1 ? 2u : 7u) != 0) continue;
        // With nobody of the exact position, an unused player from the same part of the field will
        // do: for place 4, positions 2 to 5. Places 0 and 1 get no such second search.
        if (count == 0 && i >= 2) {
            int32_t low = i <= 5 ? 2 : 6, high = i <= 5 ? 5 : 9;
            for (int32_t k = 0; k < n; ++k)
                if (!used[k] && pos[k] >= low && pos[k] <= high) candidates[count++] = k;
        }
        if (count == 0) continue;
        int32_t k = candidates[getrandom() % uint32_t(count)];
        e->ids[i] = int16_t(ids[k]);
        // The player replaced stays marked too, so he cannot come back at a later place.
        used[k] = true;
    }
}

namespace {
// How well a card position fits a chart place: 0 the place's own position,
// 1 the same part of the field (infield 2..5, outfield and designated hitter
// 6..9), 2 any other hitter; -1 unfit (only a pitcher pitches, and he only).
int32_t fit(int32_t place, int32_t position) {
    // For place 3, position 3 gives 0, position 5 gives 1, position 7 gives 2 and position 1 gives
    // -1.
    if ((place == 1) != (position == 1)) return -1;
    if (position == place) return 0;
    bool infield = place >= 2 && place <= 5, outfield = place >= 6;
    if ((infield && position >= 2 && position <= 5) || (outfield && position >= 6 && position <= 9)) return 1;
    return 2;
}
}  // namespace

// Keeps the entries that name a player of this team and fills the others in place order, each
// player being used once.
void ROSTER_FillChart(int32_t s, int32_t team) {
    ExpandedChart *e = side(s);
    if (!e || !goodteam(team)) return;
    int32_t slotof[10];
    bool used[NVRAM_SLOTS] = {};
    for (int32_t i = 0; i < 10; ++i) {
        slotof[i] = -1;
        // Negative ids are not searched for, so they leave the place open, as does an id that is
        // not on the team.
        for (int32_t k = 0; k < NVRAM_SLOTS && e->ids[i] >= 0; ++k)
            if (ROSTER_PlayerAt(team, k) == e->ids[i]) slotof[i] = k;
        // A player named twice plays once: the later place is open.
        if (slotof[i] >= 0 && used[slotof[i]]) slotof[i] = -1;
        if (slotof[i] >= 0) used[slotof[i]] = true;
    }
    // Asked once before the filling starts, as the call may rewrite the stored rotation.
    int32_t starter = ROSTER_StartingPitcher(team);
    for (int32_t i = 0; i < 10; ++i) {
        if (slotof[i] >= 0) continue;
        // Tier 3 is worse than any fit, so the first player who fits is taken. A lower tier, or a
        // higher rating in the same tier, then replaces him; on a full tie the lower slot stays.
        int32_t best = -1, besttier = 3, bestrating = -1;
        for (int32_t k = 0; k < NVRAM_SLOTS; ++k) {
            int32_t id = ROSTER_PlayerAt(team, k);
            if (id == NVRAM_EMPTY || used[k]) continue;
            int32_t tier = fit(i, position(team, k));
            if (tier < 0) continue;
            if (i == 1 && id == starter) tier = -1;   // the rotation's turn comes first
            int32_t rating = RATING_Player(team, k);
            if (tier < besttier || (tier == besttier && rating > bestrating)) best = k, besttier = tier, bestrating = rating;
        }
        if (best < 0) continue;   // nobody left: the place stays empty
        used[best] = true;
        e->ids[i] = int16_t(ROSTER_PlayerAt(team, best));
    }
}

void ROSTER_SetAllStarRoster(const int32_t *ids, int32_t team) {
    if (team != 30 && team != 31) return;
    for (int32_t i = 0; i < NVRAM_SLOTS; ++i) Nvram->rosters[team][i] = int16_t(ids[i]);
    for (int32_t i = 0; i < NVRAM_SLOTS; ++i) {
        // A player found on no team is given position 0.
        int32_t p = ownposition(ids[i]);
        AllStarPositions[team - 30][i] = uint16_t(p < 0 ? 0 : p);
    }
    for (int32_t i = 0; i < NVRAM_SLOTS; ++i) ROSTER_FixNumber(team, i);
    GameSetupBlock.rosterschanged = 1;
}

void ROSTER_SetAllStarCharts(const int32_t *ids, int32_t team) {
    int32_t positions[NVRAM_SLOTS];
    uint8_t teams[NVRAM_SLOTS], slots[NVRAM_SLOTS];
    for (int32_t i = 0; i < NVRAM_SLOTS; ++i) {
        positions[i] = ROSTER_FindInExtraTeams(ids[i], &teams[i], &slots[i]) ? position(teams[i], slots[i]) : -1;
    }
    // An entry no listed player plays keeps its stored id.
    int32_t stored[10];
    ROSTER_GetChartIds(team, stored, 0);
    int16_t entries[10];
    bool taken[NVRAM_SLOTS] = {};
    for (int32_t p = 0; p < 10; ++p) {
        entries[p] = int16_t(stored[p]);
        // The first listed player of a position gets its entry; a later hitter of that position
        // remains a candidate for entry 9.
        for (int32_t i = 0; i < NVRAM_SLOTS; ++i)
            if (positions[i] == p) {
                entries[p] = int16_t(ids[i]);
                taken[i] = true;
                break;
            }
    }
    int32_t best = -1, bestrating = 0;
    for (int32_t i = 0; i < NVRAM_SLOTS; ++i) {
        bool inchart = taken[i];
        // An entry nobody filled may name a listed player by its stored id, so taken alone is not
        // enough.
        for (int32_t p = 0; p < 10; ++p) inchart |= entries[p] == ids[i];
        if (inchart || positions[i] == 1 || positions[i] < 0) continue;
        int32_t r = RATING_Player(teams[i], slots[i]);
        // Starting from 0, a player rated 0 is never chosen, and the first of equals stays.
        if (r > bestrating) {
            bestrating = r;
            best = i;
        }
    }
    if (best >= 0) entries[9] = int16_t(ids[best]);
    ROSTER_SetChartIds(entries, team, 0);
    // Both charts get the same ten ids, each keeping its own codes. Entries nobody filled carry
    // the id of the chart read with withdh 0 into both.
    ROSTER_SetChartIds(entries, team, 1);
}

// Takes the first five listed players with position 1 and pitching role 1, in list order; with
// fewer, the stored count is shorter.
void ROSTER_SetAllStarRotation(const int32_t *ids, int32_t team) {
    int32_t rotation[ROTATION_MAX], n = 0;
    for (int32_t i = 0; i < NVRAM_SLOTS && n < ROTATION_MAX; ++i) {
        uint8_t t, s;
        if (!ROSTER_FindPlayer(ids[i], &t, &s) || position(t, s) != 1 || pitchingrole(t, s) != 1) continue;
        rotation[n++] = ids[i];
    }
    ROSTER_SetRotation(team, rotation, n);
}
