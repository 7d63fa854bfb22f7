/*
 * Checks the rating functions against tables of records with known results, many of them in pairs
 * that sit on either side of a step. The earlier tests pass records straight in, first to the
 * single ratings and then to the combined ones built from them. The last test goes through a
 * league area, where the season day, the stored base ratings and the current sequence decide which
 * lines count. RATING_CurrentSequence is a global hook shared by the tests, so a test that changes
 * it sets it back to RATING_SEQOTHER before it ends.
 */
#include <gtest/gtest.h>

#include "statlines.h"
#include "data/ratings.h"
#include "leaguefixture.h"

namespace {

int32_t newseason() { return RATING_SEQNEWSEASON; }

// Holds a sequence function in the global hook for the length of a block. The destructor installs
// RATING_SEQOTHER and not whatever was there before, so an inner scope would not give an outer one
// its function back.
struct SequenceScope {
    explicit SequenceScope(int32_t (*fn)()) { RATING_CurrentSequence = fn; }
    // The cast makes the lambda return int32_t, which it must do to convert to the hook's function
    // pointer type.
    ~SequenceScope() { RATING_CurrentSequence = [] { return int32_t(RATING_SEQOTHER); }; }
};

}  // namespace

// The batting step ratings over the steps and ends of their ladders.
TEST(Ratings, BattingSteps) {
    using Fn = int32_t (*)(const BattingRecord *, int32_t, int32_t);
    // Seven innings or fewer count as short games, with lower steps: 27 home runs give 270 > 26 x
    // 10 and rate 50, where nine innings need more than 26 x 20. Runs batted in count 11 each, so
    // 121 pass 26 x 51. Contact divides row 1 by row 14 and in nine-inning games scales the result
    // by playing time: 208 at-bats over 26 weeks count in full, 104 count half and 52 a quarter.
    struct Case { Fn fn; BattingRecord b; int32_t weeks, innings, r; } cases[] = {
        {RATING_Power, {}, 26, 9, -5},
        {RATING_Power, {}, 26, 7, 5},
        {RATING_Power, battingof({{5, 53, 0}}), 26, 9, 50},    // 530 > 520
        {RATING_Power, battingof({{5, 52, 0}}), 26, 9, 45},
        {RATING_Power, battingof({{5, 11, 0}}), 26, 9, 10},    // 110 > 26 x 4
        {RATING_Power, battingof({{5, 27, 0}}), 26, 5, 50},    // 270 > 260
        {RATING_RunsBattedIn, {}, 26, 9, 0},
        {RATING_RunsBattedIn, {}, 26, 5, 0},
        {RATING_RunsBattedIn, battingof({{10, 121, 0}}), 26, 9, 50},   // 1331 > 1326
        {RATING_RunsBattedIn, battingof({{10, 120, 0}}), 26, 9, 45},
        {RATING_Speed, {}, 26, 9, -10},
        {RATING_Speed, {}, 26, 5, -5},
        {RATING_Speed, battingof({{12, 55, 0}, {4, 5, 0}}), 26, 9, 50},   // 600 > 598
        {RATING_Speed, battingof({{12, 1, 0}}), 26, 9, -5},               // 10 > 0 only
        {RATING_Contact, battingof({{1, 400, 0}}), 26, 9, 5},
        {RATING_Contact, battingof({{1, 420, 0}, {14, 20, 0}}), 26, 9, 50},   // 21 > 20
        {RATING_Contact, battingof({{1, 440, 0}, {14, 22, 0}}), 26, 9, 45},   // 20 > 17
        {RATING_Contact, battingof({{1, 420, 0}, {14, 10, 0}}), 26, 9, 50},
        {RATING_Contact, battingof({{1, 208, 0}, {14, 4, 0}}), 26, 9, 50},    // 52 x 100 / 100
        {RATING_Contact, battingof({{1, 104, 0}, {14, 2, 0}}), 26, 9, 50},    // 52 x 50 / 100 = 26
        {RATING_Contact, battingof({{1, 52, 0}, {14, 2, 0}}), 26, 9, 20},     // 26 x 25 / 100 = 6
        {RATING_Contact, battingof({{1, 52, 0}, {14, 2, 0}}), 26, 7, 50},     // 26, not scaled
        {RATING_Contact, battingof({{1, 100, 0}, {14, 100, 0}}), 26, 5, 5},
    };
    // The case is taken by reference so that its address minus the array gives the row number,
    // printed when a check fails.
    for (auto &c : cases) EXPECT_EQ(c.fn(&c.b, c.weeks, c.innings), c.r) << &c - cases;
}

