// velmora-sim contact: what the pitches and the batted balls of C games look
// like, and how the fielders' own work would decide each ball put in play.
// A diagnostic for tuning, not a game feature: while a batted ball is in
// play it holds the play state's settling back until a fielder has the ball
// (or it is gone), so the fielders finish their chase; then the play ends
// as it does in a game.
//
// A ground ball fielded in time is an out when the fielder's pick-up, a
// transfer of TRANSFER ticks and his throw to first beat the batter-runner,
// who needs RUNNERTICKS (4.3 s at 60 logic ticks a second) from contact.
#include "simcontact.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ballgame/actorsvc.h"
#include "ballgame/atbat.h"
#include "ballgame/ball.h"
#include "ballgame/batting.h"
#include "ballgame/eventlog.h"
#include "ballgame/fielding.h"
#include "ballgame/gamestate.h"
#include "ballgame/loop.h"
#include "ballgame/playstate.h"
#include "ballgame/walls.h"
#include "data/nvram.h"
#include "data/playerdb.h"

namespace {

constexpr int32_t TICKS_PER_SECOND = 60, RUNNERTICKS = 258, TRANSFER = 30, GIVEUP = 900;
constexpr double MPH_PER_UNIT = TICKS_PER_SECOND / 16.0 * 3600.0 / 5280.0;   // field units a tick to mph

enum Outcome { FOUL, HOMERUN, AIROUT, GROUNDOUT, INFIELDHIT, HIT, UNSETTLED, OUTCOMES };
const char *OutcomeName[OUTCOMES] = {"foul", "over the wall", "caught in the air", "thrown out at first",
                                     "fielded, runner safe", "not fielded in time", "unsettled"};

struct Batted {
    int32_t kind = 0, pitchtype = 0, pitchmph = 0;
    double launchmph = 0, angle = 0, landingft = 0, hangticks = 0;
    double nearestft = 0;     // the nearest fielder's distance from the landing point at contact
    double ranft = 0;         // how far the fielder who took the ball stood from where he took it, at contact
    int32_t start[9][3] = {}; // the fielders' places at contact
    int32_t heading = 0, catchheight = 0, dived = 0;
    double q[3] = {}, w[3] = {}, value = 0, sweet = 0;   // the contact samples and windows (lateral, vertical, timing)
    int32_t dropped = 0;      // a fielder touched it and did not hold it
    int32_t outcome = UNSETTLED, fielder = -1, fieldedat = 0, throwticks = 0, touched = 0;
};

struct Watch {
    bool on = false;
    int32_t ticks = 0;
    Batted b;
} W;

std::vector<Batted> Balls;
int32_t PitchCount[9][20];   // type, speed bins of 5 mph from 0
std::vector<double> PlateHeights, AimHeights;   // each pitch: where it will cross the plate, its aim (field units)
double FatigueSum = 0, WarmSum[9] = {};
int32_t WarmCount[9] = {};
int32_t Pitches = 0, Cold = 0;   // pitches thrown, by an arm short of his warm-up
int32_t Swings = 0;              // pitches the batter swung at (bunts too)
bool Recorded = false;           // this pitch's batted ball is counted (the play may settle over many ticks)
int32_t Strikeouts = 0, Walks = 0;
PlayStateHandler Settle = nullptr;

double feet(int32_t units) { return units / 16.0; }
double planar(const int32_t a[3], const int32_t b[3]) {
    double dx = a[0] - b[0], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dz * dz);
}

