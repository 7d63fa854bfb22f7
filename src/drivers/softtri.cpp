// The rasteriser of the 3D drivers, built twice from this source: "softtri",
// the software road (device kind 4), and with SOFTTRI_ACCEL set "dx6", the
// accelerator road (device kind 5), which adds a depth buffer, bilinear
// filtering and mip levels (renderstates.h says what each state means on
// each road). Two 16-bit (5-6-5) pages in memory, each behind the 16-byte
// shape header the display reads, window 1 the shown page and window 2 the
// one drawn into; triangles, quads, meshes and lines rasterised with
// perspective-correct texels of 1-5-5-5, 5-6-5, ARGB or alpha-intensity
// textures, modulated by the interpolated vertex colour. Plain textured
// spans (nearest texel, no blending, no depth) take texture coordinates
// exact at every 16th pixel and affine in 16.16 between, and a lit span's
// colour in 16.16 from its clamped ends, sixteen pixels at a time in SSE2;
// every other span is exact at every pixel. Texels of alpha 0 are left out
// unless blending says otherwise. Texture sides are powers of two up to 1024.
// The page flip copies the drawing page to the shown one and asks the
// library (notify 3) to present the shown page through the display layer.
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <vector>

#include "drivers/grodexdriver.h"
#include "drivers/renderstates.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

#ifndef SOFTTRI_ACCEL
#define SOFTTRI_ACCEL 0
#endif

namespace {

constexpr bool Accel = SOFTTRI_ACCEL != 0;
constexpr int32_t Road = Accel ? GRODEX_ROAD_ACCEL : GRODEX_ROAD_SOFTWARE;

// A mip level below level 0, built by the driver from the one above.
struct Level {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> texels;   // ARGB
};

struct Texture {
    int32_t width = 0, height = 0, format = 0, shift = 0;   // sizes are powers of two
    int32_t mips = 0;               // levels asked for below level 0
    bool solid = true;              // every texel's alpha 0 or 255
    std::vector<uint32_t> texels;   // ARGB
    std::vector<uint16_t> pixels;   // the same as 5-6-5, 0 where alpha is 0 (unshaded spans)
    std::vector<Level> levels;      // levels 1.. (the accelerator road only)
};

// The page's pixels follow a shape header in the same block.
constexpr size_t HeaderWords = 8;
struct Page {
    std::vector<uint16_t> store;
    uint16_t *pixels = nullptr;
    GrodexLock lock{};
};

struct StateSlot {
    int32_t id;
    int64_t value;
};

struct Driver {
    GrodexCallbackTable *callbacks = nullptr;
    int32_t width = 640, height = 480;
    Page pages[3];
    std::vector<float> depth;   // 1 / z of the nearest pixel drawn, 0 for none
    int32_t window = 0;
    int32_t clip[4] = {0, 0, 640, 480};
    std::vector<Texture> textures;
    int32_t texture = 0;
    int32_t cull = 0;
    bool halfdrawn = false;     // drawn since the last doubling of a half-height frame
    bool started = false;
    bool statesset = false;
    int64_t states[sizeof GrodexStateTable / sizeof GrodexStateTable[0]];
} D;

int64_t state(int32_t id) {
    for (size_t i = 0; i < sizeof GrodexStateTable / sizeof GrodexStateTable[0]; ++i)
        if (GrodexStateTable[i].id == id) return D.states[i];
    return 0;
}
void resetstates() {
    for (size_t i = 0; i < sizeof GrodexStateTable / sizeof GrodexStateTable[0]; ++i)
        D.states[i] = GrodexStateTable[i].initial;
}
bool depthon() { return Accel && state(GRODEX_STATE_DEPTH) != 0; }

// Formats 3 (1-5-5-5), 4 (5-6-5), 6 (ARGB) and 8 (alpha-intensity 4-4); the
// dynamic textures convert 4-4-4-4 to ARGB.
uint32_t TextureFormats[GRODEX_TEXFORMATS] = {0, 0, 0, 1, 1, 0, 1, 0, 1};
GrodexModeRecord Modes[5] = {{}, {640, 480, 16, 0, 1, {3, 3}, {}}, {800, 600, 16, 0, 1, {3, 3}, {}},
                             {1024, 768, 16, 0, 1, {3, 3}, {}}, {320, 240, 16, 0, 1, {3, 3}, {}}};
constexpr int32_t ModeCount = 4;
GrodexAbout About{};

void setpages(int32_t w, int32_t h) {
    D.width = w, D.height = h;
    for (int i = 1; i <= 2; ++i) {
        Page &p = D.pages[i];
        p.store.assign(HeaderWords + static_cast<size_t>(w) * h, 0);
        // The shape header: type 0x78 (5-6-5), width, height; the rest 0.
        uint8_t header[16] = {0x78, 0, 0, 0, static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8),
                              static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8)};
        memcpy(p.store.data(), header, sizeof header);
        p.pixels = p.store.data() + HeaderWords;
        p.lock = {reinterpret_cast<uint8_t *>(p.pixels), w * 2, 4, w, h};
    }
    if (Accel) D.depth.assign(static_cast<size_t>(w) * h, 0.0f);
    D.clip[0] = D.clip[1] = 0, D.clip[2] = w, D.clip[3] = h;
    D.halfdrawn = false;
}

Page &target() { return D.pages[D.window == 1 ? 1 : 2]; }

