// The predicted flight: the catch point, the landing marker and the table of
// 180 positions the fielders plan with, stepped with the flight's own
// functions but never with its live consequences.
#include <cstring>

#include "ballgame/ball.h"
#include "ballgame/gamestate.h"
#include "ballgame/walls.h"

namespace {

// Everything here reads the live ball but steps copies of it, so its own position, velocity and
// spin stay as they are. BALL_PredictLanding comes first: it finds the catch point that the
// landing mark and BALL_ResetPath use. BALL_ResetPath then copies the ball into the sim fields,
// and BALL_FillPath carries that copy at most 90 ticks further per call, writing the table that
// BALL_PathPointAt reads. Table entry 0 stands for tick pathbase, counted on the same scale as
// sincelaunch.
BallState &ball() { return GameArea.ball; }
void whole(const int32_t p[3], int32_t out[3]) {
    for (int32_t k = 0; k < 3; ++k) out[k] = p[k] >> 16;
}
constexpr int32_t PREDICTLIMIT = 3000;   // ticks: a ball that never lands (a roof) stops being predicted

}  // namespace

int32_t BALL_PredictLanding() {
    BallState &b = ball();
    int32_t p[3], v[3], s[3];
    memcpy(p, b.precise, sizeof p);
    memcpy(v, b.vel, sizeof v);
    memcpy(s, b.spin, sizeof s);
    b.catchfound = 0;
    memset(b.wallcross, 0, sizeof b.wallcross);
    int32_t n = 0;
    for (;;) {
        int32_t before[3];
        memcpy(before, p, sizeof p);
        int32_t flags = BALL_MoveStep(p, v, s, 0, 0);
        BALL_AirStep(v, s, nullptr, 1);
        ++n;
        int32_t a[3], c[3];
        whole(before, a);
        whole(p, c);
        // Each crossing overwrites the one before, so wallcross ends as the whole-unit point just
        // before the last crossing, or zeros if there was none.
        if ((BALL_WallBetween(a, c) & 0x7F) == 2) memcpy(b.wallcross, a, sizeof a);
        // A fall through the catch height counts, a rise through it does not. If no such fall
        // comes before the last step, catchpt takes the final position and catchfound stays 0.
        if (before[1] > BALL_CATCHHEIGHT && p[1] <= BALL_CATCHHEIGHT) {
            memcpy(b.catchpt, c, sizeof c);
            b.catchfound = 1;
        }
        if (flags & CONTACT_GROUND || n >= PREDICTLIMIT) {
            if (!b.catchfound) memcpy(b.catchpt, c, sizeof c);
            return n;
        }
    }
}

void BALL_UpdateLandingMark(int32_t resweep) {
    BallState &b = ball();
    int32_t m[3];
    if (!b.airborne) memcpy(m, b.pos, sizeof m);
    else {
        // The product needs 64 bits: 20 units a tick is 1310720 in 16.16, and over 2000 ticks that
        // exceeds an int32_t.
        m[0] = int32_t((int64_t(b.precise[0]) + int64_t(b.vel[0]) * b.countdown) >> 16);
        m[2] = int32_t((int64_t(b.precise[2]) + int64_t(b.vel[2]) * b.countdown) >> 16);
    }
    m[1] = 0;
    if (resweep) {
        b.markeronwall = 0;
        const int32_t home[3] = {0, 0, 0};
        int32_t hit[3], n[3];
        // A wall hit between the catch point and home moves the mark there; calls without resweep
        // keep that spot until a resweep finds no wall.
        if (BALL_SweepCollide(b.catchpt, home, hit, n)) {
            m[0] = hit[0];
            m[2] = hit[2];
            b.markeronwall = 1;
        }
    } else if (b.markeronwall) {
        m[0] = b.marker[0];
        m[2] = b.marker[2];
    }
    b.marker[0] = m[0];
    b.marker[1] = 0;
    b.marker[2] = m[2];
}

