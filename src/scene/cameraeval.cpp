// Evaluating a camera definition into a view: the subjects it follows, the
// eye and look targets, the bands, the field of view, the motion that moves
// the view toward the targets, the blend between two definitions and the
// keyed transitions. Integer arithmetic throughout: 16.16 products are taken
// in 64 bits and rounded to the nearest unit, and sums that may wrap go
// through uint32_t, so a wild definition gives a wild picture, never
// undefined behaviour.
#include <cstdint>
#include <cstring>

#include "ballgame/actors.h"
#include "ballgame/fielding.h"
#include "ballgame/gamestate.h"
#include "ballgame/services.h"
#include "cmn/fixmath.h"
#include "scene/camera.h"

// Holds CurrentView as it stood when CAMERA_Run last got a number other than the current
// definition. During a blend that is true on each run, so it is refreshed until the blend ends.
// SUBJ_PREVEYE reads its eye.
ViewBlock CameraPrevious;
// Nonzero while hold() hands out a frozen point in place of the live joint.
int32_t CameraHeld;
int32_t CameraGround[3];   // subject 21, refreshed by CAMERA_ChooseMode

namespace {

constexpr int32_t ONE = 65536;

// Keeps the low 32 bits. The detour through unsigned types makes an oversized sum wrap instead of
// overflowing a signed type.
int32_t wrap(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }
int32_t add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
// a x b: the 16.16 product with the bit below the cut added.
int64_t mul64(int64_t a, int64_t b) {
    // Rounds halves upward for both signs: 3 x 0.5 gives 2 and -3 x 0.5 gives -1, because the
    // shift rounds down before the bit is added.
    int64_t p = a * b;
    return (p >> 16) + ((p >> 15) & 1);
}
int32_t mul(int32_t a, int32_t b) { return wrap(mul64(a, b)); }
int64_t clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }
// The x difference is negated, so the sine of a heading points against x while its cosine points
// along z. This is why the eye modes below subtract the sine term where they add the cosine term.
int32_t heading(int32_t dx, int32_t dz) { return angatan2(sub(0, dx), dz); }
int32_t len2(int32_t x, int32_t z) { return length2d(x, z); }
int32_t len3(const int32_t d[3]) { return length3d(Vec3{d[0], d[1], d[2]}); }
void diff(const int32_t a[3], const int32_t b[3], int32_t out[3]) {
    for (int32_t i = 0; i < 3; ++i) out[i] = sub(a[i], b[i]);
}

// The replay hold: one last point and one counter for all actor subjects.
int32_t HoldLast[3];
// Counts successive lookups that moved less than 2 units. These are lookups, not ticks: one
// evaluation may ask for the same subject several times.
uint8_t HoldCount;

// The two points the two-subject tracking remembered at the last cut.
int32_t Remembered[2][3];
// Says which of the two remembered points holds a real subject position; tracking() must test it
// before using a point.
int32_t RememberedSet[2];

// The duration is the time taken to reach this key from the one before it, so a blend from key 1
// to key 2 is timed by key 2.
struct TransitionKey {
    int32_t def, duration;
};
// Key 1 is the one being left and key 2 the one being approached. The slot after the last key
// holds a copy of it, which lets the shift in CAMERA_Transition move count keys from index 2
// without reading a stale one.
struct TransitionState {
    TransitionKey keys[CAMERA_TRANSITIONKEYS + 2];   // numbered from 1; one beyond the last
    int32_t count, elapsed, stage;
    ViewBlock result;
} Transition;

// Turns a subject number into its actor, or null when the subject is no actor or the actor is not
// active. Callers need the null test, since a role can be vacant at any time.
FieldActor *actorof(int32_t subject) {
    const GameState &g = GameArea;
    uint32_t offset = 0;
    switch (subject) {
    case SUBJ_HOLDER: offset = g.roles.holder; break;
    case SUBJ_PITCHER: offset = g.roles.pitcher; break;
    case SUBJ_BATTER: offset = g.roles.batter; break;
    case SUBJ_CATCHER: offset = g.roles.catcher; break;
    case SUBJ_FIRST: offset = g.roles.first; break;
    case SUBJ_SECOND: offset = g.roles.second; break;
    case SUBJ_THIRD: offset = g.roles.third; break;
    case SUBJ_LEFT: offset = g.roles.left; break;
    case SUBJ_CENTRE: offset = g.roles.centre; break;
    case SUBJ_RIGHT: offset = g.roles.right; break;
    case SUBJ_THROWTARGET: offset = g.throwtarget; break;
    case SUBJ_THROWER: offset = g.thrower; break;
    case SUBJ_ONDECK: offset = g.ondeck; break;
    case SUBJ_REACH1:
    case SUBJ_REACH2:
    case SUBJ_REACH3: {   // the order holds 1 + actor number
        int32_t n = BallReachOrder[subject - SUBJ_REACH1];
        // The entry is checked before it is used as an index; 0 and numbers beyond the actor array
        // mean nobody.
        if (n < 1 || n > GAME_SIDES * GAME_FIELDSLOTS) return nullptr;
        FieldActor *a = &GameArea.actors[n - 1];
        return ACTOR_Active(a) ? a : nullptr;
    }
    case SUBJ_PRETHROWER: offset = g.prethrower; break;
    case SUBJ_CONTROLLED: offset = g.controllers[0].actor; break;
    case SUBJ_SHORTSTOP: offset = g.roles.shortstop; break;
    default: return nullptr;
    }
    FieldActor *a = GAME_Actor(offset);
    return a && ACTOR_Active(a) ? a : nullptr;
}

