// The statistical sentences and the tips' wait over a recording speech
// stream (clip n at offset n x 256) and synthetic event logs.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "audio/audio.h"
#include "audio/gamesound.h"
#include "ballgame/eventlog.h"
#include "ballgame/gamestate.h"
#include "cmn/random.h"
#include "data/nvram.h"
#include "gamesound/pbp.h"
#include "gamesound/pbpentries.h"
#include "gamesound/pbpstats.h"
#include "gamesound/pbptables.h"
#include "gamesound/pbptips.h"
#include "gamesound/pbpzone.h"
#include "ingame/pad.h"

namespace {

using V = std::vector<int32_t>;

struct Stream {
    V clips;
    int32_t idle = 1, stops = 0, buffered = 0;
} *S = nullptr;
std::vector<uint8_t> Table;

std::deque<uint32_t> Script;
uint32_t scripted() {
    if (Script.empty()) return 0;
    uint32_t v = Script.front();
    Script.pop_front();
    return v;
}

const PbpStreamOps Recording = {
    [] { return S->idle; },
    [](int32_t code, int32_t a) {
        if (code == 6) S->clips.push_back(a == -1 ? -1 : int32_t((uint32_t(a) & 0x7FFFFFFF) >> 8));
    },
    [](int32_t) {},
    [](int32_t, int32_t) {},
    [] { ++S->stops; },
    [] {},
    [](uint32_t *size) -> const uint8_t * {
        *size = uint32_t(Table.size());
        return Table.data();
    },
    [](const uint8_t *) {},
    [] { return 1000u; },
    [] { return S->buffered; },
};

class PbpStats : public ::testing::Test {
protected:
    Stream stream;
    AudioSettings settings = {65536, 65536, 65536, 65536, 0, 0};
    AudioSettings *savedoptions = AudioOptions;
    int32_t savedon = CommentaryOn;
    GameSetup savedsetup = GameSetupBlock;
    void SetUp() override {
        S = &stream;
        if (Table.empty()) {
            Table.resize(size_t(3 * PBP_ClipEnd()));
            for (int32_t n = 0; n < PBP_ClipEnd(); ++n) {
                uint32_t r = uint32_t(n) | (n & 1 ? 0x800000u : 0);
                Table[size_t(3 * n)] = uint8_t(r), Table[size_t(3 * n + 1)] = uint8_t(r >> 8);
                Table[size_t(3 * n + 2)] = uint8_t(r >> 16);
            }
        }
        AudioOptions = &settings;
        CommentaryOn = 1;
        PbpStream = Recording;
        PBP_Install();
        PBP_ResetHistories();
        PBP_LoadOffsets();
        PBP_ResetSummaryRing();
        Script.clear();
        RandomSource = scripted;
        GameArea.status = GameStatus{};
        EVENTLOG_Reset();
    }
    void TearDown() override {
        PBP_Shutdown();
        PBP_Uninstall();
        PbpStream = PbpStreamDefaults;
        RandomSource = nullptr;
        AudioOptions = savedoptions;
        CommentaryOn = savedon;
        GameSetupBlock = savedsetup;
        GameArea.status = GameStatus{};
        EVENTLOG_Reset();
        S = nullptr;
    }
    // What one raised entry queued, end mark included.
    V said(int32_t entry, V args, std::deque<uint32_t> script = {}) {
        stream.clips.clear();
        Script = script;
        PBP_SetPriority(29);
        args.resize(16);
        PBP_Entry(entry, args.data());
        for (int32_t i = 0; i < 4 && ::Pbp.queue.used; ++i) PBP_Update(1);
        return stream.clips;
    }
    // A log of records {code, data...}; the last half-inning is left open.
    static void log(std::initializer_list<V> records) {
        EVENTLOG_Reset();
        for (const V &r : records)
            for (int32_t b : r) EVENTLOG_Add(b);
    }
    static void half(int32_t side, int32_t inning, int32_t runs, int32_t lead) {
        GameStatus &s = GameArea.status;
        s.battingside = uint8_t(side);
        s.inning = uint8_t(inning);
        s.innings = 9;
        s.linescore.runs[side][inning - 1] = uint8_t(runs);
        s.runs[side] = 10 + lead;
        s.runs[side ^ 1] = 10;
    }
};

int32_t base(int32_t g) { return PBP_GroupBase(g); }
const V K3 = {EVT_STRUCKLOOKING}, KS = {EVT_STRUCKSWINGING}, MARK = {EVT_HALFINNING, 0, 0, 0};

TEST_F(PbpStats, TeamWordsArePermutationsOfTheThirtyThreeTeams) {
    for (auto order : {PBP_TeamWords, PBP_TeamWordsIntro}) {
        std::vector<int32_t> seen(PBP_TEAMS, 0);
        for (int32_t t = 0; t < PBP_TEAMS; ++t) {
            int32_t w = order(t);
            ASSERT_TRUE(w >= 0 && w < PBP_TEAMS) << t;
            ++seen[size_t(w)];
        }
        EXPECT_EQ(seen, std::vector<int32_t>(PBP_TEAMS, 1));
        for (int32_t bad : {-1, 33, 255, -32768}) EXPECT_EQ(order(bad), -1) << bad;
    }
    struct {
        int32_t team, first, second;
    } rows[] = {{0, 3, 16}, {1, 19, 24}, {9, 1, 14}, {25, 0, 0}, {26, 10, 4}, {32, 32, 32}};
    for (auto &r : rows) {
        EXPECT_EQ(PBP_TeamWords(r.team), r.first) << r.team;
        EXPECT_EQ(PBP_TeamWordsIntro(r.team), r.second) << r.team;
    }
}

TEST_F(PbpStats, SummaryKindsFromTheEventLog) {
    // Two runs on no hits: kind 0 while it is not among the last eight; with
    // a lead outside row 12's range nothing else matches once it is.
    log({MARK, {EVT_ERROR}, {EVT_RUN, 1}, {EVT_ERROR}, {EVT_RUN, 2}});
    half(1, 3, 2, 2);
    EXPECT_EQ(PBP_InningSummaryKind(), 0);
    EXPECT_EQ(PBP_InningSummaryKind(), -1);
    // ...and level, row 12 takes over from the drawn kind onwards, wrapping
    // (every row that holds draws, row 0 first).
    half(1, 3, 2, 0);
    EXPECT_EQ(PBP_SummaryKindOf(PBP_InningFacts()), 22);
    Script = {0, 2};
    EXPECT_EQ(PBP_SummaryKindOf(PBP_InningFacts()), 24);
    Script = {0, 2};
    EXPECT_EQ(PBP_SummaryKindOf(PBP_InningFacts()), 25);
    Script = {0, 2};
    EXPECT_EQ(PBP_SummaryKindOf(PBP_InningFacts()), 23);

    // The ring of eight holds a kind back until eight others were given.
    PBP_ResetSummaryRing();
    PbpInningFacts one{0, 0, 0, 0, 0, 0, 99};   // no row but these
    PbpInningFacts twoKs = one, eight = one;
    twoKs.runs = 2;   // kind 0 (no hits)
    eight.hits = 8;   // kind 69
    EXPECT_EQ(PBP_SummaryKindOf(twoKs), 0);
    PbpInningFacts others[] = {{0, 5, 0, 0, 0, 0, 99}, {0, 6, 0, 0, 0, 0, 99}, {0, 7, 0, 0, 0, 0, 99},
                               {4, 0, 0, 0, 0, 0, 99}, {5, 0, 0, 0, 0, 0, 99}, {6, 0, 0, 0, 0, 0, 99},
                               {3, 0, 0, 3, 0, 0, 99}};
    for (const PbpInningFacts &f : others) EXPECT_GE(PBP_SummaryKindOf(f), 0);
    EXPECT_EQ(PBP_SummaryKindOf(twoKs), -1) << "still in the ring after seven others";
    EXPECT_EQ(PBP_SummaryKindOf(eight), 69);
    EXPECT_EQ(PBP_SummaryKindOf(twoKs), 0) << "eight others pushed it out";

    // Nothing matches a quiet inning.
    log({MARK, {EVT_FLYOUT}, {EVT_OTHEROUT}, K3});
    half(0, 4, 0, 1);
    EXPECT_EQ(PBP_InningSummaryKind(), -1);

    // Innings of exactly three strikeouts before this one: two (the one with
    // four does not count, nor does this half), so this three-strikeout half
    // is row 2's kind 2, and the log's cursor is left where it was.
    log({K3, KS, K3, MARK, K3, K3, K3, KS, MARK, KS, {EVT_SINGLE}, KS, K3, MARK, K3, MARK, K3, KS, K3});
    half(1, 5, 0, 0);
    PBP_ResetSummaryRing();
    EVENTLOG_SetCursor(3);
    PbpInningFacts f = PBP_InningFacts();
    EXPECT_EQ(EVENTLOG_Cursor(), 3);
    EXPECT_EQ(f.earlier, 2);
    EXPECT_EQ(f.threestrikeouts, 1);
    EXPECT_EQ(f.hits, 0) << "the single was in an earlier inning";
    EXPECT_EQ(PBP_SummaryKindOf(f), 2);
}

TEST_F(PbpStats, InningSummaryBranches) {
    const int32_t tie = base(PG_TieWords), pairs = base(PG_InningWordPairs), kinds = base(PG_SummaryKinds);
    // inning, innings, complete, t0, t1, star0, star1, r0, r1, extra, -, -, -, big, light, camera
    struct Row {
        const char *what;
        V args;
        std::deque<uint32_t> script;
        V clips;
    } rows[] = {
        {"tied after one, no summary", {1, 9, 1, 0, 1, 0, 0, 2, 2}, {}, {pairs, tie + 2, 0, -1}},
        {"tied late", {8, 9, 1, 0, 1, 0, 0, 3, 3}, {}, {pairs + 14, tie + 3, base(PG_TiedLate), -1}},
        {"extra innings, tied", {9, 9, 1, 0, 1, 0, 0, 4, 4, 1}, {1}, {7149, tie + 4, base(PG_TiedLate), -1}},
        // side 1 picked, leads by 3: its word, then the leading word for 3; early, so nothing more
        {"leading", {2, 9, 1, 9, 0, 0, 0, 1, 4}, {0, 1, 1}, {pairs + 2, base(PG_SummaryTeamA) + 3, base(PG_LeadWords) + 2, -1}},
        // side 0 picked, trails by 3 in the fourth: its word, trailing word, a trailing remark
        {"trailing", {4, 9, 1, 9, 0, 0, 0, 1, 4}, {0, 0, 1}, {pairs + 6, base(PG_SummaryTeamA) + 1, base(PG_TrailWords) + 2, base(PG_TrailSmall), -1}},
        // one time in six the leading team's own list, and a big late lead
        {"big lead late", {7, 9, 1, 9, 0, 0, 0, 12, 1}, {0, 0, 0, 0}, {pairs + 12, base(PG_SummaryTeamLeads) + 1, base(PG_LeadBig), -1}},
        // first half, level and one in two: the opener and the inning word
        {"first half level", {3, 9, 0, 0, 1, 0, 0, 2, 2}, {1}, {2114, base(PG_InningWordsHalf) + 2, -1}},
        {"first half big margin", {3, 9, 0, 0, 1, 0, 0, 9, 1}, {}, {2115, base(PG_InningWordsHalf) + 2, 0, -1}},
    };
    for (Row &r : rows) {
        SCOPED_TRACE(r.what);
        PBP_ResetHistories();
        PBP_ResetSummaryRing();
        EVENTLOG_Reset();
        half(r.args[2] ? 0 : 1, r.args[0], 0, 0);
        EXPECT_EQ(said(PE_SayInningSummary, r.args, r.script), r.clips);
    }
    // With a summary kind: said after the score words (two runs on no hits).
    log({MARK, {EVT_WALK}, {EVT_RUN, 1}});
    half(0, 2, 2, 0);
    PBP_ResetSummaryRing();
    EXPECT_EQ(said(PE_SayInningSummary, {2, 9, 1, 0, 1, 0, 0, 3, 3}), (V{pairs + 2, tie + 3, 0, -1}))
        << "a tie is said without the summary";
    PBP_ResetSummaryRing();
    EXPECT_EQ(said(PE_SayInningSummary, {2, 9, 1, 0, 1, 0, 0, 5, 3}, {0, 0, 0, 5}),
              (V{pairs + 2, base(PG_SummaryTeamA) + 3, base(PG_LeadWords) + 1, kinds + 0, 0, -1}));
}

TEST_F(PbpStats, FinalScore) {
    const int32_t first = base(PG_FinalTeamScoreFirst), second = base(PG_FinalTeamScoreSecond);
    const int32_t close = base(PG_Closing);
    // t0, t1, r0, r1, result, closing kind, innings
    struct Row {
        V args;
        V clips;
    } rows[] = {
        // both at most 10: the opener and each team's score clip (team words 26 and 12)
        {{3, 7, 5, 3, 0, 0, 9}, {2568, first + 26 * 11 + 5, second + 12 * 11 + 3, 0, 0, close, -1}},
        {{3, 7, 0, 10, 2, 1, 9}, {2568, first + 26 * 11, second + 12 * 11 + 10, 2534, 0, base(PG_FinalCloseTight), 0, close, -1}},
        // otherwise the winner (side 1, team 7) and the margin
        {{3, 7, 2, 14, 4, 4, 9}, {base(PG_FinalWinner) + 12, 2512, 2536, 0, base(PG_FinalCloseRout), 0, close, -1}},
        {{3, 7, 40, 2, 0, 2, 4}, {base(PG_FinalWinner) + 26, 2531, 0, close, -1}},   // margin at most 31; short game
        // the series clip by the winner's team word; the last two have none
        {{9, 0, 1, 0, 5, 3, 9}, {2568, first + 11 + 1, second + 3 * 11, 2538, 0, base(PG_FinalCloseSlugfest), 0, close, -1}},
        {{32, 0, 1, 0, 6, 0, 9}, {2568, first + 32 * 11 + 1, second + 3 * 11, 0, 0, close, -1}},
        // an unknown team says no team clip
        {{40, 7, 5, 3, 0, 0, 3}, {2568, second + 12 * 11 + 3, 0, close, -1}},
    };
    for (Row &r : rows) {
        SCOPED_TRACE(testing::PrintToString(r.args));
        PBP_ResetHistories();
        EXPECT_EQ(said(PE_SayGameSummary, r.args), r.clips);
    }
}

TEST_F(PbpStats, BatterIntroduction) {
    EXPECT_EQ(PBP_HitsClipIndex(2, 3), 29);
    EXPECT_EQ(PBP_HitsClipIndex(0, 1), 0);
    EXPECT_EQ(PBP_HitsClipIndex(14, 14), 118);
    for (auto [h, ab] : {std::pair{0, 0}, {3, 15}, {4, 3}, {-1, 2}}) EXPECT_EQ(PBP_HitsClipIndex(h, ab), -1) << h << ab;

    // How the player himself is said, to follow each opening.
    auto player = [this] {
        stream.clips.clear();
        PBP_SetPriority(17);
        PBP_SayPlayer(321, 1);
        PBPC_Say(-1);
        PBP_Update(1);
        return stream.clips;
    };
    struct Row {
        const char *what;
        PbpBatterDay day;               // at-bats, hits, runs, steals, home runs, rbi, walks
        // draws: 0 misses an "eleven times in n", 5 passes it
        int32_t first;
        std::deque<uint32_t> script;
        int32_t clip;
    } rows[] = {
        {"first time up: the team through the second order", {}, 1, {1}, base(PG_IntroFirstTeam) + 33 + 24},
        {"two for three", {3, 2, 0, 0, 0, 0, 0}, 0, {1}, base(PG_IntroHits) + 29},
        {"no hits clip past fourteen at-bats", {15, 3, 0, 0, 0, 0, 0}, 0, {}, base(PG_IntroPlain)},
        {"the hits clip missed: runs", {3, 2, 2, 0, 0, 0, 0}, 0, {0, 5, 1}, base(PG_IntroRuns) + 3},
        {"steals stop at five", {3, 0, 0, 7, 0, 0, 0}, 0, {0, 5}, base(PG_IntroSteals) + 2},
        {"four or more home runs", {4, 4, 0, 0, 5, 0, 0}, 0, {0, 5}, base(PG_IntroHomers) + 6},
        {"runs batted in 11..14", {4, 0, 0, 0, 0, 12, 0}, 0, {0, 5}, base(PG_IntroRbi) + 10},
    };
    for (Row &r : rows) {
        SCOPED_TRACE(r.what);
        PBP_ResetHistories();
        V name = player();
        PBP_ResetHistories();
        stream.clips.clear();
        Script = r.script;
        PBP_SetPriority(17);
        PBP_SayBatterIntroFor(321, 1, r.first, r.day);
        PBPC_Say(-1);
        PBP_Update(1);
        V want = {0, r.clip};
        want.insert(want.end(), name.begin(), name.end());
        EXPECT_EQ(stream.clips, want);
    }
}

TEST_F(PbpStats, TipFinishedHoldsThePitchWhileATipIsHeard) {
    GameSetupBlock.b3b[SETUP_TIPSBYTE] = 1;
    PBPT_BatterUp();
    stream.buffered = 30;
    EXPECT_EQ(PBP_TipFinished(2), 0) << "30 ms still buffered";
    stream.buffered = 24;
    EXPECT_EQ(PBP_TipFinished(2), 1);

    // The skip button stops the stream; the next check lets the pitch go.
    stream.buffered = 500;
    GameArea.status.controllersides[2] = 0;
    GameArea.controllers[2].pressed = PAD_A1;
    PbpStream.stop = [] { ++S->stops, S->buffered = 0; };
    EXPECT_EQ(PBP_TipFinished(3), 1);
    EXPECT_EQ(stream.stops, 1);
    GameArea.controllers[2].pressed = 0;
    PbpStream.stop = Recording.stop;

    // Not waited for: a stage already past, tips off, no commentary volume,
    // a network game.
    stream.buffered = 500;
    PBPT_RaiseStage(4);
    EXPECT_EQ(PBP_TipFinished(3), 1);
    PBPT_BatterUp();
    EXPECT_EQ(PBP_TipFinished(3), 0);
    GameSetupBlock.b3b[SETUP_TIPSBYTE] = 0;
    EXPECT_EQ(PBP_TipFinished(3), 1);
    GameSetupBlock.b3b[SETUP_TIPSBYTE] = 1;
    settings.commentary = 0;
    EXPECT_EQ(PBP_TipFinished(3), 1);
    settings.commentary = 65536;
    GameArea.status.network = 1;
    EXPECT_EQ(PBP_TipFinished(3), 1);
    GameArea.status.network = 0;
    EXPECT_EQ(stream.stops, 1);
}

}  // namespace

