/*
 * Keeps the playoff bracket and finds its games in one flat array from round, series and game
 * number. The layout comes from Current, which PLAYOFF_SelectFormat sets from the bracket's
 * settings, so that call must precede any lookup on a newly loaded bracket. The queries on wins,
 * next game and pending games then read the played bit, runs and teams from each game's word.
 */
#include "league/playoff.h"

#include <cstring>

// Columns: series per round, games per series, first record of each round, majority of the games,
// total records. In the third row 4 x 3 = 12 starts round 1, 2 x 3 more gives 18 for the final,
// and its 5 games make 23.
const PlayoffFormat PlayoffFormats[PLAYOFF_FORMATS] = {
    {{4, 2, 1}, {1, 1, 1}, {0, 4, 6}, {1, 1, 1}, 7},
    {{4, 2, 1}, {1, 1, 3}, {0, 4, 6}, {1, 1, 2}, 9},
    {{4, 2, 1}, {3, 3, 5}, {0, 12, 18}, {2, 2, 3}, 23},
    {{4, 2, 1}, {5, 7, 7}, {0, 20, 34}, {3, 4, 4}, 41},
};

namespace {
const PlayoffFormat *Current = &PlayoffFormats[3];

int32_t clampround(int32_t round) { return round < 0 ? 0 : round > 2 ? 2 : round; }

// Team a hosts where the pattern holds 0.
int32_t hostpattern(int32_t length, int32_t k) {
    static const uint8_t three[3] = {0, 0, 1}, five[5] = {0, 0, 1, 1, 0}, seven[7] = {0, 0, 1, 1, 1, 0, 0};
    if (k < 0) return 0;
    if (length == 3 && k < 3) return three[k];
    if (length == 5 && k < 5) return five[k];
    if (length == 7 && k < 7) return seven[k];
    return 0;
}

// Record of game k of series s (counted within round r), or -1.
int32_t record(int32_t r, int32_t s, int32_t k) {
    const PlayoffFormat &f = *Current;
    if (s < 0 || s >= f.series[r] || k < 0 || k >= f.games[r]) return -1;
    // In the third format, game 2 of series 1 in round 1 is 12 + 1 * 3 + 2 = 17, the last record
    // before the final.
    int32_t index = f.first[r] + s * f.games[r] + k;
    return index < PLAYOFF_GAMES ? index : -1;
}
}  // namespace

// Rejects a bad round with -1, where the functions using clampround move it into range.
int32_t PLAYOFF_Record(int32_t round, int32_t series, int32_t k) {
    return round < 0 || round >= PLAYOFF_ROUNDS ? -1 : record(round, series, k);
}

// The bracket occupies the season block itself, so writing it replaces what the season kept there.
PlayoffBracket *PLAYOFF_Bracket() { return reinterpret_cast<PlayoffBracket *>(NVRAM_SeasonBlock()); }

const PlayoffFormat *PLAYOFF_CurrentFormat() { return Current; }

void PLAYOFF_Reset(PlayoffBracket *b) {
    memset(b, 0, sizeof *b);
    memset(b->slotteams, 0xFF, sizeof b->slotteams);
    memset(b->teamflags, 0xFF, sizeof b->teamflags);
    b->settings = 0x3a06u << 16;
    for (PlayoffGame &g : b->games) g.word |= 0xFFF;
    // Both calls come after settings is assigned: the first reads it, the second updates one of
    // its fields.
    PLAYOFF_SelectFormat(b);
    PLAYOFF_ClearPlayerRecords(b);
}

void PLAYOFF_SelectFormat(PlayoffBracket *b) {
    // A saved bracket may hold any bits: an innings code above nine innings
    // and a format beyond the table are read as the largest there is.
    uint32_t innings = SEASON_Get(b->settings, PLAYOFFSET_INNINGS);
    GameSetupBlock.inningsoption = uint8_t(innings > 4 ? 4 : innings);
    GameSetupBlock.errorsoption = 0;
    uint32_t format = SEASON_Get(b->settings, PLAYOFFSET_FORMAT);
    Current = &PlayoffFormats[format < PLAYOFF_FORMATS ? format : PLAYOFF_FORMATS - 1];
}

void PLAYOFF_ClearPlayerRecord(PlayoffPlayerRecord *r) {
    r->w[0] = 0;
    r->w[1] &= 0xE0000000u;
    r->w[2] &= 0xE0000000u;
    r->w[3] &= ~0x7Fu;
}

