/*
 * Turns device bits and the mouse into one key and at most one click per frame, and those into
 * focus, button looks and handler calls. FE_PollKeys fills FeInputState; FE_PollInput then takes
 * the click, hit-tests from FeFocus.inputroot and the overlay roots, moves the focus and returns
 * an event code; FE_Dispatch acts on that code through the focused element's handlers. The steps
 * share FeInputState and FeFocus, and FE_PollInput marks a clicked element with FEF_ACTIVATED for
 * FE_Dispatch and the queries to read, so the three belong in this order within a frame.
 */
#include "frontend/input.h"

#include <atomic>
#include <cstring>

#include "cmn/ticks.h"
#include "frontend/buttons.h"
#include "frontend/draw.h"
#include "frontend/elemops.h"
#include "frontend/page.h"
#include "frontend/pointer.h"
#include "frontend/screen.h"
#include "frontend/textentry.h"
#include "ingame/devices.h"
#include "ingame/lockstep.h"
#include "ingame/replay.h"
#include "win/keyboard.h"
#include "win/mainwin.h"
#include "win/mouse.h"

FeInputRecord FeInputState;
FeElement *FeOverlayRoots[FE_OVERLAYROOTS];
int32_t FeQuitPopupEnabled = 1;
int32_t (*FeWindowActive)() = nullptr;

namespace {

// The key code's own repeat (FE_PollKeys step 4).
int32_t KeyDelay, KeyRate;
uint32_t LastRaw;   // the raw bits of the previous frame

// A left press seen by the window thread since the last poll: a press and
// release between two frames still counts.
std::atomic<int32_t> PressLatched{0};
int32_t latchpress(int32_t buttons) {
    if (buttons & 1)
        PressLatched.store(1);
    return 0;
}

constexpr uint32_t MOVEKEYS = 0x9f0;

uint32_t now() { return TimerTicks.load(std::memory_order_relaxed); }

bool isbutton(const FeElement *e) { return e && (e->type == FE_BUTTON || e->type == FE_TEXTBUTTON); }
bool isslider(const FeElement *e) { return e && (e->type == FE_HSLIDER || e->type == FE_VSLIDER); }
bool shown(const FeElement *e) { return e && (e->flags & FEF_SHOWN); }
// The left and top edges count and the right and bottom ones do not, so touching elements share no
// pixel: x = 10 and w = 5 accept 10 to 14.
bool inside(const FeElement *e, int32_t x, int32_t y) {
    return x >= e->x && x < e->x + e->w && y >= e->y && y < e->y + e->h;
}
bool strictlyinside(const FeElement *e, int32_t x, int32_t y) {
    return e && FE_PointInRect(x, y, e->x, e->y, e->w, e->h);
}
bool pressedradio(const FeElement *e) { return e->area.button.radio && e->value == FE_PRESSED; }

// A BU's look child at position n, or null.
FeElement *childat(FeElement *e, int32_t n) {
    FeElement *c = e ? e->child : nullptr;
    while (c && n-- > 0)
        c = c->next;
    return c;
}

// Pressed as the queries see it: a BU whose pressed look is shown, or a TB in state 1.
bool showspressed(FeElement *e) {
    if (!e)
        return false;
    if (e->type == FE_BUTTON) {
        FeElement *p = childat(e, 1);
        return p && (p->flags & FEF_SHOWN) && e->value >= 0;
    }
    return e->type == FE_TEXTBUTTON && e->value == FE_PRESSED;
}

void movefocus(FeElement *e) {
    FeFocus.prevfocus = FeFocus.focus;
    FeFocus.prevsubfocus = FeFocus.subfocus;
    FeFocus.focus = FeFocus.subfocus = e;
    FeFocus.changed = 1;
}

// The first shown, selectable part of a slider containing the point, in tree
// order; at most 100 elements are looked at.
FeElement *sliderpart(FeElement *slider, int32_t x, int32_t y) {
    FeElement *stack[100];
    int32_t depth = 0, looked = 0;
    if (slider->child)
        stack[depth++] = slider->child;
    while (depth && looked < 100) {
        FeElement *e = stack[--depth];
        ++looked;
        if ((e->flags & FEF_SHOWN) && (e->flags & FEF_SELECTABLE) && inside(e, x, y))
            return e;
        // The sibling is pushed before the child, so the child comes off the stack first and a
        // whole subtree is finished before the next sibling.
        if (e->next && depth < 100)
            stack[depth++] = e->next;
        if (e->child && depth < 100)
            stack[depth++] = e->child;
    }
    return nullptr;
}

FeElement *named(FeElement *root, const char *name) { return FE_FindByName(root, name); }

void restelem(FeElement *e) {
    if (isbutton(e) && shown(e) && !pressedradio(e) && e->value != FE_DISABLED)
        FE_SetButtonStateElem(e, FE_NORMAL, 0);
}

}  // namespace

