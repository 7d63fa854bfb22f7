/*
 * Builds the whole report as one string from the global game state, which it reads through a const
 * reference. BOXSCORE_Text writes the line score, then hands the string to battinglines and
 * pitchinglines, and closes with the decisions. Side 1 is the visitors and side 0 the home club
 * throughout, and side 1 is printed first. No text is kept between calls, so the report shows the
 * game as it stands at the call, finished or not.
 */
#include "ballgame/boxscore.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ballgame/eventlog.h"
#include "ballgame/gamestate.h"
#include "ballgame/gamestats.h"
#include "data/nvram.h"
#include "data/playerdb.h"

namespace {

const GameState &g() { return GameArea; }

void add(std::string &out, const char *format, ...) __attribute__((format(printf, 2, 3)));
// vsnprintf returns the length the full text would have had, so a piece longer than the buffer is
// appended as its first 255 characters; an empty result or a negative return appends nothing.
void add(std::string &out, const char *format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n > 0) out.append(line, size_t(n) < sizeof line ? size_t(n) : sizeof line - 1);
}

int32_t bstat(int32_t side, int32_t slot, int32_t index) {
    return STATS_GameStat(side, slot, GAMEREC_GAME, index, SPLIT_BATTOTAL);
}
// Indexes from 41 up come from the pitching totals, lower ones from the totals of the batters he
// faced. Index 5 is thus home runs allowed here, but home runs hit in bstat.
int32_t pstat(int32_t side, int32_t slot, int32_t index) {
    return STATS_GameStat(side, slot, GAMEREC_GAME, index, index >= 41 ? SPLIT_PITCHTOTAL : SPLIT_AGAINSTTOTAL);
}
int32_t hits(int32_t side, int32_t slot) {
    return bstat(side, slot, 2) + bstat(side, slot, 3) + bstat(side, slot, 4) + bstat(side, slot, 5);
}
int32_t hitsagainst(int32_t side, int32_t slot) {
    return pstat(side, slot, 2) + pstat(side, slot, 3) + pstat(side, slot, 4) + pstat(side, slot, 5);
}

// A name may fill its field with no terminator, hence the bounded length. An empty name for slot 7
// becomes "player 7".
std::string name(int32_t side, int32_t slot) {
    const char *n = g().names[side][slot];
    std::string s(n, strnlen(n, sizeof g().names[0][0]));
    return s.empty() ? "player " + std::to_string(slot) : s;
}

bool ispitcher(int32_t side, int32_t slot) { return PLAYERDB_CardField(&g().cards[side][slot], 9) == 1; }
// Capped at GAME_ROSTER because the callers use the count to fill arrays of that size.
int32_t players(int32_t side) { return g().status.playercount[side] < GAME_ROSTER ? g().status.playercount[side] : GAME_ROSTER; }

const char *PositionNames[GAME_FIELDSLOTS] = {"c", "p", "1b", "2b", "ss", "3b", "lf", "cf", "rf", "dh"};

// The batters in the order they bat now, then everyone else who came to
// the plate (players since replaced), in roster order.
int32_t battersof(int32_t side, int32_t out[GAME_ROSTER], const char *positions[GAME_ROSTER]) {
    bool listed[GAME_ROSTER] = {};
    int32_t n = 0;
    for (int32_t i = 0; i < 9; ++i) {
        int32_t field = g().battingorder[side][i];
        if (field >= GAME_FIELDSLOTS) continue;
        // The actors lie in blocks of GAME_FIELDSLOTS a side; the one at this position tells which
        // roster slot fills it now.
        int32_t slot = ACTOR_RosterSlot(&g().actors[side * GAME_FIELDSLOTS + field]);
        if (slot >= players(side) || listed[slot]) continue;
        listed[slot] = true;
        positions[n] = PositionNames[field];
        out[n++] = slot;
    }
    for (int32_t slot = 0; slot < players(side); ++slot) {
        if (listed[slot]) continue;
        // At-bats, walks, hit by pitch and sacrifices together. A replaced player with none of
        // these is still listed if he scored a run, as a pinch runner may.
        int32_t pa = bstat(side, slot, 1) + bstat(side, slot, 6) + bstat(side, slot, 8) + bstat(side, slot, 9);
        if (pa == 0 && bstat(side, slot, 11) == 0) continue;
        positions[n] = "-";
        out[n++] = slot;
    }
    return n;
}

void battinglines(std::string &out, int32_t side) {
    int32_t order[GAME_ROSTER];
    const char *positions[GAME_ROSTER];
    int32_t n = battersof(side, order, positions);
    add(out, "%-24s %-3s  AB   R   H RBI  BB  SO\n", side ? "visitors" : "home", "");
    int32_t t[6] = {};
    for (int32_t k = 0; k < n; ++k) {
        int32_t s = order[k];
        int32_t v[6] = {bstat(side, s, 1), bstat(side, s, 11), hits(side, s), bstat(side, s, 10), bstat(side, s, 6),
                        bstat(side, s, 14)};
        add(out, "%-24.24s %-3s %3d %3d %3d %3d %3d %3d\n", name(side, s).c_str(), positions[k], v[0], v[1], v[2], v[3],
            v[4], v[5]);
        for (int32_t i = 0; i < 6; ++i) t[i] += v[i];
    }
    add(out, "%-24s %-3s %3d %3d %3d %3d %3d %3d\n", "totals", "", t[0], t[1], t[2], t[3], t[4], t[5]);
    // The notes: who hit for extra bases, stole, was caught, erred.
    struct Note { const char *label; int32_t index; } notes[] = {
        {"2B", 3}, {"3B", 4}, {"HR", 5}, {"SB", 12}, {"CS", 13}, {"SH", 9}, {"HBP", 8}, {"E", 20},
    };
    // The notes go through the whole roster, not the batters listed above, so a fielder who never
    // batted still shows his error. A count of 1 prints the name alone, a count of 2 "name 2".
    for (const Note &note : notes) {
        std::string line;
        for (int32_t s = 0; s < players(side); ++s) {
            int32_t c = bstat(side, s, note.index);
            if (!c) continue;
            line += line.empty() ? "" : ", ";
            line += name(side, s);
            if (c > 1) {
                line += ' ';
                line += std::to_string(c);
            }
        }
        if (!line.empty()) add(out, "  %s: %s\n", note.label, line.c_str());
    }
    add(out, "  LOB: %d\n", BOXSCORE_LeftOnBase(side));
}

