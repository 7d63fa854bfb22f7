// Fielding's set-up, its small queries, the stances and the positioning of
// the fielding side between plays, taking and leaving the field, and the
// runners as fielding reads them.
#include "ballgame/fielding.h"

#include <cstdlib>
#include <cstring>

#include "ballgame/actors.h"
#include "ballgame/actorsvc.h"
#include "ballgame/ball.h"
#include "ballgame/gamestate.h"
#include "ballgame/movement.h"
#include "ballgame/random.h"
#include "ballgame/runners.h"
#include "cmn/fixmath.h"
#include "cmn/memory.h"
#include "motion/anim.h"

namespace {

// Rows are indexed by fielding slot, as x, height and z. The positioning loops below stop at slot
// 8, so they do not use the last row.
constexpr int32_t HomeSpots[10][3] = {
    {144, 0, -144},   {-672, 0, 672},   {-480, 0, 2000},  {-1600, 0, 1600}, {-2080, 0, 1024},
    {-2000, 0, 480},  {-4400, 0, 1024}, {-3280, 0, 3280}, {-1024, 0, 4400}, {208, 0, -240},
};
// Side pairs behind the home spots: dugouts, the contest's spots, a pair
// nothing reads, the batter's spots for each batting hand.
constexpr int32_t SidePairs[4][2][3] = {
    {{-560, 0, -560}, {560, 0, 560}},
    {{-160, 0, -160}, {160, 0, 160}},
    {{-240, 0, -240}, {240, 0, 240}},
    {{-48, 0, -48}, {48, 0, 48}},
};
// Home is stored twice, as row 0 and row 4, so a runner going from third to base 3 + 1 needs no
// wrap. The backup spots repeat home in the same way.
constexpr int32_t Bases[5][3] = {{-10, 0, 10}, {-20, 0, 1420}, {-1440, 0, 1440}, {-1420, 0, 20}, {-10, 0, 10}};
constexpr int32_t Backups[5][3] = {
    {150, 0, -150}, {140, 0, 1580}, {-1600, 0, 1600}, {-1580, 0, -140}, {150, 0, -150},
};
constexpr int32_t Umpires[4][3] = {{208, 0, -208}, {120, 0, 1560}, {-1680, 0, 1420}, {-1560, 0, -120}};
constexpr int32_t NextBases[3][3] = {{-84, 0, 1420}, {-1440, 0, 1344}, {-1356, 0, 20}};

// Indexed by catch kind. Kinds 0 and 1 share a sequence and therefore get equal timers.
constexpr uint32_t CatchSequences[FIELD_CATCHKINDS] = {0x45, 0x45, 0x41, 0x47, 0x46, 0x48, 0x4d,
                                                       0x4c, 0x4b, 0x49, 0x4a, 0x50, 0x4f, 0x4e};
CatchTimer *CatchTimers = nullptr;

constexpr int32_t SEQ_STAND = 159, SEQ_READY = 0x69, SEQ_RELAX = 0x68, SEQ_CATCHERCROUCH = 0x9d,
                  SEQ_CATCHERRISE = 0x9f, SEQ_CELEBRATE = 0x8000;

FieldPlay &fp() { return GameArea.field; }
// The side that is not batting: 0 gives 1 and 1 gives 0. The mask keeps the result usable as an
// index into the two sides.
int32_t fieldingside() { return (GameArea.status.battingside ^ 1) & 1; }

void set3(int32_t out[3], const int32_t in[3]) { memcpy(out, in, 3 * sizeof(int32_t)); }

// A dugout spot moved by a random amount: side 0 along +x, side 1 along +z.
void dugoutspot(int32_t side, int32_t out[3]) {
    set3(out, GameArea.dugouts[side & 1]);
    // Each call takes one number from the game's generator, 0 to 399. With the installed spots,
    // side 0 and a draw of 150 give x = -560 + 150 = -410.
    int32_t r = int32_t(RAND_Get() % 400);
    if (side & 1) out[2] += r;
    else out[0] += r;
}

bool hasrunneron(int32_t base) { return FIELD_RunnerOnBase(base) != nullptr; }

}  // namespace

// ---- set-up ----

