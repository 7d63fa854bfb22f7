#include <gtest/gtest.h>

#include <vector>

#include "league/seasonfixture.h"

namespace {
// The scripted results: a small generator of the test's own, so the
// season's draws (the shuffle's) stay the library's. Teams 2 and 21 are much
// stronger than the rest, so each league's best record is decided before
// the last day; about one game in fifty is a tie.
struct Results {
    uint32_t state = 12345;
    uint32_t next() {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    }
    void game(int32_t a, int32_t b, int32_t *ra, int32_t *rb) {
        uint32_t r = next() % 1000;
        int32_t low = int32_t(next() % 6), margin = 1 + int32_t(next() % 5);
        if (r < 20) {
            *ra = *rb = low;
            return;
        }
        int32_t edge = (a == 2 || a == 21) ? 400 : (b == 2 || b == 21) ? -400 : 40;   // home edge
        bool homewins = int32_t(r % 1000) < 500 + edge;
        *ra = homewins ? low + margin : low;
        *rb = homewins ? low : low + margin;
    }
};

struct Expected {
    int32_t wins = 0, losses = 0, ties = 0, streak = 0, rs = 0, ra = 0;
};
}  // namespace

// A 162-game season of scripted results posted day by day to its end: every
// game posted once, each team's record matching the results, make-up games
// for the Harbor League's ties only, each league's clinch answered exactly
// once, and the regular season ending once with the best records settled.
TEST(SeasonRun, A162GameSeasonToItsEnd) {
    SeasonWorld world;
    seedrandom(2026);
    SeasonChoices c = {3, 4, 3, 0, 0, 0, nullptr, 0};
    int8_t users[] = {5};
    c.users = users;
    c.usercount = 1;
    ASSERT_EQ(SEASON_Create(&c), 1) << SCHEDULE_Error;
    SeasonState &s = Season();
    ASSERT_EQ(s.daycount, 182);

    Results results;
    Expected expect[32];
    int32_t answers[5] = {}, clinchday[2] = {-1, -1}, ends = 0, harborties = 0, posted = 0;
    int32_t guard = 0, makeups = 0, dropped = 0;
    // Games on the days after the schedule's own.
    auto extra = [&s] {
        int32_t n = 0;
        for (int32_t d = 182; d < s.daycount; ++d)
            for (ScheduledGame w : s.days[d]) n += !GAME_IsEmpty(w);
        return n;
    };
    while (!SCHEDULE_IsSeasonOver() && ++guard < 400) {
        int32_t day = s.today;
        for (int32_t k = 0; k < SEASON_SLOTS; ++k) {
            ScheduledGame w = s.days[day][k];
            if (GAME_IsEmpty(w)) {
                // The day's games stand in its first slots.
                for (int32_t j = k; j < SEASON_SLOTS; ++j) ASSERT_TRUE(GAME_IsEmpty(s.days[day][j]));
                break;
            }
            ASSERT_FALSE(w & GAME_PLAYED);
            int32_t a = GAME_TeamA(w), b = GAME_TeamB(w);
            int32_t ra = 0, rb = 0;
            results.game(a, b, &ra, &rb);
            if ((w & GAME_ALLSTAR) && ra == rb) ++ra;
            int32_t before = extra(), daysbefore = s.daycount;
            int32_t answer = PostSim(day, k, ra, rb);
            ++posted;
            ASSERT_TRUE(answer == 0 || answer == 3 || answer == 4);
            ++answers[answer];
            if (answer) clinchday[answer - 3] = day;
            ScheduledGame done = s.days[day][k];
            ASSERT_TRUE(done & GAME_PLAYED);
            ASSERT_EQ(GAME_RunsA(done), ra);
            ASSERT_EQ(GAME_RunsB(done), rb);
            bool allstar = w & GAME_ALLSTAR;
            Expected &A = expect[a], &B = expect[b];
            if (ra > rb) {
                ++A.wins;
                ++A.streak;
                B.streak = 0;
                if (!allstar) ++B.losses;
            } else if (rb > ra) {
                ++B.wins;
                ++B.streak;
                A.streak = 0;
                if (!allstar) ++A.losses;
            } else {
                A.streak = B.streak = 0;
                ++A.ties;
                ++B.ties;
            }
            if (!allstar) {
                A.rs += ra;
                A.ra += rb;
                B.rs += rb;
                B.ra += ra;
            }
            int32_t added = extra() - before;
            if (ra == rb && !allstar && GAME_League(w) == 0) {
                ++harborties;
                // A make-up game after the schedule's days, unless the
                // table's 185 days have no room for it.
                ASSERT_TRUE(added == 1 || (added == 0 && s.daycount == 185)) << day;
                makeups += added;
                dropped += 1 - added;
            } else {
                ASSERT_EQ(added, 0);
                ASSERT_EQ(s.daycount, daysbefore);
            }
            for (int32_t t = 0; t < 32; ++t) {
                const TeamSeasonRecord &r = s.teams[t];
                ASSERT_EQ(r.wins, expect[t].wins) << "team " << t << " day " << day;
                ASSERT_EQ(r.streak, expect[t].streak) << "team " << t << " day " << day;
                if (t < 30) {
                    ASSERT_EQ(r.losses, expect[t].losses) << t;
                    ASSERT_EQ(r.played, expect[t].wins + expect[t].losses + expect[t].ties) << t;
                    ASSERT_EQ(r.runsscored, expect[t].rs) << t;
                    ASSERT_EQ(r.runsallowed, expect[t].ra) << t;
                }
            }
        }
        ASSERT_LE(s.daycount, 185);
        int32_t end = SCHEDULE_AdvanceDay();
        ASSERT_TRUE(end == 0 || end == 3);
        ends += end == 3;
        ASSERT_GE(s.makeupday, s.today);
    }
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(s.today, s.daycount);
    EXPECT_EQ(SCHEDULE_AdvanceDay(), 0);

    // The clinch: answered once per league, before the last day, for the
    // team that ends with its league's best record.
    EXPECT_EQ(answers[3], 1);
    EXPECT_EQ(answers[4], 1);
    EXPECT_GE(clinchday[0], 0);
    EXPECT_LT(clinchday[0], 181);
    EXPECT_LT(clinchday[1], 181);
    EXPECT_EQ(s.bestrecord[0], 2);
    EXPECT_EQ(s.bestrecord[1], 21);
    EXPECT_EQ(SCHEDULE_LeagueBestRecord(&s, 0), 2);
    EXPECT_EQ(SCHEDULE_LeagueBestRecord(&s, 1), 21);

    // Every game of the table was posted; ties got make-ups in the Harbor
    // League only, as far as the table's 185 days go.
    int32_t games[30] = {}, played = 0, wins = 0, losses = 0, rs = 0, ra = 0, added = 0;
    for (int32_t d = 0; d < s.daycount; ++d)
        for (ScheduledGame w : s.days[d]) {
            if (GAME_IsEmpty(w)) continue;
            EXPECT_TRUE(w & GAME_PLAYED);
            ++played;
            if (w & GAME_ALLSTAR) continue;
            ++games[GAME_TeamA(w)];
            ++games[GAME_TeamB(w)];
            if (d >= 182) {
                ++added;
                EXPECT_EQ(GAME_League(w), 0);
                EXPECT_EQ(bool(w & GAME_CPU), GAME_TeamA(w) != 5 && GAME_TeamB(w) != 5);
            }
        }
    EXPECT_EQ(played, posted);
    EXPECT_GT(harborties, 0);
    EXPECT_GT(makeups, 0);
    EXPECT_GT(dropped, 0);   // this run fills the table
    EXPECT_EQ(added, makeups);
    EXPECT_EQ(s.daycount, 185);
    for (int32_t t = 0; t < 30; ++t) {
        const TeamSeasonRecord &r = s.teams[t];
        EXPECT_EQ(r.played, games[t]) << t;
        if (t >= 14) {
            EXPECT_EQ(r.played, 162) << t;
        }
        EXPECT_GE(r.played, 162) << t;
        wins += r.wins;
        losses += r.losses;
        rs += r.runsscored;
        ra += r.runsallowed;
    }
    EXPECT_EQ(wins, losses);
    EXPECT_EQ(rs, ra);
    EXPECT_EQ(s.teams[30].wins + s.teams[31].wins, 1);
    EXPECT_EQ(GameSetupBlock.allstar, 1);
}
