// The pitchers of record, save chances and decisions, pitching changes and
// the bullpen list; and the scoring of a play: what each kind of play books.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ballgame/actors.h"
#include "ballgame/eventlog.h"
#include "ballgame/gamestate.h"
#include "ballgame/gamestats.h"
#include "ballgame/playstate.h"
#include "ballgame/scoring.h"
#include "data/nvram.h"
#include "data/playerdb.h"

namespace {

// Each side: roster slots 0..5 pitchers (pitcher slots 0..5), 6..14 the
// others; field actor k of a side plays fielding slot k with roster slot k
// (the pitcher, fielding slot 1, is roster slot 1, the side's starter).
constexpr int32_t PITCHERS = 6, ROSTER = 15, STARTER = 1;

FieldActor *actor(int32_t side, int32_t slot) { return &GameArea.actors[side * GAME_FIELDSLOTS + slot]; }

void newgame() {
    memset(&GameArea, 0, sizeof GameArea);
    LiveSplits = {};
    GameSetupBlock.gametype = 0;
    GameState &g = GameArea;
    GameStatus &s = g.status;
    for (int32_t side = 0; side < GAME_SIDES; ++side) {
        s.playercount[side] = ROSTER;
        for (int32_t slot = 0; slot < GAME_ROSTER; ++slot) s.pitchermap[side][slot] = 0xFF;
        for (int32_t slot = 0; slot < ROSTER; ++slot) {
            PLAYERDB_SetCardField(&g.cards[side][slot], 9, slot < PITCHERS ? 1 : 2 + slot % 8);
            if (slot < PITCHERS) s.pitchermap[side][slot] = uint8_t(slot);
        }
        for (int32_t k = 0; k < GAME_FIELDSLOTS; ++k) {
            FieldActor *a = actor(side, k);
            int32_t slot = k == 1 ? STARTER : k + 5;
            ACTOR_SetSideSlot(a, side, slot);
            a->position = uint8_t(k);
            a->card = uint32_t(offsetof(GameState, cards) + (side * GAME_ROSTER + slot) * sizeof(PlayerCard));
        }
    }
    s.battingside = 1;
    s.inning = 1;
    s.innings = 9;
    s.runstate = 1;
    g.roles.pitcher = GAME_ActorOffset(actor(0, 1));
    STATS_ResetGame();
}

void book(int32_t side, int32_t slot, int32_t index, int32_t n = 1) {
    for (int32_t k = 0; k < n; ++k) STATS_AddPitching(nullptr, &GameArea.pitching[side][slot], index);
}
int32_t pitching(int32_t side, int32_t slot, int32_t index) {
    return STATS_GameStat(side, slot, GAMEREC_GAME, index, index >= 41 ? SPLIT_PITCHTOTAL : SPLIT_AGAINSTTOTAL);
}
uint32_t &flags(int32_t side, int32_t slot) { return GameArea.saveflags[side][slot]; }

// A run for the batting side, charged to the fielding side's pitcher on the mound.
void run(int32_t n = 1) {
    GameStatus &s = GameArea.status;
    for (int32_t k = 0; k < n; ++k) {
        ++s.runs[s.battingside & 1];
        STATS_TrackLead(ACTOR_RosterSlot(actor(s.battingside ^ 1, 1)));
    }
}
void bat(int32_t side) { GameArea.status.battingside = uint8_t(side); }
// The side's pitcher is replaced by the reliever in roster slot r.
void relieve(int32_t side, int32_t r) {
    FieldActor *p = actor(side, 1);
    p->alignment = r;
    ACTOR_SetSideSlot(p, side, r);
    STATS_PitchingChange(p);
}

}  // namespace

TEST(PitchersOfRecord, TheGameStartsWithTheStartersWarmAndBooked) {
    newgame();
    const GameStatus &s = GameArea.status;
    for (int32_t side = 0; side < 2; ++side) {
        EXPECT_EQ(s.startpitcher[side], STARTER);
        EXPECT_EQ(s.currentpitcher[side], STARTER);
        EXPECT_EQ(pitching(side, STARTER, 0), 1);
        EXPECT_EQ(pitching(side, STARTER, 45), 1);
        EXPECT_EQ(PLAYERDB_PitchCardField(&GameArea.pitchingcards[side][STARTER], 50), 7u);
        EXPECT_EQ(PLAYERDB_PitchCardField(&GameArea.pitchingcards[side][3], 50), 0u);
        EXPECT_EQ(s.bullpen[side][0], BULLPEN_EMPTY);
        EXPECT_EQ(s.potentialwinner[side], STATS_NOSLOT);
    }
    EXPECT_EQ(STATS_WinningSide(), -1);
}

