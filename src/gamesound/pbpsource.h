// The play-by-play's phrase source, shared by the game (its phrase tables)
// and the data tool (the speech set it speaks): each group's alternatives,
// their weights and history, and the clip ids they take. A group lists the
// lines it is written with; when it has more alternatives than lines, the
// rest are those lines again behind an opener, so a clip id and its words
// come from one place and cannot drift apart. Header only: the tool does
// not link the game.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>

constexpr int32_t PBP_MAXLINES = 128;
constexpr int32_t PBP_MAXALTS = 128;

struct PbpSourceGroup {
    const char *name;
    int32_t fixed;      // its first clip id, or -1 for the next free run
    int32_t count;      // alternatives (clips)
    int32_t history;    // -1: a plain list that selectors index themselves
    int8_t weights[PBP_MAXALTS];   // all 0: equal weights of 1; a shorter list repeats its last
    const char *lines[PBP_MAXLINES];
};

#define PBP_W(...) {__VA_ARGS__}
#define PBP_T(...) {__VA_ARGS__}
#define PBP_GROUP(name, count, history, weights, lines) {#name, -1, count, history, weights, lines},
#define PBP_FIXED(name, base, count, history, weights, lines) {#name, base, count, history, weights, lines},
inline constexpr PbpSourceGroup PbpSource[] = {
#include "gamesound/pbpphrases.inc"
};
#undef PBP_GROUP
#undef PBP_FIXED
#define PBP_GROUP(name, count, history, weights, lines) PG_##name,
#define PBP_FIXED(name, base, count, history, weights, lines) PG_##name,
enum PbpGroupId : int32_t {
#include "gamesound/pbpphrases.inc"
    PG_COUNT
};
#undef PBP_GROUP
#undef PBP_FIXED

// Groups without a fixed base take runs from here on, in source order.
constexpr int32_t PBP_FIRSTFREECLIP = 13000;
// The name sets: one clip per player id 0..824 from each base.
constexpr int32_t PBP_NAMESET[4] = {3601, 4426, 5251, 6076};
constexpr int32_t PBP_NAMESETSIZE = 825;
constexpr int32_t PBP_NONAME4 = 6853;

constexpr int32_t PBP_GroupBase(int32_t g) {
    int32_t next = PBP_FIRSTFREECLIP;
    for (int32_t i = 0; i < g; ++i)
        if (PbpSource[i].fixed < 0) next += PbpSource[i].count;
    return PbpSource[g].fixed >= 0 ? PbpSource[g].fixed : next;
}
constexpr int32_t PBP_ClipEnd() {   // one past the highest clip id in use
    int32_t end = PBP_NAMESET[3] + PBP_NAMESETSIZE;
    for (int32_t g = 0; g < PG_COUNT; ++g)
        if (PBP_GroupBase(g) + PbpSource[g].count > end) end = PBP_GroupBase(g) + PbpSource[g].count;
    return end;
}
constexpr int32_t PBP_LineCount(int32_t g) {
    int32_t n = 0;
    while (n < PBP_MAXLINES && PbpSource[g].lines[n]) ++n;
    return n;
}
constexpr int32_t PBP_Weight(int32_t g, int32_t v) {
    const int8_t *w = PbpSource[g].weights;
    if (w[0] == 0) return 1;
    int32_t last = 0;
    for (int32_t i = 0; i <= v && i < PBP_MAXALTS && w[i]; ++i) last = w[i];
    return last;
}

// The words of alternative v of group g.
inline void PBP_SourceWords(int32_t g, int32_t v, char *out, size_t size) {
    static const char *const Openers[] = {"Well,", "And", "Now,", "Oh,", "Folks,", "You know,", "Yes sir,", "Look at that,"};
    int32_t n = PBP_LineCount(g);
    if (size) out[0] = 0;
    if (n == 0 || v < 0 || v >= PbpSource[g].count) return;
    if (v < n) {
        snprintf(out, size, "%s", PbpSource[g].lines[v]);
        return;
    }
    const char *line = PbpSource[g].lines[v % n];
    const char *opener = Openers[(v / n - 1 + v) % 8];
    // The line's first word loses its capital behind the opener ("I" keeps it).
    bool word = line[0] >= 'A' && line[0] <= 'Z' && ((line[1] >= 'a' && line[1] <= 'z') || line[1] == ' ' || line[1] == '\'');
    char first = word && !(line[0] == 'I' && (line[1] == ' ' || line[1] == '\'')) ? char(line[0] + 32) : line[0];
    snprintf(out, size, "%s %c%s", opener, first, line[0] ? line + 1 : "");
}