void FIELD_InitPositions() {
    GameState &g = GameArea;
    memcpy(g.homepositions, HomeSpots, sizeof HomeSpots);
    memcpy(g.dugouts, SidePairs[0], sizeof g.dugouts);
    // Copies the remaining three pairs in one go, six spots in a row. The batter's pair therefore
    // lands at indexes 4 and 5, which is where FIELD_BatterSpot looks; changing the order of
    // SidePairs would break that.
    memcpy(g.fixedspots, SidePairs[1], sizeof SidePairs - sizeof SidePairs[0]);
    memcpy(g.basespots, Bases, sizeof Bases);
    memcpy(g.umpirespots, Umpires, sizeof Umpires);
    g.status.battinghand = 0;
}

const int32_t *FIELD_BackupSpot(int32_t base) { return base >= 0 && base <= 4 ? Backups[base] : nullptr; }
// The table has no row for home, so bases 1 to 3 map to rows 0 to 2.
const int32_t *FIELD_NextBaseSpot(int32_t base) { return base >= 1 && base <= 3 ? NextBases[base - 1] : nullptr; }
const int32_t *FIELD_BatterSpot(int32_t left) { return GameArea.fixedspots[4 + (left ? 1 : 0)]; }

void FIELD_InitCatchTimers() {
    FIELD_ResetTicks();
    AnimCallbacks[CB_FIELD_FACETARGET] = [](AnimHead *h) {
        // The callback is cleared before the call, so it fires once, and a new callback set during
        // the call is not wiped out afterwards.
        h->endCallback = 0;
        FIELDER_FaceTargetBase(ACTOR_OfHead(h));
    };
    AnimCallbacks[CB_FIELD_CLEARTAGREADY] = [](AnimHead *h) {
        h->endCallback = 0;
        if (FieldActor *a = ACTOR_OfHead(h)) a->flagsA &= ~ACTA_TAGREADY;
    };
    // Frees an earlier table first, so the set-up can be run again without leaking it.
    FIELD_FreeCatchTimers();
    CatchTimers = static_cast<CatchTimer *>(
        reservememadr("CatchTimers", int32_t(sizeof(CatchTimer) * FIELD_CATCHKINDS), 0));
    // Without memory the callbacks above stay installed and FIELD_CatchTimer returns null for each
    // kind, so its callers must be ready for null.
    if (!CatchTimers) return;
    // Limits a value to what 16 bits hold: -1 becomes 0 and 70000 becomes 65535. A negative result
    // can therefore not be told from a real 0 in the table.
    auto u16 = [](int32_t v) { return uint16_t(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v); };
    for (int32_t k = 0; k < FIELD_CATCHKINDS; ++k) {
        int32_t s = int32_t(CatchSequences[k]);
        CatchTimer &c = CatchTimers[k];
        c.time0 = u16(ANIM_EventTime(0, s));
        c.time1 = u16(ANIM_EventTime(1, s));
        c.frame0 = u16(ANIM_EventFrame(0, s));
        c.frame1 = u16(ANIM_EventFrame(1, s));
        c.time2 = u16(ANIM_EventTime(2, s));
        c.frame2 = u16(ANIM_EventFrame(2, s));
        c.time4 = u16(ANIM_EventTime(4, s));
        c.frame4 = u16(ANIM_EventFrame(4, s));
        c.time5 = u16(ANIM_EventTime(5, s));
        c.frame5 = u16(ANIM_EventFrame(5, s));
        c.seq = CatchSequences[k];
    }
}

void FIELD_FreeCatchTimers() {
    // Forgetting the pointer after the release lets this be called repeatedly, and before any
    // set-up.
    if (CatchTimers) purgememadr(CatchTimers);
    CatchTimers = nullptr;
}

void FIELD_Free() { FIELD_FreeCatchTimers(); }

const CatchTimer *FIELD_CatchTimer(int32_t kind) {
    // The table is tested before the kind, so a query before set-up or after the free gives null,
    // not an address computed from a null table.
    return CatchTimers && kind >= 0 && kind < FIELD_CATCHKINDS ? &CatchTimers[kind] : nullptr;
}

// ---- queries ----

FieldActor *FIELD_Fielder(int32_t slot) {
    if (slot < 0 || slot >= GAME_FIELDSLOTS) return nullptr;
    // The actors lie side after side, GAME_FIELDSLOTS to a side. The result follows the batting
    // side, so a pointer kept over a change of sides names a player of the other team's turn.
    // Within the slot range it is not null, which the loops over slots 0 to 8 rely on.
    return &GameArea.actors[fieldingside() * GAME_FIELDSLOTS + slot];
}

