// The end of a play and of the game: the foul called 46 ticks after the
// ball is judged foul, the ball over the wall (home run, ground-rule double,
// a thrown ball out of play), the runners sent on by the dead ball, the
// pitcher walking back before the live ball ends, the play-over limit, and
// the closing states to the finished run state. Each state runs by itself
// on a laid-out field.
#include <string>

#include "ballgame/ball.h"
#include "ballgame/batting.h"
#include "ballgame/fielding.h"
#include "ballgame/playend.h"
#include "ballgame/runners.h"
#include "ballgame/walls.h"
#include "ballfixture.h"
#include "fieldfixture.h"

namespace {

struct PlayEnd : FieldTest {
    void SetUp() override {
        FieldTest::SetUp();
        PLAY_InstallStates();
        PLAY_InstallEndStates();
        PLAY_ClearPlayCounters();
        GameArea.status.innings = 9;
        GameArea.status.inning = 1;
    }
    // Runs the current state until it changes; the ticks it ran, -1 past the limit.
    int32_t rununtilchange(int32_t limit = 5000) {
        uint32_t from = GameArea.playstate;
        for (int32_t t = 1; t <= limit; ++t) {
            PLAY_RunState();
            ++GameArea.timing.clock;
            if (GameArea.playstate != from) return t;
        }
        return -1;
    }
    void batted(int32_t x, int32_t z) {
        BallState &b = GameArea.ball;
        b.kind = BALLKIND_BATTED;
        b.active = 1;
        b.moving = 0;
        b.pos[0] = x;
        b.pos[1] = 0;
        b.pos[2] = z;
        GameArea.roles.holder = 0;
    }
    void setrunner(int32_t slot, FieldActor &a, uint8_t base, uint8_t target) {
        GameArea.runners[slot] = GAME_ActorOffset(&a);
        a.flagsA |= ACTOR_ACTIVE;
        a.flagsA &= ~ACTA_OUT;
        a.standBase = base;
        a.moveKind = target;
    }
};

TEST_F(PlayEnd, AFoulIsCalledFortySixTicksAfterItIsJudgedAndTheCountStopsAtTwo) {
    struct Case { uint8_t kind, strikes, after; const char *what; } cases[] = {
        {BATTED_LINE, 3, 2, "strike three on a foul stays two"},
        {BATTED_GROUND, 2, 2, "a foul with one strike counted the second"},
        {BATTED_BUNT, 3, 3, "a foul bunt with two strikes is a strikeout"},
    };
    for (const Case &c : cases) {
        GameStatus &s = GameArea.status;
        PLAY_ClearPlayCounters();
        s.foul = 0;
        s.contactkind = c.kind;
        s.strikes = c.strikes;
        batted(200, 900);   // behind the first-base line, short of the bases
        GameArea.ball.foul = 1;
        GameArea.ball.pastbases = 0;
        Seen.text.clear();
        PLAY_Go(PS_BALLINPLAY);
        PLAY_RunState();   // judged foul: the flag, nothing called yet
        EXPECT_EQ(s.foul, 1) << c.what;
        EXPECT_EQ(GameArea.playstate, PS_BALLINPLAY) << c.what;
        EXPECT_EQ(rununtilchange(), 46) << c.what;
        EXPECT_EQ(GameArea.playstate, PS_PLAYOVER) << c.what;
        EXPECT_EQ(s.strikes, c.after) << c.what;
        bool out = c.kind == BATTED_BUNT;
        // The call, then for the bunt the put-out's own call.
        EXPECT_EQ(Seen.text, out ? "Out" : "Foul") << c.what;
        EXPECT_EQ((batter().flagsA & ACTA_OUT) != 0, out) << c.what;
        EXPECT_EQ(s.outs, out ? 1 : 0) << c.what;
    }
    GameArea.status.outs = 0;
    batter().flagsA &= ~ACTA_OUT;
    // A foul ball a fielder picks up is called at once.
    GameStatus &s = GameArea.status;
    s.foul = 0;
    s.strikes = 1;
    batted(200, 900);
    GameArea.ball.foul = 1;
    PLAY_Go(PS_BALLINPLAY);
    PLAY_RunState();
    BALL_GiveTo(&actor(2));
    GameArea.ball.active = 0;
    EXPECT_EQ(rununtilchange(), 1);
    EXPECT_EQ(GameArea.playstate, PS_PLAYOVER);
}

TEST_F(PlayEnd, OverTheWallAHomeRunAGroundRuleDoubleOrADeadBall) {
    struct Case { uint8_t kind, airborne; uint32_t state; const char *what; } cases[] = {
        {BALLKIND_BATTED, 1, PS_HOMERUN, "a batted ball that touched nothing: a home run"},
        {BALLKIND_BATTED, 0, PS_WAITRUNNERS, "one that bounced over: a ground-rule double"},
        {BALLKIND_LOOSE, 0, PS_DEADBALL, "a thrown ball out of the park: a base for everyone"},
    };
    for (const Case &c : cases) {
        GameStatus &s = GameArea.status;
        PLAY_ClearPlayCounters();
        s.foul = s.homerun = s.groundruledouble = 0;
        batted(-3000, 4200);
        BallState &b = GameArea.ball;
        b.kind = c.kind;
        b.airborne = c.airborne;
        b.overwall = 1;
        b.foul = 0;
        Seen.text.clear();
        PLAY_Go(PS_BALLINPLAY);
        PLAY_RunState();
        EXPECT_EQ(GameArea.playstate, c.state) << c.what;
        EXPECT_EQ(s.groundruledouble, c.state == PS_WAITRUNNERS ? 1 : 0) << c.what;
        EXPECT_EQ(Seen.text, c.state == PS_WAITRUNNERS ? "Ground Rule Double" : "") << c.what;
        EXPECT_EQ(s.deadballadvance, c.state == PS_DEADBALL ? 1 : 0) << c.what;
        if (c.state == PS_DEADBALL) {
            EXPECT_EQ(b.active, 0) << c.what;
        }
    }
    // The home run's one tick: the flag, then the trot, which ends when the
    // runners are home and the banner is down.
    GameArea.status.homerun = 0;
    PLAY_Go(PS_HOMERUN);
    PLAY_RunState();
    EXPECT_EQ(GameArea.status.homerun, 1);
    EXPECT_EQ(GameArea.playstate, PS_HOMERUNTROT);
    EXPECT_GT(rununtilchange(3000), 0);
    EXPECT_EQ(GameArea.playstate, PS_PLAYOVER);
}

TEST_F(PlayEnd, TheGroundRuleDoubleAndTheDeadBallSendTheRunnersOn) {
    GameStatus &s = GameArea.status;
    // Two bases each: the batter to second, the runner from first to third.
    setrunner(0, actor(10), 2, 2);
    setrunner(1, actor(11), 2, 3);
    PLAY_Go(PS_WAITRUNNERS);
    PLAY_RunState();
    EXPECT_EQ(GameArea.playstate, PS_WAITRUNNERS) << "the runner from first is short of third";
    actor(11).standBase = 3;
    PLAY_RunState();
    EXPECT_EQ(GameArea.playstate, PS_PLAYOVER);
    // A runner who is out does not hold the play.
    actor(11).standBase = 1;
    actor(11).flagsA |= ACTA_OUT;
    PLAY_Go(PS_WAITRUNNERS);
    PLAY_RunState();
    EXPECT_EQ(GameArea.playstate, PS_PLAYOVER);

    // A thrown ball out of play: one base beyond the one each was heading
    // for; the batter who has not started stays.
    setrunner(0, actor(10), 0, 0);
    setrunner(1, actor(11), 1, 2);
    setrunner(2, actor(12), 3, 3);
    GameArea.runners[3] = 0;
    s.deadballadvance = 1;
    PLAY_Go(PS_DEADBALL);
    PLAY_RunState();
    EXPECT_EQ(s.deadballadvance, 0);
    EXPECT_EQ(actor(10).lastBase, 0);
    EXPECT_EQ(actor(11).lastBase, 3);
    EXPECT_EQ(actor(12).lastBase, 4);
    EXPECT_EQ(GameArea.playstate, PS_DEADBALL);
    actor(11).standBase = 3;
    actor(12).standBase = 4;
    PLAY_RunState();
    EXPECT_EQ(GameArea.playstate, PS_PLAYOVER);
}

TEST_F(PlayEnd, AWalkWithTheBasesLoadedForcesInARun) {
    GameState &g = GameArea;
    GameStatus &s = g.status;
    for (int32_t base = 1; base <= 3; ++base) {
        FieldActor &r = actor(10 + base);
        ACTOR_Place(&r, g.basespots[base], 159, 0);
        r.flagsA |= ACTOR_ACTIVE;
        r.standBase = r.moveKind = uint8_t(base);
    }
    batter().standBase = 0;
    RUNNER_BuildTable();
    ASSERT_EQ(RUNNER_BasesLoaded(), 1);
    s.balls = 4;
    s.ballcalled = 1;
    s.inning = 1;
    PLAY_Go(PS_BALLFOUR);
    int32_t t = ticksuntil([] { return GameArea.playstate == PS_NEXTPITCH; }, 4000);
    ASSERT_GT(t, 0);
    EXPECT_EQ(s.runs[1], 1);
    EXPECT_EQ(s.linescore.runs[1][0], 1);
    EXPECT_EQ(batter().standBase, 1);
    EXPECT_EQ(actor(11).standBase, 2);
    EXPECT_EQ(actor(12).standBase, 3);
    EXPECT_EQ(s.atbatover, 1);
    int32_t data = 0;
    EXPECT_TRUE(EVENTLOG_FindFirst(EVT_WALK, &data));
    // The ball is the catcher's, and the batter is charged to this pitcher.
    EXPECT_EQ(GAME_Actor(g.roles.holder), &actor(0));
    EXPECT_EQ(int32_t(batter().flagsB >> RUNB_PITCHERSHIFT & 0x1F), ACTOR_RosterSlot(&pitcher()));
}

TEST_F(PlayEnd, APitcherHoldingTheBallAwayFromTheMoundWalksBackAndThePlayEnds) {
    GameState &g = GameArea;
    FieldActor &p = pitcher();
    const int32_t off[3] = {-500, 0, 400};
    ACTOR_Place(&p, off, 159, 0);
    BALL_GiveTo(&p);
    g.ball.active = 0;
    g.field.targetbase = FIELD_NOBASE;
    PLAY_Go(PS_LIVEBALL);
    EXPECT_EQ(rununtilchange(), 41);
    EXPECT_EQ(g.playstate, PS_PLAYOVER);
    EXPECT_EQ(p.moveTarget[0], g.homepositions[1][0]);
    EXPECT_EQ(p.moveTarget[2], g.homepositions[1][2]);
    // Another fielder holding it with nothing to do: the play ends after 120 ticks.
    BALL_GiveTo(&actor(4));
    g.ball.active = 0;
    PLAY_ClearPlayCounters();
    PLAY_Go(PS_LIVEBALL);
    EXPECT_EQ(rununtilchange(), 121);
}

TEST_F(PlayEnd, APlayThatNeverSettlesEndsSixHundredTicksIntoPlayOver) {
    GameState &g = GameArea;
    // The batter is stuck in his batting action: never ready.
    FieldActor &b = batter();
    b.flagsA |= ACTOR_ACTIVE;
    b.runStart = 0;
    b.action = BAT_HIT;
    g.status.strikes = 1;
    g.status.momentum = 3;
    PLAY_Go(PS_PLAYOVER);
    EXPECT_EQ(rununtilchange(), int32_t(PLAY_PLAYOVERLIMIT) + 1);
    EXPECT_EQ(g.playstate, PS_RESETFIELD);
    EXPECT_EQ(PLAY_PlayOverTicks(), 0u);
    EXPECT_EQ(g.status.halfinning, 1);
    // Ready at once: the next play's count starts afresh.
    b.action = 0;
    PLAY_Go(PS_PLAYOVER);
    EXPECT_EQ(rununtilchange(), 1);
    // The live play itself has a limit too: a throw far out that never
    // reaches its receiver.
    g.roles.holder = 0;
    batted(-7000, 7000);
    g.ball.kind = BALLKIND_LOOSE;
    g.ball.countdown = 30000;
    g.throwtarget = GAME_ActorOffset(&actor(2));
    for (int32_t k = 0; k < 3; ++k) g.ball.precise[k] = g.ball.pos[k] * 65536;
    PLAY_Go(PS_LIVEBALL);
    EXPECT_EQ(rununtilchange(10000), int32_t(PLAY_LIVELIMIT) + 1);
    EXPECT_EQ(g.playstate, PS_PLAYOVER);
}

TEST_F(PlayEnd, AThrowNobodyCatchesIsChasedAndPickedUp) {
    // From short a throw sails wide of first into foul ground behind the
    // first baseman it was meant for, who is still running in from deep;
    // or it lost its receiver on the way. A throw to the first baseman's glove is his to catch.
    struct Case { int32_t receiver, x, z; bool loose; const char *what; } cases[] = {
        {2, 300, 2000, true, "wide of the first baseman"},
        {-1, 300, 2000, true, "no receiver"},
        {2, -150, 1400, false, "at the first baseman's glove"},
    };
    for (const Case &c : cases) {
        GameState &g = GameArea;
        for (int32_t k = 0; k < 9; ++k) ACTOR_Place(&actor(k), FieldSpots[k], 159, 0);
        PLAY_ClearPlayCounters();
        g.field.fielderror = g.field.catchkind = 0;
        const int32_t to[3] = {c.x, 40, c.z};
        int32_t from[3] = {FieldSpots[4][0], 70, FieldSpots[4][2]};
        BALL_Launch(from, to, 25, BALLKIND_LOOSE);
        if (c.loose) {
            const int32_t deep[3] = {-500, 0, 2600}, bag[3] = {-150, 0, 1400};
            ACTOR_Place(&actor(2), deep, 159, 0);
            MOVE_To(&actor(2), deep, bag, MOVEK_BASE);
        }
        g.throwtarget = GAME_ActorOffset(&actor(2));
        g.thrower = GAME_ActorOffset(&actor(4));
        PLAY_Go(PS_LIVEBALL);
        if (c.receiver < 0) {
            ticks(20);
            g.throwtarget = 0;
        }
        bool chased = false;
        int32_t took = ticksuntil([&] {
            chased |= g.playstate == PS_BALLINPLAY;
            return FIELD_Holder() != nullptr;
        }, 900);
        EXPECT_GE(took, 0) << c.what << ": nobody has the ball";
        EXPECT_EQ(chased, c.loose) << c.what;
        FieldActor *h = FIELD_Holder();
        if (!c.loose) EXPECT_EQ(h, &actor(2)) << c.what;
        else if (h) EXPECT_LT(h - g.actors, 9) << c.what;
    }
}

int32_t Script = -1, ScriptStart = -1;
TEST_F(PlayEnd, AHighFlyFarBeyondTheFenceIsFilmedOneJustOverIsNot) {
    GameServices services = countingservices();
    services.replaydirstartat = [](int32_t script, int32_t start, int32_t) {
        Script = script;
        ScriptStart = start;
    };
    GAME_SetServices(&services);
    // Down the middle at 45 degrees: where the path passes over the wall
    // (high), and where it comes down, some feet beyond.
    BALLTEST_LoadPark(0);
    int32_t wall = WALL_DistanceAt(0x2000);
    ASSERT_GT(wall, 4800);
    struct Case { int32_t beyond, height, script; const char *what; } cases[] = {
        {480, 500, 0x0D, "30 feet beyond, high over the wall"},
        {160, 500, -1, "10 feet beyond: no script"},
        {480, 300, -1, "low over the wall: no script"},
    };
    for (const Case &c : cases) {
        Script = ScriptStart = -1;
        BallState &b = GameArea.ball;
        int32_t far = (wall + c.beyond) * 46341 >> 16, at = (wall - 16) * 46341 >> 16;
        const int32_t vel[3] = {-40 << 16, 30 << 16, 40 << 16}, catchpt[3] = {-far, 96, far}, cross[3] = {-at, c.height, at};
        memcpy(b.vel, vel, sizeof vel);
        memcpy(b.catchpt, catchpt, sizeof catchpt);
        memcpy(b.wallcross, cross, sizeof cross);
        b.catchfound = 1;
        EXPECT_EQ(PLAY_ChooseBattedBallCamera(), c.script >= 0 ? 1 : 0) << c.what;
        EXPECT_EQ(Script, c.script) << c.what;
    }
    // A pop-up behind first that stays in the park, the first baseman under it: none.
    Script = -1;
    BallState &b = GameArea.ball;
    const int32_t vel[3] = {4 << 16, 40 << 16, 2 << 16}, catchpt[3] = {60, 96, 1300}, none[3] = {0, 0, 0};
    memcpy(b.vel, vel, sizeof vel);
    memcpy(b.catchpt, catchpt, sizeof catchpt);
    memcpy(b.wallcross, none, sizeof none);
    b.catchfound = 0;
    const int32_t near[3] = {40, 0, 1250};
    ACTOR_Place(&actor(2), near, 159, 0);
    EXPECT_EQ(PLAY_ChooseBattedBallCamera(), 0);
    // Far from him (and not in a contest): the foul-side script.
    const int32_t away[3] = {-150, 0, 1000};
    ACTOR_Place(&actor(2), away, 159, 0);
    EXPECT_EQ(PLAY_ChooseBattedBallCamera(), 1);
    EXPECT_EQ(Script, 0x1F);
    EXPECT_EQ(ScriptStart, 0x26);
}

// ---- the end of the game ----

int32_t SeriesWinner = -1, FinalCalls;
bool HoldFinal;
GameServices endservices() {
    GameServices s = countingservices();
    s.seriesdecided = [](int32_t w) { return w == SeriesWinner ? 1 : 0; };
    s.overlayfinal = [] {
        ++FinalCalls;
        if (!HoldFinal) GameArea.status.gameover = 0;
    };
    return s;
}

TEST_F(PlayEnd, TheGameEndsInRunStateFiveAfterTheFinalScene) {
    struct Case { uint8_t batting; int32_t home, visitors; uint8_t type; int32_t series, scene; bool atplate; const char *what; } cases[] = {
        {0, 4, 3, GAMETYPE_EXHIBITION, -1, 1501, true, "a walk-off: the batting side gathers at home plate"},
        {0, 2, 5, GAMETYPE_SEASON, -1, 1501, false, "the visitors win after the ninth: at the mound"},
        {1, 6, 1, GAMETYPE_PLAYOFF, -1, 1201, false, "a playoff game: a shorter scene"},
        {1, 6, 1, GAMETYPE_PLAYOFF, 0, 1201, false, "the series won: the winners line up first"},
    };
    for (const Case &c : cases) {
        GameState &g = GameArea;
        GameStatus &s = g.status;
        SeriesWinner = c.series;
        HoldFinal = false;
        FinalCalls = 0;
        GameServices services = endservices();
        GAME_SetServices(&services);
        GameSetupBlock.gametype = c.type;
        s.inning = 9;
        s.battingside = c.batting;
        s.outs = c.batting == 0 && c.home > c.visitors ? 1 : 3;
        s.runs[0] = c.home;
        s.runs[1] = c.visitors;
        s.runstate = 1;
        ASSERT_EQ(PLAY_IsGameOver(), 1) << c.what;
        s.gameover = 1;
        g.actorplay.lineupstep = 9;
        PLAY_Go(PS_GAMEOVER);
        int32_t scene = 0, lineup = 0, ticks = 0;
        while (s.runstate == 1 && ticks++ < 20000) {
            if (g.playstate == PS_FINALSCENE) ++scene;
            if (g.playstate == PS_ENDGAME && s.gameover && FinalCalls == 0) ++lineup;
            PLAY_RunState();
            ++g.timing.clock;
        }
        EXPECT_EQ(s.runstate, 5) << c.what;
        EXPECT_EQ(scene, c.scene) << c.what;
        EXPECT_EQ(g.gathering[0], c.atplate ? g.basespots[0][0] : g.homepositions[1][0]) << c.what;
        EXPECT_EQ(g.gathering[2], c.atplate ? g.basespots[0][2] : g.homepositions[1][2]) << c.what;
        if (c.series >= 0) {
            EXPECT_GT(lineup, 1) << c.what;
            EXPECT_EQ(g.actorplay.lineupside, c.series) << c.what;
        } else {
            EXPECT_EQ(lineup, 1) << c.what;   // the fade and the final overlay at once
        }
    }
    // Until the final overlay has cleared the game-over flag the game is not over.
    GameStatus &s = GameArea.status;
    HoldFinal = true;
    s.gameover = 1;
    s.runstate = 1;
    PLAY_Go(PS_ENDGAME);
    for (int32_t t = 0; t < 50; ++t) PLAY_RunState();
    EXPECT_EQ(s.runstate, 1);
    HoldFinal = false;
    PLAY_RunState();
    EXPECT_EQ(s.runstate, 5);
    GameSetupBlock.gametype = GAMETYPE_EXHIBITION;
}

TEST(PlayEndRules, TheFinalScoresKind) {
    struct Case { int32_t wr, wh, lr, lh, kind; } cases[] = {
        {3, 12, 1, 4, 2},   // the winners scored little
        {8, 6, 2, 5, 3},    // a rout
        {5, 12, 4, 9, 3},   // five runs on twelve hits
        {6, 9, 4, 11, 4},   // the losers held to four
        {9, 15, 7, 8, 3},   // eight or more decides before the losers count
        {7, 10, 5, 8, 4},   // the losers scored but hit little
        {7, 10, 6, 12, 1},  // a close slugfest
        {7, 10, 5, 12, 1},  // two ahead is still close
        {6, 9, 5, 9, 1},
    };
    for (const Case &c : cases) EXPECT_EQ(PLAY_FinalScoreKind(c.wr, c.wh, c.lr, c.lh), c.kind) << c.wr << "-" << c.lr;
    EXPECT_EQ(PLAY_FinalScoreKind(7, 10, 4, 12), 4);
}

}  // namespace
