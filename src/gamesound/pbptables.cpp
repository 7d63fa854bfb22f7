/*
 * Turns the phrase source into weighted ranges at start-up and picks clips from them. build fills
 * Ranges, Histories and Groups once; PBP_PickGroup then draws through PBP_PickWeighted, which
 * updates the group's history, and PBP_SayGroup passes the group's base plus the pick to PBPC_Say.
 * Remarks tied to a player or ballpark go another way: the key gives a block start and a draw adds
 * an offset within the block. The player and score helpers map ids, positions and runs to clip
 * numbers.
 */
#include "gamesound/pbptables.h"

#include "audio/gamesound.h"
#include "ballgame/actors.h"
#include "ballgame/gamestate.h"
#include "cmn/random.h"
#include "data/playerdb.h"
#include "gamesound/pbp.h"
#include "gamesound/pbpentries.h"

namespace {

// Opens a new range by the same test as build, so Ranges has room for every one; the two tests
// must change together.
constexpr int32_t rangecount() {
    int32_t n = 0;
    for (int32_t g = 0; g < PG_COUNT; ++g)
        if (PbpSource[g].history >= 0)
            for (int32_t v = 0; v < PbpSource[g].count; ++v)
                if (v == 0 || PBP_Weight(g, v) != PBP_Weight(g, v - 1)) ++n;
    return n;
}
constexpr int32_t historybytes() {
    int32_t n = 0;
    for (int32_t g = 0; g < PG_COUNT; ++g)
        if (PbpSource[g].history > 0) n += 1 + PbpSource[g].history;
    return n;
}
static_assert(PBP_ClipEnd() < 32768, "clip ids are 16-bit");

PhraseRange Ranges[rangecount() + 1];
int8_t Histories[historybytes() + 1];
PbpGroupTable Groups[PG_COUNT];
uint8_t Recent[5] = {0xff, 0xff, 0xff, 0xff, 0xff};
int32_t RecentAt;

bool build() {
    int32_t r = 0, h = 0;
    for (int32_t g = 0; g < PG_COUNT; ++g) {
        const PbpSourceGroup &s = PbpSource[g];
        PbpGroupTable &t = Groups[g];
        t = PbpGroupTable{Ranges + r, 0, 0, s.history > 0 ? s.history : 0, nullptr};
        // A negative history leaves the group without ranges, so PBP_PickGroup returns 0 for it;
        // zero gives ranges but no memory of past picks.
        if (s.history < 0) continue;
        for (int32_t v = 0; v < s.count; ++v) {
            int32_t w = PBP_Weight(g, v);
            // Weights 2, 2, 5 become range 0..1 at weight 2 and range 2..2 at weight 5, total 9.
            // Bounds are int8_t, so a group can hold at most 128 alternatives.
            if (v == 0 || w != PBP_Weight(g, v - 1))
                Ranges[r++] = PhraseRange{int8_t(v), int8_t(v), int8_t(w)}, ++t.nranges;
            else
                Ranges[r - 1].hi = int8_t(v);
            t.total += w;
        }
        if (s.history > 0) {
            t.recent = Histories + h;
            h += 1 + s.history;
        }
    }
    PBP_ResetHistories();
    return true;
}
// False until build has run during static initialisation; up to then PBP_Group returns its empty
// table.
const bool Built = build();

int32_t span(const PhraseRange &r) { return (r.hi - r.lo + 1) * r.weight; }
bool inhistory(const int8_t *history, int32_t n, int32_t v) {
    for (int32_t k = 1; k <= n; ++k)
        if (history[k] == v) return true;
    return false;
}

}  // namespace

const PbpGroupTable &PBP_Group(int32_t group) {
    static const PbpGroupTable none{Ranges, 0, 0, 0, nullptr};
    return group >= 0 && group < PG_COUNT && Built ? Groups[group] : none;
}

int32_t PBP_HistoryBytes(int32_t group) {
    const PbpGroupTable &t = PBP_Group(group);
    return t.recent ? 1 + t.history : 0;
}

void PBP_ResetHistories() {
    for (int32_t g = 0; g < PG_COUNT; ++g)
        if (int8_t *h = Groups[g].recent) {
            h[0] = 0;
            for (int32_t k = 1; k <= Groups[g].history; ++k) h[k] = -1;
        }
    for (uint8_t &b : Recent) b = 0xff;
    RecentAt = 0;
    PBP_ResetSubHistories();
}