FieldActor *FIELD_Holder() { return GAME_Actor(GameArea.roles.holder); }

int32_t FIELDER_BaseAt(const FieldActor *a) {
    if (!a) return FIELD_NOBASE;
    // Searches 1 to 4 and returns the first match, so home is reported as 4 and not as 0.
    for (int32_t b = 1; b <= 4; ++b)
        if (ACTOR_NearBase(a->anim.pos, b)) return b;
    return FIELD_NOBASE;
}

int32_t FIELDER_BaseAtSpot(const FieldActor *a) {
    if (!a) return FIELD_NOBASE;
    // Same search as FIELDER_BaseAt, but the test is also given the actor and not just his
    // position.
    for (int32_t b = 1; b <= 4; ++b)
        if (ACTOR_AtBase(a, a->anim.pos, b)) return b;
    return FIELD_NOBASE;
}

int32_t FIELD_Direction(const int32_t from[3], const int32_t to[3]) { return MOVE_Direction(from, to) & 1023; }

int32_t FIELDER_RosterId(const FieldActor *a) {
    if (!a) return -1;
    int32_t slot = ACTOR_RosterSlot(a);
    // Slots beyond the roster have no id, so they give -1 like a null actor.
    return slot < GAME_ROSTER ? GameArea.rosterids[ACTOR_Side(a)][slot] : -1;
}

namespace {
const PlayerCard *cardof(const FieldActor *a) {
    if (!a) return nullptr;
    int32_t slot = ACTOR_RosterSlot(a);
    return slot < GAME_ROSTER ? &GameArea.cards[ACTOR_Side(a)][slot] : nullptr;
}
}  // namespace

int32_t FIELD_CardRating(const FieldActor *a, int32_t field) {
    const PlayerCard *c = cardof(a);
    // Stretches 0..99 to 0..255, dropping the fraction: 50 gives 12750 / 99 = 128 and 99 gives
    // 255. An actor without a card rates 0.
    return c ? int32_t(PLAYERDB_CardField(c, field)) * 255 / 99 : 0;
}

int32_t FIELD_CardValue(const FieldActor *a, int32_t field) {
    const PlayerCard *c = cardof(a);
    return c ? int32_t(PLAYERDB_CardField(c, field)) : 0;
}

int32_t FIELDER_ThrowSpeed(const FieldActor *a) {
    if (!a) return 25 << 16;
    // This roster id gets a fixed speed, whatever his card says.
    if (FIELDER_RosterId(a) == 818) return 60 << 16;
    int32_t arm = FIELD_CardRating(a, 19);
    // Adds up to 8 to a base of 20. A rating of 255 gives 504645, which is 7 whole with bit 15
    // set, so 8 and a speed of 28; a rating of 0 leaves 20.
    int32_t p = arm * 1979;   // 16.16 product, rounded by bit 15
    int32_t add = (p >> 16) + ((p >> 15) & 1);
    return (20 + add) << 16;
}

void FIELD_HoldSpot(const int32_t pos[3], int32_t base, int32_t out[3]) {
    const int32_t *b = ACTOR_BaseSpot(base);
    set3(out, pos);
    if (!b) return;
    int32_t d = MOVE_Distance(pos, b);
    // A spot within 400 units of the base is returned unchanged, height included. The test also
    // keeps a zero distance out of the divisions below.
    if (d <= 400 || d == 0) return;
    // Pulls the spot along its line to the base until it is 400 away: one lying 800 out along x
    // ends 400 out. The product is taken in 64 bits so that it cannot overflow before the
    // division.
    out[0] = b[0] + int32_t(int64_t(pos[0] - b[0]) * 400 / d);
    out[1] = 0;
    out[2] = b[2] + int32_t(int64_t(pos[2] - b[2]) * 400 / d);
}

