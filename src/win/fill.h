// Rectangle fills of the current window with a pixel value of its depth,
// clipped to its clip rectangle.
#pragma once
#include <cstdint>

#include "win/shape.h"

extern const DrawTable FillDrawTable;

void fillrect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t value);
