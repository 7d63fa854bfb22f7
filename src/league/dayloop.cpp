// The season day by day: setting up one scheduled game, posting its result
// into the day table, the team records and the players' season statistics,
// make-up games after ties, the best-record clinch and the end of the
// regular season.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ballgame/gamestate.h"
#include "data/charts.h"
#include "data/roster.h"
#include "league/playoff.h"
#include "league/schedule.h"
#include "league/sim.h"
#include "league/simstate.h"

namespace {
// Teams 0..13 form league 0, and 14 up to SEASON_LEAGUETEAMS - 1 form league 1, so comparing a
// team number with this constant tells its league.
constexpr int32_t HARBOR_TEAMS = 14;

// Reads a two-bit field as a signed number: 0 and 1 stay, 2 becomes -2 and 3 becomes -1. The DH
// rule is packed this way in the settings word.
int32_t signed2(uint32_t v) { return v >= 2 ? int32_t(v) - 4 : int32_t(v); }

// What a posting reads of the finished game: the ball game's or the
// simulator's teams, runs and statistics tables.
struct FinishedGame {
    // The pointers lead into the live tables and copy nothing, so a game has to be posted before
    // another overwrites them. post() takes side 0 as the schedule entry's team A and side 1 as
    // team B.
    const uint8_t *teams;
    const uint8_t *playercount;
    const uint8_t (*pitchermap)[GAME_ROSTER];
    const PlayerCard (*cards)[GAME_ROSTER];
    const PitchingCard (*pitchingcards)[GAME_PITCHERS];
    const GameBattingTable *batting;
    const GamePitchingTable *pitching;
    const int32_t *runs;
};

FinishedGame played() {
    const GameState &g = GameArea;
    return {g.status.teams, g.status.playercount, g.status.pitchermap, g.cards, g.pitchingcards,
            &g.batting,     &g.pitching,          g.status.runs};
}

FinishedGame simulated() {
    const SimState &g = SimArea;
    return {g.teams, g.playercount, g.pitchermap, g.cards, g.pitchingcards, &g.batting, &g.pitching, g.runs};
}

// Writes both sides' season lines back to the persistent rosters. Batting and card status are
// stored for each roster slot, pitching and energy just for pitchers.
void storestats(const FinishedGame &f) {
    for (int32_t side = 0; side < GAME_SIDES; ++side) {
        int32_t team = f.teams[side];
        int32_t count = f.playercount[side] < GAME_ROSTER ? f.playercount[side] : GAME_ROSTER;
        for (int32_t slot = 0; slot < count; ++slot) {
            const PlayerCard &card = f.cards[side][slot];
            ROSTER_StoreBatting(team, slot, &(*f.batting)[side][slot].record[GAMEREC_SEASON]);
            ROSTER_StoreCardStatus(team, slot, &card);
            // Pitching tables are indexed by pitcher number, not roster slot; the map translates.
            // A number of GAME_PITCHERS or more has no row in them, so that player's pitching is
            // skipped.
            int32_t pitcher = f.pitchermap[side][slot];
            if (PLAYERDB_CardField(&card, 9) != 1 || pitcher >= GAME_PITCHERS) continue;
            ROSTER_StorePitching(team, slot, &(*f.pitching)[side][pitcher].record[GAMEREC_SEASON]);
            ROSTER_StorePitcherEnergy(team, slot, &f.pitchingcards[side][pitcher]);
        }
    }
}

// Counts a win and lengthens the streak, or ends the streak on a loss or a tie. Losses are left to
// post(), which adds them later for league games.
void countresult(TeamSeasonRecord *r, int32_t own, int32_t other) {
    if (!r) return;
    if (own > other) {
        ++r->wins;
        ++r->streak;
    } else {
        r->streak = 0;
    }
}

// Posts the current game and returns 0, or 3 + league when this result clinches that league's best
// record: 3 for league 0, 4 for league 1. Once the season is over the result goes to the playoff
// hook instead, the one place where sim matters.
int32_t post(const FinishedGame &f, bool sim) {
    SeasonState *s = SEASON_State();
    if (SEASON_Get(s->state, SEASONSTATE_OVER)) {
        if (SeasonHooks.recordplayoff) SeasonHooks.recordplayoff(sim);
        return 0;
    }
    // The game is found through the day and slot that SCHEDULE_SetUpGame stored, not through
    // today.
    int32_t day = int32_t(SEASON_Get(s->settings, SEASONSET_GAMEDAY));
    int32_t slot = int32_t(SEASON_Get(s->state, SEASONSTATE_SLOT));
    ScheduledGame *g = SEASON_Game(s, day, slot);
    // A game is posted once; a current game that names no game posts nothing.
    if (!g || GAME_IsEmpty(*g) || (*g & GAME_PLAYED)) return 0;
    int32_t a = GAME_TeamA(*g), b = GAME_TeamB(*g);
    int32_t ra = f.runs[0] < 0 ? 0 : f.runs[0], rb = f.runs[1] < 0 ? 0 : f.runs[1];

    // Rotations move on for both teams here, before the exit for all-star games below.
    ROSTER_AdvanceRotation(a);
    ROSTER_AdvanceRotation(b);
    *g = GAME_WithRuns(*g | GAME_PLAYED, ra, rb);
    TeamSeasonRecord *A = SEASON_Record(s, a), *B = SEASON_Record(s, b);
    countresult(A, ra, rb);
    countresult(B, rb, ra);
    // All-star teams stop here: their entry is marked played and saved, but no player statistics,
    // runs or losses are kept for them.
    if (a >= SEASON_ALLSTAR0 || b >= SEASON_ALLSTAR0 || !A || !B) {
        NVRAM_StoreSetup();
        return 0;
    }
    storestats(f);
    A->runsscored = uint16_t(A->runsscored + ra);
    A->runsallowed = uint16_t(A->runsallowed + rb);
    B->runsscored = uint16_t(B->runsscored + rb);
    B->runsallowed = uint16_t(B->runsallowed + ra);
    // With equal runs neither line counts, so a tie raises played alone.
    if (ra < rb) ++A->losses;
    if (rb < ra) ++B->losses;
    ++A->played;
    ++B->played;
    int32_t league = GAME_League(*g);
    // Ties are replayed in league 0 only; in league 1 they stand.
    if (ra == rb && league == 0) SCHEDULE_AddMakeUpGame(s, a, b);
    int32_t result = 0;
    // -1 means still undecided. A stored team is not looked up again, so a clinch is reported
    // once. The check has to follow the record updates above, since it reads wins, losses and
    // played.
    if (s->bestrecord[league] == -1) {
        int32_t team = SCHEDULE_ClinchedBestRecord(league);
        if (team >= 0) {
            s->bestrecord[league] = int8_t(team);
            result = 3 + league;
        }
    }
    NVRAM_StoreSetup();
    return result;
}

// Gives a league's teams as a half-open range: league 0 is 0 up to but not including 14.
void leagueteams(int32_t league, int32_t *first, int32_t *end) {
    *first = league == 0 ? 0 : HARBOR_TEAMS;
    *end = league == 0 ? HARBOR_TEAMS : SEASON_LEAGUETEAMS;
}
}  // namespace

