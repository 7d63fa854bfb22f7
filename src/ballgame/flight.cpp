// Ball state, the step functions of its flight and its launches.
#include <cstdlib>
#include <cstring>

#include "audio/ballsound.h"
#include "ballgame/ball.h"
#include "ballgame/gamestate.h"
#include "ballgame/random.h"
#include "ballgame/services.h"
#include "ballgame/tuning.h"
#include "ballgame/walls.h"
#include "cmn/fixmath.h"
#include "data/nvram.h"

const ParkPhysicsRow ParkPhysicsTable[PARK_PHYSICSROWS] = {
    {32768, 58982, 64880, 194, 203},   // 0
    {32768, 58982, 64880, 189, 203},   // 1
    {32768, 58982, 64880, 203, 203},   // 2
    {32768, 58982, 64880, 203, 203},   // 3
    {32768, 58982, 64880, 203, 203},   // 4
    {32768, 58982, 64880, 189, 198},   // 5
    {32768, 58982, 64880, 189, 198},   // 6
    {32768, 58982, 64880, 203, 203},   // 7
    {39321, 62259, 65208, 180, 180},   // 8
    {32768, 58982, 64880, 203, 203},   // 9
    {32768, 58982, 64880, 189, 198},   // 10
    {32768, 58982, 64880, 203, 203},   // 11
    {39321, 62259, 65208, 203, 203},   // 12
    {39321, 62259, 65208, 203, 203},   // 13
    {32768, 58982, 64880, 180, 194},   // 14
    {32768, 58982, 64880, 163, 176},   // 15
    {32768, 58982, 64880, 198, 203},   // 16
    {32768, 58982, 64880, 189, 198},   // 17
    {32768, 58982, 64880, 203, 203},   // 18
    {32768, 58982, 64880, 189, 198},   // 19
    {39321, 62259, 65208, 203, 203},   // 20
    {39321, 62259, 65208, 203, 203},   // 21
    {32768, 58982, 64880, 189, 198},   // 22
    {39321, 62259, 65208, 203, 203},   // 23
    {32768, 58982, 64880, 203, 203},   // 24
    {32768, 58982, 64880, 189, 198},   // 25
    {32768, 58982, 64880, 198, 203},   // 26
    {39321, 62259, 65208, 203, 203},   // 27
    {32768, 58982, 64880, 203, 203},   // 28
    {39321, 62259, 65208, 203, 203},   // 29
    {32768, 58982, 64880, 203, 203},   // 30
    {49152, 64225, 65470, 2, 2},       // 31
    {32768, 58982, 64880, 189, 203},   // 32
    {32768, 58982, 64880, 203, 203},   // 33
    {32768, 58982, 64880, 189, 203},   // 34
    {32768, 58982, 64880, 180, 194},   // 35
};
ParkPhysicsRecord ParkPhysics = {32768, 58982, 64880, 194};

// Copies the park's row into the live record that BALL_MoveStep and BALL_AirStep read. A park
// number outside the table uses row 0; conditions 0 and 1 select d2, and 2 upward selects d1.
void BALL_SetParkPhysics(int32_t park, int32_t conditions) {
    const ParkPhysicsRow &r = ParkPhysicsTable[park >= 0 && park < PARK_PHYSICSROWS ? park : 0];
    ParkPhysics = {r.c0, r.c1, r.c2, conditions < 2 ? r.d2 : r.d1};
}

// Clamps the setting to 0..2, so the two-bit difficulty value 3 shares the last entry.
int32_t BALL_Setting3(const int32_t (&table)[3], int32_t setting) {
    return table[setting < 0 ? 0 : setting > 2 ? 2 : setting];
}
int32_t BALL_Difficulty() { return int32_t(GameSetupBlock.options >> 9 & 3); }
int32_t BALL_Skill() { return int32_t(GameSetupBlock.options >> 11 & 3); }
// The two sources run in opposite directions. A person's side gets the difficulty capped at 2,
// while a computer side gets the skill inverted: 0 gives 2, 1 gives 1, and 2 or 3 give 0.
int32_t BALL_ControlSkill(int32_t side) {
    if (Services.inputsidehuman(side & 1)) return BALL_Difficulty() > 2 ? 2 : BALL_Difficulty();
    int32_t skill = BALL_Skill();
    return skill >= 2 ? 0 : 2 - skill;
}

