// Pitching with the mouse: 17 cells drawn over the strike zone in the 3D
// view are the pitch buttons (a click gives the cell's pitch button and its
// aim), and a left-button drag steers the pitch in flight. The fielding
// step runs the zones, then the pitching modes.
#include <cstring>

#include "ballgame/gamestate.h"
#include "cmn/fixmath.h"
#include "grodx/scenecalls.h"
#include "ingame/lockstep.h"
#include "ingame/mouse.h"
#include "ingame/overlay.h"
#include "scene/camera.h"
#include "scene/hud.h"
#include "scene/scene.h"
#include "win/mouse.h"

namespace {

struct Cell {
    int8_t left, top, right, bottom;
    int8_t inner;                // inner corner point: 0 none, 1 (X4, Y4), 2 (X7, Y4), 3 (X4, Y12), 4 (X7, Y12)
    int16_t direction;
    uint16_t button;
    int8_t ring, overlapped, corner;   // overlapped cell and corner kind -1 none
};

// The strike cells first, the ring of ball cells round them, the centre
// last: it aims like the top middle cell.
constexpr Cell Cells[17] = {
    {4, 4, 5, 9, 0, 0x380, 0x0800, 0, -1, -1},   {5, 4, 6, 9, 0, 0x000, 0x0800, 0, -1, -1},
    {6, 4, 7, 9, 0, 0x080, 0x0800, 0, -1, -1},   {4, 9, 5, 10, 0, 0x300, 0x0800, 0, -1, -1},
    {6, 9, 7, 10, 0, 0x100, 0x0800, 0, -1, -1},  {4, 10, 5, 12, 0, 0x280, 0x0800, 0, -1, -1},
    {5, 10, 6, 12, 0, 0x200, 0x0800, 0, -1, -1}, {6, 10, 7, 12, 0, 0x180, 0x0800, 0, -1, -1},
    {0, 0, 1, 8, 1, 0x380, 0x0040, 1, 0, 0},     {1, 0, 2, 4, 0, 0x000, 0x0040, 1, -1, -1},
    {2, 0, 3, 8, 2, 0x080, 0x0040, 1, 2, 1},     {0, 8, 4, 11, 0, 0x300, 0x0040, 1, -1, -1},
    {7, 8, 3, 11, 0, 0x100, 0x0040, 1, -1, -1},  {0, 11, 1, 13, 3, 0x280, 0x0040, 1, 5, 2},
    {1, 12, 2, 13, 0, 0x200, 0x0040, 1, -1, -1}, {2, 11, 3, 13, 4, 0x180, 0x0040, 1, 7, 3},
    {5, 9, 6, 10, 0, 0x000, 0x0800, 0, -1, -1},
};

constexpr uint32_t WHITE = 0xFFFFFFFFu, RINGFILL = 0x80C0C0C0u, UNDERFILL = 0xA0C0C000u;

MouseStateRecord &ms() { return MouseState; }
uint32_t held() { return uint32_t(MouseRecord.buttons) & 3u; }
bool overlabel() { return (ms().flags & MF_OVERLABEL) != 0; }

// The plate's axes turned by 45 degrees into the field's, rounded halves up.
int32_t turn(int32_t w) { return int32_t((int64_t(w) * 0xB504 + 0x8000) >> 16); }

// The fourteen reference points on the screen, clamped into the display,
// with the inner columns spaced evenly.
void gridpoints(int32_t p[14][2]) {
    const int16_t *z = GameArea.status.zone;   // top, bottom, left, right, far, near
    const int32_t ht = z[0], hb = z[1], xl = z[2], xr = z[3], dp = (z[4] + z[5]) / 2;
    const int32_t t = (xr - xl) / 3, u = (ht - hb) / 3;
    const int32_t ref[14][2] = {
        {xl - 10, ht + 10}, {xl + t / 2, ht + 10}, {xr - t / 2, ht + 10}, {xr + 10, ht + 10},
        {xl, ht},           {xl + t, ht},          {xr - t, ht},          {xr, ht},
        {xl - 10, ht - u / 2}, {xl, ht - u},       {xl, hb + u},          {xl - 10, hb + u / 2},
        {xl, hb},           {xl - 10, hb - 10},
    };
    float points[14 * 3];
    for (int32_t i = 0; i < 14; ++i) {
        points[i * 3] = float(turn(ref[i][0] - dp));
        points[i * 3 + 1] = float(ref[i][1]);
        points[i * 3 + 2] = float(turn(ref[i][0] + dp));
    }
    int32_t screen[28];
    float depth[14];
    VIEW_ProjectPoints(14, points, ms().projection, screen, depth);
    std::memcpy(p, screen, sizeof screen);
    MOUSE_ClampPoints(p, 14);
    const int32_t third = (p[7][0] - p[4][0]) / 3;
    p[5][0] = p[4][0] + third;
    p[6][0] = p[7][0] - third;
}

void cellcorners(const Cell &c, const int32_t p[14][2], int32_t out[4][2]) {
    const int32_t l = p[c.left][0], r = p[c.right][0], t = p[c.top][1], b = p[c.bottom][1];
    const int32_t q[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
    std::memcpy(out, q, sizeof q);
}

void innerpoint(const Cell &c, const int32_t p[14][2], int32_t out[2]) {
    out[0] = c.inner == 1 || c.inner == 3 ? p[4][0] : p[7][0];
    out[1] = c.inner <= 2 ? p[4][1] : p[12][1];
}

}  // namespace

int32_t MOUSE_IsAiming() { return MOUSE_Mode() == 17 || MOUSE_Mode() == 18 ? 1 : 0; }

int32_t MOUSE_CanAimPitch() {
    const int32_t mode = MOUSE_Mode();
    return MOUSE_Fields() && !OVERLAY_IsShown(6) && mode != 22 && mode != 25 ? 1 : 0;
}

int32_t MOUSE_Dir8(int32_t a) { return ((a + 0x40) & 0x3FF) & ~0x7F; }

// The L-shaped ring cell: six edges round the outer corner, the quarter
// towards the strike zone left out, and its two arms filled.
void MOUSE_DrawCornerCell(int32_t kind, const int32_t c[5][2], uint32_t line, uint32_t fill) {
    const int32_t x0 = c[0][0], y0 = c[0][1], x2 = c[2][0], y2 = c[2][1], ix = c[4][0], iy = c[4][1];
    int32_t v[6][2];
    int32_t arms[2][4];   // x, y, w, h
    switch (kind) {
    case 0: {
        const int32_t q[6][2] = {{x0, y0}, {x2, y0}, {x2, iy}, {ix, iy}, {ix, y2}, {x0, y2}};
        std::memcpy(v, q, sizeof q);
        const int32_t a[2][4] = {{x0, y0, x2 - x0 - 1, iy - y0 - 1}, {x0, iy - 1, ix - x0 - 1, y2 - iy + 1}};
        std::memcpy(arms, a, sizeof a);
        break;
    }
    case 1: {
        const int32_t q[6][2] = {{x0, y0}, {x2, y0}, {x2, y2}, {ix, y2}, {ix, iy}, {x0, iy}};
        std::memcpy(v, q, sizeof q);
        const int32_t a[2][4] = {{x0, y0, x2 - x0 - 1, iy - y0 - 1}, {ix, iy - 1, x2 - ix - 1, y2 - iy + 1}};
        std::memcpy(arms, a, sizeof a);
        break;
    }
    case 2: {
        const int32_t q[6][2] = {{x0, y0}, {ix, y0}, {ix, iy}, {x2, iy}, {x2, y2}, {x0, y2}};
        std::memcpy(v, q, sizeof q);
        const int32_t a[2][4] = {{x0, y0, ix - x0 - 1, iy - y0}, {x0, iy, x2 - x0 - 1, y2 - iy - 1}};
        std::memcpy(arms, a, sizeof a);
        break;
    }
    default: {
        const int32_t q[6][2] = {{ix, y0}, {x2, y0}, {x2, y2}, {x0, y2}, {x0, iy}, {ix, iy}};
        std::memcpy(v, q, sizeof q);
        const int32_t a[2][4] = {{ix, y0, x2 - ix - 1, iy - y0}, {x0, iy, x2 - x0 - 1, y2 - iy - 1}};
        std::memcpy(arms, a, sizeof a);
        break;
    }
    }
    for (int32_t i = 0; i < 6; ++i) {
        const int32_t *a = v[i], *b = v[(i + 1) % 6];
        // The closing edge runs one pixel past the start, so the corner shuts.
        HUD_Line(a[0], a[1], b[0], i == 5 ? b[1] - 1 : b[1], line);
    }
    if (fill)
        for (const auto &a : arms)
            if (a[2] > 0 && a[3] > 0) HUD_FillRect(a[0], a[1], a[2], a[3], fill);
    OVERLAY_MarkRect(x0 - 1, y0 - 1, x2 - x0 + 2, y2 - y0 + 2);
}

namespace {

void drawcell(int32_t k, const Cell *cell, const int32_t corners[4][2], const int32_t inner[2]) {
    const bool under = MOUSE_InZone(k) && !(cell->overlapped >= 0 && MOUSE_InZone(cell->overlapped));
    const uint32_t fill = under ? UNDERFILL : cell->ring ? RINGFILL : 0;
    if (cell->corner >= 0) {
        int32_t five[5][2];
        std::memcpy(five, corners, sizeof(int32_t[4][2]));
        five[4][0] = inner[0];
        five[4][1] = inner[1];
        MOUSE_DrawCornerCell(cell->corner, five, WHITE, fill);
    } else if (fill) {
        MOUSE_DrawBox(corners, WHITE, fill);
    } else {
        MOUSE_DrawOutline(corners, WHITE);
    }
}

}  // namespace

void MOUSE_DrawPitchGrid() {
    MouseStateRecord &m = ms();
    if (GameArea.status.replayviewing || CAMERA_IsRequested() || !(m.mode & MW_CAMERAS)) return;
    int32_t p[14][2];
    gridpoints(p);
    for (int32_t k = 0; k < 17; ++k) {
        const Cell &c = Cells[k];
        int32_t corners[4][2], inner[2] = {0, 0};
        cellcorners(c, p, corners);
        if (c.corner >= 0) innerpoint(c, p, inner);
        MOUSE_AddQuadZone(c.button, c.direction, corners, 1, MZ_PRESS | MZ_NOHIGHLIGHT);
        drawcell(k, &c, corners, inner);
    }
    m.strike = {p[4][0], p[7][0], p[4][1], p[12][1]};
    m.grid = {p[0][0], p[3][0], p[0][1], p[13][1]};
    m.flags |= MF_PITCHGRID;
}

// The pitching corrections of the fielding step: the pitch in flight is
// steered, and the pitch selection panel brings the mouse back to it.
void MOUSE_PitchPhaseMode() {
    MouseStateRecord &m = ms();
    const int32_t mode = MOUSE_Mode();
    if (GameArea.status.phase == 8 && mode != 21) {
        MOUSE_SetMode(21);
        m.steerstart = m.shown;
    }
    if (OVERLAY_IsShown(5) && MOUSE_Mode() != 22 && MOUSE_Mode() != 16) {
        MOUSE_SetMode(16);
        MOUSE_Unlock();
    }
}

void MOUSE_PitchTick(int32_t zones) {
    MouseStateRecord &m = ms();
    switch (MOUSE_Mode()) {
    case 16:
        m.flags &= ~MF_PITCHGRID;
        if (!OVERLAY_IsShown(5) && GameArea.status.nextpitch != 12) MOUSE_SetMode(17);
        break;
    case 17:
        if (!overlabel() && !(held() & 1) && (m.flags & MF_PITCHGRID)) {
            MOUSE_SetPointer((m.strike.xmin + m.strike.xmax) / 2, (m.strike.ymin + m.strike.ymax) / 2);
            MOUSE_SetMode(18);
        }
        break;
    case 21:
        m.buttons = 0;
        m.direction = 0x400;
        if (held() & 1) {
            const int32_t dx = m.shown.x - m.steerstart.x, dy = m.shown.y - m.steerstart.y;
            if (dx < -2 || dx > 2 || dy < -2 || dy > 2) m.direction = MOUSE_Dir8(diratan2(dy, dx) + 0x100);
            INPUT_NetMarkMouse();
        }
        break;
    case 22:
        MOUSE_Unlock();
        m.savedbuttons = m.buttons;
        m.saveddirection = m.direction;
        INPUT_NetMarkMouse();
        break;
    case 23:
        m.buttons = 0x0040;
        MOUSE_SetMode(24);
        INPUT_NetMarkMouse();
        break;
    case 24:
        m.buttons = 0;
        m.direction = 0x400;
        MOUSE_SetMode(16);
        INPUT_NetMarkMouse();
        break;
    case 25: MOUSE_SetMode(0); break;
    case 26:
        if (GAME_Actor(GameArea.roles.holder)) {
            m.buttons = m.savedbuttons;
            m.direction = m.saveddirection;
            INPUT_NetMarkMouse();
        } else {
            MOUSE_SetMode(0);
        }
        break;
    default: break;
    }
    (void)zones;
}
