// The pointer the front end draws itself: confined to a popup or an
// element and freed again, its limits and position saved around modal
// dialogs, the mode that tells the page update what it carries, and an
// element dragged with it.
#pragma once
#include <cstdint>

#include "frontend/layout/element.h"

enum : int32_t { FE_POINTERFREE = 0, FE_POINTERCARRY = 1, FE_POINTERAREA = 2, FE_POINTERHIDDEN = 3 };

struct FePointerMode {
    int32_t mode;
    int32_t x, y;   // the position at the last reset, or the carried element's
    int32_t w, h;   // the pointer image's size, grown to the carried element's
    FeElement *element;
};
extern FePointerMode FePointer;

struct FePointerSave {
    int32_t xmin, ymin, xmax, ymax;
    int32_t x, y;
};

using FeDragHook = void (*)(FeElement *e, int32_t released);
struct FeDragState {
    FeElement *element;
    int32_t dx, dy;
    FeDragHook hook;
};
extern FeDragState FeDrag;

void FE_TrapPointer(int32_t row);
void FE_TrapPointerElem(const FeElement *e);
void FE_TrapPointerRect(int32_t x, int32_t y, int32_t w, int32_t h);
void FE_LimitPointer(int32_t row);
void FE_LimitPointerRect(int32_t x, int32_t y, int32_t w, int32_t h);
void FE_ReleasePointer();
void FE_SavePointer(FePointerSave *save);
void FE_RestorePointer(const FePointerSave *save);
void FE_SetPointerMode(int32_t mode);
int32_t FE_GetPointerMode();
void FE_ShowPointer();
void FE_HidePointer();
void FE_ResetPointerMode();
void FE_PointerDragElem(FeElement *e);
void FE_PointerDragArea(FeElement *e);
int32_t FE_DragReleased(int32_t row);
void FE_DropElem(int32_t row);
// x0 -1 leaves the limits alone.
void FE_StartDrag(FeElement *e, int32_t x0, int32_t y0, int32_t x1, int32_t y1, FeDragHook hook);
FeElement *FE_GetDragElem();
// The pointer drawn by the page update, and the zone it changed.
void FE_DrawPointer();

// Element draw hooks.
void FE_WobbleHook(FeElement *e);
void FE_CarryHook(FeElement *e);
extern const int8_t FeWobbleOffsets[12][2];
void FE_SetPartnerIndex(int32_t row, int32_t partner);
void FE_FlashSwapHook(FeElement *e);