void joint(const FieldActor *a, int32_t out[3], int32_t *yaw = nullptr, int32_t *pitch = nullptr) {
    int32_t y = 0, p = 0;
    CameraJoint(a, out, &y, &p);
    if (yaw) *yaw = y;
    if (pitch) *pitch = p;
}

// Steadies an actor's point during a held replay, with two thresholds so that it does not flicker
// between frozen and live. It freezes after seven lookups in a row that moved less than 2 units on
// every axis, and thaws once an axis is 5 or more away from the frozen point.
void hold(int32_t point[3]) {
    ReplayControl *r = Services.replaycontrol();
    if (!r || !(r->flags & 1)) {
        memcpy(HoldLast, point, sizeof HoldLast);
        return;
    }
    // A replay without the hold flag passes the point through and leaves the last point and the
    // counter as they are.
    if (!(r->flags & REPLAYF_HOLD)) return;
    int64_t d = 0;
    for (int32_t i = 0; i < 3; ++i) {
        int64_t c = int64_t(HoldLast[i]) - point[i];
        if (c < 0) c = -c;
        if (c > d) d = c;
    }
    if (CameraHeld) {
        if (d >= 5) {
            memcpy(HoldLast, point, sizeof HoldLast);
            CameraHeld = 0;
        } else {
            // HoldLast is not updated while frozen, so a slow drift adds up: a point creeping 1
            // unit per lookup is released when it is 5 away.
            memcpy(point, HoldLast, sizeof HoldLast);
        }
        return;
    }
    if (d < 2) {
        if (HoldCount > 5) {
            HoldCount = 0;
            CameraHeld = 1;
        } else {
            ++HoldCount;
        }
    } else {
        HoldCount = 0;
    }
    memcpy(HoldLast, point, sizeof HoldLast);
}

void setpoint(int32_t out[3], const int32_t p[3]) { memcpy(out, p, 3 * sizeof(int32_t)); }

// The types of the motion of eye axis i (0..2) or angle i (3, 4).
CameraMotion motionof(const CameraDef *d, int32_t i) {
    if (i < 3) return {d->motion[i], d->eyeaccmin[i], d->eyeaccmax[i], d->eyevelmin[i], d->eyevelmax[i]};
    int32_t a = i - 3;
    return {d->motion[i], d->angaccmin[a], d->angaccmax[a], d->angvelmin[a], d->angvelmax[a]};
}

// Clearing the velocity matters because a spring or approach that takes over later starts from it.
void snap(int32_t *value, int32_t *velocity, int32_t target) {
    *value = target;
    *velocity = 0;
}

// Covers n / r of the remaining distance, where r is the whole part of accmax, or 10 if that is
// not positive. With r 10 and n 1, a distance of 50 moves 5. The velocity is not used.
void step(const CameraMotion &m, int32_t *value, int32_t target, int32_t n) {
    int64_t r = m.accmax >> 16;
    if (r <= 0) r = 10;
    int64_t d = int64_t(target) - *value;
    if (d == 0) return;
    int64_t s = int64_t(n) * d / r;
    // A fraction that truncates to zero still moves one unit, so the value reaches its target
    // instead of stalling a few units short.
    if (s == 0) s = d > 0 ? 1 : -1;
    // When n exceeds r the share would pass the target, so it is cut to the distance itself.
    if ((d > 0 && s > d) || (d < 0 && s < d)) s = d;
    *value = wrap(*value + s);
}

// A damped spring: velmax gives the damping and accmax the stiffness, by magnitude only. It
// integrates ten substeps of about 0.1 tick for each tick, with n capped at 15, so a long frame
// costs at most 150 substeps.
void spring(const CameraMotion &m, int32_t *value, int32_t *velocity, int32_t target, int32_t n) {
    // The magnitude is taken in 64 bits because the most negative 32-bit value has no positive
    // counterpart in 32.
    int64_t c = m.velmax < 0 ? -int64_t(m.velmax) : m.velmax;
    int64_t k = m.accmax < 0 ? -int64_t(m.accmax) : m.accmax;
    int64_t dd = mul64(c / 500, 180000), kk = mul64(k / 50, 35000);
    int64_t x = int64_t(*value) - target, v = *velocity, v0 = v;
    int32_t substeps = (n < 15 ? n : 15) * 10;
    for (int32_t i = 0; i < substeps; ++i) {
        // Kept within 32 bits each substep, as the words that hold them are.
        int64_t a = mul64(wrap(mul64(v, dd) + mul64(x, kk)), 0x1999);
        int64_t nv = wrap(v - a);
        // The offset advances by the velocity from before this substep, so nv must not be stored
        // into v until afterwards. The offset serves only to work out the force; the value itself
        // moves once, by the final velocity.
        x = wrap(x + mul64(v, 0x1999));
        v = nv;
    }
    *velocity = wrap(int64_t(*velocity) + (v - v0));
    *value = add(*value, *velocity);
}

// Picks the velocity that would land on the target, limits it to velmin..velmax times n, then
// limits its change to accmin..accmax times n. From rest, 100 units away with limits of 4.0 and
// 1.0 and n 1, the velocity becomes 1, then 2 on the next call.
void approach(const CameraMotion &m, int32_t *value, int32_t *velocity, int32_t target, int32_t n) {
    int64_t change;
    // The pair -1000 and 1000 stands for no limit at all: the acceleration limits are skipped too
    // and the value arrives in this call.
    if (m.velmin == -1000 * ONE && m.velmax == 1000 * ONE) {
        change = int64_t(target) - *value - *velocity;
    } else {
        int64_t lo = int64_t(m.velmin) * n, hi = int64_t(m.velmax) * n;
        int64_t want = (int64_t(target) - *value) * ONE;
        want = want < lo ? lo : want > hi ? hi : want;   // the upper bound wins a crossed pair
        change = want - int64_t(*velocity) * ONE;
        // The pair -100 and 100 likewise lifts the acceleration limit, while the velocity limit
        // above still applies.
        if (!(m.accmin == -100 * ONE && m.accmax == 100 * ONE)) {
            int64_t alo = int64_t(m.accmin) * n, ahi = int64_t(m.accmax) * n;
            change = change < alo ? alo : change > ahi ? ahi : change;
        }
        change >>= 16;
    }
    *velocity = wrap(int64_t(*velocity) + change);
    *value = add(*value, *velocity);
}

