#include "ballgame/batting.h"

#include <cstdlib>
#include <cstring>

#include "audio/gamesound.h"
#include "ballgame/actors.h"
#include "ballgame/ball.h"
#include "ballgame/gamestate.h"
#include "ballgame/random.h"
#include "cmn/fixmath.h"
#include "data/playerdb.h"

ContactSamples BattingSamples;

namespace {

constexpr int32_t ONE = 65536, HALF = 32768;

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

constexpr int32_t SpeedQuality[4][4] = {
    {57016, 58982, 60293, 60620},
    {655, 983, 1310, 2293},
    {131, 327, 655, 1507},
    {0, 65, 131, 1114},
};
// The computer batter's windows by computer skill 0..2.
constexpr int32_t CpuWindow[3] = {42598, 55705, 64225};
constexpr int32_t CpuTiming[3] = {58982, 62259, 64225};

const PlayerCard *cardof(const FieldActor *a) {
    if (!a) return nullptr;
    uint32_t card = a->card;
    if (card < offsetof(GameState, cards) || card + sizeof(PlayerCard) > offsetof(GameState, cards) + sizeof GameArea.cards)
        return nullptr;
    return reinterpret_cast<const PlayerCard *>(reinterpret_cast<const uint8_t *>(&GameArea) + card);
}

// A rating 0..99 of the batter's card made a step 0..7.
int32_t step(int32_t field) {
    const PlayerCard *c = cardof(GAME_Actor(GameArea.roles.batter));
    int32_t r = c ? int32_t(PLAYERDB_CardField(c, field)) : 50;
    if (r > 99) r = 99;
    return (r * 255 / 99) >> 5;
}

int32_t draw(int32_t range) { return range > 0 ? int32_t(RAND_Get() % uint32_t(range)) : 0; }
int32_t clampi(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

int32_t pitchmph() { return GameArea.timing.pitchMph > 0 ? GameArea.timing.pitchMph : 85; }

// Where the ball is across the plate line, and how far in front of it.
void platecoords(int32_t *u, int32_t *v) {
    const BallState &b = GameArea.ball;
    *u = FX_Mul(b.pos[0] + b.pos[2], 46341);
    *v = FX_Mul(b.pos[2] - b.pos[0], 46341);
}

bool inzone(const int32_t p[3]) {
    const int16_t *z = GameArea.status.zone;   // height top, bottom, u left, right
    int32_t u = FX_Mul(p[0] + p[2], 46341);
    return u >= z[2] && u <= z[3] && p[1] >= z[1] && p[1] <= z[0];
}

// The computer batter's choice as the pitch comes in, from where it will
// cross and the count.
uint8_t decide() {
    const GameStatus &s = GameArea.status;
    bool zone = inzone(GameArea.ball.plate);
    int32_t chance;   // of 100
    if (zone) chance = s.strikes == 2 ? 86 : (s.balls == 3 && s.strikes == 0) ? 20 : (s.balls + s.strikes == 0) ? 45 : 64;
    else chance = s.strikes == 2 ? 38 : s.balls == 3 ? 12 : 24;
    return draw(100) < chance ? 1 : 0;
}

}  // namespace

void BATTING_BuildSwingTimers() {}
void BATTING_ZoneDefaults() {}
void BATTING_ClearSwing() { memset(GameArea.timing.swing, 0, sizeof GameArea.timing.swing); }
void BATTING_Free() {}

void BATTING_SetAction(int32_t) {}
int32_t BATTING_SwingKind() { return 1; }

int32_t BATTING_Spread(int32_t t, int32_t low, int32_t high, int32_t mid) {
    return t < 0 ? mid + FX_Mul(t, mid - low) : mid + FX_Mul(t, high - mid);
}

int32_t BATTING_Deviation(int32_t n) {
    if (n < 1) n = 1;
    int32_t sum = 0;
    for (int32_t k = 0; k < n; ++k) sum += int32_t(RAND_Get() & 7);
    int32_t d = abs((sum + n / 2) / n - 3);
    return d > 3 ? 3 : d;
}

int32_t BATTING_Swing() {
    GameState &g = GameArea;
    GameStatus &s = g.status;
    const BallState &b = g.ball;
    int32_t u, v;
    platecoords(&u, &v);
    // The choice is made a few ticks out, when the crossing is known well.
    if (b.countdown <= 12 && s.swingplan == 0xFF) s.swingplan = decide();
    bool arrived = v <= 0 || b.countdown <= 0 || !b.active;
    if (!arrived) return 0;
    if (s.swingplan == 0xFF) s.swingplan = decide();
    (void)u;
    if (s.swingplan == 0) return -1;
    s.swing = 1;
    // Contact or a miss: the batter's contact against the pitch's rating.
    int32_t ct = step(15), rating = g.timing.pitch.rating;
    int32_t chance = (inzone(b.plate) ? 58 : 28) + ct * 3 - rating / 16;
    if (draw(100) >= clampi(chance, 10, 95)) return -1;
    // The computer batter's samples: spread around the middle by skill.
    int32_t spread = 34000 - ct * 1500;
    BattingSamples.lateral = HALF + draw(2 * spread + 1) - spread;
    BattingSamples.vertical = HALF + draw(2 * spread + 1) - spread;
    BattingSamples.timing = HALF + draw(2 * spread + 1) - spread;
    s.contactquality = uint8_t(clampi(255 - (abs(BattingSamples.lateral - HALF) + abs(BattingSamples.vertical - HALF)) / 128, 0, 255));
    return 1;
}

void BATTING_Windows(int32_t *lateral, int32_t *vertical, int32_t *timing) {
    int32_t t = (step(15) + step(16) + 1) * ONE / 14;
    *lateral = BATTING_Lerp(t, 26214, 55706);
    *vertical = BATTING_Lerp(t, 39322, 58982);
    *timing = BATTING_Lerp(t, 26214, 58982);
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

int32_t hitspeed(int32_t pw, int32_t ct) {
    int32_t base = pw * 3 * ONE / 2 + pitchmph() * 13107 + 14 * ONE;
    if (BATTING_SwingKind() == 2) {
        base = FX_Mul(base, 75366);
        ct = ct * 4 / 5;
    } else {
        base = FX_Mul(base, 62259);
    }
    int32_t m = 0;
    for (int32_t row = 0; row < 4; ++row) m += SpeedQuality[row][BATTING_Deviation(8 - ct)];
    int32_t s = FX_Mul(base, m);
    int32_t t = abs(BattingSamples.timing - HALF) * 2;
    if (BATTING_SwingKind() != 2) t = FX_Mul(t, t);
    s = FX_Mul(s, 52429 + FX_Mul(13107, ONE - t));
    int32_t o = abs(BattingSamples.lateral - HALF) * 2;
    s = FX_Mul(s, 39322 + FX_Mul(26214, ONE - FX_Mul(o, o)));
    return abs(s);
}

int32_t elevation(const KindRow &k) {
    int32_t mean = (2 * int32_t(RAND_Get()) + 2 * int32_t(RAND_Get()) + 2 * int32_t(RAND_Get())) / 3;   // 0..65534
    int32_t t = ONE - 2 * mean;
    return BATTING_Spread(t, k.low, k.high, k.mid);
}


}  // namespace

uint8_t BATTING_Contact(int32_t *speed, int32_t *heading, int32_t *elev) {
    GameState &g = GameArea;
    int32_t pw = step(17) + 1, ct = step(15), cl = step(16) + 1;
    int32_t wl, wv, wt;
    BATTING_Windows(&wl, &wv, &wt);
    int32_t sl, sv, stt;
    int32_t ml = miss(BattingSamples.lateral, wl, &sl), mv = miss(BattingSamples.vertical, wv, &sv);
    int32_t mt = miss(BattingSamples.timing, wt, &stt);
    bool solid = !sl && !sv && !stt;
    int32_t avg = (ml + mv + mt) / 3;
    uint8_t kind;
    int32_t s;
    if (g.timing.tickCommand == 3) {
        // A forced fly.
        g.timing.tickCommand = 0;
        kind = BATTED_FLY;
        s = 60 + draw(20);
        *elev = 8192;
    } else {
        // The computer batter aims a line drive; the vertical sample moves it.
        int32_t factor = ONE;
        if (solid) kind = BATTED_LINE;
        else if (sv < 0) kind = BATTED_GROUND;
        else if (sv > 0) kind = BATTED_POPUP;
        else kind = BATTED_LINE;
        if (!solid && sv < 0 && mv > HALF) kind = BATTED_CHOPPER;
        if (!solid && sv > 0 && mv < HALF) kind = BATTED_FLY;
        if (!solid && kind != BATTED_POPUP && kind != BATTED_CHOPPER) factor = BATTING_Lerp(avg, 58982, 19661);
        const KindRow &k = Kinds[kind];
        *elev = elevation(k);
        int32_t d = FX_Mul(*elev - 1820, 0xF333);
        d = clampi(d, -13653, 13653);
        s = abs(FX_Mul(hitspeed(pw, ct), angcos(d))) >> 16;
        s = clampi(s, k.minspeed, k.maxspeed);
        s = FX_Mul(s * ONE, factor) >> 16;
    }
    // Heading: the timing sends the ball round from left-centre (right-handed)
    // or right-centre (left-handed); the control step narrows the spread.
    int32_t a = FX_Mul((BattingSamples.timing - HALF) * 2, 20935);
    int32_t h = g.status.battinghand == 1 ? 6371 - a : a + 10012;
    int32_t spread = cl * 273;
    h += draw(2 * spread + 1) - spread;
    *heading = h & 0xFFFF;
    *speed = s < 1 ? 1 : s;
    return kind;
}

void BATTING_ContactLaunch() {
    GameState &g = GameArea;
    int32_t speed, heading, elev;
    uint8_t kind = BATTING_Contact(&speed, &heading, &elev);
    g.status.contactkind = kind;
    g.status.battedkind = kind == BATTED_POPUP ? 4 : kind == BATTED_FLY ? 1 : kind;
    int32_t point[3] = {g.ball.pos[0], g.ball.pos[1] < 8 ? 8 : g.ball.pos[1], g.ball.pos[2]};
    g.status.ballphysics = 0;
    BALL_LaunchBatted(point, speed, heading, int32_t(int16_t(elev)));
    FieldActor *batter = GAME_Actor(g.roles.batter);
    if (batter && !g.status.contest) batter->action |= 0x40000;
    if (batter && g.rosterids[ACTOR_Side(batter)][ACTOR_RosterSlot(batter) % GAME_ROSTER] == 822) BAT_TossStart(batter);
    AUDIO_Event(0x7A, speed, kind == BATTED_POPUP ? 1 : 0, -1);
}
