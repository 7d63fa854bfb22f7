/*
 * Chooses the camera for each frame from the play situation and hands its definition to the
 * evaluator. CAMERA_FrameStep drives it: the view is compared with the last one, CAMERA_ChooseMode
 * turns the game state into a mode, and CAMERA_Select passes the tick count to dispatch, where a
 * requested named camera goes ahead of the mode's own. State lives in Camera, with the definition
 * table in CameraDefs and the result in CurrentView. CAMERA_InitGame must run before CAMERA_Start,
 * because it loads the table that the name lookups search. The rest of the game calls in through
 * the entries that CAMERA_InstallServices fills.
 */
#include "scene/camera.h"

#include <cstring>

#include "ballgame/actors.h"
#include "ballgame/actorsvc.h"
#include "ballgame/fielding.h"
#include "ballgame/gamestate.h"
#include "ballgame/random.h"
#include "ballgame/runners.h"
#include "ballgame/services.h"
#include "cmn/fixmath.h"
#include "data/nvram.h"
#include "win/keyboard.h"

CameraState Camera;

extern int32_t CameraGround[3];

namespace {

constexpr int32_t ONE = 65536;

void chestjoint(const FieldActor *a, int32_t out[3], int32_t *yaw, int32_t *pitch) {
    out[0] = a->anim.pos[0], out[1] = a->anim.pos[1] + 72, out[2] = a->anim.pos[2];
    *yaw = *pitch = 0;
}
int32_t noreplaystate() { return 0; }
int32_t keyheld(int32_t code) { return keystate(code); }
// The buttons of all controllers are merged, so whichever player holds one can steer.
uint32_t heldbuttons() {
    uint32_t held = 0;
    for (const ControllerRecord &c : GameArea.controllers) held |= c.held;
    return held;
}

// The seven watched words of the view: yaw, pitch, eye, both half angles.
int32_t Watched[7];
int32_t PadHeadingValue;

// The camera saved around a replay.
struct SavedCamera {
    CameraDef def;
    int32_t number;
    ViewBlock view;
    int32_t locked;
    int8_t transition;
    // Guards the pair of calls: a second save keeps the first copy, and a restore without a save
    // does nothing.
    int32_t saved;
} Saved;

GameStatus &status() { return GameArea.status; }
bool contest() { return status().contest != 0; }
// Heading of a point from the origin, 65536 to a turn. The negation goes through unsigned so that
// the lowest int32 value wraps instead of overflowing.
int32_t heading(int32_t x, int32_t z) { return angatan2(int32_t(0u - uint32_t(x)), z); }

// A name that the table lacks runs nothing, and the view stays where it was.
void runnamed(const char *name, int32_t n) {
    int32_t d = CAMERA_Find(name);
    if (d >= 0) CAMERA_Run(d, n);
}

// Until the ball lands or someone holds it, the zone comes from the predicted catch point, so the
// camera does not change zones along the flight. After that it follows the ball itself. The
// current zone goes into CAMERA_ZoneOf, which favours staying in it.
void zonecamera(int32_t n) {
    const BallState &b = GameArea.ball;
    const int32_t *p = b.landings == 0 && !GAME_Actor(GameArea.roles.holder) ? b.catchpt : b.pos;
    int32_t z = CAMERA_ZoneOf(p[0], p[2], Camera.zone);
    if (z != Camera.zone) Camera.zone = int8_t(z);
    runnamed(CameraZoneNames[z], n);
}

// Runs one camera for n ticks. The order is the priority: the fly camera ignores requests, a
// request that ran ends the call, then the zone cameras replace the phase entry when the fielding
// view is 4, and last comes the mode. CAMMODE_WALL lies outside the zone test, so a ball over the
// wall uses the phase table even with view 4.
void dispatch(int32_t n) {
    CameraState &c = Camera;
    if (c.mode != CAMMODE_FLY) {
        // An open menu holds requested cameras back, except in replay state 7.
        if (!status().menuopen || CameraReplayState() == 7)
            if (c.source == CAMERA_SOURCE_REQUEST && CAMERA_RequestStep(n)) return;
        if (c.view[1] == 4 && c.mode >= CAMMODE_PITCHED && c.mode <= CAMMODE_LATER) {
            zonecamera(n);
            return;
        }
    }
    switch (c.mode) {
    case CAMMODE_ATBAT: CAMERA_Run(CAMERA_PhaseEntry(1, CAMERA_GetView(0)), n); return;
    case CAMMODE_PITCHED: case CAMMODE_LIVE: case CAMMODE_LATER: case CAMMODE_WALL:
        CAMERA_Run(CAMERA_BehindPlate(c.mode, CAMERA_GetView(1)), n);
        return;
    case CAMMODE_FLY: CAMERA_FlyCamera(n); return;
    // Pages 0 to 2 are view choices in the pitched row of the phase table, and -1, no page yet,
    // counts as 0. Page 3 picks a strikeout camera by batting hand, 4 is the zone camera and 5 the
    // walkabout.
    case CAMMODE_PAGES:
        if (c.page == 4) zonecamera(n);
        else if (c.page >= 5) CAMERA_Walkabout();
        else if (c.page == 3) runnamed(status().battinghand == 0 ? "Strikeout B" : "Strikeout", n);
        else CAMERA_Run(CAMERA_BehindPlate(CAMMODE_PITCHED, c.page < 0 ? 0 : c.page), n);
        return;
    default: return;   // the director, the held modes and idle
    }
}

// The half angles stay zero here, so a caller that needs a lens fills them in itself.
ViewBlock viewat(int32_t yaw, int32_t pitch, int32_t x, int32_t y, int32_t z) {
    ViewBlock v;
    memset(&v, 0, sizeof v);
    v.yaw = yaw, v.pitch = pitch, v.eyex = x, v.eyey = y, v.eyez = z;
    return v;
}

int32_t choice(int32_t v) { return v >= 0 && v < CAMERA_CHOICES ? v : 0; }

}  // namespace