int32_t FE_WindowActive() {
    if (FeWindowActive)
        return FeWindowActive();
    // Without a main window (tools, tests) nothing pauses.
    return !getmainwindow() || WinDisplay.active.load() ? 1 : 0;
}

// ---- the input record ----

void FE_InitInput(FeInputRecord *s) {
    *s = {};
    s->mousepresent = initmouse();
    setinputhandler(INPUT_BUTTONPRESS, latchpress);
    PressLatched = 0;
    clearkeys();
    s->pointerx = s->previousx = 160;
    s->pointery = s->previousy = 120;
    s->clickx = s->clicky = -1;
    s->keycontroller = -1;
    s->enabled = 1;
    KeyDelay = KeyRate = 0;
    LastRaw = 0;
}

void FE_ResetInputTiming(FeInputRecord *s) {
    s->frameticks = s->totalticks = 0;
    s->lastticks = now();
    s->key = 0;
    flushkeys();
}

void FE_SetKey(FeInputRecord *s, uint32_t key) { s->key = key; }
uint32_t FE_GetKey(const FeInputRecord *s) { return s->key; }

// Two keys down together give no key: 0x30 & 0x2f is 0x20, so 0x30 yields 0, while 0x20 & 0x1f is
// 0 and 0x20 is returned.
uint32_t FE_OneHot(uint32_t raw) { return raw && raw <= 0x2000 && (raw & (raw - 1)) == 0 ? raw : 0; }

uint32_t FE_ReadController(FeInputRecord *s, int32_t c) {
    if (c < 0 || c >= FE_CONTROLLERS)
        return 0;
    FeControllerKeys &k = s->controllers[c];
    uint32_t raw = INPUT_ReadDeviceBits(c, 0);
    uint32_t one = FE_OneHot(raw);
    k.current = one;
    k.repeating &= one;
    uint32_t fresh = (one & k.held) ? 0 : one;
    if (fresh) {
        if (fresh & k.repeatmask) {
            k.countdown = 15;
            k.repeating = fresh;
        } else {
            k.repeating = 0;
        }
    } else if (k.repeating) {
        k.countdown -= int32_t(s->frameticks);
        // The overshoot carries into the next interval: with 4 ticks a frame the countdown runs
        // 15, 11, 7, 3, -1, the key is reported and 9 is added to give 8.
        if (k.countdown <= 0) {
            fresh = k.repeating;
            k.countdown += 9;
        }
    }
    k.newkey = fresh;
    // Keys no longer seen leave held and so count as new later. Since a pair reads as 0, adding
    // and then releasing a second key makes the first one report again.
    k.held = (k.held & one) | fresh;
    return raw;
}

