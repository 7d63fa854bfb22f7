// The commentary's event entries: each raised entry's selector turns the
// facts of the moment into clips of the phrase groups, and the entry closes
// them as one utterance at the class its caller set.
#include "gamesound/pbpentries.h"

#include "audio/gamesound.h"
#include "ballgame/gamestate.h"
#include "cmn/random.h"
#include "gamesound/pbp.h"
#include "gamesound/pbpstats.h"
#include "gamesound/pbptables.h"
#include "gamesound/pbptips.h"
#include "ingame/gamehold.h"

namespace {

// The histories of the picks over parts of a list, which the selectors
// keep themselves; reset with the groups' histories.
struct SubHistories {
    // Each array has one slot more than the history length passed with it: three slots go with a
    // length of 2, the four of a throws row with 3. A longer history needs a longer array.
    int8_t withflag[3];
    int8_t without[3];
    int8_t pick067[3];
    int8_t pick5[3];
    int8_t throws[5][4];
    int8_t touches[3];
};
// The first slot starts at 0 and the others at -1. A slot added to an array needs its own -1 here,
// because aggregate initialization would fill it with 0.
constexpr SubHistories SubStart = {{0, -1, -1}, {0, -1, -1}, {0, -1, -1}, {0, -1, -1}, {{0, -1, -1, -1}, {0, -1, -1, -1}, {0, -1, -1, -1}, {0, -1, -1, -1}, {0, -1, -1, -1}}, {0, -1, -1}};
SubHistories Sub = SubStart;

void say(int32_t clip) { PBPC_Say(clip); }
void sep() { PBPC_Say(0); }
int32_t group(int32_t g) { return PBP_SayGroup(g); }
// The weights are relative and the answer is an index, so choice2(3, 1) favours 0 over 1 by three
// to one.
int32_t choice2(int32_t w0, int32_t w1) {
    int32_t w[2] = {w0, w1};
    return PBP_Choice(w, 2);
}
// The count is clamped to 1..8 because w has eight entries; a request for 9 would still pick among
// eight.
int32_t uniform(int32_t n) {
    int32_t w[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    return PBP_Choice(w, n < 1 ? 1 : n > 8 ? 8 : n);
}
// A pick over values lo..hi of a list, with its own history.
int32_t pickrange(int32_t list, const PhraseRange *ranges, int32_t nranges, int8_t *history, int32_t n) {
    // Ranges include both ends, hence the + 1: {0, 3} and {5, 6} at weight 1 make a total of 4 + 2
    // = 6.
    int32_t total = 0;
    for (int32_t i = 0; i < nranges; ++i) total += (ranges[i].hi - ranges[i].lo + 1) * ranges[i].weight;
    // The pick is the list's own index, not a position within the ranges, so callers can compare
    // it with fixed alternatives.
    int32_t v = PBP_PickWeighted(ranges, history, total, n);
    PBP_SayAlternative(list, v);
    return v;
}

int32_t fielderchase(const int32_t *a) {
    sep();
    static const int32_t Groups[4] = {PG_ChaseFirst, PG_ChaseSecond, PG_ChaseThird, PG_ChaseHome};
    // A base outside 0..3 leaves just the separator, without reading past Groups.
    if (a[0] >= 0 && a[0] <= 3) group(Groups[a[0]]);
    return 0;
}

int32_t fielder(const int32_t *a) {
    // A negative word means the position has no clip; the name is then said alone.
    if (int32_t word = PBP_PositionWord(1, PBP_PlayerPositionCode(a[0])); word >= 0) say(word);
    PBP_SayPlayerName(a[0]);
    return 0;
}

// With a[0] above 1 the wording is alternative 0 or 1, with no history. Otherwise it starts at 2
// and ends at 6 when a[2] is set or at 7 when it is clear, so alternative 7 needs a clear flag.
// The two ranges keep separate histories.
int32_t error(const int32_t *a) {
    static const PhraseRange FlagRange[] = {{2, 6, 1}}, OpenRange[] = {{2, 7, 1}};
    int32_t w;
    if (a[0] > 1) {
        w = uniform(2);
        PBP_SayAlternative(PG_ErrorWords, w);
    } else if (a[2]) {
        w = pickrange(PG_ErrorWords, FlagRange, 1, Sub.withflag, 2);
    } else {
        w = pickrange(PG_ErrorWords, OpenRange, 1, Sub.without, 2);
    }
    // Alternatives 0, 1 and 2 are followed by the player in a[1]; the higher ones stand without a
    // name.
    if (w <= 2) PBP_SayPlayerVariant(a[1], 1, 0);
    return 0;
}

// a[0] selects the sentence: 2 reads its count from a[2], 3 reads it from a[3], and other values
// say nothing. Counts past the end of the wording are held at its last line, so a[2] = 7 says
// alternative 4.
int32_t battingline(const int32_t *a) {
    if (a[0] == 2) {
        PBP_SayAlternative(PG_StealWords, a[2] < 0 ? 0 : a[2] > 4 ? 4 : a[2]);
        PBP_SayPlayerVariant(a[1], 2, 1);
        sep();
    } else if (a[0] == 3) {
        PBP_SayAlternative(PG_CaughtWords, a[3] < 0 ? 0 : a[3] > 3 ? 3 : a[3]);
        PBP_SayPlayerVariant(a[1], 1, 1);
        group(PG_CaughtTail);
    }
    return 0;
}

int32_t runnersleft(const int32_t *a) {
    // The flags are reduced to 0 or 1 because they are added below; a raw argument of 2 would
    // upset the count of runners. The order of the tests matters too: a[5] overrides the bases,
    // and second with third is taken before the general case of two, which is left with the pairs
    // that include first.
    int32_t f = a[0] != 0, s = a[1] != 0, t = a[2] != 0;
    if (a[5]) group(PG_LeftGameOver);
    else if (f && s && t) group(PG_LeftLoaded);
    else if (s && t) say(PBP_GroupBase(PG_LeftSecondThird));
    else if (f + s + t == 2) group(PG_LeftTwo);
    else if (t) group(PG_LeftThird);
    else if (s) group(PG_LeftSecond);
    else if (f) say(PBP_GroupBase(PG_LeftFirst));
    else if (a[3] == 1 && uniform(2) == 0) say(PBP_GroupBase(PG_LeftNoneSide1));
    else group(a[4] ? PG_LeftNoneFlag : PG_LeftNoneNoFlag);
    return 0;
}

int32_t runnerholds(const int32_t *a) {
    // With both a[3] and a[4] set the choice is among 0, 6 and 7; with a[3] alone it is among 0 to
    // 4. Alternative 5 is in neither range.
    static const PhraseRange R067[] = {{0, 0, 1}, {6, 7, 1}}, R5[] = {{0, 4, 1}};
    if (a[0]) group(PG_HoldsReached);
    else if (!a[1]) return 0;
    else if (a[3] && a[4]) pickrange(PG_HoldsTwoOut, R067, 2, Sub.pick067, 2);
    else if (a[3]) pickrange(PG_HoldsTwoOut, R5, 1, Sub.pick5, 2);
    else group(PG_HoldsOne);
    return 0;
}

// The comma discards the group's answer, so the entry's result is a plain 0.
int32_t battersafe(const int32_t *) { return group(PG_BatterSafe), 0; }
int32_t runnermoves(const int32_t *a) { return group(a[0] ? PG_RunnerMovesSet : PG_RunnerMovesClear), 0; }

int32_t runnersadvance(const int32_t *a) {
    if (a[0] == 0) return 0;
    // Picking is separate from speaking here so that alternative 1 can be refused while a[0] is 1.
    // It is redrawn once, not in a loop, and the second pick stands.
    int32_t v = PBP_PickGroup(PG_RunnersAdvance);
    if (v == 1 && a[0] == 1) v = PBP_PickGroup(PG_RunnersAdvance);
    PBP_SayAlternative(PG_RunnersAdvance, v);
    return 0;
}

int32_t pitcherchange(const int32_t *) {
    sep();
    group(PBP_Chance(1, 3) ? PG_PitcherChangeShort : PG_PitcherChangeLong);
    sep();
    return 0;
}

int32_t outsandrunners(const int32_t *a) {
    int32_t outs = a[0], f = a[1] != 0, s = a[2] != 0, t = a[3] != 0;
    // Bases loaded is excluded by !(f && s), so this short form covers third alone or third with
    // one other runner. It ends the sentence without giving the outs.
    if (t && !(f && s) && outs < 2 && PBP_Chance(1, 4)) {
        PBP_SayAlternative(PG_OutsThirdShort, uniform(2));
        return 0;
    }
    if (outs >= 3) {
        say(PBP_GroupBase(PG_OutsThree));
        return 0;
    }
    if (outs < 0) return 0;
    // j is the runner pattern within a block of seven: 0 nobody, 1 one runner, 2 any two, 3
    // loaded, then 4 first and second, 5 first and third, 6 second and third. Two runners get the
    // general or the exact wording by an even draw.
    int32_t n = f + s + t, j = 0;
    if (n == 1) j = 1;
    else if (n == 3) j = 3;
    else if (n == 2) j = uniform(2) ? (f && s ? 4 : f && t ? 5 : 6) : 2;
    // One out with first and third gives 7 + 2 = 9 or 7 + 5 = 12. The highest index is 7 * 2 + 6 =
    // 20, the last of the 21 alternatives.
    PBP_SayAlternative(PG_OutsAndRunners, 7 * outs + j);
    return 0;
}

int32_t score(const int32_t *a) { return PBP_SayScoreWords(a[0], a[1]); }

int32_t homeruncall(const int32_t *a) {
    if (a[0]) group(PG_HomeRunLoaded);
    else if (a[2]) group(PG_HomeRunVisitors);
    else {
        // Both home lists have 33 alternatives, so the team is held to 0..32 before it becomes an
        // index.
        int32_t team = a[1] < 0 ? 0 : a[1] > 32 ? 32 : a[1];
        PBP_SayAlternative(uniform(2) ? PG_HomeRunHomeB : PG_HomeRunHomeA, team);
    }
    return 0;
}

int32_t homerunremark(const int32_t *a) {
    // a[1] outranks the situation in a[0]. Situations other than -1, 0 and 1 say nothing, and the
    // long-ball group in situation 1 needs both a[3] set and more than 400 in a[2].
    if (a[1]) group(PG_HRError);
    else if (a[0] == -1) group(PG_HRSitMinus);
    else if (a[0] == 0) group(a[3] ? PG_HRSit0Side0 : PG_HRSit0Side1);
    else if (a[0] == 1) group(a[3] && a[2] > 400 ? PG_LongBall : PG_HRSit1Other);
    return 0;
}

int32_t groundruledouble(const int32_t *) { return say(PBP_GroupBase(PG_GroundRuleDouble)), 0; }

int32_t gamestart(const int32_t *a) {
    int32_t park = a[0];
    sep();
    if (a[1] == 1) {
        if (park >= 0 && park < 33) PBP_SayAlternative(PG_ParkOpeners, park);
        group(PG_GameStartOne);
    } else if (a[1] == 3 || a[1] == 7) {
        int32_t v = uniform(2);
        // The list holds two lines per park, side by side: park 5 has alternatives 10 and 11. An
        // unknown park skips this line but still gets the general opening.
        if (park >= 0 && park < 33) PBP_SayAlternative(PG_ParkPairs, 2 * park + v);
        group(PG_GameStartThree);
    }
    sep();
    return 0;
}

int32_t attendance(const int32_t *a) {
    bool big = a[0] != 0;
    int32_t light = a[1];
    sep();
    // Both low bits are tested together first, since a value of 3 would also pass the test for bit
    // 2. Anything without bit 2, including 0, counts as day.
    if ((light & 3) == 3) group(big ? PG_AttendBothBig : PG_AttendBoth);
    else if (light & 2) group(big ? PG_AttendNightBig : PG_AttendNight);
    else group(big ? PG_AttendDayBig : PG_AttendDay);
    sep();
    return 0;
}

int32_t filler(const int32_t *) { return group(PG_Filler), 0; }
int32_t parkindex(const int32_t *a) { return PBP_BallparkRemarkIndex(a[0]); }

int32_t ballpark(const int32_t *a) {
    sep();
    // The bound comes from the source table, so the clip stays within that group's run; with 168
    // alternatives the last index is 167. Outside it just the separators are sent.
    if (a[0] >= 0 && a[0] < PbpSource[PG_BallparkRemarks].count) say(10509 + a[0]);
    sep();
    return 0;
}

int32_t welcome(const int32_t *) { return group(PG_Welcome), 0; }
int32_t pitchnumber(const int32_t *) { return group(PG_PitchNumber), 0; }
int32_t runneronfirst(const int32_t *) { return group(PG_RunnerOnFirst), 0; }
int32_t runneronthird(const int32_t *) { return group(PG_RunnerOnThirdOnly), 0; }
int32_t corners(const int32_t *) { return group(PG_CornersOccupied), 0; }
int32_t pitchcount30(const int32_t *) { return group(PG_PitchCount30), 0; }
// The draw is made when a[0] is above 1, and then half the time; a single run goes straight to the
// second group.
int32_t runscored(const int32_t *a) { return group(a[0] > 1 && uniform(2) == 0 ? PG_RunScoredMore : PG_RunScoredOne), 0; }

int32_t contestdistance(const int32_t *a) {
    int32_t feet = a[1], mark = a[2];
    // The draw comes before the distance test, so it uses up a random choice even for a short hit.
    // Index 1 has one chance in four.
    if (choice2(3, 1) == 1 && feet > 400) {
        // The bands do not share one rule at their upper ends: 475 is still band 1, but 515 is
        // already band 4 and 600 band 8. The nine bands give clips 7171 to 7179.
        int32_t band = feet <= 450 ? 0 : feet <= 475 ? 1 : feet <= 500 ? 2 : feet < 515 ? 3 : feet <= 530 ? 4
                     : feet <= 540 ? 5 : feet <= 550 ? 6 : feet < 600 ? 7 : 8;
        say(7171 + band);
    } else if (choice2(2, 1) == 0) {
        group(PG_ContestNine);
    } else {
        group(PG_ContestThree);
        PBP_SayPlayerVariant(a[0], 2, 1);
    }
    // The margins are strict. With a mark of 450, a hit of 450 adds nothing, 451 to 480 is past it
    // and 481 is beyond it.
    if (feet > mark + 30) say(PBP_GroupBase(PG_ContestMarkBeyond));
    else if (feet > mark) say(PBP_GroupBase(PG_ContestMarkPast));
    // This remark is added on top of whatever was said above, so one utterance can hold the
    // distance, the mark and the long ball.
    if (feet >= 590) group(PG_LongBall);
    return 0;
}

// Seven and nine innings have two such innings each; lengths not listed have one, for example the
// fourth of six (6 / 2 + 1).
int32_t PBP_MiddleInning(int32_t inning, int32_t innings) {
    switch (innings) {
    case 3: return inning == 2;
    case 5: return inning == 3;
    case 7: return inning == 3 || inning == 5;
    case 9: return inning == 3 || inning == 7;
    default: return inning == innings / 2 + 1;
    }
}

int32_t inningend(const int32_t *a) {
    if (!PBP_MiddleInning(a[0], a[1])) return 0;
    sep();
    // The seventh has its own line ahead of the general one. A seven-inning game does not get it,
    // since there the test above passes for 3 and 5.
    if (a[0] == 7) group(PG_InningSeven);
    group(PG_InningMiddle);
    sep();
    return 0;
}

int32_t halfinningclip(const int32_t *) { return say(356), 0; }

// Speaks no clip: the answer of 1, 2 or 3, weighted 45, 35 and 20, goes back to the caller through
// PBP_RunEntry, which still sends the end mark.
int32_t pickremarkbits(const int32_t *) {
    static const int32_t w[3] = {45, 35, 20};
    return 1 + PBP_Choice(w, 3);
}
int32_t pickcatchremark(const int32_t *) {
    static const int32_t w[3] = {60, 30, 10};
    return 1 + PBP_Choice(w, 3);
}

int32_t tiprun(const int32_t *a) {
    // A tip is said when the drawn value is above a[0], so it grows rarer as a[0] rises: four
    // chances in five at 0, three at 1, and one from 3 to 99, where the 100 alone still passes.
    static const int32_t Values[5] = {0, 1, 2, 3, 100};
    int32_t v = Values[uniform(5)];
    if (v <= a[0]) return 0;
    if (a[1] == 0) {
        say(PBP_GroupBase(PG_TipRunZero));
        return 1;
    }
    if (a[1] == 2 || a[1] == 3) {
        PBP_SayAlternative(PG_TipRunTwo, uniform(2));
        return 1;
    }
    // A draw that passes still answers 0 when a[1] is not 0, 2 or 3, because nothing was said.
    return 0;
}

int32_t throwcall(const int32_t *a) {
    // Each kind owns a stretch of one shared list, and alternatives 4 and 7 belong to none. Counts
    // must match the number of ranges in each kind, which is two for Kind1; an unknown kind is
    // treated as 0.
    static const PhraseRange Kind0[] = {{26, 30, 1}}, Kind1[] = {{0, 3, 1}, {5, 6, 1}}, Kind2[] = {{8, 16, 1}},
                             Kind3[] = {{17, 25, 1}}, Kind4[] = {{31, 40, 1}};
    static const PhraseRange *const Kinds[5] = {Kind0, Kind1, Kind2, Kind3, Kind4};
    static const int32_t Counts[5] = {1, 2, 1, 1, 1};
    int32_t k = a[0] >= 0 && a[0] <= 4 ? a[0] : 0;
    pickrange(PG_ThrowWords, Kinds[k], Counts[k], Sub.throws[k], 3);
    return 0;
}

int32_t battedball(const int32_t *a) {
    static const PhraseRange Touch[] = {{3, 4, 1}, {9, 10, 1}, {13, 14, 1}};
    // Without a touch, alternative 4 is said directly and leaves the history alone. It takes the
    // player's name below, as 3 and 4 do when picked.
    int32_t w = 4;
    if (a[0] == 1) w = pickrange(PG_CatchWords, Touch, 3, Sub.touches, 2);
    else PBP_SayAlternative(PG_CatchWords, w);
    if (w == 3 || w == 4) PBP_SayPlayerVariant(a[1], 2, 0);
    return 0;
}

// The substitution notices' announcements: a code by the position (0 and 6
// a new pitcher, 50 more for a left-hander; 10 pinch runner, 11 pinch
// hitter, 13 pinch hitter for the pitcher).
int32_t teamside(int32_t team) { return GameArea.status.teams[1] == team ? 1 : 0; }

int32_t statoverlay(const int32_t *a) {
    // The 50 that marks a left-hander is removed, so 56 and 6 are announced alike here;
    // PBP_SayStatOverlay's wording does not depend on the hand.
    int32_t code = a[0] >= 50 ? a[0] - 50 : a[0];
    if (code == 0 || code == 6) {
        if (uniform(2) == 0) {
            PBP_SayAlternative(PG_TeamWords, a[2] < 0 || a[2] > 32 ? 0 : a[2]);
        } else {
            group(PG_SubNewPitcher);
            sep();
        }
    } else if (code == 13) {
        group(PG_SubPinchHitPitcher);
    } else if (code == 10) {
        group(PG_SubPinchRunner);
    } else {
        // The four lines form two pairs. Half the time the team's side chooses the pair, otherwise
        // the flag in a[3], and a second draw picks within it: pair 1 gives 2 or 3.
        int32_t pair = uniform(2) == 0 ? teamside(a[2]) : a[3] != 0;
        PBP_SayAlternative(PG_SubPairs, 2 * pair + uniform(2));
    }
    return 0;
}

int32_t statoverlayteam(const int32_t *a) {
    bool left = a[0] >= 50;
    int32_t code = left ? a[0] - 50 : a[0];
    // The pinch hitter for the pitcher shares code 11's wording. Left at 13 it would be turned
    // away by the range test below.
    if (code == 13) code = 11;
    if ((code == 0 || code == 6) && PBP_Chance(1, 4)) {
        PBP_SayAlternative(PG_SubPitcherWords, left ? 1 : 0);
        PBP_SayPlayerName(a[1]);
    } else if (code < 0 || code > 12) {
        return 0;
    } else if (PBP_HasNameClip(a[1]) && !PBP_Chance(1, 5)) {
        PBP_SayAlternative(PG_SubCodeWords, code);
        PBP_SayPlayerName(a[1]);
    } else {
        // The list of 26 has two halves of 13: codes 0 to 12 lead into a name, and the same codes
        // plus 13 stand without one. Code 10 becomes 23 here.
        PBP_SayAlternative(PG_SubCodeWords, code + 13);
    }
    return 0;
}

using Selector = int32_t (*)(const int32_t *);
// Rows are placed by their id, not their position, so their order in the table is free; a repeated
// id would keep the later selector.
struct EntryRow {
    int32_t entry;
    Selector selector;
};
const EntryRow Rows[] = {
    {PE_SayFielderChase, fielderchase}, {PE_SayFielder, fielder}, {PE_SayError, error},
    {PE_SayBattingLine, battingline}, {PE_SayRunnersLeft, runnersleft}, {PE_SayRunnerHolds, runnerholds},
    {PE_SayBatterSafe, battersafe}, {PE_SayRunnerMoves, runnermoves}, {PE_SayRunnersAdvance, runnersadvance},
    {PE_SayPitcherChange, pitcherchange}, {PE_SayOutsAndRunners, outsandrunners}, {PE_SayScore, score},
    {PE_SayHomeRunCall, homeruncall}, {PE_SayHomeRunRemark, homerunremark}, {PE_SayGameSummary, PBP_SayGameSummarySelector},
    {PE_SayClosing, PBP_SayClosingSelector}, {PE_SayGroundRuleDouble, groundruledouble}, {PE_SayGameStart, gamestart},
    {PE_SayAttendance, attendance}, {PE_SayFiller, filler}, {PE_BallparkRemarkIndex, parkindex},
    {PE_SayBallpark, ballpark}, {PE_SayWelcome, welcome}, {PE_SayPitchNumber, pitchnumber},
    {PE_SayContestDistance, contestdistance}, {PE_SayInningEnd, inningend}, {PE_SayHalfInningClip, halfinningclip},
    {PE_PickRemarkBits, pickremarkbits}, {PE_PickCatchRemark, pickcatchremark}, {PE_TipRun, tiprun},
    {PE_SayThrow, throwcall}, {PE_SayBattedBall, battedball}, {PE_SayStatOverlay, statoverlay},
    {PE_SayStatOverlayTeam, statoverlayteam}, {PE_SayRunnerOnFirst, runneronfirst},
    {PE_SayRunnerOnThirdOnly, runneronthird}, {PE_SayCornersOccupied, corners}, {PE_SayPitchCount30, pitchcount30},
    {PE_SayRunScored, runscored}, {PE_SayInningSummary, PBP_SayInningSummarySelector},
    {PE_SayBatterIntro, PBP_SayBatterIntroSelector},
};

// Static storage starts as null, so an entry without a row stays null, which the functions below
// test before calling.
Selector selectors[PE_COUNT];
bool fill() {
    for (const EntryRow &r : Rows) selectors[r.entry] = r.selector;
    return true;
}
// This initializer is what runs fill; without it the selector table would stay empty.
const bool Filled = fill();

}  // namespace

void PBP_ResetSubHistories() { Sub = SubStart; }

int32_t PBP_MiddleInningTest(int32_t inning, int32_t innings) { return PBP_MiddleInning(inning, innings); }

bool PBP_EntryBuilt(int32_t entry) { return Filled && entry >= 0 && entry < PE_COUNT && selectors[entry]; }

// The arguments go through as given, without narrowing or padding, so the caller's array must
// reach as far as the selector reads.
int32_t PBP_RunSelector(int32_t entry, const int32_t *args) {
    return entry >= 0 && entry < PE_COUNT && selectors[entry] ? selectors[entry](args) : 0;
}

int32_t PBP_RunEntry(int32_t entry, const int32_t *args) {
    if (entry < 0 || entry >= PE_COUNT) return 0;
    // Arguments the entry does not supply read as 0, and sixteen slots are enough for the inning
    // summary, which reads up to a[15].
    int32_t v[16] = {};
    // Each argument is cut to 16 signed bits: 40000 arrives as -25536.
    for (int32_t k = 0; k < PbpEntryArgs[entry] && k < 16; ++k) v[k] = int16_t(args[k]);
    // The ballpark's index is a query of the tables, not an entry: no end mark.
    bool utterance = entry != PE_BallparkRemarkIndex;
    int32_t r = selectors[entry] ? selectors[entry](v) : entry == PE_BallparkRemarkIndex ? -1 : 0;
    // The end mark is sent even if the selector said nothing or is missing, so one entry's clips
    // cannot run into the next one's.
    if (utterance) PBPC_Say(-1);
    return r;
}

namespace {
void hold(int32_t on) { on ? PBPC_SetHold() : PBPC_ClearHold(); }
void resetrunnerremark() {}
// The table is filled by position, so its order must follow the members of PbpHookTable.
const PbpHookTable Hooks = {PBPC_SetPriority, PBPC_Update, PBPC_Reset, PBPC_LoadOffsets, PBPC_Shutdown,
                            PBPC_FadeOut,     hold,        PBPC_RefreshVolume, PBP_RunEntry, PBPT_TipFinished,
                            resetrunnerremark, PBPS_ResetSummaryRing};
}  // namespace

void PBP_Install() {
    // Hooks has static storage, so the pointer stays valid for as long as it is installed.
    PBP_Hooks = &Hooks;
    // The skippable wait watches the commentary's stream, whichever is installed.
    StatlineSpeech = {[] { return PbpStream.idle() ? 1 : 0; }, [] { PbpStream.stop(); }};
}
void PBP_Uninstall() {
    PBP_Hooks = nullptr;
    StatlineSpeech = StatlineSpeechDefaults;
}
