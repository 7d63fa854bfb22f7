// The pitch: its launch with the movement of its type, the aim corrected
// once for that movement, the pitch tick (zone, location code, contact
// phase) and the steering and hit-by-pitch check of a live pitch.
#include <cstdlib>
#include <cstring>

#include "ballgame/ball.h"
#include "ballgame/gamestate.h"
#include "ballgame/random.h"
#include "cmn/fixmath.h"
#include "data/nvram.h"

// Starts as an empty function, so BALL_Update can call it without a null test.
void (*BALL_PitchReaction)() = [] {};

namespace {

// Factors in 16.16: speed 0.75, 0.83 and 0.90. The gravity factors below are their squares, so a
// slowed pitch still follows the same curve; change the two tables together.
constexpr int32_t PitchSpeedFactor[3] = {49152, 54394, 58982};
constexpr int32_t PitchGravityFactor[3] = {36864, 45147, 53084};
constexpr int32_t SteeringFactor[3] = {32768, 45875, 55705};
constexpr int32_t ROOT2 = 0xB504;   // 0.7071

// The first two fields give the direction of the spin axis, the last two its strength at rating 0
// and 255. Low may exceed high, as in row 1, where a better rating means less spin.
struct PitchRow {
    int32_t lateral, vertical, low, high;
};
constexpr PitchRow PitchRows[8] = {
    {0, 1, 600, 1000}, {0, 1, 600, 200}, {0, -1, 200, 1000}, {0, 0, 0, 10000},
    {-1, 0, 400, 2000}, {-1, -1, 400, 1800}, {1, -1, 400, 1800}, {0, -1, 400, 1500},
};

// Splits speed s into velocity along the line from r to a. The caller supplies d, the horizontal
// distance, for the elevation; heading 0 is toward +z and grows toward -x, hence the negated x
// terms.
void aimvelocity(const int32_t r[3], const int32_t a[3], int32_t d, int32_t s) {
    BallState &b = GameArea.ball;
    int32_t elev = angatan2(a[1] - r[1], d), heading = angatan2(-(a[0] - r[0]), a[2] - r[2]);
    int32_t ce = angcos(elev);
    b.vel[0] = FX_Mul(FX_Mul(-angsin(heading), ce), s);
    b.vel[1] = FX_Mul(angsin(elev), s);
    b.vel[2] = FX_Mul(FX_Mul(angcos(heading), ce), s);
}

}  // namespace

// For example, 90 gives 74 * 25 / 64 = 28.
int32_t BALL_PitchSpeedValue(int32_t mph) { return (mph - 16) * 25 / 64; }

void BALL_PitchMovement(const PitchOrder &o) {
    BallState &b = GameArea.ball;
    int32_t type = o.type & 7, r = o.rating < 0 ? 0 : o.rating > 255 ? 255 : o.rating;
    const PitchRow &row = PitchRows[type];
    int32_t lat = row.lateral * 10000, vf = row.vertical * 10000;
    memset(&b.wobble, 0, sizeof b.wobble);
    // Equal and opposite turns keep these two types mirror images of each other.
    if (type == 5 || type == 6) {
        int32_t a = type == 5 ? 3640 : -3640, c = angcos(a), s = angsin(a);
        int32_t l2 = FX_Mul(c, lat) + FX_Mul(s, vf), v2 = FX_Mul(c, vf) - FX_Mul(s, lat);
        lat = l2;
        vf = v2;
    }
    // This type flies without spin, on random wobble alone. Its row has no direction, so there
    // would be no axis to normalise, and the scaling at the end leaves the zero spin at zero.
    if (type == 3) {
        b.wobble.amplitude = o.rosterid == 810 ? 4 << 16 : (r << 16) / 255;
        for (uint16_t &v : b.wobble.values) v = uint16_t(RAND_Get() * 2);
        b.spin[0] = b.spin[1] = b.spin[2] = 0;
    } else {
        if (o.lefthanded) lat = -lat;
        // The vertical part is shared equally by x and z, which lays that axis level and square to
        // the line from mound to plate.
        Vec3 axis = {FX_Mul(vf, ROOT2), lat, FX_Mul(vf, ROOT2)}, unit;
        normalise3d(axis, &unit);
        b.spin[0] = unit.x;
        b.spin[1] = unit.y;
        b.spin[2] = unit.z;
    }
    int32_t f = o.fatigue < 0 ? 0 : o.fatigue > 65536 ? 65536 : o.fatigue;
    // Fatigue counts down from 65536 when fresh; at 0 it costs 127 rating points. Type 0 at rating
    // 255 gets 1000 fresh and 600 + 400 * 128 / 255 = 800 when spent. A tired, low rating can push
    // m below zero, which would reverse the spin, so it is cut to 0.
    int32_t m = row.low + (row.high - row.low) * (r - FX_Mul(65536 - f, 127)) / 255;
    if (m < 1) m = 0;
    for (int32_t &s : b.spin) s *= m;
}

