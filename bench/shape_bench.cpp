// Drawing a 640 x 480 16-bit shape into a window (plain copy and alpha) and
// converting it to 32 bits, against a plain memcpy of the same bytes in the
// same run: the ratios show how close drawing comes to the memory limit.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "cmn/memory.h"
#include "win/shape.h"
#include "win/window.h"

namespace {

constexpr int32_t W = 640, H = 480;

// The shapes and windows that all the benchmarks share. The constructor sets up the memory pool
// before it reserves or creates anything from it, and nothing is released before the process ends.
struct World {
    ShapeHeader *shape16 = nullptr;
    ShapeHeader *shape32 = nullptr;
    Window *window16 = nullptr;
    Window *window32 = nullptr;
    World() {
        initmem(64u << 20);
        initrow();
        // A 16-byte header and two bytes a pixel: 16 + 640 * 480 * 2 = 614,416 bytes.
        shape16 = static_cast<ShapeHeader *>(reservememadr("bench16", 16 + W * H * 2, 0));
        memset(shape16, 0, 16);
        shape16->type = SHAPE_16;
        shape16->width = W;
        shape16->height = H;
        auto *p = reinterpret_cast<uint16_t *>(shape16 + 1);
        // The product wraps at 32 bits and its upper half becomes the pixel: 0 gives 0, 1 gives
        // 0x9E37. Neighbours differ widely, yet every run draws the same picture.
        for (int32_t i = 0; i < W * H; ++i)
            p[i] = uint16_t(i * 2654435761u >> 16);
        // A 32-bit shape with every kind of alpha, for the alpha draw.
        shape32 = convertshapetype(shape16, SHAPE_32);
        auto *q = reinterpret_cast<uint32_t *>(shape32 + 1);
        for (int32_t i = 0; i < W * H; ++i)
            q[i] = (q[i] & 0x7F7F7F7F) | uint32_t(i % 256) << 24;
        window16 = createwindow(W, H, 16, 0);
        window32 = createwindow(W, H, 32, 0);
    }
};

// Built at the first call, which each benchmark makes ahead of its timed loop, so the setup is not
// measured.
World &world() {
    static World w;
    return w;
}

void BM_Memcpy16(benchmark::State &state) {
    World &w = world();
    for (auto _ : state) {
        memcpy(w.window16->shape + 16, w.shape16 + 1, W * H * 2);
        // Makes the compiler assume that the memory is read, so it cannot drop a copy the next
        // pass overwrites.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 2);
}

void BM_DrawShapeCopy16(benchmark::State &state) {
    World &w = world();
    // The draw calls name no window; they go to the current one, so each drawing benchmark sets
    // its own first.
    setcurrentwindow(w.window16);
    for (auto _ : state) {
        drawshape(w.shape16, 0, 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 2);
}

void BM_DrawShapeAlpha16(benchmark::State &state) {
    World &w = world();
    setcurrentwindow(w.window16);
    for (auto _ : state) {
        drawshapealpha(w.shape16, 0, 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 2);
}

void BM_DrawShapeAlpha32Into16(benchmark::State &state) {
    World &w = world();
    setcurrentwindow(w.window16);
    for (auto _ : state) {
        drawshapealpha(w.shape32, 0, 0);
        benchmark::ClobberMemory();
    }
    // Counts the 16-bit pixels written, although the source holds four bytes for each.
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 2);
}

void BM_Memcpy32(benchmark::State &state) {
    World &w = world();
    for (auto _ : state) {
        memcpy(w.window32->shape + 16, w.shape32 + 1, W * H * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
}

void BM_Convert16to32(benchmark::State &state) {
    World &w = world();
    // The conversion comes from drawing the 16-bit shape while a 32-bit window is current.
    setcurrentwindow(w.window32);
    for (auto _ : state) {
        drawshape(w.shape16, 0, 0);
        benchmark::ClobberMemory();
    }
    // Counted at the 32-bit size, 1,228,800 bytes a pass, so the figure stands beside BM_Memcpy32
    // and not BM_Memcpy16.
    state.SetBytesProcessed(int64_t(state.iterations()) * W * H * 4);
}

}  // namespace

BENCHMARK(BM_Memcpy16);
BENCHMARK(BM_DrawShapeCopy16);
BENCHMARK(BM_DrawShapeAlpha16);
BENCHMARK(BM_DrawShapeAlpha32Into16);
BENCHMARK(BM_Memcpy32);
BENCHMARK(BM_Convert16to32);
