/*
 * Reads the fixed pairing files of a season length, proves them consistent and deals them into the
 * season's day table. SCHEDULE_Load keeps the file blocks in the shared Loaded pointers once
 * SCHEDULE_Check has passed them; SCHEDULE_Build deals from those and frees them, so each build
 * needs a load before it. For two-file seasons the check and the build share
 * SCHEDULE_MergedRecord, so the layout checked is the layout dealt.
 */
#include "league/schedule.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cmn/bytes.h"
#include "cmn/memory.h"
#include "cmn/random.h"
#include "shell/paths.h"
#include "win/files.h"

char SCHEDULE_Error[160];

// Both ends are inclusive. The leagues part at 14, the border leagueof uses too, so a swap inside
// one range keeps a team in its league.
const Division Divisions[6] = {{0, 3}, {4, 8}, {9, 13}, {14, 18}, {19, 24}, {25, 29}};

namespace {
// The loaded files; for the 162-game season both name the one block.
uint8_t *LoadedHl = nullptr, *LoadedSl = nullptr;
int32_t LoadedOption = -1;

__attribute__((format(printf, 1, 2))) int32_t fault(const char *format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(SCHEDULE_Error, sizeof SCHEDULE_Error, format, args);
    va_end(args);
    return 0;
}

bool empty(const ScheduleFileGame &g) { return g.teama < 0; }
bool bit(int32_t v) { return v == 0 || v == 1; }
int32_t leagueof(int32_t team) { return team < 14 ? 0 : 1; }

// One file's records on their own: fields in range, the games of each day
// before its empty slots. which: 0 the Harbor League's file, 1 the Summit
// League's, 2 the one file of both.
int32_t checkfile(const uint8_t *file, int32_t days, int32_t which, const char *name) {
    for (int32_t d = 0; d < days; ++d) {
        bool ended = false;
        for (int32_t k = 0; k < SEASON_SLOTS; ++k) {
            ScheduleFileGame g = SCHEDULE_ReadRecord(file, d, k);
            if (g.teama < -1 || g.teama > 31 || g.teamb < -1 || g.teamb > 31)
                return fault("%s day %d slot %d: team %d against %d; teams are 0..31 or -1", name, d, k, g.teama,
                             g.teamb);
            if (empty(g)) {
                if (g.teamb != -1) return fault("%s day %d slot %d: an empty slot names team %d", name, d, k, g.teamb);
                ended = true;
                continue;
            }
            // The merge takes the first empty slot as the end of the Harbor League's games, so a
            // game behind a gap would give way to the other league's records.
            if (ended) return fault("%s day %d slot %d: a game after an empty slot", name, d, k);
            if (g.teamb < 0 || g.teama == g.teamb)
                return fault("%s day %d slot %d: team %d against %d", name, d, k, g.teama, g.teamb);
            if (!bit(g.flag) || !bit(g.played) || !bit(g.league) || !bit(g.allstar))
                return fault("%s day %d slot %d: a flag other than 0 or 1", name, d, k);
            if (g.runsa < 0 || g.runsa > 127 || g.runsb < 0 || g.runsb > 127)
                return fault("%s day %d slot %d: runs %d and %d; runs are 0..127", name, d, k, g.runsa, g.runsb);
            // With both numbers at most 31 and different, a sum of 61 can only be 30 against 31,
            // which rules out a squad meeting a league team.
            bool squads = g.teama >= 30 || g.teamb >= 30;
            if (g.allstar || squads) {
                if (!g.allstar || g.teama + g.teamb != 61 || k != 0 || which == 1)
                    return fault("%s day %d slot %d: the All-Star squads play only the All-Star game, at slot 0 "
                                 "of the Harbor League's day",
                                 name, d, k);
                continue;
            }
            int32_t league = leagueof(g.teama);
            if (leagueof(g.teamb) != league || g.league != league || (which < 2 && league != which))
                return fault("%s day %d slot %d: team %d against %d is not a game of the file's league", name, d,
                             k, g.teama, g.teamb);
        }
    }
    return 1;
}
}  // namespace

