// The pitchers of record, save chances and decisions, pitching changes and
// the bullpen list; and the scoring of a play: what each kind of play books.
#include <gtest/gtest.h>

#include <cstring>

#include "ballgame/actors.h"
#include "ballgame/eventlog.h"
#include "ballgame/gamestate.h"
#include "ballgame/gamestats.h"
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
        for (int32_t b = 1; b <= c.runners; ++b) g.runners[b] = GAME_ActorOffset(actor(g.status.battingside, 2 + b));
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