namespace {

// 16.16 shares of gravity by difficulty, about 0.56, 0.69 and 0.81, applied by BALL_AirStep in
// mode 2 only.
constexpr int32_t PitchGravity[3] = {36864, 45147, 53084};
constexpr int32_t PitchSpeedFactor[3] = {49152, 54394, 58982};

BallState &ball() { return GameArea.ball; }

// The three products are summed in 64 bits and rounded once, so large components neither overflow
// nor lose their fractions separately.
int32_t dot(const int32_t a[3], const int32_t b[3]) {
    return int32_t((int64_t(a[0]) * b[0] + int64_t(a[1]) * b[1] + int64_t(a[2]) * b[2] + 0x8000) >> 16);
}
void cross(const int32_t a[3], const int32_t b[3], int32_t out[3]) {
    // The result is built in a local array, so out may be one of the inputs.
    int32_t r[3] = {FX_Mul(a[1], b[2]) - FX_Mul(a[2], b[1]), FX_Mul(a[2], b[0]) - FX_Mul(a[0], b[2]),
                    FX_Mul(a[0], b[1]) - FX_Mul(a[1], b[0])};
    memcpy(out, r, sizeof r);
}
// Binary square root, rounded down, that settles one result bit per pass. For 25 the trial bits
// are 16, 4 and 1 and r goes 16, 8, 5. For 0 the first loop shifts bit down to 0 and the result is
// 0.
uint64_t isqrt64(uint64_t n) {
    uint64_t r = 0, bit = uint64_t(1) << 62;
    while (bit > n) bit >>= 2;
    while (bit) {
        if (n >= r + bit) {
            n -= r + bit;
            r = (r >> 1) + bit;
        } else r >>= 1;
        bit >>= 2;
    }
    return r;
}
void intosound() {
    if (ball().foul) SOUND_OnBallLeavesPark();
}

}  // namespace

// Full reset. The memsets must come first, since the values after them are nonzero defaults;
// infieldfly is 1 because 0 would mean a call is pending. The other overload then places the ball
// at the origin.
void BALL_Reset() {
    memset(&GameArea.ball, 0, sizeof GameArea.ball);
    memset(&GameArea.timing.pitch, 0, sizeof GameArea.timing.pitch);
    GameArea.ball.infieldfly = 1;
    GameArea.timing.pitch.phase = 2 << 16;
    const int16_t box[6] = {69, 32, -16, 16, 16, -16};
    memcpy(GameArea.timing.pitch.box, box, sizeof box);
    const int32_t home[3] = {0, 0, 0};
    BALL_Reset(home, 0);
}

// Puts the ball at rest on a whole-unit point. It leaves the spells of play alone: kind, foul,
// overwall and the wobble keep their values, so a caller wanting those cleared needs the full
// reset.
void BALL_Reset(const int32_t point[3], int32_t active) {
    BallState &b = ball();
    for (int32_t k = 0; k < 3; ++k) {
        b.pos[k] = b.prev[k] = b.launch[k] = b.catchpt[k] = point[k];
        b.precise[k] = point[k] * 65536;
        b.vel[k] = b.spin[k] = b.plate[k] = 0;
    }
    b.speed = 0;
    b.countdown = b.sincelaunch = b.distance = 0;
    b.catchfound = 0;
    b.active = uint8_t(active);
    b.plate[1] = 48;
    b.landings = 0;
}

void BALL_GiveTo(FieldActor *actor) {
    // Stored as an offset, so a null or foreign actor becomes 0, which reads as no holder.
    GameArea.roles.holder = GAME_ActorOffset(actor);
    GameArea.timing.pitch.ballword = 6;
    Services.mouseplay(MOUSEPLAY_HOLDER);
    ball().overwall = 0;
}

// Clears the countdown and the motion flags but leaves position and velocity as they were.
void BALL_ClearMotion() {
    BallState &b = ball();
    b.countdown = 0;
    b.active = b.moving = b.catchfound = 0;
    GameArea.timing.pitch.live = 0;
}

void BALL_Stop(int32_t withsound) {
    BALL_ClearMotion();
    if (!GameArea.status.homerun && ball().pos[1] > 16 && withsound) SOUND_CueBall54();
}

