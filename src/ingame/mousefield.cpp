// Fielding and throwing with the mouse: the fielder the mouse's controller
// holds runs towards the ground point under the pointer; when the ball
// comes to him the pointer locks on him, a press opens the throw panel (a
// small base diagram) at the pointer and letting the button go over a base
// throws there. Pointing at a base while holding the ball makes it the
// target: the pointer snaps to it and the fielder runs to step on it.
#include <algorithm>
#include <cstdlib>

#include "ballgame/gamestate.h"
#include "ballgame/walls.h"
#include "cmn/fixmath.h"
#include "cmn/ticks.h"
#include "data/nvram.h"
#include "grodx/scenecalls.h"
#include "ingame/devices.h"
#include "ingame/lockstep.h"
#include "ingame/mouse.h"
#include "ingame/overlay.h"
#include "ingame/overlaypanel.h"
#include "ingame/overlaytext.h"
#include "ingame/pad.h"
#include "scene/camera.h"
#include "scene/hud.h"
#include "win/mouse.h"

namespace {

constexpr int32_t PART_PANEL = 145, PART_BASEMARK = 212, PART_HOMEMARK = 213, PART_CENTREMARK = 159;

MouseStateRecord &ms() { return MouseState; }
const GameStatus &st() { return GameArea.status; }
uint32_t held() { return uint32_t(MouseRecord.buttons) & 3u; }
bool overlabel() { return (ms().flags & MF_OVERLABEL) != 0; }
bool locked() { return (ms().mode & MW_LOCKED) != 0; }
bool cameras() { return (ms().mode & MW_CAMERAS) != 0; }
uint32_t now() { return TimerTicks.load(std::memory_order_relaxed); }
// A quarter of a second in timer ticks, used to pace base targeting. A rate that is zero or
// negative is taken as 100, giving 25 ticks.
uint32_t quarter() {
    const int32_t hz = TIMERHZ.load(std::memory_order_relaxed);
    return uint32_t(hz > 0 ? hz : 100) / 4;
}
// The signed difference keeps the test right when the tick counter wraps: with a deadline of
// 0xFFFFFFF0 and a time of 5 the difference is 21, so it has passed. A time equal to the deadline
// has not passed yet.
bool passed(uint32_t deadline) { return int32_t(now() - deadline) > 0; }

FieldActor *holder() { return GAME_Actor(GameArea.roles.holder); }
// The fielder held by the mouse's own controller, or null when the controller number is outside 0
// to 7. Callers compare it with holder() to tell whether he has the ball.
FieldActor *mine() {
    const int32_t c = MOUSE_Controller();
    return c >= 0 && c < 8 ? GAME_Actor(GameArea.controllers[c].actor) : nullptr;
}
// Means something only while hastarget() is true, since base 0 and no target both read as 0 here.
int32_t targetbase() { return int32_t(ms().flags >> MF_TARGETSHIFT & 3u); }
bool hastarget() { return (ms().flags & MF_BASETARGET) != 0; }

// Works from the shown pointer, not the raw one, so a pointer snapped to a base or a fielder
// steers by the snapped place. Fails while no cameras are set.
bool groundpoint(float g[3]) {
    if (!cameras()) return false;
    return VIEW_ScreenToGround(ms().ground, int16_t(ms().shown.x), int16_t(ms().shown.y), g) == 1;
}

bool toscreen(const int32_t p[3], int32_t out[2]) {
    const float f[3] = {float(p[0]), float(p[1]), float(p[2])};
    float depth;
    VIEW_ProjectPoints(1, f, ms().projection, out, &depth);
    // A point behind the camera still gets screen numbers, so callers must not use the output when
    // this is false.
    return depth > 0;
}

// Offset from the panel's centre to a button's top left corner, in pixels of a 640 by 480 screen.
struct ThrowSlot {
    int32_t dx, dy;
};
// Second, third, first, home, centre: the panel button order.
constexpr ThrowSlot ThrowSlots[5] = {{-11, -36}, {-35, -12}, {14, -11}, {-10, 15}, {-9, -9}};
// One direction for each entry of ThrowSlots, in the same order. The button number in panelbutton
// and the table in MOUSE_PanelFlick follow that order too, so all of them must change together.
constexpr int32_t ThrowDirections[5] = {0x000, 0x300, 0x100, 0x200, 0x400};

void panelsize(int32_t *w, int32_t *h) {
    const DisplaySizeRecord d = DisplaySize();
    OVERLAY_PartSize(PART_PANEL, w, h);
    *w = *w * d.width / 640;
    *h = *h * d.height / 480;
}

// The centre button throws to no base: only when the options ask for it or
// a fielder other than the pitcher holds the ball.
bool centrebutton() {
    // With no holder only the option can bring the button up.
    const FieldActor *h = holder();
    return ((GameSetupBlock.options >> 2) & 3) == 1 || (h && GameArea.roles.holder != GameArea.roles.pitcher);
}

// Called when no mouse button is down. The flag flips on each call, so 0x0800 goes out on every
// second one as separate presses, not as one held button. Near the goal no pulse is sent.
void idlerun() {
    MouseStateRecord &m = ms();
    m.buttons = 0;
    if (m.flags & MF_NEAR) return;
    m.flags ^= MF_IDLEPULSE;
    if (m.flags & MF_IDLEPULSE) m.buttons = 0x0800;
    m.mode = (m.mode & ~MW_HOLDOFF) | 2u << MW_HOLDOFFSHIFT;
    INPUT_NetMarkMouse();
}

// Looks for a base under the pointer while somebody holds the ball in phases 7 to 0x13; outside
// that the target is dropped. A target already set is left alone here, as checkunlock decides when
// it ends.
void pickbasetarget() {
    MouseStateRecord &m = ms();
    const uint8_t phase = st().phase;
    if (phase < 7 || phase > 0x13 || !holder()) {
        MOUSE_ClearBaseTarget();
        return;
    }
    if (hastarget() || !passed(m.basedeadline)) return;
    float g[3];
    if (!groundpoint(g)) {
        MOUSE_ClearBaseTarget();
        return;
    }
    for (int32_t b = 0; b < 4; ++b) {
        const int32_t *spot = GameArea.basespots[b];
        const int64_t dx = int64_t(g[0]) - spot[0], dz = int64_t(g[2]) - spot[2];
        // Squared distances: about 27 units round base 0 and 45 round the others. A point 30 units
        // off gives 900, which picks base 1 (below 2048) but not base 0 (not below 768).
        if (dx * dx + dz * dz < (b == 0 ? 0x300 : 0x800)) {
            MOUSE_Lock();
            m.flags = (m.flags & ~0xF0u) | MF_BASETARGET | uint32_t(b) << MF_TARGETSHIFT;
            // For this quarter second checkunlock holds the pointer in place, so the motion that
            // reached the base does not carry it straight off again.
            m.basedeadline = now() + quarter();
            return;
        }
    }
    MOUSE_ClearBaseTarget();
}

// Decides whether hand motion breaks the lock. A plain lock gives way at 4 pixels on either axis,
// while a base target first ignores motion until its deadline and then needs 10.
void checkunlock() {
    MouseStateRecord &m = ms();
    if (!locked()) return;
    const int32_t dx = m.lockcentre.x - m.raw.x, dy = m.lockcentre.y - m.raw.y;
    if (!hastarget()) {
        if (std::abs(dx) > 3 || std::abs(dy) > 3) MOUSE_Unlock();
    } else if (!passed(m.basedeadline)) {
        MOUSE_SetPointer(m.lockcentre.x, m.lockcentre.y);
    } else if (std::abs(dx) > 9 || std::abs(dy) > 9) {
        MOUSE_ClearBaseTarget();
        // The pointer may still be close to the base just dropped, so picking waits a quarter
        // second; otherwise the next tick could choose the same base again.
        m.basedeadline = now() + quarter();
    }
}

}  // namespace

