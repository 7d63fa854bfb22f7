/*
 * Keeps a list of screen areas and turns the pointer and the held buttons into the button word and
 * direction in MouseState. Callers add zones, MOUSE_ProcessZones tests them in list order and
 * either gives a zone's output or runs its callback, and MOUSE_ClearZones empties the list for
 * refilling. What must outlast a refill (heldzone, selectedzone) is kept as a zone id, because an
 * index holds only until the list changes. The drawing half outlines or fills boxes, with pixel
 * corrections chosen by SceneDevice.kind.
 */
#include <cstring>

#include "ballgame/gamestate.h"
#include "grodx/scenecalls.h"
#include "ingame/lockstep.h"
#include "ingame/mouse.h"
#include "scene/hud.h"
#include "scene/scene.h"
#include "win/mouse.h"

namespace {

MouseStateRecord &ms() { return MouseState; }

bool valid(int32_t i) { return i >= 0 && i < ms().zonecount; }

bool fullscreen(int32_t w, int32_t h) {
    const DisplaySizeRecord d = DisplaySize();
    return w == d.width && h == d.height;
}

// Full-screen zones stay at the end of the list, so anything smaller drawn
// over them is tested first. A full list refuses the zone.
int32_t place(const MouseZone &z) {
    MouseStateRecord &m = ms();
    // The count is checked on both sides before it is used as an index; callers get -1 and the
    // setters ignore it.
    if (m.zonecount >= MOUSE_ZONES || m.zonecount < 0) return -1;
    int32_t at = m.zonecount;
    // With a small zone A and a full-screen zone F in the list, a new small B goes to index 1 and
    // F moves to 2. An index returned earlier for F then names B, so set a zone's id or callback
    // right after adding it. A quad (kind 1) counts as small whatever its size.
    if (!fullscreen(z.width, z.height) || z.kind == 1)
        while (at > 0 && fullscreen(m.zones[at - 1].width, m.zones[at - 1].height) && m.zones[at - 1].kind == 0)
            --at;
    memmove(&m.zones[at + 1], &m.zones[at], sizeof(MouseZone) * size_t(m.zonecount - at));
    m.zones[at] = z;
    ++m.zonecount;
    return at;
}

MouseZone blank(uint32_t buttons, int32_t direction, uint32_t trigger, uint32_t flags) {
    MouseZone z{};
    // The same -1 marks no held or selected zone, so a zone without an id cannot be held over to
    // the next call.
    z.id = -1;
    z.buttons = buttons;
    z.direction = direction;
    z.trigger = trigger;
    z.flags = flags;
    z.state = 1;
    return z;
}

bool inside(const MouseZone &z) {
    const MousePoint p = ms().shown;
    return p.x >= z.x && p.x < z.x + z.width && p.y >= z.y && p.y < z.y + z.height;
}

uint32_t heldbuttons() { return uint32_t(MouseRecord.buttons) & 3u; }

void setholdoff(uint32_t n) {
    MouseState.mode = (MouseState.mode & ~MW_HOLDOFF) | (n & 0xFu) << MW_HOLDOFFSHIFT;
}

// The hold-off is the number of following ticks that commonstart() in the menu code skips, leaving
// this output standing.
void give(const MouseZone &z, uint32_t holdoff) {
    MouseState.buttons = z.buttons;
    MouseState.direction = z.direction;
    setholdoff(holdoff);
    INPUT_NetMarkMouse();
}

void corners(const MouseZone &z, int32_t out[4][2]) {
    if (z.kind == 1) {
        memcpy(out, z.corners, sizeof z.corners);
        return;
    }
    const int32_t x1 = z.x + z.width, y1 = z.y + z.height;
    const int32_t c[4][2] = {{z.x, z.y}, {x1, z.y}, {x1, y1}, {z.x, y1}};
    memcpy(out, c, sizeof c);
}

// Marks more than the box, since the lines can run past its corners: for x from 10 to 20 it starts
// at 9 and is 15 wide.
void markbox(const int32_t p[4][2]) {
    OVERLAY_MarkRect(p[0][0] - 1, p[0][1] - 1, p[1][0] - p[0][0] + 5, p[2][1] - p[0][1] + 5);
}

// The four sides; the drivers differ in which end pixel a line covers, so
// the corrections keep the outline closed on each of them.
void outline(const int32_t p[4][2], uint32_t colour, bool box) {
    const int32_t kind = SceneDevice.kind;
    if (kind == 2) {
        HUD_FrameRect(p[0][0], p[0][1] - 1, p[2][0], p[2][1], colour, 1);
        return;
    }
    const bool plain = kind == 1 || kind == 3;
    HUD_Line(p[0][0], p[0][1], p[1][0], p[1][1], colour);
    HUD_Line(p[1][0], p[1][1], p[2][0], plain ? p[2][1] : p[2][1] + 1, colour);
    HUD_Line(p[2][0], p[2][1], p[3][0], p[3][1], colour);
    // Outside kind 2, the closing side ends one pixel above the first corner, except for a box on
    // a kind that is not plain, where it ends on the corner.
    HUD_Line(p[3][0], p[3][1], p[0][0], box && !plain ? p[0][1] : p[0][1] - 1, colour);
}

}  // namespace

