// Defensive alignments and changes in the field. The stored rows and the
// menu owners are status bytes and the spots go into HomePositions, so a
// saved game keeps its alignment.
#include "ballgame/align.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "audio/gamesound.h"
#include "ballgame/actors.h"
#include "ballgame/actorsvc.h"
#include "ballgame/atbat.h"
#include "ballgame/batting.h"
#include "ballgame/fielding.h"
#include "ballgame/gamestate.h"
#include "ballgame/gamestats.h"
#include "ballgame/manager.h"
#include "ballgame/movement.h"
#include "ballgame/playstate.h"
#include "ballgame/runners.h"
#include "ballgame/overlayid.h"
#include "ballgame/services.h"
#include "ballgame/tossedbat.h"
#include "ballgame/tuning.h"
#include "data/nvram.h"
#include "data/playerdb.h"
#include "motion/anim.h"

namespace {

// First baseman, second baseman, shortstop, third baseman (x, z).
constexpr int16_t Infield[ALIGN_INFIELDROWS][4][2] = {
    {{-215, 1718}, {-983, 1964}, {-2016, 1013}, {-1678, 242}},
    {{-576, 1840}, {-1536, 1813}, {-1984, 840}, {-1792, 186}},
    {{-297, 1990}, {-1031, 2097}, {-2100, 1028}, {-2075, 301}},
    {{-241, 1884}, {-944, 2000}, {-1820, 1457}, {-1904, 586}},
    {{-327, 1540}, {-944, 1480}, {-1480, 853}, {-1507, 286}},
    {{-400, 1720}, {-1312, 1786}, {-1895, 995}, {-1696, 349}},
    {{-576, 1720}, {-1408, 1626}, {-1824, 906}, {-1744, 240}},
    {{-480, 1946}, {-1408, 2005}, {-1891, 1350}, {-1905, 473}},
    {{-241, 1907}, {-967, 1955}, {-1777, 1469}, {-1744, 746}},
    {{-341, 1552}, {-981, 1659}, {-1536, 1185}, {-1550, 343}},
    {{-161, 2026}, {-1038, 1872}, {-1863, 853}, {-1934, 156}},
    {{-352, 1720}, {-1440, 1746}, {-1996, 660}, {-2112, 133}},
    {{-190, 2215}, {-1184, 2266}, {-2288, 1146}, {-2204, 204}},
    {{-128, 1920}, {-928, 1920}, {-1616, 1346}, {-1744, 333}},
    {{-134, 1564}, {-839, 1670}, {-1621, 947}, {-1564, 132}},
    {{-252, 965}, {-725, 1635}, {-1664, 640}, {-962, 251}},
    {{-332, 1066}, {-896, 1560}, {-1561, 575}, {-746, 221}},
    {{-320, 1250}, {-736, 1760}, {-1792, 893}, {-1248, 386}},
    {{-224, 742}, {-464, 1586}, {-1568, 1026}, {-1120, 440}},
    {{-224, 597}, {-704, 1346}, {-1328, 733}, {-608, 253}},
    // the batting sides' defaults, as row 0
    {{-215, 1718}, {-983, 1964}, {-2016, 1013}, {-1678, 242}},
    {{-215, 1718}, {-983, 1964}, {-2016, 1013}, {-1678, 242}},
};

// Left, centre and right fielder (x, z), as the model placed them.
constexpr int16_t ModelOutfield[ALIGN_OUTFIELDROWS][3][2] = {
    {{-3938, 1055}, {-3073, 3073}, {-1035, 3863}},
    {{-3898, 687}, {-3326, 2791}, {-1406, 3863}},
    {{-4161, 1115}, {-3269, 3269}, {-1091, 4073}},
    {{-3957, 1440}, {-2775, 3307}, {-673, 3818}},
    {{-3743, 1003}, {-2902, 2902}, {-986, 3679}},
    {{-3717, 656}, {-3141, 2635}, {-1335, 3669}},
    {{-3783, 331}, {-3566, 2497}, {-1773, 3802}},
    {{-4106, 724}, {-3537, 2968}, {-1487, 4086}},
    {{-4440, 1190}, {-3514, 3514}, {-1161, 4336}},
    {{-4196, 1527}, {-2949, 3515}, {-707, 4012}},
    {{-3886, 1812}, {-2467, 3524}, {-326, 3724}},
    {{-3748, 1364}, {-2622, 3125}, {-643, 3648}},
    {{-3464, 928}, {-2657, 2657}, {-915, 3416}},
    {{-3457, 610}, {-2876, 2414}, {-1234, 3391}},
    {{-3451, 1256}, {-2403, 2864}, {-600, 3405}},
    {{-2627, 704}, {-1923, 1923}, {-704, 2627}},
    {{-1962, -284}, {-1749, 1920}, {341, 1813}},
    // the batting sides' defaults, as row 0
    {{-3938, 1055}, {-3073, 3073}, {-1035, 3863}},
    {{-3938, 1055}, {-3073, 3073}, {-1035, 3863}},
};

// The spots played: pushed out from home plate by the tuned depth, short of
// the tuned limit, all but the row the outfielders take once the ball is
// fielded.
struct OutfieldTable {
    // Held in a struct because a function cannot return a bare array; this lets deepened hand back
    // the whole table by value.
    int16_t v[ALIGN_OUTFIELDROWS][3][2];
};
// Floor of the square root, found by counting up: for 10 it stops at 3, since 16 is more than 10.
// The steps grow with the root itself, which costs nothing during play because the only use is in
// the table built at compile time.
constexpr int64_t isqrt64(int64_t n) {
    int64_t r = 0;
    while ((r + 1) * (r + 1) <= n) ++r;
    return r;
}
// Nearest whole number, with halves going away from zero. Integer division cuts towards zero, so
// half of den is first added with num's sign: -7 over 2 becomes -8 / 2 = -4, and 7 over 2 becomes
// 4. It needs a positive den and a result that fits 16 bits.
constexpr int16_t rounded(int64_t num, int64_t den) { return int16_t((num + (num < 0 ? -den / 2 : den / 2)) / den); }
constexpr OutfieldTable deepened(const int16_t (&rows)[ALIGN_OUTFIELDROWS][3][2]) {
    OutfieldTable out{};
    for (int32_t r = 0; r < ALIGN_OUTFIELDROWS; ++r)
        for (int32_t k = 0; k < 3; ++k) {
            int64_t x = rows[r][k][0], z = rows[r][k][1];
            if (r != ALIGNOF_INPLAY) {
                // The depth is a 16.16 factor, 65536 being 1.0: a depth of 98304 would take x from
                // -3938 to -5907.
                x = rounded(x * BallTune.outfielddepth, 65536);
                z = rounded(z * BallTune.outfielddepth, 65536);
                // Measured after the scaling, so the limit applies to the spot as it will be
                // played, with home plate at the origin.
                int64_t d = isqrt64(x * x + z * z);
                if (d > BallTune.outfieldlimit) {
                    // Both coordinates shrink by the same ratio, so the fielder comes back along
                    // his line to home plate and keeps his angle. With a limit of 4500, (-3000,
                    // 4000) at distance 5000 becomes (-2700, 3600).
                    x = rounded(x * BallTune.outfieldlimit, d);
                    z = rounded(z * BallTune.outfieldlimit, d);
                }
            }
            out.v[r][k][0] = int16_t(x);
            out.v[r][k][1] = int16_t(z);
        }
    return out;
}
// Worked out by the compiler, so a change to the tuned depth or limit takes effect only after a
// rebuild.
constexpr OutfieldTable OutfieldSpots = deepened(ModelOutfield);
constexpr const int16_t (&Outfield)[ALIGN_OUTFIELDROWS][3][2] = OutfieldSpots.v;

// Towards third, deeper, towards first, shallower.
constexpr uint8_t OutfieldMoves[16][4] = {
    {1, 2, 3, 4},   {6, 7, 0, 5},    {7, 8, 9, 0},    {0, 9, 10, 11}, {5, 0, 11, 12},  {5, 1, 4, 13},
    {6, 6, 1, 6},   {7, 7, 2, 1},    {8, 8, 8, 2},    {2, 9, 9, 3},   {3, 10, 10, 10}, {4, 3, 11, 14},
    {13, 4, 14, 15}, {13, 5, 12, 15}, {12, 11, 14, 15}, {15, 12, 15, 15},
};
// Within a group, by the row's place k in it (the group's first row added).
constexpr uint8_t InfieldMoves[5][4] = {
    {1, 2, 3, 4}, {1, 2, 0, 4}, {1, 2, 3, 0}, {0, 2, 3, 4}, {1, 0, 3, 4},
};

constexpr int32_t SOUND_MENUPRESS = 0x66;
// The wind-up menus' conditions (the controls' press tests).
enum : int32_t {
    // These share one numbering with the bare conditions 8 to 20 in ALIGN_Menu, as both go to
    // ALIGN_ControllerTest; a new condition must not reuse one of those.
    COND_RUNMENU = 3, COND_RUNCAUTIOUS = 4, COND_RUNNORMAL = 5, COND_RUNAGGRESSIVE = 6, COND_ALIGNMENU = 7,
};

GameStatus &st() { return GameArea.status; }
int32_t fieldingside() { return (GameArea.status.battingside ^ 1) & 1; }
// The actors lie in two blocks of GAME_FIELDSLOTS, side 0 first. The side is masked to 0 or 1 but
// the slot is not checked, so a caller with an outside value must test it first.
FieldActor *sideactor(int32_t side, int32_t slot) { return &GameArea.actors[(side & 1) * GAME_FIELDSLOTS + slot]; }
// Brings a card rating of 0..99 to 0..255, rounding down: 50 gives 12750 / 99 = 128.
int32_t scaled(uint32_t r) { return int32_t(r * 255 / 99); }

// Null when the actor's roster slot lies outside the roster, so callers must test the result
// before reading a field.
const PlayerCard *cardof(const FieldActor *a) {
    int32_t slot = ACTOR_RosterSlot(a);
    return slot < GAME_ROSTER ? &GameArea.cards[ACTOR_Side(a)][slot] : nullptr;
}

bool runneron(int32_t base) { return RUNNER_OnBase(base) != nullptr; }

// A stored count that is zero, negative or too large stands for the full roster, which keeps the
// result usable as an index bound.
int32_t rostercount(int32_t side) {
    int32_t n = st().playercount[side];
    return n > 0 && n < GAME_ROSTER ? n : GAME_ROSTER;
}

// A fielding slot and roster slot that name a real player of a real side.
bool goodplace(int32_t side, int32_t slot, int32_t rosterslot) {
    if (side < 0 || side > 1 || slot < 0 || slot >= GAME_FIELDSLOTS) return false;
    // The range tests come before the read below, which would otherwise index outside rosterids.
    if (rosterslot < 0 || rosterslot >= rostercount(side)) return false;
    return GameArea.rosterids[side][rosterslot] != 821;
}

void setcard(FieldActor *a) {
    // The card is kept as a byte offset from the start of the game state, not as a pointer: side
    // 1, slot 2 lies GAME_ROSTER + 2 cards into the array. An actor with a roster slot outside the
    // roster keeps the offset he had.
    int32_t slot = ACTOR_RosterSlot(a);
    if (slot < GAME_ROSTER)
        a->card = uint32_t(offsetof(GameState, cards) + (size_t(ACTOR_Side(a)) * GAME_ROSTER + size_t(slot)) * sizeof(PlayerCard));
}

// The build of a player coming into the figure, from his card.
void setbody(FieldActor *a) {
    // Read through the actor's present roster slot, so this must run after the new player has been
    // put in. Without a card, height and weight go on as 0.
    const PlayerCard *card = cardof(a);
    int32_t height = card ? int32_t(PLAYERDB_CardField(card, 4)) : 0;
    int32_t weight = card ? int32_t(PLAYERDB_CardField(card, 3)) : 0;
    int32_t hs = 0x10000, gs = 0x10000;
    BodyScalePlayer = -1;
    PLAYERDB_BodyScale(&hs, &gs, height, weight);
    a->anim.heightScale = hs;
    a->anim.girthScale = gs;
}

// Side 1 at bat gives row 20, side 0 gives row 21.
int32_t defaultinfield() { return (st().battingside & 1) ? ALIGNIF_DEFAULT : ALIGNIF_DEFAULT + 1; }
int32_t defaultoutfield() { return (st().battingside & 1) ? ALIGNOF_DEFAULT : ALIGNOF_DEFAULT + 1; }

}  // namespace