// Moves only the shown pointer and leaves the raw one alone. The last 5 pixels are kept free, so
// on a 640 wide display x stops at 635.
void MOUSE_SetShownPointer(int32_t x, int32_t y) {
    const DisplaySizeRecord d = DisplaySize();
    ms().shown = {x < 0 ? 0 : x > d.width - 5 ? d.width - 5 : x, y < 0 ? 0 : y > d.height - 5 ? d.height - 5 : y};
}

// While locked, keeps the shown pointer on the target base or on the mouse's fielder as the camera
// and the fielder move. If that place is behind the camera, the pointer stays where it was.
void MOUSE_TrackMarker() {
    MouseStateRecord &m = ms();
    if (!cameras() || !locked()) return;
    FieldActor *a = mine();
    if (!a) return;
    int32_t screen[2];
    if (holder() == a) {
        const int32_t *p = hastarget() ? GameArea.basespots[targetbase()] : a->anim.pos;
        if (toscreen(p, screen)) MOUSE_SetShownPointer(screen[0], screen[1]);
    } else if (MOUSE_Mode() == 7) {
        if (toscreen(a->anim.pos, screen)) MOUSE_SetShownPointer(screen[0], screen[1]);
    }
    (void)m;
}

void MOUSE_SteerFielder() {
    MouseStateRecord &m = ms();
    // Set first so that each early return below leaves the fielder without a direction.
    m.direction = 0x400;
    const int32_t mode = MOUSE_Mode();
    if (mode != 7 && mode != 8) {
        m.flags &= ~(MF_NEAR | MF_ARRIVED);
        MOUSE_ClearBaseTarget();
        return;
    }
    // Must come before groundpoint, which reads the shown pointer that this call may move onto the
    // base.
    MOUSE_TrackMarker();
    m.flags &= ~MF_NEAR;
    // With a plain lock the pointer sits on the fielder himself, so there is nowhere to run.
    if (locked() && !hastarget()) return;
    FieldActor *a = mine();
    if (!a || !(m.mode & MW_MARKER) || !cameras()) return;
    float g[3];
    if (!groundpoint(g)) return;
    if (hastarget()) {
        const int32_t *spot = GameArea.basespots[targetbase()];
        const int64_t sx = spot[0] - a->anim.pos[0], sz = spot[2] - a->anim.pos[2];
        // Close enough to the target base, about 45 units, to stop steering.
        if (sx * sx + sz * sz < 0x800) return;
    }
    const int32_t dx = int32_t(g[0]) - a->anim.pos[0], dz = int32_t(g[2]) - a->anim.pos[2];
    const int64_t q = int64_t(dx) * dx + int64_t(dz) * dz;
    // Two rings keep the lock from flickering. Inside about 45 units (0x800 squared) the fielder
    // has arrived and the pointer locks once; the arrived flag clears only beyond about 90 units
    // (0x2000 squared). At 60 units he steers again, but the flag stays set.
    if (q < 0x2000) m.flags |= MF_NEAR;
    else m.flags &= ~MF_ARRIVED;
    if (q < 0x800) {
        if (!(m.flags & MF_ARRIVED)) {
            m.flags |= MF_ARRIVED;
            MOUSE_Lock();
        }
        return;
    }
    const bool held = holder() != nullptr;
    if (!held) MOUSE_Unlock();
    // The mask wraps the sum into 0 to 0x3FF, so a negative result such as -0x80 becomes 0x380 and
    // no heading can equal 0x400, which means none.
    const int32_t angle = (diratan2(dz, -dx) - 0x80 + m.padheading) & 0x3FF;
    // With option value 2 the mouse gives no direction while nobody holds the ball;
    // MOUSE_DrawGroundMarker hides the marker in the same case.
    if (held || (GameSetupBlock.options & 3) != 2) m.direction = angle;
    INPUT_NetMarkMouse();
}