// Runs scored one at a time: a lead of one names the side's pitcher the
// potential winner and the pitcher charged the other side's potential loser;
// a tie forgets them all, and the save-chance bits of every pitcher, but
// not the end-of-game mark.
TEST(PitchersOfRecord, TheLeadChangingHands) {
    newgame();
    GameStatus &s = GameArea.status;
    flags(0, 4) = STATSFLAG_AHEAD | STATSFLAG_NODECISION | STATSFLAG_SHORTSAVE;
    struct Step { int32_t side, runs; uint8_t winner[2], loser[2]; } steps[] = {
        {1, 1, {'?', STARTER}, {STARTER, '?'}},     // visitors 1-0
        {1, 2, {'?', STARTER}, {STARTER, '?'}},     // 3-0: no change
        {0, 3, {'?', '?'}, {'?', '?'}},             // 3-3: tie
        {0, 1, {STARTER, '?'}, {'?', STARTER}},     // home 4-3
    };
    for (const Step &st : steps) {
        bat(st.side);
        run(st.runs);
        for (int32_t side = 0; side < 2; ++side) {
            EXPECT_EQ(s.potentialwinner[side], st.winner[side]) << st.side << " " << st.runs;
            EXPECT_EQ(s.potentialloser[side], st.loser[side]) << st.side << " " << st.runs;
        }
    }
    EXPECT_EQ(flags(0, 4), STATSFLAG_NODECISION);
    STATS_TrackLead(STATS_NOSLOT);   // no pitcher to charge: forgets them too
    EXPECT_EQ(s.potentialwinner[0], STATS_NOSLOT);
}

TEST(PitchersOfRecord, SaveChancesOfAPitcherComingIn) {
    struct Case { int32_t lead; bool fielding; int32_t runners; uint32_t flags; } cases[] = {
        {0, true, 0, 0},
        {-1, true, 3, 0},
        {1, true, 0, STATSFLAG_AHEAD | STATSFLAG_SHORTSAVE},
        {3, true, 1, STATSFLAG_AHEAD | STATSFLAG_SHORTSAVE},   // the tying run on deck
        {3, true, 0, STATSFLAG_AHEAD},                         // no tying run near
        {5, true, 3, STATSFLAG_AHEAD | STATSFLAG_LONGSAVE},    // the tying run at bat
        {3, false, 3, STATSFLAG_AHEAD},                        // batting: his side's runners do not count
    };
    for (const Case &c : cases) {
        newgame();
        GameState &g = GameArea;
        g.status.runs[0] = c.lead > 0 ? c.lead : 0;
        g.status.runs[1] = c.lead < 0 ? -c.lead : 0;
        bat(c.fielding ? 1 : 0);
        for (int32_t b = 1; b <= c.runners; ++b) {
            FieldActor *r = actor(g.status.battingside, 2 + b);
            r->standBase = uint8_t(b);
            g.runners[b] = GAME_ActorOffset(r);
        }
        STATS_MarkSaveChance(0, 4);
        EXPECT_EQ(flags(0, 4), c.flags) << c.lead << " " << c.runners;
    }
}

TEST(PitchersOfRecord, WhoStaysTheSaveCandidate) {
    struct Case { uint32_t flags; int32_t outs, runs; bool stays; } cases[] = {
        {STATSFLAG_AHEAD, 1, 5, true},                          // the plain mark: one out is enough
        {STATSFLAG_AHEAD, 0, 0, false},
        {STATSFLAG_AHEAD | STATSFLAG_SHORTSAVE, 2, 0, false},
        {STATSFLAG_AHEAD | STATSFLAG_SHORTSAVE, 3, 2, true},
        {STATSFLAG_AHEAD | STATSFLAG_LONGSAVE, 8, 0, false},
        {STATSFLAG_AHEAD | STATSFLAG_LONGSAVE, 9, 22, true},    // 22 / 9 = 2.44
        {STATSFLAG_AHEAD | STATSFLAG_LONGSAVE, 9, 23, false},   // 2.56
        {STATSFLAG_SHORTSAVE, 9, 0, false},                     // never came in ahead
    };
    for (const Case &c : cases) {
        newgame();
        flags(1, 4) = c.flags;
        book(1, 4, 48, c.outs);
        book(1, 4, 49, c.runs);
        STATS_CheckSaveCandidate(1, 4);
        EXPECT_EQ(GameArea.status.savepitcher == 4, c.stays) << c.flags << " " << c.outs << " " << c.runs;
        EXPECT_EQ((flags(1, 4) & STATSFLAG_AHEAD) != 0, c.stays);
    }
}