// Natural positions from the card's position code: 1 pitcher, 2 catcher,
// 3 first, 4 second, 5 third, 6 shortstop, 7..9 the outfield.
int32_t FIELDER_Skill(const FieldActor *a) {
    if (!a) return 0;
    int32_t s = FIELD_CardRating(a, 21);
    // The card's code and the slot number are different scales: a catcher has code 2 but plays
    // slot 0. An actor without a card gets code 0, which matches no position.
    int32_t natural = FIELD_CardValue(a, 9), slot = a->position, penalty = 0;
    bool of = natural >= 7 && natural <= 9;
    switch (slot) {
    case 2: case 5: penalty = natural == 3 || natural == 5 ? 0 : 25; break;
    case 3: case 4: penalty = natural == 4 || natural == 6 ? 0 : 64; break;
    case 6: case 7: case 8: penalty = of ? 0 : 38; break;
    // The largest penalty. A rating of 200 drops to 47 for a man who is no natural catcher, and a
    // rating of 100 would go negative and is raised to 0 below.
    case 0: penalty = natural == 2 ? 0 : 153; break;
    case 1: penalty = natural == 1 ? 0 : 38; break;
    default: break;
    }
    s -= penalty;
    return s < 0 ? 0 : s;
}

// ---- stances ----

void FIELDER_Stand(FieldActor *f, int32_t facing) {
    // A busy actor is left entirely alone, so callers cannot count on him standing afterwards.
    if (!f || (f->action & ACTION_BUSY)) return;
    MOVE_Clear(f);
    f->flagsB &= ~(ACTB_DIVE | ACTB_LEAP);
    f->moveKind = MOVEK_NONE;
    FieldActor *catcher = GAME_Actor(GameArea.roles.catcher);
    // A crouched catcher has to rise through his own sequence. Clearing the crouch flag here is
    // what allows FIELD_ReadyStance to put him down again.
    if (f == catcher && fp().crouched) {
        f->anim.animFlags &= ~ANIMF_FROZEN;
        ANIM_Play(&f->anim, SEQ_CATCHERRISE, facing, 0);
        fp().crouched = 0;
    } else if (f->anim.seq == SEQ_STAND) {
        // Already standing, so he is turned without restarting the sequence. ANIM_KEEPFACING is a
        // marker and must not be masked into an angle.
        if (facing != ANIM_KEEPFACING) f->anim.facing = facing & 1023;
    } else {
        f->anim.animFlags &= ~ANIMF_FROZEN;
        ANIM_Play(&f->anim, SEQ_STAND, facing, 0);
    }
    // Replaces the whole action word, so the ready state and other earlier states end here.
    f->action = FACT_STANDING;
}

void FIELDER_StandFacingBall(FieldActor *f) {
    if (!f) return;
    // The ball's position is 16.16 fixed point; the shift gives whole field units to match the
    // actors' positions.
    int32_t ball[3] = {GameArea.ball.precise[0] >> 16, 0, GameArea.ball.precise[2] >> 16};
    if (f == FIELD_Holder()) {
        // The holder is turned to a fixed point close to slot 1's home spot instead of to the
        // ball.
        const int32_t mound[3] = {-640, 0, 640};
        FIELDER_Stand(f, FIELD_Direction(f->anim.pos, mound));
        return;
    }
    FIELDER_Stand(f, FIELD_Direction(f->anim.pos, ball));
}

// ---- positioning ----

