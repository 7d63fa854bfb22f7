/*
 * Walks a season or a bracket field by field and leaves at the first value out of place with the
 * answer of CMN_Refuse; a block that passes every test gets 1. The block is read and not changed.
 * The order of tests matters, because early values bound later steps: the length option picks the
 * table row, the day count limits the walk over the days, and the bracket's slots build the team
 * mask that its games are held against.
 */
#include "league/seasoncheck.h"

#include <cstdarg>
#include <cstdio>
#include <initializer_list>

#include "cmn/refuse.h"

namespace {

bool leagueteam(int32_t t) { return t >= 0 && t < SEASON_LEAGUETEAMS; }
bool teamornone(int32_t t) { return t == -1 || leagueteam(t); }

}  // namespace

int32_t SEASON_CheckBlock(const SeasonState *s, char *why, uint32_t whysize) {
    // The field is three bits wide and can read 0..7 while the table has four rows, so this test
    // must stay ahead of the indexing.
    uint32_t option = SEASON_Get(s->state, SEASONSTATE_LENGTH);
    if (option >= uint32_t(SEASON_LENGTHS)) return CMN_Refuse(why, whysize, "season-length option %u", option);
    const SeasonLength &length = SeasonLengths[option];
    if (s->gamesperteam != length.games)
        return CMN_Refuse(why, whysize, "%u games a team in a season of %u", s->gamesperteam, length.games);
    // The upper limit also keeps the day loop below inside the table's 185 rows. A 182-day season
    // may hold 182 to 185 days.
    if (s->daycount < length.days || s->daycount > SEASON_MAXDAYS)
        return CMN_Refuse(why, whysize, "%u days in a season of %u (and at most %d with make-up days)", s->daycount,
                     length.days, SEASON_MAXDAYS);
    // Equality passes: an 18-day season may stand at day 18, one past its last index 17.
    if (s->today > s->daycount) return CMN_Refuse(why, whysize, "today is day %u of %u", s->today, s->daycount);
    if (s->makeupday > s->daycount)
        return CMN_Refuse(why, whysize, "make-up games from day %u of %u", s->makeupday, s->daycount);

    int32_t games[SEASON_LEAGUETEAMS] = {}, played[SEASON_LEAGUETEAMS] = {};
    for (int32_t d = 0; d < s->daycount; ++d) {
        // One bit for each team that plays on this day, cleared for the next day.
        uint32_t seen = 0;
        int32_t count = 0;
        bool allstarday = false;
        for (int32_t k = 0; k < SEASON_SLOTS; ++k) {
            ScheduledGame g = s->days[d][k];
            if (GAME_IsEmpty(g)) continue;
            ++count;
            int32_t a = GAME_TeamA(g), b = GAME_TeamB(g);
            if (g & GAME_ALLSTAR) {
                if (k != 0) return CMN_Refuse(why, whysize, "day %d: the All-Star game stands at slot %d", d, k);
                if (!((a == SEASON_ALLSTAR0 && b == SEASON_ALLSTAR1) || (a == SEASON_ALLSTAR1 && b == SEASON_ALLSTAR0)))
                    return CMN_Refuse(why, whysize, "day %d: the All-Star game between teams %d and %d", d, a, b);
                allstarday = true;
                // The squads 30 and 31 must not reach the counters below, which have 30 entries.
                continue;
            }
            if (!leagueteam(a) || !leagueteam(b) || a == b)
                return CMN_Refuse(why, whysize, "day %d slot %d: a game between teams %d and %d", d, k, a, b);
            // Both numbers are known to be 0..29 here, so the shifts fit the word. Teams 3 and 7
            // give 0x88, and a second game of either that day meets its bit in seen.
            uint32_t both = 1u << a | 1u << b;
            if (seen & both) return CMN_Refuse(why, whysize, "day %d: team %d or %d plays twice", d, a, b);
            seen |= both;
            ++games[a];
            ++games[b];
            if (g & GAME_PLAYED) {
                ++played[a];
                ++played[b];
            }
        }
        // Tested after the whole day is read, since the All-Star game at slot 0 comes before the
        // games it might share the day with.
        if (allstarday && count > 1) return CMN_Refuse(why, whysize, "day %d: the All-Star game shares its day", d);
    }
    for (int32_t t = 0; t < SEASON_LEAGUETEAMS; ++t) {
        // Make-up games only add to a team's games.
        if (games[t] < length.games)
            return CMN_Refuse(why, whysize, "team %d has %d games; the season has %u", t, games[t], length.games);
        const TeamSeasonRecord &r = s->teams[t];
        // Wins and losses may fall short of the games played because ties count there: 10 and 7 in
        // 18 games is one tie, and passes if at least 18 games are posted.
        if (r.played > played[t] || r.wins + r.losses > r.played)
            return CMN_Refuse(why, whysize, "team %d: %u wins and %u losses in %u games played, %d of them posted", t,
                         r.wins, r.losses, r.played, played[t]);
    }
    for (int32_t i = 0; i < SEASON_USERLIST; ++i)
        if (!teamornone(s->users[i])) return CMN_Refuse(why, whysize, "user entry %d names team %d", i, s->users[i]);
    for (int32_t l = 0; l < 2; ++l)
        if (!teamornone(s->bestrecord[l]))
            return CMN_Refuse(why, whysize, "league %d's best record names team %d", l, s->bestrecord[l]);
    uint32_t innings = SEASON_Get(s->settings, SEASONSET_INNINGS);
    if (innings < 1 || innings > 9 || innings % 2 == 0) return CMN_Refuse(why, whysize, "games of %u innings", innings);
    if (SEASON_Get(s->settings, SEASONSET_PLAYOFF) > 3)
        return CMN_Refuse(why, whysize, "playoff series option %u", SEASON_Get(s->settings, SEASONSET_PLAYOFF));
    // The eight-bit day field could name day 255, and the four-bit slot field could name slot 15,
    // one past the last.
    if (SEASON_Get(s->settings, SEASONSET_GAMEDAY) > s->daycount || SEASON_Get(s->state, SEASONSTATE_SLOT) >= SEASON_SLOTS)
        return CMN_Refuse(why, whysize, "the last game set up at day %u slot %u", SEASON_Get(s->settings, SEASONSET_GAMEDAY),
                     SEASON_Get(s->state, SEASONSTATE_SLOT));
    return 1;
}

