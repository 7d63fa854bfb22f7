/*
 * Turns mouse motion and clicks into a pointer and into the direction and buttons a pad would
 * give. One shared record, MouseState, holds the raw position, the position shown, the role flags
 * and a mode word whose low byte says what the mouse is doing in the play. MOUSE_Tick reads the
 * motion, works out the role and hands over to the menu, replay, batting or fielding step, while
 * MOUSE_Update draws what the mode calls for. The play hooks move the mode as the ball goes from
 * pitch to hit to throw. MOUSE_Init has to come first, since positions are clamped to the limits
 * it sets.
 */
#include "ingame/mouse.h"

#include <cstring>

#include "ballgame/contest.h"
#include "ballgame/gamestate.h"
#include "cmn/ticks.h"
#include "drivers/grodexdriver.h"
#include "grodx/scenecalls.h"
#include "ingame/devices.h"
#include "ingame/lockstep.h"
#include "ingame/overlay.h"
#include "ingame/overlaypanel.h"
#include "ingame/overlaytext.h"
#include "ingame/pad.h"
#include "scene/camera.h"
#include "ingame/poll.h"
#include "scene/hud.h"
#include "scene/teamtex.h"
#include "shell/lang.h"
#include "win/mouse.h"

MouseStateRecord MouseState;
// Nonzero takes the cursor's own position as the pointer; zero adds up its motion away from a
// centre it is put back to after each reading.
int32_t MouseDirectPointer = 0;
// The hooks used here may be null: the step hooks and pointatselection then fall back to the
// MOUSE_ functions, and the yes/no hooks count as no.
MouseWorld MouseHooks;