int32_t MOUSE_AddZone(uint32_t buttons, int32_t direction, int32_t x, int32_t y, int32_t width, int32_t height,
                      uint32_t trigger, uint32_t flags) {
    MouseZone z = blank(buttons, direction, trigger, flags);
    z.x = x;
    z.y = y;
    z.width = width;
    z.height = height;
    return place(z);
}

int32_t MOUSE_AddQuadZone(uint32_t buttons, int32_t direction, const int32_t c[4][2], uint32_t trigger,
                          uint32_t flags) {
    MouseZone z = blank(buttons, direction, trigger, flags);
    z.kind = 1;
    memcpy(z.corners, c, sizeof z.corners);
    // The hit test uses an upright rectangle taken from the first three corners, while the
    // highlight follows the stored corners. Corners (100,50), (140,50), (140,90) give 40 by 40 at
    // (100,50). The order must be top left, top right, bottom right, bottom left, as a negative
    // size is never hit.
    z.x = c[0][0];
    z.y = c[0][1];
    z.width = c[1][0] - c[0][0];
    z.height = c[2][1] - c[1][1];
    return place(z);
}

// An index outside the list, such as the -1 of a refused zone, counts as not inside.
int32_t MOUSE_InZone(int32_t i) { return valid(i) && inside(ms().zones[i]) ? 1 : 0; }

void MOUSE_ZoneCentre(int32_t i, int32_t *x, int32_t *y) {
    *x = *y = 0;
    if (!valid(i)) return;
    const MouseZone &z = ms().zones[i];
    *x = z.x + z.width / 2;
    *y = z.y + z.height / 2;
}

// Every setter checks its index: a stale index from an earlier frame must
// not write past the list.
void MOUSE_SetZoneId(int32_t i, int32_t id) {
    if (valid(i)) ms().zones[i].id = id;
}
void MOUSE_SetZoneCallback(int32_t i, MouseZoneCallback callback) {
    if (valid(i)) ms().zones[i].callback = callback;
}
void MOUSE_SetZoneWord(int32_t i, int32_t value) {
    if (valid(i)) ms().zones[i].word = value;
}
void MOUSE_EnableZone(int32_t i) {
    if (valid(i)) ms().zones[i].state |= 1;
}
void MOUSE_DisableZone(int32_t i) {
    // Bit 0 of state is what MOUSE_DrawZoneHighlight tests before it outlines a zone.
    if (valid(i)) ms().zones[i].state &= uint8_t(~1u);
}

void MOUSE_ClearZones() { ms().zonecount = 0; }