inline uint16_t to565(uint32_t c) {
    return static_cast<uint16_t>(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F));
}
inline uint32_t from565(uint32_t c) {
    uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    return 0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

// ceil without a library call (the build targets plain SSE2).
inline int32_t iceil(float f) {
    int32_t i = static_cast<int32_t>(f);
    return i + (static_cast<float>(i) < f);
}

// floor the same way: the value std::floor gives, for every float an int holds.
inline int32_t ifloor(float f) {
    int32_t i = static_cast<int32_t>(f);
    return i - (static_cast<float>(i) > f);
}

// Fills a run of 16-bit pixels two at a time through the C library's wide
// fill, which picks the machine's widest stores.
void fill16(uint16_t *p, int32_t n, uint16_t pixel) {
    static_assert(sizeof(wchar_t) == 4);
    if (n > 0 && (reinterpret_cast<uintptr_t>(p) & 2)) *p++ = pixel, --n;
    if (n <= 0) return;
    uint32_t two = pixel * 0x00010001u;
    wchar_t pattern;
    memcpy(&pattern, &two, 4);
    wmemset(reinterpret_cast<wchar_t *>(p), pattern, static_cast<size_t>(n >> 1));
    if (n & 1) p[n - 1] = pixel;
}

// A plane a x + b y + c of one attribute over the triangle.
struct Plane {
    float a, b, c;
    float at(float x, float y) const { return a * x + b * y + c; }
};

Plane plane(const MeshVertex *v[3], const float f[3], float inv) {
    float x0 = v[0]->x, y0 = v[0]->y;
    float dx1 = v[1]->x - x0, dy1 = v[1]->y - y0, dx2 = v[2]->x - x0, dy2 = v[2]->y - y0;
    float df1 = f[1] - f[0], df2 = f[2] - f[0];
    float a = (df1 * dy2 - df2 * dy1) * inv, b = (df2 * dx1 - df1 * dx2) * inv;
    return {a, b, f[0] - a * x0 - b * y0};
}

// One row of an unshaded textured span: perspective-correct coordinates at
// every 16th pixel, stepped affinely between in 16.16. The coordinates wrap
// in 32 bits: only their bits 16..25 pick a texel (sizes are at most 1024),
// and those bits are the same whether the sum wraps or not.
struct TexRow {
    const uint16_t *texels;   // 5-6-5, 0 transparent
    uint32_t umask, vmask, shift;
    float tw, th;             // texture size in 16.16
    float aq, au, av;         // steps per pixel along the row
};

inline uint16_t texelat(const TexRow &t, uint32_t u, uint32_t v) {
    return t.texels[(((v >> 16) & t.vmask) << t.shift) | ((u >> 16) & t.umask)];
}

// A sub-span of n pixels from (u, v) in steps (du, dv), transparent texels left out.
// The vertex colour along a shaded row in 16.16, stepped per pixel; its
// ends are clamped to 0..255, so every pixel between stays in range. Texels
// are scaled by 0..256 per channel, rounded.
struct Shade {
    int32_t c[3], d[3];   // red, green, blue
    inline uint16_t apply(uint32_t texel) const {
        auto scale = [](int32_t x) { return static_cast<uint32_t>((x >> 16) + (x >> 23)); };
        uint32_t r = ((texel >> 11) * scale(c[0]) + 128) >> 8;
        uint32_t g = (((texel >> 5) & 63) * scale(c[1]) + 128) >> 8;
        uint32_t b = ((texel & 31) * scale(c[2]) + 128) >> 8;
        return static_cast<uint16_t>(r << 11 | g << 5 | b);
    }
    inline void step() {
        c[0] += d[0], c[1] += d[1], c[2] += d[2];
    }
};
Shade shadeof(const float start[3], const float slope[3], int32_t n) {
    Shade s{};
    for (int k = 0; k < 3; ++k) {
        float a = std::clamp(start[k], 0.0f, 255.0f);
        float b = std::clamp(start[k] + slope[k] * static_cast<float>(n - 1), 0.0f, 255.0f);
        s.c[k] = static_cast<int32_t>(a * 65536.0f);
        s.d[k] = n > 1 ? static_cast<int32_t>((b - a) * 65536.0f / static_cast<float>(n - 1)) : 0;
    }
    return s;
}

// Stores one texel: as it is, or scaled by the shade, which steps either way.
template <bool Shaded> inline void put(uint16_t *out, uint16_t texel, Shade *shade) {
    if constexpr (Shaded) {
        if (texel) *out = shade->apply(texel);
        shade->step();
    } else {
        if (texel) *out = texel;
    }
}

// Sixteen texels scaled as Shade::apply scales them, eight lanes at a time,
// the transparent ones (0) leaving the page's pixels; the shade steps past them.
inline void shade16(uint16_t *out, const uint16_t *texels, Shade *shade) {
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    for (int half8 = 0; half8 < 2; ++half8) {
        __m128i m[3];
        for (int k = 0; k < 3; ++k) {
            int32_t c = shade->c[k], d = shade->d[k];
            __m128i lo = _mm_setr_epi32(c, c + d, c + 2 * d, c + 3 * d);
            __m128i hi = _mm_add_epi32(lo, _mm_set1_epi32(4 * d));
            auto scale = [](__m128i x) { return _mm_add_epi32(_mm_srai_epi32(x, 16), _mm_srai_epi32(x, 23)); };
            m[k] = _mm_packs_epi32(scale(lo), scale(hi));
            shade->c[k] = c + 8 * d;
        }
        __m128i t = _mm_load_si128(reinterpret_cast<const __m128i *>(texels + 8 * half8));
        __m128i r = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(t, 11), m[0]), half), 8);
        __m128i g = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(t, 5), _mm_set1_epi16(63)), m[1]), half), 8);
        __m128i b = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(t, _mm_set1_epi16(31)), m[2]), half), 8);
        __m128i pixel = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 5)), b);
        __m128i keyed = _mm_cmpeq_epi16(t, zero);
        __m128i *at = reinterpret_cast<__m128i *>(out + 8 * half8);
        __m128i under = _mm_loadu_si128(at);
        _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(keyed, under), _mm_andnot_si128(keyed, pixel)));
    }
}

template <bool Shaded>
inline void texrun(uint16_t *out, int32_t n, uint32_t u, uint32_t v, uint32_t du, uint32_t dv, const TexRow &t,
                   Shade *shade) {
    for (int32_t i = 0; i < n; ++i, u += du, v += dv) put<Shaded>(out + i, texelat(t, u, v), shade);
}

