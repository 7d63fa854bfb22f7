// The bracket game by game: setting up each playoff game, the playoff day
// and clinch flags, recording finished games, closing series, pairing the
// winners of a round for the next, the champion and the final's most
// valuable player.
#include <cstring>
#include <utility>

#include "ballgame/gamestate.h"
#include "data/charts.h"
#include "data/roster.h"
#include "league/playoff.h"
#include "league/simstate.h"

PlayoffServices PlayoffHooks;

namespace {
// What a recording reads of the finished game, from the ball game or the
// simulator: both keep their sides, cards and statistics tables alike.
struct Finished {
    const uint8_t *teams;
    const uint8_t *playercount;
    // Turns a roster slot into an index of the pitching tables; a value of GAME_PITCHERS or more
    // stands for no entry there.
    const uint8_t (*pitchermap)[GAME_ROSTER];
    const PlayerCard (*cards)[GAME_ROSTER];
    const PitchingCard (*pitchingcards)[GAME_PITCHERS];
    const GameBattingTable *batting;
    const GamePitchingTable *pitching;
    const int32_t *runs;
    const uint8_t (*line)[LINESCORE_INNINGS];   // null: no line score kept
    const uint8_t (*linetotals)[4];             // runs, hits, errors; null: counted from the players
};

// The last field is null, so record() keeps the hits and errors it counts from the players; the
// simulator supplies its own totals instead.
Finished played() {
    const GameState &g = GameArea;
    return {g.status.teams, g.status.playercount, g.status.pitchermap, g.cards, g.pitchingcards,
            &g.batting,     &g.pitching,          g.status.runs,       g.status.linescore.runs, nullptr};
}

Finished simulated() {
    const SimState &g = SimArea;
    return {g.teams, g.playercount, g.pitchermap, g.cards, g.pitchingcards, &g.batting, &g.pitching, g.runs,
            g.inningruns, g.totals};
}

// Cut to GAME_ROSTER because the result bounds loops that index the cards and statistics tables.
int32_t count(const Finished &f, int32_t side) {
    return f.playercount[side] < GAME_ROSTER ? f.playercount[side] : GAME_ROSTER;
}

// Both tests matter: the card must say pitcher, and the mapped index must fit the pitching tables
// before a caller uses it there.
bool ispitcher(const Finished &f, int32_t side, int32_t slot) {
    return PLAYERDB_CardField(&f.cards[side][slot], 9) == 1 && f.pitchermap[side][slot] < GAME_PITCHERS;
}

// One statistic of this game (the game's own record) of a roster slot.
int32_t batting(const Finished &f, int32_t side, int32_t slot, int32_t index) {
    return int32_t(STATS_BattingStat(&(*f.batting)[side][slot].record[GAMEREC_GAME], index, SPLIT_BATTOTAL));
}
int32_t pitching(const Finished &f, int32_t side, int32_t slot, int32_t index, uint32_t row) {
    // A slot without a pitching record reads as 0, so callers can ask for each slot of the roster
    // without sorting out the pitchers first.
    if (!ispitcher(f, side, slot)) return 0;
    const PitchingRecord &r = (*f.pitching)[side][f.pitchermap[side][slot]].record[GAMEREC_GAME];
    return int32_t(STATS_PitchingStat(&r, index, row));
}

// The roster slot of the side's pitcher credited with this statistic (41
// a win, 42 a loss), or -1.
int32_t decision(const Finished &f, int32_t side, int32_t index) {
    for (int32_t slot = 0; slot < count(f, side); ++slot)
        if (pitching(f, side, slot, index, SPLIT_PITCHTOTAL) > 0) return slot;
    return -1;
}

// Adds to a bit field of a word, wrapping at its width.
void addfield(uint32_t &word, uint32_t shift, uint32_t width, int32_t delta) {
    // The new value is masked again after the shift, so a carry cannot reach the neighbouring
    // field: a 6-bit field at 60 that gets 5 more ends at 1.
    uint32_t mask = ((1u << width) - 1) << shift;
    word = (word & ~mask) | ((((word & mask) >> shift) + uint32_t(delta)) << shift & mask);
}

int32_t round_of(const PlayoffBracket *b) { return PLAYOFF_Round(b); }

// Wins of team a and team b over every record of a series (round-local),
// each record going to team a when its runs are higher, else to team b.
void records(const PlayoffBracket *b, int32_t round, int32_t series, bool playedonly, int32_t *a, int32_t *bw) {
    *a = *bw = 0;
    const PlayoffFormat &f = *PLAYOFF_CurrentFormat();
    for (int32_t k = 0; k < f.games[round]; ++k) {
        int32_t index = PLAYOFF_Record(round, series, k);
        if (index < 0) continue;
        uint32_t w = b->games[index].word;
        // Without this filter, games never played count as well. Their runs are level at 0, so
        // they go to team b. A 4-0 sweep by team a over seven records therefore reads 4 to 3,
        // which still names the right winner as long as the wins needed are more than half of the
        // games.
        if (playedonly && !(w & PGAME_PLAYED)) continue;
        if (PGAME_RunsA(w) > PGAME_RunsB(w))
            ++*a;
        else
            ++*bw;
    }
}

// The round-local series of a record, -1 when the record is outside the round.
int32_t seriesof(int32_t round, int32_t index, int32_t *k) {
    // A round's records lie series after series. With five games a series and the round starting
    // at record 0, record 7 gives series 1 and k 2. When -1 is returned, k is left as the caller
    // set it.
    const PlayoffFormat &f = *PLAYOFF_CurrentFormat();
    int32_t rel = index - f.first[round];
    if (rel < 0 || rel >= f.series[round] * f.games[round]) return -1;
    *k = rel % f.games[round];
    return rel / f.games[round];
}

// The stored innings code is expanded here, so code 4 asks for a game of 9 innings.
void gameargs(const PlayoffBracket *b, int32_t first, int32_t second, GameStartArgs *args) {
    *args = {first,
             second,
             -1,
             -1,
             int32_t(2 * SEASON_Get(b->settings, PLAYOFFSET_INNINGS) + 1),
             int32_t(SEASON_Get(b->settings, PLAYOFFSET_OPTION)),
             -1};
}

void setstadium(int32_t team) {
    if (PlayoffHooks.setuserteam) PlayoffHooks.setuserteam(team);
}

// Writes one finished game in a fixed order: rotations and player records of both clubs, the game
// record, the players' counts in the final, then the two slots' playoff totals. The target is the
// game start() made current, so no other game may be started in between.
void record(PlayoffBracket *b, const Finished &f, bool sim) {
    int32_t index = b->current;
    if (index < 0 || index >= PLAYOFF_GAMES) return;
    PlayoffGame &g = b->games[index];
    int32_t t1 = f.teams[0], t2 = f.teams[1];
    int32_t s1 = PLAYOFF_SlotOf(b, t1), s2 = PLAYOFF_SlotOf(b, t2);
    // Only a game between two teams of the bracket is recorded.
    if (s1 < 0 || s2 < 0) return;
    ROSTER_AdvanceRotation(t1);
    ROSTER_AdvanceRotation(t2);
    for (int32_t side = 0; side < GAME_SIDES; ++side)
        for (int32_t slot = 0; slot < count(f, side); ++slot) {
            int32_t team = f.teams[side];
            // The roster takes the record at GAMEREC_PLAYOFF, while the hits, errors and points
            // further down are read from GAMEREC_GAME, which covers this game alone.
            ROSTER_StoreBatting(team, slot, &(*f.batting)[side][slot].record[GAMEREC_PLAYOFF]);
            ROSTER_StoreCardStatus(team, slot, &f.cards[side][slot]);
            // Without a valid pitching index the two stores below would read outside the pitching
            // tables.
            if (!ispitcher(f, side, slot)) continue;
            int32_t p = f.pitchermap[side][slot];
            ROSTER_StorePitching(team, slot, &(*f.pitching)[side][p].record[GAMEREC_PLAYOFF]);
            ROSTER_StorePitcherEnergy(team, slot, &f.pitchingcards[side][p]);
        }

    // Side 0 is team a unless team b hosts.
    int32_t ta = PGAME_TeamA(g.word);
    // Decided by comparing teams and not by the host flag, so the result follows the sides the
    // game really had.
    int32_t sidea = ta == t1 ? 0 : 1, sideb = 1 - sidea;
    int32_t ra = f.runs[sidea] < 0 ? 0 : f.runs[sidea], rb = f.runs[sideb] < 0 ? 0 : f.runs[sideb];
    // PLAYOFF_FindMvp later finds the champion's side among these two, so they must be the teams
    // of the last recorded game.
    b->lastteama = int8_t(f.teams[sidea]);
    b->lastteamb = int8_t(f.teams[sideb]);
    // Errors are counted on the fielders who made them.
    int32_t hits[GAME_SIDES] = {}, errors[GAME_SIDES] = {};
    // Statistic 17 gives the hits and 20 the errors, summed over the roster of each side.
    for (int32_t side = 0; side < GAME_SIDES; ++side)
        for (int32_t slot = 0; slot < count(f, side); ++slot) {
            hits[side] += batting(f, side, slot, 17);
            errors[side] += batting(f, side, slot, 20);
        }
    // The pointer is part of the loop condition: with no line totals the loop does not run and the
    // counted sums stand, otherwise they are replaced.
    for (int32_t side = 0; f.linetotals && side < GAME_SIDES; ++side) {
        hits[side] = f.linetotals[side][1];
        errors[side] = f.linetotals[side][2];
    }
    g.totals[0] = rb;
    g.totals[1] = ra;
    g.totals[2] = hits[sideb];
    g.totals[3] = hits[sidea];
    g.totals[4] = errors[sideb];
    g.totals[5] = errors[sidea];
    for (int32_t i = 0; i < LINESCORE_INNINGS; ++i) {
        g.innings[0][i] = f.line ? f.line[sideb][i] : 0;
        g.innings[1][i] = f.line ? f.line[sidea][i] : 0;
    }
    // Level runs make team b's side the winner, the same rule records() uses when it counts a
    // series.
    int32_t winside = ra > rb ? sidea : sideb, loseside = 1 - winside;
    int32_t wslot = decision(f, winside, 41), lslot = decision(f, loseside, 42);
    int32_t wid = wslot >= 0 ? ROSTER_PlayerAt(f.teams[winside], wslot) : -1;
    int32_t lid = lslot >= 0 ? ROSTER_PlayerAt(f.teams[loseside], lslot) : -1;
    // A missing pitcher is -1, which the 10-bit mask turns into 1023, so that value in either
    // field means nobody was credited.
    g.pitchers = (uint32_t(wid) & 0x3FF) | (uint32_t(lid) & 0x3FF) << 10;
    // Clears both 7-bit run counts before filling them, so recording a game again does not mix old
    // and new bits. The teams, the computer-only mark and the parity stay as they were.
    g.word = (g.word & ~(0x3FFFu << 15)) | (uint32_t(ra) & 0x7F) << 15 | (uint32_t(rb) & 0x7F) << 22 | PGAME_PLAYED;

    // The mark must be cleared before the call below. It is still set from the previous game of
    // the final, and addgame() would return without counting this one.
    b->settings = SEASON_Put(b->settings, PLAYOFFSET_POINTSADDED, 0);
    if (round_of(b) == 2) PLAYOFF_AddPlayerGame(b, sim);

    // Playoff totals belong to bracket slots, so each side is led to its slot by team. s1 goes
    // with side 0 and s2 with side 1.
    const int32_t slots[2] = {s1, s2};
    for (int32_t side = 0; side < GAME_SIDES; ++side) {
        TeamSeasonRecord &r = b->slotrecords[slots[side]];
        int32_t own = f.runs[side] < 0 ? 0 : f.runs[side], other = f.runs[1 - side] < 0 ? 0 : f.runs[1 - side];
        r.runsscored = uint16_t(r.runsscored + own);
        r.runsallowed = uint16_t(r.runsallowed + other);
        // Level runs add a game played but neither a win nor a loss.
        if (own > other) ++r.wins;
        if (own < other) ++r.losses;
        ++r.played;
    }
    NVRAM_StoreSetup();
}

// Adds a game's statistics to the packed player records. The mark is set before the adding and
// stays set until record() clears it, so another call for the same game changes nothing.
void addgame(PlayoffBracket *b, const Finished &f) {
    if (SEASON_Get(b->settings, PLAYOFFSET_POINTSADDED)) return;
    b->settings = SEASON_Put(b->settings, PLAYOFFSET_POINTSADDED, 1);
    for (int32_t side = 0; side < GAME_SIDES; ++side) {
        int32_t bslot = PLAYOFF_SlotOf(b, f.teams[side]);
        if (bslot < 0) continue;
        for (int32_t slot = 0; slot < count(f, side); ++slot) {
            PlayoffPlayerRecord &p = b->players[bslot][slot];
            // Statistics 2 to 5 together make the hits, 5 being the home runs. 10 goes to the runs
            // batted in and 12 to the stolen bases, while 11 counts towards the points alone.
            int32_t ab = batting(f, side, slot, 1), s2 = batting(f, side, slot, 2), s3 = batting(f, side, slot, 3);
            int32_t s4 = batting(f, side, slot, 4), s5 = batting(f, side, slot, 5);
            int32_t s10 = batting(f, side, slot, 10), s11 = batting(f, side, slot, 11);
            int32_t s12 = batting(f, side, slot, 12);
            int32_t outs = pitching(f, side, slot, 48, SPLIT_PITCHTOTAL);
            // The three decisions are reduced to 0 or 1, so one game adds at most one to each
            // field and at most one win or save to the points.
            int32_t w = pitching(f, side, slot, 41, SPLIT_PITCHTOTAL) != 0;
            int32_t l = pitching(f, side, slot, 42, SPLIT_PITCHTOTAL) != 0;
            int32_t sv = pitching(f, side, slot, 43, SPLIT_PITCHTOTAL) != 0;
            int32_t er = pitching(f, side, slot, 49, SPLIT_PITCHTOTAL);
            // Strikeouts come from the SPLIT_AGAINSTTOTAL row, unlike the other pitching figures,
            // which use SPLIT_PITCHTOTAL.
            int32_t k = pitching(f, side, slot, 14, SPLIT_AGAINSTTOTAL);
            addfield(p.w[1], 0, 8, ab);
            addfield(p.w[1], 8, 7, s2 + s3 + s4 + s5);
            addfield(p.w[1], 15, 6, s5);
            addfield(p.w[1], 21, 8, s10);
            addfield(p.w[2], 0, 6, s12);
            addfield(p.w[2], 6, 7, outs);
            addfield(p.w[2], 13, 3, w);
            addfield(p.w[2], 16, 3, l);
            addfield(p.w[2], 19, 3, sv);
            addfield(p.w[2], 22, 7, k);
            addfield(p.w[3], 0, 7, er);
            // A batter with one home run, two runs batted in and one of statistic 11 earns 8 + 4 +
            // 1 = 13 points. A winning pitcher with six strikeouts earns 1 + 12 = 13 as well.
            // Losses, outs and earned runs are stored but do not change the points.
            addfield(p.w[0], 0, 16, 2 * s2 + 3 * s3 + 4 * s4 + 8 * s5 + 2 * s10 + s11 + s12 + w + 5 * sv + 2 * k);
        }
    }
}

void start(PlayoffBracket *b, int32_t index, bool sim) {
    if (index < 0 || index >= PLAYOFF_GAMES) return;
    // Must be set before PLAYOFF_UpdateDay, which reads the game number from here. record() uses
    // it again when the game is over.
    b->current = int8_t(index);
    PLAYOFF_UpdateDay();
    int32_t t1, t2;
    PLAYOFF_GameTeams(b, index, &t1, &t2);
    GameStartArgs args;
    gameargs(b, t1, t2, &args);
    setstadium(t1);
    if (sim) {
        // Cleared before the start hook runs, so nothing of an earlier simulated game is left and
        // whatever the hook fills in survives.
        memset(&SimArea, 0, sizeof SimArea);
        if (SeasonHooks.startsimgame) SeasonHooks.startsimgame(&args);
        setstadium(t1);
        return;
    }
    if (SeasonHooks.startgame) SeasonHooks.startgame(&args);
    // Chosen a second time so that the home side is the last choice made, whatever the start hook
    // selected.
    setstadium(t1);
    if (!SeasonHooks.setslotside) return;
    // The six slots first go to 2, which is neither side of the game. Below, slot 1 alone can be
    // moved to side 0 or 1, and that needs device 1 to be available.
    for (int32_t slot = 0; slot < 6; ++slot) SeasonHooks.setslotside(slot, 2);
    bool mouse = SeasonHooks.deviceavailable && SeasonHooks.deviceavailable(1);
    // A 6-bit team number can be anything from -32 to 31, so it is checked before it indexes
    // teamflags.
    auto flag = [b](int32_t t) { return t >= 0 && t < SEASON_LEAGUETEAMS && b->teamflags[t] != 0; };
    if (!mouse) return;
    // When both teams are flagged, the first one, the home side, gets the slot.
    if (flag(t1))
        SeasonHooks.setslotside(1, 0);
    else if (flag(t2))
        SeasonHooks.setslotside(1, 1);
}
}  // namespace