// Takes left clicks that no smaller zone has used; a demo gets no such zone.
void MOUSE_AddClickZone() {
    if (GameArea.status.demo) return;
    const DisplaySizeRecord d = DisplaySize();
    MOUSE_AddZone(0x0800, 0x400, 0, 0, d.width, d.height, 1, MZ_PRESS);
}

void MOUSE_AddRightClickZone() {
    if (GameArea.status.demo) return;
    const DisplaySizeRecord d = DisplaySize();
    MOUSE_AddZone(0x0100, 0x400, 0, 0, d.width, d.height, 2, MZ_PRESS);
}

// Returns 2 when a zone acted, 1 when the pointer is over a zone or a callback claimed it, and 0
// otherwise. Callers such as MOUSE_MenuTick go on with their own handling only on 0.
int32_t MOUSE_ProcessZones() {
    MouseStateRecord &m = ms();
    const uint32_t held = heldbuttons();
    if (m.zonecount < 0 || m.zonecount > MOUSE_ZONES) m.zonecount = 0;
    setholdoff(0);
    if (m.heldzone != -1) {
        int32_t found = -1;
        for (int32_t i = 0; i < m.zonecount && found < 0; ++i)
            if (m.zones[i].id == m.heldzone) found = i;
        // The held zone repeats its output while any of its trigger buttons is down. Letting go
        // inside it ends the hold but keeps the selection; leaving it, or its id vanishing from
        // the list, drops both.
        if (found >= 0 && inside(m.zones[found])) {
            const MouseZone &z = m.zones[found];
            if (held & z.trigger) {
                give(z, 1);
                return 2;
            }
            m.heldzone = -1;
        } else {
            m.heldzone = m.selectedzone = -1;
        }
    } else {
        if (held & m.releasemask) return 0;
        m.releasemask = 0;
    }
    // Over the label no zone is tested: a left click gives its own button word once and must be
    // released before it counts again.
    if (m.flags & MF_OVERLABEL) {
        if (held & 1) {
            m.buttons = 0x0080;
            m.direction = 0x400;
            setholdoff(1);
            m.releasemask = 1;
            INPUT_NetMarkMouse();
        } else {
            m.buttons = 0;
            m.direction = 0x400;
        }
        return 0;
    }
    bool over = false;
    for (int32_t i = 0; i < m.zonecount; ++i) {
        MouseZone &z = m.zones[i];
        if (!inside(z)) continue;
        over = true;
        // The action may empty or refill the list: what the rules read after
        // it is taken first.
        const uint32_t flags = z.flags, trigger = z.trigger;
        const int32_t id = z.id;
        if (flags & MZ_PRESS) {
            // A press zone needs all of its trigger buttons down: trigger 3 with only the left
            // held gives 1, not 3, and the search goes on to the zones behind.
            if ((held & trigger) != trigger) continue;
            if (z.trigger == 3) {
                m.releasemask = 3;
                m.heldzone = z.id;
            }
            if (z.buttons == MOUSE_CLOSE) {
                m.zonecount = 0;
                // The second byte of the mode word holds the mode to go to when a zone closes the
                // list.
                MOUSE_SetMode(int32_t(m.mode >> 8 & 0xFF));
                m.direction = 0x400;
            } else if (z.buttons == MOUSE_CANCEL) {
                m.direction = 0x400;
                m.selectedzone = -1;
                m.releasemask = z.trigger;
                m.zonecount = 0;
                m.heldzone = z.id;
            } else if (z.callback) {
                z.callback(&z, 1, 1);
            } else {
                give(z, 1);
            }
            if (flags & MZ_HOLD) {
                m.releasemask = trigger;
                m.heldzone = id;
                // Pressing the selected zone again deselects it.
                m.selectedzone = m.selectedzone == id ? -1 : id;
            }
            if (flags & MZ_CLEARSELECT) m.selectedzone = -1;
            return 2;
        }
        // A zone without MZ_PRESS acts when none of its trigger buttons is down, so it fires under
        // a resting pointer; a held button makes it wait for the release.
        if (held & trigger) continue;
        if (z.buttons == MOUSE_CLOSE) {
            m.zonecount = 0;
            MOUSE_SetMode(int32_t(m.mode >> 8 & 0xFF));
            m.direction = 0x400;
        } else if (z.callback) {
            z.callback(&z, 1, 2);
        } else {
            give(z, 2);
            const int32_t mode = int32_t(m.mode & 0xFF);
            if (mode == 9 || mode == 10) {
                m.savedbuttons = z.buttons;
                m.saveddirection = z.direction;
            }
        }
        m.heldzone = m.selectedzone = -1;
        return 2;
    }
    for (int32_t i = 0; i < m.zonecount; ++i) {
        MouseZone &z = m.zones[i];
        // Nothing was triggered, so callbacks are now asked with both arguments 0; a nonzero
        // answer ends the call and leaves the output as it is.
        if (inside(z) && z.callback && z.callback(&z, 0, 0)) return 1;
    }
    // While the selected zone is still listed its output stands; otherwise the output goes back to
    // no buttons and direction 0x400.
    if (m.selectedzone != -1)
        for (int32_t i = 0; i < m.zonecount; ++i)
            if (m.zones[i].id == m.selectedzone) return over ? 1 : 0;
    m.buttons = 0;
    m.direction = 0x400;
    return over ? 1 : 0;
}

