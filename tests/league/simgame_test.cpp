#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

#include "data/charts.h"
#include "league/seasonfixture.h"
#include "league/sim.h"
#include "league/simstats.h"

namespace {

constexpr int32_t HOME = 3, AWAY = 20;

std::deque<SimOutcome> &script() {
    static std::deque<SimOutcome> q;
    return q;
}
int32_t &appearances() {
    static int32_t n = 0;
    return n;
}
// The scripted plate appearances: the queue's outcomes, then strikeouts.
void scripted() {
    ++appearances();
    SimOutcome o = SIMOUT_STRIKEOUT;
    if (!script().empty()) {
        o = script().front();
        script().pop_front();
    }
    SIM_PlayOutcome(o);
}

std::vector<int32_t> &codes() {
    static std::vector<int32_t> c;
    return c;
}

struct SimWorld : SeasonWorld {
    SimWorld() {
        EXPECT_EQ(SeasonWorld::create(3), 1);
        GameSetupBlock.mode = 1;
        GameSetupBlock.gametype = GAMETYPE_SEASON;
        GameSetupBlock.errorsoption = 0;
        SimHooks = {};
        SIM_SetProgress(nullptr);
        script().clear();
        appearances() = 0;
        codes().clear();
    }
    ~SimWorld() {
        SimHooks = {};
        SIM_SetProgress(nullptr);
        RandomSource = nullptr;
    }
    // A season game of nine innings between the two teams, set up as the
    // day loop sets one up.
    static void setup(int32_t a = HOME, int32_t b = AWAY) {
        SIM_StartingLineups(a, b);
        GameStartArgs args = {a, b, -1, -1, 9, 0, -1};
        SIM_StartGame(&args);
    }
    static void play(std::vector<SimOutcome> outcomes) {
        script().assign(outcomes.begin(), outcomes.end());
        SimHooks.plateappearance = scripted;
        SIM_PlayGame();
    }
};

int32_t slotof(int32_t side, int32_t fieldslot) { return ACTOR_RosterSlot(SIM_SideActor(side, fieldslot)); }
// A pitcher's count in this game: statistics 0..18 are his batting-against
// rows (row 15 their total), the pitching ones row 9.
int32_t pitching(int32_t side, int32_t slot, int32_t index) {
    return STATS_SimGameStat(side, slot, GAMEREC_GAME, index, index <= 18 ? 15 : 9);
}
std::vector<SimOutcome> ks(int32_t n) { return std::vector<SimOutcome>(size_t(n), SIMOUT_STRIKEOUT); }
std::vector<SimOutcome> operator+(std::vector<SimOutcome> a, const std::vector<SimOutcome> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
PitchingCard *pitchingcard(int32_t side, int32_t slot) {
    return &SimArea.pitchingcards[side][SimArea.pitchermap[side][slot]];
}
uint32_t fullenergy(const PitchingCard *p) { return PLAYERDB_PitchCardField(p, 53) * 255 / 99; }

}  // namespace

// The set-up: both sides loaded from their rosters, every actor bound to a
// card of his side, a pitcher with a pitching card on the mound, nine
// batters in the order, and rested pitchers.
TEST(SimGame, SetUp) {
    SimWorld world;
    SimWorld::setup();
    EXPECT_EQ(SimArea.teams[0], HOME);
    EXPECT_EQ(SimArea.teams[1], AWAY);
    EXPECT_EQ(SimArea.setupbyte, 0xFF);
    EXPECT_EQ(GameSetupBlock.dhflag, 1);   // team A plays in the Harbor League
    for (int32_t side = 0; side < 2; ++side) {
        EXPECT_EQ(SimArea.playercount[side], ROSTER_Count(SimArea.teams[side]));
        int32_t p = slotof(side, 1);
        EXPECT_EQ(PLAYERDB_CardField(&SimArea.cards[side][p], 9), 1u) << side;
        EXPECT_EQ(ROSTER_PlayerAt(SimArea.teams[side], p), ROSTER_StartingPitcher(SimArea.teams[side]));
        bool seen[GAME_FIELDSLOTS] = {};
        for (int32_t b = 0; b < 9; ++b) {
            ASSERT_LT(SimArea.battingorder[side][b], GAME_FIELDSLOTS);
            EXPECT_FALSE(seen[SimArea.battingorder[side][b]]);
            seen[SimArea.battingorder[side][b]] = true;
        }
        for (int32_t k = 0; k < GAME_FIELDSLOTS; ++k) {
            const FieldActor *a = SIM_SideActor(side, k);
            EXPECT_EQ(ACTOR_Side(a), side);
            EXPECT_EQ(a->card, offsetof(SimState, cards) + sizeof(PlayerCard) * size_t(side * GAME_ROSTER +
                                                                                       ACTOR_RosterSlot(a)));
        }
        // The pitcher's strength over the generated pitching cards: his
        // three ratings and the first rating of each pitch, fields 54..61.
        for (int32_t slot = 0; slot < SimArea.playercount[side]; ++slot) {
            const PlayerCard &c = SimArea.cards[side][slot];
            if (PLAYERDB_CardField(&c, 9) != 1) continue;
            const PitchingCard *q = pitchingcard(side, slot);
            int32_t sum = int32_t(PLAYERDB_CardField(&c, 19) + PLAYERDB_CardField(&c, 20) + PLAYERDB_CardField(&c, 21));
            for (int32_t f = 54; f <= 61; ++f) sum += int32_t(PLAYERDB_PitchCardField(q, f));
            EXPECT_EQ(SIM_PitcherStrength(&c, q), sum) << side << " " << slot;
        }
        char name[32];
        ROSTER_PlayerName(SimArea.teams[side], 0, name, sizeof name);
        EXPECT_STREQ(SimArea.names[side][0], name);
    }
}

// Rest: each rest day brings a pitcher 64 nearer his maximum, then to one
// below it, then to it: a pitcher 100 below needs three days.
TEST(SimGame, RestDays) {
    SimWorld world;
    SimWorld::setup();
    int32_t slot = slotof(0, 1);
    PitchingCard *p = pitchingcard(0, slot);
    uint32_t most = fullenergy(p);
    ASSERT_GE(most, 100u);
    const uint32_t want[4] = {most - 100, most - 36, most - 1, most};
    for (int32_t days = 0; days <= 3; ++days) {
        p->energy = uint8_t(most - 100);
        p->role |= 1;
        SimArea.restdays[0] = uint8_t(days);
        SIM_RestPitchers(0);
        EXPECT_EQ(p->energy, want[days]) << days;
        EXPECT_EQ(p->role & 1, days ? 0u : 1u) << days;
    }
    // The first day of a season counts as a day of rest.
    EXPECT_EQ(SCHEDULE_DaysSinceLastGame(HOME), 1);
}

// How a game ends: team A leading after the top of the last scheduled
// inning skips its half; team A taking the lead in the last inning or
// later ends the game at once; a level score plays on inning by inning.
TEST(SimGame, GameEnds) {
    struct Case {
        const char *what;
        std::vector<SimOutcome> outcomes;
        int32_t appearances, inning, runsa, runsb;
    };
    const std::vector<Case> cases = {
        {"bottom of the ninth skipped", ks(3) + std::vector{SIMOUT_HOMERUN}, 27 + 25, 9, 1, 0},
        {"walk-off in the ninth", ks(51) + std::vector{SIMOUT_STRIKEOUT, SIMOUT_HOMERUN, SIMOUT_HOMERUN}, 53, 9, 1, 0},
        {"extra innings", ks(60) + std::vector{SIMOUT_HOMERUN}, 67, 11, 0, 1},
        {"walk-off in the tenth", ks(57) + std::vector{SIMOUT_HOMERUN, SIMOUT_HOMERUN}, 58, 10, 1, 0},
        {"walk-off triple scores both", ks(51) + std::vector{SIMOUT_WALK, SIMOUT_WALK, SIMOUT_TRIPLE}, 54, 9, 2, 0},
    };
    for (const Case &c : cases) {
        SimWorld world;
        SimWorld::setup();
        SimWorld::play(c.outcomes);
        EXPECT_EQ(appearances(), c.appearances) << c.what;
        EXPECT_EQ(SimArea.inning, c.inning) << c.what;
        EXPECT_EQ(SimArea.runs[0], c.runsa) << c.what;
        EXPECT_EQ(SimArea.runs[1], c.runsb) << c.what;
        EXPECT_EQ(SimArea.totals[0][0], c.runsa) << c.what;
        EXPECT_EQ(SimArea.runstate, 0) << c.what;
    }
}

// The decisions of a 1-0 game: both starters pitch complete games, the
// winner a shutout; the winning and losing pitchers are his and the
// other's; nobody gets a save.
TEST(SimGame, StartersDecisions) {
    SimWorld world;
    SimWorld::setup();
    SimWorld::play(ks(3) + std::vector{SIMOUT_HOMERUN});
    int32_t a = slotof(0, 1), b = slotof(1, 1);
    EXPECT_EQ(SimArea.winningpitcher, a);
    EXPECT_EQ(SimArea.losingpitcher, b);
    const int32_t wanta[] = {1, 1, 1, 1, 1, 0, 0, 27}, wantb[] = {1, 1, 1, 0, 0, 1, 0, 24};
    const int32_t index[] = {0, 45, 46, 47, 41, 42, 43, 48};
    for (int32_t k = 0; k < 8; ++k) {
        EXPECT_EQ(pitching(0, a, index[k]), wanta[k]) << index[k];
        EXPECT_EQ(pitching(1, b, index[k]), wantb[k]) << index[k];
    }
    // The season record collects the game too.
    EXPECT_EQ(STATS_SimGameStat(0, a, GAMEREC_SEASON, 41, 9), 1);
}

// The pitchers of record: the win goes to the pitcher of the side that took
// the lead for good (a starter with five innings at least, else the
// reliever with the most outs), the loss to the pitcher the go-ahead runner
// reached base against; a reliever who finishes a close win saves it.
TEST(SimGame, PitchingChangeAndPitcherOfRecord) {
    enum { STARTER, RELIEVER, OTHERSTARTER };
    struct Case {
        const char *what;
        int32_t changeinning;   // team A's pitcher makes way after the inning's first batter
        std::vector<SimOutcome> outcomes;
        int32_t win, loss, save;   // team A's starter or reliever, or team B's starter
    } cases[] = {
        {"a lead from the first, a reliever in the eighth", 8, ks(3) + std::vector{SIMOUT_HOMERUN}, STARTER,
         OTHERSTARTER, RELIEVER},
        {"a lead from the first, the starter out in the fourth", 4, ks(3) + std::vector{SIMOUT_HOMERUN}, RELIEVER,
         OTHERSTARTER, -1},
        {"the go-ahead runner walked off the starter", 8, ks(42) + std::vector{SIMOUT_WALK, SIMOUT_HOMERUN},
         OTHERSTARTER, STARTER, -1},
    };
    for (const Case &c : cases) {
        SimWorld world;
        SimWorld::setup();
        int32_t starter = slotof(0, 1), other = slotof(1, 1), reliever = -1;
        for (int32_t s = 0; s < SimArea.playercount[0] && reliever < 0; ++s)
            if (s != starter && PLAYERDB_CardField(&SimArea.cards[0][s], 9) == 1) reliever = s;
        ASSERT_GE(reliever, 0);
        static int32_t bring, when;
        bring = reliever;
        when = c.changeinning;
        SimHooks.managermoves = [] {
            if (SimArea.inning == when && SimArea.battingside == 1 && ACTOR_RosterSlot(SIM_SideActor(0, 1)) != bring)
                ACTOR_SetSideSlot(SIM_SideActor(0, 1), 0, bring);
        };
        uint32_t before = pitchingcard(0, starter)->energy;
        SimWorld::play(c.outcomes);
        auto who = [&](int32_t k) { return k == STARTER ? starter : k == RELIEVER ? reliever : other; };
        auto sideof = [](int32_t k) { return k == OTHERSTARTER ? 1 : 0; };
        EXPECT_EQ(SimArea.currentpitcher[0], reliever) << c.what;
        EXPECT_EQ(pitching(0, reliever, 0), 1) << c.what;
        EXPECT_EQ(pitching(0, starter, 46), 0) << c.what;
        EXPECT_EQ(SimArea.winningpitcher, who(c.win)) << c.what;
        EXPECT_EQ(SimArea.losingpitcher, who(c.loss)) << c.what;
        EXPECT_EQ(pitching(sideof(c.win), who(c.win), 41), 1) << c.what;
        EXPECT_EQ(pitching(sideof(c.loss), who(c.loss), 42), 1) << c.what;
        EXPECT_EQ(pitching(0, reliever, 43), c.save == RELIEVER ? 1 : 0) << c.what;
        // Fatigue: the starter faced the first batter of the inning too.
        int32_t faced = (c.changeinning - 1) * 3 + 1;
        EXPECT_EQ(pitchingcard(0, starter)->energy, before - uint32_t(faced * SimValues.fatigue[0])) << c.what;
    }
}

// Progress codes: 1 after every half inning, 2 at the end. A callback that
// cuts the game short ends it after the inning under way, without
// decisions; the day loop then stops without posting it.
TEST(SimGame, ProgressAndCutShort) {
    {
        SimWorld world;
        SimWorld::setup();
        SIM_SetProgress([](int32_t code) { codes().push_back(code); });
        SimWorld::play(ks(48) + std::vector{SIMOUT_HOMERUN});
        std::vector<int32_t> want(18, SIMPROGRESS_HALFINNING);
        want.push_back(SIMPROGRESS_OVER);
        EXPECT_EQ(codes(), want);
    }
    {
        SimWorld world;
        SimWorld::setup();
        SIM_SetProgress([](int32_t code) {
            codes().push_back(code);
            if (codes().size() == 3) SimArea.status = SIM_CUTSHORT;
        });
        SimWorld::play(std::vector{SIMOUT_HOMERUN});
        EXPECT_EQ(codes(), std::vector<int32_t>(4, SIMPROGRESS_HALFINNING));
        EXPECT_EQ(SimArea.inning, 2);
        EXPECT_EQ(SimArea.winningpitcher, 0xFF);
        EXPECT_EQ(pitching(1, slotof(1, 1), 41), 0);
        EXPECT_EQ(pitching(0, slotof(0, 1), 42), 0);
    }
    {
        SimWorld world;
        SIM_SetProgress([](int32_t code) {
            if (code == SIMPROGRESS_HALFINNING) SimArea.status = SIM_CUTSHORT;
        });
        seedrandom(5);
        SeasonState &s = Season();
        ScheduledGame first = s.days[0][0];
        EXPECT_EQ(SIM_PlayDay(nullptr), -1);
        EXPECT_EQ(s.days[0][0], first);
        EXPECT_EQ(s.today, 0);
        EXPECT_EQ(s.teams[GAME_TeamA(first)].played, 0);
    }
}

namespace {
// Team B at bat in the third against team A's pitcher, the batter of field
// slot `slot` at the plate with his at-bat counted, as the half inning
// leaves a plate appearance; the bases stay as they are.
FieldActor *atbat(int32_t slot) {
    SimArea.battingside = 1;
    SimArea.inning = 3;
    SimArea.outs = 0;
    SimArea.pitcher = SIM_ActorOffset(SIM_SideActor(0, 1));
    FieldActor *batter = SIM_SideActor(1, slot);
    batter->onbase = 0x02;
    SIM_SetBaseSlot(0, batter);
    SimArea.batter = SIM_ActorOffset(batter);
    STATS_SimEvalSplits();
    STATS_SimAddBatting(batter, nullptr, 1);
    STATS_SimAddPitching(SIM_SideActor(0, 1), nullptr, 1);
    return batter;
}
FieldActor *runner(int32_t slot, int32_t base) {
    FieldActor *r = SIM_SideActor(1, slot);
    r->onbase = 0x02;
    SIM_SetBaseSlot(base, r);
    return r;
}
int32_t stat(const FieldActor *a, int32_t index, int32_t record = GAMEREC_GAME) {
    return STATS_SimGameStat(ACTOR_Side(a), ACTOR_RosterSlot(a), record, index, 0);
}
}  // namespace

// A walk or a hit by pitch with the bases loaded forces the runner from
// third home (a run, earned, batted in by the batter) and takes the
// at-bat back from every record the game type books, in a season game and
// in a playoff game alike.
TEST(SimRunning, BasesLoadedWalkAndHitByPitch) {
    for (SimOutcome outcome : {SIMOUT_WALK, SIMOUT_HITBYPITCH}) {
        for (uint8_t type : {GAMETYPE_SEASON, GAMETYPE_PLAYOFF}) {
            SimWorld world;
            SimWorld::setup();
            GameSetupBlock.gametype = type;
            FieldActor *first = runner(2, 1), *second = runner(3, 2), *third = runner(4, 3);
            int32_t seasonab = 0, playoffab = 0;
            FieldActor *batter = SIM_SideActor(1, 5);
            seasonab = stat(batter, 1, GAMEREC_SEASON);
            playoffab = stat(batter, 1, GAMEREC_PLAYOFF);
            atbat(5);
            for (int32_t f : {15, 16, 17}) PLAYERDB_SetCardField(&SimArea.cards[1][ACTOR_RosterSlot(batter)], f, 0);
            SIM_PlayOutcome(outcome);
            EXPECT_EQ(SIM_BaseSlot(0), nullptr);
            EXPECT_EQ(SIM_BaseSlot(1), batter);
            EXPECT_EQ(SIM_BaseSlot(2), first);
            EXPECT_EQ(SIM_BaseSlot(3), second);
            EXPECT_EQ(SIM_BaseSlot(4), nullptr);
            EXPECT_EQ(SimArea.runs[1], 1);
            EXPECT_EQ(SimArea.inningruns[1][2], 1);
            EXPECT_EQ(stat(third, 11), 1);
            EXPECT_EQ(stat(batter, 10), 1);
            EXPECT_EQ(stat(batter, outcome == SIMOUT_WALK ? 6 : 8), 1);
            EXPECT_EQ(stat(batter, 1), 0);
            EXPECT_EQ(stat(batter, 1, GAMEREC_SEASON), seasonab);
            EXPECT_EQ(stat(batter, 1, GAMEREC_PLAYOFF), playoffab);
            EXPECT_EQ(pitching(0, slotof(0, 1), 49), 1);
            EXPECT_EQ(pitching(0, slotof(0, 1), 1), 1);   // the pitcher's count stays
        }
    }
}

// A ground out that is an error: no out, the batter on first, every runner
// one base on; the batter's run is then unearned and only his.
TEST(SimRunning, GroundOutErrorIsUnearnedForTheBatterOnly) {
    SimWorld world;
    SimWorld::setup();
    GameSetupBlock.errorsoption = 1;
    FieldActor *second = runner(3, 2);
    FieldActor *batter = atbat(5);
    {
        ScriptedRandom r({500, 0, 1});   // third base fields it; the error draw; the draw with a runner on first
        SIM_PlayOutcome(SIMOUT_GROUNDOUT);
        EXPECT_TRUE(ScriptedRandom::queue().empty());
    }
    EXPECT_EQ(SimArea.outs, 0);
    EXPECT_EQ(SIM_BaseSlot(1), batter);
    EXPECT_EQ(SIM_BaseSlot(3), second);
    EXPECT_EQ(SimArea.totals[0][2], 1);
    EXPECT_EQ(stat(SIM_SideActor(0, 5), 20), 1);
    FieldActor *next = atbat(6);
    SIM_SetBaseSlot(1, batter);
    SIM_SetBaseSlot(3, second);
    SIM_PlayOutcome(SIMOUT_HOMERUN);
    EXPECT_EQ(SimArea.runs[1], 3);
    EXPECT_EQ(SimArea.unearned[1], 1);
    EXPECT_EQ(pitching(0, slotof(0, 1), 49), 2);
    EXPECT_EQ(stat(next, 10), 3);

    // With the setting off no error is drawn: the same draws make an out.
    GameSetupBlock.errorsoption = 0;
    atbat(7);
    ScriptedRandom r({500, 1});
    SIM_PlayOutcome(SIMOUT_GROUNDOUT);
    EXPECT_EQ(SimArea.outs, 1);
    EXPECT_EQ(stat(SIM_SideActor(0, 5), 22), 1);
    EXPECT_EQ(stat(SIM_SideActor(0, 2), 21), 1);
}

// The inning-ending play ends the half inning from no outs, taking the lead
// runner off; unless its ground out is an error.
TEST(SimRunning, InningEndingPlay) {
    {
        SimWorld world;
        SimWorld::setup();
        runner(2, 1);
        runner(3, 3);
        atbat(5);
        ScriptedRandom r({450, 1, 100, 1});   // centre field; a runner on third; second base; a runner on first
        SIM_PlayOutcome(SIMOUT_INNINGENDING);
        EXPECT_EQ(SimArea.outs, 3);
        EXPECT_EQ(SIM_BaseSlot(3), nullptr);
        EXPECT_EQ(SimArea.runs[1], 0);
        EXPECT_EQ(stat(SIM_SideActor(0, 7), 21), 1);
        EXPECT_EQ(stat(SIM_SideActor(0, 3), 22), 1);
        EXPECT_EQ(stat(SIM_SideActor(0, 2), 21), 1);
        EXPECT_EQ(pitching(0, slotof(0, 1), 48), 3);
    }
    {
        SimWorld world;
        SimWorld::setup();
        GameSetupBlock.errorsoption = 1;
        runner(2, 1);
        runner(3, 3);
        atbat(5);
        ScriptedRandom r({450, 0x7FFF, 1, 100, 0, 1});   // the air out holds; the ground out is an error
        SIM_PlayOutcome(SIMOUT_INNINGENDING);
        EXPECT_EQ(SimArea.outs, 2);
        EXPECT_EQ(SimArea.runs[1], 1);
        EXPECT_NE(SIM_BaseSlot(1), nullptr);
    }
}

// Hits with a steal: a single and a steal of second (every runner one
// more base), then of third when it is free; a single caught stealing at
// second is an out.
TEST(SimRunning, StealsAfterHits) {
    for (bool withrunner : {false, true}) {
        SimWorld world;
        SimWorld::setup();
        FieldActor *first = withrunner ? runner(2, 1) : nullptr;
        FieldActor *batter = atbat(5);
        PLAYERDB_SetCardField(&SimArea.cards[1][ACTOR_RosterSlot(batter)], 22, 50);
        ScriptedRandom r({1, 1, 0, 0});   // the hit chart's two; 85 %; the second steal's draw
        SIM_PlayOutcome(SIMOUT_SINGLESTEAL);
        EXPECT_TRUE(ScriptedRandom::queue().empty());
        EXPECT_EQ(SIM_BaseSlot(3), withrunner ? first : batter);
        EXPECT_EQ(SIM_BaseSlot(2), withrunner ? batter : nullptr);
        EXPECT_EQ(SIM_BaseSlot(1), nullptr);
        EXPECT_EQ(SimArea.runs[1], 0);
        EXPECT_EQ(stat(batter, 12), 2);
        EXPECT_EQ(stat(batter, 2), 1);
        EXPECT_EQ(SimArea.totals[1][1], 1);
    }
    {
        SimWorld world;
        SimWorld::setup();
        FieldActor *batter = atbat(5);
        ScriptedRandom r({1, 1});
        SIM_PlayOutcome(SIMOUT_SINGLECAUGHT);
        EXPECT_EQ(SIM_BaseSlot(1), nullptr);
        EXPECT_EQ(SIM_BaseSlot(2), nullptr);
        EXPECT_EQ(SimArea.outs, 1);
        EXPECT_EQ(stat(batter, 13), 1);
    }
}

// A block loaded from a save loses the progress callback and stays as it
// was loaded; offsets that name no actor read as none.
TEST(SimState, AfterLoad) {
    SimWorld world;
    SimWorld::setup();
    SIM_SetProgress([](int32_t code) { codes().push_back(code); });
    SimArea.scoring = 12345;
    SimArea.runners[2] = uint32_t(sizeof(SimState) + 40);
    SimArea.runners[1] = SIM_ActorOffset(SIM_SideActor(1, 4));
    std::vector<uint8_t> before(reinterpret_cast<uint8_t *>(&SimArea), reinterpret_cast<uint8_t *>(&SimArea + 1));
    SIM_AfterLoad();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), reinterpret_cast<uint8_t *>(&SimArea)));
    EXPECT_EQ(SIM_BaseSlot(4), nullptr);
    EXPECT_EQ(SIM_BaseSlot(2), nullptr);
    EXPECT_EQ(SIM_BaseSlot(1), SIM_SideActor(1, 4));
    SimWorld::play(ks(48) + std::vector{SIMOUT_HOMERUN});
    EXPECT_TRUE(codes().empty());
}