// Flies copies of the ball's state with the same two steps, in the same order, as BALL_Update,
// until the horizontal distance from the launch point reaches that of the aim or BALL_MoveStep
// reports something. The live ball is untouched; the result is the tick count, at most 1000.
int32_t BALL_PitchSimTo(const int32_t aim[3], int32_t out[3]) {
    const BallState &b = GameArea.ball;
    int32_t p[3], v[3], s[3];
    BallWobble w = b.wobble;
    memcpy(p, b.precise, sizeof p);
    memcpy(v, b.vel, sizeof v);
    memcpy(s, b.spin, sizeof s);
    int32_t target = length2d(aim[0] - b.launch[0], aim[2] - b.launch[2]), n = 0;
    while (n < 1000) {
        int32_t flags = BALL_MoveStep(p, v, s, 0, 0);
        BALL_AirStep(v, s, &w, 2);
        ++n;
        if (flags || length2d((p[0] >> 16) - b.launch[0], (p[2] >> 16) - b.launch[2]) >= target) break;
    }
    for (int32_t k = 0; k < 3; ++k) out[k] = p[k] >> 16;
    return n;
}

void BALL_StartPitch(const int32_t r[3], const int32_t t[3], const PitchOrder &o) {
    GameState &g = GameArea;
    BallState &b = g.ball;
    BALL_Reset(r, 0);
    int32_t a[3];
    // Takes about 0.19 of the release point off the target, which moves the aim beyond the plate,
    // away from the pitcher.
    for (int32_t k = 0; k < 3; ++k) a[k] = t[k] - FX_Mul(r[k], 0x3044);
    PitchState &ps = g.timing.pitch;
    ps.type = uint8_t(o.type & 7);
    ps.rating = uint8_t(o.rating < 0 ? 0 : o.rating > 255 ? 255 : o.rating);
    ps.fatigue = uint16_t(o.fatigue < 0 ? 0 : o.fatigue > 65535 ? 65535 : o.fatigue);
    ps.speedvalue = uint8_t(o.speed < 0 ? 0 : o.speed > 255 ? 255 : o.speed);
    // Spin and wobble must be set before the trial flight, which copies them from the ball.
    BALL_PitchMovement(o);
    int32_t s = FX_Mul(o.speed * 65536, BALL_Setting3(PitchSpeedFactor, BALL_Difficulty()));
    int32_t d = length2d(a[0] - r[0], a[2] - r[2]);
    aimvelocity(r, a, d, s);
    // The trial is flown 1600 units up, so that a dropping pitch does not meet the ground before
    // covering the distance. The launch point moves too, since BALL_PitchSimTo measures from it.
    const int32_t raised[3] = {r[0], r[1] + 1600, r[2]};
    for (int32_t k = 0; k < 3; ++k) {
        b.precise[k] = raised[k] * 65536;
        b.launch[k] = b.pos[k] = raised[k];
    }
    int32_t e[3];
    BALL_PitchSimTo(a, e);
    e[1] -= 1600;
    // Mirrors the trial's miss about the aim: a pitch meant for height 40 that arrives at 25 is
    // aimed at 55.
    int32_t corrected[3] = {2 * a[0] - e[0], 2 * a[1] - e[1], 2 * a[2] - e[2]};
    aimvelocity(r, corrected, d, s);
    for (int32_t k = 0; k < 3; ++k) {
        b.precise[k] = r[k] * 65536;
        b.launch[k] = b.pos[k] = r[k];
    }
    // Flown again from the true release point to learn the flight time the countdown starts from.
    int32_t ticks = BALL_PitchSimTo(corrected, e);
    b.countdown = b.flighttime = int16_t(ticks);
    b.speed = s;
    b.kind = BALLKIND_PITCHED;
    b.overwall = 0;
    b.active = b.moving = 1;
    ps.live = 1;
    b.sincelaunch = 0;
    g.roles.holder = 0;
    ps.phase = 2 << 16;
}

