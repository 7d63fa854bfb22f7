/*
 * Takes a batter from stance to struck ball. A table of swing motion event times is built first;
 * BATTING_Swing then moves the batter, sets the contact box, tests for contact and decides whether
 * a swing begins, from the controller or from the computer's reckoning. Contact fills
 * BattingSamples, which BATTING_ContactLaunch turns into kind, speed, heading, elevation and spin
 * before launching the ball. The steps share the swing and pitch state in GameArea, so the box
 * must be set before contact is tested, and the samples and aim must be settled before the launch.
 */
#include "ballgame/batting.h"

#include <cstdlib>
#include <cstring>

#include "audio/gamesound.h"
#include "ballgame/actions.h"
#include "ballgame/actors.h"
#include "ballgame/atbat.h"
#include "ballgame/ball.h"
#include "ballgame/gamestate.h"
#include "ballgame/manager.h"
#include "ballgame/movement.h"
#include "ballgame/random.h"
#include "ballgame/services.h"
#include "ballgame/tuning.h"
#include "cmn/fixmath.h"
#include "cmn/memory.h"
#include "data/playerdb.h"
#include "motion/anim.h"
#include "win/quiet.h"

// The value field runs from -65536 to 65536 and says where in the swing the ball was met. Lateral,
// vertical and timing are measured from 0 to 65536 with 32768 as the ideal, and sweet is 0 at the
// best spot of the bat.
ContactSamples BattingSamples;
uint8_t BattingAimOption;

