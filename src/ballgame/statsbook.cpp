// The pitchers of record, save chances, the decisions at the end of a game,
// pitching changes and the bullpen list (gamestats.h). Everything lives in
// the state area, so a restored game carries on with the same pitchers of
// record.
#include <cstddef>
#include <cstring>

#include "ballgame/actors.h"
#include "ballgame/actorsvc.h"
#include "ballgame/batting.h"
#include "ballgame/gamestate.h"
#include "ballgame/gamestats.h"
#include "ballgame/movement.h"
#include "ballgame/playratings.h"
#include "data/playerdb.h"
#include "motion/anim.h"

namespace {

constexpr int32_t FIELD_POSITION = 9;      // card field: 1 a pitcher
// What a tied score takes away from every pitcher. STATSFLAG_NODECISION is not among them and
// survives a tie.
constexpr uint32_t TIE_CLEARS = STATSFLAG_AHEAD | STATSFLAG_SHORTSAVE | STATSFLAG_LONGSAVE;
constexpr int32_t LONG_SAVE_OUTS = 9, SHORT_SAVE_OUTS = 3;
constexpr int32_t LONG_SAVE_RATE = 0x28000;   // 2.5 runs an out, 16.16

GameState &g() { return GameArea; }
GameStatus &st() { return GameArea.status; }

bool goodside(int32_t side) { return side == 0 || side == 1; }
// The slot must lie within both the array and the side's actual player count. The side is tested
// first because it indexes playercount.
bool inroster(int32_t side, int32_t slot) {
    return goodside(side) && slot >= 0 && slot < GAME_ROSTER && slot < st().playercount[side];
}
// Each side owns a run of GAME_FIELDSLOTS actors, and entry 1 of the run is its pitcher.
FieldActor *mound(int32_t side) { return &g().actors[(side & 1) * GAME_FIELDSLOTS + 1]; }

bool ispitcher(int32_t side, int32_t slot) {
    return inroster(side, slot) && PLAYERDB_CardField(&g().cards[side][slot], FIELD_POSITION) == 1;
}

// A pitcher's slot in the side's pitching blocks; -1 for anyone else (the
// map holds a slot for every roster entry, 0 for those who do not pitch).
int32_t pitcherindex(int32_t side, int32_t slot) {
    if (!ispitcher(side, slot)) return -1;
    int32_t p = st().pitchermap[side][slot];
    return p < GAME_PITCHERS ? p : -1;
}

// Points into the state area, so writes through it are saved with the game. Null for anyone who is
// not a pitcher, which callers must test.
uint32_t *flagword(int32_t side, int32_t slot) {
    int32_t p = pitcherindex(side, slot);
    return p < 0 ? nullptr : &g().saveflags[side][p];
}

PitchingCard *pitchcard(int32_t side, int32_t slot) {
    int32_t p = pitcherindex(side, slot);
    return p < 0 ? nullptr : &g().pitchingcards[side][p];
}

GamePitchingSlot *pitchingblock(int32_t side, int32_t slot) {
    int32_t p = pitcherindex(side, slot);
    return p < 0 ? nullptr : &g().pitching[side][p];
}

// A statistic booked on the pitcher's block directly (no actor needed).
void bookpitching(int32_t side, int32_t slot, int32_t index) {
    if (GamePitchingSlot *b = pitchingblock(side, slot)) STATS_AddPitching(nullptr, b, index);
}

// Statistics from 41 up are read from the pitching total row, lower ones from the row of totals
// against batters: 48 uses the first, 14 the second.
int32_t pitchingstat(int32_t side, int32_t slot, int32_t index) {
    uint32_t row = index >= 41 ? SPLIT_PITCHTOTAL : SPLIT_AGAINSTTOTAL;
    return STATS_GameStat(side, slot, GAMEREC_GAME, index, row);
}
int32_t battingstat(int32_t side, int32_t slot, int32_t index) {
    return STATS_GameStat(side, slot, GAMEREC_GAME, index, SPLIT_BATTOTAL);
}

// Negative when the side trails: with runs 5 and 3, side 0 gets 2 and side 1 gets -2.
int32_t lead(int32_t side) { return st().runs[side & 1] - st().runs[(side & 1) ^ 1]; }

// Runners on first, second and third now (a pitcher comes in between
// pitches, when the runner table holds them on their bases).
int32_t runnersonbase() {
    int32_t n = 0;
    for (int32_t k = 1; k <= 3; ++k) {
        const FieldActor *r = GAME_Actor(g().runners[k]);
        n += r && !(r->flagsA & ACTA_OUT) && r->standBase >= 1 && r->standBase <= 3;
    }
    return n;
}

// Replaces the five-bit level and the warming bit together and keeps the other bits of role.
void setwarm(PitchingCard *c, int32_t level, bool warming) {
    c->role = (c->role & ~(PITCHCARD_WARMMASK | PITCHCARD_WARMING)) | uint32_t(level & 0x1F) << PITCHCARD_WARMSHIFT |
              (warming ? PITCHCARD_WARMING : 0u);
}

}  // namespace

