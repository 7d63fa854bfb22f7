/*
 * Turns changed elements into screen zones to redraw. Setters raise FEF_CHANGED, and FE_FlushDirty
 * later walks the draw list, hands over the areas and clears the flags; FE_InvalidateElem adds a
 * zone at once and leaves the flag alone.
 */
#include "frontend/elemdirty.h"

#include "frontend/zones.h"

void FE_InvalidateElem(FeElement *e) {
    if (!e)
        return;
    int32_t x = e->x, y = e->y, w = e->w + 1, h = e->h + 1;
    if (e->child)
        FE_BoundingBox(e->child, &x, &y, &w, &h);
    FE_ZoneAdd(x, y, w, h);
}

void FE_Invalidate(int32_t row) { FE_InvalidateElem(FE_FindByIndex(FePage.root, row)); }

void FE_DirtyAll() {
    for (int32_t i = 0; i < FePage.drawcount; ++i)
        FePage.drawlist[i]->flags |= FEF_CHANGED;
}

void FE_FlushDirty() {
    for (int32_t i = 0; i < FePage.drawcount; ++i) {
        FeElement *e = FePage.drawlist[i];
        if (!(e->flags & FEF_CHANGED))
            continue;
        switch (e->type) {
        case FE_OVERLAY:
        case FE_GROUP:
        case FE_HSLIDER:
        case FE_VSLIDER:
        case FE_BUTTON:
        case FE_TEXTBUTTON:
        case FE_RECT:
        case FE_TEXT:
        case FE_GRID:
            FE_InvalidateElem(e);
            break;
        case FE_IMAGE:
        case FE_ANIMIMAGE:
            if (e->image >= 0)
                FE_InvalidateElem(e);
            break;
        }
        // Cleared even when no zone was added, because FE_DrawAll skips an element for as long as
        // it carries the flag.
        e->flags &= ~FEF_CHANGED;
    }
}