// The nine numbers go into the struct in file order, so the field order of ScheduleFileGame is the
// file format. Day 2, slot 3 starts at byte 2 x 540 + 3 x 36 = 1188. The caller must keep day and
// slot inside the block.
ScheduleFileGame SCHEDULE_ReadRecord(const uint8_t *file, int32_t day, int32_t slot) {
    const uint8_t *p = file + uint32_t(day) * SCHEDULE_DAYBYTES + uint32_t(slot) * SCHEDULE_RECORD;
    ScheduleFileGame g;
    int32_t *fields = &g.teama;
    for (int32_t i = 0; i < 9; ++i) fields[i] = int32_t(get_le32(p + 4 * i));
    return g;
}

void SCHEDULE_WriteRecord(uint8_t *file, int32_t day, int32_t slot, const ScheduleFileGame &g) {
    uint8_t *p = file + uint32_t(day) * SCHEDULE_DAYBYTES + uint32_t(slot) * SCHEDULE_RECORD;
    const int32_t *fields = &g.teama;
    for (int32_t i = 0; i < 9; ++i) put_le32(p + 4 * i, uint32_t(fields[i]));
}

// s is the first empty Harbor League slot after slot 0 and up to the wanted one, or 0 for none.
// With five Harbor League games, slot 7 finds s = 5 and reads the Summit League's slot 2, while
// slot 3 stays with the Harbor League. Without the test for equal pointers, the one file would
// start again from its slot 0 after its last game.
ScheduleFileGame SCHEDULE_MergedRecord(const uint8_t *hl, const uint8_t *sl, int32_t day, int32_t slot) {
    if (hl == sl) return SCHEDULE_ReadRecord(hl, day, slot);
    int32_t s = 0;
    if (!empty(SCHEDULE_ReadRecord(hl, day, 0)))
        for (int32_t k = 1; k <= slot && s == 0; ++k)
            if (empty(SCHEDULE_ReadRecord(hl, day, k))) s = k;
    return s && slot >= s ? SCHEDULE_ReadRecord(sl, day, slot - s) : SCHEDULE_ReadRecord(hl, day, slot);
}