TEST(Ratings, AverageAndItsHoldback) {
    auto line = [](uint32_t atbats, uint32_t hits) { return battingof({{1, atbats, 0}, {2, hits, 0}}); };
    // The averages step on hits over at-bats: 90 of 500 is .180 and rates 10, while 89 of 500
    // falls just short and rates 5. The holdback needs both nine-inning games and last season's
    // line, so clearing either one gives 400 at-bats the full 50.
    struct Case { BattingRecord b; int32_t weeks, last, innings, r; } cases[] = {
        {{}, 26, 1, 9, 5},
        {line(416, 142), 26, 1, 9, 50},    // .341 with a full season's at-bats
        {line(400, 136), 26, 1, 9, 15},    // .340, 50 x 23 / 100 = 11 raised to 15
        {line(400, 136), 26, 0, 9, 50},    // this season, no new-season sequence
        {line(400, 136), 26, 1, 7, 50},    // short games are not held back
        {line(10, 1), 26, 1, 9, 5},        // 5 x 0 / 100 = 0 reads 5
        {line(500, 150), 26, 0, 9, 40},
        {line(500, 90), 26, 0, 9, 10},
        {line(500, 89), 26, 0, 9, 5},
    };
    for (auto &c : cases) EXPECT_EQ(RATING_Average(&c.b, c.weeks, c.last, c.innings), c.r) << &c - cases;
    // Installed after the loop because the rows with last = 0 expect no holdback. From here the
    // sequence alone brings it on: the same line with last = 0 now rates 15 instead of 50.
    SequenceScope scope(newseason);
    BattingRecord b = line(400, 136);
    EXPECT_EQ(RATING_Average(&b, 26, 0, 9), 15);
}

TEST(Ratings, PitchingStepsAndQualification) {
    using Fn = int32_t (*)(const PitchingRecord *, int32_t, int32_t, int32_t);
    auto innings = [](uint32_t n, std::initializer_list<StatLine> more) {
        PitchingRecord p = pitchingof(more);
        // Row 48 counts outs, three to an inning. The weekly minimum is 6 outs, so over 26 weeks
        // 52 innings make exactly 156 and qualify, while 40 innings make 120 and are held to 20.
        STATS_SetPitchingRow(&p, 48, 3 * n, 9);
        return p;
    };
    // Control adds rows 6 and 8, so 8 + 8 = 16 drops a step just as 16 in row 6 alone does. Base
    // runners add rows 6 and 2: 30 + 70 over 100 innings is one an inning and still rates 50, one
    // more rates 45. A record with no innings rates 5, not the 20 of a pitcher with too few.
    struct Case { Fn fn; PitchingRecord p; int32_t weeks, last, n, r; } cases[] = {
        {RATING_Control, innings(100, {{6, 15, 15}}), 26, 1, 9, 50},
        {RATING_Control, innings(100, {{6, 16, 15}}), 26, 1, 9, 45},
        {RATING_Control, innings(100, {{6, 8, 15}, {8, 8, 15}}), 26, 1, 9, 45},
        {RATING_Control, innings(100, {}), 26, 1, 9, 5},
        {RATING_Control, innings(100, {{6, 250, 15}}), 26, 1, 9, 10},
        {RATING_Control, innings(100, {{6, 180, 15}}), 26, 1, 9, 10},   // x = 5 is not above 5
        {RATING_Control, innings(100, {{6, 166, 15}}), 26, 1, 9, 15},
        {RATING_Strikeouts, innings(140, {{14, 126, 15}}), 26, 1, 9, 50},
        {RATING_Strikeouts, innings(140, {{14, 125, 15}}), 26, 1, 9, 45},
        {RATING_Strikeouts, innings(40, {{14, 126, 15}}), 26, 1, 9, 20},   // too few innings a week
        {RATING_Strikeouts, innings(40, {{14, 126, 15}}), 26, 0, 9, 50},
        {RATING_Strikeouts, innings(40, {{14, 126, 15}}), 26, 1, 7, 50},
        {RATING_Strikeouts, {}, 26, 1, 9, 5},
        {RATING_Strikeouts, innings(100, {{14, 28, 15}}), 26, 0, 9, 5},   // v = 39
        {RATING_BaseRunners, innings(100, {{6, 30, 15}, {2, 70, 15}}), 26, 0, 9, 50},
        {RATING_BaseRunners, innings(100, {{6, 30, 15}, {2, 71, 15}}), 26, 0, 9, 45},
        {RATING_BaseRunners, innings(100, {{6, 80, 15}, {2, 100, 15}}), 26, 0, 9, 10},
        {RATING_BaseRunners, innings(100, {{6, 81, 15}, {2, 100, 15}}), 26, 0, 9, 5},
        {RATING_BaseRunners, innings(10, {}), 26, 1, 9, 20},
        {RATING_BaseRunners, innings(52, {}), 26, 1, 9, 50},   // 156 is not under 156
        {RATING_BaseRunners, {}, 26, 1, 9, 5},
    };
    for (auto &c : cases) EXPECT_EQ(c.fn(&c.p, c.weeks, c.last, c.n), c.r) << &c - cases;

    using Fw = int32_t (*)(const PitchingRecord *, int32_t);
    // These ratings depend on weeks alone, with no holdback and no short-game steps. Wins count 11
    // each, so 19 give 209 against 26 x 8 = 208. Innings compare outs: 781 pass 26 x 30, and 79
    // pass 26 x 3 where 78 do not.
    struct Week { Fw fn; PitchingRecord p; int32_t weeks, r; } weeks[] = {
        {RATING_Wins, {}, 26, 5}, {RATING_Wins, pitchingof({{41, 19, 9}}), 26, 50},   // 209 > 208
        {RATING_Wins, pitchingof({{41, 18, 9}}), 26, 45}, {RATING_Wins, pitchingof({{41, 1, 9}}), 26, 10},
        {RATING_Saves, {}, 26, 0}, {RATING_Saves, pitchingof({{43, 42, 9}}), 26, 50},
        {RATING_Saves, pitchingof({{43, 1, 9}}), 26, 5},
        {RATING_Innings, {}, 26, 0}, {RATING_Innings, pitchingof({{48, 781, 9}}), 26, 50},
        {RATING_Innings, pitchingof({{48, 780, 9}}), 26, 45}, {RATING_Innings, pitchingof({{48, 79, 9}}), 26, 5},
        {RATING_Innings, pitchingof({{48, 78, 9}}), 26, 0},
    };
    for (auto &c : weeks) EXPECT_EQ(c.fn(&c.p, c.weeks), c.r) << &c - weeks;
}