// Clears both sides first, then enters the two starters. The order matters because the clearing
// sets every pitcher's warm level to 0, and the starters are raised to 7 afterwards.
void STATS_ResetGame() {
    GameStatus &s = st();
    EnergyFraction = 0;
    for (int32_t side = 0; side < GAME_SIDES; ++side) {
        s.bullpen[side][0] = s.bullpen[side][1] = BULLPEN_EMPTY;
        for (int32_t slot = 0; slot < GAME_ROSTER; ++slot)
            if (ispitcher(side, slot))
                if (PitchingCard *c = pitchcard(side, slot)) setwarm(c, 0, false);
    }
    // A new game starts with no pitcher of record, no decision and no remark.
    for (int32_t side = 0; side < GAME_SIDES; ++side) {
        s.potentialwinner[side] = s.potentialloser[side] = STATS_NOSLOT;
        s.savebyte[side] = 0;
    }
    s.savepitcher = STATS_NOSLOT;
    s.decision[0] = s.decision[2] = STATS_NOSLOT;
    // Neither side number, so STATS_WinningSide answers -1 until a decision is booked.
    s.decision[1] = 0xFF;
    s.changeremark = 0;
    for (int32_t side = 0; side < GAME_SIDES; ++side) {
        FieldActor *p = mound(side);
        int32_t slot = ACTOR_RosterSlot(p);
        if (!ispitcher(side, slot)) continue;
        s.startpitcher[side] = uint8_t(slot);
        s.currentpitcher[side] = int8_t(slot);
        STATS_AddPitching(p, nullptr, 0);
        STATS_AddPitching(p, nullptr, 45);
        if (PitchingCard *c = pitchcard(side, slot)) {
            setwarm(c, 7, false);
            c->flags &= ~3u;
        }
    }
}

// Moves the pitchers of record when the lead changes. A tie, or a call without a loser, wipes them
// for both sides. Otherwise only a batting side leading by exactly one counts: going from 3-3 to
// 4-3 names its own pitcher potential winner and the given slot potential loser, while 5-3 leaves
// both as they are.
void STATS_TrackLead(int32_t loser) {
    GameState &a = g();
    GameStatus &s = a.status;
    if (s.runs[0] == s.runs[1] || loser == STATS_NOSLOT) {
        for (int32_t side = 0; side < GAME_SIDES; ++side) s.potentialwinner[side] = s.potentialloser[side] = STATS_NOSLOT;
        s.savepitcher = STATS_NOSLOT;
        for (auto &side : a.saveflags)
            for (uint32_t &w : side) w &= ~TIE_CLEARS;
        return;
    }
    int32_t bat = s.battingside & 1;
    if (lead(bat) != 1) return;
    s.potentialwinner[bat] = uint8_t(ACTOR_RosterSlot(mound(bat)));
    s.potentialloser[bat ^ 1] = uint8_t(loser);
}