namespace {

constexpr int32_t PART_POINTER = 156;   // "PNTR" of the in-game pack
constexpr int32_t TEXT_MENU = 436;
constexpr int32_t PART_STRIKELABEL = 248, PART_BALLLABEL = 250;   // "STRK", "PBAL"

MouseStateRecord &ms() { return MouseState; }
const GameStatus &st() { return GameArea.status; }

DisplaySizeRecord display() { return DisplaySize(); }

int32_t clampto(int32_t v, int32_t low, int32_t high) { return v < low ? low : v > high ? high : v; }

uint32_t held() { return uint32_t(MouseRecord.buttons) & 3u; }

// Holdoff and settle are four-bit counters packed in the mode word, so they hold 0 to 15. Test for
// zero before counting down: storing 0 - 1 would leave 15.
uint32_t holdoff() { return (ms().mode & MW_HOLDOFF) >> MW_HOLDOFFSHIFT; }
void setholdoff(uint32_t n) { ms().mode = (ms().mode & ~MW_HOLDOFF) | (n & 0xFu) << MW_HOLDOFFSHIFT; }
uint32_t settle() { return (ms().mode & MW_SETTLE) >> MW_SETTLESHIFT; }
void setsettle(uint32_t n) { ms().mode = (ms().mode & ~MW_SETTLE) | (n & 0xFu) << MW_SETTLESHIFT; }

bool menuopen() { return InputHooks.menupageopen && InputHooks.menupageopen(); }
bool replaying() { return st().replayviewing != 0; }
bool plays() { return (ms().flags & MF_PLAYS) != 0; }

// The hooks of the play states act only while the mouse plays the live game.
bool hooksact() { return plays() && !replaying() && !st().contest; }

bool someoneholds() { return GAME_Actor(GameArea.roles.holder) != nullptr; }

// The role steps of the pitching, batting, fielding and running panels are
// built on the zones; until a panel is drawn the zones alone act.
void roletick(bool follow) {
    if (follow) ms().shown = ms().raw;
    MOUSE_ProcessZones();
}

void menutick() {
    if (MouseHooks.menutick) MouseHooks.menutick();
    else MOUSE_MenuTick();
}

void replaytick() {
    if (MouseHooks.replaytick) MouseHooks.replaytick();
    else MOUSE_ReplayTick();
}

// With no owner hook the owner is -1 and the answer is no; the range is checked before the number
// reaches INPUT_IsLocalController.
bool localowner() {
    const int32_t owner = InputHooks.menuowner ? InputHooks.menuowner() : -1;
    return owner >= 0 && owner < 8 && INPUT_IsLocalController(owner);
}

void pointersize(int32_t *w, int32_t *h) {
    int32_t w0, h0;
    OVERLAY_PartSize(PART_POINTER, &w0, &h0);
    *w = int32_t(float(w0) * OverlayText.xscale);
    *h = int32_t(float(h0) * OverlayText.yscale);
}

// The pointer picture: a textured quad, cut at the right and bottom edges
// with its texture coordinates cut in proportion.
void drawpicture(int32_t x, int32_t y) {
    const GameTexture &t = GameTextureTable[PART_POINTER];
    const DisplaySizeRecord d = display();
    const float u0 = t.rect[0], v0 = t.rect[1], u1 = t.rect[2], v1 = t.rect[7];
    int32_t w, h;
    pointersize(&w, &h);
    // Also keeps the divisions by w and h below from meeting zero.
    if (w <= 0 || h <= 0 || x >= d.width || y >= d.height) return;
    float ur = u1, vb = v1;
    // The texture edge is worked out before w is cut, as it needs the full width. On a display 640
    // wide, a pointer 32 wide at x 630 keeps 10 columns and 10/32 of its texture.
    if (x + w > d.width) {
        ur = u0 + (u1 - u0) * float(d.width - x) / float(w);
        w = d.width - x;
    }
    if (y + h > d.height) {
        vb = v0 + (v1 - v0) * float(d.height - y) / float(h);
        h = d.height - y;
    }
    if (t.texture) {
        MeshVertex v[4] = {
            {float(x), float(y), 0, 0, 0, 0, u0, v0},
            {float(x + w), float(y), 0, 0, 0, 0, ur, v0},
            {float(x + w), float(y + h), 0, 0, 0, 0, ur, vb},
            {float(x), float(y + h), 0, 0, 0, 0, u0, vb},
        };
        OverlaySetTexture(t.texture);
        HUD_DrawVerts(v, 4, 0xFFFFFFFFu);
        OverlaySetTexture(nullptr);
    }
    OVERLAY_MarkRect(x, y, w, h);
}

// The menu label in the lower left corner: pointed at, a left click opens
// the pause menu (the next tick's zone step turns it into the menu button).
bool menulabel() {
    MouseStateRecord &m = ms();
    const DisplaySizeRecord d = display();
    const int32_t l = OverlayText.lineheight, h = 26 * l / 18 + 2;
    // With a line height of 18, h is 28, so on a display 480 high the label answers in the left
    // fifth below y 462. While the left button is down the plain pointer is drawn instead.
    if (!(m.shown.x < d.width / 5 && m.shown.y > d.height - 2 * h / 3 && !(held() & 1))) return false;
    const char *text = GameTextTable[TEXT_MENU];
    const int32_t b = (OVTEXT_Width(text) + 52 + int32_t(14.0f * OverlayText.xscale)) / 2 + 1;
    int32_t x = m.shown.x, y = m.shown.y;
    // b is the leftmost x the label is drawn at. The raw position moves there as well, so that
    // later motion starts from where the label stands.
    if (x < b) {
        x = b;
        MOUSE_SetPointer(b, y);
    }
    if (m.shown.y + h / 2 > d.height - 1) y = d.height - (h / 2 + 1);
    OVERLAY_SetTextColour(OVERLAY_ApplyTranslucency(0xFFFFFF50u));
    OVERLAY_TextPanel(x, y - h / 2, text, 2, 2, 0, 1);
    OVERLAY_SetTextColour(0xFFFFFFFFu);
    m.flags |= MF_OVERLABEL;
    return true;
}

}  // namespace

