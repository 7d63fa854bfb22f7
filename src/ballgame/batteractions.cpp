// The batter's actions from the walk to the plate until he runs or is out:
// each starts one motion and names the callback that chains the next when
// it ends, so an at-bat plays as coming up, the set-up, stepping out or
// waiting, the ready stance at the release, the swing or the bunt, the
// reaction to the pitch, and back to the set-up.
#include <cstring>

#include "ballgame/actions.h"
#include "ballgame/actors.h"
#include "ballgame/actorsvc.h"
#include "ballgame/atbat.h"
#include "ballgame/batting.h"
#include "ballgame/gamestate.h"
#include "ballgame/movement.h"
#include "ballgame/random.h"
#include "ballgame/runners.h"
#include "ballgame/services.h"
#include "audio/gamesound.h"
#include "data/playerdb.h"
#include "motion/anim.h"

namespace {

// The ready stance of each stance index (bank 2); the set-up, recovery and
// wait sequences lie just below and above it.
constexpr uint16_t StanceReady[13] = {0x202F, 0x2006, 0x200C, 0x2012, 0x2001, 0x2035, 0x200C,
                                      0x202A, 0x201E, 0x2001, 0x2018, 0x2024, 0x203B};
// Offsets from the ready stance for ready, set-up, recovery and wait. Stance 1 has its ready
// motion at 0x2006, so its set-up is 0x2005, its recovery 0x2007 and its wait 0x2008.
constexpr int16_t StanceRow[4] = {0, -1, 1, 2};
// Three draws for each stance; a repeated entry makes that motion likelier, as 0x2032 comes up on
// two of the three for stance 0.
constexpr uint16_t StepOut[13][3] = {
    {0x2032, 0x2033, 0x2032}, {0x200A, 0x2009, 0x200A}, {0x200F, 0x200F, 0x200F}, {0x2015, 0x2015, 0x2016},
    {0x2004, 0x2004, 0x2004}, {0x2038, 0x2039, 0x2039}, {0x200F, 0x2010, 0x2010}, {0x202D, 0x202D, 0x202D},
    {0x2021, 0x2022, 0x2021}, {0x2003, 0x2003, 0x2003}, {0x201B, 0x201C, 0x201C}, {0x2027, 0x2028, 0x2028},
    {0x203E, 0x203E, 0x203E},
};
// Main-bank swings and follow-throughs by height low, middle, high.
constexpr uint8_t NormalSwing[3] = {11, 8, 6}, PowerSwing[3] = {5, 3, 0};
constexpr uint8_t NormalFollow[3] = {12, 9, 7}, PowerFollow[3] = {4, 2, 1};
constexpr int32_t SEQ_SQUARE = 15, SEQ_HOLDBUNT = 13, SEQ_PULLBACK = 14, SEQ_REACT = 0x23, SEQ_TAKE = 0x24,
                  SEQ_FLINCH = 0x10, SEQ_WALKIN = 0x26;
constexpr int32_t LOOK_BALL = 12;

FieldActor *batter() { return GAME_Actor(GameArea.roles.batter); }
GameStatus &st() { return GameArea.status; }
SwingState &sw() { return GameArea.timing.swing; }

// The stance comes from the player's card, so it is held to the 13 rows of the tables here.
int32_t stanceindex() { return sw().stance > 12 ? 12 : sw().stance; }
// A height outside 0..2 counts as the middle one.
int32_t height() { return sw().height > 2 ? 1 : sw().height; }

// Starts a motion on the batter (a frozen one too: each action decides for
// itself) and names what runs when it ends; a motion the set lacks leaves
// him where he is, so no chain can run away.
bool play(FieldActor *b, int32_t seq, int32_t facing, uint32_t then, bool noloop = false) {
    b->anim.animFlags &= ~ANIMF_FROZEN;
    if (!ANIM_Play(&b->anim, seq, facing, 0)) return false;
    // This has to follow ANIM_Play, which starts the motion. Without the loop flag the motion
    // reaches an end, and the callback gets its turn.
    if (noloop) b->anim.animFlags &= ~ANIMF_LOOP;
    if (then) ANIM_SetCallback(&b->anim, then, 0);
    return true;
}
void lookoff(FieldActor *b) { b->anim.lookFlags &= uint8_t(~7); }

// A callback may fire on an actor who is no longer the batter; he gets null here, and the
// callbacks then leave him alone.
FieldActor *of(AnimHead *h) {
    FieldActor *a = ACTOR_OfHead(h);
    return a && a == batter() ? a : nullptr;
}

// ---- the callbacks ----

void backtostance(AnimHead *h) {
    // The end of a follow-through or a reaction is also where a strikeout recorded in the meantime
    // takes effect: the batter is put out instead of setting up again.
    FieldActor *b = of(h);
    if (!b) return;
    if (st().strikeout) RUNNER_PutOut(b);
    else BATTING_SetAction(7);
}

void waitended(AnimHead *h) {
    FieldActor *b = of(h);
    if (!b) return;
    if (st().strikeout) {
        RUNNER_PutOut(b);
        return;
    }
    // Cleared before the new wait starts, so that if the wait motion is missing this callback does
    // not stay on the old one. Otherwise action 13 names it again, and the waiting repeats until
    // something else takes over.
    h->endCallback = 0;
    BATTING_SetAction(13);
}

void stepoutchoice(AnimHead *h) {
    FieldActor *b = of(h);
    if (!b) return;
    const GameStatus &s = st();
    int32_t out;
    // Bit 0 of atBat marks that he has already stepped out, and BATTING_BatterArrived clears it.
    // So he steps out once at most in an at-bat: surely on a 0-0 count, later on a random draw,
    // and not at all in the contest.
    if (b->atBat & 1) out = 0;
    else if (s.strikes == 0 && s.balls == 0) out = 1;
    else out = RAND_Get() < 0x3332 ? 1 : 0;
    if (s.contest || !out) {
        BATTING_SetAction(13);
        return;
    }
    int32_t seq = StepOut[stanceindex()][RAND_Get() % 3];
    b->atBat |= 1;
    if (play(b, seq, ANIM_KEEPFACING, CB_BAT_WAITENDED, true)) b->action = BAT_STEPPINGOUT;
    else BATTING_SetAction(13);
}

void recovery(AnimHead *h) {
    FieldActor *b = of(h);
    if (!b) return;
    BATTING_SetAction(9);
    // If the recovery motion could not start, the finished one before it is still there with its
    // done flag set, and no callback is hung on it.
    if (!(b->anim.animFlags & ANIMF_DONE)) ANIM_SetCallback(&b->anim, CB_BAT_WAITENDED, 0);
}

void buntended(AnimHead *h) {
    FieldActor *b = of(h);
    if (!b) return;
    h->endCallback = 0;
    const GameState &g = GameArea;
    // With no contact he goes on holding the bunt, coming back here at the end of each hold, until
    // the ball is no longer active and the catcher has it; then he pulls the bat back.
    if (b->action & BAT_CONTACT) ACTION_BatterRunStart(h);
    else if (g.ball.active || g.roles.holder != g.roles.catcher) BATTING_SetAction(2);
    else BATTING_SetAction(3);
}

void pullbackended(AnimHead *h) {
    FieldActor *b = of(h);
    if (!b) return;
    h->endCallback = 0;
    // Contact made during the pull-back still sends him running; the freeze put on by action 3 has
    // to come off first.
    if (b->action & BAT_CONTACT) {
        b->anim.animFlags &= ~ANIMF_FROZEN;
        ACTION_BatterRunStart(h);
    } else {
        recovery(h);
    }
}

void swingended(AnimHead *h) {
    FieldActor *b = of(h);
    if (!b) return;
    if (b->action & BAT_CONTACT) {
        // swingTimers holds the record's index plus one, so one comes off here. The run starts at
        // the record's f11, or at 0 when there is no record.
        const SwingTimer *r = BATTING_SwingTimerRecord(int32_t(b->swingTimers) - 1);
        ANIM_SetCallback(h, CB_BATTERRUNSTART, r ? r->f11 : 0);
        h->animFlags &= ~ANIMF_FROZEN;
        return;
    }
    if (BATTING_StruckOut()) {
        h->endCallback = 0;
        BATTING_SetAction(16);
        return;
    }
    // A swing without contact that is not the last strike plays the follow-through for the same
    // kind and height as the swing, then returns him to the set-up.
    int32_t seq = sw().kind == 2 ? PowerFollow[height()] : NormalFollow[height()];
    if (play(b, seq, BATTING_StanceFacing(), CB_BAT_BACKTOSTANCE)) b->action = BAT_CHECKED;
}

}  // namespace

