/*
 * Works out division and wild-card tables from the season's win and loss records. STANDINGS_Init
 * must run first: it binds the records and fills the percentages and division gaps that both
 * ranking functions read. The two rankings are independent of each other and can be repeated after
 * the shown league or division changes. Gaps are kept as whole half games and become text only in
 * the formatting functions.
 */
#include "league/standings.h"

#include <cstdio>

namespace {
// Team ids run on without a gap: each division starts where the one before it ends, so {9, 5}
// covers teams 9 to 13 and the next starts at 14.
constexpr int32_t DivisionFirst[2][3] = {{0, 4, 9}, {14, 19, 25}};
constexpr int32_t DivisionCount[2][3] = {{4, 5, 5}, {5, 6, 5}};

// Wins less losses. The difference between two teams' margins is their gap in half games: 10-5
// against 8-6 is 5 - 2 = 3, or 1.5 games.
int32_t margin(const StandingsEntry &e) { return e.record ? int32_t(e.record->wins) - e.record->losses : 0; }
}  // namespace

void STANDINGS_Division(int32_t league, int32_t division, int32_t *first, int32_t *count) {
    // A league or division out of range gives a count of 0, on which STANDINGS_RankDivision
    // returns at once.
    bool good = (league == 0 || league == 1) && division >= 0 && division < 3;
    *first = good ? DivisionFirst[league][division] : 0;
    *count = good ? DivisionCount[league][division] : 0;
}

void STANDINGS_Init(StandingsView *v) {
    SeasonState *s = SEASON_State();
    v->league = 0;
    v->division = 0;
    for (int32_t l = 0; l < 2; ++l)
        for (int32_t d = 0; d < 3; ++d) {
            StandingsEntry *rows = v->entries[l][d];
            int32_t first = DivisionFirst[l][d], n = DivisionCount[l][d];
            // Rows past the division's teams get team -1 and no record. With at most six teams in
            // seven rows, an end mark is always left.
            for (int32_t k = 0; k < STANDINGS_ROWS; ++k)
                rows[k] = {nullptr, k < n ? first + k : -1, 0, 0, -1, 0, -1, 0};
            // Starts below any possible margin, so a division of losing teams still gets its true
            // leader.
            int32_t lead = -100000;
            for (int32_t k = 0; k < n; ++k) {
                StandingsEntry &e = rows[k];
                e.record = SEASON_Record(s, e.team);
                uint32_t w = e.record->wins, games = w + e.record->losses;
                // Cut off, not rounded: 7 wins in 13 games give 7000 / 13 = 538. A team without
                // games gets 0.
                e.pct = games ? int32_t(w * 1000 / games) : 0;
                if (margin(e) > lead) lead = margin(e);
            }
            // Needs a second pass, as the lead is known only after the whole division is read.
            for (int32_t k = 0; k < n; ++k) rows[k].gb2 = lead - margin(rows[k]);
        }
}

void STANDINGS_RankDivision(StandingsView *v) {
    int32_t first, n;
    STANDINGS_Division(v->league, v->division, &first, &n);
    if (!n) return;
    StandingsEntry *rows = v->entries[v->league][v->division];
    for (int32_t k = 0; k < n; ++k) rows[k].divrank = -1;
    // Picks the best unranked row for each rank: smallest gap, then higher percentage, then the
    // earlier row. At equal gaps 2-0 (1000) goes before 10-8 (555).
    for (int32_t rank = 1; rank <= n; ++rank) {
        int32_t best = -1;
        for (int32_t k = 0; k < n; ++k) {
            if (rows[k].divrank != -1) continue;
            if (best < 0 || rows[k].gb2 < rows[best].gb2 ||
                (rows[k].gb2 == rows[best].gb2 && rows[k].pct > rows[best].pct))
                best = k;
        }
        rows[best].divrank = rank;
    }
}

void STANDINGS_RankWildCard(StandingsView *v) {
    int32_t l = v->league;
    if (l != 0 && l != 1) return;
    int32_t best = 0, leaders[3] = {};
    for (int32_t d = 0; d < 3; ++d)
        for (int32_t k = 0; k < DivisionCount[l][d]; ++k) {
            StandingsEntry &e = v->entries[l][d][k];
            e.wcrank = -1;
            if (margin(e) > best) best = margin(e);
            if (e.gb2 == 0) ++leaders[d];
        }
    for (int32_t d = 0; d < 3; ++d)
        for (int32_t k = 0; k < DivisionCount[l][d]; ++k) {
            StandingsEntry &e = v->entries[l][d][k];
            // Measured from the league's best margin for now; the last loop moves the zero to the
            // wild-card leader.
            e.wcgb2 = best - margin(e);
            // A shared division lead puts the whole division in the race.
            e.wceligible = e.gb2 > 0 || leaders[d] > 1;
        }
    // Every eligible team is at most best + 255 behind, so the walk ends.
    int32_t next = 1, worst = 0;
    for (int32_t d = 0; d < 3; ++d)
        for (int32_t k = 0; k < DivisionCount[l][d]; ++k)
            if (v->entries[l][d][k].wcgb2 > worst) worst = v->entries[l][d][k].wcgb2;
    // Goes up one half game at a time and gives ranks 1 to 4 as teams turn up. Teams level on
    // games rank in division and team order, so a fifth team level with the fourth keeps -1.
    for (int32_t gb = 0; gb <= worst && next <= 4; ++gb)
        for (int32_t d = 0; d < 3 && next <= 4; ++d)
            for (int32_t k = 0; k < DivisionCount[l][d] && next <= 4; ++k) {
                StandingsEntry &e = v->entries[l][d][k];
                if (e.wceligible && e.wcgb2 == gb) e.wcrank = next++;
            }
    // The gap of the first-ranked team is taken off the whole league. With margins of 20 for the
    // best team and 12 for that one, its 8 becomes 0 and the best team's 0 becomes -8.
    int32_t z = 0;
    for (int32_t d = 0; d < 3; ++d)
        for (int32_t k = 0; k < DivisionCount[l][d]; ++k)
            if (v->entries[l][d][k].wcrank == 1) z = v->entries[l][d][k].wcgb2;
    for (int32_t d = 0; d < 3; ++d)
        for (int32_t k = 0; k < DivisionCount[l][d]; ++k) v->entries[l][d][k].wcgb2 -= z;
}

char *STANDINGS_GamesBehindText(char *out, int32_t g) {
    // Half-game counts come from 8-bit records, so the text is short.
    int32_t whole = g / 2;
    // Keeps the longest text, "-9999.5", within the 12 bytes.
    if (whole > 9999 || whole < -9999) whole = whole < 0 ? -9999 : 9999;
    if (g % 2 == 0)
        snprintf(out, 12, "%d", whole);
    else
        snprintf(out, 12, "%d.5", whole);
    return out;
}

char *STANDINGS_PctText(char *out, int32_t p) {
    // A perfect record needs its own text, as the other format would print 1000 as ".1000".
    if (p >= 1000)
        snprintf(out, 12, "1.000");
    else
        snprintf(out, 12, ".%03d", p < 0 ? 0 : p);
    return out;
}
