/*
 * Shortens player names to a pixel width and builds a one-line summary of a batter's game.
 * NAME_Abbreviate tries ever shorter forms of a name and stops at the first that fits. For the
 * summary, player statistics are gathered into an array of counts, which is walked in a fixed
 * order while each item is appended to the line. Widths come from a function the caller passes in,
 * and no state is kept between calls.
 */
#include "ingame/overlayname.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "ballgame/gamestats.h"

namespace {

// Cuts the text to the room there is and always terminates it. outsize must not be 0, or outsize -
// 1 would wrap; the caller has ruled that out.
void copy(char *out, size_t outsize, const char *from, size_t n) {
    if (n >= outsize) n = outsize - 1;
    memmove(out, from, n);
    out[n] = 0;
}

bool blank(char c) { return c == ' '; }
bool isj(char c) { return c == 'J' || c == 'j'; }
bool isr(char c) { return c == 'R' || c == 'r'; }

}  // namespace

char *NAME_Abbreviate(char *out, size_t outsize, const char *name, int32_t limit, TextWidthFn width,
                      int32_t force) {
    if (!out || outsize == 0) return out;
    // Cleared before the name is read, so out and name must not be the same buffer.
    out[0] = 0;
    if (!name || !width) return out;
    char full[NAME_LENGTH + 1];
    const size_t len = strnlen(name, NAME_LENGTH);
    memcpy(full, name, len);
    full[len] = 0;
    // The test is strict: a text exactly as wide as the limit does not fit.
    auto fits = [&](const char *t) { return width(t) < limit; };
    if (!force && fits(full)) {
        copy(out, outsize, full, len);
        return out;
    }
    // The surname's start: back over trailing blanks, then over the last
    // word; a JR word takes the word before it along.
    size_t e = len;
    while (e > 0 && blank(full[e - 1])) --e;
    size_t p = e;
    while (p > 0 && !blank(full[p - 1])) --p;
    // For JOHN SMITH JR the last word starts at 11 and begins with JR, so the start moves back to
    // 5 and the surname becomes SMITH JR. Only the first two letters are compared, so JR. matches
    // as well.
    if (p > 0 && p + 1 < len && isj(full[p]) && isr(full[p + 1])) {
        size_t q = p - 1;
        while (q > 0 && blank(full[q - 1])) --q;
        while (q > 0 && !blank(full[q - 1])) --q;
        p = q;
    }
    // A single word has no surname to split off, so the whole name goes on to be cut below.
    if (p == 0) {
        copy(out, outsize, full, len);
    } else {
        size_t s = p;
        while (s < len && blank(full[s])) ++s;
        if (!force) {
            char initial[NAME_LENGTH + 4];
            snprintf(initial, sizeof initial, "%c. %s", full[0], full + s);
            copy(out, outsize, initial, strlen(initial));
            if (fits(out)) return out;
        }
        copy(out, outsize, full + s, len - s);
        if (fits(out)) return out;
    }
    // Trailing blanks go first, as they would hide a closing JR from the test below.
    size_t n = strlen(out);
    while (n > 0 && blank(out[n - 1])) out[--n] = 0;
    if (fits(out)) return out;
    // The suffix is given up before any letter of the surname: SMITH JR becomes SMITH. The second
    // branch does the same for JR with a full stop.
    if (n >= 3 && blank(out[n - 3]) && isj(out[n - 2]) && isr(out[n - 1])) {
        n -= 3;
        out[n] = 0;
        if (fits(out)) return out;
    } else if (n >= 4 && blank(out[n - 4]) && isj(out[n - 3]) && isr(out[n - 2]) && out[n - 1] == '.') {
        n -= 4;
        out[n] = 0;
        if (fits(out)) return out;
    }
    // Last resort, one letter at a time from the end. If not even the empty text fits, the result
    // is empty.
    while (n > 0) {
        out[--n] = 0;
        if (fits(out)) return out;
    }
    return out;
}

int32_t STATLINE_AddGameItem(char *line, size_t linesize, int32_t count, const char *label, int32_t plural,
                             int32_t charlimit, int32_t pixelwidth, TextWidthFn width) {
    // A zero count is reported as success, so that the loop in STATLINE_BuildFromCounts goes on to
    // the next item.
    if (count == 0) return 1;
    if (!line || linesize == 0 || !label || !width) return 0;
    const size_t used = strnlen(line, linesize - 1);
    line[used] = 0;
    const char *sep = used ? ", " : "";
    char item[80];
    // A single one is written without its number: one gives homerun, two give 2 homeruns.
    if (count == 1) snprintf(item, sizeof item, "%s%s", sep, label);
    else snprintf(item, sizeof item, "%s%d %s%s", sep, count, label, plural ? "s" : "");
    const size_t n = strlen(item);
    // Both limits are tested before anything is written, which leaves the line as it was on
    // failure. The sum must stay below linesize to leave room for the terminator.
    if (int64_t(used + n) > int64_t(charlimit) || used + n >= linesize) return 0;
    if (int64_t(width(line)) + width(item) > int64_t(pixelwidth)) return 0;
    memcpy(line + used, item, n + 1);
    return 1;
}

void STATLINE_BuildFromCounts(const int32_t counts[STATLINE_ITEMS], char *out, size_t outsize, int32_t charlimit,
                              int32_t pixelwidth, int32_t shortform, TextWidthFn width) {
    static const struct {
        const char *word, *abbrev;
        int32_t plural;
    } items[STATLINE_ITEMS] = {
        {"homerun", "HR", 1}, {"triple", "3B", 1}, {"double", "2B", 1}, {"single", "1B", 1},
        {"RBI", "RBI", 0},     {"SB", "SB", 0},     {"run", "R", 1},       {"walk", "BoB", 1},
        {"hit by pitch", "HbP", 1}, {"strikeout", "K", 1},
    };
    if (!out || outsize == 0) return;
    out[0] = 0;
    for (int32_t i = 0; i < STATLINE_ITEMS; ++i) {
        const char *label = shortform ? items[i].abbrev : items[i].word;
        const int32_t plural = shortform ? 0 : items[i].plural;
        // Stops at the first item that does not fit, so a later, shorter one is never put in its
        // place.
        if (!STATLINE_AddGameItem(out, outsize, counts[i], label, plural, charlimit, pixelwidth, width)) break;
    }
    // Capitalises a line that starts with a word; a leading digit is left as it is. The cast is
    // needed because toupper must not be given a negative char.
    if (out[0]) out[0] = char(toupper(static_cast<unsigned char>(out[0])));
}

void STATLINE_BuildGameLine(int32_t side, int32_t slot, char *out, size_t outsize, int32_t charlimit,
                            int32_t pixelwidth, int32_t shortform, TextWidthFn width) {
    auto stat = [&](int32_t index) { return STATS_GameStat(side, slot, 1, index, 0); };
    // The order must match the items table in STATLINE_BuildFromCounts, since counts and labels
    // are paired by index alone. Walks are the sum of two statistics.
    const int32_t counts[STATLINE_ITEMS] = {stat(5), stat(4), stat(3), stat(2), stat(10), stat(12), stat(11),
                                            stat(6) + stat(7), stat(8), stat(14)};
    STATLINE_BuildFromCounts(counts, out, outsize, charlimit, pixelwidth, shortform, width);
}