int32_t PLAYOFF_SlotOf(const PlayoffBracket *b, int32_t team) {
    // Empty slots hold -1, so without this test a search for an unknown team would find an empty
    // slot.
    if (team < 0) return -1;
    for (int32_t s = 0; s < PLAYOFF_SLOTS; ++s)
        if (b->slotteams[s] == team) return s;
    return -1;
}

void PLAYOFF_GameTeams(const PlayoffBracket *b, int32_t index, int32_t *first, int32_t *second) {
    *first = *second = -1;
    if (index < 0 || index >= PLAYOFF_GAMES) return;
    uint32_t w = b->games[index].word;
    // The flag is looked up for the current round and is 0 for a record outside it, so such a
    // record lists team a first.
    bool bhosts = PLAYOFF_HostFlag(round_of(b), index) == 1;
    *first = bhosts ? PGAME_TeamB(w) : PGAME_TeamA(w);
    *second = bhosts ? PGAME_TeamA(w) : PGAME_TeamB(w);
}

// The record pointer is not read; the index alone selects the game.
void PLAYOFF_StartGame(PlayoffBracket *b, const PlayoffGame *, int32_t index) { start(b, index, false); }
void PLAYOFF_StartSimGame(PlayoffBracket *b, const PlayoffGame *, int32_t index) { start(b, index, true); }