void BALL_ResetPath() {
    BallState &b = ball();
    memcpy(b.simprecise, b.precise, sizeof b.simprecise);
    memcpy(b.simvel, b.vel, sizeof b.simvel);
    memcpy(b.simspin, b.spin, sizeof b.simspin);
    b.simlanded = 0;
    b.simticks = 0;
    // While waiting, the table holds just the catch point, until the simulated ball falls to the
    // catch height or touches something.
    b.simwaiting = b.kind == BALLKIND_BATTED && b.catchfound;
    b.pathbase = b.simwaiting ? b.countdown : 0;
    if (b.simwaiting) {
        for (auto &s : b.path)
            for (int32_t k = 0; k < 3; ++k) s[k] = b.catchpt[k] * 65536;
        return;
    }
    memcpy(b.path[0], b.precise, sizeof b.path[0]);
    for (int32_t i = 1; i < BALL_PATH; ++i) {
        b.path[i][0] = b.path[i - 1][0] + b.vel[0];
        b.path[i][1] = b.path[i - 1][1];
        b.path[i][2] = b.path[i - 1][2] + b.vel[2];
    }
}

void BALL_FillPath() {
    BallState &b = ball();
    int32_t shift = b.sincelaunch - b.pathbase;
    if (!b.simwaiting && shift >= 16) {
        // Sliding the table puts the present at entry 0: at sincelaunch 20 and pathbase 0, entry
        // 20 moves to 0.
        if (shift < BALL_PATH) memmove(b.path[0], b.path[shift], sizeof b.path[0] * size_t(BALL_PATH - shift));
        b.pathbase = b.sincelaunch;
    }
    int32_t budget = b.pathbase + BALL_PATH - b.simticks;
    if (budget > 90) budget = 90;
    int32_t t = b.simticks;
    for (int32_t i = 0; i < budget; ++i) {
        int32_t before = b.simprecise[1];
        int32_t flags = BALL_MoveStep(b.simprecise, b.simvel, b.simspin, 1, 0);
        BALL_AirStep(b.simvel, b.simspin, nullptr, b.kind == BALLKIND_BATTED && !(flags & CONTACT_ROLL) ? 1 : 0);
        if (b.simwaiting) {
            if ((before > BALL_CATCHHEIGHT && b.simprecise[1] <= BALL_CATCHHEIGHT) || flags) {
                b.simwaiting = 0;
                b.pathbase = t + 1;
                memcpy(b.path[0], b.simprecise, sizeof b.path[0]);
            }
        } else if (t + 1 - b.pathbase >= 0 && t + 1 - b.pathbase < BALL_PATH) {
            // The step from tick t gives the position at tick t + 1.
            memcpy(b.path[t + 1 - b.pathbase], b.simprecise, sizeof b.path[0]);
        }
        if (flags & CONTACT_GROUND) b.simlanded = 1;
        ++t;
    }
    b.simticks = t;
    if (!b.simwaiting) {
        // After 90 ticks from base 0, entries 0 to 90 are known, so extrapolation starts at 91,
        // repeating the last horizontal step at constant height.
        int32_t filled = t + 1 - b.pathbase;
        if (filled < 1) filled = 1;
        for (int32_t i = filled; i < BALL_PATH; ++i) {
            int32_t *p = b.path[i], *q = b.path[i - 1], *r = i >= 2 ? b.path[i - 2] : b.path[i - 1];
            p[0] = 2 * q[0] - r[0];
            p[1] = q[1];
            p[2] = 2 * q[2] - r[2];
        }
    }
}

void BALL_PathPointAt(int32_t n, int32_t out[3]) {
    const BallState &b = ball();
    int32_t i = n + b.sincelaunch - b.pathbase;
    i = i < 0 ? 0 : i >= BALL_PATH ? BALL_PATH - 1 : i;
    for (int32_t k = 0; k < 3; ++k) out[k] = b.path[i][k] >> 16;
}

void BALL_PositionAfter(int32_t out[3], int32_t n) {
    const BallState &b = ball();
    int32_t p[3], v[3], s[3];
    memcpy(p, b.precise, sizeof p);
    memcpy(v, b.vel, sizeof v);
    memcpy(s, b.spin, sizeof s);
    for (int32_t i = 0; i < n; ++i) {
        BALL_MoveStep(p, v, s, 0, 0);
        BALL_AirStep(v, s, nullptr, 1);
    }
    memcpy(out, p, sizeof p);
}