void FE_PollKeys(FeInputRecord *s) {
    s->previouskeys = LastRaw;
    uint32_t previousraw = LastRaw;
    s->key = 0;
    s->keycontroller = -1;
    uint32_t raw = 0;
    // Every controller is read even after a key is found, as each keeps its own repeat state; the
    // first with bits set supplies the frame's key.
    for (int32_t c = 0; c < FE_CONTROLLERS; ++c) {
        uint32_t r = FE_ReadController(s, c);
        if (r && !raw) {
            raw = r;
            s->keycontroller = c;
        }
    }
    readmouse();
    s->previousx = s->pointerx;
    s->previousy = s->pointery;
    s->pointerx = MouseRecord.x;
    s->pointery = MouseRecord.y;

    // Clicks: a press is seen in one frame and becomes a click in the next,
    // so a press and release within one frame still gives one click.
    int32_t buttons = MouseRecord.buttons;
    // A latched press waits while the last one is still being handled.
    bool latched = !s->buttondown && PressLatched.exchange(0) != 0;
    // Frame 1 sets buttondown; frame 2 makes the click, at the pointer position of that frame;
    // frame 3 withdraws it if it was not taken, and buttondown falls once no button is down. A
    // press held longer passes through once because presstaken stays set.
    if (((buttons & 1) || latched) && !s->buttondown) {
        PressLatched.store(0);
        s->buttondown = 1;
        s->presstaken = 0;
    } else if (s->buttondown && !s->presstaken) {
        s->clickpending = 1;
        s->clickx = s->pointerx;
        s->clicky = s->pointery;
        s->repeatdeadline = now() + 15;
        s->presstaken = 1;
    } else if (buttons) {
        // The signed difference stays right when the tick counter wraps: deadline 0xfffffffe and
        // time 5 give 7. Clearing buttondown makes the next poll treat the held button as a new
        // press, which produces the repeated click.
        if ((buttons & 1) && int32_t(now() - s->repeatdeadline) > 0 && s->holdrepeat) {
            s->buttondown = 0;
            s->clickpending = 0;
        } else {
            s->clickpending = 0;
        }
    } else {
        s->buttondown = 0;
        s->clickpending = 0;
    }

    // The key code: movement and action keys report once when they go
    // down; the others repeat after a delay.
    if ((raw & MOVEKEYS) || raw == 0)
        KeyDelay = 0;
    // Movement keys need a frame with none of them down before one reports again, so changing
    // directly from one to another reports nothing. Setting KeyRate to 7 lets a following key of
    // the other kind report at once.
    if (raw & MOVEKEYS) {
        if (!(previousraw & MOVEKEYS))
            s->key = FE_OneHot(raw);
        KeyRate = 7;
    } else if (raw) {
        // A first press reports at once. Held on with 4 ticks a frame, KeyDelay takes four polls
        // to pass 15 and KeyRate two to pass 6, so the key comes again on the seventh poll after
        // the press; from then on KeyDelay stays past its limit and every third poll gives it.
        if (KeyRate > 6 || previousraw == 0) {
            s->key = FE_OneHot(raw);
            KeyRate = 0;
        } else if (KeyDelay <= 15) {
            KeyDelay += int32_t(s->frameticks);
        } else {
            KeyRate += int32_t(s->frameticks);
        }
    }
    LastRaw = raw;
    if (s->enabled) {
        // While enabled is set, a key equal to the raw bits of the previous frame is dropped here,
        // so the repeat of a key held unchanged comes through only when enabled is 0.
        if (s->previouskeys == s->key && s->key)
            s->key = 0;
        else
            s->previouskeys = s->key;
    }

    uint32_t t = now();
    s->frameticks = t - s->lastticks;
    s->lastticks = t;
    s->totalticks += s->frameticks;
}

int32_t FE_KeyController() {
    int32_t c = FeInputState.keycontroller;
    return FeInputState.key && c >= 0 && c < FE_CONTROLLERS ? c : -1;
}

// ---- roots and focus ----

void FE_SetInputRootElem(FeElement *e) {
    if (e)
        FeFocus.inputroot = e;
}
void FE_SetInputRoot(int32_t row) { FE_SetInputRootElem(FE_FindByIndex(FePage.root, row)); }
void FE_SetInputRootByName(const char *name) { FE_SetInputRootElem(named(FePage.root, name)); }
FeElement *FE_GetInputRoot() { return FeFocus.inputroot; }
const char *FE_InputRootName() { return FeFocus.inputroot ? FeFocus.inputroot->name : ""; }
void FE_ResetInputRoot() { FeFocus.inputroot = FePage.root; }

void FE_AddOverlayRootElem(FeElement *e) {
    if (!e)
        return;
    for (FeElement *&slot : FeOverlayRoots)
        if (!slot) {
            slot = e;
            return;
        }
}
void FE_AddOverlayRoot(int32_t row) { FE_AddOverlayRootElem(FE_FindByIndex(FePage.root, row)); }
void FE_ClearOverlayRoots() {
    for (FeElement *&slot : FeOverlayRoots)
        slot = nullptr;
}