// Advances one tick on the caller's own position, velocity and spin, so a prediction can step
// copies with the same rules as the real ball. Only live lets it stop the real ball or consult its
// overwall flag. Returns the contact bits, 0 for free flight. Gravity and drag are left to
// BALL_AirStep.
int32_t BALL_MoveStep(int32_t p[3], int32_t v[3], int32_t s[3], int32_t walltest, int32_t live) {
    int32_t flags = 0;
    const int32_t p0[3] = {p[0], p[1], p[2]};
    for (int32_t k = 0; k < 3; ++k) p[k] += v[k];
    int32_t gx = p[0] >> 16, gz = p[2] >> 16;
    int32_t h = FIELD_MoundHeight(gx, gz) * 65536;
    if (p[1] <= h) {
        flags = CONTACT_GROUND;
        // Lifts the ball back to the surface, or it would count as touching the ground again from
        // below on the next tick.
        p[1] = h;
        // A live ball that has passed over the wall does not bounce here; it stops if the wall
        // lies between home and the point where it landed.
        if (live && ball().overwall) {
            const int32_t home[3] = {0, 0, 0}, at[3] = {p[0] >> 16, p[1] >> 16, p[2] >> 16};
            if (BALL_WallBetween(home, at)) {
                BALL_Stop(0);
                intosound();
            }
        } else {
            int32_t n[3] = {0, 65536, 0};
            FIELD_MoundNormal(gx, gz, n);
            // The park supplies the three bounce coefficients; the fourth, 0x8000, keeps half the
            // spin at each ground bounce.
            const int32_t c[4] = {ParkPhysics.c0, ParkPhysics.c1, ParkPhysics.c2, 0x8000};
            flags |= BALL_Bounce(v, n, s, c);
        }
    }
    if (walltest) {
        // The sweep runs in whole units from the position before the step to the one after it,
        // ground correction included.
        const int32_t a[3] = {p0[0] >> 16, p0[1] >> 16, p0[2] >> 16}, b[3] = {p[0] >> 16, p[1] >> 16, p[2] >> 16};
        int32_t hit[3], n[3] = {0, 0, 0};
        int32_t bits = BALL_SweepCollide(a, b, hit, n);
        flags |= bits;
        if (bits & (CONTACT_WALLFACE | CONTACT_SOLID)) {
            // Gives up this tick's movement, so the ball is not left on the far side of the face
            // it struck.
            memcpy(p, p0, sizeof p0);
            const int32_t c[4] = {0x6666, 0xF851, 0xF851, 0x3333};
            BALL_Bounce(v, n, s, c);
            // On a solid surface, a ball leaving at under 0.2 units a tick along the normal is
            // brought to rest.
            if (bits & CONTACT_SOLID && dot(v, n) < 0x3333) {
                v[0] = v[1] = v[2] = 0;
                if (live) {
                    BALL_Stop(0);
                    intosound();
                }
            }
        }
    }
    // Needs a contact as well as low speed; without that test a slow ball at the top of its arc
    // would hang in the air.
    if (flags && abs(v[0]) < 0x3333 && abs(v[1]) < 0x3333 && abs(v[2]) < 0x3333) v[0] = v[1] = v[2] = 0;
    return flags;
}

// Bounces v off a surface, with s null for no spin. In c, 16.16 throughout, c[0] and c[1] set the
// speed kept, c[2] the rolling factor and c[3] the spin kept.
int32_t BALL_Bounce(int32_t v[3], const int32_t normal[3], int32_t *s, const int32_t c[4]) {
    int32_t n[3] = {normal[0], normal[1], normal[2]};
    int32_t d = dot(v, n);
    // Turns the normal against the motion, so callers may pass either side of a surface.
    if (d > 0)
        for (int32_t &x : n) x = -x;
    int32_t m = abs(d);
    // Below 0.2 units a tick into the surface the ball rolls: adding n times m cancels the normal
    // part, and the rest is scaled by c[2]. Spin is not changed.
    if (m < 0x3333) {
        for (int32_t k = 0; k < 3; ++k) v[k] = FX_Mul(v[k] + FX_Mul(n[k], m), c[2]);
        return CONTACT_ROLL;
    }
    int32_t w[3] = {0, 0, 0}, t[3] = {0, 0, 0};
    if (s) {
        // w is the spin the surface imparts, and t the sideways push from the difference between
        // it and the present spin. Both need the incoming velocity, so they are worked out before
        // BALL_Reflect changes v.
        int32_t kk = FX_Mul(c[2], 65536 - c[3]) * 20, nv[3], sp[3];
        cross(n, v, nv);
        for (int32_t k = 0; k < 3; ++k) {
            w[k] = FX_Mul(kk, nv[k]);
            sp[k] = s[k] - w[k];
        }
        cross(sp, n, t);
    }
    BALL_Reflect(v, n, 65536 - c[0], 65536 - c[1]);
    if (s) {
        // The push is small: with c[3] at one half, f is 163, about 0.0025.
        int32_t f = FX_Mul(65536 - c[3], 0x147);
        for (int32_t k = 0; k < 3; ++k) {
            v[k] += FX_Mul(t[k], f);
            s[k] = FX_Mul(s[k], c[3]) + w[k];
        }
    }
    return 0;
}