// Records the situation a pitcher enters with; nothing is marked unless his side leads. In the
// field, runners on base shorten the lead: 3 ahead with one on gives 2, a short save; 4 ahead with
// two on also gives 2, but the full lead is over 3, so a long save. Three ahead with the bases
// empty gives neither.
void STATS_MarkSaveChance(int32_t side, int32_t slot) {
    uint32_t *flags = flagword(side, slot);
    if (!flags || lead(side) <= 0) return;
    *flags |= STATSFLAG_AHEAD;
    int32_t l = lead(side);
    if ((st().battingside & 1) != side) l -= runnersonbase();
    // The tying run on base, at bat or on deck.
    if (l - 2 <= 0) *flags |= lead(side) <= 3 ? STATSFLAG_SHORTSAVE : STATSFLAG_LONGSAVE;
}

// Decides whether a pitcher marked as ahead has earned his place as save pitcher. He needs one out
// at least, three for a short save, or nine at no more than the allowed rate for a long one.
void STATS_CheckSaveCandidate(int32_t side, int32_t slot) {
    uint32_t *flags = flagword(side, slot);
    if (!flags || !(*flags & STATSFLAG_AHEAD)) return;
    int32_t outs = pitchingstat(side, slot, 48);
    bool stays = outs >= 1;
    if (*flags & STATSFLAG_SHORTSAVE) stays = stays && outs >= SHORT_SAVE_OUTS;
    else if (*flags & STATSFLAG_LONGSAVE)
        stays = stays && outs >= LONG_SAVE_OUTS && STATS_FormatRate(pitchingstat(side, slot, 49), outs, nullptr) <= LONG_SAVE_RATE;
    // Losing this flag also takes him out of the candidates in STATS_ReliefWinner.
    if (!stays) *flags &= ~STATSFLAG_AHEAD;
    else st().savepitcher = uint8_t(slot);
}

// Statistic 43 needs an untouched chance and a winner other than the current pitcher; 44 needs a
// chance that was lost. With -1 as winner only 44 can be booked.
void STATS_BookSave(int32_t side, int32_t winner) {
    if (!goodside(side)) return;
    int32_t current = st().currentpitcher[side];
    uint8_t b = st().savebyte[side];
    if (b == STATSSAVE_CHANCE && winner >= 0 && current != winner) bookpitching(side, current, 43);
    else if (b == (STATSSAVE_CHANCE | STATSSAVE_LOST)) bookpitching(side, current, 44);
}

void STATS_CompleteGame(int32_t side) {
    if (!goodside(side)) return;
    const GameStatus &s = st();
    // The two fields differ in signedness, so the starter's slot is cast before comparing.
    if (s.currentpitcher[side] != int8_t(s.startpitcher[side])) return;
    bookpitching(side, s.startpitcher[side], 46);
    if (s.runs[side ^ 1] == 0) bookpitching(side, s.startpitcher[side], 47);
}

// A weighted score that only has to be above zero. With 6 in statistic 48, 3 in 14, 1 in 49, 2 in
// 6 and no batting, it is 6 + 3 - 4 - 4 = 1.
int32_t STATS_ReliefValue(int32_t side, int32_t slot) {
    return pitchingstat(side, slot, 48) + pitchingstat(side, slot, 14) + battingstat(side, slot, 21) +
           battingstat(side, slot, 22) - 4 * pitchingstat(side, slot, 49) - 2 * pitchingstat(side, slot, 6);
}

// Falls back to the starter when no reliever qualifies. The values are tested against zero but not
// compared with each other, so the last qualifying slot stands.
int32_t STATS_ReliefWinner(int32_t side) {
    side &= 1;
    int32_t chosen = st().startpitcher[side];
    for (int32_t slot = 0; slot < GAME_ROSTER; ++slot) {
        const uint32_t *flags = flagword(side, slot);
        if (!ispitcher(side, slot) || !flags || !(*flags & STATSFLAG_AHEAD)) continue;
        if (STATS_ReliefValue(side, slot) > 0) chosen = slot;
    }
    return chosen;
}