void MOUSE_Init() {
    MouseStateRecord &m = ms();
    memset(&m, 0, sizeof m);
    // -1 means no zone, target or item, and 0x400 no direction; the zeros left by memset would
    // name real ones.
    m.heldzone = m.selectedzone = m.panelfirstzone = -1;
    m.target = m.menuitem = -1;
    m.direction = 0x400;
    m.saveddirection = 0x400;
    m.panelbutton = 4;
    m.markersize = 1;
    const DisplaySizeRecord d = display();
    // Must precede MOUSE_SetPointer, which clamps to these limits. The fields are widened to the
    // whole display further down, without a second call to setmouselimits.
    MOUSE_SetLimits(0, 0, d.width - 5, d.height - 5);
    m.displaywidth = d.width;
    m.displayheight = d.height;
    MOUSE_Recentre();
    m.raw = {d.width / 2, d.height / 2};
    m.xmin = 0;
    m.xmax = d.width;
    m.ymin = 0;
    m.ymax = d.height;
    MOUSE_SetPointer(32, d.height - 10);
    m.shown = m.raw;
}

// Gives the cursor the whole display again, in place of any narrower limits set for the direct
// pointer.
void MOUSE_Shutdown() {
    const DisplaySizeRecord d = display();
    setmouselimits(0, 0, d.width, d.height);
}

// Moves the raw position only; shown keeps its value until a caller or a tick copies raw into it.
// In direct mode the cursor goes to the point unclamped. Otherwise the point is clamped and the
// cursor recentred, so that the jump isn't read as motion.
void MOUSE_SetPointer(int32_t x, int32_t y) {
    MouseStateRecord &m = ms();
    if (MouseDirectPointer) {
        m.raw = {x, y};
        setmousepos(x, y);
        return;
    }
    m.raw.x = clampto(x, m.xmin, m.xmax - 1);
    m.raw.y = clampto(y, m.ymin, m.ymax - 1);
    MOUSE_Recentre();
}

void MOUSE_Recentre() {
    const DisplaySizeRecord d = display();
    MouseStateRecord &m = ms();
    // From a width of 640 up the centre stays at 320, 240 whatever the display's size, matching
    // the 640 by 480 scale of MOUSE_ReadMotion.
    m.centre = d.width >= 640 ? MousePoint{320, 240} : MousePoint{d.width / 2, d.height / 2};
    setmousepos(m.centre.x, m.centre.y);
}

void MOUSE_SetLimits(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax) {
    // Empty or reversed limits are ignored and the old ones stay. The upper limits are exclusive,
    // so the clamps stop at xmax - 1 and ymax - 1.
    if (xmax <= xmin || ymax <= ymin) return;
    MouseStateRecord &m = ms();
    m.xmin = xmin;
    m.ymin = ymin;
    m.xmax = xmax;
    m.ymax = ymax;
    if (MouseDirectPointer) setmouselimits(xmin, ymin, xmax, ymax);
}

void MOUSE_ReadMotion() {
    MouseStateRecord &m = ms();
    InputHandlerTable[INPUT_READMOUSE](0);
    if (MouseDirectPointer) {
        m.raw = {MouseRecord.x, MouseRecord.y};
        return;
    }
    const DisplaySizeRecord d = display();
    // Motion is scaled from 640 by 480 to the display: at a width of 1280, a cursor at 330 with
    // its centre at 320 moves the pointer by 20.
    m.raw.x += int32_t(int64_t(MouseRecord.x - m.centre.x) * d.width / 640);
    m.raw.y += int32_t(int64_t(MouseRecord.y - m.centre.y) * d.height / 480);
    // Without this the same distance from the centre would be added again at the next reading.
    MOUSE_Recentre();
    m.raw.x = clampto(m.raw.x, m.xmin, m.xmax - 1);
    m.raw.y = clampto(m.raw.y, m.ymin, m.ymax - 1);
}

int32_t MOUSE_RawX() { return ms().raw.x; }
int32_t MOUSE_RawY() { return ms().raw.y; }
int32_t MOUSE_PointerX() { return ms().shown.x; }
int32_t MOUSE_PointerY() { return ms().shown.y; }
void MOUSE_SetReleaseMask(uint32_t mask) { ms().releasemask = mask; }

