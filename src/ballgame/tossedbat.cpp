/*
 * Carries a bat from the batter's hand through its flight to rest, as one record in GameArea that
 * steps through states 0, 1 and 2. BAT_TossStart notes where the bat joint stands; BAT_TossUpdate
 * compares that with the joint's later place to derive velocity and spin, then runs fly each tick
 * until the bat lies still. The functions share the record through BAT_Record. Its pos changes
 * from whole units to 16.16 on entering state 2, so a reader must look at the state first.
 */
#include "ballgame/tossedbat.h"

#include <cmath>
#include <cstring>

#include "audio/gamesound.h"
#include "ballgame/actors.h"
#include "ballgame/ball.h"
#include "ballgame/gamestate.h"
#include "ballgame/random.h"
#include "ballgame/services.h"
#include "motion/anim.h"

namespace {

constexpr int32_t BATJOINT = 19, HOLDSBAT = 0x40, TIP = -32 * 65536;
constexpr float ANGLE = 0.000766990394f;   // 2 pi / 8192
constexpr int32_t RESTENERGY = 0x23D7, RESTTICKS = 180;

int32_t mul(int32_t a, int32_t b) { return FX_Mul(a, b); }

void identity(float m[9]) {
    const float id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    memcpy(m, id, sizeof id);
}

void matmul(const float a[9], const float b[9], float out[9]) {
    float r[9];
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j) r[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
    memcpy(out, r, sizeof r);
}

// The orientation times a 16.16 vector along x.
void alongx(const float m[9], int32_t x, int32_t out[3]) {
    // The vector lies along x, so only the matrix's first column counts: entries 0, 3 and 6.
    for (int32_t k = 0; k < 3; ++k) out[k] = int32_t(std::lround(double(m[3 * k]) * x));
}

bool holds(const FieldActor *a) { return a && (a->anim.animFlags & HOLDSBAT); }

float StepRotation[9];

void rebuildstep(const TossedBat &b) { BAT_Rotation(b.spin, StepRotation); }

void fly(TossedBat &b) {
    // The step rotation is a function of the spin, which changes only at a
    // ground contact: built here each tick, a restored game flies on alike.
    rebuildstep(b);
    for (int32_t k = 0; k < 3; ++k) b.pos[k] += b.vel[k];
    int32_t deepest = 0;
    bool touched = false;
    // The two ends lie 32 units either side of pos. The second end sees the velocity and spin that
    // the first has just changed.
    for (int32_t end = 0; end < 2; ++end) {
        int32_t r[3];
        alongx(b.orient, end ? -TIP : TIP, r);
        int32_t y = b.pos[1] + r[1];
        if (y >= 0) continue;
        touched = true;
        if (-y > deepest) deepest = -y;
        // c = r x n with n = (0, 1, 0): (-r.z, 0, r.x)
        int32_t c[3] = {-r[2], 0, r[0]};
        int32_t k = mul(c[0], c[0]) + mul(c[2], c[2]) + 65536;
        int32_t a = mul(mul(b.spin[0] << 16, c[0]) + mul(b.spin[2] << 16, c[2]), 25 << 16) + b.vel[1];
        int32_t j = int32_t((int64_t(mul(a, -2 << 16)) << 16) / (k ? k : 1));
        int32_t at[3] = {(b.pos[0] + r[0]) >> 16, 0, (b.pos[2] + r[2]) >> 16};
        SOUND_Entry(SE_CueBatToss63, (j < 0 ? -j : j) >> 16, at);
        b.vel[1] += j;
        // 0xA3D is 0.04 in 16.16, the inverse of the factor 25 above, and takes the impulse back
        // into spin units.
        int32_t jj = mul(j, 0xA3D);
        for (int32_t q : {0, 2}) b.spin[q] += mul(jj, c[q]) >> 16;
    }
    if (touched) {
        for (int32_t &v : b.vel) v = mul(v, 0xB333);
        for (int32_t &s : b.spin) s = mul(s << 16, 0xB333) >> 16;
        // Raises the deepest end to the ground. If the bat still falls, the next tick's drop is
        // added too, since pos moves by vel plus gravity before the next ground test.
        int32_t lift = b.vel[1] < 0 ? deepest - (BALL_GRAVITYTICK + b.vel[1]) : deepest;
        b.pos[1] += lift;
        // The sum is 64-bit because a spin of 200 alone gives 200 x 200 x 65536 = 2621440000, past
        // the 32-bit range.
        int64_t e = int64_t(mul(b.vel[0], b.vel[0])) + mul(b.vel[1], b.vel[1]) + mul(b.vel[2], b.vel[2]);
        for (int32_t s : b.spin) e += int64_t(s) * s * 65536;
        e -= int64_t(mul(BALL_GRAVITYTICK, b.pos[1]));
        if (e < RESTENERGY) {
            b.pos[1] = 0;
            memset(b.vel, 0, sizeof b.vel);
            memset(b.spin, 0, sizeof b.spin);
            b.rest = 1;
            return;
        }
        // The contact changed the spin, so the matrix built at the top of this tick is out of
        // date.
        rebuildstep(b);
    }
    b.vel[1] += BALL_GRAVITYTICK;
    matmul(b.orient, StepRotation, b.orient);
}

}  // namespace

TossedBat &BAT_Record() { return *reinterpret_cast<TossedBat *>(GameArea.tossedbat); }