// The coordinates at the end of the next sub-span of n pixels, and the steps
// to it. Whole sub-spans divide by the constant 16 (a shift).
struct SubSpan {
    float cq, cu, cv;
    int64_t u, v;
};
inline SubSpan subspanstart(float cq, float cu, float cv, const TexRow &t) {
    float w = 1.0f / cq;
    return {cq, cu, cv, static_cast<int64_t>(cu * w * t.tw), static_cast<int64_t>(cv * w * t.th)};
}
// d / 16 rounded toward zero, as the division rounds, in shifts.
inline int64_t div16(int64_t d) { return (d + ((d >> 63) & 15)) >> 4; }
inline void subspanstep(SubSpan &s, int32_t n, const TexRow &t, uint32_t *du, uint32_t *dv) {
    s.cq += t.aq * n, s.cu += t.au * n, s.cv += t.av * n;
    float w = 1.0f / s.cq;
    int64_t u1 = static_cast<int64_t>(s.cu * w * t.tw), v1 = static_cast<int64_t>(s.cv * w * t.th);
    if (n == 16) {
        *du = static_cast<uint32_t>(div16(u1 - s.u));
        *dv = static_cast<uint32_t>(div16(v1 - s.v));
    } else {
        *du = static_cast<uint32_t>((u1 - s.u) / n);
        *dv = static_cast<uint32_t>((v1 - s.v) / n);
    }
    s.u = u1, s.v = v1;
}

// A row: the sub-spans one ahead, so the next one's division runs while this
// one's texels are fetched; the texel indices of a whole sub-span four lanes
// at a time in SSE2, then plain loads (faster here than the machine's
// gathers) and stores of the opaque ones.
template <bool Shaded>
void texrow(uint16_t *row, int32_t count, float cq, float cu, float cv, const TexRow &t, Shade *shade = nullptr) {
    const __m128i umask = _mm_set1_epi32(static_cast<int32_t>(t.umask));
    const __m128i vmask = _mm_set1_epi32(static_cast<int32_t>(t.vmask));
    const __m128i shift = _mm_cvtsi32_si128(static_cast<int32_t>(t.shift));
    SubSpan s = subspanstart(cq, cu, cv, t);
    int32_t n = std::min(16, count);
    uint32_t u = static_cast<uint32_t>(s.u), v = static_cast<uint32_t>(s.v), du, dv;
    subspanstep(s, n, t, &du, &dv);
    for (int32_t x = 0; x < count;) {
        int32_t next = std::min(16, count - x - n);
        uint32_t nu = static_cast<uint32_t>(s.u), nv = static_cast<uint32_t>(s.v), ndu = 0, ndv = 0;
        if (next > 0) subspanstep(s, next, t, &ndu, &ndv);
        if (n < 16) {
            texrun<Shaded>(row + x, n, u, v, du, dv, t, shade);
            break;
        }
        __m128i uu = _mm_setr_epi32(static_cast<int32_t>(u), static_cast<int32_t>(u + du),
                                    static_cast<int32_t>(u + 2 * du), static_cast<int32_t>(u + 3 * du));
        __m128i vv = _mm_setr_epi32(static_cast<int32_t>(v), static_cast<int32_t>(v + dv),
                                    static_cast<int32_t>(v + 2 * dv), static_cast<int32_t>(v + 3 * dv));
        const __m128i du4 = _mm_set1_epi32(static_cast<int32_t>(4 * du)), dv4 = _mm_set1_epi32(static_cast<int32_t>(4 * dv));
        alignas(16) uint32_t index[16];
        for (int q = 0; q < 4; ++q) {
            __m128i iu = _mm_and_si128(_mm_srli_epi32(uu, 16), umask);
            __m128i iv = _mm_sll_epi32(_mm_and_si128(_mm_srli_epi32(vv, 16), vmask), shift);
            _mm_store_si128(reinterpret_cast<__m128i *>(index + 4 * q), _mm_or_si128(iu, iv));
            uu = _mm_add_epi32(uu, du4);
            vv = _mm_add_epi32(vv, dv4);
        }
        uint16_t *out = row + x;
        if constexpr (Shaded) {
            alignas(16) uint16_t texels[16];
            for (int i = 0; i < 16; ++i) texels[i] = t.texels[index[i]];
            shade16(out, texels, shade);
        } else {
            for (int i = 0; i < 16; ++i) put<Shaded>(out + i, t.texels[index[i]], shade);
        }
        x += 16;
        n = next, u = nu, v = nv, du = ndu, dv = ndv;
    }
}

// The texel indices of the next n (1..4) pixels of a shaded row from the
// running sums q, u, v, which it steps past them.
inline void texelindices4(int32_t *index, float *q, float *u, float *v, float aq, float au, float av, int32_t n,
                          const Texture &tex) {
    alignas(16) float qs[4] = {1.0f, 1.0f, 1.0f, 1.0f}, us[4] = {}, vs[4] = {};
    for (int32_t i = 0; i < n; ++i) {
        qs[i] = *q, us[i] = *u, vs[i] = *v;
        *q += aq, *u += au, *v += av;
    }
    auto floor4 = [](__m128 f) {
        __m128i i = _mm_cvttps_epi32(f);
        return _mm_add_epi32(i, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(i), f)));
    };
    __m128 w = _mm_div_ps(_mm_set1_ps(1.0f), _mm_load_ps(qs));
    __m128i tu = floor4(_mm_mul_ps(_mm_mul_ps(_mm_load_ps(us), w), _mm_set1_ps(static_cast<float>(tex.width))));
    __m128i tv = floor4(_mm_mul_ps(_mm_mul_ps(_mm_load_ps(vs), w), _mm_set1_ps(static_cast<float>(tex.height))));
    tu = _mm_and_si128(tu, _mm_set1_epi32(tex.width - 1));
    tv = _mm_sll_epi32(_mm_and_si128(tv, _mm_set1_epi32(tex.height - 1)), _mm_cvtsi32_si128(tex.shift));
    _mm_store_si128(reinterpret_cast<__m128i *>(index), _mm_or_si128(tu, tv));
}

// One texel of a format in ARGB; a 5-6-5 texel of 0 is the transparent one.
uint32_t decodetexel(int32_t format, const uint8_t *p) {
    uint32_t s = format == GRODEX_TEX_AI44 ? p[0] : p[0] | uint32_t(p[1]) << 8;
    auto five = [](uint32_t v) { return (v << 3 | v >> 2) & 0xFF; };
    switch (format) {
    case GRODEX_TEX_1555:
        return (s & 0x8000 ? 0xFF000000u : 0) | five((s >> 10) & 31) << 16 | five((s >> 5) & 31) << 8 | five(s & 31);
    case GRODEX_TEX_565: return s ? from565(s) : 0;
    case GRODEX_TEX_AI44: {
        uint32_t a = (s >> 4) * 0x11, l = (s & 15) * 0x11;
        return a << 24 | l << 16 | l << 8 | l;
    }
    default: {
        uint32_t v;
        memcpy(&v, p, 4);
        return v;
    }
    }
}
int32_t texelbytes(int32_t format) { return format == GRODEX_TEX_8888 ? 4 : format == GRODEX_TEX_AI44 ? 1 : 2; }

