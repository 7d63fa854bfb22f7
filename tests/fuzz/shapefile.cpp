// fuzz-deps: win
// A shape file on any bytes: a file the check accepts is searched, its
// colour tables read, every shape drawn in every mode into small windows
// and its packed shapes unpacked, all without reading outside the input.
#include <cstdint>
#include <cstring>

#include "cmn/memory.h"
#include "fuzz.h"
#include "win/palette.h"
#include "win/shape.h"
#include "win/window.h"

namespace {

// Shapes this large are skipped: a whole-shape conversion of one would cost
// far more than the input.
constexpr uint64_t FUZZ_MAXPIXELS = 1u << 16;

void drawall(const ShapeHeader *s) {
    if (uint64_t(s->width) * s->height > FUZZ_MAXPIXELS)
        return;
    static const int32_t depths[] = {4, 8, 15, 16, 24, 32};
    for (int32_t bpp : depths) {
        Window *w = createwindowquiet(16, 12, bpp, 0);
        if (!w)
            continue;
        setcurrentwindow(w);
        drawshape(s, -3, -2);
        drawshapealpha(s, 5, 4);
        drawshapefaded(s, 1, 1, 100);
        drawshapekey(s, 0, 7);
        drawshapescaled(s, -4, 2, 19, 7);
        clearcurrentwindow();
        removewindow(w);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    static bool ready = [] {
        initdefaultmem();
        initrow();
        for (int32_t i = 0; i < 256; ++i)
            CurrentPalette[i] = 0xFF000000u | uint32_t(i) * 0x010101u;
        return true;
    }();
    (void)ready;
    if (size > 0xFFFFFFFFu || !checkshapefile(data, uint32_t(size)))
        return 0;
    int32_t count = shapefilecount(data);
    findshape(data, "ball");
    uint32_t clut[256];
    for (int32_t i = 0; i < count && i < 64; ++i) {
        ShapeHeader *s = locateshapenum(data, i);
        getclutptr(s, clut);
        // Straight from the input: packed shapes outside the library's
        // memory are not drawn, everything else is.
        drawall(s);
    }
    // Packed shapes are unpacked from a copy in the library's memory.
    void *block = reservememadr("fuzz.fsh", int32_t(size), 0);
    if (!block)
        return 0;
    memcpy(block, data, size);
    for (int32_t i = 0; i < count && i < 64; ++i) {
        ShapeHeader *s = locateshapenum(block, i);
        if (!(s->type & SHAPE_PACKED) || uint64_t(s->width) * s->height > FUZZ_MAXPIXELS)
            continue;
        ShapeHeader *u = unpackf(s);
        if (u && u != s) {
            drawall(u);
            purgememadr(u);
        }
    }
    purgememadr(block);
    return 0;
}
