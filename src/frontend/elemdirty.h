// The element tree's side of the dirty zones: which elements' areas must be
// drawn again this frame, handed to the zone manager.
#pragma once
#include <cstdint>

#include "frontend/layout/element.h"

#include "frontend/zones.h"
// The element's box one pixel wider and higher, grown by its children's
// boxes, as a zone. Null does nothing.
void FE_InvalidateElem(FeElement *element);
// The same for the element of a row of the current name table.
void FE_Invalidate(int32_t row);
// Marks every element of the draw list changed.
void FE_DirtyAll();
// Adds the area of every changed element of the draw list that draws
// something (images only with an image), and clears every changed flag.
void FE_FlushDirty();
