/*
 * Turns a rostered player's statistics into one comparable number. RATING_Player reads the season
 * header, uses the player's card to choose pitching or batting, and blends in a stored base rating
 * when those are valid. RATING_Pitching and RATING_Batting choose the source: this season's lines,
 * last season's lines or a created player's cards. Records go with matching weeks and innings to
 * RATING_PitchingOf or RATING_BattingOf, which combine the step ratings. The sequence and the
 * header come through two replaceable function pointers, so results depend on that shared state as
 * well as on the arguments.
 */
#include "data/ratings.h"

#include <initializer_list>

#include "cmn/bytes.h"
#include "data/nvram.h"
#include "data/roster.h"

namespace {

int32_t nosequence() { return RATING_SEQOTHER; }

// Where the season block keeps its header bytes, settings and state words.
constexpr uint32_t SEASON_HEADER = 0x2ca4;

void blockheader(SeasonHeader *h) {
    const uint8_t *block = NVRAM_SeasonBlock();
    h->days = block[SEASON_HEADER];
    h->games = block[SEASON_HEADER + 1];
    h->day = block[SEASON_HEADER + 2];
    h->makeup = block[SEASON_HEADER + 3];
    h->settings = get_le32(block + SEASON_HEADER + 4);
    h->state = get_le32(block + SEASON_HEADER + 8);
}

// Days count from 0, so this covers days 0..14; day 15 is the first that can be rated on the new
// season's lines, with weeks = 15 / 7 + 1 = 3.
constexpr int32_t EARLYDAYS = 14;

bool lastseasonlines(const SeasonHeader &h) {
    int32_t sequence = RATING_CurrentSequence();
    return h.day <= EARLYDAYS || sequence == RATING_SEQEXHIBITION || sequence == RATING_SEQAFTERGAME;
}

int32_t bat(const BattingRecord *r, int32_t index) { return int32_t(STATS_BattingStat(r, index, SPLIT_BATTOTAL)); }
// Statistics up to 18 come from the batting-against totals and later ones from the pitching
// totals, so the index picks the row too.
int32_t pitch(const PitchingRecord *r, int32_t index) {
    return int32_t(STATS_PitchingStat(r, index, index <= 18 ? SPLIT_AGAINSTTOTAL : SPLIT_PITCHTOTAL));
}

// Short seasons and last season's lines hold a rating back until the player
// has played enough for it to mean something.
bool holdback(int32_t lastseason, int32_t innings) {
    return (RATING_CurrentSequence() == RATING_SEQNEWSEASON || lastseason) && innings > 7;
}

// Caps a rating at 20 for fewer than two innings a week: over 26 weeks, 51 innings gives 153 < 156
// and is capped, while 52 is not.
int32_t qualify(int32_t r, int32_t pitched, int32_t weeks, int32_t lastseason, int32_t innings) {
    if (holdback(lastseason, innings) && r > 20 && 3 * pitched < 6 * weeks) return 20;
    return r;
}

}  // namespace

int32_t (*RATING_CurrentSequence)() = nosequence;
void (*RATING_SeasonHeader)(SeasonHeader *header) = blockheader;

int32_t RATING_Power(const BattingRecord *record, int32_t weeks, int32_t innings) {
    int32_t x = 10 * bat(record, 5), r = 50;
    // Each weekly threshold that x does not exceed costs 5 points. With nine innings, 26 weeks and
    // a statistic of 30, x = 300 fails 520, 468, 416, 364 and 312, passes 260 and gives 25.
    for (int32_t k = innings >= 9 ? 20 : 10; !(k <= 1 || x > weeks * k); k -= k >= 5 && innings >= 9 ? 2 : 1) r -= 5;
    return r;
}

int32_t RATING_RunsBattedIn(const BattingRecord *record, int32_t weeks, int32_t innings) {
    int32_t x = 11 * bat(record, 10), r = 50;
    for (int32_t k = innings >= 7 ? 17 : 10; !(k <= 0 || x > 3 * weeks * k); k -= k >= 5 && innings >= 7 ? 2 : 1)
        r -= 5;
    return r;
}

