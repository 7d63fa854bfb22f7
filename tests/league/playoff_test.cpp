#include <gtest/gtest.h>

#include "cmn/bytes.h"
#include "league/seasonfixture.h"

namespace {
uint32_t GameWord(int32_t a, int32_t b, bool played, int32_t runsa, int32_t runsb) {
    return (uint32_t(a) & 0x3F) | (uint32_t(b) & 0x3F) << 6 | (played ? PGAME_PLAYED : 0) |
           (uint32_t(runsa) & 0x7F) << 15 | (uint32_t(runsb) & 0x7F) << 22;
}

void SetFormat(PlayoffBracket *b, int32_t format, int32_t round) {
    b->settings = SEASON_Put(b->settings, PLAYOFFSET_FORMAT, uint32_t(format));
    b->settings = SEASON_Put(b->settings, PLAYOFFSET_ROUND, uint32_t(round));
    PLAYOFF_SelectFormat(b);
}
}  // namespace

// The reset: every byte cleared but the slot teams and team flags (-1), the
// settings' upper half 0x3a06 (format 3, nine innings, the designated-hitter
// field all ones), both teams of every game -1, the player records cleared
// with their kept top bits, and nothing pending.
TEST(PlayoffBracket, ResetLeavesAnEmptyFormatThreeBracket) {
    LeagueArea league;
    PlayoffBracket *b = PLAYOFF_Bracket();
    memset(b, 0xA5, sizeof *b);
    GameSetupBlock.inningsoption = 0;
    GameSetupBlock.errorsoption = 1;
    PLAYOFF_Reset(b);
    EXPECT_EQ(b->settings, 0x3a06u << 16 | 1u);   // and the points-added mark
    EXPECT_EQ(PLAYOFF_CurrentFormat(), &PlayoffFormats[3]);
    EXPECT_EQ(SEASON_Get(b->settings, PLAYOFFSET_INNINGS), 4u);
    EXPECT_EQ(GameSetupBlock.inningsoption, 4);
    EXPECT_EQ(GameSetupBlock.errorsoption, 0);
    for (const PlayoffGame &g : b->games) {
        EXPECT_EQ(PGAME_TeamA(g.word), -1);
        EXPECT_EQ(PGAME_TeamB(g.word), -1);
        EXPECT_EQ(g.word >> 12, 0u);
        EXPECT_EQ(g.totals[0] | g.innings[1][24], 0);
    }
    for (int8_t t : b->slotteams) EXPECT_EQ(t, -1);
    for (int8_t t : b->teamflags) EXPECT_EQ(t, -1);
    EXPECT_EQ(PLAYOFF_RoundPending(b), 0);
    // The clear keeps the top three bits of words 1 and 2 and bit 7 of word 3.
    PlayoffPlayerRecord r = {{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}};
    PLAYOFF_ClearPlayerRecord(&r);
    EXPECT_EQ(r.w[0], 0u);
    EXPECT_EQ(r.w[1], 0xE0000000u);
    EXPECT_EQ(r.w[2], 0xE0000000u);
    EXPECT_EQ(r.w[3], 0xFFFFFF80u);
    // The layout over the area's bytes.
    b->settings = 0x01020304;
    b->slotteams[3] = 12;
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(Nvram) + offsetof(NVRAM, season);
    EXPECT_EQ(get_le32(bytes + 0x3214), 0x01020304u);
    EXPECT_EQ(bytes[0x2568 + 3], 12);
}

