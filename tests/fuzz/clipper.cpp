// fuzz-deps: scene
// The clipper's property on random polygons and cameras: what comes out has
// at most 10 corners, every corner lies inside each plane it was clipped
// against (within rounding) and no value is non-finite. The bytes give the
// camera (angles, eye, size) and three corners as int16 field units; a
// quad's fourth corner completes the parallelogram.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz.h"
#include "scene/clip.h"
#include "scene/view.h"

namespace {

int16_t word(const uint8_t *&p, const uint8_t *end) {
    int16_t v = 0;
    if (end - p >= 2) {
        std::memcpy(&v, p, 2);
        p += 2;
    }
    return v;
}

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzquiet();
    const uint8_t *p = data, *end = data + size;
    const int32_t n = size > 0 && (data[0] & 1) ? 4 : 3;
    if (size) p++;
    CameraParams s{};
    s.pitch = VIEW_AngleRadians(word(p, end));
    s.yaw = VIEW_AngleRadians(word(p, end));
    s.roll = VIEW_AngleRadians(word(p, end) / 8);
    for (float &e : s.eye) e = float(word(p, end));
    s.width = 64 + (uint16_t(word(p, end)) % 1024);
    s.height = 48 + (uint16_t(word(p, end)) % 768);
    s.originx = float(word(p, end) % 64);
    s.originy = float(word(p, end) % 64);
    s.halfh = VIEW_AngleRadians(1000 + uint16_t(word(p, end)) % 10000);
    s.halfv = VIEW_AngleRadians(1000 + uint16_t(word(p, end)) % 10000);
    CameraRecord cam;
    VIEW_SetCamera(&cam, s);

    float world[12];
    for (int32_t i = 0; i < 9; i++) world[i] = float(word(p, end)) * 4.0f;
    // A quad is a parallelogram, flat and convex as the park's quads are
    // (a crossed quad can come out with more corners).
    for (int32_t i = 0; i < 3; i++) world[9 + i] = world[i] + world[6 + i] - world[3 + i];
    MeshVertex v[4] = {};
    uint32_t codes[4];
    VIEW_ProjectVertices(n, world, cam, v, codes);
    uint32_t any = 0;
    for (int32_t i = 0; i < n; i++) {
        v[i].colour = 0xFF000000u | uint32_t(i) * 0x404040u;
        v[i].u = float(i & 1);
        v[i].v = float(i >> 1);
        any |= codes[i];
    }
    const MeshVertex *in[4] = {&v[0], &v[1], &v[2], &v[3]};
    MeshVertex out[CLIP_MAXVERTS];
    const int32_t count = CLIP_Polygon(n, in, any, cam, out);
    check(count == 0 || (count >= 3 && count <= 10));
    for (int32_t i = 0; i < count; i++) {
        const MeshVertex &o = out[i];
        check(std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(o.z) && std::isfinite(o.q) &&
              std::isfinite(o.u) && std::isfinite(o.v));
        // Screen planes to a pixel's hundredth of the view's size, depth planes relatively.
        const float tx = 0.01f * float(s.width) + 0.01f, ty = 0.01f * float(s.height) + 0.01f;
        if (any & VIEW_OUTLEFT) check(o.x >= cam.clipminx - tx);
        if (any & VIEW_OUTRIGHT) check(o.x <= cam.clipmaxx + tx);
        if (any & VIEW_OUTTOP) check(o.y >= cam.clipminy - ty);
        if (any & VIEW_OUTBOTTOM) check(o.y <= cam.clipmaxy + ty);
        if (any & VIEW_OUTNEAR) check(o.z >= cam.nearlimit * 0.999f);
        if (any & VIEW_OUTFAR) check(o.z <= cam.farlimit * 1.001f);
    }
    return 0;
}