// Each level half the one above (a side of 1 stays 1), every texel the mean
// of the two or four above it.
void buildlevels(Texture &t) {
    t.levels.clear();
    const uint32_t *above = t.texels.data();
    int32_t w = t.width, h = t.height;
    for (int32_t n = 0; n < t.mips && (w > 1 || h > 1); ++n) {
        Level l;
        l.width = std::max(1, w >> 1), l.height = std::max(1, h >> 1);
        l.texels.resize(static_cast<size_t>(l.width) * l.height);
        int32_t sx = w > 1 ? 2 : 1, sy = h > 1 ? 2 : 1;
        for (int32_t y = 0; y < l.height; ++y)
            for (int32_t x = 0; x < l.width; ++x) {
                uint32_t sum[4] = {};
                for (int32_t j = 0; j < sy; ++j)
                    for (int32_t i = 0; i < sx; ++i) {
                        uint32_t c = above[static_cast<size_t>(y * sy + j) * w + x * sx + i];
                        for (int k = 0; k < 4; ++k) sum[k] += (c >> (8 * k)) & 0xFF;
                    }
                uint32_t n4 = static_cast<uint32_t>(sx * sy), v = 0;
                for (int k = 0; k < 4; ++k) v |= ((sum[k] + n4 / 2) / n4) << (8 * k);
                l.texels[static_cast<size_t>(y) * l.width + x] = v;
            }
        t.levels.push_back(std::move(l));
        above = t.levels.back().texels.data();
        w = t.levels.back().width, h = t.levels.back().height;
    }
}

// The accelerator road's texel lookup at (u, v) in texture units on one
// level: nearest or bilinear, wrapped or clamped.
struct LevelView {
    const uint32_t *texels;
    int32_t width, height;
};
LevelView levelview(const Texture &t, int32_t n) {
    if (n <= 0 || t.levels.empty()) return {t.texels.data(), t.width, t.height};
    const Level &l = t.levels[static_cast<size_t>(std::min<int32_t>(n, static_cast<int32_t>(t.levels.size())) - 1)];
    return {l.texels.data(), l.width, l.height};
}
inline int32_t address(int32_t i, int32_t size, bool clamp) {
    return clamp ? std::clamp(i, 0, size - 1) : i & (size - 1);
}
uint32_t sample(const LevelView &l, float u, float v, bool bilinear, bool clamp) {
    float fu = u * static_cast<float>(l.width), fv = v * static_cast<float>(l.height);
    if (!std::isfinite(fu) || !std::isfinite(fv) || std::fabs(fu) > 1e8f || std::fabs(fv) > 1e8f) return 0;
    if (!bilinear)
        return l.texels[static_cast<size_t>(address(ifloor(fv), l.height, clamp)) * l.width +
                        address(ifloor(fu), l.width, clamp)];
    fu -= 0.5f, fv -= 0.5f;
    int32_t x0 = ifloor(fu), y0 = ifloor(fv);
    uint32_t wx = static_cast<uint32_t>((fu - static_cast<float>(x0)) * 256.0f);
    uint32_t wy = static_cast<uint32_t>((fv - static_cast<float>(y0)) * 256.0f);
    wx = std::min(wx, 256u), wy = std::min(wy, 256u);
    int32_t xa = address(x0, l.width, clamp), xb = address(x0 + 1, l.width, clamp);
    int32_t ya = address(y0, l.height, clamp), yb = address(y0 + 1, l.height, clamp);
    uint32_t c[4] = {l.texels[static_cast<size_t>(ya) * l.width + xa], l.texels[static_cast<size_t>(ya) * l.width + xb],
                     l.texels[static_cast<size_t>(yb) * l.width + xa], l.texels[static_cast<size_t>(yb) * l.width + xb]};
    uint32_t w[4] = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy, wx * wy};
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        uint32_t sum = 0;
        for (int i = 0; i < 4; ++i) sum += ((c[i] >> (8 * k)) & 0xFF) * w[i];
        out |= ((sum + 32768) >> 16) << (8 * k);
    }
    return out;
}

// A pixel of colour src (ARGB) with coverage alpha over the page's pixel.
inline uint16_t blendpixel(uint16_t under, uint32_t src, uint32_t alpha, int64_t mode) {
    uint32_t d = from565(under), out = 0;
    for (int k = 0; k < 3; ++k) {
        uint32_t s = (src >> (8 * k)) & 0xFF, u = (d >> (8 * k)) & 0xFF;
        uint32_t v = mode == 2 ? std::min(255u, u + (s * alpha + 127) / 255) : (s * alpha + u * (255 - alpha) + 127) / 255;
        out |= v << (8 * k);
    }
    return to565(out);
}

// Two texels mixed by w of 256, red and blue in one word, alpha and green in
// another, rounded.
inline uint32_t lerp(uint32_t a, uint32_t b, uint32_t w) {
    uint32_t rb = (((a & 0xFF00FF) * (256 - w) + (b & 0xFF00FF) * w + 0x800080) >> 8) & 0xFF00FF;
    uint32_t ag = ((((a >> 8) & 0xFF00FF) * (256 - w) + ((b >> 8) & 0xFF00FF) * w + 0x800080) >> 8) & 0xFF00FF;
    return rb | ag << 8;
}