CameraJointReader CameraJoint = chestjoint;
int32_t (*CameraReplayState)() = noreplaystate;
int32_t (*CameraKey)(int32_t code) = keyheld;
uint32_t (*CameraButtons)() = heldbuttons;

// ---- view choices ----

void CAMERA_SetView(int32_t view, int32_t slot) {
    if (slot < 0 || slot >= 2) return;
    view = choice(view);
    if (slot == Camera.mode && view != Camera.view[slot]) Camera.changed = 1;
    Camera.view[slot] = view;
}

// Forgetting the previous situation makes the next CAMERA_ChooseMode pick a mode again even though
// the play has not changed.
void CAMERA_SetViewReset(int32_t view, int32_t slot) {
    CAMERA_SetView(view, slot);
    Camera.previoussituation = -1;
}

void CAMERA_SetSpecialView(int32_t view) { Camera.specialview = choice(view); }

// Resolves the fielding choice 3 to the special view; CAMERA_GetViewChoice returns the stored 3
// itself.
int32_t CAMERA_GetView(int32_t slot) {
    if (slot < 0 || slot > 2) return 0;
    if (slot == 1 && Camera.view[1] == 3) return Camera.specialview;
    return Camera.view[slot];
}

int32_t CAMERA_GetViewChoice(int32_t slot) { return slot >= 0 && slot <= 2 ? Camera.view[slot] : 0; }

int32_t CAMERA_ViewSlot() { return Camera.mode == CAMMODE_ATBAT ? 0 : Camera.mode < 0 ? 1 : 2; }

// ---- modes ----

int32_t CAMERA_BehindPlate(int32_t mode, int32_t v) {
    const int32_t *b = GameArea.ball.pos;
    // Adding 0x1C00 shifts the accepted arc to start at zero, so one comparison tests both edges:
    // headings from -0x1C00 to 0x5C00 use the phase entry. For example 0x2000 becomes 0x3C00 and
    // passes, while 0xA000 becomes 0xBC00 and counts as behind the plate.
    int32_t h = (heading(b[0], b[2]) + 0x1C00) & 0xFFFF;
    if (h > 0x7800) {
        int32_t d = CAMERA_Find("BehindPlate");
        if (d >= 0) return d;
    }
    return CAMERA_PhaseEntry(mode, v);
}