// Line-ups that name nobody of the team, and a roster with a hole: a chart
// left empty (as a missing, empty or refused line-up file leaves it) or
// naming player 0 of team 0 is filled by the chart rules with ten players of
// the team, each at his own position; with slot 3 empty and the catcher in
// the 25th slot, the catcher is loaded and plays and the hole never does.
TEST(SimGame, ChartsThatNameNobodyAndRosterHoles) {
    enum Charts { AS_FILED, EMPTY, PLAYER0 };
    struct Case { const char *what; Charts charts; bool hole; } cases[] = {
        {"empty charts", EMPTY, false},
        {"charts naming player 0 of team 0", PLAYER0, false},
        {"a hole in slot 3 and the catcher in slot 24", AS_FILED, true},
        {"empty charts and a hole", EMPTY, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SimWorld world;
        int32_t catcher = -1;
        if (c.hole) {
            int32_t ids[10];
            ROSTER_GetChartIds(HOME, ids, 1);
            uint8_t t, s;
            ASSERT_TRUE(ROSTER_FindPlayer(ids[0], &t, &s));
            ASSERT_EQ(t, HOME);
            std::swap(Nvram->rosters[HOME][s], Nvram->rosters[HOME][24]);
            catcher = ids[0];
            Nvram->rosters[HOME][3] = -1;   // released
        }
        if (c.charts != AS_FILED)
            for (int32_t t = 0; t < NVRAM_CHARTTEAMS; ++t) {
                for (int32_t i = 0; i < 10; ++i)
                    Nvram->charts[t].entry[i] = Nvram->dhcharts[t].entry[i] =
                        CHART_Entry(c.charts == EMPTY ? CHART_EMPTYID : 0, 0);
                Nvram->rotationcontrol[t] = 0;
            }
        SimWorld::setup();
        for (int32_t side = 0; side < 2; ++side) {
            int32_t team = SimArea.teams[side];
            std::vector<int32_t> slots;
            for (int32_t k = 0; k < GAME_FIELDSLOTS; ++k) {
                int32_t slot = slotof(side, k);
                ASSERT_GE(ROSTER_PlayerAt(team, slot), 0) << side << " " << k;
                slots.push_back(slot);
                int32_t position = int32_t(PLAYERDB_CardField(&SimArea.cards[side][slot], 9));
                EXPECT_EQ(position == 1, k == 1) << side << " " << k;
                if (c.charts != AS_FILED && k < 9) {
                    EXPECT_EQ(position, k) << side << " " << k;
                }
            }
            std::sort(slots.begin(), slots.end());
            EXPECT_EQ(std::unique(slots.begin(), slots.end()), slots.end()) << side;
        }
        if (!c.hole) continue;
        char name[32];
        ROSTER_NameById(catcher, name, sizeof name);
        EXPECT_EQ(SimArea.playercount[0], 25);
        EXPECT_STREQ(SimArea.names[0][24], name);
        EXPECT_STREQ(SimArea.names[0][3], "");
        if (c.charts == AS_FILED) {
            EXPECT_EQ(slotof(0, 0), 24);
        }
        SIM_PlayGame();
        EXPECT_FALSE(STATS_SimHasAppeared(0, 3));
        for (int32_t k = 0; k < GAME_FIELDSLOTS; ++k) EXPECT_NE(slotof(0, k), 3) << k;
        if (c.charts == AS_FILED) {
            EXPECT_TRUE(STATS_SimHasAppeared(0, 24));
        }
    }
}