void SCHEDULE_SetUpGame(int32_t day, int32_t slot, int32_t simulate) {
    SeasonState *s = SEASON_State();
    ScheduledGame *g = SEASON_Game(s, day, slot);
    if (!g || GAME_IsEmpty(*g)) return;
    // These two fields are how post() later finds the entry, so they are written before any game
    // is started.
    s->settings = SEASON_Put(s->settings, SEASONSET_GAMEDAY, uint32_t(day));
    s->state = SEASON_Put(s->state, SEASONSTATE_SLOT, uint32_t(slot));
    int32_t a = GAME_TeamA(*g), b = GAME_TeamB(*g);
    if (a > 34) a = 34;
    if (b < 0 || b > 34) b = 34;
    bool allstar = *g & GAME_ALLSTAR;
    // The entry itself is rewritten with the all-star team numbers, so that posting reads them
    // back as its teams.
    if (allstar) {
        *g = GAME_WithTeams(*g, SEASON_ALLSTAR0, SEASON_ALLSTAR1);
        a = SEASON_ALLSTAR0;
        b = SEASON_ALLSTAR1;
        GameSetupBlock.gametype = GAMETYPE_ALLSTAR;
        GameSetupBlock.allstar = 1;
        for (int32_t team : {SEASON_ALLSTAR0, SEASON_ALLSTAR1}) {
            if (!SeasonHooks.pickallstars) continue;
            int32_t squad[NVRAM_SLOTS];
            // Every place starts as -1, so those the hook leaves alone reach the roster, chart and
            // rotation calls as -1.
            for (int32_t &id : squad) id = -1;
            SeasonHooks.pickallstars(squad, team);
            ROSTER_SetAllStarRoster(squad, team);
            ROSTER_SetAllStarCharts(squad, team);
            ROSTER_SetAllStarRotation(squad, team);
        }
    } else {
        GameSetupBlock.gametype = GAMETYPE_SEASON;
    }
    // A simulated all-star game skips the stored lineups and the chart variation, as its charts
    // were just built from the picked squads.
    bool simulated = simulate && !allstar;
    if (simulated) {
        // Team a alone decides the lineup variant, and both teams use it: 2 when a is in league 0,
        // otherwise 0.
        int32_t dh = a < HARBOR_TEAMS ? 2 : 0;
        for (int32_t team : {a, b}) {
            if (SeasonHooks.loadlineup) SeasonHooks.loadlineup(team, dh);
            if (SeasonHooks.storelineup) SeasonHooks.storelineup(team, dh);
        }
    }
    // The hook serves played and simulated games alike. Without it only a simulated game gets
    // lineups here.
    if (SeasonHooks.startinglineups) SeasonHooks.startinglineups(a, b);
    else if (simulate) SIM_StartingLineups(a, b);
    if (simulated) {
        ROSTER_VaryCpuChart(0, a);
        ROSTER_VaryCpuChart(1, b);
    }
    GameStartArgs args = {a,
                          b,
                          -1,
                          signed2(SEASON_Get(s->settings, SEASONSET_DHRULE)),
                          int32_t(SEASON_Get(s->settings, SEASONSET_INNINGS)),
                          int32_t(SEASON_Get(s->settings, SEASONSET_OPTION)),
                          -1};
    // A simulated game falls back on SIM_StartGame, while a played game has no fallback and starts
    // only through its hook.
    if (simulate) (SeasonHooks.startsimgame ? SeasonHooks.startsimgame : SIM_StartGame)(&args);
    if (!simulate && SeasonHooks.startgame) SeasonHooks.startgame(&args);
    // A side is assigned only when exactly one team is a user's: 0 if that is a, 1 if it is b.
    // With two user teams or none the setting is left alone.
    int32_t usera = SCHEDULE_IsUserTeam(s, a), userb = SCHEDULE_IsUserTeam(s, b);
    if (usera != userb && SeasonHooks.setslotside) {
        int32_t mouse = SeasonHooks.deviceavailable && SeasonHooks.deviceavailable(1);
        SeasonHooks.setslotside(mouse ? 1 : 0, usera ? 0 : 1);
    }
}