// The angle's target moved by whole turns to the near side of the value.
int32_t nearside(int32_t value, int32_t target) {
    // The difference read as a signed 16-bit number is the shorter way round. From 65000 to 1000
    // it is 1536, giving 66536, so the view turns on through zero instead of back almost a full
    // turn.
    int32_t d = int32_t(int16_t(uint16_t(uint32_t(target) - uint32_t(value))));
    return add(value, d);
}

// Pulls the angle toward the middle of the band, harder the farther out it is, up to strength.
// With a band of 1000..3000 and strength 400, an angle of 2250 is a quarter of the way out, takes
// half the pull and becomes 2050. Full pull is reached halfway to the edge.
void softband(int32_t *angle, int32_t lo, int32_t hi, int32_t strength) {
    if (lo == hi) return;
    int64_t a = *angle & 0xFFFF, l = lo, h = hi;
    // A band that crosses zero has its top raised by a turn, and an angle in the part above zero
    // is raised with it so that both are measured on one line.
    if (l > h) {
        h += 65536;
        if (a + 65536 <= h) a += 65536;
    }
    int64_t half = (h - l) >> 1;
    if (half == 0) return;
    int64_t mid = l + half;
    int64_t t = clamp64(2 * (a - mid) * ONE / half, -ONE, ONE);
    *angle = wrap(a - mul64(t, strength));
}

// Moves an angle outside the band to the nearer edge and wraps the result to one turn. Equal edges
// mean no band. For 60000..5000 and an angle of 20000, the comparison is 85536 against a midpoint
// of 98036, so it goes to 5000.
void hardband(int32_t *angle, int32_t lo, int32_t hi) {
    lo &= 0xFFFF, hi &= 0xFFFF;
    if (lo != hi) {
        int32_t a = *angle & 0xFFFF;
        int32_t h = hi < lo ? hi + 65536 : hi;
        bool inside = (a >= lo && a <= h) || (a + 65536 >= lo && a + 65536 <= h);
        if (!inside) {
            int32_t out = a < lo ? a + 65536 : a;   // now past the band's top, before one turn up its bottom
            int32_t middle = (lo + h + 65536) / 2;
            *angle = out < middle ? hi : lo;
        }
    }
    *angle &= 0xFFFF;
}

// Yaw and pitch toward an offset. The least distance affects pitch only: it keeps a point almost
// above or below the eye from tilting the view steeply.
void pointlook(const int32_t d[3], int32_t out[2], int32_t least = 0) {
    int32_t h = len2(d[0], d[2]);
    out[0] = heading(d[0], d[2]);
    out[1] = angatan2(d[1], h < least ? least : h);
}

// Aims at the points stored at a cut rather than at the live subjects, so afterwards only the
// eye's own movement turns the view. With two points it aims at their midpoint, with one at that
// point, with none it answers zero.
void tracking(const ViewBlock *view, int32_t out[2]) {
    const int32_t e[3] = {view->eyex, view->eyey, view->eyez};
    if (RememberedSet[0] && RememberedSet[1]) {
        int32_t m[3], d[3], d1[3];
        for (int32_t i = 0; i < 3; ++i) m[i] = wrap((int64_t(Remembered[0][i]) + Remembered[1][i]) >> 1);
        diff(m, e, d);
        diff(Remembered[0], e, d1);
        int32_t mid[2], first[2];
        pointlook(d, mid);
        pointlook(d1, first);
        // The midpoint may lead the view away from the first point by at most 7000 in yaw, about
        // 38 degrees, and 2000 in pitch, about 11 degrees.
        const int32_t limit[2] = {7000, 2000};
        for (int32_t i = 0; i < 2; ++i) {
            int32_t gap = int32_t(int16_t(uint16_t(uint32_t(mid[i]) - uint32_t(first[i]))));
            if (gap > limit[i] || gap < -limit[i])
                mid[i] = ((uint32_t(mid[i]) - uint32_t(first[i])) & 0xFFFF) < 32768 ? first[i] + limit[i]
                                                                                    : first[i] - limit[i];
        }
        out[0] = mid[0], out[1] = mid[1];
    } else if (RememberedSet[0] || RememberedSet[1]) {
        int32_t d[3];
        diff(Remembered[RememberedSet[0] ? 0 : 1], e, d);
        pointlook(d, out, 200);
    } else {
        out[0] = out[1] = 0;
    }
}

