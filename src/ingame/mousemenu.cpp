// The mouse in the in-game menus and over a replay. It never changes a
// menu: pointing at an item hands the menu a pick through the mouse
// target, and clicks on the selected item become the button word and
// direction the menu reads from the mouse's controller.
#include "ballgame/gamestate.h"
#include "ingame/devices.h"
#include "ingame/lockstep.h"
#include "ingame/mouse.h"
#include "ingame/overlaytext.h"
#include "ingame/pad.h"
#include "win/mouse.h"

namespace {

MouseStateRecord &ms() { return MouseState; }
// Keeps the low two bits, 1 for the left button and 2 for the right.
uint32_t held() { return uint32_t(MouseRecord.buttons) & 3u; }

uint32_t count(uint32_t mask, uint32_t shift) { return (ms().mode & mask) >> shift; }
// Each count is a four-bit field inside the mode word, so n is cut to 0..15 and the other fields
// stay as they were.
void setcount(uint32_t mask, uint32_t shift, uint32_t n) { ms().mode = (ms().mode & ~mask) | (n & 0xFu) << shift; }

const void *page() { return MouseHooks.menupage ? MouseHooks.menupage() : nullptr; }
int32_t selected() { return MouseHooks.menuselected ? MouseHooks.menuselected() : -1; }
// A missing hook or a negative count gives 0, so the item loops simply do not run.
int32_t items() {
    const int32_t n = MouseHooks.menucount ? MouseHooks.menucount() : 0;
    return n < 0 ? 0 : n;
}
bool enabled(int32_t i) { return MouseHooks.menuitemenabled && MouseHooks.menuitemenabled(i); }
bool selectable(int32_t i) { return MouseHooks.menuitemselectable && MouseHooks.menuitemselectable(i); }
// Without the hook an item counts as kind 1, which click() treats as an action and not as a slider
// or choice.
int32_t kind(int32_t i) { return MouseHooks.menuitemkind ? MouseHooks.menuitemkind(i) : 1; }
// The outputs are zeroed first, so they are defined even without the hook; an empty box returns
// false.
bool layout(int32_t *x, int32_t *y, int32_t *w, int32_t *h) {
    *x = *y = *w = *h = 0;
    if (!MouseHooks.menulayout) return false;
    MouseHooks.menulayout(x, y, w, h);
    return *w > 0 && *h > 0;
}
// The right and bottom edges are excluded, so stacked rows never share a pixel: a row 20 high at
// 100 covers 100 to 119 and the next starts at 120.
bool inside(int32_t x, int32_t y, int32_t w, int32_t h) {
    const MousePoint p = ms().shown;
    return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h;
}
int32_t rowheight() { return OverlayText.lineheight + 2 * OverlayText.toppad; }

bool ownerlocal() {
    const int32_t owner = InputHooks.menuowner ? InputHooks.menuowner() : -1;
    return owner >= 0 && owner < 8 && INPUT_IsLocalController(owner);
}

// A release of 0 leaves the old mask alone, and a nonzero one makes commonstart() suppress those
// buttons until they are let go.
void give(uint32_t buttons, int32_t direction, uint32_t release) {
    ms().buttons = buttons;
    ms().direction = direction;
    if (release) ms().releasemask = release;
    INPUT_NetMarkMouse();
}

// Steps 1-5 shared by the menu and replay ticks; false when the tick ends.
bool commonstart() {
    MouseStateRecord &m = ms();
    m.shown = m.raw;
    const uint32_t holdoff = count(MW_HOLDOFF, MW_HOLDOFFSHIFT);
    // The hold-off returns without clearing the output, so the last buttons and direction stand
    // for the counted ticks.
    if (holdoff > 0) {
        setcount(MW_HOLDOFF, MW_HOLDOFFSHIFT, holdoff - 1);
        return false;
    }
    MOUSE_SetMarker(0, 1);
    const uint32_t settle = count(MW_SETTLE, MW_SETTLESHIFT);
    // A button that has already acted gives nothing more until it is released; the settle count
    // goes on running meanwhile.
    if (held() & m.releasemask) {
        if (settle > 0) setcount(MW_SETTLE, MW_SETTLESHIFT, settle - 1);
        MOUSE_ClearOutput();
        return false;
    }
    m.releasemask = 0;
    if (settle > 0) {
        setcount(MW_SETTLE, MW_SETTLESHIFT, settle - 1);
        MOUSE_ClearOutput();
        return false;
    }
    return true;
}

// Clearing menuitem keeps MOUSE_MenuTick from pulling the pointer back to the old selection while
// the menu moves to the target.
void pick(int32_t item) {
    ms().target = item;
    ms().direction = 0x400;
    ms().menuitem = -1;
    INPUT_NetMarkMouse();
}

// A click on the selected item, by its kind: sub-pages and actions take the
// select and back buttons once; sliders and choices move while held.
void click(int32_t item) {
    MouseStateRecord &m = ms();
    const uint32_t b = held();
    const int32_t k = kind(item);
    // No release mask is set here, so the direction is given again on later ticks while the button
    // stays down. Left wins when both are held.
    if (k == 2 || k == 3) {
        if (b & 1) give(0, 0x300, 0);
        else if (b & 2) give(0, 0x100, 0);
        return;
    }
    if (b & 1) give(0x0800, 0x400, 1);
    else if (b & 2) give(0x0100, 0x400, 2);
    else return;
    m.menuitem = -1;
}

}  // namespace