// Predicts where the ball meets the plate line, x = z, from its present velocity and gravity,
// leaving out spin and wobble. The returned time is in whole ticks and turns negative once the
// ball is past; 1000 units away at 30 per tick gives 33.
int32_t BALL_PlateCrossing(int32_t out[3]) {
    const BallState &b = GameArea.ball;
    int32_t num = FX_Mul(b.precise[0] - b.precise[2], ROOT2), den = FX_Mul(b.vel[0] - b.vel[2], ROOT2);
    int32_t t = den ? -num / den : -num / 65536;
    for (int32_t k = 0; k < 3; ++k) out[k] = int32_t((int64_t(b.precise[k]) + int64_t(b.vel[k]) * t) >> 16);
    int32_t g = FX_Mul(BALL_GRAVITYTICK, BALL_Setting3(PitchGravityFactor, BALL_Difficulty()));
    out[1] += int32_t((int64_t(g) * t * t / 2) >> 16);
    return t;
}

void BALL_Update() {
    GameState &g = GameArea;
    BallState &b = g.ball;
    PitchState &ps = g.timing.pitch;
    memcpy(b.prev, b.pos, sizeof b.prev);
    if (!b.active) {
        ps.phase = 2 << 16;
        return;
    }
    if (b.countdown > 0) --b.countdown;
    ++b.sincelaunch;
    BALL_MoveStep(b.precise, b.vel, b.spin, 0, 0);
    BALL_AirStep(b.vel, b.spin, &b.wobble, 2);
    for (int32_t k = 0; k < 3; ++k) b.pos[k] = b.precise[k] >> 16;
    // Plate axes: u runs across the plate, v from the plate line toward the mound.
    int32_t u = FX_Mul(b.pos[0] + b.pos[2], ROOT2), v = FX_Mul(b.pos[2] - b.pos[0], ROOT2);
    BALL_PlateCrossing(b.plate);
    int32_t h = b.plate[1];
    const int16_t *z = g.status.zone;   // height top, bottom, u left, right, v far, near
    // The position is the ball's own, but the height is the one predicted at the plate line.
    if (u >= z[2] && u <= z[3] && v >= z[5] && v <= z[4] && h >= z[1] && h <= z[0]) {
        ps.zonepassed = 1;
        ps.location = 10;
        BALL_PitchReaction();
    } else if (v > -16 && v < 16 && !ps.zonepassed) {
        // Columns 0, 1, 3 and 4 leave 2 for the zone, whose code 10 is column 2 plus 8 for level
        // height. A ball at u 17 above the zone gets 3 + 0x20 + 0x10 = 0x33.
        int32_t code = u < -64 ? 0 : u < 0 ? 1 : u <= 64 ? 3 : 4;
        if (abs(u) > 13 && abs(u) < 19) code += 0x20;
        if (h > z[0]) code += 0x10;
        else if (h > z[1]) code += 8;
        ps.location = uint8_t(code);
        BALL_PitchReaction();
    }
    const int16_t *box = ps.box;
    int32_t uu = u + ps.offset[0], vv = v + ps.offset[1], hh = h - ps.offset[2];
    // The two depths may come in either order, so they are sorted first. Inside the box the phase
    // falls from 1 through 0 at the middle to -1 as the ball passes; with depths 24 and -8, vv 16
    // gives 0.5. Outside, it is 4 before the box, -4 beyond it and 2 when only height or side
    // misses.
    int32_t nearv = box[4], farv = box[5], hi = nearv > farv ? nearv : farv, lo = nearv < farv ? nearv : farv;
    if (hh <= box[0] && hh >= box[1] && uu >= box[2] && uu <= box[3] && vv >= lo && vv <= hi) {
        int32_t mid2 = nearv + farv;   // twice the middle, so the division keeps its half
        int64_t num = int64_t(2 * vv - mid2) << 16;
        if (2 * vv > mid2) ps.phase = int32_t(num / (2 * hi - mid2 ? 2 * hi - mid2 : 1));
        else if (2 * vv < mid2) ps.phase = int32_t(-num / (2 * lo - mid2 ? 2 * lo - mid2 : 1));
        else ps.phase = 0;
    } else ps.phase = vv > hi ? 4 << 16 : vv >= lo ? 2 << 16 : -(4 << 16);
}