// The four formats: their record counts, the round a record belongs to, the
// host patterns (0, 0, 1 / 0, 0, 1, 1, 0 / 0, 0, 1, 1, 1, 0, 0), the first
// game of a series of the current round and the series base.
TEST(PlayoffBracket, FormatsAndHostPatterns) {
    LeagueArea league;
    PlayoffBracket *b = PLAYOFF_Bracket();
    PLAYOFF_Reset(b);
    const int32_t records[4] = {7, 9, 23, 41};
    for (int32_t f = 0; f < 4; ++f) {
        const PlayoffFormat &pf = PlayoffFormats[f];
        EXPECT_EQ(pf.records, records[f]);
        int32_t last = pf.first[2] + pf.series[2] * pf.games[2];
        EXPECT_EQ(last, records[f]) << f;
        for (int32_t r = 0; r < 2; ++r) EXPECT_EQ(pf.first[r] + pf.series[r] * pf.games[r], pf.first[r + 1]);
        for (int32_t r = 0; r < 3; ++r) EXPECT_EQ(pf.wins[r], pf.games[r] / 2 + 1);
    }
    SetFormat(b, 0, 0);
    EXPECT_EQ(PLAYOFF_FirstGameOfSeries(2, 6), -1);   // series 6 is not the current round's
    SetFormat(b, 0, 2);
    EXPECT_EQ(PLAYOFF_FirstGameOfSeries(2, 6), 6);     // the single-game final is record 6
    SetFormat(b, 2, 2);
    int32_t five[5];
    for (int32_t k = 0; k < 5; ++k) five[k] = PLAYOFF_HostFlag(2, 18 + k);
    EXPECT_EQ(std::vector<int32_t>(five, five + 5), (std::vector<int32_t>{0, 0, 1, 1, 0}));
    for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(PLAYOFF_HostFlag(1, 12 + 3 + k), (std::vector<int32_t>{0, 0, 1})[k]);
    EXPECT_EQ(PLAYOFF_HostFlag(2, 17), 0);   // not a final record
    SetFormat(b, 3, 1);
    for (int32_t k = 0; k < 7; ++k)
        EXPECT_EQ(PLAYOFF_HostFlag(1, 27 + k), (std::vector<int32_t>{0, 0, 1, 1, 1, 0, 0})[k]) << k;
    EXPECT_EQ(PLAYOFF_SeriesBase(), 4);
    EXPECT_EQ(PLAYOFF_FirstGameOfSeries(1, 5), 27);
    SetFormat(b, 3, 3);   // the champion shown: read as the final's round
    EXPECT_EQ(PLAYOFF_SeriesBase(), 6);
    EXPECT_EQ(PLAYOFF_RoundPending(b), 0);
    // A stored format or innings code beyond the table is read as the largest.
    b->settings = SEASON_Put(b->settings, PLAYOFFSET_FORMAT, 6);
    b->settings = SEASON_Put(b->settings, PLAYOFFSET_INNINGS, 9);
    PLAYOFF_SelectFormat(b);
    EXPECT_EQ(PLAYOFF_CurrentFormat(), &PlayoffFormats[3]);
    EXPECT_EQ(GameSetupBlock.inningsoption, 4);
    b->settings = SEASON_Put(b->settings, PLAYOFFSET_INNINGS, 0);
    PLAYOFF_SelectFormat(b);
    EXPECT_EQ(GameSetupBlock.inningsoption, 0);
}

// Series wins count only played games, a 0-0 record for neither side; the
// round is pending while a game with both teams waits; the next game number
// is the lowest unplayed one of any series with team a set.
TEST(PlayoffBracket, SeriesWinsPendingAndNextGame) {
    LeagueArea league;
    PlayoffBracket *b = PLAYOFF_Bracket();
    PLAYOFF_Reset(b);
    SetFormat(b, 3, 0);
    // Series 1 of round 0: records 5..9.
    b->games[5].word = GameWord(3, 7, true, 4, 2);
    b->games[6].word = GameWord(3, 7, true, 1, 5);
    b->games[7].word = GameWord(3, 7, true, 0, 0);
    b->games[8].word = GameWord(3, 7, false, 9, 0);   // unplayed scores do not count
    b->games[9].word = GameWord(3, 7, true, 6, 6);    // a tie counts for team b
    int32_t wa = -1, wb = -1;
    PLAYOFF_SeriesWins(&wa, &wb, b, 0, 1);
    EXPECT_EQ(wa, 1);
    EXPECT_EQ(wb, 2);
    PLAYOFF_SeriesWins(&wa, &wb, b, 0, 4);   // no such series
    EXPECT_EQ(wa + wb, 0);
    EXPECT_EQ(PLAYOFF_RoundPending(b), -1);
    int32_t next = -1;
    PLAYOFF_NextGameNumber(&next);
    EXPECT_EQ(next, 3);
    EXPECT_EQ(PLAYOFF_GameNumberDone(2), 0);   // series 0, 2 and 3 have record 2 unplayed
    for (int32_t s : {0, 2, 3}) b->games[s * 5 + 2].word = GameWord(1, 2, true, 3, 1);
    EXPECT_EQ(PLAYOFF_GameNumberDone(2), 1);
    b->games[8].word |= PGAME_PLAYED;
    EXPECT_EQ(PLAYOFF_RoundPending(b), 0);
    PLAYOFF_NextGameNumber(&next);
    EXPECT_EQ(next, 0);
}