int32_t RATING_Speed(const BattingRecord *record, int32_t weeks, int32_t innings) {
    int32_t x = 10 * (bat(record, 12) + bat(record, 4)), r = 50;
    // The walk includes k = 0, which a zero x still fails, and the result is not clamped: with
    // nine innings, twelve failed steps leave -10.
    for (int32_t k = innings >= 7 ? 23 : 10; !(k < 0 || x > weeks * k); k -= k > 5 && innings >= 7 ? 3 : 1) r -= 5;
    return r;
}

int32_t RATING_Contact(const BattingRecord *record, int32_t weeks, int32_t innings) {
    int32_t strikeouts = bat(record, 14), atbats = bat(record, 1);
    if (strikeouts == 0) return 5;
    int32_t x = atbats / strikeouts;
    // Few at-bats shrink the ratio: at 26 weeks, 104 at-bats against 8 * 26 = 208 keep 50 percent
    // of it. Testing weeks keeps the divisor above zero.
    if (innings >= 9 && atbats <= 9 * weeks && weeks > 0) x = x * (100 * atbats / (8 * weeks)) / 100;
    int32_t r = 50;
    // An x of 5 fails 20, 17, 14, 11, 8 and 6, passes 4 and rates 20.
    for (int32_t k = 20; !(k == 0 || x > k); k -= k > 8 ? 3 : k > 2 ? 2 : 1) r -= 5;
    return r;
}

int32_t RATING_Average(const BattingRecord *record, int32_t weeks, int32_t lastseason, int32_t innings) {
    int32_t atbats = bat(record, 1);
    if (atbats == 0) return 5;
    // Whole thousandths: 150 in 545 at-bats gives 275, which first reaches the 260 floor at i = 4
    // and rates 30.
    int32_t v = bat(record, 17) * 1000 / atbats;
    static constexpr int32_t floors[] = {340, 320, 300, 280, 260, 240, 220, 200, 180};
    int32_t r = 5;
    for (int32_t i = 0; i < 9; ++i)
        if (v >= floors[i]) {
            r = 50 - 5 * i;
            break;
        }
    // Scales by at-bats over 65 a week, then rounds up to a 5-point step: at 26 weeks, 208 at-bats
    // make 12 percent, so 50 falls to 6 and is raised to 10.
    if (holdback(lastseason, innings) && atbats < 16 * weeks) {
        r = r * (100 * atbats / (65 * weeks)) / 100;
        if (r == 0) r = 5;
        else if (r % 5) r += 5 - r % 5;
    }
    return r;
}

int32_t RATING_Wins(const PitchingRecord *record, int32_t weeks) {
    int32_t x = 11 * pitch(record, 41), r = 50;
    // At 26 weeks a statistic of 15 makes x = 165, which fails 208 and 182, passes 156 and rates
    // 40. Failing all nine thresholds leaves 5.
    for (int32_t k = 8; x <= weeks * k;) {
        r -= 5;
        if (--k < 0) break;
    }
    return r;
}

int32_t RATING_Saves(const PitchingRecord *record, int32_t weeks) {
    int32_t x = 10 * pitch(record, 43), r = 50;
    for (int32_t k = 16; x <= weeks * k;) {
        r -= 5;
        k -= k > 2 ? 2 : 1;
        if (k < 0) break;
    }
    return r;
}

int32_t RATING_Innings(const PitchingRecord *record, int32_t weeks) {
    // Statistic 48 counts thirds of an inning, as the divisions by 3 below show, so a 50 takes
    // more than ten innings a week.
    int32_t x = pitch(record, 48), r = 50;
    for (int32_t k = 30; x <= weeks * k;) {
        r -= 5;
        k -= 3;
        if (k == 0) break;
    }
    return r;
}