// Works from the current game and writes three settings fields: its number in the series, the
// clinch flags and the day.
void PLAYOFF_UpdateDay() {
    PlayoffBracket *b = PLAYOFF_Bracket();
    const PlayoffFormat &f = *PLAYOFF_CurrentFormat();
    int32_t r = round_of(b), index = b->current, k = 0;
    // For a record outside the round k stays 0, so the game number becomes 0, and the clinch flags
    // keep their earlier value.
    int32_t own = index >= 0 && index < PLAYOFF_GAMES ? seriesof(r, index, &k) : -1;
    b->settings = SEASON_Put(b->settings, PLAYOFFSET_GAMENUMBER, uint32_t(k));

    if (own >= 0) {
        uint32_t w = b->games[index].word;
        int32_t ta = PGAME_TeamA(w), tb = PGAME_TeamB(w);
        for (int32_t s = 0; s < f.series[r]; ++s) {
            uint32_t first = b->games[PLAYOFF_Record(r, s, 0)].word;
            int32_t fa = PGAME_TeamA(first), fb = PGAME_TeamB(first);
            // The series is found by its pair of teams, in either order, as read from its first
            // record.
            if (!((fa == ta && fb == tb) || (fa == tb && fb == ta))) continue;
            int32_t wa, wb;
            records(b, r, s, true, &wa, &wb);
            bool bhosts = PLAYOFF_HostFlag(r, index) == 1;
            // Wins are counted for teams a and b but the flags follow the home and away order, so
            // they are exchanged when b hosts. With 4 wins needed, a home side at 3 and a visitor
            // at 2 give 1; both at 3 give 3.
            int32_t w1 = bhosts ? wb : wa, w2 = bhosts ? wa : wb, need = f.wins[r];
            uint32_t clinch = (w1 + 1 == need ? 1u : 0u) | (w2 + 1 == need ? 2u : 0u);
            b->settings = SEASON_Put(b->settings, PLAYOFFSET_CLINCH, clinch);
            break;
        }
    }

    // Each finished round adds its full length, its off days and one more day before the next.
    // With rounds of 5, 7 and 7 games, the first takes 5 + 1 + 1 = 7 days, so the second starts on
    // day 80 and, after 7 + 1 + 2 = 10 more, the final on day 90.
    int32_t day = 73;
    for (int32_t done = 0; done < r; ++done) {
        int32_t games = f.games[done];
        day += games + 1 + (games == 5 ? 1 : games == 7 ? 2 : 0);
    }
    int32_t games = f.games[r];
    day += k;
    // A five-game series has an off day before its third game, a seven-game series before its
    // third and its sixth. In a seven-game round that starts on day 80, k 4 falls on day 85 and k
    // 5 on day 87.
    if (games == 5 && k >= 2) day += 1;
    if (games == 7) day += k >= 5 ? 2 : k >= 2 ? 1 : 0;
    b->settings = SEASON_Put(b->settings, PLAYOFFSET_DAY, uint32_t(day));
}

