/*
 * Books the result of a finished pitch, play or pick-off into the statistics, event log, team
 * totals and commentary, then moves the game on to the next pitch. PLAY_ScorePlay drives it: it
 * copies the runner table, classifies what happened to the batter, then settles runs, outs, steals
 * and errors in that order before the remarks. The steps communicate through the shared game
 * status, above all the flag that the at-bat is over, which decides whether runs batted in or
 * steals are booked. Retired runners leave the live table partway through, so later steps work
 * from the copy taken at the start.
 */
#include "ballgame/scoring.h"

#include "audio/gamesound.h"
#include "ballgame/actors.h"
#include "ballgame/batting.h"
#include "ballgame/eventlog.h"
#include "ballgame/gamestate.h"
#include "ballgame/gamestats.h"
#include "ballgame/manager.h"
#include "ballgame/pitchcall.h"
#include "ballgame/playstate.h"
#include "ballgame/runners.h"
#include "ballgame/services.h"

namespace {

// Batting statistics.
enum : int32_t {
    // The four hit kinds are consecutive, single 2 to home run 5, because bookhit adds the number
    // of bases minus one to the single. The pitching numbers and the event codes are used the same
    // way.
    BAT_ATBAT = 1, BAT_SINGLE = 2, BAT_HOMERUN = 5, BAT_WALK = 6, BAT_WALKNOSTRIKE = 7, BAT_HITBYPITCH = 8,
    BAT_SACRIFICE = 9, BAT_RBI = 10, BAT_STOLEN = 12, BAT_CAUGHT = 13, BAT_STRIKEOUT = 14, BAT_ERROR = 20,
    BAT_STOLENALLOWED = 25, BAT_RUNNERCAUGHT = 26,
};
// Pitching statistics.
enum : int32_t { PIT_FACED = 1, PIT_SINGLE = 2, PIT_WALK = 6, PIT_HITBATTER = 8, PIT_STRIKEOUT = 14, PIT_OUT = 48 };
// Commentary priorities.
enum : int32_t {
    PRI_SITUATION = 5, PRI_SCORE = 6, PRI_CHANGE = 0x14, PRI_PLAY = 0x19, PRI_ERROR = 0x1A,
};

GameState &g() { return GameArea; }
GameStatus &st() { return GameArea.status; }
FieldActor *role(uint32_t offset) { return GAME_Actor(offset); }

bool isout(const FieldActor *a) { return a && (a->flagsA & ACTA_OUT); }
// Clamps the targets beyond home, so a runner who has finished (5) still counts as having reached
// 4. The actor must not be null.
int32_t baseof(const FieldActor *a) { return a->standBase > 4 ? 4 : a->standBase; }

// The fielding side's player who plays the fielding slot, or null.
FieldActor *fielderinslot(int32_t slot) {
    // The actors lie in one block of GAME_FIELDSLOTS per side, and the fielding side is the one
    // not batting.
    int32_t side = (st().battingside ^ 1) & 1;
    for (int32_t k = 0; k < GAME_FIELDSLOTS; ++k) {
        FieldActor *f = &g().actors[side * GAME_FIELDSLOTS + k];
        if (f->position == slot) return f;
    }
    return nullptr;
}

uint16_t rosterid(const FieldActor *a) {
    // The remainder keeps the index inside the roster row; no player gives id 0.
    return a ? g().rosterids[ACTOR_Side(a)][ACTOR_RosterSlot(a) % GAME_ROSTER] : 0;
}

void bat(const FieldActor *a, int32_t index) {
    if (a) STATS_AddBatting(a, nullptr, index);
}
void pitch(int32_t index) {
    if (const FieldActor *p = role(g().roles.pitcher)) STATS_AddPitching(p, nullptr, index);
}
void logged(uint8_t code, const FieldActor *player = nullptr, bool withplayer = false) {
    EVENTLOG_Add(code);
    if (withplayer) EVENTLOG_Add(EVENTLOG_PlayerByte(player));
}
// Sticks at 255, since a byte that wrapped to 0 would lose the whole count.
void bump(uint8_t &b) {
    if (b < 255) ++b;
}

// A hit of n bases (1..4) for the batter and his pitcher.
void bookhit(const FieldActor *batter, int32_t n) {
    logged(uint8_t(EVT_SINGLE + n - 1));
    bat(batter, BAT_SINGLE + n - 1);
    pitch(PIT_SINGLE + n - 1);
}

bool pickoffplay() { return st().throwpending != 0; }

// The pick-off: a bad throw is an error only when some runner advanced on it.
void scorepickoff() {
    GameState &a = g();
    FieldPlay &f = a.field;
    // A pending error of another kind is left alone here and is still charged by PLAY_ScorePlay.
    if (f.pendingerror != 2) return;
    bool advanced = false;
    for (int32_t k = 1; k <= 3; ++k)
        if (const FieldActor *r = role(a.runners[k])) advanced = advanced || baseof(r) > k;
    if (!advanced) {
        // Cleared so that PLAY_ScorePlay finds no error to charge for a throw that cost nothing.
        f.pendingerror = 0;
        return;
    }
    if (FieldActor *fielder = fielderinslot(f.pendingindex)) {
        PBP_SetPriority(PRI_ERROR);
        // The error is not booked until later in PLAY_ScorePlay, so one is added to make the
        // spoken count include it.
        PBP_SayError(STATS_ActorStat(fielder, GAMEREC_GAME, BAT_ERROR, SPLIT_BATTOTAL) + 1, rosterid(fielder), 1);
    }
}

// A ball put in play, by what became of the batter.
uint8_t scorebattedball(FieldActor *batter) {
    GameStatus &s = st();
    const FieldPlay &f = g().field;
    int32_t field = (s.battingside ^ 1) & 1, side = s.battingside & 1;
    pitch(PIT_FACED);
    // Set before the null check, so a ball in play ends the at-bat even without a batter.
    s.atbatover = 1;
    if (!batter) return EVENTLOG_END;
    if (!isout(batter)) {
        s.battersthishalf |= 0x80;
        bat(batter, BAT_ATBAT);
        // A batter who is safe while a runner was forced out gets an at-bat but no hit. This is
        // tested before the error, so a play with both is logged as a choice.
        if (f.forceout) {
            logged(EVT_CHOICE);
            return EVT_CHOICE;
        }
        if (f.pendingerror) {
            logged(EVT_ERROR);
            return EVT_ERROR;
        }
        int32_t base = baseof(batter);
        // A batter the play left short of first has no hit: the team's and
        // the pitcher's hits stay the sums of the batters' hits.
        if (base == 0) return EVENTLOG_END;
        // The base he stands on is the length of the hit: on second, n is 2, which books a double
        // for him and against the pitcher.
        bookhit(batter, base);
        if (base == 4) bump(g().totals[side][3]);
        bump(s.hitsallowed[field]);
        bump(s.halfhits);
        bump(g().totals[side][1]);
        return uint8_t(EVT_SINGLE + base - 1);
    }
    // For a batter put out, the last base he held tells whether he had already earned a hit. Out
    // at second with lastBase 1, he keeps a single; a catch, an error or a force-out rules this
    // out.
    int32_t last = batter->lastBase;
    if (!f.flycaught && !f.pendingerror && !f.forceout && last >= 1 && last <= 3) {
        // Thrown out trying for one base more: the hit he made stands.
        bookhit(batter, last);
        bat(batter, BAT_ATBAT);
        bump(s.hitsallowed[field]);
        bump(g().totals[side][1]);
        return uint8_t(EVT_SINGLE + last - 1);
    }
    // A sacrifice replaces the at-bat rather than adding to it, and needs a bunt, a runner who
    // moved up and fewer than three outs.
    bool sacrifice = s.runneradvanced && s.outs < 3 && s.contactkind == BATTED_BUNT;
    bat(batter, sacrifice ? BAT_SACRIFICE : BAT_ATBAT);
    uint8_t code = s.contactkind == BATTED_FLY || s.contactkind == BATTED_POPUP ? EVT_FLYOUT
                   : s.contactkind == BATTED_LINE                                ? EVT_LINEOUT
                                                                                 : EVT_OTHEROUT;
    logged(code);
    return code;
}

// The order of the tests matters: the pick-off comes first because no pitch result applies to it,
// and a strikeout comes before the plain strike. What passes every test is treated as a ball in
// play. EVENTLOG_END means there is no plate result to report.
uint8_t scoreoutcome(FieldActor *batter) {
    GameStatus &s = st();
    if (pickoffplay()) {
        scorepickoff();
        return EVENTLOG_END;
    }
    // A foul fly caught is an out in play, not a strikeout.
    bool caughtfoul = s.foul && isout(batter) && g().field.flycaught;
    // A caught foul fly skips this block and, unless a later test takes it, reaches
    // scorebattedball as an ordinary out.
    if (s.foul && !caughtfoul) {
        logged(EVT_FOUL);
        BATTING_ClearBoxOffset();
        if (!isout(batter)) return EVENTLOG_END;
        // The call of strike three books the pitcher's strikeout; a foul bunt
        // has no such call, so it is booked here.
        pitch(PIT_FACED);
        pitch(PIT_STRIKEOUT);
        bat(batter, BAT_ATBAT);
        bat(batter, BAT_STRIKEOUT);
        logged(EVT_STRUCKSWINGING);
        s.atbatover = 1;
        return EVT_STRUCKSWINGING;
    }
    if (s.strikeout) {
        pitch(PIT_FACED);
        bat(batter, BAT_ATBAT);
        bat(batter, BAT_STRIKEOUT);
        uint8_t code = s.swing ? EVT_STRUCKSWINGING : EVT_STRUCKLOOKING;
        logged(code);
        s.atbatover = 1;
        return code;
    }
    if (s.strikecalled) {
        logged(EVT_STRIKE);
        return EVENTLOG_END;
    }
    if (s.ballcalled) {
        logged(EVT_BALL);
        // The fourth ball is logged twice, as a ball and then as a walk.
        if (s.balls < 4) return EVENTLOG_END;
        if (s.strikes == 0) bat(batter, BAT_WALKNOSTRIKE);
        bat(batter, BAT_WALK);
        pitch(PIT_WALK);
        logged(EVT_WALK);
        s.atbatover = 1;
        return EVT_WALK;
    }
    if (s.hitbypitch) {
        pitch(PIT_FACED);
        bat(batter, BAT_HITBYPITCH);
        pitch(PIT_HITBATTER);
        logged(EVT_HITBYPITCH);
        s.atbatover = 1;
        return EVT_HITBYPITCH;
    }
    return scorebattedball(batter);
}

// Stolen bases and runners caught, on a pitch not put in play.
void scoresteals() {
    GameState &a = g();
    GameStatus &s = a.status;
    FieldActor *catcher = role(a.roles.catcher);
    const FieldActor *chased = role(a.playedrunner);
    int32_t side = s.battingside & 1;
    for (int32_t k = 1; k <= 3; ++k) {
        FieldActor *r = role(a.runners[k]);
        if (!r) continue;
        // Read before anything is booked, so the commentary gets the totals from before this play.
        int32_t steals = STATS_ActorStat(r, GAMEREC_GAME, BAT_STOLEN, SPLIT_BATTOTAL);
        int32_t caught = STATS_ActorStat(r, GAMEREC_GAME, BAT_CAUGHT, SPLIT_BATTOTAL);
        if (isout(r)) {
            if (!pickoffplay()) {
                PBP_SetPriority(PRI_PLAY);
                PBP_SayBattingLine(r == chased ? 3 : 1, rosterid(r), steals, caught, s.inning, 0, 0, 0);
            }
            // The caught codes follow the starting base, so a runner from second gets
            // EVT_CAUGHTFIRST + 1.
            logged(uint8_t(EVT_CAUGHTFIRST + k - 1), r, true);
            bat(r, BAT_CAUGHT);
            bat(catcher, BAT_RUNNERCAUGHT);
            continue;
        }
        int32_t base = baseof(r);
        // Once the third out is made no steal is credited, while runners caught are still booked
        // above.
        if (base == k || s.outs >= 3) continue;
        // One steal for each base gained: from first to third, b takes 1 and 2, which logs second
        // and third and adds two steals.
        for (int32_t b = k; b < base; ++b) {
            if (!pickoffplay()) {
                PBP_SetPriority(PRI_PLAY);
                PBP_SayBattingLine(r == chased ? 2 : 0, rosterid(r), steals, caught, s.inning,
                             int32_t(STATS_TeamTotal(side, GAMEREC_GAME, BAT_STOLEN, SPLIT_BATTOTAL)),
                             s.runs[side] >= s.runs[side ^ 1] ? 1 : 0, 0);
            }
            bat(r, BAT_STOLEN);
            bat(catcher, BAT_STOLENALLOWED);
            logged(b == 1 ? EVT_STOLESECOND : b == 2 ? EVT_STOLETHIRD : EVT_STOLEHOME, r, true);
            // Read again so that the remark on a second base gained counts the first.
            steals = STATS_ActorStat(r, GAMEREC_GAME, BAT_STOLEN, SPLIT_BATTOTAL);
        }
    }
}

// The remarks on a play that left the half-inning going.
void remarkplay(FieldActor *const table[4]) {
    // Takes the copied table, because the runners put out have already left the live one and the
    // remarks need them.
    GameStatus &s = st();
    const FieldPlay &f = g().field;
    FieldActor *batter = table[0] ? table[0] : role(g().roles.batter);
    int32_t n = 0;
    for (int32_t k = 0; k < 4; ++k) n += isout(table[k]);
    if (g().timing.swing.kind == 3) {
        if (isout(batter) && !table[2] && !table[3]) {
            const FieldActor *r = table[1];
            PBP_SetPriority(PRI_PLAY);
            PBP_SayRunnerHolds(r && baseof(r) > 1, isout(r), 0, n >= 2, f.flycaught);
        } else if (batter && !isout(batter) && baseof(batter) == 1) {
            PBP_SetPriority(PRI_PLAY);
            PBP_SayBatterSafe();
        }
        return;
    }
    const FieldActor *third = table[3];
    if (s.contactkind != BATTED_FLY || !third || s.homerun || s.groundruledouble) return;
    // Any run state other than 0 counts, whether he has just crossed home or his run has already
    // been counted.
    auto crossed = [](const FieldActor *r) { return r && RUNNER_RunState(r) != 0; };
    if (crossed(third)) {
        if (s.outsthisplay >= 1 && !crossed(table[2]) && !crossed(table[1])) {
            PBP_SetPriority(PRI_PLAY);
            PBP_SayRunnerMoves(isout(batter));
        }
    } else {
        PBP_SetPriority(PRI_PLAY);
        // Counts the runners who began the play on base, the one on third included: first and
        // third gives 2.
        PBP_SayRunnersAdvance(1 + (table[1] != nullptr) + (table[2] != nullptr));
    }
}

// Reads the live table rather than the copy, so PLAY_ScorePlay rebuilds the table before asking.
uint8_t onbase(int32_t base) {
    for (int32_t k = 0; k < 4; ++k) {
        const FieldActor *r = role(g().runners[k]);
        if (r && !isout(r) && r->standBase == base) return 1;
    }
    return 0;
}

uint8_t PlateOutcome = EVENTLOG_END;   // the last play's, for the tests

}  // namespace

