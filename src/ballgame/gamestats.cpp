/*
 * Counts baseball statistics into batting and pitching records and turns them into averages and
 * rates. The functions taking a StatsWorld do the work, and the shorter-named ones mostly pass
 * them LiveStats, which points at the live game. A count goes from an actor or slot to its game
 * record, and in season or playoff games to a second record, landing in each split row whose
 * condition holds. Row flags are worked out on first need and then reused, so STATS_ForgetSplits
 * must be called when the situation changes. Reads pick the batting or pitching record from the
 * index and row together.
 */
#include "ballgame/gamestats.h"

#include <cstdio>

#include "cmn/fixmath.h"
#include "data/nvram.h"

// Indexed by ballpark number. An entry of 1 satisfies the plain surface codes 5, 12 and 20, and 0
// satisfies their complements.
const uint8_t GrassBallparks[GRASS_BALLPARKS] = {
    1, 1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 1, 1, 1, 1,
    1, 1, 0, 0, 1, 0, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1,
};

SplitTable LiveSplits;

namespace {
constexpr int32_t FIELD_THROWSLEFT = 11;

// The live situation, read from the state area. Actor offsets that name no
// field actor read as no actor.
void livesituation(StatsSituation *out) {
    const GameState &g = GameArea;
    *out = StatsSituation{};
    const FieldActor *pitcher = GAME_Actor(g.roles.pitcher), *batter = GAME_Actor(g.roles.batter);
    // A side of -1 marks a missing actor; sidetest and condition 1 both rely on that sign.
    out->pitcherside = int8_t(pitcher ? ACTOR_Side(pitcher) : -1);
    out->batterside = int8_t(batter ? ACTOR_Side(batter) : -1);
    if (pitcher && ACTOR_RosterSlot(pitcher) < GAME_ROSTER)
        out->pitcherleft = uint8_t(PLAYERDB_CardField(&g.cards[ACTOR_Side(pitcher)][ACTOR_RosterSlot(pitcher)],
                                                      FIELD_THROWSLEFT));
    // Runner numbers are shifted by one: out->runner[0] comes from g.runners[1] and out->runner[2]
    // from g.runners[3].
    for (int32_t b = 0; b < 3; ++b) out->runner[b] = GAME_Actor(g.runners[b + 1]) != nullptr;
    out->battingside = g.status.battingside;
    for (int32_t s = 0; s < GAME_SIDES; ++s) {
        out->startpitcher[s] = g.status.startpitcher[s];
        out->currentpitcher[s] = g.status.currentpitcher[s];
    }
    out->ballpark = g.status.ballpark;
    out->strikes = g.status.strikes;
    out->battinghand = g.status.battinghand;
    out->lighting = GameSetupBlock.lighting;
    out->allstar = GameSetupBlock.allstar;
}

bool goodside(int32_t side) { return side == 0 || side == 1; }
// Guards the side and slot before they are used as array indices, so -1 from a missing actor is
// refused here.
bool goodslot(int32_t side, int32_t slot) { return goodside(side) && slot >= 0 && slot < GAME_ROSTER; }

// A side-and-actor condition: the first actor's side, else the second's
// inverted, else never.
int32_t sidetest(int32_t first, int32_t second, int32_t wanted) {
    if (first >= 0) return first == wanted;
    // With two sides, the opponent's side settles the question. For first -1, second 1 and wanted
    // 0, the test is 1 == 1 - 0, so the condition holds.
    if (second >= 0) return second == 1 - wanted;
    return 0;
}

// The pitcher slot of a roster slot, or -1.
int32_t pitcherslot(const StatsWorld *w, int32_t side, int32_t slot) {
    if (!goodslot(side, slot)) return -1;
    int32_t p = w->pitchermap[side][slot];
    // A map entry at or above GAME_PITCHERS means the player has no pitching slot.
    return p < GAME_PITCHERS ? p : -1;
}

bool pitchingselect(int32_t index, uint32_t row) {
    uint32_t r = row & ~SPLIT_COMPLEMENT;
    // Indices 0 to 18 exist in both kinds of record, so the row decides: index 5 with row 16 is
    // pitching, with row 3 batting, and with row 10 neither. The complement bit is masked off
    // first and doesn't affect the choice.
    return (index >= 0 && index <= 18 && r >= 15 && r <= 23) || (index >= 41 && index <= 57 && r >= 9 && r <= 14);
}
bool battingselect(int32_t index, uint32_t row) {
    uint32_t r = row & ~SPLIT_COMPLEMENT;
    // Indices 19 to 40 are accepted with whatever row is given, unlike 0 to 18, which need a row
    // from 0 to 8.
    return (index >= 0 && index <= 18 && r <= 8) || (index >= 19 && index <= 40);
}

// A stored value moved by a delta, kept at 0 or above (the field itself
// saturates at its maximum when it is stored).
uint32_t moved(uint32_t value, int32_t delta) {
    // The sum is done in 64 bits so it can't wrap: value 0 with delta -1 gives 0, not 4294967295.
    int64_t v = int64_t(value) + delta;
    return uint32_t(v < 0 ? 0 : v > UINT32_MAX ? UINT32_MAX : v);
}

int32_t rowflag(StatsWorld *w, uint32_t row) {
    // The first query after the flags are forgotten evaluates the whole table; later ones reuse
    // it. The row isn't range-checked here, so callers must pass a valid one.
    if (!w->splits->evaluated) STATS_WorldEvalSplits(w);
    return w->splits->flags[row];
}

// The other records a count reaches besides this game's.
int32_t alsorecord() {
    switch (GameSetupBlock.gametype) {
    case GAMETYPE_SEASON: return GAMEREC_SEASON;
    case GAMETYPE_PLAYOFF: return GAMEREC_PLAYOFF;
    // Other game types keep only the game record; callers test for a negative result.
    default: return -1;
    }
}
}  // namespace

