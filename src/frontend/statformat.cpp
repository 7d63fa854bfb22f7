/*
 * Turns one statistic id into display text plus a number to sort by. STAT_Format picks the
 * batting, pitching or card formatter from the id range, replacing a missing batting record or
 * card with an all-zero one. The row selects a split of the record, and a split that does not
 * apply shows a dash. Text and sort value are produced together but can differ in scale: innings,
 * for instance, sort by outs. Calls that pass no buffer share one module buffer.
 */
#include "frontend/statformat.h"

#include <cstdio>
#include <cstring>

#include "ballgame/gamestats.h"
#include "frontend/format.h"

namespace {

char StatText[STAT_TEXTSIZE];
const BattingRecord NoBatting = {};
const PlayerCard NoCard = {};

// Serves both as the sort value of a dash that ranks below every count and, cast to unsigned, as
// the row number for "no such split".
constexpr int32_t NONE = -1;

void put(char *buffer, const char *text) { snprintf(buffer, STAT_TEXTSIZE, "%s", text); }

void putint(char *buffer, int32_t *value, int32_t n) {
    *value = n;
    FE_FormatInt(buffer, n);
}

// The caller picks the sort value: NONE ranks below a real zero, while 0 ranks level with one.
void dash(char *buffer, int32_t *value, int32_t v) {
    *value = v;
    put(buffer, "-");
}

// Averages below 1000 read ".333"; from 1000 up they lose a digit ("1.00").
void putaverage(char *buffer, int32_t *value, int32_t v) {
    *value = v;
    // 333 is shown in thousandths. 1257 becomes 125 hundredths, so its last digit is cut rather
    // than rounded; *value keeps the full 1257 for sorting.
    if (v < 1000)
        FE_FormatThousandths(buffer, v);
    else
        FE_FormatHundredths(buffer, v / 10);
}

int32_t average(int64_t numerator, int64_t denominator) { return STATS_FormatAverage(numerator, denominator, nullptr); }

// A batting-against statistic of a pitcher is asked for with a pitching row
// number; the row of the same split among the batting-against rows answers.
uint32_t againstrow(uint32_t row) {
    switch (row) {
    case 9: return 15;
    case 11: return 18;
    case 12: return 20;
    case 13: return 21;
    case 14: return 23;
    case 16: return 16;
    case 17: return 17;
    case SPLIT_COMPLEMENT | 11: return SPLIT_COMPLEMENT | 18;
    case SPLIT_COMPLEMENT | 12: return SPLIT_COMPLEMENT | 20;
    case SPLIT_COMPLEMENT | 13: return SPLIT_COMPLEMENT | 21;
    case SPLIT_COMPLEMENT | 14: return SPLIT_COMPLEMENT | 23;
    case SPLIT_COMPLEMENT | 16: return SPLIT_COMPLEMENT | 16;
    // Row 0 also lands here, so the translated ids in pitching show a dash for it.
    default: return uint32_t(NONE);
    }
}

// The rows that againstrow leaves unchanged, apart from the complement of 17, which it does not
// map. For these, pitching takes outs from the pitching total.
bool batterrow(uint32_t row) { return row == 16 || row == 17 || row == (SPLIT_COMPLEMENT | 16); }

void puttext(char *buffer, int32_t number) {
    // A number outside the text table gives an empty text instead of reading past the table.
    put(buffer, number >= 0 && number < LANG_FECOUNT ? FeTextTable[number] : "");
}

void batting(char *buffer, int32_t id, const BattingRecord *b, int32_t *value, uint32_t row) {
    auto stat = [&](int32_t index, uint32_t r) { return int32_t(STATS_BattingStat(b, index, r)); };
    int32_t atbats = stat(1, row), singles = stat(2, row), doubles = stat(3, row), triples = stat(4, row);
    int32_t homers = stat(5, row), walks = stat(6, row), hitbypitch = stat(8, row);
    int32_t hits = singles + doubles + triples + homers;
    // With 10 singles, 2 doubles, 1 triple and 3 homers, hits are 16 and bases 10 + 4 + 3 + 12 =
    // 29. Over 50 at-bats, id 0 gives 320 and id 14 gives 580.
    int32_t bases = singles + 2 * doubles + 3 * triples + 4 * homers;
    switch (id) {
    case 0: putaverage(buffer, value, average(hits, atbats)); return;
    case 1: putint(buffer, value, stat(0, row)); return;
    case 2: putint(buffer, value, atbats); return;
    case 3: putint(buffer, value, homers); return;
    case 4: putint(buffer, value, stat(10, row)); return;
    case 5: putint(buffer, value, singles); return;
    case 6: putint(buffer, value, doubles); return;
    case 7: putint(buffer, value, triples); return;
    case 8: putint(buffer, value, stat(11, row)); return;
    case 9: putint(buffer, value, hits); return;
    case 10: putint(buffer, value, stat(12, row)); return;
    case 11: putint(buffer, value, stat(13, row)); return;
    case 12: {
        // Successes per thousand attempts: 30 against 10 failures gives 30000 / 40 = 750, printed
        // as tenths of a percent.
        int32_t stolen = stat(12, row);
        *value = FE_SafeDiv(stolen * 1000, stolen + stat(13, row));
        FE_FormatTenths(buffer, *value);
        return;
    }
    case 13: putaverage(buffer, value, average(stat(17, row) + stat(6, row) + stat(8, row), stat(16, row)));
        return;
    case 14:
        *value = average(bases, atbats);
        FE_FormatThousandths(buffer, *value);
        return;
    case 15: putint(buffer, value, bases); return;
    case 16: putint(buffer, value, walks); return;
    case 17: putint(buffer, value, hitbypitch); return;
    case 18: putint(buffer, value, stat(14, row)); return;
    // Ids 19 to 21, and 28 and 29 below, name their split themselves and ignore the row passed in.
    case 19: putaverage(buffer, value, average(stat(17, 1), stat(1, 1))); return;
    case 20: putaverage(buffer, value, average(stat(17, SPLIT_COMPLEMENT | 1), stat(1, SPLIT_COMPLEMENT | 1)));
        return;
    case 21: putaverage(buffer, value, average(stat(17, 2), stat(1, 2))); return;
    case 22:
    case 56:
    case 57:
        // Fielding counts have no split rows: only the totals can show them.
        if (row != 0 && row != 9) return dash(buffer, value, NONE);
        putint(buffer, value, stat(id == 22 ? 21 : id == 56 ? 20 : 22, 0));
        return;
    case 23: putint(buffer, value, stat(23, 0)); return;
    case 25: putint(buffer, value, stat(7, row)); return;
    case 26: putint(buffer, value, stat(9, row)); return;
    case 27: putint(buffer, value, hitbypitch); return;
    case 28: putint(buffer, value, stat(1, 2)); return;
    case 29: putint(buffer, value, stat(17, 2)); return;
    case 58: {
        // Ignores the row, as these counts exist only in the totals. With 2 errors and 98 other
        // chances the value is 98 / 100, or 980; with no chances the dash sorts as 0.
        int32_t errors = stat(20, 0), chances = errors + stat(21, 0) + stat(22, 0);
        if (chances == 0) return dash(buffer, value, 0);
        putaverage(buffer, value, average(chances - errors, chances));
        return;
    }
    case 59: putint(buffer, value, 0); return;
    default: put(buffer, "BAD"); return;
    }
}

void pitching(char *buffer, int32_t id, const PitchingRecord *p, int32_t *value, uint32_t row) {
    auto stat = [&](int32_t index, uint32_t r) { return int32_t(STATS_PitchingStat(p, index, r)); };
    uint32_t against = againstrow(row);
    // These ids read their counts from a batting-against row. The test below turns away rows
    // without one, so the cases further down can use against without checking it again.
    bool translated = id == 38 || id == 39 || id == 40 || id == 42 || (id >= 43 && id <= 47) || (id >= 51 && id <= 54);
    // Id 47 uses row 15 here, the same row that pitching row 9 maps to, instead of the batter's
    // own row.
    if (id == 47 && batterrow(row)) against = 15;
    if (translated && against == uint32_t(NONE)) return dash(buffer, value, NONE);
    // Ids 48 to 50 read the pitching total when asked for the starter split.
    uint32_t started = row == SPLIT_STARTER ? SPLIT_PITCHTOTAL : row;
    switch (id) {
    case 30: putint(buffer, value, stat(41, row)); return;
    case 31: putint(buffer, value, stat(42, row)); return;
    case 32: {
        int32_t wins = stat(41, row);
        *value = FE_SafeDiv(wins * 1000, wins + stat(42, row));
        FE_FormatTenths(buffer, *value);
        return;
    }
    case 33: {
        int32_t outs = stat(48, row);
        if (outs == 0) return dash(buffer, value, 0);
        // Runs per 27 outs, that is per nine innings: 10 runs in 60 outs give 270 / 60 = 4.50. The
        // product is widened to 64 bits first, and the call writes the text into buffer as well as
        // returning the rate.
        int32_t q = STATS_FormatRate(int64_t(stat(49, row)) * 27, outs, buffer);
        *value = q == 0 ? 1 : q;   // a spotless record still sorts apart from "-"
        return;
    }
    case 34: putint(buffer, value, stat(0, row)); return;
    case 35: {
        // Sorted by outs, shown as innings and leftover outs: 20 outs read "6.2", 18 read "6" and
        // 2 read ".2".
        int32_t outs = stat(48, row);
        *value = outs;
        if (outs % 3 == 0)
            FE_FormatInt(buffer, outs / 3);
        else if (outs >= 3)
            snprintf(buffer, STAT_TEXTSIZE, "%d.%01d", outs / 3, outs % 3);
        else
            snprintf(buffer, STAT_TEXTSIZE, ".%d", outs);
        return;
    }
    case 36: putint(buffer, value, stat(43, row)); return;
    case 37: putint(buffer, value, stat(44, row)); return;
    case 38: putint(buffer, value, stat(14, against)); return;
    case 39: putint(buffer, value, stat(8, against)); return;
    case 40: putint(buffer, value, stat(6, against)); return;
    case 41: putint(buffer, value, stat(53, row)); return;
    case 42: putint(buffer, value, stat(5, against)); return;
    case 43: {
        int32_t atbats = stat(1, against);
        if (atbats == 0) return dash(buffer, value, NONE);
        putaverage(buffer, value, average(stat(17, against), atbats));
        return;
    }
    case 44:
    case 45:
    case 46: {
        // For a batter row the count comes from the split but the outs come from the pitching
        // total.
        int32_t outs = stat(48, batterrow(row) ? SPLIT_PITCHTOTAL : row);
        if (outs <= 0) return putint(buffer, value, 0);
        int32_t counted = stat(id == 44 ? 17 : id == 45 ? 6 : 14, against);
        // A whole number per 27 outs, cut rather than rounded: 50 in 120 outs is 1350 / 120, shown
        // as 11. Without outs the case shows 0, not a dash.
        putint(buffer, value, counted * 27 / outs);
        return;
    }
    case 47: putint(buffer, value, stat(0, against)); return;
    case 48: putint(buffer, value, stat(46, started)); return;
    case 49: putint(buffer, value, stat(47, started)); return;
    case 50: putint(buffer, value, stat(45, started)); return;
    case 51: putint(buffer, value, stat(1, against)); return;
    case 52: putint(buffer, value, stat(5, against)); return;
    case 53: putint(buffer, value, stat(8, against)); return;
    case 54: putint(buffer, value, stat(7, against)); return;
    default: put(buffer, "BAD"); return;
    }
}

// Ids 60, 65 and 66 sort by the raw field while the text comes from a table offset. For id 63, a
// field 2 of 70 gives 29 when field 0 is 2, and 28 when it is 3.
void card(char *buffer, int32_t id, const PlayerCard *c, int32_t *value) {
    auto field = [&](int32_t f) { return int32_t(PLAYERDB_CardField(c, f)); };
    switch (id) {
    case 60: *value = field(9); puttext(buffer, 93 + field(9)); return;
    case 61: putint(buffer, value, field(3)); return;
    case 62: {
        int32_t inches = field(4);
        *value = inches;
        // 74 inches read 6'2".
        snprintf(buffer, STAT_TEXTSIZE, "%d'%d\"", inches / 12, inches % 12);
        return;
    }
    // The sort value of the age is the age shown, so older sorts higher.
    case 63: putint(buffer, value, (field(0) < 3 ? 99 : 98) - field(2)); return;
    case 64: putint(buffer, value, field(27)); return;
    case 65: *value = field(7); puttext(buffer, 195 + field(7)); return;
    case 66: *value = field(11); puttext(buffer, 193 + field(11)); return;
    case 67: putint(buffer, value, field(6)); return;
    default: return;
    }
}

}  // namespace