// The save byte a pitching change sets, by the lead, the inning, the outs
// and the runners.
TEST(PitchersOfRecord, PitchingChangeSaveByte) {
    struct Case { int32_t lead, inning, outs, runners; uint8_t byte; } cases[] = {
        {0, 9, 0, 0, 0},
        {3, 9, 0, 0, 1},    // a lead of three with nobody out in the ninth
        {3, 9, 1, 0, 0},
        {3, 8, 2, 0, 1},    // before the last inning
        {4, 8, 1, 2, 1},    // the tying run on deck
        {4, 8, 1, 1, 0},
        {6, 6, 0, 0, 1},    // three innings to go, nobody out
        {6, 6, 1, 0, 0},
        {6, 5, 2, 0, 1},
    };
    for (const Case &c : cases) {
        newgame();
        GameState &g = GameArea;
        g.status.runs[0] = c.lead;
        g.status.inning = uint8_t(c.inning);
        g.status.outs = uint8_t(c.outs);
        for (int32_t b = 1; b <= c.runners; ++b) g.runners[b] = GAME_ActorOffset(actor(1, 2 + b));
        g.status.pitchcount[0] = 90;
        g.status.hitsallowed[0] = 7;
        relieve(0, 4);
        EXPECT_EQ(g.status.savebyte[0], c.byte) << c.lead << " " << c.inning << " " << c.outs << " " << c.runners;
        EXPECT_EQ(g.status.currentpitcher[0], 4);
        EXPECT_EQ(pitching(0, 4, 0), 1);
        EXPECT_EQ(g.status.pitchcount[0], 0);
        EXPECT_EQ(g.status.hitsallowed[0], 0);
        EXPECT_EQ(STATS_HasAppeared(0, 4), 1);
    }
}

// A reliever who lost the lead he came in with is charged the blown save
// when he leaves, and the new one starts without a chance.
TEST(PitchersOfRecord, BlownSaveBookedOnLeaving) {
    newgame();
    GameStatus &s = GameArea.status;
    s.runs[0] = 2;
    s.inning = 9;
    relieve(0, 4);
    ASSERT_EQ(s.savebyte[0], STATSSAVE_CHANCE);
    s.runs[1] = 2;                       // the visitors tie it (the scorer marks it)
    s.savebyte[0] |= STATSSAVE_LOST;
    relieve(0, 5);
    EXPECT_EQ(pitching(0, 4, 44), 1);
    EXPECT_EQ(pitching(0, 4, 43), 0);
    EXPECT_EQ(s.savebyte[0], 0);
}