// The first column of the result is where the bat's axis points: angles {0, 2048, 0}, a quarter
// turn about y, send x to -z.
void BAT_Rotation(const int32_t angles[3], float out[9]) {
    float ax = float(angles[0]) * ANGLE, ay = float(angles[1]) * ANGLE, az = float(angles[2]) * ANGLE;
    float cx = std::cos(ax), sx = std::sin(ax), cy = std::cos(ay), sy = std::sin(ay), cz = std::cos(az), sz = std::sin(az);
    const float rx[9] = {1, 0, 0, 0, cx, -sx, 0, sx, cx};
    const float ry[9] = {cy, 0, sy, 0, 1, 0, -sy, 0, cy};
    const float rz[9] = {cz, -sz, 0, sz, cz, 0, 0, 0, 1};
    float t[9];
    matmul(rz, ry, t);
    matmul(t, rx, out);
}

void BAT_TossClear() {
    TossedBat &b = BAT_Record();
    float saved[9];
    memcpy(saved, b.saved, sizeof saved);
    // An all-zero matrix would shrink the bat to a point, so a record without a saved orientation
    // gets the identity.
    bool none = true;
    for (float v : saved) none = none && v == 0;
    memset(&b, 0, sizeof b);
    if (none) identity(saved);
    memcpy(b.saved, saved, sizeof saved);
    memcpy(b.orient, saved, sizeof saved);
}

void BAT_TossStart(FieldActor *batter) {
    TossedBat &b = BAT_Record();
    if (!batter || !holds(batter) || b.state != 0) return;
    int32_t index = int32_t(batter - GameArea.actors);
    if (index < 0 || index >= GAME_SIDES * GAME_FIELDSLOTS) return;
    Services.trailstop();
    int16_t angles[3] = {};
    ANIM_JointWorld(&batter->anim, BATJOINT, b.pos, angles);
    memcpy(b.angles, angles, sizeof angles);
    b.state = 1;
    b.release = 0;
    b.rest = 0;
    b.batter = index;
}

FieldActor *BAT_TossActor() {
    const TossedBat &b = BAT_Record();
    if (b.batter < 0 || b.batter >= GAME_SIDES * GAME_FIELDSLOTS) return nullptr;
    return &GameArea.actors[b.batter];
}

int32_t BAT_TossFlying() { return BAT_Record().state == 2 ? 1 : 0; }

void BAT_TossPointFine(int32_t out[3]) {
    const TossedBat &b = BAT_Record();
    int32_t r[3];
    alongx(b.orient, TIP, r);
    for (int32_t k = 0; k < 3; ++k)
        out[k] = int32_t((b.state == 2 ? int64_t(b.pos[k]) : int64_t(b.pos[k]) * 65536) + r[k]);
}

void BAT_TossPoint(int32_t out[3]) {
    BAT_TossPointFine(out);
    for (int32_t k = 0; k < 3; ++k) out[k] >>= 16;
}

void BAT_TossUpdate() {
    TossedBat &b = BAT_Record();
    if (b.state == 0) {
        memcpy(b.orient, b.saved, sizeof b.orient);
        memset(b.vel, 0, sizeof b.vel);
        memset(b.pos, 0, sizeof b.pos);
        return;
    }
    if (b.state == 1) {
        if (b.release < 0xFFFF) ++b.release;
        FieldActor *a = BAT_TossActor();
        int32_t now[3] = {b.pos[0], b.pos[1], b.pos[2]};
        int16_t angles[3] = {b.angles[0], b.angles[1], b.angles[2]};
        if (a) ANIM_JointWorld(&a->anim, BATJOINT, now, angles);
        // Waits at most three ticks for the joint to move. A moved joint, a cleared hold flag or a
        // missing actor lets go at once.
        bool still = holds(a) && !memcmp(now, b.pos, sizeof now) && !memcmp(angles, b.angles, sizeof angles);
        if (still && b.release <= 3) return;
        int32_t n = b.release < 1 ? 1 : b.release;
        // The spin from the bat's axis at the start and now.
        int32_t a0[3] = {b.angles[0], b.angles[1], b.angles[2]}, a1[3] = {angles[0], angles[1], angles[2]};
        float m0[9], m1[9];
        BAT_Rotation(a0, m0);
        BAT_Rotation(a1, m1);
        float x0[3] = {m0[0], m0[3], m0[6]}, x1[3] = {m1[0], m1[3], m1[6]};
        float cr[3] = {x0[1] * x1[2] - x0[2] * x1[1], x0[2] * x1[0] - x0[0] * x1[2], x0[0] * x1[1] - x0[1] * x1[0]};
        // The cross product's length is the sine of the angle between the two axes, so a quarter
        // turn in one tick gives 1 / ANGLE, about 1304.
        for (int32_t k = 0; k < 3; ++k) b.spin[k] = int32_t(std::lround(double(cr[k]) / ANGLE / n));
        // Halving all three together keeps the direction of the spin: 1304 falls to 652, 326 and
        // then 163.
        while (std::abs(b.spin[0]) >= 201 || std::abs(b.spin[1]) >= 201 || std::abs(b.spin[2]) >= 201)
            for (int32_t &s : b.spin) s /= 2;
        memcpy(b.orient, m1, sizeof m1);
        for (int32_t k = 0; k < 3; ++k) {
            // Travel since the start over the ticks it took: 6 units in 2 ticks give 3.0 in 16.16.
            // This needs pos in whole units, so pos is scaled only afterwards.
            int32_t v = int32_t((int64_t(now[k] - b.pos[k]) << 16) / n);
            b.vel[k] = mul(v, 64226 + int32_t(RAND_Get() % 2621));
            b.pos[k] <<= 16;
        }
        b.state = 2;
        b.rest = 0;
        fly(b);
        return;
    }
    if (b.rest == 0) {
        fly(b);
        return;
    }
    // fly set rest to 1, so the bat lies for 180 updates before the record goes idle.
    if (++b.rest > RESTTICKS) b.state = 0;
}