// Places the five buttons from the panel rectangle, so panel[] must be filled first. At 640 by 480
// with the centre at (320, 240), the first button starts at (309, 204) and is 20 pixels square.
void MOUSE_LayoutThrowPanel() {
    MouseStateRecord &m = ms();
    const DisplaySizeRecord d = DisplaySize();
    const int32_t cx = m.panel[0] + m.panel[2] / 2, cy = m.panel[1] + m.panel[3] / 2;
    for (int32_t i = 0; i < 5; ++i) {
        m.throwlayout.x[i] = cx + ThrowSlots[i].dx * d.width / 640;
        m.throwlayout.y[i] = cy + ThrowSlots[i].dy * d.height / 480;
        m.throwlayout.w[i] = 20 * d.width / 640;
        m.throwlayout.h[i] = 20 * d.height / 480;
    }
}

void MOUSE_OpenThrowPanel(int32_t right) {
    MouseStateRecord &m = ms();
    const DisplaySizeRecord d = DisplaySize();
    // Remembers which mouse button opened the panel; drawpanel takes the zones' trigger and button
    // word from it.
    if (right) m.mode |= MW_RIGHTPANEL;
    else m.mode &= ~MW_RIGHTPANEL;
    int32_t w, h;
    panelsize(&w, &h);
    const int32_t qx = w / 4, qy = h / 4;
    MousePoint p = m.shown;
    // Returns the panel's near edge on one axis and moves the pointer to its middle, keeping a
    // margin of a quarter panel. With size 80, margin 20 and limit 640, a pointer at 50 moves to
    // 60 with the edge at 20, one at 600 moves to 580 with the edge at 539, and one at 300 stays
    // with the edge at 260.
    auto place = [](int32_t *s, int32_t size, int32_t q, int32_t limit) {
        if (*s - (size + q) < 0) {
            *s = size / 2 + q;
            return q;
        }
        if (*s + size + q >= limit) {
            *s = limit - (size / 2 + q);
            return limit - (size + q + 1);
        }
        return *s - size / 2;
    };
    m.panel[0] = place(&p.x, w, qx, d.width);
    m.panel[1] = place(&p.y, h, qy, d.height);
    m.panel[2] = w;
    m.panel[3] = h;
    m.shown = p;
    // The pointer itself must move too, because an unlocked tick copies the raw position over the
    // shown one and would undo the shift.
    MOUSE_SetPointer(p.x, p.y);
    m.panelanchor = p;
    m.panelbutton = 4;
    MOUSE_LayoutThrowPanel();
}

