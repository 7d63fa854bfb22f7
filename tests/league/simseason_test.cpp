#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/roster.h"
#include "league/seasonfixture.h"
#include "league/sim.h"
#include "league/simstats.h"

namespace {

// A small manager of the test's own (the real one lives above this module):
// a pitcher below half his energy makes way for the most rested pitcher who
// has not played yet.
void relieve() {
    FieldActor *pitcher = SIM_Actor(SimArea.pitcher);
    if (!pitcher) return;
    int32_t side = ACTOR_Side(pitcher), slot = ACTOR_RosterSlot(pitcher);
    const PitchingCard &card = SimArea.pitchingcards[side][SimArea.pitchermap[side][slot]];
    if (card.energy >= PLAYERDB_PitchCardField(&card, 53) * 255 / 99 / 2) return;
    int32_t best = -1, energy = -1;
    for (int32_t s = 0; s < SimArea.playercount[side]; ++s) {
        if (PLAYERDB_CardField(&SimArea.cards[side][s], 9) != 1 || STATS_SimHasAppeared(side, s)) continue;
        int32_t e = SimArea.pitchingcards[side][SimArea.pitchermap[side][s]].energy;
        if (e > energy) {
            energy = e;
            best = s;
        }
    }
    if (best < 0) return;
    ACTOR_SetSideSlot(pitcher, side, best);
    STATS_SimCountAppearance(pitcher);
}

struct Tally {
    int32_t started = 0, checked = 0, failures = 0, changes = 0;
    bool pending = false;
};
Tally &tally() {
    static Tally t;
    return t;
}

int64_t sidesum(int32_t side, int32_t index, uint32_t row, bool pitchers) {
    int64_t n = 0;
    for (int32_t slot = 0; slot < SimArea.playercount[side]; ++slot) {
        if (pitchers && PLAYERDB_CardField(&SimArea.cards[side][slot], 9) != 1) continue;
        n += STATS_SimGameStat(side, slot, GAMEREC_GAME, index, row);
    }
    return n;
}

// Each finished game, before it is posted: a side's runs are its players'
// runs, and the earned runs charged to the other side's pitchers plus its
// unearned ones; its hits are its players' hits.
void progress(int32_t code) {
    Tally &t = tally();
    if (code == SIMPROGRESS_START) {
        ++t.started;
        t.pending = true;
        return;
    }
    if (code != SIMPROGRESS_OVER || !t.pending) return;
    t.pending = false;
    ++t.checked;
    for (int32_t side = 0; side < GAME_SIDES; ++side) {
        int64_t runs = SimArea.runs[side];
        int64_t players = sidesum(side, 11, 0, false);
        int64_t earned = sidesum(side ^ 1, 49, 9, true);
        int64_t hits = 0;
        for (int32_t i = 2; i <= 5; ++i) hits += sidesum(side, i, 0, false);
        bool good = runs == players && runs == earned + SimArea.unearned[side] && hits == SimArea.totals[side][1] &&
                    runs == SimArea.totals[side][0];
        if (!good && ++t.failures <= 3)
            ADD_FAILURE() << "game " << t.started << " side " << side << ": runs " << runs << ", players' " << players
                          << ", earned " << earned << " + unearned " << int32_t(SimArea.unearned[side]) << ", hits "
                          << hits << " of " << int32_t(SimArea.totals[side][1]);
    }
    int64_t decisions[2] = {sidesum(0, 41, 9, true) + sidesum(1, 41, 9, true),
                            sidesum(0, 42, 9, true) + sidesum(1, 42, 9, true)};
    if ((decisions[0] != 1 || decisions[1] != 1) && ++t.failures <= 3)
        ADD_FAILURE() << "game " << t.started << ": " << decisions[0] << " wins, " << decisions[1] << " losses; "
                      << SimArea.runs[0] << "-" << SimArea.runs[1] << ", losing pitcher "
                      << int32_t(SimArea.losingpitcher) << " record " << SimValues.ofrecord[0] << "/"
                      << SimValues.ofrecord[1];
    t.changes += SimArea.currentpitcher[0] != int8_t(SimArea.startpitcher[0]);
}

// Simulates the season of the length option day by day to its end.
void simulate(int32_t length, uint32_t seed) {
    GameSetupBlock.mode = 1;
    GameSetupBlock.errorsoption = 1;
    SimHooks = {relieve, nullptr, nullptr};
    SIM_SetProgress(progress);
    tally() = Tally{};
    seedrandom(seed);
    SeasonChoices c = {length, 4, 3, 0, 0, 0, nullptr, 0};
    ASSERT_EQ(SEASON_Create(&c), 1) << SCHEDULE_Error;
    int32_t days = 0;
    while (!SCHEDULE_IsSeasonOver() && days < 400) {
        ASSERT_GE(SIM_PlayDay(nullptr), 0);
        ++days;
    }
    ASSERT_TRUE(SCHEDULE_IsSeasonOver());
    SIM_SetProgress(nullptr);
    SimHooks = {};
}

}  // namespace