// lerp(lerp(a, b, wx), lerp(c, d, wx), wy) in SSE2, the same roundings.
inline uint32_t bilinear4(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t wx, uint32_t wy) {
    const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi16(128);
    // a b over c d, each texel widened to four 16-bit channels: a and c in
    // the low half, b and d in the high.
    __m128i top = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<int64_t>(uint64_t(b) << 32 | a)), zero);
    __m128i bottom = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<int64_t>(uint64_t(d) << 32 | c)), zero);
    auto mix = [&](__m128i l, __m128i r, uint32_t w) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(l, _mm_set1_epi16(int16_t(256 - w))),
                                                          _mm_mullo_epi16(r, _mm_set1_epi16(int16_t(w)))),
                                            round),
                              8);
    };
    // Across first (a with b, c with d), then down, as lerp does.
    __m128i across = mix(_mm_unpacklo_epi64(top, bottom), _mm_unpackhi_epi64(top, bottom), wx);
    __m128i down = mix(across, _mm_srli_si128(across, 8), wy);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(down, down)));
}

// The accelerator road's textured row with depth or bilinear filtering (no
// mip levels, wrapping, solid drawing): coordinates stepped as the plain
// spans step them, in 16.16 texels, the colour in 16.16 from its clamped
// ends, depth from the 1 / z plane.
struct AccelRow {
    const Texture *tex;
    TexRow t;
    bool bilinear, white;
    float *zrow;           // null: no depth test
    float zstep, bias;
    bool nearer, keepdepth;
};
void accelrow(uint16_t *row, int32_t x0, int32_t count, float cq, float cu, float cv, float cd, Shade shade,
              const AccelRow &a) {
    const TexRow &t = a.t;
    const uint32_t *texels = a.tex->texels.data();
    SubSpan s = subspanstart(cq, cu, cv, t);
    for (int32_t x = 0; x < count;) {
        int32_t n = std::min(16, count - x);
        uint32_t u = static_cast<uint32_t>(s.u), v = static_cast<uint32_t>(s.v), du, dv;
        subspanstep(s, n, t, &du, &dv);
        for (int32_t i = 0; i < n; ++i, ++x, u += du, v += dv, cd += a.zstep) {
            uint32_t texel;
            if (a.bilinear) {
                uint32_t fu = u - 32768, fv = v - 32768;
                uint32_t xa = (fu >> 16) & t.umask, xb = (xa + 1) & t.umask;
                uint32_t ya = ((fv >> 16) & t.vmask) << t.shift, yb = ((((fv >> 16) + 1) & t.vmask) << t.shift);
                uint32_t wx = (fu >> 8) & 255, wy = (fv >> 8) & 255;
                texel = bilinear4(texels[ya | xa], texels[ya | xb], texels[yb | xa], texels[yb | xb], wx, wy);
            } else {
                texel = texels[(((v >> 16) & t.vmask) << t.shift) | ((u >> 16) & t.umask)];
            }
            if (!(texel >> 24)) {
                shade.step();
                continue;
            }
            if (a.zrow) {
                float z = cd * a.bias, &held = a.zrow[x0 + x];
                if (a.nearer ? !(z > held) : !(z >= held)) {
                    shade.step();
                    continue;
                }
                if (!a.keepdepth) held = z;
            }
            uint16_t pixel = to565(texel);
            row[x0 + x] = a.white ? pixel : shade.apply(pixel ? pixel : 0x0020);
            shade.step();
        }
    }
}