void startball() {
    GameState &g = GameArea;
    const BallState &ball = g.ball;
    Batted &b = W.b;
    b = Batted{};
    b.kind = g.status.contactkind;
    if (const char *scale = std::getenv("VELMORA_CONTACT_SCALE")) {
        // An experiment: the same ball hit harder (or softer) by this factor.
        double vx = ball.vel[0] / 65536.0, vy = ball.vel[1] / 65536.0, vz = ball.vel[2] / 65536.0;
        double h = std::sqrt(vx * vx + vz * vz), v = std::sqrt(h * h + vy * vy) * std::atof(scale);
        int32_t heading = int32_t(std::lround(std::atan2(-vx, vz) * 32768.0 / M_PI)) & 0xFFFF;
        int32_t elev = int32_t(std::lround(std::atan2(vy, h) * 32768.0 / M_PI));
        int32_t spin[3];
        std::memcpy(spin, ball.spin, sizeof spin);
        int32_t from[3];
        std::memcpy(from, ball.launch, sizeof from);
        BALL_LaunchBatted(from, int32_t(std::lround(v)), heading, elev);
        std::memcpy(GameArea.ball.spin, spin, sizeof spin);
    }
    const ContactSamples &cs = BattingSamples;
    int32_t wl, wv, wt;
    BATTING_Windows(&wl, &wv, &wt);
    const int32_t qs[3] = {cs.lateral, cs.vertical, cs.timing}, ws[3] = {wl, wv, wt};
    for (int32_t k = 0; k < 3; ++k) b.q[k] = qs[k] / 65536.0, b.w[k] = ws[k] / 65536.0;
    b.value = cs.value / 65536.0;
    b.sweet = cs.sweet / 65536.0;
    b.pitchtype = g.timing.pitch.type;
    b.pitchmph = g.timing.pitchMph;
    double vx = ball.vel[0] / 65536.0, vy = ball.vel[1] / 65536.0, vz = ball.vel[2] / 65536.0;
    double h = std::sqrt(vx * vx + vz * vz);
    b.launchmph = std::sqrt(h * h + vy * vy) * MPH_PER_UNIT;
    b.angle = std::atan2(vy, h) * 180.0 / M_PI;
    b.heading = int32_t(std::atan2(-vx, vz) * 180.0 / M_PI);   // degrees from the first-base line
    const int32_t home[3] = {0, 0, 0};
    b.landingft = feet(int32_t(planar(ball.catchpt, home)));
    b.hangticks = ball.countdown + ball.sincelaunch;
    double nearest = 1e9;
    for (int32_t slot = 0; slot < 9; ++slot)
        if (const FieldActor *f = FIELD_Fielder(slot)) {
            nearest = std::min(nearest, planar(f->anim.pos, ball.catchpt));
            std::memcpy(b.start[slot], f->anim.pos, sizeof b.start[slot]);
        }
    b.nearestft = feet(int32_t(nearest));
    if (std::getenv("VELMORA_CONTACT_RUNNER")) {
        // An experiment: the batter counts as a runner on his way to first,
        // as he will once the play's real end lands, so the catch roll is
        // rolled (with nobody running every touch is a clean catch).
        if (FieldActor *batter = GAME_Actor(g.roles.batter)) {
            g.runners[0] = g.roles.batter;
            batter->moveKind = 1;
        }
    }
    W.on = true;
    W.ticks = 0;
}

// The play-state handler while a batted ball is in play.
void watchball() {
    GameState &g = GameArea;
    const BallState &ball = g.ball;
    if (!W.on) startball();
    Batted &b = W.b;
    ++W.ticks;
    if (g.field.countedinplay) b.touched = 1;
    if (b.touched && !FIELD_Holder()) b.dropped = 1;
    FieldActor *holder = FIELD_Holder();
    bool behind = ball.pos[0] > 0 || ball.pos[2] < 0;
    bool done = false;
    if (ball.overwall) {
        bool fair = ball.pos[0] <= 0 && ball.pos[2] >= 0;   // where it crossed the wall
        b.outcome = fair && !ball.foul ? HOMERUN : FOUL;
        done = true;
    } else if (holder) {
        b.fielder = holder->position;
        for (int32_t slot = 0; slot < 9; ++slot)
            if (FIELD_Fielder(slot) == holder) b.fielder = slot;
        b.fieldedat = ball.sincelaunch;
        b.catchheight = ball.pos[1];
        b.dived = (holder->flagsB & (ACTB_DIVE | ACTB_LEAP)) != 0 || (holder->action & (FACT_DIVING | FACT_LEAPING)) != 0;
        if (b.fielder >= 0 && b.fielder < 9) b.ranft = feet(int32_t(planar(b.start[b.fielder], holder->anim.pos)));
        if (g.field.flycaught) {
            b.outcome = AIROUT;
        } else {
            const int32_t *first = ACTOR_BaseSpot(1);
            double d = first ? planar(holder->anim.pos, first) : 0;
            b.throwticks = d < 40 ? 0 : TRANSFER + int32_t(d / (FIELDER_ThrowSpeed(holder) / 65536.0));
            b.outcome = b.fieldedat + b.throwticks < RUNNERTICKS ? GROUNDOUT : b.fielder >= 6 ? HIT : INFIELDHIT;
        }
        done = true;
    } else if ((ball.foul || (ball.landings > 0 && behind && !ball.pastbases)) && !holder) {
        b.outcome = FOUL;
        done = true;
    } else if (W.ticks > GIVEUP || !ball.active) {
        b.outcome = W.ticks > GIVEUP ? UNSETTLED : HIT;
        done = true;
    }
    if (!done) return;
    if (!Recorded) Balls.push_back(b);
    Recorded = true;
    W.on = false;
    g.status.pitchwait = 0xFFFE;   // the stand-in settles at once
    Settle();
}