// Mirrors v about the normal and takes off losses: a from the normal part, b from the whole. With
// a 0.5 and b 0.1 (coefficients 0.5 and 0.9), the normal speed keeps 1 - 0.5 - 0.1 = 0.4 and the
// speed along the surface 0.9.
void BALL_Reflect(int32_t v[3], const int32_t *n, int32_t a, int32_t b) {
    // BALL_Bounce does not reach this branch, since a zero normal gives it m = 0 and it takes the
    // rolling path first.
    if (!n || (!n[0] && !n[1] && !n[2])) {
        for (int32_t k = 0; k < 3; ++k) v[k] = FX_Mul(v[k], a + b);
        return;
    }
    int32_t d = dot(v, n);
    for (int32_t k = 0; k < 3; ++k) v[k] -= 2 * FX_Mul(d, n[k]);
    int32_t na = FX_Mul(-d, a);
    for (int32_t k = 0; k < 3; ++k) v[k] -= FX_Mul(n[k], na) + FX_Mul(v[k], b);
}

// Applies one tick of forces to v and of decay to s. Mode 0 is gravity alone, matching the
// drag-free arc BALL_SolveThrow computes; mode 1 scales the drag by BallTune.batteddrag; mode 2
// weakens gravity by difficulty.
void BALL_AirStep(int32_t v[3], int32_t s[3], BallWobble *wobble, int32_t mode) {
    int32_t g = BALL_GRAVITYTICK;
    if (mode == 0) {
        v[1] += g;
        return;
    }
    if (mode == 2) g = FX_Mul(g, BALL_Setting3(PitchGravity, BALL_Difficulty()));
    int32_t w = FX_Mul(GameArea.timing.windSpeed, 0x170A), dir = GameArea.timing.windDirection;
    const int32_t air[3] = {FX_Mul(-angsin(dir), w), 0, FX_Mul(angcos(dir), w)};
    int32_t drag = mode == 1 ? FX_Mul(ParkPhysics.drag, BallTune.batteddrag) : ParkPhysics.drag;
    // Drag pulls the velocity toward the air's, not toward zero, so wind also pushes a slow ball.
    // A drag of 194 closes about 0.3% of the gap each tick.
    for (int32_t k = 0; k < 3; ++k) v[k] += FX_Mul(drag, air[k] - v[k]);
    // Spin curves the ball at right angles to its path. The wobble applies only to a ball without
    // spin.
    if (s && (s[0] || s[1] || s[2])) {
        int32_t wv[3] = {FX_Mul(s[0] >> 16, 10000), FX_Mul(s[1] >> 16, 10000), FX_Mul(s[2] >> 16, 10000)}, f[3];
        cross(wv, v, f);
        for (int32_t k = 0; k < 3; ++k) v[k] += f[k];
    } else if (wobble) {
        // The references write back into the record, so the wobble carries on from tick to tick.
        int32_t &angle = wobble->angle, &left = wobble->left, amplitude = wobble->amplitude, &index = wobble->index;
        if (--left <= 0) {
            int32_t e = wobble->values[index & 15];
            index = (index + 1) & 15;
            // Turns the push half round, give or take 3640, and holds it for 6 to 17 ticks. For e
            // = 0x8080 the angle moves by 0x8000 + 14 and left becomes 6 + 6 = 12.
            angle = (angle + (int32_t((int64_t(e) * 7281) >> 16) + 0x8000 - 3640)) & 0xFFFF;
            left = 6 + ((((e & 255) << 8) * 12) >> 16);
        }
        int32_t amp = int32_t((int64_t(11000) * amplitude) >> 16);
        v[0] += FX_Mul(angcos(angle), amp);
        v[2] += FX_Mul(angcos(angle), amp);
        v[1] += FX_Mul(angsin(angle), amp);
    }
    if (s)
        for (int32_t k = 0; k < 3; ++k) s[k] = FX_Mul(s[k], 63963);
    v[1] += g;
}