void triangle(const MeshVertex *a, const MeshVertex *b, const MeshVertex *c) {
    const MeshVertex *v[3] = {a, b, c};
    float area = (b->x - a->x) * (c->y - a->y) - (c->x - a->x) * (b->y - a->y);
    if (area == 0 || !std::isfinite(area)) return;
    if ((D.cull == 1 && area > 0) || (D.cull == 2 && area < 0)) return;
    float inv = 1.0f / area;
    Page &page = target();
    const Texture *tex = D.texture > 0 && D.texture <= static_cast<int32_t>(D.textures.size()) &&
                                 !D.textures[D.texture - 1].texels.empty()
                             ? &D.textures[D.texture - 1]
                             : nullptr;
    const bool smooth = state(GRODEX_STATE_SHADING) != 0, perspective = state(GRODEX_STATE_PERSPECTIVE) != 0;
    uint32_t colour[3];
    for (int i = 0; i < 3; ++i) colour[i] = smooth ? v[i]->colour : a->colour;
    const int64_t blend = state(GRODEX_STATE_BLEND);
    const bool opaque = (colour[0] & colour[1] & colour[2]) >> 24 == 0xFF;
    const bool white = (colour[0] & colour[1] & colour[2]) == 0xFFFFFFFF;
    const bool depth = depthon();
    const bool bilinear = Accel && tex && state(GRODEX_STATE_FILTER) != 0;
    const bool clamp = Accel && state(GRODEX_STATE_ADDRESS) != 0;
    const bool mipped = Accel && tex && !tex->levels.empty() && state(GRODEX_STATE_MIPMAP) != 0;
    // Blending that lands every drawn pixel solid is plain drawing.
    const bool blending = blend != 0 && !(opaque && (!tex || tex->solid) && blend == 1);
    const bool plain = !depth && !blending && !bilinear && !mipped && !clamp;
    bool flat = plain && !tex && colour[0] == colour[1] && colour[1] == colour[2];
    if (state(GRODEX_STATE_LINEDOUBLE)) D.halfdrawn = true;

    float q[3], uq[3], vq[3], ch[4][3], qd[3];
    for (int i = 0; i < 3; ++i) {
        q[i] = perspective ? v[i]->q : 1.0f;
        qd[i] = v[i]->q;
        uq[i] = v[i]->u * q[i];
        vq[i] = v[i]->v * q[i];
        for (int k = 0; k < 4; ++k) ch[k][i] = static_cast<float>((colour[i] >> (24 - 8 * k)) & 0xFF);
    }
    Plane pq = plane(v, q, inv), pu = plane(v, uq, inv), pv = plane(v, vq, inv);
    Plane pd = plane(v, qd, inv);
    Plane pc[4] = {plane(v, ch[0], inv), plane(v, ch[1], inv), plane(v, ch[2], inv), plane(v, ch[3], inv)};
    uint16_t flatpixel = to565(colour[0]);
    const float bias = 1.0f + static_cast<float>(state(GRODEX_STATE_SURFACE)) / 512.0f;
    const bool nearer = state(GRODEX_STATE_DEPTHFUNC) == 1, keepdepth = state(GRODEX_STATE_DEPTHMASK) != 0;

    std::sort(v, v + 3, [](const MeshVertex *l, const MeshVertex *r) { return l->y < r->y; });
    int32_t ystart = std::max(D.clip[1], iceil(v[0]->y - 0.5f));
    int32_t yend = std::min(D.clip[3], iceil(v[2]->y - 0.5f));
    // Edge x at a row from each edge's slope, taken once.
    auto slope = [](const MeshVertex *p, const MeshVertex *r) { return r->y != p->y ? (r->x - p->x) / (r->y - p->y) : 0.0f; };
    const float s02 = slope(v[0], v[2]), s01 = slope(v[0], v[1]), s12 = slope(v[1], v[2]);
    auto edgex = [](const MeshVertex *p, float s, float y) { return p->x + s * (y - p->y); };
    for (int32_t y = ystart; y < yend; ++y) {
        float fy = static_cast<float>(y) + 0.5f;
        float xl = edgex(v[0], s02, fy);
        float xr = fy < v[1]->y ? edgex(v[0], s01, fy) : edgex(v[1], s12, fy);
        if (xl > xr) std::swap(xl, xr);
        int32_t x0 = std::max(D.clip[0], iceil(xl - 0.5f));
        int32_t x1 = std::min(D.clip[2], iceil(xr - 0.5f));
        if (x0 >= x1) continue;
        uint16_t *row = page.pixels + static_cast<size_t>(y) * D.width;
        if (flat) {
            fill16(row + x0, x1 - x0, flatpixel);
            continue;
        }
        float fx = static_cast<float>(x0) + 0.5f;
        if (tex && plain) {
            const TexRow t{tex->pixels.data(), static_cast<uint32_t>(tex->width - 1),
                           static_cast<uint32_t>(tex->height - 1), static_cast<uint32_t>(tex->shift),
                           static_cast<float>(tex->width) * 65536.0f, static_cast<float>(tex->height) * 65536.0f,
                           pq.a, pu.a, pv.a};
            if (white) {
                texrow<false>(row + x0, x1 - x0, pq.at(fx, fy), pu.at(fx, fy), pv.at(fx, fy), t);
            } else {
                const float start[3] = {pc[1].at(fx, fy), pc[2].at(fx, fy), pc[3].at(fx, fy)};
                const float slope[3] = {pc[1].a, pc[2].a, pc[3].a};
                Shade shade = shadeof(start, slope, x1 - x0);
                texrow<true>(row + x0, x1 - x0, pq.at(fx, fy), pu.at(fx, fy), pv.at(fx, fy), t, &shade);
            }
            continue;
        }
        float cq = pq.at(fx, fy), cu = pu.at(fx, fy), cv = pv.at(fx, fy), cd = pd.at(fx, fy);
        float cc[4] = {pc[0].at(fx, fy), pc[1].at(fx, fy), pc[2].at(fx, fy), pc[3].at(fx, fy)};
        float *zrow = depth ? D.depth.data() + static_cast<size_t>(y) * D.width : nullptr;
        if (Accel && tex && !mipped && !clamp && !blending) {
            const AccelRow ar{tex,
                              {tex->pixels.data(), static_cast<uint32_t>(tex->width - 1),
                               static_cast<uint32_t>(tex->height - 1), static_cast<uint32_t>(tex->shift),
                               static_cast<float>(tex->width) * 65536.0f, static_cast<float>(tex->height) * 65536.0f,
                               pq.a, pu.a, pv.a},
                              bilinear, white, zrow ? zrow : nullptr, pd.a, bias, nearer, keepdepth};
            const float start[3] = {cc[1], cc[2], cc[3]}, slope[3] = {pc[1].a, pc[2].a, pc[3].a};
            accelrow(row, x0, x1 - x0, cq, cu, cv, cd, shadeof(start, slope, x1 - x0), ar);
            continue;
        }
        const bool lanes = tex && !bilinear && !mipped && !clamp;
        // Texel indices four pixels at a time: the same sums, divisions and
        // products as one pixel at a time (SSE2 rounds each lane as the scalar
        // operation does), so every pixel stays exact.
        alignas(16) int32_t index[4] = {};
        for (int32_t x = x0; x < x1; ++x, cd += pd.a) {
            uint32_t texel = 0xFFFFFFFF;
            if (lanes) {
                int32_t lane = (x - x0) & 3;
                if (lane == 0) texelindices4(index, &cq, &cu, &cv, pq.a, pu.a, pv.a, std::min(4, x1 - x), *tex);
                texel = tex->texels[static_cast<size_t>(index[lane])];
            } else if (tex) {
                float w = 1.0f / cq, u = cu * w, tv = cv * w;
                int32_t level = 0;
                if (mipped) {
                    // The larger step of the texture coordinates per pixel, in texels of level 0.
                    float ux = (pu.a - u * pq.a) * w * tex->width, vx = (pv.a - tv * pq.a) * w * tex->height;
                    float uy = (pu.b - u * pq.b) * w * tex->width, vy = (pv.b - tv * pq.b) * w * tex->height;
                    float rho2 = std::max(ux * ux + vx * vx, uy * uy + vy * vy);
                    if (rho2 > 1.0f && std::isfinite(rho2))
                        level = std::min(static_cast<int32_t>(tex->levels.size()),
                                         static_cast<int32_t>(0.5f * std::log2(rho2) + 0.5f));
                }
                texel = sample(levelview(*tex, level), u, tv, bilinear, clamp);
                cq += pq.a, cu += pu.a, cv += pv.a;
            }
            if (texel >> 24) {
                if (zrow) {
                    float z = cd * bias;
                    if (nearer ? !(z > zrow[x]) : !(z >= zrow[x])) {
                        for (int k = 0; k < 4; ++k) cc[k] += pc[k].a;
                        continue;
                    }
                    if (!keepdepth) zrow[x] = z;
                }
                uint32_t out = texel;
                if (!white) {
                    uint32_t r = (texel >> 16) & 0xFF, g = (texel >> 8) & 0xFF, b = texel & 0xFF;
                    r = r * static_cast<uint32_t>(std::clamp(cc[1], 0.0f, 255.0f)) / 255;
                    g = g * static_cast<uint32_t>(std::clamp(cc[2], 0.0f, 255.0f)) / 255;
                    b = b * static_cast<uint32_t>(std::clamp(cc[3], 0.0f, 255.0f)) / 255;
                    out = r << 16 | g << 8 | b;
                }
                if (blending) {
                    uint32_t alpha = (texel >> 24) * static_cast<uint32_t>(std::clamp(cc[0], 0.0f, 255.0f)) / 255;
                    row[x] = blendpixel(row[x], out, alpha, blend);
                } else {
                    row[x] = to565(out);
                }
            }
            for (int k = 0; k < 4; ++k) cc[k] += pc[k].a;
        }
    }
}