// The shapes the selectors are built for: alternatives and history of each
// group whose numbers the commentary's design fixes (history -1: a list).
struct PbpShape {
    int32_t group, count, history;
};
inline constexpr PbpShape PbpShapes[] = {
    {PG_Separator, 1, -1}, {PG_HalfInningClip, 1, -1}, {PG_ScoreTies, 12, -1}, {PG_Scores, 45, -1},
    {PG_PositionWords1, 10, -1}, {PG_PositionWords2, 10, -1}, {PG_PositionWords3, 10, -1},
    {PG_DistanceWords, 9, -1}, {PG_BallparkRemarks, 168, -1},
    {PG_Welcome, 5, 2}, {PG_Filler, 54, 20}, {PG_PitcherChangeShort, 5, 2}, {PG_PitcherChangeLong, 32, 16},
    {PG_OutsThirdShort, 2, 0}, {PG_OutsThree, 1, -1}, {PG_OutsAndRunners, 21, -1},
    {PG_LeftGameOver, 15, 1}, {PG_LeftLoaded, 2, 1}, {PG_LeftSecondThird, 1, -1}, {PG_LeftTwo, 4, 2},
    {PG_LeftThird, 2, 1}, {PG_LeftSecond, 3, 1}, {PG_LeftFirst, 1, -1}, {PG_LeftNoneSide1, 1, -1},
    {PG_LeftNoneFlag, 2, 1}, {PG_LeftNoneNoFlag, 3, 1},
    {PG_HoldsReached, 11, 3}, {PG_HoldsOne, 17, 8}, {PG_BatterSafe, 13, 1},
    {PG_RunnerMovesSet, 15, 7}, {PG_RunnerMovesClear, 9, 4}, {PG_RunnersAdvance, 13, 6},
    {PG_HomeRunLoaded, 2, 1}, {PG_HomeRunVisitors, 20, 10}, {PG_HomeRunHomeA, 33, -1}, {PG_HomeRunHomeB, 33, -1},
    {PG_HRError, 4, 2}, {PG_HRSitMinus, 5, 2}, {PG_HRSit0Side0, 12, 6}, {PG_HRSit0Side1, 12, 6},
    {PG_LongBall, 24, 12}, {PG_HRSit1Other, 24, 12}, {PG_GroundRuleDouble, 1, -1},
    {PG_GameStartOne, 40, 20}, {PG_GameStartThree, 32, 16},
    {PG_AttendBothBig, 8, 4}, {PG_AttendBoth, 8, 4}, {PG_AttendNightBig, 10, 5}, {PG_AttendNight, 12, 6},
    {PG_AttendDayBig, 8, 4}, {PG_AttendDay, 10, 5}, {PG_CaughtTail, 8, 4},
    {PG_ChaseFirst, 3, 1}, {PG_ChaseSecond, 3, 1}, {PG_ChaseThird, 3, 1}, {PG_ChaseHome, 3, 1},
    {PG_ContestNine, 9, 4}, {PG_ContestThree, 3, 1}, {PG_InningSeven, 5, 3}, {PG_InningMiddle, 19, 5},
    {PG_PitchNumber, 21, 10}, {PG_TipRunTwo, 2, 0}, {PG_SubNewPitcher, 8, 4}, {PG_SubPinchHitPitcher, 13, 6},
    {PG_SubPinchRunner, 8, 4}, {PG_TeamWords, 33, -1}, {PG_SubCodeWords, 26, -1}, {PG_ThrowWords, 41, -1},
    {PG_RunnerOnFirst, 11, 2}, {PG_RunnerOnThirdOnly, 17, 8}, {PG_CornersOccupied, 27, 13}, {PG_PitchCount30, 16, 8},
    {PG_RunScoredMore, 2, 1}, {PG_RunScoredOne, 2, 1},
    {PG_FinalCloseTight, 7, 3}, {PG_FinalClosePitching, 10, 5}, {PG_FinalCloseSlugfest, 9, 4}, {PG_FinalCloseRout, 7, 3},
    {PG_Closing, 12, 5}, {PG_FinalMargin, 32, -1}, {PG_FinalResult, 4, -1}, {PG_FinalSeries, 31, -1}, {PG_FinalBoth, 1, -1},
    {PG_SummaryOpeners, 4, -1}, {PG_ExtraInnings, 2, -1}, {PG_SummaryKinds, 70, -1},
    {PG_FinalTeamScoreFirst, 363, -1}, {PG_FinalTeamScoreSecond, 363, -1}, {PG_FinalWinner, 33, -1},
    {PG_InningWordPairs, 18, -1}, {PG_InningWordsHalf, 10, -1}, {PG_TieWords, 31, -1}, {PG_LeadWords, 30, -1},
    {PG_TrailWords, 30, -1}, {PG_SummaryTeamA, 33, -1}, {PG_SummaryTeamLeads, 33, -1}, {PG_SummaryTeamTrails, 33, -1},
    {PG_TiedLate, 16, 8}, {PG_TiedEarly, 4, 3}, {PG_TypeSixLead, 8, 4}, {PG_LeadBig, 37, 18}, {PG_LeadSmall, 14, 7},
    {PG_TrailBig, 29, 14}, {PG_TrailSmall, 23, 11},
    {PG_IntroFirstWording, 4, 2}, {PG_IntroFirstTeam, 132, -1}, {PG_IntroHits, 119, -1}, {PG_IntroRuns, 6, -1},
    {PG_IntroSteals, 3, -1}, {PG_IntroHomers, 7, -1}, {PG_IntroRbi, 12, -1}, {PG_IntroPlain, 10, 4},
};