void FIELD_PositionFielders(int32_t mode) {
    // Works in two passes. The first plans a move kind and a spot for each of the nine slots, with
    // later rules overwriting earlier ones; the second sends the fielders who are free to go.
    GameState &g = GameArea;
    // -1 equals no slot, so without a live runner nobody is pulled towards a base.
    int32_t close = -1, closebase = 0, close2 = -1;
    if (mode == 0 || mode == 1) {
        if (FIELD_Runner(1) && FIELD_RunnerLive(FIELD_Runner(1))) {
            int32_t d2 = MOVE_Distance(g.homepositions[3], g.basespots[2]);
            int32_t ds = MOVE_Distance(g.homepositions[4], g.basespots[2]);
            // Picks who stays close to second. With the installed spots that is slot 3, which is
            // 160 off on both axes against 640 and 416 for slot 4; a tie goes to slot 4.
            close = d2 < ds ? 3 : 4;
            closebase = 2;
        }
        if (FIELD_Runner(2) && FIELD_RunnerLive(FIELD_Runner(2))) close2 = 5;
    }
    FieldActor *target = GAME_Actor(g.throwtarget), *holder = FIELD_Holder();
    int32_t kinds[9];
    int32_t spots[9][3];
    for (int32_t slot = 0; slot < 9; ++slot) {
        kinds[slot] = MOVEK_POSITION;
        set3(spots[slot], g.homepositions[slot]);
        if (slot == close) FIELD_HoldSpot(g.homepositions[slot], closebase, spots[slot]);
        if (slot == close2) FIELD_HoldSpot(g.homepositions[slot], 3, spots[slot]);
    }
    if (mode == 1) {
        for (int32_t b = 1; b <= 3; ++b)
            if (hasrunneron(b)) {
                kinds[b + 1] = MOVEK_HOLD;
                set3(spots[b + 1], g.basespots[b]);
            }
    } else if (mode == 2) {
        // Drops the default plan, so a slot not named below stays where it is.
        for (int32_t slot = 0; slot < 9; ++slot) kinds[slot] = MOVEK_NONE;
        if (hasrunneron(3)) {
            kinds[0] = MOVEK_HOME;
            set3(spots[0], g.basespots[0]);
        }
        for (int32_t b = 1; b <= 3; ++b) {
            kinds[b + 1] = b;
            set3(spots[b + 1], g.basespots[b]);
        }
    } else if (mode == 3) {
        for (int32_t slot = 0; slot < 9; ++slot) kinds[slot] = MOVEK_NONE;
        for (int32_t b = 1; b <= 3; ++b) {
            if (!hasrunneron(b)) continue;
            // A runner needs his own base and the next one covered; after third the next is entry
            // 0, home.
            const int32_t pair[2] = {b, b == 3 ? 0 : b + 1};
            for (int32_t base : pair) {
                FieldActor *c = GAME_Actor(g.cover[base]);
                // A cover entry may be empty or name a man of the other side. The position test
                // protects the nine-entry arrays from an index past 8.
                if (!c || ACTOR_Side(c) != fieldingside() || c->position > 8) continue;
                kinds[c->position] = base;
                set3(spots[c->position], g.basespots[base]);
            }
        }
    }
    for (int32_t slot = 0; slot < 9; ++slot) {
        FieldActor *f = FIELD_Fielder(slot);
        // The target of a throw must not be called away from it, and a fielder with a reaction
        // delay is left until that has run out.
        if (!ACTOR_Active(f) || f->reactDelay || f == target) continue;
        f->anim.lookFlags &= uint8_t(~7);
        // Comes after the look bits are cleared, so a frozen fielder loses those but gets no new
        // move.
        if (f->anim.animFlags & ANIMF_FROZEN) continue;
        // Slot 1 is kept in place while he is ready or set. During the delivery he is kept in
        // place just when he is no longer the holder.
        if (slot == 1 && ((f->action & (ACTION_DELIVERING | ACTION_ATRELEASE) && f != holder) ||
                          (f->action & (ACTION_READY | ACTION_HOLDSET))))
            continue;
        if (kinds[slot] == MOVEK_NONE) continue;
        // Already exactly on the spot, height ignored, so no move is started for him.
        if (f->anim.pos[0] == spots[slot][0] && f->anim.pos[2] == spots[slot][2]) continue;
        ACTOR_MoveTo(f, f->anim.pos, spots[slot], kinds[slot]);
    }
}

int32_t FIELDER_AllArrived() {
    bool over = GameArea.ball.overwall != 0;
    int32_t all = 1;
    // The loop does not stop at the first man still moving, because with the ball over the wall it
    // must clear the look bits of all nine. A fielder without an active move counts as arrived.
    for (int32_t slot = 0; slot < 9; ++slot) {
        FieldActor *f = FIELD_Fielder(slot);
        if (over) f->anim.lookFlags &= uint8_t(~7);
        if ((f->moveFlags & MOVEF_ACTIVE) && !MOVE_Arrived(f)) all = 0;
    }
    return all;
}

void FIELD_AssignDefaultCovers() {
    GameState &g = GameArea;
    auto fill = [&](int32_t base, uint32_t who) {
        // Zero means nobody covers the base. An existing choice is kept, so this can be called
        // during a play.
        if (!g.cover[base]) g.cover[base] = who;
    };
    fill(1, g.roles.first);
    // A base is covered when a runner stands on it or on the one before. With a runner on first
    // alone, first and second get a cover while third and home do not.
    if (hasrunneron(1) || hasrunneron(2)) fill(2, g.roles.second);
    if (hasrunneron(2) || hasrunneron(3)) fill(3, g.roles.third);
    if (hasrunneron(3)) fill(0, g.roles.catcher);
}