int32_t SCHEDULE_PostGameResult() { return post(played(), false); }
int32_t SCHEDULE_PostSimResult() { return post(simulated(), true); }
void SCHEDULE_StoreGameStats() { storestats(played()); }
void SCHEDULE_StoreSimStats() { storestats(simulated()); }

// Moves the season on one day and returns 3 on the step that ends it, otherwise 0. Make-up games
// raise daycount, so they also put off the end.
int32_t SCHEDULE_AdvanceDay() {
    SeasonState *s = SEASON_State();
    if (SEASON_Get(s->state, SEASONSTATE_OVER) || s->today >= s->daycount) return 0;
    ++s->today;
    // The search for make-up days starts at makeupday, so keeping it level with today stops games
    // from landing on past days.
    if (s->makeupday < s->today) s->makeupday = s->today;
    if (s->today != s->daycount) return 0;
    // A league without a clinch gets its leader now, with ties broken, before the season is marked
    // over.
    for (int32_t league = 0; league < 2; ++league)
        if (s->bestrecord[league] == -1) s->bestrecord[league] = int8_t(SCHEDULE_LeagueBestRecord(s, league));
    s->state = SEASON_Put(s->state, SEASONSTATE_OVER, 1);
    return 3;
}

int32_t SCHEDULE_TeamPlaysOn(const SeasonState *season, int32_t day, int32_t team) {
    if (day < 0 || day >= SEASON_MAXDAYS || day >= season->daycount) return 0;
    for (ScheduledGame g : season->days[day])
        if (!GAME_IsEmpty(g) && (GAME_TeamA(g) == team || GAME_TeamB(g) == team)) return 1;
    return 0;
}