void FE_SetFocusElem(FeElement *e) {
    // Setting the same focus again leaves the history, subfocus and changed alone, but the help
    // and the hold-repeat setting are refreshed. Null removes the focus.
    if (e != FeFocus.focus)
        movefocus(e);
    FE_UpdateHelp(e);
    FeInputState.holdrepeat = e ? e->holdrepeat : 0;
}
void FE_SetFocus(int32_t row) {
    if (FeElement *e = FE_Elem(row))
        FE_SetFocusElem(e);
}
void FE_SetFocusByName(const char *name) {
    if (FeElement *e = named(FePage.root, name))
        FE_SetFocusElem(e);
}

FeElement *FE_HitTest(FeElement *e, int32_t x, int32_t y, int32_t *code, int32_t focusing, int32_t siblings,
                      int32_t *pressed) {
    *code = 0;
    // Iterative along siblings, recursive into children only.
    while (e) {
        if (isbutton(e) && e->area.button.radio && e->value == FE_PRESSED && !(e->area.button.radio & 2)) {
            e = e->next;   // the chosen radio member cannot be hit; its sibling is tried whatever
            continue;
        }
        if (!(e->flags & FEF_SHOWN)) {
            if (!siblings)
                return nullptr;
            e = e->next;
            continue;
        }
        // An element is tried before its children, so a selectable parent hides what lies inside
        // it. With focusing 0 the hit is returned without moving the focus or setting a code.
        if ((e->flags & FEF_SELECTABLE) && inside(e, x, y)) {
            if (!focusing)
                return e;
            FE_SetFocusElem(e);
            if (isslider(e)) {
                FeElement *part = sliderpart(e, x, y);
                if (!part)
                    return nullptr;
                if (!FeFocus.changed && part != FeFocus.subfocus) {
                    FeFocus.prevfocus = FeFocus.focus;
                    FeFocus.prevsubfocus = FeFocus.subfocus;
                    FeFocus.changed = 1;
                }
                FeFocus.subfocus = part;
                FeElement *thumb = named(e, "SS");
                // A hit on the "SB" part is judged against the "SS" part: with that at x = 50 and
                // w = 10, x = 49 scrolls left, 61 scrolls right, and 50 to 60 gives code 0.
                if (!strcmp(part->name, "SB") && thumb) {
                    if (e->type == FE_HSLIDER)
                        *code = x < thumb->x ? FE_EVSCROLLLEFT : x > thumb->x + thumb->w ? FE_EVSCROLLRIGHT : 0;
                    else
                        *code = y < thumb->y ? FE_EVSCROLLUP : y > thumb->y + thumb->h ? FE_EVSCROLLDOWN : 0;
                    return FeFocus.focus;
                }
                e = part;
            }
            // pressed tells the caller that a button lay under the point even when it is disabled
            // and null is returned, so FE_PollInput does not clear the help then.
            if (e->type == FE_BUTTON) {
                *pressed = 1;
                if (e->value == FE_DISABLED)
                    return nullptr;
            }
            *code = e->eventcode;
            return FeFocus.focus;
        }
        if (FeElement *hit = FE_HitTest(e->child, x, y, code, focusing, 1, pressed))
            return hit;
        if (!siblings)
            return nullptr;
        e = e->next;
    }
    return nullptr;
}

FeElement *FE_HitTestRoots(FeElement *root, int32_t x, int32_t y, int32_t *code, int32_t focusing,
                           int32_t *pressed) {
    if (FeElement *hit = FE_HitTest(root, x, y, code, focusing, 1, pressed))
        return hit;
    // The overlay roots are searched only when the main root gives no hit, in slot order. Each
    // search resets code but not pressed, so a disabled button found earlier is still reported.
    for (FeElement *overlay : FeOverlayRoots)
        if (overlay)
            if (FeElement *hit = FE_HitTest(overlay, x, y, code, focusing, 1, pressed))
                return hit;
    return nullptr;
}

// ---- the frame's step ----