void PLAYOFF_ClearPlayerRecords(PlayoffBracket *b) {
    for (auto &slot : b->players)
        for (PlayoffPlayerRecord &r : slot) PLAYOFF_ClearPlayerRecord(&r);
    b->settings = SEASON_Put(b->settings, PLAYOFFSET_POINTSADDED, 1);
}

// A stored round of 3 reads as 2, so a finished bracket still leads to the final's records.
int32_t PLAYOFF_Round(const PlayoffBracket *b) {
    int32_t round = int32_t(SEASON_Get(b->settings, PLAYOFFSET_ROUND));
    return round > 2 ? 2 : round;
}

// index is a flat record number. In the last format, index 30 in round 1 is game (30 - 20) % 7 =
// 3, where the pattern holds 1. An index outside the round also gives 0.
int32_t PLAYOFF_HostFlag(int32_t round, int32_t index) {
    const PlayoffFormat &f = *Current;
    int32_t r = clampround(round), length = f.games[r];
    if (index < f.first[r] || index >= f.first[r] + f.series[r] * length) return 0;
    return hostpattern(length, (index - f.first[r]) % length);
}

int32_t PLAYOFF_SeriesBase() {
    static const int32_t base[PLAYOFF_ROUNDS] = {0, 4, 6};
    return base[PLAYOFF_Round(PLAYOFF_Bracket())];
}

// series counts across the whole bracket, so 5 in round 1 becomes 5 - 4 = 1. The base follows the
// bracket's current round, which round must match.
int32_t PLAYOFF_FirstGameOfSeries(int32_t round, int32_t series) {
    return record(clampround(round), series - PLAYOFF_SeriesBase(), 0);
}

// series counts within the round here. The loop ends when record gives -1 past the last game; a
// played 0-0 record counts for neither side.
void PLAYOFF_SeriesWins(int32_t *winsa, int32_t *winsb, const PlayoffBracket *b, int32_t round, int32_t series) {
    *winsa = *winsb = 0;
    int32_t r = clampround(round);
    for (int32_t k = 0;; ++k) {
        int32_t index = record(r, series, k);
        if (index < 0) return;
        uint32_t w = b->games[index].word;
        if (!(w & PGAME_PLAYED)) continue;
        int32_t a = PGAME_RunsA(w), bruns = PGAME_RunsB(w);
        if (a > bruns)
            ++*winsa;
        else if (a != 0 || bruns != 0)
            ++*winsb;
    }
}

// Game numbers form the outer loop, so the lowest one still open in any series is found. 0 also
// means that none was found.
void PLAYOFF_NextGameNumber(int32_t *number) {
    const PlayoffBracket *b = PLAYOFF_Bracket();
    int32_t r = PLAYOFF_Round(b);
    for (int32_t k = 0; k < Current->games[r]; ++k)
        for (int32_t s = 0; s < Current->series[r]; ++s) {
            int32_t index = record(r, s, k);
            if (index < 0) continue;
            uint32_t w = b->games[index].word;
            if (!(w & PGAME_PLAYED) && PGAME_TeamA(w) >= 0) {
                *number = k;
                return;
            }
        }
    *number = 0;
}

int32_t PLAYOFF_GameNumberDone(int32_t number) {
    const PlayoffBracket *b = PLAYOFF_Bracket();
    int32_t r = PLAYOFF_Round(b);
    if (number < 0 || number >= Current->games[r]) return 0;
    for (int32_t s = 0; s < Current->series[r]; ++s) {
        int32_t index = record(r, s, number);
        if (index >= 0 && !(b->games[index].word & PGAME_PLAYED)) return 0;
    }
    return 1;
}

int32_t PLAYOFF_RoundPending(const PlayoffBracket *b) {
    // Tested on the raw field, because PLAYOFF_Round would turn 3 into 2.
    if (SEASON_Get(b->settings, PLAYOFFSET_ROUND) == 3) return 0;
    int32_t r = PLAYOFF_Round(b);
    for (int32_t s = 0; s < Current->series[r]; ++s)
        for (int32_t k = 0; k < Current->games[r]; ++k) {
            int32_t index = record(r, s, k);
            if (index < 0) continue;
            uint32_t w = b->games[index].word;
            // A game lacking either team does not hold the round open.
            if (PGAME_TeamA(w) >= 0 && PGAME_TeamB(w) >= 0 && !(w & PGAME_PLAYED)) return -1;
        }
    return 0;
}
