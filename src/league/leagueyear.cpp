/*
 * Plays a season, its playoffs and the following draft on the shared Nvram area. LEAGUE_PlayYear
 * runs the stages in a fixed order: settings and season creation, days, closing figures, playoffs,
 * draft. The day loop and the playoff loop both set a game up, play it through LeagueSim and post
 * its result, with LeagueSim.start reached through a season hook. Later stages reuse storage of
 * earlier ones, so figures are copied into LeagueYearResult before the next stage overwrites them.
 */
#include "league/leagueyear.h"

#include <cstring>
#include <algorithm>
#include <iterator>
#include <utility>

#include "cmn/random.h"
#include "data/ratings.h"
#include "data/roster.h"
#include "league/awards.h"
#include "league/draft.h"
#include "league/playoff.h"
#include "league/rosterai.h"
#include "league/schedule.h"
#include "league/sim.h"
#include "league/simstate.h"
#include "league/standings.h"
#include "league/trade.h"

namespace {
// Phase seen at the last trade turn; a change clears the team flags. LEAGUE_PlayYear resets it so
// that consecutive years start alike.
int32_t LastPhase = 0;

// Installed as the season hook in place of LeagueSim.start itself, so replacing the simulator
// needs no new hook. A null start does nothing.
void start(const GameStartArgs *args) {
    if (LeagueSim.start) LeagueSim.start(args);
}

void play() {
    if (LeagueSim.play) LeagueSim.play();
}

void totals(LeagueTotals *t) {
    memset(t, 0, sizeof *t);
    for (int32_t team = 0; team < SEASON_LEAGUETEAMS; ++team) t->teamgames += SEASON_State()->teams[team].played;
    for (const BattingRecord &r : Nvram->batting) {
        t->atbats += STATS_BattingStat(&r, 1, SPLIT_BATTOTAL);
        t->runs += STATS_BattingStat(&r, 11, SPLIT_BATTOTAL);
        t->hits += STATS_BattingStat(&r, 17, SPLIT_BATTOTAL);
        t->homeruns += STATS_BattingStat(&r, 5, SPLIT_BATTOTAL);
        t->walks += STATS_BattingStat(&r, 6, SPLIT_BATTOTAL);
        t->strikeouts += STATS_BattingStat(&r, 14, SPLIT_BATTOTAL);
    }
    for (const PitchingRecord &r : Nvram->pitching) {
        t->earnedruns += STATS_PitchingStat(&r, 49, SPLIT_PITCHTOTAL);
        t->outs += STATS_PitchingStat(&r, 48, SPLIT_PITCHTOTAL);
    }
}

// Ranks count from 1, the output arrays from 0. Lines and wild-card places begin at -1, so a
// division of five leaves its sixth line empty, and the range checks drop unranked entries.
void standings(LeagueYearResult *out) {
    StandingsView v;
    STANDINGS_Init(&v);
    for (int32_t l = 0; l < 2; ++l) {
        v.league = l;
        for (int32_t d = 0; d < 3; ++d) {
            v.division = d;
            STANDINGS_RankDivision(&v);
        }
        STANDINGS_RankWildCard(&v);
        for (int32_t &t : out->wildcard[l]) t = -1;
        for (int32_t d = 0; d < 3; ++d) {
            for (LeagueTeamLine &line : out->standings[l][d]) line = {-1, {}, 0, 0, -1, -1};
            for (const StandingsEntry &e : v.entries[l][d]) {
                if (e.team < 0) break;
                if (e.divrank >= 1 && e.divrank <= 6)
                    out->standings[l][d][e.divrank - 1] = {e.team, *e.record, e.pct, e.gb2, e.divrank, e.wcrank};
                if (e.wcrank >= 1 && e.wcrank <= 4) out->wildcard[l][e.wcrank - 1] = e.team;
            }
        }
    }
}

// score takes the slot first and the team second, the reverse of this function's own order.
LeagueAward award(int32_t team, int32_t slot, int32_t (*score)(int32_t, int32_t)) {
    if (team < 0) return {-1, -1, -1, -1};
    return {team, slot, ROSTER_PlayerAt(team, slot), score(slot, team)};
}

void draftorder(const LeagueYearResult &r) {
    // Worst regular-season record picks first; ties by team number.
    int32_t order[SEASON_LEAGUETEAMS], pct[SEASON_LEAGUETEAMS] = {};
    for (int32_t l = 0; l < 2; ++l)
        for (int32_t d = 0; d < 3; ++d)
            for (const LeagueTeamLine &line : r.standings[l][d])
                if (line.team >= 0) pct[line.team] = PLAYOFF_SeedPct(line.record);
    for (int32_t t = 0; t < SEASON_LEAGUETEAMS; ++t) order[t] = t;
    // Insertion sort with a strict comparison, so equal clubs stay in team-number order:
    // percentages 500, 400, 400 for teams 0, 1, 2 give the order 1, 2, 0.
    for (int32_t i = 1; i < SEASON_LEAGUETEAMS; ++i)
        for (int32_t j = i; j > 0 && pct[order[j]] < pct[order[j - 1]]; --j) std::swap(order[j], order[j - 1]);
    for (int32_t i = 0; i < SEASON_LEAGUETEAMS; ++i) Draft.order.teams[i] = order[i];
    GameSetupBlock.draftorderset = 1;
}
}  // namespace