// The decisions at the end of the game, by how the starter and the
// relievers did.
TEST(PitchersOfRecord, Decisions) {
    struct Case {
        const char *what;
        int32_t inning, starterouts;   // the home starter's outs
        int32_t reliefouts, reliefruns, reliefstrikeouts;   // the reliever's (roster slot 3), who came in ahead
        int32_t winner, loser;
        bool complete, shutout;
    } cases[] = {
        {"the starter goes the distance", 9, 27, -1, 0, 0, STARTER, STARTER, true, true},
        {"the starter leaves with 13 outs", 9, 13, 3, 0, 0, 3, STARTER, false, false},
        {"14 outs are enough", 9, 14, 3, 0, 0, STARTER, STARTER, false, false},
        {"a game that ends in the third", 3, 4, 3, 0, 0, STARTER, STARTER, false, false},
        {"a reliever worth -1 is passed over", 9, 12, 3, 1, 0, STARTER, STARTER, false, false},
        {"one strikeout makes him worth 0: still passed over", 9, 12, 3, 1, 1, STARTER, STARTER, false, false},
    };
    for (const Case &c : cases) {
        newgame();
        GameState &g = GameArea;
        GameStatus &s = g.status;
        s.inning = uint8_t(c.inning);
        bat(0);
        run();                               // the home side ahead 1-0 off the visitors' starter
        s.runs[0] = 3;
        book(0, STARTER, 48, c.starterouts);
        if (c.reliefouts >= 0) {
            bat(1);
            relieve(0, 3);
            book(0, 3, 48, c.reliefouts);
            book(0, 3, 49, c.reliefruns);
            book(0, 3, 14, c.reliefstrikeouts);
            if (c.reliefruns) s.runs[1] = c.reliefruns;
        }
        STATS_BookDecisions(0);
        EXPECT_EQ(STATS_WinningPitcher(), c.winner) << c.what;
        EXPECT_EQ(STATS_LosingPitcher(), c.loser) << c.what;
        EXPECT_EQ(STATS_WinningSide(), 0) << c.what;
        EXPECT_EQ(pitching(0, c.winner, 41), 1) << c.what;
        EXPECT_EQ(pitching(1, c.loser, 42), 1) << c.what;
        EXPECT_EQ(pitching(0, STARTER, 46), c.complete ? 1 : 0) << c.what;
        EXPECT_EQ(pitching(0, STARTER, 47), c.shutout ? 1 : 0) << c.what;
        EXPECT_EQ(pitching(1, STARTER, 46), 1) << c.what;   // the losing starter went all the way too
        bool marked = (flags(0, STARTER) & STATSFLAG_NODECISION) != 0;
        EXPECT_EQ(marked, c.inning >= 4 && c.starterouts <= 3 * c.inning / 2) << c.what;
    }
}

// A closer who kept the lead gets the save; a save candidate without the
// decision is marked.
TEST(PitchersOfRecord, SaveAtTheEnd) {
    newgame();
    GameStatus &s = GameArea.status;
    bat(0);
    run();
    s.runs[0] = 2;
    book(0, STARTER, 48, 24);
    s.inning = 9;
    bat(1);
    relieve(0, 5);
    ASSERT_EQ(s.savebyte[0], STATSSAVE_CHANCE);
    book(0, 5, 48, 3);
    STATS_BookDecisions(0);
    EXPECT_EQ(STATS_WinningPitcher(), STARTER);
    EXPECT_EQ(pitching(0, 5, 43), 1);
    EXPECT_EQ(s.savepitcher, 5);
    EXPECT_TRUE(flags(0, 5) & STATSFLAG_NODECISION);
    EXPECT_EQ(pitching(0, STARTER, 43), 0);
}

// A game called tied at the tie limit: complete games, but no decisions.
TEST(PitchersOfRecord, ATieHasNoDecision) {
    newgame();
    GameStatus &s = GameArea.status;
    bat(1);
    run();
    bat(0);
    run();
    s.inning = 30;
    STATS_BookDecisions(1);
    EXPECT_EQ(STATS_WinningSide(), -1);
    for (int32_t side = 0; side < 2; ++side) {
        EXPECT_EQ(pitching(side, STARTER, 46), 1);
        EXPECT_EQ(pitching(side, STARTER, 41) + pitching(side, STARTER, 42), 0);
    }
}

TEST(PitchersOfRecord, Bullpen) {
    newgame();
    const GameStatus &s = GameArea.status;
    auto warming = [](int32_t slot) { return (GameArea.pitchingcards[0][slot].role & PITCHCARD_WARMING) != 0; };
    EXPECT_EQ(STATS_SetWarming(1, 0, STARTER), 0);   // the pitcher on the mound
    EXPECT_EQ(STATS_SetWarming(1, 0, 8), 0);         // no pitching card
    EXPECT_EQ(STATS_SetWarming(1, 0, 3), 1);
    EXPECT_EQ(STATS_SetWarming(1, 0, 3), 1);         // already there: listed once
    EXPECT_EQ(STATS_SetWarming(2, 0, 4), 1);         // toggled on
    EXPECT_EQ(s.bullpen[0][0], 3);
    EXPECT_EQ(s.bullpen[0][1], 4);
    EXPECT_EQ(STATS_SetWarming(1, 0, 5), 0);         // two who have not appeared are warming
    EXPECT_FALSE(warming(5));
    EXPECT_EQ(STATS_SetWarming(2, 0, 3), 1);         // toggled off
    EXPECT_FALSE(warming(3));
    EXPECT_EQ(s.bullpen[0][0], BULLPEN_EMPTY);
    EXPECT_EQ(STATS_SetWarming(1, 0, 5), 1);
    EXPECT_EQ(s.bullpen[0][0], 5);
    EXPECT_TRUE(warming(4) && warming(5));
    EXPECT_EQ(STATS_SetWarming(3, 0, 5), 0);         // no such mode
}

