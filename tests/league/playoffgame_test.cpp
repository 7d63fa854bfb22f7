#include <gtest/gtest.h>

#include <vector>

#include "data/roster.h"
#include "league/leagueyear.h"
#include "league/seasonfixture.h"

namespace {
// A seeded bracket of the format: division winners 0, 4, 9 and 14, 19, 25,
// wild cards 1 and 15.
PlayoffBracket *Seeded(int32_t format, std::vector<int8_t> users = {}) {
    EXPECT_EQ(SeasonWorld::create(0, users, 4, format), 1);
    for (auto &r : Season().teams) r = {};
    const int32_t order[] = {0, 4, 9, 1, 14, 19, 25, 15};
    for (int32_t i = 0; i < 8; ++i) {
        Season().teams[order[i]].wins = uint8_t(60 - i);
        Season().teams[order[i]].losses = uint8_t(20 + i);
    }
    PLAYOFF_Seed();
    return PLAYOFF_Bracket();
}

void SetRound(PlayoffBracket *b, int32_t round) {
    b->settings = SEASON_Put(b->settings, PLAYOFFSET_ROUND, uint32_t(round));
}

void Played(PlayoffBracket *b, int32_t index, int32_t runsa, int32_t runsb) {
    uint32_t &w = b->games[index].word;
    w = (w & 0x7FFF) | PGAME_PLAYED | uint32_t(runsa) << 15 | uint32_t(runsb) << 22;
}

// The scripted simulator: team a (or team b) wins every game 5-2, and in
// the winning side slot 3 hits a home run in four at-bats.
struct Script {
    static bool &bwins() {
        static bool v = false;
        return v;
    }
    static std::vector<std::vector<int32_t>> &days() {
        static std::vector<std::vector<int32_t>> v;
        return v;
    }
    static void setup(const GameStartArgs *args) {
        SimArea.teams[0] = uint8_t(args->teama);
        SimArea.teams[1] = uint8_t(args->teamb);
    }
    static void play() {
        PlayoffBracket *b = PLAYOFF_Bracket();
        const PlayoffFormat &f = *PLAYOFF_CurrentFormat();
        int32_t r = PLAYOFF_Round(b);
        if (b->current == f.first[r] + 0 * f.games[r] + int32_t(SEASON_Get(b->settings, PLAYOFFSET_GAMENUMBER)))
            days()[size_t(r)].push_back(int32_t(SEASON_Get(b->settings, PLAYOFFSET_DAY)));
        int32_t ta = PGAME_TeamA(b->games[b->current].word);
        int32_t sidea = SimArea.teams[0] == ta ? 0 : 1, win = bwins() ? 1 - sidea : sidea;
        SimArea.runs[win] = 5;
        SimArea.runs[1 - win] = 2;
        SimArea.playercount[0] = SimArea.playercount[1] = 25;
        BattingRecord &rec = SimArea.batting[win][3].record[GAMEREC_GAME];
        STATS_SetBattingRow(&rec, 1, 4, 0);
        STATS_SetBattingRow(&rec, 5, 1, 0);
        // Slot 10 of the winners pitches the game through for the win with
        // two strikeouts; slot 11 of the losers takes the loss.
        for (int32_t side = 0; side < 2; ++side) {
            int32_t slot = side == win ? 10 : 11;
            PLAYERDB_SetCardField(&SimArea.cards[side][slot], 9, 1);
            SimArea.pitchermap[side][slot] = 2;
            PitchingRecord &p = SimArea.pitching[side][2].record[GAMEREC_GAME];
            STATS_SetPitchingRow(&p, side == win ? 41 : 42, 1, SPLIT_PITCHTOTAL);
            STATS_SetPitchingRow(&p, 48, 27, SPLIT_PITCHTOTAL);
            STATS_SetPitchingRow(&p, 14, 2, SPLIT_AGAINSTTOTAL);
        }
    }
    explicit Script(bool b) {
        bwins() = b;
        days().assign(3, {});
        SeasonHooks.startsimgame = setup;
        saved = LeagueSim;
        LeagueSim = {setup, play};
    }
    ~Script() { LeagueSim = saved; }
    LeagueSimulator saved;
};
}  // namespace