// The initializers are positional and must follow the member order of StatsWorld.
StatsWorld LiveStats = {&GameArea.batting, &GameArea.pitching, GameArea.status.pitchermap,
                        GameArea.status.playercount, &LiveSplits, GrassBallparks, livesituation};

// ---- conditions ----

int32_t STATS_WorldCondition(const StatsWorld *world, const StatsSituation *s, uint32_t code) {
    // The complement bit asks for the opposite case, but several conditions below are not plain
    // opposites: a code and its complement can both be false.
    bool negate = code & SPLIT_COMPLEMENT;
    uint32_t c = code & ~SPLIT_COMPLEMENT;
    switch (c) {
    case 0: case 9: case 15:
        // These rows always hold and so carry the totals; their complements never do.
        return !negate;
    case 1:
        // Without a pitcher neither the left-handed code nor its complement holds.
        return s->pitcherside >= 0 && s->pitcherleft == (negate ? 0 : 1);
    case 2: case 17:
        // Holds with a runner at index 1 or 2. The complement never holds, even with those bases
        // empty.
        return !negate && (s->runner[1] || s->runner[2]);
    case 3:
        // Plain means the batter is on side 0, the complement side 1. If there is no batter, a
        // pitcher on side 1 also satisfies the plain code.
        return sidetest(s->batterside, s->pitcherside, negate ? 1 : 0);
    case 4: case 19:
        return !negate && s->runner[0] && s->runner[1] && s->runner[2];
    case 5: case 12: case 20:
        // A ballpark number past the table names no surface.
        if (s->ballpark >= GRASS_BALLPARKS) return 0;
        return world->grass[s->ballpark] == (negate ? 0 : 1);
    case 6: case 13: case 21:
        return (s->lighting == 2 || s->lighting == 3) != negate;
    case 7: case 22:
        return !negate && s->strikes == 2;
    case 8: case 14: case 23:
        // An allstar value other than 0 or 1 satisfies neither form.
        return negate ? s->allstar == 1 : s->allstar == 0;
    case 10: {
        // The side not batting is in the field: battingside 0 gives 1, and 1 gives 0. The
        // condition then asks whether that side's starter is still pitching.
        int32_t fielding = 1 - (s->battingside & 1);
        return (s->currentpitcher[fielding] == int8_t(s->startpitcher[fielding])) != negate;
    }
    case 11: case 18:
        // Same test as case 3, but seen from the pitcher, with the batter as the fallback.
        return sidetest(s->pitcherside, s->batterside, negate ? 1 : 0);
    case 16:
        return s->battinghand == (negate ? 0 : 1);
    default:
        return 0;
    }
}