// The look target of one axis (0 yaw, 1 pitch) by its mode.
int32_t lookaxis(const CameraDef *def, int32_t axis, int32_t mode, const int32_t *s1, const int32_t *s2,
                 const ViewBlock *view, const int32_t track[2]) {
    const int32_t e[3] = {view->eyex, view->eyey, view->eyez};
    int32_t d1[3], dl[3], a[2];
    // Without a first subject the offset is zero, as if the subject stood at the eye.
    diff(s1 ? s1 : e, e, d1);
    diff(def->lookpoint, e, dl);
    int32_t value = axis ? def->pitchvalue : def->yawvalue;
    switch (mode) {
    case 0: return value;
    case 1: pointlook(dl, a); return a[axis];
    // Modes 6 and 7 aim as mode 2 does. Mode 6 differs in the soft band CAMERA_EvaluateDef applies
    // later, mode 7 in its field of view.
    case 2: case 6: case 7: pointlook(d1, a); return a[axis];
    case 3: return track[axis];
    case 4: case 9: pointlook(d1, a); return add(a[axis], value);
    // Here lookpoint is an offset from the subject rather than a place on the field.
    case 5: case 10: {
        int32_t s[3] = {add(def->lookpoint[0], d1[0]), add(def->lookpoint[1], d1[1]), add(def->lookpoint[2], d1[2])};
        return axis ? angatan2(s[1], len2(s[0], s[2])) : heading(s[0], s[2]);
    }
    // Aims at the midpoint of the two subjects and falls back to the first when either is absent.
    case 8: {
        int32_t d[3];
        if (s1 && s2) {
            int32_t m[3];
            for (int32_t i = 0; i < 3; ++i) m[i] = wrap((int64_t(s1[i]) + s2[i]) >> 1);
            diff(m, e, d);
        } else {
            setpoint(d, d1);
        }
        pointlook(d, a);
        return a[axis];
    }
    default: {   // 11, 12: the anchor's pose
        // With no active anchor actor the angle is plain zero; the definition's own value is not
        // added.
        FieldActor *actor = def->anchor ? actorof(def->anchor) : nullptr;
        if (!actor) return 0;
        int32_t p[3], yaw, pitch;
        joint(actor, p, &yaw, &pitch);
        if (axis) return wrap(int64_t(8) * pitch - 16384 + def->pitchvalue);
        int32_t b = wrap(int64_t(8) * yaw - 16384);
        if (actor->anim.animFlags & ANIMF_MIRROR) b = sub(0, b);
        int32_t f = wrap(int64_t(64) * (1024 - actor->anim.facing));
        return add(sub(b, f), def->yawvalue);
    }
    }
}

}  // namespace

// Answers out, or null with out unwritten when the subject has no position now. Only actor joints
// pass through hold(); the ball and the fixed points are returned as they are.
int32_t *CAMERA_SubjectPoint(int32_t subject, int32_t out[3]) {
    const BallState &b = GameArea.ball;
    switch (subject) {
    case SUBJ_BALL: setpoint(out, b.pos); return out;
    case SUBJ_CATCHPOINT: setpoint(out, b.catchpt); return out;
    case SUBJ_SPAREPOINT: out[0] = out[1] = out[2] = 0; return out;
    case SUBJ_GROUND: setpoint(out, CameraGround); return out;
    case SUBJ_MARKER: setpoint(out, b.marker); return out;
    case SUBJ_DUGOUT: setpoint(out, GameArea.dugouts[0]); return out;
    case SUBJ_PREVEYE: out[0] = CameraPrevious.eyex, out[1] = CameraPrevious.eyey, out[2] = CameraPrevious.eyez; return out;
    default: break;
    }
    FieldActor *a = actorof(subject);
    if (!a) return nullptr;
    joint(a, out);
    hold(out);
    return out;
}

