// Both builds of the rasteriser loaded as shared objects, the software road
// ("softtri") and the accelerator road ("dx6"): full-screen flat, textured
// and shaded-textured pairs on a 640 x 480 16-bit page and 1,000 small
// textured triangles, against memset of the same pixels and, where the
// build found it, against a peer: the same drawing by Mesa's software OpenGL
// (OSMesa into a 640 x 480 5-6-5 buffer, one rasteriser thread), nearest and
// bilinear. The accelerator road runs once more with its depth buffer and
// bilinear filtering on, beside the peer's depth-tested bilinear drawing.
// Ratios are of wall time: the peer rasterises on a thread of its own
// (LP_NUM_THREADS=1), which the calling thread's CPU clock does not see.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "drivers/grodexdriver.h"
#include "drivers/renderstates.h"
#include "grodx/cube.h"
#include "ratios.h"

#ifdef VELMORA_HAVE_OSMESA
#include <GL/gl.h>
#include <GL/osmesa.h>
#endif

namespace {

// A driver's entry points fetched by name, with its one texture.
struct Road {
    // Goes into both the library's file name and the names of the benchmarks.
    const char *name;
    void *library = nullptr;
    int32_t (*init)() = nullptr;
    int32_t (*setvideomode)(int32_t, int32_t, int32_t) = nullptr;
    int32_t (*setstate)(int32_t, GrodexValue) = nullptr;
    GrodexValue (*talloc)(int32_t, int32_t, int32_t, int32_t, int32_t) = nullptr;
    void (*tupdate)(GrodexValue, const void *, const void *) = nullptr;
    void (*settexture)(GrodexValue) = nullptr;
    void (*window)(int32_t) = nullptr;
    void (*clearwindow)() = nullptr;
    void (*drawquad)(const MeshVertex *, const MeshVertex *, const MeshVertex *, const MeshVertex *) = nullptr;
    void (*drawtrimesh)(int32_t, const MeshVertex *, const uint32_t *) = nullptr;
    // The driver's handle for the cube texture; draw passes 0 in its place for flat drawing.
    GrodexValue texture = 0;
};
// Kept for the whole process, since every registered benchmark holds a pointer to its element and
// a driver stays loaded from one run to the next.
Road Roads[2] = {{"softtri"}, {"dx6"}};

// The type of the field decides the cast, so its signature must agree with what the driver
// exports; dlsym gives only an address. The name "init" looks up GRODEX_init.
template <class T> bool fetch(void *library, const char *name, T *entry) {
    *entry = reinterpret_cast<T>(dlsym(library, (std::string("GRODEX_") + name).c_str()));
    return *entry != nullptr;
}

bool start(Road &r) {
    if (r.library) return true;
    std::string path = std::string(VELMORA_DRIVER_DIR) + "/lib" + r.name + "z.so";
    // Both drivers export the same names, and RTLD_LOCAL keeps them apart. RTLD_NOW resolves every
    // symbol at loading, so no lazy binding falls into a timed loop.
    r.library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!r.library || !fetch(r.library, "init", &r.init) || !fetch(r.library, "setvideomode", &r.setvideomode) ||
        !fetch(r.library, "setstate", &r.setstate) || !fetch(r.library, "talloc", &r.talloc) ||
        !fetch(r.library, "tupdate", &r.tupdate) || !fetch(r.library, "settexture", &r.settexture) ||
        !fetch(r.library, "window", &r.window) || !fetch(r.library, "clearwindow", &r.clearwindow) ||
        !fetch(r.library, "drawquad", &r.drawquad) || !fetch(r.library, "drawtrimesh", &r.drawtrimesh))
        return false;
    // Runs once the whole table is filled: the driver and its video mode first, then the texture
    // made and loaded, then the window chosen.
    r.init();
    r.setvideomode(1, 2, 1);
    static uint16_t texels[64 * 64];
    rcubetexture(texels);
    r.texture = r.talloc(64, 64, GRODEX_TEX_565, 0, 0);
    r.tupdate(r.texture, texels, nullptr);
    r.window(2);
    return true;
}

MeshVertex vertex(float x, float y, float u, float v, uint32_t colour = 0xFFFFFFFF) {
    return {x, y, 0.5f, 0.5f, colour, 0, u, v};
}

BENCHMARK(BENCH_MemsetPage)->Name("BM_Memset");

// The order is also the index into KindNames, so the two must change together.
enum Kind { FLAT, TEXTURED, SHADED, SMALL };
constexpr const char *KindNames[] = {"FlatFullScreen", "TexturedFullScreen", "ShadedTexturedFullScreen", "SmallTextured"};
// Alpha, red, green, blue from the top byte down: the tint of the flat and the shaded drawing.
constexpr uint32_t Lit = 0xFF3060A0;