int32_t RATING_BaseRunners(const PitchingRecord *record, int32_t weeks, int32_t lastseason, int32_t innings) {
    int32_t pitched = pitch(record, 48) / 3;
    if (pitched == 0) return 5;
    int32_t v = 100 * (pitch(record, 6) + pitch(record, 17)) / pitched;
    // The offset of 91 starts each band just above a round ten: 101..110 rates 45, 111..120 rates
    // 40 and 171..180 rates 10.
    int32_t r = v <= 100 ? 50 : v > 180 ? 5 : 50 - 5 * ((v - 91) / 10);
    return qualify(r, pitched, weeks, lastseason, innings);
}

int32_t RATING_Control(const PitchingRecord *record, int32_t weeks, int32_t lastseason, int32_t innings) {
    int32_t pitched = pitch(record, 48) / 3, free = pitch(record, 6) + pitch(record, 8);
    if (free == 0) return 5;
    int32_t x = 10 * pitched / free, r = 50;
    // With 200 innings and a free of 60, x = 33 fails 65, 55, 45 and 35, passes 25 and rates 30.
    for (int32_t k = 65; x <= k;) {
        r -= 5;
        k -= k > 20 ? 10 : 5;
        if (k == 0) break;
    }
    return qualify(r, pitched, weeks, lastseason, innings);
}

int32_t RATING_Strikeouts(const PitchingRecord *record, int32_t weeks, int32_t lastseason, int32_t innings) {
    int32_t pitched = pitch(record, 48) / 3;
    if (pitched == 0) return 5;
    int32_t v = 140 * pitch(record, 14) / pitched;
    static constexpr int32_t above[] = {125, 120, 115, 110, 95, 80, 65, 55, 40};
    int32_t r = 5;
    for (int32_t i = 0; i < 9; ++i)
        if (v > above[i]) {
            r = 50 - 5 * i;
            break;
        }
    return qualify(r, pitched, weeks, lastseason, innings);
}

int32_t RATING_PitchingOf(const PitchingRecord *record, int32_t weeks, int32_t lastseason, int32_t innings) {
    int32_t a = RATING_BaseRunners(record, weeks, lastseason, innings);
    int32_t b = RATING_Control(record, weeks, lastseason, innings);
    int32_t c = RATING_Strikeouts(record, weeks, lastseason, innings);
    int32_t n = c >= 45, r;
    if (innings > 7) {
        int32_t d = RATING_Wins(record, weeks), e = RATING_Saves(record, weeks), f = RATING_Innings(record, weeks);
        n += (b >= 45) + (a >= 45) + (d >= 45) + (e >= 45) + (f >= 45);
        r = (a + b + c + d + e + f) / 6;
    } else {
        r = (a + b + c) / 3;
    }
    // Ratings of 45, 30, 50, 40, 0 and 35 sum to 200, so r = 33; the two at 45 or more add 3 each,
    // for 39.
    return r + 3 * n;
}

int32_t RATING_BattingOf(const BattingRecord *record, int32_t weeks, int32_t lastseason, int32_t innings) {
    int32_t a = RATING_Power(record, weeks, innings);
    int32_t b = RATING_Average(record, weeks, lastseason, innings);
    int32_t c = RATING_Speed(record, weeks, innings);
    if (innings > 7 && weeks > 5) {
        int32_t d = RATING_RunsBattedIn(record, weeks, innings), e = RATING_Contact(record, weeks, innings);
        // Power and average earn a second bonus at 50. With a = 50, b = 30, c = 20, d = 45 and e =
        // 15, 210 / 6 gives 35 and n = 3 adds 12, for 47.
        int32_t n = (a > 45) + (a >= 45) + (b > 45) + (b >= 45) + (c >= 45) + (d >= 45) + (e >= 45);
        return (2 * a + b + c + d + e) / 6 + 4 * n;
    }
    return (a + b + c) / 3;
}

int32_t RATING_CreatedPitcher(const PlayerCard *card, const PitchingCard *pitching) {
    int32_t sum = int32_t(PLAYERDB_CardField(card, 19) + PLAYERDB_CardField(card, 20));
    for (int32_t f = 54; f <= 61; ++f) sum += int32_t(PLAYERDB_PitchCardField(pitching, f));
    // Ten fields over 20 is half their average, which matches the step ratings' scale: ten fields
    // of 80 give 40.
    return sum / 20;
}

