/*
 * Confines the mouse, draws the pointer and whatever it carries, and reports the area covered to
 * the zones. To carry an element, FE_CarryHook serves as its draw hook: it moves the element to
 * the mouse and sets the FePointer state that FE_DrawPointer uses later in the frame. FE_DropElem
 * ends this by clearing the hook and freeing the pointer. The wobble and flash hooks keep their
 * step and time in variables shared by all elements that use them.
 */
#include "frontend/pointer.h"

#include "cmn/ticks.h"
#include "frontend/draw.h"
#include "frontend/elemops.h"
#include "frontend/input.h"
#include "frontend/zones.h"
#include "win/mainwin.h"
#include "win/mouse.h"
#include "win/shape.h"
#include "win/window.h"

FePointerMode FePointer;
FeDragState FeDrag;

// A clockwise ring around the rest position, at most 2 pixels off either way, whose offsets add up
// to zero.
const int8_t FeWobbleOffsets[12][2] = {{-1, -2}, {0, -2}, {1, -2}, {2, -1}, {2, 0},  {2, 1},
                                       {1, 2},   {0, 2},  {-1, 2}, {-2, 1}, {-2, 0}, {-2, -1}};

namespace {

const ShapeHeader *pointershape() { return static_cast<const ShapeHeader *>(FePointerShape); }
const ShapeHeader *shapeof(const FeElement *e) { return e ? static_cast<const ShapeHeader *>(e->shape) : nullptr; }
// Callers subtract unsigned tick values, so their time tests still hold when the counter wraps.
uint32_t now() { return TimerTicks.load(std::memory_order_relaxed); }

int32_t WobbleStep;
uint32_t WobbleTime;
int32_t FlashSteps;
uint32_t FlashTime;

// The size only grows here: a 16 by 16 pointer with a 40 by 12 element gives 40 by 16.
// FE_ResetPointerMode brings it back to the pointer's own size.
void carry(FeElement *e, int32_t mode) {
    if (!e)
        return;
    FePointer.mode = mode;
    FePointer.x = e->x;
    FePointer.y = e->y;
    FePointer.element = e;
    if (e->w > FePointer.w)
        FePointer.w = e->w;
    if (e->h > FePointer.h)
        FePointer.h = e->h;
}

}  // namespace

void FE_LimitPointerRect(int32_t x, int32_t y, int32_t w, int32_t h) { setmouselimits(x, y, x + w, y + h); }
// Also puts the mouse in the middle: x 100, y 50, 200 by 80 places it at 200, 90.
void FE_TrapPointerRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    FE_LimitPointerRect(x, y, w, h);
    setmousepos(x + w / 2, y + h / 2);
}
void FE_TrapPointerElem(const FeElement *e) {
    if (e)
        FE_TrapPointerRect(e->x, e->y, e->w, e->h);
}
void FE_TrapPointer(int32_t row) { FE_TrapPointerElem(FE_Elem(row)); }
void FE_LimitPointer(int32_t row) {
    if (const FeElement *e = FE_Elem(row))
        FE_LimitPointerRect(e->x, e->y, e->w, e->h);
}
void FE_ReleasePointer() { setmouselimits(0, 0, DisplayWidth.load(), DisplayHeight.load()); }

void FE_SavePointer(FePointerSave *save) {
    getmouselimits(&save->xmin, &save->ymin, &save->xmax, &save->ymax);
    readmouse();
    save->x = MouseRecord.x;
    save->y = MouseRecord.y;
}
void FE_RestorePointer(const FePointerSave *save) {
    // Limits before position, so the saved position is set under the limits it was saved with.
    setmouselimits(save->xmin, save->ymin, save->xmax, save->ymax);
    setmousepos(save->x, save->y);
}

void FE_SetPointerMode(int32_t mode) { FePointer.mode = mode; }
int32_t FE_GetPointerMode() { return FePointer.mode; }
void FE_ShowPointer() { FePointer.mode = FE_POINTERFREE; }
void FE_HidePointer() { FePointer.mode = FE_POINTERHIDDEN; }
void FE_ResetPointerMode() {
    readmouse();
    FePointer.mode = FE_POINTERFREE;
    FePointer.x = MouseRecord.x;
    FePointer.y = MouseRecord.y;
    const ShapeHeader *p = pointershape();
    FePointer.w = p ? p->width : 0;
    FePointer.h = p ? p->height : 0;
    FePointer.element = nullptr;
}
void FE_PointerDragElem(FeElement *e) { carry(e, FE_POINTERCARRY); }
void FE_PointerDragArea(FeElement *e) { carry(e, FE_POINTERAREA); }

// Depends on the carry hook still being in place; once FE_DropElem has cleared it the answer is 0,
// so one release is not handled twice.
int32_t FE_DragReleased(int32_t row) {
    FeElement *e = FE_Elem(row);
    return e && e->draw == FE_CarryHook && !FeInputState.buttondown ? 1 : 0;
}

