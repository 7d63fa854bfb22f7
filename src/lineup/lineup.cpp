/*
 * Keeps field positions, pitching changes and save bookkeeping for both the live game and the
 * simulator, and makes the computer manager's substitutions in the simulator. The rules are
 * written once, in the LINEUP_World functions, and reach their data through a LineupWorld:
 * LiveLineup or SimLineup. The manager functions pick a bench player from SimArea and bring him in
 * through LINEUP_SimSetPosition, so a new pitcher also passes through the save checks.
 */
#include "lineup/lineup.h"

#include <algorithm>
#include <cstddef>

#include "cmn/random.h"
#include "data/charts.h"
#include "data/nvram.h"
#include "data/roster.h"
#include "league/simstats.h"
#include "league/simtuning.h"
#include "league/season.h"

namespace {

// Default for LINEUP_SideHasController: until another function is set, neither side has a
// controller and the manager acts for both.
int32_t noone(int32_t) { return 0; }

int32_t liveruns(int32_t side) { return GameArea.status.runs[side]; }
int32_t simruns(int32_t side) { return SimArea.runs[side]; }
// Starts at entry 1 so that, as in the simulator's table, index 0 is first base.
const int32_t (*livebases())[3] { return &GameArea.basespots[1]; }
const int32_t (*simbases())[3] { return SimArea.basepositions; }

bool goodside(int32_t side) { return side == 0 || side == 1; }
bool goodslot(int32_t slot) { return slot >= 0 && slot < GAME_ROSTER; }

// Ratings on the cards run 0..99; the play code works in 0..255.
int32_t scaled(uint32_t r) { return int32_t(r * 255 / 99); }
int32_t step(uint32_t r) { return scaled(r) / 32; }

// Only the slot is checked here; the side is used as the actor gives it.
const PlayerCard *cardof(const LineupWorld *w, const FieldActor *a) {
    int32_t side = ACTOR_Side(a), slot = ACTOR_RosterSlot(a);
    return goodslot(slot) ? &w->cards[side][slot] : nullptr;
}

// Save flags are kept by pitcher number, not roster slot. A map value of GAME_PITCHERS or more
// means the player has no entry, and callers must handle the null.
uint32_t *saveflags(LineupWorld *w, int32_t side, int32_t slot) {
    if (!goodside(side) || !goodslot(slot)) return nullptr;
    int32_t p = w->pitchermap[side][slot];
    return p < GAME_PITCHERS ? &w->saveflags[side][p] : nullptr;
}

// Without the designated hitter the last field slot is not in use.
int32_t dhslots() { return GameSetupBlock.dhflag ? GAME_FIELDSLOTS : GAME_FIELDSLOTS - 1; }

}  // namespace

int32_t (*LINEUP_SideHasController)(int32_t side) = noone;

LineupWorld LiveLineup = {
    reinterpret_cast<const uint8_t *>(&GameArea), GameArea.actors, GAME_Actor, GameArea.cards,
    GameArea.pitchingcards, GameArea.status.pitchermap, GameArea.saveflags, &GameArea.status.savepitcher,
    &GameArea.status.pitchingchange, GameArea.status.currentpitcher, liveruns, &GameArea.status.battingside,
    &GameArea.status.runstate, GameArea.runners, livebases, GameArea.battingorder, &LiveStats,
    STATS_CountAppearance,
};

// Has no pitchingchange flag, hence the null check in LINEUP_WorldPitcherChanged.
LineupWorld SimLineup = {
    reinterpret_cast<const uint8_t *>(&SimArea), SimArea.actors, SIM_Actor, SimArea.cards, SimArea.pitchingcards,
    SimArea.pitchermap, SimArea.saveflags, &SimArea.savepitcher, nullptr, SimArea.currentpitcher, simruns,
    &SimArea.battingside, &SimArea.runstate, SimArea.runners, simbases, SimArea.battingorder, &SimStats,
    STATS_SimCountAppearance,
};

// ---- on either area ----

void LINEUP_WorldUpdateActorRating(LineupWorld *w, FieldActor *a) {
    const PlayerCard *card = cardof(w, a);
    // Turns card field 22 round, so a better rating gives a smaller value: 99 gives 7 - 3 = 4, 50
    // gives 7 - 2 = 5 and 0 gives 7. An actor without a card also gets 7.
    uint32_t value = card ? uint32_t(7 - scaled(PLAYERDB_CardField(card, 22)) / 64) & 7 : 7;
    // Only bits 21 to 23 are replaced; the rest of status must survive.
    a->status = (a->status & ~(7u << 21)) | value << 21;
}