char *STAT_Format(char *buffer, int32_t id, const BattingRecord *b, const PitchingRecord *p, const PlayerCard *c,
                  int32_t *value, uint32_t row) {
    *value = 0;
    if (!buffer) buffer = StatText;
    if (b) {
        // Full singles in the totals mark a record that keeps no split
        // rows: a split of it would show numbers that were never counted.
        bool splitless = STATS_BattingStat(b, 2, 0) == 511 && row != 0;
        // Id 1 is still shown from such a record, and id 24 goes on to batting, which has no case
        // for it and answers "BAD".
        if (splitless && id >= 0 && id <= 29 && id != 1 && id != 24) {
            dash(buffer, value, NONE);
            return buffer;
        }
    }
    if ((id >= 0 && id <= 29) || (id >= 56 && id <= 59))
        batting(buffer, id, b ? b : &NoBatting, value, row);
    else if (id >= 30 && id <= 55) {
        // Id 55 is refused before the record is looked at. With no pitching record, id 41 shows 0
        // while the other pitching ids show a dash.
        if (id == 55)
            put(buffer, "BAD");
        else if (p)
            pitching(buffer, id, p, value, row);
        else if (id == 41)
            putint(buffer, value, 0);
        else
            dash(buffer, value, NONE);
    } else if (id >= 60 && id <= 67)
        card(buffer, id, c ? c : &NoCard, value);
    else
        put(buffer, "BAD");
    return buffer;
}