// Starts as a stub that answers no, so the menus can call it without a null test. Whoever installs
// another must keep it non-null.
int32_t (*ALIGN_ControllerTest)(int32_t, int32_t) = [](int32_t, int32_t) { return 0; };
void (*RUNMENU_SetOrders)(int32_t) = [](int32_t) {};

const int16_t (*ALIGN_InfieldRow(int32_t row))[2] {
    return row >= 0 && row < ALIGN_INFIELDROWS ? Infield[row] : nullptr;
}
const int16_t (*ALIGN_OutfieldRow(int32_t row))[2] {
    return row >= 0 && row < ALIGN_OUTFIELDROWS ? Outfield[row] : nullptr;
}

int32_t ALIGN_InfieldMove(int32_t row, int32_t direction) {
    if (direction < 0 || direction > 3 || row < 0 || row >= ALIGN_INFIELDROWS) return row;
    if (row >= ALIGNIF_DEFAULT) row = ALIGNIF_NORMAL;   // the defaults stand where row 0 does
    // Moves stay inside the group of five, as the table's entries are places 0 to 4. Row 7 has
    // group 5 and place 2; towards first leads to place 3, row 8, while deeper leads back to place
    // 2 and leaves row 7.
    int32_t group = row / 5 * 5;
    return group + InfieldMoves[row - group][direction];
}