LeagueSimulator LeagueSim = {SIM_StartGame, SIM_PlayGame};

int32_t LEAGUE_TradeTurn() {
    // Drawn before the option is tested, so a turn takes this random number whether computer
    // trades are on or off.
    uint32_t r = getrandom() & 3;
    if (!GameSetupBlock.cputrades) return 0;
    int32_t phase = ROSTERAI_SeasonPhase();
    if (phase != LastPhase) {
        ROSTER_ClearTeamFlags();
        LastPhase = phase;
    }
    // Phase 1 lets a turn through for r = 1 alone, one in four; other phases below 4 for r = 1 or
    // 3, one in two; from phase 4 on the draw no longer matters.
    if (phase < 4 && (phase == 1 ? r != 1 : (r & 1) == 0)) return 0;
    TradeRecord *move = ROSTERAI_CpuMoves();
    if (move->w[0] < 0) return 0;
    const SeasonState *s = SEASON_State();
    // w[0] and w[4] are the two clubs; a proposal touching a user's club is dropped before it is
    // executed.
    if (SCHEDULE_IsUserTeam(s, move->w[0]) || SCHEDULE_IsUserTeam(s, move->w[4])) return 0;
    // A move that would leave a club fewer than 6 or more than 15 pitchers
    // is dropped, as a user's trade would be refused.
    if (!TRADE_RecordValid(move) || !TRADE_ExecuteRecord(move)) return 0;
    ROSTERAI_LogTransaction(move);
    return 1;
}

int32_t LEAGUE_PlayDay(LeagueYearResult *result) {
    SeasonState *s = SEASON_State();
    if (SCHEDULE_IsSeasonOver()) return 3;
    int32_t day = s->today;
    for (int32_t k = 0; k < SEASON_SLOTS; ++k) {
        const ScheduledGame *g = SEASON_Game(s, day, k);
        if (!g || GAME_IsEmpty(*g)) break;
        // Skipping played games lets a partly played day be finished here without posting a game
        // twice.
        if (*g & GAME_PLAYED) continue;
        // Cleared ahead of the set-up so that no simulator state carries over from the previous
        // game.
        memset(&SimArea, 0, sizeof SimArea);
        SCHEDULE_SetUpGame(day, k, 1);
        play();
        SCHEDULE_SetCpuOnly(day, k, 1);
        SCHEDULE_PostSimResult();
    }
    int32_t answer = SCHEDULE_AdvanceDay();
    // The trade turn stands first in the condition so that it runs even with a null result.
    // tradesmade keeps counting past the 64 trades stored.
    if (LEAGUE_TradeTurn() && result) {
        if (result->tradesmade >= 0 && result->tradesmade < int32_t(std::size(result->trades))) {
            LeagueYearResult::Trade &t = result->trades[result->tradesmade];
            t.day = day;
            const TradeRecord *move = TRADE_Record();
            std::copy(std::begin(move->w), std::end(move->w), t.w);
        }
        ++result->tradesmade;
    }
    return answer;
}