// Counts back from yesterday: with today 5 and a last game on day 3 the result is 2. A team with
// no earlier game gets today + 1, as if it had played the day before day 0. Outside mode 1 the
// answer is 1.
int32_t SCHEDULE_DaysSinceLastGame(int32_t team) {
    if (GameSetupBlock.mode != 1) return 1;
    const SeasonState *s = SEASON_State();
    for (int32_t d = s->today - 1; d >= 0; --d)
        if (SCHEDULE_TeamPlaysOn(s, d, team)) return s->today - d;
    return s->today + 1;
}

// Places the game on the first day from makeupday on when neither team plays and an entry is free,
// adding a day at the end if needed. Returns 1 when placed, 0 for teams outside the leagues or a
// full table.
int32_t SCHEDULE_AddMakeUpGame(SeasonState *s, int32_t a, int32_t b) {
    if (a < 0 || a >= SEASON_LEAGUETEAMS || b < 0 || b >= SEASON_LEAGUETEAMS) return 0;
    int32_t d = s->makeupday < s->daycount ? s->makeupday : s->daycount;
    for (;; ++d) {
        // A loaded season may name more days than the table holds.
        if (d >= SEASON_MAXDAYS) return 0;
        // The new day is emptied before it counts, because old entries in it would otherwise read
        // as scheduled games.
        if (d == s->daycount) {
            for (ScheduledGame &g : s->days[d]) g = GAME_EMPTY;
            s->daycount = uint8_t(d + 1);
        }
        if (SCHEDULE_TeamPlaysOn(s, d, a) || SCHEDULE_TeamPlaysOn(s, d, b)) continue;
        for (ScheduledGame &g : s->days[d]) {
            if (!GAME_IsEmpty(g)) continue;
            bool cpu = !SCHEDULE_IsUserTeam(s, a) && !SCHEDULE_IsUserTeam(s, b);
            g = GAME_WithTeams(0, a, b) | (cpu ? GAME_CPU : 0) | (a >= HARBOR_TEAMS ? GAME_LEAGUE : 0);
            return 1;
        }
    }
}

// Returns the team whose worst finish still beats every rival's best, or -1. Games left are taken
// as gamesperteam less played, and each can move wins minus losses by one. Of 162, a 95-57 team
// can drop to 38 - 10 = 28, and an 85-67 rival can reach 18 + 10 = 28: not clinched, as a tie
// remains possible.
int32_t SCHEDULE_ClinchedBestRecord(int32_t league) {
    if (league != 0 && league != 1) return -1;
    const SeasonState *s = SEASON_State();
    int32_t first, end;
    leagueteams(league, &first, &end);
    int32_t low[SEASON_LEAGUETEAMS], high[SEASON_LEAGUETEAMS];
    for (int32_t t = first; t < end; ++t) {
        const TeamSeasonRecord &r = s->teams[t];
        int32_t remaining = int32_t(s->gamesperteam) - r.played, margin = int32_t(r.wins) - r.losses;
        low[t] = margin - remaining;
        high[t] = margin + remaining;
    }
    for (int32_t t = first; t < end; ++t) {
        bool clear = true;
        for (int32_t o = first; o < end && clear; ++o) clear = o == t || low[t] > high[o];
        if (clear) return t;
    }
    return -1;
}

// Always names a team. Among those with the best wins minus losses the larger run difference
// decides, and on equal scores the lower team number stays. Two teams at +20 with runs 700-650 and
// 690-655 score 70 and 55.
int32_t SCHEDULE_LeagueBestRecord(const SeasonState *s, int32_t league) {
    int32_t first, end;
    leagueteams(league == 1 ? 1 : 0, &first, &end);
    int32_t best = -1000, team = first, score = 0;
    for (int32_t t = first; t < end; ++t) best = std::max(best, int32_t(s->teams[t].wins) - s->teams[t].losses);
    // Scores can be negative, so the first candidate is accepted by this flag rather than by
    // beating the initial 0.
    bool found = false;
    for (int32_t t = first; t < end; ++t) {
        const TeamSeasonRecord &r = s->teams[t];
        if (int32_t(r.wins) - r.losses != best) continue;
        int32_t sc = best + r.runsscored - r.runsallowed;
        if (!found || sc > score) {
            found = true;
            score = sc;
            team = t;
        }
    }
    return team;
}