void pitchinglines(std::string &out, int32_t side) {
    const GameStatus &s = g().status;
    add(out, "%-24s        IP   H   R  BB  SO  HR\n", side ? "visitors" : "home");
    // The starter first, then the others who pitched, in roster order.
    int32_t list[GAME_ROSTER], n = 0;
    // The starter is listed even before he has any figures; the others need a count above 0 at
    // index 0.
    if (s.startpitcher[side] < players(side)) list[n++] = s.startpitcher[side];
    for (int32_t slot = 0; slot < players(side); ++slot)
        if (slot != s.startpitcher[side] && ispitcher(side, slot) && pstat(side, slot, 0) > 0) list[n++] = slot;
    for (int32_t k = 0; k < n; ++k) {
        int32_t p = list[k];
        std::string mark;
        // A negative winning side equals neither side nor side ^ 1, so an undecided game marks
        // nobody.
        if (STATS_WinningSide() == side && STATS_WinningPitcher() == p) mark = " (W)";
        if (STATS_WinningSide() == (side ^ 1) && STATS_LosingPitcher() == p) mark = " (L)";
        if (pstat(side, p, 43)) mark += " (S)";
        if (pstat(side, p, 44)) mark += " (BS)";
        // Innings are printed as whole innings and left-over outs: 20 outs give 6.2.
        int32_t outs = pstat(side, p, 48);
        add(out, "%-30.30s %3d.%d %3d %3d %3d %3d %3d\n", (name(side, p) + mark).c_str(), outs / 3, outs % 3,
            hitsagainst(side, p), pstat(side, p, 49), pstat(side, p, 6), pstat(side, p, 14), pstat(side, p, 5));
    }
}

}  // namespace

int32_t BOXSCORE_LeftOnBase(int32_t side) {
    int32_t n = 0, at = 0;
    // The top bit of the byte at the cursor names the side: 0x80 and above count for side 1.
    for (int32_t code = EVENTLOG_First(&at); code != EVENTLOG_END; code = EVENTLOG_Next(&at))
        if (code >= EVT_LEFTFIRST && code <= EVT_LEFTTHIRD && (EVENTLOG_Byte(at) >> 7) == side) ++n;
    return n;
}

std::string BOXSCORE_Text(const char *visitors, const char *home) {
    const GameState &a = g();
    const GameStatus &s = a.status;
    std::string out;
    if (visitors && home) add(out, "%s at %s\n\n", visitors, home);
    else add(out, "team %d at team %d\n\n", s.teams[1], s.teams[0]);
    // The line score: innings past the stored 25 show as one column of
    // their runs together.
    int32_t innings = s.inning < 1 ? 1 : s.inning;
    int32_t shown = innings < LINESCORE_INNINGS ? innings : LINESCORE_INNINGS;
    add(out, "%-10s", "");
    for (int32_t i = 0; i < shown; ++i) add(out, "%3d", i + 1);
    if (innings > LINESCORE_INNINGS) add(out, "%4s", "26+");
    add(out, "    R   H   E\n");
    for (int32_t side : {1, 0}) {
        add(out, "%-10s", side ? "visitors" : "home");
        int32_t sum = 0;
        for (int32_t i = 0; i < shown; ++i) {
            // The home half of the last inning is not played when the home side leads after the top.
            bool unplayed = side == 0 && i == innings - 1 && s.battingside == 1 && s.runstate != 1;
            sum += s.linescore.runs[side][i];
            if (unplayed) add(out, "  x");
            else add(out, "%3d", s.linescore.runs[side][i]);
        }
        // The runs not yet shown: with 7 in all and 5 in the first 25 innings, this column reads
        // 2.
        if (innings > LINESCORE_INNINGS) add(out, "%4d", s.runs[side] - sum);
        add(out, "  %3d %3d %3d\n", s.runs[side], a.totals[side][1], a.totals[side][2]);
    }
    for (int32_t side : {1, 0}) {
        add(out, "\n");
        battinglines(out, side);
    }
    for (int32_t side : {1, 0}) {
        add(out, "\n");
        pitchinglines(out, side);
    }
    int32_t w = STATS_WinningSide();
    if (w >= 0) {
        add(out, "\nW: %s", name(w, STATS_WinningPitcher() % GAME_ROSTER).c_str());
        // The no-slot value must be tested before the modulo, which would turn it into some real
        // player's slot.
        if (STATS_LosingPitcher() != STATS_NOSLOT) add(out, "  L: %s", name(w ^ 1, STATS_LosingPitcher() % GAME_ROSTER).c_str());
        for (int32_t slot = 0; slot < players(w); ++slot)
            if (ispitcher(w, slot) && pstat(w, slot, 43)) add(out, "  S: %s", name(w, slot).c_str());
        add(out, "\n");
    }
    return out;
}