void LEAGUE_PlayPlayoffs() {
    PlayoffBracket *b = PLAYOFF_Bracket();
    GameSetupBlock.mode = 2;
    // The longest format has 5 + 7 + 7 = 19 game numbers, so 200 passes merely bound the loop
    // should a bracket not finish.
    for (int32_t guard = 0; guard < 200; ++guard) {
        int32_t r = PLAYOFF_Round(b);
        const PlayoffFormat &f = *PLAYOFF_CurrentFormat();
        for (int32_t s = 0; s < f.series[r]; ++s) PLAYOFF_CloseSeries(b, s);
        // An answer of 2 ends the playoffs; 1 starts another pass, which reads the round afresh.
        // Otherwise games remain to be played.
        int32_t end = PLAYOFF_EndRound();
        if (end == 2) return;
        if (end == 1) continue;
        int32_t k = 0;
        // Game k is played across the round's series before k + 1 is looked for, so the series
        // advance side by side.
        PLAYOFF_NextGameNumber(&k);
        for (int32_t s = 0; s < f.series[r]; ++s) {
            int32_t index = PLAYOFF_Record(r, s, k);
            if (index < 0) continue;
            uint32_t w = b->games[index].word;
            if ((w & PGAME_PLAYED) || PGAME_TeamA(w) < 0 || PGAME_TeamB(w) < 0) continue;
            GameSetupBlock.gametype = GAMETYPE_PLAYOFF;
            PLAYOFF_StartSimGame(b, &b->games[index], index);
            play();
            PLAYOFF_RecordSimResult(b);
            PLAYOFF_CloseSeries(b, s);
        }
    }
}

