// The statistical sentences. The summary's facts come from the event log,
// which a loaded save may have crafted: every walk goes through the log's
// own readers, which answer the end mark past the bytes in use, and puts the
// shared cursor back so the ball game's own searches are not moved.
#include "gamesound/pbpstats.h"

#include "audio/audio.h"
#include "audio/gamesound.h"
#include "ballgame/eventlog.h"
#include "ballgame/gamestats.h"
#include "ballgame/gamestate.h"
#include "cmn/random.h"
#include "gamesound/pbp.h"
#include "gamesound/pbpentries.h"
#include "gamesound/pbptables.h"
#include "gamesound/pbptips.h"

namespace {

// Turns a team id into its index in the team-word lists. Each of 0 to 32 appears once, so no two
// teams share words: team 0 says alternative 3.
constexpr int8_t TeamWordOrder[PBP_TEAMS] = {3,  19, 24, 26, 5, 7,  9,  12, 15, 1,  2,  18, 29, 27, 28, 8, 13,
                                             22, 23, 4,  6,  11, 14, 21, 25, 0, 10, 16, 17, 20, 30, 31, 32};
// The batter introductions list the teams in another order, so the two tables cannot be exchanged:
// team 0 is 16 here.
constexpr int8_t TeamWordIntroOrder[PBP_TEAMS] = {16, 24, 25, 26, 17, 18, 19, 20, 22, 14, 15, 23, 29, 27, 28, 3, 6,
                                                  12, 13, 1,  2,  5,  21, 10, 11, 0,  4,  7,  8,  9,  30, 31, 32};

// The marker must lie outside the values a row compares. A small negative would not do, since -4
// is a real lead limit.
constexpr int8_t ANY = -128;
// runs, hits, home runs, free passes, three strikeouts, earlier such innings,
// lead at least, lead at most, kinds of the row.
struct SummaryRow {
    // The first six fields must equal the facts, while the last two are inclusive limits on the
    // lead.
    int8_t field[8];
    int8_t kinds;
};
// A row's clip kinds are numbered from the sum of the kinds before it: the first five rows own 0
// to 4, the sixth 5 and 6. Moving a row or changing its count shifts the clips of the rows after
// it. Order also sets priority, because the search takes the first row that fits.
constexpr SummaryRow SummaryRows[] = {
    {{2, 0, ANY, ANY, ANY, ANY, ANY, ANY}, 1},   {{1, ANY, ANY, ANY, 1, ANY, ANY, ANY}, 1},
    {{0, ANY, ANY, ANY, 1, 2, ANY, ANY}, 1},     {{0, ANY, ANY, ANY, 1, 4, ANY, ANY}, 1},
    {{0, ANY, ANY, ANY, 1, 6, ANY, ANY}, 1},     {{0, 2, 0, 0, ANY, ANY, ANY, ANY}, 2},
    {{0, ANY, ANY, ANY, 1, 5, ANY, ANY}, 1},     {{0, ANY, ANY, ANY, 1, 3, ANY, ANY}, 2},
    {{3, ANY, ANY, ANY, ANY, ANY, 4, 12}, 3},    {{3, ANY, ANY, ANY, ANY, ANY, -4, 1}, 3},
    {{4, ANY, ANY, ANY, ANY, ANY, -4, 2}, 3},    {{5, ANY, ANY, ANY, ANY, ANY, -4, 3}, 3},
    {{2, ANY, ANY, ANY, ANY, ANY, -4, 1}, 4},    {{0, 2, ANY, ANY, ANY, ANY, ANY, ANY}, 4},
    {{0, 3, ANY, ANY, ANY, ANY, ANY, ANY}, 2},   {{0, 4, ANY, ANY, ANY, ANY, ANY, ANY}, 2},
    {{0, 5, ANY, ANY, ANY, ANY, ANY, ANY}, 2},   {{1, 2, ANY, ANY, ANY, ANY, ANY, ANY}, 3},
    {{1, 1, 0, ANY, ANY, ANY, ANY, ANY}, 5},     {{1, 2, 0, 1, ANY, ANY, ANY, ANY}, 3},
    {{4, ANY, ANY, ANY, ANY, ANY, ANY, ANY}, 1}, {{5, ANY, ANY, ANY, ANY, ANY, ANY, ANY}, 1},
    {{3, ANY, ANY, ANY, 1, ANY, ANY, ANY}, 3},   {{0, ANY, ANY, ANY, 1, 7, ANY, ANY}, 2},
    {{4, ANY, ANY, ANY, ANY, ANY, 2, ANY}, 1},   {{5, ANY, ANY, ANY, ANY, ANY, 2, ANY}, 1},
    {{6, ANY, ANY, ANY, ANY, ANY, 2, ANY}, 1},   {{2, ANY, 0, 1, ANY, ANY, ANY, ANY}, 2},
    {{2, ANY, 0, 2, ANY, ANY, ANY, ANY}, 3},     {{3, ANY, 0, 3, ANY, ANY, ANY, ANY}, 1},
    {{4, ANY, 0, 4, ANY, ANY, ANY, ANY}, 1},     {{3, ANY, 0, 5, ANY, ANY, ANY, ANY}, 1},
    {{4, ANY, 0, 6, ANY, ANY, ANY, ANY}, 1},     {{ANY, 5, ANY, ANY, ANY, ANY, ANY, ANY}, 1},
    {{ANY, 6, ANY, ANY, ANY, ANY, ANY, ANY}, 1}, {{ANY, 7, ANY, ANY, ANY, ANY, ANY, ANY}, 1},
    {{ANY, 8, ANY, ANY, ANY, ANY, ANY, ANY}, 1},
};
constexpr int32_t rowkinds() {
    int32_t n = 0;
    for (const SummaryRow &r : SummaryRows) n += r.kinds;
    return n;
}
// Stops the build when the rows and the number of summary clips disagree; the counts here add up
// to 70.
static_assert(sizeof SummaryRows / sizeof SummaryRows[0] == 37 && rowkinds() == PBP_SUMMARYKINDS);

struct SummaryRing {
    // Holds the kinds chosen most recently, with -1 for an empty slot; at is the slot overwritten
    // next.
    int16_t kind[PBP_SUMMARYRING];
    int32_t at;
};
// The eight values must match PBP_SUMMARYRING. A longer ring would start with zeros, which would
// block kind 0 as if it had been said.
SummaryRing Ring = {{-1, -1, -1, -1, -1, -1, -1, -1}, 0};

bool inring(int32_t k) {
    for (int16_t v : Ring.kind)
        if (v == k) return true;
    return false;
}

bool strikeout(int32_t code) { return code == EVT_STRUCKLOOKING || code == EVT_STRUCKSWINGING; }

void say(int32_t clip) { PBPC_Say(clip); }
void sep() { PBPC_Say(0); }
int32_t uniform2() {
    const int32_t w[2] = {1, 1};
    return PBP_Choice(w, 2);
}
int32_t clampi(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

// Ids outside the table answer -1, which callers test before using the word as an index.
int32_t PBP_TeamWords(int32_t team) { return team >= 0 && team < PBP_TEAMS ? TeamWordOrder[team] : -1; }
int32_t PBP_TeamWordsIntro(int32_t team) { return team >= 0 && team < PBP_TEAMS ? TeamWordIntroOrder[team] : -1; }

void PBPS_ResetSummaryRing() {
    for (int16_t &v : Ring.kind) v = -1;
    Ring.at = 0;
}
int32_t PBP_SummaryRingAt(int32_t i) { return i >= 0 && i < PBP_SUMMARYRING ? Ring.kind[i] : -1; }

PbpInningFacts PBP_InningFacts() {
    const GameStatus &s = GameArea.status;
    int32_t side = s.battingside & 1;
    PbpInningFacts f{};
    int32_t half = s.inning >= 1 && s.inning <= LINESCORE_INNINGS ? s.inning - 1 : -1;
    // Past the innings the line score holds, the half's runs are the total less the total at its
    // start. The mask takes the difference as a byte: (3 - 254) & 0xFF is 5.
    f.runs = half >= 0 ? s.linescore.runs[side][half] : (s.runs[side] - s.halfstartruns) & 0xFF;
    // The lead is seen from the batting side and is negative when it trails.
    f.lead = s.runs[side] - s.runs[side ^ 1];

    int32_t saved = EVENTLOG_Cursor();
    int32_t data = 0, strikeouts = 0, sincemark = 0;
    // Walks from the first record: the earlier innings are counted as the
    // markers close them; what follows the last marker is this half-inning.
    for (int32_t code = EVENTLOG_First(&data); code != EVENTLOG_END; code = EVENTLOG_Next(&data)) {
        if (code == EVT_HALFINNING) {
            // A closed half-inning counts when it had exactly three strikeouts, whichever side was
            // batting.
            if (strikeouts == 3) ++f.earlier;
            strikeouts = 0;
            // Clearing at each marker leaves the totals of the records after the last one, which
            // is the half-inning being described.
            f.hits = f.homeruns = f.passes = 0;
            sincemark = 0;
            continue;
        }
        ++sincemark;
        // A home run counts here and again below, so hits include home runs. The range test relies
        // on the hit codes being consecutive.
        if (code >= EVT_SINGLE && code <= EVT_HOMERUN) ++f.hits;
        if (code == EVT_HOMERUN) ++f.homeruns;
        if (code == EVT_WALK || code == EVT_HITBYPITCH) ++f.passes;
        if (strikeout(code)) ++strikeouts;
    }
    EVENTLOG_SetCursor(saved);
    f.threestrikeouts = strikeouts == 3 ? 1 : 0;
    return f;
}

// Finds the first row that fits and still has a kind not in the ring. A fitting row whose kinds
// are all in the ring is passed over for later rows, and -1 means none was left.
int32_t PBP_SummaryKindOf(const PbpInningFacts &f) {
    const int32_t value[6] = {f.runs, f.hits, f.homeruns, f.passes, f.threestrikeouts, f.earlier};
    int32_t first = 0;
    for (const SummaryRow &r : SummaryRows) {
        bool holds = true;
        for (int32_t i = 0; i < 6 && holds; ++i)
            if (r.field[i] != ANY && r.field[i] != value[i]) holds = false;
        if (r.field[6] != ANY && f.lead < r.field[6]) holds = false;
        if (r.field[7] != ANY && f.lead > r.field[7]) holds = false;
        if (holds) {
            // Starts at a random kind and goes round the row once. With first 22, four kinds and a
            // start of 3, the order tried is 25, 22, 23, 24.
            int32_t start = int32_t(getrandom() % uint32_t(r.kinds));
            for (int32_t t = 0; t < r.kinds; ++t) {
                int32_t k = first + (start + t) % r.kinds;
                if (inring(k)) continue;
                // The kind is remembered when chosen, even if the caller then decides not to say
                // it.
                Ring.kind[Ring.at] = int16_t(k);
                Ring.at = (Ring.at + 1) % PBP_SUMMARYRING;
                return k;
            }
        }
        // Must run for rows that do not fit as well, or later rows would get the wrong clip
        // numbers.
        first += r.kinds;
    }
    return -1;
}

// This is not a plain query: a successful call writes to the ring, so asking twice for the same
// half-inning can give two different kinds.
int32_t PBP_InningSummaryKind() { return PBP_SummaryKindOf(PBP_InningFacts()); }

// inning, innings, complete, t0, t1, two all-star flags, r0, r1, extra
// innings, two game-type flags, round, big crowd, lighting, camera script.
int32_t PBP_SayInningSummarySelector(const int32_t *a) {
    int32_t innings = a[1], complete = a[2], t[2] = {a[3], a[4]}, star[2] = {a[5], a[6]}, r[2] = {a[7], a[8]};
    int32_t extra = a[9], big = a[13], light = a[14], camera = a[15];
    // Becomes a zero-based inning from 0 to 9, with the tenth and later sharing 9. A complete
    // inning at 9 gets no summary, since the branch below stops at 8.
    int32_t i = clampi(a[0] < 10 ? a[0] : 10, 1, 10) - 1;
    int32_t k = PBP_InningSummaryKind();
    // Kinds 22 to 25 belong to the row for two runs with a lead from -4 to 1; they are dropped
    // from the last scheduled inning on.
    if (i >= innings - 1 && k >= 22 && k <= 25) k = -1;
    int32_t margin = r[0] > r[1] ? r[0] - r[1] : r[1] - r[0];

    if (complete && i <= 8) {
        // The inning words come in pairs, so the fourth inning (i = 3) uses 6 or 7, while the
        // ninth uses 16 alone.
        if (extra) say(PBP_GroupBase(PG_ExtraInnings) + uniform2());
        else PBP_SayAlternative(PG_InningWordPairs, 2 * i + (i == 8 ? 0 : uniform2()));
        if (r[0] == r[1]) {
            // The tie list covers 0 to 30 runs each; a higher tie goes without its score.
            if (r[0] <= 30) PBP_SayAlternative(PG_TieWords, r[0]);
            // In a nine-inning game the late wording starts at i = 6, the seventh.
            if (i >= 2) PBP_SayGroup(i >= innings - 3 ? PG_TiedLate : PG_TiedEarly);
            else sep();
            return 0;
        }
        // The viewpoint is drawn at random, so the same score may be told as a lead or as a
        // deficit.
        int32_t side = uniform2();
        int32_t d = r[side] - r[side ^ 1];
        int32_t word = PBP_TeamWords(t[side]);
        // The lists start at a margin of 1, so 1 is index 0 and 30 is index 29. Ties have returned
        // above, which keeps d from being 0 and the index from being -1. Margins beyond 30, and
        // one draw in six, use a line without the number.
        if (d >= -30 && d <= 30 && PBP_Chance(5, 6)) {
            if (word >= 0) PBP_SayAlternative(PG_SummaryTeamA, word);
            if (d > 0) PBP_SayAlternative(PG_LeadWords, d - 1);
            else PBP_SayAlternative(PG_TrailWords, -d - 1);
        } else if (word >= 0) {
            PBP_SayAlternative(d > 0 ? PG_SummaryTeamLeads : PG_SummaryTeamTrails, word);
        }
        if (k >= 0) {
            say(PBP_GroupBase(PG_SummaryKinds) + k);
            sep();
            return 0;
        }
        if (star[side] && d > 0) {
            if (t[side] != 30 && t[side] != 31) PBP_SayGroup(PG_TypeSixLead);
            return 0;
        }
        // Integer division puts this at i = 5, the sixth inning, in a nine-inning game. A margin
        // of 8 before that gets the small-margin group, and before the third inning neither.
        bool late = i >= 2 * (innings - 1) / 3;
        if (d > 0) {
            if (d >= 8 && late) PBP_SayGroup(PG_LeadBig);
            else if (i >= 2) PBP_SayGroup(PG_LeadSmall);
        } else {
            if (-d >= 8 && late) PBP_SayGroup(PG_TrailBig);
            else if (i >= 2) PBP_SayGroup(PG_TrailSmall);
        }
        return 0;
    }
    if (!complete) {
        int32_t opener = PBP_GroupBase(PG_SummaryOpeners);
        if (r[0] == r[1] && uniform2()) {
            say(opener);
            PBP_SayAlternative(PG_InningWordsHalf, i);
        } else if (k < 0 && margin > 6) {
            say(opener + 1);
            PBP_SayAlternative(PG_InningWordsHalf, i);
            sep();
        } else if (i >= 2) {
            // A margin above 6 gets here only when a kind was found, because the branch before
            // takes the others.
            if (margin > 5) say(opener + 2);
            else if (margin == 1 && uniform2()) say(opener + 3);
        }
        if (k >= 0) {
            say(PBP_GroupBase(PG_SummaryKinds) + k);
            sep();
        } else if (camera == 0 && innings >= 4 && i == innings - 2) {
            sep();
            // The selector is run directly so that the attendance joins this utterance;
            // PBP_RunEntry would close it with an end mark. In a nine-inning game this happens in
            // the eighth.
            const int32_t args[2] = {big, light};
            PBP_RunSelector(PE_SayAttendance, args);
        }
    }
    return 0;
}

// t0, t1, r0, r1, result kind, closing kind, innings.
int32_t PBP_SayGameSummarySelector(const int32_t *a) {
    int32_t t[2] = {a[0], a[1]}, r[2] = {a[2], a[3]}, result = a[4], closing = a[5], innings = a[6];
    // Equal scores count side 0 as the winner.
    int32_t winner = r[0] >= r[1] ? 0 : 1;
    // The margin list has 32 clips, so larger margins use the last one.
    int32_t d = clampi(r[0] > r[1] ? r[0] - r[1] : r[1] - r[0], 0, 31);
    int32_t w = PBP_TeamWords(t[winner]);
    if (r[0] >= 0 && r[0] <= 10 && r[1] >= 0 && r[1] <= 10) {
        say(PBP_GroupBase(PG_FinalBoth));
        // Each team has eleven scores, 0 to 10, in a row: word 3 with 5 runs is 3 * 11 + 5 = 38.
        // That is why both scores must be at most 10 for this form.
        if (int32_t w0 = PBP_TeamWords(t[0]); w0 >= 0) PBP_SayAlternative(PG_FinalTeamScoreFirst, w0 * 11 + r[0]);
        if (int32_t w1 = PBP_TeamWords(t[1]); w1 >= 0) PBP_SayAlternative(PG_FinalTeamScoreSecond, w1 * 11 + r[1]);
    } else {
        if (w >= 0) PBP_SayAlternative(PG_FinalWinner, w);
        say(PBP_GroupBase(PG_FinalMargin) + d);
    }
    if (result >= 1 && result <= 4) say(PBP_GroupBase(PG_FinalResult) + result - 1);
    // The series clips stop short of the final-score opener: the last two
    // team-word indexes have none.
    else if ((result == 5 || result == 6) && w >= 0 && w < PbpSource[PG_FinalSeries].count)
        say(PBP_GroupBase(PG_FinalSeries) + w);
    if (innings >= 5) {
        // The closing kinds: a close game, a low-scoring one, a high-scoring
        // one, and one where the loser was held down.
        static const int32_t Closings[4] = {PG_FinalCloseTight, PG_FinalClosePitching, PG_FinalCloseSlugfest,
                                            PG_FinalCloseRout};
        sep();
        if (closing >= 1 && closing <= 4) PBP_SayGroup(Closings[closing - 1]);
    }
    sep();
    PBP_SayGroup(PG_Closing);
    return 0;
}

int32_t PBP_SayClosingSelector(const int32_t *) { return PBP_SayGroup(PG_Closing), 0; }

PbpBatterDay PBP_BatterDay() {
    PbpBatterDay d{};
    const FieldActor *b = GAME_Actor(GameArea.roles.batter);
    // Without a batter the day is all zeros; the introduction then finds no hits clip and ends at
    // its plain wording.
    if (!b) return d;
    auto stat = [b](int32_t index) { return STATS_ActorStat(b, GAMEREC_GAME, index, SPLIT_BATTOTAL); };
    d.atbats = stat(1);
    // Hits are the sum of four separate counts, the last of which is also the home runs.
    d.hits = stat(2) + stat(3) + stat(4) + stat(5);
    d.homeruns = stat(5);
    d.walks = stat(6);
    d.rbi = stat(10);
    d.runs = stat(11);
    d.steals = stat(12);
    return d;
}

int32_t PBP_HitsClipIndex(int32_t hits, int32_t atbats) {
    if (atbats <= 0 || atbats > 14 || hits < 0 || hits > atbats) return -1;
    // The clips run by hits, then at-bats up to 14, and each block is one shorter than the one
    // before. No hits takes 0 to 13, one hit 14 to 27, and 2 for 4 is 119 - 91 + 2 = 30. The last,
    // 14 for 14, is 118.
    return 119 - (15 - hits) * (16 - hits) / 2 + (atbats - hits);
}

int32_t PBP_SayBatterIntroFor(int32_t id, int32_t team, int32_t first, const PbpBatterDay &d) {
    sep();
    if (first) {
        int32_t wording = PBP_PickGroup(PG_IntroFirstWording);
        // Each wording has a block of 33 teams: wording 2 with team word 5 is 71.
        if (int32_t w = PBP_TeamWordsIntro(team); w >= 0) PBP_SayAlternative(PG_IntroFirstTeam, wording * PBP_TEAMS + w);
        PBP_SayPlayer(id, 1);
        return 0;
    }
    int32_t hits = PBP_HitsClipIndex(d.hits, d.atbats);
    // A fact that applies can still lose its draw, and the next one then gets its turn, so the
    // introductions vary and the plain group catches the rest.
    if (hits >= 0 && PBP_Chance(11, 12)) {
        PBP_SayAlternative(PG_IntroHits, hits);
    } else if (d.runs > 0 && d.runs < 4 && PBP_Chance(11, 13)) {
        // One to three runs have two wordings each: two runs give 2 or 3.
        PBP_SayAlternative(PG_IntroRuns, 2 * (d.runs - 1) + uniform2());
    } else if (d.steals >= 3 && PBP_Chance(11, 15)) {
        PBP_SayAlternative(PG_IntroSteals, clampi(d.steals, 3, 5) - 3);
    } else if (d.homeruns > 0 && PBP_Chance(11, 13)) {
        // One to three home runs have two wordings each, indexes 0 to 5; four or more share 6.
        PBP_SayAlternative(PG_IntroHomers, d.homeruns < 4 ? 2 * (d.homeruns - 1) + uniform2() : 6);
    } else if (d.rbi > 0 && PBP_Chance(11, 12)) {
        // Up to ten have a line each, 11 to 14 share index 10, and 15 or more use 11.
        PBP_SayAlternative(PG_IntroRbi, d.rbi <= 10 ? d.rbi - 1 : d.rbi < 15 ? 10 : 11);
    } else {
        PBP_SayGroup(PG_IntroPlain);
    }
    PBP_SayPlayer(id, 1);
    return 0;
}

// player id, team, first time up, team.
int32_t PBP_SayBatterIntroSelector(const int32_t *a) {
    // Raised at every batter up: the new at-bat's tips start again.
    PBPT_BatterUp();
    // With the commentary off nothing is said and the day's figures are not read, but the tips
    // above have been restarted all the same.
    return CommentaryOn ? PBP_SayBatterIntroFor(a[0], a[1], a[2], PBP_BatterDay()) : 0;
}