// Returns 1 after a change of display size. Points keep their relative place: going from 640 to
// 1280 wide, x 100 becomes 200. A stored size of zero skips the scaling, which would divide by it.
int32_t MOUSE_CheckResize() {
    MouseStateRecord &m = ms();
    const DisplaySizeRecord d = display();
    if (d.width == m.displaywidth && d.height == m.displayheight) return 0;
    if (m.displaywidth > 0 && m.displayheight > 0) {
        m.lockcentre.x = int32_t(int64_t(m.lockcentre.x) * d.width / m.displaywidth);
        m.lockcentre.y = int32_t(int64_t(m.lockcentre.y) * d.height / m.displayheight);
        m.raw.x = int32_t(int64_t(m.raw.x) * d.width / m.displaywidth);
        m.raw.y = int32_t(int64_t(m.raw.y) * d.height / m.displayheight);
    }
    MOUSE_SetLimits(0, 0, d.width - 5, d.height - 5);
    MOUSE_Recentre();
    MOUSE_ReadMotion();
    m.displaywidth = d.width;
    m.displayheight = d.height;
    // The zones were laid out for the old size, so they are dropped together with the indices that
    // pointed to them.
    m.zonecount = 0;
    m.target = m.menuitem = m.heldzone = m.selectedzone = -1;
    return 1;
}

void MOUSE_Lock() {
    MouseStateRecord &m = ms();
    m.mode |= MW_LOCKED;
    // Keeps the place the pointer had, which MOUSE_Unlock returns to.
    m.shown = m.raw;
    const DisplaySizeRecord d = display();
    MOUSE_SetPointer(d.width / 2, d.height / 2);
    // Read back from raw, since MOUSE_SetPointer may have clamped the point.
    m.lockcentre = m.raw;
}

void MOUSE_Unlock() {
    MouseStateRecord &m = ms();
    // Callers may unlock without knowing the state; without this test the raw position would jump
    // to shown.
    if (!(m.mode & MW_LOCKED)) return;
    m.mode &= ~MW_LOCKED;
    MOUSE_SetPointer(m.shown.x, m.shown.y);
}

void MOUSE_UpdateRole() {
    MouseStateRecord &m = ms();
    const GameStatus &s = st();
    m.flags &= ~(MF_PLAYS | MF_FIELDS | MF_BATS);
    // An open menu lets the mouse act even where the returns below find no side for it.
    if (menuopen()) m.flags |= MF_PLAYS;
    uint32_t side;
    if (s.network) {
        int32_t found = -1;
        // In a network game the mouse belongs to the first of controllers 0 to 4 that has kind 4
        // and is local to this machine. If there is none, only the menu's flag can remain.
        for (int32_t i = 0; i < 5 && found < 0; ++i)
            if (GameArea.controllers[i].kind == 4 && INPUT_IsLocalController(i)) found = i;
        if (found < 0) return;
        side = s.controllersides[found];
    } else if (s.contest) {
        const FieldActor *batter = GAME_Actor(GameArea.roles.batter);
        if (!batter) return;
        // A contest has no fielding role: the mouse bats when controller 1 has the batter or the
        // batter isn't human, and otherwise does nothing.
        if (GAME_Actor(GameArea.controllers[1].actor) == batter || !HRD_BatterIsHuman()) {
            m.flags |= MF_PLAYS | MF_BATS;
        }
        return;
    } else {
        side = s.controllersides[1];
    }
    // Sides 0 and 1 are the teams; a higher value leaves the controller without a role.
    if (side >= 2) return;
    m.flags |= MF_PLAYS;
    if (side == s.battingside) m.flags |= MF_BATS;
    else m.flags |= MF_FIELDS;
}

int32_t MOUSE_IsActive() { return plays() ? 1 : 0; }
int32_t MOUSE_Fields() { return (ms().flags & MF_FIELDS) ? 1 : 0; }
int32_t MOUSE_Bats() { return (ms().flags & MF_BATS) ? 1 : 0; }

int32_t MOUSE_Controller() {
    // Outside a network game, and on the host, the mouse is controller 1. A joiner looks for its
    // own and falls back to 1.
    if (!st().network || INPUT_NetIsHost()) return 1;
    for (int32_t i = 0; i < 5; ++i)
        if (GameArea.controllers[i].kind == 4 && INPUT_IsLocalController(i)) return i;
    return 1;
}

int32_t MOUSE_PadDirection() { return plays() ? ms().direction : 0x400; }
// Buttons also count during a replay, whereas MOUSE_PadDirection gives a direction only while the
// mouse plays.
uint32_t MOUSE_PadButtons() { return plays() || replaying() ? ms().buttons : 0; }
uint32_t MOUSE_PadBits() {
    return plays() || replaying() ? MOUSE_DirToPadBits(ms().direction) | ms().buttons : 0;
}