// Sorts a point into one of the seven zones of CameraZoneNames. The limits shift with the current
// zone z0 so that a ball near a border does not flip the camera back and forth; -1 leaves them
// unshifted. Foul ground is tested first, then the infield, and what remains is split by direction
// into three outfield zones.
int32_t CAMERA_ZoneOf(int32_t x, int32_t z, int32_t z0) {
    int32_t a = 64, b = -112, c = 112, r = 1176, la = 80, lb = 80;
    // Each case moves the borders in favour of the zone already held. With la at 80, zone 1 begins
    // above direction 176; once in zone 1, la is 85 and it begins above 171.
    switch (z0) {
    case 0: a += 32, c += 32, b -= 32, r += 32; break;
    case 1: b -= 32, r -= 32, la += 5; break;
    case 2: r -= 32, la -= 5, lb -= 5; break;
    case 3: c += 32, r -= 32, lb += 5; break;
    case 4: a += 32, b += 32; break;
    case 5: a -= 32; break;
    case 6: a += 32, c -= 32; break;
    default: break;
    }
    // Directions here have 1024 steps to a turn, the 16-bit angle without its low six bits.
    auto dir = [](int32_t y, int32_t xx) { return (angatan2(y, xx) >> 6) & 1023; };
    // The direction is taken from the point (a, -a) and turned by 128, an eighth of a turn, so
    // results above 512 lie behind that corner. For the origin with a at 64 both arguments are 64,
    // which gives 128 + 128 = 256, in front.
    int32_t d = (dir(int32_t(int64_t(a) - x), int32_t(int64_t(z) + a)) + 128) & 1023;
    if (x > c) return d > 512 ? 5 : 6;
    if (z < b || d > 512) return d > 512 ? 5 : 4;
    // Infield means inside the circle of radius r around (-848, 848) or within 960 of the origin.
    // The squares are taken in 64 bits because distant points would overflow 32.
    int64_t dx = int64_t(x) + 848, dz = int64_t(z) - 848;
    if (dx * dx + dz * dz <= int64_t(r) * r || int64_t(x) * x + int64_t(z) * z <= 960 * 960) return 0;
    int32_t d2 = dir(int32_t(-(int64_t(x) + 368)), int32_t(int64_t(z) - 368));
    // Directions just short of a full turn become small negative numbers, so they fall below lb
    // into zone 3 rather than above the limit of zone 1.
    if (d2 > 896) d2 -= 1024;
    return d2 < lb ? 3 : d2 > 256 - la ? 1 : 2;
}

void CAMERA_SetMode(int32_t m) {
    if (m >= CAMMODE_COUNT) m = CAMMODE_ATBAT;
    // Repeating the current mode must do nothing, since CAMERA_ChooseMode asks for the same mode
    // frame after frame and each real change marks a cut.
    if (m == Camera.mode) return;
    Camera.changed = 1;
    Camera.mode = m;
    if (m == CAMMODE_DIRECTOR) {
        Services.replaydirstart(55);
        Services.replaydirrun();
    }
    // Zero ticks put the new mode's camera in place without advancing time. CAMERA_RequestStep
    // returns 0 for zero ticks, so a requested camera does not take this call.
    dispatch(0);
}

void CAMERA_Select(int32_t n) {
    // At least one tick is run, even when a fast frame rounds down to none; during the opening a
    // long frame is held to three.
    if (n <= 0) n = 1;
    if (status().opening && n > 3) n = 3;
    if (Camera.freecamera && Camera.mode != CAMMODE_FLY) CAMERA_SetMode(CAMMODE_FLY);
    dispatch(n);
}