int32_t ALIGN_OutfieldMove(int32_t row, int32_t direction) {
    // The in-play row is turned away here because OutfieldMoves has only rows 0 to 15.
    if (direction < 0 || direction > 3 || row < 0 || row >= ALIGN_OUTFIELDROWS || row == ALIGNOF_INPLAY) return row;
    // The default rows hold the same points as row 0, so they move as it does.
    if (row > ALIGNOF_INPLAY) row = 0;
    return OutfieldMoves[row][direction];
}

int32_t ALIGN_ChooseOutfield(const AlignSituation *s) {
    // The start leans to one side by the batter's hand, and power then steps the row through the
    // move table. The tests nest, so a low rating takes two steps: a right-hander with power 30
    // goes from 1 to 5 to 13. A left-hander with power 160 goes from 3 to 9.
    int32_t row = s->lefty ? 3 : 1;
    if (s->power > 150) row = ALIGN_OutfieldMove(row, ALIGN_DEEPER);
    if (s->power > 220) row = ALIGN_OutfieldMove(row, ALIGN_DEEPER);
    if (s->power < 80) row = ALIGN_OutfieldMove(row, ALIGN_SHALLOWER);
    if (s->power < 40) row = ALIGN_OutfieldMove(row, ALIGN_SHALLOWER);
    return row;
}