// ---- scoring a play ----

namespace {

constexpr int32_t BATTER = 3;   // the visitors' fielding slot 3 bats (roster slot 8)

FieldActor *batter() { return actor(1, BATTER); }

// A visitors' batter at the plate against the home side, runners as given
// (fielding slots 4.. of the visitors), an empty event log.
void atbat() {
    newgame();
    GameState &g = GameArea;
    bat(1);
    g.roles.batter = GAME_ActorOffset(batter());
    g.roles.catcher = GAME_ActorOffset(actor(0, 0));
    g.roles.pitcher = GAME_ActorOffset(actor(0, 1));
    g.runners[0] = g.roles.batter;
    g.status.inning = 3;
    EVENTLOG_Reset();
}
FieldActor *runner(int32_t base, int32_t now, bool out = false) {
    FieldActor *r = actor(1, 3 + base);
    r->startBase = uint8_t(base);
    r->standBase = uint8_t(now);
    if (out) r->flagsA |= ACTA_OUT;
    GameArea.runners[base] = GAME_ActorOffset(r);
    return r;
}
std::vector<uint8_t> logged() {
    return std::vector<uint8_t>(GameArea.eventlog, GameArea.eventlog + GameArea.eventloglength);
}
int32_t batting(const FieldActor *a, int32_t index) { return STATS_ActorStat(a, GAMEREC_GAME, index, SPLIT_BATTOTAL); }
int32_t against(int32_t index) { return pitching(0, STARTER, index); }

}  // namespace