void BALL_PitchSteer() {
    GameState &g = GameArea;
    BallState &b = g.ball;
    PitchState &ps = g.timing.pitch;
    int32_t sf = BALL_Setting3(SteeringFactor, BALL_Difficulty());
    if (!b.active) {
        ps.steerlat = ps.steervert = 0;
        memset(ps.carry, 0, sizeof ps.carry);
        int32_t r = int32_t(RAND_Get() % 25);
        // Scales the draw by 0.6 at three balls and 1.1 at two strikes. A draw of 20 at three
        // balls and steering factor 0.7 becomes 8, giving a deadline of 4 at low skill or 33 above
        // it; the larger deadline starts the steering earlier in the flight.
        int32_t c = g.status.balls == 3 ? 39322 : g.status.strikes == 2 ? 72090 : 65536;
        int32_t product = FX_Mul(FX_Mul(r << 16, c), sf) >> 16;
        ps.deadline = int16_t(BALL_Skill() <= 1 ? product / 2 : product + 25);
        // A draw of 8 becomes 1024 below, which means no steering.
        ps.direction = uint8_t(RAND_Get() % 9);
        return;
    }
    if (FieldActor *batter = GAME_Actor(g.roles.batter)) {
        if (!g.status.swing) {
            int32_t bx = batter->anim.pos[0], bz = batter->anim.pos[2];
            bx += bx > 0 ? -12 : bx < 0 ? 12 : 0;
            bz += bz > 0 ? -12 : bz < 0 ? 12 : 0;
            int32_t d = length2d(b.pos[0] - bx, b.pos[2] - bz);
            if (d < 12) ps.hitbypitch = 1;
            else if (d < 24) ps.hitbypitch = int32_t(RAND_Get() % 24) > d ? 1 : 2;
        }
        if (ps.zonepassed || g.status.swing) ps.hitbypitch = 0;
    }
    FieldActor *pitcher = GAME_Actor(g.roles.pitcher);
    bool human = pitcher && pitcher->controller;
    if ((GameSetupBlock.options & 0x10) && (human || BALL_Skill()) && ps.type != 3 && ps.type != 8) {
        // A low rating takes up to 0.7 off the freshness, and what is left, floored at zero, sets
        // the steering strength.
        int32_t k = int32_t(ps.fatigue) - (255 - ps.rating) * 45875 / 255;
        if (k < 0) k = 0;
        int32_t strength = int32_t(int64_t(k) * ps.speedvalue / 75);
        int32_t lateral = FX_Mul(strength, 49152), vertical = FX_Mul(strength, 24576);
        int32_t dir = 1024;
        if (human) {
            uint32_t c = pitcher->controller - 1;
            if (c < 8) dir = g.controllers[c].direction;
            lateral = FX_Mul(FX_Mul(lateral, sf), sf);
            vertical = FX_Mul(FX_Mul(vertical, sf), sf);
        } else if (b.countdown < ps.deadline) dir = ps.direction * 128;
        if (dir < 1024) {
            // Turns the direction into a quarter turn minus itself, so 0 steers fully sideways and
            // 256 fully up. The sums build up over the flight and are added to the velocity each
            // tick, so a held direction bends the pitch more and more.
            int32_t a = (0x500 - dir) & 0x3FF, gf = BALL_Setting3(PitchGravityFactor, BALL_Difficulty());
            ps.steerlat += FX_Mul(FX_Mul(dirsin(a), lateral), gf);
            ps.steervert += FX_Mul(FX_Mul(dircos(a), vertical), gf);
        }
    }
    const int64_t delta[3] = {(int64_t(ps.steerlat) * ROOT2) >> 8, int64_t(ps.steervert) << 8,
                              (int64_t(ps.steerlat) * ROOT2) >> 8};
    for (int32_t k = 0; k < 3; ++k) {
        // Eight extra fraction bits are carried to the next tick, so small pushes are not lost.
        // This holds for negative totals too: -1 becomes -1 with a carry of 255.
        int64_t total = delta[k] + ps.carry[k];
        b.vel[k] += int32_t(total >> 8);
        ps.carry[k] = uint8_t(total & 255);
    }
}
