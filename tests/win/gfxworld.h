// The graphics tests' world: memory, the row-table space and a known
// palette, torn down again after each test.
#pragma once
#include <gtest/gtest.h>

#include "cmn/memory.h"
#include "win/palette.h"
#include "win/pixels.h"
#include "win/shape.h"
#include "win/window.h"

// A 6 x 6 x 6 colour cube in 0..215 and greys above it, all opaque.
inline void testpalette() {
    for (int32_t i = 0; i < 216; ++i)
        CurrentPalette[i] = 0xFF000000u | uint32_t(i / 36 * 51) << 16 | uint32_t(i / 6 % 6 * 51) << 8 | uint32_t(i % 6 * 51);
    for (int32_t i = 216; i < 256; ++i) {
        uint32_t g = uint32_t((i - 216) * 255 / 39);
        CurrentPalette[i] = 0xFF000000u | g << 16 | g << 8 | g;
    }
}

struct GfxWorld : ::testing::Test {
    void SetUp() override {
        initdefaultmem();
        RowTableWords = 14336;
        initrow();
        testpalette();
        HalSelectWindow = nullptr;
    }
    void TearDown() override {
        clearcurrentwindow();
        freerow();
        deinitmem();
    }
    // A memory window made current, cleared to 0.
    Window *current(int32_t width, int32_t height, int32_t bpp) {
        Window *w = createwindow(width, height, bpp, 0);
        EXPECT_NE(w, nullptr);
        if (w) {
            setcurrentwindow(w);
            clearclip();
        }
        return w;
    }
};