int32_t ALIGN_ChooseInfield(const AlignSituation *s) {
    // With two out there is no double play to set up, so the normal group is used even with a
    // runner on first.
    int32_t group = s->runneronfirst && s->outs <= 1 ? ALIGNIF_DOUBLEPLAY : ALIGNIF_NORMAL;
    // The ratings drop into eight steps of 32, 0 to 7, so p >= 6 means power of at least 192 and p
    // <= 2 means power under 96.
    int32_t p = s->power / 32, k = s->control / 32, h = s->contact / 32;
    // Adding 2 picks the group's deeper row and adding 4 its shallower one; a middling hitter gets
    // the straight row.
    int32_t row = p >= 6 ? group + 2 : p <= 2 ? group + 4 : group;
    bool bunter = s->bunter != 0;
    if (s->runneronfirst && s->runnerspeed / 32 >= 2 && p <= 4 && k >= 4 && s->outs <= 1) {
        // With a fair runner on first and a batter of good control but no great power, the infield
        // shifts towards first.
        row = ALIGN_InfieldMove(row, ALIGN_TOFIRST);
        // Only a right-handed bunter with contact under 128 goes on to the next test, which moves
        // him back towards third: in the double-play group row 5 goes to 8 and then to 5 again.
        if (s->lefty || !bunter || h > 3) return row;
    }
    if ((h <= 3 && bunter) || h <= 1) row = ALIGN_InfieldMove(row, s->lefty ? ALIGN_TOFIRST : ALIGN_TOTHIRD);
    return row;
}