// Finds the lower of the two arcs that cover distance at the given speed, with h and v in 16.16.
// Returns the flight ticks, or a negative count when the capped throw at angle 0x888 had to be
// used.
int32_t BALL_SolveThrow(int32_t distance, int32_t rise, int32_t speed, int32_t *hout, int32_t *vout) {
    const int64_t g = BALL_GRAVITYTICK;
    if (speed < 1) speed = 1;
    if (speed > 2000) speed = 2000;   // whole units a tick; keeps every product below in range
    int32_t hcap = speed * angcos(0x888), vcap = speed * angsin(0x888);
    int64_t q = g * distance;
    int32_t c = 0;
    // Halving q keeps its square in range; the shift below makes up for the c halvings. With g *
    // distance of -28 units, q becomes -28672 after 6 halvings, and its square >> 20 is 784, which
    // is 28 squared.
    while (q > 0x7FFF || q < -0x7FFF) {
        q /= 2;
        ++c;
    }
    int64_t q2 = (q * q) >> (32 - 2 * c > 0 ? 32 - 2 * c : 0);
    int64_t s2 = int64_t(speed) * speed, disc = s2 * s2 - q2;
    int64_t h = hcap, v = vcap;
    bool solved = false;
    // h squared and v squared are the roots (s2 ± r) / 2. At speed 10 with q2 784, r is 96 and the
    // roots are 98 and 2, so h is about 9.90 and v 1.41. A negative disc means no angle reaches
    // that far.
    if (disc >= 0) {
        int64_t r = int64_t(isqrt64(uint64_t(disc)));
        int64_t hi = (s2 + r) << 16, lo = (s2 - r) << 16;
        if (hi >= 0 && lo >= 0) {
            // The root of a 16.16 value has 8 fraction bits, and the shift by 8 brings it back to
            // 16.16.
            h = int64_t(isqrt64(uint64_t(hi / 2))) << 8;
            v = int64_t(isqrt64(uint64_t(lo / 2))) << 8;
            solved = v <= vcap;
        }
    }
    if (!solved) {
        h = hcap;
        v = vcap;
    }
    int64_t ticks = h ? (int64_t(distance) << 16) / h : 1;
    // Keeps the flight time and re-aims v so the ball is at height rise when it arrives; g is
    // negative, so the second term adds lift. This can steepen the throw, hence the angle test
    // below.
    if (rise && ticks) v = (int64_t(rise) << 16) / ticks - g * ticks / 2;
    // Out of range (no flat solution, or one steeper than the cap): the
    // capped throw and the magnitude of its flat flight time, negated.
    if (!solved || angatan2(int32_t(v >> 8), int32_t(h >> 8)) > 0x888) {
        *hout = hcap;
        *vout = vcap;
        // The minus sign is the out-of-reach signal that BALL_Launch tests.
        return -int32_t(2 * int64_t(vcap) / -g);
    }
    *hout = int32_t(h);
    *vout = int32_t(v);
    return int32_t(ticks);
}

// Steps a copy of the ball until it is within 96 units of the target on the ground plane. Returns
// 1 if it arrives after a bounce or below height 32, 3 if it arrives higher and unbounced, 2 if it
// does not get there. The ball's precise position and velocity must already be set.
int32_t BALL_ThrowArrival(const int32_t target[3], int32_t limit, int32_t *ticks) {
    const BallState &b = ball();
    int32_t p[3] = {b.precise[0], b.precise[1], b.precise[2]}, v[3] = {b.vel[0], b.vel[1], b.vel[2]};
    int32_t first = -1;
    for (int32_t n = 1; n <= 4000; ++n) {
        int32_t flags = BALL_MoveStep(p, v, nullptr, 0, 0);
        BALL_AirStep(v, nullptr, nullptr, 0);
        if (flags && first < 0) first = n;
        if (length2d((p[0] >> 16) - target[0], (p[2] >> 16) - target[2]) < 96) {
            *ticks = n;
            return first >= 0 || p[1] < (32 << 16) ? 1 : 3;
        }
        // Gives up limit ticks after the first touch, and reports the tick of that touch instead
        // of an arrival.
        if (first >= 0 && n > limit + first) {
            *ticks = first;
            return 2;
        }
    }
    *ticks = first > 0 ? first : 4000;
    return 2;
}

