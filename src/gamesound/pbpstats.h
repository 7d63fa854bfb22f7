// The play-by-play's statistical sentences: the numbers of this game and of
// the event log turned into the half-inning summary and the final score.
#pragma once
#include <cstdint>

constexpr int32_t PBP_TEAMS = 33;
constexpr int32_t PBP_SUMMARYKINDS = 70;
constexpr int32_t PBP_SUMMARYRING = 8;

// A team's index in the team-word lists; -1 for an id outside 0..32, which
// no list has a clip for. The second order serves the batter introduction.
int32_t PBP_TeamWords(int32_t team);
int32_t PBP_TeamWordsIntro(int32_t team);

// The half-inning that just ended, as the summary rows test it.
struct PbpInningFacts {
    int32_t runs, hits, homeruns, passes;
    int32_t threestrikeouts;   // 1 with exactly three strikeouts since the last inning marker
    int32_t earlier;           // earlier innings of the log with exactly three
    int32_t lead;              // the batting side's runs minus the other's
};
// Reads the facts from the game's line score and event log. The scans stop
// at the log's end and leave the log's shared cursor where it was.
PbpInningFacts PBP_InningFacts();
// The first row that holds whose kinds are not all among the last eight
// given picks one of them and remembers it; -1 when no row can.
int32_t PBP_SummaryKindOf(const PbpInningFacts &f);
int32_t PBP_InningSummaryKind();   // of the half-inning that just ended
void PBPS_ResetSummaryRing();
int32_t PBP_SummaryRingAt(int32_t i);   // for tests: entry i of the ring

int32_t PBP_SayInningSummarySelector(const int32_t *a);
int32_t PBP_SayGameSummarySelector(const int32_t *a);
int32_t PBP_SayClosingSelector(const int32_t *a);

// The batter's day so far, from the game's statistics of the man at bat.
struct PbpBatterDay {
    int32_t atbats, hits, runs, steals, homeruns, rbi, walks;
};
PbpBatterDay PBP_BatterDay();
// The hits table's clip for H hits in AB at-bats, -1 outside 0 <= H <= AB, 0 < AB < 15.
int32_t PBP_HitsClipIndex(int32_t hits, int32_t atbats);
int32_t PBP_SayBatterIntroFor(int32_t id, int32_t team, int32_t first, const PbpBatterDay &d);
int32_t PBP_SayBatterIntroSelector(const int32_t *a);
