/*
 * Creates a season and gives the rest of the program access to its state, which lives in the NVRAM
 * season block. The lookups reach that block through SEASON_State, and the copying functions put a
 * zeroed record or empty games where a lookup returns null. SEASON_Create fills the header and
 * user list first and then has SCHEDULE_Build deal the days from them.
 */
#include "league/season.h"

#include <cstring>

#include "data/roster.h"
#include "league/playoff.h"
#include "league/schedule.h"

const SeasonLength SeasonLengths[SEASON_LENGTHS] = {
    {15, 18, {"zsn15hl.bin", "zsn15sl.bin"}},
    {30, 35, {"zsn30hl.bin", "zsn30sl.bin"}},
    {60, 67, {"zsn60hl.bin", "zsn60sl.bin"}},
    {162, 182, {"zssn162.bin", "zssn162.bin"}},
};

SeasonServices SeasonHooks;

SeasonState *SEASON_State() { return reinterpret_cast<SeasonState *>(NVRAM_SeasonBlock()); }

TeamSeasonRecord *SEASON_Record(SeasonState *season, int32_t team) {
    return season && team >= 0 && team < SEASON_RECORDS ? &season->teams[team] : nullptr;
}

// The day is held against the table size as well as the header's day count, so a count larger than
// the table cannot lead past its end.
ScheduledGame *SEASON_Game(SeasonState *season, int32_t day, int32_t slot) {
    if (!season || slot < 0 || slot >= SEASON_SLOTS || day < 0 || day >= SEASON_MAXDAYS || day >= season->daycount)
        return nullptr;
    return &season->days[day][slot];
}

// Unused entries hold -1, so asking about team -1 can answer 1; callers rule out empty games
// first, as SCHEDULE_BuildFrom does.
int32_t SCHEDULE_IsUserTeam(const SeasonState *season, int32_t team) {
    for (int32_t i = 0; i < SEASON_USERCHECKED; ++i)
        if (season->users[i] == int8_t(team)) return 1;
    return 0;
}

int32_t SCHEDULE_UserTeamAt(int32_t index) {
    return index >= 0 && index < SEASON_USERLIST ? SEASON_State()->users[index] : -1;
}

void SCHEDULE_CopyTeamRecord(int32_t team, TeamSeasonRecord *out) {
    const TeamSeasonRecord *r = SEASON_Record(SEASON_State(), team);
    *out = r ? *r : TeamSeasonRecord{};
}

int32_t SCHEDULE_DayCount() { return SEASON_State()->daycount; }

void SCHEDULE_CopyDay(int32_t day, ScheduledGame *out) {
    SeasonState *s = SEASON_State();
    for (int32_t k = 0; k < SEASON_SLOTS; ++k) {
        const ScheduledGame *g = SEASON_Game(s, day, k);
        out[k] = g ? *g : GAME_EMPTY;
    }
}

void SCHEDULE_CopyToday(ScheduledGame *out) { SCHEDULE_CopyDay(SEASON_State()->today, out); }

int32_t SCHEDULE_Innings() { return int32_t(SEASON_Get(SEASON_State()->settings, SEASONSET_INNINGS)); }

int32_t SCHEDULE_BestRecordTeam(int32_t league) {
    return league == 0 || league == 1 ? SEASON_State()->bestrecord[league] : -1;
}

int32_t SCHEDULE_IsSeasonOver() { return int32_t(SEASON_Get(SEASON_State()->state, SEASONSTATE_OVER)); }

// Everything that can fail comes before the memset, so a refused season leaves the current one as
// it was, though files loaded earlier may have been freed.
int32_t SEASON_Create(const SeasonChoices *c) {
    if (!c || c->length < 0 || c->length >= SEASON_LENGTHS || c->innings < 0 || c->innings > 4 || c->playoff < 0 ||
        c->playoff > 3) {
        strcpy(SCHEDULE_Error, "a season needs a length 0..3, an innings option 0..4 and a series option 0..3");
        return 0;
    }
    if (SCHEDULE_Loaded() != c->length && !SCHEDULE_Load(c->length)) return 0;

    // The next season's people are the finished playoffs' users; their
    // marks lie inside the bytes the new season clears, so they are read
    // first.
    bool picked[SEASON_LEAGUETEAMS] = {};
    if (c->fromtrades) {
        const PlayoffBracket *b = PLAYOFF_Bracket();
        for (int32_t t = 0; t < SEASON_LEAGUETEAMS; ++t) picked[t] = b->teamflags[t] == 1;
    } else {
        // Marking teams drops duplicates and numbers out of range, and the list comes out in team
        // order: users 7, 3, 7 are stored as 3, 7 and then -1.
        for (int32_t i = 0; c->users && i < c->usercount; ++i)
            if (c->users[i] >= 0 && c->users[i] < SEASON_LEAGUETEAMS) picked[c->users[i]] = true;
    }

    SeasonState *s = SEASON_State();
    memset(s, 0, SEASON_CLEARBYTES);
    int32_t n = 0;
    for (int32_t t = 0; t < SEASON_LEAGUETEAMS; ++t)
        if (picked[t]) s->users[n++] = int8_t(t);
    while (n < SEASON_USERLIST) s->users[n++] = -1;

    const SeasonLength &length = SeasonLengths[c->length];
    s->daycount = length.days;
    s->gamesperteam = length.games;
    s->today = 0;
    s->makeupday = length.days;
    uint32_t settings = 0;
    settings = SEASON_Put(settings, SEASONSET_OPENINGDAY, SEASON_OPENINGDAY);
    // Options 0..4 become 1, 3, 5, 7 and 9 innings; SCHEDULE_Innings returns the stored number
    // directly.
    settings = SEASON_Put(settings, SEASONSET_INNINGS, uint32_t(2 * c->innings + 1));
    settings = SEASON_Put(settings, SEASONSET_DHRULE, 2);
    settings = SEASON_Put(settings, SEASONSET_PLAYOFF, uint32_t(c->playoff));
    s->settings = settings;
    s->state = SEASON_Put(0, SEASONSTATE_LENGTH, uint32_t(c->length));
    // The clearing left 0 here, which would name team 0 as the best record of both leagues.
    s->bestrecord[0] = s->bestrecord[1] = -1;
    // Needs the day count, games per team and users set above. The result can be ignored because
    // the files are known to be loaded by now.
    SCHEDULE_Build();

    // A season started this way returns before the salary cap and the clearleaguesaved hook, so
    // neither choice c->salarycap nor c->draft has an effect on it.
    if (c->fromtrades) {
        GameSetupBlock.mode = 1;
        GameSetupBlock.gametype = GAMETYPE_SEASON;
        if (SeasonHooks.newseasonscreens) SeasonHooks.newseasonscreens(1, 0);
        return 1;
    }
    if (c->salarycap)
        for (int32_t t = 0; t < NVRAM_TEAMS; ++t) ROSTER_SetTeamValue(t, 200);
    if (SeasonHooks.clearleaguesaved) SeasonHooks.clearleaguesaved();
    if (SeasonHooks.newseasonscreens) SeasonHooks.newseasonscreens(0, !c->draft);
    return 1;
}