// Settles the game for winning side w. Complete games are booked before the tie test, so a tied
// game still counts them, and the save candidate is checked before a winner is sought because that
// check can clear the flag STATS_ReliefWinner looks for.
void STATS_BookDecisions(int32_t w) {
    GameStatus &s = st();
    w &= 1;
    int32_t l = w ^ 1;
    STATS_CompleteGame(0);
    STATS_CompleteGame(1);
    // A game called at the tie limit has no winner and no loser.
    if (s.runs[0] == s.runs[1]) return;
    STATS_CheckSaveCandidate(w, s.currentpitcher[w]);
    int32_t winner = s.potentialwinner[w];
    if (winner == STATS_NOSLOT || !ispitcher(w, winner)) winner = s.currentpitcher[w];
    // A starter with too few outs gives up the win. The division truncates: at inning 9 the limit
    // is 27 / 2 = 13, so 13 outs lose it and 14 keep it. Below inning 4 the test does not apply.
    if (winner == s.startpitcher[w] && pitchingstat(w, winner, 48) <= 3 * s.inning / 2 && s.inning >= 4) {
        if (uint32_t *f = flagword(w, winner)) *f |= STATSFLAG_NODECISION;
        winner = STATS_ReliefWinner(w);
    }
    int32_t loser = s.potentialloser[l];
    if (loser != STATS_NOSLOT && !inroster(l, loser)) loser = STATS_NOSLOT;
    s.decision[0] = uint8_t(winner);
    s.decision[1] = uint8_t(w);
    s.decision[2] = uint8_t(loser);
    // Each decision enters the starter's split row by its own side's pitcher.
    STATS_EvalStarterSplit(l);
    bookpitching(w, winner, 41);
    STATS_EvalStarterSplit(w);
    if (loser != STATS_NOSLOT) bookpitching(l, loser, 42);
    STATS_BookSave(w, winner);
    // The losing side has no winner to pass, so only a lost chance can be booked here.
    STATS_BookSave(l, -1);
    if (s.savepitcher != STATS_NOSLOT && s.savepitcher != winner)
        if (uint32_t *f = flagword(w, s.savepitcher)) *f |= STATSFLAG_NODECISION;
}

int32_t STATS_WinningPitcher() { return st().decision[0]; }
int32_t STATS_LosingPitcher() { return st().decision[2]; }
int32_t STATS_WinningSide() { return st().decision[1] <= 1 ? st().decision[1] : -1; }

// Books a change of pitcher for the actor, whether he takes over in the field or his side is
// batting. The new slot has to be set first, since the later steps read it back from the actor.
void STATS_PitchingChange(FieldActor *a) {
    if (!a) return;
    GameState &area = g();
    GameStatus &s = area.status;
    int32_t side = ACTOR_Side(a);
    // A pitcher coming in for the side in the field was recorded in his
    // alignment word; he takes the place now.
    if (side != (s.battingside & 1)) {
        int32_t slot = a->alignment & 0x1F;
        if (inroster(side, slot) && slot != ACTOR_RosterSlot(a)) {
            ACTOR_SetSideSlot(a, side, slot);
            // The card is kept as a byte offset from the start of GameState, not as a pointer.
            // Cards are laid out side by side, so side 1, slot 3 is card GAME_ROSTER + 3.
            a->card = uint32_t(offsetof(GameState, cards) + (size_t(side) * GAME_ROSTER + size_t(slot)) * sizeof(PlayerCard));
            ACTOR_SetReachBits(a);
        }
    }
    if (s.runstate == 1) STATS_CountAppearance(a);
    s.nextpitch = 0;
    s.pitchcount[side] = 0;
    s.hitsallowed[side] = 0;
    if (GAME_Actor(area.roles.pitcher) == a) {
        s.halfstartruns = uint8_t(s.runs[s.battingside & 1]);
        s.halfhits = 0;
    }
    int32_t incoming = ACTOR_RosterSlot(a);
    // These two calls judge the outgoing pitcher, so they must run before currentpitcher and
    // savebyte are overwritten below.
    STATS_BookSave(side, -1);
    STATS_CheckSaveCandidate(side, s.currentpitcher[side]);
    STATS_MarkSaveChance(side, incoming);
    s.currentpitcher[side] = int8_t(incoming);
    s.newpitcher = 1;
    s.pitchingchange = 1;
    STATS_AddPitching(a, nullptr, 0);
    s.savebyte[side] = 0;
    int32_t d = lead(side);
    if (d > 0) {
        int32_t i = s.inning, n = s.innings;
        int32_t runners = 0;
        for (int32_t k = 1; k <= 3; ++k) runners += GAME_Actor(area.runners[k]) != nullptr;
        // Three ways to a save chance, given a lead. A lead of 4 with two runners passes as tying,
        // since 4 <= 2 + 2. With innings at 9, long_ holds for inning 5 or less, and for 6 only
        // with nobody out.
        bool late = d <= 3 && (i < n || s.outs == 0);
        bool tying = d <= runners + 2;
        bool long_ = i + 3 < n || (i + 3 == n && s.outs == 0);
        if (late || tying || long_) s.savebyte[side] = STATSSAVE_CHANCE;
    }
}