// Works out where the eye should be, before any motion or limits. The anchor is found first, then
// the bearing from it to the ball, then each axis by its own mode.
void CAMERA_EyeTarget(const CameraDef *def, int32_t out[3]) {
    // While a transition is active its blended result replaces the definition's target.
    // CAMERA_Transition lowers the flag while it evaluates its keys, so they still get their own
    // targets.
    if (Camera.transitionactive) {
        CAMERA_Transition(4, 0, 0, out);
        return;
    }
    int32_t a[3] = {0, 0, 0};
    FieldActor *actor = nullptr;
    if (def->anchor == SUBJ_NONE) {
        setpoint(a, def->refpoint);
    } else if (!CAMERA_SubjectPoint(def->anchor, a)) {
        // An anchor without a position counts as the field origin, and actor stays null so that no
        // joint is read below.
        a[0] = a[1] = a[2] = 0;
    } else {
        actor = actorof(def->anchor);
    }
    if (actor) {
        // Mode 9 takes the joint directly, bypassing the replay hold that the other modes see.
        int32_t raw[3];
        joint(actor, raw);
        for (int32_t i = 0; i < 3; ++i)
            if (def->eyemode[i] == 9) a[i] = raw[i];
    }
    const int32_t *bp = GameArea.ball.pos;
    int32_t d[3];
    diff(bp, a, d);
    int32_t th = heading(d[0], d[2]);
    int32_t h = len2(d[0], d[2]);
    int32_t ph = angatan2(d[1], h);
    int64_t sth = angsin(th), cth = angcos(th), sph = angsin(ph);
    const int32_t *v = def->eyevalue, *k = def->eyefactor;
    // The distance from the anchor toward the ball for modes 4 and 8. With the ball 1000 away, a
    // factor of 0.25 and a value of 100 it is 750 - 100 = 650. At factor 1.0 only the value is
    // left and the eye sits behind the anchor.
    auto reach = [&](int32_t axis, bool capped) {
        int64_t r = mul64(h, int64_t(ONE) - k[axis]);
        // Mode 8 caps the reach before the value is subtracted, so a far ball cannot draw the eye
        // farther out.
        if (capped && r > 2080) r = 2080;
        return r - v[axis];
    };
    // Axes of mode 10 or 11 skip the loop below, so they stay at the anchor unless the x mode has
    // moved them.
    for (int32_t i = 0; i < 3; ++i) out[i] = a[i];
    switch (def->eyemode[0]) {
    // The eye slides from the anchor along the direction of eyevalue by the ball's horizontal
    // offset projected on it, times the x factor. With a value of (300, 0, 400), an offset of 100
    // in x and 50 in z projects to 100; factor 0.5 moves the eye about 30 in x and 40 in z.
    case 10: {   // the rail
        int32_t len = len3(v);
        int64_t u[3] = {0, 0, 0};
        // A unit vector's components stay within one, whatever a wrapped length says.
        if (len) for (int32_t i = 0; i < 3; ++i) u[i] = clamp64(int64_t(v[i]) * ONE / len, -ONE, ONE);
        int64_t q = mul64(wrap(mul64(u[0], d[0]) + mul64(u[2], d[2])), k[0]);
        for (int32_t i = 0; i < 3; ++i) out[i] = wrap(a[i] + mul64(q, u[i]));
        break;
    }
    // Moves from the anchor toward the value point by a fixed distance of 256 units per 1.0 of the
    // x factor, whatever the gap between them. Height is not touched here.
    case 11: {   // the approach
        int32_t dx = sub(v[0], a[0]), dz = sub(v[2], a[2]);
        int32_t len = len2(dx, dz);
        // The anchor at the value point leaves the eye at the anchor.
        int64_t f = len ? clamp64((int64_t(k[0] >> 8) * ONE) / len, -(1 << 30), 1 << 30) : 0;
        out[0] = wrap(a[0] + mul64(dx, f));
        out[2] = wrap(a[2] + mul64(dz, f));
        break;
    }
    default: break;
    }
    for (int32_t i = 0; i < 3; ++i) {
        int32_t m = def->eyemode[i];
        if (m == 10 || m == 11) continue;   // kept as the x mode set them
        int64_t r;
        switch (m) {
        case 0: r = v[i]; break;
        case 1: r = int64_t(bp[i]) + v[i]; break;
        case 2: r = int64_t(bp[i]) + mul64(i == 0 ? sth : i == 1 ? sph : cth, v[i]); break;
        // The factor fades out the ball: at 1.0 the axis rests on the value, at 0 it follows the
        // ball fully. A ball at 1000, factor 0.75 and value 200 give 450.
        case 3: r = mul64(bp[i], int64_t(ONE) - k[i]) + v[i]; break;
        case 4:
        case 8:
            if (i == 1) r = a[1] + mul64(d[1], int64_t(ONE) - k[1]) + v[1];
            else if (i == 0) r = a[0] - mul64(sth, reach(0, m == 8));
            else r = a[2] + mul64(cth, reach(2, m == 8));
            break;
        // Places the eye on the far side of the anchor from the ball, so that both lie ahead of
        // it.
        case 5: r = i == 0 ? a[0] + mul64(sth, v[0]) : i == 1 ? a[1] - mul64(sph, v[1]) : a[2] - mul64(cth, v[2]); break;
        // The bearing comes from refpoint and the anchor, so the ball's movement has no effect on
        // this mode.
        case 7: {
            int32_t g[3];
            diff(a, def->refpoint, g);
            int32_t gh = heading(g[0], g[2]);
            r = i == 0 ? a[0] + mul64(angsin(gh), v[0]) : i == 1 ? int64_t(a[1]) + v[1] : a[2] + mul64(angcos(gh), v[2]);
            break;
        }
        default: r = int64_t(a[i]) + v[i]; break;   // 6 and 9
        }
        out[i] = wrap(r);
    }
}

// Angles are measured from the eye in view, so the eye must already have been moved and limited.
void CAMERA_LookTarget(const CameraDef *def, ViewBlock *view, int32_t out[2]) {
    if (Camera.transitionactive) {
        CAMERA_Transition(3, 0, 0, out);
        return;
    }
    int32_t p1[3], p2[3];
    const int32_t *s1 = CAMERA_SubjectPoint(def->look1, p1), *s2 = CAMERA_SubjectPoint(def->look2, p2);
    int32_t track[2] = {0, 0};
    if (def->yawmode == 3 || def->pitchmode == 3) tracking(view, track);
    out[0] = lookaxis(def, 0, def->yawmode, s1, s2, view, track);
    out[1] = lookaxis(def, 1, def->pitchmode, s1, s2, view, track);
}

// Answers half-angles, horizontal then vertical. Modes 7, 9 and 10 fit a frame of given half-size
// at the subject's distance, mode 8 fits the gap between two subjects, and the others scale the
// lens by zoom.
void CAMERA_FieldOfView(CameraDef *def, const ViewBlock *view, int32_t out[2]) {
    const int32_t e[3] = {view->eyex, view->eyey, view->eyez};
    int32_t p1[3], p2[3];
    const int32_t *s1 = CAMERA_SubjectPoint(def->look1, p1), *s2 = CAMERA_SubjectPoint(def->look2, p2);
    int32_t &f = def->lookpoint[0], &nearest = def->lookpoint[1], &farthest = def->lookpoint[2];
    int32_t m = def->yawmode;
    if (m == 7 || m == 9 || m == 10) {
        // The minimums are written back into the definition, so the caller must pass a copy it may
        // change, not a record of the table.
        if (farthest < 160) farthest = 160;
        if (f < 80) f = 80;
        const int32_t origin[3] = {0, 0, 0};
        int32_t d[3];
        diff(s1 ? s1 : origin, e, d);
        int64_t dist = len3(d);
        // The far limit is applied first, so nearest wins if the two are crossed. Inside nearest
        // or beyond farthest the angle stops changing.
        dist = dist > farthest ? farthest : dist;
        dist = dist < nearest ? nearest : dist;
        out[0] = angatan2(f, wrap(dist));
    } else if (m == 8) {
        if (s1 && s2) {
            if (f < 80) f = 80;
            if (farthest < 800) farthest = 800;
            int32_t d[3], mid[3], dm[3];
            diff(s1, s2, d);
            int64_t span = len3(d);
            span = span > farthest ? farthest : span;
            span = span < f ? f : span;
            for (int32_t i = 0; i < 3; ++i) mid[i] = wrap((int64_t(s1[i]) + s2[i]) >> 1);
            diff(mid, e, dm);
            out[0] = mul(angatan2(wrap(span), len3(dm)), def->zoom);
        } else {
            // About 20 degrees, used when there is no pair of subjects to measure.
            out[0] = 3640;
        }
    } else {
        // Both halves come from the lens here, so the aspect step at the end is not needed.
        out[0] = mul(Lens.halfh, def->zoom);
        out[1] = mul(Lens.halfv, def->zoom);
        return;
    }
    out[1] = mul(out[0], Lens.aspect);
}