int32_t LINEUP_WorldSetPosition(LineupWorld *w, int32_t side, int32_t fieldslot, int32_t rosterslot) {
    if (!goodside(side) || fieldslot < 0 || fieldslot >= GAME_FIELDSLOTS || !goodslot(rosterslot)) return 0;
    FieldActor *a = &w->actors[side * GAME_FIELDSLOTS + fieldslot];
    // Setting the same man again must do nothing, or he would go through the pitching change and
    // appearance steps a second time. The 0 tells the caller that nothing changed.
    if (ACTOR_RosterSlot(a) == rosterslot) return 0;
    ACTOR_SetSideSlot(a, ACTOR_Side(a), rosterslot);
    // Kept as a byte offset from the start of the world's area, not as a pointer, so it has
    // meaning only together with that world's base.
    a->card = uint32_t(reinterpret_cast<const uint8_t *>(&w->cards[ACTOR_Side(a)][rosterslot]) - w->base);
    LINEUP_WorldUpdateActorRating(w, a);
    if (a->position == 1) {
        // A pitching change in the live game under way gets the ball game's
        // whole bookkeeping (saves, pitch count, hits allowed, appearance).
        if (w == &LiveLineup && *w->running == 1) {
            a->alignment = rosterslot;
            STATS_PitchingChange(a);
        } else {
            LINEUP_WorldPitcherChanged(w, a);
        }
    }
    // While no game is running, filling a position does not count as an appearance.
    if (*w->running) w->countappearance(a);
    return 1;
}

void LINEUP_WorldPitcherChanged(LineupWorld *w, FieldActor *pitcher) {
    int32_t side = ACTOR_Side(pitcher), slot = ACTOR_RosterSlot(pitcher);
    // The order matters: the leaving pitcher's save is judged first, while currentpitcher still
    // names him. The actor already carries the new man's slot.
    LINEUP_WorldCheckSave(w, side, w->currentpitcher[side]);
    LINEUP_WorldMarkSaveSituation(w, side, slot);
    w->currentpitcher[side] = int8_t(slot);
    if (w->pitchingchange) *w->pitchingchange = 1;
}

void LINEUP_WorldMarkSaveSituation(LineupWorld *w, int32_t side, int32_t slot) {
    uint32_t *flags = saveflags(w, side, slot);
    if (!flags) return;
    int32_t own = w->runs(side), opp = w->runs(1 - side);
    if (own <= opp) return;
    *flags |= SAVE_CANDIDATE;
    // The lead, less the opponents on base when this side is in the field. At 5-2 with two on, d
    // drops from 3 to 1 and the lead of 3 sets SAVE_SHORT; at 6-2 with two on, d is 2 and the lead
    // of 4 sets SAVE_LONG.
    int32_t d = own - opp;
    if (*w->battingside != side)
        for (int32_t b = 1; b <= 3; ++b) d -= LINEUP_WorldRunnerOnBase(w, b) != nullptr;
    // The tying run neither on base, at bat nor on deck: no save situation.
    if (d - 2 > 0) return;
    *flags |= own > opp + 3 ? SAVE_LONG : SAVE_SHORT;
}

void LINEUP_WorldCheckSave(LineupWorld *w, int32_t side, int32_t slot) {
    uint32_t *flags = saveflags(w, side, slot);
    if (!flags || !(*flags & SAVE_CANDIDATE)) return;
    int32_t outs = STATS_WorldGameStat(w->stats, side, slot, GAMEREC_GAME, 48, SPLIT_PITCHTOTAL);
    int32_t earned = STATS_WorldGameStat(w->stats, side, slot, GAMEREC_GAME, 49, SPLIT_PITCHTOTAL);
    int32_t rate = STATS_FormatRate(earned, outs, nullptr);
    // A candidate needs at least one out, three with SAVE_SHORT, or nine and a rate within the
    // limit with SAVE_LONG. Two outs under SAVE_SHORT therefore lose him the flag.
    if (outs < 1 || ((*flags & SAVE_SHORT) && outs < 3) || ((*flags & SAVE_LONG) && (outs < 9 || rate > 0x28000)))
        *flags &= ~SAVE_CANDIDATE;
    // Written only for a pitcher who still qualifies, so a failed check leaves an earlier
    // savepitcher in place.
    if (*flags & SAVE_CANDIDATE) *w->savepitcher = uint8_t(slot);
}