int32_t RATING_CreatedBatter(const PlayerCard *card) {
    int32_t sum = 0;
    for (int32_t f : {15, 16, 17, 19, 20, 21, 22, 23}) sum += int32_t(PLAYERDB_CardField(card, f));
    // Eight fields over 16 again halves the average; field 18 is not counted.
    return sum / 16;
}

int32_t RATING_PitchEnergyCost(int32_t type) {
    static constexpr int32_t costs[8] = {0x1CCCC, 0x18000, 0x1CCCC, 0x16666, 0x21999, 0x24000, 0x29999, 0x1CCCC};
    return type >= 0 && type < 8 ? costs[type] : 0;
}

int32_t RATING_Pitching(int32_t team, int32_t slot) {
    SeasonHeader h = {};
    RATING_SeasonHeader(&h);
    PitchingRecord record = {};
    if (!lastseasonlines(h)) {
        ROSTER_PitchingSplits(team, slot, &record, 0);
        return RATING_PitchingOf(&record, h.day / 7 + 1, 0, SEASON_Innings(h));
    }
    // Only this path needs the cards: once the season's own lines are used, a created player is
    // rated from them like the others.
    if (NVRAM_IsCreatedId(ROSTER_PlayerAt(team, slot))) {
        PlayerCard card = {};
        PitchingCard pitching = {};
        ROSTER_DescribePlayer(team, slot, &card);
        ROSTER_PitchingCard(team, slot, &pitching);
        return RATING_CreatedPitcher(&card, &pitching);
    }
    ROSTER_PitchingSplits(team, slot, &record, 1);
    return RATING_PitchingOf(&record, RATING_LASTWEEKS, 1, RATING_LASTINNINGS);
}

int32_t RATING_Batting(int32_t team, int32_t slot) {
    SeasonHeader h = {};
    RATING_SeasonHeader(&h);
    BattingRecord record = {};
    if (!lastseasonlines(h)) {
        ROSTER_BattingTotals(team, slot, &record, 0);
        return RATING_BattingOf(&record, h.day / 7 + 1, 0, SEASON_Innings(h));
    }
    if (NVRAM_IsCreatedId(ROSTER_PlayerAt(team, slot))) {
        PlayerCard card = {};
        ROSTER_DescribePlayer(team, slot, &card);
        return RATING_CreatedBatter(&card);
    }
    ROSTER_BattingTotals(team, slot, &record, 1);
    return RATING_BattingOf(&record, RATING_LASTWEEKS, 1, RATING_LASTINNINGS);
}

int32_t RATING_Player(int32_t team, int32_t slot) {
    SeasonHeader h = {};
    RATING_SeasonHeader(&h);
    bool based = RATING_CurrentSequence() != RATING_SEQEXHIBITION && GameSetupBlock.baseratingsvalid;
    if (based && h.day <= EARLYDAYS) return ROSTER_BaseRating(team, slot);
    PlayerCard card = {};
    ROSTER_DescribePlayer(team, slot, &card);
    int32_t r = (PLAYERDB_CardField(&card, 9) == 1 ? RATING_Pitching(team, slot) : RATING_Batting(team, slot)) + 50;
    // The 50 added above puts r on the scale the base ratings are stored in: a computed 82 and a
    // base of 70 give 76.
    return based ? (r + ROSTER_BaseRating(team, slot)) / 2 : r;
}

// Run this before the base ratings are marked valid; otherwise, outside an exhibition,
// RATING_Player would return or average in the old ones.
void ROSTER_StoreBaseRatings() {
    for (int32_t team = 0; team < NVRAM_TEAMS; ++team) {
        // These teams share base-rating rows 30..32 with teams 33..35, so storing both would mix
        // their values.
        if (team >= 30 && team <= 32) continue;
        for (int32_t slot = 0; slot < NVRAM_SLOTS; ++slot) ROSTER_SetBaseRating(team, slot, RATING_Player(team, slot));
    }
}
