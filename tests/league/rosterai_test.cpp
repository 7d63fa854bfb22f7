#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "data/ratings.h"
#include "data/roster.h"
#include "league/rosterai.h"
#include "league/seasonfixture.h"
#include "league/trade.h"

namespace {
struct Player {
    int32_t id, team, slot, position, role, rating;
};

std::vector<Player> Everyone() {
    std::vector<Player> out;
    for (int32_t t = 0; t < 30; ++t)
        for (int32_t s = 0; s < 25; ++s) {
            int32_t id = ROSTER_PlayerAt(t, s);
            if (id < 0) continue;
            int32_t p = LeagueArea::position(t, s);
            out.push_back({id, t, s, p, p == 1 ? LeagueArea::role(t, s) : 0, RATING_Player(t, s)});
        }
    return out;
}

// Gives a team exactly these players (the other slots empty).
void Build(int32_t team, const std::vector<int32_t> &ids) {
    for (int32_t s = 0; s < 25; ++s) Nvram->rosters[team][s] = int16_t(s < int32_t(ids.size()) ? ids[s] : -1);
}

// A season in its opening fortnight, when last season's lines rate the
// players wherever they stand.
void MidSeason(int32_t length = 3, int32_t day = 10) {
    ASSERT_EQ(SeasonWorld::create(length), 1);
    Season().today = uint8_t(day);
    GameSetupBlock.baseratingsvalid = 0;
}
}  // namespace

TEST(RosterAi, SeasonPhase) {
    SeasonWorld world;
    ASSERT_EQ(SeasonWorld::create(0), 1);
    struct Case {
        uint32_t length;
        int32_t day, phase;
    } cases[] = {{0, 0, 1}, {0, 2, 1}, {0, 3, 2}, {0, 17, 6}, {0, 18, 6}, {1, 35, 6}, {1, 5, 1},
                 {2, 10, 1}, {2, 11, 2}, {2, 66, 6}, {3, 29, 1}, {3, 30, 2}, {3, 181, 6}, {7, 60, 3}};
    for (const Case &c : cases) {
        Season().state = SEASON_Put(Season().state, SEASONSTATE_LENGTH, c.length);
        Season().today = uint8_t(c.day);
        EXPECT_EQ(ROSTERAI_SeasonPhase(), c.phase) << c.length << " " << c.day;
    }
}

TEST(RosterAi, LogKeepsTheFiveLatest) {
    LeagueArea league;
    Nvram->transactioncount = 0;
    for (int16_t k = 0; k < 7; ++k) {
        TradeRecord r = {{k, 1, -1, -1, 20, 2, -1, -1}};
        ROSTERAI_LogTransaction(&r);
        EXPECT_EQ(ROSTERAI_LogCount(), k < 5 ? k + 1 : 5);
    }
    for (int32_t i = 0; i < 5; ++i) {
        TradeRecord e = ROSTERAI_LogEntry(i);
        EXPECT_EQ(e.w[0], i + 2);
        EXPECT_EQ(e.w[2], -1);
        EXPECT_EQ(e.w[4], 20);
    }
    EXPECT_EQ(ROSTERAI_LogEntry(5).w[0], -1);
    // A loaded count above five is read as five and never grows the log.
    Nvram->transactioncount = 200;
    TradeRecord r = {{9, 1, -1, -1, 20, 2, -1, -1}};
    ROSTERAI_LogTransaction(&r);
    EXPECT_EQ(Nvram->transactioncount, 5);
    EXPECT_EQ(ROSTERAI_LogEntry(4).w[0], 9);
}