void MOUSE_DrawZoneHighlight() {
    const MouseStateRecord &m = ms();
    const DisplaySizeRecord d = DisplaySize();
    for (int32_t i = 0; i < m.zonecount && i < MOUSE_ZONES; ++i) {
        const MouseZone &z = m.zones[i];
        if (!(z.state & 1) || (z.flags & MZ_NOHIGHLIGHT) || !inside(z)) continue;
        // Zones spanning the full width or height are passed over, so a smaller one further on can
        // still be outlined. Only the first match is drawn.
        if (z.width == d.width || z.height == d.height) continue;
        int32_t p[4][2];
        corners(z, p);
        if (MOUSE_ClampPoints(p, 4)) MOUSE_DrawOutline(p, MOUSE_HIGHLIGHT);
        return;
    }
}

void MOUSE_DrawOutline(const int32_t p[4][2], uint32_t colour) {
    outline(p, colour, false);
    markbox(p);
}

void MOUSE_DrawBox(const int32_t p[4][2], uint32_t line, uint32_t fill) {
    outline(p, line, true);
    const int32_t kind = SceneDevice.kind;
    const int32_t w = p[2][0] - p[0][0], h = p[2][1] - p[0][1];
    // The fill is fitted to the edge pixels the outline covers on each kind. For a box 10 wide at
    // x 0, kinds 1 and 3 fill 9 from 0, kind 2 fills 8 from 1 and the others 9 from 1.
    if (kind == 1 || kind == 3) HUD_FillRect(p[0][0], p[0][1], w - 1, h - 1, fill);
    else if (kind == 2) HUD_FillRect(p[0][0] + 1, p[0][1], w - 2, h - 1, fill);
    else HUD_FillRect(p[0][0] + 1, p[0][1] + 1, w - 1, h - 1, fill);
    markbox(p);
}

// Returns 0 when all points end up on one pixel, as for a box wholly past a corner: on 640 by 480,
// (700,500) and (720,520) both become (639,479). The caller can then skip drawing.
int32_t MOUSE_ClampPoints(int32_t (*p)[2], int32_t n) {
    const DisplaySizeRecord d = DisplaySize();
    bool differ = false;
    for (int32_t i = 0; i < n; ++i) {
        p[i][0] = p[i][0] < 0 ? 0 : p[i][0] > d.width - 1 ? d.width - 1 : p[i][0];
        p[i][1] = p[i][1] < 0 ? 0 : p[i][1] > d.height - 1 ? d.height - 1 : p[i][1];
        if (i > 0 && (p[i][0] != p[0][0] || p[i][1] != p[0][1])) differ = true;
    }
    return differ ? 1 : 0;
}