// The averages with their bonuses, on lines worked out by hand.
TEST(Ratings, CombinedRatings) {
    // An ace: base runners 50, control 50, strikeouts 50, wins 50, saves 0,
    // innings 50 → (250) / 6 = 41, bonuses 5 → 56. In short games: 50 + 3.
    PitchingRecord ace = pitchingof({{48, 783, 9}, {6, 39, 15}, {2, 150, 15}, {14, 260, 15}, {41, 20, 9}});
    // 783 outs are 261 innings. Row 6 then comes to 39 x 100 / 261 = 14.9 per hundred innings,
    // just inside the 15 that still rates 50 for control, and the five bonuses add 15 to the
    // average of 41.
    EXPECT_EQ(RATING_PitchingOf(&ace, 26, 1, 9), 56);
    EXPECT_EQ(RATING_PitchingOf(&ace, 26, 0, 5), 53);
    PitchingRecord none = {};
    EXPECT_EQ(RATING_PitchingOf(&none, 26, 1, 9), (5 + 5 + 5 + 5 + 0 + 0) / 6);

    // A slugger: power 50 (60 home runs), average 50, speed -10, runs batted
    // in 50, contact 50 → (100 + 50 - 10 + 50 + 50) / 6 = 40, bonuses 6 → 64.
    BattingRecord slugger = battingof({{1, 500, 0}, {2, 120, 0}, {5, 60, 0}, {10, 130, 0}, {14, 20, 0}});
    EXPECT_EQ(RATING_BattingOf(&slugger, 26, 1, 9), 64);
    // Early in a season or in short games: (a + b + c) / 3, truncated toward
    // zero even when negative.
    EXPECT_EQ(RATING_BattingOf(&slugger, 5, 0, 9), (50 + 50 - 10) / 3);
    BattingRecord nothing = {};
    // -10 / 3 gives -3; rounding down would give -4.
    EXPECT_EQ(RATING_BattingOf(&nothing, 2, 0, 9), (-5 + 5 - 10) / 3);

    PlayerCard card = {};
    PitchingCard pc = {};
    for (int32_t f : {15, 16, 17, 19, 20, 21, 22, 23}) PLAYERDB_SetCardField(&card, f, 90);
    EXPECT_EQ(RATING_CreatedBatter(&card), 45);
    // The empty pitching card adds nothing, so only the player card counts: 2 x 90 = 180, and 180
    // / 20 = 9.
    EXPECT_EQ(RATING_CreatedPitcher(&card, &pc), 9);
}

TEST(Ratings, PitchEnergyCosts) {
    const int32_t costs[] = {0x1CCCC, 0x18000, 0x1CCCC, 0x16666, 0x21999, 0x24000, 0x29999, 0x1CCCC, 0, 0};
    for (int32_t t = 0; t < 10; ++t) EXPECT_EQ(RATING_PitchEnergyCost(t), costs[t]) << t;
    // An index below the table must cost 0, as types 8 and 9 do.
    EXPECT_EQ(RATING_PitchEnergyCost(-1), 0);
}