void PLAYOFF_RecordResult(PlayoffBracket *b) { record(b, played(), false); }
void PLAYOFF_RecordSimResult(PlayoffBracket *b) { record(b, simulated(), true); }
void PLAYOFF_AddPlayerGame(PlayoffBracket *b, int32_t sim) { addgame(b, sim ? simulated() : played()); }

int32_t PLAYOFF_CloseSeries(PlayoffBracket *b, int32_t series) {
    int32_t r = round_of(b);
    const PlayoffFormat &f = *PLAYOFF_CurrentFormat();
    if (series < 0 || series >= f.series[r]) return 0;
    int32_t wa, wb;
    PLAYOFF_SeriesWins(&wa, &wb, b, r, series);
    if (wa < f.wins[r] && wb < f.wins[r]) return 0;
    // The games left over get the played mark too, so the round does not wait for them. Their runs
    // are not touched, and repeating the call changes nothing more.
    for (int32_t k = 0; k < f.games[r]; ++k) {
        int32_t index = PLAYOFF_Record(r, series, k);
        if (index >= 0) b->games[index].word |= PGAME_PLAYED;
    }
    return 1;
}

int32_t PLAYOFF_EndRound() {
    PlayoffBracket *b = PLAYOFF_Bracket();
    if (PLAYOFF_RoundPending(b)) return 0;
    // Read raw and not through PLAYOFF_Round, but 3 takes the same path as 2: the champion is
    // decided again and the round is not raised. The player counts are kept as well, since
    // PLAYOFF_FindMvp needs them.
    uint32_t round = SEASON_Get(b->settings, PLAYOFFSET_ROUND);
    if (round >= 2) {
        PLAYOFF_DecideChampion();
        return 2;
    }
    // Must run before the round is raised, because it reads the old round to find the winners and
    // fills the records of the next.
    PLAYOFF_AdvanceRound();
    b->settings = SEASON_Put(b->settings, PLAYOFFSET_ROUND, round + 1);
    PLAYOFF_ClearPlayerRecords(b);
    return 1;
}