int32_t FE_PollInput() {
    FeInputRecord &s = FeInputState;
    if (!FE_WindowActive()) {
        // Paused: what happens meanwhile is not taken.
        PressLatched.store(0);
        s.clickpending = 0;
        flushkeys();
        return 0;
    }
    // While a mouse button is down the dragged element follows the pointer at its stored offset,
    // and nothing else is processed. On release the hook gets 1 while FeDrag still holds the
    // element, and the poll then carries on as usual.
    if (FeDrag.element) {
        readmouse();
        if (MouseRecord.buttons) {
            FeElement *e = FeDrag.element;
            int32_t nx = MouseRecord.x + FeDrag.dx, ny = MouseRecord.y + FeDrag.dy;
            if (nx != e->x || ny != e->y) {
                FE_SetPosElem(e, nx, ny);
                e->flags |= FEF_CHANGED;
                if (FeDrag.hook)
                    FeDrag.hook(e, 0);
            }
            return 0;
        }
        if (FeDrag.hook)
            FeDrag.hook(FeDrag.element, 1);
        FE_ReleasePointer();
        FeDrag = {};
    }
    FE_RevertTimedStates(FePage.root, FE_NORMAL);
    if (int32_t code = FE_PollTextEntry(&s))
        return code;
    int32_t x = 0, y = 0;
    int32_t clicked = FE_TakeClick(&s, &x, &y);
    if (!clicked) {
        x = s.pointerx;
        y = s.pointery;
    }
    if (FeFocus.editing && clicked) {
        int32_t code = 0, pressed = 0;
        // Tested without focusing, so that the edit is closed before the click can move the focus;
        // a click on the edited element itself leaves the edit running.
        FeElement *hit = FE_HitTestRoots(FeFocus.inputroot, x, y, &code, 0, &pressed);
        if (hit == FeFocus.editing)
            return 0;
        if (!(isbutton(FeFocus.focus) && FeFocus.focus->value == FE_DISABLED)) {
            FE_EndTextEdit(0);
            if (FeFocus.focus)
                FeFocus.focus->flags &= ~FEF_ACTIVATED;
        }
    }
    int32_t code = 0, pressed = 0;
    FeElement *hit = FE_HitTestRoots(FeFocus.inputroot, x, y, &code, 1, &pressed);
    if (!hit && FeFocus.focus && !pressed)
        FE_UpdateHelp(nullptr);
    if (FeFocus.changed && FeFocus.prevfocus) {
        FE_ReleaseButtons(FePage.root);
        FeFocus.changed = 0;
    }
    FeElement *f = FeFocus.focus;
    if (clicked && hit) {
        if (!f)
            return code;
        if (isbutton(f) && f->value != FE_DISABLED)
            FE_SetButtonStateElem(f, FE_PRESSED, 0);
        if (isslider(f) && FeFocus.subfocus && !strcmp(FeFocus.subfocus->name, "SB")) {
            FeElement *track = FeFocus.subfocus;
            int32_t n = f->count;
            // The pointer is turned into the nearest of n steps: with 100 pixels and 5 steps an
            // offset of 40 gives (40 * 2 * 4 + 100) / 200 = 2. The value is then set one step
            // beside that, because FE_Dispatch moves the slider by one for the same code:
            // scrolling left stores 3 here and ends at 2. If the slider is already there, code 0
            // prevents that step.
            int32_t p = 0;
            if (f->type == FE_HSLIDER && track->w > 0)
                p = ((x - track->x) * 2 * (n - 1) + track->w) / (2 * track->w);
            else if (f->type == FE_VSLIDER && track->h > 0)
                p = ((y - track->y) * 2 * (n - 1) + track->h) / (2 * track->h);
            if (p == f->value)
                code = 0;
            else if (code == FE_EVSCROLLLEFT || code == FE_EVSCROLLUP)
                f->value = int16_t(p + 1);
            else if (code == FE_EVSCROLLRIGHT || code == FE_EVSCROLLDOWN)
                f->value = int16_t(p - 1);
        }
        if (isbutton(f) && f->value == FE_DISABLED)
            return code;
        f->flags |= FEF_ACTIVATED;
        FE_UpdatePage();
        FeFocus.lastactivated = f;
        if (f->flags & FEF_EDITABLE)
            FE_StartTextEditElem(f);
        FE_Sound(1007);
        return code;
    }
    // Hovering only changes looks; the code found is returned on a click alone. An element whose
    // event code is 0 gets no highlight and falls through to the resting below.
    if (code) {
        if (isslider(f) && FeFocus.subfocus && FeFocus.subfocus->type == FE_BUTTON)
            FE_HighlightSliderArrow(f, code);
        else if (isbutton(f) && f->value != FE_DISABLED)
            FE_SetButtonStateElem(f, FE_HIGHLIGHTED, 0);
        return 0;
    }
    restelem(FeFocus.prevfocus);
    restelem(FeFocus.prevsubfocus);
    restelem(FeFocus.focus);
    restelem(FeFocus.subfocus);
    return 0;
}