void histogram(const char *title, const std::vector<double> &v, double lo, double step, int32_t bins) {
    std::vector<int32_t> n(size_t(bins), 0);
    for (double x : v) {
        int32_t k = int32_t(std::floor((x - lo) / step));
        n[size_t(k < 0 ? 0 : k >= bins ? bins - 1 : k)]++;
    }
    std::printf("%s (%zu)\n", title, v.size());
    for (int32_t k = 0; k < bins; ++k)
        if (n[size_t(k)])
            std::printf("  %6.4g..%-6.4g %5d %5.1f%%\n", lo + k * step, lo + (k + 1) * step, n[size_t(k)],
                        100.0 * n[size_t(k)] / double(v.size()));
}

}  // namespace

int SIM_Contact(long seed, long count, bool (*begin)(long home, long away, long seed)) {
    static const char *Kinds[7] = {"none", "fly ball", "line drive", "ground ball", "pop-up", "bunt", "chopper"};
    for (long k = 0; k < count; ++k) {
        long h = (seed + k) % 30, v = (seed + 11 * k + 7) % 30;
        if (v == h) v = (v + 1) % 30;
        W.on = false;
        if (!begin(h, v, seed + k)) return 1;
        if (k == 0) std::printf("wall: %d segments, centre field at %d ft\n", Wall.count, WALL_DistanceAt(8192) / 16);
        if (const char *skill = std::getenv("VELMORA_CONTACT_SKILL"))   // an experiment: the computer's skill 0..3
            GameSetupBlock.options = (GameSetupBlock.options & ~(3u << 11)) | (uint32_t(std::atoi(skill)) & 3) << 11;
        Settle = PlayStates[PS_BALLINPLAY];
        PlayStates[PS_BALLINPLAY] = watchball;
        uint8_t released = 0;
        bool crossing = false, swung = true;
        for (uint32_t t = 0; t < 5000000 && GameArea.status.runstate == 1; ++t) {
            GAME_LogicTick();
            const GameStatus &s = GameArea.status;
            if (s.pitchreleased && !released) {
                int32_t type = s.nextpitch > 8 ? 0 : s.nextpitch, mph = GameArea.timing.pitchMph;
                int32_t bin = mph / 5 < 0 ? 0 : mph / 5 > 19 ? 19 : mph / 5;
                crossing = true;
                AimHeights.push_back(GameArea.pitchtarget[1]);
                const PitchingCard *card = ATBAT_PitcherCard();
                bool cold = card && PLAYERDB_PitchCardField(card, 50) < 7;
                PitchCount[type][bin]++;
                if (!cold) WarmSum[type] += mph, ++WarmCount[type];
                FatigueSum += ATBAT_FatigueFactor(card) / 65536.0;
                Cold += cold;
                ++Pitches;
            }
            if (s.pitchreleased && !released) swung = false, Recorded = false;
            if (GameArea.timing.swing.started && !swung) swung = true, ++Swings;
            released = s.pitchreleased;
            const BallState &ball = GameArea.ball;
            if (crossing && ball.kind == BALLKIND_PITCHED && ball.active) {
                if (ball.pos[2] - ball.pos[0] <= 0) {   // the plate's line, between the foul lines' feet
                    PlateHeights.push_back(ball.pos[1]);
                    crossing = false;
                }
            } else if (crossing && ball.kind != BALLKIND_PITCHED) {
                crossing = false;   // hit before the plate
            }
        }
        int32_t at = 0;
        for (int32_t code = EVENTLOG_First(&at); code != EVENTLOG_END; code = EVENTLOG_Next(&at)) {
            if (code == EVT_STRUCKLOOKING || code == EVT_STRUCKSWINGING) ++Strikeouts;
            if (code == EVT_WALK || code == EVT_HITBYPITCH) ++Walks;
        }
        GAME_End(0);
    }
    std::printf("contact over %ld game%s, seed %ld (%d logic ticks a second)\n\npitch speeds by type (mph)\n", count,
                count == 1 ? "" : "s", seed, TICKS_PER_SECOND);
    for (int32_t type = 0; type < 9; ++type) {
        int32_t n = 0;
        double sum = 0;
        for (int32_t bin = 0; bin < 20; ++bin) n += PitchCount[type][bin], sum += PitchCount[type][bin] * (bin * 5 + 2.5);
        if (!n) continue;
        std::printf("  type %d: %6d pitches, mean %5.1f (warm arms %5.1f):", type, n, sum / n,
                    WarmCount[type] ? WarmSum[type] / WarmCount[type] : 0.0);
        for (int32_t bin = 0; bin < 20; ++bin)
            if (PitchCount[type][bin]) std::printf(" %d-%d %.0f%%", bin * 5, bin * 5 + 4, 100.0 * PitchCount[type][bin] / n);
        std::printf("\n");
    }
    if (Pitches)
        std::printf("  mean fatigue factor %.3f; %.1f%% of the pitches by an arm short of his warm-up\n",
                    FatigueSum / Pitches, 100.0 * Cold / Pitches);
    histogram("\npitch heights at the plate (field units; the zone runs 32..69)", PlateHeights, 0, 8, 14);
    histogram("their aim heights", AimHeights, 0, 8, 14);
    std::vector<double> speed, angle, landing;
    int32_t byoutcome[OUTCOMES] = {}, bykind[7][OUTCOMES] = {};
    double ahead[2][2] = {};   // caught / not caught fly and line drives: sum of nearest-fielder distance, count
    for (const Batted &b : Balls) {
        ++byoutcome[b.outcome];
        ++bykind[b.kind < 7 ? b.kind : 0][b.outcome];
        if (b.outcome == FOUL) continue;
        speed.push_back(b.launchmph);
        angle.push_back(b.angle);
        landing.push_back(b.landingft);
        if (b.kind == BATTED_FLY || b.kind == BATTED_LINE) {
            int32_t c = b.outcome == AIROUT ? 0 : 1;
            ahead[c][0] += b.nearestft;
            ahead[c][1] += 1;
        }
    }
    std::printf("\n");
    histogram("launch speed of fair balls (mph)", speed, 0, 10, 14);
    histogram("launch angle of fair balls (degrees)", angle, -90, 10, 18);
    histogram("landing distance of fair balls (ft, first touch down through 6 ft)", landing, 0, 50, 10);
    std::printf("\noutcome by kind\n  %-12s", "");
    for (int32_t o = 0; o < OUTCOMES; ++o) std::printf(" %8.8s", OutcomeName[o]);
    std::printf("\n");
    for (int32_t k = 1; k < 7; ++k) {
        std::printf("  %-12s", Kinds[k]);
        for (int32_t o = 0; o < OUTCOMES; ++o) std::printf(" %8d", bykind[k][o]);
        std::printf("\n");
    }
    int32_t fair = int32_t(Balls.size()) - byoutcome[FOUL];
    int32_t outs = byoutcome[AIROUT] + byoutcome[GROUNDOUT];
    int32_t inplay = fair - byoutcome[HOMERUN];
    std::printf("\nfair balls %d, of them over the wall %d; of the balls in play %d outs by fielders (%.1f%%)\n", fair,
                byoutcome[HOMERUN], outs, inplay ? 100.0 * outs / inplay : 0.0);
    for (int32_t c = 0; c < 2; ++c)
        if (ahead[c][1])
            std::printf("  fly balls and line drives %s: nearest fielder %.0f ft from the landing point at contact\n",
                        c ? "not caught" : "caught", ahead[c][0] / ahead[c][1]);
    int32_t hits = byoutcome[HOMERUN] + byoutcome[INFIELDHIT] + byoutcome[HIT];
    int32_t atbats = fair + Strikeouts;
    std::printf("strikeouts %d, walks and hit batsmen %d; batting average the fielders' work gives %.3f "
                "(hits %d in %d at-bats)\n",
                Strikeouts, Walks, atbats ? double(hits) / atbats : 0.0, hits, atbats);
    if (std::getenv("VELMORA_CONTACT_LIST")) {
        std::printf("\nkind mph angle heading landing hang | outcome fielder ranft at-tick height nearest\n");
        for (const Batted &b : Balls)
            std::printf("%d %5.1f %5.1f %4d %5.0f %4.0f | %-22s %2d %5.0f %4d %4d %5.0f%s\n", b.kind, b.launchmph,
                        b.angle, b.heading, b.landingft, b.hangticks, OutcomeName[b.outcome], b.fielder, b.ranft,
                        b.fieldedat, b.catchheight, b.nearestft, b.dived ? " dive" : "");
    }
    {
        // Where the contact samples fell against their windows: below, inside, above.
        int32_t where[3][3] = {}, solid = 0, n = 0;
        double value = 0, sweet = 0;
        for (const Batted &b : Balls) {
            if (b.kind == BATTED_BUNT) continue;
            bool in = true;
            for (int32_t k = 0; k < 3; ++k) {
                double lo = 0.5 - b.w[k] / 2, hi = 0.5 + b.w[k] / 2;
                int32_t x = b.q[k] < lo ? 0 : b.q[k] > hi ? 2 : 1;
                ++where[k][x];
                in = in && x == 1;
            }
            solid += in;
            value += std::fabs(b.value);
            sweet += std::fabs(b.sweet);
            ++n;
        }
        if (n) {
            static const char *names[3] = {"lateral", "vertical", "timing"};
            std::printf("\ncontact samples of %d swings (below / inside / above the window):", n);
            for (int32_t k = 0; k < 3; ++k)
                std::printf(" %s %d/%d/%d", names[k], where[k][0], where[k][1], where[k][2]);
            std::printf("\n  solid %d (%.0f%%), mean |timing value| %.2f, mean |sweet-spot offset| %.2f\n", solid,
                        100.0 * solid / n, value / n, sweet / n);
            std::vector<double> vq;
            for (const Batted &b : Balls)
                if (b.kind != BATTED_BUNT) vq.push_back(b.q[1]);
            histogram("  vertical quality (0 the contact box's bottom, 1 its top)", vq, 0, 0.1, 10);
            std::vector<double> tv;
            for (const Batted &b : Balls)
                if (b.kind != BATTED_BUNT) tv.push_back(b.value);
            histogram("  timing value (-1 late .. 1 early)", tv, -1, 0.2, 10);
            std::printf("  swings %d of %d pitches (%.0f%%), contact on %.0f%% of the swings\n", Swings, Pitches,
                        Pitches ? 100.0 * Swings / Pitches : 0.0, Swings ? 100.0 * n / Swings : 0.0);
        }
    }
    {
        int32_t dropped = 0;
        for (const Batted &b : Balls) dropped += b.dropped;
        std::printf("balls a fielder touched and did not hold (rebounds, scatters, misses): %d\n", dropped);
    }
    std::vector<double> pace;
    for (const Batted &b : Balls)
        if (b.outcome == AIROUT && b.fieldedat > 0) pace.push_back(b.ranft * TICKS_PER_SECOND / b.fieldedat);
    histogram("\ncaught in the air: the catcher's way from his place at contact over the ball's time (ft/s)", pace, 0,
              5, 12);
    std::printf("  by the fielder (slot 0 catcher .. 8 right field):");
    for (int32_t slot = 0; slot < 9; ++slot) {
        int32_t n = 0;
        for (const Batted &b : Balls) n += b.outcome == AIROUT && b.fielder == slot;
        std::printf(" %d", n);
    }
    std::printf("\n");
    std::printf("(a ground ball fielded counts as an out when pick-up + %d ticks + the throw to first beat %d ticks)\n",
                TRANSFER, RUNNERTICKS);
    return 0;
}