// Flat distance of a throw at the cap angle: horizontal speed times the time to rise and fall.
// Here speed is 16.16 per tick, unlike the whole units BALL_SolveThrow takes.
int32_t BALL_ThrowRange(int32_t speed) {
    int64_t h = (int64_t(speed) * angcos(0x888) + 0x8000) >> 16;
    int64_t t = ((2 * int64_t(speed) * angsin(0x888) + 0x8000) >> 16) / -BALL_GRAVITYTICK;
    return int32_t((h * t) >> 16);
}

// Starts a throw or toss from one whole-unit point to another and releases the holder.
// throwquality must be set beforehand, as it decides how an out-of-reach throw is treated.
void BALL_Launch(const int32_t from[3], const int32_t to[3], int32_t speed, int32_t kind) {
    BallState &b = ball();
    GameState &g = GameArea;
    if (!speed) speed = 5;
    const int32_t d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    // Heading 0 points along +z and x takes the negated sine, the same convention as the velocity
    // lines below.
    int32_t heading = angatan2(-d[0], d[2]);
    int32_t dist = length2d(d[0], d[2]);
    b.distance = int16_t(dist);
    int32_t h = 0, v = 0, ticks = 1;
    if (dist) {
        ticks = BALL_SolveThrow(dist, d[1], speed, &h, &v);
        // A wild throw keeps the capped flight time and its quality code, skipping the arrival
        // check below.
        if (g.timing.pitch.throwquality == 1 && ticks < 0) ticks = -ticks;
        if (!ticks) ticks = 1;
    } else speed = 1;
    b.vel[0] = FX_Mul(-angsin(heading), h);
    b.vel[1] = v;
    b.vel[2] = FX_Mul(angcos(heading), h);
    b.kind = uint8_t(kind);
    for (int32_t k = 0; k < 3; ++k) {
        b.precise[k] = from[k] * 65536;
        b.pos[k] = b.launch[k] = from[k];
        b.catchpt[k] = to[k];
    }
    // Must follow the velocity and precise position set above, which the simulation starts from.
    // An unbounced arrival at height 32 or more leaves throwquality unchanged.
    if (ticks < 0) {
        int32_t r = BALL_ThrowArrival(to, 120, &ticks);
        if (r == 2) g.timing.pitch.throwquality = 3;
        else if (r == 1) g.timing.pitch.throwquality = 2;
    }
    b.moving = 1;
    b.sincelaunch = 0;
    b.countdown = b.flighttime = int16_t(ticks);
    b.active = 1;
    b.overwall = 0;
    b.wallheight = 0;
    b.speed = speed;
    b.hitwall = b.catchfound = b.airborne = 0;
    g.timing.pitch.live = 0;
    // Has to be read before the next line clears it.
    g.prethrower = g.roles.holder;   // the previous holder
    g.roles.holder = 0;
    BALL_ResetPath();
}