// Turns the play into a mode and returns 1 while the at-bat camera is due. A change of situation
// picks the starting mode; within the ball situation ballstage then moves on from 1 pitched to 2
// live, 3 later and 4 over the wall.
int32_t CAMERA_ChooseMode() {
    CameraState &c = Camera;
    GameStatus &s = status();
    const BallState &b = GameArea.ball;
    CameraGround[0] = b.pos[0], CameraGround[1] = 0, CameraGround[2] = b.pos[2];
    // These modes, the fly camera and the replay pages among them, are not overruled by the play.
    // Clearing the previous situation forces a fresh choice once the mode has left this range.
    if (c.mode >= 7 && c.mode <= 11) {
        c.previoussituation = -1;
        return 0;
    }
    if (c.mode == 6) return 0;
    int32_t now;
    if (s.menuopen) {
        now = 0;
    } else if (!s.atbatview && s.director && !contest()) {
        c.situation = 0;
        c.previoussituation = 0;
        if (c.mode != CAMMODE_DIRECTOR) CAMERA_SetMode(CAMMODE_DIRECTOR);
        return 0;
    } else {
        now = s.atbatview ? 1 : 0;
    }
    c.situation = int8_t(now);
    if (now != c.previoussituation) {
        c.previoussituation = int8_t(now);
        if (now == 0) {
            // The zone is seeded from the catch point with -1, so the zone of the last play does
            // not bias this one.
            c.zone = CAMERA_ZoneOf(b.catchpt[0], b.catchpt[2], -1);
            CAMERA_SetMode(s.director == 1 ? CAMMODE_DIRECTOR : CAMMODE_PITCHED);
            c.ballstage = 1;
            return 0;
        }
        CAMERA_SetMode(CAMMODE_ATBAT);
        c.ballstage = 0;
        return 1;
    }
    if (now == 1) return 1;
    if (b.overwall) {
        c.ballstage = 4;
        CAMERA_SetMode(CAMMODE_WALL);
    } else if (s.phase == 19) {
        // The first frame in phase 19 goes live. Later frames wait for a nonzero countdown before
        // moving on to CAMMODE_LATER.
        if (c.ballstage < 2) {
            c.ballstage = 2;
            CAMERA_SetMode(CAMMODE_LIVE);
        } else if (b.countdown != 0) {
            c.ballstage = 3;
            CAMERA_SetMode(CAMMODE_LATER);
        }
    }
    return 0;
}

int32_t CAMERA_WatchView(int32_t enabled) {
    const int32_t now[7] = {CurrentView.yaw,  CurrentView.pitch, CurrentView.eyex, CurrentView.eyey,
                            CurrentView.eyez, CurrentView.halfh, CurrentView.halfv};
    // A disabled watch still stores the view but resets the count, so counting starts over from
    // that view.
    if (enabled && memcmp(now, Watched, sizeof Watched) == 0) {
        ++Camera.staticcount;
        return 1;
    }
    memcpy(Watched, now, sizeof Watched);
    Camera.staticcount = 0;
    return 0;
}

void CAMERA_SetSource(int32_t n) {
    Camera.changed = 1;
    // The offset keeps sources from 0 up clear of CAMERA_SOURCE_REQUEST: 0 is stored as 4. Because
    // dispatch tests for the request source, a requested camera stops running until it is asked
    // for again.
    Camera.source = n + 4;
}

void CAMERA_TickHook() {}
int32_t CAMERA_PadHeading() { return PadHeadingValue = VIEW_HeadingFromYaw(CurrentView.yaw); }
int32_t CAMERA_Heading() { return VIEW_HeadingFromYaw(CurrentView.yaw); }
void CAMERA_Notify(int32_t, int32_t) {}
void CAMERA_ContestNotify(int32_t, int32_t) {}

// ---- one game ----

void CAMERA_InitGame() {
    CameraState &c = Camera;
    CameraWalkView = viewat(8192, 63715, 0, 1200, 0);
    CameraDefs.locked = 0;
    CameraFlyView = viewat(128, 1000, 282, 160, -282);
    CameraFlyZoom = ONE;
    Saved.saved = 0;
    PadHeadingValue = 0;
    CAMERA_LoadPhases();
    c.zone = -1;
    c.currentdef = c.blendtarget = -1;
    c.blendweight = c.blendactive = 0;
    c.freecamera = 0;
    c.walkfocus[0] = -720, c.walkfocus[1] = 0, c.walkfocus[2] = 720;
    c.walkattached = 0;
    c.walkdistance = 1600;
    c.walkzoom = 60620;
    c.situation = 0, c.previoussituation = -1, c.ballstage = 0;
    c.mode = CAMMODE_IDLE;
    c.source = 0;
    c.currentnamed = c.requestednamed = c.requestdelay = 0;
    c.specialview = 1;
    c.page = -1;
    const GameSetup &setup = GameSetupBlock;
    if (status().demo) {
        c.view[1] = 1, c.view[0] = 0;
    } else if (contest()) {
        // A contest stores 3, which CAMERA_GetView answers with the special view, set to 1 above.
        c.view[1] = 3, c.view[0] = choice(setup.atbatcamera);
    } else {
        c.view[1] = choice(setup.fieldcamera), c.view[0] = choice(setup.atbatcamera);
    }
    // A pitch of -16384 is a quarter turn, looking straight down from a height of 2400.
    ViewBlock overhead = viewat(8192, -16384, 0, 2400, 0);
    overhead.halfh = Lens.halfh, overhead.halfv = Lens.halfv;
    VIEW_Set(&overhead);
    CAMERA_LoadCurrent(CAMERA_Find("RevSpec1"));
    CAMERA_ResetEvaluation();
    CameraDefs.locked = 0;
    memset(Watched, 0, sizeof Watched);
}

