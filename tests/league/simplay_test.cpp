/*
 * Pins down how a simulated plate appearance is decided, by feeding scripted random draws to the
 * batter and pitcher rules and comparing the outcome. Most tests are tables: each row gives card
 * fields, the exact draws and the wanted result, and a shared runner plays the row through one
 * simulator function passed in as a lambda. The full draw, the rating cascade and the ball in play
 * are tested separately, although the first can pass through the other two. The runner switches
 * the global tuning pointer while a table runs, so rows are written against the model's values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "league/seasonfixture.h"
#include "league/sim.h"
#include "league/simstats.h"
#include "league/simtuning.h"

namespace {

// A rule of p percent passes when the draw is below 32767 x p / 100, rounded down. For 30 % that
// is 9830, so 9829 passes and 9830 fails. Zero therefore passes each percentage rule in these
// tables and 0x7FFF fails each; the rows at an edge spell the number out instead.
constexpr uint32_t PASS = 0, FAIL = 0x7FFF;   // a percentage draw that passes, one that fails
using Fields = std::vector<std::pair<int32_t, uint32_t>>;

// Builds a card from zero, so a field the row leaves out counts as rating 0. That matters in the
// cascade, where a low rating meets more rules than a high one: a row must raise the ratings it
// wants kept out of play.
PlayerCard from(const Fields &fields) {
    PlayerCard c = {};
    for (auto [f, v] : fields) PLAYERDB_SetCardField(&c, f, v);
    return c;
}

// One table row. The draws are listed in the order the simulator takes them, and their number is
// part of the expectation: a rule that draws once too seldom leaves a value behind and fails the
// row even when the outcome is right.
struct Case {
    const char *what;
    Fields batter, pitcher;
    std::vector<uint32_t> draws;
    SimOutcome want;
    bool runners = false;
};

// The rules as the model has them, at its own values.
void check(const std::vector<Case> &cases, SimOutcome (*run)(const Case &)) {
    SimTune = &SimModelValues;
    for (const Case &c : cases) {
        // The script is made afresh for each row and stays alive until the queue has been checked.
        // The checks are EXPECT, not ASSERT, so a failing row neither stops the later ones nor
        // skips the reset of the tuning pointer below.
        ScriptedRandom r(c.draws);
        EXPECT_EQ(run(c), c.want) << c.what;
        EXPECT_TRUE(ScriptedRandom::queue().empty()) << c.what << ": draws left over";
    }
    SimTune = &SimTunedValues;
}

}  // namespace

TEST(SimPlate, Strengths) {
    PlayerCard b = from({{15, 10}, {16, 20}, {17, 30}, {23, 7}});
    // Comes to 127. Fields 15, 16 and 17 count double and field 23 once, which is why the band
    // rows below vary field 23: it moves the strength difference by single points.
    EXPECT_EQ(SIM_BatterStrength(&b), 2 * 10 + 2 * 20 + 2 * 30 + 7);
    PlayerCard p = from({{19, 3}, {20, 4}, {21, 5}});
    PitchingCard q = {};
    q.mask = 0x03;   // two pitches
    q.ratinga[0] = 40;
    q.ratinga[1] = 50;
    // The three card fields add 3 + 4 + 5 = 12 and the two pitches in the mask 40 + 50 = 90,
    // giving 102.
    EXPECT_EQ(SIM_PitcherStrength(&p, &q), 12 + 90);
}

// The bands of x = r1000 + 3 x (strength difference / 7) - 20. An eye of
// 100 against a control of 100 gives equal strengths (x = draw - 20); the
// eye of 100 walks in the cascade on a passing draw.
TEST(SimPlate, PlateAppearanceBands) {
    const Fields ace = {{20, 100}}, even = {{23, 100}};
    // The last rows fix the division by 7 as truncating toward zero. Eye 107 gives a difference of
    // 7, so draw 192 becomes 192 + 3 - 20 = 175, the last strikeout. Eye 94 gives -6, which
    // divides to 0 and leaves the edge at draw 195; eye 93 gives -7, so the edge moves to 198.
    check(
        {
            {"x 175", even, ace, {195}, SIMOUT_STRIKEOUT},
            {"x 176", even, ace, {196}, SIMOUT_GROUNDOUT},
            {"x 190", even, ace, {210}, SIMOUT_GROUNDOUT},
            {"x 191", even, ace, {211}, SIMOUT_AIROUT},
            {"x 207", even, ace, {227}, SIMOUT_AIROUT},
            {"x 208", even, ace, {228}, SIMOUT_WALK},
            {"x 235", even, ace, {255}, SIMOUT_WALK},
            {"x 236", even, ace, {256}, SIMOUT_HITBYPITCH},
            {"x 240", even, ace, {260}, SIMOUT_HITBYPITCH},
            {"x 241 cascade", even, ace, {261, PASS}, SIMOUT_WALK},
            {"x 390 cascade", even, ace, {410, PASS}, SIMOUT_WALK},
            {"x 241 cascade to play", even, ace, {261, FAIL, FAIL, FAIL, FAIL, FAIL, FAIL, FAIL, 0, 0}, SIMOUT_SINGLE},
            {"x 391 in play", even, ace, {411, 0, 0}, SIMOUT_SINGLE},   // z 0, y 0, power 0
            {"x 391 in play, air out", even, ace, {411, 0, 1}, SIMOUT_AIROUT},
            {"draws are 15 bits", even, ace, {0xABCD0000u | 195}, SIMOUT_STRIKEOUT},
            {"+7 is +3", {{23, 107}}, ace, {192}, SIMOUT_STRIKEOUT},
            {"+7 is +3, past", {{23, 107}}, ace, {193}, SIMOUT_GROUNDOUT},
            {"-6 is 0", {{23, 94}}, ace, {195}, SIMOUT_STRIKEOUT},
            {"-6 is 0, past", {{23, 94}}, ace, {196}, SIMOUT_GROUNDOUT},
            {"-7 is -3", {{23, 93}}, ace, {198}, SIMOUT_STRIKEOUT},
            {"-7 is -3, past", {{23, 93}}, ace, {199}, SIMOUT_GROUNDOUT},
        },
        [](const Case &c) {
            PlayerCard b = from(c.batter), p = from(c.pitcher);
            // An empty mask adds no pitch ratings, so the pitcher's strength is the control of 100
            // alone.
            PitchingCard q = {};
            return SIM_DrawOutcome(&b, &p, &q, c.runners);
        });
}

// The rating cascade rule by rule, at the rating edges and with passing and
// failing draws; a failed draw goes on to the next rule.
TEST(SimPlate, RatingCascade) {
    const Fields loose = {{20, 91}};   // control past every control rule
    // The rating limits overlap, so a low rating that fails one draw is tried again under the
    // next, wider limit. Control 60 fails at 30 % and is then tried at 20 %. To isolate a group,
    // rows use control 91, eye 101 or contact 91, each just past its last limit.
    check(
        {
            {"control 15", {{23, 0}}, {{20, 15}}, {}, SIMOUT_HITBYPITCH},
            {"control 16, eye 29", {{23, 29}}, {{20, 16}}, {}, SIMOUT_STRIKEOUT},
            {"control 45, eye 30", {{23, 30}}, {{20, 45}}, {}, SIMOUT_WALK},
            {"control 46, 30 % at 9829, eye 29", {{23, 29}}, {{20, 46}}, {9829}, SIMOUT_STRIKEOUT},
            {"control 60, 30 %, eye 30", {{23, 30}}, {{20, 60}}, {PASS}, SIMOUT_WALK},
            {"control 60, 30 % fails at 9830; 20 % eye 14", {{23, 14}}, {{20, 60}}, {9830, 6552}, SIMOUT_STRIKEOUT},
            {"control 61, 20 %, eye 15", {{23, 15}}, {{20, 61}}, {PASS}, SIMOUT_WALK},
            {"control 75, 20 % fails at 6553; 10 %", {{23, 15}}, {{20, 75}}, {6553, 3275}, SIMOUT_WALK},
            {"control 90, 10 %", {{23, 72}}, {{20, 90}}, {PASS}, SIMOUT_WALK},
            {"eye 15, 50 %", {{23, 15}}, loose, {16382}, SIMOUT_STRIKEOUT},
            {"eye 16, 25 %", {{23, 16}}, loose, {8190}, SIMOUT_STRIKEOUT},
            {"eye 31, 10 %", {{23, 31}}, loose, {PASS}, SIMOUT_STRIKEOUT},
            {"eye 46, 5 % at 1637", {{23, 46}}, loose, {1637}, SIMOUT_STRIKEOUT},
            {"eye 61, 5 % walk", {{23, 61}}, loose, {PASS}, SIMOUT_WALK},
            {"eye 76, 35 % walk", {{23, 76}}, loose, {11467}, SIMOUT_WALK},
            {"eye 91, 50 % walk", {{23, 91}}, loose, {PASS}, SIMOUT_WALK},
            {"eye 100, 50 % fails at 16383", {{23, 100}, {15, 91}}, loose, {16383}, SIMOUT_INPLAY},
            {"contact 15, 70 %", {{23, 101}, {15, 15}}, loose, {22935}, SIMOUT_STRIKEOUT},
            {"contact 16, 50 %", {{23, 101}, {15, 16}}, loose, {PASS}, SIMOUT_STRIKEOUT},
            {"contact 31, 40 % then ground out", {{23, 101}, {15, 31}}, loose, {PASS, PASS}, SIMOUT_GROUNDOUT},
            {"contact 46, 30 % then strikeout", {{23, 101}, {15, 46}}, loose, {PASS, FAIL}, SIMOUT_STRIKEOUT},
            {"contact 75, 20 % then ground out", {{23, 101}, {15, 75}}, loose, {PASS, PASS}, SIMOUT_GROUNDOUT},
            {"contact 90, 10 % then 33 % ground out", {{23, 101}, {15, 90}}, loose, {PASS, 10812}, SIMOUT_GROUNDOUT},
            {"contact 90, 10 % then air out", {{23, 101}, {15, 90}}, loose, {PASS, 10813}, SIMOUT_AIROUT},
            {"contact 90, 10 % fails", {{23, 101}, {15, 90}}, loose, {3276}, SIMOUT_INPLAY},
            {"contact 91 plays", {{23, 101}, {15, 91}}, loose, {}, SIMOUT_INPLAY},
            // every rule's draw fails in turn: 3, 4, 5, 7..12, 14..17, 19
            {"all fail", {{23, 20}, {15, 20}}, {{20, 50}}, std::vector<uint32_t>(14, FAIL), SIMOUT_INPLAY},
        },
        [](const Case &c) {
            PlayerCard b = from(c.batter), p = from(c.pitcher);
            // In-play here means that no rule decided. Through the full draw the same fall-through
            // goes on to take z and y, as the "cascade to play" row above shows.
            return SIM_RatingCascade(&b, &p);
        });
}

// The ball-in-play zones (z, then y) with their rating limits, the steal
// rules and the home-run test's power bands.
TEST(SimPlate, BallInPlay) {
    const Fields none;
    // The power named in the home-run rows is field 16 / 3 + field 17: hr(3, 15) gives 1 + 15 =
    // 16, and hr(99, 58) gives 33 + 58 = 91. When y is past the limit, the gap alone picks the
    // result, so hr(3, 89) falls back to a triple.
    auto hr = [](uint32_t power, uint32_t gap) { return Fields{{16, power}, {17, gap}}; };
    // For speeds 16 to 60 at z 711 to 790 the draws after z and y are chances of a plain single,
    // at 95, 66 and 33 %. Speed 16 meets all three, speed 60 the last alone. Once they fail, y
    // against 6 x speed decides, with eye 0: for speed 16, 95 steals and 96 is caught.
    check(
        {
            {"z 255, y = power", {{16, 50}}, none, {255, 50}, SIMOUT_SINGLE},
            {"z 255, y past power", {{16, 50}}, none, {255, 51}, SIMOUT_AIROUT},
            {"z 256, y = (30 + 30) / 2 - 10", {{17, 30}, {22, 30}}, none, {256, 20}, SIMOUT_SINGLE},
            {"z 475, y past", {{17, 30}, {22, 30}}, none, {475, 21}, SIMOUT_GROUNDOUT},
            {"z 256, gap + speed 20, y 0", {{17, 10}, {22, 10}}, none, {256, 0}, SIMOUT_SINGLE},
            {"z 256, gap + speed 19 never singles", {{17, 10}, {22, 9}}, none, {256, 0}, SIMOUT_GROUNDOUT},
            {"z 476, bases empty", none, none, {476, 0}, SIMOUT_GROUNDOUT},
            {"z 476, a runner", none, none, {476, 0}, SIMOUT_INNINGENDING, true},
            {"z 610, a runner", none, none, {610, 0}, SIMOUT_INNINGENDING, true},
            {"z 611, y 4 x 10 + 600", {{15, 10}}, none, {611, 640}, SIMOUT_SINGLE},
            {"z 710, y past", {{15, 10}}, none, {710, 641}, SIMOUT_GROUNDOUT},
            {"z 711, speed 15", {{22, 15}}, none, {711, 999}, SIMOUT_SINGLE},
            {"z 711, speed 16, 95 %", {{22, 16}}, none, {711, 999, 31127}, SIMOUT_SINGLE},
            {"z 711, speed 16, each rule fails", {{22, 16}}, none, {711, 96, FAIL, FAIL, FAIL}, SIMOUT_SINGLECAUGHT},
            {"z 711, speed 16, y below 6 x 16", {{22, 16}}, none, {711, 95, FAIL, FAIL, FAIL}, SIMOUT_SINGLESTEAL},
            {"z 790, speed 45, 66 %", {{22, 45}}, none, {790, 0, 21625}, SIMOUT_SINGLE},
            {"z 790, speed 60, 33 %", {{22, 60}}, none, {790, 0, 10812}, SIMOUT_SINGLE},
            {"z 790, speed 61, eye 0, y 366", {{22, 61}}, none, {790, 366}, SIMOUT_SINGLECAUGHT},
            {"z 790, speed 61, eye 0, y 365", {{22, 61}}, none, {790, 365}, SIMOUT_SINGLESTEAL},
            {"z 791, y 5 x 20 + 300", {{22, 10}, {17, 10}}, none, {791, 400}, SIMOUT_DOUBLE},
            {"z 860, y past", {{22, 10}, {17, 10}}, none, {860, 401}, SIMOUT_SINGLE},
            {"z 861, y 2 x 20 + 600", {{22, 10}, {23, 10}}, none, {861, 640}, SIMOUT_DOUBLESTEAL},
            {"z 865, y past", {{22, 10}, {23, 10}}, none, {865, 641}, SIMOUT_DOUBLECAUGHT},
            {"z 866, y 4 x (20 + 5)", {{17, 10}, {22, 5}}, none, {866, 100}, SIMOUT_TRIPLE},
            {"z 870, y past", {{17, 10}, {22, 5}}, none, {870, 101}, SIMOUT_GROUNDOUT},
            {"power 15: limit 1", hr(0, 15), none, {871, 1}, SIMOUT_HOMERUN},
            {"power 15: past", hr(0, 15), none, {999, 2}, SIMOUT_GROUNDOUT},
            {"power 16: limit 5", hr(3, 15), none, {871, 5}, SIMOUT_HOMERUN},
            {"power 30: past 5", hr(0, 30), none, {871, 6}, SIMOUT_GROUNDOUT},
            {"power 31: limit 25", hr(0, 31), none, {871, 25}, SIMOUT_HOMERUN},
            {"power 45: past 25", hr(0, 45), none, {871, 26}, SIMOUT_GROUNDOUT},
            {"power 46: limit 105", hr(0, 46), none, {871, 105}, SIMOUT_HOMERUN},
            {"power 60: past 105", hr(0, 60), none, {871, 106}, SIMOUT_GROUNDOUT},
            {"power 61: limit 300", hr(0, 61), none, {871, 300}, SIMOUT_HOMERUN},
            {"power 75: past 300", hr(0, 75), none, {871, 301}, SIMOUT_GROUNDOUT},
            {"power 76: limit 425", hr(0, 76), none, {871, 425}, SIMOUT_HOMERUN},
            {"power 90: past 425", hr(3, 89), none, {871, 426}, SIMOUT_TRIPLE},
            {"power 91: limit 525", hr(99, 58), none, {871, 525}, SIMOUT_HOMERUN},
            {"power 105: past 525", hr(99, 72), none, {871, 526}, SIMOUT_GROUNDOUT},
            {"power 106: limit 700", hr(99, 73), none, {871, 700}, SIMOUT_HOMERUN},
            {"power 120: past 700", hr(99, 87), none, {871, 701}, SIMOUT_DOUBLE},
            {"power 121: limit 925", hr(99, 88), none, {871, 925}, SIMOUT_HOMERUN},
            {"power 121: past 925", hr(99, 88), none, {871, 926}, SIMOUT_DOUBLE},
            {"gap 80", hr(0, 80), none, {999, 999}, SIMOUT_GROUNDOUT},
            {"gap 81", hr(0, 81), none, {999, 999}, SIMOUT_SINGLE},
            {"gap 86", hr(0, 86), none, {999, 999}, SIMOUT_SINGLE},
            {"gap 87", hr(0, 87), none, {999, 999}, SIMOUT_DOUBLE},
            {"gap 89", hr(0, 89), none, {999, 999}, SIMOUT_TRIPLE},
            {"gap 90", hr(0, 90), none, {999, 999}, SIMOUT_TRIPLE},
            {"gap 91", hr(0, 91), none, {999, 999}, SIMOUT_HOMERUN},
        },
        [](const Case &c) {
            PlayerCard b = from(c.batter);
            return SIM_BallInPlay(&b, c.runners);
        });
}