// Directions run round the circle in steps of 0x80, and a diagonal joins the bits of its two
// neighbours: 0x80 gives 0x1 | 0x4 = 0x5. Other values, 0x400 included, give 0 and are not
// rounded.
uint32_t MOUSE_DirToPadBits(int32_t d) {
    switch (d) {
    case 0: return 0x1;
    case 0x80: return 0x5;
    case 0x100: return 0x4;
    case 0x180: return 0x6;
    case 0x200: return 0x2;
    case 0x280: return 0xA;
    case 0x300: return 0x8;
    case 0x380: return 0x9;
    default: return 0;
    }
}

int32_t MOUSE_Target() { return plays() ? ms().target : -1; }

void MOUSE_ClearOutput() {
    ms().buttons = 0;
    ms().direction = 0x400;
    setholdoff(0);
}

void MOUSE_Tick() {
    MouseStateRecord &m = ms();
    // Comes before the motion is read, so that new motion is added to a position already scaled to
    // the new size.
    MOUSE_CheckResize();
    MOUSE_ReadMotion();
    MOUSE_UpdateRole();
    if (menuopen()) {
        menutick();
        return;
    }
    if (replaying()) {
        replaytick();
        return;
    }
    if (!plays()) {
        MOUSE_ClearOutput();
        return;
    }
    // Returns without clearing, so the buttons and direction already set stay in force while the
    // holdoff counts down.
    if (holdoff() > 0) {
        setholdoff(holdoff() - 1);
        return;
    }
    MOUSE_SetMarker(0, 1);
    // Buttons still down from an earlier action must rise first; until then only the zones are
    // processed.
    if (held() & m.releasemask) {
        if (settle() > 0) setsettle(settle() - 1);
        MOUSE_ProcessZones();
        return;
    }
    m.releasemask = 0;
    // Once the buttons are up, any settle ticks left pass with empty output, and only then does
    // the role's step run.
    if (settle() > 0) {
        setsettle(settle() - 1);
        MOUSE_ClearOutput();
        return;
    }
    if (st().contest) roletick(true);
    else if (m.flags & MF_BATS) MOUSE_BatTick();
    else if (m.flags & MF_FIELDS) MOUSE_FieldTick();
}

void MOUSE_SetCameras(const CameraRecord *ground, const CameraRecord *projection) {
    MouseStateRecord &m = ms();
    // Each record is copied, and a null pointer keeps the earlier copy.
    if (ground) m.ground = *ground;
    if (projection) m.projection = *projection;
    m.mode |= MW_CAMERAS;
    m.padheading = CAMERA_Heading();
}

// While the marker is on, MOUSE_DrawPointer draws nothing. A size other than 2 counts as 1.
void MOUSE_SetMarker(int32_t shown, int32_t size) {
    MouseStateRecord &m = ms();
    if (shown) m.mode |= MW_MARKER;
    else m.mode &= ~MW_MARKER;
    m.markersize = size == 2 ? 2 : 1;
}

int32_t MOUSE_KeyAimVisible() {
    const int32_t mode = MOUSE_Mode();
    // The answer is 0 only in a local game, in mode 17 or 18, with controller 1 on one of the two
    // sides.
    if (st().network || st().controllersides[1] >= 2 || (mode != 17 && mode != 18)) return 1;
    return 0;
}