// Motions are given callback codes, not functions, so this table has to be filled before any
// action here starts a motion that names one.
void BATTING_InstallCallbacks() {
    AnimCallbacks[CB_BAT_BACKTOSTANCE] = backtostance;
    AnimCallbacks[CB_BAT_STEPOUTCHOICE] = stepoutchoice;
    AnimCallbacks[CB_BAT_WAITENDED] = waitended;
    AnimCallbacks[CB_BAT_RECOVERY] = recovery;
    AnimCallbacks[CB_BAT_BUNT] = buntended;
    AnimCallbacks[CB_BAT_PULLBACK] = pullbackended;
    AnimCallbacks[CB_BAT_SWINGENDED] = swingended;
}

int32_t BATTING_StanceSeq(int32_t row) {
    if (row < 0 || row > 3) row = 0;
    return StanceReady[stanceindex()] + StanceRow[row];
}

// The mask wraps the angle to a turn of 1024 steps, of which 0x80 is an eighth.
int32_t BATTING_StanceFacing() { return (0x80 + sw().stanceangle) & 1023; }

// Starts the numbered action on the current batter, and does nothing when there is none. Some
// cases refuse to start from the wrong state, so a caller cannot take the action as begun.
void BATTING_SetAction(int32_t kind) {
    FieldActor *b = batter();
    if (!b) return;
    SwingState &w = sw();
    int32_t facing = BATTING_StanceFacing();
    switch (kind) {
    case 0:
        // A batter showing bunt keeps it; the ready stance would wipe out his bunt state.
        if (b->action & (BAT_SQUARING | BAT_HOLDBUNT | BAT_PULLBACK)) return;
        Services.trailstop();
        ANIM_SetLook(b, LOOK_BALL);
        play(b, BATTING_StanceSeq(0), facing, 0);
        b->action = BAT_READY;
        break;
    case 1:
        play(b, SEQ_SQUARE, facing, CB_BAT_BUNT);
        // The freeze goes on after play(), which takes it off.
        b->anim.animFlags |= ANIMF_FROZEN;
        b->swingTimers = 1 + SWING_BUNTRECORD;
        ANIM_SetLook(b, LOOK_BALL);
        b->action = BAT_SQUARING;
        break;
    case 2:
        play(b, SEQ_HOLDBUNT, facing, CB_BAT_BUNT, true);
        ANIM_SetLook(b, LOOK_BALL);
        b->action = BAT_HOLDBUNT;
        break;
    case 3: {
        bool holding = (b->action & BAT_HOLDBUNT) != 0;
        bool squared = (b->action & BAT_SQUARING) && (b->anim.animFlags & ANIMF_DONE);
        // The bat comes back from a held bunt or from a finished squaring. While he is still
        // squaring the request is dropped, and the end of that motion decides in buntended.
        if (!holding && !squared) return;
        if (squared) lookoff(b);
        play(b, SEQ_PULLBACK, facing, CB_BAT_PULLBACK);
        b->anim.animFlags |= ANIMF_FROZEN;
        w.kind = w.started = 0;
        if (holding) ANIM_SetLook(b, LOOK_BALL);
        b->action = BAT_PULLBACK;
        break;
    }
    case 4: {
        // The height is settled first because the choice of motion on the next line reads it.
        BATTING_SwingHeight();
        int32_t seq = w.kind == 2 ? PowerSwing[height()] : NormalSwing[height()];
        play(b, seq, facing, CB_BAT_SWINGENDED);
        b->swingTimers = uint32_t(1 + BATTING_SwingRecord(w.kind));
        b->action = BAT_SWINGING;
        Services.trailstart();
        break;
    }
    case 7:
        // Several paths ask for the set-up, and a second request must not start it over.
        if (b->action & BAT_SETUP) return;
        Services.trailstop();
        lookoff(b);
        play(b, BATTING_StanceSeq(1), facing, CB_BAT_STEPOUTCHOICE, true);
        b->runStart = 0;
        b->action = BAT_SETUP;
        break;
    // Sets neither an action nor a callback; recovery() adds the callback, and the old action
    // stands until the wait begins.
    case 9:
        BATTING_ResetSwing();
        lookoff(b);
        play(b, BATTING_StanceSeq(2), facing, 0, true);
        break;
    case 13:
        Services.trailstop();
        // Set before the motion starts, so that even without a wait motion he counts as waiting
        // and BATTING_BatterReady can let the pitch come.
        b->action = BAT_WAITING;
        play(b, BATTING_StanceSeq(3), facing, CB_BAT_WAITENDED, true);
        BATTING_ResetSwing();
        b->runStart = 0;
        break;
    case 16: {
        Services.replaydircue(0);
        lookoff(b);
        int32_t seq = w.kind == 1 ? 0x9000 + int32_t(RAND_Get() % 4) : 0x3000 + int32_t(RAND_Get() % 3);
        // If the strikeout is not yet recorded, backtostance looks again when the motion ends, so
        // one recorded meanwhile still puts him out.
        play(b, seq, ANIM_KEEPFACING, st().strikeout ? uint32_t(CB_BATTEROUT) : uint32_t(CB_BAT_BACKTOSTANCE));
        b->action = BAT_STRUCKOUT;
        break;
    }
    // Any other number, such as the 8 used by BATTING_SettleAfterPitch, just takes his look off.
    default:
        lookoff(b);
        break;
    }
}