// Ratings of rostered players: stored base ratings stand in early in a
// season and are averaged in later; an exhibition ignores them and rates
// everyone on last season's lines.
TEST(Ratings, RosteredPlayers) {
    LeagueArea area;
    const int32_t team = 2;
    // Slots of the first player who is not at position 1 and the first who is. The searches have
    // no bound, so the team must hold both kinds.
    int32_t batter = 0, pitcher = 0;
    while (LeagueArea::position(team, batter) == 1) ++batter;
    while (LeagueArea::position(team, pitcher) != 1) ++pitcher;
    BattingRecord last = {};
    ROSTER_BattingTotals(team, batter, &last, 1);
    PitchingRecord lastp = {};
    ROSTER_PitchingSplits(team, pitcher, &lastp, 1);
    // RATING_Player answers 50 above the batting rating, while RATING_Pitching and RATING_Batting
    // answer without that 50.
    int32_t lastrating = RATING_BattingOf(&last, 26, 1, 9) + 50;

    LeagueArea::season(10, 9);
    GameSetupBlock.baseratingsvalid = 0;
    EXPECT_EQ(RATING_Player(team, batter), lastrating);
    EXPECT_EQ(RATING_Pitching(team, pitcher), RATING_PitchingOf(&lastp, 26, 1, 9));

    // Stored while baseratingsvalid is still 0, so the ratings come from last season's lines and
    // not from earlier stored values.
    ROSTER_StoreBaseRatings();
    EXPECT_EQ(ROSTER_BaseRating(team, batter), lastrating);
    EXPECT_EQ(ROSTER_BaseRating(33, 3), RATING_Player(33, 3));
    // A chosen value in place of the computed one, so that the next checks show when the stored
    // rating is being used.
    ROSTER_SetBaseRating(team, batter, 61);
    GameSetupBlock.baseratingsvalid = 1;
    EXPECT_EQ(RATING_Player(team, batter), 61);

    // Day 20: this season's line (60 at-bats, 24 hits, 3 home runs over 3
    // weeks of nine-inning games) averaged with the stored 61.
    BattingRecord now = {};
    STATS_SetBattingRow(&now, 1, 60, 0);
    STATS_SetBattingRow(&now, 2, 21, 0);
    STATS_SetBattingRow(&now, 5, 3, 0);
    ROSTER_StoreBatting(team, batter, &now);
    LeagueArea::season(20, 9);
    int32_t rating = RATING_BattingOf(&now, 3, 0, 9) + 50;
    EXPECT_EQ(RATING_Batting(team, batter) + 50, rating);
    EXPECT_EQ(RATING_Player(team, batter), (rating + 61) / 2);

    // Set directly, not through a SequenceScope, so it also covers the created player below and
    // has to be put back by hand at the end. The checks in between are EXPECTs, which carry on
    // after a failure and so still reach that line.
    RATING_CurrentSequence = [] { return int32_t(RATING_SEQEXHIBITION); };
    EXPECT_EQ(RATING_Player(team, batter), lastrating);

    // A created player has no last season: his cards rate him instead.
    Nvram->createdlist[0] = NVRAM_CREATEDFIRST;
    // The id stands both in the created list and in the team's slot 24. List position 0 is what
    // ties him to createdcards[0] and createdpitching[0].
    Nvram->rosters[team][24] = NVRAM_CREATEDFIRST;
    PlayerCard &created = Nvram->createdcards[0];
    created = PlayerCard{};
    for (int32_t f : {15, 16, 17, 19, 20, 21, 22, 23}) PLAYERDB_SetCardField(&created, f, 60);
    PLAYERDB_SetCardField(&created, 9, 6);
    EXPECT_EQ(RATING_Player(team, 24), 30 + 50);
    // Field 9 is his position. At 6 he was rated as a batter, 60 / 2 = 30; at 1 the same card goes
    // through the pitcher's formula.
    PLAYERDB_SetCardField(&created, 9, 1);
    for (int32_t slot = 0; slot < 4; ++slot) Nvram->createdpitching[0].ratinga[slot] = 80;
    Nvram->createdpitching[0].mask = 0x0F;
    // Copied only after the ratings and the mask are set, since the sum below reads this copy.
    PitchingCard pc = Nvram->createdpitching[0];
    int32_t pitches = 0;
    for (int32_t f = 54; f <= 61; ++f) pitches += int32_t(PLAYERDB_PitchCardField(&pc, f));
    // With a sum of 0 the next check would pass even if the pitches were left out of the rating.
    EXPECT_GT(pitches, 0);
    EXPECT_EQ(RATING_Player(team, 24), (pitches + 120) / 20 + 50);
    RATING_CurrentSequence = [] { return int32_t(RATING_SEQOTHER); };
    GameSetupBlock.baseratingsvalid = 0;
}