int32_t SCHEDULE_GameDay() {
    const GameSetup &setup = GameSetupBlock;
    const SeasonState *s = SEASON_State();
    int32_t playoffday = int32_t(SEASON_Get(PLAYOFF_Bracket()->settings, PLAYOFFSET_DAY));
    if (setup.mode == 2 || (setup.mode == 1 && setup.gametype == GAMETYPE_PLAYOFF)) return 200 + playoffday;
    if (setup.mode != 1) return 1;
    // Opening day is added here, so this number counts from the start of the year, while the last
    // return counts from the season's first day.
    if (SEASON_Get(s->state, SEASONSTATE_OVER))
        return int32_t(SEASON_Get(s->settings, SEASONSET_OPENINGDAY)) + s->today + 7 + playoffday;
    return s->today;
}

namespace {
// Without the hook the result is 0..6 for day numbers from 0 up; day 90 gives 95 % 7 = 4.
int32_t weekday(int32_t dayofyear) {
    return SeasonHooks.dayofweek ? SeasonHooks.dayofweek(dayofyear) : (dayofyear + 5) % 7;
}
}  // namespace

int32_t SCHEDULE_Weekday() {
    const SeasonState *s = SEASON_State();
    return weekday(int32_t(SEASON_Get(s->settings, SEASONSET_OPENINGDAY)) + s->today);
}

int32_t SCHEDULE_OpeningWeekday() {
    return weekday(int32_t(SEASON_Get(SEASON_State()->settings, SEASONSET_OPENINGDAY)));
}

char *SCHEDULE_FormatDayDate(char *out, int32_t day) {
    int32_t doy = int32_t(SEASON_Get(SEASON_State()->settings, SEASONSET_OPENINGDAY)) + day;
    // Leaves an empty string when no hook formats the date.
    out[0] = 0;
    if (SeasonHooks.formatdate) SeasonHooks.formatdate(out, doy);
    return out;
}

// Counts zero-based days in a 365-day year without a leap day. Opening day 90 plus day 5 is 95;
// taking off 31, 28 and 31 leaves 5, written as "6". The buffer needs three bytes.
char *SCHEDULE_DayOfMonthText(char *out, int32_t day, int32_t *mday) {
    static const int32_t months[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int32_t doy = (int32_t(SEASON_Get(SEASON_State()->settings, SEASONSET_OPENINGDAY)) + day) % 365;
    // The remainder of a negative sum is negative in C++, so -1 is moved to 364, the last day of
    // December.
    if (doy < 0) doy += 365;
    for (int32_t m = 0; m < 12 && doy >= months[m]; ++m) doy -= months[m];
    snprintf(out, 3, "%u", unsigned(doy + 1) % 100u);
    if (mday) *mday = doy + 1;
    return out;
}

void SCHEDULE_SetCpuOnly(int32_t day, int32_t slot, int32_t flag) {
    ScheduledGame *g = SEASON_Game(SEASON_State(), day, slot);
    // A played entry keeps its flag.
    if (!g || (*g & GAME_PLAYED)) return;
    *g = flag ? *g | GAME_CPU : *g & ~GAME_CPU;
}

void SCHEDULE_LoadCardStatus(int32_t team, int32_t slot, PlayerCard *card) {
    if (GameSetupBlock.mode == 1) ROSTER_LoadCardStatus(team, slot, card);
}

// In exhibition and all-star games the card is left as the caller filled it.
void SCHEDULE_LoadPitcherCondition(int32_t team, int32_t slot, PitchingCard *card) {
    if (GameSetupBlock.gametype != GAMETYPE_EXHIBITION && GameSetupBlock.gametype != GAMETYPE_ALLSTAR)
        ROSTER_LoadPitcherEnergy(team, slot, card);
}