namespace {

// The batter's spot beside the plate for his hand: the field's table when
// it has laid it out, else the stand-in spot a little off the plate.
void boxspot(int32_t hand, int32_t out[3]) {
    const int32_t *spot = GameArea.fixedspots[4 + (hand & 1)];
    if (spot[0] || spot[2]) {
        memcpy(out, spot, 3 * sizeof(int32_t));
        return;
    }
    // 56 units is 3.5 ft along both axes: hand 1 stands at (56, 56) on the first-base side, hand 0
    // at (-56, -56) on the third-base side.
    int32_t d = hand == 1 ? 56 : -56;
    out[0] = d;
    out[1] = 0;
    out[2] = d;
}

// An actor's card is kept as a byte offset into GameState. An offset that does not leave a whole
// card inside the cards array gives null.
const PlayerCard *card(const FieldActor *a) {
    if (!a) return nullptr;
    uint32_t c = a->card;
    if (c < offsetof(GameState, cards) || c + sizeof(PlayerCard) > offsetof(GameState, cards) + sizeof GameArea.cards)
        return nullptr;
    return reinterpret_cast<const PlayerCard *>(reinterpret_cast<const uint8_t *>(&GameArea) + c);
}

}  // namespace

void BATTING_BatterUp() {
    GameState &g = GameArea;
    FieldActor *b = batter();
    if (!b) return;
    SwingState &w = sw();
    const PlayerCard *c = card(b);
    w.stance = uint8_t(c ? PLAYERDB_CardField(c, 29) : 0);
    int32_t hand = c ? int32_t(PLAYERDB_CardField(c, 7)) : 0;
    // A hand of 2 bats opposite the pitcher: 0 against a pitcher whose field 11 is 1, otherwise 1,
    // also when the pitcher has no card.
    if (hand == 2) {
        const PlayerCard *pc = card(GAME_Actor(g.roles.pitcher));
        hand = pc && PLAYERDB_CardField(pc, 11) == 1 ? 0 : 1;
    }
    hand = hand == 1 ? 1 : 0;
    int32_t spot[3];
    boxspot(hand, spot);
    BATTING_ClearBoxOffset();
    g.status.battinghand = uint8_t(hand);
    w.order = w.orderkind = w.hitandrun = 0;
    w.stanceangle = 0;
    b->action = BAT_COMINGUP;
    b->runStart = 0;
    // Old movement, flags and callbacks go before he is placed, so that nothing left from his last
    // action fires during the walk.
    MOVE_Reset(b);
    b->anim.endCallback = 0;
    b->anim.animFlags = 0;
    b->arriveCallback = 0;
    ACTOR_Place(b, spot, SEQ_WALKIN, 0x80);
    ANIM_QueueNext(&b->anim, ANIM_NOQUEUE, ANIM_KEEPFACING, ANIM_QUEUEBASE);
    b->standBase = b->moveKind = 0;
    b->anim.poseDirty = 1;
}