// Types without a case of their own snap, including the two once types, which act only through the
// rewriting in CAMERA_EvaluateDef.
void CAMERA_MoveValue(const CameraMotion &m, int32_t *value, int32_t *velocity, int32_t target, int32_t n) {
    switch (m.type) {
    case MOT_HOLD: return;
    case MOT_SPRING: spring(m, value, velocity, target, n); return;
    case MOT_APPROACH: approach(m, value, velocity, target, n); return;
    case MOT_CUTSPRING:
        if (Camera.changed) snap(value, velocity, target);
        else spring(m, value, velocity, target, n);
        return;
    case MOT_CUTAPPROACH:
        if (Camera.changed) snap(value, velocity, target);
        else approach(m, value, velocity, target, n);
        return;
    case MOT_STEP: step(m, value, target, n); return;
    default: snap(value, velocity, target); return;
    }
}

void CAMERA_MoveEye(const CameraDef *def, ViewBlock *view, const int32_t target[3], int32_t n) {
    int32_t *value[3] = {&view->eyex, &view->eyey, &view->eyez};
    int32_t *velocity[3] = {&view->velx, &view->vely, &view->velz};
    for (int32_t i = 0; i < 3; ++i) {
        CameraMotion m = motionof(def, i);
        if (m.type == MOT_HOLD) continue;
        // The axes differ: y snaps unless its type is spring, approach or step, while x and z snap
        // in eye modes 2 and 4 whatever their type. Hold has been dealt with before this.
        bool snaps = i == 1 ? !(m.type == MOT_SPRING || m.type == MOT_APPROACH || m.type == MOT_STEP)
                            : def->eyemode[i] == 2 || def->eyemode[i] == 4;
        if (snaps) snap(value[i], velocity[i], target[i]);
        else CAMERA_MoveValue(m, value[i], velocity[i], target[i], n);
    }
}

// Types that move gradually first get a target within half a turn of the value. The value can then
// leave 0..65535, and CAMERA_EvaluateDef wraps it afterwards.
void CAMERA_MoveAngles(const CameraDef *def, ViewBlock *view, const int32_t target[2], int32_t n) {
    int32_t *value[2] = {&view->yaw, &view->pitch};
    int32_t *velocity[2] = {&view->yawvel, &view->pitchvel};
    for (int32_t i = 0; i < 2; ++i) {
        CameraMotion m = motionof(def, 3 + i);
        int32_t t = target[i];
        switch (m.type) {
        case MOT_SPRING: case MOT_APPROACH: case MOT_CUTSPRING: case MOT_CUTAPPROACH: case MOT_STEP:
            t = nearside(*value[i], t);
            break;
        default: break;
        }
        CAMERA_MoveValue(m, value[i], velocity[i], t, n);
    }
}

// Keeps the eye inside a region around the limit centre. The straight edges come first and the
// curve after them, so the curve has the last word on x and z. Velocities are not changed.
void CAMERA_LimitEye(const CameraDef *def, ViewBlock *view) {
    int64_t x = view->eyex, z = view->eyez;
    if (x < def->eyeleastx) x = def->eyeleastx;
    if (z > def->eyegreatestz) z = def->eyegreatestz;
    int64_t a = x - def->limitcx, b = z - def->limitcz, r = def->limitradius, rr = r * r;
    if (a < 0) {
        // Together with the next test this keeps 2ab at or below the radius squared, a hyperbola
        // that passes the centre at the radius. With radius 1000 and a at -2000, b may go no lower
        // than -250.
        int64_t m = clamp64(rr / (2 * a), INT32_MIN, INT32_MAX);
        if (b < m) b = m;
    }
    if (b > 0) {
        int64_t m = clamp64(rr / (2 * b), INT32_MIN, INT32_MAX);
        if (a > m) a = m;
    }
    // Turns the axes by 45 degrees, 46340 being 65536 over the square root of two. On the side
    // where u is not positive, the region is a strip one radius to either side and limitdepth
    // deep.
    int64_t u = mul64(b - a, 46340), w = mul64(a + b, 46340);
    if (u <= 0) {
        int64_t lo = -r, hi = r;
        w = w < lo ? lo : w > hi ? hi : w;   // a negative radius pins it at the radius
        if (u < -int64_t(def->limitdepth)) u = -int64_t(def->limitdepth);
        a = mul64(w - u, 46340);
        b = mul64(u + w, 46340);
    }
    view->eyex = wrap(a + def->limitcx);
    view->eyez = wrap(b + def->limitcz);
    int64_t y = view->eyey;
    if (y < def->eyeleasty) y = def->eyeleasty;
    if (y > def->eyegreatesty) y = def->eyegreatesty;
    view->eyey = wrap(y);
}