void ALIGN_Situation(AlignSituation *out) {
    *out = AlignSituation{};
    // The caller's struct has just been cleared, so with no batter or no card the ratings stay 0
    // and the choosers still get defined input.
    const GameState &g = GameArea;
    const FieldActor *b = GAME_Actor(g.roles.batter);
    const PlayerCard *c = b ? cardof(b) : nullptr;
    if (c) {
        uint32_t hand = PLAYERDB_CardField(c, 7);
        const FieldActor *p = GAME_Actor(g.roles.pitcher);
        const PlayerCard *pc = p ? cardof(p) : nullptr;
        // A pitcher who is missing or has no card counts as right-handed, which makes a switch
        // hitter a left-handed batter here.
        bool pitcherright = !pc || PLAYERDB_CardField(pc, 11) != 1;
        out->lefty = hand == 1 || (hand == 2 && pitcherright);   // a switch hitter bats left against a right-hander
        out->power = scaled(PLAYERDB_CardField(c, 17));
        out->control = scaled(PLAYERDB_CardField(c, 16));
        out->contact = scaled(PLAYERDB_CardField(c, 15));
        out->bunter = int32_t(PLAYERDB_CardField(c, 18));
    }
    // A runner without a card still counts as being on first, but his speed stays 0, which keeps
    // ALIGN_ChooseInfield from shifting towards first on his account.
    out->runneronfirst = runneron(1);
    if (const FieldActor *r = RUNNER_OnBase(1))
        if (const PlayerCard *rc = cardof(r)) out->runnerspeed = scaled(PLAYERDB_CardField(rc, 22));
    out->outs = g.status.outs;
}

int32_t ALIGN_InfieldNow() { return st().infieldrow; }
int32_t ALIGN_OutfieldNow() { return st().outfieldrow; }

void ALIGN_SetInfield(int32_t row) {
    GameState &g = GameArea;
    // A stored row is used as it stands: if the byte holds 20, the batting side's default is not
    // worked out afresh, since only a row passed in reaches that test.
    if (row == -1) row = st().infieldrow;
    else if (row == ALIGNIF_DEFAULT) row = defaultinfield();
    // A bad row leaves the stored byte and the spots untouched.
    if (row < 0 || row >= ALIGN_INFIELDROWS) return;
    st().infieldrow = uint8_t(row);
    for (int32_t k = 0; k < 4; ++k) {
        // Home positions 2 to 5 are the infielders in table order, first base to third. The table
        // holds x and z; the height between them is 0.
        g.homepositions[2 + k][0] = Infield[row][k][0];
        g.homepositions[2 + k][1] = 0;
        g.homepositions[2 + k][2] = Infield[row][k][1];
    }
    // Comes after the loop so that all four new spots are in place when the fielders are
    // positioned.
    FIELD_PositionFielders(1);
}

void ALIGN_SetOutfield(int32_t row, int32_t hurry, int32_t store) {
    GameState &g = GameArea;
    if (row == -1) row = st().outfieldrow;
    else if (row == ALIGNOF_DEFAULT) row = defaultoutfield();
    if (row < 0 || row >= ALIGN_OUTFIELDROWS) return;
    // Without store the row is laid out but not remembered, so a later call with -1 brings back
    // the alignment that was last stored.
    if (store) st().outfieldrow = uint8_t(row);
    int32_t field = fieldingside();
    for (int32_t k = 0; k < 3; ++k) {
        int32_t *spot = g.homepositions[6 + k];
        spot[0] = Outfield[row][k][0];
        spot[1] = 0;
        spot[2] = Outfield[row][k][1];
        FieldActor *f = sideactor(field, 6 + k);
        // The spot is already written at this point; an inactive fielder only misses the order to
        // move.
        if (!ACTOR_Active(f)) continue;
        // The speed override 6 while the order is given: the move runs at
        // the top speed.
        if (hurry) f->flagsB = (f->flagsB & ~uint32_t(ACTB_SPEEDOVERRIDE)) | 6u;
        ACTOR_MoveTo(f, f->anim.pos, spot, MOVEK_POSITION);
        // The override is cleared to zero once the order is given, not put back to what it held
        // before.
        if (hurry) f->flagsB &= ~uint32_t(ACTB_SPEEDOVERRIDE);
    }
}

void ALIGN_AutoOutfield(int32_t apply) {
    if (!apply) {
        // Lays out the stored row again, with no hurry and nothing new to store.
        ALIGN_SetOutfield(-1, 0, 0);
        return;
    }
    AlignSituation s;
    ALIGN_Situation(&s);
    ALIGN_SetOutfield(ALIGN_ChooseOutfield(&s), 0, 1);
}

void ALIGN_AutoInfield(int32_t apply) {
    if (!apply) {
        ALIGN_SetInfield(-1);
        return;
    }
    AlignSituation s;
    ALIGN_Situation(&s);
    ALIGN_SetInfield(ALIGN_ChooseInfield(&s));
}

// ---- the wind-up menus ----