// The playoff day of every game of formats 2 and 3: the travel days of 5-
// and 7-game series, and each finished round's length before the next.
TEST(PlayoffGames, DaysOfEveryFormat) {
    SeasonWorld world;
    struct Case {
        int32_t format;
        std::vector<int32_t> days[3];
    } cases[] = {
        {0, {{73}, {75}, {77}}},
        {1, {{73}, {75}, {77, 78, 79}}},
        {2, {{73, 74, 75}, {77, 78, 79}, {81, 82, 84, 85, 86}}},
        {3, {{73, 74, 76, 77, 78}, {80, 81, 83, 84, 85, 87, 88}, {90, 91, 93, 94, 95, 97, 98}}},
    };
    for (const Case &c : cases) {
        PlayoffBracket *b = Seeded(c.format);
        for (int32_t r = 0; r < 3; ++r) {
            SetRound(b, r);
            for (size_t k = 0; k < c.days[r].size(); ++k) {
                b->current = int8_t(PLAYOFF_Record(r, 0, int32_t(k)));
                PLAYOFF_UpdateDay();
                EXPECT_EQ(SEASON_Get(b->settings, PLAYOFFSET_DAY), uint32_t(c.days[r][k]))
                    << "format " << c.format << " round " << r << " game " << k;
                EXPECT_EQ(SEASON_Get(b->settings, PLAYOFFSET_GAMENUMBER), k);
            }
        }
    }
}

// Clinch flags: bit 1 for the game set-up's first team, bit 2 for the
// second, set when a win in this game takes the series.
TEST(PlayoffGames, ClinchFlags) {
    SeasonWorld world;
    struct Case {
        const char *what;
        int32_t format, game;
        std::vector<std::pair<int32_t, int32_t>> before;   // runs a, b of the games before
        uint32_t clinch;
    } cases[] = {
        {"one-game series: both", 0, 0, {}, 3},
        {"best of 3, game 2 after a's win: a is first", 2, 1, {{3, 1}}, 1},
        {"best of 3, game 3 at 1-1: b hosts, both", 2, 2, {{3, 1}, {0, 2}}, 3},
        {"best of 5, game 3 after a's two wins: b hosts, a second", 3, 2, {{3, 1}, {4, 0}}, 2},
        {"best of 5, game 2 after one win: nobody", 3, 1, {{3, 1}}, 0},
    };
    for (const Case &c : cases) {
        PlayoffBracket *b = Seeded(c.format);
        for (size_t k = 0; k < c.before.size(); ++k) Played(b, int32_t(k), c.before[k].first, c.before[k].second);
        b->current = int8_t(c.game);
        PLAYOFF_UpdateDay();
        EXPECT_EQ(SEASON_Get(b->settings, PLAYOFFSET_CLINCH), c.clinch) << c.what;
    }
}