void FE_Dispatch(int32_t code) {
    FeElement *f = FeFocus.focus;
    if (!f)
        return;
    if (!FeFocus.editing) {
        if (code == FE_EVNEXTFOCUS) {
            FeElement *next = f->next;
            while (next && !(shown(next) && (next->flags & FEF_SELECTABLE)))
                next = next->next;
            if (next)
                FE_SetFocusElem(next);
            else
                FE_FocusFirst(FePage.root);
            f = FeFocus.focus;
        }
        int32_t step = 0;
        if ((code == FE_EVSCROLLUP && f->type == FE_VSLIDER) || (code == FE_EVSCROLLLEFT && f->type == FE_HSLIDER))
            step = -1;
        if ((code == FE_EVSCROLLDOWN && f->type == FE_VSLIDER) ||
            (code == FE_EVSCROLLRIGHT && f->type == FE_HSLIDER))
            step = 1;
        if (step) {
            FE_SetSliderElem(f, f->value + step, 1);
            // This flag brings about the onchange call below in the same dispatch, even if the
            // value did not move.
            f->area.button.changed = 1;
        }
    }
    if (f->flags & FEF_ACTIVATED) {
        if (f->onselect)
            f->onselect(f);
        else if (FeFocus.subfocus && FeFocus.subfocus->onselect)
            FeFocus.subfocus->onselect(FeFocus.subfocus);
    }
    // A handler may have moved the focus, so it is read again.
    f = FeFocus.focus;
    if (isslider(f) && f->area.button.changed) {
        // Cleared before the handler runs, so a dispatch made from inside it does not report the
        // same change twice.
        f->area.button.changed = 0;
        if (f->onchange)
            f->onchange(f);
        else if (FeFocus.subfocus && FeFocus.subfocus->onchange)
            FeFocus.subfocus->onchange(FeFocus.subfocus);
    }
}

// ---- queries ----

int32_t FE_WasActivatedElem(const FeElement *e) { return e && (e->flags & FEF_ACTIVATED) ? 1 : 0; }
int32_t FE_WasActivatedByName(FeElement *root, const char *name) {
    return FE_WasActivatedElem(named(root, name));
}
int32_t FE_WasActivatedAt(FeElement *root, int32_t row) { return FE_WasActivatedElem(FE_FindByIndex(root, row)); }
int32_t FE_HasFocus(int32_t row) {
    FeElement *e = FE_Elem(row);
    return e && e == FeFocus.focus ? 1 : 0;
}

namespace {
int32_t pressedfocus(FeElement *e) {
    FeElement *f = FeFocus.focus;
    if (!e || e != f)
        return 0;
    // For a slider it is the part held in subfocus that counts, and only if that part is a button
    // with its pressed look shown.
    if (isslider(f)) {
        FeElement *sub = FeFocus.subfocus;
        return sub && sub->type == FE_BUTTON && showspressed(sub) ? 1 : 0;
    }
    return showspressed(f) ? 1 : 0;
}
}  // namespace

int32_t FE_IsPressed(int32_t row) { return pressedfocus(FE_Elem(row)); }
int32_t FE_IsPressedByName(const char *name) { return pressedfocus(named(FePage.root, name)); }

int32_t FE_IsHovered(int32_t row) {
    FeElement *e = FE_Elem(row);
    return e && FeFocus.focus && FeInputState.mousepresent &&
                   strictlyinside(e, FeInputState.pointerx, FeInputState.pointery)
               ? 1
               : 0;
}

namespace {
int32_t buttonon(const FeElement *e, int32_t bit) {
    // The element must have the focus. The button bits come straight from the mouse record, while
    // the position is the one stored by the last poll.
    return e && e == FeFocus.focus && e->value >= 0 && (MouseRecord.buttons & bit) &&
                   strictlyinside(e, FeInputState.pointerx, FeInputState.pointery)
               ? 1
               : 0;
}
}  // namespace