void MOUSE_Update() {
    MouseStateRecord &m = ms();
    const GameStatus &s = st();
    // menulabel sets this again if the label is drawn, so the flag tells of the latest draw only.
    m.flags &= ~MF_OVERLABEL;
    const bool editing = MouseHooks.menuediting && MouseHooks.menuediting();
    if (s.demo || editing || INPUT_TextMode() || (CAMERA_IsRequested() && !plays())) return;
    if (menuopen()) {
        // In a menu the pointer appears only if the owner's controller is on this machine, or on
        // the controller page.
        if (localowner() || (MouseHooks.controllerpage && MouseHooks.controllerpage())) {
            MOUSE_DrawZoneHighlight();
            MOUSE_DrawPointer();
        }
        return;
    }
    if (replaying()) {
        if (!s.network || localowner()) {
            MOUSE_DrawZoneHighlight();
            MOUSE_DrawPointer();
        }
        return;
    }
    if (!plays()) return;
    // Reset ahead of the panels: while it is -1, MOUSE_DrawPointer uses the pointer's own place
    // and not the panel's anchor.
    m.panelfirstzone = -1;
    if (s.phase == 0 || (s.phase >= 26 && s.phase <= 28)) MOUSE_AddClickZone();
    const int32_t mode = MOUSE_Mode();
    if (mode == 17 || mode == 18) MOUSE_DrawPitchGrid();
    else if (mode == 9 || mode == 10) MOUSE_DrawThrowPanel();
    else if (mode == 22) MOUSE_DrawPickoffPanel();
    switch (mode) {
    case 9: case 10: case 16: case 17: case 18: case 22: case 51: case 52: case 53: case 60:
        MOUSE_DrawZoneHighlight();
        break;
    default: break;
    }
    if (mode == 18 && MOUSE_CanAimPitch()) {
        const auto in = [&](const MouseBox &b) {
            return m.shown.x >= b.xmin && m.shown.x < b.xmax && m.shown.y >= b.ymin && m.shown.y < b.ymax;
        };
        // The strike box is asked first for the label, so a point inside both boxes gets the
        // strike label.
        if (in(m.strike) || in(m.grid)) {
            MOUSE_DrawPointer();
            MOUSE_DrawLabel(in(m.strike) ? PART_STRIKELABEL : PART_BALLLABEL);
            return;
        }
    }
    if (menulabel()) return;
    MOUSE_DrawPointer();
}

void MOUSE_DrawPointer() {
    const MouseStateRecord &m = ms();
    if (m.mode & MW_MARKER) return;
    const bool free = menuopen() || replaying() || m.panelfirstzone == -1;
    const MousePoint p = free ? m.shown : m.panelanchor;
    drawpicture(p.x, p.y);
}

void MOUSE_DrawLabel(int32_t part) {
    int32_t pw, ph, w, h;
    pointersize(&pw, &ph);
    OVERLAY_PartSize(part, &w, &h);
    const int32_t x = ms().shown.x + pw, y = ms().shown.y + ph;
    const DisplaySizeRecord d = display();
    // The label is drawn whole or not at all, unlike the pointer picture, which is cut at the
    // edges.
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > d.width || y + h > d.height) return;
    OVERLAY_DrawSprite(part, x, y);
    OVERLAY_MarkRect(x, y, w, h);
}

int32_t MOUSE_Mode() { return int32_t(ms().mode & 0xFF); }

void MOUSE_SetMode(int32_t mode) {
    MouseStateRecord &m = ms();
    const int32_t now = MOUSE_Mode();
    // Setting the current mode again does nothing, so a repeated hook doesn't ask for another
    // release.
    if (mode == now) return;
    if (now == 7 && mode == 8) {
        // The mouse buttons that steered the fielder must rise before the
        // holder's panel opens (the button word itself is a pad word, not
        // a mask of mouse buttons).
        m.releasemask = uint32_t(MouseRecord.buttons) & 3u;
        m.buttons = 0;
    }
    if (mode == 7) m.flags &= ~MF_IDLEPULSE;
    // Only the low byte changes; the lock, marker and counters above it are kept, as is the return
    // mode MOUSE_MenuClosed reads from bits 8 to 15.
    m.mode = (m.mode & ~0xFFu) | (uint32_t(mode) & 0xFF);
}

void MOUSE_BatPhaseCheck() {
    const uint8_t phase = st().phase;
    // Phases 0 to 5 and 0x14 end whatever batting mode is set.
    if (phase == 0x14 || phase < 6) MOUSE_SetMode(0);
}