uint64_t LEAGUE_AreaHash() {
    uint64_t h = 1469598103934665603ull;
    const uint8_t *p = reinterpret_cast<const uint8_t *>(Nvram);
    for (size_t i = 0; i < sizeof(NVRAM); ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

int32_t LEAGUE_PlayYear(const LeagueYearChoices *c, LeagueYearResult *out) {
    memset(out, 0, sizeof *out);
    seedrandom(c->seed);
    // Both exits below put these hooks back; a new early return must do the same.
    SeasonServices saved = SeasonHooks;
    SeasonHooks = {};
    SeasonHooks.startsimgame = start;
    // Every setting the year touches starts from the same value, so a seed
    // gives one year whatever was played before.
    GameSetupBlock.mode = 1;
    GameSetupBlock.gametype = GAMETYPE_SEASON;
    GameSetupBlock.allstar = 0;
    GameSetupBlock.rosterschanged = 0;
    GameSetupBlock.dhflag = 0;
    GameSetupBlock.draftorderset = 0;
    GameSetupBlock.draftapplied[0] = GameSetupBlock.draftapplied[1] = 0;
    GameSetupBlock.errorsoption = 1;   // the playoffs' format selection turns errors off
    GameSetupBlock.salarycap = uint8_t(c->salarycap != 0);
    GameSetupBlock.cputrades = uint8_t(c->cputrades != 0);
    GameSetupBlock.baseratingsvalid = 0;
    Nvram->transactioncount = 0;
    ROSTER_ClearTeamFlags();
    LastPhase = 0;
    SeasonChoices choices = {c->length, c->innings, c->playoff, 0, c->salarycap, 0, nullptr, 0};
    if (!SEASON_Create(&choices)) {
        SeasonHooks = saved;
        return 0;
    }

    // The work is done in the condition: LEAGUE_PlayDay answers 3 once the season is over.
    for (int32_t guard = 0; guard < 2 * SEASON_MAXDAYS && LEAGUE_PlayDay(out) != 3; ++guard) {
    }
    out->tradeslogged = ROSTERAI_LogCount();
    out->fewestpitchers = NVRAM_SLOTS;
    for (int32_t t = 0; t < SEASON_LEAGUETEAMS; ++t) {
        int32_t n = ROSTER_CountPitchers(t);
        out->fewestpitchers = std::min(out->fewestpitchers, n);
        out->mostpitchers = std::max(out->mostpitchers, n);
    }
    ROSTER_StoreBaseRatings();
    GameSetupBlock.baseratingsvalid = 1;
    // Totals, standings and awards have to be taken before PLAYOFF_Seed, because the bracket is
    // laid over the season block, and DRAFT_Open later clears the statistics.
    totals(&out->totals);
    standings(out);
    for (int32_t l = 0; l < 2; ++l) {
        int32_t team, slot;
        AWARDS_FindMvp(l, &team, &slot);
        out->mvp[l] = award(team, slot, AWARDS_MvpScore);
        AWARDS_FindBestPitcher(l, &team, &slot);
        out->pitcher[l] = award(team, slot, AWARDS_PitcherScore);
    }

    PLAYOFF_Seed();
    PlayoffBracket *b = PLAYOFF_Bracket();
    for (int32_t s = 0; s < PLAYOFF_SLOTS; ++s) out->seeds[s] = b->slotteams[s];
    LEAGUE_PlayPlayoffs();
    int32_t n = 0;
    // The series counts are 4, 2, 1 in all the formats, so entry 0 serves for any choice and n
    // fills the seven result lines.
    for (int32_t r = 0; r < PLAYOFF_ROUNDS; ++r)
        for (int32_t s = 0; s < PlayoffFormats[0].series[r]; ++s) {
            uint32_t w = b->games[PLAYOFF_Record(r, s, 0)].word;
            LeagueSeries &line = out->series[n++];
            line = {r, PGAME_TeamA(w), PGAME_TeamB(w), 0, 0};
            PLAYOFF_SeriesWins(&line.winsa, &line.winsb, b, r, s);
        }
    out->champion = b->champion;
    int32_t slot, rosterslot;
    PLAYOFF_FindMvp(&slot, &rosterslot);
    out->finalmvp = {-1, -1, -1, -1};
    if (slot >= 0 && rosterslot >= 0) {
        // PLAYOFF_FindMvp gives a bracket slot, which slotteams turns into a team number. The
        // score is the low 16 bits of the player's first word.
        int32_t team = b->slotteams[slot];
        out->finalmvp = {team, rosterslot, ROSTER_PlayerAt(team, rosterslot),
                         int32_t(b->players[slot][rosterslot].w[0] & 0xFFFF)};
    }

    // The draft opens the next season and clears the season's statistics,
    // so players are rated as on a new season's first days, on the player
    // file's lines; the block holds the finished bracket, not a header.
    draftorder(*out);
    Draft.exhibition = 0;
    // The replacement stays in force until DRAFT_Apply is done, then the saved function returns.
    void (*header)(SeasonHeader *) = RATING_SeasonHeader;
    RATING_SeasonHeader = [](SeasonHeader *h) { *h = {0, 0, 0, 0, 9u << 13, 0}; };
    DRAFT_Open(b->teamflags);
    DRAFT_RunComputer();
    for (int32_t i = 0; i < Draft.count && i < 30; ++i) {
        // A pick names the player's place at the draft's start, so id and rating are looked up
        // before DRAFT_Apply rewrites the rosters.
        const DraftPick &p = Draft.log.picks[0][i];
        out->firstround[i] = {p.team, ROSTER_PlayerAt(p.fromteam, p.fromslot), p.fromteam,
                              RATING_Player(p.fromteam, p.fromslot)};
    }
    for (int32_t i = 0; i < Draft.count; ++i) out->drafted += Draft.records[i].picks;
    DRAFT_Apply();
    RATING_SeasonHeader = header;
    SeasonHooks = saved;
    out->hash = LEAGUE_AreaHash();
    return 1;
}