void STATS_WorldEvalSplits(StatsWorld *world) {
    StatsSituation now;
    // One snapshot serves the whole loop, so the flags all describe the same moment.
    world->situation(&now);
    world->splits->evaluated = 1;
    for (uint32_t code = 0; code < SPLIT_CODES; ++code)
        world->splits->flags[code] = uint8_t(STATS_WorldCondition(world, &now, code));
}

int32_t STATS_WorldSplitActive(StatsWorld *world, int32_t code) {
    if (code < 0 || code >= SPLIT_CODES) return 0;
    return rowflag(world, uint32_t(code));
}

// Refreshes a single flag as if the given side were batting. It leaves the evaluated mark alone,
// so if the table is still unevaluated, the next row query recomputes everything and replaces this
// result.
void STATS_WorldEvalStarterSplit(StatsWorld *world, int32_t battingside) {
    StatsSituation now;
    world->situation(&now);
    now.battingside = uint8_t(battingside);
    world->splits->flags[SPLIT_STARTER] = uint8_t(STATS_WorldCondition(world, &now, SPLIT_STARTER));
}

// ---- adding ----

void STATS_WorldAddBattingSplits(StatsWorld *world, BattingRecord *record, int32_t index, int32_t delta) {
    if (index >= 0 && index <= 18) {
        // One count can land in several rows. Row 0 always holds, so it gets every change, and the
        // others only when their flag is set.
        for (uint32_t row = 0; row <= 8; ++row) {
            if (!rowflag(world, row)) continue;
            STATS_SetBattingRow(record, index, moved(STATS_BattingStat(record, index, row), delta), row);
        }
    } else if (index >= 19 && index <= 40) {
        // These indices are kept in row 0 alone, whatever the situation.
        STATS_SetBattingRow(record, index, moved(STATS_BattingStat(record, index, 0), delta), 0);
    }
}

void STATS_WorldAddPitchingSplits(StatsWorld *world, PitchingRecord *record, int32_t index, int32_t delta) {
    uint32_t first, last;
    // Each index range has its own block of rows, whose first row, 9 or 15, always holds and keeps
    // the total.
    if (index >= 41 && index <= 57) {
        first = 9, last = 14;
    } else if (index >= 0 && index <= 18) {
        first = 15, last = 23;
    } else {
        return;
    }
    for (uint32_t row = first; row <= last; ++row) {
        if (!rowflag(world, row)) continue;
        STATS_SetPitchingRow(record, index, moved(STATS_PitchingStat(record, index, row), delta), row);
    }
}

namespace {
int32_t actorside(const FieldActor *a) { return a ? ACTOR_Side(a) : -1; }
int32_t actorslot(const FieldActor *a) { return a ? ACTOR_RosterSlot(a) : -1; }
}  // namespace

void STATS_WorldAddBatting(StatsWorld *world, const FieldActor *actor, GameBattingSlot *slot, int32_t index) {
    GameBattingSlot *s = slot;
    // The actor takes precedence and the slot is used only when the actor is null. An actor with
    // an invalid side or slot drops the count rather than falling back to the slot.
    if (actor) {
        if (!goodslot(actorside(actor), actorslot(actor))) return;
        s = &(*world->batting)[actorside(actor)][actorslot(actor)];
    }
    if (!s) return;
    STATS_WorldAddBattingSplits(world, &s->record[GAMEREC_GAME], index, 1);
    if (int32_t also = alsorecord(); also >= 0) STATS_WorldAddBattingSplits(world, &s->record[also], index, 1);
}