// The batting step. The swing grid and the moves in the box are not drawn
// yet, so in the waiting modes only the zones act; the modes after the hit
// lead to the base-running panel.
void MOUSE_BatTick() {
    MouseStateRecord &m = ms();
    m.shown = m.raw;
    const int32_t r = MOUSE_ProcessZones();
    MOUSE_BatPhaseCheck();
    const uint32_t now = TimerTicks.load(std::memory_order_relaxed);
    switch (MOUSE_Mode()) {
    case 52:
        if (r == 2) MOUSE_SetMode(53);
        break;
    case 54:
        if (!held()) {
            const int32_t hz = TIMERHZ.load(std::memory_order_relaxed);
            // Half a second after the buttons rise: 50 ticks at 100 a second, which is also the
            // rate assumed when none is set.
            m.batdeadline = now + uint32_t(hz > 0 ? hz : 100) / 2;
            MOUSE_SetMode(55);
        }
        break;
    case 55:
        // The signed difference stays right when the tick counter wraps: now 5 against a deadline
        // of 0xFFFFFFFE gives 7.
        if (int32_t(now - m.batdeadline) > 0) {
            MOUSE_SetMode(56);
            MOUSE_PlaceRunPanel();
        }
        break;
    default: break;
    }
}

void MOUSE_ClearBaseTarget() {
    MouseStateRecord &m = ms();
    // Leaves early when no base is targeted, so that a lock made for another purpose isn't
    // released.
    if (!(m.flags & MF_BASETARGET)) return;
    m.flags &= ~(MF_BASETARGET | 0xF0u);
    m.basedeadline = 0;
    MOUSE_Unlock();
}

// Finds the mode that fits the role and the phase of play, for use when the role or the screen has
// changed. A mode already in the role's own range is kept: 50 and up for batting, 1 to 49 for
// fielding. With neither role the mode and the saved input are cleared.
void MOUSE_ResumeMode(int32_t refresh) {
    MouseStateRecord &m = ms();
    const GameStatus &s = st();
    if (refresh) MOUSE_UpdateRole();
    const int32_t mode = MOUSE_Mode();
    if (m.flags & MF_BATS) {
        if (mode >= 50) return;
        if (s.phase == 6) {
            MOUSE_PlaceRunPanel();
            MOUSE_SetMode(51);
        } else if (s.phase == 8 || s.phase == 0x13) {
            // A deadline already one tick past makes the next batting step go straight on from 55
            // to 56 and place the run panel.
            m.batdeadline = TimerTicks.load(std::memory_order_relaxed) - 1;
            MOUSE_SetMode(55);
        } else {
            MOUSE_SetMode(0);
        }
        return;
    }
    if (m.flags & MF_FIELDS) {
        if (mode >= 1 && mode <= 49) return;
        m.panelfirstzone = -1;
        m.mode &= ~MW_HOLDERCHANGED;
        if (s.phase == 6) {
            m.flags &= ~MF_PITCHGRID;
            // Mode 16 needs overlay 5 on screen and a next pitch other than 12; otherwise the step
            // begins at 17.
            MOUSE_SetMode(OVERLAY_IsShown(5) && s.nextpitch != 12 ? 16 : 17);
        } else if (someoneholds()) {
            MOUSE_ResetPointer();
        } else {
            MOUSE_OnLiveBall();
        }
        return;
    }
    MOUSE_SetMode(0);
    m.savedbuttons = 0;
    m.saveddirection = 0x400;
    m.panelfirstzone = -1;
    MOUSE_ClearBaseTarget();
    m.flags &= ~(MF_NEAR | MF_ARRIVED);
}

void MOUSE_OnPitchSelect() {
    if (!hooksact()) return;
    if (MOUSE_Bats()) {
        MOUSE_PlaceRunPanel();
        MOUSE_SetMode(51);
    } else if (MOUSE_Fields()) {
        MOUSE_SetMode(16);
        // Unlocking puts the pointer back at its shown place, so it has to come before the new
        // position is set.
        MOUSE_Unlock();
        const DisplaySizeRecord d = display();
        // One and a half text rows plus 8 scaled pixels: line height 18, toppad 3 and yscale 1
        // give y 44.
        const float y = 1.5f * float(OverlayText.lineheight + 2 * OverlayText.toppad) + 8.0f * OverlayText.yscale;
        MOUSE_SetPointer(d.width / 2, int32_t(y));
    }
}