// The phrase source's own check (the data tool runs it before it speaks):
// the fixed shapes, histories shorter than the alternatives they avoid,
// weights for the alternatives, lines for every group, value ranges a
// signed byte holds, and no two groups (or a group and the name sets)
// sharing a clip id. Answers false with the first fault.
inline bool PBP_CheckSource(char *fault, size_t size) {
    for (const PbpShape &s : PbpShapes)
        if (PbpSource[s.group].count != s.count || PbpSource[s.group].history != s.history) {
            snprintf(fault, size, "%s has %d alternatives with history %d, not %d with %d", PbpSource[s.group].name,
                     int(PbpSource[s.group].count), int(PbpSource[s.group].history), int(s.count), int(s.history));
            return false;
        }
    for (int32_t g = 0; g < PG_COUNT; ++g) {
        const PbpSourceGroup &s = PbpSource[g];
        int32_t weights = 0;
        while (weights < PBP_MAXALTS && s.weights[weights]) ++weights;
        const char *bad = s.count < 1                                  ? "no alternatives"
                          : PBP_LineCount(g) == 0                      ? "no lines"
                          : s.history >= 0 && s.count > 127            ? "more values than a range holds"
                          : s.history >= s.count && s.count > 1        ? "a history as long as its alternatives"
                          : weights > s.count                          ? "more weights than alternatives"
                          : nullptr;
        for (int32_t v = 0; !bad && v < weights; ++v)
            if (s.weights[v] < 0) bad = "a negative weight";
        if (bad) {
            snprintf(fault, size, "%s: %s", s.name, bad);
            return false;
        }
        int32_t a = PBP_GroupBase(g), b = a + s.count;
        if (a < PBP_NAMESET[3] + PBP_NAMESETSIZE && b > PBP_NAMESET[0]) {
            snprintf(fault, size, "%s overlaps the name clips", s.name);
            return false;
        }
        for (int32_t h = 0; h < g; ++h) {
            int32_t c = PBP_GroupBase(h), d = c + PbpSource[h].count;
            if (a < d && c < b) {
                snprintf(fault, size, "%s and %s share clip ids", s.name, PbpSource[h].name);
                return false;
            }
        }
    }
    return true;
}