// Moves view one step of n ticks toward the definition: eye first, then angles, then field of
// view, each needing the one before. It may change def, both its motion types and its look limits.
void CAMERA_EvaluateDef(CameraDef *def, ViewBlock *view, int32_t n) {
    int32_t p1[3], p2[3];
    const int32_t *s1 = CAMERA_SubjectPoint(def->look1, p1), *s2 = CAMERA_SubjectPoint(def->look2, p2);
    // A cut makes the types that snap on a cut snap now and move afterwards.
    static constexpr int32_t After[10] = {0, 0, 0, MOT_SPRING, MOT_APPROACH, MOT_HOLD, 0, MOT_STEP, 0, 0};
    int32_t remembered[5] = {-1, -1, -1, -1, -1};
    if (Camera.changed)
        for (int32_t i = 0; i < 5; ++i) {
            int32_t t = def->motion[i];
            // All four become a type that snaps while Camera.changed is set. At the end each gets
            // its lasting type: spring, approach, hold or step. In the current copy that change
            // stays until the copy is refilled.
            if (t == MOT_CUTSPRING || t == MOT_CUTAPPROACH || t == MOT_ONCEHOLD || t == MOT_ONCESTEP) {
                remembered[i] = t;
                def->motion[i] = MOT_CUTAPPROACH;
            }
        }
    if (def->eyepart == 0) {
        view->eyex = CurrentView.eyex, view->eyey = CurrentView.eyey, view->eyez = CurrentView.eyez;
        view->velx = CurrentView.velx, view->vely = CurrentView.vely, view->velz = CurrentView.velz;
    } else {
        int32_t eye[3];
        CAMERA_EyeTarget(def, eye);
        CAMERA_MoveEye(def, view, eye, n);
        CAMERA_LimitEye(def, view);
    }
    if (def->anglepart == 0) {
        view->yaw = CurrentView.yaw, view->pitch = CurrentView.pitch;
        view->yawvel = CurrentView.yawvel, view->pitchvel = CurrentView.pitchvel;
        view->halfh = CurrentView.halfh, view->halfv = CurrentView.halfv;
    } else {
        int32_t look[2];
        CAMERA_LookTarget(def, view, look);
        // The soft pull comes before the hard band, so a strong pull cannot leave the angle
        // outside the band.
        if (def->yawmode == 6) softband(&look[0], def->bandlo[0], def->bandhi[0], def->yawvalue);
        if (def->pitchmode == 6) softband(&look[1], def->bandlo[1], def->bandhi[1], def->pitchvalue);
        hardband(&look[0], def->bandlo[0], def->bandhi[0]);
        hardband(&look[1], def->bandlo[1], def->bandhi[1]);
        CAMERA_MoveAngles(def, view, look, n);
        view->yaw &= 0xFFFF, view->pitch &= 0xFFFF;
        int32_t fov[2];
        CAMERA_FieldOfView(def, view, fov);
        view->halfh = fov[0], view->halfv = fov[1];
    }
    // Stored after the angles are worked out, so tracking() first uses these points in the next
    // evaluation.
    if (Camera.changed && def->yawmode == 3) {
        RememberedSet[0] = s1 != nullptr, RememberedSet[1] = s2 != nullptr;
        if (s1) setpoint(Remembered[0], s1);
        if (s2) setpoint(Remembered[1], s2);
    }
    for (int32_t i = 0; i < 5; ++i)
        if (remembered[i] >= 0) def->motion[i] = After[remembered[i]];
}

// Mixes two views, t being the weight of a from 0 to 65536. It walks twelve consecutive words
// starting at yaw, so the order of fields in ViewBlock matters. The result is built locally, so
// out may be one of the inputs.
ViewBlock *CAMERA_Blend(const ViewBlock *a, const ViewBlock *b, ViewBlock *out, int32_t t) {
    ViewBlock r;
    const int32_t *wa = &a->yaw, *wb = &b->yaw;
    int32_t *wr = &r.yaw;
    for (int32_t i = 0; i < 2; ++i) {
        int32_t x = wa[i] & 0xFFFF, y = wb[i] & 0xFFFF, tt = t;
        // Orders the two angles so that the mix runs along the shorter arc, and flips the weight
        // if they are swapped. Halfway between 65000 and 1000 it becomes a mix of 1000 and -536,
        // which is 232.
        if (((x - y) & 0xFFFF) > ((y - x) & 0xFFFF)) {
            int32_t s = x;
            x = y, y = s;
            tt = ONE - t;
        }
        while (y > x) y -= 65536;
        wr[i] = wrap(mul64(x, tt) + mul64(y, int64_t(ONE) - tt)) & 0xFFFF;
    }
    for (int32_t i = 2; i < 12; ++i) wr[i] = wrap(mul64(wa[i], t) + mul64(wb[i], int64_t(ONE) - t));
    *out = r;
    return out;
}

namespace {

// Evaluates a record without touching the current copy.
void evaluateinto(int32_t number, ViewBlock *view, int32_t n) {
    *view = CurrentView;
    // A number without a record, such as the -1 of a key whose camera was not found, yields the
    // current view.
    if (number < 0 || number >= CAMERA_DefCount()) return;
    // Evaluation rewrites parts of a definition, so it works on a copy and the table keeps its
    // stored values.
    CameraDef copy = *CameraDefs.slots[number];
    CAMERA_EvaluateDef(&copy, view, n);
}

}  // namespace