FieldActor *LINEUP_WorldRunnerOnBase(LineupWorld *w, int32_t base) {
    if (base < 1 || base > 3) return nullptr;
    const int32_t *spot = w->bases()[base - 1];
    for (int32_t i = 0; i < 4; ++i) {
        FieldActor *a = w->actor(w->runners[i]);
        // The position must match the base exactly, so a runner who has left the base or is still
        // on his way is not found.
        if (a && a->onbase && a->base == base && a->anim.pos[0] == spot[0] && a->anim.pos[1] == spot[1] && a->anim.pos[2] == spot[2])
            return a;
    }
    return nullptr;
}

// ---- the live game ----

int32_t LINEUP_SetPosition(int32_t side, int32_t fieldslot, int32_t rosterslot) {
    return LINEUP_WorldSetPosition(&LiveLineup, side, fieldslot, rosterslot);
}
void LINEUP_PitcherChanged(FieldActor *pitcher) { LINEUP_WorldPitcherChanged(&LiveLineup, pitcher); }
void LINEUP_CheckSave(int32_t side, int32_t slot) { LINEUP_WorldCheckSave(&LiveLineup, side, slot); }
void LINEUP_MarkSaveSituation(int32_t side, int32_t slot) { LINEUP_WorldMarkSaveSituation(&LiveLineup, side, slot); }
FieldActor *LINEUP_RunnerOnBase(int32_t base) { return LINEUP_WorldRunnerOnBase(&LiveLineup, base); }
void LINEUP_UpdateActorRating(FieldActor *actor) { LINEUP_WorldUpdateActorRating(&LiveLineup, actor); }

void LINEUP_SwapOrder(int32_t side, int32_t x, int32_t y) {
    if (!goodside(side)) return;
    uint8_t *order = GameArea.battingorder[side];
    int32_t ix = -1, iy = -1;
    for (int32_t i = 0; i < dhslots(); ++i) {
        if (order[i] == x) ix = i;
        if (order[i] == y) iy = i;
    }
    // Both players must be in the order; otherwise it is left alone, so nobody can end up in it
    // twice.
    if (ix < 0 || iy < 0) return;
    order[ix] = uint8_t(y);
    order[iy] = uint8_t(x);
}

// ---- the simulator ----

int32_t LINEUP_SimSetPosition(int32_t side, int32_t fieldslot, int32_t rosterslot) {
    return LINEUP_WorldSetPosition(&SimLineup, side, fieldslot, rosterslot);
}
void LINEUP_SimPitcherChanged(FieldActor *pitcher) { LINEUP_WorldPitcherChanged(&SimLineup, pitcher); }
void LINEUP_SimCheckSave(int32_t side, int32_t slot) { LINEUP_WorldCheckSave(&SimLineup, side, slot); }
void LINEUP_SimMarkSaveSituation(int32_t side, int32_t slot) { LINEUP_WorldMarkSaveSituation(&SimLineup, side, slot); }
FieldActor *LINEUP_SimRunnerOnBase(int32_t base) { return LINEUP_WorldRunnerOnBase(&SimLineup, base); }

