// The two cameras steered by hand: the keyboard fly camera and the replay
// walkabout, each keeping its own view between steps.
#include "ballgame/actors.h"
#include "ballgame/gamestate.h"
#include "ballgame/walls.h"
#include "cmn/fixmath.h"
#include "scene/camera.h"

// Each camera works on a local copy of its view and writes it back here, so the next step resumes
// from the same place.
ViewBlock CameraFlyView, CameraWalkView;
// A 16.16 factor on the lens half sizes: 65536 leaves them as they are.
int32_t CameraFlyZoom = 65536;

namespace {

constexpr int32_t ONE = 65536;
// Keeps the low 32 bits, so sums made in 64 bits wrap round instead of overflowing a signed type.
int32_t wrap(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }
// Product of 16.16 numbers, rounded to nearest by adding back the highest bit shifted out. For 3
// times 32768 the shift gives 1 and the spare bit 1, so 1.5 becomes 2.
int64_t mul64(int64_t a, int64_t b) {
    int64_t p = a * b;
    return (p >> 16) + ((p >> 15) & 1);
}
// Scales from the lens itself, not from the view's present sizes, so calling it every step does
// not compound the zoom.
void lensview(ViewBlock *v, int32_t zoom) {
    v->halfh = wrap(mul64(Lens.halfh, zoom));
    v->halfv = wrap(mul64(Lens.halfv, zoom));
}

enum : int32_t {
    KEY_1 = 2, KEY_2 = 3, KEY_3 = 4, KEY_4 = 5, KEY_6 = 7, KEY_UP = 72, KEY_LEFT = 75, KEY_RIGHT = 77, KEY_DOWN = 80,
};

bool walled(const int32_t a[3], const int32_t b[3]) {
    int32_t hit[3], normal[3];
    return WALL_BallCollide(a, b, hit, normal) != 0;
}

}  // namespace

void CAMERA_FlyCamera(int32_t) {
    ViewBlock view = CameraFlyView;
    if (!Camera.freecamera) CAMERA_SetMode(CAMMODE_IDLE);
    // A pending change makes the camera take over the view now on screen. This comes before the
    // menu test, so the takeover is kept even when the keys are ignored.
    if (Camera.changed) {
        view = CurrentView;
        VIEW_Set(&view);
        Camera.changed = 0;
    }
    if (GameArea.status.menuopen) {
        CameraFlyView = view;
        return;
    }
    bool fine = CameraKey(KEY_1);
    int32_t turn = fine ? 64 : 512, move = fine ? 16 : 64, zoomstep = fine ? 64 : 1024;
    bool left = CameraKey(KEY_LEFT), right = CameraKey(KEY_RIGHT), up = CameraKey(KEY_UP), down = CameraKey(KEY_DOWN);
    bool moved = false;
    if (CameraKey(KEY_2)) {
        if (right) view.yaw += turn;
        if (left) view.yaw -= turn;
        if (down) view.pitch += turn;
        if (up) view.pitch -= turn;
        // Angles wrap at 65536 to the turn: yaw 0 less 512 becomes 65024. A coarse step of 512 is
        // about 2.8 degrees.
        view.yaw &= 0xFFFF, view.pitch &= 0xFFFF;
        moved = left || right || up || down;
    } else if (CameraKey(KEY_6)) {
        int64_t z = CameraFlyZoom;
        if (left) z -= zoomstep;
        if (right) z += zoomstep;
        // Holds the zoom between about 0.02 and 4.0.
        z = z < 0x51E ? 0x51E : z > 0x40000 ? 0x40000 : z;
        CameraFlyZoom = int32_t(z);
        // A zoom alone shows at once.
        lensview(&view, CameraFlyZoom);
        moved = left || right;
    } else {
        // Movement follows yaw alone, so looking up or down does not change the height. At yaw 0,
        // up adds to z and right adds to x.
        int64_t s = angsin(view.yaw), c = angcos(view.yaw);
        int64_t x = view.eyex, y = view.eyey, z = view.eyez;
        if (right) x += mul64(c, move), z += mul64(s, move);
        if (left) x -= mul64(c, move), z -= mul64(s, move);
        if (up) x -= mul64(s, move), z += mul64(c, move);
        if (down) x += mul64(s, move), z -= mul64(c, move);
        if (CameraKey(KEY_4)) y -= move;
        if (CameraKey(KEY_3)) y += move;
        // Compares positions rather than keys, so opposite keys that cancel out do not set the
        // view again.
        moved = x != view.eyex || y != view.eyey || z != view.eyez;
        view.eyex = wrap(x), view.eyey = wrap(y), view.eyez = wrap(z);
    }
    if (moved) VIEW_Set(&view);
    CameraFlyView = view;
}