namespace {

// Draws the panel and adds its zones in one pass, so a frame that skips the drawing also offers
// nothing to click. A pickoff uses the right button whatever opened the panel.
void drawpanel(bool pickoff) {
    MouseStateRecord &m = ms();
    if (st().replayviewing) return;
    const bool right = (m.mode & MW_RIGHTPANEL) != 0 || pickoff;
    const uint32_t trigger = right ? 2 : 1, base = right ? 0x0010 : 0x0800;
    OVERLAY_DrawPart(PART_PANEL, m.panel[0], m.panel[1]);
    OVERLAY_MarkRect(m.panel[0], m.panel[1], m.panel[2], m.panel[3]);
    const MousePanelLayout &l = m.throwlayout;
    int32_t first = -1;
    for (int32_t i = 0; i < 5; ++i) {
        uint32_t buttons = base;
        if (i == 4) {
            // In a pickoff the centre closes the panel instead of sending a throw.
            if (pickoff) buttons = MOUSE_CLOSE;
            else if (!centrebutton()) continue;
        }
        const int32_t z = MOUSE_AddZone(buttons, ThrowDirections[i], l.x[i], l.y[i], l.w[i], l.h[i], trigger, MZ_NOHIGHLIGHT);
        if (first < 0) first = z;
    }
    MOUSE_AddZone(MOUSE_CLOSE, 0x400, m.panel[0], m.panel[1], m.panel[2], m.panel[3], trigger, MZ_NOHIGHLIGHT);
    // MOUSE_PanelFlick adds a button number to this index, so the panel's zones must stay
    // consecutive and in slot order.
    m.panelfirstzone = first;
    // The first of the panel's buttons under the pointer is lit.
    for (int32_t k = 0; first >= 0 && k < 5; ++k) {
        const int32_t z = first + k;
        if (!MOUSE_InZone(z)) continue;
        const MouseZone &zone = m.zones[z];
        const int32_t part = zone.direction == 0x200 ? PART_HOMEMARK : zone.direction == 0x400 || zone.buttons == MOUSE_CLOSE ? PART_CENTREMARK : PART_BASEMARK;
        OVERLAY_DrawPart(part, zone.x, zone.y);
        break;
    }
    OVERLAY_DrawRunnerDots(PART_PANEL, m.panel[0], m.panel[1], 0x12);
}

}  // namespace

void MOUSE_DrawThrowPanel() {
    const uint8_t phase = st().phase;
    if (INPUT_NetSync() == 2 || !(phase == 0x13 || phase < 0xD)) return;
    drawpanel(false);
}

void MOUSE_DrawPickoffPanel() { drawpanel(true); }