void MOUSE_OnWindup() {
    if (!hooksact()) return;
    if (MOUSE_Bats()) MOUSE_SetMode(0);
    else if (MOUSE_Fields()) MOUSE_SetMode(25);
}

void MOUSE_OnRelease() {
    if (hooksact() && MOUSE_Bats()) MOUSE_SetMode(52);
}

void MOUSE_OnBallHit() {
    if (hooksact() && MOUSE_Bats()) MOUSE_SetMode(54);
}

void MOUSE_OnLiveBall() {
    if (hooksact() && MOUSE_Fields()) MOUSE_SetMode(7);
}

void MOUSE_ResetPointer() {
    if (!hooksact() || !MOUSE_Fields()) return;
    // Coming from mode 7, this also makes MOUSE_SetMode wait for the buttons that are down to
    // rise.
    MOUSE_SetMode(8);
    MOUSE_Unlock();
}

// Moves each aiming mode on to its follow-up; in other modes the call changes nothing.
void MOUSE_OnThrowChosen() {
    if (!hooksact() || !MOUSE_Fields()) return;
    switch (MOUSE_Mode()) {
    case 22: MOUSE_SetMode(26); break;
    case 9: MOUSE_SetMode(11); break;
    case 10: MOUSE_SetMode(12); break;
    default: break;
    }
}

void MOUSE_CancelThrowAim() {
    if (!hooksact() || !MOUSE_Fields()) return;
    const int32_t mode = MOUSE_Mode();
    // Only the two follow-ups of a throw, 11 and 12, can be called off; 26 stays.
    if (mode != 11 && mode != 12) return;
    MouseStateRecord &m = ms();
    m.savedbuttons = 0;
    m.saveddirection = 0x400;
    // Back to the holder's mode if someone has the ball, else to the live ball's.
    MOUSE_SetMode(someoneholds() ? 8 : 7);
    MOUSE_ClearBaseTarget();
    m.panelfirstzone = -1;
    // A button still held from the cancelled throw must not act in the new mode.
    m.releasemask = 3;
}

void MOUSE_OnBallHolder() {
    if (hooksact()) ms().mode |= MW_HOLDERCHANGED;
}

void MOUSE_MenuOpened() {
    MouseStateRecord &m = ms();
    // Set for a replay too, though the rest of the method is then skipped.
    m.releasemask = 3;
    if (replaying()) return;
    const DisplaySizeRecord d = display();
    m.displaywidth = d.width;
    m.displayheight = d.height;
    // Saved before the pointer is centred for the menu; MOUSE_MenuClosed puts all three back.
    m.pauseraw = m.raw;
    m.pauseshown = m.shown;
    m.pauselock = m.lockcentre;
    MOUSE_ClearOutput();
    MOUSE_SetMarker(0, 1);
    setsettle(1);
    m.menupage = nullptr;
    m.menuitem = -1;
    MOUSE_SetPointer(d.width / 2, d.height / 2);
    m.shown = m.raw;
    if (MouseHooks.pointatselection) MouseHooks.pointatselection(0);
    else MOUSE_PointAtSelection(0);
}

void MOUSE_MenuClosed() {
    MouseStateRecord &m = ms();
    m.releasemask = 3;
    if (replaying()) return;
    // Drops the flag the open menu gave, and must run before MOUSE_ResumeMode, which is told not
    // to refresh the role.
    MOUSE_UpdateRole();
    MOUSE_ClearOutput();
    MOUSE_SetMarker(0, 1);
    m.menupage = nullptr;
    m.target = m.heldzone = m.selectedzone = -1;
    MOUSE_SetPointer(m.pauseraw.x, m.pauseraw.y);
    m.shown = m.pauseshown;
    m.lockcentre = m.pauselock;
    const int32_t mode = MOUSE_Mode();
    // The throw and pickoff panels aren't resumed. The mode stored in bits 8 to 15 takes their
    // place: with 8 stored, mode 9 becomes 8, which MOUSE_ResumeMode then keeps for a fielder.
    if (mode == 9 || mode == 10 || mode == 22) MOUSE_SetMode(int32_t(m.mode >> 8 & 0xFF));
    MOUSE_ResumeMode(0);
}