// What each kind of plate appearance books for the batter and the pitcher,
// and the event it writes.
TEST(ScorePlay, PlateOutcomes) {
    enum : uint32_t { FOUL = 1, K = 2, SWING = 4, STRIKE = 8, BALL = 16, HBP = 32, OUT = 64, FLY = 128, FORCE = 256,
                      ERROR = 512, ADVANCED = 1024 };
    struct Stat { int32_t index, count; };
    struct Case {
        const char *what;
        uint32_t flags;
        uint8_t contact, balls, strikes, base, lastbase;
        std::vector<uint8_t> events;
        std::vector<Stat> bat, pitch;   // every other of the indices below stays 0
        int32_t hits, halfhits, homers;
        bool over;
    } cases[] = {
        {"ball one", BALL, 0, 1, 0, 0, 0, {EVT_BALL}, {}, {}, 0, 0, 0, false},
        {"four straight balls", BALL, 0, 4, 0, 0, 0, {EVT_BALL, EVT_WALK}, {{6, 1}, {7, 1}}, {{6, 1}}, 0, 0, 0, true},
        {"ball four after a strike", BALL, 0, 4, 1, 0, 0, {EVT_BALL, EVT_WALK}, {{6, 1}}, {{6, 1}}, 0, 0, 0, true},
        {"called strike", STRIKE, 0, 0, 1, 0, 0, {EVT_STRIKE}, {}, {}, 0, 0, 0, false},
        {"strikeout looking", K, 0, 0, 3, 0, 0, {EVT_STRUCKLOOKING}, {{1, 1}, {14, 1}}, {{1, 1}}, 0, 0, 0, true},
        {"strikeout swinging", K | SWING, 0, 0, 3, 0, 0, {EVT_STRUCKSWINGING}, {{1, 1}, {14, 1}}, {{1, 1}}, 0, 0, 0, true},
        {"foul", FOUL, 1, 0, 2, 0, 0, {EVT_FOUL}, {}, {}, 0, 0, 0, false},
        {"foul bunt on strike three", FOUL | OUT, 5, 0, 3, 0, 0, {EVT_FOUL, EVT_STRUCKSWINGING}, {{1, 1}, {14, 1}},
         {{1, 1}, {14, 1}}, 0, 0, 0, true},
        {"foul fly caught", FOUL | OUT | FLY, 4, 0, 1, 0, 0, {EVT_FLYOUT}, {{1, 1}}, {{1, 1}}, 0, 0, 0, true},
        {"hit by pitch", HBP, 0, 0, 0, 0, 0, {EVT_HITBYPITCH}, {{8, 1}}, {{1, 1}, {8, 1}}, 0, 0, 0, true},
        {"single", 0, 3, 0, 0, 1, 1, {EVT_SINGLE}, {{1, 1}, {2, 1}}, {{1, 1}, {2, 1}}, 1, 1, 0, true},
        {"double", 0, 2, 0, 0, 2, 2, {EVT_DOUBLE}, {{1, 1}, {3, 1}}, {{1, 1}, {3, 1}}, 1, 1, 0, true},
        {"triple", 0, 1, 0, 0, 3, 3, {EVT_TRIPLE}, {{1, 1}, {4, 1}}, {{1, 1}, {4, 1}}, 1, 1, 0, true},
        {"inside-the-park run", 0, 1, 0, 0, 4, 3, {EVT_HOMERUN}, {{1, 1}, {5, 1}}, {{1, 1}, {5, 1}}, 1, 1, 1, true},
        {"reached on an error", ERROR, 3, 0, 0, 1, 1, {EVT_ERROR}, {{1, 1}}, {{1, 1}}, 0, 0, 0, true},
        {"fielder's choice", FORCE, 3, 0, 0, 1, 1, {EVT_CHOICE}, {{1, 1}}, {{1, 1}}, 0, 0, 0, true},
        {"short of first as the game ended", 0, 3, 0, 0, 0, 0, {}, {{1, 1}}, {{1, 1}}, 0, 0, 0, true},
        {"single, out trying for second", OUT, 3, 0, 0, 1, 1, {EVT_SINGLE}, {{1, 1}, {2, 1}}, {{1, 1}, {2, 1}}, 1, 0, 0,
         true},
        {"fly out", OUT | FLY, 1, 0, 0, 0, 0, {EVT_FLYOUT}, {{1, 1}}, {{1, 1}}, 0, 0, 0, true},
        {"pop-up", OUT | FLY, 4, 0, 0, 0, 0, {EVT_FLYOUT}, {{1, 1}}, {{1, 1}}, 0, 0, 0, true},
        {"line out", OUT | FLY, 2, 0, 0, 0, 0, {EVT_LINEOUT}, {{1, 1}}, {{1, 1}}, 0, 0, 0, true},
        {"ground out", OUT, 3, 0, 0, 0, 0, {EVT_OTHEROUT}, {{1, 1}}, {{1, 1}}, 0, 0, 0, true},
        {"sacrifice bunt", OUT | ADVANCED, 5, 0, 0, 0, 0, {EVT_OTHEROUT}, {{9, 1}}, {{1, 1}}, 0, 0, 0, true},
        {"bunt out, nobody moved up", OUT, 5, 0, 0, 0, 0, {EVT_OTHEROUT}, {{1, 1}}, {{1, 1}}, 0, 0, 0, true},
        {"forced at second after a single", OUT | FORCE, 3, 0, 0, 1, 1, {EVT_OTHEROUT}, {{1, 1}}, {{1, 1}}, 0, 0, 0,
         true},
    };
    static constexpr int32_t BatIndices[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 14};
    // (The pitcher's strikeout of a called or swinging strike three is the call's.)
    static constexpr int32_t PitchIndices[] = {1, 2, 3, 4, 5, 6, 8, 14};
    for (const Case &c : cases) {
        atbat();
        GameState &g = GameArea;
        GameStatus &s = g.status;
        FieldActor *b = batter();
        s.foul = c.flags & FOUL ? 1 : 0;
        s.strikeout = c.flags & K ? 1 : 0;
        s.swing = c.flags & SWING ? 1 : 0;
        s.strikecalled = c.flags & STRIKE ? 1 : 0;
        s.ballcalled = c.flags & BALL ? 1 : 0;
        s.hitbypitch = c.flags & HBP ? 1 : 0;
        s.runneradvanced = c.flags & ADVANCED ? 1 : 0;
        s.contactkind = c.contact;
        s.balls = c.balls;
        s.strikes = c.strikes;
        s.outs = c.flags & OUT ? 1 : 0;
        if (c.flags & OUT) b->flagsA |= ACTA_OUT;
        g.field.flycaught = c.flags & FLY ? 1 : 0;
        g.field.forceout = c.flags & FORCE ? 1 : 0;
        g.field.pendingerror = c.flags & ERROR ? 1 : 0;
        g.field.pendingindex = 6;
        b->standBase = c.base;
        b->lastBase = c.lastbase;
        PLAY_ScorePlay();
        EXPECT_EQ(logged(), c.events) << c.what;
        for (int32_t i : BatIndices) {
            int32_t want = 0;
            for (const Stat &st : c.bat) want = st.index == i ? st.count : want;
            EXPECT_EQ(batting(b, i), want) << c.what << ": batting " << i;
        }
        for (int32_t i : PitchIndices) {
            int32_t want = 0;
            for (const Stat &st : c.pitch) want = st.index == i ? st.count : want;
            EXPECT_EQ(against(i), want) << c.what << ": pitching " << i;
        }
        EXPECT_EQ(g.totals[1][1], c.hits) << c.what;
        EXPECT_EQ(s.hitsallowed[0], c.hits) << c.what;
        EXPECT_EQ(s.halfhits, c.halfhits) << c.what;
        EXPECT_EQ(g.totals[1][3], c.homers) << c.what;
        EXPECT_EQ(s.atbatover != 0, c.over) << c.what;
        bool error = c.flags & ERROR;
        EXPECT_EQ(g.totals[0][2], error ? 1 : 0) << c.what;
        EXPECT_EQ(batting(actor(0, 6), 20), error ? 1 : 0) << c.what;
        EXPECT_EQ(s.contactkind, 0) << c.what;
        EXPECT_EQ(g.playstate, PS_NEXTPITCH) << c.what;
        // The next pitch, a ball, charges no error again.
        s.foul = s.strikeout = s.hitbypitch = s.strikecalled = 0;
        s.ballcalled = 1;
        s.balls = 1;
        PLAY_ScorePlay();
        EXPECT_EQ(g.totals[0][2], error ? 1 : 0) << c.what;
    }
}