// Strengths by group: the three best starters, the better of the first two
// closers found (a third, better one not considered), an empty group's
// full threshold as need, and the biggest need in the table's order.
TEST(RosterAi, StrengthsAndNeeds) {
    SeasonWorld world;
    MidSeason();
    std::vector<Player> all = Everyone();
    std::vector<Player> closers, starters;
    for (const Player &p : all) {
        if (p.position == 1 && p.role == 3) closers.push_back(p);
        if (p.position == 1 && p.role == 1) starters.push_back(p);
    }
    ASSERT_GE(closers.size(), 3u);
    ASSERT_GE(starters.size(), 4u);
    std::sort(closers.begin(), closers.end(), [](const Player &a, const Player &b) { return a.rating < b.rating; });
    // The best closer third, two lesser ones first.
    const Player &c0 = closers[0], &c1 = closers[closers.size() / 2], &c2 = closers.back();
    ASSERT_LT(c1.rating, c2.rating);
    Build(0, {c0.id, c1.id, c2.id, starters[0].id, starters[1].id, starters[2].id, starters[3].id});
    EXPECT_EQ(ROSTERAI_GroupStrength(0, NEED_CLOSER), std::max(c0.rating, c1.rating));
    EXPECT_EQ(ROSTERAI_CloserNeed(0), std::max(0, 80 - std::max(c0.rating, c1.rating)));
    int32_t r[4] = {starters[0].rating, starters[1].rating, starters[2].rating, starters[3].rating};
    std::sort(r, r + 4);
    EXPECT_EQ(ROSTERAI_PitcherGroupStrength(0, 1), r[1] + r[2] + r[3]);
    EXPECT_EQ(ROSTERAI_StarterNeed(0), std::max(0, 225 - (r[1] + r[2] + r[3])));
    EXPECT_EQ(ROSTERAI_RelieverNeed(0), 200);
    EXPECT_EQ(ROSTERAI_OutfieldNeed(0), 225);
    EXPECT_EQ(ROSTERAI_NeedPos0(0), 70);
    EXPECT_EQ(ROSTERAI_NeedPos2(0), 80);
    EXPECT_EQ(ROSTERAI_NeedPos4(0), 75);
    // Outfield and relievers both lack everything; outfield's 225 wins.
    EXPECT_EQ(ROSTERAI_TeamNeeds(0), NEED_OUTFIELD);
    Build(1, {});
    EXPECT_EQ(ROSTERAI_TeamNeeds(1), NEED_STARTER);   // 225, first in order of equal needs
    EXPECT_EQ(ROSTERAI_RankedPlayer(NEED_CLOSER, 0, 0), 2);
    // Equal ratings keep slot order.
    EXPECT_EQ(ROSTERAI_RankedPlayer(NEED_CLOSER, 0, 2), c0.rating < c1.rating ? 0 : 1);
    EXPECT_EQ(ROSTERAI_RankedPlayer(NEED_CATCHER, 0, 0), -1);
}

// The outgoing match: a club with exactly one player of the group its
// partner needs keeps him in the close match and gives him in the wide one.
TEST(RosterAi, OnlyPlayerOfTheNeededGroupIsKept) {
    SeasonWorld world;
    MidSeason();
    std::vector<Player> all = Everyone();
    // A partner holding one starter needs outfielders; find an outfielder
    // within five points of that starter.
    const Player *starter = nullptr, *reliever = nullptr;
    for (const Player &s : all) {
        if (s.position != 1 || s.role != 1) continue;
        for (const Player &r : all)
            if (r.position >= 6 && r.position <= 8 && std::abs(r.rating - s.rating) <= 5) {
                starter = &s;
                reliever = &r;
                break;
            }
        if (starter) break;
    }
    ASSERT_TRUE(starter && reliever);
    int32_t sid = starter->id, rid = reliever->id;
    Build(14, {sid});
    ASSERT_EQ(ROSTERAI_TeamNeeds(14), NEED_OUTFIELD);
    Build(0, {rid});
    EXPECT_EQ(ROSTERAI_MatchOutgoing(0, 14, 0), -1);
    EXPECT_EQ(ROSTERAI_MatchOutgoingWide(0, 14, 0), 0);
}

// Moves from a real league: every move pairs clubs of the two leagues, its
// players stand where the record says, a one-for-one move's players are
// within five points and the partner gets a player of his need, and a
// two-for-two move's pair sums are within 19. The drawn club is marked.
TEST(RosterAi, CpuMovesAreSound) {
    SeasonWorld world;
    MidSeason(3, 10);
    seedrandom(77);
    int32_t single = 0, pairs = 0;
    for (int32_t round = 0; round < 6; ++round) {
        ROSTER_ClearTeamFlags();
        for (int32_t k = 0; k < 30; ++k) {
            TradeRecord r = *ROSTERAI_CpuMoves();
            if (r.w[0] < 0) continue;
            int32_t a = r.w[0], b = r.w[4];
            EXPECT_TRUE(ROSTER_TeamFlag(a));
            EXPECT_NE(a < 14, b < 14);
            uint8_t t = 0, sa = 0, sb = 0;
            ASSERT_TRUE(ROSTER_FindPlayer(r.w[1], &t, &sa));
            EXPECT_EQ(t, a);
            ASSERT_TRUE(ROSTER_FindPlayer(r.w[5], &t, &sb));
            EXPECT_EQ(t, b);
            EXPECT_EQ(r.w[3], -1);
            EXPECT_EQ(r.w[7], -1);
            if (r.w[2] < 0) {
                ++single;
                EXPECT_LE(std::abs(RATING_Player(a, sa) - RATING_Player(b, sb)), 5);
                EXPECT_TRUE(ROSTERAI_InGroup(a, sa, ROSTERAI_TeamNeeds(b)));
            } else {
                ++pairs;
                uint8_t sa2 = 0, sb2 = 0;
                ASSERT_TRUE(ROSTER_FindPlayer(r.w[2], &t, &sa2));
                ASSERT_TRUE(ROSTER_FindPlayer(r.w[6], &t, &sb2));
                int32_t suma = RATING_Player(a, sa) + RATING_Player(a, sa2);
                int32_t sumb = RATING_Player(b, sb) + RATING_Player(b, sb2);
                EXPECT_LT(std::abs(suma - sumb), 20);
            }
            // Carry it out so the next moves see a changed league.
            EXPECT_EQ(TRADE_ExecuteRecord(&r), 1);
        }
    }
    EXPECT_GT(single, 0);
    EXPECT_GT(pairs, 0);
    // Every club drawn once in a phase: the thirty-first draw finds nobody.
    ROSTER_ClearTeamFlags();
    for (int32_t t = 0; t < 30; ++t) ROSTER_SetTeamFlag(t);
    EXPECT_EQ(ROSTERAI_PickCpuTeam(), -1);
    EXPECT_EQ(ROSTERAI_CpuMoves()->w[0], -1);
}