void ALIGN_Menu() {
    GameStatus &s = st();
    // A reference into the game status: 0 to 7 is the controller that holds the menu and
    // ALIGN_MENUCLOSED or more means nobody does. It lasts from one call to the next, so the same
    // person keeps the menu.
    uint8_t &owner = s.alignmenu[0];
    if (owner >= ALIGN_MENUCLOSED) {
        owner = ALIGN_MENUCLOSED;
        int32_t field = fieldingside();
        // Only controllers of the fielding side may open it, and the loop stops at the first
        // found, so the lowest number wins when two press together.
        for (int32_t c = 0; c < 8 && owner == ALIGN_MENUCLOSED; ++c)
            if (s.controllersides[c] == field && ALIGN_ControllerTest(c, COND_ALIGNMENU)) owner = uint8_t(c);
        if (owner == ALIGN_MENUCLOSED) return;
    }
    int32_t c = owner;
    // Presses work on copies, and the rows are set once at the end. Two directions in one call
    // therefore add up, each step starting from the row the last one gave.
    int32_t in = s.infieldrow, out = s.outfieldrow;
    bool inchanged = false, outchanged = false;
    auto pressed = [&](int32_t condition) {
        if (!ALIGN_ControllerTest(c, condition)) return false;
        AUDIO_Event(SOUND_MENUPRESS, 0, 0, -1);
        return true;
    };
    static constexpr int8_t OutDirs[4][2] = {{8, ALIGN_DEEPER}, {9, ALIGN_SHALLOWER}, {10, ALIGN_TOTHIRD}, {11, ALIGN_TOFIRST}};
    static constexpr int8_t InDirs[4][2] = {{13, ALIGN_DEEPER}, {14, ALIGN_SHALLOWER}, {15, ALIGN_TOTHIRD}, {16, ALIGN_TOFIRST}};
    static constexpr int8_t Groups[4][2] = {{17, ALIGNIF_NORMAL}, {18, ALIGNIF_DOUBLEPLAY}, {19, ALIGNIF_DRAWNIN}, {20, ALIGNIF_LINES}};
    for (const auto &d : OutDirs)
        if (pressed(d[0])) {
            out = ALIGN_OutfieldMove(out, d[1]);
            outchanged = true;
        }
    // Tested after the direction presses, so the automatic choice replaces any outfield step made
    // in the same call.
    if (pressed(12)) {
        AlignSituation now;
        ALIGN_Situation(&now);
        out = ALIGN_ChooseOutfield(&now);
        outchanged = true;
    }
    for (const auto &d : InDirs)
        if (pressed(d[0])) {
            in = ALIGN_InfieldMove(in, d[1]);
            inchanged = true;
        }
    for (const auto &d : Groups)
        if (pressed(d[0])) {
            in = d[1];
            // A group press puts the infield in the group's straight row, overriding infield steps
            // from the same call.
            inchanged = true;
        }
    if (outchanged) {
        ALIGN_SetOutfield(out, 1, 1);
        // ALIGN_SetInfield makes this call itself but ALIGN_SetOutfield does not, so it is needed
        // here.
        FIELD_PositionFielders(1);
    }
    if (inchanged) ALIGN_SetInfield(in);
    // The menu lives only as long as its owner's condition holds; the first call where it fails
    // gives the menu up.
    if (ALIGN_ControllerTest(c, COND_ALIGNMENU)) {
        Services.overlayshow(OVL_DEFENCE);
    } else {
        owner = ALIGN_MENUCLOSED;
    }
    // Each call with an owner restarts both pitch deadlines, and the pitch may go once either has
    // passed. With a computer pitcher the earlier one is 80 ticks away with the bases empty and
    // 120 with runners on; with a person pitching it is 1.
    ATBAT_SetPitchDelay(1);
}

void RUNMENU_Menu() {
    GameStatus &s = st();
    uint8_t &owner = s.alignmenu[1];
    // With the option off, an open menu is also closed, so no owner is left behind in the status.
    if (!(GameSetupBlock.options & (1u << 5))) {
        owner = ALIGN_MENUCLOSED;
        return;
    }
    if (owner >= ALIGN_MENUCLOSED) {
        owner = ALIGN_MENUCLOSED;
        int32_t bat = s.battingside & 1;
        for (int32_t c = 0; c < 8 && owner == ALIGN_MENUCLOSED; ++c)
            if (s.controllersides[c] == bat && ALIGN_ControllerTest(c, COND_RUNMENU)) owner = uint8_t(c);
        if (owner == ALIGN_MENUCLOSED) return;
    }
    int32_t c = owner;
    // Each pair is a condition and the order it gives. Every one that is met is sent on, so with
    // several pressed at once the last in this list is the last one set.
    static constexpr int8_t Orders[3][2] = {{COND_RUNNORMAL, 1}, {COND_RUNCAUTIOUS, 0}, {COND_RUNAGGRESSIVE, 2}};
    for (const auto &o : Orders)
        if (ALIGN_ControllerTest(c, o[0])) {
            AUDIO_Event(SOUND_MENUPRESS, 0, 0, -1);
            RUNMENU_SetOrders(o[1]);
        }
    if (!ALIGN_ControllerTest(c, COND_RUNMENU)) owner = ALIGN_MENUCLOSED;
    // This also holds back a computer pitcher while a person on the batting side has the menu
    // open.
    ATBAT_SetPitchDelay(1);
}