// Scores a player for position q from the simulator's cards, higher being better; -1 means he
// cannot be used there.
int32_t LINEUP_RatePlayer(int32_t side, int32_t slot, int32_t q) {
    static constexpr uint8_t weights[10][5] = {
        {6, 5, 3, 0, 3}, {2, 2, 2, 0, 1}, {2, 2, 5, 3, 5}, {5, 4, 3, 2, 3}, {3, 1, 5, 3, 5},
        {5, 3, 2, 1, 6}, {3, 3, 2, 2, 1}, {3, 3, 2, 2, 1}, {3, 3, 2, 2, 1}, {0, 0, 0, 0, 0},
    };
    if (!goodside(side) || !goodslot(slot) || q < 0 || q > 9) return -1;
    if (ROSTER_PlayerAt(SimArea.teams[side], slot) == NVRAM_EMPTY) return -1;   // a hole: nobody to play
    const PlayerCard *c = &SimArea.cards[side][slot];
    auto r = [&](int32_t field) { return step(PLAYERDB_CardField(c, field)); };
    int32_t position = int32_t(PLAYERDB_CardField(c, 9));
    // Pitchers are rated only for position 1 and other players only for the rest.
    if ((position == 1) != (q == 1)) return -1;
    // With every rating at level 4 this gives 16 + 8 + 8 + 8 = 40. For q = 6 the weights add 44,
    // and a player whose own position it is gets 50 more, 134 in all.
    int32_t score = 4 * r(15) + 2 * r(16) + 2 * r(17) + 2 * r(22);
    if (position == q) score += 50;
    if (PLAYERDB_CardField(c, 10) == 2) score += 20;
    for (int32_t i = 0; i < 5; ++i) score += r(19 + i) * weights[q][i];
    return score;
}

namespace {

bool ispitcher(int32_t side, int32_t slot) { return PLAYERDB_CardField(&SimArea.cards[side][slot], 9) == 1; }

int32_t rostercount(int32_t side) {
    // The stored count is capped so that loops over it stay inside the card arrays.
    int32_t n = SimArea.playercount[side];
    return n < GAME_ROSTER ? n : GAME_ROSTER;
}

// A roster hole loads as a blank card, which reads as a catcher: never a
// player to bring in.
bool hole(int32_t side, int32_t slot) { return ROSTER_PlayerAt(SimArea.teams[side], slot) == NVRAM_EMPTY; }

// Whether every player of the kind has played already: nobody is left to
// bring in.
bool allappeared(int32_t side, bool pitchers) {
    // Also ends in true when the side has no player of the kind at all.
    for (int32_t s = 0; s < rostercount(side); ++s)
        if (!hole(side, s) && ispitcher(side, s) == pitchers && !STATS_SimHasAppeared(side, s)) return false;
    return true;
}

PitchingCard *pitchingcard(int32_t side, int32_t slot) {
    int32_t p = SimArea.pitchermap[side][slot];
    return p < GAME_PITCHERS ? &SimArea.pitchingcards[side][p] : nullptr;
}

}  // namespace

// Relieves a tired pitcher: sorts the unused relievers into lists by role, takes a man from the
// first list in order that has one, and falls back on the freshest arm.
void LINEUP_ManagerMoves() {
    FieldActor *pitcher = SIM_Actor(SimArea.pitcher);
    if (!pitcher) return;
    int32_t side = ACTOR_Side(pitcher), current = ACTOR_RosterSlot(pitcher);
    if (LINEUP_SideHasController(side) || allappeared(side, true) || !goodslot(current)) return;
    const PitchingCard *tired = pitchingcard(side, current);
    // Tired means energy below half of the scaled field 53: a rating of 50 scales to 128, so he
    // stays while he has 64 or more.
    if (!tired || tired->energy >= scaled(PLAYERDB_PitchCardField(tired, 53)) / 2) return;

    int32_t lists[4][GAME_ROSTER], counts[4] = {};
    // The fallback takes the most energy whatever the role or rest. It stays at current when
    // nobody qualifies, which ends in no change.
    int32_t best = current, bestenergy = 0;
    int32_t team = SimArea.teams[side];
    for (int32_t s = rostercount(side) - 1; s >= 0; --s) {
        // Roster holes need no test of their own here, as a blank card does not read as a pitcher.
        if (!ispitcher(side, s) || STATS_SimHasAppeared(side, s) || ROSTER_SlotInRotation(team, s)) continue;
        const PitchingCard *card = pitchingcard(side, s);
        if (!card) continue;
        if (card->energy > bestenergy) {
            bestenergy = card->energy;
            best = s;
        }
        int32_t role = int32_t(PLAYERDB_PitchCardField(card, 62));
        // One who pitched the day before has not come back to his best yet.
        bool rested = !SimTune->relieverrest || card->energy >= scaled(PLAYERDB_PitchCardField(card, 53));
        if (SimTune->relieverworkload && GameSetupBlock.gametype == GAMETYPE_SEASON) {
            int32_t games = STATS_SimGameStat(side, s, GAMEREC_SEASON, 0, SPLIT_AGAINSTTOTAL);
            int32_t played = SEASON_State()->teams[team].played;
            // Counting at least 10 club games keeps the share from biting early in the season.
            // With a limit of 52, 6 games out of 10 give 600 against 520 and rule him out; 5 give
            // 500 and do not.
            if (100 * games > SimTune->relieverworkload * std::max(played, 10)) rested = false;
        }
        // Roles 1 to 3 go to lists 0 to 2; list 3 is kept for role 0.
        if (role >= 1 && role <= 3 && rested) lists[role - 1][counts[role - 1]++] = s;
        // With rest asked, the long man is the last rested arm before a tired one.
        if (role == 0 && rested && SimTune->relieverrest) lists[3][counts[3]++] = s;
    }
    // Early on the middle relievers come first; from the eighth the closers.
    static constexpr int32_t early[4] = {1, 0, 2, 3}, late[4] = {2, 1, 0, 3};
    const int32_t *order = SimArea.inning < 8 ? early : late;
    int32_t choice = best;
    for (int32_t i = 0; i < 4; ++i) {
        int32_t k = order[i];
        if (counts[k] == 0) continue;
        if (k == 3) {   // of the long men the freshest
            choice = lists[3][0];
            for (int32_t j = 1; j < counts[3]; ++j)
                if (pitchingcard(side, lists[3][j])->energy > pitchingcard(side, choice)->energy) choice = lists[3][j];
            break;
        }
        // The count is not 0 here, as empty lists were skipped, and the unsigned remainder always
        // falls inside the list.
        choice = lists[k][(getrandom() + SimArea.inning) % uint32_t(counts[k])];
        break;
    }
    if (choice == current) return;
    LINEUP_SimSetPosition(side, 1, choice);
    STATS_SimCountAppearance(pitcher);
    SimArea.batting[side][choice].flags |= 1;
}