void PLAYOFF_AdvanceRound() {
    PlayoffBracket *b = PLAYOFF_Bracket();
    // The game records are located through the current format, so it has to match this bracket's
    // settings first.
    PLAYOFF_SelectFormat(b);
    const PlayoffFormat &f = *PLAYOFF_CurrentFormat();
    int32_t r = round_of(b);
    if (r >= 2) return;
    int32_t winners[4] = {-1, -1, -1, -1}, from[4] = {-1, -1, -1, -1};
    for (int32_t s = 0; s < f.series[r] && s < 4; ++s) {
        int32_t first = PLAYOFF_Record(r, s, 0);
        if (first < 0) continue;
        int32_t wa, wb;
        // Counts unplayed games too, which does not change the winner of a finished series.
        records(b, r, s, false, &wa, &wb);
        uint32_t w = b->games[first].word;
        bool a = wa > wb;
        winners[s] = a ? PGAME_TeamA(w) : PGAME_TeamB(w);
        // In the first round team b comes from slot 2s and team a from slot 2s + 1, so the winner
        // of series 2 comes from slot 4 or 5. Later rounds have no such layout and search by team.
        from[s] = r == 0 ? (a ? 2 * s + 1 : 2 * s) : PLAYOFF_SlotOf(b, winners[s]);
    }
    for (int32_t t = 0; t < f.series[r + 1]; ++t) {
        int32_t ta = winners[2 * t], tb = winners[2 * t + 1];
        bool swap = false;
        // For the final the winner of series 1 becomes team a and that of series 0 team b,
        // whatever their records.
        if (r == 1) {
            swap = true;
        } else if (from[2 * t] == 0 || from[2 * t] == 4) {
            swap = true;
        } else if (from[2 * t] >= 0 && from[2 * t + 1] >= 0) {
            const TeamSeasonRecord &x = b->slotrecords[from[2 * t]], &y = b->slotrecords[from[2 * t + 1]];
            // Compares playoff games alone: a team that won 3-2 has 6000 and one that won 3-1 has
            // 7500, so the latter becomes team a. Equal percentages go to more runs scored, and a
            // full tie keeps the series order.
            int32_t px = PLAYOFF_SeedPct(x), py = PLAYOFF_SeedPct(y);
            swap = py > px || (py == px && y.runsscored > x.runsscored);
        }
        if (swap) std::swap(ta, tb);
        auto user = [b](int32_t team) { return team >= 0 && team < SEASON_LEAGUETEAMS && b->teamflags[team] == 1; };
        for (int32_t k = 0; k < f.games[r + 1]; ++k) {
            int32_t index = PLAYOFF_Record(r + 1, t, k);
            if (index < 0) continue;
            uint32_t &w = b->games[index].word;
            // Teams, marks and runs are all cleared because the bits below are only added; a
            // record used before becomes an unplayed game.
            w &= ~(0xFFFu | PGAME_CPU | PGAME_PARITY | PGAME_PLAYED | 0x3FFFu << 15);
            // An unknown team, -1, is stored as 63, and PGAME_TeamA and PGAME_TeamB read it back
            // as -1.
            w |= (uint32_t(ta) & 0x3F) | (uint32_t(tb) & 0x3F) << 6;
            if (!user(ta) && !user(tb)) w |= PGAME_CPU;
            if (t % 2) w |= PGAME_PARITY;
        }
    }
}