void line(const MeshVertex *a, const MeshVertex *b) {
    float dx = b->x - a->x, dy = b->y - a->y;
    int32_t steps = static_cast<int32_t>(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
    if (steps <= 0 || steps > 1 << 16) return;
    Page &page = target();
    uint16_t pixel = to565(a->colour);
    if (state(GRODEX_STATE_LINEDOUBLE)) D.halfdrawn = true;
    for (int32_t i = 0; i < steps; ++i) {
        int32_t x = static_cast<int32_t>(std::floor(a->x + dx * static_cast<float>(i) / steps));
        int32_t y = static_cast<int32_t>(std::floor(a->y + dy * static_cast<float>(i) / steps));
        if (x >= D.clip[0] && x < D.clip[2] && y >= D.clip[1] && y < D.clip[3])
            page.pixels[static_cast<size_t>(y) * D.width + x] = pixel;
    }
}

// The top half of the drawing page spread over all of it, from the bottom
// up so no row is overwritten before it is read.
void doublelines(int64_t mode) {
    Page &p = target();
    const size_t w = static_cast<size_t>(D.width);
    for (int32_t y = D.height / 2 - 1; y >= 0; --y) {
        uint16_t *from = p.pixels + y * w, *first = p.pixels + 2 * y * w, *second = first + w;
        if (first != from) memcpy(first, from, w * 2);
        for (size_t x = 0; x < w; ++x)
            second[x] = mode == 1 ? first[x] : mode == 2 ? static_cast<uint16_t>((first[x] >> 1) & 0x7BEF) : 0;
    }
}

}  // namespace