// Triangles of about 32 pixels each, spread over the page.
void smalltriangles(std::vector<MeshVertex> *v, std::vector<uint32_t> *index) {
    for (int i = 0; i < 1000; ++i) {
        // The remainders leave room for the 8-pixel sides: x reaches at most 629 + 8 = 637 and y
        // at most 469 + 8 = 477, so no triangle is clipped. Number 20 lands at 740 % 630 = 110 and
        // 1060 % 470 = 120.
        float x = static_cast<float>((i * 37) % 630), y = static_cast<float>((i * 53) % 470);
        v->push_back(vertex(x, y, 0, 0));
        v->push_back(vertex(x + 8, y, 1, 0));
        v->push_back(vertex(x, y + 8, 0, 1));
        // Triangles share no vertices, so the indices simply count up; the peer can draw the same
        // list without them.
        for (int k = 0; k < 3; ++k) index->push_back(static_cast<uint32_t>(i * 3 + k));
    }
}

// filter: bilinear; depth: the depth buffer tests and writes.
void draw(benchmark::State &state, Road *road, Kind kind, bool filter, bool depth) {
    Road &r = *road;
    if (!start(r)) return state.SkipWithError("driver not loaded");
    // A road that refuses a state is reported as an error, not timed without it under the same
    // name.
    if ((filter && !r.setstate(GRODEX_STATE_FILTER, 1)) || (depth && !r.setstate(GRODEX_STATE_DEPTH, 1)))
        return state.SkipWithError("the road has no such state");
    r.settexture(kind == FLAT ? 0 : r.texture);
    if (kind == SMALL) {
        std::vector<MeshVertex> v;
        std::vector<uint32_t> index;
        smalltriangles(&v, &index);
        for (auto _ : state) r.drawtrimesh(1000, v.data(), index.data());
        state.SetItemsProcessed(state.iterations() * 1000);
    } else {
        // White leaves the texels as they are; the tint gives the flat colour or shades the
        // texture.
        uint32_t c = kind == TEXTURED ? 0xFFFFFFFF : Lit;
        // The corners go round from the top left. The texture repeats 4 times across and 3 times
        // down, so each copy covers 160 x 160 pixels and its 64 texels are stretched 2.5 times.
        MeshVertex a = vertex(0, 0, 0, 0, c), b = vertex(640, 0, 4, 0, c), d = vertex(640, 480, 4, 3, c),
                   e = vertex(0, 480, 0, 3, c);
        for (auto _ : state) {
            // Inside the timed loop, because the peer's loop also pays for a clear with each
            // depth-tested quad.
            if (depth) r.clearwindow();
            r.drawquad(&a, &b, &d, &e);
        }
        state.SetBytesProcessed(state.iterations() * 640 * 480 * 2);
        // Items are triangles, two to the quad.
        state.SetItemsProcessed(state.iterations() * 2);
    }
    // The driver outlives this run, so both states go back to off for the next benchmark.
    r.setstate(GRODEX_STATE_FILTER, 0);
    r.setstate(GRODEX_STATE_DEPTH, 0);
}

#ifdef VELMORA_HAVE_OSMESA
// The peer: one OSMesa context over a 5-6-5 buffer, the same texture.
struct Peer {
    OSMesaContext context = nullptr;
    // OSMesa draws straight into this memory, so it must not be resized or freed while the context
    // uses it.
    std::vector<uint16_t> buffer = std::vector<uint16_t>(640 * 480);
    GLuint texture = 0;
} Mesa;