int32_t FE_IsClicked(int32_t row) { return buttonon(FE_Elem(row), 1); }
int32_t FE_IsHeld(int32_t row) { return buttonon(FE_Elem(row), 2); }
int32_t FE_IsHeldElem(const FeElement *e) { return buttonon(e, 2); }
int32_t FE_IsUnderPointer(int32_t row) {
    FeElement *e = FE_Elem(row);
    return e && inside(e, MouseRecord.x, MouseRecord.y) ? 1 : 0;
}

int32_t FE_PointInRect(int32_t px, int32_t py, int32_t x, int32_t y, int32_t w, int32_t h) {
    // All four edges are left out: x = 10 and w = 5 accept 11 to 14, and a width of 1 accepts
    // nothing.
    return x < px && px < x + w && y < py && py < y + h ? 1 : 0;
}
int32_t FE_ClickedInRect(const FeInputRecord *s, int32_t x, int32_t y, int32_t w, int32_t h) {
    return s->mousepresent && (MouseRecord.buttons & 1) && FE_PointInRect(s->pointerx, s->pointery, x, y, w, h);
}
int32_t FE_HeldInRect(const FeInputRecord *s, int32_t x, int32_t y, int32_t w, int32_t h) {
    return s->mousepresent && (MouseRecord.buttons & 2) && FE_PointInRect(s->pointerx, s->pointery, x, y, w, h);
}
int32_t FE_PointerInRect(const FeInputRecord *s, int32_t x, int32_t y, int32_t w, int32_t h) {
    return s->mousepresent && FE_PointInRect(s->pointerx, s->pointery, x, y, w, h);
}
int32_t FE_ButtonDown(const FeInputRecord *s) { return s->buttondown == 1; }
int32_t FE_PointerMoved(const FeInputRecord *s) {
    return s->pointerx != s->previousx || s->pointery != s->previousy;
}

int32_t FE_TakeClick(FeInputRecord *s, int32_t *x, int32_t *y) {
    *x = *y = -1;
    if (!s->mousepresent || !s->clickpending)
        return 0;
    *x = s->clickx;
    *y = s->clicky;
    // Taking the click uses it up, so a second call in the same frame returns 0 with -1, -1.
    s->clickx = s->clicky = -1;
    s->clickpending = 0;
    return 1;
}

void FE_ClearInput(FeInputRecord *s) {
    s->key = 0;
    // clickpending decides whether there is a click, not the coordinates. buttondown is untouched,
    // so a button still held is not seen as a new press.
    s->clickx = s->clicky = 0;
    s->clickpending = 0;
    flushkeys();
}

int32_t FE_HumanSide() {
    int32_t best = 2;
    for (int32_t slot = 0; slot <= 4; ++slot) {
        if (!INPUT_DeviceAvailable(slot) && !INPUT_IsNetDevice(slot))
            continue;
        // Side 0 ends the search at once and side 1 is only remembered, so 0 wins in whatever
        // order the slots come; 2 means that no usable slot has either side.
        int32_t side = ControllerSides[slot];
        if (side == 0)
            return 0;
        if (side == 1)
            best = 1;
    }
    return best;
}

int32_t FE_HandleToolbar(const FeToolbarEntry *table) {
    FeElement *f = FeFocus.focus;
    if (!f)
        return 0;
    bool bu = f->type == FE_BUTTON && f->child && f->child->next;
    if (!bu && f->type != FE_TEXTBUTTON)
        return 0;
    if (table && table->name && !strcmp(f->name, "SETUP") && showspressed(f) && FeQuitPopupEnabled) {
        FE_Sound(1007);
        // Turned off while the popup runs, so that toolbar handling inside it cannot open another.
        // If the popup returns 0, the table below is still searched.
        FeQuitPopupEnabled = 0;
        int32_t quit = FE_QuitPopup();
        FeQuitPopupEnabled = 1;
        if (quit)
            return FE_EVQUIT;
    }
    for (const FeToolbarEntry *row = table; row && row->name; ++row) {
        if (!row->screen || strcmp(row->name, f->name) || !showspressed(f))
            continue;
        if (row->screen == FE_NEXTSCREEN)
            SCREEN_Next();
        else
            SCREEN_Select(row->screen);
        return 1;
    }
    return 0;
}