// A bracket played through by team a winning every game: series close with
// their spare records played 0-0, the winners are paired (no swap between
// equal division winners; the final always swaps), the champion and the
// final's most valuable player with his points; and with team b winning,
// the wild card's pairing swaps.
TEST(PlayoffGames, FormatThreeToTheChampion) {
    SeasonWorld world;
    {
        Script script(false);
        PlayoffBracket *b = Seeded(3);
        int8_t slot[8];
        memcpy(slot, b->slotteams, 8);
        LEAGUE_PlayPlayoffs();
        EXPECT_EQ(Script::days()[0], (std::vector<int32_t>{73, 74, 76}));
        EXPECT_EQ(Script::days()[1], (std::vector<int32_t>{80, 81, 83, 84}));
        EXPECT_EQ(Script::days()[2], (std::vector<int32_t>{90, 91, 93, 94}));
        for (int32_t k = 3; k < 5; ++k) {
            uint32_t w = b->games[k].word;
            EXPECT_TRUE(w & PGAME_PLAYED);
            EXPECT_EQ(PGAME_RunsA(w) + PGAME_RunsB(w), 0);
        }
        int32_t wa, wb;
        PLAYOFF_SeriesWins(&wa, &wb, b, 1, 0);
        EXPECT_EQ(wa, 4);
        EXPECT_EQ(wb, 0);
        // Round 1: the winners of slots 1 and 3 keep their order.
        EXPECT_EQ(PGAME_TeamA(b->games[20].word), slot[1]);
        EXPECT_EQ(PGAME_TeamB(b->games[20].word), slot[3]);
        EXPECT_EQ(PGAME_TeamA(b->games[27].word), slot[5]);
        // The final: league 1's champion is team a.
        EXPECT_EQ(PGAME_TeamA(b->games[34].word), slot[5]);
        EXPECT_EQ(PGAME_TeamB(b->games[34].word), slot[1]);
        EXPECT_EQ(b->games[34].word & PGAME_PARITY, 0u);
        EXPECT_EQ(b->champion, slot[5]);
        EXPECT_EQ(b->championcpu, 1);
        EXPECT_EQ(PLAYOFF_RoundPending(b), 0);
        EXPECT_EQ(PLAYOFF_EndRound(), 2);
        const TeamSeasonRecord &r = b->slotrecords[5];
        EXPECT_EQ(r.wins, 11);
        EXPECT_EQ(r.losses, 0);
        EXPECT_EQ(r.played, 11);
        EXPECT_EQ(r.runsscored, 55);
        EXPECT_EQ(r.runsallowed, 22);
        EXPECT_EQ(b->slotrecords[0].losses, 3);
        // The line totals of a recorded game: team b's runs first.
        EXPECT_EQ(b->games[34].totals[0], 2);
        EXPECT_EQ(b->games[34].totals[1], 5);
        int32_t s = -1, k = -1;
        PLAYOFF_FindMvp(&s, &k);
        EXPECT_EQ(s, 5);
        EXPECT_EQ(k, 3);
        const PlayoffPlayerRecord &p = b->players[5][3];
        EXPECT_EQ(p.w[0] & 0xFFFF, 32u);      // four home runs at 8 points
        EXPECT_EQ(p.w[1] & 0xFF, 16u);        // at-bats
        EXPECT_EQ(p.w[1] >> 8 & 0x7F, 4u);    // hits
        EXPECT_EQ(p.w[1] >> 15 & 0x3F, 4u);   // home runs
        const PlayoffPlayerRecord &pitcher = b->players[5][10];
        EXPECT_EQ(pitcher.w[0] & 0xFFFF, 4u * (1 + 2 * 2));   // a win and two strikeouts a game
        EXPECT_EQ(pitcher.w[2] >> 6 & 0x7F, 108u);           // outs
        EXPECT_EQ(pitcher.w[2] >> 13 & 7, 4u);               // wins
        EXPECT_EQ(pitcher.w[2] >> 22 & 0x7F, 8u);            // strikeouts
        EXPECT_EQ(b->players[1][11].w[2] >> 16 & 7, 4u);     // the losers' losses
        // The pitchers of record: the winner's from the winning team.
        // Game 3 is hosted by team b, so team a's players are side 1 there.
        for (int32_t index : {34, 36}) {
            uint32_t pw = b->games[index].pitchers;
            EXPECT_EQ(int32_t(pw & 0x3FF), ROSTER_PlayerAt(slot[5], 10)) << index;
            EXPECT_EQ(int32_t(pw >> 10 & 0x3FF), ROSTER_PlayerAt(slot[1], 11)) << index;
            EXPECT_EQ(b->games[index].totals[1], 5) << index;   // team a's runs
        }
        // Counts of earlier rounds were cleared as each round ended.
        EXPECT_EQ(b->players[3][3].w[0] & 0xFFFF, 0u);
    }
    {
        Script script(true);
        PlayoffBracket *b = Seeded(3);
        int8_t slot[8];
        memcpy(slot, b->slotteams, 8);
        LEAGUE_PlayPlayoffs();
        // The wild card (slot 0) won series 0, so it meets series 1's winner
        // as team b.
        EXPECT_EQ(PGAME_TeamA(b->games[20].word), slot[2]);
        EXPECT_EQ(PGAME_TeamB(b->games[20].word), slot[0]);
        EXPECT_EQ(b->champion, PGAME_TeamB(b->games[34].word));
    }
}