void STATS_WorldAddPitching(StatsWorld *world, const FieldActor *actor, GamePitchingSlot *slot, int32_t index) {
    GamePitchingSlot *s = slot;
    if (actor) {
        int32_t p = pitcherslot(world, actorside(actor), actorslot(actor));
        // A player without a pitching slot is not counted, even if the caller also passed one.
        if (p < 0) return;
        s = &(*world->pitching)[actorside(actor)][p];
    }
    if (!s) return;
    STATS_WorldAddPitchingSplits(world, &s->record[GAMEREC_GAME], index, 1);
    if (int32_t also = alsorecord(); also >= 0) STATS_WorldAddPitchingSplits(world, &s->record[also], index, 1);
}

int32_t STATS_WorldCountAppearance(StatsWorld *world, const FieldActor *actor) {
    int32_t side = actorside(actor), slot = actorslot(actor);
    if (!goodslot(side, slot)) return 0;
    GameBattingSlot &s = (*world->batting)[side][slot];
    // Bit 0 marks an appearance already counted, so repeat calls add nothing and return 1. The
    // call that does the counting returns 0, as does one with an invalid actor.
    if (s.flags & 1) return 1;
    STATS_WorldAddBatting(world, actor, nullptr, 0);
    s.flags |= 1;
    return 0;
}

void STATS_WorldClearAppearance(StatsWorld *world, int32_t side, int32_t slot) {
    // Only bit 0 is cleared and the counts stay, so the next STATS_WorldCountAppearance adds
    // another appearance.
    if (goodslot(side, slot)) (*world->batting)[side][slot].flags &= ~1u;
}

int32_t STATS_WorldHasAppeared(const StatsWorld *world, int32_t side, int32_t slot) {
    return goodslot(side, slot) ? int32_t((*world->batting)[side][slot].flags & 1) : 0;
}

int32_t STATS_WorldGameStat(const StatsWorld *world, int32_t side, int32_t slot, int32_t sub, int32_t index,
                            uint32_t row) {
    if (!goodslot(side, slot) || sub < 0 || sub > 2) return 0;
    // Pitching is tried first, but the two selections never overlap. A pair matching neither reads
    // as 0.
    if (pitchingselect(index, row)) {
        int32_t p = pitcherslot(world, side, slot);
        return p < 0 ? 0 : int32_t(STATS_PitchingStat(&(*world->pitching)[side][p].record[sub], index, row));
    }
    if (battingselect(index, row))
        return int32_t(STATS_BattingStat(&(*world->batting)[side][slot].record[sub], index, row));
    return 0;
}

// ---- the live game ----


int32_t STATS_SplitCondition(uint32_t code) {
    StatsSituation now;
    // Reads the situation afresh and bypasses the cached flags, so the answer can differ from
    // STATS_SplitActive until the flags are forgotten.
    LiveStats.situation(&now);
    return STATS_WorldCondition(&LiveStats, &now, code);
}
void STATS_EvalSplits() { STATS_WorldEvalSplits(&LiveStats); }
// The old flags stay in the table, but the next row query rebuilds them.
void STATS_ForgetSplits() { LiveStats.splits->evaluated = 0; }
int32_t STATS_SplitActive(int32_t code) { return STATS_WorldSplitActive(&LiveStats, code); }
void STATS_EvalStarterSplit(int32_t battingside) { STATS_WorldEvalStarterSplit(&LiveStats, battingside); }
void STATS_AddBattingSplits(BattingRecord *record, int32_t index, int32_t delta) {
    STATS_WorldAddBattingSplits(&LiveStats, record, index, delta);
}
void STATS_AddPitchingSplits(PitchingRecord *record, int32_t index, int32_t delta) {
    STATS_WorldAddPitchingSplits(&LiveStats, record, index, delta);
}