// Each stage relies on the one before: sizes, so that no read leaves a block; single records, so
// that team numbers can serve as bit and array indexes; then the merged days and the totals per
// team. Option 0 needs 18 x 540 = 9720 bytes a file.
int32_t SCHEDULE_Check(int32_t option, const uint8_t *hl, uint32_t hlsize, const uint8_t *sl, uint32_t slsize) {
    SCHEDULE_Error[0] = 0;
    if (option < 0 || option >= SEASON_LENGTHS) return fault("there is no season-length option %d", option);
    const SeasonLength &length = SeasonLengths[option];
    bool two = option != 3;
    uint32_t need = uint32_t(length.days) * SCHEDULE_DAYBYTES;
    if (!hl || hlsize != need)
        return fault("%s holds %u bytes; a schedule of %d days takes %u", length.files[0], hl ? hlsize : 0,
                     length.days, need);
    if (two && (!sl || slsize != need))
        return fault("%s holds %u bytes; a schedule of %d days takes %u", length.files[1], sl ? slsize : 0,
                     length.days, need);
    if (!two) sl = hl;
    if (!checkfile(hl, length.days, two ? 0 : 2, length.files[0])) return 0;
    if (two && !checkfile(sl, length.days, 1, length.files[1])) return 0;

    // The schedule the files deal, as the build merges them.
    int32_t games[SEASON_LEAGUETEAMS] = {}, allstars = 0;
    for (int32_t d = 0; d < length.days; ++d) {
        int32_t split = 0;
        if (two) {
            ScheduleFileGame first = SCHEDULE_ReadRecord(hl, d, 0);
            if (empty(first) && !empty(SCHEDULE_ReadRecord(sl, d, 0)))
                return fault("day %d: %s has games on a day without Harbor League games, which takes all its "
                             "slots from %s",
                             d, length.files[1], length.files[0]);
            for (int32_t k = 1; k < SEASON_SLOTS && !empty(first) && !split; ++k)
                if (empty(SCHEDULE_ReadRecord(hl, d, k))) split = k;
            // Five Harbor League games leave ten slots, so the Summit League's slots 10..14 must
            // be empty or the merge would drop them. A Harbor League day with all 15 slots taken
            // leaves split at 0 and fails below, since 14 teams cannot fill it without one playing
            // twice.
            if (split)
                for (int32_t j = SEASON_SLOTS - split; j < SEASON_SLOTS; ++j)
                    if (!empty(SCHEDULE_ReadRecord(sl, d, j)))
                        return fault("day %d: the two leagues have more games than the day's 15 slots", d);
        }
        uint32_t seen = 0;
        int32_t count = 0;
        bool allstarday = false;
        for (int32_t k = 0; k < SEASON_SLOTS; ++k) {
            ScheduleFileGame g = SCHEDULE_MergedRecord(hl, sl, d, k);
            if (empty(g)) continue;
            ++count;
            if (g.allstar) {
                if (k != 0) return fault("day %d: the All-Star game stands at slot %d, not slot 0", d, k);
                allstarday = true;
                ++allstars;
                continue;
            }
            uint32_t both = 1u << g.teama | 1u << g.teamb;
            if (seen & both) return fault("day %d: team %d or %d plays twice", d, g.teama, g.teamb);
            seen |= both;
            ++games[g.teama];
            ++games[g.teamb];
        }
        if (allstarday && count > 1) return fault("day %d: the All-Star game shares its day with other games", d);
    }
    if (allstars > 1) return fault("the schedule holds %d All-Star games", allstars);
    for (int32_t t = 0; t < SEASON_LEAGUETEAMS; ++t)
        if (games[t] != length.games)
            return fault("team %d plays %d games; the season has %d", t, games[t], length.games);
    return 1;
}

// In the 162-game season both pointers name one block, which must be released just once.
void SCHEDULE_Free() {
    if (LoadedHl) purgememadr(LoadedHl);
    if (LoadedSl && LoadedSl != LoadedHl) purgememadr(LoadedSl);
    LoadedHl = LoadedSl = nullptr;
    LoadedOption = -1;
}

int32_t SCHEDULE_Loaded() { return LoadedOption; }

// The new blocks stay in local pointers until the check has passed, and each failure releases what
// was read, so the shared pointers hold checked files or null.
int32_t SCHEDULE_Load(int32_t option) {
    SCHEDULE_Free();
    if (option < 0 || option >= SEASON_LENGTHS) return fault("there is no season-length option %d", option);
    const SeasonLength &length = SeasonLengths[option];
    uint8_t *hl = static_cast<uint8_t *>(loadfileadrquiet(PATH_Data(length.files[0]), 0));
    uint32_t hlsize = hl ? LastLoadSize : 0;
    if (!hl) return fault("the schedule file %s could not be read", length.files[0]);
    uint8_t *sl = hl;
    uint32_t slsize = hlsize;
    if (option != 3) {
        sl = static_cast<uint8_t *>(loadfileadrquiet(PATH_Data(length.files[1]), 0));
        slsize = sl ? LastLoadSize : 0;
        if (!sl) {
            purgememadr(hl);
            return fault("the schedule file %s could not be read", length.files[1]);
        }
    }
    if (!SCHEDULE_Check(option, hl, hlsize, sl, slsize)) {
        purgememadr(hl);
        if (sl != hl) purgememadr(sl);
        return 0;
    }
    LoadedHl = hl;
    LoadedSl = sl;
    LoadedOption = option;
    return 1;
}