// Starting a ball game: the host flag picks the home side, and the one
// controller goes to a user team, the home one first.
TEST(PlayoffGames, StartGameSidesAndController) {
    SeasonWorld world;
    static std::vector<std::pair<int32_t, int32_t>> sides;
    static GameStartArgs started;
    struct Case {
        std::vector<int8_t> users;
        int32_t game;    // of series 0
        bool device;
        std::vector<std::pair<int32_t, int32_t>> last;   // calls after the six clears
    } cases[] = {
        {{}, 0, true, {}},
        {{4}, 0, true, {{1, 0}}},   // team 4 (slot 1) is team a of series 0, home in game 1
        {{4}, 2, true, {{1, 1}}},   // game 3: team b hosts, team a visits
        {{4}, 0, false, {}},
    };
    for (const Case &c : cases) {
        PlayoffBracket *b = Seeded(3, c.users);
        static bool device;
        device = c.device;
        sides.clear();
        SeasonHooks.setslotside = [](int32_t slot, int32_t side) { sides.push_back({slot, side}); };
        SeasonHooks.deviceavailable = [](int32_t) { return device ? 1 : 0; };
        SeasonHooks.startgame = [](const GameStartArgs *a) { started = *a; };
        ASSERT_EQ(b->slotteams[1], 4);
        PLAYOFF_StartGame(b, &b->games[c.game], c.game);
        EXPECT_EQ(b->current, c.game);
        int32_t t1, t2;
        PLAYOFF_GameTeams(b, c.game, &t1, &t2);
        EXPECT_EQ(started.teama, t1);
        EXPECT_EQ(started.teamb, t2);
        EXPECT_EQ(started.teama, c.game == 2 ? b->slotteams[0] : 4);
        EXPECT_EQ(started.innings, 9);
        ASSERT_GE(sides.size(), 6u);
        for (size_t k = 0; k < 6; ++k) EXPECT_EQ(sides[k], (std::pair<int32_t, int32_t>{int32_t(k), 2}));
        using Calls = std::vector<std::pair<int32_t, int32_t>>;
        EXPECT_EQ(Calls(sides.begin() + 6, sides.end()), c.last);
    }
}

// A played ball game recorded: game 3 of a best of 5, hosted by team b, so
// the ball game's home side is team b; the record keeps team b's line first.
TEST(PlayoffGames, BallGameRecordedByHostFlag) {
    SeasonWorld world;
    PlayoffBracket *b = Seeded(3);
    b->current = 2;
    int32_t t1, t2;
    PLAYOFF_GameTeams(b, 2, &t1, &t2);
    ASSERT_EQ(t1, PGAME_TeamB(b->games[2].word));
    GameStatus &st = GameArea.status;
    memset(&st, 0, sizeof st);
    memset(&GameArea.batting, 0, sizeof GameArea.batting);
    memset(&GameArea.pitching, 0, sizeof GameArea.pitching);
    st.teams[0] = uint8_t(t1);
    st.teams[1] = uint8_t(t2);
    st.runs[0] = 4;
    st.runs[1] = 6;
    st.linescore.runs[0][0] = 4;
    st.linescore.runs[1][2] = 6;
    st.playercount[0] = st.playercount[1] = 25;
    STATS_SetBattingRow(&GameArea.batting[1][5].record[GAMEREC_GAME], 2, 3, 0);   // three singles for team a
    PLAYOFF_RecordResult(b);
    const PlayoffGame &g = b->games[2];
    EXPECT_TRUE(g.word & PGAME_PLAYED);
    EXPECT_EQ(PGAME_RunsA(g.word), 6);
    EXPECT_EQ(PGAME_RunsB(g.word), 4);
    EXPECT_EQ(g.totals[0], 4);
    EXPECT_EQ(g.totals[1], 6);
    EXPECT_EQ(g.totals[3], 3);
    EXPECT_EQ(g.innings[0][0], 4);
    EXPECT_EQ(g.innings[1][2], 6);
    EXPECT_EQ(b->lastteama, t2);
    EXPECT_EQ(b->lastteamb, t1);
    const TeamSeasonRecord &a = b->slotrecords[PLAYOFF_SlotOf(b, t2)];
    EXPECT_EQ(a.wins, 1);
    EXPECT_EQ(a.runsscored, 6);
    EXPECT_EQ(a.runsallowed, 4);
    EXPECT_EQ(b->slotrecords[PLAYOFF_SlotOf(b, t1)].losses, 1);
    // Round 0: no per-player counts, the mark cleared by the recording.
    EXPECT_EQ(SEASON_Get(b->settings, PLAYOFFSET_POINTSADDED), 0u);
    EXPECT_EQ(b->players[PLAYOFF_SlotOf(b, t2)][5].w[1], 0u);
}