int32_t BATTING_BatterArrived() {
    FieldActor *b = batter();
    // Acts once per walk: the set-up replaces the coming-up action, so a repeated call changes
    // nothing.
    if (b && (b->action & BAT_COMINGUP)) {
        backtostance(&b->anim);
        b->atBat &= uint8_t(~1);
    }
    return 1;
}

// Tells whether the pitch may come: he must have arrived and not be stepping out, and then either
// his motion has ended or he is in a bunt or wait action.
int32_t BATTING_BatterReady() {
    const FieldActor *b = batter();
    if (!b || !MOVE_Arrived(b) || (b->action & BAT_STEPPINGOUT)) return 0;
    return (b->anim.animFlags & ANIMF_DONE) || (b->action & (BAT_SQUARING | BAT_HOLDBUNT | BAT_PULLBACK | BAT_WAITING))
               ? 1
               : 0;
}

// Unlike BATTING_BatterReady, this accepts a step-out whose motion has ended, but not a squaring
// or pull-back still playing.
int32_t BATTING_InPlace() {
    const FieldActor *b = batter();
    if (!b || !MOVE_Arrived(b)) return 0;
    return (b->action & (BAT_WAITING | BAT_HOLDBUNT)) || (b->anim.animFlags & ANIMF_DONE) ? 1 : 0;
}