void MOUSE_ReplayTick() {
    if (!commonstart()) return;
    if (ownerlocal()) MOUSE_ProcessZones();
}

void MOUSE_MenuTick() {
    MouseStateRecord &m = ms();
    if (!commonstart()) return;
    MOUSE_ClearOutput();
    const void *p = page();
    if (m.target != -1) {
        // The pick is kept until the menu has taken it; a pick the page
        // cannot hold is dropped.
        const int32_t s = selected();
        // The target must lie in 0..items()-1; while it is valid and not yet selected, the tick
        // ends here with the output cleared.
        if (!p || s == -1 || s == m.target || m.target < 0 || m.target >= items()) m.target = -1;
        else return;
    }
    const bool editing = MouseHooks.menuediting && MouseHooks.menuediting();
    const bool controllerpage = MouseHooks.controllerpage && MouseHooks.controllerpage();
    if (editing || (!ownerlocal() && !controllerpage)) return;
    if (MOUSE_ProcessZones() != 0 || !p) return;
    // On a new page the remembered item means nothing, so it is dropped and the pointer, if it is
    // over the menu, goes to the selection.
    if (p != m.menupage) {
        m.menuitem = -1;
        m.menupage = p;
        MOUSE_PointAtSelection(0);
    }
    // The selection moved without a pick from the mouse, so the pointer follows it; otherwise the
    // item under the pointer would be picked straight back.
    if (m.menuitem != -1 && m.target == -1 && selected() != m.menuitem) {
        MOUSE_PointAtSelection(0);
        return;
    }
    if (MouseHooks.menureplaypaused && MouseHooks.menureplaypaused()) return;
    int32_t x, y, w, h;
    if (!layout(&x, &y, &w, &h) || !inside(x, y, w, h)) {
        m.menuitem = -1;
        // Off the menu only the right button acts, giving the same word as back on an ordinary
        // item.
        if (held() & 2) give(0x0100, 0x400, 2);
        return;
    }
    const int32_t lh = rowheight();
    int32_t top = y;
    for (int32_t i = 0; i < items(); ++i) {
        // Disabled items take no row. With items 0 and 2 enabled, a top of 100 and rows of 20,
        // item 2 covers 120 to 139. An enabled item that is not selectable keeps its row but
        // ignores the mouse.
        if (!enabled(i)) continue;
        const bool here = inside(x, top, w, lh);
        top += lh;
        if (!here || !selectable(i)) continue;
        if (i == selected()) {
            m.menuitem = i;
            click(i);
        } else {
            pick(i);
        }
        return;
    }
}

// Moves the pointer only when it is already inside the menu box. With send set, the item found
// also becomes the target, or -1 when the pointer is outside.
void MOUSE_PointAtSelection(int32_t send) {
    MouseStateRecord &m = ms();
    int32_t x, y, w, h;
    if (page() && layout(&x, &y, &w, &h) && inside(x, y, w, h)) {
        const int32_t lh = rowheight(), s = selected();
        int32_t k = 0;
        bool found = false;
        for (int32_t i = 0; i < items() && !found; ++i) {
            if (!enabled(i)) continue;
            ++k;
            found = i == s;
        }
        // k counts enabled rows up to and including the selection. With y 100, rows of 20 and k 2,
        // py is 100 + 40 - 10 = 130, the middle of the second row; without a match it is the
        // middle of the first.
        const int32_t px = x + w / 2, py = found ? y + k * lh - lh / 2 : y + lh / 2;
        m.menuitem = found ? s : 0;
        MOUSE_SetPointer(px, py);
        m.shown = m.raw;
    } else {
        m.menuitem = -1;
    }
    if (send) {
        m.target = m.menuitem;
        INPUT_NetMarkMouse();
    }
}