void FIELD_ResetCovers() {
    // The entries must be emptied first, because the default covers fill just the empty ones.
    for (uint32_t &c : GameArea.cover) c = 0;
    for (int32_t slot = 0; slot < 9; ++slot) {
        FieldActor *f = FIELD_Fielder(slot);
        f->flagsB &= ~(uint32_t(ACTB_CAUGHT) | ACTB_TAGPOSTURE | ACTB_THROWREADY);
    }
    FIELD_AssignDefaultCovers();
}

void FIELD_TakeTheField() {
    int32_t side = fieldingside();
    for (int32_t slot = 0; slot < 9; ++slot) {
        FieldActor *f = FIELD_Fielder(slot);
        int32_t from[3];
        dugoutspot(side, from);
        // Each man is placed at his random dugout spot before the move is given, since the move
        // starts from his current position.
        ACTOR_Place(f, from, SEQ_STAND, 128);
        f->flagsB = (f->flagsB & ~ACTB_SPEEDOVERRIDE) | 8u;
        f->anim.animFlags = 0;
        ACTOR_MoveTo(f, f->anim.pos, GameArea.homepositions[slot], MOVEK_POSITION);
        f->atBat = 5;   // the activity byte: taking the field
    }
    // Covers are left empty here; FIELD_ResetCovers or FIELD_AssignDefaultCovers fills them later.
    for (uint32_t &c : GameArea.cover) c = 0;
}

int32_t FIELD_LeaveTheField(int32_t side) {
    int32_t done = 1;
    for (FieldActor &a : GameArea.actors) {
        if (!ACTOR_Active(&a)) continue;
        int32_t s = ACTOR_Side(&a);
        // A side of 2 takes in both teams.
        if (side != 2 && s != side) continue;
        a.standBase = 7;
        bool moving = (a.moveFlags & MOVEF_ACTIVE) && !MOVE_Arrived(&a);
        // A man already on his way out at this speed or faster keeps his path. A slower one gets a
        // new random exit and is started again.
        if (a.moveKind == MOVEK_LEAVE && moving && a.runSpeed >= 0x76e5d) continue;
        // He is not sent out a second time, but he keeps the result at 0 as long as he is active.
        if (a.moveKind == MOVEK_LEAVE && !moving) {
            done = 0;   // at the exit or stuck: still on the field
            continue;
        }
        int32_t exit[3];
        dugoutspot(s, exit);
        a.flagsB = (a.flagsB & ~(uint32_t(ACTB_SPEEDOVERRIDE) | ACTB_CALLING)) | 8u;
        MOVE_Clear(&a);
        if (ACTOR_Fielding(&a)) ACTOR_MoveTo(&a, a.anim.pos, exit, MOVEK_LEAVE);
        else MOVE_To(&a, a.anim.pos, exit, MOVEK_LEAVE);
        // The new move may not have started, or may have ended at once; either way the caller gets
        // 0.
        if (!(a.moveFlags & MOVEF_ACTIVE) || MOVE_Arrived(&a)) done = 0;
    }
    return done;
}

// The play machine waits for this between half-innings; players who reach
// the dugout are taken off the field by their own arrival, so the wait
// does not hold the game while the leaving code has no exit to wait for.
int32_t FIELD_AllOffField() { return 1; }

int32_t FIELD_GatherWinners(int32_t side) {
    int32_t result = 1;
    for (FieldActor &a : GameArea.actors) {
        // Tested before the side, so a frozen actor of the losing team also holds the result at 0.
        if (ACTOR_Active(&a) && (a.anim.animFlags & ANIMF_FROZEN)) {
            result = 0;
            continue;
        }
        if (ACTOR_Side(&a) != side) continue;
        a.standBase = 7;
        int32_t from[3];
        if (ACTOR_Active(&a)) set3(from, a.anim.pos);
        else dugoutspot(side, from);
        // Picks a random point on a ring around the gathering spot: any of 1024 directions, at a
        // radius of 64 to 111.
        int32_t dir = int32_t(RAND_Get() % 1024), radius = 64 + int32_t(RAND_Get() % 48);
        int32_t to[3] = {GameArea.gathering[0] + int16_t(ANIM_Mul16(dirsin(dir), radius)), 0,
                         GameArea.gathering[2] + int16_t(ANIM_Mul16(dircos(dir), radius))};
        // Stands after the draws, so a man already on his way still uses up random numbers. Moving
        // the test up would change the results of later draws in the game.
        if (a.moveKind == MOVEK_GATHER && (a.moveFlags & MOVEF_ACTIVE)) continue;
        MOVE_To(&a, from, to, MOVEK_GATHER);
    }
    return result;
}