// No range count is passed: the walks stop once the spans add up to total, so total must equal the
// sum of the spans or they run off the table.
int32_t PBP_PickWeighted(const PhraseRange *ranges, int8_t *history, int32_t total, int32_t n) {
    if (total <= 0)
        return ranges ? ranges[0].lo : 0;
    if (!history || n <= 0) {
        uint32_t r = getrandom() % uint32_t(total);
        const PhraseRange *p = ranges;
        for (int32_t covered = 0; covered < total && r >= uint32_t(span(*p)); covered += span(*p), ++p)
            r -= uint32_t(span(*p));
        return p->weight > 0 ? p->lo + int32_t(r) / p->weight : p->lo;
    }
    int32_t available = 0, nranges = 0;
    for (int32_t covered = 0; covered < total; covered += span(ranges[nranges++])) {
        const PhraseRange &p = ranges[nranges];
        available += span(p);
        // Each remembered value takes its weight out of the draw. A remembered value is not picked
        // again, so none is stored, or subtracted, twice.
        for (int32_t k = 1; k <= n; ++k)
            if (history[k] >= p.lo && history[k] <= p.hi) available -= p.weight;
    }
    if (available > 0) {
        int32_t r = int32_t(getrandom() % uint32_t(available));
        for (int32_t i = 0; i < nranges; ++i)
            for (int32_t v = ranges[i].lo; v <= ranges[i].hi; ++v) {
                if (inhistory(history, n, v)) continue;
                r -= ranges[i].weight;
                if (r < 0) {
                    // The write position equals n only after the fallback below with n of 1; the
                    // test then drops a store that would land past the block.
                    if (history[0] + 1 <= n) history[history[0] + 1] = int8_t(v);
                    history[0] = int8_t((history[0] + 1) % n);
                    return v;
                }
            }
    }
    // Every alternative with weight is remembered, so the history is emptied and the first
    // alternative returned, without a draw, as its sole entry.
    for (int32_t k = 1; k <= n; ++k) history[k] = -1;
    history[1] = ranges[0].lo;
    history[0] = 1;
    return ranges[0].lo;
}

int32_t PBP_PickGroup(int32_t group) {
    const PbpGroupTable &t = PBP_Group(group);
    if (t.nranges == 0) return 0;
    return PBP_PickWeighted(t.ranges, t.recent, t.total, t.history);
}

void PBP_SayAlternative(int32_t group, int32_t v) {
    if (group < 0 || group >= PG_COUNT || v < 0 || v >= PbpSource[group].count) return;
    PBPC_Say(PBP_GroupBase(group) + v);
}

int32_t PBP_SayGroup(int32_t group) {
    int32_t v = PBP_PickGroup(group);
    PBP_SayAlternative(group, v);
    return v;
}

// Negative weights count as 0. With weights 1 and 3, a draw of 0 gives index 0 and 1..3 give index
// 1.
int32_t PBP_Choice(const int32_t *weights, int32_t n) {
    int32_t total = 0;
    for (int32_t i = 0; i < n; ++i) total += weights[i] > 0 ? weights[i] : 0;
    if (total <= 0) return 0;
    int32_t r = int32_t(getrandom() % uint32_t(total));
    for (int32_t i = 0; i < n; ++i) {
        r -= weights[i] > 0 ? weights[i] : 0;
        if (r < 0) return i;
    }
    return n - 1;
}

int32_t PBP_Chance(int32_t one, int32_t in) {
    int32_t w[2] = {in - one, one};
    return PBP_Choice(w, 2);
}

int32_t PBP_RandomAvoidRecent(int32_t n) {
    // With five or fewer values every one may be among the recent picks and
    // the search would never end.
    if (n < 6) return -1;
    int32_t c = SOUND_Rand() % n;
    for (int32_t k = 0; k < 5;) {
        if (Recent[k] == c) {
            // The new candidate has to be checked against the whole ring, hence k back to 0. With
            // 2 and 3 remembered, a draw of 2 moves on to 4.
            c = (c + 1) % n;
            k = 0;
        } else {
            ++k;
        }
    }
    Recent[RecentAt] = uint8_t(c);
    RecentAt = (RecentAt + 1) % 5;
    return c;
}