void CAMERA_Walkabout() {
    CameraState &c = Camera;
    ViewBlock view = CameraWalkView;
    // A zero half width marks a view not yet given a lens.
    if (view.halfh == 0) lensview(&view, ONE);
    // This copy, with the focus, distance and zoom below, is what the step falls back to if the
    // eye ends up somewhere not allowed.
    const ViewBlock before = view;
    int32_t focus0[3] = {c.walkfocus[0], c.walkfocus[1], c.walkfocus[2]};
    int32_t distance0 = c.walkdistance, zoom0 = c.walkzoom;
    if (!GameArea.status.menuopen) {
        CAMERA_SetMode(CAMMODE_IDLE);
        CameraWalkView = view;
        return;
    }
    if (c.freecamera) return;
    bool changed = false;
    if (c.changed) {
        VIEW_Set(&view);
        c.changed = 0;
        changed = true;
    }
    uint32_t held = CameraButtons();
    bool slow = held & WALK_SLOW, turn = held & WALK_TURN, dist = held & WALK_DISTANCE;
    // The attachment is an actor index plus one, with 0 for nobody. It is looked up afresh at each
    // call because the search below can change it mid-step.
    auto attached = [&]() -> FieldActor * {
        int32_t n = c.walkattached;
        return n >= 1 && n <= GAME_SIDES * GAME_FIELDSLOTS ? &GameArea.actors[n - 1] : nullptr;
    };
    int32_t s = slow ? 20 : 80;
    int64_t sy = angsin(view.yaw), cy = angcos(view.yaw);
    if (!((turn || dist) && !attached())) {
        // Movement starts from the attached actor. A full step of 80 gets clear of the 76 reach
        // used below, while a single slow step of 20 stays inside it and is drawn back to the
        // actor.
        if (FieldActor *a = attached())
            c.walkfocus[0] = a->anim.pos[0], c.walkfocus[1] = a->anim.pos[1], c.walkfocus[2] = a->anim.pos[2];
        int64_t fx = c.walkfocus[0], fz = c.walkfocus[2];
        if (!turn && !dist) {
            if (held & WALK_FORWARD) fx -= mul64(sy, s), fz += mul64(cy, s);
            if (held & WALK_BACK) fx += mul64(sy, s), fz -= mul64(cy, s);
            if (held & WALK_LEFT) fx -= mul64(cy, s), fz -= mul64(sy, s);
            if (held & WALK_RIGHT) fx += mul64(cy, s), fz += mul64(sy, s);
        }
        if (fx > 80) fx = 80;
        if (fz < -80) fz = -80;
        c.walkfocus[0] = wrap(fx), c.walkfocus[2] = wrap(fz);
        const int32_t origin[3] = {0, 0, 0};
        // A focus with a wall between it and the origin goes back to where the step began.
        if (walled(origin, c.walkfocus))
            for (int32_t i = 0; i < 3; ++i) c.walkfocus[i] = focus0[i];
        // Attaches to the nearest active actor less than 76 away on the ground; on a tie the lower
        // index wins.
        int64_t best = 76;
        c.walkattached = 0;
        for (int32_t i = 0; i < GAME_SIDES * GAME_FIELDSLOTS; ++i) {
            const FieldActor &a = GameArea.actors[i];
            if (!ACTOR_Active(&a)) continue;
            int64_t d = length2d(wrap(int64_t(a.anim.pos[0]) - c.walkfocus[0]), wrap(int64_t(a.anim.pos[2]) - c.walkfocus[2]));
            if (d < best) best = d, c.walkattached = i + 1;
        }
    }
    if (turn) {
        int32_t step = slow ? 128 : 512;
        if (held & WALK_FORWARD) view.pitch -= step;
        if (held & WALK_BACK) view.pitch += step;
        if (held & WALK_LEFT) view.yaw -= step;
        if (held & WALK_RIGHT) view.yaw += step;
        view.pitch &= 0xFFFF;
        if (view.pitch < 0xB556) view.pitch = 0xB556;
    }
    if (dist) {
        int32_t zs = slow ? 0x333 : 0xCCC;
        if (held & WALK_FORWARD) c.walkdistance -= s;
        if (held & WALK_BACK) c.walkdistance += s;
        if (held & WALK_LEFT) c.walkzoom -= zs;
        if (held & WALK_RIGHT) c.walkzoom += zs;
        // Distance stays within 320 to 2080 and zoom within about 0.2 to 1.5.
        c.walkdistance = c.walkdistance < 320 ? 320 : c.walkdistance > 2080 ? 2080 : c.walkdistance;
        c.walkzoom = c.walkzoom < 0x3333 ? 0x3333 : c.walkzoom > 0x18000 ? 0x18000 : c.walkzoom;
    }
    if (FieldActor *a = attached()) {
        // An attached actor may move with no button held, so the view must be set anyway.
        changed = true;
        c.walkfocus[0] = a->anim.pos[0], c.walkfocus[1] = a->anim.pos[1], c.walkfocus[2] = a->anim.pos[2];
    }
    lensview(&view, c.walkzoom);
    view.yaw &= 0xFFFF;
    // Places the eye on a sphere round the focus, with height measured from 80 and not from the
    // focus. At pitch 0xC000 the level part is 0 and a distance of 320 puts the eye at height 400.
    int64_t d = c.walkdistance, across = mul64(angcos(view.pitch), d);
    view.eyex = wrap(c.walkfocus[0] + mul64(angsin(view.yaw), across));
    view.eyey = wrap(80 + mul64(angsin(-view.pitch), d));
    view.eyez = wrap(c.walkfocus[2] - mul64(angcos(view.yaw), across));
    const int32_t origin[3] = {0, 0, 0}, eye[3] = {view.eyex, view.eyey, view.eyez};
    // A blocked or too low eye undoes the whole step, lens included, but not the attachment.
    if (walled(origin, eye) || view.eyey < 80) {
        c.walkdistance = distance0, c.walkzoom = zoom0;
        for (int32_t i = 0; i < 3; ++i) c.walkfocus[i] = focus0[i];
        view.eyex = before.eyex, view.eyey = before.eyey, view.eyez = before.eyez;
        view.yaw = before.yaw, view.pitch = before.pitch;
        view.halfh = before.halfh, view.halfv = before.halfv;
    }
    if (FieldActor *a = attached()) {
        // The restored focus may lie away from a newly attached actor, so a gap over 75 lets go of
        // it.
        int64_t gap = length2d(wrap(int64_t(a->anim.pos[0]) - c.walkfocus[0]), wrap(int64_t(a->anim.pos[2]) - c.walkfocus[2]));
        if (gap > 75) c.walkattached = 0;
    }
    if (held || changed) VIEW_Set(&view);
    CameraWalkView = view;
}