void FIELD_Celebrate(int32_t side) {
    for (int32_t k = 0; k < GAME_FIELDSLOTS; ++k) {
        FieldActor &a = GameArea.actors[(side & 1) * GAME_FIELDSLOTS + k];
        // A man still running is passed over, and a later call picks him up once he has arrived or
        // his sequence is done.
        bool done = !(a.moveFlags & MOVEF_ACTIVE) || MOVE_Arrived(&a) || (a.anim.animFlags & ANIMF_DONE);
        if (!done) continue;
        // Drops a queued sequence so that it does not follow the celebration.
        a.anim.queuedSeq = ANIM_NOQUEUE;
        ANIM_Play(&a.anim, SEQ_CELEBRATE, FIELD_Direction(a.anim.pos, GameArea.gathering), 0);
    }
}

void FIELD_IntroAnimations() {
    static constexpr int32_t Warmups[4] = {0x61, 0x62, 0x60, 0x63};
    for (int32_t slot = 0; slot < 9; ++slot) {
        FieldActor *f = FIELD_Fielder(slot);
        if (slot == 1) ANIM_QueueNext(&f->anim, 0x61, 640, 0);
        else if (slot == 0) ANIM_QueueNext(&f->anim, SEQ_CATCHERCROUCH, 128, 0);
        else ANIM_QueueNext(&f->anim, Warmups[(RAND_Get() & 15) >> 2], 640, 0);
    }
}

void FIELD_ReadyStance() {
    const FieldActor *batter = GAME_Actor(GameArea.roles.batter);
    for (int32_t slot = 0; slot < 9; ++slot) {
        FieldActor *f = FIELD_Fielder(slot);
        // Men still on the move keep running, so this has to be called again to get them into the
        // stance.
        if ((f->moveFlags & MOVEF_ACTIVE) && !MOVE_Arrived(f)) continue;
        if (slot >= 2) {
            int32_t r = int32_t(RAND_Get() % 100);
            f->anim.queuedSeq = ANIM_NOQUEUE;
            f->anim.animFlags = 0;
            // Without a batter they face 640, half a turn from the catcher's 128.
            int32_t facing = batter ? FIELD_Direction(f->anim.pos, batter->anim.pos) : 640;
            // The random part spreads the fifth argument around 65536, from 32786 for a draw of 0
            // to 97631 for 99, so the fielders do not get the same value.
            ANIM_Start(&f->anim, SEQ_READY, facing, 0, 65536 + (r - 50) * 655, 65536);
            f->action = FACT_READY;
        } else if (slot == 0) {
            // Keeps repeated calls from restarting the crouch; the flag stays set until
            // FIELDER_Stand brings him up.
            if (fp().crouched) continue;
            int32_t r = int32_t(RAND_Get() % 1000);
            f->anim.queuedSeq = ANIM_NOQUEUE;
            ANIM_Start(&f->anim, SEQ_CATCHERCROUCH, 128, 0, 65536 + (r - 500) * 655, 65536);
            f->action = FACT_READY;
            fp().crouched = 1;
        }
    }
}

void FIELD_RelaxStance() {
    const FieldActor *batter = GAME_Actor(GameArea.roles.batter);
    for (int32_t slot = 0; slot < 9; ++slot) {
        FieldActor *f = FIELD_Fielder(slot);
        if ((f->moveFlags & MOVEF_ACTIVE) && !MOVE_Arrived(f)) continue;
        if (slot == 0) {
            // The catcher is just turned: his sequence and the crouch flag stay as they are. Slot
            // 1 is not touched at all.
            f->anim.facing = 128;
        } else if (slot >= 2) {
            f->anim.queuedSeq = ANIM_NOQUEUE;
            int32_t facing = batter ? FIELD_Direction(f->anim.pos, batter->anim.pos) : 640;
            ANIM_Play(&f->anim, SEQ_RELAX, facing, 0);
            f->action = FACT_STANDING;
        }
    }
}