EXPORT GrodexAbout *GRODEX_about() {
    memcpy(About.name, Accel ? "dx6\0\0\0\0" : "softtri", 8);
    About.version = GRODEX_VERSION;
    About.textureformats = TextureFormats;
    About.modecount = ModeCount;
    About.modes = Modes;
    return &About;
}
EXPORT int32_t GRODEX_is() { return 1; }
// The render states hold from the first start on, across restarts (a mode
// change restarts the driver), as the library's state cache expects.
EXPORT int32_t GRODEX_init() {
    if (!D.pages[1].pixels) setpages(640, 480);
    if (!D.statesset) resetstates();
    D.statesset = D.started = true;
    return 1;
}
EXPORT void GRODEX_restore() {
    D.started = false;
    D.textures.clear();
    D.texture = 0;
}
EXPORT void GRODEX_selectdisplay(int32_t) {}
EXPORT int32_t GRODEX_setvideomode(int32_t mode, int32_t, int32_t) {
    if (mode < 1 || mode > ModeCount) mode = 1;
    setpages(Modes[mode].width, Modes[mode].height);
    return 1;
}
EXPORT int32_t GRODEX_setstate(int32_t id, GrodexValue value) {
    switch (id) {
    case GRODEX_STATE_CALLBACKS: D.callbacks = reinterpret_cast<GrodexCallbackTable *>(value); return 1;
    case GRODEX_STATE_SERVICE: return 0;   // never polled
    case GRODEX_STATE_CULL: D.cull = static_cast<int32_t>(value); return 1;
    default: break;
    }
    for (size_t i = 0; i < sizeof GrodexStateTable / sizeof GrodexStateTable[0]; ++i) {
        if (GrodexStateTable[i].id != id) continue;
        if (!grodexstatetakes(Road, id, static_cast<int64_t>(value))) return 0;
        D.states[i] = static_cast<int64_t>(value);
        if (id == GRODEX_STATE_LINEDOUBLE && !value) D.halfdrawn = false;
        return 1;
    }
    return 1;   // the library's own states (windowed, main window, version)
}
EXPORT GrodexValue GRODEX_talloc(int32_t w, int32_t h, int32_t format, int32_t, int32_t mips) {
    auto power = [](int32_t n) { return n > 0 && n <= 1024 && (n & (n - 1)) == 0; };
    if (!power(w) || !power(h) || format < 0 || format >= GRODEX_TEXFORMATS || !TextureFormats[format])
        return 0;
    Texture t;
    t.width = w, t.height = h, t.format = format;
    t.mips = Accel ? std::clamp(mips, 0, 10) : 0;
    while ((1 << t.shift) < w) ++t.shift;
    D.textures.push_back(std::move(t));
    return static_cast<GrodexValue>(D.textures.size());
}
EXPORT void GRODEX_treset() {
    D.textures.clear();
    D.texture = 0;
}
// The texels of level 0 in the texture's format; the driver builds the levels below.
EXPORT void GRODEX_tupdate(GrodexValue handle, const void *texels, const void *) {
    if (handle <= 0 || handle > static_cast<GrodexValue>(D.textures.size()) || !texels) return;
    Texture &t = D.textures[handle - 1];
    size_t n = static_cast<size_t>(t.width) * t.height;
    t.texels.resize(n);
    t.pixels.resize(n);
    const auto *in = static_cast<const uint8_t *>(texels);
    const int32_t step = texelbytes(t.format);
    t.solid = true;
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = decodetexel(t.format, in + i * step), alpha = c >> 24;
        t.texels[i] = c;
        t.solid = t.solid && (alpha == 0 || alpha == 255);
        uint16_t p = to565(c);
        t.pixels[i] = alpha ? (p ? p : 0x0020) : 0;   // opaque black stays drawn
    }
    // A 5-6-5 texel keeps its own value, black (0) the transparent one.
    if (t.format == GRODEX_TEX_565) memcpy(t.pixels.data(), texels, n * 2);
    if (Accel) buildlevels(t);
}
EXPORT void GRODEX_settexture(GrodexValue handle) { D.texture = static_cast<int32_t>(handle); }
EXPORT void GRODEX_window(int32_t n) { D.window = n; }
EXPORT void GRODEX_clearwindow() {
    Page &p = target();
    std::fill(p.pixels, p.pixels + static_cast<size_t>(D.width) * D.height,
              to565(static_cast<uint32_t>(state(GRODEX_STATE_CLEARCOLOUR))));
    if (Accel) std::fill(D.depth.begin(), D.depth.end(), 0.0f);
    if (state(GRODEX_STATE_LINEDOUBLE)) D.halfdrawn = true;
}
// A half-height frame drawn since the last flush is doubled over the page.
EXPORT void GRODEX_flushwindow() {
    if (int64_t mode = state(GRODEX_STATE_LINEDOUBLE); mode && D.halfdrawn) doublelines(mode);
    D.halfdrawn = false;
}
// The shown page has no screen of its own: the library presents it.
EXPORT void GRODEX_pageflip() {
    std::copy(D.pages[2].store.begin(), D.pages[2].store.end(), D.pages[1].store.begin());
    // A frame drawn over the last (a sky, no clear) starts with no depth.
    if (Accel) std::fill(D.depth.begin(), D.depth.end(), 0.0f);
    if (D.callbacks && D.callbacks->notify) D.callbacks->notify(GRODEX_NOTIFY_PRESENT, 1);
}
EXPORT void GRODEX_sync(int32_t) {}
EXPORT void GRODEX_clip(int32_t l, int32_t t, int32_t r, int32_t b) {
    D.clip[0] = std::clamp(l, 0, D.width), D.clip[1] = std::clamp(t, 0, D.height);
    D.clip[2] = std::clamp(r, 0, D.width), D.clip[3] = std::clamp(b, 0, D.height);
}
EXPORT GrodexLock *GRODEX_lockwindow() {
    if (D.window < 1 || D.window > 2 || !D.pages[D.window].pixels) return nullptr;
    // The library may draw a half-height frame's 2D parts through the lock.
    if (state(GRODEX_STATE_LINEDOUBLE)) D.halfdrawn = true;
    if (D.callbacks) D.callbacks->lock(1);
    return &D.pages[D.window].lock;
}
EXPORT void GRODEX_unlockwindow(GrodexLock *) {
    if (D.callbacks) D.callbacks->lock(0);
}
EXPORT void GRODEX_readrect(int32_t x, int32_t y, int32_t w, int32_t h, void *out) {
    Page &p = target();
    if (!out || x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > D.width || y + h > D.height || !p.pixels) return;
    for (int32_t r = 0; r < h; ++r)
        memcpy(static_cast<uint16_t *>(out) + static_cast<size_t>(r) * w,
               p.pixels + static_cast<size_t>(y + r) * D.width + x, static_cast<size_t>(w) * 2);
}
EXPORT void GRODEX_writerect(int32_t x, int32_t y, int32_t w, int32_t h, const void *in) {
    Page &p = target();
    if (!in || x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > D.width || y + h > D.height || !p.pixels) return;
    for (int32_t r = 0; r < h; ++r)
        memcpy(p.pixels + static_cast<size_t>(y + r) * D.width + x,
               static_cast<const uint16_t *>(in) + static_cast<size_t>(r) * w, static_cast<size_t>(w) * 2);
}
EXPORT void GRODEX_drawtri(const MeshVertex *a, const MeshVertex *b, const MeshVertex *c) { triangle(a, b, c); }
EXPORT void GRODEX_drawquad(const MeshVertex *a, const MeshVertex *b, const MeshVertex *c, const MeshVertex *d) {
    triangle(a, b, c);
    triangle(a, c, d);
}
EXPORT void GRODEX_drawtrimesh(int32_t n, const MeshVertex *v, const uint32_t *index) {
    for (int32_t i = 0; i < n; ++i, index += 3) triangle(&v[index[0]], &v[index[1]], &v[index[2]]);
}
EXPORT void GRODEX_drawquadmesh(int32_t n, const MeshVertex *v, const uint32_t *index) {
    for (int32_t i = 0; i < n; ++i, index += 4) GRODEX_drawquad(&v[index[0]], &v[index[1]], &v[index[2]], &v[index[3]]);
}
EXPORT void GRODEX_drawtristrip(int32_t n, const MeshVertex *v) {
    for (int32_t i = 0; i < n; ++i) triangle(&v[i], &v[i + 1], &v[i + 2]);
}
EXPORT void GRODEX_drawtrifan(int32_t n, const MeshVertex *v) {
    for (int32_t i = 1; i <= n; ++i) triangle(&v[0], &v[i], &v[i + 1]);
}
EXPORT void GRODEX_drawline(const MeshVertex *a, const MeshVertex *b) { line(a, b); }
EXPORT void GRODEX_drawlinemesh(int32_t n, const MeshVertex *v, const uint32_t *index) {
    for (int32_t i = 0; i < n; ++i, index += 2) line(&v[index[0]], &v[index[1]]);
}
EXPORT void GRODEX_drawlinestrip(int32_t n, const MeshVertex *v) {
    for (int32_t i = 0; i < n; ++i) line(&v[i], &v[i + 1]);
}
EXPORT void GRODEX_drawpoint(const MeshVertex *v) {
    if (state(GRODEX_STATE_LINEDOUBLE)) D.halfdrawn = true;
    int32_t x = static_cast<int32_t>(std::floor(v->x)), y = static_cast<int32_t>(std::floor(v->y));
    if (x >= D.clip[0] && x < D.clip[2] && y >= D.clip[1] && y < D.clip[3])
        target().pixels[static_cast<size_t>(y) * D.width + x] = to565(v->colour);
}
EXPORT void GRODEX_drawpointmesh(int32_t n, const MeshVertex *v, const uint32_t *index) {
    for (int32_t i = 0; i < n; ++i) GRODEX_drawpoint(&v[index[i]]);
}
EXPORT void GRODEX_drawpointstrip(int32_t n, const MeshVertex *v) {
    for (int32_t i = 0; i < n; ++i) GRODEX_drawpoint(&v[i]);
}