void BATTING_PitchReaction() {
    FieldActor *b = batter();
    if (!b) return;
    lookoff(b);
    if (!(b->action & BAT_READY)) return;
    // Cells 0..8 lie in the zone and bring the ordinary reaction; 9 and up lie well outside it,
    // and he takes the pitch.
    if (GameArea.timing.pitchCell > 8) {
        if (play(b, SEQ_TAKE, BATTING_StanceFacing(), CB_BAT_BACKTOSTANCE)) b->action = BAT_TAKING;
    } else {
        if (play(b, SEQ_REACT, BATTING_StanceFacing(), CB_BAT_BACKTOSTANCE)) b->action = BAT_REACTING;
    }
}

// Gives 0 while the batter still needs time and 1 once he can be left, so it is meant to be asked
// again until it gives 1.
int32_t BATTING_SettleAfterPitch() {
    FieldActor *b = batter();
    if (!b || b->moveKind) return 1;
    if (b->action & (BAT_SQUARING | BAT_HOLDBUNT)) BATTING_SetAction(3);
    if (b->action & BAT_READY) {
        // The ready stance plays out (it would go round for ever) and the
        // batter sets up again.
        BATTING_SetAction(8);
        b->anim.animFlags &= ~ANIMF_LOOP;
        ANIM_SetCallback(&b->anim, CB_BAT_BACKTOSTANCE, 0);
        return 1;
    }
    if (!(b->action & (BAT_REACTING | BAT_CHECKED))) return 1;
    if (b->anim.animFlags & ANIMF_DONE) {
        BATTING_SetAction(7);
        return 1;
    }
    // A follow-through has to play to its end, while a reaction can be left running once he is in
    // his place.
    if (b->action & BAT_CHECKED) return 0;
    return MOVE_Arrived(b) ? 1 : 0;
}

void BATTING_HitByPitch() {
    GameState &g = GameArea;
    FieldActor *b = batter();
    if (!b) return;
    // A value of 2 is a flinch without a hit: the mark is cleared and he returns to his stance,
    // with no walk to first.
    if (g.timing.pitch.hitbypitch == 2) {
        if (play(b, SEQ_FLINCH, ANIM_KEEPFACING, CB_BAT_BACKTOSTANCE)) b->action = BAT_REACTING;
        g.timing.pitch.hitbypitch = 0;
        return;
    }
    bool right = g.status.battinghand != 1;
    const int16_t *z = g.status.zone;
    int32_t y = BATTING_PlateHeight(), top = z[0], mid = (z[0] + z[1]) / 2 - 4;
    // With a zone from 56 down to 24, mid is 36: for a right-hander a ball at 60 gives 0x14, at 40
    // gives 0x11 and at 30 gives 0x17. A random draw below can replace this choice.
    int32_t seq = y > top ? (right ? 0x14 : 0x13) : y > mid ? (right ? 0x11 : 0x12) : (right ? 0x17 : 0x18);
    if (RAND_Get() < 0x2666) seq = right ? 0x15 : 0x16;
    play(b, seq, ANIM_KEEPFACING, 0);
    b->action = BAT_HIT;
    ACTION_SetFor(b, CB_BATTERTOFIRSTFORCED, 0);
    SOUND_OnSwing();
}

int32_t BATTING_StruckOut() {
    const GameStatus &s = st();
    const FieldActor *b = batter();
    if (s.strikeout) return 1;
    // A third strike counts before the strikeout flag is set, but not until the batter's motion
    // has reached its mark.
    return s.strikes >= 3 && b && (b->motionMarks & MARK_THROWREADY0) ? 1 : 0;
}