void CAMERA_Start() {
    if (status().demo) {
        CAMERA_SetMode(CAMMODE_DIRECTOR);
    } else if (contest()) {
        CAMERA_SetMode(CAMMODE_ATBAT);
    } else {
        Services.replaydirstart(48);
        Services.replaydirrun();
    }
    CAMERA_RequestStep(1);
}

void CAMERA_Shutdown() {
    // Freeing also clears the loaded mark, so the next CAMERA_InitGame reads the files again and
    // can take the other phase file for a contest.
    if (CameraDefs.phasesloaded) CAMERA_FreeDefs();
    CameraDefs.phasesloaded = 0;
}

// ---- replays ----

int32_t CAMERA_StatsPage() { return Camera.page; }

int32_t CAMERA_StatsReset() {
    Camera.page = -1;
    return 1;
}

// Direction 1 steps through the pages in a ring, 2 jumps to the walkabout page, and other values
// return to the page held in view slot 2. In a contest page 4 is skipped: 3 goes to 5, and then 5
// to 0.
void CAMERA_StatsNext(int32_t direction) {
    CameraState &c = Camera;
    if (c.mode != CAMMODE_PAGES) CAMERA_SetMode(CAMMODE_PAGES);
    if (direction == 1) {
        int32_t p = c.page + 1;
        if (p == 4 && contest()) p = 5;
        if (p >= 6) p = 0;
        if (p == 5) c.changed = 1;
        c.page = p;
    } else if (direction == 2) {
        if (c.page != 5) c.page = 5, c.changed = 1;
    } else {
        c.page = c.view[2];
    }
}

void CAMERA_EndStatsMode() {
    // The mode is written directly, which avoids the cut and the camera run of CAMERA_SetMode.
    // Idle is outside the held range, so the next CAMERA_ChooseMode picks a mode from the play.
    if (Camera.mode == CAMMODE_PAGES) Camera.mode = CAMMODE_IDLE;
}

// Keeps the definition, its number, the view, the lock and the transition mark around a replay.
// The lock is read before it is released, and the reload mark makes the replay's first camera take
// a fresh copy of its definition.
void CAMERA_SaveRestore(int32_t restore) {
    if (!restore) {
        if (Saved.saved) return;
        Saved.def = CameraDefs.current;
        Saved.number = CameraDefs.currentnumber;
        Saved.view = CurrentView;
        Saved.transition = Camera.transitionactive;
        Camera.transitionactive = 0;
        Saved.locked = CameraDefs.locked;
        CAMERA_Unlock();
        CameraDefs.reload = 1;
        Saved.saved = 1;
        return;
    }
    if (!Saved.saved) return;
    if (Saved.locked) CAMERA_Lock();
    CameraDefs.current = Saved.def;
    CameraDefs.currentnumber = Saved.number;
    VIEW_Set(&Saved.view);
    Camera.transitionactive = Saved.transition;
    // A transition that was under way keeps the definition just put back; otherwise the next load
    // copies from the table again.
    if (!Saved.transition) CameraDefs.reload = 1;
    Saved.saved = 0;
}

// ---- named cameras ----

void CAMERA_Request(int32_t cam, int32_t delay) {
    CameraState &c = Camera;
    if (CameraDefs.locked) return;
    if (cam < 0 || cam > CAMERA_NAMED) cam = 0;
    if (cam == c.currentnamed || (cam == c.requestednamed && delay < c.requestdelay)) return;
    if (c.source == CAMERA_SOURCE_REQUEST) {
        ReplayControl *r = Services.replaycontrol();
        // While a replay runs, a camera already requested is replaced only if the replay has set
        // its camera request flag.
        if (r && (r->flags & 1) && !(r->flags & REPLAYF_CAMREQUEST)) return;
    }
    c.source = CAMERA_SOURCE_REQUEST;
    c.requestednamed = cam;
    c.requestdelay = delay;
    // With no delay the request becomes current at once; the zero tick count means the camera
    // first runs in the next frame step.
    CAMERA_RequestStep(0);
}