void FE_DropElem(int32_t row) {
    FeElement *e = FE_Elem(row);
    if (!e)
        return;
    const ShapeHeader *s = shapeof(e);
    int32_t w = s ? s->width : 0, h = s ? s->height : 0;
    readmouse();
    // Centres the shape on the mouse: 31 wide at mouse x 100 puts the element at 85.
    FE_SetPosElem(e, MouseRecord.x - w / 2, MouseRecord.y - h / 2);
    FE_ResetPointerMode();
    e->draw = nullptr;
    FE_ReleasePointer();
    e->flags |= FEF_CHANGED;
}

void FE_StartDrag(FeElement *e, int32_t x0, int32_t y0, int32_t x1, int32_t y1, FeDragHook hook) {
    if (!e)
        return;
    // An x0 of -1 leaves the present limits alone; the other three are then ignored.
    if (x0 != -1)
        setmouselimits(x0, y0, x1, y1);
    readmouse();
    FeDrag.element = e;
    // The offset from mouse to corner keeps the grip: grabbed 5 pixels in from the left, dx is -5.
    FeDrag.dx = e->x - MouseRecord.x;
    FeDrag.dy = e->y - MouseRecord.y;
    FeDrag.hook = hook;
}
FeElement *FE_GetDragElem() { return FeDrag.element; }

void FE_DrawPointer() {
    const ShapeHeader *p = pointershape();
    if (!p || FePointer.mode == FE_POINTERHIDDEN)
        return;
    readmouse();
    int32_t px = MouseRecord.x, py = MouseRecord.y;
    auto drawit = [&] { drawshapealpha(p, px, py); };
    const ShapeHeader *carried = shapeof(FePointer.element);
    int32_t cw = carried ? carried->width : 0, ch = carried ? carried->height : 0;
    switch (FePointer.mode) {
    case FE_POINTERFREE:
        drawit();
        FE_ZoneAdd(px + p->centrex - 1, py + p->centrey - 1, p->width + 2, p->height + 2);
        break;
    case FE_POINTERCARRY:
        // The carried shape goes first, so the pointer is drawn over it.
        if (carried && FePointer.element)
            drawshapealpha(carried, FePointer.element->x, FePointer.element->y);
        drawit();
        // Reaches one carried shape up and left of the element: at x 100 with shape and width 40,
        // the zone runs from 60 to 140.
        FE_ZoneAdd(FePointer.x - cw, FePointer.y - ch, FePointer.w + cw, FePointer.h + ch);
        break;
    case FE_POINTERAREA:
        drawit();
        // Reaches out on both sides, and the element is not drawn here: the same figures give a
        // zone from 50 to 180.
        FE_ZoneAdd(FePointer.x - cw - 10, FePointer.y - ch - 10, FePointer.w + 2 * cw + 10, FePointer.h + 2 * ch + 10);
        break;
    default: break;
    }
}

void FE_CarryHook(FeElement *e) {
    const ShapeHeader *s = shapeof(e);
    if (!s)
        return;
    // Uses the mouse position of the last readmouse and does not read it again.
    FE_SetPosElem(e, MouseRecord.x - s->width / 2, MouseRecord.y - s->height / 2);
    FE_PointerDragElem(e);
}

void FE_WobbleHook(FeElement *e) {
    if (!e || (e->draw && e->draw != FE_WobbleHook))
        return;
    int16_t x = e->x, y = e->y;
    // Moved for this one draw only and put back below, so other code sees the rest position. Rest
    // 50, 60 at step 3 is drawn at 52, 59.
    e->x = int16_t(x + FeWobbleOffsets[WobbleStep][0]);
    e->y = int16_t(y + FeWobbleOffsets[WobbleStep][1]);
    FE_DrawShapeElem(e);
    e->x = x;
    e->y = y;
    if (now() - WobbleTime > 1) {
        WobbleTime = now();
        WobbleStep = (WobbleStep + 1) % 12;
    }
}

void FE_SetPartnerIndex(int32_t row, int32_t partner) {
    // The row number itself is stored in the pointer, so userdata must not be followed;
    // FE_FlashSwapHook turns it back into a row.
    if (FeElement *e = FE_Elem(row))
        e->userdata = reinterpret_cast<void *>(intptr_t(partner));
}

// Shows the next frame once more than 3 ticks have passed, going back to 0 after the last: two
// frames starting at 0 run 1, 0, 1, 0, 1. At the fifth step the hook removes itself, shows the
// partner row and hides this element.
void FE_FlashSwapHook(FeElement *e) {
    if (!e)
        return;
    if (now() - FlashTime > 3) {
        FlashTime = now();
        FE_SetFrameElem(e, e->value + 1 >= e->count ? 0 : e->value + 1);
        ++FlashSteps;
    }
    FE_DrawShapeElem(e);
    if (FlashSteps >= 5) {
        // The count is shared, so it is cleared here for the next element that flashes.
        FlashSteps = 0;
        e->draw = nullptr;
        FE_Show(int32_t(reinterpret_cast<intptr_t>(e->userdata)));
        FE_HideElem(e);
    }
}