// Turns a short flick into a hop to the neighbouring button. The columns of Hops are up, down,
// left and right: from the centre (4) they lead to 0, 3, 1 and 2, and from 1 a flick right leads
// back to 4.
void MOUSE_PanelFlick() {
    static constexpr int8_t Hops[5][4] = {{0, 4, 1, 2}, {0, 3, 1, 4}, {0, 3, 4, 2}, {4, 3, 1, 2}, {0, 3, 1, 2}};
    MouseStateRecord &m = ms();
    if (m.panelfirstzone == -1) return;
    const int32_t dx = m.shown.x - m.panelanchor.x, dy = m.shown.y - m.panelanchor.y;
    const int32_t tx = int32_t(7.0f * OverlayText.xscale), ty = int32_t(5.0f * OverlayText.yscale);
    if (dx >= -tx && dx <= tx && dy >= -ty && dy <= ty) return;
    const int32_t from = m.panelbutton < 0 || m.panelbutton > 4 ? 4 : m.panelbutton;
    int32_t way;
    // The longer axis decides and a tie counts as sideways: 8 right and 2 down at scale 1 is a hop
    // to the right.
    if (std::abs(dx) >= std::abs(dy)) way = dx < 0 ? 2 : 3;
    else way = dy < 0 ? 0 : 1;
    m.panelbutton = Hops[from][way];
    int32_t x, y;
    // When the centre button was left out, number 4 falls on the zone of the whole panel, whose
    // middle is almost the same spot.
    MOUSE_ZoneCentre(m.panelfirstzone + m.panelbutton, &x, &y);
    MOUSE_SetPointer(x, y);
    // The next flick is measured from the new button, so one long movement can hop several times.
    m.panelanchor = m.shown = {x, y};
}

// Ends fielding modes that no longer fit the phase. Phases below 6, 0xD and 0x14 also drop the
// target and forget the panel; 0xE to 0x12 only hide the marker and clear the mode. The pitching
// check runs in each case.
void MOUSE_PhaseMode() {
    MouseStateRecord &m = ms();
    const uint8_t phase = st().phase;
    if (phase == 0x14 || phase == 0xD || phase < 6) {
        m.flags &= ~(MF_NEAR | MF_ARRIVED);
        MOUSE_ClearBaseTarget();
        MOUSE_SetMode(0);
        m.panelfirstzone = -1;
    } else if (phase >= 0xE && phase <= 0x12) {
        MOUSE_SetMarker(0, m.markersize);
        MOUSE_SetMode(0);
    }
    MOUSE_PitchPhaseMode();
}

void MOUSE_FieldTick() {
    MouseStateRecord &m = ms();
    const int32_t r = MOUSE_ProcessZones();
    // A new holder is handled once, and base picking and unlocking are skipped for that tick. If
    // he is the mouse's fielder the pointer locks and mode 8 begins.
    if (m.mode & MW_HOLDERCHANGED) {
        const int32_t before = MOUSE_Mode();
        FieldActor *h = holder();
        if (h && h == mine()) {
            MOUSE_Lock();
            MOUSE_SetMode(8);
        } else {
            MOUSE_Unlock();
        }
        m.mode &= ~MW_HOLDERCHANGED;
        if (before == 21) return;
    } else {
        pickbasetarget();
        checkunlock();
    }
    if (!locked()) m.shown = m.raw;
    // The lock centre follows the raw pointer while another fielder has the ball, so slow motion
    // cannot add up over several ticks and break the lock.
    if (MOUSE_Mode() == 8 && locked() && holder() != mine()) m.lockcentre = m.raw;
    // May reset the mode, so it has to run before the switch reads it.
    MOUSE_PhaseMode();
    switch (MOUSE_Mode()) {
    case 7:
        MOUSE_SetMarker(1, 2);
        if (overlabel()) {
            m.buttons &= 0x0080;
            return;
        }
        MOUSE_SteerFielder();
        // The right button wins over the left, and it also cancels the direction
        // MOUSE_SteerFielder has just set. The left button keeps it.
        if (held() & 2) {
            m.buttons = 0x0020;
            m.direction = 0x400;
            INPUT_NetMarkMouse();
        } else if (held() & 1) {
            m.buttons = 0x0010;
            INPUT_NetMarkMouse();
        } else {
            idlerun();
        }
        return;
    case 8:
        MOUSE_SetMarker(1, 2);
        if (overlabel()) return;
        MOUSE_SteerFielder();
        // Buttons still down from the steering open nothing.
        if (held() & ~m.releasemask & 1) {
            // Stores 8 as the mode to return to, in bits 8 to 15, before the panel's own mode
            // takes over.
            m.mode = (m.mode & ~0xFF00u) | 8u << 8;
            MOUSE_SetMode(9);
            MOUSE_Unlock();
            MOUSE_OpenThrowPanel(0);
        } else if (held() & ~m.releasemask & 2) {
            m.mode = (m.mode & ~0xFF00u) | 8u << 8;
            MOUSE_SetMode(10);
            MOUSE_Unlock();
            MOUSE_OpenThrowPanel(1);
        }
        return;
    case 9:
    case 10:
        // Repeated each tick so the pointer keeps following the hand while the panel is open.
        MOUSE_Unlock();
        MOUSE_PanelFlick();
        INPUT_NetMarkMouse();
        return;
    case 11:
    case 12:
        // The saved throw is sent again on each tick for as long as somebody holds the ball.
        if (holder()) {
            m.buttons = m.savedbuttons;
            m.direction = m.saveddirection;
            INPUT_NetMarkMouse();
        } else {
            MOUSE_SetMode(0);
        }
        return;
    case 16:
        MOUSE_PitchTick(r);
        // A right press while the pitcher holds the ball opens the pickoff panel, with 16 as the
        // return mode. It is refused over a label or when the zones answered 2.
        if (!overlabel() && r != 2 && MOUSE_Fields() && !OVERLAY_IsShown(6) && !st().contest &&
            holder() && holder() == GAME_Actor(GameArea.roles.pitcher) && (held() & 2)) {
            m.mode = (m.mode & ~0xFF00u) | 16u << 8;
            MOUSE_SetMode(22);
            MOUSE_OpenThrowPanel(1);
        }
        return;
    default: MOUSE_PitchTick(r); return;
    }
}