namespace {

// A wall 400 ft out all round, for the fence and foul-wall zones.
int32_t roundwall(const int32_t a[3], const int32_t b[3]) {
    auto d2 = [](const int32_t p[3]) { return int64_t(p[0]) * p[0] + int64_t(p[2]) * p[2]; };
    const int64_t r = 6400;
    return (d2(a) < r * r) != (d2(b) < r * r) ? 1 : 0;
}

TEST(PbpZone, OneTableOfPoints) {
    // Points by feet out and angle units off the centre line (+ toward +z).
    auto at = [](int32_t feet, int32_t off, int32_t *x, int32_t *z) {
        double a = (128 + off) * 2 * 3.14159265358979 / 1024, r = feet * 16.0;
        *x = -int32_t(r * std::cos(a));
        *z = int32_t(r * std::sin(a));
    };
    struct {
        int32_t feet, off, kind, zone;
    } rows[] = {
        {27, 0, 1, 256}, {27, 300, 1, 256}, {27, 0, 4, 9}, {27, -200, 4, 9},
        {150, 0, 1, 0},  {150, 40, 1, 2},   {150, -40, 1, 1}, {150, 120, 1, 7}, {150, -120, 1, 7},
        {40, 0, 1, 8},   {40, 80, 1, 256},  {100, 64, 1, 6}, {100, -128, 2, 3}, {100, 128, 2, 5}, {100, 0, 2, 256},
        {100, 200, 1, -2}, {100, -200, 1, -1}, {100, 400, 1, -3},
        {405, 200, 1, -4}, {410, 0, 1, 10}, {410, 60, 1, 10},
    };
    for (auto &r : rows) {
        int32_t x, z;
        at(r.feet, r.off, &x, &z);
        EXPECT_EQ(PBP_BallZoneOf(x, z, r.kind, roundwall), r.zone) << r.feet << " ft, " << r.off << " off";
    }
    // Recall answers the last zone classified.
    int32_t x, z;
    at(150, 40, &x, &z);
    GameArea.status.battedkind = 1;
    int32_t zone = PBP_ClassifyBallZone(x, z, 0);
    EXPECT_EQ(PBP_ClassifyBallZone(0, 0, 1), zone);
}

}  // namespace
