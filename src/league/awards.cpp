/*
 * Picks each league's best batter and best pitcher by points, and fills the season header and a
 * team's win and loss splits from the season state. The search walks the league's teams and slots
 * and keeps the highest result of a score function, which answers -1 for an empty slot or a player
 * short of the required playing time. A score adds up points from banded scales, one for each
 * weighted figure, and some statistics taken as they are.
 */
#include "league/awards.h"

#include <cstring>

#include "data/roster.h"
#include "league/season.h"

namespace {
// Teams 0 to 13 form the first league; the second runs from here up to SEASON_LEAGUETEAMS.
constexpr int32_t HARBOR = 14;

int32_t games() { return SEASON_State()->gamesperteam; }
int32_t innings() { return int32_t(SEASON_Get(SEASON_State()->settings, SEASONSET_INNINGS)); }

int32_t position(int32_t team, int32_t slot) {
    PlayerCard card = {};
    ROSTER_DescribePlayer(team, slot, &card);
    return int32_t(PLAYERDB_CardField(&card, 9));
}

using Score = int32_t (*)(int32_t slot, int32_t team);

void find(int32_t league, Score score, int32_t *team, int32_t *slot) {
    int32_t first = league == 0 ? 0 : HARBOR, end = league == 0 ? HARBOR : SEASON_LEAGUETEAMS;
    // Nobody wins on a score of -1: in a league without a qualifier there
    // is no award rather than one for whoever was looked at first.
    int32_t best = -1;
    *team = *slot = -1;
    for (int32_t t = first; t < end; ++t)
        for (int32_t s = 0; s < NVRAM_SLOTS; ++s) {
            if (ROSTER_PlayerAt(t, s) == NVRAM_EMPTY) continue;   // a hole, with players after it
            int32_t v = score(s, t);
            // Only a strictly better score replaces the leader, so a tie goes to the lower team
            // number, then to the lower slot.
            if (v > best) {
                best = v;
                *team = t;
                *slot = s;
            }
        }
}

// The division counter offset of an opponent (0 East, 1 Central, 2 West
// of its league), and whether it is a Summit League team.
int32_t division(int32_t t) {
    if (t >= 25) return 0;
    if (t >= 19) return 1;
    if (t >= 14) return 2;
    if (t >= 9) return 0;
    if (t >= 4) return 1;
    return 2;
}
}  // namespace

// f is in tenths of an at-bat per game: 162 games of nine innings ask for 162 * 31 / 10 = 502, of
// three innings for 162.
int32_t AWARDS_MinAtBats(int32_t g, int32_t n) {
    int32_t f = n == 9 ? 31 : (n == 1 || n == 3) ? 10 : 20;
    return g * f / 10;
}

// Asks for one inning per game, scaled to the game length. With nine innings and 162 games, 486
// outs give exactly 162 and qualify, while 485 round down to 161 and do not. A length of 0 or less
// counts as nine, which also keeps the divisor from being zero.
int32_t AWARDS_PitcherQualifies(int32_t outs, int32_t g, int32_t n) {
    if (n <= 0) n = 9;
    return 9 * outs / (3 * n) >= g;
}

// The bands meet at their edges: 40 gives 10 by either formula, 50 gives 25 and 60 gives 45. A
// change to one slope therefore shifts the constants of the bands above it.
int32_t AWARDS_HomeRunPoints(int32_t hr) {
    if (hr <= 30) return 0;
    if (hr <= 40) return hr - 30;
    if (hr <= 50) return 10 + 3 * (hr - 40) / 2;
    if (hr <= 60) return 2 * hr - 75;
    return 45 + 5 * (hr - 60);
}

int32_t AWARDS_RbiPoints(int32_t rbi) {
    if (rbi <= 99) return rbi;
    if (rbi <= 139) return 99 + 3 * (rbi - 99) / 2;
    return 2 * rbi - 119;
}

// avg is in thousandths: 280 gives 30 points, 320 gives 80 and 330 gives 98.
int32_t AWARDS_AveragePoints(int32_t avg) {
    if (avg <= 250) return 0;
    if (avg <= 300) return avg - 250;
    if (avg <= 325) return 50 + 3 * (avg - 300) / 2;
    return 2 * avg - 562;
}

int32_t AWARDS_WinPoints(int32_t w) {
    if (w <= 15) return w;
    if (w <= 19) return 15 + 3 * (w - 15) / 2;
    return 21 + 10 * (w - 19);
}

int32_t AWARDS_StrikeoutPoints(int32_t k) {
    if (k <= 150) return k;
    if (k <= 200) return 150 + 3 * (k - 150) / 2;
    if (k <= 250) return 2 * k - 175;
    if (k <= 300) return 325 + 3 * (k - 250);
    return 475 + 5 * (k - 300);
}

int32_t AWARDS_SavePoints(int32_t s) {
    if (s <= 20) return s;
    if (s <= 30) return 20 + 3 * (s - 21) / 2;
    if (s <= 40) return 2 * s - 27;
    if (s <= 50) return 55 + 5 * (s - 40);
    return 105 + 5 * (s - 50);
}

int32_t AWARDS_EraPoints(int32_t e) {
    if (e >= 500) return 0;
    if (e > 300) return 500 - e;
    if (e >= 200) return 200 + 3 * (300 - e);
    // Below 2.00 the band goes on from the 500 points of 2.00, so an
    // average of 1.99 is worth a little more than 2.00, not three times it.
    return 500 + 10 * (200 - e);
}