// Replaces a fielder who is unfit, or now and then one with errors from the sixth inning on, by
// the best-rated unused bench player.
void LINEUP_ManagerSubstitute(FieldActor *actor) {
    if (!actor) return;
    int32_t side = ACTOR_Side(actor), own = ACTOR_RosterSlot(actor);
    if (LINEUP_SideHasController(side) || !goodslot(own)) return;
    // A fit player without errors stays, whoever is left: said first, as it
    // is by far the most common case and needs no look at the bench.
    bool fit = PLAYERDB_CardField(&SimArea.cards[side][own], 25) < 11;
    if (fit && (SimArea.inning < 6 || STATS_SimGameStat(side, own, GAMEREC_GAME, 20, 0) == 0)) return;
    if (allappeared(side, false)) return;
    bool chance = false;
    if (SimArea.inning >= 6) {
        int32_t errors = STATS_SimGameStat(side, own, GAMEREC_GAME, 20, 0);
        // The draw has 15 bits: 0xCCC of 32768 is about 10% for three errors or more, 0x28F about
        // 2% for one or two.
        if (errors >= 3)
            chance = (getrandom() & 0x7FFF) < 0xCCC;
        else if (errors >= 1)
            chance = (getrandom() & 0x7FFF) < 0x28F;
    }
    // An unfit player is replaced whatever the draw said.
    if (PLAYERDB_CardField(&SimArea.cards[side][own], 25) < 11 && !chance) return;
    int32_t best = -1, bestscore = -1000;
    for (int32_t s = 0; s < rostercount(side); ++s) {
        if (s == own || hole(side, s) || STATS_SimHasAppeared(side, s) || ispitcher(side, s)) continue;
        int32_t score = LINEUP_RatePlayer(side, s, actor->position);
        // Strictly greater, so of equal scores the lower roster slot wins.
        if (score > bestscore) {
            bestscore = score;
            best = s;
        }
    }
    // With nobody left on the bench best is still -1, and the player stays in.
    if (best >= 0) LINEUP_SimSetPosition(side, actor->position, best);
}

// Field slot 1 is left out because pitchers are changed by LINEUP_ManagerMoves, under its own
// rules.
void LINEUP_ManagerMovesAll() {
    for (int32_t side = 0; side < GAME_SIDES; ++side)
        for (int32_t slot = 0; slot < dhslots(); ++slot)
            if (slot != 1) LINEUP_ManagerSubstitute(&SimArea.actors[side * GAME_FIELDSLOTS + slot]);
}