void STATS_AddBatting(const FieldActor *actor, GameBattingSlot *slot, int32_t index) {
    STATS_WorldAddBatting(&LiveStats, actor, slot, index);
}
void STATS_AddPitching(const FieldActor *actor, GamePitchingSlot *slot, int32_t index) {
    STATS_WorldAddPitching(&LiveStats, actor, slot, index);
}
int32_t STATS_CountAppearance(const FieldActor *actor) { return STATS_WorldCountAppearance(&LiveStats, actor); }
void STATS_ClearAppearance(int32_t side, int32_t slot) { STATS_WorldClearAppearance(&LiveStats, side, slot); }
int32_t STATS_HasAppeared(int32_t side, int32_t slot) { return STATS_WorldHasAppeared(&LiveStats, side, slot); }

int32_t STATS_GameStat(int32_t side, int32_t slot, int32_t sub, int32_t index, uint32_t row) {
    return STATS_WorldGameStat(&LiveStats, side, slot, sub, index, row);
}

int32_t STATS_ActorStat(const FieldActor *actor, int32_t sub, int32_t index, uint32_t row) {
    return STATS_GameStat(actorside(actor), actorslot(actor), sub, index, row);
}

int64_t STATS_TeamTotal(int32_t side, int32_t sub, int32_t index, uint32_t row) {
    if (!goodside(side) || sub < 0 || sub > 2) return 0;
    int64_t sum = 0;
    if (pitchingselect(index, row)) {
        // Pitching sums every pitching slot of the side, while batting stops at the side's player
        // count, capped at the roster size.
        for (const GamePitchingSlot &p : GameArea.pitching[side]) sum += STATS_PitchingStat(&p.record[sub], index, row);
    } else if (battingselect(index, row)) {
        int32_t n = GameArea.status.playercount[side];
        for (int32_t k = 0; k < n && k < GAME_ROSTER; ++k)
            sum += STATS_BattingStat(&GameArea.batting[side][k].record[sub], index, row);
    }
    return sum;
}

// ---- rates ----