int32_t AWARDS_Era(int32_t earned, int32_t outs) {
    if (outs <= 0) return 0;
    // 27 outs are nine innings, so this is earned runs per nine innings in 16.16 fixed point, with
    // 64 bits to leave room for the products. 3 earned runs in 27 outs give 300; both steps round
    // down.
    int64_t ratio = int64_t(27) * earned * 65536 / outs;
    return int32_t(ratio * 100 >> 16);
}

int32_t AWARDS_MvpScore(int32_t slot, int32_t team) {
    if (ROSTER_PlayerAt(team, slot) < 0) return -1;
    BattingRecord r = {};
    ROSTER_BattingTotals(team, slot, &r, 0);
    auto stat = [&r](int32_t i) { return int32_t(STATS_BattingStat(&r, i, SPLIT_BATTOTAL)); };
    int32_t ab = stat(1);
    if (ab < AWARDS_MinAtBats(games(), innings())) return -1;
    int32_t hits = stat(2) + stat(3) + stat(4) + stat(5);
    int32_t avg = ab ? hits * 1000 / ab : 0;
    return AWARDS_HomeRunPoints(stat(5)) + AWARDS_RbiPoints(stat(10)) + AWARDS_AveragePoints(avg) + stat(12) +
           stat(11);
}

int32_t AWARDS_PitcherScore(int32_t slot, int32_t team) {
    if (ROSTER_PlayerAt(team, slot) < 0 || position(team, slot) != 1) return -1;
    PitchingRecord r = {};
    ROSTER_PitchingTotals(team, slot, &r, 0);
    auto stat = [&r](int32_t i) { return int32_t(STATS_PitchingStat(&r, i, SPLIT_PITCHTOTAL)); };
    int32_t outs = stat(48);
    if (!AWARDS_PitcherQualifies(outs, games(), innings())) return -1;
    int32_t w = stat(41), l = stat(42);
    int32_t k = int32_t(STATS_PitchingStat(&r, 14, SPLIT_AGAINSTTOTAL));
    // The percentage weighs far more than the wins themselves: 20 wins and 5 losses give 800 here,
    // against 31 from AWARDS_WinPoints.
    int32_t pct = w + l ? 1000 * w / (w + l) : 0;
    // Without outs AWARDS_Era answers 0, which the scale would reward with 2500 points, so that
    // case is given 0 here.
    int32_t era = outs ? AWARDS_EraPoints(AWARDS_Era(stat(49), outs)) : 0;
    return AWARDS_WinPoints(w) + AWARDS_StrikeoutPoints(k) + outs / 3 + pct + AWARDS_SavePoints(stat(43)) +
           stat(46) + stat(47) + era;
}

void AWARDS_FindMvp(int32_t league, int32_t *team, int32_t *slot) {
    find(league == 0 ? 0 : 1, AWARDS_MvpScore, team, slot);
}

void AWARDS_FindBestPitcher(int32_t league, int32_t *team, int32_t *slot) {
    find(league == 0 ? 0 : 1, AWARDS_PitcherScore, team, slot);
}

void AWARDS_GetSeasonHeader(SeasonHeader *h) {
    const SeasonState *s = SEASON_State();
    h->days = s->daycount;
    h->games = s->gamesperteam;
    h->day = s->today;
    h->makeup = s->makeupday;
    // The top bit is the caller's and survives, as do the bits of state above the low six, so the
    // header must already hold values on entry.
    h->settings = (h->settings & 0x80000000u) | (s->settings & 0x7FFFFFFFu);
    uint32_t word = h->state & ~0x3Fu;
    word |= SEASON_Get(s->state, SEASONSTATE_SLOT);
    word |= (s->state >> 7 & 1) << 4;
    word |= SEASON_Get(s->state, SEASONSTATE_OVER) << 5;
    h->state = word;
}

void AWARDS_TeamSplits(int32_t team, TeamSplitRecord *out) {
    memset(out, 0, sizeof *out);
    const SeasonState *s = SEASON_State();
    out->counters[SPLIT_USER] = SCHEDULE_IsUserTeam(s, team);
    int32_t last = s->today < s->daycount ? s->today : s->daycount - 1;
    if (last >= SEASON_MAXDAYS) last = SEASON_MAXDAYS - 1;
    for (int32_t d = 0; d <= last; ++d)
        for (ScheduledGame g : s->days[d]) {
            // A negative team ends the day's list, so games have to be stored without gaps.
            if (GAME_TeamA(g) < 0) break;
            if (!(g & GAME_PLAYED)) continue;
            int32_t a = GAME_TeamA(g), b = GAME_TeamB(g), ra = GAME_RunsA(g), rb = GAME_RunsB(g);
            int32_t opponent;
            bool won;
            if (a == team) {
                won = ra >= rb;   // a tie counts for the home side
                ++out->counters[won ? SPLIT_WINSHOME : SPLIT_LOSSESHOME];
                opponent = b;
            } else if (b == team) {
                won = rb > ra;
                ++out->counters[won ? SPLIT_WINSAWAY : SPLIT_LOSSESAWAY];
                opponent = a;
            } else {
                continue;
            }
            if (opponent < 0 || opponent >= SEASON_LEAGUETEAMS) continue;
            // Twelve counters start at 4: three for wins and three for losses against the first
            // league, then the same for the second. A loss to team 20 goes to 10 + 3 + 1 = 14.
            int32_t base = (opponent >= HARBOR ? 10 : 4) + (won ? 0 : 3);
            ++out->counters[base + division(opponent)];
        }
}