// Runs batted in, outs recorded for the pitcher, the save bytes.
TEST(ScorePlay, RunsBattedInAndOutsRecorded) {
    struct Case { const char *what; bool over, batterout, runnerout; int32_t outsonplay, runs, rbi, outs; } cases[] = {
        {"a two-run single", true, false, false, 0, 2, 2, 0},
        {"a sacrifice fly", true, true, false, 1, 1, 1, 1},
        {"a double play as a run scores", true, true, true, 2, 1, 0, 2},
        {"a steal of home on ball one", false, false, false, 0, 1, 0, 0},
    };
    for (const Case &c : cases) {
        atbat();
        GameState &g = GameArea;
        GameStatus &s = g.status;
        FieldActor *b = batter();
        s.contactkind = c.over ? 1 : 0;
        s.ballcalled = c.over ? 0 : 1;
        s.balls = 1;
        b->standBase = c.batterout ? 0 : 1;
        if (c.batterout) b->flagsA |= ACTA_OUT;
        runner(1, c.runnerout ? 1 : 2, c.runnerout);
        s.outs = uint8_t(c.outsonplay);
        s.outsthisplay = uint8_t(c.outsonplay);
        s.runsthisplay = uint8_t(c.runs);
        g.field.flycaught = c.batterout && c.outsonplay == 1;
        PLAY_ScorePlay();
        EXPECT_EQ(batting(b, 10), c.rbi) << c.what;
        EXPECT_EQ(against(48), c.outs) << c.what;
    }
    // The save bytes: a tie marks both sides' leads as lost.
    atbat();
    GameStatus &s = GameArea.status;
    s.strikecalled = 1;
    s.runs[0] = s.runs[1] = 2;
    s.savebyte[0] = STATSSAVE_CHANCE;
    PLAY_ScorePlay();
    EXPECT_EQ(s.savebyte[0], STATSSAVE_CHANCE | STATSSAVE_LOST);
    EXPECT_EQ(s.savebyte[1], STATSSAVE_LOST);
    s.runs[0] = 3;
    s.savebyte[0] = STATSSAVE_CHANCE;
    s.savebyte[1] = 0;
    PLAY_ScorePlay();
    EXPECT_EQ(s.savebyte[0], STATSSAVE_CHANCE);
    EXPECT_EQ(s.savebyte[1], STATSSAVE_LOST);
}