bool startpeer() {
    // -1 means not tried yet, 0 failed, 1 ready; a failed start is remembered and not tried again.
    static int ok = -1;
    if (ok >= 0) return ok;
    // Mesa reads this when it sets up its rasteriser, so it has to come before the context is
    // created.
    setenv("LP_NUM_THREADS", "1", 1);
    // 16 bits of depth, no stencil or accumulation buffer, and no context to share with.
    Mesa.context = OSMesaCreateContextExt(OSMESA_RGB_565, 16, 0, 0, nullptr);
    ok = Mesa.context && OSMesaMakeCurrent(Mesa.context, Mesa.buffer.data(), GL_UNSIGNED_SHORT_5_6_5, 640, 480);
    if (!ok) return false;
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Puts the origin at the top left with y downwards, one unit a pixel, so the drivers'
    // coordinates serve unchanged.
    glOrtho(0, 640, 480, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    static uint16_t texels[64 * 64];
    rcubetexture(texels);
    glGenTextures(1, &Mesa.texture);
    glBindTexture(GL_TEXTURE_2D, Mesa.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 64, 64, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Multiplies texel by colour, so the tint shades the texture and white leaves it alone.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // OpenGL starts with dithering on, which could alter the pixels on their way into a 5-6-5
    // buffer.
    glDisable(GL_DITHER);
    glDepthFunc(GL_LEQUAL);
    return true;
}

void peer(benchmark::State &state, Kind kind, bool filter, bool depth) {
    if (!startpeer()) return state.SkipWithError("OSMesa gave no context");
    // The one context keeps whatever the last benchmark set, so texturing, filter and depth test
    // are all set again here.
    if (kind == FLAT) glDisable(GL_TEXTURE_2D);
    else glEnable(GL_TEXTURE_2D);
    GLint f = filter ? GL_LINEAR : GL_NEAREST;
    // Only the full-size level is loaded. OpenGL's default minifying filter expects smaller levels
    // too and would leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    if (depth) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
    // Splits a packed colour into OpenGL's order: 0xFF3060A0 becomes red 0x30, green 0x60, blue
    // 0xA0, alpha 0xFF.
    auto colour = [](uint32_t c) { glColor4ub(GLubyte(c >> 16), GLubyte(c >> 8), GLubyte(c), GLubyte(c >> 24)); };
    if (kind == SMALL) {
        std::vector<MeshVertex> v;
        std::vector<uint32_t> index;
        smalltriangles(&v, &index);
        std::vector<float> xy, uv;
        for (const MeshVertex &m : v) xy.push_back(m.x), xy.push_back(m.y), uv.push_back(m.u), uv.push_back(m.v);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        // OpenGL keeps only the address, so xy and uv must live until the last draw; the arrays
        // are disabled below before they go.
        glVertexPointer(2, GL_FLOAT, 0, xy.data());
        glTexCoordPointer(2, GL_FLOAT, 0, uv.data());
        colour(0xFFFFFFFF);
        for (auto _ : state) {
            glDrawArrays(GL_TRIANGLES, 0, 3000);
            // Waits until the pixels are drawn. Without it the loop could time only the handing
            // over of commands to the rasteriser's thread.
            glFinish();
        }
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        state.SetItemsProcessed(state.iterations() * 1000);
        return;
    }
    colour(kind == TEXTURED ? 0xFFFFFFFF : Lit);
    for (auto _ : state) {
        if (depth) glClear(GL_DEPTH_BUFFER_BIT);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0), glVertex2f(0, 0);
        glTexCoord2f(4, 0), glVertex2f(640, 0);
        glTexCoord2f(4, 3), glVertex2f(640, 480);
        glTexCoord2f(0, 3), glVertex2f(0, 480);
        glEnd();
        glFinish();
    }
    state.SetBytesProcessed(state.iterations() * 640 * 480 * 2);
    state.SetItemsProcessed(state.iterations() * 2);
}
#endif

std::vector<RatioPair> registerall() {
    std::vector<RatioPair> pairs;
    for (Road &r : Roads)
        for (Kind k : {FLAT, TEXTURED, SHADED, SMALL}) {
            std::string name = std::string(r.name) + "/" + KindNames[k];
            // Passes the address of the element in Roads, not of a local copy, as the benchmark
            // runs long after this function returns.
            benchmark::RegisterBenchmark(name.c_str(), draw, &r, k, false, false);
            // The small triangles do not fill the page, so a memset of the page is no measure for
            // them.
            if (k != SMALL) pairs.push_back({name, "BM_Memset"});
#ifdef VELMORA_HAVE_OSMESA
            // UseRealTime adds "/real_time" to the reported name, and the reporter finds a
            // yardstick only by its exact name.
            pairs.push_back({name, std::string("peer/") + KindNames[k] + "/real_time"});
#endif
        }
    benchmark::RegisterBenchmark("dx6/ShadedTexturedBilinearDepth", draw, &Roads[1], SHADED, true, true);
#ifdef VELMORA_HAVE_OSMESA
    for (Kind k : {FLAT, TEXTURED, SHADED, SMALL})
        benchmark::RegisterBenchmark((std::string("peer/") + KindNames[k]).c_str(), peer, k, false, false)
            ->UseRealTime();
    benchmark::RegisterBenchmark("peer/ShadedTexturedBilinear", peer, SHADED, true, false)->UseRealTime();
    benchmark::RegisterBenchmark("peer/ShadedTexturedBilinearDepth", peer, SHADED, true, true)->UseRealTime();
    // Measured against the peer both without and with its depth test.
    pairs.push_back({"dx6/ShadedTexturedBilinearDepth", "peer/ShadedTexturedBilinear/real_time"});
    pairs.push_back({"dx6/ShadedTexturedBilinearDepth", "peer/ShadedTexturedBilinearDepth/real_time"});
#endif
    return pairs;
}

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    // The registration happens while the reporter is built, so the benchmarks exist before the run
    // below.
    RatioReporter reporter(registerall(), true);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
#ifdef VELMORA_HAVE_OSMESA
    // Still null when a filter left out all the peer's benchmarks.
    if (Mesa.context) OSMesaDestroyContext(Mesa.context);
#endif
    return 0;
}