// With the salary cap on, a club whose bank is not positive is never drawn.
TEST(RosterAi, EmptyBankIsNeverDrawn) {
    SeasonWorld world;
    MidSeason();
    GameSetupBlock.salarycap = 1;
    for (int32_t t = 0; t < 36; ++t) ROSTER_SetTeamValue(t, t == 7 ? 1 : t % 2 ? 0 : -5);
    ROSTER_ClearTeamFlags();
    seedrandom(5);
    int32_t seven = 0;
    for (int32_t k = 0; k < 200; ++k) {
        int32_t t = ROSTERAI_PickCpuTeam();
        EXPECT_TRUE(t == 7 || t == -1) << t;
        seven += t == 7;
    }
    EXPECT_GT(seven, 0);
    GameSetupBlock.salarycap = 0;
}

// Widening to two for two: each side adds the second best of its need
// group; pair sums 20 apart cancel the move, 19 apart it stands.
TEST(RosterAi, SecondPlayersWithinNineteen) {
    SeasonWorld world;
    MidSeason();
    std::vector<Player> catchers;
    for (const Player &p : Everyone())
        if (p.position == 0) catchers.push_back(p);
    ASSERT_GE(catchers.size(), 4u);
    // Two disjoint pairs of catchers whose rating sums differ by gap.
    auto find = [&](int32_t gap, std::vector<int32_t> &out) {
        size_t n = catchers.size();
        for (size_t a = 0; a < n; ++a)
            for (size_t b = a + 1; b < n; ++b)
                for (size_t c = 0; c < n; ++c)
                    for (size_t d = c + 1; d < n; ++d) {
                        if (c == a || c == b || d == a || d == b) continue;
                        int32_t s1 = catchers[a].rating + catchers[b].rating;
                        int32_t s2 = catchers[c].rating + catchers[d].rating;
                        if (s1 - s2 != gap) continue;
                        out = {int32_t(a), int32_t(b), int32_t(c), int32_t(d)};
                        return true;
                    }
        return false;
    };
    for (int32_t gap : {19, 20}) {
        std::vector<int32_t> k;
        ASSERT_TRUE(find(gap, k)) << gap;
        const Player &a1 = catchers[size_t(k[0])], &a2 = catchers[size_t(k[1])];
        const Player &b1 = catchers[size_t(k[2])], &b2 = catchers[size_t(k[3])];
        // Each team's first player the better of its two, so the second best
        // is the other one.
        bool afirst = a1.rating >= a2.rating, bfirst = b1.rating >= b2.rating;
        const Player &ta = afirst ? a1 : a2, &sa = afirst ? a2 : a1, &tb = bfirst ? b1 : b2, &sb = bfirst ? b2 : b1;
        // Each player stands only on his new team.
        for (const Player *p : {&ta, &sa, &tb, &sb}) Nvram->rosters[p->team][p->slot] = -1;
        Build(0, {ta.id, sa.id});
        Build(14, {tb.id, sb.id});
        TradeRecord r = {{0, int16_t(ta.id), -1, -1, 14, int16_t(tb.id), -1, -1}};
        ROSTERAI_AddSecondPlayers(&r, NEED_CATCHER, NEED_CATCHER);
        if (gap == 20) {
            EXPECT_EQ(r.w[0], -1);
        } else {
            EXPECT_EQ(r.w[0], 0);
            EXPECT_EQ(r.w[2], sa.id);
            EXPECT_EQ(r.w[6], sb.id);
            EXPECT_EQ(r.w[3], -1);
        }
    }
}