// Steals and runners caught on pitches not put in play, pick-offs, and the
// error of a pick-off throw.
TEST(ScorePlay, StealsCaughtStealingAndPickoffs) {
    struct Case {
        const char *what;
        uint32_t kind;   // 0 ball one, 1 strikeout, 2 foul, 3 pick-off, 4 pick-off thrown away
        int32_t from, to;
        bool out;
        std::vector<uint8_t> events;   // after the pitch's own
        int32_t steals, caught, errors;
    } cases[] = {
        {"steal of second on ball one", 0, 1, 2, false, {EVT_STOLESECOND, 0x80 | 9}, 1, 0, 0},
        {"second to home on a wild pitch", 0, 2, 4, false, {EVT_STOLETHIRD, 0x80 | 10, EVT_STOLEHOME, 0x80 | 10}, 2, 0, 0},
        {"thrown out stealing on strike three", 1, 1, 1, true, {EVT_CAUGHTFIRST, 0x80 | 9}, 0, 1, 0},
        {"running on a foul is no steal", 2, 1, 2, false, {}, 0, 0, 0},
        {"picked off third", 3, 3, 3, true, {EVT_CAUGHTTHIRD, 0x80 | 11}, 0, 1, 0},
        {"pick-off thrown away, runner to second", 4, 1, 2, false, {EVT_STOLESECOND, 0x80 | 9}, 1, 0, 1},
        {"pick-off thrown away, runner held", 4, 1, 1, false, {}, 0, 0, 0},
    };
    for (const Case &c : cases) {
        atbat();
        GameState &g = GameArea;
        GameStatus &s = g.status;
        FieldActor *r = runner(c.from, c.to, c.out);
        std::vector<uint8_t> events;
        switch (c.kind) {
        case 0: s.ballcalled = 1, s.balls = 1, events = {EVT_BALL}; break;
        case 1: s.strikeout = 1, s.strikes = 3, s.outs = 1, events = {EVT_STRUCKLOOKING}; batter()->flagsA |= ACTA_OUT; break;
        case 2: s.foul = 1, s.contactkind = 1, events = {EVT_FOUL}; break;
        default:
            s.throwpending = 1;
            g.field.pendingerror = c.kind == 4 ? 2 : 0;
            g.field.pendingindex = 3;
            break;
        }
        if (c.out) ++s.outs;
        events.insert(events.end(), c.events.begin(), c.events.end());
        PLAY_ScorePlay();
        EXPECT_EQ(logged(), events) << c.what;
        EXPECT_EQ(batting(r, 12), c.steals) << c.what;
        EXPECT_EQ(batting(actor(0, 0), 25), c.steals) << c.what;
        EXPECT_EQ(batting(r, 13), c.caught) << c.what;
        EXPECT_EQ(batting(actor(0, 0), 26), c.caught) << c.what;
        EXPECT_EQ(g.totals[0][2], c.errors) << c.what;
        EXPECT_EQ(batting(actor(0, 3), 20), c.errors) << c.what;
        EXPECT_EQ(g.field.pendingerror, 0) << c.what;
        EXPECT_EQ(s.atbatover != 0, c.kind == 1) << c.what;
    }
}

// The third out: each runner left on base by the base he began on; one who
// crossed home first was not left.
TEST(ScorePlay, LeftOnBase) {
    atbat();
    GameStatus &s = GameArea.status;
    FieldActor *b = batter();
    b->flagsA |= ACTA_OUT;
    s.contactkind = 3;
    s.outs = 3;
    runner(1, 2);
    runner(2, 2, true);
    runner(3, 4);
    s.outsthisplay = 2;
    PLAY_ScorePlay();
    std::vector<uint8_t> want = {EVT_OTHEROUT, EVT_LEFTFIRST, 0x80 | 9};
    EXPECT_EQ(logged(), want);
    EXPECT_EQ(against(48), 2);
}