void PLAYOFF_DecideChampion() {
    PlayoffBracket *b = PLAYOFF_Bracket();
    const PlayoffFormat &f = *PLAYOFF_CurrentFormat();
    int32_t wa, wb;
    records(b, 2, 0, false, &wa, &wb);
    int32_t first = PLAYOFF_Record(2, 0, 0), last = PLAYOFF_Record(2, 0, f.games[2] - 1);
    // A format without these records leaves the champion as it was.
    if (first < 0 || last < 0) return;
    uint32_t w = b->games[first].word;
    b->champion = int8_t(wa > wb ? PGAME_TeamA(w) : PGAME_TeamB(w));
    b->championcpu = (b->games[last].word & PGAME_CPU) ? 1 : 0;
}

void PLAYOFF_FindMvp(int32_t *slot, int32_t *rosterslot) {
    const PlayoffBracket *b = PLAYOFF_Bracket();
    // Whichever of the last game's two teams is the champion, so PLAYOFF_DecideChampion must have
    // run before.
    int32_t team = b->lastteama == b->champion ? b->lastteama : b->lastteamb;
    *slot = PLAYOFF_SlotOf(b, team);
    *rosterslot = -1;
    if (*slot < 0) return;
    uint32_t best = 0;
    for (int32_t k = 0; k < GAME_ROSTER; ++k) {
        uint32_t points = b->players[*slot][k].w[0] & 0xFFFF;
        // The first slot is taken even with 0 points, so a champion in the bracket always yields a
        // roster slot. Equal points keep the lower slot.
        if (*rosterslot < 0 || points > best) {
            best = points;
            *rosterslot = k;
        }
    }
}

void PLAYOFF_Connect() {
    // The bracket is fetched at each call, so connecting does not need a bracket to exist yet.
    SeasonHooks.recordplayoff = [](int32_t sim) {
        if (sim)
            PLAYOFF_RecordSimResult(PLAYOFF_Bracket());
        else
            PLAYOFF_RecordResult(PLAYOFF_Bracket());
    };
}