void ALIGN_CloseMenus() {
    st().alignmenu[0] = ALIGN_MENUCLOSED;
    st().alignmenu[1] = ALIGN_MENUCLOSED;
}

// ---- changes in the field ----

int32_t ALIGN_PutInPlayer(int32_t side, int32_t slot, int32_t rosterslot) {
    // Must come before sideactor, which does not check the slot.
    if (!goodplace(side, slot, rosterslot)) return 0;
    FieldActor *a = sideactor(side, slot);
    if (ACTOR_RosterSlot(a) == rosterslot) return 0;
    // The line-up rules (appearances, the pitchers' bookkeeping) when the
    // module above has installed them; else the change itself.
    if (CpuMgrHooks.substitute) {
        // A refusal ends the change here, before the card, the reach bits or the batter's name are
        // touched.
        if (!CpuMgrHooks.substitute(side, slot, rosterslot)) return 0;
    } else {
        ACTOR_SetSideSlot(a, side, rosterslot);
        // The appearance is counted for the roster slot the actor now has, so it follows the
        // assignment.
        if (st().runstate == 1) STATS_CountAppearance(a);
    }
    // Reads the roster slot back from the actor, so it relies on the hook or the branch above
    // having changed it already.
    setcard(a);
    ACTOR_SetReachBits(a);
    if (GAME_Actor(GameArea.roles.batter) == a) {
        const char *name = GameArea.names[side][rosterslot];
        // Clearing first removes the tail of a longer name shown before; the copy below is bounded
        // by the name field, so a name that fills it without a terminator is not read past its
        // end.
        memset(PlayBatterLine, 0, sizeof PlayBatterLine);
        memcpy(PlayBatterLine, name, strnlen(name, sizeof GameArea.names[0][0]));
    }
    return 1;
}

int32_t ALIGN_Substitute(int32_t side, int32_t slot, int32_t rosterslot) {
    // The slots are tested here as well because the outgoing player is looked up before
    // ALIGN_PutInPlayer makes its own checks.
    const bool valid = side >= 0 && side <= 1 && slot >= 0 && slot < GAME_FIELDSLOTS;
    // Taken before the change, which overwrites this roster slot; the substitution overlay needs
    // both players.
    const int32_t replaced = valid ? ACTOR_RosterSlot(sideactor(side, slot)) : 0;
    if (!ALIGN_PutInPlayer(side, slot, rosterslot)) return 0;
    FieldActor *a = sideactor(side, slot);
    Services.overlaysubstitution(side, rosterslot, replaced, a->position);
    setbody(a);
    FieldActor *batter = GAME_Actor(GameArea.roles.batter);
    // A pinch hitter is brought to the plate only while the at-bat is still open: no tossed bat in
    // flight and the batter not out.
    if (a == batter && !BAT_TossFlying() && !(a->action & BAT_OUT) && !(a->flagsA & ACTA_OUT)) {
        a->anim.animFlags &= ~ANIMF_FROZEN;
        BATTING_BatterUp();
        BATTING_BatterArrived();
        // The alignment was chosen for the man he replaced, so both choices are made again from
        // the new batter's card.
        ALIGN_AutoInfield(1);
        ALIGN_AutoOutfield(1);
    }
    ANIM_SetRoleFlags(a);
    return 1;
}