// A seeded 162-game season, every game simulated and posted: each game
// posted once and its runs and hits adding up; each team playing its
// schedule (162 games plus make-ups); wins equal to losses and runs scored
// to runs allowed over the league; the players' season runs equal to the
// teams' runs.
TEST(SimSeason, A162GameSeasonSimulatedAndPosted) {
    SeasonWorld world;
    simulate(3, 1998);
    const SeasonState &s = Season();
    int32_t games = 0, gamesof[SEASON_RECORDS] = {};
    for (int32_t d = 0; d < s.daycount; ++d)
        for (ScheduledGame g : s.days[d]) {
            if (GAME_IsEmpty(g)) continue;
            ++games;
            EXPECT_TRUE(g & GAME_PLAYED) << "day " << d;
            ++gamesof[GAME_TeamA(g)];
            ++gamesof[GAME_TeamB(g)];
        }
    const Tally &t = tally();
    EXPECT_EQ(t.started, games);
    EXPECT_EQ(t.checked, games);
    EXPECT_EQ(t.failures, 0);
    EXPECT_GT(t.changes, games / 4);   // the relievers did come in
    int64_t wins = 0, losses = 0, scored = 0, allowed = 0, playerruns = 0, pitcherwins = 0, pitcherlosses = 0;
    for (int32_t team = 0; team < SEASON_LEAGUETEAMS; ++team) {
        const TeamSeasonRecord &r = s.teams[team];
        EXPECT_EQ(r.played, gamesof[team]) << team;
        if (team >= 14) EXPECT_EQ(r.played, 162) << team;
        else EXPECT_GE(r.played, 162) << team;
        EXPECT_EQ(r.wins + r.losses, r.played) << team;   // a simulated game is never tied
        wins += r.wins;
        losses += r.losses;
        scored += r.runsscored;
        allowed += r.runsallowed;
        for (int32_t slot = 0; slot < ROSTER_Count(team); ++slot) {
            BattingRecord b = {};
            ROSTER_BattingSplits(team, slot, &b, 0);
            playerruns += STATS_BattingStat(&b, 11, 0);
            PitchingRecord p = {};
            ROSTER_PitchingSplits(team, slot, &p, 0);
            pitcherwins += STATS_PitchingStat(&p, 41, 9);
            pitcherlosses += STATS_PitchingStat(&p, 42, 9);
        }
    }
    EXPECT_EQ(wins, losses);
    EXPECT_EQ(scored, allowed);
    EXPECT_EQ(playerruns, scored);
    EXPECT_EQ(pitcherwins, wins);
    EXPECT_EQ(pitcherlosses, losses);
    EXPECT_GT(scored, 2430 * 4);   // a season's worth of baseball, not a trickle
    for (int32_t league = 0; league < 2; ++league)
        EXPECT_EQ(s.bestrecord[league], SCHEDULE_LeagueBestRecord(&s, league)) << league;
}

// The same seed gives the same persistent area byte for byte; another seed
// another one.
TEST(SimSeason, SameSeedSameArea) {
    std::vector<uint8_t> first, again, other;
    for (auto [seed, out] : {std::pair{7u, &first}, std::pair{7u, &again}, std::pair{8u, &other}}) {
        SeasonWorld world;
        simulate(0, seed);
        const uint8_t *bytes = reinterpret_cast<const uint8_t *>(Nvram);
        out->assign(bytes, bytes + sizeof(NVRAM));
    }
    EXPECT_TRUE(first == again);
    EXPECT_FALSE(first == other);
}