// A range of n teams takes n x n draws, 16 for a division of four; i equal to j changes nothing
// but still uses its draw. Swapping keeps p a permutation, so no team is lost or doubled.
void SCHEDULE_ShuffleDivision(int32_t first, int32_t last, int32_t *p) {
    for (int32_t i = first; i <= last; ++i)
        for (int32_t j = first; j <= last; ++j)
            if (getrandom() % 3 == 0) {
                int32_t t = p[i];
                p[i] = p[j];
                p[j] = t;
            }
}

// One shuffle serves the whole season, so a team takes over another's full list of games and the
// checked totals still hold. The season must already hold its day count, games per team and users,
// and the blocks must cover that many days.
void SCHEDULE_BuildFrom(SeasonState *season, const uint8_t *hl, const uint8_t *sl) {
    NVRAM_ResetSeasonStats();
    int32_t p[33];
    for (int32_t i = 0; i < 33; ++i) p[i] = i;
    for (const Division &d : Divisions) SCHEDULE_ShuffleDivision(d.first, d.last, p);

    // Chooses the merge and the renumbering together: a 162-game season is read from hl alone and
    // keeps the file's team numbers, though the shuffle has used its random draws all the same.
    bool two = season->gamesperteam != 162;
    int32_t days = season->daycount < SEASON_MAXDAYS ? season->daycount : SEASON_MAXDAYS;
    for (int32_t d = 0; d < days; ++d)
        for (int32_t k = 0; k < SEASON_SLOTS; ++k) {
            ScheduleFileGame g = two ? SCHEDULE_MergedRecord(hl, sl, d, k) : SCHEDULE_ReadRecord(hl, d, k);
            int32_t a = g.teama, b = g.teamb;
            bool allstar = g.allstar & 1;
            // Empty slots hold -1 and must skip the mapping, which would index p before its start.
            // A record whose first team is an All-Star squad becomes an empty slot anywhere but at
            // slot 0.
            if (two && !allstar && a >= 0 && a < 30 && b >= 0 && b < 30) {
                a = p[a];
                b = p[b];
            } else if ((a == 30 || a == 31) && k > 0) {
                a = b = -1;
            }
            ScheduledGame w = GAME_WithTeams(0, a, b);
            w |= uint32_t(g.flag & 1) << 14 | uint32_t(g.played & 1) << 15 | uint32_t(g.league & 1) << 16 |
                 uint32_t(allstar) << 17;
            season->days[d][k] = GAME_WithRuns(w, g.runsa, g.runsb);
        }
    // Runs after the dealing because it needs the shuffled team numbers. GAME_CPU is set or
    // cleared on each game here, whatever the file held; the All-Star game and games with a user's
    // team end without it.
    for (int32_t d = 0; d < days; ++d)
        for (ScheduledGame &w : season->days[d]) {
            if (GAME_IsEmpty(w)) continue;
            bool cpu = !(w & GAME_ALLSTAR) && !SCHEDULE_IsUserTeam(season, GAME_TeamA(w)) &&
                       !SCHEDULE_IsUserTeam(season, GAME_TeamB(w));
            w = cpu ? w | GAME_CPU : w & ~GAME_CPU;
        }
    GameSetupBlock.allstar = 0;
    GameSetupBlock.seasonactive = 1;
}

int32_t SCHEDULE_Build() {
    if (LoadedOption < 0) return fault("no schedule files are loaded");
    SeasonState *s = SEASON_State();
    // The files hold the days of their own length; a header naming more
    // days than that gets the files' days, so no day is read past a file.
    if (s->daycount > SeasonLengths[LoadedOption].days) s->daycount = SeasonLengths[LoadedOption].days;
    SCHEDULE_BuildFrom(s, LoadedHl, LoadedSl);
    SCHEDULE_Free();
    return 1;
}