void ALIGN_SwapPositions(int32_t side, int32_t a, int32_t b) {
    GameState &g = GameArea;
    if (side < 0 || side > 1 || a < 0 || b < 0 || a >= GAME_FIELDSLOTS || b >= GAME_FIELDSLOTS || a == b) return;
    FieldActor *x = sideactor(side, a), *y = sideactor(side, b);
    uint32_t ox = GAME_ActorOffset(x), oy = GAME_ActorOffset(y);
    // Men walk to their new places only when their side is in the field and both figures are
    // active; otherwise the positions just change with the records.
    bool walk = side == fieldingside() && ACTOR_Active(x) && ACTOR_Active(y);
    // Copied before the swap, because afterwards each record holds the other man's position.
    int32_t spotx[3], spoty[3];
    memcpy(spotx, x->anim.pos, sizeof spotx);
    memcpy(spoty, y->anim.pos, sizeof spoty);
    // The records change places whole; what belongs to the place (the
    // figure's number, its joint arrays and scene instance, the slot)
    // stays with the place.
    auto keep = [](const FieldActor &f) {
        struct { uint32_t player, angles, pos, matrix, rotation, instance[2]; uint8_t position; } k{};
        k.player = f.anim.player;
        k.angles = f.anim.jointAngles;
        k.pos = f.anim.jointPos;
        k.matrix = f.anim.jointMatrix;
        k.rotation = f.anim.jointRotation;
        k.instance[0] = f.anim.instance[0];
        k.instance[1] = f.anim.instance[1];
        k.position = f.position;
        return k;
    };
    // Both sets must be saved before the swap, or the values belonging to the places would already
    // have traded.
    auto kx = keep(*x), ky = keep(*y);
    std::swap(*x, *y);
    auto restore = [](FieldActor &f, const decltype(kx) &k) {
        f.anim.player = k.player;
        f.anim.jointAngles = k.angles;
        f.anim.jointPos = k.pos;
        f.anim.jointMatrix = k.matrix;
        f.anim.jointRotation = k.rotation;
        f.anim.instance[0] = k.instance[0];
        f.anim.instance[1] = k.instance[1];
        f.position = k.position;
        f.anim.lastSeq = f.anim.lastFrame = -1;   // posed again into its own joint arrays
    };
    restore(*x, kx);
    restore(*y, ky);
    for (ControllerRecord &c : g.controllers) {
        // The man from x now lives in y's record, so his controller is pointed there and the
        // person keeps the same player. The else matters: without it an entry changed to oy would
        // be turned straight back.
        if (c.actor == ox) c.actor = oy;
        else if (c.actor == oy) c.actor = ox;
    }
    if (walk) {
        // Record x now holds the man who stood at y's spot, so he walks from there to the spot x
        // had, and the other man the opposite way.
        MOVE_To(x, x->anim.pos, spotx, MOVEK_POSITION);
        MOVE_To(y, y->anim.pos, spoty, MOVEK_POSITION);
    }
    for (uint8_t &e : g.battingorder[side]) {
        // The order holds fielding slots, so renaming a to b lets each man keep his turn at bat
        // although his slot has changed.
        if (e == a) e = uint8_t(b);
        else if (e == b) e = uint8_t(a);
    }
    setcard(x);
    setcard(y);
    ACTOR_SetReachBits(x);
    ACTOR_SetReachBits(y);
}

void ALIGN_SwapBattingOrder(int32_t side, int32_t a, int32_t b) {
    GameState &g = GameArea;
    if (side < 0 || side > 1 || a == b) return;
    // The order holds fielding slots: those of the two players.
    int32_t sa = -1, sb = -1;
    // Here a and b are roster slots, while the order holds fielding slots, so each man is first
    // looked up among the side's actors. If either is not on the field, nothing changes.
    for (int32_t slot = 0; slot < GAME_FIELDSLOTS; ++slot) {
        int32_t r = ACTOR_RosterSlot(sideactor(side, slot));
        if (r == a && sa < 0) sa = slot;
        if (r == b && sb < 0) sb = slot;
    }
    if (sa < 0 || sb < 0) return;
    // Without the designated hitter the order is one entry shorter, and the last one is left out
    // of the search.
    int32_t n = GameSetupBlock.dhflag ? GAME_FIELDSLOTS : GAME_FIELDSLOTS - 1;
    int32_t ia = -1, ib = -1;
    for (int32_t i = 0; i < n; ++i) {
        if (g.battingorder[side][i] == sa) ia = i;
        if (g.battingorder[side][i] == sb) ib = i;
    }
    // A man on the field may have no place in the order; then the swap is dropped whole, so no
    // slot can end up listed twice.
    if (ia < 0 || ib < 0) return;
    std::swap(g.battingorder[side][ia], g.battingorder[side][ib]);
}