void CAMERA_Run(int32_t number, int32_t n) {
    // Must come first: it refreshes the transition result that the eye and look targets below
    // read.
    CAMERA_Transition(2, 0, n, nullptr);
    CameraDef *def = CAMERA_LoadCurrent(number);
    if (!def) return;   // nothing loaded: the view stays
    // Taken again because CAMERA_LoadCurrent may have turned a negative number into 0.
    number = CameraDefs.currentnumber;
    CameraState &c = Camera;
    bool blending = (def->eyepart == 1 || def->anglepart == 1) && def->blendrate >= 0;
    if (blending && c.blendactive && c.blendtarget != number) {
        // Going back to the definition being left reverses the blend: the two swap places and a
        // weight of 0.3 becomes 0.7, so the picture does not jump. A third definition instead
        // makes the old target the starting point of a new blend.
        if (number == c.currentdef) {
            c.currentdef = c.blendtarget;
            c.blendtarget = number;
            c.blendweight = ONE - c.blendweight;
        } else {
            c.currentdef = c.blendtarget;
            c.blendactive = 0;
            c.blendweight = 0;
        }
    }
    if (number != c.currentdef) CameraPrevious = CurrentView;
    ViewBlock result = CurrentView;
    if (blending && number != c.currentdef && c.currentdef >= 0) {
        if (!c.blendactive) {
            c.blendactive = 1;
            c.blendtarget = number;
            c.blendweight = 0;
        }
        int32_t rate = def->blendrate;
        ViewBlock b = CurrentView, a;
        CAMERA_EvaluateDef(def, &b, n);
        evaluateinto(c.currentdef, &a, n);
        // The weight belongs to the new definition, so the first run of a blend still shows the
        // old one.
        CAMERA_Blend(&b, &a, &result, c.blendweight);
        // n x rate whole ticks at 0.05 of the way each: 20 ticks at rate 1.
        int64_t stepby = int64_t(n) * (rate < ONE ? rate : ONE) * 0xCCC;
        // At n 1 and rate 1 the weight grows by 3276 a run and passes 65536 on the 21st. The
        // minimum of 1 lets a blend with rate 0 finish in the end.
        c.blendweight = wrap(int64_t(c.blendweight) + (stepby < 1 ? 1 : stepby > ONE ? ONE : stepby));
        if (c.blendweight >= ONE) {
            c.blendactive = 0;
            c.blendweight = 0;
            c.currentdef = number;
        }
    } else {
        c.currentdef = number;
        c.blendactive = 0;
        c.blendweight = 0;
        CAMERA_EvaluateDef(def, &result, n);
    }
    VIEW_Set(&result);
    // Cleared only after evaluation, so both definitions of a blend see the cut and the next run
    // does not.
    c.changed = 0;
}

// One entry for the whole keyed transition: 0 clears it, 1 adds a key, 2 advances it by duration
// ticks, 3 reads the angles and 4 the eye of the last result.
void CAMERA_Transition(int32_t op, int32_t camera, int32_t duration, int32_t *out) {
    TransitionState &t = Transition;
    switch (op) {
    case 0:
        t.count = t.elapsed = t.stage = 0;
        Camera.transitionactive = 0;
        return;
    case 1:
        // Further keys are dropped once the list is full, though the transition is still switched
        // on.
        if (t.count < CAMERA_TRANSITIONKEYS) {
            int32_t def = camera >= 1 && camera <= CAMERA_NAMED ? CAMERA_Find(CameraNames[camera]) : -1;
            ++t.count;
            t.keys[t.count] = t.keys[t.count + 1] = {def, duration};
            if (t.count == 1) t.stage = t.elapsed = 0;
        }
        Camera.transitionactive = 1;
        return;
    case 2: {
        int32_t n = duration;
        // An open menu pauses the transition: its clock stops and the last result stays in use.
        if (!Camera.transitionactive || GameArea.status.menuopen || t.count == 0) return;
        if (t.stage == 1) t.elapsed = t.keys[1].duration;
        // With the flag up, the key evaluations below would read back the previous result instead
        // of their own targets. It is raised again once the new result is stored.
        Camera.transitionactive = 0;
        if (t.stage < 0x7FFF) ++t.stage;
        t.elapsed = wrap(int64_t(t.elapsed) + n);
        // A key whose time is up gives way to the next; the last key stays.
        while (t.count > 1 && t.elapsed > t.keys[2].duration) {
            t.elapsed = wrap(int64_t(t.elapsed) - t.keys[2].duration);
            // Shifts keys 2 to count + 1 down by one. The copy behind the last key moves too, so
            // the slot after the new last key still repeats it.
            memmove(&t.keys[1], &t.keys[2], sizeof(TransitionKey) * size_t(t.count));
            --t.count;
            if (t.count > 1 && t.keys[2].duration < t.elapsed) t.elapsed = wrap(int64_t(t.elapsed) + n);
        }
        ViewBlock k1, k2;
        evaluateinto(t.keys[1].def, &k1, n);
        if (t.count > 1) {
            evaluateinto(t.keys[2].def, &k2, n);
            int64_t d = t.keys[2].duration;
            // 15 ticks into a duration of 60 gives a weight of 0.25 for key 2. A duration of zero
            // or less goes straight to key 2 and avoids the division.
            int64_t w = d > 0 ? clamp64(int64_t(t.elapsed) * ONE / d, 0, ONE) : ONE;
            CAMERA_Blend(&k2, &k1, &t.result, int32_t(w));
        } else {
            t.result = k1;
        }
        Camera.transitionactive = 1;
        return;
    }
    case 3:
        if (out) out[0] = t.result.yaw, out[1] = t.result.pitch;
        return;
    case 4:
        if (out) out[0] = t.result.eyex, out[1] = t.result.eyey, out[2] = t.result.eyez;
        return;
    default: return;
    }
}

// Clears the replay hold, the tracking points and the transition. The blend state in Camera and
// CameraPrevious are left as they are.
void CAMERA_ResetEvaluation() {
    memset(HoldLast, 0, sizeof HoldLast);
    HoldCount = 0;
    CameraHeld = 0;
    memset(Remembered, 0, sizeof Remembered);
    RememberedSet[0] = RememberedSet[1] = 0;
    CAMERA_Transition(0, 0, 0, nullptr);
}