// The counterpart that can only shorten the wait: with 10 ticks left, 15 is ignored and 5 is
// taken. The remaining delay is zeroed first because CAMERA_Request would otherwise refuse the
// shorter one.
void CAMERA_RequestAgain(int32_t cam, int32_t delay) {
    CameraState &c = Camera;
    if (cam == c.currentnamed || (cam == c.requestednamed && delay > c.requestdelay)) return;
    if (cam == c.requestednamed) c.requestdelay = 0;
    CAMERA_Request(cam, delay);
}

// Counts the delay down, makes the pending camera current when it ends, and runs the current one
// for n ticks. During the delay the earlier named camera keeps running. A result of 0 tells
// dispatch to go on with the mode's camera.
int32_t CAMERA_RequestStep(int32_t n) {
    CameraState &c = Camera;
    if (c.requestdelay) c.requestdelay -= n;
    if (c.requestdelay <= 0) {
        c.requestdelay = 0;
        if (c.currentnamed != c.requestednamed && GameSetupBlock.cameracut) {
            // The new camera cuts in: no blend from the one it replaces.
            c.changed = 1;
            c.currentdef = -1;
            c.blendactive = 0;
            c.blendweight = 0;
        }
        c.currentnamed = c.requestednamed;
        if (c.currentnamed == 0) c.source = 0;
    }
    if (c.currentnamed <= 0 || c.currentnamed > CAMERA_NAMED || n == 0) return 0;
    ReplayControl *r = Services.replaycontrol();
    // The lock must be lifted for the run, or the requested definition could not replace the
    // current one. It is put back afterwards only when the replay's flag came with it, and that
    // flag is used up here.
    bool relock = CameraDefs.locked && r && (r->flags & REPLAYF_CAMREQUEST);
    CAMERA_Unlock();
    if (r) r->flags &= uint8_t(~REPLAYF_CAMREQUEST);
    int32_t d = CAMERA_Find(CameraNames[c.currentnamed]);
    if (d < 0) {
        // An unknown name drops the request. The unlock above has to come first, since
        // CAMERA_Request ignores calls while locked.
        CAMERA_Request(0, 0);
        CAMERA_Unlock();
        return 0;
    }
    CAMERA_Run(d, n);
    if (relock) CAMERA_Lock();
    return 1;
}

int32_t CAMERA_IsRequested() { return Camera.source == CAMERA_SOURCE_REQUEST; }
int32_t &CAMERA_StaticCount() { return Camera.staticcount; }
int32_t CAMERA_Current() { return Camera.currentnamed; }

// Picks a close camera for a throw to a base where a runner is still in play. The receiver's goal,
// or his position when he stands still, names the base; without a base or a runner there the
// camera stays as it is.
void CAMERA_ForThrow(FieldActor *thrower, FieldActor *target) {
    if (!thrower || !target) return;
    bool moving = (target->moveFlags & MOVEF_ACTIVE) != 0;
    const int32_t *spot = moving ? target->moveTarget : target->anim.pos;
    int32_t base = 0;
    for (int32_t b = 1; b <= 4 && !base; ++b)
        if (ACTOR_NearBase(spot, b)) base = b;
    if (!base) return;
    FieldActor *runner = RUNNER_NextUnsafe(base);
    if (!runner) return;
    // Home is base 4 in the loop but entry 0 in the table of spots.
    const int32_t *bs = GameArea.basespots[base == 4 ? 0 : base];
    // A runner already on the spot needs no camera, unless this is the base he stands on and he is
    // moving.
    if (ACTOR_TicksToReach(runner, bs) == 0 &&
        !(runner->standBase == base && (runner->moveFlags & MOVEF_ACTIVE)))
        return;
    int32_t x = thrower->anim.pos[0], z = thrower->anim.pos[2];
    int32_t ang = heading(x, z) & 0xFFFF;
    // Headings in the last quarter turn lie just to the other side of zero and count as zero, so
    // they take the first camera of the row.
    if (ang > 49152) ang = 0;
    int32_t cam = 0;
    // The numbers index CameraNames. A thrower at (-2500, 2500) has heading 0x2000, between 0x1555
    // and 0x2AAA, so a throw to second takes 10, outfieldcenter.
    switch (base) {
    case 1:
        cam = status().battedkind == 5 || (x > -720 && z < 720) ? 7 : z > 1440 ? 5 : 6;
        break;
    case 2: cam = x >= -1920 && z <= 1920 ? 8 : ang < 0x1555 ? 9 : ang < 0x2AAA ? 10 : 11; break;
    case 3: cam = x >= -1920 && z <= 1920 ? 12 : ang < 0x1555 ? 13 : ang < 0x2AAA ? 14 : 15; break;
    default: cam = ang < 0x2000 ? 17 : 16; break;
    }
    CAMERA_Request(cam, 5);
}