int32_t PLAYOFF_CheckBracket(const PlayoffBracket *b, char *why, uint32_t whysize) {
    uint32_t format = SEASON_Get(b->settings, PLAYOFFSET_FORMAT);
    if (format >= uint32_t(PLAYOFF_FORMATS)) return CMN_Refuse(why, whysize, "series format %u", format);
    if (SEASON_Get(b->settings, PLAYOFFSET_INNINGS) > 4)
        return CMN_Refuse(why, whysize, "innings code %u", SEASON_Get(b->settings, PLAYOFFSET_INNINGS));
    const PlayoffFormat &f = PlayoffFormats[format];
    uint32_t seen = 0;
    for (int32_t k = 0; k < PLAYOFF_SLOTS; ++k) {
        int32_t t = b->slotteams[k];
        if (t == -1) continue;
        if (!leagueteam(t)) return CMN_Refuse(why, whysize, "bracket slot %d holds team %d", k, t);
        // The range test above keeps the shift below 30 bits; an empty slot (-1) has already been
        // passed over and may repeat.
        if (seen & 1u << t) return CMN_Refuse(why, whysize, "team %d holds two bracket slots", t);
        seen |= 1u << t;
    }
    // Runs after the slot loop because it needs the complete mask. The format decides how many
    // games are looked at, and a side still at -1 is accepted.
    for (int32_t i = 0; i < f.records; ++i) {
        int32_t a = PGAME_TeamA(b->games[i].word), bt = PGAME_TeamB(b->games[i].word);
        for (int32_t t : {a, bt})
            if (t != -1 && !(leagueteam(t) && seen & 1u << t))
                return CMN_Refuse(why, whysize, "playoff game %d names team %d, which is not in the bracket", i, t);
    }
    for (int32_t t = 0; t < SEASON_LEAGUETEAMS; ++t)
        if (b->teamflags[t] < -1 || b->teamflags[t] > 1)
            return CMN_Refuse(why, whysize, "team %d's user mark %d", t, b->teamflags[t]);
    // The current game is bound by the chosen format's record count, the hub's game by a limit
    // common to all formats.
    if (b->current < -1 || b->current >= f.records)
        return CMN_Refuse(why, whysize, "current game %d of %u", b->current, f.records);
    if (b->hubgame >= PLAYOFF_GAMES) return CMN_Refuse(why, whysize, "the hub shows game %u", b->hubgame);
    for (int32_t t : {int32_t(b->champion), int32_t(b->lastteama), int32_t(b->lastteamb)})
        if (!teamornone(t)) return CMN_Refuse(why, whysize, "the champion or the last game names team %d", t);
    return 1;
}