namespace {

// Fractions here are 16.16 fixed point, so ONE is 1.0.
constexpr int32_t ONE = 65536, HALF = 32768;

// The speed clamps apply before the penalty for a poor contact, so a final speed may lie below
// minspeed.
struct KindRow {
    int32_t low, mid, high, minspeed, maxspeed;
};
// Elevations in 65536ths of a turn; speed clamps in field units a tick.
constexpr KindRow Kinds[7] = {
    {0, 0, 0, 0, 0},
    {4004, 7008, 10012, 25, 55},        // fly ball
    {0, 2002, 4004, 20, 50},            // line drive
    {-5461, -2730, 0, 15, 45},          // ground ball
    {10012, 14108, 18204, 15, 45},      // pop-up
    {-2730, 0, 2730, 3, 20},            // bunt (its own speed rule)
    {-14563, -10012, -5461, 15, 35},    // chopper
};

// One column is drawn separately from each row and the four are added to scale the hit speed. All
// from column 0 gives 57802, about 0.88; all from column 3 gives 65534, almost 1.0.
constexpr int32_t SpeedQuality[4][4] = {
    {57016, 58982, 60293, 60620},
    {655, 983, 1310, 2293},
    {131, 327, 655, 1507},
    {0, 65, 131, 1114},
};
// The computer batter's windows by computer skill 0..2.
constexpr int32_t CpuWindow[3] = {42598, 55705, 64225};
constexpr int32_t CpuTiming[3] = {58982, 62259, 64225};

// The eight swing motions of the tables: normal swing low, middle, high;
// power swing low, middle, high; the bunt; holding the bunt.
constexpr uint16_t SwingMotions[SWING_RECORDS] = {11, 8, 6, 5, 3, 0, 15, 13};
// Records by swing kind 1..5 and height 0..2.
constexpr uint8_t SwingKindRecords[6][3] = {{0, 1, 2}, {0, 1, 2}, {3, 4, 5}, {6, 6, 6}, {3, 4, 5}, {0, 1, 2}};

SwingTimer *SwingTimers;         // the "SwingTimers" block, null while not built
uint16_t SwingMiddles[3][5];     // by height: the middle times of kinds 1..5

// The computer batter's contact box by computer skill 0..2 (a setting of 3
// plays as 2): depth, and the other four edges.
constexpr int32_t CpuBoxDepth[3] = {26214, 45875, 58982};
constexpr int32_t CpuBoxEdge[3] = {58982, 62259, 64225};
// The computer's sweet-spot offset by difficulty 0..2 (3 plays as 2).
constexpr int32_t CpuSweet[3] = {65536, 58982, 45875};
// The swing-or-take threshold by contact step.
constexpr int32_t TakeThreshold[8] = {700, 800, 850, 900, 950, 1000, 1025, 1050};

SwingState &sw() { return GameArea.timing.swing; }
FieldActor *batter() { return GAME_Actor(GameArea.roles.batter); }
// Clamps to 0..2 so that the result can index the three-entry tables; the swing height goes
// through it too.
int32_t setting(int32_t v) { return v > 2 ? 2 : v < 0 ? 0 : v; }
int32_t sideof(const FieldActor *a) { return a ? ACTOR_Side(a) : GameArea.status.battingside & 1; }

const PlayerCard *cardof(const FieldActor *a) {
    if (!a) return nullptr;
    // The card is held as a byte offset into GameArea, not a pointer, and it is accepted only if a
    // whole card fits inside the cards array.
    uint32_t card = a->card;
    if (card < offsetof(GameState, cards) || card + sizeof(PlayerCard) > offsetof(GameState, cards) + sizeof GameArea.cards)
        return nullptr;
    return reinterpret_cast<const PlayerCard *>(reinterpret_cast<const uint8_t *>(&GameArea) + card);
}

// A rating 0..99 of the batter's card made a step 0..7.
int32_t step(int32_t field) {
    const PlayerCard *c = cardof(batter());
    int32_t r = c ? int32_t(PLAYERDB_CardField(c, field)) : 50;
    if (r > 99) r = 99;
    // Scales 0..99 to 0..255 and keeps the top three bits: 99 gives 7, and the 50 used when there
    // is no card gives 128, so step 4.
    return (r * 255 / 99) >> 5;
}

// Gives 0 to range - 1. A range of zero or less gives 0 without drawing, which also avoids a
// division by zero.
int32_t draw(int32_t range) { return range > 0 ? int32_t(RAND_Get() % uint32_t(range)) : 0; }
int32_t clampi(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// The result is always positive, which matters because BATTING_CpuTiming divides by it.
int32_t pitchmph() { return GameArea.timing.pitchMph > 0 ? GameArea.timing.pitchMph : 85; }

const ControllerRecord *controlof(const FieldActor *a) {
    if (!a || !a->controller) return nullptr;
    // The controller is stored as its number plus one, with 0 for none. The null result is how the
    // rest of the batting code recognises a computer batter.
    uint32_t c = a->controller - 1;
    return c < 8 ? &GameArea.controllers[c] : nullptr;
}
// The batter's 8-way direction (multiples of 0x80), 1024 when none is held.
int32_t direction8(const FieldActor *a) {
    const ControllerRecord *c = controlof(a);
    if (!c || c->direction >= 1024) return 1024;
    // A full turn is 1024, and adding half a sector rounds to the nearest of eight: 100 becomes
    // 128, while 1008 wraps round to 0.
    return ((c->direction + 64) & 1023) & ~0x7F;
}
bool upish(int32_t d) { return d == 0x380 || d == 0 || d == 0x80; }
bool downish(int32_t d) { return d == 0x280 || d == 0x200 || d == 0x180; }

bool lefthanded() { return GameArea.status.battinghand == 1; }

// The ball across the plate line (u) and in front of it (v), whole units.
void platecoords(int32_t *u, int32_t *v) {
    // The field axes lie at 45 degrees to the plate, and 46341 is 65536 divided by the square root
    // of 2. A ball at x 100, z 0 is therefore about 71 across and -71 in front.
    const BallState &b = GameArea.ball;
    *u = FX_Mul(b.pos[0] + b.pos[2], 46341);
    *v = FX_Mul(b.pos[2] - b.pos[0], 46341);
}

const SwingTimer *recordof(const FieldActor *a) {
    // The actor keeps its record number plus one, so 0 means no swing record.
    if (!a || !SwingTimers || a->swingTimers == 0 || a->swingTimers > uint32_t(SWING_RECORDS)) return nullptr;
    return &SwingTimers[a->swingTimers - 1];
}

}  // namespace

// ---- swing timing tables ----

void BATTING_BuildSwingTimers() {
    BATTING_InstallCallbacks();
    BALL_PitchReaction = BATTING_PitchReaction;
    // Drops the block of an earlier build, so building again does not hold two.
    BATTING_FreeSwingTimers();
    auto *block = static_cast<SwingTimer *>(
        withabortonerror(0, [] { return reservememadr("SwingTimers", int32_t(sizeof(SwingTimer) * SWING_RECORDS), 0); }));
    // Without the block the pointer stays null and the middles stay zero. Swing timing is then
    // unavailable, and the computer batter falls back on fixed times.
    if (!block) return;
    for (int32_t k = 0; k < SWING_RECORDS; ++k) {
        int32_t m = SwingMotions[k];
        SwingTimer &r = block[k];
        r.t6 = uint16_t(ANIM_EventTime(6, m));
        r.t9 = uint16_t(ANIM_EventTime(9, m));
        r.t8 = uint16_t(ANIM_EventTime(8, m));
        r.t7 = uint16_t(ANIM_EventTime(7, m));
        // Contact by a full swing is possible between events 6 and 7, and this is the midpoint:
        // times 10 and 14 give 12.
        r.tmid = uint16_t((r.t7 + r.t6) / 2);
        r.f6 = uint16_t(ANIM_EventFrame(6, m));
        r.f7 = uint16_t(ANIM_EventFrame(7, m));
        r.f8 = uint16_t(ANIM_EventFrame(8, m));
        r.f9 = uint16_t(ANIM_EventFrame(9, m));
        r.f11 = uint16_t(ANIM_EventFrame(11, m));
        r.motion = uint16_t(m);
    }
    // Published only once the records are filled, since a non-null pointer is what the readers
    // take as a sign that the table is ready.
    SwingTimers = block;
    for (int32_t h = 0; h < 3; ++h)
        for (int32_t kind = 1; kind <= 5; ++kind) SwingMiddles[h][kind - 1] = block[SwingKindRecords[kind][h]].tmid;
}

void BATTING_FreeSwingTimers() {
    if (SwingTimers) purgememadr(SwingTimers);
    SwingTimers = nullptr;
    // The middles are copies out of the block, so they are cleared with it.
    memset(SwingMiddles, 0, sizeof SwingMiddles);
}

void BATTING_Free() { BATTING_FreeSwingTimers(); }

const SwingTimer *BATTING_SwingTimerRecord(int32_t k) {
    return SwingTimers && k >= 0 && k < SWING_RECORDS ? &SwingTimers[k] : nullptr;
}

int32_t BATTING_SwingMiddle(int32_t kind, int32_t height) {
    if (kind < 1 || kind > 5 || height < 0 || height > 2) return 0;
    return SwingMiddles[height][kind - 1];
}

int32_t BATTING_SwingRecord(int32_t kind) {
    // An unknown kind is treated as the normal swing, so the result is a valid record index.
    if (kind < 1 || kind > 5) kind = 1;
    return SwingKindRecords[kind][setting(sw().height)];
}

// ---- the contact box and the samples ----

void BATTING_ZoneDefaults() {
    ATBAT_ClearSpeeds();   // what the batters expect starts afresh each game
    // The order of the six values is top, bottom, left, right, near, far, as in
    // BATTING_SetContactBox.
    int16_t *box = GameArea.timing.pitch.box;
    const int16_t plain[6] = {80, 25, -24, 24, 144, -128};
    memcpy(box, plain, sizeof plain);
    BATTING_ClearBoxOffset();
}

void BATTING_ClearBoxOffset() { memset(GameArea.timing.pitch.offset, 0, sizeof GameArea.timing.pitch.offset); }

void BATTING_SetContactBox() {
    // Starts again from the full box at every call, so the narrowing below never builds up from
    // one tick to the next.
    int32_t nearv = 144, farv = -128, top = 80, bottom = 25, left = -24, right = 24;
    const FieldActor *b = batter();
    bool human = controlof(b) != nullptr;
    // Bunts keep the full box even when aiming is on.
    if (BattingAimOption && human && sw().kind != 3) {
        // The held direction moves the box to a third of the zone.
        static constexpr int8_t Sector[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
        int32_t d = direction8(b), sx = 0, sy = 0;
        if (d < 1024) {
            sx = Sector[d >> 7][0];
            sy = Sector[d >> 7][1];
        }
        // The regions are 30 wide and 24 high and overlap their neighbours: left is -24 to 6,
        // centre -15 to 15, right -6 to 24. With no direction held, sx and sy are 0 and the centre
        // is used.
        left = sx < 0 ? -24 : sx == 0 ? -15 : -6;
        right = sx < 0 ? 6 : sx == 0 ? 15 : 24;
        bottom = sy < 0 ? 25 : sy == 0 ? 40 : 56;
        top = sy < 0 ? 49 : sy == 0 ? 64 : 80;
    }
    if (!human) {
        // Lower skill means a smaller box. At skill 0 the depth is scaled by 0.4, taking the near
        // edge from 144 to about 58, and the other edges by 0.9, taking the top from 80 to about
        // 77 around the middle of 52.
        int32_t k = setting(BALL_Skill());
        nearv = FX_Mul(nearv, CpuBoxDepth[k]);
        farv = FX_Mul(farv, CpuBoxDepth[k]);
        left = FX_Mul(left, CpuBoxEdge[k]);
        right = FX_Mul(right, CpuBoxEdge[k]);
        // Heights are above the ground, so the box shrinks about its own
        // middle, as it does across the plate (whose middle is 0): scaled
        // toward the ground it would sink below the zone.
        int32_t mid = (top + bottom) / 2;
        top = mid + FX_Mul(top - mid, CpuBoxEdge[k]);
        bottom = mid + FX_Mul(bottom - mid, CpuBoxEdge[k]);
    }
    int16_t *box = GameArea.timing.pitch.box;
    box[0] = int16_t(top);
    box[1] = int16_t(bottom);
    box[2] = int16_t(left);
    box[3] = int16_t(right);
    box[4] = int16_t(nearv);
    box[5] = int16_t(farv);
}

// Tells how far the current animation frame is through the contact stretch, from -65536 at event 6
// to 65536 at event 7, or BATTING_NOTIMING outside it.
int32_t BATTING_SwingTiming() {
    const FieldActor *b = batter();
    if (!b || !SwingTimers) return BATTING_NOTIMING;
    const SwingTimer *r = nullptr;
    // Only the first six records are swings. The two bunt motions are left out, so a bunt has no
    // timing here.
    for (int32_t k = 0; k < 6; ++k)
        if (int32_t(SwingTimers[k].motion) == b->anim.seq) r = &SwingTimers[k];
    if (!r) return BATTING_NOTIMING;
    int32_t t = ANIM_ActorFramesToTime(&b->anim, b->anim.frame), n = int32_t(r->f7) - int32_t(r->f6);
    if (t < r->t6 || t > r->t7 || n <= 0) return BATTING_NOTIMING;
    // Half a frame's worth of jitter either way.
    int32_t span = ONE / n;
    // With n 4 and t two past t6 the base is 32768 and the jitter is -8192 to 8192, so the
    // returned value falls between -16384 and 16384. The clamp keeps the jitter from leaving the
    // range at either end.
    int32_t v = (t - r->t6) * ONE / n + draw(span + 1) - span / 2;
    v = clampi(v, 0, ONE);
    return 2 * v - ONE;
}

// Places x between the two edges as -1.0 to 1.0 with 0 at mid, scaling each side by its own width.
// For edges -24 and 24 with mid 16, x 20 gives 0.5 and x -4 gives -0.5. A side of no width gives
// 0.
int32_t BATTING_Phase(int32_t x, int32_t a, int32_t b, int32_t mid) {
    int32_t hi = a > b ? a : b, lo = a < b ? a : b;
    int64_t d = int64_t(x - mid) << 16;
    int32_t r = 0;
    if (x > mid && hi != mid) r = int32_t(d / (hi - mid));
    else if (x < mid && lo != mid) r = int32_t(-d / (lo - mid));
    return clampi(r, -ONE, ONE);
}

int32_t BATTING_TakeContact() {
    GameState &g = GameArea;
    SwingState &w = sw();
    // Under order 9 the bat never meets the ball, though the computer batter still swings.
    if (w.order == 9) return 0;
    const PitchState &ps = g.timing.pitch;
    if (w.kind != 3) {
        int32_t phase = ps.phase;
        // The swing must have come at least as far as the pitch, so contact waits until the bat
        // catches up with the ball's phase. The caller has ruled out BATTING_NOTIMING beforehand.
        if (phase < -ONE || phase > ONE || phase > BATTING_SwingTiming()) return 0;
        BattingSamples.value = phase;
    }
    const FieldActor *b = batter();
    bool human = controlof(b) != nullptr;
    const int16_t *box = ps.box, *off = ps.offset;
    int32_t u = FX_Mul(g.ball.pos[0] + g.ball.pos[2], 46341);
    int32_t left = box[2] - off[0], right = box[3] - off[0];
    // The sweet spot lies 8 units inside the edge farther from the batter: 16 for a right-handed
    // batter with the plain box and no offset.
    int32_t mid = lefthanded() ? left + 8 : right - 8;
    int32_t sweet = BATTING_Phase(u, left, right, mid);
    // Higher difficulty pulls the computer's offset towards 0, which hitspeed rewards with a
    // faster ball.
    if (!human) sweet = FX_Mul(sweet, CpuSweet[setting(BALL_Difficulty())]);
    BattingSamples.sweet = sweet;
    // A direction held at the moment of contact replaces the aim taken when the swing began. A
    // computer batter has no direction, so its ordered aim stands.
    if (!BattingAimOption || !human) {
        int32_t d = direction8(b);
        if (d < 1024) {
            w.lateralaim = 4;
            if (upish(d)) w.verticalaim = 1;
            if (downish(d)) w.verticalaim = 3;
            if (d == 0x180 || d == 0x100 || d == 0x80) w.lateralaim = 1;
            if (d == 0x280 || d == 0x300 || d == 0x380) w.lateralaim = 7;
        }
    }
    int32_t lat = BATTING_InvLerp(u << 16, left << 16, right << 16);
    // Mirrored for left-handed batters, so the same sample means the same part of the bat for
    // both.
    BattingSamples.lateral = lefthanded() ? ONE - lat : lat;
    // The height comes from the plate position, not from the ball's current one as the lateral
    // sample does.
    BattingSamples.vertical = BATTING_InvLerp((g.ball.plate[1] - off[2]) << 16, box[1] << 16, box[0] << 16);
    BattingSamples.timing = (BattingSamples.value + ONE) / 2;
    return 1;
}

// Gives 1 for the batter's box on the negative side of the plate, used by right-handed batters, 2
// for the other, and 0 outside both. A point exactly on an edge is outside.
int32_t BATTING_BoxAtPoint(const int32_t p[3]) {
    int32_t x = FX_Mul(p[0] + p[2], 46341), z = FX_Mul(p[2] - p[0], 46341);
    if (z <= -30 || z >= 58) return 0;
    if (x > -86 && x < -41) return 1;
    if (x > 41 && x < 86) return 2;
    return 0;
}

// The low four bits are all set just when the point is inside box 1, and the high four just when
// it is inside box 2. With x -60 and z 0 the result is 0xEF: inside box 1 and short of box 2.
uint32_t BATTING_BoxBits(const int32_t p[3]) {
    int32_t x = FX_Mul(p[0] + p[2], 46341), z = FX_Mul(p[2] - p[0], 46341);
    uint32_t bits = 0;
    if (x > -86) bits |= 1;
    if (x < -41) bits |= 2;
    if (x > 41) bits |= 0x10;
    if (x < 86) bits |= 0x20;
    if (z > -30) bits |= 8 | 0x80;
    if (z < 58) bits |= 4 | 0x40;
    return bits;
}

void BATTING_AimFromContact() {
    SwingState &w = sw();
    int32_t q = BattingSamples.vertical;
    w.verticalaim = 2;
    // The cuts are at 0.2, 0.6 and 0.9 of the box height; between 0.2 and 0.6 the neutral aim 2
    // stays.
    if (q < 13107) w.verticalaim = 3;
    else if (q > 58982) w.verticalaim = 4;
    else if (q > 39322) w.verticalaim = 1;
    int32_t d = BATTING_Lerp(BattingSamples.lateral, 3 * ONE, -3 * ONE);
    // Rounds to the nearest whole step, halves away from zero. A lateral sample of 16384 gives
    // 1.5, so 2, and an aim of 6 for a right-handed batter or 2 for a left-handed one.
    d = (d + (d >= 0 ? HALF : -HALF)) / ONE;
    w.lateralaim = int8_t(4 + (lefthanded() ? -d : d));
}

int32_t BATTING_Spread(int32_t t, int32_t low, int32_t high, int32_t mid) {
    // Swapping the ends and negating t together keeps t = 1.0 on the end the caller passed as
    // high.
    if (low > high) {
        int32_t s = low;
        low = high;
        high = s;
        t = -t;
    }
    return t < 0 ? mid + FX_Mul(t, mid - low) : mid + FX_Mul(t, high - mid);
}

// Averages n draws of 0..7 and returns the rounded distance from 3, at most 3. A single draw of 7
// gives 4, cut to 3; more draws settle near the middle and make large results rare.
int32_t BATTING_Deviation(int32_t n) {
    if (n < 1) n = 1;
    int32_t sum = 0;
    for (int32_t k = 0; k < n; ++k) sum += int32_t(RAND_Get() & 7);
    int32_t d = abs((sum + n / 2) / n - 3);
    return d > 3 ? 3 : d;
}

// ---- swing control ----

void BATTING_ClearSwing() {
    // Clearing decided lets the computer batter judge the next pitch. The manager's orders and the
    // stance angle are left alone.
    SwingState &w = sw();
    w.kind = w.started = w.ticks = 0;
    w.height = 1;
    w.lead = 0;
    w.verticalaim = 2;
    w.lateralaim = 4;
    w.decided = 0;
    BattingSamples = ContactSamples{};
}

// Has to follow BATTING_ClearSwing, which would put the aims set here back to neutral.
void BATTING_TakeOrders(int32_t computer) {
    SwingState &w = sw();
    const GameStatus &s = GameArea.status;
    if (!computer) {
        w.order = w.orderkind = w.hitandrun = 0;
        return;
    }
    w.order = s.mgrorder;
    // A swing order above 3 becomes 0, meaning no ordered kind, and BATTING_StartSwing then uses
    // the normal swing.
    w.orderkind = s.mgrswing <= 3 ? s.mgrswing : 0;
    if (s.mgraimv >= 1 && s.mgraimv <= 3) w.verticalaim = s.mgraimv;
    if (s.mgraimh >= 1 && s.mgraimh <= 8) w.lateralaim = int8_t(s.mgraimh);
    w.hitandrun = s.mgrorder == MGR_HITANDRUN ? 1 : 0;
}

int32_t BATTING_SwingKind() { return sw().kind; }

int32_t BATTING_MomentumStep(int32_t s) {
    const GameStatus &st = GameArea.status;
    int32_t skill = BALL_Skill();
    bool human = controlof(batter()) != nullptr;
    if (skill >= 2 || human) {
        int32_t m = st.momentum;
        // Side 0 gains from positive momentum and the other side from negative; nothing is ever
        // taken away. Side 1 at step 6 with momentum -60 reaches 8, which is clamped to 7.
        if (st.battingside == 0) s += m > 50 ? 2 : m > 20 ? 1 : 0;
        else s += m < -50 ? 2 : m < -20 ? 1 : 0;
    }
    return clampi(s, 0, 7);
}

// Returns the speed the computer batter believes the pitch has; the error in it is what makes the
// computer swing early or late.
int32_t BATTING_CpuTiming(int32_t s, int32_t speed) {
    const GameStatus &st = GameArea.status;
    int32_t r;
    if (st.contest) {
        static constexpr int32_t Error[3] = {13107, 9830, 6554};
        // In a contest the error is random: up to 0.2 either way at skill 0, which the factor of 4
        // below turns into as much as 80 percent of the speed.
        int32_t e = Error[setting(BALL_Skill())];
        r = draw(2 * e + 1) - e;
    } else {
        // The weight on the true speed runs from 0.05 at step 0 to 0.65 at step 7, the rest going
        // to the expected speed. At step 7, an actual 95 against an expected 85 is felt as 91.5,
        // so r is about -0.037 and the pitch seems about 15 percent slower than it is.
        int32_t w = s * 39322 / 7 + 3277;
        int32_t actual = pitchmph(), expected = ATBAT_ExpectedSpeed(st.battingside ^ 1);
        int32_t e = FX_Mul(w, actual * ONE) + FX_Mul(ONE - w, expected * ONE);
        r = int32_t((int64_t(e) << 16) / (int64_t(actual) * ONE)) - ONE;
    }
    return speed + FX_Mul(speed, 4 * r);
}

int32_t BATTING_PlateHeight() {
    int32_t out[3];
    BALL_PlateCrossing(out);
    return out[1];
}

void BATTING_SwingHeight() {
    SwingState &w = sw();
    w.height = 1;
    const FieldActor *b = batter();
    bool human = controlof(b) != nullptr;
    if (!BattingAimOption || !human) {
        if (!GameArea.ball.active) return;
        const int16_t *z = GameArea.status.zone;
        int32_t h = BATTING_PlateHeight(), mid = (z[0] + z[1]) / 2;
        // With zone limits 80 and 25 the middle is 52, so above 80 is high, 48 or lower is low,
        // and the rest is middle.
        w.height = h > z[0] ? 2 : h <= mid - 4 ? 0 : 1;
    } else {
        int32_t d = direction8(b);
        if (upish(d)) w.height = 2;
        else if (downish(d)) w.height = 0;
    }
}

void BATTING_ResetSwing() {
    FieldActor *b = batter();
    // A swing under way must not be wiped; BATTING_StartSwing refuses to begin on the same action
    // bits.
    if (b && (b->action & 0x3Eu)) return;
    SwingState &w = sw();
    w.ticks = w.kind = w.started = 0;
    w.height = 1;
    Services.overlayshow(16);
}

void BATTING_MoveInBox() {
    FieldActor *b = batter();
    const ControllerRecord *c = controlof(b);
    if (!c || !(b->action & (BAT_WAITING | BAT_HOLDBUNT))) return;
    PitchState &ps = GameArea.timing.pitch;
    SwingState &w = sw();
    int32_t box = lefthanded() ? 2 : 1;
    auto feetinbox = [&]() {
        int32_t l[3], r[3];
        // If a joint position cannot be had, the feet count as inside, so the move is allowed.
        if (!ANIM_JointPos(&b->anim, 18, r) || !ANIM_JointPos(&b->anim, 15, l)) return true;
        return BATTING_BoxAtPoint(r) == box && BATTING_BoxAtPoint(l) == box;
    };
    if (c->held & BATBTN_MOVE) {
        int32_t d = direction8(b);
        if (d >= 1024) return;
        static constexpr int8_t Sector[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
        int32_t du = Sector[d >> 7][0], dv = Sector[d >> 7][1];
        if (lefthanded()) du = -du;
        // One unit across (u) or along (v) the box: back to field x, z.
        int32_t dx = (du - dv), dz = (du + dv);
        int32_t old[3];
        // The move is tried first and judged by the feet. On failure the position is restored, and
        // the pose is marked dirty again because the joints were worked out for the rejected
        // place.
        memcpy(old, b->anim.pos, sizeof old);
        b->anim.pos[0] += dx;
        b->anim.pos[2] += dz;
        b->anim.poseDirty = 1;
        if (!feetinbox()) {
            memcpy(b->anim.pos, old, sizeof old);
            b->anim.poseDirty = 1;
            return;
        }
        // Only accepted moves are counted. BATTING_TakeContact subtracts the first offset from
        // both sides of the box.
        ps.offset[0] = int16_t(ps.offset[0] + du);
        ps.offset[1] = int16_t(ps.offset[1] + dv);
    } else if (c->held & (BATBTN_TURNLEFT | BATBTN_TURNRIGHT)) {
        int32_t t = (c->held & BATBTN_TURNLEFT) ? 3 : -3;
        w.stanceangle = int16_t(w.stanceangle + t);
        b->anim.facing = (0x80 + w.stanceangle) & 1023;
        b->anim.poseDirty = 1;
        int32_t l[3], r[3];
        bool out = !feetinbox();
        if (!out && ANIM_JointPos(&b->anim, 18, r) && ANIM_JointPos(&b->anim, 15, l)) {
            int32_t a = MOVE_Direction(r, l);
            out = a < 0x100 || a > 0x280;
        }
        if (out) {
            // Twice the step is taken off, so a refused turn ends one step to the other side of
            // where it began: from 30, a step to 33 comes back to 27.
            w.stanceangle = int16_t(w.stanceangle - 2 * t);
            b->anim.facing = (0x80 + w.stanceangle) & 1023;
            b->anim.poseDirty = 1;
        }
    }
}

// Returns 1 when a swing is to begin, with its kind set; BATTING_Swing then marks it started and
// plays the motion.
int32_t BATTING_StartSwing() {
    GameState &g = GameArea;
    SwingState &w = sw();
    FieldActor *b = batter();
    if (!b || (b->action & 0x3Eu) || !(b->action & 0xA001u)) return 0;
    if (const ControllerRecord *c = controlof(b)) {
        uint32_t btn = c->held | c->pressed;
        // When several buttons are down, the normal swing wins over power, and power over the
        // bunt.
        if (btn & BATBTN_SWING) w.kind = 1;
        else if (btn & BATBTN_POWER) w.kind = 2;
        else if (btn & BATBTN_BUNT) w.kind = 3;
        else return 0;
        if (!BattingAimOption) {
            w.verticalaim = 2;
            w.lateralaim = 4;
            int32_t d = direction8(b);
            if (upish(d)) w.verticalaim = 1;
            if (downish(d)) w.verticalaim = 3;
            if (d == 0x180 || d == 0x100 || d == 0x80) w.lateralaim = 1;
            if (d == 0x280 || d == 0x300 || d == 0x380) w.lateralaim = 7;
        }
        // Set again because the kind has just changed, and a bunt uses the full box.
        BATTING_SetContactBox();
        return 1;
    }
    // The computer batter.
    if (w.order == 10 || w.decided) return 0;
    const BallState &ball = g.ball;
    if (g.timing.pitch.hitbypitch || !ball.active || g.status.lastpitch == 8 || g.throwtarget != g.roles.catcher)
        return 0;
    int32_t s = BATTING_MomentumStep(step(15));
    int32_t u, v;
    platecoords(&u, &v);
    const int16_t *box = g.timing.pitch.box;
    int32_t dist = v - (box[4] + box[5]) / 2;
    int32_t speed = FX_Mul(ball.vel[0] - ball.vel[2], 46341);
    int32_t perceived = BATTING_CpuTiming(s, speed);
    if (perceived <= 0) return 0;
    // Distance over perceived speed gives the ticks until the ball reaches the middle of the box's
    // depth: 200 units at 10 a tick is 20.
    int32_t ticks = int32_t((int64_t(dist) << 16) / perceived);
    if (ticks < 0) return 0;
    if (ticks == 0) ticks = 1;
    BATTING_SwingHeight();
    int32_t kind = w.orderkind ? w.orderkind : 1;
    const SwingTimer *r = BATTING_SwingTimerRecord(BATTING_SwingRecord(kind));
    int32_t t6 = r ? r->t6 : 12, t8 = r ? r->t8 : 14;
    // Too early yet: decided stays clear, so the question is asked again next tick. With the
    // fallback times and no lead, a swing begins at 15 ticks or fewer and a bunt at 24 or fewer.
    if (kind == 3 ? ticks > 2 * t6 : w.lead + ticks - 1 > t8) return 0;
    // The one decision of the pitch: how far from the middle of the zone
    // the pitch will cross, against the contact step.
    w.decided = 1;
    const int16_t *z = g.status.zone;
    // Carries the ball forward by ticks in 16.16, adding gravity to the height. The middle of the
    // plate is 0 across, so pu needs nothing subtracted.
    int64_t pu = int64_t(FX_Mul(ball.pos[0] + ball.pos[2], 46341)) * ONE + int64_t(FX_Mul(ball.vel[0] + ball.vel[2], 46341)) * ticks;
    int64_t ph = int64_t(ball.pos[1] - (z[0] + z[1]) / 2) * ONE + int64_t(ball.vel[1]) * ticks +
                 int64_t(BALL_GRAVITYTICK) * ticks * ticks / 2;
    // Eight bits are dropped before the length is taken, to fit 32 bits, and eight after, which
    // leaves whole units: 30 across and 40 up gives 50.
    int32_t d = length2d(int32_t(pu >> 8), int32_t(ph >> 8)) >> 8;
    // The pitch is taken when a random draw is not above c, so pitches far from the middle are
    // mostly let go. Ten units off at a threshold of 1000 gives 10000 before the adjustments
    // below.
    int64_t c = int64_t(d) * TakeThreshold[s];
    // A batter of the lower control levels (the harder computer settings)
    // lets more of the wide pitches go by.
    if (BALL_ControlSkill(sideof(b)) <= 1) c = c * 3 / 2;
    c = c * BallTune.takethreshold >> 16;
    if (g.status.strikes == 2 && BALL_Skill() == 2) c /= 2;
    else if (g.status.strikes == 2) c = c * BallTune.twostriketake >> 16;
    if (g.status.contest) c /= 2;
    if (w.hitandrun) c += TakeThreshold[s] * 4;
    if (kind == 3) c /= 2;
    // Leaves the batter swinging unless the draw is exactly 0; BATTING_TakeContact then refuses
    // the contact, so the swing misses.
    if (w.order == 9) c = 0;
    if (int64_t(RAND_Get()) <= c) return 0;
    w.kind = uint8_t(kind);
    if (kind == 3) ++CpuMgrTally.buntattempts;
    BATTING_SetContactBox();
    return 1;
}

// Runs one tick of the batter. Returns 1 on contact, -1 when the pitch is over or there is no
// batter, and 0 otherwise.
int32_t BATTING_Swing() {
    GameState &g = GameArea;
    SwingState &w = sw();
    FieldActor *b = batter();
    BATTING_MoveInBox();
    BATTING_SetContactBox();
    if (b && (b->action & 0xA001u)) {
        // Called before the bits are cleared because it does nothing while one of them is set.
        BATTING_ResetSwing();
        b->action &= ~0x3Eu;
    }
    // Stops at 255 instead of wrapping to 0, which would make an old swing look new.
    w.ticks = w.started ? uint8_t(w.ticks < 255 ? w.ticks + 1 : 255) : 0;
    const SwingTimer *rec = recordof(b);
    const BallState &ball = g.ball;
    int32_t phase = g.timing.pitch.phase;
    if (!b || (ball.active && ball.countdown < 1)) {
        // The pitch ended before the swing reached its contact stretch, so it is recorded at the
        // lowest timing value.
        if (w.started && w.kind != 3 && (!rec || w.ticks < rec->t6)) BattingSamples.value = -ONE;
        if (w.started) g.status.swing = 1;
        BALL_Stop(0);
        if (w.started) SOUND_OnSwing();
        return -1;
    }
    if (ball.active) {
        if (!w.started || w.kind == 3) {
            // A bunt has no timing record, so it needs more than 11 ticks in place, and its value
            // is set to 0 here because BATTING_TakeContact leaves it alone for bunts.
            if (w.started && w.ticks > 11 && phase > -ONE && phase < ONE) {
                BattingSamples.value = 0;
                if (BATTING_TakeContact()) return 1;
            }
        } else if (rec) {
            // These two mark complete misses, a swing finished before the ball came or one not yet
            // ready. BATTING_TakeContact rejects phases beyond 1.0, so neither can become a hit.
            if (phase == 4 * ONE && w.ticks > rec->t7) BattingSamples.value = ONE;
            if (w.ticks < rec->t6 && phase == -4 * ONE) BattingSamples.value = -ONE;
            if (BATTING_SwingTiming() != BATTING_NOTIMING && BATTING_TakeContact()) return 1;
        }
    }
    // Comes after the contact tests, so a swing cannot meet the ball on the tick it begins.
    if (BATTING_StartSwing()) {
        w.started = 1;
        g.status.swing = 1;
        if (w.kind == 1 || w.kind == 2) BATTING_SetAction(4);
        else if (w.kind == 3 && !(b->action & 6u)) BATTING_SetAction(1);
        return 0;
    }
    const ControllerRecord *c = controlof(b);
    // The one tick at which a normal swing can be checked; holding the button through it commits
    // the batter. Power swings and computer swings cannot be held back.
    if (c && w.kind == 1 && rec && w.ticks == rec->t9) {
        if (c->held & BATBTN_SWING) return 0;
        // Let go before the check point: the swing is held back.
        Services.trailstop();
        b->anim.animFlags &= ~ANIMF_FROZEN;
        ANIM_Play(&b->anim, 10, BATTING_StanceFacing(), 0);
        w.started = w.kind = 0;
        g.status.swing = 0;
        b->action = BAT_CHECKED;
        ACTION_SetFor(b, CB_BAT_RECOVERY, 0);
        return 0;
    }
    // A bunt is held while its button is, the computer's while the pitch
    // is on its way.
    bool holding = c ? (c->held & BATBTN_BUNT) != 0 : (w.kind == 3 && ball.active);
    if (!holding && (b->action & 6u)) BATTING_SetAction(3);
    return 0;
}

void BATTING_Windows(int32_t *lateral, int32_t *vertical, int32_t *timing) {
    // The two steps add up to 0..14. With both at 4, t is about 0.64 and the lateral window about
    // 0.69 of the full sample range.
    int32_t t = (step(15) + step(16) + 1) * ONE / 14;
    *lateral = BATTING_Lerp(t, 26214, 55706);
    *vertical = BATTING_Lerp(t, 39322, 58982);
    *timing = BATTING_Lerp(t, 26214, 58982);
    // A power swing narrows the three windows to 0.7 of their width, which makes solid contact
    // harder.
    if (BATTING_SwingKind() == 2) {
        *lateral = FX_Mul(*lateral, 45875);
        *vertical = FX_Mul(*vertical, 45875);
        *timing = FX_Mul(*timing, 45875);
    }
    const FieldActor *batter = GAME_Actor(GameArea.roles.batter);
    if (!batter || !batter->controller) {
        int32_t skill = BALL_Skill();
        if (skill > 2) skill = 2;
        *lateral = FX_Mul(*lateral, CpuWindow[skill]);
        *vertical = FX_Mul(*vertical, CpuWindow[skill]);
        *timing = FX_Mul(*timing, CpuTiming[skill]);
    }
}

namespace {

// The miss of a sample outside its window, 0 inside; -1/+1 below/above.
int32_t miss(int32_t q, int32_t w, int32_t *side) {
    // The window is centred on the ideal 0.5, and a miss is measured from its edge to the end of
    // the range. A width of 32768 starts at 16384, so a sample of 8192 misses by 0.5. The zero
    // returns below avoid dividing by zero when the window reaches the end.
    int32_t lo = HALF - w / 2, hi = HALF + w / 2;
    *side = 0;
    if (q < lo) {
        *side = -1;
        return lo ? int32_t((int64_t(lo - q) << 16) / lo) : 0;
    }
    if (q > hi) {
        *side = 1;
        return hi < ONE ? int32_t((int64_t(q - hi) << 16) / (ONE - hi)) : 0;
    }
    return 0;
}

int32_t hitspeed(int32_t pw, int32_t ct, uint8_t kind) {
    // Power step 5 against a pitch of 90 gives about 7.5 + 18 + 14 = 39.5; a power swing then
    // multiplies by 1.15 and the others by 0.95.
    int32_t base = pw * 3 * ONE / 2 + pitchmph() * 13107 + 14 * ONE;
    if (BATTING_SwingKind() == 2) {
        base = FX_Mul(base, 75366);
        ct = ct * 4 / 5;
    } else {
        base = FX_Mul(base, 62259);
    }
    int32_t m = 0;
    // A better contact step means fewer draws to average, hence larger deviations and the
    // higher-valued columns more often.
    for (int32_t row = 0; row < 4; ++row) m += SpeedQuality[row][BATTING_Deviation(8 - ct)];
    // A fly or a ground ball off a bat the aim does not steer, at control
    // skill 2, loses the quality twice over.
    const FieldActor *b = batter();
    bool steered = BattingAimOption && b && controlof(b);
    if (!steered && (kind == BATTED_FLY || kind == BATTED_GROUND) && BALL_ControlSkill(sideof(b)) >= 2) m = FX_Mul(m, m);
    int32_t s = FX_Mul(base, m);
    int32_t t = abs(BattingSamples.value);
    // Squaring makes small timing errors cheaper. An error of 0.5 leaves 0.95 of the speed on a
    // normal swing but 0.9 on a power swing, and 0.8 is the least for both.
    if (BATTING_SwingKind() != 2) t = FX_Mul(t, t);
    s = FX_Mul(s, 52429 + FX_Mul(13107, ONE - t));
    int32_t o = BattingSamples.sweet;
    // Keeps the full speed at the sweet spot, falling to 0.6 at the edge of the box.
    s = FX_Mul(s, 39322 + FX_Mul(26214, ONE - FX_Mul(o, o)));
    return abs(FX_Mul(s, BallTune.launchspeed));
}

int32_t elevation(const KindRow &k) {
    // Averaging three draws gathers the results near the middle, so elevations close to k.mid are
    // common and the extremes rare.
    int32_t mean = (2 * int32_t(RAND_Get()) + 2 * int32_t(RAND_Get()) + 2 * int32_t(RAND_Get())) / 3;   // 0..65534
    int32_t t = ONE - 2 * mean;
    return BATTING_Spread(t, k.low, k.high, k.mid);
}

// The ideal elevation of the vertical aim.
int32_t aimangle() {
    uint8_t v = GameArea.timing.swing.verticalaim;
    // These are 20, 0 and 10 degrees.
    return v == 1 ? 3640 : v == 3 ? 0 : 1820;
}

// The batted-ball kind of a swing that is not a bunt, from the vertical
// aim and where the vertical sample fell (sv -1 below its window, 1 above).
uint8_t aimedkind(bool solid, int32_t sv) {
    static constexpr uint8_t Solid[7] = {BATTED_LINE, BATTED_FLY, BATTED_LINE, BATTED_GROUND,
                                         BATTED_POPUP, BATTED_LINE, BATTED_CHOPPER};
    uint8_t aim = GameArea.timing.swing.verticalaim;
    uint8_t aimed = Solid[aim < 7 ? aim : 0];
    // When contact is not solid but the height was inside its window, the fault lay in the side or
    // the timing, and the aimed kind is still kept below.
    if (solid) return aimed;
    if (aim == 1) return sv < 0 ? BATTED_CHOPPER : sv > 0 ? BATTED_POPUP : BATTED_FLY;
    if (aim == 3) return sv < 0 ? BATTED_CHOPPER : sv > 0 ? BATTED_LINE : BATTED_GROUND;
    return sv < 0 ? uint8_t(BATTED_GROUND) : sv > 0 ? uint8_t(BATTED_POPUP) : aimed;
}

}  // namespace

uint8_t BATTING_Contact(int32_t *speed, int32_t *heading, int32_t *elev) {
    GameState &g = GameArea;
    SwingState &w = g.timing.swing;
    // Adding 1 after the clamp makes the power and control steps 1..8, while the contact step
    // stays 0..7.
    int32_t pw = BATTING_MomentumStep(step(17)) + 1, ct = BATTING_MomentumStep(step(15));
    int32_t cl = BATTING_MomentumStep(step(16)) + 1;
    int32_t wl, wv, wt;
    BATTING_Windows(&wl, &wv, &wt);
    int32_t sl, sv, stt;
    int32_t ml = miss(BattingSamples.lateral, wl, &sl), mv = miss(BattingSamples.vertical, wv, &sv);
    int32_t mt = miss(BattingSamples.timing, wt, &stt);
    bool solid = !sl && !sv && !stt;
    int32_t avg = (ml + mv + mt) / 3;
    uint8_t kind;
    int32_t s;
    // The command is cleared as it is used, so it forces a single contact.
    if (g.timing.tickCommand == 3) {
        // A forced fly.
        g.timing.tickCommand = 0;
        kind = BATTED_FLY;
        s = 60 + draw(20);
        *elev = 8192;
    } else if (w.kind == 3) {
        // A bunt: pushed down it dies at the plate, up it carries.
        kind = BATTED_BUNT;
        s = pitchmph() / 12 + draw(6);
        int32_t f = w.verticalaim == 3 ? 13107 : w.verticalaim == 1 ? 52429 : HALF;
        // A pitch of 90 starts at 7 to 12. Aimed down, 0.2 of that falls under the floor of 3;
        // aimed up, 0.8 leaves 5 to 9.
        s = FX_Mul(s * ONE, f) >> 16;
        if (s < 3) s = 3;
        *elev = elevation(Kinds[BATTED_BUNT]);
    } else {
        int32_t factor = ONE;
        kind = aimedkind(solid, sv);
        // The wider the average miss, the weaker the hit, from 0.9 of the speed down to 0.3.
        // Pop-ups and choppers keep their speed.
        if (!solid && kind != BATTED_POPUP && kind != BATTED_CHOPPER) factor = BATTING_Lerp(avg, 58982, 19661);
        const KindRow &k = Kinds[kind];
        *elev = elevation(k);
        int32_t d = FX_Mul(*elev - aimangle(), 0xF333);
        // Speed falls with the cosine of the distance from the aim's ideal angle. Stopping at 75
        // degrees keeps at least about a quarter of it.
        d = clampi(d, -13653, 13653);
        s = abs(FX_Mul(hitspeed(pw, ct, kind), angcos(d))) >> 16;
        s = clampi(s, k.minspeed, k.maxspeed);
        s = FX_Mul(s * ONE, factor) >> 16;
    }
    // A few batters of the rosters hit in their own way.
    if (const FieldActor *b = batter()) {
        // Applied after the clamps, so these batters can pass the speed limits of the kind.
        int32_t id = g.rosterids[ACTOR_Side(b)][ACTOR_RosterSlot(b) % GAME_ROSTER];
        // The kind remains a bunt, so the heading below still follows the bunt rule and the ball
        // gets no spin, even at this elevation of 30 to 45 degrees.
        if ((id == 806 || id == 817) && kind == BATTED_BUNT) {
            s = 45 + draw(10);
            *elev = 5461 + draw(2730);
        } else if (id == 808) {
            s = FX_Mul(s * ONE, 91750) >> 16;
        } else if (id == 802 && w.kind == 2) {
            s = 55 + draw(35);
        }
    }
    int32_t h;
    if (kind == BATTED_BUNT) {
        // Control step 8 spreads bunts over 4368 and step 1 over 9464, centred on the aim. Aim 4
        // points at 8192, which is 45 degrees.
        int32_t range = (9 - cl) * 728 + 3640;
        h = w.lateralaim * 2048 + draw(range) - range / 2;
    } else {
        // The timing sends the ball round from left-centre (right-handed) or
        // right-centre (left-handed); an open or closed stance sends it
        // further round; the control step narrows the spread.
        int32_t a = FX_Mul(BattingSamples.value, 20935);
        // The two formulas mirror each other about 45 degrees. A value of 0 sends the ball to 55
        // degrees for a right-handed batter and 35 for a left-handed one.
        h = g.status.battinghand == 1 ? 6371 - a : a + 10012;
        // A stance turned by 100 units adds or removes 6371, about 35 degrees.
        h += FX_Mul(2 * BATTING_InvLerp(w.stanceangle * ONE, -100 * ONE, 100 * ONE) - ONE, 6371);
        int32_t spread = cl * 273;
        h += draw(2 * spread + 1) - spread;
    }
    *heading = h & 0xFFFF;
    *speed = s < 1 ? 1 : s;
    return kind;
}

void BATTING_BattedSpin(int32_t elev, int32_t heading) {
    GameState &g = GameArea;
    int32_t *spin = g.ball.spin;
    spin[0] = spin[1] = spin[2] = 0;
    // Relies on contactkind having been stored for this contact already.
    if (g.status.contactkind == BATTED_BUNT) return;
    // Backspin lifts a ball struck under its middle and topspin dives one
    // struck over it; side spin, strongest on a level swing, hooks or
    // slices it. Spin values are whole numbers in 16.16.
    const PlayerCard *c = cardof(batter());
    int32_t r = c ? int32_t(PLAYERDB_CardField(c, 17)) : 50;
    int32_t p = (r > 99 ? 99 : r) * 255 / 99;
    int32_t d = int32_t(int16_t(elev)) - aimangle();
    // Stretches the difference from the ideal angle by 3.8, up to 90 degrees: 10 degrees off
    // becomes 38. The sine then feeds the lift spin, while the side spin fades with the square of
    // the cosine.
    int32_t a = FX_Mul(abs(d), 0x3CCCC);
    if (a > 16384) a = 16384;
    int32_t lift = BATTING_Lerp(p * ONE / 255, 49152, ONE);
    int32_t b = FX_Mul(angsin(a) * 2000 + 200 * ONE, lift);
    int32_t ca = angcos(a);
    int32_t side = FX_Mul(FX_Mul(FX_Mul((p * 62 / 10 + 1500) * ONE, ca), BATTING_Lerp(BattingSamples.lateral, 45875, 78643)), ca);
    if (lefthanded()) side = -side;
    if (d < 0) b = -b;
    if (BATTING_SwingKind() == 2) {
        b = FX_Mul(b, 85197);
        side = FX_Mul(side, 85197);
    }
    spin[0] = FX_Mul(b, -angcos(heading));
    spin[1] = side;
    spin[2] = FX_Mul(b, -angsin(heading));
}

void BATTING_ContactLaunch() {
    GameState &g = GameArea;
    const FieldActor *b = batter();
    // With aiming on, a human's aim comes from where the ball met the box, and it must be set
    // before BATTING_Contact chooses the kind from it.
    if (BattingAimOption && (!b || controlof(b))) BATTING_AimFromContact();
    int32_t speed, heading, elev;
    uint8_t kind = BATTING_Contact(&speed, &heading, &elev);
    // Stored before BATTING_BattedSpin runs, because that reads it to leave bunts without spin.
    g.status.contactkind = kind;
    g.status.battedkind = kind == BATTED_POPUP ? 4 : kind == BATTED_FLY ? 1 : kind;
    // The launch height is raised to at least 8 units above the ground.
    int32_t point[3] = {g.ball.pos[0], g.ball.pos[1] < 8 ? 8 : g.ball.pos[1], g.ball.pos[2]};
    g.status.ballphysics = 0;
    BATTING_BattedSpin(elev, heading);
    BALL_LaunchBatted(point, speed, heading, int32_t(int16_t(elev)));
    FieldActor *batter = GAME_Actor(g.roles.batter);
    if (batter && !g.status.contest) batter->action |= BAT_CONTACT;
    if (kind == BATTED_BUNT && !controlof(b)) ++CpuMgrTally.buntsbunted;
    // The roster entry with this id starts a bat toss on contact.
    if (batter && g.rosterids[ACTOR_Side(batter)][ACTOR_RosterSlot(batter) % GAME_ROSTER] == 822) BAT_TossStart(batter);
    SOUND_OnBatContact();
}