namespace {
// numerator x scale / denominator truncated toward zero and saturated to 32
// bits; with a zero denominator 0 and the text "-".
int32_t scaled(int64_t numerator, int64_t denominator, int64_t scale, char *text) {
    if (denominator == 0) {
        if (text) snprintf(text, 2, "-");
        return 0;
    }
    // The scale is applied before dividing to keep the fraction: 1 of 3 at scale 1000 gives 333.
    int64_t v = numerator * scale / denominator;
    return int32_t(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}
}  // namespace

int32_t STATS_FormatAverage(int64_t numerator, int64_t denominator, char *text) {
    int32_t value = scaled(numerator, denominator, 1000, text);
    if (text && denominator) {
        // Below 1000 the text has three digits and no leading zero, as in ".333"; from 1000 up it
        // has two decimals, the third cut off, so 1250 becomes "1.25". The caller's buffer must
        // hold the result.
        if (value < 1000)
            sprintf(text, ".%03d", value);
        else
            sprintf(text, "%d.%02d", value / 1000, value % 1000 / 10);
    }
    return value;
}

int32_t STATS_FormatRate(int64_t numerator, int64_t denominator, char *text) {
    int32_t rate = scaled(numerator, denominator, 65536, text);
    if (text && denominator) {
        // The 16.16 rate is rounded to hundredths. For 81 over 20 the rate is 265420, h is 405 and
        // the text "4.05". Larger values lose decimals: h 1239 prints "12.3" and 12345 prints
        // "123".
        int64_t h = (int64_t(rate) * 100 + 0x8000) >> 16;
        if (h < 1000)
            sprintf(text, "%d.%02d", int32_t(h / 100), int32_t(h % 100));
        else if (h < 10000)
            sprintf(text, "%d.%01d", int32_t(h / 100), int32_t(h % 100 / 10));
        else
            sprintf(text, "%d", int32_t(h / 100));
    }
    return rate;
}

namespace {
int32_t stat(int32_t side, int32_t slot, int32_t sub, int32_t index, uint32_t row) {
    return STATS_GameStat(side, slot, sub, index, row);
}
}  // namespace

int32_t STATS_BattingAverage(int32_t side, int32_t slot, char *text, int32_t sub, uint32_t row) {
    return STATS_FormatAverage(stat(side, slot, sub, 17, row), stat(side, slot, sub, 1, row), text);
}
int32_t STATS_Slugging(int32_t side, int32_t slot, char *text, int32_t sub, uint32_t row) {
    return STATS_FormatAverage(stat(side, slot, sub, 18, row), stat(side, slot, sub, 1, row), text);
}
int32_t STATS_OnBase(int32_t side, int32_t slot, char *text, int32_t sub, uint32_t row) {
    // The first term is widened so the sum is done in 64 bits.
    int64_t on = int64_t(stat(side, slot, sub, 17, row)) + stat(side, slot, sub, 6, row) + stat(side, slot, sub, 8, row);
    return STATS_FormatAverage(on, stat(side, slot, sub, 16, row), text);
}
int32_t STATS_FieldingRate(int32_t side, int32_t slot, char *text, int32_t sub, uint32_t row) {
    int64_t chances = stat(side, slot, sub, 19, row);
    // Index 20 is taken off the chances: 50 chances with 2 of them gives 48 of 50, or ".960".
    return STATS_FormatAverage(chances - stat(side, slot, sub, 20, row), chances, text);
}
int32_t STATS_StealRate(int32_t side, int32_t slot, char *text, int32_t sub, uint32_t row) {
    int64_t stolen = stat(side, slot, sub, 12, row);
    // The denominator is both outcomes added together, so a player with no attempts gets "-" and
    // 0.
    return STATS_FormatAverage(stolen, stolen + stat(side, slot, sub, 13, row), text);
}
int32_t STATS_WinRate(int32_t side, int32_t slot, char *text, int32_t sub, uint32_t row) {
    int64_t wins = stat(side, slot, sub, 41, row);
    return STATS_FormatAverage(wins, wins + stat(side, slot, sub, 42, row), text);
}
int32_t STATS_Era(int32_t side, int32_t slot, char *text, int32_t sub, uint32_t row) {
    // Nine innings hold 27 outs, so the numerator is scaled by 27 against index 48: 3 over 20
    // becomes 81 over 20, shown as "4.05".
    return STATS_FormatRate(int64_t(stat(side, slot, sub, 49, row)) * 27, stat(side, slot, sub, 48, row), text);
}

int32_t STATS_HitsForAtBats(const FieldActor *actor, char *text) {
    // A null actor reads as 0 for both, giving the text "0-0". The return value is the at-bats,
    // not the hits.
    int32_t hits = STATS_ActorStat(actor, GAMEREC_GAME, 17, 0), atbats = STATS_ActorStat(actor, GAMEREC_GAME, 1, 0);
    if (text) sprintf(text, "%d-%d", hits, atbats);
    return atbats;
}

void STATS_CountBallInPlay() {
    GameState &g = GameArea;
    // The directioncounted flag limits this to one count until it is reset, so repeated calls for
    // the same ball are harmless.
    if (g.ball.kind != BALLKIND_BATTED || g.status.directioncounted) return;
    // Negating through unsigned avoids signed overflow at the lowest 32-bit value.
    int32_t a = angatan2(int32_t(0u - uint32_t(g.ball.precise[0])), g.ball.precise[2]);
    if (a < 0 || a > 0x4000) return;   // foul territory
    // Splits the range 0 to 0x4000 into thirds, with sector 0 the highest angles: 0x2000 falls in
    // sector 1.
    int32_t sector = a >= 0x2AAA ? 0 : a >= 0x1555 ? 1 : 2;
    // The offset picks a group of three indices: 27 to 29 by default, 30 to 32 for batted kinds 1
    // and 4, 33 to 35 for home runs, which take priority. A home run in sector 1 counts at 27 + 1
    // + 6 = 34.
    int32_t kind = g.status.homerun ? 6 : (g.status.battedkind == 1 || g.status.battedkind == 4) ? 3 : 0;
    if (const FieldActor *batter = GAME_Actor(g.roles.batter)) STATS_AddBatting(batter, nullptr, 27 + sector + kind);
    // Set even when there is no batter to credit; a foul ball returns earlier and leaves it clear.
    g.status.directioncounted = 1;
}