void CAMERA_LoadVariant(int32_t n) {
    // The draws depend on the runners alone and are made whether or not the
    // camera is loaded, so a headless game (the director runs there too)
    // takes the same numbers from the game's generator as a drawn one.
    static constexpr int32_t Aimed[5] = {SUBJ_FIRST, SUBJ_SECOND, SUBJ_THIRD, SUBJ_LEFT, SUBJ_CENTRE};
    int32_t subject = SUBJ_SHORTSTOP;
    for (;;) {
        // The unsigned remainder keeps a negative n in range. Results 0 to 2 are basemen and are
        // drawn again while a runner is on that base; 3 to 5 are accepted at once, so the loop can
        // end with the bases full. For example 7 gives 1, the second baseman, if second is empty.
        int32_t v = int32_t(uint32_t(n) % 6);
        if (v == 5) break;
        if (v <= 2 && RUNNER_OnBase(v + 1)) {
            n = int32_t(RAND_Get());
            continue;
        }
        subject = Aimed[v];
        break;
    }
    int32_t d = CAMERA_Find("FaceFld1");
    if (d < 0) return;
    // Forces a new copy even if FaceFld1 is already current or the table is locked. The subjects
    // are then changed in that copy, and the table keeps its own.
    CameraDefs.reload = 1;
    CameraDef *def = CAMERA_LoadCurrent(d);
    if (!def) return;
    def->anchor = subject;
    def->look1 = subject;
}

void CAMERA_SetParams(int32_t a, int32_t b) {
    int32_t cam = Camera.currentnamed;
    int32_t d = cam > 0 && cam <= CAMERA_NAMED ? CAMERA_Find(CameraNames[cam]) : -1;
    CameraDef *def = d >= 0 ? CAMERA_LoadCurrent(d) : nullptr;
    if (!def) return;
    // The limits are 16.16, so whole numbers are shifted up. They change the working copy alone
    // and are lost when a definition is next copied in.
    for (int32_t &w : def->eyeaccmax) w = int32_t(uint32_t(a) << 16);
    def->angaccmax[0] = def->angaccmax[1] = int32_t(uint32_t(b) << 16);
}

// ---- the frame ----

int32_t CAMERA_FrameSteps(uint32_t elapsed100) { return int32_t(uint64_t(elapsed100) * 6 / 10); }

// The watch comes first so that it compares the view left by the previous frame, before this
// frame's camera moves it.
void CAMERA_FrameStep(int32_t n) {
    CAMERA_WatchView(1);
    CAMERA_ChooseMode();
    CAMERA_Select(n);
}

namespace {
void choose(int32_t ticks) {
    CAMERA_ChooseMode();
    CAMERA_Select(ticks);
}
void togglefree() { Camera.freecamera = !Camera.freecamera; }
void setview(int32_t view, int32_t slot) { CAMERA_SetViewReset(view, slot); }
void lens(int32_t wide) { LENS_Set(wide); }
}  // namespace

void CAMERA_InstallServices() {
    GameServices s = {};
    s.camerastart = CAMERA_Start;
    s.camerashutdown = CAMERA_Shutdown;
    s.camerachoose = choose;
    s.cameratogglefree = togglefree;
    s.camerasetview = setview;
    s.camerasetmode = CAMERA_SetMode;
    s.lens = lens;
    s.camerarequest = CAMERA_Request;
    s.camerarequestagain = CAMERA_RequestAgain;
    s.cameracurrent = CAMERA_Current;
    s.cameraforthrow = CAMERA_ForThrow;
    GAME_MergeServices(&s);
}
