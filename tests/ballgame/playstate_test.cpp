// The play-state machine: when a game is decided, the roles and the batting
// order, and whole games run through the machine's own states by the loop,
// with a stand-in for the pitch and the play that decides each plate
// appearance from a fixed script.
#include <map>
#include <string>
#include <vector>

#include "ballgame/eventlog.h"
#include "ballgame/movement.h"
#include "gamefixture.h"

namespace {

struct PlayStateTest : GameFixture {
    void SetUp() override {
        GameFixture::SetUp();
        PLAY_InstallStates();
    }
};

TEST(PlayStateRules, WhenTheGameIsDecided) {
    struct Case { int32_t inning, side, outs, home, visitors, over; const char *what; } cases[] = {
        {8, 0, 3, 0, 5, 0, "before the last inning nothing is decided"},
        {9, 1, 3, 3, 1, 1, "home ahead after the top of the last inning: no bottom half"},
        {9, 1, 3, 1, 3, 0, "visitors ahead after the top: the home team bats"},
        {9, 1, 2, 3, 1, 0, "the top half is not over"},
        {9, 0, 0, 2, 1, 1, "home goes ahead in the bottom: at once"},
        {9, 0, 2, 1, 1, 0, "tied with outs to go"},
        {9, 0, 3, 1, 2, 1, "visitors win after three outs"},
        {9, 0, 3, 2, 2, 0, "tied after nine goes on"},
        {12, 1, 3, 2, 2, 0, "tied after the top of an extra inning"},
        {13, 0, 1, 4, 3, 1, "walk-off in extra innings"},
        {255, 0, 3, 2, 2, 1, "tied at the inning limit"},
        {255, 1, 3, 2, 2, 0, "the limit's top half goes on to the bottom"},
    };
    for (const Case &c : cases) {
        memset(&GameArea, 0, sizeof GameArea);
        GameStatus &s = GameArea.status;
        s.innings = 9;
        s.tielimit = 255;
        s.inning = uint8_t(c.inning);
        s.battingside = uint8_t(c.side);
        s.outs = uint8_t(c.outs);
        s.runs[0] = c.home;
        s.runs[1] = c.visitors;
        EXPECT_EQ(PLAY_IsGameOver(), c.over) << c.what;
    }
    GameArea.status.runs[0] = GameArea.status.runs[1] = 3;
    EXPECT_EQ(PLAY_VisitorsNotBehind(), 1);
    GameArea.status.runs[0] = 4;
    EXPECT_EQ(PLAY_VisitorsNotBehind(), 0);
}

TEST(PlayStateRules, RolesAndTheBattingOrder) {
    memset(&GameArea, 0, sizeof GameArea);
    GameState &g = GameArea;
    for (int32_t k = 0; k < 20; ++k) ACTOR_SetSideSlot(&g.actors[k], k / 10, k % 10);
    const uint8_t order[10] = {7, 4, 2, 9, 5, 6, 0, 8, 3, 1};
    memcpy(g.battingorder[0], order, sizeof order);
    g.status.battingside = 0;
    PLAY_SetRoles();
    EXPECT_EQ(GAME_Actor(g.roles.batting), &g.actors[0]);
    EXPECT_EQ(GAME_Actor(g.roles.fielding), &g.actors[10]);
    EXPECT_EQ(GAME_Actor(g.roles.pitcher), &g.actors[11]);
    EXPECT_EQ(GAME_Actor(g.roles.catcher), &g.actors[10]);
    EXPECT_EQ(GAME_Actor(g.roles.right), &g.actors[18]);
    // The order wraps from the ninth batter to the first.
    g.status.battingindex[0] = 8;
    EXPECT_EQ(PLAY_BatterFromOrder(0, 0), &g.actors[3]);
    EXPECT_EQ(PLAY_BatterFromOrder(0, 1), &g.actors[7]);
    PLAY_SetBatter();
    EXPECT_EQ(GAME_Actor(g.roles.batter), &g.actors[3]);
    EXPECT_EQ(GAME_Actor(g.ondeck), &g.actors[7]);
    PLAY_AdvanceOrder();
    EXPECT_EQ(g.status.battingindex[0], 0);
    EXPECT_EQ(g.status.battingindex[1], 0);
    // A slot past the side's ten in a crafted area stays on the side.
    g.battingorder[0][0] = 200;
    EXPECT_EQ(PLAY_BatterFromOrder(0, 0), &g.actors[0]);
    // Placing: the batting side off to its dugout, the fielders on.
    g.dugouts[0][0] = 500;
    g.homepositions[4][2] = 1200;
    PLAY_PlaceFielders();
    for (int32_t k = 0; k < 20; ++k) {
        bool on = k >= 10 && k < 19;
        EXPECT_EQ(ACTOR_Active(&g.actors[k]), on) << k;
    }
    EXPECT_EQ(g.actors[2].anim.pos[0], 500);
    EXPECT_EQ(g.actors[2].standBase, 5);
    EXPECT_EQ(g.actors[14].anim.pos[2], 1200);
    EXPECT_EQ(g.actors[14].action, 0x200u);
}

// The intro's ways out, each state run by itself: to the half-inning start
// after so many ticks.
int32_t SkipAfter, SkipCalls, Menus;
TEST_F(PlayStateTest, TheIntroEndsBySpeechSkipOrNetwork) {
    struct Case { const char *what; uint8_t network, demo; int32_t commentary, skipafter, ticks; } cases[] = {
        {"commentary off: after 800 ticks", 0, 0, 0, -1, 801},
        {"skip button after 60 ticks: a countdown of 20", 0, 0, 0, 0, 61 + 20},
        {"skip at 300", 0, 0, 0, 300, 300 + 20},
        {"network: at 60 exactly", 1, 0, 0, -1, 60},
        {"demo: at once", 0, 1, 0, -1, 1},
    };
    for (const Case &c : cases) {
        cleargame();
        GameState &g = GameArea;
        g.status.network = c.network;
        g.status.demo = c.demo;
        SkipAfter = c.skipafter;
        GameServices services = {};
        SkipCalls = 0;
        // Asked once a tick from the 61st: pressed from tick SkipAfter on.
        services.inputanyside = [](int32_t condition) {
            return condition == 27 && SkipAfter >= 0 && 60 + ++SkipCalls >= SkipAfter ? 1 : 0;
        };
        GAME_SetServices(&services);
        PLAY_Start();
        int32_t ticks = 0;
        while (g.playstate == PS_INTRO && ticks < 5000) {
            ++ticks;
            PLAY_RunState();
        }
        EXPECT_EQ(ticks, c.ticks) << c.what;
        EXPECT_EQ(g.playstate, PS_HALFSTART) << c.what;
        EXPECT_EQ(g.status.phase, 1) << c.what;
        EXPECT_EQ(g.status.playflags[PLAYFLAG_PLACEFIELDERS], 1) << c.what;
        if (!c.demo) {
            EXPECT_EQ(GAME_Actor(g.roles.holder), &g.actors[1]) << c.what;   // the ball to the home pitcher
        }
    }
    GAME_SetServices(nullptr);
}

TEST_F(PlayStateTest, HalfInningWaitsForAPitcherAndSidesWaitForTheBatter) {
    GameState &g = GameArea;
    // A person's side with no pitcher in the pitcher's slot: the menu, and the wait.
    GameServices services = {};
    services.inputsidehuman = [](int32_t side) { return side == 0 ? 1 : 0; };
    services.menusubstitution = [](int32_t side) { Menus += 1 + side; };
    GAME_SetServices(&services);
    Menus = 0;
    PLAY_Go(PS_HALFSTART);
    PLAY_RunState();
    PLAY_RunState();
    EXPECT_EQ(g.playstate, PS_HALFSTART);
    EXPECT_EQ(Menus, 2);
    PlayerCard &card = g.cards[0][1];
    PLAYERDB_SetCardField(&card, 9, 1);
    g.actors[1].card = uint32_t(reinterpret_cast<uint8_t *>(&card) - reinterpret_cast<uint8_t *>(&g));
    g.status.outs = 2;
    PLAY_RunState();
    EXPECT_EQ(g.playstate, PS_BATTERUP);
    EXPECT_EQ(g.status.outs, 0);
    EXPECT_EQ(GAME_Actor(g.roles.pitcher), &g.actors[1]);
    GAME_SetServices(nullptr);
    // Changing sides waits while the batter is still on the field.
    g.status.inning = 3;
    g.status.innings = 9;
    g.status.battingside = 0;
    g.roles.batter = GAME_ActorOffset(&g.actors[12]);
    g.actors[12].flagsA |= ACTOR_ACTIVE;
    PLAY_Go(PS_CHANGESIDES);
    PLAY_RunState();
    EXPECT_EQ(g.playstate, PS_CHANGESIDES);
    EXPECT_EQ(g.status.halfover, 1);
    g.actors[12].flagsA &= ~ACTOR_ACTIVE;
    PLAY_RunState();
    EXPECT_EQ(g.playstate, PS_HALFSTART);
    EXPECT_EQ(g.status.inning, 4);
    EXPECT_EQ(g.status.battingside, 1);
    EXPECT_EQ(g.status.newpitcher, 1);
}

TEST_F(PlayStateTest, NoBatterRunnerMarkOutlivesItsHalfInningOrItsBatter) {
    // A batter-runner's marks left on anyone (he ran through first and was
    // stranded, or the side changed under him) count him as standing on
    // first on his next ball in play; the half-inning starts without them.
    GameState &g = GameArea;
    const uint32_t marks = ACTA_BATTERSTART | ACTA_BATTERRUN;
    for (int32_t k : {3, 13, 17}) g.actors[k].flagsA |= marks;
    g.actors[13].waypoints[0] = Waypoint{0, -700, 0, 100, MOVEK_FIRST, 0, 0};
    g.status.strikeout = 1;   // the last half ended on a strikeout
    PLAY_Go(PS_HALFSTART);
    PLAY_RunState();
    ASSERT_EQ(g.playstate, PS_BATTERUP);
    EXPECT_EQ(g.status.strikeout, 0);
    for (int32_t k = 0; k < 20; ++k) EXPECT_EQ(g.actors[k].flagsA & marks, 0u) << k;
    EXPECT_EQ(g.actors[13].waypoints[0].y, MOVE_LASTY);
    // The next batter up steps in without them.
    FieldActor *batter = GAME_Actor(g.roles.batter);
    ASSERT_NE(batter, nullptr);
    batter->flagsA |= marks;
    PLAY_RunState();
    EXPECT_EQ(g.playstate, PS_WAITREPLAY);
    EXPECT_EQ(batter->flagsA & marks, 0u);
    // A strikeout booked at the end of an at-bat is over with it.
    g.status.strikeout = g.status.atbatover = 1;
    PLAY_Go(PS_NEXTPITCH);
    PLAY_RunState();
    EXPECT_EQ(g.status.strikeout, 0);
    EXPECT_EQ(g.playstate, PS_BATTERUP);
}

// ---- scripted games ----

// Per half-inning (0 the top of the first) the plate appearances in order:
// 'r' the batter scores (a home run), 'o' an out; past the end, outs.
std::map<int32_t, std::string> Script;
int32_t Appearances, HalfKey = -1, InHalf;
std::vector<std::string> Problems;

void StandIn() {
    GameStatus &s = GameArea.status;
    int32_t half = 2 * (s.inning - 1) + (s.battingside == 0 ? 1 : 0);
    if (half != HalfKey) HalfKey = half, InHalf = 0;
    if (PLAY_IsGameOver()) Problems.push_back("a plate appearance after the game was decided");
    if (GAME_Actor(GameArea.roles.batter) != PLAY_BatterFromOrder(s.battingside, 0))
        Problems.push_back("the batter is not the order's");
    const std::string &plan = Script[half];
    char what = InHalf < int32_t(plan.size()) ? plan[size_t(InHalf)] : 'o';
    ++InHalf;
    ++Appearances;
    int32_t side = s.battingside;
    if (what == 'r') {
        EVENTLOG_Add(EVT_HOMERUN);
        ++s.runs[side];
        if (s.inning <= LINESCORE_INNINGS) ++s.linescore.runs[side][s.inning - 1];
    } else {
        EVENTLOG_Add(EVT_OTHEROUT);
        ++s.outs;
    }
    s.atbatover = 1;
    PLAY_Go(PS_NEXTPITCH);
}

struct Result {
    int32_t inning, battingside, outs, home, visitors, appearances, halves;
    uint8_t order[2];
};

Result playscript(const std::map<int32_t, std::string> &script) {
    Script = script;
    Appearances = 0;
    HalfKey = -1;
    Problems.clear();
    Result r = {};
    if (!GAME_Begin(0, 0)) return r;
    GameArea.timing.frameTicks = 1;
    PlayStates[PS_PREPITCH] = StandIn;
    for (int32_t tick = 0; tick < 200000 && GameArea.status.runstate == 1; ++tick) GAME_LogicTick();
    const GameStatus &s = GameArea.status;
    r = {s.inning, s.battingside, s.outs, s.runs[0], s.runs[1], Appearances, 0, {s.battingindex[0], s.battingindex[1]}};
    // The log's half-inning ends carry the score after each half: the
    // script's runs, and at the last the final score.
    int32_t data = 0, home = 0, visitors = 0;
    std::vector<int32_t> markers;
    for (int32_t found = EVENTLOG_FindFirst(EVT_HALFINNING, &data); found; found = EVENTLOG_FindNext(EVT_HALFINNING, &data))
        markers.push_back(data);
    for (size_t i = 0; i < markers.size(); ++i) {
        int32_t half = EVENTLOG_Byte(markers[i]);
        EXPECT_EQ(half, int32_t(i));
        const std::string plan = script.count(half) ? script.at(half) : std::string();
        int32_t scored = 0;
        for (char c : plan) scored += c == 'r';
        (half % 2 ? home : visitors) += scored;
        bool last = i + 1 == markers.size();
        EXPECT_EQ(EVENTLOG_Byte(markers[i] + 1), last ? r.visitors : visitors) << half;
        EXPECT_EQ(EVENTLOG_Byte(markers[i] + 2), last ? r.home : home) << half;
    }
    r.halves = int32_t(markers.size());
    // One new-batter record an appearance, naming the batting side.
    int32_t batters = 0;
    for (int32_t found = EVENTLOG_FindFirst(EVT_BATTER, &data); found; found = EVENTLOG_FindNext(EVT_BATTER, &data))
        ++batters;
    EXPECT_EQ(batters, r.appearances);
    EXPECT_EQ(EVENTLOG_Last(&data), EVT_GAMEOVER);
    EXPECT_EQ(s.runstate, 5);
    EXPECT_EQ(GameArea.playstate, PS_ENDGAME);
    for (const std::string &p : Problems) ADD_FAILURE() << p;
    GAME_End(0);
    return r;
}

TEST_F(PlayStateTest, RegulationGameEndsWithoutTheLastBottomHalfWhenHomeLeads) {
    // Visitors 1 in the first, home 2 in the bottom of the first.
    Result r = playscript({{0, "ro"}, {1, "rr"}});
    EXPECT_EQ(r.home, 2);
    EXPECT_EQ(r.visitors, 1);
    EXPECT_EQ(r.inning, 9);
    EXPECT_EQ(r.battingside, 1);
    EXPECT_EQ(r.halves, 17);
    // Visitors: 9 innings of three outs and one run; home: 8 innings and two runs.
    EXPECT_EQ(r.appearances, 28 + 26);
    EXPECT_EQ(r.order[1], 28 % 9);
    EXPECT_EQ(r.order[0], 26 % 9);
    EXPECT_EQ(GameArea.status.linescore.runs[0][0], 2);
    EXPECT_EQ(GameArea.status.linescore.runs[1][0], 1);
}

TEST_F(PlayStateTest, VisitorsWinAfterTheFullNinth) {
    Result r = playscript({{16, "rr"}});
    EXPECT_EQ(r.visitors, 2);
    EXPECT_EQ(r.home, 0);
    EXPECT_EQ(r.inning, 9);
    EXPECT_EQ(r.battingside, 0);
    EXPECT_EQ(r.outs, 3);
    EXPECT_EQ(r.halves, 18);
    EXPECT_EQ(r.appearances, 29 + 27);
}

TEST_F(PlayStateTest, ATieGoesToExtraInnings) {
    // 1-1 after nine; the visitors score in the top of the eleventh and hold on.
    Result r = playscript({{0, "r"}, {1, "r"}, {20, "oor"}});
    EXPECT_EQ(r.inning, 11);
    EXPECT_EQ(r.battingside, 0);
    EXPECT_EQ(r.outs, 3);
    EXPECT_EQ(r.visitors, 2);
    EXPECT_EQ(r.home, 1);
    EXPECT_EQ(r.halves, 22);
    EXPECT_EQ(r.appearances, 11 * 3 + 2 + 11 * 3 + 1);
}

TEST_F(PlayStateTest, WalkOffEndsTheGameAtOnce) {
    struct Case { std::map<int32_t, std::string> script; int32_t inning, outs, home, visitors, halves; } cases[] = {
        // Bottom of the ninth, tied 1-1: one out, then a run; the rest of the script is never played.
        {{{0, "r"}, {3, "r"}, {17, "orrr"}}, 9, 1, 2, 1, 18},
        // Scoreless through nine; a leadoff run in the bottom of the tenth.
        {{{19, "rr"}}, 10, 0, 1, 0, 20},
        // The visitors lead in the top of the twelfth, the home team scores twice with two out.
        {{{22, "r"}, {23, "oorr"}}, 12, 2, 2, 1, 24},
    };
    for (const Case &c : cases) {
        cleargame();
        PLAY_InstallStates();
        Result r = playscript(c.script);
        EXPECT_EQ(r.inning, c.inning);
        EXPECT_EQ(r.battingside, 0);
        EXPECT_EQ(r.outs, c.outs);
        EXPECT_EQ(r.home, c.home);
        EXPECT_EQ(r.visitors, c.visitors);
        EXPECT_EQ(r.halves, c.halves);
    }
}

}  // namespace