// The keyed tables. The player tables name built-in player ids; the two -1
// keys of the introductions match nobody but still move the blocks after
// them. The ballpark table gives each of the 28 open-air and domed parks a
// block of six remarks and ends at a negative key.
const PbpKey PbpPlayerRemarkKeys[] = {{12, 4, 0}, {140, 4, 0}, {377, 4, 0}, {0, 0, 0}};
const PbpKey PbpPlayerIntroKeys[] = {{-1, 3, 0}, {25, 3, 0}, {-1, 3, 0}, {410, 3, 0}, {0, 0, 0}};
const PbpParkKey PbpParkKeys[] = {
    {0, 6},  {1, 6},  {2, 6},  {3, 6},  {4, 6},  {5, 6},  {6, 6},  {7, 6},  {8, 6},  {9, 6},
    {10, 6}, {11, 6}, {12, 6}, {13, 6}, {14, 6}, {15, 6}, {16, 6}, {17, 6}, {18, 6}, {19, 6},
    {20, 6}, {21, 6}, {22, 6}, {23, 6}, {24, 6}, {25, 6}, {26, 6}, {27, 6}, {-1, 0}};

int32_t PBP_KeyedStart(const PbpKey *table, int32_t key, int32_t *count) {
    int32_t start = 0;
    for (const PbpKey *e = table; e->key != 0; ++e) {
        // The counts of the rows before add up to the start: 410 in the introduction table follows
        // three rows of 3, so its block is 9..11. A key of -1 is refused because filler rows carry
        // it.
        if (e->key == key && key != -1) {
            *count = e->count;
            return start;
        }
        start += e->count;
    }
    *count = 0;
    return -1;
}

int32_t PBP_PlayerRemarkIndex(int32_t id) {
    int32_t n = 0, start = PBP_KeyedStart(PbpPlayerRemarkKeys, id, &n);
    return start < 0 || n == 0 ? -1 : start + SOUND_Rand() % n;
}
int32_t PBP_PlayerIntroIndex(int32_t id) {
    int32_t n = 0, start = PBP_KeyedStart(PbpPlayerIntroKeys, id, &n);
    return start < 0 || n == 0 ? -1 : start + SOUND_Rand() % n;
}
// Park 27 follows 27 blocks of six, so its indices are 162..167. The ring remembers offsets within
// a block, not whole indices, so picks at one park also steer those at the next.
int32_t PBP_BallparkRemarkIndex(int32_t ballpark) {
    int32_t start = 0;
    for (const PbpParkKey *e = PbpParkKeys; e->key >= 0; ++e) {
        if (e->key == ballpark) {
            int32_t k = PBP_RandomAvoidRecent(e->count);
            return k < 0 ? -1 : start + k;
        }
        start += e->count;
    }
    return -1;
}

int32_t PBP_HasNameClip(int32_t id) { return id >= 1 && id <= 824 ? id : 0; }
int32_t PBP_HasNameClip4(int32_t id) { return id >= 1 && id <= 799 ? id : 0; }

// The lists lie ten clips apart from 7021, and Order swaps codes 0 with 1 and 6 with 8: list 2,
// code 6 gives 7021 + 10 + 8 = 7039.
int32_t PBP_PositionWord(int32_t list, int32_t code) {
    static const int8_t Order[10] = {1, 0, 2, 3, 4, 5, 8, 7, 6, 9};
    if (list < 1 || list > 3 || code < 0 || code > 9) return -1;
    return 7021 + 10 * (list - 1) + Order[code];
}

int32_t PBP_PlayerPositionCode(int32_t id) {
    const GameState &g = GameArea;
    for (int32_t side = 0; side < GAME_SIDES; ++side)
        for (int32_t slot = 0; slot < GAME_ROSTER; ++slot) {
            if (g.rosterids[side][slot] != id) continue;
            if (g.status.contest)
                return int32_t(PLAYERDB_CardField(&g.cards[side][slot], 9));
            for (int32_t k = 0; k < GAME_FIELDSLOTS; ++k) {
                const FieldActor &a = g.actors[side * GAME_FIELDSLOTS + k];
                if (ACTOR_Active(&a) && ACTOR_RosterSlot(&a) == slot) return a.position;
            }
            // On the roster but not on the field: ending the outer loop too leads to the batter's
            // position, or 0 when there is no batter.
            side = GAME_SIDES;
            break;
        }
    const FieldActor *batter = GAME_Actor(g.roles.batter);
    return batter ? batter->position : 0;
}