int32_t MOUSE_SpecialCamera() {
    const uint8_t phase = st().phase;
    return CAMERA_IsRequested() && !st().replayviewing && (phase < 8 || phase > 0x14) ? 1 : 0;
}

// Four small white triangles on the field round the ground point under the
// pointer, pointing at it.
void MOUSE_DrawGroundMarker() {
    MouseStateRecord &m = ms();
    if (MOUSE_SpecialCamera() || st().replayviewing || INPUT_TextMode() || !(m.mode & MW_MARKER)) return;
    // Cleared before the later exits, so an old value does not linger in frames where the marker
    // is not drawn.
    m.flags &= ~MF_OVERLABEL;
    if (!MOUSE_IsActive() || !cameras()) return;
    if (MOUSE_Fields() && !holder() && (GameSetupBlock.options & 3) == 2) return;
    float g[3];
    if (!groundpoint(g)) return;
    // Half the square's side in field units: size 2 gives 32, so the square is 64 wide.
    const int32_t s = 16 * m.markersize, gx = int32_t(g[0]), gz = int32_t(g[2]);
    const int32_t at[4][2] = {{gx - s, gz - s}, {gx + s, gz - s}, {gx + s, gz + s}, {gx - s, gz + s}};
    float points[12];
    for (int32_t i = 0; i < 4; ++i) {
        points[i * 3] = float(at[i][0]);
        // Each corner takes the ground height at its own place, so the marker follows the slope of
        // the mound.
        points[i * 3 + 1] = float(FIELD_MoundHeight(at[i][0], at[i][1]));
        points[i * 3 + 2] = float(at[i][1]);
    }
    int32_t p[4][2];
    float depth[4];
    VIEW_ProjectPoints(4, points, m.projection, &p[0][0], depth);
    for (float dp : depth)
        if (dp <= 0) return;
    if (!MOUSE_ClampPoints(p, 4)) return;
    int32_t cx = 0, cy = 0, x0 = p[0][0], x1 = p[0][0], y0 = p[0][1], y1 = p[0][1];
    for (const auto &q : p) {
        cx += q[0];
        cy += q[1];
        x0 = std::min(x0, q[0]);
        x1 = std::max(x1, q[0]);
        y0 = std::min(y0, q[1]);
        y1 = std::max(y1, q[1]);
    }
    cx /= 4;
    cy /= 4;
    for (int32_t i = 0; i < 4; ++i) {
        // Each corner's triangle: its tip three tenths of the way in.
        const int32_t tx = p[i][0] + (cx - p[i][0]) * 7 / 10, ty = p[i][1] + (cy - p[i][1]) * 7 / 10;
        // Each triangle joins a corner, a point three tenths along the edge to the next corner,
        // and the tip. With corners (100, 100) and (200, 100) and centre (150, 150), these are
        // (100, 100), (130, 100) and (135, 135). The remainder joins the last corner to the first.
        const int32_t *a = p[i], *b = p[(i + 1) % 4];
        const int32_t mx = a[0] + (b[0] - a[0]) * 3 / 10, my = a[1] + (b[1] - a[1]) * 3 / 10;
        HUD_Triangle(a[0], a[1], mx, my, tx, ty, 0xCCFFFFFFu);
    }
    OVERLAY_MarkRect(x0 - 5, y0 - 5, x1 - x0 + 10, y1 - y0 + 10);
}