void STATS_PitcherToMound(FieldActor *a) {
    if (!a) return;
    MOVE_To(a, a->anim.pos, g().homepositions[1], 16);
    BATTING_BatterUp();
    BATTING_BatterArrived();
}

// Starts the first of two walks: the kind 15 used here and the 16 of STATS_PitcherToMound are what
// STATS_ReliefArrive tells apart.
void STATS_PitcherToDugout(FieldActor *a) {
    if (!a) return;
    MOVE_To(a, a->anim.pos, g().dugouts[ACTOR_Side(a)], 15);
    a->action = 0x4000000;
}

// Runs at the end of each walk. After the first, the change is booked before he sets off for the
// mound, so he walks out as the new pitcher. After the second he is put exactly on the mound
// position and nextpitch, zeroed by the change, is set to 12.
void STATS_ReliefArrive(FieldActor *a) {
    if (!a) return;
    if (a->moveKind == 15) {
        STATS_PitchingChange(a);
        ANIM_LoadMatchup(1);
        STATS_PitcherToMound(a);
    } else if (a->moveKind == 16) {
        memcpy(a->anim.pos, g().homepositions[1], sizeof a->anim.pos);
        a->action = 0x200;
        st().nextpitch = 12;
        a->moveKind = MOVEK_POSITION;
    }
}

// Mode 0 stops warming, 1 starts it and 2 toggles. Returns 1 when carried out and 0 when refused,
// as for the man on the mound or anyone who is not a pitcher.
int32_t STATS_SetWarming(int32_t mode, int32_t side, int32_t slot) {
    if (mode < 0 || mode > 2 || !goodside(side) || slot < 0 || slot >= GAME_ROSTER) return 0;
    if (slot == ACTOR_RosterSlot(mound(side))) return 0;
    PitchingCard *card = pitchcard(side, slot);
    if (!card) return 0;
    if (mode == 2) mode = (card->role & PITCHCARD_WARMING) ? 0 : 1;
    uint8_t *list = st().bullpen[side];
    if (mode == 1) {
        int32_t warming = 0;
        for (int32_t s = 0; s < GAME_ROSTER; ++s) {
            const PitchingCard *c = pitchcard(side, s);
            // Pitchers who have already appeared do not use up one of the two warming places.
            if (ispitcher(side, s) && c && !STATS_HasAppeared(side, s) && (c->role & PITCHCARD_WARMING)) ++warming;
        }
        if (warming >= 2) return 0;
        // A pitcher met in the list first is not entered again; otherwise he takes the first empty
        // place.
        for (int32_t k = 0; k < 2; ++k) {
            if (list[k] == slot) break;
            if (list[k] == BULLPEN_EMPTY) {
                list[k] = uint8_t(slot);
                break;
            }
        }
        card->role |= PITCHCARD_WARMING;
    } else {
        for (int32_t k = 0; k < 2; ++k)
            if (list[k] == slot) {
                list[k] = BULLPEN_EMPTY;
                break;
            }
        // Only the warming bit goes; the warm level he has reached stays in role.
        card->role &= ~PITCHCARD_WARMING;
    }
    return 1;
}