// Starts a batted ball; speed is in whole units a tick. Unlike BALL_Launch, it clears the previous
// holder too, since nobody threw this ball.
void BALL_LaunchBatted(const int32_t point[3], int32_t speed, int32_t heading, int32_t elevation) {
    BallState &b = ball();
    GameState &g = GameArea;
    int32_t s = speed * 65536, ce = angcos(elevation);
    b.vel[0] = FX_Mul(FX_Mul(-angsin(heading), ce), s);
    b.vel[1] = FX_Mul(angsin(elevation), s);
    b.vel[2] = FX_Mul(FX_Mul(angcos(heading), ce), s);
    for (int32_t k = 0; k < 3; ++k) {
        b.precise[k] = point[k] * 65536;
        b.launch[k] = b.pos[k] = point[k];
    }
    // Runs once position and velocity are set, and before the distance is taken from catchpt,
    // which this function does not fill itself.
    int32_t ticks = BALL_PredictLanding();
    b.distance = int16_t(length2d(b.catchpt[0], b.catchpt[2]));
    // The fields are 16-bit, so a longer prediction is held at 32767 instead of wrapping negative.
    b.countdown = b.flighttime = int16_t(ticks > 32767 ? 32767 : ticks);
    b.speed = s;
    b.sincelaunch = 0;
    b.kind = BALLKIND_BATTED;
    b.moving = b.active = b.airborne = 1;
    b.overwall = 0;
    g.roles.holder = g.prethrower = 0;
    g.timing.pitch.live = 0;
    b.wallheight = 0;
    b.hitwall = b.foul = b.pastbases = 0;
    b.landings = 0;
    // Opens the infield-fly question for this ball; the last call of the function takes it up once
    // the launch state is complete.
    b.infieldfly = 0;
    BALL_UpdateLandingMark(1);
    BALL_ResetPath();
    g.throwtarget = g.thrower = 0;
    BALL_SettleInfieldFly();
}

// Tosses the ball 80 to 239 units along heading, ending up to an eighth of that distance higher or
// lower: at 160 units, within 20 either way.
void BALL_TossRandom(const int32_t from[3], int32_t speed, int32_t heading) {
    int32_t d = 80 + int32_t(RAND_Get() % 160);
    int32_t rise = int32_t((int64_t(d / 8) * (int32_t(RAND_Get() % 257) - 128)) / 128);
    const int32_t to[3] = {from[0] + FX_Mul(-angsin(heading), d * 65536) / 65536, from[1] + rise,
                           from[2] + FX_Mul(angcos(heading), d * 65536) / 65536};
    // Code 1 makes BALL_Launch accept a capped flight as it stands.
    GameArea.timing.pitch.throwquality = 1;
    GameArea.throwtarget = 0;
    BALL_Launch(from, to, speed, BALLKIND_LOOSE);
}

// Sends the ball back at an eighth of its horizontal speed and half its vertical speed, whose sign
// is kept.
void BALL_Rebound() {
    BallState &b = ball();
    b.vel[0] = -b.vel[0] / 8;
    b.vel[2] = -b.vel[2] / 8;
    b.vel[1] /= 2;
    b.sincelaunch = 0;
    b.kind = BALLKIND_LOOSE;
    GameArea.timing.pitch.live = 0;
    b.catchfound = 0;
    BALL_ResetPath();
}

// Knocks the ball off in a random direction at 0.1 to 0.74 of its horizontal speed.
void BALL_Scatter() {
    BallState &b = ball();
    int32_t g = length2d(b.vel[0] >> 16, b.vel[2] >> 16);
    int32_t a = int32_t(RAND_Get() & 1023);
    int32_t u = FX_Mul(int32_t(RAND_Get()), 104858);   // 1.6 x a value 0..0.5
    // Squaring favours weak deflections. A draw of 16384 gives u = 0.4 and f = 0.26, so a speed of
    // 20 becomes about 5.2 before each component is cut to whole units.
    int32_t f = 6554 + FX_Mul(u, u);
    b.vel[0] = (FX_Mul(g * dirsin(a), f) >> 16) * 65536;
    b.vel[2] = (FX_Mul(g * dircos(a), f) >> 16) * 65536;
    b.vel[1] /= 2;
    b.kind = BALLKIND_LOOSE;
    b.catchfound = 0;
    b.sincelaunch = 0;
    BALL_ResetPath();
}

void BALL_UpdateSpeed() {
    BallState &b = ball();
    // Ten fraction bits are dropped before the length is taken, and the factor 1024 restores the
    // 16.16 scale.
    const Vec3 v = {b.vel[0] >> 10, b.vel[1] >> 10, b.vel[2] >> 10};
    b.speed = length3d(v) * 1024;
}

int32_t BALL_SpeedMph() {
    const BallState &b = ball();
    const Vec3 v = {b.vel[0] >> 8, b.vel[1] >> 8, b.vel[2] >> 8};
    int64_t mph = (int64_t(length3d(v)) * 256 * 0x28E8B + 0x8000) >> 16;
    if (b.kind == BALLKIND_PITCHED)
        mph = (mph << 16) / BALL_Setting3(PitchSpeedFactor, BALL_Difficulty()) + (16 << 16);
    return int32_t(mph >> 16);
}