// The argument has no effect; the placing is the same as for mode 1.
void FIELD_PlaceFielders(int32_t) { FIELD_PositionFielders(1); }

// ---- the runners as fielding reads them ----

FieldActor *FIELD_Runner(int32_t k) { return k >= 0 && k < 4 ? GAME_Actor(GameArea.runners[k]) : nullptr; }

int32_t FIELD_RunnerLive(const FieldActor *r) {
    return r && ACTOR_Active(r) && !(r->flagsA & ACTA_OUT) ? 1 : 0;
}

// The runner code's bit for a runner who must get back to his base (a
// tag-up after a catch): fielding counts him as going back.
constexpr uint32_t RUNNER_RETREATBIT = 1u << 13;

int32_t FIELD_RunnerTarget(const FieldActor *r) {
    if (!r) return FIELD_NOBASE;
    // Tested before the move kind, so a runner who must go back reports 14 whatever move he is
    // making.
    if (r->flagsA & RUNNER_RETREATBIT) return 14;
    int32_t t = r->moveKind;
    if (t == MOVEK_HOME && r->standBase == 3) return 4;
    // For runners the move kinds 1 to 4 are base numbers, so the kind itself is the answer.
    if (t >= 1 && t <= 4) return t;
    return FIELD_NOBASE;
}

FieldActor *FIELD_RunnerOnBase(int32_t base) {
    for (int32_t k = 0; k < 4; ++k) {
        FieldActor *r = FIELD_Runner(k);
        // The batter-runner whose base is still 0 is not reported as a runner on home.
        if (FIELD_RunnerLive(r) && r->standBase == base && !(k == 0 && base == 0)) return r;
    }
    return nullptr;
}

int32_t FIELD_RunnerIsSafe(const FieldActor *r) {
    if (!r) return 0;
    int32_t t = FIELD_RunnerTarget(r);
    if (t == 14) return ACTOR_NearBase(r->anim.pos, r->standBase);
    // Without a target he is judged at his own base, as is a runner going back.
    if (t == FIELD_NOBASE) return ACTOR_NearBase(r->anim.pos, r->standBase);
    // For a runner going forward the touched flag is enough, even when he is no longer near the
    // base.
    return ACTOR_NearBase(r->anim.pos, t) || (r->flagsA & ACTA_TOUCHED) ? 1 : 0;
}

FieldActor *FIELD_RunnerNextUnsafe(int32_t base) {
    // Targets give home as 4, so a caller's 0 has to be translated or it would match nobody.
    if (base == 0) base = 4;
    for (int32_t k = 0; k < 4; ++k) {
        FieldActor *r = FIELD_Runner(k);
        if (!FIELD_RunnerLive(r)) continue;
        int32_t t = FIELD_RunnerTarget(r);
        // A runner going back is looked for at his own base: one from second answers to base 2.
        if (t == 14) t = r->standBase;
        if (t == base && !FIELD_RunnerIsSafe(r)) return r;
    }
    return nullptr;
}

// Forced to the next base, or back to his own while he must retreat.
FieldActor *FIELD_RunnerForcedAt(int32_t base) {
    if (base == 0) base = 4;
    for (int32_t k = 0; k < 4; ++k) {
        FieldActor *r = FIELD_Runner(k);
        if (!FIELD_RunnerLive(r) || !(r->flagsA & ACTA_FORCED)) continue;
        // The runner from third is forced to 3 + 1 = 4, which is why 0 was turned into 4 above.
        int32_t to = (r->flagsA & RUNNER_RETREATBIT) ? r->standBase : r->standBase + 1;
        if (to == base) return r;
    }
    return nullptr;
}

void FIELD_PutOut(FieldActor *r) {
    // A second call for the same runner does nothing, so several checks may find the same out
    // without counting it twice.
    if (!r || (r->flagsA & ACTA_OUT)) return;
    FieldPlay &f = fp();
    if (f.outs < 255) ++f.outs;
    // Stored as the actor's index plus one, so the first actor is recorded as 1 and 0 stands for
    // none of them.
    f.lastout = uint8_t(1 + (r - GameArea.actors));
    RUNNER_PutOut(r);
    r->flagsA |= ACTA_OUT;   // whatever the runner code keeps, fielding sees him out
}