uint8_t PLAY_PlateOutcome() { return PlateOutcome; }

void PLAY_ScorePlay() {
    GameState &a = g();
    GameStatus &s = a.status;
    STATS_EvalSplits();
    // Cleared first, since scoreoutcome sets it only when the at-bat ends and the steps below
    // depend on it.
    s.atbatover = 0;
    int32_t side = s.battingside & 1, field = side ^ 1;
    FieldActor *batter = role(a.roles.batter);
    FieldActor *table[4];
    // Copied before RUNNER_RemoveOut takes the retired runners away; the left-on-base log and
    // remarkplay use this copy.
    for (int32_t k = 0; k < 4; ++k) table[k] = role(a.runners[k]);

    PlateOutcome = scoreoutcome(batter);

    RUNNER_ScoreRuns();
    // One run batted in for each run of the play, but none when two or more outs were made on it,
    // or when the at-bat goes on.
    if (s.atbatover && s.outsthisplay < 2)
        for (int32_t r = 0; r < s.runsthisplay; ++r) bat(batter, BAT_RBI);

    // A level score marks both sides: at 3-3 each condition holds.
    if (s.runs[1] >= s.runs[0]) s.savebyte[0] |= STATSSAVE_LOST;
    if (s.runs[0] >= s.runs[1]) s.savebyte[1] |= STATSSAVE_LOST;

    // Outs recorded: one for each batter or runner retired on the play.
    for (int32_t k = 0; k < s.outsthisplay; ++k) pitch(PIT_OUT);

    // Runners who move on a walk, a hit batter or a ball in play are not stealing. A strikeout
    // ends the at-bat too, but a runner may go on that pitch, so it is let through.
    if ((!s.atbatover || s.strikeout) && !s.foul) scoresteals();

    FieldPlay &f = a.field;
    // An error is not charged when the batter was put out without reaching a base. The test for an
    // out also guards against a null batter before standBase is read.
    if (f.pendingerror && !(isout(batter) && batter->standBase == 0)) {
        bump(a.totals[field][2]);
        if (FieldActor *fielder = fielderinslot(f.pendingindex)) bat(fielder, BAT_ERROR);
    }
    // Charged once: the fielding record lasts until the next ball in play,
    // and the pitches before it must not charge the error again.
    f.pendingerror = 0;

    Services.overlayhideallbutcall();

    bool decided = PLAY_IsGameOver() != 0;
    if (s.outs >= 3) {
        // Runners left on base; one who crossed home before the third out was not left there.
        for (int32_t k = 1; k <= 3; ++k)
            if (table[k] && !isout(table[k]) && baseof(table[k]) < 4)
                logged(uint8_t(EVT_LEFTFIRST + k - 1), table[k], true);
        auto left = [&](int32_t k) { return table[k] && !isout(table[k]) ? 1 : 0; };
        PBP_SetPriority(PRI_SITUATION);
        PBP_SayRunnersLeft(left(1), left(2), left(3), side, (s.battersthishalf & 0x80) ? 0 : 1, decided ? 1 : 0);
    }
    // The runners put out on the play leave the table once it is booked.
    RUNNER_RemoveOut();
    if (s.outs < 3 && s.contactkind != 0 && !f.forceout && !s.foul) remarkplay(table);

    // The changeremark flag keeps this from being said again after every play while the advice
    // still stands.
    if (!s.changeremark && s.contactkind != 0 && s.outs < 3 && CPUMGR_PitcherChange() && !PLAY_IsGameOver() &&
        Services.inputsidehuman(field)) {
        PBP_SetPriority(PRI_CHANGE);
        PBP_SayPitcherChange(0);
        s.changeremark = 1;
    }

    if (s.outs < 3 && s.contactkind != 0 && !decided) {
        if (s.foul) {
            PLAY_CallReaction();
        } else {
            // Rebuilt so that the onbase calls below see where the runners stand now.
            RUNNER_BuildTable();
            PBP_SetPriority(PRI_SITUATION);
            PBP_SayOutsAndRunners(s.outs, onbase(1), onbase(2), onbase(3));
            if (s.runscored && s.inning > 1) {
                PBP_SetPriority(PRI_SCORE);
                PBP_SayScore(s.runs[0], s.runs[1]);
            }
        }
    }
    if (s.outs < 3 && s.atbatover && !s.strikeout && !decided) Services.statlineshowondeck(role(a.ondeck));

    // Cleared last, because the remarks above use it to tell a batted ball from a pitch that was
    // not hit.
    s.contactkind = 0;
    PLAY_Go(PS_NEXTPITCH);
}