// Mode 0 draws 0, 1 or 2 evenly, so the position word comes one time in three; an id without a
// name clip gets it in any mode.
int32_t PBP_SayPlayer(int32_t id, int32_t mode) {
    if (mode == 0) {
        static const int32_t w[3] = {1, 1, 1};
        mode = PBP_Choice(w, 3);
    }
    if (PBP_HasNameClip(id) && mode != 0) {
        PBPC_Say(PBP_NAMESET[0] + id);
    } else if (int32_t word = PBP_PositionWord(1, PBP_PlayerPositionCode(id)); word >= 0) {
        PBPC_Say(word);
    }
    return 0;
}

int32_t PBP_SayPlayerName(int32_t id) {
    if (PBP_HasNameClip(id)) PBPC_Say(PBP_NAMESET[0] + id);
    return 0;
}

int32_t PBP_SayPlayerName4(int32_t id) {
    PBPC_Say(PBP_HasNameClip4(id) ? PBP_NAMESET[3] + id : PBP_NONAME4);
    return 0;
}

// Set 1 pairs PBP_NAMESET[2] with position list 3, any other set PBP_NAMESET[1] with list 2. Mode
// 0 leaves the position word one chance in five.
int32_t PBP_SayPlayerVariant(int32_t id, int32_t set, int32_t mode) {
    static const int32_t two[2] = {1, 1}, five[5] = {1, 1, 1, 1, 1};
    if (set == 0) set = 1 + PBP_Choice(two, 2);
    if (mode == 0) mode = PBP_Choice(five, 5);
    if (PBP_HasNameClip(id) && mode != 0) {
        PBPC_Say((set == 1 ? PBP_NAMESET[2] : PBP_NAMESET[1]) + id);
    } else if (int32_t word = PBP_PositionWord(set == 1 ? 3 : 2, PBP_PlayerPositionCode(id)); word >= 0) {
        PBPC_Say(word);
    }
    return 0;
}

int32_t PBP_ScoreClip(int32_t a, int32_t b) {
    int32_t hi = a > b ? a : b, lo = a > b ? b : a;
    if (hi == lo) return 3361 + (hi > 10 ? 11 : hi < 0 ? 0 : hi);
    if (hi > 10 || lo <= 0) return 0;
    // Each lower score from 1 to 9 owns a block with one clip per higher score up to 10: 2-1 gives
    // 3372 + 45 - 45 + 1 = 3373, and 10-9 gives 3372 + 45 - 1 + 1 = 3417.
    return 3372 + 45 - (10 - lo) * (11 - lo) / 2 + (hi - lo);
}

int32_t PBP_SayScoreWords(int32_t a, int32_t b) {
    // Ten times in eleven the score is left out.
    if (PBP_Chance(10, 11)) return 0;
    int32_t clip = PBP_ScoreClip(a, b);
    PBPC_Say(0);
    if (clip) {
        PBPC_Say(clip);
        PBPC_Say(0);
    }
    return 0;
}

void PBP_ClipWords(int32_t clip, char *out, size_t size) {
    if (!size) return;
    out[0] = 0;
    for (int32_t set = 0; set < 4; ++set)
        if (clip > PBP_NAMESET[set] && clip < PBP_NAMESET[set] + PBP_NAMESETSIZE) {
            if (set == 3 && clip == PBP_NONAME4) {
                snprintf(out, size, "the batter");
                return;
            }
            char name[64] = "";
            PLAYERDB_Name(clip - PBP_NAMESET[set], name, sizeof name);
            snprintf(out, size, "%s", name);
            return;
        }
    for (int32_t g = 0; g < PG_COUNT; ++g) {
        int32_t base = PBP_GroupBase(g);
        if (clip >= base && clip < base + PbpSource[g].count) {
            PBP_SourceWords(g, clip - base, out, size);
            return;
        }
    }
}

// Searches from clip 0 up, so the lowest id wins when clips share an offset.
int32_t PBP_ClipOfOffset(int32_t offset) {
    for (int32_t clip = 0; clip < PBP_ClipCount(); ++clip)
        if (PBP_ClipOffset(clip) == offset) return clip;
    return -1;
}
